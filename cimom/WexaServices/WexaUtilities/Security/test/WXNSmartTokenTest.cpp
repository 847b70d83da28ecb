// The authentication token text: length-prefixed fields, Base64 user names
// (and CSO secrets), texts that are not in token form taken as a bare
// digest, the digest form of the four-part constructor, and the user type
// by method.
#include <gtest/gtest.h>

#include <string>

#include "WXNBoundsException.h"
#include "WXNSecureBase64Coder.h"
#include "WXNSmartToken.h"

namespace {

typedef WXNSmartToken T;

std::string str(const WXNString& s)
{
    return std::string(s.buffer() ? s.buffer() : "", s.length());
}

}  // namespace

TEST(WxnSmartToken, BuildsLengthPrefixedFields)
{
    struct {
        const char* user;
        const char* secret;
        T::AUTHENTICATION_METHOD method;
        const char* text;
    } cases[] = {
        {"abc", "", T::BASIC_METHOD, ":1:1:4:YWJj:0:"},
        {"u", "d:i:g", T::DIGEST_METHOD, ":1:2:4:dQ==:5:d:i:g"},
        // The CSO secret travels in Base64 too.
        {"LocalDir/ann", "pw", T::CSO_METHOD, ":1:3:16:TG9jYWxEaXIvYW5u:4:cHc="},
        {"", "", T::NEGOTIATE, ":1:4:0::0:"},
        {"a", "0123456789", T::UNKNOWN_METHOD, ":1:0:4:YQ==:10:0123456789"},
    };
    for (const auto& c : cases) {
        T token(c.user, c.secret, c.method);
        EXPECT_EQ(str(token.getSmartToken()), c.text) << c.text;
        EXPECT_EQ(str(token.getUserName()), c.user) << c.text;
        EXPECT_EQ(str(token.getDigest()), c.secret) << c.text;
        EXPECT_EQ(token.getAuthenticationMethod(), c.method) << c.text;
    }
}

TEST(WxnSmartToken, TakesTokenTextsApart)
{
    struct {
        const char* user;
        const char* secret;
        T::AUTHENTICATION_METHOD method;
    } cases[] = {
        {"abc", "", T::BASIC_METHOD},
        {"u", "d:i:g", T::DIGEST_METHOD},
        {"LocalDir/ann", "p:w", T::CSO_METHOD},
        {"", "x", T::NEGOTIATE},
        {"user:with:colons", "12345678901234567890", T::UNKNOWN_METHOD},
        {"\xC3\xA9t\xC3\xA9", ":9:", T::CSO_METHOD},
    };
    for (const auto& c : cases) {
        T built(c.user, c.secret, c.method);
        T parsed(built.getSmartToken());
        EXPECT_EQ(str(parsed.getUserName()), c.user) << c.user;
        EXPECT_EQ(str(parsed.getDigest()), c.secret) << c.user;
        EXPECT_EQ(parsed.getAuthenticationMethod(), c.method) << c.user;
        EXPECT_EQ(str(parsed.getSmartToken()), str(built.getSmartToken())) << c.user;
    }

    // Fields after the third are ignored.
    T extra(WXNString(":1:1:4:YWJj:2:pw:3:xyz"));
    EXPECT_EQ(extra.getAuthenticationMethod(), T::BASIC_METHOD);
    EXPECT_EQ(str(extra.getUserName()), "abc");
    EXPECT_EQ(str(extra.getDigest()), "pw");
    EXPECT_EQ(str(extra.getUserType()), " Wexa User ");
}

TEST(WxnSmartToken, TextsNotInTokenFormAreBareDigests)
{
    for (const char* text : {"0123ABCDEF", "", ":", ":x", ":9:abc", ":5:ab", ":-1:", "1:1:4:YWJj",
                             ":1:2:4:dQ==:9:short", "::1", ":1:1:4:YWJj:0:x"}) {
        T t{WXNString(text)};
        EXPECT_EQ(str(t.getDigest()), text) << text;
        EXPECT_TRUE(t.getUserName().isNull()) << text;
        EXPECT_EQ(t.getAuthenticationMethod(), T::DIGEST_METHOD) << text;
        EXPECT_EQ(str(t.getUserType()), " Wexa User ") << text;
        EXPECT_EQ(str(t.getSmartToken()), text) << text;
    }
}

TEST(WxnSmartToken, TokenTextsWithTooFewFieldsAreRefused)
{
    for (const char* text : {":1:1", ":1:1:4:YWJj", ":0:"}) {
        EXPECT_THROW(T{WXNString(text)}, WXNBoundsException) << text;
    }
}

TEST(WxnSmartToken, TheDigestFormKeepsOnlyTheDigest)
{
    T digest("abc", "secret", "realm", T::DIGEST_METHOD);
    EXPECT_EQ(str(digest.getDigest()), "5BDC11C80FE78A498F20798A189CF9140C3DDF826BE597B27F1F179A6743ED13");
    EXPECT_EQ(str(digest.getSmartToken()).find("secret"), std::string::npos);
    T parsed(digest.getSmartToken());
    EXPECT_EQ(str(parsed.getDigest()), str(digest.getDigest()));
    EXPECT_EQ(str(parsed.getUserName()), "abc");

    // Other methods keep the password itself.
    T basic("abc", "secret", "realm", T::BASIC_METHOD);
    EXPECT_EQ(str(basic.getDigest()), "secret");
    EXPECT_EQ(str(basic.getSmartToken()), ":1:1:4:YWJj:6:secret");
}

TEST(WxnSmartToken, UserTypeFollowsTheMethod)
{
    struct {
        const char* text;
        const char* type;
    } cases[] = {
        {":1:0:0::0:", ""},
        {":1:1:0::0:", " Wexa User "},
        {":1:2:0::0:", " Wexa User "},
        {":1:3:0::0:", " LDAP User "},
        {":1:4:0::0:", ""},
        {":1:7:0::0:", ""},
        {":2:-1:0::0:", ""},
    };
    for (const auto& c : cases) {
        T parsed{WXNString(c.text)};
        EXPECT_EQ(str(parsed.getUserType()), c.type) << c.text;
    }
    EXPECT_EQ(T::SMARTTOKEN_DELIMITER, ':');
}

TEST(WxnSecureBase64Coder, CodesLikeTheBase64CoderUpToTheFirstZeroByte)
{
    struct {
        std::string text;
        const char* encoded;
    } cases[] = {
        {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""},
        {std::string(5000, 'x') + "!", nullptr},  // larger than one coder page
    };
    for (const auto& c : cases) {
        WXNString text(c.text.data(), c.text.size());
        WXNString encoded = WXNSecureBase64Coder::encode(text);
        if (c.encoded != nullptr) {
            EXPECT_EQ(str(encoded), c.encoded) << c.text;
        }
        EXPECT_EQ(str(WXNSecureBase64Coder::decode(encoded)), c.text) << c.text.size();
    }
    EXPECT_EQ(str(WXNSecureBase64Coder::decode("YQBi")), "a");  // a, NUL, b
    // Malformed text is not refused.
    EXPECT_NO_THROW(WXNSecureBase64Coder::decode("!!!*"));
}
