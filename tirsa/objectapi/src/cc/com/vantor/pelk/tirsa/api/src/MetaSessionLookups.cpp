// Lookups across every visible registered session. Only the base scan
// takes the registry lock; the sessions are asked outside it, on the
// references taken.
#include <set>

#include "Exceptions.h"
#include "RegistryLock.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrack;
using bexl::type::StringOps;

namespace {

MetaSession::Flag::Flags withFlag(MetaSession::Flag::Flags flag, int bit, bool on)
{
    const int f = on ? (flag | bit) : (flag & ~bit);
    return MetaSession::Flag::Flags(f);
}

bool has(MetaSession::Flag::Flags flag, MetaSession::Flag::Flags bit)
{
    return (flag & bit) != 0;
}

// Everything the iterator yields, into the collector.
void drain(Session::InstanceIteratorRef it, meta::InstanceVectorCollector& into)
{
    if (it.get() == nullptr)
        return;
    while (it->hasNext())
        into.add(it->next());
}

// The sessions that keep accepts, in order, until stop says so after one.
template <class Keep, class Stop>
MetaSession::SessionVectorRef keepWhere(const MetaSession::SessionVector& all, Keep keep,
                                        Stop stop)
{
    MetaSession::SessionVectorRef kept(new MetaSession::SessionVector);
    for (const SessionRef& session : all) {
        if (!keep(*session))
            continue;
        kept->push_back(session);
        if (stop(kept->size()))
            break;
    }
    return kept;
}

// The class the session knows by the path, name alone searching every
// namespace of it.
const ClassDef* classIn(const Session& session, const std::string& key, bool byName)
{
    return byName ? session.findClass(key, true) : session.findClass(key);
}

}  // namespace

bool MetaSessionManager::applyFlags(std::size_t size, Flag::Flags flag) const
{
    if (has(flag, Flag::FindFirst))
        return size != 0;
    if (has(flag, Flag::ThrowIfMultiple) && size > 1)
        Exceptions::throwQueryFailed("size=" + std::to_string(size));
    return false;
}

MetaSession::SessionVectorRef MetaSessionManager::findSessions(const std::string& instanceId,
                                                               const std::string& providerId,
                                                               Flag::Flags flag) const
{
    SessionVectorRef found(new SessionVector);
    RegistryLock lock;
    if (maps.get() == nullptr || maps->empty())
        return found;
    if (!instanceId.empty() && !providerId.empty()) {
        std::string sid;
        composeSessionId(sid, instanceId, providerId, true, true);
        const auto entry = maps->find(sid);
        if (entry != maps->end() && !entry->second.isHidden())
            found->push_back(entry->second.heldSession());
        return found;
    }
    std::set<std::string> seen;
    for (const auto& entry : *maps) {
        if (entry.second.isHidden())
            continue;
        if (!instanceId.empty() || !providerId.empty()) {
            std::string inst;
            std::string prov;
            decomposeSessionId(entry.second.getSessionId(), inst, prov, false, false);
            if ((!providerId.empty() && prov != providerId) ||
                (!instanceId.empty() && inst != instanceId))
                continue;
        }
        if (!seen.insert(entry.second.getUniqId()).second)
            continue;
        found->push_back(entry.second.heldSession());
        if (applyFlags(found->size(), flag))
            break;
    }
    return found;
}

MetaSession::SessionVectorRef MetaSessionManager::allSessions() const
{
    return findSessions(std::string(), std::string(), Flag::None);
}

MetaSession::SessionVectorRef MetaSessionManager::findSessionsBySessionId(
    const std::string& sessionId, Flag::Flags flag) const
{
    std::string inst;
    std::string prov;
    decomposeSessionId(sessionId, inst, prov, false, false);
    return findSessions(inst, prov, flag);
}

MetaSession::SessionVectorRef MetaSessionManager::findSessionsBySessionName(
    const std::string& sessionName, Flag::Flags flag) const
{
    return keepWhere(
        *allSessions(), [&](const Session& s) { return s.instanceName() == sessionName; },
        [&](std::size_t n) { return applyFlags(n, flag); });
}

MetaSession::SessionVectorRef MetaSessionManager::findSessionsByNamespace(
    const std::string& namespace1, Flag::Flags flag) const
{
    const auto serves = [&](const Session& s) {
        Session::StringVector names;
        s.getNamespaces(names);
        for (const std::string& name : names) {
            if (StringOps::compareIgnoreCase(name, namespace1) == 0)
                return true;
        }
        return false;
    };
    return keepWhere(*allSessions(), serves, [&](std::size_t n) { return applyFlags(n, flag); });
}

