// Extrinsic method calls: the provider that has the target instance is
// found on the request thread, then the method runs on a thread of its own
// inside a provider transaction while the request thread waits. The
// context handler hears of fail-over requests and of every method
// transaction.
#include "CQumoOperationHandler.h"

#include <memory>

#include "CIMOMTransaction.h"
#include "CWexaProviderFailOverException.h"
#include "IProvider.h"
#include "IQumoClientInfo.h"
#include "IQumoContextUtilities.h"
#include "IQumoServer.h"
#include "ISecurityToken.h"
#include "IWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "IWexaInvokeMethodOperation.h"
#include "IWexaObject.h"
#include "IWexaOperationContext.h"
#include "IWexaValue.h"
#include "OperationHandlerSupport.h"
#include "QumoPluginLoader.h"

typedef OperationHandlerSupport Support;
typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > ParameterList;

namespace {

const WXNString ClosureName("InvokeMethodClosureFunc");
const WXNString MethodLogSource("CQumoOperationHandler::handleInvokeMethod");

// The context handler's hooks; null in a process without a context
// handler or when it offers none.
qumo::IQumoContextUtilities* contextHooks()
{
    return qumo::QumoPluginLoader::configuredContextUtilities();
}

// The operation as the fail-over hook sees it: every call goes to the
// operation itself, and a call that sets a result or an error is noted as
// the hook's answer. Lives on the provider thread for the hook's call only.
class FailOverView : public IWexaInvokeMethodOperation {
public:
    explicit FailOverView(IWexaInvokeMethodOperation& op) : _op(op), _answered(false) {}
    bool answered() const { return _answered; }

    WXNString getNameSpace() const override { return _op.getNameSpace(); }
    WXNString getClassName() const override { return _op.getClassName(); }
    void setErrorCode(int code) override
    {
        _answered = true;
        _op.setErrorCode(code);
    }
    void setErrorContext(const WexaBaseException& error) override
    {
        _answered = true;
        _op.setErrorContext(error);
    }
    WXNSmrPtr<qumo::security::ISecurityToken> getAuthorization() const override
    {
        return _op.getAuthorization();
    }
    WXNSmrPtr<IWexaOperationContext> getContext() const override { return _op.getContext(); }
    void setContext(WXNSmrPtr<IWexaOperationContext> context) override { _op.setContext(context); }
    WXNString getOperationName() const override { return _op.getOperationName(); }
    WXNSmrPtr<IQumoClientInfo> getClientInfo() const override { return _op.getClientInfo(); }
    void signalProcessCompletion() override { _op.signalProcessCompletion(); }
    bool waitForProcessCompletion(unsigned int seconds) override
    {
        return _op.waitForProcessCompletion(seconds);
    }
    int getProviderTimeout() const override { return _op.getProviderTimeout(); }
    WXNString getMethodName() const override { return _op.getMethodName(); }
    WXNSmrPtr<IWexaInstanceName> getInstanceName() const override { return _op.getInstanceName(); }
    ParameterList getInputParameters() const override { return _op.getInputParameters(); }
    void setOutputParameters(ParameterList outputParameters) override
    {
        _answered = true;
        _op.setOutputParameters(outputParameters);
    }
    void setReturn(WXNSmrPtr<IWexaValue> returnValue) override
    {
        _answered = true;
        _op.setReturn(returnValue);
    }

private:
    FailOverView(const FailOverView&) = delete;
    FailOverView& operator=(const FailOverView&) = delete;
    IWexaInvokeMethodOperation& _op;
    bool _answered;
};

// A fail-over request goes to the context handler, which may answer the
// operation in the peer node's stead; unanswered, it is the result, so a
// request nobody served never reads as a success.
void failOver(const qumo::IProvider* provider, IWexaInvokeMethodOperation& op,
              const CWexaProviderFailOverException& e)
{
    Support::trace(CQumoOperationHandler::LogCimomString,
                   ClosureName + "Caught Failover exception");
    FailOverView view(op);
    try {
        qumo::IQumoContextUtilities* hooks = contextHooks();
        if (hooks != nullptr)
            hooks->handleFailoverException(provider, view, e);
    } catch (const WexaBaseException& hookError) {
        Support::log(ClosureName, hookError, WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        Support::log(ClosureName, "Unknown exception in the fail-over hook",
                     WexaTraceLog::WEXA_ERROR);
    }
    if (!view.answered())
        op.setErrorContext(e);
}

// The audit of one method transaction; its failure changes no result.
void audit(IWexaOperation& op, const WXNSmrPtr<IWexaTransaction>& transaction)
{
    try {
        qumo::IQumoContextUtilities* hooks = contextHooks();
        if (hooks != nullptr)
            hooks->AuditTransaction(op, transaction);
    } catch (const WexaBaseException& e) {
        Support::log(ClosureName, e, WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        Support::log(ClosureName, "Unknown exception in the audit hook", WexaTraceLog::WEXA_ERROR);
    }
}

}  // namespace

void CQumoOperationHandler::handleInvokeMethod(const WXNSmrPtr<IWexaInvokeMethodOperation>& op)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    Support::run("handleInvokeMethod", *base, [&] {
        const WXNString nameSpace = base->getNameSpace();
        _validateNameSpace(nameSpace);
        _validateClassName(nameSpace, base->getClassName());
        _authorize(authTypeMethod, base);
        if (op->getInstanceName().IsNull())
            throw Support::error("handleInvokeMethod", "Null instanceName found in request.", 1);
        _validateKeys(nameSpace, op->getInstanceName(), "handleInvokeMethod");
        _validateParameterKeys(nameSpace, op->getInputParameters(), "handleInvokeMethod");
        // The wait has no limit: the closure sets the event on every path,
        // and the provider transaction guards the provider call.
        CI_ManualEvent done(0);
        const WXNSmrPtr<WexaProviderInfo> provider = _findProvider(op);
        if (provider.IsNull())
            throw Support::error(moduleName, "No provider found to handle this request", 6);
        _processCountedClosure(
            new FourArgClosure<const WXNSmrPtr<IWexaInvokeMethodOperation>,
                               const WXNSmrPtr<WexaProviderInfo>, CI_ManualEvent*, const int>(
                &InvokeMethodClosureFunc, op, provider, &done, _transactionTimeout()));
        done.wait();
    });
}

WXNSmrPtr<WexaProviderInfo> CQumoOperationHandler::_findProvider(
    const WXNSmrPtr<IWexaInvokeMethodOperation>& op) const
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    const WXNString nameSpace = base->getNameSpace();
    const ProviderList providers = _server._selectProviders(nameSpace, base->getClassName());
    if (providers.IsNull())
        return WXNSmrPtr<WexaProviderInfo>();
    const WXNSmrPtr<IWexaInstanceName> target = op->getInstanceName();
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*providers);
    while (it()) {
        qumo::IProvider* provider = it.key().IsNull() ? nullptr : it.key()->getProvider();
        if (provider == nullptr) {
            Support::log(moduleName, "NULL provider at _findProvider", WexaTraceLog::WEXA_WARNING);
            continue;
        }
        WXNSmrPtr<IWexaObject> found;
        {
            CIMOMTransaction probe(*provider, base, _transactionTimeout());
            try {
                provider->getInstance(found, nameSpace, target, probe.getTransaction(),
                                      WXNSmrPtr<WXNValSlist<WXNString> >());
            } catch (const WexaBaseException&) {
                throw;
            } catch (...) {
                // A provider that breaks this way does not have the target.
                found = WXNSmrPtr<IWexaObject>();
            }
        }
        if (!found.IsNull())
            return it.key();
    }
    return WXNSmrPtr<WexaProviderInfo>();
}

