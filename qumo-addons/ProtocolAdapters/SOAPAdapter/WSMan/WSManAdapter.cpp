#include "WSManAdapter.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "AdapterUtils.h"
#include "AuthenticationHelper.h"
#include "CWSManFaultCode.h"
#include "CloseEnumerationOperation.h"
#include "CreateInstanceOperation.h"
#include "DeleteInstanceOperation.h"
#include "ExecQueryOperation.h"
#include "GetInstanceOperation.h"
#include "InvokeMethodOperation.h"
#include "ModifyInstanceOperation.h"
#include "OpenAssociatorInstancePathsOperation.h"
#include "OpenAssociatorInstancesOperation.h"
#include "OpenEnumerateInstancePathsOperation.h"
#include "OpenEnumerateInstancesOperation.h"
#include "OpenQueryInstancesOperation.h"
#include "OpenReferenceInstancePathsOperation.h"
#include "OpenReferenceInstancesOperation.h"
#include "PullInstancePathsOperation.h"
#include "PullInstancesWithPathOperation.h"
#include "IWexaOperationHandlerContext.h"
#include "MessageContext.h"
#include "QumoClientInfo.h"
#include "QumoConfigManager.h"
#include "SOAPAdapterManager.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "SOAPFault.h"
#include "SOAPFault12.h"
#include "SOAPHeader.h"
#include "SOAPMessage.h"
#include "Utils.h"
#include "WSAddressingFactory.h"
#include "WSAddressingMessageInfo.h"
#include "WSAddressingParser10.h"
#include "WSEnumeration2004Parser.h"
#include "WSEnumerationInfo.h"
#include "WSManCim10Parser.h"
#include "WSManCimInfo.h"
#include "WSManConstants.h"
#include "WSManReplyStream.h"
#include "WSManUtil.h"
#include "WSManagementInfo.h"
#include "WSManagementParser10.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNQL_ClassInfo.h"
#include "WXNQL_FromClause.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_SelectList.h"
#include "WXNQL_SymbolTable.h"
#include "WexaProviderPluginManager.h"
#include "WXNSocket.h"

