// The deliveries of each listener destination in one line, in the order of
// the indications they carry: matched passes are released in the turns
// their indications were taken in, one worker at a time runs a line, and a
// failed delivery waits for its retry at the head of its line without
// holding a worker. A line holds at most "DeliveryQueueSize" deliveries;
// beyond that they are given up, so that a listener that stops answering
// holds back only itself. A subscription's deliveries end when it
// is withdrawn.
#include <algorithm>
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
#include "SMISIndicationManager.h"
#include "SMIS_ClosureM.h"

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
    // at a time.
    struct Line {
        std::deque<Pending> waiting;
        Clock::time_point due;
        // Handed to a worker (or queued for one), which decides what follows.
        bool running = false;
        // Waiting for its retry, which the timer hands to a worker when due.
        bool retrying = false;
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
    std::vector<GivenUp> givenUp;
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
            // A full line never holds the matcher back, which would hold
            // back every other listener: what does not fit is given up.
            // A line takes a pass's deliveries to it all or none, so one
            // indication never reaches a listener through only some of its
            // subscriptions.
            std::map<WXNString, size_t> fullLines;
            std::set<WXNString> openLines;
            for (const WXNSmrPtr<DeliveryInfo>& info : released) {
                const WXNString key = pathTextOf(info->getDestination());
                if (openLines.count(key) == 0 && fullLines.count(key) == 0) {
                    auto line = r.lines.find(key);
                    const size_t waiting = line == r.lines.end() ? 0 : line->second.waiting.size();
                    if (lineBound != 0 && waiting >= lineBound)
                        fullLines[key] = waiting;
                    else
                        openLines.insert(key);
                }
                auto full = fullLines.find(key);
                if (full != fullLines.end()) {
                    givenUp.push_back({info, full->second});
                    continue;
                }
                RetrySchedule::Line& line = r.lines[key];
                line.waiting.push_back({info, 0});
                if (!line.running && !line.retrying) {
                    line.running = true;
                    toRun.push_back(key);
                }
            }
            if (!toRun.empty() || !givenUp.empty()) {
                // Nothing is held while pushing or giving up.
                guard.unlock();
                startLines(toRun);
                toRun.clear();
                giveUp(givenUp);
                givenUp.clear();
                guard.lock();
            }
        }
        r.releasing = false;
    }
}

void SMISIndicationManager::giveUp(const std::vector<GivenUp>& deliveries)
{
    for (const GivenUp& given : deliveries) {
        if (subscriptionEnded(given.info->getSubscription()))
            continue;
        log("deliver",
            "Delivery to destination '" +
                getPropertyValueByName(given.info->getDestination(), "Name") +
                "' given up: its line is full (" +
                WXNString::itoa(static_cast<long>(given.waiting)) + " waiting)",
            WexaTraceLog::WEXA_WARNING);
        // It fails as a delivery whose last attempt failed: the same
        // summary, the subscription's policy.
        uint32_t interval = 0;
        deliverOnce(given.info, 0, interval, true);
    }
}

void SMISIndicationManager::startLines(const std::vector<WXNString>& keys)
{
    RetrySchedule& r = *retries;
    for (const WXNString& key : keys) {
        if (push(deliveryQueue.load(), new RunLineClosure(this, &SMISIndicationManager::runLine, key),
                 "deliver"))
            continue;
        // No worker takes it: what waits in it goes with the queue.
        std::lock_guard<std::mutex> guard(r.lock);
        r.lines.erase(key);
    }
}

void SMISIndicationManager::deliver(WXNSmrPtr<DeliveryInfo> info)
{
    const WXNString key = pathTextOf(info->getDestination());
    RetrySchedule& r = *retries;
    {
        // Behind what waits for the destination: it takes its deliveries
        // in turn, after a retry.
        std::lock_guard<std::mutex> guard(r.lock);
        RetrySchedule::Line& line = r.lines[key];
        line.waiting.push_back({info, 0});
        if (line.running || line.retrying)
            return;
        line.running = true;
    }
    runLine(key);
}

void SMISIndicationManager::runLine(WXNString destinationKey)
{
    RetrySchedule& r = *retries;
    for (;;) {
        RetrySchedule::Pending pending;
        {
            std::lock_guard<std::mutex> guard(r.lock);
            auto line = r.lines.find(destinationKey);
            if (line == r.lines.end())
                return;
            if (line->second.waiting.empty()) {
                r.lines.erase(line);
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
        std::lock_guard<std::mutex> guard(r.lock);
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
    std::thread timer;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        r.stopping = true;
        // The lines a worker holds run out; those waiting for a retry end.
        for (auto line = r.lines.begin(); line != r.lines.end();) {
            if (line->second.running)
                ++line;
            else
                line = r.lines.erase(line);
        }
        timer.swap(r.timer);
        r.wake.notify_all();
    }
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
