// The simulated array against the real program qumo: a run directory made
// by scripts/make-run-config (the shipped settings, registrations, roles,
// data files and TirsaProvider.conf), the bridge's configuration changed
// key by key where a test asks (another instance-data file, VERSION, out
// of process through the host SimHost), the server started on free
// loop-back ports with authentication on, and the clients: wbemcli, curl
// for CIM-XML, WS-Management and REST, and simarray_check.py, which puts
// every answer and the data file's records into one form. Header only.
//
// The changed TirsaProvider.conf lies in the plug-in directory
// providers/tirsa, first in PluginDir; out of process the proxy reads the
// registration that make-run-config made in providers/simarray, as the
// shipped TirsaProvider.conf says.
#ifndef SIMARRAY_E2E_H
#define SIMARRAY_E2E_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HostLogPipe.h"
#include "TirsaE2EHarness.h"

namespace simarraye2e {

using servertest::Reply;
using tirsae2e::Answer;

const char* const NS = "root/vantor";
// The out-of-process host of these runs: its log is
// logs/QUMO_oopp_SimHost.log.
const char* const HOST_ID = "SimHost";
const char* const SESSION_KEYS = "TirsaProvider/com.vantor.pelk.tirsa.api.Session.";
const char* const XMLSIM_ENTRY = "com.vantor.pelk.tirsa.xmlreader.Session";

inline std::string xmlsimDir()
{
    return tirsae2e::sourceDir() + "/tirsa/objectapi/src/cc/com/vantor/pelk/tirsa/xmlreader";
}
inline std::string e2eDir()
{
    return xmlsimDir() + "/test/e2e";
}
inline std::string fixtureDir()
{
    return e2eDir() + "/fixtures";
}

inline bool isNumber(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

inline unsigned count(const std::string& text, const std::string& what)
{
    unsigned n = 0;
    for (size_t at = text.find(what); !what.empty() && at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

inline std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// simarray_check.py's normalised form of its arguments; what went wrong in
// failure (empty when it read them).
inline std::string normalised(const std::vector<std::string>& args, std::string& failure)
{
    wxn_test::ScratchDir scratch;
    std::string command = "/usr/bin/python3 " + servertest::quoted(e2eDir() + "/simarray_check.py");
    for (const std::string& a : args)
        command += " " + servertest::quoted(a);
    int status = -1;
    const std::string err = scratch.path() + "/err";
    const std::string out = servertest::run(command + " 2>" + servertest::quoted(err), &status);
    failure = status == 0 ? std::string() : "simarray_check.py: " + wxn_test::readFile(err).substr(0, 3000);
    return out;
}

// jq's compact, key-sorted, raw output of the filter over the JSON text.
inline std::string jq(const std::string& json, const std::string& filter)
{
    wxn_test::ScratchDir scratch;
    const std::string file = scratch.path() + "/in.json";
    cimomtest::writeFile(file, json);
    return trimmed(servertest::run("jq -c -S -r " + servertest::quoted(filter) + " " + servertest::quoted(file)));
}

struct Options {
    bool outOfProcess = false;
    // Settings of TirsaProvider.conf: a key replaces the value of every line
    // whose key is it or ends in "/" or "." and it; a key found nowhere is
    // added as it stands.
    std::vector<std::pair<std::string, std::string>> conf;
    // Keys (matched alike) whose lines are left out.
    std::vector<std::string> dropKeys;
    // Settings (cimomtest::setting lines) added to the server's QUMO settings.
    std::string qumoSettings;
    // The server's "Indication" settings (cimomtest::setting lines), if any.
    std::string indicationSettings;
    // The host's log through a pipe the test reads (SimRun::hostLogPipe).
    bool pipedHostLog = false;
    // Whether the constructor waits for the server's start-up (else the
    // test calls awaitStart).
    bool awaitStart = true;
};

class SimRun : public tirsae2e::ServerRun {
public:
    explicit SimRun(const Options& options = Options()) : _options(options)
    {
        if (!failure.empty() || !configure())
            return;
        if (_options.awaitStart)
            start();
        else
            launch();
    }

    std::string hostLog() const
    {
        return _hostLog ? _hostLog->text() : wxn_test::readFile(dir + "/logs/QUMO_oopp_" + std::string(HOST_ID) + ".log");
    }
    // The pipe of Options::pipedHostLog, else null.
    HostLogPipe* hostLogPipe() const { return _hostLog.get(); }
    std::string diagnostics() const
    {
        return failure + "\n" + report() +
               (_hostLog ? "--- the last lines of the host's log (piped)\n" +
                               servertest::lastLines(_hostLog->text(), 60) + "\n"
                         : std::string());
    }

    // A setting of TirsaProvider.conf (a key as Options::conf has it),
    // from the next start on; false when the file holds no line of it.
    bool changeSetting(const std::string& wanted, const std::string& value) const
    {
        const std::string file = pluginDir() + "/TirsaProvider.conf";
        std::string text;
        bool changed = false;
        for (const std::string& line : tirsae2e::lines(wxn_test::readFile(file))) {
            const std::string key = keyOf(line);
            const bool it = !key.empty() && matches(key, wanted);
            text += (it ? key + "=" + value : line) + "\n";
            changed = changed || it;
        }
        cimomtest::writeFile(file, text);
        return changed;
    }

    // wbemcli's object path of a class or instance ("Class" or
    // Class.Key="v",...) in root/vantor.
    std::string path(const std::string& object) const { return wbemUrl() + "/" + NS + ":" + object; }

    // wbemcli -dx of the arguments, normalised (the answer's instances,
    // sorted); failure names what went wrong.
    std::string wbemcliRead(std::vector<std::string> args, std::string& failure) const
    {
        args.insert(args.begin(), {"-dx"});
        const Answer a = wbemcli(args);
        wxn_test::ScratchDir scratch;
        const std::string file = scratch.path() + "/wbemcli.out";
        cimomtest::writeFile(file, a.out + a.err);
        if (a.status != 0) {
            failure = "wbemcli exit " + std::to_string(a.status) + ": " + (a.out + a.err).substr(0, 3000);
            return std::string();
        }
        return normalised({"cimxml", file}, failure);
    }

    Reply intrinsic(const std::string& name, const std::string& params, double limitSeconds = 300) const
    {
        return cimxml(name, NS, tirsae2e::imethodCall(NS, name, params), std::string(), false, limitSeconds);
    }
    // Intrinsic calls (each its name and parameters) by one curl, in order.
    std::vector<Reply> intrinsics(const std::vector<std::pair<std::string, std::string>>& calls) const
    {
        std::vector<Call> made;
        for (const auto& call : calls)
            made.push_back(Call{call.first, NS, tirsae2e::imethodCall(NS, call.first, call.second)});
        return cimxmlAll(made);
    }
    Reply enumerate(const std::string& cls, double limitSeconds = 300) const
    {
        return intrinsic("EnumerateInstances", tirsae2e::iparam("ClassName", tirsae2e::className(cls)),
                         limitSeconds);
    }

    // A REST read (path under /qumo/tavra/root/vantor); the body is kept in
    // file for the checker.
    Reply rest(const std::string& path, const std::string& accept, std::string& file) const
    {
        static int n = 0;
        file = dir + "/rest-answer" + std::to_string(++n);
        const std::string head = file + ".head";
        const std::string command = "curl -s --max-time 120 -u " + servertest::quoted(credentials()) + " -H " +
                                    servertest::quoted("Accept: " + accept) + " -D " + servertest::quoted(head) +
                                    " -o " + servertest::quoted(file) + " -w '%{http_code}' " +
                                    servertest::quoted(httpUrl() + "/qumo/tavra/" + NS + path) + " 2>/dev/null";
        Reply r;
        r.status = atoi(servertest::run(command).c_str());
        r.headers = wxn_test::readFile(head);
        r.body = wxn_test::readFile(file);
        if (r.status == 0)
            noteIfLost("REST " + path);
        return r;
    }

    // One SOAP envelope posted to /wsman; the body is kept in file.
    Reply wsman(const std::string& envelope, std::string& file) const
    {
        static int n = 0;
        file = dir + "/wsman-answer" + std::to_string(++n);
        const std::string request = file + ".request";
        cimomtest::writeFile(request, envelope);
        const std::string command = "curl -s --max-time 120 -u " + servertest::quoted(credentials()) +
                                    " -H 'Content-Type: application/soap+xml;charset=UTF-8' --data-binary @" +
                                    servertest::quoted(request) + " -o " + servertest::quoted(file) +
                                    " -w '%{http_code}' " + servertest::quoted(httpUrl() + "/wsman") +
                                    " 2>/dev/null";
        Reply r;
        r.status = atoi(servertest::run(command).c_str());
        r.body = wxn_test::readFile(file);
        if (r.status == 0)
            noteIfLost("WS-Management");
        return r;
    }

    // The one host that the watchdog started after the old one died, or 0
    // when none runs within the limit.
    pid_t hostAfter(pid_t old, int limitSeconds = 60) const
    {
        pid_t now = 0;
        cimomtest::waitUntil(
            [&] {
                const std::vector<pid_t> running = hosts();
                now = running.size() == 1 && running[0] != old ? running[0] : 0;
                return now != 0;
            },
            limitSeconds);
        return now;
    }

    std::string providerId;  // the simulated array's provider in TirsaProvider.conf

private:
    static std::string keyOf(const std::string& line)
    {
        const size_t eq = line.find('=');
        return line.empty() || line[0] == '#' || eq == std::string::npos ? std::string() : line.substr(0, eq);
    }
    static bool matches(const std::string& key, const std::string& wanted)
    {
        if (key == wanted)
            return true;
        if (key.size() <= wanted.size() || key.compare(key.size() - wanted.size(), wanted.size(), wanted) != 0)
            return false;
        const char before = key[key.size() - wanted.size() - 1];
        return before == '/' || before == '.';
    }

    // TirsaProvider.conf of the run from the shipped one, and the server's
    // settings.
    bool configure()
    {
        const std::string shipped = dir + "/providers/TirsaProvider.conf";
        std::istringstream in(wxn_test::readFile(shipped));
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);) {
            const std::string key = keyOf(line);
            // The shipped file's relative paths are from providers/, where
            // it was; this copy lies below it.
            const size_t eq = line.find('=');
            if (!key.empty() && (line.compare(eq + 1, 2, "./") == 0 || line.compare(eq + 1, 3, "../") == 0))
                line = key + "=" + dir + "/providers/" + line.substr(eq + 1);
            const std::string tail = std::string(".entry=") + XMLSIM_ENTRY;
            const size_t at = key.find(".provider.");
            if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
                at != std::string::npos)
                providerId = key.substr(at + 10, key.size() - 6 - at - 10);
            bool dropped = false;
            for (const std::string& d : _options.dropKeys)
                dropped = dropped || (!key.empty() && matches(key, d));
            if (!dropped)
                all.push_back(line);
        }
        if (providerId.empty()) {
            failure = "no simulated-array provider in " + shipped;
            return false;
        }
        std::vector<std::pair<std::string, std::string>> settings = _options.conf;
        // A job takes no time unless the test gives it one: it has ended
        // when its method answers.
        for (const char* delay : {"corv_vol_create_delay_sec", "farl_vol_create_delay_sec",
                                  "corv_vol_delete_delay_sec", "farl_vol_delete_delay_sec",
                                  "corv_snap_create_delay_sec", "farl_snap_create_delay_sec",
                                  "corv_snap_delete_delay_sec", "farl_snap_delete_delay_sec"})
            settings.insert(settings.begin(), {delay, "0"});
        // The object layer's log, where the loaders write.
        settings.insert(settings.begin(), {{"/com.vantor.pelk.bexl.log.Control.directory", dir + "/logs"},
                                           {"/com.vantor.pelk.bexl.log.Control.file", "tirsa.log"}});
        if (_options.pipedHostLog) {
            ::mkdir((dir + "/logs").c_str(), 0700);
            _hostLog.reset(new HostLogPipe(dir + "/logs/QUMO_oopp_" + std::string(HOST_ID) + ".log"));
            if (!_hostLog->ready()) {
                failure = "no pipe for the host's log";
                return false;
            }
        }
        if (_options.outOfProcess) {
            // Before the test's own, which may change them.
            const std::string provider = std::string(SESSION_KEYS) + "provider." + providerId + ".";
            settings.insert(settings.begin(), {{provider + "oopp.enable", "true"},
                                               {provider + "oopp.provider", HOST_ID},
                                               {std::string(SESSION_KEYS) + "oopp.providers", HOST_ID},
                                               {std::string(SESSION_KEYS) + "oopp.provider.auto_restart.enable",
                                                "true"}});
        }
        for (const auto& s : settings) {
            bool replaced = false;
            for (std::string& line : all) {
                const std::string key = keyOf(line);
                if (!key.empty() && matches(key, s.first)) {
                    line = key + "=" + s.second;
                    replaced = true;
                }
            }
            if (!replaced)
                all.push_back(s.first + "=" + s.second);
        }
        std::string text;
        for (const std::string& line : all)
            text += line + "\n";
        ::mkdir(pluginDir().c_str(), 0700);
        cimomtest::writeFile(pluginDir() + "/TirsaProvider.conf", text);
        const std::string lib = servertest::buildDir() + "/lib";
        cimomtest::writeSettings(conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", "providers") +
                                     cimomtest::setting("PluginDir", "string", "providers/tirsa,providers," + lib));
        cimomtest::writeSettings(conf, "FrontEndPluginManager",
                                 cimomtest::setting("PluginDir", "string", lib) +
                                     cimomtest::setting("PluginList", "string",
                                                        "cimxml_adapter,TavraAdapter,wsman_adapter"));
        if (!_options.indicationSettings.empty())
            cimomtest::writeSettings(conf, "Indication", _options.indicationSettings);
        const std::string qumo = conf + "/QUMO_settings.xml";
        std::string settingsText = wxn_test::readFile(qumo);
        const size_t end = settingsText.rfind("</QumoSettings>");
        if (end == std::string::npos) {
            failure = "no QUMO settings in " + conf;
            return false;
        }
        settingsText.insert(end, cimomtest::setting("TavraGenerateRelationshipLinks", "boolean", "true") +
                                     _options.qumoSettings);
        cimomtest::writeFile(qumo, settingsText);
        return true;
    }

    Options _options;
    std::unique_ptr<HostLogPipe> _hostLog;
};

// Whether a connection to the port on this machine holds bytes that its
// server has not read (/proc/net/tcp: established, receive queue not empty).
inline bool unreadAt(int port)
{
    std::istringstream table(wxn_test::readFile("/proc/net/tcp"));
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        if (!(fields >> slot >> local >> remote >> state >> queues))
            continue;
        const size_t colon = local.find(':');
        const size_t split = queues.find(':');
        if (colon == std::string::npos || split == std::string::npos || state != "01")
            continue;
        if (std::stoi(local.substr(colon + 1), nullptr, 16) == port &&
            std::stoul(queues.substr(split + 1), nullptr, 16) > 0)
            return true;
    }
    return false;
}

