// CI_fmt: flag-checked sprintf formatting of numbers, printable characters.
#include "CI_fmt.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "CI_BlackString_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_RedString_U.h"

namespace {

// The tagged number handed from the typed entry points to fmt.
struct Num {
    enum E { I = 0, UI = 1, L = 2, UL = 3, LL = 4, ULL = 5, D = 6 };
    E disc;
    union {
        int i;
        unsigned int ui;
        long l;
        unsigned long ul;
        long long ll;
        unsigned long long ull;
        double d;
    } v;
};

unsigned int const HEXES = CI_FMT_HEX | CI_FMT_HEXDUMP;
unsigned int const BASES = CI_FMT_OCT | HEXES | CI_FMT_DEC;
unsigned int const REAL_FLAGS = 0x4F0Fu;
unsigned int const CHAR_FLAGS = 0x30F0u;
unsigned int const ANY_FLAGS = 0x1FFFFu;

// The working areas: the conversion specification, and the converted text,
// made large enough for %f of the largest double at precision 99.
size_t const SPEC_SIZE = 26;
size_t const TEXT_SIZE = 512;

[[noreturn]] void badFlags()
{
    CI_ExError(CI_EBADFLAGS).throwThis();
}

char decimalPoint()
{
    char const* dp = std::localeconv()->decimal_point;
    return (dp != nullptr && dp[0] != '\0') ? dp[0] : '.';
}

bool given(unsigned int n)
{
    return n != CI_FMT_UNSET;
}

// Appends n (below 100) in decimal.
char* putNumber(char* p, unsigned int n)
{
    if (n >= 10)
        *p++ = static_cast<char>('0' + n / 10);
    *p++ = static_cast<char>('0' + n % 10);
    return p;
}

// Checks the flags against the allowed set and the forbidden pairs, builds
// the conversion, converts, then applies overflow, trimming and leading zero.
CI_String fmt(Num const& num, unsigned int flags, unsigned int allowed, unsigned int width,
              unsigned int prec, char const* conversion)
{
    if (flags & CI_FMT_ANYFLAGS)
        allowed = ANY_FLAGS;
    else
        allowed |= CI_FMT_STRICT;
    if (flags & ~allowed)
        badFlags();

    bool const oct = flags & CI_FMT_OCT, hex = flags & HEXES, dec = flags & CI_FMT_DEC;
    if ((oct && hex) || (oct && dec) || (hex && dec) ||
        ((flags & CI_FMT_FIXED) && (flags & CI_FMT_SCI)) ||
        ((flags & CI_FMT_PLUS) && (flags & CI_FMT_SPACE)) ||
        ((flags & CI_FMT_ALTPOINT) && (flags & CI_FMT_TRIMZEROS)) ||
        ((flags & CI_FMT_ZEROPAD) && (flags & CI_FMT_LEFT)))
        badFlags();

    char spec[SPEC_SIZE];
    char* p = spec;
    *p++ = '%';
    if (flags & CI_FMT_LEFT)
        *p++ = '-';
    if (flags & CI_FMT_PLUS)
        *p++ = '+';
    if (flags & CI_FMT_ZEROPAD)
        *p++ = '0';
    if (flags & CI_FMT_SPACE)
        *p++ = ' ';
    if (flags & (CI_FMT_ALTBASE | CI_FMT_ALTPOINT))
        *p++ = '#';
    if (given(width)) {
        if (width >= 100)
            CI_ExError(CI_EBADWIDTH).throwThis();
        p = putNumber(p, width);
    }
    if (given(prec)) {
        if (prec > width || prec > 99)
            CI_ExError(CI_EBADPREC).throwThis();
        *p++ = '.';
        p = putNumber(p, prec);
    }
    std::strcpy(p, conversion);

    char text[TEXT_SIZE];
    int n = 0;
    switch (num.disc) {
    case Num::I: n = std::snprintf(text, sizeof text, spec, num.v.i); break;
    case Num::UI: n = std::snprintf(text, sizeof text, spec, num.v.ui); break;
    case Num::L: n = std::snprintf(text, sizeof text, spec, num.v.l); break;
    case Num::UL: n = std::snprintf(text, sizeof text, spec, num.v.ul); break;
    case Num::LL: n = std::snprintf(text, sizeof text, spec, num.v.ll); break;
    case Num::ULL: n = std::snprintf(text, sizeof text, spec, num.v.ull); break;
    case Num::D: n = std::snprintf(text, sizeof text, spec, num.v.d); break;
    }
    size_t len = n < 0 ? 0 : static_cast<size_t>(n);
    if (len >= sizeof text)
        len = sizeof text - 1;

    char const point = decimalPoint();
    if (given(width) && len > width) {
        if (flags & CI_FMT_STRICT)
            CI_ExWarning(CI_ERSLTTOOBIG).throwThis();
        for (size_t i = 0; i < width; ++i)
            if (text[i] != point)
                text[i] = '*';
        len = width;
    }
    if (flags & CI_FMT_TRIMZEROS) {
        // Only the fraction's zeros go: an exponent's digits are never trimmed.
        char const* dot = static_cast<char const*>(std::memchr(text, point, len));
        if (dot != nullptr) {
            size_t const pointAt = static_cast<size_t>(dot - text);
            size_t expAt = pointAt;
            while (expAt < len && text[expAt] != 'e' && text[expAt] != 'E')
                ++expAt;
            size_t end = expAt;
            while (end > pointAt + 1 && text[end - 1] == '0')
                --end;
            std::memmove(text + end, text + expAt, len - expAt);
            len -= expAt - end;
        }
    }
    char const* start = text;
    if ((flags & CI_FMT_NOLEADZERO) && len >= 2 && text[0] == '0' && text[1] == point) {
        if (len == 2)
            return CI_String();
        ++start;
        --len;
    }
    return CI_String(start, len);
}

CI_String fmt_integer(Num const& num, bool isSigned, char const* lengthPrefix,
                      unsigned int flags, unsigned int width, unsigned int minSize)
{
    if (width == 0)
        width = CI_FMT_UNSET;

    char conversion[4];
    char letter;
    if (flags & CI_FMT_OCT) {
        letter = 'o';
    } else if (flags & HEXES) {
        if (flags & CI_FMT_LOWER) {
            letter = 'x';
            flags &= ~CI_FMT_LOWER;
        } else {
            letter = 'X';
        }
    } else {
        letter = isSigned ? 'd' : 'u';
    }
    std::snprintf(conversion, sizeof conversion, "%s%c", lengthPrefix, letter);

    unsigned int allowed = BASES;
    if (flags & HEXES)
        allowed |= CI_FMT_LOWER;
    if (flags & (CI_FMT_OCT | HEXES))
        allowed |= CI_FMT_ALTBASE;
    else if (isSigned)
        allowed |= CI_FMT_PLUS | CI_FMT_SPACE;
    if (given(width)) {
        allowed |= CI_FMT_LEFT;
        if (!given(minSize))
            allowed |= CI_FMT_ZEROPAD;
    }
    return fmt(num, flags, allowed, width, minSize, conversion);
}

CI_String fmt_real(double value, unsigned int flags, unsigned int width, unsigned int prec,
                   unsigned int defaultPrec)
{
    if (width == 0)
        width = CI_FMT_UNSET;
    if (!given(prec) && (!given(width) || width > defaultPrec - 1))
        prec = defaultPrec;

    char const* conversion;
    if (flags & CI_FMT_FIXED) {
        conversion = "f";
    } else if (flags & CI_FMT_SCI) {
        conversion = (flags & CI_FMT_LOWER) ? "e" : "E";
        flags &= ~CI_FMT_LOWER;
    } else {
        conversion = (flags & CI_FMT_LOWER) ? "g" : "G";
        flags &= ~CI_FMT_LOWER;
    }

    unsigned int allowed = REAL_FLAGS;
    if (!(flags & CI_FMT_FIXED))
        allowed |= CI_FMT_LOWER;
    Num num;
    num.disc = Num::D;
    num.v.d = value;
    return fmt(num, flags, allowed, width, prec, conversion);
}

CI_String const& lessThan()
{
    static CI_String const text("<");
    return text;
}

CI_String const& greaterThan()
{
    static CI_String const text(">");
    return text;
}

CI_String const& dot()
{
    static CI_String const text(".");
    return text;
}

// One byte as two hexadecimal digits (more with the alternate form, which
// then overflows into asterisks).
CI_String hexByte(unsigned char byte, unsigned int flags)
{
    return CI_fmt(static_cast<int>(byte), flags, 2u, 2u);
}

}  // namespace

