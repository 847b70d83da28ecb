// Waiting for a job of a test's session to end by the clock: a poll of what
// the session holds, bounded, never a guess of the time it takes.
#ifndef XMLSIM_TEST_JOBENDS_H
#define XMLSIM_TEST_JOBENDS_H

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Session.h"

namespace jobends {

namespace xr = com::vantor::pelk::tirsa::xmlreader;

// Whether what holds within the bound (it is asked every few
// milliseconds).
inline bool within(std::chrono::milliseconds bound, const std::function<bool()>& what)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!what()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Whether the job registered under the name has ended (or gone) within
// the bound.
inline bool ends(const xr::Session& session, const std::string& name,
                 std::chrono::milliseconds bound = std::chrono::seconds(30))
{
    return within(bound, [&] {
        // Read as a client reads it: wholly before its end or after it.
        const auto job = session.GetInstanceRefFromInstIDMap(name);
        return !job || xr::Session::jobEnded(job);
    });
}

// Every job's time set to none and an ended job kept five minutes, for a
// session read without the settings that carry them (they are
// process-wide).
inline void noJobTime()
{
    for (std::atomic<int64_t>* delay :
         {&xr::Session::corvVolCreateDelay, &xr::Session::farlVolCreateDelay, &xr::Session::corvVolDeleteDelay,
          &xr::Session::farlVolDeleteDelay, &xr::Session::corvSnapCreateDelay, &xr::Session::farlSnapCreateDelay,
          &xr::Session::corvSnapDeleteDelay, &xr::Session::farlSnapDeleteDelay})
        delay->store(0);
    xr::Session::jobTimeBeforeRemoval.store(300);
}

}  // namespace jobends

#endif
