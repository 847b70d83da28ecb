// Requests and self-issued certificates of the certificate tool, as the
// openssl tools read them: SHA-256 signatures, the name order, the key
// usages a request asks for, serial numbers, validity and versions, and
// the refusals that leave the output untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPassphrase.h"
#include "GeneratedKey.h"
#include "TlsTestSupport.h"
#include "TorvaneCert.h"
#include "X509Subject.h"
#include "wxn_test_util.h"

using tlstest::bytes;
using tlstest::contains;
using tlstest::failure;
using tlstest::text;

namespace {

const long START = 1700000000;         // 2023-11-14 22:13:20 UTC
const long END = START + 86400 * 365;  // 2024-11-13 22:13:20 UTC

WXNSmrPtr<X509Subject> subject(const std::vector<WXNString>& cns, const char* country = "",
                               const char* org = "", const char* email = "")
{
    return WXNSmrPtr<X509Subject>(new X509Subject(cns, country, "", "", org, "", email));
}

std::string openssl(const std::string& arguments, int* status)
{
    return tlstest::run("openssl " + arguments + " 2>&1", status);
}

WXNBuffer serialOf(std::initializer_list<unsigned char> b)
{
    const std::vector<unsigned char> v(b);
    return WXNBuffer(v.data(), static_cast<uint32_t>(v.size()));
}

// A request for the common name "r" signed with the generated key.
WXNSecureBuffer requestForR(tlstest::GeneratedKey& made)
{
    WXNSecureBuffer csr;
    made.tool.generateCSR(made.path.c_str(), 1, SSL_CERT_SIGN_ALG_SHA1_RSA, subject({"r"}), csr);
    return csr;
}

}  // namespace

