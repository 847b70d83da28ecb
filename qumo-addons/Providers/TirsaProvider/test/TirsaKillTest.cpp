// The bridge's out-of-process provider against the real qumo: its host
// killed in the middle of requests and started again by the watchdog, kept
// down when restarts are off until the server starts again, stopped with
// the server, and closed to peers that do not open with its start secret.
// Each suite starts its own server (CTest runs each suite in a process of
// its own); the cases of one server share it, in order.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "QumoServerTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// The bridge's instance and its out-of-process provider and host.
const char PROVIDER[] = "OoppTest";
const char HOST[] = "OoppTestHost";
// Server transaction time-out (s) of these runs: a killed request must be
// answered well before it.
const int TRANSACTION_TIMEOUT = 60;

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

bool sharedPresent()
{
    return access((sourceDir() + "/../shared").c_str(), F_OK) == 0;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::string::size_type at = 0;
    while (at < text.size()) {
        std::string::size_type end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        all.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return all;
}

unsigned count(const std::string& text, const std::string& what)
{
    unsigned n = 0;
    for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool isNumber(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The messages of an object-layer log, each the text after the record's
// head ("... <file> <line> : ").
std::vector<std::string> messages(const std::string& text)
{
    std::vector<std::string> all;
    for (const std::string& l : lines(text)) {
        const std::string::size_type at = l.find(" : ");
        if (at != std::string::npos && !l.empty() && l[0] != ' ' && l[0] != '\t')
            all.push_back(l.substr(at + 3));
    }
    return all;
}

// Whether wanted occur in this order among the messages; an entry ending
// in "..." stands for any message that begins with the rest.
bool inOrder(const std::vector<std::string>& got, const std::vector<std::string>& wanted)
{
    std::size_t at = 0;
    for (const std::string& w : wanted) {
        const bool prefix = w.size() >= 3 && w.compare(w.size() - 3, 3, "...") == 0;
        const std::string head = prefix ? w.substr(0, w.size() - 3) : w;
        while (at < got.size() && !(prefix ? got[at].compare(0, head.size(), head) == 0 : got[at] == head))
            ++at;
        if (at == got.size())
            return false;
        ++at;
    }
    return true;
}

// ---- CIM-XML over curl

struct Answer {
    int exit = -1;    // curl's exit status
    int http = 0;     // the HTTP status, 0 for none
    std::string body;
    double seconds = 0;

    // A complete reply document.
    bool whole() const
    {
        return exit == 0 && http == 200 && body.size() > 7 && body.compare(body.size() - 7, 7, "</CIM>\n") == 0;
    }
    // The CIM status of a whole reply's ERROR element, 0 when it has none.
    int error() const
    {
        const std::string::size_type at = body.find("<ERROR CODE=\"");
        return whole() && at != std::string::npos ? std::atoi(body.c_str() + at + 13) : 0;
    }
    // A chunked reply given up after its results began: no last chunk.
    bool cut() const { return exit == 18 || exit == 56; }
};

std::string localNamespace()
{
    return "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"oopptest\"/></LOCALNAMESPACEPATH>";
}

std::string message(const std::string& call)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
           "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>" +
           call + "</SIMPLEREQ></MESSAGE></CIM>";
}

std::string intrinsic(const std::string& name, const std::string& parameters)
{
    return message("<IMETHODCALL NAME=\"" + name + "\">" + localNamespace() + parameters + "</IMETHODCALL>");
}

std::string itemName(const std::string& id)
{
    return "<INSTANCENAME CLASSNAME=\"TEST_OoppItem\"><KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"string\">" + id +
           "</KEYVALUE></KEYBINDING></INSTANCENAME>";
}

std::string enumerateItems()
{
    return intrinsic("EnumerateInstances", "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"TEST_OoppItem\"/></IPARAMVALUE>");
}

std::string getItem(const std::string& id)
{
    return intrinsic("GetInstance", "<IPARAMVALUE NAME=\"InstanceName\">" + itemName(id) + "</IPARAMVALUE>");
}

std::string createItem(const std::string& id, unsigned sequence)
{
    return intrinsic("CreateInstance",
                     "<IPARAMVALUE NAME=\"NewInstance\"><INSTANCE CLASSNAME=\"TEST_OoppItem\">"
                     "<PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>" +
                         id +
                         "</VALUE></PROPERTY><PROPERTY NAME=\"SequenceNumber\" TYPE=\"uint64\"><VALUE>" +
                         std::to_string(sequence) + "</VALUE></PROPERTY></INSTANCE></IPARAMVALUE>");
}

std::string invokeOnItem(const std::string& id, const std::string& method, const std::string& parameters)
{
    return message("<METHODCALL NAME=\"" + method + "\"><LOCALINSTANCEPATH>" + localNamespace() + itemName(id) +
                   "</LOCALINSTANCEPATH>" + parameters + "</METHODCALL>");
}

std::string sleepOn(const std::string& id, unsigned ms)
{
    return invokeOnItem(id, "Sleep", "<PARAMVALUE NAME=\"Milliseconds\" PARAMTYPE=\"uint32\"><VALUE>" +
                                         std::to_string(ms) + "</VALUE></PARAMVALUE>");
}

// The CIMMethod header of a request document.
std::string methodOf(const std::string& body)
{
    for (const char* tag : {"<IMETHODCALL NAME=\"", "<METHODCALL NAME=\""}) {
        const std::string::size_type at = body.find(tag);
        if (at != std::string::npos) {
            const std::string::size_type from = at + std::string(tag).size();
            return body.substr(from, body.find('"', from) - from);
        }
    }
    return std::string();
}

// Instance id -> SequenceNumber of every named instance of an
// EnumerateInstances reply, in reply order; a repeated id counts in
// repeats.
struct Rows {
    std::map<std::string, std::string> sequence;
    unsigned instances = 0;
    unsigned repeats = 0;
};

Rows rows(const std::string& body)
{
    Rows r;
    const std::string open = "<VALUE.NAMEDINSTANCE>";
    const std::string idTag = "<PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>";
    const std::string seqTag = "<PROPERTY NAME=\"SequenceNumber\" TYPE=\"uint64\"><VALUE>";
    for (std::string::size_type at = body.find(open); at != std::string::npos; at = body.find(open, at + 1)) {
        ++r.instances;
        const std::string::size_type end = body.find("</VALUE.NAMEDINSTANCE>", at);
        const std::string one = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const auto value = [&](const std::string& tag) {
            const std::string::size_type v = one.find(tag);
            if (v == std::string::npos)
                return std::string("?");
            const std::string::size_type from = v + tag.size();
            return one.substr(from, one.find('<', from) - from);
        };
        const std::string id = value(idTag);
        if (r.sequence.count(id))
            ++r.repeats;
        r.sequence[id] = value(seqTag);
    }
    return r;
}

// ---- plain peers

// What a plain connection to a loop-back port got: the bytes the peer sent
// before it closed, and whether it closed within the wait.
struct PlainReply {
    std::string received;
    bool closed = false;
};

PlainReply sendPlain(int port, const std::string& bytes, unsigned waitMs)
{
    PlainReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return reply;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        reply.received = "<cannot connect>";
        return reply;
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            reply.closed = true;
            break;
        }
        reply.received.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

// One request document of the out-of-process protocol, framed.
std::string protocolRequest(const std::string& op, long id, const std::string& target)
{
    return "<oopp xmlns=\"http://www.vantor.com/qumo/tirsa/oopp-xml/1\" ver=\"1.0\" tirsaver=\"4.0\"><req id=\"" +
           std::to_string(id) + "\"" + (target.empty() ? std::string() : " tgt=\"" + target + "\"") + ">" + op +
           "</req></oopp>\x04";
}

// ---- the server

struct RunSpec {
    bool autoRestart = true;
    unsigned count = 10000;
    unsigned delayUs = 0;
};

class KillRun {
public:
    explicit KillRun(const RunSpec& spec) : spec(spec)
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        run = _scratch.path() + "/run";
        int status = -1;
        conf = servertest::run("QUMO_BUILD_DIR=" + servertest::quoted(servertest::buildDir()) + " bash " +
                                   servertest::quoted(sourceDir() + "/scripts/make-run-config") + " " +
                                   servertest::quoted(run) + " " + std::to_string(httpPort) + " " +
                                   std::to_string(httpsPort) + " 2>/dev/null",
                               &status);
        if (status != 0 || conf.empty())
            return;
        conf.pop_back();
        writeFixtures();
        prepared = true;
    }
    ~KillRun()
    {
        if (_server && _server->running())
            _server->terminate();
    }

    // Starts the server on the run directory; true once it serves.
    bool start()
    {
        _server.reset(new servertest::Server(conf, run));
        const bool up = servertest::startedUp(*_server, run);
        password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
        if (!password.empty() && password.back() == '\n')
            password.pop_back();
        return up;
    }
    servertest::Server& server() { return *_server; }

    Answer post(const std::string& body, int maxSeconds = TRANSACTION_TIMEOUT + 30) const
    {
        wxn_test::ScratchDir scratch;
        const std::string in = scratch.path() + "/in.xml";
        const std::string out = scratch.path() + "/out.xml";
        cimomtest::writeFile(in, body);
        const std::string method = methodOf(body);
        const std::string command =
            "curl -s --max-time " + std::to_string(maxSeconds) + " -u " + servertest::quoted("admin:" + password) +
            " -H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall'"
            " -H " + servertest::quoted("CIMMethod: " + method) + " -H 'CIMObject: root%2Foopptest'"
            " --data-binary @" + servertest::quoted(in) + " -o " + servertest::quoted(out) +
            " -w '%{http_code}' http://127.0.0.1:" + std::to_string(httpPort) + "/cimom 2>/dev/null";
        Answer a;
        const auto began = Clock::now();
        int st = -1;
        const std::string code = wxntest::run(command, &st);
        a.seconds = std::chrono::duration<double>(Clock::now() - began).count();
        a.exit = st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        a.http = std::atoi(code.c_str());
        a.body = wxn_test::readFile(out);
        return a;
    }

    std::string serverLog() const { return servertest::serverLog(run); }
    // The object layer's log of the server process.
    std::string tirsaLog() const
    {
        std::string all;
        for (const std::string& f : wxntest::listDir(run + "/logs"))
            if (f.compare(0, 4, "qumo") == 0 && f.size() > 4 && f.compare(f.size() - 4, 4, ".log") == 0)
                all += wxn_test::readFile(run + "/logs/" + f);
        return all;
    }
    std::string hostLog() const { return wxn_test::readFile(run + "/logs/QUMO_oopp_" + std::string(HOST) + ".log"); }
    std::string pidfile() const { return run + "/logs/oopptest.pid"; }
    std::vector<std::string> pidLines() const { return lines(wxn_test::readFile(pidfile())); }
    // The pid of the host's last start, 0 before one.
    pid_t hostPid() const
    {
        pid_t pid = 0;
        for (const std::string& l : pidLines())
            if (isNumber(l))
                pid = static_cast<pid_t>(std::stol(l));
        return pid;
    }
    unsigned starts() const
    {
        unsigned n = 0;
        for (const std::string& l : pidLines())
            n += isNumber(l);
        return n;
    }
    // Whether the host of the last start began an enumeration since line
    // from of the pid file.
    bool enumeratingSince(std::size_t from) const
    {
        const std::vector<std::string> l = pidLines();
        for (std::size_t i = from; i < l.size(); ++i)
            if (l[i] == "enumerating")
                return true;
        return false;
    }
    unsigned registrations() const { return count(tirsaLog(), registrationMark()); }
    static std::string registrationMark()
    {
        return std::string("sending requests for provider ") + HOST + ", to port: ";
    }
    // The host's port as its last registration gave it, 0 before one.
    int hostPort() const
    {
        const std::string log = tirsaLog();
        const std::string::size_type at = log.rfind(registrationMark());
        return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + registrationMark().size());
    }
    // The server's port for the host: the fourth argument of its command
    // line.
    int serverSidePort(pid_t host) const
    {
        const std::string cmd = wxn_test::readFile("/proc/" + std::to_string(host) + "/cmdline");
        std::vector<std::string> args;
        std::string::size_type at = 0;
        while (at < cmd.size()) {
            const std::string::size_type end = cmd.find('\0', at);
            args.push_back(cmd.substr(at, end - at));
            at = end == std::string::npos ? cmd.size() : end + 1;
        }
        return args.size() == 7 ? std::atoi(args[3].c_str()) : 0;
    }
    // pid and name of every child process of the server.
    std::vector<std::pair<pid_t, std::string>> children() const
    {
        std::vector<std::pair<pid_t, std::string>> all;
        const std::string out =
            servertest::run("ps --ppid " + std::to_string(_server->pid()) + " -o pid=,stat=,comm= 2>/dev/null");
        for (const std::string& l : lines(out)) {
            std::istringstream in(l);
            long pid = 0;
            std::string stat, name;
            if (in >> pid >> stat >> name)
                all.emplace_back(static_cast<pid_t>(pid), name + (stat[0] == 'Z' ? " <defunct>" : ""));
        }
        return all;
    }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + serverLog() + tirsaLog();
    }

    const RunSpec spec;
    int httpPort = 0;
    int httpsPort = 0;
    std::string run;
    std::string conf;
    std::string password;
    bool prepared = false;

