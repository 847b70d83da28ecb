// QUMO_SSL_DIGEST_ALGORITHM: the digest codes shared with the TLS adapter
// plug-in. 32-bit with fixed values: they cross the plug-in boundary.
#ifndef QUMO_SSL_DIGEST_ALGORITHM_H
#define QUMO_SSL_DIGEST_ALGORITHM_H

#include <cstdint>

enum QUMO_SSL_DIGEST_ALGORITHM : int32_t {
    SSL_DIG_ALG_NULL = 0,
    SSL_DIG_ALG_MD2 = 1,
    SSL_DIG_ALG_MD5 = 2,
    SSL_DIG_ALG_SHA1 = 3,
    SSL_DIG_ALG_SHA224 = 4,
    SSL_DIG_ALG_SHA256 = 5,
    SSL_DIG_ALG_SHA384 = 6,
    SSL_DIG_ALG_SHA512 = 7,
    SSL_DIG_ALG_LAST = 8
};

#endif
