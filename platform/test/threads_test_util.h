// Helpers for the thread, mutex and reader-writer lock tests: platform threads
// running lambdas, bounded polling, and a gate that is not itself tracked.
#ifndef THREADS_TEST_UTIL_H
#define THREADS_TEST_UTIL_H

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "dv_si_thread.h"

namespace threads_test {

// Starts a platform thread running f; the thread ends through
// dv_si_thread_exit when f returns. Returns the create result.
inline dv_err_t startThread(std::function<void()> f, si_thread_t *id = nullptr)
{
    auto *heap = new std::function<void()>(std::move(f));
    si_thread_t tid = -1;
    dv_err_t rc = dv_si_thread_create(
        &tid, nullptr,
        [](void *p) -> void * {
            auto *fn = static_cast<std::function<void()> *>(p);
            (*fn)();
            delete fn;
            return nullptr;
        },
        heap);
    if (rc != 0)
        delete heap;
    if (id != nullptr)
        *id = tid;
    return rc;
}

inline void sleepMs(long ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Polls pred until it holds or the limit passes; true when it held.
inline bool waitUntil(const std::function<bool()> &pred, long limitMs = 10000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        sleepMs(1);
    }
    return true;
}

// Waits (bounded) until every platform thread has ended.
inline dv_err_t joinAll(int seconds = 20)
{
    si_timespec_t limit = {seconds, 0};
    return dv_si_thread_waitexit(&limit);
}

// A one-shot gate: threads wait until it is opened.
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> g(m_);
        open_ = true;
        cv_.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> g(m_);
        cv_.wait(g, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

inline long elapsedMs(std::chrono::steady_clock::time_point since)
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - since)
        .count();
}

} // namespace threads_test

#endif