private:
    void writeFixtures()
    {
        const std::string fixtures = sourceDir() + "/qumo-addons/Providers/TirsaProvider/test/fixtures";
        for (const std::string& f : wxntest::listDir(fixtures))
            if (f != "TirsaProvider.conf" && f.find(".conf") == std::string::npos)
                cimomtest::writeFile(run + "/providers/" + f, wxn_test::readFile(fixtures + "/" + f));
        const std::string S = "TirsaProvider/com.vantor.pelk.tirsa.api.Session.";
        const std::string P = S + "provider." + PROVIDER + ".";
        std::string text;
        const auto line = [&](const std::string& key, const std::string& value) { text += key + "=" + value + "\n"; };
        line("/com.vantor.pelk.bexl.log.Control.directory", run + "/logs");
        line("/com.vantor.pelk.bexl.log.Control.severity.id", "INFO");
        line(S + "providers", PROVIDER);
        line(std::string("*/com.vantor.pelk.tirsa.api.Session.provider.") + PROVIDER + ".resource",
             "TirsaOoppTestProvider");
        line(std::string("*/com.vantor.pelk.tirsa.api.Session.provider.") + PROVIDER + ".entry",
             "com.vantor.pelk.tirsa.oopptest.Session");
        line(S + "oopp.providers", HOST);
        line(S + "oopp.provider.auto_restart.enable", spec.autoRestart ? "true" : "false");
        line(P + "oopp.enable", "true");
        line(P + "oopp.provider", HOST);
        line(P + "count", std::to_string(spec.count));
        line(P + "delay_us", std::to_string(spec.delayUs));
        line(P + "pidfile", pidfile());
        line(P + "cachefile", run + "/work/oopptest.cache");
        cimomtest::writeFile(run + "/providers/TirsaProvider.conf", text);
        // A bound on every provider call, well above what these runs take.
        const std::string qumo = conf + "/QUMO_settings.xml";
        std::string settings = wxn_test::readFile(qumo);
        settings.replace(settings.rfind("</QumoSettings>"), 15,
                         cimomtest::setting("CimTransactionTimeout", "sint32", std::to_string(TRANSACTION_TIMEOUT)) +
                             "</QumoSettings>");
        cimomtest::writeFile(qumo, settings);
    }

    wxn_test::ScratchDir _scratch;
    std::unique_ptr<servertest::Server> _server;
};

