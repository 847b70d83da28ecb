// Helpers shared by the concurrency tests.
#ifndef CONCURRENCY_TEST_SUPPORT_H
#define CONCURRENCY_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CI_Thread.h"

namespace conctest {

// Polls cond for up to `seconds`.
template <class F>
bool eventually(F cond, int seconds = 30)
{
    for (int i = 0; i < seconds * 1000; i++) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

// The thread has left its closure (its end state is set).
inline bool waitForEnd(CI_Thread* t)
{
    return eventually([t] { return t->getState() != THREAD_STARTED; });
}

// The registry's snapshot of the thread with that id, if it is known.
inline bool findThread(si_thread_t id, CI_ThreadData* out = nullptr)
{
    CI_Thread::ThreadList list = CI_Thread::enumerate();
    for (size_t i = 0; i < list.size(); i++) {
        if (list[i]->_id == id) {
            if (out != nullptr)
                *out = *list[i];
            return true;
        }
    }
    return false;
}

// Drops the caller's reference and waits until the thread body has dropped
// its own, so no thread is still ending when the test process exits.
inline void finishThread(CI_Thread* t)
{
    si_thread_t id = t->getThreadId();
    t->detach();
    EXPECT_TRUE(eventually([id] { return !findThread(id); })) << "thread " << id;
}

} // namespace conctest

#endif
