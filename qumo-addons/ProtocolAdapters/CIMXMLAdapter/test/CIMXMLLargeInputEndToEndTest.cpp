// Requests that are small or plain but would cost the server far more than
// their size, sent with curl to the real program qumo by an account that
// may read nothing: an ExecQuery whose WQL literal is 4 MB long, and a
// 62 kB request whose internal DTD subset declares one 50,000-byte entity
// referenced 4,000 times. Each is answered at once, with its whole answer
// checked, and the server's resident memory after it is within 10% of what
// it was before.
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "QumoServerTestSupport.h"

namespace {

using servertest::quoted;

const char AdminPassword[] = "Adm1n-cxlarge-e2e";
const char NoRights[] = "cxnorights";
const char NoRightsPassword[] = "Cx-n0rights-pass";

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

// Resident memory of the process in kB, from /proc; 0 when unreadable.
long residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The server with the adapter and the test provider, authentication on;
// only the administrator may read the classes of root/cxtest, and
// NoRights holds a role that is granted nothing there.
class LargeInputServer {
public:
    LargeInputServer()
    {
        httpPort = servertest::freePort();
        servertest::Options options;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        servertest::useBuiltPlugins(_conf, dir, "cimxml_adapter");
        std::string objects;
        for (const char* cls : {"CX_Widget", "CX_SpecialWidget", "CX_Gadget", "CX_WidgetGadget"})
            objects += std::string("<Object Name=\"") + cls +
                       "\"><Role Name=\"administrator\"/></Object>";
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
        accountStatus = servertest::createAccount(_conf, dir, AdminPassword, NoRights,
                                                  NoRightsPassword, "monitor");
        if (accountStatus == 0) {
            // The sanitizer's quarantine keeps every freed block resident
            // for a while; without it resident memory shows what the server
            // itself holds on to.
            const char* inherited = getenv("ASAN_OPTIONS");
            const std::string asan = std::string(inherited ? inherited : "") +
                                     (inherited && *inherited ? ":" : "") + "quarantine_size_mb=0";
            _server.reset(new servertest::Server(_conf, dir, {{"ASAN_OPTIONS", asan}}));
            started = servertest::startedUp(*_server, dir);
        }
    }
    ~LargeInputServer()
    {
        if (_server)
            _server->terminate();
    }
    std::string dir() const { return _scratch.path(); }
    pid_t pid() const { return _server ? _server->pid() : -1; }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + servertest::serverLog(dir()) +
               servertest::accountOutput(dir());
    }

    int httpPort = 0;
    int accountStatus = -1;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<servertest::Server> _server;
};

// The request body posted as an ExecQuery by NoRights; the whole answer.
servertest::Reply post(const LargeInputServer& server, const std::string& body)
{
    const std::string request = server.dir() + "/request.xml";
    const std::string head = server.dir() + "/answer.head";
    const std::string answer = server.dir() + "/answer.body";
    cimomtest::writeFile(request, body);
    std::remove(head.c_str());
    std::remove(answer.c_str());
    servertest::Reply reply;
    reply.status = atoi(
        servertest::run(
            "timeout 60 curl -s --max-time 30 -u " +
            quoted(std::string(NoRights) + ":" + NoRightsPassword) +
            " -H 'Content-Type: application/xml; charset=\"utf-8\"'"
            " -H 'CIMOperation: MethodCall' -H 'CIMMethod: ExecQuery'"
            " -H 'CIMObject: root%2Fcxtest' -D " + quoted(head) + " -o " + quoted(answer) +
            " -w '%{http_code}' --data-binary @" + quoted(request) + " " +
            quoted("http://127.0.0.1:" + std::to_string(server.httpPort) + "/cimom") +
            " 2>/dev/null")
            .c_str());
    reply.headers = wxn_test::readFile(head);
    reply.body = wxn_test::readFile(answer);
    return reply;
}

// An ExecQuery in root/cxtest; prolog goes between the XML declaration and
// the CIM element, the query text is written as it stands.
std::string execQuery(const std::string& prolog, const std::string& query)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + prolog +
           "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
           "<MESSAGE ID=\"41\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"ExecQuery\">"
           "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cxtest\"/>"
           "</LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"QueryLanguage\"><VALUE>WQL</VALUE>"
           "</IPARAMVALUE><IPARAMVALUE NAME=\"Query\"><VALUE>" +
           query + "</VALUE></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
}

// The answer of an ExecQuery that failed with the status and description.
std::string errorAnswer(const std::string& code, const std::string& description)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
           "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"41\" PROTOCOLVERSION=\"1.0\">\n"
           "<SIMPLERSP>\n"
           "<IMETHODRESPONSE NAME=\"ExecQuery\">\n"
           "<ERROR CODE=\"" + code + "\" DESCRIPTION=\"" + description +
           "\"/></IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>\n\n";
}

const char AccessDenied[] =
    "Access to a CIM resource is not available to the client. (Access denied)";

// The header lines of an answer without the ones that change per answer
// (and the session cookie, whose rules other tests cover).
std::string stableHeaders(const std::string& headers)
{
    static const std::regex changing("(Date|Content-Length|Set-Cookie): [^\r\n]*\r\n");
    return std::regex_replace(headers, changing, "");
}

