// The real program qumo with the CIM-XML adapter loaded and the adapter's
// test provider registered: wbemcli runs every operation it has over HTTP
// and over HTTPS with an account made through the legacy security
// manager's user manager, a provider error reaches it with its CIM status,
// every request vector sent with curl gets a well-formed answer, every
// CIM-XML answer validates against the DSP0203 DTD, a failure after results
// began leaves curl a broken transfer, and the qualifier declarations carry
// the scopes and flavors of the registration.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <regex>
#include <sstream>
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
    // internalDigest: the secret of the server's own requests, when set;
    // qumoSettings: more settings of the QUMO category.
    explicit AdapterServer(const std::string& internalDigest = "",
                           const std::string& qumoSettings = "")
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.authentication = true;
        options.adminPassword = AdminPassword;
        options.moreQumoSettings = qumoSettings;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        servertest::useBuiltPlugins(_conf, dir, "cimxml_adapter");
        if (!internalDigest.empty())
            cimomtest::writeSettings(_conf, "Digests",
                                     cimomtest::setting("internalDigest", "string", internalDigest));
        // The account's role may use every class of the test provider.
        std::string objects;
        for (const char* cls :
             {"CX_Widget", "CX_SpecialWidget", "CX_Gadget", "CX_WidgetGadget", "CX_Flaky"})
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
    if (!wxntest::needSharedData(dtdFile()))
        return std::string();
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

