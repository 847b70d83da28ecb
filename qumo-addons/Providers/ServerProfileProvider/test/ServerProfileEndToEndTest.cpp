// The real program qumo with the shipped registration and roles of the
// server profile provider, authentication on, the CIM-XML adapter on an
// HTTP and an HTTPS port, and the test providers (a "Widget" profile with
// its widgets in root/sptest, an indication service in interop): wbemcli
// finds the object manager, its communication mechanisms, namespaces,
// registered profiles and their associations in interop, walks from a
// registered profile to the object manager, sees the test provider's
// profile with its software identity, and sees the conformance follow what
// the provider answers while the server polls.
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-srvprof-e2e";
const char Monitor[] = "spmonitor";
const char MonitorPassword[] = "Sp-m0nitor-pass";

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

std::string providerFile(const std::string& path)
{
    return wxn_test::readFile(sourceDir() + "/qumo-addons/Providers/ServerProfileProvider/" + path);
}

class ProfileServer {
public:
    ProfileServer()
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        options.moreQumoSettings = cimomtest::setting("SMIServerProfileVersion", "string", "1.5.0");
        const std::string& dir = _scratch.path();
        const std::string conf = servertest::writeServerConfig(dir, httpPort, options);
        const std::string lib = servertest::buildDir() + "/lib";
        const std::string prg = dir + "/prg";
        cimomtest::writeSettings(conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", prg) +
                                     cimomtest::setting("PluginDir", "string", lib));
        cimomtest::writeSettings(conf, "FrontEndPluginManager",
                                 cimomtest::setting("PluginDir", "string", lib) +
                                     cimomtest::setting("PluginList", "string", "cimxml_adapter"));
        // A pass every second, so that the test sees refreshes.
        cimomtest::writeSettings(
            conf, "ServerProfile", cimomtest::setting("ServerProfilePollingInterval", "uint32", "1"));
        for (const char* f : {"ServerProfileProvider_prg.xml", "ServerProfileProvider_Roles.xml"})
            cimomtest::writeFile(prg + "/" + f, providerFile(std::string("registration/") + f));
        for (const char* f : {"SpTestProfileProvider_prg.xml", "SpTestIndicationProvider_prg.xml"})
            cimomtest::writeFile(prg + "/" + f, providerFile(std::string("test/provider/") + f));
        const std::string admin = "<Role Name=\"administrator\"/>";
        cimomtest::writeFile(prg + "/SpTestProfileProvider_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/sptest\">"
                             "<Object Name=\"SPT_Widget\">" + admin + "</Object>"
                             "<Object Name=\"CIM_RegisteredProfile\">" + admin + "</Object>"
                             "<Object Name=\"CIM_ElementConformsToProfile\">" + admin + "</Object>"
                             "</Authorization></Roles>");
        cimomtest::writeFile(prg + "/SpTestIndicationProvider_Roles.xml",
                             "<Roles><Authorization nameSpace=\"interop\">"
                             "<Object Name=\"CIM_IndicationService\">" + admin + "</Object>"
                             "</Authorization></Roles>");
        accountStatus = servertest::createAccount(conf, dir, AdminPassword, Monitor, MonitorPassword,
                                                  "monitor");
        if (accountStatus == 0) {
            _server.reset(new Server(conf, dir));
            started = servertest::startedUp(*_server, dir);
        }
    }
    ~ProfileServer()
    {
        if (_server)
            _server->terminate();
    }

    std::string dir() const { return _scratch.path(); }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + serverLog(dir()) +
               servertest::accountOutput(dir());
    }
    std::string url(const char* user = "admin", const char* password = AdminPassword) const
    {
        return std::string("http://") + user + ":" + password + "@127.0.0.1:" + std::to_string(httpPort);
    }

    int httpPort = 0;
    int httpsPort = 0;
    int accountStatus = -1;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::unique_ptr<Server> _server;
};

struct Answer {
    int status;
    std::string out;
};

class ServerProfileEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new ProfileServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(0, server->accountStatus) << server->diagnostics();
        ASSERT_TRUE(server->started) << server->diagnostics();
    }

    // wbemcli with the arguments; an object path's "{url}" becomes the
    // administrator's URL.
    static Answer wbemcli(std::vector<std::string> args)
    {
        std::vector<std::string> argv = {"/usr/bin/wbemcli"};
        for (std::string& a : args) {
            const size_t at = a.find("{url}");
            if (at != std::string::npos)
                a.replace(at, 5, server->url());
            argv.push_back(a);
        }
        const wxn_test::ChildResult r = wxn_test::runChild(argv, server->dir(), {}, 60);
        return Answer{r.status, r.out + r.err};
    }
    // The answer's lines.
    static std::vector<std::string> lines(const std::string& out)
    {
        std::vector<std::string> result;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                result.push_back(line);
        return result;
    }
    // Asks again, up to a minute, until the answer passes.
    static Answer until(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& ok)
    {
        Answer a = wbemcli(args);
        for (int i = 0; i < 120 && !ok(a.out); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            a = wbemcli(args);
        }
        return a;
    }
    // A path that wbemcli printed ("localhost/interop:..." or
    // "127.0.0.1:port/interop:..."), made an object path of the
    // administrator's URL.
    static std::string objectPath(const std::string& printed)
    {
        size_t end = 0;
        bool quoted = false;
        for (; end < printed.size() && (quoted || printed[end] != ' '); ++end) {
            if (printed[end] == '\\')
                ++end;
            else if (printed[end] == '"')
                quoted = !quoted;
        }
        const std::string path = printed.substr(0, end);
        return "{url}" + path.substr(path.find('/'));
    }

    static ProfileServer* server;
};

ProfileServer* ServerProfileEndToEnd::server = nullptr;

const char ServerProfile[] = "{url}/interop:QUMO_RegisteredProfile.InstanceID=\"Vantor Corporation:Server Profile:1.5.0\"";
const char WidgetProfile[] = "{url}/interop:QUMO_RegisteredProfile.InstanceID=\"SPT:Widget Profile:1.5.0\"";

TEST_F(ServerProfileEndToEnd, InteropShowsTheObjectManagerAndWhatHangsFromIt)
{
    Answer mechanisms = wbemcli({"ein", "{url}/interop:CIM_ObjectManagerCommunicationMechanism"});
    ASSERT_EQ(0, mechanisms.status) << mechanisms.out;
    // One per listening URL of the CIM-XML adapter.
    ASSERT_EQ(2u, lines(mechanisms.out).size()) << mechanisms.out;
    EXPECT_TRUE(contains(mechanisms.out, "QUMO_CIMXMLCommunicationMechanism")) << mechanisms.out;
    EXPECT_TRUE(contains(mechanisms.out, "Name=\"http://localhost:" + std::to_string(server->httpPort) + "\""))
        << mechanisms.out;
    EXPECT_TRUE(contains(mechanisms.out, "Name=\"https://localhost:" + std::to_string(server->httpsPort) + "\""))
        << mechanisms.out;

    Answer managers = wbemcli({"ein", "{url}/interop:CIM_ObjectManager"});
    ASSERT_EQ(1u, lines(managers.out).size()) << managers.out;
    const std::string manager = objectPath(lines(managers.out)[0]);
    Answer described = wbemcli({"gi", manager, "ElementName,Started,EnabledState"});
    EXPECT_TRUE(contains(described.out, "ElementName=\"Vantor CIM Server\"")) << described.out;
    EXPECT_TRUE(contains(described.out, "Started=TRUE") || contains(described.out, "Started=true"))
        << described.out;
    // The object manager's mechanisms and namespaces, by association.
    Answer linked = wbemcli({"ain", "-ac", "CIM_CommMechanismForManager", manager});
    EXPECT_EQ(2u, lines(linked.out).size()) << linked.out;
    Answer spaces = wbemcli({"ein", "{url}/interop:CIM_Namespace"});
    for (const char* name : {"Name=\"interop\"", "Name=\"root/sptest\""})
        EXPECT_TRUE(contains(spaces.out, name)) << name << "\n" << spaces.out;
    Answer inManager = wbemcli({"ain", "-ac", "CIM_NamespaceInManager", manager});
    EXPECT_EQ(lines(spaces.out).size(), lines(inManager.out).size()) << inManager.out;
    Answer capabilities = wbemcli({"ain", "-ac", "CIM_ElementCapabilities", manager});
    EXPECT_TRUE(contains(capabilities.out, "QUMO_QueryCapabilities")) << capabilities.out;

    // Seven profiles of its own, the test provider's profile and subprofile.
    Answer profiles = wbemcli({"ein", "{url}/interop:CIM_RegisteredProfile"});
    EXPECT_EQ(9u, lines(profiles.out).size()) << profiles.out;
    for (const char* id : {"SMI-S:1.2.0", "SMI-S:1.6.0", "Server Profile:1.5.0", "Profile Registration:1.0.0",
                           "SPT:Widget Profile:1.5.0", "QUMO_RegisteredSubProfile.InstanceID=\"SPT:Widget Sizes:1.5.0\""})
        EXPECT_TRUE(contains(profiles.out, id)) << id << "\n" << profiles.out;

    // The system hosts the object manager and, once the polling task has
    // found it, the indication service of interop.
    Answer hosted = until({"ein", "{url}/interop:CIM_HostedService"},
                          [](const std::string& out) { return contains(out, "SPT:Indications"); });
    EXPECT_EQ(2u, lines(hosted.out).size()) << hosted.out;
    EXPECT_TRUE(contains(hosted.out, "QUMO_ObjectManager")) << hosted.out;
}

