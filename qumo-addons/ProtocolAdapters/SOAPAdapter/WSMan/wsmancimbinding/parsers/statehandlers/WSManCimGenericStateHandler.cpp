#include "WSManCimGenericStateHandler.h"

#include "CIMOMException.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPParser.h"
#include "WSAddressingParser10.h"
#include "WSManCimLookup.h"
#include "WSManConstants.h"
#include "WSManParserSupport.h"
#include "WSManUtil.h"
#include "WSManagementParser10.h"

namespace {

enum Event {
    ASSOCIATED_OPENS = 37,
    ASSOCIATED_CLOSES = 38,
    ASSOCIATION_CLOSES = 40,
    ASSOC_CLASS_OPENS = 41,
    ASSOC_CLASS_CLOSES = 42,
    ROLE_OPENS = 43,
    ROLE_CLOSES = 44,
    RESULT_CLASS_OPENS = 45,
    RESULT_CLASS_CLOSES = 46,
    RESULT_ROLE_OPENS = 47,
    RESULT_ROLE_CLOSES = 48,
    INCLUDE_CLOSES = 50,
    OBJECT_OPENS = 51,
    OBJECT_CLOSES = 52,
    INPUT_OPENS = 53,
    INPUT_CLOSES = 54,
    PROPERTY_OPENS = 57,
    PROPERTY_CLOSES = 58,
    EMBEDDED_CLOSES = 60
};

const char* const INPUT_MARK = "_INPUT";

// Whether the element is a parameter of the method element (the body's
// "<method>_INPUT"), not the method element nor anything inside a parameter.
bool isParameter(const WXNSmrPtr<SOAPElement>& element)
{
    const SOAPElement* parent = element->getParent();
    return parent != nullptr && !parent->getQname().IsNull() &&
           parent->getQname()->localNameRef().find(INPUT_MARK) != std::string::npos &&
           element->getQname()->localNameRef().find(INPUT_MARK) == std::string::npos;
}

}  // namespace

WSManCimGenericStateHandler::WSManCimGenericStateHandler() : m_wsaddrParserState(-1), m_wsmanParserState(-1) {}

WSManCimGenericStateHandler::~WSManCimGenericStateHandler() {}

unsigned WSManCimGenericStateHandler::handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                                                  WXNSmrPtr<SOAPMessage>& message)
{
    if (mptr_wsmanCimInfo.IsNull()) {
        // All or none: a WS-Management namespace no factory knows throws
        // here, and the next element must meet that fault again, not a
        // handler with its CIM state made and no factory beside it.
        WXNSmrPtr<WSManCimFactory> cimFactory = WSManCimFactory::newInstance(message, element);
        WXNSmrPtr<WSManagementFactory> wsmanFactory = WSManagementFactory::newInstance(message, element);
        WXNSmrPtr<WSManCimInfo> cimInfo = cimFactory->createEmptyWSManCimInfo();
        WSManUtil::getMessageContext(message)->setWSManCimInfo(cimInfo);
        mptr_wsmancimFac = cimFactory;
        mptr_wsManFactory = wsmanFactory;
        mptr_wsmanCimInfo = cimInfo;
    }
    SOAPStringPtr text = element->getTextValue();

    switch (event) {
    case ASSOCIATED_OPENS:
    case ASSOC_CLASS_OPENS:
    case ROLE_OPENS:
    case RESULT_CLASS_OPENS:
    case RESULT_ROLE_OPENS:
        checkAlreadyVisited(event, element, message);
        break;
    case ASSOCIATED_CLOSES:
        mptr_wsmanCimInfo->setOperation(0);
        break;
    case ASSOCIATION_CLOSES:
        mptr_wsmanCimInfo->setOperation(1);
        mptr_wsmanCimInfo->setAssociationClassName(element->getNumOfChild() > 0 ? SOAPStringPtr() : text);
        break;
    case ASSOC_CLASS_CLOSES:
        mptr_wsmanCimInfo->setOperation(1);
        mptr_wsmanCimInfo->setAssociationClassName(text);
        break;
    case ROLE_CLOSES:
        mptr_wsmanCimInfo->setRole(text);
        break;
    case RESULT_CLASS_CLOSES:
        mptr_wsmanCimInfo->setResultClassName(text);
        break;
    case RESULT_ROLE_CLOSES:
        mptr_wsmanCimInfo->setResultRole(text);
        break;
    case INCLUDE_CLOSES:
        if (!text.IsNull())
            mptr_wsmanCimInfo->addIncludeResultProperty(text);
        break;
    case OBJECT_OPENS:
        objectOpens(element, message);
        break;
    case OBJECT_CLOSES:
        objectCloses(element, message);
        break;
    case INPUT_OPENS:
        inputOpens(element, message);
        break;
    case INPUT_CLOSES:
        inputCloses(element, message);
        break;
    case PROPERTY_OPENS:
        propertyOpens(element, message);
        break;
    case PROPERTY_CLOSES:
        propertyCloses(element, message);
        break;
    case EMBEDDED_CLOSES:
        mptr_wsmanCimInfo->addPropertyEmbeddedInst(element);
        break;
    default:
        break;
    }
    return 0;
}

