// What is raised, from the intake through matching to each listener
// destination's line, kept in the indication store on the way: the intake
// takes every indication handed in and a writer thread of its own writes
// them in groups; pullers on the processing pool take them in the order
// raised; matched passes are released in that order into the lines, kept
// in the store before the intake lets their indications go; one worker at a
// time runs a line, holding a bounded part of it in memory, and a failed
// delivery waits for its retry at the head of its line without holding a
// worker. A listener that is slow or stops answering holds back only
// itself, and a listener that answers loses nothing. A subscription's
// deliveries end when it is withdrawn.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CI_JoinableThread.h"
#include "CI_ServerQueue.h"
#include "DeliveryInfo.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "IdleMemoryTrimmer.h"
#include "IndicationIdentifiers.h"
#include "IndicationStore.h"
#include "SMISIndicationManager.h"
#include "SMIS_ClosureM.h"
#include "WexaBaseException.h"

namespace qumo {

namespace {

typedef std::chrono::steady_clock Clock;
typedef SMIS_ClosureM<SMISIndicationManager, WXNString> RunLineClosure;

// The indications taken for matching and not yet kept in their lines, at
// most.
const uint64_t MATCHED_AHEAD = 512;

// A puller's job: it takes what waits in the intake until none does.
class PullClosure : public CI_Closure {
public:
    PullClosure(SMISIndicationManager* manager, void (SMISIndicationManager::*pull)())
        : _manager(manager), _pull(pull)
    {
    }
    void apply() override { (_manager->*_pull)(); }

protected:
    ~PullClosure() noexcept(false) override {}

private:
    SMISIndicationManager* _manager;
    void (SMISIndicationManager::*_pull)();
};

WXNString pathTextOf(const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull() || object->getInstanceName().IsNull())
        return WXNString();
    return object->getInstanceName()->toString();
}

WXNString decimal(uint64_t n)
{
    return WXNString::itoa(static_cast<long>(n));
}

std::string lowered(const WXNString& text)
{
    std::string out(text.isNull() ? "" : text.data());
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A path told by its class and keys alone: the host and namespace a path
// carries differ between the provider's hand-off and the enumerated
// subscription. A reference key is told the same way, one level down.
std::string identityOf(const WXNSmrPtr<IWexaInstanceName>& path, int depth)
{
    if (path.IsNull())
        return std::string();
    std::vector<std::string> keys;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > properties = path->getKeyProperties();
    if (!properties.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*properties);
        while (++it) {
            const WXNSmrPtr<IWexaProperty>& key = it.key();
            if (key.IsNull())
                continue;
            std::string text = lowered(key->getName()) + "=";
            WXNSmrPtr<IWexaValue> value = key->getValue();
            if (!value.IsNull() && value->isAssigned()) {
                WXNSmrPtr<IWexaType> type = value->getType();
                if (!type.IsNull() && type->isReference())
                    text += depth > 0 ? "{" + identityOf(value->getReference(), depth - 1) + "}"
                                      : std::string();
                else
                    text += lowered(value->getAsString());
            }
            keys.push_back(text);
        }
    }
    std::sort(keys.begin(), keys.end());
    std::string identity = lowered(path->getClassname());
    for (const std::string& key : keys)
        identity += "," + key;
    return identity;
}

}  // namespace

struct SMISIndicationManager::RetrySchedule {
    struct Pending {
        WXNSmrPtr<DeliveryInfo> info;
        uint32_t attemptsMade;
        // Kept before the start for a subscription that is gone: passed.
        bool skip;
    };
    // A destination's deliveries in the order matched, taken by one runner
    // at a time: those read from the store into memory first, then those
    // the store holds.
    struct Line {
        std::deque<Pending> window;
        Clock::time_point due;
        // Handed to a worker (or queued for one), which decides what follows.
        bool running = false;
        // Waiting for its retry, which the timer hands to a worker when due.
        bool retrying = false;
        // Its listener's last delivery failed.
        bool failing = false;
        // Kept in the store and not read, and those on their way there.
        uint64_t stored = 0;
        uint64_t storing = 0;
        // Of the stored, those an earlier run left.
        uint64_t restored = 0;
        // More waits in the store than the line holds in memory; since
        // then, how many were kept.
        bool behind = false;
        uint64_t throughStore = 0;
        // Of the restored, those whose subscriptions are gone, and the
        // destination's name.
        uint64_t gone = 0;
        WXNString name;
        // A restored delivery named another destination than the key: told.
        bool keyTold = false;
    };
    // The deliveries the store did not take while it was full, by line.
    struct Refused {
        WXNString destination;
        uint64_t count = 0;

        WXNString text() const
        {
            return "Indication store: " + decimal(count) + " deliveries to destination '" + destination +
                   "' were not kept while it was full";
        }
    };
    struct Released {
        std::vector<WXNSmrPtr<DeliveryInfo> > deliveries;
        uint64_t raised = 0;
        // The indications of the pass, and of them those from the intake.
        uint64_t count = 0;
        uint64_t kept = 0;
    };

