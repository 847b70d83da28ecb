#include "CloseEnumerationOperationBase.h"

#include "AdapterUtils.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "OperationHandlerCall.h"
#include "WXNCIMStrings.h"
#include "WXNHTTPUtil.h"

namespace {

// The close that ends an enumeration whose reply could not go on: run
// straight through the handler, it answers nobody.
class AbandonedEnumerationClose : public CloseEnumerationOperationBase {
public:
    AbandonedEnumerationClose(IWexaOperationHandlerContext* context, const WXNString& enumeration)
        : CloseEnumerationOperationBase(context, enumeration)
    {
    }
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}
};

}  // namespace

CloseEnumerationOperationBase::CloseEnumerationOperationBase(
    IWexaOperationHandlerContext* opHandlerContext, const WXNString& enumerationContext)
    : WexaOperationBase(opHandlerContext), EnumerationContextOperationBase()
{
    setOperationName(WXNCIMStrings::CLOSEENUMERATION);
    setEnumerationContext(enumerationContext);
}

CloseEnumerationOperationBase::~CloseEnumerationOperationBase() {}

void CloseEnumerationOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>& opBase)
{
    callOperationHandler(getOperationHandlerContext(), opBase,
                         &IWexaOperationHandler::handleCloseEnumeration);
}

void CloseEnumerationOperationBase::closeFor(IWexaOperationHandlerContext* handlerContext, const WexaOperationBase& op,
                                             const WXNString& context, const char* source)
{
    if (handlerContext == nullptr || context.length() == 0)
        return;
    const WXNString what = "Cannot close enumeration context " + WXNHTTPUtil::forLog(context) + ": ";
    try {
        WXNSmrPtr<AbandonedEnumerationClose> close(new AbandonedEnumerationClose(handlerContext, context));
        close->setNameSpace(op.getNameSpace());
        close->setAuthorization(op.getAuthorization());
        WXNSmrPtr<ICloseEnumerationOperation> typed;
        CopySmrPtr(typed, close);
        handlerContext->getOperationHandler().handleCloseEnumeration(typed);
        const WXNSmrPtr<WexaBaseException> failure = close->getErrorContext();
        if (!failure.IsNull())
            AdapterUtils::log(source, what + failure->getMessage(), WexaTraceLog::WEXA_ERROR);
    } catch (const WexaBaseException& e) {
        AdapterUtils::log(source, what + e.getMessage(), WexaTraceLog::WEXA_ERROR);
    }
}
