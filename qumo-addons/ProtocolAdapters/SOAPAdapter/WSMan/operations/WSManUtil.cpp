#include "WSManUtil.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "CIMUtil.h"
#include "CIMValueText.h"
#include "CWSManFaultCode.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "SOAPFault.h"
#include "SOAPHeader.h"
#include "SOAPMessageFactory.h"
#include "Utils.h"
#include "WSAddressingFactory.h"
#include "WSEnumerationFactory.h"
#include "WSManConstants.h"
#include "WSManagementFactory.h"
#include "KeyBindingFault.h"
#include "WexaBaseException.h"
#include "dv_si_random.h"

const WXNString WSManUtil::DEFAULT_ADDR("http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous");

namespace {

const char* const MAX_ENVELOPE_SIZE_DETAIL = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/MaxEnvelopeSize";
const char* const DUPLICATE_SELECTORS_DETAIL =
    "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/DuplicateSelectors";
const char* const UNEXPECTED_SELECTORS_DETAIL =
    "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/UnexpectedSelectors";
const char* const INVALID_RESOURCE_URI_DETAIL =
    "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidResourceURI";
const char* const LETTERS = "abcdefghijklmnopqrswxyz";  // 23: no t, u, v
const unsigned LETTER_COUNT = 23;

// Random bytes from the platform's generator (never reseeded from the
// clock); the kernel's source should the generator fail.
void randomBytes(unsigned char* buf, size_t n)
{
    (void)dv_si_random_sys_component_init();
    if (dv_si_srandom(buf, static_cast<si_uint32_t>(n)) == 0)
        return;
    std::random_device device;
    for (size_t i = 0; i < n; ++i)
        buf[i] = static_cast<unsigned char>(device());
}

// An unbiased draw below limit from a pool of random bytes.
class Draw {
public:
    unsigned below(unsigned limit)
    {
        const unsigned accept = 256 - 256 % limit;
        for (;;) {
            if (_next == sizeof _pool) {
                randomBytes(_pool, sizeof _pool);
                _next = 0;
            }
            unsigned v = _pool[_next++];
            if (v < accept)
                return v % limit;
        }
    }

private:
    unsigned char _pool[32];
    size_t _next = sizeof _pool;
};

// The request a message answers: the reply's own request when it is a
// reply, else the message itself.
WXNSmrPtr<SOAPMessage> requestOf(const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    WXNSmrPtr<SOAPMessage> request = context.IsNull() ? WXNSmrPtr<SOAPMessage>() : context->getRequestMessage();
    return request.IsNull() ? message : request;
}

// The addressing factory of the request's own WS-Addressing version; null
// when the request names none.
WXNSmrPtr<WSAddressingFactory> requestAddressing(const WXNSmrPtr<SOAPMessage>& request)
{
    if (request.IsNull() || request->getEnvelope().IsNull())
        return WXNSmrPtr<WSAddressingFactory>();
    try {
        return WSAddressingFactory::newInstance(request, makeDynCast<SOAPElement>(request->getEnvelope()));
    } catch (const SOAPException&) {
        return WXNSmrPtr<WSAddressingFactory>();
    }
}

bool isAddressingNamespace(const SOAPString& uri)
{
    return uri == WSManConstants::URI_NS_ADDRESSING_1_0_CORE ||
           uri == WSManConstants::URI_NS_ADDRESSING_2004_08_SUBMISSION;
}

// A fault's Action is that of the standard its subcode belongs to;
// a fault of WS-Addressing, or of SOAP itself, takes the request's
// WS-Addressing fault action.
SOAPString faultAction(const WXNSmrPtr<SOAPMessage>& faultMessage, const SOAPString& addressingUri)
{
    static const struct {
        const char* subcodeNamespace;
        const char* action;
    } ACTIONS[] = {
        {WSManConstants::URI_NS_MANAGEMENT_XSD_1_0, "http://schemas.dmtf.org/wbem/wsman/1/wsman/fault"},
        {WSManConstants::URI_NS_ENUMERATION_2004_09_SUBMISSION,
         "http://schemas.xmlsoap.org/ws/2004/09/enumeration/fault"},
        {WSManConstants::URI_NS_TRANSFER_2004_09, "http://schemas.xmlsoap.org/ws/2004/09/transfer/fault"},
        {WSManConstants::URI_NS_EVENTING_2004_08, "http://schemas.xmlsoap.org/ws/2004/08/eventing/fault"},
    };
    WXNSmrPtr<SOAPEnvelope> envelope = faultMessage->getEnvelope();
    const WXNSmrPtr<SOAPElement> fault = makeDynCast<SOAPElement>(envelope->getBody()->getFault());
    const SOAPString subcode = qumo::ws::Utils::childText(fault, {"Code", "Subcode", "Value"});
    const size_t colon = subcode.find(':');
    if (colon != SOAPString::npos) {
        const SOAPString uri = envelope->getNamespaceURI(subcode.substr(0, colon), false);
        for (const auto& known : ACTIONS) {
            if (uri == known.subcodeNamespace)
                return known.action;
        }
    }
    return addressingUri + "/fault";
}

// One token of the object layer's error heading: its class, family,
// reason, flags or location ("C:ERROR_CLASS_SOFTWARE", "R:12", ...).
bool headingToken(const SOAPString& token)
{
    if (token.size() < 3 || token[1] != ':')
        return false;
    const SOAPString rest = token.substr(2);
    const auto all = [&](const char* set) { return rest.find_first_not_of(set) == SOAPString::npos; };
    switch (token[0]) {
    case 'C':
        return rest.compare(0, 12, "ERROR_CLASS_") == 0;
    case 'F':
        return rest.compare(0, 13, "ERROR_FAMILY_") == 0;
    case 'R':
    case 'L':
        return all("0123456789");
    case 'X':
        return all("ABCDEFGHIJKLMNOPQRSTUVWXYZ_,");
    default:
        return false;
    }
}

// "ERROR_FAMILY_NOT_FOUND" as words: "Not found".
SOAPString familyWords(const SOAPString& family)
{
    SOAPString words = family.substr(13);
    for (char& c : words)
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!words.empty())
        words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words;
}

