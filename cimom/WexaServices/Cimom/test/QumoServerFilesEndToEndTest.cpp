// The real program qumo and the files it serves and keeps: a symbolic link
// in the web content that leads out of it is not followed (404), one that
// stays inside is; the logs and the lock file are the owner's only under a
// permissive umask, with the log directory outside the base directory;
// files of every size, larger than any buffer of the server too, arrive
// whole over HTTP and HTTPS, also when a range of them is asked for.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"

namespace {

using servertest::contains;
using servertest::Reply;
using servertest::Server;
using servertest::serverLog;

TEST(QumoServerFilesEndToEnd, LinksOutOfTheWebContentAreNotFollowed)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    const int port = servertest::freePort();
    ASSERT_GT(port, 0);
    const std::string conf = servertest::writeServerConfig(dir, port);
    cimomtest::writeFile(dir + "/outside.txt", "not web content\n");
    mkdir((dir + "/www/sub").c_str(), 0700);
    const struct {
        const char* link;
        std::string target;
    } links[] = {
        {"/www/absolute.txt", dir + "/outside.txt"},
        {"/www/relative.txt", "../outside.txt"},
        {"/www/settings.xml", conf + "/Security_settings.xml"},
        {"/www/outdir", dir},
        {"/www/sub/up.txt", "../../outside.txt"},
        {"/www/inside.txt", "hello.txt"},
        {"/www/sub/hello.txt", "../hello.txt"},
        {"/www/insidedir", dir + "/www/sub"},
    };
    for (const auto& l : links)
        ASSERT_EQ(0, symlink(l.target.c_str(), (dir + l.link).c_str())) << l.link;

    Server server(conf, dir);
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const struct {
        const char* path;
        int status;
    } rows[] = {
        {"/hello.txt", 200},         {"/inside.txt", 200},        {"/sub/hello.txt", 200},
        {"/insidedir/hello.txt", 200}, {"/absolute.txt", 404},    {"/relative.txt", 404},
        {"/settings.xml", 404},      {"/outdir/outside.txt", 404}, {"/sub/up.txt", 404},
        {"/outdir/conf/Security_settings.xml", 404},
    };
    for (const auto& row : rows) {
        for (const char* method : {"GET", "HEAD"}) {
            const Reply r = servertest::curl(base + row.path, "", method);
            EXPECT_EQ(row.status, r.status) << method << " " << row.path << "\n" << r.headers;
            if (std::string(method) == "GET" && row.status == 200) {
                EXPECT_EQ("hello from qumo\n", r.body) << row.path;
            }
            if (row.status == 404) {
                EXPECT_FALSE(contains(r.body, "not web content")) << row.path;
                EXPECT_FALSE(contains(r.body, "QumoSetting")) << row.path;
            }
        }
    }
    EXPECT_EQ(4, server.terminate()) << server.output();
}

// A file asked for while the protocol adapters load waits for them and is
// served as it is once the server is ready, not refused.
TEST(QumoServerFilesEndToEnd, FilesAskedForWhileTheAdaptersLoadAreServed)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    const int port = servertest::freePort();
    ASSERT_GT(port, 0);
    const std::string conf = servertest::writeServerConfig(dir, port);
    servertest::useBuiltPlugins(conf, dir, "fepmadaptera");
    const std::string hold = dir + "/hold-adapter";
    cimomtest::writeFile(hold, "");

    Server server(conf, dir, {{"QUMO_TEST_ADAPTER_HOLD", hold}});
    struct stat st;
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return !server.running() || stat((hold + ".reached").c_str(), &st) == 0; }, 120))
        << server.output() << serverLog(dir);
    ASSERT_TRUE(server.running()) << server.output() << serverLog(dir);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const int fd = rawclient::connectTo(port);
    ASSERT_GE(fd, 0);
    rawclient::sendAll(fd, "GET /hello.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    unlink(hold.c_str());
    rawclient::Exchange early;
    rawclient::receiveToEnd(fd, early, 60);
    ::close(fd);
    EXPECT_EQ("HTTP/1.1 200 OK", early.statusLine()) << early.received;
    const size_t head = early.received.find("\r\n\r\n");
    ASSERT_NE(std::string::npos, head) << early.received;
    EXPECT_EQ("hello from qumo\n", early.received.substr(head + 4));
    EXPECT_TRUE(early.ended);
    EXPECT_FALSE(early.reset);
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);
    const Reply file = servertest::curl(base + "/hello.txt");
    EXPECT_EQ(200, file.status) << file.headers;
    EXPECT_EQ("hello from qumo\n", file.body);
    const Reply adapter = servertest::curl(base + "/a/x");
    EXPECT_EQ(200, adapter.status) << adapter.headers;
    EXPECT_EQ("adapter a /a/x", adapter.body);
    EXPECT_EQ(4, server.terminate()) << server.output();
}

// Bytes of every value in an order that repeats only every 251 bytes, so a
// block sent twice, left out or moved shows.
std::string fileBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

