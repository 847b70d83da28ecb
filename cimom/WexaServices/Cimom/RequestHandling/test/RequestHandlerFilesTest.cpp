// Static files over a real loop-back listener: web content directories in
// order, URL aliases, content types, pre-compressed archives, 304, HEAD,
// escaped directory listings, credential stores refused and directories
// outside the listing rules not found.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "RequestHandlerTestSupport.h"
#include "WXNHTTPDate.h"
#include "WXNHTTPUrlProcessor.h"
#include "wxn_test_util.h"

namespace {

const time_t STAMP = 1700000000;  // the files' modification time

struct Tree {
    Tree()
    {
        first.write("index.html", "<p>index</p>");
        first.write("style.css", "p{}");
        first.write("favicon.ico", "ico");
        ::mkdir((first / "pages").c_str(), 0755);
        second.write("only2.html", "second");
        files.write("a.txt", "alpha");
        files.write("b.jar", "jar");
        files.write("b.jar.gz", "jar gz");
        files.write("b.jar.pack.gz", "jar pack");
        files.write("c.jar", "c jar");
        files.write("c.jar.gz", "c gz");
        files.write("logo.GIF", "gif");
        files.write("SecurityLocalAccounts.xml", "<accounts/>");
        files.write("wexadirectory.xml", "<directory/>");
        ::mkdir((files / "sub").c_str(), 0755);
        files.write("sub/b", "b");
        files.write("sub/A", "A");
        files.write("sub/x&<y", "odd");
        ::mkdir((files / "sub/c").c_str(), 0755);
        const utimbuf times = {STAMP, STAMP};
        ::utime((files / "a.txt").c_str(), &times);

        QumoConfigManager::getInstance()->setBool("Security", "NonCIMRequest_AuthenticationEnabled",
                                                  false);
        QumoConfigManager::getInstance()->setUint32("QUMO", "HTTPConnectionTimeout", 5);
        fetest::serverLog();
        fetest::securityLog();
        WXNHTTPUrlProcessor::initialize();
        WXNHTTPUrlProcessor::addToWebContentDirs("first", first.path().c_str());
        WXNHTTPUrlProcessor::addToWebContentDirs("second", second.path().c_str());
        WXNHTTPUrlProcessor::addAlias("/files", files.path().c_str());
    }
    wxntest::TempDir first;
    wxntest::TempDir second;
    wxntest::TempDir files;
};

std::string get(rhtest::Listener& listener, const std::string& uri, const std::string& headers = "",
                const char* method = "GET")
{
    return listener.exchange(std::string(method) + " " + uri + " HTTP/1.1\r\nHost: h\r\n" +
                             "Connection: close\r\n" + headers + "\r\n");
}

}  // namespace

