// Creation of the two IP filters from their database files. A filter is
// created once per process, so every scenario runs in a forked child with a
// base directory of its own and hands back what it saw as text: "$BASE"
// stands for its base directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "IPFilterTestSupport.h"
#include "IPFiltering.h"
#include "LocalIPFiltering.h"

namespace {

using iptest::Lines;
using iptest::linesText;

const char* const DECLARATION = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n";
const std::string UNSET = "<unset>";
const std::string RELATIVE = "conf/qumo";
// As database: a directory stands where the file should be.
const std::string DIRECTORY = "<directory>";

struct Child {
    const wxntest::TempDir& dir;
    sectest::RecordingLog* log;

    std::string path(const char* name) const { return dir / name; }
    // The log lines so far, with the base directory written "$BASE".
    std::string lines() const
    {
        std::string text = linesText(log->take());
        for (size_t at; (at = text.find(dir.path())) != std::string::npos;)
            text.replace(at, dir.path().size(), "$BASE");
        return text;
    }
};

// In a forked child: a base directory (baseDir "" means the temporary one)
// with database (when not empty) under name, the QUMO settings with extra,
// and a recording server log; then body.
std::string scenario(const std::string& baseDir, const std::string& extra, const char* name,
                     const std::string& database, const std::function<std::string(Child&)>& body)
{
    return iptest::runInChild([&]() -> std::string {
        wxntest::TempDir dir;
        const std::string settings = dir / "settings";
        ::mkdir(settings.c_str(), 0700);
        const std::string base = baseDir.empty() ? dir.path() : baseDir == UNSET ? "" : baseDir;
        wxntest::writeFile(settings + "/QUMO_settings.xml", iptest::qumoSettings(base, extra));
        if (!iptest::loadSettings(settings))
            return "<settings did not load>";
        if (database == DIRECTORY)
            ::mkdir((dir / name).c_str(), 0700);
        else if (!database.empty())
            wxntest::writeFile(dir / name, database);
        Child child{dir, iptest::recordServerLog()};
        return body(child);
    });
}

template <class Filter>
std::string create()
{
    const std::string failure = iptest::failure([] { Filter::getInstance(); });
    return failure == "<no exception>" ? "created" : "throws " + failure;
}

std::string ipDocument(const std::string& root, const std::string& body)
{
    return DECLARATION + ("<" + root + ">\n") + body + "</" + root + ">\n";
}

const char* const IP_FAILED =
    "throws Security|QUMO|IPFiltering|Error construction IPFiltering object. |-1";
const char* const LOCAL_FAILED =
    "throws Security|QUMO|LocalIPFiltering|Error construction LocalIPFiltering object. |-1";

TEST(WxnIPFilterLoad, AHandWrittenDatabaseLoadsAsItStands)
{
    // Root in capitals, blanks around a text, an empty entry, a duplicate,
    // the long mapped form, a mapped address in another form, a NUL after
    // the root element and junk behind it.
    const std::string database = ipDocument("IPFILTERINGDATABASE",
                                            "  <IpAddress> 10.0.0.5 </IpAddress>\n"
                                            "<ipaddress>0:0:0:0:0:FFFF:0A00:0007</ipaddress>\n"
                                            "<ipaddress>::ffff:10.0.0.8</ipaddress>\n"
                                            "<ipaddress/>\n"
                                            "<ipaddress>10.0.0.5</ipaddress>\n") +
                                 std::string(1, '\0') + "junk";
    const std::string got = scenario(
        "", iptest::boolSetting("EnableIPFiltering", true), IPFiltering::IPFILTER_DATABASE,
        database, [](Child& c) {
            std::string out = create<IPFiltering>() + "\n";
            out += c.lines();
            IPFiltering& f = *IPFiltering::getInstance();
            out += "list " + iptest::listText(f.getTrustedClients()) + "\n";
            for (const char* client : {"10.0.0.5", "::ffff:10.0.0.5", "10.0.0.7", "::ffff:10.0.0.7",
                                       "10.0.0.8", "::ffff:10.0.0.8"})
                out += std::string(client) + (f.canClientAccess(client) ? " in\n" : " out\n");
            // Hand-written entries go by the text the list shows.
            f.deleteTrustedClient("::ffff:10.0.0.8");
            f.deleteTrustedClient("0:0:0:0:0:FFFF:0A00:0007");
            f.deleteTrustedClient("10.0.0.5");
            out += "list " + iptest::listText(f.getTrustedClients()) + "\n";
            return out + wxntest::readFile(c.path(IPFiltering::IPFILTER_DATABASE));
        });
    EXPECT_EQ(got,
              "created\n"
              "IPFiltering|3|Reading the IP database file ...\n"
              "IPFiltering|4|Reading IP database file.\n"
              "list 10.0.0.5,0:0:0:0:0:FFFF:0A00:0007,::ffff:10.0.0.8,,10.0.0.5\n"
              "10.0.0.5 in\n"
              "::ffff:10.0.0.5 in\n"
              "10.0.0.7 in\n"
              "::ffff:10.0.0.7 in\n"
              "10.0.0.8 out\n"
              "::ffff:10.0.0.8 out\n"
              "list ,10.0.0.5\n" +
                  ipDocument("IPFilteringDatabase",
                             "<ipaddress></ipaddress>\n<ipaddress>10.0.0.5</ipaddress>\n"));
}

TEST(WxnIPFilterLoad, AMissingDatabaseIsAnEmptyListAndIsNotCreated)
{
    const std::string got = scenario("", "", IPFiltering::IPFILTER_DATABASE, "", [](Child& c) {
        return create<IPFiltering>() + " list[" +
               iptest::listText(IPFiltering::getInstance()->getTrustedClients()) + "] " +
               (wxntest::exists(c.path(IPFiltering::IPFILTER_DATABASE)) ? "file" : "no file");
    });
    EXPECT_EQ(got, "created list[] no file");
}

TEST(WxnIPFilterLoad, ADatabaseThatDoesNotReadKeepsTheFilterFromBeingCreated)
{
    const std::string start = "IPFiltering|3|Reading the IP database file ...\n";
    const std::string end =
        "IPFiltering|1|Error reading the IP database file: $BASE/IPFilterDatabase.xml\n";
    const std::string attribute =
        "QumoIPFiltering_ElementHandler::processStartElement: Unexpected attribute name '";
    const struct {
        const char* name;
        std::string baseDir;
        std::string database;
        std::string log;
        bool parserText;  // log is the start of the log up to the parser's words
    } cases[] = {
        {"attribute on the root", "", ipDocument("IPFilteringDatabase version=\"1\"", ""),
         start + "IPFiltering|1|" + attribute + "version'. No attributes are expected.\n" +
             "IPFiltering|1|Caught XML exception: " + attribute +
             "version'. No attributes are expected.\n" + end,
         false},
        {"two attributes on an entry", "",
         ipDocument("IPFilteringDatabase", "<ipaddress a=\"1\" b=\"2\">10.0.0.1</ipaddress>\n"),
         start + "IPFiltering|1|" + attribute + "a'. No attributes are expected.\n" +
             "IPFiltering|1|" + attribute + "b'. No attributes are expected.\n" +
             "IPFiltering|1|Caught XML exception: " + attribute +
             "b'. No attributes are expected.\n" + end,
         false},
        {"another root", "", ipDocument("Database", ""),
         start +
             "IPFiltering|1|QumoIPFiltering_ElementHandler::processStartElement: Unexpected "
             "element name 'Database'. Expected element name IPFilteringDatabase\n" +
             "IPFiltering|1|Caught XML exception: QumoIPFiltering_ElementHandler::"
             "processStartElement: Unexpected element name 'Database'. Expected element name "
             "IPFilteringDatabase\n" +
             end,
         false},
        {"another entry element", "", ipDocument("IPFilteringDatabase", "<host>10.0.0.1</host>\n"),
         start +
             "IPFiltering|1|QumoIPFiltering_ElementHandler::processStartElement: Unexpected "
             "element name 'host'. Expected element name ipaddress\n" +
             "IPFiltering|1|Caught XML exception: QumoIPFiltering_ElementHandler::"
             "processStartElement: Unexpected element name 'host'. Expected element name "
             "ipaddress\n" +
             end,
         false},
        {"malformed", "", std::string(DECLARATION) + "<IPFilteringDatabase>\n<ipaddress>1\n",
         start + "IPFiltering|1|Caught XML exception: Fatal Error @ column ", true},
        {"torn (a NUL inside)", "",
         std::string(DECLARATION) + "<IPFilteringDatabase>\n<ipaddr" + std::string(1, '\0') +
             "ess>10.0.0.1</ipaddress>\n</IPFilteringDatabase>\n",
         start + "IPFiltering|1|Caught XML exception: Fatal Error @ column ", true},
        {"a directory in its place", "", DIRECTORY,
         start + "IPFiltering|1|Error opening the IP database file for reading ...\n" + end, false},
        {"base directory unset", UNSET, ipDocument("IPFilteringDatabase", ""),
         "IPFiltering|1|The server's base directory (setting BaseDir of category QUMO) is not an "
         "absolute path; cannot locate IPFilterDatabase.xml\n"
         "IPFiltering|1|Error reading the IP database file: IPFilterDatabase.xml\n",
         false},
        {"base directory relative", RELATIVE, ipDocument("IPFilteringDatabase", ""),
         "IPFiltering|1|The server's base directory (setting BaseDir of category QUMO) is not an "
         "absolute path; cannot locate IPFilterDatabase.xml\n"
         "IPFiltering|1|Error reading the IP database file: IPFilterDatabase.xml\n",
         false},
    };
    for (const auto& c : cases) {
        const std::string got =
            scenario(c.baseDir, "", IPFiltering::IPFILTER_DATABASE, c.database, [](Child& child) {
                const std::string created = create<IPFiltering>() + "\n";
                return created + child.lines();
            });
        const std::string expected = std::string(IP_FAILED) + "\n" + c.log;
        if (c.parserText) {
            // The parser words its own message; the lines around it are fixed.
            EXPECT_EQ(got.substr(0, expected.size()), expected) << c.name;
            EXPECT_EQ(got.substr(got.size() - std::min(got.size(), end.size())), end) << c.name;
            EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 4) << c.name << "\n" << got;
        } else {
            EXPECT_EQ(got, expected) << c.name;
        }
    }
}

