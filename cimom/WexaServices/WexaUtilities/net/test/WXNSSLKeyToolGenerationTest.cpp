// The key and certificate tool making keys, requests and self-signed
// certificates, installing signed certificates and moving the installed
// pair in and out as PKCS#12, over the real TLS adapter: the installed
// files and the private-key pass phrase change together or not at all.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "CertificateInfo.h"
#include "KeyToolTestSupport.h"
#include "Passphrase.h"
#include "SslSettings.h"
#include "WXNNetUtil.h"
#include "WXNSSLKeyTool.h"
#include "X509Subject.h"

using namespace keytooltest;

namespace {

WXNSmrPtr<X509Subject> subject(const char* commonName)
{
    return WXNSmrPtr<X509Subject>(
        new X509Subject(commonName, "US", "", "", "Test Org", "", ""));
}

CertificateInfo description(const char* commonName)
{
    CertificateInfo info;
    info.setSubjectName(subject(commonName));
    return info;
}

bool contains(const std::vector<std::string>& lines, const std::string& start)
{
    for (const std::string& l : lines)
        if (startsWith(l, start))
            return true;
    return false;
}

}  // namespace

TEST(WXNSSLKeyToolGeneration, MakesTheKeyAndCertificateTogetherUnderThePassphraseInForce)
{
    Installation inst;
    const std::string before = str(Passphrase::GetPassphrase());
    SslSettings().setIsImportedCertificate(true);
    takeLog();
    tool().generateCertificate(description("cimhost"), WXNString());

    EXPECT_EQ(before, str(Passphrase::GetPassphrase()));
    EXPECT_FALSE(SslSettings().isImportedCertificate());
    EXPECT_EQ((std::vector<std::string>{"server.crt", "server.key"}), inst.files());
    EXPECT_TRUE(tool().doesCertificateAndPrivateKeyMatch(none(), none()));
    EXPECT_TRUE(tool().compareSubjectAndIssuerNames(none()));
    const std::string key = wxntest::readFile(inst.keyFile());
    EXPECT_TRUE(startsWith(key, "-----BEGIN RSA PRIVATE KEY-----")) << key;
    EXPECT_NE(std::string::npos, key.find("DEK-Info: DES-EDE3-CBC,")) << key;
    // The self-verification passed (no error line) and the time is logged.
    const std::vector<std::string> lines = takeLog();
    EXPECT_TRUE(contains(lines, "Generated RSA key and X.509 certificate in "));
    EXPECT_FALSE(contains(lines, "Error verifying certificate with CA file"));
    EXPECT_FALSE(contains(lines, "Unknown error verifying"));
}

TEST(WXNSSLKeyToolGeneration, ANewPassphraseIsTakenOnWithTheNewKey)
{
    Installation inst;
    tool().generateCertificate(description("cimhost"), "first pass phrase");
    EXPECT_EQ("first pass phrase", str(Passphrase::GetPassphrase()));
    EXPECT_TRUE(tool().doesPrivateKeyExist(none()));
    const std::string installedKey = wxntest::readFile(inst.keyFile());
    const std::string installedCert = wxntest::readFile(inst.certFile());

    // A generation that fails leaves the pair, the pass phrase and the
    // imported flag as they were, and no temporary file behind.
    SslSettings().setIsImportedCertificate(true);
    CertificateInfo unusable = description("cimhost");
    unusable.setKeyType(SSL_PKEY_TYPE_DH);
    const std::string failed =
        failure([&] { tool().generateCertificate(unusable, "second pass phrase"); });
    EXPECT_TRUE(startsWith(failed, "WXNSSLKeyTool::_generateKeyPair|Error generating key-pair ("))
        << failed;
    EXPECT_EQ("first pass phrase", str(Passphrase::GetPassphrase()));
    EXPECT_EQ(installedKey, wxntest::readFile(inst.keyFile()));
    EXPECT_EQ(installedCert, wxntest::readFile(inst.certFile()));
    EXPECT_EQ((std::vector<std::string>{"server.crt", "server.key"}), inst.files());
    EXPECT_TRUE(SslSettings().isImportedCertificate());
    EXPECT_TRUE(tool().doesPrivateKeyExist(none()));

    tool().changePassphrase("third pass phrase");
    EXPECT_EQ("third pass phrase", str(Passphrase::GetPassphrase()));
    EXPECT_TRUE(tool().doesCertificateAndPrivateKeyMatch(none(), none()));
    EXPECT_EQ(installedCert, wxntest::readFile(inst.certFile()));
}

