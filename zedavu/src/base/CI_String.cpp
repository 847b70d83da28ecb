// CI_String: shared, copy-on-write byte strings.
#include "CI_String.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Hash.h"

namespace {

// The block of none lives in static storage and is set up before any code
// runs, so none is recognisable even from other units' static initialisers.
struct NoneBlock {
    CI_string_rep rep;
    char text[8];
};
NoneBlock noneBlock = {{0, 1}, {'\0', 'o', 'n', 'e', '\0', '\0', '\0', '\0'}};

static_assert(offsetof(NoneBlock, text) == sizeof(CI_string_rep),
              "string characters must follow their header directly");
static_assert(sizeof(CI_string_rep) % 8 == 0, "characters must stay aligned");

// Only for a block that cannot be shared with anyone else: a count of 1 held
// by this object, and not the block of none.
inline bool unshared(char* d) noexcept
{
    CI_string_rep* rep = reinterpret_cast<CI_string_rep*>(d) - 1;
    return d != noneBlock.text && __atomic_load_n(&rep->ref_count, __ATOMIC_ACQUIRE) == 1;
}

}  // namespace

alignas(8) char const CI_String::_empty[1] = {'\0'};
CI_String const CI_String::none(NoneTag{}, noneBlock.text);

char* CI_String::alloc(size_t len)
{
    if (len > ~static_cast<size_t>(0) - sizeof(CI_string_rep) - 1)
        throw std::bad_alloc();
    CI_string_rep* rep = static_cast<CI_string_rep*>(::operator new(sizeof(CI_string_rep) + len + 1));
    rep->length = len;
    rep->ref_count = 1;
    char* d = reinterpret_cast<char*>(rep + 1);
    d[len] = '\0';
    return d;
}

void CI_String::deref(char* d) noexcept
{
    if (d != nullptr && dv_si_atomic_decrement(&repOf(d)->ref_count) == 0)
        freeBlock(d);
}

void CI_String::freeBlock(char* d) noexcept
{
    if (d != noneBlock.text)
        ::operator delete(repOf(d));
}

CI_String::CI_String(char const* p, size_t l) : _data(nullptr)
{
    if (p == nullptr || l == 0)
        return;
    if (l == NPOS) {
        l = std::strlen(p);
        if (l == 0)
            return;
    }
    _data = alloc(l);
    std::memcpy(_data, p, l);
}

CI_String& CI_String::operator=(char const* p)
{
    size_t n = std::strlen(p);
    if (_data != nullptr && unshared(_data) && getRep()->length >= n) {
        std::memmove(_data, p, n);
        _data[n] = '\0';
        getRep()->length = n;
        return *this;
    }
    char* d = alloc(n);
    std::memcpy(d, p, n);
    deref(_data);
    _data = d;
    return *this;
}

void CI_String::clear() noexcept
{
    deref(_data);
    _data = nullptr;
}

dv_bool_t CI_String::isAscii() const noexcept
{
    size_t n = length();
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(_data[i]) & 0x80)
            return 0;
    return 1;
}

dv_bool_t CI_String::isPrintable() const noexcept
{
    size_t n = length();
    for (size_t i = 0; i < n; ++i)
        if (!std::isprint(static_cast<unsigned char>(_data[i])))
            return 0;
    return 1;
}

dv_bool_t CI_String::isProper(size_t pos, size_t n) const noexcept
{
    return n <= NPOS - pos && pos + n <= length();
}

char CI_String::operator[](size_t i) const
{
    CI_PRECONDITION(i <= length());
    return data()[i];
}

char& CI_String::operator[](size_t i)
{
    CI_PRECONDITION(i <= length());
    if (_data == nullptr)
        _data = alloc(0);
    makeOwner();
    return _data[i];
}

void CI_String::makeOwner()
{
    if (_data == nullptr || unshared(_data))
        return;
    size_t n = getRep()->length;
    char* d = alloc(n);
    std::memcpy(d, _data, n);
    deref(_data);
    _data = d;
}

CI_String& CI_String::operator+=(CI_String const& s)
{
    bool none_ = isNone();
    if (s.isNull() && !none_)
        return *this;
    if (isNull() && !none_)
        return *this = s;
    size_t n = length(), m = s.length();
    char* d = alloc(n + m);
    std::memcpy(d, data(), n);
    std::memcpy(d + n, s.data(), m);
    deref(_data);
    _data = d;
    return *this;
}

