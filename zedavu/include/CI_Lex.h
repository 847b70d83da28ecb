// CI_Lex: strict conversion of text into numbers of a fixed width, and of
// hexadecimal digit pairs into bytes; the counterpart of CI_fmt.
//
// The whole text must be one number, optionally with white space before
// and/or after it when the flags allow it, and the value must fit the
// target. Every failure throws CI_ExError CI_EENCODING naming the target type
// ("int8" ... "hex"), chained with CI_EINVALID quoting the text as given.
//
// The 8- to 32-bit readers take a base as strtol does (0, or 2 to 36); the
// 64-bit readers read decimal only and ignore it.
//
// Stateless and reentrant.
#ifndef CI_LEX_H
#define CI_LEX_H

#include <cstdint>

#include "CI_String.h"

class CI_Lex {
public:
    enum Flags : unsigned int {
        acceptLeadingSpaces = 1,   // white space before the number
        acceptTrailingSpaces = 2,  // white space after the number
        // The names the callers of the server side use.
        std = 0,
        leadingSpacesOK = acceptLeadingSpaces,
        trailingSpacesOK = acceptTrailingSpaces,
        spacesOK = acceptLeadingSpaces | acceptTrailingSpaces
    };

    static int8_t int8(CI_String const& text, unsigned int flags, int base);
    static int16_t int16(CI_String const& text, unsigned int flags, int base);
    static int32_t int32(CI_String const& text, unsigned int flags, int base);
    static int64_t int64(CI_String const& text, unsigned int flags, int base);
    static uint8_t uint8(CI_String const& text, unsigned int flags, int base);
    static uint16_t uint16(CI_String const& text, unsigned int flags, int base);
    static uint32_t uint32(CI_String const& text, unsigned int flags, int base);
    static uint64_t uint64(CI_String const& text, unsigned int flags, int base);
    // float32 narrows the double without a further range check.
    static float float32(CI_String const& text, unsigned int flags);
    static double float64(CI_String const& text, unsigned int flags);
    // Pairs of hexadecimal digits to bytes; the empty text gives an empty
    // result. White space inside the digits is an invalid digit.
    static CI_String hex(CI_String const& text, unsigned int flags);

    CI_Lex() = delete;

private:
    static int hex2dec(char c);
    static long parse_signed(char const* type, CI_String const& text, unsigned int flags,
                             int base, long min, long max);
    static unsigned long parse_unsigned(char const* type, CI_String const& text,
                                        unsigned int flags, int base, unsigned long max);
    static double parse_double(char const* type, CI_String const& text, unsigned int flags);
    [[noreturn]] static void fail(char const* type, CI_String const& text);
};

#endif