void expectAllItems(const Answer& a, unsigned n)
{
    ASSERT_TRUE(a.whole()) << a.exit << " " << a.http << "\n" << a.body.substr(0, 2000);
    EXPECT_EQ(0, a.error()) << a.body.substr(0, 2000);
    const Rows r = rows(a.body);
    EXPECT_EQ(n, r.instances);
    EXPECT_EQ(0u, r.repeats);
    ASSERT_EQ(n, r.sequence.size());
    for (unsigned i = 0; i < n; ++i) {
        const auto it = r.sequence.find("item" + std::to_string(i));
        ASSERT_NE(r.sequence.end(), it) << i;
        EXPECT_EQ(std::to_string(i), it->second) << i;
    }
}

// The whole reply of a call that returned: status 200, a complete
// document, no ERROR element.
::testing::AssertionResult served(const Answer& a)
{
    if (a.whole() && a.error() == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "curl " << a.exit << ", HTTP " << a.http << ":\n" << a.body;
}

// ---- with restarts

class TirsaKillWithRestart : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RunSpec spec;
        spec.delayUs = 200;
        world = new KillRun(spec);
        if (world->prepared)
            up = world->start();
    }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
    }
    void SetUp() override
    {
        if (!sharedPresent())
            GTEST_SKIP() << "../shared is absent";
        ASSERT_TRUE(world->prepared);
        ASSERT_TRUE(up) << world->diagnostics();
        ASSERT_TRUE(world->server().running()) << world->diagnostics();
        ASSERT_TRUE(cimomtest::waitUntil([] { return world->hostPid() != 0 && world->registrations() > 0; }, 60))
            << world->diagnostics();
    }

    // Kills the host and waits until a new one registered.
    static void killAndAwaitRestart()
    {
        const pid_t pid = world->hostPid();
        const unsigned starts = world->starts();
        const unsigned registered = world->registrations();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(0, ::kill(pid, SIGKILL));
        ASSERT_TRUE(cimomtest::waitUntil(
            [&] { return world->starts() > starts && world->registrations() > registered; }, 60));
    }

    static KillRun* world;
    static bool up;
};