CI_String& CI_String::operator+=(char const* p)
{
    bool none_ = isNone();
    size_t m = std::strlen(p);
    if (m == 0 && !none_)
        return *this;
    if (isNull() && !none_)
        return *this = p;
    size_t n = length();
    char* d = alloc(n + m);
    std::memcpy(d, data(), n);
    std::memcpy(d + n, p, m);
    deref(_data);
    _data = d;
    return *this;
}

CI_String& CI_String::operator+=(char c)
{
    size_t n = length();
    char* d = alloc(n + 1);
    std::memcpy(d, data(), n);
    d[n] = c;
    deref(_data);
    _data = d;
    return *this;
}

CI_String operator+(CI_String const& a, CI_String const& b)
{
    CI_String r(a);
    r += b;
    return r;
}

CI_String operator+(CI_String const& a, char const* b)
{
    CI_String r(a);
    r += b;
    return r;
}

CI_String operator+(CI_String const& a, char b)
{
    CI_String r(a);
    r += b;
    return r;
}

CI_String operator+(char const* a, CI_String const& b)
{
    size_t n = std::strlen(a), m = b.length();
    CI_String r;
    if (n + m == 0)
        return r = "";  // a block of its own even when both are empty
    r.setLength(n + m);
    char* d = &r[0];
    std::memcpy(d, a, n);
    std::memcpy(d + n, b.data(), m);
    return r;
}

CI_String operator+(char a, CI_String const& b)
{
    char text[2] = {a, '\0'};
    return text + b;
}

CI_String CI_String::operator()(size_t start, size_t len) const
{
    size_t n = length();
    if (len == NPOS)
        len = n - start;
    if (start == 0 && len == n && !isNone())
        return *this;
    if (isProper(start, len))
        return CI_String(data() + start, len);
    return none;
}

size_t CI_String::first(char c, size_t start) const noexcept
{
    size_t n = length();
    if (start >= n)
        return NPOS;
    void const* hit = std::memchr(_data + start, static_cast<unsigned char>(c), n - start);
    return hit ? static_cast<char const*>(hit) - _data : NPOS;
}

size_t CI_String::last(char c, size_t start) const noexcept
{
    size_t n = length();
    if (n == 0)
        return NPOS;
    if (start >= n)
        start = n - 1;
    for (size_t i = start + 1; i-- > 0;)
        if (_data[i] == c)
            return i;
    return NPOS;
}

size_t CI_String::first(CI_String const& sub, size_t start) const noexcept
{
    size_t n = length(), m = sub.length();
    if (m > n || start > n - m)
        return NPOS;
    if (m == 0)
        return start;
    void const* hit = ::memmem(_data + start, n - start, sub._data, m);
    return hit ? static_cast<char const*>(hit) - _data : NPOS;
}

size_t CI_String::last(CI_String const& sub, size_t start) const noexcept
{
    size_t n = length(), m = sub.length();
    if (m > n)
        return NPOS;
    if (start > n - m)
        start = n - m;
    if (m == 0)
        return start;
    for (size_t i = start + 1; i-- > 0;)
        if (_data[i] == sub._data[0] && std::memcmp(_data + i, sub._data, m) == 0)
            return i;
    return NPOS;
}

size_t CI_String::index(char const* sub) const noexcept
{
    size_t n = length(), m = std::strlen(sub);
    if (m > n)
        return NPOS;
    char const* d = data();
    for (size_t i = 0; i <= n - m; ++i)
        if (std::strncmp(d + i, sub, m) == 0)
            return i;
    return NPOS;
}

CI_String& CI_String::replace(size_t pos, size_t n, char const* p, size_t m)
{
    if (m == NPOS)
        m = std::strlen(p);
    size_t len = length();
    if (n == NPOS)
        n = len - pos;
    if (len == 0 || !isProper(pos, n))
        return *this;
    size_t tail = len - pos - n;
    if (unshared(_data) && m <= n) {
        std::memmove(_data + pos, p, m);
        std::memmove(_data + pos + m, _data + pos + n, tail + 1);
        getRep()->length = len - n + m;
        return *this;
    }
    char* d = alloc(len - n + m);
    std::memcpy(d, _data, pos);
    std::memcpy(d + pos, p, m);
    std::memcpy(d + pos + m, _data + pos + n, tail);
    deref(_data);
    _data = d;
    return *this;
}

