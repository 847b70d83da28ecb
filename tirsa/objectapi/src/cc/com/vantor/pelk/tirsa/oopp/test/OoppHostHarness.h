// The server side of the two-process tests: for each start of the test host
// a new connection secret and a new server-side session, the host started
// with the secret on its standard input (never in its arguments or
// environment), and a wait for its registration. The host's standard error
// (its log) goes to a file of the harness's directory. Header only.
#ifndef OOPP_TEST_OOPPHOSTHARNESS_H
#define OOPP_TEST_OOPPHOSTHARNESS_H

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "OoppTestProvider.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/oopp/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestRunner.h"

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

// The proxy side's view of the provider's classes: the same members, with
// instances made as proxy instances bound to the proxy session.
inline com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::Instance> proxyInstance(
    const com::vantor::pelk::tirsa::api::SessionRef& session, const com::vantor::pelk::tirsa::api::ClassDef& cls,
    const com::vantor::pelk::tirsa::api::PropertySet& keys, const com::vantor::pelk::tirsa::api::PropertySet&)
{
    oopp::Instance* made = new oopp::Instance(session, cls);
    com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::Instance> ref(made);
    made->setKeyProperties(keys);
    return ref;
}

inline const oopp::SessionProxy::ClassDefVector& proxyClasses()
{
    namespace meta = com::vantor::pelk::tirsa::api::meta;
    static const meta::ClassDef disk(diskClass(), nullptr, nullptr, &proxyInstance, nullptr, 0x10);
    static const meta::ClassDef pool(poolClass(), nullptr, nullptr, &proxyInstance, nullptr, 0x10);
    static const meta::ClassDef poolDisk(poolDiskClass(), nullptr, nullptr, &proxyInstance, nullptr, 0x10);
    static const meta::ClassDef volume(volumeClass(), nullptr, nullptr, &proxyInstance, nullptr, 0x10);
    static const oopp::SessionProxy::ClassDefVector all{&disk, &pool, &poolDisk, &volume};
    return all;
}

class Host {
public:
    // volumes: OT_Volume instances of the host's session; trace: the host
    // logs at TRACE.
    explicit Host(const std::string& provider, unsigned volumes = 0, bool trace = false)
        : provider(provider), volumes(volumes), trace(trace)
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

    // A new secret, a new server-side session, the host, its registration.
    void start(unsigned waitMs = 20000)
    {
        stop();
        secret = oopp::ipc::tcp::ConnectionSecret::generate();
        session = oopp::OOPPSessionRef(new oopp::OOPPSession(oopp::OOPPSession::ServerSide, provider, 0, secret));
        session->start();
        proxy = oopp::SessionProxyRef(new oopp::SessionProxy("proxy", providerSettings("proxy", provider, dir, 0),
                                                             dir + "/proxy.cache", proxyClasses(), session, false));
        proxy->start();
        session->addSessionProxy(proxy);
        launch();
        for (unsigned waited = 0; !session->isRegistered(); waited += 10) {
            if (waited >= waitMs || !alive())
                throw std::runtime_error("the test host did not register:\n" + log());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Closes the host's pipe, waits for it (killing it after 5 s), and
    // shuts the server-side session down.
    void stop()
    {
        if (in >= 0) {
            ::close(in);
            in = -1;
        }
        if (pid > 0) {
            for (int i = 0; i < 500 && alive(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kill();
        }
        if (!!session) {
            session->shutdown();
            session.clear();
        }
    }

    void kill()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        int st = 0;
        ::waitpid(pid, &st, 0);
        pid = -1;
    }

    bool alive()
    {
        if (pid <= 0)
            return false;
        int st = 0;
        if (::waitpid(pid, &st, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        return true;
    }

    // Runs the request, addressed to the provider, through the session.
    void run(const oopp::req::RequestRef& request)
    {
        request->setProviderId(provider);
        request->setSessionProxy(proxy);
        oopp::req::RequestConnectorRef c = session->getRequestConnector();
        oopp::req::RequestRunner(request, *c).run();
    }

    std::string log() const { return readFile(dir + "/host.log"); }
    std::string secretDigits() const
    {
        return std::string(secret->message(), oopp::ipc::tcp::ConnectionSecret::DIGITS);
    }

    const std::string provider;
    const unsigned volumes;
    const bool trace;
    std::string dir;
    pid_t pid = -1;
    int in = -1;
    oopp::ipc::tcp::ConnectionSecretRef secret;
    oopp::OOPPSessionRef session;
    oopp::SessionProxyRef proxy;

private:
    void launch()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("no pipe");
        const std::string program = siblingProgram("oopp_test_host");
        const std::string port = std::to_string(session->getPort());
        const std::string count = std::to_string(volumes);
        const std::string logPath = dir + "/host.log";
        pid = ::fork();
        if (pid < 0)
            throw std::runtime_error("no fork");
        if (pid == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::dup2(fds[0], 0);
            const int err = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (err >= 0)
                ::dup2(err, 2);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(program.c_str(), program.c_str(), port.c_str(), provider.c_str(), dir.c_str(), count.c_str(),
                    trace ? "trace" : "quiet", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[0]);
        ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        in = fds[1];
        secret->writeLine(in);
    }
};

}  // namespace oopptest

#endif
