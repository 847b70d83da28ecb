// qumo::crypto::MsgDigest: the SHA-256 digest of a text (or of two or three
// texts joined with ":") as upper-case hexadecimal, computed by the TLS
// adapter plug-in. Every constructor but the default one, and setDigest,
// compute the digest at once; a failure is logged (server log, source
// "MsgDigest") and thrown as WexaBaseException.
//
// An object belongs to one thread at a time.
#ifndef QUMO_CRYPTO_MSGDIGEST_H
#define QUMO_CRYPTO_MSGDIGEST_H

#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace crypto {

class MsgDigest {
public:
    // No input, no digest.
    MsgDigest();
    // An empty text has an empty digest text.
    explicit MsgDigest(WXNString input);
    MsgDigest(WXNString first, WXNString second);
    MsgDigest(WXNString first, WXNString second, WXNString third);

    // Replaces the input and computes its digest.
    void setDigest(WXNString input);
    // A new string holding a copy of the digest text.
    WXNSmrPtr<WXNString> getDigest() const;

private:
    void _createDigest();

    WXNString _input;
    WXNString _digest;
};

}  // namespace crypto
}  // namespace qumo

#endif
