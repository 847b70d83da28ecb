// The real program qumo with the WS-Management and CIM-XML adapter plug-ins,
// the CIM-XML adapter's test provider and this folder's provider
// (e2e/provider): a python3 client sends DSP0226 envelopes over HTTP and
// HTTPS with an account made through the legacy security manager and checks
// every operation against what the providers hold and what wbemcli reads
// over CIM-XML; curl posts the fault requests of requests/ and gets each
// fault with its HTTP status. Every answer validates against the schema
// subset in xsd/ and declares every prefix it uses.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PywbemTestSupport.h"
#include "QumoServerTestSupport.h"

namespace {

using servertest::between;
using servertest::contains;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-wsman-e2e";
const char User[] = "wsmoperator";
const char UserPassword[] = "Wsm-0perator-pass";
const char OtherUser[] = "wsmother";
const char OtherPassword[] = "Wsm-0ther-pass";
const char Python[] = "/usr/bin/python3";

std::string sourceDir() { return servertest::buildDir() + "/source"; }

std::string testDir() { return sourceDir() + "/qumo-addons/ProtocolAdapters/SOAPAdapter/WSMan/e2e/test"; }

// The server with the WS-Management adapter loaded first, the CIM-XML
// adapter, both test providers, authentication on, two accounts, and an
// HTTP and an HTTPS port.
class WSManServer {
public:
    WSManServer()
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        servertest::useBuiltPlugins(_conf, dir, "wsman_adapter,cimxml_adapter");
        std::string objects;
        for (const char* cls : {"CX_Widget", "CX_SpecialWidget", "CX_Gadget", "CX_WidgetGadget", "CX_Flaky"})
            objects += std::string("<Object Name=\"") + cls + "\"><Role Name=\"administrator\"/></Object>";
        cimomtest::writeFile(_conf + "/SecurityPlugin_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
                             "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/></Method>"
                             "</Authorization><Authorization nameSpace=\"root/cxtest\">" +
                                 objects +
                                 "</Authorization><Authorization nameSpace=\"root/wsmtest\">"
                                 "<Object Name=\"WSM_Tool\"><Role Name=\"administrator\"/></Object>"
                                 "<Object Name=\"WSM_Slow\"><Role Name=\"administrator\"/></Object>"
                                 "<Method Name=\"WSM_Tool.Measure\"><Role Name=\"administrator\"/></Method>"
                                 "</Authorization></Roles>");
        for (const char* prg : {"CIMXMLAdapter/test/provider/CxTestProvider_prg.xml",
                                "SOAPAdapter/WSMan/e2e/provider/WsmE2EProvider_prg.xml"}) {
            const std::string from = sourceDir() + "/qumo-addons/ProtocolAdapters/" + prg;
            cimomtest::writeFile(dir + "/prg/" + from.substr(from.rfind('/') + 1), wxn_test::readFile(from));
        }
        accountStatus = servertest::createAccount(_conf, dir, AdminPassword, User, UserPassword, "administrator");
        if (accountStatus == 0)
            accountStatus =
                servertest::createAccount(_conf, dir, AdminPassword, OtherUser, OtherPassword, "administrator");
        if (accountStatus == 0) {
            _server.reset(new Server(_conf, dir));
            started = servertest::startedUp(*_server, dir);
        }
    }
    ~WSManServer()
    {
        if (_server)
            _server->terminate();
    }

    std::string dir() const { return _scratch.path(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(httpPort) + "/wsman"; }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + serverLog(dir()) + servertest::accountOutput(dir());
    }
    int stop() { return _server ? _server->terminate() : -1; }

    int httpPort = 0;
    int httpsPort = 0;
    int accountStatus = -1;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<Server> _server;
};

std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                files.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// xmllint's and the prefix checker's complaints about the answers; empty
// when every one passes.
std::string problemsOf(const std::vector<std::string>& files)
{
    if (files.empty())
        return "no answers";
    std::string list;
    for (const std::string& f : files)
        list += " " + servertest::quoted(f);
    int lintStatus = -1, prefixStatus = -1;
    const std::string lint = servertest::run(
        "xmllint --noout --schema " + servertest::quoted(testDir() + "/xsd/answers.xsd") + list + " 2>&1", &lintStatus);
    const std::string prefixes = servertest::run(
        std::string(Python) + " " +
            servertest::quoted(sourceDir() + "/qumo-addons/ProtocolAdapters/SOAPAdapter/EndToEnd/test/check_prefixes.py") +
            list + " 2>&1",
        &prefixStatus);
    return (lintStatus == 0 ? "" : lint) + (prefixStatus == 0 ? "" : prefixes);
}

struct Answer {
    int status = 0;
    std::string body;
    std::string file;  // where the body was kept
};

// The request file of requests/ with its placeholders replaced, posted by
// curl as the user; the answer kept in dir.
Answer post(const WSManServer& server, const std::string& name, const std::string& user,
            const std::string& password, const std::string& keepDir,
            const std::vector<std::pair<std::string, std::string>>& values = {})
{
    std::string text = wxn_test::readFile(testDir() + "/requests/" + name + ".xml");
    std::vector<std::pair<std::string, std::string>> all = values;
    all.push_back({"@URL@", server.url()});
    for (const auto& v : all)
        for (size_t at = text.find(v.first); at != std::string::npos; at = text.find(v.first, at))
            text.replace(at, v.first.size(), v.second);
    static int serial = 0;
    const std::string stem = keepDir + "/" + std::to_string(++serial) + "-" + name;
    cimomtest::writeFile(stem + ".request", text);
    Answer a;
    a.file = stem + ".xml";
    a.status = atoi(servertest::run("curl -s --max-time 60 -u " + servertest::quoted(user + ":" + password) +
                                    " -H 'Content-Type: application/soap+xml;charset=UTF-8' --data-binary @" +
                                    servertest::quoted(stem + ".request") + " -o " + servertest::quoted(a.file) + " -w '%{http_code}' " +
                                    servertest::quoted(server.url()) + " 2>/dev/null")
                        .c_str());
    a.body = wxn_test::readFile(a.file);
    return a;
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string contextOf(const Answer& a) { return between(a.body, ":EnumerationContext>", "</"); }

std::string bodyOf(const Answer& a) { return between(a.body, "<s:Body>", "</s:Body>"); }

// "code | subcode | reason" of a SOAP 1.2 fault.
std::string faultOf(const std::string& body)
{
    const std::string code = between(body, ":Code><s:Value>", "<");
    const std::string subcode = between(body, ":Subcode><s:Value>", "<");
    return code + " | " + subcode.substr(subcode.find(':') + 1) + " | " + between(body, "xml:lang=\"en-US\">", "<");
}

// The Action DSP0226 gives the fault of a subcode (its local name): the
// fault action of the standard the subcode belongs to; WS-Addressing
// faults, and faults without a subcode, take the request's WS-Addressing
// fault action.
std::string actionFor(const std::string& subcode)
{
    static const std::map<std::string, std::string> actions = {
        {"AccessDenied", "wsman"},          {"InvalidParameter", "wsman"},
        {"AlreadyExists", "wsman"},         {"InternalError", "wsman"},
        {"EncodingLimit", "wsman"},         {"UnsupportedFeature", "wsman"},
        {"FragmentDialectNotSupported", "wsman"}, {"InvalidSelectors", "wsman"},
        {"FilteringNotSupported", "wsen"},  {"CannotProcessFilter", "wsen"},
        {"InvalidEnumerationContext", "wsen"}, {"InvalidExpirationTime", "wsen"},
    };
    const auto found = actions.find(subcode);
    if (found == actions.end())
        return "http://schemas.xmlsoap.org/ws/2004/08/addressing/fault";
    return found->second == "wsman" ? "http://schemas.dmtf.org/wbem/wsman/1/wsman/fault"
                                    : "http://schemas.xmlsoap.org/ws/2004/09/enumeration/fault";
}

// The answer with its own MessageID, which is new in every answer, blanked.
std::string withoutOwnMessageId(std::string body)
{
    const std::string open = "<wsa:MessageID>", close = "</wsa:MessageID>";
    const size_t begin = body.find(open);
    const size_t end = begin == std::string::npos ? begin : body.find(close, begin);
    if (end != std::string::npos)
        body.replace(begin + open.size(), end - begin - open.size(), "X");
    return body;
}

// The subcode of a "code | subcode | reason" text.
std::string subcodeIn(const std::string& fault)
{
    return between(fault + " | ", " | ", " | ");
}

}  // namespace

