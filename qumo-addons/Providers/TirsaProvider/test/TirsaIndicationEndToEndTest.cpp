// Indications through the bridge in the real server: subscriptions made
// over CIM-XML in "interop" (the indication subscription provider) on the
// classes the bridge serves reach a Python CIM-XML listener run by the
// test. An alert raised by the out-of-process provider's method arrives
// once, as an ExportIndication valid by the CIM DTD, in the provider's
// namespace (the filter's source namespace; the object layer raises it in
// its own); deleting the subscription stops delivery; an account that may
// not read the indication class cannot subscribe to it; the framework
// provider's creation indications name their source by its model path.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "TirsaE2EHarness.h"

namespace {

using namespace tirsae2e;

const char Outsider[] = "tirsaoutsider";
const char OutsiderPassword[] = "Tirsa-0utsider-pw";

// Every POST body goes to <dir>/<n>.xml, written whole and then renamed;
// the port is written to <dir>/ready once the server listens.
const char ListenerScript[] = R"PY(
import http.server, os, socketserver, sys, threading
port, out = int(sys.argv[1]), sys.argv[2]
lock = threading.Lock()
count = [0]
ANSWER = (b'<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
          b'<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEEXPRSP>'
          b'<EXPMETHODRESPONSE NAME="ExportIndication"/></SIMPLEEXPRSP></MESSAGE></CIM>')
def write(path, data):
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.rename(path + ".tmp", path)
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with lock:
            count[0] += 1
            n = count[0]
        write(os.path.join(out, "%06d.xml" % n), body)
        self.send_response(200)
        self.send_header("Content-Type", 'application/xml; charset="utf-8"')
        self.send_header("CIMExport", "MethodResponse")
        self.send_header("Content-Length", str(len(ANSWER)))
        self.end_headers()
        self.wfile.write(ANSWER)
    def log_message(self, *args):
        pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
server = Server(("127.0.0.1", port), Handler)
write(os.path.join(out, "ready"), str(port).encode())
server.serve_forever()
)PY";

