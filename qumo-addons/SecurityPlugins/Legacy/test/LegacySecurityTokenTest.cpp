// The security token: the user named in its Basic credential, and no
// attributes.
#include "LegacySecurityToken.h"
#include "LegacyTestSupport.h"

namespace {

TEST(LegacySecurityToken, UserIdFromTheCredential)
{
    legacytest::install();
    struct Case {
        std::string decoded;
        const char* user;  // what getUserID leaves in "untouched"
    } cases[] = {
        {"bob:secret", "bob"},
        {"bob:pa:ss:word", "bob"},
        {"bob:", "bob"},
        {":secret", ""},
        {"no colon at all", "untouched"},
    };
    for (const Case& c : cases) {
        qumo::LegacySecurityToken token(legacytest::base64(c.decoded).c_str());
        WXNString user("untouched");
        token.getUserID(user);
        EXPECT_EQ(c.user, wxntest::str(user)) << c.decoded;
        EXPECT_EQ(legacytest::base64(c.decoded), wxntest::str(token.getUniqueIdentifier()));
    }
    qumo::LegacySecurityToken token("Ym9iOngK");
    WXNString value("kept");
    EXPECT_FALSE(token.getAttributeByName("anything", value));
    EXPECT_EQ("kept", wxntest::str(value));
    EXPECT_EQ("", wxntest::str(token.toString()));
    // Copies of the cache pointer share one map.
    token.getAuthorizationCache()->insert("k", true);
    EXPECT_TRUE(token.getAuthorizationCache()->contains("k"));
}

}  // namespace
