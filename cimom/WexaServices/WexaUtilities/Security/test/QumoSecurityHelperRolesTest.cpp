// Roles and resource authorization from plain files: the roles file, the
// authorization files of the providers and of the security plug-in, the
// decisions of canRoleAccess (this namespace, every namespace, the class of
// a member), the exact-case role lookup, and the failure paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RolesTestSupport.h"
#include "SecurityStrings.h"

namespace {

using rolestest::contains;
using rolestest::countPrefix;
using rolestest::Lines;
using rolestest::helper;
using rolestest::roleNames;
using wxntest::str;

rolestest::Installation* g_install = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override { g_install = new rolestest::Installation(false); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment());

const char ThreeRoles[] =
    "<?xml version=\"1.0\"?>\n"
    "<Security>\n"
    " <DefinedRoles>\n"
    "  <Role Name=\"Administrator\" Description=\"All rights\"><Enum Value=\"1\"/></Role>\n"
    "  <Role Name=\"Monitor\"><Enum Value=\"2\"/></Role>\n"
    "  <Role Name=\"Operator\"><Enum Value=\"3\"/></Role>\n"
    " </DefinedRoles>\n"
    "</Security>\n";

// The provider manager of one test, listing providers with their packages.
class Providers {
public:
    Providers() : _repository(new rolestest::ProviderRepository()), _manager(_repository) {}
    // A provider whose package directory lies under the registrations.
    std::string add(const std::string& name, const std::string& package)
    {
        const std::string dir = g_install->registrationPath(package);
        ::mkdir(dir.c_str(), 0700);
        repository().providers.emplace_back(name, dir);
        return dir;
    }
    rolestest::ProviderRepository& repository()
    {
        return static_cast<rolestest::ProviderRepository&>(*_repository);
    }

private:
    WXNSmrPtr<IWexaRepository> _repository;
    WexaProviderPluginManager _manager;
};

void writeRoles(const std::string& text)
{
    g_install->registrations().write("QumoRoles.xml", text);
}

void writeSecurityPluginFile(const std::string& text)
{
    g_install->config().write("SecurityPlugin_Roles.xml", text);
}

}  // namespace

TEST(WxnRoles, NothingBeforeTheTablesAreBuilt)
{
    EXPECT_TRUE(helper().getRoleList().IsNull());
    EXPECT_EQ(helper().getQumoRoleFromString("administrator"), +WexaSecurityRole::InvalidRoleId);
    WXNSmrPtr<WXNValSlist<WXNString> > roles;
    EXPECT_FALSE(helper().getAuthorizedRolesForResource("a:b", "object", roles));
    EXPECT_FALSE(helper().canRoleAccess("administrator", "a:b", "object"));
}

