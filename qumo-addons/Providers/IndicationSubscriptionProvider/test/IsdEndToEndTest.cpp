// The real program qumo with authentication on, the CIM-XML adapter, the
// shipped registrations of the subscription, repository and server profile
// providers, and a framework provider that raises alerts: wbemcli and curl
// (CIM-XML documents, for references) create a filter, a listener
// destination and a subscription in "interop"; the alerts reach a Python
// listener; the objects are listed, read, changed and deleted; after a
// restart they are there again and deliver; invalid filters and
// destinations are refused; an account without the right to create filter
// collections is refused one; a filter creation completes while other
// clients read. Every CIM-XML answer validates against the DSP0203 DTD.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "IndicationTestSupport.h"
#include "PywbemTestSupport.h"
#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::quoted;

const char AdminPassword[] = "Adm1n-isd-e2e";
const char Manager[] = "isdmanager";
const char ManagerPassword[] = "Isd-m4nager-pass";

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

std::string source(const std::string& path)
{
    return wxn_test::readFile(sourceDir() + "/" + path);
}

const char SmisE2e[] = "cimom/WexaServices/Cimom/SMISIndications/test/e2e";

// The SMI-S test's listener.py, which also keeps each request's Host header
// as <n>.host.
struct Listener : indicationtest::Listener {
    // delay: seconds before each answer; mode "error": answers a CIM error.
    explicit Listener(const char* delay = "0", const char* mode = "ok")
        : indicationtest::Listener(sourceDir() + "/" + SmisE2e + "/listener.py", {delay, mode})
    {
    }
    // When each body came, in order.
    std::vector<std::chrono::system_clock::time_point> times() const
    {
        std::vector<std::chrono::system_clock::time_point> out;
        for (int n = 1;; ++n) {
            char name[32];
            snprintf(name, sizeof(name), "/%06d.xml", n);
            struct stat st;
            if (stat((dir() + name).c_str(), &st) != 0)
                return out;
            out.push_back(std::chrono::system_clock::time_point(
                std::chrono::seconds(st.st_mtim.tv_sec) +
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::nanoseconds(st.st_mtim.tv_nsec))));
        }
    }
    std::string firstHost() const { return wxn_test::readFile(dir() + "/000001.host"); }
    // Waits until count bodies came.
    std::vector<std::string> received(size_t count, int seconds = 120) const
    {
        return indicationtest::Listener::received(count, seconds, 0);
    }
};

std::string text(const std::string& name, const std::string& value)
{
    return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\"><VALUE>" + value +
           "</VALUE></PROPERTY>";
}
std::string number(const std::string& name, const char* type, int value)
{
    return "<PROPERTY NAME=\"" + name + "\" TYPE=\"" + type + "\"><VALUE>" + std::to_string(value) +
           "</VALUE></PROPERTY>";
}
std::string reference(const std::string& name, const std::string& instanceName)
{
    return "<PROPERTY.REFERENCE NAME=\"" + name + "\"><VALUE.REFERENCE>" + instanceName +
           "</VALUE.REFERENCE></PROPERTY.REFERENCE>";
}
const char Interop[] = "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"interop\"/></LOCALNAMESPACEPATH>";

// The first INSTANCENAME of an answer, with the ones nested in its
// reference keys.
std::string instanceNameIn(const std::string& answer)
{
    const size_t begin = answer.find("<INSTANCENAME");
    if (begin == std::string::npos)
        return std::string();
    int depth = 0;
    for (size_t at = begin; at < answer.size(); ++at) {
        if (answer.compare(at, 13, "<INSTANCENAME") == 0)
            ++depth;
        else if (answer.compare(at, 15, "</INSTANCENAME>") == 0 && --depth == 0)
            return answer.substr(begin, at + 15 - begin);
    }
    return std::string();
}

bool succeeded(const std::string& answer)
{
    return contains(answer, "<IMETHODRESPONSE") && !contains(answer, "<ERROR");
}

// "<code> <message>" of an ERROR answer: the provider's message is the
// description's last parenthesis, when it has one.
std::string errorOf(const std::string& answer)
{
    std::smatch m;
    static const std::regex re("<ERROR CODE=\"([0-9]+)\" DESCRIPTION=\"([^\"]*)\"");
    if (!std::regex_search(answer, m, re))
        return "none";
    std::string description = m[2].str();
    const size_t open = description.find(" (");
    if (open != std::string::npos && description.back() == ')')
        description = description.substr(open + 2, description.size() - open - 3);
    return m[1].str() + " " + description;
}

class SubscriptionServer {
public:
    // maxInstances: the repository's MaxInstanceCount, -1 for its default.
    explicit SubscriptionServer(int maxInstances = -1)
    {
        httpPort = servertest::freePort();
        servertest::Options options;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        const std::string lib = servertest::buildDir() + "/lib";
        const std::string prg = dir + "/prg";
        cimomtest::writeSettings(_conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", prg) +
                                     cimomtest::setting("PluginDir", "string", lib));
        cimomtest::writeSettings(_conf, "FrontEndPluginManager",
                                 cimomtest::setting("PluginDir", "string", lib) +
                                     cimomtest::setting("PluginList", "string", "cimxml_adapter"));
        if (maxInstances >= 0)
            cimomtest::writeSettings(_conf, "Repository",
                                     cimomtest::setting("MaxInstanceCount", "uint32",
                                                        std::to_string(maxInstances)));
        const char* const shipped[] = {
            "IndicationSubscriptionProvider/registration/IndicationSubscriptionProvider_prg.xml",
            "RepositoryProvider/registration/RepositoryProvider_prg.xml",
            "RepositoryProvider/registration/RepositoryProvider_Roles.xml",
            "ServerProfileProvider/registration/ServerProfileProvider_prg.xml",
            "ServerProfileProvider/registration/ServerProfileProvider_Roles.xml"};
        for (const char* f : shipped) {
            const std::string file = f;
            cimomtest::writeFile(prg + file.substr(file.rfind('/')),
                                 source("qumo-addons/Providers/" + file));
        }
        cimomtest::writeFile(prg + "/SmisE2eAlerts_prg.xml",
                             source(std::string(SmisE2e) + "/SmisE2eAlerts_prg.xml"));
        // The shipped roles, with a manager who may use filters and filter
        // collections but not make or remove collections or their members.
        std::string roles = source(
            "qumo-addons/Providers/IndicationSubscriptionProvider/registration/"
            "IndicationSubscriptionProvider_Roles.xml");
        const std::string admin = "<Role Name=\"administrator\"/>";
        for (const char* cls : {"CIM_ManagedElement", "CIM_IndicationFilter", "VANTOR_IndicationFilter",
                                "CIM_Collection", "CIM_FilterCollection", "VANTOR_FilterCollection",
                                "CIM_MemberOfCollection", "VANTOR_MemberOfCollection"}) {
            const std::string entry = std::string("<Object Name=\"") + cls + "\">" + admin;
            const size_t at = roles.find(entry);
            if (at != std::string::npos)
                roles.insert(at + entry.size(), "<Role Name=\"monitor\"/>");
        }
        // The manager may delete through the CIM class, not through the
        // vendor class the provider makes: only the provider's own check
        // then refuses.
        std::string methods = "<Method Name=\"CIM_FilterCollection.DeleteInstance\">" + admin +
                              "<Role Name=\"monitor\"/></Method>\n";
        for (const char* method :
             {"CIM_FilterCollection.CreateInstance", "VANTOR_FilterCollection.CreateInstance",
              "VANTOR_FilterCollection.DeleteInstance", "CIM_MemberOfCollection.CreateInstance",
              "VANTOR_MemberOfCollection.CreateInstance", "CIM_MemberOfCollection.DeleteInstance",
              "VANTOR_MemberOfCollection.DeleteInstance"})
            methods += std::string("<Method Name=\"") + method + "\">" + admin + "</Method>\n";
        roles.insert(roles.find("</Authorization>"), methods);
        cimomtest::writeFile(prg + "/IndicationSubscriptionProvider_Roles.xml", roles);
        cimomtest::writeFile(
            _conf + "/SecurityPlugin_Roles.xml",
            "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
            "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/></Method>"
            "</Authorization><Authorization nameSpace=\"root/smise2e\">"
            "<Object Name=\"E2E_Source\"><Role Name=\"administrator\"/></Object>"
            "<Object Name=\"E2E_Alert\"><Role Name=\"administrator\"/></Object>"
            "</Authorization></Roles>");
        accountStatus = servertest::createAccount(_conf, dir, AdminPassword, Manager,
                                                  ManagerPassword, "monitor");
        if (accountStatus == 0)
            start();
    }
    ~SubscriptionServer() { stop(); }