TEST(WxnIPFilterLoad, AFailedCreationIsTriedAgainOnTheNextCall)
{
    const std::string got =
        scenario("", "", IPFiltering::IPFILTER_DATABASE,
                 ipDocument("IPFilteringDatabase", "<ipaddress x=\"1\">10.0.0.1</ipaddress>\n"),
                 [](Child& c) {
                     std::string out = create<IPFiltering>() + "\n";
                     wxntest::writeFile(
                         c.path(IPFiltering::IPFILTER_DATABASE),
                         ipDocument("IPFilteringDatabase", "<ipaddress>10.0.0.1</ipaddress>\n"));
                     out += create<IPFiltering>() + " " +
                            iptest::listText(IPFiltering::getInstance()->getTrustedClients());
                     return out;
                 });
    EXPECT_EQ(got, std::string(IP_FAILED) + "\ncreated 10.0.0.1");
}

TEST(WxnIPFilterLoad, EntriesThatNeedMarkupEscapesAreWrittenSoTheyReadBack)
{
    const std::string database =
        ipDocument("IPFilteringDatabase",
                   "<ipaddress>a&amp;b</ipaddress>\n<ipaddress>x&lt;y&gt;</ipaddress>\n"
                   "<ipaddress>caf&#233; &#x4E2D;</ipaddress>\n<ipaddress>&#13;cr</ipaddress>\n");
    const char* const expectedList = "a&b,x<y>,caf\xC3\xA9 \xE4\xB8\xAD,\rcr,10.0.0.1";
    const std::string written =
        ipDocument("IPFilteringDatabase",
                   "<ipaddress>a&amp;b</ipaddress>\n<ipaddress>x&lt;y&gt;</ipaddress>\n"
                   "<ipaddress>caf&#233; &#20013;</ipaddress>\n<ipaddress>&#13;cr</ipaddress>\n"
                   "<ipaddress>10.0.0.1</ipaddress>\n");

    std::string rewritten;
    const std::string first =
        scenario("", "", IPFiltering::IPFILTER_DATABASE, database, [](Child& c) {
            IPFiltering::getInstance()->addTrustedClient("10.0.0.1");
            return iptest::listText(IPFiltering::getInstance()->getTrustedClients()) + "\n" +
                   wxntest::readFile(c.path(IPFiltering::IPFILTER_DATABASE));
        });
    EXPECT_EQ(first, expectedList + std::string("\n") + written);

    const std::string second = scenario(
        "", "", IPFiltering::IPFILTER_DATABASE, written,
        [](Child&) { return iptest::listText(IPFiltering::getInstance()->getTrustedClients()); });
    EXPECT_EQ(second, expectedList);
}