// The reason a client reads: what was wrong, in words, without the object
// layer's error heading, whose codes only the log needs.
SOAPString clientReason(const SOAPString& reason)
{
    SOAPString out;
    size_t at = 0;
    while (at < reason.size()) {
        const size_t first = std::min(reason.find("C:ERROR_CLASS_", at), reason.find("F:ERROR_FAMILY_", at));
        if (first == SOAPString::npos || (first > 0 && reason[first - 1] != ' ' && reason[first - 1] != '(')) {
            out += reason.substr(at, first == SOAPString::npos ? SOAPString::npos : first + 1 - at);
            if (first == SOAPString::npos)
                break;
            at = first + 1;
            continue;
        }
        out += reason.substr(at, first - at);
        SOAPString family;
        size_t next = first;
        while (next < reason.size()) {
            const size_t end = std::min(reason.find(' ', next), reason.size());
            const SOAPString token = reason.substr(next, end - next);
            if (!headingToken(token))
                break;
            if (token[0] == 'F')
                family = familyWords(token.substr(2));
            next = end < reason.size() ? end + 1 : end;
        }
        if (!family.empty())
            out += family + (next < reason.size() && reason[next] != ')' ? ": " : "");
        at = next;
    }
    return out;
}

bool isInternalError(const SOAPString& subcode, const SOAPString& uri)
{
    std::string prefix;
    std::string ns;
    return subcode == CWSManFaultCode::getSubcodeValue(WSMAN_FAULT_INTERNAL_ERROR, prefix, ns) && uri == ns;
}

}  // namespace

