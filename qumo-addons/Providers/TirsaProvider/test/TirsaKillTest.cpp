// The bridge's out-of-process provider against the real qumo: its host
// killed in the middle of requests and started again by the watchdog, kept
// down when restarts are off until the server starts again, stopped with
// the server, and closed to peers that do not open with its start secret
// (whose forged indications reach no subscribed listener).
// Each suite starts its own server (CTest runs each suite in a process of
// its own); the cases of one server share it, in order.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "OoppPlainPeer.h"
#include "TirsaE2EHarness.h"
#include "TirsaIndicationSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using tirsae2e::OOPP_HOST;
using tirsae2e::OOPP_NS;
using servertest::Reply;

// The server's transaction time-out (s) of these runs: a killed request is
// answered before it. An enumeration of the ten thousand items through the
// host takes more than a minute under the sanitizers on a busy machine,
// and a request past the time-out ends the server.
const int TRANSACTION_TIMEOUT = 180;
// The controller's own bound (s) for a host's registration after its
// start: a host of ten thousand items takes half a minute to register on
// a busy machine.
const int HOST_START_TIMEOUT = 120;
const char* const SESSION = "TirsaProvider/com.vantor.pelk.tirsa.api.Session.";

std::string providerKey(const std::string& provider, const std::string& tag)
{
    return std::string(SESSION) + "provider." + provider + "." + tag;
}

