// The provider threads that end their transaction after they have released
// the request thread (GetInstance, GetProperty, InvokeMethod): the server
// counts each as a request until that end, since a stop frees the providers
// once no request is counted.
#include <gtest/gtest.h>

#include "OhSingleResultSupport.h"

using namespace ohtest;

namespace {

TEST(ProviderThreadEnd, IsCountedAsARequestUntilItsTransactionHasEnded)
{
    World& w = world();
    ASSERT_EQ("", w.failure);
    ServerLog log;
    struct Case {
        const char* operation;
        int heldEnd;  // OhAlpha's transaction of the provider thread
        std::function<std::string()> call;  // the operation's error
    } const cases[] = {
        {"GetInstance", 1,
         [&w] {
             WXNSmrPtr<GetInstanceOp> op = makeOp<GetInstanceOp>("Oh_Thing", "GetInstance");
             op->setName(path("Oh_Thing", "t1"));
             w.handler->handleGetInstance(as<IWexaGetInstanceOperation>(op));
             return op->getInstance().IsNull() ? "no instance" : errorOf(*op);
         }},
        {"GetProperty", 1,
         [&w] {
             WXNSmrPtr<GetPropertyOp> op = makeOp<GetPropertyOp>("Oh_Thing", "GetProperty");
             op->setInstanceName(path("Oh_Thing", "t1"));
             op->setPropertyName("Id");
             w.handler->handleGetProperty(as<IWexaGetPropertyOperation>(op));
             return errorOf(*op);
         }},
        // The probe on the request thread has the first.
        {"InvokeMethod", 2,
         [&w] {
             WXNSmrPtr<InvokeMethodOp> op = makeOp<InvokeMethodOp>("Oh_Thing", "Reset");
             op->setInstanceName(path("Oh_Thing", "t1"));
             w.handler->handleInvokeMethod(as<IWexaInvokeMethodOperation>(op));
             return errorOf(*op);
         }},
    };
    for (const Case& c : cases) {
        w.reset();
        ASSERT_EQ(0, w.server.requests.load()) << c.operation;
        w.alpha.instances.push_back(instance("Oh_Thing", "t1"));
        w.alpha.heldEnd = c.heldEnd;
        // The request's own count, as the request handler keeps it.
        std::string error;
        w.server.registerRequest();
        bounded([&] { error = c.call(); });
        w.server.deRegisterRequest();
        // Answered while the provider thread has yet to end its transaction.
        EXPECT_EQ("0", error) << c.operation;
        ASSERT_TRUE(w.alpha.waitUntilEndHeld()) << c.operation;
        EXPECT_EQ(1, w.server.requests.load()) << c.operation;
        w.alpha.release();
        EXPECT_TRUE(pulledtest::eventually([&w] { return w.server.requests.load() == 0; }))
            << c.operation;
        EXPECT_TRUE(settled(w)) << c.operation;
    }
}

}  // namespace
