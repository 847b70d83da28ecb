// The configuration shipped in config/, made into a run directory by
// scripts/make-run-config as scripts/run makes it, on free loop-back
// ports: qumo starts on it, says on its console when it is ready and where
// the first password of "admin" went (an owner-only file in the settings
// directory; the log says where, never what), serves the index page over
// HTTP and HTTPS to that account only, lets a silent client go, and the
// CIM-XML adapter shows that account the shipped providers' classes and
// instances. Made again on the same run directory, the configuration keeps
// what the administrator edited there, and the server follows the edit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "../../WexaUtilities/net/test/HTTPTestServer.h"
#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::freePort;
using servertest::quoted;
using servertest::Reply;
using servertest::Server;
using servertest::serverLog;

// The run directory made by make-run-config, and its settings directory.
class RunDir {
public:
    RunDir(const std::string& run, int httpPort, int httpsPort)
        : run(run), _httpPort(httpPort), _httpsPort(httpsPort)
    {
    }

    // make-run-config's standard output (the settings directory) and its
    // standard error; without the ports when withPorts is false.
    std::string make(int* status, std::string* errors, bool withPorts = true) const
    {
        const std::string ports =
            withPorts ? std::to_string(_httpPort) + " " + std::to_string(_httpsPort) : "";
        return makeWith("", ports, status, errors);
    }
    // With the variables (NAME=value ...) and the arguments after RUN_DIR
    // given as they are.
    std::string makeWith(const std::string& variables, const std::string& arguments, int* status,
                         std::string* errors) const
    {
        const std::string errFile = run + ".err";
        std::string out = servertest::run(
            "env -u QUMO_HTTP_PORT -u QUMO_HTTPS_PORT -u QUMO_SECURITY_PLUGIN " + variables +
                " QUMO_BUILD_DIR=" + quoted(servertest::buildDir()) + " bash " +
                quoted(source() + "/scripts/make-run-config") + " " + quoted(run) + " " + arguments +
                " 2>" + quoted(errFile),
            status);
        *errors = wxn_test::readFile(errFile);
        if (!out.empty())
            out.pop_back();  // the line end
        return out;
    }

    static std::string source() { return servertest::buildDir() + "/source"; }

    const std::string run;

private:
    int _httpPort;
    int _httpsPort;
};

// The value of a uint32 setting in a settings file, -1 when it is not there.
long settingIn(const std::string& file, const std::string& name)
{
    const std::string text = wxn_test::readFile(file);
    const std::string head = "Name=\"" + name + "\" Type=\"uint32\" Value=\"";
    const size_t at = text.find(head);
    return at == std::string::npos ? -1 : atol(text.c_str() + at + head.size());
}

std::string wbemcli(const std::string& scheme, const std::string& credentials, int port,
                    const std::string& command, const std::string& path)
{
    const std::string noCheck = scheme == "https" ? " -noverify" : "";
    return servertest::run("timeout 30 wbemcli" + noCheck + " " + command + " " +
                           quoted(scheme + "://" + credentials + "127.0.0.1:" +
                                  std::to_string(port) + path) +
                           " 2>&1");
}

