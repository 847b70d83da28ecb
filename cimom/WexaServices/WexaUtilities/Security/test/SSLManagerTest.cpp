// The TLS adapter loader against a stand-in adapter that lacks most entry
// points: calls reach the adapter, missing entries are named, the adapter's
// own exceptions pass through and every factory call makes a new object.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "SSLManager.h"
#include "WexaBaseException.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

class WxnSSLManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* build = std::getenv("QUMO_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        std::string path = std::string(build) + "/lib/standin/libTlsBridge.so";
        standIn = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(standIn, nullptr) << dlerror();
    }
    void* standIn = nullptr;
};

TEST_F(WxnSSLManager, MissingEntryPointsAreNamed)
{
    struct Case {
        const char* who;
        const char* entry;
        void (*call)();
    };
    const Case cases[] = {
        {"createSSL", "CreateSSL", [] { SSLManager::createSSL(); }},
        {"createCert", "CreateCert", [] { SSLManager::createCert(); }},
        {"createCertificate", "CreateCertificate",
         [] { SSLManager::createCertificate(WXNSecureBuffer(), CERT_FORMAT_PEM); }},
        {"createCertificate", "CreateCertificateFromFile",
         [] { SSLManager::createCertificate(WXNString("x.pem"), CERT_FORMAT_PEM); }},
        {"createCertificateStore", "CreateCertificateStore",
         [] { SSLManager::createCertificateStore(); }},
        {"createPKCS12", "CreatePKCS12", [] { SSLManager::createPKCS12(); }},
        {"createDigest", "CreateDigest", [] { SSLManager::createDigest(SSL_DIG_ALG_SHA256); }},
        {"createSymCipher", "CreateSymCipher",
         [] { SSLManager::createSymCipher(SSL_SYM_ALG_AES_128_CBC); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.entry << ": no exception";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(str(e.getType()), "SSLManager") << c.entry;
            EXPECT_EQ(str(e.getWhere()), "QUMO") << c.entry;
            EXPECT_EQ(str(e.getWho()), c.who) << c.entry;
            EXPECT_EQ(str(e.getMessage()),
                      std::string("Could not find SSL library function: ") + c.entry)
                << c.entry;
            EXPECT_EQ(e.getCode(), -1) << c.entry;
        }
    }
}

TEST_F(WxnSSLManager, CallsReachTheAdapter)
{
    // The adapter keeps the first mode it is given.
    SSLManager::initialize(true);
    EXPECT_TRUE(SSLManager::isFIPSMode());
    SSLManager::initialize(false);
    EXPECT_TRUE(SSLManager::isFIPSMode());

    std::unique_ptr<ISSLEntropy> a(SSLManager::createEntropy(SSL_RAND_ALG_RANDOM));
    std::unique_ptr<ISSLEntropy> b(SSLManager::createEntropy(SSL_RAND_ALG_RANDOM));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a.get(), b.get());
    WXNSecureBuffer bytes = a->entropy(4);
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes.buffer()[3], 3);
}

TEST_F(WxnSSLManager, AdapterExceptionsPassThrough)
{
    try {
        SSLManager::createEntropy(SSL_RAND_ALG_LAST);
        ADD_FAILURE() << "no exception";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(str(e.getType()), "TlsBridge");
        EXPECT_EQ(str(e.getMessage()), "Trying to access value out of bound");
    }
}

}  // namespace
