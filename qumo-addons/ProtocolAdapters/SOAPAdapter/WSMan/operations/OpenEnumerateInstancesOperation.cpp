#include "OpenEnumerateInstancesOperation.h"

#include "CI_Exception.h"
#include "CIMOMException.h"
#include "CWSManFaultCode.h"
#include "CWexaInstanceName.h"
#include "EnumerationOperationSupport.h"
#include "IWexaNameSpacePath.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaType.h"
#include "MessageContext.h"
#include "SOAPBody.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "SOAPFault.h"
#include "WSManConstants.h"
#include "WSAddressingEPR.h"
#include "WXNGenericHTTPOStream.h"
#include "XmlFragmentProcessor.h"

#include <sstream>

namespace {

const char* const DETAIL_BASE = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/";
// CI_EIDXOUTRANGE: a number outside its type's range.
const int OUT_OF_RANGE = 51513;

WXNString raw(const SOAPString& text)
{
    return WXNString(text.data(), text.size());
}

}  // namespace

OpenEnumerateInstancesOperation::OpenEnumerateInstancesOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<SOAPMessage>& requestMessage,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth, WXNuint32 contextTimeout)
    : OpenEnumerateInstancesOperationBase(opHandlerContext),
      mptr_requestSoapMessage(requestMessage),
      m_contextTimeout(contextTimeout),
      m_xpath(""),
      m_optimized(false)
{
    EnumerationOperationSupport::readRequest(requestMessage, [&] { initialize(requestMessage); });
    setAuthorization(auth);
}

OpenEnumerateInstancesOperation::~OpenEnumerateInstancesOperation() {}

void OpenEnumerateInstancesOperation::initialize(WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    setNameSpace(WSManUtil::soapStringPtrToWXNString(context->getCimNameSpace()));
    WXNSmrPtr<WSManagementInfo> wsmaninfo = context->getWsManInfo();
    const WXNString className = WSManUtil::soapStringPtrToWXNString(wsmaninfo->getTargetCIMClass());
    if (className.isNull()) {
        setErrorCode(4);
        return;
    }
    setClassName(className);
    WXNSmrPtr<WSManCimInfo> cim = context->getWSManCimInfo();
    if (!cim.IsNull())
        setPropertyList(WSManUtil::toPropertyList(cim->getIncludeResultPropertySet()));
    setFilter(mptr_requestSoapMessage, wsmaninfo);
    m_optimized = EnumerationOperationSupport::applyOpenSettings(*this, message, m_contextTimeout);
    SOAPStringPtr dialect = wsmaninfo->getFragmentDialect();
    if (!dialect.IsNull() && *dialect == WSManConstants::WS_MANAGEMENT_DEFAULT_FILTER_DIALECT) {
        SOAPStringPtr expression = wsmaninfo->getFragmentDialectExpression();
        if (!XmlFragmentProcessor::isValidXPathExpression(expression))
            sendException(message, "The XPath expression is invalid", WSEN_FAULT_CANNOT_PROCESS_FILTER, "", nullptr);
        m_xpath = expression.IsNull() ? WXNString("") : raw(*expression);
        m_xpath.trim(" \t\n\r");
    }
}

void OpenEnumerateInstancesOperation::setFilter(const WXNSmrPtr<SOAPMessage>& message,
                                                const WXNSmrPtr<WSManagementInfo>& wsmaninfo)
{
    if (wsmaninfo.IsNull())
        return;
    WSManagementInfo::SelectorList selectors = wsmaninfo->getFilterSelectors();
    if (selectors.empty())
        return;
    checkSufficientSelectors(message, wsmaninfo, selectors);
    // A selector filter matches values, no keys: a name given twice leaves
    // which value to match open.
    const SOAPStringPtr repeated = WSManUtil::repeatedSelector(selectors);
    if (!repeated.IsNull())
        sendException(message, "The selector '" + *repeated + "' is given more than once",
                      WSEN_FAULT_CANNOT_PROCESS_FILTER, SOAPString(DETAIL_BASE) + "DuplicateSelectors", nullptr);
    checkUnexpectedSelectors(message, selectors);
    checkTypeMismatch(message, wsmaninfo, selectors);
    setFilterMap(WSManUtil::toFilterMap(selectors));
}

void OpenEnumerateInstancesOperation::checkSufficientSelectors(const WXNSmrPtr<SOAPMessage>& message,
                                                               const WXNSmrPtr<WSManagementInfo>& wsmaninfo,
                                                               const WSManagementInfo::SelectorList& selectors)
{
    if (!wsmaninfo->getFilterDialect().IsNull() && selectors.empty())
        sendException(message, "Selectors are missing", WSEN_FAULT_CANNOT_PROCESS_FILTER,
                      SOAPString(DETAIL_BASE) + "InsufficientSelectors", nullptr);
}

