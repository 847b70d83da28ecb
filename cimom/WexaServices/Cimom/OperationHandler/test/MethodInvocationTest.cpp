// InvokeMethod through the handler: the provider that has the target is
// found by probing the class's providers, then the method runs on it.
#include <gtest/gtest.h>

#include "CWexaActualParameter.h"
#include "OhSingleResultSupport.h"

using namespace ohtest;

namespace {

class MethodInvocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", w.failure);
        w.reset();
        TestContextHandler::reset();
    }
    void TearDown() override
    {
        // The method's provider thread may still be ending its transaction.
        EXPECT_TRUE(settled(w));
    }

    WXNSmrPtr<InvokeMethodOp> invoke(const WXNSmrPtr<IWexaInstanceName>& target,
                                     const char* method = "Reset",
                                     const char* className = "Oh_Thing",
                                     const char* nameSpace = NS)
    {
        WXNSmrPtr<InvokeMethodOp> op = makeOp<InvokeMethodOp>(className, method, nameSpace);
        op->setInstanceName(target);
        WXNSmrPtr<IWexaInvokeMethodOperation> typed = as<IWexaInvokeMethodOperation>(op);
        bounded([this, typed] { w.handler->handleInvokeMethod(typed); });
        return op;
    }

    World& w = world();
    ServerLog log;
};

TEST_F(MethodInvocation, RunsOnTheFirstProviderThatHasTheTarget)
{
    w.beta.instances.push_back(instance("Oh_Thing", "t1"));
    w.gamma.instances.push_back(instance("Oh_Thing", "t1"));
    w.beta.returnValue = textValue("done");
    w.beta.outParameters.push_back(
        WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("Job", textValue("j1"))));
    w.beta.outParameters.push_back(
        WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("Count", textValue("2"))));
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > in(
        new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("Force", textValue("1"))));
    WXNSmrPtr<InvokeMethodOp> op = makeOp<InvokeMethodOp>("Oh_Thing", "Reset");
    op->setInstanceName(path("Oh_Thing", "t1"));
    op->setInputParameters(in);
    WXNSmrPtr<IWexaInvokeMethodOperation> typed = as<IWexaInvokeMethodOperation>(op);
    bounded([this, typed] { w.handler->handleInvokeMethod(typed); });

    EXPECT_EQ("0", errorOf(*op));
    ASSERT_FALSE(op->getReturn().IsNull());
    EXPECT_EQ("done", text(op->getReturn()->getAsString()));
    ASSERT_FALSE(op->getOutputParameters().IsNull());
    std::string outputs;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*op->getOutputParameters());
    while (it())
        outputs +=
            text(it.key()->getName()) + "=" + text(it.key()->getValue()->getAsString()) + ";";
    EXPECT_EQ("Job=j1;Count=2;", outputs);
    EXPECT_TRUE(w.beta.lastInParameters == in);
    // Probed in list order, each probe in its own transaction; the method
    // had one more on the provider that had the target.
    EXPECT_EQ(std::vector<std::string>({"OhAlpha: getInstance t1", "OhBeta: getInstance t1",
                                        "OhBeta: executeMethod t1 Reset"}),
              allCalls(w));
    EXPECT_EQ(1, w.alpha.transactionsStarted());
    EXPECT_EQ(2, w.beta.transactionsStarted());
    EXPECT_EQ(0, w.gamma.transactionsStarted());
    EXPECT_TRUE(pulledtest::eventually(
        [this] { return log.has("Ending transaction on provider OhBeta for operation Reset"); }));
    EXPECT_EQ(1u, log.count("Started transaction on provider OhBeta for operation Reset"));
    EXPECT_TRUE(log.has("handleInvokeMethod : OperationHandler execution completed"));
}

TEST_F(MethodInvocation, NullReturnAndNoOutputsAreStored)
{
    w.alpha.instances.push_back(instance("Oh_Thing", "t1"));
    WXNSmrPtr<InvokeMethodOp> op = invoke(path("Oh_Thing", "t1"));
    EXPECT_EQ("0", errorOf(*op));
    EXPECT_TRUE(op->getReturn().IsNull());
    ASSERT_FALSE(op->getOutputParameters().IsNull());
    EXPECT_EQ(0u, op->getOutputParameters()->entries());
}

