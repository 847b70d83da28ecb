#include "WSManCim10Parser.h"

#include "CIMOMException.h"
#include "IPropertyDef.h"
#include "IWexaType.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "Utils.h"
#include "WSManCimGenericStateHandler.h"
#include "WSManCimLookup.h"
#include "WSManConstants.h"
#include "WSManParserSupport.h"
#include "WSManUtil.h"

namespace {

struct Name {
    const char* localName;
    unsigned begin;
};

const Name NAMES[] = {
    {WSManConstants::WS_MAN_CIM_ASSOCIATED_INSTANCES_LOCALNAME, 37},
    {WSManConstants::WS_MAN_CIM_ASSOCIATION_INSTANCES_LOCALNAME, 39},
    {WSManConstants::WS_MAN_CIM_ASSOC_CLASS_NAME_LOCALNAME, 41},
    {WSManConstants::WS_MAN_CIM_ROLE_LOCALNAME, 43},
    {WSManConstants::WS_MAN_CIM_RESULT_CLASS_NAME_LOCALNAME, 45},
    {WSManConstants::WS_MAN_CIM_RESULT_ROLE_LOCALNAME, 47},
    {WSManConstants::WS_MAN_CIM_INC_RESULT_PROPERTY_LOCALNAME, 49},
    {WSManConstants::WS_MAN_CIM_OBJECT_LOCALNAME, 51},
};

struct Row {
    unsigned state;
    unsigned event;
    unsigned target;
    bool handled;
};

const Row ROWS[] = {
    {24, 37, 25, true}, {25, 38, 24, true},  // AssociatedInstances
    {24, 39, 25, true}, {25, 40, 24, true},  // AssociationInstances
    {25, 41, 27, true}, {27, 42, 25, true},  // AssociationClassName
    {25, 43, 28, true}, {28, 44, 25, true},  // Role
    {25, 45, 29, true}, {29, 46, 25, true},  // ResultClassName
    {25, 47, 30, true}, {30, 48, 25, true},  // ResultRole
    {25, 49, 31, true}, {31, 50, 25, true},  // IncludeResultProperty
    {25, 51, 32, true}, {32, 52, 25, true},  // Object
    {24, 53, 33, true}, {33, 53, 33, true}, {33, 54, 24, true}, {24, 54, 24, true},  // method input
    {24, 57, 35, true}, {35, 58, 24, true},  // reference-valued property of a Create body
    {24, 59, 36, true}, {36, 60, 24, true},  // embedded instance
};

std::string trimmed(const std::string& text)
{
    std::string copy = text;
    qumo::ws::Utils::trim(copy);
    return copy;
}

SOAPStringPtr actionOf(const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    if (context.IsNull() || context->getWSAddressingMessageInfo().IsNull())
        return SOAPStringPtr();
    return context->getWSAddressingMessageInfo()->getActionText();
}

}  // namespace

WSManCim10Parser::WSManCim10Parser() : m_testedElement(nullptr), m_testedBegin(false), m_testResult(NONE)
{
    WXNSmrPtr<SOAPStateHandlingBase> handler(new WSManCimGenericStateHandler());
    for (const Row& row : ROWS)
        insertTransitionTableEntry(row.state, row.event, row.target,
                                   row.handled ? handler : WXNSmrPtr<SOAPStateHandlingBase>(), m_stateTable);
    m_currentState = 24;
}

WSManCim10Parser::~WSManCim10Parser() {}

WXNSmrPtr<SOAPElement> WSManCim10Parser::makeElement(const WXNSmrPtr<SOAPQName>&)
{
    return WXNSmrPtr<SOAPElement>();
}

WXNSmrPtr<SOAPMessage> WSManCim10Parser::getSOAPMessage()
{
    return WXNSmrPtr<SOAPMessage>();
}

bool WSManCim10Parser::isInputParameter(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& element)
{
    SOAPStringPtr action = actionOf(message);
    SOAPStringPtr uri = element->getQname()->getUri();
    if (action.IsNull() || uri.IsNull())
        return false;
    const std::string::size_type slash = action->rfind('/');
    if (slash == std::string::npos)
        return false;
    return trimmed(*uri) == trimmed(action->substr(0, slash)) && !element->getNamespacePrefix(*uri, true).IsNull();
}

