// The server side of the two-process tests, on the real classes: a
// server-side protocol session made from settings, whose controller starts
// the test host (oopp_test_host, through the test hook) with a new secret
// on its standard input and whose start waits for the host's registration,
// and a proxy session reading the test provider's registration file. The
// host logs to a file of the harness's directory. Header only.
#ifndef OOPP_TEST_OOPPHOSTHARNESS_H
#define OOPP_TEST_OOPPHOSTHARNESS_H

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "OoppTestProvider.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/test/OoppTestHook.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPPController.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestRunner.h"

#ifndef OOPP_TEST_DIR
#error "OOPP_TEST_DIR names the folder of the test provider's registration file"
#endif

namespace oopptest {

namespace oopp = com::vantor::pelk::tirsa::oopp;

inline std::string siblingProgram(const std::string& name)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    return path.substr(0, path.rfind('/') + 1) + name;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The settings of instance `instance` where `provider` runs out of process
// in the host of out-of-process provider `oop`, with its registration file
// in `prgDir`; `first` leads the provider list as the registry puts the
// requested provider first.
inline com::vantor::pelk::bexl::io::Properties outOfProcessSettings(const std::string& instance,
                                                                   const std::string& provider,
                                                                   const std::string& oop,
                                                                   const std::string& prgDir,
                                                                   const std::string& first)
{
    namespace api = com::vantor::pelk::tirsa::api;
    com::vantor::pelk::bexl::io::Properties p;
    const std::string s = instance + "/" + api::SessionConfig::TAG_SESSION_PREFIX + ".";
    const std::string other = first == provider ? oop : provider;
    p.setProperty(s + api::SessionConfig::TAG_PROVIDER_LIST, first + " " + other);
    p.setProperty(s + api::SessionConfig::TAG_OOPP_PROVIDER_LIST, oop);
    p.setProperty(s + "provider." + provider + "." + api::SessionConfig::TAG_PROVIDER_OOPP_ENABLE, "true");
    p.setProperty(s + "provider." + provider + "." + api::SessionConfig::TAG_PROVIDER_OOPP_PROVIDER, oop);
    p.setProperty(s + "oopp.config.prg_dir", prgDir);
    p.setProperty(s + "oopp.config.path", prgDir + "/host.properties");
    return p;
}

class Host {
public:
    static constexpr const char* INSTANCE = "oopptest";

    // volumes: OT_Volume instances of the host's session; trace: the host
    // logs at TRACE.
    explicit Host(const std::string& provider, unsigned volumes = 0, bool trace = false)
        : provider(provider), oop("oopp_" + provider), volumes(volumes), trace(trace)
    {
        char templ[] = "/tmp/oopphostXXXXXX";
        if (::mkdtemp(templ) == nullptr)
            throw std::runtime_error("no temporary directory");
        dir = templ;
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host()
    {
        stop();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // A new server-side session: its start starts the host with a new
    // secret and returns once the host registered. The host program, its
    // extra knobs and the test hook's time divisor may be given.
    void start(const std::string& extraKnobs = "", const std::string& program = "", unsigned divisor = 10)
    {
        stop();
        // The sessions keep their cache file "InstCache.db" in the working
        // directory; the caller's comes back at stop.
        if (previousDir.empty()) {
            char here[4096];
            if (::getcwd(here, sizeof here) != nullptr)
                previousDir = here;
        }
        if (::chdir(dir.c_str()) != 0)
            throw std::runtime_error("no working directory");
        oopp::testhook::setTimeDivisor(divisor);
        oopp::testhook::setHostProgram(program.empty() ? siblingProgram("oopp_test_host") : program);
        oopp::provider::OOPPControllerImpl::setWorkArea(dir + "/work");
        writeFile(dir + "/host.properties", "provider=" + provider + "\nvolumes=" + std::to_string(volumes) + "\ntrace=" +
                                                (trace ? "true" : "false") + "\nlog=" + dir + "/host.log\n" +
                                                extraKnobs);
        com::vantor::pelk::bexl::io::Properties sessionSettings =
            outOfProcessSettings(INSTANCE, provider, oop, dir, oop);
        session = oopp::OOPPSessionRef(new oopp::OOPPSession(INSTANCE, sessionSettings));
        session->start();
        proxy = makeProxy(INSTANCE, false);
        proxy->startup();
        secret = session->getPeerEndpoint()->secret();
        pid = session->getController()->getPid();
    }

    // A started proxy of instance `instance` for the provider, on the
    // session; with transactions it carries them.
    oopp::SessionProxyRef makeProxy(const std::string& instance, bool transactions)
    {
        namespace api = com::vantor::pelk::tirsa::api;
        writeFile(dir + "/" + instance + "_" + provider + "_prg.xml",
                  readFile(std::string(OOPP_TEST_DIR) + "/OoppTestProvider_prg.xml"));
        com::vantor::pelk::bexl::io::Properties settings = outOfProcessSettings(instance, provider, oop, dir, provider);
        if (transactions)
            settings.setProperty(instance + "/" + api::SessionConfig::TAG_SESSION_PREFIX + ".oopp.transaction.enable",
                                 "true");
        oopp::SessionProxyRef made(new oopp::SessionProxy(instance, settings, session));
        made->start();
        return made;
    }

    // Leaves the registry, shuts the session down (the controller stops
    // the host for good) and forgets both.
    void stop()
    {
        if (!!proxy) {
            proxy->shutdown();
            proxy.clear();
        }
        if (!!session) {
            session->shutdown();
            session.clear();
        }
        pid = -1;
        if (!previousDir.empty() && ::chdir(previousDir.c_str()) == 0)
            previousDir.clear();
    }

    void kill()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        for (int i = 0; i < 500 && alive(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    bool alive()
    {
        if (!session || pid <= 0)
            return false;
        return session->getController()->status() == oopp::provider::OOPPController::Up;
    }

    // Runs the request, addressed to the provider, through the session.
    void run(const oopp::req::RequestRef& request)
    {
        request->setProviderId(provider);
        request->setSessionProxy(proxy);
        oopp::req::RequestRunner(request, session->getRequestConnector()).run();
    }

    int port() const { return std::stoi(session->getPortId()); }
    int peerPort() const { return std::stoi(session->getPeerPortId()); }
    std::string log() const { return readFile(dir + "/host.log"); }
    std::string secretDigits() const
    {
        return std::string(secret->message(), oopp::ipc::tcp::ConnectionSecret::DIGITS);
    }

    const std::string provider;
    const std::string oop;
    const unsigned volumes;
    const bool trace;
    std::string dir;
    pid_t pid = -1;
    oopp::ipc::tcp::ConnectionSecretRef secret;
    oopp::OOPPSessionRef session;
    oopp::SessionProxyRef proxy;

private:
    std::string previousDir;
};

}  // namespace oopptest

#endif
