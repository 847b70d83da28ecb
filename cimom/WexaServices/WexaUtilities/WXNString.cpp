#include "WXNString.h"

#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <strings.h>

#include "CI_Exception.h"
#include "CI_Lex.h"
#include "CI_fmt.h"
#include "WXNBoundsException.h"

const WXNString WXN_EMPTYSTRING("");

namespace {

// Wipes before freeing; explicit_bzero is not optimised away.
void wipeAndFree(char* p, size_t size)
{
    if (!p)
        return;
    explicit_bzero(p, size);
    delete[] p;
}

bool inSet(const char* set, size_t setLen, char c)
{
    return std::memchr(set, c, setLen) != nullptr;
}

int upper(char c)
{
    return std::toupper(static_cast<unsigned char>(c));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Natural order: digit runs compared as numbers, right-aligned.
int compareRight(const char* a, const char* b)
{
    int bias = 0;
    for (;; ++a, ++b) {
        bool da = isDigit(*a), db = isDigit(*b);
        if (!da && !db)
            return bias;
        if (!da)
            return -1;
        if (!db)
            return +1;
        if (*a < *b) {
            if (!bias)
                bias = -1;
        } else if (*a > *b) {
            if (!bias)
                bias = +1;
        }
    }
}

// Natural order: runs with a leading zero compared digit by digit.
int compareLeft(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        bool da = isDigit(*a), db = isDigit(*b);
        if (!da && !db)
            return 0;
        if (!da)
            return -1;
        if (!db)
            return +1;
        if (*a < *b)
            return -1;
        if (*a > *b)
            return +1;
    }
}

WXNString fromCI(const CI_String& s)
{
    return WXNString(s.data(), s.length());
}

}  // namespace

// ---------------------------------------------------------------------------
// Buffer management

size_t WXNString::_growth(size_t needed)
{
    size_t size = 16;
    while (size < needed + 1)
        size *= 2;
    return size;
}

namespace {

// The process-wide empty text is never freed, so its count is never changed:
// every empty string would otherwise contend for one counter. The count
// stays far above zero, which keeps writers copying before they write.
const si_atomic_t kEmptyHolders = 1 << 30;
WXNAtomicInt* emptyCount = nullptr;

inline void retain(WXNAtomicInt* count)
{
    if (count != emptyCount)
        count->atomicInc();
}

}  // namespace

WXNString::WXNString(_Dummy)
    : _buffer(new char[16]()), _length(0), _bufSize(16), _sharedRefCount(nullptr)
{
    _sharedRefCount = new WXNAtomicInt(kEmptyHolders);
}

const WXNString& WXNString::emptyString()
{
    // Never destroyed: strings in other static objects may outlive any
    // destructor order we could pick.
    static WXNString* empty = [] {
        WXNString* e = new WXNString(_Dummy());
        emptyCount = e->_sharedRefCount;
        return e;
    }();
    return *empty;
}

void WXNString::_shareEmpty() noexcept
{
    const WXNString& e = emptyString();
    _buffer = e._buffer;
    _length = e._length;
    _bufSize = e._bufSize;
    _sharedRefCount = e._sharedRefCount;
}

void WXNString::_adopt(char* s, size_t length, size_t bufSize)
{
    _buffer = s;
    _length = length;
    _bufSize = bufSize;
    _sharedRefCount = nullptr;
    try {
        _sharedRefCount = new WXNAtomicInt(0);
    } catch (...) {
        wipeAndFree(s, bufSize);
        throw;
    }
}

// A copied text gets its count in front of it, in one allocation: strings
// are made by the million while reading documents.
void WXNString::_copyFrom(const char* s, size_t n)
{
    char* block = new char[sizeof(WXNAtomicInt) + n + 1];
    _sharedRefCount = new (block) WXNAtomicInt(0);
    _buffer = block + sizeof(WXNAtomicInt);
    std::memcpy(_buffer, s, n);
    _buffer[n] = '\0';
    _length = n;
    _bufSize = n + 1;
}

bool WXNString::_releaseBuffer()
{
    if (_sharedRefCount == emptyCount)
        return false;
    // A count of 0 means this is the only holder, and no other thread can
    // take a share without one: the locked decrement can be skipped.
    if (_sharedRefCount->getValue() == 0 || _sharedRefCount->atomicDec() == -1) {
        char* block = reinterpret_cast<char*>(_sharedRefCount);
        if (_buffer == block + sizeof(WXNAtomicInt)) {
            explicit_bzero(_buffer, _bufSize);
            _sharedRefCount->~WXNAtomicInt();
            delete[] block;
            // Nothing left for the caller to delete or reuse.
            _sharedRefCount = nullptr;
        } else {
            wipeAndFree(_buffer, _bufSize);
        }
        _buffer = nullptr;
        return true;
    }
    return false;
}

