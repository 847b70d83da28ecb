// The tests between two real processes: a temporary directory with one
// settings file that both processes read, the item provider opened through
// the session registry with "oopp.enable" true (so the registry loads the
// proxy and the protocol session, and the controller starts the real
// QUMO_oopp beside the test program), and the means to watch the host: its
// log file, its pid from the provider's pid file, the test process's own
// log, plain sockets to either protocol session. Waits are shortened by the
// test hook's divisor. Header only.
//
// The object layer runs its start-up and shut-down tasks once per process,
// so a test program builds its worlds (one Harness per settings instance),
// calls Harness::startup() once, and ends them all with Harness::finalStop().
#ifndef OOPP_TEST_OOPPPROCESSHARNESS_H
#define OOPP_TEST_OOPPPROCESSHARNESS_H

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "OoppItemProvider.h"
#include "OoppPlainPeer.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/test/OoppTestHook.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPPController.h"

namespace oopptest {

namespace process {

namespace tapi = com::vantor::pelk::tirsa::api;
namespace toopp = com::vantor::pelk::tirsa::oopp;
namespace bio = com::vantor::pelk::bexl::io;

const std::string SESSION = "com.vantor.pelk.tirsa.api.Session.";
const std::string LOG = "com.vantor.pelk.bexl.log.Control.";

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

// The directory of the running test program: the build's bin directory.
inline std::string binDir()
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    return path.substr(0, path.rfind('/'));
}

// Polls every 10 ms until cond holds or ms (real milliseconds) passed.
inline bool waitUntil(const std::function<bool()>& cond, unsigned ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return cond();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline unsigned count(const std::string& text, const std::string& what)
{
    unsigned n = 0;
    for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

using oopptest::PlainReply;
using oopptest::sendPlain;
using oopptest::sendPlainToAll;

// One settings instance whose item provider runs in a host process.
struct Spec {
    std::string instance = "ot";
    std::string provider = "items";  // the item provider served by the host
    std::string host = "itemhost";   // its out-of-process provider id
    unsigned count = 0;
    unsigned groups = 10;
    unsigned delayUs = 0;
    bool autoRestart = false;
    bool outgoing = false;  // "oopp.request.outgoing.enable"
    bool trace = true;      // the host logs at TRACE, else at INFO
    bool testTrace = true;  // so does this process (set by its first harness)
    // Further providers of the instance, served in the test process (ids
    // prefixed "<provider>-"), each with this many items. The object layer
    // keeps one session of a provider library per instance: name one.
    std::vector<std::string> local;
    unsigned localCount = 3;
    // More settings lines ("key=value", the key as it stands).
    std::vector<std::pair<std::string, std::string>> extra;
};

class Harness {
public:
    // The test process's own log (the controller's and protocol session's
    // records) goes to <dir>/test.log; the sessions' relative cache
    // files and the hosts' work area lie in the directory of the first
    // harness made.
    // OOPP_TEST_KEEP in the environment keeps the directories.
    explicit Harness(const Spec& spec, unsigned divisor = 10) : spec(spec)
    {
        char templ[] = "/tmp/ooppprocXXXXXX";
        if (::mkdtemp(templ) == nullptr)
            throw std::runtime_error("no temporary directory");
        dir = templ;
        ::mkdir((dir + "/log").c_str(), 0700);
        toopp::testhook::setTimeDivisor(divisor);
        if (processDir().empty()) {
            processDir() = dir;
            // The process's directory goes when the process ends (the
            // hosts are stopped by then, or see end of file and stop).
            std::atexit([] {
                if (std::getenv("OOPP_TEST_KEEP") == nullptr && !processDir().empty())
                    std::system(("rm -rf '" + processDir() + "'").c_str());
            });
            if (::chdir(dir.c_str()) != 0)
                throw std::runtime_error("cannot enter " + dir);
            toopp::provider::OOPPControllerImpl::setWorkArea(dir + "/work");
            bio::Properties logging;
            logging.setProperty(LOG + "file", dir + "/test.log");
            logging.setProperty(LOG + "severity.id", spec.testTrace ? "TRACE" : "INFO");
            com::vantor::pelk::bexl::sys::System::setConfiguration(logging);
        }
        writeSettings();
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;
    ~Harness()
    {
        if (std::getenv("OOPP_TEST_KEEP") == nullptr && dir != processDir())
            std::system(("rm -rf '" + dir + "'").c_str());
    }

    // The proxy of the host's item provider; starting it starts the host and
    // waits for its registration.
    tapi::SessionRef open() { return tapi::Session::getSession(spec.instance + ":" + spec.provider, settings); }
    // A provider of spec.local, in this process.
    tapi::SessionRef openLocal(const std::string& provider)
    {
        return tapi::Session::getSession(spec.instance + ":" + provider, settings);
    }
    // The item provider in this process under a settings instance of its
    // own (one session of a provider library per instance), its ids after
    // prefix: the same data as the host's when count is spec.count.
    tapi::SessionRef openInProcess(const std::string& instance, unsigned n, const std::string& prefix)
    {
        const std::string P = instance + "/" + SESSION;
        settings.setProperty(P + "providers", spec.provider);
        settings.setProperty(P + "provider." + spec.provider + ".count", std::to_string(n));
        settings.setProperty(P + "provider." + spec.provider + ".groups", std::to_string(spec.groups));
        settings.setProperty(P + "provider." + spec.provider + ".idprefix", prefix);
        settings.setProperty(P + "provider." + spec.provider + ".cachefile", dir + "/" + instance + ".cache");
        return tapi::Session::getSession(instance + ":" + spec.provider, settings);
    }
    // The server-side protocol session (the registry's hidden session).
    toopp::OOPPSessionRef protocolSession()
    {
        tapi::SessionRef s =
            tapi::MetaSession::getMetaSession().getSessionHidden(spec.instance + ":" + spec.host, settings);
        toopp::OOPPSession* o = dynamic_cast<toopp::OOPPSession*>(s.get());
        if (o == nullptr)
            throw std::runtime_error("no protocol session for " + spec.host);
        return toopp::OOPPSessionRef(o);
    }

    // The object layer's start-up tasks (proxy registry, drain
    // subscriptions), once per process after every world is open.
    static void startup() { tapi::MetaSession::Startup::runAll(); }
    // The object layer's shut-down tasks and the release of every session:
    // the final stop of every host.
    static void finalStop()
    {
        tapi::MetaSession::Shutdown::runAll();
        tapi::Session::releaseSessions(true);
    }

    std::string settingsPath() const { return dir + "/settings.properties"; }
    std::string hostLogPath() const { return dir + "/log/QUMO_oopp_" + spec.host + ".log"; }
    std::string hostLog() const { return readFile(hostLogPath()); }
    static std::string testLogPath() { return processDir() + "/test.log"; }
    static std::string testLog() { return readFile(testLogPath()); }
    std::string pidfilePath() const { return dir + "/" + spec.instance + "-" + spec.provider + ".pid"; }
    std::vector<std::string> pidLines() const { return lines(readFile(pidfilePath())); }
    // The pid of the last start, 0 before the first.
    pid_t hostPid() const
    {
        pid_t pid = 0;
        for (const std::string& l : pidLines())
            if (!l.empty() && l.find_first_not_of("0123456789") == std::string::npos)
                pid = static_cast<pid_t>(std::stol(l));
        return pid;
    }
    // How many times a host started the provider.
    unsigned starts() const
    {
        unsigned n = 0;
        for (const std::string& l : pidLines())
            n += !l.empty() && l.find_first_not_of("0123456789") == std::string::npos;
        return n;
    }
    // Whether the last started host began an enumeration.
    bool enumerating() const
    {
        bool seen = false;
        for (const std::string& l : pidLines()) {
            if (!l.empty() && l.find_first_not_of("0123456789") == std::string::npos)
                seen = false;
            else if (l == "enumerating")
                seen = true;
        }
        return seen;
    }

    int serverPort() { return std::stoi(protocolSession()->getPortId()); }
    // The host's port as the last registration gave it, 0 before one.
    int hostPort() const
    {
        const std::string mark = "sending requests for provider " + spec.host + ", to port: ";
        const std::string log = testLog();
        const std::string::size_type at = log.rfind(mark);
        return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + mark.size());
    }
    // The 64 digits of the current start's secret.
    std::string secretDigits()
    {
        toopp::ipc::tcp::ConnectionSecretRef s = protocolSession()->getPeerEndpoint()->secret();
        if (!s)
            return std::string();
        return std::string(s->message(), toopp::ipc::tcp::ConnectionSecret::DIGITS);
    }

    const Spec spec;
    std::string dir;
    bio::Properties settings;

private:
    static std::string& processDir()
    {
        static std::string d;
        return d;
    }

    void writeSettings()
    {
        const std::string I = spec.instance + "/" + SESSION;
        std::vector<std::pair<std::string, std::string>> s;
        s.emplace_back("/" + LOG + "directory", dir + "/log");
        s.emplace_back("/" + LOG + "severity.id", spec.trace ? "TRACE" : "INFO");
        std::string providers = spec.provider;
        for (const std::string& p : spec.local)
            providers += " " + p;
        s.emplace_back(I + "providers", providers);
        s.emplace_back(I + "oopp.providers", spec.host);
        s.emplace_back(I + "oopp.config.path", settingsPath());
        s.emplace_back(I + "oopp.config.prg_dir", dir);
        s.emplace_back(I + "oopp.provider.auto_restart.enable", spec.autoRestart ? "true" : "false");
        s.emplace_back(I + "oopp.request.outgoing.enable", spec.outgoing ? "true" : "false");
        const auto provider = [&](const std::string& p, unsigned n, const std::string& prefix) {
            const std::string P = I + "provider." + p + ".";
            s.emplace_back("*/" + SESSION + "provider." + p + ".resource", items::RESOURCE);
            s.emplace_back("*/" + SESSION + "provider." + p + ".entry", items::ENTRY);
            s.emplace_back(P + "count", std::to_string(n));
            s.emplace_back(P + "groups", std::to_string(spec.groups));
            s.emplace_back(P + "idprefix", prefix);
            s.emplace_back(P + "pidfile", dir + "/" + spec.instance + "-" + p + ".pid");
            s.emplace_back(P + "cachefile", dir + "/" + spec.instance + "-" + p + ".cache");
            // Every side that proxies the provider reads its classes here.
            writeFile(dir + "/" + spec.instance + "_" + p + "_prg.xml", readFile(OOPP_ITEM_PRG));
        };
        provider(spec.provider, spec.count, "");
        s.emplace_back(I + "provider." + spec.provider + ".oopp.enable", "true");
        s.emplace_back(I + "provider." + spec.provider + ".oopp.provider", spec.host);
        s.emplace_back(I + "provider." + spec.provider + ".delay_us", std::to_string(spec.delayUs));
        for (const std::string& p : spec.local)
            provider(p, spec.localCount, p + "-");
        for (const auto& e : spec.extra)
            s.push_back(e);
        std::string text = "# settings of the two-process test " + spec.instance + "\n";
        for (const auto& e : s) {
            text += e.first + "=" + e.second + "\n";
            settings.setProperty(e.first, e.second);
        }
        writeFile(settingsPath(), text);
    }
};

}  // namespace process

}  // namespace oopptest

#endif
