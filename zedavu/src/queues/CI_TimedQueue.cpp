// CI_TimedQueue: the skip list, the pushes, the immediate take, close and
// drain, and the worker loop. The sticky-job handles live in
// CI_TimedQueueJobs.cpp.
#include "CI_TimedQueue.h"

#include <errno.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Sequence_U.h"
#include "CI_Thread.h"
#include "ci_timedqueue_node.h"

namespace {

const unsigned int kNoLimit = 4294967295u;

bool isPeriod(CI_Time const& t)
{
    return dynamic_cast<CI_RelTime const*>(&t) != nullptr ||
           dynamic_cast<CI_PrdTime const*>(&t) != nullptr;
}

}  // namespace

const CI_RelTime CI_TimedQueue::minWait(0, 10000000);

CI_TimedQueue::Claim* CI_TimedQueue::bridgeMark()
{
    static Claim* b = new Claim();
    return b;
}

CI_TimedQueue::node* CI_TimedQueue::endMark()
{
    static node* e = new node();
    return e;
}

// Construction.

CI_TimedQueue::CI_TimedQueue(CI_String const& name, unsigned int limit)
    : CI_ServerQueue(name, 0u), _sizeLimit(limit), _resynch(static_cast<CI_Mutex const&>(*this))
{
    init();
}

CI_TimedQueue::CI_TimedQueue(CI_String const& name)
    : CI_ServerQueue(name, 0u), _sizeLimit(kNoLimit),
      _resynch(static_cast<CI_Mutex const&>(*this))
{
    init();
}

CI_TimedQueue::CI_TimedQueue(unsigned int limit)
    : CI_ServerQueue(CI_String("TimedQueue"), 0u), _sizeLimit(limit),
      _resynch(static_cast<CI_Mutex const&>(*this))
{
    init();
}

CI_TimedQueue::CI_TimedQueue()
    : CI_ServerQueue(CI_String("TimedQueue"), 0u), _sizeLimit(kNoLimit),
      _resynch(static_cast<CI_Mutex const&>(*this))
{
    init();
}

void CI_TimedQueue::init()
{
    _head = node::newNode(CI_Time::startOfTime(), nullptr, maxLevel);
    for (int i = 0; i <= maxLevel; ++i)
        _head->next[i] = endMark();
    _level = 0;
    _sleepers = 0;
    _size = 0u;
    _randomsLeft = 15;
    z = 362436069ul;
    w = 521288629ul;
    _randomBits = nextRandom();
}

CI_TimedQueue::~CI_TimedQueue() noexcept(false)
{
    drain();
    node::freeNode(_head);
    _head = nullptr;
}

// The random levels: Marsaglia's multiply-with-carry generator, two bits per
// draw, p = 1/4.

unsigned long CI_TimedQueue::nextRandom()
{
    z = 36969ul * (z & 65535ul) + (z >> 16);
    w = 18000ul * (w & 65535ul) + (w >> 16);
    return (z << 16) + (w & 65535ul);
}

int CI_TimedQueue::randomLevel()
{
    int level = 0;
    for (;;) {
        unsigned long b = _randomBits & 3ul;
        _randomBits >>= 2;
        if (--_randomsLeft == 0) {
            _randomBits = nextRandom();
            _randomsLeft = 15;
        }
        if (b != 0)
            break;
        ++level;
    }
    return level < maxLevel ? level : maxLevel;
}

// List helpers; the lock is held.

void CI_TimedQueue::lowerLevel()
{
    while (_level > 0 && _head->next[_level] == endMark())
        --_level;
}

void CI_TimedQueue::unlinkFirst(node* n)
{
    for (int i = 0; i <= _level; ++i) {
        if (_head->next[i] == n)
            _head->next[i] = n->next[i];
    }
    lowerLevel();
}

void CI_TimedQueue::unclaim(node* n)
{
    Claim* c = n->awaited;
    if (c == nullptr)
        return;
    if (c != bridgeMark())
        c->claimed = nullptr;
    n->awaited = nullptr;
}

// Insertion.

