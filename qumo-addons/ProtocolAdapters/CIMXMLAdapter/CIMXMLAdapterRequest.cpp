// The CIM-XML adapter's handling of one claimed request: authentication,
// header checks, the body, the reply head and frame, and one operation
// object per method call.
#include <algorithm>
#include <cctype>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "AdapterUtils.h"
#include "AuthenticationHelper.h"
#include "CIMUtil.h"
#include "CIMXMLAdapter.h"
#include "CIMXMLUtil.h"
#include "DeclaredTyping.h"
#include "HTTPAdapterInput.h"
#include "HTTPAdapterInputData.h"
#include "IntrinsicMethodTable.h"
#include "IntrinsicOperationSupport.h"
#include "QumoClientInfo.h"
#include "RequestRegistration.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPCodes.h"
#include "WXNHTTPException.h"
#include "WXNHTTPExtHeaderGroup.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPUtil.h"
#include "WXNSAX.h"
#include "WXNSocket.h"
#include "WexaOperationBase.h"

namespace cimxmlpa {

namespace {

const char* const INPUT_SOURCE = "cimxmlpa::CIMXMLAdapter::processInput";
const char* const OPERATION_SOURCE = "cimxmlpa::CIMXMLAdapter::processOperation";
const char* const SHORT_OPERATION_SOURCE = "processOperation";
const char* const NO_REQUEST_SOURCE = "cimxmlpa::CIMXMLAdapter::processOperation()";
const char* const DATA_REMAINING = "Input stream may have data remaining";

void logAt(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    AdapterUtils::log(source, text, severity);
}

// Reads the body where it lies, without a copy.
class MemoryInput : public std::streambuf {
public:
    MemoryInput(const char* data, size_t length)
    {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + length);
    }
};

// As the shared adapter input decides it: only Transfer-Encoding frames a
// request body, and only on HTTP/1.1 without a positive Content-Length.
bool hasChunkedBody(const WXNHTTPRequest& request)
{
    return request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1 &&
           request.getHeaderField("Transfer-Encoding") != nullptr &&
           request.getContentLength() <= 0;
}

// One SIMPLERSP holding the ERROR for status 7 in an IMETHODRESPONSE (or
// METHODRESPONSE) named after the call; the name came from the request.
void writeNotSupported(std::ostream& out, const char* responseTag, const WXNString& methodName)
{
    out << "<SIMPLERSP><" << responseTag << " NAME=\"" << CIMUtil::xmlEncode(methodName)
        << "\">";
    CIMXMLUtil::streamError(out, 7, WXNString());
    out << "</" << responseTag << "></SIMPLERSP>";
}

// The server's own requests carry its digest instead of an account's
// credentials; they count only from this machine's own addresses. The
// sender's address is taken as it is: a resolved name proves nothing.
bool isInternalRequest(IWexaOperationHandlerContext& context, const WXNHTTPRequest& request,
                       WXNGenericHTTPIStream& istr)
{
    const WXNString* credentials = request.getHeaderField(WXNHTTPCodes::Authorization);
    if (credentials == nullptr || credentials->isNull())
        return false;
    WXNSocket* socket = istr.getSocket();
    return context.isMatchForInternalOrSystemDigest(
        credentials, socket != nullptr ? socket->getPeerIP() : WXNString());
}

// Namespaces compare without regard to case or to slashes at either end.
WXNString bareNameSpace(const WXNString& name)
{
    const char* p = name.isNull() ? "" : name.data();
    size_t begin = 0;
    size_t end = name.length();
    while (begin < end && p[begin] == '/')
        ++begin;
    while (end > begin && p[end - 1] == '/')
        --end;
    return WXNString(p + begin, end - begin);
}

// Whether a CIMObject header (DSP0200: the namespace of an intrinsic call,
// or an object path "namespace:class..." of an extrinsic one, either
// URL-encoded) names nameSpace. The header of an intrinsic call is the
// namespace alone: one that names an object as well names another target.
bool namesNameSpace(const WXNString& header, const WXNString& nameSpace, bool intrinsic)
{
    const char* p = header.isNull() ? "" : header.data();
    size_t cut = header.length();
    for (size_t i = 0; i < header.length(); ++i) {
        if (p[i] == ':') {
            cut = i;
            break;
        }
        if (p[i] == '%' && i + 2 < header.length() && p[i + 1] == '3' &&
            (p[i + 2] == 'A' || p[i + 2] == 'a')) {
            cut = i;
            break;
        }
    }
    if (intrinsic && cut < header.length())
        return false;
    WXNString named;
    try {
        named = WXNHTTPUtil::decodeURL(WXNString(p, cut));
    } catch (const WexaBaseException&) {
        return false;
    }
    return bareNameSpace(named).equalsIgnoreCase(bareNameSpace(nameSpace));
}

// The header with every "%" and two hexadecimal digits turned into that
// byte; "+" stays itself, as key values may hold it.
std::string percentDecoded(const WXNString& header)
{
    const char* p = header.isNull() ? "" : header.data();
    const size_t length = header.length();
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (p[i] == '%' && i + 2 < length && std::isxdigit(static_cast<unsigned char>(p[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(p[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(p + i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += p[i];
        }
    }
    return out;
}

// The object an extrinsic call's CIMObject header names, read as an untyped
// model path "namespace:class[.key=value,...]": string, date-time and
// reference values in double quotation marks with backslash escapes, other
// values bare.
struct HeaderObject {
    std::string className;
    bool instance = false;  // a "." (or "=@") after the class name
    std::vector<std::pair<std::string, std::string> > keys;
};

bool parseHeaderObject(const std::string& text, HeaderObject& object)
{
    size_t at = text.find(':') + 1;
    const size_t classEnd = text.find_first_of(".=", at);
    object.className = text.substr(at, classEnd == std::string::npos ? std::string::npos : classEnd - at);
    if (classEnd == std::string::npos)
        return !object.className.empty();
    object.instance = true;
    if (text.compare(classEnd, std::string::npos, "=@") == 0)
        return !object.className.empty();
    if (text[classEnd] != '.')
        return false;
    at = classEnd + 1;
    while (at < text.size()) {
        const size_t equals = text.find('=', at);
        if (equals == std::string::npos || equals == at)
            return false;
        std::string name = text.substr(at, equals - at);
        std::string value;
        at = equals + 1;
        if (at < text.size() && text[at] == '"') {
            ++at;
            bool closed = false;
            for (; at < text.size(); ++at) {
                if (text[at] == '\\' && at + 1 < text.size()) {
                    value += text[++at];
                } else if (text[at] == '"') {
                    closed = true;
                    ++at;
                    break;
                } else {
                    value += text[at];
                }
            }
            if (!closed)
                return false;
        } else {
            const size_t comma = text.find(',', at);
            value = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            at = comma == std::string::npos ? text.size() : comma;
        }
        object.keys.emplace_back(std::move(name), std::move(value));
        if (at < text.size()) {
            if (text[at] != ',' || at + 1 == text.size())
                return false;
            ++at;
        }
    }
    return !object.className.empty();
}

bool sameIgnoringCase(const std::string& a, const WXNString& b)
{
    return WXNString(a.data(), a.size()).equalsIgnoreCase(b);
}

// Whether the header's text of a key and the body's name one value. A key
// the class declares with a numeric or boolean type compares as a value of
// that type (01 is 1, TRUE is true); string and date-time keys, and keys
// of a class the server does not describe, compare exactly, as instance
// names do.
bool sameKeyValue(const std::string& header, const WXNString& body, const qumo::IPropertyDef* declared)
{
    const WXNString given(header.data(), header.size());
    if (declared != nullptr) {
        const WXNString typeName = declared->getType().getName();
        const bool textual = typeName.equalsIgnoreCase("string") || typeName.equalsIgnoreCase("char16") ||
                             typeName.equalsIgnoreCase("datetime");
        if (!textual) {
            const WXNSmrPtr<IWexaValue> a = DeclaredTyping::fromText(given, typeName);
            const WXNSmrPtr<IWexaValue> b = DeclaredTyping::fromText(body, typeName);
            return !a.IsNull() && !b.IsNull() && a->toString().equals(b->toString());
        }
    }
    return given.equals(body);
}

// Whether a CIMObject header names the class, or the instance, that an
// extrinsic call's body targets; the reason in errMsg when not. Class and
// key names compare without regard to case, key values as sameKeyValue
// says; a reference key is matched by its name, since its text form is
// the client's own. cimClass (may be null) declares the keys' types.
bool namesTarget(const WXNString& header, const IWexaInstanceName& target, const IWexaClass* cimClass,
                 WXNString& errMsg)
{
    const std::string text = percentDecoded(header);
    // The namespace alone (compared already) names no other object.
    if (text.find(':') == std::string::npos)
        return true;
    HeaderObject named;
    if (!parseHeaderObject(text, named)) {
        errMsg = "CIMObject value is not an object path";
        return false;
    }
    if (!sameIgnoringCase(named.className, target.getClassname())) {
        errMsg = "CIMObject value does not name the class of the request";
        return false;
    }
    // A header of the class alone is taken for a call on one of its
    // instances too, as some clients write it; keys must be the body's.
    const size_t count = target.getNumberOfKeyProperties();
    if (!named.instance || (named.keys.empty() && count == 0))
        return true;
    bool same = named.keys.size() == count;
    for (size_t i = 0; same && i < count; ++i) {
        const WXNSmrPtr<IWexaProperty> key = target.getKeyPropertyAt(i);
        if (key.IsNull()) {
            same = false;
            break;
        }
        const auto match = std::find_if(named.keys.begin(), named.keys.end(), [&](const auto& k) {
            return sameIgnoringCase(k.first, key->getName());
        });
        if (match == named.keys.end()) {
            same = false;
            break;
        }
        const WXNSmrPtr<IWexaValue> value = key->getValue();
        const WXNSmrPtr<IWexaType> type = value.IsNull() ? WXNSmrPtr<IWexaType>() : value->getType();
        if ((!type.IsNull() && type->isReference()) || key->isReferenceString())
            continue;
        const WXNString text = !value.IsNull() && value->isAssigned() ? value->toString() : WXNString();
        const qumo::IPropertyDef* declared =
            cimClass == nullptr ? nullptr : DeclaredTyping::findProperty(*cimClass, key->getName());
        same = sameKeyValue(match->second, text, declared);
    }
    if (!same) {
        errMsg = "CIMObject value does not name the instance of the request";
        return false;
    }
    return true;
}

}  // namespace

bool CIMXMLAdapter::canProcess(const WXNHTTPRequest& request) const
{
    return _getCIMRequestHeader(request, "CIMOperation") != nullptr;
}

void CIMXMLAdapter::processInput(WXNHTTPRequest& request, WXNHTTPResponse& response,
                                 WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                 SecurityToken token, bool& persistConnection,
                                 bool& clientStreamsImported)
{
    logAt(INPUT_SOURCE, "Request received", WexaTraceLog::WEXA_TRACE);
    if (!canProcess(request)) {
        logAt(INPUT_SOURCE,
              "Adapter Invocation Error: processInput() invoked for request which fails "
              "canProcess()",
              WexaTraceLog::WEXA_ERROR);
        throw WXNHTTPException(INPUT_SOURCE, DATA_REMAINING, WXN_HTTP_ERROR_TERMINATE_CONNECTION);
    }
    if (isInternalRequest(context, request, istr)) {
        logAt(INPUT_SOURCE, "Internal request accepted", WexaTraceLog::WEXA_TRACE);
    } else if (!AuthenticationHelper::authenticateRequest(request, response, true, istr, ostr,
                                                          token)) {
        return;
    }
    validateHTTPHeaders(request, response, ostr);
    validateCIMHTTPHeaders(istr, ostr, request, response);
    qumo::pa::common::RequestRegistration registration(context);
    try {
        processOperation(request, response, istr, ostr, token, persistConnection,
                         clientStreamsImported, registration);
    } catch (...) {
        registration.release();
        throw;
    }
    registration.release();
    logAt(INPUT_SOURCE, "Request processing completed normally", WexaTraceLog::WEXA_TRACE);
}

void CIMXMLAdapter::processOperation(WXNHTTPRequest& request, WXNHTTPResponse& response,
                                     WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                     SecurityToken token, bool& persistConnection,
                                     bool& clientStreamsImported,
                                     IWexaOperationHandlerContext& requestContext)
{
    // Framing of the reply, the server-state check and the body, plain or
    // chunked, within MAX_REQUEST_BYTES.
    qumo::pa::common::HTTPAdapterInputData input(request, response, istr, ostr, token,
                                                 persistConnection, clientStreamsImported,
                                                 requestContext);
    const WXNString body = qumo::pa::common::HTTPAdapterInput(input).getHttpPayload();
    if (!hasChunkedBody(request) && request.getContentLength() <= 0) {
        logAt(OPERATION_SOURCE,
              "Rejecting request due to invalid Content-Length: " +
                  WXNString::itoa(request.getContentLength(), 10),
              WexaTraceLog::WEXA_ERROR);
        rejectConnection(request, response, ostr, "400", "Bad Request");
    }
    try {
        MemoryInput memory(body.isNull() ? "" : body.data(), body.length());
        std::istream in(&memory);
        // Declared first: the message lets the reader go before it is ended.
        const WXNSAXThreadReader reader(in);
        const WXNCIMMessage message(reader.get(), false, true);
        checkMessage(request, response, ostr, message);
        context.logRequest();
        bool isSimpleRequest = false;
        bool isSimpleExpRequest = false;
        const MethodCallList methodList =
            getMethodCalls(message, isSimpleRequest, isSimpleExpRequest);
        if (!isSimpleRequest && !isSimpleExpRequest) {
            logAt(NO_REQUEST_SOURCE,
                  "Rejecting message which contains neither SIMPLEREQ or SIMPLEEXPREQ",
                  WexaTraceLog::WEXA_ERROR);
            response.setHeaderField("CIMError", "request-not-well-formed");
            rejectConnection(request, response, ostr, "400", "Bad Request");
        }
        // A request without the call it must hold asks for nothing: it is
        // malformed, not an empty success.
        bool everyCall = !methodList->isEmpty();
        WXNValSlistIterator<WXNSmrPtr<WXNCIMMethodCall> > calls(*methodList);
        while (everyCall && calls())
            everyCall = !calls.key().IsNull();
        if (!everyCall) {
            logAt(NO_REQUEST_SOURCE,
                  "Rejecting message with a SIMPLEREQ or SIMPLEEXPREQ that holds no method call",
                  WexaTraceLog::WEXA_ERROR);
            response.setHeaderField("CIMError", "request-not-well-formed");
            rejectConnection(request, response, ostr, "400", "Bad Request");
        }
        WXNString reason;
        if (!_validateCIMMethodAndCIMObject(request, message, methodList, reason)) {
            logAt(SHORT_OPERATION_SOURCE,
                  "Rejecting request due to failure in validating CIMMethod : " + reason,
                  WexaTraceLog::WEXA_ERROR);
            response.setHeaderField("CIMError", "header-mismatch");
            response.setHeaderField("QumoErrorDetail", reason);
            rejectConnection(request, response, ostr, "400", "Bad Request");
        }
        writeReply(request, response, ostr, token, persistConnection, clientStreamsImported,
                   message, methodList);
    } catch (const WexaBaseException& e) {
        logAt(OPERATION_SOURCE, "Caught " + e.getType() + ": " + e.getMessage(),
              WexaTraceLog::WEXA_ERROR);
        throw;
    }
}

void CIMXMLAdapter::checkMessage(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                 WXNGenericHTTPOStream& ostr, const WXNCIMMessage& message) const
{
    if (!message.isWellFormed()) {
        logAt(OPERATION_SOURCE,
              "Rejecting message which is not well-formed XML. Verify if content lenght is "
              "correct and the XML is well-formed.",
              WexaTraceLog::WEXA_ERROR);
        response.setStatus("400");
        response.setReasonPhrase("Bad Request");
        response.setHeaderField("CIMError", "request-not-well-formed");
        rejectConnection(request, response, ostr);
    }
    const bool cimVersionValid = CIMXMLUtil::validateCIMVersion(message.getCIMVersionId());
    const bool dtdVersionValid = CIMXMLUtil::validateDTDVersion(message.getDTDVersionId());
    if (!cimVersionValid) {
        logAt(OPERATION_SOURCE, "Unsupported CIM Version: " + message.getCIMVersionId(),
              WexaTraceLog::WEXA_ERROR);
        response.setHeaderField("CIMError", "unsupported-cim-version");
        rejectConnection(request, response, ostr, "501", "Not Implemented");
    }
    if (!dtdVersionValid) {
        logAt(OPERATION_SOURCE, "Unsupported DTD Version: " + message.getDTDVersionId(),
              WexaTraceLog::WEXA_ERROR);
        response.setHeaderField("CIMError", "unsupported-dtd-version");
        rejectConnection(request, response, ostr, "501", "Not Implemented");
    }
    const WXNString* protocolVersion = _getCIMRequestHeader(request, "CIMProtocolVersion");
    if (protocolVersion != nullptr &&
        !protocolVersion->equalsIgnoreCase(message.getProtocolVersion())) {
        const WXNString detail = "message PROTOCOLVERSION (" + message.getProtocolVersion() +
                                 ") does not match CIMProtocolVersion value (" +
                                 *protocolVersion + ")";
        logAt(SHORT_OPERATION_SOURCE,
              "Rejecting request due to failure in validating PROTOCOLVERSION : " + detail,
              WexaTraceLog::WEXA_ERROR);
        response.setHeaderField("CIMError", "header-mismatch");
        response.setHeaderField("QumoErrorDetail", detail);
        rejectConnection(request, response, ostr, "400", "Bad Request");
    }
}

CIMXMLAdapter::MethodCallList CIMXMLAdapter::getMethodCalls(const WXNCIMMessage& message,
                                                            bool& isSimpleRequest,
                                                            bool& isSimpleExpRequest)
{
    MethodCallList calls(new WXNValSlist<WXNSmrPtr<WXNCIMMethodCall> >());
    const WXNCIMMessage::SimpleRqListPtr requests = message.getSimpleRequestList();
    if (!requests.IsNull()) {
        isSimpleRequest = true;
        WXNValSlistIterator<WXNSmrPtr<WXNCIMSimpleRq> > it(*requests);
        while (it()) {
            calls->append(it.key().IsNull() ? WXNSmrPtr<WXNCIMMethodCall>() : it.key()->getMethodCall());
        }
        return calls;
    }
    const WXNCIMMessage::SimpleExpRqListPtr exports = message.getSimpleExpRequestList();
    if (!exports.IsNull()) {
        isSimpleExpRequest = true;
        WXNValSlistIterator<WXNSmrPtr<WXNCIMSimpleExpRq> > it(*exports);
        while (it()) {
            calls->append(it.key().IsNull() ? WXNSmrPtr<WXNCIMMethodCall>() : it.key()->getMethodCall());
        }
    }
    return calls;
}

bool CIMXMLAdapter::_validateCIMMethodAndCIMObject(const WXNHTTPRequest& request,
                                                   const WXNCIMMessage& message,
                                                   const MethodCallList& methodList,
                                                   WXNString& errMsg) const
{
    const WXNString* method = _getCIMRequestHeader(request, "CIMMethod");
    const WXNString* object = _getCIMRequestHeader(request, "CIMObject");
    if (!message.isMultiRequest()) {
        if (method == nullptr || object == nullptr) {
            errMsg = "CIMMethod and CIMObject must be present for a simple operation request";
            return false;
        }
        WXNValSlistIterator<WXNSmrPtr<WXNCIMMethodCall> > it(*methodList);
        while (it()) {
            const WXNSmrPtr<WXNCIMMethodCall>& call = it.key();
            if (!call.IsNull() && !call->getMethodName().equalsIgnoreCase(*method)) {
                errMsg = "CIM request method (" + call->getMethodName() +
                         ") does not match CIMMethod value (" + *method + ")";
                return false;
            }
            if (!call.IsNull() && !namesNameSpace(*object, call->getNameSpace(), call->isIntrinsic())) {
                errMsg = "CIMObject value does not name the namespace of the request";
                return false;
            }
            if (!call.IsNull() && !call->isIntrinsic()) {
                // A body without a target is refused by its operation.
                const WXNSmrPtr<IWexaInstanceName> target =
                    IntrinsicOperationSupport::readInstancePath(*call, WXNCIMStrings::OBJECTNAME);
                if (target.IsNull())
                    continue;
                const WXNSmrPtr<IWexaClass> cimClass =
                    DeclaredTyping::findClass(&context, call->getNameSpace(), target->getClassname());
                if (!namesTarget(*object, *target, cimClass.Get(), errMsg))
                    return false;
            }
        }
        return true;
    }
    if (method != nullptr || object != nullptr) {
        errMsg = "CIMMethod and CIMObject must not be present for a multi operation request";
        return false;
    }
    return true;
}

void CIMXMLAdapter::writeReply(WXNHTTPRequest& request, WXNHTTPResponse& response,
                               WXNGenericHTTPOStream& ostr, const SecurityToken& token,
                               bool& persistConnection, bool& clientStreamsImported,
                               const WXNCIMMessage& message, const MethodCallList& methodList)
{
    const bool multi = message.isMultiRequest();
    if (multi) {
        response.setStatus("207");
        response.setReasonPhrase("Multistatus");
    }
    response.setContentType("application/xml; charset=\"utf-8\"");
    if (request.getMethodEnum() == WXNHTTPRequest::HTTP_MPOST) {
        response.setHeaderField("Ext", " ");
        response.setHeaderField("Cache-Control", "no-cache");
        const WXNSmrPtr<WXNHTTPExtHeaderGroup> group = request.getExtHeaderGroup(
            CIM_MAPPING_URI, WXNHTTPExtHeaderGroup::MANDATORY, WXNHTTPExtHeaderGroup::END_TO_END,
            -1);
        if (!group.IsNull()) {
            response
                .createExtHeaderGroup(CIM_MAPPING_URI, WXNHTTPExtHeaderGroup::MANDATORY,
                                      WXNHTTPExtHeaderGroup::END_TO_END, group->getPrefix())
                ->setHeaderField("CIMOperation", "MethodResponse");
        }
    } else {
        response.setHeaderField("CIMOperation", "MethodResponse");
    }
    const WXNGenericHTTPStreamBuf::StreamType type = ostr.getStreamType();
    const bool http11 = request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1;
    if (type == WXNGenericHTTPStreamBuf::Full)
        persistConnection = http11 ? true : request.isKeepAlive();
    else if (type == WXNGenericHTTPStreamBuf::NotEncoded && http11)
        persistConnection = false;
    response.writeResponseTo(ostr);
    ostr.markStartOfContent();

    CIMXMLUtil::streamMessageHeader(ostr, message.getID(), message.getCIMVersionId(),
                                    message.getDTDVersionId());
    if (multi)
        ostr << "<MULTIRSP>";
    WXNValSlistIterator<WXNSmrPtr<WXNCIMMethodCall> > it(*methodList);
    while (!clientStreamsImported && it()) {
        if (!it.key().IsNull())
            runMethodCall(ostr, token, clientStreamsImported, it.key());
    }
    if (multi)
        ostr << "</MULTIRSP>";
    CIMXMLUtil::streamMessageTrailer(ostr);
    ostr << '\n';
    // The message ends here, not after the request's teardown (the parsed
    // message, the operation, their logs): the client has its whole answer,
    // and may send its next request, while the server lets go of this one.
    // The server's own end of the message later finds nothing left to send.
    if (!clientStreamsImported)
        ostr.reset();
}

void CIMXMLAdapter::runMethodCall(WXNGenericHTTPOStream& ostr, const SecurityToken& token,
                                  bool& clientStreamsImported, WXNSmrPtr<WXNCIMMethodCall>& call)
{
    const WXNString& name = call->getMethodName();
    logAt(OPERATION_SOURCE, "Processing " + name + " request", WexaTraceLog::WEXA_TRACE);
    if (call->isAsync()) {
        writeNotSupported(ostr, call->isIntrinsic() ? "IMETHODRESPONSE" : "METHODRESPONSE", name);
        logAt(OPERATION_SOURCE, "Asynchronous operations are not supported",
              WexaTraceLog::WEXA_ERROR);
        return;
    }
    IntrinsicMethodTable::Factory factory = nullptr;
    if (!call->isIntrinsic()) {
        factory = IntrinsicMethodTable::extrinsic();
    } else {
        const IntrinsicMethodTable::Row* row = IntrinsicMethodTable::find(name);
        factory = row != nullptr ? row->factory : nullptr;
    }
    if (factory == nullptr) {
        writeNotSupported(ostr, "IMETHODRESPONSE", name);
        logAt(OPERATION_SOURCE, "Unsupported method name: " + name, WexaTraceLog::WEXA_ERROR);
        return;
    }
    const WXNSmrPtr<WexaOperationBase> operation(factory(&context, call, token));

    WXNString localAddress, localPort, peerAddress, peerPort, userName;
    ostr.getServerAddressString(localAddress, localPort);
    ostr.getPeerAddressString(peerAddress, peerPort);
    WXNSmrPtr<WXNValSlist<WXNString> > roles =
        AuthenticationHelper::getUserNameRoles(token, userName);
    WXNSmrPtr<IQumoClientInfo> clientInfo(
        new QumoClientInfo(localAddress, localPort, peerAddress, peerPort, ostr.isPPP(),
                           ostr.isLoopback(), userName, roles, &ostr, &clientStreamsImported));
    operation->setClientInfo(clientInfo);
    operation->process(ostr, operation);
}

}  // namespace cimxmlpa
