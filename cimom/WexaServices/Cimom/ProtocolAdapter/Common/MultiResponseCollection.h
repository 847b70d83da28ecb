// qumo::MultiResponseCollection: the first-in first-out queue through which
// the results of one operation travel from the threads that produce them,
// each through its own MultiResponseWriter, to the one thread that reads
// them. Besides results it carries markers (IMarker), which the reader runs
// when they reach the front.
//
// The collection is complete once the owner has called allowComplete and
// every writer has closed, or once a CIM status was recorded before the
// first entry; a complete collection takes no more input and the reader
// drains what is queued. After signalConsumerDone input is dropped (markers
// are run at once). With a bound, at most that many results wait unread and
// a producer waits for room; a producer waiting when the collection can no
// longer take its result is released and the result refused.
//
// Ownership: held through WXNSmrPtr by its owner, every writer and the
// reader; made only by newCollection. Queued entries belong to the
// collection until removed.
// Thread-safety: any number of producer threads (add, setErrorCode, the
// writer count) and one reader: hasNext, next, waitForResponse and
// signalConsumerDone belong to the reader and are not called on two threads
// at once. One recursive critical section guards the shared state; nobody
// waits on the event or the semaphores while holding it.
#ifndef QUMO_MULTIRESPONSECOLLECTION_H
#define QUMO_MULTIRESPONSECOLLECTION_H

#include <stdint.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "IMarker.h"
#include "QumoConfigManager.h"
#include "WXNSemaphore.h"
#include "WXNSmrPtr.h"
#include "WexaBaseException.h"

namespace qumo {

template <class T>
class MultiResponseCollection {
public:
    // A result as the queue holds it.
    class wrapper : public IMarker {
    public:
        explicit wrapper(const T& item) : _item(item) {}
        explicit wrapper(T&& item) : _item(std::move(item)) {}
        ~wrapper() override {}
        bool isMarker() const override { return false; }
        void process() const override {}
        T getItem() const { return _item; }

    private:
        friend class MultiResponseCollection;
        wrapper(const wrapper&) = delete;
        wrapper& operator=(const wrapper&) = delete;

        T _item;
    };

    // bounds 0 means unbounded. idleTimeout is kept and changes nothing.
    static WXNSmrPtr<MultiResponseCollection> newCollection(uint32_t bounds, int32_t idleTimeout)
    {
        return WXNSmrPtr<MultiResponseCollection>(new MultiResponseCollection(bounds, idleTimeout));
    }

    virtual ~MultiResponseCollection() {}

    // True when the value was queued or dropped (consumer done); false when
    // it was refused and throwOnAbort is false, else the refusal throws.
    virtual bool add(T value, bool throwOnAbort)
    {
        if (_bounds != 0) {
            const Room room = _waitForRoom(throwOnAbort);
            if (room != GotRoom)
                return room == Dropped;
        }
        bool wake = false;
        {
            std::unique_lock<std::recursive_mutex> guard(cs);
            if (_bounds != 0) {
                --_slotWaiters;
                if (_consumerDone)
                    return _refuse(throwOnAbort,
                                   "The reader has given up this collection; no further input "
                                   "can be accepted.",
                                   0);
            } else if (_consumerDone) {
                return true;
            }
            if (!_mayAccept(throwOnAbort))
                return false;
            // The caller's copy moves in: no count of the item changes under
            // the lock.
            responses.emplace_back(std::move(value));
            wake = _queued();
        }
        _announce(wake);
        return true;
    }

    // As for a value, but a marker never waits for room, and once the
    // consumer is done it is run at once on this thread.
    virtual bool add(WXNSmrPtr<IMarker> marker, bool throwOnAbort)
    {
        bool wake = false;
        {
            std::unique_lock<std::recursive_mutex> guard(cs);
            if (_consumerDone) {
                guard.unlock();
                marker->process();
                return true;
            }
            if (!_mayAccept(throwOnAbort))
                return false;
            responses.emplace_back(marker);
            wake = _queued();
        }
        _announce(wake);
        return true;
    }

