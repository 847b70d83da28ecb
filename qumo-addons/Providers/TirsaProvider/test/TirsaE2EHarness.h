// The bridge against the real program qumo: a run directory made by
// scripts/make-run-config with the bridge's test fixtures put into its
// providers/ directory (the registrations of "TirsaProvider:OoppTest" and
// "TirsaProvider:FwTest" with their roles beside the shipped ones; the
// plug-in directory providers/tirsa with TirsaProvider.conf and the
// out-of-process registration), the server started on free loop-back ports
// with the shipped security settings (authentication on, the account
// "admin"), and the clients: wbemcli and curl over HTTP, curl over HTTPS,
// xmllint against the CIM DTD, the test
// provider's pid file (the host's pid) and the logs. Header only.
//
// The plug-in directory is a subdirectory because the server reads every
// *_prg.xml of providers/ as its own registration, and the proxy's file
// of the same form names the provider's own library.
#ifndef TIRSA_E2E_HARNESS_H
#define TIRSA_E2E_HARNESS_H

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "QumoServerTestSupport.h"

namespace tirsae2e {

using servertest::contains;
using servertest::Reply;

const char* const OOPP_NS = "root/oopptest";
const char* const FW_NS = "root/fwtest";
// The out-of-process provider id of TirsaProvider.conf: its host logs to
// logs/QUMO_oopp_<id>.log.
const char* const OOPP_HOST = "OoppHost";
// The server log's line at the end of a start.
const char* const POST_STARTUP_END = "PostStartup Leaving.";

inline std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

inline std::string fixtureDir()
{
    return sourceDir() + "/qumo-addons/Providers/TirsaProvider/test/fixtures";
}

// ../shared beside the checkout; empty when it is absent.
inline std::string sharedDir()
{
    char resolved[PATH_MAX];
    if (::realpath((sourceDir() + "/../shared").c_str(), resolved) == nullptr)
        return std::string();
    return resolved;
}

inline std::string dtdPath()
{
    const std::string shared = sharedDir();
    return shared.empty() ? std::string() : shared + "/testdata/cimxml/dtd/DSP0203_2.4.0.dtd";
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            all.push_back(line);
    return all;
}

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); !from.empty() && at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What xmllint says of the document against the CIM DTD: empty when it is
// valid (or when no DTD is at hand: see dtdPath).
inline std::string dtdErrors(const std::string& document)
{
    const std::string dtd = dtdPath();
    if (dtd.empty())
        return std::string();
    wxn_test::ScratchDir scratch;
    const std::string file = scratch.path() + "/answer.xml";
    cimomtest::writeFile(file, document);
    int status = -1;
    const std::string out = servertest::run(
        "xmllint --noout --nonet --dtdvalid " + servertest::quoted(dtd) + " " + servertest::quoted(file) + " 2>&1", &status);
    return status == 0 ? std::string() : "xmllint exit " + std::to_string(status) + ": " + out.substr(0, 2000);
}

// %-escapes for the CIMObject header (DSP0200).
// A value in curl's configuration file: quoted, its quotes and
// backslashes escaped.
inline std::string configQuoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

inline std::string headerEscaped(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '_' || c == '.' || c == '-')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

inline std::string xmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// ---- CIM-XML request documents (DSP0201)

inline std::string localNamespacePath(const std::string& ns)
{
    std::string xml = "<LOCALNAMESPACEPATH>";
    std::istringstream parts(ns);
    for (std::string part; std::getline(parts, part, '/');)
        xml += "<NAMESPACE NAME=\"" + xmlEscaped(part) + "\"/>";
    return xml + "</LOCALNAMESPACEPATH>";
}

inline std::string message(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
           "<MESSAGE ID=\"1001\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>" +
           body + "</SIMPLEREQ></MESSAGE></CIM>\n";
}

// An intrinsic call; params are IPARAMVALUE elements.
inline std::string imethodCall(const std::string& ns, const std::string& name, const std::string& params)
{
    return message("<IMETHODCALL NAME=\"" + name + "\">" + localNamespacePath(ns) + params + "</IMETHODCALL>");
}

