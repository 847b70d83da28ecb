// CI_String: the byte string of the class library.
//
// A string is one pointer to the characters of a heap block shared between
// copies (copy on write, reference count changed atomically). The block keeps
// the length, so NUL bytes may be held; a terminating NUL always follows.
//
// Three empty states: null (no block), empty (a block of length 0) and
// CI_String::none ("no value"), recognised by identity of its block. isNull
// is true for all three; isNone only for copies of none.
//
// Thread-safety: one object must not be used by two threads when one of them
// changes it; distinct objects sharing a block may be used freely.
#ifndef CI_STRING_H
#define CI_STRING_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>

#include "dv_si_mutex.h"
#include "dv_si_types.h"

// Header of a string block; the characters and their NUL follow it.
struct CI_string_rep {
    size_t length;          // characters, without the NUL
    si_atomic_t ref_count;  // CI_String objects sharing the block
};

class CI_String {
public:
    // Not found / through the end of the string.
    static constexpr size_t NPOS = ~static_cast<size_t>(0);
    // The "no value" marker; a string is none when it shares this block.
    static CI_String const none;

    constexpr CI_String() noexcept : _data(nullptr) {}
    CI_String(CI_String const& s) noexcept : _data(s._data)
    {
        if (_data != nullptr)
            dv_si_atomic_increment(&getRep()->ref_count);
    }
    // Null when p is null, l is 0, or l is NPOS and *p is NUL.
    // With l == NPOS the length is strlen(p); otherwise exactly l bytes.
    CI_String(char const* p, size_t l = NPOS);
    ~CI_String()
    {
        if (_data != nullptr && dv_si_atomic_decrement(&getRep()->ref_count) == 0)
            freeBlock(_data);
    }

    CI_String& operator=(CI_String const& s) noexcept
    {
        if (_data != s._data) {
            if (s._data != nullptr)
                dv_si_atomic_increment(&s.getRep()->ref_count);
            char* old = _data;
            _data = s._data;
            if (old != nullptr && dv_si_atomic_decrement(&repOf(old)->ref_count) == 0)
                freeBlock(old);
        }
        return *this;
    }
    // p must not be null; an empty text gives an empty (not null) string.
    CI_String& operator=(char const* p);

    void clear() noexcept;

    char const* data() const noexcept { return _data ? _data : _empty; }
    CI_string_rep* getRep() const noexcept {
        return reinterpret_cast<CI_string_rep*>(_data) - 1;
    }
    size_t length() const noexcept { return _data ? getRep()->length : 0; }
    size_t size() const noexcept { return length(); }

    dv_bool_t isNull() const noexcept { return length() == 0; }
    dv_bool_t isNone() const noexcept { return _data == none._data; }
    dv_bool_t isAscii() const noexcept;
    dv_bool_t isPrintable() const noexcept;
    dv_bool_t isProper(size_t pos, size_t n) const noexcept;

    // i may equal length() (gives the NUL); beyond that CI_EPRECONDFAIL.
    char operator[](size_t i) const;
    char& operator[](size_t i);
    char unsafeAt(size_t i) const noexcept { return _data ? _data[i] : 0; }

    CI_String& operator+=(CI_String const& s);
    CI_String& operator+=(char const* p);
    CI_String& operator+=(char c);

    // Sub-string; a range outside the string gives none.
    CI_String operator()(size_t start, size_t len = NPOS) const;

    size_t first(char c, size_t start = 0) const noexcept;
    size_t last(char c, size_t start = NPOS) const noexcept;
    size_t first(CI_String const& sub, size_t start = 0) const noexcept;
    size_t last(CI_String const& sub, size_t start = NPOS) const noexcept;
    // C-string search: stops at a NUL.
    size_t index(char const* sub) const noexcept;

    // Range errors leave the string unchanged; a null string is never changed.
    CI_String& replace(size_t pos, size_t n, char const* p, size_t m = NPOS);
    CI_String& replace(size_t pos, char const* p, size_t m);
    CI_String& replace(size_t pos, size_t n, CI_String const& s);
    CI_String& replace(CI_String const& sub, size_t start, CI_String const& s);
    CI_String& replace(CI_String const& sub, CI_String const& s);
    CI_String& replaceAll(CI_String const& sub, size_t start, CI_String const& s);
    CI_String& replaceAll(CI_String const& sub, CI_String const& s);
    CI_String& insert(size_t pos, char const* p, size_t m = NPOS);
    CI_String& insert(size_t pos, CI_String const& s);
    CI_String& remove(size_t pos, size_t n = NPOS);
    CI_String& fill(size_t pos, size_t n, char c);
    // Added characters are zeroed.
    CI_String& setLength(size_t len);
    CI_String& toLower();
    CI_String& toUpper();

