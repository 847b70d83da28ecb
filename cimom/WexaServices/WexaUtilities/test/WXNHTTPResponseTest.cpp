// Reading an HTTP response's status line and header fields.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "WXNHTTPException.h"
#include "WXNHTTPResponse.h"

namespace {

std::string text(const WXNString* s)
{
    return s == nullptr ? std::string("<absent>") : std::string(s->isNull() ? "" : s->data());
}

TEST(WxnHttpResponse, ReadsStatusLineAndHeadersLeavingTheBody)
{
    std::stringbuf buffer(
        "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\ncontent-length:  12 \r\n"
        "CIMOperation: MethodResponse\r\nNoColonLine\r\n\r\n<CIM>...</CIM>");
    WXNGenericHTTPIStream stream(&buffer);
    WXNHTTPResponse response;
    response.readResponseFrom(stream);
    EXPECT_EQ(200, response.getStatus());
    EXPECT_EQ("OK", std::string(response.getReason().data()));
    EXPECT_EQ("HTTP/1.1", std::string(response.getProtocol().data()));
    EXPECT_EQ(12, response.getContentLength());
    EXPECT_EQ("MethodResponse", text(response.getHeaderField("cimoperation")));
    EXPECT_EQ("<absent>", text(response.getHeaderField("NoColonLine")));
    EXPECT_EQ(nullptr, response.getTransferEncoding());
    std::string body;
    std::getline(stream, body);
    EXPECT_EQ("<CIM>...</CIM>", body);
}

TEST(WxnHttpResponse, LengthAndEncodingHeaders)
{
    struct Case {
        const char* headers;
        long length;
        const char* encoding;
    } cases[] = {
        {"Transfer-Encoding: chunked\n\n", -1, "chunked"},
        {"Content-Length: 0\n\n", 0, "<absent>"},
        {"Content-Length: -5\n\n", -5, "<absent>"},
        {"Content-Length: ten\n\n", -1, "<absent>"},
        {"Content-Length: 10x\n\n", -1, "<absent>"},
        {"\n", -1, "<absent>"},
    };
    for (const Case& c : cases) {
        std::stringbuf buffer(std::string("HTTP/1.0 500 Internal Server Error\n") + c.headers);
        WXNGenericHTTPIStream stream(&buffer);
        WXNHTTPResponse response;
        response.readResponseFrom(stream);
        EXPECT_EQ(500, response.getStatus()) << c.headers;
        EXPECT_EQ("Internal Server Error", std::string(response.getReason().data())) << c.headers;
        EXPECT_EQ(c.length, response.getContentLength()) << c.headers;
        EXPECT_EQ(c.encoding, text(response.getTransferEncoding())) << c.headers;
    }
}

TEST(WxnHttpResponse, RefusesMissingAndMalformedStatusLines)
{
    struct Case {
        const char* data;
        int code;
        const char* message;
    } cases[] = {
        {"", 1, "End of data stream"},
        {"\r\n", 1, "End of data stream"},
        {"garbage\r\n\r\n", 3, "Invalid response line: garbage"},
        {"HTTP/1.0 abc OK\r\n\r\n", 3, "Invalid response line: HTTP/1.0 abc OK"},
        {" 200 OK\r\n\r\n", 3, "Invalid response line:  200 OK"},
    };
    for (const Case& c : cases) {
        std::stringbuf buffer(c.data);
        WXNGenericHTTPIStream stream(&buffer);
        WXNHTTPResponse response;
        try {
            response.readResponseFrom(stream);
            ADD_FAILURE() << "accepted '" << c.data << "'";
        } catch (const WXNHTTPException& e) {
            EXPECT_EQ(c.code, e.getCode()) << c.data;
            EXPECT_EQ(c.message, std::string(e.getMessage().data())) << c.data;
        }
    }
}

}  // namespace
