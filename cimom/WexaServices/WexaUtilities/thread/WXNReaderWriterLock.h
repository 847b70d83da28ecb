// WXNReaderWriterLock: many readers or one writer. Readers are kept per
// thread with a count, so a thread that reads may read again without
// blocking, even while a writer waits. A writer holds the (recursive) write
// section while it polls, once a millisecond, for the readers to drain, so
// no new thread can start reading meanwhile. A reader may not upgrade to
// the write lock. Lock order: _writeLock before _bookKeepingLock.
// Not copyable; usable from any thread.
#ifndef WXNREADERWRITERLOCK_H
#define WXNREADERWRITERLOCK_H

#include <stdint.h>

#include "dv_si_thread.h"

#include "WXNCriticalSection.h"
#include "WXNLockException.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class WXNReaderWriterLock {
public:
    // One record per thread that holds at least one read lock.
    class ReaderDetails {
    public:
        explicit ReaderDetails(si_thread_t id) : threadID(id), refcount(1) {}
        si_thread_t getThreadId() const { return threadID; }
        uint32_t incRefcount() { return ++refcount; }
        uint32_t decRefcount() { return refcount == 0 ? 0 : --refcount; }
        uint32_t getRefcount() const { return refcount; }

    private:
        ReaderDetails(const ReaderDetails&) = delete;
        ReaderDetails& operator=(const ReaderDetails&) = delete;

        const si_thread_t threadID;
        uint32_t refcount;
    };

    WXNReaderWriterLock();
    virtual ~WXNReaderWriterLock();

    void getReadLock();
    // Gives back one read lock of the calling thread; nothing if it has none.
    void releaseReadLock();
    // Waits without limit for the readers; a reading caller gets
    // WXNLockException instead.
    void getWriteLock();
    // maxAttempts polls of one millisecond (0: no bound). False when the
    // caller reads or the bound ran out; true means the write lock is held.
    bool getWriteLock(uint32_t maxAttempts);
    void releaseWriteLock();

private:
    WXNReaderWriterLock(const WXNReaderWriterLock&) = delete;
    WXNReaderWriterLock& operator=(const WXNReaderWriterLock&) = delete;

    // Each takes _bookKeepingLock for the one list operation.
    bool isReader(si_thread_t id);
    bool incrementReader(si_thread_t id);
    uint32_t decrementReader(si_thread_t id);
    void addReader(si_thread_t id);
    void removeReader(si_thread_t id);
    bool noReaders();
    bool waitForReaders(uint32_t maxAttempts);

    WXNCriticalSection _writeLock;
    WXNCriticalSection _bookKeepingLock;
    WXNValSlist<WXNSmrPtr<ReaderDetails> > _readerThreadsList;
};

#endif

#include "WXNReaderWriterLockGuard.h"