void WXNString::_install(char* s, size_t length, size_t bufSize)
{
    if (_releaseBuffer() && _sharedRefCount != nullptr) {
        _sharedRefCount->setValue(0);
    } else {
        _sharedRefCount = nullptr;
        try {
            _sharedRefCount = new WXNAtomicInt(0);
        } catch (...) {
            wipeAndFree(s, bufSize);
            _shareEmpty();
            throw;
        }
    }
    _buffer = s;
    _length = length;
    _bufSize = bufSize;
}

void WXNString::_unshare()
{
    if (_sharedRefCount->getValue() <= 0)
        return;
    char* copy = new char[_bufSize]();
    std::memcpy(copy, _buffer, _length + 1);
    _install(copy, _length, _bufSize);
}

// ---------------------------------------------------------------------------
// Construction

WXNString::WXNString()
{
    _shareEmpty();
}

WXNString::WXNString(const char* s)
{
    if (!s || !*s)
        _shareEmpty();
    else
        _copyFrom(s, std::strlen(s));
}

WXNString::WXNString(const char* s, size_t n)
{
    if (!s || n == 0)
        _shareEmpty();
    else
        _copyFrom(s, n);
}

WXNString::WXNString(char* s, bool copyBuffer)
{
    if (!s) {
        _shareEmpty();
    } else if (!*s) {
        _shareEmpty();
        if (!copyBuffer)
            delete[] s;
    } else if (copyBuffer) {
        _copyFrom(s, std::strlen(s));
    } else {
        size_t n = std::strlen(s);
        _adopt(s, n, n + 1);
    }
}

WXNString::WXNString(char c)
{
    char* b = new char[2];
    b[0] = c;
    b[1] = '\0';
    _adopt(b, 1, 2);
}

WXNString::WXNString(const WXNString& s)
{
    if (s._buffer && s._length != 0) {
        retain(s._sharedRefCount);
        _buffer = s._buffer;
        _length = s._length;
        _bufSize = s._bufSize;
        _sharedRefCount = s._sharedRefCount;
    } else {
        _shareEmpty();
    }
}

WXNString::WXNString(WXNString&& s) noexcept
    : _buffer(s._buffer), _length(s._length), _bufSize(s._bufSize),
      _sharedRefCount(s._sharedRefCount)
{
    s._shareEmpty();
}

WXNString::~WXNString()
{
    if (_releaseBuffer())
        delete _sharedRefCount;
}

WXNString& WXNString::operator=(const WXNString& s)
{
    // Already sharing the same text: nothing changes hands.
    if (this == &s || (_sharedRefCount == s._sharedRefCount && _buffer == s._buffer &&
                       _length == s._length))
        return *this;
    retain(s._sharedRefCount);
    if (_releaseBuffer())
        delete _sharedRefCount;
    _buffer = s._buffer;
    _length = s._length;
    _bufSize = s._bufSize;
    _sharedRefCount = s._sharedRefCount;
    return *this;
}

WXNString& WXNString::operator=(WXNString&& s) noexcept
{
    if (this == &s)
        return *this;
    if (_releaseBuffer())
        delete _sharedRefCount;
    _buffer = s._buffer;
    _length = s._length;
    _bufSize = s._bufSize;
    _sharedRefCount = s._sharedRefCount;
    s._shareEmpty();
    return *this;
}

WXNString& WXNString::operator=(const char* s)
{
    return *this = WXNString(s);
}

WXNString& WXNString::operator=(char c)
{
    return *this = WXNString(c);
}

// ---------------------------------------------------------------------------
// Access

char* WXNString::getData() const
{
    char* copy = new char[_bufSize];
    std::memcpy(copy, _buffer, _length + 1);
    return copy;
}

WXNString WXNString::operator()(size_t start, size_t n) const
{
    return WXNString(_buffer + start, n);
}

// ---------------------------------------------------------------------------
// Comparison

int WXNString::compareTo(const WXNString& s, int caseSensitive) const
{
    if (_buffer == s._buffer)
        return 0;
    return caseSensitive ? std::strcmp(_buffer, s._buffer) : strcasecmp(_buffer, s._buffer);
}

