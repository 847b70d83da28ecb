#include "ExecQueryOperation.h"

#include <string>

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "FeedVisitorBase.h"
#include "FilterParamParser.h"
#include "ReadOperationSupport.h"
#include "TavraException.h"
#include "TavraHttpRequest.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"
#include "WexaBaseException.h"

namespace tavra {

namespace {

const char* const InitializeSource = "tavra::ExecQueryOperation::initialize";
const char* const WriteSource = "tavra::ExecQueryOperation::writeResponse";

}  // namespace

ExecQueryOperation::ExecQueryOperation(IWexaOperationHandlerContext* handlerContext,
                                       const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                       const CimOverTavraHttpRequest& mapped)
    : ExecQueryOperationBase(handlerContext, 0), tavraCimRequest(mapped), tok(token),
      opContext(handlerContext)
{
    setAuthorization(token);
    initialize(mapped);
}

ExecQueryOperation::~ExecQueryOperation() {}

void ExecQueryOperation::initialize(const CimOverTavraHttpRequest& mapped)
{
    try {
        setNameSpace(mapped.getNameSpace());
        setFilterQueryLanguage("DMTF:CQL");
        FilterParamParser parser;
        std::string cql;
        const WXNString name = mapped.getClassName();
        const std::string className =
            name.isNull() ? std::string() : std::string(name.data(), name.length());
        if (!parser.parse(mapped.getTavraHttpRequest().getFilter()) ||
            !parser.translateToCqlQuery(className, cql))
            TavraException::throwException(
                InitializeSource,
                "Invalid 'filter' parameter, please check if the syntax and the operation are "
                "correct");
        setFilterQuery(WXNString(cql.c_str()));
    } catch (const WexaBaseException& e) {
        AdapterUtils::log(InitializeSource,
                          "Caught " + e.getType() + "; Code: " +
                              WXNString::itoa(e.getCode()) + "; Msg: " + e.getMessage(),
                          WexaTraceLog::WEXA_ERROR);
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
    if (status != 0) {
        ReadOperationSupport::writeErrorDocument(tavraCimRequest, ostr, status,
                                                 ReadOperationSupport::recordedMessage(*this));
        return;
    }
    visitors::VisitorConfig config(ostr, tavraCimRequest);
    config.setOpHandlerContext(opContext);
    config.setWXNSocket(ostr.getSocket());
    config.setTok(tok);
    ReadOperationSupport::render(tavraCimRequest, config, ostr, *this, WriteSource,
                                 [&](visitors::TavraVisitor& visitor) {
                                     visitors::FeedVisitorBase::visitResultsAsCopies(*this, visitor);
                                 });
}

}  // namespace tavra
