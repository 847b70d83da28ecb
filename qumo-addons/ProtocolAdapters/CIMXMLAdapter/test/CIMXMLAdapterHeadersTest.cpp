// The HTTP method and header rules the adapter applies before it reads a
// body, and the shape of its refusals.
#include <gtest/gtest.h>

#include "AdapterTestSupport.h"

namespace {

using cxatest::contains;

const char* const CT = "Content-Type: application/xml; charset=\"utf-8\"\r\n";
const char* const OP = "CIMOperation: MethodCall\r\nCIMMethod: GetInstance\r\nCIMObject: root%2Fcimv2\r\n";
const char* const MAN = "Man: http://www.dmtf.org/cim/mapping/http/v1.0; ns=73\r\n";

struct Case {
    const char* name;
    std::string head;  // request line and headers, without the empty line
    const char* status;  // expected status line start; null: passes the rules
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

TEST(CIMXMLAdapterHeaders, RulesAndRefusals)
{
    cxatest::disableAuthentication();
    const std::string get11 = std::string("GET /cimom HTTP/1.1\r\n") + CT + OP;
    const std::string post = std::string("POST /cimom HTTP/1.1\r\n") + OP;
    const Case cases[] = {
        {"GET over HTTP/1.1", get11, "HTTP/1.1 405 Method Not Allowed",
         {"Allow: M-POST, POST", "Connection: close", "Content-Length: 0"}, {"CIMError"}},
        {"GET over HTTP/1.0", std::string("GET /cimom HTTP/1.0\r\n") + CT + OP,
         "HTTP/1.0 403 Forbidden", {"Allow: M-POST, POST"}, {"Connection:"}},
        {"lower-case post passes", std::string("post /cimom HTTP/1.1\r\n") + CT + OP, nullptr, {}, {}},
        {"Accept text/xml with quality", post + CT + "Accept: text/xml;q=0.9\r\n", nullptr, {}, {}},
        {"Accept text/html", post + CT + "Accept: text/html\r\n", "HTTP/1.1 406 Not Acceptable", {}, {}},
        {"Accept-Charset without utf-8", post + CT + "Accept-Charset: iso-8859-1\r\n",
         "HTTP/1.1 406 Not Acceptable", {}, {}},
        {"empty Accept-Encoding", post + CT + "Accept-Encoding:\r\n", "HTTP/1.1 406 Not Acceptable", {}, {}},
        {"Accept-Encoding identity; q=0", post + CT + "Accept-Encoding: identity; q=0\r\n",
         "HTTP/1.1 406 Not Acceptable", {}, {}},
        {"Accept-Encoding identity;q=0 passes", post + CT + "Accept-Encoding: identity;q=0\r\n", nullptr, {}, {}},
        {"Accept-Language fr", post + CT + "Accept-Language: fr\r\n", "HTTP/1.1 406 Not Acceptable", {}, {}},
        {"Accept-Language *", post + CT + "Accept-Language: fr, *\r\n", nullptr, {}, {}},
        {"Accept-Ranges", post + CT + "Accept-Ranges: bytes\r\n", "HTTP/1.1 406 Not Acceptable", {}, {}},
        {"If-Range", post + CT + "If-Range: x\r\n", "HTTP/1.1 400 Bad Request", {}, {"CIMError"}},
        {"no Content-Type", post, "HTTP/1.1 400 Bad Request", {}, {"CIMError"}},
        {"charset UTF-8 in capitals", post + "Content-Type: application/xml; charset=UTF-8\r\n", nullptr, {}, {}},
        {"charset iso-8859-1", post + "Content-Type: text/xml; charset=iso-8859-1\r\n",
         "HTTP/1.1 400 Bad Request", {}, {}},
        {"CIMBatch without CIMMethod",
         std::string("POST /cimom HTTP/1.1\r\n") + CT + "CIMOperation: MethodCall\r\nCIMBatch: CIMBatch\r\n",
         nullptr, {}, {}},
        {"CIMBatch of another value needs CIMMethod",
         std::string("POST /cimom HTTP/1.1\r\n") + CT + "CIMOperation: MethodCall\r\nCIMBatch: yes\r\n",
         "HTTP/1.1 400 Bad Request",
         {"CIMError: header-mismatch",
          "QumoErrorDetail: CIMMethod and CIMObject or CIMBatch header need to be present for "
          "CIMOperation"},
         {}},
        {"CIMMethod and CIMBatch", post + CT + "CIMBatch: CIMBatch\r\n", "HTTP/1.1 400 Bad Request",
         {"QumoErrorDetail: Can not have CIMMethod and CIMBatch headers at the same time."}, {}},
        {"CIMOperation and CIMExport", post + CT + "CIMExport: MethodRequest\r\n",
         "HTTP/1.1 400 Bad Request",
         {"CIMError: header-mismatch",
          "QumoErrorDetail: Can not have CIMOperation AND CIMExport headers at the same time."},
         {}},
        {"protocol version 0.9 wins over a wrong header set",
         std::string("POST /cimom HTTP/1.1\r\n") + CT + "CIMOperation: MethodCall\r\nCIMProtocolVersion: 0.9\r\n",
         "HTTP/1.1 501 Not Implemented",
         {"CIMError: unsupported-protocol-version",
          "QumoErrorDetail: QUMO does not support CIM protocol version less than 1.0"},
         {}},
        {"CIMOperation of another value counts as absent",
         std::string("POST /cimom HTTP/1.1\r\n") + CT + "CIMOperation: Call\r\nCIMExport: x\r\n",
         "HTTP/1.1 400 Bad Request",
         {"QumoErrorDetail: No valid header(s) are present in the request"}, {}},
        {"export without method or batch",
         std::string("POST /cimom HTTP/1.1\r\n") + CT + "CIMOperation: x\r\nCIMExport: MethodRequest\r\n",
         "HTTP/1.1 400 Bad Request",
         {"QumoErrorDetail: Need to have CIMExportMethod OR CIMExportBatch headers with CIMExport"}, {}},
        {"M-POST without Man", std::string("M-POST /cimom HTTP/1.1\r\n") + CT + OP,
         "HTTP/1.1 510 Not Extended", {"Connection: close"}, {"CIMError"}},
        {"M-POST with prefixed headers",
         std::string("M-POST /cimom HTTP/1.1\r\n") + CT + MAN +
             "73-CIMOperation: MethodCall\r\n73-CIMMethod: GetInstance\r\n73-CIMObject: root\r\n",
         nullptr, {}, {}},
        {"M-POST: plain CIM headers are not consulted",
         std::string("M-POST /cimom HTTP/1.1\r\n") + CT + MAN + OP + "73-CIMMethod: GetInstance\r\n",
         "HTTP/1.1 400 Bad Request",
         {"QumoErrorDetail: No valid extended header(s) are present in the request"}, {}},
    };
    optest::RecordingLog* log = optest::recordServerLog();
    for (const Case& c : cases) {
        cxatest::TestContext context;
        cimxmlpa::CIMXMLAdapter adapter(context);
        log->take();
        // An empty body: a request that passes every rule here is refused
        // afterwards for its Content-Length, after the server-state check.
        const cxatest::Outcome o = cxatest::run(adapter, c.head + "\r\n");
        if (c.status == nullptr) {
            EXPECT_TRUE(contains(o.written, "400 Bad Request")) << c.name << "\n" << o.written;
            EXPECT_EQ(1, context.registered) << c.name << "\n" << o.written;
            EXPECT_TRUE(contains(log->takeText(), "Rejecting request due to invalid Content-Length: -1"))
                << c.name;
            continue;
        }
        EXPECT_EQ(0u, o.written.find(c.status)) << c.name << "\n" << o.written;
        EXPECT_EQ("cimxmlpa::CIMXMLAdapter::rejectConnection|Input stream may have data remaining|4",
                  o.thrown)
            << c.name;
        EXPECT_EQ(0, context.registered) << c.name << ": refused before the request counts";
        for (const std::string& h : c.present)
            EXPECT_TRUE(contains(o.written, h + "\r\n")) << c.name << ": " << h << "\n" << o.written;
        for (const std::string& h : c.absent)
            EXPECT_FALSE(contains(o.written, h)) << c.name << ": " << h << "\n" << o.written;
        EXPECT_TRUE(contains(o.written, "\r\n\r\n")) << c.name << ": the head is complete";
        EXPECT_EQ(o.written.size(), o.written.find("\r\n\r\n") + 4) << c.name << ": no body";
    }
}

TEST(CIMXMLAdapterHeaders, CIMOperationClaimsTheRequest)
{
    struct Claim {
        const char* head;
        bool claimed;
    };
    const Claim claims[] = {
        {"POST /cimom HTTP/1.1\r\nCIMOperation: anything\r\n", true},
        {"POST /cimom HTTP/1.1\r\nCIMExport: MethodRequest\r\n", false},
        {"M-POST /cimom HTTP/1.1\r\nMan: http://www.dmtf.org/cim/mapping/http/v1.0; ns=12\r\n"
         "12-CIMOperation: MethodCall\r\n",
         true},
        {"M-POST /cimom HTTP/1.1\r\nCIMOperation: MethodCall\r\n", true},
        {"GET /index.html HTTP/1.1\r\n", false},
    };
    cxatest::TestContext context;
    cimxmlpa::CIMXMLAdapter adapter(context);
    for (const Claim& c : claims) {
        wxnhttptest::MemoryIStream in(std::string(c.head) + "\r\n");
        WXNHTTPRequest request;
        request.readRequestFrom(in, true);
        EXPECT_EQ(c.claimed, adapter.canProcess(request)) << c.head;
    }
    // A request the adapter does not claim is refused without an answer.
    const cxatest::Outcome o = cxatest::run(adapter, "POST /cimom HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ("", o.written);
    EXPECT_EQ("cimxmlpa::CIMXMLAdapter::processInput|Input stream may have data remaining|4", o.thrown);
}

}  // namespace
