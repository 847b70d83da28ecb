#include "ProfileLocking.h"

#include "WXNLog.h"

namespace qumo {
namespace profile {

void logProfileFailure(const WXNString& source, const WXNString& text)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

WexaBaseException outOfBounds(const char* where, const char* message)
{
    return WexaBaseException("", where, "", message, -1);
}

}  // namespace profile
}  // namespace qumo