    std::mutex lock;
    std::condition_variable wake;
    std::map<WXNString, Line> lines;
    // Withdrawn subscriptions, by identity, until made again.
    std::set<std::string> ended;
    CI_JoinableThread timer;
    bool stopping = false;
    // Deliveries end after the one on their way (a stop with a store).
    bool holding = false;
    // Matched passes by turn until theirs comes; the next turn to release.
    std::map<uint64_t, Released> matched;
    uint64_t nextTurn = 0;
    uint64_t turns = 0;
    bool releasing = false;

    std::once_flag storeOnce;
    std::unique_ptr<IndicationStore> store;
    std::unique_ptr<IndicationIdentifiers> identifiers;
    std::atomic<bool> onDisk{false};
    std::map<WXNString, Refused> refused;
    // The subscriptions that exist, by identity, read once for the
    // deliveries an earlier run left; unknown when they could not be read.
    std::once_flag existingOnce;
    bool existingKnown = false;
    std::set<std::string> existing;

    // The intake: raised and not yet written, then written and not taken,
    // or (when the store would not take them) kept in memory alone.
    std::mutex intakeLock;
    std::condition_variable intakeWake;
    std::condition_variable intakeChanged;
    std::vector<Turn> pending;
    std::deque<Turn> unwritten;
    uint64_t intakeUnread = 0;
    uint64_t raisedTurn = 0;
    // The last turn of the last group the writer is done with (written, or
    // kept in memory when it could not be).
    uint64_t settledTurn = 0;
    bool writing = false;
    // The syncer's: what was written waits for a sync.
    std::condition_variable syncWake;
    bool syncWanted = false;
    bool syncerStopping = false;
    CI_JoinableThread syncer;
    bool intakeClosed = false;
    bool unwrittenLogged = false;
    CI_JoinableThread writer;
    size_t pullers = 0;
    bool pullStopped = false;
    // Indications taken for matching and not yet released.
    uint64_t inPass = 0;
};

std::shared_ptr<SMISIndicationManager::RetrySchedule> SMISIndicationManager::newRetrySchedule()
{
    return std::make_shared<RetrySchedule>();
}

IndicationStore* SMISIndicationManager::openStore()
{
    RetrySchedule& r = *retries;
    std::call_once(r.storeOnce, [&] {
        const StoreOptions options = storeOptions();
        std::unique_ptr<IndicationStore> store(new IndicationStore(
            options.directory, options.maxBytes,
            [](const WXNString& text, WexaTraceLog::Severity severity) { log("store", text, severity); }));
        store->setMemoryBound(lineBound == 0 ? SIZE_MAX : lineBound);
        const std::vector<std::pair<WXNString, uint64_t> > left = store->open();
        const bool onDisk = store->usable();
        {
            std::lock_guard<std::mutex> guard(r.lock);
            for (const auto& line : left) {
                RetrySchedule::Line& l = r.lines[line.first];
                l.stored += line.second;
                l.restored += line.second;
            }
        }
        {
            std::lock_guard<std::mutex> guard(r.intakeLock);
            r.raisedTurn = std::max(r.raisedTurn, store->lastTurn());
            r.intakeUnread = onDisk ? store->waiting(IndicationStore::INTAKE) : 0;
        }
        r.identifiers.reset(new IndicationIdentifiers(
            onDisk ? store->directory() + "/identifiers" : std::string(),
            [](const WXNString& text, WexaTraceLog::Severity severity) { log("store", text, severity); }));
        r.store = std::move(store);
        r.onDisk = onDisk;
    });
    return r.store.get();
}

uint64_t SMISIndicationManager::nextIdentifier()
{
    openStore();
    return retries->identifiers->next();
}

void SMISIndicationManager::restoreLines()
{
    openStore();
    RetrySchedule& r = *retries;
    std::vector<WXNString> toRun;
    std::vector<WXNString> texts;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        for (auto& line : r.lines) {
            if (line.second.restored == 0 || line.second.running || line.second.retrying ||
                r.stopping || r.holding)
                continue;
            line.second.running = true;
            toRun.push_back(line.first);
            texts.push_back("Indication store: " + decimal(line.second.restored) + " deliveries to " +
                            line.first + " wait from before the start");
        }
    }
    uint64_t unmatched = 0;
    {
        std::unique_lock<std::mutex> guard(r.intakeLock);
        unmatched = r.intakeUnread;
        startPullers(guard);
    }
    if (unmatched > 0)
        texts.push_back("Indication store: " + decimal(unmatched) +
                        " indications raised before the start wait to be matched");
    for (const WXNString& text : texts)
        log("store", text, WexaTraceLog::WEXA_INFORMATION);
    startLines(toRun);
}

// ---- the intake --------------------------------------------------------------

