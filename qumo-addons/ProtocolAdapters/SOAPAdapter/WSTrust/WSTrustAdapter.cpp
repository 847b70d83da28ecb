#include "WSTrustAdapter.h"

#include "WSManReplyStream.h"

#include <cctype>
#include <stdexcept>
#include <sstream>

#include "AuthenticationHelper.h"
#include "ChoiceChallenge.h"
#include "IChoiceCredential.h"
#include "ISecurityManager.h"
#include "MessageContext.h"
#include "QumoChoiceCredential.h"
#include "QumoSecurityManager.h"
#include "QumoStringCredential.h"
#include "SOAPAdapterManager.h"
#include "SOAPBody.h"
#include "SOAPEnvelope.h"
#include "SOAPHeader.h"
#include "SOAPMessageFactory.h"
#include "SecurityException.h"
#include "SessionManager.h"
#include "TextChallenge.h"
#include "Utils.h"
#include "WSAddressingFactory.h"
#include "WSFaultSupport.h"
#include "WSSecurity.h"
#include "WSSecurityContext.h"
#include "WSSecurityParser.h"
#include "WSTrustConstants.h"
#include "WSTrustErrorCodes.h"
#include "WSTrustParser.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNLog.h"

using qumo::security::CredentialsVector;
using qumo::security::IContext;
using qumo::security::ICredential;