int WXNString::compareTo(const char* s, int caseSensitive) const
{
    return caseSensitive ? std::strcmp(_buffer, s) : strcasecmp(_buffer, s);
}

int WXNString::compareTo(char c, int caseSensitive) const
{
    return compareTo(WXNString(c), caseSensitive);
}

bool WXNString::operator==(const WXNString& s) const
{
    if (_length != s._length)
        return false;
    return _length == 0 || std::strncmp(_buffer, s._buffer, _length) == 0;
}

bool WXNString::operator==(const char* s) const
{
    if (!s)
        return _length == 0;
    return std::strlen(s) == _length && std::strncmp(_buffer, s, _length) == 0;
}

bool WXNString::operator==(char c) const
{
    return _length == 1 && *this == WXNString(c);
}

bool WXNString::isEqualCaseInsensitive(const WXNString& s) const
{
    return _length == s._length && compareTo(s, 0) == 0;
}

bool WXNString::isEqualCaseInsensitive(const char* s) const
{
    return std::strlen(s) == _length && compareTo(s, 0) == 0;
}

bool WXNString::isEqualCaseInsensitive(char c) const
{
    return _length == 1 && compareTo(c, 0) == 0;
}

int WXNString::compareToByNaturalOrder(const char* s, int caseSensitive) const
{
    const char* a = _buffer;
    const char* b = s;
    size_t ai = 0, bi = 0;
    for (;;) {
        char ca = a[ai];
        char cb = b[bi];
        while (std::isspace(static_cast<unsigned char>(ca)))
            ca = a[++ai];
        while (std::isspace(static_cast<unsigned char>(cb)))
            cb = b[++bi];
        if (isDigit(ca) && isDigit(cb)) {
            int result = (ca == '0' || cb == '0') ? compareLeft(a + ai, b + bi)
                                                  : compareRight(a + ai, b + bi);
            if (result != 0)
                return result;
        }
        if (!ca && !cb)
            return 0;
        if (!caseSensitive) {
            ca = static_cast<char>(upper(ca));
            cb = static_cast<char>(upper(cb));
        }
        if (ca < cb)
            return -1;
        if (ca > cb)
            return +1;
        ++ai;
        ++bi;
    }
}

bool operator<(const WXNString& a, const WXNString& b)
{
    return a.compareTo(b, 0) < 0;
}

bool operator<=(const WXNString& a, const WXNString& b)
{
    return a.compareTo(b, 0) <= 0;
}

bool operator>(const WXNString& a, const WXNString& b)
{
    return a.compareTo(b, 0) > 0;
}

bool operator>=(const WXNString& a, const WXNString& b)
{
    return a.compareTo(b, 0) >= 0;
}

// ---------------------------------------------------------------------------
// Search

int WXNString::find(char c) const
{
    // The search ends at the first NUL, as the text ends there.
    if (c == '\0')
        return -1;
    const char* at = static_cast<const char*>(std::memchr(_buffer, c, _length));
    if (at == nullptr || std::memchr(_buffer, '\0', static_cast<size_t>(at - _buffer)) != nullptr)
        return -1;
    return static_cast<int>(at - _buffer);
}

int WXNString::reverseFind(char c) const
{
    for (size_t i = _length + 1; i-- > 0;)
        if (_buffer[i] == c)
            return static_cast<int>(i);
    return -1;
}

int WXNString::find(const char* s, int nStart) const
{
    if (nStart < 0 || static_cast<size_t>(nStart) > _length)
        return -1;
    const char* p = std::strstr(_buffer + nStart, s);
    return p ? static_cast<int>(p - _buffer) : -1;
}

bool WXNString::contains(const char* s, int caseSensitive) const
{
    size_t n = std::strlen(s);
    if (n == 0)
        return true;
    if (n > _length)
        return false;
    if (caseSensitive)
        return std::strstr(_buffer, s) != nullptr;
    for (const char* p = _buffer; *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] && upper(p[i]) == upper(s[i]))
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

bool WXNString::contains(const WXNString& s, int caseSensitive) const
{
    return contains(s._buffer, caseSensitive);
}

bool WXNString::contains(char c, int caseSensitive) const
{
    char s[2] = {c, '\0'};
    return contains(s, caseSensitive);
}

bool WXNString::beginsWith(const char* s, int caseSensitive) const
{
    size_t n = std::strlen(s);
    if (n == 0)
        return false;
    return (caseSensitive ? std::strncmp(_buffer, s, n) : strncasecmp(_buffer, s, n)) == 0;
}

