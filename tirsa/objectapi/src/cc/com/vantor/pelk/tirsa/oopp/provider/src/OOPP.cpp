#include "com/vantor/pelk/tirsa/oopp/provider/OOPP.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "CI_Closure.h"
#include "CI_IdleTrimmer.h"
#include "CI_ShutdownRegistry.h"
#include "CI_String.h"
#include "CI_Thread.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/AdministratorLog.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/OoppLimits.h"
#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"
#include "com/vantor/pelk/tirsa/oopp/conf/SessionConfig.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/provider/HostAdministratorLog.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPPController.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"
#include "com/vantor/pelk/tirsa/oopp/src/OOPPSessionLog.h"

namespace com::vantor::pelk::tirsa::oopp::provider {

using bexl::io::Properties;
using bexl::sys::StackTrack;

const char* const OOPP::CLASS_NAME = "OOPP";
const char* const OOPP::USAGE = "usage: QUMO_oopp parentId providerId peerPortId configId configPath prgDir";
const char* const OOPP::MISSING_SECRET = "missing start secret";

namespace {

typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Holder;

const char* const LOG_FILE_KEY = "com.vantor.pelk.bexl.log.Control.file";
const std::string SESSION_KEY = std::string("/") + api::SessionConfig::TAG_SESSION_PREFIX + ".";

// What a job's end or a large answer freed stays with the allocator until
// the host has served no request for this long; then it goes back.
const std::int64_t HOST_QUIET_MS = 3000;

// Kept to the process's end: a receiver may be in hostIdle right now.
std::unique_ptr<CI_IdleTrimmer>& hostTrimmer()
{
    static std::unique_ptr<CI_IdleTrimmer> trimmer;
    return trimmer;
}

void hostIdle()
{
    if (CI_IdleTrimmer* trimmer = hostTrimmer().get())
        trimmer->idle();
}

}  // namespace

int failureStatus(int code)
{
    return code >= 1 && code <= 255 ? code : 1;
}

ipc::tcp::ConnectionSecretRef OOPP::readStartSecret(int fd)
{
    typedef ipc::tcp::ConnectionSecret Secret;
    char line[Secret::DIGITS + 1];
    std::size_t got = 0;
    bool good = true;
    while (good && got < sizeof line) {
        const ssize_t n = ::read(fd, line + got, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            good = false;
            break;
        }
        const char c = line[got];
        good = got < Secret::DIGITS ? (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') : c == '\n';
        ++got;
    }
    ipc::tcp::ConnectionSecretRef secret;
    if (good) {
        try {
            secret = Secret::fromDigits(line, Secret::DIGITS);
        } catch (const std::exception&) {
            secret.clear();
        }
    }
    ipc::tcp::wipe(line, sizeof line);
    return secret;
}

OOPP::OOPP()
    : go_down(false),
      exit_status(0),
      sleep_time(DEFAULT_SLEEP),
      locker(true),
      timer(nullptr),
      step("starting up"),
      deadline(seam::waitMs(limits::HOST_STOP_MS), STOP_CUT_STATUS, [this] {
          OOPP_LOG(ERROR, "the stop did not end within " << limits::HOST_STOP_MS / 1000 << " s, while "
                                                          << step.load() << " (" << req::RequestReceiver::serving()
                                                          << " calls still served); ending now");
      })
{
}

OOPP::~OOPP() = default;

void OOPP::parseArgs(int argc, const char* const* argv)
{
    StackTrack mark("parseArgs()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::string* const members[] = {&parentId, &providerId, &peerPortId, &configId, &configPath, &prgDir};
    for (int i = 1; i < argc && i <= 6; ++i)
        *members[i - 1] = argv[i];
}

void OOPP::setConfig(Properties& config)
{
    StackTrack mark("setConfig()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::ifstream in(configPath.c_str());
    std::ostringstream warnings;
    std::ostringstream notes;
    const std::string logFile = std::string(OOPP_EXEC_ID) + "_" + providerId + ".log";
    // The provider's own log file receives the failure before the program
    // ends.
    const auto failed = [&](const std::string& message) {
        Properties only;
        only.setProperty(LOG_FILE_KEY, logFile);
        bexl::sys::System::setConfiguration(only);
        OOPP_LOG(ERROR, message);
        if (!warnings.str().empty())
            OOPP_LOG(WARNING, "previous warnings to this error: " << warnings.str());
        if (!notes.str().empty())
            OOPP_LOG(NOTICE, "previous notes to this error: " << notes.str());
    };
    try {
        config.load(in, configPath, warnings, notes, Properties::SEV_WARNING, false);
        // The file's relative paths are taken from its directory, not from
        // this host's working directory.
        const std::string::size_type slash = configPath.rfind('/');
        if (slash != std::string::npos)
            config.resolveRelativePaths(slash == 0 ? "/" : configPath.substr(0, slash));
        std::unique_ptr<Properties> selected(bexl::io::Config::getDefaultedProperties(config, configId, false));
        selected->setProperty(LOG_FILE_KEY, logFile);
        bexl::sys::System::setConfiguration(*selected);
        if (!warnings.str().empty())
            OOPP_LOG(WARNING, "warning parsing config properties: " << warnings.str());
        if (!notes.str().empty())
            OOPP_LOG(NOTICE, "notes parsing config properties: " << notes.str());
    } catch (const std::exception& e) {
        failed(std::string("failed to load configuration properties: ") + e.what());
        throw;
    } catch (...) {
        failed("failed to load configuration properties: unexpected exception");
        throw;
    }
}

void OOPP::holdDirectory()
{
    StackTrack mark("holdDirectory()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // Never closed: the lock goes with the process, its last act.
    const int fd = ::open(HOST_LOCK_FILE, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int err = errno;
        throw bexl::sys::system_error(err, std::string("cannot open ") + HOST_LOCK_FILE + ": " + std::strerror(err));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        char held[24] = {};
        const ssize_t n = ::pread(fd, held, sizeof held - 1, 0);
        ::close(fd);
        if (err != EWOULDBLOCK)
            throw bexl::sys::system_error(err, std::string("cannot lock ") + HOST_LOCK_FILE + ": " + std::strerror(err));
        std::string who(held, n > 0 ? static_cast<std::size_t>(n) : 0);
        who = who.substr(0, who.find('\n'));
        throw std::runtime_error("another host (process " + (who.empty() ? std::string("unknown") : who) +
                                 ") still runs in this host's directory");
    }
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
        const int err = errno;
        throw bexl::sys::system_error(err, std::string("cannot write ") + HOST_LOCK_FILE + ": " + std::strerror(err));
    }
}

void OOPP::startup(const Properties& config)
{
    StackTrack mark("startup()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Holder hold(locker.acquire());
    // These keys make the object layer and the protocol session take this
    // process for a provider host.
    Properties working(config);
    const std::string prefix = configId + SESSION_KEY;
    working.setProperty(prefix + api::SessionConfig::TAG_OOPP_PROCESS, api::SessionConfig::VAL_TRUE);
    working.setProperty(prefix + api::SessionConfig::TAG_OOPP_PROCESS_PROVIDER_ID, providerId);
    working.setProperty(prefix + api::SessionConfig::TAG_OOPP_PROCESS_PARENT_ID, parentId);
    working.setProperty(prefix + api::SessionConfig::TAG_OOPP_PROCESS_PEER_PORT_ID, peerPortId);
    working.setProperty(prefix + conf::SessionConfig::TAG_OOPP_CONFIG_PATH, configPath);
    working.setProperty(prefix + conf::SessionConfig::TAG_OOPP_CONFIG_PRG_DIR, prgDir);

    OOPP_LOG(TRACE, "OOPP starting:  parentId=" << escaped(parentId) << ", providerId=" << escaped(providerId)
                                               << ", peerPortId=" << escaped(peerPortId) << ", configId="
                                               << escaped(configId) << ", configPath=" << escaped(configPath)
                                               << ", prgDir=" << escaped(prgDir));

    // Before the sessions read their files.
    administratorLog = std::make_shared<HostAdministratorLog>();
    api::AdministratorLog::set(administratorLog);

    std::vector<std::string> ids;
    bool upcalls = false;
    {
        const conf::SessionConfig instance(working, configId);
        upcalls = instance.isOutgoingRequestsEnabled();
        instance.getProviderIds(ids);
    }
    for (const std::string& id : ids) {
        const std::string sessionId = configId + api::SessionConfig::VAL_DELIMITER_INSTANCEID_PROVIDERID + id;
        try {
            bool local = false;
            {
                const conf::SessionConfig provider(working, sessionId);
                local = provider.isOoppEnabled() && provider.getOopProviderId() == providerId;
            }
            if (!local && !upcalls) {
                OOPP_LOG(TRACE, "Skipped loading provider:  " << escaped(id) << " is not OOPP enabled for OOPP: "
                                                               << escaped(providerId) << ", and no up-calls allowed");
                continue;
            }
            const Properties settings(working);
            const api::SessionRef session = api::Session::getSession(sessionId, settings);
            if (session) {
                sessions.push_back(session);
                OOPP_LOG(TRACE, "loaded and holding reference to session:  " << escaped(session->getConfigSessionId()));
            } else {
                OOPP_LOG(ERROR, "failed loading session (null session ref returned from getSession() ): "
                                    << escaped(sessionId));
            }
        } catch (const bexl::sys::system_error& e) {
            OOPP_LOG(ERROR, "system error while loading session [" << escaped(sessionId) << "]: " << e.what()
                                                                   << " (error=" << e.error() << ")");
        } catch (const std::exception& e) {
            OOPP_LOG(ERROR, "execption while loading session [" << escaped(sessionId) << "]: " << e.what());
        } catch (...) {
            OOPP_LOG(ERROR, "unknown (...) execption while loading session [" << escaped(sessionId) << "]");
        }
    }

    // The watch thread holds the closure's other count and drops timer's
    // when it ends.
    timer = new CI_ClosureM0S<OOPP>(this, &OOPP::watchParent);
    timer->attach();
    CI_Thread* watch = new CI_Thread(timer);
    watch->setName(CI_String("OOPP::watchParent"));
    watch->start();
    watch->detach();

    const api::SessionRef parent = api::MetaSession::getMetaSession().getSessionHidden(
        configId + api::SessionConfig::VAL_DELIMITER_INSTANCEID_PROVIDERID +
            api::SessionConfig::VAL_OOPP_PROCESS_PARENT_OOPP_PROVIDER_ID,
        working);
    // Anything but a protocol session leaves the reference null, and its
    // first use fails with the null-reference error.
    {
        std::lock_guard<std::mutex> serving(session_lock);
        oopp_session = bexl::mem::RcoRef<OOPPSession>(dynamic_cast<OOPPSession*>(parent.get()));
    }
    portId = oopp_session->getPortId();
    // A stop that comes while the host is still starting (its parent is
    // going away) ends the registration's connection attempts, and the
    // host then shuts down in order instead of waiting to be terminated.
    oopp_session->getPeerEndpoint()->setHostProbe(
        [this] { return go_down.load() ? ipc::tcp::HostState::Down : ipc::tcp::HostState::Up; });
    // A SIGTERM (the controller's last resort, or anyone's) ends the process
    // through the shutdown registry, newest closure first: before anything
    // is torn down the host stops taking calls and answers those it took,
    // as on the stop byte.
    CI_Closure* ending = new CI_ClosureM0<OOPP>(this, &OOPP::stopServing);
    try {
        CI_ShutdownRegistry::std()->insert(ending, CI_RelTime(static_cast<int32_t>(limits::STOP_SERVING_MS / 1000), 0));
    } catch (...) {
        ending->detach();
        throw;
    }
    if (!hostTrimmer()) {
        hostTrimmer().reset(new CI_IdleTrimmer(
            std::chrono::milliseconds(seam::waitMs(HOST_QUIET_MS)),
            [] { return req::RequestReceiver::serving() > 0; }, [] { seam::giveBackMemory(); }));
        req::RequestReceiver::setIdleHandler(&hostIdle);
    }
    // The server sends its requests once the host has registered: what a
    // provider raises for the first of them must find the drain subscribed.
    oopp_session->startup();
    try {
        oopp_session->registerOopp(providerId, portId);
    } catch (const std::exception& e) {
        if (!go_down.load())
            throw;
        OOPP_LOG(WARNING, "stopped before registering: " << e.what());
        return;
    }
    administratorLog->connect(oopp_session);
    api::MetaSession::Startup::runAll();
    step.store("serving");
}

void OOPP::run()
{
    eventLoop();
    shutdown();
}

void OOPP::eventLoop()
{
    StackTrack mark("eventLoop()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    OOPP_LOG(TRACE, "going into event loop...");
    std::unique_lock<std::mutex> hold(wake_lock);
    while (!go_down.load())
        wake.wait_for(hold, std::chrono::milliseconds(seam::waitMs(sleep_time)));
    hold.unlock();
    OOPP_LOG(TRACE, "broke out of event loop");
}

void OOPP::watchParent()
{
    char c = OOPP_REQ_NAK;
    bool stop = false;
    // The secret line was read before; hexadecimal digits are never the
    // stop byte. End of file and a read error stop as the byte does.
    while (std::cin.good() && !stop) {
        if (std::cin >> c && c == OOPP_REQ_ACK)
            stop = true;
    }
    // Which of the two tells whether the server meant this host to end.
    if (stop)
        OOPP_LOG(INFO, "the server told this host to stop");
    else
        OOPP_LOG(WARNING, "the server's stop channel ended; stopping");
    // Nobody may be left to end this host: it ends itself, at the latest
    // at the bound.
    deadline.arm();
    {
        std::lock_guard<std::mutex> hold(wake_lock);
        go_down.store(true);
    }
    wake.notify_all();
    // A request that waits to reach the server again gives up now.
    bexl::mem::RcoRef<OOPPSession> session;
    {
        std::lock_guard<std::mutex> serving(session_lock);
        session = oopp_session;
    }
    if (!!session)
        session->getPeerEndpoint()->stateChanged();
    CI_ClosureM0S<OOPP>* mine = timer;
    timer = nullptr;
    mine->detach();
}

void OOPP::ending()
{
    deadline.disarm();
}

void OOPP::stopServing()
{
    bexl::mem::RcoRef<OOPPSession> session;
    {
        std::lock_guard<std::mutex> serving(session_lock);
        session = oopp_session;
    }
    if (!!session)
        session->stopAccepting();
}

void OOPP::shutdown()
{
    StackTrack mark("shutdown()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // The sessions' own shut-down handlers run in no fixed order: requests
    // end before the first of them does.
    step.store("answering the calls it took");
    stopServing();
    if (administratorLog) {
        api::AdministratorLog::clear(administratorLog.get());
        administratorLog->close();
    }
    req::RequestReceiver::setIdleHandler(nullptr);
    if (hostTrimmer())
        hostTrimmer()->stop();
    Holder hold(locker.acquire());
    OOPP_LOG(TRACE, "shutting down ... ");
    step.store("running the shut-down tasks");
    api::MetaSession::Shutdown::runAll();
    step.store("releasing the sessions");
    sessions.clear();
    if (!!oopp_session)
        oopp_session->getPeerEndpoint()->setHostProbe(std::function<ipc::tcp::HostState()>());
    {
        std::lock_guard<std::mutex> serving(session_lock);
        oopp_session.clear();
    }
    api::Session::releaseSessions(true);
    step.store("running the shutdown registry");
    CI_ShutdownRegistry::std()->shutdown();
    OOPP_LOG(TRACE, "completed shutdown");
}

}  // namespace com::vantor::pelk::tirsa::oopp::provider
