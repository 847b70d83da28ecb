// Helpers of the tests that run the real program qumo: free loop-back
// ports, a temporary configuration directory, accounts made as an
// administrator makes them, the server process (stopped with SIGTERM if a
// test leaves it running; its sanitizer reports fail the test), curl and
// openssl commands bounded in time, the server log, and the report of how
// a server stands that every harness prints when a test fails.
#ifndef QUMO_SERVER_TEST_SUPPORT_H
#define QUMO_SERVER_TEST_SUPPORT_H

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CimomTestSupport.h"
#include "QumoListening.h"
#include "QumoServerEnd.h"
#include "wxn_child_process.h"
#include "wxn_shared_data.h"
#include "wxn_test_ports.h"
#include "wxn_test_util.h"

namespace servertest {

using cimomtest::setting;
using cimomtest::writeFile;
using cimomtest::writeSettings;

// A loop-back port for a server the test starts.
inline int freePort()
{
    return wxntest::freeLoopbackPort();
}

// The build directory (QUMO_BUILD_DIR) and, through its link "source",
// the checkout.
inline std::string buildDir()
{
    const char* build = getenv("QUMO_BUILD_DIR");
    return build != nullptr && *build != '\0' ? build : ".";
}

// Output of a shell command and its exit status (-1 when it did not run
// or did not exit).
inline std::string run(const std::string& command, int* status = nullptr)
{
    int st = -1;
    const std::string out = wxntest::run(command, &st);
    if (status != nullptr)
        *status = st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

inline std::string quoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// One CIM-XML request to url ("http://host:port/cimom"), call being the body
// of its SIMPLEREQ, as the account of credentials ("user:password"), written
// to file first and given seconds to answer; the answer's body, or curl's
// word of why there is none.
inline std::string cimXmlPost(const std::string& url, int seconds, const std::string& credentials,
                              const std::string& file, const std::string& method,
                              const std::string& object, const std::string& call)
{
    cimomtest::writeFile(file,
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
                         "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>" +
                             call + "</SIMPLEREQ></MESSAGE></CIM>");
    return run("timeout " + std::to_string(seconds + 30) + " curl -s --max-time " +
               std::to_string(seconds) + " -u " + quoted(credentials) +
               " -H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall'"
               " -H " + quoted("CIMMethod: " + method) + " -H " + quoted("CIMObject: " + object) +
               " --data-binary @" + quoted(file) + " " + quoted(url) + " 2>&1");
}

struct Reply {
    int status = 0;  // the HTTP status; 0 when there was no answer
    std::string headers;
    std::string body;
};

// One GET (or another method) with curl; userPassword "user:password" for
// Basic credentials, empty for none. HTTPS is not verified here: the
// handshake is checked with openssl.
inline Reply curl(const std::string& url, const std::string& userPassword = "",
                  const std::string& method = "GET")
{
    wxn_test::ScratchDir scratch;
    const std::string head = scratch.path() + "/head";
    const std::string body = scratch.path() + "/body";
    std::string command = "curl -s -k --max-time 30 -X " + method + " -D " + quoted(head) + " -o " +
                          quoted(body) + " -w '%{http_code}'";
    if (method == "HEAD")
        command =
            "curl -s -k --max-time 30 -I -D " + quoted(head) + " -o /dev/null -w '%{http_code}'";
    if (!userPassword.empty())
        command += " -u " + quoted(userPassword);
    Reply r;
    r.status = atoi(run(command + " " + quoted(url) + " 2>/dev/null").c_str());
    r.headers = wxn_test::readFile(head);
    r.body = wxn_test::readFile(body);
    return r;
}

// openssl s_client's account of a handshake with the port, checking the
// server against caFile when one is given; exit status in status.
inline std::string tlsHandshake(int port, const std::string& caFile, int* status)
{
    std::string command =
        "timeout 30 openssl s_client -connect 127.0.0.1:" + std::to_string(port) + " -brief";
    if (!caFile.empty())
        command += " -CAfile " + quoted(caFile) + " -verify_return_error";
    return run(command + " </dev/null 2>&1", status);
}

// The server process, started on a configuration directory. One the test
// leaves running is stopped with SIGTERM and must end with the shutdown's
// status (killed past a bound, failing the test); whatever the server's
// sanitizer reported in its error output fails the test.
class Server {
public:
    Server(const std::string& conf, const std::string& dir,
           const std::vector<std::pair<std::string, std::string>>& env = {},
           const std::string& program = wxn_test::helperProgram("qumo"))
        : _out(dir + "/qumo_out.txt")
    {
        // An earlier server's console must not be read as this one's
        // before the child has opened the file afresh.
        unlink(_out.c_str());
        unlink((_out + ".err").c_str());
        _pid = fork();
        if (_pid == 0) {
            if (freopen(_out.c_str(), "w", stdout) == nullptr ||
                freopen((_out + ".err").c_str(), "w", stderr) == nullptr)
                _exit(127);
            // The test program's threads may block SIGTERM; the server starts
            // with no signal blocked, as from a shell.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            unsetenv("PELK_QUMO_DIR_CONFIG");
            for (const auto& e : env)
                setenv(e.first.c_str(), e.second.c_str(), 1);
            execl(program.c_str(), program.c_str(), "-c", conf.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Server()
    {
        if (_pid > 0 && !_ended && running()) {
            const qumo_test::ProcessEnd end = qumo_test::terminateProcess(_pid, "the server");
            _ended = true;
            _status = end.exited ? end.code : -1;
            qumo_test::expectTerminated("the server", end);
        }
        if (_pid > 0)
            qumo_test::expectNoSanitizerReports("the server", _errors.read ? _errors.text : errors(), _pid);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    pid_t pid() const { return _pid; }
    bool running()
    {
        if (_ended)
            return false;
        int st = 0;
        const pid_t got = waitpid(_pid, &st, WNOHANG);
        if (got == _pid) {
            _ended = true;
            _status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            _signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
        } else if (got == -1 && errno == ECHILD) {
            _ended = true;  // waited for elsewhere
        }
        // Kept for the check at the end, which may come after the
        // directory has gone.
        if (_ended && !_errors.read)
            _errors = Errors{true, errors()};
        return !_ended;
    }
    // Sends SIGTERM unless the end has been seen, and says whether it did;
    // see ended. Once waited for, the pid may be any process's or thread's:
    // on a busy machine the ids come round within a minute.
    bool signalTerm()
    {
        if (!running())
            return false;
        kill(_pid, SIGTERM);
        return true;
    }
    // The exit code once the process has ended, -1 when it did not end in
    // time or ended by a signal.
    int ended()
    {
        cimomtest::waitUntil([&] { return !running(); }, 120);
        return _ended ? _status : -1;
    }
    int terminate()
    {
        signalTerm();
        return ended();
    }
    std::string output() const
    {
        return wxn_test::readFile(_out) + wxn_test::readFile(_out + ".err");
    }
    // How the process stands: "running (pid N)", or how it ended.
    std::string state()
    {
        if (running())
            return "running (pid " + std::to_string(_pid) + ")";
        if (_signal != 0)
            return "ended by signal " + std::to_string(_signal) + " (" + strsignal(_signal) + ")";
        if (_status >= 0)
            return "ended with status " + std::to_string(_status);
        return "ended, its status read elsewhere";
    }
    // The files of its console: standard output, then error.
    std::vector<std::string> consoleFiles() const { return {_out, _out + ".err"}; }

private:
    std::string errors() const { return wxn_test::readFile(_out + ".err"); }

    std::string _out;
    pid_t _pid = -1;
    bool _ended = false;
    int _status = -1;
    int _signal = 0;
    struct Errors {
        bool read = false;
        std::string text;
    } _errors;
};

using wxntest::exists;

// The server log of a server whose log directory is <dir>/logs.
inline std::string serverLogPath(const std::string& dir)
{
    return dir + "/logs/cimomlog.txt";
}
inline std::string serverLog(const std::string& dir)
{
    return wxn_test::readFile(serverLogPath(dir));
}

// The last count lines of text.
inline std::string lastLines(const std::string& text, size_t count)
{
    size_t at = text.size();
    if (at > 0 && text[at - 1] == '\n')
        --at;
    for (size_t n = 0; n < count && at > 0; ++n) {
        const size_t newline = text.rfind('\n', at - 1);
        at = newline == std::string::npos ? 0 : newline;
    }
    return text.substr(at == 0 ? 0 : at + 1);
}

// What has gone of a server a test still uses: that it ended, or the
// ports it no longer listens on; empty while it runs and listens on all.
inline std::string serverLoss(Server& server, const std::vector<int>& ports)
{
    if (!server.running())
        return "the server " + server.state();
    std::string gone;
    for (int port : ports)
        if (port > 0 && !qumo_test::listensOn(server.pid(), port))
            gone += (gone.empty() ? "" : ", ") + std::to_string(port);
    return gone.empty() ? std::string() : "the server (pid " + std::to_string(server.pid()) +
                                              ") no longer listens on port " + gone;
}

// How a server stands, for a failure to be read from the test's output
// alone: the process (running, or the status or signal it ended with),
// whether it listens on each port, what more the harness knows (its
// hosts), then the last lines of its console and of each log file that
// holds any, as they are now. Every harness's diagnostics say this.
inline std::string serverReport(Server& server, const std::vector<int>& ports,
                                const std::vector<std::string>& logs,
                                const std::string& more = std::string(), size_t lines = 100)
{
    std::string text = "--- the server: " + server.state() + "\n";
    const bool running = server.running();
    for (int port : ports)
        if (port > 0)
            text += "    port " + std::to_string(port) + ": " +
                    (running && qumo_test::listensOn(server.pid(), port) ? "listening" : "not listening") +
                    "\n";
    text += more;
    std::vector<std::string> files = server.consoleFiles();
    files.insert(files.end(), logs.begin(), logs.end());
    for (const std::string& file : files) {
        // A pipe in the place of a log is the test's own to read.
        struct stat st;
        if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const std::string tail = lastLines(wxn_test::readFile(file), lines);
        if (!tail.empty())
            text += "--- the last lines of " + file + "\n" + tail + (tail.back() == '\n' ? "" : "\n");
    }
    return text;
}

inline bool contains(const std::string& text, const std::string& sought)
{
    return text.find(sought) != std::string::npos;
}

// The text between the first open and the close after it; empty when
// either is missing.
inline std::string between(const std::string& text, const std::string& open, const std::string& close)
{
    const size_t begin = text.find(open);
    if (begin == std::string::npos)
        return "";
    const size_t start = begin + open.size();
    const size_t end = text.find(close, start);
    return end == std::string::npos ? "" : text.substr(start, end - start);
}

// Sets a setting of the "Log" category in the settings directory, for a
// server not yet started: the trace severity, a smaller MaxSize.
inline void setLogSetting(const std::string& conf, const std::string& name, const std::string& value)
{
    const std::string path = conf + "/Log_settings.xml";
    std::string text = wxn_test::readFile(path);
    const std::string setting = "<QumoSetting Name=\"" + name + "\" Type=\"string\" Value=\"" + value + "\"/>";
    const size_t at = text.find("<QumoSetting Name=\"" + name + "\"");
    if (at != std::string::npos)
        text.replace(at, text.find("/>", at) + 2 - at, setting);
    else
        text.insert(text.find("</QumoSettings>"), "  " + setting + "\n");
    writeFile(path, text);
}

// Waits until the server has finished its start-up (true) or has ended.
inline bool startedUp(Server& server, const std::string& dir)
{
    return cimomtest::waitUntil(
               [&] {
                   return !server.running() || contains(serverLog(dir), "PostStartup Leaving.");
               },
               120) &&
           server.running();
}

// What a test configuration holds besides the plain HTTP port.
struct Options {
    int httpsPort = 0;  // 0: no HTTPS port
    bool authentication = false;
    // The default administrator's password; empty: none configured.
    std::string adminPassword;
    std::string moreQumoSettings;
    int shutdownSeconds = 60;  // ShutdownTimeout
};

// The roles: administrator may manage users and use the web server;
// monitor may only read through it.
inline void writeRoles(const std::string& conf, const std::string& prgDir)
{
    writeFile(prgDir + "/QumoRoles.xml",
              "<Security><DefinedRoles>"
              "<Role Name=\"administrator\"><Enum Value=\"1\"/></Role>"
              "<Role Name=\"monitor\"><Enum Value=\"2\"/></Role>"
              "</DefinedRoles></Security>");
    writeFile(conf + "/SecurityPlugin_Roles.xml",
              "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
              "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/></Method>"
              "<Method Name=\"ListUsers\"><Role Name=\"administrator\"/></Method>"
              "<Method Name=\"WexaCimom_WebServer.Get\"><Role Name=\"administrator\"/>"
              "<Role Name=\"monitor\"/></Method>"
              "</Authorization></Roles>");
}

// A configuration directory <dir>/conf for a server on the loop-back
// ports, with its base directory, logs, accounts, certificates and web
// content (the file hello.txt) under dir.
inline std::string writeServerConfig(const std::string& dir, int httpPort,
                                     const Options& o = Options())
{
    std::string conf = dir + "/conf";
    for (const char* sub :
         {"/conf", "/logs", "/www", "/prg", "/plugins", "/work", "/providers", "/certs"})
        mkdir((dir + sub).c_str(), 0700);
    writeFile(dir + "/www/hello.txt", "hello from qumo\n");
    writeSettings(
        conf, "QUMO",
        setting("BaseDir", "string", dir) + setting("ManagementWebContent", "string", "www") +
            setting("ShutdownTimeout", "uint32", std::to_string(o.shutdownSeconds)) +
            setting("IPv6Enabled", "boolean", "false") + setting("BindRetryCount", "uint32", "0") +
            setting("ProviderWorkAreaBase", "string", dir + "/work") + o.moreQumoSettings);
    writeSettings(conf, "Log", setting("LogDir", "string", "logs"));
    auto portEntry = [](const char* id, int number, bool secure) {
        return std::string("  <QumoSetting Name=\"") + id + "\"><port>" + std::to_string(number) +
               "</port>" + (secure ? "<secure>true</secure>" : "") +
               "<interfaces><interface><ip>127.0.0.1</ip></interface></interfaces></QumoSetting>\n";
    };
    writeSettings(conf, "Port",
                  portEntry("Port0", httpPort, false) +
                      (o.httpsPort > 0 ? portEntry("Port1", o.httpsPort, true) : ""));
    writeSettings(conf, "QumoContextManager", setting("PluginName", "string", "context_handler"));
    const char* authentication = o.authentication ? "true" : "false";
    writeSettings(
        conf, "Security",
        setting("PluginName", "string", "legacy_security") +
            setting("SecurityLogDirectory", "string", "logs") +
            setting("EncryptedRoleFiles", "boolean", "false") +
            setting("NonCIMRequest_AuthenticationEnabled", "boolean", authentication) +
            setting("CIMRequest_AuthenticationEnabled", "boolean", authentication) +
            setting("CertificatesDirectory", "string", "certs") +
            setting("SSLCertFile", "string", "server.crt") +
            setting("SSLKeyFile", "string", "server.key") +
            setting("GenerateCertificate", "boolean", "true") +
            (o.adminPassword.empty() ? std::string()
                                     : setting("DefaultAdminPassword", "string", o.adminPassword)));
    writeSettings(conf, "PluginManager",
                  setting("PrgDir", "string", dir + "/prg") +
                      setting("PluginDir", "string", dir + "/plugins"));
    writeRoles(conf, dir + "/prg");
    return conf;
}

// writeServerConfig's configuration with one provider: that of the library
// qumotestgate of the build, which holds the server in a phase of its life
// while a file says so (GateProvider.cpp), registered in <dir>/prg; and the
// front-end adapters of the build in the comma-separated list adapters.
inline std::string writeGateServerConfig(const std::string& dir, int httpPort,
                                         const Options& o = Options(),
                                         const std::string& adapters = "")
{
    const std::string conf = writeServerConfig(dir, httpPort, o);
    if (!adapters.empty())
        writeSettings(conf, "FrontEndPluginManager",
                      setting("PluginDir", "string", buildDir() + "/lib") +
                          setting("PluginList", "string", adapters));
    writeSettings(conf, "PluginManager",
                  setting("PrgDir", "string", dir + "/prg") +
                      setting("PluginDir", "string", buildDir() + "/lib"));
    writeFile(dir + "/prg/GateProvider_prg.xml",
              "<WexaProvider>\n  <Name Value=\"GateProvider\"/>\n"
              "  <NAMESPACE Value=\"root/gate\"/>\n  <Vendor Value=\"Qumo tests\"/>\n"
              "  <PROTOCOLINTERFACE Value=\"CIM\"/>\n  <APIMAPPING Value=\"Native\"/>\n"
              "  <Type Value=\"Instance\"/>\n  <Location Value=\"qumotestgate\"/>\n"
              "  <ClassList>\n    <Class Name=\"Gate_Element\">\n"
              "      <Property Name=\"Name\" Type=\"string\"/>\n"
              "      <Method Name=\"Hold\" Type=\"uint32\"/>\n    </Class>\n  </ClassList>\n"
              "</WexaProvider>\n");
    return conf;
}

// In a program of its own (qumo_test_account, beside the tests), as the
// server will find them: the settings of conf loaded, the configured
// security plug-in loaded, "admin" logged in with adminPassword and the
// account made through the user manager. Exit status 0 when it was made
// (-1 when the program did not end in time or could not start); the reason
// otherwise in accountOutput(dir).
inline int createAccount(const std::string& conf, const std::string& dir,
                         const char* adminPassword, const char* user, const char* password,
                         const char* role)
{
    const std::string program = buildDir() + "/bin/qumo_test_account";
    const std::vector<std::string> args{program, conf, dir, adminPassword, user, password, role};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (dir + "/account_out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, (dir + "/account_err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return -1;
    int st = 0;
    bool ended = cimomtest::waitUntil([&] { return waitpid(pid, &st, WNOHANG) == pid; }, 120);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        return -1;
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Points the configuration conf at the plug-ins of the build: providers
// registered in <dir>/prg, and the front-end adapters of the
// comma-separated list adapters.
inline void useBuiltPlugins(const std::string& conf, const std::string& dir,
                            const std::string& adapters)
{
    const std::string lib = buildDir() + "/lib";
    writeSettings(conf, "PluginManager",
                  setting("PrgDir", "string", dir + "/prg") + setting("PluginDir", "string", lib));
    writeSettings(conf, "FrontEndPluginManager",
                  setting("PluginDir", "string", lib) + setting("PluginList", "string", adapters));
}

// What createAccount's child wrote.
inline std::string accountOutput(const std::string& dir)
{
    return wxn_test::readFile(dir + "/account_out.txt") +
           wxn_test::readFile(dir + "/account_err.txt");
}

}  // namespace servertest

#endif