// The database is the owner's alone, like the rest of the run directory,
// also where a hand-written one was readable by others.
TEST(WxnIPFilterLoad, TheWrittenDatabaseIsTheOwnersAlone)
{
    const std::string database = ipDocument("IPFilteringDatabase", "<ipaddress>10.0.0.2</ipaddress>\n");
    const std::string mode = scenario("", "", IPFiltering::IPFILTER_DATABASE, database, [](Child& c) {
        const std::string path = c.path(IPFiltering::IPFILTER_DATABASE);
        ::chmod(path.c_str(), 0644);
        IPFiltering::getInstance()->addTrustedClient("10.0.0.1");
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            return std::string("no file");
        return std::to_string(st.st_mode & 0777) + " " + iptest::listText(IPFiltering::getInstance()->getTrustedClients());
    });
    EXPECT_EQ(std::to_string(0600) + " 10.0.0.2,10.0.0.1", mode);
}

std::string localSettings(bool persistent, bool on)
{
    return iptest::boolSetting("LocalIPFilteringPersistence", persistent) +
           iptest::boolSetting("EnableLocalIPFiltering", on);
}

TEST(WxnIPFilterLoad, WithoutPersistenceTheQuarantineFileIsNeverTouched)
{
    const std::string broken = ipDocument("LocalIPFilteringDatabase a=\"1\"", "");
    for (const std::string& base : {std::string(), UNSET}) {
        const std::string got = scenario(
            base, localSettings(false, true), LocalIPFiltering::LOCAL_IPFILTER_DATABASE, broken,
            [&](Child& c) {
                std::string out = create<LocalIPFiltering>() + "\n";
                LocalIPFiltering& f = *LocalIPFiltering::getInstance();
                f.quarantine("10.0.0.1");
                out += c.lines() + "list " + iptest::listText(f.getQuarantinedIPList()) + "\n";
                out += f.shouldAcceptRequest("10.0.0.1:5989") ? "accepted\n" : "refused\n";
                out += f.isPersistentLocalIPFiltering() ? "persistent\n" : "in memory\n";
                const std::string file = c.path(LocalIPFiltering::LOCAL_IPFILTER_DATABASE);
                return out +
                       (wxntest::readFile(file) == broken ? "file as it was" : "file changed");
            });
        EXPECT_EQ(got,
                  "created\n"
                  "LocalIPFiltering|3|Reading the Local IP database file ...\n"
                  "LocalIPFiltering|3|Updating the IP database file ...\n"
                  "SecurityChange|3|Address \"10.0.0.1\" added to the local IP filter, by the server itself\n"
                  "list 10.0.0.1\nrefused\nin memory\nfile as it was")
            << (base.empty() ? "base directory set" : "base directory unset");
    }
}

