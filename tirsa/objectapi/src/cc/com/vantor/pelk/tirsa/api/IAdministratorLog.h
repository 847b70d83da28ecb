// com::vantor::pelk::tirsa::api::IAdministratorLog: where the object layer
// tells, besides its own log, what an administrator must know of a
// session's stored state: a start that left out something the files held.
// It belongs to the process the administrator reads (the server's main log
// and its console); the server registers one (AdministratorLog::set), a
// provider host one that hands each line on to its server. The library
// never reaches up for it.
//
// Called from any thread, with a session's locks held: an implementation
// must not call back into a session, and should not block.
#ifndef COM_VANTOR_PELK_TIRSA_API_IADMINISTRATORLOG_H
#define COM_VANTOR_PELK_TIRSA_API_IADMINISTRATORLOG_H

#include <string>

namespace com::vantor::pelk::tirsa::api {

class IAdministratorLog {
public:
    virtual ~IAdministratorLog() = default;
    // One whole line, an error.
    virtual void errorLine(const std::string& text) = 0;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