// Whether a server on the port of this machine still has a connection
// open (/proc/net/tcp: any state but listening): one a killed peer sent
// bytes on stays until the server has read them and closed it.
inline bool connectedAt(int port)
{
    std::istringstream table(wxn_test::readFile("/proc/net/tcp"));
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        if (!(fields >> slot >> local >> remote >> state))
            continue;
        const size_t colon = local.find(':');
        if (colon == std::string::npos || state == "0A" || state == "06")
            continue;
        if (std::stoi(local.substr(colon + 1), nullptr, 16) == port)
            return true;
    }
    return false;
}

// The index'th word of a process's command line (a host's third: the
// server's port for it).
inline std::string argumentOf(pid_t pid, size_t index)
{
    const std::string all = wxn_test::readFile("/proc/" + std::to_string(pid) + "/cmdline");
    size_t at = 0;
    for (size_t i = 0; i < index && at != std::string::npos; ++i) {
        at = all.find('\0', at);
        if (at != std::string::npos)
            ++at;
    }
    return at == std::string::npos ? std::string() : all.substr(at, all.find('\0', at) - at);
}

// What every scenario checks at its end: no association instance the
// array lists names an instance that is not there (association_ends.py
// asks GetInstance of every end of every instance of every association
// class, as the administrator). Each association naming an end that does
// not answer is a line with that end and its error; empty when there is
// none.
inline std::string danglingEnds(const SimRun& run)
{
    int status = -1;
    const std::string said =
        servertest::run("/usr/bin/python3 " + servertest::quoted(e2eDir() + "/association_ends.py") + " " +
                            servertest::quoted(run.httpUrl()) + " " + servertest::quoted("admin:" + run.password) +
                            " 2>&1",
                        &status);
    if (status != 0)
        run.noteIfLost("association_ends.py");
    return status == 0 ? std::string() : "association_ends.py " + std::to_string(status) + ":\n" + said.substr(0, 20000);
}

