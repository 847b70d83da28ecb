#include "Outbox.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CI_JoinableThread.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationBase.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using HandOff = api::ind::HandOff;
using Clock = std::chrono::steady_clock;

void log(blog::Severity severity, unsigned line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

// The indication as made when it was first raised, its identifier and
// time included: read back from the files it is an instance of its class,
// not yet the indication that class is made as.
api::InstanceRef raisedAgain(const api::InstanceRef& stored)
{
    if (dynamic_cast<api::ind::IndicationBase*>(stored.get()) != nullptr)
        return stored;
    api::PropertySet values;
    for (CI_AutoPtr_U<api::ConstPropertyIterator> all = stored->getProperties(false); all->hasNext();)
        values.add(all->next());
    const std::string& name = stored->getClass().getName();
    const api::SessionRef session = stored->getSession();
    const auto is = [&name](const api::ClassDef& cd) { return bexl::type::StringOps::compareIgnoreCase(name, cd.getName()) == 0; };
    if (is(api::ind::InstCreation::classDef()))
        return api::InstanceRef(new api::ind::InstCreation(session, values));
    if (is(api::ind::InstModification::classDef()))
        return api::InstanceRef(new api::ind::InstModification(session, values));
    if (is(api::ind::InstDeletion::classDef()))
        return api::InstanceRef(new api::ind::InstDeletion(session, values));
    if (is(api::ind::AlertIndication::classDef()))
        return api::InstanceRef(new api::ind::AlertIndication(session, values));
    return stored;
}

std::string seconds(std::chrono::milliseconds wait)
{
    const long long ms = wait.count();
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

}  // namespace

// What the hand-offs and the outbox's thread share with the outbox: they
// may end on another thread, after the session has gone.
struct Outbox::State {
    // One stored group of a change: what a hand-off carries.
    struct Group {
        // Empty while only the files hold them (inFiles).
        api::Value::InstanceVector indications;
        // In the files under this number; 0: not stored (handed on by its
        // change's caller).
        uint64_t number = 0;
        uint64_t change = 0;
        std::size_t count = 0;
        bool inFiles = false;
        // Read back from the files: made the indications they were before
        // they go.
        bool fromFiles = false;
        // Until its first hand-off takes it.
        api::ind::Raised::ShareRef raised;
    };
    // A group handed on, until its hand-off is settled.
    struct InFlight {
        uint64_t handOff = 0;
        Group group;
        bool settled = false;
        HandOff::Settled outcome;
    };

    std::mutex lock;
    std::condition_variable changed;
    api::base::AnyClassDefSession* store;
    // Stored groups, in the order stored (by change, then by number).
    std::deque<Group> queue;
    std::deque<InFlight> inFlight;
    uint64_t nextChange = 1;
    uint64_t nextHandOff = 1;
    // The change of the group the thread is handing on, or handed on last.
    uint64_t handingChange = UINT64_MAX;
    bool handing = false;
    bool closing = false;
    // A refused group waits, due at retryAt once nothing is in flight.
    bool retryWaiting = false;
    Clock::time_point retryAt;
    std::chrono::milliseconds backoff = RETRY_FIRST;
    // Refused groups put back in front this round, in the order handed on.
    std::size_t refusedPut = 0;
    unsigned attempts = 0;
    uint64_t retriedGroup = 0;
    // While only the files hold some of its groups, the session is kept
    // here, as their indications would keep it; let go at leave.
    api::SessionRef kept;
    // The groups handed on in one run, in order, share a line: a refusal
    // breaks it, so that those after it are handed on no more.
    std::shared_ptr<HandOff::Line> line = std::make_shared<HandOff::Line>();
    CI_JoinableThread worker;

    explicit State(api::base::AnyClassDefSession& s) : store(&s) {}

    bool onWorker() const { return worker.isCurrent(); }

    // Under the lock: the indications in memory queued before change,
    // beside the change being handed on.
    std::size_t heldBefore(uint64_t change) const
    {
        std::size_t held = 0;
        for (const Group& g : queue)
            if (g.change < change && g.change != handingChange && !g.inFiles)
                held += g.count;
        return held;
    }

    // Under the lock: whether a group stored before change is still to be
    // handed on, one that waits for a retry aside.
    bool storedBefore(uint64_t change) const
    {
        if (handing && handingChange < change)
            return true;
        return !retryWaiting && !queue.empty() && queue.front().change < change;
    }

    // Under the lock: whether the front group can be handed on now.
    bool ready() const { return !queue.empty() && !retryWaiting && inFlight.size() < IN_FLIGHT_MOST; }

    void start(const std::shared_ptr<State>& self)
    {
        if (!worker.joinable())
            worker = CI_JoinableThread(&State::work, self);
        changed.notify_all();
    }

    // Under the lock: the queued groups let go of to the files, which read
    // them back when their turn comes; what is let go of goes to letGo.
    void toFiles(std::vector<api::Value::InstanceVector>& letGo)
    {
        for (Group& g : queue) {
            if (g.inFiles)
                continue;
            if (!kept && !g.indications.empty())
                kept = g.indications.front()->getSession();
            letGo.push_back(std::move(g.indications));
            g.indications.clear();
            g.inFiles = true;
            g.fromFiles = false;
            // It waits for a retry: no answer waits for it.
            g.raised.clear();
        }
    }

    // Under the lock, the one place where a hand-off's outcome is acted on:
    // a stored group marked handed on, put back to wait for a retry with
    // what follows it, or either with its drops counted in its line.
    void settle(InFlight& done, std::vector<api::Value::InstanceVector>& letGo)
    {
        Group& g = done.group;
        const HandOff::Settled& outcome = done.outcome;
        const std::string of = store != nullptr ? store->getConfigInstanceId() : std::string();
        if (outcome.outcome == HandOff::Outcome::RetryLater) {
            // The instances have gone: what is stored stays for the next
            // start.
            if (store == nullptr)
                return;
            if (g.number == 0) {
                log(blog::Severity_WARNING, __LINE__,
                    std::to_string(g.count) + " indications of " + of + " were not taken on their way on (" +
                        outcome.why + "), and are lost: nothing stored them");
                return;
            }
            if (!retryWaiting) {
                retryWaiting = true;
                refusedPut = 0;
                ++attempts;
                if (retriedGroup == 0)
                    retriedGroup = g.number;
                retryAt = Clock::now() + backoff;
                log(blog::Severity_WARNING, __LINE__,
                    "Group " + std::to_string(g.number) + " of " + of + " (" + std::to_string(g.count) +
                        " indications) was not taken on its way on (" + outcome.why +
                        "); kept, handed on again in " + seconds(backoff) +
                        ", what was stored after it waiting behind it");
                backoff = std::min<std::chrono::milliseconds>(2 * backoff, RETRY_MOST);
                toFiles(letGo);
            }
            if (!kept)
                kept = g.indications.front()->getSession();
            queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(refusedPut), std::move(g));
            ++refusedPut;
            return;
        }
        if (outcome.outcome == HandOff::Outcome::Dropped)
            log(blog::Severity_WARNING, __LINE__,
                (g.number != 0 ? "Group " + std::to_string(g.number) + " of " + of + ": "
                               : "Of indications of " + of + ": ") +
                    std::to_string(outcome.dropped.size()) + " of " + std::to_string(g.count) +
                    " indications were dropped on their way on (" + outcome.why + "), the rest handed on");
        if (store == nullptr || g.number == 0)
            return;
        store->handedOn(g.number);
        if (g.number == retriedGroup) {
            log(blog::Severity_INFO, __LINE__,
                "Group " + std::to_string(g.number) + " of " + of + " was handed on again, after " +
                    std::to_string(attempts) + (attempts == 1 ? " refusal" : " refusals"));
            retriedGroup = 0;
            attempts = 0;
            backoff = RETRY_FIRST;
        }
    }

    // A hand-off's outcome, from any thread; acted on in the order handed
    // on (a group not stored is settled at once).
    void settled(uint64_t handOff, const HandOff::Settled& outcome, Group unstored)
    {
        std::vector<api::Value::InstanceVector> letGo;
        std::lock_guard<std::mutex> hold(lock);
        if (handOff == 0) {
            InFlight alone{0, std::move(unstored), true, outcome};
            settle(alone, letGo);
            letGo.push_back(std::move(alone.group.indications));
            return;
        }
        for (InFlight& f : inFlight)
            if (f.handOff == handOff) {
                f.settled = true;
                f.outcome = outcome;
                break;
            }
        while (!inFlight.empty() && inFlight.front().settled) {
            settle(inFlight.front(), letGo);
            letGo.push_back(std::move(inFlight.front().group.indications));
            inFlight.pop_front();
        }
        // letGo goes with the lock free: it is declared before the guard.
        changed.notify_all();
    }

    // Under the lock, for the front group that only the files hold: every
    // such group queued is read back; one the files no longer hold (it
    // cannot be read) is left out, as a start leaves it.
    void readBack()
    {
        std::map<uint64_t, api::Value::InstanceVector> pending;
        for (auto& group : store->pendingAnnouncements())
            pending.emplace(group.first, std::move(group.second));
        for (auto g = queue.begin(); g != queue.end();) {
            if (!g->inFiles) {
                ++g;
                continue;
            }
            const auto found = pending.find(g->number);
            if (found == pending.end()) {
                g = queue.erase(g);
                continue;
            }
            g->indications = std::move(found->second);
            g->count = g->indications.size();
            g->inFiles = false;
            g->fromFiles = true;
            ++g;
        }
    }

    // Under the lock: the session let go of once nothing here needs it.
    void releaseKept(std::unique_lock<std::mutex>& hold)
    {
        if (!kept || retryWaiting)
            return;
        for (const Group& g : queue)
            if (g.inFiles)
                return;
        api::SessionRef going = kept;
        kept.clear();
        hold.unlock();
        going.clear();
        hold.lock();
    }

    static void work(std::shared_ptr<State> self)
    {
        State& s = *self;
        std::unique_lock<std::mutex> hold(s.lock);
        for (;;) {
            for (;;) {
                if (s.closing)
                    return;
                if (s.retryWaiting && s.inFlight.empty() && Clock::now() >= s.retryAt) {
                    s.retryWaiting = false;
                    s.line = std::make_shared<HandOff::Line>();
                }
                if (s.ready())
                    break;
                if (s.retryWaiting && s.inFlight.empty())
                    s.changed.wait_until(hold, s.retryAt);
                else
                    s.changed.wait(hold);
            }
            if (s.queue.front().inFiles) {
                s.readBack();
                s.releaseKept(hold);
                continue;
            }
            Group next = std::move(s.queue.front());
            s.queue.pop_front();
            s.handing = true;
            s.handingChange = next.change;
            const uint64_t id = s.nextHandOff++;
            const std::shared_ptr<HandOff::Line> line = s.line;
            const bool fromFiles = next.fromFiles;
            api::Value::InstanceVector batch = next.indications;
            api::ind::Raised::ShareRef raised = next.raised;
            next.raised.clear();
            // In flight from now on: handOnKept takes it as known.
            s.inFlight.push_back(InFlight{id, std::move(next), false, HandOff::Settled()});
            // What waits behind this one may have room now.
            s.changed.notify_all();
            hold.unlock();
            if (fromFiles)
                for (api::InstanceRef& indication : batch)
                    indication = raisedAgain(indication);
            handOnGroup(self, batch, id, line, Group(), raised);
            raised.clear();
            batch.clear();
            hold.lock();
            s.handing = false;
            s.releaseKept(hold);
            s.changed.notify_all();
        }
    }

    // One group handed on, settled as its hand-off tells: a stored one by
    // its number among those in flight, one not stored (id 0) alone.
    static void handOnGroup(const std::shared_ptr<State>& self, const api::Value::InstanceVector& indications,
                            uint64_t id, const std::shared_ptr<HandOff::Line>& line, Group unstored,
                            const api::ind::Raised::ShareRef& raised)
    {
        const std::shared_ptr<State> shared = self;
        const std::shared_ptr<Group> alone = std::make_shared<Group>(std::move(unstored));
        api::ind::HandOffRef handOff(new HandOff(
            [shared, id, alone](const HandOff::Settled& outcome) { shared->settled(id, outcome, std::move(*alone)); },
            line, raised));
        try {
            api::ind::IndicationQueue::sendAll(indications, handOff);
        } catch (const std::exception& e) {
            // sendAll refuses such a batch before any destination has it,
            // and would again: dropped, not to hold back all that follows.
            for (const api::InstanceRef& indication : indications)
                handOff->dropped(indication->instanceName(), std::string("not handed on: ") + e.what());
        }
    }
};