// ---- reply envelopes and output ------------------------------------------

WXNSmrPtr<MessageContext> WSManUtil::getMessageContext(const WXNSmrPtr<SOAPMessage>& message)
{
    if (message.IsNull())
        return WXNSmrPtr<MessageContext>();
    return makeDynCast<MessageContext>(message->getMessageContext());
}

WXNSmrPtr<SOAPMessage> WSManUtil::makeResponseFromRequest(const WXNSmrPtr<SOAPMessage>& request)
{
    WXNSmrPtr<SOAPMessageFactory> factory = makeDynCast<SOAPMessageFactory>(request->getSOAPMessageFactory());
    WXNSmrPtr<SOAPMessage> reply = factory->createEmptySOAPMessage(1);

    WXNSmrPtr<MessageContext> replyContext(new MessageContext(""));
    replyContext->setRequestMessage(request);
    reply->setMessageContext(makeDynCast<MessageContextBase>(replyContext));
    reply->setSOAPMessageFactory(request->getSOAPMessageFactory());
    reply->setMaxMessageSize(request->getMessageSize());

    WXNSmrPtr<MessageContext> requestContext = getMessageContext(request);
    WXNSmrPtr<WSAddressingMessageInfo> addressing;
    if (!requestContext.IsNull())
        addressing = requestContext->getWSAddressingMessageInfo();

    WXNSmrPtr<SOAPElement> requestEnvelope = makeDynCast<SOAPElement>(request->getEnvelope());
    WXNSmrPtr<WSManagementFactory> wsmanFactory;
    try {
        wsmanFactory = WSManagementFactory::newInstance(request, requestEnvelope);
    } catch (const SOAPException&) {
        // The reply then names no WS-Management namespace.
    }
    WXNSmrPtr<WSAddressingFactory> addressingFactory = WSAddressingFactory::newInstance(request, requestEnvelope);
    if (addressing.IsNull())
        return reply;

    WXNSmrPtr<SOAPEnvelope> envelope = reply->getEnvelope();
    WXNSmrPtr<WSAddressingMessageInfo> replyAddressing = addressingFactory->createEmptyAddressingInfo();
    replyAddressing->setWsaQName(addressing->getWsaQName());
    replyContext->setWSAddressingMessageInfo(replyAddressing);
    if (!wsmanFactory.IsNull()) {
        WXNSmrPtr<WSManagementInfo> management = requestContext->getWsManInfo();
        if (!management.IsNull()) {
            WXNSmrPtr<WSManagementInfo> replyManagement = wsmanFactory->createEmptyWsManInfo();
            replyManagement->setWSManQName(management->getWSManQName());
            replyContext->setWsManInfo(replyManagement);
        }
    }
    WXNSmrPtr<WSEnumerationInfo> enumeration = requestContext->getWsEnumerationInfo();
    if (!enumeration.IsNull()) {
        WXNSmrPtr<WSEnumerationFactory> enumerationFactory =
            WSEnumerationFactory::newInstance(request, requestEnvelope);
        WXNSmrPtr<WSEnumerationInfo> replyEnumeration = enumerationFactory->createEmptyEnumerationInfo();
        replyEnumeration->setWSEnQName(enumeration->getWSEnQName());
        replyContext->setWSEnumerationInfo(replyEnumeration);
        envelope->addNamespaceDeclaration(*enumerationFactory->getWSEnPrefix(), *enumerationFactory->getWSEnUri());
    }

    SOAPStringPtr addressingPrefix = addressingFactory->getWSAddressingPrefix(WXNSmrPtr<SOAPElement>());
    envelope->addNamespaceDeclaration(addressingPrefix.IsNull() ? SOAPString() : *addressingPrefix,
                                      addressingFactory->getWSAddressingURI());
    if (!wsmanFactory.IsNull()) {
        SOAPStringPtr wsmanPrefix = wsmanFactory->getWSManagementPrefix();
        envelope->addNamespaceDeclaration(wsmanPrefix.IsNull() ? SOAPString() : *wsmanPrefix,
                                          wsmanFactory->getWSManagementURI());
    }
    envelope->addNamespaceDeclaration("xsi", CIMValueText::XSI_NAMESPACE);
    envelope->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("lang", "xml", "")), SOAPDefinitions::SOAP_LOCALE_US);

    SOAPStringPtr action(new SOAPString());
    SOAPStringPtr requestAction = addressing->getActionText();
    if (!requestAction.IsNull())
        *action = *requestAction + "Response";
    addressingFactory->addResponseElements(reply, addressing->getReplyAddress(), action,
                                           addressing->getMessageIdText(), qumo::ws::Utils::generateUUDI());
    return reply;
}

