// WXNEntropy: random bytes from the cryptographic generator, handed out in
// a WXNSecureBuffer. Failures are logged and give an empty buffer; nothing
// is thrown.
//
// An object belongs to one thread at a time; separate objects may be used
// in parallel.
#ifndef WXNENTROPY_H
#define WXNENTROPY_H

#include "WXNScalarTypes.h"
#include "WXNSecureBuffer.h"

class WXNEntropy {
public:
    WXNEntropy();
    virtual ~WXNEntropy();

    // count random bytes, or an empty buffer when none could be drawn.
    WXNSecureBuffer entropy(WXNuint32 count);

protected:
    // False when the generator could not be reached at construction.
    bool _generatorAvailable;
};

#endif