void WSManCimGenericStateHandler::checkAlreadyVisited(unsigned event, const WXNSmrPtr<SOAPElement>& element,
                                                      const WXNSmrPtr<SOAPMessage>& message)
{
    if (m_alreadyVisited.count(static_cast<int>(event)) != 0)
        throw WSManUtil::createSenderException(
            message, SOAPString(WSManConstants::WS_ERROR_DUPLICATED_TAG) + ":" + wsman::qualifiedName(element));
    m_alreadyVisited[static_cast<int>(event)] = true;
}

void WSManCimGenericStateHandler::throwException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text)
{
    throw WSManUtil::createException(message, SOAPString(), 3, text, SOAPDefinitions::SOAP_LOCALE_US,
                                     WSManConstants::WS_MANAGEMENT_ERROR_INVALID_VALUE_URI, SOAPString(),
                                     SOAPString());
}

bool WSManCimGenericStateHandler::isEmbeddedInstance(const WXNSmrPtr<SOAPMessage>& message,
                                                     const WXNSmrPtr<SOAPElement>& element)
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
        throwException(message, "Missing namespace");
    try {
        return !WSManCimLookup::getClass(*nameSpace, className).IsNull();
    } catch (const CIMOMException& error) {
        WSManCimLookup::recordFault(message, error);
        return false;
    }
}

void WSManCimGenericStateHandler::steerParsers(MessageContext& context, unsigned addressingState)
{
    m_wsaddrParserState = -1;
    m_wsmanParserState = -1;
    if (SOAPParser* addressing = context.getParser(WSAddressingParser10::PARSER_NAME)) {
        m_wsaddrParserState = static_cast<int>(addressing->getCurrentState());
        addressing->setCurrentState(addressingState);
    }
    if (SOAPParser* wsman = context.getParser(WSManagementParser10::PARSER_NAME)) {
        m_wsmanParserState = static_cast<int>(wsman->getCurrentState());
        wsman->setCurrentState(WSManagementParser10::HEADER_LEVEL);
    }
}

void WSManCimGenericStateHandler::restoreParsers(MessageContext& context)
{
    SOAPParser* addressing = context.getParser(WSAddressingParser10::PARSER_NAME);
    if (addressing != nullptr && m_wsaddrParserState >= 0)
        addressing->setCurrentState(static_cast<unsigned>(m_wsaddrParserState));
    SOAPParser* wsman = context.getParser(WSManagementParser10::PARSER_NAME);
    if (wsman != nullptr && m_wsmanParserState >= 0)
        wsman->setCurrentState(static_cast<unsigned>(m_wsmanParserState));
}

