// Where the TLS identity files are, and the imported flag that survives in
// the "CertificateManagement" settings file.
#include <gtest/gtest.h>

#include <string>

#include "ConfigFileMap.h"
#include "ConfigValue.h"
#include "QumoConfigManager.h"
#include "../../Security/test/SecurityTestLog.h"
#include "SslSettings.h"
#include "../../test/wxn_test_util.h"

namespace {

std::string str(const WXNString& s)
{
    return s.buffer() != nullptr ? s.buffer() : "";
}

}  // namespace

TEST(SslSettings, PathsAndImportedFlag)
{
    sectest::RecordingLog* server = nullptr;
    sectest::RecordingLog* security = nullptr;
    sectest::recordServerAndSecurityLogs(server, security);
    wxntest::TempDir dir;
    const std::string certs = dir / "certs";
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setString("Security", "CertificatesDirectory", certs.c_str());
    settings->setString("Security", "SSLCertFile", "server.crt");
    settings->setString("Security", "SSLKeyFile", "keys/server.key");

    SslSettings ssl;
    const struct {
        const char* name;
        WXNString value;
        std::string expected;
    } cases[] = {
        {"defaultPath", ssl.defaultPath(), certs + "/"},
        {"certFile", ssl.certFile(), "server.crt"},
        {"keyFile", ssl.keyFile(), "keys/server.key"},
        {"caStoreFile", ssl.caStoreFile(), ""},
        {"certFileName", ssl.certFileName(), certs + "/server.crt"},
        {"keyFileName", ssl.keyFileName(), certs + "/keys/server.key"},
        {"caStoreFileName", ssl.caStoreFileName(), certs + "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, str(c.value)) << c.name;
    EXPECT_EQ(1024u, SslSettings::MinimumRSAKeySize);
    EXPECT_EQ(2048u, SslSettings::DefaultRSAKeySize);
    EXPECT_EQ(157680000, SslSettings::MaximumCertificateLifetimeInSeconds);

    // A snapshot: a later change is seen by a new object only.
    settings->setString("Security", "SSLCAFile", "ca.pem");
    EXPECT_EQ(certs + "/", str(ssl.caStoreFileName()));
    EXPECT_EQ(certs + "/ca.pem", str(SslSettings().caStoreFileName()));

    // No "CertificateManagement" category: not imported.
    EXPECT_FALSE(ssl.isImportedCertificate());
    dir.write("CertificateManagement_settings.xml",
              "<?xml version=\"1.0\"?>\n<QumoSettings>\n</QumoSettings>\n");
    WXNSmrPtr<IConfigMap> map(
        new ConfigFileMap(dir.path().c_str(), "CertificateManagement_settings.xml"));
    ASSERT_TRUE(map->load());
    settings->add("CertificateManagement", map);
    EXPECT_FALSE(ssl.isImportedCertificate());
    ssl.setIsImportedCertificate(true);
    EXPECT_TRUE(SslSettings().isImportedCertificate());
    // Saved: the file read afresh says so.
    ConfigFileMap reread(dir.path().c_str(), "CertificateManagement_settings.xml");
    ASSERT_TRUE(reread.load());
    WXNSmrPtr<ConfigValue> stored;
    ASSERT_TRUE(reread.get("isCertificateImported", stored));
    EXPECT_TRUE(stored->getAsBool()) << wxntest::readFile(dir / "CertificateManagement_settings.xml");
    ssl.setIsImportedCertificate(false);
    EXPECT_FALSE(SslSettings().isImportedCertificate());
}
