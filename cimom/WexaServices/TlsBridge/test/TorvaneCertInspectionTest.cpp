// Describing certificates, checking signatures against a CA, comparing
// subject and issuer, and the validity checks of the certificate tool, on
// certificates the tool generated and on ones openssl made.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <openssl/objects.h>
#include <openssl/x509.h>

#include "CertificateInfo.h"
#include "TestPassphrase.h"
#include "TlsTestSupport.h"
#include "TorvaneCert.h"
#include "X509Subject.h"
#include "wxn_test_util.h"

using tlstest::bytes;
using tlstest::contains;
using tlstest::failure;

namespace {

const long START = 1700000000;
const long END = START + 86400 * 365;

WXNSmrPtr<X509Subject> subject(const std::vector<WXNString>& cns, const char* country = "")
{
    return WXNSmrPtr<X509Subject>(new X509Subject(cns, country, "Bavaria", "", "Example", "Unit",
                                                  "a@b.c"));
}

std::string joined(const std::vector<WXNString>& names)
{
    std::string out;
    for (const WXNString& n : names)
        out += std::string(n.buffer()) + ";";
    return out;
}

// A key and a request of the tool, from which certificates are made.
struct Generated {
    wxntest::TempDir dir;
    TorvaneCert tool;
    std::string key = dir / "k.key";
    WXNSecureBuffer csr;

    Generated()
    {
        tool.generateKeyPair(SSL_PKEY_TYPE_RSA, 2048, key.c_str());
        tool.generateCSR(key.c_str(), 1, SSL_CERT_SIGN_ALG_SHA1_RSA, subject({"r"}), csr);
    }
    std::string certificate(const std::string& name, long notBefore, long notAfter,
                            const WXNSmrPtr<X509Subject>& s = subject({"a", "b"}, "US"))
    {
        const std::string file = dir / name;
        const unsigned char serial = 0x2a;
        tool.generateCertificate(csr, key.c_str(), file.c_str(), SSL_PKEY_TYPE_RSA, notBefore,
                                 notAfter, s, WXNBuffer(&serial, 1), 1, SSL_CERT_SIGN_ALG_SHA1_RSA);
        return file;
    }
};

std::string openssl(const std::string& arguments)
{
    int status = -1;
    const std::string out = tlstest::run("openssl " + arguments + " 2>/dev/null", &status);
    EXPECT_EQ(0, status) << arguments;
    return out;
}

}  // namespace

TEST(TorvaneCertInspection, DescribesAGeneratedCertificate)
{
    tlstest::useNormalToolkit();
    tlstest::TestPassphrase phrase("inspect");
    Generated g;
    const std::string cert = g.certificate("c.pem", START, END);
    CertificateInfo info;
    g.tool.getInfo(bytes(wxntest::readFile(cert)), info);
    EXPECT_EQ(1u, info.getVersion());
    EXPECT_EQ(42u, info.getSerialNumber());
    EXPECT_EQ(START, info.getNotBefore());
    EXPECT_EQ(END, info.getNotAfter());
    // Signed with SHA-256, which the signing-algorithm values do not name.
    EXPECT_EQ(SSL_CERT_SIGN_ALG_UNKNOWN, info.getSigningAlgorithm());
    EXPECT_EQ(SSL_PKEY_TYPE_RSA, info.getKeyType());
    EXPECT_EQ(2048u, info.getKeySize());
    for (const WXNSmrPtr<X509Subject>& name : {info.getSubjectName(), info.getIssuerName()}) {
        // The common names come back in encoded order: the last one first.
        EXPECT_EQ("b;a;", joined(name->getCN()));
        EXPECT_EQ("US", std::string(name->getC().buffer()));
        EXPECT_EQ("Bavaria", std::string(name->getST().buffer()));
        EXPECT_EQ("", std::string(name->getL().buffer()));
        EXPECT_EQ("Example", std::string(name->getO().buffer()));
        EXPECT_EQ("Unit", std::string(name->getOU().buffer()));
        EXPECT_EQ("a@b.c", std::string(name->getEMAIL().buffer()));
    }
    EXPECT_TRUE(g.tool.compareSubjectAndIssuerNames(bytes(wxntest::readFile(cert))));

    // A certificate that cannot be read leaves the description alone.
    EXPECT_EQ(std::string("TorvaneCert|readCertificate|") + tlstest::PemRefusal,
              failure([&] { g.tool.getInfo(WXNSecureBuffer(), info); }));
    EXPECT_EQ(START, info.getNotBefore());
    EXPECT_EQ("b;a;", joined(info.getSubjectName()->getCN()));
}

