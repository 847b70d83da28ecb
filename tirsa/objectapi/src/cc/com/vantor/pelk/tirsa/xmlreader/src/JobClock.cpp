#include "JobClock.h"

#include <exception>

#include "Session.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;

}  // namespace

JobClock::JobClock(Session& session) : session(session) {}

JobClock::~JobClock()
{
    stop();
}

void JobClock::at(Clock::time_point when, const Job& job)
{
    std::lock_guard<std::mutex> hold(lock);
    if (stopping)
        return;
    due.emplace(when, job);
    if (!running) {
        // Held while steps may run: the session is not let go under one.
        keep = api::SessionRef(&session);
        running = true;
        worker = CI_JoinableThread(&JobClock::run, this);
    }
    wake.notify_one();
}

void JobClock::stop()
{
    std::unique_lock<std::mutex> hold(lock);
    stopping = true;
    due.clear();
    wake.notify_all();
    if (!worker.joinable())
        return;
    if (worker.isCurrent()) {
        // The session goes with the clock's last hold of it, on its thread.
        worker.detach();
        return;
    }
    // A step still running finishes first: what it changes is stored and
    // announced, and nothing of the session is let go under it.
    if (running && xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG))
        xmlreaderLog(blog::Severity_DEBUG, __FILE__, __LINE__,
                     "the stop of " + session.getConfigInstanceId() + " waits for a job's step");
    ended.wait(hold, [this] { return !running; });
    // One stop joins; another one at once finds nothing left to join.
    CI_JoinableThread ending = std::move(worker);
    hold.unlock();
    if (ending.joinable())
        ending.join();
}

void JobClock::run()
{
    std::unique_lock<std::mutex> hold(lock);
    while (!stopping) {
        if (due.empty()) {
            wake.wait(hold);
            continue;
        }
        const auto first = due.begin();
        // A copy: a stop empties the map while this waits.
        const Clock::time_point when = first->first;
        if (when > Clock::now()) {
            wake.wait_until(hold, when);
            continue;
        }
        const Job job = first->second;
        due.erase(first);
        hold.unlock();
        try {
            session.jobStep(job);
        } catch (const std::exception& e) {
            xmlreaderLog(blog::Severity_ERROR, __FILE__, __LINE__,
                         "a job's step of " + job.name + " failed: " + e.what());
        }
        hold.lock();
    }
    running = false;
    api::SessionRef last = keep;
    keep.clear();
    ended.notify_all();
    hold.unlock();
    // Possibly the session's last hold: nothing of the clock is touched
    // after it.
    last.clear();
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