KillRun* TirsaKillWithRestart::world = nullptr;
bool TirsaKillWithRestart::up = false;

// A connection that does not open with the current start's secret is closed
// without a byte, on the server's side and on the host's; nothing it asked
// for is done.
TEST_F(TirsaKillWithRestart, PlainPeersWithoutTheSecretAreClosedUnserved)
{
    const pid_t host = world->hostPid();
    const int ports[] = {world->serverSidePort(host), world->hostPort()};
    ASSERT_NE(0, ports[0]);
    ASSERT_NE(0, ports[1]);
    const std::string wrong = std::string(64, '7') + "\x04";
    const std::string target = PROVIDER;
    const std::string item1 = "root/oopptest:TEST_OoppItem.Id=&quot;item1&quot;";
    const std::string create = protocolRequest(
        "<ci id=\"root/oopptest:TEST_OoppItem\"><prop id=\"Id\" ty=\"65\"><val>intruder</val></prop></ci>", 1, target);
    const std::string remove = protocolRequest("<di id=\"" + item1 + "\"/>", 2, target);
    const std::string setPattern = protocolRequest(
        "<sps id=\"" + item1 + "\"><prop id=\"Pattern\" ty=\"65\"><val>changed</val></prop></sps>", 3, target);
    const std::string reRegister = protocolRequest(std::string("<rp id=\"") + HOST + "\" port=\"1\"/>", 4, "");
    const std::string indications = protocolRequest(
        "<si><ins cl=\"root/oopptest:CIM_AlertIndication\">forged</ins></si>", 5, target);
    const std::vector<std::pair<const char*, std::string>> cases{
        {"create without a secret", create},
        {"delete with a wrong secret", wrong + remove},
        {"modify with a short secret", std::string(20, '7') + "\x04" + setPattern},
        {"registration with a wrong secret", wrong + reRegister},
        {"indications with a wrong secret", wrong + indications},
        {"HTTP", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"silent", ""},
    };
    const std::string serverBefore = world->tirsaLog();
    const std::string hostBefore = world->hostLog();
    const std::size_t pidLinesBefore = world->pidLines().size();
    const unsigned registered = world->registrations();

    // All at once: the silent ones wait out the secret's time-out.
    std::vector<std::pair<std::string, PlainReply>> replies(2 * cases.size());
    std::vector<std::thread> peers;
    for (std::size_t p = 0; p < 2; ++p)
        for (std::size_t c = 0; c < cases.size(); ++c)
            peers.emplace_back([&, p, c] {
                replies[p * cases.size() + c] = {std::string(cases[c].first) + " to port " + std::to_string(ports[p]),
                                                 sendPlain(ports[p], cases[c].second, 20000)};
            });
    for (std::thread& t : peers)
        t.join();
    for (const auto& r : replies) {
        SCOPED_TRACE(r.first);
        EXPECT_TRUE(r.second.closed);
        EXPECT_EQ("", r.second.received);
    }

    // Each refusal is logged by the side that refused it, naming its port.
    const std::string serverMark = "rejected connection without a valid secret on port " + std::to_string(ports[0]);
    const std::string hostMark = "rejected connection without a valid secret on port " + std::to_string(ports[1]);
    const auto fresh = [](const std::string& now, const std::string& before, const std::string& mark) {
        unsigned n = 0;
        for (const std::string& m : messages(now.substr(std::min(before.size(), now.size()))))
            n += m == mark;
        return n;
    };
    EXPECT_TRUE(cimomtest::waitUntil(
        [&] {
            return fresh(world->tirsaLog(), serverBefore, serverMark) >= cases.size() &&
                   fresh(world->hostLog(), hostBefore, hostMark) >= cases.size();
        },
        10));
    EXPECT_EQ(cases.size(), fresh(world->tirsaLog(), serverBefore, serverMark)) << world->tirsaLog();
    EXPECT_EQ(cases.size(), fresh(world->hostLog(), hostBefore, hostMark)) << world->hostLog();

    // Nothing was created, deleted or changed, the host still answers on
    // its registered port, and it is the same host.
    EXPECT_EQ(pidLinesBefore, world->pidLines().size());
    EXPECT_EQ(host, world->hostPid());
    EXPECT_EQ(registered, world->registrations());
    EXPECT_EQ(6, world->post(getItem("intruder")).error());
    const Answer one = world->post(getItem("item1"));
    ASSERT_TRUE(served(one));
    EXPECT_NE(std::string::npos,
              one.body.find("<PROPERTY NAME=\"Pattern\" TYPE=\"string\"><VALUE>pattern-1</VALUE></PROPERTY>"))
        << one.body;
}