    void start()
    {
        // A new start is ready when its own log says so.
        const std::string log = _scratch.path() + "/logs/cimomlog.txt";
        rename(log.c_str(), (log + "." + std::to_string(starts++)).c_str());
        _server.reset(new servertest::Server(_conf, _scratch.path()));
        started = servertest::startedUp(*_server, _scratch.path());
    }
    int stop()
    {
        const int status = _server ? _server->terminate() : 0;
        _server.reset();
        return status;
    }

    std::string dir() const { return _scratch.path(); }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) +
               servertest::serverLog(_scratch.path()) + servertest::accountOutput(_scratch.path());
    }

    // One CIM-XML request; the answer's body, which must validate.
    std::string post(const std::string& method, const std::string& object, const std::string& call,
                     const char* user = "admin", const char* password = AdminPassword)
    {
        static std::atomic<int> serial(0);
        const std::string file = dir() + "/request" + std::to_string(serial++) + ".xml";
        cimomtest::writeFile(file,
                             "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
                             "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>" +
                                 call + "</SIMPLEREQ></MESSAGE></CIM>");
        const std::string answer = servertest::run(
            "curl -s --max-time 120 -u " + quoted(std::string(user) + ":" + password) +
            " -H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall'"
            " -H " +
            quoted("CIMMethod: " + method) + " -H " + quoted("CIMObject: " + object) +
            " --data-binary @" + quoted(file) + " " +
            quoted("http://127.0.0.1:" + std::to_string(httpPort) + "/cimom") + " 2>&1");
        unlink(file.c_str());
        const std::string verdict = validate(answer);
        if (!verdict.empty())
            invalidAnswers.push_back(verdict);
        return answer;
    }
    std::string intrinsic(const std::string& method, const std::string& parameters,
                          const char* user = "admin", const char* password = AdminPassword)
    {
        return post(
            method, "interop",
            "<IMETHODCALL NAME=\"" + method + "\">" + Interop + parameters + "</IMETHODCALL>", user,
            password);
    }
    std::string create(const std::string& instance, const char* user = "admin",
                       const char* password = AdminPassword)
    {
        return intrinsic("CreateInstance",
                         "<IPARAMVALUE NAME=\"NewInstance\">" + instance + "</IPARAMVALUE>", user,
                         password);
    }
    std::string enumerate(const std::string& className, const char* user = "admin",
                          const char* password = AdminPassword)
    {
        return intrinsic(
            "EnumerateInstances",
            "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"" + className + "\"/></IPARAMVALUE>",
            user, password);
    }
    std::string get(const std::string& instanceName)
    {
        return intrinsic("GetInstance",
                         "<IPARAMVALUE NAME=\"InstanceName\">" + instanceName + "</IPARAMVALUE>");
    }
    std::string remove(const std::string& instanceName, const char* user = "admin",
                       const char* password = AdminPassword)
    {
        return intrinsic("DeleteInstance",
                         "<IPARAMVALUE NAME=\"InstanceName\">" + instanceName + "</IPARAMVALUE>",
                         user, password);
    }
    std::string modify(const std::string& instanceName, const std::string& className,
                       const std::string& properties, const std::string& propertyList)
    {
        return intrinsic("ModifyInstance",
                         "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE>" +
                             instanceName + "<INSTANCE CLASSNAME=\"" + className + "\">" +
                             properties +
                             "</INSTANCE></VALUE.NAMEDINSTANCE></IPARAMVALUE>"
                             "<IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY><VALUE>" +
                             propertyList + "</VALUE></VALUE.ARRAY></IPARAMVALUE>");
    }
    std::string subscription(const std::string& filterName, const std::string& destinationName)
    {
        return create("<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">" +
                      reference("Filter", filterName) + reference("Handler", destinationName) +
                      "</INSTANCE>");
    }
    std::string raise(unsigned count, const std::string& kind)
    {
        return post("Raise", "root%2Fsmise2e%3AE2E_Source.Id%3D%22s%22",
                    "<METHODCALL NAME=\"Raise\"><LOCALINSTANCEPATH><LOCALNAMESPACEPATH>"
                    "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"smise2e\"/></LOCALNAMESPACEPATH>"
                    "<INSTANCENAME CLASSNAME=\"E2E_Source\"><KEYBINDING NAME=\"Id\"><KEYVALUE "
                    "VALUETYPE=\"string\">s</KEYVALUE></KEYBINDING></INSTANCENAME>"
                    "</LOCALINSTANCEPATH><PARAMVALUE NAME=\"Count\" PARAMTYPE=\"uint32\"><VALUE>" +
                        std::to_string(count) +
                        "</VALUE></PARAMVALUE><PARAMVALUE NAME=\"Kind\" PARAMTYPE=\"string\">"
                        "<VALUE>" +
                        kind + "</VALUE></PARAMVALUE></METHODCALL>");
    }

    // wbemcli as the administrator; its standard output and error.
    std::string wbemcli(const std::string& command, const std::string& path,
                        const std::string& properties = "")
    {
        std::vector<std::string> argv = {"/usr/bin/wbemcli", command,
                                         "http://admin:" + std::string(AdminPassword) +
                                             "@127.0.0.1:" + std::to_string(httpPort) + path};
        if (!properties.empty())
            argv.push_back(properties);
        const wxn_test::ChildResult r = wxn_test::runChild(argv, dir(), {}, 60);
        return r.out + r.err;
    }

    // xmllint's verdict on one document (of one of several clients at a
    // time): empty when it validates.
    std::string validate(const std::string& document)
    {
        static std::atomic<int> serial(0);
        const std::string file = dir() + "/answer" + std::to_string(serial++) + ".check";
        const std::string verdict = indicationtest::dtdVerdict(file, document);
        unlink(file.c_str());
        return verdict;
    }

    int httpPort = 0;
    int accountStatus = -1;
    bool started = false;
    int starts = 0;
    std::vector<std::string> invalidAnswers;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<servertest::Server> _server;
};

std::string filterInstance(const std::string& name, const std::string& query,
                           const std::string& language = "DMTF:CQL")
{
    return "<INSTANCE CLASSNAME=\"CIM_IndicationFilter\">" + text("Name", name) +
           (query.empty() ? std::string() : text("Query", query)) +
           text("QueryLanguage", language) + text("SourceNamespace", "root/smise2e") +
           "</INSTANCE>";
}