TEST(TorvaneCertGeneration, NameText)
{
    const struct {
        const char* name;
        WXNSmrPtr<X509Subject> subject;
        const char* text;
    } cases[] = {
        {"example", subject({"host1", "host2"}, "US", "Example"), "CN=host1,CN=host2,C=US,O=Example"},
        {"empty common name", subject({"a", "", "b"}, "US"), "CN=a,CN=b,C=US"},
        {"only e-mail", subject({""}, "", "", "x@y.z"), "EMAIL=x@y.z"},
        {"all fields", WXNSmrPtr<X509Subject>(new X509Subject("h", "DE", "BY", "M", "O", "U", "e")),
         "CN=h,C=DE,ST=BY,L=M,O=O,OU=U,EMAIL=e"},
        {"nothing", subject({""}), ""},
        {"null", WXNSmrPtr<X509Subject>(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.text), TorvaneCert::subjectForTorvane(c.subject).buffer())
            << c.name;
}

TEST(TorvaneCertGeneration, RequestAndCertificateAsOpensslReadsThem)
{
    tlstest::GeneratedKey made("gen phrase", "server.key", SSL_PKEY_TYPE_RSA, 2048);
    wxntest::TempDir& dir = made.dir;
    TorvaneCert& tool = made.tool;
    const std::string& key = made.path;
    int status = -1;
    openssl("rsa -in " + key + " -passin 'pass:gen phrase' -check -noout", &status);
    EXPECT_EQ(0, status);

    // The request: signed with SHA-256 whatever older digest is named, the
    // last common name first in the encoded name, every key usage asked.
    const auto name = subject({"host1", "host2"}, "US", "Example", "admin@example.com");
    const std::string csrFile = dir / "server.csr";
    tool.generateCSR(key.c_str(), 1, SSL_CERT_SIGN_ALG_SHA1_RSA, name, csrFile.c_str());
    const std::string request = openssl("req -in " + csrFile + " -verify -noout -text", &status);
    EXPECT_EQ(0, status) << request;
    EXPECT_TRUE(contains(request, "verify OK")) << request;
    EXPECT_TRUE(contains(request, "Signature Algorithm: sha256WithRSAEncryption")) << request;
    EXPECT_TRUE(contains(request,
                         "Digital Signature, Non Repudiation, Key Encipherment, Data "
                         "Encipherment, Key Agreement, Certificate Sign, CRL Sign, Encipher "
                         "Only, Decipher Only"))
        << request;
    EXPECT_EQ("subject=CN=host1,CN=host2,C=US,O=Example,emailAddress=admin@example.com\n",
              openssl("req -in " + csrFile + " -noout -subject -nameopt RFC2253", &status));
    // In encoded order, the e-mail address comes first.
    EXPECT_TRUE(contains(request, "Subject: emailAddress = admin@example.com, O = Example, "
                                  "C = US, CN = host2, CN = host1"))
        << request;

    // The certificate: self-issued for the request's key, with the given
    // serial, times and version, no extensions, SHA-256.
    WXNSecureBuffer csr("kept\n", 5);
    tool.generateCSR(key.c_str(), 1, SSL_CERT_SIGN_ALG_SHA1_RSA, name, csr);
    EXPECT_EQ(0u, text(csr).find("kept\n-----BEGIN CERTIFICATE REQUEST-----"));
    const WXNSecureBuffer csrPem = bytes(text(csr).substr(5));
    const std::string cert = dir / "server.pem";
    const auto other = subject({"issued"}, "", "Issuer");
    tool.generateCertificate(csrPem, key.c_str(), cert.c_str(), SSL_PKEY_TYPE_RSA, START, END,
                             other, serialOf({1, 2, 3}), 1, SSL_CERT_SIGN_ALG_MD5_RSA);
    const std::string details = openssl("x509 -in " + cert + " -noout -text", &status);
    EXPECT_EQ(0, status) << details;
    for (const char* expected :
         {"Version: 1 (0x0)", "Serial Number: 66051 (0x10203)",
          "Signature Algorithm: sha256WithRSAEncryption", "Issuer: O = Issuer, CN = issued",
          "Subject: O = Issuer, CN = issued", "Not Before: Nov 14 22:13:20 2023 GMT",
          "Not After : Nov 13 22:13:20 2024 GMT", "Public-Key: (2048 bit)"})
        EXPECT_TRUE(contains(details, expected)) << expected << "\n" << details;
    EXPECT_FALSE(contains(details, "X509v3")) << details;
    EXPECT_TRUE(contains(openssl("verify -no_check_time -CAfile " + cert + " " + cert, &status),
                         ": OK"));
    EXPECT_EQ(0, status);
    // The certificate and the key belong together.
    EXPECT_TRUE(tool.doesCertificateAndPrivateKeyMatch(bytes(wxntest::readFile(cert)),
                                                       bytes(wxntest::readFile(key))));

    // Versions 2 and 3 are written as such; times past 2049 as
    // GeneralizedTime.
    tool.generateCertificate(csrPem, key.c_str(), cert.c_str(), SSL_PKEY_TYPE_RSA, START,
                             2800000000L, name, serialOf({0x80}), 3, SSL_CERT_SIGN_ALG_SHA1_RSA);
    const std::string v3 = openssl("x509 -in " + cert + " -noout -text", &status);
    EXPECT_TRUE(contains(v3, "Version: 3 (0x2)")) << v3;
    EXPECT_TRUE(contains(v3, "Not After : Sep 23 09:46:40 2058 GMT")) << v3;
    EXPECT_TRUE(contains(v3, "Serial Number: 128 (0x80)")) << v3;
}

TEST(TorvaneCertGeneration, RandomSerialWhenNoneIsGiven)
{
    tlstest::GeneratedKey made("serial", "k.key");
    const WXNSecureBuffer csr = requestForR(made);
    std::vector<std::string> serials;
    for (const WXNBuffer& given : {WXNBuffer(), serialOf({0}), serialOf({0, 0, 0, 0})}) {
        const std::string cert = made.dir / "r.pem";
        made.tool.generateCertificate(csr, made.path.c_str(), cert.c_str(), SSL_PKEY_TYPE_RSA,
                                      START, END, subject({"r"}), given, 3,
                                      SSL_CERT_SIGN_ALG_SHA1_RSA);
        int status = -1;
        const std::string serial = openssl("x509 -in " + cert + " -noout -serial", &status);
        ASSERT_EQ(0, status);
        // Eight bytes, positive: sixteen hex digits, the first below 8.
        ASSERT_EQ(std::string::npos, serial.find_first_not_of("serial=0123456789ABCDEF\n"))
            << serial;
        const std::string digits = serial.substr(7, serial.size() - 8);
        EXPECT_LE(digits.size(), 16u) << serial;
        EXPECT_GE(digits.size(), 9u) << serial;
        if (digits.size() == 16u) {
            EXPECT_LT(digits[0], '8') << serial;
        }
        serials.push_back(digits);
    }
    EXPECT_NE(serials[0], serials[1]);
    EXPECT_NE(serials[1], serials[2]);
}

// A serial given in more bytes than its value needs, as every 32-bit
// number is, is written as that value: a reader refuses an INTEGER with
// zeros in front.
TEST(TorvaneCertGeneration, SerialWithZerosInFrontIsWrittenAsItsValue)
{
    tlstest::GeneratedKey made("serialzeros", "k.key");
    const WXNSecureBuffer csr = requestForR(made);
    const struct {
        WXNBuffer given;
        const char* serial;  // as openssl prints it
    } cases[] = {
        {serialOf({0, 0, 0, 0x4D}), "serial=4D\n"},
        {serialOf({0, 0, 1, 2}), "serial=0102\n"},
        {serialOf({0, 0x2B}), "serial=2B\n"},
        // The zero in front of a top bit is the sign, kept: 128, not -128.
        {serialOf({0, 0, 0x80}), "serial=80\n"},
        {serialOf({0, 0x80, 0}), "serial=8000\n"},
        {serialOf({0x7F, 0, 0}), "serial=7F0000\n"},
    };
    for (const auto& c : cases) {
        const std::string cert = made.dir / "r.pem";
        made.tool.generateCertificate(csr, made.path.c_str(), cert.c_str(), SSL_PKEY_TYPE_RSA,
                                      START, END, subject({"r"}), c.given, 3,
                                      SSL_CERT_SIGN_ALG_SHA1_RSA);
        int status = -1;
        EXPECT_EQ(c.serial, openssl("x509 -in " + cert + " -noout -serial", &status)) << c.serial;
        EXPECT_EQ(0, status) << c.serial;
        const std::string details = openssl("x509 -in " + cert + " -noout -text", &status);
        EXPECT_EQ(0, status) << details;
        EXPECT_FALSE(contains(details, "(Negative)")) << details;
    }
}

TEST(TorvaneCertGeneration, RefusalsLeaveTheOutputUntouched)
{
    tlstest::GeneratedKey made("refusals", "k.key");
    wxntest::TempDir& dir = made.dir;
    TorvaneCert& tool = made.tool;
    const std::string& key = made.path;
    const WXNSecureBuffer csr = requestForR(made);
    const std::string cert = dir.write("c.pem", "old content");
    const auto name = subject({"r"});
    const WXNBuffer serial = serialOf({7});
    auto certificate = [&](QUMO_SSL_PKEY_TYPE type, const WXNSmrPtr<X509Subject>& s,
                           unsigned int version, QUMO_SSL_CERT_SIGN_ALGORITHM alg) {
        return failure([&] {
            tool.generateCertificate(csr, key.c_str(), cert.c_str(), type, START, END, s, serial,
                                     version, alg);
        });
    };
    const struct {
        const char* name;
        std::string failure;
        const char* expected;
    } cases[] = {
        {"version 0", certificate(SSL_PKEY_TYPE_RSA, name, 0, SSL_CERT_SIGN_ALG_SHA1_RSA),
         "TorvaneCert|setVersion|Error setting the version information. Error code: "},
        {"version 4", certificate(SSL_PKEY_TYPE_RSA, name, 4, SSL_CERT_SIGN_ALG_SHA1_RSA),
         "TorvaneCert|setVersion|Error setting the version information. Error code: "},
        {"unknown algorithm", certificate(SSL_PKEY_TYPE_RSA, name, 3, SSL_CERT_SIGN_ALG_UNKNOWN),
         "TorvaneCert|generateCertificate|Error signing the certificate. Error code: "},
        {"DSA signature, RSA key",
         certificate(SSL_PKEY_TYPE_RSA, name, 3, SSL_CERT_SIGN_ALG_SHA1_DSA),
         "TorvaneCert|generateCertificate|Error signing the certificate. Error code: "},
        {"algorithm out of range", certificate(SSL_PKEY_TYPE_RSA, name, 3, SSL_CERT_SIGN_ALG_LAST),
         "TlsBridge|getSigningAlgorithm|Trying to access value out of bound"},
        {"key type out of range", certificate(SSL_PKEY_TYPE_LAST, name, 3, SSL_CERT_SIGN_ALG_SHA1_RSA),
         "TlsBridge|getKeyType|Trying to access value out of bound"},
        {"key of another type", certificate(SSL_PKEY_TYPE_DSA, name, 3, SSL_CERT_SIGN_ALG_SHA1_DSA),
         "TorvaneCert|generateCertificate|Error reading key from file. Error code: "},
        {"key type never generated", certificate(SSL_PKEY_TYPE_DH, name, 3, SSL_CERT_SIGN_ALG_SHA1_RSA),
         "TorvaneCert|generateCertificate|Error creating key context. Error code: "},
        {"null subject",
         certificate(SSL_PKEY_TYPE_RSA, WXNSmrPtr<X509Subject>(), 3, SSL_CERT_SIGN_ALG_SHA1_RSA),
         "TorvaneCert|setIssuerName|Invalid X509 subject"},
        {"three-letter country",
         certificate(SSL_PKEY_TYPE_RSA, subject({"r"}, "USA"), 3, SSL_CERT_SIGN_ALG_SHA1_RSA),
         "TorvaneCert|setIssuerName|Error converting the string representation of a "
         "certificate name into a certificate name. Error code: "},
        {"request version 3", failure([&] {
             WXNSecureBuffer out;
             tool.generateCSR(key.c_str(), 3, SSL_CERT_SIGN_ALG_SHA1_RSA, name, out);
         }),
         "TorvaneCert|generateCSR|Error setting the version info during certificate request "
         "generation. Error code: "},
        {"request without subject", failure([&] {
             WXNSecureBuffer out;
             tool.generateCSR(key.c_str(), 1, SSL_CERT_SIGN_ALG_SHA1_RSA, WXNSmrPtr<X509Subject>(),
                              out);
         }),
         "TorvaneCert|generateCSR|Invalid X509 subject"},
        {"request without key file", failure([&] {
             WXNSecureBuffer out;
             tool.generateCSR((dir / "none.key").c_str(), 1, SSL_CERT_SIGN_ALG_SHA1_RSA, name, out);
         }),
         "TorvaneCert|readPrivateKey|Error retrieving key from the file. Error code: "},
        {"request from garbage", failure([&] {
             tool.generateCertificate(WXNSecureBuffer("junk", 4), key.c_str(), cert.c_str(),
                                      SSL_PKEY_TYPE_RSA, START, END, name, serial, 3,
                                      SSL_CERT_SIGN_ALG_SHA1_RSA);
         }),
         "TorvaneCert|readCSR|Error retrieving CSR from secure buffer. Error code: "},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(contains(c.failure, c.expected)) << c.name << ": " << c.failure;
        // A message that ends in "Error code: " carries a non-zero status.
        if (contains(c.expected, "Error code: ")) {
            EXPECT_NE("Error code: 0", c.failure.substr(c.failure.rfind("Error code: ")))
                << c.name;
        }
    }
    EXPECT_EQ("old content", wxntest::readFile(cert));
}

// DSA keys sign with DSA and SHA-256; a request from openssl serves.
TEST(TorvaneCertGeneration, DsaCertificate)
{
    tlstest::GeneratedKey made("dsa phrase", "dsa.key", SSL_PKEY_TYPE_DSA, 2048);
    wxntest::TempDir& dir = made.dir;
    TorvaneCert& tool = made.tool;
    const std::string& key = made.path;
    const std::string csrFile = dir / "dsa.csr";
    int status = -1;
    openssl("req -new -key " + key + " -passin 'pass:dsa phrase' -subj /CN=d -out " + csrFile,
            &status);
    ASSERT_EQ(0, status);
    const std::string cert = dir / "dsa.pem";
    tool.generateCertificate(bytes(wxntest::readFile(csrFile)), key.c_str(), cert.c_str(),
                             SSL_PKEY_TYPE_DSA, START, END, subject({"d"}), serialOf({9}), 3,
                             SSL_CERT_SIGN_ALG_SHA1_DSA);
    const std::string details = openssl("x509 -in " + cert + " -noout -text", &status);
    EXPECT_TRUE(contains(details, "Signature Algorithm: dsa_with_SHA256")) << details;
    EXPECT_TRUE(contains(openssl("verify -no_check_time -CAfile " + cert + " " + cert, &status),
                         ": OK"));
}
