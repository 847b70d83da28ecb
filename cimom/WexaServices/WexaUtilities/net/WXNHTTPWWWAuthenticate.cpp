#include "WXNHTTPWWWAuthenticate.h"

#include "WXNTokenizer.h"

WXNHTTPWWWAuthenticate::WXNHTTPWWWAuthenticate() : _stale(false) {}

WXNHTTPWWWAuthenticate::WXNHTTPWWWAuthenticate(const WXNString& realm, const WXNString& nonce,
                                               const WXNString& opaque,
                                               DIGEST_ALGORITHM algorithm, bool stale)
    : WXNHTTPAuthentication(realm, nonce, opaque, algorithm), _stale(stale)
{
}

WXNHTTPWWWAuthenticate::WXNHTTPWWWAuthenticate(const WXNString& realm,
                                               AUTHENTICATION_METHOD method)
    : WXNHTTPAuthentication(realm, method), _stale(false)
{
}

WXNHTTPWWWAuthenticate::~WXNHTTPWWWAuthenticate() {}

void WXNHTTPWWWAuthenticate::initialize(const WXNString& value)
{
    WXNTokenizer tokens(value);
    WXNString scheme = _readScheme(tokens);
    if (scheme.equalsIgnoreCase("digest"))
        _method = DIGEST_METHOD;
    else if (scheme.equalsIgnoreCase("basic"))
        _method = BASIC_METHOD;
    else
        _method = UNKNOWN_METHOD;

    WXNString name, text;
    if (_method == BASIC_METHOD) {
        while (_readPair(tokens, name, text))
            if (name.equalsIgnoreCase("realm"))
                _realm = text;
        return;
    }
    _algorithm = MD5_DIGEST;
    while (_readPair(tokens, name, text)) {
        if (name.equalsIgnoreCase("realm"))
            _realm = text;
        else if (name.equalsIgnoreCase("domain"))
            _domain = text;
        else if (name.equalsIgnoreCase("nonce"))
            _nonce = text;
        else if (name.equalsIgnoreCase("opaque"))
            _opaque = text;
        else if (name.equalsIgnoreCase("stale"))
            _stale = text.equalsIgnoreCase("true");
        else if (name.equalsIgnoreCase("algorithm"))
            _algorithm = _algorithmFromText(text);
    }
}

WXNString WXNHTTPWWWAuthenticate::getText() const
{
    WXNString text;
    if (_method == BASIC_METHOD) {
        text = "Basic";
        _appendParameter(text, " realm", _realm, true);
        return text;
    }
    if (_method == NEGOTIATE) {
        text = "Negotiate ";
        text += _realm;
        return text;
    }
    text = "Digest ";
    _appendParameter(text, "realm", _realm, true);
    _appendParameter(text, "nonce", _nonce, false);
    _appendParameter(text, "opaque", _opaque, false);
    if (_stale)
        text += ", stale=TRUE";
    text += _algorithmSuffix(_algorithm);
    return text;
}
