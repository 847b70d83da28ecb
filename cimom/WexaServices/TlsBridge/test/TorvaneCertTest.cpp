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
using tlstest::text;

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
    // In words, by the form asked for; the toolkit's status goes to the log.
    const struct {
        QUMO_CERT_FORMAT format;
        const char* name;
    } forms[] = {{CERT_FORMAT_PEM, "PEM"}, {CERT_FORMAT_BINARY, "DER"}, {CERT_FORMAT_BASE64, "Base64"}};
    for (const auto& form : forms) {
        EXPECT_EQ("TorvaneCert|readCertificate|the file " + junk + " holds no certificate in " + form.name +
                      " form that can be read",
                  failure([&] { tool.readCertificate(junk.c_str(), form.format); }));
        EXPECT_EQ("TorvaneCert|readCertificate|the certificate file " + (dir / "missing") +
                      " cannot be read: check its name and that the server may read it",
                  failure([&] { tool.readCertificate((dir / "missing").c_str(), form.format); }));
        const std::string text = "no certificate here\n";
        const WXNSecureBuffer given(text.data(), static_cast<uint32_t>(text.size()));
        EXPECT_EQ(std::string("TorvaneCert|readCertificate|") +
                      (form.format == CERT_FORMAT_PEM ? std::string(tlstest::PemRefusal)
                                                      : "the data is not a certificate in " + std::string(form.name) +
                                                            " form"),
                  failure([&] { tool.readCertificate(given, form.format); }));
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
    EXPECT_TRUE(contains(failure([&] { tool.readPrivateKey(ec.c_str()); }),
                         "TorvaneCert|readPrivateKey|Error retrieving key from the file. Error code: "));
}

TEST(TorvaneCert, PemBlocksAndFileWriters)
{
    tlstest::useNormalToolkit();
    wxntest::TempDir dir;
    const std::string first = dir / "first.pem";
    const std::string second = dir / "second.pem";
    int status = -1;
    for (const std::string& cert : {first, second})
        tlstest::run("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=blocks -keyout " +
                         cert + ".key -out " + cert + " 2>/dev/null",
                     &status);
    ASSERT_EQ(0, status);
    const std::string firstPem = wxntest::readFile(first);
    TorvaneCert tool;
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"comment before", "a comment line\n" + firstPem},
        {"two blocks", firstPem + wxntest::readFile(second)},
        {"legacy label", "-----BEGIN X509 CERTIFICATE-----" +
                             firstPem.substr(27, firstPem.size() - 27 - 26) +
                             "-----END X509 CERTIFICATE-----\n"},
    };
    for (const auto& file : files) {
        X509* cert = nullptr;
        const std::string outcome = failure([&] {
            cert = tool.readCertificate(dir.write("in.pem", file.content).c_str(), CERT_FORMAT_PEM);
        });
        ASSERT_EQ("no exception", outcome) << file.name;
        WXNSecureBuffer pem;
        tool.writeCertificate(cert, pem, CERT_FORMAT_PEM);
        EXPECT_EQ(firstPem, text(pem)) << file.name;
        X509_free(cert);
    }

    // A certificate file is replaced whole, and Base64 keeps 64-character
    // lines without markers; a bad format touches nothing.
    X509* cert = tool.readCertificate(first.c_str(), CERT_FORMAT_PEM);
    const std::string out = dir.write("out.b64", "old");
    tool.writeCertificate(cert, out.c_str(), CERT_FORMAT_BASE64);
    const std::string base64 = wxntest::readFile(out);
    EXPECT_EQ(std::string::npos, base64.find("-----"));
    EXPECT_EQ(64u, base64.find('\n'));
    EXPECT_EQ('\n', base64.back());
    EXPECT_EQ("TorvaneCert|getCertFormat|Invalid format.",
              failure([&] { tool.writeCertificate(cert, out.c_str(), static_cast<QUMO_CERT_FORMAT>(3)); }));
    EXPECT_EQ(base64, wxntest::readFile(out));
    tool.writeCertificate(cert, out.c_str(), CERT_FORMAT_PEM);
    EXPECT_EQ(firstPem, tlstest::run("openssl x509 -in " + out));
    X509_free(cert);
}

TEST(TorvaneCert, CertificateRequests)
{
    tlstest::useNormalToolkit();
    wxntest::TempDir dir;
    const std::string csrFile = dir / "r.csr";
    int status = -1;
    tlstest::run("openssl req -new -newkey rsa:2048 -nodes -subj /CN=request -keyout " + csrFile +
                     ".key -out " + csrFile + " 2>/dev/null",
                 &status);
    ASSERT_EQ(0, status);
    TorvaneCert tool;
    X509_REQ* csr = tool.readCSR(csrFile.c_str(), CERT_FORMAT_PEM);
    WXNSecureBuffer pem;
    tool.writeCSR(csr, pem, CERT_FORMAT_PEM);
    EXPECT_EQ(wxntest::readFile(csrFile), text(pem));
    WXNSecureBuffer der("stale", 5);
    tool.writeCSR(csr, der, CERT_FORMAT_BINARY);
    X509_REQ* back = tool.readCSR(der, CERT_FORMAT_BINARY);
    WXNSecureBuffer again;
    tool.writeCSR(back, again, CERT_FORMAT_PEM);
    EXPECT_EQ(text(pem), text(again));
    X509_REQ_free(back);

    // The legacy label reads, and a written file verifies with openssl.
    const std::string legacy = "-----BEGIN NEW CERTIFICATE REQUEST-----" +
                               text(pem).substr(35, pem.size() - 35 - 34) +
                               "-----END NEW CERTIFICATE REQUEST-----\n";
    back = tool.readCSR(WXNSecureBuffer(legacy.data(), static_cast<uint32_t>(legacy.size())),
                        CERT_FORMAT_PEM);
    X509_REQ_free(back);
    const std::string outFile = dir / "out.csr";
    tool.writeCSR(csr, outFile.c_str(), CERT_FORMAT_PEM);
    tlstest::run("openssl req -in " + outFile + " -verify -noout 2>&1", &status);
    EXPECT_EQ(0, status);

    // Requests have no Base64 form.
    EXPECT_TRUE(contains(failure([&] { tool.readCSR(pem, CERT_FORMAT_BASE64); }),
                         "TorvaneCert|readCSR|Error retrieving CSR from secure buffer. Error code: "));
    WXNSecureBuffer none;
    EXPECT_TRUE(contains(failure([&] { tool.writeCSR(csr, none, CERT_FORMAT_BASE64); }),
                         "TorvaneCert|writeCSR|Error writting CSR to buffer. Error code: "));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(contains(failure([&] { tool.writeCSR(csr, outFile.c_str(), CERT_FORMAT_BASE64); }),
                         "TorvaneCert|writeCSR|Error writting CSR to file. Error code: "));
    EXPECT_TRUE(contains(failure([&] { tool.readCSR((dir / "missing").c_str(), CERT_FORMAT_PEM); }),
                         "TorvaneCert|readCSR|Error creating CSR object from file. Error code: "));
    X509_REQ_free(csr);
}