Outbox::Outbox(api::base::AnyClassDefSession& store) : state(std::make_shared<State>(store)) {}

Outbox::~Outbox()
{
    close();
}

void Outbox::leave()
{
    std::deque<State::Group> left;
    api::SessionRef kept;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->store = nullptr;
        state->closing = true;
        left.swap(state->queue);
        kept = state->kept;
        state->kept.clear();
        state->changed.notify_all();
    }
    left.clear();
    kept.clear();
}

void Outbox::close()
{
    leave();
    CI_JoinableThread worker;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        worker.swap(state->worker);
    }
    if (!worker.joinable())
        return;
    // The session may go on the outbox's own thread, as it lets go of the
    // last indications.
    if (worker.isCurrent())
        worker.detach();
    else
        worker.join();
}

Outbox::Place Outbox::queue(api::Value::InstanceVector indications, uint64_t group, const api::ind::RaisedRef& raised)
{
    Place place;
    if (indications.empty())
        return place;
    std::vector<api::Value::InstanceVector> letGo;
    std::lock_guard<std::mutex> hold(state->lock);
    place.change = state->nextChange++;
    if (group == 0 || state->closing) {
        // Nothing stores them, or nothing here hands them on any more: the
        // caller does, in its place.
        place.own = std::move(indications);
        place.raised = raised;
        return place;
    }
    const std::size_t size = api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP;
    for (std::size_t from = 0; from < indications.size(); from += size) {
        State::Group g;
        const auto begin = indications.begin() + static_cast<std::ptrdiff_t>(from);
        const auto end = indications.begin() + static_cast<std::ptrdiff_t>(std::min(indications.size(), from + size));
        g.number = group + from / size;
        g.change = place.change;
        g.count = static_cast<std::size_t>(end - begin);
        // Behind a retry a group waits in the files alone.
        if (state->retryWaiting) {
            g.inFiles = true;
        } else {
            g.indications.assign(begin, end);
            if (raised)
                g.raised = raised->share();
        }
        state->queue.push_back(std::move(g));
    }
    if (state->retryWaiting && !state->kept)
        state->kept = indications.front()->getSession();
    state->start(state);
    // The caller's vector goes with the lock free, as a hand-on's does.
    letGo.push_back(std::move(indications));
    return place;
}

