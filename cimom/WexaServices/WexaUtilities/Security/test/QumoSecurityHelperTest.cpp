// The security settings read from a Security_settings.xml of a temporary
// configuration directory: cached values, live values that follow the
// store, the realm, user-text rules, Base64, the security log operation
// and the connection limits. The singleton lives as long as the process,
// so every test of this program sees the same file.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "ConfigDirectoryLoader.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "WXNExternalSecurityPolicy.h"
#include "WexaBaseException.h"
#include "WXNLog.h"
#include "WXNNetUtil.h"
#include "../../test/wxn_test_util.h"

namespace {

using wxntest::str;
typedef QumoSecurityHelper H;
typedef std::vector<std::string> Lines;

const char SecuritySettings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<QumoSettings>\n"
    "  <QumoSetting Name=\"CIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"false\"/>\n"
    "  <QumoSetting Name=\"NonCIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"true\"/>\n"
    "  <QumoSetting Name=\"HTTPRealmIdentifier\" Type=\"string\" Value=\"array1\"/>\n"
    "  <QumoSetting Name=\"HTTPChallengeMechanism\" Type=\"string\" Value=\"digest , WINDOWSAUTH\"/>\n"
    "  <QumoSetting Name=\"FIPSMode\" Type=\"boolean\" Value=\"true\"/>\n"
    "  <QumoSetting Name=\"EncryptedRoleFiles\" Type=\"boolean\" Value=\"false\"/>\n"
    "  <QumoSetting Name=\"DefaultAdminEnabled\" Type=\"boolean\" Value=\"false\"/>\n"
    "  <QumoSetting Name=\"SecurityLoggingEnabled\" Type=\"boolean\" Value=\"false\"/>\n"
    "  <QumoSetting Name=\"SSLClientAuthentication\" Type=\"string\" Value=\"required\"/>\n"
    "  <QumoSetting Name=\"SSLProtocol\" Type=\"string\" Value=\"TLSv12\"/>\n"
    "  <QumoSetting Name=\"SSLProtocolOptions\" Type=\"string\" Value=\"NO_SSLv3, bogus\"/>\n"
    "  <QumoSetting Name=\"SSLCipherSuite\" Type=\"string\" Value=\"ECDHE-RSA-AES256-GCM-SHA384:FOO\"/>\n"
    "  <QumoSetting Name=\"LocalUserAccountsDirectory\" Type=\"string\" Value=\"accounts\"/>\n"
    "  <QumoSetting Name=\"SecurityLogDirectory\" Type=\"string\" Value=\"/var/log/qumo\"/>\n"
    "  <QumoSetting Name=\"CertificatesDirectory\" Type=\"string\" Value=\"certs\"/>\n"
    "  <QumoSetting Name=\"ExternalConnectionLimitPerHost\" Type=\"uint32\" Value=\"0\"/>\n"
    "</QumoSettings>\n";

const char QumoSettings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<QumoSettings>\n"
    "  <QumoSetting Name=\"BaseDir\" Type=\"string\" Value=\"/opt/qumo\"/>\n"
    "</QumoSettings>\n";

sectest::RecordingLog* g_server = nullptr;
sectest::RecordingLog* g_security = nullptr;
Lines g_creationLines;

class Settings : public ::testing::Environment {
public:
    void SetUp() override
    {
        wxntest::TempDir dir;
        dir.write("Security_settings.xml", SecuritySettings);
        dir.write("QUMO_settings.xml", QumoSettings);
        ASSERT_TRUE(ConfigDirectoryLoader(QumoConfigManager::getInstance(), dir.path().c_str(),
                                          "*_settings.xml")
                        .load(true));
        sectest::recordServerAndSecurityLogs(g_server, g_security);
        QumoSecurityHelper::getInstance();
        g_creationLines = g_server->take();
    }
};
::testing::Environment* const g_settings = ::testing::AddGlobalTestEnvironment(new Settings());

const H& helper()
{
    return *QumoSecurityHelper::getInstance();
}

QumoConfigManager& store()
{
    return *QumoConfigManager::getInstance();
}

}  // namespace