// The same check at the end of a scenario whose server may have ended.
inline void expectNoDanglingEnds(SimRun& run)
{
    if (run.started && run.server().running()) {
        EXPECT_EQ("", danglingEnds(run));
    }
}

// The end of a test's run: no association names what is not there, a
// SIGTERM and its clean end, the hosts gone with it, and no sanitizer's
// report on the console.
inline void expectCleanEnd(SimRun& run)
{
    expectNoDanglingEnds(run);
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
    EXPECT_TRUE(cimomtest::waitUntil([&] { return run.hosts().empty(); }, 30));
    EXPECT_EQ(std::string::npos, run.output().find("ERROR: AddressSanitizer")) << run.output();
    EXPECT_EQ(std::string::npos, run.output().find("runtime error:")) << run.output();
}

// A test over a run of each case's own, in process or, with the parameter
// true, out of process: started by the case, checked and stopped with
// SIGTERM at its end, its host gone with it.
class RunOfItsOwnTest : public ::testing::TestWithParam<bool> {
protected:
    // The run on these options (and the host up, out of process).
    void startRun(Options options)
    {
        options.outOfProcess = GetParam();
        run.reset(new SimRun(options));
        ASSERT_TRUE(run->started) << run->diagnostics();
        ASSERT_TRUE(hostUp()) << run->diagnostics();
    }
    bool hostUp() const
    {
        return !GetParam() || cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60);
    }
    void TearDown() override
    {
        if (run && run->started)
            expectCleanEnd(*run);
    }

    std::unique_ptr<SimRun> run;
};

