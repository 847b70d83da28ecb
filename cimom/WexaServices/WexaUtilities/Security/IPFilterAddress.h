// IPFilterAddress: the address texts of the IP filters. An address is a
// numeric IPv4 or IPv6 literal; host names (and the class library's
// "text:family" forms, which resolve names) are not addresses here, so a
// filter never waits for a name server while it holds its lock.
// Stateless; callable from any thread.
#ifndef IP_FILTER_ADDRESS_H
#define IP_FILTER_ADDRESS_H

#include "WXNString.h"

class IPFilterAddress {
public:
    // Replaces a numeric address by the class library's normalised text
    // (dotted decimal, or eight upper-case IPv6 groups without "::") and
    // answers true; any other text is left alone and answers false.
    static bool normalize(WXNString& text);

    // The text of a C string that may be null.
    static const char* text(const WXNString& s) { return s.data() != nullptr ? s.data() : ""; }

private:
    IPFilterAddress() = delete;
};

#endif
