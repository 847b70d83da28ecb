// com::vantor::pelk::tirsa::api::AdministratorLog: the process's
// IAdministratorLog, registered by the process that has one. Any thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_ADMINISTRATORLOG_H
#define COM_VANTOR_PELK_TIRSA_API_ADMINISTRATORLOG_H

#include <memory>
#include <string>

#include "com/vantor/pelk/tirsa/api/IAdministratorLog.h"

namespace com::vantor::pelk::tirsa::api {

class AdministratorLog {
public:
    // From now on the lines go to log, in place of the one before.
    static void set(const std::shared_ptr<IAdministratorLog>& log);
    // Unregisters log if it is the one registered.
    static void clear(const IAdministratorLog* log);
    // The line to the log registered; nothing without one (the caller has
    // written it to its own log).
    static void error(const std::string& text);
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
