// The real program qumo with authentication on, the CIM-XML adapter and the
// test's provider library: subscriptions made over CIM-XML in the interop
// namespace deliver the alerts a framework provider raises to Python
// listeners, as ExportIndication requests that validate against the DSP0203
// DTD; a filter that does not match delivers nothing; a slow listener and
// a burst of 1,000 lose nothing and get nothing twice; an account that may
// not read the alert class cannot subscribe to it; a listener that is down
// meets each subscription's OnFatalErrorPolicy (Ignore, Disable, Remove);
// one that never answers, in a full indication store, costs only itself.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "IndicationTestSupport.h"
#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::quoted;

const char AdminPassword[] = "Adm1n-smis-e2e";
const char Reader[] = "smisreader";
const char Outsider[] = "smisoutsider";
const char UserPassword[] = "Sm1s-user-pass";

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

std::string e2eDir()
{
    return sourceDir() + "/cimom/WexaServices/Cimom/SMISIndications/test/e2e";
}

// listener.py with a delay before each answer.
struct Listener : indicationtest::Listener {
    explicit Listener(double delaySeconds = 0, int port = 0)
        : indicationtest::Listener(e2eDir() + "/listener.py", {std::to_string(delaySeconds)}, port)
    {
    }
};

// The value of the alert property name in an ExportIndication body; -1 / ""
// when absent.
std::string alertProperty(const std::string& body, const std::string& name)
{
    std::smatch m;
    const std::regex re("<PROPERTY NAME=\"" + name + "\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>");
    return std::regex_search(body, m, re) ? m[1].str() : std::string();
}

