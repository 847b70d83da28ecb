// WexaTraceStrings: the process-wide names of the trace and log vocabulary
// (severity and verbosity names, log mode and facility values, the trace
// configuration document's element names, the default log size, file-name
// endings and month abbreviations). Built when the library is loaded and
// never changed afterwards, so any thread may read them.
#ifndef WEXATRACESTRINGS_H
#define WEXATRACESTRINGS_H

#include "WXNString.h"

class WexaTraceStrings {
public:
    static const WXNString WEXATRACE;
    static const WXNString WEXAPOS;
    static const WXNString MODE;
    static const WXNString WEXA_TRACE_ENABLED;
    static const WXNString WEXA_TRACE_DISABLED;
    static const WXNString LOGGING_FACILITY;
    static const WXNString WEXA_TRACE_ALL;
    static const WXNString CONSOLE;
    static const WXNString TRACE_FILE;
    static const WXNString SEVERITY;
    static const WXNString WEXA_NO_SEVERITY_STRING;
    static const WXNString WEXA_CRITICAL_STRING;
    static const WXNString WEXA_ERROR_STRING;
    static const WXNString WEXA_WARNING_STRING;
    static const WXNString WEXA_INFORMATION_STRING;
    static const WXNString WEXA_TRACE_STRING;
    static const WXNString VERBOSITY;
    static const WXNString WEXA_NO_VERBOSITY_STRING;
    static const WXNString WEXA_DEBUG_LOW_STRING;
    static const WXNString WEXA_DEBUG_MEDIUM_STRING;
    static const WXNString WEXA_DEBUG_HIGH_STRING;
    static const WXNString CURRENTPOS;
    static const WXNString MAXSIZE;
    // Default maximum size of a log file in bytes.
    static const WXNString MAXSIZE_STRING;
    static const WXNString CONFIGFILEEXT;
    static const WXNString TRACEFILEEXT;
    static const WXNString POSFILEEXT;
    static const WXNString WEXA_TRACE_FILE_STRING;
    static const WXNString WEXA_CONSOLE_LOG_STRING;
    // Index 0 is January.
    static const WXNString month[12];
    static const WXNString WEXA_SPACE;
    static const char WEXA_SPACE_BYTE = ' ';
    static const WXNString WEXA_XML_OPEN_TAG;
    static const WXNString WEXA_XML_CLOSE_TAG;
    static const WXNString WEXA_XML_SLASH_TAG;
    static const WXNString WEXA_NEW_LINE;
    static const WXNString WEXA_LINE_SEPARATOR;
    static const WXNString WEXA_UNKNOWN_STRING;
};

#endif