TEST(WxnRoles, RolesFileDefinesTheRoles)
{
    struct Case {
        const char* name;
        std::string file;
        std::string roles;
    };
    auto within = [](const std::string& body) {
        return "<Root><DefinedRoles>" + body + "</DefinedRoles></Root>";
    };
    const Case cases[] = {
        {"one role", within("<Role Name=\"Administrator\" Description=\"d\"><Enum Value=\"1\"/></Role>"),
         "administrator=1"},
        {"negative id drops the role", within("<Role Name=\"A\"><Enum Value=\"-1\"/></Role>"), ""},
        {"no Enum drops the role", within("<Role Name=\"A\"></Role>"), ""},
        {"no Name drops the role", within("<Role><Enum Value=\"4\"/></Role>"), ""},
        {"empty Name drops the role", within("<Role Name=\"\"><Enum Value=\"4\"/></Role>"), ""},
        {"no digits give id 0", within("<Role Name=\"A\"><Enum Value=\"abc\"/></Role>"), "a=0"},
        {"leading digits count", within("<Role Name=\"A\"><Enum Value=\"12abc\"/></Role>"), "a=12"},
        {"too large for an id", within("<Role Name=\"A\"><Enum Value=\"4294967295\"/></Role>"), ""},
        {"largest id", within("<Role Name=\"A\"><Enum Value=\"4294967294\"/></Role>"),
         "a=4294967294"},
        {"Enum before its Role", within("<Enum Value=\"7\"/><Role Name=\"B\"></Role>"), "b=7"},
        {"second Enum ignored",
         within("<Role Name=\"B\"><Enum Value=\"7\"/><Enum Value=\"8\"/></Role>"), "b=7"},
        {"names in any case", "<root><DEFINEDROLES><role name=\"X\"><ENUM VALUE=\"5\"/></role>"
                              "</DEFINEDROLES></root>",
         "x=5"},
        {"roles outside the list ignored",
         "<R><Role Name=\"Out\"><Enum Value=\"1\"/></Role><DefinedRoles><Role Name=\"In\">"
         "<Enum Value=\"2\"/></Role></DefinedRoles><Role Name=\"After\"><Enum Value=\"3\"/>"
         "</Role></R>",
         "in=2"},
        {"the list as the root", "<DefinedRoles><Role Name=\"R\"><Enum Value=\"9\"/></Role>"
                                 "</DefinedRoles>",
         "r=9"},
        {"duplicates stay in file order",
         within("<Role Name=\"B\"><Enum Value=\"2\"/></Role><Role Name=\"A\"><Enum Value=\"1\"/>"
                "</Role><Role Name=\"b\"><Enum Value=\"3\"/></Role>"),
         "b=2,a=1,b=3"},
    };
    for (const Case& c : cases) {
        writeRoles(c.file);
        helper().initializeResourceAuthorizationLists();
        EXPECT_EQ(roleNames(helper()), c.roles) << c.name;
    }
    g_install->takeLog();

    // The description is kept; the name is lower-cased.
    writeRoles(ThreeRoles);
    helper().initializeResourceAuthorizationLists();
    const WexaSecurityRoleListPtr roles = helper().getRoleList();
    ASSERT_EQ(roles->entries(), 3u);
    EXPECT_EQ(str(roles->at(0)->description()), "All rights");
    EXPECT_EQ(helper().getQumoRoleFromString("ADMINISTRATOR"), 1u);
    EXPECT_EQ(helper().getQumoRoleFromString("operator"), 3u);
    EXPECT_EQ(helper().getQumoRoleFromString("nobody"), 4294967295u);
    EXPECT_TRUE(contains(g_install->takeLog(), "Security|4|Opening roles file: " +
                                                   g_install->registrationPath("QumoRoles.xml")));

    // A broken file drops the roles read before the error; a missing one
    // leaves none.
    writeRoles(within("<Role Name=\"A\"><Enum Value=\"1\"/></Role><Role Name=\"B\">"));
    helper().initializeResourceAuthorizationLists();
    EXPECT_EQ(roleNames(helper()), "");
    EXPECT_EQ(countPrefix(g_install->takeLog(), "Security|1|Error parsing Wexaline roles file: "), 1u);
    ::unlink(g_install->registrationPath("QumoRoles.xml").c_str());
    helper().initializeResourceAuthorizationLists();
    EXPECT_EQ(roleNames(helper()), "");
    EXPECT_TRUE(contains(g_install->takeLog(), "Security|1|Could not open QUMO roles file."));
}

TEST(WxnRoles, ProviderAuthorizationFileNames)
{
    {
        Providers providers;
        providers.repository().providers = {{"vendor:disk:v2", "/opt/pkg one"}, {"Plain", "/p"}};
        WXNValSlist<WXNString> files = helper().getProviderRolesFiles();
        ASSERT_EQ(files.entries(), 2u);
        EXPECT_EQ(str(files.at(0)), "/opt/pkg one/vendor_disk_v2_Roles.xml");
        EXPECT_EQ(str(files.at(1)), "/p/Plain_Roles.xml");

        // An instance without its package path is an error that passes on.
        providers.repository().providers.emplace_back("Broken", "");
        g_install->takeLog();
        EXPECT_THROW(helper().getProviderRolesFiles(), WexaBaseException);
        EXPECT_EQ(g_install->takeLog(), Lines{"Security|1|QumoSecurityHelper: Exception occured."});
        EXPECT_THROW(helper().initializeResourceAuthorizationLists(), WexaBaseException);
    }
    // Without a provider manager only the security plug-in's file is read.
    writeRoles(ThreeRoles);
    writeSecurityPluginFile("<Authorization nameSpace=\"interop\"><Object Name=\"P\">"
                            "<Role Name=\"monitor\"/></Object></Authorization>");
    g_install->takeLog();
    helper().initializeResourceAuthorizationLists();
    const Lines log = g_install->takeLog();
    EXPECT_TRUE(contains(log, "Security|2|QumoSecurityHelper: Null Provider Plugin Manager"));
    EXPECT_TRUE(contains(log, "QumoSecurityHelper|3|Initializing authorization lists from roles files"));
    EXPECT_TRUE(contains(log, "QUMO|4|Parsing role file " +
                                  g_install->configPath("SecurityPlugin_Roles.xml")));
    EXPECT_TRUE(helper().canRoleAccess("Monitor", "interop:P", "object"));
}