void SMISIndicationManager::raise(const RaisedIndications& indications)
{
    IndicationStore* store = openStore();
    RetrySchedule& r = *retries;
    std::unique_lock<std::mutex> guard(r.intakeLock);
    // The last turn of those that go to the writer.
    uint64_t written = 0;
    for (size_t at = 0; at < indications.size();) {
        // What waits in memory to be written or matched is bounded: a
        // source that raises faster is held back, and takes what room
        // there is.
        r.intakeChanged.wait(guard, [&] {
            return r.intakeClosed || intakeBound == 0 || r.pending.size() + r.unwritten.size() < intakeBound;
        });
        if (r.intakeClosed) {
            guard.unlock();
            log("deliverIndication",
                WXNString("Error enqueuing closure: ") + "the indication manager is stopped; " +
                    decimal(indications.size() - at) + " indications are not taken",
                WexaTraceLog::WEXA_ERROR);
            return;
        }
        const size_t room = intakeBound == 0 ? indications.size() - at
                                             : intakeBound - (r.pending.size() + r.unwritten.size());
        const size_t end = at + std::min(room, indications.size() - at);
        const bool toMemory = !r.onDisk || store == nullptr;
        for (; at < end; ++at) {
            const Turn turn{indications[at].originatingNamespace, indications[at].indication, 0, ++r.raisedTurn,
                            false};
            if (toMemory)
                r.unwritten.push_back(turn);
            else
                r.pending.push_back(turn);
        }
        if (toMemory) {
            startPullers(guard);
            continue;
        }
        written = r.raisedTurn;
        if (!r.writer.joinable())
            r.writer = CI_JoinableThread(&SMISIndicationManager::writeIntake, this);
        if (!r.writing)
            r.intakeWake.notify_one();
    }
    // Returns once what it took is written (outlives the process) or kept
    // in memory because the store would not take it: a source that keeps
    // what it raised until it is taken lets go of it only then.
    r.intakeChanged.wait(guard, [&] { return r.intakeClosed || r.settledTurn >= written; });
}

void SMISIndicationManager::writeIntake()
{
    RetrySchedule& r = *retries;
    std::unique_lock<std::mutex> guard(r.intakeLock);
    // A group is written at once: written, it outlives the process. The
    // syncer makes it outlive the system, beside the writer, so that a slow
    // sync never keeps what is raised in memory.
    if (!r.syncer.joinable())
        r.syncer = CI_JoinableThread(&SMISIndicationManager::syncIntake, this);
    for (;;) {
        r.intakeWake.wait(guard, [&] { return r.intakeClosed || !r.pending.empty(); });
        if (r.pending.empty())
            break;
        // What came while the last group was written is the next group.
        std::vector<Turn> group;
        group.swap(r.pending);
        r.writing = true;
        // Behind what waits in memory alone, in memory too.
        const bool toMemory = !r.unwritten.empty();
        guard.unlock();
        r.intakeChanged.notify_all();
        bool kept = false;
        if (!toMemory) {
            std::vector<WXNSmrPtr<DeliveryInfo> > raised;
            raised.reserve(group.size());
            for (const Turn& t : group)
                raised.push_back(WXNSmrPtr<DeliveryInfo>(
                    new DeliveryInfo(t.originatingNamespace, t.indication, WXNSmrPtr<IWexaObject>(),
                                     WXNSmrPtr<IWexaObject>(), DeliveryInfo::PropertyList(), t.raised)));
            kept = r.store->append(IndicationStore::INTAKE, raised);
        }
        bool first = false;
        guard.lock();
        if (kept) {
            r.intakeUnread += group.size();
            r.syncWanted = true;
            r.syncWake.notify_one();
        } else {
            r.unwritten.insert(r.unwritten.end(), group.begin(), group.end());
            first = !r.unwrittenLogged;
            r.unwrittenLogged = true;
        }
        r.writing = false;
        for (const Turn& t : group)
            r.settledTurn = std::max(r.settledTurn, t.raised);
        startPullers(guard);
        r.intakeChanged.notify_all();
        if (first) {
            guard.unlock();
            log("deliverIndication",
                "Indication store: the intake cannot keep what is raised (" + decimal(r.store->bytes()) + " of " +
                    decimal(r.store->maxBytes()) +
                    " bytes); what is raised waits in memory until it can, and a stop or a crash loses it",
                WexaTraceLog::WEXA_ERROR);
            guard.lock();
        }
    }
    r.writing = false;
    r.intakeChanged.notify_all();
    // The last group is synced before the writer is done.
    r.syncerStopping = true;
    r.syncWake.notify_one();
    CI_JoinableThread syncer;
    syncer.swap(r.syncer);
    guard.unlock();
    if (syncer.joinable())
        syncer.join();
}

void SMISIndicationManager::syncIntake()
{
    RetrySchedule& r = *retries;
    std::unique_lock<std::mutex> guard(r.intakeLock);
    for (;;) {
        r.syncWake.wait(guard, [&] { return r.syncerStopping || r.syncWanted; });
        if (!r.syncWanted)
            return;
        // What was written until now, in one sync.
        r.syncWanted = false;
        guard.unlock();
        r.store->sync();
        guard.lock();
    }
}

void SMISIndicationManager::startPullers(std::unique_lock<std::mutex>& intakeGuard)
{
    RetrySchedule& r = *retries;
    const uint64_t waiting = r.intakeUnread + r.unwritten.size();
    size_t start = 0;
    while (!r.pullStopped && r.inPass < MATCHED_AHEAD && r.pullers < pullersMax && r.pullers < waiting) {
        ++r.pullers;
        ++start;
    }
    if (start == 0)
        return;
    // Not under the lock: a full queue waits for a puller, which takes it.
    intakeGuard.unlock();
    size_t failed = 0;
    for (size_t i = 0; i < start; ++i)
        if (!push(processQueue.load(), new PullClosure(this, &SMISIndicationManager::pull), "deliverIndication"))
            ++failed;
    intakeGuard.lock();
    r.pullers -= failed;
    if (failed > 0)
        r.intakeChanged.notify_all();
}