class SmisServer {
public:
    // indicationSettings: the body of the Indication settings, if any.
    explicit SmisServer(const std::string& indicationSettings = std::string())
    {
        httpPort = servertest::freePort();
        servertest::Options options;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        servertest::useBuiltPlugins(_conf, dir, "cimxml_adapter");
        if (!indicationSettings.empty())
            cimomtest::writeSettings(_conf, "Indication", indicationSettings);
        // Both roles may manage subscriptions; only the administrator may
        // read the alerts and raise them.
        std::string interop;
        for (const char* cls : {"CIM_IndicationFilter", "CIM_ListenerDestination",
                                "CIM_ListenerDestinationCIMXML", "CIM_AbstractIndicationSubscription",
                                "CIM_IndicationSubscription"})
            interop += std::string("<Object Name=\"") + cls +
                       "\"><Role Name=\"administrator\"/><Role Name=\"monitor\"/></Object>";
        cimomtest::writeFile(
            _conf + "/SecurityPlugin_Roles.xml",
            "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
            "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/></Method>"
            "</Authorization><Authorization nameSpace=\"interop\">" + interop +
                "</Authorization><Authorization nameSpace=\"root/smise2e\">"
                "<Object Name=\"E2E_Source\"><Role Name=\"administrator\"/></Object>"
                "<Object Name=\"E2E_Alert\"><Role Name=\"administrator\"/></Object>"
                "</Authorization></Roles>");
        for (const char* prg : {"SmisE2eInterop_prg.xml", "SmisE2eAlerts_prg.xml"})
            cimomtest::writeFile(dir + "/prg/" + prg, wxn_test::readFile(e2eDir() + "/" + prg));
        accountStatus = servertest::createAccount(_conf, dir, AdminPassword, Reader, UserPassword,
                                                  "administrator");
        if (accountStatus == 0)
            accountStatus = servertest::createAccount(_conf, dir, AdminPassword, Outsider,
                                                      UserPassword, "monitor");
        if (accountStatus == 0) {
            _server.reset(new servertest::Server(_conf, dir));
            started = servertest::startedUp(*_server, dir);
        }
    }
    ~SmisServer()
    {
        if (_server)
            _server->terminate();
    }
    // SIGTERM; the exit status (4 for the shutdown), -1 when it did not end.
    int stop() { return _server ? _server->terminate() : -1; }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + servertest::serverLog(_scratch.path()) +
               servertest::accountOutput(_scratch.path());
    }
    std::string dir() const { return _scratch.path(); }
    pid_t pid() const { return _server ? _server->pid() : -1; }
    // The log's lines that tell of a failure.
    std::string failures() const
    {
        std::string out;
        std::istringstream log(servertest::serverLog(_scratch.path()));
        for (std::string line; std::getline(log, line);)
            if (contains(line, "xception") || contains(line, "ERROR") || contains(line, "failed"))
                out += line + "\n";
        return out;
    }

    // One CIM-XML request as user; the answer's body.
    std::string post(const char* user, const std::string& method, const std::string& object,
                     const std::string& call)
    {
        return servertest::cimXmlPost("http://127.0.0.1:" + std::to_string(httpPort) + "/cimom", 120,
                                      std::string(user) + ":" + UserPassword, dir() + "/request.xml",
                                      method, object, call);
    }

    std::string create(const char* user, const std::string& instance)
    {
        return post(user, "CreateInstance", "interop",
                    "<IMETHODCALL NAME=\"CreateInstance\"><LOCALNAMESPACEPATH><NAMESPACE "
                    "NAME=\"interop\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"NewInstance\">" +
                        instance + "</IPARAMVALUE></IMETHODCALL>");
    }

    std::string filter(const std::string& name, const std::string& kind)
    {
        return query(name, "SELECT * FROM E2E_Alert WHERE Kind = '" + kind + "'");
    }

    std::string query(const std::string& name, const std::string& cql)
    {
        return create(Reader, "<INSTANCE CLASSNAME=\"CIM_IndicationFilter\">" +
                                  text("Name", name) + text("Query", cql) +
                                  text("QueryLanguage", "DMTF:CQL") +
                                  text("SourceNamespace", "root/smise2e") + "</INSTANCE>");
    }

    std::string destination(const std::string& name, const std::string& url)
    {
        return create(Reader, "<INSTANCE CLASSNAME=\"CIM_ListenerDestinationCIMXML\">" +
                                  text("Name", name) + text("Destination", url) +
                                  "<PROPERTY NAME=\"PersistenceType\" TYPE=\"uint16\"><VALUE>2"
                                  "</VALUE></PROPERTY></INSTANCE>");
    }

    std::string subscription(const char* user, const std::string& filterName,
                             const std::string& destinationName, int policy)
    {
        return create(user, "<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">" +
                                reference("Filter", "CIM_IndicationFilter", filterName) +
                                reference("Handler", "CIM_ListenerDestinationCIMXML",
                                          destinationName) +
                                "<PROPERTY NAME=\"OnFatalErrorPolicy\" TYPE=\"uint16\"><VALUE>" +
                                std::to_string(policy) + "</VALUE></PROPERTY></INSTANCE>");
    }

    std::string raise(unsigned count, const std::string& kind, unsigned batch = 0)
    {
        return post(Reader, "Raise", indicationtest::raiseObject(), indicationtest::raiseCall(count, kind, batch));
    }

    std::string subscriptions()
    {
        return post(Reader, "EnumerateInstances", "interop",
                    "<IMETHODCALL NAME=\"EnumerateInstances\"><LOCALNAMESPACEPATH><NAMESPACE "
                    "NAME=\"interop\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"ClassName\">"
                    "<CLASSNAME NAME=\"CIM_IndicationSubscription\"/></IPARAMVALUE></IMETHODCALL>");
    }

    int httpPort = 0;
    int accountStatus = -1;
    bool started = false;

private:
    static std::string text(const std::string& name, const std::string& value)
    {
        return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\"><VALUE>" + value +
               "</VALUE></PROPERTY>";
    }
    static std::string reference(const std::string& name, const std::string& cls,
                                 const std::string& key)
    {
        return "<PROPERTY.REFERENCE NAME=\"" + name + "\"><VALUE.REFERENCE><INSTANCENAME "
               "CLASSNAME=\"" + cls + "\"><KEYBINDING NAME=\"Name\"><KEYVALUE VALUETYPE=\"string\">" +
               key + "</KEYVALUE></KEYBINDING></INSTANCENAME></VALUE.REFERENCE></PROPERTY.REFERENCE>";
    }

    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<servertest::Server> _server;
};

bool succeeded(const std::string& answer)
{
    return contains(answer, "<IMETHODRESPONSE") && !contains(answer, "<ERROR");
}