    // The first non-zero status wins; 0 is ignored. Does not wake the reader.
    virtual void setErrorCode(int code)
    {
        if (code == 0)
            return;
        std::unique_lock<std::recursive_mutex> guard(cs);
        if (errorCode != 0)
            return;
        errorCode = code;
        if (_getErrorCode() != 0)
            _closeInput();
    }

    void registerWriter()
    {
        std::unique_lock<std::recursive_mutex> guard(cs);
        _checkCount("MultiResponseCollection::registerWriter");
        ++registeredWriterCount;
    }

    void unregisterWriter()
    {
        {
            std::unique_lock<std::recursive_mutex> guard(cs);
            _checkCount("MultiResponseCollection::unregisterWriter");
            if (--registeredWriterCount != 0)
                return;
            _news.store(true, std::memory_order_relaxed);
            _closeInput();
        }
        _event.set();
    }

    // Drops the collection's own hold; may be called once.
    void allowComplete()
    {
        {
            std::unique_lock<std::recursive_mutex> guard(cs);
            if (allowCompleteCalled)
                throw WexaBaseException("", "MultiResponseCollection::allowComplete", "",
                                        "allowComplete() may only be called once.", 0);
            allowCompleteCalled = true;
        }
        unregisterWriter();
    }

    // A status recorded after the first entry is kept but not reported.
    int getErrorCode() const
    {
        std::unique_lock<std::recursive_mutex> guard(cs);
        return _getErrorCode();
    }

    bool isComplete() const
    {
        std::unique_lock<std::recursive_mutex> guard(cs);
        return _isComplete();
    }

    // Runs the markers at the front, then answers true when a result is at
    // the front and false once the collection is complete without one;
    // otherwise waits, re-checking at least every trnTimeoutValue seconds.
    bool hasNext()
    {
        for (;;) {
            if (!_taken.empty() && !_taken.front().isMarker())
                return true;
            {
                std::unique_lock<std::recursive_mutex> guard(cs);
                _news.store(false, std::memory_order_relaxed);
                if (_resultAtFront())
                    return true;
                if (_isComplete())
                    return false;
            }
            if (!_newsSoon())
                waitForEvent();
        }
    }

    // Removes and returns the front result. An empty queue throws (a
    // bounded collection first waits for an entry); a marker at the front
    // fails as a null dereference and stays.
    T next()
    {
        if (_bounds != 0)
            _items.wait(-1);
        if (_taken.empty()) {
            std::unique_lock<std::recursive_mutex> guard(cs);
            _takeOver();
        }
        if (_taken.empty())
            throw WexaBaseException("", "MultiResponseCollection::next", "", "no more items.", 0);
        Entry& front = _taken.front();
        if (front.marker)
            WXNSmrPtrImpl::raiseNullPointer("operator->()");
        T item(std::move(front.item._item));
        _taken.pop_front();
        if (_bounds != 0)
            _slots.release(1);
        return item;
    }

    // 0 when the event came, 1 when trnTimeoutValue seconds passed first.
    int waitForEvent() { return _event.timedWait(trnTimeoutValue) ? 0 : 1; }

    // The reader's first wait: the visible status, else 0 once there is
    // something to read or the collection is complete, else 1.
    int waitForResponse()
    {
        const int error = getErrorCode();
        if (error != 0)
            return error;
        if (waitForEvent() != 0)
            return 1;
        std::unique_lock<std::recursive_mutex> guard(cs);
        const int later = _getErrorCode();
        if (later != 0)
            return later;
        return _isComplete() || !responses.empty() || !_taken.empty() ? 0 : 1;
    }

    // The reader gives up: queued markers are run, queued results dropped,
    // and from now on input is dropped.
    void signalConsumerDone()
    {
        std::unique_lock<std::recursive_mutex> guard(cs);
        _consumerDone = true;
        for (std::deque<Entry>* queue : {&_taken, &responses}) {
            while (!queue->empty()) {
                const std::unique_ptr<WXNSmrPtr<IMarker> > marker =
                    std::move(queue->front().marker);
                queue->pop_front();
                if (marker && (*marker)->isMarker())
                    (*marker)->process();
            }
        }
        _closeInput();
    }

private:
    // The reader's wake-up. Unlike an auto event, set never waits for the
    // reader to take the signal: a producer must not block on a reader that
    // may have stopped reading, and a hand-off per wake-up would make every
    // producer pay for the reader's scheduling. One pending signal is kept.
    class Wakeup {
    public:
        void set()
        {
            {
                std::lock_guard<std::mutex> guard(_lock);
                _set = true;
            }
            _changed.notify_one();
        }
        // True when a signal came (and is taken), false after the seconds.
        bool timedWait(int32_t seconds)
        {
            std::unique_lock<std::mutex> guard(_lock);
            if (!_changed.wait_for(guard, std::chrono::seconds(seconds), [this] { return _set; }))
                return false;
            _set = false;
            return true;
        }

