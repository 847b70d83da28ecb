#include "OpenQueryInstancesOperation.h"

#include "EnumerationOperationSupport.h"
#include "MessageContext.h"
#include "WXNGenericHTTPOStream.h"

OpenQueryInstancesOperation::OpenQueryInstancesOperation(IWexaOperationHandlerContext* opHandlerContext,
                                                         WXNSmrPtr<SOAPMessage>& requestMessage,
                                                         const WXNSmrPtr<qumo::security::ISecurityToken>& auth,
                                                         WXNuint32 contextTimeout)
    : OpenQueryInstancesOperationBase(opHandlerContext),
      mptr_requestSoapMessage(requestMessage),
      m_contextTimeout(contextTimeout),
      m_optimized(false)
{
    EnumerationOperationSupport::readRequest(requestMessage, [&] { initialize(requestMessage); });
    setAuthorization(auth);
}

OpenQueryInstancesOperation::~OpenQueryInstancesOperation() {}

void OpenQueryInstancesOperation::initialize(WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    setNameSpace(WSManUtil::soapStringPtrToWXNString(context->getCimNameSpace()));
    WXNSmrPtr<WSManagementInfo> wsmaninfo = context->getWsManInfo();
    setClassName(WSManUtil::soapStringPtrToWXNString(wsmaninfo->getTargetCIMClass()));
    // The adapter keeps the Filter's text where a fragment's would be.
    const SOAPStringPtr text = wsmaninfo->getFragmentDialectExpression();
    const WXNString query = text.IsNull() ? WXNString("") : WXNString(text->data(), text->size());
    setFilterQueryLanguage("DMTF:CQL");
    if (query.length() == 0) {
        setErrorCode(4);
        return;
    }
    setFilterQuery(query);
    m_optimized = EnumerationOperationSupport::applyOpenSettings(*this, message, m_contextTimeout);
}

bool OpenQueryInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenQueryInstancesOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = response->waitForResponse();
    WSManUtil::EnumContext context(getEnumerationContext(), false,
                                   EnumerationOperationSupport::itemForm(mptr_requestSoapMessage), WXNString(""));
    context.lasting(m_contextTimeout).asQuery();
    WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> > items;
    items.response = response;
    EnumerationOperationSupport::answerEnumerate(
        ostr, *this, getOperationHandlerContext(), mptr_requestSoapMessage, mptr_responseSoapMessage, status, context,
        {m_optimized, true, false, WSManUtil::NameListPtr(), "OpenQueryInstancesOperation::writeResponse"}, items,
        &KeptEnumerations::Kept::objects);
}
