// The real program qumo with the CIM-XML adapter and the adapter's test
// provider, met by clients on the wire: request heads past the limits get
// 431 or 414 and field values holding NUL, CR or LF get 400; a CIMObject
// header naming another namespace, class or instance than the body, or
// naming an object on an intrinsic call, gets 400 "header-mismatch";
// a request holding no method call gets 400 "request-not-well-formed";
// every refusal reaches the client whole and the connection then closes in
// order, without a reset; an HTTPS client that closes logs no error; and a
// request still running when the server is told to stop does not keep it
// alive past ShutdownTimeout.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"

namespace {

using servertest::contains;
using servertest::quoted;
using servertest::Server;
using servertest::serverLog;

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

// A server with the adapter, the test provider, authentication off, an
// HTTP and an HTTPS port and the given ShutdownTimeout.
class ConnectionServer {
public:
    explicit ConnectionServer(int shutdownSeconds = 60)
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        servertest::Options options;
        options.httpsPort = httpsPort;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        const std::string qumo = _conf + "/QUMO_settings.xml";
        std::string settings = wxn_test::readFile(qumo);
        const std::string given = cimomtest::setting("ShutdownTimeout", "uint32", "60");
        settings.replace(settings.find(given), given.size(),
                         cimomtest::setting("ShutdownTimeout", "uint32",
                                            std::to_string(shutdownSeconds)));
        cimomtest::writeFile(qumo, settings);
        servertest::useBuiltPlugins(_conf, dir, "cimxml_adapter");
        cimomtest::writeFile(
            dir + "/prg/CxTestProvider_prg.xml",
            wxn_test::readFile(sourceDir() +
                               "/qumo-addons/ProtocolAdapters/CIMXMLAdapter/test/provider/"
                               "CxTestProvider_prg.xml"));
        _server.reset(new Server(_conf, dir));
        started = servertest::startedUp(*_server, dir);
    }

    std::string dir() const { return _scratch.path(); }
    std::string diagnostics() const { return _server->output() + serverLog(dir()); }
    Server& server() { return *_server; }

    int httpPort = 0;
    int httpsPort = 0;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<Server> _server;
};

const char NameSpacePath[] =
    "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cxtest\"/>"
    "</LOCALNAMESPACEPATH>";

std::string message(const std::string& call)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" "
           "DTDVERSION=\"2.0\"><MESSAGE ID=\"5\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>" +
           call + "</SIMPLEREQ></MESSAGE></CIM>";
}

std::string enumerateNamesOf(const std::string& className)
{
    return message("<IMETHODCALL NAME=\"EnumerateInstanceNames\">" + std::string(NameSpacePath) +
                   "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"" + className +
                   "\"/></IPARAMVALUE></IMETHODCALL>");
}

std::string resizeW1()
{
    return message("<METHODCALL NAME=\"Resize\"><LOCALINSTANCEPATH>" + std::string(NameSpacePath) +
                   "<INSTANCENAME CLASSNAME=\"CX_Widget\"><KEYBINDING NAME=\"Id\">"
                   "<KEYVALUE VALUETYPE=\"string\">w1</KEYVALUE></KEYBINDING></INSTANCENAME>"
                   "</LOCALINSTANCEPATH><PARAMVALUE NAME=\"NewSize\" PARAMTYPE=\"uint32\">"
                   "<VALUE>7</VALUE></PARAMVALUE></METHODCALL>");
}

// A whole CIM-XML POST, the last on its connection; cimObject is written
// as it stands.
std::string post(const std::string& method, const std::string& cimObject, const std::string& body,
                 const std::string& moreHeaders = "")
{
    return "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/xml; charset=\"utf-8\"\r\n"
           "CIMOperation: MethodCall\r\nCIMMethod: " +
           method + "\r\nCIMObject: " + cimObject + "\r\n" + moreHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The request without its "Connection: close".
std::string kept(std::string request)
{
    const std::string close = "Connection: close\r\n";
    return request.erase(request.find(close), close.size());
}

std::string get(const std::string& target, const std::string& fields)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields +
           "Connection: close\r\n\r\n";
}

// The head of an answer, to its empty line.
std::string headOf(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n\r\n") + 4);
}

