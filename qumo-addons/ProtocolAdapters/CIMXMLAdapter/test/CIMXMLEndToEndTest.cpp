// The real program qumo with the CIM-XML adapter loaded and the adapter's
// test provider registered: wbemcli runs every operation it has over HTTP
// and over HTTPS with an account made through the legacy security
// manager's user manager, a provider error reaches it with its CIM status,
// every request vector sent with curl gets a well-formed answer, and every
// CIM-XML answer validates against the DSP0203 DTD.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::quoted;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-cimxml-e2e";
const char User[] = "cxoperator";
const char UserPassword[] = "Cx-0perator-pass";

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

// The shared test data lies beside the checkout.
std::string dtdFile()
{
    return sourceDir() + "/../shared/testdata/cimxml/dtd/DSP0203_2.4.0.dtd";
}

std::string vectorDir()
{
    return sourceDir() + "/../shared/testdata/cimxml/vectors";
}

// A server with the adapter, the test provider, authentication on, and an
// HTTP and an HTTPS port; the account exists before it starts.
class AdapterServer {
public:
    AdapterServer()
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        const std::string lib = servertest::buildDir() + "/lib";
        cimomtest::writeSettings(_conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", dir + "/prg") +
                                     cimomtest::setting("PluginDir", "string", lib));
        cimomtest::writeSettings(_conf, "FrontEndPluginManager",
                                 cimomtest::setting("PluginDir", "string", lib) +
                                     cimomtest::setting("PluginList", "string", "cimxml_adapter"));
        // The account's role may use every class of the test provider.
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
        accountStatus = servertest::createAccount(_conf, dir, AdminPassword, User, UserPassword,
                                                  "administrator");
        if (accountStatus == 0) {
            _server.reset(new Server(_conf, dir));
            started = servertest::startedUp(*_server, dir);
        }
    }
    ~AdapterServer()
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

    int httpPort = 0;
    int httpsPort = 0;
    int accountStatus = -1;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<Server> _server;
};

// Every "<?xml ...>" document in text, to its "</CIM>".
std::vector<std::string> documents(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = text.find("<?xml", at)) != std::string::npos) {
        const size_t end = text.find("</CIM>", at);
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(at, end + 6 - at));
        at = end + 6;
    }
    return out;
}

// xmllint's verdict on one document: empty when it validates.
std::string validate(const std::string& dir, const std::string& document)
{
    const std::string file = dir + "/answer.xml";
    cimomtest::writeFile(file, document);
    int status = -1;
    const std::string out = servertest::run("timeout 60 xmllint --noout --dtdvalid " +
                                                quoted(dtdFile()) + " " + quoted(file) + " 2>&1",
                                            &status);
    return status == 0 ? std::string() : out + "\n" + document;
}

struct Call {
    const char* name;
    std::vector<std::string> args;  // after the operation; the object path has {url}
    int status;                     // wbemcli's exit status: 0, or any failure (1)
    std::vector<std::string> expected;
    std::vector<std::string> absent;
};

std::string expand(const std::string& text, const std::string& url)
{
    std::string out = text;
    const size_t at = out.find("{url}");
    if (at != std::string::npos)
        out.replace(at, 5, url);
    return out;
}

