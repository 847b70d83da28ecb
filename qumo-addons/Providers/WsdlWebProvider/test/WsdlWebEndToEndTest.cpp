// The real program qumo with the shipped registration of the WSDL web
// provider, the test provider's classes in root/wsdltest (test/provider),
// the WS-Management adapter and authentication on: the log names every
// registered URI; curl with an account gets every class's WSDL and schema
// whole, in any letter case, with the exact length; unknown namespaces and
// classes, query strings, callers without an account and callers who may
// not read the class get their answers; the Host header's cases; and
// test/e2e/wsdl_check.py checks the documents with lxml, zeep and xmllint
// and validates the bodies of WS-Management Get replies against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CimWriterTestUtil.h"
#include "QumoServerTestSupport.h"
#include "WsdlTestSupport.h"
#include "WsdlUtil.h"

namespace {

using servertest::contains;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-wsdl-e2e";
const char Reader[] = "wsdlreader";
const char ReaderPassword[] = "Wsdl-r3ader-pass";
const char Outsider[] = "wsdloutsider";
const char OutsiderPassword[] = "Wsdl-0utsider-pass";
const char Python[] = "/usr/bin/python3";
const char NS[] = "root/wsdltest";
const char* const CLASSES[] = {"WDT_Part", "WDT_Base", "WDT_Widget", "WDT_Empty", "Xsd_Gadget"};

std::string sourceDir() { return servertest::buildDir() + "/source"; }

std::string providerDir() { return sourceDir() + "/qumo-addons/Providers/WsdlWebProvider"; }

class WsdlServer {
public:
    // cimOnly: only CIM requests need an account, so the provider's own
    // authentication is the one that asks for it.
    explicit WsdlServer(bool cimOnly = false)
    {
        httpPort = servertest::freePort();
        servertest::Options options;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        const std::string& dir = _scratch.path();
        const std::string conf = servertest::writeServerConfig(dir, httpPort, options);
        if (cimOnly) {
            const std::string file = conf + "/Security_settings.xml";
            std::string text = wxn_test::readFile(file);
            const std::string on = "\"NonCIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"true\"";
            text.replace(text.find(on), on.size(),
                         "\"NonCIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"false\"");
            cimomtest::writeFile(file, text);
        }
        servertest::useBuiltPlugins(conf, dir, "wsman_adapter");
        cimomtest::writeFile(dir + "/prg/WsdlWebProvider_prg.xml",
                             wxn_test::readFile(providerDir() + "/registration/WsdlWebProvider_prg.xml"));
        cimomtest::writeFile(dir + "/prg/WsdlTestProvider_prg.xml", registration());
        std::string objects;
        for (const char* cls : CLASSES)
            objects += std::string("<Object Name=\"") + cls + "\"><Role Name=\"administrator\"/></Object>";
        cimomtest::writeFile(conf + "/SecurityPlugin_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
                             "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/></Method>"
                             "<Method Name=\"WexaCimom_WebServer.Get\"><Role Name=\"administrator\"/>"
                             "<Role Name=\"monitor\"/></Method>"
                             "</Authorization><Authorization nameSpace=\"root/wsdltest\">" +
                                 objects + "</Authorization></Roles>");
        accountStatus = servertest::createAccount(conf, dir, AdminPassword, Reader, ReaderPassword, "administrator");
        if (accountStatus == 0)
            accountStatus =
                servertest::createAccount(conf, dir, AdminPassword, Outsider, OutsiderPassword, "monitor");
        if (accountStatus == 0) {
            _server.reset(new Server(conf, dir));
            started = servertest::startedUp(*_server, dir);
        }
    }
    ~WsdlServer()
    {
        if (_server)
            _server->terminate();
    }

    static std::string registration()
    {
        return wxn_test::readFile(providerDir() + "/test/provider/WsdlTestProvider_prg.xml");
    }
    std::string dir() const { return _scratch.path(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(httpPort); }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + serverLog(dir()) + servertest::accountOutput(dir());
    }

