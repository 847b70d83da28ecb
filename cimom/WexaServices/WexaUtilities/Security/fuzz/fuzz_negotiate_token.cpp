// libFuzzer target of the HTTP Negotiate exchange: the tokens of a client's
// Authorization fields through the request authentication, over the test
// security plug-in, whose context steps by the token's text (NegotiateExchange.h).
// Seeds: negotiate_seeds/.
#include <cstddef>
#include <cstdint>
#include <string>

#include "NegotiateExchange.h"
#include "QumoSecurityHelper.h"

namespace {

// Drops the plug-in's recorded calls however long they are: they are taken
// only when they fit the buffer.
void dropPluginCalls()
{
    typedef size_t (*Take)(char*, size_t);
    static const Take take = reinterpret_cast<Take>(authtest::pluginEntry("atp_take_calls"));
    std::string buffer(4096, '\0');
    for (size_t length; (length = take(&buffer[0], buffer.size())) > buffer.size();)
        buffer.resize(length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // What the run logged and what the plug-in recorded go with the run:
    // kept, they would grow without bound and hide a leak of the code.
    static sectest::RecordingLog* const log = [] {
        sectest::RecordingLog* recording = authtest::configure("Basic,WindowsAuth");
        QumoSecurityHelper::getInstance();
        return recording;
    }();
    negotiatefuzz::exchange(data, size);
    log->take();
    dropPluginCalls();
    return 0;
}
