// com::vantor::pelk::tirsa::oopp::provider::OOPPController: starts the
// provider host QUMO_oopp as a child process with a pipe to its standard
// input, tells whether it still runs, stops it, and with a watchdog starts
// it again when it ends without being told to, for as long as it is not
// stopped for good: a start that fails is tried again after the same
// back-off as a host that ends at once. It knows nothing of requests or
// registration: the protocol session that owns it does.
//
// A host holds the file HOST_LOCK_FILE of its directory locked, its process
// id in it, for as long as it runs. A start that finds it held (a host of
// an earlier start still ending: its server was killed) waits for that
// process to end, up to limits::PREDECESSOR_WAIT_MS, saying so; past that it
// starts all the same, and the new host, refused the directory, ends and is
// started again as any that ends.
//
// Each start makes a new connection secret, puts it on the peer endpoint
// the session's acceptor and connector share, and hands it to the child as
// the first line of its standard input; it is never an argument, part of
// the environment, a file or a log line.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_OOPPCONTROLLER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_OOPPCONTROLLER_H

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "dv_si_command.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/tirsa/oopp/provider/IHostLifeLog.h"

namespace com::vantor::pelk::bexl::io {
class Properties;
}

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {
enum class HostState;
class PeerEndpoint;
typedef bexl::mem::RcoRef<PeerEndpoint> PeerEndpointRef;
}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp

namespace com::vantor::pelk::tirsa::oopp::provider {

// The name the host sees as element 0 of its arguments, and the file
// name of the program beside the running one.
extern const char* const OOPP_EXEC_ID;  // "QUMO_oopp"
// In a host's directory: locked by the host that runs there, its process
// id in decimal.
extern const char* const HOST_LOCK_FILE;  // "QUMO_oopp.lock"
// Written to the host's standard input: stop. The negative counterpart is
// never sent.
constexpr char OOPP_REQ_ACK = 0x06;
constexpr char OOPP_REQ_NAK = 0x15;
// Watchdog poll and the pause between stop checks (ms); number of stop
// checks and of restart attempts.
constexpr unsigned DEFAULT_SLEEP = 2000;
constexpr unsigned DEFAULT_RETRYCOUNT = 3;

class OOPPController : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "OOPPController"

    enum State { Down = 0, Up = 1 };

    OOPPController(const std::string& parentId, const std::string& parentPortId,
                   const std::string& providerId, const std::string& configId,
                   const std::string& configPath, const std::string& prgDir,
                   const bexl::io::Properties& settings);
    OOPPController(const OOPPController&) = delete;
    OOPPController& operator=(const OOPPController&) = delete;

    // Starts the host unless it runs; throws the object-layer Exception
    // "failed to start <id>" when it cannot.
    virtual void start() = 0;
    // Starts a watchdog thread and returns at once. The watchdog watches
    // every host it starts itself, until a final stop; started right after
    // the first start, it starts again a host that ends before it
    // registers as one that ends later.
    virtual void watch() = 0;
    // Stops the host; down true makes the stop final: nothing restarts it.
    virtual void stop(bool down) = 0;
    // Reads "oopp.provider.auto_restart.enable" for configId:providerId.
    virtual void parseConfig(const bexl::io::Properties& settings);

    State getState() const { return state.load(); }
    std::string getProviderId() const { return providerId; }
    bool isAutoRestartEnabled() const { return auto_restart; }

protected:
    ~OOPPController() override;

    std::atomic<State> state;
    const std::string providerId;
    const std::string parentId;
    const std::string parentPortId;
    const std::string configId;
    const std::string configPath;
    const std::string prgDir;
    bool auto_restart;
};

class OOPPControllerImpl : public OOPPController {
public:
    static const char* const CLASS_NAME;  // "OOPPControllerImpl"

    class Watchdog;

