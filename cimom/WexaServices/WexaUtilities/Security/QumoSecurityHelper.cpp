#include "QumoSecurityHelper.h"

#include "QumoConfigManager.h"
#include "WXNLog.h"

bool QumoSecurityHelper::isSecurityLoggingEnabled()
{
    bool enabled = true;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getBool("Security", "SecurityLoggingEnabled", enabled);
    return enabled;
}

void QumoSecurityHelper::log(const WXNString& source, const WXNString& text,
                             WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity)
{
    uint32_t targets = WXNLog::CIMOMLOG;
    if (isSecurityLoggingEnabled())
        targets |= WXNLog::SECURITYLOG;
    WXNLog::log(source, text, severity, verbosity, 0, targets);
}

void QumoSecurityHelper::log(const WXNString& text, WexaTraceLog::Severity severity,
                             WexaTraceLog::Verbosity verbosity)
{
    log("Security", text, severity, verbosity);
}
