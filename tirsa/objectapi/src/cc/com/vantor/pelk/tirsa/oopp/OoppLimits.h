// com::vantor::pelk::tirsa::oopp limits chosen for the out-of-process
// machinery where nothing else fixes them: how long a connection may take
// to show its secret, how a host that will not stop is ended, how often a
// host that keeps failing at once is restarted, and how long a host's stop
// and the wait for an earlier start's host may take. Waits go through
// seam::waitMs.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_OOPPLIMITS_H
#define COM_VANTOR_PELK_TIRSA_OOPP_OOPPLIMITS_H

namespace com::vantor::pelk::tirsa::oopp::limits {

// A connection shows the secret of the current start within this time.
constexpr unsigned SECRET_TIMEOUT_MS = 5000;
// After the stop checks and closing the pipe: the wait for the host to
// end, then SIGTERM to its process group, the wait after it, then SIGKILL.
constexpr unsigned STOP_EXIT_WAIT_MS = 5000;
constexpr unsigned STOP_TERM_WAIT_MS = 2000;
// A host ended by SIGTERM answers the calls it took for at most this long
// before it tears down.
constexpr unsigned STOP_SERVING_MS = 60000;
// A host that ends within QUICK_FAILURE_MS of its start failed quickly;
// from QUICK_FAILURES such ends in a row on the watchdog waits before each
// restart: the first wait the watchdog's poll, each further one twice the
// one before, up to RESTART_WAIT_MAX_MS.
constexpr unsigned QUICK_FAILURE_MS = 30000;
constexpr unsigned QUICK_FAILURES = 5;
constexpr unsigned RESTART_WAIT_MAX_MS = 60000;
// A host that is told to stop, or whose server has gone, has ended within
// HOST_STOP_MS: past it, it logs the step it is in and ends at once. A start
// that finds a host of an earlier start still running in the host's
// directory waits up to PREDECESSOR_WAIT_MS for it to end.
constexpr unsigned HOST_STOP_MS = 30000;
constexpr unsigned PREDECESSOR_WAIT_MS = 60000;

}  // namespace com::vantor::pelk::tirsa::oopp::limits

#endif
