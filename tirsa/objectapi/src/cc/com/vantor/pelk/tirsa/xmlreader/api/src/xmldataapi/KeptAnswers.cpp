#include "KeptAnswers.h"

#include <functional>
#include <mutex>
#include <tuple>
#include <utility>

#include "Instance/Instance.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

Signature signatureOf(Session& session)
{
    const std::hash<std::string> hash;
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    session.getXMLClassVector().read([&](const std::vector<XMLClass>& classes) {
        mix(classes.size());
        for (const XMLClass& group : classes) {
            const std::vector<XMLInstance>& records = group.GetXMLInstanceVector();
            mix(hash(group.GetClassName()));
            mix(records.size());
            if (!records.empty())
                mix(hash(records.back().GetInstanceName()));
        }
    });
    Signature out;
    out.list = h;
    out.smis80 = Session::isSmis80version();
    out.v2 = Session::isV2Supported();
    return out;
}

AnswerStamp stampOf(Session& session)
{
    AnswerStamp stamp;
    // The counts first: a change after them shows in the second stamp.
    stamp.idMap = session.instIDMapChanges();
    stamp.relations = session.relationChanges();
    stamp.values = xmlreader::Instance::valueChanges();
    stamp.persist = Session::getPersistOperation();
    stamp.cache = session.cachedInstancesChanges();
    std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
    stamp.signature = signatureOf(session);
    return stamp;
}

bool AnswerKey::operator<(const AnswerKey& other) const
{
    return std::tie(references, source, assocClass, resultClass, role, resultRole, constraints) <
           std::tie(other.references, other.source, other.assocClass, other.resultClass, other.role,
                    other.resultRole, other.constraints);
}

AnswerKey answerKey(bool references, const tapi::ConstInstanceRef& source,
                    const tapi::ClassDef& assocClass, const tapi::ClassDef& resultClass,
                    const std::string& role, const std::string& resultRole,
                    const tapi::PropertySet& constraints)
{
    AnswerKey key;
    key.references = references;
    key.source = source.get();
    key.assocClass = &assocClass;
    key.resultClass = &resultClass;
    key.role = role;
    key.resultRole = resultRole;
    CI_AutoPtr_U<tapi::ConstPropertyIterator> all = constraints.getAll();
    while (all->hasNext()) {
        const tapi::Property& p = all->next();
        const std::string text = p.toString();
        key.constraints += std::to_string(text.size());
        key.constraints += ':';
        key.constraints += text;
    }
    return key;
}

std::shared_ptr<const KeptAnswers::Kept> KeptAnswers::find(const AnswerKey& key) const
{
    const auto at = answers.find(key);
    return at == answers.end() ? nullptr : at->second;
}

void KeptAnswers::keep(const AnswerKey& key, std::shared_ptr<const Kept> answer)
{
    const std::size_t size = answer->members.size();
    // The counts only grow: an answer of another state is never served
    // again, and would hold instances the session may have let go. Every
    // answer kept is of one state, since each keep drops the others, so
    // one comparison tells whether all of them go: a scan per keep made a
    // walk over every end of an association quadratic.
    if (!answers.empty() && !(answers.begin()->second->stamp == answer->stamp)) {
        answers.clear();
        order.clear();
        members = 0;
    }
    if (size > MAX_KEPT_MEMBERS)
        return;
    const auto at = answers.find(key);
    if (at != answers.end()) {
        members -= at->second->members.size();
        at->second = std::move(answer);
        members += size;
        return;
    }
    while (!order.empty() && (members + size > MAX_KEPT_MEMBERS || answers.size() >= MAX_KEPT_ANSWERS)) {
        const auto oldest = answers.find(order.front());
        if (oldest != answers.end()) {
            members -= oldest->second->members.size();
            answers.erase(oldest);
        }
        order.pop_front();
    }
    answers.emplace(key, std::move(answer));
    order.push_back(key);
    members += size;
}

bool Keeping::add(const tapi::InstanceRef& instance)
{
    const bool taken = out.add(instance);
    if (!taken)
        refused = true;
    members.push_back(instance);
    return taken;
}

bool serveKept(Session& session, const AnswerKey& key, tapi::InstanceCollector& out)
{
    std::shared_ptr<const KeptAnswers::Kept> kept;
    {
        std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
        const std::shared_ptr<KeptAnswers>& answers = keptAnswersOf(session);
        if (answers)
            kept = answers->find(key);
    }
    if (!kept || !(kept->stamp == stampOf(session)))
        return false;
    for (const tapi::InstanceRef& member : kept->members)
        out.add(member);
    return true;
}

void keepAnswer(Session& session, const AnswerKey& key, const AnswerStamp& before,
                const tapi::ConstInstanceRef& source, Keeping& keeping)
{
    if (keeping.refused || !(stampOf(session) == before))
        return;
    auto made = std::make_shared<KeptAnswers::Kept>();
    made->stamp = before;
    made->source = source;
    made->members.swap(keeping.members);
    std::lock_guard<std::recursive_mutex> hold(session.getClassLock());
    std::shared_ptr<KeptAnswers>& answers = keptAnswersOf(session);
    if (!answers)
        answers = std::make_shared<KeptAnswers>();
    answers->keep(key, std::move(made));
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
