// The real program qumo on the configuration shipped in config/, with the
// simulated array: a REST HEAD of an instance, a feed and the type list is
// answered with the head of its GET and nothing after it, and a JSON
// string holding a character that a CIM string cannot carry over XML is
// refused naming its member, with nothing stored, as CIM-XML reads back; a
// write of a property a client may only read is refused, over REST and
// over CIM-XML, with the array's reason in words: no internal code of the
// object layer reaches the client; every error document carries the CIM
// status as its code and names the object as the client did, and an
// Accept header that takes nothing the protocol writes is answered 406.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"
#include "RawClientTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace {

using servertest::between;
using servertest::contains;

const char Vantor[] = "/qumo/tavra/root/vantor";
const char Json[] = "application/json";
const char Atom[] = "application/atom+xml";

struct Answer {
    int status = 0;
    std::string head;
    std::string body;
};

class TavraShipped : public servertest::ShippedServerTest {
protected:
    // One request as the administrator; the body, when there is one, is
    // sent as JSON.
    Answer request(const std::string& method, const std::string& path, const std::string& accept,
                   const std::string& body = "")
    {
        static int serial = 0;
        const std::string stem = server->run + "/rest" + std::to_string(++serial);
        std::string command = "timeout 60 curl -s --max-time 30 -X " + method + " -u " +
                              servertest::quoted("admin:" + server->password) + " -H " +
                              servertest::quoted("Accept: " + std::string(accept)) + " -D " +
                              servertest::quoted(stem + ".head") + " -o " + servertest::quoted(stem + ".body") +
                              " -w '%{http_code}'";
        if (!body.empty()) {
            cimomtest::writeFile(stem + ".request", body);
            command += " -H 'Content-Type: application/json' --data-binary @" + servertest::quoted(stem + ".request");
        }
        command += " " + servertest::quoted(server->origin(false) + path) + " 2>/dev/null";
        Answer a;
        a.status = atoi(servertest::run(command).c_str());
        a.head = wxn_test::readFile(stem + ".head");
        a.body = wxn_test::readFile(stem + ".body");
        return a;
    }
    // CIM-XML's value of one property of a volume; "(none)" when absent.
    std::string storedValue(const std::string& deviceId, const std::string& property)
    {
        const std::string call =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
            "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"GetInstance\"><LOCALNAMESPACEPATH><NAMESPACE "
            "NAME=\"root\"/><NAMESPACE NAME=\"vantor\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"InstanceName\">"
            "<INSTANCENAME CLASSNAME=\"Corv_StorageVolume\">" +
            binding("CreationClassName", "Corv_StorageVolume") + binding("DeviceID", deviceId) +
            binding("SystemCreationClassName", systemClass) + binding("SystemName", systemName) +
            "</INSTANCENAME></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
        const std::string file = server->run + "/getinstance.xml";
        cimomtest::writeFile(file, call);
        const std::string answer = servertest::run(
            "timeout 60 curl -s --max-time 30 -u " + servertest::quoted("admin:" + server->password) +
            " -H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall' -H "
            "'CIMMethod: GetInstance' -H 'CIMObject: root/vantor' --data-binary @" +
            servertest::quoted(file) + " " + servertest::quoted(server->origin(false) + "/cimom"));
        const size_t at = answer.find("<PROPERTY NAME=\"" + property + "\"");
        if (at == std::string::npos)
            return "(none)";
        const std::string text = answer.substr(at, answer.find("</PROPERTY>", at) - at);
        return between(text, "<VALUE>", "</VALUE>");
    }
    static std::string binding(const std::string& name, const std::string& value)
    {
        return "<KEYBINDING NAME=\"" + name + "\"><KEYVALUE VALUETYPE=\"string\">" + value + "</KEYVALUE></KEYBINDING>";
    }
    static std::string instancePath(const std::string& deviceId)
    {
        return std::string(Vantor) + "/instances/Corv_StorageVolume/CreationClassName::Corv_StorageVolume,DeviceID::" +
               deviceId + ",SystemCreationClassName::" + systemClass + ",SystemName::CORVANTA-%2B-000290017351";
    }
    static constexpr const char* systemClass = "Corv_StorageSystem";
    static constexpr const char* systemName = "CORVANTA-+-000290017351";
};

