// CI_TokenIterator_U: splits a CI_String into tokens at break characters.
//
// Every byte value has a role: break, escape or ordinary. An escape makes the
// next character ordinary, whatever its role; escapes stay in the tokens.
// Empty tokens (breaks in a row, or at either end) are skipped unless the
// allowEmpty flag is set.
//
// The iterator holds its own shared copy of the string. One iterator is used
// by one thread at a time.
//
// Failures: CI_ExError CI_EBADFLAGS (unknown flag bits), CI_EREPEATEDCHAR (a
// character both break and escape), CI_EUNBOUNDITER (no current token).
#ifndef CI_TOKENITERATOR_U_H
#define CI_TOKENITERATOR_U_H

#include <cstddef>
#include <cstdint>

#include "CI_String.h"

class CI_TokenIterator_U {
public:
    enum Flags : uint32_t {
        std = 0,           // skip empty tokens
        allowEmpty = 1,    // return empty tokens too
        useStdEscape = 2,  // the backslash is an escape as well
        _allValid = 3
    };

    CI_TokenIterator_U(const CI_String& s, const CI_String& breaks = " \t\n",
                       unsigned int flags = 0, const CI_String& escapes = CI_String());
    // Same string, same offset, same current token.
    CI_TokenIterator_U(const CI_TokenIterator_U& other);
    CI_TokenIterator_U& operator=(const CI_TokenIterator_U& other);

    // Start over on s, on the other iterator's string at its offset, or on
    // the same string; no token is bound afterwards.
    void restart(const CI_String& s);
    void restart(const CI_TokenIterator_U& other);
    void restart();

    // Advances to the next token; false (and no token) at the end.
    bool next();
    // As next(); on true the token is also copied into tok.
    bool next(CI_String& tok);
    // Reads one token with other separators; the iterator's own are kept.
    bool next(const CI_String& breaks, unsigned int flags, const CI_String& escapes);

    // The current token. Without one: CI_EUNBOUNDITER, or CI_String::none
    // when allowEmptyToken is true.
    CI_String token(bool allowEmptyToken = false) const;
    // Index in string() where the current token starts; CI_EUNBOUNDITER
    // without a token.
    size_t pos() const;
    const CI_String& string() const { return _s; }

    void setBreaksFlagsEscapes(const CI_String& breaks, unsigned int flags,
                               const CI_String& escapes);

private:
    enum Role : unsigned char { ordinary = 0, breakChar = 1, escapeChar = 2 };

    CI_String _s;
    Flags _flags;
    unsigned char _specials[256];
    const char* _pos;
    CI_String _tok;
};

#endif
