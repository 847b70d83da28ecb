// Private keys of the certificate tool: written as traditional PEM under
// DES-EDE3-CBC that openssl opens with the pass phrase, read back, matched
// against certificates; and the tool's mapping tables.
#include <gtest/gtest.h>

#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "TestPassphrase.h"
#include "GeneratedKey.h"
#include "TlsTestSupport.h"
#include "TorvaneCert.h"
#include "wxn_test_util.h"

using tlstest::contains;
using tlstest::failure;
using tlstest::text;
using tlstest::bytes;
using tlstest::makePair;

TEST(TorvaneCertKey, EncryptedPemKeyOpensWithOpenssl)
{
    tlstest::useNormalToolkit();
    tlstest::TestPassphrase phrase("k3y phrase");
    wxntest::TempDir dir;
    std::string cert, plainKey;
    makePair(dir, "keyed", cert, plainKey);
    TorvaneCert tool;
    EVP_PKEY* key = tool.readPrivateKey(plainKey.c_str());

    const std::string keyFile = dir / "enc.key";
    tool.writePrivateKey(key, keyFile.c_str());
    const std::string written = wxntest::readFile(keyFile);
    EXPECT_TRUE(contains(written, "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
                                  "DEK-Info: DES-EDE3-CBC,"))
        << written;
    const size_t iv = written.find("DES-EDE3-CBC,") + 13;
    const std::string ivText = written.substr(iv, written.find('\n', iv) - iv);
    EXPECT_EQ(16u, ivText.size());
    EXPECT_EQ(std::string::npos, ivText.find_first_not_of("0123456789ABCDEF")) << ivText;

    // The real tool opens it with the pass phrase, and not without it.
    int status = -1;
    const std::string modulus = tlstest::run("openssl rsa -in " + plainKey + " -noout -modulus");
    EXPECT_EQ(modulus, tlstest::run("openssl rsa -in " + keyFile +
                                        " -passin 'pass:k3y phrase' -noout -modulus 2>/dev/null",
                                    &status));
    EXPECT_EQ(0, status);
    tlstest::run("openssl rsa -in " + keyFile + " -passin pass:wrong -noout 2>/dev/null", &status);
    EXPECT_NE(0, status);

    // Read back under the same pass phrase; a second write draws a new IV.
    EVP_PKEY* back = tool.readPrivateKey(keyFile.c_str());
    EXPECT_EQ(1, EVP_PKEY_eq(key, back));
    EVP_PKEY_free(back);
    WXNSecureBuffer buffer("prefix\n", 7);
    tool.writePrivateKey(key, buffer);
    EXPECT_EQ(0u, text(buffer).find("prefix\n-----BEGIN RSA PRIVATE KEY-----"));
    EXPECT_NE(written, text(buffer).substr(7));
    EXPECT_TRUE(tool.doesPrivateKeyExist(bytes(text(buffer).substr(7))));

    // Another pass phrase does not open it.
    tlstest::TestPassphrase::phrase() = "other";
    EXPECT_TRUE(contains(failure([&] { tool.readPrivateKey(keyFile.c_str()); }),
                         "TorvaneCert|readPrivateKey|Error retrieving key from the file. Error code: "));
    EXPECT_TRUE(contains(failure([&] { tool.doesPrivateKeyExist(bytes(written)); }),
                         "TorvaneCert|readPrivateKey|Error retrieving key from buffer. Error code: "));

    // An empty pass phrase still encrypts, and the key reads back.
    tlstest::TestPassphrase::phrase() = "";
    WXNSecureBuffer empty;
    tool.writePrivateKey(key, empty);
    EXPECT_TRUE(contains(text(empty), "Proc-Type: 4,ENCRYPTED"));
    EXPECT_TRUE(tool.doesPrivateKeyExist(empty));

    // Without a pass phrase nothing is written, and the old file stays.
    tlstest::TestPassphrase::available() = false;
    EXPECT_TRUE(contains(failure([&] { tool.writePrivateKey(key, keyFile.c_str()); }),
                         "TorvaneCert|writePrivateKey|Error writting private key to a file. "
                         "Error code: "));
    EXPECT_EQ(written, wxntest::readFile(keyFile));
    EVP_PKEY_free(key);
}

TEST(TorvaneCertKey, KeyChecksAndRefusals)
{
    tlstest::useNormalToolkit();
    tlstest::TestPassphrase phrase("p");
    wxntest::TempDir dir;
    std::string certA, keyA, certB, keyB;
    makePair(dir, "a", certA, keyA);
    makePair(dir, "b", certB, keyB);
    TorvaneCert tool;
    const WXNSecureBuffer pemA = bytes(wxntest::readFile(certA));
    EXPECT_TRUE(tool.doesCertificateExist(pemA));
    EXPECT_TRUE(tool.doesPublicKeyExist(pemA));
    EXPECT_TRUE(tool.doesCertificateAndPrivateKeyMatch(pemA, bytes(wxntest::readFile(keyA))));
    EXPECT_FALSE(tool.doesCertificateAndPrivateKeyMatch(pemA, bytes(wxntest::readFile(keyB))));

    // Empty buffers throw rather than answer false; DER is not PEM.
    EXPECT_EQ(std::string("TorvaneCert|readCertificate|") + tlstest::PemRefusal,
              failure([&] { tool.doesCertificateExist(WXNSecureBuffer()); }));
    EXPECT_TRUE(contains(failure([&] { tool.doesPrivateKeyExist(WXNSecureBuffer()); }),
                         "TorvaneCert|readPrivateKey|Error retrieving key from buffer."));
    const WXNSecureBuffer der = bytes(tlstest::run("openssl x509 -in " + certA + " -outform DER"));
    EXPECT_EQ(std::string("TorvaneCert|readCertificate|") + tlstest::PemRefusal,
              failure([&] { tool.doesPublicKeyExist(der); }));

    // DSA keys are not read.
    const std::string dsa = dir / "dsa.key";
    int status = -1;
    tlstest::run("openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 "
                 "-out " + dir / "dsa.par" + " 2>/dev/null && openssl genpkey -paramfile " +
                     dir / "dsa.par" + " -out " + dsa + " 2>/dev/null",
                 &status);
    ASSERT_EQ(0, status);
    EXPECT_TRUE(contains(failure([&] { tool.readPrivateKey(dsa.c_str()); }),
                         "TorvaneCert|readPrivateKey|Error retrieving key from the file. Error code: "));
}

