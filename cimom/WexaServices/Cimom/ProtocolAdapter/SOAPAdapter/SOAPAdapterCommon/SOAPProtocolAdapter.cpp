#include "SOAPProtocolAdapter.h"

#include <stdio.h>

#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>

#include <xercesc/util/OutOfMemoryException.hpp>

#include "AdapterUtils.h"
#include "AuthenticationHelper.h"
#include "CI_Exception.h"
#include "HTTPAdapterInput.h"
#include "HTTPAdapterInputData.h"
#include "IWexaOperationHandlerContext.h"
#include "RequestRegistration.h"
#include "SOAPAdapterManager.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "SOAPFault12.h"
#include "SOAPParserMain.h"
#include "Utils.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WexaBaseException.h"
#include "dv_si_syslog.h"

namespace {

const char* const INPUT_SOURCE = "SOAPProtocolAdapter::processInput";
const char* const OPERATION_SOURCE = "processOperation";
const char* const NO_ADAPTER = "No Protocol Adapter to handle incomming SOAP request";

const qumo::pa::common::HTTPAdapterInput::Sources INPUT_SOURCES = {
    INPUT_SOURCE, OPERATION_SOURCE, INPUT_SOURCE, "SOAPProtocolAdapter::rejectConnection"};

void logAt(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    AdapterUtils::log(source, text, severity);
}

// Only Transfer-Encoding frames a request body, on HTTP/1.1 without a
// positive Content-Length, as the shared input decides it.
bool hasChunkedBody(const WXNHTTPRequest& request)
{
    return request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1 &&
           request.getHeaderField("Transfer-Encoding") != nullptr &&
           request.getContentLength() <= 0;
}


std::string printEnvelope(const WXNSmrPtr<SOAPMessage>& message)
{
    std::ostringstream out;
    try {
        message->getEnvelope()->printXML(out, message->getMessageSize());
    } catch (const std::length_error&) {
        // A fault is answered whole: the limit is for replies.
        out.str(std::string());
        message->getEnvelope()->printXML(out, std::numeric_limits<size_t>::max());
    }
    return out.str();
}

// The code, subcode and reason of a fault of either SOAP version.
struct FaultWords {
    std::string code;
    std::string subcode;
    std::string reason;

    explicit FaultWords(const WXNSmrPtr<SOAPMessage>& message)
    {
        WXNSmrPtr<SOAPEnvelope> envelope =
            message.IsNull() ? WXNSmrPtr<SOAPEnvelope>() : message->getEnvelope();
        WXNSmrPtr<SOAPElement> fault;
        if (!envelope.IsNull() && !envelope->getBody().IsNull())
            fault = makeDynCast<SOAPElement>(envelope->getBody()->getFault());
        code = qumo::ws::Utils::childText(fault, {"Code", "Value"});
        subcode = qumo::ws::Utils::childText(fault, {"Code", "Subcode", "Value"});
        reason = qumo::ws::Utils::childText(fault, {"Reason", "Text"});
        if (code.empty()) {
            code = qumo::ws::Utils::childText(fault, {"faultcode"});
            reason = qumo::ws::Utils::childText(fault, {"faultstring"});
        }
    }
    // The server's own failure (Receiver, or Server in SOAP 1.1); every
    // other code (Sender, Client, VersionMismatch, MustUnderstand) names
    // the client's mistake.
    bool serversFailure() const
    {
        const std::string local = code.substr(code.find(':') + 1);
        return local == "Receiver" || local == "Server";
    }
    // "code subcode: reason", on one line and of bounded length.
    std::string line() const
    {
        return qumo::ws::Utils::logText(code + (subcode.empty() ? "" : " " + subcode), 100) + ": " +
               qumo::ws::Utils::logText(reason, 300);
    }
};

}  // namespace

SOAPProtocolAdapter::SOAPProtocolAdapter(IWexaOperationHandlerContext& handlerContext)
    : context(handlerContext)
{
    SOAPParserMain::initialize();
}

SOAPProtocolAdapter::~SOAPProtocolAdapter() {}

void SOAPProtocolAdapter::processInput(WXNHTTPRequest&, WXNGenericHTTPIStream&,
                                       WXNGenericHTTPOStream&, SecurityToken, bool&, bool&)
{
}

