#include "GetInstanceOperation.h"

#include <sstream>

#include "AdapterUtils.h"
#include "CWSManFaultCode.h"
#include "CWexaInstanceName.h"
#include "IWexaClass.h"
#include "IWexaNameSpacePath.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "WSManUtil.h"
#include "WXNGenericHTTPOStream.h"
#include "XmlFragmentProcessor.h"

namespace {

const char* const WRITE_SOURCE = "GetInstanceOperation::writeResponse";
const char* const FILTER_FAULT_DETAIL = "http://schemas.xmlsoap.org/ws/2004/08/addressing/fault";

}  // namespace

GetInstanceOperation::GetInstanceOperation(IWexaOperationHandlerContext* context,
                                           WXNSmrPtr<SOAPMessage>& requestMessage,
                                           const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaGetInstanceOperationBase(context), mptr_requestSoapMessage(requestMessage)
{
    try {
        initialize(requestMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        // A request missing what must be read (its header model, a
        // reference's ResourceURI) is the sender's error.
        throw WSManUtil::createCodeException(requestMessage, WSMAN_FAULT_INVALID_PARAMETER, 3,
                                             WSManUtil::describeCurrentException());
    }
    setAuthorization(token);
}

GetInstanceOperation::~GetInstanceOperation() {}

void GetInstanceOperation::initialize(WXNSmrPtr<SOAPMessage>& requestMessage)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(requestMessage);
    WXNSmrPtr<WSManagementInfo> info = context->getWsManInfo();
    setNameSpace(WSManUtil::soapStringPtrToWXNString(context->getCimNameSpace()));
    const WXNString className = WSManUtil::soapStringPtrToWXNString(info->getTargetCIMClass());
    if (className.isNull())
        setErrorCode(4);
    setClassName(className);
    WXNSmrPtr<IWexaInstanceName> name(new CWexaInstanceName(
        className, WSManUtil::wsmanSelectorSetToPropertyList(info), WXNSmrPtr<IWexaNameSpacePath>()));
    // Once the selectors could be read, each must name a property.
    WSManUtil::checkSelectorNames(requestMessage, true);
    if (name->isClass()) {
        setErrorCode(4);
        return;
    }
    setName(name);
    WXNSmrPtr<WSManCimInfo> cim = context->getWSManCimInfo();
    if (!cim.IsNull())
        setPropertyList(WSManUtil::toPropertyList(cim->getIncludeResultPropertySet()));
}

bool GetInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void GetInstanceOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    int status = getErrorCode();
    if (status == 0 && getInstance().IsNull()) {
        setErrorCode(1);
        status = 1;
        AdapterUtils::log(WRITE_SOURCE,
                          "CIMOM returned CIM_SUCCESS but failed to supply an instance for " +
                              (getName().IsNull() ? WXNString("") : getName()->toString()),
                          WexaTraceLog::WEXA_ERROR);
    }
    try {
        mptr_responseSoapMessage = WSManUtil::makeResponseFromRequest(mptr_requestSoapMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(mptr_requestSoapMessage, WSMAN_FAULT_INTERNAL_ERROR, 4,
                                             WSManUtil::describeCurrentException());
    }
    const WXNSmrPtr<SOAPMessage>& reply = mptr_responseSoapMessage;
    if (status != 0) {
        WXNSmrPtr<WexaBaseException> error = getErrorContext();
        WSManUtil::streamFault(reply, status, error, 3);
    }
    WXNSmrPtr<SOAPElement> body = makeDynCast<SOAPElement>(reply->getEnvelope()->getBody());
    try {
        std::ostringstream scratch;
        WXNSmrPtr<SOAPElement> instanceElement = WSManUtil::streamInstance(
            WSManUtil::getMessageContext(reply), body, scratch, *getInstance(), getPropertyList(), false,
            WXNSmrPtr<IWexaClass>(), getClassOrigin(), false, false, false);
        WXNSmrPtr<WSManagementInfo> info = WSManUtil::getMessageContext(mptr_requestSoapMessage)->getWsManInfo();
        SOAPStringPtr dialect = info->getFragmentDialect();
        if (!dialect.IsNull() && !dialect->empty()) {
            SOAPStringPtr expression = info->getFragmentDialectExpression();
            if (!XmlFragmentProcessor::isValidXPathExpression(expression)) {
                std::string prefix;
                std::string ns;
                const std::string subcode =
                    CWSManFaultCode::getSubcodeValue(WSMAN_FAULT_CANNOT_PROCESS_FILTER, prefix, ns);
                throw WSManUtil::createException(reply, subcode, 3, "Cannot filter as requested",
                                                 SOAPDefinitions::SOAP_LOCALE_US, FILTER_FAULT_DETAIL, prefix, ns);
            }
            XmlFragmentProcessor processor(expression, mptr_requestSoapMessage);
            body->substituteChild(instanceElement->getQname()->localNameRef(),
                                  processor.makeXmlFragmentFromXPath(instanceElement));
        }
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        // The status is 0 here: the writer's own failure, with its text.
        throw WSManUtil::createCodeException(reply, WSMAN_FAULT_INTERNAL_ERROR, 3,
                                             WSManUtil::describeCurrentException());
    }
    WSManUtil::streamXml(reply, ostr);
}
