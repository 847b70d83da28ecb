// The listener's admission counts, its start barrier and its life: port 0,
// the registered URLs, stopping before the go signal, a failed bind, and
// the joiner that holds listeners until the server is ready.
//
// The joiner is process-wide; the test that puts it into shutdown for good
// comes last.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "HTTPTestServer.h"
#include "IQumoServer.h"
#include "QumoConfigManager.h"
#include "WXNHTTPServerListener.h"
#include "WXNHTTPServerListenerJoiner.h"
#include "WXNHTTPServerWorker.h"
#include "WXNNetException.h"
#include "WXNSocket.h"

using wxnhttptest::Client;
using wxnhttptest::TestServer;

namespace {

const std::string REQUEST = "GET /x HTTP/1.1\r\nHost: h\r\n\r\n";
const std::string ANSWER = "GET /x 0\n";

void limits(uint32_t overall, uint32_t perHost)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setUint32("Security", "ExternalConnectionLimit", overall);
    settings->setUint32("Security", "ExternalConnectionLimitPerHost", perHost);
}

// A server set up like the server core does it: started and listening,
// but not yet told to go.
class HeldServer {
public:
    HeldServer()
        : portData("Port0", 0,
                   WXNSmrPtr<qumo::PortData::PortSettings>(new qumo::PortData::PortSettings()),
                   qumo::PortData::InterfaceList()),
          portList(1, portData),
          server(filter, "127.0.0.1", portData, portList, factory)
    {
        if (server.start() == 0 && server.waitForNetworkToStart(10000))
            port = server.getSocketPort();
    }
    ~HeldServer() { server.stop(); }

    wxnhttptest::FilterServer filter;
    wxnhttptest::EchoFactory factory;
    qumo::PortData portData;
    std::vector<qumo::PortData> portList;
    WXNHTTPServer server;
    int port = -1;
};

TEST(WxnHttpServerListener, OverallAndPerClientCounts)
{
    limits(2, 1);
    EXPECT_TRUE(WXNHTTPServerListener::incrementConnectionCount(false));
    EXPECT_TRUE(WXNHTTPServerListener::incrementConnectionCount(false));
    EXPECT_FALSE(WXNHTTPServerListener::incrementConnectionCount(false));
    EXPECT_EQ(2, WXNHTTPServerListener::getConnectionCount());
    EXPECT_TRUE(WXNHTTPServerListener::incrementConnectionCount(true));
    EXPECT_EQ(3, WXNHTTPServerListener::getConnectionCount());
    for (int i = 0; i < 3; ++i)
        WXNHTTPServerListener::decrementConnectionCount();
    EXPECT_EQ(0, WXNHTTPServerListener::getConnectionCount());

    EXPECT_TRUE(WXNHTTPServerListener::incrementHostConnectionCount("10.0.0.1", false));
    EXPECT_FALSE(WXNHTTPServerListener::incrementHostConnectionCount("10.0.0.1", false));
    EXPECT_TRUE(WXNHTTPServerListener::incrementHostConnectionCount("10.0.0.2", false));
    EXPECT_TRUE(WXNHTTPServerListener::incrementHostConnectionCount("10.0.0.1", true));
    EXPECT_EQ(2, WXNHTTPServerListener::getHostConnectionCount("10.0.0.1"));
    EXPECT_EQ(2u, WXNHTTPServerListener::getHostConnectionEntries());
    // An address's entry goes when its count drops to 0.
    WXNHTTPServerListener::decrementHostConnectionCount("10.0.0.2");
    EXPECT_EQ(1u, WXNHTTPServerListener::getHostConnectionEntries());
    WXNHTTPServerListener::decrementHostConnectionCount("10.0.0.1");
    WXNHTTPServerListener::decrementHostConnectionCount("10.0.0.1");
    WXNHTTPServerListener::decrementHostConnectionCount("10.0.0.9");
    EXPECT_EQ(0u, WXNHTTPServerListener::getHostConnectionEntries());
    EXPECT_EQ(0, WXNHTTPServerListener::getHostConnectionCount("10.0.0.1"));
}