TEST(WxnIPFilterLoad, WithPersistenceABadQuarantineFileKeepsTheFilterFromBeingCreated)
{
    const std::string start = "LocalIPFiltering|3|Reading the Local IP database file ...\n";
    const std::string attribute =
        "LocalIPFiltering_ElementHandler::processStartElement: Unexpected attribute name 'a'. "
        "No attributes are expected.";
    const std::string element =
        "LocalIPFiltering_ElementHandler::processStartElement: Unexpected element name "
        "'IPFilteringDatabase'. Expected element name LocalIPFilteringDatabase";
    const struct {
        const char* name;
        std::string baseDir;
        std::string database;
        std::string log;
    } cases[] = {
        {"attribute", "", ipDocument("LocalIPFilteringDatabase a=\"1\"", ""),
         start + "LocalIPFiltering|1|" + attribute +
             "\nLocalIPFiltering|1|Caught XML exception: " + attribute +
             "\nLocalIPFiltering|1|Error reading the Local IP database file: "
             "$BASE/LocalIPFilterDatabase.xml\n"},
        {"the other filter's root", "", ipDocument("IPFilteringDatabase", ""),
         start + "LocalIPFiltering|1|" + element +
             "\nLocalIPFiltering|1|Caught XML exception: " + element +
             "\nLocalIPFiltering|1|Error reading the Local IP database file: "
             "$BASE/LocalIPFilterDatabase.xml\n"},
        {"base directory unset", UNSET, "",
         "LocalIPFiltering|1|The server's base directory (setting BaseDir of category QUMO) is "
         "not an absolute path; cannot locate LocalIPFilterDatabase.xml\n"
         "LocalIPFiltering|1|Error reading the Local IP database file: "
         "LocalIPFilterDatabase.xml\n"},
    };
    for (const auto& c : cases) {
        const std::string got =
            scenario(c.baseDir, localSettings(true, false),
                     LocalIPFiltering::LOCAL_IPFILTER_DATABASE, c.database, [](Child& child) {
                         const std::string created = create<LocalIPFiltering>() + "\n";
                         return created + child.lines();
                     });
        EXPECT_EQ(got, std::string(LOCAL_FAILED) + "\n" + c.log) << c.name;
    }
}