TEST(QumoShippedConfig, ServesTheDefaultAdministratorAndKeepsWhatTheAdministratorEdits)
{
    wxn_test::ScratchDir scratch;
    const int httpPort = freePort();
    const int httpsPort = freePort();
    ASSERT_GT(httpPort, 0);
    ASSERT_GT(httpsPort, 0);
    ASSERT_NE(httpPort, httpsPort);
    RunDir dir(scratch.path() + "/run dir & more", httpPort, httpsPort);
    const std::string& run = dir.run;
    const std::string source = RunDir::source();
    int status = -1;
    std::string errors;
    const std::string conf = dir.make(&status, &errors);
    ASSERT_EQ(0, status) << conf << errors;
    ASSERT_EQ(run + "/config", conf);
    EXPECT_EQ("", errors) << "a new run directory keeps nothing";

    Server server(conf, run);
    ASSERT_TRUE(servertest::startedUp(server, run)) << server.output() << serverLog(run);
    // Opened first, so that its time-out runs out while the rest is checked.
    wxnhttptest::Client silent(httpPort);
    const auto silentSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(silent.connected);

    const std::string passwordFile = conf + "/DefaultAdminPassword.txt";
    struct stat st;
    ASSERT_EQ(0, stat(passwordFile.c_str(), &st)) << serverLog(run);
    EXPECT_EQ(0600u, st.st_mode & 0777);
    std::string password = wxn_test::readFile(passwordFile);
    ASSERT_FALSE(password.empty());
    password.pop_back();
    ASSERT_GE(password.size(), 16u);
    const std::string logs = serverLog(run) + wxn_test::readFile(run + "/logs/securitylog.txt");
    EXPECT_TRUE(contains(logs, passwordFile)) << logs;
    EXPECT_FALSE(contains(logs, password));

    // The console: ready, where, and where the first password is.
    const std::string ready = "-I- QUMO is ready to answer requests on ";
    EXPECT_TRUE(cimomtest::waitUntil([&] { return contains(server.output(), ready); }, 30))
        << server.output();
    const std::string console = server.output();
    const std::string lines[] = {
        ":" + std::to_string(httpPort), "https://",
        "-I- The first password of the administrator \"admin\" was written to " + passwordFile};
    for (const std::string& line : lines)
        EXPECT_TRUE(contains(console, line)) << line << "\n" << console;
    EXPECT_FALSE(contains(console, password));

    const std::string index = wxn_test::readFile(source + "/config/www/index.html");
    ASSERT_FALSE(index.empty());
    const std::string bases[] = {"http://127.0.0.1:" + std::to_string(httpPort),
                                 "https://127.0.0.1:" + std::to_string(httpsPort)};
    for (const std::string& base : bases) {
        Reply anonymous = servertest::curl(base + "/index.html");
        EXPECT_EQ(401, anonymous.status) << base;
        Reply admin = servertest::curl(base + "/index.html", "admin:" + password);
        EXPECT_EQ(200, admin.status) << base << "\n" << admin.headers << serverLog(run);
        EXPECT_EQ(index, admin.body) << base;
        EXPECT_TRUE(contains(admin.headers, "Content-Type: text/html")) << admin.headers;
    }

    // Real clients see the shipped providers' classes and instances, with
    // credentials only; a namespace no provider serves stays unknown.
    const std::string admin = "admin:" + password + "@";
    struct Call {
        const char* command;
        const char* path;
        bool withCredentials;
        const char* expected;
    } calls[] = {
        {"ecn", "/root/vantor/qumo", false, "Username/password required"},
        {"ecn", "/root/cimv2", true, "(3) CIM_ERR_INVALID_NAMESPACE"},
        {"ecn", "/root/vantor/qumo", true, "root/vantor/qumo:QUMO_Repository"},
        {"ei", "/root/vantor/qumo:QUMO_Repository", true,
         "serviceID=\"QUMO Repository Provider\""},
    };
    for (const char* scheme : {"http", "https"}) {
        const int port = std::string(scheme) == "http" ? httpPort : httpsPort;
        for (const Call& c : calls) {
            const std::string answer =
                wbemcli(scheme, c.withCredentials ? admin : "", port, c.command, c.path);
            EXPECT_TRUE(contains(answer, c.expected))
                << scheme << " " << c.command << " " << c.path << ": " << answer;
        }
    }

    std::string handshake = servertest::tlsHandshake(httpsPort, run + "/certs/server.crt", &status);
    EXPECT_EQ(0, status) << handshake;
    EXPECT_TRUE(contains(handshake, "Verification: OK")) << handshake;

    const long timeout = settingIn(conf + "/QUMO_settings.xml", "HTTPConnectionTimeout");
    ASSERT_GT(timeout, 0) << "the shipped configuration lets silent clients go";
    ASSERT_LE(timeout, 120);
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - silentSince)
            .count();
    };
    const double left = std::max(1.0, timeout + 20 - seconds());
    EXPECT_EQ("", silent.receive(1, static_cast<int>(left * 1000))) << "sent nothing, got nothing";
    EXPECT_TRUE(silent.closed) << "a client that sent nothing was still held after "
                               << seconds() << " s";
    EXPECT_GE(seconds(), timeout - 1.0) << "let go before its time";
    EXPECT_EQ(4, server.terminate()) << server.output();
    // State stays in the run directory, never beside the shipped files.
    EXPECT_FALSE(contains(servertest::run("ls -A " + quoted(source + "/config")),
                          "DefaultAdminPassword.txt"));

    // The administrator edits the run directory: the repository's roles
    // file no longer grants its class to anyone, and the other files change
    // too. Made again, the run directory keeps every edit and says so.
    const std::string edited[] = {run + "/providers/RepositoryProvider_Roles.xml",
                                  conf + "/SecurityPlugin_Roles.xml", conf + "/Log_settings.xml",
                                  run + "/www/index.html"};
    const std::string noRepository = "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
                                     "<Object Name=\"QUMO_Repository\"/></Authorization></Roles>\n";
    for (const std::string& file : edited) {
        const std::string text = wxn_test::readFile(file);
        ASSERT_FALSE(text.empty()) << file;
        servertest::writeFile(file, file == edited[0]
                                        ? noRepository
                                        : text + "<!-- the administrator's -->\n");
    }
    std::string kept[4];
    for (size_t i = 0; i < 4; ++i)
        kept[i] = wxn_test::readFile(edited[i]);
    ASSERT_EQ(conf, dir.make(&status, &errors));
    ASSERT_EQ(0, status) << errors;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(kept[i], wxn_test::readFile(edited[i])) << edited[i];
    EXPECT_EQ("make-run-config: kept as they are in " + run +
                  " (they differ from what would be made now): config/Log_settings.xml, "
                  "config/SecurityPlugin_Roles.xml, providers/RepositoryProvider_Roles.xml\n",
              errors);

    // The log still holds the first start; the console is the second's own.
    Server again(conf, run);
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return !again.running() || contains(again.output(), ready); }, 120))
        << again.output();
    ASSERT_TRUE(again.running()) << again.output() << serverLog(run);
    EXPECT_FALSE(contains(again.output(), "first password")) << "nothing was written this time\n"
                                                              << again.output();
    // The edited roles count: the class is hidden and its instance refused.
    std::string answer = wbemcli("http", admin, httpPort, "ecn", "/root/vantor/qumo");
    EXPECT_FALSE(contains(answer, "QUMO_Repository")) << answer;
    EXPECT_FALSE(contains(answer, "Exception")) << answer;
    answer = wbemcli("http", admin, httpPort, "ei", "/root/vantor/qumo:QUMO_Repository");
    EXPECT_TRUE(contains(answer, "CIM_ERR_ACCESS_DENIED")) << answer;
    EXPECT_EQ(4, again.terminate()) << again.output();
}

// A run directory made afresh by make-run-config on two free ports.
struct FreshRun {
    FreshRun()
        : httpPort(freePort()), httpsPort(freePort()), dir(scratch.path() + "/run", httpPort, httpsPort)
    {
        if (httpPort > 0 && httpsPort > 0)
            conf = dir.make(&status, &errors);
    }
    bool made() const { return httpPort > 0 && httpsPort > 0 && status == 0; }

    wxn_test::ScratchDir scratch;
    const int httpPort;
    const int httpsPort;
    const RunDir dir;
    int status = -1;
    std::string errors;
    std::string conf;
};

