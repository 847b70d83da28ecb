#include "PulledEnumerationSession.h"

#include <algorithm>
#include <utility>

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaValue.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "WXNCIMStatus.h"
#include "WXNLog.h"
#include "WexaOperationBase.h"

const WXNString PulledEnumerationSession::pulledEnumSessionStr("PulledEnumSession");

namespace {

const char* const AnotherPullInProgress = "Another Pull operation is in progress";
const char* const PullInProgress = "Pull operation in progress";

// A log line that cannot be written must not fail the session's work.
void trace(const WXNString& source, const WXNString& text)
{
    try {
        WXNLog::log(source, text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

void traceException(const WXNString& source, const WexaBaseException& e)
{
    try {
        WXNLog::log(source, e, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

// The instance a value holds; null for a value of another kind (the
// values of a class-based association answer hold classes).
WXNSmrPtr<IWexaObject> instanceOf(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return WXNSmrPtr<IWexaObject>();
    WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull() || !type->isObject() || type->isArray())
        return WXNSmrPtr<IWexaObject>();
    return value->getObject();
}

// Results that providers may produce ahead of pulls not yet asked for, over
// every session. A client that pulls batch after batch finds its next one
// made while its last one is written and sent; sessions left unpulled hold
// at most this many results between them beyond their three.
class PrefetchBudget {
public:
    static unsigned int take(unsigned int wanted)
    {
        unsigned int left = _left.load(std::memory_order_relaxed);
        for (;;) {
            const unsigned int granted = std::min(wanted, left);
            if (granted == 0)
                return 0;
            if (_left.compare_exchange_weak(left, left - granted, std::memory_order_relaxed))
                return granted;
        }
    }
    static void give(unsigned int count)
    {
        if (count != 0)
            _left.fetch_add(count, std::memory_order_relaxed);
    }
    static unsigned int left() { return _left.load(std::memory_order_relaxed); }

private:
    static std::atomic<unsigned int> _left;
};

std::atomic<unsigned int> PrefetchBudget::_left{PulledEnumerationSession::PrefetchedOverall};

// Releases the session's lock when the pull leaves, also by an exception.
class Unlocker {
public:
    explicit Unlocker(CI_Mutex& mutex) : _mutex(mutex) {}
    ~Unlocker() noexcept(false) { _mutex.unlock(); }

private:
    CI_Mutex& _mutex;
};

}  // namespace

// ---------------------------------------------------------------------------
// The reading side.

PulledEnumerationSession::PulledEnumSessionCache::PulledEnumSessionCache(
    IWexaOperation::method_t opType, const WXNSmrPtr<IWexaOperation>& op)
    : _objCache(new WXNValSlist<WXNSmrPtr<IWexaValue> >()), _op(op), _isCached(false),
      _opType(opType), _group(_groupOf(opType))
{
    switch (_group) {
    case Paths: ForceCopySmrPtr(_paths, _op); break;
    case Instances: ForceCopySmrPtr(_instances, _op); break;
    case Values: ForceCopySmrPtr(_values, _op); break;
    case NoGroup: break;
    }
}

PulledEnumerationSession::PulledEnumSessionCache::~PulledEnumSessionCache() {}

PulledEnumerationSession::PulledEnumSessionCache::Group
PulledEnumerationSession::PulledEnumSessionCache::_groupOf(IWexaOperation::method_t opType)
{
    switch (opType) {
    case IWexaOperation::ENUMERATE_INSTANCENAMES:
    case IWexaOperation::ASSOCIATORNAMES:
    case IWexaOperation::REFERENCENAMES:
        return Paths;
    case IWexaOperation::ENUMERATE_INSTANCES:
    case IWexaOperation::EXEC_QUERY:
        return Instances;
    case IWexaOperation::ASSOCIATORS:
    case IWexaOperation::REFERENCES:
        return Values;
    default:
        break;
    }
    return NoGroup;
}

void PulledEnumerationSession::PulledEnumSessionCache::_defaultCase(const char* function) const
{
    WexaBaseException e("", function, "PulledEnumSessionCache", "reached default case",
                        CIM_ERR_FAILED);
    traceException(function, e);
    throw e;
}

bool PulledEnumerationSession::PulledEnumSessionCache::hasNext() const
{
    return _isCached ? _hasNextFromCache() : _hasNextFromOp();
}

WXNSmrPtr<IWexaObject> PulledEnumerationSession::PulledEnumSessionCache::nextInstance()
{
    return _isCached ? _nextInstanceFromCache() : _nextInstanceFromOp();
}

WXNSmrPtr<IWexaInstanceName> PulledEnumerationSession::PulledEnumSessionCache::nextInstanceName()
{
    return _isCached ? _nextInstanceNameFromCache() : _nextInstanceNameFromOp();
}

void PulledEnumerationSession::PulledEnumSessionCache::readAhead(unsigned int count)
{
    if (_isCached)
        return;
    switch (_group) {
    case Paths: _paths->readAhead(count); break;
    case Instances: _instances->readAhead(count); break;
    case Values: _values->readAhead(count); break;
    case NoGroup: break;
    }
}

void PulledEnumerationSession::PulledEnumSessionCache::endReadAhead()
{
    if (_isCached)
        return;
    switch (_group) {
    case Paths: _paths->endReadAhead(); break;
    case Instances: _instances->endReadAhead(); break;
    case Values: _values->endReadAhead(); break;
    case NoGroup: break;
    }
}

bool PulledEnumerationSession::PulledEnumSessionCache::readsAhead() const
{
    if (_isCached)
        return false;
    switch (_group) {
    case Paths: return _paths->bounded();
    case Instances: return _instances->bounded();
    case Values: return _values->bounded();
    case NoGroup: break;
    }
    return false;
}

bool PulledEnumerationSession::PulledEnumSessionCache::_hasNextFromOp() const
{
    switch (_group) {
    case Paths: return _paths->hasNext();
    case Instances: return _instances->hasNext();
    case Values: return _values->hasNext();
    case NoGroup: break;
    }
    _defaultCase("_hasNextFromOp");
}

WXNSmrPtr<IWexaInstanceName> PulledEnumerationSession::PulledEnumSessionCache::_nextInstanceNameFromOp()
{
    if (_group != Paths)
        _defaultCase("_nextInstanceNameFromOp");
    return _paths->next();
}

WXNSmrPtr<IWexaObject> PulledEnumerationSession::PulledEnumSessionCache::_nextInstanceFromOp()
{
    if (_group == Instances)
        return _instances->next();
    if (_group != Values)
        _defaultCase("_nextInstanceFromOp");
    return instanceOf(_values->next());
}

bool PulledEnumerationSession::PulledEnumSessionCache::_hasNextFromCache() const
{
    return !_objCache->isEmpty();
}

WXNSmrPtr<IWexaInstanceName> PulledEnumerationSession::PulledEnumSessionCache::_nextInstanceNameFromCache()
{
    if (_group != Paths)
        _defaultCase("_nextInstanceNameFromCache");
    WXNSmrPtr<IWexaValue> entry = _objCache->removeFirst();
    return entry.IsNull() ? WXNSmrPtr<IWexaInstanceName>() : entry->getReference();
}

WXNSmrPtr<IWexaObject> PulledEnumerationSession::PulledEnumSessionCache::_nextInstanceFromCache()
{
    if (_group != Instances && _group != Values)
        _defaultCase("_nextInstanceFromCache");
    return instanceOf(_objCache->removeFirst());
}

bool PulledEnumerationSession::PulledEnumSessionCache::_cacheNext()
{
    switch (_group) {
    case Paths: {
        if (!_paths->hasNext())
            return false;
        WXNSmrPtr<IWexaInstanceName> path = _paths->next();
        _objCache->append(path.IsNull() ? WXNSmrPtr<IWexaValue>()
                                        : WXNSmrPtr<IWexaValue>(new CWexaValue(WXNSmrPtr<IWexaInstanceName>(
                                              new CWexaInstanceName(*path)))));
        return true;
    }
    case Instances: {
        if (!_instances->hasNext())
            return false;
        WXNSmrPtr<IWexaObject> instance = _instances->next();
        _objCache->append(instance.IsNull() ? WXNSmrPtr<IWexaValue>()
                                            : WXNSmrPtr<IWexaValue>(new CWexaValue(WXNSmrPtr<IWexaObject>(
                                                  new CWexaBaseObject(*instance, true)))));
        return true;
    }
    case Values: {
        if (!_values->hasNext())
            return false;
        WXNSmrPtr<IWexaValue> value = _values->next();
        if (value.IsNull()) {
            _objCache->append(value);
            return true;
        }
        _objCache->append(WXNSmrPtr<IWexaValue>(new CWexaValue(*value)));
        WXNSmrPtr<IWexaObject> object = instanceOf(value);
        WXNSmrPtr<IWexaInstanceName> path = object.IsNull() ? WXNSmrPtr<IWexaInstanceName>()
                                                            : object->getInstanceName();
        // A value of a class-based answer holds a class, not an instance.
        trace(pulledEnumSessionStr, path.IsNull() ? "Cached value => " + value->toString()
                                                  : "Cached instance => " + path->toString());
        return true;
    }
    case NoGroup: break;
    }
    _op->signalProcessCompletion();
    _defaultCase("cacheObjects");
}

uint64_t PulledEnumerationSession::PulledEnumSessionCache::countCached(
    const std::function<bool(const WXNSmrPtr<IWexaObject>&)>& pass) const
{
    uint64_t count = 0;
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > entry(*_objCache);
    while (++entry) {
        const WXNSmrPtr<IWexaValue>& value = entry.key();
        if (_group == Paths) {
            if (!value.IsNull() && !value->getReference().IsNull())
                ++count;
            continue;
        }
        WXNSmrPtr<IWexaObject> instance = instanceOf(value);
        if (!instance.IsNull() && pass(instance))
            ++count;
    }
    return count;
}

void PulledEnumerationSession::PulledEnumSessionCache::cacheObjects()
{
    _isCached = true;
    while (_cacheNext()) {
    }
    _op->signalProcessCompletion();
}

void PulledEnumerationSession::PulledEnumSessionCache::close()
{
    if (_group == NoGroup) {
        _op->signalProcessCompletion();
        _defaultCase("close");
    }
    // The providers finish as they would have for a client that pulled it
    // all, every result taken; a batch at a time may wait, not each result:
    // held to three ahead, the close would wait for a provider thread once
    // per result, 10,000 results taking tens of milliseconds.
    unsigned int granted = 0;
    while (hasNext()) {
        if (granted == 0) {
            readAhead(ClosedAhead);
            granted = ClosedAhead;
        }
        if (_group == Paths)
            nextInstanceName();
        else
            nextInstance();
        --granted;
    }
    endReadAhead();
    _op->signalProcessCompletion();
}

IWexaOperation::method_t PulledEnumerationSession::PulledEnumSessionCache::getOpType() const
{
    return _opType;
}

WXNSmrPtr<IWexaOperation> PulledEnumerationSession::PulledEnumSessionCache::getOperation() const
{
    return _op;
}

// ---------------------------------------------------------------------------
// The session.

PulledEnumerationSession::PulledEnumerationSession(IWexaOperation::method_t opType,
                                                   const WXNSmrPtr<IWexaOperation>& op,
                                                   unsigned int opTimeout)
    : PulledEnumerationSession(opType, op, opTimeout, FilterMap())
{
}

PulledEnumerationSession::PulledEnumerationSession(IWexaOperation::method_t opType,
                                                   const WXNSmrPtr<IWexaOperation>& op,
                                                   unsigned int opTimeout, FilterMap filterMap)
    : _cache(opType, op), _age(0), _secondsLeft(opTimeout), _opTimeout(opTimeout),
      _filterMap(filterMap), _counted(false), _expiry(0)
{
    _restartTimeout();
}

void PulledEnumerationSession::_restartTimeout()
{
    const std::chrono::steady_clock::time_point expiry =
        std::chrono::steady_clock::now() + std::chrono::seconds(_opTimeout);
    _expiry.store(expiry.time_since_epoch().count());
}

bool PulledEnumerationSession::expiredAt(std::chrono::steady_clock::time_point now) const
{
    if (_opTimeout == 0 || _pulling.load())
        return false;
    return now.time_since_epoch().count() >= _expiry.load();
}

PulledEnumerationSession::~PulledEnumerationSession()
{
    try {
        close();
    } catch (const WexaBaseException& e) {
        traceException(pulledEnumSessionStr, e);
    } catch (...) {
        trace(pulledEnumSessionStr, "Unknown exception while closing a session");
    }
}

WXNSmrPtr<WexaBaseException> PulledEnumerationSession::_recordedError() const
{
    WXNSmrPtr<WexaOperationBase> op;
    ForceCopySmrPtr(op, _cache.getOperation());
    if (op.IsNull())
        return WXNSmrPtr<WexaBaseException>();
    WXNSmrPtr<WexaBaseException> error = op->getErrorContext();
    if (!error.IsNull() && error->getCode() != 0)
        return error;
    return WXNSmrPtr<WexaBaseException>();
}

template <class T, class Take, class Pass>
void PulledEnumerationSession::_pull(unsigned int maxObjCount,
                                     const WXNSmrPtr<qumo::IMultiResponse<T> >& response,
                                     bool& endOfSequence, const char* busyMessage, Take take,
                                     Pass pass)
{
    if (!_lock.tryLock())
        throw WexaBaseException("", "", "", busyMessage, CIM_ERR_FAILED);
    Unlocker unlocker(_lock);
    _secondsLeft = _opTimeout;
    Running running(*this);
    unsigned int count = 0;
    // What the last pull let the providers make ahead comes first in this
    // one: as far as this pull takes it, it is no longer made ahead, and the
    // providers need room only for the rest.
    const unsigned int ahead = _prefetched.load();
    const unsigned int madeAhead = std::min(ahead, maxObjCount);
    _prefetched.store(ahead - madeAhead);
    PrefetchBudget::give(madeAhead);
    {
        // The providers may fill the batch while the client's answer is
        // written; what the batch did not take is withdrawn however it ends.
        struct ReadAhead {
            PulledEnumSessionCache& cache;
            ~ReadAhead() { cache.endReadAhead(); }
        } readAhead{_cache};
        _cache.readAhead(maxObjCount - madeAhead);
        while (count < maxObjCount) {
            if (!_cache.hasNext()) {
                endOfSequence = true;
                break;
            }
            T item = take();
            // Values that hold no instance, and filtered items, do not count.
            if (item.IsNull() || !pass(item))
                continue;
            response->add(std::move(item), true);
            ++count;
        }
    }
    _delivered += count;
    endOfSequence = !_cache.hasNext();
    // Results that arrived before a failure are delivered first, whenever
    // the failure came; a pull that has nothing left to deliver reports it.
    WXNSmrPtr<WexaBaseException> error = _recordedError();
    if (!error.IsNull()) {
        if (count == 0)
            throw WexaBaseException(*error);
        // What was delivered stays; the next pull reports the failure.
        endOfSequence = false;
        return;
    }
    // The next pull is taken to be of this one's size; after an open that
    // asked for none, of the most that is made ahead.
    if (!endOfSequence)
        _prefetch(maxObjCount == 0 ? PrefetchedPerSession : std::min(maxObjCount, PrefetchedPerSession));
}

void PulledEnumerationSession::_prefetch(unsigned int count)
{
    const unsigned int held = _prefetched.load();
    // Providers without a bound run ahead anyway: nothing to spend.
    if (count <= held || !_cache.readsAhead())
        return;
    const unsigned int granted = PrefetchBudget::take(count - held);
    if (granted == 0)
        return;
    _prefetched.store(held + granted);
    _cache.readAhead(granted);
}

void PulledEnumerationSession::_releasePrefetch()
{
    PrefetchBudget::give(_prefetched.exchange(0));
}

unsigned int PulledEnumerationSession::prefetchBudgetLeft()
{
    return PrefetchBudget::left();
}

void PulledEnumerationSession::pull(unsigned int maxObjCount, const PathResponse& response,
                                    bool& endOfSequence)
{
    _pull(maxObjCount, response, endOfSequence, PullInProgress,
          [this] { return _cache.nextInstanceName(); },
          [](const WXNSmrPtr<IWexaInstanceName>&) { return true; });
}

void PulledEnumerationSession::pull(unsigned int maxObjCount, const InstanceResponse& response,
                                    bool& endOfSequence)
{
    _pull(maxObjCount, response, endOfSequence, AnotherPullInProgress,
          [this] { return _cache.nextInstance(); },
          [this](const WXNSmrPtr<IWexaObject>& item) { return _itemMeetsFilter(item); });
}

void PulledEnumerationSession::pull(unsigned int maxObjCount, const ValueResponse& response,
                                    bool& endOfSequence)
{
    _pull(maxObjCount, response, endOfSequence, AnotherPullInProgress,
          [this] {
              WXNSmrPtr<IWexaObject> instance = _cache.nextInstance();
              return instance.IsNull() ? WXNSmrPtr<IWexaValue>()
                                       : WXNSmrPtr<IWexaValue>(new CWexaValue(instance));
          },
          [](const WXNSmrPtr<IWexaValue>&) { return true; });
}

bool PulledEnumerationSession::_itemMeetsFilter(const WXNSmrPtr<IWexaObject>& item)
{
    if (_filterMap.IsNull() || _filterMap->isEmpty())
        return true;
    const size_t count = item->getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = item->getPropertyAt(i, true);
        if (property.IsNull())
            continue;
        WXNString expected;
        if (!_filterMap->find(property->getName(), expected))
            continue;
        WXNSmrPtr<IWexaValue> value = property->getValue();
        // A property without a value has nothing to match.
        if (value.IsNull())
            return false;
        const WXNString actual = value->getAsString();
        WXNSmrPtr<IWexaType> type = property->getType();
        bool matches;
        if (!type.IsNull() && type->isArray() && type->isAtomic())
            matches = actual.contains("\"" + expected + "\"", 0);
        else if (!type.IsNull() && type->isReference())
            matches = actual == WXNString::findAndReplace(expected, "&quot;", "\\\"");
        else
            matches = actual == expected;
        if (!matches)
            return false;
    }
    return true;
}

void PulledEnumerationSession::close()
{
    _releasePrefetch();
    _cache.close();
}

bool PulledEnumerationSession::lock()
{
    return _lock.tryLock();
}

void PulledEnumerationSession::unlock()
{
    _lock.unlock();
}

unsigned int PulledEnumerationSession::age()
{
    return ++_age;
}

unsigned int PulledEnumerationSession::secondsLeft() const
{
    return _secondsLeft.load();
}

unsigned int PulledEnumerationSession::decSecondsLeft()
{
    unsigned int left = _secondsLeft.load();
    while (left != 0 && !_secondsLeft.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0 ? 0 : left - 1;
}

unsigned int PulledEnumerationSession::getOpTimeout() const
{
    return _opTimeout;
}

IWexaOperation::method_t PulledEnumerationSession::getOpType() const
{
    return _cache.getOpType();
}

WXNSmrPtr<IWexaOperation> PulledEnumerationSession::getOperation() const
{
    return _cache.getOperation();
}

void PulledEnumerationSession::startCaching()
{
    _lock.lock();
    Unlocker unlocker(_lock);
    _releasePrefetch();
    _cache.cacheObjects();
}

PulledEnumerationSession::Running::Running(PulledEnumerationSession& running) : session(running)
{
    session._pulling.store(true);
}

PulledEnumerationSession::Running::~Running()
{
    // However the request ends.
    session._restartTimeout();
    session._pulling.store(false);
}

int64_t PulledEnumerationSession::countAll()
{
    _lock.lock();
    Unlocker unlocker(_lock);
    // The providers may take longer than the time-out: the request waits.
    Running running(*this);
    if (!_cache.isCached() && _cache.hasNext()) {
        _releasePrefetch();
        _cache.cacheObjects();
    }
    if (!_recordedError().IsNull())
        return -1;
    uint64_t left = 0;
    if (_cache.isCached())
        left = _cache.countCached([this](const WXNSmrPtr<IWexaObject>& item) { return _itemMeetsFilter(item); });
    return static_cast<int64_t>(_delivered + left);
}

bool PulledEnumerationSession::tryStartCaching()
{
    if (!_lock.tryLock())
        return false;
    Unlocker unlocker(_lock);
    _releasePrefetch();
    _cache.cacheObjects();
    _cachingStarted = true;
    return true;
}

bool PulledEnumerationSession::isCounted() const
{
    return _counted;
}

void PulledEnumerationSession::setCounted(bool counted)
{
    _counted = counted;
}
