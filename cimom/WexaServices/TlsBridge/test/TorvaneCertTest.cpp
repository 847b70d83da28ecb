// The certificate and key reading and writing the TLS connection uses:
// the three encodings round trip, and unreadable input fails.
#include <gtest/gtest.h>

#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "TlsTestSupport.h"
#include "TorvaneCert.h"
#include "wxn_test_util.h"

using tlstest::contains;
using tlstest::failure;

namespace {

std::string text(const WXNSecureBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.buffer()), b.size());
}

}  // namespace

TEST(TorvaneCert, EncodingsRoundTrip)
{
    tlstest::useNormalToolkit();
    wxntest::TempDir dir;
    const std::string cert = dir / "c.pem";
    const std::string key = dir / "c.key";
    int status = -1;
    tlstest::run("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=round -keyout " + key +
                     " -out " + cert + " 2>/dev/null",
                 &status);
    ASSERT_EQ(0, status);
    TorvaneCert tool;
    X509* x509 = tool.readCertificate(cert.c_str(), CERT_FORMAT_PEM);
    WXNSecureBuffer pem;
    tool.writeCertificate(x509, pem, CERT_FORMAT_PEM);
    EXPECT_EQ(wxntest::readFile(cert), text(pem));
    WXNSecureBuffer der("stale", 5);
    tool.writeCertificate(x509, der, CERT_FORMAT_BINARY);
    EXPECT_EQ(tlstest::run("openssl x509 -in " + cert + " -outform DER"), text(der));
    WXNSecureBuffer base64;
    tool.writeCertificate(x509, base64, CERT_FORMAT_BASE64);
    EXPECT_EQ(text(der), text(WXNSecureBuffer::decodeBase64(text(base64).c_str())));
    X509_free(x509);

    // Each encoding reads back to the same certificate.
    const struct {
        QUMO_CERT_FORMAT format;
        const WXNSecureBuffer* bytes;
    } forms[] = {{CERT_FORMAT_BINARY, &der}, {CERT_FORMAT_BASE64, &base64}};
    for (const auto& form : forms) {
        const std::string file = dir.write("form", text(*form.bytes));
        X509* back = tool.readCertificate(file.c_str(), form.format);
        WXNSecureBuffer again;
        tool.writeCertificate(back, again, CERT_FORMAT_BINARY);
        EXPECT_EQ(text(der), text(again)) << "format " << form.format;
        X509_free(back);
    }

    EVP_PKEY* pkey = tool.readPrivateKey(key.c_str());
    EXPECT_TRUE(EVP_PKEY_is_a(pkey, "RSA"));
    EVP_PKEY_free(pkey);
}

TEST(TorvaneCert, UnreadableInput)
{
    tlstest::useNormalToolkit();
    wxntest::TempDir dir;
    TorvaneCert tool;
    const std::string junk = dir.write("junk", "no certificate here\n");
    for (QUMO_CERT_FORMAT format : {CERT_FORMAT_PEM, CERT_FORMAT_BINARY, CERT_FORMAT_BASE64}) {
        EXPECT_TRUE(contains(failure([&] { tool.readCertificate(junk.c_str(), format); }),
                             "TorvaneCert|readCertificate|Error retrieving the certificate from "
                             "the file. Error code: "))
            << "format " << format;
        EXPECT_TRUE(contains(failure([&] { tool.readCertificate((dir / "missing").c_str(), format); }),
                             "TorvaneCert|readCertificate|Error retrieving the certificate"));
    }
    EXPECT_EQ("TorvaneCert|getCertFormat|Invalid format.",
              failure([&] { tool.readCertificate(junk.c_str(), static_cast<QUMO_CERT_FORMAT>(3)); }));
    EXPECT_TRUE(contains(failure([&] { tool.readPrivateKey(junk.c_str()); }),
                         "TorvaneCert|readPrivateKey|Error retrieving key from the file. Error code: "));
    // Only RSA keys are read.
    const std::string ec = dir / "ec.key";
    int status = -1;
    tlstest::run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + ec +
                     " 2>/dev/null",
                 &status);
    ASSERT_EQ(0, status);
    EXPECT_EQ("TorvaneCert|readPrivateKey|SSL private key is missing or corrupt. Error code: 0",
              failure([&] { tool.readPrivateKey(ec.c_str()); }));
}
