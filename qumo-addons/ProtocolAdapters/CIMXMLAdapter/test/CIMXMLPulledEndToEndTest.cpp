// Pulled enumerations against the real program qumo with the CIM-XML
// adapter and the adapter's test provider, with curl and CIM-XML request
// documents: the pulled request vectors each get a well-formed answer;
// instances, paths, references, associators and query results are opened,
// pulled in batches of several sizes and closed; the Open's DeepInheritance
// and IncludeClassOrigin hold on every Pull; expired, foreign, closed and
// mismatched contexts are refused, as are the contexts of another account;
// Opens are refused with their own status (a time-out of 0, the session
// limit, a failed query, an unknown class or namespace, a count that is no
// uint32, told in words).
// Authentication is on, as shipped. Every answer validates against the
// DSP0203 DTD.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::quoted;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-pulled-e2e";
const char User[] = "cxpuller";
const char UserPassword[] = "Cx-Pu11er-pass";
const char Other[] = "cxother";
const char OtherPassword[] = "Cx-0ther-pass";

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

std::string dtdFile()
{
    return sourceDir() + "/../shared/testdata/cimxml/dtd/DSP0203_2.4.0.dtd";
}

std::string vectorDir()
{
    return sourceDir() + "/../shared/testdata/cimxml/vectors";
}

// A server with the adapter and the test provider; with authentication on,
// two accounts that may use every class of the provider.
class PulledServer {
public:
    explicit PulledServer(bool authentication, const std::string& moreQumoSettings = "")
    {
        port = servertest::freePort();
        servertest::Options options;
        options.authentication = authentication;
        options.moreQumoSettings = moreQumoSettings;
        options.adminPassword = AdminPassword;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, port, options);
        servertest::useBuiltPlugins(_conf, dir, "cimxml_adapter");
        std::string objects;
        for (const char* cls :
             {"CX_Widget", "CX_SpecialWidget", "CX_Gadget", "CX_WidgetGadget", "CX_Flaky"})
            objects +=
                std::string("<Object Name=\"") + cls + "\"><Role Name=\"administrator\"/></Object>";
        cimomtest::writeFile(_conf + "/SecurityPlugin_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
                             "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/></Method>"
                             "</Authorization><Authorization nameSpace=\"root/cxtest\">" +
                                 objects + "</Authorization></Roles>");
        cimomtest::writeFile(
            dir + "/prg/CxTestProvider_prg.xml",
            wxn_test::readFile(sourceDir() +
                               "/qumo-addons/ProtocolAdapters/CIMXMLAdapter/test/provider/"
                               "CxTestProvider_prg.xml"));
        accountStatus = !authentication ? 0
                                        : servertest::createAccount(_conf, dir, AdminPassword, User,
                                                                    UserPassword, "administrator");
        if (accountStatus == 0 && authentication)
            accountStatus = servertest::createAccount(_conf, dir, AdminPassword, Other,
                                                      OtherPassword, "administrator");
        if (accountStatus == 0) {
            _server.reset(new Server(_conf, dir));
            started = servertest::startedUp(*_server, dir);
        }
    }
    ~PulledServer()
    {
        if (_server)
            _server->terminate();
    }

    std::string dir() const { return _scratch.path(); }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + serverLog(dir()) +
               servertest::accountOutput(dir());
    }
    int stop() { return _server ? _server->terminate() : -1; }

    // Posts a request document; the HTTP status (0: no answer) and the body.
    int post(const std::string& document, const std::string& method, std::string& body,
             const char* user = User, const char* password = UserPassword,
             const std::string& nameSpace = "root%2Fcxtest") const
    {
        const std::string request = dir() + "/request.xml";
        const std::string answer = dir() + "/answer.body";
        cimomtest::writeFile(request, document);
        std::remove(answer.c_str());
        std::string command = "timeout 60 curl -s --max-time 30 -u " +
                              quoted(std::string(user) + ":" + password) +
                              " -H 'Content-Type: application/xml; charset=\"utf-8\"'"
                              " -H 'CIMOperation: MethodCall' -o " +
                              quoted(answer) + " -w '%{http_code}'";
        if (!method.empty())
            command += " -H " + quoted("CIMMethod: " + method) + " -H " +
                       quoted("CIMObject: " + nameSpace);
        command += " --data-binary @" + quoted(request) + " " +
                   quoted("http://127.0.0.1:" + std::to_string(port) + "/cimom") + " 2>/dev/null";
        const int code = atoi(servertest::run(command).c_str());
        body = wxn_test::readFile(answer);
        return code;
    }

    // xmllint's verdict on an answer: empty when it validates.
    std::string validate(const std::string& document) const
    {
        const std::string file = dir() + "/answer.xml";
        cimomtest::writeFile(file, document);
        if (!wxntest::needSharedData(dtdFile()))
            return std::string();
        int status = -1;
        const std::string out =
            servertest::run("timeout 60 xmllint --noout --dtdvalid " + quoted(dtdFile()) + " " +
                                quoted(file) + " 2>&1",
                            &status);
        return status == 0 ? std::string() : out + "\n" + document;
    }

    int port = 0;
    int accountStatus = -1;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<Server> _server;
};