TEST(WSManEndToEnd, ClientOverHttpAndHttps)
{
    const std::string script = testDir() + "/wsman_client.py";
    // Each scheme gets a server of its own: the client changes instances.
    for (const char* scheme : {"http", "https"}) {
        WSManServer server;
        ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
        ASSERT_TRUE(server.started) << server.diagnostics();
        const int port = std::string(scheme) == "http" ? server.httpPort : server.httpsPort;
        const std::string url = std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/wsman";
        wxn_test::ScratchDir replies;
        const wxn_test::ChildResult r = wxn_test::runChild({Python, script, url, User, UserPassword}, server.dir(),
                                                           {{"WSMAN_REPLY_DIR", replies.path()}}, 300);
        EXPECT_EQ(0, r.status) << scheme << "\n" << r.out << r.err << server.diagnostics();
        EXPECT_FALSE(contains(r.out, "FAIL")) << scheme << "\n" << r.out;
        for (const char* check :
             {"ok invoke outputs", "ok association instances", "ok query equals wbemcli", "ok put t2 equals wbemcli",
              "ok pull after release", "ok whole instance on get", "ok whole instances on enumerate",
              "ok put of the server's own representation", "ok put back equals wbemcli",
              "ok put of nothing writable refused", "ok query on a class URI", "ok query of a subclass on a class URI",
              "ok query of another class on a class URI refused", "ok query of the superclass on a class URI refused",
              "ok join with another class on a class URI refused", "ok WQL on a class URI refused",
              "ok unknown dialect on all classes refused", "ok fault headers", "ok no MessageID refused",
              "ok mustUnderstand header refused", "ok unknown transfer action refused",
              "ok references address the service", "ok invoke with beyond 32 bits refused",
              "ok refused invoke changed nothing", "ok nil element read back on get",
              "ok nil element read back on pull", "ok reply namespaces"})
            EXPECT_TRUE(contains(r.out, check)) << scheme << ": " << check << "\n" << r.out;
        // Every reply the client got, faults and 401 pages aside.
        std::vector<std::string> answers;
        for (const std::string& f : filesIn(replies.path()))
            if (contains(wxn_test::readFile(f), "Envelope"))
                answers.push_back(f);
        EXPECT_GT(answers.size(), 30u) << scheme;
        EXPECT_EQ("", problemsOf(answers)) << scheme;
        const std::string logs =
            serverLog(server.dir()) + wxn_test::readFile(server.dir() + "/logs/securitylog.txt");
        EXPECT_FALSE(contains(logs, UserPassword));
        EXPECT_EQ(4, server.stop()) << server.diagnostics();
    }
}

