// WXNThread: runs a subclass's execute() on a class-library thread and keeps
// every exception it raises on that thread, in the server log.
#include "WXNThread.h"

#include <cxxabi.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "CI_Closure.h"
#include "CI_Exception.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "dv_si_thread.h"

WXNThread::Handler WXNThread::_terminate_handler = nullptr;
WXNThread::Handler WXNThread::_unexpected_handler = nullptr;

namespace {

// Logging must never take a thread down with it.
void logQuietly(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

// The start time of a task of this process, as /proc gives it, or 0 when
// the task is gone (or /proc cannot tell).
unsigned long long taskStartTime(long tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", tid);
    FILE* file = std::fopen(path, "re");
    if (file == nullptr)
        return 0;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[n] = '\0';
    // The name in parentheses may hold anything; the fields follow its end.
    const char* p = std::strrchr(text, ')');
    if (p == nullptr)
        return 0;
    // The state is field 3 and the start time field 22.
    for (int field = 2; field < 22 && p != nullptr; ++field)
        p = std::strchr(p + 1, ' ');
    return p != nullptr ? std::strtoull(p + 1, nullptr, 10) : 0;
}

// The joinable closure that also notes which task of the kernel runs it.
// The class library's threads are detached, so once execute() has returned
// the thread still runs its exit (the thread-specific destructors of the
// libraries it used, such as the crypto library's per-thread state); wait()
// waits for that task to be gone, which is what joining gives. The start
// time tells the task from a later one that got the same id.
class JoinableClosure : public CI_ClosureM0S<WXNThread> {
public:
    JoinableClosure(WXNThread* thread, void (WXNThread::*fp)())
        : CI_ClosureM0S<WXNThread>(thread, fp), _tid(0), _startTime(0)
    {
    }

    void apply() override
    {
        const long tid = static_cast<long>(syscall(SYS_gettid));
        _startTime.store(taskStartTime(tid));
        _tid.store(tid);
        CI_ClosureM0S<WXNThread>::apply();
    }

    // After completion: false when the deadline came first.
    template <class Deadline>
    bool awaitThreadEnd(const Deadline& expired) const
    {
        const long tid = _tid.load();
        const unsigned long long started = _startTime.load();
        if (tid == 0 || started == 0)
            return true;
        std::chrono::microseconds pause(100);
        while (taskStartTime(tid) == started) {
            if (expired())
                return false;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(5000));
        }
        return true;
    }

protected:
    ~JoinableClosure() noexcept(false) override {}

private:
    std::atomic<long> _tid;
    std::atomic<unsigned long long> _startTime;
};

} // namespace

WXNThread::WXNThread(const WXNString& threadClass, bool detached)
    : _isDetached(detached), _threadClass(threadClass), _closure(nullptr)
{
}

WXNThread::~WXNThread()
{
    if (_closure != nullptr) {
        try {
            _closure->detach();
        } catch (...) {
        }
        _closure = nullptr;
    }
}

void WXNThread::launch(CI_Closure* closure)
{
    CI_Thread* thread;
    try {
        thread = new CI_Thread(closure);
    } catch (...) {
        closure->detach();
        throw;
    }
    try {
        thread->start();
    } catch (...) {
        thread->detach();
        throw;
    }
    // The running thread holds itself and its closure until apply returns.
    thread->detach();
}

namespace {

// Idle workers wait on these for closures; never torn down, since a worker
// may still wait as the process ends.
class KeptWorkers
{
public:
    static KeptWorkers& instance()
    {
        static KeptWorkers* workers = [] {
            KeptWorkers* made = new KeptWorkers();
            made->_closeAtShutdown();
            return made;
        }();
        return *workers;
    }

    // Whether an idle worker has taken the closure.
    bool hand(CI_Closure* closure)
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (_idle == 0 || _closing)
            return false;
        --_idle;
        _waiting.push_back(closure);
        _ready.notify_one();
        return true;
    }

