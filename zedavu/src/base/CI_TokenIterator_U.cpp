// CI_TokenIterator_U: splitting a string at break characters.
//
// Inside the class the enumerator `std` hides the namespace, so the standard
// library is named with a leading "::" here.
#include "CI_TokenIterator_U.h"

#include <cstring>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_fmt.h"

namespace {
// CI_fmt flag for characters: escape only unprintable ones.
constexpr unsigned int roleCharFmt = CI_FMT_HEX;
}  // namespace

CI_TokenIterator_U::CI_TokenIterator_U(const CI_String& s, const CI_String& breaks,
                                       unsigned int flags, const CI_String& escapes)
    : _flags(std), _pos(nullptr), _tok(CI_String::none)
{
    setBreaksFlagsEscapes(breaks, flags, escapes);
    restart(s);
}

CI_TokenIterator_U::CI_TokenIterator_U(const CI_TokenIterator_U& other)
    : _flags(other._flags), _pos(nullptr), _tok(CI_String::none)
{
    ::std::memcpy(_specials, other._specials, sizeof _specials);
    restart(other);
    _tok = other._tok;
}

CI_TokenIterator_U& CI_TokenIterator_U::operator=(const CI_TokenIterator_U& other)
{
    if (this == &other)
        return *this;
    _flags = other._flags;
    ::std::memcpy(_specials, other._specials, sizeof _specials);
    restart(other);
    _tok = other._tok;
    return *this;
}

void CI_TokenIterator_U::restart(const CI_String& s)
{
    _s = s;
    _pos = _s.data();
    _tok = CI_String::none;
}

void CI_TokenIterator_U::restart(const CI_TokenIterator_U& other)
{
    const ::std::ptrdiff_t offset = other._pos - other._s.data();
    _s = other._s;
    _pos = _s.data() + offset;
    _tok = CI_String::none;
}

void CI_TokenIterator_U::restart()
{
    _pos = _s.data();
    _tok = CI_String::none;
}

bool CI_TokenIterator_U::next()
{
    const char* const end = _s.data() + _s.length();
    for (;;) {
        if (_pos > end) {
            _tok = CI_String::none;
            return false;
        }
        const char* const start = _pos;
        for (;;) {
            while (_pos < end && _specials[static_cast<unsigned char>(*_pos)] == ordinary)
                ++_pos;
            // The terminating NUL ends the scan whatever role it was given.
            const bool atEnd = _pos == end;
            const unsigned char role = _specials[static_cast<unsigned char>(*_pos)];
            ++_pos;
            if (atEnd || !(role & escapeChar))
                break;
            // The escaped character is ordinary, whatever its role.
            if (_pos < end)
                ++_pos;
        }
        const size_t length = static_cast<size_t>(_pos - start - 1);
        if (length == 0 && !(_flags & allowEmpty))
            continue;
        _tok = CI_String(start, length);
        return true;
    }
}

bool CI_TokenIterator_U::next(CI_String& tok)
{
    if (!next())
        return false;
    tok = _tok;
    return true;
}

bool CI_TokenIterator_U::next(const CI_String& breaks, unsigned int flags,
                              const CI_String& escapes)
{
    const Flags savedFlags = _flags;
    unsigned char savedSpecials[sizeof _specials];
    ::std::memcpy(savedSpecials, _specials, sizeof _specials);
    bool found;
    try {
        setBreaksFlagsEscapes(breaks, flags, escapes);
        found = next();
    } catch (...) {
        // Leave the iterator with its own separators, as if never called.
        _flags = savedFlags;
        ::std::memcpy(_specials, savedSpecials, sizeof _specials);
        throw;
    }
    _flags = savedFlags;
    ::std::memcpy(_specials, savedSpecials, sizeof _specials);
    return found;
}

CI_String CI_TokenIterator_U::token(bool allowEmptyToken) const
{
    if (!allowEmptyToken && _tok.isNone())
        CI_ExError(CI_EUNBOUNDITER).throwThis();
    return _tok;
}

size_t CI_TokenIterator_U::pos() const
{
    if (_tok.isNone())
        CI_ExError(CI_EUNBOUNDITER).throwThis();
    return static_cast<size_t>(_pos - _s.data()) - _tok.length() - 1;
}

void CI_TokenIterator_U::setBreaksFlagsEscapes(const CI_String& breaks, unsigned int flags,
                                               const CI_String& escapes)
{
    _flags = static_cast<Flags>(flags);
    if (flags & ~static_cast<unsigned int>(_allValid))
        CI_ExError(CI_EBADFLAGS).throwThis();
    ::std::memset(_specials, ordinary, sizeof _specials);
    for (size_t i = 0; i < breaks.length(); ++i)
        _specials[static_cast<unsigned char>(breaks.unsafeAt(i))] |= breakChar;

    CI_String escapeList(escapes);
    if (flags & useStdEscape)
        escapeList += "\\";
    for (size_t i = 0; i < escapeList.length(); ++i) {
        const char c = escapeList.unsafeAt(i);
        unsigned char& role = _specials[static_cast<unsigned char>(c)];
        if (role & ~escapeChar)
            CI_ExError(CI_EREPEATEDCHAR, CI_fmt(c, roleCharFmt)).throwThis();
        role |= escapeChar;
    }
}
