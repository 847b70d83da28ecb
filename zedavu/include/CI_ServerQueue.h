// CI_ServerQueue: a queue of jobs (closures) served by a pool of worker
// threads.
//
// A producer pushes a closure, handing over its reference; a worker pulls it,
// applies it and releases it. Workers are started by addThreads and retired
// by removeThreads (exit jobs pushed to the front) or by closing the queue
// (they finish what is queued, then leave); they are named by the queue's
// name, " #" and a number that counts every worker ever started on the queue.
// A job that throws a CI_ExError (or milder) is logged and the worker goes
// on; anything else ends the worker and its thread.
//
// The queue keeps its length, jobs taken and lateness in tracked variables,
// may share an activity recorder with other queues, and is listed with every
// other live server queue in dump's report.
//
// References: the creator holds one, each worker one (so the queue lives
// until its last worker has left), released with detach. Thread-safety: every
// operation takes the queue's mutex; jobs run without it, so a job may push
// to its own queue. Lock order: the known-queue lock, a queue's mutex, its
// recorder's mutex.
#ifndef CI_SERVERQUEUE_H
#define CI_SERVERQUEUE_H

#include <cstdint>
#include <ostream>

#include "CI_ActivityRecorder.h"
#include "CI_Closure.h"
#include "CI_Queue.h"
#include "CI_String.h"
#include "CI_Track_U.h"
#include "dv_si_thread.h"

class CI_Initializer;

class CI_ServerQueue : public CI_Queue<CI_Closure*> {
public:
    CI_ServerQueue(CI_String const& name, unsigned int limit);
    explicit CI_ServerQueue(CI_String const& name);
    explicit CI_ServerQueue(unsigned int limit);
    CI_ServerQueue();
    CI_ServerQueue(CI_ServerQueue const&) = delete;
    CI_ServerQueue& operator=(CI_ServerQueue const&) = delete;

    // Counted in the length and the recorder before the job is queued; a
    // closed queue undoes the counting and throws CI_ExWarningCI_EQUECLOSED.
    void push(CI_Closure* const& job) override;
    void pushFront(CI_Closure* const& job) override;
    CI_Closure* pull(CI_Time const& timeout) override;

    virtual int threadCount() const;
    // Releases every queued job without running it, and wakes producers
    // waiting on a full queue.
    virtual void drain();

    void addThreads(unsigned int threads);
    // Does not wait for the workers to leave.
    void removeThreads(unsigned int threads);
    CI_String getName() const;
    // Only while the queue has no jobs and no workers (else CI_EPRECONDFAIL);
    // null disconnects.
    void connectActivityRecorder(CI_ActivityRecorder* ar);

    // The queue the calling worker serves; CI_ExError CI_ENOTSRVTHREAD on
    // any other thread.
    static CI_ServerQueue* myQueue();
    // The report of all live server queues.
    static void dump(std::ostream& os);

    bool operator==(CI_ServerQueue const& o) const { return this == &o; }
    bool operator!=(CI_ServerQueue const& o) const { return this != &o; }
    unsigned int hash() const
    {
        return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this));
    }

protected:
    ~CI_ServerQueue() noexcept(false) override;

    // The worker loop.
    virtual void run();

    // The start of every worker loop (a derived loop calls it too): counts
    // the worker, sets the thread's serverQueueKey value and names the
    // thread. Returns the worker's number.
    int workerStarted_();

    CI_ActivityRecorder* _ar;
    int _threadCount;
    int _createdThreadCount;
    CI_Track_U<unsigned int> _size;
    CI_Track_U<unsigned int> _pulls;
    CI_Track_U<double> _lateness;
    CI_String _name;

    static si_thread_key_t serverQueueKey;

private:
    void countedPut_(CI_Closure* const& job, dv_bool_t front);
    void registerQueue_();
    // Creates serverQueueKey while the library is loaded.
    static void initKey_();
    static CI_Initializer keyInit_;
};

#endif
