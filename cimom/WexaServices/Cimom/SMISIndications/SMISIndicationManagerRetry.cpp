// The deliveries of each listener destination in one line, in the order of
// the indications they carry: matched passes are released in the turns
// their indications were taken in, one worker at a time runs a line, and a
// failed delivery waits for its retry at the head of its line without
// holding a worker. A line holds at most "DeliveryQueueSize" deliveries in
// memory; beyond that they wait in the indication store, in order, so that
// a listener that is slow or stops answering holds back only itself and a
// listener that answers loses nothing. A subscription's deliveries end when
// it is withdrawn.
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
#include <thread>
#include <vector>

#include "CI_ServerQueue.h"
#include "DeliveryInfo.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "IndicationStore.h"
#include "SMISIndicationManager.h"
#include "SMIS_ClosureM.h"
#include "WexaBaseException.h"

namespace qumo {

namespace {

typedef std::chrono::steady_clock Clock;
typedef SMIS_ClosureM<SMISIndicationManager, WXNString> RunLineClosure;

WXNString pathTextOf(const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull() || object->getInstanceName().IsNull())
        return WXNString();
    return object->getInstanceName()->toString();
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
    };
    // A destination's deliveries in the order matched, taken by one runner
    // at a time: those in memory first, then those in the store.
    struct Line {
        std::deque<Pending> waiting;
        Clock::time_point due;
        // Handed to a worker (or queued for one), which decides what follows.
        bool running = false;
        // Waiting for its retry, which the timer hands to a worker when due.
        bool retrying = false;
        // Deliveries kept in the store, and those on their way there; while
        // any are, what comes to the line goes there behind them.
        uint64_t stored = 0;
        uint64_t storing = 0;
        // Of the stored, those an earlier run left.
        uint64_t restored = 0;
        // Since the line began to wait in the store, how many went there.
        uint64_t throughStore = 0;
        // Of the restored, those whose subscriptions are gone, and the
        // destination's name.
        uint64_t gone = 0;
        WXNString goneTo;

        // What waits in memory, out of the line.
        std::vector<WXNSmrPtr<DeliveryInfo> > takeWaiting()
        {
            std::vector<WXNSmrPtr<DeliveryInfo> > out;
            for (const Pending& p : waiting)
                out.push_back(p.info);
            waiting.clear();
            return out;
        }
    };
    // The deliveries the store did not take while it was full, by line.
    struct Refused {
        WXNString destination;
        uint64_t count = 0;

        WXNString text() const
        {
            return "Indication store: " + WXNString::itoa(static_cast<long>(count)) +
                   " deliveries to destination '" + destination + "' were not kept while it was full";
        }
    };

    std::mutex lock;
    std::condition_variable wake;
    std::map<WXNString, Line> lines;
    // Withdrawn subscriptions, by identity, until made again.
    std::set<std::string> ended;
    std::thread timer;
    bool stopping = false;
    // Matched passes by turn until theirs comes; the next turn to release.
    std::map<uint64_t, std::vector<WXNSmrPtr<DeliveryInfo> > > matched;
    uint64_t nextTurn = 0;
    uint64_t turns = 0;
    bool releasing = false;

    std::once_flag storeOnce;
    std::unique_ptr<IndicationStore> store;
    // At stop, what waits in memory goes to the store; taken before lock
    // and held until it is there, so that a delivery that fails meanwhile
    // goes ahead of it.
    std::atomic<bool> persistOnStop{false};
    std::mutex persisting;
    std::map<WXNString, Refused> refused;
    // The subscriptions that exist, by identity, read once for the
    // deliveries an earlier run left; unknown when they could not be read.
    std::once_flag existingOnce;
    bool existingKnown = false;
    std::set<std::string> existing;
};

std::shared_ptr<SMISIndicationManager::RetrySchedule> SMISIndicationManager::newRetrySchedule()
{
    return std::make_shared<RetrySchedule>();
}

uint64_t SMISIndicationManager::takeTurn()
{
    RetrySchedule& r = *retries;
    std::lock_guard<std::mutex> guard(r.lock);
    return r.turns++;
}

