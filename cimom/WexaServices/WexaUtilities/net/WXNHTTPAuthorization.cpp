#include "WXNHTTPAuthorization.h"

#include "WXNSecureBase64Coder.h"
#include "WXNTokenizer.h"

WXNHTTPAuthorization::WXNHTTPAuthorization() {}

WXNHTTPAuthorization::WXNHTTPAuthorization(const WXNString& username, const WXNString& realm,
                                           const WXNString& digesturi,
                                           const WXNString& response, const WXNString& nonce,
                                           const WXNString& opaque, DIGEST_ALGORITHM algorithm)
    : WXNHTTPAuthentication(realm, nonce, opaque, algorithm),
      _username(username),
      _digesturi(digesturi),
      _response(response)
{
}

WXNHTTPAuthorization::~WXNHTTPAuthorization() {}

void WXNHTTPAuthorization::initialize(const WXNString& value)
{
    _header = value;
    WXNTokenizer tokens(value);
    WXNString scheme = _readScheme(tokens);
    if (scheme.equalsIgnoreCase("digest"))
        _method = DIGEST_METHOD;
    else if (scheme.equalsIgnoreCase("basic"))
        _method = BASIC_METHOD;
    else if (scheme.equalsIgnoreCase("cso"))
        _method = CSO_METHOD;
    else if (scheme.equalsIgnoreCase("Negotiate") || scheme.equalsIgnoreCase("Kerberos") ||
             scheme.equalsIgnoreCase("NTLM"))
        _method = NEGOTIATE;
    else
        _method = UNKNOWN_METHOD;

    if (_method == BASIC_METHOD) {
        // Exactly one separator may stand before the credentials.
        _response = _readScheme(tokens);
        return;
    }
    _algorithm = MD5_DIGEST;
    const bool encoded = _method == CSO_METHOD;
    WXNString name, text;
    while (_readPair(tokens, name, text)) {
        if (name.equalsIgnoreCase("username"))
            _username = encoded ? WXNSecureBase64Coder::decode(text) : text;
        else if (name.equalsIgnoreCase("realm"))
            _realm = text;
        else if (name.equalsIgnoreCase("uri"))
            _digesturi = text;
        else if (name.equalsIgnoreCase("response"))
            _response = encoded ? WXNSecureBase64Coder::decode(text) : text;
        else if (name.equalsIgnoreCase("nonce"))
            _nonce = text;
        else if (name.equalsIgnoreCase("opaque"))
            _opaque = text;
        else if (name.equalsIgnoreCase("algorithm"))
            _algorithm = _algorithmFromText(text);
    }
}

WXNString WXNHTTPAuthorization::getText() const
{
    WXNString text;
    if (_method == BASIC_METHOD) {
        text = "Basic ";
        text += _response;
        return text;
    }
    text = "Digest ";
    _appendParameter(text, "username", _username, true);
    _appendParameter(text, "realm", _realm, false);
    _appendParameter(text, "nonce", _nonce, false);
    _appendParameter(text, "opaque", _opaque, false);
    _appendParameter(text, "uri", _digesturi, false);
    _appendParameter(text, "response", _response, false);
    text += _algorithmSuffix(_algorithm);
    return text;
}