TEST(TorvaneCertInspection, DescribesOpensslCertificates)
{
    tlstest::useNormalToolkit();
    wxntest::TempDir dir;
    const std::string ca = dir / "ca.pem";
    openssl("req -x509 -sha1 -newkey rsa:1024 -nodes -subj /CN=Root/O=Trust -keyout " + ca +
            ".key -out " + ca + " -days 10");
    const std::string ec = dir / "ec.pem";
    openssl("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
            "-subj /CN=curve -keyout " + ec + ".key -out " + ec + " -days 10");
    // A leaf signed by the CA, whose names differ.
    const std::string leaf = dir / "leaf.pem";
    openssl("req -new -newkey rsa:1024 -nodes -subj /CN=leaf/C=DE -keyout " + leaf +
            ".key -out " + leaf + ".csr");
    openssl("x509 -req -in " + leaf + ".csr -CA " + ca + " -CAkey " + ca + ".key -set_serial 5 "
            "-days 5 -out " + leaf);
    TorvaneCert tool;
    const struct {
        const char* name;
        std::string file;
        QUMO_SSL_CERT_SIGN_ALGORITHM algorithm;
        QUMO_SSL_PKEY_TYPE keyType;
        unsigned int keySize;
        const char* subjectCN;
        const char* issuerCN;
        const char* country;
        bool selfIssued;
    } cases[] = {
        {"sha1 CA", ca, SSL_CERT_SIGN_ALG_SHA1_RSA, SSL_PKEY_TYPE_RSA, 1024, "Root;", "Root;", "", true},
        {"elliptic curve", ec, SSL_CERT_SIGN_ALG_UNKNOWN, SSL_PKEY_TYPE_ECC, 256, "curve;", "curve;", "", true},
        {"leaf", leaf, SSL_CERT_SIGN_ALG_UNKNOWN, SSL_PKEY_TYPE_RSA, 1024, "leaf;", "Root;", "DE", false},
    };
    for (const auto& c : cases) {
        const WXNSecureBuffer pem = bytes(wxntest::readFile(c.file));
        CertificateInfo info;
        tool.getInfo(pem, info);
        EXPECT_EQ(c.algorithm, info.getSigningAlgorithm()) << c.name;
        EXPECT_EQ(c.keyType, info.getKeyType()) << c.name;
        EXPECT_EQ(c.keySize, info.getKeySize()) << c.name;
        // The version as openssl reads it ("Version: 3 (0x2)").
        const std::string text = openssl("x509 -noout -text -in " + c.file);
        const size_t at = text.find("Version: ") + 9;
        EXPECT_EQ(static_cast<unsigned int>(text[at] - '0'), info.getVersion()) << c.name;
        EXPECT_EQ(c.subjectCN, joined(info.getSubjectName()->getCN())) << c.name;
        EXPECT_EQ(c.issuerCN, joined(info.getIssuerName()->getCN())) << c.name;
        EXPECT_EQ(c.country, std::string(info.getSubjectName()->getC().buffer())) << c.name;
        EXPECT_EQ(c.selfIssued, tool.compareSubjectAndIssuerNames(pem)) << c.name;
    }
    CertificateInfo leafInfo;
    tool.getInfo(bytes(wxntest::readFile(leaf)), leafInfo);
    EXPECT_EQ(5u, leafInfo.getSerialNumber());
}

