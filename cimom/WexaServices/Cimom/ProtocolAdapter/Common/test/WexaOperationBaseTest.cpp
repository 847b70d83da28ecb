// WexaOperationBase: the process driver's order, its capture of handler
// failures and completion on every path, the error state and the
// accessors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "OperationTestSupport.h"
#include "WexaOperationBase.h"

namespace {

enum class Outcome { Returns, RecordsError, ThrowsWexa, ThrowsOther };

class ProbeOperation : public WexaOperationBase {
public:
    explicit ProbeOperation(IWexaOperationHandlerContext* context) : WexaOperationBase(context)
    {
        setOperationName("Probe");
    }

    bool valid = true;
    Outcome outcome = Outcome::Returns;
    int code = 0;
    bool writeThrows = false;
    bool completionThrows = false;
    std::vector<std::string> events;

    bool isValid() const override { return valid; }
    void writeResponse(WXNGenericHTTPOStream&) override
    {
        events.push_back("write");
        if (writeThrows)
            throw WexaBaseException("Writer", "writeResponse", "", "write failed", 9);
    }
    void signalProcessCompletion() override
    {
        events.push_back("complete");
        if (completionThrows)
            throw WexaBaseException("", "signal", "", "signal failed", 1);
    }

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>&) override
    {
        events.push_back("handler");
        switch (outcome) {
        case Outcome::Returns:
            return;
        case Outcome::RecordsError:
            setErrorContext(WexaBaseException("", "OperationHandler", "", "recorded", code));
            return;
        case Outcome::ThrowsWexa:
            throw WexaBaseException("Kind", "OperationHandler", "", "boom", code);
        case Outcome::ThrowsOther:
            throw 42;
        }
    }
};

const char* const Source = "WexaOperationBase::process()|";

std::string trace(const std::string& text)
{
    return std::string(Source) + "4|" + text;
}
std::string error(const std::string& text)
{
    return std::string(Source) + "1|" + text;
}

struct ProcessCase {
    const char* name;
    bool hasContext;
    bool valid;
    Outcome outcome;
    int code;
    std::vector<std::string> events;
    int status;
    std::vector<std::string> log;
};

TEST(WexaOperationBaseTest, ProcessCallsHandlerWritesAndSignalsCompletion)
{
    const std::vector<std::string> all = {"handler", "write", "complete"};
    const std::vector<std::string> noHandler = {"write", "complete"};
    const std::string invoking = trace("Invoking OperationHandler for Probe");
    const std::string written = trace("writeResponse() returned normally for Probe");
    const ProcessCase cases[] = {
        {"handler returns",
         true,
         true,
         Outcome::Returns,
         0,
         all,
         0,
         {invoking, trace("OperationHandler returned normally for Probe with status 0"), written}},
        {"no context",
         false,
         true,
         Outcome::Returns,
         0,
         noHandler,
         0,
         {invoking, trace("OperationHandler returned normally for Probe with status 0"), written}},
        {"not valid",
         true,
         false,
         Outcome::Returns,
         0,
         noHandler,
         0,
         {invoking, trace("OperationHandler returned normally for Probe with status 0"), written}},
        {"handler records 7",
         true,
         true,
         Outcome::RecordsError,
         7,
         all,
         7,
         {invoking, trace("OperationHandler returned normally for Probe with status 7"), written}},
        {"handler throws 5",
         true,
         true,
         Outcome::ThrowsWexa,
         5,
         all,
         5,
         {invoking, error("OperationHandler threw Kind for Probe.  Code: 5; Msg: boom"), written}},
        {"handler throws 0",
         true,
         true,
         Outcome::ThrowsWexa,
         0,
         all,
         1,
         {invoking, error("OperationHandler threw Kind for Probe.  Code: 0; Msg: boom"), written}},
        {"handler throws other",
         true,
         true,
         Outcome::ThrowsOther,
         0,
         all,
         1,
         {invoking, error("OperationHandler threw unknown exception for Probe"), written}},
    };
    optest::RecordingLog* log = optest::recordServerLog();
    for (const ProcessCase& c : cases) {
        SCOPED_TRACE(c.name);
        optest::FakeContext context;
        ProbeOperation* probe = new ProbeOperation(c.hasContext ? &context : nullptr);
        WXNSmrPtr<WexaOperationBase> self(probe);
        probe->valid = c.valid;
        probe->outcome = c.outcome;
        probe->code = c.code;
        optest::MemoryOStream out;
        log->take();

        self->process(out, self);

        EXPECT_EQ(c.events, probe->events);
        EXPECT_EQ(c.status, self->getErrorCode());
        EXPECT_EQ(c.log, log->take());
    }
}