// An extrinsic call on an instance; params are PARAMVALUE elements.
inline std::string methodCall(const std::string& ns, const std::string& instanceName,
                              const std::string& name, const std::string& params)
{
    return message("<METHODCALL NAME=\"" + name + "\"><LOCALINSTANCEPATH>" + localNamespacePath(ns) +
                   instanceName + "</LOCALINSTANCEPATH>" + params + "</METHODCALL>");
}

// An INSTANCENAME with string keys.
inline std::string instanceName(const std::string& className,
                                const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::string xml = "<INSTANCENAME CLASSNAME=\"" + className + "\">";
    for (const auto& k : keys)
        xml += "<KEYBINDING NAME=\"" + k.first + "\"><KEYVALUE VALUETYPE=\"string\">" + xmlEscaped(k.second) +
               "</KEYVALUE></KEYBINDING>";
    return xml + "</INSTANCENAME>";
}

inline std::string iparam(const std::string& name, const std::string& value)
{
    return "<IPARAMVALUE NAME=\"" + name + "\">" + value + "</IPARAMVALUE>";
}

inline std::string className(const std::string& name)
{
    return "<CLASSNAME NAME=\"" + name + "\"/>";
}

inline std::string propertyList(const std::vector<std::string>& names)
{
    std::string xml = "<VALUE.ARRAY>";
    for (const std::string& n : names)
        xml += "<VALUE>" + xmlEscaped(n) + "</VALUE>";
    return iparam("PropertyList", xml + "</VALUE.ARRAY>");
}

inline std::string param(const std::string& name, const std::string& type, const std::string& value)
{
    return "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"" + type + "\"><VALUE>" + xmlEscaped(value) +
           "</VALUE></PARAMVALUE>";
}

// ---- the server

// Which TirsaProvider.conf the run gets.
enum class Serving {
    OutOfProcess,  // fixtures/plugin/TirsaProvider.conf
    InProcess,     // fixtures/plugin/TirsaProvider-inprocess.conf
    NoConf,        // none: the bridge's start-up fails
};

struct Options {
    Serving serving = Serving::OutOfProcess;
    // Settings of TirsaProvider.conf (full keys as they stand in the file):
    // each replaces the line of its key, or is added at the end.
    std::vector<std::pair<std::string, std::string>> conf;
    // The server log's severity ("WEXA_TRACE" for the bridge's trace
    // lines); empty: the shipped one.
    std::string logSeverity;
    // Front-end adapters (comma-separated, beside the server's libraries).
    std::string adapters = "cimxml_adapter";
    // More settings of the category QUMO (cimomtest::setting lines), added
    // to the run directory's QUMO_settings.xml.
    std::string qumoSettings;
    // Registrations and roles of further providers (file name, content),
    // put into providers/ after the fixtures (the same name replaces one).
    std::vector<std::pair<std::string, std::string>> moreProviders;
};

struct Answer {
    int status = -1;
    std::string out;  // standard output
    std::string err;
};

// A run directory made by scripts/make-run-config for two free loop-back
// ports, the server started on it with the shipped security settings
// (authentication on, the account "admin") and the clients of every run.
class ServerRun {
public:
    ServerRun(const ServerRun&) = delete;
    ServerRun& operator=(const ServerRun&) = delete;

