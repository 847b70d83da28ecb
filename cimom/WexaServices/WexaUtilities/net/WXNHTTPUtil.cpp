#include "WXNHTTPUtil.h"

#include <cctype>
#include <cstring>
#include <string>

#include "WXNHTTPException.h"
#include "WXNTokenizer.h"

namespace {

const char HexDigits[] = "0123456789ABCDEF";

bool isHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (std::toupper(static_cast<unsigned char>(c)) - 'A') + 10;
}

// The refusals that keep a path from leaving the tree it names or carrying
// markup or a terminator; applied to the decoded text so that an encoded
// form cannot slip past them.
bool isRefusedPath(const std::string& path)
{
    if (path.compare(0, 2, "..") == 0)
        return true;
    for (size_t i = 0; i + 2 < path.size(); ++i)
        if ((path[i] == '/' || path[i] == '\\') && path[i + 1] == '.' && path[i + 2] == '.')
            return true;
    return path.find_first_of(std::string("<>\0", 3)) != std::string::npos;
}

bool isUnreserved(unsigned char c)
{
    return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '*';
}

}  // namespace

int WXNHTTPUtil::parseStartLine(const WXNString& line, WXNString& first, WXNString& second,
                                WXNString& third)
{
    WXNTokenizer pieces(line);
    first = pieces();
    second = pieces();
    third = pieces();
    if (first.isNull() || second.isNull() || third.isNull())
        return 0;
    return pieces().isNull() ? 1 : 0;
}

// Appends the decoding of the length bytes at in to out; false for a "%"
// without two hexadecimal digits.
bool WXNHTTPUtil::_decodeInto(const char* in, size_t length, std::string& out)
{
    for (size_t i = 0; i < length; ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else if (i + 2 < length && isHex(in[i + 1]) && isHex(in[i + 2])) {
            out += _hex2char(in[i + 1], in[i + 2]);
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

WXNString WXNHTTPUtil::decodeURL(const WXNString& url)
{
    const char* in = url.data();
    const size_t length = url.length();
    const char* query = static_cast<const char*>(std::memchr(in, '?', length));
    const size_t pathEnd = query != nullptr ? static_cast<size_t>(query - in) : length;

    std::string out;
    out.reserve(length);
    const bool malformed = !_decodeInto(in, pathEnd, out);
    const bool queryHasZero = std::memchr(in + pathEnd, '\0', length - pathEnd) != nullptr;
    if (malformed || queryHasZero || isRefusedPath(out))
        throw WXNHTTPException("WXNHTTPUtil::decodeURL", "URL format error: " + url,
                               WXN_HTTP_ERROR_INVALID_REQUEST_LINE);
    out.append(in + pathEnd, length - pathEnd);
    return WXNString(out.data(), out.size());
}

WXNString WXNHTTPUtil::decodeComponent(const WXNString& text)
{
    std::string out;
    out.reserve(text.length());
    if (!_decodeInto(text.data(), text.length(), out))
        throw WXNHTTPException("WXNHTTPUtil::decodeComponent", "URL format error: " + text,
                               WXN_HTTP_ERROR_INVALID_REQUEST_LINE);
    return WXNString(out.data(), out.size());
}

WXNString WXNHTTPUtil::encodeURL(const WXNString& text)
{
    if (text.isNull())
        return WXNString();
    std::string out;
    out.reserve(text.length() * 3);
    for (size_t i = 0; i < text.length(); ++i) {
        const char c = text.data()[i];
        if (isUnreserved(static_cast<unsigned char>(c))) {
            out += c;
            continue;
        }
        char low;
        const char high = _char2hex(c, low);
        out += '%';
        out += high;
        out += low;
    }
    return WXNString(out.data(), out.size());
}

char WXNHTTPUtil::_hex2char(char high, char low)
{
    return static_cast<char>(hexValue(high) * 16 + hexValue(low));
}

char WXNHTTPUtil::_char2hex(char c, char& low)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    low = HexDigits[byte & 0x0f];
    return HexDigits[byte >> 4];
}

WXNString WXNHTTPUtil::forLog(const WXNString& text)
{
    static const char digits[] = "0123456789abcdef";
    const char* p = text.isNull() ? "" : text.data();
    const char* const end = p + text.length();
    const auto special = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || u == '\\';
    };
    const char* run = p;
    while (run < end && !special(*run))
        ++run;
    // Nearly every value is clean: handed back without a copy of its bytes.
    if (run == end)
        return text;
    std::string out(p, static_cast<size_t>(run - p));
    out.reserve(text.length() + 12);
    for (p = run; p < end; p = run) {
        const unsigned char u = static_cast<unsigned char>(*p);
        const char escaped[4] = {'\\', 'x', digits[u >> 4], digits[u & 0xf]};
        out.append(escaped, 4);
        for (run = p + 1; run < end && !special(*run); ++run) {
        }
        out.append(p + 1, static_cast<size_t>(run - p - 1));
    }
    return WXNString(out.data(), out.size());
}
