#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "HTTPAuthenticationHelper.h"
#include "LogRecorder.h"
#include "MD5HashGenerator.h"
#include "QumoConfigManager.h"
#include "WXNNetUtil.h"

namespace {

typedef WXNHTTPAuthentication W;

std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : (const char*)s);
}

// The identifier's digest text, computed independently of the library.
std::string hex16(const std::string& input)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), md, &length, EVP_sha256(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += digits[md[i] >> 4];
        text += digits[md[i] & 0x0f];
    }
    return text;
}

std::string expectedDigestId(const std::string& user, const std::string& password, const std::string& realm)
{
    std::string realmString = realm + ".smis@" + str(WXNNetUtil::getLocalHostName());
    return hex16(hex16(user + ":" + realmString + ":" + password) + ":nonce:" + hex16("POST:/cimom"));
}

WXNString generate(const char* user, const char* password, int method)
{
    return HTTPAuthenticationHelper::getInstance().generateId(user, password,
                                                              static_cast<W::AUTHENTICATION_METHOD>(method));
}

}  // namespace

TEST(HTTPAuthenticationHelperTest, BasicCsoAndUnknownMethods)
{
    struct Case {
        const char* user;
        const char* password;
        int method;
        const char* expected;
    } cases[] = {
        {"alice", "secret", W::BASIC_METHOD, "YWxpY2U6c2VjcmV0"},
        {"alice", "", W::BASIC_METHOD, "YWxpY2U6"},
        {"alice", "secret", W::CSO_METHOD, "bGRhcC9hbGljZTpzZWNyZXQ="},
        {"alice", "secret", W::NEGOTIATE, ""},
        {"alice", "secret", W::UNKNOWN_METHOD, ""},
        {"alice", "secret", 77, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(generate(c.user, c.password, c.method)), c.expected)
            << c.user << ":" << c.password << " method " << c.method;
}

TEST(HTTPAuthenticationHelperTest, DigestFollowsRealmSetting)
{
    LogRecorder log;
    QumoConfigManager& settings = *QumoConfigManager::getInstance();
    WXNString before;
    bool hadRealm = settings.getString("Security", "HTTPRealmIdentifier", before);

    settings.setString("Security", "HTTPRealmIdentifier", "realmA");
    std::string a1 = str(generate("bob", "pw", W::DIGEST_METHOD));
    std::string a2 = str(generate("bob", "pw", W::DIGEST_METHOD));
    std::string basicA = str(generate("bob", "pw", W::BASIC_METHOD));
    settings.setString("Security", "HTTPRealmIdentifier", "realmB");
    std::string b = str(generate("bob", "pw", W::DIGEST_METHOD));
    std::string basicB = str(generate("bob", "pw", W::BASIC_METHOD));
    if (hadRealm)
        settings.setString("Security", "HTTPRealmIdentifier", before);

    EXPECT_EQ(a1, expectedDigestId("bob", "pw", "realmA"));
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(a1.size(), 32u);
    EXPECT_EQ(b, expectedDigestId("bob", "pw", "realmB"));
    EXPECT_NE(a1, b);
    EXPECT_EQ(basicA, basicB);
    EXPECT_NE(str(generate("bob", "pw2", W::DIGEST_METHOD)), a1);
    // Identifiers are secrets: nothing of them reaches the log.
    for (const LoggedLine& line : log.lines)
        EXPECT_EQ(line.text.find(a1), std::string::npos) << line.text;
}

TEST(HTTPAuthenticationHelperTest, GeneratorTextAndMissingDigestObject)
{
    LogRecorder log;
    {
        MD5HashGenerator generator;
        WXNSecureBuffer out;
        generator.createDigest(WXNSecureBuffer(WXNString("abc")), out);
        ASSERT_EQ(out.size(), 33u);
        EXPECT_EQ(out.buffer()[32], 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.buffer()), 32), hex16("abc"));
        EXPECT_TRUE(log.from("MD5HashGenerator").empty());
    }
    MD5HashGenerator broken(SSL_DIG_ALG_LAST);
    std::vector<LoggedLine> mine = log.from("MD5HashGenerator");
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].text.rfind("Error creating digest object (", 0), 0u) << mine[0].text;
    WXNSecureBuffer kept(WXNString("old"));
    for (int i = 0; i < 3; ++i)
        broken.createDigest(WXNSecureBuffer(WXNString("abc")), kept);
    EXPECT_EQ(str(kept.lossyToString()), "old");
    mine = log.from("MD5HashGenerator");
    ASSERT_EQ(mine.size(), 4u);
    for (size_t i = 1; i < mine.size(); ++i)
        EXPECT_EQ(mine[i].text, "digest object is NULL") << i;
}
