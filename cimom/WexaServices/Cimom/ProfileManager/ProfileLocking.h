// Helpers of the profile registry: run a step under a reader/writer lock,
// and on failure release the lock, write one error line to the server log
// and throw the same exception on; and the out-of-bounds exception of the
// indexed operations.
#ifndef QUMO_PROFILE_PROFILE_LOCKING_H
#define QUMO_PROFILE_PROFILE_LOCKING_H

#include "WXNReaderWriterLock.h"
#include "WXNReaderWriterLockGuard.h"
#include "WXNString.h"
#include "WexaBaseException.h"

namespace qumo {
namespace profile {

void logProfileFailure(const WXNString& source, const WXNString& text);

// type "", who "", code -1.
WexaBaseException outOfBounds(const char* where, const char* message);

template <class F>
auto runLocked(WXNReaderWriterLock& lock, WXNLOCKTYPE type, const WXNString& source, const WXNString& text,
               F step) -> decltype(step())
{
    try {
        WXNReaderWriterLockGuard guard(lock, type);
        return step();
    } catch (...) {
        // The guard is gone here: the lock is free before the log is written.
        logProfileFailure(source, text);
        throw;
    }
}

}  // namespace profile
}  // namespace qumo

#endif