TEST(CIMXMLConnectionEndToEnd, HeadsPastTheLimitsAndBadFieldsAreAnsweredThenClosedInOrder)
{
    ConnectionServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    std::string manyFields;
    for (int i = 0; i < 10000; ++i)
        manyFields += "X-Field-" + std::to_string(i) + ": v\r\n";
    // Within the allowance of characters, past that of fields.
    std::string tinyFields;
    for (int i = 0; i < 5000; ++i)
        tinyFields += "X" + std::to_string(i) + ":\r\n";
    const struct {
        const char* what;
        std::string request;
        const char* statusLine;
    } rows[] = {
        {"a plain request", get("/hello.txt", ""), "HTTP/1.1 200 OK"},
        {"a field of 1 MiB", get("/hello.txt", "X-Big: " + std::string(1 << 20, 'a') + "\r\n"),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"10,000 fields", get("/hello.txt", manyFields),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"5,000 tiny fields", get("/hello.txt", tinyFields),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a target of 1 MiB", get("/" + std::string(1 << 20, 'a'), ""),
         "HTTP/1.1 414 URI Too Long"},
        {"a NUL in a value", get("/hello.txt", std::string("X-A: a\0b\r\n", 10)),
         "HTTP/1.1 400 Bad Request"},
        {"a CR in a value", get("/hello.txt", "X-A: a\rb\r\n"), "HTTP/1.1 400 Bad Request"},
        {"an LF in a value", get("/hello.txt", "X-A: a\nb\r\n"), "HTTP/1.1 400 Bad Request"},
        {"a bare LF line end", get("/hello.txt", "X-A: ab\n"), "HTTP/1.1 200 OK"},
    };
    for (const auto& row : rows) {
        const rawclient::Exchange e = rawclient::exchange(server.httpPort, row.request);
        ASSERT_TRUE(e.connected) << row.what;
        EXPECT_EQ(row.statusLine, e.statusLine()) << row.what << "\n" << e.received.substr(0, 300);
        EXPECT_TRUE(e.ended) << row.what;
        EXPECT_FALSE(e.reset) << row.what << ": the connection was reset";
        if (std::string(row.statusLine) == "HTTP/1.1 200 OK") {
            EXPECT_EQ("hello from qumo\n", e.received.substr(e.received.find("\r\n\r\n") + 4))
                << row.what;
        } else {
            EXPECT_EQ(std::string(row.statusLine) +
                          "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
                      e.received)
                << row.what;
        }
    }
    // The server goes on serving.
    EXPECT_EQ("hello from qumo\n",
              servertest::curl("http://127.0.0.1:" + std::to_string(server.httpPort) +
                               "/hello.txt")
                  .body);
    EXPECT_EQ(4, server.server().terminate()) << server.diagnostics();
}

