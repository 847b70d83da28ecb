#include "PullInstancePathsOperation.h"

#include <cstdint>
#include <stdexcept>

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

const char* const WRITE_SOURCE = "PullInstancePathsOperation::writeResponse";
// The handler's count is 32 bits wide: a larger MaxElements asks for all.
const int64_t MAX_COUNT = 4294967295LL;

WXNuint32 objectCount(int64_t maxElements)
{
    if (maxElements < 0)
        return 0;
    return static_cast<WXNuint32>(maxElements > MAX_COUNT ? MAX_COUNT : maxElements);
}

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
    setMaxObjectCount(objectCount(maxElements));
    setTotalCountAsked(EnumerationOperationSupport::estimateAsked(message));
}

void PullInstancePathsOperation::callHandler(const WXNSmrPtr<WexaOperationBase>& self)
{
    if (EndedEnumerations::take(getEnumerationContext(), getAuthorization())) {
        setEndOfSequence(true);
        // Only an open that gave nothing is kept.
        setTotalCount(0);
        allowComplete();
        return;
    }
    PullInstancePathsOperationBase::callHandler(self);
}

bool PullInstancePathsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void PullInstancePathsOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = response->waitForResponse();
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
        WXNSmrPtr<WexaBaseException> error = getErrorContext();
        WSManUtil::streamFault(reply, status, error, 3);
    }
    PullReplyStream out(ostr);
    try {
        EnumerationOperationSupport::answerEstimate(mptr_requestSoapMessage, reply,
                                                    status == 0 ? getTotalCount() : -1);
        // Items are bare EPRs whatever form a foreign context names.
        PartialXMLPrint printer(mptr_requestSoapMessage, reply->getEnvelope(), WSManUtil::PULL_ONLY_PATH_RSP, out,
                                true);
        const WXNString encoded = WSManUtil::EnumContext(m_enumContext).encode();
        WXNSmrPtr<MessageContext> replyContext = WSManUtil::getMessageContext(reply);
        WSManUtil::streamInstanceNames(replyContext, makeDynCast<SOAPElement>(reply->getEnvelope()->getBody()),
                                       response, WSManUtil::PULL_RSP, printer, encoded, getEndOfSequence());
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
