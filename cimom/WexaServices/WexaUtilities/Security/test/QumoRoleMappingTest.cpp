// The LDAP role-mapping file: its exact layout (golden file), entries under
// the defined roles and under roles no definition knows, XML escaping, the
// reader's rules, entry equality, and the writer's failures and file
// replacement.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "QumoRoleMappingHelper.h"
#include "RolesTestSupport.h"
#include "SecurityException.h"

namespace {

using qumo::QumoRoleMappingEntity;
using qumo::QumoRoleMappingEntityList;
using qumo::QumoRoleMappingHelper;
using rolestest::Lines;
using rolestest::describe;
using rolestest::parseMappings;
using wxntest::str;
typedef qumo::security::ILDAPRoleMappingEntity Entity;

rolestest::Installation* g_install = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override { g_install = new rolestest::Installation(false); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment());

const char ThreeRoles[] =
    "<DefinedRoles>"
    "<Role Name=\"Administrator\" Description=\"Full &amp; &quot;all&quot; rights\">"
    "<Enum Value=\"1\"/></Role>"
    "<Role Name=\"Monitor\" Description=\"Read only\"><Enum Value=\"2\"/></Role>"
    "<Role Name=\"Operator\"><Enum Value=\"3\"/></Role>"
    "</DefinedRoles>";

void defineRoles(const std::string& rolesFile)
{
    g_install->registrations().write("QumoRoles.xml", rolesFile);
    QumoSecurityHelper::getInstance()->initializeResourceAuthorizationLists();
}

WXNSmrPtr<QumoRoleMappingEntity> entity(const char* config, const char* authority,
                                        Entity::RoleMappingType type, const char* name,
                                        const char* role)
{
    return new QumoRoleMappingEntity(config, authority, type, name, role);
}

QumoRoleMappingEntityList listOf(std::initializer_list<WXNSmrPtr<QumoRoleMappingEntity> > entries)
{
    QumoRoleMappingEntityList list(new WXNValSlist<WXNSmrPtr<QumoRoleMappingEntity> >());
    for (const auto& e : entries)
        list->append(e);
    return list;
}

std::string goldenPath(const std::string& name)
{
    const char* build = getenv("QUMO_BUILD_DIR");
    return std::string(build ? build : ".") +
           "/source/cimom/WexaServices/WexaUtilities/Security/test/golden/" + name;
}

const std::string Header =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoRoleMapping>\n<QumoRoles>\n";
const std::string Footer = "</QumoRoles>\n</QumoRoleMapping>";

}  // namespace

TEST(WxnRoleMapping, WrittenFileMatchesTheGoldenLayout)
{
    defineRoles(ThreeRoles);
    const QumoRoleMappingEntityList list = listOf({
        entity("cfg1", "ldap.example", Entity::USER, "alice", "Administrator"),
        entity("cfg1", "ldap.example", Entity::GROUP, "admins & co", "administrator"),
        entity("cfg2", "corp", Entity::USER, "bob<x>", "monitor"),
        entity("cfg1", "ldap.example", Entity::GROUP, "viewers", "MONITOR"),
        // Roles no definition knows keep their entries, each under its own
        // role element, exactly as named.
        entity("cfg1", "ldap.example", Entity::USER, "carol", "auditor"),
        entity("cfg3", "corp", Entity::GROUP, "erin", "Auditor"),
        // Neither user nor group: the file has no place for it.
        entity("cfg1", "ldap.example", Entity::UNKNOWN, "dave", "monitor"),
    });
    QumoRoleMappingHelper().writeQumoRoleMappingsToFile(list);
    const std::string path = g_install->configPath("qumo-role-mapping.xml");
    const std::string written = wxntest::readFile(path);
    const std::string golden = wxntest::readFile(goldenPath("qumo-role-mapping.xml"));
    ASSERT_FALSE(golden.empty()) << "missing golden file";
    EXPECT_EQ(written, golden);
    EXPECT_EQ(str(QumoRoleMappingHelper().convertToXML(list)), golden);
    EXPECT_EQ(wxntest::listDir(g_install->config().path()),
              std::vector<std::string>{"qumo-role-mapping.xml"});

    // What was written reads back, the roles as the file names them.
    EXPECT_EQ(describe(parseMappings(written)),
              "user alice|cfg1|ldap.example|administrator;"
              "group admins & co|cfg1|ldap.example|administrator;"
              "user bob<x>|cfg2|corp|monitor;"
              "group viewers|cfg1|ldap.example|monitor;"
              "user carol|cfg1|ldap.example|auditor;"
              "group erin|cfg3|corp|Auditor");
}

