// The real program qumo on the configuration shipped in config/, whose
// listening descriptors are taken from under it while it runs, as a stray
// close elsewhere in the process would take them: by a library preloaded
// for the test (listener_cut_preload.cpp) that closes the descriptor, or
// puts a file or another socket under its number. The server says so in a
// few lines naming the port, lets the number go unclosed (it may be
// another's) and listens on the port again: a new client has the answer
// it had before within 3 s, on the HTTP and the HTTPS port, each time. A
// listener whose accepts fail, as in a process out of descriptors, waits
// ever longer between its attempts, saying so at the first, and accepts
// again once they succeed. The server then stops with its shutdown's status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QumoServerEnd.h"
#include "QumoServerTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace
{

const char* const ENUMERATE_REPOSITORY =
    "<IMETHODCALL NAME=\"EnumerateInstanceNames\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
    "<NAMESPACE NAME=\"vantor\"/><NAMESPACE NAME=\"qumo\"/></LOCALNAMESPACEPATH>"
    "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"QUMO_Repository\"/></IPARAMVALUE>"
    "</IMETHODCALL>";

// The HTTP status and the body of the repository's names, asked of a new
// connection to the port.
std::string repositoryNames(const servertest::ShippedServer& server, bool https, const std::string& file)
{
    cimomtest::writeFile(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" "
                               "DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>" +
                                   std::string(ENUMERATE_REPOSITORY) + "</SIMPLEREQ></MESSAGE></CIM>");
    return servertest::run("curl -s -k --max-time 30 -u " + servertest::quoted("admin:" + server.password) +
                           " -H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall'"
                           " -H 'CIMMethod: EnumerateInstanceNames' -H 'CIMObject: root/vantor/qumo'"
                           " --data-binary @" +
                           servertest::quoted(file) + " -w '\n%{http_code}' " +
                           servertest::quoted(server.origin(https) + "/cimom") + " 2>&1");
}

// The lines of the server log from offset on, each without its time stamp
// and source (what follows the "-X- " of its severity).
std::vector<std::string> linesSince(const std::string& log, size_t offset)
{
    std::vector<std::string> out;
    size_t at = offset;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        for (const char* mark : {"-E- ", "-W- ", "-I- ", "-T- "}) {
            const size_t m = line.find(mark);
            if (m != std::string::npos) {
                out.push_back(line.substr(m));
                break;
            }
        }
        at = end + 1;
    }
    return out;
}

// The sanitizer runtime this test program runs with, which the server
// shares: first in the server's preload list, where the runtime must be;
// empty without one.
std::string sanitizerRuntime()
{
    std::istringstream maps(wxn_test::readFile("/proc/self/maps"));
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find('/');
        if (path == std::string::npos)
            continue;
        const std::string file = line.substr(path);
        const std::string name = file.substr(file.rfind('/') + 1);
        if (name.compare(0, 13, "libclang_rt.a") == 0 || name.compare(0, 13, "libclang_rt.t") == 0 ||
            name.compare(0, 13, "libclang_rt.u") == 0 || name.compare(0, 7, "libasan") == 0 ||
            name.compare(0, 7, "libtsan") == 0 || name.compare(0, 8, "libubsan") == 0)
            return file;
    }
    return std::string();
}

// The first count lines, one a line, and how many more there are.
std::string joined(const std::vector<std::string>& lines, size_t count)
{
    std::string text;
    for (size_t n = 0; n < lines.size() && n < count; ++n)
        text += lines[n] + "\n";
    if (lines.size() > count)
        text += "... and " + std::to_string(lines.size() - count) + " more\n";
    return text;
}

