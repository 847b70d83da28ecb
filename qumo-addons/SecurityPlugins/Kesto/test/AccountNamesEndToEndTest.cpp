// New account names under either security manager, against the real
// server on the shipped configuration, through the management call and
// CIM-XML (the toolkit manager's test provider), with curl and wbemcli:
// Unicode's own checks (UTS #39's identifier profile and confusable
// skeletons, the first collation level) refuse a name that passes for
// another or shows what it does not hold, alike under both managers, and
// the security log escapes a right-to-left override in a name as it
// escapes control characters.
#include <gtest/gtest.h>

#include <string>

#include "SetupWebTestServer.h"

namespace {

using servertest::contains;
using setuptest::SetupServer;

struct Answer {
    int status = 0;
    std::string body;
};

Answer manage(const SetupServer& s, const std::string& call, const std::string& fields)
{
    wxn_test::ScratchDir scratch;
    const std::string body = scratch.path() + "/body";
    Answer a;
    a.status = std::atoi(servertest::run("curl -s -k --max-time 60 -o " + servertest::quoted(body) + " -w '%{http_code}' -u " +
                                         servertest::quoted("admin:" + s.adminPassword) + " --data-raw " +
                                         servertest::quoted(fields) + " " +
                                         servertest::quoted(s.base() + "/management/" + call) + " 2>/dev/null")
                             .c_str());
    a.body = wxn_test::readFile(body);
    return a;
}

Answer addUser(const SetupServer& s, const std::string& name)
{
    return manage(s, "addUser", "Username=" + name + "&Password=Made-e2e-Pass-1234&Role=monitor&PasswordNeverExpires=true");
}

std::string createOverCimXml(const SetupServer& s, const std::string& name)
{
    return servertest::run("timeout 30 wbemcli cm " +
                           servertest::quoted("http://admin:" + s.adminPassword + "@127.0.0.1:" +
                                              std::to_string(s.httpPort) + "/root/kestotest:KTU_Admin.Id=\"users\"") +
                           " " + servertest::quoted("CreateUser.Name=" + name + ",Password=Made-e2e-Pass-1234,Role=monitor") +
                           " 2>&1");
}

void installUserProvider(const std::string& conf)
{
    const std::string dir = servertest::buildDir() + "/source/qumo-addons/SecurityPlugins/Kesto/test/provider/";
    for (const char* file : {"KestoTestUserProvider_prg.xml", "KestoTestUserProvider_Roles.xml"})
        servertest::writeFile(conf + "/../providers/" + file, wxn_test::readFile(dir + file));
}

const char AnotherWay[] = " written another way (names that differ only in letter case or in the form of their "
                          "letters are one): choose another name.";
const char Made[] = ", which a name may not hold: give one of letters, digits and . _ - @.";

}  // namespace

TEST(AccountNamesEndToEnd, UnicodesChecksRefuseANameThatPassesForAnotherUnderEitherManager)
{
    for (const bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "legacy_security" : "kesto_security");
        SetupServer s(legacy ? "legacy_security" : "kesto_security", installUserProvider);
        ASSERT_TRUE(s.started) << s.diagnostics();
        for (const char* name : {"sec", "info", "mary"})
            ASSERT_EQ(200, addUser(s, name).status) << name;
        const auto taken = [&](const std::string& name, const std::string& other) {
            return (legacy ? std::string("The specified user already exists. The name \"")
                           : std::string("Create user failed: the name \"")) +
                   name + "\" is that of the user \"" + other + "\"" + AnotherWay;
        };
        const auto firstLetter = [&](const std::string& name, const std::string& other) {
            return legacy ? std::string("The username is invalid. The name \"") + name +
                                "\" does not begin with a letter from a to z: begin it with one."
                          : taken(name, other);
        };
        const struct {
            std::string name;
            std::string reason;
        } cases[] = {
            // n and a combining acute; the one character; another accent.
            {"admin\xcc\x81", taken("admin\xcc\x81", "admin")},
            {"admi\xc5\x84", taken("admi\xc5\x84", "admin")},
            {"adm\xc3\xadn", taken("adm\xc3\xadn", "admin")},
            {"rnary", taken("rnary", "mary")},
            {"\xc4\xb0nfo", firstLetter("\xc4\xb0nfo", "info")},
            // ѕес, all Cyrillic.
            {"\xd1\x95\xd0\xb5\xd1\x81", firstLetter("\xd1\x95\xd0\xb5\xd1\x81", "sec")},
            {"secure", ""},
            {"\xe3\x85\xa4", std::string("The name \"\xe3\x85\xa4\" holds \"\xe3\x85\xa4\" (U+3164)" + std::string(Made))},
            {"a\xef\xac\x80", std::string("The name \"a\xef\xac\x80\" holds \"\xef\xac\x80\" (U+FB00)" + std::string(Made))},
            {"ad\xe2\x80\xaemin", std::string("The name \"ad\xe2\x80\xaemin\" holds the character U+202E" + std::string(Made))},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Answer a = addUser(s, c.name);
            if (c.reason.empty()) {
                EXPECT_EQ(200, a.status) << a.body;
                continue;
            }
            EXPECT_EQ(400, a.status);
            EXPECT_EQ("Error: Add User Operation Failed\n\nReason: " + c.reason + "\n", a.body) << a.body;
        }
        EXPECT_EQ("*\n* wbemcli: Cim: (1) CIM_ERR_FAILED: A general error occurred that is not covered by a more "
                  "specific error code. (" + taken("admin\xcc\x81", "admin") + ")\n*\n",
                  createOverCimXml(s, "admin\xcc\x81"));
        EXPECT_EQ(legacy ? "admin\nsec\ninfo\nmary\nsecure\n" : "admin\ninfo\nmary\nsec\nsecure\n",
                  manage(s, "listUsers", "").body);

        // The override reaches the security log escaped, as a control byte
        // is, never whole.
        const std::string log = wxn_test::readFile(s.run + "/logs/securitylog.txt");
        EXPECT_FALSE(contains(log, "\xe2\x80\xae")) << log;
        if (legacy) {
            EXPECT_TRUE(contains(log, "ad\\xe2\\x80\\xaemin")) << log;
        }
        EXPECT_EQ(4, s.server().terminate()) << s.diagnostics();
    }
}