namespace qumo {
namespace ws {
namespace man {

namespace {

const char* const SOURCE = "processOperation";
const char* const ACTION_GET = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get";
const char* const ACTION_DELETE = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Delete";
const char* const ACTION_UNSUBSCRIBE = "http://schemas.xmlsoap.org/ws/2004/09/ws-eventing/Unsubscribe";
const char* const ACTION_ENUMERATE = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate";
const char* const ACTION_PULL = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Pull";
const char* const ACTION_RELEASE = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Release";
const char* const ACTION_PUT = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Put";
const char* const ACTION_CREATE = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Create";

const std::string& STR_ENUMERATE_EPR()
{
    static const std::string value(WSManConstants::WS_MANAGEMENT_ENUMERATION_EPR);
    return value;
}

const std::string& STR_ENUMERATE_OBJ_EPR()
{
    static const std::string value(WSManConstants::WS_MANAGEMENT_ENUMERATION_OBJ_AND_EPR);
    return value;
}

WXNSmrPtr<MessageContext> wsmanContext(const WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    WXNSmrPtr<MessageContext> context;
    if (contexts.IsNull())
        return context;
    const qumo::ws::Contexts::ContextsMap& map = contexts->getContextsMap();
    auto found = map.find(qumo::ws::Contexts::WSMAN_CONTEXT);
    if (found != map.end())
        context = makeDynCast<MessageContext>(found->second);
    return context;
}

bool hasWSManInformation(const WXNSmrPtr<MessageContext>& context)
{
    return !context.IsNull() &&
           (!context->getWsManInfo().IsNull() || !context->getWsEnumerationInfo().IsNull() ||
            !context->getWSManCimInfo().IsNull());
}

bool isEmpty(const SOAPStringPtr& text) { return text.IsNull() || text->empty(); }

const char* const SELECTOR_FILTER_DIALECT = "http://schemas.dmtf.org/wbem/wsman/1/wsman/SelectorFilter";
const char* const ASSOCIATION_FILTER_DIALECT = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter";

// The header namespaces this adapter's parsers read and act on; a block of
// any other namespace marked mustUnderstand is not understood here. A
// WS-Security header is never checked for a WS-Management request, so it is
// not claimed either.
bool isUnderstoodNamespace(const SOAPString& uri)
{
    static const char* const UNDERSTOOD[] = {
        WSManConstants::URI_NS_ADDRESSING_2004_08_SUBMISSION,
        WSManConstants::URI_NS_ADDRESSING_1_0_CORE,
        WSManConstants::URI_NS_MANAGEMENT_XSD_1_0,
        WSManConstants::URI_NS_MANAGEMENT_1_0,
        WSManConstants::URI_NS_ENUMERATION_2004_09_SUBMISSION,
        WSManConstants::URI_NS_WS_MAN_CIM_1_0,
    };
    for (const char* known : UNDERSTOOD) {
        if (uri == known)
            return true;
    }
    return false;
}

// The SOAP 1.2 MustUnderstand fault naming the first header block marked
// mustUnderstand that no parser understood.
void checkMustUnderstand(const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<SOAPEnvelope> envelope = message->getEnvelope();
    WXNSmrPtr<SOAPHeader> header = envelope.IsNull() ? WXNSmrPtr<SOAPHeader>() : envelope->getHeader();
    if (header.IsNull())
        return;
    for (const WXNSmrPtr<SOAPElement>& block : header->getChildElementVectorReference()) {
        if (block.IsNull() || !block->hasMustUnderstand() || block->getQname().IsNull())
            continue;
        WXNSmrPtr<SOAPQName> name = block->getQname();
        const SOAPString uri = name->getUri().IsNull() ? SOAPString() : *name->getUri();
        if (isUnderstoodNamespace(uri))
            continue;
        const SOAPString localName = name->localNameRef();
        const SOAPString text = "Header '" + localName + "' of namespace '" + uri + "' was not understood";
        SOAPException exception(text, 1, message->getSOAPMessageFactory());
        WXNSmrPtr<SOAPMessage> faultMessage = exception.createFaultMessage();
        WXNSmrPtr<SOAPFault12> fault = makeDynCast<SOAPFault12>(faultMessage->getEnvelope()->getBody()->getFault());
        if (fault.IsNull())
            throw WSManUtil::createSenderException(message, text);
        fault->addMustUnderstandFault();
        fault->appendFaultReasonText(text, SOAPDefinitions::SOAP_LOCALE_US);
        WSManUtil::addFaultAddressing(message, faultMessage);
        WXNSmrPtr<SOAPHeader> faultHeader = faultMessage->getEnvelope()->getHeader();
        if (!faultHeader.IsNull()) {
            WXNSmrPtr<SOAPQName> envelopeName = fault->getQname();
            WXNSmrPtr<SOAPElement> notUnderstood = SOAPElement::makeElement(
                SOAPString("NotUnderstood"), envelopeName->getPrefix(), envelopeName->getUri());
            const SOAPString prefix = WSManUtil::generateRandonPrefix(faultMessage);
            notUnderstood->addNamespaceDeclaration(prefix, uri);
            notUnderstood->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("qname")),
                                        SOAPStringPtr(new SOAPString(prefix + ":" + localName)));
            faultHeader->addChildElement(notUnderstood);
            notUnderstood->setParent(makeDynCast<SOAPElement>(faultHeader));
        }
        throw exception;
    }
}

// Whether the filter dialect is one the enumerations evaluate.
bool isEvaluatedDialect(const SOAPString& dialect, bool allClasses)
{
    if (dialect == WSManConstants::WS_MANAGEMENT_CQL_FILTER_DIALECT || dialect == ASSOCIATION_FILTER_DIALECT)
        return true;
    // A projection or a selector filter needs the class the URI names.
    return !allClasses &&
           (dialect == WSManConstants::WS_MANAGEMENT_DEFAULT_FILTER_DIALECT || dialect == SELECTOR_FILTER_DIALECT);
}

// The dialects isEvaluatedDialect takes, for the fault that refuses another.
std::vector<std::string> evaluatedDialects(bool allClasses)
{
    std::vector<std::string> dialects = {WSManConstants::WS_MANAGEMENT_CQL_FILTER_DIALECT, ASSOCIATION_FILTER_DIALECT};
    if (!allClasses) {
        dialects.push_back(WSManConstants::WS_MANAGEMENT_DEFAULT_FILTER_DIALECT);
        dialects.push_back(SELECTOR_FILTER_DIALECT);
    }
    return dialects;
}

// The refusal of a filter dialect: its reason and, for a client to choose
// from, one wsen:SupportedDialect detail of each dialect taken.
[[noreturn]] void refuseDialect(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& dialect, bool allClasses)
{
    const std::vector<std::string> dialects = evaluatedDialects(allClasses);
    std::string list;
    for (const std::string& d : dialects)
        list += (list.empty() ? "" : ", ") + d;
    SOAPException fault =
        WSManUtil::createCodeException(message, WSEN_FAULT_FILTER_DIALECT_REQUESTED_UNAVAILABLE, 3,
                                       "The filter dialect '" + dialect +
                                           "' is not supported; the dialects supported here are " + list);
    std::string prefix;
    std::string ns;
    CWSManFaultCode::getSubcodeValue(WSEN_FAULT_FILTER_DIALECT_REQUESTED_UNAVAILABLE, prefix, ns);
    WXNSmrPtr<SOAPEnvelope> envelope = fault.getFaultMessage()->getEnvelope();
    envelope->addNamespaceDeclaration(prefix, ns);
    WXNSmrPtr<SOAPFault> body = envelope->getBody()->getFault();
    for (const std::string& d : dialects) {
        WXNSmrPtr<SOAPElement> supported = SOAPElement::makeElement("SupportedDialect", prefix, ns);
        supported->setTextValue(d);
        body->appendDetailElement(supported);
    }
    throw fault;
}

// The classes named by the FROM list of a CQL text, read without resolving
// anything against the class metadata; sub-queries give an empty name.
// Nothing when the text does not parse: running it reports that.
std::vector<WXNString> fromClasses(const SOAPString& text)
{
    std::vector<WXNString> classes;
    try {
        const WXNString query(text.data(), text.size());
        const WXNString language("DMTF:CQL");
        WXNQL_SymbolTable symbols(nullptr);
        WXNQL_Lexer lexer(query, false);
        WXNQL_ProjectionMap projections(new WXNQL_ClassInfoMap(hashKeyWXNString, 16));
        WXNSmrPtr<WXNQL_Executable> parsedList = WXNQL_SelectList::parse(symbols, lexer, projections, query, language);
        WXNSmrPtr<WXNQL_SelectList> selectList = makeDynCast<WXNQL_SelectList>(parsedList);
        if (selectList.IsNull())
            return classes;
        WXNSmrPtr<WXNQL_FromClause> from =
            makeDynCast<WXNQL_FromClause>(WXNQL_FromClause::parse(symbols, lexer, selectList, query, language));
        if (from.IsNull() || from->getFromSpecifierList().IsNull())
            return classes;
        WXNValSlistIterator<WXNSmrPtr<WXNQL_FromSpecifier> > each(*from->getFromSpecifierList());
        while (each()) {
            const WXNSmrPtr<WXNQL_FromSpecifier>& specifier = each.key();
            classes.push_back(specifier.IsNull() || !specifier->getSubQuery().IsNull() ? WXNString("")
                                                                                      : specifier->getTableName());
        }
    } catch (...) {
        classes.clear();
    }
    return classes;
}

// Whether className is the class or one of its subclasses in the provider
// manager's class metadata.
bool isClassOrSubclass(const SOAPStringPtr& nameSpace, const WXNString& className, const SOAPString& parent)
{
    const WXNString parentName(parent.data(), parent.size());
    if (className.isNull() || className.length() == 0)
        return false;
    if (className.equalsIgnoreCase(parentName))
        return true;
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        return false;
    try {
        const WXNString space = nameSpace.IsNull() ? WXNString("") : WXNString(nameSpace->data(), nameSpace->size());
        return manager->isChildOf(space, className, parentName);
    } catch (...) {
        return false;
    }
}

// A query on a class's resource URI selects among the instances that URI
// enumerates: those of the class and of its subclasses.
void checkQueryClasses(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSManagementInfo>& info,
                       const SOAPStringPtr& nameSpace)
{
    const SOAPStringPtr target = info->getTargetCIMClass();
    const SOAPStringPtr text = info->getFragmentDialectExpression();
    if (isEmpty(target) || text.IsNull())
        return;
    for (const WXNString& name : fromClasses(*text)) {
        if (isClassOrSubclass(nameSpace, name, *target))
            continue;
        const SOAPString named = name.isNull() ? SOAPString() : SOAPString(name.data(), name.length());
        throw WSManUtil::createCodeException(message, WSEN_FAULT_CANNOT_PROCESS_FILTER, 3,
                                             "The query's FROM class '" + named + "' is neither the class '" +
                                                 *target + "' of the resource URI nor a subclass of it");
    }
}

// A fault of the table's code with its own reason text.
[[noreturn]] void throwCodeFault(const WXNSmrPtr<SOAPMessage>& message, WSManFaultCode code)
{
    throw WSManUtil::createCodeException(message, code, 3, CWSManFaultCode::getReason(code));
}


// The resource URIs this service serves: a class under the CIM schema
// prefix, and the all-classes URI (which only an enumeration takes; the
// operations refuse it for the others). Another prefix names a resource
// elsewhere, whatever class its last segment spells.
void checkResourceUri(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<WSManagementInfo>& info)
{
    static const std::string CLASS_PREFIX = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";
    const SOAPStringPtr resource = info.IsNull() ? SOAPStringPtr() : info->getResourceURIText();
    if (isEmpty(resource))
        return;
    const std::string& uri = *resource;
    if (uri == WSManConstants::WS_MANAGEMENT_ALL_CLASSES_URI)
        return;
    if (uri.size() > CLASS_PREFIX.size() && uri.compare(0, CLASS_PREFIX.size(), CLASS_PREFIX) == 0 &&
        uri.find('/', CLASS_PREFIX.size()) == std::string::npos)
        return;
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(WSA_FAULT_DESTINATION_UNREACHABLE, prefix, ns);
    throw WSManUtil::createException(message, subcode, 3,
                                     "The resource URI '" + uri + "' names no resource this service serves",
                                     SOAPDefinitions::SOAP_LOCALE_US,
                                     "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidResourceURI",
                                     prefix, ns);
}
}  // namespace

WSManAdapter::WSManAdapter(IWexaOperationHandlerContext& handlerContext)
    : SOAPProtocolAdapter(handlerContext), m_handlerContext(&handlerContext)
{
    qumo::ws::SOAPAdapterManager::getInstance()->addAdapter(this);
}

WSManAdapter::~WSManAdapter() {}

WXNString WSManAdapter::getProtocol() const { return "WS-Management"; }

WXNString WSManAdapter::getAdapterName() const { return "WS-Management Adapter"; }

uint16_t WSManAdapter::getCommunicationMechanism() const { return 4; }

WXNString WSManAdapter::getCommunicationMechanismDescription() const { return "WS-Management"; }

bool WSManAdapter::isManagementCommunicationMechanism() const { return true; }

uint16_t WSManAdapter::getAdvertisedType() const { return 3; }

void WSManAdapter::processOperation(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                                    SecurityToken, WXNSmrPtr<SOAPMessage>&,
                                    IWexaOperationHandlerContext&, bool&,
                                    WXNSmrPtr<qumo::ws::Contexts>&)
{
}

void WSManAdapter::addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain,
                              WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    WXNSmrPtr<MessageContextBase> context(new MessageContext(""));
    contexts->getContextsMap()[qumo::ws::Contexts::WSMAN_CONTEXT] = context;
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSManagementParser10()), context,
                     WSManagementParser10::PARSER_NAME);
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSAddressingParser10()), context,
                     WSAddressingParser10::PARSER_NAME);
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSEnumeration2004Parser()), context, "");
    chain->addParser(WXNSmrPtr<SOAPParserBase>(new WSManCim10Parser()), context, "");
}

