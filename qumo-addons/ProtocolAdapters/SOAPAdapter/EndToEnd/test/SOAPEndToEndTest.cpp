// The real program qumo with the test SOAP adapter loaded: curl posts the
// envelopes of envelopes/ and gets replies and faults with their HTTP
// status; raw connections check the body limits, chunked bodies and a
// request pipelined behind a chunked one; a DOCTYPE naming a local file, a
// URL on a listener the test runs, or an entity bomb is refused without the
// listener seeing a request; texts with markup characters and non-ASCII
// read back equal; and every answer validates against the schema subset in
// xsd/ and declares every prefix it uses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::quoted;
using servertest::Server;
using servertest::serverLog;

const char SoapType[] = "application/soap+xml;charset=utf-8";
const char Python[] = "/usr/bin/python3";

std::string testDir()
{
    return servertest::buildDir() +
           "/source/qumo-addons/ProtocolAdapters/SOAPAdapter/EndToEnd/test";
}

std::string envelope(const std::string& name)
{
    return wxn_test::readFile(testDir() + "/envelopes/" + name + ".xml");
}

// The server with the test adapter as its only protocol adapter, no
// authentication, and the input trace written into the server log.
class SOAPServer {
public:
    SOAPServer()
    {
        port = servertest::freePort();
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, port);
        servertest::useBuiltPlugins(_conf, dir, "soaptest_adapter");
        cimomtest::writeSettings(_conf, "Log",
                                 cimomtest::setting("LogDir", "string", "logs") +
                                     cimomtest::setting("HTTPTraceInput", "boolean", "true") +
                                     cimomtest::setting("HTTPTraceDest", "string", "LOG"));
        _server.reset(new Server(_conf, dir));
        started = servertest::startedUp(*_server, dir);
    }
    ~SOAPServer()
    {
        if (_server)
            _server->terminate();
    }

    std::string dir() const { return _scratch.path(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/wsman"; }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + serverLog(dir());
    }

    int port = 0;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<Server> _server;
};

struct Answer {
    int status = 0;
    std::string headers;
    std::string body;
};

// POSTs the file's bytes as they are with curl.
Answer post(const SOAPServer& server, const std::string& file, const char* type = SoapType)
{
    wxn_test::ScratchDir scratch;
    const std::string head = scratch.path() + "/head";
    const std::string body = scratch.path() + "/body";
    Answer a;
    a.status =
        atoi(servertest::run("curl -s --max-time 30 -H " +
                             quoted(std::string("Content-Type: ") + type) + " --data-binary @" +
                             quoted(file) + " -D " + quoted(head) + " -o " + quoted(body) +
                             " -w '%{http_code}' " + quoted(server.url()) + " 2>/dev/null")
                 .c_str());
    a.headers = wxn_test::readFile(head);
    a.body = wxn_test::readFile(body);
    return a;
}

Answer postText(const SOAPServer& server, const std::string& text, const char* type = SoapType)
{
    wxn_test::ScratchDir scratch;
    const std::string file = scratch.path() + "/request.xml";
    cimomtest::writeFile(file, text);
    return post(server, file, type);
}

// A plain connection: sends bytes (then ends sending when asked) and reads
// until the server closes or is quiet for quietMs.
std::string exchange(int port, const std::string& bytes, bool endSending, int quietMs = 3000)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string got;
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        if (endSending)
            shutdown(fd, SHUT_WR);
        char buffer[16384];
        for (;;) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0)
                break;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return got;
}

std::string head(const std::string& framing, bool keepAlive = false)
{
    return std::string("POST /wsman HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: ") + SoapType +
           "\r\n" + (keepAlive ? "" : "Connection: close\r\n") + framing + "\r\n";
}

std::string chunked(const std::string& body, size_t piece)
{
    std::string out;
    for (size_t at = 0; at < body.size(); at += piece) {
        const std::string part = body.substr(at, piece);
        char size[32];
        snprintf(size, sizeof size, "%zx;piece=%zu\r\n", part.size(), at);
        out += size + part + "\r\n";
    }
    return out + "0\r\nX-Checksum: none\r\nX-More: 1\r\n\r\n";
}

