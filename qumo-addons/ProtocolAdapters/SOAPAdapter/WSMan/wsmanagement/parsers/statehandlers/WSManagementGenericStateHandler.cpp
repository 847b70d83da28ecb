#include "WSManagementGenericStateHandler.h"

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
    RESOURCE_URI_CLOSES = 44,
    SELECTOR_SET_CLOSES = 46,
    SELECTOR_CLOSES = 48,
    TOTAL_ITEMS_CLOSES = 50,
    MAX_ELEMENTS_CLOSES = 52,
    OPTIMIZE_CLOSES = 54,
    FILTER_OPENS = 55,
    FILTER_CLOSES = 56,
    ENUMERATION_MODE_CLOSES = 58,
    IDENTIFY_CLOSES = 60,
    MAX_ENVELOPE_SIZE_CLOSES = 62,
    LOCALE_CLOSES = 64,
    OPERATION_TIMEOUT_CLOSES = 66,
    FRAGMENT_TRANSFER_CLOSES = 68,
    OPTION_SET_OPENS = 69
};

const char* const DETAIL_BASE = "http://schemas.dmtf.org/wbem/wsman/1/wsman/";

[[noreturn]] void fault(const WXNSmrPtr<SOAPMessage>& message, WSManFaultCode code, const SOAPString& reason,
                        const char* detailPath)
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(code, prefix, ns);
    throw WSManUtil::createException(message, subcode, 3, reason, SOAPDefinitions::SOAP_LOCALE_US,
                                     std::string(DETAIL_BASE) + detailPath, prefix, ns);
}

SOAPStringPtr attribute(const WXNSmrPtr<SOAPElement>& element, const char* localName)
{
    return element->hasAttributeWithLocalName(localName, false);
}

SOAPStringPtr shared(const char* text)
{
    return SOAPStringPtr(new SOAPString(text));
}

}  // namespace

WSManagementGenericStateHandler::WSManagementGenericStateHandler() {}

WSManagementGenericStateHandler::~WSManagementGenericStateHandler() {}

unsigned WSManagementGenericStateHandler::handleState(unsigned event, WXNSmrPtr<SOAPElement>& element,
                                                      WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    if (context->getWsManInfo().IsNull()) {
        mptr_managementMsgInfoFac = WSManagementFactory::newInstance(message, element);
        WXNSmrPtr<WSManagementInfo> created = mptr_managementMsgInfoFac->createEmptyWsManInfo();
        created->setWSManQName(WXNSmrPtr<SOAPQName>(
            new SOAPQName(SOAPString(), mptr_managementMsgInfoFac->getWSManagementPrefix(),
                          SOAPStringPtr(new SOAPString(mptr_managementMsgInfoFac->getWSManagementURI())))));
        created->setWsmanPrefix(element->getQname()->getPrefix());
        context->setWsManInfo(created);
    }
    WXNSmrPtr<WSManagementInfo> info = context->getWsManInfo();
    SOAPStringPtr text = element->getTextValue();

    switch (event) {
    case RESOURCE_URI_CLOSES:
        info->setResourceURI(element);
        break;
    case SELECTOR_SET_CLOSES:
        info->setSelectorSet(element, m_selSetEprMap, message);
        break;
    case SELECTOR_CLOSES:
        selectorCloses(element, message);
        break;
    case TOTAL_ITEMS_CLOSES:
        info->setRequestTotalCount(true);
        break;
    case MAX_ELEMENTS_CLOSES:
        maxElementsCloses(element, message, *info);
        break;
    case OPTIMIZE_CLOSES:
        info->setOptimizeEnumeration(true);
        break;
    case FILTER_OPENS: {
        info->setFilter(element);
        SOAPStringPtr dialect = attribute(element, "Dialect");
        info->setFilterDialect(dialect.IsNull() ? shared(WSManConstants::WS_MANAGEMENT_DEFAULT_FILTER_DIALECT)
                                                : dialect);
        break;
    }
    case FILTER_CLOSES: {
        SOAPStringPtr dialect = attribute(element, "Dialect");
        if (SOAPDefinitions::equals(WSManConstants::WS_MANAGEMENT_DEFAULT_FILTER_DIALECT, dialect) ||
            SOAPDefinitions::equals(WSManConstants::WS_MANAGEMENT_CQL_FILTER_DIALECT, dialect)) {
            info->setFragmentDialectExpression(text);
            info->setFragmentDialect(dialect);
        } else {
            info->setFilterSet(element);
        }
        break;
    }
    case ENUMERATION_MODE_CLOSES:
        info->setEnumerationMode(text);
        break;
    case IDENTIFY_CLOSES:
        info->setIsIdentifyRequest(true);
        break;
    case MAX_ENVELOPE_SIZE_CLOSES:
        maxEnvelopeSizeCloses(element, message, *info);
        break;
    case LOCALE_CLOSES: {
        SOAPStringPtr lang = attribute(element, "lang");
        if (element->hasMustUnderstand() && !SOAPDefinitions::equals(SOAPDefinitions::SOAP_LOCALE_US, lang))
            fault(message, WSMAN_FAULT_UNSUPPORTED_FEATURE,
                  std::string("Only lang ") + SOAPDefinitions::SOAP_LOCALE_US + " allowed", "faultDetail/Locale");
        info->setLocale(lang);
        break;
    }
    case OPERATION_TIMEOUT_CLOSES:
        if (element->hasMustUnderstand())
            fault(message, WSMAN_FAULT_UNSUPPORTED_FEATURE, "OperationTimeout tag element not supported",
                  "faultDetail/OperationTimeout");
        break;
    case FRAGMENT_TRANSFER_CLOSES:
        fragmentTransferCloses(element, message, *info);
        break;
    case OPTION_SET_OPENS:
        if (element->hasMustUnderstand())
            fault(message, SOAP_MUST_UNDERSTAND_FAULT, "OptionSet tag element not supported", "fault");
        break;
    default:
        break;
    }
    return 0;
}

