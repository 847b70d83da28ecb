#include "WXNReaderWriterLockGuard.h"

WXNReaderWriterLockGuard::WXNReaderWriterLockGuard(WXNReaderWriterLock& rwl,
                                                   WXNLOCKTYPE lockType, bool lockNow)
    : _rRWL(rwl), _lockType(lockType), _locked(false)
{
    if (lockNow)
        getLock();
}

WXNReaderWriterLockGuard::~WXNReaderWriterLockGuard() noexcept(false)
{
    releaseLock();
}

void WXNReaderWriterLockGuard::getLock()
{
    if (_locked)
        return;
    switch (_lockType) {
    case WXNLOCKTYPE_READER:
        _rRWL.getReadLock();
        _locked = true;
        break;
    case WXNLOCKTYPE_WRITER:
        _rRWL.getWriteLock();
        _locked = true;
        break;
    default:
        break;
    }
}

void WXNReaderWriterLockGuard::releaseLock()
{
    if (!_locked)
        return;
    _locked = false;
    if (_lockType == WXNLOCKTYPE_READER)
        _rRWL.releaseReadLock();
    else if (_lockType == WXNLOCKTYPE_WRITER)
        _rRWL.releaseWriteLock();
}