namespace qumo {
namespace ws {
namespace trust {

namespace {

SOAPString text(const WXNString& s) { return SOAPString(s.data() != nullptr ? s.data() : "", s.length()); }

SOAPString text(const SOAPStringPtr& s) { return s.IsNull() ? SOAPString() : *s; }

WXNString wxn(const SOAPString& s) { return WXNString(s.c_str(), s.size()); }

WXNSmrPtr<SOAPElement> appendElement(const WXNSmrPtr<SOAPElement>& parent, const char* localName,
                                     const char* prefix, const char* uri)
{
    WXNSmrPtr<SOAPElement> element = SOAPElement::makeElement(localName, prefix, uri);
    parent->addChildElement(element);
    element->setParent(parent);
    return element;
}

WXNSmrPtr<SOAPElement> asElement(const WXNSmrPtr<SOAPEnvelope>& envelope) { return makeDynCast<SOAPElement>(envelope); }

}  // namespace

WSTrustAdapter::WSTrustAdapter(IWexaOperationHandlerContext& context) : SOAPProtocolAdapter(context), m_context(context)
{
    qumo::ws::SOAPAdapterManager* registry = qumo::ws::SOAPAdapterManager::getInstance();
    if (registry != nullptr) {
        registry->addAdapter(this);
        log("Added WSTrustAdapter to WS adapters list");
    }
    (void)SessionManager::getInstance();
}

WSTrustAdapter::~WSTrustAdapter() {}

void WSTrustAdapter::log(const WXNString& line)
{
    try {
        WXNLog::log(WSTrustConstants::LOG_WHO, line, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

std::string WSTrustAdapter::_buildErrMsg(const std::string& line, const char* file, int number)
{
    return line + "(" + file + ":" + std::to_string(number) + ")";
}

void WSTrustAdapter::addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain, WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    WXNSmrPtr<MessageContextBase> trust(new WSTrustContext(""));
    contexts->getContextsMap()[qumo::ws::Contexts::WSTRUST_CONTEXT] = trust;
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSTrustParser()), trust, WSTrustParser::PARSER_NAME);
    WXNSmrPtr<MessageContextBase> security(new qumo::ws::security::WSSecurityContext(""));
    contexts->getContextsMap()[qumo::ws::Contexts::WSSECURITY_CONTEXT] = security;
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new qumo::ws::security::WSSecurityParser()), security,
                     qumo::ws::security::WSSecurity::PARSER_NAME);
}

WSTrustAdapter::WSTrustCtxInfo WSTrustAdapter::getWSTrustCtxInfo(const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    WSTrustCtxInfo info;
    if (contexts.IsNull())
        return info;
    qumo::ws::Contexts::ContextsMap& map = contexts->getContextsMap();
    qumo::ws::Contexts::ContextsMap::const_iterator it = map.find(qumo::ws::Contexts::WSTRUST_CONTEXT);
    if (it == map.end())
        return info;
    info.wsTrustCtx = qumo::ws::convertContext<WSTrustContext>(it->second);
    if (!info.wsTrustCtx.IsNull())
        info.wsTrustInfo = info.wsTrustCtx->getWSTrustInfo();
    return info;
}

bool WSTrustAdapter::isWSTrustRequest(const WSTrustCtxInfo& info) const
{
    return !info.wsTrustCtx.IsNull() && !info.wsTrustInfo.IsNull();
}

bool WSTrustAdapter::canProcess(const WXNHTTPRequest&, const WXNSmrPtr<SOAPMessage>&,
                                const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    return isWSTrustRequest(getWSTrustCtxInfo(contexts));
}

void WSTrustAdapter::processOperation(WXNHTTPRequest& request, WXNGenericHTTPIStream& istr,
                                      WXNGenericHTTPOStream& ostr, SecurityToken token,
                                      WXNSmrPtr<SOAPMessage>& message, IWexaOperationHandlerContext& context,
                                      bool& persistConnection, WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    WXNHTTPResponse response(request.getProtocol(), "200", "OK");
    processOperation(request, response, istr, ostr, token, message, context, persistConnection, contexts);
}

void WSTrustAdapter::processOperation(WXNHTTPRequest& request, WXNHTTPResponse& response,
                                      WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr, SecurityToken token,
                                      WXNSmrPtr<SOAPMessage>& message, IWexaOperationHandlerContext& context,
                                      bool& persistConnection, WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    const WSTrustCtxInfo ctx = getWSTrustCtxInfo(contexts);
    if (!isWSTrustRequest(ctx))
        return;
    log("WSTrust request identified");
    request.setContentLength(0);
    WXNString principal;
    if (!token.IsNull())
        (void)AuthenticationHelper::getUserNameRoles(token, principal);

    response.setStatus("200");
    response.setReasonPhrase("OK");
    // The header block waits for the reply's first byte, so a fault found
    // before then goes out with its own status.
    WSManReplyStream reply(ostr, [&]() { sendCommomHeaders(request, response, ostr, persistConnection); });

    SOAPString failure;
    try {
        qumo::ws::security::WSSecurity security(m_context, contexts);
        security.processOperation(request, istr, reply, token, message, context, persistConnection);
        process(request, reply, message, ctx, contexts, principal);
        reply.start();
        reply.flush();
        return;
    } catch (const SOAPException& e) {
        if (!e.getFaultMessage().IsNull()) {
            writeFault(e, response, reply, persistConnection);
            return;
        }
        // The header block is out: the request still gets a body.
        failure = "Request failed for unknow reason";
    } catch (const qumo::security::SecurityException& e) {
        failure = "Security Exception: " + text(e.getMessage());
        log(wxn(failure));
    } catch (...) {
        failure = "Request failed for unknow reason";
        log(wxn(failure));
    }
    try {
        sendSoapFault(message, ctx.wsTrustInfo, WSTrustErrorCodes::REQUEST_FAILED, failure);
    } catch (const SOAPException& e) {
        writeFault(e, response, reply, persistConnection);
    }
}

void WSTrustAdapter::writeFault(const SOAPException& fault, WXNHTTPResponse& response, WSManReplyStream& reply,
                                bool& persistConnection) const
{
    WXNSmrPtr<SOAPMessage> message = fault.getFaultMessage();
    if (message.IsNull())
        return;
    // Before the first byte the status can still be the fault's own.
    if (!reply.hasStarted())
        setFaultStatus(response, message);
    sendEnvelope(message, reply);
    reply.flush();
    persistConnection = false;
}

void WSTrustAdapter::process(WXNHTTPRequest&, WXNGenericHTTPOStream& ostr, const WXNSmrPtr<SOAPMessage>& message,
                             const WSTrustCtxInfo& ctx, WXNSmrPtr<qumo::ws::Contexts>& contexts,
                             const WXNString& principal) const
{
    const WXNSmrPtr<WSTrustInfo>& info = ctx.wsTrustInfo;
    SOAPString validation;
    if (!validateWSTrustRequest(info, validation))
        sendSoapFault(message, info, WSTrustErrorCodes::INVALID_REQUEST, validation);
    WXNSmrPtr<RequestSecurityToken> rst = info->getRequestSecurityToken();
    if (!rst.IsNull()) {
        if (rst->isRequestTypeIssue()) {
            issue(message, info, ostr, contexts, principal);
        } else if (rst->isRequestTypeValidate()) {
            RequestContextInfoType requestInfo;
            requestInfo.m_context = rst->getContext();
            sendStatusTokenValidation(isTokenValid(rst), SOAPString(), message, requestInfo, ostr, contexts);
        } else {
            sendSoapFault(message, info, WSTrustErrorCodes::BAD_REQUEST,
                          "Invalid RequestType. Only 'Issue' and 'Validate' are supported");
        }
    } else if (!info->getInteractiveChallengeResponse().IsNull()) {
        exchange(message, info, ostr, contexts, principal);
    }
}

bool WSTrustAdapter::validateWSTrustRequest(const WXNSmrPtr<WSTrustInfo>& info, SOAPString& message) const
{
    message.clear();
    if (info.IsNull()) {
        message = "No WS-Trust information";
        return false;
    }
    WXNSmrPtr<RequestSecurityToken> rst = info->getRequestSecurityToken();
    if (!rst.IsNull()) {
        if (!rst->isTokenTypeValid(message)) {
            message = "Invalid TokenType";
            return false;
        }
        if (!rst->isRequestTypeValid(message)) {
            message = "Invalid RequestType";
            return false;
        }
        return true;
    }
    if (info->getInteractiveChallengeResponse().IsNull()) {
        message = "No RST request nor RSTR request";
        return false;
    }
    return true;
}

WXNString WSTrustAdapter::getMessageId(const WXNSmrPtr<WSTrustInfo>& info, RequestContextInfoType& requestInfo) const
{
    SOAPStringPtr id;
    WXNSmrPtr<RequestSecurityToken> rst = info->getRequestSecurityToken();
    if (!rst.IsNull()) {
        id = makeNEW<SOAPString>(qumo::ws::Utils::generateUUDI());
        requestInfo.m_context = rst->getContext();
    } else {
        WXNSmrPtr<InteractiveChallengeResponse> icr = info->getInteractiveChallengeResponse();
        id = icr->getContextDataRefId();
        requestInfo.m_context = icr->getContext();
    }
    requestInfo.m_contextDataRefId = id;
    return qumo::ws::Utils::soapStringPtrToWXNString(id);
}

void WSTrustAdapter::issue(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSTrustInfo>& info,
                           WXNGenericHTTPOStream& ostr, const WXNSmrPtr<qumo::ws::Contexts>& contexts,
                           const WXNString& principal) const
{
    RequestContextInfoType requestInfo;
    const WXNString id = getMessageId(info, requestInfo);
    log("Request with no credentials. Starting interactive authentication. Request id = " + id);
    WXNSmrPtr<qumo::security::IAuthenticator> authenticator =
        qumo::security::QumoSecurityManager::getSecurityManager()->getAuthenticator();
    CredentialsVector credentials;
    SessionManager* store = SessionManager::getInstance();
    // A fresh identifier is never stored; should it be, the request still
    // gets an answer rather than an empty body.
    if (store->contains(id))
        throw std::runtime_error("session identifier in use");
    WXNSmrPtr<IContext> context = authenticator->startAuthentication(id, credentials);
    store->add(id, context, principal);
    credentials = context->getCredentials();
    switch (context->getAuthenticationStatus()) {
    case IContext::AUTH_CONT:
        sendRSTRChallenge(credentials, message, requestInfo, ostr, contexts);
        break;
    case IContext::AUTH_SUCCESS:
        store->removeItem(id);
        log("Authentication Success. Sending back SAML2 token.");
        sendTokenFor(context, message, info, requestInfo, ostr, contexts);
        break;
    case IContext::AUTH_FAILED:
        store->removeItem(id);
        log("Authentication failed.");
        sendSoapFault(message, info, WSTrustErrorCodes::FAILED_AUTHENTICATION, "Authentication Failed.");
    default:
        store->removeItem(id);
        sendSoapFault(message, info, WSTrustErrorCodes::REQUEST_FAILED, "Unexpectd status.");
    }
}

void WSTrustAdapter::exchange(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSTrustInfo>& info,
                              WXNGenericHTTPOStream& ostr, const WXNSmrPtr<qumo::ws::Contexts>& contexts,
                              const WXNString& principal) const
{
    RequestContextInfoType requestInfo;
    const WXNString id = getMessageId(info, requestInfo);
    log("InteractiveChallengeResponse recieved. id = " + id);
    SessionManager* store = SessionManager::getInstance();
    WXNSmrPtr<IContext> context = store->getItem(id, principal);
    if (context.IsNull())
        sendSoapFault(message, info, WSTrustErrorCodes::INVALID_REQUEST,
                      "No ContextData@RefId element at InteractiveChallengeResponse or could not find the "
                      "ContextData@RefId supplied.");
    const CredentialsVector offered = context->getCredentials();
    CredentialsVector credentials;
    InteractiveChallengeResponse::ResponseVector& responses =
        info->getInteractiveChallengeResponse()->getChallengeResponseVector();
    for (const WXNSmrPtr<InteractiveChallengeResponse::ChallengeResponse>& response : responses) {
        if (response.IsNull())
            continue;
        const SOAPStringPtr rawRefId = response->getRefId();
        const WXNString refId = qumo::ws::Utils::soapStringPtrToWXNString(rawRefId);
        if (response->getType() == InteractiveChallengeResponse::ChallengeResponse::TEXT_CHALLENGE) {
            const InteractiveChallengeResponse::TextChallengeResponse& textResponse =
                static_cast<const InteractiveChallengeResponse::TextChallengeResponse&>(*response);
            // The value is a secret: it is never logged.
            log("TextChallenge@RefId = " + refId + ", ContextData@RefId = " + id);
            WXNSmrPtr<QumoStringCredential> credential(new QumoStringCredential(refId, WXNString()));
            credential->setValue(qumo::ws::Utils::soapStringPtrToWXNString(textResponse.getValue()));
            credentials.insert(std::make_pair(text(rawRefId), makeDynCast<ICredential>(credential)));
        } else if (response->getType() == InteractiveChallengeResponse::ChallengeResponse::CHOICE_CHALLENGE) {
            const InteractiveChallengeResponse::ChoiceChallengeResponse& choiceResponse =
                static_cast<const InteractiveChallengeResponse::ChoiceChallengeResponse&>(*response);
            const SOAPStringPtr rawSelection = choiceResponse.getSelectedChoice();
            const WXNString selection = qumo::ws::Utils::soapStringPtrToWXNString(rawSelection);
            log("ChoiceChallenge@RefId = " + refId + ", value = " + selection + ", ContextData@RefId = " + id);
            WXNSmrPtr<QumoChoiceCredential> credential(
                new QumoChoiceCredential(refId, WXNString(), std::vector<std::string>()));
            credential->setValue(selection);
            const long index = parseSelectedChoice(text(rawSelection), text(rawRefId), offered);
            if (index < 0) {
                store->removeItem(id);
                sendSoapFault(message, info, WSTrustErrorCodes::FAILED_AUTHENTICATION,
                              "Invalid choice: " + text(rawSelection));
            }
            credential->setChoiceIndex(static_cast<uint32_t>(index));
            credentials.insert(std::make_pair(text(rawRefId), makeDynCast<ICredential>(credential)));
        }
    }
    bool updated = false;
    try {
        context->update(credentials);
        updated = true;
    } catch (...) {
        log("The credentials were refused. Request id = " + id);
    }
    if (!updated) {
        store->removeItem(id);
        sendSoapFault(message, info, WSTrustErrorCodes::FAILED_AUTHENTICATION,
                      "Credentials update failed. Possible causes are credentials already sent or out of order "
                      "credentials. Session was invalidated.");
    }
    WXNSmrPtr<qumo::security::IAuthenticator> authenticator =
        qumo::security::QumoSecurityManager::getSecurityManager()->getAuthenticator();
    int status = IContext::AUTH_FAILED;
    try {
        status = authenticator->continueAuthentication(context);
    } catch (...) {
        log("continueAuthentication failed. Request id = " + id);
    }
    switch (status) {
    case IContext::AUTH_SUCCESS:
        store->removeItem(id);
        log("Authentication Success. Sending back SAML2 token.");
        sendTokenFor(context, message, info, requestInfo, ostr, contexts);
        break;
    case IContext::AUTH_FAILED:
        store->removeItem(id);
        log("Authentication failed.");
        sendSoapFault(message, info, WSTrustErrorCodes::FAILED_AUTHENTICATION, "Authentication Failed.");
    case IContext::AUTH_CONT:
        log("Authentication must continue. Sending back challenge.");
        sendRSTRChallenge(context->getCredentials(), message, requestInfo, ostr, contexts);
        break;
    default:
        store->removeItem(id);
        sendSoapFault(message, info, WSTrustErrorCodes::REQUEST_FAILED, "Unexpectd status.");
    }
}

void WSTrustAdapter::sendTokenFor(const WXNSmrPtr<IContext>& context, const WXNSmrPtr<SOAPMessage>& message,
                                  const WXNSmrPtr<WSTrustInfo>& info, const RequestContextInfoType& requestInfo,
                                  WXNGenericHTTPOStream& ostr, const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    bool sent = false;
    try {
        WXNSmrPtr<qumo::security::ISecurityToken> token = context->getToken();
        WXNSmrPtr<qumo::security::ISecurityTokenService> service =
            qumo::security::QumoSecurityManager::getSecurityManager()->getSecurityTokenService();
        WXNSmrPtr<qumo::security::ISecurityToken> saml = service->exchangeToken(*token);
        sendSamlToken(*service, *saml, message, requestInfo, ostr, contexts);
        sent = true;
    } catch (...) {
        log("The token exchange failed.");
    }
    if (!sent)
        sendSoapFault(message, info, WSTrustErrorCodes::FAILED_AUTHENTICATION, "Token Exchange failed.");
}

long WSTrustAdapter::parseSelectedChoice(const SOAPString& selection, const SOAPString& refid,
                                         const CredentialsVector& offered)
{
    const SOAPString marker = ChoiceChallenge::getChoiceItemIdentifier();
    const size_t at = selection.find(marker);
    if (at == SOAPString::npos || selection.compare(0, at, refid) != 0)
        return -1;
    const SOAPString digits = selection.substr(at + marker.size());
    if (digits.empty() || digits.size() > 9)
        return -1;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
    const long index = std::stol(digits);
    CredentialsVector::const_iterator it = offered.find(refid);
    if (it == offered.end() || it->second.IsNull())
        return -1;
    const qumo::security::IChoiceCredential* choice =
        dynamic_cast<const qumo::security::IChoiceCredential*>(it->second.Get());
    if (choice == nullptr || static_cast<size_t>(index) >= choice->getChoices().size())
        return -1;
    return index;
}

std::string WSTrustAdapter::extractTokenString(const WXNSmrPtr<SOAPElement>& target)
{
    if (target.IsNull())
        return std::string();
    size_t children = 0;
    WXNSmrPtr<SOAPElement> only;
    for (const WXNSmrPtr<SOAPElement>& child : target->getChildElementVectorReference())
        if (!child.IsNull()) {
            ++children;
            only = child;
        }
    if (children == 1) {
        std::ostringstream out;
        only->printXML(out, static_cast<size_t>(-1));
        return out.str();
    }
    if (children == 0)
        return text(target->getTextValue());
    return std::string();
}

bool WSTrustAdapter::isTokenValid(const WXNSmrPtr<RequestSecurityToken>& rst) const
{
    try {
        const std::string tokenText = extractTokenString(rst->getValidateTarget());
        WXNSmrPtr<qumo::security::ISecurityTokenService> service =
            qumo::security::QumoSecurityManager::getSecurityManager()->getSecurityTokenService();
        WXNSmrPtr<qumo::security::ISecurityToken> token = service->createToken(wxn(tokenText));
        if (token.IsNull())
            return false;
        return service->checkValidity(*token);
    } catch (...) {
        log("The token could not be checked; it is answered invalid.");
        return false;
    }
}

void WSTrustAdapter::sendSoapFault(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSTrustInfo>& info, int code,
                                   const SOAPString& detail) const
{
    const char* const* row = WSTrustErrorCodes::getErrorCode(code);
    qumo::ws::sendSoapFault(message, info, row[0], row[1], WSTrustConstants::getDefaultPrefix(),
                            WSTrustConstants::getDefaultUri(), makeNEW<SOAPString>(detail));
}

void WSTrustAdapter::sendCommomHeaders(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                       WXNGenericHTTPOStream& ostr, bool& persistConnection) const
{
    // SOAP replies carry no CIM-XML operation header.
    response.setHeaderField("Content-Type", "application/soap+xml;charset=utf-8");
    // The stream frames the body: by its length when buffered whole, in
    // chunks, or by the connection's end.
    const WXNGenericHTTPStreamBuf::StreamType type = ostr.getStreamType();
    const bool http11 = request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1;
    if (type == WXNGenericHTTPStreamBuf::Full)
        persistConnection = persistConnection && (http11 || request.isKeepAlive());
    else if (type == WXNGenericHTTPStreamBuf::NotEncoded)
        persistConnection = false;
    response.writeResponseTo(ostr);
    ostr.markStartOfContent();
}

void WSTrustAdapter::sendEnvelope(const WXNSmrPtr<SOAPMessage>& message, WXNGenericHTTPOStream& ostr,
                                  const std::string& marker, const std::string& raw) const
{
    std::ostringstream out;
    asElement(message->getEnvelope())->printXML(out, static_cast<size_t>(-1));
    std::string xml = out.str();
    if (!marker.empty()) {
        const size_t at = xml.find(marker);
        if (at != std::string::npos)
            xml.replace(at, marker.size(), raw);
    }
    xml += "\r\n";
    ostr.write(xml.data(), static_cast<std::streamsize>(xml.size()));
}

// Reply documents.

WXNSmrPtr<SOAPMessage> WSTrustAdapter::makeResponseFromRequest(const WXNSmrPtr<SOAPMessage>& request,
                                                               const char* action,
                                                               const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    WXNSmrPtr<SOAPMessageFactoryBase> base = request->getSOAPMessageFactory();
    SOAPMessageFactory* factory = dynamic_cast<SOAPMessageFactory*>(base.Get());
    if (factory == nullptr)
        throw std::runtime_error("the request has no message factory");
    WXNSmrPtr<SOAPMessage> reply = factory->createEmptySOAPMessage(1);
    reply->setSOAPMessageFactory(base);

    WXNSmrPtr<WSAddressingFactory> addressing;
    try {
        addressing = WSAddressingFactory::newInstance(request, asElement(request->getEnvelope()));
    } catch (...) {
    }
    if (addressing.IsNull())
        addressing = WSAddressingFactory::newInstance();

    SOAPStringPtr replyAddress;
    SOAPStringPtr relation;
    if (!contexts.IsNull()) {
        qumo::ws::Contexts::ContextsMap& map = contexts->getContextsMap();
        qumo::ws::Contexts::ContextsMap::const_iterator it = map.find(qumo::ws::Contexts::WSMAN_CONTEXT);
        if (it != map.end()) {
            WXNSmrPtr<MessageContext> wsman = qumo::ws::convertContext<MessageContext>(it->second);
            if (!wsman.IsNull() && !wsman->getWSAddressingMessageInfo().IsNull()) {
                replyAddress = wsman->getWSAddressingMessageInfo()->getReplyAddress();
                relation = wsman->getWSAddressingMessageInfo()->getMessageIdText();
            }
        }
    }
    WXNSmrPtr<SOAPEnvelope> envelope = reply->getEnvelope();
    const SOAPStringPtr prefix = addressing->getWSAddressingPrefix(WXNSmrPtr<SOAPElement>());
    envelope->addNamespaceDeclaration(text(prefix), addressing->getWSAddressingURI());
    envelope->addNamespaceDeclaration("xsi", WSTrustConstants::XSI_URI);
    envelope->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("lang", "xml")), "en-US");
    addressing->addResponseElements(reply, replyAddress, makeNEW<SOAPString>(action), relation,
                                    qumo::ws::Utils::generateUUDI());
    return reply;
}