TEST(CIMXMLEndToEnd, WbemcliOverHttpAndHttps)
{
    AdapterServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();

    const std::string w1 = "{url}/root/cxtest:CX_Widget.Id=\"w1\"";
    const std::string w9 = "{url}/root/cxtest:CX_Widget.Id=\"w9\"";
    const Call calls[] = {
        {"ei", {"ei", "{url}/root/cxtest:CX_Widget"}, 0,
         {"CX_Widget.Id=\"w1\"", "Name=\"First widget\"", "CX_Widget.Id=\"w3\"",
          "CX_SpecialWidget.Id=\"s1\""},
         {}},
        {"ein", {"ein", "{url}/root/cxtest:CX_Widget"}, 0,
         {"CX_Widget.Id=\"w1\"", "CX_Widget.Id=\"w2\"", "CX_SpecialWidget.Id=\"s1\""}, {"Name="}},
        {"gi", {"gi", w1}, 0, {"Name=\"First widget\"", "Size=10"}, {}},
        {"gi escaped text", {"gi", "{url}/root/cxtest:CX_Widget.Id=\"w2\""}, 0,
         {"Second <widget> & \\\"co\\\""}, {}},
        {"ci", {"ci", w9, "Id=\"w9\",Name=\"Ninth\",Size=9"}, 0, {"CX_Widget.Id=\"w9\""}, {}},
        {"ci duplicate", {"ci", w9, "Id=\"w9\",Name=\"Again\""}, 1, {"CIM_ERR_ALREADY_EXISTS"}, {}},
        {"mi", {"mi", w9, "Name=\"Renamed\""}, 0, {}, {}},
        {"gi after mi", {"gi", w9}, 0, {"Name=\"Renamed\""}, {"Ninth"}},
        {"di", {"di", w9}, 0, {}, {}},
        {"gi after di", {"gi", w9}, 1, {"CIM_ERR_NOT_FOUND"}, {}},
        {"ec", {"ec", "{url}/root/cxtest"}, 0, {"CX_Widget", "CX_Gadget", "CX_WidgetGadget"}, {}},
        {"ecn", {"ecn", "{url}/root/cxtest"}, 0, {"CX_Widget", "CX_Gadget"}, {}},
        {"gc", {"gc", "{url}/root/cxtest:CX_Widget"}, 0, {"Id", "Resize"}, {}},
        {"ai", {"ai", w1}, 0, {"CX_Gadget.Id=\"g1\"", "CX_Gadget.Id=\"g2\""}, {}},
        {"ain", {"ain", w1}, 0, {"CX_Gadget.Id=\"g1\"", "CX_Gadget.Id=\"g2\""}, {}},
        {"ri", {"ri", w1}, 0, {"CX_WidgetGadget"}, {}},
        {"rin", {"rin", w1}, 0, {"CX_WidgetGadget"}, {}},
        // The size stays as it was, so that the HTTPS round sees the same.
        {"cm", {"cm", w1, "Resize.NewSize=10"}, 0, {"Resize: 10", "OldSize (uint32): 10"}, {}},
        {"provider error", {"gi", "{url}/root/cxtest:CX_Widget.Id=\"denied\""}, 1,
         {"CIM_ERR_ACCESS_DENIED"}, {}},
        {"method error", {"cm", w1, "Fail.Code=6"}, 1, {"CIM_ERR_NOT_FOUND"}, {}},
        {"wrong password", {"gi", w1}, 1, {}, {"First widget"}},
    };
    const std::string credentials = std::string(User) + ":" + UserPassword + "@";
    const std::string bases[] = {
        "http://" + credentials + "127.0.0.1:" + std::to_string(server.httpPort),
        "https://" + credentials + "127.0.0.1:" + std::to_string(server.httpsPort)};
    for (const std::string& base : bases) {
        for (const Call& c : calls) {
            std::string url = base;
            if (std::string(c.name) == "wrong password")
                url.replace(url.find(UserPassword), sizeof UserPassword - 1, "wrong");
            std::vector<std::string> args = {"/usr/bin/wbemcli", "-noverify", "-dx", "-nl"};
            for (const std::string& a : c.args)
                args.push_back(expand(a, url));
            const wxn_test::ChildResult r = wxn_test::runChild(args, server.dir(), {}, 60);
            const std::string out = r.out + r.err;
            const std::string what = base.substr(0, 5) + " " + c.name;
            if (c.status == 0) {
                EXPECT_EQ(0, r.status) << what << "\n" << out;
            } else {
                EXPECT_NE(0, r.status) << what << "\n" << out;
            }
            for (const std::string& e : c.expected)
                EXPECT_TRUE(contains(out, e)) << what << ": " << e << "\n" << out;
            for (const std::string& a : c.absent)
                EXPECT_FALSE(contains(out, a)) << what << ": " << a << "\n" << out;
            // -dx shows the request and the answer; every document the
            // server wrote validates.
            const std::vector<std::string> docs = documents(out);
            for (size_t i = 1; i < docs.size(); i += 2)
                EXPECT_EQ("", validate(server.dir(), docs[i])) << what;
            if (std::string(c.name) != "wrong password") {
                EXPECT_GE(docs.size(), 2u) << what << ": no answer\n" << out;
            }
        }
    }
    const std::string logs = serverLog(server.dir()) +
                             wxn_test::readFile(server.dir() + "/logs/securitylog.txt");
    EXPECT_FALSE(contains(logs, UserPassword));
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The method a request vector calls (the CIMMethod header) and whether it
// holds several calls (then no CIMMethod or CIMObject header is sent).
std::string methodOf(const std::string& body, bool& multi)
{
    multi = contains(body, "<MULTIREQ");
    static const std::regex call("<(?:IMETHODCALL|METHODCALL|EXPMETHODCALL)\\s+NAME\\s*=\\s*\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(body, m, call) ? m[1].str() : std::string("None");
}

std::vector<std::string> requestVectors()
{
    std::vector<std::string> names;
    DIR* d = opendir(vectorDir().c_str());
    if (d == nullptr)
        return names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const std::string suffix = ".request.xml";
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CIMXMLEndToEnd, RequestVectorsGetWellFormedAnswers)
{
    AdapterServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::vector<std::string> vectors = requestVectors();
    ASSERT_GT(vectors.size(), 300u);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.httpPort) + "/cimom";
    const std::string head = server.dir() + "/head";
    const std::string body = server.dir() + "/body";
    int answered = 0;
    for (const std::string& name : vectors) {
        const std::string file = vectorDir() + "/" + name;
        bool multi = false;
        const std::string method = methodOf(wxn_test::readFile(file), multi);
        std::string command = "timeout 60 curl -s --max-time 30 -u " +
                              quoted(std::string(User) + ":" + UserPassword) +
                              " -H 'Content-Type: application/xml; charset=\"utf-8\"'"
                              " -H 'CIMOperation: MethodCall' -D " +
                              quoted(head) + " -o " + quoted(body) + " -w '%{http_code}'";
        if (!multi)
            command += " -H " + quoted("CIMMethod: " + method) + " -H 'CIMObject: root%2Fcimv2'";
        command += " --data-binary @" + quoted(file) + " " + quoted(url) + " 2>/dev/null";
        int status = -1;
        const int code = atoi(servertest::run(command, &status).c_str());
        const std::string answer = wxn_test::readFile(body);
        EXPECT_NE(0, code) << name << ": no answer (connection dropped)";
        EXPECT_NE(500, code) << name << "\n" << wxn_test::readFile(head) << answer;
        EXPECT_TRUE(code == 200 || code == 207 || (code >= 400 && code < 500) || code == 501)
            << name << ": " << code << "\n" << wxn_test::readFile(head);
        if (code == 200 || code == 207) {
            ++answered;
            EXPECT_EQ("", validate(server.dir(), answer)) << name;
        } else {
            EXPECT_EQ("", answer) << name << ": a refusal has no body";
            EXPECT_TRUE(contains(wxn_test::readFile(head), "CIMError:") ||
                        code == 400 || code == 413)
                << name << "\n" << wxn_test::readFile(head);
        }
    }
    // Most vectors are well-formed requests, answered with a result or an
    // ERROR element.
    std::cout << answered << " of " << vectors.size() << " vectors answered in CIM-XML, the "
              << "others refused in HTTP" << std::endl;
    EXPECT_GT(answered, 250);
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
