// Recognition of the server's internal requests: the whole secret after the
// digest prefix, compared exactly, only from this machine's own addresses,
// and a per-installation secret when none is configured.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CimomTestSupport.h"
#include "InternalDigest.h"

namespace {

using qumo::InternalDigest;

TEST(InternalDigest, MatchesTheWholeSecretOnly)
{
    const WXNString secret("s3cretValue");
    struct Case {
        const char* credentials;
        bool expected;
    } cases[] = {
        {"Digest response=\"s3cretValue\"", true},
        {"Digest response=\"s3cretValue", true},
        {"dIGEST RESPONSE=\"s3cretValue\", nonce=\"x\"", true},
        {"Digest response=\"S3CRETVALUE\"", false},
        {"Digest response=\"s3cret\"", false},
        {"Digest response=\"s3cretValueX\"", false},
        {"Digest response=\"\"", false},
        {"Digest response=\"", false},
        {"Basic s3cretValue", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, InternalDigest::matches(c.credentials, secret)) << c.credentials;
    EXPECT_FALSE(InternalDigest::matches("Digest response=\"\"", WXNString()))
        << "an empty secret matches nothing";
}

TEST(InternalDigest, OnlyOwnAddressesCount)
{
    struct Case {
        const char* address;
        bool expected;
    } cases[] = {
        {"127.0.0.1", true},     {"127.1.2.3", true},        {"127.0.0.1:5988", true},
        {"::1", true},           {"[::1]:5989", true},       {"::ffff:127.0.0.1", true},
        {"203.0.113.5", false},  {"2001:db8::1", false},     {"", false},
        {"localhost", false},    {"not an address", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, InternalDigest::isOwnAddress(c.address)) << c.address;
}

TEST(InternalDigest, ServerChecksSecretAndSender)
{
    cimomtest::TestCimom::Parts parts;
    parts.internalDigest = WXNString(InternalDigest::PREFIX) + "abc123";
    cimomtest::TestCimom server(parts);
    struct Case {
        const char* credentials;
        const char* peer;
        bool expected;
    } cases[] = {
        {"Digest response=\"abc123\"", "127.0.0.1", true},
        {"DIGEST Response=\"abc123\"", "::1", true},
        {"Digest response=\"abc123\"", "203.0.113.5", false},
        {"Digest response=\"ABC123\"", "127.0.0.1", false},
        {"Digest response=\"abc\"", "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        WXNString credentials(c.credentials);
        EXPECT_EQ(c.expected, server.isMatchForInternalOrSystemDigest(&credentials, c.peer))
            << c.credentials << " from " << c.peer;
    }
    WXNString credentials("Digest response=\"abc123\"");
    EXPECT_FALSE(server.isMatchForInternalOrSystemDigest(&credentials))
        << "without the sender's address nothing is internal";
    EXPECT_FALSE(server.isMatchForInternalOrSystemDigest(nullptr, "127.0.0.1"));

    cimomtest::TestCimom::Parts none;
    cimomtest::TestCimom unset(none);
    EXPECT_FALSE(unset.isMatchForInternalOrSystemDigest(&credentials, "127.0.0.1"))
        << "no digest configured and no system digest";
}

TEST(InternalDigest, ConfiguredSecretWinsElseOneRandomSecretPerInstallation)
{
    char dirTemplate[] = "/tmp/qumo-digest-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dirTemplate));
    std::string base = std::string(dirTemplate) + "/";
    cimomtest::setSetting("QUMO", "BaseDir", base.c_str());

    WXNString first = InternalDigest::secret();
    ASSERT_EQ(64u, first.length());
    EXPECT_EQ(first, InternalDigest::secret()) << "read back, not made again";
    struct stat info;
    ASSERT_EQ(0, stat(InternalDigest::secretFilePath().data(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    EXPECT_EQ(WXNString(InternalDigest::PREFIX) + first, InternalDigest::credentialPrefix());

    cimomtest::setSetting("Digests", "internalDigest", "chosen");
    EXPECT_EQ(WXNString("chosen"), InternalDigest::secret());
    EXPECT_EQ(WXNString("Digest response=\"chosen"), InternalDigest::credentialPrefix());

    std::filesystem::remove_all(dirTemplate);
}

}  // namespace
