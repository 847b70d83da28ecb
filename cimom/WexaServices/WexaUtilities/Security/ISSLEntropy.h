// ISSLEntropy: a random-data source of the TLS adapter plug-in. Made by
// "CreateEntropy"; owned by the caller, who deletes it through this
// interface. One thread at a time.
#ifndef ISSLENTROPY_H
#define ISSLENTROPY_H

#include "WXNBasicBuffer.h"
#include "WXNScalarTypes.h"

class ISSLEntropy {
public:
    virtual ~ISSLEntropy() {}

    // bytes random bytes. Throws WexaBaseException when the generator
    // fails; never answers with fewer bytes than asked.
    virtual WXNSecureBuffer entropy(WXNuint32 bytes) const = 0;

protected:
    ISSLEntropy() {}

private:
    ISSLEntropy(const ISSLEntropy&) = delete;
    ISSLEntropy& operator=(const ISSLEntropy&) = delete;
};

#endif