std::string destinationInstance(const std::string& name, const std::string& url)
{
    return "<INSTANCE CLASSNAME=\"CIM_ListenerDestinationCIMXML\">" + text("Name", name) +
           text("Destination", url) + number("PersistenceType", "uint16", 2) + "</INSTANCE>";
}

// The path of a filter or destination as a client names it: every key, the
// system ones the server replaces with its own.
std::string keys(const std::string& className, const std::string& name)
{
    return className + ".CreationClassName=\"" + className + "\",Name=\"" + name +
           "\",SystemCreationClassName=\"CIM_System\",SystemName=\"client\"";
}

// The sequence numbers of the alerts of one kind, in order, each followed
// by a comma.
std::string alertsOf(const std::vector<std::string>& bodies, const std::string& kind)
{
    std::vector<int> seen;
    static const std::regex re("<PROPERTY NAME=\"Seq\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>");
    for (const std::string& body : bodies) {
        if (!contains(body, "<VALUE>" + kind + "</VALUE>"))
            continue;
        std::smatch m;
        if (std::regex_search(body, m, re))
            seen.push_back(std::stoi("0" + m[1].str()));
    }
    std::sort(seen.begin(), seen.end());
    std::string text;
    for (int n : seen)
        text += std::to_string(n) + ",";
    return text;
}

// One server for a suite; maxInstances: the repository's MaxInstanceCount,
// -1 for its default.
template <int maxInstances>
class ServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new SubscriptionServer(maxInstances); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(0, server->accountStatus) << server->diagnostics();
        ASSERT_TRUE(server->started) << server->diagnostics();
    }
    void TearDown() override
    {
        for (const std::string& verdict : server->invalidAnswers)
            ADD_FAILURE() << "answer not valid against the DTD: " << verdict;
        server->invalidAnswers.clear();
    }

    static SubscriptionServer* server;
};

template <int maxInstances>
SubscriptionServer* ServerSuite<maxInstances>::server = nullptr;

class IsdEndToEnd : public ServerSuite<-1> {};

TEST_F(IsdEndToEnd, CreateDeliverListChangeDelete)
{
    Listener listener;
    ASSERT_TRUE(listener.ready);
    // wbemcli says what it can: the filter and the destination.
    const std::string filter =
        server->wbemcli("ci", "/interop:" + keys("CIM_IndicationFilter", "hot"),
                        "Name=\"hot\",Query=\"SELECT * FROM E2E_Alert WHERE Kind = 'hot'\","
                        "QueryLanguage=\"DMTF:CQL\",SourceNamespace=\"root/smise2e\"");
    ASSERT_TRUE(contains(filter, "VANTOR_IndicationFilter")) << filter << server->diagnostics();
    const std::string destination =
        server->wbemcli("ci", "/interop:" + keys("CIM_ListenerDestinationCIMXML", "l1"),
                        "Name=\"l1\",Destination=\"" + listener.url() + "\",PersistenceType=2");
    ASSERT_TRUE(contains(destination, "VANTOR_ListenerDestinationCIMXML")) << destination;

    // The references need CIM-XML: the paths as the server gave them.
    const std::string filterName = instanceNameIn(server->enumerate("CIM_IndicationFilter"));
    const std::string destinationName =
        instanceNameIn(server->intrinsic("EnumerateInstanceNames",
                                         "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME "
                                         "NAME=\"CIM_ListenerDestinationCIMXML\"/></IPARAMVALUE>"));
    ASSERT_FALSE(filterName.empty());
    ASSERT_FALSE(destinationName.empty());
    const std::string made = server->subscription(filterName, destinationName);
    ASSERT_TRUE(succeeded(made)) << made << server->diagnostics();
    const std::string subscriptionName = instanceNameIn(made);
    EXPECT_TRUE(contains(subscriptionName, "VANTOR_IndicationSubscription")) << made;

    ASSERT_TRUE(contains(server->raise(2, "cold"), "<RETURNVALUE"));
    ASSERT_TRUE(contains(server->raise(3, "hot"), "<RETURNVALUE")) << server->diagnostics();
    const std::vector<std::string> bodies = listener.received(3);
    EXPECT_EQ("1,2,3,", alertsOf(bodies, "hot")) << server->diagnostics();
    EXPECT_EQ("", alertsOf(bodies, "cold"));
    for (const std::string& body : bodies)
        EXPECT_EQ("", server->validate(body));

    // Listed and read.
    const std::string listed = server->wbemcli("ei", "/interop:CIM_IndicationSubscription");
    EXPECT_TRUE(contains(listed, "VANTOR_IndicationSubscription")) << listed;
    const std::string got = server->get(subscriptionName);
    EXPECT_TRUE(succeeded(got)) << got;
    EXPECT_TRUE(contains(got, "<PROPERTY NAME=\"SubscriptionState\" TYPE=\"uint16\"><VALUE>2"))
        << got;
    EXPECT_TRUE(succeeded(server->enumerate("CIM_IndicationService")));

    // Changed: only what the property list names.
    const std::string changed = server->modify(
        subscriptionName, "VANTOR_IndicationSubscription",
        number("SubscriptionState", "uint16", 4) + number("OnFatalErrorPolicy", "uint16", 4),
        "SubscriptionState");
    EXPECT_TRUE(succeeded(changed)) << changed;
    const std::string after = server->get(subscriptionName);
    EXPECT_TRUE(contains(after, "<PROPERTY NAME=\"SubscriptionState\" TYPE=\"uint16\"><VALUE>4"))
        << after;
    EXPECT_TRUE(contains(after, "<PROPERTY NAME=\"OnFatalErrorPolicy\" TYPE=\"uint16\"><VALUE>2"))
        << after;
    EXPECT_EQ("7 ModifyInstance not supported for class VANTOR_IndicationFilter",
              errorOf(server->modify(filterName, "VANTOR_IndicationFilter",
                                     text("Query", "SELECT * FROM E2E_Alert"), "Query")));

    // Deleted: the filter only once nothing refers to it.
    const std::string refused = server->remove(filterName);
    EXPECT_EQ(0u, errorOf(refused).find("1 Operation Failed.  Found referenced instances of "))
        << refused;
    EXPECT_TRUE(succeeded(server->remove(subscriptionName)));
    EXPECT_TRUE(succeeded(server->remove(filterName)));
    EXPECT_TRUE(succeeded(server->remove(destinationName)));
    EXPECT_FALSE(contains(server->enumerate("CIM_IndicationFilter"), "<INSTANCE "));
    EXPECT_EQ(0u, errorOf(server->get(subscriptionName)).find("6 "));
}

