#include "CWexaInstanceName.h"

#include <cstring>
#include <strings.h>

#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "WexaBaseException.h"

namespace {

const char* const DEFAULT_NAMESPACE = "root/vantor/qumo";

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > KeyList;

}  // namespace

CWexaInstanceName::CWexaInstanceName(const WXNString& className,
                                     WXNSmrPtr<KeyList> keyProperties,
                                     WXNSmrPtr<IWexaNameSpacePath> nameSpacePath)
    : _className(className), _nameSpacePath(nameSpacePath), _keyProperties(WXNSmrPtr<KeyList>::make<KeyList>())
{
    if (!keyProperties.IsNull())
        _keyProperties->append(*keyProperties);
    _cacheString();
}

CWexaInstanceName::CWexaInstanceName(const WXNString& className, WXNSmrPtr<KeyList> ownKeys,
                                     WXNSmrPtr<IWexaNameSpacePath> nameSpacePath, TakeKeys)
    : _className(className), _nameSpacePath(nameSpacePath), _keyProperties(ownKeys)
{
    if (_keyProperties.IsNull())
        _keyProperties = WXNSmrPtr<KeyList>::make<KeyList>();
    _cacheString();
}

CWexaInstanceName::CWexaInstanceName(WXNSmrPtr<IWexaObject> object,
                                     WXNSmrPtr<IWexaNameSpacePath> nameSpacePath)
    : _className(object->getClassName()), _nameSpacePath(nameSpacePath), _keyProperties(WXNSmrPtr<KeyList>::make<KeyList>())
{
    if (_nameSpacePath.IsNull())
        _nameSpacePath = new CWexaNameSpacePath(WXNString(), WXNString(DEFAULT_NAMESPACE));
    size_t count = object->getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(i, true);
        if (property->isKey())
            _keyProperties->append(property);
    }
    _cacheString();
}

CWexaInstanceName::CWexaInstanceName(const IWexaInstanceName& rhs)
    : _className(rhs.getClassname()), _nameSpacePath(rhs.getNameSpacePath()),
      _keyProperties(WXNSmrPtr<KeyList>::make<KeyList>())
{
    size_t count = rhs.getNumberOfKeyProperties();
    for (size_t i = 0; i < count; ++i)
        _keyProperties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(*rhs.getKeyPropertyAt(i))));
    _cacheString();
}

CWexaInstanceName::~CWexaInstanceName() {}

void CWexaInstanceName::_cacheString()
{
    _string = IWexaInstanceName::toString();
}

WXNString CWexaInstanceName::getClassname() const
{
    return _className;
}

WXNSmrPtr<IWexaNameSpacePath> CWexaInstanceName::getNameSpacePath() const
{
    return _nameSpacePath;
}

size_t CWexaInstanceName::getNumberOfKeyProperties() const
{
    return static_cast<size_t>(_keyProperties->entries());
}

WXNSmrPtr<IWexaProperty> CWexaInstanceName::getKeyPropertyAt(size_t index) const
{
    return _keyProperties->at(index);
}

WXNString CWexaInstanceName::toString() const
{
    return _string;
}

WXNSmrPtr<KeyList> CWexaInstanceName::getKeyProperties() const
{
    return _keyProperties;
}

void CWexaInstanceName::setNameSpacePath(const WXNSmrPtr<IWexaNameSpacePath>& nameSpacePath)
{
    _nameSpacePath = nameSpacePath;
    _cacheString();
}

namespace qumo {

WXNSmrPtr<IWexaInstanceName> CWexaInstanceNameHelper::convert(const WXNString& str, bool throwOnError)
{
    WXNString host;
    WXNString nameSpace;
    WXNString className;
    WXNSmrPtr<KeyList> keys(new KeyList);
    if (!_parseReferenceString(str, &host, &nameSpace, &className, keys.Get(), throwOnError))
        return WXNSmrPtr<IWexaInstanceName>();
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(host, nameSpace));
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(className, keys, path));
}

bool CWexaInstanceNameHelper::isReferenceString(const WXNString& str)
{
    try {
        return _parseReferenceString(str, nullptr, nullptr, nullptr, nullptr, false);
    } catch (...) {
        return false;
    }
}