    // The seven arguments of the base, then the endpoint into which each
    // start puts its new secret before the child exists, and from which the
    // session's acceptor and connector take it.
    OOPPControllerImpl(const std::string& parentId, const std::string& parentPortId,
                       const std::string& providerId, const std::string& configId,
                       const std::string& configPath, const std::string& prgDir,
                       const bexl::io::Properties& settings,
                       const ipc::tcp::PeerEndpointRef& peer);

    void start() override;
    void watch() override;
    void stop(bool down) override;

    // Up while the host runs; notices and collects a host that ended.
    State status();
    // Whether the last stop was final.
    bool isShutdown() const { return shutdown.load(); }
    // Whether a host that is down will be started again: a watchdog runs
    // and no final stop is recorded.
    bool willRestart() const { return !shutdown.load() && watchdogs.load() > 0; }
    // The current host has registered with the protocol session: from now
    // on its end is told as an end of a host that served, not as one of a
    // host that never came up.
    void hostRegistered() { registered.store(true); }
    // Up while running; RestartPending while a watchdog will start it
    // again at once; Down otherwise, also while the watchdog waits before
    // a restart (requests then fail at once, with the reason: the host's
    // quick ends or the failure of the last start, and the wait).
    ipc::tcp::HostState hostState();
    // The current child, 0 when none.
    pid_t getPid() const { return pid.load(); }

    // Hosts run in <area>/oopp/<provider id>; the server sets the area
    // from its provider work area. Unset: "work" under the current
    // working directory. Process-wide.
    static void setWorkArea(const std::string& area);
    static std::string getWorkArea();
    // Where every controller of the process tells host deaths and
    // restarts besides its own log; null: nowhere else. clearLifeLog
    // removes log only if it is still the one set. Process-wide.
    static void setLifeLog(const std::shared_ptr<IHostLifeLog>& log);
    static void clearLifeLog(const IHostLifeLog* log);

protected:
    ~OOPPControllerImpl() override;

private:
    // start; Refused once a final stop is recorded (tested under locker).
    enum StartResult { Refused, AlreadyUp, Launched };
    StartResult startUnlessShutdown();
    // Before a start, outside locker: waits for a host of an earlier start
    // that still holds the directory's lock file.
    void awaitPredecessor();
    // Under locker: the start itself (a refusal records its reason in
    // launchFault); the non-blocking status; closing and collecting the
    // child.
    void launch();
    [[noreturn]] void refuse(const std::string& reason);
    State check();
    void finish();
    // Under locker: the wait (ms) before the next restart, from the quick
    // failures in a row: 0 until QUICK_FAILURES, then doubling.
    std::int64_t nextWait() const;
    // The wait before the next restart (ms): 0 until too many quick
    // failures in a row; then logs it once and tells requests why.
    std::int64_t restartWait();
    // A restart of the watchdog failed (why, when launch left no reason):
    // it counts as a quick failure.
    void restartFailed(const std::string& why);
    void watchdogEnded() { --watchdogs; }
    static void runWatchdog(Watchdog* dog);

    si_pipe_t pipe;
    bexl::mt::CriticalSection locker;
    std::atomic<bool> shutdown;
    std::size_t retry_count;
    std::uint32_t sleep_time;

    const ipc::tcp::PeerEndpointRef peer;
    std::atomic<pid_t> pid;
    // Monotonic milliseconds of the current start.
    std::int64_t startedAt;
    // Hosts that ended within the quick-failure window of their start, and
    // restarts that failed, in a row; a longer run resets it.
    unsigned quickFailures;
    // Why the last start failed; empty once one succeeds.
    std::string launchFault;
    // Watchdog threads alive (a restarting one hands over to the next).
    std::atomic<int> watchdogs;
    // A watchdog waits before its restart (restartWait).
    std::atomic<bool> waiting;
    // The current host has registered (hostRegistered).
    std::atomic<bool> registered;
};

typedef bexl::mem::RcoRef<OOPPController> OOPPControllerRef;
typedef bexl::mem::RcoRef<OOPPControllerImpl> OOPPControllerImplRef;

}  // namespace com::vantor::pelk::tirsa::oopp::provider

#endif