CI_String CI_fmt(short v, unsigned int flags, unsigned int width, unsigned int minSize)
{
    Num n;
    n.disc = Num::I;
    n.v.i = v;
    return fmt_integer(n, true, "h", flags, width, minSize);
}

CI_String CI_fmt(unsigned short v, unsigned int flags, unsigned int width, unsigned int minSize)
{
    Num n;
    n.disc = Num::UI;
    n.v.ui = v;
    return fmt_integer(n, false, "h", flags, width, minSize);
}

CI_String CI_fmt(int v, unsigned int flags, unsigned int width, unsigned int minSize)
{
    Num n;
    n.disc = Num::I;
    n.v.i = v;
    return fmt_integer(n, true, "", flags, width, minSize);
}

CI_String CI_fmt(unsigned int v, unsigned int flags, unsigned int width, unsigned int minSize)
{
    Num n;
    n.disc = Num::UI;
    n.v.ui = v;
    return fmt_integer(n, false, "", flags, width, minSize);
}

CI_String CI_fmt(long v, unsigned int flags, unsigned int width, unsigned int minSize)
{
    Num n;
    n.disc = Num::L;
    n.v.l = v;
    return fmt_integer(n, true, "l", flags, width, minSize);
}

CI_String CI_fmt(unsigned long v, unsigned int flags, unsigned int width, unsigned int minSize)
{
    Num n;
    n.disc = Num::UL;
    n.v.ul = v;
    return fmt_integer(n, false, "l", flags, width, minSize);
}