void SMISIndicationManager::pull()
{
    RetrySchedule& r = *retries;
    for (;;) {
        std::vector<Turn> group;
        uint64_t turn = 0;
        std::vector<WXNString> texts;
        {
            std::unique_lock<std::mutex> guard(r.intakeLock);
            // What is matched waits in memory until its group is kept: the
            // pullers keep within a bound of it. A pass takes what waits,
            // up to its bound, in the order raised.
            while (group.empty() && !r.pullStopped && r.inPass < MATCHED_AHEAD &&
                   (r.intakeUnread > 0 || !r.unwritten.empty())) {
                const size_t want =
                    static_cast<size_t>(std::min<uint64_t>(PASS_INDICATIONS, MATCHED_AHEAD - r.inPass));
                if (r.intakeUnread > 0) {
                    // In the order written; the intake is read under its lock,
                    // so that the order taken is the order raised. Never past
                    // what the writer has counted: what it writes meanwhile
                    // is counted once it is written.
                    size_t unreadable = 0;
                    const std::vector<WXNSmrPtr<DeliveryInfo> > got = r.store->read(
                        IndicationStore::INTAKE, static_cast<size_t>(std::min<uint64_t>(want, r.intakeUnread)),
                        PASS_BYTES, unreadable);
                    r.intakeUnread -= std::min<uint64_t>(r.intakeUnread, got.size() + unreadable);
                    if (unreadable > 0) {
                        r.store->ack(IndicationStore::INTAKE, 0);
                        texts.push_back("Indication store: " + decimal(unreadable) +
                                        " raised indications could not be read back and are not matched");
                    }
                    if (got.empty()) {
                        // The file cannot be read now: a later raise tries again.
                        if (unreadable == 0)
                            break;
                        continue;
                    }
                    for (const WXNSmrPtr<DeliveryInfo>& info : got)
                        group.push_back(
                            Turn{info->getOriginatingNamespace(), info->getIndication(), 0, info->getTurn(), true});
                } else {
                    while (group.size() < want && !r.unwritten.empty()) {
                        group.push_back(r.unwritten.front());
                        r.unwritten.pop_front();
                    }
                    if (r.unwritten.empty())
                        r.unwrittenLogged = false;
                    r.intakeChanged.notify_all();
                }
            }
            if (group.empty()) {
                --r.pullers;
                r.intakeChanged.notify_all();
                const bool drained = r.pullers == 0 && r.intakeUnread == 0 && r.unwritten.empty();
                guard.unlock();
                for (const WXNString& text : texts)
                    log("processIndication", text, WexaTraceLog::WEXA_ERROR);
                // What a burst took of the heap goes back once it is matched.
                if (drained)
                    IdleMemoryTrimmer::serverIdle();
                return;
            }
            turn = takeTurn();
            r.inPass += group.size();
        }
        for (const WXNString& text : texts)
            log("processIndication", text, WexaTraceLog::WEXA_ERROR);
        processTurn(turn, std::move(group));
    }
}

bool SMISIndicationManager::drainIntake(Clock::time_point stopUntil)
{
    RetrySchedule& r = *retries;
    const Clock::time_point until =
        std::min(stopUntil, Clock::now() + std::chrono::seconds(STOP_MATCHING_SECONDS));
    CI_JoinableThread writer;
    uint64_t left = 0;
    bool drained = false;
    {
        std::unique_lock<std::mutex> guard(r.intakeLock);
        // The writer writes what waits, then ends.
        r.intakeClosed = true;
        r.intakeWake.notify_all();
        r.intakeChanged.notify_all();
        writer.swap(r.writer);
        guard.unlock();
        if (writer.joinable())
            writer.join();
        guard.lock();
        startPullers(guard);
        drained = r.intakeChanged.wait_until(guard, until, [&] {
            return r.inPass == 0 && (r.pullers == 0 || (r.intakeUnread == 0 && r.unwritten.empty()));
        });
        // What is left waits in the intake for the next start (or, kept in
        // memory alone, is lost with the process).
        r.pullStopped = true;
        r.intakeChanged.wait(guard, [&] { return r.pullers == 0 && r.inPass == 0; });
        left = r.intakeUnread + r.unwritten.size();
        if (!r.onDisk)
            r.unwritten.clear();
    }
    if (left > 0)
        log("store",
            "Indication store: " + decimal(left) + " raised indications are not matched by the stop" +
                (r.onDisk ? WXNString("; they wait in the intake for the next start")
                          : WXNString("; without a store they are lost")),
            r.onDisk ? WexaTraceLog::WEXA_WARNING : WexaTraceLog::WEXA_ERROR);
    return drained && left == 0;
}

// ---- release into the lines ------------------------------------------------------

uint64_t SMISIndicationManager::takeTurn()
{
    RetrySchedule& r = *retries;
    std::lock_guard<std::mutex> guard(r.lock);
    return r.turns++;
}