// The alerts of the bodies as "kind seq", in their order of arrival.
std::vector<std::string> alerts(const std::vector<std::string>& bodies)
{
    std::vector<std::string> out;
    for (const std::string& b : bodies)
        out.push_back(alertProperty(b, "Kind") + " " + alertProperty(b, "Seq"));
    return out;
}

// The sequence numbers of the alerts of one kind, sorted.
std::vector<unsigned> sequence(const std::vector<std::string>& bodies, const std::string& kind)
{
    std::vector<unsigned> seq;
    for (const std::string& b : bodies)
        if (alertProperty(b, "Kind") == kind)
            seq.push_back(static_cast<unsigned>(std::stoul("0" + alertProperty(b, "Seq"))));
    std::sort(seq.begin(), seq.end());
    return seq;
}

std::vector<unsigned> oneTo(unsigned n)
{
    std::vector<unsigned> v;
    for (unsigned i = 1; i <= n; ++i)
        v.push_back(i);
    return v;
}

// A delivery that failed after the listener took it would be retried and
// arrive twice: every sequence number must be seen exactly once.
TEST(SmisEndToEnd, SubscriptionsDeliverWhatTheirFiltersSelect)
{
    SmisServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    Listener fast;
    Listener slow(0.2);
    ASSERT_TRUE(fast.ready && slow.ready);

    ASSERT_TRUE(succeeded(server.filter("hot", "hot"))) << server.diagnostics();
    ASSERT_TRUE(succeeded(server.filter("slow", "slow")));
    ASSERT_TRUE(succeeded(server.filter("burst", "burst")));
    ASSERT_TRUE(succeeded(server.destination("fast", fast.url())));
    ASSERT_TRUE(succeeded(server.destination("slow", slow.url())));
    // The reader may read the alert class: the framework provider activates.
    ASSERT_TRUE(succeeded(server.subscription(Reader, "hot", "fast", 2))) << server.diagnostics();
    ASSERT_TRUE(succeeded(server.subscription(Reader, "slow", "slow", 2)));
    ASSERT_TRUE(succeeded(server.subscription(Reader, "burst", "fast", 2)));

    // Alerts of a kind no filter selects are raised first: none may arrive.
    ASSERT_TRUE(contains(server.raise(2, "cold"), "<RETURNVALUE")) << server.diagnostics();
    ASSERT_TRUE(contains(server.raise(3, "hot"), "<RETURNVALUE"));
    std::vector<std::string> bodies = fast.received(3, 120, 1);
    ASSERT_EQ(3u, bodies.size()) << server.diagnostics();
    EXPECT_EQ(oneTo(3), sequence(bodies, "hot")) << server.failures();
    EXPECT_TRUE(sequence(bodies, "cold").empty());
    for (const std::string& body : bodies) {
        EXPECT_TRUE(contains(body, "<EXPMETHODCALL NAME=\"ExportIndication\"")) << body;
        EXPECT_EQ("", indicationtest::dtdVerdict(fast.dir() + "/export.check", body));
    }

    // A slow listener gets each alert once.
    ASSERT_TRUE(contains(server.raise(20, "slow"), "<RETURNVALUE"));
    EXPECT_EQ(oneTo(20), sequence(slow.received(20, 120, 1), "slow"));

    // A burst of 1,000 reaches the listener, each alert exactly once.
    ASSERT_TRUE(contains(server.raise(1000, "burst"), "<RETURNVALUE"));
    bodies = fast.received(1003, 600, 1);
    EXPECT_EQ(oneTo(1000), sequence(bodies, "burst"));
    EXPECT_EQ(oneTo(3), sequence(bodies, "hot")) << server.failures();
    EXPECT_EQ(1003u, bodies.size()) << server.failures();
    for (const std::string& body : bodies) {
        const std::string kind = alertProperty(body, "Kind");
        EXPECT_TRUE(kind == "burst" || kind == "hot") << body;
    }
}

