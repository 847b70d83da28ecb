#include "OpenAssociatorInstancesOperation.h"

#include "EnumerationOperationSupport.h"
#include "MessageContext.h"
#include "WXNGenericHTTPOStream.h"

OpenAssociatorInstancesOperation::OpenAssociatorInstancesOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<SOAPMessage>& requestMessage,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth, WXNuint32 contextTimeout)
    : OpenAssociatorInstancesOperationBase(opHandlerContext),
      mptr_requestSoapMessage(requestMessage),
      m_contextTimeout(contextTimeout),
      m_optimized(false)
{
    EnumerationOperationSupport::readRequest(requestMessage, [&] { initialize(requestMessage); });
    setAuthorization(auth);
}

OpenAssociatorInstancesOperation::~OpenAssociatorInstancesOperation() {}

void OpenAssociatorInstancesOperation::initialize(WXNSmrPtr<SOAPMessage>& message)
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
    setAssociationClass(WSManUtil::soapStringPtrToWXNString(cim->getAssociationClassName()));
    setResultClass(WSManUtil::soapStringPtrToWXNString(cim->getResultClassName()));
    setRole(WSManUtil::soapStringPtrToWXNString(cim->getRole()));
    setResultRole(WSManUtil::soapStringPtrToWXNString(cim->getResultRole()));
    setPropertyList(WSManUtil::toPropertyList(cim->getIncludeResultPropertySet()));
    m_optimized = EnumerationOperationSupport::applyOpenSettings(*this, message, m_contextTimeout);
}

bool OpenAssociatorInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenAssociatorInstancesOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = response->waitForResponse();
    WSManUtil::EnumContext context(getEnumerationContext(), false,
                                   EnumerationOperationSupport::itemForm(mptr_requestSoapMessage), WXNString(""));
    context.lasting(m_contextTimeout);
    WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> > items =
        EnumerationOperationSupport::objectsOf(response, status == 0 && m_optimized);
    EnumerationOperationSupport::answerEnumerate(
        ostr, *this, getOperationHandlerContext(), mptr_requestSoapMessage, mptr_responseSoapMessage, status, context,
        {m_optimized, false, false, getPropertyList(), "OpenAssociatorInstancesOperation::writeResponse"},
        items, &KeptEnumerations::Kept::objects);
}