void SMISIndicationManager::releaseTurn(uint64_t turn, std::vector<WXNSmrPtr<DeliveryInfo> > deliveries,
                                        uint64_t raised, uint64_t count, uint64_t kept)
{
    RetrySchedule& r = *retries;
    uint64_t released = 0;
    {
        std::unique_lock<std::mutex> guard(r.lock);
        RetrySchedule::Released& slot = r.matched[turn];
        slot.deliveries.swap(deliveries);
        slot.raised = raised;
        slot.count = count;
        slot.kept = kept;
        // One releaser at a time, in turn order; a pass that is done before
        // those of earlier turns waits in the map.
        if (r.releasing || r.matched.begin()->first != r.nextTurn)
            return;
        r.releasing = true;
        while (!r.matched.empty() && r.matched.begin()->first == r.nextTurn) {
            // Every pass released so far goes to the store as one group: a
            // pass's deliveries to one line stay together, so that one
            // indication never reaches a listener through only some of its
            // subscriptions.
            ToStore byLine;
            std::map<WXNString, size_t> groupOf;
            uint64_t lastRaised = 0;
            uint64_t fromIntake = 0;
            while (!r.matched.empty() && r.matched.begin()->first == r.nextTurn) {
                RetrySchedule::Released pass;
                std::swap(pass, r.matched.begin()->second);
                r.matched.erase(r.matched.begin());
                ++r.nextTurn;
                released += pass.count;
                lastRaised = std::max(lastRaised, pass.raised);
                fromIntake += pass.kept;
                for (const WXNSmrPtr<DeliveryInfo>& info : pass.deliveries) {
                    const WXNString key = pathTextOf(info->getDestination());
                    const auto group = groupOf.emplace(key, byLine.size());
                    if (group.second)
                        byLine.emplace_back(key, std::vector<WXNSmrPtr<DeliveryInfo> >());
                    byLine[group.first->second].second.push_back(info);
                }
            }
            for (auto& group : byLine) {
                RetrySchedule::Line& line = r.lines[group.first];
                line.storing += group.second.size();
                if (line.name.isNull())
                    line.name = getPropertyValueByName(group.second.front()->getDestination(), "Name");
            }
            // Nothing is held while writing.
            guard.unlock();
            storeDeliveries(byLine, lastRaised, fromIntake);
            guard.lock();
        }
        r.releasing = false;
    }
    if (released == 0)
        return;
    std::unique_lock<std::mutex> guard(r.intakeLock);
    r.inPass -= std::min(r.inPass, released);
    r.intakeChanged.notify_all();
    startPullers(guard);
}

uint64_t SMISIndicationManager::keep(IndicationStore& store, const WXNString& line,
                                     const std::vector<WXNSmrPtr<DeliveryInfo> >& deliveries)
{
    typedef std::vector<WXNSmrPtr<DeliveryInfo> > Deliveries;
    // Each indication's deliveries, by where they end.
    std::vector<size_t> ends;
    for (size_t i = 1; i <= deliveries.size(); ++i)
        if (i == deliveries.size() || deliveries[i]->getTurn() != deliveries[i - 1]->getTurn())
            ends.push_back(i);
    const auto part = [&](size_t from, size_t to) {
        return Deliveries(deliveries.begin() + static_cast<std::ptrdiff_t>(from),
                          deliveries.begin() + static_cast<std::ptrdiff_t>(to));
    };
    uint64_t kept = 0;
    size_t from = 0;
    for (size_t e = 0; e < ends.size();) {
        // A few indications a write: the segments stay the size they are
        // meant to be, so that a full store gives up room in small parts.
        const size_t last = std::min(ends.size(), e + KEEP_INDICATIONS);
        const size_t to = ends[last - 1];
        const bool whole = store.append(line, part(from, to));
        if (whole || last - e == 1) {
            kept += whole ? to - from : 0;
            from = to;
            e = last;
            continue;
        }
        for (; e < last; ++e) {
            if (store.append(line, part(from, ends[e])))
                kept += ends[e] - from;
            from = ends[e];
        }
    }
    return kept;
}

