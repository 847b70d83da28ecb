// The bridge's lines in the server log. A log that cannot take a line
// never fails the operation that writes it.
#ifndef QUMO_PROVIDER_TIRSA_MANAGER_LOG_H
#define QUMO_PROVIDER_TIRSA_MANAGER_LOG_H

#include "Globals.h"
#include "WXNLog.h"

namespace qumo::provider::tirsa::manager {

inline void logLine(const WXNString& text, WexaTraceLog::Severity severity) noexcept
{
    try {
        WXNLog::log(n_providerName, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

}  // namespace qumo::provider::tirsa::manager

#endif
