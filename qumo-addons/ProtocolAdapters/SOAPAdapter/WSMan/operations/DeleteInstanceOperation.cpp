#include "DeleteInstanceOperation.h"

#include "CWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "MessageContext.h"
#include "WSManUtil.h"
#include "WXNGenericHTTPOStream.h"

DeleteInstanceOperation::DeleteInstanceOperation(IWexaOperationHandlerContext* context,
                                                 WXNSmrPtr<SOAPMessage>& requestMessage,
                                                 const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaDeleteInstanceOperationBase(context), mptr_requestSoapMessage(requestMessage)
{
    try {
        initialize(requestMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(requestMessage, WSMAN_FAULT_INVALID_PARAMETER, 3,
                                             WSManUtil::describeCurrentException());
    }
    setAuthorization(token);
}

DeleteInstanceOperation::~DeleteInstanceOperation() {}

void DeleteInstanceOperation::initialize(WXNSmrPtr<SOAPMessage>& requestMessage)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(requestMessage);
    WXNSmrPtr<WSManagementInfo> info = context->getWsManInfo();
    setNameSpace(WSManUtil::soapStringPtrToWXNString(context->getCimNameSpace()));
    const WXNString className = WSManUtil::soapStringPtrToWXNString(info->getTargetCIMClass());
    setClassName(className);
    if (className.isNull()) {
        setErrorCode(4);
        return;
    }
    WXNSmrPtr<IWexaInstanceName> name(new CWexaInstanceName(
        className, WSManUtil::wsmanSelectorSetToPropertyList(info), WXNSmrPtr<IWexaNameSpacePath>()));
    WSManUtil::checkSelectorNames(requestMessage, true);
    if (name->isClass()) {
        setErrorCode(4);
        return;
    }
    setInstanceName(name);
}

bool DeleteInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void DeleteInstanceOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = getErrorCode();
    try {
        mptr_responseSoapMessage = WSManUtil::makeResponseFromRequest(mptr_requestSoapMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(mptr_requestSoapMessage, WSMAN_FAULT_INTERNAL_ERROR, 4,
                                             WSManUtil::describeCurrentException());
    }
    if (status != 0) {
        WXNSmrPtr<WexaBaseException> error = getErrorContext();
        WSManUtil::streamFault(mptr_responseSoapMessage, status, error, 3);
    }
    WSManUtil::streamXml(mptr_responseSoapMessage, ostr);
}