void Outbox::handOn(Place& place)
{
    if (place.change == 0)
        return;
    std::unique_lock<std::mutex> hold(state->lock);
    const uint64_t change = place.change;
    place.change = 0;
    if (place.own.empty()) {
        if (state->onWorker())
            return;
        // A source that changes faster than its listeners take it is held
        // back by what waits before it beside the change being handed on:
        // one large change (a job's end) holds back no caller after it.
        state->changed.wait(hold, [&] { return state->closing || state->heldBefore(change) <= QUEUED_MOST; });
        return;
    }
    // After what was stored before it; it passes a group that waits for a
    // retry, as nothing stored it behind that group.
    if (!state->onWorker())
        state->changed.wait(hold, [&] { return state->closing || !state->storedBefore(change); });
    hold.unlock();
    api::Value::InstanceVector own;
    own.swap(place.own);
    const api::ind::RaisedRef raised = place.raised;
    place.raised.clear();
    for (std::size_t from = 0; from < own.size(); from += api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP) {
        State::Group g;
        const auto begin = own.begin() + static_cast<std::ptrdiff_t>(from);
        const auto end = own.begin() + static_cast<std::ptrdiff_t>(
                                           std::min(own.size(), from + api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP));
        g.count = static_cast<std::size_t>(end - begin);
        State::handOnGroup(state, api::Value::InstanceVector(begin, end), 0, std::shared_ptr<HandOff::Line>(),
                           std::move(g), raised ? raised->share() : api::ind::Raised::ShareRef());
    }
}

