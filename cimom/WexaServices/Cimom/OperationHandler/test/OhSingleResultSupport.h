// The single-result operations for the handler's tests (on the
// adapter-free operation of the pulled tests), a bounded call of a handle
// operation, and readers of an operation's error.
#ifndef OH_SINGLE_RESULT_SUPPORT_H
#define OH_SINGLE_RESULT_SUPPORT_H

#include "OhTestSupport.h"
#include "PulledTestSupport.h"
#include "WexaCreateInstanceOperationBase.h"
#include "WexaDeleteInstanceOperationBase.h"
#include "WexaEnumerateQualifiersOperationBase.h"
#include "WexaGetClassOperationBase.h"
#include "WexaGetInstanceOperationBase.h"
#include "WexaGetPropertyOperationBase.h"
#include "WexaGetQualifierOperationBase.h"
#include "WexaInvokeMethodOperationBase.h"
#include "WexaModifyInstanceOperationBase.h"
#include "WexaSetPropertyOperationBase.h"

namespace ohtest {

using pulledtest::Op;

typedef Op<WexaGetInstanceOperationBase> GetInstanceOp;
typedef Op<WexaGetPropertyOperationBase> GetPropertyOp;
typedef Op<WexaSetPropertyOperationBase> SetPropertyOp;
typedef Op<WexaCreateInstanceOperationBase> CreateInstanceOp;
typedef Op<WexaModifyInstanceOperationBase> ModifyInstanceOp;
typedef Op<WexaDeleteInstanceOperationBase> DeleteInstanceOp;
typedef Op<WexaInvokeMethodOperationBase> InvokeMethodOp;
typedef Op<WexaGetClassOperationBase> GetClassOp;
typedef Op<WexaGetQualifierOperationBase> GetQualifierOp;
typedef Op<WexaEnumerateQualifiersOperationBase> EnumerateQualifiersOp;

// An operation of the test namespace by the test caller.
template <class T>
WXNSmrPtr<T> makeOp(const char* className, const char* operationName,
                    const char* nameSpace = NS)
{
    WXNSmrPtr<T> op(new T());
    op->setNameSpace(nameSpace);
    op->setClassName(className);
    op->setOperationName(operationName);
    op->setAuthorization(token());
    return op;
}

// The operation as one of its interfaces, sharing its count.
template <class I, class T>
WXNSmrPtr<I> as(const WXNSmrPtr<T>& op)
{
    WXNSmrPtr<I> typed;
    CopySmrPtr(typed, op);
    return typed;
}

// Runs a handle operation, which may wait without limit for its provider
// thread, on a helper thread for at most `seconds`; one that does not
// return in that time ends the test program.
inline void bounded(const std::function<void()>& call, int seconds = 60)
{
    std::shared_ptr<std::atomic<bool> > done(new std::atomic<bool>(false));
    std::thread runner([call, done] {
        call();
        done->store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done->load()) {
        std::fprintf(stderr, "the handle operation did not return within %d s\n", seconds);
        std::fflush(stderr);
        std::_Exit(3);
    }
    runner.join();
}

// Whether every provider of the world has ended each transaction it
// started (waits at most 30 s); a provider thread ends its last one after
// it released the request thread, so check this before the next reset.
inline bool settled(World& w)
{
    return pulledtest::eventually(
        [&w] {
            for (TestProvider* p : w.providers())
                if (p->transactionsEnded() != p->transactionsStarted())
                    return false;
            return true;
        },
        30);
}

// "code|where|message" of the operation's error; "0" without one.
inline std::string errorOf(const WexaOperationBase& op)
{
    WXNSmrPtr<WexaBaseException> e = op.getErrorContext();
    if (e.IsNull())
        return "0";
    return std::to_string(e->getCode()) + "|" + text(e->getWhere()) + "|" + text(e->getMessage());
}

// The call log of every provider of the world, as "name: call" lines.
inline std::vector<std::string> allCalls(World& w)
{
    std::vector<std::string> calls;
    for (TestProvider* p : w.providers())
        for (const std::string& c : p->callLog())
            calls.push_back(p->name + ": " + c);
    return calls;
}

// A server object whose provider selection puts the record of a provider
// that is not loaded in front of the class's own, or answers that record
// alone; with a handler of its own over the world's provider manager.
class UnloadedRecordServer : public TestServer {
public:
    using qumo::IQumoServer::_selectProviders;

    explicit UnloadedRecordServer(bool alone) : _alone(alone)
    {
        handler = WXNSmrPtr<IWexaOperationHandler>(new CQumoOperationHandler(*this, 600));
    }
    ProviderList _selectProviders(const WXNString& nameSpace, const WXNString& className) override
    {
        ProviderList list(new WXNValSlist<WXNSmrPtr<WexaProviderInfo> >());
        ProviderList unloaded = world().manager->locateProviders(nameSpace, "Oh_Unloaded");
        if (!unloaded.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*unloaded);
            while (it())
                list->append(it.key());
        }
        if (!_alone) {
            ProviderList own = qumo::IQumoServer::_selectProviders(nameSpace, className);
            WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*own);
            while (it())
                list->append(it.key());
        }
        return list;
    }

private:
    bool _alone;
};

}  // namespace ohtest

#endif