// Also: what arrives validates against the DTD, and a kind the filter does
// not select never arrives.
TEST(SmisEndToEnd, AnAccountThatMayNotReadTheIndicationClassCannotSubscribe)
{
    SmisServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    Listener listener;
    ASSERT_TRUE(listener.ready);
    ASSERT_TRUE(succeeded(server.filter("hot", "hot"))) << server.diagnostics();
    ASSERT_TRUE(succeeded(server.destination("l", listener.url())));

    const std::string refused = server.subscription(Outsider, "hot", "l", 2);
    EXPECT_TRUE(contains(refused, "CODE=\"2\"")) << refused;  // CIM_ERR_ACCESS_DENIED
    EXPECT_FALSE(contains(server.subscriptions(), "hot</KEYVALUE>"));
    ASSERT_TRUE(contains(server.raise(2, "hot"), "<RETURNVALUE"));
    sleep(3);
    EXPECT_TRUE(listener.bodies().empty());

    ASSERT_TRUE(succeeded(server.subscription(Reader, "hot", "l", 2))) << server.diagnostics();
    ASSERT_TRUE(contains(server.raise(2, "cold"), "<RETURNVALUE"));
    ASSERT_TRUE(contains(server.raise(2, "hot"), "<RETURNVALUE"));
    const std::vector<std::string> bodies = listener.received(2, 120, 1);
    // Exactly once is the delivery test's concern; here each alert came.
    std::vector<unsigned> seen = sequence(bodies, "hot");
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(oneTo(2), seen);
    EXPECT_TRUE(sequence(bodies, "cold").empty());
    for (const std::string& body : bodies) {
        EXPECT_TRUE(contains(body, "<EXPMETHODCALL NAME=\"ExportIndication\"")) << body;
        EXPECT_EQ("", indicationtest::dtdVerdict(listener.dir() + "/export.check", body));
    }
}

// The instances of one subscription listing by the name of the destination
// each joins.
std::map<std::string, std::string> subscriptionsByHandler(const std::string& listing)
{
    std::map<std::string, std::string> out;
    const std::string tag = "<VALUE.NAMEDINSTANCE>";
    for (size_t at = listing.find(tag); at != std::string::npos;) {
        const size_t end = listing.find("</VALUE.NAMEDINSTANCE>", at);
        const size_t next = listing.find(tag, at + tag.size());
        const std::string one = listing.substr(at, end == std::string::npos ? end : end - at);
        // The handler's key Name is the first one after the Handler binding.
        const size_t handler = one.find("<KEYBINDING NAME=\"Handler\">");
        std::smatch m;
        static const std::regex name(
            "<KEYBINDING NAME=\"Name\"><KEYVALUE[^>]*>([^<]*)</KEYVALUE>");
        const std::string rest = handler == std::string::npos ? std::string() : one.substr(handler);
        if (std::regex_search(rest, m, name))
            out[m[1].str()] = one;
        at = next;
    }
    return out;
}

// A listener that is down: each subscription meets the policy it names,
// once the one retry has failed as well.
TEST(SmisEndToEnd, AListenerThatIsDownTriggersTheSubscriptionsPolicy)
{
    SmisServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    // Nothing listens on a port just found free.
    const std::string down = "http://127.0.0.1:" + std::to_string(servertest::freePort()) + "/";
    ASSERT_TRUE(succeeded(server.filter("down", "down"))) << server.diagnostics();
    const struct {
        const char* destination;
        int policy;
    } cases[] = {{"ignore", 2}, {"disable", 3}, {"remove", 4}};
    for (const auto& c : cases) {
        ASSERT_TRUE(succeeded(server.destination(c.destination, down)));
        ASSERT_TRUE(succeeded(server.subscription(Reader, "down", c.destination, c.policy)))
            << server.diagnostics();
    }
    std::map<std::string, std::string> listed = subscriptionsByHandler(server.subscriptions());
    ASSERT_EQ(3u, listed.size()) << server.subscriptions() << server.diagnostics();
    const std::string ignoreBefore = listed["ignore"];

    ASSERT_TRUE(contains(server.raise(2, "down"), "<RETURNVALUE")) << server.diagnostics();
    cimomtest::waitUntil(
        [&] {
            listed = subscriptionsByHandler(server.subscriptions());
            return listed.count("remove") == 0 && listed.count("disable") == 1 &&
                   alertProperty(listed.at("disable"), "SubscriptionState") == "4";
        },
        120);
    EXPECT_EQ(0u, listed.count("remove")) << server.failures();
    ASSERT_EQ(1u, listed.count("disable")) << server.failures();
    EXPECT_EQ("4", alertProperty(listed["disable"], "SubscriptionState")) << listed["disable"];
    ASSERT_EQ(1u, listed.count("ignore")) << server.failures();
    EXPECT_EQ(ignoreBefore, listed["ignore"]);
    EXPECT_TRUE(contains(server.failures(), "OnFatalErrorPolicy=\"Ignore\"")) << server.failures();
}

