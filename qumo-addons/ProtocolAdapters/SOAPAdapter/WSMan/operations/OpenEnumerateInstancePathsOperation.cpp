#include "OpenEnumerateInstancePathsOperation.h"

#include "EnumerationOperationSupport.h"
#include "MessageContext.h"
#include "WXNGenericHTTPOStream.h"

OpenEnumerateInstancePathsOperation::OpenEnumerateInstancePathsOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<SOAPMessage>& requestMessage,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth, WXNuint32 contextTimeout)
    : OpenEnumerateInstancePathsOperationBase(opHandlerContext),
      mptr_requestSoapMessage(requestMessage),
      m_contextTimeout(contextTimeout),
      m_optimized(false)
{
    EnumerationOperationSupport::readRequest(requestMessage, [&] { initialize(requestMessage); });
    setAuthorization(auth);
}

OpenEnumerateInstancePathsOperation::~OpenEnumerateInstancePathsOperation() {}

void OpenEnumerateInstancePathsOperation::initialize(WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    setNameSpace(WSManUtil::soapStringPtrToWXNString(context->getCimNameSpace()));
    const WXNString className = WSManUtil::soapStringPtrToWXNString(context->getWsManInfo()->getTargetCIMClass());
    if (className.isNull()) {
        setErrorCode(4);
        return;
    }
    setClassName(className);
    m_optimized = EnumerationOperationSupport::applyOpenSettings(*this, message, m_contextTimeout);
}

bool OpenEnumerateInstancePathsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenEnumerateInstancePathsOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = response->waitForResponse();
    WSManUtil::EnumContext context(getEnumerationContext(), true, WSManUtil::PULL_ONLY_PATH_RSP, WXNString(""));
    context.lasting(m_contextTimeout);
    WSManUtil::ReplyItems<WXNSmrPtr<IWexaInstanceName> > items;
    items.response = response;
    EnumerationOperationSupport::answerEnumerate(
        ostr, *this, getOperationHandlerContext(), mptr_requestSoapMessage, mptr_responseSoapMessage, status, context,
        {m_optimized, false, false, WSManUtil::NameListPtr(), "OpenEnumerateInstancePathsOperation::writeResponse"},
        items, &KeptEnumerations::Kept::names);
}
