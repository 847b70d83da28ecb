// The real program qumo on a temporary configuration directory and a free
// loop-back port: it starts in order, serves a static file, and ends on
// SIGTERM with the shutdown's log lines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>

#include "CimomTestSupport.h"
#include "wxn_child_process.h"

namespace {

using cimomtest::setting;
using cimomtest::writeFile;
using cimomtest::writeSettings;

// A loop-back port nobody listens on now.
int freePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// The server process, killed if a test leaves it running.
class Server {
public:
    Server(const std::string& conf, const std::string& dir) : _out(dir + "/qumo_out.txt")
    {
        std::string program = wxn_test::helperProgram("qumo");
        _pid = fork();
        if (_pid == 0) {
            if (freopen(_out.c_str(), "w", stdout) == nullptr ||
                freopen((_out + ".err").c_str(), "w", stderr) == nullptr)
                _exit(127);
            unsetenv("PELK_QUMO_DIR_CONFIG");
            execl(program.c_str(), program.c_str(), "-c", conf.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Server()
    {
        if (_pid > 0 && !_ended) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    bool running()
    {
        if (_ended)
            return false;
        int st = 0;
        if (waitpid(_pid, &st, WNOHANG) == _pid) {
            _ended = true;
            _status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        return !_ended;
    }
    // The exit code after SIGTERM, -1 when it did not end in time.
    int terminate()
    {
        kill(_pid, SIGTERM);
        cimomtest::waitUntil([&] { return !running(); }, 120);
        return _ended ? _status : -1;
    }
    std::string output() const { return wxn_test::readFile(_out) + wxn_test::readFile(_out + ".err"); }

private:
    std::string _out;
    pid_t _pid = -1;
    bool _ended = false;
    int _status = -1;
};

std::string curl(const std::string& url)
{
    std::string command = "curl -s --max-time 30 -o - " + url;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return "";
    std::string body;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        body.append(buf, n);
    pclose(p);
    return body;
}

// Where each text first appears in the log; npos when missing.
std::vector<size_t> positions(const std::string& log, const std::vector<std::string>& texts)
{
    std::vector<size_t> at;
    for (const std::string& t : texts)
        at.push_back(log.find(t));
    return at;
}

// A configuration directory for a server on the loop-back port, with its
// base directory, logs and web content under dir.
std::string writeServerConfig(const std::string& dir, int port, const std::string& moreSettings = "")
{
    std::string conf = dir + "/conf";
    for (const char* sub : {"/conf", "/logs", "/www", "/prg", "/plugins", "/work", "/providers"})
        mkdir((dir + sub).c_str(), 0700);
    writeFile(dir + "/www/hello.txt", "hello from qumo\n");
    writeSettings(conf, "QUMO",
                  setting("BaseDir", "string", dir) + setting("ManagementWebContent", "string", "www") +
                      setting("ShutdownTimeout", "uint32", "60") +
                      setting("IPv6Enabled", "boolean", "false") +
                      setting("BindRetryCount", "uint32", "0") +
                      setting("ProviderWorkAreaBase", "string", dir + "/work") + moreSettings);
    writeSettings(conf, "Log", setting("LogDir", "string", "logs"));
    writeSettings(conf, "Port",
                  "  <QumoSetting Name=\"Port0\"><port>" + std::to_string(port) +
                      "</port><interfaces><interface><ip>127.0.0.1</ip></interface></interfaces>"
                      "</QumoSetting>\n");
    writeSettings(conf, "QumoContextManager", setting("PluginName", "string", "context_handler"));
    writeSettings(conf, "Security",
                  setting("PluginName", "string", "legacy_security") +
                      setting("SecurityLogDirectory", "string", "logs") +
                      setting("NonCIMRequest_AuthenticationEnabled", "boolean", "false") +
                      setting("CIMRequest_AuthenticationEnabled", "boolean", "false"));
    writeSettings(conf, "PluginManager",
                  setting("PrgDir", "string", dir + "/prg") + setting("PluginDir", "string", dir + "/plugins"));
    return conf;
}

TEST(QumoServerEndToEnd, StartsServesAndStopsOnSigterm)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    int port = freePort();
    ASSERT_GT(port, 0);
    std::string conf = writeServerConfig(dir, port);

    auto spawned = std::chrono::steady_clock::now();
    Server server(conf, dir);
    std::string log = dir + "/logs/cimomlog.txt";
    bool started = cimomtest::waitUntil(
        [&] {
            return !server.running() ||
                   wxn_test::readFile(log).find("PostStartup Leaving.") != std::string::npos;
        },
        120);
    ASSERT_TRUE(started && server.running()) << server.output() << wxn_test::readFile(log);

    EXPECT_EQ("hello from qumo\n", curl("http://127.0.0.1:" + std::to_string(port) + "/hello.txt"))
        << wxn_test::readFile(log);
    // Reported, not asserted: from the program's start to the first answer.
    long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - spawned)
                                    .count());
    RecordProperty("StartToFirstAnswerMs", static_cast<int>(ms));
    std::cout << "start to first answer: " << ms << " ms" << std::endl;

    EXPECT_EQ(4, server.terminate()) << "SIGTERM ends the server through its shutdown\n"
                                     << server.output();
    std::string text = wxn_test::readFile(log);
    std::vector<size_t> at = positions(
        text, {"Initialize Called.", "The CIMOM has fully initialized.", "Initialize Leaving.",
               "Startup Called.", "Startup Leaving.", "PostStartup Called.", "PostStartup Leaving.",
               "Shutdown called - CIMOM is terminating", "Shutdown destroying CIMOM",
               "Shutdown complete"});
    for (size_t i = 0; i < at.size(); ++i) {
        ASSERT_NE(std::string::npos, at[i]) << "line " << i << " missing\n" << text;
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << "line " << i << " out of order\n" << text;
        }
    }
    EXPECT_EQ(std::string::npos, text.find("Shutdown waiting for requests to clear.")) << text;
}

TEST(QumoServerEndToEnd, TakenPortEndsWithListenerExitCode)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
    ASSERT_EQ(0, listen(fd, 1));
    ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len));
    // The failure is known once a listener's start time runs out.
    std::string conf =
        writeServerConfig(dir, ntohs(a.sin_port), setting("ListenerStartTimeout", "uint32", "1"));

    wxn_test::ChildResult r =
        wxn_test::runChild({wxn_test::helperProgram("qumo"), "-c", conf}, dir, {}, 120);
    close(fd);
    EXPECT_EQ(7, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.out.find("Shutting down QUMO...")) << r.out;
}

}  // namespace