    // Starts the server on the run directory (again, after stop()); sets
    // started, and failure when it did not start.
    bool start()
    {
        launch();
        return awaitStart();
    }
    // Starts the server without waiting for its start-up; awaitStart waits.
    void launch()
    {
        started = false;
        failure.clear();
        _stopping = false;
        _lossNoted = false;
        _server.reset();
        _endsBefore = postStartupEnds();
        _server.reset(new servertest::Server(conf, dir));
    }
    bool awaitStart()
    {
        // The log keeps the lines of an earlier start: this start is up
        // once the log holds one more end of post-start-up. Generous: many
        // sanitized servers starting at once on two processors take
        // minutes; only one that never starts waits it out.
        if (!cimomtest::waitUntil([&] { return !_server->running() || postStartupEnds() > _endsBefore; }, 300) ||
            !_server->running()) {
            failure = "the server did not start";
            return false;
        }
        if (!readPassword()) {
            failure = "no administrator password in " + conf;
            return false;
        }
        started = true;
        return true;
    }
    // The administrator's password, which the server writes as it starts,
    // before its providers; whether there is one.
    bool readPassword()
    {
        password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
        while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
            password.pop_back();
        return !password.empty();
    }
    // SIGTERM; the server's exit code (4 for a clean shut-down, -1 when it
    // did not end in time).
    int stop()
    {
        _stopping = true;
        return _server ? _server->terminate() : -1;
    }
    servertest::Server& server() { return *_server; }
    // The server's standard output and error.
    std::string output() const { return _server ? _server->output() : std::string(); }

    std::string serverLog() const { return servertest::serverLog(dir); }
    // The object layer's log of the server process.
    std::string tirsaLog() const { return wxn_test::readFile(dir + "/logs/tirsa.log"); }
    std::string pluginDir() const { return dir + "/providers/tirsa"; }

