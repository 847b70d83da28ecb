// The real program qumo with the REST adapter and the CIM-XML adapter
// loaded, the adapter's test provider registered, authentication on and an
// account made through the legacy security manager: curl reads instances,
// relationship feeds and types over HTTP and HTTPS as Atom and as JSON.
// Atom answers are parsed with lxml and JSON answers with python's json
// module and jq (TavraEndToEndCheck.py checks namespaces and links and
// prints both in one normalised form); every instance reads the same as
// wbemcli reads it over CIM-XML from the same server.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-tavra-e2e";
const char User[] = "tvoperator";
const char UserPassword[] = "Tv-0perator-pass";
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
    explicit TavraServer(int expandedPageSize = 0)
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
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        const std::string lib = servertest::buildDir() + "/lib";
        cimomtest::writeSettings(_conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", dir + "/prg") +
                                     cimomtest::setting("PluginDir", "string", lib));
        cimomtest::writeSettings(
            _conf, "FrontEndPluginManager",
            cimomtest::setting("PluginDir", "string", lib) +
                cimomtest::setting("PluginList", "string", "cimxml_adapter,TavraAdapter"));
        std::string objects;
        for (const char* cls :
             {"TV_Widget", "TV_SpecialWidget", "TV_Gadget", "TV_Note", "TV_WidgetGadget",
              "TV_GadgetNote"})
            objects += std::string("<Object Name=\"") + cls +
                       "\"><Role Name=\"administrator\"/></Object>";
        cimomtest::writeFile(_conf + "/SecurityPlugin_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
                             "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/></Method>"
                             "</Authorization><Authorization nameSpace=\"root/tavratest\">" +
                                 objects + "</Authorization></Roles>");
        cimomtest::writeFile(dir + "/prg/TvTestProvider_prg.xml",
                             wxn_test::readFile(testDir() + "/provider/TvTestProvider_prg.xml"));
        accountStatus = servertest::createAccount(_conf, dir, AdminPassword, User, UserPassword,
                                                  "administrator");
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
        // The mapping asks the repository about the key first: a request
        // error.
        {"unknown class of an instance", instancePath("TV_Nothing", "w1"), 400,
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
         "[\"TV_Gadget\",\"TV_GadgetNote\",\"TV_Note\",\"TV_SpecialWidget\",\"TV_Widget\","
         "\"TV_WidgetGadget\"]",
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
