// The real program qumo on one processor, with the REST adapter and the
// CIM-XML adapter's benchmark provider: a feed of 3,000 instances (several
// megabytes), which there is written on one thread and goes out as it is
// written, reaches curl over HTTP and HTTPS, chunked, twice on one kept
// connection, as Atom and as JSON, byte for byte as the same feed written
// whole first for an HTTP/1.0 request.
#include <string>

#include "CxBenchServerSupport.h"
#include "FeedTestSupport.h"
#include "QumoServerTestSupport.h"

namespace {

using cxbenchtest::fetchTwice;
using cxbenchtest::Pair;
using feedtest::count;
using feedtest::masked;
using feedtest::OneProcessor;
using servertest::quoted;
using servertest::serverLog;

const char Feed[] = "/qumo/tavra/root/cxbench/types/CX_BenchItem/instances";

Pair getTwice(const cxbenchtest::BenchServer& server, const std::string& url, const char* accept,
              const char* options)
{
    return fetchTwice(server, url, std::string(options) + " -H " + quoted(std::string("Accept: ") + accept));
}

TEST(TavraLargeFeedEndToEnd, AFeedSentAsItIsWrittenReadsAsTheWholeOne)
{
    cxbenchtest::Setup setup;
    setup.password = "Adm1n-large-feed";
    setup.plugins = "cimxml_adapter,TavraAdapter";
    setup.instances = 3000;
    cxbenchtest::BenchServer server(setup);
    {
        // The server inherits the processor; the clients run where they may.
        OneProcessor one;
        ASSERT_TRUE(one.pinned);
        server.start();
    }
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