TEST(TorvaneCertKey, MappingTables)
{
    EXPECT_EQ(6, TorvaneCert::getKeyType(SSL_PKEY_TYPE_RSA));
    EXPECT_EQ(116, TorvaneCert::getKeyType(SSL_PKEY_TYPE_DSA));
    EXPECT_EQ(65, TorvaneCert::getSigningAlgorithm(SSL_CERT_SIGN_ALG_SHA1_RSA));
    EXPECT_EQ(SSL_PKEY_TYPE_ECCPARAMS, TorvaneCert::keyTypeOf(1002));
    EXPECT_EQ(SSL_PKEY_TYPE_UNKNOWN, TorvaneCert::keyTypeOf(-1));
    // Elliptic-curve keys carry the crypto library's own identifier.
    EXPECT_EQ(SSL_PKEY_TYPE_ECC, TorvaneCert::keyTypeOf(408));
    EXPECT_EQ(SSL_PKEY_TYPE_UNKNOWN, TorvaneCert::keyTypeOf(178));
    EXPECT_EQ(SSL_CERT_SIGN_ALG_SHA1_DSA, TorvaneCert::signingAlgorithmOf(113));
    EXPECT_EQ(SSL_CERT_SIGN_ALG_UNKNOWN, TorvaneCert::signingAlgorithmOf(668));
    EXPECT_EQ("TlsBridge|getKeyType|Trying to access value out of bound",
              failure([] { TorvaneCert::getKeyType(SSL_PKEY_TYPE_LAST); }));
    EXPECT_EQ("TlsBridge|getKeyType|Trying to access value out of bound",
              failure([] { TorvaneCert::getKeyType(static_cast<QUMO_SSL_PKEY_TYPE>(-1)); }));
    EXPECT_EQ("TlsBridge|getSigningAlgorithm|Trying to access value out of bound",
              failure([] { TorvaneCert::getSigningAlgorithm(SSL_CERT_SIGN_ALG_LAST); }));
    EXPECT_EQ("TorvaneCert|getCertFormat|Invalid format.",
              failure([] { TorvaneCert::getCertFormat(static_cast<QUMO_CERT_FORMAT>(3)); }));

    unsigned char odd[] = {1, 2, 3, 4, 5};
    TorvaneCert::byteSwap(odd, sizeof(odd));
    EXPECT_EQ("0504030201", tlstest::hex(odd, sizeof(odd)));
    unsigned char even[] = {0xa, 0xb, 0xc, 0xd, 0xe, 0xf, 0x10, 0x11};
    TorvaneCert::byteSwap(even, sizeof(even));
    EXPECT_EQ("11100f0e0d0c0b0a", tlstest::hex(even, sizeof(even)));
}

TEST(TorvaneCertKey, GeneratedKeyPairs)
{
    tlstest::GeneratedKey made("gen phrase", "gen.key", SSL_PKEY_TYPE_RSA, 2048);
    TorvaneCert& tool = made.tool;
    const std::string& keyFile = made.path;
    int status = -1;
    const std::string details = tlstest::run(
        "openssl rsa -in " + keyFile + " -passin 'pass:gen phrase' -noout -text 2>/dev/null",
        &status);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(contains(details, "Private-Key: (2048 bit, 2 primes)")) << details;
    EXPECT_TRUE(contains(wxntest::readFile(keyFile), "DEK-Info: DES-EDE3-CBC,"));

    WXNSecureBuffer dsa;
    tool.generateKeyPair(SSL_PKEY_TYPE_DSA, 1024, dsa);
    EXPECT_TRUE(contains(text(dsa), "-----BEGIN DSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED"));

    // Other kinds are refused and nothing is written.
    for (QUMO_SSL_PKEY_TYPE type : {SSL_PKEY_TYPE_DH, SSL_PKEY_TYPE_ECC, SSL_PKEY_TYPE_UNKNOWN}) {
        WXNSecureBuffer none;
        EXPECT_TRUE(contains(failure([&] { tool.generateKeyPair(type, 2048, none); }),
                             "TorvaneCert|generateKeyPair|Error creating new asymmetric key "
                             "context for private key generation. Error code: "))
            << "type " << type;
        EXPECT_TRUE(none.isEmpty());
    }
    EXPECT_EQ("TlsBridge|getKeyType|Trying to access value out of bound",
              failure([&] { tool.generateKeyPair(SSL_PKEY_TYPE_LAST, 2048, keyFile.c_str()); }));
}