void SMISIndicationManager::storeDeliveries(const ToStore& batches, uint64_t raised, uint64_t fromIntake)
{
    IndicationStore* store = openStore();
    RetrySchedule& r = *retries;
    // Of each line's deliveries, those kept: all at once when they fit;
    // else each indication's in turn, as room is made for it.
    std::vector<uint64_t> kept;
    for (const auto& batch : batches)
        kept.push_back(store == nullptr ? 0 : keep(*store, batch.first, batch.second));
    if (store != nullptr) {
        // On disk before the indications they came from go from the intake.
        if (!batches.empty())
            store->sync();
        if (raised > 0)
            store->commit(raised);
        if (fromIntake > 0) {
            store->ack(IndicationStore::INTAKE, fromIntake);
            // The committed turn put on disk soon, so that what it covers of
            // the intake goes.
            std::lock_guard<std::mutex> guard(r.intakeLock);
            r.syncWanted = true;
            r.syncWake.notify_one();
        }
    }
    std::vector<WXNString> toRun;
    std::vector<std::pair<WXNString, WexaTraceLog::Severity> > lines;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        for (size_t i = 0; i < batches.size(); ++i) {
            const WXNString& key = batches[i].first;
            const uint64_t n = kept[i];
            const uint64_t notKept = batches[i].second.size() - n;
            RetrySchedule::Line& line = r.lines[key];
            line.storing -= std::min(line.storing, n + notKept);
            if (n > 0) {
                line.stored += n;
                // More waits than the line holds in memory (the one on its
                // way aside): the rest waits in the store.
                const uint64_t inMemory = line.window.size() - (line.running && !line.window.empty() ? 1 : 0);
                if (line.behind) {
                    line.throughStore += n;
                } else if (r.onDisk && lineBound != 0 && inMemory + line.stored > lineBound) {
                    line.behind = true;
                    line.throughStore = inMemory + line.stored - lineBound;
                    lines.emplace_back("Deliveries to destination '" + line.name +
                                           "' wait in the indication store: its line holds " +
                                           decimal(lineBound) + " in memory",
                                       WexaTraceLog::WEXA_INFORMATION);
                }
                auto episode = r.refused.find(key);
                if (episode != r.refused.end() && notKept == 0) {
                    lines.emplace_back(episode->second.text(), WexaTraceLog::WEXA_ERROR);
                    r.refused.erase(episode);
                }
            }
            if (notKept > 0) {
                RetrySchedule::Refused& episode = r.refused[key];
                if (episode.count == 0) {
                    episode.destination = line.name;
                    const uint64_t used = store == nullptr ? 0 : store->bytes();
                    const uint64_t bound = store == nullptr || !store->usable() ? 0 : store->maxBytes();
                    // Without a disk the store's memory is the line's.
                    const uint64_t inLine = line.window.size() -
                                            (line.running && !line.window.empty() ? 1 : 0) +
                                            (r.onDisk ? 0 : line.stored);
                    lines.emplace_back(
                        "Indication store full (" + decimal(used) + " of " + decimal(bound) +
                            " bytes): deliveries to destination '" + episode.destination +
                            "' that its line cannot hold are not kept; " + decimal(inLine) +
                            " wait in its line, " + decimal(r.onDisk ? line.stored : 0) + " in the store",
                        WexaTraceLog::WEXA_ERROR);
                }
                episode.count += notKept;
            }
            if (line.stored > 0 && !line.running && !line.retrying && !r.holding &&
                !(r.stopping && !r.onDisk)) {
                line.running = true;
                toRun.push_back(key);
            } else if (line.window.empty() && line.stored + line.storing == 0 && !line.running &&
                       !line.retrying) {
                r.lines.erase(key);
            }
        }
    }
    for (const auto& line : lines)
        log("deliver", line.first, line.second);
    startLines(toRun);
}

void SMISIndicationManager::startLines(const std::vector<WXNString>& keys)
{
    RetrySchedule& r = *retries;
    for (const WXNString& key : keys) {
        if (push(deliveryQueue.load(), new RunLineClosure(this, &SMISIndicationManager::runLine, key),
                 "deliver"))
            continue;
        // No worker takes it: with a store what waits stays there, else it
        // ends with the queue.
        std::lock_guard<std::mutex> guard(r.lock);
        auto line = r.lines.find(key);
        if (line == r.lines.end())
            continue;
        line->second.running = false;
        if (!r.onDisk)
            r.lines.erase(line);
    }
}

void SMISIndicationManager::deliver(WXNSmrPtr<DeliveryInfo> info)
{
    const WXNString key = pathTextOf(info->getDestination());
    RetrySchedule& r = *retries;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        RetrySchedule::Line& line = r.lines[key];
        line.storing += 1;
        if (line.name.isNull())
            line.name = getPropertyValueByName(info->getDestination(), "Name");
    }
    IndicationStore* store = openStore();
    const bool kept = store != nullptr && store->append(key, {info});
    if (kept)
        store->sync();
    bool run = false;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        RetrySchedule::Line& line = r.lines[key];
        line.storing -= std::min<uint64_t>(line.storing, 1);
        if (kept)
            line.stored += 1;
        // Behind what waits for the destination: it takes its deliveries
        // in turn, after a retry.
        if (kept && !line.running && !line.retrying && !r.holding) {
            line.running = true;
            run = true;
        } else if (!kept && line.window.empty() && line.stored + line.storing == 0 && !line.running &&
                   !line.retrying) {
            r.lines.erase(key);
        }
    }
    if (!kept)
        log("deliver", "Indication store full: a delivery to destination '" +
                           getPropertyValueByName(info->getDestination(), "Name") + "' is not kept",
            WexaTraceLog::WEXA_ERROR);
    if (run)
        runLine(key);
}

// ---- the lines ---------------------------------------------------------------------

void SMISIndicationManager::readExisting()
{
    RetrySchedule& r = *retries;
    std::call_once(r.existingOnce, [&] {
        ObjectList subscriptions;
        try {
            subscriptions = enumerateInteropInstances(getInteropNamespace(),
                                                      CIM_ABSTRACT_INDICATION_SUBSCRIPTION);
        } catch (const WexaBaseException& e) {
            log("deliver", buildExceptionMessage(e, "CIMApi.enumerateInstances on " +
                                                        CIM_ABSTRACT_INDICATION_SUBSCRIPTION),
                WexaTraceLog::WEXA_ERROR);
            return;
        }
        if (subscriptions.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*subscriptions);
        while (++it)
            if (!it.key().IsNull())
                r.existing.insert(identityOf(it.key()->getInstanceName(), 1));
        r.existingKnown = true;
    });
}