std::string statusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// Every answer body of the run, checked together at the end.
class Answers {
public:
    // schema: also validated against the schema subset (texts that are
    // not URIs, sent on purpose, cannot be).
    void keep(const std::string& name, const std::string& body, bool schema = true)
    {
        const std::string file =
            _scratch.path() + "/" + std::to_string(_files.size()) + "-" + name + ".xml";
        cimomtest::writeFile(file, body);
        _files.push_back(file);
        if (schema)
            _schemaFiles.push_back(file);
    }
    size_t size() const { return _files.size(); }
    // xmllint's and the prefix checker's complaints; empty when all pass.
    std::string problems() const
    {
        std::string files, schemaFiles;
        for (const std::string& f : _files)
            files += " " + quoted(f);
        for (const std::string& f : _schemaFiles)
            schemaFiles += " " + quoted(f);
        int lintStatus = 0, prefixStatus = -1;
        const std::string lint = schemaFiles.empty()
                                     ? std::string()
                                     : servertest::run("xmllint --noout --schema " +
                                                           quoted(testDir() + "/xsd/answers.xsd") +
                                                           schemaFiles + " 2>&1",
                                                       &lintStatus);
        const std::string prefixes = servertest::run(
            std::string(Python) + " " + quoted(testDir() + "/check_prefixes.py") + files + " 2>&1",
            &prefixStatus);
        return (lintStatus == 0 ? "" : lint) + (prefixStatus == 0 ? "" : prefixes);
    }

private:
    wxn_test::ScratchDir _scratch;
    std::vector<std::string> _files;
    std::vector<std::string> _schemaFiles;
};

const std::string WsmanFaults = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/";

class SOAPEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new SOAPServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->started) << server->diagnostics(); }

    static SOAPServer* server;
};

SOAPServer* SOAPEndToEnd::server = nullptr;

}  // namespace

// Each envelope of envelopes/ posted with curl: its status and the texts
// its answer must hold.
TEST_F(SOAPEndToEnd, EnvelopesGetTheirRepliesAndFaults)
{
    const struct {
        const char* file;
        int status;
        std::vector<std::string> holds;
    } cases[] = {
        {"get",
         200,
         {"<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/GetResponse</wsa:Action>",
          "<wsa:RelatesTo>uuid:00000000-1111-4222-8333-444444444444</wsa:RelatesTo>",
          "<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>",
          "<wsa:MessageID>uuid:"}},
        {"get-w3c-addressing",
         200,
         {"xmlns:a=\"http://www.w3.org/2005/08/addressing\"",
          "<a:RelatesTo>uuid:w3c-1</a:RelatesTo>"}},
        {"enumerate",
         200,
         {"<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/enumeration/EnumerateResponse"
          "</wsa:Action>"}},
        {"enumerate-expires-datetime", 200, {"EnumerateResponse"}},
        {"addressing-only", 400, {"No Protocol Adapter to handle incomming SOAP request"}},
        {"soap11",
         500,
         {"<faultcode>env:VersionMismatch</faultcode>",
          "<faultstring>Version Mismatch</faultstring>", "qname=\"sSoap12:Envelope\""}},
        {"malformed", 400, {"Fatal at input XML, line 1, char "}},
        {"invalid-utf8", 400, {":Sender</"}},
        {"grammar-body-before-header",
         400,
         {"Could not recognize it as a valid request. Verify if you have missing mandatory "
          "elements, incorrect order or misplaced elements. QName=s:Header, "
          "s=http://www.w3.org/2003/05/soap-envelope"}},
        {"not-an-envelope",
         400,
         {"Could not recognize it as a valid SOAP Envelope. LocalName=Request", ":Sender<"}},
        {"unknown-envelope-namespace", 400, {"Invalid envelope version."}},
        {"nested-envelope", 400, {"Only one 'Envelope' element is allowed."}},
        {"must-understand-invalid", 400, {"'mustUnderstand' must be 'true' or"}},
        {"role-invalid", 400, {"Invalid 'Role' attribute."}},
        {"from-without-address",
         400,
         {"A required message information header, To, MessageID, or Action, is not present. - "
          "Missing wsa:From",
          ":MessageInformationHeaderRequired</"}},
        {"max-envelope-size-low",
         400,
         {"Header 'MaxEnvelopeSize' cannot take \"8191\": it takes a whole number of octets, 8192 or more.",
          WsmanFaults + "MinimumEnvelopeLimit"}},
        // A limit larger than any reply is no fault: the answer fits it.
        {"max-envelope-size-high",
         200,
         {"<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/transfer/GetResponse</wsa:Action>"}},
        {"max-envelope-size-exceeded",
         500,
         {"Response message exceeded maximum limit of 8192", WsmanFaults + "MaxEnvelopeSize",
          ":Receiver</"}},
        {"locale-unsupported", 400, {"Only lang en-US allowed", WsmanFaults + "Locale"}},
        {"operation-timeout-must-understand",
         400,
         {"OperationTimeout tag element not supported", WsmanFaults + "OperationTimeout"}},
        {"option-set-must-understand",
         400,
         {"OptionSet tag element not supported", ":MustUnderstand</"}},
        {"unknown-wsman-element",
         400,
         {"QName=wsman:Bogus, wsman=http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"}},
        {"enumerate-expires-duplicated", 400, {"Duplicated tag:wsen:Expires"}},
        {"enumerate-outside-body", 400, {"s:Enumerate is not a child of Body"}},
        {"cimbinding-outside-body", 400, {"s:AssociationClassName is not a child of Body"}},
        {"enumerate-expires-invalid", 400, {"Element 'Expires' cannot take \"soon\": it takes a duration"}},
        {"enumerate-expires-too-long", 400,
         {"Element 'Expires' cannot take \"P99Y99M9999DT99999H\": it takes a duration of at least a second, such "
          "as PT10M, or a time to come, such as 2030-01-31T12:00:00Z, at most 4294967295 seconds ahead."}},
        {"enumerate-expires-past", 400, {"Element 'Expires' cannot take \"2001-01-01T00:00:00\": it takes"}},
        {"escaped-namespace", 200, {"<wsa:RelatesTo>uuid:00000000-1111-4222-8333-444444444444"}},
    };
    Answers answers;
    for (const auto& c : cases) {
        const Answer a = post(*server, testDir() + "/envelopes/" + c.file + ".xml");
        EXPECT_EQ(c.status, a.status) << c.file << "\n" << a.headers << a.body;
        for (const std::string& text : c.holds)
            EXPECT_TRUE(contains(a.body, text)) << c.file << ": no " << text << "\n" << a.body;
        EXPECT_TRUE(contains(a.headers, "Content-Type: application/soap+xml;charset=utf-8"))
            << c.file << "\n"
            << a.headers;
        answers.keep(c.file, a.body);
    }
    EXPECT_EQ("", answers.problems());
}

