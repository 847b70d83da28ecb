// CI_fmt: numbers, pointers, characters and strings to text.
//
// Numbers go through sprintf with a conversion built from the flag bits after
// the flags were checked for the type; a result wider than the field is
// filled with '*' (the locale's decimal point keeps its place) or, with
// CI_FMT_STRICT, thrown as CI_ERSLTTOOBIG. Characters and strings come out
// printable: unprintable bytes as "<code>" or ".", or every byte in hex.
//
// Failures: CI_EBADFLAGS, CI_EBADWIDTH, CI_EBADPREC (CI_ExError) and
// CI_ERSLTTOOBIG (CI_ExWarning). All functions are reentrant.
#ifndef CI_FMT_H
#define CI_FMT_H

#include "CI_String.h"

class CI_RedString_U;
class CI_BlackString_U;

#define CI_FMT_LEFT       0x00001u
#define CI_FMT_PLUS       0x00002u
#define CI_FMT_SPACE      0x00004u
#define CI_FMT_ZEROPAD    0x00008u
#define CI_FMT_OCT        0x00010u
#define CI_FMT_HEX        0x00020u
#define CI_FMT_HEXDUMP    0x00040u
#define CI_FMT_DEC        0x00080u
#define CI_FMT_TRIMZEROS  0x00100u
#define CI_FMT_FIXED      0x00200u
#define CI_FMT_SCI        0x00400u
#define CI_FMT_NOLEADZERO 0x00800u
#define CI_FMT_LOWER      0x01000u
#define CI_FMT_ALTBASE    0x02000u
#define CI_FMT_ALTPOINT   0x04000u
#define CI_FMT_STRICT     0x08000u
#define CI_FMT_ANYFLAGS   0x10000u

// A width, minimum size or precision that is not given.
#define CI_FMT_UNSET 314159265u

CI_String CI_fmt(short v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int minSize = CI_FMT_UNSET);
CI_String CI_fmt(unsigned short v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int minSize = CI_FMT_UNSET);
CI_String CI_fmt(int v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int minSize = CI_FMT_UNSET);
CI_String CI_fmt(unsigned int v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int minSize = CI_FMT_UNSET);
CI_String CI_fmt(long v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int minSize = CI_FMT_UNSET);
CI_String CI_fmt(unsigned long v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int minSize = CI_FMT_UNSET);
CI_String CI_fmt(long long v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int minSize = CI_FMT_UNSET);
CI_String CI_fmt(unsigned long long v, unsigned int flags = 0,
                 unsigned int width = CI_FMT_UNSET, unsigned int minSize = CI_FMT_UNSET);
// Flags 0 mean 0x and 16 lower-case digits (width 18, zero padded).
CI_String CI_fmt(void const* v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int minSize = CI_FMT_UNSET);
CI_String CI_fmt(float v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int precision = CI_FMT_UNSET);
CI_String CI_fmt(double v, unsigned int flags = 0, unsigned int width = CI_FMT_UNSET,
                 unsigned int precision = CI_FMT_UNSET);

CI_String CI_fmt(char v, unsigned int flags = 0);
CI_String CI_fmt(unsigned char v, unsigned int flags = 0);
CI_String CI_fmt(char const* v, unsigned int flags = 0);
CI_String CI_fmt(CI_String const& v, unsigned int flags = 0);
CI_RedString_U CI_fmt(CI_RedString_U const& v, unsigned int flags = 0);
// The stored form only; nothing is deciphered.
CI_String CI_fmt(CI_BlackString_U const& v, unsigned int flags = 0);

#endif
