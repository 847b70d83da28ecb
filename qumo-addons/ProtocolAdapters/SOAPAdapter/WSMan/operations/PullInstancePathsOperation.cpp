#include "PullInstancePathsOperation.h"

#include <cstdint>
#include <stdexcept>

#include "EnumerationOperationSupport.h"
#include "IWexaClass.h"
#include "MessageContext.h"
#include "PartialXMLPrint.h"
#include "SOAPBody.h"
#include "SOAPEnvelope.h"
#include "WSManConstants.h"
#include "WXNGenericHTTPOStream.h"

namespace {

const char* const WRITE_SOURCE = "PullInstancePathsOperation::writeResponse";
}  // namespace

PullInstancePathsOperation::PullInstancePathsOperation(IWexaOperationHandlerContext* opHandlerContext,
    WXNSmrPtr<SOAPMessage>& requestMessage, const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : PullInstancePathsOperationBase(opHandlerContext),
      mptr_requestSoapMessage(requestMessage),
      m_respType(WSManUtil::PULL_RSP),
      m_enumContext("")
{
    EnumerationOperationSupport::readRequest(requestMessage, [&] { initialize(requestMessage); });
    setAuthorization(auth);
}

PullInstancePathsOperation::~PullInstancePathsOperation() {}

void PullInstancePathsOperation::initialize(WXNSmrPtr<SOAPMessage>& message)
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
    m_respType = decoded.getRespType();
    setEnumerationContext(decoded.getOpHandlerContext());
    // A larger MaxElements than the handler's 32-bit count asks for all.
    setMaxObjectCount(EnumerationOperationSupport::countWithin(message, static_cast<uint64_t>(maxElements)));
    setTotalCountAsked(EnumerationOperationSupport::estimateAsked(message));
}

void PullInstancePathsOperation::callHandler(const WXNSmrPtr<WexaOperationBase>& self)
{
    if (EnumerationOperationSupport::takeKept(*this, &KeptEnumerations::Kept::names, m_kept))
        PullInstancePathsOperationBase::callHandler(self);
}

bool PullInstancePathsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void PullInstancePathsOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    EnumerationOperationSupport::writePullResponse(ostr, *this, response, mptr_requestSoapMessage,
                                                   mptr_responseSoapMessage, WSManUtil::PULL_ONLY_PATH_RSP,
                                                   WSManUtil::NameListPtr(), WSManUtil::EnumContext(m_enumContext),
                                                   m_kept, &KeptEnumerations::Kept::names, WRITE_SOURCE);
}
