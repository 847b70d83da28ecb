// CI_RedString_U: clear-text secrets, wiped when released.
#include "CI_RedString_U.h"

#include <cstring>
#include <istream>

CI_RedString_U::CI_RedString_U(char const* p, size_t l) : CI_String(p, l)
{
}

CI_RedString_U::CI_RedString_U(CI_String const& s)
    : CI_String(s.isNone() ? CI_String() : CI_String(s.data(), s.length()))
{
}

CI_RedString_U& CI_RedString_U::operator=(CI_RedString_U const& s) noexcept
{
    if (this == &s)
        return *this;
    CI_RedString_U keep(s);
    clearWiping();
    CI_String::operator=(keep);
    return *this;
}

CI_RedString_U& CI_RedString_U::operator+=(CI_String const& s)
{
    size_t n = length(), m = s.length();
    if (m == 0 && !isNone())
        return *this;
    CI_String joined;
    if (n + m == 0) {
        joined = "";
    } else {
        joined.setLength(n + m);
        char* d = &joined[0];
        std::memcpy(d, data(), n);
        std::memcpy(d + n, s.data(), m);
    }
    clearWiping();
    CI_String::operator=(joined);
    return *this;
}

CI_RedString_U& CI_RedString_U::moveTo(char* p, size_t l)
{
    clearWiping();
    if (p != nullptr && l == NPOS)
        l = std::strlen(p);
    CI_String::operator=(CI_String(p, l));
    if (p != nullptr && l != NPOS)
        explicit_bzero(p, l);
    return *this;
}

CI_RedString_U& CI_RedString_U::moveTo(CI_String& s)
{
    clearWiping();
    size_t l = s.length();
    CI_String::operator=(CI_String(s.data(), l));
    if (l != 0)
        explicit_bzero(&s[0], l);
    return *this;
}

CI_RedString_U CI_RedString_U::operator()(size_t start, size_t len) const
{
    size_t n = length();
    if (len == NPOS && start <= n)
        len = n - start;
    if (start == 0 && len == n && !isNone())
        return *this;
    if (len == NPOS || !isProper(start, len) || len == 0)
        return CI_RedString_U();
    return CI_RedString_U(data() + start, len);
}

CI_RedString_U operator+(CI_RedString_U const& a, CI_RedString_U const& b)
{
    CI_RedString_U r(a);
    r += b;
    return r;
}

std::istream& operator>>(std::istream& is, CI_RedString_U& s)
{
    CI_String word;
    is >> word;
    s.moveTo(word);
    return is;
}