void SOAPProtocolAdapter::processInput(WXNHTTPRequest& request, WXNHTTPResponse& response,
                                       WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                       SecurityToken token, bool& persistConnection,
                                       bool& clientStreamsImported)
{
    try {
        processOperation(request, response, istr, ostr, token, persistConnection,
                         clientStreamsImported);
    } catch (const SOAPException& e) {
        ostr.flush();
        logAt(INPUT_SOURCE, e.what(), WexaTraceLog::WEXA_ERROR);
        throw;
    } catch (const WexaBaseException& e) {
        ostr.flush();
        logAt(INPUT_SOURCE, e.getMessage(), WexaTraceLog::WEXA_ERROR);
        throw;
    } catch (const std::exception& e) {
        ostr.flush();
        logAt(INPUT_SOURCE, e.what(), WexaTraceLog::WEXA_ERROR);
        throw;
    } catch (const CI_ExError& e) {
        ostr.flush();
        logAt(INPUT_SOURCE, WXNString(e.asString().data()), WexaTraceLog::WEXA_ERROR);
        throw;
    } catch (const CI_ExFatal& e) {
        ostr.flush();
        logAt(INPUT_SOURCE, WXNString(e.asString().data()), WexaTraceLog::WEXA_ERROR);
        dv_si_panic_internal(__FILE__, static_cast<unsigned>(__LINE__));
    } catch (...) {
        ostr.flush();
        logAt(INPUT_SOURCE, "Unknown exception at processOperation", WexaTraceLog::WEXA_ERROR);
        throw;
    }
    logAt(INPUT_SOURCE, "Request processing completed normally", WexaTraceLog::WEXA_TRACE);
}

void SOAPProtocolAdapter::processOperation(WXNHTTPRequest& request, WXNHTTPResponse& response,
                                           WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                           SecurityToken token, bool& persistConnection,
                                           bool& clientStreamsImported)
{
    // The caller is known before the body is read: a refused client is
    // answered without it (and never asked for a body it holds back).
    if (!AuthenticationHelper::authenticateRequest(request, response, true, istr, ostr, token))
        return;
    qumo::pa::common::RequestRegistration registration(context);
    // Framing of the reply, the server-state check and the body, plain or
    // chunked, within MAX_REQUEST_BYTES; 413 and 400 close the connection.
    qumo::pa::common::HTTPAdapterInputData input(request, response, istr, ostr, token,
                                                 persistConnection, clientStreamsImported,
                                                 registration);
    const WXNString payload =
        qumo::pa::common::HTTPAdapterInput(input, INPUT_SOURCES).getHttpPayload();
    if (!hasChunkedBody(request) && request.getContentLength() <= 0) {
        logAt(OPERATION_SOURCE,
              "Rejecting request due to invalid Content-Length: " +
                  WXNString::itoa(request.getContentLength(), 10),
              WexaTraceLog::WEXA_ERROR);
        persistConnection = false;
        rejectConnection(request, response, ostr, "400", "Bad Request");
    }
    const std::string body =
        payload.isNull() ? std::string() : std::string(payload.data(), payload.length());
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain(new qumo::ws::SOAPParserChain());
    WXNSmrPtr<qumo::ws::Contexts> contexts(new qumo::ws::Contexts());
    try {
        parseAndDispatch(body, chain, contexts, request, response, istr, ostr, token,
                         persistConnection);
    } catch (const SOAPException& e) {
        // Refusals without a fault of their own (a document element other
        // than an envelope, an unknown envelope namespace) still get one.
        const SOAPException fault = e.getFaultMessage().IsNull() ? senderFault(e.getMsg()) : e;
        const WXNSmrPtr<SOAPMessage> message = chain->getSOAPMessage();
        const qumo::ws::SOAPAdapterManager* registry = qumo::ws::SOAPAdapterManager::getInstance();
        registry->completeFault(message, contexts, fault.getFaultMessage());
        sendFault(request, response, ostr, persistConnection, fault,
                  registry->describeRequest(message, contexts));
    } catch (const XERCES_CPP_NAMESPACE::OutOfMemoryException&) {
        fputs("OutOfMemoryException\n", stderr);
        logAt(OPERATION_SOURCE, "OutOfMemoryException", WexaTraceLog::WEXA_ERROR);
        persistConnection = false;
        rejectConnection(request, response, ostr, "500", "Internal Server Error");
    } catch (const std::bad_alloc&) {
        fputs("OutOfMemoryException\n", stderr);
        logAt(OPERATION_SOURCE, "OutOfMemoryException", WexaTraceLog::WEXA_ERROR);
        persistConnection = false;
        rejectConnection(request, response, ostr, "500", "Internal Server Error");
    }
}

void SOAPProtocolAdapter::parseAndDispatch(const std::string& body,
                                           WXNSmrPtr<qumo::ws::SOAPParserChain>& chain,
                                           WXNSmrPtr<qumo::ws::Contexts>& contexts,
                                           WXNHTTPRequest& request, WXNHTTPResponse& response,
                                           WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                           SecurityToken token, bool& persistConnection)
{
    qumo::ws::SOAPAdapterManager* registry = qumo::ws::SOAPAdapterManager::getInstance();
    registry->addParsers(chain, contexts);
    try {
        chain->parse(body);
    } catch (const std::runtime_error& e) {
        // What the reader itself raises (an encoding it cannot read) is the
        // request's fault as much as what it reports.
        throw senderFault(e.what());
    }
    if (chain->getErrorCount() > 0)
        throw senderFault("Invalid input XML.");
    WXNSmrPtr<SOAPMessage> message = chain->getSOAPMessage();
    SOAPProtocolAdapter* adapter = registry->getSOAPProtocolAdapter(request, message, contexts);
    if (adapter == nullptr)
        throw senderFault(NO_ADAPTER);
    adapter->processOperation(request, response, istr, ostr, token, message, context,
                              persistConnection, contexts);
}