TEST_F(IsdEndToEnd, InvalidFiltersAndDestinationsAreRefused)
{
    struct Case {
        std::string instance;
        std::string error;
    };
    const Case cases[] = {
        {filterInstance("", "SELECT * FROM E2E_Alert"), "4 Missing Name property"},
        {filterInstance("nq", ""), "4 Missing Query property"},
        {filterInstance("bad", "SELECT FROM WHERE"),
         "4 Invalid Query, query validate return code="},
        {destinationInstance("", "http://127.0.0.1:1/"), "4 Missing required parameter: Name"},
        // The adapter refuses a property the class does not have.
        {"<INSTANCE CLASSNAME=\"CIM_IndicationFilter\">" + text("Name", "x") + text("Foo", "1") +
             "</INSTANCE>",
         "4 "},
        {"<INSTANCE CLASSNAME=\"CIM_ListenerDestination\">" + text("Name", "x") + "</INSTANCE>",
         "5 Unknown class: CIM_ListenerDestination"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const std::string answer = server->create(c.instance);
        EXPECT_EQ(0u, errorOf(answer).find(c.error)) << answer;
    }
    const std::string listed = server->enumerate("CIM_IndicationFilter");
    for (const char* name : {"nq", "bad", "x"})
        EXPECT_FALSE(contains(listed, std::string("<VALUE>") + name + "</VALUE>")) << name;
}

TEST_F(IsdEndToEnd, FilterCollectionsNeedTheRight)
{
    const std::string collection = "<INSTANCE CLASSNAME=\"CIM_FilterCollection\">" +
                                   text("InstanceID", "isd:one") + text("CollectionName", "One") +
                                   "</INSTANCE>";
    // The server checks the right to create one before the provider does.
    EXPECT_EQ("2 Access denied", errorOf(server->create(collection, Manager, ManagerPassword)));
    const std::string made = server->create(collection);
    ASSERT_TRUE(succeeded(made)) << made << server->diagnostics();
    // The manager may read it; removing it needs the right on the class the
    // provider made, which the manager lacks.
    EXPECT_TRUE(contains(server->enumerate("CIM_FilterCollection", Manager, ManagerPassword),
                         "isd:one"));
    std::string asCim = instanceNameIn(made);
    asCim.replace(asCim.find("VANTOR_FilterCollection"), 23, "CIM_FilterCollection");
    EXPECT_EQ("7 DeleteInstance not supported for class VANTOR_FilterCollection",
              errorOf(server->remove(asCim, Manager, ManagerPassword)));
    EXPECT_TRUE(succeeded(server->remove(instanceNameIn(made))));
    EXPECT_FALSE(contains(server->enumerate("CIM_FilterCollection"), "isd:one"));
}

TEST_F(IsdEndToEnd, AFilterCreationCompletesWhileOthersRead)
{
    std::atomic<bool> done(false);
    std::atomic<int> reads(0);
    std::atomic<int> failedReads(0);
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!done) {
                const std::string answer = server->enumerate("CIM_IndicationFilter");
                (succeeded(answer) ? reads : failedReads)++;
            }
        });
    std::string answers;
    std::vector<std::string> made;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "busy" + std::to_string(i);
        const std::string answer = server->create(filterInstance(name, "SELECT * FROM E2E_Alert"));
        if (succeeded(answer))
            made.push_back(instanceNameIn(answer));
        else
            answers += answer + "\n";
    }
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ("", answers);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(0, failedReads.load());
    for (const std::string& name : made)
        EXPECT_TRUE(succeeded(server->remove(name)));
}

TEST_F(IsdEndToEnd, ACollectionSubscriptionServesEveryMember)
{
    Listener listener;
    ASSERT_TRUE(listener.ready);
    const std::string collection = instanceNameIn(server->create(
        "<INSTANCE CLASSNAME=\"CIM_FilterCollection\">" + text("InstanceID", "isd:pair") +
        text("CollectionName", "Pair") + "</INSTANCE>"));
    ASSERT_FALSE(collection.empty()) << server->diagnostics();
    std::vector<std::string> members;
    for (const char* kind : {"left", "right"}) {
        const std::string filter = instanceNameIn(server->create(filterInstance(
            std::string("pair-") + kind,
            std::string("SELECT * FROM E2E_Alert WHERE Kind = '") + kind + "'")));
        ASSERT_FALSE(filter.empty());
        const std::string membership = server->create(
            "<INSTANCE CLASSNAME=\"CIM_MemberOfCollection\">" + reference("Collection", collection) +
            reference("Member", filter) + "</INSTANCE>");
        ASSERT_TRUE(succeeded(membership)) << membership;
        members.push_back(instanceNameIn(membership));
        members.push_back(filter);
    }
    const std::string destination =
        instanceNameIn(server->create(destinationInstance("pair", listener.url())));
    const std::string made = server->create(
        "<INSTANCE CLASSNAME=\"CIM_FilterCollectionSubscription\">" +
        reference("Filter", collection) + reference("Handler", destination) + "</INSTANCE>");
    ASSERT_TRUE(succeeded(made)) << made << server->diagnostics();
    EXPECT_TRUE(contains(instanceNameIn(made), "VANTOR_FilterCollectionSubscription"));

    ASSERT_TRUE(contains(server->raise(1, "left"), "<RETURNVALUE"));
    ASSERT_TRUE(contains(server->raise(2, "right"), "<RETURNVALUE"));
    const std::vector<std::string> bodies = listener.received(3);
    EXPECT_EQ("1,", alertsOf(bodies, "left")) << server->diagnostics();
    EXPECT_EQ("1,2,", alertsOf(bodies, "right"));

    // The member subscriptions are the collection subscription's: the
    // destination is free again once it goes.
    EXPECT_EQ(0u, errorOf(server->remove(destination)).find("1 Operation Failed."));
    EXPECT_TRUE(succeeded(server->remove(instanceNameIn(made)))) << server->diagnostics();
    EXPECT_FALSE(contains(server->enumerate("CIM_IndicationSubscription"), "pair-left"));
    EXPECT_TRUE(succeeded(server->remove(destination)));
    for (const std::string& member : members)
        EXPECT_TRUE(succeeded(server->remove(member))) << member;
    EXPECT_TRUE(succeeded(server->remove(collection)));
}

// Beside a healthy listener: a slow one, one that is down, and two that
// answer every export with a CIM error, one of whose subscriptions is
// deleted after its first export. The retries come at the shipped
// interval.
TEST_F(IsdEndToEnd, ASlowADownAndARefusingListenerLeaveAHealthyOneItsPace)
{
    Listener healthy;
    Listener slow("1");
    Listener refusing("0", "error");
    Listener dropped("0", "error");
    ASSERT_TRUE(healthy.ready && slow.ready && refusing.ready && dropped.ready);
    const std::string down = "http://127.0.0.1:" + std::to_string(servertest::freePort()) + "/";
    const std::string filter = instanceNameIn(
        server->create(filterInstance("fan", "SELECT * FROM E2E_Alert WHERE Kind = 'fan'")));
    ASSERT_FALSE(filter.empty()) << server->diagnostics();
    const std::pair<const char*, std::string> targets[] = {
        {"healthy", healthy.url()}, {"slow", slow.url()},       {"down", down},
        {"refusing", refusing.url()}, {"dropped", dropped.url()}};
    std::vector<std::string> destinations;
    std::vector<std::string> subscriptions;
    for (const auto& target : targets) {
        destinations.push_back(
            instanceNameIn(server->create(destinationInstance(target.first, target.second))));
        ASSERT_FALSE(destinations.back().empty()) << target.first;
        const std::string made = server->subscription(filter, destinations.back());
        ASSERT_TRUE(succeeded(made)) << target.first << made << server->diagnostics();
        subscriptions.push_back(instanceNameIn(made));
    }

    const auto raised = std::chrono::system_clock::now();
    ASSERT_TRUE(contains(server->raise(8, "fan"), "<RETURNVALUE")) << server->diagnostics();
    // Every alert reaches the healthy listener at once, and the slow one at
    // its pace; Host names the listener's port.
    EXPECT_EQ("1,2,3,4,5,6,7,8,", alertsOf(healthy.received(8, 20), "fan"))
        << server->diagnostics();
    ASSERT_EQ(8u, healthy.times().size());
    EXPECT_LT(healthy.times().back() - raised, std::chrono::seconds(10));
    EXPECT_EQ("127.0.0.1:" + std::to_string(healthy.port), healthy.firstHost());
    EXPECT_EQ("1,2,3,4,5,6,7,8,", alertsOf(slow.received(8, 40), "fan"));

    // A refused export waits for its retry, and the others for it.
    ASSERT_EQ(1u, dropped.received(1, 20).size());
    EXPECT_TRUE(succeeded(server->remove(subscriptions.back())));
    subscriptions.pop_back();
    const std::vector<std::string> refused = refusing.received(2, 60);
    ASSERT_EQ(2u, refused.size()) << server->diagnostics();
    EXPECT_EQ(alertsOf({refused[0]}, "fan"), alertsOf({refused[1]}, "fan"));
    const auto apart = refusing.times()[1] - refusing.times()[0];
    EXPECT_GE(apart, std::chrono::seconds(29));
    EXPECT_LT(apart, std::chrono::seconds(40));
    // The deleted subscription's retry ended with it.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(1u, dropped.count());
    EXPECT_EQ(2u, refusing.count());

    for (const std::string& subscription : subscriptions)
        EXPECT_TRUE(succeeded(server->remove(subscription)));
    for (const std::string& destination : destinations)
        EXPECT_TRUE(succeeded(server->remove(destination)));
    EXPECT_TRUE(succeeded(server->remove(filter)));
}