// The log's lines that hold text.
unsigned countLines(const SmisServer& server, const std::string& text)
{
    std::istringstream log(servertest::serverLog(server.dir()));
    unsigned n = 0;
    for (std::string l; std::getline(log, l);)
        n += contains(l, text) ? 1 : 0;
    return n;
}

// A listener that takes an export and does not answer holds back only
// itself: the other listener hears every alert at once, in order. Past its
// time-out the held one is a failing listener: each delivery, whether it
// waited in memory or in the store, meets the retry rules (one retry after
// 1 s here) and then its subscription's policy, in order.
TEST(SmisEndToEnd, AListenerThatHoldsItsAnswersHoldsBackOnlyItself)
{
    // Two delivery workers and lines of two; an attempt ends after 1 s.
    SmisServer server(cimomtest::setting("DeliveryThreadCount", "uint32", "4") +
                      cimomtest::setting("DeliveryQueueSize", "uint32", "2") +
                      cimomtest::setting("DeliveryAttemptTimeout", "uint32", "1"));
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    Listener live;
    indicationtest::Listener held(e2eDir() + "/listener.py", {"0", "hold"});
    ASSERT_TRUE(live.ready && held.ready);
    // Whatever fails below, the held answers go before the server stops.
    struct Release {
        const std::string file;
        ~Release() { cimomtest::writeFile(file, "go"); }
    } release{held.dir() + "/release"};

    ASSERT_TRUE(succeeded(server.query("all", "SELECT * FROM E2E_Alert"))) << server.diagnostics();
    ASSERT_TRUE(succeeded(server.destination("live", live.url())));
    ASSERT_TRUE(succeeded(server.destination("held", held.url())));
    for (const char* d : {"live", "held"})
        ASSERT_TRUE(succeeded(server.subscription(Reader, "all", d, 2))) << server.diagnostics();

    // The held listener has the first alert and holds its answer.
    ASSERT_TRUE(contains(server.raise(1, "a0"), "<RETURNVALUE")) << server.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return held.count() >= 1; }, 120))
        << server.diagnostics();
    // One alert at a time, each heard by the live listener before the next.
    const unsigned burst = 5;
    std::vector<std::string> expected{"a0 1"};
    for (unsigned i = 1; i <= burst; ++i) {
        const std::string kind = "a" + std::to_string(i);
        ASSERT_TRUE(contains(server.raise(1, kind), "<RETURNVALUE")) << server.diagnostics();
        expected.push_back(kind + " 1");
        ASSERT_TRUE(cimomtest::waitUntil([&] { return live.count() >= expected.size(); },
                                         120))
            << "the live listener waits for the held one at " << kind << "\n"
            << server.failures();
    }
    EXPECT_EQ(expected, alerts(live.bodies())) << server.failures();

    // Each alert reaches the held listener twice, its attempt and its
    // retry, and then fails as a delivery to it.
    const std::string failed = "ProtocolAdapter cim-xml Adapter failed to deliver indication. "
                               "OnFatalErrorPolicy=\"Ignore\". destination: held. url: " +
                               held.url();
    EXPECT_TRUE(cimomtest::waitUntil([&] { return countLines(server, failed) == burst + 1; }, 180))
        << server.failures();
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
    std::vector<std::string> twice;
    for (const std::string& e : expected)
        twice.insert(twice.end(), {e, e});
    EXPECT_EQ(twice, alerts(held.bodies())) << server.failures();
    EXPECT_EQ(expected, alerts(live.bodies()));
    EXPECT_EQ(burst + 1, countLines(server, failed)) << server.failures();
    EXPECT_EQ(0u, countLines(server, "not kept")) << server.failures();
    EXPECT_EQ(1u, countLines(server, "Deliveries to destination 'held' wait in the indication store"))
        << server.failures();
}