void SMISIndicationManager::runLine(WXNString destinationKey)
{
    RetrySchedule& r = *retries;
    IndicationStore* store = r.store.get();
    const size_t windowCount = lineBound == 0 ? SIZE_MAX : lineBound;
    for (;;) {
        RetrySchedule::Pending pending;
        {
            std::unique_lock<std::mutex> guard(r.lock);
            auto line = r.lines.find(destinationKey);
            if (line == r.lines.end())
                return;
            // Held at a stop: what waits stays in the store.
            if (r.holding) {
                line->second.running = false;
                return;
            }
            // Taken from the store while memory has room.
            if (line->second.stored > 0 && store != nullptr &&
                line->second.window.size() <= windowCount / 2) {
                const bool restoring = line->second.restored > 0;
                const size_t want = windowCount - line->second.window.size();
                guard.unlock();
                if (restoring)
                    readExisting();
                size_t unreadable = 0;
                const std::vector<WXNSmrPtr<DeliveryInfo> > taken =
                    store->read(destinationKey, want, LINE_MEMORY_BYTES, unreadable);
                guard.lock();
                line = r.lines.find(destinationKey);
                if (line == r.lines.end())
                    return;
                RetrySchedule::Line& l = line->second;
                const uint64_t used = taken.size() + unreadable;
                l.stored -= std::min<uint64_t>(l.stored, used);
                // Fewer than asked: the store may have given up some of the
                // line's newest to make room for another line.
                if (used < want)
                    l.stored = std::min<uint64_t>(l.stored, store->unread(destinationKey));
                const uint64_t restoredNow = std::min<uint64_t>(l.restored, used);
                l.restored -= restoredNow;
                size_t gone = 0;
                for (size_t i = 0; i < taken.size(); ++i) {
                    // Those left before the start go only to a subscription
                    // that is still there.
                    const WXNSmrPtr<IWexaObject> s = taken[i]->getSubscription();
                    const bool skip = i < restoredNow && r.existingKnown &&
                                      (s.IsNull() || r.existing.count(identityOf(s->getInstanceName(), 1)) == 0);
                    gone += skip ? 1 : 0;
                    l.window.push_back({taken[i], 0, skip});
                }
                l.gone += gone;
                if (l.name.isNull() && !taken.empty())
                    l.name = getPropertyValueByName(taken.front()->getDestination(), "Name");
                std::vector<std::pair<WXNString, WexaTraceLog::Severity> > texts;
                // A line is kept under its destination's path: one kept
                // before the start under another (its key file altered)
                // still delivers to the destination its records name.
                for (size_t i = 0; i < restoredNow && i < taken.size() && !l.keyTold; ++i) {
                    const WXNString named = pathTextOf(taken[i]->getDestination());
                    if (named.equalsIgnoreCase(destinationKey))
                        continue;
                    l.keyTold = true;
                    texts.emplace_back("Indication store: deliveries kept under the destination '" + destinationKey +
                                           "' name the destination '" + named +
                                           "': its line's key was altered; they go to the one they name",
                                       WexaTraceLog::WEXA_WARNING);
                }
                if (unreadable > 0)
                    texts.emplace_back("Indication store: " + decimal(unreadable) + " deliveries to " +
                                           destinationKey + " could not be read back",
                                       WexaTraceLog::WEXA_ERROR);
                if (l.restored == 0 && l.gone > 0) {
                    texts.emplace_back("Indication store: " + decimal(l.gone) + " deliveries to destination '" +
                                           l.name +
                                           "' kept before the start are not delivered: their "
                                           "subscriptions are gone",
                                       WexaTraceLog::WEXA_WARNING);
                    l.gone = 0;
                }
                if (l.behind && l.stored + l.storing == 0) {
                    l.behind = false;
                    texts.emplace_back("Deliveries to destination '" + l.name +
                                           "' no longer wait in the indication store; " +
                                           decimal(l.throughStore) + " went through it",
                                       WexaTraceLog::WEXA_INFORMATION);
                    l.throughStore = 0;
                }
                if (!texts.empty()) {
                    guard.unlock();
                    for (const auto& text : texts)
                        log("deliver", text.first, text.second);
                    guard.lock();
                    line = r.lines.find(destinationKey);
                    if (line == r.lines.end())
                        return;
                }
                // A store that gave nothing cannot be read now: what waits
                // there is taken when the line next runs.
                if (line->second.window.empty() && used == 0) {
                    line->second.running = false;
                    return;
                }
            }
            RetrySchedule::Line& l = line->second;
            if (l.window.empty()) {
                if (l.stored + l.storing == 0) {
                    r.lines.erase(line);
                    guard.unlock();
                    lineIdle();
                } else {
                    l.running = false;
                }
                return;
            }
            pending = l.window.front();
        }
        const auto done = [&](bool failed) {
            bool changed = false;
            {
                std::lock_guard<std::mutex> guard(r.lock);
                auto line = r.lines.find(destinationKey);
                if (line != r.lines.end() && !line->second.window.empty()) {
                    line->second.window.pop_front();
                    changed = line->second.failing != failed;
                    line->second.failing = failed;
                }
            }
            if (store != nullptr) {
                store->ack(destinationKey, 1);
                if (changed)
                    store->setFailing(destinationKey, failed);
            }
        };
        if (pending.skip || subscriptionEnded(pending.info->getSubscription())) {
            done(false);
            continue;
        }
        uint32_t interval = 0;
        const Outcome outcome = deliverOnce(pending.info, pending.attemptsMade, interval);
        if (outcome != RETRY) {
            done(outcome == FAILED);
            continue;
        }
        std::unique_lock<std::mutex> guard(r.lock);
        auto line = r.lines.find(destinationKey);
        if (line == r.lines.end())
            return;
        RetrySchedule::Line& l = line->second;
        if (!l.failing && store != nullptr)
            store->setFailing(destinationKey, true);
        l.failing = true;
        // Held, or stopping with a store: it stays in the store, first.
        if (r.holding || (r.stopping && r.onDisk)) {
            l.running = false;
            return;
        }
        // Stopping without a store: no retry is waited for, the rest still
        // goes.
        if (r.stopping) {
            guard.unlock();
            done(true);
            continue;
        }
        l.window.front().attemptsMade = pending.attemptsMade + 1;
        l.due = Clock::now() + std::chrono::seconds(interval);
        l.running = false;
        l.retrying = true;
        if (!r.timer.joinable())
            r.timer = CI_JoinableThread(&SMISIndicationManager::runRetryTimer, this);
        r.wake.notify_all();
        return;
    }
}

