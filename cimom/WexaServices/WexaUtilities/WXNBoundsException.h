// WXNBoundsException: an index, count or radix out of range. Kind "Bounds".
#ifndef WXNBOUNDSEXCEPTION_H
#define WXNBOUNDSEXCEPTION_H

#include "WexaBaseException.h"

class WXNBoundsException : public WexaBaseException {
public:
    // Message "Out of Bounds", code 0.
    WXNBoundsException();
    WXNBoundsException(const WXNString& where, const WXNString& message, long long value);
};

#endif
