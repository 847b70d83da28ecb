// com::vantor::pelk::tirsa::oopp::provider::IHostLifeLog: where the
// controllers tell, besides the library's own log, each death of a provider
// host and each restart: the log an administrator reads, which belongs to
// the process that runs the controllers (the server's main log). The server
// registers one (OOPPControllerImpl::setLifeLog); the library never reaches
// up for it.
//
// Called from the controllers' threads (watchdogs, request threads that
// notice a death) with a controller's lock held: an implementation must not
// call back into a controller, and should not block.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_IHOSTLIFELOG_H
#define COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_IHOSTLIFELOG_H

#include <string>

namespace com::vantor::pelk::tirsa::oopp::provider {

class IHostLifeLog {
public:
    virtual ~IHostLifeLog() = default;
    // One whole line; failure is true for a death or a failed restart.
    virtual void hostLine(bool failure, const std::string& text) = 0;
};

}  // namespace com::vantor::pelk::tirsa::oopp::provider

#endif
