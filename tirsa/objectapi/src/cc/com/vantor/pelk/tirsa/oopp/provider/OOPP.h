// com::vantor::pelk::tirsa::oopp::provider::OOPP: the body of the provider
// host program QUMO_oopp. It loads one out-of-process provider's session
// (and, when up-calls are allowed, a proxy for every other provider of its
// settings instance), opens and registers the host's protocol session, and
// idles until its parent writes the stop byte or closes its standard input;
// then it shuts the object layer down. main runs parseArgs, setConfig,
// holdDirectory and startup on its own thread, then run on a joinable
// thread; the parent watch has a thread of its own. From the stop on the
// host ends within limits::HOST_STOP_MS: past it, it logs the step it is in
// and ends at once with STOP_CUT_STATUS.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_OOPP_H
#define COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_OOPP_H

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/mt/Runnable.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/provider/StopDeadline.h"

template <class T>
class CI_ClosureM0S;

namespace com::vantor::pelk::bexl::io {
class Properties;
}

namespace com::vantor::pelk::tirsa::oopp {
class OOPPSession;
}

namespace com::vantor::pelk::tirsa::oopp::provider {

class HostAdministratorLog;

class OOPP : public bexl::mt::Runnable, public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "OOPP"
    // Event-loop poll interval, milliseconds.
    static constexpr unsigned DEFAULT_SLEEP = 2000;
    // Standard error, exit status 1, when the argument count is not six.
    static const char* const USAGE;  // "usage: QUMO_oopp parentId providerId peerPortId configId configPath prgDir"
    // Logged, exit status 1, when the start secret line is not 64
    // hexadecimal digits and a line feed.
    static const char* const MISSING_SECRET;  // "missing start secret"
    // The exit status of a stop cut short at its bound.
    static constexpr int STOP_CUT_STATUS = 1;

    // The start secret line from the descriptor (the host's standard
    // input): exactly 64 lower-case hexadecimal digits and a line feed,
    // read byte by byte up to the first that does not fit, so that nothing
    // after the line is taken from the parent watch. Null for end of file
    // or anything else; what was read is wiped.
    static ipc::tcp::ConnectionSecretRef readStartSecret(int fd);

    OOPP();
    OOPP(const OOPP&) = delete;
    OOPP& operator=(const OOPP&) = delete;
    ~OOPP() override;

    // Arguments 1 to 6: parent id, provider id, peer port id, settings
    // instance id, configuration path, registration directory. Neither
    // their number nor their content is checked here.
    void parseArgs(int argc, const char* const* argv);
    // Loads the configuration file into config (a missing one loads
    // nothing) and points the process log at "QUMO_oopp_<provider>.log".
    // Rethrows what loading throws, after logging it to that file.
    void setConfig(bexl::io::Properties& config);
    // Locks HOST_LOCK_FILE in the working directory (the host's own) and
    // writes the process id into it, for the life of the process: the next
    // start of this provider waits for this host to end. Throws when
    // another host holds it.
    void holdDirectory();
    // Loads the sessions, starts the parent watch, opens and registers the
    // protocol session, runs the object layer's start-up tasks.
    void startup(const bexl::io::Properties& config);
    // The event loop until the parent watch says stop, then shut-down.
    void run() override;
    // Takes no further requests and waits for those taken, so that what
    // ends the process next (shut-down, exit after a failed start-up, or
    // SIGTERM's, whose shutdown registry runs this first) never meets a
    // request half served. Any thread; may come again.
    void stopServing();
    // The process ends by itself now: the stop's bound no longer applies.
    void ending();
    int exitStatus() const { return exit_status; }

private:
    void eventLoop();
    void watchParent();
    void shutdown();

    std::atomic<bool> go_down;
    const int exit_status;
    const unsigned sleep_time;
    std::string configId;
    std::string configPath;
    std::string prgDir;
    std::string providerId;
    std::string parentId;
    std::string peerPortId;
    std::string portId;
    bexl::mt::CriticalSection locker;
    // Changed under both; stopServing takes only session_lock, so that a
    // SIGTERM's shut-down never waits behind a start-up or a shut-down
    // that holds locker.
    std::mutex session_lock;
    bexl::mem::RcoRef<OOPPSession> oopp_session;
    std::vector<api::SessionRef> sessions;
    // What the object layer tells an administrator, on its way to the
    // server from the start on.
    std::shared_ptr<HostAdministratorLog> administratorLog;
    CI_ClosureM0S<OOPP>* timer;
    // Lets the parent watch cut the event loop's sleep short.
    std::mutex wake_lock;
    std::condition_variable wake;
    // What the host is doing, for a stop that outlives its bound.
    std::atomic<const char*> step;
    StopDeadline deadline;
};

typedef bexl::mem::RcoRef<OOPP> OOPPRef;

// The status a program ends with for an error code: the code when it is 1
// to 255, else 1, so that a failure never ends with 0.
int failureStatus(int code);

}  // namespace com::vantor::pelk::tirsa::oopp::provider

#endif
