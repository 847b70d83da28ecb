// qumo::ws::security::WSSecurityErrorCodes: the WS-Security 1.0 faults,
// each a reason text and a subcode local name. Read-only.
#ifndef QUMO_WS_SECURITY_ERROR_CODES_H
#define QUMO_WS_SECURITY_ERROR_CODES_H

namespace qumo {
namespace ws {
namespace security {

class WSSecurityErrorCodes {
public:
    enum { INVALID_SECURITY = 2, MESSAGE_EXPIRED = 7 };
    // [index][0]: the reason text, [index][1]: the subcode.
    static const char* const ERROR_CODES[8][2];

    static int getErrorCount();
    // Null outside 0 to 7.
    static const char* const* getErrorCode(int index);
};

}  // namespace security
}  // namespace ws
}  // namespace qumo

#endif
