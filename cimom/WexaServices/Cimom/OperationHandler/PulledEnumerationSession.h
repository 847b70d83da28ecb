// PulledEnumerationSession: one open pulled enumeration around the local
// operation that runs it. Pulls deliver its results in batches into the
// response of an Open or Pull request; a filter map (OpenEnumerateInstances
// only) drops instances whose named properties differ. Its reading side,
// PulledEnumSessionCache, reads the operation's collection until the
// session manager starts caching; then every remaining result is copied
// into memory so the providers can finish, and pulls are served from there.
//
// Before caching the providers run at most three results ahead of the
// client between pulls, and while a pull of N runs, up to N more. A pull
// that leaves the sequence open lets them make the next batch of its size
// too (at most PrefetchedPerSession, and PrefetchedOverall across every
// session), so that a client pulling in turn does not wait for it.
//
// The local operation's recorded failure is reported by the pulls: the
// results that arrived before it are delivered, and a pull that delivers
// nothing while a failure is recorded throws it (one that delivered leaves
// the end of the sequence open, so that the next pull reports it).
//
// Ownership: held through WXNSmrPtr by the manager's table, a running pull,
// a close or a sweep. The session owns its cache and shares the local
// operation with the provider threads. Destruction drains the operation
// (waiting for its providers) and tells it its consumer is done.
//
// Thread-safety: one pull, caching or close at a time through the session's
// lock (pulls only try it). age() and the counted flag belong to the
// manager's table lock; the seconds left and the time the time-out runs
// out are atomic.
#ifndef PULLED_ENUMERATION_SESSION_H
#define PULLED_ENUMERATION_SESSION_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "CI_Mutex.h"
#include "IMultiResponse.h"
#include "IWexaInstanceName.h"
#include "IWexaMultiResponseOperation.h"
#include "IWexaObject.h"
#include "IWexaOperation.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"

class PulledEnumerationSession {
public:
    typedef WXNSmrPtr<WXNValMap<WXNString, WXNString> > FilterMap;
    typedef WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > > PathResponse;
    typedef WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > InstanceResponse;
    typedef WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaValue> > > ValueResponse;

    static const WXNString pulledEnumSessionStr;  // "PulledEnumSession"
    static constexpr unsigned int PrefetchedPerSession = 1000;
    static constexpr unsigned int PrefetchedOverall = 16000;
    // What the sessions may still make ahead of pulls not yet asked for.
    static unsigned int prefetchBudgetLeft();

    PulledEnumerationSession(IWexaOperation::method_t opType, const WXNSmrPtr<IWexaOperation>& op,
                             unsigned int opTimeout);
    PulledEnumerationSession(IWexaOperation::method_t opType, const WXNSmrPtr<IWexaOperation>& op,
                             unsigned int opTimeout, FilterMap filterMap);
    ~PulledEnumerationSession();

    // Delivers at most maxObjCount results into response and sets
    // endOfSequence. Refused with status 1 while another pull or caching
    // holds the session.
    void pull(unsigned int maxObjCount, const PathResponse& response, bool& endOfSequence);
    void pull(unsigned int maxObjCount, const InstanceResponse& response, bool& endOfSequence);
    void pull(unsigned int maxObjCount, const ValueResponse& response, bool& endOfSequence);

    void close();
    // Tries the session's lock without waiting.
    bool lock();
    void unlock();

    // One more sweep of the time-out thread; the new age.
    unsigned int age();
    // Whether the session's time-out has run out at now: it lives at least
    // its time-out after the end of its last request, never ends during a
    // pull, and never with time-out 0.
    bool expiredAt(std::chrono::steady_clock::time_point now) const;
    unsigned int secondsLeft() const;
    unsigned int decSecondsLeft();
    unsigned int getOpTimeout() const;
    IWexaOperation::method_t getOpType() const;
    WXNSmrPtr<IWexaOperation> getOperation() const;
    // Waits for the session's lock and moves every remaining result into
    // the cache, until the providers have finished.
    void startCaching();
    // The same, only when no pull holds the lock (a pull may be waiting on
    // its client): false when a pull held it. For the time-out sweeper,
    // which must never wait for a client.
    bool tryStartCaching();
    bool cachingStarted() const { return _cachingStarted; }
    // Waits for the session's lock, lets the providers finish into the
    // cache when the sequence is still open, and returns how many results
    // the enumeration gives in all: those the pulls delivered and those
    // left. -1 while a failure is recorded: what the providers would have
    // given is not known.
    int64_t countAll();

