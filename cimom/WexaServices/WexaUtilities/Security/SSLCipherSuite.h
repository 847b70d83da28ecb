// qumo::security::SSLCipherSuite: cleans the cipher-suite list of the
// setting "SSLCipherSuite": names the TLS layer accepts are kept in the
// administrator's order and letter case, others are logged (server log,
// trace) and dropped, and an empty result becomes the default list. A list
// that names a suite without encryption or peer authentication (NULL, ADH,
// AECDH) is refused whole and becomes the default list. Only constants;
// callable from any thread.
#ifndef QUMO_SECURITY_SSLCIPHERSUITE_H
#define QUMO_SECURITY_SSLCIPHERSUITE_H

#include "WXNString.h"

namespace qumo {
namespace security {

class SSLCipherSuite {
public:
    // Forward-secret key exchange with authenticated encryption only.
    static const WXNString SSL_CIPHERSUITE_DEFAULT_LIST;

    // Replaces cs, a ":"-separated list, by its accepted names; the walk
    // stops at the first empty item.
    static void validate(WXNString& cs);

private:
    SSLCipherSuite() = delete;
    SSLCipherSuite(const SSLCipherSuite&) = delete;
    ~SSLCipherSuite() = delete;

    static const char* const SSL_CIPHERSUITE_DELIMITER;
    // Every accepted name between delimiters, starting and ending with ":".
    static const WXNString SSL_CIPHERSUITE_LIST;
};

}  // namespace security
}  // namespace qumo

#endif