WXNSmrPtr<SOAPElement> WSTrustAdapter::makeRequestSecurityResponseElement(const CredentialsVector& credentials,
                                                                          const WXNSmrPtr<SOAPMessage>& reply,
                                                                          const RequestContextInfoType& info) const
{
    reply->getEnvelope()->addNamespaceDeclaration(WSTrustConstants::getDefaultPrefix(),
                                                  WSTrustConstants::getDefaultUri());
    WXNSmrPtr<SOAPElement> response =
        createRstrElement(makeDynCast<SOAPElement>(reply->getEnvelope()->getBody()), info);
    if (credentials.empty())
        return response;
    WXNSmrPtr<SOAPElement> challenge = createInteractiveElement(info, response);
    for (const CredentialsVector::value_type& entry : credentials) {
        const WXNSmrPtr<ICredential>& credential = entry.second;
        if (credential.IsNull())
            continue;
        switch (credential->getType()) {
        case ICredential::STRING:
            TextChallenge(credential->getName(), credential->getPromptText(), -1, false).addToElement(reply, challenge);
            break;
        case ICredential::ENCRYPTED:
            TextChallenge(credential->getName(), credential->getPromptText(), true).addToElement(reply, challenge);
            break;
        case ICredential::CHOICE: {
            ChoiceChallenge choice(credential->getName(), credential->getPromptText(), true);
            const qumo::security::IChoiceCredential* offered =
                dynamic_cast<const qumo::security::IChoiceCredential*>(credential.Get());
            if (offered != nullptr)
                for (const std::string& label : offered->getChoices())
                    choice.addChoice(WXNString(label.c_str(), label.size()), WXNString());
            choice.addToElement(reply, challenge);
            break;
        }
        default:
            break;
        }
    }
    return response;
}