namespace {

// The object path with its key names in capitals and, with values, its
// key values too.
std::string capitalised(std::string path, bool values)
{
    bool quoted = false;
    for (size_t i = path.find('.', path.find("/interop:")); i < path.size(); ++i) {
        if (path[i] == '"')
            quoted = !quoted;
        else if (!quoted || values)
            path[i] = static_cast<char>(toupper(static_cast<unsigned char>(path[i])));
    }
    return path;
}

// What wbemcli printed after the path it was given (which it echoes).
std::string afterPath(const std::string& out)
{
    bool quoted = false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '"')
            quoted = !quoted;
        else if (out[i] == ' ' && !quoted)
            return out.substr(i);
    }
    return out;
}

}  // namespace

// Key names are CIM names: in any letter case they name the instance the
// declared ones name, for its provider too; a key value keeps its case.
TEST_F(ServerProfileEndToEnd, KeyNamesInAnyLetterCaseNameTheSameInstance)
{
    Answer managers = wbemcli({"ein", "{url}/interop:CIM_ObjectManager"});
    ASSERT_EQ(1u, lines(managers.out).size()) << managers.out;
    const std::string manager = objectPath(lines(managers.out)[0]);
    const std::string shouted = capitalised(manager, false);
    ASSERT_NE(manager, shouted);
    ASSERT_TRUE(contains(shouted, ",NAME=\"VANTOR:localhost\"")) << shouted;
    const Answer declared = wbemcli({"gi", manager});
    ASSERT_EQ(0, declared.status) << declared.out;
    const Answer capitals = wbemcli({"gi", shouted});
    EXPECT_EQ(0, capitals.status) << capitals.out;
    EXPECT_EQ(afterPath(declared.out), afterPath(capitals.out)) << shouted;
    // The same for the source of an association.
    const Answer linked = wbemcli({"ain", "-ac", "CIM_CommMechanismForManager", manager});
    ASSERT_EQ(2u, lines(linked.out).size()) << linked.out;
    EXPECT_EQ(linked.out, wbemcli({"ain", "-ac", "CIM_CommMechanismForManager", shouted}).out) << shouted;
    // A key value in other letters names no instance.
    const Answer other = wbemcli({"gi", capitalised(manager, true)});
    EXPECT_NE(0, other.status) << other.out;
    EXPECT_TRUE(contains(other.out, "CIM_ERR_NOT_FOUND")) << other.out;
}

