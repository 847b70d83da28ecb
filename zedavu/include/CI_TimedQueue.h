// CI_TimedQueue: a server queue whose jobs run at a due time.
//
// Jobs wait in a skip list ordered by due time; the workers (addThreads)
// sleep until the earliest job they have claimed is due, run it and sleep
// again. A job counts as due 10 ms before its time. A job runs once, or
// periodically with a relative period (counted from its rescheduling) or a
// periodic time (the next matching point after its due time). A job pushed
// at the front goes ahead of the jobs with the same due time, otherwise
// behind them.
//
// Ownership: a pushed closure carries the caller's reference, which passes
// to the queue and from each occurrence of a periodic job to the next. A
// sticky job (pushSticky) comes with a handle owned by the caller, who frees
// it with Delete (or remove); the handle holds a reference to the queue, and
// the job's node keeps its closure's reference until the handle is deleted,
// so a job that has run can be rescheduled. A push refused by a closed queue
// (CI_ExWarningCI_EQUECLOSED) leaves the closure with the caller.
//
// Thread-safety: every operation takes the queue's monitor; jobs run without
// it, so a job may push to, reschedule on or delete from its own queue. One
// handle must not be used by two threads at once.
#ifndef CI_TIMEDQUEUE_H
#define CI_TIMEDQUEUE_H

#include <cstddef>

#include "CI_Closure.h"
#include "CI_Condition.h"
#include "CI_ServerQueue.h"
#include "CI_String.h"
#include "CI_Time.h"
#include "dv_si_types.h"

class CI_TimedQueue : public CI_ServerQueue {
public:
    enum JobStatus {
        unattached = 0,     // plain job; its node goes when it is taken
        attached = 1,       // sticky job waiting in the list
        completed = 2,      // sticky job that ran (or was drained); kept for its handle
        running = 3,        // sticky job being run
        delete_pending = 4  // deleted while running; freed after the run
    };
    enum PeriodType {
        period_none = 0,
        period_front = 1,   // next occurrence queued before the run, ahead of equals
        period_end = 2      // next occurrence queued after the run, behind equals
    };

    class node;

    // The handle of a sticky job; made by pushSticky, freed by Delete.
    class CI_TimedQJob {
    public:
        CI_TimedQJob(CI_TimedQJob const&) = delete;
        CI_TimedQJob& operator=(CI_TimedQJob const&) = delete;

        // The due time last given, as an absolute time (informative only).
        CI_AbsTime const& getDueTime() const { return dueTime; }

    private:
        friend class CI_TimedQueue;
        CI_TimedQJob(node* n, CI_AbsTime const& due) : _node(n), dueTime(due) {}
        ~CI_TimedQJob() {}

        node* _node;          // for a periodic job its shadow node
        CI_AbsTime dueTime;
    };

    CI_TimedQueue(CI_String const& name, unsigned int limit);
    explicit CI_TimedQueue(CI_String const& name);
    explicit CI_TimedQueue(unsigned int limit);
    CI_TimedQueue();
    CI_TimedQueue(CI_TimedQueue const&) = delete;
    CI_TimedQueue& operator=(CI_TimedQueue const&) = delete;

    // Due now.
    void push(CI_Closure* const& element) override;
    // Due now, ahead of the jobs due now.
    void pushFront(CI_Closure* const& element) override;
    // Takes the earliest job whether or not it is due; the caller owns one
    // reference. Waits for a job as a CI_Queue does (ETIME warning, or
    // CI_ExWarningCI_EQUECLOSED once closed and empty).
    CI_Closure* pull(CI_Time const& timeout) override;
    // Pending jobs.
    size_t size() const override;
    // No limit given: 0 (the ring of the base is not used).
    void close() override;
    dv_bool_t isClosed() const override;
    size_t size_nolock() const override;
    // Discards every pending job without running it.
    void drain() override;

    virtual void push(CI_Closure* const& element, CI_Time const& dueTime, dv_bool_t Front = 0);
    virtual void pushFront(CI_Closure* const& element, CI_Time const& dueTime);
    virtual CI_TimedQJob* pushSticky(CI_Closure* const& element, CI_Time const& dueTime,
                                     dv_bool_t atFront = 0);
    // Periodic when period is a relative or periodic time, else once.
    virtual void push(CI_Closure* const& element, CI_Time const& dueTime,
                      CI_Time const& period, dv_bool_t Front);
    virtual CI_TimedQJob* pushSticky(CI_Closure* const& element, CI_Time const& dueTime,
                                     CI_Time const& period, dv_bool_t atFront);
    // With flush every pending job becomes due at once; without it jobs not
    // yet due stay unrun until drain or destruction.
    virtual void close(dv_bool_t flush);
    // Removes the job and frees the handle; *pjob becomes null. A running job
    // finishes and is not rescheduled.
    virtual void remove(CI_TimedQJob** pjob);
    virtual void Delete(CI_TimedQJob** pjob);
    // The job's closure (not attached for the caller); job must not be null.
    virtual CI_Closure* getClosure(CI_TimedQJob const* job);

    // Moves a waiting or completed sticky job to a new due time: 0, 14
    // (EFAULT) for a null or lost handle, 34 (ERANGE) for a plain job, 16
    // (EBUSY) while it runs. CI_ExWarningCI_EQUECLOSED on a closed queue.
    dv_err_t Reschedule(CI_TimedQJob* job, CI_Time const& dueTime, dv_bool_t Front = 0);
    // New period of a periodic sticky job, used from its next rescheduling:
    // 0, 14 for null, 34 (ERANGE) for a job without period.
    dv_err_t resetPeriod(CI_TimedQJob* job, CI_Time const& period);

    // The last node of every list, shared by all timed queues: due at the
    // end of time, never freed.
    static node* endMark();
    // A job due within this much counts as due.
    static const CI_RelTime minWait;

protected:
    ~CI_TimedQueue() noexcept(false) override;

    void run() override;
    // Unlinks a waiting node (found by its due time) and frees delme in any
    // status; 14 when a waiting node is not in the list.
    virtual dv_err_t idelete(node* delme, CI_AbsTime const& dueTime, dv_bool_t detach);
    // With the lock held: queues a job and returns the node that stands for
    // it (for a new periodic sticky job its shadow node).
    virtual node* do_push(CI_Closure* const& element, CI_Time const& dueTime, dv_bool_t Front,
                          CI_Time const& period, JobStatus status, PeriodType ptype,
                          node* ShadowNode, dv_bool_t affect_ar);

private:
    // A sleeping worker's claim on the node it waits for.
    struct Claim;
    class TimeSlot;

    static const int maxLevel = 15;

    void init();
    int randomLevel();
    unsigned long nextRandom();
    // Unlinks the first node from the head's levels and lowers the top level.
    void unlinkFirst(node* n);
    void lowerLevel();
    static void unclaim(node* n);
    // Marks the node a push lands on while the claims around it are cleared.
    static Claim* bridgeMark();
    // With the lock held: waits while the queue is full and open.
    void waitForRoom();
    // With the lock held, after the job of n ran or threw: completes, queues
    // the next occurrence (reschedule) or frees n. Returns the closure
    // reference to release without the lock, or null.
    CI_Closure* finishJob(node* n, bool pushedNext, bool reschedule);

    size_t _sizeLimit;
    CI_Condition _resynch;
    node* _head;
    int _level;        // top level of the list, 0..15
    int _sleepers;     // workers waiting in the run loop
    int _randomsLeft;
    unsigned long _randomBits;
    unsigned long z;
    unsigned long w;
};

#endif
