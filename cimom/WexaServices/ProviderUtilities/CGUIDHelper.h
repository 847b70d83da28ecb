// CGUIDHelper: unique identifiers as text, for authentication cookies,
// enumeration contexts and generated pass phrases. Those must not be
// guessable, so every identifier carries 128 bits from the kernel's random
// source, written in the platform's compact identifier form ("z" and base-32
// characters) padded with "-" to 36 characters. Safe from any thread.
#ifndef CGUID_HELPER_H
#define CGUID_HELPER_H

#include "WXNString.h"

class CGUIDHelper {
public:
    virtual ~CGUIDHelper();

    // A new identifier; the empty text when no random bytes could be had.
    static WXNString GenerateGUID();
};

#endif
