#include "VisitorUtils.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "CIMXMLModelAccess.h"
#include "CWexaInstanceName.h"
#include "Constants.h"
#include "HTTPAdapterInputData.h"
#include "IQualifier.h"
#include "IMethodDef.h"
#include "IPropertyDef.h"
#include "IWexaNameSpacePath.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaRepository.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "LocalAssociatorNamesOperation.h"
#include "LocalReferencesOperation.h"
#include "QName.h"
#include "TavraException.h"
#include "Utils.h"
#include "ValueText.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPCodes.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUtil.h"
#include "WXNSocket.h"
#include "WexaProviderPluginManager.h"

namespace tavra {
namespace visitors {

const char* const VisitorUtils::INSTANCE_PREFIX = "i";
const char* const VisitorUtils::VSC_PREFIX = "vsc";
const char* const VisitorUtils::INSTANCES_PATH = "/instances/";

namespace {

typedef cimxmlpa::CIMXMLModelAccess Access;

const char* const KEY_VALUE_SEPARATOR = "::";
const char* const KEY_SEPARATOR = ",";

void append(std::string& out, const WXNString& text)
{
    if (text.data() != nullptr)
        out.append(text.data(), text.length());
}

std::string toStd(const WXNString& text)
{
    return text.data() != nullptr ? std::string(text.data(), text.length()) : std::string();
}

std::string localNamespaceOf(const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    if (instanceName.IsNull())
        return std::string();
    const WXNSmrPtr<IWexaNameSpacePath> path = instanceName->getNameSpacePath();
    return path.IsNull() ? std::string() : toStd(path->getLocalNameSpacePath());
}

void appendKeyList(std::string& out, const WXNSmrPtr<IWexaInstanceName>& instanceName);

// What WXNHTTPUtil::encodeURL leaves as it is in every locale.
bool plainInUrl(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == '*';
}

// WXNHTTPUtil::encodeURL of the value's getAsString; a text with nothing to
// encode is copied as it stands, without the string stream.
void appendEncoded(std::string& out, const IWexaValue& value)
{
    const std::size_t before = out.size();
    if (ValueText::quick(value, out)) {
        bool plain = true;
        for (std::size_t i = before; i < out.size() && plain; ++i)
            plain = plainInUrl(static_cast<unsigned char>(out[i]));
        if (plain)
            return;
        const WXNString text(out.data() + before, out.size() - before);
        out.resize(before);
        append(out, WXNHTTPUtil::encodeURL(text));
        return;
    }
    out.resize(before);
    append(out, WXNHTTPUtil::encodeURL(value.getAsString()));
}

void appendKey(std::string& out, const IWexaProperty& key)
{
    append(out, key.getName());
    out += KEY_VALUE_SEPARATOR;
    // A model property's value is read where it is held (no counted copy;
    // even an empty holder would allocate).
    std::optional<WXNSmrPtr<IWexaValue> > heldValue;
    const CWexaProperty* const plainKey = Access::property(key);
    const WXNSmrPtr<IWexaValue>& value =
        plainKey != nullptr ? plainKey->storedValue() : heldValue.emplace(key.getValue());
    ValueText::HeldType held;
    const IWexaType* const type = value.IsNull() ? nullptr : ValueText::typeOf(*value, held);
    if (type == nullptr)
        return;
    if (type->isReference() && !type->isArray()) {
        // A reference with no instance name raises the null-pointer error.
        const WXNSmrPtr<IWexaInstanceName> target = value->getReference();
        out += "(/";
        out += localNamespaceOf(target);
        out += VisitorUtils::INSTANCES_PATH;
        append(out, target->getClassname());
        out += '/';
        appendKeyList(out, target);
        out += ')';
        return;
    }
    if (type->isAtomic() && !type->isArray() && !type->isObject() && !type->isClass())
        appendEncoded(out, *value);
}

void appendKeyList(std::string& out, const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    if (const CWexaInstanceName* plain = instanceName.IsNull() ? nullptr : Access::name(*instanceName)) {
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > next(plain->storedKeyProperties());
        bool first = true;
        while (next()) {
            if (!first)
                out += KEY_SEPARATOR;
            first = false;
            appendKey(out, *next.key());
        }
        return;
    }
    const size_t count = instanceName->getNumberOfKeyProperties();
    for (size_t i = 0; i < count; ++i) {
        if (i != 0)
            out += KEY_SEPARATOR;
        appendKey(out, *instanceName->getKeyPropertyAt(i));
    }
}

// A class-level path: the class name, no keys, no namespace path.
WXNSmrPtr<IWexaInstanceName> classPath(const WXNString& className)
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        className, WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(), WXNSmrPtr<IWexaNameSpacePath>()));
}

