// The real program qumo on the configuration shipped in config/ and its
// shipped providers, met by a raw client and curl as the administrator:
// an intrinsic CIM-XML call whose CIMObject header names a class after the
// namespace is a header mismatch; a refused REST HEAD request is answered
// with its head alone; a REST write whose JSON or Atom body is not UTF-8
// is refused with 400, its answer UTF-8, and the repository's instances
// stay as they were.
#include <memory>
#include <string>

#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace
{

using servertest::contains;
using servertest::ShippedServerTest;

const char RepositoryPath[] = "/qumo/tavra/root/vantor/qumo/types/QUMO_Repository/instances";
const char RepositoryUri[] = "http://schemas.qumo.org/tavra/qumo/root/vantor/qumo/QUMO_Repository";

class QumoShippedRequestChecks : public ShippedServerTest
{
protected:
    void SetUp() override
    {
        ShippedServerTest::SetUp();
        if (HasFatalFailure())
            return;
        basic = server->basicCredentials();
        ASSERT_FALSE(basic.empty());
    }
    std::string basic;
};

// The head of an answer, to its empty line.
std::string headOf(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n\r\n") + 4);
}

std::string enumerateRepositoryNames()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
           "<MESSAGE ID=\"88\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>"
           "<IMETHODCALL NAME=\"EnumerateInstanceNames\"><LOCALNAMESPACEPATH><NAMESPACE "
           "NAME=\"root\"/>"
           "<NAMESPACE NAME=\"vantor\"/><NAMESPACE NAME=\"qumo\"/></LOCALNAMESPACEPATH>"
           "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"QUMO_Repository\"/></IPARAMVALUE>"
           "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
}

TEST_F(QumoShippedRequestChecks, AnIntrinsicCallsCIMObjectIsTheNamespaceAlone)
{
    const std::string body = enumerateRepositoryNames();
    const struct {
        const char* cimObject;
        bool served;
    } rows[] = {
        {"root%2Fvantor%2Fqumo", true},
        {"root/vantor/qumo", true},
        {"root/vantor/qumo:QUMO_Repository", false},
        {"root%2Fvantor%2Fqumo%3AQUMO_Repository", false},
        {"root/vantor/qumo:QUMO_Repository.serviceID=\"QUMO Repository Provider\"", false},
        {"root/vantor", false},
    };
    for (const auto& row : rows) {
        const std::string request =
            "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            "Content-Type: application/xml; charset=\"utf-8\"\r\nAuthorization: Basic " +
            basic +
            "\r\nCIMOperation: MethodCall\r\nCIMMethod: EnumerateInstanceNames\r\nCIMObject: " +
            row.cimObject + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
            body;
        const rawclient::Exchange e = rawclient::exchange(server->httpPort, request);
        ASSERT_TRUE(e.connected) << row.cimObject;
        EXPECT_TRUE(e.ended) << row.cimObject;
        EXPECT_FALSE(e.reset) << row.cimObject;
        if (row.served) {
            EXPECT_EQ("HTTP/1.1 200 OK", e.statusLine()) << row.cimObject << "\n" << e.received;
            EXPECT_TRUE(contains(e.received, "<KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">"
                                             "QUMO Repository Provider</KEYVALUE>"))
                << row.cimObject << "\n"
                << e.received;
            continue;
        }
        const std::string head = headOf(e.received);
        EXPECT_EQ("HTTP/1.1 400 Bad Request", e.statusLine()) << row.cimObject << "\n"
                                                              << e.received;
        EXPECT_TRUE(contains(head, "\r\nCIMError: header-mismatch\r\n")) << row.cimObject << "\n"
                                                                         << head;
        EXPECT_TRUE(contains(head, "\r\nContent-Length: 0\r\n")) << row.cimObject << "\n" << head;
        EXPECT_EQ(head, e.received) << row.cimObject;
    }
}

// A REST HEAD request is answered as its GET is, with the head alone.
TEST_F(QumoShippedRequestChecks, ARestHeadRequestIsAnsweredWithItsHeadAlone)
{
    const struct {
        std::string target;
        const char* accept;
        bool credentials;
        const char* statusLine;
    } rows[] = {
        {RepositoryPath, "application/atom+xml", true, "HTTP/1.1 200 OK"},
        {RepositoryPath, "application/json", true, "HTTP/1.1 200 OK"},
        {"/qumo/tavra/root/vantor/qumo/instances/QUMO_Repository/serviceID::x", "application/json",
         true, "HTTP/1.1 404 Not Found"},
        {"/qumo/tavra/root/nowhere/types/QUMO_Repository", "application/atom+xml", true,
         "HTTP/1.1 404 Not Found"},
        {"/qumo/tavra/root/vantor/qumo/things", "application/atom+xml", true, "HTTP/1.1 400 Bad Request"},
        {RepositoryPath, "application/json", false, "HTTP/1.1 401 Authorization Required"},
    };
    for (const auto& row : rows) {
        const std::string request =
            "HEAD " + row.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: " + row.accept +
            "\r\n" + (row.credentials ? "Authorization: Basic " + basic + "\r\n" : "") +
            "Connection: close\r\n\r\n";
        const std::string what = row.target + " " + row.accept;
        const rawclient::Exchange e = rawclient::exchange(server->httpPort, request);
        ASSERT_TRUE(e.connected) << what;
        EXPECT_EQ(row.statusLine, e.statusLine()) << what << "\n" << e.received;
        EXPECT_EQ(headOf(e.received), e.received) << what << ": a body follows the head";
        EXPECT_FALSE(contains(e.received, "Transfer-encoding")) << what << "\n" << e.received;
        EXPECT_TRUE(e.ended) << what;
        EXPECT_FALSE(e.reset) << what;
    }
}

TEST_F(QumoShippedRequestChecks, RestWritesWhoseBodiesAreNotUtf8AreRefused)
{
    const std::string names = enumerateRepositoryNames();
    const auto repositoryNames = [&] {
        const std::string request =
            "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            "Content-Type: application/xml; charset=\"utf-8\"\r\nAuthorization: Basic " +
            basic +
            "\r\nCIMOperation: MethodCall\r\nCIMMethod: EnumerateInstanceNames\r\n"
            "CIMObject: root%2Fvantor%2Fqumo\r\nContent-Length: " +
            std::to_string(names.size()) + "\r\n\r\n" + names;
        const rawclient::Exchange e = rawclient::exchange(server->httpPort, request);
        return e.received.substr(e.received.find("\r\n\r\n") + 4);
    };
    const std::string before = repositoryNames();
    ASSERT_TRUE(contains(before, "QUMO Repository Provider")) << before;
    const struct {
        const char* what;
        const char* bytes;
    } sequences[] = {
        {"lone continuation", "\x80"}, {"overlong", "\xC0\xAF"},
        {"surrogate", "\xED\xA0\x80"}, {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"truncated", "\xE2\x82"},
    };
    int n = 0;
    for (const auto& bad : sequences) {
        const std::string id = std::string("bad") + bad.bytes + "id";
        const struct {
            const char* contentType;
            std::string body;
            const char* refusal;
        } writes[] = {
            {"application/json",
             std::string("{\"content\":{\"@type\":\"") + RepositoryUri + "\",\"serviceID\":\"" +
                 id + "\"}}",
             "Invalid UTF-8 byte sequence"},
            {"application/atom+xml",
             std::string("<atom:entry xmlns:atom='http://www.w3.org/2005/Atom'><atom:content "
                         "type='application/xml'>"
                         "<q:QUMO_Repository xmlns:q='") +
                 RepositoryUri + "'><q:serviceID>" + id +
                 "</q:serviceID></q:QUMO_Repository></atom:content></atom:entry>",
             "Fatal at input XML"},
        };
        for (const auto& w : writes) {
            const std::string what = std::string(bad.what) + " " + w.contentType;
            const std::string file = server->run + "/write" + std::to_string(++n);
            cimomtest::writeFile(file + ".in", w.body);
            const int status =
                atoi(servertest::run(
                         "timeout 60 curl -s --max-time 30 -u " +
                         servertest::quoted("admin:" + server->password) + " -H " +
                         servertest::quoted(std::string("Content-Type: ") + w.contentType) +
                         " -H " + servertest::quoted(std::string("Accept: ") + w.contentType) +
                         " --data-binary @" + servertest::quoted(file + ".in") + " -o " +
                         servertest::quoted(file + ".out") + " -w '%{http_code}' " +
                         servertest::quoted(server->origin(false) + RepositoryPath))
                         .c_str());
            const std::string answer = wxn_test::readFile(file + ".out");
            EXPECT_EQ(400, status) << what << "\n" << answer;
            EXPECT_TRUE(contains(answer, w.refusal)) << what << "\n" << answer;
            EXPECT_EQ("", servertest::run("iconv -f UTF-8 -t UTF-8 " +
                                          servertest::quoted(file + ".out") +
                                          " >/dev/null 2>&1 || echo not UTF-8"))
                << what << "\n"
                << answer;
        }
    }
    EXPECT_EQ(before, repositoryNames());
}

} // namespace