    // Whether the manager counts the session among those its time-out
    // thread runs for; read and written under the manager's table lock.
    bool isCounted() const;
    void setCounted(bool counted);

private:
    class PulledEnumSessionCache {
    public:
        PulledEnumSessionCache(IWexaOperation::method_t opType, const WXNSmrPtr<IWexaOperation>& op);
        ~PulledEnumSessionCache();

        bool hasNext() const;
        // A pull is about to take up to count results, or is done: while it
        // runs the providers may run that far beyond the bound.
        void readAhead(unsigned int count);
        void endReadAhead();
        // Whether readAhead lets the providers run further: reading from a
        // bounded operation.
        bool readsAhead() const;
        // Null for a value that holds no instance.
        WXNSmrPtr<IWexaObject> nextInstance();
        WXNSmrPtr<IWexaInstanceName> nextInstanceName();
        // Takes every result left, until the providers have finished.
        void close();
        void cacheObjects();
        bool isCached() const { return _isCached; }
        // The cached results a pull would deliver: instances that pass, or
        // paths; no values that hold no instance.
        uint64_t countCached(const std::function<bool(const WXNSmrPtr<IWexaObject>&)>& pass) const;
        IWexaOperation::method_t getOpType() const;
        WXNSmrPtr<IWexaOperation> getOperation() const;

    private:
        enum Group { Paths, Instances, Values, NoGroup };
        // What a close lets the providers make beyond the bound at a time.
        static constexpr unsigned int ClosedAhead = 1000;

        PulledEnumSessionCache(const PulledEnumSessionCache&) = delete;
        PulledEnumSessionCache& operator=(const PulledEnumSessionCache&) = delete;

        static Group _groupOf(IWexaOperation::method_t opType);
        bool _hasNextFromOp() const;
        WXNSmrPtr<IWexaInstanceName> _nextInstanceNameFromOp();
        WXNSmrPtr<IWexaObject> _nextInstanceFromOp();
        bool _hasNextFromCache() const;
        WXNSmrPtr<IWexaInstanceName> _nextInstanceNameFromCache();
        WXNSmrPtr<IWexaObject> _nextInstanceFromCache();
        // Takes one result of the operation as a cache entry; false at the end.
        bool _cacheNext();
        // Logged as an exception with the function as source, then thrown.
        [[noreturn]] void _defaultCase(const char* function) const;

        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > _objCache;
        WXNSmrPtr<IWexaOperation> _op;
        bool _isCached;
        IWexaOperation::method_t _opType;
        Group _group;
        // The operation seen through the interface of its group.
        WXNSmrPtr<IWexaMultiResponseOperation<WXNSmrPtr<IWexaInstanceName> > > _paths;
        WXNSmrPtr<IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> > > _instances;
        WXNSmrPtr<IWexaMultiResponseOperation<WXNSmrPtr<IWexaValue> > > _values;
    };

    PulledEnumerationSession(const PulledEnumerationSession&) = delete;
    PulledEnumerationSession& operator=(const PulledEnumerationSession&) = delete;

    template <class T, class Take, class Pass>
    void _pull(unsigned int maxObjCount, const WXNSmrPtr<qumo::IMultiResponse<T> >& response,
               bool& endOfSequence, const char* busyMessage, Take take, Pass pass);
    // Marks a request running on the session: it does not time out
    // meanwhile, and its time-out counts from the request's end.
    struct Running {
        explicit Running(PulledEnumerationSession& session);
        ~Running();
        PulledEnumerationSession& session;
    };

    bool _itemMeetsFilter(const WXNSmrPtr<IWexaObject>& item);
    // The failure recorded in the local operation, or null.
    WXNSmrPtr<WexaBaseException> _recordedError() const;
    void _restartTimeout();
    // Lets the providers make up to count results for the next pull, as far
    // as the budget allows; the grant is given back when a pull, the cache
    // or a close takes over.
    void _prefetch(unsigned int count);
    void _releasePrefetch();

    PulledEnumSessionCache _cache;
    unsigned int _age;
    CI_Mutex _lock;
    std::atomic<unsigned int> _secondsLeft;
    const unsigned int _opTimeout;
    FilterMap _filterMap;
    bool _counted;
    // When the time-out runs out, in steady clock ticks; moved on by every
    // request.
    std::atomic<std::chrono::steady_clock::rep> _expiry;
    std::atomic<bool> _pulling{false};
    std::atomic<unsigned int> _prefetched{0};
    // Set by tryStartCaching once the cache has taken over.
    bool _cachingStarted = false;
    // The results pulls have delivered, under the session's lock.
    uint64_t _delivered = 0;
};

#endif