TEST_F(TirsaKillWithRestart, AKilledEnumerationGivesACimErrorAndTheRestartedHostServesEveryItem)
{
    const std::size_t from = world->pidLines().size();
    const std::string logBefore = world->tirsaLog();
    const unsigned registered = world->registrations();
    Answer killed;
    std::atomic<bool> done{false};
    Clock::time_point answered;
    std::thread client([&] {
        killed = world->post(enumerateItems());
        answered = Clock::now();
        done = true;
    });
    ASSERT_TRUE(cimomtest::waitUntil([&] { return world->enumeratingSince(from); }, 60)) << world->diagnostics();
    const pid_t pid = world->hostPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    const Clock::time_point at = Clock::now();
    client.join();
    ASSERT_TRUE(done.load());

    // A CIM error, not a complete-looking answer that lacks instances: the
    // ERROR element while nothing was written, else a chunked reply that
    // never ends.
    EXPECT_LT(std::chrono::duration<double>(answered - at).count(), TRANSACTION_TIMEOUT);
    if (killed.cut()) {
        EXPECT_EQ(200, killed.http);
        EXPECT_FALSE(killed.whole());
        EXPECT_LT(rows(killed.body).instances, 10000u);
    } else {
        EXPECT_EQ(1, killed.error()) << killed.exit << " " << killed.http << "\n" << killed.body.substr(0, 4000);
        EXPECT_EQ(0u, rows(killed.body).instances);
    }

    // The watchdog's lines, in order, then the new host's registration.
    ASSERT_TRUE(cimomtest::waitUntil([&] { return world->registrations() > registered; }, 60)) << world->tirsaLog();
    const std::vector<std::string> since = messages(world->tirsaLog().substr(logBefore.size()));
    EXPECT_TRUE(inOrder(since, {std::string(HOST) + " terminated unexpectedly", std::string("restarting ") + HOST,
                                std::string("accepting connections for provider ") + HOST + ", on port: ...",
                                KillRun::registrationMark() + "..."}))
        << world->tirsaLog().substr(logBefore.size());
    EXPECT_NE(pid, world->hostPid());
    EXPECT_EQ(registered + 1, world->registrations());

    // The next enumeration is whole.
    expectAllItems(world->post(enumerateItems()), 10000);
}

