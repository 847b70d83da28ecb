// WXNReg: edition values by name. This system keeps no such store, so
// every name reads as not present. Stateless; callable from any thread.
#ifndef WXNREG_H
#define WXNREG_H

#include <stdint.h>

class WXNReg {
public:
    // The value that means "not present".
    static constexpr uint32_t NOT_PRESENT = 4294967295U;

    // NOT_PRESENT for every name, a null one included.
    static uint32_t GetTessikRegVal(const char* name);
};

#endif
