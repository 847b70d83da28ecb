#include "OpenReferenceInstancesOperation.h"

#include "EnumerationOperationSupport.h"
#include "MessageContext.h"
#include "WXNGenericHTTPOStream.h"

OpenReferenceInstancesOperation::OpenReferenceInstancesOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<SOAPMessage>& requestMessage,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth, WXNuint32 contextTimeout)
    : OpenReferenceInstancesOperationBase(opHandlerContext),
      mptr_requestSoapMessage(requestMessage),
      m_contextTimeout(contextTimeout),
      m_optimized(false)
{
    EnumerationOperationSupport::readRequest(requestMessage, [&] { initialize(requestMessage); });
    setAuthorization(auth);
}

OpenReferenceInstancesOperation::~OpenReferenceInstancesOperation() {}

void OpenReferenceInstancesOperation::initialize(WXNSmrPtr<SOAPMessage>& message)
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
    setPropertyList(WSManUtil::toPropertyList(cim->getIncludeResultPropertySet()));
    m_optimized = EnumerationOperationSupport::applyOpenSettings(*this, message, m_contextTimeout);
}

bool OpenReferenceInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenReferenceInstancesOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = response->waitForResponse();
    WSManUtil::EnumContext context(getEnumerationContext(), false,
                                   EnumerationOperationSupport::itemForm(mptr_requestSoapMessage), WXNString(""));
    context.lasting(m_contextTimeout);
    WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> > items =
        EnumerationOperationSupport::objectsOf(response, status == 0 && m_optimized);
    EnumerationOperationSupport::answerEnumerate(
        ostr, *this, getOperationHandlerContext(), mptr_requestSoapMessage, mptr_responseSoapMessage, status, context,
        {m_optimized, false, false, getPropertyList(), "OpenReferenceInstancesOperation::writeResponse"},
        items, &KeptEnumerations::Kept::objects);
}
