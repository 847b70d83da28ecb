// The authorization files of the context handler: the providers' file list
// is handed to the configured handler, whose own files follow the
// providers', are read like them before the security plug-in's, and count
// even without a provider manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RolesTestSupport.h"
#include "TestContextHandler.h"

namespace {

using rolestest::contains;
using rolestest::Lines;
using rolestest::helper;
using rolestest::TwoRoles;

rolestest::Installation* g_install = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_install = new rolestest::Installation(false);
        TestContextHandler::install();
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment());

const char ExtraGrants[] =
    "<Authorization nameSpace=\"root/extra\"><Object Name=\"X_Thing\">"
    "<Role Name=\"Monitor\"/></Object></Authorization>";

// One name per line.
std::string lines(const WXNValSlist<WXNString>& files)
{
    std::string out;
    WXNValSlistIterator<WXNString> it(files);
    while (it())
        out += wxntest::str(it.key()) + "\n";
    return out;
}

// Where line stands in log; log.size() when it is not there.
size_t position(const Lines& log, const std::string& line)
{
    return static_cast<size_t>(std::find(log.begin(), log.end(), line) - log.begin());
}

// The handler adds the file "Extra_Roles.xml" of the configuration
// directory, which grants Monitor access to root/extra:X_Thing.
std::string handlerAddsExtraFile()
{
    TestContextHandler::reset();
    const std::string extra = g_install->configPath("Extra_Roles.xml");
    wxntest::writeFile(extra, ExtraGrants);
    TestContextHandler::addRoleFile(extra.c_str());
    g_install->registrations().write("QumoRoles.xml", TwoRoles);
    return extra;
}

}  // namespace

TEST(WxnContextHandlerRoleFiles, TheHandlersFilesFollowTheProvidersAndAreRead)
{
    const std::string extra = handlerAddsExtraFile();
    WXNSmrPtr<IWexaRepository> repository(new rolestest::ProviderRepository());
    rolestest::ProviderRepository& providers =
        static_cast<rolestest::ProviderRepository&>(*repository);
    providers.providers.emplace_back("Disk", g_install->registrations().path());
    providers.providers.emplace_back("vendor:Fan", g_install->registrations().path());
    WexaProviderPluginManager manager(repository);

    const std::string disk = g_install->registrationPath("Disk_Roles.xml");
    const std::string fan = g_install->registrationPath("vendor_Fan_Roles.xml");
    EXPECT_EQ(lines(helper().getProviderRolesFiles()), disk + "\n" + fan + "\n" + extra + "\n");
    EXPECT_EQ(TestContextHandler::roleFilesCalls(), 1u);
    EXPECT_EQ(TestContextHandler::roleFilesSeen(), disk + "\n" + fan + "\n");

    g_install->takeLog();
    helper().initializeResourceAuthorizationLists();
    const Lines log = g_install->takeLog();
    const size_t providerLine = position(log, "QUMO|2|Couldn't open role file: " + fan);
    const size_t extraLine = position(log, "QUMO|4|Parsing role file " + extra);
    const size_t pluginLine = position(
        log, "QUMO|2|Couldn't open role file: " + g_install->configPath("SecurityPlugin_Roles.xml"));
    EXPECT_LT(providerLine, extraLine);
    EXPECT_LT(extraLine, pluginLine);
    EXPECT_LT(pluginLine, log.size());
    EXPECT_TRUE(helper().canRoleAccess("Monitor", "root/extra:X_Thing", "object"));
    EXPECT_FALSE(helper().canRoleAccess("Administrator", "root/extra:X_Thing", "object"));
}

TEST(WxnContextHandlerRoleFiles, WithoutAProviderManagerTheHandlersFilesStillCount)
{
    const std::string extra = handlerAddsExtraFile();
    g_install->takeLog();
    EXPECT_EQ(lines(helper().getProviderRolesFiles()), extra + "\n");
    EXPECT_EQ(TestContextHandler::roleFilesSeen(), "");
    EXPECT_TRUE(contains(g_install->takeLog(),
                         "Security|2|QumoSecurityHelper: Null Provider Plugin Manager"));

    helper().initializeResourceAuthorizationLists();
    EXPECT_TRUE(contains(g_install->takeLog(), "QUMO|4|Parsing role file " + extra));
    EXPECT_TRUE(helper().canRoleAccess("Monitor", "root/extra:X_Thing", "object"));
}