TEST(WxnRoleMapping, LayoutEdgeCases)
{
    struct Case {
        const char* name;
        std::string roles;
        QumoRoleMappingEntityList entries;
        std::string expected;
    };
    const std::string monitorTag =
        "<QumoRole  name=\"monitor\" product=\"QUMO\" displayName=\"monitor\" description=\"\">\n";
    const Case cases[] = {
        {"one role, no entries",
         "<DefinedRoles><Role Name=\"Monitor\"><Enum Value=\"2\"/></Role></DefinedRoles>",
         listOf({}), Header + monitorTag + "<Users></Users><Groups></Groups></QumoRole>" + Footer},
        {"no roles: every entry but undefined ones missing", "<DefinedRoles/>", listOf({}),
         Header + Footer},
        {"a role defined twice gets the entry twice",
         "<DefinedRoles><Role Name=\"Monitor\"><Enum Value=\"2\"/></Role>"
         "<Role Name=\"monitor\"><Enum Value=\"5\"/></Role></DefinedRoles>",
         listOf({entity("c", "a", Entity::USER, "u", "Monitor")}),
         Header + monitorTag + "<Users><User>\n<Name>u</Name>\n<Config>c</Config><Authority>a"
                               "</Authority>\n</User>\n</Users><Groups></Groups></QumoRole>" +
             monitorTag + "<Users><User>\n<Name>u</Name>\n<Config>c</Config><Authority>a"
                          "</Authority>\n</User>\n</Users><Groups></Groups></QumoRole>" +
             Footer},
    };
    for (const Case& c : cases) {
        defineRoles(c.roles);
        EXPECT_EQ(str(QumoRoleMappingHelper().convertToXML(c.entries)), c.expected) << c.name;
    }

    // One helper serves one write: a second conversion repeats the first's entries.
    defineRoles("<DefinedRoles><Role Name=\"Monitor\"><Enum Value=\"2\"/></Role></DefinedRoles>");
    QumoRoleMappingHelper helper;
    const QumoRoleMappingEntityList one = listOf({entity("c", "a", Entity::GROUP, "g", "monitor")});
    helper.convertToXML(one);
    EXPECT_EQ(describe(parseMappings(str(helper.convertToXML(one)))),
              "group g|c|a|monitor;group g|c|a|monitor");
}

