#include "com/vantor/pelk/tirsa/api/Session.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrack;

const char* const Session::CLASS_NAME = "Session";

namespace {

[[noreturn]] void throwClassNotFound(const std::string& fq_name)
{
    throw Exception(0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_INVALID_CLASS, 0, 0,
                    "Class \"" + fq_name + "\" not found.");
}

}  // namespace

Session::~Session() {}

void Session::stopBackgroundWork() {}

void Session::resumeIndications() {}

const ClassDef& Session::getClass(const std::string& fq_name) const
{
    StackTrack mark("getClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const ClassDef* found = findClass(fq_name);
    if (found == nullptr)
        throwClassNotFound(fq_name);
    return *found;
}

const ClassDef& Session::getClass(const std::string& name, const std::string& ns_name) const
{
    StackTrack mark("getClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const ClassDef* found = findClass(name, ns_name);
    if (found == nullptr)
        throwClassNotFound(ClassDef::getFqName(name, ns_name));
    return *found;
}

SessionRef Session::getSession(const std::string& sessionId,
                               const bexl::io::Properties& configData)
{
    StackTrack mark("getSession()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return MetaSession::getMetaSession().getSession(sessionId, configData);
}

bool Session::releaseSessions(bool shutdown)
{
    StackTrack mark("releaseSessions()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return MetaSessionManager::getMetaSession().releaseSessions(shutdown);
}

}  // namespace com::vantor::pelk::tirsa::api
