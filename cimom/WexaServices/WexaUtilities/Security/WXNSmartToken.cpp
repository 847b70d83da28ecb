#include "WXNSmartToken.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "WXNBase64Coder.h"

namespace {

std::string bytes(const WXNString& s)
{
    return s.buffer() != nullptr ? std::string(s.buffer(), s.length()) : std::string();
}

WXNString encode(const std::string& data)
{
    if (data.empty())
        return WXNString();
    WXNBase64Coder coder;
    coder.Encode(reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<int64_t>(data.size()));
    return WXNString(coder.EncodedMessage());
}

WXNString decode(const std::string& text)
{
    // The coder pads its output with zero bytes: the byte count comes from the text.
    size_t chars = 0, fill = 0;
    for (char c : text) {
        if (c == '=')
            ++fill;
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            ++chars;
    }
    size_t n = (chars + fill) / 4 * 3;
    n = n >= fill ? n - fill : 0;
    if (n == 0)
        return WXNString();
    WXNBase64Coder coder;
    coder.Decode(reinterpret_cast<const unsigned char*>(text.data()),
                 static_cast<int64_t>(text.size()));
    return WXNString(reinterpret_cast<const char*>(coder.DecodedMessage()), n);
}

// Splits a token text into its fields; false when it is not in token form.
bool split(const std::string& text, std::vector<std::string>& fields)
{
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != ':' || text.size() - pos < 2)
            return false;
        ++pos;
        long length = std::strtol(text.c_str() + pos, nullptr, 10);
        size_t colon = text.find(':', pos);
        if (colon == std::string::npos || colon == pos || length < 0)
            return false;
        pos = colon + 1;
        if (text.size() - pos < static_cast<size_t>(length))
            return false;
        fields.push_back(text.substr(pos, static_cast<size_t>(length)));
        pos += static_cast<size_t>(length);
    }
    return true;
}

}  // namespace

const char WXNSmartToken::SMARTTOKEN_DELIMITER = ':';
const WXNString WXNSmartToken::USER_TYPE_LDAP_USER(" LDAP User ");
const WXNString WXNSmartToken::USER_TYPE_WEXA_USER(" Wexa User ");

WXNSmartToken::WXNSmartToken(const WXNString& text) : _authMethod(DIGEST_METHOD), _smartToken(text)
{
    std::vector<std::string> fields;
    if (!split(bytes(text), fields)) {
        // Not in token form: a bare digest.
        _passwordOrDigest = text;
        return;
    }
    // Missing fields read as empty; those after the third are ignored.
    fields.resize(std::max<size_t>(fields.size(), 3));
    _authMethod = std::atoi(fields[0].c_str());
    _userName = decode(fields[1]);
    _passwordOrDigest = _authMethod == CSO_METHOD ? decode(fields[2])
                                                  : WXNString(fields[2].data(), fields[2].size());
}

WXNSmartToken::WXNSmartToken(const WXNString& userName, const WXNString& passwordOrDigest,
                             int authMethod)
    : _userName(userName), _passwordOrDigest(passwordOrDigest), _authMethod(authMethod)
{
    _build();
}

void WXNSmartToken::_build()
{
    std::string fields[3];
    fields[0] = std::to_string(_authMethod);
    fields[1] = bytes(encode(bytes(_userName)));
    fields[2] = _authMethod == CSO_METHOD ? bytes(encode(bytes(_passwordOrDigest)))
                                          : bytes(_passwordOrDigest);
    std::string text;
    for (const std::string& f : fields) {
        text += SMARTTOKEN_DELIMITER;
        text += std::to_string(f.size());
        text += SMARTTOKEN_DELIMITER;
        text += f;
    }
    _smartToken = WXNString(text.data(), text.size());
}

WXNString WXNSmartToken::getUserType()
{
    if (_authMethod == CSO_METHOD)
        return USER_TYPE_LDAP_USER;
    if (_authMethod == BASIC_METHOD || _authMethod == DIGEST_METHOD)
        return USER_TYPE_WEXA_USER;
    return WXNString();
}
