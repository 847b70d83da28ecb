#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../WexaUtilities/Security/test/SecurityTestLog.h"
#include "Context.h"
#include "InstanceFactory.h"
#include "PollManager.h"

namespace {

const uint32_t kForever = 0xFFFFFFFFu;
const int32_t kBound = 30000; // bounds every wait; never reached when all is well

enum StopWhere { STOP_NONE, STOP_BEFORE_START, STOP_IN_POLL, STOP_IN_UPDATE };

// Counts passes and stops its poll manager from inside the pass named by
// stopAtPass, or lets the test wait until a number of passes ran.
class CountingFactory : public qumo::pf::InstanceFactory {
public:
    CountingFactory(StopWhere where, int stopAtPass, bool throwInPoll)
        : qumo::pf::InstanceFactory("TestProvider"), _where(where), _stopAtPass(stopAtPass),
          _throw(throwInPoll)
    {
    }

    WXNSmrPtr<qumo::pf::Context> poll() override
    {
        int pass = passBegun();
        if (_where == STOP_IN_POLL && pass == _stopAtPass)
            _manager->stopPolling();
        if (_throw)
            throw std::runtime_error("device gone");
        _context = WXNSmrPtr<qumo::pf::Context>(new qumo::pf::Context());
        return _context;
    }

    void update(WXNSmrPtr<qumo::pf::Context>& context) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        _sameContext = _sameContext && context.Get() == _context.Get() && context.Get() != NULL;
        ++_updates;
        if (_where == STOP_IN_UPDATE && _passes == _stopAtPass)
            _manager->stopPolling();
    }

    bool waitForPasses(int n)
    {
        std::unique_lock<std::mutex> guard(_lock);
        return _changed.wait_for(guard, std::chrono::milliseconds(kBound),
                                 [&] { return _passes >= n; });
    }
    int passes()
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _passes;
    }
    int updates()
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _updates;
    }
    bool sameContext() const { return _sameContext; }

    qumo::pf::PollManager* _manager = NULL;

private:
    int passBegun()
    {
        std::lock_guard<std::mutex> guard(_lock);
        ++_passes;
        _changed.notify_all();
        return _passes;
    }

    StopWhere _where;
    int _stopAtPass;
    bool _throw;
    std::mutex _lock;
    std::condition_variable _changed;
    int _passes = 0;
    int _updates = 0;
    bool _sameContext = true;
    WXNSmrPtr<qumo::pf::Context> _context;
};

struct StopCase {
    const char* name;
    StopWhere where;
    int stopAtPass;        // pass inside which the factory stops; 0: the test stops after mainStopsAfter
    int mainStopsAfter;    // passes the test waits for before stopping from outside
    uint32_t timeout;
    bool throwInPoll;
    int expectedPasses;
};

} // namespace

TEST(PollManager, StopsAfterTheRightPass)
{
    const StopCase cases[] = {
        // The initial semaphore unit lets the second pass follow the first at once.
        {"stop during the endless pause after two passes", STOP_NONE, 0, 2, kForever, false, 2},
        {"stop during a pass ends after it, without waiting", STOP_IN_UPDATE, 1, 0, kForever, false, 1},
        {"stop during the third pass with no pause", STOP_IN_UPDATE, 3, 0, 0, false, 3},
        {"stop asked before the thread starts is kept", STOP_BEFORE_START, 0, 0, kForever, false, 1},
        {"failing passes go on at the normal pace", STOP_IN_POLL, 3, 0, 0, true, 3},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        sectest::RecordingLog* log = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");

        CountingFactory factory(c.where, c.stopAtPass, c.throwInPoll);
        qumo::pf::PollManager manager(factory, "unused", c.timeout);
        factory._manager = &manager;
        if (c.where == STOP_BEFORE_START)
            manager.stopPolling();
        ASSERT_EQ(0, manager.start());
        if (c.mainStopsAfter > 0) {
            ASSERT_TRUE(factory.waitForPasses(c.mainStopsAfter));
            manager.stopPolling();
        }
        ASSERT_TRUE(manager.wait(kBound)) << "the polling thread did not end";

        EXPECT_EQ(c.expectedPasses, factory.passes());
        EXPECT_EQ(c.throwInPoll ? 0 : c.expectedPasses, factory.updates());
        EXPECT_TRUE(factory.sameContext()) << "update must get the context poll returned";

        std::vector<std::string> expected;
        for (int i = 0; i < c.expectedPasses; ++i) {
            expected.push_back("TestProvider|4|Polling ...");
            if (c.throwInPoll)
                expected.push_back("TestProvider|1|Poll failed - Exception occured.");
        }
        EXPECT_EQ(expected, log->take());
        WXNLog::close(WXNLog::CIMOMLOG);
    }
}