void SMISIndicationManager::releaseTurn(uint64_t turn, std::vector<WXNSmrPtr<DeliveryInfo> > deliveries)
{
    RetrySchedule& r = *retries;
    std::vector<WXNString> toRun;
    ToStore toStore;
    {
        std::unique_lock<std::mutex> guard(r.lock);
        r.matched[turn].swap(deliveries);
        // One releaser at a time, in turn order; a pass that is done before
        // those of earlier turns waits in the map.
        if (r.releasing || r.matched.begin()->first != r.nextTurn)
            return;
        r.releasing = true;
        while (!r.matched.empty() && r.matched.begin()->first == r.nextTurn) {
            std::vector<WXNSmrPtr<DeliveryInfo> > released;
            released.swap(r.matched.begin()->second);
            r.matched.erase(r.matched.begin());
            ++r.nextTurn;
            // A pass's deliveries to one line stay together, in memory or in
            // the store, so that one indication never reaches a listener
            // through only some of its subscriptions.
            ToStore byLine;
            std::map<WXNString, size_t> groupOf;
            for (const WXNSmrPtr<DeliveryInfo>& info : released) {
                const WXNString key = pathTextOf(info->getDestination());
                const auto group = groupOf.emplace(key, byLine.size());
                if (group.second)
                    byLine.emplace_back(key, std::vector<WXNSmrPtr<DeliveryInfo> >());
                byLine[group.first->second].second.push_back(info);
            }
            for (auto& group : byLine)
                place(group.first, group.second, toRun, toStore);
            if (!toRun.empty() || !toStore.empty()) {
                // Nothing is held while pushing or writing.
                guard.unlock();
                startLines(toRun);
                toRun.clear();
                storeDeliveries(toStore);
                toStore.clear();
                guard.lock();
            }
        }
        r.releasing = false;
    }
}

void SMISIndicationManager::place(const WXNString& key,
                                  const std::vector<WXNSmrPtr<DeliveryInfo> >& deliveries,
                                  std::vector<WXNString>& toRun, ToStore& toStore)
{
    RetrySchedule& r = *retries;
    RetrySchedule::Line& line = r.lines[key];
    // Behind what waits in the store, or there when memory is full: a full
    // line never holds the matcher back, which would hold back every other
    // listener.
    if (line.stored + line.storing > 0 ||
        (lineBound != 0 && line.waiting.size() + deliveries.size() > lineBound) ||
        (r.stopping && r.persistOnStop)) {
        line.storing += deliveries.size();
        toStore.emplace_back(key, deliveries);
        return;
    }
    for (const WXNSmrPtr<DeliveryInfo>& info : deliveries)
        line.waiting.push_back({info, 0});
    if (!line.running && !line.retrying && !r.stopping) {
        line.running = true;
        toRun.push_back(key);
    }
}

IndicationStore* SMISIndicationManager::openStore()
{
    RetrySchedule& r = *retries;
    std::call_once(r.storeOnce, [&] {
        const StoreOptions options = storeOptions();
        std::unique_ptr<IndicationStore> store(new IndicationStore(
            options.directory, options.maxBytes,
            [](const WXNString& text, WexaTraceLog::Severity severity) { log("store", text, severity); }));
        const std::vector<std::pair<WXNString, uint64_t> > left = store->open();
        std::lock_guard<std::mutex> guard(r.lock);
        for (const auto& line : left) {
            RetrySchedule::Line& l = r.lines[line.first];
            l.stored += line.second;
            l.restored += line.second;
            l.throughStore += line.second;
        }
        r.store = std::move(store);
    });
    return r.store.get();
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
                r.stopping)
                continue;
            line.second.running = true;
            toRun.push_back(line.first);
            texts.push_back("Indication store: " +
                            WXNString::itoa(static_cast<long>(line.second.restored)) +
                            " deliveries to " + line.first + " wait from before the start");
        }
    }
    for (const WXNString& text : texts)
        log("store", text, WexaTraceLog::WEXA_INFORMATION);
    startLines(toRun);
}

