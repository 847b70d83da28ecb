#include "com/vantor/pelk/tirsa/api/AdministratorLog.h"

#include <mutex>

namespace com::vantor::pelk::tirsa::api {

namespace {

std::mutex registered;

// Never destroyed: at exit the log registered may be of a library
// unloaded before, or have a thread of its own on its way.
std::shared_ptr<IAdministratorLog>& current()
{
    static std::shared_ptr<IAdministratorLog>* const log = new std::shared_ptr<IAdministratorLog>();
    return *log;
}

}  // namespace

void AdministratorLog::set(const std::shared_ptr<IAdministratorLog>& log)
{
    std::shared_ptr<IAdministratorLog> before;
    std::lock_guard<std::mutex> hold(registered);
    before.swap(current());
    current() = log;
}

void AdministratorLog::clear(const IAdministratorLog* log)
{
    std::shared_ptr<IAdministratorLog> gone;
    std::lock_guard<std::mutex> hold(registered);
    if (current().get() == log)
        gone.swap(current());
}

void AdministratorLog::error(const std::string& text)
{
    std::shared_ptr<IAdministratorLog> log;
    {
        std::lock_guard<std::mutex> hold(registered);
        log = current();
    }
    if (log)
        log->errorLine(text);
}

}  // namespace com::vantor::pelk::tirsa::api
