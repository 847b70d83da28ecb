// The error answers: status line and headers, then the XML or JSON error
// document byte for byte, with the CIM status mapped to 400 or 404 and
// every outside text escaped and made UTF-8; to a HEAD request the head
// alone.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>

#include "ErrorStreamWriterFactory.h"
#include "ErrorStreamWriterJsonImpl.h"
#include "ErrorStreamWriterXMLImpl.h"
#include "HTTPAdapterInputData.h"
#include "OperationTestSupport.h"
#include "Utils.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace {

using tavra::writer::ErrorStreamWriter;
using tavra::writer::ErrorStreamWriterFactory;
using tavra::writer::ErrorStreamWriterJsonImpl;
using tavra::writer::ErrorStreamWriterXMLImpl;

const std::string BASE = "http://schemas.qumo.org/tavra/qumo/common/";
const std::string BAD = BASE + "error/resource_bad_request";
const std::string NOT_FOUND = BASE + "error/resource_not_found";
const std::string NOT_ACCEPTABLE = BASE + "error/resource_not_acceptable";

// The response stream of a connection from a given peer.
class PeerStream : public wxnhttptest::MemoryOStream {
public:
    void getPeerAddressString(WXNString& address, WXNString& port) const override {
        address = peer.c_str();
        port = "5989";
    }
    std::string peer;
};