TEST(RequestHandlerFiles, FilesTypesArchivesAndConditionalRequests)
{
    Tree tree;
    rhtest::Listener listener({rhtest::plainPort("Port0", 0)});
    ASSERT_GT(listener.port, 0);
    const std::string stamp = WXNHTTPDate(STAMP).getString().data();
    const struct {
        const char* uri;
        std::string headers;
        const char* status;
        const char* type;
        const char* encoding;
        const char* body;
    } cases[] = {
        {"/", "", "HTTP/1.1 200 OK", "text/html", "none", "<p>index</p>"},
        {"/style.css", "", "HTTP/1.1 200 OK", "text/css", "none", "p{}"},
        {"/favicon.ico", "", "HTTP/1.1 200 OK", "image/x-icon", "none", "ico"},
        {"/only2.html?lang=en", "", "HTTP/1.1 200 OK", "text/html", "none", "second"},
        {"/files/a.txt", "", "HTTP/1.1 200 OK", "text/plain", "none", "alpha"},
        {"/files/logo.GIF", "", "HTTP/1.1 200 OK", "image/gif", "none", "gif"},
        {"/files/b.jar", "Accept-Encoding: gzip, pack200-gzip\r\n", "HTTP/1.1 200 OK",
         "application/x-java-archive", "pack200-gzip", "jar pack"},
        {"/files/b.jar", "Accept-Encoding: gzip\r\n", "HTTP/1.1 200 OK",
         "application/x-java-archive", "gzip", "jar gz"},
        {"/files/c.jar", "Accept-Encoding: pack200-gzip\r\n", "HTTP/1.1 200 OK",
         "application/x-java-archive", "gzip", "c gz"},
        {"/files/b.jar", "", "HTTP/1.1 200 OK", "application/octet-stream", "none", "jar"},
        {"/files/a.txt", "If-Modified-Since: " + stamp + "\r\n", "HTTP/1.1 304 Not Modified",
         "none", "none", ""},
        {"/files/a.txt", "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n", "HTTP/1.1 200 OK",
         "text/plain", "none", "alpha"},
        {"/files/SecurityLocalAccounts.xml", "", "HTTP/1.1 403 Forbidden", "none", "none", ""},
        {"/files/wexadirectory.xml", "", "HTTP/1.1 403 Forbidden", "none", "none", ""},
        {"/pages", "", "HTTP/1.1 404 Not Found", "text/html", "none",
         "<HTML><P>Requested resource not found in the file system</P></HTML>"},
        {"/missing.html", "", "HTTP/1.1 404 Not Found", "text/html", "none",
         "<HTML><P>Requested resource not found in the file system</P></HTML>"},
    };
    for (const auto& c : cases) {
        const std::string answer = get(listener, c.uri, c.headers);
        const std::string name = std::string(c.uri) + " " + c.headers;
        EXPECT_EQ(c.status, rhtest::statusLine(answer)) << name << answer;
        EXPECT_EQ(c.type, rhtest::header(answer, "Content-Type")) << name;
        EXPECT_EQ(c.encoding, rhtest::header(answer, "Content-Encoding")) << name;
        EXPECT_EQ(c.body, rhtest::body(answer)) << name;
    }

    const std::string file = get(listener, "/files/a.txt");
    EXPECT_EQ(stamp, rhtest::header(file, "Last-Modified"));
    EXPECT_EQ("max-age=0", rhtest::header(file, "Cache-Control"));
    EXPECT_EQ("5", rhtest::header(file, "Content-Length"));

    const std::string head = get(listener, "/files/a.txt", "", "HEAD");
    EXPECT_EQ("HTTP/1.1 200 OK", rhtest::statusLine(head));
    EXPECT_EQ("5", rhtest::header(head, "Content-Length"));
    EXPECT_EQ("", rhtest::body(head));
}

TEST(RequestHandlerFiles, ListingsAreSortedAndEscaped)
{
    Tree tree;
    rhtest::Listener listener({rhtest::plainPort("Port0", 0)});
    ASSERT_GT(listener.port, 0);
    const std::string answer = get(listener, "/files/sub");
    EXPECT_EQ("HTTP/1.1 200 OK", rhtest::statusLine(answer));
    EXPECT_EQ("none", rhtest::header(answer, "Content-Type"));
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WexaFileListing Name=\"/files/sub\">"
        "<WexaFile Name=\"A\" isDir=\"false\"/><WexaFile Name=\"b\" isDir=\"false\"/>"
        "<WexaFile Name=\"c\" isDir=\"true\"/><WexaFile Name=\"x&amp;&lt;y\" isDir=\"false\"/>"
        "</WexaFileListing>";
    EXPECT_EQ(expected, rhtest::body(answer));
    EXPECT_EQ(std::to_string(expected.size()), rhtest::header(answer, "Content-Length"));

    const std::string head = get(listener, "/files/sub", "", "HEAD");
    EXPECT_EQ(std::to_string(expected.size()), rhtest::header(head, "Content-Length"));
    EXPECT_EQ("", rhtest::body(head));
}