// Twenty clients, each creating, sleeping in the host and creating again,
// across a kill: every request gets one answer, whole or a CIM error, and
// no creation is carried out twice.
TEST_F(TirsaKillWithRestart, TwentyClientsAcrossAKillEachGetOneAnswerAndNoCreationRunsTwice)
{
    const std::size_t from = world->pidLines().size();
    const pid_t before = world->hostPid();
    struct Call {
        std::string request;
        std::string createdId;  // for a creation
        Answer answer;
    };
    std::vector<std::vector<Call>> calls(20);
    for (unsigned c = 0; c < 20; ++c) {
        for (unsigned k = 0; k < 3; ++k) {
            const std::string id = "k" + std::to_string(c) + "-" + std::to_string(k);
            if (k == 1)
                calls[c].push_back({sleepOn("item0", 700), std::string(), Answer()});
            else
                calls[c].push_back({createItem(id, 100000 + c * 10 + k), id, Answer()});
        }
    }
    std::vector<std::thread> clients;
    for (unsigned c = 0; c < 20; ++c)
        clients.emplace_back([&, c] {
            for (Call& call : calls[c])
                call.answer = world->post(call.request);
        });
    // The kill comes once some creations were served and most clients
    // sleep in the host.
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] {
            unsigned created = 0;
            const std::vector<std::string> l = world->pidLines();
            for (std::size_t i = from; i < l.size(); ++i)
                created += l[i].compare(0, 9, "created k") == 0;
            return created >= 10;
        },
        60));
    ASSERT_EQ(0, ::kill(before, SIGKILL));
    for (std::thread& t : clients)
        t.join();

    unsigned failed = 0;
    std::set<std::string> createdOk;
    for (unsigned c = 0; c < 20; ++c)
        for (const Call& call : calls[c]) {
            SCOPED_TRACE("client " + std::to_string(c) + " " + methodOf(call.request) + " " + call.createdId);
            // One HTTP answer each: a complete document, served or with
            // its CIM error.
            EXPECT_TRUE(call.answer.whole()) << call.answer.exit << " " << call.answer.http << "\n" << call.answer.body;
            if (call.answer.error() != 0) {
                EXPECT_EQ(1, call.answer.error()) << call.answer.body;
                ++failed;
            } else if (!call.createdId.empty()) {
                createdOk.insert(call.createdId);
            }
        }
    EXPECT_GE(failed, 1u);

    // Across both hosts every creation ran at most once, and each one that
    // answered success ran exactly once.
    ASSERT_TRUE(cimomtest::waitUntil([&] { return world->hostPid() != before; }, 60));
    std::map<std::string, unsigned> ran;
    unsigned sinceRestart = 0;
    const std::vector<std::string> l = world->pidLines();
    for (std::size_t i = from; i < l.size(); ++i) {
        if (l[i].compare(0, 8, "created ") == 0) {
            ++ran[l[i].substr(8)];
            ++sinceRestart;
        } else if (isNumber(l[i])) {
            sinceRestart = 0;
        }
    }
    for (const auto& r : ran)
        EXPECT_EQ(1u, r.second) << r.first;
    for (const std::string& id : createdOk)
        EXPECT_EQ(1u, ran.count(id)) << id;

    // The new host counts what it served itself.
    const Answer counted = world->post(invokeOnItem("item0", "CreatedCount", ""));
    ASSERT_TRUE(served(counted));
    EXPECT_NE(std::string::npos, counted.body.find("<PARAMVALUE NAME=\"Count\" PARAMTYPE=\"uint64\"><VALUE>" +
                                                   std::to_string(sinceRestart) + "</VALUE></PARAMVALUE>"))
        << sinceRestart << "\n" << counted.body;
}

