// The certificate tool with the server's own pass-phrase store: keys are
// written under the stored pass phrase, and a change of pass phrase reaches
// both the key file and the store.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "Passphrase.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "TlsTestSupport.h"
#include "TorvaneCert.h"
#include "wxn_test_util.h"

using tlstest::opensWith;

TEST(TorvaneCertPassphraseStore, KeysFollowTheStoredPassphrase)
{
    wxntest::TempDir config;
    wxntest::TempDir certificates;
    ::setenv("PELK_QUMO_DIR_CONFIG", config.path().c_str(), 1);
    QumoConfigManager::getInstance()->setString("Security", "CertificatesDirectory",
                                                certificates.path().c_str());
    tlstest::useNormalToolkit();
    QumoSecurityHelper::getInstance();

    TorvaneCert tool;
    const std::string key = certificates / "server.key";
    tool.generateKeyPair(SSL_PKEY_TYPE_RSA, 1024, key.c_str());
    const std::string stored = Passphrase::GetPassphrase().buffer();
    EXPECT_EQ(64u, stored.size());
    EXPECT_TRUE(opensWith(key, stored));

    tool.changePassphrase(key.c_str(), "a brand new phrase");
    EXPECT_EQ("a brand new phrase", std::string(Passphrase::GetPassphrase().buffer()));
    EXPECT_TRUE(opensWith(key, "a brand new phrase"));
    EXPECT_FALSE(opensWith(key, stored));
    const std::string file = wxntest::readFile(certificates / "Passphrase.dll");
    EXPECT_FALSE(file.empty());
    EXPECT_EQ(std::string::npos, file.find("brand new"));
    EXPECT_TRUE(tool.doesPrivateKeyExist(tlstest::bytes(wxntest::readFile(key))));
}