TEST_F(ServerProfileEndToEnd, ClientWalksFromRegisteredProfileToObjectManager)
{
    // As SMI-S clients do: the Server profile among the registered
    // profiles, then its conformant element.
    Answer profiles = wbemcli({"ei", "{url}/interop:CIM_RegisteredProfile", "RegisteredName,RegisteredVersion"});
    ASSERT_EQ(0, profiles.status) << profiles.out;
    std::string server;
    for (const std::string& line : lines(profiles.out))
        if (contains(line, "RegisteredName=\"Server\""))
            server = line;
    ASSERT_FALSE(server.empty()) << profiles.out;
    EXPECT_TRUE(contains(server, "RegisteredVersion=\"1.5.0\"")) << server;

    Answer conformant = wbemcli({"ain", "-ac", "CIM_ElementConformsToProfile", "-arc", "CIM_ObjectManager",
                                 objectPath(server)});
    ASSERT_EQ(1u, lines(conformant.out).size()) << conformant.out;
    EXPECT_TRUE(contains(conformant.out, "QUMO_ObjectManager.")) << conformant.out;
    Answer manager = wbemcli({"gi", objectPath(lines(conformant.out)[0]), "ElementName"});
    EXPECT_EQ(0, manager.status) << manager.out;
    EXPECT_TRUE(contains(manager.out, "ElementName=\"Vantor CIM Server\"")) << manager.out;

    // The Server profile of version 1.5.0 conforms to SMI-S 1.5.0, and
    // Profile Registration references it.
    Answer standards = wbemcli({"ain", "-ac", "CIM_ElementConformsToProfile", "-arr", "ConformantStandard", ServerProfile});
    EXPECT_TRUE(contains(standards.out, "SMI-S:1.5.0")) << standards.out;
    Answer referencing = wbemcli({"ain", "-ac", "CIM_ReferencedProfile", ServerProfile});
    EXPECT_TRUE(contains(referencing.out, "Profile Registration:1.0.0")) << referencing.out;
}

TEST_F(ServerProfileEndToEnd, ProviderProfileAppearsWithItsSoftwareIdentity)
{
    Answer identities = wbemcli({"ain", "-ac", "CIM_ElementSoftwareIdentity", WidgetProfile});
    ASSERT_EQ(1u, lines(identities.out).size()) << identities.out;
    EXPECT_TRUE(contains(identities.out, "QUMO_SoftwareIdentity.InstanceID=\"Vantor Corporation:SpTestProfileProvider\""))
        << identities.out;
    // Later passes keep the record's classification, one entry each.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Answer identity = wbemcli({"gi", objectPath(lines(identities.out)[0]),
                               "Name,VersionString,MajorVersion,MinorVersion,BuildNumber,Manufacturer,ElementName,"
                               "Classifications,ClassificationDescriptions"});
    for (const char* e : {"Name=\"SptWidgets\"", "VersionString=\"4.2.0\"", "MajorVersion=4", "MinorVersion=2",
                          "BuildNumber=7", "Manufacturer=\"Vantor Corp\"", "ElementName=\"Spt widgets\"",
                          "Classifications=2,", "ClassificationDescriptions=\"Driver\""})
        EXPECT_TRUE(contains(identity.out, e)) << e << "\n" << identity.out;
    EXPECT_FALSE(contains(identity.out, "Instrumentation")) << identity.out;

    // Its subprofile, with the same identity; its reference to the Server
    // profile written SERVER+1.3.0 names the Server profile of its own
    // version; it conforms to SMI-S 1.5.0.
    Answer subs = wbemcli({"ain", "-ac", "CIM_SubProfileRequiresProfile", WidgetProfile});
    EXPECT_TRUE(contains(subs.out, "SPT:Widget Sizes:1.5.0")) << subs.out;
    Answer subIdentity = wbemcli(
        {"ain", "-ac", "CIM_ElementSoftwareIdentity", "{url}/interop:QUMO_RegisteredSubProfile.InstanceID=\"SPT:Widget Sizes:1.5.0\""});
    EXPECT_TRUE(contains(subIdentity.out, "SpTestProfileProvider")) << subIdentity.out;
    Answer referenced = until({"ain", "-ac", "CIM_ReferencedProfile", WidgetProfile},
                              [](const std::string& out) { return contains(out, "Server Profile:1.5.0"); });
    EXPECT_TRUE(contains(referenced.out, "Vantor Corporation:Server Profile:1.5.0")) << referenced.out;
    Answer standards = wbemcli({"ain", "-ac", "CIM_ElementConformsToProfile", "-arr", "ConformantStandard", WidgetProfile});
    EXPECT_TRUE(contains(standards.out, "SMI-S:1.5.0")) << standards.out;
}

