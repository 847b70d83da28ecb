// WXNDigest: the digest of a byte buffer, a text or a CIM object's property
// values, computed by one digest object of the TLS adapter plug-in, with a
// fixed text form: the lower-case hexadecimal of the first 16 digest bytes,
// a zero byte and zero filler up to 2L + 3 bytes (L the digest length),
// and that text in Base64 (toString). ETags are made from it.
//
// Failures are logged (server log, source "WXNDigest") and leave the
// digest empty; nothing is thrown for them.
//
// An object belongs to one thread at a time.
#ifndef WXNDIGEST_H
#define WXNDIGEST_H

#include "ISSLDigest.h"
#include "QumoSSLDigestAlgorithm.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaObject;

class WXNDigest {
public:
    // SHA-256.
    WXNDigest();
    explicit WXNDigest(QUMO_SSL_DIGEST_ALGORITHM algorithm);
    virtual ~WXNDigest();

    QUMO_SSL_DIGEST_ALGORITHM getAlgorithm() const { return algorithm; }
    // Throws the null-pointer exception when no digest object exists.
    WXNuint32 getDigestLength() const;

    void createDigest(const WXNSecureBuffer& input);
    // The string's characters, without a terminator.
    void createDigest(const WXNString& input);
    // The text forms of the property values that are set, in property
    // order, with nothing between them.
    void createDigest(IWexaObject& object);

    // The digest text, shared; null before the first createDigest.
    WXNSmrPtr<WXNSecureBuffer> toWXNSecureBuffer() const { return wxnHash; }
    // Base64 of the digest text; empty before the first createDigest.
    WXNString toString() const { return asciiHash; }

private:
    WXNDigest(const WXNDigest&) = delete;
    WXNDigest& operator=(const WXNDigest&) = delete;

    void _digestText(const WXNSecureBuffer& input, WXNSecureBuffer& output) const;

    WXNSmrPtr<ISSLDigest> digest;
    WXNSmrPtr<WXNSecureBuffer> wxnHash;
    WXNString asciiHash;
    QUMO_SSL_DIGEST_ALGORITHM algorithm;
};

#endif
