// Start-up and shutdown handlers: order, one run each, failures logged and
// passed over, registration after the run refused, and the shutdown run of
// the registry's release before any session goes. Each manager runs once
// per process, so each kind is tested once here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bl = com::vantor::pelk::bexl::log;
using api::MetaSession;
using api::MetaSessionManager;
using api::Session;
using api::SessionRef;
using tirsatest::LogCapture;

const std::string S = "com.vantor.pelk.tirsa.api.Session.";

template <class Kind>
class Handler : public Kind {
public:
    Handler(const std::string& label, const SessionRef& session, std::vector<std::string>& ran)
        : session(session), label(label), ran(ran)
    {
    }
    void run() override
    {
        ran.push_back(label);
        if (during)
            during();
    }
    std::string name() const override { return label; }
    SessionRef getSession() const override { return session; }

    std::function<void()> during;
    SessionRef session;

private:
    const std::string label;
    std::vector<std::string>& ran;
};

typedef Handler<MetaSession::Startup> StartupHandler;
typedef Handler<MetaSession::Shutdown> ShutdownHandler;

SessionRef fixtureSession(const std::string& sid)
{
    return SessionRef(new tirsatest::FixtureSession({}, sid));
}

std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

TEST(LifeCycleTest, StartupHandlersRunOnceInOrder)
{
    LogCapture log(bl::Severity_TRACE);
    MetaSessionManager::StartupManager& manager =
        MetaSessionManager::getMetaSession().getStartupManager();
    // With nothing registered a run changes nothing.
    MetaSession::Startup::runAll();

    std::vector<std::string> ran;
    StartupHandler a("A", fixtureSession("sA:p1"), ran);
    StartupHandler b("B", fixtureSession("sB:p1"), ran);
    StartupHandler c("C", fixtureSession("sC:p1"), ran);
    StartupHandler x("X", fixtureSession("sX:p1"), ran);
    b.during = [] { throw std::runtime_error("boom"); };
    EXPECT_FALSE(a.add());
    EXPECT_FALSE(b.add());
    EXPECT_FALSE(c.add());
    EXPECT_FALSE(a.add());  // twice: runs twice
    EXPECT_TRUE(x.remove());
    EXPECT_FALSE(x.add());
    EXPECT_FALSE(x.add());
    EXPECT_EQ(6u, manager.size());
    EXPECT_FALSE(x.remove());  // both registrations
    EXPECT_EQ(4u, manager.size());
    const std::vector<std::string> added = log.lines("TRACE : Running LifeCycleManager.");
    ASSERT_EQ(8u, added.size());
    EXPECT_EQ(0u, added[0].find("TRACE : Running LifeCycleManager.add(): LifeCycleManager "
                                "name: A LifeCycleManager address: 0x"));
    EXPECT_EQ("TRACE : Running LifeCycleManager.remove(): ShutdownManager name: X", added[7]);

    MetaSession::Startup::runAll();
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "A"}), ran);
    const std::string written = log.fresh();
    EXPECT_EQ((std::vector<std::string>{
                  "TRACE : Running StartupManager::runAll handler: name: A sessionId: sA "
                  "sessionName: sA:p1 sessionCount: 1",
                  "TRACE : Running StartupManager::runAll handler: name: B sessionId: sB "
                  "sessionName: sB:p1 sessionCount: 1",
                  "TRACE : Running StartupManager::runAll handler: name: C sessionId: sC "
                  "sessionName: sC:p1 sessionCount: 1",
                  "TRACE : Running StartupManager::runAll handler: name: A sessionId: sA "
                  "sessionName: sA:p1 sessionCount: 1"}),
              LogCapture::select(written, "TRACE : Running StartupManager"));
    EXPECT_EQ(std::vector<std::string>{"ERROR : Caught exception thrown by StartupManager::runAll "
                                       "handler. Will continue to process. name: B sessionId: sB "
                                       "sessionName: sB:p1 sessionCount: 1 error: "
                                       "class:std::runtime_error what:boom"},
              LogCapture::select(written, "ERROR"));

    // Forgotten after the run; later ones are refused and nothing runs again.
    EXPECT_EQ(0u, manager.size());
    EXPECT_TRUE(c.add());
    EXPECT_EQ(0u, manager.size());
    EXPECT_TRUE(c.remove());
    MetaSession::Startup::runAll();
    EXPECT_EQ(4u, ran.size());
}