MetaSessionManager::ClassDefSessionVectorRef MetaSessionManager::findClassDefSessionsByClass(
    const std::string& classPath, Flag::Flags flag) const
{
    std::string cls;
    std::string ns;
    std::string host;
    decomposeClassPath(classPath, cls, ns, host, true);
    const bool byName = !host.empty() || ns.empty();
    const std::string& key = byName ? cls : classPath;
    const SessionVectorRef all = allSessions();
    ClassDefSessionVectorRef found(new ClassDefSessionVector);
    for (const SessionRef& session : *all) {
        const ClassDef* def = classIn(*session, key, byName);
        if (def == nullptr)
            continue;
        found->push_back(ClassDefSession(session, def));
        if (applyFlags(found->size(), flag))
            break;
    }
    return found;
}

MetaSession::SessionVectorRef MetaSessionManager::findSessionsByClass(const std::string& classPath,
                                                                      Flag::Flags flag) const
{
    const ClassDefSessionVectorRef pairs = findClassDefSessionsByClass(classPath, flag);
    SessionVectorRef found(new SessionVector);
    for (const ClassDefSession& pair : *pairs)
        found->push_back(pair.first);
    return found;
}

MetaSession::SessionVectorRef MetaSessionManager::findSessionsByInstanceName(
    const std::string& instanceName, Flag::Flags flag, InstanceRef& instance,
    const PropertySet& constraints) const
{
    const SessionVectorRef all = allSessions();
    SessionVectorRef found(new SessionVector);
    const std::string cls = InstanceName::getClassName(instanceName);
    if (cls.empty())
        return found;
    for (const SessionRef& session : *all) {
        if (session->findClass(cls) == nullptr)
            continue;
        const InstanceRef got = session->findInstance(instanceName, constraints);
        if (!got)
            continue;
        found->push_back(session);
        if (!instance)
            instance = got;
        if (applyFlags(found->size(), flag))
            break;
    }
    return found;
}

MetaSession::SessionVectorRef MetaSessionManager::findSessions(const std::string& id,
                                                               Filter::Filters filter,
                                                               Flag::Flags flag) const
{
    StackTrack mark("findSessions()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (filter == Filter::None) {
        if (!id.empty())
            Exceptions::throwInvalidParam(id);
    } else if (id.empty()) {
        Exceptions::throwMissingParam("id");
    }
    SessionVectorRef found;
    std::string inst;
    std::string prov;
    switch (filter) {
    case Filter::None:
        found = allSessions();
        break;
    case Filter::InstanceId:
        decomposeSessionId(id, inst, prov, false, false);
        found = findSessionsBySessionId(inst, flag);
        break;
    case Filter::ProviderId: {
        const std::string withColon = id.find(':') == std::string::npos ? ":" + id : id;
        decomposeSessionId(withColon, inst, prov, false, false);
        if (prov.empty())
            prov = getProviderIdDefault();
        found = findSessionsBySessionId(":" + prov, flag);
        break;
    }
    case Filter::SessionId:
        found = findSessionsBySessionId(id, flag);
        break;
    case Filter::SessionName:
        found = findSessionsBySessionName(id, flag);
        break;
    case Filter::Class:
        found = findSessionsByClass(id, flag);
        break;
    case Filter::Namespace:
        found = findSessionsByNamespace(id, flag);
        break;
    case Filter::InstanceName: {
        InstanceRef scratch;
        found = findSessionsByInstanceName(id, flag, scratch, PropertySet::EMPTY);
        break;
    }
    default:
        Exceptions::throwInvalidParam("filter=" + std::to_string(static_cast<int>(filter)));
    }
    if (has(flag, Flag::ThrowIfNotFound) && found->empty())
        Exceptions::throwObjectNotFound(id.empty() ? std::string("session") : id);
    return found;
}