class Listener {
public:
    Listener() : port(servertest::freePort())
    {
        cimomtest::writeFile(_scratch.path() + "/listener.py", ListenerScript);
        ::mkdir(dir().c_str(), 0700);
        _pid = fork();
        if (_pid == 0) {
            const std::string script = _scratch.path() + "/listener.py";
            const std::string portText = std::to_string(port);
            execl("/usr/bin/python3", "python3", script.c_str(), portText.c_str(), dir().c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ready = cimomtest::waitUntil([&] { return !wxn_test::readFile(dir() + "/ready").empty(); }, 30);
    }
    ~Listener()
    {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    std::vector<std::string> bodies() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir().c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
                    names.push_back(name);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> out;
        for (const std::string& n : names)
            out.push_back(wxn_test::readFile(dir() + "/" + n));
        return out;
    }
    // Waits for count bodies, then a little longer for any that should not
    // come.
    std::vector<std::string> received(size_t count) const
    {
        cimomtest::waitUntil([&] { return bodies().size() >= count; }, 60);
        sleep(2);
        return bodies();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    std::string dir() const { return _scratch.path() + "/in"; }

    const int port;
    bool ready = false;

private:
    wxn_test::ScratchDir _scratch;
    pid_t _pid = -1;
};

std::string stringProperty(const std::string& name, const std::string& value)
{
    return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\"><VALUE>" + xmlEscaped(value) + "</VALUE></PROPERTY>";
}

// The INSTANCENAME element of a CreateInstance answer.
std::string createdName(const Reply& r)
{
    std::smatch m;
    return std::regex_search(r.body, m, std::regex("<INSTANCENAME[\\s\\S]*</INSTANCENAME>")) ? m[0].str()
                                                                                         : std::string();
}

std::string reference(const std::string& name, const std::string& instanceNameXml)
{
    return "<PROPERTY.REFERENCE NAME=\"" + name + "\"><VALUE.REFERENCE>" + instanceNameXml +
           "</VALUE.REFERENCE></PROPERTY.REFERENCE>";
}

// The value of a property of the exported instance; "<absent>" when none.
std::string exported(const std::string& body, const std::string& name)
{
    std::smatch m;
    const std::regex re("<PROPERTY NAME=\"" + name + "\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>");
    return std::regex_search(body, m, re) ? m[1].str() : std::string("<absent>");
}

std::string exportedClass(const std::string& body)
{
    std::smatch m;
    const std::regex re("<EXPPARAMVALUE NAME=\"NewIndication\">\\s*<INSTANCE CLASSNAME=\"([^\"]*)\"");
    return std::regex_search(body, m, re) ? m[1].str() : std::string("<none>");
}

// The error code of a CIM-XML answer; 0 for an answer without ERROR, -1
// for no answer.
int errorCode(const Reply& r)
{
    if (r.status != 200 || !(contains(r.body, "<IMETHODRESPONSE") || contains(r.body, "<METHODRESPONSE")))
        return -1;
    std::smatch m;
    if (!std::regex_search(r.body, m, std::regex("<ERROR CODE=\"([0-9]+)\"")))
        return 0;
    return std::stoi(m[1].str());
}

// The interop classes open to a second role as well; the bridged classes
// stay the administrators'.
std::string interopRoles()
{
    return replaceAll(
        wxn_test::readFile(sourceDir() +
                           "/qumo-addons/Providers/IndicationSubscriptionProvider/registration/"
                           "IndicationSubscriptionProvider_Roles.xml"),
        "<Role Name=\"administrator\"/>", "<Role Name=\"administrator\"/><Role Name=\"monitor\"/>");
}

// The indication classes the bridge delivers in the two namespaces, beside
// the fixtures' own classes.
const char OoppIndicationClasses[] = R"XML(
    <Class Name="TIRSA_AlertIndication" BaseClass="CIM_AlertIndication">
      <Qualifier Name="Indication"><Value>true</Value></Qualifier>
    </Class>
)XML";
const char FwIndicationClasses[] = R"XML(
    <Class Name="CIM_Indication">
      <Qualifier Name="Indication"><Value>true</Value></Qualifier>
      <Property Name="IndicationIdentifier" Type="string"/>
      <Property Name="IndicationTime" Type="datetime"/>
    </Class>
    <Class Name="CIM_InstIndication" BaseClass="CIM_Indication">
      <Qualifier Name="Indication"><Value>true</Value></Qualifier>
      <Property Name="SourceInstanceModelPath" Type="string"/>
    </Class>
    <Class Name="CIM_InstCreation" BaseClass="CIM_InstIndication">
      <Qualifier Name="Indication"><Value>true</Value></Qualifier>
    </Class>
    <Class Name="TIRSA_InstCreation" BaseClass="CIM_InstCreation">
      <Qualifier Name="Indication"><Value>true</Value></Qualifier>
    </Class>
)XML";

const char IndicationQualifier[] = R"XML(
    <QualifierDef Name="Indication" Type="boolean" IsArray="false">
      <Scope><ScopeValue>class</ScopeValue><ScopeValue>indication</ScopeValue></Scope>
      <Flavor><FlavorValue>DisableOverride</FlavorValue><FlavorValue>ToSubclass</FlavorValue></Flavor>
    </QualifierDef>
)XML";

std::string withClasses(const std::string& file, const char* classes)
{
    std::string text = wxn_test::readFile(fixtureDir() + "/registration/" + file);
    if (contains(text, "TIRSA_AlertIndication") || contains(text, "TIRSA_InstCreation"))
        return text;
    const size_t qualifiers = text.rfind("</QualifierDefList>");
    if (!contains(text, "QualifierDef Name=\"Indication\"") && qualifiers != std::string::npos)
        text.insert(qualifiers, IndicationQualifier);
    const size_t end = text.rfind("</ClassList>");
    return end == std::string::npos ? text : text.insert(end, classes);
}

std::string withRoles(const std::string& file, const std::vector<std::string>& classes)
{
    std::string text = wxn_test::readFile(fixtureDir() + "/registration/" + file);
    std::string more;
    for (const std::string& c : classes)
        if (!contains(text, "\"" + c + "\""))
            more += "<Object Name=\"" + c + "\"><Role Name=\"administrator\"/></Object>\n";
    const size_t end = text.rfind("</Authorization>");
    return end == std::string::npos ? text : text.insert(end, more);
}