void WSManUtil::streamXml(const WXNSmrPtr<SOAPMessage>& message, std::ostream& out)
{
    const unsigned long limit = message->getMessageSize();
    std::ostringstream buffer;
    try {
        message->getEnvelope()->printXML(buffer, limit);
    } catch (const std::length_error&) {
        throw createException(message, SOAPString(), 4,
                              "Response message exceeded maximum limit of " + std::to_string(limit),
                              SOAPDefinitions::SOAP_LOCALE_US, MAX_ENVELOPE_SIZE_DETAIL, SOAPString(), SOAPString());
    }
    const std::string& textOut = buffer.str();
    out.write(textOut.data(), static_cast<std::streamsize>(textOut.size()));
    out << "\r\n";
}

std::pair<SOAPStringPtr, SOAPStringPtr> WSManUtil::getWSManPrefixUri(const WXNSmrPtr<MessageContext>& context)
{
    SOAPStringPtr prefix;
    SOAPStringPtr uri;
    if (!context.IsNull() && !context->getWsManInfo().IsNull()) {
        WXNSmrPtr<SOAPQName> name = context->getWsManInfo()->getWSManQName();
        if (!name.IsNull()) {
            prefix = name->getPrefix();
            uri = name->getUri();
        }
    }
    if (prefix.IsNull() || prefix->empty() || uri.IsNull() || uri->empty())
        generateInternalServerError(context);
    return std::make_pair(prefix, uri);
}

SOAPString WSManUtil::generateRandonPrefix()
{
    Draw draw;
    SOAPString prefix;
    for (int i = 0; i < 4; ++i)
        prefix += LETTERS[draw.below(LETTER_COUNT)];
    for (int i = 0; i < 4; ++i)
        prefix += static_cast<char>('0' + draw.below(10));
    return prefix;
}

SOAPString WSManUtil::generateRandonPrefix(const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<SOAPEnvelope> envelope;
    if (!message.IsNull())
        envelope = message->getEnvelope();
    for (;;) {
        SOAPString prefix = generateRandonPrefix();
        if (envelope.IsNull() || envelope->getNamespaceURI(prefix, false).empty())
            return prefix;
    }
}

SOAPString WSManUtil::WXNStringToSoapString(const WXNString& value)
{
    if (value.isNull())
        return SOAPString();
    return SOAPString(value.data());
}

SOAPStringPtr WSManUtil::WXNStringToSoapStringPtr(const WXNString& value)
{
    return SOAPStringPtr(new SOAPString(WXNStringToSoapString(value)));
}

WXNString WSManUtil::soapStringToWXNString(const SOAPString& value)
{
    return CIMUtil::xmlEncode(WXNString(value.data(), value.size()));
}

WXNString WSManUtil::soapStringPtrToWXNString(const SOAPStringPtr& value)
{
    if (value.IsNull())
        return WXNString("");
    return soapStringToWXNString(*value);
}

// ---- faults ------------------------------------------------------------------

