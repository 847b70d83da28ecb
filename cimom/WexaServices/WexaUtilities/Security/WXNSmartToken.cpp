#include "WXNSmartToken.h"

#include <cstdlib>
#include <cstring>

#include "MsgDigest.h"
#include "WXNSecureBase64Coder.h"
#include "WXNValSlist.h"

namespace {

// Splits a token text into its fields; false when it is not in token form.
bool split(const WXNString& text, WXNValSlist<WXNString>& fields)
{
    const char* data = text.data();
    const size_t size = text.length();
    size_t pos = 0;
    while (pos < size) {
        if (data[pos] != WXNSmartToken::SMARTTOKEN_DELIMITER || size - pos < 2)
            return false;
        ++pos;
        // The C library's reading: optional sign, digits, stop at anything else.
        const long length = std::strtol(data + pos, nullptr, 10);
        const void* colon = std::memchr(data + pos, WXNSmartToken::SMARTTOKEN_DELIMITER, size - pos);
        if (colon == nullptr || colon == data + pos || length < 0)
            return false;
        pos = static_cast<size_t>(static_cast<const char*>(colon) - data) + 1;
        if (size - pos < static_cast<unsigned long>(length))
            return false;
        fields.append(WXNString(data + pos, static_cast<size_t>(length)));
        pos += static_cast<size_t>(length);
    }
    return true;
}

void appendField(WXNString& text, const WXNString& field)
{
    text += WXNSmartToken::SMARTTOKEN_DELIMITER;
    text += WXNString::ultoa(field.length());
    text += WXNSmartToken::SMARTTOKEN_DELIMITER;
    text += field;
}

}  // namespace

constexpr WXNSmartToken::AUTHENTICATION_METHOD WXNSmartToken::UNKNOWN_METHOD;
constexpr WXNSmartToken::AUTHENTICATION_METHOD WXNSmartToken::BASIC_METHOD;
constexpr WXNSmartToken::AUTHENTICATION_METHOD WXNSmartToken::DIGEST_METHOD;
constexpr WXNSmartToken::AUTHENTICATION_METHOD WXNSmartToken::CSO_METHOD;
constexpr WXNSmartToken::AUTHENTICATION_METHOD WXNSmartToken::NEGOTIATE;

const char WXNSmartToken::SMARTTOKEN_DELIMITER = ':';
const WXNString WXNSmartToken::USER_TYPE_LDAP_USER(" LDAP User ");
const WXNString WXNSmartToken::USER_TYPE_WEXA_USER(" Wexa User ");

WXNSmartToken::WXNSmartToken(const WXNString& text) : _authMethod(DIGEST_METHOD), _smartToken(text)
{
    WXNValSlist<WXNString> fields;
    if (text.length() == 0 || !split(text, fields)) {
        _passwordOrDigest = text;
        return;
    }
    _authMethod = static_cast<AUTHENTICATION_METHOD>(std::atoi(fields.at(0).data()));
    _userName = WXNSecureBase64Coder::decode(fields.at(1));
    _passwordOrDigest =
        _authMethod == CSO_METHOD ? WXNSecureBase64Coder::decode(fields.at(2)) : fields.at(2);
}

WXNSmartToken::WXNSmartToken(const WXNString& userName, const WXNString& passwordOrDigest,
                             AUTHENTICATION_METHOD authMethod)
    : _userName(userName), _passwordOrDigest(passwordOrDigest), _authMethod(authMethod)
{
    _build();
}

WXNSmartToken::WXNSmartToken(const WXNString& userName, const WXNString& password,
                             const WXNString& scope, AUTHENTICATION_METHOD authMethod)
    : _userName(userName), _authMethod(authMethod)
{
    if (authMethod == DIGEST_METHOD)
        _passwordOrDigest = *qumo::crypto::MsgDigest(userName + ":" + password + ":" + scope).getDigest();
    else
        _passwordOrDigest = password;
    _build();
}

void WXNSmartToken::_build()
{
    WXNString text;
    appendField(text, WXNString::itoa(_authMethod));
    appendField(text, WXNSecureBase64Coder::encode(_userName));
    appendField(text, _authMethod == CSO_METHOD ? WXNSecureBase64Coder::encode(_passwordOrDigest)
                                                : _passwordOrDigest);
    _smartToken = text;
}

WXNString WXNSmartToken::getUserType() const
{
    if (_authMethod == CSO_METHOD)
        return USER_TYPE_LDAP_USER;
    if (_authMethod == BASIC_METHOD || _authMethod == DIGEST_METHOD)
        return USER_TYPE_WEXA_USER;
    return WXNString();
}
