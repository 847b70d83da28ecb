// Enciphered line records: IV, then the cipher text of a 4-byte length
// header and the line; each record its own key stream; lines of 0 to 999
// characters; a bad header or a record that ends early holds nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>

#include "EncipheredFileByHand.h"
#include "Encrypt.h"
#include "InstallationKey.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "TlsAdapterStart.h"
#include "WXNEncryptString.h"
#include "WXNLog.h"
#include "../../test/wxn_test_util.h"

namespace {

using qumo::crypto::Encrypt;

sectest::RecordingLog* g_log = nullptr;
wxntest::TempDir* g_config = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_config = new wxntest::TempDir();
        ::setenv("PELK_QUMO_DIR_CONFIG", g_config->path().c_str(), 1);
        g_log = sectest::recordServerLogAndStartTlsAdapter();
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment());

std::string record(const WXNEncryptString& e)
{
    return e.buffer() == nullptr ? "<none>" : std::string(e.buffer(), e.length());
}

std::string line(const WXNEncryptString& e)
{
    return e.buffer() == nullptr ? "<none>" : std::string(e.buffer());
}

// What a record deciphers to, header included.
std::string opened(const std::string& sealed)
{
    return sectest::decipherBytes(
        wxntest::readFile(*g_config / qumo::crypto::InstallationKey::FileName), sealed);
}

// IV and cipher text of any bytes, as a record would be made.
std::string sealRaw(const std::string& clear)
{
    Encrypt e;
    uint32_t n = 0;
    char* out = e.EncryptData(reinterpret_cast<const unsigned char*>(clear.data()),
                              static_cast<uint32_t>(clear.size()), &n);
    std::string sealed(reinterpret_cast<const char*>(e.iv()), Encrypt::IVSize);
    sealed.append(out, n);
    Encrypt::ReleaseData(out, n);
    return sealed;
}

}  // namespace

TEST(WxnEncryptString, RecordsReadBackLineByLine)
{
    const WXNString abc("abc");
    const WXNEncryptString three(&abc);
    const std::string sealed = record(three);
    ASSERT_EQ(sealed.size(), Encrypt::IVSize + 7);
    EXPECT_EQ(opened(sealed), std::string("3\0\0\0abc", 7));

    const WXNEncryptString empty("");
    EXPECT_EQ(record(empty).size(), Encrypt::IVSize + 4);
    const std::string longest(999, 'x');
    const WXNEncryptString full(longest.c_str());
    EXPECT_EQ(opened(record(full)), "999" + std::string(1, '\0') + longest);

    // One after the other in one stream; each has its own IV.
    std::istringstream in(sealed + record(empty) + record(full) + sealed);
    const char* const expected[] = {"abc", "", longest.c_str(), "abc"};
    WXNEncryptString reused;
    for (const char* text : expected) {
        WXNEncryptString fresh;
        std::istringstream again(in.str().substr(static_cast<size_t>(in.tellg())));
        fresh.readAndDecryptLine(again);
        EXPECT_EQ(line(fresh), text);
        EXPECT_TRUE(reused.readAndDecryptLine(in)) << text;
        EXPECT_EQ(line(reused), text);
        EXPECT_EQ(reused.length(), std::string(text).size());
    }
    EXPECT_NE(record(WXNEncryptString("abc")).substr(0, 16), sealed.substr(0, 16));
    EXPECT_EQ(g_log->takeText(), "");
}

TEST(WxnEncryptString, LongLinesBadHeadersAndShortRecordsHoldNothing)
{
    WXNEncryptString tooLong(std::string(1000, 'y').c_str());
    EXPECT_EQ(record(tooLong), "<none>");
    EXPECT_EQ(tooLong.length(), 0u);
    EXPECT_EQ(g_log->takeText(), "WXNEncryptString|1|A line of 1000 characters is longer than 999 and is "
                         "not enciphered\n");

    const std::string good = record(WXNEncryptString("abc"));
    struct Case {
        const char* what;
        std::string bytes;
        bool logged;  // a bad header rather than a stream that ended
    } const cases[] = {
        {"four digits", sealRaw("1234abc"), true},
        {"no digit", sealRaw(std::string(4, '\0') + "abc"), true},
        {"not a digit", sealRaw(std::string("3x\0\0abc", 7)), true},
        {"another key's record", std::string(16, 'k') + good.substr(16), true},
        {"cut in the line", good.substr(0, good.size() - 1), false},
        {"cut in the header", good.substr(0, 18), false},
        {"cut in the IV", good.substr(0, 10), false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        WXNEncryptString e("held before");
        EXPECT_FALSE(e.readAndDecryptLine(in)) << c.what;
        EXPECT_EQ(record(e), "<none>") << c.what;
        EXPECT_EQ(e.length(), 0u) << c.what;
        const std::string log = g_log->takeText();
        EXPECT_EQ(log.find("The record header is not a length of 0 to 999 characters") !=
                      std::string::npos,
                  c.logged)
            << c.what << ": " << log;
    }
    // A header with leading zeros still reads.
    std::istringstream padded(sealRaw(std::string("02\0\0ab", 6)));
    WXNEncryptString e;
    EXPECT_TRUE(e.readAndDecryptLine(padded));
    EXPECT_EQ(line(e), "ab");
}

TEST(WxnEncryptString, ReadsLinesAndDelimitedTextFromAStream)
{
    std::istringstream text("first\r line\nsecond\n");
    WXNEncryptString e;
    e.readAndEncryptLine(text, "\r");
    EXPECT_EQ(opened(record(e)), std::string("10\0\0first line", 14));
    e.readAndEncryptLine(text, "\r");
    EXPECT_EQ(opened(record(e)), std::string("6\0\0\0second", 10));

    // Up to a delimiter: the text alone, without a header.
    std::istringstream fields("alpha,beta");
    e.readToDelim(fields, ",");
    EXPECT_EQ(record(e).size(), Encrypt::IVSize + 5);
    EXPECT_EQ(opened(record(e)), "alpha");
    e.readToDelim(fields, ",");
    EXPECT_EQ(opened(record(e)), "beta");
    EXPECT_EQ(g_log->takeText(), "");
}
