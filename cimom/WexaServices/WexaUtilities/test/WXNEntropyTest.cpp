// Random bytes and text digests drawn from OpenSSL.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "MsgDigest.h"
#include "WXNEntropy.h"
#include "WXNLog.h"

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
    }
    void TearDown() override { WXNLog::close(WXNLog::CIMOMLOG); }

    Recorder* recorder = nullptr;
};

// An entropy source whose generator could not be reached.
class NoGenerator : public WXNEntropy {
public:
    NoGenerator() { _generatorAvailable = false; }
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

TEST(WxnMsgDigest, UpperCaseHexSha256OfTheText)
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

TEST(WxnMsgDigest, GetDigestHandsOutIndependentCopies)
{
    qumo::crypto::MsgDigest digest{WXNString("abc")};
    WXNSmrPtr<WXNString> first = digest.getDigest();
    WXNSmrPtr<WXNString> second = digest.getDigest();
    EXPECT_NE(first.Get(), second.Get());
    first->toLower();
    EXPECT_EQ(std::string(second->data()),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

}  // namespace