TEST(LifeCycleTest, AShuttingDownReleaseRunsTheShutdownHandlersFirstLastOneFirst)
{
    api::Session::releaseSessions(false);
    com::vantor::pelk::bexl::io::Properties p;
    p.setProperty("*/" + S + "provider.p1.resource", "tirsa_registry_fixture");
    p.setProperty("*/" + S + "provider.p1.entry", "tirsatest.fixture.Session");
    MetaSession& registry = MetaSession::getMetaSession();

    std::vector<std::string> ran;
    std::vector<bool> registered;
    bool nested = false;
    std::vector<std::unique_ptr<ShutdownHandler>> handlers;
    for (const char* sid : {"r1:p1", "r2:p1", "r3:p1"}) {
        handlers.emplace_back(
            new ShutdownHandler(std::string("H") + sid[1], Session::getSession(sid, p), ran));
        const std::string id = sid;
        handlers.back()->during = [&registry, &registered, id] {
            registered.push_back(bool(registry.findSession(id, MetaSession::Filter::SessionId,
                                                           MetaSession::Flag::None)));
        };
        EXPECT_FALSE(handlers.back()->add());
    }
    handlers[1]->during = [&] {
        registered.push_back(true);
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                             "stopping failed");
    };
    handlers[2]->during = [&] {
        registered.push_back(bool(registry.findSession("r3:p1", MetaSession::Filter::SessionId,
                                                       MetaSession::Flag::None)));
        nested = Session::releaseSessions(false);
    };

    LogCapture log(bl::Severity_TRACE);
    // The handlers still hold their sessions: nothing can be given back.
    EXPECT_FALSE(Session::releaseSessions(true));
    EXPECT_EQ((std::vector<std::string>{"H3", "H2", "H1"}), ran);
    EXPECT_EQ((std::vector<bool>{true, true, true}), registered);
    EXPECT_TRUE(nested);
    const std::string written = log.fresh();
    const std::vector<std::string> debug = LogCapture::select(written, "DEBUG");
    const std::vector<std::string> trace =
        LogCapture::select(written, "TRACE : Dereferencing session");
    EXPECT_EQ((std::vector<std::string>{
                  "TRACE : Dereferencing session after running ShutdownManager::runAll handler. "
                  "Will continue to process.  sessionId: r3 sessionName: r3:p1 sessionCount: 3",
                  "TRACE : Dereferencing session after running ShutdownManager::runAll handler. "
                  "Will continue to process.  sessionId: r2 sessionName: r2:p1 sessionCount: 3",
                  "TRACE : Dereferencing session after running ShutdownManager::runAll handler. "
                  "Will continue to process.  sessionId: r1 sessionName: r1:p1 sessionCount: 3"}),
              trace);
    EXPECT_EQ(1u, std::count(debug.begin(), debug.end(),
                             "DEBUG : exiting releaseSessions (recursive)"));
    EXPECT_EQ(0u, indexOf(debug, "DEBUG : releaseSessions called (shutdown=true)"));
    const std::size_t running = indexOf(debug, "DEBUG : Running all shutdown handlers...");
    const std::size_t completed = indexOf(debug, "DEBUG : Shutdown handlers completed");
    const std::size_t exiting =
        indexOf(debug, "DEBUG : exiting releaseSessions. maps size: 3, result: false");
    EXPECT_LT(running, completed);
    EXPECT_LT(completed, exiting);
    EXPECT_LT(exiting, debug.size());
    EXPECT_EQ(written.find("DEBUG : Running all shutdown handlers..."),
              written.find("DEBUG : Running all"));
    EXPECT_LT(written.find("DEBUG : Running all shutdown handlers..."),
              written.find("TRACE : Running ShutdownManager::runAll handler: name: H3"));
    EXPECT_LT(written.find("TRACE : Dereferencing session"),
              written.find("DEBUG : Shutdown handlers completed"));
    EXPECT_EQ(std::vector<std::string>{"ERROR : Caught exception thrown by ShutdownManager::runAll "
                                       "handler. Will continue to process. name: H2 sessionId: r2 "
                                       "sessionName: r2:p1 sessionCount: 3 error:  what:" +
                                       std::string(api::Exception(0, api::ERROR_CLASS_SOFTWARE,
                                                                  api::ERROR_FAMILY_FAILED, 0, 0,
                                                                  "stopping failed")
                                                       .what())},
              LogCapture::select(written, "ERROR"));

    // Once run, the handlers are forgotten and new ones refused.
    EXPECT_EQ(0u, MetaSessionManager::getMetaSession().getShutdownManager().size());
    EXPECT_TRUE(handlers[0]->add());
    ran.clear();
    for (auto& h : handlers)
        h->session.clear();
    EXPECT_TRUE(registry.findSessions("", MetaSession::Filter::None, MetaSession::Flag::None)
                    ->empty());
    log.fresh();
    EXPECT_TRUE(Session::releaseSessions(true));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ((std::vector<std::string>{"DEBUG : releaseSessions called (shutdown=true)",
                                        "DEBUG : Running all shutdown handlers...",
                                        "DEBUG : Shutdown handlers completed",
                                        "DEBUG : exiting releaseSessions (session list is empty.)"}),
              log.lines("DEBUG : "));
}