// Only the signature counts: a chain's leaf verifies with its CA, not with
// an untrusted one; an expired certificate still verifies.
TEST(TorvaneCertInspection, VerifiesSignaturesWithTheCA)
{
    tlstest::useNormalToolkit();
    tlstest::TestPassphrase phrase("verify");
    Generated g;
    const std::string& dir = g.dir.path();
    const std::string ca = dir + "/ca.pem";
    openssl("req -x509 -newkey rsa:1024 -nodes -subj /CN=Root -keyout " + ca + ".key -out " + ca);
    const std::string untrusted = dir + "/untrusted.pem";
    openssl("req -x509 -newkey rsa:1024 -nodes -subj /CN=Root -keyout " + untrusted +
            ".key -out " + untrusted);
    const std::string leaf = dir + "/leaf.pem";
    openssl("req -new -newkey rsa:1024 -nodes -subj /CN=leaf -keyout " + leaf + ".key -out " +
            leaf + ".csr");
    openssl("x509 -req -in " + leaf + ".csr -CA " + ca + " -CAkey " + ca + ".key -out " + leaf);
    const std::string expired = g.certificate("expired.pem", START - 1000, START);
    const std::string copy = dir + "/copy.pem";
    wxntest::writeFile(copy, wxntest::readFile(expired));

    const struct {
        const char* name;
        std::string cert;
        std::string ca;
        bool verifies;
    } cases[] = {
        {"leaf with its CA", leaf, ca, true},
        {"leaf with an untrusted CA of the same name", leaf, untrusted, false},
        {"CA with itself", ca, ca, true},
        {"expired self-signed with its copy", expired, copy, true},
        {"generated with another key", expired, ca, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.verifies, g.tool.verifyCertificateWithCAFile(c.cert.c_str(), c.ca.c_str()))
            << c.name;
    EXPECT_TRUE(g.tool.verifyCertificate(expired.c_str()));
    EXPECT_FALSE(g.tool.verifyCertificate(leaf.c_str()));

    EXPECT_TRUE(contains(
        failure([&] { g.tool.verifyCertificateWithCAFile(leaf.c_str(), (dir + "/none").c_str()); }),
        "TorvaneCert|verifyCertificateWithCAFile|Error reading CA from a file. Error code: "));
    EXPECT_TRUE(contains(
        failure([&] { g.tool.verifyCertificateWithCAFile((dir + "/none").c_str(), ca.c_str()); }),
        "TorvaneCert|verifyCertificateWithCAFile|Error reading certificate from a file. Error "
        "code: "));
}

TEST(TorvaneCertInspection, ValidityAndLifetime)
{
    tlstest::useNormalToolkit();
    tlstest::TestPassphrase phrase("validity");
    Generated g;
    const long now = static_cast<long>(time(nullptr));
    const std::string current = g.certificate("current.pem", now - 3600, now + 36000);
    const std::string future = g.certificate("future.pem", now + 36000, now + 72000);
    const std::string past = g.certificate("past.pem", now - 72000, now - 36000);
    EXPECT_EQ(1, g.tool.checkValidity(current.c_str()));
    EXPECT_EQ(2, g.tool.checkValidity(future.c_str()));
    EXPECT_EQ(3, g.tool.checkValidity(past.c_str()));
    EXPECT_EQ(1, g.tool.checkLifeTime(current.c_str(), 60));
    EXPECT_EQ(-1, g.tool.checkLifeTime(current.c_str(), 360000));
    const WXNSmrPtr<X509Subject> issuer = g.tool.getCertificateName(
        current.c_str(), TorvaneCert::X509_CERT_NAME_ISSUER);
    EXPECT_EQ("b;a;", joined(issuer->getCN()));
}

// The common names stop at the first empty value; a missing attribute is
// an empty text.
TEST(TorvaneCertInspection, NameEntries)
{
    tlstest::useNormalToolkit();
    TorvaneCert tool;
    X509_NAME* name = X509_NAME_new();
    const unsigned char a[] = "a";
    const unsigned char c[] = "c";
    ASSERT_EQ(1, X509_NAME_add_entry_by_NID(name, NID_commonName, V_ASN1_UTF8STRING, a, 1, -1, 0));
    ASSERT_EQ(1, X509_NAME_add_entry_by_NID(name, NID_commonName, V_ASN1_UTF8STRING, c, 0, -1, 0));
    ASSERT_EQ(1, X509_NAME_add_entry_by_NID(name, NID_commonName, V_ASN1_UTF8STRING, c, 1, -1, 0));
    EXPECT_EQ("a;", joined(tool.getX509EntryList(name, NID_commonName)));
    EXPECT_EQ("c", std::string(tool.getX509Entry(name, NID_commonName, 2).buffer()));
    EXPECT_EQ("", std::string(tool.getX509Entry(name, NID_commonName, 3).buffer()));
    EXPECT_EQ("", std::string(tool.getX509Entry(name, NID_countryName, 0).buffer()));
    X509_NAME_free(name);
}