TEST_F(ServerProfileEndToEnd, ConformanceFollowsWhatTheProviderAnswers)
{
    const std::vector<std::string> elements = {"ain", "-ac", "CIM_ElementConformsToProfile", "-arr",
                                               "ManagedElement", WidgetProfile};
    auto widgets = [](const std::string& out) {
        std::string ids;
        for (const char* id : {"w1", "w2", "w3"})
            if (contains(out, std::string("SPT_Widget.Id=\"") + id + "\""))
                ids += id;
        return ids;
    };
    // The provider listed w1 and w3 and answers w1 and w2.
    Answer first = until(elements, [&](const std::string& out) { return widgets(out) == "w1w2"; });
    EXPECT_EQ("w1w2", widgets(first.out)) << first.out;
    EXPECT_EQ(2u, lines(first.out).size()) << first.out;

    Answer dropped = wbemcli({"cm", "{url}/root/sptest:SPT_Widget.Id=\"w1\"", "SetConformant.On=false"});
    ASSERT_TRUE(contains(dropped.out, "SetConformant: 0")) << dropped.out;
    Answer after = until(elements, [&](const std::string& out) { return widgets(out) == "w2"; });
    EXPECT_EQ("w2", widgets(after.out)) << after.out;

    // A provider that names no element leaves the profile without any.
    dropped = wbemcli({"cm", "{url}/root/sptest:SPT_Widget.Id=\"w2\"", "SetConformant.On=false"});
    ASSERT_TRUE(contains(dropped.out, "SetConformant: 0")) << dropped.out;
    Answer none = until(elements, [&](const std::string& out) { return lines(out).empty(); });
    EXPECT_TRUE(lines(none.out).empty()) << none.out;
    EXPECT_EQ(0, none.status) << none.out;
    // Its standard is still there.
    Answer standards = wbemcli({"ain", "-ac", "CIM_ElementConformsToProfile", WidgetProfile});
    EXPECT_TRUE(contains(standards.out, "SMI-S:1.5.0")) << standards.out;
}

// Every instance and association of interop, and the associators of the
// Server profile, as raw CIM-XML answers that the DSP0203 DTD accepts.
TEST_F(ServerProfileEndToEnd, AnswersValidateAgainstTheDtd)
{
    const std::string dtd = sourceDir() + "/../shared/testdata/cimxml/dtd/DSP0203_2.4.0.dtd";
    if (!wxntest::needSharedData(dtd))
        return;
    const std::string path = "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"interop\"/></LOCALNAMESPACEPATH>";
    auto enumerate = [&](const char* cls) {
        return std::make_pair(std::string("EnumerateInstances"),
                              path + "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"" + cls +
                                  "\"/></IPARAMVALUE>");
    };
    const std::pair<std::string, std::string> requests[] = {
        enumerate("CIM_ManagedElement"),
        enumerate("CIM_Dependency"),
        enumerate("CIM_Component"),
        enumerate("CIM_ElementConformsToProfile"),
        enumerate("CIM_ElementCapabilities"),
        {"Associators",
         path + "<IPARAMVALUE NAME=\"ObjectName\"><INSTANCENAME CLASSNAME=\"QUMO_RegisteredProfile\">"
                "<KEYBINDING NAME=\"InstanceID\"><KEYVALUE VALUETYPE=\"string\">Vantor Corporation:Server "
                "Profile:1.5.0</KEYVALUE></KEYBINDING></INSTANCENAME></IPARAMVALUE>"},
    };
    const std::string& dir = server->dir();
    for (const auto& r : requests) {
        cimomtest::writeFile(dir + "/request.xml",
                             "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
                             "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"" +
                                 r.first + "\">" + r.second + "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>");
        int status = -1;
        const std::string code = servertest::run(
            "timeout 60 curl -s --max-time 30 -u " + servertest::quoted(std::string("admin:") + AdminPassword) +
                " -H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall'"
                " -H " + servertest::quoted("CIMMethod: " + r.first) + " -H 'CIMObject: interop'"
                " -o " + servertest::quoted(dir + "/answer.xml") + " -w '%{http_code}' --data-binary @" +
                servertest::quoted(dir + "/request.xml") + " " +
                servertest::quoted("http://127.0.0.1:" + std::to_string(server->httpPort) + "/cimom"),
            &status);
        const std::string answer = wxn_test::readFile(dir + "/answer.xml");
        ASSERT_EQ("200", code) << r.second << "\n" << answer;
        EXPECT_TRUE(contains(answer, "<IRETURNVALUE>")) << answer;
        EXPECT_FALSE(contains(answer, "<ERROR")) << answer;
        const std::string verdict = servertest::run("timeout 60 xmllint --noout --dtdvalid " +
                                                        servertest::quoted(dtd) + " " +
                                                        servertest::quoted(dir + "/answer.xml") + " 2>&1",
                                                    &status);
        EXPECT_EQ(0, status) << r.second << "\n" << verdict;
    }
}

