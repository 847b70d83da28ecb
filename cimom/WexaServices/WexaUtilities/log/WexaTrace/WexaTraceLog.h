// WexaTraceLog: the severity, verbosity and facility numbers of the trace
// vocabulary. Severities share their numbers with
// qumo::log::ILogDestination::Severity and pass between the two unchanged.
#ifndef WEXATRACELOG_H
#define WEXATRACELOG_H

class WexaTraceLog {
public:
    enum Severity {
        WEXA_NO_SEVERITY = -1,
        WEXA_CRITICAL = 0,
        WEXA_ERROR = 1,
        WEXA_WARNING = 2,
        WEXA_INFORMATION = 3,
        WEXA_TRACE = 4
    };

    // Accepted with every line; changes nothing that is written.
    enum Verbosity {
        WEXA_NO_VERBOSITY = -1,
        WEXA_DEBUG_LOW = 0,
        WEXA_DEBUG_MEDIUM = 1,
        WEXA_DEBUG_HIGH = 2
    };

    enum LoggingFacility {
        WEXA_TRACE_FILE = 0,
        WEXA_CONSOLE_LOG = 1,
        FACILITY_MAXCOUNT = 2
    };
};

#endif