class QumoListenerLoss : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pipe = scratch.path() + "/cut";
        ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
        const std::string preload = servertest::buildDir() + "/lib/libqumotestlistenercut.so";
        ASSERT_TRUE(wxntest::exists(preload)) << preload;
        const std::string runtime = sanitizerRuntime();
        server.reset(new servertest::ShippedServer(
            nullptr, {{"LD_PRELOAD", runtime.empty() ? preload : runtime + ":" + preload},
                      {"QUMO_TEST_LISTENER_CUT", pipe},
                      qumo_test::threadSanitizerOff("the listener cutter",
                                                    "it closes descriptors that the server's threads use, "
                                                    "which is the fault the test makes")}));
        ASSERT_TRUE(server->started) << server->diagnostics();
        ASSERT_FALSE(server->password.empty()) << server->diagnostics();
    }

    // Has the preloaded library do how (close, file, socket) to the
    // listener of port; its answer "PORT FD WHAT".
    std::string cut(const std::string& how, int port)
    {
        const std::string done = pipe + ".done";
        const size_t answered = wxn_test::readFile(done).size();
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return "no reader on the pipe: the library is not loaded";
        const std::string line = how + " " + std::to_string(port) + "\n";
        const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
        if (!written)
            return "the command was not written";
        std::string answer;
        cimomtest::waitUntil(
            [&] {
                const std::string all = wxn_test::readFile(done);
                if (all.size() <= answered || all.back() != '\n')
                    return false;
                answer = all.substr(answered, all.size() - answered - 1);
                return true;
            },
            30);
        return answer;
    }

    wxn_test::ScratchDir scratch;
    std::string pipe;
    std::unique_ptr<servertest::ShippedServer> server;
};

TEST_F(QumoListenerLoss, AListenerTakenFromUnderTheServerListensAgain)
{
    const std::string request = scratch.path() + "/request.xml";
    const std::string http = repositoryNames(*server, false, request);
    const std::string https = repositoryNames(*server, true, request);
    ASSERT_EQ("200", http.substr(http.rfind('\n') + 1)) << http;
    ASSERT_EQ("200", https.substr(https.rfind('\n') + 1)) << https;
    ASSERT_EQ(http, https);

    struct Row {
        const char* how;
        bool https;
        // Where the number leads once the listener is gone: it is kept so.
        const char* kept;
        const char* reason;
    };
    const Row rows[] = {
        {"close", false, "", "Bad file descriptor"},
        {"file", false, "/dev/null", "Socket operation on non-socket"},
        {"socket", false, "socket:", "Invalid argument"},
        {"close", true, "", "Bad file descriptor"},
        {"file", true, "/dev/null", "Socket operation on non-socket"},
        {"socket", true, "socket:", "Invalid argument"},
    };
    for (const Row& row : rows) {
        const int port = row.https ? server->httpsPort : server->httpPort;
        SCOPED_TRACE(std::string(row.how) + " under port " + std::to_string(port));
        const size_t logged = servertest::serverLog(server->run).size();
        const std::string answer = cut(row.how, port);
        const std::string said = std::to_string(port) + " ";
        ASSERT_EQ(said, answer.substr(0, said.size())) << answer;
        const std::string fd = answer.substr(said.size(), answer.find(' ', said.size()) - said.size());
        ASSERT_NE("none", fd) << answer;
        const std::string kept = answer.substr(answer.find(' ', said.size()) + 1);

        const std::string again = "-I- WebServer: Listening again on port " + std::to_string(port) + ".";
        const auto listensAgain = [&] {
            const std::vector<std::string> lines = linesSince(servertest::serverLog(server->run), logged);
            return std::find(lines.begin(), lines.end(), again) != lines.end();
        };
        ASSERT_TRUE(cimomtest::waitUntil(listensAgain, 3)) << server->diagnostics();
        EXPECT_EQ(http, repositoryNames(*server, row.https, request)) << server->diagnostics();

        std::vector<std::string> expected = {
            "-E- WebServer: The listening socket of port " + std::to_string(port) +
                " was closed under the server (" + row.reason +
                "): its descriptor is let go unclosed, since its number may be another's now, and the "
                "port is listened on again",
            again};
        std::vector<std::string> lines = linesSince(servertest::serverLog(server->run), logged);
        // A failed accept of a plain socket may say so itself first.
        const std::string acceptFailed = "-E- CIMOM: ptr_accept failed with error: " + std::string(row.reason) +
                                         " on 127.0.0.1:" + std::to_string(port);
        if (!row.https && !lines.empty() && lines.front() == acceptFailed)
            lines.erase(lines.begin());
        EXPECT_TRUE(expected == lines) << "expected:\n" << joined(expected, 20) << "logged:\n" << joined(lines, 20);

        // The number stays as the cut left it: the server closed nothing
        // that was no longer its own.
        if (*row.kept != '\0') {
            EXPECT_EQ(0u, kept.find(row.kept)) << kept;
            char link[256];
            const std::string path = "/proc/" + std::to_string(server->process().pid()) + "/fd/" + fd;
            const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
            EXPECT_EQ(kept, n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string("closed"));
        }
    }
    EXPECT_EQ(qumo_test::TERMINATED_STATUS, server->stop()) << server->diagnostics();
}

