// The real program qumo with the WS-Management adapter plug-in and the
// CIM-XML adapter's test provider: a python3 client sends DSP0226 envelopes
// over HTTP and HTTPS with an account made through the legacy security
// manager, and checks Identify, Get (whole, as an XPath fragment, with
// prefixes of its own and a default namespace), Delete, the query over all
// classes and the fault table against what the provider holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-wsman-e2e";
const char User[] = "wsmoperator";
const char UserPassword[] = "Wsm-0perator-pass";

std::string sourceDir() { return servertest::buildDir() + "/source"; }

// The server with the WS-Management adapter only, the test provider,
// authentication on, and an HTTP and an HTTPS port.
class WSManServer {
public:
    WSManServer()
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        const std::string lib = servertest::buildDir() + "/lib";
        cimomtest::writeSettings(_conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", dir + "/prg") +
                                     cimomtest::setting("PluginDir", "string", lib));
        cimomtest::writeSettings(_conf, "FrontEndPluginManager",
                                 cimomtest::setting("PluginDir", "string", lib) +
                                     cimomtest::setting("PluginList", "string", "wsman_adapter"));
        std::string objects;
        for (const char* cls : {"CX_Widget", "CX_SpecialWidget", "CX_Gadget", "CX_WidgetGadget", "CX_Flaky"})
            objects += std::string("<Object Name=\"") + cls + "\"><Role Name=\"administrator\"/></Object>";
        cimomtest::writeFile(_conf + "/SecurityPlugin_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
                             "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/></Method>"
                             "</Authorization><Authorization nameSpace=\"root/cxtest\">" +
                                 objects + "</Authorization></Roles>");
        cimomtest::writeFile(dir + "/prg/CxTestProvider_prg.xml",
                             wxn_test::readFile(sourceDir() +
                                                "/qumo-addons/ProtocolAdapters/CIMXMLAdapter/test/provider/"
                                                "CxTestProvider_prg.xml"));
        accountStatus = servertest::createAccount(_conf, dir, AdminPassword, User, UserPassword, "administrator");
        if (accountStatus == 0) {
            _server.reset(new Server(_conf, dir));
            started = servertest::startedUp(*_server, dir);
        }
    }
    ~WSManServer()
    {
        if (_server)
            _server->terminate();
    }

    std::string dir() const { return _scratch.path(); }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + serverLog(dir()) + servertest::accountOutput(dir());
    }
    int stop() { return _server ? _server->terminate() : -1; }

    int httpPort = 0;
    int httpsPort = 0;
    int accountStatus = -1;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<Server> _server;
};

}  // namespace

TEST(WSManEndToEnd, ClientOverHttpAndHttps)
{
    const std::string script =
        sourceDir() + "/qumo-addons/ProtocolAdapters/SOAPAdapter/WSMan/e2e/test/wsman_client.py";
    // Each scheme gets a server of its own: the client deletes an instance.
    for (const char* scheme : {"http", "https"}) {
        WSManServer server;
        ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
        ASSERT_TRUE(server.started) << server.diagnostics();
        const int port = std::string(scheme) == "http" ? server.httpPort : server.httpsPort;
        const std::string url = std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/wsman";
        const wxn_test::ChildResult r =
            wxn_test::runChild({"/usr/bin/python3", script, url, User, UserPassword}, server.dir(), {}, 180);
        EXPECT_EQ(0, r.status) << scheme << "\n" << r.out << r.err << server.diagnostics();
        EXPECT_FALSE(contains(r.out, "FAIL")) << scheme << "\n" << r.out;
        EXPECT_TRUE(contains(r.out, "ok exec query")) << scheme << "\n" << r.out;
        const std::string logs =
            serverLog(server.dir()) + wxn_test::readFile(server.dir() + "/logs/securitylog.txt");
        EXPECT_FALSE(contains(logs, UserPassword));
        EXPECT_EQ(4, server.stop()) << server.diagnostics();
    }
}