bool isNumber(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

unsigned count(const std::string& text, const std::string& what)
{
    unsigned n = 0;
    for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The messages of an object-layer log, each the text after the record's
// head ("... <file> <line> : ").
std::vector<std::string> messages(const std::string& text)
{
    std::vector<std::string> all;
    for (const std::string& l : tirsae2e::lines(text)) {
        const std::string::size_type at = l.find(" : ");
        if (at != std::string::npos && l[0] != ' ' && l[0] != '\t')
            all.push_back(l.substr(at + 3));
    }
    return all;
}

unsigned countMessage(const std::string& text, const std::string& what)
{
    unsigned n = 0;
    for (const std::string& m : messages(text))
        n += m == what;
    return n;
}

// What each host process that wrote to a host log said of itself: that it
// came to serve (its protocol session accepted connections) and that it
// ended in order.
struct HostRecord {
    bool served = false;
    bool unregistered = false;  // the stop came before it registered
    bool ended = false;
};

std::map<pid_t, HostRecord> hostRecords(const std::string& log)
{
    std::map<pid_t, HostRecord> hosts;
    for (const std::string& l : tirsae2e::lines(log)) {
        // "<weekday> <month> <day> <time> <zone> <year> <host> <program> <pid> ..."
        std::istringstream in(l);
        std::vector<std::string> head(9);
        for (std::string& h : head)
            in >> h;
        if (head[7] != "QUMO_oopp" || !isNumber(head[8]))
            continue;
        HostRecord& r = hosts[static_cast<pid_t>(std::stol(head[8]))];
        const std::string::size_type at = l.find(" : ");
        const std::string message = at == std::string::npos ? std::string() : l.substr(at + 3);
        r.served = r.served || message.compare(0, 29, "accepting connections on port") == 0;
        r.unregistered = r.unregistered || message.compare(0, 27, "stopped before registering:") == 0;
        r.ended = r.ended || message == "shutdown completed successfully";
    }
    return hosts;
}

// The processes of the host program still running for the run directory
// dir (their command line names its configuration).
std::vector<pid_t> hostsOf(const std::string& dir)
{
    std::vector<pid_t> found;
    for (const std::string& entry : wxntest::listDir("/proc")) {
        if (!isNumber(entry))
            continue;
        const std::string cmd = wxn_test::readFile("/proc/" + entry + "/cmdline");
        if (cmd.compare(0, 10, std::string("QUMO_oopp\0", 10)) == 0 && cmd.find(dir + "/") != std::string::npos)
            found.push_back(static_cast<pid_t>(std::stol(entry)));
    }
    return found;
}

// What the server log says of the host's life: per line the severity
// letter, a blank and the bridge's text.
std::vector<std::string> hostLifeLines(const std::string& log)
{
    const std::string source = "- TirsaProvider: ";
    const std::string about = source + "provider host " + OOPP_HOST + " ";
    std::vector<std::string> told;
    for (const std::string& l : tirsae2e::lines(log)) {
        const std::string::size_type at = l.find(about);
        if (at != std::string::npos && at > 0)
            told.push_back(std::string(1, l[at - 1]) + " " + l.substr(at + source.size()));
    }
    return told;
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

// ---- CIM-XML requests and what came back

// A reply document that ended: the server's message trailer at its end.
bool whole(const Reply& r)
{
    const std::string end = "</MESSAGE></CIM>";
    std::string body = r.body;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
        body.pop_back();
    return r.status == 200 && body.size() >= end.size() && body.compare(body.size() - end.size(), end.size(), end) == 0;
}

// The CIM status of a whole reply's ERROR element, 0 when it has none.
int cimError(const Reply& r)
{
    const std::string::size_type at = r.body.find("<ERROR CODE=\"");
    return whole(r) && at != std::string::npos ? std::atoi(r.body.c_str() + at + 13) : 0;
}

std::string shown(const Reply& r)
{
    return "HTTP " + std::to_string(r.status) + "\n" + r.headers + r.body.substr(0, 3000);
}

// A whole reply without an ERROR element.
::testing::AssertionResult served(const Reply& r)
{
    if (whole(r) && cimError(r) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown(r);
}

std::string itemName(const std::string& id)
{
    return tirsae2e::instanceName("TEST_OoppItem", {{"Id", id}});
}

struct Call {
    std::string method;  // the CIMMethod header
    std::string object;  // the CIMObject header, before escaping
    std::string document;
};

Call enumerateItems()
{
    return {"EnumerateInstances", OOPP_NS,
            tirsae2e::imethodCall(OOPP_NS, "EnumerateInstances",
                                  tirsae2e::iparam("ClassName", tirsae2e::className("TEST_OoppItem")))};
}

Call getItem(const std::string& id)
{
    return {"GetInstance", OOPP_NS,
            tirsae2e::imethodCall(OOPP_NS, "GetInstance", tirsae2e::iparam("InstanceName", itemName(id)))};
}

Call createItem(const std::string& id, unsigned sequence)
{
    return {"CreateInstance", OOPP_NS,
            tirsae2e::imethodCall(
                OOPP_NS, "CreateInstance",
                tirsae2e::iparam("NewInstance", "<INSTANCE CLASSNAME=\"TEST_OoppItem\">"
                                                "<PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>" +
                                                    id +
                                                    "</VALUE></PROPERTY>"
                                                    "<PROPERTY NAME=\"SequenceNumber\" TYPE=\"uint64\"><VALUE>" +
                                                    std::to_string(sequence) + "</VALUE></PROPERTY></INSTANCE>"))};
}

Call invokeOnItem(const std::string& id, const std::string& method, const std::string& params)
{
    return {method, std::string(OOPP_NS) + ":TEST_OoppItem.Id=\"" + id + "\"",
            tirsae2e::methodCall(OOPP_NS, itemName(id), method, params)};
}

Call sleepOn(const std::string& id, unsigned ms)
{
    return invokeOnItem(id, "Sleep", tirsae2e::param("Milliseconds", "uint32", std::to_string(ms)));
}

// Id -> SequenceNumber of every named instance of an EnumerateInstances
// reply; a repeated id counts in repeats.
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

// Every one of item0 .. item<n-1>, once each, with its SequenceNumber.
void expectAllItems(const Reply& r, unsigned n)
{
    ASSERT_TRUE(served(r));
    const Rows got = rows(r.body);
    EXPECT_EQ(n, got.instances);
    EXPECT_EQ(0u, got.repeats);
    ASSERT_EQ(n, got.sequence.size());
    for (unsigned i = 0; i < n; ++i) {
        const auto it = got.sequence.find("item" + std::to_string(i));
        ASSERT_NE(got.sequence.end(), it) << i;
        EXPECT_EQ(std::to_string(i), it->second) << i;
    }
}

// ---- plain peers

// One request document of the out-of-process protocol, framed.
std::string protocolRequest(const std::string& op, long id, const std::string& target)
{
    return "<oopp xmlns=\"http://www.vantor.com/qumo/tirsa/oopp-xml/1\" ver=\"1.0\" tirsaver=\"4.0\"><req id=\"" +
           std::to_string(id) + "\"" + (target.empty() ? std::string() : " tgt=\"" + target + "\"") + ">" + op +
           "</req></oopp>\x04";
}

// A secret of the right length that is not the start's.
const std::string WRONG_SECRET = std::string(64, '7') + "\x04";

// ---- the server and its host

struct RunSpec {
    bool autoRestart = true;
    unsigned count = 10000;
    unsigned delayUs = 0;
};

tirsae2e::Options options(const RunSpec& spec)
{
    tirsae2e::Options o;
    o.conf = {
        {std::string(SESSION) + "oopp.provider.auto_restart.enable", spec.autoRestart ? "true" : "false"},
        {providerKey("OoppTest", "count"), std::to_string(spec.count)},
        {providerKey("OoppTest", "delay_us"), std::to_string(spec.delayUs)},
        // The in-process provider only has to start.
        {providerKey("FwTest", "disks"), "3"},
    };
    o.qumoSettings = cimomtest::setting("CimTransactionTimeout", "sint32", std::to_string(TRANSACTION_TIMEOUT));
    return o;
}

// A run and what the tests watch of its host.
class KillWorld {
public:
    explicit KillWorld(const RunSpec& spec) : run(options(spec)) {}

    bool up() const { return run.started; }
    servertest::Server& server() { return run.server(); }
    // Stops the server with SIGTERM; its exit code.
    int stop() { return run.stop(); }
    // Starts the server again on the run directory.
    bool startAgain() { return run.start(); }

    Reply post(const Call& c) const { return run.cimxml(c.method, c.object, c.document); }

    unsigned starts() const
    {
        unsigned n = 0;
        for (const std::string& l : run.pidLines())
            n += isNumber(l);
        return n;
    }
    // Whether a host began an enumeration after line from of the pid file.
    bool enumeratingSince(std::size_t from) const
    {
        const std::vector<std::string> l = run.pidLines();
        for (std::size_t i = from; i < l.size(); ++i)
            if (l[i] == "enumerating")
                return true;
        return false;
    }
    static std::string registrationMark() { return std::string("sending requests for provider ") + OOPP_HOST + ", to port: "; }
    unsigned registrations() const { return count(run.tirsaLog(), registrationMark()); }
    // The host's port as its last registration gave it, 0 before one.
    int hostPort() const
    {
        const std::string log = run.tirsaLog();
        const std::string::size_type at = log.rfind(registrationMark());
        return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + registrationMark().size());
    }
    // The server's port for the host: the fourth element of the host's
    // command line.
    static int serverSidePort(pid_t host)
    {
        const std::string cmd = wxn_test::readFile("/proc/" + std::to_string(host) + "/cmdline");
        std::vector<std::string> args;
        for (std::string::size_type at = 0; at < cmd.size();) {
            std::string::size_type end = cmd.find('\0', at);
            if (end == std::string::npos)
                end = cmd.size();
            args.push_back(cmd.substr(at, end - at));
            at = end + 1;
        }
        return args.size() == 7 ? std::atoi(args[3].c_str()) : 0;
    }
    // pid and name of every child of the server; a zombie's name is
    // followed by " <defunct>". The symbolizer a sanitizer starts beside
    // the server to write its reports is not the server's.
    std::vector<std::pair<pid_t, std::string>> children()
    {
        std::vector<std::pair<pid_t, std::string>> all;
        const std::string out =
            servertest::run("ps --ppid " + std::to_string(server().pid()) + " -o pid=,stat=,comm= 2>/dev/null");
        for (const std::string& l : tirsae2e::lines(out)) {
            std::istringstream in(l);
            long pid = 0;
            std::string stat, name;
            if (!(in >> pid >> stat >> name) || name == "llvm-symbolizer" || name == "addr2line")
                continue;
            all.emplace_back(static_cast<pid_t>(pid), name + (stat[0] == 'Z' ? " <defunct>" : ""));
        }
        return all;
    }
    // Waits until a host is up and registered.
    bool hostUp() const
    {
        return cimomtest::waitUntil([&] { return run.hostPid() != 0 && registrations() > 0; }, HOST_START_TIMEOUT);
    }
    std::string diagnostics() const { return run.diagnostics(); }

    tirsae2e::QumoRun run;
};

typedef std::vector<std::pair<pid_t, std::string>> Processes;

// ---- with restarts

class TirsaKillWithRestart : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (tirsae2e::sharedDir().empty())
            return;
        RunSpec spec;
        spec.delayUs = 100;
        world = new KillWorld(spec);
    }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
    }
    void SetUp() override
    {
        if (tirsae2e::sharedDir().empty())
            GTEST_SKIP() << "../shared is absent";
        ASSERT_TRUE(world->up()) << world->diagnostics();
        ASSERT_TRUE(world->server().running()) << world->diagnostics();
        ASSERT_TRUE(world->hostUp()) << world->diagnostics();
    }

    static KillWorld* world;
};

