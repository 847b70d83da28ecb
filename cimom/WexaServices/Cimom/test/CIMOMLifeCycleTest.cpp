// The server object's life cycle: states, the order and log lines of
// start-up, post-start-up and shutdown, the indication switch and the
// listener set, and request counting holding the shutdown back.
#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "CIndicationManager.h"
#include "CimomTestSupport.h"
#include "IQumoContextUtilities.h"
#include "Manager.h"
#include "ProviderContext.h"
#include "QumoPluginLoader.h"
#include "QumoStartup.h"
#include "SMISIndicationManager.h"
#include "WXNEMLog.h"
#include "wxn_fresh_process.h"

namespace {

using cimomtest::RecordingWebServer;
using cimomtest::TestCimom;

struct Assembly {
    qumo::IQumoServer owner;  // what the parts are built on
    RecordingWebServer* web = new RecordingWebServer();
    CIndicationManager* legacy = new CIndicationManager(owner);
    qumo::SMISIndicationManager* smis = new qumo::SMISIndicationManager(5, 10000);
    TestCimom* server = nullptr;

    Assembly()
    {
        TestCimom::Parts parts;
        parts.indicationManager = legacy;
        parts.webServer = web;
        parts.providerContext = new qumo::ProviderContext(
            parts.indicationManager, WXNSmrPtr<qumo::ISMISIndicationManager>(smis),
            WXNSmrPtr<qumo::profile::Manager>(new qumo::profile::Manager()), owner);
        server = new TestCimom(parts);  // lives as long as the process
        server->install();
        cimomtest::takeLog();
    }
};

TEST(CIMOMLifeCycle, StartupPostStartupAndShutdownInOrder)
{
    // The installed server lives as long as the process.
    wxn_test::inFreshProcess([&] {
        Assembly a;
        TestCimom& server = *a.server;
        EXPECT_EQ(qumo::IQumoServer::INITIALIZING, server.getCurrentState());
        EXPECT_FALSE(server.isStarted());

        server.startup();
        EXPECT_EQ(qumo::IQumoServer::STARTING, server.getCurrentState());
        server.postStartup();
        EXPECT_EQ(qumo::IQumoServer::STARTED, server.getCurrentState());
        EXPECT_TRUE(server.isStarted());
        EXPECT_TRUE(a.legacy->getIndicationsEnabled());
        EXPECT_TRUE(a.smis->getIndicationsEnabled());
        EXPECT_EQ(0, a.web->starts.load()) << "listeners start early by default";

        server.shutdown();
        EXPECT_EQ(qumo::IQumoServer::SHUTTING_DOWN, server.getCurrentState());
        EXPECT_FALSE(a.legacy->getIndicationsEnabled());
        EXPECT_FALSE(a.smis->getIndicationsEnabled());
        EXPECT_TRUE(a.smis->isStopped());
        EXPECT_EQ(1, a.web->stops.load());

        const std::vector<std::string> expected = {
            "Startup Called.",
            "Startup Leaving.",
            "PostStartup Called.",
            "PostStarting providers.",
            "Providers PostStarted.",
            "PostStartup Leaving.",
            "Shutdown called - CIMOM is terminating",
            "Shutdown destroying CIMOM",
            "Shutdown complete",
        };
        EXPECT_EQ(expected, cimomtest::texts(cimomtest::takeLog(), "CIMOM"));
    });
}

TEST(CIMOMLifeCycle, ListenersStartAtPostStartupWhenNotEarly)
{
    // The installed server lives as long as the process.
    wxn_test::inFreshProcess([&] {
        cimomtest::setBoolSetting("QUMO", "StartWebServersEarly", false);
        Assembly a;
        a.server->startup();
        EXPECT_EQ(0, a.web->starts.load());
        a.server->postStartup();
        EXPECT_EQ(1, a.web->starts.load());
    });
}

TEST(CIMOMLifeCycle, ShutdownWaitsForRequestsInProgress)
{
    // The installed server lives as long as the process.
    wxn_test::inFreshProcess([&] {
        Assembly a;
        TestCimom& server = *a.server;
        server.startup();
        server.postStartup();
        // A request that ends before the shutdown leaves nothing behind.
        server.registerRequest();
        server.deRegisterRequest();
        server.registerRequest();
        server.registerRequest();
        cimomtest::takeLog();

        std::promise<void> done;
        std::future<void> finished = done.get_future();
        std::thread shutdown([&] {
            server.shutdown();
            done.set_value();
        });
        shutdown.detach();  // a failed test must not hang on it

        std::vector<std::string> lines;
        auto seen = [&](const std::string& text) {
            std::vector<std::string> more = cimomtest::texts(cimomtest::takeLog(), "CIMOM");
            lines.insert(lines.end(), more.begin(), more.end());
            return std::find(lines.begin(), lines.end(), text) != lines.end();
        };
        ASSERT_TRUE(cimomtest::waitUntil([&] { return seen("Shutdown waiting for requests to clear."); }));
        server.deRegisterRequest();
        EXPECT_EQ(std::future_status::timeout, finished.wait_for(std::chrono::milliseconds(200)))
            << "one request is still in progress";
        EXPECT_FALSE(seen("Shutdown destroying CIMOM"));
        server.deRegisterRequest();
        ASSERT_EQ(std::future_status::ready, finished.wait_for(std::chrono::seconds(60)));
        EXPECT_TRUE(seen("Shutdown complete"));
    });
}

TEST(CIMOMLifeCycle, ShutdownWithoutRequestsDoesNotWait)
{
    // The installed server lives as long as the process.
    wxn_test::inFreshProcess([&] {
        Assembly a;
        a.server->startup();
        a.server->postStartup();
        a.server->shutdown();
        std::vector<std::string> lines = cimomtest::texts(cimomtest::takeLog(), "CIMOM");
        EXPECT_EQ(lines.end(),
                  std::find(lines.begin(), lines.end(), "Shutdown waiting for requests to clear."));
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Shutdown complete"));
    });
}

// The context handler's utilities, counting the post-start-up's call; one
// may hold it until released.
class CountingUtilities : public qumo::IQumoContextUtilities {
public:
    bool ShouldLoadProvider(const WXNString&) override { return true; }
    void LogAuditMessage(uint32_t, uint32_t, const WXNString&, uint32_t, uint32_t) override {}
    unsigned int GetSPID() override { return 0; }
    bool getPeerIPInformation(WXNString&, WXNString&, bool&) override { return false; }
    bool getRemoteCIMPort(int&, bool) override { return false; }
    void postStartupComplete(const qumo::IQumoServer&) override
    {
        ++calls;
        std::unique_lock<std::mutex> hold(lock);
        released.wait(hold, [&] { return !held; });
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            held = false;
        }
        released.notify_all();
    }

