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
// are run at once). With a bound, at most that many results wait unread
// (beyond those the reader has said it is about to read, allowAhead) and a
// producer waits for room; a producer waiting when the collection can no
// longer take its result is released and the result refused. Nobody spins
// or yields on a bounded collection: a side that must wait sleeps, and is
// woken only when it sleeps.
//
// Ownership: held through WXNSmrPtr by its owner, every writer and the
// reader; made only by newCollection. Queued entries belong to the
// collection until removed.
// Thread-safety: any number of producer threads (add, setErrorCode, the
// writer count) and one reader: hasNext, next, allowAhead, endAhead,
// waitForResponse and signalConsumerDone belong to the reader and are not called on two threads
// at once. One recursive critical section guards the shared state, except
// the queue itself and the bound's counts: the queue has a short lock of its
// own, so an add of a result takes the section only once input has ended.
// Nobody waits on the event or the counts while holding either lock.
#ifndef QUMO_MULTIRESPONSECOLLECTION_H
#define QUMO_MULTIRESPONSECOLLECTION_H

#include <linux/futex.h>
#include <stdint.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "IMarker.h"
#include "ProducerWait.h"
#include "QumoConfigManager.h"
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

    virtual ~MultiResponseCollection()
    {
        while (_first() != nullptr)
            _popFront();
        _freeBlocks(_spare);
        _freeBlocks(_retired);
    }

    // True when the value was queued or dropped (consumer done); false when
    // it was refused and throwOnAbort is false, else the refusal throws.
    virtual bool add(T value, bool throwOnAbort)
    {
        if (_bounds == 0)
            return _addUnbounded(std::move(value), throwOnAbort);
        // Input that had ended before the wait is judged as it was then.
        if (_slots.aborted())
            return _addAfterEnd(throwOnAbort);
        // While input is open neither the room nor the queue needs cs: the
        // queue's lock re-checks that input is open when the place is taken.
        if (_slots.take()) {
            const Pushed pushed = _push(std::move(value), nullptr);
            if (pushed != InputClosed) {
                _items.give();
                if (pushed == PushedFirst)
                    _event.set();
                return true;
            }
        }
        return _refuseAfterWait(throwOnAbort);
    }

    // A result the reader was handed straight by its producer instead of
    // through the queue: counted as accepted (a status recorded later is
    // kept but not reported), nothing queued. False, with nothing counted,
    // once input has ended: add would refuse the result or drop it.
    bool acceptDelivered()
    {
        // Only whether anything was accepted is ever read from the count, so
        // once it is, a result handed straight costs no lock: a batch of
        // them would otherwise take the queue's lock once each.
        if (responseCount.load(std::memory_order_acquire) != 0 &&
            !_inClosed.load(std::memory_order_acquire))
            return true;
        std::lock_guard<QueueLock> guard(_inLock);
        if (_inClosed.load(std::memory_order_relaxed))
            return false;
        _counted();
        return true;
    }

    // As for a value, but a marker never waits for room, and once the
    // consumer is done it is run at once on this thread.
    virtual bool add(WXNSmrPtr<IMarker> marker, bool throwOnAbort)
    {
        std::unique_ptr<WXNSmrPtr<IMarker> > box(new WXNSmrPtr<IMarker>(marker));
        Pushed pushed;
        {
            std::unique_lock<std::recursive_mutex> guard(cs);
            if (_consumerDone) {
                guard.unlock();
                marker->process();
                return true;
            }
            if (!_mayAccept(throwOnAbort))
                return false;
            pushed = _pushChecked(T(), std::move(box), throwOnAbort);
            if (pushed == InputClosed)
                return false;
            if (_bounds != 0)
                _items.give();
        }
        if (pushed == PushedFirst)
            _event.set();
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
        // Stops the collection only while nothing was accepted; results are
        // queued without cs, so that test and the closing are one step under
        // the queue's own lock.
        _closeInput(false);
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
            _closeInput(true);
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
            // The reader's end needs no cs, not even to take over what the
            // producers queued: with a bound that is every few results.
            Entry* const front = _first();
            if (front != nullptr && !front->isMarker())
                return true;
            {
                std::unique_lock<std::recursive_mutex> guard(cs);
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
            _takeItem();
        Entry* const front = _first();
        if (front == nullptr)
            throw WexaBaseException("", "MultiResponseCollection::next", "", "no more items.", 0);
        if (front->marker)
            WXNSmrPtrImpl::raiseNullPointer("operator->()");
        T item(std::move(front->item._item));
        _popFront();
        if (_bounds != 0)
            _roomFreed();
        _touchAhead();
        return item;
    }

    // The most results that wait unread beyond allowAhead; 0: no bound.
    uint32_t bound() const { return _bounds; }

    // The reader is about to read up to count results: the producers may
    // run that many beyond the bound until the reader has taken them. For
    // a bounded collection only; the reader's, like next.
    void allowAhead(uint32_t count)
    {
        if (_bounds == 0 || count == 0)
            return;
        const uint32_t grant = std::min(count, MaxAhead - std::min(MaxAhead, _ahead + _owed));
        if (grant == 0)
            return;
        _ahead += grant;
        _slots.give(grant);
    }

    // What allowAhead granted and the reader did not take is withdrawn:
    // room still free is taken back now, the rest as results are read.
    void endAhead()
    {
        if (_ahead == 0)
            return;
        _ahead -= _slots.takeUpTo(_ahead);
        _owed += _ahead;
        _ahead = 0;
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
        _takeOver();
        return _isComplete() || _readBlock != nullptr ? 0 : 1;
    }

    // The reader gives up: queued markers are run, queued results dropped,
    // and from now on input is dropped.
    void signalConsumerDone()
    {
        std::unique_lock<std::recursive_mutex> guard(cs);
        _consumerDone = true;
        // Closed first, so nothing is queued behind the last take-over.
        _closeInput(true);
        while (Entry* const front = _first()) {
            const std::unique_ptr<WXNSmrPtr<IMarker> > marker(std::move(front->marker));
            _popFront();
            if (marker && (*marker)->isMarker())
                (*marker)->process();
        }
    }

private:
    // The reader's wake-up. Unlike an auto event, set never waits for the
    // reader to take the signal: a producer must not block on a reader that
    // may have stopped reading, and a hand-off per wake-up would make every
    // producer pay for the reader's scheduling. One pending signal is kept.
    // A set while nobody sleeps costs a store and a load, no lock.
    class Wakeup {
    public:
        void set()
        {
            // With the sleeper's count-then-look, both sequentially
            // consistent: either the sleeper sees the signal, or the setter
            // sees the sleeper and wakes it under the lock it sleeps with.
            _set.store(true, std::memory_order_seq_cst);
            if (_sleepers.load(std::memory_order_seq_cst) == 0)
                return;
            {
                std::lock_guard<std::mutex> guard(_lock);
            }
            _changed.notify_one();
        }
        // True when a signal came (and is taken), false after the seconds.
        bool timedWait(int32_t seconds)
        {
            if (_set.exchange(false, std::memory_order_seq_cst))
                return true;
            std::unique_lock<std::mutex> guard(_lock);
            _sleepers.fetch_add(1, std::memory_order_seq_cst);
            const bool came = _changed.wait_for(guard, std::chrono::seconds(seconds), [this] {
                return _set.exchange(false, std::memory_order_seq_cst);
            });
            _sleepers.fetch_sub(1, std::memory_order_seq_cst);
            return came;
        }

    private:
        std::atomic<bool> _set{false};
        std::atomic<int> _sleepers{0};
        std::mutex _lock;
        std::condition_variable _changed;
    };

    // Guards the producers' end of the queue. It is held to claim a place,
    // a few loads and stores, never while building an entry, calling out or
    // allocating, so a waiter first spins for about the time a few holders
    // take, and only then sleeps. A lock that
    // sleeps at once costs a system call on both sides of every contended
    // hand-off, which with several producers was most of the price of an
    // add; one that never sleeps takes the processor from the reader and
    // from a holder that lost its own when producers outnumber processors.
    class QueueLock {
    public:
        void lock()
        {
            int state = Free;
            if (_state.compare_exchange_strong(state, Held, std::memory_order_acquire,
                                               std::memory_order_relaxed))
                return;
            for (int spin = 0; spin < Spins; ++spin) {
                relax();
                state = _state.load(std::memory_order_relaxed);
                if (state == Free && _state.compare_exchange_weak(state, Held,
                                                                  std::memory_order_acquire,
                                                                  std::memory_order_relaxed))
                    return;
            }
            // Marked as having a sleeper, so the holder wakes one on leaving.
            while (_state.exchange(Contended, std::memory_order_acquire) != Free)
                syscall(SYS_futex, reinterpret_cast<int*>(&_state), FUTEX_WAIT_PRIVATE, Contended,
                        nullptr, nullptr, 0);
        }
        void unlock()
        {
            if (_state.exchange(Free, std::memory_order_release) == Contended)
                syscall(SYS_futex, reinterpret_cast<int*>(&_state), FUTEX_WAKE_PRIVATE, 1, nullptr,
                        nullptr, 0);
        }

        static void relax()
        {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        }

    private:
        enum { Free, Held, Contended };
        static const int Spins = 100;
        std::atomic<int> _state{Free};
        static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex word is the atomic");
    };

    // A counting semaphore for the bounded hand-off. Taking a unit that is
    // there, or giving while nobody sleeps, is one atomic step; a taker that
    // finds none sleeps at once (spinning or yielding there took the
    // processor from the very thread that was to give the unit back). Once
    // aborted, every sleeper is released and every later take fails.
    class Units {
    public:
        explicit Units(uint32_t initial)
            : _word(initial < static_cast<uint32_t>(CountMask) ? static_cast<int32_t>(initial)
                                                                : CountMask)
        {
        }

        // True when a unit was taken; false once aborted.
        bool take()
        {
            for (;;) {
                int32_t now = _word.load(std::memory_order_relaxed);
                if ((now & Aborted) != 0)
                    return false;
                if (now != 0) {
                    if (_word.compare_exchange_weak(now, now - 1, std::memory_order_acquire,
                                                    std::memory_order_relaxed))
                        return true;
                    continue;
                }
                // Only a wait is told: an add that finds room costs nothing
                // more.
                ProducerWait::Notice notice;
                // Counted before the last look, so a giver that comes after
                // it sees the sleeper; the futex refuses to sleep once the
                // word is no longer 0.
                _sleepers.fetch_add(1, std::memory_order_seq_cst);
                if (_word.load(std::memory_order_seq_cst) == 0)
                    syscall(SYS_futex, reinterpret_cast<int*>(&_word), FUTEX_WAIT_PRIVATE, 0,
                            nullptr, nullptr, 0);
                _sleepers.fetch_sub(1, std::memory_order_relaxed);
            }
        }
        // Takes up to count units without waiting; how many it took.
        uint32_t takeUpTo(uint32_t count)
        {
            int32_t now = _word.load(std::memory_order_relaxed);
            for (;;) {
                if ((now & Aborted) != 0)
                    return 0;
                const int32_t taken = std::min(now, static_cast<int32_t>(std::min<uint32_t>(
                                                        count, CountMask)));
                if (taken == 0)
                    return 0;
                if (_word.compare_exchange_weak(now, now - taken, std::memory_order_acquire,
                                                std::memory_order_relaxed))
                    return static_cast<uint32_t>(taken);
            }
        }
        // count stays well below CountMask minus the units out.
        void give(uint32_t count = 1)
        {
            _word.fetch_add(static_cast<int32_t>(count), std::memory_order_seq_cst);
            if (_sleepers.load(std::memory_order_seq_cst) != 0)
                syscall(SYS_futex, reinterpret_cast<int*>(&_word), FUTEX_WAKE_PRIVATE,
                        count == 1 ? 1 : INT32_MAX, nullptr, nullptr, 0);
        }
        void abort()
        {
            _word.fetch_or(Aborted, std::memory_order_seq_cst);
            if (_sleepers.load(std::memory_order_seq_cst) != 0)
                syscall(SYS_futex, reinterpret_cast<int*>(&_word), FUTEX_WAKE_PRIVATE, INT32_MAX,
                        nullptr, nullptr, 0);
        }
        bool aborted() const { return (_word.load(std::memory_order_acquire) & Aborted) != 0; }

    private:
        static constexpr int32_t Aborted = 0x40000000;
        static constexpr int32_t CountMask = Aborted - 1;
        std::atomic<int32_t> _word;
        std::atomic<int32_t> _sleepers{0};
        static_assert(sizeof(std::atomic<int32_t>) == sizeof(int), "the futex word is the atomic");
    };

    // One queued entry: a result inside its wrapper, or a marker (then the
    // wrapper holds a default value and is never read). Built in place in
    // the queue's storage and never copied.
    // (Even a null WXNSmrPtr allocates, hence the marker's own box.)
    struct Entry {
        Entry(T&& value, std::unique_ptr<WXNSmrPtr<IMarker> >&& queued)
            : item(std::move(value)), marker(std::move(queued))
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

    // The queue's storage: entries side by side, so the reader walks memory
    // in order, in blocks that the reader hands back for reuse. A producer
    // claims a place under the queue's lock and builds its entry after
    // leaving it; the place's state tells the reader when the entry is
    // there (or that building it failed).
    static const uint32_t BlockEntries = 32;
    // SlotAwaited: empty, with the reader asleep on it.
    enum SlotState : uint32_t { SlotEmpty, SlotFull, SlotVoid, SlotAwaited };
    struct Block {
        Block() : next(nullptr) {}
        Entry* at(uint32_t index)
        {
            return std::launder(reinterpret_cast<Entry*>(_slots[index].raw));
        }
        std::atomic<uint32_t>& state(uint32_t index) { return _slots[index].state; }

        Block* next;

    private:
        struct Slot {
            alignas(Entry) unsigned char raw[sizeof(Entry)];
            std::atomic<uint32_t> state{SlotEmpty};
            static_assert(sizeof(std::atomic<uint32_t>) == sizeof(int), "the futex word");
        };
        Slot _slots[BlockEntries];
    };
    // Blocks kept for reuse at most; more are freed.
    static const uint32_t SpareBlocks = 16;

    MultiResponseCollection(uint32_t bounds, int32_t idleTimeout)
        : errorCode(0),
          registeredWriterCount(1),
          allowCompleteCalled(false),
          timeoutLimit(idleTimeout),
          trnTimeoutValue(_readTransactionTimeout()),
          _consumerDone(false),
          _bounds(bounds),
          _items(0),
          _slots(bounds),
          _inputClosed(false),
          _inFirst(nullptr),
          _inLast(nullptr),
          _inCount(0),
          _inClosed(false),
          responseCount(0),
          _spare(nullptr),
          _spareCount(0),
          _pending(false),
          _readBlock(nullptr),
          _readLast(nullptr),
          _readAt(0),
          _readEnd(0),
          _retired(nullptr),
          _retiredLast(nullptr),
          _retiredCount(0),
          _streaming(true)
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

    // responseCount changes where entries are queued, under the queue's
    // lock, so in the same step as the queue.
    int _getErrorCode() const
    {
        return responseCount.load(std::memory_order_acquire) != 0 ? 0 : errorCode;
    }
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

    enum Pushed { PushedFirst, PushedBehind, InputClosed };

    // Queues an entry unless input has ended. Answers whether the queue's
    // producer end was empty: only then may the reader be asleep, so only
    // then is it woken (by the caller, once the entry is there).
    Pushed _push(T&& value, std::unique_ptr<WXNSmrPtr<IMarker> >&& marker)
    {
        Block* block = nullptr;
        uint32_t index = 0;
        const Pushed pushed = _claim(block, index);
        if (pushed == InputClosed)
            return pushed;
        std::atomic<uint32_t>& state = block->state(index);
        try {
            new (block->at(index)) Entry(std::move(value), std::move(marker));
        } catch (...) {
            _settle(state, SlotVoid);
            if (pushed == PushedFirst)
                _event.set();
            throw;
        }
        _settle(state, SlotFull);
        return pushed;
    }

    // A claimed place's entry is there (or will never be): the reader is
    // woken only when it sleeps on that place.
    static void _settle(std::atomic<uint32_t>& state, SlotState now)
    {
        if (state.exchange(now, std::memory_order_acq_rel) == SlotAwaited)
            syscall(SYS_futex, reinterpret_cast<int*>(&state), FUTEX_WAKE_PRIVATE, 1, nullptr,
                    nullptr, 0);
    }

    // The reader's unit of _items for the front entry. Every unit there
    // is given once its entry is built, so whatever is there is taken in
    // one step and spent locally: a reader that runs behind its producers
    // then touches their counter once per run of results, not once per
    // result, and the counter's line stays with the producers.
    void _takeItem()
    {
        if (_itemCredit == 0) {
            _itemCredit = _items.takeUpTo(UINT32_MAX);
            if (_itemCredit == 0) {
                _items.take();
                return;
            }
        }
        --_itemCredit;
    }

    // The reader took a result: its room goes back to the producers unless
    // it was room granted beyond the bound.
    void _roomFreed()
    {
        if (_ahead != 0)
            --_ahead;
        else if (_owed != 0)
            --_owed;
        else
            _slots.give();
    }

    // Under _inLock, for each claimed place. Saturates: wrapping to 0 would
    // bring back an error already hidden.
    void _counted()
    {
        const uint32_t count = responseCount.load(std::memory_order_relaxed);
        if (count != UINT32_MAX)
            responseCount.store(count + 1, std::memory_order_release);
    }

    // Under the queue's lock: the next place, unless input has ended.
    Pushed _claim(Block*& block, uint32_t& index)
    {
        for (;;) {
            {
                std::lock_guard<QueueLock> guard(_inLock);
                if (_inClosed.load(std::memory_order_relaxed))
                    return InputClosed;
                if (_inLast != nullptr && _inCount < BlockEntries) {
                    block = _inLast;
                    index = _inCount++;
                    _counted();
                    return PushedBehind;
                }
                if (_spare != nullptr) {
                    block = _spare;
                    index = 0;
                    _spare = block->next;
                    --_spareCount;
                    block->next = nullptr;
                    const bool first = _inLast == nullptr;
                    (first ? _inFirst : _inLast->next) = block;
                    _inLast = block;
                    _inCount = 1;
                    _counted();
                    if (!first)
                        return PushedBehind;
                    _pending.store(true, std::memory_order_relaxed);
                    return PushedFirst;
                }
            }
            // Out of blocks: one more is made without the lock.
            Block* const fresh = new Block;
            std::lock_guard<QueueLock> guard(_inLock);
            fresh->next = _spare;
            _spare = fresh;
            ++_spareCount;
        }
    }

    // With cs held and the checks passed, so input is open: the entry is
    // queued. Closed without a reason cs knows of would be a broken rule;
    // the entry is then refused rather than lost unseen.
    Pushed _pushChecked(T&& value, std::unique_ptr<WXNSmrPtr<IMarker> >&& marker,
                        bool throwOnAbort)
    {
        const Pushed pushed = _push(std::move(value), std::move(marker));
        if (pushed == InputClosed)
            _refuse(throwOnAbort,
                    "An error has occurred with this collection; no further input can be accepted.",
                    errorCode);
        return pushed;
    }

    // Unbounded add: cs is taken only once input has ended, to say why.
    bool _addUnbounded(T&& value, bool throwOnAbort)
    {
        const Pushed pushed = _push(std::move(value), nullptr);
        if (pushed != InputClosed) {
            if (pushed == PushedFirst)
                _event.set();
            return true;
        }
        return _addAfterEnd(throwOnAbort);
    }

    // An add that found input ended before it waited or queued: dropped
    // once the reader has given up, else refused for the reason cs knows.
    bool _addAfterEnd(bool throwOnAbort)
    {
        std::unique_lock<std::recursive_mutex> guard(cs);
        if (_consumerDone)
            return true;
        if (!_mayAccept(throwOnAbort))
            return false;
        return _refuse(throwOnAbort,
                       "An error has occurred with this collection; no further input can be "
                       "accepted.",
                       errorCode);
    }

    // A bounded add released from its wait for room, or refused by the
    // queue, because input ended meanwhile. The room it took stays taken.
    bool _refuseAfterWait(bool throwOnAbort)
    {
        std::unique_lock<std::recursive_mutex> guard(cs);
        if (_consumerDone)
            return _refuse(throwOnAbort,
                           "The reader has given up this collection; no further input can be "
                           "accepted.",
                           0);
        if (!_mayAccept(throwOnAbort))
            return false;
        return _refuse(throwOnAbort,
                       "An error has occurred with this collection; no further input can be "
                       "accepted.",
                       errorCode);
    }

    // The reader's, once its own entries have run out: takes over
    // everything queued so far in one step and hands back the blocks it
    // has read.
    void _takeOver()
    {
        if (_readBlock != nullptr)
            return;
        Block* surplus = nullptr;
        {
            std::lock_guard<QueueLock> guard(_inLock);
            _pending.store(false, std::memory_order_relaxed);
            if (_retired != nullptr) {
                if (_spareCount < SpareBlocks) {
                    _retiredLast->next = _spare;
                    _spare = _retired;
                    _spareCount += _retiredCount;
                } else {
                    surplus = _retired;
                }
                _retired = nullptr;
                _retiredLast = nullptr;
                _retiredCount = 0;
            }
            if (_inFirst != nullptr) {
                _streaming = _inFirst != _inLast || _inCount >= StreamingTake;
                _readBlock = _inFirst;
                _readLast = _inLast;
                _readAt = 0;
                _readEnd = _inCount;
                _inFirst = nullptr;
                _inLast = nullptr;
                _inCount = 0;
            }
        }
        _freeBlocks(surplus);
    }

    // The reader's front entry once its producer has built it, or null when
    // nothing is queued; takes over the producers' entries when its own have
    // run out. A producer builds its entry right after claiming the place,
    // so a wait here lasts the rest of one add.
    Entry* _first()
    {
        for (;;) {
            if (_readBlock == nullptr) {
                _takeOver();
                if (_readBlock == nullptr)
                    return nullptr;
            }
            std::atomic<uint32_t>& state = _readBlock->state(_readAt);
            uint32_t now = state.load(std::memory_order_acquire);
            // Claimed, not yet built: the reader sleeps until its producer
            // has built it, which wakes it.
            while (now == SlotEmpty || now == SlotAwaited) {
                if (now == SlotEmpty &&
                    !state.compare_exchange_weak(now, SlotAwaited, std::memory_order_acquire,
                                                 std::memory_order_acquire))
                    continue;
                syscall(SYS_futex, reinterpret_cast<int*>(&state), FUTEX_WAIT_PRIVATE, SlotAwaited,
                        nullptr, nullptr, 0);
                now = state.load(std::memory_order_acquire);
            }
            if (now == SlotFull)
                return _readBlock->at(_readAt);
            state.store(SlotEmpty, std::memory_order_relaxed);
            _advance();
        }
    }

    // A result's counted pointer was last counted by its producer, on
    // another processor: the reader's first look at it, and its release,
    // would each wait for that processor's cache. The one a few places
    // behind the front, when already built and in the reader's block, is
    // asked for ahead, so that those waits overlap the work on the results
    // before it.
    static const uint32_t TouchedAhead = 4;
    template <class U>
    static void _touch(const WXNSmrPtr<U>& item)
    {
        item.touchForCount();
    }
    template <class U>
    static void _touch(const U&)
    {
    }
    void _touchAhead()
    {
        if (_readBlock == nullptr)
            return;
        const uint32_t at = _readAt + TouchedAhead;
        if (at >= (_readBlock == _readLast ? _readEnd : BlockEntries) ||
            _readBlock->state(at).load(std::memory_order_acquire) != SlotFull)
            return;
        const Entry* const entry = _readBlock->at(at);
        if (!entry->marker)
            _touch(entry->item._item);
    }

    // Destroys the front entry.
    void _popFront()
    {
        _readBlock->at(_readAt)->~Entry();
        _readBlock->state(_readAt).store(SlotEmpty, std::memory_order_relaxed);
        _advance();
    }

    // Past the front place; a block read to its end is retired.
    void _advance()
    {
        ++_readAt;
        if (_readAt < (_readBlock == _readLast ? _readEnd : BlockEntries))
            return;
        Block* const done = _readBlock;
        _readBlock = done == _readLast ? nullptr : done->next;
        if (_readBlock == nullptr)
            _readLast = nullptr;
        _readAt = 0;
        if (_retiredCount >= SpareBlocks) {
            delete done;
            return;
        }
        done->next = _retired;
        _retired = done;
        if (_retiredLast == nullptr)
            _retiredLast = done;
        ++_retiredCount;
    }

    static void _freeBlocks(Block* block)
    {
        while (block != nullptr) {
            Block* const next = block->next;
            delete block;
            block = next;
        }
    }

    // With cs held: runs the markers at the front; answers whether a result
    // is at the front then.
    bool _resultAtFront()
    {
        for (;;) {
            Entry* const front = _first();
            if (front == nullptr)
                return false;
            if (!front->isMarker())
                return true;
            const std::unique_ptr<WXNSmrPtr<IMarker> > marker(std::move(front->marker));
            _popFront();
            (*marker)->process();
            // A marker takes no room, but counts among the entries next()
            // may take.
            if (_bounds != 0) {
                if (_itemCredit != 0)
                    --_itemCredit;
                else
                    _items.takeUpTo(1);
            }
        }
    }

    // A reader of an unbounded collection that found nothing yields to the
    // producers for a short while before it sleeps: while results stream
    // in, putting the reader to sleep and waking it again costs more than
    // the results. Only while they stream, though: when its last take-over
    // found fewer than a few results, each result costs the producers
    // longer than the reader's yields last, and yielding would only take
    // the processor from them. Answers whether an entry came or input ended
    // meanwhile; the caller then looks again. With a bound the producers
    // wait for the reader, so it sleeps at once and is woken by the next
    // result.
    bool _newsSoon() const
    {
        if (_bounds == 0 && _streaming) {
            for (int round = 0; round < ReaderYields; ++round) {
                if (_pending.load(std::memory_order_relaxed))
                    return true;
                std::this_thread::yield();
            }
        }
        return _pending.load(std::memory_order_relaxed);
    }

    // With cs held, once the collection can take no more input (always, or
    // for a status only while nothing was accepted): the queue is closed,
    // every producer waiting for room gets a unit and then finds its value
    // refused, and a reader waiting in next() gets one to find the queue
    // empty rather than waiting for ever. Later producers never wait.
    void _closeInput(bool always)
    {
        if (_inputClosed)
            return;
        {
            std::lock_guard<QueueLock> guard(_inLock);
            if (!always && responseCount.load(std::memory_order_relaxed) != 0)
                return;
            _inClosed.store(true, std::memory_order_release);
            _pending.store(true, std::memory_order_relaxed);
        }
        _inputClosed = true;
        if (_bounds == 0)
            return;
        _slots.abort();
        _items.give();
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
    int32_t registeredWriterCount;
    bool allowCompleteCalled;
    [[maybe_unused]] const int32_t timeoutLimit;
    // Guards every field but the queue itself, which has its own short
    // lock below, so a result is queued without cs. A plain recursive mutex
    // rather than the platform's tracked section (that one, contended, made
    // the collection cost over twice a locked queue); it is private and
    // never held while waiting.
    mutable std::recursive_mutex cs;
    const int32_t trnTimeoutValue;
    bool _consumerDone;
    const uint32_t _bounds;
    // Entries available to next() and free room for results; bounded only.
    alignas(64) Units _items;
    alignas(64) Units _slots;
    // Room granted beyond the bound by allowAhead and not yet used, and
    // room withdrawn but still out; the reader's.
    uint32_t _ahead = 0;
    uint32_t _owed = 0;
    // Units of _items the reader took ahead and has not spent; the reader's.
    uint32_t _itemCredit = 0;
    static constexpr uint32_t MaxAhead = 1u << 20;
    // Mirrors _inClosed, under cs.
    bool _inputClosed;

    // The producers' end of the queue, under _inLock: the blocks whose
    // places were claimed since the reader's last take-over (all of each but
    // _inCount of the last), whether input has ended (cs knows why), and the
    // spare blocks. On a cache line of its own: every add touches it.
    alignas(64) QueueLock _inLock;
    Block* _inFirst;
    Block* _inLast;
    uint32_t _inCount;
    // Read without the lock by acceptDelivered's quick path.
    std::atomic<bool> _inClosed;
    // The entries accepted, items and markers alike (results handed
    // straight only until one was): only whether it is 0 is ever read.
    // Written under _inLock, read under cs or by acceptDelivered.
    std::atomic<uint32_t> responseCount;
    Block* _spare;
    uint32_t _spareCount;
    // Set when the producer end stops being empty or input ends, cleared
    // at a take-over: the reader's hint while it waits for a short while.
    alignas(64) std::atomic<bool> _pending;
    // The reader's end: the blocks it took over, read from _readAt of the
    // first to _readEnd of the last, and the blocks it has read. Touched by
    // the reader's operations only.
    alignas(64) Block* _readBlock;
    Block* _readLast;
    uint32_t _readAt;
    uint32_t _readEnd;
    Block* _retired;
    Block* _retiredLast;
    uint32_t _retiredCount;
    // The reader's: whether its last take-over found the producers ahead.
    bool _streaming;
    alignas(64) Wakeup _event;
    static const int ReaderYields = 32;
    static const uint32_t StreamingTake = 4;
};

}  // namespace qumo

#endif
