// The program module "shutdown": runs the process-wide shutdown registry and
// ends the process with the exit code it is given. The platform's server
// shutdown loads it only when the process is to end.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "CI_Exception.h"
#include "CI_JoinableThread.h"
#include "CI_ShutdownRegistry.h"
#include "dv_si_shutdown.h"
#include "dv_si_syslog.h"

namespace {

// exit() runs the static destructors and exit handlers of every loaded
// library while threads the registry did not stop may still hold their
// locks; one of them waiting on such a lock, or a thread taking part in the
// end that does not stop, must not keep the process alive, nor past the
// end's deadline.
const long long EXIT_GRACE_MS = 10000;

void boundExit(int code)
{
    const long long left = dv_si_stop_time_left();
    const long long grace = left >= 0 && left < EXIT_GRACE_MS ? left : EXIT_GRACE_MS;
    CI_JoinableThread([code, grace] {
        std::this_thread::sleep_for(std::chrono::milliseconds(grace));
        if (grace % 1000 == 0)
            dv_si_syslog(SI_LOG_ERR, "Process exit did not finish within %lld seconds; ending now",
                         grace / 1000);
        else
            dv_si_syslog(SI_LOG_ERR, "Process exit did not finish within %lld ms; ending now", grace);
        _exit(code);
    }).detach();
}

}  // namespace

extern "C" __attribute__((visibility("default"), noreturn)) void* si_main(char** argv)
{
    // atoi: an optional sign and the leading digits; no digits give 0.
    int code = argv != nullptr && argv[0] != nullptr ? atoi(argv[0]) : 0;
    // The process ends with the code whatever the registry does.
    try {
        CI_ShutdownRegistry::std()->shutdown();
    } catch (CI_Exception& e) {
        e.log(CI_Exception_::QUIET_Level);
    } catch (...) {
        dv_si_syslog(SI_LOG_ERR, "Shutdown registry ended with an unknown exception");
    }
    // After a SIGTERM, once the threads taking part in the end have stopped
    // (the server's main thread at its next stage of start-up): the bound
    // covers that wait too.
    boundExit(code);
    dv_si_process_exit(code);
}