// The CIMObject header of a request vector: the namespace of its first
// LOCALNAMESPACEPATH, URL-encoded ("root%2Fcimv2" when it has none).
std::string cimObjectOf(const std::string& body)
{
    const size_t begin = body.find("<LOCALNAMESPACEPATH>");
    const size_t end = body.find("</LOCALNAMESPACEPATH>", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return "root%2Fcimv2";
    static const std::regex segment("<NAMESPACE\\s+NAME\\s*=\\s*\"([^\"]*)\"");
    std::string name;
    const std::string path = body.substr(begin, end - begin);
    for (std::sregex_iterator it(path.begin(), path.end(), segment), last; it != last; ++it)
        name += (name.empty() ? "" : "%2F") + (*it)[1].str();
    return name;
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
    if (!wxntest::needSharedData(vectorDir()))
        return;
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
            command += " -H " + quoted("CIMMethod: " + method) + " -H " +
                       quoted("CIMObject: " + cimObjectOf(wxn_test::readFile(file)));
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

// One intrinsic call of root/cxtest as a whole request document.
std::string intrinsicCall(const std::string& method, const std::string& params)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" "
           "DTDVERSION=\"2.0\"><MESSAGE ID=\"77\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>"
           "<IMETHODCALL NAME=\"" +
           method +
           "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cxtest\"/>"
           "</LOCALNAMESPACEPATH>" +
           params + "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
}

// curl's exit status for posting the call; body gets what arrived.
int postCall(const AdapterServer& server, const std::string& method, const std::string& params,
             const std::string& curlOptions, std::string& body)
{
    const std::string request = server.dir() + "/call.xml";
    const std::string answer = server.dir() + "/answer.body";
    cimomtest::writeFile(request, intrinsicCall(method, params));
    std::remove(answer.c_str());
    int status = -1;
    servertest::run("timeout 60 curl -s --max-time 30 " + curlOptions + " -u " +
                        quoted(std::string(User) + ":" + UserPassword) +
                        " -H 'Content-Type: application/xml; charset=\"utf-8\"'"
                        " -H 'CIMOperation: MethodCall' -H " +
                        quoted("CIMMethod: " + method) + " -H 'CIMObject: root%2Fcxtest' -o " +
                        quoted(answer) + " --data-binary @" + quoted(request) + " " +
                        quoted("http://127.0.0.1:" + std::to_string(server.httpPort) +
                               "/cimom") +
                        " 2>/dev/null",
                    &status);
    body = wxn_test::readFile(answer);
    return status;
}

TEST(CIMXMLEndToEnd, AFailureAfterResultsBeganLeavesABrokenTransfer)
{
    // Chunked only for requests that name a transfer coding: both framings
    // from one server.
    AdapterServer server(
        "", cimomtest::setting("HTTPTransferEncoding", "string", "ConditionalChunked"));
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string flaky =
        "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"CX_Flaky\"/></IPARAMVALUE>";
    const char* const chunked = "-H 'TE: trailers'";
    const struct {
        const char* what;
        const char* method;
        const char* curlOptions;
    } rows[] = {
        {"instances, chunked", "EnumerateInstances", chunked},
        {"names, chunked", "EnumerateInstanceNames", chunked},
        {"instances, with a length", "EnumerateInstances", ""},
        {"instances, HTTP/1.0", "EnumerateInstances", "--http1.0"},
    };
    for (const auto& row : rows) {
        std::string body;
        const int status = postCall(server, row.method, flaky, row.curlOptions, body);
        // 18: the transfer ended short; 52: nothing came; 56: the connection
        // was reset.
        EXPECT_TRUE(status == 18 || status == 52 || status == 56)
            << row.what << ": curl ended with " << status;
        EXPECT_FALSE(contains(body, "</IRETURNVALUE>")) << row.what;
        EXPECT_FALSE(contains(body, "</CIM>")) << row.what;
    }
    // The chunked reply had begun: results reached the client before it broke.
    std::string body;
    postCall(server, "EnumerateInstanceNames", flaky, chunked, body);
    EXPECT_TRUE(contains(body, "<IRETURNVALUE>") && contains(body, "f0")) << body.substr(0, 2000);
    EXPECT_TRUE(contains(serverLog(server.dir()), "Reply abandoned after its results began"));
    // The server goes on serving, in both framings, each reply whole.
    for (const char* options : {chunked, ""}) {
        const int status = postCall(server, "EnumerateInstanceNames",
                                    "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME "
                                    "NAME=\"CX_Gadget\"/></IPARAMVALUE>",
                                    options, body);
        EXPECT_EQ(0, status) << options;
        EXPECT_TRUE(contains(body, "g2") && contains(body, "</CIM>")) << options << "\n" << body;
        EXPECT_EQ("", validate(server.dir(), body)) << options;
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

TEST(CIMXMLEndToEnd, QualifierDeclarationsCarryTheirScopesAndFlavors)
{
    AdapterServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    std::string body;
    ASSERT_EQ(0, postCall(server, "EnumerateQualifiers", "", "", body));
    EXPECT_EQ("", validate(server.dir(), body));
    const struct {
        const char* name;
        const char* flavors;  // OVERRIDABLE, TOSUBCLASS, TRANSLATABLE
        const char* scopes;   // CLASS ASSOCIATION INDICATION PROPERTY REFERENCE METHOD PARAMETER
    } declared[] = {
        {"Key", "false true false", "false false false true true false false"},
        {"Association", "false true false", "false true false false false false false"},
        {"Description", "true true true", "true true true true true true true"},
        {"In", "false true false", "false false false false false false true"},
        {"Out", "false true false", "false false false false false false true"},
    };
    const char* flavorNames[] = {"OVERRIDABLE", "TOSUBCLASS", "TRANSLATABLE"};
    const char* scopeNames[] = {"CLASS",     "ASSOCIATION", "INDICATION", "PROPERTY",
                                "REFERENCE", "METHOD",      "PARAMETER"};
    for (const auto& d : declared) {
        std::istringstream flavors(d.flavors);
        std::istringstream scopes(d.scopes);
        std::string expected =
            std::string("<QUALIFIER.DECLARATION NAME=\"") + d.name + "\" TYPE=\"";
        expected += std::string(d.name) == "Description" ? "string" : "boolean";
        expected += "\" ";
        for (const char* f : flavorNames) {
            std::string value;
            flavors >> value;
            expected += std::string(f) + "=\"" + value + "\" ";
        }
        expected += "ISARRAY=\"false\" >\n<SCOPE ";
        for (const char* s : scopeNames) {
            std::string value;
            scopes >> value;
            expected += std::string(s) + "=\"" + value + "\" ";
        }
        expected += "></SCOPE>";
        EXPECT_TRUE(contains(body, expected)) << expected << "\n" << body;
    }
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// Every element of the given name in text, start tag to end tag.
std::vector<std::string> elements(const std::string& text, const std::string& name)
{
    std::vector<std::string> out;
    const std::string open = "<" + name + " ";
    const std::string close = "</" + name + ">";
    size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
        const size_t end = text.find(close, at);
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(at, end + close.size() - at));
        at = end + close.size();
    }
    return out;
}

TEST(CIMXMLEndToEnd, AReferencePropertyDefinitionHasNoDefaultValue)
{
    AdapterServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    std::string body;
    ASSERT_EQ(0, postCall(server, "GetClass",
                          "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"CX_WidgetGadget\"/>"
                          "</IPARAMVALUE><IPARAMVALUE NAME=\"IncludeQualifiers\"><VALUE>FALSE</VALUE>"
                          "</IPARAMVALUE>",
                          "", body));
    EXPECT_EQ("", validate(server.dir(), body));
    const std::vector<std::string> expected = {
        "<PROPERTY.REFERENCE NAME=\"Widget\" REFERENCECLASS=\"CX_Widget\" PROPAGATED=\"false\">\n"
        "</PROPERTY.REFERENCE>",
        "<PROPERTY.REFERENCE NAME=\"Gadget\" REFERENCECLASS=\"CX_Gadget\" PROPAGATED=\"false\">\n"
        "</PROPERTY.REFERENCE>",
    };
    EXPECT_EQ(expected, elements(body, "PROPERTY.REFERENCE")) << body;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// One CIM-XML request of the checks below, sent with curl.
struct Step {
    const char* name;
    const char* method;       // the CIMMethod header; empty: an empty body
    std::string call;         // the IMETHODCALL or METHODCALL
    const char* credentials;  // "user", "digest" or "wrong digest"
    int code;                 // the HTTP status
    std::vector<std::string> expected;
    std::vector<std::string> absent;
};

std::string localNamespace()
{
    return "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cxtest\"/>"
           "</LOCALNAMESPACEPATH>";
}

std::string widgetName(const std::string& id, const std::string& cls = "CX_Widget")
{
    return "<INSTANCENAME CLASSNAME=\"" + cls + "\"><KEYBINDING NAME=\"Id\"><KEYVALUE "
           "VALUETYPE=\"string\">" + id + "</KEYVALUE></KEYBINDING></INSTANCENAME>";
}

std::string intrinsic(const std::string& name, const std::string& params)
{
    return "<IMETHODCALL NAME=\"" + name + "\">" + localNamespace() + params + "</IMETHODCALL>";
}

std::string iparam(const std::string& name, const std::string& content)
{
    return "<IPARAMVALUE NAME=\"" + name + "\">" + content + "</IPARAMVALUE>";
}

std::string getWidget(const std::string& id)
{
    return intrinsic("GetInstance", iparam("InstanceName", widgetName(id)));
}

std::string setProperty(const std::string& id, const std::string& property,
                        const std::string& newValue)
{
    return intrinsic("SetProperty", iparam("InstanceName", widgetName(id)) +
                                        iparam("PropertyName", "<VALUE>" + property + "</VALUE>") +
                                        iparam("NewValue", newValue));
}

std::string widgetInstance(const std::string& id, const std::string& more)
{
    return "<INSTANCE CLASSNAME=\"CX_Widget\"><PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>" + id +
           "</VALUE></PROPERTY>" + more + "</INSTANCE>";
}

std::string prop(const std::string& name, const std::string& type, const std::string& text)
{
    return "<PROPERTY NAME=\"" + name + "\" TYPE=\"" + type + "\"><VALUE>" + text +
           "</VALUE></PROPERTY>";
}

std::string methodCall(const std::string& method, const std::string& target, const std::string& params)
{
    return "<METHODCALL NAME=\"" + method + "\"><LOCALINSTANCEPATH>" + localNamespace() + target +
           "</LOCALINSTANCEPATH>" + params + "</METHODCALL>";
}

std::string resize(const std::string& target, const std::string& params)
{
    return methodCall("Resize", target, params);
}

std::string paramValue(const std::string& name, const std::string& text)
{
    return "<PARAMVALUE NAME=\"" + name + "\"><VALUE>" + text + "</VALUE></PARAMVALUE>";
}

// The ERROR element of a refused value: status 4, the description naming
// what was given and what its declaration takes.
std::string refusedValue(const std::string& what, const std::string& name, const std::string& given,
                         const std::string& takes)
{
    return "<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. (" +
           what + " &apos;" + name + "&apos; cannot take &quot;" + given + "&quot;: it takes " + takes + ".)\"";
}

// Each step sent with curl to the running server and its answer checked;
// every answer with a body validates. secret: the internal digest, for
// steps sent with it.
template <size_t N>
void runSteps(const AdapterServer& server, const Step (&steps)[N], const std::string& secret = "")
{
    const std::string url = "http://127.0.0.1:" + std::to_string(server.httpPort) + "/cimom";
    const std::string head = server.dir() + "/head";
    const std::string body = server.dir() + "/body";
    const std::string request = server.dir() + "/request.xml";
    for (const Step& s : steps) {
        std::string command = "timeout 60 curl -s --max-time 30 -H 'Content-Type: application/xml; "
                              "charset=\"utf-8\"' -H 'CIMOperation: MethodCall' -H " +
                              quoted(std::string("CIMMethod: ") +
                                     (*s.method != '\0' ? s.method : "GetInstance")) +
                              " -H 'CIMObject: root%2Fcxtest' -D " + quoted(head) + " -o " +
                              quoted(body) + " -w '%{http_code}'";
        const std::string who = s.credentials;
        if (who == "user")
            command += " -u " + quoted(std::string(User) + ":" + UserPassword);
        else
            command += " -H " + quoted("Authorization: Digest response=\"" +
                                       (who == "digest" ? secret : std::string("not-it")) + "\"");
        cimomtest::writeFile(request, s.call.empty()
                                          ? std::string()
                                          : "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                            "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE "
                                            "ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>" +
                                                s.call + "</SIMPLEREQ></MESSAGE></CIM>");
        command += " --data-binary @" + quoted(request) + " " + quoted(url) + " 2>/dev/null";
        const int code = atoi(servertest::run(command).c_str());
        const std::string answer = wxn_test::readFile(body);
        EXPECT_EQ(s.code, code) << s.name << "\n" << wxn_test::readFile(head) << answer;
        for (const std::string& e : s.expected)
            EXPECT_TRUE(contains(answer, e)) << s.name << ": " << e << "\n" << answer;
        for (const std::string& a : s.absent)
            EXPECT_FALSE(contains(answer, a)) << s.name << ": " << a << "\n" << answer;
        if (code == 200)
            EXPECT_EQ("", validate(server.dir(), answer)) << s.name;
        else
            EXPECT_EQ("", answer) << s.name << ": a refusal has no body";
    }
}

// Values of a request are typed from the class before any provider sees
// them and refused with status 4 when they do not fit; a CIM operation
// without a body is refused; the server's internal digest is accepted from
// this machine.
TEST(CIMXMLEndToEnd, RequestsAreCheckedAgainstTheClassDeclarations)
{
    const std::string secret = "e2e-internal-7f3a";
    AdapterServer server(secret);
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string code4 = "<ERROR CODE=\"4\"";
    const Step steps[] = {
        {"internal digest from this machine", "GetInstance", getWidget("w1"), "digest", 200,
         {"<IMETHODRESPONSE NAME=\"GetInstance\""}, {}},
        {"wrong internal digest", "GetInstance", getWidget("w1"), "wrong digest", 401, {}, {}},
        {"CIM operation without a body", "", "", "user", 400, {}, {}},
        {"SetProperty text for uint32", "SetProperty",
         setProperty("w1", "Size", "<VALUE>33</VALUE>"), "user", 200, {}, {"<ERROR"}},
        {"served as uint32", "GetInstance", getWidget("w1"), "user", 200,
         {"<PROPERTY NAME=\"Size\" TYPE=\"uint32\"><VALUE>33</VALUE>"}, {}},
        {"SetProperty text that is no number", "SetProperty",
         setProperty("w1", "Size", "<VALUE>abc</VALUE>"), "user", 200, {code4}, {}},
        {"nothing changed", "GetInstance", getWidget("w1"), "user", 200,
         {"<PROPERTY NAME=\"Size\" TYPE=\"uint32\"><VALUE>33</VALUE>"}, {"abc"}},
        {"SetProperty array", "SetProperty",
         setProperty("w1", "Tags", "<VALUE.ARRAY><VALUE>a</VALUE><VALUE>b</VALUE></VALUE.ARRAY>"),
         "user", 200, {}, {"<ERROR"}},
        {"array served with its type", "GetInstance", getWidget("w1"), "user", 200,
         {"<PROPERTY.ARRAY NAME=\"Tags\" TYPE=\"string\">"}, {"TYPE=\"\""}},
        {"CreateInstance with a string for uint32", "CreateInstance",
         intrinsic("CreateInstance",
                   iparam("NewInstance", widgetInstance("w8", prop("Size", "string", "big")))),
         "user", 200, {code4}, {}},
        {"not created", "GetInstance", getWidget("w8"), "user", 200, {"<ERROR CODE=\"6\""}, {}},
        {"CreateInstance with an undeclared property", "CreateInstance",
         intrinsic("CreateInstance",
                   iparam("NewInstance", widgetInstance("w8", prop("Weight", "uint32", "1")))),
         "user", 200, {code4}, {}},
        {"CreateInstance typed", "CreateInstance",
         intrinsic("CreateInstance",
                   iparam("NewInstance", widgetInstance("w7", prop("Size", "string", "7")))),
         "user", 200, {"<IRETURNVALUE>"}, {"<ERROR"}},
        {"created as uint32", "GetInstance", getWidget("w7"), "user", 200,
         {"<PROPERTY NAME=\"Size\" TYPE=\"uint32\"><VALUE>7</VALUE>"}, {}},
        {"ModifyInstance with a string for uint32", "ModifyInstance",
         intrinsic("ModifyInstance",
                   iparam("ModifiedInstance",
                          "<VALUE.NAMEDINSTANCE>" + widgetName("w7") +
                              widgetInstance("w7", prop("Size", "string", "big")) +
                              "</VALUE.NAMEDINSTANCE>")),
         "user", 200, {code4}, {}},
        {"unknown class of a method", "Resize",
         resize(widgetName("w1", "CX_Nowhere"), paramValue("NewSize", "3")), "user", 200,
         {"<ERROR CODE=\"6\""}, {}},
        {"method parameter that is no number", "Resize",
         resize(widgetName("w1"), paramValue("NewSize", "abc")), "user", 200, {code4}, {}},
        {"unknown method parameter", "Resize",
         resize(widgetName("w1"), paramValue("NewSize", "3") + paramValue("Speed", "1")), "user",
         200, {code4}, {}},
        {"method parameter typed", "Resize", resize(widgetName("w1"), paramValue("NewSize", "33")),
         "user", 200, {"<PARAMVALUE NAME=\"OldSize\"", "33"}, {"<ERROR"}},
        // A number with a sign its type does not take, or two signs.
        {"method parameter negative", "Resize",
         resize(widgetName("w1"), "<PARAMVALUE NAME=\"NewSize\" PARAMTYPE=\"uint32\"><VALUE>-1</VALUE></PARAMVALUE>"),
         "user", 200, {refusedValue("Parameter", "NewSize", "-1", "a whole number from 0 to 4294967295 (uint32)")},
         {}},
        {"method parameter with two signs", "Resize", resize(widgetName("w1"), paramValue("NewSize", "--5")),
         "user", 200, {refusedValue("Parameter", "NewSize", "--5", "a whole number from 0 to 4294967295 (uint32)")},
         {}},
        // An empty VALUE gives a number no text: refused in words, typed or not.
        {"method parameter empty", "Resize",
         resize(widgetName("w1"), "<PARAMVALUE NAME=\"NewSize\" PARAMTYPE=\"uint32\"><VALUE></VALUE></PARAMVALUE>"),
         "user", 200, {refusedValue("Parameter", "NewSize", "", "a whole number from 0 to 4294967295 (uint32)")},
         {"RETURNVALUE"}},
        {"method parameter of blanks", "Resize",
         resize(widgetName("w1"), "<PARAMVALUE NAME=\"NewSize\" PARAMTYPE=\"uint32\"><VALUE> </VALUE></PARAMVALUE>"),
         "user", 200, {refusedValue("Parameter", "NewSize", "", "a whole number from 0 to 4294967295 (uint32)")},
         {"RETURNVALUE"}},
        {"method parameter empty, untyped", "Resize", resize(widgetName("w1"), paramValue("NewSize", "")), "user", 200,
         {refusedValue("Parameter", "NewSize", "", "a whole number from 0 to 4294967295 (uint32)")}, {"RETURNVALUE"}},
        {"size unchanged", "GetInstance", getWidget("w1"), "user", 200,
         {"<PROPERTY NAME=\"Size\" TYPE=\"uint32\"><VALUE>33</VALUE>"}, {}},
        // A flag is TRUE or FALSE; 1, abc, yes and an empty VALUE are refused.
        {"a flag set", "SetProperty", setProperty("w1", "Enabled", "<VALUE>TRUE</VALUE>"), "user", 200, {},
         {"<ERROR"}},
        {"a flag of 1", "ModifyInstance",
         intrinsic("ModifyInstance",
                   iparam("ModifiedInstance", "<VALUE.NAMEDINSTANCE>" + widgetName("w1") +
                                                  widgetInstance("w1", prop("Enabled", "boolean", "1")) +
                                                  "</VALUE.NAMEDINSTANCE>")),
         "user", 200, {refusedValue("Property", "Enabled", "1", "TRUE or FALSE (boolean)")}, {}},
        {"a flag of abc", "SetProperty", setProperty("w1", "Enabled", "<VALUE>abc</VALUE>"), "user", 200,
         {refusedValue("Property", "Enabled", "abc", "TRUE or FALSE (boolean)")}, {}},
        {"a flag of yes", "ModifyInstance",
         intrinsic("ModifyInstance",
                   iparam("ModifiedInstance", "<VALUE.NAMEDINSTANCE>" + widgetName("w1") +
                                                  widgetInstance("w1", prop("Enabled", "boolean", "yes")) +
                                                  "</VALUE.NAMEDINSTANCE>")),
         "user", 200, {refusedValue("Property", "Enabled", "yes", "TRUE or FALSE (boolean)")}, {}},
        {"the flag kept", "GetInstance", getWidget("w1"), "user", 200,
         {"<PROPERTY NAME=\"Enabled\" TYPE=\"boolean\"><VALUE>true</VALUE>"}, {}},
        // An empty VALUE gives a flag no text, as it gives a method's
        // parameter none: refused, the flag kept; NULL is the VALUE left out.
        {"an empty flag", "ModifyInstance",
         intrinsic("ModifyInstance",
                   iparam("ModifiedInstance", "<VALUE.NAMEDINSTANCE>" + widgetName("w1") +
                                                  widgetInstance("w1", prop("Enabled", "boolean", "")) +
                                                  "</VALUE.NAMEDINSTANCE>")),
         "user", 200, {refusedValue("Property", "Enabled", "", "TRUE or FALSE (boolean)")}, {}},
        {"the flag kept after the empty one", "GetInstance", getWidget("w1"), "user", 200,
         {"<PROPERTY NAME=\"Enabled\" TYPE=\"boolean\"><VALUE>true</VALUE>"}, {}},
        // Years count from 0001, as every client's calendar does: the year
        // 0000 is refused as the month 00 is, the date kept.
        {"a datetime set", "ModifyInstance",
         intrinsic("ModifyInstance",
                   iparam("ModifiedInstance", "<VALUE.NAMEDINSTANCE>" + widgetName("w1") +
                                                  widgetInstance("w1", prop("Created", "datetime",
                                                                            "00010101000000.000000+000")) +
                                                  "</VALUE.NAMEDINSTANCE>")),
         "user", 200, {}, {"<ERROR"}},
        {"a datetime of the year 0000", "ModifyInstance",
         intrinsic("ModifyInstance",
                   iparam("ModifiedInstance", "<VALUE.NAMEDINSTANCE>" + widgetName("w1") +
                                                  widgetInstance("w1", prop("Created", "datetime",
                                                                            "00000101000000.000000+000")) +
                                                  "</VALUE.NAMEDINSTANCE>")),
         "user", 200,
         {"<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. "
          "(Property &apos;Created&apos; cannot take &quot;00000101000000.000000+000&quot;: there is no year 0000; "
          "it takes a date and time such as 20240131120000.000000+000, or an interval such as "
          "00000001020304.000000:000 (datetime).)\""},
         {}},
        {"a datetime of the month 00", "SetProperty",
         setProperty("w1", "Created", "<VALUE>20240001000000.000000+000</VALUE>"), "user", 200,
         {"<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. "
          "(Property &apos;Created&apos; cannot take &quot;20240001000000.000000+000&quot;: there is no month 00; "
          "it takes a date and time such as 20240131120000.000000+000, or an interval such as "
          "00000001020304.000000:000 (datetime).)\""},
         {}},
        {"the datetime kept", "GetInstance", getWidget("w1"), "user", 200,
         {"<PROPERTY NAME=\"Created\" TYPE=\"datetime\"><VALUE>00010101000000.000000+000</VALUE>"}, {}},
    };
    runSteps(server, steps, secret);
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

// The Tags of w1 as GetInstance answers them, each element a line.
std::string tagsOf(const std::vector<std::string>& elements)
{
    std::string out = "<PROPERTY.ARRAY NAME=\"Tags\" TYPE=\"string\"><VALUE.ARRAY>\n";
    for (const std::string& e : elements)
        out += e + "\n";
    return out + "</VALUE.ARRAY>\n</PROPERTY.ARRAY>";
}

// A NULL element of an array keeps its place from the request through the
// provider to the answer, apart from an empty string: a ModifyInstance, a
// SetProperty without a type, and a method's input and output, each read
// back whole.
TEST(CIMXMLEndToEnd, ANullArrayElementKeepsItsPlace)
{
    AdapterServer server;
    ASSERT_EQ(0, server.accountStatus) << server.diagnostics();
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string stored = tagsOf({"<VALUE>a</VALUE>", "<VALUE.NULL/>", "<VALUE></VALUE>", "<VALUE>b</VALUE>"});
    const Step steps[] = {
        {"ModifyInstance with a NULL tag", "ModifyInstance",
         intrinsic("ModifyInstance",
                   iparam("ModifiedInstance",
                          "<VALUE.NAMEDINSTANCE>" + widgetName("w1") +
                              widgetInstance("w1", "<PROPERTY.ARRAY NAME=\"Tags\" TYPE=\"string\"><VALUE.ARRAY>"
                                                   "<VALUE>a</VALUE><VALUE.NULL/><VALUE></VALUE><VALUE>b</VALUE>"
                                                   "</VALUE.ARRAY></PROPERTY.ARRAY>") +
                              "</VALUE.NAMEDINSTANCE>")),
         "user", 200, {"<IMETHODRESPONSE NAME=\"ModifyInstance\">"}, {"<ERROR"}},
        {"read back whole", "GetInstance", getWidget("w1"), "user", 200, {stored}, {}},
        {"a method given NULLs", "Retag",
         methodCall("Retag", widgetName("w1"),
                    "<PARAMVALUE NAME=\"NewTags\" PARAMTYPE=\"string\"><VALUE.ARRAY><VALUE.NULL/><VALUE>x</VALUE>"
                    "<VALUE.NULL/></VALUE.ARRAY></PARAMVALUE>"),
         "user", 200,
         {"<RETURNVALUE PARAMTYPE=\"uint32\"><VALUE>3</VALUE>\n</RETURNVALUE>",
          "<PARAMVALUE NAME=\"OldTags\" PARAMTYPE=\"string\"><VALUE.ARRAY>\n<VALUE>a</VALUE>\n<VALUE.NULL/>\n"
          "<VALUE></VALUE>\n<VALUE>b</VALUE>\n</VALUE.ARRAY>\n</PARAMVALUE>"},
         {"<ERROR"}},
        {"read back after the method", "GetInstance", getWidget("w1"), "user", 200,
         {tagsOf({"<VALUE.NULL/>", "<VALUE>x</VALUE>", "<VALUE.NULL/>"})}, {}},
        // An IPARAMVALUE's array names no type: the class types it.
        {"SetProperty with a NULL tag", "SetProperty",
         setProperty("w1", "Tags", "<VALUE.ARRAY><VALUE>p</VALUE><VALUE.NULL/></VALUE.ARRAY>"), "user", 200,
         {"<IMETHODRESPONSE NAME=\"SetProperty\">"}, {"<ERROR"}},
        {"read back after SetProperty", "GetInstance", getWidget("w1"), "user", 200,
         {tagsOf({"<VALUE>p</VALUE>", "<VALUE.NULL/>"})}, {}},
    };
    runSteps(server, steps);
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace

