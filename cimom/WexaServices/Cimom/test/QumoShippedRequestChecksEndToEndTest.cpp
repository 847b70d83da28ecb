// The real program qumo on the configuration shipped in config/ and its
// shipped providers, met by a raw client and curl as the administrator:
// an intrinsic CIM-XML call whose CIMObject header names a class after the
// namespace is a header mismatch, and so is a method call's header that
// names another class or another instance than its body; a refused REST HEAD request is answered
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

// A method call's CIMObject header names the class or the instance of its
// body, as pywbem writes it (keys in any order, names in any case, values
// quoted, "+" a character of the value, percent-escapes decoded), or the
// class or the namespace alone; one that names another class, another instance or keys of
// a class call is refused before any provider is asked.
TEST_F(QumoShippedRequestChecks, AMethodCallsCIMObjectNamesTheObjectOfItsBody)
{
    const auto key = [](const char* name, const char* value) {
        return std::string("<KEYBINDING NAME=\"") + name + "\"><KEYVALUE VALUETYPE=\"string\">" + value +
               "</KEYVALUE></KEYBINDING>";
    };
    const std::string volume =
        "<LOCALINSTANCEPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"vantor\"/>"
        "</LOCALNAMESPACEPATH><INSTANCENAME CLASSNAME=\"Corv_StorageVolume\">" +
        key("CreationClassName", "Corv_StorageVolume") + key("DeviceID", "0A01") +
        key("SystemCreationClassName", "Corv_StorageSystem") + key("SystemName", "CORVANTA-+-000290017351") +
        "</INSTANCENAME></LOCALINSTANCEPATH>";
    const std::string volumeClass =
        "<LOCALCLASSPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"vantor\"/>"
        "</LOCALNAMESPACEPATH><CLASSNAME NAME=\"Corv_StorageVolume\"/></LOCALCLASSPATH>";
    const auto call = [](const std::string& target) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
               "<MESSAGE ID=\"89\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><METHODCALL NAME=\"NoSuchMethod\">" +
               target + "</METHODCALL></SIMPLEREQ></MESSAGE></CIM>";
    };
    const std::string keys = "CreationClassName=\"Corv_StorageVolume\",DeviceID=\"0A01\","
                             "SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"CORVANTA-+-000290017351\"";
    const struct {
        const char* what;
        std::string body;
        std::string cimObject;
        bool served;
    } rows[] = {
        {"the instance", call(volume), "root/vantor:Corv_StorageVolume." + keys, true},
        {"the instance, encoded", call(volume),
         "root%2Fvantor%3ACorv_StorageVolume.CreationClassName%3D%22Corv_StorageVolume%22%2CDeviceID%3D%220A01%22"
         "%2CSystemCreationClassName%3D%22Corv_StorageSystem%22%2CSystemName%3D%22CORVANTA-%2B-000290017351%22",
         true},
        {"keys in another order and case", call(volume),
         "root/vantor:corv_storagevolume.systemname=\"CORVANTA-+-000290017351\",DEVICEID=\"0A01\","
         "SystemCreationClassName=\"Corv_StorageSystem\",CreationClassName=\"Corv_StorageVolume\"",
         true},
        // The array's volumes have no class methods: the class is not found.
        {"the class", call(volumeClass), "root/vantor:Corv_StorageVolume", true},
        // The namespace alone, as some clients write it for any call.
        {"the namespace alone", call(volume), "root/vantor", true},
        {"another class", call(volume), "root/vantor:Corv_StoragePool." + keys, false},
        {"another instance", call(volume),
         "root/vantor:Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"0A02\","
         "SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"CORVANTA-+-000290017351\"",
         false},
        {"a key short", call(volume),
         "root/vantor:Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"0A01\","
         "SystemCreationClassName=\"Corv_StorageSystem\"",
         false},
        // The class alone, as some clients write it for an instance.
        {"the class of an instance call", call(volume), "root/vantor:Corv_StorageVolume", true},
        {"an instance of a class call", call(volumeClass), "root/vantor:Corv_StorageVolume." + keys, false},
        {"a value not closed", call(volume), "root/vantor:Corv_StorageVolume.DeviceID=\"0A01", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string request =
            "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            "Content-Type: application/xml; charset=\"utf-8\"\r\nAuthorization: Basic " +
            basic + "\r\nCIMOperation: MethodCall\r\nCIMMethod: NoSuchMethod\r\nCIMObject: " + row.cimObject +
            "\r\nContent-Length: " + std::to_string(row.body.size()) + "\r\n\r\n" + row.body;
        const rawclient::Exchange e = rawclient::exchange(server->httpPort, request);
        ASSERT_TRUE(e.connected);
        EXPECT_TRUE(e.ended);
        EXPECT_FALSE(e.reset);
        const std::string head = headOf(e.received);
        if (row.served) {
            // The body reached the array, which knows no such method.
            EXPECT_EQ("HTTP/1.1 200 OK", e.statusLine()) << e.received;
            EXPECT_TRUE(contains(e.received, std::string("<METHODRESPONSE NAME=\"NoSuchMethod\"><ERROR CODE=\"") +
                                                 (row.body == call(volume) ? "17" : "6") + "\""))
                << e.received;
            continue;
        }
        EXPECT_EQ("HTTP/1.1 400 Bad Request", e.statusLine()) << e.received;
        EXPECT_TRUE(contains(head, "\r\nCIMError: header-mismatch\r\n")) << head;
        EXPECT_TRUE(contains(head, "\r\nQumoErrorDetail: CIMObject value ")) << head;
        EXPECT_EQ(head, e.received);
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
