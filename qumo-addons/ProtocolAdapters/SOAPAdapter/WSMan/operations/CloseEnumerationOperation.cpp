#include "CloseEnumerationOperation.h"

#include <stdexcept>

#include "KeptEnumerations.h"
#include "EnumerationOperationSupport.h"
#include "MessageContext.h"
#include "WSManUtil.h"
#include "WXNGenericHTTPOStream.h"

CloseEnumerationOperation::CloseEnumerationOperation(IWexaOperationHandlerContext* opHandlerContext,
                                                     WXNSmrPtr<SOAPMessage>& requestMessage,
                                                     const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : CloseEnumerationOperationBase(opHandlerContext, WXNString("")), mptr_requestSoapMessage(requestMessage)
{
    EnumerationOperationSupport::readRequest(requestMessage, [&] { initialize(requestMessage); });
    setAuthorization(auth);
}

CloseEnumerationOperation::~CloseEnumerationOperation() {}

void CloseEnumerationOperation::initialize(WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<WSEnumerationInfo> enumeration = WSManUtil::getMessageContext(message)->getWsEnumerationInfo();
    if (enumeration.IsNull())
        return;
    const SOAPStringPtr text = enumeration->getEnumerateContext();
    if (text.IsNull())
        throw std::invalid_argument("The Release request has no EnumerationContext");
    setEnumerationContext(WSManUtil::EnumContext(WXNString(text->data(), text->size())).getOpHandlerContext());
}

void CloseEnumerationOperation::callHandler(const WXNSmrPtr<WexaOperationBase>& self)
{
    // What the adapter kept goes with the context; the handler knows no
    // context whose sequence ended.
    KeptEnumerations::Kept kept;
    if (KeptEnumerations::take(getEnumerationContext(), getAuthorization(), kept) == KeptEnumerations::TAKEN &&
        kept.ended)
        return;
    CloseEnumerationOperationBase::callHandler(self);
}

bool CloseEnumerationOperation::isValid() const
{
    return getErrorCode() == 0;
}

void CloseEnumerationOperation::writeResponse(WXNGenericHTTPOStream& ostr)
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
        WSManUtil::streamFault(mptr_responseSoapMessage, status, error, 4);
    }
    WSManUtil::streamXml(mptr_responseSoapMessage, ostr);
}
