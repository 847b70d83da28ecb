// CI_ServerQueue: jobs served by a pool of worker threads, and the report of
// all live server queues.
#include "CI_ServerQueue.h"

#include <ostream>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_HashSet_U.h"
#include "CI_Initializer.h"
#include "CI_Mutex.h"
#include "CI_Sequence_U.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "CI_fmt.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"
#include "dv_si_time.h"

si_thread_key_t CI_ServerQueue::serverQueueKey;

namespace {

char const kDefaultName[] = "ServerQueue";

// Never destroyed: a queue may be released by a worker while the process
// exits.
CI_Mutex& knownQueuesLock()
{
    static CI_Mutex* m = new CI_Mutex();
    return *m;
}

CI_HashSet_U<CI_ServerQueue const*>& knownQueues()
{
    static CI_HashSet_U<CI_ServerQueue const*>* s = new CI_HashSet_U<CI_ServerQueue const*>();
    return *s;
}

}  // namespace

void CI_ServerQueue::initKey_()
{
    dv_err_t rc = dv_si_thread_keycreate(&serverQueueKey, nullptr);
    if (rc != 0) {
        CI_ExFatal e(rc);
        e.chain(CI_ENOINIT, CI_String("serverQueueKey"));
        e.log();
        dv_si_panic_internal("zedavu/ci_serverqueue", 47);
    }
}

CI_Initializer CI_ServerQueue::keyInit_(&CI_ServerQueue::initKey_);

namespace {

// A worker number or count in decimal.
CI_String decimal(int n)
{
    return CI_fmt(n, 0, CI_FMT_UNSET, CI_FMT_UNSET);
}

// An average ('%10.<prec>f') and its change per second ('%-+#8.2f').
CI_String pair(double avg, unsigned int prec, double delta)
{
    return CI_fmt(avg, CI_FMT_FIXED, 10, prec) +
           CI_fmt(delta, CI_FMT_FIXED | CI_FMT_ALTPOINT | CI_FMT_PLUS | CI_FMT_LEFT, 8, 2);
}

template <class T>
void statsLine(std::ostream& os, char const* label, typename CI_Track_U<T>::Stats const& s,
               unsigned int prec)
{
    CI_String line(label);
    for (int i = 0; i < 4; ++i)
        line += pair(s.avgValue[i], prec, s.avgDelta[i]);
    os << line << '\n';
}

}  // namespace

CI_ServerQueue::CI_ServerQueue(CI_String const& name, unsigned int limit)
    : CI_Queue<CI_Closure*>(limit), _ar(nullptr), _threadCount(0), _createdThreadCount(0),
      _size(0u), _pulls(0u), _lateness(0.0), _name(name)
{
    registerQueue_();
}

CI_ServerQueue::CI_ServerQueue(CI_String const& name)
    : CI_Queue<CI_Closure*>(), _ar(nullptr), _threadCount(0), _createdThreadCount(0),
      _size(0u), _pulls(0u), _lateness(0.0), _name(name)
{
    registerQueue_();
}

CI_ServerQueue::CI_ServerQueue(unsigned int limit)
    : CI_Queue<CI_Closure*>(limit), _ar(nullptr), _threadCount(0), _createdThreadCount(0),
      _size(0u), _pulls(0u), _lateness(0.0), _name(kDefaultName)
{
    registerQueue_();
}

CI_ServerQueue::CI_ServerQueue()
    : CI_Queue<CI_Closure*>(), _ar(nullptr), _threadCount(0), _createdThreadCount(0),
      _size(0u), _pulls(0u), _lateness(0.0), _name(kDefaultName)
{
    registerQueue_();
}

void CI_ServerQueue::registerQueue_()
{
    CI_Locked_ g(knownQueuesLock());
    knownQueues().add(this);
}

CI_ServerQueue::~CI_ServerQueue() noexcept(false)
{
    CI_ServerQueue::drain();
    if (_ar != nullptr) {
        _ar->disconnect(this);
        _ar->detach();
        _ar = nullptr;
    }
    CI_Locked_ g(knownQueuesLock());
    knownQueues().remove(this);
}

// Producers.

void CI_ServerQueue::countedPut_(CI_Closure* const& job, dv_bool_t front)
{
    // One hold of the lock: the job is counted before it may wait for room,
    // as if the lock had been let go between counting and queueing.
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    ++_size;
    if (_ar != nullptr)
        _ar->inc();
    try {
        putLocked_(job, front);
    } catch (...) {
        if (_ar != nullptr)
            _ar->dec();
        _size = static_cast<unsigned int>(size_nolock());
        throw;
    }
}

void CI_ServerQueue::push(CI_Closure* const& job)
{
    countedPut_(job, 0);
}

void CI_ServerQueue::pushFront(CI_Closure* const& job)
{
    countedPut_(job, 1);
}

CI_Closure* CI_ServerQueue::pull(CI_Time const& timeout)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    CI_Closure* job = pullLocked_(timeout);
    --_size;
    ++_pulls;
    return job;
}

int CI_ServerQueue::threadCount() const
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    return _threadCount;
}

CI_String CI_ServerQueue::getName() const
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    return _name;
}

