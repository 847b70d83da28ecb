// The login device tokens: one made for an account proves that account
// alone (in any letter case), until its lifetime ends; any change to its
// text, another key, a token from the future or of another form proves
// nothing; the server's own key is made from the installation key, and
// is neither that key nor a fixed one.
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
    const std::string token = str(tokens.issue("Admin"));
    ASSERT_EQ(2u + 10 + 1 + 32 + 1 + 64, token.size()) << token;
    EXPECT_EQ("1.", token.substr(0, 2));
    EXPECT_NE(token, str(tokens.issue("Admin"))) << "a nonce of its own";

    const LoginDeviceToken::Proof proof = tokens.verify(token.c_str(), "admin");
    ASSERT_TRUE(proof.valid());
    EXPECT_EQ(token.substr(13, 32), proof.nonce);
    EXPECT_TRUE(tokens.verify(token.c_str(), "ADMIN").valid());
    EXPECT_FALSE(tokens.verify(token.c_str(), "admin2").valid());
    EXPECT_FALSE(tokens.verify(token.c_str(), "").valid());
    const LoginDeviceToken other(key(2), [&] { return now; });
    EXPECT_FALSE(other.verify(token.c_str(), "admin").valid()) << "another key";

    EXPECT_FALSE(tokens.aging(proof));
    now += LoginDeviceToken::Lifetime / 2;
    EXPECT_TRUE(tokens.aging(proof));
    EXPECT_TRUE(tokens.verify(token.c_str(), "admin").valid());
    now += LoginDeviceToken::Lifetime / 2 - seconds(1);
    EXPECT_TRUE(tokens.verify(token.c_str(), "admin").valid());
    now += seconds(1);
    EXPECT_FALSE(tokens.verify(token.c_str(), "admin").valid()) << "expired";

    // One made a little ahead of this clock is taken; one far ahead is not.
    const system_clock::time_point then = now;
    now = then + std::chrono::minutes(1);
    const std::string ahead = str(tokens.issue("admin"));
    now = then;
    EXPECT_TRUE(tokens.verify(ahead.c_str(), "admin").valid());
    now = then + std::chrono::minutes(2);
    const std::string farAhead = str(tokens.issue("admin"));
    now = then;
    EXPECT_FALSE(tokens.verify(farAhead.c_str(), "admin").valid());
}

TEST(LoginDeviceToken, AnyOtherTextProvesNothing)
{
    const system_clock::time_point now = system_clock::time_point() + hours(24 * 365 * 50);
    const LoginDeviceToken tokens(key(1), [&] { return now; });
    const std::string token = str(tokens.issue("admin"));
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
        "1",
        "1." + issued + "." + nonce,
        "1." + issued + "." + nonce + "." + signature + ".",
        "1." + issued + "." + nonce + "." + signature + ".x",
        "2." + issued + "." + nonce + "." + signature,
        "01." + issued + "." + nonce + "." + signature,
        "1.0" + issued + "." + nonce + "." + signature,
        "1.+" + issued + "." + nonce + "." + signature,
        "1." + std::to_string(std::stoll(issued) + 1) + "." + nonce + "." + signature,
        "1." + issued + "." + nonce + "0." + signature,
        "1." + issued + "." + nonce.substr(1) + "." + signature,
        "1." + issued + "." + nonce + "." + upper,
        "1." + issued + "." + nonce + "." + signature.substr(1),
        "1." + issued + "." + nonce + "." + signature + "0",
        " " + token,
        token + " ",
        flipped,
        nonceChanged,
        token + std::string(LoginDeviceToken::MaxText, '0'),
        std::string(token.c_str(), 20) + std::string(1, '\0') + token.substr(21),
    };
    for (const std::string& c : cases)
        EXPECT_FALSE(tokens.verify(WXNString(c.data(), c.size()), "admin").valid()) << "\"" << c << "\"";
    EXPECT_TRUE(tokens.verify(token.c_str(), "admin").valid());
}

TEST(LoginDeviceToken, TheServersKeyComesFromTheInstallationKey)
{
    wxn_test::ScratchDir config;
    ::setenv("PELK_QUMO_DIR_CONFIG", config.path().c_str(), 1);
    const LoginDeviceToken& tokens = LoginDeviceToken::instance();
    ASSERT_TRUE(tokens.usable());
    const WXNString token = tokens.issue("admin");
    EXPECT_TRUE(tokens.verify(token, "admin").valid());
    // Neither the installation key itself nor a fixed key signs it.
    const std::string installation = wxntest::readFile(config.path() + "/qumo-installation.key");
    ASSERT_EQ(16u, installation.size());
    WXNKeyedDigest::Value raw{};
    std::copy(installation.begin(), installation.end(), raw.begin());
    EXPECT_FALSE(LoginDeviceToken(raw).verify(token, "admin").valid());
    EXPECT_FALSE(LoginDeviceToken(key(0)).verify(token, "admin").valid());
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
}

}  // namespace