// How the provider's failures end a method call.
TEST_F(MethodInvocation, ProviderFailures)
{
    struct Case {
        const char* name;
        TestProvider::Mode probeMode;   // alpha's getInstance
        TestProvider::Mode methodMode;  // beta's method
        std::string error;
        std::vector<std::string> calls;
    } const cases[] = {
        // A probe's own error ends everything; nobody else is asked.
        {"probe error", TestProvider::THROW_WEXA, TestProvider::ANSWER,
         "5|TestProvider|provider failed", {"OhAlpha: getInstance t1"}},
        // A probe that breaks otherwise does not have the target.
        {"probe breaks", TestProvider::THROW_OTHER, TestProvider::ANSWER, "0",
         {"OhAlpha: getInstance t1", "OhBeta: getInstance t1", "OhBeta: executeMethod t1 Reset"}},
        {"method error", TestProvider::ANSWER, TestProvider::THROW_WEXA,
         "5|TestProvider|provider failed",
         {"OhAlpha: getInstance t1", "OhBeta: getInstance t1", "OhBeta: executeMethod t1 Reset"}},
        {"method breaks", TestProvider::ANSWER, TestProvider::THROW_OTHER,
         "1|InvokeMethodClosureFunc|Unknown exception",
         {"OhAlpha: getInstance t1", "OhBeta: getInstance t1", "OhBeta: executeMethod t1 Reset"}},
    };
    for (const Case& c : cases) {
        w.reset();
        w.alpha.mode = c.probeMode;
        w.alpha.failCode = 5;
        w.beta.failCode = 5;
        w.beta.instances.push_back(instance("Oh_Thing", "t1"));
        w.beta.methodMode = c.methodMode;
        w.beta.returnValue = textValue("done");
        WXNSmrPtr<InvokeMethodOp> op = invoke(path("Oh_Thing", "t1"));
        EXPECT_EQ(c.error, errorOf(*op)) << c.name;
        EXPECT_EQ(c.calls, allCalls(w)) << c.name;
        // A failed method stores neither a return value nor outputs.
        EXPECT_EQ(c.error == "0", !op->getReturn().IsNull()) << c.name;
        EXPECT_EQ(c.error == "0", !op->getOutputParameters().IsNull()) << c.name;
        EXPECT_TRUE(settled(w)) << c.name;
    }
    EXPECT_EQ(1u, log.count("CQumoOperationHandler::handleInvokeMethod provider failed"));
}

// A provider's fail-over request goes to the context handler; what it
// leaves unanswered is the operation's result, never a silent success.
TEST_F(MethodInvocation, FailOver)
{
    struct Case {
        const char* name;
        TchFailover answer;
        std::string error;
        const char* returned;  // null: no return value
    } const cases[] = {
        {"unanswered", TCH_FAILOVER_IGNORE, "1|TestProvider|fail over", nullptr},
        {"answered with an error", TCH_FAILOVER_ERROR,
         "1|handleFailoverException|" TEST_CONTEXT_HANDLER_PEER_TEXT, nullptr},
        {"answered with a result", TCH_FAILOVER_RETURN, "0", TEST_CONTEXT_HANDLER_PEER_TEXT},
        {"hook fails", TCH_FAILOVER_THROW, "1|TestProvider|fail over", nullptr},
    };
    for (const Case& c : cases) {
        w.reset();
        TestContextHandler::reset();
        TestContextHandler::setFailoverAnswer(c.answer);
        w.alpha.instances.push_back(instance("Oh_Thing", "t1"));
        w.alpha.methodMode = TestProvider::FAILOVER;
        w.alpha.failCode = 1;
        w.alpha.returnValue = textValue("not this");
        WXNSmrPtr<InvokeMethodOp> op = invoke(path("Oh_Thing", "t1"));
        EXPECT_EQ(c.error, errorOf(*op)) << c.name;
        if (c.returned == nullptr) {
            EXPECT_TRUE(op->getReturn().IsNull()) << c.name;
        } else {
            ASSERT_FALSE(op->getReturn().IsNull()) << c.name;
            EXPECT_EQ(c.returned, text(op->getReturn()->getAsString())) << c.name;
        }
        // The handler itself sets no output for a call that failed over.
        EXPECT_TRUE(op->getOutputParameters().IsNull()) << c.name;
        EXPECT_EQ(1u, TestContextHandler::failoverCalls()) << c.name;
        EXPECT_EQ(std::vector<std::string>({"Reset"}), TestContextHandler::audited()) << c.name;
        EXPECT_TRUE(settled(w)) << c.name;
    }
    EXPECT_EQ(4u, log.count("CIMOM InvokeMethodClosureFuncCaught Failover exception"));
}

