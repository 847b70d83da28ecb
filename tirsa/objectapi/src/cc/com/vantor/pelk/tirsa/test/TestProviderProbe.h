// What the test provider library TirsaTestProvider lets its tests observe:
// counters and an event log that its sessions, instances, producers,
// transactions and handlers update. The library exports
//     extern "C" tirsatest::provider::Probe* com_vantor_pelk_tirsa_test_probe();
// one object per loaded copy of the library (a reload starts afresh), and
//     extern "C" unsigned tirsa_test_factory_calls();
//     extern "C" unsigned tirsa_test_start_calls(const char* instanceId);
// the number of factory calls and of start() calls of sessions of one
// instance identifier since the library was loaded.
// Counters are atomics; the event log is guarded by its own mutex.
//
// Settings read from a session's settings (the usual levels of
// com.vantor.pelk.tirsa.api.Session keys, e.g. "*/com.vantor.pelk.tirsa.api.Session.count"):
//   count         TST_Disk instances made by its producer (Id 0..count-1)
//   sub.count     TST_BigDisk instances (Id 0..sub.count-1)
//   link.count    TST_DiskLink instances (one per disk Id 0..link.count-1)
//   throw.after   the producers throw an Exception (not found, location 7,
//                 "Producer stopped after N instances.") before instance N
//   throw.foreign with throw.after: throw an int instead
//   delay.us      microseconds the producers sleep before each instance
//   nested        the TST_Disk producer first enumerates TST_BigDisk through
//                 the session and records whether that ran on the pool
//   x.count       CIM_X items made by its producer (FilterClasses.h)
//   cache.file    the session's cache file (default: a file named after the
//                 process and session in TMPDIR or /tmp)
#ifndef TIRSATEST_PROVIDER_TESTPROVIDERPROBE_H
#define TIRSATEST_PROVIDER_TESTPROVIDERPROBE_H

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace tirsatest::provider {

struct Probe {
    std::atomic<int> managersMade{0};
    std::atomic<int> managersDestroyed{0};
    std::atomic<int> sessionsMade{0};
    std::atomic<int> sessionsStarted{0};
    std::atomic<int> sessionsDestroyed{0};
    std::atomic<int> liveInstances{0};
    std::atomic<int> populateCalls{0};
    // Instances handed to collectors by the producers.
    std::atomic<long> produced{0};
    std::atomic<int> startupRuns{0};
    std::atomic<int> shutdownRuns{0};
    std::atomic<int> start2Calls{0};
    std::atomic<int> end2Calls{0};
    // 1 when the nested enumeration ran on the pool, 0 when synchronously.
    std::atomic<int> nestedAsync{-1};
    // Calls of a session's findClass by name across namespaces.
    std::atomic<long> classLookups{0};

    // What the TST_Disk producer last read by.
    void readBy(const com::vantor::pelk::tirsa::api::base::ReadToken& token)
    {
        std::lock_guard<std::mutex> hold(lock);
        producerReads = token;
    }
    com::vantor::pelk::tirsa::api::base::ReadToken lastReadBy()
    {
        std::lock_guard<std::mutex> hold(lock);
        return producerReads;
    }

    void record(const std::string& event)
    {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back(event);
    }
    std::vector<std::string> eventLog()
    {
        std::lock_guard<std::mutex> hold(lock);
        return events;
    }
    void clearEvents()
    {
        std::lock_guard<std::mutex> hold(lock);
        events.clear();
    }
    void started(const std::string& instanceId)
    {
        std::lock_guard<std::mutex> hold(lock);
        ++starts[instanceId];
    }
    unsigned startsOf(const std::string& instanceId)
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto found = starts.find(instanceId);
        return found != starts.end() ? found->second : 0;
    }

private:
    std::mutex lock;
    std::vector<std::string> events;
    std::map<std::string, unsigned> starts;
    com::vantor::pelk::tirsa::api::base::ReadToken producerReads;
};

typedef Probe* (*ProbeAccess_f)();

}  // namespace tirsatest::provider

#define TIRSATEST_PROVIDER_PROBE_SYMBOL "com_vantor_pelk_tirsa_test_probe"

#endif
