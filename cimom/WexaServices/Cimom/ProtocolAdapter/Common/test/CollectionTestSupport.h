// Shared pieces of the collection tests: a watchdog that ends a test which
// would otherwise hang, a marker that records when the reader ran it, and a
// bounded wait on a future.
#ifndef AC_COLLECTION_TEST_SUPPORT_H
#define AC_COLLECTION_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "IMarker.h"

namespace actest {

// Generous limits: the tests also run under ThreadSanitizer on a shared
// machine. They bound a hang, they do not measure speed.
constexpr std::chrono::seconds WaitLimit(60);

// Aborts the process when the scope is still open after the limit, so a
// deadlock fails the test instead of stopping the whole run.
class Watchdog {
public:
    explicit Watchdog(const std::string& name, std::chrono::seconds limit = WaitLimit * 2)
        : _name(name), _done(false), _thread([this, limit] { _watch(limit); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _done = true;
        }
        _cv.notify_all();
        _thread.join();
    }

private:
    void _watch(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_cv.wait_for(lock, limit, [this] { return _done; }))
            return;
        std::fprintf(stderr, "watchdog: %s did not finish in time\n", _name.c_str());
        std::abort();
    }

    std::string _name;
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _done;
    std::thread _thread;
};

// True when the future became ready within the limit.
template <class R>
bool readyInTime(std::future<R>& future)
{
    return future.wait_for(WaitLimit) == std::future_status::ready;
}

// A marker whose process() counts its runs and releases a waiter.
class SignalMarker : public qumo::IMarker {
public:
    SignalMarker() : runs(0), _future(_promise.get_future()) {}
    bool isMarker() const override { return true; }
    void process() const override
    {
        if (runs.fetch_add(1) == 0)
            _promise.set_value();
    }
    bool ranInTime() { return readyInTime(_future); }

    mutable std::atomic<int> runs;

private:
    mutable std::promise<void> _promise;
    std::future<void> _future;
};

}  // namespace actest

#endif
