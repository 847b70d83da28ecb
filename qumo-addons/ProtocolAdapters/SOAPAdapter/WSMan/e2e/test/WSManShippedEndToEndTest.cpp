// The real program qumo on the configuration shipped in config/, made into
// a run directory by scripts/make-run-config as scripts/run makes it, with
// the shipped providers: curl posts DSP0226 envelopes as the administrator
// whose first password the server wrote. The interop classes of the server
// profile and indication subscription providers (whose properties are all
// inherited) come back over every WS-Management writer with every
// property CIM-XML shows; each fault a client meets carries the code,
// subcode, To, Action, RelatesTo and detail DSP0226 gives it, and is logged
// as one WARNING line that never holds the request. A Put changes nothing a
// client may only read, over the simulated array's volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::serverLog;

const char Python[] = "/usr/bin/python3";
const char CIM_URI[] = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";
const char TRANSFER[] = "http://schemas.xmlsoap.org/ws/2004/09/transfer/";
const char ENUMERATION[] = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/";
const char XPATH[] = "http://www.w3.org/TR/1999/REC-xpath-19991116";

std::string sourceDir() { return servertest::buildDir() + "/source"; }

std::string testDir() { return sourceDir() + "/qumo-addons/ProtocolAdapters/SOAPAdapter/WSMan/e2e/test"; }

struct Answer {
    int status = 0;
    std::string body;
    std::string file;  // where the body was kept
};

// The shipped configuration on free ports, started, with the requests this
// test makes of it.
class ShippedServer : public servertest::ShippedServer {
public:
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(httpPort) + path; }
    std::string credentials() const { return "admin:" + password; }
    // One body posted as the administrator; the answer kept in run/answers.
    Answer post(const std::string& path, const std::string& headers, const std::string& body) const
    {
        static int serial = 0;
        const std::string stem = run + "/answers/" + std::to_string(++serial);
        servertest::run("mkdir -p " + servertest::quoted(run + "/answers"));
        cimomtest::writeFile(stem + ".request", body);
        Answer a;
        a.file = stem + ".xml";
        a.status = atoi(servertest::run("curl -s --max-time 120 -u " + servertest::quoted(credentials()) + " " + headers +
                                        " --data-binary @" + servertest::quoted(stem + ".request") + " -o " + servertest::quoted(a.file) +
                                        " -w '%{http_code}' " + servertest::quoted(url(path)) + " 2>/dev/null")
                            .c_str());
        a.body = wxn_test::readFile(a.file);
        return a;
    }
    Answer wsman(const std::string& envelope) const
    {
        return post("/wsman", "-H 'Content-Type: application/soap+xml;charset=UTF-8'", envelope);
    }
    Answer cimxml(const std::string& method, const std::string& nameSpace, const std::string& parameters) const
    {
        return post("/cimom",
                    "-H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall' -H " +
                        servertest::quoted("CIMMethod: " + method) + " -H " + servertest::quoted("CIMObject: " + nameSpace),
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
                    "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"" +
                        method + "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"" + nameSpace +
                        "\"/></LOCALNAMESPACEPATH>" + parameters + "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>");
    }
};

typedef std::vector<std::pair<std::string, std::string>> Selectors;
// The class an endpoint reference names and its selectors.
typedef std::pair<std::string, Selectors> Reference;

int messageCount = 0;

std::string nextMessageId()
{
    char id[64];
    std::snprintf(id, sizeof id, "uuid:00000000-0000-4000-8000-%012d", ++messageCount);
    return id;
}

// A request envelope with the given MessageID (none when empty); the
// selectors are "Name=value" pairs, the namespace's included.
std::string envelope(const std::string& action, const std::string& resourceUri,
                     const Selectors& selectors, const std::string& body,
                     const std::string& messageId, const std::string& moreHeaders = "")
{
    std::string set;
    for (const auto& s : selectors)
        set += "<wsman:Selector Name=\"" + s.first + "\">" + s.second + "</wsman:Selector>";
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\" "
           "xmlns:wsen=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"><s:Header>"
           "<wsa:To s:mustUnderstand=\"true\">http://127.0.0.1/wsman</wsa:To>"
           "<wsman:ResourceURI s:mustUnderstand=\"true\">" +
           resourceUri +
           "</wsman:ResourceURI><wsa:ReplyTo><wsa:Address s:mustUnderstand=\"true\">"
           "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address></wsa:ReplyTo>"
           "<wsa:Action s:mustUnderstand=\"true\">" +
           action + "</wsa:Action><wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">512000</wsman:MaxEnvelopeSize>" +
           (messageId.empty() ? std::string() : "<wsa:MessageID>" + messageId + "</wsa:MessageID>") +
           "<wsman:OperationTimeout>PT60.000S</wsman:OperationTimeout>" + moreHeaders +
           (set.empty() ? std::string() : "<wsman:SelectorSet>" + set + "</wsman:SelectorSet>") +
           "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

std::string between(const std::string& text, const std::string& open, const std::string& close, size_t from = 0)
{
    const size_t begin = text.find(open, from);
    if (begin == std::string::npos)
        return "";
    const size_t start = begin + open.size();
    const size_t end = text.find(close, start);
    return end == std::string::npos ? "" : text.substr(start, end - start);
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

// instance_lines.py's lines of the answers; a failure's text in failure.
std::vector<std::string> instanceLines(const char* form, const std::vector<Answer>& answers, std::string& failure)
{
    std::string files;
    for (const Answer& a : answers)
        files += " " + servertest::quoted(a.file);
    int status = -1;
    const std::string out = servertest::run(
        std::string(Python) + " " + servertest::quoted(testDir() + "/instance_lines.py") + " " + form + files + " 2>&1",
        &status);
    if (status != 0) {
        failure = out;
        return {};
    }
    return splitLines(out);
}

// An Enumerate with the given body, then Pulls of two items until the end:
// every answer, the first failing one last.
std::vector<Answer> enumerateAll(const ShippedServer& server, const std::string& className,
                                 const std::string& enumerateBody)
{
    const std::string uri = CIM_URI + className;
    const Selectors ns = {{"__cimnamespace", "interop"}};
    std::vector<Answer> answers;
    Answer a = server.wsman(envelope(std::string(ENUMERATION) + "Enumerate", uri, ns,
                                     "<wsen:Enumerate>" + enumerateBody + "</wsen:Enumerate>", nextMessageId()));
    answers.push_back(a);
    for (int pulls = 0; a.status == 200 && !contains(a.body, "EndOfSequence") && pulls < 200; ++pulls) {
        const std::string context = between(a.body, ":EnumerationContext>", "</");
        a = server.wsman(envelope(std::string(ENUMERATION) + "Pull", uri, ns,
                                  "<wsen:Pull><wsen:EnumerationContext>" + context +
                                      "</wsen:EnumerationContext><wsen:MaxElements>2</wsen:MaxElements></wsen:Pull>",
                                  nextMessageId()));
        answers.push_back(a);
    }
    return answers;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

// The endpoint references of the answers' items.
std::vector<Reference> referencesIn(const std::vector<Answer>& answers)
{
    std::vector<Reference> found;
    static const std::regex reference("<wsa:EndpointReference>[\\s\\S]*?<wsman:ResourceURI>([^<]*)</wsman:ResourceURI>"
                                      "<wsman:SelectorSet>([\\s\\S]*?)</wsman:SelectorSet>");
    static const std::regex selector("<wsman:Selector Name=\"([^\"]*)\">([^<]*)</wsman:Selector>");
    for (const Answer& a : answers) {
        for (std::sregex_iterator it(a.body.begin(), a.body.end(), reference), end; it != end; ++it) {
            const std::string uri = (*it)[1].str();
            const std::string set = (*it)[2].str();
            Selectors pairs;
            for (std::sregex_iterator s(set.begin(), set.end(), selector); s != end; ++s)
                pairs.push_back({(*s)[1].str(), (*s)[2].str()});
            found.push_back({uri.substr(uri.rfind('/') + 1), pairs});
        }
    }
    return found;
}

class WSManShipped : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new ShippedServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->started) << server->diagnostics(); }

    static ShippedServer* server;
};

ShippedServer* WSManShipped::server = nullptr;