    // 0 exactly when equal apart from case, up to the first NUL.
    int compareNoCase(char const* s) const noexcept;

    // Gives this string a block of its own when it shares one.
    void makeOwner();

    friend void CI_swap(CI_String& a, CI_String& b) noexcept;
    friend void CI_move(CI_String& target, CI_String& source) noexcept;

protected:
    // Releases the block as clear() does, first overwriting its characters
    // with zeros when this was the last reference to it.
    void clearWiping() noexcept;

private:
    struct NoneTag {};
    constexpr CI_String(NoneTag, char* block) noexcept : _data(block) {}

    static CI_string_rep* repOf(char* data) noexcept
    {
        return reinterpret_cast<CI_string_rep*>(data) - 1;
    }
    static char* alloc(size_t len);
    static void deref(char* data) noexcept;
    // A block whose count reached 0; the block of none is never freed.
    static void freeBlock(char* data) noexcept;

    static char const _empty[1];

    char* _data;
};

inline bool operator==(CI_String const& a, CI_String const& b) noexcept
{
    size_t n = a.length();
    return n == b.length() && std::memcmp(a.data(), b.data(), n) == 0;
}
inline bool operator==(CI_String const& a, char const* b) noexcept
{
    size_t n = a.length();
    return std::strlen(b) == n && std::memcmp(a.data(), b, n) == 0;
}
inline bool operator==(char const* a, CI_String const& b) noexcept { return b == a; }
inline bool operator!=(CI_String const& a, CI_String const& b) noexcept { return !(a == b); }
inline bool operator!=(CI_String const& a, char const* b) noexcept { return !(a == b); }
inline bool operator!=(char const* a, CI_String const& b) noexcept { return !(a == b); }
// Unsigned bytes over the common prefix, then the shorter is smaller.
inline bool operator<(CI_String const& a, CI_String const& b) noexcept
{
    size_t n = a.length(), m = b.length();
    int c = std::memcmp(a.data(), b.data(), n < m ? n : m);
    return c != 0 ? c < 0 : n < m;
}

CI_String operator+(CI_String const& a, CI_String const& b);
CI_String operator+(CI_String const& a, char const* b);
CI_String operator+(CI_String const& a, char b);
CI_String operator+(char const* a, CI_String const& b);
CI_String operator+(char a, CI_String const& b);

// Element traits for the hash containers.
unsigned int CI_hash(CI_String const& s);
dv_bool_t CI_keyEq(CI_String const& a, CI_String const& b);

// Writes exactly length() characters, NULs included; width and fill unused.
std::ostream& operator<<(std::ostream& os, CI_String const& s);
// Reads one white-space delimited word.
std::istream& operator>>(std::istream& is, CI_String& s);
// Reads up to the delimiter or a newline, whichever comes first; honours a
// non-zero stream width as a limit.
std::istream& getline(std::istream& is, CI_String& s, char delim = '\n');

// Compact text encodings of words.
template <int N>
struct Converter;

// 16-bit words, 3 characters each in base 41.
template <>
struct Converter<1> {
    static constexpr unsigned b = 41;
    static constexpr unsigned b2 = 1681;
    static CI_String encode(uint16_t const* words, size_t count, CI_String const& prefix);
};

// 32-bit words, 5 characters each in base 85 ('&' to 'z').
template <>
struct Converter<2> {
    static constexpr uint32_t b = 85;
    static constexpr uint32_t b2 = 7225;
    static constexpr uint32_t b3 = 614125;
    static constexpr uint32_t b4 = 52200625;
    static CI_String encode(uint32_t const* words, size_t count, CI_String const& prefix);
};

// prefix + 15 characters, unique in the process and very likely across
// processes.
CI_String CI_GenUnique(CI_String const& prefix);
// prefix + 24 characters from 16 random bytes.
CI_String CI_GenSecureUnique(CI_String const& prefix);

#endif
