// QUMO_SSL_CERT_SIGN_ALGORITHM: certificate and request signing algorithms
// shared with the TLS adapter plug-in. 32-bit with fixed values.
#ifndef QUMO_SSL_CERT_SIGN_ALGORITHM_H
#define QUMO_SSL_CERT_SIGN_ALGORITHM_H

#include <cstdint>

enum QUMO_SSL_CERT_SIGN_ALGORITHM : int32_t {
    SSL_CERT_SIGN_ALG_UNKNOWN = 0,
    SSL_CERT_SIGN_ALG_MD2_RSA = 1,
    SSL_CERT_SIGN_ALG_MD5_RSA = 2,
    SSL_CERT_SIGN_ALG_SHA1_RSA = 3,
    SSL_CERT_SIGN_ALG_SHA1_DSA = 4,
    SSL_CERT_SIGN_ALG_LAST = 5
};

#endif
