#include "PullInstancesWithPathOperation.h"

#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "EndedEnumerations.h"
#include "EnumerationOperationSupport.h"
#include "IWexaClass.h"
#include "MessageContext.h"
#include "PartialXMLPrint.h"
#include "PullReplyStream.h"
#include "SOAPBody.h"
#include "SOAPEnvelope.h"
#include "WSManConstants.h"
#include "WXNGenericHTTPOStream.h"

namespace {

const char* const WRITE_SOURCE = "PullInstancesWithPathOperation::writeResponse";

// The property list the enumeration was opened with (its
// IncludeResultProperty), which the handler hands every Pull; a query
// chooses its properties itself.
template <class Base>
WSManUtil::NameListPtr propertyListOf(const Base& operation)
{
    if constexpr (std::is_base_of<WexaPropertyListOperationBase, Base>::value)
        return operation.getPropertyList();
    else
        return WSManUtil::NameListPtr();
}
// The handler's count is 32 bits wide: a larger MaxElements asks for all.
const int64_t MAX_COUNT = 4294967295LL;

WXNuint32 objectCount(int64_t maxElements)
{
    if (maxElements < 0)
        return 0;
    return static_cast<WXNuint32>(maxElements > MAX_COUNT ? MAX_COUNT : maxElements);
}

}  // namespace

template <class Base>
PulledObjectsOperation<Base>::PulledObjectsOperation(IWexaOperationHandlerContext* opHandlerContext,
                                                     WXNSmrPtr<SOAPMessage>& requestMessage,
                                                     const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : Base(opHandlerContext),
      mptr_requestSoapMessage(requestMessage),
      m_respType(WSManUtil::PULL_RSP),
      m_enumContext("")
{
    EnumerationOperationSupport::readRequest(requestMessage, [&] { initialize(requestMessage); });
    this->setAuthorization(auth);
}

template <class Base>
PulledObjectsOperation<Base>::~PulledObjectsOperation() {}

template <class Base>
void PulledObjectsOperation<Base>::initialize(WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    WXNSmrPtr<WSEnumerationInfo> enumeration = context->getWsEnumerationInfo();
    int64_t maxElements = 0;
    if (!enumeration.IsNull()) {
        const SOAPStringPtr text = enumeration->getEnumerateContext();
        if (text.IsNull())
            throw std::invalid_argument("The Pull request has no EnumerationContext");
        m_enumContext = WXNString(text->data(), text->size());
        maxElements = enumeration->getMaxElements();
    }
    const WSManUtil::EnumContext decoded(m_enumContext);
    WXNSmrPtr<WSManagementInfo> wsman = context->getWsManInfo();
    if (!decoded._xpathExp.isNull() && !wsman.IsNull()) {
        // The enumeration's own fragment applies to every Pull of it.
        wsman->setFragmentDialectExpression(SOAPStringPtr(new SOAPString(decoded._xpathExp.data())));
        wsman->setFragmentDialect(SOAPStringPtr(new SOAPString(WSManConstants::WS_MANAGEMENT_DEFAULT_FILTER_DIALECT)));
    }
    m_respType = decoded.getRespType();
    this->setEnumerationContext(decoded.getOpHandlerContext());
    this->setMaxObjectCount(objectCount(maxElements));
    this->setTotalCountAsked(EnumerationOperationSupport::estimateAsked(message));
}

template <class Base>
void PulledObjectsOperation<Base>::callHandler(const WXNSmrPtr<WexaOperationBase>& self)
{
    if (EndedEnumerations::take(this->getEnumerationContext(), this->getAuthorization())) {
        this->setEndOfSequence(true);
        // Only an open that gave nothing is kept.
        this->setTotalCount(0);
        this->allowComplete();
        return;
    }
    Base::callHandler(self);
}

template <class Base>
bool PulledObjectsOperation<Base>::isValid() const
{
    return this->getErrorCode() == 0;
}

template <class Base>
void PulledObjectsOperation<Base>::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = this->response->waitForResponse();
    try {
        mptr_responseSoapMessage = WSManUtil::makeResponseFromRequest(mptr_requestSoapMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(mptr_requestSoapMessage, WSMAN_FAULT_INTERNAL_ERROR, 3,
                                             WSManUtil::describeCurrentException());
    }
    const WXNSmrPtr<SOAPMessage>& reply = mptr_responseSoapMessage;
    if (status != 0) {
        WXNSmrPtr<WexaBaseException> error = this->getErrorContext();
        WSManUtil::streamFault(reply, status, error, 3);
    }
    PullReplyStream out(ostr);
    try {
        EnumerationOperationSupport::answerEstimate(mptr_requestSoapMessage, reply,
                                                    status == 0 ? this->getTotalCount() : -1);
        PartialXMLPrint printer(mptr_requestSoapMessage, reply->getEnvelope(), m_respType, out, true);
        WXNSmrPtr<MessageContext> replyContext = WSManUtil::getMessageContext(reply);
        const WXNString encoded = WSManUtil::EnumContext(m_enumContext).encode();
        WSManUtil::streamInstances(replyContext, makeDynCast<SOAPElement>(reply->getEnvelope()->getBody()),
                                   this->response, m_respType, printer, propertyListOf<Base>(*this), true,
                                   WXNSmrPtr<IWexaClass>(), false, false, encoded, this->getEndOfSequence());
        out.flush();
    } catch (const SOAPException& e) {
        if (out.mayStillFault(WRITE_SOURCE, WXNString(e.getMsg().c_str())))
            throw;
    } catch (...) {
        const SOAPString text = WSManUtil::describeCurrentException();
        if (out.mayStillFault(WRITE_SOURCE, WXNString(text.c_str())))
            throw WSManUtil::createCodeException(reply, WSMAN_FAULT_INTERNAL_ERROR, 3, text);
    }
}

template class PulledObjectsOperation<PullInstancesWithPathOperationBase>;
template class PulledObjectsOperation<PullInstancesOperationBase>;