std::string iparam(const std::string& name, const std::string& content)
{
    return "<IPARAMVALUE NAME=\"" + name + "\">" + content + "</IPARAMVALUE>";
}

std::string value(const std::string& text)
{
    return "<VALUE>" + text + "</VALUE>";
}

// The call in root/<leaf>.
std::string intrinsicCall(const std::string& method, const std::string& params,
                          const std::string& leaf = "cxtest")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" "
           "DTDVERSION=\"2.0\"><MESSAGE ID=\"29\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>"
           "<IMETHODCALL NAME=\"" +
           method + "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"" + leaf +
           "\"/></LOCALNAMESPACEPATH>" + params + "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
}

std::string widgetSource()
{
    return iparam("InstanceName",
                  "<INSTANCENAME CLASSNAME=\"CX_Widget\"><KEYBINDING NAME=\"Id\"><KEYVALUE "
                  "VALUETYPE=\"string\">w1</KEYVALUE></KEYBINDING></INSTANCENAME>");
}

std::string nothingSource()
{
    return iparam("InstanceName",
                  "<INSTANCENAME CLASSNAME=\"CX_Nothing\"><KEYBINDING NAME=\"Id\"><KEYVALUE "
                  "VALUETYPE=\"string\">w1</KEYVALUE></KEYBINDING></INSTANCENAME>");
}

std::string className(const char* name)
{
    return iparam("ClassName", "<CLASSNAME NAME=\"" + std::string(name) + "\"/>");
}

std::string maxCount(unsigned int n)
{
    return iparam("MaxObjectCount", value(std::to_string(n)));
}

// What one answer carried.
struct Answer {
    int code = 0;
    std::string body;
    std::string error;  // the ERROR element's CODE, "" for none
    std::string context;
    bool endOfSequence = false;
    int results = 0;
    std::string ids;  // the Id values of results that carry one, in order
};