TEST_F(WSManShipped, InteropInstancesComeBackWithTheirInheritedProperties)
{
    // An indication filter of the client's own.
    const std::string filter = servertest::run(
        "timeout 60 wbemcli ci " +
        servertest::quoted("http://" + server->credentials() + "@127.0.0.1:" + std::to_string(server->httpPort) +
               "/interop:CIM_IndicationFilter.CreationClassName=\"CIM_IndicationFilter\",Name=\"wsm-filter\","
               "SystemCreationClassName=\"CIM_System\",SystemName=\"client\"") +
        " 'Name=\"wsm-filter\",Query=\"SELECT * FROM CIM_InstModification\",QueryLanguage=\"DMTF:CQL\","
        "SourceNamespace=\"root/vantor\"' 2>&1");
    ASSERT_TRUE(contains(filter, "IndicationFilter")) << filter << server->diagnostics();

    // The object manager's reference, for the property selection below.
    std::vector<Reference> manager;
    for (const char* className : {"CIM_ObjectManager", "CIM_Namespace", "CIM_RegisteredProfile", "CIM_IndicationFilter"}) {
        SCOPED_TRACE(className);
        const Answer cimxml = server->cimxml("EnumerateInstances", "interop",
                                             std::string("<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"") +
                                                 className + "\"/></IPARAMVALUE>");
        ASSERT_EQ(200, cimxml.status) << cimxml.body;
        std::string failure;
        const std::vector<std::string> expected = instanceLines("cimxml", {cimxml}, failure);
        ASSERT_EQ("", failure);
        ASSERT_FALSE(expected.empty()) << cimxml.body;
        // Each instance has properties, all of which its class inherits.
        for (const std::string& line : expected)
            EXPECT_NE(std::string::npos, line.find('=')) << line;

        // Items alone.
        const std::vector<Answer> plain = enumerateAll(*server, className, "");
        ASSERT_EQ(200, plain.back().status) << plain.back().body;
        EXPECT_EQ(joined(expected), joined(instanceLines("wsman", plain, failure))) << failure;

        // Items with their endpoint references.
        const std::vector<Answer> withEpr = enumerateAll(
            *server, className, "<wsman:EnumerationMode>EnumerateObjectAndEPR</wsman:EnumerationMode>");
        ASSERT_EQ(200, withEpr.back().status) << withEpr.back().body;
        std::vector<std::string> eprExpected;
        for (const std::string& line : expected)
            eprExpected.push_back(line.substr(0, line.find(' ')) + " +EPR" + line.substr(line.find(' ')));
        EXPECT_EQ(joined(eprExpected), joined(instanceLines("wsman", withEpr, failure))) << failure;

        // A Get of each, and a fragment of one property of each.
        const auto references = referencesIn(withEpr);
        ASSERT_EQ(expected.size(), references.size());
        std::vector<Answer> gets;
        for (const auto& reference : references) {
            const std::string uri = CIM_URI + reference.first;
            const Answer got = server->wsman(
                envelope(std::string(TRANSFER) + "Get", uri, reference.second, "", nextMessageId()));
            ASSERT_EQ(200, got.status) << got.body;
            gets.push_back(got);
        }
        EXPECT_EQ(joined(expected), joined(instanceLines("wsman", gets, failure))) << failure;
        for (size_t i = 0; i < references.size(); ++i) {
            // The first property of the line: an inherited one.
            const std::vector<std::string> lines = instanceLines("wsman", {gets[i]}, failure);
            ASSERT_EQ(1u, lines.size()) << failure;
            const std::string first = lines[0].substr(lines[0].find(' ') + 1);
            const std::string name = first.substr(0, first.find('='));
            const Answer fragment = server->wsman(envelope(
                std::string(TRANSFER) + "Get", CIM_URI + references[i].first, references[i].second, "",
                nextMessageId(),
                "<wsman:FragmentTransfer s:mustUnderstand=\"true\" Dialect=\"" + std::string(XPATH) + "\">" + name +
                    "</wsman:FragmentTransfer>"));
            ASSERT_EQ(200, fragment.status) << fragment.body;
            // The property's elements, as the whole instance has them.
            const auto elementsOf = [&](const std::string& text) {
                const std::regex element("<i:" + name + "(/>|>[^<]*</i:" + name + ">)");
                std::string all;
                for (std::sregex_iterator it(text.begin(), text.end(), element), end; it != end; ++it)
                    all += it->str();
                return all;
            };
            const size_t at = fragment.body.find("<wsman:XmlFragment");
            ASSERT_NE(std::string::npos, at) << fragment.body;
            EXPECT_NE("", elementsOf(gets[i].body)) << name << "\n" << gets[i].body;
            EXPECT_EQ(elementsOf(gets[i].body), elementsOf(fragment.body.substr(at))) << name << "\n" << fragment.body;
        }
        if (std::string(className) == "CIM_ObjectManager")
            manager = references;
    }

    // A property selection: the registered profiles the object manager
    // conforms to, with three of their (inherited) properties, as the
    // CIM-XML Associators with that property list gives them.
    ASSERT_EQ(1u, manager.size());
    std::string keys;
    std::string selectors;
    for (const auto& s : manager[0].second) {
        if (s.first == "__cimnamespace")
            continue;
        keys += "<KEYBINDING NAME=\"" + s.first + "\"><KEYVALUE VALUETYPE=\"string\">" + s.second +
                "</KEYVALUE></KEYBINDING>";
    }
    for (const auto& s : manager[0].second)
        selectors += "<wsman:Selector Name=\"" + s.first + "\">" + s.second + "</wsman:Selector>";
    const char* const selected[] = {"RegisteredName", "RegisteredOrganization", "RegisteredVersion"};
    std::string propertyList;
    std::string included;
    for (const char* name : selected) {
        propertyList += std::string("<VALUE>") + name + "</VALUE>";
        included += std::string("<wsmb:IncludeResultProperty>") + name + "</wsmb:IncludeResultProperty>";
    }
    const Answer associators = server->cimxml(
        "Associators", "interop",
        "<IPARAMVALUE NAME=\"ObjectName\"><INSTANCENAME CLASSNAME=\"" + manager[0].first + "\">" + keys +
            "</INSTANCENAME></IPARAMVALUE><IPARAMVALUE NAME=\"ResultClass\"><CLASSNAME NAME=\"CIM_RegisteredProfile\"/>"
            "</IPARAMVALUE><IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY>" +
            propertyList + "</VALUE.ARRAY></IPARAMVALUE>");
    ASSERT_EQ(200, associators.status) << associators.body;
    std::string failure;
    const std::vector<std::string> expected = instanceLines("cimxml", {associators}, failure);
    ASSERT_EQ("", failure);
    ASSERT_FALSE(expected.empty()) << associators.body;
    for (const std::string& line : expected)
        for (const char* name : selected)
            EXPECT_TRUE(contains(line, std::string(" ") + name + "=")) << line;
    const std::vector<Answer> items = enumerateAll(
        *server, "*",
        "<wsman:Filter Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter\" "
        "xmlns:wsmb=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\"><wsmb:AssociatedInstances><wsmb:Object>"
        "<wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address>"
        "<wsa:ReferenceParameters><wsman:ResourceURI>" +
            std::string(CIM_URI) + manager[0].first + "</wsman:ResourceURI><wsman:SelectorSet>" + selectors +
            "</wsman:SelectorSet></wsa:ReferenceParameters></wsmb:Object>"
            "<wsmb:ResultClassName>CIM_RegisteredProfile</wsmb:ResultClassName>" +
            included + "</wsmb:AssociatedInstances></wsman:Filter>");
    ASSERT_EQ(200, items.back().status) << items.back().body;
    EXPECT_EQ(joined(expected), joined(instanceLines("wsman", items, failure))) << failure;
}

// "code | subcode | Action | RelatesTo | detail" of a SOAP 1.2 fault.
std::string faultOf(const std::string& body)
{
    const std::string subcode = between(body, ":Subcode><s:Value>", "<");
    return between(body, ":Code><s:Value>", "<") + " | " + subcode + " | " + between(body, "<wsa:Action>", "<") +
           " | " + between(body, "<wsa:RelatesTo>", "<") + " | " + between(body, ":FaultDetail>", "<");
}

// The keys of each instance name of a CIM-XML answer, in order.
std::vector<Selectors> namesOf(const std::string& cimxml)
{
    std::vector<Selectors> names;
    static const std::regex binding("<KEYBINDING NAME=\"([^\"]*)\"><KEYVALUE[^>]*>([^<]*)</KEYVALUE>");
    for (size_t at = cimxml.find("<INSTANCENAME"); at != std::string::npos;
         at = cimxml.find("<INSTANCENAME", at + 1)) {
        const std::string name = between(cimxml, "<INSTANCENAME", "</INSTANCENAME>", at);
        Selectors keys;
        for (std::sregex_iterator it(name.begin(), name.end(), binding), end; it != end; ++it)
            keys.push_back({(*it)[1].str(), (*it)[2].str()});
        names.push_back(keys);
    }
    return names;
}

// The keys of the first instance name of a CIM-XML answer, in order.
Selectors keysOf(const std::string& cimxml)
{
    const std::vector<Selectors> names = namesOf(cimxml);
    return names.empty() ? Selectors() : names.front();
}

std::string instanceNameOf(const std::string& className, const Selectors& keys)
{
    std::string text = "<INSTANCENAME CLASSNAME=\"" + className + "\">";
    for (const auto& k : keys)
        text += "<KEYBINDING NAME=\"" + k.first + "\"><KEYVALUE VALUETYPE=\"string\">" + k.second +
                "</KEYVALUE></KEYBINDING>";
    return text + "</INSTANCENAME>";
}

// The faults a client meets, each as DSP0226 gives it, each logged as one
// warning line ("-W-") naming the fault, the action, the resource URI and the
// peer; no request is logged, not even a WS-Security header's password.
TEST_F(WSManShipped, FaultsCarryWhatDsp0226GivesThemAndAreLoggedAsOneWarningLine)
{
    const std::string manager = std::string(CIM_URI) + "CIM_ObjectManager";
    const Selectors ns = {{"__cimnamespace", "interop"}};
    const std::string secret = "Wsm-S3cret-in-token";
    const std::string token =
        "<wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\">"
        "<wsse:UsernameToken><wsse:Username>someone</wsse:Username><wsse:Password>" +
        secret + "</wsse:Password></wsse:UsernameToken></wsse:Security>";
    const std::string get = std::string(TRANSFER) + "Get";
    const std::string pull = std::string(ENUMERATION) + "Pull";
    auto pullOf = [&](const std::string& context) {
        return "<wsen:Pull><wsen:EnumerationContext>" + context + "</wsen:EnumerationContext></wsen:Pull>";
    };
    // A context that was given out and then released.
    const Answer opened = server->wsman(envelope(std::string(ENUMERATION) + "Enumerate", manager, ns,
                                                 "<wsen:Enumerate/>", nextMessageId()));
    ASSERT_EQ(200, opened.status) << opened.body;
    const std::string released = between(opened.body, ":EnumerationContext>", "</");
    const Answer release = server->wsman(envelope(std::string(ENUMERATION) + "Release", manager, ns,
                                                  "<wsen:Release><wsen:EnumerationContext>" + released +
                                                      "</wsen:EnumerationContext></wsen:Release>",
                                                  nextMessageId()));
    ASSERT_EQ(200, release.status) << release.body;

    const std::string wsmanFault = "http://schemas.dmtf.org/wbem/wsman/1/wsman/fault";
    const std::string enumerationFault = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/fault";
    const std::string addressingFault = "http://schemas.xmlsoap.org/ws/2004/08/addressing/fault";
    const std::string detail = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/";
    const std::string anonymous = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";
    struct Row {
        const char* name;
        std::string action;       // of the request
        std::string resourceUri;  // of the request
        std::string body;         // the whole request
        std::string fault;        // what faultOf gives, @ID@ the request's MessageID
        int status = 400;         // 500 for a Receiver fault
        std::string reason;       // the fault's reason text, when it is checked
        std::string to;           // the fault's wsa:To: the request's ReplyTo, when it was read
        std::string detail;       // the whole s:Detail, when it is checked
    };
    std::vector<Row> rows;
    auto row = [&](const char* name, const std::string& action, const std::string& uri,
                   const Selectors& selectors, const std::string& body,
                   const std::string& fault, const std::string& moreHeaders = "") {
        const std::string id = nextMessageId();
        std::string expected = fault;
        expected.replace(expected.find("@ID@"), 4, id);
        rows.push_back({name, action, uri, envelope(action, uri, selectors, body, id, moreHeaders), expected,
                        expected.compare(0, 10, "s:Receiver") == 0 ? 500 : 400, "", anonymous, ""});
    };
    row("selector the class does not have", get, manager, {{"__cimnamespace", "interop"}, {"Colour", "blue"}}, "",
        "s:Sender | wsman:InvalidSelectors | " + wsmanFault + " | @ID@ | " + detail + "UnexpectedSelectors");
    row("selector the class does not have, with a security header", get, manager,
        {{"__cimnamespace", "interop"}, {"Colour", "blue"}}, "",
        "s:Sender | wsman:InvalidSelectors | " + wsmanFault + " | @ID@ | " + detail + "UnexpectedSelectors", token);
    // A context that names no enumeration: one Receiver fault, on Pull as on
    // Release.
    row("unknown enumeration context", pull, manager, ns, pullOf("O_00000000-0000-4000-8000-000000000000_None_"),
        "s:Receiver | wsen:InvalidEnumerationContext | " + enumerationFault + " | @ID@ | ");
    row("released enumeration context", pull, manager, ns, pullOf(released),
        "s:Receiver | wsen:InvalidEnumerationContext | " + enumerationFault + " | @ID@ | ");
    row("release of a released enumeration context", std::string(ENUMERATION) + "Release", manager, ns,
        "<wsen:Release><wsen:EnumerationContext>" + released + "</wsen:EnumerationContext></wsen:Release>",
        "s:Receiver | wsen:InvalidEnumerationContext | " + enumerationFault + " | @ID@ | ");
    // A volume of the simulated array named by two of its four keys.
    row("selectors that lack a key", get, std::string(CIM_URI) + "Corv_StorageVolume",
        {{"__cimnamespace", "root/vantor"}, {"CreationClassName", "Corv_StorageVolume"}, {"DeviceID", "0A00"}}, "",
        "s:Sender | wsman:InvalidSelectors | " + wsmanFault + " | @ID@ | " + detail + "InsufficientSelectors");
    rows.back().reason = "The selectors name no value of the keys 'SystemCreationClassName', 'SystemName' of the "
                         "class Corv_StorageVolume";
    rows.back().detail = "<wsman:FaultDetail>" + detail + "InsufficientSelectors</wsman:FaultDetail>";
    // The object manager's class, under a prefix this service does not serve.
    row("a class under a prefix not served", get, "http://example.invalid/foo/QUMO_ObjectManager", ns, "",
        "s:Sender | wsa:DestinationUnreachable | " + addressingFault + " | @ID@ | " + detail + "InvalidResourceURI");
    rows.back().reason =
        "The resource URI 'http://example.invalid/foo/QUMO_ObjectManager' names no resource this service serves";
    row("a filter dialect not supported", std::string(ENUMERATION) + "Enumerate", manager, ns,
        "<wsen:Enumerate><wsman:Filter Dialect=\"urn:example:nothing\">x</wsman:Filter></wsen:Enumerate>",
        "s:Sender | wsen:FilterDialectRequestedUnavailable | " + enumerationFault + " | @ID@ | ");
    rows.back().reason =
        "The filter dialect 'urn:example:nothing' is not supported; the dialects supported here are "
        "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf, http://schemas.dmtf.org/wbem/wsman/1/cimbinding/"
        "associationFilter, http://www.w3.org/TR/1999/REC-xpath-19991116, "
        "http://schemas.dmtf.org/wbem/wsman/1/wsman/SelectorFilter";
    for (const char* d : {"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf",
                          "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter",
                          "http://www.w3.org/TR/1999/REC-xpath-19991116",
                          "http://schemas.dmtf.org/wbem/wsman/1/wsman/SelectorFilter"})
        rows.back().detail += std::string("<wsen:SupportedDialect>") + d + "</wsen:SupportedDialect>";
    // A volume named with two DeviceIDs names no one volume; nothing is
    // read, removed or run. Put is checked with the volumes' names.
    const std::string volume = std::string(CIM_URI) + "Corv_StorageVolume";
    const Selectors twice = {{"__cimnamespace", "root/vantor"}, {"CreationClassName", "Corv_StorageVolume"},
                             {"DeviceID", "0A05"},
                             {"DeviceID", "0A06"},
                             {"SystemCreationClassName", "Corv_StorageSystem"},
                             {"SystemName", "CORVANTA-+-000290017351"}};
    const std::string getErrors = volume + "/GetErrors";
    const std::string getErrorsInput = "<p:GetErrors_INPUT xmlns:p=\"" + volume + "\"/>";
    for (const auto& request : std::vector<std::pair<std::string, std::string>>{
             {get, ""}, {std::string(TRANSFER) + "Delete", ""}, {getErrors, getErrorsInput}}) {
        row("a selector given twice", request.first, volume, twice, request.second,
            "s:Sender | wsman:InvalidSelectors | " + wsmanFault + " | @ID@ | " + detail + "DuplicateSelectors");
        rows.back().reason = "The key 'DeviceID' is given more than once";
    }
    // No key at all: the keys a volume needs are named.
    const std::string putBody = "<p:Corv_StorageVolume xmlns:p=\"" + volume +
                                "\"><p:ElementName>nameless</p:ElementName></p:Corv_StorageVolume>";
    for (const auto& request : std::vector<std::pair<std::string, std::string>>{
             {get, ""}, {std::string(TRANSFER) + "Put", putBody}, {std::string(TRANSFER) + "Delete", ""}}) {
        row("no key selector", request.first, volume, {{"__cimnamespace", "root/vantor"}}, request.second,
            "s:Sender | wsman:InvalidSelectors | " + wsmanFault + " | @ID@ | " + detail + "InsufficientSelectors");
        rows.back().reason = "The selectors name no value of the keys 'SystemCreationClassName', 'SystemName', "
                             "'CreationClassName', 'DeviceID' of the class Corv_StorageVolume";
    }
    // The array fails its test method GetErrors on purpose: the server's
    // failure, not the client's.
    const Answer names = server->cimxml("EnumerateInstanceNames", "root/vantor",
                                        "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"Corv_StorageVolume\"/>"
                                        "</IPARAMVALUE>");
    ASSERT_EQ(200, names.status) << names.body;
    Selectors aVolume = {{"__cimnamespace", "root/vantor"}};
    for (const auto& key : keysOf(names.body))
        aVolume.push_back(key);
    ASSERT_EQ(5u, aVolume.size()) << names.body;
    row("a provider that fails", getErrors, volume, aVolume, getErrorsInput,
        "s:Receiver | wsman:InternalError | " + wsmanFault + " | @ID@ | ");
    row("unknown class", get, std::string(CIM_URI) + "CIM_NoSuchClass", {{"__cimnamespace", "interop"}, {"Name", "x"}}, "",
        "s:Sender | wsa:DestinationUnreachable | " + addressingFault + " | @ID@ | " + detail + "InvalidResourceURI");
    row("element the grammar does not allow in the body", get, manager, ns, "<wsa:Bogus/>",
        "s:Sender | wsman:SchemaValidationError | " + wsmanFault + " | @ID@ | ");
    rows.push_back({});
    {
        // In the header, before the MessageID: related to it all the same.
        const std::string id = nextMessageId();
        std::string text = envelope(get, manager, ns, "", id);
        text.insert(text.find("<wsa:To "), "<wsa:Bogus/>");
        rows.back() = {"element the grammar does not allow in the header", get, manager, text,
                       "s:Sender | wsman:SchemaValidationError | " + wsmanFault + " | " + id + " | ", 400, "",
                       anonymous, ""};
    }
    {
        // Not well-formed after the header.
        const std::string id = nextMessageId();
        std::string text = envelope(pull, manager, ns, pullOf("x"), id);
        text.erase(text.find("</wsen:Pull>"));
        rows.push_back({"XML that is not well-formed", pull, manager, text,
                        "s:Sender |  | " + addressingFault + " | " + id + " | ", 400, "", anonymous, ""});
    }
    {
        // Not well-formed in the first header: no MessageID was read.
        std::string text = envelope(pull, manager, ns, pullOf("x"), nextMessageId());
        text.erase(text.find("</wsa:To>") + 3, 1);
        rows.push_back({"XML that is not well-formed before any addressing header", "(none)", "(none)", text,
                        "s:Sender |  | " + addressingFault + " |  | ", 400, "", "", ""});
    }

    const std::string logBefore = serverLog(server->run);
    for (const Row& r : rows) {
        const Answer a = server->wsman(r.body);
        EXPECT_EQ(r.status, a.status) << r.name << "\n" << a.body;
        EXPECT_EQ(r.fault, faultOf(a.body)) << r.name << "\n" << a.body;
        // Addressed as every reply is.
        EXPECT_EQ(r.to, between(a.body, "<wsa:To>", "<")) << r.name << "\n" << a.body;
        if (!r.reason.empty()) {
            EXPECT_EQ(r.reason, between(a.body, "<s:Text xml:lang=\"en-US\">", "</s:Text>")) << r.name;
        }
        if (!r.detail.empty()) {
            EXPECT_EQ(r.detail, between(a.body, "<s:Detail>", "</s:Detail>")) << r.name << "\n" << a.body;
        }
        // A fault without a detail carries no empty one.
        const bool hasDetail = r.fault.compare(r.fault.size() - 3, 3, " | ") != 0;
        EXPECT_EQ(hasDetail, contains(a.body, ":FaultDetail")) << r.name << "\n" << a.body;
        EXPECT_EQ(0u, between(a.body, "<wsa:MessageID>", "<").find("uuid:")) << r.name << "\n" << a.body;
    }
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] {
            const std::string log = serverLog(server->run);
            size_t n = 0;
            for (const char* kind : {"Request refused: ", "Request failed: "})
                for (size_t at = log.find(kind, logBefore.size()); at != std::string::npos;
                     at = log.find(kind, at + 1))
                    ++n;
            return n >= rows.size();
        },
        30))
        << serverLog(server->run).substr(logBefore.size());
    const std::string log = serverLog(server->run).substr(logBefore.size());
    std::vector<std::string> refused;
    for (const std::string& line : splitLines(log)) {
        // The operation handler, which every protocol shares, names an
        // unknown class or context, and a method's failure, on its own line;
        // the bridge logs a provider's failure with its codes, which the
        // client never reads; the adapters log nothing more but the
        // Receiver faults they answer.
        EXPECT_TRUE(!contains(line, "-E- ") || contains(line, "-E- OperationHandler: ") ||
                    contains(line, "-E- CQumoOperationHandler::handleInvokeMethod: ") ||
                    contains(line, "-E- TirsaProvider: ") ||
                    contains(line, "-E- processOperation: Request failed: s:Receiver "))
            << line;
        if (contains(line, "Request refused: ") || contains(line, "Request failed: "))
            refused.push_back(line);
    }
    ASSERT_EQ(rows.size(), refused.size()) << log;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const std::string code = r.fault.substr(0, r.fault.find(" | "));
        const std::string subcode = between(r.fault, " | ", " | ");
        // A Receiver fault is the server's failure, logged as an error.
        const bool receiver = code == "s:Receiver";
        for (const std::string& part :
             {std::string(receiver ? "-E- " : "-W- "), std::string(receiver ? "Request failed: " : "Request refused: "),
              code + (subcode.empty() ? "" : " " + subcode), "action " + r.action,
              "resource URI " + r.resourceUri, std::string("; peer 127.0.0.1:")})
            EXPECT_TRUE(contains(refused[i], part)) << r.name << ": " << part << "\n" << refused[i];
    }
    EXPECT_FALSE(contains(log, secret)) << log;
    EXPECT_FALSE(contains(log, "Envelope")) << log;
}