bool hasOwnQualifier(const qumo::IQualified& element, const char* first, const char* second)
{
    qumo::StringIteratorRef names = element.getQualifierNames(false);
    while (names->hasNext()) {
        const WXNString name = names->next();
        if (name.equalsIgnoreCase(first) || name.equalsIgnoreCase(second))
            return true;
    }
    return false;
}

std::string schemaNamespace(const std::string& localNamespace, bool slashAlways, const std::string& className)
{
    std::string uri(tavra::atom::Constants::QUMO_SCHEMA_URI);
    uri += localNamespace;
    if (slashAlways || !localNamespace.empty())
        uri += '/';
    uri += className;
    return uri;
}

}  // namespace

std::string VisitorUtils::generateId()
{
    return "urn:" + qumo::ws::Utils::generateUUDI();
}

std::string VisitorUtils::now() { return nowText(); }

const std::string& VisitorUtils::nowText()
{
    // A feed asks once per entry, thousands of times within a second.
    thread_local std::time_t converted = static_cast<std::time_t>(-1);
    thread_local std::string text;
    const std::time_t current = std::time(nullptr);
    if (current != converted || current == static_cast<std::time_t>(-1)) {
        text = qumo::ws::Utils::convertTimeToWeb(static_cast<long>(current));
        converted = current;
    }
    return text;
}

// Links carry the address and port the client connected to, in the
// compressed numeric form of an address; an IPv4 client reaching a
// dual-stack listener sees its IPv4 address, not the mapped IPv6 form. An
// address that cannot be read gives relative links, as a missing socket
// does.
std::string VisitorUtils::getIpString(WXNSocket* socket)
{
    if (socket == nullptr)
        return std::string();
    sockaddr_storage local = {};
    socklen_t length = sizeof(local);
    if (::getsockname(socket->getSocket(), reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return std::string();
    char address[INET6_ADDRSTRLEN] = {};
    unsigned port = 0;
    bool ipv6 = false;
    if (local.ss_family == AF_INET) {
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(&local);
        ::inet_ntop(AF_INET, &in->sin_addr, address, sizeof(address));
        port = ntohs(in->sin_port);
    } else if (local.ss_family == AF_INET6) {
        const sockaddr_in6* in6 = reinterpret_cast<const sockaddr_in6*>(&local);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            ::inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], address, sizeof(address));
        } else {
            ::inet_ntop(AF_INET6, &in6->sin6_addr, address, sizeof(address));
            ipv6 = true;
        }
        port = ntohs(in6->sin6_port);
    } else {
        return std::string();
    }
    std::string out(socket->isSecure() ? "https://" : "http://");
    if (ipv6)
        out += '[';
    out += address;
    if (ipv6)
        out += ']';
    out += ':';
    out += std::to_string(port);
    return out;
}

std::string VisitorUtils::getLocalNamespace(const IWexaObject& object)
{
    return localNamespaceOf(object.getInstanceName());
}

std::string VisitorUtils::makeObjectKeyListTavraStyle(const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    std::string out;
    appendKeyList(out, instanceName);
    return out;
}

std::string VisitorUtils::makeObjectKeyListTavraStyle(const IWexaObject& object)
{
    return makeObjectKeyListTavraStyle(object.getInstanceName());
}

std::string VisitorUtils::getObjectUriTavraStyle(const IWexaObject& object, const std::string& baseUri,
                                                 bool genKeys)
{
    std::string uri;
    appendObjectUriTavraStyle(uri, object, baseUri, genKeys);
    return uri;
}

void VisitorUtils::appendObjectUriTavraStyle(std::string& out, const IWexaObject& object, const std::string& baseUri,
                                             bool genKeys)
{
    out += baseUri;
    out += INSTANCES_PATH;
    append(out, object.getClassName());
    out += '/';
    if (!genKeys)
        return;
    if (const CWexaBaseObject* plain = Access::object(object)) {
        appendKeyList(out, plain->storedInstanceName());
        return;
    }
    appendKeyList(out, object.getInstanceName());
}

