// CI_Queue<T>: a blocking first-in-first-out queue of pointers.
//
// Unbounded (starts with room for 16 and grows) or bounded by a limit given
// at construction (a limit of 0 gives a queue that is always full). push
// waits while a bounded queue is full; pull waits while it is empty, without
// limit when the time-out is CI_Time::startOfTime(), else for one wait up to
// the time-out (ETIME warning when still empty). close is final: pushes then
// fail with CI_ExWarningCI_EQUECLOSED, pulls hand out what is left and then
// fail the same way.
//
// The queue stores bare pointers: it neither takes nor releases references.
// It is counted (CI_Monitor): create it with new, release it with detach.
// Thread-safety: every operation holds the queue's own mutex, except
// size_nolock, whose caller holds it.
#ifndef CI_QUEUE_H
#define CI_QUEUE_H

#include <errno.h>
#include <stddef.h>

#include "CI_Condition.h"
#include "CI_Exception.h"
#include "CI_Monitor.h"
#include "CI_Mutex.h"
#include "CI_Sequence_U.h"
#include "CI_Time.h"
#include "dv_si_types.h"

template <class T>
class CI_Queue : public CI_Monitor {
public:
    CI_Queue()
        : _closed(0), _notFull(static_cast<CI_Mutex const&>(*this)),
          _notEmpty(static_cast<CI_Mutex const&>(*this)), _rep(16, 0)
    {
    }
    explicit CI_Queue(unsigned int limit)
        : _closed(0), _notFull(static_cast<CI_Mutex const&>(*this)),
          _notEmpty(static_cast<CI_Mutex const&>(*this)), _rep(limit, 1)
    {
    }
    CI_Queue(CI_Queue const&) = delete;
    CI_Queue& operator=(CI_Queue const&) = delete;

    virtual void push(T const& e)
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        putLocked_(e, 0);
    }
    // Ahead of everything queued, earlier pushFront elements included.
    virtual void pushFront(T const& e)
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        putLocked_(e, 1);
    }
    virtual T pull(CI_Time const& timeout)
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        return pullLocked_(timeout);
    }
    virtual size_t size() const
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        return _rep.size();
    }
    virtual size_t capacity() const
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        return _rep.capacity();
    }
    virtual void close()
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        _closed = 1;
        _notFull.broadcast();
        _notEmpty.broadcast();
    }
    virtual dv_bool_t isClosed() const
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        return _closed;
    }
    virtual size_t size_nolock() const { return _rep.size(); }

protected:
    ~CI_Queue() noexcept(false) override {}

    // The bodies of push / pushFront and pull; the caller holds the mutex.
    void putLocked_(T const& e, dv_bool_t front)
    {
        while (_rep.isFull() && !_closed)
            _notFull.wait();
        if (_closed)
            CI_ExWarningCI_EQUECLOSED().throwThis();
        if (front)
            _rep.addlo(e);
        else
            _rep.addhi(e);
        _notEmpty.signal();
    }
    T pullLocked_(CI_Time const& timeout)
    {
        if (_rep.isEmpty() && !_closed) {
            dv_bool_t forever = timeout.asAbsTime() == CI_Time::startOfTime();
            while (_rep.isEmpty() && !_closed) {
                if (forever) {
                    _notEmpty.wait();
                } else {
                    // One wait only: a wake-up that finds nothing is a
                    // time-out, whoever took the element.
                    _notEmpty.timedWait(timeout);
                    if (_rep.isEmpty() && !_closed)
                        CI_ExWarning(ETIME).throwThis();
                }
            }
        }
        if (_rep.isEmpty())
            CI_ExWarningCI_EQUECLOSED().throwThis();
        _notFull.signal();
        return _rep.remlo();
    }

    dv_bool_t _closed;
    CI_Condition _notFull;
    CI_Condition _notEmpty;
    CI_Sequence_U<T> _rep;
};

#endif
