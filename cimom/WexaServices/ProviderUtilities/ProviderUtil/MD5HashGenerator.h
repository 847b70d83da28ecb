// MD5HashGenerator: the digest text used in HTTP authentication user
// identifiers: the lower-case hexadecimal of the first 16 bytes of a
// SHA-256 digest (the name is historical). Failures are logged to the
// server log and leave the output alone; nothing is thrown for them.
// Built on the stack for one identifier; one thread at a time.
#ifndef MD5_HASH_GENERATOR_H
#define MD5_HASH_GENERATOR_H

#include "ISSLDigest.h"
#include "QumoSSLDigestAlgorithm.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"

class MD5HashGenerator {
public:
    MD5HashGenerator();
    // Another digest algorithm; an unusable one leaves no digest object.
    explicit MD5HashGenerator(QUMO_SSL_DIGEST_ALGORITHM algorithm);

    // output receives 32 hexadecimal digits and a NUL byte.
    void createDigest(const WXNSecureBuffer& input, WXNSecureBuffer& output) const;

private:
    MD5HashGenerator(const MD5HashGenerator&);
    MD5HashGenerator& operator=(const MD5HashGenerator&);

    static void make_hex(const unsigned char* digest, char* text);

    WXNSmrPtr<ISSLDigest> dgst;
};

#endif
