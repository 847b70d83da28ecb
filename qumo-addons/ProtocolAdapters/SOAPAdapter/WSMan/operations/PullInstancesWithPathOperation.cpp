#include "PullInstancesWithPathOperation.h"

#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "EnumerationOperationSupport.h"
#include "IWexaClass.h"
#include "MessageContext.h"
#include "PartialXMLPrint.h"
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
    // A larger MaxElements than the handler's 32-bit count asks for all.
    this->setMaxObjectCount(EnumerationOperationSupport::countWithin(message, static_cast<uint64_t>(maxElements)));
    this->setTotalCountAsked(EnumerationOperationSupport::estimateAsked(message));
}

template <class Base>
void PulledObjectsOperation<Base>::callHandler(const WXNSmrPtr<WexaOperationBase>& self)
{
    if (EnumerationOperationSupport::takeKept(*this, &KeptEnumerations::Kept::objects, m_kept))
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
    EnumerationOperationSupport::writePullResponse(ostr, *this, this->response, mptr_requestSoapMessage,
                                                   mptr_responseSoapMessage, m_respType, propertyListOf<Base>(*this),
                                                   WSManUtil::EnumContext(m_enumContext), m_kept,
                                                   &KeptEnumerations::Kept::objects, WRITE_SOURCE);
}

template class PulledObjectsOperation<PullInstancesWithPathOperationBase>;
template class PulledObjectsOperation<PullInstancesOperationBase>;
