// The operations on one instance. GetInstance and GetProperty search the
// class's providers on a thread of their own while the request thread
// waits for it; SetProperty, CreateInstance, ModifyInstance and
// DeleteInstance call one provider on the request thread.
#include "CQumoOperationHandler.h"

#include <memory>

#include "CIMOMTransaction.h"
#include "IProvider.h"
#include "IQumoServer.h"
#include "IWexaCreateInstanceOperation.h"
#include "IWexaDeleteInstanceOperation.h"
#include "IWexaGetInstanceOperation.h"
#include "IWexaGetPropertyOperation.h"
#include "IWexaInstanceName.h"
#include "IWexaModifyInstanceOperation.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaSetPropertyOperation.h"
#include "IWexaValue.h"
#include "OperationHandlerSupport.h"

typedef OperationHandlerSupport Support;
typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;

namespace {

const WXNString GetInstanceClosureName("GetInstanceClosureFunc");
const WXNString GetPropertyClosureName("GetPropertyClosureFunc");
const WXNString NullInstanceName("Null instanceName found in request.");
const WXNString NullObject("Null object found in request.");

// How the search over the class's providers ended.
struct SearchResult {
    WXNSmrPtr<IWexaObject> instance;
    bool errorStored = false;
    int errorCode = 0;  // of the error stored
};

// Asks the providers in list order for the instance until one has it or
// one fails. Each provider gets a transaction of its own, which stays held
// until the next one has started, and the last one in `held` for the
// caller to end.
SearchResult searchProviders(const WXNSmrPtr<IWexaOperation>& opBase,
                             const CQumoOperationHandler::ProviderList& providers,
                             const WXNSmrPtr<IWexaInstanceName>& path,
                             const PropertyList& propertyList, int timeout,
                             const WXNString& closureName, std::unique_ptr<CIMOMTransaction>& held)
{
    SearchResult found;
    if (providers.IsNull())
        return found;
    const WXNString nameSpace = opBase->getNameSpace();
    WXNSmrPtr<IWexaOperation> txOp(opBase);
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*providers);
    while (it()) {
        qumo::IProvider* provider = it.key().IsNull() ? nullptr : it.key()->getProvider();
        if (provider == nullptr) {
            Support::log(CQumoOperationHandler::moduleName, "NULL provider at " + closureName,
                         WexaTraceLog::WEXA_WARNING);
            continue;
        }
        try {
            std::unique_ptr<CIMOMTransaction> next(new CIMOMTransaction(*provider, txOp, timeout));
            held = std::move(next);
        } catch (...) {
            // A provider whose transaction cannot start fails the request.
            try {
                throw;
            } catch (const WexaBaseException& e) {
                Support::log(closureName, e, WexaTraceLog::WEXA_TRACE);
            } catch (...) {
                Support::trace(closureName, "Unknown exception");
            }
            opBase->setErrorContext(Support::unknownError());
            found.errorStored = true;
            return found;
        }
        try {
            provider->getInstance(found.instance, nameSpace, path, held->getTransaction(),
                                  propertyList);
        } catch (const WexaBaseException& e) {
            opBase->setErrorContext(e);
            found.errorStored = true;
            found.errorCode = e.getCode();
            return found;
        } catch (...) {
            // A provider that breaks this way passes the request on.
            found.instance = WXNSmrPtr<IWexaObject>();
        }
        if (!found.instance.IsNull())
            return found;
    }
    return found;
}

WexaBaseException notFound()
{
    return Support::error(CQumoOperationHandler::moduleName, "Specified instance not found", 6);
}

// The frame of a single-result provider thread: the event is set on every
// path, errors land in the operation and nothing leaves the thread. The
// last provider's transaction (held) ends after the event has been set and
// the last line logged. work(base, held) searches and stores the result.
template <class Op, class Work>
void providerThreadFrame(const WXNString& closureName, const WXNSmrPtr<Op>& op,
                         CI_ManualEvent* done, Work work)
{
    std::unique_ptr<CIMOMTransaction> held;
    try {
        Support::EventRelease release(done);
        WXNSmrPtr<IWexaOperation> base;
        CopySmrPtr(base, op);
        try {
            Support::trace(CQumoOperationHandler::moduleName, "Started " + closureName);
            work(base, held);
        } catch (const WexaBaseException& e) {
            Support::record(*base, e);
        } catch (...) {
            base->setErrorContext(Support::unknownError());
        }
    } catch (...) {
        // Nothing may leave a provider thread.
    }
    Support::trace(CQumoOperationHandler::moduleName, "ending " + closureName);
}

}  // namespace

template <class Op>
void CQumoOperationHandler::_runAndWait(void (*closureFunc)(WXNSmrPtr<Op>, ProviderList,
                                                             CI_ManualEvent*, int),
                                        const WXNSmrPtr<Op>& op, const ProviderList& providers)
{
    // The wait has no limit: the closure sets the event on every path,
    // and the provider transaction guards the provider call.
    CI_ManualEvent done(0);
    _processCountedClosure(
        new FourArgClosure<const WXNSmrPtr<Op>, ProviderList, CI_ManualEvent*, const int>(
            closureFunc, op, providers, &done, _transactionTimeout()));
    done.wait();
}

