// The key and certificate tool over the real TLS adapter: checks of given
// data or of the installed files and how their failures are reported, the
// installed files read and replaced, the TLS loading, and the trusted
// store filled from PEM text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CertificateInfo.h"
#include "ISSLSSL.h"
#include "KeyToolTestSupport.h"
#include "SSLManager.h"
#include "SslSettings.h"
#include "WXNSSLKeyTool.h"

using namespace keytooltest;

TEST(WXNSSLKeyTool, ChecksOfAMissingInstalledFileThrowAfterTwoLogLines)
{
    Installation inst;
    struct Case {
        const char* method;
        const char* inner;
        const char* prefix;
        std::function<void()> call;
    };
    CertificateInfo info;
    const char* const noCert = "Error reading certificate from file.";
    const char* const noKey = "Error reading private key from file.";
    const std::vector<Case> cases = {
        {"doesCertificateExist", noCert, "Error loading certificate (",
         [] { tool().doesCertificateExist(none()); }},
        {"doesPrivateKeyExist", noKey, "Error loading private key (",
         [] { tool().doesPrivateKeyExist(none()); }},
        {"doesPublicKeyExist", noCert, "Error loading public key (",
         [] { tool().doesPublicKeyExist(none()); }},
        {"doesCertificateAndPrivateKeyMatch", noCert,
         "Error checking if certificate and public key match (",
         [] { tool().doesCertificateAndPrivateKeyMatch(none(), none()); }},
        {"compareSubjectAndIssuerNames", noCert, "Error comparing subject and issuer names (",
         [] { tool().compareSubjectAndIssuerNames(none()); }},
        {"getCertificateInfo", noCert, "Error getting certificate information (",
         [&info] { tool().getCertificateInfo(info, none()); }},
    };
    takeLog();
    for (const Case& c : cases) {
        const std::string wrapped = std::string(c.prefix) + c.inner + ")";
        EXPECT_EQ(std::string("WXNSSLKeyTool::") + c.method + "|" + wrapped + "|16528",
                  failure(c.call))
            << c.method;
        EXPECT_EQ((std::vector<std::string>{c.inner, wrapped}), takeLog()) << c.method;
    }
}

