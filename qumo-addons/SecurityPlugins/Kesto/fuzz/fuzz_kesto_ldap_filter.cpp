// libFuzzer target for the LDAP authority's filter values: any name becomes
// a value in which no filter character is left bare, every escape is a
// backslash and two hexadecimal digits, and unescaping gives the name back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KespaLdap.h"

namespace {

int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string value = KESPA::INTERNAL::ldapFilterValue(name);
    std::string back;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '*' || c == '(' || c == ')' || c == '\0')
            std::abort();
        if (c != '\\') {
            back += c;
            continue;
        }
        if (i + 2 >= value.size())
            std::abort();
        const int high = hexDigit(value[i + 1]);
        const int low = hexDigit(value[i + 2]);
        if (high < 0 || low < 0)
            std::abort();
        back += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (back != name)
        std::abort();
    return 0;
}