void OpenEnumerateInstancesOperation::checkUnexpectedSelectors(const WXNSmrPtr<SOAPMessage>& message,
                                                               const WSManagementInfo::SelectorList& selectors)
{
    WXNSmrPtr<IWexaClass> cls;
    try {
        cls = getOperationHandlerContext()->getClass(getNameSpace(), getClassName());
    } catch (const CIMOMException& e) {
        std::ostringstream text;
        e.operator<<(text);
        sendException(message, text.str(), WSMAN_FAULT_INTERNAL_ERROR, "", nullptr);
    }
    if (cls.IsNull())
        return;
    for (WSManagementInfo::SelectorList::const_iterator it = selectors.begin(); it != selectors.end(); ++it) {
        if (cls->findPropertyDef(raw(it->first), true) != nullptr)
            continue;
        IPropertyDefIteratorRef defs = cls->getPropertyDefs(true);
        sendException(message, "Selector '" + it->first + "' is invalid", WSEN_FAULT_CANNOT_PROCESS_FILTER,
                      SOAPString(DETAIL_BASE) + "UnexpectedSelectors", &defs);
    }
}

void OpenEnumerateInstancesOperation::checkTypeMismatch(const WXNSmrPtr<SOAPMessage>& message,
                                                        const WXNSmrPtr<WSManagementInfo>& wsmaninfo,
                                                        WSManagementInfo::SelectorList& selectors)
{
    WXNSmrPtr<IWexaClass> cls = getOperationHandlerContext()->getClass(getNameSpace(), getClassName());
    if (cls.IsNull())
        return;
    const WSManagementInfo::SelectorList& received = wsmaninfo->getFilterSelectors();
    for (WSManagementInfo::SelectorList::const_iterator it = received.begin(); it != received.end(); ++it) {
        const SOAPString& name = it->first;
        const qumo::IPropertyDef* def = cls->findPropertyDef(WSManUtil::soapStringToWXNString(name), true);
        if (def == nullptr) {
            IPropertyDefIteratorRef defs = cls->getPropertyDefs(true);
            sendException(message, "Selector '" + name + "' is invalid", WSEN_FAULT_CANNOT_PROCESS_FILTER,
                          SOAPString(DETAIL_BASE) + "UnexpectedSelectors", &defs);
        }
        const IWexaType& type = def->getType();
        const SOAPString mismatch = "Selector '" + name + "' caused a TypeMismatch error. ";
        if (type.isAtomic()) {
            if (it->second.IsNull())
                sendException(message, "Selector '" + name + "' has an invalid value",
                              WSEN_FAULT_CANNOT_PROCESS_FILTER, SOAPString(DETAIL_BASE) + "InvalidValue", nullptr);
            try {
                WSManUtil::parseAtomicValue(type, *it->second, false);
            } catch (const CI_Exception& e) {
                const bool range = e.getCode() == OUT_OF_RANGE;
                sendException(message, mismatch + e.asString(78).data(), WSEN_FAULT_CANNOT_PROCESS_FILTER,
                              SOAPString(DETAIL_BASE) + (range ? "InvalidValue" : "TypeMismatch"), nullptr);
            }
        } else if (type.isReference()) {
            WXNSmrPtr<WSAddressingEPR> epr = wsmaninfo->getSelectorEpr(name.c_str());
            if (epr.IsNull())
                sendException(message, mismatch, WSEN_FAULT_CANNOT_PROCESS_FILTER,
                              SOAPString(DETAIL_BASE) + "TypeMismatch", nullptr);
            CWexaInstanceName reference(WSManUtil::getEPRResourceURI(epr, message),
                                        WSManUtil::eprSelectoSetToPropertyList(epr, message),
                                        WXNSmrPtr<IWexaNameSpacePath>());
            const WXNString textForm = reference.toString();
            // selectors is a copy of received, in its order.
            selectors[static_cast<size_t>(it - received.begin())].second =
                SOAPStringPtr(new SOAPString(textForm.isNull() ? "" : textForm.data()));
        }
    }
}

void OpenEnumerateInstancesOperation::sendException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text,
                                                    WSManFaultCode code, const SOAPString& detailUri,
                                                    IPropertyDefIteratorRef* defs)
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(code, prefix, ns);
    SOAPException fault =
        WSManUtil::createException(message, subcode, 3, text, SOAPDefinitions::SOAP_LOCALE_US, detailUri, prefix, ns);
    if (defs != nullptr && defs->get() != nullptr) {
        WXNSmrPtr<SOAPFault> faultElement = fault.getFaultMessage()->getEnvelope()->getBody()->getFault();
        while ((*defs)->hasNext()) {
            const qumo::IPropertyDef& def = (*defs)->next();
            WXNSmrPtr<SOAPElement> supported = SOAPElement::makeElement(
                "SupportedSelectorName", "wsman", "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd");
            supported->setTextValue(SOAPString(def.getName().isNull() ? "" : def.getName().data()));
            faultElement->appendDetailElement(supported);
        }
    }
    throw fault;
}

bool OpenEnumerateInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenEnumerateInstancesOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = response->waitForResponse();
    WSManUtil::EnumContext context(getEnumerationContext(), false,
                                   EnumerationOperationSupport::itemForm(mptr_requestSoapMessage), m_xpath);
    context.lasting(m_contextTimeout);
    WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> > items;
    items.response = response;
    EnumerationOperationSupport::answerEnumerate(
        ostr, *this, getOperationHandlerContext(), mptr_requestSoapMessage, mptr_responseSoapMessage, status, context,
        {m_optimized, true, true, getPropertyList(), "OpenEnumerateInstancesOperation::writeResponse"}, items,
        &KeptEnumerations::Kept::objects);
}
