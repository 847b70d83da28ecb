// PKCS#12 export and import: openssl reads what is written (one encrypted
// safe, 3DES at 2000 iterations, SHA-1 MAC), the round trip re-encrypts the
// key under the server's pass phrase, and bad files are refused.
#include <gtest/gtest.h>

#include <string>

#include "TestPassphrase.h"
#include "TlsTestSupport.h"
#include "TorvanePKCS12.h"
#include "wxn_test_util.h"

using tlstest::contains;
using tlstest::failure;
using tlstest::text;
using tlstest::bytes;
using tlstest::makePair;

TEST(TorvanePKCS12, ExportReadsWithOpensslAndImportsAgain)
{
    tlstest::useNormalToolkit();
    tlstest::TestPassphrase server("server");
    wxntest::TempDir dir;
    std::string cert, key;
    makePair(dir, "p12", cert, key, "server");
    TorvanePKCS12 pkcs12;
    WXNSecureBuffer data("stale", 5);
    WXNString phrase("export-Phrase+24chars/ab");
    pkcs12.exportCertificateAndKey(cert.c_str(), key.c_str(), data, phrase);
    const std::string p12File = dir.write("out.p12", text(data));

    int status = -1;
    const std::string info = tlstest::run("openssl pkcs12 -info -in " + p12File +
                                              " -passin 'pass:export-Phrase+24chars/ab' -nodes "
                                              "-legacy 2>&1",
                                          &status);
    EXPECT_EQ(0, status) << info;
    EXPECT_TRUE(contains(info, "MAC: sha1, Iteration 2000")) << info;
    EXPECT_TRUE(contains(info, "PKCS7 Encrypted data: pbeWithSHA1And3-KeyTripleDES-CBC, "
                               "Iteration 2000")) << info;
    EXPECT_TRUE(contains(info, "Shrouded Keybag: pbeWithSHA1And3-KeyTripleDES-CBC, Iteration 2000"))
        << info;
    EXPECT_FALSE(contains(info, "PKCS7 Data\n")) << info;
    EXPECT_EQ(wxntest::readFile(cert),
              tlstest::run("openssl pkcs12 -in " + p12File +
                           " -passin 'pass:export-Phrase+24chars/ab' -nokeys -clcerts -legacy "
                           "2>/dev/null | openssl x509"));

    // Import: the key lands under the server's pass phrase, not the file's.
    const std::string certOut = dir / "in.pem";
    const std::string keyOut = dir / "in.key";
    pkcs12.importCertificateAndKeys(certOut.c_str(), keyOut.c_str(), data, phrase);
    EXPECT_EQ(wxntest::readFile(cert), wxntest::readFile(certOut));
    EXPECT_EQ(tlstest::run("openssl rsa -in " + key + " -passin pass:server -noout -modulus"),
              tlstest::run("openssl rsa -in " + keyOut + " -passin pass:server -noout -modulus"));
    tlstest::run("openssl rsa -in " + keyOut + " -passin 'pass:export-Phrase+24chars/ab' -noout "
                 "2>/dev/null",
                 &status);
    EXPECT_NE(0, status);

    // Buffers: read appends, write replaces.
    WXNSecureBuffer certData("c\n", 2), pkData("k\n", 2);
    pkcs12.readFromPKCS12(data, phrase, certData, pkData);
    EXPECT_EQ("c\n" + wxntest::readFile(cert), text(certData));
    EXPECT_EQ(0u, text(pkData).find("k\n-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED"));
    WXNSecureBuffer again("old bytes", 9);
    pkcs12.writeToPKCS12(again, phrase, bytes(wxntest::readFile(cert)),
                         bytes(text(pkData).substr(2)));
    EXPECT_EQ(0x30, again.buffer()[0]);
    WXNSecureBuffer c2, k2;
    pkcs12.readFromPKCS12(again, phrase, c2, k2);
    EXPECT_EQ(wxntest::readFile(cert), text(c2));
}

