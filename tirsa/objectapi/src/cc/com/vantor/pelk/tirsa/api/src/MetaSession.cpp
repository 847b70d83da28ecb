#include "com/vantor/pelk/tirsa/api/MetaSession.h"

#include "Exceptions.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"

namespace com::vantor::pelk::tirsa::api {

const char* const MetaSession::CLASS_NAME = "MetaSession";
const char* const MetaSessionManager::CLASS_NAME = "MetaSessionManager";

MetaSession::~MetaSession() {}

MetaSession& MetaSession::getMetaSession()
{
    return MetaSessionManager::getMetaSession();
}

// Never destroyed: session references held by other static objects release
// through it at process exit.
MetaSessionManager& MetaSessionManager::getMetaSession()
{
    static MetaSessionManager* const registry = new MetaSessionManager;
    return *registry;
}

SessionRef MetaSessionManager::findSession(const std::string&, Filter::Filters,
                                           Flag::Flags) const
{
    return SessionRef();
}

InstanceRef MetaSessionManager::getInstance(const std::string& name, const PropertySet&) const
{
    bexl::sys::StackTrack mark("getInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Exceptions::throwObjectNotFound(name);
}

SessionRef MetaSessionManager::getSession(const std::string& sessionId,
                                          const bexl::io::Properties&)
{
    bexl::sys::StackTrack mark("getSession()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Exceptions::throwObjectNotFound(sessionId);
}

bool MetaSessionManager::releaseSessions(bool)
{
    return true;
}

}  // namespace com::vantor::pelk::tirsa::api