CI_TimedQueue::node* CI_TimedQueue::do_push(CI_Closure* const& element, CI_Time const& dueTime,
                                            dv_bool_t Front, CI_Time const& period,
                                            JobStatus status, PeriodType ptype,
                                            node* ShadowNode, dv_bool_t affect_ar)
{
    CI_AbsTime due = dueTime.asAbsTime();
    if (affect_ar && _ar != nullptr)
        _ar->inc();
    if (_closed) {
        if (affect_ar && _ar != nullptr)
            _ar->dec();
        CI_ExWarningCI_EQUECLOSED().throwThis();
    }

    node* update[maxLevel + 1];
    node* x = _head;
    for (int i = _level; i >= 0; --i) {
        for (;;) {
            node* nx = x->next[i];
            if (nx == endMark())
                break;
            if (Front ? !(nx->dueTime < due) : !(nx->dueTime <= due))
                break;
            x = nx;
        }
        update[i] = x;
    }
    int k = randomLevel();
    if (k > _level) {
        ++_level;
        k = _level;
        update[k] = _head;
    }

    bool noPeriod = false;
    if (due == CI_Time::endOfTime()) {
        due -= CI_RelTime(0, 1);
        if (ptype != period_none) {
            status = unattached;
            ptype = period_none;
            noPeriod = true;
        }
    }
    CI_Time const& per = noPeriod ? static_cast<CI_Time const&>(CI_Time::startOfTime()) : period;

    node* ret;
    node* occ;
    if (status == attached && ptype != period_none) {
        node* sh = ShadowNode;
        if (sh == nullptr)
            sh = node::newNode(due, nullptr, 0, CI_Time::startOfTime(), status, ptype, nullptr);
        try {
            occ = node::newNode(due, element, k, per, status, ptype, sh);
        } catch (...) {
            if (ShadowNode == nullptr)
                node::freeNode(sh);
            if (affect_ar && _ar != nullptr)
                _ar->dec();
            throw;
        }
        sh->setShadow(occ);
        sh->setDue(due);
        ret = ShadowNode == nullptr ? sh : occ;
    } else {
        try {
            occ = node::newNode(due, element, k, per, status, ptype, ShadowNode);
        } catch (...) {
            if (affect_ar && _ar != nullptr)
                _ar->dec();
            throw;
        }
        if (ShadowNode != nullptr) {
            ShadowNode->setShadow(occ);
            ShadowNode->setDue(due);
        }
        ret = occ;
    }

    for (int i = 0; i <= k; ++i) {
        occ->next[i] = update[i]->next[i];
        update[i]->next[i] = occ;
    }

    // Do the sleeping workers still wait for the earliest jobs?
    node* s = occ->next[0];
    node* p = update[0];
    bool repick = false;
    if (s->awaited != nullptr) {
        repick = true;
    } else if (s == endMark() && (p == _head || p->awaited != nullptr)) {
        repick = true;
    } else {
        int limit = _sleepers;
        unsigned int queued = _size;
        node* q = _head->next[0];
        for (int i = 0; i < limit && static_cast<unsigned int>(i) < queued && q != endMark();
             ++i, q = q->next[0]) {
            if (q->awaited == nullptr) {
                repick = true;
                break;
            }
        }
    }
    if (repick) {
        // The new node bridges the run of claimed nodes around it.
        occ->awaited = bridgeMark();
        for (node* q = _head->next[0]; q != endMark() && q->awaited != nullptr; q = q->next[0])
            unclaim(q);
        unclaim(occ);
        _resynch.broadcast();
    }

    if (affect_ar) {
        ++_size;
        _notEmpty.signal();
    }
    return ret;
}

// Pushes. Only new jobs wait for room: the next occurrence of a periodic job
// is queued by the worker or pull that has just taken its predecessor, and
// must not wait for the workers.

void CI_TimedQueue::waitForRoom()
{
    while (static_cast<unsigned int>(_size) >= _sizeLimit && !_closed)
        _notFull.wait();
}

void CI_TimedQueue::push(CI_Closure* const& element)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    waitForRoom();
    do_push(element, CI_AbsTime(), 0, CI_Time::startOfTime(), unattached, period_none, nullptr, 1);
}

