#include "WSSecurityErrorCodes.h"

namespace qumo {
namespace ws {
namespace security {

const char* const WSSecurityErrorCodes::ERROR_CODES[8][2] = {
    {"An unsupported token was provided", "UnsupportedSecurityToken"},
    {"An unsupported signature or encryption algorithmwas used", "UnsupportedAlgorithm"},
    {"An error was discovered processing the <wsse:Security> header", "InvalidSecurity"},
    {"An invalid security token was provided", "InvalidSecurityToken"},
    {"The security token could not be authenticated or authorized", "FailedAuthentication"},
    {"The signature or decryption was invalid", "FailedCheck"},
    {"Referenced security token could not be retrieved", "SecurityTokenUnavailable"},
    {"The message has expired", "MessageExpired"},
};

int WSSecurityErrorCodes::getErrorCount() { return 8; }

const char* const* WSSecurityErrorCodes::getErrorCode(int index)
{
    if (index < 0 || index >= getErrorCount())
        return nullptr;
    return ERROR_CODES[index];
}

}  // namespace security
}  // namespace ws
}  // namespace qumo
