// The input trace's mask: Authorization and Cookie values never reach the
// trace, however the bytes are split between receives; other lines and the
// received bytes themselves are left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WXNHTTPTraceMask.h"
#include "WXNSocket.h"
#include "socket_test_support.h"

namespace {

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

const std::string M = WXNHTTPTraceMask::MASK;

std::vector<Case> cases()
{
    return {
        {"basic", "POST / HTTP/1.1\r\nAuthorization: Basic dXNlcjpwdw==\r\nHost: h\r\n\r\n",
         "POST / HTTP/1.1\r\nAuthorization: " + M + "\r\nHost: h\r\n\r\n"},
        {"cookie any case", "GET / HTTP/1.1\r\ncOOKIE:sid=secret; b=2\r\n\r\n",
         "GET / HTTP/1.1\r\ncOOKIE: " + M + "\r\n\r\n"},
        {"blank before colon", "AUTHORIZATION \t: Negotiate abc\n",
         "AUTHORIZATION \t: " + M + "\n"},
        {"folded value", "Cookie: a=1\r\n  b=secret\r\n\tc=secret\r\nX: y\r\n",
         "Cookie: " + M + "\r\n\r\n\r\nX: y\r\n"},
        {"empty value", "Authorization:\r\n\r\n", "Authorization: " + M + "\r\n\r\n"},
        {"longer names stay", "Cookie2: keep\r\nAuthorizations: keep\r\nSet-Cookie: keep\r\n",
         "Cookie2: keep\r\nAuthorizations: keep\r\nSet-Cookie: keep\r\n"},
        {"name inside a line stays", "X-Info: Cookie: keep\r\n", "X-Info: Cookie: keep\r\n"},
        {"blank line ends folding", "Cookie: s\r\n\r\n body\r\n",
         "Cookie: " + M + "\r\n\r\n body\r\n"},
        {"unterminated", "Authorization: Basic abc", "Authorization: " + M},
        {"pipelined", "A: 1\r\n\r\nbody\r\nPOST / HTTP/1.1\r\nCookie: x\r\n\r\n",
         "A: 1\r\n\r\nbody\r\nPOST / HTTP/1.1\r\nCookie: " + M + "\r\n\r\n"},
        {"form body", "\r\nUsername=admin&Password=s3cret&NewPassword=n%26w&Language=",
         "\r\nUsername=admin&Password=" + M + "&NewPassword=" + M + "&Language="},
        {"form fields in any case", "confirmnewPASSWORD=x&pkcs12PassPhrase=y\r\nnext=z",
         "confirmnewPASSWORD=" + M + "&pkcs12PassPhrase=" + M + "\r\nnext=z"},
        {"query of a request line", "GET /x?User=a&Password=b HTTP/1.1\r\nHost: h\r\n",
         "GET /x?User=a&Password=" + M + " HTTP/1.1\r\nHost: h\r\n"},
        {"words in values stay", "Role=password&Text=a=Password", "Role=password&Text=a=Password"},
        {"long names", "ThePasswordOfTheVeryLongFieldName=v&p=1",
         "ThePasswordOfTheVeryLongFieldName=" + M + "&p=1"},
        {"empty secret", "Password=&x=1", "Password=" + M + "&x=1"},
    };
}

// The output's mask: also the session cookies set.
std::vector<Case> outputCases()
{
    return {
        {"set-cookie", "HTTP/1.1 200 OK\r\nSet-Cookie: SecurityToken=abc; secure\r\n\r\nbody",
         "HTTP/1.1 200 OK\r\nSet-Cookie: " + M + "\r\n\r\nbody"},
        {"page field", "<input name=\"Password\" value=\"\">", "<input name=\"Password\" value=\"\">"},
    };
}

std::string maskInPieces(const std::string& input, size_t first)
{
    WXNHTTPTraceMask mask;
    std::string out;
    mask.apply(input.data(), first, out);
    mask.apply(input.data() + first, input.size() - first, out);
    return out;
}

}  // namespace

TEST(WXNHTTPTraceMask, MasksInEverySplit)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        for (size_t split = 0; split <= c.input.size(); ++split) {
            ASSERT_EQ(c.expected, maskInPieces(c.input, split)) << "split at " << split;
        }
        WXNHTTPTraceMask mask;
        std::string out;
        for (char byte : c.input)
            mask.apply(&byte, 1, out);
        EXPECT_EQ(c.expected, out);
    }
}

TEST(WXNHTTPTraceMask, OutputMasksTheCookiesItSets)
{
    for (const Case& c : outputCases()) {
        SCOPED_TRACE(c.name);
        for (size_t split = 0; split <= c.input.size(); ++split) {
            WXNHTTPTraceMask mask(true);
            std::string out;
            mask.apply(c.input.data(), split, out);
            mask.apply(c.input.data() + split, c.input.size() - split, out);
            ASSERT_EQ(c.expected, out) << "split at " << split;
        }
    }
}

TEST(WXNHTTPTraceMask, SocketInputTraceIsMasked)
{
    sockettest::Recorder* trace = sockettest::logs().trace;
    sockettest::Pair p("127.0.0.1");
    ASSERT_NE(nullptr, p.server);
    trace->clear();
    p.server->setInputTrace(true, 1024);
    const std::string request =
        "POST /cimom HTTP/1.1\r\nAuthorization: Basic c2VjcmV0dXNlcjpzZWNyZXRwdw==\r\n"
        "Cookie: session=topsecretvalue\r\nContent-Length: 2\r\n\r\nok";
    p.client->put(request.data(), request.size());
    // The application still receives every byte unchanged.
    EXPECT_EQ(request, sockettest::readAll(*p.server, request.size()));
    p.server->resetInputTrace();
    std::string text;
    for (const sockettest::Recorder::Line& line : trace->lines())
        text += line.text;
    EXPECT_EQ(std::string::npos, text.find("c2VjcmV0"));
    EXPECT_EQ(std::string::npos, text.find("topsecret"));
    EXPECT_NE(std::string::npos, text.find("Authorization: " + M + "\r\nCookie: " + M +
                                           "\r\nContent-Length: 2\r\n\r\nok"));
}
