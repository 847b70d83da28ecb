// The real program qumo on the configuration shipped in config/ (made into
// a run directory by scripts/make-run-config) and its shipped providers,
// met by clients that hold a large body back until the server says
// "100 Continue" (curl and the libcurl-based clients do so for bodies over
// 1 MiB). Over HTTP and HTTPS, a 2 MB CIM-XML, WS-Management and REST
// request and a form post to a web page of the administrator get the
// interim answer and then the same final answer as the request without
// the padding; a client without credentials gets 401, and a form past the
// pages' limit 413, without the interim answer. A raw client sees the
// interim answer before it has sent a byte of its body, and a refused one
// sees its answer and the close without ever sending its body.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>

#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace
{

using servertest::contains;
using servertest::serverLog;
using servertest::ShippedServer;
using servertest::ShippedServerTest;

const char Interim[] = "HTTP/1.1 100 Continue\r\n\r\n";
const size_t Padding = 2 * 1024 * 1024;

// One request of each adapter and of a web provider that reads its body:
// its target, its head fields, its body around the padding (blank lines
// where the body's format allows them) and how much padding it gets.
struct Call {
    const char* adapter;
    const char* target;
    std::vector<std::string> fields;
    std::string before;
    std::string after;
    int status;
    const char* answers; // what the answer holds
    size_t padding;
    char pad;
    bool same; // the answer is the same whatever the padding

    std::string body(size_t length) const { return before + std::string(length, pad) + after; }
    std::string padded() const { return body(padding); }
};

// The web pages take forms far smaller than the adapters' bodies.
const size_t FormPadding = 20000;

std::vector<Call> calls()
{
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    return {
        {"CIM-XML",
         "/cimom",
         {"Content-Type: application/xml; charset=\"utf-8\"", "CIMOperation: MethodCall",
          "CIMMethod: EnumerateInstanceNames", "CIMObject: root%2Fvantor%2Fqumo"},
         xml,
         "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"87\" PROTOCOLVERSION=\"1.0\">"
         "<SIMPLEREQ><IMETHODCALL NAME=\"EnumerateInstanceNames\"><LOCALNAMESPACEPATH>"
         "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"vantor\"/><NAMESPACE NAME=\"qumo\"/>"
         "</LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"ClassName\"><CLASSNAME "
         "NAME=\"QUMO_Repository\"/>"
         "</IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>",
         200,
         "<KEYBINDING NAME=\"serviceID\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">QUMO "
         "Repository Provider"
         "</KEYVALUE></KEYBINDING>",
         Padding,
         '\n',
         true},
        {"WS-Management",
         "/wsman",
         {"Content-Type: application/soap+xml;charset=UTF-8"},
         xml,
         "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
         "xmlns:wsmid=\"http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd\">"
         "<s:Header/><s:Body><wsmid:Identify/></s:Body></s:Envelope>",
         200,
         "<wsmid:ProtocolVersion>http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd</"
         "wsmid:ProtocolVersion>",
         Padding,
         '\n',
         true},
        // A create whose body names no content: refused once it is read.
        {"REST",
         "/qumo/tavra/root/vantor/qumo/types/QUMO_Repository/instances",
         {"Content-Type: application/json", "Accept: application/json"},
         "{",
         "\"nothing\":1}",
         400,
         "property not found on root json object",
         Padding,
         '\n',
         true},
        // The memory figures of the page change from one answer to the next.
        {"web provider",
         "/resourceusage",
         {"Content-Type: application/x-www-form-urlencoded"},
         "x=",
         "",
         200,
         "<html>",
         FormPadding,
         'a',
         false},
    };
}

struct CurlResult {
    int status = 0;
    std::string body;
    std::string verbose; // curl -v's account of the exchange
};

CurlResult curlPost(const ShippedServer& server, bool https, const Call& call, size_t padding,
                    bool credentials, bool expect)
{
    static int count = 0;
    const std::string base = server.run + "/curl" + std::to_string(++count);
    cimomtest::writeFile(base + ".in", call.body(padding));
    std::string command = "timeout 60 curl -v -s -k --max-time 30 -X POST --data-binary @" +
                          servertest::quoted(base + ".in") + " -o " +
                          servertest::quoted(base + ".out") + " -w '%{http_code}'";
    if (credentials)
        command += " -u " + servertest::quoted("admin:" + server.password);
    // curl asks by itself past 1 MiB; the field makes that explicit, and
    // an empty one keeps it from asking.
    command += " -H " + servertest::quoted(expect ? "Expect: 100-continue" : "Expect:");
    for (const std::string& field : call.fields)
        command += " -H " + servertest::quoted(field);
    command += " " + servertest::quoted(server.origin(https) + call.target) + " 2>" +
               servertest::quoted(base + ".err");
    CurlResult r;
    r.status = atoi(servertest::run(command).c_str());
    r.body = wxn_test::readFile(base + ".out");
    r.verbose = wxn_test::readFile(base + ".err");
    return r;
}

// A REST error document names the time it was made; the rest is compared.
std::string withoutTime(const std::string& body)
{
    static const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
    return std::regex_replace(body, time, "@");
}

class QumoExpectContinue : public ShippedServerTest
{
};

TEST_F(QumoExpectContinue, CurlHearsTheInterimAnswerOnEveryAdapterOverHttpAndHttps)
{
    for (const bool https : {false, true}) {
        for (const Call& call : calls()) {
            const std::string what =
                std::string(call.adapter) + (https ? " over HTTPS" : " over HTTP");
            const CurlResult plain = curlPost(*server, https, call, 0, true, false);
            ASSERT_EQ(call.status, plain.status) << what << "\n" << plain.verbose << plain.body;
            EXPECT_TRUE(contains(plain.body, call.answers)) << what << "\n" << plain.body;
            const CurlResult large = curlPost(*server, https, call, call.padding, true, true);
            EXPECT_EQ(call.status, large.status) << what << "\n" << large.verbose;
            EXPECT_TRUE(contains(large.verbose, "< HTTP/1.1 100 Continue")) << what << "\n"
                                                                            << large.verbose;
            EXPECT_TRUE(contains(large.body, call.answers)) << what << "\n" << large.body;
            if (call.same) {
                EXPECT_EQ(withoutTime(plain.body), withoutTime(large.body)) << what;
            }
            EXPECT_FALSE(contains(plain.verbose, "100 Continue")) << what << ": asked for nothing";

            // Without credentials: refused before the body, which is never
            // asked for.
            const CurlResult refused = curlPost(*server, https, call, call.padding, false, true);
            EXPECT_EQ(401, refused.status) << what << "\n" << refused.verbose;
            EXPECT_FALSE(contains(refused.verbose, "100 Continue")) << what << "\n"
                                                                    << refused.verbose;
        }
        // A form past the pages' limit: refused by its length alone.
        const Call form = calls().back();
        const CurlResult tooLarge = curlPost(*server, https, form, Padding, true, true);
        EXPECT_EQ(413, tooLarge.status) << https << "\n" << tooLarge.verbose;
        EXPECT_FALSE(contains(tooLarge.verbose, "100 Continue")) << https << "\n"
                                                                 << tooLarge.verbose;
        EXPECT_EQ("", tooLarge.body) << https;
    }
}

// The head of a request for call, with its Content-Length and, when basic
// is not empty, its credentials.
std::string headOf(const Call& call, size_t length, const std::string& basic)
{
    std::string head =
        std::string("POST ") + call.target +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nConnection: close\r\n";
    for (const std::string& field : call.fields)
        head += field + "\r\n";
    if (!basic.empty())
        head += "Authorization: Basic " + basic + "\r\n";
    return head + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// What arrives until an empty line ends a head, or the server closes, or
// 30 s pass.
std::string receiveHead(int fd)
{
    std::string data;
    char c = 0;
    while (data.find("\r\n\r\n") == std::string::npos) {
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0 || ::recv(fd, &c, 1, 0) != 1)
            break;
        data += c;
    }
    return data;
}

TEST_F(QumoExpectContinue, TheInterimAnswerComesBeforeTheBodyAndNeverToARefusedClient)
{
    const std::string basic = server->basicCredentials();
    ASSERT_FALSE(basic.empty());
    for (const Call& call : calls()) {
        const std::string body = call.padded();
        const int fd = rawclient::connectTo(server->httpPort);
        ASSERT_GE(fd, 0) << call.adapter;
        rawclient::sendAll(fd, headOf(call, body.size(), basic));
        EXPECT_EQ(Interim, receiveHead(fd)) << call.adapter << "\n"
                                            << serverLog(server->run).substr(0, 2000);
        rawclient::sendAll(fd, body);
        rawclient::Exchange e;
        rawclient::receiveToEnd(fd, e, 30);
        ::close(fd);
        EXPECT_EQ(0u, e.received.find("HTTP/1.1 " + std::to_string(call.status) + " "))
            << call.adapter << "\n"
            << e.received.substr(0, 500);
        EXPECT_TRUE(e.ended) << call.adapter;
        EXPECT_FALSE(e.reset) << call.adapter;

        // No credentials: the 401 comes at once, says the connection ends,
        // and the connection ends without the body ever being sent.
        const rawclient::Exchange refused =
            rawclient::exchange(server->httpPort, headOf(call, body.size(), ""));
        EXPECT_EQ("HTTP/1.1 401 Authorization Required", refused.statusLine())
            << call.adapter << "\n"
            << refused.received;
        EXPECT_FALSE(contains(refused.received, "100 Continue")) << call.adapter << "\n"
                                                                 << refused.received;
        EXPECT_TRUE(contains(refused.received, "\r\nConnection: close\r\n")) << call.adapter << "\n"
                                                                             << refused.received;
        EXPECT_TRUE(contains(refused.received, "\r\nContent-Length: 0\r\n\r\n")) << call.adapter;
        EXPECT_EQ(refused.received.size(), refused.received.find("\r\n\r\n") + 4) << call.adapter;
        EXPECT_TRUE(refused.ended) << call.adapter;
        EXPECT_FALSE(refused.reset) << call.adapter;
    }
    // Past the pages' limit: 413 at once, without the interim answer.
    const Call form = calls().back();
    const rawclient::Exchange tooLarge =
        rawclient::exchange(server->httpPort, headOf(form, form.body(Padding).size(), basic));
    EXPECT_EQ("HTTP/1.1 413 Payload Too Large", tooLarge.statusLine()) << tooLarge.received;
    EXPECT_FALSE(contains(tooLarge.received, "100 Continue")) << tooLarge.received;
    EXPECT_EQ(tooLarge.received.size(), tooLarge.received.find("\r\n\r\n") + 4)
        << tooLarge.received;
    EXPECT_TRUE(tooLarge.ended);
    EXPECT_FALSE(tooLarge.reset);
}

} // namespace