void SMISIndicationManager::storeDeliveries(const ToStore& batches)
{
    if (batches.empty())
        return;
    IndicationStore* store = openStore();
    RetrySchedule& r = *retries;
    std::vector<WXNString> toRun;
    std::vector<std::pair<WXNString, WexaTraceLog::Severity> > lines;
    for (const auto& batch : batches) {
        const bool kept = store != nullptr && store->append(batch.first, batch.second);
        const uint64_t n = batch.second.size();
        std::lock_guard<std::mutex> guard(r.lock);
        RetrySchedule::Line& line = r.lines[batch.first];
        line.storing -= std::min(line.storing, n);
        if (kept) {
            if (line.throughStore == 0)
                lines.emplace_back("Deliveries to destination '" +
                                       getPropertyValueByName(batch.second.front()->getDestination(),
                                                              "Name") +
                                       "' wait in the indication store: its line holds " +
                                       WXNString::itoa(static_cast<long>(lineBound)) +
                                       " in memory",
                                   WexaTraceLog::WEXA_INFORMATION);
            line.stored += n;
            line.throughStore += n;
            auto episode = r.refused.find(batch.first);
            if (episode != r.refused.end()) {
                lines.emplace_back(episode->second.text(), WexaTraceLog::WEXA_ERROR);
                r.refused.erase(episode);
            }
        } else {
            RetrySchedule::Refused& episode = r.refused[batch.first];
            if (episode.count == 0) {
                episode.destination =
                    getPropertyValueByName(batch.second.front()->getDestination(), "Name");
                const uint64_t used = store == nullptr ? 0 : store->bytes();
                const uint64_t bound = store == nullptr || !store->usable() ? 0 : store->maxBytes();
                lines.emplace_back(
                    "Indication store full (" + WXNString::itoa(static_cast<long>(used)) + " of " +
                        WXNString::itoa(static_cast<long>(bound)) +
                        " bytes): deliveries to destination '" + episode.destination +
                        "' that its line cannot hold are not kept; " +
                        WXNString::itoa(static_cast<long>(line.waiting.size())) +
                        " wait in its line, " + WXNString::itoa(static_cast<long>(line.stored)) +
                        " in the store",
                    WexaTraceLog::WEXA_ERROR);
            }
            episode.count += n;
        }
        if (line.stored > 0 && !line.running && !line.retrying && !r.stopping) {
            line.running = true;
            toRun.push_back(batch.first);
        } else if (line.waiting.empty() && line.stored + line.storing == 0 && !line.running &&
                   !line.retrying) {
            r.lines.erase(batch.first);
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
        // No worker takes it: what waits in memory goes to the store when
        // the manager keeps it at stop, else with the queue.
        std::unique_lock<std::mutex> persisting(r.persisting, std::defer_lock);
        if (r.persistOnStop)
            persisting.lock();
        std::vector<WXNSmrPtr<DeliveryInfo> > rest;
        {
            std::lock_guard<std::mutex> guard(r.lock);
            auto line = r.lines.find(key);
            if (line == r.lines.end())
                continue;
            line->second.running = false;
            if (!r.persistOnStop) {
                r.lines.erase(line);
                continue;
            }
            rest = line->second.takeWaiting();
        }
        const WXNString lost = keepAhead(key, rest);
        if (!lost.isNull())
            log("deliver", lost, WexaTraceLog::WEXA_ERROR);
    }
}

WXNString SMISIndicationManager::keepAhead(const WXNString& key,
                                           const std::vector<WXNSmrPtr<DeliveryInfo> >& deliveries)
{
    if (deliveries.empty() || retries->store->append(key, deliveries, true))
        return WXNString();
    const size_t n = deliveries.size();
    return "Indication store: " + WXNString::itoa(static_cast<long>(n)) +
           (n == 1 ? " delivery" : " deliveries") + " to destination '" +
           getPropertyValueByName(deliveries.front()->getDestination(), "Name") +
           (n == 1 ? "' was" : "' were") + " not kept at the stop";
}

void SMISIndicationManager::deliver(WXNSmrPtr<DeliveryInfo> info)
{
    const WXNString key = pathTextOf(info->getDestination());
    RetrySchedule& r = *retries;
    std::vector<WXNString> toRun;
    ToStore toStore;
    {
        // Behind what waits for the destination: it takes its deliveries
        // in turn, after a retry.
        std::lock_guard<std::mutex> guard(r.lock);
        place(key, {info}, toRun, toStore);
    }
    storeDeliveries(toStore);
    if (!toRun.empty())
        runLine(key);
}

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

std::vector<WXNSmrPtr<DeliveryInfo> > SMISIndicationManager::takeStored(const WXNString& key,
                                                                        size_t count,
                                                                        size_t restored,
                                                                        size_t& used)
{
    RetrySchedule& r = *retries;
    size_t unreadable = 0;
    std::vector<WXNSmrPtr<DeliveryInfo> > taken =
        r.store == nullptr ? std::vector<WXNSmrPtr<DeliveryInfo> >()
                           : r.store->take(key, count, unreadable);
    used = taken.size() + unreadable;
    if (unreadable > 0)
        log("deliver",
            "Indication store: " + WXNString::itoa(static_cast<long>(unreadable)) +
                " deliveries to " + key + " could not be read back",
            WexaTraceLog::WEXA_ERROR);
    if (restored == 0 || taken.empty())
        return taken;
    readExisting();
    if (!r.existingKnown)
        return taken;
    // Those left before the start go only to a subscription that is still
    // there.
    size_t gone = 0;
    std::vector<WXNSmrPtr<DeliveryInfo> > kept;
    for (size_t i = 0; i < taken.size(); ++i) {
        const WXNSmrPtr<IWexaObject> s = taken[i]->getSubscription();
        if (i < restored &&
            (s.IsNull() || r.existing.count(identityOf(s->getInstanceName(), 1)) == 0)) {
            ++gone;
            continue;
        }
        kept.push_back(taken[i]);
    }
    if (gone > 0) {
        std::lock_guard<std::mutex> guard(r.lock);
        auto line = r.lines.find(key);
        if (line != r.lines.end()) {
            line->second.gone += gone;
            line->second.goneTo = getPropertyValueByName(taken.front()->getDestination(), "Name");
        }
    }
    return kept;
}

void SMISIndicationManager::runLine(WXNString destinationKey)
{
    RetrySchedule& r = *retries;
    for (;;) {
        RetrySchedule::Pending pending;
        {
            std::unique_lock<std::mutex> guard(r.lock);
            auto line = r.lines.find(destinationKey);
            if (line == r.lines.end())
                return;
            // Stopping with a store: what waits stays for the next start.
            if (r.stopping && r.persistOnStop) {
                line->second.running = false;
                return;
            }
            // Taken back from the store while memory has room; nothing new
            // comes to memory while anything waits there.
            if (line->second.stored > 0 &&
                (lineBound == 0 || line->second.waiting.size() <= lineBound / 2)) {
                // What the store gives up is in memory before a stop looks
                // there, which keeps it again ahead of the rest; a stop that
                // came first is seen here. The subscriptions are read before:
                // the stop never waits on them.
                const bool restoring = line->second.restored > 0;
                guard.unlock();
                if (restoring)
                    readExisting();
                std::unique_lock<std::mutex> persisting(r.persisting);
                guard.lock();
                line = r.lines.find(destinationKey);
                if (line == r.lines.end())
                    return;
                if (r.stopping && r.persistOnStop) {
                    line->second.running = false;
                    return;
                }
                const size_t inMemory = line->second.waiting.size();
                const uint64_t want = lineBound == 0 ? line->second.stored
                                                     : std::min<uint64_t>(line->second.stored,
                                                                          lineBound - inMemory);
                const uint64_t restored = std::min(want, line->second.restored);
                guard.unlock();
                size_t used = 0;
                const std::vector<WXNSmrPtr<DeliveryInfo> > taken = takeStored(
                    destinationKey, static_cast<size_t>(want), static_cast<size_t>(restored), used);
                guard.lock();
                line = r.lines.find(destinationKey);
                if (line == r.lines.end())
                    return;
                line->second.stored -= std::min<uint64_t>(line->second.stored, used);
                line->second.restored -=
                    std::min<uint64_t>(line->second.restored, std::min<uint64_t>(restored, used));
                for (const WXNSmrPtr<DeliveryInfo>& info : taken)
                    line->second.waiting.push_back({info, 0});
                persisting.unlock();
                std::vector<std::pair<WXNString, WexaTraceLog::Severity> > texts;
                if (line->second.restored == 0 && line->second.gone > 0) {
                    texts.emplace_back("Indication store: " +
                                           WXNString::itoa(static_cast<long>(line->second.gone)) +
                                           " deliveries to destination '" + line->second.goneTo +
                                           "' kept before the start are not delivered: their "
                                           "subscriptions are gone",
                                       WexaTraceLog::WEXA_WARNING);
                    line->second.gone = 0;
                }
                if (line->second.stored + line->second.storing == 0 && line->second.throughStore > 0) {
                    const WXNString name =
                        !taken.empty() ? getPropertyValueByName(taken.front()->getDestination(), "Name")
                                       : !line->second.goneTo.isNull() ? line->second.goneTo : destinationKey;
                    texts.emplace_back("Deliveries to destination '" + name +
                                           "' no longer wait in the indication store; " +
                                           WXNString::itoa(static_cast<long>(line->second.throughStore)) +
                                           " went through it",
                                       WexaTraceLog::WEXA_INFORMATION);
                    line->second.throughStore = 0;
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
                // All that was taken may have been left out: take more. A
                // store that gave nothing cannot be read now: what waits
                // there is taken when the line next runs.
                if (line->second.waiting.empty() && line->second.stored > 0 && used > 0)
                    continue;
            }
            if (line->second.waiting.empty()) {
                if (line->second.stored + line->second.storing == 0)
                    r.lines.erase(line);
                else
                    line->second.running = false;
                return;
            }
            pending = line->second.waiting.front();
            line->second.waiting.pop_front();
        }
        if (subscriptionEnded(pending.info->getSubscription()))
            continue;
        uint32_t interval = 0;
        if (deliverOnce(pending.info, pending.attemptsMade, interval) != RETRY)
            continue;
        std::unique_lock<std::mutex> persisting(r.persisting);
        std::unique_lock<std::mutex> guard(r.lock);
        if (r.stopping && r.persistOnStop) {
            auto held = r.lines.find(destinationKey);
            if (held != r.lines.end())
                held->second.running = false;
            guard.unlock();
            // Ahead of what the stop put in the store, which came after it.
            const WXNString lost = keepAhead(destinationKey, {pending.info});
            if (!lost.isNull())
                log("deliver", lost, WexaTraceLog::WEXA_ERROR);
            return;
        }
        persisting.unlock();
        // Stopping: no retry is waited for, the rest still goes.
        if (r.stopping)
            continue;
        RetrySchedule::Line& line = r.lines[destinationKey];
        line.waiting.push_front({pending.info, pending.attemptsMade + 1});
        line.due = Clock::now() + std::chrono::seconds(interval);
        line.running = false;
        line.retrying = true;
        if (!r.timer.joinable())
            r.timer = std::thread(&SMISIndicationManager::runRetryTimer, this);
        r.wake.notify_all();
        return;
    }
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
        if (!pushed)
            r.lines.erase(key);
    }
}

void SMISIndicationManager::stopRetryTimer()
{
    RetrySchedule& r = *retries;
    bool anyLine = false;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        anyLine = !r.lines.empty();
    }
    IndicationStore* store = anyLine ? openStore() : nullptr;
    std::thread timer;
    std::unique_lock<std::mutex> persisting(r.persisting);
    ToStore toKeep;
    std::vector<WXNString> texts;
    size_t ended = 0;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (!r.stopping)
            r.persistOnStop = store != nullptr && store->usable() && store->maxBytes() > 0;
        r.stopping = true;
        for (auto line = r.lines.begin(); line != r.lines.end();) {
            if (r.persistOnStop) {
                // Kept for the next start; a worker that holds the line ends
                // with the delivery it makes.
                std::vector<WXNSmrPtr<DeliveryInfo> > rest = line->second.takeWaiting();
                line->second.retrying = false;
                if (!rest.empty())
                    toKeep.emplace_back(line->first, std::move(rest));
                ++line;
            } else if (line->second.running) {
                // The lines a worker holds run out; those waiting for a
                // retry end, and the log says how many.
                ++line;
            } else {
                ended += line->second.waiting.size();
                line = r.lines.erase(line);
            }
        }
        if (ended > 0)
            texts.push_back("Indication store not in use: " + WXNString::itoa(static_cast<long>(ended)) +
                            " deliveries waiting for their retry end with the stop");
        for (const auto& episode : r.refused)
            texts.push_back(episode.second.text());
        r.refused.clear();
        timer.swap(r.timer);
        r.wake.notify_all();
    }
    for (const auto& keep : toKeep) {
        const WXNString lost = keepAhead(keep.first, keep.second);
        if (!lost.isNull())
            texts.push_back(lost);
    }
    persisting.unlock();
    for (const WXNString& text : texts)
        log("deliver", text, WexaTraceLog::WEXA_ERROR);
    if (timer.joinable()) {
        if (timer.get_id() == std::this_thread::get_id())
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
    r.ended.insert(identity);
    // Its waiting deliveries end with it; the line of a destination left
    // with nothing ends too, unless a worker holds it.
    for (auto line = r.lines.begin(); line != r.lines.end();) {
        std::deque<RetrySchedule::Pending>& waiting = line->second.waiting;
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [&](const RetrySchedule::Pending& p) {
                                         const WXNSmrPtr<IWexaObject> s = p.info->getSubscription();
                                         return !s.IsNull() &&
                                                identityOf(s->getInstanceName(), 1) == identity;
                                     }),
                      waiting.end());
        if (waiting.empty() && !line->second.running)
            line = r.lines.erase(line);
        else
            ++line;
    }
    r.wake.notify_all();
}

}  // namespace qumo
