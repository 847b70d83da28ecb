// WXNSemaphore: a counting semaphore over a class-library mutex and
// condition. wait() takes one unit, waiting up to a time-out in
// milliseconds (-1: no limit); release() adds one unit and wakes one
// waiter. Usable from any thread. Not copyable.
#ifndef WXNSEMAPHORE_H
#define WXNSEMAPHORE_H

#include <stdint.h>

class CI_Mutex;
class CI_Condition;

class WXNSemaphore {
public:
    // Raises std::invalid_argument when the mutex or condition cannot be made.
    explicit WXNSemaphore(uint32_t initialCount);
    virtual ~WXNSemaphore();

    // True when a unit was taken; false on time-out or a wait failure.
    bool wait(int32_t timeoutMs);
    // Adds one unit whatever the count given. Raises std::invalid_argument
    // on failure.
    void release(uint32_t count);

private:
    WXNSemaphore(const WXNSemaphore&) = delete;
    WXNSemaphore& operator=(const WXNSemaphore&) = delete;

    CI_Mutex* _mux;
    CI_Condition* _cond;
    uint32_t _semCount;
};

#endif