void VisitorUtils::formatClassQName(const IWexaClass& cls, WXNSmrPtr<tavra::xml::QName>& out)
{
    const std::string className = toStd(cls.getName());
    out = new tavra::xml::QName(schemaNamespace(toStd(cls.getNamespace()), false, className), className,
                                VSC_PREFIX);
}

void VisitorUtils::formatObjectQName(const IWexaObject& object, WXNSmrPtr<tavra::xml::QName>& out)
{
    const std::string className = toStd(object.getClassName());
    out = new tavra::xml::QName(schemaNamespace(getLocalNamespace(object), false, className), className,
                                INSTANCE_PREFIX);
}

void VisitorUtils::formatInstanceNameQName(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                           const std::string& prefix, WXNSmrPtr<tavra::xml::QName>& out)
{
    const std::string className = toStd(instanceName->getClassname());
    out = new tavra::xml::QName(schemaNamespace(localNamespaceOf(instanceName), true, className), className,
                                prefix);
}

VisitorUtils::ClassListPtr VisitorUtils::getReferenceClasses(const IWexaClass& cls,
                                                             IWexaOperationHandlerContext* context,
                                                             const TokenPtr& token)
{
    ClassListPtr classes(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
    if (context == nullptr)
        return classes;
    WXNSmrPtr<qumo::LocalReferencesOperation> op(new qumo::LocalReferencesOperation(
        cls.getNamespace(), classPath(cls.getName()), token, 0, "", "", false,
        WXNSmrPtr<WXNValSlist<WXNString> >()));
    WXNSmrPtr<IWexaReferencesOperation> typed;
    CopySmrPtr(typed, op);
    context->getOperationHandler().handleReferences(typed);
    while (op->hasNext()) {
        const WXNSmrPtr<IWexaValue> value = op->next();
        const WXNSmrPtr<IWexaClass> related = value.IsNull() ? WXNSmrPtr<IWexaClass>() : value->getClass();
        if (!related.IsNull())
            classes->append(related);
    }
    return classes;
}

std::vector<std::string> VisitorUtils::getAssociationClasses(const WXNString& nameSpace,
                                                             const WXNString& className,
                                                             IWexaOperationHandlerContext* context,
                                                             const TokenPtr& token)
{
    std::vector<std::string> names;
    if (context == nullptr)
        return names;
    WXNSmrPtr<qumo::LocalAssociatorNamesOperation> op(
        new qumo::LocalAssociatorNamesOperation(nameSpace, classPath(className), token, 0, "", "", "", ""));
    WXNSmrPtr<IWexaAssociatorNamesOperation> typed;
    CopySmrPtr(typed, op);
    context->getOperationHandler().handleAssociatorNames(typed);
    while (op->hasNext()) {
        const WXNSmrPtr<IWexaInstanceName> name = op->next();
        if (!name.IsNull())
            names.push_back(toStd(name->getClassname()));
    }
    return names;
}

std::vector<std::string> VisitorUtils::getAssociationClasses(const IWexaObject& object,
                                                             IWexaOperationHandlerContext* context,
                                                             const TokenPtr& token)
{
    const std::string nameSpace = getLocalNamespace(object);
    return getAssociationClasses(WXNString(nameSpace.data(), nameSpace.size()), object.getClassName(), context,
                                 token);
}

void VisitorUtils::encodevalue(std::string& value)
{
    if (std::memchr(value.data(), ' ', value.size()) == nullptr &&
        std::memchr(value.data(), '&', value.size()) == nullptr)
        return;
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == ' ')
            out += "%20";
        else if (c == '&')
            out += "%26";
        else
            out += c;
    }
    value.swap(out);
}

bool VisitorUtils::canStreamProperty(const WXNSmrPtr<IWexaProperty>& property,
                                     const PropertyListPtr& propertyList)
{
    if (propertyList.IsNull() || propertyList->isEmpty())
        return true;
    const WXNString& name = property->getName();
    WXNValSlistIterator<WXNString> it(*propertyList);
    while (it()) {
        if (it.key().equals(name))
            return true;
    }
    return false;
}