// Last of the suite: the server's SIGTERM stops the host it runs, which
// says so in its log, and leaves no host process behind.
TEST_F(TirsaKillWithRestart, ServerShutdownStopsTheHost)
{
    const pid_t host = world->hostPid();
    ASSERT_GT(host, 0);
    // Hosts killed earlier were collected: the one running is the only
    // child.
    EXPECT_EQ((std::vector<std::pair<pid_t, std::string>>{{host, "QUMO_oopp"}}), world->children());
    const unsigned stopped = count(world->hostLog(), "shutdown completed successfully");
    world->server().signalTerm();
    EXPECT_NE(-1, world->server().ended()) << world->diagnostics();
    EXPECT_EQ(stopped + 1, count(world->hostLog(), "shutdown completed successfully")) << world->hostLog();
    EXPECT_NE(0, ::kill(host, 0));
    EXPECT_EQ(ESRCH, errno);
}

// ---- without restarts

class TirsaKillWithoutRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sharedPresent())
            GTEST_SKIP() << "../shared is absent";
    }
};

// With restarts off a killed host stays down: every request fails at once
// with a CIM error and nothing starts it, until the server starts again.
TEST_F(TirsaKillWithoutRestart, RequestsFailAtOnceUntilTheServerStartsAgain)
{
    RunSpec spec;
    spec.autoRestart = false;
    spec.count = 20;
    KillRun world(spec);
    ASSERT_TRUE(world.prepared);
    ASSERT_TRUE(world.start()) << world.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return world.hostPid() != 0 && world.registrations() > 0; }, 60))
        << world.diagnostics();
    expectAllItems(world.post(enumerateItems()), 20);
    const pid_t pid = world.hostPid();
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    ASSERT_TRUE(cimomtest::waitUntil([&] { return ::kill(pid, 0) != 0 || world.children().empty(); }, 10));
    const std::size_t pidLines = world.pidLines().size();

    const std::vector<std::pair<const char*, std::string>> requests{
        {"EnumerateInstances", enumerateItems()},
        {"GetInstance", getItem("item3")},
        {"CreateInstance", createItem("after-kill", 7)},
        {"InvokeMethod", sleepOn("item3", 10)},
        {"EnumerateInstances again", enumerateItems()},
    };
    double seconds = 0;
    for (const auto& r : requests) {
        SCOPED_TRACE(r.first);
        const Answer a = world.post(r.second);
        EXPECT_EQ(1, a.error()) << a.exit << " " << a.http << "\n" << a.body;
        EXPECT_NE(std::string::npos, a.body.find("provider host is down")) << a.body;
        seconds += a.seconds;
    }
    // No connection attempts with their pauses (the first alone is 2 s),
    // no new host, no child left.
    EXPECT_LT(seconds, 30.0);
    EXPECT_EQ(0u, count(world.tirsaLog(), "retrying after sleeping for"));
    EXPECT_EQ(pidLines, world.pidLines().size());
    EXPECT_EQ((std::vector<std::pair<pid_t, std::string>>{}), world.children());
    EXPECT_EQ(1u, count(world.tirsaLog(), std::string(HOST) + " terminated unexpectedly"));
    EXPECT_EQ(0u, count(world.tirsaLog(), std::string("restarting ") + HOST));

    // A new start of the server starts a new host, which serves.
    world.server().signalTerm();
    EXPECT_NE(-1, world.server().ended()) << world.diagnostics();
    const unsigned registered = world.registrations();
    ASSERT_TRUE(world.start()) << world.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return world.registrations() > registered; }, 60)) << world.diagnostics();
    const pid_t second = world.hostPid();
    EXPECT_NE(pid, second);
    expectAllItems(world.post(enumerateItems()), 20);
    EXPECT_EQ((std::vector<std::pair<pid_t, std::string>>{{second, "QUMO_oopp"}}), world.children());

    const unsigned stopped = count(world.hostLog(), "shutdown completed successfully");
    world.server().signalTerm();
    EXPECT_NE(-1, world.server().ended()) << world.diagnostics();
    EXPECT_EQ(stopped + 1, count(world.hostLog(), "shutdown completed successfully")) << world.hostLog();
    EXPECT_NE(0, ::kill(second, 0));
}

}  // namespace