// The fault requests of requests/, posted by curl: each answer's HTTP status
// (400 for a Sender fault, 500 otherwise) and its fault.
TEST(WSManEndToEnd, FaultsFromRequestFiles)
{
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    const std::string user = User, password = UserPassword;

    // Contexts the rows need: one past its Expires, one opened by the other
    // account, one whose Pull is still running.
    const Answer expiring = post(server, "enumerate-expires", user, password, dir);
    ASSERT_EQ(200, expiring.status) << expiring.body;
    const Answer foreign = post(server, "enumerate-gadgets", OtherUser, OtherPassword, dir);
    ASSERT_EQ(200, foreign.status) << foreign.body;
    const Answer slow = post(server, "enumerate-slow", user, password, dir);
    ASSERT_EQ(200, slow.status) << slow.body;
    Answer slowPull;
    std::thread puller([&] {
        slowPull = post(server, "pull", user, password, dir, {{"@CONTEXT@", contextOf(slow)}});
    });
    sleep(1);
    const Answer releaseWhilePulling =
        post(server, "release", user, password, dir, {{"@CONTEXT@", contextOf(slow)}});
    puller.join();
    sleep(1);

    struct Row {
        const char* name;
        Answer answer;
        int status;
        std::string fault;  // "code | subcode | reason"; the reason may be a prefix
    };
    auto fail = [&](const char* code) {
        return post(server, "invoke-fail", user, password, dir, {{"@CODE@", code}});
    };
    const std::string provider = "Fail was called with status ";
    const std::string guid = contextOf(foreign).substr(2, 36);
    // An instance whose reply is longer than the smallest MaxEnvelopeSize.
    const Answer created =
        post(server, "create-long", user, password, dir, {{"@LONG@", std::string(9000, 'x')}});
    ASSERT_EQ(200, created.status) << created.body;
    const Answer badSelector = post(server, "enumerate-bad-selector", user, password, dir);
    // The filter fault names the selectors the class has.
    for (const char* name : {"Id", "Name", "Size", "Tags"})
        EXPECT_TRUE(contains(badSelector.body, std::string("<wsman:SupportedSelectorName>") + name + "<"))
            << name << "\n" << badSelector.body;
    const Row rows[] = {
        {"status 1", fail("1"), 500, "s:Receiver | InternalError | " + provider + "1"},
        {"status 2", fail("2"), 400, "s:Sender | AccessDenied | " + provider + "2"},
        {"status 3", fail("3"), 400, "s:Sender | DestinationUnreachable | " + provider + "3"},
        {"status 4", fail("4"), 400, "s:Sender | InvalidParameter | " + provider + "4"},
        {"status 5", fail("5"), 400, "s:Sender | DestinationUnreachable | " + provider + "5"},
        {"status 6", fail("6"), 400, "s:Sender | DestinationUnreachable | " + provider + "6"},
        {"status 7", fail("7"), 400, "s:Sender | ActionNotSupported | " + provider + "7"},
        {"status 11", fail("11"), 400, "s:Sender | AlreadyExists | " + provider + "11"},
        {"status 14", fail("14"), 400, "s:Sender | FilteringNotSupported | " + provider + "14"},
        {"status 16", fail("16"), 400, "s:Sender | CannotProcessFilter | " + provider + "16"},
        {"status 21", fail("21"), 500, "s:Receiver | InvalidEnumerationContext | " + provider + "21"},
        {"status 22", fail("22"), 400, "s:Sender | InvalidExpirationTime | " + provider + "22"},
        {"status 25", fail("25"), 400, "s:Sender | FilteringNotSupported | " + provider + "25"},
        {"other status", fail("17"), 500, "s:Receiver | InternalError | " + provider + "17"},
        {"unknown class", post(server, "get-unknown-class", user, password, dir), 400,
         "s:Sender | DestinationUnreachable | "},
        {"unknown namespace", post(server, "get-unknown-namespace", user, password, dir), 400,
         "s:Sender | DestinationUnreachable | "},
        {"unknown instance", post(server, "get-unknown-instance", user, password, dir), 400,
         "s:Sender | DestinationUnreachable | "},
        {"missing key selector", post(server, "get-missing-key", user, password, dir), 400,
         "s:Sender | InvalidSelectors | The selectors name no value of the key 'Id' of the class CX_Widget"},
        {"unknown selector in a filter", badSelector, 400, "s:Sender | CannotProcessFilter | Selector 'Colour' is invalid"},
        {"expired context",
         (sleep(1), post(server, "pull", user, password, dir, {{"@CONTEXT@", contextOf(expiring)}})), 500,
         "s:Receiver | InvalidEnumerationContext | "},
        {"another account's context", post(server, "pull", user, password, dir, {{"@CONTEXT@", contextOf(foreign)}}),
         500, "s:Receiver | InvalidEnumerationContext | Context Not Found : " + guid},
        {"release while a pull runs", releaseWhilePulling, 500, "s:Receiver | InternalError | "},
        {"MaxEnvelopeSize below the minimum", post(server, "get-envelope-limit", user, password, dir), 400,
         "s:Sender | EncodingLimit | Header 'MaxEnvelopeSize' cannot take \"700\": it takes a whole number "
         "of octets, 8192 or more."},
        {"reply over MaxEnvelopeSize", post(server, "get-limited", user, password, dir), 500,
         "s:Receiver |  | Response message exceeded maximum limit of 8193"},
    };
    std::vector<std::string> answers;
    for (const Row& r : rows) {
        EXPECT_EQ(r.status, r.answer.status) << r.name << "\n" << r.answer.body;
        const std::string fault = faultOf(r.answer.body);
        EXPECT_EQ(r.fault, fault.substr(0, r.fault.size())) << r.name << "\n" << r.answer.body;
        // Each fault's addressing headers, in the request's version only.
        const std::string sent = wxn_test::readFile(r.answer.file.substr(0, r.answer.file.size() - 4) + ".request");
        const std::string id = between(sent, "<wsa:MessageID>", "<");
        EXPECT_EQ(actionFor(subcodeIn(r.fault)), between(r.answer.body, "<wsa:Action>", "<"))
            << r.name << "\n" << r.answer.body;
        EXPECT_EQ(id, between(r.answer.body, "<wsa:RelatesTo>", "<")) << r.name << "\n" << r.answer.body;
        EXPECT_EQ(0u, between(r.answer.body, "<wsa:MessageID>", "<").find("uuid:")) << r.name;
        EXPECT_FALSE(contains(r.answer.body, "http://www.w3.org/2005/08/addressing")) << r.name << "\n" << r.answer.body;
        // A fault without a detail carries no empty one.
        EXPECT_FALSE(contains(r.answer.body, "<wsman:FaultDetail/>") ||
                     contains(r.answer.body, "<wsman:FaultDetail></wsman:FaultDetail>"))
            << r.name << "\n" << r.answer.body;
        answers.push_back(r.answer.file);
    }
    // A value that does not read, and one selector given twice in two
    // letter cases: each fault whole.
    auto selector = [](const std::string& name, const std::string& value) {
        return "<wsman:Selector Name=\"" + name + "\">" + value + "</wsman:Selector>";
    };
    const std::string inCxtest = selector("__cimnamespace", "root/cxtest");
    const struct {
        const char* name;
        Answer answer;
        std::string fault;
    } wholeRows[] = {
        {"Put of letters for a number", post(server, "put-widget", user, password, dir, {{"@SERIAL@", "abc"}}),
         "s:Sender | InvalidRepresentation | Property 'Serial' cannot take \"abc\": it takes a whole number from 0 "
         "to 18446744073709551615 (uint64)."},
        // A number is read with its signs, none stripped.
        {"Put of a negative number", post(server, "put-widget", user, password, dir, {{"@SERIAL@", "-1"}}),
         "s:Sender | InvalidRepresentation | Property 'Serial' cannot take \"-1\": it takes a whole number from 0 "
         "to 18446744073709551615 (uint64)."},
        {"Put of a number with two signs", post(server, "put-widget", user, password, dir, {{"@SERIAL@", "--5"}}),
         "s:Sender | InvalidRepresentation | Property 'Serial' cannot take \"--5\": it takes a whole number from 0 "
         "to 18446744073709551615 (uint64)."},
        {"Put of a sign between digits", post(server, "put-widget", user, password, dir, {{"@SERIAL@", "0-5"}}),
         "s:Sender | InvalidRepresentation | Property 'Serial' cannot take \"0-5\": it takes a whole number from 0 "
         "to 18446744073709551615 (uint64)."},
        {"Invoke with a negative number", fail("-1"),
         "s:Sender | InvalidParameter | Parameter 'Code' cannot take \"-1\": it takes a whole number from 0 to "
         "4294967295 (uint32)."},
        {"Invoke with letters for a number", fail("abc"),
         "s:Sender | InvalidParameter | Parameter 'Code' cannot take \"abc\": it takes a whole number from 0 to "
         "4294967295 (uint32)."},
        {"one selector in two letter cases",
         post(server, "get-selectors", user, password, dir,
              {{"@SELECTORS@", inCxtest + selector("Id", "w1") + selector("ID", "w1")}}),
         "s:Sender | InvalidSelectors | The key 'Id' is given more than once"},
    };
    for (const auto& r : wholeRows) {
        EXPECT_EQ(400, r.answer.status) << r.name << "\n" << r.answer.body;
        EXPECT_EQ(r.fault, faultOf(r.answer.body)) << r.name << "\n" << r.answer.body;
        answers.push_back(r.answer.file);
    }
    // Selector names are CIM names: any letter case names the instance the
    // declared spelling names, and the answer is the same.
    const Answer declared =
        post(server, "get-selectors", user, password, dir, {{"@SELECTORS@", inCxtest + selector("Id", "w1")}});
    EXPECT_EQ(200, declared.status) << declared.body;
    EXPECT_TRUE(contains(declared.body, ":Id>w1<")) << declared.body;
    answers.push_back(declared.file);
    for (const std::string& spelled :
         {selector("__CIMNamespace", "root/cxtest") + selector("id", "w1"), inCxtest + selector("ID", "w1")}) {
        const Answer a = post(server, "get-selectors", user, password, dir, {{"@SELECTORS@", spelled}});
        EXPECT_EQ(200, a.status) << spelled << "\n" << a.body;
        EXPECT_EQ(withoutOwnMessageId(declared.body), withoutOwnMessageId(a.body)) << spelled;
        answers.push_back(a.file);
    }
    // Faults of the header parse, each header before the MessageID: the
    // fault as the header alone gives it, related to that MessageID.
    const struct {
        const char* name;
        std::string header;
        int status;
        std::string fault;
        std::string detail;
    } headerRows[] = {
        {"MaxEnvelopeSize of 8191",
         "<wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">8191</wsman:MaxEnvelopeSize>", 400,
         "s:Sender | EncodingLimit | Header 'MaxEnvelopeSize' cannot take \"8191\": it takes a whole "
         "number of octets, 8192 or more.",
         "faultDetail/MinimumEnvelopeLimit"},
        {"Locale of another language that must be understood",
         "<wsman:Locale xml:lang=\"de-DE\" s:mustUnderstand=\"true\"/>", 400,
         "s:Sender | UnsupportedFeature | Only lang en-US allowed", "faultDetail/Locale"},
        {"OperationTimeout that must be understood",
         "<wsman:OperationTimeout s:mustUnderstand=\"true\">PT60S</wsman:OperationTimeout>", 400,
         "s:Sender | UnsupportedFeature | OperationTimeout tag element not supported", "faultDetail/OperationTimeout"},
        {"OptionSet that must be understood",
         "<wsman:OptionSet s:mustUnderstand=\"true\"><wsman:Option Name=\"a\">1</wsman:Option></wsman:OptionSet>",
         400, "s:Sender | MustUnderstand | OptionSet tag element not supported", "fault"},
        {"FragmentTransfer of another dialect",
         "<wsman:FragmentTransfer s:mustUnderstand=\"true\" Dialect=\"urn:other\">a</wsman:FragmentTransfer>", 400,
         "s:Sender | FragmentDialectNotSupported | "
         "The requested fragment filtering dialect or language is not supported.",
         "fault"},
        // The first fault of the header is the one answered.
        {"Selector without a Name, then a second fault",
         "<wsman:SelectorSet><wsman:Selector>w1</wsman:Selector></wsman:SelectorSet>"
         "<wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">1</wsman:MaxEnvelopeSize>",
         400, "s:Sender | InvalidSelectors | A Selector has no Name attribute.", "faultDetail/InvalidValue"},
    };
    int headerRow = 0;
    for (const auto& r : headerRows) {
        const std::string id = "uuid:00000000-0000-4000-8000-00000000001" + std::to_string(headerRow);
        const Answer a = post(server, "get-header-fault", user, password, dir,
                              {{"@FAULTY@", r.header}, {"@ROW@", std::to_string(headerRow++)}});
        EXPECT_EQ(r.status, a.status) << r.name << "\n" << a.body;
        EXPECT_EQ(r.fault, faultOf(a.body)) << r.name << "\n" << a.body;
        EXPECT_EQ("http://schemas.dmtf.org/wbem/wsman/1/wsman/" + r.detail, between(a.body, "FaultDetail>", "<"))
            << r.name << "\n" << a.body;
        EXPECT_EQ(actionFor(subcodeIn(r.fault)), between(a.body, "<wsa:Action>", "<")) << r.name << "\n" << a.body;
        EXPECT_EQ(id, between(a.body, "<wsa:RelatesTo>", "<")) << r.name << "\n" << a.body;
        EXPECT_EQ(1u, count(a.body, "<wsa:RelatesTo>")) << r.name << "\n" << a.body;
        EXPECT_EQ(1u, count(a.body, "<wsa:MessageID>")) << r.name << "\n" << a.body;
        EXPECT_EQ(0u, between(a.body, "<wsa:MessageID>", "<").find("uuid:")) << r.name;
        answers.push_back(a.file);
    }
    // The Pull that was running ends whole.
    EXPECT_EQ(200, slowPull.status) << slowPull.body;
    EXPECT_EQ(20u, count(slowPull.body, ":Id>s")) << slowPull.body;
    answers.push_back(slowPull.file);
    // The other account still pulls its own context.
    const Answer own = post(server, "pull", OtherUser, OtherPassword, dir, {{"@CONTEXT@", contextOf(foreign)}});
    EXPECT_EQ(200, own.status) << own.body;
    EXPECT_TRUE(contains(own.body, ":Id>g2<")) << own.body;
    answers.push_back(own.file);
    // SOAP 1.1 is answered with its VersionMismatch fault.
    const Answer soap11 = post(server, "soap11", user, password, dir);
    EXPECT_EQ(500, soap11.status) << soap11.body;
    EXPECT_TRUE(contains(soap11.body, "VersionMismatch")) << soap11.body;
    answers.push_back(soap11.file);
    EXPECT_EQ("", problemsOf(answers));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

namespace {

const std::string CIM_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";
const std::string TRANSFER_GET = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get";
const std::string ENUMERATION = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/";

// An instance's reference as a reference value's element holds it: the
// service's Address, then the ReferenceParameters.
std::string referenceContent(const WSManServer& server, const std::string& cls, const std::string& ns,
                             const std::string& selectors)
{
    return "<wsa:Address>" + server.url() + "</wsa:Address><wsa:ReferenceParameters><wsman:ResourceURI>" + CIM_URI +
           cls + "</wsman:ResourceURI><wsman:SelectorSet><wsman:Selector Name=\"__cimnamespace\">" + ns +
           "</wsman:Selector>" + selectors + "</wsman:SelectorSet></wsa:ReferenceParameters>";
}

std::string idSelector(const std::string& id) { return "<wsman:Selector Name=\"Id\">" + id + "</wsman:Selector>"; }

std::string wrappedReference(const std::string& content)
{
    return "<wsa:EndpointReference>" + content + "</wsa:EndpointReference>";
}

}  // namespace

// References in whole answers: a reference-valued property, output
// parameter and ResourceCreated are endpoint references themselves (their
// own Address and ReferenceParameters), as WS-Management client libraries
// read them; the items of an enumeration's references and a selector that
// holds a reference keep their EndpointReference element. A reference sent
// in either form is read.
TEST(WSManEndToEnd, ReferenceValuesAreEndpointReferencesThemselves)
{
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    int row = 0;
    auto send = [&](const std::string& cls, const std::string& action, const std::string& selectors,
                    const std::string& body) {
        return post(server, "reference-values", User, UserPassword, dir,
                    {{"@CLASS@", cls}, {"@ACTION@", action}, {"@SELECTORS@", selectors}, {"@BODY@", body},
                     {"@ROW@", std::to_string(row++)}});
    };
    const std::string cxtest = "<wsman:Selector Name=\"__cimnamespace\">root/cxtest</wsman:Selector>";
    const std::string wsmtest = "<wsman:Selector Name=\"__cimnamespace\">root/wsmtest</wsman:Selector>";
    std::vector<std::string> answers;

    const Answer created =
        send("cim-schema/2/CX_Widget", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Create", cxtest,
             "<p:CX_Widget xmlns:p=\"" + CIM_URI + "CX_Widget\"><p:Id>w9</p:Id><p:Name>ninth</p:Name></p:CX_Widget>");
    EXPECT_EQ(200, created.status) << created.body;
    EXPECT_EQ("<wxf:ResourceCreated>" + referenceContent(server, "CX_Widget", "root/cxtest", idSelector("w9")) +
                  "</wxf:ResourceCreated>",
              bodyOf(created));
    answers.push_back(created.file);

    // The target sent as the parameter's own reference, the way the answer
    // gives Echo; the same call with it wrapped answers the same.
    const std::string tool2 = referenceContent(server, "WSM_Tool", "root/wsmtest", idSelector("t2"));
    auto measure = [&](const std::string& target) {
        return send("cim-schema/2/WSM_Tool", CIM_URI + "WSM_Tool/Measure", wsmtest + idSelector("t1"),
                    "<p:Measure_INPUT xmlns:p=\"" + CIM_URI + "WSM_Tool\"><p:Values>4</p:Values><p:Values>5</p:Values>"
                    "<p:Part><q:Name xmlns:q=\"" + CIM_URI + "WSM_Part\">bolt</q:Name><q:Weight xmlns:q=\"" + CIM_URI +
                    "WSM_Part\">7</q:Weight></p:Part><p:When><c:Datetime xmlns:c=\"http://schemas.dmtf.org/wbem/wscim/1/common\">"
                    "20261231235959.123456+000</c:Datetime></p:When><p:Target>" + target +
                    "</p:Target></p:Measure_INPUT>");
    };
    const std::string measured =
        "<p:Measure_OUTPUT><p:Total>9</p:Total><p:Doubled>8</p:Doubled><p:Doubled>10</p:Doubled>"
        "<p:Later>20261231235959.123456+000</p:Later>"
        "<p:Heavier xmlns:e=\"" + CIM_URI + "WSM_Part\" xsi:type=\"e:WSM_Part_Type\"><e:Name>bolt</e:Name>"
        "<e:Weight>8</e:Weight></p:Heavier><p:Echo>" + tool2 + "</p:Echo><p:ReturnValue>2</p:ReturnValue>"
        "</p:Measure_OUTPUT>";
    for (const std::string& target : {tool2, wrappedReference(tool2)}) {
        const Answer a = measure(target);
        EXPECT_EQ(200, a.status) << a.body;
        EXPECT_EQ(measured, bodyOf(a)) << target;
        answers.push_back(a.file);
    }

    // The links of w1: each end is the property's own content; the item's
    // reference, and each of its key selectors, an EndpointReference.
    const std::string filter =
        "<wsen:Enumerate><wsman:EnumerationMode>EnumerateObjectAndEPR</wsman:EnumerationMode><wsman:Filter "
        "Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter\" "
        "xmlns:wsmb=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\"><wsmb:AssociationInstances><wsmb:Object>" +
        referenceContent(server, "CX_Widget", "root/cxtest", idSelector("w1")) +
        "</wsmb:Object><wsmb:ResultClassName>CX_WidgetGadget</wsmb:ResultClassName></wsmb:AssociationInstances>"
        "</wsman:Filter></wsen:Enumerate>";
    const Answer opened = send("*", "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate", cxtest, filter);
    ASSERT_EQ(200, opened.status) << opened.body;
    answers.push_back(opened.file);
    const Answer pulled = send("*", "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Pull", cxtest,
                               "<wsen:Pull><wsen:EnumerationContext>" + contextOf(opened) +
                                   "</wsen:EnumerationContext><wsen:MaxElements>10</wsen:MaxElements></wsen:Pull>");
    EXPECT_EQ(200, pulled.status) << pulled.body;
    answers.push_back(pulled.file);
    const std::string widget = referenceContent(server, "CX_Widget", "root/cxtest", idSelector("w1"));
    std::string items;
    for (const char* gadget : {"g1", "g2"}) {
        const std::string other = referenceContent(server, "CX_Gadget", "root/cxtest", idSelector(gadget));
        items += "<wsman:Item><i:CX_WidgetGadget xmlns:i=\"" + CIM_URI +
                 "CX_WidgetGadget\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><i:Widget>" + widget +
                 "</i:Widget><i:Gadget>" + other + "</i:Gadget></i:CX_WidgetGadget>" +
                 wrappedReference(referenceContent(
                     server, "CX_WidgetGadget", "root/cxtest",
                     "<wsman:Selector Name=\"Gadget\">" + wrappedReference(other) +
                         "</wsman:Selector><wsman:Selector Name=\"Widget\">" + wrappedReference(widget) +
                         "</wsman:Selector>")) +
                 "</wsman:Item>";
    }
    EXPECT_EQ("<wsen:PullResponse><wsen:EnumerationContext></wsen:EnumerationContext><wsen:Items>" + items +
                  "</wsen:Items><wsen:EndOfSequence/></wsen:PullResponse>",
              bodyOf(pulled));

    // EnumerateEPR: the items are EndpointReference elements.
    const Answer eprs = send("cim-schema/2/CX_Gadget", "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate",
                             cxtest,
                             "<wsen:Enumerate><wsman:EnumerationMode>EnumerateEPR</wsman:EnumerationMode>"
                             "</wsen:Enumerate>");
    ASSERT_EQ(200, eprs.status) << eprs.body;
    answers.push_back(eprs.file);
    const Answer pulledEprs =
        send("cim-schema/2/CX_Gadget", "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Pull", cxtest,
             "<wsen:Pull><wsen:EnumerationContext>" + contextOf(eprs) +
                 "</wsen:EnumerationContext><wsen:MaxElements>10</wsen:MaxElements></wsen:Pull>");
    EXPECT_EQ(200, pulledEprs.status) << pulledEprs.body;
    EXPECT_EQ("<wsen:PullResponse><wsen:EnumerationContext></wsen:EnumerationContext><wsen:Items>" +
                  wrappedReference(referenceContent(server, "CX_Gadget", "root/cxtest", idSelector("g1"))) +
                  wrappedReference(referenceContent(server, "CX_Gadget", "root/cxtest", idSelector("g2"))) +
                  "</wsen:Items><wsen:EndOfSequence/></wsen:PullResponse>",
              bodyOf(pulledEprs));
    answers.push_back(pulledEprs.file);
    EXPECT_EQ("", problemsOf(answers));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

namespace {

// The request file with its placeholders replaced, written to path.
void writeRequest(const std::string& path, const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string text = wxn_test::readFile(testDir() + "/requests/" + name + ".xml");
    for (const auto& v : values)
        for (size_t at = text.find(v.first); at != std::string::npos; at = text.find(v.first, at))
            text.replace(at, v.first.size(), v.second);
    cimomtest::writeFile(path, text);
}

}  // namespace

// Requests on one kept connection share the worker that reads them: a Get
// after refused ones (malformed XML, SOAP 1.1, a faulted header, a
// truncated body) gets, byte for byte, the answer it gets on its own.
// A flag is XML Schema's boolean: true, false, 1 or 0, the words in any
// letter case as clients wrote them. 1 and TRUE set it; abc, yes, an empty
// text and T are refused with the text every protocol gives, and the tool
// keeps what it had.
TEST(WSManEndToEnd, AFlagIsTrueFalseOneOrZeroAndAnyOtherTextIsRefused)
{
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    const std::string user = User, password = UserPassword;
    auto put = [&](const std::string& flag) {
        return post(server, "put-tool", user, password, dir, {{"@PROPERTIES@", "<p:Active>" + flag + "</p:Active>"}});
    };
    auto active = [&] { return between(post(server, "get-tool", user, password, dir).body, ":Active>", "</"); };
    ASSERT_EQ("false", active());
    const struct {
        const char* flag;
        const char* stored;
    } taken[] = {{"1", "true"}, {"0", "false"}, {" true ", "true"}, {"FALSE", "false"}, {"TRUE", "true"}};
    for (const auto& c : taken) {
        const Answer a = put(c.flag);
        EXPECT_EQ(200, a.status) << c.flag << "\n" << a.body;
        EXPECT_EQ(c.stored, active()) << c.flag;
    }
    for (const char* flag : {"abc", "yes", "", "T"}) {
        const Answer a = put(flag);
        EXPECT_EQ(400, a.status) << flag << "\n" << a.body;
        EXPECT_EQ(std::string("s:Sender | InvalidRepresentation | Property 'Active' cannot take \"") + flag +
                      "\": it takes true, false, 1 or 0 (boolean).",
                  faultOf(a.body))
            << flag << "\n" << a.body;
        EXPECT_EQ("true", active()) << flag;
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// A request's own numbers and times are read as their schemas give them,
// whole: a count with letters after it, a negative one, a size with
// letters, an expiry of no time are each refused with the fault the
// standard names and words that show the text and what it takes; an
// expiry of whole days, of a fraction of a second or at a time given with
// its zone, a count with a plus sign, and counts and sizes past any the
// server gives, are taken.
TEST(WSManEndToEnd, RequestNumbersAndTimesAreReadWholeAndARefusedOneIsItsFault)
{
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    const std::string cxtest = "<wsman:Selector Name=\"__cimnamespace\">root/cxtest</wsman:Selector>";
    int row = 0;
    auto send = [&](const std::string& action, const std::string& body, const std::string& size = "512000",
                    const std::string& selectors = "") {
        return post(server, "options", User, UserPassword, dir,
                    {{"@CLASS@", "CX_Gadget"}, {"@ACTION@", ENUMERATION + action}, {"@SIZE@", size},
                     {"@SELECTORS@", cxtest + selectors}, {"@BODY@", body}, {"@ROW@", std::to_string(row++ % 10)}});
    };
    auto enumerate = [&](const std::string& inside) { return send("Enumerate", "<wsen:Enumerate>" + inside + "</wsen:Enumerate>"); };
    auto pull = [&](const std::string& context, const std::string& inside) {
        return send("Pull", "<wsen:Pull><wsen:EnumerationContext>" + context + "</wsen:EnumerationContext>" + inside +
                                "</wsen:Pull>");
    };
    auto inAnHour = [] {
        const time_t at = ::time(nullptr) + 3600;
        struct tm fields;
        gmtime_r(&at, &fields);
        char text[32];
        strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
        return std::string(text);
    };
    const std::string optimized = "<wsman:OptimizeEnumeration/><wsman:MaxElements>";
    const std::string expiry = ": it takes a duration of at least a second, such as PT10M, or a time to come, "
                               "such as 2030-01-31T12:00:00Z, at most 4294967295 seconds ahead.";
    const std::string invalidValue = "faultDetail/InvalidValue";
    const struct {
        const char* name;
        Answer answer;
        std::string fault;   // "code | subcode | reason"
        std::string detail;  // the FaultDetail's path, empty for none
    } refused[] = {
        {"an optimized MaxElements with letters after it", enumerate(optimized + "5abc</wsman:MaxElements>"),
         "s:Sender | InvalidOptions | Element 'MaxElements' cannot take \"5abc\": it takes a whole number of 1 or "
         "more.",
         invalidValue},
        {"a negative optimized MaxElements", enumerate(optimized + "-2</wsman:MaxElements>"),
         "s:Sender | InvalidOptions | Element 'MaxElements' cannot take \"-2\": it takes a whole number of 1 or "
         "more.",
         invalidValue},
        {"a Pull's MaxElements with letters after it", pull("O_x_None_", "<wsen:MaxElements>5abc</wsen:MaxElements>"),
         "s:Sender | InvalidOptions | Element 'MaxElements' cannot take \"5abc\": it takes a whole number of 1 or "
         "more.",
         invalidValue},
        {"a negative MaxElements of a Pull", pull("O_x_None_", "<wsen:MaxElements>-2</wsen:MaxElements>"),
         "s:Sender | InvalidOptions | Element 'MaxElements' cannot take \"-2\": it takes a whole number of 1 or "
         "more.",
         invalidValue},
        {"a MaxCharacters of letters", pull("O_x_None_", "<wsen:MaxCharacters>many</wsen:MaxCharacters>"),
         "s:Sender | InvalidOptions | Element 'MaxCharacters' cannot take \"many\": it takes a whole number of 1 "
         "or more.",
         invalidValue},
        {"a MaxEnvelopeSize with letters after it", send("Enumerate", "<wsen:Enumerate/>", "9000abc"),
         "s:Sender | EncodingLimit | Header 'MaxEnvelopeSize' cannot take \"9000abc\": it takes a whole number of "
         "octets, 8192 or more.",
         "faultDetail/MinimumEnvelopeLimit"},
        {"an expiry of no time", enumerate("<wsen:Expires>PT0S</wsen:Expires>"),
         "s:Sender | InvalidExpirationTime | Element 'Expires' cannot take \"PT0S\"" + expiry, ""},
        {"an expiry past", enumerate("<wsen:Expires>2020-01-01T00:00:00Z</wsen:Expires>"),
         "s:Sender | InvalidExpirationTime | Element 'Expires' cannot take \"2020-01-01T00:00:00Z\"" + expiry, ""},
        {"an expiry that is no duration", enumerate("<wsen:Expires>PT10</wsen:Expires>"),
         "s:Sender | InvalidExpirationTime | Element 'Expires' cannot take \"PT10\"" + expiry, ""},
    };
    std::vector<std::string> answers;
    for (const auto& r : refused) {
        EXPECT_EQ(400, r.answer.status) << r.name << "\n" << r.answer.body;
        EXPECT_EQ(r.fault, faultOf(r.answer.body)) << r.name << "\n" << r.answer.body;
        EXPECT_EQ(r.detail.empty() ? "" : "http://schemas.dmtf.org/wbem/wsman/1/wsman/" + r.detail,
                  between(r.answer.body, "FaultDetail>", "<"))
            << r.name << "\n" << r.answer.body;
        answers.push_back(r.answer.file);
    }
    // Taken: each enumeration opens, and a Pull of one of them takes one
    // gadget of the two, then the other and the end.
    for (const std::string& expires : {std::string("P1D"), std::string("PT0.5S"), inAnHour()}) {
        const Answer opened = enumerate("<wsen:Expires>" + expires + "</wsen:Expires>");
        EXPECT_EQ(200, opened.status) << expires << "\n" << opened.body;
        EXPECT_FALSE(contextOf(opened).empty()) << expires << "\n" << opened.body;
        answers.push_back(opened.file);
    }
    const Answer opened = enumerate("<wsen:Expires>P1D</wsen:Expires>");
    const Answer first = pull(contextOf(opened), "<wsen:MaxElements>+1</wsen:MaxElements>");
    EXPECT_EQ(200, first.status) << first.body;
    EXPECT_EQ(1u, count(first.body, ":Id>g")) << first.body;
    EXPECT_FALSE(contains(first.body, "EndOfSequence")) << first.body;
    const Answer second = pull(contextOf(first), "<wsen:MaxElements> 2 </wsen:MaxElements>");
    EXPECT_EQ(200, second.status) << second.body;
    EXPECT_EQ(1u, count(second.body, ":Id>g")) << second.body;
    EXPECT_TRUE(contains(second.body, "EndOfSequence")) << second.body;
    EXPECT_NE(between(first.body, ":Id>", "<"), between(second.body, ":Id>", "<"));
    for (const Answer* a : {&opened, &first, &second})
        answers.push_back(a->file);
    // Counts and sizes have no upper bound: one past what the server ever
    // gives asks for all of it, and its answer is the one of no limit.
    const std::string huge = "99999999999999999999";
    const Answer unlimited = pull(contextOf(enumerate("")), "");
    const struct {
        const char* name;
        std::string size;
        std::string inside;
    } taken[] = {
        {"a MaxElements past any count", "512000", "<wsen:MaxElements>" + huge + "</wsen:MaxElements>"},
        {"a MaxCharacters past any count", "512000", "<wsen:MaxCharacters>" + huge + "</wsen:MaxCharacters>"},
        {"a MaxEnvelopeSize past any reply", huge, "<wsen:MaxElements>9223372036854775808</wsen:MaxElements>"},
        {"a MaxEnvelopeSize past 30 MB", "31457281", ""},
    };
    EXPECT_EQ(200, unlimited.status) << unlimited.body;
    EXPECT_EQ(2u, count(unlimited.body, ":Id>g")) << unlimited.body;
    for (const auto& t : taken) {
        const Answer opening = send("Enumerate", "<wsen:Enumerate/>", t.size);
        EXPECT_EQ(200, opening.status) << t.name << "\n" << opening.body;
        const Answer all = send("Pull",
                                "<wsen:Pull><wsen:EnumerationContext>" + contextOf(opening) +
                                    "</wsen:EnumerationContext>" + t.inside + "</wsen:Pull>",
                                t.size);
        EXPECT_EQ(200, all.status) << t.name << "\n" << all.body;
        EXPECT_EQ(between(unlimited.body, "<s:Body>", "</s:Body>"), between(all.body, "<s:Body>", "</s:Body>"))
            << t.name;
        answers.push_back(opening.file);
        answers.push_back(all.file);
    }
    answers.push_back(unlimited.file);
    EXPECT_EQ("", problemsOf(answers));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// An item that alone does not fit the client's MaxEnvelopeSize is the
// EncodingLimit fault, and is not lost: the widgets before it come in a
// reply of their own, the Pull that meets it first is refused naming the
// limit and the reply's length, and the same context pulled with a larger
// limit answers it and the end.
TEST(WSManEndToEnd, AnItemLongerThanMaxEnvelopeSizeIsRefusedAndKeptForALargerOne)
{
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    const Answer created = post(server, "create-long", User, UserPassword, dir, {{"@LONG@", std::string(9000, 'x')}});
    ASSERT_EQ(200, created.status) << created.body;
    const std::string cxtest = "<wsman:Selector Name=\"__cimnamespace\">root/cxtest</wsman:Selector>";
    int row = 0;
    auto send = [&](const std::string& action, const std::string& body, const std::string& size) {
        return post(server, "options", User, UserPassword, dir,
                    {{"@CLASS@", "CX_Widget"}, {"@ACTION@", ENUMERATION + action}, {"@SIZE@", size},
                     {"@SELECTORS@", cxtest}, {"@BODY@", body}, {"@ROW@", std::to_string(row++ % 10)}});
    };
    auto pull = [&](const std::string& context, const std::string& size) {
        return send("Pull",
                    "<wsen:Pull><wsen:EnumerationContext>" + context +
                        "</wsen:EnumerationContext><wsen:MaxElements>10</wsen:MaxElements></wsen:Pull>",
                    size);
    };
    auto ids = [](const Answer& a) {
        std::string list;
        for (size_t at = a.body.find(":Id>"); at != std::string::npos; at = a.body.find(":Id>", at + 1))
            list += a.body.substr(at + 4, a.body.find('<', at) - at - 4) + ",";
        return list;
    };
    // Without a limit: every widget, the long one among them.
    const Answer all = pull(contextOf(send("Enumerate", "<wsen:Enumerate/>", "512000")), "512000");
    ASSERT_EQ(200, all.status) << all.body;
    const std::string every = ids(all);
    const size_t at = every.find("w7,");
    ASSERT_NE(std::string::npos, at) << every;
    ASSERT_NE(0u, at) << "widgets before the long one: " << every;

    const Answer opened = send("Enumerate", "<wsen:Enumerate/>", "8192");
    ASSERT_EQ(200, opened.status) << opened.body;
    std::vector<std::string> answers = {all.file, opened.file};
    std::string pulled;
    Answer a = pull(contextOf(opened), "8192");
    for (int pulls = 0; a.status == 200 && pulls < 10; ++pulls) {
        answers.push_back(a.file);
        EXPECT_FALSE(contains(a.body, "EndOfSequence")) << a.body;
        pulled += ids(a);
        a = pull(contextOf(a), "8192");
    }
    EXPECT_EQ(every.substr(0, at), pulled);
    EXPECT_EQ(400, a.status) << a.body;
    const std::string refused = faultOf(a.body);
    const std::string words = "s:Sender | EncodingLimit | The next item of the enumeration does not fit within the "
                              "MaxEnvelopeSize of 8192 octets: with it the reply takes ";
    EXPECT_EQ(words, refused.substr(0, words.size())) << a.body;
    EXPECT_GT(std::stoul(refused.substr(words.size())), 9000u) << refused;
    EXPECT_EQ("http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/MaxEnvelopeSize",
              between(a.body, "FaultDetail>", "<"));
    answers.push_back(a.file);
    // The context of the refused Pull is the one pulled before it.
    const std::string context = between(wxn_test::readFile(a.file.substr(0, a.file.size() - 4) + ".request"),
                                        "<wsen:EnumerationContext>", "<");
    const Answer rest = pull(context, "512000");
    EXPECT_EQ(200, rest.status) << rest.body;
    EXPECT_EQ(every.substr(at), ids(rest));
    EXPECT_TRUE(contains(rest.body, "<wsen:EndOfSequence/>")) << rest.body;
    answers.push_back(rest.file);
    EXPECT_EQ("", problemsOf(answers));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The array property of an instance as a CIM-XML GetInstance answers it,
// from its PROPERTY.ARRAY start tag to its end tag, read with curl.
std::string arrayOverCimXml(const WSManServer& server, const std::string& dir, const std::string& nameSpace,
                            const std::string& className, const std::string& id, const std::string& property)
{
    std::string namespaces;
    for (size_t from = 0; from <= nameSpace.size();) {
        const size_t slash = std::min(nameSpace.find('/', from), nameSpace.size());
        namespaces += "<NAMESPACE NAME=\"" + nameSpace.substr(from, slash - from) + "\"/>";
        from = slash + 1;
    }
    cimomtest::writeFile(dir + "/get.cimxml",
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
                         "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"GetInstance\">"
                         "<LOCALNAMESPACEPATH>" + namespaces + "</LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"InstanceName\">"
                         "<INSTANCENAME CLASSNAME=\"" + className + "\"><KEYBINDING NAME=\"Id\"><KEYVALUE "
                         "VALUETYPE=\"string\">" + id + "</KEYVALUE></KEYBINDING></INSTANCENAME></IPARAMVALUE>"
                         "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>");
    const std::string answer = servertest::run(
        "curl -s --max-time 60 -u " + servertest::quoted(std::string(User) + ":" + UserPassword) +
        " -H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall'"
        " -H 'CIMMethod: GetInstance' -H " + servertest::quoted("CIMObject: " + nameSpace) +
        " --data-binary @" + servertest::quoted(dir + "/get.cimxml") + " " +
        servertest::quoted("http://127.0.0.1:" + std::to_string(server.httpPort) + "/cimom") + " 2>/dev/null");
    const std::string open = "<PROPERTY.ARRAY NAME=\"" + property + "\"";
    const size_t begin = answer.find(open);
    const size_t end = begin == std::string::npos ? begin : answer.find("</PROPERTY.ARRAY>", begin);
    return end == std::string::npos ? "<not found>\n" + answer : answer.substr(begin, end - begin);
}

// A datetime is read in every element of DSP0230's cimDateTime, in Put
// and Invoke alike, each element in its own type, and the same instant in
// another form is no change: a Put that gives the read-only Checked back
// at another offset, in Z, or wrapped, is taken; another instant, a time
// of day and a datetime breaking DSP0004's asterisk rule are refused in
// words, and the tool keeps its Checked.
TEST(WSManEndToEnd, ADatetimeIsReadInEachOfItsElementsAndComparedAsAnInstant)
{
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    const std::string user = User, password = UserPassword;
    const std::string common = " xmlns:c=\"http://schemas.dmtf.org/wbem/wscim/1/common\"";
    auto wrapped = [&](const std::string& element, const std::string& text) {
        return "<c:" + element + common + ">" + text + "</c:" + element + ">";
    };
    auto put = [&](const std::string& checked) {
        return post(server, "put-tool", user, password, dir,
                    {{"@PROPERTIES@", "<p:Label>Caliper</p:Label><p:Checked>" + checked + "</p:Checked>"}});
    };
    auto checked = [&] { return between(post(server, "get-tool", user, password, dir).body, ":Checked>", "</"); };
    const std::string stored = "20260301101500.000000+060";
    ASSERT_EQ(stored, checked());
    for (const std::string& same :
         {std::string("2026-03-01T09:15:00Z"), std::string("20260301091500.000000+000"),
          std::string("2026-03-01T04:15:00-05:00"), wrapped("Datetime", "2026-03-01T10:15:00+01:00"),
          wrapped("Datetime", "20260301101500.000000+060"), wrapped("CIM_DateTime", "20260301091500.000000-000")}) {
        const Answer a = put(same);
        EXPECT_EQ(200, a.status) << same << "\n" << a.body;
        EXPECT_EQ(stored, checked()) << same;
    }
    const std::string readOnly = "s:Sender | InvalidRepresentation | Property 'Checked' is read-only and cannot be "
                                 "changed";
    const std::string stamp = "a date and time such as 2024-01-31T12:00:00Z or 20240131120000.000000+000";
    const struct {
        std::string checked;
        std::string fault;
    } refused[] = {
        {"2026-03-01T10:15:00Z", readOnly},
        {wrapped("Datetime", "20260301101500.000001+060"), readOnly},
        {wrapped("Time", "10:15:00"),
         "s:Sender | InvalidRepresentation | Property 'Checked' cannot take \"10:15:00\" in Time: a time of day "
         "alone names no date, and a CIM date and time needs one; it takes a date and time (Datetime) in its place "
         "(datetime)."},
        {wrapped("Datetime", "P1D"), "s:Sender | InvalidRepresentation | Property 'Checked' cannot take \"P1D\" in "
                                     "Datetime: it takes " + stamp + " (datetime)."},
        {"2026****101500.000000+060",
         "s:Sender | InvalidRepresentation | Property 'Checked' cannot take \"2026****101500.000000+060\": "
         "asterisks stand only for whole fields (or the last digits of the microseconds), in one run that ends "
         "with the microseconds; it takes a date and time such as 2024-01-31T12:00:00Z or "
         "20240131120000.000000+000, or an interval such as P1DT2H3M4S or 00000001020304.000000:000 (datetime)."},
    };
    for (const auto& c : refused) {
        const Answer a = put(c.checked);
        EXPECT_EQ(400, a.status) << c.checked << "\n" << a.body;
        EXPECT_EQ(c.fault, faultOf(a.body)) << c.checked << "\n" << a.body;
        EXPECT_EQ(stored, checked()) << c.checked;
    }

    // Invoke: the method gives When back as Later, in the CIM form.
    int row = 0;
    auto measure = [&](const std::string& when) {
        return post(server, "reference-values", user, password, dir,
                    {{"@CLASS@", "cim-schema/2/WSM_Tool"}, {"@ACTION@", CIM_URI + "WSM_Tool/Measure"},
                     {"@SELECTORS@", "<wsman:Selector Name=\"__cimnamespace\">root/wsmtest</wsman:Selector>" +
                                         idSelector("t1")},
                     {"@BODY@", "<p:Measure_INPUT xmlns:p=\"" + CIM_URI + "WSM_Tool\"><p:Values>4</p:Values>"
                                "<p:Part><q:Name xmlns:q=\"" + CIM_URI + "WSM_Part\">bolt</q:Name><q:Weight xmlns:q=\"" + CIM_URI +
                                "WSM_Part\">7</q:Weight></p:Part><p:When>" +
                                    when + "</p:When><p:Target>" +
                                    referenceContent(server, "WSM_Tool", "root/wsmtest", idSelector("t2")) +
                                    "</p:Target></p:Measure_INPUT>"},
                     {"@ROW@", std::to_string(row++)}});
    };
    const struct {
        std::string when;
        const char* later;
    } taken[] = {
        {wrapped("Datetime", "2026-12-31T23:59:59.5Z"), "20261231235959.500000-000"},
        {wrapped("Interval", "P1DT2H"), "00000001020000.000000:000"},
        {wrapped("Date", "2026-12-31+01:00"), "20261231******.******+060"},
        {wrapped("CIM_DateTime", "20261231******.******+000"), "20261231******.******+000"},
        {"2026-12-31T23:59:59+14:00", "20261231235959.000000+840"},
    };
    for (const auto& c : taken) {
        const Answer a = measure(c.when);
        EXPECT_EQ(200, a.status) << c.when << "\n" << a.body;
        EXPECT_EQ(c.later, between(a.body, ":Later>", "</")) << c.when << "\n" << a.body;
    }
    const Answer time = measure(wrapped("Time", "23:59:59Z"));
    EXPECT_EQ(400, time.status) << time.body;
    EXPECT_EQ("s:Sender | InvalidParameter | Parameter 'When' cannot take \"23:59:59Z\" in Time: a time of day "
              "alone names no date, and a CIM date and time needs one; it takes a date and time (Datetime) in its "
              "place (datetime).",
              faultOf(time.body))
        << time.body;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// Every form a WS-Management body takes for a number, a flag and a
// datetime (each of DSP0230's elements among them), written by Create into
// widgets of their own, is read back by pywbem as the value it names.
TEST(WSManEndToEnd, PywbemReadsBackEveryFormACreateTakes)
{
    const std::string path = pywbemtest::pythonPath();
    if (path.empty())
        return;
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    const std::string common = " xmlns:c=\"http://schemas.dmtf.org/wbem/wscim/1/common\"";
    auto wrapped = [&](const std::string& element, const std::string& text) {
        return "<c:" + element + common + ">" + text + "</c:" + element + ">";
    };
    const std::pair<const char*, std::string> forms[] = {
        {"m1", "<p:Size>+5</p:Size><p:Enabled>TRUE</p:Enabled><p:Created>" +
                   wrapped("Datetime", "2026-01-02T03:04:05Z") + "</p:Created>"},
        {"m2", "<p:Size>-0</p:Size><p:Enabled>0</p:Enabled><p:Created>" + wrapped("Interval", "P1DT2H") +
                   "</p:Created><p:Serial>+18446744073709551615</p:Serial>"},
        {"m3", "<p:Size> 0042 </p:Size><p:Enabled>False</p:Enabled><p:Created>" +
                   wrapped("Date", "2026-01-02+01:00") + "</p:Created>"},
        {"m4", "<p:Created>" + wrapped("CIM_DateTime", "2026010203****.******+060") + "</p:Created>"},
        {"m5", "<p:Created>20260102030405.000000-300</p:Created><p:Tags>x</p:Tags><p:Tags xsi:nil=\"true\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>"},
        {"m6", "<p:Created>" + wrapped("Datetime", "20261231235959.999999+840") + "</p:Created>"},
    };
    int row = 0;
    for (const auto& f : forms) {
        const Answer a =
            post(server, "reference-values", User, UserPassword, dir,
                 {{"@CLASS@", "cim-schema/2/CX_Widget"},
                  {"@ACTION@", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Create"},
                  {"@SELECTORS@", "<wsman:Selector Name=\"__cimnamespace\">root/cxtest</wsman:Selector>"},
                  {"@BODY@", "<p:CX_Widget xmlns:p=\"" + CIM_URI + "CX_Widget\"><p:Id>" + f.first +
                                 "</p:Id><p:Name>n</p:Name>" + f.second + "</p:CX_Widget>"},
                  {"@ROW@", std::to_string(row++)}});
        EXPECT_EQ(200, a.status) << f.first << "\n" << a.body;
    }
    const std::string read =
        pywbemtest::instances(path, server.httpPort, User, UserPassword, "root/cxtest", "CX_Widget");
    const std::string mine = pywbemtest::linesOf(read, {"m1", "m2", "m3", "m4", "m5", "m6"});
    // pywbem writes a zero offset +000, whichever sign the text had.
    EXPECT_EQ("m1 | Created=20260102030405.000000+000 Enabled=True Id='m1' Name='n' Size=5\n"
              "m2 | Created=00000001020000.000000:000 Enabled=False Id='m2' Name='n' Serial=18446744073709551615 "
              "Size=0\n"
              "m3 | Created=20260102******.******+060 Enabled=False Id='m3' Name='n' Size=42\n"
              "m4 | Created=2026010203****.******+060 Id='m4' Name='n'\n"
              "m5 | Created=20260102030405.000000-300 Id='m5' Name='n' Tags=['x', None]\n"
              "m6 | Created=20261231235959.999999+840 Id='m6' Name='n'\n",
              mine)
        << read;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// An unsigned number is XML Schema's: an optional plus sign, a minus sign
// before zero, leading zeros; a negative number is refused in words that
// give the type's range, and the tool keeps what it had.
TEST(WSManEndToEnd, AnUnsignedNumberTakesTheSignsOfXmlSchema)
{
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    const std::string user = User, password = UserPassword;
    auto readings = [&] { return arrayOverCimXml(server, dir, "root/wsmtest", "WSM_Tool", "t1", "Readings"); };
    const Answer put = post(server, "put-tool", user, password, dir,
                            {{"@PROPERTIES@", "<p:Readings>+5</p:Readings><p:Readings>-0</p:Readings>"
                                              "<p:Readings> +0007 </p:Readings><p:Readings>+4294967295</p:Readings>"}});
    EXPECT_EQ(200, put.status) << put.body;
    const std::string stored = "<PROPERTY.ARRAY NAME=\"Readings\" TYPE=\"uint32\"><VALUE.ARRAY>\n<VALUE>5</VALUE>\n"
                               "<VALUE>0</VALUE>\n<VALUE>7</VALUE>\n<VALUE>4294967295</VALUE>\n</VALUE.ARRAY>\n";
    EXPECT_EQ(stored, readings());
    for (const char* given : {"-5", "+-5", "+4294967296", "+"}) {
        const Answer refused = post(server, "put-tool", user, password, dir,
                                    {{"@PROPERTIES@", std::string("<p:Readings>") + given + "</p:Readings>"}});
        EXPECT_EQ(400, refused.status) << given << "\n" << refused.body;
        EXPECT_EQ(std::string("s:Sender | InvalidRepresentation | Property 'Readings' cannot take \"") + given +
                      "\" at index 0: it takes an array, each element a whole number from 0 to 4294967295 (uint32).",
                  faultOf(refused.body))
            << given << "\n" << refused.body;
    }
    EXPECT_EQ(stored, readings());
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// An array element with xsi:nil is a NULL in its place, through a Put and
// a method call to the provider, as CIM-XML reads it back and as
// WS-Management writes it back (Get, a Pull's items, a CQL query's items,
// a method's output: the element with xsi:nil, never an empty one); an
// empty element stays an empty string, and an xsi:nil that is no boolean
// is refused with the text that names it. The answers validate against
// the schema subset, whose WSM_Tool takes an unsignedInt or a nil for each
// Readings.
TEST(WSManEndToEnd, ANilArrayElementIsANullInItsPlace)
{
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    const std::string user = User, password = UserPassword;
    const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    auto readings = [&] { return arrayOverCimXml(server, dir, "root/wsmtest", "WSM_Tool", "t1", "Readings"); };

    const Answer put = post(server, "put-tool", user, password, dir,
                            {{"@PROPERTIES@", "<p:Readings>4</p:Readings><p:Readings xsi:nil=\"true\"" + xsi +
                                                  "/><p:Readings>6</p:Readings>"}});
    EXPECT_EQ(200, put.status) << put.body;
    const std::string stored = "<PROPERTY.ARRAY NAME=\"Readings\" TYPE=\"uint32\"><VALUE.ARRAY>\n<VALUE>4</VALUE>\n"
                               "<VALUE.NULL/>\n<VALUE>6</VALUE>\n</VALUE.ARRAY>\n";
    EXPECT_EQ(stored, readings());
    std::vector<std::string> answers;
    int row = 0;
    auto send = [&](const std::string& action, const std::string& body) {
        const Answer a =
            post(server, "reference-values", user, password, dir,
                 {{"@CLASS@", "cim-schema/2/WSM_Tool"}, {"@ACTION@", action}, {"@BODY@", body},
                  {"@SELECTORS@", "<wsman:Selector Name=\"__cimnamespace\">root/wsmtest</wsman:Selector>" +
                                      std::string(action == TRANSFER_GET ? "<wsman:Selector Name=\"Id\">t1</wsman:Selector>"
                                                                         : "")},
                  {"@ROW@", std::to_string(row++)}});
        answers.push_back(a.file);
        return a;
    };
    const std::string toolOpen = "<i:WSM_Tool xmlns:i=\"" + CIM_URI + "WSM_Tool\"" + xsi + ">";
    const std::string t1 = toolOpen + "<i:Id>t1</i:Id><i:Label>Caliper</i:Label><i:Readings>4</i:Readings>"
                           "<i:Readings xsi:nil=\"true\"/><i:Readings>6</i:Readings>"
                           "<i:Checked>20260301101500.000000+060</i:Checked><i:Active>false</i:Active></i:WSM_Tool>";
    const Answer got = send(TRANSFER_GET, "");
    EXPECT_EQ(200, got.status) << got.body;
    EXPECT_EQ(t1, bodyOf(got));
    const Answer opened = send(ENUMERATION + "Enumerate", "<wsen:Enumerate/>");
    ASSERT_EQ(200, opened.status) << opened.body;
    const Answer pulled = send(ENUMERATION + "Pull", "<wsen:Pull><wsen:EnumerationContext>" + contextOf(opened) +
                                                         "</wsen:EnumerationContext><wsen:MaxElements>10"
                                                         "</wsen:MaxElements></wsen:Pull>");
    EXPECT_EQ(200, pulled.status) << pulled.body;
    EXPECT_EQ("<wsen:PullResponse><wsen:EnumerationContext></wsen:EnumerationContext><wsen:Items>" + t1 + toolOpen +
                  "<i:Id>t2</i:Id><i:Label>Gauge &amp; &lt;co&gt;</i:Label>"
                  "<i:Checked>20260301101500.000000+060</i:Checked><i:Active>false</i:Active></i:WSM_Tool>"
                  "</wsen:Items><wsen:EndOfSequence/></wsen:PullResponse>",
              bodyOf(pulled));
    // A CQL query's answer, its items with the enumeration's answer.
    const Answer queried =
        send(ENUMERATION + "Enumerate",
             "<wsen:Enumerate><wsman:OptimizeEnumeration/><wsman:MaxElements>10</wsman:MaxElements><wsman:Filter "
             "Dialect=\"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf\">SELECT * FROM WSM_Tool WHERE Id = 't1'"
             "</wsman:Filter></wsen:Enumerate>");
    EXPECT_EQ(200, queried.status) << queried.body;
    EXPECT_EQ("<wsen:EnumerateResponse><wsen:EnumerationContext></wsen:EnumerationContext><wsman:Items>" + t1 +
                  "</wsman:Items><wsman:EndOfSequence/></wsen:EnumerateResponse>",
              bodyOf(queried));
    const Answer refused = post(server, "put-tool", user, password, dir,
                                {{"@PROPERTIES@", "<p:Readings xsi:nil=\"maybe\"" + xsi + "/>"}});
    EXPECT_EQ(400, refused.status) << refused.body;
    EXPECT_EQ("s:Sender | InvalidRepresentation | Property 'Readings' cannot take xsi:nil=\"maybe\": it takes an "
              "xsi:nil of true, false, 1 or 0.",
              faultOf(refused.body))
        << refused.body;
    EXPECT_EQ(stored, readings());

    const Answer retag = post(server, "invoke-retag", user, password, dir,
                              {{"@PARAMETERS@", "<p:NewTags xsi:nil=\"true\"/><p:NewTags>x</p:NewTags>"
                                                "<p:NewTags></p:NewTags><p:NewTags xsi:nil=\"1\"/>"}});
    EXPECT_EQ(200, retag.status) << retag.body;
    EXPECT_EQ("4", between(retag.body, ":ReturnValue>", "</")) << retag.body;
    EXPECT_EQ("<PROPERTY.ARRAY NAME=\"Tags\" TYPE=\"string\"><VALUE.ARRAY>\n<VALUE.NULL/>\n<VALUE>x</VALUE>\n"
              "<VALUE></VALUE>\n<VALUE.NULL/>\n</VALUE.ARRAY>\n",
              arrayOverCimXml(server, dir, "root/cxtest", "CX_Widget", "w1", "Tags"));
    answers.push_back(retag.file);
    // The next call gives them back as its output, in their places.
    const Answer again =
        post(server, "invoke-retag", user, password, dir, {{"@PARAMETERS@", "<p:NewTags>y</p:NewTags>"}});
    EXPECT_EQ(200, again.status) << again.body;
    EXPECT_EQ("<p:Retag_OUTPUT><p:OldTags xsi:nil=\"true\"/><p:OldTags>x</p:OldTags><p:OldTags/>"
              "<p:OldTags xsi:nil=\"true\"/><p:ReturnValue>1</p:ReturnValue></p:Retag_OUTPUT>",
              bodyOf(again));
    answers.push_back(again.file);
    EXPECT_EQ("", problemsOf(answers));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(WSManEndToEnd, RequestAfterRefusedOnesOnOneConnectionIsAnsweredAsAlone)
{
    WSManServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    wxn_test::ScratchDir kept;
    const std::string dir = kept.path();
    const std::vector<std::pair<std::string, std::string>> url = {{"@URL@", server.url()}};
    auto with = [&](std::vector<std::pair<std::string, std::string>> values) {
        values.insert(values.end(), url.begin(), url.end());
        return values;
    };
    writeRequest(dir + "/get.xml", "get-header-fault", with({{"@FAULTY@", ""}, {"@ROW@", "0"}}));
    writeRequest(dir + "/faulted.xml", "get-header-fault",
                 with({{"@FAULTY@", "<wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">x</wsman:MaxEnvelopeSize>"},
                       {"@ROW@", "1"}}));
    writeRequest(dir + "/soap11.xml", "soap11", url);
    const std::string get = wxn_test::readFile(dir + "/get.xml");
    // Open elements of several namespaces when the reader stops.
    cimomtest::writeFile(dir + "/malformed.xml", get.substr(0, get.find("</wsman:SelectorSet>")) + "</s:Header>");
    cimomtest::writeFile(dir + "/mismatched.xml", get.substr(0, get.find("<s:Body>")) + "<s:Body></wsman:x></s:Envelope>");

    const std::string headers = "header = \"Content-Type: application/soap+xml;charset=UTF-8\"\n";
    const std::string user = "user = \"" + std::string(User) + ":" + UserPassword + "\"\n";
    auto transfer = [&](const std::string& body, const std::string& out) {
        return "url = \"" + server.url() + "\"\n" + user + headers + "data-binary = \"@" + dir + "/" + body +
               "\"\noutput = \"" + dir + "/" + out + "\"\nmax-time = 60\nwrite-out = \"%{http_code} %{num_connects}\\n\"\n";
    };
    cimomtest::writeFile(dir + "/alone.conf", transfer("get.xml", "alone.answer"));
    const char* const refused[] = {"malformed.xml", "soap11.xml", "faulted.xml", "mismatched.xml"};
    std::string sequence;
    for (const char* body : refused)
        sequence += transfer(body, std::string(body) + ".answer") + "next\n";
    sequence += transfer("get.xml", "after.answer");
    cimomtest::writeFile(dir + "/sequence.conf", sequence);

    const std::string curl = "curl -s -K ";
    EXPECT_EQ("200 1\n", servertest::run(curl + servertest::quoted(dir + "/alone.conf") + " 2>/dev/null"));
    // One connection: every transfer after the first reuses it.
    EXPECT_EQ("400 1\n500 0\n400 0\n400 0\n200 0\n",
              servertest::run(curl + servertest::quoted(dir + "/sequence.conf") + " 2>/dev/null"));
    const std::string alone = wxn_test::readFile(dir + "/alone.answer");
    EXPECT_TRUE(contains(alone, ":Id>w1<")) << alone;
    EXPECT_EQ(withoutOwnMessageId(alone), withoutOwnMessageId(wxn_test::readFile(dir + "/after.answer")));
    for (const char* body : refused)
        EXPECT_TRUE(contains(wxn_test::readFile(dir + "/" + body + ".answer"), "Fault>")) << body;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}
