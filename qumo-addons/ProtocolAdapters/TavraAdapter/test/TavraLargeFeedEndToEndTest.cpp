// The real program qumo on one processor, with the REST adapter and the
// CIM-XML adapter's benchmark provider: a feed of 3,000 instances (several
// megabytes), which there is written on one thread and goes out as it is
// written, reaches curl over HTTP and HTTPS, chunked, twice on one kept
// connection, as Atom and as JSON, byte for byte as the same feed written
// whole first for an HTTP/1.0 request.
#include <cstdio>
#include <memory>
#include <string>

#include "FeedTestSupport.h"
#include "QumoServerTestSupport.h"

namespace {

using feedtest::count;
using feedtest::masked;
using feedtest::OneProcessor;
using servertest::quoted;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-large-feed";
const char Feed[] = "/qumo/tavra/root/cxbench/types/CX_BenchItem/instances";

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

class FeedServer {
public:
    FeedServer()
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        servertest::useBuiltPlugins(_conf, dir, "cimxml_adapter,TavraAdapter");
        cimomtest::writeFile(_conf + "/SecurityPlugin_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/cxbench\"><Object "
                             "Name=\"CX_BenchItem\"><Role Name=\"administrator\"/></Object>"
                             "</Authorization></Roles>");
        cimomtest::writeFile(_conf + "/CxBenchProvider_settings.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoSettings>" +
                                 cimomtest::setting("InstanceCount", "uint32", "3000") + "</QumoSettings>\n");
        cimomtest::writeFile(dir + "/prg/CxBenchProvider_prg.xml",
                             wxn_test::readFile(sourceDir() +
                                                "/qumo-addons/ProtocolAdapters/CIMXMLAdapter/test/provider/"
                                                "CxBenchProvider_prg.xml"));
        OneProcessor one;
        pinned = one.pinned;
        _server.reset(new Server(_conf, dir));
        started = servertest::startedUp(*_server, dir);
    }
    ~FeedServer()
    {
        if (_server)
            _server->terminate();
    }

    std::string dir() const { return _scratch.path(); }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + serverLog(dir());
    }
    int stop() { return _server ? _server->terminate() : -1; }

    int httpPort = 0;
    int httpsPort = 0;
    bool pinned = false;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<Server> _server;
};

// Two GETs of the feed in one curl process.
struct Pair {
    int status = -1;
    std::string report;
    std::string heads;
    std::string first;
    std::string second;
};

Pair getTwice(const FeedServer& server, const std::string& url, const char* accept, const char* options)
{
    const std::string dir = server.dir();
    const std::string heads = dir + "/heads";
    const std::string first = dir + "/first.body";
    const std::string second = dir + "/second.body";
    for (const std::string& file : {heads, first, second})
        std::remove(file.c_str());
    Pair got;
    got.report = servertest::run(std::string("timeout 300 curl -s -k --max-time 240 ") + options + " -u " +
                                     quoted(std::string("admin:") + AdminPassword) + " -H " +
                                     quoted(std::string("Accept: ") + accept) + " -D " + quoted(heads) +
                                     " -w '%{http_code} %{num_connects}\\n' -o " + quoted(first) + " " +
                                     quoted(url) + " -o " + quoted(second) + " " + quoted(url) + " 2>/dev/null",
                                 &got.status);
    got.heads = wxn_test::readFile(heads);
    got.first = wxn_test::readFile(first);
    got.second = wxn_test::readFile(second);
    return got;
}

TEST(TavraLargeFeedEndToEnd, AFeedSentAsItIsWrittenReadsAsTheWholeOne)
{
    FeedServer server;
    ASSERT_TRUE(server.pinned);
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string http = "http://127.0.0.1:" + std::to_string(server.httpPort) + Feed;
    const std::string https = "https://127.0.0.1:" + std::to_string(server.httpsPort) + Feed;
    for (const std::string* url : {&http, &https}) {
        for (const char* accept : {"application/atom+xml", "application/json"}) {
            const std::string what = *url + " " + accept;
            const Pair sent = getTwice(server, *url, accept, "");
            const Pair whole = getTwice(server, *url, accept, "--http1.0");
            EXPECT_EQ(0, sent.status) << what;
            EXPECT_EQ(0, whole.status) << what;
            // One kept connection for both; HTTP/1.0 closes after each.
            EXPECT_EQ("200 1\n200 0\n", sent.report) << what;
            EXPECT_EQ("200 1\n200 1\n", whole.report) << what;
            EXPECT_EQ(2u, count(sent.heads, "HTTP/1.1 200 OK\r\n")) << what << sent.heads;
            EXPECT_EQ(2u, count(sent.heads, "\r\nTransfer-encoding: chunked\r\n")) << what << sent.heads;
            EXPECT_EQ(2u, count(sent.heads, std::string("\r\nContent-Type: ") + accept + "\r\n")) << what;
            EXPECT_EQ(0u, count(whole.heads, "chunked")) << what << whole.heads;
            // Every entry, once, in every answer.
            EXPECT_EQ(3000u, count(whole.first, "etag")) << what;
            EXPECT_LT(4000000u, whole.first.size()) << what;
            const std::string expected = masked(whole.first);
            EXPECT_TRUE(expected == masked(whole.second)) << what;
            EXPECT_TRUE(expected == masked(sent.first)) << what << ": " << sent.first.size() << " bytes";
            EXPECT_TRUE(expected == masked(sent.second)) << what << ": " << sent.second.size() << " bytes";
        }
    }
    const std::string log = serverLog(server.dir());
    EXPECT_EQ(0u, count(log, "Sending the document failed")) << log;
    EXPECT_EQ(0u, count(log, "Exception while writing response")) << log;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
