// The simulated array's bad input and a killed host, through the real
// qumo: data files missing or broken, a missing class-definition key and an
// unusable cache file leave the server serving, with the loaders' and the
// object layer's messages; the out-of-process host killed in the middle of
// an enumeration of thousands of volumes fails that request, is started again by
// the watchdog, and the next enumeration answers every volume once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SimArrayE2E.h"

namespace {

using namespace simarraye2e;

// The instances of a CIM-XML answer and whether it is a whole document.
struct Rows {
    unsigned instances = 0;
    bool whole = false;
    bool error = false;
    std::string errorAttributes;  // CODE="..." DESCRIPTION="..."
    std::set<std::string> devices;
};

Rows rowsOf(const Reply& r)
{
    Rows rows;
    rows.instances = count(r.body, "<INSTANCE ");
    rows.whole = r.body.find("</CIM>") != std::string::npos && count(r.body, "<SIMPLERSP>") == 1;
    rows.error = r.body.find("<ERROR ") != std::string::npos;
    if (rows.error) {
        const std::string tail = r.body.substr(r.body.find("<ERROR ") + 7);
        rows.errorAttributes = tail.substr(0, std::min(tail.find("/>"), tail.find('>')));
        while (!rows.errorAttributes.empty() && rows.errorAttributes.back() == ' ')
            rows.errorAttributes.pop_back();
    }
    // Each instance's name: its DeviceID key binding's value.
    const std::string binding = "<KEYBINDING NAME=\"DeviceID\">";
    for (size_t at = r.body.find(binding); at != std::string::npos; at = r.body.find(binding, at + 1)) {
        const size_t open = r.body.find("<KEYVALUE", at);
        const size_t from = open == std::string::npos ? open : r.body.find('>', open);
        const size_t to = from == std::string::npos ? from : r.body.find("</KEYVALUE>", from);
        if (to != std::string::npos)
            rows.devices.insert(r.body.substr(from + 1, to - from - 1));
    }
    return rows;
}

// Whether a line of the object layer's log is the text, or a record's
// message is (the text after its head "... <file> <line> : ").
bool logHas(const std::string& log, const std::string& text)
{
    for (const std::string& l : tirsae2e::lines(log)) {
        const size_t at = l.find(" : ");
        if (l == text || (at != std::string::npos && l.substr(at + 3) == text))
            return true;
    }
    return false;
}

bool hasLine(const std::string& text, const std::string& line)
{
    for (const std::string& l : tirsae2e::lines(text))
        if (l == line)
            return true;
    return false;
}

// The server's other providers still answer: its object manager in
// interop.
void expectOtherProvidersServe(SimRun& run)
{
    const Answer a = run.wbemcli({"ein", run.wbemUrl() + "/interop:QUMO_ObjectManager"});
    EXPECT_EQ(0, a.status) << a.err;
    EXPECT_EQ(1u, tirsae2e::lines(a.out).size()) << a.out;
}

struct BadInput {
    const char* name;
    std::function<void(const std::string& scratch, Options&)> configure;
    // Whether the session still serves its classes (an enumeration answers
    // a list, else a CIM error).
    bool serves;
    unsigned volumes;
    // The ERROR element's attributes, when it does not serve.
    const char* error;
    // Lines the server's standard output holds.
    std::function<std::vector<std::string>(const std::string& scratch)> outputLines;
    // Lines (or records' messages) of the object layer's log.
    std::function<std::vector<std::string>(const std::string& scratch)> logStarts;
    // Errors of the server log (the text after "-E- ").
    std::function<std::vector<std::string>(const std::string& scratch)> serverErrors;
};

bool serverLogHas(const std::string& log, const std::string& error)
{
    for (const std::string& l : tirsae2e::lines(log)) {
        const size_t at = l.find("-E- ");
        if (at != std::string::npos && l.substr(at + 4) == error)
            return true;
    }
    return false;
}

std::vector<std::string> none(const std::string&)
{
    return {};
}

TEST(SimArrayBadInput, NoneStopsTheServerAndEachSaysWhy)
{
    const std::string missingKey = "TirsaProvider/com.vantor.pelk.tirsa.xmlreader.Session.prgxmlfilepath";
    const BadInput cases[] = {
        {"missing instance-data file",
         [](const std::string& s, Options& o) { o.conf = {{"xmlfilepath", s + "/none.xml"}}; }, true, 0, "", none,
         [](const std::string& s) {
             return std::vector<std::string>{"Fatal Error at file , line 0, char 0",
                                             "  Message: unable to open primary document entity '" + s + "/none.xml'"};
         },
         none},
        {"malformed instance-data file",
         [](const std::string&, Options& o) { o.conf = {{"xmlfilepath", fixtureDir() + "/malformed_instances.xml"}}; },
         true, 0, "", none,
         [](const std::string&) {
             return std::vector<std::string>{"Fatal Error at file " + fixtureDir() + "/malformed_instances.xml, line 7, char 91",
                                             "  Message: expected end of tag 'Property'"};
         },
         none},
        {"missing class-definition key", [](const std::string&, Options& o) { o.dropKeys = {"prgxmlfilepath"}; },
         false, 0,
         "CODE=\"5\" DESCRIPTION=\"The specified class does not exist. (Invalid class: root/vantor:CIM_StorageVolume)\"",
         [missingKey](const std::string&) {
             return std::vector<std::string>{
                 "Error : ************** Missing : Prg XML File path   ********************",
                 "Error : ************** Please add Key ** " + missingKey + " ** to TirsaProvider.conf ** "};
         },
         none, none},
        {"malformed performance-data file",
         [](const std::string&, Options& o) { o.conf = {{"PDCConfigData", fixtureDir() + "/malformed_pdc.xml"}}; },
         true, 40, "", none,
         [](const std::string&) {
             return std::vector<std::string>{"Error in PDC Config Data for elementType: -1 property: ReadIOs",
                                             "Error in PDC Config Data for elementType: 6 property:"};
         },
         none},
        {"unreadable cache file",
         [](const std::string& s, Options& o) {
             // A directory where the session's cache file would be.
             ::mkdir((s + "/cache").c_str(), 0700);
             ::mkdir((s + "/cache/xmlReaderSession.TirsaProvider.InstCache.db").c_str(), 0700);
             o.conf = {{"db.dir", s + "/cache"}};
         },
         false, 0,
         "CODE=\"1\" DESCRIPTION=\"A general error occurred that is not covered by a more specific error code. (All "
         "providers that service the class CIM_StorageVolume could not be loaded by the CIMOM. )\"",
         none, none,
         [](const std::string& s) {
             return std::vector<std::string>{
                 "CIMOM: An exception occured starting the provider TirsaProvider:SimArray",
                 "CIMOM: WexaBaseException detail: Provider TirsaProvider TirsaProvider "
                 "Insufficient access to file \"" +
                     s + "/cache/xmlReaderSession.TirsaProvider.InstCache.db\"."};
         }},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        wxn_test::ScratchDir scratch;
        Options o;
        c.configure(scratch.path(), o);
        SimRun run(o);
        ASSERT_TRUE(run.started) << run.diagnostics();
        const Reply r = run.enumerate("CIM_StorageVolume");
        EXPECT_EQ(200, r.status) << r.body;
        const Rows rows = rowsOf(r);
        EXPECT_TRUE(rows.whole) << r.body.substr(0, 3000);
        EXPECT_EQ(!c.serves, rows.error) << r.body.substr(0, 3000) << run.diagnostics();
        EXPECT_EQ(c.volumes, rows.instances);
        EXPECT_EQ(c.error, rows.errorAttributes);
        for (const std::string& line : c.outputLines(scratch.path()))
            EXPECT_TRUE(hasLine(run.output(), line)) << line << "\n--- output\n" << run.output().substr(0, 4000);
        // Which file the session reads goes to the log (at INFO), not to
        // the output.
        EXPECT_EQ(std::string::npos, run.output().find("Parsing XML file")) << run.output().substr(0, 4000);
        for (const std::string& start : c.logStarts(scratch.path()))
            EXPECT_TRUE(logHas(run.tirsaLog(), start)) << start << "\n--- tirsa.log\n" << run.tirsaLog().substr(0, 6000);
        for (const std::string& error : c.serverErrors(scratch.path()))
            EXPECT_TRUE(serverLogHas(run.serverLog(), error)) << error;
        EXPECT_TRUE(run.server().running());
        expectOtherProvidersServe(run);
        EXPECT_EQ(4, run.stop()) << run.diagnostics();
    }
}

// ---- the host killed during an enumeration of thousands of volumes

// Enough that the kill lands mid-answer; building the instances costs most of
// the test, so this stays within a two-processor run under the sanitizers.
const unsigned kVolumes = 2500;

TEST(SimArrayCrash, AKilledHostFailsTheEnumerationAndTheRestartedOneAnswersEveryVolumeOnce)
{
    wxn_test::ScratchDir scratch;
    const std::string big = scratch.path() + "/big_instances.xml";
    int status = -1;
    const std::string made = servertest::run(
        "/usr/bin/python3 " + servertest::quoted(e2eDir() + "/make_big_array.py") + " " +
            servertest::quoted(xmlsimDir() + "/data/SimArray_instances.xml") + " " + servertest::quoted(big) +
            " " + std::to_string(kVolumes) + " 2>&1",
        &status);
    ASSERT_EQ(0, status) << made;
    Options o;
    o.outOfProcess = true;
    // The host traces each part of its answer before it sends it, which
    // tells when to kill it.
    o.conf = {{"xmlfilepath", big}, {"/com.vantor.pelk.bexl.log.Control.severity.id", "TRACE"}};
    o.pipedHostLog = true;
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return run.hosts().size() == 1; }, 60)) << run.diagnostics();
    const pid_t host = run.hosts()[0];

    // Killed once the host has traced the first part of its answer: its log
    // is held there, so it sends no more than the pipe's page lets it trace.
    HostLogPipe& log = *run.hostLogPipe();
    const std::string request = "<gis id=\"root/vantor:CIM_StorageVolume\"";
    Reply killed;
    std::thread client([&] { killed = run.enumerate("CIM_StorageVolume"); });
    const bool answering = log.holdAt(request, "sending response:", 1, 120);
    if (answering) {
        EXPECT_EQ(0, ::kill(host, SIGKILL));
    }
    log.release();
    client.join();
    ASSERT_TRUE(answering) << run.diagnostics();

    // An error, not a complete-looking answer without its volumes: a CIM
    // error with no instance, else a chunked answer given up before its end.
    const Rows first = rowsOf(killed);
    EXPECT_EQ(200, killed.status);
    if (first.whole) {
        EXPECT_TRUE(first.error) << killed.body.substr(0, 3000);
        EXPECT_EQ(0u, first.instances);
    } else {
        EXPECT_LT(first.instances, kVolumes);
    }
    EXPECT_LE(count(killed.body, "<SIMPLERSP>"), 1u);

    // The watchdog's new host, then every volume once.
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] {
            const std::vector<pid_t> now = run.hosts();
            return now.size() == 1 && now[0] != host;
        },
        60))
        << run.diagnostics();
    // The killed host never traced the last part of its answer.
    ASSERT_TRUE(log.drain(60));
    const std::string traced = run.hostLog();
    const size_t asked = traced.find(request);
    ASSERT_NE(std::string::npos, asked);
    const size_t idAt = traced.rfind("<req ", asked);
    ASSERT_NE(std::string::npos, idAt);
    const size_t idFrom = traced.find(" id=\"", idAt) + 5;
    const std::string id = traced.substr(idFrom, traced.find('"', idFrom) - idFrom);
    EXPECT_TRUE(isNumber(id)) << traced.substr(idAt, asked - idAt);
    EXPECT_GE(count(traced, "last=\"false\" req=\"" + id + "\""), 1u);
    EXPECT_EQ(0u, count(traced, "last=\"true\" req=\"" + id + "\""));
    const Reply next = run.enumerate("CIM_StorageVolume");
    ASSERT_EQ(200, next.status);
    const Rows all = rowsOf(next);
    EXPECT_TRUE(all.whole);
    EXPECT_FALSE(all.error) << next.body.substr(0, 3000);
    EXPECT_EQ(kVolumes, all.instances);
    EXPECT_EQ(kVolumes, all.devices.size());
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
    EXPECT_TRUE(cimomtest::waitUntil([&] { return run.hosts().empty(); }, 30));
}

}  // namespace
