// Ready-made whole-text patterns for qumo::WXNRegExp.
#ifndef WXNREGEXPPATTERNS_H
#define WXNREGEXPPATTERNS_H

#include "WXNString.h"

class WXNRegExpPatterns {
public:
    // A dotted IPv4 address, each part 0 to 255.
    static const WXNString IpAddress;
    // "y", "n", "yes" or "no".
    static const WXNString YesNo;
};

#endif // WXNREGEXPPATTERNS_H