// A test suite over one run with the options Suite::options() gives,
// started before the suite's first case and stopped after its last; each
// case needs it started.
template <class Suite>
class SharedRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run = new SimRun(Suite::options()); }
    static void TearDownTestSuite()
    {
        if (run != nullptr && run->started) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
        }
        delete run;
        run = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(run->started) << run->diagnostics(); }

    static SimRun* run;
};
template <class Suite>
SimRun* SharedRunTest<Suite>::run = nullptr;

// ---- WS-Management (DSP0226): Enumerate, then Pull until the end

const char* const WSMAN_CLASS = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";

inline std::string wsmanEnvelope(const SimRun& run, const std::string& action, const std::string& cls,
                                 const std::string& body, unsigned id)
{
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\" "
           "xmlns:wsen=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"><s:Header>"
           "<wsa:To s:mustUnderstand=\"true\">" +
           run.httpUrl() + "/wsman</wsa:To><wsman:ResourceURI s:mustUnderstand=\"true\">" + WSMAN_CLASS + cls +
           "</wsman:ResourceURI><wsa:ReplyTo><wsa:Address s:mustUnderstand=\"true\">"
           "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address></wsa:ReplyTo>"
           "<wsa:Action s:mustUnderstand=\"true\">http://schemas.xmlsoap.org/ws/2004/09/enumeration/" +
           action +
           "</wsa:Action><wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">512000</wsman:MaxEnvelopeSize>"
           "<wsa:MessageID>uuid:00000000-0000-4000-8000-" +
           std::string(12 - std::min<size_t>(12, std::to_string(id).size()), '0') + std::to_string(id) +
           "</wsa:MessageID><wsman:OperationTimeout>PT60.000S</wsman:OperationTimeout>"
           "<wsman:SelectorSet><wsman:Selector Name=\"__cimnamespace\">" +
           NS + "</wsman:Selector></wsman:SelectorSet></s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

inline std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t a = text.find(from);
    if (a == std::string::npos)
        return std::string();
    const size_t b = text.find(to, a + from.size());
    return b == std::string::npos ? std::string() : text.substr(a + from.size(), b - a - from.size());
}