TEST(WXNSSLKeyTool, ChecksReadGivenDataOrTheInstalledFiles)
{
    Installation inst;
    ASSERT_TRUE(inst.makePair("server", "cimhost"));
    ASSERT_TRUE(inst.makePair("other"));
    const WXNSecureBuffer other = bytes(wxntest::readFile(inst.file("other.crt")));
    const WXNSecureBuffer otherKey = bytes(wxntest::readFile(inst.file("other.key")));
    int status = -1;
    run("openssl req -new -key '" + inst.file("other.key") + "' -subj /CN=signed 2>/dev/null |"
        " openssl x509 -req -CA '" + inst.certFile() + "' -CAkey '" + inst.keyFile() +
            "' -set_serial 7 -days 1 -out '" + inst.file("signed.crt") + "' 2>/dev/null",
        &status);
    ASSERT_EQ(0, status);
    const WXNSecureBuffer signedByServer = bytes(wxntest::readFile(inst.file("signed.crt")));

    struct Case {
        const char* name;
        bool expected;
        std::function<bool()> call;
    };
    const std::vector<Case> cases = {
        {"installed certificate", true, [] { return tool().doesCertificateExist(none()); }},
        {"given certificate", true, [&] { return tool().doesCertificateExist(other); }},
        {"installed key", true, [] { return tool().doesPrivateKeyExist(none()); }},
        {"given key", true, [&] { return tool().doesPrivateKeyExist(otherKey); }},
        {"installed public key", true, [] { return tool().doesPublicKeyExist(none()); }},
        {"installed pair", true,
         [] { return tool().doesCertificateAndPrivateKeyMatch(none(), none()); }},
        {"given pair", true,
         [&] { return tool().doesCertificateAndPrivateKeyMatch(other, otherKey); }},
        {"given certificate, installed key", false,
         [&] { return tool().doesCertificateAndPrivateKeyMatch(other, none()); }},
        {"self-issued installed", true,
         [] { return tool().compareSubjectAndIssuerNames(none()); }},
        {"issued by another", false,
         [&] { return tool().compareSubjectAndIssuerNames(signedByServer); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.call()) << c.name;

    CertificateInfo info;
    tool().getCertificateInfo(info, none());
    ASSERT_FALSE(info.getSubjectName().IsNull());
    ASSERT_EQ(1u, info.getSubjectName()->getCN().size());
    EXPECT_EQ("cimhost", str(info.getSubjectName()->getCN()[0]));

    // Data that is not a certificate is an error carrying the adapter's
    // reason, not a false answer.
    const std::string garbage = failure([] { tool().doesCertificateExist(bytes("not PEM")); });
    EXPECT_TRUE(startsWith(garbage, "WXNSSLKeyTool::doesCertificateExist|Error loading certificate ("))
        << garbage;
    EXPECT_GT(garbage.size(), std::string("WXNSSLKeyTool::doesCertificateExist|Error loading "
                                          "certificate ()|16528")
                                  .size())
        << garbage;
    EXPECT_EQ("16528", garbage.substr(garbage.rfind('|') + 1));
}

TEST(WXNSSLKeyTool, InstalledFilesAreReadAndReplacedWhole)
{
    Installation inst;
    takeLog();
    // Missing files read as empty, silently.
    EXPECT_TRUE(tool().getPK().isEmpty());
    EXPECT_TRUE(tool().getCRT().isEmpty());
    EXPECT_TRUE(takeLog().empty());

    const SslSettings settings;
    SslSettings().setIsImportedCertificate(false);
    tool().setPK(bytes("key bytes\n"));
    EXPECT_FALSE(settings.isImportedCertificate());
    tool().setCRT(bytes("certificate bytes\n"));
    EXPECT_TRUE(settings.isImportedCertificate());
    EXPECT_EQ("key bytes\n", wxntest::readFile(inst.keyFile()));
    EXPECT_EQ("certificate bytes\n", wxntest::readFile(inst.certFile()));
    EXPECT_EQ(0600, wxntest::fileMode(inst.keyFile()));
    EXPECT_EQ((std::vector<std::string>{"server.crt", "server.key"}), inst.files());
    EXPECT_EQ("key bytes\n", text(tool().getPK()));
    EXPECT_EQ("certificate bytes\n", text(tool().getCRT()));

    // A key file that cannot be read: empty, with one warning.
    ::unlink(inst.keyFile().c_str());
    ASSERT_EQ(0, ::mkdir(inst.keyFile().c_str(), 0700));
    takeLog();
    EXPECT_TRUE(tool().getPK().isEmpty());
    const std::vector<std::string> lines = takeLog();
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(startsWith(lines[0], "Could not load private key: ")) << lines[0];
}

TEST(WXNSSLKeyTool, TlsLoadingPassesTheConnectionsFailuresOnUnlogged)
{
    Installation inst;
    std::unique_ptr<ISSLSSL> noContext(SSLManager::createSSL());
    takeLog();
    struct Case {
        const char* name;
        std::string expected;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"certificate, no connection",
         "WXNSSLKeyTool::loadCertificateForTlsConnection|SSL object is NULL|16528",
         [] { tool().loadCertificateForTls(nullptr); }},
        {"trusted store, no connection", "WXNSSLKeyTool::loadCA|SSL object is NULL|16528",
         [] { tool().loadCA(nullptr); }},
        {"trusted store, no context", "WXNSSLKeyTool::loadCA|SSL context is NULL|16528",
         [&] { tool().loadCA(noContext.get()); }},
        {"certificate, no context",
         "WXNSSLKeyTool::loadCertificateForTlsConnection|SSL context is NULL|16528",
         [&] { tool().loadCertificateForTls(noContext.get()); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, failure(c.call)) << c.name;
    EXPECT_TRUE(takeLog().empty());
}

TEST(WXNSSLKeyTool, TheTrustedStoreTakesEveryWholePemBlockInOrder)
{
    Installation inst;
    EXPECT_TRUE(tool().getCA().isEmpty());
    std::vector<std::string> pems;
    for (const char* name : {"one", "two", "three", "four"}) {
        ASSERT_TRUE(inst.makePair(name, name));
        pems.push_back(wxntest::readFile(inst.file(std::string(name) + ".crt")));
    }
    tool().setCA(bytes("leading text\n" + pems[0] + "between\n" + pems[1] + pems[2] + "after"));
    EXPECT_EQ(pems[0] + pems[1] + pems[2], text(tool().getCA()));

    // A header without its footer adds nothing.
    const std::string cut = pems[3].substr(0, pems[3].size() / 2);
    tool().setCA(bytes(cut));
    EXPECT_EQ(pems[0] + pems[1] + pems[2], text(tool().getCA()));
    // A stray footer in front of a block does not hide the block.
    tool().setCA(bytes("-----END CERTIFICATE-----\n" + pems[3]));
    EXPECT_EQ(pems[0] + pems[1] + pems[2] + pems[3], text(tool().getCA()));
    // The store keeps its file.
    EXPECT_TRUE(wxntest::exists(inst.file("ca.pem")));
}
