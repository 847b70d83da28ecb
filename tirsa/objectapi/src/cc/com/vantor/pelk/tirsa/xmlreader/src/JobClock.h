// com::vantor::pelk::tirsa::xmlreader::JobClock: the session's own thread
// that moves its jobs as time passes, as an array's jobs run whoever reads
// them. It keeps when each step of a job is due (a running job's progress,
// its end, a failed end not yet stored, its removal once its
// TimeBeforeRemoval has passed) and runs each, when due, by
// Session::jobStep, which makes it a change of the session of its own;
// and the hand-on of what the session kept to announce (HandOn, no job).
// The thread starts with the first step and holds the session until stop;
// its steps run one at a time, in the order they are due.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_JOBCLOCK_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_JOBCLOCK_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "CI_JoinableThread.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::tirsa::xmlreader {

class Session;

class JobClock {
public:
    typedef std::chrono::steady_clock Clock;
    enum class Step { Progress, End, FailedEnd, Removal, HandOn };
    // One step of one job: the job's name and, for a job of this run, the
    // instance that must still be registered under it (a job its method's
    // change took back is not ended); when it started and how long it runs;
    // for a failed end, the reason and how often storing it failed.
    struct Job {
        Step step = Step::End;
        std::string name;
        const void* instance = nullptr;
        Clock::time_point started;
        Clock::duration runs{0};
        std::string reason;
        unsigned attempts = 0;
    };

    explicit JobClock(Session& session);
    JobClock(const JobClock&) = delete;
    JobClock& operator=(const JobClock&) = delete;
    ~JobClock();

    // The step is run once it is due; nothing after stop.
    void at(Clock::time_point due, const Job& job);
    // No step runs any more: returns once the step it runs is over (what
    // it announces handed on) and its thread has ended, having let the
    // session go. On the clock's own thread the thread ends after the step.
    void stop();

private:
    void run();

    Session& session;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable ended;
    std::multimap<Clock::time_point, Job> due;
    CI_JoinableThread worker;
    bool stopping = false;
    bool running = false;
    api::SessionRef keep;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
