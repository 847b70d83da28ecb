// qumo::InternalDigest: the credential that marks the server's own internal
// requests ("Digest response=\"" followed by a secret). The secret is the
// setting "internalDigest" of category "Digests" when an administrator set
// one; otherwise a random secret made once per installation and kept in a
// file readable by the server's account only. The secret is never logged.
//
// A credential matches only when its whole secret equals the expected one
// (compared in constant time) and the request came from one of this
// machine's own addresses. All functions may be called from any thread;
// none keeps state.
#ifndef QUMO_INTERNAL_DIGEST_H
#define QUMO_INTERNAL_DIGEST_H

#include "WXNString.h"

namespace qumo {

class InternalDigest {
public:
    static const char* const PREFIX;  // "Digest response=\""

    // The configured secret, else the installation's random one (made on
    // the first call); empty when neither can be had.
    static WXNString secret();
    // PREFIX followed by secret(); empty when there is no secret.
    static WXNString credentialPrefix();
    // Where the installation's random secret lives.
    static WXNString secretFilePath();

    // True when credentials are PREFIX (any letter case) followed by
    // exactly expectedSecret and an optional closing quote with the rest of
    // the digest; an empty expectedSecret matches nothing.
    static bool matches(const WXNString& credentials, const WXNString& expectedSecret);
    // True for loop-back addresses and the addresses of this host's
    // interfaces (an optional port suffix or brackets are ignored).
    static bool isOwnAddress(const WXNString& address);

private:
    InternalDigest() = delete;
};

}  // namespace qumo

#endif