void CQumoOperationHandler::handleGetInstance(const WXNSmrPtr<IWexaGetInstanceOperation>& op)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    Support::runQuiet("handleGetInstance", *base, [&] {
        const WXNString nameSpace = base->getNameSpace();
        _validateNameSpace(nameSpace);
        // A null path fails here with the pointer's own error.
        const WXNString className = op->getName()->getClassname();
        _validateClassName(nameSpace, className);
        _authorize(authTypeClass, base);
        _validateKeys(nameSpace, op->getName(), "handleGetInstance");
        _runAndWait(&GetInstanceClosureFunc, op, _server._selectProviders(nameSpace, className));
    });
}

void CQumoOperationHandler::GetInstanceClosureFunc(WXNSmrPtr<IWexaGetInstanceOperation> op,
                                                   ProviderList providers, CI_ManualEvent* done,
                                                   int timeout)
{
    providerThreadFrame(GetInstanceClosureName, op, done,
                        [&](const WXNSmrPtr<IWexaOperation>& base,
                            std::unique_ptr<CIMOMTransaction>& held) {
                            const SearchResult found = searchProviders(
                                base, providers, op->getName(), op->getPropertyList(), timeout,
                                GetInstanceClosureName, held);
                            if (!found.instance.IsNull())
                                op->setInstance(found.instance);
                            else if (!found.errorStored)
                                base->setErrorContext(notFound());
                        });
}

void CQumoOperationHandler::SourceInstanceClosureFunc(WXNSmrPtr<IWexaOperation> op, SourceSearch* search,
                                                      CI_ManualEvent* done, int timeout)
{
    static const WXNString closureName("SourceInstanceClosureFunc");
    providerThreadFrame(closureName, op, done,
                        [&](const WXNSmrPtr<IWexaOperation>& base, std::unique_ptr<CIMOMTransaction>& held) {
                            const SearchResult result =
                                searchProviders(base, search->providers, search->source,
                                                PropertyList(new WXNValSlist<WXNString>()), timeout,
                                                closureName, held);
                            search->found = !result.instance.IsNull();
                            // A provider's own not-found is no failure.
                            search->failed = result.errorStored && result.errorCode != 6;
                        });
}

bool CQumoOperationHandler::_sourceFound(qumo::IQumoServer& server, int timeout,
                                         const WXNSmrPtr<IWexaOperation>& op,
                                         const WXNSmrPtr<IWexaInstanceName>& source)
{
    SourceSearch search;
    search.source = source;
    search.providers = server._selectProviders(op->getNameSpace(), source->getClassname());
    CI_ManualEvent done(0);
    _processCountedClosure(
        server,
        new FourArgClosure<const WXNSmrPtr<IWexaOperation>, SourceSearch*, CI_ManualEvent*, const int>(
            &SourceInstanceClosureFunc, op, &search, &done, timeout));
    done.wait();
    if (!search.found && !search.failed)
        op->setErrorContext(
            Support::error(moduleName,
                           // The words a provider of the class gives its own not-found.
                           "Not found: " + source->getClassname() + "." + source->toKeyString(),
                           6));
    return search.found;
}

void CQumoOperationHandler::handleGetProperty(const WXNSmrPtr<IWexaGetPropertyOperation>& op)
{
    static const WXNString name("handleGetProperty");
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    Support::run(name, *base, [&] {
        const WXNString className = _checkInstanceRequest(base);
        if (op->getInstanceName().IsNull())
            throw Support::error(name, NullInstanceName, 1);
        _validateKeys(base->getNameSpace(), op->getInstanceName(), name);
        _runAndWait(&GetPropertyClosureFunc, op,
                    _server._selectProviders(base->getNameSpace(), className));
    });
}

void CQumoOperationHandler::GetPropertyClosureFunc(WXNSmrPtr<IWexaGetPropertyOperation> op,
                                                   ProviderList providers, CI_ManualEvent* done,
                                                   int timeout)
{
    providerThreadFrame(GetPropertyClosureName, op, done,
                        [&](const WXNSmrPtr<IWexaOperation>& base,
                            std::unique_ptr<CIMOMTransaction>& held) {
        const WXNSmrPtr<IWexaInstanceName> path = op->getInstanceName();
        // A null list: the provider returns the whole instance.
        const SearchResult found = searchProviders(base, providers, path, PropertyList(), timeout,
                                                   GetPropertyClosureName, held);
        if (found.errorStored)
            return;
        if (found.instance.IsNull())
            throw notFound();
        const WXNString propertyName = op->getPropertyName();
        const WXNSmrPtr<IWexaProperty> property =
            found.instance->getPropertyByName(propertyName, true);
        if (property.IsNull())
            throw Support::error(moduleName,
                                 "Property " + propertyName + " is not valid for the class " +
                                     base->getNameSpace() + ":" + path->getClassname(),
                                 12);
        const WXNSmrPtr<IWexaValue> value = property->getValue();
        if (value.IsNull())
            throw Support::error(moduleName,
                                 "Error getting value for the property " + propertyName, 1);
        op->setPropertyValue(value);
    });
}