WSManFaultCode WSManUtil::cimStatusToWSManFault(int cimErrorCode)
{
    switch (cimErrorCode) {
    case 0:
        return WSMAN_SUCCESS;
    case 2:
        return WSMAN_FAULT_ACCESS_DENIED;
    case 3:
    case 5:
    case 6:
        return WSA_FAULT_DESTINATION_UNREACHABLE;
    case 4:
        return WSMAN_FAULT_INVALID_PARAMETER;
    case 7:
        return WSA_FAULT_ACTION_NOT_SUPPORTED;
    case 11:
        return WSMAN_ALREADY_EXISTS;
    case 14:
    case 25:
        return WSEN_FAULT_FILTERING_NOT_SUPPORTED;
    case 16:
        return WSEN_FAULT_CANNOT_PROCESS_FILTER;
    case 21:
        return WSEN_INVALID_ENUM_CONTEXT;
    case 22:
        return WSEN_FAULT_INVALID_EXPIRATION_TIME;
    default:
        return WSMAN_FAULT_INTERNAL_ERROR;
    }
}

SOAPException WSManUtil::createException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& faultSubcode,
                                         int sender, const SOAPString& reason, const SOAPString& locale,
                                         const SOAPString& detailURI, const SOAPString& subCodePrefix,
                                         const SOAPString& subCodeUri)
{
    const SOAPString text = clientReason(reason);
    SOAPException exception(text, message->getSOAPMessageFactory());
    WXNSmrPtr<SOAPMessage> faultMessage = exception.createFaultMessage();
    WXNSmrPtr<SOAPEnvelope> envelope = faultMessage->getEnvelope();
    WXNSmrPtr<SOAPFault> fault = envelope->getBody()->getFault();
    // The server's own failure, whichever operation meets it: a client
    // may retry it and looks for no mistake in its request.
    if (isInternalError(faultSubcode, subCodeUri))
        sender = 4;
    if (sender == 3)
        fault->addSenderFault();
    else
        fault->addReceiverFault();
    fault->appendFaultReasonText(text, locale);
    const WXNSmrPtr<SOAPMessage> request = requestOf(message);
    WXNSmrPtr<WSAddressingFactory> addressing = requestAddressing(request);
    SOAPString codePrefix = subCodePrefix;
    SOAPString codeUri = subCodeUri;
    if (!addressing.IsNull() && isAddressingNamespace(codeUri)) {
        // A WS-Addressing subcode is named in the request's own version.
        const SOAPStringPtr prefix = addressing->getWSAddressingPrefix(WXNSmrPtr<SOAPElement>());
        if (!prefix.IsNull() && !prefix->empty()) {
            codePrefix = *prefix;
            codeUri = addressing->getWSAddressingURI();
        }
    }
    if (!faultSubcode.empty()) {
        fault->appendFaultSubcode(WXNSmrPtr<SOAPQName>(new SOAPQName(faultSubcode, codePrefix, codeUri)));
        envelope->addNamespaceDeclaration(codePrefix, codeUri);
    }
    addFaultAddressing(request, faultMessage);
    if (detailURI.empty())
        return exception;
    WXNSmrPtr<SOAPElement> detail = SOAPElement::makeElement(
        "FaultDetail", WSManConstants::WS_MANAGEMENT_PREFIX, WSManConstants::URI_NS_MANAGEMENT_XSD_1_0);
    envelope->addNamespaceDeclaration(WSManConstants::WS_MANAGEMENT_PREFIX, WSManConstants::URI_NS_MANAGEMENT_XSD_1_0);
    detail->setTextValue(detailURI);
    fault->appendDetailElement(detail);
    return exception;
}