KillWorld* TirsaKillWithRestart::world = nullptr;

// A connection that does not open with the current start's secret is closed
// without a byte, on the server's side and on the host's; nothing it asked
// for is done.
TEST_F(TirsaKillWithRestart, PlainPeersWithoutTheSecretAreClosedUnserved)
{
    tirsae2e::QumoRun& run = world->run;
    const pid_t host = run.hostPid();
    const int ports[] = {KillWorld::serverSidePort(host), world->hostPort()};
    ASSERT_NE(0, ports[0]);
    ASSERT_NE(0, ports[1]);
    const std::string& wrong = WRONG_SECRET;
    const std::string item1 = "root/oopptest:TEST_OoppItem.Id=&quot;item1&quot;";
    const std::string create = protocolRequest(
        "<ci id=\"root/oopptest:TEST_OoppItem\"><prop id=\"Id\" ty=\"65\"><val>intruder</val></prop></ci>", 1,
        "OoppTest");
    const std::string remove = protocolRequest("<di id=\"" + item1 + "\"/>", 2, "OoppTest");
    const std::string modify = protocolRequest(
        "<sps id=\"" + item1 + "\"><prop id=\"Pattern\" ty=\"65\"><val>changed</val></prop></sps>", 3, "OoppTest");
    const std::string reRegister = protocolRequest(std::string("<rp id=\"") + OOPP_HOST + "\" port=\"1\"/>", 4, "");
    const std::string indications =
        protocolRequest("<si><ins cl=\"root/oopptest:CIM_AlertIndication\">forged</ins></si>", 5, "OoppTest");
    const std::vector<std::pair<const char*, std::string>> cases{
        {"create without a secret", create},
        {"delete with a wrong secret", wrong + remove},
        {"modify with a short secret", std::string(20, '7') + "\x04" + modify},
        {"registration with a wrong secret", wrong + reRegister},
        {"indications with a wrong secret", wrong + indications},
        {"HTTP", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"silent", ""},
    };
    const std::string serverBefore = run.tirsaLog();
    const std::string hostBefore = run.hostLog();
    const std::size_t pidLinesBefore = run.pidLines().size();
    const unsigned registered = world->registrations();

    // All at once: the silent ones wait out the secret's time-out.
    const std::vector<std::pair<std::string, oopptest::PlainReply>> replies =
        oopptest::sendPlainToAll({ports[0], ports[1]}, cases, 20000);
    for (const auto& r : replies) {
        SCOPED_TRACE(r.first);
        EXPECT_TRUE(r.second.closed);
        EXPECT_EQ("", r.second.received);
    }

    // Each refusal is logged by the side that refused it, naming its port.
    const std::string serverMark = "rejected connection without a valid secret on port " + std::to_string(ports[0]);
    const std::string hostMark = "rejected connection without a valid secret on port " + std::to_string(ports[1]);
    const auto fresh = [](const std::string& now, const std::string& before, const std::string& mark) {
        return countMessage(now.substr(std::min(before.size(), now.size())), mark);
    };
    EXPECT_TRUE(cimomtest::waitUntil(
        [&] {
            return fresh(run.tirsaLog(), serverBefore, serverMark) >= cases.size() &&
                   fresh(run.hostLog(), hostBefore, hostMark) >= cases.size();
        },
        10));
    EXPECT_EQ(cases.size(), fresh(run.tirsaLog(), serverBefore, serverMark)) << run.tirsaLog();
    EXPECT_EQ(cases.size(), fresh(run.hostLog(), hostBefore, hostMark)) << run.hostLog();

    // Nothing was created, deleted or changed; the same host still answers
    // on the port of its one registration.
    EXPECT_EQ(pidLinesBefore, run.pidLines().size());
    EXPECT_EQ(host, run.hostPid());
    EXPECT_EQ(registered, world->registrations());
    EXPECT_EQ(ports[1], world->hostPort());
    EXPECT_EQ(6, cimError(world->post(getItem("intruder"))));
    const Reply one = world->post(getItem("item1"));
    ASSERT_TRUE(served(one));
    EXPECT_NE(std::string::npos,
              one.body.find("<PROPERTY NAME=\"Pattern\" TYPE=\"string\"><VALUE>pattern-1</VALUE>\n</PROPERTY>"))
        << one.body;
}

