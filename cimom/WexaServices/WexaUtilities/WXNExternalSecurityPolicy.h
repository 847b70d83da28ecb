// WXNExternalSecurityPolicy: the limits the HTTP server puts on outside
// callers: the largest request body, and the number of concurrent
// connections in all and from one client address (settings
// "ExternalConnectionLimit" and "ExternalConnectionLimitPerHost" of
// category "Security", read on every call). No state; callable from any
// thread.
#ifndef WXNEXTERNALSECURITYPOLICY_H
#define WXNEXTERNALSECURITYPOLICY_H

#include <cstdint>

#include "WXNString.h"

class WXNExternalSecurityPolicy {
public:
    // The limit that stands for "no practical limit".
    static const uint32_t maxConnectionLimit = 2147483646u;

    // 80000 bytes whatever the method.
    static int getMaxRequestSize(WXNString method);
    // 100 when unset; 0 or more than maxConnectionLimit gives maxConnectionLimit.
    static long getConnectionLimit();
    static long getConnectionLimitPerHost();

private:
    WXNExternalSecurityPolicy() = delete;
};

#endif
