#include "com/vantor/pelk/bexl/type/StringOps.h"

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

#include "com/vantor/pelk/bexl/sys/InitLock.h"

namespace com::vantor::pelk::bexl::type {

namespace {

unsigned char lowerTable[256];
std::atomic<bool> lowerReady{false};

const unsigned char* lower()
{
    if (!lowerReady.load(std::memory_order_acquire)) {
        sys::InitLock lock(true);
        if (!lowerReady.load(std::memory_order_relaxed)) {
            for (int c = 0; c < 256; ++c)
                lowerTable[c] = static_cast<unsigned char>(std::tolower(c));
            lowerReady.store(true, std::memory_order_release);
        }
    }
    return lowerTable;
}

int compareBytes(const char* l, std::size_t ln, const char* r, std::size_t rn)
{
    const unsigned char* table = lower();
    const std::size_t n = ln < rn ? ln : rn;
    // Instance names share long prefixes: bytes that are equal are equal
    // ignoring case, so they are passed over a word at a time.
    std::size_t i = 0;
    for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, l + i, sizeof a);
        std::memcpy(&b, r + i, sizeof b);
        if (a != b)
            break;
    }
    for (; i < n; ++i) {
        const int a = table[static_cast<unsigned char>(l[i])];
        const int b = table[static_cast<unsigned char>(r[i])];
        if (a != b)
            return a - b;
    }
    if (ln == rn)
        return 0;
    if (ln > rn)
        return ln - rn > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(ln - rn);
    return rn - ln > static_cast<std::size_t>(INT_MAX) ? -INT_MAX : -static_cast<int>(rn - ln);
}

String changeCase(const String& s, bool upper)
{
    CI_String text(s.c_str());
    if (upper)
        text.toUpper();
    else
        text.toLower();
    return String(text.data());
}

}  // namespace

int StringOps::compareIgnoreCase(const char* l, const char* r)
{
    if (l == nullptr)
        return r == nullptr ? 0 : -1;
    if (r == nullptr)
        return 1;
    return compareBytes(l, std::strlen(l), r, std::strlen(r));
}

int StringOps::compareIgnoreCase(const String& l, const String& r)
{
    return compareBytes(l.data(), l.size(), r.data(), r.size());
}

std::size_t StringOps::hashIgnoreCase(const String& s)
{
    const unsigned char* table = lower();
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : s) {
        hash ^= table[static_cast<unsigned char>(c)];
        hash *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(hash);
}

char* StringOps::replace(char* target, char search, char replacement)
{
    if (target == nullptr)
        return nullptr;
    for (char* p = target; *p != '\0'; ++p)
        if (*p == search)
            *p = replacement;
    return target;
}

String& StringOps::replace(String& target, char search, char replacement)
{
    for (char& c : target)
        if (c == search)
            c = replacement;
    return target;
}

String& StringOps::replace(String& target, const String& search, const String& replacement)
{
    if (search.empty() || search.size() > target.size())
        return target;
    std::size_t pos = 0;
    while (target.size() - pos >= search.size()) {
        pos = target.find(search, pos);
        if (pos == String::npos)
            break;
        target.replace(pos, search.size(), replacement);
        pos += replacement.size();
    }
    return target;
}

String& StringOps::toLower(String& s)
{
    s = changeCase(s, false);
    return s;
}

String& StringOps::toUpper(String& s)
{
    s = changeCase(s, true);
    return s;
}

String StringOps::trimWS(const String& s)
{
    std::size_t first = 0;
    std::size_t end = s.size();
    while (first < end && std::isspace(static_cast<unsigned char>(s[first])))
        ++first;
    while (end > first && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(first, end - first);
}

char* StringOps::trimWS(char* s)
{
    if (s == nullptr)
        return nullptr;
    while (*s != '\0' && std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    char* end = s + std::strlen(s);
    while (end > s && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    *end = '\0';
    return s;
}

String StringOps::escapeControls(const String& s, const char* also)
{
    static const char HEX[] = "0123456789ABCDEF";
    String out;
    out.reserve(s.size());
    for (const char c : s) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || (c != '\0' && std::strchr(also, c) != nullptr)) {
            out += "\\x";
            out += HEX[b >> 4];
            out += HEX[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

CI_String StringOps::convBexlStrToCIString(const String& s)
{
    return CI_String(s.c_str());
}

String StringOps::convCIStringToBexlStr(const CI_String& s)
{
    return String(s.data());
}

}  // namespace com::vantor::pelk::bexl::type