void WSManCimGenericStateHandler::objectOpens(const WXNSmrPtr<SOAPElement>& element,
                                              const WXNSmrPtr<SOAPMessage>& message)
{
    checkAlreadyVisited(OBJECT_OPENS, element, message);
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    mptr_oldWSManInfo = context->getWsManInfo();
    if (mptr_oldWSManInfo.IsNull())
        throwException(message, "Invalid or missing WS-Management information");
    WXNSmrPtr<SOAPElement> filter = mptr_oldWSManInfo->getFilter();
    if (filter.IsNull() || !element->isChildOf(filter->getQname()->localNameRef(), filter->getQname()->getUri()))
        throwException(message, "Invalid Object tag");
    context->setWsManInfo(mptr_wsManFactory->createEmptyWsManInfo());
    steerParsers(*context, WSAddressingParser10::EPR_OPEN);
}

void WSManCimGenericStateHandler::objectCloses(const WXNSmrPtr<SOAPElement>& element,
                                               const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    mptr_wsmanCimInfo->setObjectEPR(WSAddressingFactory::newInstance(message, element)->extractEPRFromElement(element));
    mptr_wsmanCimInfo->setObjectWsManInfo(context->getWsManInfo());
    context->setWsManInfo(mptr_oldWSManInfo);
    restoreParsers(*context);
}

void WSManCimGenericStateHandler::propertyOpens(const WXNSmrPtr<SOAPElement>&, const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    mptr_oldWSManInfo = context->getWsManInfo();
    WXNSmrPtr<WSManagementInfo> nested = mptr_wsManFactory->createEmptyWsManInfo();
    if (!mptr_oldWSManInfo.IsNull())
        nested->setWSManQName(mptr_oldWSManInfo->getWSManQName());
    context->setWsManInfo(nested);
    steerParsers(*context, WSAddressingParser10::CIM_EPR_HOLDER);
}

void WSManCimGenericStateHandler::propertyCloses(const WXNSmrPtr<SOAPElement>& element,
                                                 const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    WXNSmrPtr<WSAddressingEPR> epr;
    if (!context->getWSAddressingMessageInfo().IsNull())
        epr = context->getWSAddressingMessageInfo()->getEpr();
    if (epr.IsNull())
        epr = WSAddressingFactory::newInstance(message, element)->extractEPRFromElement(element);
    mptr_wsmanCimInfo->addPropertyEPR(epr);
    context->setWsManInfo(mptr_oldWSManInfo);
    restoreParsers(*context);
}

void WSManCimGenericStateHandler::inputOpens(const WXNSmrPtr<SOAPElement>& element,
                                             const WXNSmrPtr<SOAPMessage>& message)
{
    // A parameter may hold a reference: its ResourceURI and SelectorSet
    // are the reference's, never the request's.
    if (isParameter(element))
        propertyOpens(element, message);
}

void WSManCimGenericStateHandler::inputCloses(const WXNSmrPtr<SOAPElement>& element,
                                              const WXNSmrPtr<SOAPMessage>& message)
{
    if (isParameter(element)) {
        WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
        context->setWsManInfo(mptr_oldWSManInfo);
        restoreParsers(*context);
    }
    const SOAPString& localName = element->getQname()->localNameRef();
    const std::string::size_type mark = localName.find(INPUT_MARK);
    if (mark != std::string::npos) {
        mptr_wsmanCimInfo->setMethodName(SOAPStringPtr(new SOAPString(localName.substr(0, mark))));
        mptr_wsmanCimInfo->setMethodQName(element->getQname());
        return;
    }
    if (isEmbeddedInstance(message, element)) {
        mptr_wsmanCimInfo->addEmbeddedInstanceParameter(element);
    } else {
        SOAPStringPtr text = element->getTextValue();
        if (!text.IsNull())
            mptr_wsmanCimInfo->addInputParameter(element->getQname()->getLocalName(), text);
    }
    mptr_wsmanCimInfo->addInputElement(element);
}
