#include "Outbox.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <set>
#include <string>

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

// What the hand-offs share with the outbox: they may end on another
// thread, after the session has gone.
struct Outbox::State {
    std::mutex lock;
    api::base::AnyClassDefSession* store;
    std::set<uint64_t> onTheirWay;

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
};

Outbox::Outbox(api::base::AnyClassDefSession& store) : state(std::make_shared<State>(store)) {}

Outbox::~Outbox()
{
    close();
}

void Outbox::close()
{
    std::lock_guard<std::mutex> hold(state->lock);
    state->store = nullptr;
}

void Outbox::handOn(const api::Value::InstanceVector& indications, uint64_t group)
{
    // Each group of them handed on as it is stored, on its own: the first
    // reach a destination that sends on a thread of its own (a host's
    // drain) while the rest are matched, and each is marked handed on as
    // soon as it is.
    const std::size_t size = api::base::AnyClassDefSession::ANNOUNCEMENT_GROUP;
    for (std::size_t from = 0; from < indications.size(); from += size) {
        const auto begin = indications.begin() + static_cast<std::ptrdiff_t>(from);
        const auto end = indications.begin() + static_cast<std::ptrdiff_t>(std::min(indications.size(), from + size));
        handOnGroup(api::Value::InstanceVector(begin, end), group == 0 ? 0 : group + from / size);
    }
}

void Outbox::handOnGroup(const api::Value::InstanceVector& indications, uint64_t group)
{
    if (group != 0) {
        std::lock_guard<std::mutex> hold(state->lock);
        state->onTheirWay.insert(group);
    }
    const std::shared_ptr<State> shared = state;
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

void Outbox::handOnKept()
{
    std::vector<std::pair<uint64_t, api::Value::InstanceVector>> kept;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        if (state->store == nullptr)
            return;
        for (auto& group : state->store->pendingAnnouncements())
            if (state->onTheirWay.count(group.first) == 0)
                kept.push_back(std::move(group));
    }
    std::size_t count = 0;
    for (auto& group : kept) {
        for (api::InstanceRef& indication : group.second)
            indication = raisedAgain(indication);
        count += group.second.size();
        handOnGroup(group.second, group.first);
    }
    if (count != 0)
        log(blog::Severity_INFO, __LINE__,
            std::to_string(count) + " indications not handed on before were handed on again, in " +
                std::to_string(kept.size()) + " groups");
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
