#include "ExecQueryOperation.h"

#include "AdapterUtils.h"
#include "CWSManFaultCode.h"
#include "EnumerationOperationSupport.h"
#include "IWexaClass.h"
#include "MessageContext.h"
#include "PartialXMLPrint.h"
#include "PullReplyStream.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "WSManConstants.h"
#include "WSManUtil.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNQL_Query.h"
#include "WexaBaseException.h"

namespace {

const char* const INIT_SOURCE = "ExecQueryOperation::initialize";
const char* const WRITE_SOURCE = "ExecQueryOperation::writeResponse";
const char* const CONTEXT_OBJ_AND_EPR = "O_X_ObjAndEPR_";
const char* const CONTEXT_EPR_ONLY = "O_X_EPROnly_";
const char* const CONTEXT_OBJECT = "X_X_XXXX_";

}  // namespace

ExecQueryOperation::ExecQueryOperation(IWexaOperationHandlerContext* context, WXNSmrPtr<SOAPMessage>& requestMessage,
                                       const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : ExecQueryOperationBase(context, 0), mptr_requestSoapMessage(requestMessage), m_enumContext(""),
      m_isSelectAll(false)
{
    setAuthorization(token);
    initialize(requestMessage);
}

ExecQueryOperation::~ExecQueryOperation() {}

void ExecQueryOperation::initialize(WXNSmrPtr<SOAPMessage>& requestMessage)
{
    try {
        WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(requestMessage);
        WXNSmrPtr<WSManagementInfo> info = context->getWsManInfo();
        setNameSpace(WSManUtil::soapStringPtrToWXNString(context->getCimNameSpace()));
        // A request without a Filter has no text here: dereferencing the
        // null pointer raises the base exception handled below.
        const SOAPString& text = *info->getFragmentDialectExpression();
        const WXNString query(text.data(), text.size());
        if (query.length() > 0) {
            setFilterQuery(query);
        } else {
            // The client's mistake: its fault is logged where it is answered.
            AdapterUtils::log(INIT_SOURCE, "Missing Query parameter.", WexaTraceLog::WEXA_TRACE);
            setErrorCode(4);
        }
        setFilterQueryLanguage("DMTF:CQL");
        const SOAPStringPtr mode = info->getEnumerationMode();
        if (!mode.IsNull() && *mode == WSManConstants::WS_MANAGEMENT_ENUMERATION_OBJ_AND_EPR)
            m_enumContext = CONTEXT_OBJ_AND_EPR;
        else if (!mode.IsNull() && *mode == WSManConstants::WS_MANAGEMENT_ENUMERATION_EPR)
            m_enumContext = CONTEXT_EPR_ONLY;
        else
            m_enumContext = CONTEXT_OBJECT;
    } catch (const WexaBaseException& e) {
        AdapterUtils::log(INIT_SOURCE,
                          "Caught " + e.getType() + "; Code: " + WXNString::itoa(e.getCode(), 10) +
                              "; Msg: " + e.getMessage(),
                          WexaTraceLog::WEXA_TRACE);
        setErrorCode(1);
    }
}

void ExecQueryOperation::setErrorCode(int code)
{
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 14:
    case 16:
        ExecQueryOperationBase::setErrorCode(code);
        break;
    default:
        ExecQueryOperationBase::setErrorCode(1);
        break;
    }
}

bool ExecQueryOperation::isValid() const
{
    return getErrorCode() == 0;
}

void ExecQueryOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = response->waitForResponse();
    WXNSmrPtr<SOAPMessage> reply;
    try {
        reply = WSManUtil::makeResponseFromRequest(mptr_requestSoapMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(mptr_requestSoapMessage, WSMAN_FAULT_INTERNAL_ERROR, 3,
                                             WSManUtil::describeCurrentException());
    }
    if (status != 0) {
        WXNSmrPtr<WexaBaseException> error = getErrorContext();
        WSManUtil::streamFault(reply, status, error, 3);
    }
    PullReplyStream out(ostr);
    EnumerationOperationSupport::streamReply(out, reply, WRITE_SOURCE, [&] {
        WXNSmrPtr<SOAPElement> body = makeDynCast<SOAPElement>(reply->getEnvelope()->getBody());
        const WSManUtil::EnumContext decoded(m_enumContext);
        WXNSmrPtr<MessageContext> replyContext = WSManUtil::getMessageContext(reply);
        replyContext->getWsManInfo()->setOptimizeEnumeration(true);
        PartialXMLPrint printer(mptr_requestSoapMessage, reply->getEnvelope(), decoded.getRespType(), out,
                                !m_isSelectAll);
        // All at once: no context to pull the rest from.
        WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> > items;
        items.response = response;
        WSManUtil::streamInstances(replyContext, body, items, decoded.getRespType(), printer,
                                   WSManUtil::NameListPtr(), true, WXNSmrPtr<IWexaClass>(), false, false,
                                   decoded.encode(), true, false);
        if (printer.full())
            WSManUtil::refuseOversizeReply(reply, printer.limit(), printer.refusedLength(), false);
    });
}

void ExecQueryOperation::sendException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text, int code,
                                       const SOAPString& detailURI, int senderOrReceiver) const
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(static_cast<WSManFaultCode>(code), prefix, ns);
    throw WSManUtil::createException(message, subcode, senderOrReceiver, text, SOAPDefinitions::SOAP_LOCALE_US,
                                     detailURI, prefix, ns);
}

WXNSmrPtr<WXNQL_Executable> ExecQueryOperation::getSelectList(const WXNSmrPtr<WXNQL_Executable>& query) const
{
    WXNSmrPtr<WXNQL_Query> parsed = makeDynCast<WXNQL_Query>(query);
    return parsed.IsNull() ? WXNSmrPtr<WXNQL_Executable>() : parsed->getSelectList();
}

WXNQL_SelectList::EntryList ExecQueryOperation::getAggregateList(const WXNSmrPtr<WXNQL_Executable>& query) const
{
    WXNSmrPtr<WXNQL_SelectList> list = makeDynCast<WXNQL_SelectList>(getSelectList(query));
    return list.IsNull() ? WXNQL_SelectList::EntryList() : list->getSelectedEntries();
}

bool ExecQueryOperation::isAggregateResult(const WXNSmrPtr<WXNQL_Executable>& query) const
{
    WXNSmrPtr<WXNQL_SelectList> list = makeDynCast<WXNQL_SelectList>(getSelectList(query));
    return !list.IsNull() && list->AreAllEntriesAggregates();
}
