// The real program qumo on the shipped configuration (scripts/make-run-config,
// authentication on, the shipped indication subscription provider keeping
// its subscriptions in the repository), with the test's alert provider: a
// listener that holds its answers has a burst waiting for it, in its line
// and in the indication store, when the server is stopped; after the next
// start it receives every alert of the burst, in order.
#include <string>
#include <vector>

#include "IndicationTestSupport.h"
#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;

std::string e2eDir()
{
    return servertest::buildDir() + "/source/cimom/WexaServices/Cimom/SMISIndications/test/e2e";
}

std::string text(const std::string& name, const std::string& value, const char* type = "string")
{
    return "<PROPERTY NAME=\"" + name + "\" TYPE=\"" + type + "\"><VALUE>" + value + "</VALUE></PROPERTY>";
}

// The instance path in a CreateInstance answer.
std::string madePath(const std::string& answer)
{
    const size_t start = answer.find("<INSTANCENAME ");
    const size_t end = answer.rfind("</INSTANCENAME>");
    return start == std::string::npos || end == std::string::npos
               ? std::string()
               : answer.substr(start, end + 15 - start);
}

// The value of the alert property name in an ExportIndication body.
std::string alertProperty(const std::string& body, const std::string& name)
{
    const std::string open = "<PROPERTY NAME=\"" + name + "\"";
    const size_t at = body.find(open);
    const size_t value = at == std::string::npos ? at : body.find("<VALUE>", at);
    const size_t end = value == std::string::npos ? value : body.find("</VALUE>", value);
    return end == std::string::npos ? std::string() : body.substr(value + 7, end - value - 7);
}

class ShippedSmisServer {
public:
    ShippedSmisServer()
    {
        httpPort = servertest::freePort();
        run = _scratch.path() + "/run";
        int status = -1;
        conf = servertest::run("QUMO_BUILD_DIR=" + servertest::quoted(servertest::buildDir()) + " bash " +
                                   servertest::quoted(servertest::buildDir() + "/source/scripts/make-run-config") +
                                   " " + servertest::quoted(run) + " " + std::to_string(httpPort) + " " +
                                   std::to_string(servertest::freePort()) + " 2>&1",
                               &status);
        if (status != 0 || conf.empty()) {
            failure = conf;
            return;
        }
        conf.pop_back();
        cimomtest::writeFile(run + "/providers/SmisE2eAlerts_prg.xml",
                             wxn_test::readFile(e2eDir() + "/SmisE2eAlerts_prg.xml"));
        cimomtest::writeFile(run + "/providers/SmisE2eAlerts_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/smise2e\">"
                             "<Object Name=\"E2E_Source\"><Role Name=\"administrator\"/></Object>"
                             "<Object Name=\"E2E_Alert\"><Role Name=\"administrator\"/></Object>"
                             "</Authorization></Roles>\n");
        // Lines of four in memory; an attempt outlasts the test.
        cimomtest::writeSettings(conf, "Indication",
                                 cimomtest::setting("DeliveryQueueSize", "uint32", "4") +
                                     cimomtest::setting("DeliveryAttemptTimeout", "uint32", "600"));
    }
    ~ShippedSmisServer()
    {
        if (_server)
            _server->terminate();
    }
    // Starts the server, the starts-th on this run directory.
    bool start(size_t starts)
    {
        _server.reset(new servertest::Server(conf, run));
        const bool up = cimomtest::waitUntil(
            [&] {
                return !_server->running() ||
                       occurrences(servertest::serverLog(run), "PostStartup Leaving.") >= starts;
            },
            300);
        password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
        if (!password.empty() && password.back() == '\n')
            password.pop_back();
        return up && _server->running();
    }
    int stop() { return _server ? _server->terminate() : -1; }
    std::string diagnostics() const
    {
        return failure + (_server ? _server->output() : std::string()) + servertest::serverLog(run);
    }
    static size_t occurrences(const std::string& in, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1))
            ++n;
        return n;
    }

    std::string post(const std::string& method, const std::string& object, const std::string& call)
    {
        return servertest::cimXmlPost("http://127.0.0.1:" + std::to_string(httpPort) + "/cimom", 120,
                                      "admin:" + password, _scratch.path() + "/request.xml", method,
                                      object, call);
    }
    // The path of the instance made in "interop", empty when refused.
    std::string create(const std::string& instance)
    {
        return madePath(post("CreateInstance", "interop",
                             "<IMETHODCALL NAME=\"CreateInstance\"><LOCALNAMESPACEPATH><NAMESPACE "
                             "NAME=\"interop\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"NewInstance\">" +
                                 instance + "</IPARAMVALUE></IMETHODCALL>"));
    }
    // One subscription of the listener at url to every alert.
    bool subscribe(const std::string& url)
    {
        const std::string keys = text("SystemCreationClassName", "CIM_System") + text("SystemName", "e2e");
        const std::string destination = create(
            "<INSTANCE CLASSNAME=\"CIM_ListenerDestinationCIMXML\">" +
            text("CreationClassName", "CIM_ListenerDestinationCIMXML") + text("Name", "held") + keys +
            text("Destination", url) + text("PersistenceType", "2", "uint16") + "</INSTANCE>");
        const std::string filter = create(
            "<INSTANCE CLASSNAME=\"CIM_IndicationFilter\">" +
            text("CreationClassName", "CIM_IndicationFilter") + text("Name", "alerts") + keys +
            text("Query", "SELECT * FROM E2E_Alert") + text("QueryLanguage", "DMTF:CQL") +
            text("SourceNamespace", "root/smise2e") + "</INSTANCE>");
        if (destination.empty() || filter.empty())
            return false;
        return !create("<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\"><PROPERTY.REFERENCE "
                       "NAME=\"Filter\"><VALUE.REFERENCE>" + filter +
                       "</VALUE.REFERENCE></PROPERTY.REFERENCE><PROPERTY.REFERENCE NAME=\"Handler\">"
                       "<VALUE.REFERENCE>" + destination +
                       "</VALUE.REFERENCE></PROPERTY.REFERENCE>" +
                       text("OnFatalErrorPolicy", "4", "uint16") + "</INSTANCE>")
                    .empty();
    }
    std::string raise(unsigned count)
    {
        return post("Raise", indicationtest::raiseObject(), indicationtest::raiseCall(count, "r"));
    }

    int httpPort = 0;
    std::string run;
    std::string conf;
    std::string password;
    std::string failure;

