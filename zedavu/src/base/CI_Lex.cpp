// CI_Lex: strict number parsing over the C library's conversions.
//
// The text's own length bounds every check, so a NUL inside the text is a
// character after the number like any other, not an end.
#include "CI_Lex.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "CI_Errors.h"
#include "CI_Exception.h"

namespace {

bool isSpace(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}

// What follows the number is acceptable: nothing, or (when allowed) only
// white space.
bool restAllowed(char const* p, char const* end, unsigned int flags)
{
    if (p == end)
        return true;
    if ((flags & CI_Lex::acceptTrailingSpaces) == 0)
        return false;
    for (; p != end; ++p) {
        if (!isSpace(*p))
            return false;
    }
    return true;
}

bool leadingRefused(char const* s, unsigned int flags)
{
    return (flags & CI_Lex::acceptLeadingSpaces) == 0 && isSpace(s[0]);
}

bool badBase(int base)
{
    return base == 1 || base < 0 || base > 36;
}

}  // namespace

void CI_Lex::fail(char const* type, CI_String const& text)
{
    CI_ExError e(CI_EENCODING, CI_String(type));
    e.chain(CI_EINVALID, text);
    e.throwThis();
}

long CI_Lex::parse_signed(char const* type, CI_String const& text, unsigned int flags, int base,
                          long min, long max)
{
    char const* s = text.data();
    size_t n = text.length();
    if (n == 0 || leadingRefused(s, flags) || badBase(base))
        fail(type, text);

    errno = 0;
    char* end = nullptr;
    long v = strtol(s, &end, base);
    if (end == s || !restAllowed(end, s + n, flags) || errno == ERANGE || v < min || v > max)
        fail(type, text);
    return v;
}

unsigned long CI_Lex::parse_unsigned(char const* type, CI_String const& text, unsigned int flags,
                                     int base, unsigned long max)
{
    char const* s = text.data();
    size_t n = text.length();
    if (n == 0 || leadingRefused(s, flags) || badBase(base) || s[0] == '-')
        fail(type, text);

    errno = 0;
    char* end = nullptr;
    unsigned long v = strtoul(s, &end, base);
    if (end == s || !restAllowed(end, s + n, flags) || errno == ERANGE || v > max)
        fail(type, text);
    return v;
}

double CI_Lex::parse_double(char const* type, CI_String const& text, unsigned int flags)
{
    char const* s = text.data();
    size_t n = text.length();
    if (n == 0 || leadingRefused(s, flags))
        fail(type, text);

    errno = 0;
    char* end = nullptr;
    double v = strtod(s, &end);
    if (end == s || !restAllowed(end, s + n, flags) || errno == ERANGE)
        fail(type, text);
    return v;
}

int8_t CI_Lex::int8(CI_String const& text, unsigned int flags, int base)
{
    return static_cast<int8_t>(parse_signed("int8", text, flags, base, INT8_MIN, INT8_MAX));
}

int16_t CI_Lex::int16(CI_String const& text, unsigned int flags, int base)
{
    return static_cast<int16_t>(parse_signed("int16", text, flags, base, INT16_MIN, INT16_MAX));
}

int32_t CI_Lex::int32(CI_String const& text, unsigned int flags, int base)
{
    return static_cast<int32_t>(parse_signed("int32", text, flags, base, INT32_MIN, INT32_MAX));
}

uint8_t CI_Lex::uint8(CI_String const& text, unsigned int flags, int base)
{
    return static_cast<uint8_t>(parse_unsigned("uint8", text, flags, base, UINT8_MAX));
}

uint16_t CI_Lex::uint16(CI_String const& text, unsigned int flags, int base)
{
    return static_cast<uint16_t>(parse_unsigned("uint16", text, flags, base, UINT16_MAX));
}

uint32_t CI_Lex::uint32(CI_String const& text, unsigned int flags, int base)
{
    return static_cast<uint32_t>(parse_unsigned("uint32", text, flags, base, UINT32_MAX));
}

// The 64-bit readers read decimal only. Only a blank is refused at the start
// without the leading flag (other white space is skipped by the conversion),
// and only the first character after the number is looked at. Unlike a
// scanning conversion, strtoll/strtoull report overflow, and the sign test
// comes after the skipped white space: these numbers arrive as protocol text.
int64_t CI_Lex::int64(CI_String const& text, unsigned int flags, int)
{
    char const* s = text.data();
    size_t n = text.length();
    if (n == 0 || ((flags & acceptLeadingSpaces) == 0 && s[0] == ' '))
        fail("int64", text);

    errno = 0;
    char* end = nullptr;
    long long v = strtoll(s, &end, 10);
    if (end == s || errno == ERANGE)
        fail("int64", text);
    if (end != s + n && ((flags & acceptTrailingSpaces) == 0 || !isSpace(*end)))
        fail("int64", text);
    return static_cast<int64_t>(v);
}

uint64_t CI_Lex::uint64(CI_String const& text, unsigned int flags, int)
{
    char const* s = text.data();
    size_t n = text.length();
    if (n == 0 || ((flags & acceptLeadingSpaces) == 0 && s[0] == ' '))
        fail("uint64", text);
    char const* p = s;
    while (p != s + n && isSpace(*p))
        ++p;
    if (p != s + n && *p == '-')
        fail("uint64", text);

    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(s, &end, 10);
    if (end == s || errno == ERANGE)
        fail("uint64", text);
    if (end != s + n && ((flags & acceptTrailingSpaces) == 0 || !isSpace(*end)))
        fail("uint64", text);
    return static_cast<uint64_t>(v);
}

float CI_Lex::float32(CI_String const& text, unsigned int flags)
{
    return static_cast<float>(parse_double("float32", text, flags));
}

double CI_Lex::float64(CI_String const& text, unsigned int flags)
{
    return parse_double("float64", text, flags);
}

int CI_Lex::hex2dec(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    CI_ExError(CI_EENCODING, CI_String("hex")).throwThis();
}

CI_String CI_Lex::hex(CI_String const& text, unsigned int flags)
{
    CI_String work(text);
    char const* s = work.data();
    size_t b = 0;
    size_t e = work.length();
    if ((flags & acceptLeadingSpaces) != 0) {
        while (b < e && isSpace(s[b]))
            ++b;
    }
    if ((flags & acceptTrailingSpaces) != 0) {
        while (e > b && isSpace(s[e - 1]))
            --e;
    }
    if ((e - b) % 2 != 0)
        fail("hex", text);
    size_t count = (e - b) / 2;
    if (count == 0)
        return CI_String();

    std::unique_ptr<char[]> bytes(new char[count]);
    try {
        for (size_t i = 0; i < count; ++i) {
            int v = 16 * hex2dec(s[b + 2 * i]) + hex2dec(s[b + 2 * i + 1]);
            bytes[i] = static_cast<char>(v);
        }
    } catch (CI_ExError& x) {
        bytes.reset();
        x.chain(CI_EINVALID, text);
        throw;
    }
    return CI_String(bytes.get(), count);
}
