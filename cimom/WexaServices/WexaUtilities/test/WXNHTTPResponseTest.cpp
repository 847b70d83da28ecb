// Reading an HTTP response's status line and header fields, and writing a
// response's head for each framing mode.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../net/test/HTTPTestStreams.h"
#include "WXNHTTPCookie.h"
#include "WXNHTTPException.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPWWWAuthenticate.h"
#include "WXNNetException.h"

using wxnhttptest::MemoryIStream;
using wxnhttptest::MemoryOStream;

namespace {

std::string str(const WXNString& s) { return std::string(s.isNull() ? "" : s.data(), s.length()); }

std::string text(const WXNString* s) { return s == nullptr ? std::string("<absent>") : str(*s); }

TEST(WxnHttpResponse, ReadsStatusLineAndHeadersLeavingTheBody)
{
    MemoryIStream stream(
        "HTTP/1.1 404 Not  Found\r\nContent-Type: application/xml\r\ncontent-length:  12 \r\n"
        "CIMOperation: MethodResponse\r\nNoColonLine\r\n\r\n<CIM>...</CIM>");
    WXNHTTPResponse response;
    response.readResponseFrom(stream);
    EXPECT_EQ("404", str(response.getStatus()));
    EXPECT_EQ("Not  Found", str(response.getReasonPhrase()));
    EXPECT_EQ("HTTP/1.1", str(response.getProtocol()));
    EXPECT_EQ(WXNHTTPOperation::HTTP_VERSION_1_1, response.getProtocolEnum());
    EXPECT_EQ(12, response.getContentLength());
    EXPECT_EQ("MethodResponse", text(response.getHeaderField("cimoperation")));
    EXPECT_EQ("", text(response.getHeaderField("NoColonLine")));
    EXPECT_EQ(nullptr, response.getTransferEncoding());
    EXPECT_EQ(&stream, response.getContentStream());
    EXPECT_EQ("<CIM>...</CIM>", stream.rest());
}

TEST(WxnHttpResponse, RefusesMissingAndMalformedStatusLines)
{
    struct Case {
        const char* data;
        const char* failure;
    } cases[] = {
        {"", "1|End of data stream"},
        {"\r\n", "1|End of data stream"},
        {"garbage\r\n\r\n", "3|Invalid response line: garbage"},
        {"HTTP/1.1 200\r\n\r\n", "3|Invalid response line: HTTP/1.1 200"},
        {"HTTP/1.1 200 \r\n\r\n", "3|Invalid response line: HTTP/1.1 200 "},
        {" 200 OK\r\n\r\n", "3|Invalid response line:  200 OK"},
    };
    for (const Case& c : cases) {
        MemoryIStream stream(c.data);
        WXNHTTPResponse response;
        std::string got = "<none>";
        try {
            response.readResponseFrom(stream);
        } catch (const WXNHTTPException& e) {
            got = std::to_string(e.getCode()) + "|" + str(e.getMessage());
        }
        EXPECT_EQ(c.failure, got) << c.data;
    }
    EXPECT_THROW(WXNHTTPResponse(nullptr, false), WXNNetException);
}

TEST(WxnHttpResponse, HeaderLinesOfAResponseShareTheInitialAllowance)
{
    const std::string fill = "X-Fill: " + std::string(4000, 'f') + "\r\n";
    MemoryIStream fits("HTTP/1.1 200 OK\r\n" + fill + "\r\n");
    WXNHTTPResponse ok;
    EXPECT_NO_THROW(ok.readResponseFrom(fits));
    MemoryIStream tooMuch("HTTP/1.1 200 OK\r\n" + fill + fill + "\r\n");
    WXNHTTPResponse refused;
    try {
        refused.readResponseFrom(tooMuch);
        ADD_FAILURE() << "read";
    } catch (const WXNHTTPException& e) {
        EXPECT_EQ(WXN_HTTP_ERROR_HEADER_OUT_OF_BOUND, e.getCode());
    }
}

TEST(WxnHttpResponse, WritesTheHeadForEachMode)
{
    // Only a NotEncoded stream gets the empty line from the writer; the
    // other modes end the head themselves when the content starts.
    struct Case {
        WXNGenericHTTPStreamBuf::StreamType type;
        bool emptyLine;
    } cases[] = {
        {WXNGenericHTTPStreamBuf::NotEncoded, true},
        {WXNGenericHTTPStreamBuf::Full, false},
        {WXNGenericHTTPStreamBuf::Chunked, false},
    };
    for (const Case& c : cases) {
        WXNHTTPResponse response("HTTP/1.1", "200", "OK");
        response.setContentType("application/xml");
        response.setCookie(WXNSmrPtr<WXNHTTPCookie>(new WXNHTTPCookie("a", "1")));
        for (WXNHTTPAuthentication::AUTHENTICATION_METHOD method :
             {WXNHTTPAuthentication::BASIC_METHOD, WXNHTTPAuthentication::NEGOTIATE})
            response.setWWWAuthenticate(WXNHTTPWWWAuthenticate("realm", method));
        MemoryOStream out;
        out.setStreamType(c.type);
        response.writeResponseTo(out);
        const std::string head = out.text();
        EXPECT_EQ(0u,
                  head.find("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nSet-Cookie: a=1"))
            << head;
        EXPECT_EQ("\r\n", head.substr(head.size() - 2)) << head;
        EXPECT_EQ(c.emptyLine, head.substr(head.size() - 4) == "\r\n\r\n") << c.type;
        size_t challenges = 0;
        for (size_t at = head.find("WWW-Authenticate: "); at != std::string::npos;
             at = head.find("WWW-Authenticate: ", at + 1))
            ++challenges;
        EXPECT_EQ(2u, challenges) << head;
        EXPECT_FALSE(response.getWWWAuthenticate().IsNull());
    }
}

}  // namespace