void WSManUtil::addFaultAddressing(const WXNSmrPtr<SOAPMessage>& request, const WXNSmrPtr<SOAPMessage>& faultMessage)
{
    WXNSmrPtr<WSAddressingFactory> addressing = requestAddressing(request);
    if (addressing.IsNull() || faultMessage.IsNull() || faultMessage->getEnvelope().IsNull() ||
        faultMessage->getEnvelope()->getHeader().IsNull())
        return;
    const SOAPStringPtr prefix = addressing->getWSAddressingPrefix(WXNSmrPtr<SOAPElement>());
    if (prefix.IsNull() || prefix->empty())
        return;
    const SOAPString uri = addressing->getWSAddressingURI();
    WXNSmrPtr<MessageContext> context = getMessageContext(request);
    WXNSmrPtr<WSAddressingMessageInfo> info =
        context.IsNull() ? WXNSmrPtr<WSAddressingMessageInfo>() : context->getWSAddressingMessageInfo();
    SOAPStringPtr relatesTo = info.IsNull() ? SOAPStringPtr() : info->getMessageIdText();
    if (!relatesTo.IsNull() && relatesTo->empty())
        relatesTo = SOAPStringPtr();
    faultMessage->getEnvelope()->addNamespaceDeclaration(*prefix, uri);
    // A fault completed again once the whole request header is known gains
    // only what it still lacks.
    WXNSmrPtr<SOAPHeader> header = faultMessage->getEnvelope()->getHeader();
    const auto addOnce = [&](const char* localName, const SOAPString& value) {
        for (const WXNSmrPtr<SOAPElement>& block : header->getChildElementVectorReference()) {
            if (!block.IsNull() && !block->getQname().IsNull() && block->getQname()->localNameRef() == localName &&
                SOAPDefinitions::equals(uri, block->getQname()->getUri()))
                return;
        }
        WXNSmrPtr<SOAPElement> element = SOAPElement::makeElement(SOAPString(localName), *prefix, uri);
        element->setTextValue(SOAPStringPtr(new SOAPString(value)));
        header->addChildElement(element);
        element->setParent(makeDynCast<SOAPElement>(header));
    };
    // Addressed as every other reply is: to the request's reply address.
    const SOAPStringPtr to = info.IsNull() ? SOAPStringPtr() : info->getReplyAddress();
    if (!to.IsNull() && !to->empty())
        addOnce(WSManConstants::WS_ADDRESSING_DESTINATION_LOCALNAME, *to);
    addOnce(WSManConstants::WS_ADDRESSING_ACTION_LOCALNAME, faultAction(faultMessage, uri));
    if (!relatesTo.IsNull())
        addOnce(WSManConstants::WS_ADDRESSING_RELATES_LOCALNAME, *relatesTo);
    addOnce(WSManConstants::WS_ADDRESSING_MESSAGE_ID_LOCALNAME, qumo::ws::Utils::generateUUDI());
}

void WSManUtil::streamFault(const WXNSmrPtr<SOAPMessage>& message, int cimError, const WXNString& detail,
                            int senderOrReciever)
{
    const WSManFaultCode code = cimStatusToWSManFault(cimError);
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(code, prefix, ns);
    // A class that does not exist: the resource URI names nothing.
    const SOAPString detailUri = cimError == 5 ? INVALID_RESOURCE_URI_DETAIL : "";
    // A context that names no enumeration is a Receiver fault, whichever
    // operation met it.
    if (code == WSEN_INVALID_ENUM_CONTEXT)
        senderOrReciever = 4;
    throw createException(message, subcode, senderOrReciever, WXNStringToSoapString(detail),
                          SOAPDefinitions::SOAP_LOCALE_US, detailUri, prefix, ns);
}

void WSManUtil::streamFault(const WXNSmrPtr<SOAPMessage>& message, int cimError,
                            const WXNSmrPtr<WexaBaseException>& error, int senderOrReciever)
{
    const WXNString text = error.IsNull() ? WXNString("") : error->getMessage();
    const WXNString kind = error.IsNull() ? WXNString("") : error->getType();
    const char* detail = kind == WXNString(KeyBindingFault::DUPLICATE)    ? DUPLICATE_SELECTORS_DETAIL
                         : kind == WXNString(KeyBindingFault::UNEXPECTED) ? UNEXPECTED_SELECTORS_DETAIL
                                                                           : nullptr;
    if (cimError != 4 || detail == nullptr)
        streamFault(message, cimError, text, senderOrReciever);
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(WSMAN_FAULT_INVALID_SELECTORS, prefix, ns);
    throw createException(message, subcode, 3, WXNStringToSoapString(text), SOAPDefinitions::SOAP_LOCALE_US, detail,
                          prefix, ns);
}

