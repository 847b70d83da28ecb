// The role-mapping manager's first use without a file, and without a
// configuration directory. Each case runs in a fresh process, since the
// manager reads once and lives as long as the process.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "QumoRoleMappingManager.h"
#include "RolesTestSupport.h"
#include "SecurityException.h"

namespace {

using qumo::QumoRoleMappingManager;
using rolestest::countPrefix;
using rolestest::Lines;
typedef qumo::security::ILDAPRoleMappingEntity Entity;

// Reports a failed check of the child process on its standard error.
int g_failures = 0;
void check(bool ok, const std::string& what)
{
    if (!ok) {
        fprintf(stderr, "check failed: %s\n", what.c_str());
        ++g_failures;
    }
}

void printLog(const Lines& log)
{
    for (const std::string& line : log)
        fprintf(stderr, "log: %s\n", line.c_str());
}

void startWithoutFile()
{
    rolestest::Installation install(false);
    install.registrations().write("QumoRoles.xml",
                                  "<DefinedRoles><Role Name=\"Monitor\"><Enum Value=\"2\"/></Role>"
                                  "</DefinedRoles>");
    QumoSecurityHelper::getInstance()->initializeResourceAuthorizationLists();
    install.takeLog();

    QumoRoleMappingManager& manager = *QumoRoleMappingManager::getInstance();
    const Lines log = install.takeLog();
    printLog(log);
    check(log.size() == 2, "two warnings");
    check(countPrefix(log, "Security|2|Could not open '" + install.configPath("qumo-role-mapping.xml")) ==
              1,
          "open warning");
    check(countPrefix(log, "Security|2|Exception occured during parse the role mapping file: ") == 1,
          "parse warning");
    check(manager.listLDAPRoleMapping()->isEmpty(), "empty list");

    manager.addLDAPRoleMapping("cfg", "corp", Entity::GROUP, "g", "monitor");
    const std::string file = wxntest::readFile(install.configPath("qumo-role-mapping.xml"));
    check(file.find("<Groups><Group>\n<Name>g</Name>\n<Config>cfg</Config>") != std::string::npos,
          "file written: " + file);
}

void startWithoutConfigurationDirectory()
{
    rolestest::Installation install(false);
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
    const bool rootFileBefore = wxntest::exists("/qumo-role-mapping.xml");
    install.takeLog();

    QumoRoleMappingManager& manager = *QumoRoleMappingManager::getInstance();
    const Lines log = install.takeLog();
    printLog(log);
    check(log == Lines{"Security|2|No role mapping file is read: the configuration directory "
                       "(PELK_QUMO_DIR_CONFIG) is not set"},
          "one warning");
    check(manager.listLDAPRoleMapping()->isEmpty(), "empty list");
    bool refused = false;
    try {
        manager.addLDAPRoleMapping("cfg", "corp", Entity::USER, "u", "monitor");
    } catch (const qumo::security::InvalidArgumentException& e) {
        refused = e.getCode() == 1;
    }
    check(refused, "write refused");
    check(wxntest::exists("/qumo-role-mapping.xml") == rootFileBefore, "nothing written under /");
    check(manager.listLDAPRoleMapping()->entries() == 1, "entry kept in memory");
}

}  // namespace

TEST(WxnRoleMappingStart, NoFileGivesTwoWarningsAndAnEmptyList)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startWithoutFile();
            exit(g_failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WxnRoleMappingStart, NoConfigurationDirectoryIsAnError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startWithoutConfigurationDirectory();
            exit(g_failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
