// CI_IdleTrimmer: gives the memory that a load left in the allocator's
// free lists back to the system once the process is idle, for the server
// and the provider host alike. A thread that, each time idle() says the
// last piece of work has ended and none has come for a quiet period, asks
// busy() and, unless work is under way again, calls trim() once. stop() (or the destructor)
// ends the thread. Thread-safe: idle() may be called from any thread.
#ifndef CI_IDLETRIMMER_H
#define CI_IDLETRIMMER_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "CI_JoinableThread.h"

class CI_IdleTrimmer {
public:
    // busy tells whether work is under way now; trim gives the memory
    // back. Both run on the trimmer's thread.
    CI_IdleTrimmer(std::chrono::milliseconds quiet, std::function<bool()> busy, std::function<void()> trim);
    ~CI_IdleTrimmer();
    CI_IdleTrimmer(const CI_IdleTrimmer&) = delete;
    CI_IdleTrimmer& operator=(const CI_IdleTrimmer&) = delete;

    // The last piece of work has ended.
    void idle();
    void stop();
    // How many times trim was called.
    unsigned trims() const;

private:
    void run();

    const std::chrono::milliseconds _quiet;
    const std::function<bool()> _busy;
    const std::function<void()> _trim;
    mutable std::mutex _lock;
    std::condition_variable _wake;
    bool _idle = false;
    bool _stop = false;
    unsigned _trims = 0;
    CI_JoinableThread _thread;
};

#endif