std::string widgetQuery(const std::string& literal)
{
    return "SELECT * FROM CX_Widget WHERE Name = '" + literal + "'";
}

TEST(CIMXMLLargeInputEndToEnd, LongWqlLiteralIsRefusedAtOnceWithoutGrowingTheServer)
{
    LargeInputServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();

    // The same request with a short literal: the account may not read it.
    const servertest::Reply small = post(server, execQuery("", widgetQuery("w1")));
    ASSERT_EQ(200, small.status) << small.headers << server.diagnostics();
    EXPECT_EQ(errorAnswer("2", AccessDenied), small.body);

    const std::string query = widgetQuery(std::string(4u << 20, 'x'));
    const std::string expected =
        errorAnswer("15", "The query is not valid for the specified query language. (Query "
                          "Parse exception: Query text of " +
                              std::to_string(query.size()) +
                              " bytes is longer than the limit of 65536 bytes)");
    // The first such request may leave the allocator holding about the
    // body it read (a small server without the sanitizer is 25 MB, so a
    // 4 MB body alone is more than a tenth of it); no request may keep more
    // than that, and the next one leaves the server as it found it.
    const long before = residentKb(server.pid());
    ASSERT_GT(before, 0);
    const servertest::Reply first = post(server, execQuery("", query));
    const long afterFirst = residentKb(server.pid());
    ASSERT_EQ(200, first.status) << first.headers << server.diagnostics();
    EXPECT_EQ(expected, first.body);
    // curl holds a body this large back until the server asks for it.
    EXPECT_EQ("HTTP/1.1 100 Continue\r\n\r\n" + stableHeaders(small.headers),
              stableHeaders(first.headers));
    [[maybe_unused]] const long bodyKb = static_cast<long>(query.size() / 1024);
    // Under ThreadSanitizer the resident size measures the sanitizer, not
    // the server: four bytes of shadow beside each byte touched, and a
    // request that lands on a worker thread whose allocator cache has not
    // held such a body yet maps it afresh (runs were seen to grow by 44 MB
    // or by nothing, one in two each). Only the answers are checked there.
#if defined(QUMO_TEST_UNDER_TSAN)
    const bool measured = false;
    std::printf("[  NOTE    ] ThreadSanitizer's shadow and allocator caches make the resident size; "
                "it is not checked\n");
    const long bodyCost = 0;
    const long againAllowance = 0;
#elif defined(QUMO_TEST_UNDER_ASAN)
    // AddressSanitizer holds freed blocks back (its quarantine) and maps
    // each large one afresh: a copy of the body that the request made and
    // freed can stay resident beside the next one, so a body may cost twice
    // its size there (seen once in a busy CI run: 15.2 MB for a 4 MB body,
    // where 7 MB is usual).
    const bool measured = true;
    const long bodyCost = 2 * bodyKb;
    const long againAllowance = afterFirst / 10;
#else
    const bool measured = true;
    const long bodyCost = bodyKb;
    const long againAllowance = afterFirst / 10;
#endif
    if (measured) {
        EXPECT_LT(afterFirst - before, before / 10 + bodyCost) << before << " kB -> " << afterFirst << " kB";
    }

    const servertest::Reply again = post(server, execQuery("", query));
    const long after = residentKb(server.pid());
    ASSERT_EQ(200, again.status) << again.headers << server.diagnostics();
    EXPECT_EQ(expected, again.body);
    if (measured) {
        EXPECT_LT(std::labs(after - afterFirst), againAllowance) << afterFirst << " kB -> " << after << " kB";
    }
    testing::Test::RecordProperty("resident_kb_before", std::to_string(before));
    testing::Test::RecordProperty("resident_kb_after", std::to_string(after));
}

TEST(CIMXMLLargeInputEndToEnd, InternalSubsetIsRefusedAtOnceWithoutGrowingTheServer)
{
    LargeInputServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();

    // A declaration naming the CIM DTD, without an internal subset, is read.
    const servertest::Reply named =
        post(server, execQuery("<!DOCTYPE CIM SYSTEM \"CIM_DTD_V22.dtd\">", widgetQuery("w1")));
    ASSERT_EQ(200, named.status) << named.headers << server.diagnostics();
    EXPECT_EQ(errorAnswer("2", AccessDenied), named.body);

    std::string references;
    for (int i = 0; i < 4000; ++i)
        references += "&e;";
    const std::string body =
        execQuery("<!DOCTYPE CIM [<!ENTITY e \"" + std::string(50000, 'x') + "\">]>", references);
    ASSERT_LT(body.size(), 63000u);
    const long before = residentKb(server.pid());
    ASSERT_GT(before, 0);
    const servertest::Reply refused = post(server, body);
    const long after = residentKb(server.pid());
    EXPECT_EQ(400, refused.status) << refused.headers << server.diagnostics();
    EXPECT_EQ("HTTP/1.1 400 Bad Request\r\n"
              "CIMError: request-not-well-formed\r\n"
              "Connection: close\r\n"
              "\r\n",
              stableHeaders(refused.headers));
    EXPECT_EQ("", refused.body);
    EXPECT_LT(std::labs(after - before), before / 10) << before << " kB -> " << after << " kB";
    testing::Test::RecordProperty("resident_kb_before", std::to_string(before));
    testing::Test::RecordProperty("resident_kb_after", std::to_string(after));
}

}  // namespace