    // The running processes of the host program serving this run (their
    // command line names its directory).
    std::vector<pid_t> hosts() const
    {
        std::vector<pid_t> found;
        for (const std::string& entry : wxntest::listDir("/proc")) {
            if (entry.empty() || entry.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const std::string cmd = wxn_test::readFile("/proc/" + entry + "/cmdline");
            if (cmd.compare(0, 10, std::string("QUMO_oopp\0", 10)) == 0 && cmd.find(dir + "/") != std::string::npos)
                found.push_back(static_cast<pid_t>(std::stol(entry)));
        }
        return found;
    }
    // The server's log, the object layer's and each host's.
    std::vector<std::string> logFiles() const
    {
        std::vector<std::string> files = {dir + "/logs/cimomlog.txt", dir + "/logs/tirsa.log"};
        for (const std::string& f : wxntest::listDir(dir + "/logs"))
            if (f.compare(0, 10, "QUMO_oopp_") == 0 && f.size() > 4 && f.compare(f.size() - 4, 4, ".log") == 0)
                files.push_back(dir + "/logs/" + f);
        return files;
    }
    // How the server and its hosts stand, and the ends of their logs.
    std::string report() const
    {
        if (!_server)
            return "--- no server was started\n";
        std::string more = "    host processes of the run:";
        const std::vector<pid_t> running = hosts();
        for (pid_t p : running)
            more += " " + std::to_string(p);
        more += running.empty() ? " none\n" : "\n";
        return servertest::serverReport(*_server, {httpPort, httpsPort}, logFiles(), more);
    }
    // What has gone of the server since its start (see servertest::serverLoss),
    // unless the test stopped it; empty while it serves.
    std::string loss() const
    {
        return !_server || _stopping ? std::string() : servertest::serverLoss(*_server, {httpPort, httpsPort});
    }
    // For a client that got no answer: once a start, when the server has
    // ended or stopped listening, says so and how it stands, in the test's
    // output; a test that fails on the missing answer then shows why.
    void noteIfLost(const std::string& what) const
    {
        if (_lossNoted)
            return;
        const std::string gone = loss();
        if (gone.empty())
            return;
        _lossNoted = true;
        printf("[  LOST    ] %s: %s\n%s", what.c_str(), gone.c_str(), report().c_str());
        fflush(stdout);
    }

    // The administrator's, or login ("user:password") once a test sets it.
    std::string credentials() const { return login.empty() ? "admin:" + password : login; }
    std::string httpUrl() const { return "http://127.0.0.1:" + std::to_string(httpPort); }
    // wbemcli's form: the account in the URL.
    std::string wbemUrl() const { return "http://" + credentials() + "@127.0.0.1:" + std::to_string(httpPort); }

    // wbemcli with the arguments; "{url}" in an argument becomes wbemUrl().
    Answer wbemcli(std::vector<std::string> args, double limitSeconds = 300) const
    {
        std::vector<std::string> argv = {"/usr/bin/wbemcli"};
        for (std::string& a : args)
            argv.push_back(replaceAll(a, "{url}", wbemUrl()));
        wxn_test::ScratchDir scratch;
        const wxn_test::ChildResult r = wxn_test::runChild(argv, scratch.path(), {}, limitSeconds);
        if (r.status != 0)
            noteIfLost("wbemcli " + (args.empty() ? std::string() : args[0]));
        return Answer{r.status, r.out, r.err};
    }

    // One CIM-XML request by curl over HTTP (over HTTPS with tls) with the
    // administrator's credentials (or the given "user:password");
    // cimObject is the CIMObject header's value before escaping. Over TLS
    // the server's certificate, made by the server itself at the first
    // handshake, is not verified.
    Reply cimxml(const std::string& cimMethod, const std::string& cimObject, const std::string& document,
                 const std::string& userPassword = std::string(), bool tls = false,
                 double limitSeconds = 300) const
    {
        const std::string url = tls ? "https://127.0.0.1:" + std::to_string(httpsPort) : httpUrl();
        wxn_test::ScratchDir scratch;
        const std::string request = scratch.path() + "/request.xml";
        const std::string head = scratch.path() + "/head";
        const std::string body = scratch.path() + "/body";
        cimomtest::writeFile(request, document);
        const std::string command =
            "curl -s -k --max-time " + std::to_string(static_cast<int>(limitSeconds)) + " -u " +
            servertest::quoted(userPassword.empty() ? credentials() : userPassword) +
            " -H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMOperation: MethodCall' -H " +
            servertest::quoted("CIMMethod: " + cimMethod) + " -H " + servertest::quoted("CIMObject: " + headerEscaped(cimObject)) +
            " --data-binary @" + servertest::quoted(request) + " -D " + servertest::quoted(head) + " -o " + servertest::quoted(body) +
            " -w '%{http_code}' " + servertest::quoted(url + "/cimom") + " 2>/dev/null";
        Reply r;
        r.status = atoi(servertest::run(command).c_str());
        r.headers = wxn_test::readFile(head);
        r.body = wxn_test::readFile(body);
        if (r.status == 0)
            noteIfLost("CIM-XML " + cimMethod);
        return r;
    }

    // CIM-XML requests over HTTP as cimxml makes them, all by one curl on
    // its kept connection, one after the other: a client that reads many
    // classes at once. Their answers in the same order.
    struct Call {
        std::string cimMethod;
        std::string cimObject;
        std::string document;
    };
    std::vector<Reply> cimxmlAll(const std::vector<Call>& calls, double limitSeconds = 300) const
    {
        wxn_test::ScratchDir scratch;
        std::string config = "silent\n";
        for (size_t i = 0; i < calls.size(); ++i) {
            const std::string at = scratch.path() + "/" + std::to_string(i);
            cimomtest::writeFile(at + ".request", calls[i].document);
            config += std::string(i == 0 ? "" : "next\n") + "max-time = " +
                      std::to_string(static_cast<int>(limitSeconds)) + "\nuser = " + configQuoted(credentials()) +
                      "\nheader = " + configQuoted("Content-Type: application/xml; charset=\"utf-8\"") +
                      "\nheader = " + configQuoted("CIMOperation: MethodCall") +
                      "\nheader = " + configQuoted("CIMMethod: " + calls[i].cimMethod) +
                      "\nheader = " + configQuoted("CIMObject: " + headerEscaped(calls[i].cimObject)) +
                      "\ndata-binary = " + configQuoted("@" + at + ".request") +
                      "\ndump-header = " + configQuoted(at + ".head") + "\noutput = " + configQuoted(at + ".body") +
                      "\nwrite-out = \"%{http_code}\\n\"\nurl = " + configQuoted(httpUrl() + "/cimom") + "\n";
        }
        const std::string file = scratch.path() + "/calls";
        cimomtest::writeFile(file, config);
        std::istringstream codes(servertest::run("curl -K " + servertest::quoted(file) + " 2>/dev/null"));
        std::vector<Reply> replies(calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            const std::string at = scratch.path() + "/" + std::to_string(i);
            std::string code;
            std::getline(codes, code);
            replies[i].status = atoi(code.c_str());
            replies[i].headers = wxn_test::readFile(at + ".head");
            replies[i].body = wxn_test::readFile(at + ".body");
            if (replies[i].status == 0)
                noteIfLost("CIM-XML " + calls[i].cimMethod);
        }
        return replies;
    }

    bool started = false;
    std::string failure;
    int httpPort = 0;
    int httpsPort = 0;
    std::string dir;   // the run directory
    std::string conf;  // its settings directory
    std::string password;
    std::string login;

protected:
    // The run directory; failure says why when there is none.
    ServerRun()
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        while (httpsPort == httpPort)
            httpsPort = servertest::freePort();
        dir = _scratch.path() + "/run";
        int status = -1;
        conf = servertest::run("QUMO_BUILD_DIR=" + servertest::quoted(servertest::buildDir()) + " bash " +
                                   servertest::quoted(sourceDir() + "/scripts/make-run-config") + " " + servertest::quoted(dir) + " " +
                                   std::to_string(httpPort) + " " + std::to_string(httpsPort) + " 2>&1",
                               &status);
        if (status != 0 || conf.empty()) {
            failure = "make-run-config: " + conf;
            return;
        }
        conf.pop_back();
    }
    // A server still running is stopped by its own end, which checks how it
    // ended and what its sanitizer reported, before the scratch goes.
    ~ServerRun() = default;

private:
    size_t postStartupEnds() const
    {
        const std::string log = serverLog();
        size_t n = 0;
        for (size_t at = log.find(POST_STARTUP_END); at != std::string::npos; at = log.find(POST_STARTUP_END, at + 1))
            ++n;
        return n;
    }

