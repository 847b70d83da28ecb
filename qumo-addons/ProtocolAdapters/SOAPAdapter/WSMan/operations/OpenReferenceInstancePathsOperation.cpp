#include "OpenReferenceInstancePathsOperation.h"

#include "EnumerationOperationSupport.h"
#include "MessageContext.h"
#include "WXNGenericHTTPOStream.h"

OpenReferenceInstancePathsOperation::OpenReferenceInstancePathsOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<SOAPMessage>& requestMessage,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth, WXNuint32 contextTimeout)
    : OpenReferenceInstancePathsOperationBase(opHandlerContext),
      mptr_requestSoapMessage(requestMessage),
      m_contextTimeout(contextTimeout),
      m_optimized(false)
{
    EnumerationOperationSupport::readRequest(requestMessage, [&] { initialize(requestMessage); });
    setAuthorization(auth);
}

OpenReferenceInstancePathsOperation::~OpenReferenceInstancePathsOperation() {}

void OpenReferenceInstancePathsOperation::initialize(WXNSmrPtr<SOAPMessage>& message)
{
    const EnumerationOperationSupport::Source source = EnumerationOperationSupport::readSource(message);
    setNameSpace(source.nameSpace);
    if (source.className.isNull() || source.instance.IsNull()) {
        setErrorCode(4);
        return;
    }
    setClassName(source.className);
    setSourceInstance(source.instance);
    WXNSmrPtr<WSManCimInfo> cim = WSManUtil::getMessageContext(message)->getWSManCimInfo();
    setResultClass(WSManUtil::soapStringPtrToWXNString(cim->getResultClassName()));
    setRole(WSManUtil::soapStringPtrToWXNString(cim->getRole()));
    m_optimized = EnumerationOperationSupport::applyOpenSettings(*this, message, m_contextTimeout);
}

bool OpenReferenceInstancePathsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenReferenceInstancePathsOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = response->waitForResponse();
    WSManUtil::EnumContext context(getEnumerationContext(), true, WSManUtil::PULL_ONLY_PATH_RSP, WXNString(""));
    context.lasting(m_contextTimeout);
    WSManUtil::ReplyItems<WXNSmrPtr<IWexaInstanceName> > items;
    items.response = response;
    EnumerationOperationSupport::answerEnumerate(
        ostr, *this, getOperationHandlerContext(), mptr_requestSoapMessage, mptr_responseSoapMessage, status, context,
        {m_optimized, false, false, WSManUtil::NameListPtr(), "OpenReferenceInstancePathsOperation::writeResponse"},
        items, &KeptEnumerations::Kept::names);
}
