#include "CimOverTavraHttpRequest.h"

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "TavraException.h"
#include "WXNHTTPUtil.h"
#include "WexaProviderPluginManager.h"

const char* const CimOverTavraHttpRequest::QUMO_TAVRA_BASE_URI = "/qumo/tavra/";
const char* const CimOverTavraHttpRequest::KEY_VALUE_SEPARATOR = "::";
const char* const CimOverTavraHttpRequest::KEY_VALUE_PAIR_SEPARATOR = ",";
const char* const CimOverTavraHttpRequest::ENUM_CTX = "enumctx";
const char* const CimOverTavraHttpRequest::INSTANCES_TOKEN = "instances";

namespace {

const char* const CONSTRUCTOR = "CimOverTavraHttpRequest::CimOverTavraHttpRequest";
const char* const EXTRACT_CLASS_NAME = "CimOverTavraHttpRequest::extractClassName()";
const char* const EXTRACT_REFERENCE =
    "CimOverTavraHttpRequest::extractNamespaceClassnameFromRefString";
const char* const INVALID_REFERENCE = "Invalid Reference format on URI";
const char* const REFERENCE_MARKER = "/instances";

// References nest inside references; a bound keeps a hostile key text from
// exhausting the stack.
const int MAX_REFERENCE_DEPTH = 32;

std::string narrow(const WXNString& text)
{
    return text.isNull() ? std::string() : std::string(text.data(), text.length());
}

WXNString wide(const std::string& text)
{
    return WXNString(text.data(), text.size());
}

// A name or value as it is taken out of the raw key text, decoded once.
WXNString decoded(const std::string& raw)
{
    return WXNHTTPUtil::decodeComponent(wide(raw));
}

}  // namespace

CimOverTavraHttpRequest::CimOverTavraHttpRequest(const TavraHttpRequest& request)
    : tavraRequest(request),
      tavraOperation(request.getTavraOperation()),
      pluginManager(WexaProviderPluginManager::getWexaProviderPluginManager())
{
    if (pluginManager == nullptr)
        tavra::TavraException::throwException(CONSTRUCTOR, "pluginManager is NULL", CIM_ERR_FAILED);
    repository = pluginManager->getRepository();
    if (repository.IsNull())
        tavra::TavraException::throwException(CONSTRUCTOR, "repository is NULL", CIM_ERR_FAILED);
    initialize();
}

void CimOverTavraHttpRequest::initialize()
{
    parseBaseUri();
    if (isOperationWithId())
        parseId();
    else
        setClassName(tavraRequest.getTavraClassName());
    parseParameters();
}

void CimOverTavraHttpRequest::parseBaseUri()
{
    const WXNString base = tavraRequest.getBaseUri();
    const std::string text = narrow(base);
    const size_t found = text.find(QUMO_TAVRA_BASE_URI);
    if (found != std::string::npos) {
        const size_t start = found + std::char_traits<char>::length(QUMO_TAVRA_BASE_URI);
        setNameSpace(wide(text.substr(start)));
        return;
    }
    if (base.isNull() || WXNString(QUMO_TAVRA_BASE_URI).contains(base, 0)) {
        setNameSpace(WXNString());
        return;
    }
    tavra::TavraException::throwException("CimOverTavraHttpRequest::parseBaseUri()",
                                          WXNString("Base URI '") + QUMO_TAVRA_BASE_URI +
                                              "' not found");
}

// The id's structure is read from the raw id: a value may hold ",", "::",
// "(" or ")" only encoded, and is decoded only once it is taken out.
void CimOverTavraHttpRequest::parseId()
{
    WXNString keyText;
    setClassName(extractClassName(removeFisrtSlash(tavraRequest.getRawTavraId()), keyText));
    setKeyProperties(extractKeys2(keyText, 0));
}

WXNString CimOverTavraHttpRequest::extractClassName(const WXNString& id, WXNString& keyText) const
{
    const std::string text = narrow(id);
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        tavra::TavraException::throwException(EXTRACT_CLASS_NAME,
                                              "Could not find a class name in {id} part");
    keyText = wide(text.substr(slash + 1));
    return decoded(text.substr(0, slash));
}