WXNSmrPtr<SOAPElement> WSTrustAdapter::createRstrElement(const WXNSmrPtr<SOAPElement>& body,
                                                         const RequestContextInfoType& info) const
{
    WXNSmrPtr<SOAPElement> response = appendElement(body, WSTrustConstants::RSTR_LOCALNAME,
                                                    WSTrustConstants::getDefaultPrefix(),
                                                    WSTrustConstants::getDefaultUri());
    if (!info.m_context.IsNull())
        response->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("Context")), info.m_context);
    return response;
}

WXNSmrPtr<SOAPElement> WSTrustAdapter::createInteractiveElement(const RequestContextInfoType& info,
                                                                const WXNSmrPtr<SOAPElement>& response) const
{
    WXNSmrPtr<SOAPElement> challenge =
        appendElement(response, WSTrustConstants::INTERACTIVE_CHALLENGE_LOCALNAME, WSTrustConstants::getWst14Prefix(),
                      WSTrustConstants::getWst14Uri());
    WXNSmrPtr<SOAPElement> contextData = appendElement(challenge, "ContextData", WSTrustConstants::getWst14Prefix(),
                                                       WSTrustConstants::getWst14Uri());
    contextData->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("RefId")),
                              info.m_contextDataRefId.IsNull() ? makeNEW<SOAPString>("") : info.m_contextDataRefId);
    return challenge;
}

