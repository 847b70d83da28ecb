// WXNString: the byte string of every server-side interface.
//
// Copies share one NUL-terminated buffer through an atomic count and a
// holder copies the text only when it changes it, so passing strings by
// value is cheap. A buffer is overwritten with zeros before it is freed.
//
// Beware: the ordering operators (<, <=, >, >=) ignore case while == does
// not, and right(n) gives the text AFTER index n, not the last n characters.
//
// One string object belongs to one thread at a time; strings sharing a
// buffer may live on different threads. strtok uses the C library's global
// state. Index and count errors raise WXNBoundsException.
#ifndef WXNSTRING_H
#define WXNSTRING_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <type_traits>

#include "WXNAtomicInt.h"

class WXNString {
public:
    // The 32-bit all-ones value, kept for callers that compare with it.
    static constexpr size_t npos = 4294967295UL;

    WXNString();
    WXNString(const char* s);
    // Exactly n bytes, NULs included.
    WXNString(const char* s, size_t n);
    // copyBuffer false adopts s (allocated with new[]) as the buffer.
    WXNString(char* s, bool copyBuffer);
    // Keep (char*, int) meaning "n bytes" rather than the adopting form.
    template <class I, typename std::enable_if<std::is_integral<I>::value &&
                                                   !std::is_same<I, bool>::value,
                                               int>::type = 0>
    WXNString(char* s, I n) : WXNString(static_cast<const char*>(s), static_cast<size_t>(n)) {}
    template <class I, typename std::enable_if<std::is_integral<I>::value &&
                                                   !std::is_same<I, bool>::value &&
                                                   !std::is_same<I, size_t>::value,
                                               int>::type = 0>
    WXNString(const char* s, I n) : WXNString(s, static_cast<size_t>(n)) {}
    WXNString(char c);
    WXNString(const WXNString& s);
    // The source is left empty.
    WXNString(WXNString&& s) noexcept;
    ~WXNString();

    WXNString& operator=(const WXNString& s);
    WXNString& operator=(WXNString&& s) noexcept;
    WXNString& operator=(const char* s);
    WXNString& operator=(char c);

    // Access.
    size_t length() const { return _length; }
    char* buffer() const { return _buffer; }
    char* data() const { return _buffer; }
    // A copy the caller frees with delete[].
    char* getData() const;
    // An empty string counts as null.
    bool isNull() const { return _buffer == nullptr || _length == 0; }
    // No checks, no un-sharing: these serve reading and passing to C.
    char operator()(size_t i) const { return _buffer[i]; }
    char operator[](size_t i) const { return _buffer[i]; }
    char& operator[](size_t i) { return _buffer[i]; }
    operator char*() const { return _buffer; }
    // n bytes from start; the caller keeps them within the text.
    WXNString operator()(size_t start, size_t n) const;

    // Comparison; caseSensitive 0 ignores case.
    int compareTo(const WXNString& s, int caseSensitive = 1) const;
    int compareTo(const char* s, int caseSensitive = 1) const;
    int compareTo(char c, int caseSensitive = 1) const;
    bool equals(const WXNString& s) const { return compareTo(s, 1) == 0; }
    bool equals(const char* s) const { return compareTo(s, 1) == 0; }
    bool equalsIgnoreCase(const WXNString& s) const { return compareTo(s, 0) == 0; }
    bool equalsIgnoreCase(const char* s) const { return compareTo(s, 0) == 0; }
    bool operator==(const WXNString& s) const;
    bool operator==(const char* s) const;
    bool operator==(char c) const;
    bool operator!=(const WXNString& s) const { return !(*this == s); }
    bool operator!=(const char* s) const { return !(*this == s); }
    bool operator!=(char c) const { return !(*this == c); }
    bool isEqualCaseInsensitive(const WXNString& s) const;
    bool isEqualCaseInsensitive(const char* s) const;
    bool isEqualCaseInsensitive(char c) const;
    // 'file9' before 'file10'; caseSensitive 0 folds letters to upper case.
    int compareToByNaturalOrder(const char* s, int caseSensitive = 1) const;