private:
    wxn_test::ScratchDir _scratch;
    std::unique_ptr<servertest::Server> _server;
};

std::vector<std::string> sequence(const std::vector<std::string>& bodies)
{
    std::vector<std::string> out;
    for (const std::string& b : bodies)
        out.push_back(alertProperty(b, "Seq"));
    return out;
}

TEST(SmisRestartEndToEnd, WhatWaitsForAListenerAtTheStopReachesItAfterTheNextStart)
{
    ShippedSmisServer server;
    ASSERT_TRUE(server.failure.empty()) << server.failure;
    ASSERT_TRUE(server.start(1)) << server.diagnostics();
    indicationtest::Listener held(e2eDir() + "/listener.py", {"0", "hold"});
    ASSERT_TRUE(held.ready);
    struct Release {
        const std::string file;
        ~Release() { cimomtest::writeFile(file, "go"); }
    } release{held.dir() + "/release"};
    ASSERT_TRUE(server.subscribe(held.url())) << server.diagnostics();

    // The first alert is held on its way, four wait in memory and seven in
    // the store when the server stops.
    const unsigned burst = 12;
    ASSERT_TRUE(contains(server.raise(burst), "<RETURNVALUE")) << server.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return held.count() >= 1; }, 120))
        << server.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] {
            return contains(servertest::serverLog(server.run),
                            "Deliveries to destination 'held' wait in the indication store");
        },
        120))
        << server.diagnostics();
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
    const std::vector<std::string> before = sequence(held.bodies());
    EXPECT_EQ(std::vector<std::string>{"1"}, before);

    // Answered at once from now on.
    cimomtest::writeFile(held.dir() + "/release", "go");
    ASSERT_TRUE(server.start(2)) << server.diagnostics();
    std::vector<std::string> expected{"1"};
    for (unsigned i = 1; i <= burst; ++i)
        expected.push_back(std::to_string(i));
    EXPECT_TRUE(cimomtest::waitUntil([&] { return held.count() >= expected.size(); }, 300))
        << server.diagnostics();
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
    // The one on its way at the stop comes again, then the rest in order.
    EXPECT_EQ(expected, sequence(held.bodies())) << server.diagnostics();
    const std::string log = servertest::serverLog(server.run);
    EXPECT_EQ(1u, ShippedSmisServer::occurrences(log, " wait from before the start")) << log;
    EXPECT_EQ(0u, ShippedSmisServer::occurrences(log, "not kept")) << log;
    EXPECT_EQ(0u, ShippedSmisServer::occurrences(log, "failed to deliver")) << log;
}

}  // namespace
