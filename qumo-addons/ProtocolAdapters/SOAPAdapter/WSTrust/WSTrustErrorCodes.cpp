#include "WSTrustErrorCodes.h"

namespace qumo {
namespace ws {
namespace trust {

const char* const WSTrustErrorCodes::ERROR_CODES[11][2] = {
    {"The request was invalid or malformed", "InvalidRequest"},
    {"Authentication failed", "FailedAuthentication"},
    {"The specified request failed", "RequestFailed"},
    {"Security token has been revoked", "InvalidSecurityToken"},
    {"Insufficient Digest Elements", "AuthenticationBadElements"},
    {"The specified RequestSecurityToken is not understood.", "BadRequest"},
    {"The request data is out-of-date", "ExpiredData"},
    {"The requested time range is invalid or unsupported", "InvalidTimeRange"},
    {"The request scope is invalid or unsupported", "InvalidScope"},
    {"A renewable security token has expired", "RenewNeeded"},
    {"The requested renewal failed", "UnableToRenew"},
};

int WSTrustErrorCodes::getErrorCount() { return 11; }

const char* const* WSTrustErrorCodes::getErrorCode(int code)
{
    if (code < 0 || code >= getErrorCount())
        return nullptr;
    return ERROR_CODES[code];
}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