// With a live subscription to the item provider's alerts, send-indications
// documents on connections that do not open with the start secret are
// closed unread and reach no listener; the provider's own alert, sent by
// its host through the same port, then arrives once.
TEST_F(TirsaKillWithRestart, ForgedIndicationsWithoutTheSecretReachNoListener)
{
    tirsae2e::QumoRun& run = world->run;
    const tirsae2e::Interop interop(run);
    tirsae2e::Listener listener;
    ASSERT_TRUE(listener.ready);
    const Reply filter = interop.filter("kill-alerts", "SELECT * FROM TIRSA_AlertIndication", OOPP_NS);
    ASSERT_EQ(0, tirsae2e::errorCode(filter)) << shown(filter);
    const Reply destination = interop.destination("kill-listener", listener.url());
    ASSERT_EQ(0, tirsae2e::errorCode(destination)) << shown(destination);
    const Reply subscription = interop.subscribe(filter, destination);
    ASSERT_EQ(0, tirsae2e::errorCode(subscription)) << shown(subscription) << world->diagnostics();

    const pid_t host = run.hostPid();
    const int port = KillWorld::serverSidePort(host);
    ASSERT_NE(0, port);
    // An alert of the subscribed class in the form the host sends it; the
    // server must never come to read its instance.
    const auto alert = [](long id) {
        return protocolRequest("<si><ins>VTRSforged-alert-" + std::to_string(id) + "</ins></si>", id, "OoppTest");
    };
    const std::vector<std::pair<const char*, std::string>> cases{
        {"alert without a secret", alert(11)},
        {"alert with a wrong secret", WRONG_SECRET + alert(12)},
        {"alert with a short secret", std::string(20, '7') + "\x04" + alert(13)},
        {"alerts after a wrong secret", WRONG_SECRET + alert(14) + alert(15) + alert(16)},
        {"alert with an empty secret", "\x04" + alert(17)},
    };
    const std::string before = run.tirsaLog();
    for (const auto& r : oopptest::sendPlainToAll({port}, cases, 20000)) {
        SCOPED_TRACE(r.first);
        EXPECT_TRUE(r.second.closed);
        EXPECT_EQ("", r.second.received);
    }
    const std::string mark = "rejected connection without a valid secret on port " + std::to_string(port);
    EXPECT_TRUE(cimomtest::waitUntil(
        [&] { return countMessage(run.tirsaLog().substr(before.size()), mark) >= cases.size(); }, 10));
    EXPECT_EQ(std::vector<std::string>{}, listener.received(0));
    // One refusal per connection and nothing else: no document was read,
    // so none failed to decode either.
    EXPECT_EQ(std::vector<std::string>(cases.size(), mark), messages(run.tirsaLog().substr(before.size())))
        << run.tirsaLog().substr(before.size());

    // The subscription was live all along: the provider's alert comes, once.
    const Reply raised = interop.raiseAlert("kill");
    ASSERT_TRUE(served(raised));
    const std::vector<std::string> bodies = listener.received(1);
    ASSERT_EQ(1u, bodies.size()) << world->diagnostics();
    EXPECT_TRUE(tirsae2e::contains(bodies[0], "<EXPMETHODCALL NAME=\"ExportIndication\">")) << bodies[0];
    EXPECT_EQ("", tirsae2e::dtdErrors(bodies[0]));
    EXPECT_EQ("TIRSA_AlertIndication", tirsae2e::exportedClass(bodies[0])) << bodies[0];
    EXPECT_EQ((std::vector<std::string>{"IndicationIdentifier", "IndicationTime", "Message"}),
              tirsae2e::exportedNames(bodies[0]))
        << bodies[0];
    EXPECT_EQ("kill-1", tirsae2e::exported(bodies[0], "IndicationIdentifier")) << bodies[0];
    EXPECT_TRUE(tirsae2e::isDatetime(tirsae2e::exported(bodies[0], "IndicationTime"))) << bodies[0];
    EXPECT_EQ("alert from item0", tirsae2e::exported(bodies[0], "Message")) << bodies[0];
    EXPECT_EQ(host, run.hostPid());

    EXPECT_EQ(0, tirsae2e::errorCode(interop.remove(subscription)));
    EXPECT_EQ(0, tirsae2e::errorCode(interop.remove(filter)));
    EXPECT_EQ(0, tirsae2e::errorCode(interop.remove(destination)));
}