// Every method transaction is told to the context handler before the
// request thread is released, whatever its outcome; a request that never
// reaches a method is not.
TEST_F(MethodInvocation, EveryMethodTransactionIsAudited)
{
    w.alpha.instances.push_back(instance("Oh_Thing", "t1"));
    invoke(path("Oh_Thing", "t1"), "Start");
    EXPECT_EQ(std::vector<std::string>({"Start"}), TestContextHandler::audited());
    EXPECT_TRUE(settled(w));
    w.alpha.methodMode = TestProvider::THROW_WEXA;
    invoke(path("Oh_Thing", "t1"), "Stop");
    EXPECT_TRUE(settled(w));
    w.alpha.methodMode = TestProvider::THROW_OTHER;
    invoke(path("Oh_Thing", "t1"), "Pause");
    EXPECT_TRUE(settled(w));
    invoke(path("Oh_Thing", "nobody"), "Resume");
    invoke(WXNSmrPtr<IWexaInstanceName>(), "Resume");
    EXPECT_EQ(std::vector<std::string>({"Start", "Stop", "Pause"}), TestContextHandler::audited());
    EXPECT_EQ(0u, TestContextHandler::failoverCalls());
}

// Requests that never reach a method.
TEST_F(MethodInvocation, Refusals)
{
    struct Case {
        const char* name;
        const char* nameSpace;
        const char* className;
        bool withTarget;
        const char* denied;
        std::string error;
        size_t probes;
    } const cases[] = {
        {"nobody has the target", NS, "Oh_Thing", true, nullptr,
         "6|OperationHandler|No provider found to handle this request", 4},
        {"null target", NS, "Oh_Thing", false, nullptr,
         "1|handleInvokeMethod|Null instanceName found in request.", 0},
        {"unknown namespace", "root/nowhere", "Oh_Thing", true, nullptr,
         "3|OperationHandler|Invalid namespace root/nowhere", 0},
        {"unknown class", NS, "Oh_Nothing", true, nullptr,
         "5|OperationHandler|Oh_Nothing is not a valid className for namespace root/oh", 0},
        {"method denied", NS, "Oh_Thing", true, "Oh_Thing.Reset",
         "2|OperationHandler|Access denied", 0},
    };
    for (const Case& c : cases) {
        w.reset();
        if (c.denied != nullptr)
            w.authenticator.deny(c.denied);
        WXNSmrPtr<IWexaInstanceName> target;
        if (c.withTarget)
            target = path("Oh_Thing", "t1");
        WXNSmrPtr<InvokeMethodOp> op = invoke(target, "Reset", c.className, c.nameSpace);
        EXPECT_EQ(c.error, errorOf(*op)) << c.name;
        EXPECT_EQ(c.probes, allCalls(w).size()) << c.name;
        EXPECT_TRUE(op->getOutputParameters().IsNull()) << c.name;
    }
    EXPECT_FALSE(log.has("Started transaction on provider"));
    EXPECT_EQ(5u, log.count("handleInvokeMethod : OperationHandler execution completed"));
}

TEST_F(MethodInvocation, ClassWithoutLoadedProviderFails)
{
    WXNSmrPtr<InvokeMethodOp> op = invoke(path("Oh_Unloaded", "u1"), "Reset", "Oh_Unloaded");
    EXPECT_EQ(1, op->getErrorCode()) << errorOf(*op);
    EXPECT_TRUE(allCalls(w).empty());
}

TEST_F(MethodInvocation, RecordsWithoutLoadedProviderArePassedOver)
{
    static UnloadedRecordServer unloadedFirst(false);
    static UnloadedRecordServer unloadedAlone(true);
    w.alpha.instances.push_back(instance("Oh_Thing", "t1"));
    for (UnloadedRecordServer* server : {&unloadedFirst, &unloadedAlone}) {
        WXNSmrPtr<InvokeMethodOp> op = makeOp<InvokeMethodOp>("Oh_Thing", "Reset");
        op->setInstanceName(path("Oh_Thing", "t1"));
        WXNSmrPtr<IWexaInvokeMethodOperation> typed = as<IWexaInvokeMethodOperation>(op);
        bounded([server, typed] { server->handler->handleInvokeMethod(typed); });
        EXPECT_EQ(server == &unloadedAlone
                      ? "6|OperationHandler|No provider found to handle this request"
                      : "0",
                  errorOf(*op));
        EXPECT_TRUE(settled(w));
    }
    // Only the first server offered a loaded provider: the target's, asked
    // once and then given the method.
    EXPECT_EQ(
        std::vector<std::string>({"OhAlpha: getInstance t1", "OhAlpha: executeMethod t1 Reset"}),
        allCalls(w));
    EXPECT_EQ(2u, log.count("NULL provider at _findProvider"));
}

}  // namespace
