#include "com/vantor/pelk/tirsa/oopp/provider/OOPPController.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "CI_Closure.h"
#include "CI_HeldSigpipe.h"
#include "CI_Thread.h"
#include "dv_si_error.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/Runnable.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/oopp/OoppLimits.h"
#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"
#include "com/vantor/pelk/tirsa/oopp/conf/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/oopp/conf/SessionConfig.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"
#include "com/vantor/pelk/tirsa/oopp/src/OOPPSessionLog.h"

namespace com::vantor::pelk::tirsa::oopp::provider {

const char* const OOPP_EXEC_ID = "QUMO_oopp";
const char* const HOST_LOCK_FILE = "QUMO_oopp.lock";
const char* const OOPPController::CLASS_NAME = "OOPPController";
const char* const OOPPControllerImpl::CLASS_NAME = "OOPPControllerImpl";

namespace {

using bexl::sys::StackTrack;
typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Holder;

std::mutex workAreaLock;
std::string& workArea()
{
    static std::string area;
    return area;
}

std::mutex lifeLogLock;
std::shared_ptr<IHostLifeLog>& lifeLog()
{
    static std::shared_ptr<IHostLifeLog> log;
    return log;
}

// A line for the administrator's log, where one is set.
void tellLife(bool failure, const std::string& text)
{
    std::shared_ptr<IHostLifeLog> log;
    {
        std::lock_guard<std::mutex> hold(lifeLogLock);
        log = lifeLog();
    }
    if (log)
        log->hostLine(failure, text);
}

std::string seconds(std::int64_t ms)
{
    return std::to_string(ms / 1000) + " s";
}

// How a collected child ended: its exit status, or the platform's text of
// the signal that ended it.
std::string howItEnded(dv_err_t status)
{
    if (status >= 0 && status <= 255)
        return "exit status " + std::to_string(status);
    const char* text = dv_si_strerror(status);
    return text != nullptr ? std::string(text) : "status " + std::to_string(status);
}

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepFor(std::int64_t ms)
{
    if (ms <= 0)
        return;
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

std::string errorText(int e)
{
    return std::strerror(e);
}

// A write to a host that has gone must not end this process.
typedef CI_HeldSigpipe HeldSigpipe;

// Whether the child has ended, without collecting it: while it is not
// collected its process group id cannot pass to another process, so the
// group may still be signalled.
bool hasEnded(const si_pipe_t& pipe)
{
    if (pipe.stat_valid)
        return true;
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    if (::waitid(P_PID, static_cast<id_t>(pipe.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid != 0;
}

// Waits up to waitMs(limit) for the child to end.
bool awaitEnd(const si_pipe_t& pipe, unsigned limit)
{
    const std::int64_t until = nowMs() + seam::waitMs(limit);
    for (;;) {
        if (hasEnded(pipe))
            return true;
        const std::int64_t left = until - nowMs();
        if (left <= 0)
            return false;
        sleepFor(left < 20 ? left : 20);
    }
}

// The program a start executes: the seam's, or QUMO_oopp beside the
// running program; never searched for.
std::string hostProgramPath()
{
    const std::string hooked = seam::hostProgram();
    if (!hooked.empty())
        return hooked;
    char self[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", self, PATH_MAX);
    if (n <= 0)
        return std::string();
    std::string path(self, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1) + OOPP_EXEC_ID;
}

// Why the program must not be executed; empty when it may.
std::string programFault(const std::string& path)
{
    if (path.empty())
        return "cannot tell where the host program lies";
    const std::string shown = escaped(path);
    if (path[0] != '/')
        return "host program " + shown + " is not an absolute path";
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return "host program " + shown + ": " + errorText(errno);
    if (!S_ISREG(st.st_mode))
        return "host program " + shown + " is not a regular file";
    if (::access(path.c_str(), X_OK) != 0)
        return "host program " + shown + " is not executable";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "host program " + shown + " may be written by group or others";
    return std::string();
}

// Makes a directory on the way to a host's own one, unless it is there.
std::string makeDir(const std::string& dir)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot make directory " + escaped(dir) + ": " + errorText(errno);
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0)
        return "cannot make directory " + escaped(dir) + ": " + errorText(errno);
    if (!S_ISDIR(st.st_mode))
        return "cannot make directory " + escaped(dir) + ": not a directory";
    return std::string();
}

// Makes a host's own directory with mode 0700, or gives an existing one of
// this user that mode; the failure's text, empty on success.
std::string makePrivateDir(const std::string& dir)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot make directory " + escaped(dir) + ": " + errorText(errno);
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0)
        return "cannot make directory " + escaped(dir) + ": " + errorText(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return "cannot make directory " + escaped(dir) + ": not a directory of this user";
    // mkdir's mode passed through the umask.
    if ((st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        return "cannot make directory " + escaped(dir) + ": " + errorText(errno);
    return std::string();
}

// Where the host of the provider runs: a directory of its own.
std::string hostDirectoryIn(const std::string& area, const std::string& providerId)
{
    return area + "/oopp/" + providerId;
}

// The provider id names a directory: one plain component only.
bool namesOneDirectory(const std::string& id)
{
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos &&
           id.find('\0') == std::string::npos;
}

// The process that holds the lock file at path, by the id it wrote there:
// 0 when none holds it, -1 when one does and its id cannot be read.
pid_t lockHolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    pid_t holder = 0;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        holder = -1;
        char text[24] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        char* end = nullptr;
        const long id = n > 0 ? std::strtol(text, &end, 10) : 0;
        if (id > 0 && end != text && *end == '\n')
            holder = static_cast<pid_t>(id);
    }
    ::close(fd);
    return holder;
}

// Waits up to ms for the process to end: whether it has (or was gone).
bool awaitProcessEnd(pid_t pid, std::int64_t ms)
{
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0)
        return errno == ESRCH;
    const std::int64_t until = nowMs() + ms;
    bool ended = false;
    for (std::int64_t left = ms; !ended && left > 0; left = until - nowMs()) {
        pollfd ready{process, POLLIN, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
        if (n < 0 && errno != EINTR)
            break;
        ended = n > 0;
    }
    ::close(process);
    return ended;
}

[[noreturn]] void failStart(const std::string& providerId)
{
    OOPP_LOG(ERROR, "failed to start " << escaped(providerId));
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0x8000, 0,
                         "failed to start " + providerId);
}

[[noreturn]] void refuseStart(const std::string& providerId, const std::string& reason)
{
    OOPP_LOG(ERROR, reason);
    failStart(providerId);
}

}  // namespace

// ---- OOPPController

OOPPController::OOPPController(const std::string& parent, const std::string& parentPort,
                               const std::string& provider, const std::string& config,
                               const std::string& path, const std::string& prg,
                               const bexl::io::Properties& settings)
    : state(Down),
      providerId(provider),
      parentId(parent),
      parentPortId(parentPort),
      configId(config),
      configPath(path),
      prgDir(prg),
      auto_restart(false)
{
    parseConfig(settings);
}

OOPPController::~OOPPController() = default;

void OOPPController::parseConfig(const bexl::io::Properties& settings)
{
    StackTrack marker("parseConfig()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    conf::SessionConfig config(settings, configId + ":" + providerId);
    auto_restart = config.isAutoRestartEnabled();
}

// ---- OOPPControllerImpl::Watchdog

class OOPPControllerImpl::Watchdog : public bexl::mt::Runnable {
public:
    explicit Watchdog(const OOPPControllerImplRef& c) : ctrlr(c), sleep_time(DEFAULT_SLEEP) {}
    ~Watchdog() override { ctrlr->watchdogEnded(); }

    void run() override;

private:
    friend class OOPPControllerImpl;
    OOPPControllerImplRef ctrlr;
    std::uint32_t sleep_time;
};

void OOPPControllerImpl::Watchdog::run()
{
    StackTrack marker("run()", "Watchdog", NAMESPACE_NAME, __LINE__);
    const std::string id = escaped(ctrlr->providerId);
    for (;;) {
        while (ctrlr->status() == Up)
            sleepFor(seam::waitMs(sleep_time));
        // A host that keeps failing at once, or cannot be started (a full
        // disk, a program being replaced), is tried again less and less
        // often, never given up: it may recover. This thread watches the
        // hosts it starts itself, so a restart never depends on another
        // thread being made.
        for (;;) {
            if (ctrlr->isShutdown())
                return;
            const std::int64_t until = nowMs() + seam::waitMs(ctrlr->restartWait());
            while (nowMs() < until && !ctrlr->isShutdown())
                sleepFor(std::min<std::int64_t>(until - nowMs(), seam::waitMs(sleep_time)));
            if (ctrlr->isShutdown())
                return;
            OOPP_LOG(INFO, "restarting " << id);
            try {
                // A final stop that came meanwhile ends the watch quietly; a
                // host someone else started already has its watchdog.
                if (ctrlr->startUnlessShutdown() != Launched)
                    return;
                tellLife(false, "provider host " + id + " restarted: process " + std::to_string(ctrlr->getPid()));
                break;
            } catch (const std::exception& e) {
                const api::Exception* own = dynamic_cast<const api::Exception*>(&e);
                const std::string why = own != nullptr ? own->detail() : std::string(e.what());
                OOPP_LOG(ERROR, "failed to restart " << id << ", exception: " << why);
                ctrlr->restartFailed(why);
            }
        }
    }
}

// ---- OOPPControllerImpl

OOPPControllerImpl::OOPPControllerImpl(const std::string& parent, const std::string& parentPort,
                                       const std::string& provider, const std::string& config,
                                       const std::string& path, const std::string& prg,
                                       const bexl::io::Properties& settings,
                                       const ipc::tcp::PeerEndpointRef& endpoint)
    : OOPPController(parent, parentPort, provider, config, path, prg, settings),
      locker(true),
      shutdown(false),
      retry_count(DEFAULT_RETRYCOUNT),
      sleep_time(DEFAULT_SLEEP),
      peer(endpoint),
      pid(0),
      startedAt(0),
      quickFailures(0),
      watchdogs(0),
      waiting(false),
      registered(false)
{
    std::memset(&pipe, 0, sizeof pipe);
    pipe.magic = SI_PIPE_MAGIC_CLOSED;
}

OOPPControllerImpl::~OOPPControllerImpl() = default;

void OOPPControllerImpl::setWorkArea(const std::string& area)
{
    std::lock_guard<std::mutex> hold(workAreaLock);
    workArea() = area;
}

void OOPPControllerImpl::setLifeLog(const std::shared_ptr<IHostLifeLog>& log)
{
    std::lock_guard<std::mutex> hold(lifeLogLock);
    lifeLog() = log;
}

void OOPPControllerImpl::clearLifeLog(const IHostLifeLog* log)
{
    std::shared_ptr<IHostLifeLog> gone;
    {
        std::lock_guard<std::mutex> hold(lifeLogLock);
        if (lifeLog().get() == log)
            gone.swap(lifeLog());
    }
}

std::string OOPPControllerImpl::getWorkArea()
{
    {
        std::lock_guard<std::mutex> hold(workAreaLock);
        if (!workArea().empty())
            return workArea();
    }
    char cwd[PATH_MAX + 1];
    if (::getcwd(cwd, sizeof cwd) == nullptr)
        return "work";
    return std::string(cwd) + "/work";
}

void OOPPControllerImpl::start()
{
    StackTrack marker("start()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (startUnlessShutdown() == Refused)
        refuseStart(providerId, escaped(providerId) + " was stopped for good; not starting");
}

OOPPControllerImpl::StartResult OOPPControllerImpl::startUnlessShutdown()
{
    if (!shutdown.load() && state.load() == Down)
        awaitPredecessor();
    Holder hold(locker.acquire());
    if (shutdown.load())
        return Refused;
    if (state.load() == Up) {
        OOPP_LOG(TRACE, escaped(providerId) << " is already up");
        return AlreadyUp;
    }
    launch();
    return Launched;
}

void OOPPControllerImpl::awaitPredecessor()
{
    if (!namesOneDirectory(providerId))
        return;
    const std::string lock = hostDirectoryIn(getWorkArea(), providerId) + "/" + HOST_LOCK_FILE;
    pid_t holder = lockHolder(lock);
    if (holder == 0)
        return;
    const std::string id = escaped(providerId);
    if (holder < 0) {
        OOPP_LOG(WARNING, id << ": another host holds " << escaped(lock) << "; starting all the same");
        return;
    }
    // A server killed a moment ago leaves its host ending, with the array's
    // files still held: the new host would be refused them.
    const std::string earlier = "provider host " + id + ": the host of an earlier start (process " +
                                std::to_string(holder) + ") still runs";
    OOPP_LOG(WARNING, earlier << "; waiting up to " << seconds(limits::PREDECESSOR_WAIT_MS) << " for it to end");
    tellLife(false, earlier + "; waiting up to " + seconds(limits::PREDECESSOR_WAIT_MS) + " for it to end");
    const std::int64_t began = nowMs();
    const std::int64_t until = began + seam::waitMs(limits::PREDECESSOR_WAIT_MS);
    while (holder > 0 && awaitProcessEnd(holder, until - nowMs()))
        holder = lockHolder(lock);
    if (holder != 0) {
        OOPP_LOG(ERROR, earlier << " after " << seconds(limits::PREDECESSOR_WAIT_MS) << "; starting all the same");
        tellLife(true, earlier + " after " + seconds(limits::PREDECESSOR_WAIT_MS) + "; starting all the same");
        return;
    }
    const std::string ended = "provider host " + id + ": the host of an earlier start ended after " +
                              std::to_string(nowMs() - began) + " ms; starting";
    OOPP_LOG(INFO, ended);
    tellLife(false, ended);
}

void OOPPControllerImpl::refuse(const std::string& reason)
{
    launchFault = reason;
    refuseStart(providerId, reason);
}

void OOPPControllerImpl::launch()
{
    launchFault.clear();
    const std::string program = hostProgramPath();
    const std::string fault = programFault(program);
    if (!fault.empty())
        refuse(fault);
    if (!namesOneDirectory(providerId))
        refuse("provider id " + escaped(providerId) + " cannot name a directory");
    const std::string area = getWorkArea();
    const std::string dir = hostDirectoryIn(area, providerId);
    const std::string oopp = dir.substr(0, dir.rfind('/'));
    for (const std::string& d : {area, oopp}) {
        const std::string failure = makeDir(d);
        if (!failure.empty())
            refuse(failure);
    }
    const std::string failure = makePrivateDir(dir);
    if (!failure.empty())
        refuse(failure);

    // The endpoint holds the new secret before the child exists, so the
    // host's first connection finds it.
    ipc::tcp::ConnectionSecretRef secret;
    try {
        secret = ipc::tcp::ConnectionSecret::generate();
    } catch (const api::Exception& e) {
        refuse(e.detail());
    }
    peer->setSecret(secret);

    const char* argv[] = {OOPP_EXEC_ID,       parentId.c_str(), providerId.c_str(),
                          parentPortId.c_str(), configId.c_str(), configPath.c_str(),
                          prgDir.c_str(),     nullptr};
    OOPP_LOG(TRACE, "starting " << escaped(providerId) << " ...");
    const dv_err_t err = dv_si_command_openv(argv, "wXd", dv_si_current_user_extern, &pipe,
                                             program.c_str(), dir.c_str());
    if (err != 0)
        refuse("cannot start host program " + escaped(program) + ": " + errorText(static_cast<int>(err)));
    startedAt = nowMs();
    pid.store(pipe.pid);
    registered.store(false);
    state.store(Up);
    waiting.store(false);
    peer->setDownReason(std::string());
    {
        // A host that ended at once cannot take it; the next status sees
        // it gone.
        HeldSigpipe held;
        try {
            secret->writeLine(fileno(pipe.f));
        } catch (const api::Exception&) {
        }
    }
}

OOPPController::State OOPPControllerImpl::status()
{
    StackTrack marker("status()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Holder hold(locker.acquire());
    return check();
}

OOPPController::State OOPPControllerImpl::check()
{
    if (state.load() == Down)
        return Down;
    dv_err_t exit = 0;
    if (dv_si_command_status(&pipe, &exit) != 0)
        return Up;
    const std::string id = escaped(providerId);
    OOPP_LOG(ERROR, id << " terminated unexpectedly");
    if (nowMs() - startedAt < seam::waitMs(limits::QUICK_FAILURE_MS))
        ++quickFailures;
    else
        quickFailures = 0;
    const pid_t ended = pipe.pid;
    finish();
    // A watchdog takes the wait this line names (restartWait).
    // Which a host was: one that never came up, or one that served.
    const char* const how = registered.load() ? ") ended unexpectedly: " : ") ended before it registered: ";
    tellLife(true, "provider host " + id + " (process " + std::to_string(ended) + how + howItEnded(exit) +
                       (watchdogs.load() > 0 ? "; restarting in " + seconds(nextWait()) : "; it is not restarted"));
    return Down;
}

void OOPPControllerImpl::finish()
{
    {
        HeldSigpipe held;
        dv_si_command_close(&pipe, nullptr);
    }
    pid.store(0);
    state.store(Down);
    OOPP_LOG(TRACE, escaped(providerId) << " changed state: Down");
}

std::int64_t OOPPControllerImpl::nextWait() const
{
    if (quickFailures < limits::QUICK_FAILURES)
        return 0;
    std::int64_t wait = DEFAULT_SLEEP;
    for (unsigned n = limits::QUICK_FAILURES; n < quickFailures && wait < limits::RESTART_WAIT_MAX_MS; ++n)
        wait *= 2;
    return std::min<std::int64_t>(wait, limits::RESTART_WAIT_MAX_MS);
}

std::int64_t OOPPControllerImpl::restartWait()
{
    Holder hold(locker.acquire());
    const std::int64_t wait = nextWait();
    const std::string id = escaped(providerId);
    // The death itself was told with its wait (check); a failed start is
    // told here, with the wait before the next.
    if (!launchFault.empty())
        tellLife(true, "provider host " + id + " could not be restarted: " + launchFault + "; restarting in " +
                           seconds(wait));
    if (wait == 0) {
        waiting.store(false);
        peer->setDownReason(std::string());
        return 0;
    }
    const std::string reason =
        launchFault.empty()
            ? id + " ended " + std::to_string(quickFailures) + " times in a row within " +
                  seconds(limits::QUICK_FAILURE_MS) + " of its start; restarting in " + seconds(wait)
            : id + " could not be started: " + launchFault + "; restarting in " + seconds(wait);
    OOPP_LOG(ERROR, reason);
    peer->setDownReason(reason);
    waiting.store(true);
    return wait;
}

void OOPPControllerImpl::restartFailed(const std::string& why)
{
    Holder hold(locker.acquire());
    ++quickFailures;
    if (launchFault.empty())
        launchFault = why;
}

void OOPPControllerImpl::stop(bool down)
{
    StackTrack marker("stop()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Holder hold(locker.acquire());
    shutdown.store(down);
    waiting.store(false);
    peer->setDownReason(std::string());
    const std::string id = escaped(providerId);
    if (state.load() == Down) {
        OOPP_LOG(TRACE, id << " is already down");
        return;
    }
    OOPP_LOG(TRACE, "ordering " << id << " to shutdown");
    {
        HeldSigpipe held;
        if (pipe.f != nullptr) {
            std::fputc(OOPP_REQ_ACK, pipe.f);
            std::fflush(pipe.f);
        }
    }
    OOPP_LOG(TRACE, "waiting for " << id << " to shutdown ...");
    for (std::size_t i = 0; i < retry_count; ++i) {
        dv_err_t exit = 0;
        if (dv_si_command_status(&pipe, &exit) == 0) {
            OOPP_LOG(TRACE, id << " has shutdown");
            break;
        }
        OOPP_LOG(TRACE, id << " is still running... ");
        sleepFor(seam::waitMs(sleep_time));
    }
    OOPP_LOG(TRACE, "closing pipe of " << id);
    {
        // End of file on its standard input stops a host as well.
        HeldSigpipe held;
        if (pipe.f != nullptr)
            std::fclose(pipe.f);
        pipe.f = nullptr;
    }
    // A host that ignores both must not hang the server's shut-down.
    if (!awaitEnd(pipe, limits::STOP_EXIT_WAIT_MS)) {
        OOPP_LOG(WARNING, id << " did not shutdown; terminating its process group");
        dv_si_command_stop_graceful(&pipe);
        if (!awaitEnd(pipe, limits::STOP_TERM_WAIT_MS))
            OOPP_LOG(WARNING, id << " did not terminate; killing its process group");
        // Also whatever else of the group outlived the host.
        dv_si_command_stop_forceful(&pipe);
    }
    finish();
}

void OOPPControllerImpl::watch()
{
    StackTrack marker("watch()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    ++watchdogs;
    Watchdog* dog = new Watchdog(OOPPControllerImplRef(this));
    // A class-library thread: it frees itself and its closure when the run
    // ends (a detached foundation Thread would stay behind).
    CI_Thread* thread = nullptr;
    try {
        thread = new CI_Thread(new CI_Closure1<Watchdog*>(&runWatchdog, dog));
    } catch (...) {
        delete dog;
        throw;
    }
    try {
        thread->start();
    } catch (...) {
        thread->detach();
        delete dog;
        throw;
    }
    thread->detach();
}

void OOPPControllerImpl::runWatchdog(Watchdog* dog)
{
    try {
        dog->run();
    } catch (const std::exception& e) {
        OOPP_LOG(WARNING, "watchdog of " << escaped(dog->ctrlr->providerId) << " ended: " << e.what());
    } catch (...) {
        OOPP_LOG(WARNING, "watchdog of " << escaped(dog->ctrlr->providerId) << " ended");
    }
    delete dog;
}

ipc::tcp::HostState OOPPControllerImpl::hostState()
{
    if (shutdown.load() || waiting.load())
        return ipc::tcp::HostState::Down;
    if (state.load() == Up) {
        // Never waits behind a stop or a start: they hold the lock long.
        if (!locker.request())
            return ipc::tcp::HostState::Up;
        Holder hold(locker);
        if (check() == Up)
            return ipc::tcp::HostState::Up;
    }
    return watchdogs.load() > 0 ? ipc::tcp::HostState::RestartPending : ipc::tcp::HostState::Down;
}

}  // namespace com::vantor::pelk::tirsa::oopp::provider