TEST_F(TirsaKillWithRestart, AKilledEnumerationGivesACimErrorAndTheRestartedHostServesEveryItem)
{
    tirsae2e::QumoRun& run = world->run;
    const std::size_t from = run.pidLines().size();
    const std::string logBefore = run.tirsaLog();
    const std::string serverLogBefore = run.serverLog();
    const unsigned registered = world->registrations();
    Reply killed;
    Clock::time_point answered;
    std::thread client([&] {
        killed = world->post(enumerateItems());
        answered = Clock::now();
    });
    const bool enumerating = cimomtest::waitUntil([&] { return world->enumeratingSince(from); }, 60);
    const pid_t pid = run.hostPid();
    if (enumerating) {
        EXPECT_EQ(0, ::kill(pid, SIGKILL));
    }
    const Clock::time_point at = Clock::now();
    client.join();
    ASSERT_TRUE(enumerating) << run.diagnostics();

    // A CIM error, not a complete-looking answer that lacks instances: the
    // ERROR element while no instance was written, else the chunked reply
    // given up without its end.
    EXPECT_LT(std::chrono::duration<double>(answered - at).count(), TRANSACTION_TIMEOUT);
    if (whole(killed)) {
        EXPECT_EQ(1, cimError(killed)) << shown(killed);
        EXPECT_NE(std::string::npos, killed.body.find("(IpcException: "
                                                      "connection closed before the last reply)\"/>"))
            << shown(killed);
        EXPECT_EQ(0u, rows(killed.body).instances);
        EXPECT_EQ("", tirsae2e::dtdErrors(killed.body));
    } else {
        EXPECT_EQ(200, killed.status);
        std::string headers = killed.headers;
        std::transform(headers.begin(), headers.end(), headers.begin(), ::tolower);
        EXPECT_NE(std::string::npos, headers.find("\ntransfer-encoding: chunked\r\n")) << killed.headers;
        EXPECT_LT(rows(killed.body).instances, 10000u);
    }

    // The watchdog's lines, in order, then the new host's registration.
    ASSERT_TRUE(cimomtest::waitUntil([&] { return world->registrations() > registered; }, HOST_START_TIMEOUT))
        << run.tirsaLog();
    const std::vector<std::string> since = messages(run.tirsaLog().substr(logBefore.size()));
    EXPECT_TRUE(inOrder(since, {std::string(OOPP_HOST) + " terminated unexpectedly",
                                std::string("restarting ") + OOPP_HOST,
                                std::string("accepting connections for provider ") + OOPP_HOST + ", on port: ...",
                                KillWorld::registrationMark() + "..."}))
        << run.tirsaLog().substr(logBefore.size());
    EXPECT_NE(pid, run.hostPid());
    EXPECT_EQ(registered + 1, world->registrations());
    // The server log, where an administrator looks, says so too: one line
    // for the death with the wait before the restart, one for the restart.
    EXPECT_EQ((std::vector<std::string>{"E provider host " + std::string(OOPP_HOST) + " (process " +
                                            std::to_string(pid) +
                                            ") ended unexpectedly: Received signal SIGKILL:  Killed; restarting in 0 s",
                                        "I provider host " + std::string(OOPP_HOST) + " restarted: process " +
                                            std::to_string(run.hostPid())}),
              hostLifeLines(run.serverLog().substr(std::min(serverLogBefore.size(), run.serverLog().size()))))
        << run.serverLog().substr(std::min(serverLogBefore.size(), run.serverLog().size()));

    // The next enumeration is whole.
    expectAllItems(world->post(enumerateItems()), 10000);
}

