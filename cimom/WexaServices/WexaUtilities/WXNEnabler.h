// WXNEnabler: whether a provider may be loaded. The context handler is asked
// first, then the omit list "provider_omit.conf" of the common directory
// (one provider name per line, matched whole and without regard to case).
// A gate that cannot be consulted lets the provider through. No state; the
// omit list is read again on every call, from any thread.
#ifndef WXNENABLER_H
#define WXNENABLER_H

#include <cstdint>

#include "WXNString.h"

class WXNEnabler {
public:
    static bool IsPackageEnabled(const WXNString& providerKey);
    static bool IsPackageEnabledEx(const WXNString& providerKey);
    // Always false; value is not written.
    static bool GetEnabledPackageValue(const WXNString& providerKey, uint32_t& value);
};

#endif