void Outbox::drain()
{
    std::unique_lock<std::mutex> hold(state->lock);
    if (state->onWorker())
        return;
    // What waits for a retry stays in the files.
    state->changed.wait(hold, [this] {
        return state->closing || (!state->handing && (state->queue.empty() || state->retryWaiting));
    });
}

void Outbox::handOnKept()
{
    std::size_t count = 0;
    std::size_t groups = 0;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        if (state->store == nullptr || state->closing)
            return;
        // Indications are taken again: a retry need not wait.
        if (state->retryWaiting) {
            state->retryAt = Clock::now();
            state->backoff = RETRY_FIRST;
        }
        std::map<uint64_t, bool> known;
        for (const State::Group& g : state->queue)
            known[g.number] = true;
        for (const State::InFlight& f : state->inFlight)
            known[f.group.number] = true;
        for (auto& group : state->store->pendingAnnouncements()) {
            if (known.count(group.first) != 0 || group.second.empty())
                continue;
            State::Group g;
            g.number = group.first;
            g.change = 0;
            g.count = group.second.size();
            g.indications = std::move(group.second);
            g.fromFiles = true;
            // Before what was stored after it.
            auto at = std::find_if(state->queue.begin(), state->queue.end(),
                                   [&g](const State::Group& q) { return q.number > g.number; });
            count += g.count;
            ++groups;
            state->queue.insert(at, std::move(g));
        }
        state->start(state);
    }
    if (count != 0)
        log(blog::Severity_INFO, __LINE__,
            std::to_string(count) + " indications not handed on before were handed on again, in " +
                std::to_string(groups) + " groups");
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