TEST_F(QumoListenerLoss, AListenerOutOfDescriptorsWaitsBetweenAttempts)
{
    const std::string request = scratch.path() + "/request.xml";
    const std::string before = repositoryNames(*server, false, request);
    ASSERT_EQ("200", before.substr(before.rfind('\n') + 1)) << before;
    const int port = server->httpPort;
    const std::string where = " on 127.0.0.1:" + std::to_string(port);
    const std::string acceptFailed = "-E- CIMOM: ptr_accept failed with error: Too many open files" + where;
    const size_t logged = servertest::serverLog(server->run).size();

    const std::string starved = cut("starve", port);
    ASSERT_EQ(std::to_string(port) + " ", starved.substr(0, std::to_string(port).size() + 1)) << starved;
    std::string answer;
    std::thread client([&] { answer = repositoryNames(*server, false, scratch.path() + "/waiting.xml"); });
    const bool failing = cimomtest::waitUntil(
        [&] {
            const std::vector<std::string> lines = linesSince(servertest::serverLog(server->run), logged);
            return std::count(lines.begin(), lines.end(), acceptFailed) >= 3;
        },
        60);
    EXPECT_EQ(starved, cut("feed", port));
    client.join();
    ASSERT_TRUE(failing) << server->diagnostics();
    EXPECT_EQ(before, answer) << server->diagnostics();

    // Every failure said by the socket; the listener's word at the first
    // (and at the 16th, the 32nd, ... should there be so many), and once it
    // accepts again.
    const std::vector<std::string> lines = linesSince(servertest::serverLog(server->run), logged);
    const size_t failures = static_cast<size_t>(std::count(lines.begin(), lines.end(), acceptFailed));
    std::vector<std::string> expected;
    for (size_t n = 1; n <= failures; ++n) {
        expected.push_back(acceptFailed);
        if (n == 1)
            expected.push_back("-E- WebServer: Error accepting new socket. Error: ptr_accept failed with error: "
                               "Too many open files" + where);
        else if (n >= 16 && (n & (n - 1)) == 0)
            expected.push_back("-E- WebServer: Error accepting new socket. Error: ptr_accept failed with error: "
                               "Too many open files" + where + " (" + std::to_string(n) + " failures in a row)");
    }
    expected.push_back("-I- WebServer: Accepting again on port " + std::to_string(port) + " after " +
                       std::to_string(failures) + " failures in a row.");
    EXPECT_TRUE(expected == lines) << "expected:\n" << joined(expected, 40) << "logged:\n" << joined(lines, 40);
    // Waits that double from 10 ms to a second: a busy loop fails thousands
    // of times a second.
    EXPECT_LE(failures, 64u);
    EXPECT_EQ(qumo_test::TERMINATED_STATUS, server->stop()) << server->diagnostics();
}

} // namespace