TEST(CIMXMLConnectionEndToEnd, CIMObjectMustNameTheNamespaceAndTheObjectOfTheBody)
{
    ConnectionServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string names = enumerateNamesOf("CX_Gadget");
    const std::string resize = resizeW1();
    const struct {
        const char* what;
        std::string request;
        bool served;
    } rows[] = {
        {"intrinsic, encoded", post("EnumerateInstanceNames", "root%2Fcxtest", names), true},
        {"intrinsic, plain", post("EnumerateInstanceNames", "root/cxtest", names), true},
        {"intrinsic, other case", post("EnumerateInstanceNames", "Root/CxTest", names), true},
        {"intrinsic, other namespace", post("EnumerateInstanceNames", "root/other", names), false},
        {"intrinsic, other namespace encoded",
         post("EnumerateInstanceNames", "root%2Fother", names), false},
        {"intrinsic, a longer namespace", post("EnumerateInstanceNames", "root/cxtest/x", names),
         false},
        {"intrinsic, an encoded NUL", post("EnumerateInstanceNames", "root/cxtest%00", names),
         false},
        // The header of an intrinsic call is the namespace alone.
        {"intrinsic, a class after the namespace",
         post("EnumerateInstanceNames", "root/cxtest:CX_Gadget", names), false},
        {"intrinsic, an encoded class after the namespace",
         post("EnumerateInstanceNames", "root%2Fcxtest%3ACX_Gadget", names), false},
        {"intrinsic, an empty class after the namespace",
         post("EnumerateInstanceNames", "root/cxtest:", names), false},
        {"extrinsic, encoded",
         post("Resize", "root%2Fcxtest%3ACX_Widget.Id%3D%22w1%22", resize), true},
        {"extrinsic, plain", post("Resize", "root/cxtest:CX_Widget.Id=\"w1\"", resize), true},
        {"extrinsic, other namespace",
         post("Resize", "root/other:CX_Widget.Id=\"w1\"", resize), false},
        {"extrinsic, key name in other case", post("Resize", "root/cxtest:CX_Widget.ID=\"w1\"", resize), true},
        {"extrinsic, other class", post("Resize", "root/cxtest:CX_Gadget.Id=\"w1\"", resize), false},
        {"extrinsic, other instance", post("Resize", "root/cxtest:CX_Widget.Id=\"w2\"", resize), false},
        // String key values are compared exactly: another letter case names
        // another instance.
        {"extrinsic, key value in other case", post("Resize", "root/cxtest:CX_Widget.Id=\"W1\"", resize), false},
        {"extrinsic, other key", post("Resize", "root/cxtest:CX_Widget.Name=\"w1\"", resize), false},
        {"extrinsic, a key too many",
         post("Resize", "root/cxtest:CX_Widget.Id=\"w1\",Name=\"w1\"", resize), false},
    };
    for (const auto& row : rows) {
        const rawclient::Exchange e = rawclient::exchange(server.httpPort, row.request);
        ASSERT_TRUE(e.connected) << row.what;
        EXPECT_TRUE(e.ended) << row.what;
        EXPECT_FALSE(e.reset) << row.what << ": the connection was reset";
        const std::string head = headOf(e.received);
        if (row.served) {
            EXPECT_EQ("HTTP/1.1 200 OK", e.statusLine()) << row.what << "\n" << e.received;
            EXPECT_TRUE(contains(e.received, "</CIM>")) << row.what;
            EXPECT_FALSE(contains(e.received, "<ERROR")) << row.what << "\n" << e.received;
        } else {
            EXPECT_EQ("HTTP/1.1 400 Bad Request", e.statusLine()) << row.what << "\n" << head;
            EXPECT_TRUE(contains(head, "\r\nCIMError: header-mismatch\r\n")) << row.what << head;
            EXPECT_TRUE(contains(head, "\r\nContent-Length: 0\r\n")) << row.what << head;
            EXPECT_EQ(head, e.received) << row.what;
        }
    }
    // A NUL written into the header itself is refused by the HTTP layer.
    const rawclient::Exchange nul = rawclient::exchange(
        server.httpPort,
        post("EnumerateInstanceNames", std::string("root/cxtest\0x", 13), names));
    EXPECT_EQ("HTTP/1.1 400 Bad Request", nul.statusLine()) << nul.received;
    EXPECT_FALSE(nul.reset);
    EXPECT_EQ(4, server.server().terminate()) << server.diagnostics();
}

TEST(CIMXMLConnectionEndToEnd, RefusedOperationsCloseInOrderAfterTheirAnswer)
{
    ConnectionServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "<VALUE.ARRAY>";
    const std::string overDeep = message("<IMETHODCALL NAME=\"EnumerateInstanceNames\">" +
                                         std::string(NameSpacePath) +
                                         "<IPARAMVALUE NAME=\"ClassName\">" + deep +
                                         "</IPARAMVALUE></IMETHODCALL>");
    const struct {
        const char* what;
        std::string request;
        const char* statusLine;
        const char* cimError;  // nullptr: no CIMError header
    } rows[] = {
        {"an operation without a body",
         "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/xml\r\n"
         "CIMOperation: MethodCall\r\nCIMMethod: EnumerateInstanceNames\r\n"
         "CIMObject: root%2Fcxtest\r\n\r\n",
         "HTTP/1.1 400 Bad Request", nullptr},
        {"an over-deep body on a kept connection",
         kept(post("EnumerateInstanceNames", "root%2Fcxtest", overDeep)),
         "HTTP/1.1 400 Bad Request", "request-not-well-formed"},
        // A request that holds no call asks for nothing.
        {"a SIMPLEREQ without a method call",
         post("EnumerateInstanceNames", "root%2Fcxtest", message("")), "HTTP/1.1 400 Bad Request",
         "request-not-well-formed"},
        {"a message without a request",
         post("EnumerateInstanceNames", "root%2Fcxtest",
              "<?xml version=\"1.0\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"5\" "
              "PROTOCOLVERSION=\"1.0\"></MESSAGE></CIM>"),
         "HTTP/1.1 400 Bad Request", "request-not-well-formed"},
        // The body after an ambiguous head stays unread.
        {"two lengths and a body left unread",
         post("EnumerateInstanceNames", "root%2Fcxtest", std::string(200000, 'x'),
              "Content-Length: 7\r\n"),
         "HTTP/1.1 400 Bad Request", nullptr},
    };
    for (const auto& row : rows) {
        const rawclient::Exchange e = rawclient::exchange(server.httpPort, row.request);
        ASSERT_TRUE(e.connected) << row.what;
        EXPECT_EQ(row.statusLine, e.statusLine()) << row.what << "\n" << e.received;
        const std::string head = headOf(e.received);
        EXPECT_EQ(head, e.received) << row.what;
        EXPECT_TRUE(contains(head, "\r\nContent-Length: 0\r\n")) << row.what << head;
        EXPECT_EQ(row.cimError != nullptr,
                  contains(head, std::string("\r\nCIMError: ") +
                                     (row.cimError != nullptr ? row.cimError : "") + "\r\n"))
            << row.what << "\n"
            << head;
        EXPECT_TRUE(e.ended) << row.what;
        EXPECT_FALSE(e.reset) << row.what << ": the connection was reset";
    }
    EXPECT_EQ(4, server.server().terminate()) << server.diagnostics();
}

