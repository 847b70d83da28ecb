#include "WSAddressingGenericStateHandler.h"

#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "SOAPFault.h"
#include "SOAPParser.h"
#include "WSManConstants.h"
#include "WSManParserSupport.h"
#include "WSManUtil.h"
#include "WSManagementParser10.h"

namespace {

enum Event {
    FROM_CLOSES = 47,
    TO_CLOSES = 45,
    ACTION_CLOSES = 49,
    MESSAGE_ID_CLOSES = 53,
    REPLY_TO_CLOSES = 57,
    FAULT_TO_CLOSES = 59,
    EPR_OPENS = 64,
    EPR_CLOSES = 65
};

}  // namespace

WSAddressingGenericStateHandler::WSAddressingGenericStateHandler() {}

WSAddressingGenericStateHandler::~WSAddressingGenericStateHandler() {}

unsigned WSAddressingGenericStateHandler::handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                                                      WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    if (mptr_addressingMsgInfo.IsNull()) {
        mptr_addressingMsgInfoFac = WSAddressingFactory::newInstance(message, element);
        mptr_addressingMsgInfo = mptr_addressingMsgInfoFac->createEmptyAddressingInfo();
        SOAPStringPtr prefix = mptr_addressingMsgInfoFac->getWSAddressingPrefix(element);
        SOAPStringPtr uri(new SOAPString(mptr_addressingMsgInfoFac->getWSAddressingURI()));
        mptr_addressingMsgInfo->setWsaQName(WXNSmrPtr<SOAPQName>(new SOAPQName(SOAPString(), prefix, uri)));
        mptr_addressingMsgInfo->setPrefix(prefix);
        mptr_addressingMsgInfo->setUri(uri);
        context->setWSAddressingMessageInfo(mptr_addressingMsgInfo);
    }

    switch (event) {
    case TO_CLOSES:
        mptr_addressingMsgInfo->setDestination(element);
        break;
    case FROM_CLOSES: {
        WXNSmrPtr<WSAddressingEPR> source = mptr_addressingMsgInfoFac->extractEPRFromElement(element);
        mptr_addressingMsgInfo->setSource(source);
        if (source->getAddressText().IsNull())
            missingFault(element, message);
        break;
    }
    case ACTION_CLOSES:
        mptr_addressingMsgInfo->setAction(element);
        break;
    case MESSAGE_ID_CLOSES:
        mptr_addressingMsgInfo->setMessageId(element);
        break;
    case REPLY_TO_CLOSES:
        mptr_addressingMsgInfo->setReply(mptr_addressingMsgInfoFac->extractEPRFromElement(element));
        break;
    case FAULT_TO_CLOSES:
        mptr_addressingMsgInfo->setFault(mptr_addressingMsgInfoFac->extractEPRFromElement(element));
        break;
    case EPR_OPENS:
        openNestedInfo(element, message);
        break;
    case EPR_CLOSES:
        closeNestedInfo(element, message);
        break;
    default:
        break;
    }
    return 0;
}

void WSAddressingGenericStateHandler::openNestedInfo(const WXNSmrPtr<SOAPElement>& element,
                                                     const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    mptr_wsmanFac = WSManagementFactory::newInstance(message, element);
    mptr_oldWSManInfo.push_back(context->getWsManInfo());
    context->setWsManInfo(mptr_wsmanFac->createEmptyWsManInfo());
    SOAPParser* wsman = context->getParser(WSManagementParser10::PARSER_NAME);
    if (wsman == nullptr) {
        m_wsmanParserState.push_back(-1);
        return;
    }
    m_wsmanParserState.push_back(static_cast<long>(wsman->getCurrentState()));
    wsman->setCurrentState(WSManagementParser10::HEADER_LEVEL);
}

void WSAddressingGenericStateHandler::closeNestedInfo(const WXNSmrPtr<SOAPElement>& element,
                                                      const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    mptr_addressingMsgInfo->setEpr(WSAddressingFactory::newInstance(message, element)->extractEPRFromElement(element));
    if (mptr_oldWSManInfo.empty())
        return;
    WXNSmrPtr<WSManagementInfo> outer = mptr_oldWSManInfo.back();
    WXNSmrPtr<WSManagementInfo> nested = context->getWsManInfo();
    if (!outer.IsNull() && !nested.IsNull())
        outer->appendEPRs(nested);
    context->setWsManInfo(outer);
    mptr_oldWSManInfo.pop_back();
    const long state = m_wsmanParserState.back();
    m_wsmanParserState.pop_back();
    SOAPParser* wsman = context->getParser(WSManagementParser10::PARSER_NAME);
    if (wsman != nullptr && state >= 0)
        wsman->setCurrentState(static_cast<unsigned>(state));
}

void WSAddressingGenericStateHandler::missingFault(const WXNSmrPtr<SOAPElement>& element,
                                                   const WXNSmrPtr<SOAPMessage>& message)
{
    const SOAPString text = SOAPString(WSManConstants::WS_ADDRESSING_ERROR_MESSAGE_INFO_HEADER_REQUIRED_TEXT) +
                            " - Missing " + wsman::qualifiedName(element);
    SOAPException exception(text, 1, message->getSOAPMessageFactory());
    WXNSmrPtr<SOAPEnvelope> envelope = exception.createFaultMessage()->getEnvelope();
    WXNSmrPtr<SOAPFault> fault = envelope->getBody()->getFault();
    fault->addSenderFault();
    fault->appendFaultReasonText(text, SOAPDefinitions::SOAP_LOCALE_US);

    SOAPStringPtr prefix = mptr_addressingMsgInfoFac->getWSAddressingPrefix(element);
    const SOAPString uri = mptr_addressingMsgInfoFac->getWSAddressingURI();
    const SOAPString p = prefix.IsNull() ? SOAPString() : *prefix;
    // The subcode's prefix is declared where the fault is printed.
    envelope->addNamespaceDeclaration(p, uri);
    fault->appendFaultSubcode(WXNSmrPtr<SOAPQName>(
        new SOAPQName(WSManConstants::WS_ADDRESSING_ERROR_MESSAGE_INFO_HEADER_REQUIRED_LOCALNAME, p, uri)));

    // The detail entry is named like the element; an element in a default
    // namespace is named with the message's WS-Addressing prefix instead.
    WXNSmrPtr<SOAPQName> name = element->getQname();
    SOAPString entryPrefix = name->getPrefix().IsNull() ? SOAPString() : *name->getPrefix();
    if (entryPrefix.empty())
        entryPrefix = p;
    const SOAPString entryUri = name->getUri().IsNull() ? uri : *name->getUri();
    fault->appendDetailEntry(WXNSmrPtr<SOAPQName>(new SOAPQName(name->localNameRef(), entryPrefix, entryUri)));
    throw exception;
}
