// qumo::ws::security::WSSecurityConstants: the namespaces, prefix and
// timestamp texts of the WS-Security header support. Read-only tables.
#ifndef QUMO_WS_SECURITY_CONSTANTS_H
#define QUMO_WS_SECURITY_CONSTANTS_H

namespace qumo {
namespace ws {
namespace security {

class WSSecurityConstants {
public:
    static const char* const DEFAULT_PREFIX;
    static const char* const DEFAULT_URI;
    // Namespaces whose elements the header parser takes; a namespace that
    // begins with one of them counts.
    static const char* const WSSECURITY_NAMESPACES_URI[];
    static const char* const TIMESTAMP_FORMAT;
    static const char* const TIMESTAMP_REGEXP;
    static const char* const TIMESTAMP_FORMAT_ERROR;
    static const char* const TIMESTAMP_NOTIMEZONE_ERROR;

    static int getUriCount();
    static const char* getDefaultUri();
    static const char* getDefaultPrefix();
};

}  // namespace security
}  // namespace ws
}  // namespace qumo

#endif
