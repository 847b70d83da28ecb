// A valid account's forbidden calls, under either security manager,
// against the real server on the shipped configuration, driven with curl:
// a monitor's calls refused on CIM-XML, WS-Management and the REST
// protocol from one address, on the management calls from another and on
// the administration pages from a third add to the security
// log nothing but the sums of the refusals, a line for the account and
// one for each address per interval (the last written as the server
// stops), which say how many were refused, of which resources, for whom
// and from where; and nothing to the change log. A listing refuses
// nothing: what a monitor's role may not see is left out of the Tavra
// types and service document, CIM-XML class names and associators and a
// WS-Management enumeration of associated instances, and only its request
// for a class by name is summed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SetupWebTestServer.h"

namespace {

using servertest::contains;
using setuptest::SetupServer;

const char* const Managers[] = {"legacy_security", "kesto_security"};
const char Mona[] = "mona";
const char MonaPassword[] = "Mona-e2e-Pass-1234";
const int Rounds = 30;

struct Answer {
    int status = 0;
    std::string body;
};

// One request as mona from the address; options are curl's.
Answer send(const std::string& url, const std::string& address, const std::string& options)
{
    wxn_test::ScratchDir scratch;
    const std::string body = scratch.path() + "/body";
    Answer a;
    a.status = std::atoi(servertest::run("curl -s -k --max-time 60 --interface " + address + " -u " +
                                         servertest::quoted(std::string(Mona) + ":" + MonaPassword) + " -o " +
                                         servertest::quoted(body) + " -w '%{http_code}' " + options + " " +
                                         servertest::quoted(url) + " 2>/dev/null")
                             .c_str());
    a.body = wxn_test::readFile(body);
    return a;
}

std::string securityLog(const SetupServer& s)
{
    return wxn_test::readFile(s.run + "/logs/securitylog.txt");
}

std::string changeLog(const SetupServer& s)
{
    return wxn_test::readFile(s.run + "/logs/securitychanges.txt");
}

// The lines of text, each from its severity on.
std::vector<std::string> linesOf(const std::string& text)
{
    static const std::regex severity("-[A-Z]- ");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::smatch at;
        lines.push_back(std::regex_search(line, at, severity) ? line.substr(at.position(0)) : line);
    }
    return lines;
}

// What the sums of the lines say, every line being one of them.
struct Sums {
    size_t lines = 0;
    size_t others = 0;  // lines that are no sum of these refusals
    std::string other;
    long forMona = 0;
    long fromCalls = 0;       // 127.0.0.2
    long fromManagement = 0;  // 127.0.0.3
    long fromPages = 0;       // 127.0.0.4
};

Sums sumsOf(const std::vector<std::string>& lines)
{
    static const std::regex account(
        "-W- QUMO: Access denied in [0-9]+ s for user \"mona\": ([0-9]+) refusals? of [0-9]+ resources? \\(the "
        "first: [^)]+\\), from [1-3] clients?");
    static const std::regex address(
        "-W- QUMO: Access denied in [0-9]+ s from client 127\\.0\\.0\\.([234]): ([0-9]+) refusals?, for 1 user");
    // A page login's notice under the toolkit manager that no OS-login
    // authority is configured: once, and no refusal.
    static const std::regex notice("-W- KestoOSLoginConfigurationManager: No OS-login authority is configured: .*");
    Sums sums;
    for (const std::string& line : lines) {
        std::smatch m;
        ++sums.lines;
        if (std::regex_match(line, m, account)) {
            sums.forMona += std::stol(m[1]);
        } else if (std::regex_match(line, m, address)) {
            (m[1] == "2" ? sums.fromCalls : m[1] == "3" ? sums.fromManagement : sums.fromPages) += std::stol(m[2]);
        } else if (std::regex_match(line, notice)) {
            --sums.lines;
        } else {
            ++sums.others;
            sums.other = line;
        }
    }
    return sums;
}

// Every first group of the pattern in text, in order.
std::vector<std::string> allOf(const std::string& text, const std::string& pattern)
{
    const std::regex re(pattern);
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        found.push_back((*it)[1]);
    return found;
}

std::string cimXmlCall(const std::string& method, const std::string& body)
{
    return "-H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall' -H 'CIMMethod: " +
           method + "' -H 'CIMObject: interop' --data-raw " +
           servertest::quoted("<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
                              "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"" +
                              method + "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"interop\"/></LOCALNAMESPACEPATH>" +
                              body + "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>");
}

// A WS-Management message of the action over every class in "interop".
std::string wsmanCall(const std::string& action, const std::string& body)
{
    return "-H 'Content-Type: application/soap+xml;charset=UTF-8' --data-raw " +
           servertest::quoted(
               "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
               "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
               "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\" "
               "xmlns:wsen=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\" "
               "xmlns:b=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd\"><s:Header>"
               "<wsa:To s:mustUnderstand=\"true\">http://127.0.0.1/wsman</wsa:To><wsman:ResourceURI "
               "s:mustUnderstand=\"true\">http://schemas.dmtf.org/wbem/wscim/1/*</wsman:ResourceURI><wsa:ReplyTo>"
               "<wsa:Address s:mustUnderstand=\"true\">http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
               "</wsa:Address></wsa:ReplyTo><wsa:Action s:mustUnderstand=\"true\">"
               "http://schemas.xmlsoap.org/ws/2004/09/enumeration/" +
               action +
               "</wsa:Action><wsa:MessageID>uuid:00000000-0000-4000-8000-000000000001</wsa:MessageID>"
               "<wsman:SelectorSet><wsman:Selector Name=\"__cimnamespace\">interop</wsman:Selector>"
               "</wsman:SelectorSet></s:Header><s:Body>" +
               body + "</s:Body></s:Envelope>");
}

// The line with the count of seconds of its interval left out: a sum
// written as the server stops covers the seconds since its first refusal.
std::string withoutSeconds(const std::string& line)
{
    static const std::regex seconds("^(-W- QUMO: Access denied in )[0-9]+( s )");
    return std::regex_replace(line, seconds, "$1N$2");
}

}  // namespace