// One failed request without an authenticated user.
struct Request {
    explicit Request(const std::string& peer) {
        out.peer = peer;
    }
    // Writes one error and returns the answer with the creation time, which
    // must lie between the calls, replaced by "@".
    template <class Write>
    std::string answer(TavraHttpRequest::RESOURCE_REPRESENTATION representation, Write write) {
        const std::string before = qumo::ws::Utils::convertTimeToWeb(static_cast<long>(std::time(nullptr)));
        WXNSmrPtr<ErrorStreamWriter> writer = ErrorStreamWriterFactory::newErrorStreamWriter(representation, out, data);
        write(*writer);
        const std::string after = qumo::ws::Utils::convertTimeToWeb(static_cast<long>(std::time(nullptr)));
        std::string text = out.text();
        const std::regex created(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
        std::smatch m;
        EXPECT_TRUE(std::regex_search(text, m, created)) << text;
        if (!m.empty()) {
            EXPECT_TRUE(m.str() == before || m.str() == after) << m.str();
            text.replace(m.position(), m.length(), "@");
        }
        return text;
    }

    WXNHTTPRequest request{"HTTP/1.1", "/qumo/tavra/root/cimv2/CX_A/instances", "GET"};
    WXNHTTPResponse response{"HTTP/1.1", "200", "OK"};
    wxnhttptest::MemoryIStream in{""};
    PeerStream out;
    bool persist = true;
    bool imported = false;
    optest::FakeContext context;
    qumo::pa::common::HTTPAdapterInputData data{request, response, in, out,
                                                WXNSmrPtr<qumo::security::ISecurityToken>(), persist, imported,
                                                context};
};

std::string head(const char* status, const char* contentType) {
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n\r\n";
}

TEST(ErrorStreamWriter, WritesBothDocumentsByteForByte) {
    Request xml("127.0.0.1");
    EXPECT_EQ(head("404 Not Found", "application/xml") +
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Error xmlns=\"" + BASE +
                  "\"><Severity>3</Severity><Type>" + NOT_FOUND +
                  "</Type><ErrorCode>6</ErrorCode><HTTPStatusCode>404</HTTPStatusCode>"
                  "<Message xml:lang=\"en\">no &lt;CX_A&gt; &amp; &quot;more&quot;</Message><Created>@</Created>"
                  "<Request></Request><RequestorAddress>127.0.0.1</RequestorAddress>"
                  "<RequestorIdentity></RequestorIdentity></Error>",
              xml.answer(TavraHttpRequest::ATOM,
                         [](ErrorStreamWriter& w) { w.writeError(6, "no <CX_A> & \"more\""); }));

    Request json("::1");
    EXPECT_EQ(head("400 Bad Request", "application/json") +
                  "{\n"
                  "  \"Severity\" : 3,\n"
                  "  \"Type\" : \"" + BAD + "\",\n"
                  "  \"ErrorCode\" : 1,\n"
                  "  \"HTTPStatusCode\" : 400,\n"
                  "  \"Messages\" : [\n"
                  "    { \"en\" : \"a <b> & \\\"c\\\"\\nd\" }\n"
                  "  ],\n"
                  "  \"Created\" : \"@\",\n"
                  "  \"Request\" : null,\n"
                  "  \"RequestorAddress\" : \"::1\",\n"
                  "  \"RequestorIdentity\" : null\n"
                  "}",
              json.answer(TavraHttpRequest::JSON,
                          [](ErrorStreamWriter& w) { w.writeError(1, "a <b> & \"c\"\nd"); }));
}

// A HEAD request is answered with the head alone, in both forms: no
// framing of a body (the adapter's chunked framing is dropped) and no
// document.
TEST(ErrorStreamWriter, AnswersHeadWithTheHeadAlone) {
    const struct {
        TavraHttpRequest::RESOURCE_REPRESENTATION representation;
        bool byHttpStatus;
        int code;
        const char* statusLine;
        const char* contentType;
    } cases[] = {
        {TavraHttpRequest::ATOM, false, 1, "400 Bad Request", "application/xml"},
        {TavraHttpRequest::ATOM, false, 6, "404 Not Found", "application/xml"},
        {TavraHttpRequest::JSON, true, 400, "400 Bad Request", "application/json"},
        {TavraHttpRequest::JSON, false, 5, "404 Not Found", "application/json"},
        {TavraHttpRequest::ATOM, true, 406, "406 Not Acceptable", "application/xml"},
    };
    for (const auto& c : cases) {
        Request r("127.0.0.1");
        r.request.setMethod("HEAD");
        r.out.setStreamType(WXNGenericHTTPStreamBuf::Chunked);
        WXNSmrPtr<ErrorStreamWriter> writer =
            ErrorStreamWriterFactory::newErrorStreamWriter(c.representation, r.out, r.data);
        if (c.byHttpStatus)
            writer->writeError(7, static_cast<ErrorStreamWriter::HTTPStatus>(c.code), "refused");
        else
            writer->writeError(c.code, "refused");
        EXPECT_EQ(head(c.statusLine, c.contentType), r.out.text()) << c.statusLine << " " << c.contentType;
        EXPECT_EQ(WXNGenericHTTPStreamBuf::NotEncoded, r.out.getStreamType()) << c.statusLine;
    }
}

// One code scheme: the error code is always the CIM status; the HTTP
// status is the one it maps to, or the one the caller names.
TEST(ErrorStreamWriter, MapsStatusesAndCodes) {
    const struct {
        const char* name;
        int httpStatus;  // 0: mapped from the CIM status
        int code;
        const char* statusLine;
        const std::string& type;
        const char* errorCode;
        const char* httpCode;
    } cases[] = {
        {"CIM not found", 0, 6, "404 Not Found", NOT_FOUND, "6", "404"},
        {"CIM invalid namespace", 0, 3, "404 Not Found", NOT_FOUND, "3", "404"},
        {"CIM invalid class", 0, 5, "404 Not Found", NOT_FOUND, "5", "404"},
        {"CIM failed", 0, 1, "400 Bad Request", BAD, "1", "400"},
        {"CIM invalid parameter", 0, 4, "400 Bad Request", BAD, "4", "400"},
        {"not a CIM status", 0, 404, "400 Bad Request", BAD, "404", "400"},
        {"negative", 0, -7, "400 Bad Request", BAD, "-7", "400"},
        {"HTTP 404 named", 404, 6, "404 Not Found", NOT_FOUND, "6", "404"},
        {"HTTP 400 named", 400, 4, "400 Bad Request", BAD, "4", "400"},
        {"HTTP 406 named", 406, 7, "406 Not Acceptable", NOT_ACCEPTABLE, "7", "406"},
        {"other HTTP status keeps the response's", 500, 1, "200 OK", std::string(), "1", "500"},
    };
    for (const auto& c : cases) {
        auto write = [&](ErrorStreamWriter& w) {
            if (c.httpStatus != 0)
                w.writeError(c.code, static_cast<ErrorStreamWriter::HTTPStatus>(c.httpStatus), "m");
            else
                w.writeError(c.code, "m");
        };
        Request xml("h");
        const std::string x = xml.answer(TavraHttpRequest::ATOM, write);
        EXPECT_EQ(0u, x.find(std::string("HTTP/1.1 ") + c.statusLine + "\r\n")) << c.name;
        EXPECT_NE(std::string::npos, x.find("<Type>" + c.type + "</Type><ErrorCode>" + c.errorCode +
                                            "</ErrorCode><HTTPStatusCode>" + c.httpCode + "</HTTPStatusCode>"))
            << c.name << "\n" << x;
        Request json("h");
        const std::string j = json.answer(TavraHttpRequest::JSON, write);
        EXPECT_EQ(0u, j.find(std::string("HTTP/1.1 ") + c.statusLine + "\r\n")) << c.name;
        EXPECT_NE(std::string::npos, j.find("  \"Type\" : \"" + c.type + "\",\n  \"ErrorCode\" : " + c.errorCode +
                                            ",\n  \"HTTPStatusCode\" : " + c.httpCode + ",\n"))
            << c.name << "\n" << j;
    }
    Request r("h");
    ErrorStreamWriterXMLImpl writer(r.out, r.data);
    for (int status = -1; status <= 29; ++status) {
        const bool notFound = status == 3 || status == 5 || status == 6;
        EXPECT_EQ(notFound ? ErrorStreamWriter::HTTP_404 : ErrorStreamWriter::HTTP_400,
                  writer.mapCimErrorToHttpCode(status))
            << status;
    }
}

TEST(ErrorStreamWriter, EscapesMessageAndPeerInBothForms) {
    const struct {
        const char* name;
        std::string message;
        std::string json;
    } cases[] = {
        {"plain", "plain text", "plain text"},
        {"empty", "", ""},
        {"the seven", "\" \\ \b \f \n \r \t", "\\\" \\\\ \\b \\f \\n \\r \\t"},
        {"other controls", std::string("a\x01" "b\x1f" "c\x7f", 6), "a\\u0001b\\u001fc\x7f"},
        {"UTF-8 unchanged", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        // A refused body's bytes, as the XML reader quotes them.
        {"not UTF-8", "byte '\x80' and '\xC0\xAF'", "byte '\xEF\xBF\xBD' and '\xEF\xBF\xBD\xEF\xBF\xBD'"},
    };
    for (const auto& c : cases) {
        Request json("a<b>&\"c\"");
        const std::string j = json.answer(TavraHttpRequest::JSON, [&](ErrorStreamWriter& w) {
            w.writeError(4, WXNString(c.message.data(), c.message.size()));
        });
        EXPECT_NE(std::string::npos, j.find("{ \"en\" : \"" + c.json + "\" }\n")) << c.name << "\n" << j;
        EXPECT_NE(std::string::npos, j.find("\"RequestorAddress\" : \"a<b>&\\\"c\\\"\",\n")) << c.name;
    }
    Request xml("a<b>&\"c\"");
    const std::string x = xml.answer(TavraHttpRequest::ATOM, [](ErrorStreamWriter& w) {
        w.writeError(4, "x");
    });
    EXPECT_NE(std::string::npos, x.find("<RequestorAddress>a&lt;b&gt;&amp;&quot;c&quot;</RequestorAddress>")) << x;
    Request bytes("h");
    const std::string b = bytes.answer(TavraHttpRequest::ATOM, [](ErrorStreamWriter& w) {
        w.writeError(4, "invalid byte '\x80' <here>");
    });
    EXPECT_NE(std::string::npos, b.find("<Message xml:lang=\"en\">invalid byte &apos;\xEF\xBF\xBD&apos; &lt;here&gt;</Message>"))
        << b;
    Request empty("");
    const std::string j = empty.answer(TavraHttpRequest::JSON, [](ErrorStreamWriter& w) { w.writeError(6, ""); });
    EXPECT_NE(std::string::npos, j.find("\"RequestorAddress\" : null,\n")) << j;
}

TEST(ErrorStreamWriter, FactoryPicksTheWriterByRepresentation) {
    Request r("h");
    EXPECT_NE(nullptr, dynamic_cast<ErrorStreamWriterXMLImpl*>(
                           ErrorStreamWriterFactory::newErrorStreamWriter(TavraHttpRequest::ATOM, r.out, r.data).Get()));
    EXPECT_NE(nullptr, dynamic_cast<ErrorStreamWriterJsonImpl*>(
                           ErrorStreamWriterFactory::newErrorStreamWriter(TavraHttpRequest::JSON, r.out, r.data).Get()));
    EXPECT_TRUE(ErrorStreamWriterFactory::newErrorStreamWriter(TavraHttpRequest::CSV, r.out, r.data).IsNull());
    EXPECT_TRUE(ErrorStreamWriterFactory::newErrorStreamWriter(
                    static_cast<TavraHttpRequest::RESOURCE_REPRESENTATION>(3), r.out, r.data)
                    .IsNull());
    EXPECT_EQ("", r.out.text());
}

}  // namespace