// Twenty clients, each creating, sleeping in the host and creating again,
// across a kill: every request gets one answer, whole or a CIM error, and
// no creation is carried out twice.
TEST_F(TirsaKillWithRestart, TwentyClientsAcrossAKillEachGetOneAnswerAndNoCreationRunsTwice)
{
    tirsae2e::QumoRun& run = world->run;
    const std::size_t from = run.pidLines().size();
    const pid_t before = run.hostPid();
    struct Request {
        Call call;
        std::string createdId;  // of a creation
        Reply reply;
    };
    std::vector<std::vector<Request>> requests(20);
    for (unsigned c = 0; c < 20; ++c)
        for (unsigned k = 0; k < 3; ++k) {
            const std::string id = "k" + std::to_string(c) + "-" + std::to_string(k);
            if (k == 1)
                requests[c].push_back({sleepOn("item0", 700), std::string(), Reply()});
            else
                requests[c].push_back({createItem(id, 100000 + c * 10 + k), id, Reply()});
        }
    std::vector<std::thread> clients;
    for (unsigned c = 0; c < 20; ++c)
        clients.emplace_back([&, c] {
            for (Request& r : requests[c])
                r.reply = world->post(r.call);
        });
    // The kill comes once some creations were served and most clients
    // sleep in the host.
    const bool served10 = cimomtest::waitUntil(
        [&] {
            unsigned created = 0;
            const std::vector<std::string> l = run.pidLines();
            for (std::size_t i = from; i < l.size(); ++i)
                created += l[i].compare(0, 9, "created k") == 0;
            return created >= 10;
        },
        60);
    if (served10) {
        EXPECT_EQ(0, ::kill(before, SIGKILL));
    }
    for (std::thread& t : clients)
        t.join();
    ASSERT_TRUE(served10) << run.diagnostics();

    unsigned failed = 0;
    std::set<std::string> createdOk;
    for (unsigned c = 0; c < 20; ++c)
        for (const Request& r : requests[c]) {
            SCOPED_TRACE("client " + std::to_string(c) + " " + r.call.method + " " + r.createdId);
            // One HTTP answer each: a whole document, served or with its
            // CIM error.
            EXPECT_TRUE(whole(r.reply)) << shown(r.reply);
            if (cimError(r.reply) != 0) {
                EXPECT_EQ(1, cimError(r.reply)) << shown(r.reply);
                ++failed;
            } else if (!r.createdId.empty()) {
                createdOk.insert(r.createdId);
            }
        }
    // The calls in flight when the host went failed.
    EXPECT_GE(failed, 1u);

    // Across both hosts every creation ran at most once, and each one that
    // answered success ran exactly once.
    ASSERT_TRUE(cimomtest::waitUntil([&] { return run.hostPid() != before && world->hostPort() != 0; },
                                     HOST_START_TIMEOUT));
    std::map<std::string, unsigned> ran;
    unsigned sinceRestart = 0;
    const std::vector<std::string> l = run.pidLines();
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
    const Reply counted = world->post(invokeOnItem("item0", "CreatedCount", ""));
    ASSERT_TRUE(served(counted));
    EXPECT_NE(std::string::npos, counted.body.find("<PARAMVALUE NAME=\"Count\" PARAMTYPE=\"uint64\"><VALUE>" +
                                                   std::to_string(sinceRestart) + "</VALUE>\n</PARAMVALUE>"))
        << sinceRestart << "\n" << counted.body;
}

