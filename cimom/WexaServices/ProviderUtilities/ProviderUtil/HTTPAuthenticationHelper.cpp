#include "HTTPAuthenticationHelper.h"

#include "MD5HashGenerator.h"
#include "QumoConfigManager.h"
#include "SecurityStrings.h"
#include "WXNBase64Coder.h"
#include "WXNNetUtil.h"
#include "WXNSecureBuffer.h"

namespace {

WXNString base64(const WXNString& text)
{
    WXNBase64Coder coder;
    coder.Encode(text.isNull() ? "" : (const char*)text);
    return WXNString(coder.EncodedMessage());
}

WXNString digestText(const MD5HashGenerator& generator, const WXNString& input)
{
    WXNSecureBuffer output;
    generator.createDigest(WXNSecureBuffer(input), output);
    return output.lossyToString();
}

}  // namespace

HTTPAuthenticationHelper::HTTPAuthenticationHelper() {}

HTTPAuthenticationHelper::~HTTPAuthenticationHelper() {}

HTTPAuthenticationHelper& HTTPAuthenticationHelper::getInstance()
{
    static HTTPAuthenticationHelper instance;
    return instance;
}

WXNString HTTPAuthenticationHelper::generateId(const WXNString& username, const WXNString& password,
                                               WXNHTTPAuthentication::AUTHENTICATION_METHOD method) const
{
    switch (method) {
    case WXNHTTPAuthentication::BASIC_METHOD:
        return getBASICAuthUniqueId(username, password);
    case WXNHTTPAuthentication::DIGEST_METHOD:
        return getDIGESTAuthUniqueId(username, password);
    case WXNHTTPAuthentication::CSO_METHOD:
        return getCSOAuthUniqueId(username, password);
    default:
        return WXNString("");
    }
}

WXNString HTTPAuthenticationHelper::getBASICAuthUniqueId(const WXNString& username, const WXNString& password) const
{
    return base64(username + ":" + password);
}

WXNString HTTPAuthenticationHelper::getCSOAuthUniqueId(const WXNString& username, const WXNString& password) const
{
    return base64("ldap/" + username + ":" + password);
}

WXNString HTTPAuthenticationHelper::getDIGESTAuthUniqueId(const WXNString& username,
                                                          const WXNString& password) const
{
    WXNString realm("QumoRealm");
    QumoConfigManager::getInstance()->getString(qumo::SecurityStrings::Security,
                                                qumo::SecurityStrings::HTTPRealmIdentifier, realm);
    WXNString realmString = realm + ".smis@" + WXNNetUtil::getLocalHostName();

    MD5HashGenerator generator;
    WXNString hash1 = digestText(generator, username + ":" + realmString + ":" + password);
    WXNString hash2 = digestText(generator, WXNString("POST:/cimom"));
    return digestText(generator, hash1 + ":nonce:" + hash2);
}
