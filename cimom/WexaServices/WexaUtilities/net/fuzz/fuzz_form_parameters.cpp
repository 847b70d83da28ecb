// libFuzzer entry for the form parameter reader: every input is read as a
// URI query, as a body with a Content-Length and as a chunked body, and
// every pair is looked up again, so a read past a buffer shows up under
// AddressSanitizer. Refused input gives an empty list, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../fuzz/fuzz_log.h"
#include "../test/HTTPTestStreams.h"
#include "WXNHTTPFormParameters.h"
#include "WXNHTTPRequest.h"

namespace {

// Each look-up scans the list, so only the first pairs and the last are
// looked up again: a long body costs its reading, not its square.
constexpr size_t LOOKED_UP = 64;

void lookUp(const WXNHTTPFormParameters& form, const WXNHTTPFormParameters::ParameterPtr& pair)
{
    const WXNString name = pair->getName();
    if (form.getParamByName(name).IsNull())
        __builtin_trap();
    form.getParamInt(name);
    form.getParametersByName(name);
}

void walk(const WXNHTTPFormParameters& form)
{
    WXNValSlistIterator<WXNHTTPFormParameters::ParameterPtr> it(form.getParameters());
    WXNHTTPFormParameters::ParameterPtr last;
    for (size_t i = 0; it(); ++i) {
        if (i < LOOKED_UP)
            lookUp(form, it.key());
        else
            last = it.key();
        it.key()->getValueAsBoolean();
    }
    if (!last.IsNull())
        lookUp(form, last);
    form.getParametersAsHtmlString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool logReady = [] {
        wxnfuzz::quietServerLog();
        return true;
    }();
    (void)logReady;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    walk(WXNHTTPFormParameters(WXNString(bytes.data(), bytes.size())));

    for (int chunked = 0; chunked < 2; ++chunked) {
        WXNHTTPRequest request;
        if (chunked)
            request.setTransferEncoding("chunked");
        else
            request.setContentLength(size);
        wxnhttptest::MemoryIStream in(bytes);
        walk(WXNHTTPFormParameters(&in, request));
    }
    return 0;
}
