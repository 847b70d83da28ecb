// The session lock taken re-entrantly per thread. ThreadLockInfo reads and
// writes the calling thread's lock state on one framework session (its
// thread-specific slot); LockHolder, a stack object used by the thread that
// built it, obtains, upgrades or skips the session lock according to that
// state and gives back only what it obtained itself. A read inside a read
// or a write is free; a read holder asking for write upgrades in place and
// the outer holder releases the write lock. No time-outs.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_LOCKHOLDER_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_LOCKHOLDER_H

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "dv_si_thread.h"

namespace com::vantor::pelk::tirsa::framework {

class Session;

class ThreadLockInfo {
public:
    enum LockType : int { HasNoLock = 0, HasReadLock = 1, HasWriteLock = 3 };

    explicit ThreadLockInfo(si_thread_key_t key);
    // Asserts "NULL != frameworkSession".
    explicit ThreadLockInfo(const api::SessionRef& session);
    ThreadLockInfo(const ThreadLockInfo&) = default;
    ThreadLockInfo& operator=(const ThreadLockInfo&) = default;
    virtual ~ThreadLockInfo();

    void initializeLockType();
    void saveThreadLockInfo();
    void setLockType(LockType lockType);
    void addLockType(LockType lockType);
    LockType getLockType() const { return _myLockType; }
    bool hasReadLock() const { return (_myLockType & HasReadLock) != 0; }
    bool hasWriteLock() const { return (_myLockType & HasWriteLock) == HasWriteLock; }

private:
    LockType _myLockType;
    si_thread_key_t _myKey;
};

class LockHolder {
public:
    static const char* const CLASS_NAME;  // "LockHolder"

    enum LockRequest : int { ReadLockRequest = 1, WriteLockRequest = 3 };
    enum DestructorAction : int { NoOperation = 0, ReleaseLock = 1 };

    // Asserts "NULL != _mySessionRef" (a framework session).
    explicit LockHolder(const api::SessionRef& session);
    LockHolder(bool isLockRequired, const api::SessionRef& session);
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    virtual ~LockHolder();

    // Failures (refused upgrade, platform errors, unknown requests) release
    // what this holder obtained, are logged and rethrown unchanged.
    void requestLock(LockRequest request);
    // Gives the session lock back if and only if this holder obtained it.
    void releaseLock();

private:
    void init(bool isLockRequired, const api::SessionRef& session);

    DestructorAction _myDestructorAction;
    bexl::mem::RcoRef<Session> _mySessionRef;
    bool _isLockRequired;
};

// Logs the calling thread's call markers at debug severity.
void printLockStackTrace();

}  // namespace com::vantor::pelk::tirsa::framework

#endif