    private:
        std::mutex _lock;
        std::condition_variable _changed;
        bool _set = false;
    };

    // One queued entry: a result inside its wrapper, or a marker (then the
    // wrapper holds a default value and is never read). Entries are built in
    // place and never copied, so a result costs no allocation of its own.
    // (Even a null WXNSmrPtr allocates, hence the marker's own box.)
    struct Entry {
        explicit Entry(T&& value) : item(std::move(value)) {}
        explicit Entry(const WXNSmrPtr<IMarker>& queued)
            : item(T()), marker(new WXNSmrPtr<IMarker>(queued))
        {
        }
        // What the entry answers as the queue's front.
        bool isMarker() const { return marker ? (*marker)->isMarker() : false; }

        wrapper item;
        std::unique_ptr<WXNSmrPtr<IMarker> > marker;

    private:
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
    };

    MultiResponseCollection(uint32_t bounds, int32_t idleTimeout)
        : errorCode(0),
          registeredWriterCount(1),
          allowCompleteCalled(false),
          timeoutLimit(idleTimeout),
          trnTimeoutValue(_readTransactionTimeout()),
          responseCount(0),
          _consumerDone(false),
          _bounds(bounds),
          _items(0),
          _slots(bounds),
          _slotWaiters(0),
          _inputClosed(false),
          _news(false)
    {
    }
    MultiResponseCollection(const MultiResponseCollection&) = delete;
    MultiResponseCollection& operator=(const MultiResponseCollection&) = delete;

    static int32_t _readTransactionTimeout()
    {
        QumoConfigManager* config = QumoConfigManager::getInstance();
        int32_t seconds = 0;
        if (config == nullptr ||
            !config->getSint32(QumoConfigManager::category_QUMO, "CimTransactionTimeout", seconds))
            return 600;
        return seconds > 0 ? seconds : 2147483647;
    }

    int _getErrorCode() const { return responseCount != 0 ? 0 : errorCode; }
    bool _isComplete() const { return registeredWriterCount == 0 || _getErrorCode() != 0; }

    static bool _refuse(bool throwOnAbort, const char* message, int code)
    {
        if (throwOnAbort)
            throw WexaBaseException("", "MultiResponseCollection::add", "", message, code);
        return false;
    }

    // With cs held: whether an entry may be queued now.
    bool _mayAccept(bool throwOnAbort) const
    {
        if (registeredWriterCount == 0)
            return _refuse(throwOnAbort,
                           "Addition of elements not permitted if no writers are registered.", 0);
        const int error = _getErrorCode();
        if (error != 0)
            return _refuse(throwOnAbort,
                           "An error has occurred with this collection; no further input can be "
                           "accepted.",
                           error);
        return true;
    }

    enum Room { GotRoom, Dropped, Refused };

    // Bounded add, before the lock: takes a slot. A producer does not start
    // waiting for room that could never be used; one already waiting is
    // released by _closeInput and then finds its value refused. A refusal
    // throws when throwOnAbort is set.
    Room _waitForRoom(bool throwOnAbort)
    {
        {
            std::unique_lock<std::recursive_mutex> guard(cs);
            if (_consumerDone)
                return Dropped;
            if (!_mayAccept(throwOnAbort))
                return Refused;
            ++_slotWaiters;
        }
        if (_slots.wait(-1))
            return GotRoom;
        std::unique_lock<std::recursive_mutex> guard(cs);
        --_slotWaiters;
        _refuse(throwOnAbort, "Waiting for room in this collection failed.", 0);
        return Refused;
    }

