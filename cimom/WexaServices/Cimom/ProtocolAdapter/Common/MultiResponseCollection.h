// qumo::MultiResponseCollection: the first-in first-out queue through which
// the results of one operation travel from the threads that produce them,
// each through its own MultiResponseWriter, to the one thread that reads
// them. It is complete once the owner has called allowComplete and every
// writer has closed, or once a CIM status was recorded before the first
// result; a complete collection takes no more input and a reader drains
// what is queued.
//
// This form carries results only; bounds 0 means unbounded, so adding never
// waits. With a bound, a producer waits for a free place while the
// collection still takes input.
//
// Ownership: held through WXNSmrPtr by its owner, every writer and the
// reader; made only by newCollection. Thread-safety: every operation may be
// called from any thread; one lock guards the state.
#ifndef QUMO_MULTIRESPONSECOLLECTION_H
#define QUMO_MULTIRESPONSECOLLECTION_H

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "WXNSmrPtr.h"
#include "WexaBaseException.h"

namespace qumo {

template <class T>
class MultiResponseCollection {
public:
    // idleTimeout is kept for the callers' sake and changes nothing.
    static WXNSmrPtr<MultiResponseCollection> newCollection(uint32_t bounds, int32_t idleTimeout)
    {
        return WXNSmrPtr<MultiResponseCollection>(new MultiResponseCollection(bounds, idleTimeout));
    }

    virtual ~MultiResponseCollection() {}

    // True when the item was queued; false when it was refused and
    // throwOnAbort is false.
    virtual bool add(T value, bool throwOnAbort)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        if (_bounds != 0)
            _changed.wait(lock, [this] { return _responses.size() < _bounds || _isComplete(); });
        if (_registeredWriterCount == 0)
            return _refuse(throwOnAbort, "Addition of elements not permitted if no writers are "
                                         "registered.",
                           0);
        const int error = _visibleError();
        if (error != 0)
            return _refuse(throwOnAbort,
                           "An error has occurred with this collection; no further input can be "
                           "accepted.",
                           error);
        _responses.push_back(value);
        ++_responseCount;
        _changed.notify_all();
        return true;
    }

    // The first non-zero status wins; 0 is ignored.
    virtual void setErrorCode(int code)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (code != 0 && _errorCode == 0)
            _errorCode = code;
        _changed.notify_all();
    }

    void registerWriter()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _checkCount("MultiResponseCollection::registerWriter");
        ++_registeredWriterCount;
    }

    void unregisterWriter()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _checkCount("MultiResponseCollection::unregisterWriter");
        --_registeredWriterCount;
        _changed.notify_all();
    }

    // Drops the collection's own hold: once every writer has closed, the
    // collection is complete. May be called once.
    void allowComplete()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_allowCompleteCalled)
                throw WexaBaseException("", "MultiResponseCollection::allowComplete", "",
                                        "allowComplete() may only be called once.", 0);
            _allowCompleteCalled = true;
        }
        unregisterWriter();
    }

    // The status the reader sees: a status recorded after the first result
    // is kept but not reported.
    int getErrorCode() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _visibleError();
    }

    bool isComplete() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _isComplete();
    }

    // Waits until a result is queued or the collection is complete.
    bool hasNext()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return !_responses.empty() || _isComplete(); });
        return !_responses.empty();
    }

    // Removes and returns the front result; throws when none is queued.
    T next()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_responses.empty())
            throw WexaBaseException("", "MultiResponseCollection::next", "", "no more items.", 0);
        T item = _responses.front();
        _responses.pop_front();
        _changed.notify_all();
        return item;
    }

private:
    MultiResponseCollection(uint32_t bounds, int32_t idleTimeout)
        : _errorCode(0), _registeredWriterCount(1), _allowCompleteCalled(false),
          _timeoutLimit(idleTimeout), _responseCount(0), _bounds(bounds)
    {
    }
    MultiResponseCollection(const MultiResponseCollection&);
    MultiResponseCollection& operator=(const MultiResponseCollection&);

    int _visibleError() const { return _responseCount != 0 ? 0 : _errorCode; }
    bool _isComplete() const { return _registeredWriterCount == 0 || _visibleError() != 0; }

    bool _refuse(bool throwOnAbort, const char* message, int code)
    {
        if (throwOnAbort)
            throw WexaBaseException("", "MultiResponseCollection::add", "", message, code);
        return false;
    }

    void _checkCount(const char* where) const
    {
        if (_registeredWriterCount < 0)
            throw WexaBaseException("", "MultiResponseCollection::unregisterWriter", "",
                                    "Internal error: negative count.", 0);
        if (_registeredWriterCount == 0)
            throw WexaBaseException("", where, "",
                                    "Writers may be registered only while collection is "
                                    "incomplete.",
                                    0);
    }

    int32_t _errorCode;
    std::deque<T> _responses;
    int32_t _registeredWriterCount;
    bool _allowCompleteCalled;
    [[maybe_unused]] const int32_t _timeoutLimit;
    uint32_t _responseCount;
    const uint32_t _bounds;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
};

}  // namespace qumo

#endif