void CQumoOperationHandler::InvokeMethodClosureFunc(WXNSmrPtr<IWexaInvokeMethodOperation> op,
                                                    WXNSmrPtr<WexaProviderInfo> providerInfo,
                                                    CI_ManualEvent* done, int timeout)
{
    // Declared first: the method transaction ends after the event has been
    // set and the last line logged.
    std::unique_ptr<CIMOMTransaction> transaction;
    WXNString description;
    try {
        Support::EventRelease release(done);
        WXNSmrPtr<IWexaOperation> base;
        CopySmrPtr(base, op);
        try {
            qumo::IProvider* provider = providerInfo->getProvider();
            if (provider == nullptr)
                throw Support::error(ClosureName,
                                     "No loaded provider found to handle this request", 1);
            try {
                transaction.reset(new CIMOMTransaction(*provider, base, timeout));
            } catch (const WexaBaseException& e) {
                // As for every provider thread: a transaction that cannot
                // start fails the request with status 1.
                Support::log(ClosureName, e, WexaTraceLog::WEXA_TRACE);
                throw Support::unknownError();
            }
            description = "transaction on provider " + provider->getProviderName() +
                          " for operation " + base->getOperationName();
            Support::trace(moduleName, "Started " + description);
            try {
                const ParameterList outputs(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
                const WXNSmrPtr<IWexaValue> returned = provider->executeMethod(
                    base->getNameSpace(), op->getInstanceName(), op->getMethodName(),
                    op->getInputParameters(), outputs, transaction->getTransaction());
                op->setReturn(returned);
                op->setOutputParameters(outputs);
            } catch (const CWexaProviderFailOverException& e) {
                failOver(provider, *op, e);
            } catch (const WexaBaseException& e) {
                base->setErrorContext(e);
                Support::log(MethodLogSource, e.getMessage(), WexaTraceLog::WEXA_ERROR);
            } catch (...) {
                base->setErrorContext(Support::error(ClosureName, "Unknown exception", 1));
            }
            audit(*base, transaction->getTransaction());
        } catch (const WexaBaseException& e) {
            Support::record(*base, e);
        } catch (...) {
            base->setErrorContext(Support::unknownError());
        }
    } catch (...) {
        // Nothing may leave a provider thread.
    }
    if (!description.isNull())
        Support::trace(moduleName, "Ending " + description);
}
