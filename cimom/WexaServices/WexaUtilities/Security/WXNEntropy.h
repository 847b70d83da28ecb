// WXNEntropy: random bytes from one random-data object of the TLS adapter
// plug-in, handed out in a WXNSecureBuffer. Failures are logged (server
// log, source "WXNEntropy") and give an empty buffer, never fewer bytes
// than asked; nothing is thrown, so callers check the size.
//
// An object belongs to one thread at a time; separate objects may be used
// in parallel.
#ifndef WXNENTROPY_H
#define WXNENTROPY_H

#include "ISSLEntropy.h"
#include "QumoSSLRandomAlgorithm.h"
#include "WXNScalarTypes.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"

class WXNEntropy {
public:
    // The toolkit's default generator.
    WXNEntropy();
    explicit WXNEntropy(const QUMO_SSL_RANDOM_ALGORITHM& algorithm);
    virtual ~WXNEntropy();

    // count random bytes, or an empty buffer when none could be drawn.
    WXNSecureBuffer entropy(WXNuint32 count);

protected:
    // Null when the plug-in could not make one.
    WXNSmrPtr<ISSLEntropy> rand;
};

#endif