TEST(QumoServerFilesEndToEnd, FilesOfEverySizeArriveWholeOverHttpAndHttps)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    const int port = servertest::freePort();
    const int httpsPort = servertest::freePort();
    ASSERT_GT(port, 0);
    ASSERT_GT(httpsPort, 0);
    ASSERT_NE(port, httpsPort);
    servertest::Options options;
    options.httpsPort = httpsPort;
    const std::string conf = servertest::writeServerConfig(dir, port, options);
    // Around the server's blocks and far beyond a socket's buffers.
    const size_t sizes[] = {0, 1, 65535, 65536, 262145, 3 * 1024 * 1024 + 7, 17 * 1024 * 1024 + 3};
    for (size_t size : sizes)
        cimomtest::writeFile(dir + "/www/f" + std::to_string(size) + ".bin", fileBytes(size));

    Server server(conf, dir);
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);
    const std::string bodyFile = dir + "/body";
    const std::string headFile = dir + "/head";
    const std::string plain = "http://127.0.0.1:" + std::to_string(port);
    const std::string secure = "https://127.0.0.1:" + std::to_string(httpsPort);
    for (const std::string& base : {plain, secure}) {
        for (size_t size : sizes) {
            const std::string expected = fileBytes(size);
            // No ranges are served: a Range header gets the whole file.
            for (const char* range : {"", "-H 'Range: bytes=10-99'"}) {
                const std::string what = base + " " + std::to_string(size) + " " + range;
                const std::string url = base + "/f" + std::to_string(size) + ".bin";
                const std::string status = servertest::run(
                    "curl -s -k --max-time 60 " + std::string(range) + " -D " +
                    servertest::quoted(headFile) + " -o " + servertest::quoted(bodyFile) +
                    " -w '%{http_code}' " + servertest::quoted(url) + " 2>/dev/null");
                EXPECT_EQ("200", status) << what;
                const std::string head = wxn_test::readFile(headFile);
                EXPECT_TRUE(contains(head, "Content-Length: " + std::to_string(size) + "\r\n"))
                    << what << "\n" << head;
                EXPECT_FALSE(contains(head, "Content-Range")) << what << "\n" << head;
                const std::string body = wxn_test::readFile(bodyFile);
                EXPECT_EQ(expected.size(), body.size()) << what;
                EXPECT_TRUE(body == expected) << what;
            }
        }
        // Two files on one kept connection: the second answer starts right
        // after the first one's last byte.
        const std::string both = servertest::run(
            "curl -s -k --max-time 60 -o " + servertest::quoted(bodyFile + "1") + " -o " +
            servertest::quoted(bodyFile + "2") + " -w '%{http_code} %{num_connects}\\n' " +
            servertest::quoted(base + "/f262145.bin") + " " +
            servertest::quoted(base + "/f3145735.bin") + " 2>/dev/null");
        EXPECT_EQ("200 1\n200 0\n", both) << base;
        EXPECT_TRUE(wxn_test::readFile(bodyFile + "1") == fileBytes(262145)) << base;
        EXPECT_TRUE(wxn_test::readFile(bodyFile + "2") == fileBytes(3 * 1024 * 1024 + 7)) << base;

        // A client that leaves in the middle of a large file costs only
        // its own connection.
        EXPECT_EQ("10\n", servertest::run("curl -s -k --max-time 60 " +
                                        servertest::quoted(base + "/f17825795.bin") +
                                        " 2>/dev/null | head -c 10 | wc -c"))
            << base;
        EXPECT_EQ("hello from qumo\n", servertest::curl(base + "/hello.txt").body) << base;
    }
    EXPECT_EQ(4, server.terminate()) << server.output();
}

TEST(QumoServerFilesEndToEnd, LogsAndTheLockFileAreTheOwnersOnly)
{
    wxn_test::ScratchDir scratch;
    wxn_test::ScratchDir elsewhere;
    const std::string& dir = scratch.path();
    const std::string logs = elsewhere.path() + "/qumo-logs";
    ASSERT_EQ(0, mkdir(logs.c_str(), 0755));
    const int port = servertest::freePort();
    ASSERT_GT(port, 0);
    const std::string conf = servertest::writeServerConfig(dir, port);
    cimomtest::writeSettings(conf, "Log",
                             servertest::setting("LogDir", "string", logs) +
                                 servertest::setting("HTTPTraceInput", "boolean", "true") +
                                 servertest::setting("HTTPTraceOutput", "boolean", "true"));
    std::string security = wxn_test::readFile(conf + "/Security_settings.xml");
    const std::string given = servertest::setting("SecurityLogDirectory", "string", "logs");
    ASSERT_NE(std::string::npos, security.find(given));
    security.replace(security.find(given), given.size(),
                     servertest::setting("SecurityLogDirectory", "string", logs));
    cimomtest::writeFile(conf + "/Security_settings.xml", security);

    // Files the server makes get every permission the umask lets through.
    const mode_t previous = umask(0);
    Server server(conf, dir);
    umask(previous);
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] {
            return !server.running() ||
                   contains(wxn_test::readFile(logs + "/cimomlog.txt"), "PostStartup Leaving.");
        },
        120))
        << server.output();
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_EQ(200, servertest::curl("http://127.0.0.1:" + std::to_string(port) + "/hello.txt")
                       .status);
    for (const char* name : {"cimomlog.txt", "securitylog.txt", "HTTP_trace.log", "QUMO.lock"}) {
        struct stat st;
        ASSERT_EQ(0, stat((logs + "/" + name).c_str(), &st)) << name;
        EXPECT_EQ(0600u, st.st_mode & 07777) << name;
    }
    EXPECT_NE(0, access((dir + "/logs/cimomlog.txt").c_str(), F_OK)) << "logged in the base";
    EXPECT_EQ(4, server.terminate()) << server.output();
}

}  // namespace