bool WSManAdapter::completeFault(const WXNSmrPtr<SOAPMessage>& message,
                                 const WXNSmrPtr<qumo::ws::Contexts>& contexts,
                                 const WXNSmrPtr<SOAPMessage>& fault) const
{
    WXNSmrPtr<MessageContext> context = wsmanContext(contexts);
    if (message.IsNull() || fault.IsNull() || message->getEnvelope().IsNull())
        return false;
    // A request whose parse ended before its first addressing header is
    // known by the WS-Management namespace it declares.
    const bool declared =
        !makeDynCast<SOAPElement>(message->getEnvelope())
             ->getNamespacePrefix(WSManConstants::URI_NS_MANAGEMENT_XSD_1_0, true)
             .IsNull();
    if ((context.IsNull() || context->getWSAddressingMessageInfo().IsNull()) && !declared)
        return false;
    try {
        WSManUtil::addFaultAddressing(message, fault);
    } catch (...) {
        // A message the parse left too incomplete to read: the fault goes
        // out as it is rather than not at all.
    }
    return true;
}

std::string WSManAdapter::describeRequest(const WXNSmrPtr<SOAPMessage>&,
                                          const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    WXNSmrPtr<MessageContext> context = wsmanContext(contexts);
    if (context.IsNull())
        return std::string();
    WXNSmrPtr<WSAddressingMessageInfo> addressing = context->getWSAddressingMessageInfo();
    WXNSmrPtr<WSManagementInfo> management = context->getWsManInfo();
    if (addressing.IsNull() && !hasWSManInformation(context))
        return std::string();
    // The client's own texts, kept to one bounded line.
    const auto shown = [](const SOAPStringPtr& text) {
        return isEmpty(text) ? std::string("(none)") : qumo::ws::Utils::logText(*text, 200);
    };
    return "action " + shown(addressing.IsNull() ? SOAPStringPtr() : addressing->getActionText()) +
           ", resource URI " + shown(management.IsNull() ? SOAPStringPtr() : management->getResourceURIText());
}

