#include "EnumerateInstancesOperation.h"

#include "CimOverTavraHttpRequest.h"
#include "FeedVisitorBase.h"
#include "ReadOperationSupport.h"
#include "TavraHttpRequest.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"

namespace tavra {

namespace {

const char* const WriteSource = "cimxmlpa::EnumerateInstancesOperation::writeResponse";

}  // namespace

EnumerateInstancesOperation::EnumerateInstancesOperation(
    IWexaOperationHandlerContext* handlerContext,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token, const CimOverTavraHttpRequest& mapped)
    : WexaEnumerateInstancesOperationBase(handlerContext, 0), tavraCimRequest(mapped), tok(token),
      opContext(handlerContext)
{
    initialize(mapped);
    setAuthorization(token);
}

EnumerateInstancesOperation::~EnumerateInstancesOperation() {}

void EnumerateInstancesOperation::initialize(const CimOverTavraHttpRequest& mapped)
{
    setNameSpace(mapped.getNameSpace());
    const WXNString className = mapped.getClassName();
    if (className.isNull() || className.length() == 0)
        setErrorCode(4);
    setClassName(className);
    setPropertyList(ReadOperationSupport::requestedProperties(mapped));
    const TavraHttpRequest& parsed = mapped.getTavraHttpRequest();
    WXNString value;
    setClassOrigin(parsed.getParameter("includeclassorigin", value) &&
                   value.equalsIgnoreCase("TRUE"));
    value = WXNString();
    setDeepInheritance(!(parsed.getParameter("deepinheritance", value) &&
                         value.equalsIgnoreCase("FALSE")));
}

bool EnumerateInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void EnumerateInstancesOperation::writeResponse(WXNGenericHTTPOStream& ostr)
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
    config.setPropertyList(getPropertyList());
    ReadOperationSupport::render(tavraCimRequest, config, ostr, *this, WriteSource,
                                 [&](visitors::TavraVisitor& visitor) {
                                     visitors::FeedVisitorBase::visitResultsAsCopies(*this, visitor);
                                 });
}

}  // namespace tavra
