// qumo::ws::trust::WSTrustConstants: the namespaces, prefixes, element
// names, reply actions, token types and request types of the WS-Trust
// token service. Read-only tables.
#ifndef QUMO_WS_TRUST_CONSTANTS_H
#define QUMO_WS_TRUST_CONSTANTS_H

namespace qumo {
namespace ws {
namespace trust {

class WSTrustConstants {
public:
    static const char* const LOG_WHO;
    static const char* const DEFAULT_PREFIX;
    static const char* const WST14_PREFIX;
    static const char* const RSTR_LOCALNAME;
    static const char* const CHOICE_CHALLENGE_LOCALNAME;
    static const char* const CHOICE_LOCALNAME;
    static const char* const INTERACTIVE_CHALLENGE_LOCALNAME;
    static const char* const ACTION_RSTR_ISSUE;
    static const char* const ACTION_RSTR_ISSUE_FINAL;
    static const char* const ACTION_RSTR_VALIDATE_FINAL;
    static const char* const STATUS_VALID;
    static const char* const STATUS_INVALID;
    static const char* const WSU_PREFIX;
    static const char* const WSU_URI;
    static const char* const XSI_URI;
    // 0: WS-Trust 1.3, 1: WS-Trust 1.4.
    static const char* const WSTRUST_NAMESPACES_URI[2];
    // 0: SAML 1.1, 1: SAML 2.0 (profile 1.1), 2: the SAML 2.0 assertion.
    static const char* const WSTRUST_TOKEN_TYPES[3];
    static const char* const WSTRUST_REQUEST_TYPES[16];

    static int getUriCount();
    static int getRequestTypesCount();
    static int getTokenTypesCount();
    static const char* getDefaultUri();
    static const char* getWst14Uri();
    static const char* getDefaultPrefix();
    static const char* getWst14Prefix();
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
