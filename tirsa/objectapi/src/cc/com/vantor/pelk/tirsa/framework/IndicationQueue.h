// com::vantor::pelk::tirsa::framework::IndicationQueue: the process's one
// queue between the threads that raise framework indications and their
// delivery. Four tasks of the pool "IndicationQueueThreadPool" take the
// indications out and call each one's own send() in their thread; the queue
// keeps statistics of how long each indication took from insertion to the
// end of its delivery, and logs them when it is destroyed.
//
// startup, shutdown and getInstance take no lock: the indication manager
// calls them, and sendIndication, under its own lock. Destroying the queue
// drops the indications still waiting and returns only when the four tasks
// have left run(). Delivery times are measured on a monotonic clock.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_INDICATIONQUEUE_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_INDICATIONQUEUE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/mt/Queue.h"
#include "com/vantor/pelk/bexl/mt/Task.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::bexl::mt {
class SysMutex;
class ThreadPool;
}  // namespace com::vantor::pelk::bexl::mt

namespace com::vantor::pelk::tirsa::framework {

// The class library's wall-clock time in milliseconds since the epoch.
uint64_t getCurrentTimeMSecs();

// Running count, sum, minimum and maximum of data points; any thread.
class SimpleStatistics {
public:
    static const char* const CLASS_NAME;  // "SimpleStatistics"

    SimpleStatistics();
    SimpleStatistics(const SimpleStatistics&) = delete;
    SimpleStatistics& operator=(const SimpleStatistics&) = delete;
    ~SimpleStatistics();

    void addData(double value);
    uint32_t getNumData() const;
    // The largest finite double while there is no data point.
    double getMinimum() const;
    // The smallest positive normalised double while there is no data point.
    double getMaximum() const;
    // 0 while there is no data point.
    double getAverage() const;

private:
    double _total;
    uint32_t _numElements;
    double _min;
    double _max;
    std::unique_ptr<bexl::mt::SysMutex> _mutex;
};

class IndicationQueue {
public:
    static const char* const CLASS_NAME;  // "IndicationQueue"

    // One waiting indication, stamped when it was queued.
    class IndicationElement : public bexl::mt::QueueElement {
    public:
        IndicationElement(const api::InstanceRef& indication, uint64_t creationTime);
        api::InstanceRef getIndication() const { return _indication; }
        // Milliseconds on the monotonic clock.
        uint64_t getMyCreationTime() const { return _myCreationTime; }

    private:
        api::InstanceRef _indication;
        uint64_t _myCreationTime;
    };
    typedef bexl::mt::QueueT<IndicationElement> ElementQueue;

    IndicationQueue(const IndicationQueue&) = delete;
    IndicationQueue& operator=(const IndicationQueue&) = delete;
    virtual ~IndicationQueue();

    // A new queue replaces the one there is, which is destroyed after the
    // new one is built.
    static void startup();
    static void shutdown();
    // Fails the assertion "NULL != _pSingleton.get()" when there is none.
    static IndicationQueue& getInstance();

    // Queues the indication and returns at once; a queue that is being
    // destroyed refuses it, and it is lost.
    void sendIndication(const api::InstanceRef& indication);

protected:
    IndicationQueue();

private:
    CI_AutoPtr_U<bexl::mt::ThreadPool> _pThreadPool;
    ElementQueue _queue;
    std::vector<CI_AutoPtr_U<bexl::mt::Task> > _tasks;
    SimpleStatistics* _statistics;

    static CI_AutoPtr_U<IndicationQueue> _pSingleton;
};

// One of the queue's four tasks: delivers indications until the queue is
// shut down or the task is interrupted.
class IndicationQueueTask : public bexl::mt::Task {
public:
    static const char* const CLASS_NAME;  // "IndicationQueueTask"

    // label must outlive the task.
    IndicationQueueTask(IndicationQueue::ElementQueue& queue, SimpleStatistics& statistics,
                        const char* label);
    ~IndicationQueueTask() noexcept override;
    void run() override;

private:
    void _waitUntilStartupComplete();
    void deliver(IndicationQueue::IndicationElement& element, bool& leave);

    IndicationQueue::ElementQueue& _queue;
    SimpleStatistics& _statistics;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