namespace {

void raiseParseError(const WXNString& message)
{
    throw WexaBaseException(WXNString(), WXNString("_parseReferenceString"), WXNString(), message, 0);
}

}  // namespace

bool CWexaInstanceNameHelper::_parseReferenceString(const WXNString& str, WXNString* host,
                                                    WXNString* nameSpace, WXNString* className,
                                                    PropertyList* list, bool throwOnError)
{
    if (str.isNull())
        return false;
    const char* pos = str.data();

    bool haveHost = false;
    if (std::strncmp(pos, "//", 2) == 0)
        haveHost = _parseHostElement(pos, host);

    bool haveNameSpace = _parseNamespaceElement(pos, nameSpace);
    if (haveHost && !haveNameSpace) {
        if (throwOnError)
            raiseParseError("Parsed Host but not the namespace");
        return false;
    }

    if (!_parseClassNameElement(pos, className)) {
        if (throwOnError) {
            WXNString message = "Error parsing ClassName ";
            if (className)
                message += "\"" + *className + "\"";
            raiseParseError(message);
        }
        return false;
    }

    if (!_parseKeyBindingPairs(pos, list)) {
        if (throwOnError)
            raiseParseError("Error parsing key bindings");
        return false;
    }
    return true;
}

bool CWexaInstanceNameHelper::_parseHostElement(const char*& pos, WXNString* host)
{
    if (std::strncmp(pos, "//", 2) != 0)
        return false;
    pos += 2;
    const char* slash = std::strchr(pos, '/');
    if (!slash)
        return false;
    if (host)
        *host = WXNString(pos, static_cast<size_t>(slash - pos));
    pos = slash;
    return true;
}

bool CWexaInstanceNameHelper::_parseNamespaceElement(const char*& pos, WXNString* nameSpace)
{
    const char* start = pos;
    if (*start == '/')
        ++start;
    const char* colon = std::strchr(start, ':');
    if (!colon)
        return false;
    // A ':' after the class name's '.' belongs to a key value.
    const char* dot = std::strchr(start, '.');
    if (dot && dot < colon)
        return false;
    if (nameSpace)
        *nameSpace = WXNString(start, static_cast<size_t>(colon - start));
    pos = colon + 1;
    return true;
}

bool CWexaInstanceNameHelper::_parseClassNameElement(const char*& pos, WXNString* className)
{
    const char* dot = std::strchr(pos, '.');
    if (!dot)
        return false;
    if (className)
        *className = WXNString(pos, static_cast<size_t>(dot - pos));
    pos = dot + 1;
    return true;
}

namespace {

bool isBooleanText(const char* start, size_t length)
{
    return (length == 4 && strncasecmp(start, "TRUE", 4) == 0) ||
           (length == 5 && strncasecmp(start, "FALSE", 5) == 0);
}

}  // namespace

bool CWexaInstanceNameHelper::_parseKeyBindingPairs(const char*& pos, PropertyList* list)
{
    while (*pos != '\0') {
        const char* equals = std::strchr(pos, '=');
        if (!equals)
            return false;
        WXNString name(pos, static_cast<size_t>(equals - pos));
        pos = equals + 1;

        WXNString value;
        if (*pos == '"') {
            ++pos;
            for (;;) {
                if (*pos == '\0')
                    return false;
                if (*pos == '"') {
                    ++pos;
                    break;
                }
                if (*pos == '\\') {
                    if (pos[1] != '\\' && pos[1] != '"')
                        return false;
                    ++pos;
                }
                value += *pos;
                ++pos;
            }
        } else {
            const char* comma = std::strchr(pos, ',');
            size_t length = comma ? static_cast<size_t>(comma - pos) : std::strlen(pos);
            char first = *pos;
            if ((first == 'T' || first == 't' || first == 'F' || first == 'f') &&
                !isBooleanText(pos, length))
                return false;
            value = WXNString(pos, length);
            pos += length;
        }

        if (*pos == ',')
            ++pos;
        else if (*pos != '\0')
            return false;

        if (list)
            list->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty(name, WXNSmrPtr<IWexaValue>(new CWexaValue(value)), false)));
    }
    return true;
}

}  // namespace qumo
