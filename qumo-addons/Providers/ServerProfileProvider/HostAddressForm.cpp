#include "HostAddressForm.h"

#include <cctype>
#include <cstring>

namespace qumo {
namespace srvprof {

namespace {

bool formOf(const WXNString& host, size_t minLength, size_t maxLength, char mark,
            const char* extra, bool hexadecimal)
{
    if (host.isNull())
        return false;
    const char* text = host.data();
    size_t length = std::strlen(text);
    if (length < minLength || length > maxLength || std::strchr(text, mark) == nullptr)
        return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool digit = hexadecimal ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
        if (!digit && std::strchr(extra, c) == nullptr)
            return false;
    }
    return true;
}

}  // namespace

bool HostAddressForm::isIPv4Format(const WXNString& host)
{
    return formOf(host, 7, 15, '.', ".", false);
}

bool HostAddressForm::isIPv6Format(const WXNString& host)
{
    return formOf(host, 2, 39, ':', ".:", true);
}

bool HostAddressForm::isIPFormat(const WXNString& host)
{
    return isIPv4Format(host) || isIPv6Format(host);
}

}  // namespace srvprof
}  // namespace qumo