// A filter naming only SourceNamespaces, a session-based destination whose
// create answers and ends like any other and whose exports go over
// connections of their own, and the subscription read back.
TEST_F(IsdEndToEnd, SourceNamespacesASessionBasedDestinationAndTheSubscriptionReadBack)
{
    Listener listener;
    ASSERT_TRUE(listener.ready);
    const std::string filter = instanceNameIn(server->create(
        "<INSTANCE CLASSNAME=\"CIM_IndicationFilter\">" + text("Name", "spread") +
        text("Query", "SELECT * FROM E2E_Alert WHERE Kind = 'spread'") +
        text("QueryLanguage", "DMTF:CQL") +
        "<PROPERTY.ARRAY NAME=\"SourceNamespaces\" TYPE=\"string\"><VALUE.ARRAY>"
        "<VALUE>root/smise2e</VALUE></VALUE.ARRAY></PROPERTY.ARRAY></INSTANCE>"));
    ASSERT_FALSE(filter.empty()) << server->diagnostics();
    // IsSessionBased is the vendor class's.
    const auto asked = std::chrono::steady_clock::now();
    const std::string made = server->create(
        "<INSTANCE CLASSNAME=\"VANTOR_ListenerDestinationCIMXML\">" + text("Name", "session") +
        text("Destination", listener.url()) + number("PersistenceType", "uint16", 3) +
        "<PROPERTY NAME=\"IsSessionBased\" TYPE=\"boolean\"><VALUE>true</VALUE></PROPERTY>"
        "</INSTANCE>");
    ASSERT_TRUE(succeeded(made)) << made << server->diagnostics();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(20));
    const std::string destination = instanceNameIn(made);
    const std::string subscribed = server->subscription(filter, destination);
    ASSERT_TRUE(succeeded(subscribed)) << subscribed << server->diagnostics();
    const std::string subscription = instanceNameIn(subscribed);

    // Every datetime is null (no VALUE) or a DSP0004 datetime.
    const std::string got = server->get(subscription);
    ASSERT_TRUE(succeeded(got)) << got;
    static const std::regex property(
        "<PROPERTY NAME=\"([A-Za-z]+)\" TYPE=\"datetime\"[^>]*>(<VALUE>([^<]*)</VALUE>)?\\s*</PROPERTY>");
    static const std::regex datetime(
        "[0-9*]{14}\\.[0-9*]{6}[+-][0-9*]{3}|[0-9*]{8}[0-9*]{6}\\.[0-9*]{6}:000");
    int datetimes = 0;
    for (std::sregex_iterator m(got.begin(), got.end(), property), end; m != end; ++m) {
        ++datetimes;
        if ((*m)[2].matched) {
            EXPECT_TRUE(std::regex_match((*m)[3].str(), datetime)) << (*m)[0].str();
        }
    }
    EXPECT_GE(datetimes, 3) << got;
    EXPECT_EQ(std::string::npos, got.find("TYPE=\"datetime\"><VALUE></VALUE>")) << got;

    ASSERT_TRUE(contains(server->raise(2, "spread"), "<RETURNVALUE")) << server->diagnostics();
    EXPECT_EQ("1,2,", alertsOf(listener.received(2, 30), "spread")) << server->diagnostics();

    EXPECT_TRUE(succeeded(server->remove(subscription)));
    EXPECT_TRUE(succeeded(server->remove(destination)));
    EXPECT_TRUE(succeeded(server->remove(filter)));
}

// Last: it restarts the server.
TEST_F(IsdEndToEnd, ARestartRestoresAndDeliversAgain)
{
    Listener listener;
    ASSERT_TRUE(listener.ready);
    ASSERT_TRUE(succeeded(
        server->create(filterInstance("kept", "SELECT * FROM E2E_Alert WHERE Kind = 'kept'"))));
    ASSERT_TRUE(succeeded(server->create(destinationInstance("kept", listener.url()))));
    const std::string filterName = instanceNameIn(server->enumerate("CIM_IndicationFilter"));
    const std::string destinationName =
        instanceNameIn(server->enumerate("CIM_ListenerDestinationCIMXML"));
    ASSERT_TRUE(succeeded(server->subscription(filterName, destinationName)))
        << server->diagnostics();

    ASSERT_EQ(4, server->stop());
    server->start();
    ASSERT_TRUE(server->started) << server->diagnostics();
    EXPECT_TRUE(contains(server->enumerate("CIM_IndicationFilter"), "kept"));
    EXPECT_TRUE(contains(server->enumerate("CIM_ListenerDestinationCIMXML"), listener.url()));
    EXPECT_TRUE(
        contains(server->enumerate("CIM_IndicationSubscription"), "VANTOR_IndicationSubscription"));
    ASSERT_TRUE(contains(server->raise(2, "kept"), "<RETURNVALUE")) << server->diagnostics();
    EXPECT_EQ("1,2,", alertsOf(listener.received(2), "kept")) << server->diagnostics();

    // A start without the alerts' provider cannot make the filter or its
    // subscription again, and deletes neither: with the provider back,
    // they are there and deliver.
    const std::string alerts = server->dir() + "/prg/SmisE2eAlerts_prg.xml";
    ASSERT_EQ(0, rename(alerts.c_str(), (alerts + ".away").c_str()));
    ASSERT_EQ(4, server->stop());
    server->start();
    ASSERT_TRUE(server->started) << server->diagnostics();
    EXPECT_FALSE(contains(server->enumerate("CIM_IndicationSubscription"), "<INSTANCE "));
    ASSERT_EQ(4, server->stop());
    ASSERT_EQ(0, rename((alerts + ".away").c_str(), alerts.c_str()));
    server->start();
    ASSERT_TRUE(server->started) << server->diagnostics();
    EXPECT_TRUE(contains(server->enumerate("CIM_IndicationFilter"), "kept"));
    EXPECT_TRUE(
        contains(server->enumerate("CIM_IndicationSubscription"), "VANTOR_IndicationSubscription"))
        << server->diagnostics();
    ASSERT_TRUE(contains(server->raise(1, "kept"), "<RETURNVALUE")) << server->diagnostics();
    EXPECT_EQ("1,1,2,", alertsOf(listener.received(3), "kept")) << server->diagnostics();
}