TEST(CIMXMLConnectionEndToEnd, HttpsClientsThatCloseLogNoError)
{
    ConnectionServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string url = "https://127.0.0.1:" + std::to_string(server.httpsPort) + "/hello.txt";
    for (int i = 0; i < 3; ++i) {
        const servertest::Reply r = servertest::curl(url);
        ASSERT_EQ(200, r.status) << r.headers << server.diagnostics();
        EXPECT_EQ("hello from qumo\n", r.body);
    }
    int status = -1;
    const std::string handshake = servertest::tlsHandshake(server.httpsPort, "", &status);
    EXPECT_TRUE(contains(handshake, "CONNECTION ESTABLISHED")) << handshake;
    EXPECT_EQ(4, server.server().terminate()) << server.diagnostics();
    // Every line that tells of a shutdown of a connection is a trace line
    // ("-E-" marks an error).
    const std::string logs =
        serverLog(server.dir()) + wxn_test::readFile(server.dir() + "/logs/securitylog.txt");
    size_t lines = 0;
    for (size_t at = logs.find("Ignoring exception thrown: shutdown"); at != std::string::npos;
         at = logs.find("Ignoring exception thrown: shutdown", at + 1)) {
        const size_t begin = logs.rfind('\n', at) + 1;
        const std::string line = logs.substr(begin, logs.find('\n', at) - begin);
        EXPECT_TRUE(contains(line, "-T- ")) << line;
        ++lines;
    }
    std::cout << lines << " shutdown lines, all at trace" << std::endl;
}

TEST(CIMXMLConnectionEndToEnd, ARequestRunningAtShutdownIsAbandonedAfterShutdownTimeout)
{
    const int shutdownSeconds = 4;
    ConnectionServer server(shutdownSeconds);
    ASSERT_TRUE(server.started) << server.diagnostics();
    // The provider takes a minute over the names of CX_Slow.
    const int fd = rawclient::connectTo(server.httpPort);
    ASSERT_GE(fd, 0);
    rawclient::sendAll(fd, post("EnumerateInstanceNames", "root%2Fcxtest",
                                enumerateNamesOf("CX_Slow")));
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return contains(serverLog(server.dir()), "Processing EnumerateInstanceNames"); },
        30))
        << server.diagnostics();

    const auto signalled = std::chrono::steady_clock::now();
    server.server().signalTerm();
    rawclient::Exchange e;
    rawclient::receiveToEnd(fd, e, 30);
    ::close(fd);
    const int code = server.server().ended();
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::steady_clock::now() - signalled)
                                  .count();
    EXPECT_TRUE(e.ended) << "the request's connection stayed open";
    EXPECT_FALSE(server.server().running());
    EXPECT_EQ(4, code) << server.diagnostics();
    EXPECT_LE(seconds, shutdownSeconds + 6) << server.diagnostics();
    const std::string log = serverLog(server.dir());
    EXPECT_TRUE(contains(log, "Shutdown waiting for requests to clear.")) << log;
    EXPECT_TRUE(contains(log, "abandoning them")) << log;
    // The wait ends before the registry gives up on the shutdown, so the
    // providers are still shut down.
    EXPECT_TRUE(contains(log, "Shutdown destroying CIMOM")) << log;
}

}  // namespace