TEST(WxnQumoSecurityHelper, CachedSettingsComeFromTheFile)
{
    const H& h = helper();
    EXPECT_EQ(&h, QumoSecurityHelper::getInstance());
    ASSERT_NE(h.getAuthenticationSchemeList().Get(), nullptr);
    const H::AuthSchemeList& schemes = *h.getAuthenticationSchemeList();
    ASSERT_EQ(schemes.entries(), 2u);
    EXPECT_EQ(schemes.at(0), H::DIGEST);
    EXPECT_EQ(schemes.at(1), H::WINDOWSAUTH);
    // The list is shared, not copied.
    EXPECT_EQ(h.getAuthenticationSchemeList().Get(), h.getAuthenticationSchemeList().Get());

    EXPECT_TRUE(h.isFIPSModeConfiguration());
    EXPECT_EQ(h.getEncryptionAlgorithm(), SSL_SYM_ALG_AES_128_OFB);
    EXPECT_EQ(str(h.encryptionAlgorithm()), "AES");
    EXPECT_FALSE(h.areRoleFilesEncrypted());
    EXPECT_FALSE(h.defaultAdminEnabled());
    // The setting asks the TLS adapter for FIPS mode; without a FIPS
    // provider on this machine the adapter refuses to start rather than
    // run in another mode.
    EXPECT_THROW(h.isFIPSMode(), WexaBaseException);

    // Explicit TLS settings are kept as written once checked.
    EXPECT_EQ(str(h.getSSLProtocolVersion()), "TLSv12");
    EXPECT_EQ(h.getSSLProtocolOptions(),
              std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION>{SSL_PROT_IMPL_SSL_OP_NO_SSLV3});
    EXPECT_EQ(str(h.getSSLCipherSuite()), "ECDHE-RSA-AES256-GCM-SHA384");

    EXPECT_EQ(str(h.localUserAccountsFile()), "/opt/qumo/accounts/SecurityLocalAccounts.xml");
    EXPECT_EQ(str(h.securityLogDirectory()), "/var/log/qumo");
    EXPECT_EQ(str(h.certificatesDirectory()), "/opt/qumo/certs");

    const Lines expected = {
        "QUMO|4|Constructing QumoSecurityHelper",
        "QUMO|4|Invalid SSL protocol option: \"bogus\".",
        "QUMO|4|Invalid SSL cipher suite: \"FOO\".",
        "QUMO|4|Adding digest to challenge mechanism list",
        "QUMO|4|Adding WINDOWSAUTH to challenge mechanism list",
    };
    EXPECT_EQ(g_creationLines, expected);
}

TEST(WxnQumoSecurityHelper, LiveSettingsFollowTheStore)
{
    const H& h = helper();
    EXPECT_FALSE(h.isCIMRequestAuthenticationEnabled());
    EXPECT_TRUE(h.isNonCIMRequestAuthenticationEnabled());
    EXPECT_FALSE(h.isSecurityLoggingEnabled());
    EXPECT_EQ(str(h.realmId()), "array1");

    store().setBool("Security", "CIMRequest_AuthenticationEnabled", true);
    store().setString("Security", "HTTPRealmIdentifier", "array2");
    EXPECT_TRUE(h.isCIMRequestAuthenticationEnabled());
    EXPECT_EQ(str(h.realmId()), "array2");
    store().setBool("Security", "CIMRequest_AuthenticationEnabled", false);
    store().setString("Security", "HTTPRealmIdentifier", "array1");

    struct {
        const char* value;
        H::SSLClientAuthentication mode;
    } modes[] = {
        {"required", H::AUTH_REQUIRED}, {"OPTIONAL", H::AUTH_OPTIONAL}, {"Optional", H::AUTH_OPTIONAL},
        {"None", H::AUTH_NONE},         {"", H::AUTH_NONE},             {"always", H::AUTH_NONE},
    };
    g_server->take();
    for (const auto& m : modes) {
        store().setString("Security", "SSLClientAuthentication", m.value);
        EXPECT_EQ(h.sslClientAuthentication(), m.mode) << m.value;
    }
    // Only a missing key is reported.
    EXPECT_TRUE(g_server->take().empty());
    store().setString("Security", "SSLClientAuthentication", "required");

    // The cached values do not follow the store.
    store().setBool("Security", "FIPSMode", false);
    EXPECT_TRUE(h.isFIPSModeConfiguration());
    store().setBool("Security", "FIPSMode", true);
}

TEST(WxnQumoSecurityHelper, RealmIsIdentifierSmisAndHostName)
{
    WXNString realm("old");
    helper().getQumoHTTPRealm(realm);
    EXPECT_EQ(str(realm), "array1.smis@" + str(WXNNetUtil::getLocalHostName()));
    EXPECT_GT(realm.length(), std::string("array1.smis@").size());
}

