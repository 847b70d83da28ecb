// The certificate manager's class-wide face: the settings limits and the
// imported flag without the tool, and results and failures of the tool
// passed on unchanged.
#include <gtest/gtest.h>

#include <string>

#include "KeyToolTestSupport.h"
#include "QumoCertificateManager.h"
#include "QumoConfigManager.h"

using namespace keytooltest;

TEST(QumoCertificateManager, LimitsAndTheImportedFlagComeFromTheSettingsAlone)
{
    Installation inst;
    EXPECT_EQ(1024u, QumoCertificateManager::GetMinimumRSAKeySize());
    EXPECT_EQ(static_cast<time_t>(157680000),
              QumoCertificateManager::GetMaximumCertificateLifetimeInSeconds());
    EXPECT_FALSE(QumoCertificateManager::IsImportedCertificate());
    QumoConfigManager::getInstance()->setBool("CertificateManagement", "isCertificateImported",
                                              true);
    EXPECT_TRUE(QumoCertificateManager::IsImportedCertificate());
    EXPECT_TRUE(inst.files().empty());
}

TEST(QumoCertificateManager, ForwardsToTheTool)
{
    Installation inst;
    QumoCertificateManager::SetPK(bytes("key"));
    QumoCertificateManager::SetCRT(bytes("certificate"));
    EXPECT_EQ("key", text(QumoCertificateManager::GetPK()));
    EXPECT_EQ("certificate", text(QumoCertificateManager::GetCRT()));
    EXPECT_TRUE(QumoCertificateManager::IsImportedCertificate());
    const std::string got = failure([] {
        QumoCertificateManager::DoesCertificateExist(WXNSecureBuffer::emptyBuffer());
    });
    EXPECT_TRUE(startsWith(got, "WXNSSLKeyTool::doesCertificateExist|Error loading certificate ("))
        << got;
}