TEST(WxnRoleMapping, ReaderRules)
{
    struct Case {
        const char* name;
        const char* xml;
        const char* entries;
    };
    const Case cases[] = {
        {"type from the enclosing element",
         "<QumoRoleMapping><QumoRoles><QumoRole name=\"r\"><Groups><User><Name>u</Name></User>"
         "</Groups></QumoRole></QumoRoles></QumoRoleMapping>",
         "group u|||r"},
        {"role and type carry over; a role without name keeps the previous",
         "<M><QumoRole name=\"r1\"><Users><User><Name>a</Name></User></Users></QumoRole>"
         "<QumoRole><User><Name>b</Name></User></QumoRole></M>",
         "user a|||r1;user b|||r1"},
        {"an entry before any Users or Groups",
         "<M><User><Name>x</Name><Config>c</Config><Authority>au</Authority></User></M>",
         "unknown x|c|au|"},
        {"names in any case, values decoded",
         "<m><QUMOROLE NAME=\"R&amp;D\"><users><user><name> a &lt;b&gt; </name><CONFIG>c</CONFIG>"
         "<authority>x&amp;y</authority></user></users></QUMOROLE></m>",
         "user a <b>|c|x&y|R&D"},
        {"text outside an entry changes the entry read last",
         "<M><Users><User><Name>a</Name></User><Name>late</Name></Users></M>", "user late|||"},
        {"empty file", "<QumoRoleMapping/>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(parseMappings(c.xml)), c.entries) << c.name;

    // Text before any entry has no entry to go to and ends the parse.
    EXPECT_THROW(parseMappings("<M><Name>early</Name></M>"), WexaBaseException);
    EXPECT_THROW(parseMappings("<M><Users>"), WXNXMLError);
}

TEST(WxnRoleMapping, EntityEqualityAndText)
{
    const WXNSmrPtr<QumoRoleMappingEntity> base = entity("c", "a", Entity::USER, "n", "Role");
    struct Case {
        const char* name;
        WXNSmrPtr<QumoRoleMappingEntity> other;
        bool equal;
    };
    const Case cases[] = {
        {"same values", entity("c", "a", Entity::USER, "n", "Role"), true},
        {"role in other case", entity("c", "a", Entity::USER, "n", "ROLE"), true},
        {"name in other case", entity("c", "a", Entity::USER, "N", "Role"), false},
        {"config in other case", entity("C", "a", Entity::USER, "n", "Role"), false},
        {"authority in other case", entity("c", "A", Entity::USER, "n", "Role"), false},
        {"other type", entity("c", "a", Entity::GROUP, "n", "Role"), false},
        {"other role", entity("c", "a", Entity::USER, "n", "Roles"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(*base == *c.other, c.equal) << c.name;

    // Each construction takes the next identifier.
    QumoRoleMappingEntity first;
    QumoRoleMappingEntity second("c", "a", Entity::GROUP, "n", "r");
    EXPECT_EQ(second.getIdentifier(), first.getIdentifier() + 1);
    EXPECT_EQ(first.getMappingType(), Entity::UNKNOWN);

    first.setName("n&");
    first.setConfigName("c");
    first.setAuthorityName("a");
    EXPECT_EQ(str(first.convertToXML()),
              "<Name>n&amp;</Name>\n<Config>c</Config><Authority>a</Authority>\n");
    first.setMappingType(Entity::GROUP);
    EXPECT_EQ(str(first.convertToXML()),
              "<Group>\n<Name>n&amp;</Name>\n<Config>c</Config><Authority>a</Authority>\n</Group>\n");
}

TEST(WxnRoleMapping, WriterFailuresAndReplacement)
{
    defineRoles(ThreeRoles);
    const QumoRoleMappingEntityList list = listOf({entity("c", "a", Entity::USER, "u", "monitor")});
    g_install->takeLog();

    struct Case {
        const char* name;
        std::string path;
        int code;
        std::string message;
    };
    const std::string noDir = g_install->configPath("missing/qumo-role-mapping.xml");
    const Case cases[] = {
        {"empty path", "", 1, "Invalid role mapping file name path"},
        {"no such directory", noDir, 6, "Error opening role mapping file " + noDir},
    };
    for (const Case& c : cases) {
        try {
            QumoRoleMappingHelper().writeTheFileToLocalDisk(c.path.c_str(), "text");
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const qumo::security::SecurityException& e) {
            EXPECT_EQ(e.getCode(), c.code) << c.name;
            EXPECT_EQ(str(e.getMessage()), c.message) << c.name;
            EXPECT_EQ(str(e.getType()), "Security") << c.name;
            EXPECT_EQ(str(e.getWho()), "QumoRoleMappingHelper") << c.name;
            // The where text reaches clients in CIM errors: no source file.
            EXPECT_EQ(str(e.getWhere()), "QumoRoleMappingHelper") << c.name;
        }
        EXPECT_EQ(g_install->takeLog(), Lines{"QUMO|2|" + c.message}) << c.name;
    }

    // An unset configuration directory is an error, never a file under "/".
    const bool rootFileBefore = wxntest::exists("/qumo-role-mapping.xml");
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
    EXPECT_TRUE(QumoRoleMappingHelper::getRoleMappingFilePath().isNull());
    EXPECT_THROW(QumoRoleMappingHelper().writeQumoRoleMappingsToFile(list),
                 qumo::security::InvalidArgumentException);
    ::setenv("PELK_QUMO_DIR_CONFIG", "", 1);
    EXPECT_TRUE(QumoRoleMappingHelper::getRoleMappingFilePath().isNull());
    ::setenv("PELK_QUMO_DIR_CONFIG", g_install->config().path().c_str(), 1);
    EXPECT_EQ(wxntest::exists("/qumo-role-mapping.xml"), rootFileBefore);
    EXPECT_EQ(str(QumoRoleMappingHelper::getRoleMappingFilePath()),
              g_install->configPath("qumo-role-mapping.xml"));

    // The file is replaced whole: its mode stays and no temporary is left.
    const std::string path = g_install->configPath("qumo-role-mapping.xml");
    wxntest::writeFile(path, "old", 0640);
    QumoRoleMappingHelper().writeQumoRoleMappingsToFile(list);
    EXPECT_EQ(wxntest::fileMode(path), 0640);
    EXPECT_EQ(describe(parseMappings(wxntest::readFile(path))), "user u|c|a|monitor");
    EXPECT_EQ(wxntest::listDir(g_install->config().path()),
              std::vector<std::string>{"qumo-role-mapping.xml"});
}
