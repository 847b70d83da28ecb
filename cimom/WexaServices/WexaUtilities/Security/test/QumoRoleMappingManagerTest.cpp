// The role-mapping manager over an existing file: read once in file order,
// role lookups for a user and the user's groups, and changes that rewrite
// the whole file, keeping entries whose role no definition knows.
#include <gtest/gtest.h>

#include <string>

#include "QumoRoleMappingManager.h"
#include "RolesTestSupport.h"
#include "SecurityException.h"

namespace {

using qumo::QumoRoleMappingEntity;
using qumo::QumoRoleMappingEntityList;
using qumo::QumoRoleMappingManager;
using rolestest::Lines;
using rolestest::describe;
using wxntest::str;
typedef qumo::security::ILDAPRoleMappingEntity Entity;
typedef WXNSmrPtr<WXNValSlist<WXNString> > Names;

rolestest::Installation* g_install = nullptr;

const char InitialFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoRoleMapping>\n<QumoRoles>\n"
    "<QumoRole name=\"administrator\"><Users><User><Name>Alice</Name><Config>cfg</Config>"
    "<Authority>corp</Authority></User></Users><Groups><Group><Name>Admins</Name><Config>cfg"
    "</Config><Authority>corp</Authority></Group></Groups></QumoRole>\n"
    "<QumoRole name=\"monitor\"><Users><User><Name>alice</Name><Config>other</Config>"
    "<Authority>corp</Authority></User><User><Name>bob</Name><Config>cfg</Config>"
    "<Authority>CORP</Authority></User></Users><Groups><Group><Name>admins</Name><Config>cfg"
    "</Config><Authority>corp</Authority></Group></Groups></QumoRole>\n"
    "<QumoRole name=\"retired\"><Users><User><Name>carol</Name><Config>cfg</Config>"
    "<Authority>corp</Authority></User></Users><Groups></Groups></QumoRole>\n"
    "</QumoRoles>\n</QumoRoleMapping>";

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_install = new rolestest::Installation(false);
        g_install->registrations().write(
            "QumoRoles.xml", "<DefinedRoles><Role Name=\"Administrator\"><Enum Value=\"1\"/></Role>"
                             "<Role Name=\"Monitor\"><Enum Value=\"2\"/></Role>"
                             "<Role Name=\"Operator\"><Enum Value=\"3\"/></Role></DefinedRoles>");
        QumoSecurityHelper::getInstance()->initializeResourceAuthorizationLists();
        g_install->config().write("qumo-role-mapping.xml", InitialFile);
        g_install->takeLog();
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment());

QumoRoleMappingManager& manager()
{
    return *QumoRoleMappingManager::getInstance();
}

std::string mappingFile()
{
    return wxntest::readFile(g_install->configPath("qumo-role-mapping.xml"));
}

// The entries as the file on disk holds them.
std::string fileEntries()
{
    return describe(rolestest::parseMappings(mappingFile()));
}

std::string join(const Names& names)
{
    std::string out;
    WXNValSlistIterator<WXNString> it(*names);
    while (it())
        out += (out.empty() ? "" : ",") + str(it.key());
    return out;
}

Names names(std::initializer_list<const char*> items)
{
    Names list(new WXNValSlist<WXNString>());
    for (const char* item : items)
        list->append(item);
    return list;
}

uint32_t idOf(const char* name)
{
    WXNValSlistIterator<WXNSmrPtr<QumoRoleMappingEntity> > it(*manager().listLDAPRoleMapping());
    while (it()) {
        WXNString n;
        it.key()->getName(n);
        if (str(n) == name)
            return it.key()->getIdentifier();
    }
    ADD_FAILURE() << "no entry " << name;
    return 0;
}

// "code|message" of the security exception f raises.
template <class F>
std::string failure(F f)
{
    try {
        f();
    } catch (const qumo::security::SecurityException& e) {
        EXPECT_EQ(str(e.getWho()), "QumoRoleMappingManager");
        return std::to_string(e.getCode()) + "|" + str(e.getMessage());
    }
    return "<no exception>";
}

const char InitialEntries[] =
    "user Alice|cfg|corp|administrator;group Admins|cfg|corp|administrator;"
    "user alice|other|corp|monitor;user bob|cfg|CORP|monitor;group admins|cfg|corp|monitor;"
    "user carol|cfg|corp|retired";

}  // namespace

