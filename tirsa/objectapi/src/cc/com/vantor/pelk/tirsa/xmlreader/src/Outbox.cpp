#include "Outbox.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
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

}  // namespace

// What the hand-offs and the outbox's thread share with the outbox: they
// may end on another thread, after the session has gone.
struct Outbox::State {
    // A change's indications, stored from its first group on.
    struct Queued {
        api::Value::InstanceVector indications;
        uint64_t group;
    };

    std::mutex lock;
    api::base::AnyClassDefSession* store;
    std::set<uint64_t> onTheirWay;
    std::condition_variable changed;
    std::deque<Queued> queue;
    std::size_t queued = 0;
    // Of them, the change being handed on now.
    std::size_t handingCount = 0;
    bool handing = false;
    bool closing = false;
    std::thread worker;

    explicit State(api::base::AnyClassDefSession& s) : store(&s) {}

    void settle(uint64_t group, std::size_t count, bool taken)
    {
        std::lock_guard<std::mutex> hold(lock);
        onTheirWay.erase(group);
        if (store == nullptr)
            return;
        if (taken) {
            if (group != 0)
                store->handedOn(group);
            return;
        }
        if (group != 0)
            log(blog::Severity_WARNING, __LINE__,
                std::to_string(count) + " indications of " + store->getConfigInstanceId() +
                    " were not taken on their way on; kept, to be handed on when indications are taken again");
        else
            log(blog::Severity_WARNING, __LINE__,
                std::to_string(count) + " indications of " + store->getConfigInstanceId() +
                    " were not taken on their way on, and are lost: nothing stored them");
    }

    bool idle() const { return queue.empty() && !handing; }
    bool onWorker() const { return worker.get_id() == std::this_thread::get_id(); }

    // Under the lock: queued behind what waits, each of its groups on its
    // way from now on.
    void enqueue(const std::shared_ptr<State>& self, Queued change)
    {
        const std::size_t size = api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP;
        for (std::size_t from = 0; from < change.indications.size(); from += size)
            onTheirWay.insert(change.group + from / size);
        queued += change.indications.size();
        queue.push_back(std::move(change));
        if (!worker.joinable())
            worker = std::thread(&State::work, self);
        changed.notify_all();
    }

    static void work(std::shared_ptr<State> self)
    {
        State& s = *self;
        std::unique_lock<std::mutex> hold(s.lock);
        for (;;) {
            s.changed.wait(hold, [&s] { return s.closing || !s.queue.empty(); });
            if (s.closing)
                return;
            Queued next = std::move(s.queue.front());
            s.queue.pop_front();
            s.handing = true;
            s.handingCount = next.indications.size();
            // What waits behind this one may have room now.
            s.changed.notify_all();
            hold.unlock();
            try {
                handOnGroups(self, next.indications, next.group);
            } catch (const std::exception& e) {
                // Not marked: what is stored of them goes at the next start.
                log(blog::Severity_ERROR, __LINE__, std::string("indications not handed on: ") + e.what());
            }
            const std::size_t count = next.indications.size();
            // The last counts of the indications, and of the session, may be
            // ours: let go outside the lock.
            next.indications.clear();
            hold.lock();
            s.queued -= count;
            s.handingCount = 0;
            s.handing = false;
            s.changed.notify_all();
        }
    }

    static void handOnGroups(const std::shared_ptr<State>& self, const api::Value::InstanceVector& indications,
                             uint64_t group)
    {
        // Each group of them handed on as it is stored, on its own: the first
        // reach a destination that sends on a thread of its own (a host's
        // drain) while the rest are matched, and each is marked handed on as
        // soon as it is.
        const std::size_t size = api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP;
        for (std::size_t from = 0; from < indications.size(); from += size) {
            const auto begin = indications.begin() + static_cast<std::ptrdiff_t>(from);
            const auto end =
                indications.begin() + static_cast<std::ptrdiff_t>(std::min(indications.size(), from + size));
            handOnGroup(self, api::Value::InstanceVector(begin, end), group == 0 ? 0 : group + from / size);
        }
    }

    static void handOnGroup(const std::shared_ptr<State>& self, const api::Value::InstanceVector& indications,
                            uint64_t group)
    {
        if (group != 0) {
            std::lock_guard<std::mutex> hold(self->lock);
            self->onTheirWay.insert(group);
        }
        const std::shared_ptr<State> shared = self;
        const std::size_t count = indications.size();
        api::ind::HandOffRef handOff(
            new api::ind::HandOff([shared, group, count](bool taken) { shared->settle(group, count, taken); }));
        try {
            api::ind::IndicationQueue::sendAll(indications, handOff);
        } catch (const std::exception& e) {
            handOff->refuse();
            log(blog::Severity_ERROR, __LINE__, std::string("indications not handed on: ") + e.what());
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
    std::deque<State::Queued> left;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->store = nullptr;
        state->closing = true;
        left.swap(state->queue);
        state->queued = 0;
        state->changed.notify_all();
    }
    left.clear();
}

void Outbox::close()
{
    leave();
    std::thread worker;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        worker.swap(state->worker);
    }
    if (!worker.joinable())
        return;
    // The session may go on the outbox's own thread, as it lets go of the
    // last indications.
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();
    else
        worker.join();
}

void Outbox::handOn(api::Value::InstanceVector indications, uint64_t group)
{
    if (indications.empty())
        return;
    std::unique_lock<std::mutex> hold(state->lock);
    if (group == 0 || state->closing || state->onWorker()) {
        // Nothing keeps them but the caller: handed on before it goes on,
        // after what came before.
        if (!state->onWorker())
            state->changed.wait(hold, [this] { return state->closing || state->idle(); });
        hold.unlock();
        State::handOnGroups(state, indications, group);
        return;
    }
    // A source that changes faster than its listeners take it is held back
    // by what waits behind the change being handed on: one large change (a
    // job's end) holds back no caller that comes after it.
    state->changed.wait(hold, [this] {
        return state->closing || state->queued - state->handingCount <= QUEUED_MOST;
    });
    state->enqueue(state, State::Queued{std::move(indications), group});
}

void Outbox::drain()
{
    std::unique_lock<std::mutex> hold(state->lock);
    if (state->onWorker())
        return;
    state->changed.wait(hold, [this] { return state->closing || state->idle(); });
}

void Outbox::handOnKept()
{
    std::vector<std::pair<uint64_t, api::Value::InstanceVector>> kept;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        if (state->store == nullptr)
            return;
        for (auto& group : state->store->pendingAnnouncements())
            if (state->onTheirWay.insert(group.first).second)
                kept.push_back(std::move(group));
    }
    std::size_t count = 0;
    for (auto& group : kept) {
        for (api::InstanceRef& indication : group.second)
            indication = raisedAgain(indication);
        count += group.second.size();
    }
    {
        std::lock_guard<std::mutex> hold(state->lock);
        if (state->closing)
            return;
        for (auto& group : kept)
            state->enqueue(state, State::Queued{std::move(group.second), group.first});
    }
    if (count != 0)
        log(blog::Severity_INFO, __LINE__,
            std::to_string(count) + " indications not handed on before were handed on again, in " +
                std::to_string(kept.size()) + " groups");
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
