#include "GetTypesOperation.h"

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "IWexaGetClassOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "LocalGetClassOperation.h"
#include "ReadOperationSupport.h"
#include "TavraHttpRequest.h"
#include "TavraVisitor.h"
#include "TavraWexaClass.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNSmrPtr.h"

namespace {

const char* const WriteSource = "cimxmlpa::GetTypesOperation::writeResponse";

}  // namespace

GetTypesOperation::GetTypesOperation(IWexaOperationHandlerContext* handlerContext,
                                     const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                     const CimOverTavraHttpRequest& mapped)
    : WexaGetClassOperationBase(handlerContext), request(mapped), context(handlerContext)
{
    initialize(mapped);
    setAuthorization(token);
}

GetTypesOperation::~GetTypesOperation() {}

void GetTypesOperation::initialize(const CimOverTavraHttpRequest& mapped)
{
    setNameSpace(mapped.getNameSpace());
    setClassName(mapped.getClassName());
    // The check read wants the bare class; the rendered one is read again.
    setLocalOnly(false);
    setIncludeQualifiers(false);
    setClassOrigin(false);
}

bool GetTypesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void GetTypesOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = getErrorCode();
    if (status != 0 || getClass().IsNull()) {
        WXNString message = tavra::ReadOperationSupport::recordedMessage(*this);
        if (status == 0)
            message = "CIMOM returned CIM_SUCCESS but failed to supply class for ";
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
            WXNSmrPtr<qumo::LocalGetClassOperation> local(new qumo::LocalGetClassOperation(
                getNameSpace(), getAuthorization(), getClassName(), true, true, false));
            WXNSmrPtr<IWexaGetClassOperation> asGetClass;
            ForceCopySmrPtr(asGetClass, local);
            context->getOperationHandler().handleGetClass(asGetClass);
            WXNSmrPtr<IWexaClass> cls = local->getClass();
            tavra::visitors::TavraWexaClass(cls).accept(visitor);
            if (!request.getTavraHttpRequest().getHierarchy())
                return;
            WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > ancestors = cls->getClassHierarchy();
            if (ancestors.IsNull())
                return;
            WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*ancestors);
            while (it())
                tavra::visitors::TavraWexaClass(it.key()).accept(visitor);
        });
}
