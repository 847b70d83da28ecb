#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"

#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/sys/DynLibrary.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/Context.h"
#include "com/vantor/pelk/bexl/type/ContextScope.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/base/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/src/ApiLog.h"

namespace com::vantor::pelk::tirsa::api::base {

namespace bl = bexl::log;
using bexl::mem::RcoRef;
using bexl::mem::RefCntObject;
using bexl::type::ContainerContext;
using bexl::type::ContextScope;

const char* const SessionManager::CLASS_NAME = "SessionManager";

namespace {

// The guard's key; not carried into threads started from this one.
uint32_t local_context_key()
{
    static const uint32_t key = bexl::type::Context::allocateKey(0);
    return key;
}

bl::Module& baseModule()
{
    static bl::Module& module =
        bl::Module::getInstance(NAMESPACE_NAME, bl::GET_BEXL_LOG_LOGGER_VAR());
    return module;
}

// Counted but not atomic: it only ever sits in one thread's context at a
// time per guard, and lives to process exit.
class SessionContextMarker : public RefCntObject {
public:
    SessionContextMarker() : RefCntObject(true, false) {}
};

}  // namespace

RcoRef<RefCntObject> sessionContextFactory(const RcoRef<ContainerContext>&, uint32_t, uint64_t)
{
    static const RcoRef<RefCntObject> marker(new SessionContextMarker);
    return marker;
}

SessionManager::SessionManager() {}

SessionManager::~SessionManager() {}

std::string SessionManager::managerName(const EntryRef& ent)
{
    return ent->library()->name() + "!" + ent->name();
}

SessionRef SessionManager::acquireSession(const std::string& sessionId,
                                          const bexl::io::Properties& configData)
{
    bexl::sys::StackTrack mark("acquireSession()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const SessionMap::iterator found = sessions.find(sessionId);
    if (found != sessions.end())
        return found->second;
    const SessionRef made = getSession(sessionId, configData);
    return sessions.emplace(sessionId, made).first->second;
}

void SessionManager::releaseSession(const ConstSessionRef& session, uint32_t max_refs)
{
    bexl::sys::StackTrack mark("releaseSession()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!session)
        return;
    if (session->refCount(true) > max_refs)
        return;
    ContextScope guard(&sessionContextFactory, &ContextScope::opRemove, local_context_key(), 0,
                       ContainerContext::current());
    if (!guard.active())
        return;
    const std::string instanceId = session->getConfigInstanceId();
    const SessionMap::iterator found = sessions.find(instanceId);
    if (found == sessions.end())
        return;
    const std::string sessionName = session->instanceName();
    logTo(baseModule(), bl::Severity_DEBUG, __FILE__, __LINE__,
          [&](std::ostream& os) { os << "Releasing Session " << sessionName; });
    try {
        // A session given back holds no live subscription any more.
        Session::InstanceIteratorRef cached = session->getCachedInstances(
            CIM_IndicationSubscription::classDef(), PropertySet::EMPTY);
        while (cached.get() != nullptr && cached->hasNext()) {
            const InstanceRef instance = cached->next();
            dynamic_cast<CIM_IndicationSubscription&>(*instance).setSubscriptionState(
                CIM_IndicationSubscription::kSubscriptionState_Disabled);
        }
    } catch (...) {
        logTo(baseModule(), bl::Severity_ERROR, __FILE__, __LINE__, [&](std::ostream& os) {
            os << "Unknown exception caught while trying to disable indications. instanceId: "
               << instanceId << ", sessionName: " << sessionName;
        });
    }
    try {
        sessions.erase(found);
    } catch (...) {
        logTo(baseModule(), bl::Severity_ERROR, __FILE__, __LINE__, [&](std::ostream& os) {
            os << "Unknown exception caught while trying to delete session. instanceId: "
               << instanceId << ", sessionName: " << sessionName;
        });
    }
}

bool SessionManager::releaseSessions(uint32_t max_refs)
{
    bexl::sys::StackTrack mark("releaseSessions()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    {
        ContextScope guard(&sessionContextFactory, &ContextScope::opRemove, local_context_key(),
                           0, ContainerContext::current());
        if (!guard.active())
            return sessions.empty();
    }
    // The entry's own reference is passed, so the count is not raised; the
    // iterator moves on first because the entry may be erased.
    for (SessionMap::iterator it = sessions.begin(); it != sessions.end();) {
        const SessionRef& session = (it++)->second;
        releaseSession(session, max_refs);
    }
    return sessions.empty();
}

}  // namespace com::vantor::pelk::tirsa::api::base