void CI_TimedQueue::pushFront(CI_Closure* const& element)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    waitForRoom();
    do_push(element, CI_AbsTime(), 1, CI_Time::startOfTime(), unattached, period_none, nullptr, 1);
}

void CI_TimedQueue::push(CI_Closure* const& element, CI_Time const& dueTime, dv_bool_t Front)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    waitForRoom();
    do_push(element, dueTime, Front, CI_Time::startOfTime(), unattached, period_none, nullptr, 1);
}

void CI_TimedQueue::pushFront(CI_Closure* const& element, CI_Time const& dueTime)
{
    push(element, dueTime, 1);
}

void CI_TimedQueue::push(CI_Closure* const& element, CI_Time const& dueTime,
                         CI_Time const& period, dv_bool_t Front)
{
    PeriodType pt = !isPeriod(period) ? period_none : (Front ? period_front : period_end);
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    waitForRoom();
    do_push(element, dueTime, Front, period, unattached, pt, nullptr, 1);
}

// The immediate take.

CI_Closure* CI_TimedQueue::pull(CI_Time const& timeout)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    if (_head->next[0] == endMark() && !_closed) {
        if (timeout.asAbsTime() == CI_Time::startOfTime()) {
            while (_head->next[0] == endMark() && !_closed)
                _notEmpty.wait();
        } else {
            _notEmpty.timedWait(timeout);
            if (_head->next[0] == endMark() && !_closed)
                CI_ExWarning(ETIME).throwThis();
        }
    }
    node* n = _head->next[0];
    if (n == endMark())
        CI_ExWarningCI_EQUECLOSED().throwThis();

    ++_pulls;
    CI_AbsTime now;
    if (n->dueTime < now) {
        CI_RelTime late = now - n->dueTime;
        _lateness = late.seconds() + late.nanoseconds() / 1e9;
    } else {
        _lateness = 0.0;
    }
    unlinkFirst(n);
    unclaim(n);
    --_size;
    _notFull.signal();

    CI_Closure* c = n->closure;
    bool pushed = false;
    if (!_closed && n->ptype != period_none) {
        c->attach();   // for the next occurrence; n's reference goes to the caller
        try {
            do_push(c, n->newDueTime(), n->ptype == period_front, n->asTime(), n->status,
                    n->ptype, n->shadow, 1);
        } catch (...) {
            c->detach();
            throw;
        }
        n->shadow = nullptr;
        pushed = true;
    }
    if (n->status == attached && !pushed) {
        // A sticky job stays for its handle and keeps its own reference.
        c->attach();
        n->status = completed;
        return c;
    }
    node::freeNode(n);
    return c;
}

// Queries.

size_t CI_TimedQueue::size() const
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    return static_cast<unsigned int>(_size);
}

size_t CI_TimedQueue::size_nolock() const
{
    return static_cast<unsigned int>(_size);
}

dv_bool_t CI_TimedQueue::isClosed() const
{
    return __atomic_load_n(&_closed, __ATOMIC_ACQUIRE);
}

// Close and drain.

void CI_TimedQueue::close()
{
    close(0);
}

void CI_TimedQueue::close(dv_bool_t flush)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    if (flush) {
        for (node* n = _head->next[0]; n != endMark(); n = n->next[0]) {
            n->setDue(CI_Time::startOfTime());
            unclaim(n);
        }
    }
    __atomic_store_n(&_closed, 1, __ATOMIC_RELEASE);
    _notFull.broadcast();
    _notEmpty.broadcast();
    _resynch.broadcast();
}

void CI_TimedQueue::drain()
{
    CI_Sequence_U<CI_Closure*> jobs(size());
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        while (_head->next[0] != endMark()) {
            node* n = _head->next[0];
            _head->next[0] = n->next[0];
            ++_pulls;
            unclaim(n);
            if (n->status == attached) {
                // Stays for its handle, with its closure's reference.
                n->status = completed;
            } else {
                jobs.addhi(n->closure);
                node::freeNode(n);
            }
            if (_ar != nullptr)
                _ar->dec();
            --_size;
        }
        for (int i = 1; i <= maxLevel; ++i)
            _head->next[i] = endMark();
        _level = 0;
        _notFull.broadcast();
    }
    while (!jobs.isEmpty())
        jobs.remlo()->detach();
}