void WSManagementGenericStateHandler::selectorCloses(const WXNSmrPtr<SOAPElement>& element,
                                                     const WXNSmrPtr<SOAPMessage>& message)
{
    SOAPStringPtr name = attribute(element, WSManConstants::WS_MANAGEMENT_SELECTOR_NAME_LOCALNAME);
    if (name.IsNull())
        fault(message, WSMAN_FAULT_INVALID_SELECTORS, "A Selector has no Name attribute.",
              "faultDetail/InvalidValue");
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    WXNSmrPtr<WSAddressingMessageInfo> addressing = context->getWSAddressingMessageInfo();
    if (addressing.IsNull() || addressing->getEpr().IsNull())
        return;
    m_selSetEprMap[*name] = addressing->getEpr();
    addressing->setEpr(WXNSmrPtr<WSAddressingEPR>());
}

void WSManagementGenericStateHandler::maxElementsCloses(const WXNSmrPtr<SOAPElement>& element,
                                                        const WXNSmrPtr<SOAPMessage>& message,
                                                        WSManagementInfo& info)
{
    // Beyond what a count holds it asks for all, short of the value that
    // means none was given.
    const SOAPStringPtr text = element->getTextValue();
    uint64_t value = 0;
    if (!wsman::readCount(text, 1, std::numeric_limits<uint64_t>::max() - 1, value))
        fault(message, WSMAN_FAULT_INVALID_OPTIONS,
              wsman::refusedOption("Element", "MaxElements", text, wsman::countTaken(1).c_str()),
              "faultDetail/InvalidValue");
    info.setMaxElements(value);
}

void WSManagementGenericStateHandler::maxEnvelopeSizeCloses(const WXNSmrPtr<SOAPElement>& element,
                                                            const WXNSmrPtr<SOAPMessage>& message,
                                                            WSManagementInfo& info)
{
    // A limit larger than any reply is no limit: it reads as none given,
    // which every reply that fits a smaller one fits too.
    const SOAPStringPtr text = element->getTextValue();
    uint64_t value = 0;
    if (!wsman::readCount(text, MIN_ENVELOPE_SIZE, std::numeric_limits<unsigned long>::max(), value))
        fault(message, WSMAN_ENCODING_LIMIT,
              wsman::refusedOption("Header", "MaxEnvelopeSize", text,
                                   wsman::countTaken(MIN_ENVELOPE_SIZE, "octets").c_str()),
              "faultDetail/MinimumEnvelopeLimit");
    info.setMaxEnvelopeSize(value);
    message->setMaxMessageSize(static_cast<unsigned long>(value));
}

void WSManagementGenericStateHandler::fragmentTransferCloses(const WXNSmrPtr<SOAPElement>& element,
                                                             const WXNSmrPtr<SOAPMessage>& message,
                                                             WSManagementInfo& info)
{
    SOAPStringPtr dialect = attribute(element, "Dialect");
    if (dialect.IsNull())
        dialect = shared(WSManConstants::WS_MANAGEMENT_DEFAULT_FILTER_DIALECT);
    SOAPStringPtr expression = element->getTextValue();
    if (*dialect != WSManConstants::WS_MANAGEMENT_DEFAULT_FILTER_DIALECT) {
        if (element->hasMustUnderstand())
            fault(message, WSMAN_FRAGMENT_DIALECT_NOT_SUPPORTED,
                  CWSManFaultCode::getReason(WSMAN_FRAGMENT_DIALECT_NOT_SUPPORTED), "fault");
        dialect = SOAPStringPtr();
        expression = SOAPStringPtr();
    }
    info.setFragmentDialect(dialect);
    info.setFragmentDialectExpression(expression);
}
