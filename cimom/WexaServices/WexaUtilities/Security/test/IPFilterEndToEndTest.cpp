// The IP filters end to end: HTTP servers on loop-back addresses whose
// server object asks the test security plug-in, which consults the
// trusted-client and quarantine filters, driven by curl from chosen source
// addresses. Filtering and local filtering are on, with both lists read
// from their database files: 127.0.0.3 is trusted, 127.0.0.5 in its
// IPv4-mapped form, ::1 too; the local address 127.0.0.6 is quarantined.
//
// The servers listen on 127.0.0.x other than 127.0.0.1: those are not the
// loop-back interface's own address, so no loop-back pass applies and the
// filters decide. A refused client's connection is closed unanswered.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../../net/test/HTTPTestServer.h"
#include "../../test/wxn_child_process.h"
#include "../../test/wxn_test_ports.h"
#include "AuthTestSupport.h"
#include "IPFilterTestSupport.h"
#include "IPFiltering.h"
#include "IQumoServer.h"
#include "LocalIPFiltering.h"
#include "WXNHTTPServerListener.h"

namespace {

const char* const CURL = "/usr/bin/curl";
const char* const LISTENER = "127.0.0.2";
const char* const QUARANTINED = "127.0.0.6";
const char* const TRUSTED = "127.0.0.3";
const char* const TRUSTED_AS_MAPPED = "127.0.0.5";
const char* const UNTRUSTED = "127.0.0.4";
const char* const IPV6_LOOPBACK = "0:0:0:0:0:0:0:1";

std::string database(const char* root, const std::vector<const char*>& entries)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<" + std::string(root) + ">\n";
    for (const char* e : entries)
        text += std::string("<ipaddress>") + e + "</ipaddress>\n";
    return text + "</" + root + ">\n";
}

wxntest::TempDir* g_base = nullptr;
sectest::RecordingLog* g_log = nullptr;

class Setup : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string switches = iptest::boolSetting("EnableIPFiltering", true) +
                                     iptest::boolSetting("EnableLocalIPFiltering", true) +
                                     iptest::boolSetting("LocalIPFilteringPersistence", true);
        ASSERT_NO_FATAL_FAILURE(iptest::makeBase(g_base, switches));
        g_base->write("IPFilterDatabase.xml",
                      database("IPFilteringDatabase",
                               {TRUSTED, "0:0:0:0:0:FFFF:7F00:5", IPV6_LOOPBACK}));
        g_base->write("LocalIPFilterDatabase.xml",
                      database("LocalIPFilteringDatabase", {QUARANTINED}));
        g_log = authtest::configure(nullptr);
        QumoConfigManager& store = *QumoConfigManager::getInstance();
        store.setUint32("QUMO", "HTTPConnectionTimeout", 5);
        store.setUint32("Security", "ExternalConnectionLimit", 100);
        store.setUint32("Security", "ExternalConnectionLimitPerHost", 100);
        // Both filters as the files left them, before any connection.
        ASSERT_EQ("127.0.0.3,0:0:0:0:0:FFFF:7F00:5,0:0:0:0:0:0:0:1",
                  iptest::listText(IPFiltering::getInstance()->getTrustedClients()));
        ASSERT_EQ("127.0.0.6",
                  iptest::listText(LocalIPFiltering::getInstance()->getQuarantinedIPList()));
        ASSERT_TRUE(LocalIPFiltering::getInstance()->isEnabledLocalIPFiltering());
        g_log->take();
    }
    void TearDown() override { delete g_base; }
};
::testing::Environment* const g_setup = ::testing::AddGlobalTestEnvironment(new Setup());

// A started echo server on host whose server object is the real one: it
// asks the security plug-in while either filter switch is on.
class FilteredServer {
public:
    explicit FilteredServer(const std::string& host, int configuredPort = 0)
        : host(host),
          portData("Port0", static_cast<uint32_t>(configuredPort),
                   WXNSmrPtr<qumo::PortData::PortSettings>(new qumo::PortData::PortSettings()),
                   qumo::PortData::InterfaceList()),
          portList(1, portData),
          server(owner, host.c_str(), portData, portList, factory)
    {
        if (server.start() == 0 && server.waitForNetworkToStart(10000)) {
            port = server.getSocketPort();
            server.setWebServerEvent();
        }
    }
    ~FilteredServer()
    {
        server.stop();
        for (int i = 0; i < 500 && WXNHTTPServerListener::getConnectionCount() > 0; ++i)
            ::usleep(10000);
    }
    std::string url() const
    {
        const std::string name = host.find(':') == std::string::npos ? host : "[" + host + "]";
        return "http://" + name + ":" + std::to_string(port) + "/filtered";
    }

    const std::string host;
    qumo::IQumoServer owner;
    wxnhttptest::EchoFactory factory;
    qumo::PortData portData;
    std::vector<qumo::PortData> portList;
    WXNHTTPServer server;
    int port = -1;
};

const std::string SERVED =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 16\r\n\r\nGET /filtered 0\n";

class WxnIPFilterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        signal(SIGPIPE, SIG_IGN);
        authtest::takeCalls();
        g_log->take();
    }

    // One request from source (empty: curl's choice) with a bounded time,
    // the head of the answer on standard output.
    wxn_test::ChildResult curl(const FilteredServer& server, const std::string& source)
    {
        std::vector<std::string> args = {CURL, "-sS", "-g", "--max-time", "10", "-D", "-"};
        if (!source.empty())
            args.insert(args.end(), {"--interface", source});
        args.push_back(server.url());
        return wxn_test::runChild(args, _dir.path(), {}, 30);
    }

    // The request is answered, or its connection closed unanswered with the
    // refusal logged; the plug-in was asked once, with call.
    void expect(const FilteredServer& server, const std::string& source, bool served,
                const std::string& call, const std::string& name)
    {
        const wxn_test::ChildResult r = curl(server, source);
        if (served) {
            EXPECT_EQ(0, r.status) << name << ": " << r.err;
            EXPECT_EQ(SERVED, r.out) << name;
        } else {
            // 52: closed before any answer; 56: reset with the request unread.
            EXPECT_TRUE(r.status == 52 || r.status == 56)
                << name << ": " << r.status << " " << r.err;
            EXPECT_EQ("", r.out) << name;
        }
        EXPECT_EQ(authtest::Lines{"authorizeClient " + call}, authtest::takeCalls()) << name;
        const std::string peer = call.substr(0, call.find('|'));
        const bool logged = authtest::anyContains(
            g_log->take(), "WXNHTTPServerListener|2|Security Plugin has denied access to the "
                           "client " + peer + " based on IP filter restriction");
        EXPECT_EQ(!served, logged) << name;
    }

    // Every connection, refused or served, gives its places back.
    static void expectNoConnectionsLeft()
    {
        for (int i = 0; i < 500 && WXNHTTPServerListener::getConnectionCount() > 0; ++i)
            ::usleep(10000);
        EXPECT_EQ(0, WXNHTTPServerListener::getConnectionCount());
        for (const char* peer : {TRUSTED, UNTRUSTED, TRUSTED_AS_MAPPED, IPV6_LOOPBACK})
            EXPECT_EQ(0, WXNHTTPServerListener::getHostConnectionCount(peer)) << peer;
    }

    wxn_test::ScratchDir _dir;
};

}  // namespace

TEST_F(WxnIPFilterEndToEnd, OnlyTrustedClientsGetAnAnswer)
{
    FilteredServer server(LISTENER);
    ASSERT_GT(server.port, 0);
    const std::string local = std::string("|") + LISTENER + ":0|-|-";
    const struct {
        const char* name;
        const char* source;
        bool served;
    } cases[] = {
        {"listed client", TRUSTED, true},
        {"unlisted client", UNTRUSTED, false},
        {"client listed in its IPv4-mapped form", TRUSTED_AS_MAPPED, true},
        {"the loop-back interface's own address, unlisted", "127.0.0.1", false},
        {"listed client after a refusal", TRUSTED, true},
    };
    for (const auto& c : cases)
        expect(server, c.source, c.served, c.source + local, c.name);

    // With both switches off the server object lets everyone in unasked.
    QumoConfigManager& store = *QumoConfigManager::getInstance();
    store.setBool("QUMO", "EnableIPFiltering", false);
    store.setBool("QUMO", "EnableLocalIPFiltering", false);
    const wxn_test::ChildResult open = curl(server, UNTRUSTED);
    store.setBool("QUMO", "EnableIPFiltering", true);
    store.setBool("QUMO", "EnableLocalIPFiltering", true);
    EXPECT_EQ(0, open.status) << open.err;
    EXPECT_EQ(SERVED, open.out);
    EXPECT_EQ(authtest::Lines(), authtest::takeCalls());

    expectNoConnectionsLeft();
}

TEST_F(WxnIPFilterEndToEnd, AQuarantinedLocalEndpointServesNoOne)
{
    // The address quarantined in the file, every port; another address
    // beside it still serves.
    FilteredServer quarantined(QUARANTINED);
    FilteredServer open(LISTENER);
    ASSERT_GT(quarantined.port, 0);
    ASSERT_GT(open.port, 0);
    expect(quarantined, TRUSTED, false, std::string(TRUSTED) + "|" + QUARANTINED + ":0|-|-",
           "trusted client on the quarantined address");
    expect(open, TRUSTED, true, std::string(TRUSTED) + "|" + LISTENER + ":0|-|-",
           "trusted client on another address");

    // One port of ::1, quarantined and released at run time. The endpoint
    // the filter sees carries the configured port.
    const int port = wxntest::freeLoopbackPort();
    ASSERT_GT(port, 0);
    FilteredServer ipv6("::1", port);
    ASSERT_EQ(port, ipv6.port);
    const std::string endpoint = "[::1]:" + std::to_string(port);
    const std::string otherEndpoint =
        "[::1]:" + std::to_string(port == 65535 ? port - 1 : port + 1);
    const std::string call = std::string(IPV6_LOOPBACK) + "|[" + IPV6_LOOPBACK + "]:" +
                             std::to_string(port) + "|-|loopback";
    LocalIPFiltering& filter = *LocalIPFiltering::getInstance();

    expect(ipv6, "", true, call, "::1 before any quarantine");
    filter.quarantine(otherEndpoint.c_str());
    expect(ipv6, "", true, call, "::1 with another port quarantined");
    filter.quarantine(endpoint.c_str());
    expect(ipv6, "", false, call, "::1 with its port quarantined");
    // Released by another text form of the same endpoint.
    const std::string longForm = std::string("[") + IPV6_LOOPBACK + "]:" + std::to_string(port);
    filter.releaseFromQuarantine(longForm.c_str());
    expect(ipv6, "", true, call, "::1 released");
    filter.releaseFromQuarantine(otherEndpoint.c_str());
    EXPECT_EQ("127.0.0.6", iptest::listText(filter.getQuarantinedIPList()));

    expectNoConnectionsLeft();
}
