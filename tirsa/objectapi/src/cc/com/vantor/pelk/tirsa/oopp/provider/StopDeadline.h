// com::vantor::pelk::tirsa::oopp::provider::StopDeadline: the bound of a
// process's stop. arm() starts the count on a thread of its own; unless
// disarm() comes first (the process is about to end by itself), once the
// bound has passed it calls the expiry (which says what the stop was still
// doing), waits for it at most SAY_MS (a log that blocks holds nothing
// back), and ends the process at once with _exit and the status, without
// running destructors under the threads still at work. disarm() ends the
// wait and joins the thread; the destructor disarms. Any thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_STOPDEADLINE_H
#define COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_STOPDEADLINE_H

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "CI_JoinableThread.h"

namespace com::vantor::pelk::tirsa::oopp::provider {

class StopDeadline {
public:
    static constexpr std::int64_t SAY_MS = 2000;

    StopDeadline(std::int64_t boundMs, int status, std::function<void()> expiry);
    StopDeadline(const StopDeadline&) = delete;
    StopDeadline& operator=(const StopDeadline&) = delete;
    ~StopDeadline();

    // The first call starts the count; later ones, and any after disarm,
    // change nothing.
    void arm();
    void disarm();

private:
    void count();

    const std::int64_t boundMs;
    const int status;
    const std::function<void()> expiry;
    std::mutex lock;
    std::condition_variable done;
    bool armed;
    bool disarmed;
    CI_JoinableThread counter;
};

}  // namespace com::vantor::pelk::tirsa::oopp::provider

#endif
