// The security settings with no "Security" category at all: every default,
// and the lines that report the defaults in force. The singleton lives as
// long as the process, so this program never supplies settings.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "WXNExternalSecurityPolicy.h"
#include "WXNLog.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

sectest::RecordingLog* g_server = nullptr;
sectest::RecordingLog* g_security = nullptr;
// What the server log got while the singleton was made.
std::vector<std::string> g_creationLines;

class Logs : public ::testing::Environment {
public:
    void SetUp() override
    {
        sectest::recordServerAndSecurityLogs(g_server, g_security);
        QumoSecurityHelper::getInstance();
        g_creationLines = g_server->take();
    }
};
::testing::Environment* const g_logs = ::testing::AddGlobalTestEnvironment(new Logs());

}  // namespace

TEST(WxnQumoSecurityHelperDefaults, EverySettingHasItsDefault)
{
    const QumoSecurityHelper& h = *QumoSecurityHelper::getInstance();
    ASSERT_NE(h.getAuthenticationSchemeList().Get(), nullptr);
    EXPECT_EQ(h.getAuthenticationSchemeList()->entries(), 1u);
    EXPECT_EQ(h.getAuthenticationSchemeList()->at(0), QumoSecurityHelper::BASIC);
    EXPECT_TRUE(h.isCIMRequestAuthenticationEnabled());
    EXPECT_TRUE(h.isNonCIMRequestAuthenticationEnabled());
    EXPECT_TRUE(h.isSecurityLoggingEnabled());
    EXPECT_FALSE(h.isFIPSModeConfiguration());
    EXPECT_FALSE(h.isFIPSMode());
    // Files are never enciphered with RC4: AES-128-OFB outside FIPS mode too.
    EXPECT_EQ(h.getEncryptionAlgorithm(), SSL_SYM_ALG_AES_128_OFB);
    EXPECT_EQ(str(h.encryptionAlgorithm()), "AES");
    EXPECT_TRUE(h.areRoleFilesEncrypted());
    EXPECT_TRUE(h.defaultAdminEnabled());
    EXPECT_EQ(str(QumoSecurityHelper::defaultAdminUserId()), "admin");
    EXPECT_TRUE(h.realmId().isNull());

    // TLS 1.2 or newer, forward-secret AEAD suites.
    EXPECT_EQ(str(h.getSSLProtocolVersion()), "SSLv23");
    EXPECT_EQ(h.getSSLProtocolOptions(),
              (std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION>{SSL_PROT_IMPL_SSL_OP_NO_SSLV3,
                                                        SSL_PROT_IMPL_SSL_OP_NO_TLSV1,
                                                        SSL_PROT_IMPL_SSL_OP_NO_TLSV11}));
    EXPECT_EQ(str(h.getSSLCipherSuite()),
              "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
              "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256");

    // Relative defaults under the (unset) base directory.
    EXPECT_EQ(str(h.localUserAccountsFile()), "providers/SecurityLocalAccounts.xml");
    EXPECT_EQ(str(h.securityLogDirectory()), "log");
    EXPECT_EQ(str(h.certificatesDirectory()), "providers");

    EXPECT_EQ(WXNExternalSecurityPolicy::getConnectionLimit(), 100);
    EXPECT_EQ(WXNExternalSecurityPolicy::getConnectionLimitPerHost(), 100);
}

TEST(WxnQumoSecurityHelperDefaults, TheDefaultsInForceAreReported)
{
    const std::vector<std::string> expected = {
        "QUMO|4|Constructing QumoSecurityHelper",
        "QUMO|4|Using default non cim request authentication mode: True",
        "QUMO|4|Using default cim request authentication mode: True",
        "QUMO|4|Using default FIPS mode option: Non-FIPS",
        "QUMO|4|Using default SSL protocol version: SSLv23",
        "QUMO|4|Using default SSL protocol options.",
        "QUMO|4|Using default SSL Cipher Suite list",
        "QUMO|4|Using default Roles file option: Encrypted",
    };
    EXPECT_EQ(g_creationLines, expected);
    EXPECT_TRUE(g_security->take().empty());

    g_server->take();
    EXPECT_EQ(QumoSecurityHelper::getInstance()->sslClientAuthentication(),
              QumoSecurityHelper::AUTH_NONE);
    EXPECT_EQ(g_server->take(),
              std::vector<std::string>{"QUMO|4|Using default ssl client authentication mode: None"});
}