TEST(TorvanePKCS12, RefusedFiles)
{
    tlstest::useNormalToolkit();
    tlstest::TestPassphrase server("server");
    wxntest::TempDir dir;
    std::string cert, key, otherCert, otherKey;
    makePair(dir, "a", cert, key, "server");
    makePair(dir, "b", otherCert, otherKey, "server");
    TorvanePKCS12 pkcs12;
    WXNString phrase("pw");
    WXNSecureBuffer data;
    pkcs12.exportCertificateAndKey(cert.c_str(), key.c_str(), data, phrase);
    const std::string certOut = dir / "out.pem";
    const std::string keyOut = dir / "out.key";
    WXNSecureBuffer c, k;

    const struct {
        const char* name;
        WXNSecureBuffer data;
        WXNString phrase;
        const char* expected;
    } cases[] = {
        {"wrong pass phrase", data, "nope",
         "TorvanePKCS12|importCertificateAndKeys|Error decoding PKCS12 data. Error code: "},
        {"not a PKCS#12", WXNSecureBuffer("garbage", 7), "pw",
         "TorvanePKCS12|importCertificateAndKeys|Error reading PKCS12 data. Error code: "},
        {"empty", WXNSecureBuffer(), "pw",
         "TorvanePKCS12|importCertificateAndKeys|Error reading PKCS12 data. Error code: "},
    };
    for (const auto& test : cases) {
        EXPECT_TRUE(contains(failure([&] {
                                 pkcs12.importCertificateAndKeys(certOut.c_str(), keyOut.c_str(),
                                                                 test.data, test.phrase);
                             }),
                             test.expected))
            << test.name;
    }

    // Only a certificate; a key and a foreign certificate (two entries); a
    // pair followed by a further certificate: the last entry decides.
    int status = -1;
    tlstest::run("openssl pkcs12 -export -nokeys -in " + cert + " -passout pass:pw -out " +
                     dir / "certonly.p12" + " 2>/dev/null",
                 &status);
    ASSERT_EQ(0, status);
    WXNSecureBuffer certOnly = bytes(wxntest::readFile(dir / "certonly.p12"));
    EXPECT_TRUE(contains(failure([&] { pkcs12.readFromPKCS12(certOnly, "pw", c, k); }),
                         "TorvanePKCS12|readFromPKCS12|Error decoding PKCS8 information. Error code: "));

    WXNSecureBuffer mixed;
    pkcs12.writeToPKCS12(mixed, phrase, bytes(wxntest::readFile(otherCert)),
                         bytes(wxntest::readFile(key)));
    EXPECT_TRUE(contains(failure([&] { pkcs12.readFromPKCS12(mixed, "pw", c, k); }),
                         "TorvanePKCS12|readFromPKCS12|Error decoding PKCS8 information."));

    tlstest::run("openssl pkcs12 -export -in " + cert + " -inkey " + key +
                     " -passin pass:server -certfile " + otherCert + " -passout pass:pw -out " +
                     dir / "chain.p12" + " 2>/dev/null",
                 &status);
    ASSERT_EQ(0, status);
    WXNSecureBuffer chain = bytes(wxntest::readFile(dir / "chain.p12"));
    EXPECT_TRUE(contains(failure([&] { pkcs12.readFromPKCS12(chain, "pw", c, k); }),
                         "TorvanePKCS12|readFromPKCS12|Error decoding PKCS8 information."));
    EXPECT_TRUE(c.isEmpty());
    EXPECT_TRUE(k.isEmpty());

    // A DER certificate file is not read for export.
    tlstest::run("openssl x509 -in " + cert + " -outform DER -out " + dir / "a.der");
    EXPECT_TRUE(contains(failure([&] {
                             pkcs12.exportCertificateAndKey((dir / "a.der").c_str(), key.c_str(),
                                                            data, phrase);
                         }),
                         "TorvaneCert|readCertificate|"));
    EXPECT_TRUE(wxntest::readFile(certOut).empty());
}