TEST(WxnRoleMappingManager, ReadsTheFileOnceAndLooksUpRoles)
{
    QumoRoleMappingManager* first = QumoRoleMappingManager::getInstance();
    EXPECT_EQ(first, QumoRoleMappingManager::getInstance());
    const QumoRoleMappingEntityList list = manager().listLDAPRoleMapping();
    EXPECT_EQ(list.Get(), manager().listLDAPRoleMapping().Get()) << "shared, not copied";
    EXPECT_EQ(describe(list), InitialEntries);
    for (uint64_t i = 1; i < list->entries(); ++i)
        EXPECT_EQ(list->at(i)->getIdentifier(), list->at(i - 1)->getIdentifier() + 1);
    EXPECT_EQ(g_install->takeLog(), Lines{});

    struct Case {
        const char* authority;
        const char* user;
        Names groups;
        const char* roles;
    };
    const Case cases[] = {
        // Users and groups in any case, each match counted, in list order.
        {"corp", "ALICE", names({"ADMINS", "admins", "x"}),
         "administrator,administrator,administrator,monitor,monitor,monitor"},
        // The authority's letter case counts; the configuration does not.
        {"CORP", "bob", names({}), "monitor"},
        {"corp", "bob", names({}), ""},
        // A role no definition knows is still a role.
        {"corp", "carol", names({}), "retired"},
        {"nowhere", "alice", Names(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(join(manager().getQumoRolesFor(c.authority, c.user, c.groups)), c.roles)
            << c.authority << " " << c.user;
    EXPECT_THROW(manager().getQumoRolesFor("corp", "nobody", Names()), WexaBaseException);

    EXPECT_FALSE(manager().hasRoleMappingEntity(WXNSmrPtr<QumoRoleMappingEntity>()));
    EXPECT_TRUE(manager().hasRoleMappingEntity(
        new QumoRoleMappingEntity("cfg", "CORP", Entity::USER, "bob", "MONITOR")));
    EXPECT_FALSE(manager().hasRoleMappingEntity(
        new QumoRoleMappingEntity("cfg", "corp", Entity::USER, "bob", "monitor")));

    testing::internal::CaptureStdout();
    manager().display();
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown.find("\nName: Alice\nAuthority Name: corp\nQUMO Role: administrator\n"
                         "Mapping Type: User Mapping\n\nName: Admins\n"),
              0u)
        << shown;
    EXPECT_NE(shown.find("\nName: carol\nAuthority Name: corp\nQUMO Role: retired\n"
                         "Mapping Type: User Mapping\n"),
              std::string::npos);
    EXPECT_NE(shown.find("\nName: Admins\nAuthority Name: corp\nQUMO Role: administrator\n"
                         "Mapping Type: Group Mapping\n"),
              std::string::npos);
}

TEST(WxnRoleMappingManager, ChangesRewriteTheWholeFile)
{
    const std::string initial = mappingFile();
    const std::string initialEntries = describe(manager().listLDAPRoleMapping());
    ASSERT_EQ(initialEntries, InitialEntries);

    // Equal but for the role's letter case: a duplicate; nothing changes.
    EXPECT_EQ(failure([] {
                  manager().addLDAPRoleMapping("cfg", "corp", Entity::USER, "Alice", "ADMINISTRATOR");
              }),
              "11|Role Mapping Entity already exists.");
    EXPECT_EQ(g_install->takeLog(), Lines{"QUMO|2|Role Mapping Entity already exists."});
    EXPECT_EQ(mappingFile(), initial);

    // Unknown identifiers change nothing either.
    EXPECT_EQ(failure([] { manager().updateLDAPRoleMapping(999999, "a", Entity::USER, "n", "r"); }),
              "6|Cannot find ldap role mapping entity with id 999999");
    EXPECT_EQ(failure([] { manager().deleteLDAPRoleMapping(999999); }),
              "6|Cannot find ldap role mapping entity with id 999999");
    EXPECT_EQ(mappingFile(), initial);
    EXPECT_EQ(describe(manager().listLDAPRoleMapping()), initialEntries);

    // Differing only in the name's case: a new entry, and the whole file is
    // written, the entry of the undefined role "retired" kept.
    const uint32_t added =
        manager().addLDAPRoleMapping("cfg", "corp", Entity::USER, "ALICE", "administrator");
    EXPECT_EQ(added, idOf("ALICE"));
    EXPECT_EQ(fileEntries(),
              "user Alice|cfg|corp|administrator;user ALICE|cfg|corp|administrator;"
              "group Admins|cfg|corp|administrator;user alice|other|corp|monitor;"
              "user bob|cfg|CORP|monitor;group admins|cfg|corp|monitor;user carol|cfg|corp|retired");

    // An update changes all but the configuration, without a duplicate test.
    manager().updateLDAPRoleMapping(idOf("bob"), "corp", Entity::GROUP, "bobs", "Operator");
    EXPECT_NE(mappingFile().find("<QumoRole  name=\"operator\" product=\"QUMO\" displayName="
                                 "\"operator\" description=\"\">\n<Users></Users><Groups><Group>\n"
                                 "<Name>bobs</Name>\n<Config>cfg</Config><Authority>corp"
                                 "</Authority>\n</Group>\n</Groups></QumoRole>"),
              std::string::npos)
        << mappingFile();

    // Removing the last entries of a role leaves its element empty.
    manager().deleteLDAPRoleMapping(idOf("Alice"));
    manager().deleteLDAPRoleMapping(idOf("ALICE"));
    manager().deleteLDAPRoleMapping(idOf("Admins"));
    EXPECT_NE(mappingFile().find("displayName=\"administrator\" description=\"\">\n<Users></Users>"
                                 "<Groups></Groups></QumoRole>"),
              std::string::npos);
    EXPECT_EQ(fileEntries(),
              "user alice|other|corp|monitor;group admins|cfg|corp|monitor;"
              "group bobs|cfg|corp|operator;user carol|cfg|corp|retired");
    EXPECT_EQ(describe(manager().listLDAPRoleMapping()),
              "user alice|other|corp|monitor;group bobs|cfg|corp|Operator;"
              "group admins|cfg|corp|monitor;user carol|cfg|corp|retired");

    // A failed write keeps the old file whole; the entry stays in memory.
    const std::string before = mappingFile();
    ::setenv("PELK_QUMO_DIR_CONFIG", g_install->configPath("gone").c_str(), 1);
    EXPECT_THROW(manager().addLDAPRoleMapping("cfg", "corp", Entity::USER, "dan", "monitor"),
                 qumo::security::ObjectDoesntExistException);
    ::setenv("PELK_QUMO_DIR_CONFIG", g_install->config().path().c_str(), 1);
    EXPECT_EQ(mappingFile(), before);
    EXPECT_NE(describe(manager().listLDAPRoleMapping()).find("user dan|cfg|corp|monitor"),
              std::string::npos);
    EXPECT_EQ(wxntest::listDir(g_install->config().path()),
              std::vector<std::string>{"qumo-role-mapping.xml"});
}