// Texts with markup characters, "]]>" and non-ASCII come back escaped in a
// well-formed reply and read back equal to what was sent.
TEST_F(SOAPEndToEnd, EchoedTextsReadBackEqual)
{
    const Answer a = post(*server, testDir() + "/envelopes/escaped-texts.xml");
    ASSERT_EQ(200, a.status) << a.body;
    Answers answers;
    // The addresses and identifiers sent are not URIs, so the reply's echo
    // of them cannot match the schema's URI types: well-formedness and the
    // prefixes are checked.
    answers.keep("escaped", a.body, false);
    EXPECT_EQ("", answers.problems());
    wxn_test::ScratchDir scratch;
    const std::string file = scratch.path() + "/answer.xml";
    cimomtest::writeFile(file, a.body);
    const std::string script =
        "import sys\nfrom lxml import etree\n"
        "ns = {'wsa': 'http://schemas.xmlsoap.org/ws/2004/08/addressing'}\n"
        "doc = etree.parse(sys.argv[1])\n"
        "for name in ('To', 'Action', 'RelatesTo'):\n"
        "    sys.stdout.buffer.write(doc.findtext('.//wsa:' + name, namespaces=ns).encode()"
        " + b'\\n')\n";
    const std::string got =
        servertest::run(std::string(Python) + " -c " + quoted(script) + " " + quoted(file));
    EXPECT_EQ(
        "http://h/a?x=1&y=<2>\"]]>é€\n"
        "urn:act&<\"]]>ünïResponse\n"
        "uuid:m&<\"]]>日本\n",
        got);
}

