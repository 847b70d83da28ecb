// CI_RedString_U: plain text that must not linger in memory (keys, passwords).
//
// It holds its text in a block of its own; copies share it. Whenever the
// last reference to a block is released through this class (destruction,
// assignment, clear, appending, moveTo) its bytes are overwritten with zeros
// before the memory is freed. The CI_String operations that would reallocate
// the text are not available on a red string.
// Thread-safety: as CI_String.
#ifndef CI_REDSTRING_U_H
#define CI_REDSTRING_U_H

#include <iosfwd>

#include "CI_String.h"

class CI_RedString_U : public CI_String {
public:
    CI_RedString_U() noexcept {}
    // A copy of the bytes; a null pointer, length 0, or NPOS with an empty
    // text gives the empty string.
    CI_RedString_U(char const* p, size_t l);
    // A copy of the text; none gives the empty string.
    CI_RedString_U(CI_String const& s);
    CI_RedString_U(CI_RedString_U const& s) noexcept : CI_String(s) {}
    ~CI_RedString_U() { clearWiping(); }

    CI_RedString_U& operator=(CI_RedString_U const& s) noexcept;

    size_t length() const noexcept { return CI_String::length(); }
    char const* data() const noexcept { return CI_String::data(); }

    void clear() noexcept { clearWiping(); }
    // Appends; the result is never none.
    CI_RedString_U& operator+=(CI_String const& s);

    // The whole string shares this one's text; a range inside it is a copy
    // of its own; any other range gives the empty string.
    CI_RedString_U operator()(size_t start, size_t len = NPOS) const;

    // Takes a copy of the bytes, then overwrites the source with zeros.
    CI_RedString_U& moveTo(char* p, size_t l);
    CI_RedString_U& moveTo(CI_String& s);

private:
    using CI_String::operator=;
    using CI_String::operator+=;
    using CI_String::replace;
    using CI_String::replaceAll;
    using CI_String::insert;
    using CI_String::remove;
    using CI_String::setLength;
};

CI_RedString_U operator+(CI_RedString_U const& a, CI_RedString_U const& b);
// Reads one white-space delimited word; the stream's copy is wiped.
std::istream& operator>>(std::istream& is, CI_RedString_U& s);

#endif