// The value CIM-XML gives a property of its one instance; "(none)" when
// the answer holds no such property.
std::string cimValue(const std::string& cimxml, const std::string& property)
{
    const size_t at = cimxml.find("<PROPERTY NAME=\"" + property + "\"");
    if (at == std::string::npos)
        return "(none)";
    const size_t end = cimxml.find("</PROPERTY>", at);
    const std::string text = cimxml.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return contains(text, "<VALUE>") ? between(text, "<VALUE>", "</VALUE>") : "(null)";
}

// A Put of a simulated array volume that would change what a client may
// only read (a read-only property, a key) is refused naming the property,
// and nothing is changed; a Put that repeats what a Get gave, with or
// without a writable change, passes. What is stored is read back over
// CIM-XML after each.
TEST_F(WSManShipped, PutOfWhatTheClientMayOnlyReadIsRefusedAndChangesNothing)
{
    const std::string vantor = "root/vantor";
    const Answer names = server->cimxml("EnumerateInstanceNames", vantor,
                                        "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"Corv_StorageVolume\"/>"
                                        "</IPARAMVALUE>");
    ASSERT_EQ(200, names.status) << names.body;
    const Selectors keys = keysOf(names.body);
    ASSERT_EQ(4u, keys.size()) << names.body;
    Selectors selectors = {{"__cimnamespace", vantor}};
    selectors.insert(selectors.end(), keys.begin(), keys.end());
    const std::string uri = std::string(CIM_URI) + "Corv_StorageVolume";
    const auto stored = [&] {
        return server->cimxml("GetInstance", vantor,
                              "<IPARAMVALUE NAME=\"InstanceName\">" + instanceNameOf("Corv_StorageVolume", keys) +
                                  "</IPARAMVALUE>");
    };
    const Answer before = stored();
    ASSERT_EQ(200, before.status) << before.body;
    const Answer got = server->wsman(envelope(std::string(TRANSFER) + "Get", uri, selectors, "", nextMessageId()));
    ASSERT_EQ(200, got.status) << got.body;
    const std::string representation = between(got.body, "<s:Body>", "</s:Body>");
    ASSERT_TRUE(contains(representation, "<i:NumberOfBlocks>")) << got.body;
    std::string deviceId;
    for (const auto& k : keys)
        if (k.first == "DeviceID")
            deviceId = k.second;
    ASSERT_FALSE(deviceId.empty()) << names.body;

    const std::string transferFault = "http://schemas.xmlsoap.org/ws/2004/09/transfer/fault";
    const std::string invalidValues = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValues";
    struct Row {
        const char* name;
        std::string property;  // changed in the representation; none when empty
        std::string value;
        std::string reason;    // of the refusal; empty: the Put passes
    } rows[] = {
        {"a read-only size", "NumberOfBlocks", "1", "Property 'NumberOfBlocks' is read-only and cannot be changed"},
        {"a read-only state", "EnabledState", "3", "Property 'EnabledState' is read-only and cannot be changed"},
        {"a key", "DeviceID", "0Z99", "Property 'DeviceID' is a key and cannot be changed"},
        {"what a Get gave", "", "", ""},
        {"a writable name", "ElementName", "renamed-over-wsman", ""},
    };
    std::string elementName = cimValue(before.body, "ElementName");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string body = representation;
        if (!r.property.empty()) {
            const std::string open = "<i:" + r.property + ">";
            const size_t at = body.find(open);
            ASSERT_NE(std::string::npos, at) << body;
            const size_t end = body.find("</i:" + r.property + ">", at);
            body.replace(at + open.size(), end - at - open.size(), r.value);
        }
        const std::string id = nextMessageId();
        const Answer put = server->wsman(envelope(std::string(TRANSFER) + "Put", uri, selectors, body, id));
        if (r.reason.empty()) {
            EXPECT_EQ(200, put.status) << put.body;
            EXPECT_TRUE(contains(put.body, "<s:Body/>") || contains(put.body, "<s:Body></s:Body>")) << put.body;
            if (r.property == "ElementName")
                elementName = r.value;
        } else {
            EXPECT_EQ(400, put.status) << put.body;
            EXPECT_EQ("s:Sender | wxf:InvalidRepresentation | " + transferFault + " | " + id + " | " + invalidValues,
                      faultOf(put.body))
                << put.body;
            EXPECT_EQ(r.reason, between(put.body, "<s:Text xml:lang=\"en-US\">", "</s:Text>")) << put.body;
        }
        // What is stored, read back over CIM-XML.
        const Answer after = stored();
        ASSERT_EQ(200, after.status) << after.body;
        for (const char* property : {"NumberOfBlocks", "EnabledState", "DeviceID", "BlockSize"})
            EXPECT_EQ(cimValue(before.body, property), cimValue(after.body, property)) << property;
        EXPECT_EQ(deviceId, cimValue(after.body, "DeviceID"));
        EXPECT_EQ(elementName, cimValue(after.body, "ElementName"));
    }
    EXPECT_EQ("renamed-over-wsman", elementName);
}