void SMISIndicationManager::lineIdle()
{
    RetrySchedule& r = *retries;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (!r.lines.empty())
            return;
    }
    // What a burst took of the heap goes back once every line is done.
    IdleMemoryTrimmer::serverIdle();
}

void SMISIndicationManager::runRetryTimer()
{
    RetrySchedule& r = *retries;
    std::unique_lock<std::mutex> guard(r.lock);
    while (!r.stopping) {
        auto next = r.lines.end();
        for (auto line = r.lines.begin(); line != r.lines.end(); ++line) {
            if (line->second.retrying && !line->second.running &&
                (next == r.lines.end() || line->second.due < next->second.due))
                next = line;
        }
        if (next == r.lines.end()) {
            r.wake.wait(guard);
            continue;
        }
        if (next->second.due > Clock::now()) {
            // A copy: the line may go while the timer waits.
            const Clock::time_point due = next->second.due;
            r.wake.wait_until(guard, due);
            continue;
        }
        next->second.retrying = false;
        next->second.running = true;
        const WXNString key = next->first;
        guard.unlock();
        // A full queue holds the timer back, as it holds back every pusher.
        const bool pushed = push(deliveryQueue.load(),
                                 new RunLineClosure(this, &SMISIndicationManager::runLine, key),
                                 "retryDestination");
        guard.lock();
        if (!pushed) {
            auto line = r.lines.find(key);
            if (line != r.lines.end())
                line->second.running = false;
        }
    }
}

void SMISIndicationManager::holdDeliveries()
{
    RetrySchedule& r = *retries;
    // Without a store a line ends with the process: it runs out instead.
    if (!r.onDisk)
        return;
    std::lock_guard<std::mutex> guard(r.lock);
    r.holding = true;
    r.wake.notify_all();
}

void SMISIndicationManager::stopRetryTimer()
{
    RetrySchedule& r = *retries;
    CI_JoinableThread timer;
    std::vector<WXNString> texts;
    size_t ended = 0;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.stopping = true;
        for (auto line = r.lines.begin(); line != r.lines.end();) {
            if (r.onDisk || line->second.running) {
                // Kept for the next start; or, without a store, run out by
                // the worker that holds it.
                line->second.retrying = false;
                ++line;
            } else {
                ended += line->second.window.size() + line->second.stored;
                line = r.lines.erase(line);
            }
        }
        if (ended > 0)
            texts.push_back("Indication store not in use: " + decimal(ended) +
                            " deliveries waiting for their retry end with the stop");
        for (const auto& episode : r.refused)
            texts.push_back(episode.second.text());
        r.refused.clear();
        timer.swap(r.timer);
        r.wake.notify_all();
    }
    for (const WXNString& text : texts)
        log("deliver", text, WexaTraceLog::WEXA_ERROR);
    if (timer.joinable()) {
        if (timer.isCurrent())
            timer.detach();
        else
            timer.join();
    }
}

bool SMISIndicationManager::subscriptionEnded(const WXNSmrPtr<IWexaObject>& subscription) const
{
    if (subscription.IsNull())
        return false;
    RetrySchedule& r = *retries;
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.ended.empty())
        return false;
    return r.ended.count(identityOf(subscription->getInstanceName(), 1)) > 0;
}

void SMISIndicationManager::endSubscription(const WXNSmrPtr<IWexaInstanceName>& subscriptionName,
                                            bool ended)
{
    if (subscriptionName.IsNull())
        return;
    const std::string identity = identityOf(subscriptionName, 1);
    RetrySchedule& r = *retries;
    std::lock_guard<std::mutex> guard(r.lock);
    if (!ended) {
        r.ended.erase(identity);
        return;
    }
    // Its waiting deliveries are passed by their lines, in their turn; a
    // line waiting for a retry of one is woken to pass it.
    r.ended.insert(identity);
    for (auto& line : r.lines) {
        RetrySchedule::Line& l = line.second;
        if (l.retrying && !l.window.empty()) {
            const WXNSmrPtr<IWexaObject> s = l.window.front().info->getSubscription();
            if (!s.IsNull() && identityOf(s->getInstanceName(), 1) == identity)
                l.due = Clock::now();
        }
    }
    r.wake.notify_all();
}

}  // namespace qumo