// The lines of a log that hold text.
std::vector<std::string> linesWith(const std::string& log, const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (contains(line, text))
            lines.push_back(line);
    }
    return lines;
}

// How often what stands in text.
size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The subscriptions as pywbem lists them, one line each (the keys, then the
// properties), or the exception that stopped it.
std::string pywbemSubscriptions(const SubscriptionServer& server)
{
    const std::string path = pywbemtest::pythonPath();
    if (path.empty())
        return "pywbem not at hand";
    return pywbemtest::instances(path, server.httpPort, "admin", AdminPassword, "interop",
                                 "CIM_IndicationSubscription");
}

// A datetime is taken as DSP0004 gives it: a SubscriptionStartTime whose
// asterisks break the rule, or of the year 0000, is refused in words that
// name it, and pywbem still lists the subscriptions. One that an earlier
// run stored (here written into the store by hand) stops no listing: the
// start that finds it logs it once, naming the instance, and the
// subscription lists with the property NULL, valid for every client,
// pywbem among them; the stored record stays byte for byte as it was, so
// every start tells it again, once.
TEST(IsdStoredDatetimes, ADatetimeNoClientCanReadIsRefusedAndOneStoredIsRestoredAsNull)
{
    SubscriptionServer own;
    ASSERT_EQ(0, own.accountStatus) << own.diagnostics();
    ASSERT_TRUE(own.started) << own.diagnostics();
    const std::string asterisks = "asterisks stand only for whole fields (or the last digits of the microseconds), "
                                  "in one run that ends with the microseconds";
    const struct {
        const char* text;
        std::string rule;
    } unreadable[] = {
        {"2026****030405.000000+000", asterisks},
        {"20260102030405.000000+***", "the offset from UTC has no asterisks"},
        {"00000102030405.000000+000", "there is no year 0000"},
    };
    // Each stored form under a subscription of its own, made with a start
    // time of its own that the store's record is then edited from.
    struct Stored {
        const char* text;
        std::string rule;
        std::string made;  // the start time it was made with
        std::string record;
        std::string content;
    };
    std::vector<Stored> stored = {{unreadable[0].text, unreadable[0].rule, "20260102030405.000000+000", "", ""},
                                  {unreadable[2].text, unreadable[2].rule, "20260102030406.000000+000", "", ""}};
    std::vector<std::pair<std::string, std::string>> ends;
    for (const Stored& s : stored) {
        const std::string name = "dated" + s.made.substr(13, 1);
        const std::string filter = own.create(filterInstance(name, "SELECT * FROM E2E_Alert"));
        const std::string destination = own.create(destinationInstance(name, "http://127.0.0.1:9/"));
        ASSERT_TRUE(succeeded(filter) && succeeded(destination)) << filter << destination;
        ends.push_back({instanceNameIn(filter), instanceNameIn(destination)});
    }
    auto subscribe = [&](size_t pair, const std::string& start) {
        return own.create("<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">" +
                          reference("Filter", ends[pair].first) + reference("Handler", ends[pair].second) +
                          text("SubscriptionStartTime", start) + "</INSTANCE>");
    };
    const std::string takes = "; it takes a date and time such as 20240131120000.000000+000, or an interval such as "
                              "00000001020304.000000:000 (datetime).";
    for (const auto& u : unreadable) {
        SCOPED_TRACE(u.text);
        EXPECT_EQ("4 Property &apos;SubscriptionStartTime&apos; cannot take &quot;" + std::string(u.text) +
                      "&quot;: " + u.rule + takes,
                  errorOf(subscribe(0, u.text)));
    }
    EXPECT_FALSE(contains(own.enumerate("CIM_IndicationSubscription"), "<INSTANCE "));
    EXPECT_EQ("", pywbemSubscriptions(own));
    for (size_t i = 0; i < stored.size(); ++i)
        ASSERT_TRUE(succeeded(subscribe(i, stored[i].made))) << own.diagnostics();

    // What an earlier run stored, written into the store while it is down.
    ASSERT_EQ(4, own.stop());
    for (Stored& s : stored) {
        SCOPED_TRACE(s.text);
        const std::string made = std::string(s.made).replace(14, 1, "\\.");
        const std::string edited = servertest::run(
            "grep -rl " + quoted(made) + " " + quoted(own.dir()) + " --include='*.xml' | grep -v '/logs/' | "
            "xargs -r sed -i " + quoted("s/" + made + "/" + s.text + "/g") + " && grep -rlF " + quoted(s.text) + " " +
            quoted(own.dir()) + " --include='*.xml' | grep -v '/logs/'");
        ASSERT_EQ(1, std::count(edited.begin(), edited.end(), '\n')) << edited << own.diagnostics();
        s.record = edited.substr(0, edited.size() - 1);
        s.content = wxn_test::readFile(s.record);
        ASSERT_TRUE(contains(s.content, s.text)) << s.content;
    }
    own.start();
    ASSERT_TRUE(own.started) << own.diagnostics();
    const std::string listed = own.enumerate("CIM_IndicationSubscription");
    EXPECT_EQ(2u, occurrences(listed, "<INSTANCE CLASSNAME=\"VANTOR_IndicationSubscription\"")) << listed;
    EXPECT_EQ(2u, occurrences(listed, "<PROPERTY NAME=\"SubscriptionStartTime\" TYPE=\"datetime\"></PROPERTY>") +
                      occurrences(listed, "<PROPERTY NAME=\"SubscriptionStartTime\" TYPE=\"datetime\"/>"))
        << listed;
    for (const Stored& s : stored)
        EXPECT_FALSE(contains(listed, s.text)) << listed;
    const std::string byPywbem = pywbemSubscriptions(own);
    EXPECT_EQ(2u, occurrences(byPywbem, "\n")) << byPywbem;
    EXPECT_EQ(2u, occurrences(byPywbem, " SubscriptionStartTime=None ")) << byPywbem;
    own.enumerate("CIM_IndicationSubscription");
    const std::vector<std::string> told =
        linesWith(servertest::serverLog(own.dir()), "which no client can read");
    ASSERT_EQ(stored.size(), told.size()) << testing::PrintToString(told) << own.diagnostics();
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.text);
        const auto line = std::find_if(told.begin(), told.end(), [&](const std::string& t) {
            return contains(t, " holds the datetime SubscriptionStartTime=\"" + std::string(s.text) + "\" (" +
                                   s.rule + "), which no client can read; it is restored as NULL.");
        });
        ASSERT_NE(told.end(), line) << testing::PrintToString(told);
        EXPECT_TRUE(contains(*line, "The stored instance //localhost/interop:vantor_indicationsubscription.Filter="))
            << *line;
        EXPECT_EQ(s.content, wxn_test::readFile(s.record));
    }
    ASSERT_EQ(4, own.stop());
    own.start();
    ASSERT_TRUE(own.started) << own.diagnostics();
    EXPECT_EQ(2u, occurrences(own.enumerate("CIM_IndicationSubscription"), "<INSTANCE CLASSNAME=\"VANTOR_IndicationSubscription\""));
    EXPECT_EQ(stored.size(), linesWith(servertest::serverLog(own.dir()), "which no client can read").size())
        << own.diagnostics();
    for (const Stored& s : stored)
        EXPECT_EQ(s.content, wxn_test::readFile(s.record));
    for (const std::string& verdict : own.invalidAnswers)
        ADD_FAILURE() << "answer not valid against the DTD: " << verdict;
    EXPECT_EQ(4, own.stop());
}

