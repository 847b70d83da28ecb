// QUMO_CERT_FORMAT: the encoding in which a certificate is handed out. A
// 32-bit enumeration with fixed values, because it crosses into the TLS
// adapter plug-in.
#ifndef QUMO_CERT_FORMAT_H
#define QUMO_CERT_FORMAT_H

#include <cstdint>

enum QUMO_CERT_FORMAT : int32_t {
    CERT_FORMAT_BINARY = 0,  // DER bytes
    CERT_FORMAT_PEM = 1,     // PEM text
    CERT_FORMAT_BASE64 = 2   // Base64 text
};

#endif
