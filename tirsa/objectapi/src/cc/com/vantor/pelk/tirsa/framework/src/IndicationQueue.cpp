#include "com/vantor/pelk/tirsa/framework/IndicationQueue.h"

#include <chrono>
#include <exception>
#include <limits>

#include "CI_Time.h"
#include "FrameworkLog.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/mt/ThreadPool.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"

namespace com::vantor::pelk::tirsa::framework {

namespace bl = bexl::log;
namespace mt = bexl::mt;

const char* const SimpleStatistics::CLASS_NAME = "SimpleStatistics";
const char* const IndicationQueue::CLASS_NAME = "IndicationQueue";
const char* const IndicationQueueTask::CLASS_NAME = "IndicationQueueTask";

CI_AutoPtr_U<IndicationQueue> IndicationQueue::_pSingleton;

namespace {

const unsigned int NO_LIMIT = 4294967295u;
const unsigned int TASK_COUNT = 4;
// The pool keeps the label pointers of its tasks' names.
const char* const TASK_LABELS[TASK_COUNT] = {"Indication task 1", "Indication task 2",
                                             "Indication task 3", "Indication task 4"};

typedef mt::MutexHolder<mt::MutexOps> Holder;

// A wall clock set back would make a negative time.
uint64_t monotonicMSecs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

uint64_t getCurrentTimeMSecs()
{
    const CI_AbsTime now;
    return static_cast<uint64_t>(now.seconds()) * 1000u
           + static_cast<uint64_t>(now.nanoseconds()) / 1000000u;
}

// ---------------------------------------------------------------------------
// SimpleStatistics

SimpleStatistics::SimpleStatistics()
    : _total(0), _numElements(0), _min(std::numeric_limits<double>::max()),
      _max(std::numeric_limits<double>::min()), _mutex(new mt::SysMutex)
{
}

SimpleStatistics::~SimpleStatistics() {}

void SimpleStatistics::addData(double value)
{
    Holder hold(_mutex->acquire());
    _total += value;
    ++_numElements;
    if (value > _max || _numElements == 1)
        _max = value;
    if (value < _min)
        _min = value;
    FW_LOG(bl::Severity_DEBUG, "IndicationQueue statistics - current values: average : "
                                   << _total / _numElements << "ms "
                                   << " max : " << _max << "ms "
                                   << " min : " << _min << "ms "
                                   << " datapoints : " << _numElements);
}

uint32_t SimpleStatistics::getNumData() const
{
    Holder hold(_mutex->acquire());
    return _numElements;
}

double SimpleStatistics::getMinimum() const
{
    Holder hold(_mutex->acquire());
    return _min;
}

double SimpleStatistics::getMaximum() const
{
    Holder hold(_mutex->acquire());
    return _max;
}

double SimpleStatistics::getAverage() const
{
    Holder hold(_mutex->acquire());
    return _numElements == 0 ? 0 : _total / _numElements;
}

// ---------------------------------------------------------------------------
// IndicationQueue

IndicationQueue::IndicationElement::IndicationElement(const api::InstanceRef& indication,
                                                      uint64_t creationTime)
    : _indication(indication), _myCreationTime(creationTime)
{
}

IndicationQueue::IndicationQueue()
    : _pThreadPool(nullptr), _queue(NO_LIMIT), _tasks(TASK_COUNT), _statistics(nullptr)
{
    _pThreadPool = new mt::ThreadPool("IndicationQueueThreadPool", TASK_COUNT, 0, 2, 1, 300, 1000);
    _statistics = new SimpleStatistics;
    for (unsigned int k = 0; k < TASK_COUNT; ++k) {
        _tasks[k] = new IndicationQueueTask(_queue, *_statistics, TASK_LABELS[k]);
        _pThreadPool->add(*_tasks[k], true, nullptr);
    }
}

IndicationQueue::~IndicationQueue()
{
    _queue.complete();
    _queue.shutdown();
    _pThreadPool->shutdown(true, true);
    if (_statistics != nullptr) {
        FW_LOG(bl::Severity_INFO, "IndicationQueue statistics - summary: average : "
                                      << _statistics->getAverage() << "ms "
                                      << " max : " << _statistics->getMaximum() << "ms "
                                      << " min : " << _statistics->getMinimum() << "ms "
                                      << " datapoints : " << _statistics->getNumData());
        delete _statistics;
        _statistics = nullptr;
    }
}

void IndicationQueue::startup()
{
    _pSingleton = new IndicationQueue;
}

void IndicationQueue::shutdown()
{
    _pSingleton = nullptr;
}

IndicationQueue& IndicationQueue::getInstance()
{
    FW_ASSERT_TEXT(nullptr != _pSingleton.get(), "NULL != _pSingleton.get()");
    return *_pSingleton;
}

void IndicationQueue::sendIndication(const api::InstanceRef& indication)
{
    IndicationElement* element = new IndicationElement(indication, monotonicMSecs());
    if (!_queue.insert(element, NO_LIMIT))
        delete element;
}

// ---------------------------------------------------------------------------
// IndicationQueueTask

IndicationQueueTask::IndicationQueueTask(IndicationQueue::ElementQueue& queue,
                                         SimpleStatistics& statistics, const char* label)
    : mt::Task(nullptr, label), _queue(queue), _statistics(statistics)
{
}

IndicationQueueTask::~IndicationQueueTask() noexcept {}

void IndicationQueueTask::_waitUntilStartupComplete()
{
    try {
        FW_LOG(bl::Severity_DEBUG, "Waiting on StartupControl::waitUntilStartupComplete");
        FW_LOG(bl::Severity_DEBUG, "Passed StartupControl.");
    } catch (const api::Exception& e) {
        FW_LOG(bl::Severity_ERROR, "Exception during wait for load of all providers:" << e.detail());
    } catch (const std::exception& e) {
        FW_LOG(bl::Severity_ERROR, "Exception during wait for load of all providers:" << e.what());
    } catch (...) {
        FW_LOG(bl::Severity_ERROR, "Error during wait for load of all providers.");
    }
}

void IndicationQueueTask::deliver(IndicationQueue::IndicationElement& element, bool& leave)
{
    const api::InstanceRef indication = element.getIndication();
    api::base::IndicationOps* ops = dynamic_cast<api::base::IndicationOps*>(indication.get());
    if (ops == nullptr) {
        FW_LOG(bl::Severity_ERROR, "Got wrong type of indication!! in " << name());
        return;
    }
    FW_LOG(bl::Severity_DEBUG, "Sending indication " << indication->instanceName());
    if (interrupted()) {
        leave = true;
        return;
    }
    ops->send();
    if (interrupted()) {
        leave = true;
        return;
    }
    _statistics.addData(static_cast<double>(monotonicMSecs() - element.getMyCreationTime()));
}

void IndicationQueueTask::run()
{
    FW_LOG(bl::Severity_INFO, "=====> Starting IndicationQueueTask::run of " << name());
    _waitUntilStartupComplete();
    bool leave = false;
    while (!leave && _queue.ready() && !interrupted()) {
        std::unique_ptr<IndicationQueue::IndicationElement> element;
        try {
            element.reset(_queue.next(NO_LIMIT));
            if (!element) {
                if (interrupted())
                    break;
                continue;
            }
            deliver(*element, leave);
        } catch (const api::Exception& e) {
            logCaught(__FILE__, __LINE__, "Exception caught when processing indication : ",
                              e);
        } catch (...) {
            FW_LOG(bl::Severity_ERROR, "Exception during Indication processing");
        }
    }
    FW_LOG(bl::Severity_INFO, "=====> Exiting run method of " << name());
}

}  // namespace com::vantor::pelk::tirsa::framework