// A stream that frames the body itself (Full, Chunked) writes its own
// Content-Length or chunking; a second Content-Length would contradict it.
void VisitorUtils::sendHead(const std::string& contentType, const qumo::pa::common::HTTPAdapterInputData& input,
                            std::optional<size_t> length)
{
    WXNHTTPResponse& response = input.getWXNHTTPResponse();
    WXNGenericHTTPOStream& out = input.getWXNGenericHTTPOStream();
    response.setContentType(WXNString(contentType.data(), contentType.size()));
    if (length)
        response.setContentLength(*length);
    response.writeResponseTo(out);
    out.markStartOfContent();
}

void VisitorUtils::sendBody(const struct iovec* runs, size_t count, WXNGenericHTTPOStream& out)
{
    if (out.sendRuns(runs, count))
        return;
    for (size_t i = 0; i < count && out; ++i)
        out.write(static_cast<const char*>(runs[i].iov_base), static_cast<std::streamsize>(runs[i].iov_len));
}

// The answer to HEAD is the head GET has, its length that of the document,
// which is not sent.
void VisitorUtils::flushContents(const writer::DocumentStream& document, const std::string& contentType,
                                 const qumo::pa::common::HTTPAdapterInputData& input, bool headSent)
{
    WXNGenericHTTPOStream& out = input.getWXNGenericHTTPOStream();
    if (!headSent) {
        const bool headOnly = input.getWXNHTTPRequest().getMethodEnum() == WXNHTTPRequest::HTTP_HEAD;
        if (headOnly)
            out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        sendHead(contentType, input,
                 out.getStreamType() == WXNGenericHTTPStreamBuf::NotEncoded ? std::optional<size_t>(document.size())
                                                                            : std::nullopt);
        if (headOnly)
            return;
    }
    // The blocks leave from where they are, many to a send, where the
    // stream can send them so.
    std::vector<struct iovec> runs;
    document.eachBlock([&runs](const char* bytes, size_t count) {
        struct iovec run;
        run.iov_base = const_cast<char*>(bytes);
        run.iov_len = count;
        runs.push_back(run);
    });
    sendBody(runs.data(), runs.size(), out);
}

// The stream's own framing (a computed length, or chunks and their last
// chunk) would be a second one beside the length, and after a 304 its bytes
// would read as the start of the next answer: the head goes out as written.
void VisitorUtils::sendBodiless(WXNHTTPResponse& response, WXNGenericHTTPOStream& out, bool withLength)
{
    if (withLength)
        response.setContentLength(0);
    else
        response.removeHeaderField(WXNHTTPCodes::ContentLength);
    out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.writeResponseTo(out);
    out.markStartOfContent();
}

VisitorUtils::ClassCapabilities::ClassCapabilities(const WXNString& nameSpace, const WXNString& className)
{
    static const char* const WHERE = "VisitorUtils::ClassCapabilities::ClassCapabilities";
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        tavra::TavraException::throwException(WHERE, "pluginManager is NULL", CIM_ERR_FAILED);
    WXNSmrPtr<IWexaRepository> repository = manager->getRepository();
    if (repository.IsNull())
        tavra::TavraException::throwException(WHERE, "repository is NULL", CIM_ERR_FAILED);
    cls = repository->getClass(nameSpace, className);
}

VisitorUtils::ClassCapabilities::~ClassCapabilities() {}

bool VisitorUtils::ClassCapabilities::canCreate() const
{
    return hasOwnQualifier(*cls, "VANTOR_TIRSA_Create", "VANTOR_Create");
}

bool VisitorUtils::ClassCapabilities::canDelete() const
{
    return hasOwnQualifier(*cls, "VANTOR_TIRSA_Delete", "VANTOR_Delete");
}

bool VisitorUtils::ClassCapabilities::canUpdate() const
{
    static const char* const WRITE = "VANTOR_TIRSA_Write";
    static const char* const WRITE_SHORT = "Write";
    if (hasOwnQualifier(*cls, WRITE, WRITE_SHORT))
        return true;
    IPropertyDefIteratorRef defs = cls->getPropertyDefs(true);
    while (defs->hasNext()) {
        if (hasOwnQualifier(defs->next(), WRITE, WRITE_SHORT))
            return true;
    }
    return false;
}

std::vector<WXNString> VisitorUtils::ClassCapabilities::getOperations() const
{
    std::vector<WXNString> names;
    IMethodDefIteratorRef defs = cls->getMethodDefs(true);
    while (defs->hasNext())
        names.push_back(defs->next().getName());
    return names;
}

}  // namespace visitors
}  // namespace tavra