TEST(WxnRoles, CanRoleAccessDecides)
{
    writeRoles(ThreeRoles);
    Providers providers;
    const std::string package = providers.add("vendor:Disk", "pkg");
    wxntest::writeFile(package + "/vendor_Disk_Roles.xml",
                       "<Roles>\n"
                       " <Object Name=\"CIM_Global\"><Role Name=\"Monitor\"/><Role Name=\"SuperUser\"/>"
                       "</Object>\n"
                       " <Authorization nameSpace=\"Root/CIMV2\">\n"
                       "  <Object Name=\"CIM_ComputerSystem\"><Role Name=\"Administrator\"/></Object>\n"
                       "  <Method Name=\"CIM_ComputerSystem.Reset\"><Role Name=\"Operator\"/></Method>\n"
                       "  <Property Name=\"CIM_ComputerSystem.Name\"><Role Name=\" monitor \"/>"
                       "</Property>\n"
                       " </Authorization>\n"
                       "</Roles>\n");
    writeSecurityPluginFile("<Authorization nameSpace=\"interop\"><Object Name=\"CIM_RegisteredProfile\">"
                            "<Role Name=\"Monitor\"/></Object></Authorization>");
    helper().initializeResourceAuthorizationLists();
    g_install->takeLog();

    enum Outcome { Granted, Refused, NotFound, Silent };
    struct Case {
        const char* role;
        const char* resource;
        const char* type;
        Outcome outcome;
    };
    const Case cases[] = {
        {"Administrator", "root/cimv2:CIM_ComputerSystem", "OBJECT", Granted},
        {"monitor", "root/cimv2:CIM_ComputerSystem", "object", Refused},
        {"Administrator", "root/other:CIM_ComputerSystem", "object", NotFound},
        {"Administrator", "root/cimv2:CIM_ComputerSystem", "class", Granted},
        {"Administrator", "root/cimv2:CIM_ComputerSystem", "banana", Granted},
        {"monitor", "ROOT/CIMV2:cim_computersystem", "Object", Refused},
        // Every namespace.
        {"Monitor", "root/other:CIM_Global", "class", Granted},
        {"Monitor", "root/z:CIM_Global and more", "object", Granted},
        {"Monitor", "CIM_Global", "object", NotFound},
        {"SUPERUSER", "root/x:cim_global", "object", Granted},
        {"Administrator", "root/x:cim_global", "object", Refused},
        // A member without a record of its own: its class decides.
        {"Administrator", "root/cimv2:CIM_ComputerSystem.RequestStateChange", "method", Granted},
        {"Monitor", "root/cimv2:CIM_ComputerSystem.RequestStateChange", "METHOD", Refused},
        {"Administrator", "root/cimv2:CIM_ComputerSystem.Caption", "property", Granted},
        {"Monitor", "root/y:CIM_Global.Size", "property", Granted},
        {"Monitor", "root/y:CIM_Other.Size", "property", NotFound},
        {"Monitor", ".Size", "method", NotFound},
        // A member's own record decides alone, even against its class.
        {"Administrator", "root/cimv2:CIM_ComputerSystem.Reset", "method", Refused},
        {"Operator", "root/cimv2:CIM_ComputerSystem.Reset", "method", Granted},
        {"monitor", "ROOT/CIMV2:cim_computersystem.NAME", "Property", Granted},
        {"Administrator", "root/cimv2:CIM_ComputerSystem.Name", "property", Refused},
        // An object is never a member.
        {"Monitor", "root/cimv2:CIM_ComputerSystem.Name", "object", NotFound},
        // The security plug-in's own file.
        {"Monitor", "interop:CIM_RegisteredProfile", "object", Granted},
        // Empty texts: refused without a word.
        {"", "root/cimv2:CIM_ComputerSystem", "object", Silent},
        {"Administrator", "", "object", Silent},
        {"Administrator", "root/cimv2:CIM_ComputerSystem", "", Silent},
    };
    for (const Case& c : cases) {
        const bool granted = helper().canRoleAccess(c.role, c.resource, c.type);
        EXPECT_EQ(granted, c.outcome == Granted) << c.role << " " << c.resource << " " << c.type;
        const std::string subject = std::string(c.type) + " " + c.resource;
        Lines expected;
        if (c.outcome == Granted)
            expected = {"QUMO|4|" + subject + " exists in the table and accessible to " + c.role +
                        ". Access granted."};
        else if (c.outcome == Refused)
            expected = {"QUMO|4|" + subject + " exists in the table but is not accessible to " +
                        c.role + ". Access denied."};
        else if (c.outcome == NotFound)
            expected = {"QUMO|4|" + subject + " does not exist in the table.  Access denied."};
        EXPECT_EQ(g_install->takeLog(), expected) << c.role << " " << c.resource << " " << c.type;
    }
}

