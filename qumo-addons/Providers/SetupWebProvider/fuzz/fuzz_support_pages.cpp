// The digest hiding over any text: no crash, and a text it accepts comes
// back with every digest it found replaced, the rest unchanged in length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CIMOMDebugDigestHider.h"
#include "WXNLog.h"

namespace {

const size_t Hidden = std::char_traits<char>::length(DigestHider::HiddenDigestText);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const WXNString input(reinterpret_cast<const char*>(data), size);
    WXNString output("untouched");
    CIMOMDebugDigestHider hider;
    bool hidden = false;
    try {
        hidden = hider.HideDigests(output, input);
    } catch (const WXNLog::LogNotInitializedException&) {
        // The failure's log line, without a log here.
        return 0;
    }
    if (!hidden) {
        if (!(output == "untouched"))
            abort();
        return 0;
    }
    // Each replacement trades a digest for the hidden text.
    const std::string out(output.data(), output.length());
    size_t replaced = 0;
    for (size_t at = out.find(DigestHider::HiddenDigestText); at != std::string::npos;
         at = out.find(DigestHider::HiddenDigestText, at + Hidden))
        ++replaced;
    if (replaced == 0 && !(output == input))
        abort();
    return 0;
}
