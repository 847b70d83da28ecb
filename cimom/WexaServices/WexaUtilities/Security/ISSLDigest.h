// ISSLDigest: one message digest algorithm of the TLS adapter plug-in.
// Made by the plug-in's "CreateDigest"; owned by the caller, who deletes it
// through this interface. One thread at a time.
#ifndef ISSLDIGEST_H
#define ISSLDIGEST_H

#include "WXNBasicBuffer.h"
#include "WXNScalarTypes.h"

class ISSLDigest {
public:
    virtual ~ISSLDigest() {}

    // The digest of inLength bytes as a new array of outLength bytes,
    // allocated with new[]; the caller releases it with delete[]. Throws
    // WexaBaseException when the digest cannot be computed.
    virtual unsigned char* generate(const unsigned char* buffer, unsigned int inLength,
                                    unsigned int& outLength) = 0;
    // The digest of the buffer's bytes; throws as above.
    virtual WXNSecureBuffer generate(const WXNSecureBuffer& buffer) = 0;
    // Digest length in bytes.
    virtual WXNuint32 getLength() const = 0;

protected:
    ISSLDigest() {}

private:
    ISSLDigest(const ISSLDigest&) = delete;
    ISSLDigest& operator=(const ISSLDigest&) = delete;
};

#endif
