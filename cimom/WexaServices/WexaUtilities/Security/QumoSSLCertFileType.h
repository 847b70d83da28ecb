// QUMO_SSL_CERT_FILETYPE: encodings of certificate and key files shared
// with the TLS adapter plug-in. 32-bit with fixed values.
#ifndef QUMO_SSL_CERT_FILETYPE_H
#define QUMO_SSL_CERT_FILETYPE_H

#include <cstdint>

enum QUMO_SSL_CERT_FILETYPE : int32_t {
    SSL_CERT_FILETYPE_ASN1 = 0,
    SSL_CERT_FILETYPE_PEM = 1
};

#endif