    wxn_test::ScratchDir _scratch;
    std::unique_ptr<servertest::Server> _server;
    size_t _endsBefore = 0;
    // The test stopped the server: no loss to note.
    bool _stopping = false;
    mutable bool _lossNoted = false;
};

class QumoRun : public ServerRun {
public:
    explicit QumoRun(const Options& options = Options()) : _options(options)
    {
        if (!failure.empty())
            return;
        installFixtures();
        start();
    }

    std::string hostLogPath() const { return dir + "/logs/QUMO_oopp_" + std::string(OOPP_HOST) + ".log"; }
    std::string hostLog() const { return wxn_test::readFile(hostLogPath()); }
    // The out-of-process test provider's pid file: a pid line at each
    // start, "enumerating" at each enumeration, "created <Id>" per create.
    std::string pidfilePath() const { return dir + "/work/OoppTest.pid"; }
    std::vector<std::string> pidLines() const { return lines(wxn_test::readFile(pidfilePath())); }
    // The pid of the provider's last start (the host's, out of process);
    // 0 before one.
    pid_t hostPid() const
    {
        pid_t pid = 0;
        for (const std::string& l : pidLines())
            if (l.find_first_not_of("0123456789") == std::string::npos)
                pid = static_cast<pid_t>(std::stol(l));
        return pid;
    }
    // Whether the provider's last start has begun an enumeration.
    bool enumerating() const
    {
        bool seen = false;
        for (const std::string& l : pidLines()) {
            if (l.find_first_not_of("0123456789") == std::string::npos)
                seen = false;
            else if (l == "enumerating")
                seen = true;
        }
        return seen;
    }
    std::string diagnostics() const { return failure + "\n" + report(); }

