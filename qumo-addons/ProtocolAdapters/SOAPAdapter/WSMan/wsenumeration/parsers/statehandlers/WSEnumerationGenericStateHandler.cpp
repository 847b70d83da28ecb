#include "WSEnumerationGenericStateHandler.h"

#include <limits>
#include <string>

#include "CWSManFaultCode.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "WSManConstants.h"
#include "WSManParserSupport.h"
#include "WSManUtil.h"

namespace {

enum Event {
    ENUMERATE_OPENS = 38,
    END_TO_OPENS = 40,
    EXPIRES_OPENS = 42,
    EXPIRES_CLOSES = 43,
    FILTER_OPENS = 44,
    FILTER_CLOSES = 45,
    CONTEXT_CLOSES = 47,
    MAX_TIME_OPENS = 48,
    MAX_TIME_CLOSES = 49,
    MAX_CHARACTERS_OPENS = 50,
    MAX_CHARACTERS_CLOSES = 51,
    MAX_ELEMENTS_CLOSES = 53,
    PULL_OPENS = 54,
    RELEASE_OPENS = 56
};

}  // namespace

WSEnumerationGenericStateHandler::WSEnumerationGenericStateHandler() {}

WSEnumerationGenericStateHandler::~WSEnumerationGenericStateHandler() {}

unsigned WSEnumerationGenericStateHandler::handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                                                       WXNSmrPtr<SOAPMessage>& message)
{
    if (mptr_enumerationMsgInfo.IsNull()) {
        mptr_addressingFac = WSAddressingFactory::newInstance(message, element);
        mptr_enumerationMsgInfoFac = WSEnumerationFactory::newInstance(message, element);
        mptr_wsmanFac = WSManagementFactory::newInstance(message, element);
        mptr_enumerationMsgInfo = mptr_enumerationMsgInfoFac->createEmptyEnumerationInfo();
        mptr_enumerationMsgInfo->setWSEnQName(WXNSmrPtr<SOAPQName>(
            new SOAPQName(SOAPString(), mptr_enumerationMsgInfoFac->getWSEnPrefix(),
                          mptr_enumerationMsgInfoFac->getWSEnUri())));
        WSManUtil::getMessageContext(message)->setWSEnumerationInfo(mptr_enumerationMsgInfo);
    }
    SOAPStringPtr text = element->getTextValue();

    switch (event) {
    case ENUMERATE_OPENS:
    case EXPIRES_OPENS:
    case FILTER_OPENS:
    case MAX_TIME_OPENS:
    case MAX_CHARACTERS_OPENS:
    case PULL_OPENS:
        checkAlreadyVisited(event, element, message);
        break;
    case RELEASE_OPENS:
        checkAlreadyVisited(event, element, message);
        mptr_enumerationMsgInfo->setRelease(true);
        break;
    case END_TO_OPENS:
        endToFault(message);
    case EXPIRES_CLOSES:
        mptr_enumerationMsgInfo->setExpires(element);
        break;
    case FILTER_CLOSES:
        mptr_enumerationMsgInfo->setFilter(element);
        break;
    case CONTEXT_CLOSES:
        mptr_enumerationMsgInfo->setEnumerateContext(text);
        break;
    case MAX_TIME_CLOSES:
        mptr_enumerationMsgInfo->setMaxTime(text);
        break;
    case MAX_CHARACTERS_CLOSES:
        mptr_enumerationMsgInfo->setMaxCharacters(readCount(message, "MaxCharacters", text));
        break;
    case MAX_ELEMENTS_CLOSES:
        mptr_enumerationMsgInfo->setMaxElements(readCount(message, "MaxElements", text));
        break;
    default:
        break;
    }
    return 0;
}

void WSEnumerationGenericStateHandler::checkAlreadyVisited(unsigned event, const WXNSmrPtr<SOAPElement>& element,
                                                           const WXNSmrPtr<SOAPMessage>& message)
{
    if (m_alreadyVisited.count(static_cast<int>(event)) != 0)
        throw WSManUtil::createSenderException(
            message, SOAPString(WSManConstants::WS_ERROR_DUPLICATED_TAG) + ":" + wsman::qualifiedName(element));
    m_alreadyVisited[static_cast<int>(event)] = true;
}

int64_t WSEnumerationGenericStateHandler::readCount(const WXNSmrPtr<SOAPMessage>& message, const char* name,
                                                    const SOAPStringPtr& text)
{
    // WS-Enumeration's counts are positive integers of any size; xs:long
    // holds more than any reply gives.
    uint64_t value = 0;
    if (wsman::readCount(text, 1, std::numeric_limits<int64_t>::max(), value))
        return static_cast<int64_t>(value);
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(WSMAN_FAULT_INVALID_OPTIONS, prefix, ns);
    throw WSManUtil::createException(message, subcode, 3,
                                     wsman::refusedOption("Element", name, text, wsman::countTaken(1).c_str()),
                                     SOAPDefinitions::SOAP_LOCALE_US,
                                     WSManConstants::WS_MANAGEMENT_ERROR_INVALID_VALUE_URI, prefix, ns);
}

void WSEnumerationGenericStateHandler::endToFault(const WXNSmrPtr<SOAPMessage>& message)
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(WSMAN_FAULT_UNSUPPORTED_FEATURE, prefix, ns);
    throw WSManUtil::createException(message, subcode, 3, WSManConstants::WS_ENUMERATION_ERROR_ADDRESSING_MODE_MESSAGE,
                                     SOAPDefinitions::SOAP_LOCALE_US,
                                     WSManConstants::WS_MANAGEMENT_ERROR_ADDRESSING_MODE_URI, prefix, ns);
}