    // Search; -1 when nothing is found.
    int find(char c) const;
    int reverseFind(char c) const;
    int find(const char* s, int nStart = 0) const;
    bool contains(const char* s, int caseSensitive = 1) const;
    bool contains(const WXNString& s, int caseSensitive = 1) const;
    bool contains(char c, int caseSensitive = 1) const;
    // An empty s gives false.
    bool beginsWith(const char* s, int caseSensitive = 1) const;
    // An empty s gives true.
    bool endsWith(const char* s, int caseSensitive = 1) const;
    bool isNumeric() const;
    bool isAlpha() const;
    bool isAlphaNumeric() const;

    // Extraction.
    WXNString left(size_t n) const;
    // The characters AFTER index n (n + 1 to the end).
    WXNString right(size_t n) const;
    // The last n characters.
    WXNString getRightmostChars(size_t n) const;
    WXNString substr(size_t pos, size_t n = npos) const;
    // The characters strictly between nStart and nEnd, else the whole string.
    WXNString subStr(int nStart, int nEnd) const;

    // Changing operations.
    void toUpper();
    void toLower();
    int replace(char c1, char c2);
    WXNString& trim(const char* chars = " \t\n");
    WXNString& remove(size_t index, size_t n);
    char* strtok(const WXNString& delimiters);

    friend WXNString operator+(const WXNString& s, const WXNString& t);
    friend WXNString operator+(const char* s, const WXNString& t);
    friend WXNString operator+(const WXNString& s, const char* t);
    friend WXNString operator+(const WXNString& s, char c);
    friend WXNString& operator+=(WXNString& s, const WXNString& t);
    friend WXNString& operator+=(WXNString& s, const char* t);
    friend WXNString& operator+=(WXNString& s, char c);

    // Class operations.
    static const WXNString& emptyString();
    static WXNString toUpperCase(const WXNString& s);
    static WXNString toLowerCase(const WXNString& s);
    static WXNString findAndReplace(const WXNString& str, const WXNString& findWhat,
                                    const WXNString& replaceWith);
    static WXNString sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Radix 8, 10 or 16; anything else raises WXNBoundsException.
    static WXNString itoa(long value, int radix = 10);
    static WXNString ltoa(long value, int radix = 10);
    static WXNString ultoa(unsigned long value, int radix = 10);
    static WXNString i64toa(int64_t value, int radix = 10);
    static int64_t atoiForHex(WXNString s);

    // Number parsing.
    int atoi() const;
    long atol() const;
    // The whole text must be one decimal number (class library exception otherwise).
    int64_t atoi64() const;
    uint64_t atoui64() const;

    // Streams.
    friend std::ostream& operator<<(std::ostream& os, const WXNString& s);
    friend std::istream& operator>>(std::istream& is, WXNString& s);
    std::istream& readLine(std::istream& is, const char* skipChars = nullptr,
                           size_t maxBufferSize = 134217728);
    std::istream& readToDelim(std::istream& is, const char* delimiters = nullptr,
                              size_t maxBufferSize = 134217728);

private:
    struct _Dummy {};
    explicit WXNString(_Dummy);

    void _shareEmpty() noexcept;
    void _adopt(char* s, size_t length, size_t bufSize);
    void _copyFrom(const char* s, size_t n);
    // Returns true when this holder was the last one (buffer freed).
    bool _releaseBuffer();
    void _unshare();
    void _install(char* s, size_t length, size_t bufSize);
    static size_t _growth(size_t needed);

    char* _buffer;
    size_t _length;
    size_t _bufSize;
    WXNAtomicInt* _sharedRefCount;
};

// Case-insensitive ordering, unlike operator==.
bool operator<(const WXNString& a, const WXNString& b);
bool operator<=(const WXNString& a, const WXNString& b);
bool operator>(const WXNString& a, const WXNString& b);
bool operator>=(const WXNString& a, const WXNString& b);

// C text on the left must not fall back on comparing pointers.
inline bool operator==(const char* a, const WXNString& b) { return b == a; }
inline bool operator!=(const char* a, const WXNString& b) { return !(b == a); }

extern const WXNString WXN_EMPTYSTRING;

#endif

// The bounds exception comes with the string; skipped while the base
// exception's own header is being read (it includes this one).
#ifndef WEXABASEEXCEPTION_H
#include "WXNBoundsException.h"
#endif