TEST(WxnQumoSecurityHelper, SchemeNames)
{
    const H& h = helper();
    struct {
        H::HTTP_AuthType type;
        const char* name;
    } cases[] = {
        {H::BASIC, "Basic"},   {H::DIGEST, "Digest"},
        {H::WINDOWSAUTH, "WindowsAuth"}, {H::UNKNOWN, "Invalid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(h.getAuthenticationSchemeStr(c.type)), c.name) << c.name;
}

TEST(WxnQumoSecurityHelper, UserTextsSplitIntoTheirParts)
{
    const H& h = helper();
    struct {
        const char* text;
        const char* user;
        const char* authority;
        const char* domain;
    } cases[] = {
        {"dir1/lab\\user1", "user1", "dir1", "lab"},
        {"lab\\user1", "user1", "", "lab"},
        {"user1@dir1", "user1", "dir1", ""},
        {" user1 ", "user1", "", ""},
        {"\tuser1", "\tuser1", "", ""},
        {"dir1/user1@other", "user1@other", "dir1", ""},
        {"lab\\user1@dir1", "user1", "dir1", "lab"},
        {" dir 1 / lab \\ u ", "u", "dir 1", "lab"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        WXNString user("x"), authority("x"), domain("x");
        h.parseUserInfo(c.text, user, authority, domain);
        EXPECT_EQ(str(user), c.user) << c.text;
        EXPECT_EQ(str(authority), c.authority) << c.text;
        EXPECT_EQ(str(domain), c.domain) << c.text;
    }

    struct {
        const char* text;
        const char* user;
        WXNHTTPAuthentication::AUTHENTICATION_METHOD method;
    } methods[] = {
        {"dir1/user1", "user1", WXNHTTPAuthentication::CSO_METHOD},
        {"dir1/sub/user1", "sub/user1", WXNHTTPAuthentication::CSO_METHOD},
        {"user1", "user1", WXNHTTPAuthentication::BASIC_METHOD},
        {" user1@dir1 ", " user1@dir1 ", WXNHTTPAuthentication::BASIC_METHOD},
    };
    for (const auto& m : methods) {
        WXNString user;
        WXNHTTPAuthentication::AUTHENTICATION_METHOD method = WXNHTTPAuthentication::UNKNOWN_METHOD;
        h.parseUserInfo(m.text, user, method);
        EXPECT_EQ(str(user), m.user) << m.text;
        EXPECT_EQ(method, m.method) << m.text;
        WXNString only;
        h.parseUserInfo(m.text, only);
        EXPECT_EQ(str(only), m.user) << m.text;
    }

    WXNString name, domain;
    h.getUserNameAndDomain("a\\b\\c", name, domain);
    EXPECT_EQ(str(domain), "a");
    EXPECT_EQ(str(name), "b\\c");
}

TEST(WxnQumoSecurityHelper, BasicCredentialsAndBase64)
{
    const H& h = helper();
    struct {
        const char* response;
        const char* user;
        const char* password;
    } cases[] = {
        {"YWxpY2U6c2VjcmV0", "alice", "secret"},     // alice:secret
        {"YWxpY2U6cGE6c3M=", "alice", "pa:ss"},      // alice:pa:ss
        {"OnB3", "", "pw"},                          // :pw
        {"bm9jb2xvbg==", "<unchanged>", "<unchanged>"},  // nocolon
        {"", "<unchanged>", "<unchanged>"},
        {"YQBiOmM=", "<unchanged>", "<unchanged>"},  // a, NUL, b:c: cut at the zero byte
    };
    for (const auto& c : cases) {
        WXNString user("<unchanged>"), password("<unchanged>");
        h.parseHTTPBasicResponse(c.response, user, password);
        EXPECT_EQ(str(user), c.user) << c.response;
        EXPECT_EQ(str(password), c.password) << c.response;
        WXNString userOnly("<unchanged>");
        h.parseHTTPBasicResponse(c.response, userOnly);
        EXPECT_EQ(str(userOnly), c.user) << c.response;
    }

    WXNString out("old");
    h.base64Encode("abc", out);
    EXPECT_EQ(str(out), "YWJj");
    h.base64Decode("YWJj", out);
    EXPECT_EQ(str(out), "abc");
    h.base64Encode("", out);
    EXPECT_EQ(str(out), "");
}

TEST(WxnQumoSecurityHelper, SecurityLinesFollowTheLoggingSwitch)
{
    g_server->take();
    g_security->take();
    QumoSecurityHelper::log("QUMO", "one", WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    EXPECT_EQ(g_server->take(), Lines{"QUMO|2|one"});
    EXPECT_TRUE(g_security->take().empty());

    store().setBool("Security", "SecurityLoggingEnabled", true);
    QumoSecurityHelper::log("two", WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH);
    EXPECT_EQ(g_server->take(), Lines{"Security|1|two"});
    EXPECT_EQ(g_security->take(), Lines{"Security|1|two"});
    store().setBool("Security", "SecurityLoggingEnabled", false);
}

TEST(WxnExternalSecurityPolicy, LimitsAndTheirBounds)
{
    EXPECT_EQ(WXNExternalSecurityPolicy::getMaxRequestSize("POST"), 80000);
    EXPECT_EQ(WXNExternalSecurityPolicy::getMaxRequestSize("GET"), 80000);
    EXPECT_EQ(WXNExternalSecurityPolicy::maxConnectionLimit, 2147483646u);

    // From the file: 0 stands for no practical limit.
    EXPECT_EQ(WXNExternalSecurityPolicy::getConnectionLimitPerHost(), 2147483646L);
    EXPECT_EQ(WXNExternalSecurityPolicy::getConnectionLimit(), 100);  // absent
    struct {
        uint32_t value;
        long limit;
    } cases[] = {
        {0, 2147483646L},          {2147483646u, 2147483646L}, {2147483647u, 2147483646L},
        {4294967295u, 2147483646L}, {1, 1},                    {100, 100},
    };
    for (const auto& c : cases) {
        store().setUint32("Security", "ExternalConnectionLimit", c.value);
        EXPECT_EQ(WXNExternalSecurityPolicy::getConnectionLimit(), c.limit) << c.value;
    }
}
