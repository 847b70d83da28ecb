// WXNThread: base class of every thread the server side starts itself.
// A subclass overrides execute(); start() runs it on a new class-library
// thread, either detached (nobody waits) or joinable (wait() with a
// time-out); a detached one that asks for it runs on a kept worker
// (launchKept) instead. Nothing raised by execute() leaves the thread: it
// is logged to the server log with the thread's name.
//
// Ownership: the caller owns the object and must keep it until its thread
// has finished; the class never deletes itself. A detached thread does not
// touch the object once execute() has returned, so execute() may delete it.
// start(), wait() and the destructor belong to the owning thread; the
// handlers are process-wide and should be set before threads start.
#ifndef WXNTHREAD_H
#define WXNTHREAD_H

#include <stdint.h>

#include "WXNString.h"

class CI_Closure;
template <class T>
class CI_ClosureM0S;

class WXNThread {
public:
    typedef void (*Handler)();

    WXNThread(const WXNString& threadClass, bool detached);
    // Releases the object's hold on the closure; does not stop or join.
    virtual ~WXNThread() = 0;

    // 0 when the thread runs; non-zero (logged) when it could not be started.
    int start();
    // Joinable only: false when timeoutMs (-1: no limit) ran out first, so
    // the caller may wait again; true once the thread has finished, for a
    // thread never started or already waited for, and for a detached thread.
    bool wait(int32_t timeoutMs);

    // Hands closure (and the caller's reference to it) to a new, detached
    // class-library thread and starts it; raises what the class library
    // raises, the closure released.
    static void launch(CI_Closure* closure);
    // As launch, but on a kept worker when one is idle: a worker waits a
    // while after its closure for the next, so that a short call does not
    // pay for a thread of its own. For closures that leave nothing on the
    // thread that the next closure could take for its own (thread-local
    // caches that any user may reuse are fine).
    static void launchKept(CI_Closure* closure);
    // Kept workers waiting for a closure now.
    static unsigned idleKeptWorkers();
    // Around the teardown of what a thread served (a connection's streams
    // and socket), which uses what the process's exit destroys: once the
    // shutdown has begun, the exit waits a while for teardowns begun before
    // it. After it, beginTeardown is false: the thread must keep what it
    // holds and parkUntilExit, which never returns.
    static bool beginTeardown();
    static void endTeardown();
    [[noreturn]] static void parkUntilExit();

    // Installed by every thread started afterwards.
    static void setTerminateHandler(Handler handler);
    // Kept for callers; the language no longer has an unexpected handler.
    static void setUnexpectedHandler(Handler handler);

    virtual void execute();

protected:
    // A detached thread started after this runs on a kept worker
    // (launchKept), its execute() bound as launchKept's closures are.
    void runOnKeptWorker() { _onKeptWorker = true; }

    virtual void close();

private:
    WXNThread(const WXNThread&) = delete;
    WXNThread& operator=(const WXNThread&) = delete;

    void execute_detached();
    void execute_joinable();
    static void installHandlers();

    bool _isDetached;
    bool _onKeptWorker = false;
    WXNString _threadClass;
    CI_ClosureM0S<WXNThread>* _closure;

    static Handler _terminate_handler;
    static Handler _unexpected_handler;
};

#endif