TEST_F(ServerProfileEndToEnd, OnlyAdministratorsGetIn)
{
    Answer monitor = wbemcli({"ein", server->url(Monitor, MonitorPassword) + "/interop:CIM_RegisteredProfile"});
    EXPECT_NE(0, monitor.status) << monitor.out;
    EXPECT_TRUE(contains(monitor.out, "CIM_ERR_ACCESS_DENIED")) << monitor.out;
    Answer wrong = wbemcli({"ein", server->url("admin", "not-the-password") + "/interop:CIM_ObjectManager"});
    EXPECT_NE(0, wrong.status) << wrong.out;
    EXPECT_FALSE(contains(wrong.out, "QUMO_ObjectManager")) << wrong.out;
}

TEST_F(ServerProfileEndToEnd, PassesRunWithoutFailures)
{
    // Several passes have run by now, each with the indication service and
    // the test provider's profile in place.
    const std::string log = serverLog(server->dir());
    EXPECT_TRUE(contains(log, "Starting provider ServerProfileProvider")) << log;
    for (const char* failure : {"update failed", "Poll/update failed with exception", "Initial update failed",
                                "Could not find", "Unknown exception.", "could not be loaded"})
        EXPECT_FALSE(contains(log, failure)) << failure << "\n" << log;
}

// The configuration as scripts/run makes it from config/ and the shipped
// registrations: the administrator whose first password the server wrote
// sees the profiles in interop, and the first pass of the polling task
// finds no indication service yet without reporting a failure.
TEST(ShippedServerProfile, ServesInteropToTheAdministrator)
{
    wxn_test::ScratchDir scratch;
    const std::string run = scratch.path() + "/run";
    const int httpPort = servertest::freePort();
    const int httpsPort = servertest::freePort();
    int status = -1;
    std::string conf = servertest::run("QUMO_BUILD_DIR=" + servertest::quoted(servertest::buildDir()) +
                                           " bash " + servertest::quoted(sourceDir() + "/scripts/make-run-config") +
                                           " " + servertest::quoted(run) + " " + std::to_string(httpPort) + " " +
                                           std::to_string(httpsPort) + " 2>&1",
                                       &status);
    ASSERT_EQ(0, status) << conf;
    conf.pop_back();
    Server server(conf, run);
    ASSERT_TRUE(servertest::startedUp(server, run)) << server.output() << serverLog(run);
    std::string password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
    ASSERT_FALSE(password.empty());
    password.pop_back();
    const std::string url = "http://admin:" + password + "@127.0.0.1:" + std::to_string(httpPort);

    // The referenced-profile step ends the first pass of the polling task.
    Answer referenced{-1, ""};
    for (int i = 0; i < 120 && !contains(referenced.out, "QUMO_ReferencedProfile"); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const wxn_test::ChildResult r = wxn_test::runChild(
            {"/usr/bin/wbemcli", "ein", url + "/interop:CIM_ReferencedProfile"}, run, {}, 60);
        referenced = Answer{r.status, r.out + r.err};
    }
    EXPECT_TRUE(contains(referenced.out, "Profile Registration:1.0.0")) << referenced.out << serverLog(run);
    const wxn_test::ChildResult profiles = wxn_test::runChild(
        {"/usr/bin/wbemcli", "ein", url + "/interop:CIM_RegisteredProfile"}, run, {}, 60);
    EXPECT_TRUE(contains(profiles.out, "Vantor Corporation:Server Profile:1.1.0")) << profiles.out << profiles.err;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string log = serverLog(run);
    EXPECT_FALSE(contains(log, "Poll/update failed with exception")) << log;
    EXPECT_FALSE(contains(log, "update failed")) << log;
    EXPECT_EQ(4, server.terminate()) << server.output();
}

}  // namespace
