// The nodes of a timed queue's skip list, shared by the sources of
// CI_TimedQueue. Every node is used under its queue's monitor.
#ifndef CI_TIMEDQUEUE_NODE_H
#define CI_TIMEDQUEUE_NODE_H

#include <cstddef>
#include <new>

#include "CI_TimedQueue.h"
#include "CI_Time.h"

// What a sleeping worker has claimed; the node points back to it, so taking
// or unclaiming the node also clears the worker's record.
struct CI_TimedQueue::Claim {
    node* claimed = nullptr;
};

// Room for one value of any of the three time classes.
class CI_TimedQueue::TimeSlot {
public:
    TimeSlot() { new (_buf) CI_AbsTime(CI_Time::endOfTime()); }
    explicit TimeSlot(CI_Time const& t) { store(t); }
    TimeSlot(TimeSlot const&) = delete;
    TimeSlot& operator=(TimeSlot const&) = delete;
    ~TimeSlot() { get().~CI_Time(); }

    // A relative or periodic time is copied; anything else keeps the end of
    // time, which means "no period".
    void set(CI_Time const& t)
    {
        get().~CI_Time();
        store(t);
    }
    CI_Time& get() { return *reinterpret_cast<CI_Time*>(_buf); }
    CI_Time const& get() const { return *reinterpret_cast<CI_Time const*>(_buf); }

private:
    void store(CI_Time const& t)
    {
        if (CI_RelTime const* r = dynamic_cast<CI_RelTime const*>(&t))
            new (_buf) CI_RelTime(*r);
        else if (CI_PrdTime const* p = dynamic_cast<CI_PrdTime const*>(&t))
            new (_buf) CI_PrdTime(*p);
        else
            new (_buf) CI_AbsTime(CI_Time::endOfTime());
    }

    static constexpr size_t kSize =
        sizeof(CI_PrdTime) > sizeof(CI_RelTime)
            ? (sizeof(CI_PrdTime) > sizeof(CI_AbsTime) ? sizeof(CI_PrdTime) : sizeof(CI_AbsTime))
            : (sizeof(CI_RelTime) > sizeof(CI_AbsTime) ? sizeof(CI_RelTime) : sizeof(CI_AbsTime));
    alignas(std::max_align_t) unsigned char _buf[kSize];
};

class CI_TimedQueue::node {
public:
    // A node of level L has room for L + 1 forward pointers.
    static node* newNode(CI_AbsTime const& due, CI_Closure* closure, int level,
                         CI_Time const& period, JobStatus status, PeriodType ptype,
                         node* shadow)
    {
        void* mem = ::operator new(sizeof(node) + (level + 1) * sizeof(node*));
        node* n = new (mem) node(due, closure, period, status, ptype, shadow);
        n->next = reinterpret_cast<node**>(reinterpret_cast<unsigned char*>(mem) + sizeof(node));
        for (int i = 0; i <= level; ++i)
            n->next[i] = nullptr;
        return n;
    }
    // No period, unattached, no shadow.
    static node* newNode(CI_AbsTime const& due, CI_Closure* closure, int level)
    {
        return newNode(due, closure, level, CI_Time::startOfTime(), unattached, period_none,
                       nullptr);
    }
    // A shadow node and its current occurrence point to each other; freeing
    // one unlinks the other.
    static void freeNode(node* n)
    {
        if (n == nullptr)
            return;
        if (n->shadow != nullptr && n->shadow->shadow == n)
            n->shadow->shadow = nullptr;
        n->~node();
        ::operator delete(n);
    }

    void setPeriod(CI_Time const& period) { nexttime.set(period); }
    void setShadow(node* s) { shadow = s; }
    void setDue(CI_AbsTime const& due) { dueTime = due; }
    CI_Time const& asTime() const { return nexttime.get(); }

    // When the next occurrence is due: now plus a relative period, the next
    // point of a periodic time after this due time, else the end of time.
    CI_AbsTime newDueTime() const
    {
        CI_Time const& p = nexttime.get();
        if (CI_RelTime const* r = dynamic_cast<CI_RelTime const*>(&p))
            return CI_AbsTime() + *r;
        if (CI_PrdTime const* pt = dynamic_cast<CI_PrdTime const*>(&p))
            return pt->nextAfter(dueTime);
        return CI_Time::endOfTime();
    }

    CI_AbsTime dueTime;
    CI_Closure* closure;
    Claim* awaited;       // the sleeping worker that waits for this node, or null
    JobStatus status;
    PeriodType ptype;
    // For a periodic sticky job: in its shadow node (the handle's, never
    // queued, no closure) the current occurrence, in that occurrence the
    // shadow node; null everywhere else.
    node* shadow;
    TimeSlot nexttime;
    node** next;

    // The end mark: due at the end of time, no forward pointers of its own.
    node() : dueTime(CI_Time::endOfTime()), closure(nullptr), awaited(nullptr),
             status(unattached), ptype(period_none), shadow(nullptr), nexttime(), next(nullptr)
    {
    }
    ~node() {}

private:
    node(CI_AbsTime const& due, CI_Closure* c, CI_Time const& period, JobStatus st,
         PeriodType pt, node* sh)
        : dueTime(due), closure(c), awaited(nullptr), status(st), ptype(pt), shadow(sh),
          nexttime(period), next(nullptr)
    {
    }
};

#endif
