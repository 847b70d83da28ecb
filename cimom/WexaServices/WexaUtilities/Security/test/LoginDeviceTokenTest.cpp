// The login device tokens: one made for an account proves that account
// alone (in any letter case), in the account's generation alone, until its
// lifetime ends; any change to its text, another key, a token from the
// future or of another form (the first version's too) proves nothing; the
// server's own key is made from the installation key, and is neither that
// key nor a fixed one.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "LoginDeviceToken.h"
#include "../../test/wxn_child_process.h"
#include "../../test/wxn_test_util.h"

namespace {

using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::system_clock;
using wxntest::str;

// An account's generation as a security manager gives it.
const char Generation[] = "8d3f0a6c2b1e4f5a9c7d6e5f4a3b2c1d";

WXNKeyedDigest::Value key(unsigned char fill)
{
    WXNKeyedDigest::Value k;
    k.fill(fill);
    return k;
}

TEST(LoginDeviceToken, ProvesItsAccountAloneUntilItsLifetimeEnds)
{
    system_clock::time_point now = system_clock::time_point() + hours(24 * 365 * 50);
    const LoginDeviceToken tokens(key(1), [&] { return now; });
    ASSERT_TRUE(tokens.usable());
    const std::string token = str(tokens.issue("Admin", Generation));
    ASSERT_EQ(2u + 10 + 1 + 32 + 1 + 64, token.size()) << token;
    EXPECT_EQ("2.", token.substr(0, 2));
    EXPECT_NE(token, str(tokens.issue("Admin", Generation))) << "a nonce of its own";

    const LoginDeviceToken::Proof proof = tokens.verify(token.c_str(), "admin", Generation);
    ASSERT_TRUE(proof.valid());
    EXPECT_EQ(token.substr(13, 32), proof.nonce);
    EXPECT_TRUE(tokens.verify(token.c_str(), "ADMIN", Generation).valid());
    EXPECT_FALSE(tokens.verify(token.c_str(), "admin2", Generation).valid());
    EXPECT_FALSE(tokens.verify(token.c_str(), "", Generation).valid());
    const LoginDeviceToken other(key(2), [&] { return now; });
    EXPECT_FALSE(other.verify(token.c_str(), "admin", Generation).valid()) << "another key";
    // The account's password set again, or the account made again.
    EXPECT_FALSE(tokens.verify(token.c_str(), "admin", "0f1e2d3c4b5a69788796a5b4c3d2e1f1").valid());
    EXPECT_FALSE(tokens.verify(token.c_str(), "admin", "").valid()) << "an account of no known generation";
    EXPECT_TRUE(str(tokens.issue("admin", "")).empty()) << "an account of no known generation";

    EXPECT_FALSE(tokens.aging(proof));
    now += LoginDeviceToken::Lifetime / 2;
    EXPECT_TRUE(tokens.aging(proof));
    EXPECT_TRUE(tokens.verify(token.c_str(), "admin", Generation).valid());
    now += LoginDeviceToken::Lifetime / 2 - seconds(1);
    EXPECT_TRUE(tokens.verify(token.c_str(), "admin", Generation).valid());
    now += seconds(1);
    EXPECT_FALSE(tokens.verify(token.c_str(), "admin", Generation).valid()) << "expired";

    // One made a little ahead of this clock is taken; one far ahead is not.
    const system_clock::time_point then = now;
    now = then + std::chrono::minutes(1);
    const std::string ahead = str(tokens.issue("admin", Generation));
    now = then;
    EXPECT_TRUE(tokens.verify(ahead.c_str(), "admin", Generation).valid());
    now = then + std::chrono::minutes(2);
    const std::string farAhead = str(tokens.issue("admin", Generation));
    now = then;
    EXPECT_FALSE(tokens.verify(farAhead.c_str(), "admin", Generation).valid());
}

TEST(LoginDeviceToken, AnyOtherTextProvesNothing)
{
    const system_clock::time_point now = system_clock::time_point() + hours(24 * 365 * 50);
    const LoginDeviceToken tokens(key(1), [&] { return now; });
    const std::string token = str(tokens.issue("admin", Generation));
    const std::string issued = token.substr(2, 10);
    const std::string nonce = token.substr(13, 32);
    const std::string signature = token.substr(46);
    std::string upper = signature;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string flipped = token;
    flipped[token.size() - 1] = flipped.back() == '0' ? '1' : '0';
    std::string nonceChanged = token;
    nonceChanged[13] = nonceChanged[13] == 'a' ? 'b' : 'a';
    const std::string cases[] = {
        "",
        ".",
        "...",
        "2",
        "2." + issued + "." + nonce,
        "2." + issued + "." + nonce + "." + signature + ".",
        "2." + issued + "." + nonce + "." + signature + ".x",
        "1." + issued + "." + nonce + "." + signature,
        "3." + issued + "." + nonce + "." + signature,
        "02." + issued + "." + nonce + "." + signature,
        "2.0" + issued + "." + nonce + "." + signature,
        "2.+" + issued + "." + nonce + "." + signature,
        "2." + std::to_string(std::stoll(issued) + 1) + "." + nonce + "." + signature,
        "2." + issued + "." + nonce + "0." + signature,
        "2." + issued + "." + nonce.substr(1) + "." + signature,
        "2." + issued + "." + nonce + "." + upper,
        "2." + issued + "." + nonce + "." + signature.substr(1),
        "2." + issued + "." + nonce + "." + signature + "0",
        " " + token,
        token + " ",
        flipped,
        nonceChanged,
        token + std::string(LoginDeviceToken::MaxText, '0'),
        std::string(token.c_str(), 20) + std::string(1, '\0') + token.substr(21),
    };
    for (const std::string& c : cases)
        EXPECT_FALSE(tokens.verify(WXNString(c.data(), c.size()), "admin", Generation).valid()) << "\"" << c << "\"";
    EXPECT_TRUE(tokens.verify(token.c_str(), "admin", Generation).valid());
}

TEST(LoginDeviceToken, TheServersKeyComesFromTheInstallationKey)
{
    wxn_test::ScratchDir config;
    ::setenv("PELK_QUMO_DIR_CONFIG", config.path().c_str(), 1);
    const LoginDeviceToken& tokens = LoginDeviceToken::instance();
    ASSERT_TRUE(tokens.usable());
    const WXNString token = tokens.issue("admin", Generation);
    EXPECT_TRUE(tokens.verify(token, "admin", Generation).valid());
    // Neither the installation key itself nor a fixed key signs it.
    const std::string installation = wxntest::readFile(config.path() + "/qumo-installation.key");
    ASSERT_EQ(16u, installation.size());
    WXNKeyedDigest::Value raw{};
    std::copy(installation.begin(), installation.end(), raw.begin());
    EXPECT_FALSE(LoginDeviceToken(raw).verify(token, "admin", Generation).valid());
    EXPECT_FALSE(LoginDeviceToken(key(0)).verify(token, "admin", Generation).valid());
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
}

}  // namespace
