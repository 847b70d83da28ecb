// The serialized authentication token: length-prefixed fields, Base64 user
// names (and CSO secrets), texts that are not in token form taken as a bare
// digest, and the user type by method.
#include <gtest/gtest.h>

#include <string>

#include "WXNSmartToken.h"

namespace {

std::string str(const WXNString& s) { return std::string(s.buffer() ? s.buffer() : "", s.length()); }

}  // namespace

TEST(WxnSmartToken, BuildsLengthPrefixedFields)
{
    WXNSmartToken basic("abc", "", WXNSmartToken::BASIC_METHOD);
    EXPECT_EQ(str(basic.getSmartToken()), ":1:1:4:YWJj:0:");

    WXNSmartToken digest("u", "d:i:g", WXNSmartToken::DIGEST_METHOD);
    EXPECT_EQ(str(digest.getSmartToken()), ":1:2:4:dQ==:5:d:i:g");

    // The CSO secret travels in Base64 too.
    WXNSmartToken cso("LocalDir/ann", "pw", WXNSmartToken::CSO_METHOD);
    EXPECT_EQ(str(cso.getSmartToken()), ":1:3:16:TG9jYWxEaXIvYW5u:4:cHc=");
}

TEST(WxnSmartToken, TakesTokenTextsApart)
{
    struct {
        const char* user;
        const char* secret;
        int method;
    } cases[] = {
        {"abc", "", WXNSmartToken::BASIC_METHOD},
        {"u", "d:i:g", WXNSmartToken::DIGEST_METHOD},
        {"LocalDir/ann", "p:w", WXNSmartToken::CSO_METHOD},
        {"", "x", WXNSmartToken::NEGOTIATE},
        {"user:with:colons", "12345678901234567890", WXNSmartToken::UNKNOWN_METHOD},
    };
    for (const auto& c : cases) {
        WXNSmartToken built(c.user, c.secret, c.method);
        WXNSmartToken parsed(built.getSmartToken());
        EXPECT_EQ(str(parsed.getUserName()), c.user) << c.user;
        EXPECT_EQ(str(parsed.getDigest()), c.secret) << c.user;
        EXPECT_EQ(parsed.getAuthenticationMethod(), c.method) << c.user;
        EXPECT_EQ(str(parsed.getSmartToken()), str(built.getSmartToken())) << c.user;
    }

    // Fields after the third are ignored.
    WXNSmartToken extra(WXNString(":1:1:4:YWJj:2:pw:3:xyz"));
    EXPECT_EQ(str(extra.getUserName()), "abc");
    EXPECT_EQ(str(extra.getDigest()), "pw");
}

TEST(WxnSmartToken, TextsNotInTokenFormAreBareDigests)
{
    for (const char* text : {"0123abcdef", ":", ":x", ":5:ab", ":-1:", "1:1:4:YWJj", ":1:2:4:dQ==:9:short",
                             "::1"}) {
        WXNSmartToken t{WXNString(text)};
        EXPECT_EQ(str(t.getDigest()), text) << text;
        EXPECT_TRUE(t.getUserName().isNull()) << text;
        EXPECT_EQ(t.getAuthenticationMethod(), WXNSmartToken::DIGEST_METHOD) << text;
        EXPECT_EQ(str(t.getUserType()), " Wexa User ") << text;
    }
}

TEST(WxnSmartToken, UserTypeFollowsTheMethod)
{
    struct {
        int method;
        const char* type;
    } cases[] = {
        {WXNSmartToken::UNKNOWN_METHOD, ""},  {WXNSmartToken::BASIC_METHOD, " Wexa User "},
        {WXNSmartToken::DIGEST_METHOD, " Wexa User "}, {WXNSmartToken::CSO_METHOD, " LDAP User "},
        {WXNSmartToken::NEGOTIATE, ""},       {7, ""},
    };
    for (const auto& c : cases) {
        WXNSmartToken built("someone", "secret", c.method);
        WXNSmartToken parsed(built.getSmartToken());
        EXPECT_EQ(str(parsed.getUserType()), c.type) << c.method;
    }
}