Options serverOptions()
{
    Options o;
    o.moreProviders = {
        {"IndicationSubscriptionProvider_Roles.xml", interopRoles()},
        {"TirsaOoppTest_prg.xml", withClasses("TirsaOoppTest_prg.xml", OoppIndicationClasses)},
        {"TirsaProvider_OoppTest_Roles.xml", withRoles("TirsaProvider_OoppTest_Roles.xml", {"TIRSA_AlertIndication"})},
        {"TirsaFwTest_prg.xml", withClasses("TirsaFwTest_prg.xml", FwIndicationClasses)},
        {"TirsaProvider_FwTest_Roles.xml",
         withRoles("TirsaProvider_FwTest_Roles.xml",
                   {"CIM_Indication", "CIM_InstIndication", "CIM_InstCreation", "TIRSA_InstCreation"})},
    };
    return o;
}

class IndicationRun {
public:
    IndicationRun() : run(serverOptions())
    {
        if (!run.started)
            return;
        // The second account is made with the server stopped.
        run.stop();
        accountStatus = servertest::createAccount(run.conf, run.dir, run.password.c_str(), Outsider,
                                                  OutsiderPassword, "monitor");
        // The log still holds the first start's lines: wait until the
        // server answers again.
        if (accountStatus == 0 && run.start())
            serving = cimomtest::waitUntil([&] { return subscriptions().status != 0; }, 120);
    }
    bool ready() const { return run.started && accountStatus == 0 && serving; }
    std::string diagnostics() const
    {
        return run.diagnostics() + servertest::accountOutput(run.dir) + "\n--- logs: " +
               servertest::run("ls -la " + servertest::quoted(run.dir + "/logs") + " " + servertest::quoted(run.pluginDir()) + " 2>&1 | head -80");
    }

    Reply create(const std::string& instance, const std::string& user = std::string())
    {
        return run.cimxml("CreateInstance", "interop",
                          imethodCall("interop", "CreateInstance", iparam("NewInstance", instance)), user);
    }
    Reply filter(const std::string& name, const std::string& query, const std::string& sourceNamespace)
    {
        return create("<INSTANCE CLASSNAME=\"CIM_IndicationFilter\">" + stringProperty("Name", name) +
                      stringProperty("Query", query) + stringProperty("QueryLanguage", "DMTF:CQL") +
                      stringProperty("SourceNamespace", sourceNamespace) + "</INSTANCE>");
    }
    Reply destination(const std::string& name, const std::string& url)
    {
        return create("<INSTANCE CLASSNAME=\"CIM_ListenerDestinationCIMXML\">" + stringProperty("Name", name) +
                      stringProperty("Destination", url) +
                      "<PROPERTY NAME=\"PersistenceType\" TYPE=\"uint16\"><VALUE>2</VALUE></PROPERTY></INSTANCE>");
    }
    // Filter and destination as their CreateInstance answers name them.
    Reply subscribe(const Reply& filter, const Reply& destination, const std::string& user = std::string())
    {
        return create("<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">" +
                          reference("Filter", createdName(filter)) + reference("Handler", createdName(destination)) +
                          "</INSTANCE>",
                      user);
    }
    Reply unsubscribe(const Reply& created)
    {
        return run.cimxml("DeleteInstance", "interop",
                          imethodCall("interop", "DeleteInstance", iparam("InstanceName", createdName(created))));
    }
    Reply subscriptions()
    {
        return run.intrinsic("interop", "EnumerateInstanceNames", iparam("ClassName", className("CIM_IndicationSubscription")));
    }
    Reply raiseAlert(const std::string& identifier)
    {
        return run.extrinsic(OOPP_NS, "TEST_OoppItem.Id=\"item0\"", instanceName("TEST_OoppItem", {{"Id", "item0"}}),
                             "RaiseAlert", param("Count", "uint32", "1") + param("Identifier", "string", identifier));
    }
    Reply createDisk(const std::string& id)
    {
        return run.extrinsic(FW_NS, "FW_Pool.PoolID=\"P0\"", instanceName("FW_Pool", {{"PoolID", "P0"}}),
                             "CreateDisk", param("DeviceID", "string", id) + param("Label", "string", "by the test"));
    }

