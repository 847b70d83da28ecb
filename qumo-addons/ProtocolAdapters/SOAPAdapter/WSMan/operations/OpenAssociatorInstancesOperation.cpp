#include "OpenAssociatorInstancesOperation.h"

#include "EnumerationOperationSupport.h"
#include "MessageContext.h"
#include "WXNGenericHTTPOStream.h"

OpenAssociatorInstancesOperation::OpenAssociatorInstancesOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<SOAPMessage>& requestMessage,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth, WXNuint32 contextTimeout)
    : OpenAssociatorInstancesOperationBase(opHandlerContext),
      mptr_requestSoapMessage(requestMessage),
      m_contextTimeout(contextTimeout)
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
    // 0 (no setting readable) leaves the handler's default, so an
    // abandoned enumeration still ends.
    setTotalCountAsked(EnumerationOperationSupport::estimateAsked(message));
    if (m_contextTimeout != 0)
        setOperationTimeout(m_contextTimeout);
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
    EnumerationOperationSupport::writeEnumerateResponse(ostr, mptr_requestSoapMessage, mptr_responseSoapMessage,
                                                        status, getErrorContext(), false, context,
                                                        {getEndOfSequence(), getAuthorization(), m_contextTimeout,
                                                         getTotalCount()});
}
