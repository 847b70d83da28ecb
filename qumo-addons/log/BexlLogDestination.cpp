#include "BexlLogDestination.h"

#include <cerrno>
#include <cstdlib>

#include "QumoConfigManager.h"
#include "com/vantor/pelk/bexl/log/Header.h"

namespace qumo {
namespace log {

namespace bl = com::vantor::pelk::bexl::log;

const char* const BexlLogDestination::CIMOM_MODULE_NAME = "com_vantor_pelk_bexl_log_module_CIMOM";
const char* const BexlLogDestination::_defaultLogDir = "log";
const char* const BexlLogDestination::_defaultLogFile = "cimomlog.txt";

namespace {

// The whole text as an unsigned decimal number; false for anything else.
bool readNumber(const std::map<std::string, std::string>& settings, const char* key,
                std::size_t& value)
{
    std::map<std::string, std::string>::const_iterator it = settings.find(key);
    if (it == settings.end() || it->second.empty() || it->second[0] == '-' ||
        it->second[0] == '+')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(it->second.c_str(), &end, 10);
    if (errno != 0 || end == it->second.c_str() || *end != '\0')
        return false;
    value = static_cast<std::size_t>(n);
    return true;
}

std::string setting(const std::map<std::string, std::string>& settings, const char* key,
                    const std::string& fallback)
{
    std::map<std::string, std::string>::const_iterator it = settings.find(key);
    return it != settings.end() ? it->second : fallback;
}

}  // namespace

BexlLogDestination::BexlLogDestination(const std::map<std::string, std::string>& settings)
{
    // The facade builds its destinations one after another at start-up.
    static bool _first = true;
    if (_first) {
        _module.reset(new bl::Module(CIMOM_MODULE_NAME, _logger));
        _logger.registerModule(*_module);
        _first = false;
    } else {
        _module.reset(new bl::Module("Module", _logger));
    }

    const WXNString base = QumoConfigManager::getPropertyBaseDir();
    const std::string dir = setting(
        settings, "dir", std::string(base.buffer() != nullptr ? base.buffer() : "") + _defaultLogDir);
    const std::string file = setting(settings, "filename", _defaultLogFile);
    _logger.setPath(dir + "/" + file);
    _logger.setOutputMask(bl::Mask_DATETIME | bl::Mask_SEVERITY | bl::Mask_THREADID |
                          bl::Mask_MODULENAME);
    _logger.setLocaltime(true);

    std::size_t number = 0;
    if (readNumber(settings, "maxSize", number))
        _logger.setMaxFileSize(number);
    if (readNumber(settings, "maxVersions", number))
        _logger.setMaxNumberOfFiles(number);
}

BexlLogDestination::~BexlLogDestination()
{
    if (_module->getName() == CIMOM_MODULE_NAME)
        _logger.unregisterModule(*_module);
}

void BexlLogDestination::log(const char* providerName, Severity severity, uint32_t,
                             const char* msg)
{
    const bl::Severity level = BexlLogDestination::severity(severity);
    if (!_module->isSeveritySatisfied(level))
        return;
    bl::Header record(level, __FILE__, __LINE__);
    std::ostream& os = record.os();
    os << (providerName != nullptr ? providerName : "") << ": ";
    // The facade doubles every '%' for printf-style destinations; this one
    // writes the text as it is.
    for (const char* p = msg != nullptr ? msg : ""; *p != '\0'; ++p) {
        os.put(*p);
        if (*p == '%' && p[1] == '%')
            ++p;
    }
    *_module += record;
}

ILogDestination::Severity BexlLogDestination::getSeverity() const
{
    return severity(_logger.getSeverity());
}

void BexlLogDestination::setSeverity(Severity value)
{
    _logger.setSeverity(severity(value));
}

bl::Severity BexlLogDestination::severity(Severity value)
{
    switch (value) {
    case LOGSEV_CRITICAL:
        return bl::Severity_FATAL;
    case LOGSEV_ERROR:
        return bl::Severity_ERROR;
    case LOGSEV_WARNING:
        return bl::Severity_WARNING;
    case LOGSEV_INFORMATION:
        return bl::Severity_INFO;
    case LOGSEV_TRACE:
        return bl::Severity_TRACE;
    default:
        return bl::Severity_NONE;
    }
}

ILogDestination::Severity BexlLogDestination::severity(bl::Severity value)
{
    switch (value) {
    case bl::Severity_TRACE:
    case bl::Severity_DEBUG:
        return LOGSEV_TRACE;
    case bl::Severity_INFO:
    case bl::Severity_NOTICE:
        return LOGSEV_INFORMATION;
    case bl::Severity_WARNING:
        return LOGSEV_WARNING;
    case bl::Severity_ERROR:
        return LOGSEV_ERROR;
    case bl::Severity_FATAL:
        return LOGSEV_CRITICAL;
    default:
        return LOGSEV_NONE;
    }
}

const char* BexlLogDestination::severity2char(Severity value)
{
    switch (value) {
    case LOGSEV_CRITICAL:
        return "C";
    case LOGSEV_ERROR:
        return "E";
    case LOGSEV_WARNING:
        return "W";
    case LOGSEV_INFORMATION:
        return "I";
    case LOGSEV_TRACE:
        return "T";
    default:
        return "?";
    }
}

}  // namespace log
}  // namespace qumo