// A listener that answers slowly beside one that answers at once: both
// receive every alert of a burst, in order, and the fast one is not held
// back. The slow one's line holds four in memory; the rest wait in the
// store for it, and its subscription (OnFatalErrorPolicy Remove) stays.
TEST(SmisEndToEnd, ASlowListenerAndAFastOneBothReceiveEverythingInOrder)
{
    SmisServer server(cimomtest::setting("DeliveryThreadCount", "uint32", "4") +
                      cimomtest::setting("DeliveryQueueSize", "uint32", "4") +
                      cimomtest::setting("DeliveryAttemptTimeout", "uint32", "600"));
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    Listener fast;
    // Slow: it answers only when the test says so.
    indicationtest::Listener slow(e2eDir() + "/listener.py", {"0", "hold"});
    ASSERT_TRUE(fast.ready && slow.ready);
    struct Release {
        const std::string file;
        ~Release() { cimomtest::writeFile(file, "go"); }
    } release{slow.dir() + "/release"};
    ASSERT_TRUE(succeeded(server.query("all", "SELECT * FROM E2E_Alert"))) << server.diagnostics();
    ASSERT_TRUE(succeeded(server.destination("fast", fast.url())));
    ASSERT_TRUE(succeeded(server.destination("slow", slow.url())));
    for (const char* d : {"fast", "slow"})
        ASSERT_TRUE(succeeded(server.subscription(Reader, "all", d, 4))) << server.diagnostics();

    const unsigned count = 40;
    ASSERT_TRUE(contains(server.raise(count, "k"), "<RETURNVALUE")) << server.diagnostics();
    std::vector<std::string> expected;
    for (unsigned i = 1; i <= count; ++i)
        expected.push_back("k " + std::to_string(i));
    // The fast listener has all of them while the slow one holds its first.
    EXPECT_TRUE(cimomtest::waitUntil([&] { return fast.count() >= count; }, 300))
        << server.failures();
    EXPECT_EQ(expected, alerts(fast.bodies())) << server.failures();
    EXPECT_EQ(std::vector<std::string>{"k 1"}, alerts(slow.bodies()));

    cimomtest::writeFile(slow.dir() + "/release", "go");
    EXPECT_TRUE(cimomtest::waitUntil([&] { return slow.count() >= count; }, 300))
        << server.failures();
    const std::map<std::string, std::string> listed = subscriptionsByHandler(server.subscriptions());
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
    EXPECT_EQ(expected, alerts(slow.bodies())) << server.failures();
    EXPECT_EQ(expected, alerts(fast.bodies())) << server.failures();
    EXPECT_EQ(2u, listed.size()) << server.failures();
    EXPECT_EQ(0u, countLines(server, "failed to deliver")) << server.failures();
    EXPECT_EQ(0u, countLines(server, "not kept")) << server.failures();
    EXPECT_EQ(1u, countLines(server, "Deliveries to destination 'slow' wait in the indication store: "
                                     "its line holds 4 in memory"))
        << server.failures();
}