// A Put whose selectors name DeviceID twice, with two volumes' IDs, names
// no one volume: it is refused, and neither volume's name changes.
TEST_F(WSManShipped, PutWithASelectorGivenTwiceIsRefusedAndRenamesNeither)
{
    const std::string vantor = "root/vantor";
    const Answer names = server->cimxml("EnumerateInstanceNames", vantor,
                                        "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"Corv_StorageVolume\"/>"
                                        "</IPARAMVALUE>");
    ASSERT_EQ(200, names.status) << names.body;
    const std::vector<Selectors> volumes = namesOf(names.body);
    ASSERT_LE(2u, volumes.size()) << names.body;
    const Selectors& first = volumes[0];
    const Selectors& second = volumes[1];
    const auto deviceOf = [](const Selectors& keys) {
        for (const auto& k : keys)
            if (k.first == "DeviceID")
                return k.second;
        return std::string();
    };
    ASSERT_NE(deviceOf(first), deviceOf(second)) << names.body;
    // Both IDs, the second last, with the keys the two volumes share.
    Selectors selectors = {{"__cimnamespace", vantor}};
    for (const auto& k : first) {
        if (k.first == "DeviceID") {
            selectors.push_back(k);
            selectors.push_back({"DeviceID", deviceOf(second)});
            continue;
        }
        ASSERT_NE(second.end(), std::find(second.begin(), second.end(), k)) << k.first << "\n" << names.body;
        selectors.push_back(k);
    }
    const auto stored = [&](const Selectors& keys) {
        return server->cimxml("GetInstance", vantor,
                              "<IPARAMVALUE NAME=\"InstanceName\">" + instanceNameOf("Corv_StorageVolume", keys) +
                                  "</IPARAMVALUE>");
    };
    const Answer firstBefore = stored(first);
    const Answer secondBefore = stored(second);
    ASSERT_EQ(200, firstBefore.status) << firstBefore.body;
    ASSERT_EQ(200, secondBefore.status) << secondBefore.body;

    const std::string uri = std::string(CIM_URI) + "Corv_StorageVolume";
    const std::string id = nextMessageId();
    const Answer put = server->wsman(envelope(std::string(TRANSFER) + "Put", uri, selectors,
                                              "<p:Corv_StorageVolume xmlns:p=\"" + uri +
                                                  "\"><p:ElementName>renamed-twice</p:ElementName>"
                                                  "</p:Corv_StorageVolume>",
                                              id));
    EXPECT_EQ(400, put.status) << put.body;
    EXPECT_EQ("s:Sender | wsman:InvalidSelectors | http://schemas.dmtf.org/wbem/wsman/1/wsman/fault | " + id +
                  " | http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/DuplicateSelectors",
              faultOf(put.body))
        << put.body;
    EXPECT_EQ("The key 'DeviceID' is given more than once",
              between(put.body, "<s:Text xml:lang=\"en-US\">", "</s:Text>"));

    const Answer firstAfter = stored(first);
    const Answer secondAfter = stored(second);
    ASSERT_EQ(200, firstAfter.status) << firstAfter.body;
    ASSERT_EQ(200, secondAfter.status) << secondAfter.body;
    EXPECT_NE("renamed-twice", cimValue(firstAfter.body, "ElementName"));
    EXPECT_NE("renamed-twice", cimValue(secondAfter.body, "ElementName"));
    EXPECT_EQ(cimValue(firstBefore.body, "ElementName"), cimValue(firstAfter.body, "ElementName"));
    EXPECT_EQ(cimValue(secondBefore.body, "ElementName"), cimValue(secondAfter.body, "ElementName"));
}

