#include "Logger.h"

#include <time.h>

#include "BexlLogDestination.h"
#include "WXNLogTimeStamp.h"
#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace qumo {
namespace log {

namespace bl = com::vantor::pelk::bexl::log;

void Logger::registerModule(const Module& module)
{
    bl::Write* global = dynamic_cast<bl::Write*>(&bl::GET_BEXL_LOG_LOGGER_VAR());
    if (global == nullptr) {
        reportFailure(module,
                      "Unexpected error: Failed to register CIMOM logger module: "
                      "GET_BEXL_LOG_LOGGER_VAR() didn't return a Write instance");
        return;
    }
    global->registerModule(module);
}

void Logger::unregisterModule(const Module& module)
{
    bl::Write* global = dynamic_cast<bl::Write*>(&bl::GET_BEXL_LOG_LOGGER_VAR());
    if (global == nullptr) {
        reportFailure(module,
                      "Unexpected error: Failed to unregister CIMOM logger module: "
                      "GET_BEXL_LOG_LOGGER_VAR() didn't return a Write instance");
        return;
    }
    global->unregisterModule(module);
}

void Logger::reportFailure(const Module& module, const char* text)
{
    Header record(bl::Severity_ERROR, __FILE__, __LINE__);
    record.os() << text << "\n";
    log(module, record, false);
}

std::string Logger::_getDateTime()
{
    std::string stamp;
    WXNLogTimeStamp::append(stamp);
    return stamp;
}

std::string Logger::_getDateTime(long t) const
{
    time_t when = t != 0 ? static_cast<time_t>(t) : ::time(nullptr);
    struct tm parts;
    if ((getLocaltime() ? ::localtime_r(&when, &parts) : ::gmtime_r(&when, &parts)) == nullptr)
        return std::string();
    char text[64];
    return std::string(text, ::strftime(text, sizeof text, "%d-%b-%Y %H:%M:%S", &parts));
}

std::string Logger::format(const Module&, const Header& header)
{
    std::string prefix = _getDateTime();
    prefix += " -";
    // As the built-in server log: the identifier as a 32-bit unsigned number.
    prefix += std::to_string(static_cast<uint32_t>(header.getThread()));
    prefix += "-";
    prefix += BexlLogDestination::severity2char(
        BexlLogDestination::severity(header.getSeverityId()));
    prefix += "- ";
    return prefix;
}

}  // namespace log
}  // namespace qumo