// Sends one call; every answer must validate against the DTD.
Answer send(const PulledServer& server, const std::string& method, const std::string& params,
            const char* user = User, const char* password = UserPassword,
            const std::string& leaf = "cxtest")
{
    Answer a;
    a.code = server.post(intrinsicCall(method, params, leaf), method, a.body, user, password,
                         "root%2F" + leaf);
    EXPECT_EQ(a.code, 200) << method << "\n" << a.body;
    EXPECT_EQ("", server.validate(a.body)) << method;
    std::smatch m;
    static const std::regex error("<ERROR CODE=\"([0-9]+)\"");
    if (std::regex_search(a.body, m, error))
        a.error = m[1].str();
    static const std::regex context(
        "<PARAMVALUE NAME=\"EnumerationContext\" PARAMTYPE=\"string\">\\s*<VALUE>([^<]*)</VALUE>");
    if (std::regex_search(a.body, m, context))
        a.context = m[1].str();
    a.endOfSequence = contains(a.body, "<VALUE>TRUE</VALUE>\n</PARAMVALUE>\n</IMETHODRESPONSE>");
    // Results are the elements directly inside IRETURNVALUE; the paths
    // that a reference key holds are no results.
    static const std::regex tag(
        "<(/?)(VALUE\\.REFERENCE|VALUE\\.INSTANCEWITHPATH|INSTANCEPATH|"
        "INSTANCE)[ >]");
    int inReference = 0;
    int inResult = 0;
    for (std::sregex_iterator it(a.body.begin(), a.body.end(), tag), end; it != end; ++it) {
        const bool closing = (*it)[1].matched && (*it)[1].length() != 0;
        const std::string name = (*it)[2].str();
        if (name == "VALUE.REFERENCE") {
            inReference += closing ? -1 : 1;
        } else if (inReference == 0) {
            if (!closing && inResult == 0)
                ++a.results;
            inResult += closing ? -1 : 1;
        }
    }
    static const std::regex id("NAME=\"Id\"[^>]*>\\s*<(?:VALUE|KEYVALUE[^>]*)>([^<]*)<");
    std::vector<std::string> seen;
    for (std::sregex_iterator it(a.body.begin(), a.body.end(), id), end; it != end; ++it)
        if (seen.empty() || seen.back() != (*it)[1].str())
            seen.push_back((*it)[1].str());
    for (const std::string& s : seen)
        a.ids += (a.ids.empty() ? "" : ",") + s;
    return a;
}

std::string sortedIds(const std::string& ids)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : ids + ",") {
        if (c != ',') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ",") + p;
    return out;
}