WXNSmrPtr<SOAPElement> WSTrustAdapter::makeRequestedSecurityTokenElement(const WXNSmrPtr<SOAPElement>& response) const
{
    return appendElement(response, "RequestedSecurityToken", WSTrustConstants::getDefaultPrefix(),
                         WSTrustConstants::getDefaultUri());
}

WXNSmrPtr<SOAPElement> WSTrustAdapter::makeLifetimeElement(const WXNSmrPtr<SOAPElement>& response,
                                                           const qumo::security::ISecurityTokenService& service,
                                                           const qumo::security::ISecurityToken& token) const
{
    WXNSmrPtr<SOAPElement> lifetime =
        appendElement(response, "Lifetime", WSTrustConstants::getDefaultPrefix(), WSTrustConstants::getDefaultUri());
    lifetime->addNamespaceDeclaration(WSTrustConstants::WSU_PREFIX, WSTrustConstants::WSU_URI);
    appendElement(lifetime, "Created", WSTrustConstants::WSU_PREFIX, WSTrustConstants::WSU_URI)
        ->setTextValue(qumo::ws::Utils::convertTimeToWeb(static_cast<long>(service.getCreationTime(token))));
    appendElement(lifetime, "Expires", WSTrustConstants::WSU_PREFIX, WSTrustConstants::WSU_URI)
        ->setTextValue(qumo::ws::Utils::convertTimeToWeb(static_cast<long>(service.getExpirationTime(token))));
    return lifetime;
}

WXNSmrPtr<SOAPElement> WSTrustAdapter::makeTokenTypeElement(const WXNSmrPtr<SOAPElement>& response) const
{
    WXNSmrPtr<SOAPElement> type =
        appendElement(response, "TokenType", WSTrustConstants::getDefaultPrefix(), WSTrustConstants::getDefaultUri());
    type->setTextValue(WSTrustConstants::WSTRUST_TOKEN_TYPES[1]);
    return type;
}

WXNSmrPtr<SOAPElement> WSTrustAdapter::makeTokenStatusElement(const WXNSmrPtr<SOAPElement>& response, bool valid,
                                                              const SOAPString& reason) const
{
    WXNSmrPtr<SOAPElement> status =
        appendElement(response, "Status", WSTrustConstants::getDefaultPrefix(), WSTrustConstants::getDefaultUri());
    appendElement(status, "Code", WSTrustConstants::getDefaultPrefix(), WSTrustConstants::getDefaultUri())
        ->setTextValue(valid ? WSTrustConstants::STATUS_VALID : WSTrustConstants::STATUS_INVALID);
    if (!reason.empty())
        appendElement(status, "Reason", WSTrustConstants::getDefaultPrefix(), WSTrustConstants::getDefaultUri())
            ->setTextValue(reason);
    return status;
}

void WSTrustAdapter::sendRSTRChallenge(const CredentialsVector& credentials, const WXNSmrPtr<SOAPMessage>& request,
                                       const RequestContextInfoType& info, WXNGenericHTTPOStream& ostr,
                                       const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    WXNSmrPtr<SOAPMessage> reply = makeResponseFromRequest(request, WSTrustConstants::ACTION_RSTR_ISSUE, contexts);
    makeRequestSecurityResponseElement(credentials, reply, info);
    sendEnvelope(reply, ostr);
}

void WSTrustAdapter::sendSamlToken(const qumo::security::ISecurityTokenService& service,
                                   const qumo::security::ISecurityToken& token, const WXNSmrPtr<SOAPMessage>& request,
                                   const RequestContextInfoType& info, WXNGenericHTTPOStream& ostr,
                                   const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    WXNSmrPtr<SOAPMessage> reply =
        makeResponseFromRequest(request, WSTrustConstants::ACTION_RSTR_ISSUE_FINAL, contexts);
    WXNSmrPtr<SOAPElement> response = makeRequestSecurityResponseElement(CredentialsVector(), reply, info);
    WXNSmrPtr<SOAPElement> holder = makeRequestedSecurityTokenElement(response);
    // The assertion's own markup goes out unchanged, so that its signature
    // still verifies; a marker holds its place in the printed envelope.
    const std::string marker = qumo::ws::Utils::generateUUDI();
    holder->setTextValue(marker);
    makeLifetimeElement(response, service, token);
    makeTokenTypeElement(response);
    std::string assertion = text(token.toString());
    removeXmlDirective(assertion);
    sendEnvelope(reply, ostr, marker, assertion);
}

void WSTrustAdapter::sendStatusTokenValidation(bool valid, const SOAPString& reason,
                                               const WXNSmrPtr<SOAPMessage>& request,
                                               const RequestContextInfoType& info, WXNGenericHTTPOStream& ostr,
                                               const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    WXNSmrPtr<SOAPMessage> reply =
        makeResponseFromRequest(request, WSTrustConstants::ACTION_RSTR_VALIDATE_FINAL, contexts);
    WXNSmrPtr<SOAPElement> response = makeRequestSecurityResponseElement(CredentialsVector(), reply, info);
    makeTokenTypeElement(response);
    makeTokenStatusElement(response, valid, reason);
    sendEnvelope(reply, ostr);
}

void WSTrustAdapter::removeXmlDirective(std::string& xml)
{
    const size_t begin = xml.find("<?");
    const size_t end = xml.find("?>");
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return;
    xml.erase(begin, end + 2 - begin);
}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
