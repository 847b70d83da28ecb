#include "Outbox.h"

#include <exception>
#include <mutex>
#include <set>
#include <string>

#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationBase.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;

void log(blog::Severity severity, unsigned line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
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
    if (indications.empty())
        return;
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
        for (const api::InstanceRef& indication : group.second) {
            // Raised again under the identifier it was first raised with.
            if (auto* again = dynamic_cast<api::ind::IndicationBase*>(indication.get()))
                again->keepIdentifier(indication->getProperty("IndicationIdentifier").getValue().getString());
        }
        count += group.second.size();
        handOn(group.second, group.first);
    }
    if (count != 0)
        log(blog::Severity_INFO, __LINE__,
            std::to_string(count) + " indications not handed on before were handed on again, in " +
                std::to_string(kept.size()) + " groups");
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
