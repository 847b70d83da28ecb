// The roles-file fuzz target's seeds as unit inputs: each loaded as the
// roles file and as the authorization file through the security helper,
// with the answers for every role it defined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fuzz/RolesFiles.h"
#include "SecurityTestLog.h"
#include "WXNLog.h"

namespace {

typedef std::vector<std::string> Lines;

class RolesFuzzSeeds : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new sectest::RecordingLog(), "cimomlog.txt");
        rolesfuzz::settings();
    }
    static Lines run(const std::string& seed)
    {
        const std::string bytes = rolesfuzz::readAll(std::string(ROLES_SEEDS) + "/" + seed);
        EXPECT_FALSE(bytes.empty()) << seed;
        return rolesfuzz::exchange(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), QUMO_SHIPPED_CONFIG);
    }
};

// The shipped roles with the shipped grants, four resources per role.
Lines shipped()
{
    Lines out;
    for (const char* role : {"administrator", "manager", "monitor", "securityadministrator"}) {
        const std::string r = role;
        const bool admin = r == "administrator" || r == "securityadministrator";
        out.push_back(r + " root/vantor/qumo:CreateUser method: " + (admin ? "granted" : "refused"));
        out.push_back(r + " root/vantor/qumo:QUMO_Account class: refused");
        out.push_back(r + " interop:CIM_RegisteredProfile object: refused");
        out.push_back(r + " interop:CIM_RegisteredProfile.RegisteredName property: refused");
    }
    return out;
}

Lines twice(const Lines& first, const Lines& second)
{
    Lines out = first;
    out.push_back("--");
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

TEST_F(RolesFuzzSeeds, TheSeedsGiveTheirAnswers)
{
    // The shipped roles file read as grants grants nothing; the shipped
    // grants read as roles define none.
    Lines refusedAll;
    for (const std::string& line : shipped())
        refusedAll.push_back(line.substr(0, line.rfind(": ")) + ": refused");
    EXPECT_EQ(twice(shipped(), refusedAll), run("shipped_roles.xml"));
    EXPECT_EQ(twice(Lines{}, shipped()), run("shipped_acl.xml"));
    // A file cut short defines no role, and drops every grant.
    EXPECT_EQ(twice(Lines{}, refusedAll), run("cut_short.xml"));
    EXPECT_EQ(twice(Lines{}, refusedAll), run("no_roles.xml"));
    // Grants of an object reach its properties; a grant outside every
    // namespace, of an unknown role or of an unknown kind grants nothing.
    Lines objects = refusedAll;
    for (std::string& line : objects) {
        if (line.compare(0, 15, "monitor interop") == 0)
            line = line.substr(0, line.rfind(": ")) + ": granted";
    }
    EXPECT_EQ(twice(Lines{}, objects), run("every_kind.xml"));
    // A role named twice (in any case) is listed twice; an enumeration
    // value that is no number still defines the role.
    const Lines all = shipped();
    const Lines admin(all.begin(), all.begin() + 4);
    Lines doubled = admin;
    doubled.insert(doubled.end(), admin.begin(), admin.end());
    for (const char* line : {"viewer root/vantor/qumo:CreateUser method: refused",
                             "viewer root/vantor/qumo:QUMO_Account class: refused",
                             "viewer interop:CIM_RegisteredProfile object: refused",
                             "viewer interop:CIM_RegisteredProfile.RegisteredName property: refused"})
        doubled.push_back(line);
    EXPECT_EQ(twice(doubled, refusedAll), run("duplicate_roles.xml"));
}

}  // namespace
