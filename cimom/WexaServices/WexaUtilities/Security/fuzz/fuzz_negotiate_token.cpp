// libFuzzer target of the HTTP Negotiate exchange: the tokens of a client's
// Authorization fields through the request authentication, over the test
// security plug-in, whose context steps by the token's text (NegotiateExchange.h).
// Seeds: negotiate_seeds/.
#include <cstddef>
#include <cstdint>

#include "NegotiateExchange.h"
#include "QumoSecurityHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        authtest::configure("Basic,WindowsAuth");
        QumoSecurityHelper::getInstance();
        return true;
    }();
    (void)ready;
    negotiatefuzz::exchange(data, size);
    return 0;
}
