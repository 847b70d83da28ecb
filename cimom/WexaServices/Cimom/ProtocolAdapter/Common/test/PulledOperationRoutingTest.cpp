// Every pulled operation base, and ExecQuery and CloseEnumeration: the name
// it carries and the one operation of the handler it reaches through
// process, with the pointer the handler receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CloseEnumerationOperationBase.h"
#include "ExecQueryOperationBase.h"
#include "OpenAssociatorInstancePathsOperationBase.h"
#include "OpenAssociatorInstancesOperationBase.h"
#include "OpenEnumerateInstancePathsOperationBase.h"
#include "OpenEnumerateInstancesOperationBase.h"
#include "OpenQueryInstancesOperationBase.h"
#include "OpenReferenceInstancePathsOperationBase.h"
#include "OpenReferenceInstancesOperationBase.h"
#include "PullInstancePathsOperationBase.h"
#include "PullInstancesOperationBase.h"
#include "PullInstancesWithPathOperationBase.h"
#include "PulledOperationTestSupport.h"
#include "WexaBaseException.h"

namespace {

using namespace pulltest;

struct Kind {
    const char* name;
    const char* handlerCall;
    Factory make;
};

WXNSmrPtr<WexaOperationBase> makeExecQuery(IWexaOperationHandlerContext* context)
{
    return makeOperation<ExecQueryOperationBase>(context, 0u);
}

WXNSmrPtr<WexaOperationBase> makeClose(IWexaOperationHandlerContext* context)
{
    return makeOperation<CloseEnumerationOperationBase>(context, WXNString("ctx"));
}

const Kind kinds[] = {
    {"OpenEnumerateInstances", "handleOpenEnumerateInstances",
     make<OpenEnumerateInstancesOperationBase>},
    {"OpenEnumerateInstancePaths", "handleOpenEnumerateInstancePaths",
     make<OpenEnumerateInstancePathsOperationBase>},
    {"OpenReferenceInstances", "handleOpenReferenceInstances",
     make<OpenReferenceInstancesOperationBase>},
    {"OpenReferenceInstancePaths", "handleOpenReferenceInstancePaths",
     make<OpenReferenceInstancePathsOperationBase>},
    {"OpenAssociatorInstances", "handleOpenAssociatorInstances",
     make<OpenAssociatorInstancesOperationBase>},
    {"OpenAssociatorInstancePaths", "handleOpenAssociatorInstancePaths",
     make<OpenAssociatorInstancePathsOperationBase>},
    {"OpenQueryInstances", "handleOpenQueryInstances", make<OpenQueryInstancesOperationBase>},
    {"PullInstancesWithPath", "handlePullInstancesWithPath",
     make<PullInstancesWithPathOperationBase>},
    {"PullInstancePaths", "handlePullInstancePaths", make<PullInstancePathsOperationBase>},
    {"PullInstances", "handlePullInstances", make<PullInstancesOperationBase>},
    {"CloseEnumeration", "handleCloseEnumeration", makeClose},
    {"ExecQuery", "handleExecQuery", makeExecQuery},
};

TEST(PulledOperationRoutingTest, EachOperationIsNamedAndReachesOnlyItsOwnHandlerOperation)
{
    optest::recordServerLog();
    for (const Kind& kind : kinds) {
        PulledContext context;
        WXNSmrPtr<WexaOperationBase> op = kind.make(&context);
        EXPECT_TRUE(op->getOperationName() == kind.name) << kind.name;

        optest::MemoryOStream out;
        op->process(out, op);
        EXPECT_EQ(context.pulled.calls, std::vector<std::string>{kind.handlerCall}) << kind.name;
        EXPECT_TRUE(context.pulled.held.Get() == static_cast<IWexaOperation*>(op.Get()))
            << kind.name << ": the handler gets this very object";
        EXPECT_EQ(op->getErrorCode(), 0) << kind.name;
        EXPECT_EQ(hooks(op).responsesWritten, 1) << kind.name;
    }
}

TEST(PulledOperationRoutingTest, WithoutContextOrValidRequestTheHandlerIsNotCalled)
{
    optest::recordServerLog();
    for (const Kind& kind : kinds) {
        optest::MemoryOStream out;
        WXNSmrPtr<WexaOperationBase> local = kind.make(nullptr);
        local->process(out, local);
        EXPECT_EQ(hooks(local).responsesWritten, 1) << kind.name << " without context";

        PulledContext context;
        WXNSmrPtr<WexaOperationBase> invalid = kind.make(&context);
        hooks(invalid).valid = false;
        invalid->process(out, invalid);
        EXPECT_TRUE(context.pulled.calls.empty()) << kind.name << " with an invalid request";
        EXPECT_EQ(hooks(invalid).responsesWritten, 1) << kind.name;
    }
}

TEST(PulledOperationRoutingTest, TheHandlersShareKeepsTheOperationAlive)
{
    optest::recordServerLog();
    for (const Kind& kind : kinds) {
        PulledContext context;
        {
            WXNSmrPtr<WexaOperationBase> op = kind.make(&context);
            optest::MemoryOStream out;
            op->process(out, op);
        }
        EXPECT_EQ(liveOperations(), 1) << kind.name << ": the adapter let go, the handler holds";
        context.pulled.held = WXNSmrPtr<IWexaOperation>();
        EXPECT_EQ(liveOperations(), 0) << kind.name;
    }
}

TEST(PulledOperationRoutingTest, HandlerFailuresPassThroughCallHandlerToProcess)
{
    optest::recordServerLog();
    for (const Kind& kind : kinds) {
        PulledContext context;
        context.pulled.action = [](IWexaOperation&) {
            throw WexaBaseException("CIM", "test", "", "no such enumeration", 21);
        };
        WXNSmrPtr<WexaOperationBase> op = kind.make(&context);
        try {
            hooks(op).runHandler(op);
            ADD_FAILURE() << kind.name << ": callHandler caught the failure";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(e.getCode(), 21) << kind.name;
            EXPECT_TRUE(e.getMessage() == "no such enumeration") << kind.name;
        }

        PulledContext again;
        again.pulled.action = context.pulled.action;
        WXNSmrPtr<WexaOperationBase> processed = kind.make(&again);
        optest::MemoryOStream out;
        processed->process(out, processed);
        EXPECT_EQ(processed->getErrorCode(), 21) << kind.name << ": process records the status";
        EXPECT_EQ(hooks(processed).responsesWritten, 1) << kind.name;
    }
}

TEST(PulledOperationRoutingTest, AnObjectOfAnotherKindReachesTheHandlerAsNull)
{
    optest::recordServerLog();
    const size_t count = sizeof(kinds) / sizeof(kinds[0]);
    for (size_t i = 0; i < count; ++i) {
        PulledContext context;
        WXNSmrPtr<WexaOperationBase> op = kinds[i].make(&context);
        WXNSmrPtr<WexaOperationBase> other = kinds[(i + 1) % count].make(nullptr);
        hooks(op).runHandler(other);
        // The recording handler marks a call without an operation with "!".
        EXPECT_EQ(context.pulled.calls,
                  std::vector<std::string>{std::string(kinds[i].handlerCall) + "!"})
            << kinds[i].name;
    }
}

}  // namespace