// A socket listening on a loop-back port, keeping it from the server.
struct PortHolder {
    explicit PortHolder(int port)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    listen(fd, 1) == 0;
    }
    ~PortHolder()
    {
        if (fd >= 0)
            close(fd);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    int fd = -1;
    bool listening = false;
};

// Replaces the one occurrence of from in the file by to.
void editFile(const std::string& file, const std::string& from, const std::string& to)
{
    std::string text = wxn_test::readFile(file);
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from << " not in " << file;
    ASSERT_EQ(std::string::npos, text.find(from, at + 1)) << from << " twice in " << file;
    text.replace(at, from.size(), to);
    servertest::writeFile(file, text);
}

// The lines of text that contain sought, each from sought to its end.
std::vector<std::string> linesFrom(const std::string& text, const std::string& sought)
{
    std::vector<std::string> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t at = line.find(sought);
        if (at != std::string::npos)
            found.push_back(line.substr(at));
        start = end + 1;
    }
    return found;
}

TEST(QumoShippedConfig, MadeAgainWithoutPortsARunDirectoryKeepsThoseItWasMadeWith)
{
    wxn_test::ScratchDir scratch;
    const std::string run = scratch.path() + "/run";
    int status = -1;
    std::string errors;
    const std::string conf = RunDir(run, 16001, 16002).make(&status, &errors);
    ASSERT_EQ(0, status) << errors;
    EXPECT_EQ("", errors);
    EXPECT_EQ(16001, settingIn(conf + "/NetworkPort_settings.xml", "ActiveNonSecurePort"));

    // As scripts/run makes it again when no port variable is set.
    EXPECT_EQ(conf, RunDir(run, 0, 0).make(&status, &errors, false));
    EXPECT_EQ(0, status);
    EXPECT_EQ("", errors) << "nobody edited a file";

    // Other ports asked for: written into the two files that hold them,
    // which are then what would be made with those ports, said once.
    EXPECT_EQ(conf, RunDir(run, 5988, 5989).make(&status, &errors));
    EXPECT_EQ(0, status);
    EXPECT_EQ("make-run-config: the ports of " + run +
                  " are now 5988 (HTTP) and 5989 (HTTPS); they were 16001 and 16002\n",
              errors);
    wxn_test::ScratchDir other;
    const std::string made = RunDir(other.path() + "/run", 5988, 5989).make(&status, &errors);
    ASSERT_EQ(0, status) << errors;
    for (const char* file : {"/Port_settings.xml", "/NetworkPort_settings.xml"})
        EXPECT_EQ(wxn_test::readFile(made + file), wxn_test::readFile(conf + file)) << file;
    EXPECT_EQ(conf, RunDir(run, 5988, 5989).make(&status, &errors));
    EXPECT_EQ(0, status);
    EXPECT_EQ("", errors) << "said once";
    EXPECT_EQ(conf, RunDir(run, 0, 0).make(&status, &errors, false));
    EXPECT_EQ("", errors) << "the ports now held are those compared with";
    // A file that no longer holds a port as the script writes it: named,
    // and neither file changed.
    editFile(conf + "/NetworkPort_settings.xml", "Name=\"PortPair1SecurePort\" Type=\"uint32\" Value=\"5989\"",
             "Name=\"PortPair1SecurePort\" Value=\"5989\" Type=\"uint32\"");
    const std::string portsBefore = wxn_test::readFile(conf + "/Port_settings.xml");
    const std::string networkBefore = wxn_test::readFile(conf + "/NetworkPort_settings.xml");
    EXPECT_EQ("", RunDir(run, 17001, 17002).make(&status, &errors));
    EXPECT_EQ(2, status);
    EXPECT_EQ("make-run-config: the ports given were not applied: " + conf +
                  "/NetworkPort_settings.xml holds the setting PortPair1SecurePort not at all, not once in "
                  "the form this script writes; set the ports there by hand, or make a new run directory\n",
              errors);
    EXPECT_EQ(portsBefore, wxn_test::readFile(conf + "/Port_settings.xml"));
    EXPECT_EQ(networkBefore, wxn_test::readFile(conf + "/NetworkPort_settings.xml"));
    editFile(conf + "/NetworkPort_settings.xml", "Name=\"PortPair1SecurePort\" Value=\"5989\" Type=\"uint32\"",
             "Name=\"PortPair1SecurePort\" Type=\"uint32\" Value=\"5989\"");
    // A file the administrator changes later is named then, once.
    editFile(conf + "/QUMO_settings.xml", "Name=\"IPv6Enabled\" Type=\"boolean\" Value=\"false\"",
             "Name=\"IPv6Enabled\" Type=\"boolean\" Value=\"true\"");
    EXPECT_EQ(conf, RunDir(run, 0, 0).make(&status, &errors, false));
    EXPECT_EQ("make-run-config: kept as they are in " + run +
                  " (they differ from what would be made now): config/QUMO_settings.xml\n",
              errors);
    EXPECT_EQ(conf, RunDir(run, 0, 0).make(&status, &errors, false));
    EXPECT_EQ("", errors);
}

// The first password of "admin", as the server wrote it.
std::string adminPassword(const std::string& conf)
{
    std::string password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
    if (!password.empty())
        password.pop_back();
    return password;
}

// Every entry under a directory, by its path relative to it: its kind and
// permissions and, for a file, its bytes.
std::map<std::string, std::string> treeOf(const std::string& dir)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        const fs::file_status st = e.symlink_status();
        std::string what = std::to_string(static_cast<int>(st.type())) + " " +
                           std::to_string(static_cast<unsigned>(st.permissions())) + "\n";
        if (fs::is_regular_file(st))
            what += wxn_test::readFile(e.path().string());
        tree[fs::relative(e.path(), dir).string()] = what;
    }
    return tree;
}

