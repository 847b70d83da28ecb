// qumo::crypto::MsgDigest: the SHA-256 digest of a text as upper-case
// hexadecimal. The digest is computed in the constructor, which logs and
// throws WexaBaseException when the digest facility fails.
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
    // An empty text has an empty digest text.
    explicit MsgDigest(WXNString input);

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