// Resident memory of the process in kB, from /proc; 0 when unreadable.
long residentKb(pid_t pid)
{
    std::istringstream status(wxn_test::readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The log's lines that tell of deliveries the store lost to the
// destination named: given up for another line, or not kept.
std::vector<std::string> lossLines(const SmisServer& server, const std::string& destination)
{
    std::vector<std::string> out;
    std::istringstream log(servertest::serverLog(server.dir()));
    for (std::string l; std::getline(log, l);)
        if (contains(l, "Name=\"" + destination + "\" are given up") ||
            (contains(l, "not kept") && contains(l, "destination '" + destination + "'")))
            out.push_back(l);
    return out;
}

// What the server's resident memory may grow by, in kB, beside what it
// holds: under AddressSanitizer the blocks it freed stay resident in the
// sanitizer's quarantine (256 MB unless ASAN_OPTIONS says otherwise).
long residentAllowanceKb(long allowedKb)
{
#if defined(QUMO_TEST_UNDER_ASAN)
    long quarantineMb = 256;
    const char* options = getenv("ASAN_OPTIONS");
    const std::string text = options == nullptr ? "" : options;
    const size_t at = text.find("quarantine_size_mb=");
    if (at != std::string::npos)
        quarantineMb = std::atol(text.c_str() + at + 19);
    return allowedKb + quarantineMb * 1024;
#else
    return allowedKb;
#endif
}

// A listener that takes each export and never answers beside one that
// answers, in a store of 1 MB, with alerts of 2 KB: first the other one
// alone is raised more than the store holds, and is sent some of it while
// it waits, so that its line has read what waits in it; then bursts for
// both, each within the answering one's share. The answering listener
// hears every alert of the bursts, in order, once; only the other one's
// deliveries are given up or not kept, which the log says; the server's
// memory stays what the first alerts made it.
TEST(SmisEndToEnd, AListenerThatNeverAnswersCostsOnlyItsOwnDeliveriesInAFullStore)
{
    SmisServer server(cimomtest::setting("DeliveryStoreMaxSize", "uint32", "1") +
                      cimomtest::setting("DeliveryAttemptTimeout", "uint32", "1"));
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    Listener live;
    indicationtest::Listener dead(e2eDir() + "/listener.py", {"0", "hold"});
    ASSERT_TRUE(live.ready && dead.ready);
    struct Release {
        const std::string file;
        ~Release() { cimomtest::writeFile(file, "go"); }
    } release{dead.dir() + "/release"};
    const std::string pad(2000, 'p');
    ASSERT_TRUE(succeeded(server.query("all", "SELECT * FROM E2E_Alert"))) << server.diagnostics();
    ASSERT_TRUE(succeeded(server.filter("bursts", "b" + pad))) << server.diagnostics();
    ASSERT_TRUE(succeeded(server.destination("live", live.url())));
    ASSERT_TRUE(succeeded(server.destination("dead", dead.url())));
    ASSERT_TRUE(succeeded(server.subscription(Reader, "all", "dead", 2))) << server.diagnostics();
    ASSERT_TRUE(succeeded(server.subscription(Reader, "bursts", "live", 2))) << server.diagnostics();

    // About 1.1 MB for the one that never answers; four of its attempts
    // read what its line holds, at a read each.
    ASSERT_TRUE(contains(server.raise(500, "d" + pad, 10), "<RETURNVALUE")) << server.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return dead.count() >= 4; }, 120)) << server.failures();
    const long before = residentKb(server.pid());
    ASSERT_GT(before, 0);
    // Two bursts of about 360 KB: each within a share of 458,752 bytes,
    // beside the segment of 64 KB that the last delivery of the one before
    // may still hold.
    std::vector<std::string> expected;
    for (int b = 1; b <= 2; ++b) {
        ASSERT_TRUE(contains(server.raise(160, "b" + pad, 10), "<RETURNVALUE")) << server.diagnostics();
        for (unsigned i = 1; i <= 160; ++i)
            expected.push_back("b " + std::to_string(i));
        // Every alert, or a loss of the answering listener's.
        cimomtest::waitUntil(
            [&] { return live.count() >= expected.size() || !lossLines(server, "live").empty(); }, 300);
        ASSERT_EQ(expected.size(), live.count())
            << "burst " << b << "\n" << ::testing::PrintToString(lossLines(server, "live"));
    }
    const long after = residentKb(server.pid());
    // Each alert heard by its kind, the padding left out.
    std::vector<std::string> heard = alerts(live.bodies());
    for (std::string& a : heard)
        if (a.compare(0, 1 + pad.size(), "b" + pad) == 0)
            a.erase(1, pad.size());
    EXPECT_EQ(expected, heard);
    EXPECT_EQ(std::vector<std::string>{}, lossLines(server, "live"));
    size_t givenUp = 0;
    for (const std::string& l : lossLines(server, "dead"))
        givenUp += contains(l, "are given up") ? 1 : 0;
    EXPECT_GT(givenUp, 0u) << server.failures();
    EXPECT_LT(after - before, residentAllowanceKb(before / 4)) << before << " kB -> " << after << " kB";
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