// Made again while a server runs on it, a run directory is left as it is,
// byte for byte, whatever ports or manager are asked for, and the process
// is named; a port that is no port, or one port for both listeners, is
// refused naming where each came from, before anything else. Once the
// server has stopped, the ports asked for are written.
TEST(QumoShippedConfig, MadeAgainBesideItsRunningServerARunDirectoryIsLeftAsItIs)
{
    FreshRun fresh;
    ASSERT_TRUE(fresh.made()) << fresh.errors;
    const std::string& run = fresh.dir.run;
    Server server(fresh.conf, run);
    ASSERT_TRUE(servertest::startedUp(server, run)) << server.output() << serverLog(run);
    // The console (in the run directory too) has its last line of the start.
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return contains(server.output(), "-I- The first password of the administrator"); }, 60))
        << server.output();
    const int otherHttp = freePort();
    const int otherHttps = freePort();
    ASSERT_GT(otherHttp, 0);
    ASSERT_GT(otherHttps, 0);
    ASSERT_NE(otherHttp, otherHttps);
    const std::string http = std::to_string(fresh.httpPort);
    const std::string other = std::to_string(otherHttp) + " " + std::to_string(otherHttps);
    const std::string running = "make-run-config: a qumo (process " + std::to_string(server.pid()) +
                                ", holding " + run + "/logs/QUMO.lock) runs on " + run +
                                "; nothing was changed: stop it first, or give another run directory\n";
    const std::string shared = "make-run-config: the HTTP and the HTTPS listener cannot share one port: ";
    const std::string notPort = "make-run-config: ";
    struct Case {
        std::string variables;
        std::string arguments;
        int status;
        std::string errors;
    };
    const Case cases[] = {
        {"", other, 3, running},
        {"QUMO_HTTP_PORT=" + std::to_string(otherHttp) + " QUMO_HTTPS_PORT=" + std::to_string(otherHttps), "", 3,
         running},
        {"", "", 3, running},
        {"QUMO_SECURITY_PLUGIN=kesto_security", "", 3, running},
        {"QUMO_HTTP_PORT=" + http + " QUMO_HTTPS_PORT=" + http, "", 2,
         shared + "QUMO_HTTP_PORT is " + http + " and QUMO_HTTPS_PORT is " + http + "; give each its own port\n"},
        {"QUMO_HTTPS_PORT=" + http, "", 2,
         shared + "the HTTP port that " + run + "/.made-with-ports records is " + http + " and QUMO_HTTPS_PORT is " +
             http + "; give each its own port\n"},
        {"", http + " " + http, 2,
         shared + "HTTP_PORT (the second argument) is " + http + " and HTTPS_PORT (the third argument) is " + http +
             "; give each its own port\n"},
        {"QUMO_HTTP_PORT=2798B", "", 2, notPort + "QUMO_HTTP_PORT is not a port number (1 to 65535): 2798B\n"},
        {"QUMO_HTTPS_PORT=0", "", 2, notPort + "QUMO_HTTPS_PORT is not a port number (1 to 65535): 0\n"},
        {"", http + " 65536", 2,
         notPort + "HTTPS_PORT (the third argument) is not a port number (1 to 65535): 65536\n"},
        {"", "-1 " + http, 2, notPort + "HTTP_PORT (the second argument) is not a port number (1 to 65535): -1\n"},
    };
    const std::map<std::string, std::string> before = treeOf(run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variables + " make-run-config RUN_DIR " + c.arguments);
        int status = -1;
        std::string errors;
        EXPECT_EQ("", fresh.dir.makeWith(c.variables, c.arguments, &status, &errors));
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.errors, errors);
    }
    EXPECT_TRUE(before == treeOf(run)) << "the run directory changed";
    const Reply index = servertest::curl("http://127.0.0.1:" + http + "/index.html",
                                         "admin:" + adminPassword(fresh.conf));
    EXPECT_EQ(200, index.status) << index.headers;
    EXPECT_EQ(4, server.terminate()) << server.output();

    // Stopped, it takes the ports asked for.
    int status = -1;
    std::string errors;
    EXPECT_EQ(fresh.conf, fresh.dir.makeWith("", other, &status, &errors));
    EXPECT_EQ(0, status);
    EXPECT_EQ("make-run-config: the ports of " + run + " are now " + std::to_string(otherHttp) + " (HTTP) and " +
                  std::to_string(otherHttps) + " (HTTPS); they were " + http + " and " +
                  std::to_string(fresh.httpsPort) + "\n",
              errors);
}