bool WSManAdapter::canProcess(const WXNHTTPRequest&, const WXNSmrPtr<SOAPMessage>&,
                              const WXNSmrPtr<qumo::ws::Contexts>& contexts) const
{
    return hasWSManInformation(wsmanContext(contexts));
}

void WSManAdapter::processOperation(WXNHTTPRequest& request, WXNHTTPResponse& response,
                                    WXNGenericHTTPIStream&, WXNGenericHTTPOStream& ostr,
                                    SecurityToken token, WXNSmrPtr<SOAPMessage>& message,
                                    IWexaOperationHandlerContext&, bool& persistConnection,
                                    WXNSmrPtr<qumo::ws::Contexts>& contexts)
{
    if (!hasWSManInformation(wsmanContext(contexts)))
        return;
    request.setContentLength(0);
    // The header block waits for the reply's first byte: a fault raised
    // before then leaves for the base, which answers it with its status.
    WSManReplyStream reply(ostr, [&]() { sendCommomHeaders(response, ostr, persistConnection, request); });
    {
        WXNString localAddress, localPort;
        ostr.getServerAddressString(localAddress, localPort);
        const std::string host = localAddress.isNull() ? std::string() : std::string(localAddress.data());
        if (!host.empty() && !localPort.isNull() && localPort.length() > 0)
            wsmanContext(contexts)->setServiceAddress(
                std::string(ostr.isSecure() ? "https://" : "http://") +
                (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + localPort.data() + "/wsman");
    }
    try {
        if (ostr.getSocket() != nullptr)
            ostr.getSocket()->writeInputTrace();
        WXNSmrPtr<WexaOperationBase> operation = buildOperation(message, token);
        if (operation.IsNull()) {
            WSManUtil::sendIdentifyResponse(message, reply);
        } else {
            reply.setPrelude("<?xml version=\"1.0\"?>");
            WXNString localAddress, localPort, peerAddress, peerPort, userName;
            ostr.getServerAddressString(localAddress, localPort);
            ostr.getPeerAddressString(peerAddress, peerPort);
            WXNSmrPtr<WXNValSlist<WXNString> > roles = AuthenticationHelper::getUserNameRoles(token, userName);
            WXNSmrPtr<IQumoClientInfo> clientInfo(new QumoClientInfo(localAddress, localPort, peerAddress,
                                                                     peerPort, ostr.isPPP(), ostr.isLoopback(),
                                                                     userName, roles, nullptr, nullptr));
            operation->setClientInfo(clientInfo);
            operation->process(reply, operation);
        }
        if (!reply) {
            // The operation gave up a reply already under way.
            persistConnection = false;
            return;
        }
        reply.put('\n');
        // Ends the message: its last bytes leave with the body's end in one
        // send, before the request's teardown, instead of a flush and then
        // the end on its own.
        reply.reset();
        return;
    } catch (const WXNHTTPException&) {
        throw;
    } catch (const SOAPException& e) {
        if (!reply.hasStarted())
            throw;
        AdapterUtils::log(SOURCE, WXNString(_buildErrMsg(e.what(), __FILE__, __LINE__).c_str()),
                          WexaTraceLog::WEXA_ERROR);
    } catch (const std::bad_alloc&) {
        if (!reply.hasStarted())
            throw;
        AdapterUtils::log(SOURCE, "OutOfMemoryException", WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        const SOAPString text = WSManUtil::describeCurrentException();
        if (!reply.hasStarted())
            throw WSManUtil::createCodeException(message, WSMAN_FAULT_INTERNAL_ERROR, 4, text);
        AdapterUtils::log(SOURCE, WXNString(_buildErrMsg(text, __FILE__, __LINE__).c_str()),
                          WexaTraceLog::WEXA_ERROR);
    }
    // Part of the reply is on the wire: no fault can follow it, so the
    // message is given up and the connection closes.
    persistConnection = false;
    reply.abandonMessage();
}

WXNSmrPtr<WexaOperationBase> WSManAdapter::buildOperation(WXNSmrPtr<SOAPMessage>& message,
                                                          const SecurityToken& token)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    WXNSmrPtr<WSManagementInfo> info = context.IsNull() ? WXNSmrPtr<WSManagementInfo>() : context->getWsManInfo();
    const bool identify = !info.IsNull() && info->isIdentifyRequest();
    if (context.IsNull()) {
        // The fault names no source file; the log line does.
        const std::string text = "WSManUtil::getMessageContext(message) is unexpectedly NULL";
        AdapterUtils::log(SOURCE, WXNString(_buildErrMsg(text, __FILE__, __LINE__).c_str()),
                          WexaTraceLog::WEXA_ERROR);
        sendFault("Missing Header Information - " + text, message, 2024);
    }
    // A header fault the parse still holds (its header end never reached
    // these parsers) is answered, never dropped.
    const WXNSmrPtr<SOAPException> headerFault = context->takeHeaderFault();
    if (!headerFault.IsNull()) {
        WSManUtil::addFaultAddressing(message, headerFault->getFaultMessage());
        throw SOAPException(*headerFault);
    }
    checkMustUnderstand(message);
    // A request without WS-Addressing headers is the client's mistake: its
    // fault is logged where it is answered.
    if (context->getWSAddressingMessageInfo().IsNull() && !identify) {
        const std::string text =
            "WSManUtil::getMessageContext(message)->getWSAddressingMessageInfo() is unexpectedly NULL";
        sendFault("Missing Header Information - " + text, message, 2024);
    }
    std::string action;
    if (!identify) {
        WXNSmrPtr<SOAPElement> element = context->getWSAddressingMessageInfo()->getAction();
        SOAPStringPtr text = element.IsNull() ? SOAPStringPtr() : element->getTextValue();
        if (isEmpty(text))
            sendFault("A message information header is not valid and the message cannot be processed.", message,
                      2024);
        action = *text;
        if (isEmpty(context->getWSAddressingMessageInfo()->getMessageIdText()))
            throw WSManUtil::createCodeException(
                message, WSA_FAULT_MESSAGE_INFORMATION_HEADER_REQUIRED, 3,
                WSManConstants::WS_ADDRESSING_ERROR_MESSAGE_INFO_HEADER_REQUIRED_TEXT);
    }
    // What the CIM-binding parse could not find is told only to a caller
    // that authenticated.
    WXNSmrPtr<SOAPException> lookupFault = context->getLookupFault();
    if (!lookupFault.IsNull())
        throw SOAPException(*lookupFault);
    if (identify)
        return WXNSmrPtr<WexaOperationBase>();
    AdapterUtils::log(SOURCE, WXNString(("WSManProtocolAdapter: action = " + action).c_str()),
                      WexaTraceLog::WEXA_TRACE);

    if (action != ACTION_PULL && action != ACTION_RELEASE && action != ACTION_UNSUBSCRIBE)
        checkResourceUri(message, info);
    IWexaOperationHandlerContext* handler = m_handlerContext;
    WXNSmrPtr<WexaOperationBase> operation;
    if (action == ACTION_GET) {
        operation = WXNSmrPtr<WexaOperationBase>(new GetInstanceOperation(handler, message, token));
    } else if (action == ACTION_DELETE || action == ACTION_UNSUBSCRIBE) {
        operation = WXNSmrPtr<WexaOperationBase>(new DeleteInstanceOperation(handler, message, token));
    } else if (action == ACTION_ENUMERATE) {
        operation = buildEnumeration(message, token);
    } else if (action == ACTION_PULL) {
        WXNSmrPtr<WSEnumerationInfo> enumeration = context->getWsEnumerationInfo();
        const SOAPStringPtr text = enumeration.IsNull() ? SOAPStringPtr() : enumeration->getEnumerateContext();
        const WSManUtil::EnumContext decoded(text.IsNull() ? WXNString("")
                                                           : WXNString(text->data(), text->size()));
        if (decoded.getInstanceNameOrObject())
            operation = WXNSmrPtr<WexaOperationBase>(new PullInstancePathsOperation(handler, message, token));
        else if (decoded.isQuery())
            operation = WXNSmrPtr<WexaOperationBase>(new PullQueryInstancesOperation(handler, message, token));
        else
            operation = WXNSmrPtr<WexaOperationBase>(new PullInstancesWithPathOperation(handler, message, token));
    } else if (action == ACTION_RELEASE) {
        operation = WXNSmrPtr<WexaOperationBase>(new CloseEnumerationOperation(handler, message, token));
    } else if (action == ACTION_PUT) {
        operation = WXNSmrPtr<WexaOperationBase>(new ModifyInstanceOperation(handler, message, token));
    } else if (action == ACTION_CREATE) {
        operation = WXNSmrPtr<WexaOperationBase>(new CreateInstanceOperation(handler, message, token));
    } else {
        // A method's action is its class's resource URI, "/" and the
        // method's name; any other action is not one this service has.
        const std::string::size_type slash = action.rfind('/');
        WXNSmrPtr<WSManagementInfo> management = context->getWsManInfo();
        const SOAPStringPtr target = management.IsNull() ? SOAPStringPtr() : management->getTargetCIMClass();
        const std::string owner = slash == std::string::npos ? std::string() : action.substr(0, slash);
        const std::string::size_type ownerSlash = owner.rfind('/');
        if (slash == std::string::npos || slash + 1 == action.size() || isEmpty(target) || *target == "*" ||
            ownerSlash == std::string::npos || owner.compare(ownerSlash + 1, std::string::npos, *target) != 0)
            throw WSManUtil::createCodeException(message, WSA_FAULT_ACTION_NOT_SUPPORTED, 3,
                                                 "The action '" + action + "' is not supported");
        operation = WXNSmrPtr<WexaOperationBase>(
            new InvokeMethodOperation(handler, message, token, action.substr(slash + 1)));
    }
    return operation;
}

WSManAdapter::EnumerationChoice WSManAdapter::chooseEnumeration(const SOAPStringPtr& mode, bool allClasses,
                                                                bool hasDialect, bool associated,
                                                                bool association)
{
    if (mode.IsNull() || allClasses) {
        if (hasDialect && associated)
            return ASSOCIATOR_INSTANCES;
        if (hasDialect && association)
            return REFERENCE_INSTANCES;
        return allClasses ? EXEC_QUERY : ENUMERATE_INSTANCES;
    }
    if (*mode == STR_ENUMERATE_EPR()) {
        if (!hasDialect)
            return ENUMERATE_INSTANCE_PATHS;
        if (associated)
            return ASSOCIATOR_INSTANCE_PATHS;
        if (association)
            return REFERENCE_INSTANCE_PATHS;
        return ENUMERATE_INSTANCES;
    }
    if (*mode == STR_ENUMERATE_OBJ_EPR()) {
        if (hasDialect && associated)
            return ASSOCIATOR_INSTANCES;
        if (hasDialect && association)
            return REFERENCE_INSTANCES;
        return ENUMERATE_INSTANCES;
    }
    return UNSUPPORTED_MODE;
}

uint32_t WSManAdapter::enumerationTimeout(const WXNSmrPtr<SOAPMessage>& message) const
{
    WXNSmrPtr<WSEnumerationInfo> enumeration = WSManUtil::getMessageContext(message)->getWsEnumerationInfo();
    try {
        uint32_t seconds = 0;
        if (!enumeration.IsNull() && enumeration->getExpiresInSeconds(seconds))
            return seconds;
        seconds = 0;
        if (!QumoConfigManager::getInstance()->getUint32("QUMO", "DefaultPulledEnumOperationTimeout", seconds)) {
            AdapterUtils::log(SOURCE,
                              "Could not read property 'DefaultPulledEnumOperationTimeout'. Assuming its default "
                              "value of 0.",
                              WexaTraceLog::WEXA_ERROR);
            seconds = 0;
        }
        return seconds;
    } catch (const std::exception& e) {
        std::string prefix;
        std::string uri;
        const std::string subcode = CWSManFaultCode::getSubcodeValue(WSEN_INVALID_EXPIRATION_TIME, prefix, uri);
        throw WSManUtil::createException(message, subcode, 3, e.what(), SOAPDefinitions::SOAP_LOCALE_US, "",
                                         prefix, uri);
    }
}

WXNSmrPtr<WexaOperationBase> WSManAdapter::buildEnumeration(WXNSmrPtr<SOAPMessage>& message,
                                                            const SecurityToken& token)
{
    const uint32_t timeout = enumerationTimeout(message);
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    // Without a ResourceURI there is nothing to enumerate.
    WXNSmrPtr<WSManagementInfo> info = context->getWsManInfo();
    const SOAPStringPtr resource = info.IsNull() ? SOAPStringPtr() : info->getResourceURIText();
    if (isEmpty(resource))
        throwCodeFault(message, WSA_FAULT_DESTINATION_UNREACHABLE);
    WXNSmrPtr<WSManCimInfo> cim = context->getWSManCimInfo();
    const bool allClasses = *resource == WSManConstants::WS_MANAGEMENT_ALL_CLASSES_URI;
    const SOAPStringPtr dialect = info->getFilterDialect();
    if (!isEmpty(dialect) && !isEvaluatedDialect(*dialect, allClasses))
        refuseDialect(message, *dialect, allClasses);
    const bool associated = !cim.IsNull() && cim->isAssociatedInstancesOperation();
    const bool association = !cim.IsNull() && cim->isAssociationInstancesOperation();
    EnumerationChoice choice =
        chooseEnumeration(info->getEnumerationMode(), allClasses, !isEmpty(dialect), associated, association);
    // A query on a class's URI is an enumeration as one without a filter
    // is, pulled from the context it answers with.
    if (!isEmpty(dialect) && *dialect == WSManConstants::WS_MANAGEMENT_CQL_FILTER_DIALECT && !associated &&
        !association && choice != UNSUPPORTED_MODE) {
        choice = allClasses ? EXEC_QUERY : QUERY_INSTANCES;
        if (!allClasses)
            checkQueryClasses(message, info, context->getCimNameSpace());
    }
    IWexaOperationHandlerContext* handler = m_handlerContext;
    WexaOperationBase* operation = nullptr;
    switch (choice) {
    case ENUMERATE_INSTANCES:
        operation = new OpenEnumerateInstancesOperation(handler, message, token, timeout);
        break;
    case ENUMERATE_INSTANCE_PATHS:
        operation = new OpenEnumerateInstancePathsOperation(handler, message, token, timeout);
        break;
    case ASSOCIATOR_INSTANCES:
        operation = new OpenAssociatorInstancesOperation(handler, message, token, timeout);
        break;
    case ASSOCIATOR_INSTANCE_PATHS:
        operation = new OpenAssociatorInstancePathsOperation(handler, message, token, timeout);
        break;
    case REFERENCE_INSTANCES:
        operation = new OpenReferenceInstancesOperation(handler, message, token, timeout);
        break;
    case REFERENCE_INSTANCE_PATHS:
        operation = new OpenReferenceInstancePathsOperation(handler, message, token, timeout);
        break;
    case EXEC_QUERY:
        operation = new ExecQueryOperation(handler, message, token);
        break;
    case QUERY_INSTANCES:
        operation = new OpenQueryInstancesOperation(handler, message, token, timeout);
        break;
    case UNSUPPORTED_MODE:
        throwCodeFault(message, WSMAN_FAULT_UNSUPPORTED_FEATURE);
    }
    return WXNSmrPtr<WexaOperationBase>(operation);
}

void WSManAdapter::sendFault(const SOAPString& text, const WXNSmrPtr<SOAPMessage>& message, int code) const
{
    SOAPException exception(text, code, message->getSOAPMessageFactory());
    WXNSmrPtr<SOAPMessage> faultMessage = exception.createFaultMessage();
    WXNSmrPtr<SOAPFault> fault = faultMessage->getEnvelope()->getBody()->getFault();
    fault->addSenderFault();
    fault->appendFaultReasonText(text, SOAPDefinitions::SOAP_LOCALE_US);
    // The request's own WS-Addressing prefix and namespace when it bound
    // one; "wsa" and WS-Addressing 1.0 otherwise, so the names resolve.
    SOAPString prefix = WSManConstants::WS_ADDRESSING_PREFIX;
    SOAPString uri = WSManConstants::URI_NS_ADDRESSING_1_0_CORE;
    try {
        WXNSmrPtr<SOAPElement> envelope = makeDynCast<SOAPElement>(message->getEnvelope());
        WXNSmrPtr<WSAddressingFactory> addressing = WSAddressingFactory::newInstance(message, envelope);
        SOAPStringPtr requestPrefix = addressing->getWSAddressingPrefix(envelope);
        if (!isEmpty(requestPrefix)) {
            prefix = *requestPrefix;
            uri = addressing->getWSAddressingURI();
        }
    } catch (const SOAPException&) {
        // No WS-Addressing namespace in scope: the default names stay.
    }
    WXNSmrPtr<SOAPQName> subcode(new SOAPQName(WSManConstants::WS_ADDRESSING_ERROR_INVALID_MESSAGE_INFO_HEADER_LOCALNAME,
                                               prefix, uri));
    WXNSmrPtr<SOAPQName> detail(new SOAPQName(WSManConstants::WS_ADDRESSING_ACTION_LOCALNAME, prefix, uri));
    WSManUtil::addWSManHeadersToSoapFault(message, faultMessage, uri + "/fault", subcode, detail);
    throw exception;
}

void WSManAdapter::sendCommomHeaders(WXNHTTPResponse& response, WXNGenericHTTPOStream& ostr,
                                     bool& persistConnection, const WXNHTTPRequest& request)
{
    // SOAP replies carry no CIM-XML operation header.
    response.setHeaderField("Content-Type", "application/soap+xml;charset=utf-8");
    // As the base frames its replies: a length-framed reply keeps an
    // HTTP/1.1 connection, an unframed one closes it.
    const WXNGenericHTTPStreamBuf::StreamType type = ostr.getStreamType();
    const bool http11 = request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1;
    if (type == WXNGenericHTTPStreamBuf::Full)
        persistConnection = http11 ? true : request.isKeepAlive();
    else if (type == WXNGenericHTTPStreamBuf::NotEncoded)
        persistConnection = false;
    response.writeResponseTo(ostr);
    ostr.markStartOfContent();
}

std::string WSManAdapter::_buildErrMsg(const std::string& message, const char* file, int line)
{
    return message + "(" + file + ":" + std::to_string(line) + ")";
}

}  // namespace man
}  // namespace ws
}  // namespace qumo