TEST(WxnIPFilterLoad, AHandWrittenQuarantineFileLoadsAsItStands)
{
    const std::string database = ipDocument("LOCALIPFILTERINGDATABASE",
                                            "<IPADDRESS>[::1]:5989</IPADDRESS>\n"
                                            "<ipaddress>10.1:5989</ipaddress>\n"
                                            "<ipaddress> 10.0.0.1 </ipaddress>\n") +
                                 std::string(1, '\0');
    const std::string got = scenario(
        "", localSettings(true, true), LocalIPFiltering::LOCAL_IPFILTER_DATABASE, database,
        [](Child& c) {
            std::string out = create<LocalIPFiltering>() + "\n";
            LocalIPFiltering& f = *LocalIPFiltering::getInstance();
            out += "list " + iptest::listText(f.getQuarantinedIPList()) + "\n";
            for (const char* endpoint :
                 {"[::1]:5989", "[0:0:0:0:0:0:0:1]:5989", "[::1]:5988", "10.0.0.1:80",
                  "[::ffff:10.0.0.1]:80", "10.1:5989", "10.1:5988", "10.2:5989"})
                out += std::string(endpoint) +
                       (f.shouldAcceptRequest(endpoint) ? " accepted\n" : " refused\n");
            out += c.lines();
            // A hand-written form goes by the text the list shows.
            f.releaseFromQuarantine("[::1]:5989");
            f.releaseFromQuarantine("10.1:5989");
            out += "list " + iptest::listText(f.getQuarantinedIPList()) + "\n";
            return out + wxntest::readFile(c.path(LocalIPFiltering::LOCAL_IPFILTER_DATABASE));
        });
    EXPECT_EQ(got,
              "created\n"
              "list [::1]:5989,10.1:5989,10.0.0.1\n"
              "[::1]:5989 refused\n"
              "[0:0:0:0:0:0:0:1]:5989 refused\n"
              "[::1]:5988 accepted\n"
              "10.0.0.1:80 refused\n"
              "[::ffff:10.0.0.1]:80 refused\n"
              "10.1:5989 refused\n"
              "10.1:5988 refused\n"
              "10.2:5989 accepted\n"
              "LocalIPFiltering|3|Reading the Local IP database file ...\n"
              "LocalIPFiltering|4|Reading IP database file.\n"
              "LocalIPFiltering|1|Invalid IP address, denying access to: 10.1:5989\n"
              "LocalIPFiltering|1|Invalid IP address, denying access to: 10.1:5988\n"
              "LocalIPFiltering|1|Invalid IP address, allowing access to: 10.2:5989\n"
              "list 10.0.0.1\n" +
                  ipDocument("LocalIPFilteringDatabase", "<ipaddress>10.0.0.1</ipaddress>\n"));
}

}  // namespace