CimOverTavraHttpRequest::KeyList CimOverTavraHttpRequest::extractKeys2(const WXNString& keyText,
                                                                       int depth) const
{
    if (depth > MAX_REFERENCE_DEPTH)
        tavra::TavraException::throwException(EXTRACT_REFERENCE, INVALID_REFERENCE);
    KeyList keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    WXNString work = removeFisrtSlash(keyText);
    while (!work.isNull()) {
        const std::string text = narrow(work);
        const size_t separator = text.find(KEY_VALUE_SEPARATOR);
        const WXNString name = decoded(separator == std::string::npos ? text : text.substr(0, separator));
        if (isReference(name)) {
            if (separator != std::string::npos)
                work = wide(text.substr(separator));
            const WXNString reference = extractRefString(work);
            WXNString refNameSpace;
            WXNString refClassName;
            WXNString refKeyText;
            extractNamespaceClassnameFromRefString(reference, refNameSpace, refClassName,
                                                   refKeyText);
            const KeyList refKeys = extractKeys2(refKeyText, depth + 1);
            WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(WXNString(), refNameSpace));
            WXNSmrPtr<IWexaInstanceName> target(new CWexaInstanceName(refClassName, refKeys, path));
            WXNSmrPtr<IWexaValue> value(new CWexaValue(target));
            keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, false)));
            continue;
        }
        // The first plain key takes the rest: every piece is a plain key.
        size_t start = 0;
        for (;;) {
            const size_t comma = text.find(KEY_VALUE_PAIR_SEPARATOR, start);
            const std::string piece =
                text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            const size_t pair = piece.find(KEY_VALUE_SEPARATOR);
            if (pair == std::string::npos)
                tavra::TavraException::throwException(EXTRACT_CLASS_NAME,
                                                      "Could not find a value for passed key");
            WXNSmrPtr<IWexaValue> value(new CWexaValue(decoded(piece.substr(pair + 2))));
            keys->append(WXNSmrPtr<IWexaProperty>(
                new CWexaProperty(decoded(piece.substr(0, pair)), value, true)));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        work = WXNString();
    }
    return keys;
}

bool CimOverTavraHttpRequest::isReference(const WXNString& keyName) const
{
    const WXNSmrPtr<IWexaClass> cimClass = repository->getClass(nameSpace, className);
    if (cimClass.IsNull())
        return false;
    const qumo::IPropertyDef* property = cimClass->findPropertyDef(keyName, true);
    return property != nullptr && property->getType().isReference();
}

// Cuts the first parenthesised reference (nested parentheses kept) out of
// the front of text, with one "," after it. A reference that never opens or
// never closes is refused rather than read to an unknown end.
WXNString CimOverTavraHttpRequest::extractRefString(WXNString& text) const
{
    const std::string work = narrow(text);
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t i = 0; i < work.size(); ++i) {
        if (work[i] == '(') {
            if (depth == 0)
                open = i;
            ++depth;
        } else if (work[i] == ')' && depth > 0) {
            if (--depth == 0) {
                size_t next = i + 1;
                if (next < work.size() && work[next] == ',')
                    ++next;
                text = wide(work.substr(next));
                return wide(work.substr(open + 1, i - open - 1));
            }
        }
    }
    tavra::TavraException::throwException(EXTRACT_REFERENCE, INVALID_REFERENCE);
}

void CimOverTavraHttpRequest::extractNamespaceClassnameFromRefString(
    const WXNString& reference, WXNString& refNameSpace, WXNString& refClassName,
    WXNString& refKeyText) const
{
    const std::string text = narrow(removeFisrtSlash(reference));
    const size_t marker = text.find(REFERENCE_MARKER);
    if (marker == std::string::npos)
        tavra::TavraException::throwException(EXTRACT_REFERENCE, INVALID_REFERENCE);
    refNameSpace = decoded(text.substr(0, marker));
    std::string rest = text.substr(marker + std::char_traits<char>::length(REFERENCE_MARKER));
    if (!rest.empty() && rest[0] == '/')
        rest.erase(0, 1);
    const size_t slash = rest.find('/');
    refClassName = decoded(rest.substr(0, slash));
    refKeyText = slash == std::string::npos ? WXNString() : wide(rest.substr(slash + 1));
}

