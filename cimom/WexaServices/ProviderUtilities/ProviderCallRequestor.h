// ProviderCallRequestor: who asked for the provider call the current thread
// is making. The server's provider-call scope enters a record when the call
// starts and leaves it when the call ends; checks that the provider interface
// gives no caller for (the framework's subscription authorization) read it
// from here. Records nest: the innermost open call is the current one.
//
// Thread-safety: each thread sees only its own records; nothing is shared.
#ifndef PROVIDER_CALL_REQUESTOR_H
#define PROVIDER_CALL_REQUESTOR_H

#include "WXNSmrPtr.h"

namespace qumo {
namespace security {
class ISecurityToken;
}
}  // namespace qumo

class ProviderCallRequestor {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;

    // Opens the record of the call that scope (any address unique while the
    // call lasts) makes. serverOwnCall marks a call the server makes for
    // itself rather than for a caller.
    static void enter(const void* scope, const Token& token, bool serverOwnCall);
    // Closes the record scope opened, wherever it is among the open ones;
    // an unknown scope is ignored.
    static void leave(const void* scope);

    // True while this thread is inside a provider call.
    static bool inCall();
    // The current call's token; null outside a call or for a call without one.
    static Token getToken();
    // True inside a call the server makes for itself.
    static bool isServerOwnCall();
};

#endif