TEST(WxnRoles, AuthorizedRolesForAResourceAreExact)
{
    writeRoles(ThreeRoles);
    Providers providers;
    const std::string package = providers.add("P", "pkg");
    wxntest::writeFile(package + "/P_Roles.xml",
                       "<X><Object Name=\"CIM_Global\"><Role Name=\"Monitor\"/><Role Name=\"Guest\"/>"
                       "</Object><Authorization nameSpace=\"root/cimv2\"><Object Name=\"CS\">"
                       "<Role Name=\"ADMINISTRATOR\"/></Object><Method Name=\"CS.Reset\">"
                       "<Role Name=\"operator\"/></Method><Property Name=\"CS.Name\">"
                       "<Role Name=\"monitor\"/></Property></Authorization></X>");
    helper().initializeResourceAuthorizationLists();

    struct Case {
        const char* resource;
        const char* type;
        const char* roles;  // null: not found
    };
    const Case cases[] = {
        {"root/cimv2:cs", "object", "administrator"},
        {"root/cimv2:cs", "class", "administrator"},
        {"root/cimv2:cs", "Object", nullptr},
        {"root/cimv2:CS", "object", nullptr},
        {"root/any:cim_global", "object", "guest,monitor"},
        {"cim_global", "object", nullptr},
        {"root/cimv2:cs.reset", "method", "operator"},
        {"root/cimv2:cs.name", "property", "monitor"},
        {"root/cimv2:cs.caption", "property", nullptr},
        {"root/cimv2:cs", "banana", nullptr},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<WXNValSlist<WXNString> > untouched(new WXNValSlist<WXNString>());
        WXNSmrPtr<WXNValSlist<WXNString> > roles = untouched;
        const bool found = helper().getAuthorizedRolesForResource(c.resource, c.type, roles);
        EXPECT_EQ(found, c.roles != nullptr) << c.resource << " " << c.type;
        if (c.roles == nullptr) {
            EXPECT_EQ(roles.Get(), untouched.Get()) << c.resource << " " << c.type;
            continue;
        }
        std::string text;
        WXNValSlistIterator<WXNString> it(*roles);
        while (it())
            text += (text.empty() ? "" : ",") + str(it.key());
        EXPECT_EQ(text, c.roles) << c.resource << " " << c.type;
    }
    g_install->takeLog();
    WXNSmrPtr<WXNValSlist<WXNString> > shared;
    ASSERT_TRUE(helper().getAuthorizedRolesForResource("root/cimv2:cs", "object", shared));
    WXNSmrPtr<WXNValSlist<WXNString> > again;
    ASSERT_TRUE(helper().getAuthorizedRolesForResource("root/cimv2:cs", "class", again));
    EXPECT_EQ(shared.Get(), again.Get()) << "the live list is handed out";
    EXPECT_EQ(g_install->takeLog(), Lines{});
}