void WSManUtil::generateInternalServerError(const WXNSmrPtr<MessageContext>& msgContext)
{
    static const char* const TEXT = "Internal Server Error while forming EndpointReference";
    WXNSmrPtr<SOAPMessageFactoryBase> factory;
    if (!msgContext.IsNull()) {
        WXNSmrPtr<SOAPMessage> request = msgContext->getRequestMessage();
        if (!request.IsNull()) {
            factory = request->getSOAPMessageFactory();
        } else {
            try {
                factory = msgContext->getSOAPMessage().getSOAPMessageFactory();
            } catch (const WexaBaseException&) {
                // A context of no message: the SOAP 1.2 fault below.
            }
        }
    }
    SOAPException exception = factory.IsNull() ? SOAPException(TEXT, 1, SOAPDefinitions::SOAP_1_2_PROTOCOL)
                                               : SOAPException(TEXT, factory);
    WXNSmrPtr<SOAPFault> fault = exception.createFaultMessage()->getEnvelope()->getBody()->getFault();
    fault->addReceiverFault();
    fault->appendFaultReasonText(TEXT, SOAPDefinitions::SOAP_LOCALE_US);
    throw exception;
}

void WSManUtil::addWSManHeadersToSoapFault(const WXNSmrPtr<SOAPMessage>& requestMessage,
                                           const WXNSmrPtr<SOAPMessage>& faultMessage, const SOAPString& actionURI,
                                           const WXNSmrPtr<SOAPQName>& faultSubCode,
                                           const WXNSmrPtr<SOAPQName>& detailEntry)
{
    WXNSmrPtr<SOAPHeader> header = makeResponseFromRequest(requestMessage)->getEnvelope()->getHeader();
    WXNSmrPtr<SOAPElement> action = header->findChildByLocalName(WSManConstants::WS_ADDRESSING_ACTION_LOCALNAME);
    WXNSmrPtr<SOAPEnvelope> envelope = faultMessage->getEnvelope();
    if (!action.IsNull()) {
        action->setTextValue(actionURI);
        envelope->setHeader(header);
        WXNSmrPtr<SOAPQName> name = action->getQname();
        if (!name->getPrefix().IsNull() && !name->getUri().IsNull())
            envelope->addNamespaceDeclaration(*name->getPrefix(), *name->getUri());
    }
    WXNSmrPtr<SOAPFault> fault = envelope->getBody()->getFault();
    if (!faultSubCode.IsNull()) {
        if (!faultSubCode->getPrefix().IsNull() && !faultSubCode->getUri().IsNull())
            envelope->addNamespaceDeclaration(*faultSubCode->getPrefix(), *faultSubCode->getUri());
        fault->appendFaultSubcode(faultSubCode);
    }
    if (!detailEntry.IsNull())
        fault->appendDetailEntry(detailEntry);
}

SOAPException WSManUtil::createSenderException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& reason)
{
    SOAPException exception = message.IsNull() || message->getSOAPMessageFactory().IsNull()
                                  ? SOAPException(reason, 1, SOAPDefinitions::SOAP_1_2_PROTOCOL)
                                  : SOAPException(reason, 1, message->getSOAPMessageFactory());
    WXNSmrPtr<SOAPFault> fault = exception.createFaultMessage()->getEnvelope()->getBody()->getFault();
    fault->addSenderFault();
    fault->appendFaultReasonText(reason, SOAPDefinitions::SOAP_LOCALE_US);
    return exception;
}