// Last of the suite: the server's SIGTERM while the watchdog restarts a
// killed host leaves no host behind, and every host that ran since says in
// its log that it stopped.
TEST_F(TirsaKillWithRestart, ShutdownWhileAHostRestartsLeavesNoHost)
{
    tirsae2e::QumoRun& run = world->run;
    const pid_t host = run.hostPid();
    ASSERT_GT(host, 0);
    // Hosts killed earlier were collected: the one running is the only
    // child.
    EXPECT_EQ((Processes{{host, "QUMO_oopp"}}), world->children());
    const std::string logBefore = run.tirsaLog();
    const std::string::size_type hostLogBefore = run.hostLog().size();
    ASSERT_EQ(0, ::kill(host, SIGKILL));
    EXPECT_TRUE(cimomtest::waitUntil(
        [&] { return countMessage(run.tirsaLog().substr(logBefore.size()), std::string("restarting ") + OOPP_HOST) > 0; },
        30))
        << run.tirsaLog().substr(logBefore.size());
    EXPECT_EQ(4, world->stop()) << world->diagnostics();

    EXPECT_EQ(std::vector<pid_t>{}, hostsOf(run.dir));
    // A host the stop met while it still loaded its sessions may be ended by
    // the controller's escalation, also after it began to listen and before
    // it registered; one that registered stops by itself.
    const bool escalated =
        countMessage(run.tirsaLog().substr(logBefore.size()),
                     std::string(OOPP_HOST) + " did not shutdown; terminating its process group") > 0;
    for (const auto& h : hostRecords(run.hostLog().substr(hostLogBefore))) {
        if (h.first == host || !h.second.served)
            continue;
        if (h.second.unregistered && escalated)
            continue;
        EXPECT_TRUE(h.second.ended) << "host " << h.first << "\n" << run.hostLog().substr(hostLogBefore);
    }
}

// ---- without restarts

