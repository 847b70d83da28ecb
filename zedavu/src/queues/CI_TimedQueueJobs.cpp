// CI_TimedQueue: sticky jobs and their handles.
//
// A sticky job's node keeps its closure's reference from the push until the
// handle is deleted, also after the job has run (status completed), so that
// Reschedule can queue it again; a rescheduled completed job is counted like
// a new push.
#include "CI_TimedQueue.h"

#include <errno.h>

#include <new>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "ci_timedqueue_node.h"

namespace {

bool isPeriod(CI_Time const& t)
{
    return dynamic_cast<CI_RelTime const*>(&t) != nullptr ||
           dynamic_cast<CI_PrdTime const*>(&t) != nullptr;
}

// A due time as the handle keeps it: from now, a past time counting as now.
CI_AbsTime handleDue(CI_Time const& dueTime)
{
    return CI_AbsTime(static_cast<si_timespec_t>(dueTime));
}

}  // namespace

CI_TimedQueue::CI_TimedQJob* CI_TimedQueue::pushSticky(CI_Closure* const& element,
                                                       CI_Time const& dueTime,
                                                       dv_bool_t atFront)
{
    node* n;
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        waitForRoom();
        n = do_push(element, dueTime, atFront, CI_Time::startOfTime(), attached, period_none,
                    nullptr, 1);
    }
    CI_TimedQJob* job = new (std::nothrow) CI_TimedQJob(n, handleDue(dueTime));
    if (job == nullptr)
        CI_ExError(ENOMEM).throwThis();
    attach();   // the handle's
    return job;
}

CI_TimedQueue::CI_TimedQJob* CI_TimedQueue::pushSticky(CI_Closure* const& element,
                                                       CI_Time const& dueTime,
                                                       CI_Time const& period,
                                                       dv_bool_t atFront)
{
    CI_TimedQJob* job = new (std::nothrow) CI_TimedQJob(nullptr, handleDue(dueTime));
    if (job == nullptr)
        CI_ExError(ENOMEM).throwThis();
    PeriodType pt = !isPeriod(period) ? period_none : (atFront ? period_front : period_end);
    try {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        waitForRoom();
        job->_node = do_push(element, dueTime, atFront, period, attached, pt, nullptr, 1);
    } catch (...) {
        delete job;
        throw;
    }
    attach();   // the handle's
    return job;
}

dv_err_t CI_TimedQueue::idelete(node* delme, CI_AbsTime const& dueTime, dv_bool_t detach)
{
    if (delme->status == attached) {
        node* update[maxLevel + 1] = {};
        node* x = _head;
        for (int i = _level; i >= 0; --i) {
            while (x->next[i] != endMark() && x->next[i]->dueTime < dueTime)
                x = x->next[i];
            node* y = x;
            while (y->next[i] != endMark() && y->next[i] != delme &&
                   y->next[i]->dueTime == dueTime)
                y = y->next[i];
            update[i] = y;
        }
        if (update[0]->next[0] != delme)
            return EFAULT;
        for (int i = 0; i <= _level; ++i) {
            if (update[i]->next[i] == delme)
                update[i]->next[i] = delme->next[i];
        }
        lowerLevel();
        if (detach) {
            --_size;
            _notFull.signal();
            if (_ar != nullptr)
                _ar->dec();
        }
    }
    unclaim(delme);
    node::freeNode(delme);
    return 0;
}

void CI_TimedQueue::remove(CI_TimedQJob** pjob)
{
    Delete(pjob);
}

void CI_TimedQueue::Delete(CI_TimedQJob** pjob)
{
    if (pjob == nullptr || *pjob == nullptr)
        return;
    CI_Closure* release = nullptr;
    node* shadowNode = nullptr;
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        node* n = (*pjob)->_node;
        if (n->closure == nullptr) {
            // A periodic job's shadow node; its occurrence may be gone.
            shadowNode = n;
            n = n->shadow;
        }
        dv_err_t rc = 0;
        switch (n != nullptr ? n->status : unattached) {
        case completed:
        case attached:
            release = n->closure;
            rc = idelete(n, n->dueTime, 1);
            break;
        case running:
            n->status = delete_pending;
            break;
        default:
            break;
        }
        if (rc != 0)
            CI_ExError(rc).throwThis();
        // A running occurrence still points to it: unlink under the lock.
        node::freeNode(shadowNode);
        delete *pjob;
        *pjob = nullptr;
    }
    if (release != nullptr)
        release->detach();
    detach();   // the handle's; the queue may go now
}

CI_Closure* CI_TimedQueue::getClosure(CI_TimedQJob const* job)
{
    if (job == nullptr)
        CI_ExFatal((unsigned)__LINE__, CI_String("zedavu/ci_serverqueue"), CI_EASSERTFAIL,
                   CI_String("job != NULL"))
            .throwThis();
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    node* n = job->_node;
    if (n->closure == nullptr)
        return n->shadow != nullptr ? n->shadow->closure : nullptr;
    return n->closure;
}

dv_err_t CI_TimedQueue::Reschedule(CI_TimedQJob* job, CI_Time const& dueTime, dv_bool_t Front)
{
    if (job == nullptr)
        return EFAULT;
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    node* n = job->_node;
    node* shadowNode = nullptr;
    if (n->closure == nullptr) {
        shadowNode = n;
        n = n->shadow;
        if (n == nullptr)
            return EFAULT;   // the occurrence is gone
    }
    if (n->status == unattached || n->status > delete_pending)
        return ERANGE;
    if (n->status == running || n->status == delete_pending)
        return EBUSY;

    // A completed job re-enters the count; it waits for room first, and a
    // closed queue refuses before anything has changed.
    dv_bool_t counted = n->status == completed;
    if (counted)
        waitForRoom();
    if (_closed)
        CI_ExWarningCI_EQUECLOSED().throwThis();

    CI_Closure* closure = n->closure;
    PeriodType ptype = n->ptype;
    TimeSlot period(n->asTime());
    if (idelete(n, n->dueTime, 0) != 0)
        return EFAULT;
    node* nn = do_push(closure, dueTime, Front, period.get(), attached, ptype, shadowNode,
                       counted);
    if (shadowNode == nullptr)
        job->_node = nn;
    job->dueTime = handleDue(dueTime);
    return 0;
}

dv_err_t CI_TimedQueue::resetPeriod(CI_TimedQJob* job, CI_Time const& period)
{
    if (job == nullptr)
        return EFAULT;
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    node* n = job->_node;
    if (n->closure != nullptr || n->shadow == nullptr)
        return ERANGE;
    n->shadow->setPeriod(period);
    return 0;
}