bool WXNString::endsWith(const char* s, int caseSensitive) const
{
    size_t n = std::strlen(s);
    if (n == 0)
        return true;
    if (n > _length)
        return false;
    const char* tail = _buffer + _length - n;
    return (caseSensitive ? std::strcmp(tail, s) : strcasecmp(tail, s)) == 0;
}

bool WXNString::isNumeric() const
{
    if (_length == 0)
        return false;
    for (size_t i = 0; i < _length; ++i)
        if (!isDigit(_buffer[i]))
            return false;
    return true;
}

bool WXNString::isAlpha() const
{
    if (_length == 0)
        return false;
    for (size_t i = 0; i < _length; ++i)
        if (!std::isalpha(static_cast<unsigned char>(_buffer[i])))
            return false;
    return true;
}

bool WXNString::isAlphaNumeric() const
{
    if (_length == 0)
        return false;
    for (size_t i = 0; i < _length; ++i)
        if (!isDigit(_buffer[i]) && !std::isalpha(static_cast<unsigned char>(_buffer[i])))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Extraction

WXNString WXNString::left(size_t n) const
{
    if (n >= _length)
        return *this;
    return WXNString(_buffer, strnlen(_buffer, n));
}

WXNString WXNString::right(size_t n) const
{
    if (n > _length)
        throw WXNBoundsException("WXNString::right", "count is larger than length", n);
    if (n == _length)
        return WXNString();
    return WXNString(_buffer + n + 1, _length - n - 1);
}

WXNString WXNString::getRightmostChars(size_t n) const
{
    if (n > _length)
        throw WXNBoundsException("WXNString::getRightmostChars", "count is larger than length", n);
    return WXNString(_buffer + _length - n, n);
}

WXNString WXNString::substr(size_t pos, size_t n) const
{
    if (pos >= _length)
        throw WXNBoundsException("WXNString::substr", "pos is past the end of the string", pos);
    size_t avail = _length - pos;
    return WXNString(_buffer + pos, n < avail ? n : avail);
}

WXNString WXNString::subStr(int nStart, int nEnd) const
{
    long long len = static_cast<long long>(_length);
    if (nStart < len && nStart <= nEnd && nEnd < len)
        return left(static_cast<size_t>(nEnd)).right(static_cast<size_t>(static_cast<long long>(nStart)));
    return *this;
}

// ---------------------------------------------------------------------------
// Changing operations

void WXNString::toUpper()
{
    _unshare();
    for (char* p = _buffer; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

void WXNString::toLower()
{
    _unshare();
    for (char* p = _buffer; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

int WXNString::replace(char c1, char c2)
{
    _unshare();
    int count = 0;
    for (size_t i = 0; i < _length; ++i) {
        if (_buffer[i] == c1) {
            _buffer[i] = c2;
            ++count;
        }
    }
    return count;
}

WXNString& WXNString::trim(const char* chars)
{
    if (_length == 0)
        return *this;
    size_t setLen = std::strlen(chars);
    size_t start = 0;
    size_t end = _length - 1;
    while (start <= end && inSet(chars, setLen, _buffer[start]))
        ++start;
    while (start < end && inSet(chars, setLen, _buffer[end]))
        --end;
    if (start == 0 && end == _length - 1)
        return *this;
    _unshare();
    size_t n = end - start + 1;  // 0 when start passed end
    std::memmove(_buffer, _buffer + start, n);
    _length = n;
    _buffer[n] = '\0';
    return *this;
}

WXNString& WXNString::remove(size_t index, size_t n)
{
    if (_length == 0)
        return *this;
    if (index > _length || index + n > _length)
        throw WXNBoundsException("WXNString::remove", "index out of bounds", index);
    if (n == _length) {
        if (_releaseBuffer())
            delete _sharedRefCount;
        _shareEmpty();
        return *this;
    }
    _unshare();
    std::memmove(_buffer + index, _buffer + index + n, _length - index - n + 1);
    _length -= n;
    return *this;
}

char* WXNString::strtok(const WXNString& delimiters)
{
    _unshare();
    char* token = std::strtok(_buffer, delimiters._buffer);
    _length = std::strlen(_buffer);
    return token;
}

// ---------------------------------------------------------------------------
// Concatenation

WXNString operator+(const WXNString& s, const WXNString& t)
{
    size_t total = s._length + t._length;
    if (total == 0)
        return WXNString();
    size_t size = WXNString::_growth(total);
    char* b = new char[size]();
    std::memcpy(b, s._buffer, s._length);
    std::memcpy(b + s._length, t._buffer, t._length);
    WXNString r;
    r._install(b, std::strlen(b), size);
    return r;
}

WXNString operator+(const char* s, const WXNString& t)
{
    size_t sn = std::strlen(s);
    size_t total = sn + t._length;
    if (total == 0)
        return WXNString();
    size_t size = WXNString::_growth(total);
    char* b = new char[size]();
    std::memcpy(b, s, sn);
    std::memcpy(b + sn, t._buffer, t._length);
    WXNString r;
    r._install(b, std::strlen(b), size);
    return r;
}

WXNString operator+(const WXNString& s, const char* t)
{
    size_t tn = std::strlen(t);
    size_t total = s._length + tn;
    if (total == 0)
        return WXNString();
    size_t size = WXNString::_growth(total);
    char* b = new char[size]();
    std::memcpy(b, s._buffer, s._length);
    std::memcpy(b + s._length, t, tn);
    WXNString r;
    r._install(b, std::strlen(b), size);
    return r;
}

WXNString operator+(const WXNString& s, char c)
{
    char t[2] = {c, '\0'};
    return s + static_cast<const char*>(t);
}

WXNString& operator+=(WXNString& s, const WXNString& t)
{
    s._unshare();
    size_t total = s._length + t._length;
    if (s._bufSize >= total + 1 && &t != &s) {
        std::memcpy(s._buffer + s._length, t._buffer, t._length);
        s._length = total;
        s._buffer[total] = '\0';
    } else {
        s = s + t;
    }
    return s;
}

WXNString& operator+=(WXNString& s, const char* t)
{
    s._unshare();
    size_t tn = std::strlen(t);
    size_t total = s._length + tn;
    if (s._bufSize >= total + 1) {
        std::memmove(s._buffer + s._length, t, tn);
        s._length = total;
        s._buffer[total] = '\0';
    } else {
        s = s + t;
    }
    return s;
}

WXNString& operator+=(WXNString& s, char c)
{
    char t[2] = {c, '\0'};
    return s += static_cast<const char*>(t);
}

// ---------------------------------------------------------------------------
// Class operations

WXNString WXNString::toUpperCase(const WXNString& s)
{
    WXNString r(s);
    r.toUpper();
    return r;
}

WXNString WXNString::toLowerCase(const WXNString& s)
{
    WXNString r(s);
    r.toLower();
    return r;
}

WXNString WXNString::findAndReplace(const WXNString& str, const WXNString& findWhat,
                                    const WXNString& replaceWith)
{
    // Nothing to look for: an empty pattern would match everywhere forever.
    if (findWhat._length == 0)
        return str;
    WXNString result;
    const char* p = str._buffer;
    for (;;) {
        const char* hit = std::strstr(p, findWhat._buffer);
        if (!hit) {
            result += p;
            break;
        }
        result += WXNString(p, static_cast<size_t>(hit - p));
        result += replaceWith;
        p = hit + findWhat._length;
    }
    return result;
}

WXNString WXNString::sprintf(const char* format, ...)
{
    size_t size = _growth(std::strlen(format));
    for (;;) {
        char* b = new char[size + 1];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(b, size + 1, format, args);
        va_end(args);
        if (n < 0) {
            wipeAndFree(b, size + 1);
            return WXNString();
        }
        if (static_cast<size_t>(n) <= size) {
            WXNString r;
            r._install(b, static_cast<size_t>(n), size + 1);
            return r;
        }
        wipeAndFree(b, size + 1);
        size = _growth(static_cast<size_t>(n));
    }
}

namespace {

unsigned int radixFlags(int radix)
{
    switch (radix) {
    case 8:
        return CI_FMT_OCT;
    case 10:
        return CI_FMT_DEC;
    case 16:
        return CI_FMT_HEX;
    default:
        return 0;
    }
}

// Decimal text without the formatter's conversion string and printf:
// every request writes a few (ports, lengths, counts).
template <class Integer>
WXNString decimal(Integer value)
{
    char text[24];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return WXNString(text, static_cast<size_t>(end.ptr - text));
}

// Octal and hexadecimal show negative numbers as 64-bit two's complement.
WXNString formatSigned(long long value, int radix, const char* message)
{
    if (radix == 10)
        return decimal(value);
    unsigned int flags = radixFlags(radix);
    if (!flags)
        throw WXNBoundsException("WXNString", message, radix);
    try {
        return fromCI(CI_fmt(static_cast<unsigned long long>(value), flags));
    } catch (CI_Exception&) {
        throw WXNBoundsException("WXNString", message, radix);
    }
}

}  // namespace

WXNString WXNString::itoa(long value, int radix)
{
    return formatSigned(value, radix, "itoa called with unsupported radix");
}

WXNString WXNString::ltoa(long value, int radix)
{
    return itoa(value, radix);
}

WXNString WXNString::ultoa(unsigned long value, int radix)
{
    if (radix == 10)
        return decimal(value);
    unsigned int flags = radixFlags(radix);
    if (!flags)
        throw WXNBoundsException("WXNString", "ultoa called with unsupported radix", radix);
    try {
        return fromCI(CI_fmt(value, flags));
    } catch (CI_Exception&) {
        throw WXNBoundsException("WXNString", "ultoa called with unsupported radix", radix);
    }
}

WXNString WXNString::i64toa(int64_t value, int radix)
{
    return formatSigned(static_cast<long long>(value), radix, "i64toa called with unsupported radix");
}

int64_t WXNString::atoiForHex(WXNString s)
{
    s.toLower();
    int64_t total = 0;
    uint32_t weight = 1;
    for (size_t i = s._length; i-- > 0;) {
        char c = s._buffer[i];
        if (c == 'x')
            break;
        uint32_t v = 0;
        if (c >= '0' && c <= '9')
            v = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = static_cast<uint32_t>(c - 'a' + 10);
        total += static_cast<int64_t>(v * weight);
        weight *= 16;  // wraps to 0 past the eighth digit
    }
    return total;
}

// ---------------------------------------------------------------------------
// Number parsing

int WXNString::atoi() const
{
    return std::atoi(_buffer);
}

long WXNString::atol() const
{
    return std::atol(_buffer);
}

int64_t WXNString::atoi64() const
{
    return CI_Lex::int64(CI_String(_buffer), 0, 0);
}

uint64_t WXNString::atoui64() const
{
    return CI_Lex::uint64(CI_String(_buffer), 0, 0);
}

// ---------------------------------------------------------------------------
// Streams

std::ostream& operator<<(std::ostream& os, const WXNString& s)
{
    if (s._length > 0)
        os.write(s._buffer, static_cast<std::streamsize>(s._length));
    return os;
}

std::istream& operator>>(std::istream& is, WXNString& s)
{
    return s.readLine(is, nullptr, 134217728);
}

std::istream& WXNString::readLine(std::istream& is, const char* skipChars, size_t maxBufferSize)
{
    size_t skipLen = skipChars ? std::strlen(skipChars) : 0;
    size_t room = 256;
    char* work = new char[room + 1];
    size_t count = 0;
    char c;
    while (is.get(c)) {
        if (c == '\n')
            break;
        if (skipLen && inSet(skipChars, skipLen, c))
            continue;
        work[count++] = c;
        if (count > maxBufferSize) {
            wipeAndFree(work, room + 1);
            throw WXNBoundsException("WXNString::readLine", "index1 is larger than maxBufferSize",
                                     count);
        }
        if (count > room) {
            size_t bigger = room * 2 < maxBufferSize ? room * 2 : maxBufferSize;
            char* grown = new (std::nothrow) char[bigger + 1];
            if (!grown) {
                wipeAndFree(work, room + 1);
                throw std::bad_alloc();
            }
            std::memcpy(grown, work, count);
            wipeAndFree(work, room + 1);
            work = grown;
            room = bigger;
        }
    }
    work[count] = '\0';
    _install(work, count, room + 1);
    return is;
}

std::istream& WXNString::readToDelim(std::istream& is, const char* delimiters, size_t maxBufferSize)
{
    if (!delimiters)
        delimiters = " \t\r\n";
    size_t delimLen = std::strlen(delimiters);
    size_t room = 32;
    char* work = new char[room + 1];
    size_t count = 0;
    char c;
    while (is.get(c)) {
        if (inSet(delimiters, delimLen, c))
            break;
        work[count++] = c;
        if (count > maxBufferSize) {
            wipeAndFree(work, room + 1);
            throw WXNBoundsException("WXNString::readToDelim", "index out of bounds", count);
        }
        if (count >= room) {
            size_t bigger = room * 2;
            char* grown = new (std::nothrow) char[bigger + 1];
            if (!grown) {
                wipeAndFree(work, room + 1);
                throw std::bad_alloc();
            }
            std::memcpy(grown, work, count);
            wipeAndFree(work, room + 1);
            work = grown;
            room = bigger;
        }
    }
    work[count] = '\0';
    _install(work, count, room + 1);
    return is;
}