CI_String CI_fmt(long long v, unsigned int flags, unsigned int width, unsigned int minSize)
{
    Num n;
    n.disc = Num::LL;
    n.v.ll = v;
    return fmt_integer(n, true, "ll", flags, width, minSize);
}

CI_String CI_fmt(unsigned long long v, unsigned int flags, unsigned int width,
                 unsigned int minSize)
{
    Num n;
    n.disc = Num::ULL;
    n.v.ull = v;
    return fmt_integer(n, false, "ll", flags, width, minSize);
}

CI_String CI_fmt(void const* v, unsigned int flags, unsigned int width, unsigned int minSize)
{
    if (flags == 0)
        flags = CI_FMT_ALTBASE | CI_FMT_LOWER | CI_FMT_HEX | CI_FMT_ZEROPAD;
    if (width == CI_FMT_UNSET)
        width = 18;
    Num n;
    n.disc = Num::ULL;
    n.v.ull = reinterpret_cast<uintptr_t>(v);
    return fmt_integer(n, false, "ll", flags, width, minSize);
}

CI_String CI_fmt(float v, unsigned int flags, unsigned int width, unsigned int precision)
{
    return fmt_real(v, flags, width, precision, 6);
}

CI_String CI_fmt(double v, unsigned int flags, unsigned int width, unsigned int precision)
{
    return fmt_real(v, flags, width, precision, 15);
}

CI_String CI_fmt(char v, unsigned int flags)
{
    return CI_fmt(static_cast<unsigned char>(v), flags);
}

CI_String CI_fmt(unsigned char v, unsigned int flags)
{
    bool const oct = flags & CI_FMT_OCT, hex = flags & HEXES, dec = flags & CI_FMT_DEC;
    if ((flags & ~CHAR_FLAGS) || (oct && hex) || (oct && dec) || (hex && dec) ||
        (dec && (flags & CI_FMT_ALTBASE)) || ((flags & CI_FMT_LOWER) && !hex))
        badFlags();

    if ((flags & CI_FMT_HEXDUMP) || !std::isprint(v)) {
        if (flags == 0)
            return dot();
        return lessThan() + CI_fmt(static_cast<unsigned int>(v), flags, CI_FMT_UNSET, hex ? 2u : 3u) +
               greaterThan();
    }
    char c = static_cast<char>(v);
    return CI_String(&c, 1);
}

CI_String CI_fmt(char const* v, unsigned int flags)
{
    CI_String r;
    if (v == nullptr)
        return r;
    for (; *v != '\0'; ++v) {
        unsigned char byte = static_cast<unsigned char>(*v);
        r += (flags & CI_FMT_HEXDUMP) ? hexByte(byte, flags) : CI_fmt(*v, flags);
    }
    return r;
}

CI_String CI_fmt(CI_String const& v, unsigned int flags)
{
    CI_String r;
    char const* d = v.data();
    size_t n = v.length();
    for (size_t i = 0; i < n; ++i) {
        unsigned char byte = static_cast<unsigned char>(d[i]);
        r += (flags & CI_FMT_HEXDUMP) ? hexByte(byte, flags) : CI_fmt(d[i], flags);
    }
    return r;
}

CI_RedString_U CI_fmt(CI_RedString_U const& v, unsigned int flags)
{
    CI_RedString_U r;
    char const* d = v.data();
    size_t n = v.length();
    for (size_t i = 0; i < n; ++i) {
        unsigned char byte = static_cast<unsigned char>(d[i]);
        CI_String piece = (flags & HEXES) ? hexByte(byte, flags) : CI_fmt(byte, flags);
        r += piece;
        // the piece held clear text too
        CI_RedString_U().moveTo(piece);
    }
    return r;
}

CI_String CI_fmt(CI_BlackString_U const& v, unsigned int flags)
{
    if (!(flags & HEXES))
        return CI_fmt(v.asString(), flags);
    CI_String stored = v.asString();
    CI_String r;
    char const* d = stored.data();
    size_t n = stored.length();
    for (size_t i = 0; i < n; ++i)
        r += hexByte(static_cast<unsigned char>(d[i]), flags);
    return r;
}
