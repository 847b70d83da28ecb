#include "WexaTraceStrings.h"

const WXNString WexaTraceStrings::WEXATRACE("WEXATRACE");
const WXNString WexaTraceStrings::WEXAPOS("WEXAPOS");
const WXNString WexaTraceStrings::MODE("MODE");
const WXNString WexaTraceStrings::WEXA_TRACE_ENABLED("ENABLED");
const WXNString WexaTraceStrings::WEXA_TRACE_DISABLED("DISABLED");
const WXNString WexaTraceStrings::LOGGING_FACILITY("LOGGING_FACILITY");
const WXNString WexaTraceStrings::WEXA_TRACE_ALL("ALL");
const WXNString WexaTraceStrings::CONSOLE("CONSOLE");
const WXNString WexaTraceStrings::TRACE_FILE("TRACE_FILE");
const WXNString WexaTraceStrings::SEVERITY("SEVERITY");
const WXNString WexaTraceStrings::WEXA_NO_SEVERITY_STRING("WEXA_NO_SEVERITY");
const WXNString WexaTraceStrings::WEXA_CRITICAL_STRING("WEXA_CRITICAL");
const WXNString WexaTraceStrings::WEXA_ERROR_STRING("WEXA_ERROR");
const WXNString WexaTraceStrings::WEXA_WARNING_STRING("WEXA_WARNING");
const WXNString WexaTraceStrings::WEXA_INFORMATION_STRING("WEXA_INFORMATION");
const WXNString WexaTraceStrings::WEXA_TRACE_STRING("WEXA_TRACE");
const WXNString WexaTraceStrings::VERBOSITY("VERBOSITY");
const WXNString WexaTraceStrings::WEXA_NO_VERBOSITY_STRING("WEXA_NO_VERBOSITY");
const WXNString WexaTraceStrings::WEXA_DEBUG_LOW_STRING("WEXA_DEBUG_LOW");
const WXNString WexaTraceStrings::WEXA_DEBUG_MEDIUM_STRING("WEXA_DEBUG_MEDIUM");
const WXNString WexaTraceStrings::WEXA_DEBUG_HIGH_STRING("WEXA_DEBUG_HIGH");
const WXNString WexaTraceStrings::CURRENTPOS("CURRENTPOS");
const WXNString WexaTraceStrings::MAXSIZE("MAXSIZE");
const WXNString WexaTraceStrings::MAXSIZE_STRING("3864000");
const WXNString WexaTraceStrings::CONFIGFILEEXT(".xml");
const WXNString WexaTraceStrings::TRACEFILEEXT(".txt");
const WXNString WexaTraceStrings::POSFILEEXT(".pos");
const WXNString WexaTraceStrings::WEXA_TRACE_FILE_STRING("WEXA_TRACE_FILE");
const WXNString WexaTraceStrings::WEXA_CONSOLE_LOG_STRING("WEXA_CONSOLE_LOG");
const WXNString WexaTraceStrings::month[12] = {
    WXNString("JAN"), WXNString("FEB"), WXNString("MAR"), WXNString("APR"),
    WXNString("MAY"), WXNString("JUN"), WXNString("JUL"), WXNString("AUG"),
    WXNString("SEP"), WXNString("OCT"), WXNString("NOV"), WXNString("DEC")};
const WXNString WexaTraceStrings::WEXA_SPACE(" ");
const char WexaTraceStrings::WEXA_SPACE_BYTE;
const WXNString WexaTraceStrings::WEXA_XML_OPEN_TAG("<");
const WXNString WexaTraceStrings::WEXA_XML_CLOSE_TAG(">");
const WXNString WexaTraceStrings::WEXA_XML_SLASH_TAG("/");
const WXNString WexaTraceStrings::WEXA_NEW_LINE("\n");
const WXNString WexaTraceStrings::WEXA_LINE_SEPARATOR(
    "------------------------------------------------------");
const WXNString WexaTraceStrings::WEXA_UNKNOWN_STRING("UNKNOWN");