// One make-run-config of a run directory on two ports, started and left
// running: its process is the script's own, as the refusal names it.
struct Making {
    Making(const std::string& run, int httpPort, int httpsPort, const std::string& errFile)
        : httpPort(httpPort), httpsPort(httpsPort), errFile(errFile)
    {
        const std::string script = RunDir::source() + "/scripts/make-run-config";
        const std::string build = "QUMO_BUILD_DIR=" + servertest::buildDir();
        const std::string http = std::to_string(httpPort);
        const std::string https = std::to_string(httpsPort);
        std::vector<const char*> argv = {"env", "-u", "QUMO_HTTP_PORT", "-u", "QUMO_HTTPS_PORT", "-u",
                                         "QUMO_SECURITY_PLUGIN", build.c_str(), "bash", script.c_str(),
                                         run.c_str(), http.c_str(), https.c_str(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawnp(&pid, "env", &files, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    // Its status, -1 when it did not end by itself.
    int wait()
    {
        int st = 0;
        if (pid <= 0 || waitpid(pid, &st, 0) != pid)
            return -1;
        errors = wxn_test::readFile(errFile);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    const int httpPort;
    const int httpsPort;
    const std::string errFile;
    pid_t pid = -1;
    std::string errors;
};

// The HTTP and HTTPS ports a made run directory holds, in each of the
// files that hold them, as "http https" per file.
std::vector<std::string> portsHeldBy(const std::string& run)
{
    const std::string conf = run + "/config/";
    const std::string ports = wxn_test::readFile(conf + "Port_settings.xml");
    auto portOf = [&](const std::string& name) {
        const std::string head = "<QumoSetting Name=\"" + name + "\"><port>";
        const size_t at = ports.find(head);
        return at == std::string::npos ? -1L : atol(ports.c_str() + at + head.size());
    };
    std::string recorded = wxn_test::readFile(run + "/.made-with-ports");
    if (!recorded.empty() && recorded.back() == '\n')
        recorded.pop_back();
    const std::string network = conf + "NetworkPort_settings.xml";
    return {
        std::to_string(portOf("Port0")) + " " + std::to_string(portOf("Port1")),
        std::to_string(settingIn(network, "ActiveNonSecurePort")) + " " +
            std::to_string(settingIn(network, "ActiveSecurePort")),
        std::to_string(settingIn(network, "PortPair1NonSecurePort")) + " " +
            std::to_string(settingIn(network, "PortPair1SecurePort")),
        recorded,
    };
}

// Two make-run-config at once on one new run directory: the one that holds
// it makes it whole on its ports and the other changes nothing and names
// the holder's process; or, where they did not meet, the second moves the
// ports and says so. Either way the files agree with what each was told.
// A call meeting a directory held by another process names that process.
TEST(QumoShippedConfig, TwoMadeAtOnceOnOneRunDirectoryCannotBothWin)
{
    wxn_test::ScratchDir scratch;
    int met = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string run = scratch.path() + "/run" + std::to_string(round);
        const int base = 20000 + 4 * round;
        Making first(run, base, base + 1, scratch.path() + "/first.err");
        Making second(run, base + 2, base + 3, scratch.path() + "/second.err");
        ASSERT_GT(first.pid, 0);
        ASSERT_GT(second.pid, 0);
        Making* both[] = {&first, &second};
        int status[2];
        for (int i = 0; i < 2; ++i)
            status[i] = both[i]->wait();
        auto refusal = [&](const Making& holder) {
            return "make-run-config: another make-run-config (process " + std::to_string(holder.pid) +
                   ") is making " + run + "; nothing was changed: wait for it to end, or give another run "
                   "directory\n";
        };
        auto moved = [&](const Making& later, const Making& earlier) {
            return "make-run-config: the ports of " + run + " are now " + std::to_string(later.httpPort) +
                   " (HTTP) and " + std::to_string(later.httpsPort) + " (HTTPS); they were " +
                   std::to_string(earlier.httpPort) + " and " + std::to_string(earlier.httpsPort) + "\n";
        };
        const Making* winner = nullptr;
        for (int i = 0; i < 2; ++i) {
            const Making& me = *both[i];
            const Making& other = *both[1 - i];
            if (status[i] == 3) {
                EXPECT_EQ(0, status[1 - i]) << other.errors;
                EXPECT_EQ(refusal(other), me.errors);
                EXPECT_EQ("", other.errors);
                winner = &other;
                ++met;
            } else if (status[i] == 0 && status[1 - i] == 0 && me.errors == moved(me, other)) {
                EXPECT_EQ("", other.errors);
                winner = &me;
            }
        }
        ASSERT_NE(nullptr, winner) << status[0] << " " << first.errors << status[1] << " " << second.errors;
        const std::string ports = std::to_string(winner->httpPort) + " " + std::to_string(winner->httpsPort);
        EXPECT_EQ(std::vector<std::string>(4, ports), portsHeldBy(run));
        for (const auto& entry : treeOf(run))
            EXPECT_EQ(std::string::npos, entry.first.find(".tmp")) << entry.first;
        const std::string lock = run + "/.make-run-config.lock";
        EXPECT_EQ("", wxn_test::readFile(lock)) << "the lock file is emptied at the end";
        for (const auto& entry : treeOf(run + "/config")) {
            // A file written through another's temporary name would stay
            // beside its target under that name.
            EXPECT_EQ(std::string::npos, entry.first.find(".xml.")) << entry.first;
        }
    }
    EXPECT_GT(met, 0) << "no two calls met in ten rounds";

    // Held by this process, as make-run-config holds it.
    const std::string run = scratch.path() + "/run0";
    const int dir = open(run.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int lock = open((run + "/.make-run-config.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(0, flock(dir, LOCK_EX));
    ASSERT_EQ(0, flock(lock, LOCK_EX | LOCK_NB));
    const std::string me = std::to_string(getpid()) + "\n";
    ASSERT_EQ(static_cast<ssize_t>(me.size()), pwrite(lock, me.data(), me.size(), 0));
    ASSERT_EQ(0, flock(dir, LOCK_UN));
    const std::map<std::string, std::string> held = treeOf(run);
    Making late(run, 21000, 21001, scratch.path() + "/late.err");
    EXPECT_EQ(3, late.wait());
    EXPECT_EQ("make-run-config: another make-run-config (process " + std::to_string(getpid()) + ") is making " +
                  run + "; nothing was changed: wait for it to end, or give another run directory\n",
              late.errors);
    EXPECT_TRUE(held == treeOf(run)) << "the run directory changed";
    close(lock);
    close(dir);
}

// A security manager asked for by a run directory that keeps another is
// named on one line with the manager kept and how to change it; nothing of
// the other manager is made, and the kept settings are not named as edits.
TEST(QumoShippedConfig, AnotherSecurityManagerForAnExistingRunDirectoryIsNamedOnOneLine)
{
    FreshRun fresh;
    ASSERT_TRUE(fresh.made()) << fresh.errors;
    const std::string& run = fresh.dir.run;
    const std::map<std::string, std::string> before = treeOf(run);
    int status = -1;
    std::string errors;
    EXPECT_EQ(fresh.conf, fresh.dir.makeWith("QUMO_SECURITY_PLUGIN=kesto_security", "", &status, &errors));
    EXPECT_EQ(0, status);
    EXPECT_EQ("make-run-config: " + run +
                  " keeps the security manager it was made with, legacy_security (PluginName in "
                  "config/Security_settings.xml); QUMO_SECURITY_PLUGIN=kesto_security takes effect on a new run "
                  "directory only: give another run directory, or set PluginName there to kesto_security, whose "
                  "accounts then start anew\n",
              errors);
    EXPECT_TRUE(before == treeOf(run)) << "the run directory changed";
    EXPECT_EQ(fresh.conf, fresh.dir.makeWith("QUMO_SECURITY_PLUGIN=legacy_security", "", &status, &errors));
    EXPECT_EQ(0, status);
    EXPECT_EQ("", errors) << "the manager kept";
}

TEST(QumoShippedConfig, AMalformedSecuritySettingOrPortEndsTheStartUpNamingFileKeyAndValue)
{
    const int httpPort = freePort();
    const int httpsPort = freePort();
    ASSERT_GT(httpPort, 0);
    ASSERT_GT(httpsPort, 0);
    const std::string http = "<port>" + std::to_string(httpPort) + "</port>";
    const std::string https = "<port>" + std::to_string(httpsPort) + "</port>";
    struct Case {
        const char* file;
        std::string from;
        std::string to;
        std::string line;  // after the settings directory
    };
    const Case cases[] = {
        {"Security_settings.xml",
         "Name=\"CIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"true\"",
         "Name=\"CIMRequest_AuthenticationEnabled\" Type=\"boolean\" Value=\"ture\"",
         "Invalid value \"ture\" of setting CIMRequest_AuthenticationEnabled in "
         "%/Security_settings.xml (expected true or false)"},
        {"Security_settings.xml", "Name=\"GenerateCertificate\" Type=\"boolean\" Value=\"true\"",
         "Name=\"GenerateCertificate\" Type=\"boolean\" Value=\"\"",
         "Invalid value \"\" of setting GenerateCertificate in %/Security_settings.xml "
         "(expected true or false)"},
        {"Port_settings.xml", http, "<port>2798B</port>",
         "Invalid port setting Port0 in %/Port_settings.xml: The port \"2798B\" is not a number "
         "from 1 to 65535"},
        {"Port_settings.xml", https, "<port>27990x</port>",
         "Invalid port setting Port1 in %/Port_settings.xml: The port \"27990x\" is not a number "
         "from 1 to 65535"},
        {"Port_settings.xml", "<secure>true</secure>", "<secure>ture</secure>",
         "Invalid port setting Port1 in %/Port_settings.xml: The secure value \"ture\" is neither "
         "true nor false"},
        {"Port_settings.xml", https, http,
         "Invalid port setting Port1 in %/Port_settings.xml: port " + std::to_string(httpPort) +
             " on 127.0.0.1 is Port0's too; the HTTP listener (Port0) and the HTTPS listener (Port1) "
             "cannot share one port: give each its own"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        wxn_test::ScratchDir scratch;
        RunDir dir(scratch.path() + "/run" + std::to_string(n++), httpPort, httpsPort);
        int status = -1;
        std::string errors;
        const std::string conf = dir.make(&status, &errors);
        ASSERT_EQ(0, status) << errors;
        editFile(conf + "/" + c.file, c.from, c.to);
        std::string line = c.line;
        line.replace(line.find('%'), 1, conf);

        Server server(conf, dir.run);
        EXPECT_EQ(1, server.ended()) << server.output() << serverLog(dir.run);
        // The console's standard output; the system log's own line goes to
        // standard error.
        const std::string console = wxn_test::readFile(dir.run + "/qumo_out.txt");
        EXPECT_EQ(std::vector<std::string>{"-E- " + line}, linesFrom(console, "-E- "))
            << server.output();
        // Nothing beside the refusal that contradicts it or names a place
        // the configuration never gave.
        for (const char* stray : {"Error opening log file", "Skipping"}) {
            EXPECT_FALSE(contains(console, stray)) << console;
            EXPECT_FALSE(contains(serverLog(dir.run), stray)) << serverLog(dir.run);
        }
        EXPECT_EQ(std::vector<std::string>{line}, linesFrom(serverLog(dir.run), line))
            << serverLog(dir.run);
        // Nothing was served on the values the file failed to say.
        EXPECT_EQ(0, servertest::curl("http://127.0.0.1:" + std::to_string(httpPort) + "/").status);
    }
}

TEST(QumoShippedConfig, ASettingThatNothingReadsIsLoggedOnceWithTheNearestKnownOne)
{
    FreshRun fresh;
    ASSERT_TRUE(fresh.made()) << fresh.errors;
    const RunDir& dir = fresh.dir;
    const std::string& conf = fresh.conf;
    // The misspelled key takes the place of the right one, which is then
    // missing: its default must apply, not "no time-out".
    const std::string slip = "<QumoSetting Name=\"HTTPConnectionTimout\" Type=\"uint32\" Value=\"5\"/>";
    editFile(conf + "/QUMO_settings.xml",
             "<QumoSetting Name=\"HTTPConnectionTimeout\" Type=\"uint32\" Value=\"30\"/>",
             slip + slip);
    // A malformed value with a default is dropped with a warning.
    editFile(conf + "/QUMO_settings.xml", "Name=\"IPv6Enabled\" Type=\"boolean\" Value=\"false\"",
             "Name=\"IPv6Enabled\" Type=\"boolean\" Value=\"flase\"");

    Server server(conf, dir.run);
    ASSERT_TRUE(servertest::startedUp(server, dir.run)) << server.output() << serverLog(dir.run);
    wxnhttptest::Client silent(fresh.httpPort);
    const auto silentSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(silent.connected);
    const std::string log = serverLog(dir.run);
    // The shipped files hold no other setting that nothing reads.
    const std::string unknown = "Unknown setting HTTPConnectionTimout in " + conf +
                                "/QUMO_settings.xml; the nearest known setting is "
                                "HTTPConnectionTimeout";
    const std::string invalid = "Invalid value \"flase\" of setting IPv6Enabled in " + conf +
                                "/QUMO_settings.xml (expected true or false) ignored; its "
                                "default applies: true when this machine has IPv6, false otherwise";
    EXPECT_EQ(std::vector<std::string>{unknown}, linesFrom(log, "Unknown setting ")) << log;
    EXPECT_EQ(std::vector<std::string>{invalid}, linesFrom(log, "Invalid value ")) << log;
    // The console says so too.
    EXPECT_EQ((std::vector<std::string>{"-W- " + invalid, "-W- " + unknown}),
              linesFrom(server.output(), "-W- "))
        << server.output();
    // One warning for the dropped value: no error line beside it.
    EXPECT_FALSE(contains(server.output(), "IPv6Enabled\" in category")) << server.output();
    EXPECT_EQ(std::vector<std::string>(), linesFrom(server.output(), "-E- ")) << server.output();

    // A client that sends nothing is let go after the default 30 s.
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - silentSince)
            .count();
    };
    EXPECT_EQ("", silent.receive(1, 50000)) << "sent nothing, got nothing";
    EXPECT_TRUE(silent.closed) << "still held after " << seconds() << " s";
    EXPECT_GE(seconds(), 29.0) << "let go before its time";
    EXPECT_EQ(4, server.terminate()) << server.output();
}

TEST(QumoShippedConfig, APortInUseIsNamedOnTheConsoleWithItsAddressAndReason)
{
    FreshRun fresh;
    ASSERT_TRUE(fresh.made()) << fresh.errors;
    const RunDir& dir = fresh.dir;
    const std::string& conf = fresh.conf;

    PortHolder holder(fresh.httpPort);
    ASSERT_TRUE(holder.listening);
    Server server(conf, dir.run);
    const auto since = std::chrono::steady_clock::now();
    EXPECT_EQ(7, server.ended()) << server.output() << serverLog(dir.run);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    // The one error line says what to do; nothing of the listeners'
    // bookkeeping follows it, on the console or in the log.
    const std::string line = "-E- Could not listen on address 127.0.0.1, port " +
                             std::to_string(fresh.httpPort) +
                             ": Address already in use (another program, or another qumo, listens there: "
                             "stop it, or give this server another port)";
    EXPECT_EQ(std::vector<std::string>{line}, linesFrom(server.output(), "-E- ")) << server.output();
    EXPECT_EQ(1u, linesFrom(serverLog(dir.run), line.substr(4)).size()) << serverLog(dir.run);
    const std::string log = serverLog(dir.run);
    EXPECT_EQ(std::vector<std::string>(), linesFrom(log, "-E- setTotal")) << log;
    EXPECT_EQ(std::vector<std::string>(), linesFrom(log, "Failure to start listener")) << log;
    EXPECT_LT(seconds, 60.0);
}

}  // namespace

namespace {

// The lines of the log files that carry an error, a warning or a critical
// severity marker.
std::vector<std::string> faultLines(const std::string& text)
{
    std::vector<std::string> found;
    for (const char* marker : {"-E- ", "-W- ", "-C- "})
        for (const std::string& line : linesFrom(text, marker))
            found.push_back(line);
    return found;
}

std::string readyLine(int httpPort, int httpsPort)
{
    return "-I- QUMO is ready to answer requests on http://localhost:" + std::to_string(httpPort) +
           ", https://localhost:" + std::to_string(httpsPort);
}

}  // namespace

// Two starts of the shipped configuration, the first one and a later
// one, each used by a client and stopped: nothing in the logs is an error
// or a warning, and the console says once that the server is ready, as
// the README shows it.
TEST(QumoShippedConfig, ACleanStartLogsNoErrorOrWarningAndOneReadyLine)
{
    FreshRun fresh;
    ASSERT_TRUE(fresh.made()) << fresh.errors;
    const std::string& run = fresh.dir.run;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the first start" : "a later start");
        Server server(fresh.conf, run);
        ASSERT_TRUE(servertest::startedUp(server, run)) << server.output() << serverLog(run);
        const std::string ready = readyLine(fresh.httpPort, fresh.httpsPort);
        ASSERT_TRUE(cimomtest::waitUntil([&] { return contains(server.output(), "-I- QUMO is ready"); }, 60))
            << server.output();
        std::string password = wxn_test::readFile(fresh.conf + "/DefaultAdminPassword.txt");
        ASSERT_FALSE(password.empty());
        password.pop_back();
        const std::string answer = wbemcli("http", "admin:" + password + "@", fresh.httpPort, "ecn", "/root/vantor/qumo");
        EXPECT_TRUE(contains(answer, "QUMO_Repository")) << answer;
        EXPECT_EQ(200, servertest::curl("https://127.0.0.1:" + std::to_string(fresh.httpsPort) + "/index.html",
                                        "admin:" + password)
                           .status);
        EXPECT_EQ(4, server.terminate()) << server.output();

        const std::string console = server.output();
        EXPECT_EQ(std::vector<std::string>{ready}, linesFrom(console, "-I- QUMO is ready")) << console;
        EXPECT_FALSE(contains(console, "QUMO has started!!")) << console;
        EXPECT_EQ(std::vector<std::string>(), faultLines(console)) << console;
        const std::string logs = serverLog(run) + wxn_test::readFile(run + "/logs/securitylog.txt");
        EXPECT_EQ(std::vector<std::string>(), faultLines(logs)) << logs;
    }
}

// A copy of a run directory, its ports changed, runs on its own files
// beside the original; a BaseDir that names another directory than the
// run directory keeps the server from starting, saying so.
TEST(QumoShippedConfig, ACopiedRunDirectoryRunsOnItself)
{
    FreshRun fresh;
    ASSERT_TRUE(fresh.made()) << fresh.errors;
    const std::string& run = fresh.dir.run;
    Server original(fresh.conf, run);
    ASSERT_TRUE(servertest::startedUp(original, run)) << original.output() << serverLog(run);

    const std::string copy = fresh.scratch.path() + "/run2";
    ASSERT_EQ("", servertest::run("cp -a " + quoted(run) + " " + quoted(copy) + " 2>&1"));
    const int httpPort = freePort();
    const int httpsPort = freePort();
    ASSERT_GT(httpPort, 0);
    ASSERT_GT(httpsPort, 0);
    // Ports given for the copy are what it listens on.
    int status = -1;
    std::string errors;
    EXPECT_EQ(copy + "/config", RunDir(copy, httpPort, httpsPort).make(&status, &errors));
    EXPECT_EQ(0, status);
    EXPECT_EQ("make-run-config: the ports of " + copy + " are now " + std::to_string(httpPort) + " (HTTP) and " +
                  std::to_string(httpsPort) + " (HTTPS); they were " + std::to_string(fresh.httpPort) + " and " +
                  std::to_string(fresh.httpsPort) + "\n",
              errors);
    // The copy's log starts empty, so that what it holds is the copy's own.
    servertest::writeFile(copy + "/logs/cimomlog.txt", "");
    const size_t originalLog = serverLog(run).size();

    Server second(copy + "/config", copy);
    ASSERT_TRUE(servertest::startedUp(second, copy)) << second.output() << serverLog(copy);
    EXPECT_TRUE(contains(second.output(), "-I- Base directory set to " + copy + "/")) << second.output();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return contains(second.output(), "-I- QUMO is ready"); }, 60));
    EXPECT_EQ(std::vector<std::string>{readyLine(httpPort, httpsPort)},
              linesFrom(second.output(), "-I- QUMO is ready"));
    std::string password = wxn_test::readFile(copy + "/config/DefaultAdminPassword.txt");
    ASSERT_FALSE(password.empty());
    password.pop_back();
    const std::string answer = wbemcli("http", "admin:" + password + "@", httpPort, "ecn", "/root/vantor/qumo");
    EXPECT_TRUE(contains(answer, "QUMO_Repository")) << answer;
    EXPECT_EQ(4, second.terminate()) << second.output();
    // The copy wrote its own log, lock and the bridge's log; the
    // original's log got nothing from it.
    EXPECT_TRUE(contains(serverLog(copy), "PostStartup Leaving.")) << serverLog(copy);
    EXPECT_TRUE(contains(wxn_test::readFile(copy + "/logs/QUMO.lock"), std::to_string(second.pid())));
    EXPECT_FALSE(wxn_test::readFile(copy + "/logs/tirsa.log").empty());
    EXPECT_EQ(std::string::npos, serverLog(run).find(copy, originalLog)) << serverLog(run);
    EXPECT_EQ(std::string::npos, serverLog(copy).find(run + "/")) << serverLog(copy);
    EXPECT_EQ(4, original.terminate()) << original.output();

    // A BaseDir naming another run directory.
    editFile(copy + "/config/QUMO_settings.xml", "Name=\"BaseDir\" Type=\"string\" Value=\".\"",
             "Name=\"BaseDir\" Type=\"string\" Value=\"" + run + "\"");
    Server refused(copy + "/config", copy);
    EXPECT_EQ(1, refused.ended()) << refused.output();
    EXPECT_EQ(std::vector<std::string>{"-E- BaseDir (category QUMO, " + copy +
                                       "/config/QUMO_settings.xml) is " + run +
                                       "/, but this server was started on the run directory " + copy +
                                       " (the directory above -c " + copy +
                                       "/config): set BaseDir to \".\", the run directory, under which "
                                       "relative paths are taken"},
              linesFrom(refused.output(), "-E- "))
        << refused.output();
    EXPECT_EQ(std::string::npos, serverLog(run).find(copy, originalLog)) << serverLog(run);
}

// A security manager setting misspelled, as a key or as a name: the
// refusal names the setting and the managers it takes.
TEST(QumoShippedConfig, AMisspelledSecurityManagerIsRefusedNamingTheSettingAndTheManagers)
{
    const struct {
        const char* to;
        const char* says;
    } cases[] = {
        {"<QumoSetting Name=\"PlugInName\" Type=\"string\" Value=\"legacy_security\"/>", "is missing"},
        {"<QumoSetting Name=\"PluginName\" Type=\"string\" Value=\"legacy_securty\"/>",
         "names \"legacy_securty\", which could not be loaded or set up (see above)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        FreshRun fresh;
        ASSERT_TRUE(fresh.made()) << fresh.errors;
        editFile(fresh.conf + "/Security_settings.xml",
                 "<QumoSetting Name=\"PluginName\" Type=\"string\" Value=\"legacy_security\"/>", c.to);
        Server server(fresh.conf, fresh.dir.run);
        EXPECT_EQ(1, server.ended()) << server.output();
        EXPECT_EQ(std::vector<std::string>{"-E- No security manager: the setting PluginName of category "
                                           "Security (" +
                                           fresh.conf + "/Security_settings.xml) " + c.says +
                                           "; it takes legacy_security or kesto_security. Aborting.."},
                  linesFrom(server.output(), "-E- "))
            << server.output();
    }
}
