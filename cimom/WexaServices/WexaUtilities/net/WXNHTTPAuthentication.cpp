#include "WXNHTTPAuthentication.h"

#include "WXNTokenizer.h"

namespace {

const char WhiteSpace[] = " \t\n";
const char WhiteSpaceAndQuote[] = " \t\n\"";

}  // namespace

WXNHTTPAuthentication::WXNHTTPAuthentication()
    : _method(BASIC_METHOD), _algorithm(UNKOWN_DIGEST)
{
}

WXNHTTPAuthentication::WXNHTTPAuthentication(const WXNString& realm, const WXNString& nonce,
                                             const WXNString& opaque, DIGEST_ALGORITHM algorithm)
    : _method(DIGEST_METHOD), _realm(realm), _nonce(nonce), _opaque(opaque), _algorithm(algorithm)
{
}

WXNHTTPAuthentication::WXNHTTPAuthentication(const WXNString& data, AUTHENTICATION_METHOD method)
    : _method(method), _realm(data), _algorithm(UNKOWN_DIGEST)
{
}

WXNHTTPAuthentication::~WXNHTTPAuthentication() {}

WXNString WXNHTTPAuthentication::_readScheme(WXNTokenizer& tokens)
{
    WXNString scheme = tokens(WhiteSpace);
    scheme.trim(WhiteSpace);
    return scheme;
}

bool WXNHTTPAuthentication::_readPair(WXNTokenizer& tokens, WXNString& name, WXNString& value)
{
    name = tokens("=");
    name.trim(WhiteSpace);
    if (name.isNull())
        return false;
    value = tokens(",");
    value.trim(WhiteSpaceAndQuote);
    return true;
}

WXNHTTPAuthentication::DIGEST_ALGORITHM WXNHTTPAuthentication::_algorithmFromText(
    const WXNString& text)
{
    if (text.equalsIgnoreCase("MD5"))
        return MD5_DIGEST;
    if (text.equalsIgnoreCase("MD2"))
        return MD2_DIGEST;
    if (text.equalsIgnoreCase("SHA"))
        return SHA_DIGEST;
    return UNKOWN_DIGEST;
}

const char* WXNHTTPAuthentication::_algorithmSuffix(DIGEST_ALGORITHM algorithm)
{
    switch (algorithm) {
    case MD2_DIGEST:
        return ", algorithm=MD2";
    case SHA_DIGEST:
        return ", algorithm=SHA";
    default:
        return "";
    }
}

void WXNHTTPAuthentication::_appendParameter(WXNString& text, const char* name,
                                             const WXNString& value, bool first)
{
    if (!first)
        text += ", ";
    text += name;
    text += "=\"";
    text += value;
    text += '"';
}
