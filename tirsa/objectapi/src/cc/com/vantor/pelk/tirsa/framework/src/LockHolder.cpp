#include "com/vantor/pelk/tirsa/framework/LockHolder.h"

#include <cstdint>

#include "CI_Exception.h"
#include "CI_Thread.h"
#include "FrameworkLog.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/framework/Session.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const LockHolder::CLASS_NAME = "LockHolder";

namespace {

CI_String threadName()
{
    return CI_Thread::getSelf()->getName();
}

}  // namespace

ThreadLockInfo::ThreadLockInfo(si_thread_key_t key) : _myLockType(HasNoLock), _myKey(key)
{
    initializeLockType();
}

ThreadLockInfo::ThreadLockInfo(const api::SessionRef& session) : _myLockType(HasNoLock), _myKey(0)
{
    const Session* frameworkSession = dynamic_cast<const Session*>(session.get());
    FW_ASSERT(NULL != frameworkSession);
    _myKey = frameworkSession->getThreadKey();
    initializeLockType();
}

ThreadLockInfo::~ThreadLockInfo() {}

void ThreadLockInfo::initializeLockType()
{
    const uintptr_t stored = reinterpret_cast<uintptr_t>(CI_Thread::getSpecific(_myKey));
    _myLockType = static_cast<LockType>(stored & 0xFF);
}

void ThreadLockInfo::saveThreadLockInfo()
{
    CI_Thread::setSpecific(_myKey, reinterpret_cast<void*>(static_cast<uintptr_t>(_myLockType)));
}

void ThreadLockInfo::setLockType(LockType lockType)
{
    _myLockType = lockType;
    saveThreadLockInfo();
}

void ThreadLockInfo::addLockType(LockType lockType)
{
    _myLockType = static_cast<LockType>(_myLockType | lockType);
    saveThreadLockInfo();
}

LockHolder::LockHolder(const api::SessionRef& session)
    : _myDestructorAction(NoOperation), _isLockRequired(true)
{
    init(true, session);
}

LockHolder::LockHolder(bool isLockRequired, const api::SessionRef& session)
    : _myDestructorAction(NoOperation), _isLockRequired(isLockRequired)
{
    init(isLockRequired, session);
}

void LockHolder::init(bool isLockRequired, const api::SessionRef& session)
{
    _isLockRequired = isLockRequired;
    _mySessionRef = dynamic_cast<Session*>(session.get());
    FW_ASSERT(NULL != _mySessionRef);
}

LockHolder::~LockHolder()
{
    // A holder that exists has a session: the constructor asserted it.
    try {
        releaseLock();
    } catch (...) {
        // The release's own failure was logged by the assertion.
    }
    _mySessionRef = nullptr;
}

void LockHolder::requestLock(LockRequest request)
{
    FW_MARKER("requestLock()");
    FW_ASSERT(NULL != _mySessionRef);
    if (!_isLockRequired)
        return;
    ThreadLockInfo lockInfo(_mySessionRef->getThreadKey());
    try {
        if (request == ReadLockRequest) {
            if (lockInfo.hasReadLock())
                return;
            _mySessionRef->obtainReadLock();
            _myDestructorAction = ReleaseLock;
            lockInfo.setLockType(ThreadLockInfo::HasReadLock);
            FW_DEBUG("Thread " << threadName() << " holds read lock on "
                               << _mySessionRef->instanceName());
        } else if (request == WriteLockRequest) {
            if (lockInfo.hasWriteLock())
                return;
            if (lockInfo.hasReadLock()) {
                _mySessionRef->upgradeWriteLock();
                lockInfo.addLockType(ThreadLockInfo::HasWriteLock);
                FW_DEBUG("Thread " << threadName() << " upgraded to write lock on "
                                   << _mySessionRef->instanceName());
            } else {
                _mySessionRef->obtainWriteLock();
                _myDestructorAction = ReleaseLock;
                lockInfo.setLockType(ThreadLockInfo::HasWriteLock);
                FW_DEBUG("Thread " << threadName() << " holds write lock on "
                                   << _mySessionRef->instanceName());
            }
        } else {
            FW_ASSERT(((void) "Unknown lock request", false));
        }
    } catch (const api::Exception& e) {
        releaseLock();
        printLockStackTrace();
        FW_DEBUG("Caught TIRSA exception when requesting lock (" << static_cast<int>(request)
                                                                << ") : " << e.detail());
        throw;
    } catch (const CI_Exception& e) {
        releaseLock();
        printLockStackTrace();
        FW_DEBUG("Caught URT exception when requesting lock (" << static_cast<int>(request)
                                                              << ") : " << e.asString(78));
        throw;
    } catch (...) {
        releaseLock();
        printLockStackTrace();
        FW_DEBUG("Caught unknown exception when requesting lock (" << static_cast<int>(request)
                                                                  << ")");
        throw;
    }
}

void LockHolder::releaseLock()
{
    if (_myDestructorAction != ReleaseLock)
        return;
    ThreadLockInfo lockInfo(_mySessionRef->getThreadKey());
    FW_ASSERT(lockInfo.hasReadLock() || lockInfo.hasWriteLock());
    // The slot is cleared before the lock goes, so no code of this thread
    // can believe it still holds it.
    lockInfo.setLockType(ThreadLockInfo::HasNoLock);
    _myDestructorAction = NoOperation;
    FW_DEBUG("Thread " << threadName() << " released lock on " << _mySessionRef->instanceName());
    _mySessionRef->releaseLock();
}

void printLockStackTrace()
{
    if (!alwaysReturnTrue())
        return;
    const std::string trace = formattedStackTrace();
    FW_DEBUG("lock request stacktrace " << trace);
}

}  // namespace com::vantor::pelk::tirsa::framework
