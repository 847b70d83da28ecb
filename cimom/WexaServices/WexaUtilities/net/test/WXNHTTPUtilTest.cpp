// URL decoding with its refusals (applied after decoding), URL encoding,
// start-line splitting, and the HTTP exception's fields and text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "WXNHTTPException.h"
#include "WXNHTTPUtil.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

// The decoded text, or "<refused>" after checking the exception's fields.
std::string decoded(const std::string& url)
{
    WXNString input(url.data(), url.size());
    try {
        return str(WXNHTTPUtil::decodeURL(input));
    } catch (const WXNHTTPException& e) {
        EXPECT_EQ(str(e.getType()), "HTTP") << url;
        EXPECT_EQ(str(e.getWhere()), "WXNHTTPUtil::decodeURL") << url;
        // The message is text: it ends at a zero byte of the input.
        EXPECT_EQ(str(e.getMessage()), "URL format error: " + url.substr(0, url.find('\0'))) << url;
        EXPECT_EQ(e.getCode(), WXN_HTTP_ERROR_INVALID_REQUEST_LINE) << url;
        return "<refused>";
    }
}

}  // namespace

TEST(WxnHTTPUtil, DecodesURLsAndRefusesWhatLeavesThePath)
{
    struct {
        std::string url;
        std::string expected;
    } cases[] = {
        {"/a+b%2Fc", "/a b/c"},
        {"/x?y=a+b", "/x?y=a+b"},
        {"/x%3Fy?q=%41&r=<>", "/x?y?q=%41&r=<>"},
        {"/%41%62%7e%7E", "/Ab~~"},
        {"/cimom", "/cimom"},
        {"", ""},
        {"/a/.b/c..d/e..", "/a/.b/c..d/e.."},
        {"/%C3%A9", "/\xC3\xA9"},
        {"%3Cscript", "<refused>"},
        {"/a%3e", "<refused>"},
        {"/<x>", "<refused>"},
        {"/x%4", "<refused>"},
        {"/x%", "<refused>"},
        {"/x%zz", "<refused>"},
        {"/x%4?y", "<refused>"},
        {"../etc", "<refused>"},
        {"/a/../b", "<refused>"},
        {"/a/..", "<refused>"},
        {"/a\\..\\b", "<refused>"},
        // Encoded forms are refused as well: the checks see the decoded path.
        {"/a/%2E%2E/b", "<refused>"},
        {"/a/%2e./b", "<refused>"},
        {"%2E%2E/etc/passwd", "<refused>"},
        {"/a%2F..%2Fb", "<refused>"},
        {"/a%5C..", "<refused>"},
        {"/file%00.xml", "<refused>"},
        {std::string("/file\0.xml", 10), "<refused>"},
        {std::string("/x?q=\0", 6), "<refused>"},
        // The query is not decoded, so its dots are its own business.
        {"/x?path=../a", "/x?path=../a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded(c.url), c.expected) << c.url;
}

// A piece of a path decodeURL has passed: decoded alike, "?" and all, and
// without the refusals that belong to the whole path.
TEST(WxnHTTPUtil, DecodesAComponentAsTheURLIsDecoded)
{
    struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a+b%2Cc%3A%3Ad%28e%29", "a b,c::d(e)"},
        {"..", ".."},
        {"x%3Fy?z%41", "x?y?zA"},
        {"%25%2B", "%+"},
        {"", ""},
        {"x%4", "<refused>"},
        {"%zz", "<refused>"},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            got = str(WXNHTTPUtil::decodeComponent(WXNString(c.text.data(), c.text.size())));
        } catch (const WXNHTTPException& e) {
            EXPECT_EQ("WXNHTTPUtil::decodeComponent", str(e.getWhere())) << c.text;
            EXPECT_EQ("URL format error: " + c.text, str(e.getMessage())) << c.text;
            EXPECT_EQ(WXN_HTTP_ERROR_INVALID_REQUEST_LINE, e.getCode()) << c.text;
            got = "<refused>";
        }
        EXPECT_EQ(c.expected, got) << c.text;
    }
}