// Enumerate (the body's element) and Pulls of maxElements until
// EndOfSequence: the answers' files in order (empty, with failure set, when
// one was not a success).
inline std::vector<std::string> wsmanEnumerate(const SimRun& run, const std::string& cls, unsigned maxElements,
                                               std::string& failure,
                                               const std::string& enumerate = "<wsen:Enumerate/>")
{
    std::vector<std::string> files;
    std::string file;
    unsigned id = 1;
    Reply r = run.wsman(wsmanEnvelope(run, "Enumerate", cls, enumerate, id++), file);
    if (r.status != 200) {
        failure = "Enumerate: " + std::to_string(r.status) + " " + r.body.substr(0, 3000);
        return {};
    }
    files.push_back(file);
    // An enumeration of nothing may end with its first answer.
    std::string context =
        r.body.find("EndOfSequence") != std::string::npos ? std::string() : between(r.body, "EnumerationContext>", "<");
    while (!context.empty()) {
        r = run.wsman(wsmanEnvelope(run, "Pull", cls,
                                    "<wsen:Pull><wsen:EnumerationContext>" + context +
                                        "</wsen:EnumerationContext><wsen:MaxElements>" +
                                        std::to_string(maxElements) + "</wsen:MaxElements></wsen:Pull>",
                                    id++),
                      file);
        if (r.status != 200 || id > 1000) {
            failure = "Pull: " + std::to_string(r.status) + " " + r.body.substr(0, 3000);
            return {};
        }
        files.push_back(file);
        if (r.body.find("EndOfSequence") != std::string::npos)
            break;
        context = between(r.body, "EnumerationContext>", "<");
    }
    return files;
}

// A REST feed read whole: its pages followed by their "next" links, the
// entries of all pages in one normalised form.
inline std::string restFeed(const SimRun& run, const std::string& path, const std::string& accept, std::string& failure)
{
    const std::string kind = std::string(accept) == "application/atom+xml" ? "atom" : "json";
    std::vector<std::string> args = {kind};
    std::string next = path;
    for (int page = 0; !next.empty() && page < 100; ++page) {
        std::string file;
        const Reply r = run.rest(next, accept, file);
        if (r.status != 200) {
            failure = next + ": " + std::to_string(r.status) + " " + r.body.substr(0, 3000);
            return std::string();
        }
        args.push_back(file);
        const std::string n = normalised({"--keep-order", kind, file}, failure);
        if (!failure.empty())
            return std::string();
        const std::string href = jq(n, "[.links[]|select(.[0]==\"next\")|.[1]][0] // \"\"");
        const std::string base = "/qumo/tavra/" + std::string(NS);
        const size_t at = href.find(base);
        next = at == std::string::npos ? std::string() : href.substr(at + base.size());
    }
    return normalised(args, failure);
}

}  // namespace simarraye2e

#endif
