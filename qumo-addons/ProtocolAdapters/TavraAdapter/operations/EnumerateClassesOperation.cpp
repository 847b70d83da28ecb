#include "EnumerateClassesOperation.h"

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "IWexaEnumerateClassesOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "LocalEnumerateClassesOperation.h"
#include "ReadOperationSupport.h"
#include "TavraVisitor.h"
#include "TavraWexaClass.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"

namespace {

const char* const WriteSource = "cimxmlpa::EnumerateClassesOperation::writeResponse";

}  // namespace

EnumerateClassesOperation::EnumerateClassesOperation(
    IWexaOperationHandlerContext* handlerContext,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token, const CimOverTavraHttpRequest& mapped)
    : WexaEnumerateClassesOperationBase(handlerContext), request(mapped), context(handlerContext)
{
    initialize(mapped);
    setAuthorization(token);
}

EnumerateClassesOperation::~EnumerateClassesOperation() {}

void EnumerateClassesOperation::initialize(const CimOverTavraHttpRequest& mapped)
{
    setNameSpace(mapped.getNameSpace());
    // The check enumeration wants only the root classes, bare.
    setDeepInheritance(false);
    setLocalOnly(false);
    setIncludeQualifiers(false);
    setClassOrigin(false);
}

bool EnumerateClassesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void EnumerateClassesOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = getErrorCode();
    if (status != 0) {
        const WXNString message = tavra::ReadOperationSupport::recordedMessage(*this);
        tavra::ReadOperationSupport::writeErrorDocument(request, ostr, status, message);
        setErrorCode(1);
        AdapterUtils::log(WriteSource, message, WexaTraceLog::WEXA_ERROR);
        return;
    }
    tavra::visitors::VisitorConfig config(ostr, request);
    config.setWXNSocket(ostr.getSocket());
    config.setOpHandlerContext(context);
    tavra::ReadOperationSupport::render(
        request, config, ostr, *this, WriteSource, [&](tavra::visitors::TavraVisitor& visitor) {
            WXNSmrPtr<qumo::LocalEnumerateClassesOperation> local(
                new qumo::LocalEnumerateClassesOperation(getNameSpace(), getAuthorization(), "",
                                                         true, false));
            WXNSmrPtr<IWexaEnumerateClassesOperation> asEnumerate;
            ForceCopySmrPtr(asEnumerate, local);
            context->getOperationHandler().handleEnumerateClasses(asEnumerate);
            // A failed enumeration ends the list with what came before it.
            while (local->hasNext())
                tavra::visitors::TavraWexaClass(local->next()).accept(visitor);
        });
}
