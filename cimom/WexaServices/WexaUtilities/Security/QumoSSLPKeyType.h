// QUMO_SSL_PKEY_TYPE: key pair types shared with the TLS adapter plug-in.
// 32-bit with fixed values.
#ifndef QUMO_SSL_PKEY_TYPE_H
#define QUMO_SSL_PKEY_TYPE_H

#include <cstdint>

enum QUMO_SSL_PKEY_TYPE : int32_t {
    SSL_PKEY_TYPE_UNKNOWN = 0,
    SSL_PKEY_TYPE_DH = 1,
    SSL_PKEY_TYPE_DSA = 2,
    SSL_PKEY_TYPE_DSAPARAMS = 3,
    SSL_PKEY_TYPE_ECC = 4,
    SSL_PKEY_TYPE_ECCPARAMS = 5,
    SSL_PKEY_TYPE_RSA = 6,
    SSL_PKEY_TYPE_LAST = 7
};

#endif
