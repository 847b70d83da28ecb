// qumo::util::URTSessionManager<K,V>: a SessionManager with its own
// recursive lock and its own ticking thread, which ticks the store once
// every 1000 ms while at least one session has a time-out. The thread
// starts when a timed session enters an empty delta list, ticks at once and
// then after each period, and ends after a tick that leaves the list empty;
// a later timed add starts a new one. There is at most one per store.
//
// Subclasses supply getSessionId and may override removeNotify and
// timeoutNotify (one that overrides addNotify calls this class's too); the
// hooks run on the ticking thread (time-outs) or the caller's thread, with
// the store locked. Because the lock is recursive, a hook may call back
// into the same store.
//
// Thread-safety: every operation may be called from any thread. The
// destructor wakes and joins the ticking thread before anything is freed.
// A subclass whose hooks use its own members calls stopThread() first in
// its own destructor, so that no hook runs while those members go away.
#ifndef QUMO_UTIL_URT_SESSION_MANAGER_H
#define QUMO_UTIL_URT_SESSION_MANAGER_H

#include <exception>

#include "CI_Event.h"
#include "CI_Time.h"
#include "SessionManager.h"
#include "WXNCriticalSection.h"
#include "WXNLog.h"
#include "WXNThread.h"

namespace qumo {
namespace util {

template <class K, class V>
class URTSessionManager : public SessionManager<K, V> {
    typedef SessionManager<K, V> Base;

public:
    URTSessionManager()
        : _stopThreadFlag(false), _threadRunningFlag(false), _wake(false), _ticker(*this)
    {
    }

    ~URTSessionManager() noexcept override { stopThread(); }

    // As the base, and a session that gets a time-out in a store that had
    // none starts the ticking thread, as a timed add does.
    void resetTimeout(const K& key, size_t ticks)
    {
        typename Base::LockGuard guard(*this);
        Base::resetTimeout(key, ticks);
        if (ticks != 0)
            startThread();
    }

protected:
    static const int TICK_PERIOD_MS = 1000;

    void addNotify(const V& payload, const K& key, size_t ticks) override
    {
        (void)payload;
        (void)key;
        (void)ticks;
        // Called with the lock held, so the count is the one after this add.
        if (this->getDeltaListCount() != 0)
            startThread();
    }

    void lock() override { _lock.enter(); }
    void unlock() override { _lock.leave(); }

    // Stops the ticking thread and waits until it has ended; for
    // destructors, when no other thread uses the store any more. A later
    // timed add starts a new thread.
    void stopThread()
    {
        {
            WXNCriticalSectionGuard guard(_lock);
            _stopThreadFlag = true;
        }
        _wake.set();
        // A thread that got stuck in a hook must still not lose its store.
        if (!_ticker.wait(3 * TICK_PERIOD_MS)) {
            logQuietly("The session store's ticking thread has not ended yet; still waiting");
            _ticker.wait(-1);
        }
    }

private:
    class Ticker : public WXNThread {
    public:
        explicit Ticker(URTSessionManager& store)
            : WXNThread("SessionManager", false), _store(store)
        {
        }
        void execute() override { _store.timeoutFunc(); }

    private:
        URTSessionManager& _store;
    };

    URTSessionManager(const URTSessionManager&) = delete;
    URTSessionManager& operator=(const URTSessionManager&) = delete;

    // Runs with the lock held. The running mark is set here, not by the
    // new thread, so that two adds before it runs cannot start two.
    void startThread()
    {
        // A thread being stopped stays stopped, even when a hook adds.
        if (_threadRunningFlag)
            return;
        // A thread that ended has cleared its mark and only returns now.
        _ticker.wait(-1);
        _wake.unset();
        _stopThreadFlag = false;
        _threadRunningFlag = true;
        if (_ticker.start() != 0)
            _threadRunningFlag = false;
    }

    void timeoutFunc()
    {
        for (;;) {
            {
                // Not through the virtual lock: the thread must not look at
                // the object's type while a subclass destructor runs.
                WXNCriticalSectionGuard guard(_lock);
                // Seeing the empty list and clearing the mark form one step,
                // so an add right after it starts a new thread.
                if (_stopThreadFlag || !tickOnce()) {
                    _threadRunningFlag = false;
                    return;
                }
            }
            sleep(TICK_PERIOD_MS);
        }
    }

    // True while timed sessions are left; a failed tick counts as left, so
    // the thread tries again after the next period.
    bool tickOnce()
    {
        try {
            return this->_tickLocked() != 0;
        } catch (const typename Base::Exception& e) {
            logQuietly(WXNString("Session store tick failed: ") + e.what());
        } catch (const WexaBaseException& e) {
            logQuietly("Session time-out hook failed: " + e.getMessage());
        } catch (const std::exception& e) {
            logQuietly(WXNString("Session time-out hook failed: ") + e.what());
        } catch (...) {
            logQuietly("Session time-out hook failed with an unknown exception");
        }
        return true;
    }

    // Wakes early when the thread is being stopped.
    void sleep(int ms) { _wake.timedWait(CI_RelTime(ms / 1000, (ms % 1000) * 1000000)); }

    static void logQuietly(const WXNString& text)
    {
        try {
            WXNLog::log("SessionManager", text, WexaTraceLog::WEXA_ERROR,
                        WexaTraceLog::WEXA_DEBUG_LOW, 0, WXNLog::CIMOMLOG);
        } catch (...) {
        }
    }

    WXNCriticalSection _lock;
    // Both marks are read and written only with _lock held.
    bool _stopThreadFlag;
    bool _threadRunningFlag;
    CI_ManualEvent _wake;
    Ticker _ticker;
};

}  // namespace util
}  // namespace qumo

#endif