// A shutdown handler that also tells of its prepare.
class Preparing : public ShutdownHandler {
public:
    Preparing(const std::string& label, const SessionRef& session, std::vector<std::string>& ran)
        : ShutdownHandler(label, session, ran), label(label), ran(ran)
    {
    }
    void prepare() override
    {
        ran.push_back("prepare " + label);
        if (preparing)
            preparing();
    }

    std::function<void()> preparing;

private:
    const std::string label;
    std::vector<std::string>& ran;
};

// In a process of its own: a run of the shutdown handlers prepares every
// one, last first, before the first runs, and without the registry lock:
// another thread finds a session meanwhile. A failing prepare is logged
// and its handler still runs.
TEST(LifeCycleShutdownPrepare, EveryHandlerIsPreparedWithoutTheRegistryLockBeforeAnyRuns)
{
    std::vector<std::string> ran;
    std::vector<std::unique_ptr<Preparing>> handlers;
    for (const char* sid : {"q1:p1", "q2:p1", "q3:p1"}) {
        handlers.emplace_back(new Preparing(std::string("H") + sid[1], fixtureSession(sid), ran));
        EXPECT_FALSE(handlers.back()->add());
    }
    bool found = false;
    handlers[2]->preparing = [&] {
        // Left to end by itself: held by the lock it would outlast the wait.
        const auto done = std::make_shared<std::promise<void>>();
        std::future<void> other = done->get_future();
        std::thread([done] {
            MetaSession::getMetaSession().findSessions("", MetaSession::Filter::None,
                                                       MetaSession::Flag::None);
            done->set_value();
        }).detach();
        found = other.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    };
    handlers[1]->preparing = [] { throw std::runtime_error("cannot prepare"); };
    LogCapture log(bl::Severity_TRACE);
    MetaSession::Shutdown::runAll();
    EXPECT_TRUE(found);
    EXPECT_EQ((std::vector<std::string>{"prepare H3", "prepare H2", "prepare H1", "H3", "H2", "H1"}), ran);
    const std::string written = log.fresh();
    EXPECT_EQ(std::vector<std::string>{"ERROR : Caught exception thrown by ShutdownManager::runAll "
                                       "handler. Will continue to process. name: H2 sessionId: q2 "
                                       "sessionName: q2:p1 sessionCount: 2 error: class:std::runtime_error "
                                       "what:cannot prepare"},
              LogCapture::select(written, "ERROR"));
    for (auto& h : handlers)
        h->session.clear();
}

}  // namespace
