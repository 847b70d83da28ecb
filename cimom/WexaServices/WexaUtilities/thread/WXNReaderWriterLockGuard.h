// WXNReaderWriterLockGuard: holds a read or write lock of a
// WXNReaderWriterLock for a scope. The writer form uses the unbounded
// getWriteLock. The lock must outlive the guard; one thread, one scope.
#ifndef WXNREADERWRITERLOCKGUARD_H
#define WXNREADERWRITERLOCKGUARD_H

#include <stdint.h>

#include "WXNReaderWriterLock.h"

// A fixed width, so that a value outside the two kinds is still a value the
// guard can receive and ignore.
enum WXNLOCKTYPE : int32_t {
    WXNLOCKTYPE_READER = 0,
    WXNLOCKTYPE_WRITER = 1
};

class WXNReaderWriterLockGuard {
public:
    WXNReaderWriterLockGuard(WXNReaderWriterLock& rwl, WXNLOCKTYPE lockType,
                             bool lockNow = true);
    virtual ~WXNReaderWriterLockGuard() noexcept(false);

    void getLock();
    void releaseLock();
    WXNLOCKTYPE whichLockType() const { return _lockType; }

private:
    WXNReaderWriterLockGuard() = delete;
    WXNReaderWriterLockGuard(const WXNReaderWriterLockGuard&) = delete;
    WXNReaderWriterLockGuard& operator=(const WXNReaderWriterLockGuard&) = delete;

    WXNReaderWriterLock& _rRWL;
    const WXNLOCKTYPE _lockType;
    bool _locked;
};

#endif
