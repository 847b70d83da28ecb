// qumo::ws::trust::WSTrustErrorCodes: the WS-Trust 1.3 faults, each a
// reason text and a subcode local name. Read-only.
#ifndef QUMO_WS_TRUST_ERROR_CODES_H
#define QUMO_WS_TRUST_ERROR_CODES_H

namespace qumo {
namespace ws {
namespace trust {

class WSTrustErrorCodes {
public:
    enum { INVALID_REQUEST = 0, FAILED_AUTHENTICATION = 1, REQUEST_FAILED = 2, BAD_REQUEST = 5 };
    // [code][0]: the reason text, [code][1]: the subcode.
    static const char* const ERROR_CODES[11][2];

    static int getErrorCount();
    // Null for a negative code or one of 11 and more.
    static const char* const* getErrorCode(int code);
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
