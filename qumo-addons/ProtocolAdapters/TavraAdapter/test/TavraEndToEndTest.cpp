// The real program qumo with the REST adapter and the CIM-XML adapter
// loaded, the adapter's test provider registered, authentication on and an
// account made through the legacy security manager: curl reads instances,
// relationship feeds and types over HTTP and HTTPS as Atom and as JSON;
// writes whose bodies are not UTF-8 are refused with nothing stored, and
// HEAD requests are answered with a head alone, GET's when GET is served.
// Atom answers are parsed with lxml and JSON answers with python's json
// module and jq (TavraEndToEndCheck.py checks namespaces and links and
// prints both in one normalised form); every instance reads the same as
// wbemcli reads it over CIM-XML from the same server.
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PywbemTestSupport.h"
#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"

namespace {

using servertest::contains;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-tavra-e2e";
const char User[] = "tvoperator";
const char UserPassword[] = "Tv-0perator-pass";
const char OtherUser[] = "tvauditor";
const char OtherPassword[] = "Tv-Aud1tor-pass";
const char Base[] = "/qumo/tavra/root/tavratest";
const char Atom[] = "application/atom+xml";
const char Json[] = "application/json";
const char Both[] = "application/atom+xml, application/json";

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

std::string testDir()
{
    return sourceDir() + "/qumo-addons/ProtocolAdapters/TavraAdapter/test";
}

// A server with both adapters, the test provider, relationship links on,
// expanded feeds paged by expandedPageSize (0: not paged), an HTTP and an
// HTTPS port; the account exists before it starts.
class TavraServer {
public:
    // moreSettings: further QUMO settings; otherAccount: a second account,
    // OtherUser, of otherRole.
    explicit TavraServer(int expandedPageSize = 0, const std::string& moreSettings = "",
                         bool otherAccount = false, const char* otherRole = "administrator")
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        options.moreQumoSettings =
            cimomtest::setting("TavraGenerateRelationshipLinks", "boolean", "true");
        if (expandedPageSize > 0)
            options.moreQumoSettings += cimomtest::setting(
                "TavraExpandedFeedPagination", "sint32", std::to_string(expandedPageSize));
        options.moreQumoSettings += moreSettings;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        servertest::useBuiltPlugins(_conf, dir, "cimxml_adapter,TavraAdapter");
        std::string objects;
        for (const char* cls :
             {"TV_Widget", "TV_SpecialWidget", "TV_Gadget", "TV_Note", "TV_WidgetGadget",
              "TV_GadgetNote", "TV_Record"})
            objects += std::string("<Object Name=\"") + cls +
                       "\"><Role Name=\"administrator\"/></Object>";
        // The CIM-XML adapter's writable test provider serves the writes.
        cimomtest::writeFile(_conf + "/SecurityPlugin_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
                             "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/></Method>"
                             "</Authorization><Authorization nameSpace=\"root/tavratest\">" +
                                 objects + "</Authorization><Authorization nameSpace=\"root/cxtest\">"
                                 "<Object Name=\"CX_Widget\"><Role Name=\"administrator\"/></Object>"
                                 "</Authorization></Roles>");
        cimomtest::writeFile(dir + "/prg/TvTestProvider_prg.xml",
                             wxn_test::readFile(testDir() + "/provider/TvTestProvider_prg.xml"));
        cimomtest::writeFile(dir + "/prg/CxTestProvider_prg.xml",
                             wxn_test::readFile(sourceDir() + "/qumo-addons/ProtocolAdapters/CIMXMLAdapter/"
                                                              "test/provider/CxTestProvider_prg.xml"));
        accountStatus = servertest::createAccount(_conf, dir, AdminPassword, User, UserPassword,
                                                  "administrator");
        if (accountStatus == 0 && otherAccount)
            accountStatus = servertest::createAccount(_conf, dir, AdminPassword, OtherUser,
                                                      OtherPassword, otherRole);
        if (accountStatus == 0) {
            _server.reset(new Server(_conf, dir));
            started = servertest::startedUp(*_server, dir);
        }
    }
    ~TavraServer()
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
    std::string origin(bool https) const
    {
        return std::string(https ? "https" : "http") + "://127.0.0.1:" +
               std::to_string(https ? httpsPort : httpPort);
    }

    int httpPort = 0;
    int httpsPort = 0;
    int accountStatus = -1;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<Server> _server;
};

// The text as one path segment: every byte but the unreserved ones and
// ':' percent-encoded.
std::string escaped(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ':') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string instancePath(const std::string& cls, const std::string& id)
{
    return std::string(Base) + "/instances/" + cls + "/Id::" + escaped(id);
}

struct Answer {
    int status = 0;
    std::string headers;
    std::string body;
    std::string file;  // where the body is
};

// One GET with the account's credentials (or the given ones) and the
// headers; the body stays in a file of the server's directory for the
// checker.
Answer get(const TavraServer& server, const std::string& path, const std::string& accept,
           const std::vector<std::string>& headers = {}, bool https = false,
           const std::string& credentials = std::string(User) + ":" + UserPassword)
{
    static int count = 0;
    Answer a;
    a.file = server.dir() + "/answer" + std::to_string(++count);
    const std::string head = a.file + ".head";
    std::string command = "timeout 60 curl -s -k --max-time 30 -u " + servertest::quoted(credentials) +
                          " -D " + servertest::quoted(head) + " -o " + servertest::quoted(a.file) +
                          " -w '%{http_code}'";
    if (!accept.empty())
        command += " -H " + servertest::quoted("Accept: " + accept);
    for (const std::string& h : headers)
        command += " -H " + servertest::quoted(h);
    command += " " + servertest::quoted(server.origin(https) + path) + " 2>/dev/null";
    a.status = atoi(servertest::run(command).c_str());
    a.headers = wxn_test::readFile(head);
    a.body = wxn_test::readFile(a.file);
    return a;
}

// The value of a header of the answer, without its line end; empty when
// absent.
std::string header(const Answer& a, const std::string& name)
{
    std::string lower = a.headers;
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    std::string sought = "\n" + name + ":";
    for (char& c : sought)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find(sought);
    if (at == std::string::npos)
        return "";
    size_t from = at + sought.size();
    while (from < a.headers.size() && a.headers[from] == ' ')
        ++from;
    const size_t end = a.headers.find_first_of("\r\n", from);
    return a.headers.substr(from, end - from);
}

// The checker's normalised form of a file ("atom", "json" or "cimxml");
// what went wrong in failure.
std::string normalised(const std::string& kind, const std::string& file, std::string& failure)
{
    int status = -1;
    const std::string out =
        servertest::run("/usr/bin/python3 " + servertest::quoted(testDir() + "/TavraEndToEndCheck.py") + " " +
                            kind + " " + servertest::quoted(file) + " 2>" + servertest::quoted(file + ".err"),
                        &status);
    failure = status == 0 ? std::string() : wxn_test::readFile(file + ".err") + "\n" +
                                                wxn_test::readFile(file).substr(0, 3000);
    return out;
}

