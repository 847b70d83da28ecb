// The real program qumo with the CIM-XML adapter and the benchmark
// provider: its enumeration of 10,000 instances (16 MB) reaches curl as one
// exact document over HTTP and HTTPS, chunked, framed by its length and
// ended by the connection's close, and a second one on the same kept
// connection, written into the memory the first one gave back, is the same.
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "CxBenchServerSupport.h"
#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using cxbenchtest::Pair;
using servertest::quoted;
const unsigned kInstances = 10000;

// The benchmark provider's instances, as it builds them, in the form an
// EnumerateInstances answer writes them.
std::string expectedAnswer()
{
    static const char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string pattern;
    for (size_t i = 0; i < 1000; ++i)
        pattern += letters[i % (sizeof(letters) - 1)];
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"2.0\" "
        "DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">\n<SIMPLERSP>"
        "<IMETHODRESPONSE NAME=\"EnumerateInstances\"><IRETURNVALUE>";
    for (unsigned i = 0; i < kInstances; ++i) {
        char id[32];
        std::snprintf(id, sizeof(id), "item-%06u", i);
        char stamp[32];
        std::snprintf(stamp, sizeof(stamp), "20260101%02u%02u%02u.%06u+000", i / 3600 % 24,
                      i / 60 % 60, i % 60, i % 1000000);
        text += std::string("<VALUE.NAMEDINSTANCE>\n<INSTANCENAME CLASSNAME=\"CX_BenchItem\">\n"
                            "<KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"string\" "
                            "TYPE=\"string\">") +
                id +
                "</KEYVALUE></KEYBINDING>\n</INSTANCENAME>\n<INSTANCE "
                "CLASSNAME=\"CX_BenchItem\">\n<PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>" +
                id +
                "</VALUE>\n</PROPERTY>\n<PROPERTY NAME=\"SequenceNumber\" "
                "TYPE=\"uint64\"><VALUE>" +
                std::to_string(i + 1) +
                "</VALUE>\n</PROPERTY>\n<PROPERTY NAME=\"Interval\" TYPE=\"uint32\"><VALUE>" +
                std::to_string(i % 3600 + 1) +
                "</VALUE>\n</PROPERTY>\n<PROPERTY NAME=\"TimeStamp\" "
                "TYPE=\"datetime\"><VALUE>" +
                stamp +
                "</VALUE>\n</PROPERTY>\n<PROPERTY NAME=\"Pattern\" TYPE=\"string\"><VALUE>" +
                pattern + "</VALUE>\n</PROPERTY>\n</INSTANCE>\n</VALUE.NAMEDINSTANCE>\n";
    }
    return text + "</IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>\n\n";
}

// Where two texts first differ, for a message that does not print 16 MB.
std::string firstDifference(const std::string& expected, const std::string& got)
{
    if (expected == got)
        return "none";
    size_t at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at])
        ++at;
    const size_t from = at < 80 ? 0 : at - 80;
    return "at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (expected " +
           std::to_string(expected.size()) + "): expected '" + expected.substr(from, 160) +
           "', got '" + got.substr(from, 160) + "'";
}

// Two EnumerateInstances of the benchmark class on one connection.
Pair enumerateTwice(const cxbenchtest::BenchServer& server, const std::string& url, const char* options)
{
    return cxbenchtest::fetchTwice(server, url,
                                   std::string(options) +
                                       " -H 'Content-Type: application/xml; charset=\"utf-8\"'"
                                       " -H 'CIMOperation: MethodCall' -H 'CIMMethod: EnumerateInstances'"
                                       " -H 'CIMObject: root%2Fcxbench' --data-binary @" +
                                       quoted(server.dir() + "/request.xml"));
}

// The heads with the session cookie's value, which differs per login, left
// out.
std::string withoutCookie(const std::string& heads)
{
    return std::regex_replace(heads, std::regex("QumoSecurity=[^;]*;"), "QumoSecurity=...;");
}

// One answer's head as curl wrote it: the status line, the session cookie
// (only for HTTPS sent only over HTTPS), then the framing line when there
// is one.
std::string head(const char* statusLine, bool https, const std::string& framing)
{
    return std::string(statusLine) + "\r\nSet-Cookie: QumoSecurity=...; " +
           (https ? "secure; " : "") + "HttpOnly; SameSite=Strict\r\n"
           "Content-Type: application/xml; charset=\"utf-8\"\r\n"
           "CIMOperation: MethodResponse\r\n" +
           (framing.empty() ? "" : framing + "\r\n") + "\r\n";
}

TEST(CIMXMLLargeAnswerEndToEnd, TheWholeEnumerationArrivesByteForByteInEveryFraming)
{
    // Chunked answers only for requests that ask for a transfer coding, so
    // that one server answers in every framing.
    cxbenchtest::Setup setup;
    setup.password = "Adm1n-large-answer";
    setup.moreQumoSettings = cimomtest::setting("HTTPTransferEncoding", "string", "ConditionalChunked");
    cxbenchtest::BenchServer server(setup);
    cimomtest::writeFile(server.dir() + "/request.xml",
                         "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"2.0\" "
                         "DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">"
                         "<SIMPLEREQ><IMETHODCALL NAME=\"EnumerateInstances\">"
                         "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE "
                         "NAME=\"cxbench\"/></LOCALNAMESPACEPATH><IPARAMVALUE "
                         "NAME=\"ClassName\"><CLASSNAME NAME=\"CX_BenchItem\"/></IPARAMVALUE>"
                         "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>");
    server.start();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string expected = expectedAnswer();
    const std::string length = "Content-Length: " + std::to_string(expected.size());
    const std::string chunked = "Transfer-encoding: chunked";
    const std::string http = "http://127.0.0.1:" + std::to_string(server.httpPort) + "/cimom";
    const std::string https = "https://127.0.0.1:" + std::to_string(server.httpsPort) + "/cimom";
    const char* const ok11 = "HTTP/1.1 200 OK";
    const char* const ok10 = "HTTP/1.0 200 OK";
    const struct {
        const char* what;
        const std::string* url;
        const char* options;
        const char* statusLine;
        const std::string framing;
        // curl's report of both requests: a kept connection is opened once.
        const char* report;
    } rows[] = {
        {"HTTP, chunked", &http, "-H 'TE: trailers'", ok11, chunked, "200 1\n200 0\n"},
        {"HTTP, with a length", &http, "", ok11, length, "200 1\n200 0\n"},
        {"HTTP/1.0, to the close", &http, "--http1.0", ok10, "", "200 1\n200 1\n"},
        {"HTTPS, chunked", &https, "-H 'TE: trailers'", ok11, chunked, "200 1\n200 0\n"},
        {"HTTPS, with a length", &https, "", ok11, length, "200 1\n200 0\n"},
        {"HTTPS/1.0, to the close", &https, "--http1.0", ok10, "", "200 1\n200 1\n"},
    };
    for (const auto& row : rows) {
        const Pair got = enumerateTwice(server, *row.url, row.options);
        EXPECT_EQ(0, got.status) << row.what;
        EXPECT_EQ(row.report, got.report) << row.what;
        const bool secure = row.url == &https;
        EXPECT_EQ(head(row.statusLine, secure, row.framing) +
                      head(row.statusLine, secure, row.framing),
                  withoutCookie(got.heads))
            << row.what;
        EXPECT_TRUE(expected == got.first)
            << row.what << ", first: " << firstDifference(expected, got.first);
        EXPECT_TRUE(expected == got.second)
            << row.what << ", second: " << firstDifference(expected, got.second);
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
