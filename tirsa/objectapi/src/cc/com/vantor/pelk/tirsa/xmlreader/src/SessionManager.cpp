#include "Session.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"

namespace com::vantor::pelk::tirsa::xmlreader {

SessionManager::~SessionManager() = default;

api::SessionRef SessionManager::getSession(const std::string& instanceId,
                                           const bexl::io::Properties& config)
{
    bexl::sys::StackTrack track("getSession()", api::base::SessionManager::CLASS_NAME,
                                NAMESPACE_NAME, __LINE__);
    return api::SessionRef(new Session(instanceId, config));
}

}  // namespace com::vantor::pelk::tirsa::xmlreader

extern "C" com::vantor::pelk::tirsa::api::base::SessionManager*
com_vantor_pelk_tirsa_xmlreader_SessionManager()
{
    return new com::vantor::pelk::tirsa::xmlreader::SessionManager;
}