TEST(WxnRoles, FilesOverrideEachOtherAndABrokenFileFailsClosed)
{
    writeRoles(ThreeRoles);
    Providers providers;
    const std::string first = providers.add("First", "first");
    const std::string second = providers.add("Second", "second");
    const std::string third = providers.add("Third", "third");
    const std::string missing = providers.add("Missing", "missing");
    wxntest::writeFile(first + "/First_Roles.xml",
                       "<A><Object Name=\"Shared\"><Role Name=\"monitor\"/><Role Name=\"operator\"/>"
                       "</Object><Object Name=\"OnlyFirst\"><Role Name=\"monitor\"/></Object></A>");
    wxntest::writeFile(second + "/Second_Roles.xml",
                       "<A><Object Name=\"Shared\"><Role Name=\"administrator\"/></Object>"
                       // A nested resource is ignored with everything it holds.
                       "<Object Name=\"Outer\"><Role Name=\"monitor\"/>"
                       "<Object Name=\"Inner\"><Role Name=\"operator\"/></Object>"
                       "<Role Name=\"administrator\"/></Object>"
                       // A resource without a name opens no record.
                       "<Method><Role Name=\"monitor\"/></Method>"
                       "<Object Name=\"AfterNameless\"><Role Name=\"operator\"/></Object></A>");
    wxntest::writeFile(third + "/Third_Roles.xml",
                       "<A><Object Name=\"OnlyThird\"><Role Name=\"monitor\"/></Object></A>");
    helper().initializeResourceAuthorizationLists();
    Lines log = g_install->takeLog();
    EXPECT_TRUE(contains(log, "QUMO|2|Couldn't open role file: " + missing + "/Missing_Roles.xml"));
    EXPECT_TRUE(contains(log, "QUMO|2|A Method element without a Name attribute is ignored, "
                              "together with its roles"));

    auto can = [](const char* role, const char* resource) {
        return helper().canRoleAccess(role, resource, "object");
    };
    // The later file's record replaces the earlier one; roles are not merged.
    EXPECT_TRUE(can("administrator", "ns:Shared"));
    EXPECT_FALSE(can("monitor", "ns:Shared"));
    EXPECT_TRUE(can("monitor", "ns:OnlyFirst"));
    EXPECT_TRUE(can("monitor", "ns:Outer"));
    EXPECT_TRUE(can("administrator", "ns:Outer"));
    EXPECT_FALSE(can("operator", "ns:Outer"));
    EXPECT_FALSE(can("operator", "ns:Inner"));
    EXPECT_TRUE(can("operator", "ns:AfterNameless"));
    EXPECT_TRUE(can("monitor", "ns:OnlyThird"));
    EXPECT_FALSE(helper().canRoleAccess("monitor", "ns:X.Y", "method"));

    // A broken second file takes the first file's grants with it; the
    // third still counts.
    wxntest::writeFile(second + "/Second_Roles.xml",
                       "<A><Object Name=\"FromBroken\"><Role Name=\"monitor\"/></Object><Object>");
    helper().initializeResourceAuthorizationLists();
    log = g_install->takeLog();
    EXPECT_EQ(countPrefix(log, "QUMO|2|Caught WXNXMLError while parsing " + second +
                                   "/Second_Roles.xml: "),
              1u);
    EXPECT_FALSE(can("monitor", "ns:OnlyFirst"));
    EXPECT_FALSE(can("administrator", "ns:Shared"));
    EXPECT_FALSE(can("monitor", "ns:FromBroken"));
    EXPECT_TRUE(can("monitor", "ns:OnlyThird"));

    // Without defined roles no authorization file is read.
    writeRoles("<DefinedRoles/>");
    helper().initializeResourceAuthorizationLists();
    EXPECT_EQ(countPrefix(g_install->takeLog(), "QUMO|4|Parsing role file "), 0u);
    EXPECT_FALSE(can("monitor", "ns:OnlyThird"));
}