bool WSManCim10Parser::isReferenceInInstanceBody(const WXNSmrPtr<SOAPMessage>& message,
                                               const WXNSmrPtr<SOAPElement>& element)
{
    // A Put sends back what a Get gave, whose references are written as
    // the property elements' own content.
    SOAPStringPtr action = actionOf(message);
    if (action.IsNull() ||
        (action->find("transfer/Create") == std::string::npos && action->find("transfer/Put") == std::string::npos))
        return false;
    const SOAPString& localName = element->getQname()->localNameRef();
    if (!m_eprElementName.IsNull() && *m_eprElementName == localName)
        return true;

    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    if (context.IsNull() || context->getWsManInfo().IsNull())
        return false;
    SOAPStringPtr targetClass = context->getWsManInfo()->getTargetCIMClass();
    SOAPStringPtr uri = element->getQname()->getUri();
    if (targetClass.IsNull() || uri.IsNull())
        return false;
    const std::string::size_type slash = uri->rfind('/');
    const SOAPString elementClass = slash == std::string::npos ? *uri : uri->substr(slash + 1);
    if (elementClass != *targetClass)
        return false;
    try {
        SOAPStringPtr nameSpace = context->getCimNameSpace();
        WXNSmrPtr<IWexaClass> cimClass =
            WSManCimLookup::getClass(nameSpace.IsNull() ? SOAPString() : *nameSpace, *targetClass);
        if (cimClass.IsNull())
            return false;
        const qumo::IPropertyDef* property =
            cimClass->findPropertyDef(WXNString(localName.data(), localName.size()), true);
        if (property == nullptr || !property->getType().isReference())
            return false;
        m_eprElementName = SOAPStringPtr(new SOAPString(localName));
        return true;
    } catch (const CIMOMException& error) {
        WSManCimLookup::recordFault(message, error);
        return false;
    }
}

bool WSManCim10Parser::isEmbeddedInstance(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& element)
{
    SOAPString className;
    if (!WSManCimLookup::embeddedClassName(element, className))
        return false;
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    if (context.IsNull() || context->getWsManInfo().IsNull())
        return false;
    SOAPStringPtr nameSpace =
        context->getWsManInfo()->getFromSelectorSet(SOAPString(WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR));
    if (nameSpace.IsNull())
        sendException(message, "Missing namespace", 3);
    try {
        return !WSManCimLookup::getClass(*nameSpace, className).IsNull();
    } catch (const CIMOMException& error) {
        WSManCimLookup::recordFault(message, error);
        return false;
    }
}

void WSManCim10Parser::sendException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text, int cimStatus)
{
    WSManUtil::streamFault(message, cimStatus, WXNString(text.c_str()), 3);
}

WSManCim10Parser::Test WSManCim10Parser::runTests(const WXNSmrPtr<SOAPElement>& element,
                                                  const WXNSmrPtr<SOAPMessage>& message)
{
    if (isInputParameter(message, element))
        return INPUT_PARAMETER;
    if (isReferenceInInstanceBody(message, element))
        return EPR_PROPERTY;
    if (isEmbeddedInstance(message, element))
        return EMBEDDED_INSTANCE;
    return NONE;
}

bool WSManCim10Parser::canHandleIt(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message)
{
    m_testedElement = nullptr;
    if (SOAPDefinitions::equals(WSManConstants::URI_NS_WS_MAN_CIM_1_0, element->getQname()->getUri()))
        return true;
    m_testedElement = element.Get();
    m_testResult = runTests(element, message);
    return m_testResult != NONE;
}

void WSManCim10Parser::parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message)
{
    m_testedBegin = true;
    if (!canHandleIt(element, message)) {
        if (!getNext().IsNull())
            getNext()->parseElement(element, message);
        return;
    }
    mptr_soapMessage = message;
    wsman::attachContext(*this, message);
    wsman::dispatchHoldingHeaderFaults(*this, m_stateTable, element, mptr_soapMessage, true);
}

void WSManCim10Parser::parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message)
{
    wsman::raiseHeldFault(element, message);
    m_testedBegin = false;
    if (!canHandleIt(element, message)) {
        if (!getNext().IsNull())
            getNext()->parseEndElement(element, message);
        return;
    }
    mptr_soapMessage = message;
    wsman::dispatchHoldingHeaderFaults(*this, m_stateTable, element, mptr_soapMessage, false);
}

unsigned WSManCim10Parser::translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag)
{
    WXNSmrPtr<SOAPQName> envelope = mptr_soapMessage->getEnvelope()->getQname();
    if (!element->isChildOf(SOAPDefinitions::SOAP_BODY_LOCALNAME, envelope->getUri())) {
        const SOAPString prefix = envelope->getPrefix().IsNull() ? SOAPString() : *envelope->getPrefix();
        throw WSManUtil::createSenderException(mptr_soapMessage, prefix + ":" + element->getQname()->localNameRef() +
                                                                     " is not a child of " +
                                                                     SOAPDefinitions::SOAP_BODY_LOCALNAME);
    }
    const SOAPString& localName = element->getQname()->localNameRef();
    for (const Name& name : NAMES) {
        if (localName == name.localName)
            return isBeginTag ? name.begin : name.begin + 1;
    }
    Test test = NONE;
    if (element.Get() == m_testedElement && isBeginTag == m_testedBegin)
        test = m_testResult;
    else
        test = runTests(element, mptr_soapMessage);
    switch (test) {
    case INPUT_PARAMETER:
        return isBeginTag ? 53 : 54;
    case EPR_PROPERTY:
        return isBeginTag ? 57 : 58;
    case EMBEDDED_INSTANCE:
        return isBeginTag ? 59 : 60;
    case NONE:
        break;
    }
    return 12;
}
