// Random bytes and text digests, drawn from the TLS adapter plug-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "MsgDigest.h"
#include "QumoConfigManager.h"
#include "SSLManager.h"
#include "WXNEntropy.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace {

typedef qumo::log::ILogDestination Dest;

class Recorder : public Dest {
public:
    struct Line {
        std::string source;
        Severity severity;
        std::string text;
    };
    void log(const char* providerName, Severity severity, uint32_t, const char* msg) override
    {
        lines.push_back({providerName ? providerName : "", severity, msg ? msg : ""});
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    int truncateFile() override { return 0; }

    std::vector<Line> lines;
};

class WxnEntropy : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = new Recorder();
        WXNLog::Initialize(WXNLog::CIMOMLOG, recorder, "cimomlog.txt");
        // The adapter reports its start in the security log as well, as the
        // server has it; that report is not what these tests look at.
        WXNLog::Initialize(WXNLog::SECURITYLOG, new Recorder(), "securitylog.txt");
        WXNSmrPtr<ISSLEntropy>(SSLManager::createEntropy(SSL_RAND_ALG_RANDOM));
        recorder->lines.clear();
    }
    void TearDown() override
    {
        WXNLog::close(WXNLog::CIMOMLOG);
        WXNLog::close(WXNLog::SECURITYLOG);
    }

    Recorder* recorder = nullptr;
};

// An entropy source whose random-data object could not be made.
class NoGenerator : public WXNEntropy {
public:
    NoGenerator() { rand = WXNSmrPtr<ISSLEntropy>(); }
};

TEST_F(WxnEntropy, GivesTheAskedNumberOfDistinctBytes)
{
    WXNEntropy source;
    for (WXNuint32 count : {1u, 8u, 32u, 1000u}) {
        WXNSecureBuffer a = source.entropy(count);
        EXPECT_EQ(a.size(), count);
    }
    // 32 random bytes repeating would mean no randomness at all.
    std::set<std::string> draws;
    for (int i = 0; i < 20; ++i) {
        WXNSecureBuffer b = source.entropy(32);
        draws.insert(std::string(reinterpret_cast<const char*>(b.buffer()), b.size()));
    }
    EXPECT_EQ(draws.size(), 20u);
    EXPECT_TRUE(source.entropy(0).isEmpty());
    EXPECT_TRUE(recorder->lines.empty());
}

TEST_F(WxnEntropy, MissingGeneratorLogsAtEachCallAndGivesNothing)
{
    NoGenerator source;
    EXPECT_TRUE(source.entropy(8).isEmpty());
    EXPECT_TRUE(source.entropy(16).isEmpty());
    ASSERT_EQ(recorder->lines.size(), 2u);
    for (const Recorder::Line& line : recorder->lines) {
        EXPECT_EQ(line.source, "WXNEntropy");
        EXPECT_EQ(line.severity, Dest::LOGSEV_ERROR);
        EXPECT_EQ(line.text, "Entropy object is NULL");
    }
}

TEST_F(WxnEntropy, MsgDigestIsUpperCaseHexSha256OfTheText)
{
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"131", "EECA91FD439B6D5E827E8FDA7FEE35046F2DEF93508637483F6BE8A2DF7A4392"},
        {"", ""},
    };
    for (const Case& c : cases) {
        qumo::crypto::MsgDigest digest{WXNString(c.text)};
        WXNSmrPtr<WXNString> text = digest.getDigest();
        EXPECT_EQ(std::string(text->data() ? text->data() : "", text->length()), c.digest)
            << "text '" << c.text << "'";
    }
}

TEST_F(WxnEntropy, MsgDigestHandsOutIndependentCopies)
{
    qumo::crypto::MsgDigest digest{WXNString("abc")};
    WXNSmrPtr<WXNString> first = digest.getDigest();
    WXNSmrPtr<WXNString> second = digest.getDigest();
    EXPECT_NE(first.Get(), second.Get());
    first->toLower();
    EXPECT_EQ(std::string(second->data()),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST_F(WxnEntropy, MsgDigestOfJoinedTextsAndReplacedInput)
{
    // SHA-256 of the five characters a:b:c.
    qumo::crypto::MsgDigest three{WXNString("a"), WXNString("b"), WXNString("c")};
    EXPECT_EQ(std::string(three.getDigest()->data()), "B0EE04F880C4FF4261479E2E7822B7410AEE4C7159F4185AD5B0D88A312B495E");
    qumo::crypto::MsgDigest one{WXNString("a:b:c")};
    qumo::crypto::MsgDigest two{WXNString("a"), WXNString("b:c")};
    EXPECT_EQ(std::string(two.getDigest()->data()), std::string(one.getDigest()->data()));

    qumo::crypto::MsgDigest replaced;
    EXPECT_EQ(replaced.getDigest()->length(), 0u);
    replaced.setDigest("x");
    replaced.setDigest("abc");
    EXPECT_EQ(std::string(replaced.getDigest()->data()),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

// Most processes that draw random data or digests (tools, tests) have no
// logs; the adapter must still start in them.
TEST(WxnEntropyWithoutLogs, RandomDataAndDigestsNeedNoLogs)
{
    WXNEntropy source;
    EXPECT_EQ(source.entropy(16).size(), 16u);
    qumo::crypto::MsgDigest digest{WXNString("abc")};
    EXPECT_EQ(std::string(digest.getDigest()->data()),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

// Without logs the adapter still takes its FIPS choice from the settings:
// asked for FIPS, it runs in FIPS mode or refuses to start (where OpenSSL's
// FIPS provider is not installed), never quietly without. A child process,
// so that the choice is made afresh.
TEST(WxnEntropyWithoutLogs, TheFipsSettingIsHonoured)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            QumoConfigManager::getInstance()->setBool("Security", "FIPSMode", true);
            int status = 1;
            try {
                status = SSLManager::isFIPSMode() ? 0 : 1;
            } catch (const WXNLog::LogException&) {
                status = 2;
            } catch (const WexaBaseException& e) {
                status = std::string(e.getMessage().data()).find("FIPS140") != std::string::npos
                             ? 0
                             : 3;
            }
            std::exit(status);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