TEST(WXNSSLKeyToolGeneration, TheDefaultCertificateNamesTheLocalHost)
{
    Installation inst;
    ASSERT_TRUE(WXNSSLKeyTool::generateCertificate());
    CertificateInfo info;
    tool().getCertificateInfo(info, none());
    ASSERT_FALSE(info.getSubjectName().IsNull());
    const X509Subject& s = *info.getSubjectName();
    ASSERT_EQ(1u, s.getCN().size());
    EXPECT_EQ(str(WXNNetUtil::getLocalHostName()), str(s.getCN()[0]));
    EXPECT_EQ("US", str(s.getC()));
    EXPECT_EQ("Caldermoor", str(s.getST()));
    EXPECT_EQ("Dunvarrow", str(s.getL()));
    EXPECT_EQ("VANTOR Corporation", str(s.getO()));
    EXPECT_EQ("Quillmere Unit [QLU]", str(s.getOU()));
    EXPECT_EQ(SslSettings::DefaultRSAKeySize, info.getKeySize());
    EXPECT_TRUE(tool().compareSubjectAndIssuerNames(none()));
}

TEST(WXNSSLKeyToolGeneration, SignedRequestsAreInstalledOnlyForTheInstalledKey)
{
    Installation inst;
    EXPECT_TRUE(startsWith(failure([] { tool().generateCSR(subject("cimhost")); }),
                           "WXNSSLKeyTool::generateCSR|Error generating CSR ("));

    tool().generateCertificate(description("cimhost"), WXNString());
    const std::string request = text(tool().generateCSR(subject("cimhost")));
    ASSERT_TRUE(startsWith(request, "-----BEGIN CERTIFICATE REQUEST-----")) << request;
    wxntest::writeFile(inst.file("request.csr"), request);
    ASSERT_TRUE(inst.makePair("ca", "TestCA"));
    int status = -1;
    run("openssl x509 -req -in '" + inst.file("request.csr") + "' -CA '" + inst.file("ca.crt") +
            "' -CAkey '" + inst.file("ca.key") + "' -set_serial 9 -days 1 -out '" +
            inst.file("signed.crt") + "' 2>/dev/null",
        &status);
    ASSERT_EQ(0, status);
    const std::string generated = wxntest::readFile(inst.certFile());

    struct Case {
        const char* name;
        std::string data;
        std::string expected;  // a prefix of the failure
    };
    const std::vector<Case> refused = {
        {"another key's certificate", wxntest::readFile(inst.file("ca.crt")),
         "WXNSSLKeyTool::importSignedCsr|The certificate was not imported: it is not issued for the key of this "
         "server. Import the certificate signed for a signing request made here while that key is in use.|16533"},
        {"not a certificate", "no certificate here",
         "WXNSSLKeyTool::importSignedCsr|The certificate was not imported: the text holds no certificate in PEM "
         "form that can be read: give the whole block from \"-----BEGIN CERTIFICATE-----\" to \"-----END "
         "CERTIFICATE-----\" as it was issued.|16528"},
    };
    SslSettings().setIsImportedCertificate(false);
    for (const Case& c : refused) {
        const std::string got = failure([&] { tool().importSignedCsr(bytes(c.data)); });
        EXPECT_TRUE(startsWith(got, c.expected)) << c.name << ": " << got;
        EXPECT_EQ(generated, wxntest::readFile(inst.certFile())) << c.name;
    }
    EXPECT_FALSE(SslSettings().isImportedCertificate());

    const std::string signedCert = wxntest::readFile(inst.file("signed.crt"));
    tool().importSignedCsr(bytes(signedCert));
    EXPECT_EQ(signedCert, wxntest::readFile(inst.certFile()));
    EXPECT_TRUE(SslSettings().isImportedCertificate());
    EXPECT_FALSE(tool().compareSubjectAndIssuerNames(none()));
}