    // With cs held, after an entry was queued. Answers whether the reader
    // must be woken: only when the queue was empty before, since the reader
    // waits on an empty queue alone; a set on a longer queue would only make
    // a pending wake-up pending again.
    bool _queued()
    {
        // Saturates: wrapping to 0 would bring back an error already hidden.
        if (responseCount != UINT32_MAX)
            ++responseCount;
        if (_bounds != 0)
            _items.release(1);
        return responses.size() == 1;
    }

    // After cs was left: tells a reader that looks or waits that an entry
    // came. The hint may follow the entry late; the reader clears it under
    // cs before it looks, so it never misses an entry queued after its look.
    void _announce(bool wake)
    {
        if (!_news.load(std::memory_order_relaxed))
            _news.store(true, std::memory_order_relaxed);
        if (wake)
            _event.set();
    }

    // With cs held: when the reader's entries have run out, it takes over
    // everything queued so far in one step.
    void _takeOver()
    {
        if (_taken.empty())
            _taken.swap(responses);
    }

    // With cs held: runs the markers at the front; answers whether a result
    // is at the front then.
    bool _resultAtFront()
    {
        for (;;) {
            _takeOver();
            if (_taken.empty())
                return false;
            if (!_taken.front().isMarker())
                return true;
            const std::unique_ptr<WXNSmrPtr<IMarker> > marker = std::move(_taken.front().marker);
            _taken.pop_front();
            (*marker)->process();
            if (_bounds != 0)
                _slots.release(1);
        }
    }

    // A reader that found nothing yields to the producers for a short while
    // before it sleeps: while results stream in, putting the reader to sleep
    // and waking it again costs more than the results. Answers whether something came meanwhile; the
    // caller then looks again under the lock.
    bool _newsSoon() const
    {
        for (int round = 0; round < ReaderYields; ++round) {
            if (_news.load(std::memory_order_relaxed))
                return true;
            std::this_thread::yield();
        }
        return _news.load(std::memory_order_relaxed);
    }

    // With cs held, once the collection can take no more input: every
    // producer waiting for room gets a unit and then finds its value
    // refused, and a reader waiting in next() gets one to find the queue
    // empty rather than waiting for ever. Later producers never wait.
    void _closeInput()
    {
        if (_inputClosed || _bounds == 0)
            return;
        _inputClosed = true;
        for (uint32_t i = 0; i < _slotWaiters; ++i)
            _slots.release(1);
        _items.release(1);
    }

    void _checkCount(const char* where) const
    {
        if (registeredWriterCount < 0)
            throw WexaBaseException("", "MultiResponseCollection::unregisterWriter", "",
                                    "Internal error: negative count.", 0);
        if (registeredWriterCount == 0)
            throw WexaBaseException(
                "", where, "", "Writers may be registered only while collection is incomplete.", 0);
    }

    int32_t errorCode;
    // What the writers queued since the reader last took the queue over.
    std::deque<Entry> responses;
    int32_t registeredWriterCount;
    bool allowCompleteCalled;
    [[maybe_unused]] const int32_t timeoutLimit;
    // A plain recursive mutex rather than the platform's tracked section:
    // every result takes it once, and the tracked one, contended by several
    // producers, made the collection run at over twice the cost of a locked
    // queue. The lock is private and never held while waiting.
    mutable std::recursive_mutex cs;
    Wakeup _event;
    const int32_t trnTimeoutValue;
    uint32_t responseCount;
    bool _consumerDone;
    const uint32_t _bounds;
    WXNSemaphore _items;
    WXNSemaphore _slots;
    // Producers between their check and their wait for room.
    uint32_t _slotWaiters;
    bool _inputClosed;
    // The front of the queue, taken over by the reader in one step so that
    // it reads result after result without the lock the producers need.
    // Touched by the reader's operations only, and under cs where markers
    // run or the consumer gives up.
    // On a cache line of its own: the producers' writes nearby must not
    // evict it from the reader's cache at every result.
    alignas(64) std::deque<Entry> _taken;
    // Set under cs when an entry is queued or the last writer leaves: only a
    // hint for the reader's short wait, the state itself stays under cs.
    alignas(64) std::atomic<bool> _news;
    static const int ReaderYields = 32;
};

}  // namespace qumo

#endif