    // Runs closure, then those handed over while this worker waits. What a
    // closure raises ends the worker, as it would have ended a thread of
    // its own; so does a closure that leaves a lock held, which the
    // thread's end then reports.
    void serve(CI_Closure* closure)
    {
        for (;;) {
            try {
                closure->apply();
            } catch (...) {
                closure->detach();
                throw;
            }
            closure->detach();
            if (si_thread_holdingLocks())
                return;
            std::unique_lock<std::mutex> hold(_lock);
            // Once the shutdown has begun, ending, whenever it came, could
            // race this thread's own end, where the libraries free their
            // state for it (the crypto library's, a connection's kept
            // credentials decoder and XML reader), with the process's exit,
            // which no longer sees the thread's own memory: the worker
            // waits for the exit.
            if (_closing)
                waitForExit(hold);
            if (_idle >= kMostIdle)
                return;
            ++_idle;
            const bool woken =
                _ready.wait_for(hold, kIdleFor, [this] { return !_waiting.empty() || _closing; });
            // A closure handed over counted its worker out of the idle ones.
            if (_waiting.empty()) {
                --_idle;
                if (!woken)
                    return;
                waitForExit(hold);
            }
            closure = _waiting.front();
            _waiting.pop_front();
        }
    }

    unsigned idle()
    {
        std::lock_guard<std::mutex> hold(_lock);
        return _idle;
    }

    bool beginTeardown()
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (_exiting)
            return false;
        ++_tearingDown;
        return true;
    }

    void endTeardown()
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (--_tearingDown == 0)
            _tornDown.notify_all();
    }

    [[noreturn]] void parkUntilExit()
    {
        std::unique_lock<std::mutex> hold(_lock);
        waitForExit(hold);
    }

    // The process shuts down: from now on no worker is handed a closure,
    // and every worker, idle or ending its closure, waits for the exit;
    // none is idle any more. Taking the lock orders what each did before it
    // began to wait before the process's teardown. Those that begin to wait
    // later are ordered by the lock taken once more at the exit, before any
    // library's teardown: registered last, that handler runs first.
    void close()
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (_closing)
            return;
        _closing = true;
        std::atexit(&KeptWorkers::atExit);
        _ready.notify_all();
    }

private:
    static constexpr unsigned kMostIdle = 16;
    static constexpr std::chrono::seconds kIdleFor{30};
    static constexpr std::chrono::seconds kTeardownWait{2};

    KeptWorkers() = default;

    // Under the lock, held while waiting; the process's exit ends the thread.
    [[noreturn]] void waitForExit(std::unique_lock<std::mutex>& hold)
    {
        for (;;)
            _ready.wait(hold);
    }

    // Teardowns begun before the exit are waited for, a while; none begins
    // after it.
    static void atExit()
    {
        KeptWorkers& workers = instance();
        std::unique_lock<std::mutex> hold(workers._lock);
        workers._exiting = true;
        workers._tornDown.wait_for(hold, kTeardownWait, [&workers] { return workers._tearingDown == 0; });
    }

    void _closeAtShutdown()
    {
        CI_Closure* closing = new CI_ClosureM0<KeptWorkers>(this, &KeptWorkers::close);
        try {
            CI_ShutdownRegistry::std()->insert(closing, CI_RelTime(5.0));
        } catch (...) {
            // Shutting down already, or past it: nothing is kept from now on.
            closing->detach();
            close();
        }
    }

    std::mutex _lock;
    std::condition_variable _ready;
    std::deque<CI_Closure*> _waiting;
    unsigned _idle = 0;
    bool _closing = false;
    std::condition_variable _tornDown;
    unsigned _tearingDown = 0;
    bool _exiting = false;
};

class KeptWorker : public CI_Closure
{
public:
    explicit KeptWorker(CI_Closure* first) : _first(first) {}
    void apply() override
    {
        CI_Closure* first = _first;
        _first = nullptr;
        KeptWorkers::instance().serve(first);
    }

protected:
    ~KeptWorker() noexcept(false) override
    {
        if (_first != nullptr)
            _first->detach();
    }

private:
    CI_Closure* _first;
};

} // namespace

void WXNThread::launchKept(CI_Closure* closure)
{
    if (KeptWorkers::instance().hand(closure))
        return;
    CI_Closure* worker;
    try {
        worker = new KeptWorker(closure);
    } catch (...) {
        closure->detach();
        throw;
    }
    launch(worker);
}