std::vector<std::string> pulledVectors()
{
    std::vector<std::string> names;
    DIR* d = opendir(vectorDir().c_str());
    if (d == nullptr)
        return names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const std::string suffix = ".request.xml";
        const bool pulled = name.rfind("open", 0) == 0 || name.rfind("pull", 0) == 0 ||
                            name.rfind("closeenumeration", 0) == 0;
        if (pulled && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CIMXMLPulledEndToEnd, PulledRequestVectorsGetWellFormedAnswers)
{
    PulledServer server(true);
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    if (!wxntest::needSharedData(vectorDir()))
        return;
    const std::vector<std::string> vectors = pulledVectors();
    ASSERT_GT(vectors.size(), 40u);
    static const std::regex call("<IMETHODCALL\\s+NAME\\s*=\\s*\"([^\"]*)\"");
    for (const std::string& name : vectors) {
        const std::string document = wxn_test::readFile(vectorDir() + "/" + name);
        std::smatch m;
        const std::string method =
            std::regex_search(document, m, call) ? m[1].str() : std::string();
        std::string body;
        const int code = server.post(document, method, body);
        // A result or a CIM error, never a server failure or a dropped
        // connection.
        EXPECT_NE(0, code) << name << ": no answer";
        EXPECT_NE(500, code) << name << "\n" << body;
        if (code == 200) {
            EXPECT_EQ("", server.validate(body)) << name;
            EXPECT_TRUE(contains(body, "<IMETHODRESPONSE NAME=\"" + method + "\"")) << name << body;
        } else {
            EXPECT_TRUE(code >= 400 && code < 500) << name << ": " << code;
        }
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(CIMXMLPulledEndToEnd, EveryFamilyIsOpenedPulledInBatchesAndClosed)
{
    PulledServer server(true);
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string query = iparam("FilterQuery", value("SELECT * FROM CX_Widget")) +
                              iparam("FilterQueryLanguage", value("DMTF:CQL"));
    const struct {
        const char* open;
        std::string params;
        const char* pull;
        int total;
        const char* ids;  // sorted; "" where the results carry no Id
    } families[] = {
        {"OpenEnumerateInstances", className("CX_Widget"), "PullInstancesWithPath", 4,
         "s1,w1,w2,w3"},
        {"OpenEnumerateInstancePaths", className("CX_Widget"), "PullInstancePaths", 4,
         "s1,w1,w2,w3"},
        {"OpenReferenceInstances", widgetSource(), "PullInstancesWithPath", 2, ""},
        {"OpenReferenceInstancePaths", widgetSource(), "PullInstancePaths", 2, ""},
        {"OpenAssociatorInstances", widgetSource(), "PullInstancesWithPath", 2, "g1,g2"},
        {"OpenAssociatorInstancePaths", widgetSource(), "PullInstancePaths", 2, "g1,g2"},
        {"OpenQueryInstances", query, "PullInstances", 4, "s1,w1,w2,w3"},
    };
    // One at a time, a size that divides both totals and one that divides
    // neither; a Pull of 0 first.
    for (const auto& f : families) {
        for (unsigned int size : {1u, 2u, 3u}) {
            const std::string what = std::string(f.open) + " by " + std::to_string(size);
            Answer a = send(server, f.open, f.params + maxCount(size));
            ASSERT_EQ("", a.error) << what << "\n" << a.body << server.diagnostics();
            int results = a.results;
            std::string ids = a.ids;
            EXPECT_EQ(a.results, std::min<int>(size, f.total)) << what;
            const std::string context = a.context;
            if (!a.endOfSequence) {
                const Answer none = send(
                    server, f.pull, iparam("EnumerationContext", value(context)) + maxCount(0));
                EXPECT_EQ(0, none.results) << what;
                EXPECT_FALSE(none.endOfSequence) << what;
            }
            for (int i = 0; i < 10 && !a.endOfSequence; ++i) {
                a = send(server, f.pull,
                         iparam("EnumerationContext", value(context)) + maxCount(size));
                ASSERT_EQ("", a.error) << what << "\n" << a.body;
                EXPECT_EQ(context, a.context) << what;
                EXPECT_LE(a.results, static_cast<int>(size)) << what;
                results += a.results;
                ids += (ids.empty() || a.ids.empty() ? "" : ",") + a.ids;
            }
            EXPECT_TRUE(a.endOfSequence) << what;
            EXPECT_EQ(f.total, results) << what;
            if (*f.ids != '\0') {
                EXPECT_EQ(f.ids, sortedIds(ids)) << what;
            }
            // Ended: its context names nothing any more.
            EXPECT_EQ("21", send(server, f.pull,
                                 iparam("EnumerationContext", value(context)) + maxCount(1))
                                .error)
                << what;
        }
        // Closed before its end.
        const Answer open = send(server, f.open, f.params + maxCount(1));
        ASSERT_FALSE(open.endOfSequence) << f.open;
        const Answer closed =
            send(server, "CloseEnumeration", iparam("EnumerationContext", value(open.context)));
        EXPECT_EQ("", closed.error) << closed.body;
        // CloseEnumeration returns nothing: no IRETURNVALUE.
        EXPECT_TRUE(contains(closed.body, "<IMETHODRESPONSE NAME=\"CloseEnumeration\">"))
            << closed.body;
        EXPECT_FALSE(contains(closed.body, "IRETURNVALUE")) << closed.body;
        EXPECT_EQ("21", send(server, f.pull,
                             iparam("EnumerationContext", value(open.context)) + maxCount(1))
                            .error);
        EXPECT_EQ("21", send(server, "CloseEnumeration",
                             iparam("EnumerationContext", value(open.context)))
                            .error);
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(CIMXMLPulledEndToEnd, EveryPullWritesAsTheOpenAskedAndRefusalsHaveTheirStatus)
{
    PulledServer server(true);
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    // DeepInheritance false: s1 (a CX_SpecialWidget) without its Special;
    // IncludeClassOrigin true: every property with its origin.
    Answer a = send(server, "OpenEnumerateInstances",
                    className("CX_Widget") + iparam("DeepInheritance", value("false")) +
                        iparam("IncludeClassOrigin", value("true")) + maxCount(1));
    const std::string context = a.context;
    int batches = 0;
    std::string ids = a.ids;
    for (int i = 0; i < 6; ++i) {
        ++batches;
        EXPECT_EQ(1, a.results) << a.body;
        EXPECT_FALSE(contains(a.body, "NAME=\"Special\"")) << a.body;
        EXPECT_TRUE(contains(a.body, "CLASSORIGIN=\"CX_Widget\"")) << a.body;
        if (a.endOfSequence)
            break;
        a = send(server, "PullInstancesWithPath",
                 iparam("EnumerationContext", value(context)) + maxCount(1));
        ids += (ids.empty() ? "" : ",") + a.ids;
    }
    EXPECT_TRUE(contains(ids, "s1")) << ids;
    EXPECT_GE(batches, 4);

    // References of a pull keep the Open's origins and list.
    a = send(server, "OpenReferenceInstances",
             widgetSource() + iparam("IncludeClassOrigin", value("TRUE")) +
                 iparam("PropertyList", "<VALUE.ARRAY><VALUE>Widget</VALUE></VALUE.ARRAY>") +
                 maxCount(1));
    const Answer refs = send(server, "PullInstancesWithPath",
                             iparam("EnumerationContext", value(a.context)) + maxCount(5));
    for (const Answer* r : {static_cast<const Answer*>(&a), &refs}) {
        EXPECT_EQ(1, r->results) << r->body;
        EXPECT_TRUE(contains(r->body, "<PROPERTY.REFERENCE NAME=\"Widget\"")) << r->body;
        EXPECT_TRUE(contains(r->body, "CLASSORIGIN=\"CX_WidgetGadget\"")) << r->body;
        EXPECT_FALSE(contains(r->body, "NAME=\"Gadget\" ")) << r->body;
    }
    EXPECT_FALSE(contains(serverLog(server.dir()), "Unable to find requested parent class"));

    // Refusals.
    const Answer instances =
        send(server, "OpenEnumerateInstances", className("CX_Widget") + maxCount(1));
    const Answer paths =
        send(server, "OpenEnumerateInstancePaths", className("CX_Widget") + maxCount(1));
    const auto pull = [&](const char* method, const std::string& ctx, const char* user,
                          const char* password) {
        return send(server, method, iparam("EnumerationContext", value(ctx)) + maxCount(1), user,
                    password);
    };
    const struct {
        const char* what;
        Answer answer;
        const char* code;
        std::string text;
    } refusals[] = {
        {"paths of instances", pull("PullInstancePaths", instances.context, User, UserPassword),
         "21", "Cannot use PulledInstancePaths with enumeration context " + instances.context},
        {"query results of instances", pull("PullInstances", instances.context, User, UserPassword),
         "21", "Cannot use PullInstances with enumeration context " + instances.context},
        {"instances of paths", pull("PullInstancesWithPath", paths.context, User, UserPassword),
         "21", "Cannot use PulledInstancesWithPath with enumeration context " + paths.context},
        {"ReturnQueryResultClass TRUE",
         send(server, "OpenQueryInstances",
              iparam("FilterQuery", value("SELECT * FROM CX_Widget")) +
                  iparam("FilterQueryLanguage", value("DMTF:CQL")) +
                  iparam("ReturnQueryResultClass", value("TRUE"))),
         "7", ""},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(r.code, r.answer.error) << r.what << "\n" << r.answer.body;
        EXPECT_TRUE(contains(r.answer.body, r.text)) << r.what << "\n" << r.answer.body;
        EXPECT_FALSE(contains(r.answer.body, "IRETURNVALUE")) << r.what;
    }
    // The opener still pulls both.
    EXPECT_EQ("", pull("PullInstancesWithPath", instances.context, User, UserPassword).error);
    for (const Answer* open : {&instances, &paths})
        EXPECT_EQ(
            "", send(server, "CloseEnumeration", iparam("EnumerationContext", value(open->context)))
                    .error);

    // An enumeration nobody pulls ends after its time-out.
    const Answer brief =
        send(server, "OpenEnumerateInstancePaths",
             className("CX_Widget") + maxCount(1) + iparam("OperationTimeout", value("1")));
    ASSERT_FALSE(brief.endOfSequence);
    // It lives at least its second after the Open; the sweep that ends it
    // comes within a second more.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const Answer expired = pull("PullInstancePaths", brief.context, User, UserPassword);
    EXPECT_EQ("21", expired.error) << expired.body;
    EXPECT_TRUE(contains(expired.body, "Context Not Found : " + brief.context));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The refusals of an Open as a client meets them: a time-out of 0, the
// session limit, a failed query, an unknown class or namespace; and a query
// that compares an integer with a real.
TEST(CIMXMLPulledEndToEnd, OpensAreRefusedWithTheirOwnStatus)
{
    PulledServer server(true, cimomtest::setting("MaxPulledEnumSessions", "uint32", "2"));
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const auto query = [](const std::string& text) {
        return iparam("FilterQuery", value(text)) + iparam("FilterQueryLanguage", value("DMTF:CQL"));
    };
    const struct {
        const char* open;
        std::string params;
    } opens[] = {
        {"OpenEnumerateInstances", className("CX_Widget")},
        {"OpenEnumerateInstancePaths", className("CX_Widget")},
        {"OpenReferenceInstances", widgetSource()},
        {"OpenReferenceInstancePaths", widgetSource()},
        {"OpenAssociatorInstances", widgetSource()},
        {"OpenAssociatorInstancePaths", widgetSource()},
        {"OpenQueryInstances", query("SELECT * FROM CX_Widget")},
    };
    for (const auto& o : opens) {
        const Answer zero =
            send(server, o.open, o.params + maxCount(1) + iparam("OperationTimeout", value("0")));
        EXPECT_EQ("22", zero.error) << o.open << "\n" << zero.body;
        EXPECT_EQ("", zero.context) << o.open;
        EXPECT_FALSE(contains(zero.body, "IRETURNVALUE")) << o.open;
        const Answer nowhere = send(server, o.open, o.params + maxCount(1), User, UserPassword,
                                    "nowhere");
        EXPECT_EQ("3", nowhere.error) << o.open << "\n" << nowhere.body;
        // A count is read whole, and a refused one is told in words.
        for (const char* count : {"5abc", "-2", "4294967296"}) {
            const Answer bad = send(server, o.open, o.params + iparam("MaxObjectCount", value(count)));
            EXPECT_EQ("4", bad.error) << o.open << " " << count << "\n" << bad.body;
            EXPECT_TRUE(contains(bad.body,
                                 std::string("<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed "
                                             "to the method are not valid. (Parameter &apos;MaxObjectCount&apos; "
                                             "cannot take &quot;") +
                                     count + "&quot;: it takes a whole number from 0 to 4294967295 (uint32).)\"/>"))
                << o.open << " " << count << "\n" << bad.body;
        }
    }
    const Answer execNowhere =
        send(server, "ExecQuery",
             iparam("QueryLanguage", value("DMTF:CQL")) +
                 iparam("Query", value("SELECT * FROM CX_Widget")),
             User, UserPassword, "nowhere");
    EXPECT_EQ("3", execNowhere.error) << execNowhere.body;

    // Unknown classes are 5, as in the classic operations.
    const struct {
        const char* open;
        std::string params;
    } unknown[] = {
        {"OpenEnumerateInstances", className("CX_Nothing")},
        {"OpenEnumerateInstancePaths", className("CX_Nothing")},
        {"OpenQueryInstances", query("SELECT * FROM CX_Nothing")},
        {"EnumerateInstances", className("CX_Nothing")},
    };
    for (const auto& u : unknown) {
        const Answer a = send(server, u.open, u.params);
        EXPECT_EQ("5", a.error) << u.open << "\n" << a.body;
        EXPECT_EQ("", a.context) << u.open;
    }
    // A source instance of an unknown class is a bad parameter (4), in the
    // association Opens as in the classic association operations.
    for (const char* open : {"OpenAssociatorInstances", "OpenAssociatorInstancePaths",
                             "OpenReferenceInstances", "OpenReferenceInstancePaths"}) {
        const Answer a = send(server, open, nothingSource());
        EXPECT_EQ("4", a.error) << open << "\n" << a.body;
    }
    const Answer classic = send(
        server, "Associators",
        iparam("ObjectName", "<INSTANCENAME CLASSNAME=\"CX_Nothing\"><KEYBINDING NAME=\"Id\">"
                             "<KEYVALUE VALUETYPE=\"string\">w1</KEYVALUE></KEYBINDING>"
                             "</INSTANCENAME>"));
    EXPECT_EQ("4", classic.error) << classic.body;

    // A query that fails is that failure, not an empty success.
    const Answer failed = send(server, "OpenQueryInstances",
                               query("SELECT * FROM CX_Widget WHERE Name > 5") + maxCount(10));
    EXPECT_EQ("1", failed.error) << failed.body;
    EXPECT_EQ("", failed.context);
    EXPECT_FALSE(failed.endOfSequence) << failed.body;
    const Answer real = send(server, "OpenQueryInstances",
                             query("SELECT * FROM CX_Widget WHERE Size > 25.5") + maxCount(10));
    EXPECT_EQ("", real.error) << real.body;
    EXPECT_TRUE(real.endOfSequence);
    EXPECT_EQ("s1,w3", sortedIds(real.ids));

    // Two sessions at most; a third Open is refused with 27 until one ends.
    const Answer one = send(server, "OpenEnumerateInstances", className("CX_Widget") + maxCount(1));
    const Answer two =
        send(server, "OpenEnumerateInstancePaths", className("CX_Widget") + maxCount(1));
    ASSERT_EQ("", one.error) << one.body;
    ASSERT_EQ("", two.error) << two.body;
    for (const auto& o : opens) {
        const Answer refused = send(server, o.open, o.params + maxCount(1));
        EXPECT_EQ("27", refused.error) << o.open << "\n" << refused.body;
        EXPECT_TRUE(contains(refused.body, "Server limit exceeded. Cannot open any more sessions"))
            << o.open << "\n" << refused.body;
    }
    EXPECT_EQ("",
              send(server, "CloseEnumeration", iparam("EnumerationContext", value(one.context)))
                  .error);
    const Answer three = send(server, "OpenEnumerateInstances", className("CX_Widget") + maxCount(1));
    EXPECT_EQ("", three.error) << three.body;
    for (const Answer* open : {&two, &three})
        EXPECT_EQ("", send(server, "CloseEnumeration",
                           iparam("EnumerationContext", value(open->context)))
                          .error);
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(CIMXMLPulledEndToEnd, AnotherAccountCannotUseAContext)
{
    PulledServer server(true);
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string query = iparam("FilterQuery", value("SELECT * FROM CX_Widget")) +
                              iparam("FilterQueryLanguage", value("DMTF:CQL"));
    const struct {
        const char* open;
        std::string params;
        const char* pull;
    } families[] = {
        {"OpenEnumerateInstances", className("CX_Widget"), "PullInstancesWithPath"},
        {"OpenEnumerateInstancePaths", className("CX_Widget"), "PullInstancePaths"},
        {"OpenQueryInstances", query, "PullInstances"},
    };
    // Each account opens one of every family; the other one can neither
    // pull nor close it, and the refused tries leave it whole for its opener.
    const struct {
        const char* user;
        const char* password;
        const char* other;
        const char* otherPassword;
    } accounts[] = {{User, UserPassword, Other, OtherPassword},
                    {Other, OtherPassword, User, UserPassword}};
    for (const auto& account : accounts) {
        for (const auto& f : families) {
            const std::string what = std::string(account.user) + " " + f.open;
            const Answer open =
                send(server, f.open, f.params + maxCount(1), account.user, account.password);
            ASSERT_EQ("", open.error) << what << "\n" << open.body;
            ASSERT_FALSE(open.endOfSequence) << what;
            const std::string context = iparam("EnumerationContext", value(open.context));
            for (const char* method : {f.pull, "CloseEnumeration"}) {
                const Answer foreign =
                    send(server, method,
                         context + (std::string(method) == "CloseEnumeration" ? "" : maxCount(1)),
                         account.other, account.otherPassword);
                EXPECT_EQ("21", foreign.error) << what << " " << method << "\n" << foreign.body;
                EXPECT_TRUE(contains(foreign.body, "Context Not Found : " + open.context))
                    << what << " " << method;
                EXPECT_FALSE(contains(foreign.body, "IRETURNVALUE")) << what << " " << method;
            }
            const Answer own =
                send(server, f.pull, context + maxCount(1), account.user, account.password);
            EXPECT_EQ("", own.error) << what << "\n" << own.body;
            EXPECT_EQ(1, own.results) << what;
            EXPECT_EQ(open.context, own.context) << what;
            const Answer closed =
                send(server, "CloseEnumeration", context, account.user, account.password);
            EXPECT_EQ("", closed.error) << what << "\n" << closed.body;
        }
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