SessionRef MetaSessionManager::findSession(const std::string& id, Filter::Filters filter,
                                           Flag::Flags flag) const
{
    StackTrack mark("findSession()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const bool multipleIsError = has(flag, Flag::ThrowIfMultiple);
    const SessionVectorRef found =
        findSessions(id, filter, withFlag(flag, Flag::FindFirst, !multipleIsError));
    return found->empty() ? SessionRef() : found->front();
}

MetaSession::ClassDefSessionRef MetaSessionManager::findClass(const std::string& classPath) const
{
    StackTrack mark("findClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const ClassDefSessionVectorRef found =
        findClassDefSessionsByClass(classPath, Flag::FindFirst);
    if (found->empty())
        return ClassDefSessionRef(new ClassDefSession(SessionRef(), nullptr));
    return ClassDefSessionRef(new ClassDefSession(found->front()));
}

MetaSession::ClassDefSessionRef MetaSessionManager::getClass(const std::string& classPath) const
{
    StackTrack mark("getClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    ClassDefSessionRef found = findClass(classPath);
    if (found->second == nullptr || !found->first)
        Exceptions::throwInvalidClass(classPath.empty() ? std::string("classPath") : classPath);
    return found;
}

void MetaSessionManager::getNamespaces(Session::StringVector& namespaces) const
{
    StackTrack mark("getNamespaces()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const SessionVectorRef all = allSessions();
    std::set<std::string> added;
    for (const SessionRef& session : *all) {
        Session::StringVector names;
        session->getNamespaces(names);
        for (const std::string& name : names) {
            if (added.insert(name).second)
                namespaces.push_back(name);
        }
    }
}

Session::InstanceIteratorRef MetaSessionManager::getInstances(const ClassDef& type,
                                                              const PropertySet& constraints) const
{
    StackTrack mark("getInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    meta::InstanceVectorCollectorIterator* out = new meta::InstanceVectorCollectorIterator;
    Session::InstanceIteratorRef result(out);
    const SessionVectorRef sessions = findSessionsByClass(type.getFqName(), Flag::None);
    for (const SessionRef& session : *sessions)
        drain(session->getInstances(type, constraints), out->getCollector());
    out->setBegin();
    return result;
}

Session::InstanceIteratorRef MetaSessionManager::getInstances(const std::string& classPath,
                                                              const PropertySet& constraints) const
{
    StackTrack mark("getInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::string cls;
    std::string ns;
    std::string host;
    decomposeClassPath(classPath, cls, ns, host, true);
    const bool byName = !host.empty() || ns.empty();
    const std::string& key = byName ? cls : classPath;

    meta::InstanceVectorCollectorIterator* out = new meta::InstanceVectorCollectorIterator;
    Session::InstanceIteratorRef result(out);
    const SessionVectorRef all = allSessions();
    for (const SessionRef& session : *all) {
        const ClassDef* def = classIn(*session, key, byName);
        if (def == nullptr)
            continue;
        Session::InstanceIteratorRef it = session->getInstances(*def, constraints);
        if (it.get() == nullptr)
            continue;
        while (it->hasNext()) {
            InstanceRef instance = it->next();
            if (!host.empty() && instance) {
                std::string c;
                std::string n;
                std::string h;
                decomposeClassPath(InstanceName::getClassName(instance->instanceName()), c, n, h,
                                   true);
                if (!h.empty() && StringOps::compareIgnoreCase(h, host) != 0)
                    continue;
            }
            out->getCollector().add(instance);
        }
    }
    out->setBegin();
    return result;
}

namespace {

// The definition of a named class for s: its own, else any session's; the
// root given when the name is empty.
const ClassDef& classFor(const Session& s, const std::string& name, const ClassDef& root,
                         const MetaSession& registry)
{
    if (name.empty())
        return root;
    if (const ClassDef* own = s.findClass(name))
        return *own;
    return *registry.getClass(name)->second;
}

}  // namespace

Session::InstanceIteratorRef MetaSessionManager::getReferences(
    const ConstInstanceRef& instance, const std::string& remoteClass,
    const std::string& resultClass, const std::string& roleName,
    const PropertySet& constraints) const
{
    StackTrack mark("getReferences()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!instance)
        Exceptions::throwObjectNotFound("instance");
    const SessionRef s = instance->getSession();
    const ClassDef& remote = classFor(*s, remoteClass, Instance::classDef(), *this);
    const ClassDef& result = classFor(*s, resultClass, Association::classDef(), *this);
    return s->getReferences(instance, remote, result, roleName, constraints);
}

Session::InstanceIteratorRef MetaSessionManager::getAssociators(
    const ConstInstanceRef& instance, const std::string& assocClass,
    const std::string& resultClass, const std::string& roleName,
    const std::string& resultRoleName, const PropertySet& constraints) const
{
    StackTrack mark("getAssociators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!instance)
        Exceptions::throwObjectNotFound("instance");
    const SessionRef s = instance->getSession();
    const ClassDef& assoc = classFor(*s, assocClass, Association::classDef(), *this);
    const ClassDef& result = classFor(*s, resultClass, Instance::classDef(), *this);
    return s->getAssociators(instance, assoc, result, roleName, resultRoleName, constraints);
}

InstanceRef MetaSessionManager::findInstance(const std::string& name,
                                             const PropertySet& constraints) const
{
    StackTrack mark("findInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    InstanceRef found;
    findSessionsByInstanceName(name, Flag::FindFirst, found, constraints);
    return found;
}

InstanceRef MetaSessionManager::getInstance(const std::string& name,
                                            const PropertySet& constraints) const
{
    StackTrack mark("getInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    InstanceRef found = findInstance(name, constraints);
    if (!found)
        Exceptions::throwObjectNotFound(name);
    return found;
}

}  // namespace com::vantor::pelk::tirsa::api
