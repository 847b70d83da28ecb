// The UTF-8 checks of the adapter: a request body that is not well-formed
// UTF-8 (a stray continuation byte, an overlong form, an encoded surrogate,
// a code point past U+10FFFF or a sequence cut short) is refused before
// any of it is read as a value, so that nothing stored is other than
// UTF-8; and texts the adapter writes have such bytes replaced.
#ifndef TAVRA_PARSERS_UTF8_TEXT_H
#define TAVRA_PARSERS_UTF8_TEXT_H

#include <cstddef>
#include <string>

namespace tavra {
namespace parsers {

// The length of the well-formed UTF-8 sequence (RFC 3629) at p, of which
// n > 0 bytes are left; 0 when none starts there.
size_t utf8SequenceLength(const unsigned char* p, size_t n);

// The first byte of [begin, end) that does not start a well-formed UTF-8
// sequence, or end when the whole text is well-formed.
const char* firstInvalidUtf8(const char* begin, const char* end);

// text with each byte that starts no well-formed sequence replaced by
// U+FFFD.
std::string withValidUtf8(const std::string& text);

}  // namespace parsers
}  // namespace tavra

#endif