WXNString CimOverTavraHttpRequest::removeFisrtSlash(const WXNString& text)
{
    if (!text.isNull() && text[0] == '/')
        return text.substr(1);
    return text;
}

void CimOverTavraHttpRequest::parseParameters()
{
    WXNString context;
    if (!tavraRequest.getParameter(ENUM_CTX, context))
        context = WXNString();
    setPullContext(context);
    setPropertyList(extractPropertyList());
}

CimOverTavraHttpRequest::PropertyList CimOverTavraHttpRequest::extractPropertyList() const
{
    PropertyList list(new WXNValSlist<WXNString>());
    tavraRequest.getFields(*list);
    return list;
}

bool CimOverTavraHttpRequest::isOperationWithId() const
{
    return isTavraOp(TavraHttpRequest::INSTANCES_ID) ||
           isTavraOp(TavraHttpRequest::INSTANCES_ID_RELATIONSHIPS) ||
           isTavraOp(TavraHttpRequest::INSTANCES_ID_ACTION);
}

// HEAD asks for the answer GET has, without its content.
bool CimOverTavraHttpRequest::isReadOperation() const
{
    return tavraRequest.getHttpMethod() == TavraHttpRequest::HTTP_GET ||
           tavraRequest.getHttpMethod() == TavraHttpRequest::HTTP_HEAD;
}

bool CimOverTavraHttpRequest::isModifyOperation() const
{
    return tavraRequest.getHttpMethod() == TavraHttpRequest::HTTP_PUT;
}

bool CimOverTavraHttpRequest::isCreateOperation() const
{
    return tavraRequest.getHttpMethod() == TavraHttpRequest::HTTP_POST;
}

bool CimOverTavraHttpRequest::isDeleteOperation() const
{
    return tavraRequest.getHttpMethod() == TavraHttpRequest::HTTP_DELETE;
}

bool CimOverTavraHttpRequest::isWriteOperation() const
{
    return isModifyOperation() || isCreateOperation();
}

CimOverTavraHttpRequest::CimTavraOperations CimOverTavraHttpRequest::getCimOperation() const
{
    if (isReadOperation()) {
        if (isTavraOp(TavraHttpRequest::INSTANCES))
            return EnumerateAllInstances;
        if (isTavraOp(TavraHttpRequest::INSTANCES_ID))
            return GetInstance;
        if (isTavraOp(TavraHttpRequest::INSTANCES_ID_RELATIONSHIPS))
            return Associators;
        if (isTavraOp(TavraHttpRequest::TYPES_NAME))
            return GetClass;
        if (isTavraOp(TavraHttpRequest::TYPES_NAME_INSTANCES))
            return tavraRequest.getFilter().empty() ? EnumerateInstances : ExecQuery;
        if (isTavraOp(TavraHttpRequest::TYPES))
            return EnumerateClasses;
        return InvalidOperation;
    }
    if (isModifyOperation() && isTavraOp(TavraHttpRequest::INSTANCES_ID))
        return ModifyInstance;
    if (isDeleteOperation() && isTavraOp(TavraHttpRequest::INSTANCES_ID))
        return DeleteInstance;
    if (isCreateOperation() && isTavraOp(TavraHttpRequest::TYPES_NAME_INSTANCES))
        return CreateInstance;
    if (isCreateOperation() && isTavraOp(TavraHttpRequest::INSTANCES_ID_ACTION))
        return InvokeMethod;
    return InvalidOperation;
}

bool CimOverTavraHttpRequest::isPulledOperation() const
{
    return tavraRequest.isPaginated();
}

WXNSmrPtr<IWexaInstanceName> CimOverTavraHttpRequest::getInstanceName() const
{
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(WXNString(), nameSpace));
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(className, keyProperties, path));
}
