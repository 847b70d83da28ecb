// Roles and authorization files enciphered under the installation key
// ("EncryptedRoleFiles" on): they are read through the deciphering stream
// and decide as plain ones do; the plain roles file is not looked at; a file
// of another installation, or one in clear under the enciphered name,
// deciphers to noise and is refused as malformed.
#include <gtest/gtest.h>

#include <string>

#include "InstallationKey.h"
#include "RolesTestSupport.h"

namespace {

using rolestest::contains;
using rolestest::countPrefix;
using rolestest::Lines;
using rolestest::helper;
using rolestest::TwoRoles;
using rolestest::roleNames;
using rolestest::writeEnciphered;

rolestest::Installation* g_install = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override { g_install = new rolestest::Installation(true); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment());

const char ProviderGrants[] =
    "<Authorization nameSpace=\"root/cimv2\"><Object Name=\"CIM_ComputerSystem\">"
    "<Role Name=\"Administrator\"/></Object></Authorization>";
const char PluginGrants[] =
    "<Authorization nameSpace=\"interop\"><Object Name=\"CIM_RegisteredProfile\">"
    "<Role Name=\"Monitor\"/></Object></Authorization>";

// One provider with an enciphered authorization file, the security
// plug-in's enciphered file, the enciphered roles file, and a plain roles
// file that must not count.
class Files {
public:
    Files()
        : _repository(new rolestest::ProviderRepository()),
          _manager(_repository),
          rolesFile(g_install->registrationPath("QumoRolesEncrypted.xml")),
          providerFile(g_install->registrationPath("Disk_RolesEncrypted.xml")),
          pluginFile(g_install->configPath("SecurityPlugin_RolesEncrypted.xml"))
    {
        static_cast<rolestest::ProviderRepository&>(*_repository)
            .providers.emplace_back("Disk", g_install->registrations().path());
        EXPECT_TRUE(writeEnciphered(rolesFile, TwoRoles));
        EXPECT_TRUE(writeEnciphered(providerFile, ProviderGrants));
        EXPECT_TRUE(writeEnciphered(pluginFile, PluginGrants));
        g_install->registrations().write(
            "QumoRoles.xml", "<DefinedRoles><Role Name=\"PlainOnly\"><Enum Value=\"9\"/></Role>"
                             "</DefinedRoles>");
        g_install->registrations().write(
            "Disk_Roles.xml", "<Object Name=\"PlainOnlyClass\"><Role Name=\"Monitor\"/></Object>");
    }

private:
    WXNSmrPtr<IWexaRepository> _repository;
    WexaProviderPluginManager _manager;

public:
    const std::string rolesFile;
    const std::string providerFile;
    const std::string pluginFile;
};

// The roles file of another installation: a new key, then the roles.
void writeUnderAnotherKey(const std::string& path, const std::string& text)
{
    const std::string keyFile = g_install->configPath(qumo::crypto::InstallationKey::FileName);
    const std::string ours = wxntest::readFile(keyFile);
    wxntest::writeFile(keyFile, "0123456789abcdef", 0600);
    EXPECT_TRUE(writeEnciphered(path, text));
    wxntest::writeFile(keyFile, ours, 0600);
}

}  // namespace

TEST(WxnEncryptedRoleFiles, ReadThroughTheDecipheringStream)
{
    Files files;
    helper().initializeResourceAuthorizationLists();
    const Lines log = g_install->takeLog();
    EXPECT_TRUE(contains(log, "Security|4|Opening roles file: " + files.rolesFile));
    EXPECT_TRUE(contains(log, "QUMO|4|Parsing role file " + files.providerFile));
    EXPECT_TRUE(contains(log, "QUMO|4|Parsing role file " + files.pluginFile));
    EXPECT_EQ(roleNames(helper()), "administrator=1,monitor=2");
    EXPECT_TRUE(helper().canRoleAccess("Administrator", "root/cimv2:CIM_ComputerSystem", "object"));
    EXPECT_FALSE(helper().canRoleAccess("Monitor", "root/cimv2:CIM_ComputerSystem", "object"));
    EXPECT_TRUE(helper().canRoleAccess("Monitor", "interop:CIM_RegisteredProfile", "object"));
    // The plain provider file beside it was not read.
    EXPECT_FALSE(helper().canRoleAccess("Monitor", "root/cimv2:PlainOnlyClass", "object"));
}

TEST(WxnEncryptedRoleFiles, AForeignOrPlainRolesFileIsRefused)
{
    struct Case {
        const char* name;
        void (*spoil)(const Files&);
        const char* expected;  // the line that refuses the file
    };
    const Case cases[] = {
        {"plain text under the enciphered name",
         [](const Files& f) { wxntest::writeFile(f.rolesFile, TwoRoles); },
         "Security|1|Error parsing Wexaline roles file: "},
        {"another installation's key",
         [](const Files& f) { writeUnderAnotherKey(f.rolesFile, TwoRoles); },
         "Security|1|Error parsing Wexaline roles file: "},
        {"shorter than an IV", [](const Files& f) { wxntest::writeFile(f.rolesFile, "<a/>"); },
         "Security|1|Could not open QUMO roles file."},
    };
    for (const Case& c : cases) {
        Files files;
        c.spoil(files);
        g_install->takeLog();
        helper().initializeResourceAuthorizationLists();
        const Lines log = g_install->takeLog();
        EXPECT_EQ(roleNames(helper()), "") << c.name;
        EXPECT_EQ(countPrefix(log, c.expected), 1u) << c.name;
        EXPECT_EQ(countPrefix(log, "QUMO|4|Parsing role file "), 0u) << c.name;
        EXPECT_FALSE(helper().canRoleAccess("Administrator", "root/cimv2:CIM_ComputerSystem",
                                            "object"))
            << c.name;
    }
}

TEST(WxnEncryptedRoleFiles, AForeignAuthorizationFileDropsWhatCameBeforeIt)
{
    // The provider's file is read before the security plug-in's.
    Files files;
    writeUnderAnotherKey(files.providerFile, ProviderGrants);
    helper().initializeResourceAuthorizationLists();
    const Lines log = g_install->takeLog();
    EXPECT_EQ(countPrefix(log, "QUMO|2|Caught WXNXMLError while parsing " + files.providerFile +
                                   ": "),
              1u);
    EXPECT_EQ(roleNames(helper()), "administrator=1,monitor=2");
    EXPECT_FALSE(helper().canRoleAccess("Administrator", "root/cimv2:CIM_ComputerSystem", "object"));
    EXPECT_TRUE(helper().canRoleAccess("Monitor", "interop:CIM_RegisteredProfile", "object"));
}