TEST(WxnHTTPUtil, EncodesAllButUnreservedBytes)
{
    struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a b/c", "a%20b%2Fc"},
        {"A-Z_0.9*", "A-Z_0.9*"},
        {"?=&%+", "%3F%3D%26%25%2B"},
        {"\xC3\xA9\x7F", "%C3%A9%7F"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        WXNString input(c.text.data(), c.text.size());
        EXPECT_EQ(str(WXNHTTPUtil::encodeURL(input)), c.expected) << c.text;
    }
    // What is encoded decodes back.
    const std::string round = "/data/My File (1).xml";
    EXPECT_EQ(decoded(str(WXNHTTPUtil::encodeURL(round.c_str()))), round);
}

TEST(WxnHTTPUtil, RequestTextForALogHasItsControlCharactersEscaped)
{
    struct Case {
        std::string text;
        std::string logged;
    } cases[] = {
        {"", ""},
        {"/index.html?a=b", "/index.html?a=b"},
        {"eve\n17-Dec-2026 QUMO forged", "eve\\x0a17-Dec-2026 QUMO forged"},
        {"\r\n", "\\x0d\\x0a"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\x7f\x1b[31m", "tab\\x09here\\x7f\\x1b[31m"},
        {"back\\x0a", "back\\x5cx0a"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.logged, str(WXNHTTPUtil::forLog(WXNString(c.text.data(), c.text.size()))))
            << c.text;
}

TEST(WxnHTTPUtil, SplitsStartLinesIntoThreeWords)
{
    struct {
        const char* line;
        int result;
        const char* first;
        const char* second;
        const char* third;
    } cases[] = {
        {"GET / HTTP/1.1", 1, "GET", "/", "HTTP/1.1"},
        {"GET / HTTP/1.1 ", 1, "GET", "/", "HTTP/1.1"},
        {"HTTP/1.1\t200\tOK", 1, "HTTP/1.1", "200", "OK"},
        {"HTTP/1.1 200 OK", 1, "HTTP/1.1", "200", "OK"},
        {"HTTP/1.1 404 Not Found", 0, "HTTP/1.1", "404", "Not"},
        {"GET  / HTTP/1.1", 0, "GET", "", "/"},
        {" GET / HTTP/1.1", 0, "", "GET", "/"},
        {"GET /", 0, "GET", "/", ""},
        {"", 0, "", "", ""},
    };
    for (const auto& c : cases) {
        WXNString a, b, d;
        EXPECT_EQ(WXNHTTPUtil::parseStartLine(c.line, a, b, d), c.result) << c.line;
        EXPECT_EQ(str(a), c.first) << c.line;
        EXPECT_EQ(str(b), c.second) << c.line;
        EXPECT_EQ(str(d), c.third) << c.line;
    }
}

TEST(WxnHTTPException, CarriesTheHTTPFieldsAndPrintsWhereAndMessage)
{
    WXNHTTPException e("WXNHTTPRequest::readRequestFrom", "Invalid request line: x",
                       WXN_HTTP_ERROR_INVALID_REQUEST_LINE);
    WXNHTTPException copy(e);
    EXPECT_EQ(str(copy.getType()), "HTTP");
    EXPECT_EQ(str(copy.getWho()), "CIMOM");  // empty who reads as the object manager
    EXPECT_EQ(copy.getCode(), 2);
    std::ostringstream out;
    out << copy;
    EXPECT_EQ(out.str(), "WXNHTTPRequest::readRequestFrom: Invalid request line: x\n");

    const int codes[] = {WXN_HTTP_ERROR_UNKNOWN,
                         WXN_HTTP_ERROR_END_OF_DATA_STREAM,
                         WXN_HTTP_ERROR_INVALID_REQUEST_LINE,
                         WXN_HTTP_ERROR_INVALID_RESPONSE_LINE,
                         WXN_HTTP_ERROR_TERMINATE_CONNECTION,
                         WXN_HTTP_ERROR_RETURNING_RESPONSE,
                         WXN_HTTP_ERROR_UNAUTHORIZED,
                         WXN_HTTP_ERROR_HEADER_OUT_OF_BOUND,
                         WXN_HTTP_ERROR_NOT_FOUND};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(codes[i], i);
}