unsigned WXNThread::idleKeptWorkers()
{
    return KeptWorkers::instance().idle();
}

bool WXNThread::beginTeardown()
{
    return KeptWorkers::instance().beginTeardown();
}

void WXNThread::endTeardown()
{
    KeptWorkers::instance().endTeardown();
}

void WXNThread::parkUntilExit()
{
    KeptWorkers::instance().parkUntilExit();
}

void WXNThread::execute() {}

void WXNThread::close() {}

void WXNThread::setTerminateHandler(Handler handler)
{
    _terminate_handler = handler;
}

void WXNThread::setUnexpectedHandler(Handler handler)
{
    _unexpected_handler = handler;
}

void WXNThread::installHandlers()
{
    if (_terminate_handler != nullptr)
        std::set_terminate(_terminate_handler);
    // The language has no unexpected handler any more; the stored one is
    // kept for callers but has nothing to be installed into.
}

int WXNThread::start()
{
    try {
        if (_isDetached) {
            CI_Closure* closure = new CI_ClosureM0<WXNThread>(this, &WXNThread::execute_detached);
            if (_onKeptWorker)
                launchKept(closure);
            else
                launch(closure);
        } else {
            CI_ClosureM0S<WXNThread>* closure =
                new JoinableClosure(this, &WXNThread::execute_joinable);
            // One reference for this object; the creator's goes to the thread.
            closure->attach();
            if (_closure != nullptr)
                _closure->detach();
            _closure = closure;
            launch(closure);
        }
        return 0;
    } catch (...) {
        logQuietly("WXNThread::start", "Exception while starting the thread " + _threadClass,
                   WexaTraceLog::WEXA_ERROR);
    }
    // Nothing runs, so there is nothing to wait for.
    if (_closure != nullptr) {
        try {
            _closure->detach();
        } catch (...) {
        }
        _closure = nullptr;
    }
    return -1;
}

bool WXNThread::wait(int32_t timeoutMs)
{
    if (_isDetached) {
        logQuietly("WXNThread::wait", "Client called wait() on detached othread.",
                   WexaTraceLog::WEXA_WARNING);
        return true;
    }
    if (_closure == nullptr)
        return true;
    const std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    try {
        if (timeoutMs == -1)
            _closure->waitForCompletion();
        else
            _closure->waitForCompletion(CI_RelTime(timeoutMs / 1000, (timeoutMs % 1000) * 1000000));
    } catch (CI_ExWarning&) {
        // Timed out: keep the closure so that the caller may wait again.
        return false;
    } catch (...) {
        logQuietly("WXNThread::wait", "Exception while waiting on the thread " + _threadClass,
                   WexaTraceLog::WEXA_ERROR);
    }
    const auto expired = [timeoutMs, &deadline] {
        return timeoutMs != -1 && std::chrono::steady_clock::now() >= deadline;
    };
    // Every closure made by start() is a JoinableClosure.
    if (!static_cast<JoinableClosure*>(_closure)->awaitThreadEnd(expired))
        return false;
    try {
        _closure->detach();
    } catch (...) {
    }
    _closure = nullptr;
    return true;
}

void WXNThread::execute_detached()
{
    // execute() may delete this object: keep what the log line needs.
    WXNString name(_threadClass);
    installHandlers();
    try {
        execute();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        logQuietly("WXNThread::execute_detached",
                   "Exception while executing the thread function of " + name,
                   WexaTraceLog::WEXA_ERROR);
    }
}

void WXNThread::execute_joinable()
{
    installHandlers();
    try {
        execute();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (WexaBaseException& e) {
        logQuietly("WXNThread::execute_joinable",
                   "WexaBaseException while executing the thread function of " + _threadClass +
                       " " + e.getWho() + ": " + e.getMessage(),
                   WexaTraceLog::WEXA_ERROR);
    } catch (CI_Exception& e) {
        logQuietly("WXNThread::execute_joinable",
                   "CI_Exception while executing the thread function of " + _threadClass +
                       e.asString(78).data(),
                   WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        logQuietly("WXNThread::execute_joinable",
                   "Unknown Exception while executing the thread function of " + _threadClass,
                   WexaTraceLog::WEXA_ERROR);
    }
}
