#include "WXNReaderWriterLock.h"

#include "WXNSleep.h"

typedef WXNSmrPtr<WXNReaderWriterLock::ReaderDetails> ReaderPtr;

WXNReaderWriterLock::WXNReaderWriterLock()
{
}

WXNReaderWriterLock::~WXNReaderWriterLock()
{
}

bool WXNReaderWriterLock::isReader(si_thread_t id)
{
    WXNCriticalSectionGuard guard(_bookKeepingLock, true);
    WXNValSlistIterator<ReaderPtr> it(_readerThreadsList);
    while (it()) {
        if (it.key()->getThreadId() == id)
            return true;
    }
    return false;
}

bool WXNReaderWriterLock::incrementReader(si_thread_t id)
{
    WXNCriticalSectionGuard guard(_bookKeepingLock, true);
    WXNValSlistIterator<ReaderPtr> it(_readerThreadsList);
    while (it()) {
        if (it.key()->getThreadId() == id) {
            it.key()->incRefcount();
            return true;
        }
    }
    return false;
}

uint32_t WXNReaderWriterLock::decrementReader(si_thread_t id)
{
    WXNCriticalSectionGuard guard(_bookKeepingLock, true);
    WXNValSlistIterator<ReaderPtr> it(_readerThreadsList);
    while (it()) {
        if (it.key()->getThreadId() == id)
            return it.key()->decRefcount();
    }
    return 0;
}

void WXNReaderWriterLock::addReader(si_thread_t id)
{
    ReaderPtr record(new ReaderDetails(id));
    WXNCriticalSectionGuard guard(_bookKeepingLock, true);
    _readerThreadsList.append(record);
}

void WXNReaderWriterLock::removeReader(si_thread_t id)
{
    WXNCriticalSectionGuard guard(_bookKeepingLock, true);
    WXNValSlistIterator<ReaderPtr> it(_readerThreadsList);
    while (it()) {
        if (it.key()->getThreadId() == id) {
            it.remove();
            return;
        }
    }
}

bool WXNReaderWriterLock::noReaders()
{
    WXNCriticalSectionGuard guard(_bookKeepingLock, true);
    return _readerThreadsList.isEmpty();
}

void WXNReaderWriterLock::getReadLock()
{
    si_thread_t self = dv_si_thread_self();
    // A thread that already reads never waits, not even behind a writer.
    if (incrementReader(self))
        return;
    // A new reader queues behind a writer that holds or waits for the lock.
    WXNCriticalSectionGuard guard(_writeLock, true);
    addReader(self);
}

void WXNReaderWriterLock::releaseReadLock()
{
    si_thread_t self = dv_si_thread_self();
    if (decrementReader(self) == 0)
        removeReader(self);
}

bool WXNReaderWriterLock::waitForReaders(uint32_t maxAttempts)
{
    uint32_t attempts = 0;
    for (;;) {
        if (maxAttempts != 0 && attempts >= maxAttempts)
            return false;
        ++attempts;
        if (noReaders())
            return true;
        // The bookkeeping lock is not held while sleeping.
        WXNSleep(1);
    }
}

void WXNReaderWriterLock::getWriteLock()
{
    if (isReader(dv_si_thread_self()))
        throw WXNLockException("WXNReaderWriterLockGuard::getWriteLock",
                               "Reader trying to acquire write lock", 0);
    _writeLock.enter();
    try {
        waitForReaders(0);
    } catch (...) {
        _writeLock.leave();
        throw;
    }
}

bool WXNReaderWriterLock::getWriteLock(uint32_t maxAttempts)
{
    if (isReader(dv_si_thread_self()))
        return false;
    _writeLock.enter();
    bool drained = false;
    try {
        drained = waitForReaders(maxAttempts);
    } catch (...) {
        _writeLock.leave();
        throw;
    }
    if (!drained)
        _writeLock.leave();
    return drained;
}

void WXNReaderWriterLock::releaseWriteLock()
{
    _writeLock.leave();
}
