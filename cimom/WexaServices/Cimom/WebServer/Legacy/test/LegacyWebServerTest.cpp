// The listener set: every interface of an entry over IPv4 and IPv6
// loop-back, a port chosen from a range past a taken one, IPv6 interfaces
// skipped while IPv6 is disabled, and exit code 7 when the listeners cannot
// be set up.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FrontEndTestSupport.h"
#include "HTTPTestServer.h"
#include "LegacyWebServer.h"
#include "QumoConfigManager.h"
#include "SAXBuilder.h"
#include "WXNSocket.h"
#include "wxn_test_ports.h"
#include "wxn_test_util.h"

using qumo::PortData;
using qumo::net::LegacyWebServer;
using wxnhttptest::Client;

namespace {

// A listening socket on 127.0.0.1 (port 0: any free one).
class TakenPort {
public:
    explicit TakenPort(int port = 0)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(at);
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 &&
            ::listen(_fd, 4) == 0 &&
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
            this->port = ntohs(at.sin_port);
    }
    ~TakenPort() { release(); }
    void release()
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = -1;
    }
    int port = -1;

private:
    int _fd = -1;
};

// A port entry read from its settings form. port 0 with a range takes its
// port from the range.
PortData entry(int port, const char* range, bool slp, const std::vector<const char*>& interfaces)
{
    std::string xml = "<QumoSetting Name=\"Port0\">";
    xml += port != 0 || range == nullptr ? "<port>" + std::to_string(port) + "</port>" : "";
    xml += range != nullptr ? std::string("<portRange>") + range + "</portRange>" : "";
    xml += slp ? "<slp>true</slp>" : "";
    xml += "<interfaces>";
    for (const char* name : interfaces)
        xml += std::string("<interface><ip>") + name + "</ip></interface>";
    xml += "</interfaces></QumoSetting>";
    static wxntest::TempDir dir;
    const std::string file = dir.write("port.xml", xml);
    qumo::xml::SAXBuilder builder(file.c_str());
    EXPECT_TRUE(builder.parse(true)) << xml;
    return PortData(builder.getRootNode());
}

std::string get(int port, bool ipv6 = false)
{
    Client client(port, ipv6);
    if (!client.connected)
        return "no connection";
    client.send("GET /x HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    const std::string answer = client.receive();
    const size_t body = answer.find("\r\n\r\n");
    return body == std::string::npos ? answer : answer.substr(body + 4);
}

void configure(bool ipv6Enabled)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setBool("QUMO", "IPv6Enabled", ipv6Enabled);
    settings->setUint32("QUMO", "ListenerStartTimeout", 2);
    WXNSocket::bindRetryCount = 0;
}

WXNSmrPtr<WXNHTTPRequestProcessorFactory> echo()
{
    return WXNSmrPtr<WXNHTTPRequestProcessorFactory>(new wxnhttptest::EchoFactory());
}

}  // namespace

TEST(LegacyWebServer, ListensOnEveryInterfaceOfAnEntry)
{
    fetest::RecordingLog& log = fetest::serverLog();
    const bool ipv6 = qumo::net::hasIPv6Support();
    configure(ipv6);
    const int port = wxntest::freeLoopbackPort(3);
    ASSERT_GT(port, 0);
    std::vector<const char*> interfaces{"127.0.0.1"};
    if (ipv6)
        interfaces.push_back("::1");
    std::vector<PortData> ports{entry(port, nullptr, false, interfaces)};
    wxnhttptest::FilterServer server;
    LegacyWebServer listeners(server, ports, echo());
    EXPECT_FALSE(listeners.start());

    EXPECT_EQ("GET /x 0\n", get(port));
    if (ipv6) {
        EXPECT_EQ("GET /x 0\n", get(port, true));
    }
    listeners.stop();

    const std::vector<std::string> lines = log.take();
    EXPECT_TRUE(fetest::hasLine(lines, ipv6 ? "CIMOM|3|IPv6 is available and is enabled"
                                            : "CIMOM|3|No IPv6 support on this system"));
    EXPECT_TRUE(fetest::hasLine(lines, "CIMOM|3|startStarting Webserver"));
    EXPECT_TRUE(fetest::hasLine(lines, "WebServer|3|Webserver started successfully"));
}

TEST(LegacyWebServer, ARangeSkipsATakenPortAndIPv6IsSkippedWhileDisabled)
{
    fetest::RecordingLog& log = fetest::serverLog();
    configure(false);
    const int first = wxntest::freeLoopbackPort(3);
    ASSERT_GT(first, 0);
    TakenPort taken(first);
    ASSERT_EQ(first, taken.port);
    const std::string range = std::to_string(first) + "-" + std::to_string(first + 2);
    std::vector<PortData> ports{entry(0, range.c_str(), true, {"127.0.0.1", "::1"})};
    wxnhttptest::FilterServer server;
    LegacyWebServer listeners(server, ports, echo());
    EXPECT_FALSE(listeners.start());

    EXPECT_EQ(static_cast<uint32_t>(first + 1), ports[0].getPort());
    EXPECT_EQ("GET /x 0\n", get(first + 1));
    listeners.stop();

    const std::vector<std::string> lines = log.take();
    const std::string warning =
        "_checkAndUpdatePortRange|2|Cannot bind to port " + std::to_string(first) + ": ";
    const std::string skipped =
        "_startHTTPServers|3|Not starting webserver on ::1 because IPv6 is disabled";
    int warnings = 0;
    int skips = 0;
    for (const std::string& line : lines) {
        warnings += line.compare(0, warning.size(), warning) == 0;
        skips += line == skipped;
    }
    EXPECT_EQ(1, warnings);
    EXPECT_EQ(1, skips);
}

TEST(LegacyWebServer, AListenerFailureEndsTheProcessWithCode7)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fetest::serverLog();
    configure(false);
    TakenPort taken;
    ASSERT_GT(taken.port, 0);
    const std::string all = std::to_string(taken.port);
    const struct {
        const char* name;
        int port;
        const char* range;
        bool slp;
    } cases[] = {
        {"fixed port taken", taken.port, nullptr, false},
        {"range without slp", 0, "40000-40002", false},
        {"no port of the range binds", 0, all.c_str(), true},
        {"range that does not parse", 0, "9-x", true},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                std::vector<PortData> ports{entry(c.port, c.range, c.slp, {"127.0.0.1"})};
                wxnhttptest::FilterServer server;
                LegacyWebServer listeners(server, ports, echo());
            },
            ::testing::ExitedWithCode(7), "")
            << c.name;
    }
}
