// Shared pieces of the pulled operation tests, over those of the operation
// tests: a handler that also keeps a share of each pulled operation it is
// given (as a session does) and can act on it as the real handler does,
// small result objects, and a most-derived operation class over any
// operation base, as an adapter builds one.
#ifndef AC_PULLED_OPERATION_TEST_SUPPORT_H
#define AC_PULLED_OPERATION_TEST_SUPPORT_H

#include <functional>
#include <utility>

#include "ICloseEnumerationOperation.h"
#include "IExecQueryOperation.h"
#include "IOpenAssociatorInstancePathsOperation.h"
#include "IOpenAssociatorInstancesOperation.h"
#include "IOpenEnumerateInstancePathsOperation.h"
#include "IOpenEnumerateInstancesOperation.h"
#include "IOpenQueryInstancesOperation.h"
#include "IOpenReferenceInstancePathsOperation.h"
#include "IOpenReferenceInstancesOperation.h"
#include "IPullInstancePathsOperation.h"
#include "IPullInstancesOperation.h"
#include "IPullInstancesWithPathOperation.h"
#include "IWexaObject.h"
#include "OperationTestSupport.h"
#include "WXNSmrPtr.h"
#include "WexaOperationBase.h"

namespace pulltest {

class TestObject : public IWexaObject {
public:
    explicit TestObject(int id) : id(id) {}
    int id;
};

inline WXNSmrPtr<IWexaObject> makeObject(int id)
{
    return WXNSmrPtr<IWexaObject>(new TestObject(id));
}

inline int idOf(const WXNSmrPtr<IWexaObject>& object)
{
    return dynamic_cast<const TestObject&>(*object).id;
}

// Records as the operation tests' handler does; for a pulled operation it
// also keeps a share of it and runs the test's action on it.
class PulledHandler : public optest::RecordingHandler {
public:
    WXNSmrPtr<IWexaOperation> held;
    std::function<void(IWexaOperation&)> action;

#define PT_PULLED(name, Interface)                                                                 \
    void name(const WXNSmrPtr<Interface>& op) override                                             \
    {                                                                                              \
        optest::RecordingHandler::name(op);                                                        \
        _act(op);                                                                                  \
    }
    PT_PULLED(handleOpenEnumerateInstances, IOpenEnumerateInstancesOperation)
    PT_PULLED(handlePullInstancesWithPath, IPullInstancesWithPathOperation)
    PT_PULLED(handleCloseEnumeration, ICloseEnumerationOperation)
    PT_PULLED(handleOpenEnumerateInstancePaths, IOpenEnumerateInstancePathsOperation)
    PT_PULLED(handleOpenReferenceInstances, IOpenReferenceInstancesOperation)
    PT_PULLED(handleOpenReferenceInstancePaths, IOpenReferenceInstancePathsOperation)
    PT_PULLED(handleOpenAssociatorInstancePaths, IOpenAssociatorInstancePathsOperation)
    PT_PULLED(handleOpenAssociatorInstances, IOpenAssociatorInstancesOperation)
    PT_PULLED(handlePullInstancePaths, IPullInstancePathsOperation)
    PT_PULLED(handlePullInstances, IPullInstancesOperation)
    PT_PULLED(handleExecQuery, IExecQueryOperation)
    PT_PULLED(handleOpenQueryInstances, IOpenQueryInstancesOperation)
#undef PT_PULLED

private:
    template <class Interface>
    void _act(const WXNSmrPtr<Interface>& op)
    {
        if (op.IsNull())
            return;
        CopySmrPtr(held, op);
        if (action)
            action(*op);
    }
};

class PulledContext : public optest::FakeContext {
public:
    PulledHandler pulled;
    IWexaOperationHandler& getOperationHandler() override { return pulled; }
};

// Objects of TestOperation alive at the moment.
inline int& liveOperations()
{
    static int count = 0;
    return count;
}

// What a test reaches of any TestOperation, whatever its base.
class TestHooks {
public:
    virtual ~TestHooks() {}
    // Runs the protected callHandler as process would.
    virtual void runHandler(const WXNSmrPtr<WexaOperationBase>& self) = 0;

    bool valid = true;
    int responsesWritten = 0;
    // The adapter's response writer; runs inside writeResponse.
    std::function<void()> onWrite;
};

inline TestHooks& hooks(const WXNSmrPtr<WexaOperationBase>& op)
{
    return dynamic_cast<TestHooks&>(*op);
}

// The adapter's part: the most-derived class, so it builds every shared
// virtual base with its default.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
template <class Base>
class TestOperation : public Base, public TestHooks {
public:
    template <class... Args>
    explicit TestOperation(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        ++liveOperations();
    }
    ~TestOperation() override { --liveOperations(); }

    bool isValid() const override { return valid; }
    void writeResponse(WXNGenericHTTPOStream&) override
    {
        ++responsesWritten;
        if (onWrite)
            onWrite();
    }
    void runHandler(const WXNSmrPtr<WexaOperationBase>& self) override { this->callHandler(self); }
};
#pragma GCC diagnostic pop

// A TestOperation shared as the adapter shares it with process.
template <class Base, class... Args>
WXNSmrPtr<WexaOperationBase> makeOperation(Args&&... args)
{
    WexaOperationBase* op = new TestOperation<Base>(std::forward<Args>(args)...);
    return WXNSmrPtr<WexaOperationBase>(op);
}

// Makes one kind of operation over a context, for tables of kinds.
typedef WXNSmrPtr<WexaOperationBase> (*Factory)(IWexaOperationHandlerContext*);

template <class Base>
WXNSmrPtr<WexaOperationBase> make(IWexaOperationHandlerContext* context)
{
    return makeOperation<Base>(context);
}

}  // namespace pulltest

#endif
