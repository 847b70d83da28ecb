#include "CIMXMLWriterMemo.h"

#include <cstdint>
#include <cstring>

#include "CIMUtil.h"
#include "CIMXMLStream.h"

namespace cimxmlpa {

namespace {

// Names are short: two overlapping word loads compare most of them without
// a call.
inline bool sameBytes(const char* a, const char* b, size_t n)
{
    if (n >= 8 && n <= 16) {
        uint64_t a0, b0, a1, b1;
        std::memcpy(&a0, a, 8);
        std::memcpy(&b0, b, 8);
        std::memcpy(&a1, a + n - 8, 8);
        std::memcpy(&b1, b + n - 8, 8);
        return a0 == b0 && a1 == b1;
    }
    if (n >= 4 && n < 8) {
        uint32_t a0, b0, a1, b1;
        std::memcpy(&a0, a, 4);
        std::memcpy(&b0, b, 4);
        std::memcpy(&a1, a + n - 4, 4);
        std::memcpy(&b1, b + n - 4, 4);
        return a0 == b0 && a1 == b1;
    }
    return std::memcmp(a, b, n) == 0;
}

bool sameText(const std::string& kept, const WXNString& text)
{
    return kept.size() == text.length() &&
           (kept.empty() || sameBytes(kept.data(), text.data(), kept.size()));
}

}  // namespace

CIMXMLWriterMemo::CIMXMLWriterMemo() : _next(0) {}

const std::string& CIMXMLWriterMemo::foldedName(const WXNString& name, std::string& scratch)
{
    scratch.assign(name.isNull() ? "" : name.data(), name.length());
    for (char& c : scratch)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return scratch;
}

const CIMXMLWriterMemo::ListedNames& CIMXMLWriterMemo::listedNames(
    const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    if (_listed.IsNull() || _listed.Get() != list.Get()) {
        _listedNames.clear();
        _listed = list;
        if (!list.IsNull()) {
            size_t position = 0;
            WXNValSlistIterator<WXNString> next(*list);
            while (next())
                _listedNames.emplace(foldedName(next.key(), _scratch), position++);
        }
    }
    return _listedNames;
}

const std::string& CIMXMLWriterMemo::escapedClassName(const WXNString& className)
{
    EscapedName& kept = _escapedClassName;
    if (!kept.kept || !sameText(kept.name, className)) {
        kept.name.assign(className.length() != 0 ? className.data() : "", className.length());
        CIMXMLStream text;
        text.appendEscaped(className, 1);
        kept.text = text.str();
        kept.kept = true;
    }
    return kept.text;
}

bool CIMXMLWriterMemo::isReferenceQualified(const WXNSmrPtr<IWexaNameSpacePath>& path,
                                            const WXNString& className,
                                            const WXNString& propertyName)
{
    if (path.IsNull())
        return false;
    if (path.Get() != _lastPath.Get())
        usePath(path);
    if (sameText(_className, className)) {
        // Instances of one class list their properties in the same order:
        // look where the last answer left off first.
        const size_t count = _classAnswers.size();
        for (size_t k = 0, i = _next; k < count; ++k, ++i) {
            if (i >= count)
                i = 0;
            if (sameText(_classAnswers[i].property, propertyName)) {
                _next = i + 1;
                return _classAnswers[i].answer;
            }
        }
    } else {
        useClass(className);
    }
    const bool answer = askRepository(path, className, propertyName);
    if (_classAnswers.size() < MAX_CLASS_ENTRIES) {
        _classAnswers.push_back(ClassAnswer{
            std::string(propertyName.length() != 0 ? propertyName.data() : "",
                        propertyName.length()),
            answer});
        _next = _classAnswers.size();
    }
    return answer;
}

void CIMXMLWriterMemo::usePath(const WXNSmrPtr<IWexaNameSpacePath>& path)
{
    // The namespace components, each ended by '/'. Objects often carry
    // paths of their own with the same text: the answers stay.
    _scratch.clear();
    const size_t count = path->getNumberOfNameSpaces();
    for (size_t i = 0; i < count; ++i) {
        const WXNString component = path->getNameSpaceAt(i);
        if (component.length() != 0)
            _scratch.append(component.data(), component.length());
        _scratch.push_back('/');
    }
    _lastPath = path;
    if (_scratch == _pathText)
        return;
    _pathText.swap(_scratch);
    dropClass();
}

void CIMXMLWriterMemo::useClass(const WXNString& className)
{
    if (sameText(_className, className))
        return;
    dropClass();
    _className.assign(className.length() != 0 ? className.data() : "", className.length());
}

void CIMXMLWriterMemo::dropClass()
{
    _classAnswers.clear();
    _next = 0;
    _forms[PROPERTY_FORMS].clear();
    _forms[KEY_FORMS].clear();
}

const CIMXMLWriterMemo::Form* CIMXMLWriterMemo::form(FormSet set, size_t position,
                                                     const WXNSmrPtr<IWexaNameSpacePath>& path,
                                                     const WXNString& className,
                                                     const WXNString& propertyName,
                                                     const void* type)
{
    if (path.IsNull())
        return nullptr;
    if (path.Get() != _lastPath.Get())
        usePath(path);
    useClass(className);
    const std::vector<Form>& forms = _forms[set];
    if (position >= forms.size())
        return nullptr;
    const Form& kept = forms[position];
    if (kept.type != type || !sameText(kept.name, propertyName))
        return nullptr;
    return &kept;
}

CIMXMLWriterMemo::Form& CIMXMLWriterMemo::newForm(FormSet set, size_t position)
{
    std::vector<Form>& forms = _forms[set];
    if (position >= MAX_CLASS_ENTRIES) {
        // Past the bound a scratch form is handed out and not kept.
        _scratchForm = Form();
        return _scratchForm;
    }
    if (position >= forms.size())
        forms.resize(position + 1, Form());
    forms[position] = Form();
    return forms[position];
}

bool CIMXMLWriterMemo::askRepository(const WXNSmrPtr<IWexaNameSpacePath>& path,
                                     const WXNString& className, const WXNString& propertyName)
{
    // The key: the namespace text, then the class and property names, each
    // after a NUL (which none of them holds).
    _key.assign(_pathText);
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

const std::string* CIMXMLWriterMemo::nameSpacePathText(const WXNString& host,
                                                       const WXNValSlist<WXNString>& nameSpaces,
                                                       bool embedded) const
{
    const PathText& kept = _pathTexts[embedded ? 1 : 0];
    if (!kept.kept || !sameText(kept.host, host) || kept.nameSpaces.size() != nameSpaces.entries())
        return nullptr;
    WXNValSlistIterator<WXNString> next(nameSpaces);
    for (const std::string& nameSpace : kept.nameSpaces) {
        if (!next() || !sameText(nameSpace, next.key()))
            return nullptr;
    }
    return &kept.text;
}

void CIMXMLWriterMemo::keepNameSpacePathText(const WXNString& host,
                                             const WXNValSlist<WXNString>& nameSpaces,
                                             bool embedded, std::string text)
{
    PathText& kept = _pathTexts[embedded ? 1 : 0];
    kept.host.assign(host.data(), host.length());
    kept.nameSpaces.clear();
    WXNValSlistIterator<WXNString> next(nameSpaces);
    while (next())
        kept.nameSpaces.emplace_back(next.key().data(), next.key().length());
    kept.text = std::move(text);
    kept.kept = true;
}

}  // namespace cimxmlpa
