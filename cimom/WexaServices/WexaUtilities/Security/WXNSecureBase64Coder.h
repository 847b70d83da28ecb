// WXNSecureBase64Coder: the Base64 coder for secrets (passwords, digests,
// credentials). It codes exactly like WXNBase64Coder but wipes both of its
// buffers before they go back to the heap, so no clear copy of the secret
// outlives the coder.
//
// A coder belongs to one thread at a time; the static operations are
// re-entrant. They code short texts in a coder kept per thread, whose
// sides are wiped again before each call returns.
#ifndef WXNSECUREBASE64CODER_H
#define WXNSECUREBASE64CODER_H

#include <cstddef>
#include <cstdint>

#include "WXNBase64Coder.h"
#include "WXNString.h"

class WXNSecureBase64Coder : public WXNBase64Coder {
public:
    WXNSecureBase64Coder();
    ~WXNSecureBase64Coder() override;

    void AllocEncode(int64_t size) override;
    void AllocDecode(int64_t size) override;

    // The Base64 text of the string's bytes; empty for an empty string.
    static WXNString encode(const WXNString& text);
    // The decoded bytes up to the first zero byte. Malformed text decodes
    // to whatever the coder yields; nothing is refused.
    static WXNString decode(const WXNString& text);

private:
    // The thread's kept coder for a text of this length, or one of its own
    // for a long text; the kept one is wiped when the use ends.
    class KeptUse;

    // Wipes what the last coding wrote and empties both sides, whose
    // capacity stays.
    void wipeWritten();

    WXNSecureBase64Coder(const WXNSecureBase64Coder&) = delete;
    WXNSecureBase64Coder& operator=(const WXNSecureBase64Coder&) = delete;
};

#endif