TEST(WexaOperationBaseTest, FailingWriteResponseStillSignalsCompletion)
{
    struct Case {
        const char* name;
        bool completionThrows;
    } const cases[] = {{"completion succeeds", false}, {"completion fails too", true}};
    optest::RecordingLog* log = optest::recordServerLog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        optest::FakeContext context;
        ProbeOperation* probe = new ProbeOperation(&context);
        WXNSmrPtr<WexaOperationBase> self(probe);
        probe->writeThrows = true;
        probe->completionThrows = c.completionThrows;
        optest::MemoryOStream out;
        log->take();

        try {
            self->process(out, self);
            ADD_FAILURE() << "the failure of writeResponse must reach the caller";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(9, e.getCode()) << "the writer's own failure, not the completion's";
        }

        EXPECT_EQ((std::vector<std::string>{"handler", "write", "complete"}), probe->events);
        const std::vector<std::string> lines = log->take();
        EXPECT_EQ(0, std::count(lines.begin(), lines.end(),
                                trace("writeResponse() returned normally for Probe")));
    }
}

TEST(WexaOperationBaseTest, ErrorCodesBecomeErrorContexts)
{
    struct Step {
        enum { Code, Context } kind;
        int code;
        const char* message;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int code;
        const char* message;
    } const cases[] = {
        {"bare code on a fresh operation", {{Step::Code, 6, ""}}, 6, ""},
        {"later code keeps the texts",
         {{Step::Context, 5, "lost"}, {Step::Code, 7, ""}},
         7,
         "lost"},
        {"code 0 clears the texts and fails",
         {{Step::Context, 5, "lost"}, {Step::Code, 0, ""}},
         1,
         ""},
        {"context without a code fails", {{Step::Context, 0, "bad"}}, 1, "bad"},
        {"later context replaces", {{Step::Context, 3, "a"}, {Step::Context, 4, "b"}}, 4, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeOperation op(nullptr);
        for (const Step& s : c.steps) {
            if (s.kind == Step::Code)
                op.setErrorCode(s.code);
            else
                op.setErrorContext(WexaBaseException("Type", "Where", "Who", s.message, s.code));
        }
        EXPECT_EQ(c.code, op.getErrorCode());
        WXNSmrPtr<WexaBaseException> stored = op.getErrorContext();
        ASSERT_FALSE(stored.IsNull());
        EXPECT_EQ(c.code, stored->getCode());
        EXPECT_STREQ(c.message, stored->getMessage().data() ? stored->getMessage().data() : "");
    }
}

TEST(WexaOperationBaseTest, ErrorContextSurvivesConcurrentRecording)
{
    ProbeOperation op(nullptr);
    std::vector<std::thread> writers;
    for (int t = 1; t <= 4; ++t) {
        writers.emplace_back([&op, t] {
            for (int i = 0; i < 200; ++i)
                op.setErrorContext(WexaBaseException("", "", "", WXNString::itoa(t), t));
        });
    }
    for (int i = 0; i < 400; ++i) {
        WXNSmrPtr<WexaBaseException> seen = op.getErrorContext();
        if (seen.IsNull())
            continue;
        ASSERT_EQ(WXNString::itoa(seen->getCode()), seen->getMessage());
    }
    for (std::thread& w : writers)
        w.join();
    const int code = op.getErrorCode();
    EXPECT_TRUE(code >= 1 && code <= 4) << code;
    EXPECT_EQ(WXNString::itoa(code), op.getErrorContext()->getMessage());
}

TEST(WexaOperationBaseTest, AccessorsStartEmptyAndKeepWhatIsSet)
{
    optest::FakeContext context;
    ProbeOperation op(&context);
    EXPECT_STREQ("Probe", op.getOperationName().data());
    EXPECT_TRUE(op.getNameSpace().isNull());
    EXPECT_TRUE(op.getClassName().isNull());
    EXPECT_TRUE(op.getAuthorization().IsNull());
    EXPECT_TRUE(op.getContext().IsNull());
    EXPECT_TRUE(op.getClientInfo().IsNull());
    EXPECT_TRUE(op.getErrorContext().IsNull());
    EXPECT_EQ(0, op.getErrorCode());
    EXPECT_EQ(0, op.getProviderTimeout());
    // Nothing sets the event in the base: a wait of no time answers false.
    EXPECT_FALSE(op.waitForProcessCompletion(0));

    WXNSmrPtr<IWexaOperationContext> attached(new IWexaOperationContext());
    op.setNameSpace("root/cimv2");
    op.setClassName("CIM_Disk");
    op.setContext(attached);
    op.setProviderTimeout(-1);
    EXPECT_STREQ("root/cimv2", op.getNameSpace().data());
    EXPECT_STREQ("CIM_Disk", op.getClassName().data());
    EXPECT_TRUE(op.getContext() == attached);
    EXPECT_EQ(-1, op.getProviderTimeout());
}

}  // namespace