TEST_F(SOAPEndToEnd, BodyLimitsAndFraming)
{
    const std::string get = envelope("get");
    // Refused from its head: no body byte is ever sent.
    const std::string tooLarge =
        exchange(server->port, head("Content-Length: 52428801\r\n"), false);
    EXPECT_EQ("HTTP/1.1 413 Request Entity Too Large", statusLine(tooLarge)) << tooLarge;
    const std::string shortBody =
        exchange(server->port, head("Content-Length: 2000\r\n") + get.substr(0, 100), true);
    EXPECT_EQ("HTTP/1.1 400 Bad Request", statusLine(shortBody)) << shortBody;
    const std::string noLength = exchange(server->port, head(""), false);
    EXPECT_EQ("HTTP/1.1 400 Bad Request", statusLine(noLength)) << noLength;

    const std::string reassembled =
        exchange(server->port, head("Transfer-Encoding: chunked\r\n") + chunked(get, 0x1a), false);
    EXPECT_EQ("HTTP/1.1 200 OK", statusLine(reassembled)) << reassembled;
    EXPECT_TRUE(contains(reassembled, "uuid:00000000-1111-4222-8333-444444444444")) << reassembled;

    // Behind a chunked request with extensions and a trailer, on one kept
    // connection, a second request starts at its first byte.
    const std::string second = envelope("get-w3c-addressing");
    const std::string both =
        exchange(server->port,
                 head("Transfer-Encoding: chunked\r\n", true) + chunked(get, 7) +
                     head("Content-Length: " + std::to_string(second.size()) + "\r\n") + second,
                 false);
    const size_t first = both.find("uuid:00000000-1111-4222-8333-444444444444");
    ASSERT_NE(std::string::npos, first) << both;
    EXPECT_NE(std::string::npos, both.find("<a:RelatesTo>uuid:w3c-1</a:RelatesTo>", first)) << both;

    // Not a SOAP content type: the SOAP adapter does not claim it.
    const Answer plain = post(*server, testDir() + "/envelopes/get.xml", "text/xml");
    EXPECT_NE(200, plain.status);
    EXPECT_FALSE(contains(plain.headers, "soap+xml")) << plain.headers;
    EXPECT_FALSE(contains(plain.body, "Envelope")) << plain.body;
}

