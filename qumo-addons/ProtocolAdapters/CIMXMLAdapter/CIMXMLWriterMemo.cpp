#include "CIMXMLWriterMemo.h"

#include "CIMUtil.h"

namespace cimxmlpa {

CIMXMLWriterMemo::CIMXMLWriterMemo() : _pathKeyLength(0) {}

bool CIMXMLWriterMemo::isReferenceQualified(const WXNSmrPtr<IWexaNameSpacePath>& path,
                                            const WXNString& className,
                                            const WXNString& propertyName)
{
    if (path.IsNull())
        return false;
    // The key: the namespace components, then the class and property
    // names, each after a NUL (which none of them holds). Built from the
    // components, once per path, so that a known answer costs no namespace
    // text.
    if (path.Get() != _lastPath.Get()) {
        _key.clear();
        const size_t count = path->getNumberOfNameSpaces();
        for (size_t i = 0; i < count; ++i) {
            const WXNString component = path->getNameSpaceAt(i);
            if (component.length() != 0)
                _key.append(component.data(), component.length());
            _key.push_back('/');
        }
        _lastPath = path;
        _pathKeyLength = _key.size();
    }
    _key.resize(_pathKeyLength);
    for (const WXNString* name : {&className, &propertyName}) {
        _key.push_back('\0');
        if (name->length() != 0)
            _key.append(name->data(), name->length());
    }
    const auto found = _referenceQualified.find(_key);
    if (found != _referenceQualified.end())
        return found->second;
    const bool answer =
        CIMUtil::isReferenceQualified(path->getLocalNameSpacePath(), className, propertyName);
    if (_referenceQualified.size() >= MAX_ENTRIES)
        _referenceQualified.clear();
    _referenceQualified.emplace(_key, answer);
    return answer;
}

}  // namespace cimxmlpa