TEST(AccessDenialsEndToEnd, AListingLeavesOutWhatTheRoleMayNotSeeAndOnlyAClassAskedForByNameIsSummed)
{
    const std::string profile = "Vantor Corporation:Server Profile:1.1.0";
    for (const char* manager : Managers) {
        SCOPED_TRACE(manager);
        // The monitor may read the registered profiles of "interop", and
        // nothing else there.
        SetupServer s(manager, [](const std::string& conf) {
            const std::string path = conf + "/../providers/ServerProfileProvider_Roles.xml";
            std::string roles = wxn_test::readFile(path);
            const std::string shipped = "<Object Name=\"QUMO_RegisteredProfile\"><Role Name=\"administrator\"/>";
            const size_t at = roles.find(shipped);
            ASSERT_NE(std::string::npos, at) << roles;
            roles.insert(at + shipped.size(), "<Role Name=\"monitor\"/>");
            std::ofstream(path, std::ios::trunc) << roles;
        });
        ASSERT_TRUE(s.started) << s.diagnostics();
        ASSERT_EQ(200, s.request("/management/addUser", "",
                                 std::string("Username=") + Mona + "&Password=" + MonaPassword +
                                     "&Role=monitor&PasswordNeverExpires=true")
                           .status);
        const std::string plain = "http://127.0.0.1:" + std::to_string(s.httpPort);
        const std::string securityBefore = securityLog(s);

        const Answer types = send(plain + "/qumo/tavra/interop/types", "127.0.0.2", "-H 'Accept: application/json'");
        EXPECT_EQ(200, types.status) << types.body;
        EXPECT_EQ(std::vector<std::string>{"QUMO_RegisteredProfile"},
                  allOf(types.body, "\"rel\" : \"self\",\\s*\"href\" : \"[^\"]*/qumo/tavra/interop/types/([A-Za-z_]+)\""))
            << types.body;
        const Answer service = send(plain + "/qumo/tavra/ServiceDocument", "127.0.0.2", "");
        EXPECT_EQ(200, service.status) << service.body;
        const Answer names = send(plain + "/cimom", "127.0.0.2",
                                  cimXmlCall("EnumerateClassNames",
                                             "<IPARAMVALUE NAME=\"DeepInheritance\"><VALUE>TRUE</VALUE></IPARAMVALUE>"));
        EXPECT_EQ(200, names.status);
        EXPECT_EQ(std::vector<std::string>{"QUMO_RegisteredProfile"}, allOf(names.body, "<CLASSNAME NAME=\"([^\"]+)\"/>"))
            << names.body;
        // The server profile's associated objects: a registered profile,
        // a subprofile, a software identity and the object manager.
        const Answer associated =
            send(plain + "/cimom", "127.0.0.2",
                 cimXmlCall("AssociatorNames",
                            "<IPARAMVALUE NAME=\"ObjectName\"><INSTANCENAME CLASSNAME=\"QUMO_RegisteredProfile\">"
                            "<KEYBINDING NAME=\"InstanceID\"><KEYVALUE VALUETYPE=\"string\">" +
                                profile + "</KEYVALUE></KEYBINDING></INSTANCENAME></IPARAMVALUE>"));
        EXPECT_EQ(200, associated.status);
        EXPECT_EQ(std::vector<std::string>{"QUMO_RegisteredProfile"},
                  allOf(associated.body, "<INSTANCENAME CLASSNAME=\"([^\"]+)\">"))
            << associated.body;
        EXPECT_EQ(std::vector<std::string>{"Vantor Corporation:Profile Registration:1.0.0"},
                  allOf(associated.body, "<KEYBINDING NAME=\"InstanceID\"><KEYVALUE [^>]*>([^<]*)<"))
            << associated.body;
        const Answer enumerated =
            send(plain + "/wsman", "127.0.0.2",
                 wsmanCall("Enumerate",
                           "<wsen:Enumerate><wsman:Filter Dialect=\"http://schemas.dmtf.org/wbem/wsman/1/cimbinding/"
                           "associationFilter\"><b:AssociatedInstances><b:Object><wsa:Address>"
                           "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address>"
                           "<wsa:ReferenceParameters><wsman:ResourceURI>http://schemas.dmtf.org/wbem/wscim/1/"
                           "cim-schema/2/QUMO_RegisteredProfile</wsman:ResourceURI><wsman:SelectorSet><wsman:Selector "
                           "Name=\"InstanceID\">" +
                               profile +
                               "</wsman:Selector><wsman:Selector Name=\"__cimnamespace\">interop</wsman:Selector>"
                               "</wsman:SelectorSet></wsa:ReferenceParameters></b:Object></b:AssociatedInstances>"
                               "</wsman:Filter></wsen:Enumerate>"));
        EXPECT_EQ(200, enumerated.status) << enumerated.body;
        const std::vector<std::string> context =
            allOf(enumerated.body, "<wsen:EnumerationContext>([^<]+)</wsen:EnumerationContext>");
        ASSERT_EQ(1u, context.size()) << enumerated.body;
        const Answer pulled =
            send(plain + "/wsman", "127.0.0.2",
                 wsmanCall("Pull", "<wsen:Pull><wsen:EnumerationContext>" + context[0] +
                                       "</wsen:EnumerationContext><wsen:MaxElements>50</wsen:MaxElements></wsen:Pull>"));
        EXPECT_EQ(200, pulled.status) << pulled.body;
        EXPECT_EQ(std::vector<std::string>{"Vantor Corporation:Profile Registration:1.0.0"},
                  allOf(pulled.body, "<i:QUMO_RegisteredProfile .*?<i:InstanceID>([^<]+)</i:InstanceID>"))
            << pulled.body;
        EXPECT_TRUE(contains(pulled.body, "<wsen:EndOfSequence/>")) << pulled.body;

        // A class asked for by name that the role may not read.
        const Answer named = send(plain + "/qumo/tavra/interop/types/QUMO_ObjectManager", "127.0.0.2",
                                  "-H 'Accept: application/json'");
        EXPECT_EQ(400, named.status);
        EXPECT_TRUE(contains(named.body, "\"ErrorCode\" : 2,")) << named.body;
        EXPECT_EQ(4, s.server().terminate()) << s.diagnostics();

        const std::string security = securityLog(s);
        ASSERT_EQ(securityBefore, security.substr(0, securityBefore.size()));
        std::vector<std::string> added;
        for (const std::string& line : linesOf(security.substr(securityBefore.size())))
            added.push_back(withoutSeconds(line));
        EXPECT_EQ((std::vector<std::string>{"-W- QUMO: Access denied in N s for user \"mona\": 1 refusal of 1 resource "
                                            "(the first: class interop:QUMO_ObjectManager), from 1 client",
                                            "-W- QUMO: Access denied in N s from client 127.0.0.2: 1 refusal, for 1 user"}),
                  added);
    }
}