// The operation handler's one key check on every WS-Management path,
// answered as DSP0226 gives a selector fault: a Get naming a volume by a
// property that is no key of it, and an association filter whose Object
// names a key twice (DeviceID=0A02, DEVICEID=0A00) or a property that is no
// key, are refused naming the key; the filter with the volume's own keys
// enumerates its associations.
TEST_F(WSManShipped, AKeyGivenTwiceOrAPropertyThatIsNoKeyIsRefusedOnEveryPath)
{
    const std::string volume = std::string(CIM_URI) + "Corv_StorageVolume";
    const Selectors keys = {{"CreationClassName", "Corv_StorageVolume"},
                            {"DeviceID", "0A02"},
                            {"SystemCreationClassName", "Corv_StorageSystem"},
                            {"SystemName", "CORVANTA-+-000290017351"}};
    const auto with = [&](const Selectors& more) {
        Selectors all = {{"__cimnamespace", "root/vantor"}};
        all.insert(all.end(), keys.begin(), keys.end());
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const auto associatedWith = [&](const Selectors& object) {
        std::string set;
        for (const auto& s : object)
            set += "<wsman:Selector Name=\"" + s.first + "\">" + s.second + "</wsman:Selector>";
        return "<wsen:Enumerate><wsman:Filter Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter\" "
               "xmlns:wsmb=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\"><wsmb:AssociatedInstances>"
               "<wsmb:Object><wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
               "</wsa:Address><wsa:ReferenceParameters><wsman:ResourceURI>" +
               volume + "</wsman:ResourceURI><wsman:SelectorSet>" + set +
               "</wsman:SelectorSet></wsa:ReferenceParameters></wsmb:Object></wsmb:AssociatedInstances>"
               "</wsman:Filter></wsen:Enumerate>";
    };
    const std::string enumerate = std::string(ENUMERATION) + "Enumerate";
    const std::string all = std::string(CIM_URI) + "*";
    const Selectors vantor = {{"__cimnamespace", "root/vantor"}};
    const std::string detail = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/";
    const struct {
        const char* name;
        std::string action;
        std::string uri;
        Selectors selectors;
        std::string body;
        std::string detail;
        std::string reason;
    } rows[] = {
        {"a Get by a property that is no key", std::string(TRANSFER) + "Get", volume, with({{"ElementName", "zz"}}),
         "", detail + "UnexpectedSelectors", "The key 'ElementName' names no key of the class Corv_StorageVolume"},
        {"an association filter naming a key twice", enumerate, all, vantor,
         associatedWith(with({{"DEVICEID", "0A00"}})), detail + "DuplicateSelectors",
         "The key 'DeviceID' is given more than once"},
        {"an association filter naming a property that is no key", enumerate, all, vantor,
         associatedWith(with({{"ElementName", "zz"}})), detail + "UnexpectedSelectors",
         "The key 'ElementName' names no key of the class Corv_StorageVolume"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string id = nextMessageId();
        const Answer a = server->wsman(envelope(r.action, r.uri, r.selectors, r.body, id));
        EXPECT_EQ(400, a.status) << a.body;
        EXPECT_EQ("s:Sender | wsman:InvalidSelectors | http://schemas.dmtf.org/wbem/wsman/1/wsman/fault | " + id +
                      " | " + r.detail,
                  faultOf(a.body))
            << a.body;
        EXPECT_EQ(r.reason, between(a.body, "<s:Text xml:lang=\"en-US\">", "</s:Text>")) << a.body;
    }
    // The volume's own keys enumerate its associations.
    const Answer own = server->wsman(envelope(enumerate, all, vantor, associatedWith(with({})), nextMessageId()));
    EXPECT_EQ(200, own.status) << own.body;
    const Answer pulled = server->wsman(envelope(std::string(ENUMERATION) + "Pull", all, vantor,
                                                 "<wsen:Pull><wsen:EnumerationContext>" +
                                                     between(own.body, ":EnumerationContext>", "</") +
                                                     "</wsen:EnumerationContext><wsen:MaxElements>1000"
                                                     "</wsen:MaxElements></wsen:Pull>",
                                                 nextMessageId()));
    EXPECT_EQ(200, pulled.status) << pulled.body;
    // 0A02's: its system, its pool and its statistics.
    EXPECT_TRUE(contains(pulled.body, "<wsen:Items><i:Corv_StorageSystem ")) << pulled.body;
    EXPECT_TRUE(contains(pulled.body, "<i:InstanceID>CORVANTA-+-000290017351-+-Volume-+-0A02</i:InstanceID>"))
        << pulled.body;
    EXPECT_TRUE(contains(pulled.body, "<wsen:EndOfSequence/>")) << pulled.body;
}

// An enumeration of the array's volumes answers within the client's
// MaxEnvelopeSize: with 8192 octets each reply, its optimized first answer
// too, holds what fits (at least one item, never more than the limit) and
// says the sequence goes on; the items the handler gave that a reply could
// not hold come first in the next. Every volume arrives once, in the order
// of an enumeration without a limit, as objects, as objects with their
// EPRs and as EPRs.
TEST_F(WSManShipped, EveryReplyKeepsWithinMaxEnvelopeSizeAndNoItemIsLost)
{
    const std::string volume = std::string(CIM_URI) + "Corv_StorageVolume";
    const Selectors vantor = {{"__cimnamespace", "root/vantor"}};
    const auto sized = [](std::string text, const std::string& size) {
        const std::string given = "<wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">512000</wsman:MaxEnvelopeSize>";
        return text.replace(text.find(given), given.size(),
                            "<wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">" + size + "</wsman:MaxEnvelopeSize>");
    };
    // The DeviceIDs of every reply, and whether each kept to the limit with
    // at least one item.
    const auto enumerate = [&](const std::string& mode, const std::string& size, bool optimized, size_t& replies,
                               std::string& problems) {
        std::vector<std::string> ids;
        Answer a = server->wsman(
            sized(envelope(std::string(ENUMERATION) + "Enumerate", volume, vantor,
                           "<wsen:Enumerate>" + mode +
                               (optimized ? "<wsman:OptimizeEnumeration/><wsman:MaxElements>1000</wsman:MaxElements>"
                                          : "") +
                               "</wsen:Enumerate>",
                           nextMessageId()),
                  size));
        replies = 0;
        for (int pulls = 0; pulls < 500; ++pulls) {
            if (a.status != 200) {
                problems += "status " + std::to_string(a.status) + ": " + a.body + "\n";
                break;
            }
            const size_t begin = a.body.find("<s:Envelope");
            const size_t end = a.body.find("</s:Envelope>");
            const size_t length = end == std::string::npos ? 0 : end + 13 - begin;
            static const std::regex id("(?:<i:DeviceID>|<wsman:Selector Name=\"DeviceID\">)([^<]*)<");
            size_t items = 0;
            for (std::sregex_iterator it(a.body.begin(), a.body.end(), id), stop; it != stop; ++it, ++items)
                ids.push_back((*it)[1].str());
            if (length > std::stoul(size))
                problems += "a reply of " + std::to_string(length) + " octets\n";
            const bool ended = contains(a.body, "EndOfSequence");
            if (pulls > 0 || optimized) {
                ++replies;
                if (items == 0 && !ended)
                    problems += "a reply without items that goes on\n";
            }
            if (ended)
                break;
            const std::string context = between(a.body, ":EnumerationContext>", "</");
            a = server->wsman(sized(envelope(std::string(ENUMERATION) + "Pull", volume, vantor,
                                             "<wsen:Pull><wsen:EnumerationContext>" + context +
                                                 "</wsen:EnumerationContext><wsen:MaxElements>1000"
                                                 "</wsen:MaxElements></wsen:Pull>",
                                             nextMessageId()),
                                    size));
        }
        return ids;
    };
    for (const std::string& mode : {std::string(""),
                                    std::string("<wsman:EnumerationMode>EnumerateObjectAndEPR</wsman:EnumerationMode>"),
                                    std::string("<wsman:EnumerationMode>EnumerateEPR</wsman:EnumerationMode>")}) {
        SCOPED_TRACE(mode);
        size_t replies = 0;
        std::string problems;
        const std::vector<std::string> all = enumerate(mode, "512000", false, replies, problems);
        ASSERT_EQ("", problems);
        ASSERT_GE(all.size(), 40u);
        EXPECT_EQ(1u, replies) << "the whole enumeration in one reply without a limit";
        for (bool optimized : {false, true}) {
            SCOPED_TRACE(optimized ? "optimized" : "pulled");
            const std::vector<std::string> limited = enumerate(mode, "8192", optimized, replies, problems);
            EXPECT_EQ("", problems);
            EXPECT_EQ(joined(all), joined(limited));
            // Several volumes fit one reply, and no reply holds them all.
            EXPECT_GT(replies, 3u);
            EXPECT_LT(replies, all.size());
        }
    }
}

// An optimized Enumerate answers its first MaxElements items itself in
// every mode, of a class and of an association alike: the items that Pulls
// of one item each give the enumeration without it, the first two in the
// answer, the rest in the Pull of its context.
TEST_F(WSManShipped, AnOptimizedEnumerationAnswersItsFirstItemsInEveryMode)
{
    const std::string volume = std::string(CIM_URI) + "Corv_StorageVolume";
    const std::string all = std::string(CIM_URI) + "*";
    const Selectors vantor = {{"__cimnamespace", "root/vantor"}};
    const std::string source =
        "<wsmb:Object><wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address>"
        "<wsa:ReferenceParameters><wsman:ResourceURI>" + volume + "</wsman:ResourceURI><wsman:SelectorSet>"
        "<wsman:Selector Name=\"__cimnamespace\">root/vantor</wsman:Selector>"
        "<wsman:Selector Name=\"CreationClassName\">Corv_StorageVolume</wsman:Selector>"
        "<wsman:Selector Name=\"DeviceID\">0A02</wsman:Selector>"
        "<wsman:Selector Name=\"SystemCreationClassName\">Corv_StorageSystem</wsman:Selector>"
        "<wsman:Selector Name=\"SystemName\">CORVANTA-+-000290017351</wsman:Selector>"
        "</wsman:SelectorSet></wsa:ReferenceParameters></wsmb:Object>";
    const auto filter = [&](const char* kind) {
        return "<wsman:Filter Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter\" "
               "xmlns:wsmb=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\"><wsmb:" +
               std::string(kind) + ">" + source + "</wsmb:" + kind + "></wsman:Filter>";
    };
    const auto mode = [](const char* m) {
        return "<wsman:EnumerationMode>" + std::string(m) + "</wsman:EnumerationMode>";
    };
    const struct {
        const char* name;
        std::string uri;
        Selectors selectors;
        std::string inner;  // of the Enumerate, after the optimization
    } rows[] = {
        {"volumes", volume, vantor, ""},
        {"volumes with EPRs", volume, vantor, mode("EnumerateObjectAndEPR")},
        {"volume EPRs", volume, vantor, mode("EnumerateEPR")},
        {"associated", all, vantor, filter("AssociatedInstances")},
        {"associated with EPRs", volume, vantor, mode("EnumerateObjectAndEPR") + filter("AssociatedInstances")},
        {"associated EPRs", volume, vantor, mode("EnumerateEPR") + filter("AssociatedInstances")},
        {"associations", all, vantor, filter("AssociationInstances")},
        {"association EPRs", volume, vantor, mode("EnumerateEPR") + filter("AssociationInstances")},
    };
    const auto items = [](const Answer& a, const char* prefix) {
        return between(a.body, std::string("<") + prefix + ":Items>", std::string("</") + prefix + ":Items>");
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto enumerate = [&](const std::string& optimization) {
            return server->wsman(envelope(std::string(ENUMERATION) + "Enumerate", r.uri, r.selectors,
                                          "<wsen:Enumerate>" + optimization + r.inner + "</wsen:Enumerate>",
                                          nextMessageId()));
        };
        const auto pull = [&](const std::string& context, const char* most) {
            return server->wsman(envelope(std::string(ENUMERATION) + "Pull", r.uri, r.selectors,
                                          "<wsen:Pull><wsen:EnumerationContext>" + context +
                                              "</wsen:EnumerationContext><wsen:MaxElements>" + most +
                                              "</wsen:MaxElements></wsen:Pull>",
                                          nextMessageId()));
        };
        // Each item of the enumeration, a Pull of one apiece.
        std::vector<std::string> each;
        Answer a = enumerate("");
        ASSERT_EQ(200, a.status) << a.body;
        EXPECT_FALSE(contains(a.body, "Items")) << a.body;
        for (int pulls = 0; pulls < 200 && !contains(a.body, "EndOfSequence"); ++pulls) {
            a = pull(between(a.body, ":EnumerationContext>", "</"), "1");
            ASSERT_EQ(200, a.status) << a.body;
            if (!items(a, "wsen").empty())
                each.push_back(items(a, "wsen"));
        }
        ASSERT_GE(each.size(), 3u);
        std::string rest;
        for (size_t i = 2; i < each.size(); ++i)
            rest += each[i];

        const Answer opened = enumerate("<wsman:OptimizeEnumeration/><wsman:MaxElements>2</wsman:MaxElements>");
        ASSERT_EQ(200, opened.status) << opened.body;
        const std::string context = between(opened.body, "<wsen:EnumerationContext>", "</");
        ASSERT_FALSE(context.empty()) << opened.body;
        EXPECT_EQ("<wsen:EnumerateResponse><wsen:EnumerationContext>" + context +
                      "</wsen:EnumerationContext><wsman:Items>" + each[0] + each[1] +
                      "</wsman:Items></wsen:EnumerateResponse>",
                  between(opened.body, "<s:Body>", "</s:Body>"));
        const Answer pulled = pull(context, "1000");
        ASSERT_EQ(200, pulled.status) << pulled.body;
        EXPECT_EQ("<wsen:PullResponse><wsen:EnumerationContext></wsen:EnumerationContext><wsen:Items>" + rest +
                      "</wsen:Items><wsen:EndOfSequence/></wsen:PullResponse>",
                  between(pulled.body, "<s:Body>", "</s:Body>"));
    }
}

// A Get through the URI of a base class of the volume's class answers as
// CIM-XML's GetInstance of that name does, and the reason a client reads
// carries none of the object layer's error heading, and names the object
// as the client did, not in the object layer's encoding of its records.
TEST_F(WSManShipped, GetThroughABaseClassAnswersAsCimXml)
{
    const std::string vantor = "root/vantor";
    const Answer names = server->cimxml("EnumerateInstanceNames", vantor,
                                        "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"Corv_StorageVolume\"/>"
                                        "</IPARAMVALUE>");
    ASSERT_EQ(200, names.status) << names.body;
    const Selectors keys = keysOf(names.body);
    ASSERT_EQ(4u, keys.size()) << names.body;
    Selectors selectors = {{"__cimnamespace", vantor}};
    selectors.insert(selectors.end(), keys.begin(), keys.end());
    const Answer cimxml = server->cimxml("GetInstance", vantor,
                                         "<IPARAMVALUE NAME=\"InstanceName\">" +
                                             instanceNameOf("CIM_StorageVolume", keys) + "</IPARAMVALUE>");
    ASSERT_EQ(200, cimxml.status) << cimxml.body;
    // Not found over CIM-XML: the class of the name serves no instance.
    ASSERT_EQ("6", between(cimxml.body, "<ERROR CODE=\"", "\"")) << cimxml.body;
    const std::string id = nextMessageId();
    const Answer got = server->wsman(
        envelope(std::string(TRANSFER) + "Get", std::string(CIM_URI) + "CIM_StorageVolume", selectors, "", id));
    EXPECT_EQ(400, got.status) << got.body;
    EXPECT_EQ("s:Sender | wsa:DestinationUnreachable | http://schemas.xmlsoap.org/ws/2004/08/addressing/fault | " +
                  id + " | ",
              faultOf(got.body))
        << got.body;
    const std::string reason = between(got.body, "<s:Text xml:lang=\"en-US\">", "</s:Text>");
    std::string named = "CIM_StorageVolume.";
    for (const auto& key : keys)
        named += (named.back() == '.' ? "" : ",") + key.first + "=\"" + key.second + "\"";
    EXPECT_EQ("Not found: " + named, reason);
    for (const char* heading : {"C:ERROR_", "F:ERROR_", "ERROR_CLASS", "ERROR_FAMILY"})
        EXPECT_FALSE(contains(reason, heading)) << reason;
}

// A CQL filter on a class's resource URI answers as an enumeration without
// a filter does: the items with the answer only when it asked for an
// optimized enumeration, at most MaxElements of them, and a context that
// Pulls of at most MaxElements continue until EndOfSequence. Every mode
// gives the volumes CIM-XML's ExecQuery of the same query gives.
TEST_F(WSManShipped, FilteredEnumerationsArePulledFromTheirContext)
{
    const std::string vantor = "root/vantor";
    const std::string query = "SELECT * FROM Corv_StorageVolume WHERE BlockSize = 512";
    const Answer cimxml = server->cimxml("ExecQuery", vantor,
                                         "<IPARAMVALUE NAME=\"QueryLanguage\"><VALUE>DMTF:CQL</VALUE></IPARAMVALUE>"
                                         "<IPARAMVALUE NAME=\"Query\"><VALUE>" +
                                             query + "</VALUE></IPARAMVALUE>");
    ASSERT_EQ(200, cimxml.status) << cimxml.body;
    std::vector<std::string> expected;
    static const std::regex deviceProperty("<PROPERTY NAME=\"DeviceID\"[^>]*><VALUE>([^<]*)</VALUE>");
    for (std::sregex_iterator it(cimxml.body.begin(), cimxml.body.end(), deviceProperty), end; it != end; ++it)
        expected.push_back((*it)[1].str());
    std::sort(expected.begin(), expected.end());
    ASSERT_GT(expected.size(), 3u) << cimxml.body;

    const std::string uri = std::string(CIM_URI) + "Corv_StorageVolume";
    const Selectors ns = {{"__cimnamespace", vantor}};
    const std::string filter =
        "<wsman:Filter Dialect=\"http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf\">" + query + "</wsman:Filter>";
    struct Row {
        const char* name;
        std::string inner;  // of the Enumerate, before the filter
        size_t first;       // items in the answer
        bool references;    // the items are endpoint references
    } rows[] = {
        {"not optimized, MaxElements ignored", "<wsman:MaxElements>2</wsman:MaxElements>", 0, false},
        {"optimized, two", "<wsman:OptimizeEnumeration/><wsman:MaxElements>2</wsman:MaxElements>", 2, false},
        {"optimized, the one of no MaxElements", "<wsman:OptimizeEnumeration/>", 1, false},
        {"optimized references", "<wsman:OptimizeEnumeration/><wsman:MaxElements>3</wsman:MaxElements>"
                                 "<wsman:EnumerationMode>EnumerateEPR</wsman:EnumerationMode>",
         3, true},
    };
    static const std::regex deviceElement("<i:DeviceID>([^<]*)</i:DeviceID>");
    static const std::regex deviceSelector("<wsman:Selector Name=\"DeviceID\">([^<]*)</wsman:Selector>");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto devices = [&](const std::string& body) {
            std::vector<std::string> found;
            const std::regex& pattern = r.references ? deviceSelector : deviceElement;
            for (std::sregex_iterator it(body.begin(), body.end(), pattern), end; it != end; ++it)
                found.push_back((*it)[1].str());
            return found;
        };
        const Answer opened = server->wsman(envelope(std::string(ENUMERATION) + "Enumerate", uri, ns,
                                                     "<wsen:Enumerate>" + r.inner + filter + "</wsen:Enumerate>",
                                                     nextMessageId()));
        ASSERT_EQ(200, opened.status) << opened.body;
        std::vector<std::string> seen = devices(opened.body);
        EXPECT_EQ(r.first, seen.size()) << opened.body;
        EXPECT_FALSE(contains(opened.body, "EndOfSequence")) << opened.body;
        std::string context = between(opened.body, "<wsen:EnumerationContext>", "</");
        ASSERT_FALSE(context.empty()) << opened.body;
        int pulls = 0;
        for (bool ended = false; !ended && pulls < 100; ++pulls) {
            const Answer pulled = server->wsman(envelope(
                std::string(ENUMERATION) + "Pull", uri, ns,
                "<wsen:Pull><wsen:EnumerationContext>" + context +
                    "</wsen:EnumerationContext><wsen:MaxElements>2</wsen:MaxElements></wsen:Pull>",
                nextMessageId()));
            ASSERT_EQ(200, pulled.status) << pulled.body;
            const std::vector<std::string> batch = devices(pulled.body);
            EXPECT_LE(batch.size(), 2u) << pulled.body;
            seen.insert(seen.end(), batch.begin(), batch.end());
            ended = contains(pulled.body, "<wsen:EndOfSequence/>");
            context = between(pulled.body, "<wsen:EnumerationContext>", "</");
            EXPECT_EQ(ended, context.empty()) << pulled.body;
        }
        EXPECT_EQ((expected.size() - r.first + 1) / 2, static_cast<size_t>(pulls));
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(expected, seen);
    }
}

// An Enumerate that asks for TotalItemsCountEstimate gets the count of the
// whole enumeration in its header, as many as CIM-XML names, optimized or
// not, whether its answer ends the sequence or not: the array's volumes,
// the interop namespace's registered profiles and the repository, and 0 for a class of no instance (the
// subscriptions of a server just started). A Pull that asks gets the same
// count, also the one that answers the end of an enumeration its Enumerate
// ended; one that does not ask gets none.
TEST_F(WSManShipped, TheEstimateOfAnEnumerationEndedAtTheEnumerateIsItsCount)
{
    const std::string estimate = "<wsman:RequestTotalItemsCountEstimate/>";
    const std::string all = "<wsman:OptimizeEnumeration/><wsman:MaxElements>100000</wsman:MaxElements>"
                            "<wsman:EnumerationMode>EnumerateObjectAndEPR</wsman:EnumerationMode>";
    const std::string two = "<wsman:OptimizeEnumeration/><wsman:MaxElements>2</wsman:MaxElements>";
    // Every item, in either form, declares the namespace of its class.
    const auto items = [](const std::string& body) {
        const std::string item = "xmlns:i=\"";
        size_t n = 0;
        for (size_t at = body.find(item); at != std::string::npos; at = body.find(item, at + 1))
            ++n;
        return n;
    };
    // The header's one estimate element, whole; empty when it has none.
    const auto estimateIn = [](const std::string& body) {
        const std::string header = between(body, "<s:Header>", "</s:Header>");
        const std::string open = "<wsman:TotalItemsCountEstimate";
        const size_t at = header.find(open);
        if (at == std::string::npos)
            return std::string();
        EXPECT_EQ(std::string::npos, header.find(open, at + 1)) << body;
        const size_t end = header.find('>', at);
        if (end != std::string::npos && header[end - 1] == '/')
            return header.substr(at, end + 1 - at);
        const std::string close = "</wsman:TotalItemsCountEstimate>";
        const size_t closing = header.find(close, at);
        return closing == std::string::npos ? header.substr(at) : header.substr(at, closing + close.size() - at);
    };
    const auto counted = [](size_t n) {
        return "<wsman:TotalItemsCountEstimate>" + std::to_string(n) + "</wsman:TotalItemsCountEstimate>";
    };
    struct Row {
        const char* nameSpace;
        const char* className;
        std::string inner;  // of the Enumerate
        size_t minimum;     // instances the class has at least
    } rows[] = {
        {"root/vantor", "Corv_StorageVolume", all, 40},
        {"interop", "CIM_RegisteredProfile", all, 3},
        {"interop", "CIM_IndicationSubscription", "", 0},
        {"interop", "CIM_IndicationSubscription", all, 0},
        {"root/vantor", "Corv_StorageVolume", "", 40},
        {"root/vantor", "Corv_StorageVolume", two, 40},
        {"interop", "CIM_RegisteredProfile", "", 3},
        {"root/vantor/qumo", "QUMO_Repository", "", 1},
        {"root/vantor/qumo", "QUMO_Repository", all, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.className) + " " + r.inner);
        const std::string uri = std::string(CIM_URI) + r.className;
        const Selectors ns = {{"__cimnamespace", r.nameSpace}};
        const Answer names = server->cimxml("EnumerateInstanceNames", r.nameSpace,
                                            std::string("<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"") +
                                                r.className + "\"/></IPARAMVALUE>");
        ASSERT_EQ(200, names.status) << names.body;
        const size_t count = namesOf(names.body).size();
        if (r.minimum == 0)
            ASSERT_EQ(0u, count) << names.body;
        else
            ASSERT_GE(count, r.minimum) << names.body;
        const Answer opened =
            server->wsman(envelope(std::string(ENUMERATION) + "Enumerate", uri, ns,
                                   "<wsen:Enumerate>" + r.inner + "</wsen:Enumerate>", nextMessageId(), estimate));
        ASSERT_EQ(200, opened.status) << opened.body;
        EXPECT_EQ(counted(count), estimateIn(opened.body)) << opened.body;
        // What the Enumerate delivers is unchanged by the count.
        const size_t first = r.inner == all ? count : r.inner == two ? std::min<size_t>(2, count) : 0;
        EXPECT_EQ(first, items(opened.body)) << opened.body;
        // An Enumerate that is not optimized has no EndOfSequence to give.
        const bool ended = r.inner == all || (r.inner == two && count <= 2);
        EXPECT_EQ(ended, contains(opened.body, "EndOfSequence")) << opened.body;
        // Without the request, no estimate.
        const Answer plain =
            server->wsman(envelope(std::string(ENUMERATION) + "Enumerate", uri, ns,
                                   "<wsen:Enumerate>" + r.inner + "</wsen:Enumerate>", nextMessageId()));
        ASSERT_EQ(200, plain.status) << plain.body;
        EXPECT_FALSE(contains(plain.body, "TotalItemsCountEstimate")) << plain.body;
        if (ended)
            continue;
        // The Pulls of the counted enumeration: the same count while they
        // ask for it, none when they do not, every item delivered once.
        std::string context = between(opened.body, ":EnumerationContext>", "</");
        size_t pulled = first;
        for (int pulls = 0; pulls < 100; ++pulls) {
            const bool ask = pulls % 2 == 0;
            const Answer a = server->wsman(envelope(std::string(ENUMERATION) + "Pull", uri, ns,
                                                    "<wsen:Pull><wsen:EnumerationContext>" + context +
                                                        "</wsen:EnumerationContext><wsen:MaxElements>7"
                                                        "</wsen:MaxElements></wsen:Pull>",
                                                    nextMessageId(), ask ? estimate : ""));
            ASSERT_EQ(200, a.status) << a.body;
            const bool sequenceEnded = contains(a.body, "EndOfSequence");
            EXPECT_EQ(ask ? counted(count) : "", estimateIn(a.body)) << a.body;
            pulled += items(a.body);
            if (sequenceEnded)
                break;
            context = between(a.body, ":EnumerationContext>", "</");
        }
        EXPECT_EQ(count, pulled);
    }
}

}  // namespace
