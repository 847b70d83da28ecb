// The plug-in as the TLS layer sees it: only its entry points exported, at
// VERS_1.0, and the entry points working through the loaded library.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "TlsBridgeEntryPoints.h"
#include "TlsTestSupport.h"
#include "wxn_test_util.h"

using tlstest::failure;

namespace {

std::string pluginPath()
{
    const char* build = std::getenv("QUMO_BUILD_DIR");
    return std::string(build != nullptr ? build : ".") + "/lib/libTlsBridge.so";
}

void* plugin()
{
    static void* handle = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <class F>
F entry(const char* name)
{
    return reinterpret_cast<F>(dlsym(plugin(), name));
}

}  // namespace

TEST(TlsBridgeExports, OnlyTheEntryPointsAtVers10)
{
    int status = -1;
    const std::string table = tlstest::run("nm -D --defined-only " + pluginPath(), &status);
    ASSERT_EQ(0, status) << table;
    std::set<std::string> names;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(line.rfind(' ') + 1);
        if (name != "VERS_1.0")  // the version's own definition
            names.insert(name);
    }
    const std::set<std::string> expected = {
        "CreateCert@@VERS_1.0",           "CreateCertificate@@VERS_1.0",
        "CreateCertificateFromFile@@VERS_1.0", "CreateCertificateStore@@VERS_1.0",
        "CreatePKCS12@@VERS_1.0",         "CreateDigest@@VERS_1.0",
        "CreateEntropy@@VERS_1.0",        "CreateSSL@@VERS_1.0",
        "CreateSymCipher@@VERS_1.0",      "Initialize@@VERS_1.0",
        "IsFIPSMode@@VERS_1.0"};
    EXPECT_EQ(expected, names) << table;
}

TEST(TlsBridgeExports, EntryPointsThroughTheLoadedPlugin)
{
    tlstest::useNormalToolkit();
    ASSERT_NE(nullptr, plugin()) << dlerror();
    InitializePtr initialize = entry<InitializePtr>("Initialize");
    IsFIPSModePtr isFIPSMode = entry<IsFIPSModePtr>("IsFIPSMode");
    ISSLDigestPtr createDigest = entry<ISSLDigestPtr>("CreateDigest");
    ISSLEntropyPtr createEntropy = entry<ISSLEntropyPtr>("CreateEntropy");
    ISSLSymCipherPtr createSymCipher = entry<ISSLSymCipherPtr>("CreateSymCipher");
    ISSLSSLPtr createSSL = entry<ISSLSSLPtr>("CreateSSL");
    ASSERT_TRUE(initialize && isFIPSMode && createDigest && createEntropy && createSymCipher &&
                createSSL);

    initialize(false);
    EXPECT_FALSE(isFIPSMode());
    // The choice is made once: a later Initialize changes nothing.
    initialize(true);
    EXPECT_FALSE(isFIPSMode());

    std::unique_ptr<ISSLDigest> digest(createDigest(SSL_DIG_ALG_SHA256));
    const WXNSecureBuffer abc = digest->generate(WXNSecureBuffer("abc", 3));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              tlstest::hex(abc.buffer(), abc.size()));
    EXPECT_EQ("TlsBridge|getTorvaneAlgorithm|Trying to access value out of bound",
              failure([&] { createDigest(SSL_DIG_ALG_LAST); }));
    EXPECT_EQ("TlsBridge|getAlgorithm|Trying to access value out of bound",
              failure([&] { createEntropy(SSL_RAND_ALG_LAST); }));
    EXPECT_EQ(16u, std::unique_ptr<ISSLEntropy>(createEntropy(SSL_RAND_ALG_RANDOM))->entropy(16).size());
    std::unique_ptr<ISSLSymCipher> cipher(createSymCipher(SSL_SYM_ALG_AES_128_OFB));
    cipher->createCipher();
    EXPECT_EQ(7u, cipher->encrypt(WXNSecureBuffer("plugged", 7)).size());
    std::unique_ptr<ISSLSSL> ssl(createSSL());
    EXPECT_EQ("TorvaneSSL|getVerifyResult|SSL object is NULL", failure([&] { ssl->getVerifyResult(); }));
}

TEST(TlsBridgeExports, CertificateFactoriesThroughTheLoadedPlugin)
{
    tlstest::useNormalToolkit();
    ASSERT_NE(nullptr, plugin()) << dlerror();
    ICertificatePtr createCertificate = entry<ICertificatePtr>("CreateCertificate");
    ICertificateFromFilePtr createFromFile =
        entry<ICertificateFromFilePtr>("CreateCertificateFromFile");
    ICertificateStorePtr createStore = entry<ICertificateStorePtr>("CreateCertificateStore");
    ASSERT_TRUE(createCertificate && createFromFile && createStore);

    wxntest::TempDir dir;
    const std::string pemFile = dir / "c.pem";
    int status = -1;
    tlstest::run("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=exported -keyout " +
                     pemFile + ".key -out " + pemFile + " 2>/dev/null",
                 &status);
    ASSERT_EQ(0, status);
    std::unique_ptr<ICert> fromFile(createFromFile(pemFile.c_str(), CERT_FORMAT_PEM));
    EXPECT_EQ("/CN=exported", std::string(fromFile->getIssuerName().buffer()));
    const std::string pem = wxntest::readFile(pemFile);
    std::unique_ptr<ICert> fromBuffer(createCertificate(
        WXNSecureBuffer(pem.data(), static_cast<uint32_t>(pem.size())), CERT_FORMAT_PEM));
    EXPECT_TRUE(fromBuffer->getSerialNumber() == fromFile->getSerialNumber());
    EXPECT_EQ(std::string("TorvaneCert|readCertificate|") + tlstest::PemRefusal,
              failure([&] { createCertificate(WXNSecureBuffer(), CERT_FORMAT_PEM); }));
    EXPECT_NE(nullptr, std::unique_ptr<ICertificateStore>(createStore()).get());

    // The certificate tool describes what the other factories read.
    ISSLCertPtr createCert = entry<ISSLCertPtr>("CreateCert");
    ASSERT_TRUE(createCert);
    std::unique_ptr<ISSLCert> tool(createCert());
    const WXNSecureBuffer pemData(pem.data(), static_cast<uint32_t>(pem.size()));
    EXPECT_TRUE(tool->doesCertificateExist(pemData));
    EXPECT_TRUE(tool->compareSubjectAndIssuerNames(pemData));
    EXPECT_TRUE(tool->verifyCertificateWithCAFile(pemFile.c_str(), pemFile.c_str()));

    ISSLPKCS12Ptr createPKCS12 = entry<ISSLPKCS12Ptr>("CreatePKCS12");
    ASSERT_TRUE(createPKCS12);
    std::unique_ptr<ISSLPKCS12> pkcs12(createPKCS12());
    WXNSecureBuffer certData, pkData;
    EXPECT_TRUE(tlstest::contains(
        failure([&] { pkcs12->readFromPKCS12(WXNSecureBuffer("x", 1), "pw", certData, pkData); }),
        "TorvanePKCS12|readFromPKCS12|Error reading PKCS12 data. Error code: "));
}