    std::atomic<int> calls{0};
    bool held = false;
    std::mutex lock;
    std::condition_variable released;
};

// A start-up step that comes after the shutdown began (on the main thread,
// which the shutdown's thread overtook) does nothing: the state stays, and
// nothing the shutdown stopped is started or called again.
TEST(CIMOMLifeCycle, StartUpStepsAfterTheShutdownDoNothing)
{
    // The installed server lives as long as the process.
    wxn_test::inFreshProcess([&] {
        cimomtest::setBoolSetting("QUMO", "StartWebServersEarly", false);
        Assembly a;
        CountingUtilities utilities;
        cimomContextUtilities = &utilities;
        TestCimom& server = *a.server;
        server.shutdown();
        server.startup();
        server.postStartup();
        EXPECT_EQ(qumo::IQumoServer::SHUTTING_DOWN, server.getCurrentState());
        EXPECT_EQ(0, utilities.calls.load());
        EXPECT_FALSE(a.legacy->getIndicationsEnabled());
        EXPECT_FALSE(a.smis->getIndicationsEnabled());
        EXPECT_EQ(0, a.web->starts.load());
        const std::vector<std::string> expected = {
            "Shutdown called - CIMOM is terminating",
            "Shutdown destroying CIMOM",
            "Shutdown complete",
            "Startup Called.",
            "Startup skipped because QUMO is shutting down.",
            "PostStartup Called.",
            "PostStartup ended early because QUMO is shutting down.",
        };
        EXPECT_EQ(expected, cimomtest::texts(cimomtest::takeLog(), "CIMOM"));
        cimomContextUtilities = nullptr;
    });
}

// A shutdown that comes during post-start-up waits for its part in
// progress and stops what post-start-up had started; post-start-up starts
// nothing after it and never undoes its state.
TEST(CIMOMLifeCycle, AShutdownDuringPostStartUpWaitsForItsPartAndEndsIt)
{
    // The installed server lives as long as the process.
    wxn_test::inFreshProcess([&] {
        cimomtest::setBoolSetting("QUMO", "StartWebServersEarly", false);
        Assembly a;
        CountingUtilities utilities;
        utilities.held = true;
        cimomContextUtilities = &utilities;
        TestCimom& server = *a.server;
        server.startup();
        std::thread starting([&] { server.postStartup(); });
        ASSERT_TRUE(cimomtest::waitUntil([&] { return utilities.calls.load() == 1; }));

        std::promise<void> done;
        std::future<void> finished = done.get_future();
        std::thread stopping([&] {
            server.shutdown();
            done.set_value();
        });
        ASSERT_TRUE(cimomtest::waitUntil(
            [&] { return server.getCurrentState() == qumo::IQumoServer::SHUTTING_DOWN; }));
        EXPECT_EQ(std::future_status::timeout, finished.wait_for(std::chrono::milliseconds(200)))
            << "the shutdown waits for the part in progress";
        EXPECT_EQ(0, a.web->stops.load());
        utilities.release();
        starting.join();
        ASSERT_EQ(std::future_status::ready, finished.wait_for(std::chrono::seconds(60)));
        stopping.join();

        EXPECT_EQ(qumo::IQumoServer::SHUTTING_DOWN, server.getCurrentState());
        EXPECT_FALSE(a.legacy->getIndicationsEnabled());
        EXPECT_FALSE(a.smis->getIndicationsEnabled());
        EXPECT_EQ(0, a.web->starts.load());
        EXPECT_EQ(1, a.web->stops.load());
        const std::vector<std::string> lines = cimomtest::texts(cimomtest::takeLog(), "CIMOM");
        const auto at = [&](const char* text) {
            return std::find(lines.begin(), lines.end(), text) - lines.begin();
        };
        EXPECT_EQ(lines.end() - lines.begin(), at("PostStartup Leaving."));
        EXPECT_LT(at("PostStartup ended early because QUMO is shutting down."),
                  at("Shutdown destroying CIMOM"));
        EXPECT_LT(at("Shutdown destroying CIMOM"), at("Shutdown complete"));
        cimomContextUtilities = nullptr;
    });
}

