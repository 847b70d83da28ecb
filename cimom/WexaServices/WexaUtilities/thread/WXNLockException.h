// WXNLockException: raised when the platform refuses a lock operation or a
// reader asks for the write lock. Kind label "LOCK"; the code is the
// platform's error number (0 for the refused upgrade).
#ifndef WXNLOCKEXCEPTION_H
#define WXNLOCKEXCEPTION_H

#include <stdint.h>

#include "WXNString.h"
#include "WexaBaseException.h"

class WXNLockException : public WexaBaseException {
public:
    WXNLockException(const WXNString& where, const WXNString& message, int32_t code);
    virtual ~WXNLockException();
};

#endif