// The worker loop.

CI_Closure* CI_TimedQueue::finishJob(node* n, bool pushedNext, bool reschedule)
{
    CI_Closure* job = n->closure;
    if (n->status == running)
        n->status = completed;
    if (n->status == delete_pending) {
        node::freeNode(n);
        return job;
    }
    if (pushedNext) {
        // The next occurrence holds the queue's reference; this was the run's.
        node::freeNode(n);
        return job;
    }
    if (reschedule && n->ptype == period_end && !_closed) {
        do_push(job, n->newDueTime(), 0, n->asTime(),
                n->status != unattached ? attached : unattached, period_end, n->shadow, 1);
        n->shadow = nullptr;
        node::freeNode(n);
        return nullptr;
    }
    if (n->status == completed)
        return nullptr;   // a sticky job stays for its handle, with its reference
    node::freeNode(n);
    return job;
}

void CI_TimedQueue::run()
{
    workerStarted_();
    Claim me;
    for (;;) {
        node* n = nullptr;
        bool pushedNext = false;
        bool leave = false;
        {
            CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
            for (;;) {
                if (me.claimed != nullptr)
                    unclaim(me.claimed);
                node* first = _head->next[0];
                if (first != endMark() && first->dueTime - CI_AbsTime() <= minWait) {
                    n = first;
                    break;
                }
                if (_closed) {
                    --_threadCount;
                    leave = true;
                    break;
                }
                node* c = first;
                while (c != endMark() && c->awaited != nullptr)
                    c = c->next[0];
                ++_sleepers;
                try {
                    if (c == endMark()) {
                        _resynch.wait();
                    } else {
                        c->awaited = &me;
                        me.claimed = c;
                        CI_AbsTime until(c->dueTime);
                        _resynch.timedWait(until);
                    }
                } catch (...) {
                    --_sleepers;
                    if (me.claimed != nullptr)
                        unclaim(me.claimed);
                    throw;
                }
                --_sleepers;
            }
            if (n != nullptr) {
                unlinkFirst(n);
                unclaim(n);
                --_size;
                ++_pulls;
                if (n->status == attached)
                    n->status = running;
                _notFull.signal();
                if (n->ptype == period_front && !_closed) {
                    // The queue's reference passes to the next occurrence;
                    // the run keeps one of its own.
                    n->closure->attach();
                    try {
                        do_push(n->closure, n->newDueTime(), 1, n->asTime(),
                                n->status != unattached ? attached : unattached, period_front,
                                n->shadow, 1);
                    } catch (...) {
                        n->closure->detach();
                        throw;
                    }
                    n->shadow = nullptr;   // the handle follows the next occurrence
                    pushedNext = true;
                }
            }
        }
        if (leave) {
            detach();   // the worker's reference; the queue may go now
            CI_Thread::exit(nullptr);
        }

        CI_Closure* release = nullptr;
        try {
            n->closure->apply();
        } catch (CI_ExError& e) {
            {
                CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
                release = finishJob(n, pushedNext, false);
            }
            if (release != nullptr)
                release->detach();
            e.chain(CI_ESRVTHEXCEPTION, CI_Thread::getSelf()->getName());
            e.log(CI_Exception_::QUIET_Level);
            if (_ar != nullptr)
                _ar->dec();
            continue;
        } catch (...) {
            // Fatal, foreign, or an exit job: this worker leaves.
            {
                CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
                --_threadCount;
                release = finishJob(n, pushedNext, false);
            }
            if (release != nullptr)
                release->detach();
            if (_ar != nullptr)
                _ar->dec();
            detach();
            throw;
        }
        {
            CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
            release = finishJob(n, pushedNext, true);
        }
        if (release != nullptr)
            release->detach();
        if (_ar != nullptr)
            _ar->dec();
    }
}
