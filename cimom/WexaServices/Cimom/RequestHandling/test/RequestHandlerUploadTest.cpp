// Uploads over a real loop-back listener with Basic authentication through
// the test security plug-in: new and replaced files, directories created,
// chunked bodies, the size limit, short bodies, preconditions, and the Put
// right that every upload needs.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "RequestHandlerTestSupport.h"
#include "WXNHTTPDate.h"
#include "WXNHTTPUrlProcessor.h"
#include "wxn_test_util.h"

namespace {

const char* const CREDENTIALS = "Authorization: Basic YWRtaW46c2VjcmV0\r\n";  // admin:secret

struct Installation {
    Installation()
    {
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        settings->setString("Security", "PluginName", "testsecurityplugin");
        settings->setString("TestSecurityPlugin", "AdminUser", "admin");
        settings->setString("TestSecurityPlugin", "AdminPassword", "secret");
        settings->setString("Security", "HTTPChallengeMechanism", "Basic");
        settings->setString("Security", "HTTPRealmIdentifier", "qumotest");
        settings->setBool("Security", "SecurityLoggingEnabled", false);
        settings->setBool("Security", "NonCIMRequest_AuthenticationEnabled", true);
        settings->setUint32("QUMO", "MaxUploadSize", 64);
        settings->setUint32("QUMO", "HTTPConnectionTimeout", 5);
        fetest::serverLog();
        fetest::securityLog();
        WXNHTTPUrlProcessor::initialize();
        WXNHTTPUrlProcessor::addToWebContentDirs("web", web.path().c_str());
        WXNHTTPUrlProcessor::addAlias("/upload", upload.path().c_str());
    }
    wxntest::TempDir web;
    wxntest::TempDir upload;
};

std::string put(rhtest::Listener& listener, const std::string& uri, const std::string& body,
                const std::string& headers = CREDENTIALS)
{
    return listener.exchange("PUT " + uri + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n" +
                             headers + "Content-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body);
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Names in the directory other than "." and "..".
std::vector<std::string> names(const std::string& directory)
{
    std::vector<std::string> out;
    DIR* dir = ::opendir(directory.c_str());
    while (dir != nullptr) {
        dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            out.push_back(name);
    }
    if (dir != nullptr)
        ::closedir(dir);
    return out;
}

}  // namespace

TEST(RequestHandlerUpload, StoresReplacesAndRefuses)
{
    Installation installation;
    rhtest::Listener listener({rhtest::plainPort("Port0", 0)});
    ASSERT_GT(listener.port, 0);
    const std::string target = installation.upload / "new/deep/f.txt";

    EXPECT_EQ("HTTP/1.1 201 Created",
              rhtest::statusLine(put(listener, "/upload/new/deep/f.txt", "hello")));
    EXPECT_EQ("hello", wxntest::readFile(target));
    EXPECT_EQ("HTTP/1.1 200 OK",
              rhtest::statusLine(put(listener, "/upload/new/deep/f.txt", "world")));
    EXPECT_EQ("world", wxntest::readFile(target));
    // Written beside the target and renamed: nothing else is left there.
    EXPECT_EQ(std::vector<std::string>{"f.txt"}, names(installation.upload / "new/deep"));

    const time_t stamp = 1700000000;
    const utimbuf times = {stamp, stamp};
    ::utime(target.c_str(), &times);
    const std::string older = std::string("If-Unmodified-Since: ") +
                              WXNHTTPDate(stamp - 3600).getString().data() + "\r\n" + CREDENTIALS;
    const std::string same = std::string("If-Unmodified-Since: ") +
                             WXNHTTPDate(stamp).getString().data() + "\r\n" + CREDENTIALS;
    EXPECT_EQ("HTTP/1.1 412 Precondition Failed",
              rhtest::statusLine(put(listener, "/upload/new/deep/f.txt", "late", older)));
    EXPECT_EQ("world", wxntest::readFile(target));
    EXPECT_EQ("HTTP/1.1 200 OK",
              rhtest::statusLine(put(listener, "/upload/new/deep/f.txt", "same", same)));
    EXPECT_EQ("same", wxntest::readFile(target));

    const std::string chunked = listener.exchange(
        std::string("PUT /upload/chunked.txt HTTP/1.1\r\nHost: h\r\nConnection: close\r\n") +
        CREDENTIALS + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    EXPECT_EQ("HTTP/1.1 201 Created", rhtest::statusLine(chunked));
    EXPECT_EQ("hello world", wxntest::readFile(installation.upload / "chunked.txt"));

    const struct {
        const char* name;
        std::string request;
        const char* status;
    } refused[] = {
        {"past the size limit",
         "PUT /upload/big HTTP/1.1\r\nHost: h\r\n" + std::string(CREDENTIALS) +
             "Content-Length: 65\r\n\r\n" + std::string(65, 'x'),
         "HTTP/1.1 413 Request Entity Too Large"},
        {"chunked past the size limit",
         "PUT /upload/big HTTP/1.1\r\nHost: h\r\n" + std::string(CREDENTIALS) +
             "Transfer-Encoding: chunked\r\n\r\n41\r\n" + std::string(65, 'x') + "\r\n0\r\n\r\n",
         "HTTP/1.1 413 Request Entity Too Large"},
        {"into the web content",
         "PUT /page.html HTTP/1.1\r\nHost: h\r\n" + std::string(CREDENTIALS) +
             "Content-Length: 1\r\n\r\nx",
         "HTTP/1.1 400 Bad Request"},
        {"an existing directory",
         "PUT /upload/new HTTP/1.1\r\nHost: h\r\n" + std::string(CREDENTIALS) +
             "Content-Length: 1\r\n\r\nx",
         "HTTP/1.1 403 Forbidden"},
        {"a credential store",
         "PUT /upload/SecurityLocalAccounts.xml HTTP/1.1\r\nHost: h\r\n" +
             std::string(CREDENTIALS) + "Content-Length: 1\r\n\r\nx",
         "HTTP/1.1 403 Forbidden"},
        {"without credentials",
         "PUT /upload/f HTTP/1.1\r\nHost: h\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx",
         "HTTP/1.1 401 Authorization Required"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(c.status, rhtest::statusLine(listener.exchange(c.request))) << c.name;
    EXPECT_FALSE(exists(installation.upload / "big"));
    EXPECT_FALSE(exists(installation.upload / "SecurityLocalAccounts.xml"));

    // A body cut short by the client.
    {
        wxnhttptest::Client client(listener.port);
        ASSERT_TRUE(client.connected);
        client.send("PUT /upload/short HTTP/1.1\r\nHost: h\r\n" + std::string(CREDENTIALS) +
                    "Content-Length: 10\r\n\r\nabc");
        ::shutdown(client.fd(), SHUT_WR);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", rhtest::statusLine(client.receive()));
    }

    const std::vector<std::string> checks = listener.server.takeChecks();
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ("method root/vantor/qumo WexaCimom_WebServer Put token web", checks.front());
    EXPECT_EQ(listener.server.registered.load(), listener.server.deregistered.load());
}

TEST(RequestHandlerUpload, EveryUploadNeedsThePutRight)
{
    Installation installation;
    rhtest::Listener listener({rhtest::plainPort("Port0", 0)});
    ASSERT_GT(listener.port, 0);

    listener.server.grant = false;
    EXPECT_EQ("", put(listener, "/upload/denied", "x"));
    // Authentication switched off leaves no caller who could hold the right.
    listener.server.grant = true;
    QumoConfigManager::getInstance()->setBool("Security", "NonCIMRequest_AuthenticationEnabled",
                                              false);
    EXPECT_EQ("", put(listener, "/upload/anonymous", "x", ""));
    EXPECT_FALSE(exists(installation.upload / "denied"));
    EXPECT_FALSE(exists(installation.upload / "anonymous"));

    const std::vector<std::string> lines = fetest::serverLog().take();
    EXPECT_TRUE(
        fetest::hasLine(lines, "WebServer|1|Access denied for PUT operation of /upload/denied"));
    EXPECT_TRUE(
        fetest::hasLine(lines, "WebServer|1|Access denied for PUT operation of /upload/anonymous"));
}