// The head line by line, without the session cookie, whose value changes,
// and the framing of the body.
std::vector<std::string> headOf(const std::string& head)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < head.size()) {
        const size_t end = head.find("\r\n", from);
        const std::string line = head.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (line.empty())
            break;
        if (line.compare(0, 11, "Set-Cookie:") != 0 && line.compare(0, 18, "Transfer-encoding:") != 0 &&
            line.compare(0, 15, "Content-Length:") != 0)
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        from = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// HEAD answers as GET does, the same status and head, its Content-Length
// that of GET's document, and nothing after the head.
TEST_F(TavraShipped, HeadAnswersWithTheHeadOfTheGet)
{
    const std::string basic = server->basicCredentials();
    const struct {
        const char* what;
        std::string path;
        const char* accept;
    } cases[] = {
        {"an instance as JSON", instancePath("0A01"), Json},
        {"an instance as Atom", instancePath("0A01"), Atom},
        {"a feed", std::string(Vantor) + "/types/Corv_StorageVolume/instances", Json},
        {"the type list", std::string(Vantor) + "/types", Atom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer got = request("GET", c.path, c.accept);
        ASSERT_EQ(200, got.status) << got.head << got.body;
        ASSERT_FALSE(got.body.empty());
        const rawclient::Exchange e = rawclient::exchange(
            server->httpPort, "HEAD " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: " + c.accept +
                                  "\r\nAuthorization: Basic " + basic + "\r\nConnection: close\r\n\r\n");
        ASSERT_TRUE(e.connected);
        EXPECT_EQ("HTTP/1.1 200 OK", e.statusLine()) << e.received;
        const size_t end = e.received.find("\r\n\r\n");
        ASSERT_NE(std::string::npos, end) << e.received;
        EXPECT_EQ(end + 4, e.received.size()) << "a body follows the head\n" << e.received;
        EXPECT_EQ(headOf(got.head), headOf(e.received.substr(0, end + 2))) << e.received;
        EXPECT_TRUE(contains(e.received, "\r\nContent-Length: " + std::to_string(got.body.size()) + "\r\n"))
            << got.body.size() << "\n" << e.received;
        EXPECT_TRUE(e.ended);
    }
}

// A JSON string holding U+0000 or another C0 control but TAB, LF and CR is
// refused with 400 naming its member, and nothing is stored; the message
// names no part of the server. A string without one is stored whole.
TEST_F(TavraShipped, JsonStringsXmlCannotCarryAreRefusedNamingTheMember)
{
    const std::string path = instancePath("0A02");
    const std::string before = storedValue("0A02", "ElementName");
    ASSERT_NE("(none)", before);
    const auto body = [](const std::string& name) {
        return "{\"content\":{\"@type\":\"http://schemas.qumo.org/tavra/qumo/root/vantor/Corv_StorageVolume\","
               "\"ElementName\":\"" +
               name + "\"}}";
    };
    const struct {
        const char* what;
        std::string value;  // as the JSON text spells it
        std::string control;
    } refused[] = {
        {"U+0000, which would cut the string", "x\\u0000tail", "U+0000"},
        {"U+0001", "x\\u0001tail", "U+0001"},
        {"U+001F", "\\u001F", "U+001F"},
        {"a backspace escape", "a\\bb", "U+0008"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const Answer a = request("PUT", path, Json, body(c.value));
        EXPECT_EQ(400, a.status) << a.head << a.body;
        const std::string message = between(a.body, "{ \"en\" : \"", "\" }");
        EXPECT_EQ(0u, message.find("The string in member \\\"ElementName\\\" holds the control character " +
                                   c.control + ", which a CIM string cannot carry: line 1, column "))
            << a.body;
        EXPECT_FALSE(contains(a.body, "JsonParser")) << a.body;
        EXPECT_EQ(before, storedValue("0A02", "ElementName"));
    }
    const Answer stored = request("PUT", path, Json, body("renamed over REST"));
    EXPECT_EQ(200, stored.status) << stored.head << stored.body;
    EXPECT_EQ("renamed over REST", storedValue("0A02", "ElementName"));
}

// The array refuses a change of a volume's block size; a client reads why
// in words, as the REST error document and as CIM-XML's DESCRIPTION, and
// the value stays.
TEST_F(TavraShipped, AReadOnlyPropertyIsRefusedWithTheReasonInWords)
{
    const char reason[] = "Not supported: Property BlockSize is immutable and cannot be changed.";
    const std::string before = storedValue("0A03", "BlockSize");
    ASSERT_EQ("512", before);
    const Answer rest = request("PUT", instancePath("0A03"), Json,
                                "{\"content\":{\"@type\":\"http://schemas.qumo.org/tavra/qumo/root/vantor/"
                                "Corv_StorageVolume\",\"BlockSize\":4096}}");
    EXPECT_EQ(400, rest.status) << rest.head << rest.body;
    EXPECT_EQ(reason, between(rest.body, "{ \"en\" : \"", "\" }")) << rest.body;
    EXPECT_TRUE(contains(rest.body, "\"ErrorCode\" : 7,")) << rest.body;

    const std::string call =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"2\" "
        "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"SetProperty\"><LOCALNAMESPACEPATH><NAMESPACE "
        "NAME=\"root\"/><NAMESPACE NAME=\"vantor\"/></LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"InstanceName\">"
        "<INSTANCENAME CLASSNAME=\"Corv_StorageVolume\">" +
        binding("CreationClassName", "Corv_StorageVolume") + binding("DeviceID", "0A03") +
        binding("SystemCreationClassName", systemClass) + binding("SystemName", systemName) +
        "</INSTANCENAME></IPARAMVALUE><IPARAMVALUE NAME=\"PropertyName\"><VALUE>BlockSize</VALUE></IPARAMVALUE>"
        "<IPARAMVALUE NAME=\"NewValue\"><VALUE>4096</VALUE></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
    const std::string file = server->run + "/setproperty.xml";
    cimomtest::writeFile(file, call);
    const std::string answer = servertest::run(
        "timeout 60 curl -s --max-time 30 -u " + servertest::quoted("admin:" + server->password) +
        " -H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall' -H "
        "'CIMMethod: SetProperty' -H 'CIMObject: root/vantor' --data-binary @" +
        servertest::quoted(file) + " " + servertest::quoted(server->origin(false) + "/cimom"));
    EXPECT_EQ(std::string("CODE=\"7\" DESCRIPTION=\"The requested operation is not supported. (") + reason +
                  ")\"",
              between(answer, "<ERROR ", "/>"))
        << answer;
    EXPECT_EQ(before, storedValue("0A03", "BlockSize"));
}

// Every error document carries the CIM status as its code, with the HTTP
// status it maps to in the status line, names the object as the client
// did, and a request whose Accept takes no type the protocol writes is
// answered 406 naming the types it writes; whole documents, the time of
// their making aside.
TEST_F(TavraShipped, ErrorDocumentsCarryTheCimStatusAndNameTheObjectAsTheClientDid)
{
    const std::string missing = instancePath("FFFF");
    const std::string shown = "Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"FFFF\","
                              "SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"CORVANTA-+-000290017351\"";
    const std::string keys = "CreationClassName::Corv_StorageVolume,DeviceID::0A01,SystemCreationClassName::" +
                             std::string(systemClass) + ",SystemName::CORVANTA-%2B-000290017351";
    const std::string volumes = std::string(Vantor) + "/instances/Corv_StorageVolume/";
    const std::string base = "http://schemas.qumo.org/tavra/qumo/common/";
    const auto json = [&](const char* type, int code, int http, const std::string& message) {
        return "{\n  \"Severity\" : 3,\n  \"Type\" : \"" + base + "error/" + type + "\",\n  \"ErrorCode\" : " +
               std::to_string(code) + ",\n  \"HTTPStatusCode\" : " + std::to_string(http) +
               ",\n  \"Messages\" : [\n    { \"en\" : \"" + message +
               "\" }\n  ],\n  \"Created\" : \"(time)\",\n  \"Request\" : null,\n  \"RequestorAddress\" : "
               "\"127.0.0.1\",\n  \"RequestorIdentity\" : \"admin\"\n}";
    };
    const auto xml = [&](const char* type, int code, int http, const std::string& message) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Error xmlns=\"" + base +
               "\"><Severity>3</Severity><Type>" + base + "error/" + type + "</Type><ErrorCode>" +
               std::to_string(code) + "</ErrorCode><HTTPStatusCode>" + std::to_string(http) +
               "</HTTPStatusCode><Message xml:lang=\"en\">" + message +
               "</Message><Created>(time)</Created><Request></Request><RequestorAddress>127.0.0.1"
               "</RequestorAddress><RequestorIdentity>admin</RequestorIdentity></Error>";
    };
    const auto escapedJson = [](std::string text) {
        for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 2))
            text.insert(at, "\\");
        return text;
    };
    const auto escapedXml = [](std::string text) {
        for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 6))
            text.replace(at, 1, "&quot;");
        return text;
    };
    const std::string writes = "takes none of the media types this resource is written in: "
                               "application/atom+xml and application/json";
    const struct {
        const char* what;
        std::string path;
        const char* accept;
        const char* statusLine;
        const char* contentType;
        std::string document;
    } cases[] = {
        {"an instance that is not there", missing, Json, "HTTP/1.1 404 Not Found", "application/json",
         json("resource_not_found", 6, 404, "Not found: " + escapedJson(shown))},
        {"an instance that is not there, as Atom", missing, Atom, "HTTP/1.1 404 Not Found", "application/xml",
         xml("resource_not_found", 6, 404, "Not found: " + escapedXml(shown))},
        {"a request the protocol cannot read", instancePath("0A01") + "?per_page=0", Json,
         "HTTP/1.1 400 Bad Request", "application/json",
         json("resource_bad_request", 4, 400, "Invalid 'per_page' parameter")},
        {"an operation not served", std::string(Vantor) + "/instances", Atom, "HTTP/1.1 400 Bad Request",
         "application/xml", xml("resource_bad_request", 7, 400, "Operation /instances not supported")},
        {"a key the class has no property of", volumes + keys + ",Bogus::1", Json, "HTTP/1.1 400 Bad Request",
         "application/json",
         json("resource_bad_request", 4, 400,
              "The key 'Bogus' names no property of the class Corv_StorageVolume")},
        // A property that is no key names no volume: it is no filter.
        {"a property that is no key", volumes + keys + ",ElementName::zz", Json, "HTTP/1.1 400 Bad Request",
         "application/json",
         json("resource_bad_request", 4, 400, "The key 'ElementName' names no key of the class Corv_StorageVolume")},
        {"a key given twice", volumes + keys + ",DEVICEID::0A02", Json, "HTTP/1.1 400 Bad Request",
         "application/json", json("resource_bad_request", 4, 400, "The key 'DEVICEID' is given more than once")},
        {"nothing the protocol writes", instancePath("0A01"), "text/csv", "HTTP/1.1 406 Not Acceptable",
         "application/xml",
         xml("resource_not_acceptable", 7, 406, "The Accept header (text/csv) " + writes)},
        {"a feed in nothing the protocol writes", std::string(Vantor) + "/types/Corv_StorageVolume/instances",
         "text/html, text/csv;q=0.5", "HTTP/1.1 406 Not Acceptable", "application/xml",
         xml("resource_not_acceptable", 7, 406, "The Accept header (text/html, text/csv;q=0.5) " + writes)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = request("GET", c.path, c.accept);
        EXPECT_EQ((std::vector<std::string>{"Connection: close", std::string("Content-Type: ") + c.contentType,
                                            c.statusLine}),
                  headOf(a.head))
            << a.head;
        std::string document = a.body;
        const bool isJson = std::string(c.contentType) == "application/json";
        const std::string open = isJson ? "\"Created\" : \"" : "<Created>";
        const std::string close = isJson ? "\"" : "</Created>";
        const size_t at = document.find(open);
        if (at != std::string::npos) {
            const size_t start = at + open.size();
            document.replace(start, document.find(close, start) - start, "(time)");
        }
        EXPECT_EQ(c.document, document);
    }
    // What the protocol writes is taken in any spelling and through
    // wildcards.
    for (const char* accept : {"*/*", "application/*;q=0.5", "APPLICATION/JSON", "text/csv, application/json;q=0.1"})
        EXPECT_EQ(200, request("GET", instancePath("0A01"), accept).status) << accept;
}

}  // namespace
