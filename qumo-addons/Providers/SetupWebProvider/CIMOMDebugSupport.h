// What the units of the support site share: their log line, links and
// answer.
#ifndef QUMO_CIMOM_DEBUG_SUPPORT_H
#define QUMO_CIMOM_DEBUG_SUPPORT_H

#include "WXNString.h"
#include "WexaTraceLog.h"

class WXNGenericHTTPOStream;
class WXNHTTPRequest;

namespace qumo {
namespace debugsite {

extern const char* const Prefix;  // "/QumoDebug"

// One line of the server log, verbosity high.
void log(const WXNString& text, WexaTraceLog::Severity severity = WexaTraceLog::WEXA_INFORMATION,
         const char* source = "CIMOM");
// <A href="target">text</A>; neither is escaped.
WXNString anchor(const WXNString& target, const WXNString& text);
// The link back to the menu.
WXNString backLink();
// 200 with "Cache-Control: no-cache" and the body's length.
void sendReport(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& body);
// QUMO/CommonDir made absolute; empty when it is not set.
WXNString commonDir();
// The accounts files the support pages show.
WXNString localAccountsFile();
WXNString globalAccountsFile();

}  // namespace debugsite
}  // namespace qumo

#endif
