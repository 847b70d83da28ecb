// QUMO_SSL_VERIFICATION_MODE: peer verification bits of a TLS connection,
// combined with OR; they mean what the TLS toolkit's verify flags of the
// same names mean. A 32-bit enumeration with fixed values, because it
// crosses into the TLS adapter plug-in.
#ifndef QUMO_SSL_VERIFICATION_MODE_H
#define QUMO_SSL_VERIFICATION_MODE_H

#include <cstdint>

enum QUMO_SSL_VERIFICATION_MODE : int32_t {
    SSL_VER_VERIFY_NONE = 0,
    // The peer's certificate is requested (server) and verified.
    SSL_VER_VERIFY_PEER = 1,
    // With VERIFY_PEER on a server: a client without a certificate fails.
    SSL_VER_VERIFY_FAIL_IF_NO_PEER_CERT = 2,
    // With VERIFY_PEER on a server: ask only in the first handshake.
    SSL_VER_VERIFY_CLIENT_ONCE = 4
};

#endif
