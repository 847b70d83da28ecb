// The default hooks one by one, on the handler's own classes: the neutral
// answers, the log lines, and the manager's life cycle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "IQumoServer.h"
#include "QumoCommunicationThread.h"
#include "QumoContextManager.h"
#include "QumoContextUtilities.h"
#include "QumoSharedStore.h"
#include "SecurityTestLog.h"
#include "WXNLog.h"

namespace {

sectest::RecordingLog& serverLog()
{
    static sectest::RecordingLog* log = [] {
        sectest::RecordingLog* l = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, l, "cimomlog.txt");
        return l;
    }();
    return *log;
}

TEST(QumoContextHooks, LoggingHooksWriteTheirOneLine)
{
    serverLog().take();
    qumo::QumoContextUtilities hooks;
    std::vector<qumo::PortData> none;
    qumo::IQumoServer server;
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string line;
    } cases[] = {
        {"handleTimeout", [&] { hooks.handleTimeout(); },
         "QUMO|1|QUMO TimerThread timed out.  Server may be hung, trying to continue..."},
        {"postStartupComplete",
         [&] { hooks.postStartupComplete(server); },
         "postStartupComplete|4|entered"},
        {"finalizePortData", [&] { hooks.finalizePortData(none); }, "finalizePortData|4|entered"},
        {"fileChangeNotification", [&] { hooks.fileChangeNotification("/x/db.xml"); },
         "fileChangeNotification|4|entered"},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(std::vector<std::string>{c.line}, serverLog().take()) << c.name;
    }
}

TEST(QumoContextHooks, NeutralAnswers)
{
    serverLog().take();
    qumo::QumoContextUtilities hooks;
    EXPECT_TRUE(hooks.GetSystemIPAddress(true).isNull());
    EXPECT_TRUE(hooks.DisableFeature("feature", true, false).isNull());
    const WXNString serial = hooks.GetSystemSerialNumber(true);
    EXPECT_TRUE(serial.buffer() != nullptr && serial.length() == 0) << "an empty, not a null string";
    EXPECT_FALSE(hooks.IsSingleSPArray());
    EXPECT_TRUE(hooks.ShouldLoadProvider("p"));
    EXPECT_EQ(0u, hooks.GetSPID());
    hooks.LogAuditMessage(1, 2, "text", 3, 4);
    hooks.InitServer(nullptr);
    qumo::QumoContextUtilitiesImp* imp = hooks.GetHandleImp();
    EXPECT_NE(nullptr, imp);
    EXPECT_EQ(imp, hooks.GetHandleImp());
    EXPECT_TRUE(serverLog().take().empty());

    // Every configured port is kept, in order.
    std::vector<qumo::PortData> ports;
    for (uint32_t port : {5988u, 5989u, 443u})
        ports.emplace_back(WXNString(std::to_string(port).c_str()), port,
                           WXNSmrPtr<qumo::PortData::PortSettings>(
                               new qumo::PortData::PortSettings()),
                           qumo::PortData::InterfaceList());
    std::vector<qumo::PortData> kept = hooks.finalizePortData(ports);
    ASSERT_EQ(3u, kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(ports[i].getPort(), kept[i].getPort()) << i;
    EXPECT_TRUE(hooks.finalizePortData(std::vector<qumo::PortData>()).empty());

    qumo::QumoSharedStore store;
    char sentinel = 0;
    void* buffer = &sentinel;
    unsigned long size = 17;
    EXPECT_EQ(-1, store.getFile("f", &buffer, &size));
    EXPECT_EQ(&sentinel, buffer);
    EXPECT_EQ(17ul, size);
    EXPECT_FALSE(store.deleteFile("f"));
    EXPECT_FALSE(store.putFile("a", "b", 0));
    EXPECT_TRUE(store.SetConfigManager(nullptr, "/etc"));
    WXNString p[5] = {"1", "2", "3", "4", "5"};
    EXPECT_FALSE(store.GetPeerInformation(p[0], p[1], p[2], p[3], p[4]));
    EXPECT_STREQ("5", static_cast<const char*>(p[4]));
    EXPECT_NE(nullptr, store.GetHandlerImp());

    qumo::QumoCommunicationThread thread;
    EXPECT_TRUE(thread.InitRasThread());
    EXPECT_EQ(nullptr, thread.GetHandlerImp());
}

// The manager belongs to the counted pointer its first holder (the plug-in
// loader) keeps: shutdown ends its parts and the singleton, never the
// object, which ends with the pointer's last reference. ASan reports any
// use of a freed manager or part, and any double free.
TEST(QumoContextHooks, ShutdownEndsThePartsAndTheOwnerEndsTheManager)
{
    typedef WXNSmrPtr<qumo::IQumoContextManager> Owner;
    {
        Owner first(qumo::QumoContextManager::getInstance());
        EXPECT_EQ(first.Get(), qumo::QumoContextManager::getInstance());
        // Nothing requested yet: only the singleton is let go of.
        first->shutdown();
        WXNString name;
        first->getPluginName(name);
        EXPECT_STREQ("QUMO ContextManager Plugin", static_cast<const char*>(name));
        first->shutdown();
    }

    Owner manager(qumo::QumoContextManager::getInstance());
    qumo::IQumoContextUtilities* hooks = manager->getContextUtilities();
    EXPECT_EQ(hooks, manager->getContextUtilities());
    EXPECT_NE(nullptr, manager->getCommunicationThread());
    EXPECT_NE(nullptr, manager->getSharedStore());
    manager->shutdown();

    // A fresh singleton after the shutdown, whose parts outlive the end of
    // the one before.
    Owner again(qumo::QumoContextManager::getInstance());
    EXPECT_NE(manager.Get(), again.Get());
    qumo::IQumoContextUtilities* fresh = again->getContextUtilities();
    qumo::IQumoSharedStore* store = again->getSharedStore();
    manager = Owner();
    EXPECT_EQ(fresh, again->getContextUtilities());
    EXPECT_TRUE(fresh->ShouldLoadProvider("p"));
    EXPECT_TRUE(store->SetConfigManager(nullptr, "/etc"));

    // Ended without a shutdown, the singleton takes its parts along and
    // the next request makes a new one.
    again = Owner();
    Owner last(qumo::QumoContextManager::getInstance());
    EXPECT_NE(nullptr, last->getContextUtilities());
    EXPECT_TRUE(last->getContextUtilities()->ShouldLoadProvider("p"));
    last->shutdown();
}

}  // namespace
