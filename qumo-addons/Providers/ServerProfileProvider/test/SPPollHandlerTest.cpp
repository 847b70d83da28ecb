#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

#include "FrameworkTestSupport.h"
#include "QumoConfigManager.h"
#include "SPPollHandler.h"
#include "ServerProfileProviderClassRegistration.h"

using qumo::srvprof::SPPollHandler;
using namespace pftest;

namespace {

// A provider with every served class registered; no profile manager, so
// the profile steps of a pass fail and are logged.
class Fixture {
public:
    Fixture() : context(new RecordingContext())
    {
        provider.setProviderContext(context);
        qumo::srvprof::ServerProfileProviderClassRegistration::initialize(provider.getInstanceManager());
    }
    ~Fixture()
    {
        for (const char* root : {"CIM_ManagedElement", "CIM_Component", "CIM_Dependency",
                                 "CIM_ElementConformsToProfile", "CIM_ElementCapabilities"}) {
            WXNSmrPtr<qumo::pf::Class> cls = provider.getInstanceManager().lookupClass(root);
            if (cls.IsNull())
                continue;
            qumo::pf::Class::ClassList all = cls->getDeepChildClasses(true);
            WXNValSlistIterator<WXNSmrPtr<qumo::pf::Class> > it(*all);
            while (it())
                it.key()->setBaseClass(WXNSmrPtr<qumo::pf::Class>());
        }
    }
    uint64_t count(const char* cls) { return provider.getInstanceManager().enumerateInstances(cls)->entries(); }

    TestProvider provider;
    WXNSmrPtr<qumo::IProviderContext> context;
};

void setInterval(uint32_t seconds)
{
    QumoConfigManager::getInstance()->setUint32("ServerProfile", "ServerProfilePollingInterval", seconds);
}

TEST(SPPollHandlerTest, IntervalInMillisecondsIsClampedToTheWaitRange)
{
    const int32_t top = std::numeric_limits<int32_t>::max();
    struct Case {
        uint32_t seconds;
        int32_t ms;
    } cases[] = {{0, 0}, {60, 60000}, {2147483, 2147483000}, {2147484, top}, {UINT32_MAX, top}};
    for (const Case& c : cases)
        EXPECT_EQ(c.ms, SPPollHandler::intervalMilliseconds(c.seconds)) << c.seconds;
}

TEST(SPPollHandlerTest, IntervalZeroRunsOnePassThenEnds)
{
    Fixture f;
    setInterval(0);
    SPPollHandler handler("SCPollHandler", f.provider.getInstanceManager());
    handler.start();
    ASSERT_TRUE(handler.wait(20000));
    // The object manager's tree was built although the profile steps failed.
    EXPECT_EQ(1u, f.count("QUMO_ObjectManager"));
    EXPECT_EQ(1u, f.count("QUMO_System"));
    EXPECT_EQ(1u, f.count("QUMO_HostedService"));
}

// Post-start-up waits on this so that the first answers list every
// provider's profiles: the wait ends with the first pass, while the thread
// goes on polling.
TEST(SPPollHandlerTest, TheFirstPassCanBeAwaitedWhileTheThreadPollsOn)
{
    Fixture f;
    setInterval(3600);
    SPPollHandler handler("SCPollHandler", f.provider.getInstanceManager());
    EXPECT_FALSE(handler.WaitForFirstPass(50));
    handler.start();
    ASSERT_TRUE(handler.WaitForFirstPass(20000));
    EXPECT_EQ(1u, f.count("QUMO_ObjectManager"));
    EXPECT_EQ(1u, f.count("QUMO_System"));
    EXPECT_FALSE(handler.wait(0));
    EXPECT_TRUE(handler.WaitForFirstPass(0));
    handler.StopPolling(-1);
    EXPECT_TRUE(handler.wait(0));
}

TEST(SPPollHandlerTest, StopPollingWakesASleepingThread)
{
    Fixture f;
    setInterval(3600);
    SPPollHandler handler("SCPollHandler", f.provider.getInstanceManager());
    handler.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto begin = std::chrono::steady_clock::now();
    handler.StopPolling(-1);
    auto elapsed = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_TRUE(handler.wait(0));
    EXPECT_EQ(1u, f.count("QUMO_ObjectManager"));
}

}  // namespace