TEST(WXNSSLKeyToolGeneration, Pkcs12CarriesTheInstalledPairOutAndIn)
{
    Installation inst;
    tool().generateCertificate(description("cimhost"), WXNString());
    const std::string cert = wxntest::readFile(inst.certFile());

    WXNSecureBuffer first, second;
    WXNString firstPhrase("caller's text"), secondPhrase;
    tool().exportCertificateAndKey(first, firstPhrase);
    tool().exportCertificateAndKey(second, secondPhrase);
    EXPECT_EQ(24u, firstPhrase.length());
    EXPECT_EQ(24u, secondPhrase.length());
    EXPECT_NE(str(firstPhrase), str(secondPhrase));
    EXPECT_FALSE(first.isEmpty());

    // A wrong pass phrase changes nothing.
    SslSettings().setIsImportedCertificate(false);
    const std::string key = wxntest::readFile(inst.keyFile());
    const std::string wrong = failure([&] { tool().importCertificateAndKeys(first, "wrong"); });
    EXPECT_TRUE(startsWith(wrong, "WXNSSLKeyTool::importCertificateAndKeys|Error importing "
                                  "certificate and keys ("))
        << wrong;
    EXPECT_EQ(key, wxntest::readFile(inst.keyFile()));
    EXPECT_EQ(cert, wxntest::readFile(inst.certFile()));
    EXPECT_FALSE(SslSettings().isImportedCertificate());
    EXPECT_EQ((std::vector<std::string>{"server.crt", "server.key"}), inst.files());

    // Another pair, imported, replaces both files.
    ASSERT_TRUE(inst.makePair("other"));
    WXNSecureBuffer otherCert = bytes(wxntest::readFile(inst.file("other.crt")));
    WXNSecureBuffer otherKey = bytes(wxntest::readFile(inst.file("other.key")));
    WXNSecureBuffer bundle;
    WXNString bundlePhrase("caller's text");
    tool().writeToPKCS12(bundle, bundlePhrase, otherCert, otherKey);
    EXPECT_EQ(24u, bundlePhrase.length());
    WXNSecureBuffer readCert, readKey;
    tool().readFromPKCS12(bundle, bundlePhrase, readCert, readKey);
    EXPECT_EQ(text(otherCert), text(readCert));
    EXPECT_TRUE(tool().doesCertificateAndPrivateKeyMatch(readCert, readKey));

    tool().importCertificateAndKeys(bundle, bundlePhrase);
    EXPECT_EQ(text(otherCert), wxntest::readFile(inst.certFile()));
    EXPECT_TRUE(tool().doesCertificateAndPrivateKeyMatch(none(), none()));
    EXPECT_TRUE(SslSettings().isImportedCertificate());
    // The imported key is kept under the private-key pass phrase.
    EXPECT_NE(std::string::npos, wxntest::readFile(inst.keyFile()).find("DEK-Info: DES-EDE3-CBC"));

    // The first export brings the generated pair back.
    tool().importCertificateAndKeys(first, firstPhrase);
    EXPECT_EQ(cert, wxntest::readFile(inst.certFile()));
    EXPECT_TRUE(tool().doesCertificateAndPrivateKeyMatch(none(), none()));
}

TEST(WXNSSLKeyToolGeneration, AMissingCertificatesDirectoryIsMadeOwnerOnly)
{
    Installation inst("new/certs");
    const std::string fresh = inst.certs / "new/certs";
    tool().generateCertificate(description("cimhost"), WXNString());

    struct stat info {};
    ASSERT_EQ(0, ::stat(fresh.c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);
    EXPECT_TRUE(wxntest::exists(fresh + "/server.crt"));
    EXPECT_TRUE(wxntest::exists(fresh + "/server.key"));
}