    Reply intrinsic(const std::string& ns, const std::string& name, const std::string& params,
                    bool tls = false) const
    {
        return cimxml(name, ns, imethodCall(ns, name, params), std::string(), tls);
    }
    Reply extrinsic(const std::string& ns, const std::string& objectPath, const std::string& instanceNameXml,
                    const std::string& name, const std::string& params) const
    {
        return cimxml(name, ns + ":" + objectPath, methodCall(ns, instanceNameXml, name, params));
    }

private:
    static std::string filled(std::string text, const std::string& run) { return replaceAll(text, "@RUN_DIR@", run); }

    std::string confText() const
    {
        const char* name =
            _options.serving == Serving::InProcess ? "TirsaProvider-inprocess.conf" : "TirsaProvider.conf";
        std::vector<std::string> all;
        {
            std::istringstream in(filled(wxn_test::readFile(fixtureDir() + "/plugin/" + name), dir));
            for (std::string line; std::getline(in, line);)
                all.push_back(line);
        }
        for (const auto& s : _options.conf) {
            bool replaced = false;
            for (std::string& line : all)
                if (line.compare(0, s.first.size() + 1, s.first + "=") == 0) {
                    line = s.first + "=" + s.second;
                    replaced = true;
                }
            if (!replaced)
                all.push_back(s.first + "=" + s.second);
        }
        std::string text;
        for (const std::string& line : all)
            text += line + "\n";
        return text;
    }

    void installFixtures()
    {
        const std::string providers = dir + "/providers";
        // The test providers' bridge sessions stand in for the shipped one
        // (the sample array's), which make-run-config put there.
        for (const char* f : {"TirsaProvider.conf", "TirsaSimArray_prg.xml", "TirsaProvider_SimArray_Roles.xml"})
            ::unlink((providers + "/" + f).c_str());
        for (const char* f : {"TirsaOoppTest_prg.xml", "TirsaFwTest_prg.xml", "TirsaProvider_OoppTest_Roles.xml",
                              "TirsaProvider_FwTest_Roles.xml"})
            cimomtest::writeFile(providers + "/" + f, wxn_test::readFile(fixtureDir() + "/registration/" + f));
        for (const auto& p : _options.moreProviders)
            cimomtest::writeFile(providers + "/" + p.first, p.second);
        ::mkdir(pluginDir().c_str(), 0700);
        for (const char* f : {"TirsaProvider_OoppTest_prg.xml", "NativeTest_prg.xml"})
            cimomtest::writeFile(pluginDir() + "/" + f, wxn_test::readFile(fixtureDir() + "/plugin/" + f));
        if (_options.serving != Serving::NoConf)
            cimomtest::writeFile(pluginDir() + "/TirsaProvider.conf", confText());
        const std::string lib = servertest::buildDir() + "/lib";
        // The plug-in directory first: the bridge takes TirsaProvider.conf
        // from the first directory of the list that holds it.
        cimomtest::writeSettings(conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", "providers") +
                                     cimomtest::setting("PluginDir", "string", "providers/tirsa,providers," + lib));
        cimomtest::writeSettings(conf, "FrontEndPluginManager",
                                 cimomtest::setting("PluginDir", "string", lib) +
                                     cimomtest::setting("PluginList", "string", _options.adapters));
        if (!_options.qumoSettings.empty()) {
            const std::string path = conf + "/QUMO_settings.xml";
            std::string text = wxn_test::readFile(path);
            const size_t end = text.rfind("</QumoSettings>");
            if (end != std::string::npos)
                cimomtest::writeFile(path, text.insert(end, _options.qumoSettings));
        }
        if (!_options.logSeverity.empty())
            cimomtest::writeSettings(conf, "Log",
                                     cimomtest::setting("LogDir", "string", "logs") +
                                         cimomtest::setting("Severity", "string", _options.logSeverity) +
                                         cimomtest::setting("Verbosity", "string", "WEXA_DEBUG_HIGH") +
                                         cimomtest::setting("MaxVersions", "uint32", "3"));
    }

    Options _options;
};

}  // namespace tirsae2e

#endif