    int httpPort = 0;
    int accountStatus = -1;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::unique_ptr<Server> _server;
};

struct Reply {
    int status = 0;
    std::vector<std::string> headers;  // the head's lines after the status line
    std::string statusLine;
    std::string body;
};

// A GET with curl; extra holds further curl arguments (headers).
Reply get(const std::string& url, const std::string& userPassword, const std::string& extra = "")
{
    wxn_test::ScratchDir scratch;
    const std::string head = scratch.path() + "/head";
    const std::string body = scratch.path() + "/body";
    std::string command = "curl -s --max-time 30 -D " + servertest::quoted(head) + " -o " +
                          servertest::quoted(body) + " -w '%{http_code}' " + extra;
    if (!userPassword.empty())
        command += " -u " + servertest::quoted(userPassword);
    Reply r;
    r.status = atoi(servertest::run(command + " " + servertest::quoted(url) + " 2>/dev/null").c_str());
    std::istringstream in(wxn_test::readFile(head));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (r.statusLine.empty())
            r.statusLine = line;
        else
            r.headers.push_back(line);
    }
    r.body = wxn_test::readFile(body);
    return r;
}

std::vector<std::string> emptyHead()
{
    return {"Connection: close", "Content-Length: 0"};
}

std::vector<std::string> documentHead(size_t length)
{
    return {"Connection: close", "Content-Length: " + std::to_string(length), "Content-Type: text/xml"};
}

class WsdlWebEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new WsdlServer(); }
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
    static std::string reader() { return std::string(Reader) + ":" + ReaderPassword; }
    static std::string url(const std::string& path) { return server->base() + path; }
    // The log lines that hold the text, whole.
    static std::vector<std::string> logLines(const std::string& text)
    {
        std::vector<std::string> found;
        std::istringstream in(serverLog(server->dir()));
        std::string line;
        while (std::getline(in, line))
            if (contains(line, text))
                found.push_back(line.substr(line.find(text)));
        return found;
    }

    static WsdlServer* server;
};

WsdlServer* WsdlWebEndToEnd::server = nullptr;

TEST_F(WsdlWebEndToEnd, LogNamesEveryRegisteredNamespace)
{
    // The one namespace with classes, as the provider manager spells it.
    EXPECT_EQ(std::vector<std::string>{"dynamically registering URI/ROOT/WSDLTEST"},
              logLines("dynamically registering URI"));
}

TEST_F(WsdlWebEndToEnd, EveryClassInAnyCaseWithItsWholeDocuments)
{
    const cimtest::ServerLog log;
    wsdltest::Classes classes(WsdlServer::registration(), NS);
    const std::string host = "127.0.0.1:" + std::to_string(server->httpPort);
    for (const char* cls : CLASSES) {
        std::stringstream wsdl, xsd;
        wsdl << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        xsd << wsdl.str();
        WsdlUtil::streamDefinitions(wsdl, ("http://" + host + "/").c_str(), NS, classes.list(cls));
        WsdlUtil::streamXsdDefinitions(xsd, ("http://" + host + "/" + NS + "/").c_str(), classes.list(cls));
        std::string lower = cls;
        for (char& c : lower)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        const std::string wsdlText = wsdl.str(), xsdText = xsd.str();
        const struct {
            std::string path;
            const std::string& body;
        } cases[] = {
            {std::string("/root/wsdltest/") + cls + ".wsdl", wsdlText},
            {"/ROOT/WsdlTest/" + lower + ".WSDL", wsdlText},
            {std::string("/root/wsdltest/") + cls + ".xsd", xsdText},
            {"/Root/WSDLTEST/" + lower + ".XsD", xsdText},
        };
        for (const auto& c : cases) {
            const Reply r = get(url(c.path), reader());
            EXPECT_EQ(200, r.status) << c.path;
            EXPECT_EQ("HTTP/1.1 200 OK", r.statusLine) << c.path;
            EXPECT_EQ(documentHead(c.body.size()), r.headers) << c.path;
            EXPECT_EQ(c.body, r.body) << c.path;
        }
    }
}

