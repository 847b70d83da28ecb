// The UTF-8 check of request bodies: a body that is not well-formed UTF-8
// (a stray continuation byte, an overlong form, an encoded surrogate, a
// code point past U+10FFFF or a sequence cut short) is refused before any
// of it is read as a value, so that nothing stored is other than UTF-8.
#ifndef TAVRA_PARSERS_UTF8_TEXT_H
#define TAVRA_PARSERS_UTF8_TEXT_H

namespace tavra {
namespace parsers {

// The first byte of [begin, end) that does not start a well-formed UTF-8
// sequence (RFC 3629), or end when the whole text is well-formed.
const char* firstInvalidUtf8(const char* begin, const char* end);

}  // namespace parsers
}  // namespace tavra

#endif