TEST(WxnHttpServerListener, PortZeroAndTheListeningURL)
{
    signal(SIGPIPE, SIG_IGN);
    limits(100, 100);
    TestServer server;
    ASSERT_GT(server.port, 0);
    // The URL is there as soon as the wait for the announcements ends, with
    // no request served first: the ready line of the server relies on it.
    ASSERT_TRUE(WXNHTTPServerListener::waitForAnnouncements(10000));
    std::vector<WXNString> urls;
    WXNHTTPServerListener::getListeningURLs(urls);
    Client client(server.port);
    client.send(REQUEST);
    EXPECT_NE(std::string::npos, client.answer(ANSWER).find(ANSWER));
    bool found = false;
    for (const WXNString& url : urls) {
        const std::string u = wxnhttptest::text(url);
        if (u.rfind("http://", 0) == 0 &&
            u.size() > std::to_string(server.port).size() &&
            u.compare(u.size() - std::to_string(server.port).size() - 1, std::string::npos,
                      ":" + std::to_string(server.port)) == 0)
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST(WxnHttpServerListener, StopBeforeTheGoSignal)
{
    HeldServer held;
    ASSERT_GT(held.port, 0);
    const int port = held.port;
    held.server.stop();
    // A listener that never announces does not hold up the wait.
    EXPECT_TRUE(WXNHTTPServerListener::waitForAnnouncements(10000));
    std::vector<WXNString> urls;
    WXNHTTPServerListener::getListeningURLs(urls);
    for (const WXNString& url : urls)
        EXPECT_EQ(std::string::npos, wxnhttptest::text(url).find(":" + std::to_string(port)));
    // The port is given back.
    Client client(port);
    EXPECT_FALSE(client.connected);
}

TEST(WxnHttpServerListener, AFailedBindNeverStartsTheNetwork)
{
    const uint32_t retries = WXNSocket::bindRetryCount;
    WXNSocket::bindRetryCount = 0;
    TestServer first;
    ASSERT_GT(first.port, 0);
    WXNSmrPtr<qumo::PortData::PortSettings> plain(new qumo::PortData::PortSettings());
    qumo::PortData taken("Port1", static_cast<uint32_t>(first.port), plain,
                         qumo::PortData::InterfaceList());
    std::vector<qumo::PortData> list(1, taken);
    wxnhttptest::FilterServer filter;
    wxnhttptest::EchoFactory factory;
    WXNHTTPServer second(filter, "127.0.0.1", taken, list, factory);
    ASSERT_EQ(0, second.start());
    EXPECT_FALSE(second.waitForNetworkToStart(1000));
    second.stop();
    WXNSocket::bindRetryCount = retries;
}

TEST(WxnHttpServerListener, AWorkerNeedsBothStreams)
{
    wxnhttptest::EchoFactory factory;
    qumo::PortData port("Port0", 0,
                        WXNSmrPtr<qumo::PortData::PortSettings>(new qumo::PortData::PortSettings()),
                        qumo::PortData::InterfaceList());
    std::vector<qumo::PortData> list(1, port);
    EXPECT_THROW(WXNHTTPServerWorker(nullptr, port, list, nullptr, nullptr, factory, true, false),
                 WXNNetException);
}

TEST(WxnHttpServerListener, TheServerObjectAsksTheSecurityPluginWhenFiltering)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    qumo::IQumoServer server;
    // Without filtering every client passes.
    EXPECT_TRUE(server.checkRequestorFilterAccess("10.0.0.1", "10.0.0.2:5988", false, false));
    // The test plug-in lets only loop-back clients in.
    settings->setString("Security", "PluginName", "testsecurityplugin");
    settings->setBool("QUMO", "EnableLocalIPFiltering", true);
    EXPECT_FALSE(server.checkRequestorFilterAccess("10.0.0.1", "10.0.0.2:5988", false, false));
    EXPECT_TRUE(server.checkRequestorFilterAccess("127.0.0.1", "127.0.0.1:5988", false, true));
    settings->setBool("QUMO", "EnableLocalIPFiltering", false);
    settings->setBool("QUMO", "EnableIPFiltering", true);
    EXPECT_FALSE(server.checkRequestorFilterAccess("10.0.0.1", "10.0.0.2:5988", false, false));
    settings->setBool("QUMO", "EnableIPFiltering", false);
    EXPECT_TRUE(server.checkRequestorFilterAccess("10.0.0.1", "10.0.0.2:5988", false, false));
}

TEST(WxnHttpServerListener, TheJoinerHoldsListenersUntilTheServerIsReady)
{
    signal(SIGPIPE, SIG_IGN);
    limits(100, 100);
    ASSERT_TRUE(WXNHTTPServerListenerJoiner::init());
    HeldServer a;
    HeldServer b;
    ASSERT_GT(a.port, 0);
    ASSERT_GT(b.port, 0);
    WXNHTTPServerListenerJoiner::setTotal(2);
    a.server.setWebServerEvent();
    b.server.setWebServerEvent();

    Client early(a.port);
    ASSERT_TRUE(early.connected);
    early.send(REQUEST);
    EXPECT_EQ("", early.receive(static_cast<size_t>(-1), 300));
    EXPECT_EQ(0, a.factory.served.load());

    EXPECT_FALSE(WXNHTTPServerListenerJoiner::setEvent());
    EXPECT_NE(std::string::npos, early.answer(ANSWER).find(ANSWER));
    Client other(b.port);
    other.send(REQUEST);
    EXPECT_NE(std::string::npos, other.answer(ANSWER).find(ANSWER));
    early.close();
    other.close();

    // Both expected listeners passed: the joiner is gone and a later
    // listener serves at once.
    EXPECT_FALSE(WXNHTTPServerListenerJoiner::setEvent());
    TestServer later;
    Client client(later.port);
    client.send(REQUEST);
    EXPECT_NE(std::string::npos, client.answer(ANSWER).find(ANSWER));
}

// Last: the joiner stays in shutdown.
TEST(WxnHttpServerListener, AServerThatFailedToStartReleasesItsListeners)
{
    ASSERT_TRUE(WXNHTTPServerListenerJoiner::init());
    HeldServer a;
    ASSERT_GT(a.port, 0);
    WXNHTTPServerListenerJoiner::setTotal(WXNHTTPServerListenerJoiner::unset);
    a.server.setWebServerEvent();
    EXPECT_TRUE(WXNHTTPServerListenerJoiner::setEvent());
    a.server.stop();
    Client client(a.port);
    EXPECT_FALSE(client.connected);
    EXPECT_EQ(0, a.factory.served.load());
}

}  // namespace