// wbemcli as the administrator with the given arguments, a path's "{url}"
// made the server's; the lines it printed, sorted, each a path as a
// command takes it ("/interop:...") where it printed one.
std::vector<std::string> wbemcliLines(const SubscriptionServer& server, std::vector<std::string> args)
{
    std::vector<std::string> argv = {"/usr/bin/wbemcli"};
    const std::string url = "http://admin:" + std::string(AdminPassword) + "@127.0.0.1:" +
                            std::to_string(server.httpPort);
    for (std::string& a : args) {
        const size_t at = a.find("{url}");
        if (at != std::string::npos)
            a.replace(at, 5, url);
        argv.push_back(a);
    }
    const wxn_test::ChildResult r = wxn_test::runChild(argv, server.dir(), {}, 60);
    std::vector<std::string> lines;
    std::istringstream in(r.out + r.err);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const size_t slash = line.find("/interop:");
        lines.push_back(slash == std::string::npos ? line : line.substr(slash));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(IsdEndToEnd, TheIndicationServiceShowsEveryAssociationWithoutAResultClass)
{
    const std::vector<std::string> services = wbemcliLines(*server, {"ein", "{url}/interop:VANTOR_IndicationService"});
    ASSERT_EQ(1u, services.size()) << testing::PrintToString(services);
    const std::string service = "{url}" + services[0];
    // The system hosts the service once the server profile's polling found it.
    std::vector<std::string> hosted;
    for (int i = 0; i < 120 && hosted.empty(); ++i) {
        hosted = wbemcliLines(*server, {"rin", "-arc", "CIM_HostedService", service});
        if (hosted.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_EQ(1u, hosted.size()) << testing::PrintToString(hosted);
    EXPECT_TRUE(contains(hosted[0], "/interop:QUMO_HostedService.")) << hosted[0];

    // Without a result class: every association of the service, each once,
    // as the result classes name them one by one.
    std::vector<std::string> expected;
    for (const char* cls : {"CIM_HostedService", "CIM_ElementCapabilities", "CIM_ElementSettingData",
                            "CIM_ElementConformsToProfile", "CIM_ServiceAffectsElement"}) {
        const std::vector<std::string> some = wbemcliLines(*server, {"rin", "-arc", cls, service});
        expected.insert(expected.end(), some.begin(), some.end());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, wbemcliLines(*server, {"rin", service}));
    EXPECT_GE(expected.size(), 4u) << testing::PrintToString(expected);

    // The same for the far ends.
    std::vector<std::string> far;
    for (const char* cls : {"CIM_HostedService", "CIM_ElementCapabilities", "CIM_ElementSettingData",
                            "CIM_ElementConformsToProfile", "CIM_ServiceAffectsElement"}) {
        const std::vector<std::string> some = wbemcliLines(*server, {"ain", "-ac", cls, service});
        far.insert(far.end(), some.begin(), some.end());
    }
    std::sort(far.begin(), far.end());
    EXPECT_EQ(far, wbemcliLines(*server, {"ain", service}));
}

TEST_F(IsdEndToEnd, TheIndicationsProfileConformsThroughTheIndicationService)
{
    const std::vector<std::string> services = wbemcliLines(*server, {"ein", "{url}/interop:VANTOR_IndicationService"});
    ASSERT_EQ(1u, services.size()) << testing::PrintToString(services);
    // The server profile's polling registers the profile and its link; a
    // loaded machine may take a while to get there.
    std::string profile;
    std::vector<std::string> central;
    for (int i = 0; i < 120 && central.empty(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const std::string& line : wbemcliLines(*server, {"ein", "{url}/interop:CIM_RegisteredProfile"})) {
            if (contains(line, "DMTF Indications profile"))
                profile = line;
        }
        if (!profile.empty())
            central = wbemcliLines(*server, {"ain", "-ac", "CIM_ElementConformsToProfile", "{url}" + profile});
    }
    ASSERT_FALSE(profile.empty());
    // DSP1033: from the registered profile to its central instance, and back.
    EXPECT_EQ(services, central);
    const std::vector<std::string> standards =
        wbemcliLines(*server, {"ain", "-ac", "CIM_ElementConformsToProfile", "{url}" + services[0]});
    EXPECT_NE(standards.end(), std::find(standards.begin(), standards.end(), profile))
        << testing::PrintToString(standards);
}

// The PROPERTY or PROPERTY.ARRAY element of the named property in a class
// answer, start tag to end tag; empty when there is none.
std::string propertyElement(const std::string& body, const std::string& name)
{
    for (const char* element : {"PROPERTY", "PROPERTY.ARRAY"}) {
        const std::string open = std::string("<") + element + " NAME=\"" + name + "\"";
        const size_t at = body.find(open);
        if (at == std::string::npos)
            continue;
        const std::string close = std::string("</") + element + ">";
        const size_t end = body.find(close, at);
        return end == std::string::npos ? std::string() : body.substr(at, end + close.size() - at);
    }
    return std::string();
}

std::string valueArray(const std::vector<std::string>& values)
{
    std::string text = "<VALUE.ARRAY>\n";
    for (const std::string& v : values)
        text += "<VALUE>" + v + "</VALUE>\n";
    return text + "</VALUE.ARRAY>\n";
}

TEST_F(IsdEndToEnd, InteropClassesCarryTheValueMapsOfTheirEnumeratedProperties)
{
    struct Case {
        const char* cls;
        const char* property;
        const char* head;  // the element's start tag, after its NAME
        std::vector<std::string> valueMap;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"CIM_RegisteredProfile", "RegisteredOrganization",
         " TYPE=\"uint16\" PROPAGATED=\"false\" CLASSORIGIN=\"CIM_RegisteredProfile\">",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
         {"Other", "DMTF", "CompTIA", "Consortium for Service Innovation", "FAST", "GGF", "INTAP",
          "itSMF", "NAC", "Northwest Energy Efficiency Alliance", "SNIA", "Sun Microsystems, Inc."}},
        {"CIM_RegisteredProfile", "AdvertiseTypes",
         " TYPE=\"uint16\" PROPAGATED=\"false\" CLASSORIGIN=\"CIM_RegisteredProfile\">",
         {"1", "2", "3"},
         {"Other", "Not Advertised", "SLP"}},
        {"CIM_IndicationSubscription", "SubscriptionState",
         " TYPE=\"uint16\" PROPAGATED=\"true\" CLASSORIGIN=\"CIM_AbstractIndicationSubscription\">",
         {"0", "1", "2", "3", "4"},
         {"Unknown", "Other", "Enabled", "Enabled Degraded", "Disabled"}},
        {"CIM_ListenerDestinationCIMXML", "PersistenceType",
         " TYPE=\"uint16\" PROPAGATED=\"true\" CLASSORIGIN=\"CIM_ListenerDestination\">",
         {"1", "2", "3"},
         {"Other", "Permanent", "Transient"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.property);
        const std::string body = server->intrinsic(
            "GetClass", "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"" + std::string(c.cls) +
                            "\"/></IPARAMVALUE><IPARAMVALUE NAME=\"LocalOnly\"><VALUE>FALSE</VALUE>"
                            "</IPARAMVALUE><IPARAMVALUE NAME=\"IncludeClassOrigin\"><VALUE>TRUE"
                            "</VALUE></IPARAMVALUE>");
        const std::string found = propertyElement(body, c.property);
        const bool array = found.rfind("<PROPERTY.ARRAY", 0) == 0;
        const std::string tag = array ? "PROPERTY.ARRAY" : "PROPERTY";
        const std::string propagated =
            std::string(c.head).find("PROPAGATED=\"true\"") != std::string::npos ? "true" : "false";
        const std::string expected =
            "<" + tag + " NAME=\"" + c.property + "\"" + c.head + "\n"
            "<QUALIFIER NAME=\"ValueMap\" TYPE=\"string\" PROPAGATED=\"" +
            propagated +
            "\" OVERRIDABLE=\"true\" TOSUBCLASS=\"true\" TRANSLATABLE=\"false\" >\n" +
            valueArray(c.valueMap) +
            "</QUALIFIER>\n"
            "<QUALIFIER NAME=\"Values\" TYPE=\"string\" PROPAGATED=\"" +
            propagated +
            "\" OVERRIDABLE=\"true\" TOSUBCLASS=\"true\" TRANSLATABLE=\"true\" >\n" +
            valueArray(c.values) + "</QUALIFIER>\n</" + tag + ">";
        EXPECT_EQ(expected, found) << body;
    }
}

}  // namespace

// A repository that holds five objects.
class IsdFullRepository : public ServerSuite<5> {};

// The ERROR element of an answer, whole.
std::string errorElementOf(const std::string& answer)
{
    const size_t begin = answer.find("<ERROR");
    if (begin == std::string::npos)
        return "none: " + answer;
    return answer.substr(begin, answer.find("/>", begin) + 2 - begin);
}

// Waits until the server takes connections and authenticates the
// administrator (before that a request is refused without a CIM answer),
// within the bound a start has (servertest::startedUp): a busy machine may
// take most of it.
bool authenticates(int port)
{
    return cimomtest::waitUntil(
        [&] {
            const std::string status = servertest::run(
                "curl -s -o /dev/null -w '%{http_code}' --max-time 10 -u " +
                quoted(std::string("admin:") + AdminPassword) + " http://127.0.0.1:" +
                std::to_string(port) + "/cimom");
            return status != "000" && status != "401";
        },
        120);
}

// The Name keys of the instances of a class, in order.
std::string namesOf(const std::string& answer)
{
    std::vector<std::string> names;
    static const std::regex re("<KEYBINDING NAME=\"(Name|InstanceID)\"><KEYVALUE[^>]*>([^<]*)<");
    for (std::sregex_iterator it(answer.begin(), answer.end(), re), end; it != end; ++it)
        names.push_back((*it)[2].str());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string text;
    for (const std::string& n : names)
        text += n + ",";
    return text;
}

// Every creation the full repository cannot hold is refused with 27 naming
// it, before and after a restart (whose first creation looks the server's
// system up again); nothing refused stays; a removal makes room again.
TEST_F(IsdFullRepository, EveryCreationIsRefusedAsServerLimitNamingTheFullRepository)
{
    auto collection = [](const std::string& id) {
        return "<INSTANCE CLASSNAME=\"CIM_FilterCollection\">" + text("InstanceID", id) +
               text("CollectionName", id) + "</INSTANCE>";
    };
    auto membership = [](const std::string& coll, const std::string& member) {
        return "<INSTANCE CLASSNAME=\"CIM_MemberOfCollection\">" + reference("Collection", coll) +
               reference("Member", member) + "</INSTANCE>";
    };
    const std::string f0 = instanceNameIn(server->create(filterInstance("f0", "SELECT * FROM E2E_Alert")));
    const std::string f1 = instanceNameIn(server->create(filterInstance("f1", "SELECT * FROM E2E_Alert")));
    const std::string d0 = instanceNameIn(server->create(destinationInstance("d0", "http://127.0.0.1:9/")));
    const std::string c0 = instanceNameIn(server->create(collection("isd:c0")));
    const std::string m0 = server->create(membership(c0, f0));
    ASSERT_FALSE(f0.empty() || f1.empty() || d0.empty() || c0.empty()) << server->diagnostics();
    ASSERT_TRUE(succeeded(m0)) << m0;

    const std::string full =
        "<ERROR CODE=\"27\" DESCRIPTION=\"The CIM Server has failed the operation based upon "
        "exceeding server limits. (Repository full: Repository.addInstance failed with return "
        "code=3)\"/>";
    const struct {
        const char* name;
        std::string instance;
    } cases[] = {
        {"filter", filterInstance("f2", "SELECT * FROM E2E_Alert")},
        {"destination", destinationInstance("d1", "http://127.0.0.1:9/")},
        {"collection", collection("isd:c1")},
        {"membership", membership(c0, f1)},
        {"subscription", "<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">" +
                             reference("Filter", f0) + reference("Handler", d0) + "</INSTANCE>"},
        {"collection subscription",
         "<INSTANCE CLASSNAME=\"CIM_FilterCollectionSubscription\">" + reference("Filter", c0) +
             reference("Handler", d0) + "</INSTANCE>"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases)
            EXPECT_EQ(full, errorElementOf(server->create(c.instance)))
                << c.name << " round " << round << server->diagnostics();
        EXPECT_EQ("f0,f1,", namesOf(server->enumerate("CIM_IndicationFilter")));
        EXPECT_EQ("d0,", namesOf(server->enumerate("CIM_ListenerDestinationCIMXML")));
        EXPECT_EQ("isd:c0,", namesOf(server->enumerate("CIM_FilterCollection")));
        EXPECT_EQ("", namesOf(server->enumerate("CIM_IndicationSubscription")));
        EXPECT_EQ("", namesOf(server->enumerate("CIM_FilterCollectionSubscription")));
        // What is stored comes back after a restart, and the repository is
        // as full as before.
        ASSERT_EQ(4, server->stop());
        server->start();
        ASSERT_TRUE(server->started) << server->diagnostics();
    }
    // Creations sent as soon as a restarting server authenticates, before
    // its providers have started, get the same answer.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(4, server->stop());
        std::vector<std::string> answers(3);
        std::vector<std::thread> clients;
        for (size_t n = 0; n < answers.size(); ++n)
            clients.emplace_back([&, n] {
                answers[n] = authenticates(server->httpPort) ? server->create(cases[n].instance)
                                                             : std::string("never authenticated");
            });
        server->start();
        for (std::thread& client : clients)
            client.join();
        ASSERT_TRUE(server->started) << server->diagnostics();
        for (size_t n = 0; n < answers.size(); ++n)
            EXPECT_EQ(full, errorElementOf(answers[n]))
                << cases[n].name << " at start " << round << server->diagnostics();
    }
    EXPECT_TRUE(succeeded(server->remove(instanceNameIn(m0)))) << server->diagnostics();
    const std::string made = server->create(filterInstance("f2", "SELECT * FROM E2E_Alert"));
    EXPECT_TRUE(succeeded(made)) << made;
    EXPECT_EQ(full, errorElementOf(server->create(destinationInstance("d1", "http://127.0.0.1:9/"))));
}
