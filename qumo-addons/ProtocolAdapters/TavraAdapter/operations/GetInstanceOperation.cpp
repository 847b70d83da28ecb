#include "GetInstanceOperation.h"

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "ETagMatcher.h"
#include "ReadOperationSupport.h"
#include "TavraVisitor.h"
#include "TavraWexaObject.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPCodes.h"

namespace tavra {

namespace {

const char* const WriteSource = "cimxmlpa::GetInstanceOperation::writeResponse";

}  // namespace

GetInstanceOperation::GetInstanceOperation(IWexaOperationHandlerContext* handlerContext,
                                           const WXNSmrPtr<qumo::security::ISecurityToken>& tok,
                                           const CimOverTavraHttpRequest& mapped)
    : WexaGetInstanceOperationBase(handlerContext), request(mapped), token(tok),
      context(handlerContext)
{
    initialize(mapped);
    setAuthorization(tok);
}

GetInstanceOperation::~GetInstanceOperation() {}

void GetInstanceOperation::initialize(const CimOverTavraHttpRequest& mapped)
{
    setNameSpace(mapped.getNameSpace());
    const WXNString className = mapped.getClassName();
    if (className.isNull())
        setErrorCode(4);
    setClassName(className);
    WXNSmrPtr<IWexaInstanceName> name = mapped.getInstanceName();
    if (name.IsNull() || name->isClass()) {
        setErrorCode(4);
        return;
    }
    setName(name);
    setPropertyList(ReadOperationSupport::requestedProperties(mapped));
}

bool GetInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void GetInstanceOperation::writeError(WXNGenericHTTPOStream& ostr, int status)
{
    WXNString message = ReadOperationSupport::recordedMessage(*this);
    if (status == 0)
        message = "CIMOM returned CIM_SUCCESS but failed to supply an instance for " +
                  getName()->toString();
    ReadOperationSupport::writeErrorDocument(request, ostr, status, message);
    setErrorCode(1);
    AdapterUtils::log(WriteSource, message, WexaTraceLog::WEXA_ERROR);
}

void GetInstanceOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = getErrorCode();
    WXNSmrPtr<IWexaObject> found = getInstance();
    if (status != 0 || found.IsNull()) {
        writeError(ostr, status);
        return;
    }
    ETagMatcher matcher(request, WXNHTTPCodes::IfNoneMatch);
    if (matcher.match(*found)) {
        matcher.setResponseEtag(matcher.calculateETag(*found));
        matcher.sendHttpNotModified();
        return;
    }
    visitors::VisitorConfig config(ostr, request);
    config.setOpHandlerContext(context);
    config.setWXNSocket(ostr.getSocket());
    config.setTok(token);
    config.setPropertyList(getPropertyList());
    ReadOperationSupport::render(request, config, ostr, *this, WriteSource,
                                 [&](visitors::TavraVisitor& visitor) {
                                     visitors::TavraWexaObject wrapped(*found);
                                     wrapped.accept(visitor);
                                 });
}

}  // namespace tavra