// The shipped context handler, connected as the start-up connects it.
void connectShippedContextHandler()
{
    cimomtest::setSetting("QumoContextManager", "PluginName", "context_handler");
    cimomContextManager = qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager();
    cimomContextUtilities = cimomContextManager->getContextUtilities();
    cimomCommunicationThread = cimomContextManager->getCommunicationThread();
}

// The shutdown ends the context handler as its last step. What comes after
// it (an audit record of a request the shutdown abandoned, the watchdog's
// report, a second shutdown) finds the handler ended, never freed: the
// loader hands out no handler any more, and a request the shutdown
// abandoned keeps the hooks it took at its start.
TEST(CIMOMLifeCycle, WhatComesAfterTheShutdownFindsTheContextHandlerEndedNotFreed)
{
    const struct Case {
        const char* name;
        bool abandoned;
    } cases[] = {{"every request left", false}, {"a request abandoned", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxn_test::inFreshProcess([&] {
            connectShippedContextHandler();
            Assembly a;
            TestCimom& server = *a.server;
            server.startup();
            server.postStartup();
            qumo::IQumoContextUtilities* requestHooks = nullptr;
            if (c.abandoned) {
                // Waited for part of the second, then abandoned.
                ASSERT_TRUE(QumoConfigManager::getInstance()->setUint32("QUMO", "ShutdownTimeout", 1));
                server.registerRequest();
                requestHooks = qumo::QumoPluginLoader::configuredContextUtilities();
                ASSERT_NE(nullptr, requestHooks);
            }
            cimomtest::takeLog();
            server.shutdown();

            EXPECT_TRUE(cimomContextManager.IsNull());
            EXPECT_EQ(nullptr, cimomContextUtilities);
            EXPECT_EQ(nullptr, cimomCommunicationThread);
            EXPECT_TRUE(qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager().IsNull());
            EXPECT_EQ(nullptr, qumo::QumoPluginLoader::configuredContextUtilities());
            EXPECT_EQ(nullptr, qumo::QumoPluginLoader::configuredSharedStore());
            // A late audit record has no event log left to go to.
            WXNEMLog::log(17920, 1, "a late record", 2, 0);
            if (requestHooks != nullptr) {
                EXPECT_TRUE(requestHooks->ShouldLoadProvider("AnyProvider"));
                EXPECT_EQ(0u, requestHooks->GetSPID());
                server.deRegisterRequest();
            }
            server.shutdown();

            std::vector<std::string> expected = {"Shutdown called - CIMOM is terminating"};
            if (c.abandoned) {
                expected.push_back("Shutdown waiting for requests to clear.");
                expected.push_back("Shutdown timed out waiting for requests to clear; abandoning them.");
            }
            expected.push_back("Shutdown destroying CIMOM");
            // A shutdown that leaves a request running says so in place of
            // its completion.
            expected.push_back(c.abandoned ? "Shutdown left unfinished within its time-out of 1 s: the "
                                             "requests still running. What it had not stored is taken "
                                             "up at the next start."
                                           : "Shutdown complete");
            for (const char* line : {"Shutdown called - CIMOM is terminating",
                                     "Shutdown destroying CIMOM", "Shutdown complete"})
                expected.push_back(line);
            EXPECT_EQ(expected, cimomtest::texts(cimomtest::takeLog(), "CIMOM"));
        });
    }
}

TEST(CIMOMLifeCycle, GetInstanceBeforeConstructionThrows)
{
    try {
        CIMOM::getInstance();
        FAIL() << "no server object yet";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(WXNString("The CIMOM is shutting down."), e.getMessage());
        EXPECT_EQ(0, e.getCode());
    }
}

}  // namespace