void SOAPProtocolAdapter::processOperation(WXNHTTPRequest& request, WXNHTTPResponse&,
                                           WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                           SecurityToken token, WXNSmrPtr<SOAPMessage>& message,
                                           IWexaOperationHandlerContext& handlerContext,
                                           bool& persistConnection,
                                           WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    processOperation(request, istr, ostr, token, message, handlerContext, persistConnection,
                     contexts);
}

bool SOAPProtocolAdapter::completeFault(const WXNSmrPtr<SOAPMessage>&,
                                        const WXNSmrPtr<qumo::ws::Contexts>&,
                                        const WXNSmrPtr<SOAPMessage>&) const
{
    return false;
}

std::string SOAPProtocolAdapter::describeRequest(const WXNSmrPtr<SOAPMessage>&,
                                                 const WXNSmrPtr<qumo::ws::Contexts>&) const
{
    return std::string();
}

SOAPException SOAPProtocolAdapter::senderFault(const SOAPString& text)
{
    SOAPException exception(text, 1, SOAPDefinitions::SOAP_1_2_PROTOCOL);
    WXNSmrPtr<SOAPMessage> message = exception.createFaultMessage();
    WXNSmrPtr<SOAPFault> fault = message->getEnvelope()->getBody()->getFault();
    fault->addSenderFault();
    fault->appendFaultReasonText(text, SOAPDefinitions::SOAP_LOCALE_US);
    return exception;
}

// The SOAP 1.2 HTTP binding: a Sender fault is the client's (400), every
// other fault the server's (500); SOAP 1.1 answers every fault with 500.
bool SOAPProtocolAdapter::isSenderFault(const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<SOAPEnvelope> envelope = message->getEnvelope();
    if (envelope.IsNull() || envelope->getBody().IsNull())
        return false;
    WXNSmrPtr<SOAPFault12> fault = makeDynCast<SOAPFault12>(envelope->getBody()->getFault());
    if (fault.IsNull())
        return false;
    // The code's local name holds the Value's text, a prefixed name.
    WXNSmrPtr<SOAPQName> code = fault->getFaultCodeAsQName();
    if (code.IsNull() || code->getLocalName().IsNull())
        return false;
    const SOAPString& value = *code->getLocalName();
    const size_t colon = value.find(':');
    return SOAPDefinitions::equals(SOAPDefinitions::SOAP_FAULT_1_2_SENDER,
                                   colon == SOAPString::npos ? value : value.substr(colon + 1));
}

void SOAPProtocolAdapter::setFaultStatus(WXNHTTPResponse& response, const WXNSmrPtr<SOAPMessage>& message)
{
    if (isSenderFault(message)) {
        response.setStatus("400");
        response.setReasonPhrase("Bad Request");
    } else {
        response.setStatus("500");
        response.setReasonPhrase("Internal Server Error");
    }
}

void SOAPProtocolAdapter::sendFault(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                    WXNGenericHTTPOStream& ostr, bool& persistConnection,
                                    const SOAPException& exception,
                                    const std::string& requestWords)
{
    WXNSmrPtr<SOAPMessage> message = exception.getFaultMessage();
    const std::string xml = printEnvelope(message);
    setFaultStatus(response, message);
    sendCommomHeaders(request, response, ostr, persistConnection);
    ostr.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    ostr.put('\n');
    // The envelopes stay out of the log: a request may carry a password
    // or a security token, and a fault may quote the request.
    const FaultWords fault(message);
    const bool clients = !fault.serversFailure();
    WXNString peerAddress, peerPort;
    ostr.getPeerAddressString(peerAddress, peerPort);
    std::string line = std::string(clients ? "Request refused: " : "Request failed: ") + fault.line();
    if (!requestWords.empty())
        line += "; " + requestWords;
    line += "; peer " + std::string(peerAddress.isNull() ? "" : peerAddress.data()) + ":" +
            (peerPort.isNull() ? "" : peerPort.data());
    logAt(OPERATION_SOURCE, WXNString(line.c_str()),
          clients ? WexaTraceLog::WEXA_WARNING : WexaTraceLog::WEXA_ERROR);
}