// jq's compact, key-sorted, raw output of the filter over the text.
std::string jq(const std::string& dir, const std::string& json, const std::string& filter)
{
    const std::string file = dir + "/jq-input.json";
    cimomtest::writeFile(file, json);
    std::string out = servertest::run("jq -c -S -r " + servertest::quoted(filter) + " " + servertest::quoted(file));
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// python3 -m json.tool's verdict: empty when the text is JSON.
std::string jsonTool(const std::string& file)
{
    int status = -1;
    const std::string out =
        servertest::run("/usr/bin/python3 -m json.tool " + servertest::quoted(file) + " 2>&1 >/dev/null",
                        &status);
    return status == 0 ? std::string() : out;
}

// An instance that curl reads and wbemcli reads too.
struct Instance {
    const char* cls;
    const char* id;
    const char* name;  // the Name (Kind, Text) as the provider holds it
    const char* nameProperty;
};

const Instance Instances[] = {
    {"TV_Widget", "w1", "First widget", "Name"},
    {"TV_Widget", "w2", "Second <widget> & \"co\"", "Name"},
    {"TV_Widget", "x&y", "Amp key", "Name"},
    {"TV_Widget", "\xc3\xa9-\xc3\xbc", "Gr\xc3\xb6\xc3\x9f" "e \xe2\x9c\x93 na\xc3\xafve", "Name"},
    {"TV_Widget", "w3", "Tab\there bell\x01 end", "Name"},
    {"TV_SpecialWidget", "s1", "Special widget", "Name"},
    {"TV_Gadget", "g1", "lever & pulley", "Kind"},
    {"TV_Note", "n1", "plain note", "Text"},
};

// wbemcli's reading of the instances of a class over CIM-XML (an
// enumeration: wbemcli cannot send a key that holds "&"), normalised.
std::string wbemcliReads(const TavraServer& server, bool https, const std::string& cls,
                         std::string& failure)
{
    const std::string url = std::string(https ? "https" : "http") + "://" + User + ":" +
                            UserPassword + "@127.0.0.1:" +
                            std::to_string(https ? server.httpsPort : server.httpPort) +
                            "/root/tavratest:" + cls;
    const wxn_test::ChildResult r = wxn_test::runChild(
        {"/usr/bin/wbemcli", "-noverify", "-dx", "-nl", "ei", url}, server.dir(), {}, 60);
    const std::string file = server.dir() + "/wbemcli-" + cls + (https ? "-https" : "") + ".out";
    cimomtest::writeFile(file, r.out + r.err);
    return normalised("cimxml", file, failure);
}

// The framing of an answer: its Content-Length is the body's size, or it
// is chunked.
std::string framingFault(const Answer& a)
{
    const std::string length = header(a, "Content-Length");
    if (!length.empty())
        return length == std::to_string(a.body.size()) ? std::string()
                                                       : "Content-Length " + length;
    std::string coding = header(a, "Transfer-Encoding");
    for (char& c : coding)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return coding == "chunked" ? std::string() : "neither a length nor chunked";
}

TEST(TavraInstanceEndToEnd, ReadsAlikeInAtomJsonAndCimXml)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string dir = server.dir();
    std::map<std::string, std::string> cim;  // wbemcli's reading by scheme and class
    for (bool https : {false, true}) {
        for (const Instance& i : Instances) {
            const std::string what = std::string(https ? "https " : "http ") + i.cls + " " + i.id;
            const std::string path = instancePath(i.cls, i.id);
            // Atom by Accept and by "alt"; JSON by Accept and by "alt".
            const struct {
                const char* suffix;
                const char* accept;
                const char* kind;
            } forms[] = {{"", Atom, "atom"},
                         {"?alt=atom", Both, "atom"},
                         {"", Json, "json"},
                         {"?alt=json", Both, "json"}};
            std::vector<std::string> read;
            std::vector<std::string> etags;
            for (const auto& f : forms) {
                // Over HTTPS one form of each representation is enough.
                if (https && f.accept == Both)
                    continue;
                const Answer a = get(server, path + f.suffix, f.accept, {}, https);
                const std::string form = what + " " + f.kind + f.suffix;
                ASSERT_EQ(200, a.status) << form << "\n" << a.headers << a.body;
                EXPECT_TRUE(contains(header(a, "Content-Type"),
                                     std::string(f.kind) == "atom" ? Atom : Json))
                    << form << "\n" << a.headers;
                EXPECT_EQ("", framingFault(a)) << form << "\n" << a.headers;
                if (std::string(f.kind) == "json") {
                    EXPECT_EQ("", jsonTool(a.file)) << form;
                    // The raw values read back exactly, control characters
                    // included.
                    EXPECT_EQ(i.id, jq(dir, a.body, ".entries[0].content[\"i$Id\"]")) << form;
                    EXPECT_EQ(i.name,
                              jq(dir, a.body,
                                 std::string(".entries[0].content[\"i$") + i.nameProperty + "\"]"))
                        << form;
                }
                std::string failure;
                const std::string n = normalised(f.kind, a.file, failure);
                ASSERT_EQ("", failure) << form;
                EXPECT_EQ("1", jq(dir, n, ".entries|length")) << form;
                EXPECT_EQ(i.cls, jq(dir, n, ".entries[0].class")) << form;
                read.push_back(jq(dir, n, ".entries[0].props"));
                etags.push_back(jq(dir, n, ".entries[0].etag"));
            }
            const std::string key = std::string(https ? "https " : "http ") + i.cls;
            if (cim.count(key) == 0) {
                std::string failure;
                cim[key] = wbemcliReads(server, https, i.cls, failure);
                ASSERT_EQ("", failure) << key;
            }
            const std::string expected = jq(
                dir, cim[key],
                std::string("[.entries[]|select(.props.Id==\"") + i.id + "\")|.props][0]");
            EXPECT_NE("null", expected) << what << "\n" << cim[key];
            for (const std::string& r : read)
                EXPECT_EQ(expected, r) << what;
            for (const std::string& e : etags) {
                EXPECT_EQ(etags[0], e) << what;
                EXPECT_EQ(19u, e.size()) << what << ": " << e;
                EXPECT_EQ(std::string::npos,
                          e.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789+/"))
                    << what << ": " << e;
            }
        }
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(TavraEndToEnd, FieldsAndIfNoneMatch)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string dir = server.dir();
    const std::string w1 = instancePath("TV_Widget", "w1");
    for (const char* accept : {Atom, Json}) {
        const std::string kind = std::string(accept) == Atom ? "atom" : "json";
        const Answer a = get(server, w1 + "?fields=Name,Size", accept);
        ASSERT_EQ(200, a.status) << kind << "\n" << a.body;
        std::string failure;
        const std::string n = normalised(kind, a.file, failure);
        ASSERT_EQ("", failure) << kind;
        EXPECT_EQ("[\"Name\",\"Size\"]", jq(dir, n, ".entries[0].props|keys")) << kind;
        EXPECT_TRUE(contains(jq(dir, n, ".links[0][1]"), "fields=Name,Size")) << kind << "\n" << n;
    }
    const Answer full = get(server, w1, Atom);
    std::string failure;
    const std::string etag = jq(dir, normalised("atom", full.file, failure), ".entries[0].etag");
    ASSERT_EQ("", failure);
    ASSERT_EQ(19u, etag.size()) << etag;
    const struct {
        std::string ifNoneMatch;
        int status;
    } cases[] = {
        {etag, 304},
        {"*", 304},
        {"\"" + etag + "\"", 200},
        {"W/" + etag, 200},
        {etag.substr(0, 18), 200},
    };
    for (const auto& c : cases) {
        for (const char* accept : {Atom, Json}) {
            const Answer a = get(server, w1, accept, {"If-None-Match: " + c.ifNoneMatch});
            EXPECT_EQ(c.status, a.status) << c.ifNoneMatch << " " << accept << "\n" << a.headers;
            if (c.status == 304) {
                EXPECT_EQ(etag, header(a, "ETag")) << c.ifNoneMatch;
                EXPECT_EQ("", a.body) << c.ifNoneMatch;
            } else {
                EXPECT_TRUE(contains(a.body, "First widget")) << c.ifNoneMatch;
            }
        }
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The request errors and failed reads: status and a text of the error
// document, which is well-formed XML or JSON.
TEST(TavraEndToEnd, RequestErrorsAndMissingThings)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string base = Base;
    const struct {
        const char* name;
        std::string path;
        int status;
        const char* text;
    } cases[] = {
        {"unknown instance", instancePath("TV_Widget", "w9"), 404, ""},
        // The mapping asks the repository about the key first: the class
        // is not known.
        {"unknown class of an instance", instancePath("TV_Nothing", "w1"), 404,
         "is not recognized"},
        {"unknown type", base + "/types/TV_Nothing", 404, ""},
        // Names and keys that need escaping reach the error documents.
        {"type name with &, \" and UTF-8", base + "/types/TV_%26%22%C3%A9", 404, ""},
        {"key with &, UTF-8 and control characters",
         instancePath("TV_Widget", "a&b\xc3\xa9\x01" "c\x1b" "d"), 404, ""},
        {"relationship name with &, \" and UTF-8",
         instancePath("TV_Gadget", "g1") + "/relationships/TV_%26x%22%C3%A9", 400, ""},
        {"unknown namespace", "/qumo/tavra/root/nowhere/types/TV_Widget", 404, ""},
        {"provider refuses", instancePath("TV_Widget", "denied"), 400, "denies access"},
        {"all instances", base + "/instances", 400, "Operation /instances not supported"},
        {"no resource", base + "/things", 400, "Invalid URI"},
        {"id without keys", base + "/instances/TV_Widget", 400, "Could not find a class name"},
        {"key without value", base + "/instances/TV_Widget/Id", 400,
         "Could not find a value for passed key"},
        {"per_page 0", instancePath("TV_Gadget", "g1") + "/relationships/TV_Widget?per_page=0",
         400, "per_page"},
        {"per_page beyond 32 bits",
         instancePath("TV_Gadget", "g1") + "/relationships/TV_Widget?per_page=99999999999", 400,
         "per_page"},
        {"alt unknown", instancePath("TV_Widget", "w1") + "?alt=xml", 400,
         "Invalid content format"},
        {"filter on an instance", instancePath("TV_Widget", "w1") + "?filter=Size%3E1", 400,
         "filter"},
    };
    for (const auto& c : cases) {
        for (const char* accept : {Atom, Json}) {
            const Answer a = get(server, c.path, accept);
            const std::string what = std::string(c.name) + " " + accept;
            EXPECT_EQ(c.status, a.status) << what << "\n" << a.headers << a.body;
            EXPECT_TRUE(contains(a.body, c.text)) << what << "\n" << a.body;
            if (std::string(accept) == Json) {
                EXPECT_EQ("", jsonTool(a.file)) << what << "\n" << a.body;
            } else {
                int status = -1;
                const std::string out = servertest::run(
                    "/usr/bin/python3 -c 'import sys; from lxml import etree; "
                    "etree.parse(sys.argv[1])' " +
                        servertest::quoted(a.file) + " 2>&1",
                    &status);
                EXPECT_EQ(0, status) << what << "\n" << out << a.body;
            }
        }
    }
    // The server refuses a path whose escapes give "<" before any adapter
    // sees it.
    const Answer angle = get(server, instancePath("TV_Widget", "lt<\"q"), Atom);
    EXPECT_EQ(400, angle.status) << angle.headers << angle.body;
    EXPECT_EQ("", angle.body);
    const Answer refused =
        get(server, instancePath("TV_Widget", "w1"), Atom, {}, false, std::string(User) + ":wrong");
    EXPECT_EQ(401, refused.status);
    EXPECT_FALSE(contains(refused.body, "First widget"));
    const std::string logs = serverLog(server.dir()) +
                             wxn_test::readFile(server.dir() + "/logs/securitylog.txt");
    EXPECT_FALSE(contains(logs, UserPassword));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The ids of the entries of a normalised feed, sorted.
std::string idsOf(const std::string& dir, const std::string& feed, const std::string& at = "")
{
    return jq(dir, feed, "[" + at + ".entries[].props.Id]|sort");
}

TEST(TavraEndToEnd, RelationshipFeeds)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string dir = server.dir();
    const struct {
        std::string path;
        const char* ids;  // as jq prints them
    } feeds[] = {
        {instancePath("TV_Gadget", "g1") + "/relationships/TV_Widget",
         "[\"w1\",\"w2\",\"x&y\",\"\xc3\xa9-\xc3\xbc\"]"},
        {instancePath("TV_Gadget", "g2") + "/relationships/TV_Widget",
         "[\"lt<\\\"q\",\"s1\",\"w1\",\"w3\"]"},
        {instancePath("TV_Widget", "w1") + "/relationships/TV_Gadget", "[\"g1\",\"g2\"]"},
        {instancePath("TV_Gadget", "g1") + "/relationships/TV_Note", "[\"n1\"]"},
        {instancePath("TV_Note", "n1") + "/relationships/TV_Gadget", "[\"g1\"]"},
        {instancePath("TV_Note", "n1") + "/relationships/TV_Widget", "[]"},
    };
    for (bool https : {false, true}) {
        for (const auto& f : feeds) {
            for (const char* accept : {Atom, Json}) {
                const std::string kind = std::string(accept) == Atom ? "atom" : "json";
                const std::string what = f.path + " " + kind + (https ? " https" : "");
                const Answer a = get(server, f.path, accept, {}, https);
                ASSERT_EQ(200, a.status) << what << "\n" << a.body;
                std::string failure;
                const std::string n = normalised(kind, a.file, failure);
                ASSERT_EQ("", failure) << what;
                EXPECT_EQ(f.ids, idsOf(dir, n)) << what << "\n" << n;
                EXPECT_EQ("[\"self\"]", jq(dir, n, "[.links[][0]]")) << what;
                // Each entry's own link, decoded, leads to the instance.
                EXPECT_EQ("true", jq(dir, n,
                                     "[.entries[]|.class as $c|.props.Id as $id|.selfPath|"
                                     "endswith(\"/instances/\" + $c + \"/Id::\" + $id)]|all"))
                    << what << "\n" << n;
            }
        }
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// "expand" puts the related instances inline: all of them without
// TavraExpandedFeedPagination, a first page with a next link under it.
TEST(TavraExpansionEndToEnd, PagedAndUnpaged)
{
    const struct {
        int pageSize;
        const char* count;
        bool next;
    } rounds[] = {{0, "4", false}, {2, "2", true}, {5, "4", false}};
    for (const auto& r : rounds) {
        TavraServer server(r.pageSize);
        ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
        ASSERT_TRUE(server.started) << server.diagnostics();
        const std::string dir = server.dir();
        for (const char* accept : {Atom, Json}) {
            const std::string kind = std::string(accept) == Atom ? "atom" : "json";
            const std::string what = "page size " + std::to_string(r.pageSize) + " " + kind;
            const Answer a = get(server, instancePath("TV_Gadget", "g1") + "?expand=*", accept);
            ASSERT_EQ(200, a.status) << what << "\n" << a.body;
            std::string failure;
            const std::string n = normalised(kind, a.file, failure);
            ASSERT_EQ("", failure) << what;
            // g1 relates to four widgets and one note.
            const auto inlineFeed = [](const char* cls) {
                return std::string(".entries[0].inline|to_entries[]|select(.key|endswith(\"") +
                       "relationship/" + cls + "\"))|.value";
            };
            EXPECT_EQ(r.count, jq(dir, n, inlineFeed("TV_Widget") + ".entries|length"))
                << what << "\n" << n;
            EXPECT_EQ("[\"n1\"]", jq(dir, n, "[" + inlineFeed("TV_Note") + ".entries[].props.Id]"))
                << what << "\n" << n;
            const std::string next = jq(
                dir, n,
                "[" + inlineFeed("TV_Widget") + ".links[]|select(.[0]==\"next\")|.[1]]|join(\"\")");
            EXPECT_EQ(r.next, contains(next, "enumctx=")) << what << "\n" << n;
            if (r.next) {
                EXPECT_TRUE(contains(next, "per_page=2")) << what << "\n" << next;
            }
            // A single note is a whole page: no next link.
            EXPECT_EQ("[]", jq(dir, n,
                               "[" + inlineFeed("TV_Note") + ".links[]|select(.[0]==\"next\")]"))
                << what;
            // Without "expand" the links are there, empty.
            const Answer plain = get(server, instancePath("TV_Gadget", "g1"), accept);
            const std::string p = normalised(kind, plain.file, failure);
            ASSERT_EQ("", failure) << what;
            EXPECT_EQ("{}", jq(dir, p, ".entries[0].inline")) << what;
            const std::string rels = jq(dir, p, "[.entries[0].links[][0]]|join(\" \")");
            EXPECT_TRUE(contains(rels, "relationship/TV_Widget") &&
                        contains(rels, "relationship/TV_Note"))
                << what << "\n" << p;
        }
        EXPECT_EQ(4, server.stop()) << server.diagnostics();
    }
}

TEST(TavraEndToEnd, TypesHierarchyAndPartialRepresentation)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string dir = server.dir();
    const std::string types = std::string(Base) + "/types";
    const struct {
        std::string path;
        const char* classes;   // jq's reading of [.entries[].class]
        const char* attributes;  // of the first entry, sorted; null: not checked
        bool edit;               // the first entry carries the edit action
    } cases[] = {
        {types,
         "[\"TV_Gadget\",\"TV_GadgetNote\",\"TV_Note\",\"TV_Record\",\"TV_SpecialWidget\","
         "\"TV_Widget\",\"TV_WidgetGadget\"]",
         nullptr, false},
        {types + "/TV_Widget", "[\"TV_Widget\"]",
         "[\"Created\",\"Enabled\",\"Id\",\"Name\",\"Size\",\"Tags\"]", true},
        {types + "/TV_Note", "[\"TV_Note\"]", "[\"Id\",\"Text\"]", false},
        {types + "/TV_Gadget", "[\"TV_Gadget\"]", "[\"Count\",\"Id\",\"Kind\"]", true},
        // Its inherited Name is writable: the subclass can be updated.
        {types + "/TV_SpecialWidget/hierarchy", "[\"TV_SpecialWidget\",\"TV_Widget\"]", nullptr,
         true},
        {types + "/TV_Widget/hierarchy", "[\"TV_Widget\"]", nullptr, true},
        {types + "/TV_Widget/PR_Create", "[\"TV_Widget_PR_CREATE\"]", "[\"Id\"]", true},
    };
    for (const auto& c : cases) {
        for (const char* accept : {Atom, Json}) {
            const std::string kind = std::string(accept) == Atom ? "atom" : "json";
            const std::string what = c.path + " " + kind;
            const Answer a = get(server, c.path, accept);
            ASSERT_EQ(200, a.status) << what << "\n" << a.body;
            std::string failure;
            const std::string n = normalised(kind, a.file, failure);
            ASSERT_EQ("", failure) << what;
            const std::string classes = jq(dir, n, "[.entries[].class]");
            if (c.path == types) {
                EXPECT_EQ(c.classes, jq(dir, n, "[.entries[].class]|sort")) << what;
            } else {
                EXPECT_EQ(c.classes, classes) << what;
            }
            if (c.attributes != nullptr) {
                EXPECT_EQ(c.attributes, jq(dir, n, ".entries[0].attributes|sort")) << what;
            }
            if (c.path != types) {
                EXPECT_EQ(c.edit, contains(jq(dir, n, ".entries[0].actions"), "\"edit\""))
                    << what << "\n" << n;
            }
            if (contains(c.path, "PR_Create")) {
                EXPECT_TRUE(contains(jq(dir, n, ".entries[0].self"), "/TV_Widget/PR_Create"))
                    << what << "\n" << n;
            }
        }
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace

// ---- Instance feeds, filters, paging, OPTIONS and the service document ----

namespace {

const char WidgetFeed[] = "/qumo/tavra/root/tavratest/types/TV_Widget/instances";

// One request of any method; the body stays in a file for the checker.
Answer feedRequest(const TavraServer& server, const std::string& method, const std::string& path,
                   const std::string& accept, bool https = false, const char* user = User,
                   const char* password = UserPassword)
{
    static int count = 0;
    Answer a;
    a.file = server.dir() + "/feed" + std::to_string(++count);
    const std::string head = a.file + ".head";
    const std::string command =
        "timeout 60 curl -s -k --max-time 30 -X " + method + " -u " +
        servertest::quoted(std::string(user) + ":" + password) + " -D " + servertest::quoted(head) +
        " -o " + servertest::quoted(a.file) + " -w '%{http_code}' -H " +
        servertest::quoted("Accept: " + accept) + " " +
        servertest::quoted(server.origin(https) + path) + " 2>/dev/null";
    a.status = atoi(servertest::run(command).c_str());
    a.headers = wxn_test::readFile(head);
    a.body = wxn_test::readFile(a.file);
    return a;
}

// The path and query of the feed's next link; empty without one.
std::string nextOf(const std::string& dir, const std::string& feed)
{
    const std::string href =
        jq(dir, feed, "[.links[]|select(.[0]==\"next\")|.[1]]|join(\"\")");
    const size_t at = href.find("/qumo/tavra/");
    return at == std::string::npos ? std::string() : href.substr(at);
}

std::string enumctxOf(const std::string& link)
{
    const size_t at = link.find("enumctx=");
    return at == std::string::npos ? std::string()
                                   : link.substr(at + 8, link.find('&', at) - at - 8);
}

TEST(TavraFeedEndToEnd, FeedsFiltersAndPages)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string dir = server.dir();
    const char* const allWidgets =
        "[\"lt<\\\"q\",\"s1\",\"w1\",\"w2\",\"w3\",\"x&y\",\"\xc3\xa9-\xc3\xbc\"]";
    // The whole feed, as Atom and JSON, over HTTP and HTTPS.
    for (bool https : {false, true}) {
        for (const char* accept : {Atom, Json}) {
            const std::string kind = std::string(accept) == Atom ? "atom" : "json";
            const Answer a = feedRequest(server, "GET", WidgetFeed, accept, https);
            ASSERT_EQ(200, a.status) << kind << "\n" << a.body;
            EXPECT_EQ("", framingFault(a)) << kind;
            std::string failure;
            const std::string n = normalised(kind, a.file, failure);
            ASSERT_EQ("", failure) << kind;
            EXPECT_EQ(allWidgets, idsOf(dir, n)) << kind << "\n" << n;
            EXPECT_EQ("", nextOf(dir, n)) << kind;
        }
    }
    // Filters run as CQL: each against the instances it must return.
    const struct {
        const char* filter;  // URI-encoded
        const char* ids;
    } filters[] = {
        {"Size%20gt%2030", "[\"lt<\\\"q\",\"s1\",\"w3\",\"\xc3\xa9-\xc3\xbc\"]"},
        {"Enabled%20eq%20false", "[\"lt<\\\"q\",\"w2\"]"},
        {"Size%20ge%2020%20and%20Size%20le%2040%20and%20Enabled%20eq%20true",
         "[\"x&y\",\"\xc3\xa9-\xc3\xbc\"]"},
        {"not%20(Size%20lt%2060)", "[\"s1\",\"w3\"]"},
        {"Id%20eq%20%22w1%22%20or%20Id%20eq%20%22%C3%A9-%C3%BC%22", "[\"w1\",\"\xc3\xa9-\xc3\xbc\"]"},
        {"Name%20eq%20null", "[]"},
        // "in" lists, alone, in a condition and under "not".
        {"Id%20in%20(%22w1%22,%22w3%22)", "[\"w1\",\"w3\"]"},
        {"Id%20in%20(%22w2%22)", "[\"w2\"]"},
        {"Size%20gt%2015%20and%20Id%20in%20(%22w1%22,%20%22w2%22,%22%C3%A9-%C3%BC%22)",
         "[\"w2\",\"\xc3\xa9-\xc3\xbc\"]"},
        {"not%20(Id%20in%20(%22w1%22,%22w2%22,%22w3%22,%22s1%22))",
         "[\"lt<\\\"q\",\"x&y\",\"\xc3\xa9-\xc3\xbc\"]"},
        {"Id%20in%20(%22none%22,%22w3%22)%20or%20Size%20lt%2015", "[\"w1\",\"w3\"]"},
        // With "per_page" the filtered feed still comes whole.
        {"Size%20lt%2035&per_page=1", "[\"w1\",\"w2\",\"x&y\"]"},
        // Integers beyond 32 bits and reals reach the query as numbers.
        {"Size%20gt%2099999999999", "[]"},
        {"Size%20lt%2099999999999%20and%20Size%20gt%2055", "[\"s1\",\"w3\"]"},
        {"Size%20gt%20-9999999999%20and%20Size%20lt%2015", "[\"w1\"]"},
        {"Size%20lt%201e11%20and%20Size%20gt%2065", "[\"s1\"]"},
        {"Size%20gt%2059.999999999999%20and%20Size%20lt%2060.000000000001", "[\"w3\"]"},
        {"Size%20lt%2018446744073709551616%20and%20Size%20le%2010", "[\"w1\"]"},
    };
    for (const auto& f : filters) {
        for (const char* accept : {Atom, Json}) {
            const std::string kind = std::string(accept) == Atom ? "atom" : "json";
            const std::string what = std::string(f.filter) + " " + kind;
            const Answer a =
                feedRequest(server, "GET", std::string(WidgetFeed) + "?filter=" + f.filter, accept);
            EXPECT_EQ(200, a.status) << what << "\n" << a.body;
            std::string failure;
            const std::string n = normalised(kind, a.file, failure);
            EXPECT_EQ("", failure) << what;
            if (!failure.empty())
                continue;
            EXPECT_EQ(f.ids, idsOf(dir, n)) << what << "\n" << n;
            EXPECT_EQ("", nextOf(dir, n)) << what;
        }
    }
    for (const char* malformed :
         {"Size%20gt", "Size%20zz%201", "Id%20eq%20%22w1", "(Size%20gt%201", "Size%20gt%201%20and",
          "Id%20eq%20%22it's%22"}) {
        for (const char* accept : {Atom, Json}) {
            const Answer a = feedRequest(server, "GET",
                                         std::string(WidgetFeed) + "?filter=" + malformed, accept);
            EXPECT_EQ(400, a.status) << malformed << "\n" << a.body;
            EXPECT_TRUE(contains(a.body, "Invalid 'filter' parameter, please check if the syntax "
                                         "and the operation are correct"))
                << malformed << "\n" << a.body;
            EXPECT_FALSE(contains(a.body, "First widget")) << malformed;
        }
    }
    // Paged by "per_page" to the last page by following the next links.
    for (const char* accept : {Atom, Json}) {
        const std::string kind = std::string(accept) == Atom ? "atom" : "json";
        std::string path = std::string(WidgetFeed) + "?per_page=3";
        std::vector<std::string> pages, contexts;
        std::vector<std::string> seen;
        std::string lastLink;
        for (int guard = 0; guard < 10 && !path.empty(); ++guard) {
            const Answer a = feedRequest(server, "GET", path, accept);
            ASSERT_EQ(200, a.status) << kind << " " << path << "\n" << a.body;
            std::string failure;
            const std::string n = normalised(kind, a.file, failure);
            ASSERT_EQ("", failure) << kind;
            pages.push_back(jq(dir, n, ".entries|length"));
            const std::string ids = jq(dir, n, ".entries[].props.Id");
            for (size_t from = 0; !ids.empty() && from <= ids.size();) {
                const size_t end = std::min(ids.find('\n', from), ids.size());
                seen.push_back(ids.substr(from, end - from));
                from = end + 1;
            }
            lastLink = path;
            path = nextOf(dir, n);
            if (!path.empty()) {
                contexts.push_back(enumctxOf(path));
                EXPECT_TRUE(contains(path, "per_page=3")) << path;
            }
        }
        EXPECT_EQ((std::vector<std::string>{"3", "3", "1"}), pages) << kind;
        ASSERT_EQ(2u, contexts.size()) << kind;
        EXPECT_FALSE(contexts[0].empty());
        EXPECT_EQ(contexts[0], contexts[1]) << kind;
        // Every instance once, none twice.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ((std::vector<std::string>{"lt<\"q", "s1", "w1", "w2", "w3", "x&y",
                                            "\xc3\xa9-\xc3\xbc"}),
                  seen)
            << kind;
        // The last page's link again: the enumeration has ended.
        const Answer again = feedRequest(server, "GET", lastLink, accept);
        EXPECT_EQ(400, again.status) << kind << "\n" << again.body;
        EXPECT_TRUE(contains(again.body, "Invalid Context")) << kind << "\n" << again.body;
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(TavraFeedEndToEnd, PagingIsTheOpenersAndEndsWhenAbandoned)
{
    TavraServer server(0, cimomtest::setting("DefaultPulledEnumOperationTimeout", "uint32", "6"),
                       true);
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string dir = server.dir();
    const std::string first = std::string(WidgetFeed) + "?per_page=2";
    std::string failure;
    const Answer opened = feedRequest(server, "GET", first, Json);
    ASSERT_EQ(200, opened.status) << opened.body;
    const std::string next = nextOf(dir, normalised("json", opened.file, failure));
    ASSERT_EQ("", failure);
    ASSERT_FALSE(enumctxOf(next).empty()) << opened.body;
    // Another account following the link gets an error document, no data.
    for (const char* accept : {Atom, Json}) {
        const Answer other = feedRequest(server, "GET", next, accept, false, OtherUser, OtherPassword);
        EXPECT_EQ(400, other.status) << other.body;
        EXPECT_TRUE(contains(other.body, "Invalid Context")) << other.body;
        EXPECT_FALSE(contains(other.body, "i$Id") || contains(other.body, "<atom:entry")) << other.body;
    }
    // An enumeration of its own that the opener reads on from, then
    // abandons for longer than the time-out: it is gone.
    const Answer again = feedRequest(server, "GET", first, Json);
    ASSERT_EQ(200, again.status) << again.body;
    const std::string second = nextOf(dir, normalised("json", again.file, failure));
    const Answer mine = feedRequest(server, "GET", second, Json);
    EXPECT_EQ(200, mine.status) << mine.body;
    const std::string further = nextOf(dir, normalised("json", mine.file, failure));
    ASSERT_FALSE(further.empty()) << mine.body;
    EXPECT_EQ(enumctxOf(second), enumctxOf(further));
    sleep(10);
    const Answer late = feedRequest(server, "GET", further, Json);
    EXPECT_EQ(400, late.status) << late.body;
    EXPECT_TRUE(contains(late.body, "Invalid Context")) << late.body;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(TavraFeedEndToEnd, OptionsAndServiceDocument)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string dir = server.dir();
    const struct {
        std::string path;
        int status;
        const char* allow;
    } options[] = {
        // Create and Delete on the class, Write on a property.
        {instancePath("TV_Widget", "w1"), 200, "GET, PUT, DELETE, OPTIONS"},
        {std::string(Base) + "/types/TV_Widget/instances", 200, "GET, POST, OPTIONS"},
        // TIRSA Create and Write on the class.
        {instancePath("TV_Gadget", "g1"), 200, "GET, PUT, OPTIONS"},
        {std::string(Base) + "/types/TV_Gadget/instances", 200, "GET, POST, OPTIONS"},
        // No capability qualifier.
        {instancePath("TV_Note", "n1"), 200, "GET, OPTIONS"},
        {std::string(Base) + "/types/TV_Note/instances", 200, "GET, OPTIONS"},
        // A failed read answers with its own status: not found, an
        // unknown class.
        {instancePath("TV_Widget", "w9"), 404, ""},
        {std::string(Base) + "/types/TV_Nothing/instances", 404, ""},
        {std::string(Base) + "/types/TV_Widget", 400, ""},
        {std::string(Base) + "/instances", 400, ""},
    };
    for (const auto& o : options) {
        for (bool https : {false, true}) {
            const Answer a = feedRequest(server, "OPTIONS", o.path, Atom, https);
            EXPECT_EQ(o.status, a.status) << o.path << "\n" << a.headers << a.body;
            EXPECT_EQ(o.allow, header(a, "Allow")) << o.path;
            if (o.status == 200) {
                EXPECT_EQ("0", header(a, "Content-Length")) << o.path;
                EXPECT_EQ("", a.body) << o.path;
            }
        }
    }
    for (bool https : {false, true}) {
        const Answer a = feedRequest(server, "GET", "/qumo/tavra/ServiceDocument", Atom, https);
        ASSERT_EQ(200, a.status) << a.body;
        std::string failure;
        const std::string doc = normalised("service", a.file, failure);
        ASSERT_EQ("", failure) << a.body;
        const std::string origin = server.origin(https);
        // The workspace of the test namespace (the server keeps namespace
        // names upper-cased; they compare without regard to case).
        const std::string ours = "to_entries[]|select(.key|ascii_downcase==\"root/tavratest\")|.value";
        std::string widgets = jq(dir, doc, ours + "|.TV_Widget");
        for (char& c : widgets)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(origin + "/qumo/tavra/root/tavratest/types/tv_widget/instances", widgets) << doc;
        EXPECT_EQ("[\"TV_Gadget\",\"TV_GadgetNote\",\"TV_Note\",\"TV_Record\",\"TV_SpecialWidget\","
                  "\"TV_Widget\",\"TV_WidgetGadget\"]",
                  jq(dir, doc, ours + "|keys"))
            << doc;
        // A namespace is listed only with a class the caller may
        // enumerate: no workspace is empty.
        EXPECT_EQ("[]", jq(dir, doc, "[to_entries[]|select(.value=={})|.key]")) << doc;
        // Every collection link leads to a feed.
        const Answer feed = feedRequest(server, "GET", jq(dir, doc, ours + "|.TV_Note").substr(origin.size()),
                                        Json, https);
        EXPECT_EQ(200, feed.status) << feed.body;
    }
    // An account whose role may see nothing gets a document without any
    // workspace.
    {
        TavraServer bare(0, "", true, "monitor");
        ASSERT_EQ(0, bare.accountStatus) << bare.diagnostics();
        ASSERT_TRUE(bare.started) << bare.diagnostics();
        const Answer a = feedRequest(bare, "GET", "/qumo/tavra/ServiceDocument", Atom, false, OtherUser, OtherPassword);
        EXPECT_EQ(200, a.status) << a.body;
        std::string failure;
        EXPECT_EQ("{}", normalised("service", a.file, failure)) << a.body;
        EXPECT_EQ("", failure);
        EXPECT_EQ(4, bare.stop()) << bare.diagnostics();
    }
    // Asked for JSON, the service document is still the Atom one.
    const Answer json = feedRequest(server, "GET", "/qumo/tavra/ServiceDocument?alt=json", Json);
    EXPECT_EQ(200, json.status) << json.body;
    std::string failure;
    normalised("service", json.file, failure);
    EXPECT_EQ("", failure) << json.body;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace

// ---- Writes and method calls ----

namespace {

const char CxBase[] = "/qumo/tavra/root/cxtest";

// One write with a body (Content-Type contentType) and extra headers.
Answer writeRequest(const TavraServer& server, const std::string& method, const std::string& path,
                    const std::string& contentType, const std::string& body,
                    const std::vector<std::string>& headers = {}, bool https = false)
{
    static int count = 0;
    Answer a;
    a.file = server.dir() + "/write" + std::to_string(++count);
    const std::string head = a.file + ".head";
    std::string command = "timeout 60 curl -s -k --max-time 30 -X " + method + " -u " +
                          servertest::quoted(std::string(User) + ":" + UserPassword) + " -D " +
                          servertest::quoted(head) + " -o " + servertest::quoted(a.file) +
                          " -w '%{http_code}' -H " + servertest::quoted("Accept: " + contentType) +
                          " -H " + servertest::quoted("Content-Type: " + contentType);
    if (!body.empty()) {
        cimomtest::writeFile(a.file + ".in", body);
        command += " --data-binary @" + servertest::quoted(a.file + ".in");
    }
    for (const std::string& h : headers)
        command += " -H " + servertest::quoted(h);
    command += " " + servertest::quoted(server.origin(https) + path) + " 2>/dev/null";
    a.status = atoi(servertest::run(command).c_str());
    a.headers = wxn_test::readFile(head);
    a.body = wxn_test::readFile(a.file);
    return a;
}

// wbemcli's GetInstance of <classPath>.Id=id over CIM-XML, as it prints it.
std::string writeReadBack(const TavraServer& server, const std::string& id,
                          const std::string& classPath = "root/cxtest:CX_Widget")
{
    const std::string url = "http://" + std::string(User) + ":" + UserPassword + "@127.0.0.1:" +
                            std::to_string(server.httpPort) + "/" + classPath + ".Id=\"" + id + "\"";
    const wxn_test::ChildResult r =
        wxn_test::runChild({"/usr/bin/wbemcli", "-nl", "gi", url}, server.dir(), {}, 60);
    return r.out + r.err;
}

std::string writeAtomWidget(const std::string& children)
{
    return "<atom:entry xmlns:atom='http://www.w3.org/2005/Atom'><atom:content type='application/xml'>"
           "<q:CX_Widget xmlns:q='http://schemas.qumo.org/tavra/qumo/root/cxtest/CX_Widget'>" +
           children + "</q:CX_Widget></atom:content></atom:entry>";
}

std::string writeJsonWidget(const std::string& members)
{
    return "{\"content\":{\"@type\":\"http://schemas.qumo.org/tavra/qumo/root/cxtest/CX_Widget\"," + members +
           "}}";
}

TEST(TavraWriteEndToEnd, CreateModifyInvokeDeleteReadBackOverCimXml)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string created = std::string(CxBase) + "/types/CX_Widget/instances";
    const std::string path = std::string(CxBase) + "/instances/CX_Widget/Id::";
    // Created in JSON and in Atom: 64-bit integers, datetimes and arrays.
    const struct {
        const char* id;
        const char* contentType;
        std::string body;
    } creates[] = {
        {"rj1", Json,
         writeJsonWidget("\"Id\":\"rj1\",\"Name\":\"json widget\",\"Size\":7,\"Enabled\":true,"
                         "\"Created\":\"2009-01-02T10:20:30Z\",\"Tags\":[\"a\",\"b\"],"
                         "\"Serial\":18446744073709551615")},
        {"ra1", Atom,
         writeAtomWidget("<q:Id>ra1</q:Id><q:Name>atom widget</q:Name><q:Size>8</q:Size><q:Enabled>1</q:Enabled>"
                         "<q:Created>2010-03-04T05:06:07Z</q:Created><q:Tags><q:Tags>c</q:Tags></q:Tags>"
                         "<q:Serial>4294967296</q:Serial>")},
    };
    for (const auto& c : creates) {
        const Answer a = writeRequest(server, "POST", created, c.contentType, c.body);
        EXPECT_EQ(200, a.status) << c.id << "\n" << a.headers << a.body;
        EXPECT_EQ("0", header(a, "Content-Length")) << c.id;
        EXPECT_EQ("", a.body) << c.id;
    }
    const std::string rj1 = writeReadBack(server, "rj1");
    for (const char* part : {"json widget", "18446744073709551615", "20090102102030.000000", "Size=7",
                             "Enabled=true", "Tags=\"a\",\"b\""})
        EXPECT_TRUE(contains(rj1, part)) << part << "\n" << rj1;
    const std::string ra1 = writeReadBack(server, "ra1");
    for (const char* part : {"atom widget", "Serial=4294967296", "20100304050607.000000", "Size=8", "Enabled=true",
                             "Tags=\"c\""})
        EXPECT_TRUE(contains(ra1, part)) << part << "\n" << ra1;

    // The current tag, from a 304; a stale If-Match is refused with it.
    const Answer tagged = get(server, path + "ra1", Atom, {"If-None-Match: *"});
    ASSERT_EQ(304, tagged.status) << tagged.headers;
    const std::string tag = header(tagged, "ETag");
    ASSERT_EQ(19u, tag.size()) << tagged.headers;
    const Answer stale = writeRequest(server, "PUT", path + "ra1", Atom,
                                      writeAtomWidget("<q:Name>stale</q:Name>"),
                                      {"If-Match: AAAAAAAAAAAAAAAAAAA"});
    EXPECT_EQ(412, stale.status) << stale.headers << stale.body;
    EXPECT_EQ(tag, header(stale, "ETag"));
    EXPECT_EQ("0", header(stale, "Content-Length"));
    EXPECT_FALSE(contains(writeReadBack(server, "ra1"), "stale"));
    const Answer matching = writeRequest(server, "PUT", path + "ra1", Json,
                                         writeJsonWidget("\"Name\":\"renamed\",\"Size\":9"),
                                         {"If-Match: " + tag});
    EXPECT_EQ(200, matching.status) << matching.headers << matching.body;
    EXPECT_EQ("0", header(matching, "Content-Length"));
    const std::string renamed = writeReadBack(server, "ra1");
    EXPECT_TRUE(contains(renamed, "renamed")) << renamed;
    EXPECT_TRUE(contains(renamed, "Size=9")) << renamed;

    // A method call: the in parameter goes in, the out parameter and the
    // return value come back, in both representations.
    for (const char* accept : {Json, Atom}) {
        const std::string body = std::string(accept) == Json
                                     ? writeJsonWidget("\"NewSize\":11")
                                     : writeAtomWidget("<q:NewSize>11</q:NewSize>");
        const Answer called = writeRequest(server, "POST", path + "ra1/action/Resize", accept, body);
        EXPECT_EQ(200, called.status) << called.headers << called.body;
        EXPECT_TRUE(contains(called.body, "OldSize")) << called.body;
        std::string failure;
        normalised(std::string(accept) == Json ? "json" : "atom", called.file, failure);
        EXPECT_EQ("", failure) << accept;
    }
    EXPECT_TRUE(contains(writeReadBack(server, "ra1"), "Size=11"));

    // Deleted: CIM-XML no longer finds them.
    for (const char* id : {"rj1", "ra1"}) {
        const Answer deleted = writeRequest(server, "DELETE", path + id, Atom, "");
        EXPECT_EQ(200, deleted.status) << id << deleted.headers << deleted.body;
        EXPECT_EQ("0", header(deleted, "Content-Length"));
        EXPECT_TRUE(contains(writeReadBack(server, id), "CIM_ERR_NOT_FOUND")) << writeReadBack(server, id);
    }
    const Answer again = writeRequest(server, "DELETE", path + "ra1", Json, "");
    EXPECT_EQ(404, again.status) << again.body;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The message of an error document, JSON or Atom, unescaped.
std::string errorMessage(const std::string& body)
{
    const bool json = !body.empty() && body[0] == '{';
    const std::string open = json ? "{ \"en\" : \"" : "<Message xml:lang=\"en\">";
    const size_t from = body.find(open);
    if (from == std::string::npos)
        return "<no message>";
    const size_t start = from + open.size();
    const size_t end = json ? body.find("\" }", start) : body.find("</Message>", start);
    std::string text = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const struct {
        const char* from;
        const char* to;
    } escapes[] = {{"\\\"", "\""}, {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& e : escapes)
        for (size_t at = text.find(e.from); at != std::string::npos; at = text.find(e.from, at + 1))
            text.replace(at, std::string(e.from).size(), e.to);
    return text;
}

// A flag in its body's forms: XML Schema's in Atom (true, false, 1, 0),
// JSON's literals in JSON. Any other text is refused with the text every
// protocol gives, and the widget keeps what it had.
TEST(TavraWriteEndToEnd, AFlagIsReadInTheFormsOfItsBodyAndAnyOtherIsRefused)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string created = std::string(CxBase) + "/types/CX_Widget/instances";
    const std::string path = std::string(CxBase) + "/instances/CX_Widget/Id::flag";
    const Answer made = writeRequest(server, "POST", created, Json,
                                     writeJsonWidget("\"Id\":\"flag\",\"Name\":\"f\",\"Enabled\":false"));
    ASSERT_EQ(200, made.status) << made.headers << made.body;
    const struct {
        const char* contentType;
        std::string body;
        const char* readBack;
    } taken[] = {
        {Atom, writeAtomWidget("<q:Enabled>1</q:Enabled>"), "Enabled=true"},
        {Atom, writeAtomWidget("<q:Enabled>0</q:Enabled>"), "Enabled=false"},
        {Atom, writeAtomWidget("<q:Enabled> true </q:Enabled>"), "Enabled=true"},
        {Json, writeJsonWidget("\"Enabled\":false"), "Enabled=false"},
        // The words in any letter case, as clients wrote them.
        {Atom, writeAtomWidget("<q:Enabled>TRUE</q:Enabled>"), "Enabled=true"},
        {Atom, writeAtomWidget("<q:Enabled>False</q:Enabled>"), "Enabled=false"},
    };
    for (const auto& c : taken) {
        const Answer a = writeRequest(server, "PUT", path, c.contentType, c.body);
        EXPECT_EQ(200, a.status) << c.body << "\n" << a.headers << a.body;
        EXPECT_TRUE(contains(writeReadBack(server, "flag"), c.readBack)) << c.body << "\n" << writeReadBack(server, "flag");
    }
    const std::string atomTakes = "true, false, 1 or 0 (boolean).";
    const std::string jsonTakes = "true or false (boolean).";
    const struct {
        const char* contentType;
        std::string body;
        std::string message;
    } refused[] = {
        {Atom, writeAtomWidget("<q:Enabled>abc</q:Enabled>"), "Property 'Enabled' cannot take \"abc\": it takes " + atomTakes},
        {Atom, writeAtomWidget("<q:Enabled>yes</q:Enabled>"), "Property 'Enabled' cannot take \"yes\": it takes " + atomTakes},
        {Atom, writeAtomWidget("<q:Enabled></q:Enabled>"), "Property 'Enabled' cannot take \"\": it takes " + atomTakes},
        {Atom, writeAtomWidget("<q:Enabled>T</q:Enabled>"), "Property 'Enabled' cannot take \"T\": it takes " + atomTakes},
        {Json, writeJsonWidget("\"Enabled\":1"), "Property 'Enabled' cannot take \"1\": it takes " + jsonTakes},
        {Json, writeJsonWidget("\"Enabled\":\"true\""), "Property 'Enabled' cannot take \"true\": it takes " + jsonTakes},
        {Json, writeJsonWidget("\"Enabled\":\"yes\""), "Property 'Enabled' cannot take \"yes\": it takes " + jsonTakes},
        {Json, writeJsonWidget("\"Enabled\":\"\""), "Property 'Enabled' cannot take \"\": it takes " + jsonTakes},
    };
    const std::string before = writeReadBack(server, "flag");
    for (const auto& c : refused) {
        const Answer a = writeRequest(server, "PUT", path, c.contentType, c.body);
        EXPECT_EQ(400, a.status) << c.body << "\n" << a.headers << a.body;
        EXPECT_EQ(c.message, errorMessage(a.body)) << c.body << "\n" << a.body;
    }
    EXPECT_EQ(before, writeReadBack(server, "flag"));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// An unsigned number in Atom is XML Schema's (an optional plus sign, a
// minus sign before zero, leading zeros); in JSON a JSON number. A
// negative one is refused in words that give the type's range, and the
// widget keeps what it had, read back whole over CIM-XML.
TEST(TavraWriteEndToEnd, AnUnsignedNumberTakesTheSignsOfItsBody)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string created = std::string(CxBase) + "/types/CX_Widget/instances";
    const std::string path = std::string(CxBase) + "/instances/CX_Widget/Id::sized";
    const Answer made = writeRequest(server, "POST", created, Json,
                                     writeJsonWidget("\"Id\":\"sized\",\"Name\":\"s\",\"Size\":1"));
    ASSERT_EQ(200, made.status) << made.headers << made.body;
    const struct {
        const char* contentType;
        std::string body;
        const char* size;
    } taken[] = {
        {Atom, writeAtomWidget("<q:Size>+5</q:Size>"), "5"},
        {Atom, writeAtomWidget("<q:Size>-0</q:Size>"), "0"},
        {Atom, writeAtomWidget("<q:Size> +00042 </q:Size>"), "42"},
        {Atom, writeAtomWidget("<q:Size>+4294967295</q:Size>"), "4294967295"},
    };
    for (const auto& c : taken) {
        const Answer a = writeRequest(server, "PUT", path, c.contentType, c.body);
        EXPECT_EQ(200, a.status) << c.body << "\n" << a.headers << a.body;
        EXPECT_EQ("127.0.0.1:" + std::to_string(server.httpPort) +
                      "/root/cxtest:CX_Widget.Id=\"sized\"\n-Id=\"sized\"\n-Name=\"s\"\n-Size=" + c.size + "\n\n",
                  writeReadBack(server, "sized"))
            << c.body;
    }
    const std::string takes = "\": it takes a whole number from 0 to 4294967295 (uint32).";
    const struct {
        const char* contentType;
        std::string body;
        std::string message;
    } refused[] = {
        {Atom, writeAtomWidget("<q:Size>-5</q:Size>"), "Property 'Size' cannot take \"-5" + takes},
        {Atom, writeAtomWidget("<q:Size>+-5</q:Size>"), "Property 'Size' cannot take \"+-5" + takes},
        {Atom, writeAtomWidget("<q:Size>+4294967296</q:Size>"), "Property 'Size' cannot take \"+4294967296" + takes},
        {Json, writeJsonWidget("\"Size\":-0"), "Property 'Size' cannot take \"-0" + takes},
    };
    const std::string before = writeReadBack(server, "sized");
    for (const auto& c : refused) {
        const Answer a = writeRequest(server, "PUT", path, c.contentType, c.body);
        EXPECT_EQ(400, a.status) << c.body << "\n" << a.headers << a.body;
        EXPECT_EQ(c.message, errorMessage(a.body)) << c.body << "\n" << a.body;
    }
    EXPECT_EQ(before, writeReadBack(server, "sized"));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// A datetime is read as DSP0004 gives it: asterisks only in one run of
// whole fields that ends with the microseconds, never in the offset. One
// that breaks the rule is refused in words that name the rule, in JSON
// and in Atom, and the widget keeps what it had; one that keeps it is
// stored and read back as written.
TEST(TavraWriteEndToEnd, ADatetimeIsTakenAsDsp0004GivesIt)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string created = std::string(CxBase) + "/types/CX_Widget/instances";
    const std::string path = std::string(CxBase) + "/instances/CX_Widget/Id::dated";
    const Answer made = writeRequest(server, "POST", created, Json,
                                     writeJsonWidget("\"Id\":\"dated\",\"Name\":\"d\","
                                                     "\"Created\":\"20260102030405.000000+000\""));
    ASSERT_EQ(200, made.status) << made.headers << made.body;
    const std::string takes = "; it takes a date and time such as 2024-01-31T12:00:00Z or 20240131120000.000000+000, "
                              "or an interval such as P1DT2H3M4S or 00000001020304.000000:000 (datetime).";
    const std::string stars = ": asterisks stand only for whole fields (or the last digits of the microseconds), "
                              "in one run that ends with the microseconds" + takes;
    const struct {
        const char* contentType;
        std::string body;
        std::string message;
    } refused[] = {
        {Json, writeJsonWidget("\"Created\":\"2026****030405.000000+000\""),
         "Property 'Created' cannot take \"2026****030405.000000+000\"" + stars},
        {Atom, writeAtomWidget("<q:Created>2026****030405.000000+000</q:Created>"),
         "Property 'Created' cannot take \"2026****030405.000000+000\"" + stars},
        {Json, writeJsonWidget("\"Created\":\"20260102030405.000000+***\""),
         "Property 'Created' cannot take \"20260102030405.000000+***\": the offset from UTC has no asterisks" + takes},
        {Atom, writeAtomWidget("<q:Created>20260102030405.1*3***+000</q:Created>"),
         "Property 'Created' cannot take \"20260102030405.1*3***+000\"" + stars},
        {Atom, writeAtomWidget("<q:Created>2026-02-30T00:00:00Z</q:Created>"),
         "Property 'Created' cannot take \"2026-02-30T00:00:00Z\": there is no day 30 in month 02 of 2026" + takes},
    };
    const std::string before = writeReadBack(server, "dated");
    ASSERT_TRUE(contains(before, "-Created=20260102030405.000000+000")) << before;
    for (const auto& c : refused) {
        const Answer a = writeRequest(server, "PUT", path, c.contentType, c.body);
        EXPECT_EQ(400, a.status) << c.body << "\n" << a.headers << a.body;
        EXPECT_EQ(c.message, errorMessage(a.body)) << c.body << "\n" << a.body;
    }
    EXPECT_EQ(before, writeReadBack(server, "dated"));
    const Answer kept = writeRequest(server, "PUT", path, Atom,
                                     writeAtomWidget("<q:Created>2026010203****.******+060</q:Created>"));
    EXPECT_EQ(200, kept.status) << kept.headers << kept.body;
    EXPECT_TRUE(contains(writeReadBack(server, "dated"), "-Created=2026010203****.******+060"))
        << writeReadBack(server, "dated");
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// Every form the REST bodies take for a number, a flag and a datetime,
// each written into a widget of its own, is read back by pywbem, a client
// no one here wrote, as the value it names.
TEST(TavraWriteEndToEnd, PywbemReadsBackEveryFormTheBodiesTake)
{
    const std::string path = pywbemtest::pythonPath();
    if (path.empty())
        return;
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string created = std::string(CxBase) + "/types/CX_Widget/instances";
    const struct {
        const char* id;
        const char* contentType;
        std::string members;
    } forms[] = {
        {"a1", Atom, "<q:Size>+5</q:Size><q:Enabled>TRUE</q:Enabled><q:Created>2026-01-02T03:04:05Z</q:Created>"},
        {"a2", Atom, "<q:Size>-0</q:Size><q:Enabled>False</q:Enabled>"
                     "<q:Created>2026-01-02T03:04:05.5+01:00</q:Created><q:Serial>+18446744073709551615</q:Serial>"},
        {"a3", Atom, "<q:Size> 007 </q:Size><q:Enabled>1</q:Enabled><q:Created>2026-12-31T24:00:00</q:Created>"},
        {"a4", Atom, "<q:Size>4294967295</q:Size><q:Enabled>0</q:Enabled>"
                     "<q:Created>2026010203****.******+060</q:Created>"},
        {"a5", Atom, "<q:Created>P1DT2H3M4.25S</q:Created><q:Tags><q:Tags>x</q:Tags></q:Tags>"},
        {"a6", Atom, "<q:Created>00000001132312.125***:000</q:Created>"},
        {"j1", Json, "\"Size\":0,\"Enabled\":true,\"Created\":\"20260102030405.000000-300\",\"Serial\":0"},
        {"j2", Json, "\"Enabled\":false,\"Created\":\"PT36H\",\"Tags\":[\"a\",null]"},
        {"j3", Json, "\"Created\":\"2026-01-02T03:04:05-14:00\""},
    };
    for (const auto& f : forms) {
        const std::string body = f.contentType == std::string(Atom)
                                     ? writeAtomWidget("<q:Id>" + std::string(f.id) + "</q:Id><q:Name>n</q:Name>" +
                                                       f.members)
                                     : writeJsonWidget("\"Id\":\"" + std::string(f.id) + "\",\"Name\":\"n\"," +
                                                       f.members);
        const Answer a = writeRequest(server, "POST", created, f.contentType, body);
        EXPECT_EQ(200, a.status) << f.id << "\n" << a.headers << a.body;
    }
    const std::string read =
        pywbemtest::instances(path, server.httpPort, User, UserPassword, "root/cxtest", "CX_Widget");
    const std::string mine = pywbemtest::linesOf(read, {"a1", "a2", "a3", "a4", "a5", "a6", "j1", "j2", "j3"});
    // pywbem writes a zero offset +000, whichever sign the text had.
    EXPECT_EQ("a1 | Created=20260102030405.000000+000 Enabled=True Id='a1' Name='n' Size=5\n"
              "a2 | Created=20260102030405.500000+060 Enabled=False Id='a2' Name='n' Serial=18446744073709551615 "
              "Size=0\n"
              "a3 | Created=20270101000000.000000+000 Enabled=True Id='a3' Name='n' Size=7\n"
              "a4 | Created=2026010203****.******+060 Enabled=False Id='a4' Name='n' Size=4294967295\n"
              "a5 | Created=00000001020304.250000:000 Id='a5' Name='n' Tags=['x']\n"
              "a6 | Created=00000001132312.125***:000 Id='a6' Name='n'\n"
              "j1 | Created=20260102030405.000000-300 Enabled=True Id='j1' Name='n' Serial=0 Size=0\n"
              "j2 | Created=00000001120000.000000:000 Enabled=False Id='j2' Name='n' Tags=['a', None]\n"
              "j3 | Created=20260102030405.000000-840 Id='j3' Name='n'\n",
              mine)
        << read;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The Tags of a CX_Widget as CIM-XML gives them to wbemcli (-dx shows the
// answer): the PROPERTY.ARRAY element up to its end tag.
std::string tagsOverCimXml(const TavraServer& server, const std::string& id)
{
    const std::string url = "http://" + std::string(User) + ":" + UserPassword + "@127.0.0.1:" +
                            std::to_string(server.httpPort) + "/root/cxtest:CX_Widget.Id=\"" + id + "\"";
    const wxn_test::ChildResult r =
        wxn_test::runChild({"/usr/bin/wbemcli", "-dx", "-nl", "gi", url}, server.dir(), {}, 60);
    const std::string out = r.out + r.err;
    const size_t begin = out.find("<PROPERTY.ARRAY NAME=\"Tags\"");
    const size_t end = begin == std::string::npos ? begin : out.find("</PROPERTY.ARRAY>", begin);
    return end == std::string::npos ? "<not found>\n" + out : out.substr(begin, end - begin);
}

// The Tags member of a JSON answer's first entry, compact.
std::string jsonTags(const TavraServer& server, const std::string& json)
{
    return jq(server.dir(), json, ".entries[0].content | to_entries[] | select(.key | endswith(\"Tags\")) | .value");
}

// A NULL element of an array keeps its place: a JSON null, an Atom element
// with xsi:nil, through a PUT and a method call to the provider and back,
// as CIM-XML, JSON and Atom read it; an xsi:nil that is no boolean is
// refused with the text that names it, and nothing changes.
TEST(TavraWriteEndToEnd, ANullArrayElementKeepsItsPlace)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string path = std::string(CxBase) + "/instances/CX_Widget/Id::w1";
    const std::string nil = "<VALUE.NULL/>";
    auto array = [](std::vector<std::string> elements) {
        std::string out = "<PROPERTY.ARRAY NAME=\"Tags\" TYPE=\"string\" CLASSORIGIN=\"CX_Widget\"><VALUE.ARRAY>\n";
        for (const std::string& e : elements)
            out += e + "\n";
        return out + "</VALUE.ARRAY>\n";
    };

    const Answer json = writeRequest(server, "PUT", path, Json, writeJsonWidget("\"Tags\":[\"a\",null,\"b\",null]"));
    EXPECT_EQ(200, json.status) << json.headers << json.body;
    EXPECT_EQ(array({"<VALUE>a</VALUE>", nil, "<VALUE>b</VALUE>", nil}), tagsOverCimXml(server, "w1"));
    EXPECT_EQ("[\"a\",null,\"b\",null]", jsonTags(server, get(server, path, Json).body));
    const Answer atomRead = get(server, path, Atom);
    const std::string xsiNil = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"";
    EXPECT_TRUE(contains(atomRead.body, "Tags>a</") && contains(atomRead.body, "Tags" + xsiNil + "></") &&
                contains(atomRead.body, "Tags>b</"))
        << atomRead.body;

    const std::string xsi = " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";
    const Answer atom = writeRequest(server, "PUT", path, Atom,
                                     writeAtomWidget("<q:Tags" + xsi + "><q:Tags xsi:nil='true'/><q:Tags></q:Tags>"
                                                     "<q:Tags xsi:nil='1'>ignored</q:Tags><q:Tags>c</q:Tags></q:Tags>"));
    EXPECT_EQ(200, atom.status) << atom.headers << atom.body;
    const std::string fromAtom = array({nil, "<VALUE></VALUE>", nil, "<VALUE>c</VALUE>"});
    EXPECT_EQ(fromAtom, tagsOverCimXml(server, "w1"));
    const Answer refused = writeRequest(server, "PUT", path, Atom,
                                        writeAtomWidget("<q:Tags" + xsi + "><q:Tags xsi:nil='yes'/></q:Tags>"));
    EXPECT_EQ(400, refused.status) << refused.headers << refused.body;
    EXPECT_EQ("Property 'Tags' cannot take xsi:nil=\"yes\": it takes an xsi:nil of true, false, 1 or 0.",
              errorMessage(refused.body))
        << refused.body;
    EXPECT_EQ(fromAtom, tagsOverCimXml(server, "w1"));

    // A method's array parameter: the provider counts what it is given.
    const Answer called =
        writeRequest(server, "POST", path + "/action/Retag", Json, writeJsonWidget("\"NewTags\":[null,\"x\",null]"));
    EXPECT_EQ(200, called.status) << called.headers << called.body;
    EXPECT_TRUE(contains(called.body, "$returnValue\" : 3")) << called.body;
    EXPECT_EQ(array({nil, "<VALUE>x</VALUE>", nil}), tagsOverCimXml(server, "w1"));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The byte sequences that are not UTF-8: a stray continuation byte, an
// overlong form, an encoded surrogate, a code point past U+10FFFF, and a
// sequence cut short.
const struct {
    const char* what;
    const char* bytes;
} NotUtf8[] = {
    {"lone continuation", "\x80"},
    {"overlong", "\xC0\xAF"},
    {"surrogate", "\xED\xA0\x80"},
    {"past U+10FFFF", "\xF4\x90\x80\x80"},
    {"truncated", "\xE2\x82"},
};

TEST(TavraWriteEndToEnd, BodiesThatAreNotUtf8AreRefusedAndNothingIsStored)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string created = std::string(CxBase) + "/types/CX_Widget/instances";
    const std::string path = std::string(CxBase) + "/instances/CX_Widget/Id::";
    const Answer kept = writeRequest(server, "POST", created, Json,
                                     writeJsonWidget("\"Id\":\"kept\",\"Name\":\"caf\xC3\xA9\",\"Size\":1"));
    ASSERT_EQ(200, kept.status) << kept.headers << kept.body;
    const std::string before = writeReadBack(server, "kept");
    ASSERT_TRUE(contains(before, "caf\xC3\xA9")) << before;
    int n = 0;
    for (const auto& bad : NotUtf8) {
        const std::string name = std::string("x") + bad.bytes + "y";
        const std::string id = "bad" + std::to_string(++n);
        const struct {
            const char* method;
            std::string path;
            const char* contentType;
            std::string body;
        } writes[] = {
            {"POST", created, Json, writeJsonWidget("\"Id\":\"" + id + "\",\"Name\":\"" + name + "\"")},
            {"POST", created, Atom, writeAtomWidget("<q:Id>" + id + "</q:Id><q:Name>" + name + "</q:Name>")},
            {"PUT", path + "kept", Json, writeJsonWidget("\"Name\":\"" + name + "\",\"Size\":2")},
            {"PUT", path + "kept", Atom, writeAtomWidget("<q:Name>" + name + "</q:Name><q:Size>2</q:Size>")},
        };
        for (const auto& w : writes) {
            const std::string what = std::string(bad.what) + " " + w.method + " " + w.contentType;
            const Answer a = writeRequest(server, w.method, w.path, w.contentType, w.body);
            EXPECT_EQ(400, a.status) << what << "\n" << a.headers << a.body;
            EXPECT_EQ("close", header(a, "Connection")) << what;
            if (std::string(w.contentType) == Json) {
                EXPECT_TRUE(contains(a.body, "Invalid UTF-8 byte sequence")) << what << "\n" << a.body;
                EXPECT_EQ("", jsonTool(a.file)) << what << "\n" << a.body;
            } else {
                // The reader's refusal, the bytes it quotes made UTF-8, and
                // no name of the code that found it.
                EXPECT_TRUE(contains(a.body, ">Fatal at input XML, line 1, char 1, Message ")) << what << "\n"
                                                                                                << a.body;
                EXPECT_FALSE(contains(a.body, "AtomSaxHandler")) << what << "\n" << a.body;
            }
            cimomtest::writeFile(a.file + ".answer", a.body);
            EXPECT_EQ("", servertest::run("iconv -f UTF-8 -t UTF-8 " + servertest::quoted(a.file + ".answer") +
                                          " >/dev/null 2>&1 || echo not UTF-8"))
                << what << "\n" << a.body;
            EXPECT_TRUE(contains(writeReadBack(server, id), "CIM_ERR_NOT_FOUND")) << what;
            EXPECT_EQ(before, writeReadBack(server, "kept")) << what;
        }
    }
    // What the adapter stored is UTF-8 for every reader over CIM-XML.
    const wxn_test::ChildResult listing = wxn_test::runChild(
        {"/usr/bin/wbemcli", "-nl", "ei",
         "http://" + std::string(User) + ":" + UserPassword + "@127.0.0.1:" + std::to_string(server.httpPort) +
             "/root/cxtest:CX_Widget"},
        server.dir(), {}, 60);
    EXPECT_EQ(0, listing.status) << listing.out << listing.err;
    cimomtest::writeFile(server.dir() + "/listing.txt", listing.out);
    EXPECT_EQ("", servertest::run("iconv -f UTF-8 -t UTF-8 " + servertest::quoted(server.dir() + "/listing.txt") +
                                  " >/dev/null 2>&1 || echo not UTF-8"));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

std::vector<std::string> headLines(const Answer& a);

// A HEAD request is answered with the head alone: that of the GET of the
// same resource (its status, Content-Type and ETag, the length of its
// document), that of its refusal, or that of one without credentials;
// nothing follows the empty line before the close.
TEST(TavraEndToEnd, HeadRequestsAreAnsweredWithTheHeadAlone)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    std::string basic = servertest::run("printf %s " + servertest::quoted(std::string(User) + ":" + UserPassword) +
                                        " | base64 -w0");
    const struct {
        const char* what;
        std::string target;
        const char* accept;
        bool credentials;
        const char* statusLine;
    } cases[] = {
        {"an instance as Atom", instancePath("TV_Widget", "w1"), Atom, true, "HTTP/1.1 200 OK"},
        {"an instance as JSON", instancePath("TV_Widget", "w1"), Json, true, "HTTP/1.1 200 OK"},
        {"a feed", std::string(Base) + "/types/TV_Widget/instances", Json, true, "HTTP/1.1 200 OK"},
        {"a type", std::string(Base) + "/types/TV_Widget", Atom, true, "HTTP/1.1 200 OK"},
        {"no resource", std::string(Base) + "/things", Atom, true, "HTTP/1.1 400 Bad Request"},
        {"no credentials", instancePath("TV_Widget", "w1"), Json, false, "HTTP/1.1 401 Authorization Required"},
    };
    for (const auto& c : cases) {
        const std::string request = "HEAD " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: " + c.accept +
                                    "\r\n" + (c.credentials ? "Authorization: Basic " + basic + "\r\n" : "") +
                                    "Connection: close\r\n\r\n";
        const rawclient::Exchange e = rawclient::exchange(server.httpPort, request);
        ASSERT_TRUE(e.connected) << c.what;
        EXPECT_EQ(c.statusLine, e.statusLine()) << c.what << "\n" << e.received;
        const size_t end = e.received.find("\r\n\r\n");
        ASSERT_NE(std::string::npos, end) << c.what << "\n" << e.received;
        EXPECT_EQ(e.received.size(), end + 4) << c.what << ": a body follows the head\n" << e.received;
        EXPECT_FALSE(contains(e.received, "Transfer-encoding")) << c.what << "\n" << e.received;
        if (std::string(c.statusLine) != "HTTP/1.1 200 OK")
            continue;
        // The head GET has, but for the framing of its document.
        const Answer got = get(server, c.target, c.accept);
        ASSERT_EQ(200, got.status) << c.what;
        std::vector<std::string> expected;
        for (const std::string& line : headLines(got))
            if (line.compare(0, 18, "Transfer-encoding:") != 0 && line.compare(0, 15, "Content-Length:") != 0 &&
                line.compare(0, 11, "Set-Cookie:") != 0)
                expected.push_back(line);
        expected.push_back("Content-Length: " + std::to_string(got.body.size()));
        Answer head;
        head.headers = e.received;
        std::vector<std::string> lines;
        for (const std::string& line : headLines(head))
            if (line.compare(0, 11, "Set-Cookie:") != 0)
                lines.push_back(line);
        std::sort(expected.begin(), expected.end());
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(expected, lines) << c.what << "\n" << e.received;
        EXPECT_TRUE(e.ended) << c.what;
        EXPECT_FALSE(e.reset) << c.what;
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The head of an answer line by line, without line ends and the empty
// line that ends it; the session cookie's value, which changes, reads
// "(session)".
std::vector<std::string> headLines(const Answer& a)
{
    const std::string cookie = "Set-Cookie: QumoSecurity=";
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < a.headers.size()) {
        const size_t end = a.headers.find("\r\n", from);
        const std::string line = a.headers.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (line.empty())
            break;
        if (line.compare(0, cookie.size(), cookie) == 0 && line.find(';') != std::string::npos)
            lines.push_back(cookie + "(session)" + line.substr(line.find(';')));
        else
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        from = end + 2;
    }
    return lines;
}

// The entity tag the document of one instance carries (Atom or JSON).
std::string documentTag(const TavraServer& server, const std::string& path, const char* accept)
{
    const Answer a = get(server, path, accept);
    std::string failure;
    const std::string n = normalised(std::string(accept) == Atom ? "atom" : "json", a.file, failure);
    if (a.status != 200 || !failure.empty())
        return "(" + std::to_string(a.status) + " " + failure + ")";
    return jq(server.dir(), n, ".entries[0].etag");
}

// Status codes of two GETs with the header on one kept connection, as
// curl reports them.
std::string twoOnOneConnection(const TavraServer& server, const std::string& path, const std::string& header)
{
    const std::string url = servertest::quoted(server.origin(false) + path);
    return servertest::run("timeout 60 curl -s --max-time 30 -u " +
                           servertest::quoted(std::string(User) + ":" + UserPassword) + " -H " +
                           servertest::quoted(header) + " -H 'Accept: application/json' -o /dev/null -o /dev/null -w '%{http_code} %{num_connects};' " +
                           url + " " + url + " 2>/dev/null");
}

const char TvSchema[] = "http://schemas.qumo.org/tavra/qumo/root/tavratest/";

// An instance element of the test namespace, inside an Atom entry or
// another element.
std::string tvElement(const std::string& prefix, const std::string& cls, const std::string& children)
{
    return "<" + prefix + ":I xmlns:" + prefix + "='" + TvSchema + cls + "'>" + children + "</" + prefix +
           ":I>";
}

std::string tvAtomRecord(const std::string& children)
{
    return "<atom:entry xmlns:atom='http://www.w3.org/2005/Atom'><atom:content type='application/xml'>" +
           tvElement("q", "TV_Record", children) + "</atom:content></atom:entry>";
}

std::string tvJsonRecord(const std::string& members)
{
    return "{\"content\":{\"@type\":\"" + std::string(TvSchema) + "TV_Record\"," + members + "}}";
}

// One instance of cls made through REST, tagged, modified and deleted: the
// tag its document carries is the one If-None-Match, If-Match on PUT and
// If-Match on DELETE compare; bodiless answers carry one framing.
void tagsDrivePreconditions(const TavraServer& server, const std::string& base, const std::string& cls,
                            const char* classPath, const std::string& create, const std::string& modify,
                            const char* modified, const char* allow)
{
    const std::string created = base + "/types/" + cls + "/instances";
    const std::string path = base + "/instances/" + cls + "/Id::tg1";
    const Answer made = writeRequest(server, "POST", created, Json, create);
    ASSERT_EQ(200, made.status) << made.headers << made.body;
    // A write's answer, an OPTIONS answer, a 304 and a 412: the status line
    // and every header, one framing each, no body.
    const std::string session = "Set-Cookie: QumoSecurity=(session); HttpOnly; SameSite=Strict";
    const std::vector<std::string> written = {"HTTP/1.1 200 OK", session, "Content-Length: 0"};
    EXPECT_EQ(written, headLines(made)) << made.headers;

    const std::string tag = documentTag(server, path, Atom);
    ASSERT_EQ(19u, tag.size()) << tag;
    EXPECT_EQ(tag, documentTag(server, path, Json));
    // The feed's entry carries the same tag.
    const Answer feed = feedRequest(server, "GET", created + "?filter=Id%20eq%20%22tg1%22", Json);
    std::string failure;
    EXPECT_EQ(tag, jq(server.dir(), normalised("json", feed.file, failure), ".entries[0].etag")) << feed.body;
    EXPECT_EQ("", failure);

    for (const char* accept : {Atom, Json}) {
        const Answer same = get(server, path, accept, {"If-None-Match: " + tag});
        EXPECT_EQ(304, same.status) << accept << "\n" << same.headers << same.body;
        EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 304 Not Modified", session, "ETag: " + tag}), headLines(same))
            << same.headers;
        EXPECT_EQ("", same.body);
    }
    // Two 304s on one kept connection: nothing after the first head.
    EXPECT_EQ("304 1;304 0;", twoOnOneConnection(server, path, "If-None-Match: " + tag));

    const Answer options = feedRequest(server, "OPTIONS", path, Atom);
    EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 200 OK", session, std::string("Allow: ") + allow,
                                        "Content-Length: 0"}),
              headLines(options))
        << options.headers;

    const Answer put = writeRequest(server, "PUT", path, Json, modify, {"If-Match: " + tag});
    EXPECT_EQ(200, put.status) << put.headers << put.body;
    EXPECT_EQ(written, headLines(put)) << put.headers;
    EXPECT_TRUE(contains(writeReadBack(server, "tg1", classPath), modified));
    const std::string newTag = documentTag(server, path, Json);
    ASSERT_EQ(19u, newTag.size()) << newTag;
    EXPECT_NE(tag, newTag);

    // DELETE with the stale tag: 412 with the current one, nothing deleted.
    for (const std::string& stale : {tag, std::string("AAAAAAAAAAAAAAAAAAA")}) {
        const Answer refused = writeRequest(server, "DELETE", path, Atom, "", {"If-Match: " + stale});
        EXPECT_EQ(412, refused.status) << refused.headers << refused.body;
        EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 412 Precondition Failed", session, "ETag: " + newTag,
                                            "Content-Length: 0"}),
                  headLines(refused))
            << refused.headers;
        EXPECT_EQ("", refused.body);
        EXPECT_TRUE(contains(writeReadBack(server, "tg1", classPath), modified));
    }
    EXPECT_TRUE(contains(serverLog(server.dir()), "If-Match precondition failed. Instance has changed. New ETag: " +
                                                      newTag));
    // With the document's tag it is deleted.
    const Answer deleted = writeRequest(server, "DELETE", path, Json, "", {"If-Match: " + newTag});
    EXPECT_EQ(200, deleted.status) << deleted.headers << deleted.body;
    EXPECT_EQ(written, headLines(deleted)) << deleted.headers;
    EXPECT_TRUE(contains(writeReadBack(server, "tg1", classPath), "CIM_ERR_NOT_FOUND"));
    // If-Match for an instance that is gone: the not-found read, not 412.
    const Answer gone = writeRequest(server, "DELETE", path, Json, "", {"If-Match: " + newTag});
    EXPECT_EQ(404, gone.status) << gone.headers << gone.body;
    EXPECT_TRUE(contains(gone.body, "  \"ErrorCode\" : 6,\n  \"HTTPStatusCode\" : 404,\n")) << gone.body;
}

// Instances made through REST, whose properties need not be stored keys
// first.
TEST(TavraWriteEndToEnd, TagsFromTheDocumentDriveThePreconditions)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const struct {
        std::string base;
        const char* cls;
        const char* classPath;  // for wbemcli
        std::string create;
        std::string modify;
        const char* modified;  // what wbemcli reads after the PUT
        const char* allow;
    } cases[] = {
        {CxBase, "CX_Widget", "root/cxtest:CX_Widget",
         writeJsonWidget("\"Name\":\"tagged\",\"Size\":5,\"Id\":\"tg1\""),
         writeJsonWidget("\"Name\":\"retagged\""), "retagged", "GET, OPTIONS"},
        {"/qumo/tavra/root/tavratest", "TV_Record", "root/tavratest:TV_Record",
         tvJsonRecord("\"Count\":5,\"Id\":\"tg1\""), tvJsonRecord("\"Count\":6"), "Count=6",
         "GET, PUT, DELETE, OPTIONS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        tagsDrivePreconditions(server, c.base, c.cls, c.classPath, c.create, c.modify, c.modified, c.allow);
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}


// Over HTTPS: sint64 limits, a reference and an embedded instance, in Atom
// and JSON, each read back over CIM-XML; If-Match, then delete.
TEST(TavraWriteEndToEnd, RecordsWithReferencesAndEmbeddedInstancesOverHttps)
{
    TavraServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string created = "/qumo/tavra/root/tavratest/types/TV_Record/instances";
    const std::string path = "/qumo/tavra/root/tavratest/instances/TV_Record/Id::";
    const char* const record = "root/tavratest:TV_Record";
    const struct {
        const char* id;
        const char* contentType;
        std::string body;
        std::vector<std::string> readBack;
    } creates[] = {
        {"r1", Atom,
         tvAtomRecord("<q:Id>r1</q:Id><q:Count>-9223372036854775808</q:Count><q:Owner>" +
                      tvElement("p", "TV_Widget", "<p:Id>w1</p:Id>") + "</q:Owner><q:Detail>" +
                      tvElement("n", "TV_Note", "<n:Id>n9</n:Id><n:Text>atom inner</n:Text>") +
                      "</q:Detail>"),
         {"Count=-9223372036854775808", "TV_Widget.Id=\"w1\"", "TV_Note", "atom inner"}},
        {"r2", Json,
         tvJsonRecord("\"Id\":\"r2\",\"Count\":9223372036854775807,\"Owner\":{\"@type\":\"" +
                      std::string(TvSchema) + "TV_Widget\",\"Id\":\"x&y\"},\"Detail\":{\"@type\":\"" +
                      TvSchema + "TV_Note\",\"Id\":\"n8\",\"Text\":\"json inner\"}"),
         {"Count=9223372036854775807", "TV_Widget.Id=\"x&y\"", "TV_Note", "json inner"}},
    };
    for (const auto& c : creates) {
        const Answer a = writeRequest(server, "POST", created, c.contentType, c.body, {}, true);
        EXPECT_EQ(200, a.status) << c.id << "\n" << a.headers << a.body;
        EXPECT_EQ("0", header(a, "Content-Length")) << c.id;
        const std::string back = writeReadBack(server, c.id, record);
        for (const std::string& part : c.readBack)
            EXPECT_TRUE(contains(back, part)) << c.id << " " << part << "\n" << back;
        // The REST reading gives the 64-bit value as written.
        const Answer read = get(server, path + c.id, Json, {}, true);
        EXPECT_EQ(200, read.status) << read.body;
        EXPECT_TRUE(contains(read.body, c.readBack[0].substr(6))) << read.body;
    }
    const Answer tagged = get(server, path + "r1", Atom, {"If-None-Match: *"}, true);
    ASSERT_EQ(304, tagged.status) << tagged.headers;
    const std::string tag = header(tagged, "ETag");
    const Answer stale = writeRequest(server, "PUT", path + "r1", Json, tvJsonRecord("\"Count\":1"),
                                      {"If-Match: AAAAAAAAAAAAAAAAAAA"}, true);
    EXPECT_EQ(412, stale.status) << stale.headers << stale.body;
    EXPECT_TRUE(contains(writeReadBack(server, "r1", record), "Count=-9223372036854775808"));
    const Answer matching = writeRequest(
        server, "PUT", path + "r1", Atom,
        tvAtomRecord("<q:Count>-42</q:Count><q:Owner>" + tvElement("p", "TV_Widget", "<p:Id>w2</p:Id>") +
                     "</q:Owner>"),
        {"If-Match: " + tag}, true);
    EXPECT_EQ(200, matching.status) << matching.headers << matching.body;
    const std::string modified = writeReadBack(server, "r1", record);
    for (const char* part : {"Count=-42", "TV_Widget.Id=\"w2\"", "atom inner"})
        EXPECT_TRUE(contains(modified, part)) << part << "\n" << modified;
    for (const char* id : {"r1", "r2"}) {
        const Answer deleted = writeRequest(server, "DELETE", path + id, Json, "", {}, true);
        EXPECT_EQ(200, deleted.status) << id << deleted.headers << deleted.body;
        EXPECT_TRUE(contains(writeReadBack(server, id, record), "CIM_ERR_NOT_FOUND")) << id;
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
