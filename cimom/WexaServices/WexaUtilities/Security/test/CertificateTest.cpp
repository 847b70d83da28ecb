// Certificates and the trusted-certificate store through the TLS adapter
// plug-in: the facades forward to it, its failures reach the caller, and
// the store's file follows additions and removals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Certificate.h"
#include "CertificateStore.h"
#include "QumoConfigManager.h"
#include "SecurityTestLog.h"
#include "WexaBaseException.h"
#include "../../test/wxn_test_util.h"

namespace {

std::string makeCertificate(const wxntest::TempDir& dir, const std::string& name)
{
    const std::string file = dir / (name + ".pem");
    const std::string command = "openssl req -x509 -newkey rsa:1024 -nodes -subj /CN=" + name +
                                " -keyout " + file + ".key -out " + file + " 2>/dev/null";
    EXPECT_EQ(0, system(command.c_str()));
    return file;
}

const char PemRefusal[] =
    "the text holds no certificate in PEM form that can be read: give the whole block from \"-----BEGIN "
    "CERTIFICATE-----\" to \"-----END CERTIFICATE-----\" as it was issued";

std::string failure(const std::function<void()>& body)
{
    try {
        body();
    } catch (const WexaBaseException& e) {
        return std::string(e.getType().buffer()) + "|" + e.getMessage().buffer();
    }
    return "no exception";
}

}  // namespace

TEST(Certificate, FacadesOverThePlugin)
{
    sectest::RecordingLog* server = nullptr;
    sectest::RecordingLog* security = nullptr;
    sectest::recordServerAndSecurityLogs(server, security);
    wxntest::TempDir dir;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setBool("Security", "SecurityLoggingEnabled", false);
    settings->setString("Security", "CertificatesDirectory", dir.path().c_str());
    settings->setString("Security", "SSLCAFile", "ca.pem");

    const std::string file = makeCertificate(dir, "facade");
    qumo::security::Certificate fromFile(file.c_str(), CERT_FORMAT_PEM);
    EXPECT_EQ("/CN=facade", std::string(fromFile.getIssuerName().buffer()));
    WXNSecureBuffer der;
    fromFile.get(der, CERT_FORMAT_BINARY);
    qumo::security::Certificate fromBytes(der, CERT_FORMAT_BINARY);
    EXPECT_TRUE(fromBytes.getSerialNumber() == fromFile.getSerialNumber());
    const std::string copy = dir / "copy.pem";
    fromBytes.get(copy.c_str(), CERT_FORMAT_PEM);
    EXPECT_EQ(wxntest::readFile(file), wxntest::readFile(copy));
    // The plug-in's refusal comes through unchanged, in words.
    EXPECT_EQ(std::string("TorvaneCert|") + PemRefusal,
              failure([] { qumo::security::Certificate(WXNSecureBuffer("x", 1), CERT_FORMAT_PEM); }));

    // An empty store lists nothing, but lists.
    ASSERT_FALSE(qumo::security::CertificateStore::list().IsNull());
    EXPECT_EQ(0u, qumo::security::CertificateStore::list()->entries());
    EXPECT_TRUE(qumo::security::CertificateStore::add(fromFile));
    EXPECT_EQ(1u, qumo::security::CertificateStore::list()->entries());
    EXPECT_EQ(wxntest::readFile(file), wxntest::readFile(dir / "ca.pem"));
    EXPECT_FALSE(qumo::security::CertificateStore::remove("/CN=other", fromFile.getSerialNumber()));
    EXPECT_TRUE(qumo::security::CertificateStore::remove(fromFile.getIssuerName(),
                                                         fromFile.getSerialNumber()));
    EXPECT_EQ(0u, qumo::security::CertificateStore::list()->entries());
    EXPECT_EQ("", wxntest::readFile(dir / "ca.pem"));
    WXNLog::close(WXNLog::CIMOMLOG);
    WXNLog::close(WXNLog::SECURITYLOG);
}
