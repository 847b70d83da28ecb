// The TLS adapter loader with the real TLS adapter plug-in: it loads by its
// base name, hands the FIPS flag on, and its factories make working,
// distinct objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SSLManager.h"
#include "SecurityTestLog.h"
#include "WexaBaseException.h"

namespace {

std::string hex(const WXNSecureBuffer& b)
{
    static const char Digits[] = "0123456789abcdef";
    std::string out;
    for (uint32_t i = 0; i < b.size(); ++i) {
        out += Digits[b.buffer()[i] >> 4];
        out += Digits[b.buffer()[i] & 15];
    }
    return out;
}

class WxnSSLManagerAdapter : public ::testing::Test {
protected:
    void SetUp() override { sectest::recordServerAndSecurityLogs(server, security); }
    void TearDown() override
    {
        WXNLog::close(WXNLog::CIMOMLOG);
        WXNLog::close(WXNLog::SECURITYLOG);
    }
    sectest::RecordingLog* server = nullptr;
    sectest::RecordingLog* security = nullptr;
};

}  // namespace

TEST_F(WxnSSLManagerAdapter, FactoriesMakeWorkingObjects)
{
    // Not in FIPS 140 mode: the flag is handed on and kept.
    SSLManager::initialize(false);
    EXPECT_FALSE(SSLManager::isFIPSMode());

    std::unique_ptr<ISSLDigest> sha256(SSLManager::createDigest(SSL_DIG_ALG_SHA256));
    std::unique_ptr<ISSLDigest> other(SSLManager::createDigest(SSL_DIG_ALG_SHA256));
    ASSERT_NE(nullptr, sha256);
    EXPECT_NE(sha256.get(), other.get());
    EXPECT_EQ(32u, sha256->getLength());
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              hex(sha256->generate(WXNSecureBuffer("abc", 3))));

    std::unique_ptr<ISSLEntropy> random(SSLManager::createEntropy(SSL_RAND_ALG_RANDOM));
    ASSERT_NE(nullptr, random);
    EXPECT_EQ(24u, random->entropy(24).size());

    std::unique_ptr<ISSLSymCipher> aes(SSLManager::createSymCipher(SSL_SYM_ALG_AES_256_CBC));
    ASSERT_NE(nullptr, aes);
    EXPECT_EQ(32u, aes->getKeySize());

    std::unique_ptr<ISSLSSL> tls(SSLManager::createSSL());
    ASSERT_NE(nullptr, tls);
}

TEST_F(WxnSSLManagerAdapter, AdapterFailuresPassThroughUnchanged)
{
    try {
        delete SSLManager::createDigest(SSL_DIG_ALG_LAST);
        ADD_FAILURE() << "no exception";
    } catch (const WexaBaseException& e) {
        EXPECT_NE("SSLManager", std::string(e.getType().data()));
        EXPECT_EQ(-1, e.getCode());
    }
}
