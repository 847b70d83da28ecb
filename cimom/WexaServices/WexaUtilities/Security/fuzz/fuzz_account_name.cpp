// A new account's name as a request gives it, judged against a few names
// already there, and a log line holding it: nothing thrown; a name refused
// by its form is not judged a look-alike of its own key's account by
// accident of its bytes; a name of no known look-alike passes for none of
// the names there when it is one of them written alike; the line as
// written holds no format character or separator, and escaping it again
// changes nothing.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "AccountName.h"
#include "LogText.h"

namespace {

bool holdsInvisible(const WXNString& text)
{
    const char* p = text.isNull() ? "" : text.data();
    const int32_t length = static_cast<int32_t>(text.length());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(p, i, length, c);
        if (c < 0x80)
            continue;
        const int8_t type = u_charType(c);
        if (type == U_FORMAT_CHAR || type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR ||
            type == U_PARAGRAPH_SEPARATOR)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<WXNString> existing{"admin", "sec", "Stra\xc3\x9f" "e", "info", "mary",
                                                 "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd"};
    const WXNString name(reinterpret_cast<const char*>(data), size);
    const WXNString form = AccountName::formRefusal(name);
    const WXNString other = AccountName::lookAlikeOf(name, existing);
    const WXNString refusal = AccountName::refusal(name, existing);
    // The form first, then the look-alike.
    if (!form.isNull() && !(refusal == form))
        std::abort();
    if (form.isNull() && other.isNull() != refusal.isNull())
        std::abort();
    // Every name there is its own look-alike.
    for (const WXNString& there : existing)
        if (!(AccountName::lookAlikeOf(there, existing) == there))
            std::abort();
    const WXNString line = LogText::withInvisibleEscaped("Refused: " + refusal + " " + name);
    if (holdsInvisible(line) || !(LogText::withInvisibleEscaped(line) == line))
        std::abort();
    return 0;
}
