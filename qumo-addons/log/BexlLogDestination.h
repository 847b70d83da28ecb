// qumo::log::BexlLogDestination: a destination of the server's log facade
// that writes one server log through the foundation library's logging:
// its own writer (file, size limit, copies) and a log module. The first
// destination of the process names its module CIMOM_MODULE_NAME and makes
// it known to the foundation's default logger; later ones use a private
// module named "Module".
//
// Ownership: getLogDestination returns a new destination, which the facade
// owns. Thread-safety: log may run on any thread (the writer serialises
// lines); the facade builds destinations one after another at start-up.
#ifndef QUMO_LOG_BEXLLOGDESTINATION_H
#define QUMO_LOG_BEXLLOGDESTINATION_H

#include <map>
#include <memory>
#include <string>

#include "ILogDestination.h"
#include "Logger.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace qumo {
namespace log {

class BexlLogDestination : public ILogDestination {
public:
    static const char* const CIMOM_MODULE_NAME;  // "com_vantor_pelk_bexl_log_module_CIMOM"

    // Keys "dir", "filename", "maxSize", "maxVersions"; others are ignored.
    explicit BexlLogDestination(const std::map<std::string, std::string>& settings);
    ~BexlLogDestination() override;

    // providerName, ": " and msg as one line; the number is not used.
    void log(const char* providerName, Severity severity, uint32_t elapsedTime,
             const char* msg) override;
    Severity getSeverity() const override;
    void setSeverity(Severity severity) override;

    static com::vantor::pelk::bexl::log::Severity severity(Severity severity);
    static Severity severity(com::vantor::pelk::bexl::log::Severity severity);
    // "C", "E", "W", "I", "T", or "?".
    static const char* severity2char(Severity severity);

    // The writer, for inspection.
    const Logger& logger() const { return _logger; }
    const com::vantor::pelk::bexl::log::Module& module() const { return *_module; }

private:
    BexlLogDestination(const BexlLogDestination&);
    BexlLogDestination& operator=(const BexlLogDestination&);

    static const char* const _defaultLogDir;   // "log"
    static const char* const _defaultLogFile;  // "cimomlog.txt"

    std::unique_ptr<com::vantor::pelk::bexl::log::Module> _module;
    Logger _logger;
};

}  // namespace log
}  // namespace qumo

#endif