// With restarts off a killed host stays down: every request fails at once
// with a CIM error and nothing starts it, until the server starts again.
TEST(TirsaKillWithoutRestart, RequestsFailAtOnceUntilTheServerStartsAgain)
{
    if (tirsae2e::sharedDir().empty())
        GTEST_SKIP() << "../shared is absent";
    RunSpec spec;
    spec.autoRestart = false;
    spec.count = 20;
    KillWorld world(spec);
    tirsae2e::QumoRun& run = world.run;
    ASSERT_TRUE(world.up()) << world.diagnostics();
    ASSERT_TRUE(world.hostUp()) << world.diagnostics();
    expectAllItems(world.post(enumerateItems()), 20);
    const pid_t pid = run.hostPid();
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    const std::size_t pidLines = run.pidLines().size();
    // A host still ending has closed its port but cannot be seen gone yet:
    // a request then would retry its connection once. The server tells it
    // from a live one as soon as it is a zombie.
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] {
            const std::string stat = wxn_test::readFile("/proc/" + std::to_string(pid) + "/stat");
            const std::size_t close = stat.rfind(')');
            return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
        },
        30));

    const std::vector<std::pair<const char*, Call>> requests{
        {"EnumerateInstances", enumerateItems()},
        {"GetInstance", getItem("item3")},
        {"CreateInstance", createItem("after-kill", 7)},
        {"InvokeMethod", sleepOn("item3", 10)},
        {"EnumerateInstances again", enumerateItems()},
    };
    const Clock::time_point began = Clock::now();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].first);
        const Reply a = world.post(requests[i].second);
        EXPECT_EQ(1, cimError(a)) << shown(a);
        // The first may still go out on the connection the host had open
        // and fail on it; the host is down for every one after it.
        const bool down = a.body.find("IpcException: provider host is down)\"/>") != std::string::npos;
        const bool connection = a.body.find("(IpcException: ") != std::string::npos;
        EXPECT_TRUE(down || (i == 0 && connection)) << shown(a);
        EXPECT_EQ("", tirsae2e::dtdErrors(a.body));
    }
    // No connection attempts with their pauses (the first pause alone is
    // 2 s, all of them two minutes), no new host, no child left.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - began).count(), 60.0);
    EXPECT_EQ(0u, count(run.tirsaLog(), "retrying after sleeping for"));
    EXPECT_EQ(pidLines, run.pidLines().size());
    EXPECT_EQ(Processes{}, world.children());
    EXPECT_EQ(1u, countMessage(run.tirsaLog(), std::string(OOPP_HOST) + " terminated unexpectedly"))
        << run.tirsaLog();
    EXPECT_EQ(0u, countMessage(run.tirsaLog(), std::string("restarting ") + OOPP_HOST));
    EXPECT_EQ((std::vector<std::string>{"E provider host " + std::string(OOPP_HOST) + " (process " +
                                        std::to_string(pid) +
                                        ") ended unexpectedly: Received signal SIGKILL:  Killed; it is not restarted"}),
              hostLifeLines(run.serverLog()))
        << run.serverLog();

    // A new start of the server starts a new host, which serves.
    EXPECT_EQ(4, world.stop()) << world.diagnostics();
    const unsigned registered = world.registrations();
    ASSERT_TRUE(world.startAgain()) << world.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return world.registrations() > registered; }, 60))
        << world.diagnostics();
    const pid_t second = run.hostPid();
    EXPECT_NE(pid, second);
    expectAllItems(world.post(enumerateItems()), 20);
    EXPECT_EQ((Processes{{second, "QUMO_oopp"}}), world.children());

    const unsigned stopped = countMessage(run.hostLog(), "shutdown completed successfully");
    EXPECT_EQ(4, world.stop()) << world.diagnostics();
    EXPECT_EQ(stopped + 1, countMessage(run.hostLog(), "shutdown completed successfully")) << run.hostLog();
    const std::map<pid_t, HostRecord> hosts = hostRecords(run.hostLog());
    ASSERT_EQ(1u, hosts.count(second)) << run.hostLog();
    EXPECT_TRUE(hosts.at(second).ended) << run.hostLog();
    ASSERT_EQ(1u, hosts.count(pid)) << run.hostLog();
    EXPECT_TRUE(hosts.at(pid).served);
    EXPECT_FALSE(hosts.at(pid).ended) << run.hostLog();
    EXPECT_EQ(std::vector<pid_t>{}, hostsOf(run.dir));
    errno = 0;
    EXPECT_NE(0, ::kill(second, 0));
    EXPECT_EQ(ESRCH, errno);
}

}  // namespace