    QumoRun run;
    int accountStatus = -1;
    bool serving = false;

};

TEST(TirsaIndicationEndToEnd, SubscriptionsOnBridgedClassesDeliverUntilDeleted)
{
    IndicationRun server;
    ASSERT_TRUE(server.ready()) << server.diagnostics();
    Listener listener;
    ASSERT_TRUE(listener.ready);

    const Reply filter = server.filter("tirsa-alerts", "SELECT * FROM TIRSA_AlertIndication", OOPP_NS);
    ASSERT_EQ(0, errorCode(filter)) << filter.body << server.diagnostics();
    const Reply destination = server.destination("tirsa-listener", listener.url());
    ASSERT_EQ(0, errorCode(destination)) << destination.body;

    // An account that may not read the alert class is refused by the
    // bridge's authorization (the subscription provider reports the
    // server's refusal as a general error), and nothing is subscribed.
    const Reply refused = server.subscribe(filter, destination, std::string(Outsider) + ":" + OutsiderPassword);
    EXPECT_EQ(1, errorCode(refused)) << refused.body;
    EXPECT_TRUE(contains(refused.body, "Rejected by SMISSubscriptionManager")) << refused.body;
    EXPECT_FALSE(contains(server.subscriptions().body, "tirsa-alerts")) << server.subscriptions().body;
    const Reply before = server.raiseAlert("before");
    ASSERT_EQ(0, errorCode(before)) << before.body;
    EXPECT_EQ(std::vector<std::string>(), listener.received(0));

    const Reply made = server.subscribe(filter, destination);
    ASSERT_EQ(0, errorCode(made)) << made.body << server.diagnostics();
    const Reply raised = server.raiseAlert("e2e");
    ASSERT_EQ(0, errorCode(raised)) << raised.body;
    std::vector<std::string> bodies = listener.received(1);
    ASSERT_EQ(1u, bodies.size()) << server.diagnostics();
    const std::string& body = bodies[0];
    EXPECT_TRUE(contains(body, "<EXPMETHODCALL NAME=\"ExportIndication\">")) << body;
    EXPECT_EQ("", dtdErrors(body));
    EXPECT_EQ("TIRSA_AlertIndication", exportedClass(body)) << body;
    EXPECT_EQ("e2e-1", exported(body, "IndicationIdentifier")) << body;
    EXPECT_EQ("alert from item0", exported(body, "Message")) << body;

    // Deleted: the next alert goes nowhere.
    ASSERT_EQ(0, errorCode(server.unsubscribe(made))) << server.diagnostics();
    ASSERT_EQ(0, errorCode(server.raiseAlert("after")));
    EXPECT_EQ(1u, listener.received(1).size());

    // The framework provider's creation indications, in its own namespace,
    // name their source by its model path.
    const Reply diskFilter = server.filter("tirsa-disks", "SELECT * FROM CIM_InstCreation", FW_NS);
    ASSERT_EQ(0, errorCode(diskFilter)) << diskFilter.body;
    const Reply disks = server.subscribe(diskFilter, destination);
    ASSERT_EQ(0, errorCode(disks)) << disks.body << server.diagnostics();
    const Reply created = server.createDisk("e2e-disk");
    ASSERT_EQ(0, errorCode(created)) << created.body;
    bodies = listener.received(2);
    ASSERT_EQ(2u, bodies.size()) << server.diagnostics();
    EXPECT_EQ("", dtdErrors(bodies[1]));
    EXPECT_EQ("TIRSA_InstCreation", exportedClass(bodies[1])) << bodies[1];
    EXPECT_TRUE(std::regex_match(exported(bodies[1], "SourceInstanceModelPath"),
                                 std::regex("//[^/]+/root/fwtest:fw_disk\\.DeviceID=&quot;e2e-disk&quot;", std::regex::icase)))
        << bodies[1];
    ASSERT_EQ(0, errorCode(server.unsubscribe(disks)));
}

}  // namespace