void CI_ServerQueue::drain()
{
    CI_Sequence_U<CI_Closure*> jobs(size());
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        size_t n = 0;
        while (!_rep.isEmpty()) {
            jobs.addhi(_rep.remlo());
            ++n;
            if (_ar != nullptr)
                _ar->dec();
        }
        // The discarded jobs leave the count; a producer still waiting to
        // enter stays counted until its job is taken.
        _size -= static_cast<unsigned int>(n);
        _notFull.broadcast();
    }
    while (!jobs.isEmpty())
        jobs.remlo()->detach();
}

// The pool.

int CI_ServerQueue::workerStarted_()
{
    int number;
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        ++_threadCount;
        number = ++_createdThreadCount;
    }
    CI_Thread::setSpecific(serverQueueKey, this);
    CI_Thread::getSelf()->setName(_name + " #" + decimal(number));
    return number;
}

void CI_ServerQueue::run()
{
    workerStarted_();
    for (;;) {
        CI_Closure* job = nullptr;
        try {
            job = pull(CI_Time::startOfTime());
        } catch (CI_ExWarningCI_EQUECLOSED const&) {
            {
                CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
                --_threadCount;
            }
            detach();   // the worker's reference; the queue may go now
            CI_Thread::exit(nullptr);
        }
        try {
            job->apply();
        } catch (CI_ExError& e) {
            job->detach();
            e.chain(CI_ESRVTHEXCEPTION, CI_Thread::getSelf()->getName());
            e.log(CI_Exception_::QUIET_Level);
            if (_ar != nullptr)
                _ar->dec();
            continue;
        } catch (...) {
            // Fatal, foreign, or an exit closure: this worker leaves and the
            // exception ends its thread.
            job->detach();
            if (_ar != nullptr)
                _ar->dec();
            {
                CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
                --_threadCount;
            }
            detach();
            throw;
        }
        job->detach();
        if (_ar != nullptr)
            _ar->dec();
    }
}

void CI_ServerQueue::addThreads(unsigned int threads)
{
    for (unsigned int i = 0; i < threads; ++i) {
        attach();   // belongs to the new worker
        try {
            CI_Thread* t = new CI_Thread(new CI_ClosureM0<CI_ServerQueue>(this, &CI_ServerQueue::run));
            try {
                t->start();
            } catch (...) {
                t->detach();
                throw;
            }
            t->detach();
        } catch (CI_ExFatal& e) {
            e.chain(CI_ESRVQUEUETHREAD, _name);
            detach();
            throw;
        } catch (...) {
            detach();
            throw;
        }
    }
}

void CI_ServerQueue::removeThreads(unsigned int threads)
{
    CI_Closure* quit = new CI_Closure1<void*>(&CI_Thread::exit, nullptr);
    try {
        for (unsigned int i = 0; i < threads; ++i) {
            quit->attach();   // passes to the queue with the push
            try {
                pushFront(quit);
            } catch (...) {
                quit->detach();
                throw;
            }
        }
    } catch (...) {
        quit->detach();
        throw;
    }
    quit->detach();
}

void CI_ServerQueue::connectActivityRecorder(CI_ActivityRecorder* ar)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    if (!(size_nolock() == 0 && _threadCount == 0))
        CI_ExFatal((unsigned)__LINE__, CI_String("zedavu/ci_api"), CI_EPRECONDFAIL,
                   CI_String("size_nolock() == 0 && _threadCount == 0")).throwThis();
    if (_ar != nullptr) {
        _ar->disconnect(this);
        _ar->detach();
    }
    if (ar != nullptr) {
        ar->attach();
        ar->connect(this);
    }
    _ar = ar;
}

CI_ServerQueue* CI_ServerQueue::myQueue()
{
    void* q = CI_Thread::getSpecific(serverQueueKey);
    if (q == nullptr)
        CI_ExError(CI_ENOTSRVTHREAD).throwThis();
    return static_cast<CI_ServerQueue*>(q);
}

// The report.

void CI_ServerQueue::dump(std::ostream& os)
{
    os << "CI Server Queues [" << CI_AbsTime().asString(0, dv_std_time_formats) << "] -" << '\n';

    CI_Locked_ g(knownQueuesLock());
    size_t width = 16;
    {
        CI_SetIterator_U<CI_ServerQueue const*> it(knownQueues());
        while (it.next()) {
            size_t w = it.element()->_name.length() + 2;
            if (w > width)
                width = w;
        }
    }

    CI_SetIterator_U<CI_ServerQueue const*> it(knownQueues());
    while (it.next()) {
        CI_ServerQueue const* q = it.element();
        CI_Track_U<unsigned int>::Stats size, pulls;
        CI_Track_U<double>::Stats late;
        q->_size.getStats(size);
        q->_pulls.getStats(pulls);
        q->_lateness.getStats(late);

        CI_String line;
        for (size_t n = q->_name.length(); n < width; ++n)
            line += ' ';
        line += q->_name;
        line += " [";
        line += decimal(q->threadCount());
        line += " worker(s)";
        line += q->isClosed() ? ", CLOSED]" : "]";
        os << line << '\n';

        os << "Current size " << CI_fmt(size.currentValue) << ", max " << CI_fmt(size.maxValue)
           << "; processed entries " << CI_fmt(pulls.currentValue) << '\n';
        statsLine<unsigned int>(os, "Size ", size, 0);
        statsLine<unsigned int>(os, "Flow ", pulls, 0);
        statsLine<double>(os, "Late ", late, 4);
        os << '\n';
    }
}