TEST(AccessDenialsEndToEnd, AnAccountsForbiddenCallsAreSummedNotWrittenOneByOne)
{
    for (const char* manager : Managers) {
        SCOPED_TRACE(manager);
        SetupServer s(manager);
        ASSERT_TRUE(s.started) << s.diagnostics();
        ASSERT_EQ(200, s.request("/management/addUser", "",
                                 std::string("Username=") + Mona + "&Password=" + MonaPassword +
                                     "&Role=monitor&PasswordNeverExpires=true")
                           .status);
        wxn_test::ScratchDir scratch;
        const std::string enumerate = scratch.path() + "/enumerate.xml";
        servertest::writeFile(enumerate,
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
                              "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL "
                              "NAME=\"EnumerateInstances\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE "
                              "NAME=\"vantor\"/><NAMESPACE NAME=\"qumo\"/></LOCALNAMESPACEPATH><IPARAMVALUE "
                              "NAME=\"ClassName\"><CLASSNAME NAME=\"QUMO_Repository\"/></IPARAMVALUE></IMETHODCALL>"
                              "</SIMPLEREQ></MESSAGE></CIM>");
        const std::string plain = "http://127.0.0.1:" + std::to_string(s.httpPort);
        const std::string cimXml = "-H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: "
                                   "MethodCall' -H 'CIMMethod: EnumerateInstances' -H 'CIMObject: root%2Fvantor%2Fqumo' "
                                   "--data-binary @" + servertest::quoted(enumerate);
        const std::string wsmanEnumerate = scratch.path() + "/enumerate-wsman.xml";
        servertest::writeFile(
            wsmanEnumerate,
            "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
            "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
            "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\" "
            "xmlns:wsen=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"><s:Header>"
            "<wsa:To s:mustUnderstand=\"true\">http://127.0.0.1/wsman</wsa:To><wsman:ResourceURI "
            "s:mustUnderstand=\"true\">http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/QUMO_Repository"
            "</wsman:ResourceURI><wsa:ReplyTo><wsa:Address s:mustUnderstand=\"true\">"
            "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address></wsa:ReplyTo>"
            "<wsa:Action s:mustUnderstand=\"true\">http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate"
            "</wsa:Action><wsa:MessageID>uuid:00000000-0000-4000-8000-000000000001</wsa:MessageID>"
            "<wsman:SelectorSet><wsman:Selector Name=\"__cimnamespace\">root/vantor/qumo</wsman:Selector>"
            "</wsman:SelectorSet></s:Header><s:Body><wsen:Enumerate/></s:Body></s:Envelope>");
        const std::string wsman = "-H 'Content-Type: application/soap+xml;charset=UTF-8' --data-binary @" +
                                  servertest::quoted(wsmanEnumerate);
        const std::string rest = plain + "/qumo/tavra/root/vantor/qumo/types/QUMO_Repository/instances";
        const std::string made = "--data-raw 'Username=made&Password=Made-e2e-Pass-1&Role=monitor'";
        const std::string securityBefore = securityLog(s);
        const std::string changesBefore = changeLog(s);
        const auto started = std::chrono::steady_clock::now();

        const Answer refusedCall = send(plain + "/cimom", "127.0.0.2", cimXml);
        ASSERT_EQ(200, refusedCall.status);
        ASSERT_TRUE(contains(refusedCall.body, "<IMETHODRESPONSE NAME=\"EnumerateInstances\"><ERROR CODE=\"2\" "))
            << refusedCall.body;
        const Answer refusedManagement = send(s.base() + "/management/addUser", "127.0.0.3", made);
        ASSERT_EQ(403, refusedManagement.status) << refusedManagement.body;
        const std::string jar = scratch.path() + "/cookies";
        const Answer page = send(s.base() + "/QumoConfig/WebLogin", "127.0.0.4",
                                 "-c " + servertest::quoted(jar) + " --data-raw " +
                                     servertest::quoted(std::string("Username=") + Mona + "&Password=" + MonaPassword +
                                                        "&Language="));
        ASSERT_EQ(200, page.status) << page.body;
        for (int i = 0; i < Rounds; ++i) {
            const Answer shown = send(s.base() + "/QumoConfig/AddUserPage", "127.0.0.4", "-b " + servertest::quoted(jar));
            EXPECT_EQ(403, shown.status) << shown.body;
            if (i > 0) {
                const Answer call = send(plain + "/cimom", "127.0.0.2", cimXml);
                EXPECT_EQ(200, call.status);
                EXPECT_EQ(refusedCall.body, call.body);
                const Answer management = send(s.base() + "/management/addUser", "127.0.0.3", made);
                EXPECT_EQ(403, management.status);
                EXPECT_EQ(refusedManagement.body, management.body);
            }
            const Answer read = send(rest, "127.0.0.2", "-H 'Accept: application/json'");
            EXPECT_EQ(400, read.status);
            EXPECT_TRUE(contains(read.body, "\"ErrorCode\" : 2,")) << read.body;
            const Answer enumerated = send(plain + "/wsman", "127.0.0.2", wsman);
            EXPECT_EQ(400, enumerated.status) << enumerated.body;
            EXPECT_TRUE(contains(enumerated.body, "<s:Subcode><s:Value>wsman:AccessDenied</s:Value></s:Subcode>")) << enumerated.body;
        }
        // Meanwhile the log holds the sums of the intervals that ended, if
        // any; the rest are written as the server stops.
        const Sums during = sumsOf(linesOf(securityLog(s).substr(securityBefore.size())));
        EXPECT_EQ(0u, during.others) << during.other;
        EXPECT_EQ(4, s.server().terminate()) << s.diagnostics();
        const long seconds = static_cast<long>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());

        const std::string security = securityLog(s);
        ASSERT_EQ(securityBefore, security.substr(0, securityBefore.size()));
        const std::vector<std::string> added = linesOf(security.substr(securityBefore.size()));
        const Sums sums = sumsOf(added);
        EXPECT_EQ(0u, sums.others) << sums.other << "\n" << security.substr(securityBefore.size());
        EXPECT_EQ(3 * Rounds, sums.fromCalls);
        EXPECT_EQ(Rounds, sums.fromManagement);
        // Each page refused, and what the login's pages asked of the role.
        EXPECT_GE(sums.fromPages, Rounds);
        EXPECT_EQ(sums.fromCalls + sums.fromManagement + sums.fromPages, sums.forMona);
        // Four lines an interval, whatever the number of calls.
        EXPECT_LE(sums.lines, static_cast<size_t>(4 * (seconds / 10 + 1))) << security.substr(securityBefore.size());
        EXPECT_EQ(changesBefore, changeLog(s));
    }
}