CI_String& CI_String::replace(size_t pos, char const* p, size_t m)
{
    return replace(pos, NPOS, p, m);
}

CI_String& CI_String::replace(size_t pos, size_t n, CI_String const& s)
{
    // Keep s's block alive even when s is this string.
    CI_String keep(s);
    return replace(pos, n, keep.data(), keep.length());
}

CI_String& CI_String::replace(CI_String const& sub, size_t start, CI_String const& s)
{
    size_t off = first(sub, start);
    if (off != NPOS)
        replace(off, sub.length(), s);
    return *this;
}

CI_String& CI_String::replace(CI_String const& sub, CI_String const& s)
{
    return replace(sub, 0, s);
}

CI_String& CI_String::replaceAll(CI_String const& sub, size_t start, CI_String const& s)
{
    CI_String pattern(sub), with(s);
    size_t skip = with.length() + (pattern.length() == 0 ? 1 : 0);
    for (size_t off = first(pattern, start); off != NPOS; off = first(pattern, off + skip))
        replace(off, pattern.length(), with);
    return *this;
}

CI_String& CI_String::replaceAll(CI_String const& sub, CI_String const& s)
{
    return replaceAll(sub, 0, s);
}

CI_String& CI_String::insert(size_t pos, char const* p, size_t m)
{
    return replace(pos, 0, p, m);
}

CI_String& CI_String::insert(size_t pos, CI_String const& s)
{
    return replace(pos, 0, s);
}

CI_String& CI_String::remove(size_t pos, size_t n)
{
    return replace(pos, n, "", 0);
}

CI_String& CI_String::fill(size_t pos, size_t n, char c)
{
    if (n == NPOS)
        n = length() - pos;
    if (n != 0 && isProper(pos, n)) {
        makeOwner();
        std::memset(_data + pos, static_cast<unsigned char>(c), n);
    }
    return *this;
}

CI_String& CI_String::setLength(size_t len)
{
    size_t n = length();
    if (len < n)
        return remove(len);
    if (len == n)
        return *this;
    char* d = alloc(len);
    std::memcpy(d, data(), n);
    std::memset(d + n, 0, len - n);
    deref(_data);
    _data = d;
    return *this;
}

CI_String& CI_String::toLower()
{
    if (isNull())
        return *this;
    makeOwner();
    size_t n = getRep()->length;
    for (size_t i = 0; i < n; ++i)
        _data[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(_data[i])));
    return *this;
}

CI_String& CI_String::toUpper()
{
    if (isNull())
        return *this;
    makeOwner();
    size_t n = getRep()->length;
    for (size_t i = 0; i < n; ++i)
        _data[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(_data[i])));
    return *this;
}

int CI_String::compareNoCase(char const* s) const noexcept
{
    char const* a = data();
    while (*a != '\0' && *s != '\0' &&
           std::toupper(static_cast<unsigned char>(*a)) ==
               std::toupper(static_cast<unsigned char>(*s))) {
        ++a;
        ++s;
    }
    return static_cast<signed char>(*a) - static_cast<signed char>(*s);
}

void CI_swap(CI_String& a, CI_String& b) noexcept
{
    char* t = a._data;
    a._data = b._data;
    b._data = t;
}

void CI_move(CI_String& target, CI_String& source) noexcept
{
    if (&target == &source)
        return;
    CI_String::deref(target._data);
    target._data = source._data;
    source._data = nullptr;
}

dv_bool_t CI_keyEq(CI_String const& a, CI_String const& b)
{
    return a == b;
}

unsigned int CI_hash(CI_String const& s)
{
    return CI_hashAlignedBytes(s.data(), s.length());
}

void CI_String::clearWiping() noexcept
{
    char* d = _data;
    _data = nullptr;
    if (d == nullptr)
        return;
    CI_string_rep* rep = repOf(d);
    if (dv_si_atomic_decrement(&rep->ref_count) == 0 && rep != &noneBlock.rep) {
        explicit_bzero(d, rep->length);
        ::operator delete(rep);
    }
}
