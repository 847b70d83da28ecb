// qumo::log::ILogDestination: where the log facade hands its lines. The
// built-in file destination and destination plug-ins implement it; a
// destination is deleted through this interface by whoever owns it.
// Implementations need no lock of their own: the facade calls each
// destination from one thread at a time.
#ifndef ILOGDESTINATION_H
#define ILOGDESTINATION_H

#include <stdint.h>

namespace qumo {
namespace log {

class ILogDestination {
public:
    // Same numbers as WexaTraceLog::Severity; a lower number is more severe.
    // A fixed type, so that a number outside the list stays a value the code can refuse.
    enum Severity : int {
        LOGSEV_NONE = -1,
        LOGSEV_CRITICAL = 0,
        LOGSEV_ERROR = 1,
        LOGSEV_WARNING = 2,
        LOGSEV_INFORMATION = 3,
        LOGSEV_TRACE = 4
    };

    virtual ~ILogDestination() {}

    // One entry; elapsedTime in milliseconds (0: none). msg reaches the
    // destination with every '%' doubled.
    virtual void log(const char* providerName, Severity severity, uint32_t elapsedTime,
                     const char* msg) = 0;
    virtual Severity getSeverity() const = 0;
    virtual void setSeverity(Severity severity) = 0;
    // Empties the log's storage; 0 on success.
    virtual int truncateFile() { return 0; }
};

} // namespace log
} // namespace qumo

#endif
