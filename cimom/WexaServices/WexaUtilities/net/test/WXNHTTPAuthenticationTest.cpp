// The authentication headers: challenges and credentials parsed from
// header values (schemes, pairs cut at commas, quotes trimmed, Base64 of
// the cso scheme) and written back.
#include <gtest/gtest.h>

#include <string>

#include "WXNHTTPAuthorization.h"
#include "WXNHTTPWWWAuthenticate.h"

namespace {

typedef WXNHTTPAuthentication A;

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

}  // namespace

TEST(WxnHTTPAuthorization, ParsesCredentials)
{
    struct {
        const char* header;
        A::AUTHENTICATION_METHOD method;
        A::DIGEST_ALGORITHM algorithm;
        const char* user;
        const char* realm;
        const char* uri;
        const char* response;
        const char* nonce;
        const char* opaque;
    } cases[] = {
        {"Basic YWxpY2U6c2VjcmV0", A::BASIC_METHOD, A::UNKOWN_DIGEST, "", "", "", "YWxpY2U6c2VjcmV0", "", ""},
        {"basic\tdG9rZW4= trailing", A::BASIC_METHOD, A::UNKOWN_DIGEST, "", "", "", "dG9rZW4=", "", ""},
        // Exactly one separator: two blanks leave the response empty.
        {"Basic  YWxpY2U6c2VjcmV0", A::BASIC_METHOD, A::UNKOWN_DIGEST, "", "", "", "", "", ""},
        {"Digest username=\"ann\", realm=\"r@h\", nonce=\"n1\", uri=\"/cimom\", response=\"abc\", "
         "opaque=\"o1\"",
         A::DIGEST_METHOD, A::MD5_DIGEST, "ann", "r@h", "/cimom", "abc", "n1", "o1"},
        // Unquoted values read the same; names ignore case; qop, nc, cnonce are skipped.
        {"DIGEST USERNAME=ann,Realm=r, qop=auth, nc=00000001, cnonce=\"c\", algorithm=md5",
         A::DIGEST_METHOD, A::MD5_DIGEST, "ann", "r", "", "", "", ""},
        {"Digest username=\"ann\", algorithm=SHA", A::DIGEST_METHOD, A::SHA_DIGEST, "ann", "", "", "", "", ""},
        {"Digest username=\"ann\", algorithm=SHA-256", A::DIGEST_METHOD, A::UNKOWN_DIGEST, "ann", "", "", "", "", ""},
        {"Digest algorithm=MD2", A::DIGEST_METHOD, A::MD2_DIGEST, "", "", "", "", "", ""},
        // A quoted comma cuts the value; the rest, up to the next "=", is
        // taken as the name of a further pair and ignored with its value.
        {"Digest username=\"a,b\", realm=\"r\", nonce=n", A::DIGEST_METHOD, A::MD5_DIGEST, "a", "", "", "",
         "n", ""},
        // An empty element makes the next name unrecognised.
        {"Digest username=\"ann\",, realm=\"r\"", A::DIGEST_METHOD, A::MD5_DIGEST, "ann", "", "", "", "", ""},
        // A later pair overrides an earlier one; a stray "=" ends the pairs.
        {"Digest realm=a, realm=b, =c, nonce=n", A::DIGEST_METHOD, A::MD5_DIGEST, "", "b", "", "", "", ""},
        // cso: user and response travel in Base64 and are held decoded.
        {"cso username=\"TG9jYWxEaXIvYW5u\", response=\"cDpzc3dvcmQ=\", realm=\"r\"", A::CSO_METHOD,
         A::MD5_DIGEST, "LocalDir/ann", "r", "", "p:ssword", "", ""},
        {"Negotiate YIIBzwYGKwYBBQUCoIIB", A::NEGOTIATE, A::MD5_DIGEST, "", "", "", "", "", ""},
        {"kerberos abc", A::NEGOTIATE, A::MD5_DIGEST, "", "", "", "", "", ""},
        {"NTLM TlRMTVNTUAABAAAA", A::NEGOTIATE, A::MD5_DIGEST, "", "", "", "", "", ""},
        {"", A::UNKNOWN_METHOD, A::MD5_DIGEST, "", "", "", "", "", ""},
        {"Bearer x.y.z", A::UNKNOWN_METHOD, A::MD5_DIGEST, "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        WXNHTTPAuthorization a;
        a.initialize(c.header);
        EXPECT_EQ(a.getMethod(), c.method) << c.header;
        EXPECT_EQ(a.getAlgorithm(), c.algorithm) << c.header;
        EXPECT_EQ(str(a.getUsername()), c.user) << c.header;
        EXPECT_EQ(str(a.getRealm()), c.realm) << c.header;
        EXPECT_EQ(str(a.getDigestUri()), c.uri) << c.header;
        EXPECT_EQ(str(a.getResponse()), c.response) << c.header;
        EXPECT_EQ(str(a.getNonce()), c.nonce) << c.header;
        EXPECT_EQ(str(a.getOpaque()), c.opaque) << c.header;
        // The Negotiate token lives only in the whole header text.
        EXPECT_EQ(str(a.getAuthorizationHeader()), c.header) << c.header;
    }
}

TEST(WxnHTTPAuthorization, WritesCredentials)
{
    WXNHTTPAuthorization empty;
    EXPECT_EQ(empty.getMethod(), A::BASIC_METHOD);
    EXPECT_EQ(str(empty.getText()), "Basic ");

    WXNHTTPAuthorization basic;
    basic.initialize("Basic YWxpY2U6c2VjcmV0");
    EXPECT_EQ(str(basic.getText()), "Basic YWxpY2U6c2VjcmV0");

    WXNHTTPAuthorization digest("ann", "r", "/cimom", "abc", "n1", "o1", A::SHA_DIGEST);
    EXPECT_EQ(digest.getMethod(), A::DIGEST_METHOD);
    EXPECT_TRUE(digest.getAuthorizationHeader().isNull());
    const char* text = "Digest username=\"ann\", realm=\"r\", nonce=\"n1\", opaque=\"o1\", "
                       "uri=\"/cimom\", response=\"abc\", algorithm=SHA";
    EXPECT_EQ(str(digest.getText()), text);
    WXNHTTPAuthorization back;
    back.initialize(digest.getText());
    EXPECT_EQ(str(back.getText()), text);

    WXNHTTPAuthorization md5("u", "", "", "", "", "", A::MD5_DIGEST);
    EXPECT_EQ(str(md5.getText()),
              "Digest username=\"u\", realm=\"\", nonce=\"\", opaque=\"\", uri=\"\", response=\"\"");

    // Only the parser knows "cso": it is written in the Digest form, decoded.
    WXNHTTPAuthorization cso;
    cso.initialize("cso username=\"dQ==\", response=\"cHc=\"");
    EXPECT_EQ(str(cso.getText()), "Digest username=\"u\", realm=\"\", nonce=\"\", opaque=\"\", "
                                  "uri=\"\", response=\"pw\"");
}

TEST(WxnHTTPWWWAuthenticate, ParsesChallenges)
{
    struct {
        const char* header;
        A::AUTHENTICATION_METHOD method;
        A::DIGEST_ALGORITHM algorithm;
        const char* realm;
        const char* domain;
        const char* nonce;
        const char* opaque;
        bool stale;
    } cases[] = {
        {"Basic realm=\"array1.smis@node7\"", A::BASIC_METHOD, A::UNKOWN_DIGEST, "array1.smis@node7", "", "",
         "", false},
        // Basic takes the realm only.
        {"basic nonce=\"n\", realm=r", A::BASIC_METHOD, A::UNKOWN_DIGEST, "r", "", "", "", false},
        {"Digest realm=\"r\", nonce=\"n\", opaque=\"o\", stale=TRUE, algorithm=MD2", A::DIGEST_METHOD,
         A::MD2_DIGEST, "r", "", "n", "o", true},
        {"Digest stale=true", A::DIGEST_METHOD, A::MD5_DIGEST, "", "", "", "", true},
        {"Digest stale=yes", A::DIGEST_METHOD, A::MD5_DIGEST, "", "", "", "", false},
        // qop is ignored; the domain is cut at its first comma.
        {"Digest realm=\"r\", qop=\"auth\", nonce=\"n\", domain=\"/a /b,/c\"", A::DIGEST_METHOD,
         A::MD5_DIGEST, "r", "/a /b", "n", "", false},
        {"Negotiate oYGCMH+gAwoBAA==", A::UNKNOWN_METHOD, A::MD5_DIGEST, "", "", "", "", false},
        {"", A::UNKNOWN_METHOD, A::MD5_DIGEST, "", "", "", "", false},
    };
    for (const auto& c : cases) {
        WXNHTTPWWWAuthenticate w;
        w.initialize(c.header);
        EXPECT_EQ(w.getMethod(), c.method) << c.header;
        EXPECT_EQ(w.getAlgorithm(), c.algorithm) << c.header;
        EXPECT_EQ(str(w.getRealm()), c.realm) << c.header;
        EXPECT_EQ(str(w.getDomain()), c.domain) << c.header;
        EXPECT_EQ(str(w.getNonce()), c.nonce) << c.header;
        EXPECT_EQ(str(w.getOpaque()), c.opaque) << c.header;
        EXPECT_EQ(w.isStale(), c.stale) << c.header;
    }
}

TEST(WxnHTTPWWWAuthenticate, WritesChallengesThatReadBack)
{
    WXNHTTPWWWAuthenticate basic("array1.smis@node7", A::BASIC_METHOD);
    EXPECT_EQ(str(basic.getText()), "Basic realm=\"array1.smis@node7\"");
    WXNHTTPWWWAuthenticate basicBack;
    basicBack.initialize(basic.getText());
    EXPECT_EQ(basicBack.getMethod(), A::BASIC_METHOD);
    EXPECT_EQ(str(basicBack.getRealm()), "array1.smis@node7");

    EXPECT_EQ(str(WXNHTTPWWWAuthenticate("", A::NEGOTIATE).getText()), "Negotiate ");
    EXPECT_EQ(str(WXNHTTPWWWAuthenticate("oYGC", A::NEGOTIATE).getText()), "Negotiate oYGC");

    struct {
        A::DIGEST_ALGORITHM algorithm;
        bool stale;
        const char* text;
        A::DIGEST_ALGORITHM readBack;
    } cases[] = {
        {A::MD5_DIGEST, false, "Digest realm=\"r\", nonce=\"n\", opaque=\"o\"", A::MD5_DIGEST},
        {A::UNKOWN_DIGEST, true, "Digest realm=\"r\", nonce=\"n\", opaque=\"o\", stale=TRUE", A::MD5_DIGEST},
        {A::MD2_DIGEST, false, "Digest realm=\"r\", nonce=\"n\", opaque=\"o\", algorithm=MD2", A::MD2_DIGEST},
        {A::SHA_DIGEST, true, "Digest realm=\"r\", nonce=\"n\", opaque=\"o\", stale=TRUE, algorithm=SHA",
         A::SHA_DIGEST},
    };
    for (const auto& c : cases) {
        WXNHTTPWWWAuthenticate digest("r", "n", "o", c.algorithm, c.stale);
        EXPECT_EQ(str(digest.getText()), c.text) << c.text;
        WXNHTTPWWWAuthenticate back;
        back.initialize(digest.getText());
        EXPECT_EQ(back.getMethod(), A::DIGEST_METHOD) << c.text;
        EXPECT_EQ(back.getAlgorithm(), c.readBack) << c.text;
        EXPECT_EQ(back.isStale(), c.stale) << c.text;
        EXPECT_EQ(str(back.getNonce()), "n") << c.text;
    }

    // Methods without a form of their own are written as Digest.
    EXPECT_EQ(str(WXNHTTPWWWAuthenticate("r", A::CSO_METHOD).getText()),
              "Digest realm=\"r\", nonce=\"\", opaque=\"\"");
}
