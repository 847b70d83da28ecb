#include "translator/String.h"

#include <charconv>
#include <cstring>

#include "WXNValSlist.h"
#include "translator/src/SharedName.h"

namespace qumo::provider::tirsa::translator::C {

WXNString String::f2n(const std::string& text) { return WXNString(text.data(), text.size()); }

WXNString sharedName(const std::string& name)
{
    // Found by where the characters live; the text itself is compared, so
    // a stale entry is only made again.
    struct Entry {
        const char* at = nullptr;
        WXNString text;
    };
    static thread_local Entry entries[256];
    const uintptr_t at = reinterpret_cast<uintptr_t>(name.data());
    Entry& entry = entries[(at >> 3 ^ at >> 11) & 255];
    if (entry.at != name.data() || entry.text.length() != name.size() ||
        std::memcmp(entry.text.data(), name.data(), name.size()) != 0) {
        entry.text = String::f2n(name);
        entry.at = name.data();
    }
    return entry.text;
}

WXNString sharedText(const std::string& text)
{
    // Longer texts are copied as they come, so that what a thread keeps
    // stays small.
    static const size_t Longest = 2048;
    const size_t length = text.size();
    if (length == 0 || length > Longest)
        return String::f2n(text);
    // The slot from the length and a few of the characters: texts that
    // differ only in a counter mostly differ at the end.
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text.data());
    size_t mix = length * 0x9E3779B1u;
    mix ^= at[0] + (size_t(at[length / 2]) << 8) + (size_t(at[length - 1]) << 16);
    if (length > 1)
        mix ^= size_t(at[length - 2]) << 24;
    mix ^= mix >> 13;
    struct Entry {
        WXNString text;
    };
    static thread_local Entry entries[128];
    Entry& entry = entries[(mix ^ mix >> 7) & 127];
    if (entry.text.length() != length || std::memcmp(entry.text.data(), at, length) != 0)
        entry.text = String::f2n(text);
    return entry.text;
}

std::string String::n2f(const WXNString& text)
{
    return text.data() != nullptr ? std::string(text.data(), text.length()) : std::string();
}

std::vector<std::string> String::n2f(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    std::vector<std::string> out;
    if (list.IsNull())
        return out;
    out.reserve(list->entries());
    for (WXNValSlistIterator<WXNString> it(*list); it();)
        out.push_back(n2f(it.key()));
    return out;
}

std::string String::f2f(uint64_t number)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
    return std::string(buf, end);
}

WXNString String::n2n(uint64_t number)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
    return WXNString(buf, static_cast<size_t>(end - buf));
}

uint32_t String::n2n(const WXNString& text)
{
    if (text.isNull())
        return 0;
    // A negative number wraps round, as the C library's conversion to an
    // unsigned type does.
    return static_cast<uint32_t>(text.atoi());
}

}  // namespace qumo::provider::tirsa::translator::C