WXNString CQumoOperationHandler::_checkInstanceRequest(const WXNSmrPtr<IWexaOperation>& op) const
{
    const WXNString nameSpace = op->getNameSpace();
    const WXNString className = op->getClassName();
    _validateNameSpace(nameSpace);
    _validateClassName(nameSpace, className);
    _authorize(authTypeMethod, op);
    return className;
}

namespace {

// The provider of a write operation: that of the first record whose
// provider is loaded; a class whose providers are all gone fails the
// request rather than reading as done.
qumo::IProvider& writeProvider(const CQumoOperationHandler::ProviderList& providers,
                               const WXNString& where)
{
    if (!providers.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*providers);
        while (it()) {
            qumo::IProvider* provider = it.key().IsNull() ? nullptr : it.key()->getProvider();
            if (provider != nullptr)
                return *provider;
        }
    }
    throw Support::error(where, "No loaded provider found to handle this request", 1);
}

typedef WXNSmrPtr<IWexaTransaction> Transaction;

// The request's own path and object must be there; a missing one is
// status 1 with the handler's name as the where text.
const IWexaInstanceName& requirePath(const WXNSmrPtr<IWexaInstanceName>& path,
                                     const WXNString& where)
{
    if (path.IsNull())
        throw Support::error(where, NullInstanceName, 1);
    return *path;
}

void requireInstance(const WXNSmrPtr<IWexaObject>& instance, const WXNString& where)
{
    if (instance.IsNull())
        throw Support::error(where, NullObject, 1);
}

}  // namespace

template <class Check, class Work>
void CQumoOperationHandler::_handleWrite(const WXNString& name, WXNSmrPtr<IWexaOperation> base,
                                         Check check, Work work)
{
    Support::run(name, *base, [&] {
        const WXNString className = _checkInstanceRequest(base);
        check();
        const WXNString nameSpace = base->getNameSpace();
        qumo::IProvider& provider =
            writeProvider(_server._selectProviders(nameSpace, className), name);
        CIMOMTransaction transaction(provider, base, _transactionTimeout());
        work(provider, nameSpace, transaction.getTransaction());
    });
}

void CQumoOperationHandler::handleSetProperty(const WXNSmrPtr<IWexaSetPropertyOperation>& op)
{
    static const WXNString name("handleSetProperty");
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    _handleWrite(
        name, base,
        [&] {
            requirePath(op->getInstanceName(), name);
            _validateKeys(base->getNameSpace(), op->getInstanceName(), name);
        },
        [&](qumo::IProvider& provider, const WXNString& nameSpace, const Transaction& tx) {
            provider.setProperty(nameSpace, op->getInstanceName(), op->getPropertyName(),
                                 op->getPropertyValue(), tx);
        });
}

void CQumoOperationHandler::handleCreateInstance(const WXNSmrPtr<IWexaCreateInstanceOperation>& op)
{
    static const WXNString name("handleCreateInstance");
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    _handleWrite(
        name, base, [&] { requireInstance(op->getInstance(), name); },
        [&](qumo::IProvider& provider, const WXNString& nameSpace, const Transaction& tx) {
            const WXNSmrPtr<IWexaInstanceName> created =
                provider.createInstance(nameSpace, op->getInstance(), tx);
            if (created.IsNull())
                throw Support::error(name, "", 7);
            op->setInstanceName(created);
        });
}

void CQumoOperationHandler::handleModifyInstance(const WXNSmrPtr<IWexaModifyInstanceOperation>& op)
{
    static const WXNString name("handleModifyInstance");
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    _handleWrite(
        name, base,
        [&] {
            requireInstance(op->getInstance(), name);
            if (requirePath(op->getInstanceName(), name).getNumberOfKeyProperties() == 0)
                throw Support::error(name,
                                     "No Key properties passed. Check for missing key "
                                     "properties in your request.",
                                     1);
            _validateKeys(base->getNameSpace(), op->getInstanceName(), name);
        },
        [&](qumo::IProvider& provider, const WXNString& nameSpace, const Transaction& tx) {
            provider.modifyInstance(nameSpace, op->getInstance(), op->getPropertyList(), tx);
        });
}

void CQumoOperationHandler::handleDeleteInstance(const WXNSmrPtr<IWexaDeleteInstanceOperation>& op)
{
    static const WXNString name("handleDeleteInstance");
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    _handleWrite(
        name, base,
        [&] {
            requirePath(op->getInstanceName(), name);
            _validateKeys(base->getNameSpace(), op->getInstanceName(), name);
        },
        [&](qumo::IProvider& provider, const WXNString& nameSpace, const Transaction& tx) {
            provider.deleteInstance(nameSpace, op->getInstanceName(), tx);
        });
}