// A DOCTYPE with an external entity or DTD, local or on a listener the test
// runs, and an entity bomb are XML errors: the listener sees no request and
// nothing of the files reaches an answer.
TEST_F(SOAPEndToEnd, DoctypesAndExternalEntitiesAreRefused)
{
    wxn_test::ScratchDir served;
    const std::string secret = "TOPSECRET-" + std::to_string(getpid());
    cimomtest::writeFile(served.path() + "/secret.txt", secret);
    cimomtest::writeFile(served.path() + "/evil.dtd", "<!ENTITY leak \"" + secret + "\">");
    const int listenerPort = servertest::freePort();
    const std::string listenerLog = served.path() + "/listener.log";
    const pid_t listener = fork();
    if (listener == 0) {
        // The test process blocks the signals its platform thread waits for.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (freopen(listenerLog.c_str(), "w", stderr) == nullptr ||
            freopen("/dev/null", "w", stdout) == nullptr)
            _exit(127);
        execl(Python, Python, "-m", "http.server", std::to_string(listenerPort).c_str(), "--bind",
              "127.0.0.1", "--directory", served.path().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(listener, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(listenerPort);
    // The listener answers before the cases run, so that silence means no request.
    bool up = cimomtest::waitUntil(
        [&] {
            return contains(servertest::run("curl -s --max-time 2 " + base + "/secret.txt"),
                            secret);
        },
        30);
    const std::string probe = wxn_test::readFile(listenerLog);

    const std::string open =
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><x:Get "
        "xmlns:x=\"urn:x\">";
    const std::string close = "</x:Get></s:Body></s:Envelope>";
    std::string bomb = "<!DOCTYPE s:Envelope [<!ENTITY a0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        bomb += "<!ENTITY a" + std::to_string(i) + " \"" + std::string("&a") +
                std::to_string(i - 1) + ";" + "&a" + std::to_string(i - 1) + ";&a" +
                std::to_string(i - 1) + ";&a" + std::to_string(i - 1) + ";\">";
    bomb += "]>";
    const struct {
        const char* name;
        std::string doctype;
        std::string content;
    } cases[] = {
        {"local file entity",
         "<!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"file://" + served.path() + "/secret.txt\">]>",
         "&x;"},
        {"URL entity", "<!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"" + base + "/secret.txt\">]>",
         "&x;"},
        {"URL DTD", "<!DOCTYPE s:Envelope SYSTEM \"" + base + "/evil.dtd\">", "&leak;"},
        {"parameter entity",
         "<!DOCTYPE s:Envelope [<!ENTITY % p SYSTEM \"" + base + "/evil.dtd\"> %p;]>", "&leak;"},
        {"internal DOCTYPE", "<!DOCTYPE s:Envelope [<!ENTITY y \"harmless\">]>", "&y;"},
        {"entity bomb", bomb, "&a9;"},
    };
    Answers answers;
    for (const auto& c : cases) {
        const Answer a = postText(*server, c.doctype + open + c.content + close);
        EXPECT_EQ(400, a.status) << c.name << "\n" << a.body;
        EXPECT_TRUE(contains(a.body, ":Sender</")) << c.name << "\n" << a.body;
        EXPECT_FALSE(contains(a.body, secret)) << c.name;
        EXPECT_FALSE(contains(a.body, "lollol")) << c.name;
        answers.keep("doctype", a.body);
    }
    EXPECT_EQ("", answers.problems());
    const std::string log = wxn_test::readFile(listenerLog);
    kill(listener, SIGTERM);
    waitpid(listener, nullptr, 0);
    ASSERT_TRUE(up) << "the listener did not start: " << log;
    EXPECT_EQ(probe, log) << "the server fetched from the listener";
    EXPECT_FALSE(contains(serverLog(server->dir()), secret));
}

// The input trace of every protocol masks credentials and cookies.
TEST_F(SOAPEndToEnd, TheInputTraceMasksCredentials)
{
    const std::string body = envelope("get");
    const std::string answer =
        exchange(server->port,
                 head("Authorization: Basic c2VjcmV0LXVzZXI6c2VjcmV0LXB3\r\n"
                      "Cookie: session=cookie-secret-value\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n") +
                     body,
                 false);
    EXPECT_EQ("HTTP/1.1 200 OK", statusLine(answer)) << answer;
    const std::string log = serverLog(server->dir());
    EXPECT_TRUE(contains(log, "Authorization: ********")) << log.substr(0, 4000);
    EXPECT_TRUE(contains(log, "Cookie: ********"));
    EXPECT_FALSE(contains(log, "c2VjcmV0LXVzZXI6c2VjcmV0LXB3"));
    EXPECT_FALSE(contains(log, "cookie-secret-value"));
}

// The checks above are not vacuous: each refuses an answer that breaks the
// rule it stands for, and passes its corrected form.
TEST(SOAPAnswerChecks, RefuseWhatTheStandardsRefuse)
{
    const std::string env = "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">";
    const std::string fault = "<s:Body><s:Fault><s:Code><s:Value>";
    const std::string reason =
        "</s:Value></s:Code><s:Reason><s:Text xml:lang=\"en-US\">r</s:Text>"
        "</s:Reason></s:Fault></s:Body></s:Envelope>";
    const struct {
        const char* name;
        std::string broken;
        std::string fixed;
    } cases[] = {
        {"fault code outside the five", env + fault + "s:Client" + reason,
         env + fault + "s:Sender" + reason},
        {"undeclared prefix in a code", env + fault + "x:Sender" + reason,
         env + fault + "s:Sender" + reason},
        {"undeclared subcode prefix",
         env + fault + "s:Sender</s:Value><s:Subcode><s:Value>w:X</s:Value></s:Subcode>" +
             reason.substr(std::string("</s:Value>").size()),
         env + fault + "s:Sender</s:Value><s:Subcode><s:Value>s:X</s:Value></s:Subcode>" +
             reason.substr(std::string("</s:Value>").size())},
        {"reason without language",
         env + fault + "s:Sender</s:Value></s:Code><s:Reason><s:Text>r</s:Text></s:Reason>" +
             "</s:Fault></s:Body></s:Envelope>",
         env + fault + "s:Sender" + reason},
        {"SOAP 1.1 faultcode prefix undeclared",
         "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><e:Fault>"
         "<faultcode>env:VersionMismatch</faultcode><faultstring>v</faultstring></e:Fault>"
         "</e:Body></e:Envelope>",
         "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><e:Fault>"
         "<faultcode>e:VersionMismatch</faultcode><faultstring>v</faultstring></e:Fault>"
         "</e:Body></e:Envelope>"},
        {"Body before Header", env + "<s:Body/><s:Header/></s:Envelope>",
         env + "<s:Header/><s:Body/></s:Envelope>"},
        {"addressing header not a URI",
         env + "<s:Header><a:To xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">a#b#c"
               "</a:To></s:Header><s:Body/></s:Envelope>",
         env + "<s:Header><a:To xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">a:b"
               "</a:To></s:Header><s:Body/></s:Envelope>"},
    };
    for (const auto& c : cases) {
        Answers broken, fixed;
        broken.keep("broken", c.broken);
        fixed.keep("fixed", c.fixed);
        EXPECT_NE("", broken.problems()) << c.name;
        EXPECT_EQ("", fixed.problems()) << c.name;
    }
}
