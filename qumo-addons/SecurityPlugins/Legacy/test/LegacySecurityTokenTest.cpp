// The security token: the user named in its Basic credential, also given
// as an attribute, and the account's role as the other.
#include "LegacySecurityToken.h"
#include "LegacyTestSupport.h"

namespace {

TEST(LegacySecurityToken, UserIdFromTheCredential)
{
    legacytest::install();
    struct Case {
        std::string decoded;
        const char* user;       // what getUserID leaves in "untouched"
        const char* attribute;  // what the user-name attribute leaves in "kept"
    } cases[] = {
        {"bob:secret", "bob", "bob"},
        {"bob:pa:ss:word", "bob", "bob"},
        {"bob:", "bob", "bob"},
        {":secret", "", "kept"},
        {"no colon at all", "untouched", "kept"},
    };
    for (const Case& c : cases) {
        qumo::LegacySecurityToken token(legacytest::base64(c.decoded).c_str());
        WXNString user("untouched");
        token.getUserID(user);
        EXPECT_EQ(c.user, wxntest::str(user)) << c.decoded;
        EXPECT_EQ(legacytest::base64(c.decoded), wxntest::str(token.getUniqueIdentifier()));
        WXNString value("kept");
        EXPECT_EQ(std::string(c.attribute) != "kept",
                  token.getAttributeByName("qumo::security::userName", value))
            << c.decoded;
        EXPECT_EQ(c.attribute, wxntest::str(value)) << c.decoded;
    }
    qumo::LegacySecurityToken token(legacytest::base64("bob:x").c_str());
    for (const char* other : {"anything", "qumo::security::username", "username", ""}) {
        WXNString value("kept");
        EXPECT_FALSE(token.getAttributeByName(other, value)) << other;
        EXPECT_EQ("kept", wxntest::str(value)) << other;
    }
    // Made without a role, it names none; with one, that one.
    WXNString role("kept");
    EXPECT_FALSE(token.getAttributeByName("qumo::security::userRole", role));
    EXPECT_EQ("kept", wxntest::str(role));
    qumo::LegacySecurityToken withRole(legacytest::base64("bob:x").c_str(), "monitor");
    EXPECT_TRUE(withRole.getAttributeByName("qumo::security::userRole", role));
    EXPECT_EQ("monitor", wxntest::str(role));
    EXPECT_EQ("", wxntest::str(token.toString()));
    // Copies of the cache pointer share one map.
    token.getAuthorizationCache()->insert("k", true);
    EXPECT_TRUE(token.getAuthorizationCache()->contains("k"));
}

}  // namespace