TEST_F(WsdlWebEndToEnd, ClassWhoseNameBeginsWithXsdGetsItsWsdl)
{
    const Reply r = get(url("/root/wsdltest/Xsd_Gadget.wsdl"), reader());
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(0u, r.body.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wsdl:definitions\n")) << r.body;
}

TEST_F(WsdlWebEndToEnd, FailuresGetEmptyAnswers)
{
    const struct {
        const char* path;
        int status;
        const char* line;  // the log line, or null
    } cases[] = {
        {"/root/wsdltest/WDT_None.wsdl", 404, "Exception while writing response. err=6"},
        {"/root/wsdltestx/WDT_Widget.xsd", 404, "Exception while writing response. err=3"},
        {"/root/wsdltest/WDT_Widget.wsdl?x=1", 404, nullptr},
        {"/root/wsdltest/WDT_Widget.xsd?", 404, nullptr},
        {"/root/wsdltest/WDT_Widget.html", 404, nullptr},
        {"/root/wsdltest/STSService.wsdl", 404, "Exception while reading from providers/STSService.wsdl"},
    };
    for (const auto& c : cases) {
        const size_t before = c.line != nullptr ? logLines(c.line).size() : 0;
        const Reply r = get(url(c.path), reader());
        EXPECT_EQ(c.status, r.status) << c.path;
        EXPECT_EQ(emptyHead(), r.headers) << c.path;
        EXPECT_EQ("", r.body) << c.path;
        if (c.line != nullptr) {
            EXPECT_EQ(before + 1, logLines(c.line).size()) << c.path << serverLog(server->dir());
        }
    }
}

TEST_F(WsdlWebEndToEnd, CallerWithoutAccountGetsTheServersChallenge)
{
    const Reply provider = get(url("/root/wsdltest/WDT_Widget.wsdl"), "");
    const Reply plainFile = get(url("/hello.txt"), "");
    EXPECT_EQ(401, provider.status);
    EXPECT_EQ(plainFile.statusLine, provider.statusLine);
    EXPECT_EQ(plainFile.headers, provider.headers);
    EXPECT_EQ(plainFile.body, provider.body);
    const Reply wrong = get(url("/root/wsdltest/WDT_Widget.xsd"), std::string(Reader) + ":wrong");
    EXPECT_EQ(401, wrong.status);
    EXPECT_EQ(plainFile.headers, wrong.headers);
}

TEST_F(WsdlWebEndToEnd, CallerWhoMayNotReadTheClassIsRefused)
{
    const size_t before = logLines("Access to the class WDT_Widget denied").size();
    const Reply r = get(url("/root/wsdltest/WDT_Widget.wsdl"), std::string(Outsider) + ":" + OutsiderPassword);
    EXPECT_EQ(403, r.status);
    EXPECT_EQ(emptyHead(), r.headers);
    EXPECT_EQ("", r.body);
    EXPECT_EQ(before + 1, logLines("Access to the class WDT_Widget denied").size());
}

TEST_F(WsdlWebEndToEnd, AddressesByTheHostHeader)
{
    const struct {
        const char* arguments;  // curl's
        const char* location;
    } cases[] = {
        {"-H 'Host: wsdl.example:4321'", "http://wsdl.example:4321/wsman"},
        {"-H 'Host: [::1]:8443'", "http://[::1]:8443/wsman"},
        {"-H 'Host: a\"><b'", "http://127.0.0.1/wsman"},
        {"-H 'Host: a b'", "http://127.0.0.1/wsman"},
        {"-H 'Host: wsdl.example:99999'", "http://127.0.0.1/wsman"},
        {"-H 'Host: wsdl.example:x1'", "http://127.0.0.1/wsman"},
        // HTTP/1.1 requires a Host header; an HTTP/1.0 request may lack one.
        {"--http1.0 -H 'Host:'", "http://127.0.0.1/wsman"},
    };
    for (const auto& c : cases) {
        const Reply r = get(url("/root/wsdltest/WDT_Base.wsdl"), reader(), c.arguments);
        EXPECT_EQ(200, r.status) << c.arguments;
        EXPECT_NE(std::string::npos, r.body.find(std::string("<soap:address location=\"") + c.location + "\"/>\n"))
            << c.arguments;
    }
}

TEST(WsdlWebEndToEndCimAuthentication, ProviderAsksForTheAccountItself)
{
    WsdlServer cimOnly(true);
    ASSERT_EQ(0, cimOnly.accountStatus) << cimOnly.diagnostics();
    ASSERT_TRUE(cimOnly.started) << cimOnly.diagnostics();
    // The server lets a plain web request in without an account...
    EXPECT_EQ(200, get(cimOnly.base() + "/hello.txt", "").status);
    // ...and the provider challenges for its documents, writing nothing else.
    const Reply challenged = get(cimOnly.base() + "/root/wsdltest/WDT_Widget.wsdl", "");
    EXPECT_EQ(401, challenged.status);
    bool asks = false;
    for (const std::string& h : challenged.headers)
        asks = asks || h.rfind("WWW-Authenticate: Basic", 0) == 0;
    EXPECT_TRUE(asks) << challenged.statusLine;
    EXPECT_EQ(challenged.headers.end(),
              std::find(challenged.headers.begin(), challenged.headers.end(), "Content-Type: text/xml"));
    const Reply served = get(cimOnly.base() + "/root/wsdltest/WDT_Widget.wsdl", std::string(Reader) + ":" + ReaderPassword);
    EXPECT_EQ(200, served.status);
}

TEST(WsdlWebShippedConfiguration, LoadsTheProviderForTheShippedNamespaces)
{
    wxn_test::ScratchDir scratch;
    const int httpPort = servertest::freePort();
    const int httpsPort = servertest::freePort();
    const std::string run = scratch.path() + "/run";
    int status = -1;
    std::string conf = servertest::run("QUMO_BUILD_DIR=" + servertest::quoted(servertest::buildDir()) + " bash " +
                                           servertest::quoted(sourceDir() + "/scripts/make-run-config") + " " +
                                           servertest::quoted(run) + " " + std::to_string(httpPort) + " " +
                                           std::to_string(httpsPort) + " 2>/dev/null",
                                       &status);
    ASSERT_EQ(0, status) << conf;
    conf.pop_back();
    EXPECT_EQ(wxn_test::readFile(providerDir() + "/registration/WsdlWebProvider_prg.xml"),
              wxn_test::readFile(run + "/providers/WsdlWebProvider_prg.xml"));
    // Where an installation puts its token service description.
    const std::string sts = "<?xml version=\"1.0\"?>\n<definitions name=\"STS\"/>\n";
    cimomtest::writeFile(run + "/providers/STSService.wsdl", sts);
    Server qumo(conf, run);
    ASSERT_TRUE(servertest::startedUp(qumo, run)) << qumo.output() << serverLog(run);
    std::string password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
    ASSERT_FALSE(password.empty());
    password.pop_back();
    const std::string log = serverLog(run);
    EXPECT_TRUE(contains(log, "dynamically registering URI/INTEROP")) << log;
    const std::string base = "http://127.0.0.1:" + std::to_string(httpPort);
    for (const char* path : {"/interop/CIM_RegisteredProfile.wsdl", "/interop/QUMO_ObjectManager.xsd"}) {
        const Reply r = get(base + path, "admin:" + password);
        EXPECT_EQ(200, r.status) << path << serverLog(run);
        EXPECT_EQ(0u, r.body.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<")) << path;
    }
    const Reply fixed = get(base + "/interop/STSService.wsdl", "admin:" + password);
    EXPECT_EQ(200, fixed.status);
    EXPECT_EQ(documentHead(sts.size()), fixed.headers);
    EXPECT_EQ(sts, fixed.body);
    EXPECT_EQ(4, qumo.terminate()) << "SIGTERM ends the server through its shutdown";
}

TEST_F(WsdlWebEndToEnd, SoapToolkitUsesTheDocuments)
{
    wxn_test::ScratchDir work;
    std::vector<std::string> argv = {Python, providerDir() + "/test/e2e/wsdl_check.py", server->base(), NS,
                                     Reader, ReaderPassword, work.path()};
    for (const char* cls : CLASSES) {
        std::string argument = cls;
        if (argument == "WDT_Base")
            argument += "=b1";
        else if (argument == "WDT_Widget")
            argument += "=w1";
        argv.push_back(argument);
    }
    const wxn_test::ChildResult r = wxn_test::runChild(argv, work.path(), {}, 300);
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_FALSE(contains(r.out, "FAIL")) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "ok WDT_Widget Get body validates")) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "ok WDT_Widget Configure input validates")) << r.out << r.err;
}

}  // namespace