void SOAPProtocolAdapter::sendCommomHeaders(const WXNHTTPRequest& request,
                                            WXNHTTPResponse& response, WXNGenericHTTPOStream& ostr,
                                            bool& persistConnection)
{
    // SOAP replies carry no CIM-XML operation header.
    response.setHeaderField("Content-Type", "application/soap+xml;charset=utf-8");
    // A reply that ends with the connection closes it; a length-framed one
    // keeps an HTTP/1.1 connection (the head's end is written with it).
    const WXNGenericHTTPStreamBuf::StreamType type = ostr.getStreamType();
    const bool http11 = request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1;
    if (type == WXNGenericHTTPStreamBuf::Full)
        persistConnection = http11 ? true : request.isKeepAlive();
    else if (type == WXNGenericHTTPStreamBuf::NotEncoded)
        persistConnection = false;
    response.writeResponseTo(ostr);
    ostr.markStartOfContent();
}

void SOAPProtocolAdapter::rejectConnection(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                           WXNGenericHTTPOStream& ostr, const char* httpCode,
                                           const char* httpMessage)
{
    response.setReasonPhrase(httpMessage);
    response.setStatus(httpCode);
    rejectConnection(request, response, ostr);
}

void SOAPProtocolAdapter::rejectConnection(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                           WXNGenericHTTPOStream& ostr)
{
    ostr.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.setContentLength(0);
    if (request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_0 &&
        response.getStatus().equalsIgnoreCase("405")) {
        response.setStatus("403");
        response.setReasonPhrase("Forbidden");
    } else if (request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1) {
        response.setConnection("close", false);
    }
    response.writeResponseTo(ostr);
    ostr.flush();
    throw WXNHTTPException("SOAPProtocolAdapter::rejectConnection",
                           "Input stream may have data remaining",
                           WXN_HTTP_ERROR_TERMINATE_CONNECTION);
}

std::string SOAPProtocolAdapter::_buildErrMsg(const std::string& message, const char* file,
                                              int line)
{
    return message + "(" + file + ":" + std::to_string(line) + ")";
}

bool SOAPProtocolAdapter::canProcess(const WXNHTTPRequest& request) const
{
    const WXNString* type = request.getHeaderField("Content-Type");
    if (type == nullptr || type->isNull())
        return false;
    return WXNString::toLowerCase(*type).find("soap+xml") >= 0;
}

WXNString SOAPProtocolAdapter::getProtocol() const { return "SOAP"; }

WXNString SOAPProtocolAdapter::getAdapterName() const { return "SOAP Adapter"; }

WXNString SOAPProtocolAdapter::getVersion() const { return "1.0"; }

bool SOAPProtocolAdapter::getValidated() const { return false; }

uint16_t SOAPProtocolAdapter::getStatus() const { return 1; }

uint16_t SOAPProtocolAdapter::getCommunicationMechanism() const { return 0; }

WXNString SOAPProtocolAdapter::getCommunicationMechanismDescription() const { return "SOAP"; }

bool SOAPProtocolAdapter::isManagementCommunicationMechanism() const { return false; }

IWexaProtocolAdapter::NumberList SOAPProtocolAdapter::getFunctionalProfilesSupported() const
{
    NumberList list(new WXNValSlist<uint16_t>());
    for (uint16_t profile : {2, 3, 5, 6, 7, 9, 10, 11, 12})
        list->append(profile);
    return list;
}

IWexaProtocolAdapter::TextList SOAPProtocolAdapter::getFunctionalProfileDescriptions() const
{
    TextList list(new WXNValSlist<WXNString>());
    for (const char* text : {"Basic Read", "Basic Write", "Instance Manipulation",
                             "Association Traversal", "Query Execution", "Indications",
                             "Pulled Read", "Pulled Read Count", "Pulled Query Execution"})
        list->append(text);
    return list;
}

IWexaProtocolAdapter::NumberList SOAPProtocolAdapter::getAuthenticationMechanismsSupported() const
{
    NumberList list(new WXNValSlist<uint16_t>());
    list->append(3);
    return list;
}

IWexaProtocolAdapter::TextList SOAPProtocolAdapter::getAuthenticationMechanismDescriptions() const
{
    TextList list(new WXNValSlist<WXNString>());
    list->append("Basic");
    return list;
}

uint16_t SOAPProtocolAdapter::getAdvertisedType() const { return 2; }

IWexaProtocolAdapter::URLList SOAPProtocolAdapter::getURL() const { return buildWexaURL(); }

IWexaProtocolAdapter::URLList SOAPProtocolAdapter::buildWexaURL() const { return URLList(); }

bool SOAPProtocolAdapter::canDeliverIndication(const WXNSmrPtr<IWexaObject>&) const
{
    return false;
}

bool SOAPProtocolAdapter::deliverIndication(WXNString, WXNSmrPtr<IWexaObject>,
                                            WXNSmrPtr<IWexaObject>, PropertyList)
{
    return false;
}
