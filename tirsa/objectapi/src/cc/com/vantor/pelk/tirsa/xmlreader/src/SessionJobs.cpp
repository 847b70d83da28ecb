// Jobs in the session. A job runs by the clock, as an array's does: the
// time its operation takes on its array family from its creation, its
// progress meanwhile, then its end, which does the work its method
// postponed, and its removal once its TimeBeforeRemoval has passed. Each
// of these is a change of the session's own, made when it is due on the
// session's clock (JobClock.h); a read of a job changes nothing. What a
// creation's end makes is made first, holding nothing of the session, so
// that its change, which other changes wait for, only puts it in place.
// Placeholders stand in for jobs of the model that the session lost.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "Session.h"
#include "StagedEnd.h"
#include "XMLDataApi.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace blog = com::vantor::pelk::bexl::log;
using com::vantor::pelk::bexl::sys::StackTrack;
using api::Type;

namespace {

bool logs(blog::Severity severity)
{
    return xmlreaderModule().isSeveritySatisfied(severity);
}

void note(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

api::Value text(const std::string& value)
{
    return api::Value(value, Type::TYPE_STRING);
}

api::Value uint16Value(uint16_t value)
{
    return api::Value(value, Type::TYPE_UINT16);
}

api::Value uint16List(const std::vector<uint16_t>& values)
{
    api::Value array(Type::TYPE_UINT16_ARRAY);
    api::Value::ValueArray& elements = array.getArray();
    for (uint16_t value : values)
        elements.emplace_back(value, Type::TYPE_UINT16);
    return array;
}

std::string textOf(const api::InstanceRef& instance, const char* property)
{
    const api::FoundProperty found = instance->findProperty(property);
    if (found == nullptr || !found->getValue())
        return std::string();
    return found->getValue().toString();
}

// The identifier of a placeholder: the text after the first "=".
std::string placeholderID(const std::string& text)
{
    const std::size_t equals = text.find('=');
    return equals == std::string::npos ? text : text.substr(equals + 1);
}

const char VWWN_PREFIX[] = "60000000000000000000000";

// CIM_ConcreteJob's JobState values the array's jobs pass through.
const uint16_t JOB_RUNNING = 4;
const uint16_t JOB_COMPLETED = 7;
const uint16_t JOB_EXCEPTION = 10;

const char RESTARTED[] = "the array restarted before the job ended";
const char LAST_CHANGE[] = "TimeOfLastStateChange";

// A running job's progress is shown about ten times over its run, at most
// once a second.
const int PROGRESS_STEPS = 10;
const std::chrono::seconds PROGRESS_LEAST(1);
// A failed end the store refused is stored again after a second, then
// twice as long each time up to five seconds (one small write, soon kept
// once the store takes it); a removal it refused after a minute.
const std::chrono::seconds RETRY_FIRST(1);
const std::chrono::seconds RETRY_MOST(5);
const std::chrono::seconds REMOVAL_RETRY(60);

// A job of an earlier run that took part in the old countdown by reads:
// its volumes are made.
const uint16_t COUNTED_DOWN = 50;

// A job of the model the session lost, under the identifier of the name:
// a volume's creation that ended well.
api::InstanceRef placeholderJob(Change& change, const api::SessionRef& session, const api::ClassDef& jobClass,
                                const api::PropertyDef& key, const std::string& name, const char* owner,
                                const char* elementName)
{
    api::PropertySet keys(1);
    keys.add(api::Property(key, text(placeholderID(name))));
    api::InstanceRef job = change.make(jobClass, session, keys);
    change.set(job, "PercentComplete", uint16Value(100));
    change.set(job, "Owner", text(owner));
    change.set(job, "StartTime", api::Value(api::DateTime::getCurrentDateTime(), Type::TYPE_DATETIME));
    change.set(job, "Notify", text("CreateVolume"));
    change.set(job, "ElementName", text(elementName));
    change.set(job, "ErrorDescription", text(""));
    change.set(job, "JobStatus", text("1"));
    change.set(job, "Name", text("pool"));
    change.set(job, "OtherRecoveryAction", text("104857600"));
    change.set(job, "Status", text("Success"));
    Session::settleJobState(change, job);
    job->assurePopulated();
    return job;
}

// When the job's state last changed, where its class keeps it.
void stampChange(Change& change, const api::InstanceRef& job, const api::DateTime& when)
{
    if (job->getClass().findProperty(LAST_CHANGE) != nullptr)
        change.set(job, LAST_CHANGE, api::Value(when, Type::TYPE_DATETIME));
}

// A change runs what follows once it is kept and has announced what it
// did; a load runs it now.
void onceKept(Change& change, std::function<void()> then)
{
    if (CallStores* open = change.stored()) {
        open->afterwards(std::move(then));
        return;
    }
    then();
}

}  // namespace

std::atomic<int64_t> Session::jobTimeBeforeRemoval(300);

void Session::settleJobState(Change& change, const api::InstanceRef& job)
{
    const api::FoundProperty percent = job->findProperty("PercentComplete");
    const bool over = percent != nullptr && !!percent->getValue() &&
                      percent->getValue().getUint16() == 100;
    const api::FoundProperty statusText = job->findProperty("Status");
    const std::string status =
        statusText != nullptr && !!statusText->getValue() ? statusText->getValue().toString() : "";
    const bool failed = over && (status == "Error" || status == "failOnDemand");
    uint16_t state = JOB_RUNNING;
    std::vector<uint16_t> operational = {2};
    if (failed) {
        state = JOB_EXCEPTION;
        operational = {17, 6};
        if (textOf(job, "ErrorDescription").empty())
            change.set(job, "ErrorDescription",
                             text(status == "failOnDemand" ? "The operation failed on demand"
                                                           : "The job failed"));
    } else if (over) {
        state = JOB_COMPLETED;
        operational = {17, 2};
    }
    change.set(job, "JobState", uint16Value(state));
    change.set(job, "OperationalStatus", uint16List(operational));
    change.set(job, "DeleteOnCompletion", api::Value(true, Type::TYPE_BOOLEAN));
    const int64_t kept = std::max<int64_t>(getJobTimeBeforeRemoval(), 0);
    change.set(job, "TimeBeforeRemoval", api::Value(api::DateTime(kept * 1000000, true), Type::TYPE_DATETIME));
}

bool Session::jobEnded(const api::InstanceRef& job)
{
    const api::FoundProperty percent = job->findProperty("PercentComplete");
    return percent != nullptr && !!percent->getValue() && percent->getValue().getUint16() == 100;
}

// ---- the completion actions, by Notify

namespace {

struct CompletionRow {
    const char* notify;
    Session::CompletionAction action;
};

// Any Notify not listed (groups, masking views, setting states, ...) has
// no work beyond the common step.
const CompletionRow COMPLETION_ACTIONS[] = {
    {"VantorRefreshSystem", nullptr},
    {"CreateGroupReplica", &Session::completeReplicaPair},
    {"LomarRemoveMembers", nullptr},
    {"CreateVolume", &Session::completeVolumeCreation},
    {"DeleteVolume", &Session::completeVolumeDeletion},
    {"CreateReplica", &Session::completeReplica},
    {"DeleteSnapshot", &Session::completeReplica},
};

}  // namespace

Session::CompletionAction Session::completionAction(const std::string& notify)
{
    for (const CompletionRow& row : COMPLETION_ACTIONS) {
        if (notify == row.notify)
            return row.action;
    }
    return nullptr;
}

// ---- counters after a restart

void Session::resumeUniqueID()
{
    if (!getPersistOperation())
        return;
    std::call_once(uniqueResumed, [this] {
        StackTrack track("resumeUniqueID()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        try {
            const api::ClassDef* volumeClass = findClass("CIM_StorageVolume", true);
            if (volumeClass == nullptr)
                return;
            uint64_t highest = 0;
            bool found = false;
            InstanceIteratorRef cached = getCachedInstances(*volumeClass, api::PropertySet::EMPTY);
            while (cached->hasNext()) {
                const api::InstanceRef volume = cached->next();
                const api::FoundProperty wwn = volume ? volume->findProperty("VantorWWN") : nullptr;
                if (wwn == nullptr || !wwn->getValue())
                    continue;
                const std::string value = wwn->getValue().toString();
                const std::size_t prefix = sizeof VWWN_PREFIX - 1;
                if (value.size() <= prefix || value.compare(0, prefix, VWWN_PREFIX) != 0)
                    continue;
                const std::string digits = value.substr(prefix);
                if (digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos ||
                    digits.size() > 16)
                    continue;
                const uint64_t counter = std::strtoull(digits.c_str(), nullptr, 16);
                if (!found || counter > highest)
                    highest = counter;
                found = true;
            }
            if (!found || highest == UINT64_MAX)
                return;
            uint64_t current = uniqueID.load();
            while (current <= highest && !uniqueID.compare_exchange_weak(current, highest + 1)) {
            }
            if (logs(blog::Severity_DEBUG))
                note(blog::Severity_DEBUG, __LINE__,
                     "uniqueID resumes at " + std::to_string(uniqueID.load()));
        } catch (const api::Exception& e) {
            logException("resumeUniqueID : ", e);
        }
    });
}

// ---- reading a job

api::InstanceRef Session::getJob(std::string name, const api::PropertySet& constraints)
{
    StackTrack track("getJob()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef self(this);
    // A job of an earlier run has ended before any read of this one.
    Initialize();
    resumeUniqueID();
    api::InstanceRef job = GetInstanceRefFromInstIDMap(name);
    if (logs(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__, "findInstance look in cache " + name);
    if (job)
        return job;
    // A name that does not decode to the class's keys denotes no job, as
    // for every other class; only the read's own failures fail it.
    try {
        api::PropertySet keys;
        api::InstanceName::decode(keys, name, self);
    } catch (const api::Exception& e) {
        if (logs(blog::Severity_DEBUG))
            note(blog::Severity_DEBUG, __LINE__, "getJob no job of " + name + ": " + e.what());
        return api::InstanceRef();
    }
    job = AnyClassDefSession::findInstance(name, constraints);
    if (job) {
        if (logs(blog::Severity_DEBUG))
            note(blog::Severity_DEBUG, __LINE__, "findInstance look in cache " + name);
        return job;
    }
    if (logs(blog::Severity_ERROR))
        note(blog::Severity_ERROR, __LINE__, "Not found in cache " + name);
    // Only a job whose volumes or replica source the session still holds
    // is of the model; any other name denotes nothing.
    if (GetInstanceRefFromJobVolRefMap(name + "dev=1").empty() &&
        GetInstanceRefFromJobVolRefMap(name + "+src").empty())
        return job;
    const api::ClassDef* jobClass = findClass("QX_ConcreteJob", true);
    const api::PropertyDef* key = jobClass == nullptr ? nullptr : jobClass->findProperty("InstanceID", false);
    if (key == nullptr) {
        note(blog::Severity_ERROR, __LINE__, "class QX_ConcreteJob or its InstanceID is not defined: no job " + name);
        return job;
    }
    // Made for the read: no change.
    Load load;
    return placeholderJob(load, self, *jobClass, *key, name, "ARRAY+11111111", "NA");
}

// ---- the end of a job

void Session::markFailed(Change& change, const api::InstanceRef& job, const std::string& description)
{
    change.set(job, "Status", text("Error"));
    change.set(job, "PercentComplete", uint16Value(100));
    change.set(job, "ErrorDescription", text(description));
    settleJobState(change, job);
    stampChange(change, job, api::DateTime::getCurrentDateTime());
    job->assurePopulated();
}

bool Session::endJobFailed(CallStores* within, const api::InstanceRef& job, const std::string& reason,
                           bool stored)
{
    try {
        const std::unique_ptr<CallStores> change = openedIn(within);
        // Names in it as a client names them.
        if (!jobEnded(job))
            markFailed(*change, job, api::InstanceName::displayNames(reason, api::SessionRef(this)));
        if (stored)
            persistJob(*change, job);
        change->commit();
        return true;
    } catch (const api::Exception& e) {
        const std::string prefix = "the failed end of " + job->instanceName() + " is not " +
                                   (stored ? "stored" : "told") + " : ";
        logException(prefix.c_str(), e);
        return false;
    }
}

void Session::completeJob(Change& change, api::InstanceRef& job, MadeBeforehand* beforehand, StagedEnd* staged)
{
    const std::string notify = textOf(job, "Notify");
    JobCompletion done;
    done.beforehand = beforehand;
    done.staged = staged;
    done.errorDescription = textOf(job, "ErrorDescription");
    done.status.push_back(17);
    if (done.errorDescription.find("failOnDemand") != std::string::npos) {
        done.status.push_back(6);
        change.set(job, "Status", text("failOnDemand"));
    } else {
        done.status.push_back(2);
    }
    change.set(job, "PercentComplete", uint16Value(100));
    // What the method left there was data for this step; a failure writes
    // its own text.
    change.set(job, "ErrorDescription", text(""));
    job->assurePopulated();
    if (logs(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__, "getJob " + job->instanceName() + " " + notify);

    if (const CompletionAction action = completionAction(notify))
        (this->*action)(change, job, done);
    // An action that failed the job left it over.
    change.set(job, "PercentComplete", uint16Value(100));
    settleJobState(change, job);
    stampChange(change, job, api::DateTime::getCurrentDateTime());
    job->assurePopulated();
    persistJob(change, job);
}

bool Session::endJob(const api::InstanceRef& job)
{
    return endJobIn(nullptr, job);
}

bool Session::endJob(CallStores& change, const api::InstanceRef& job)
{
    return endJobIn(&change, job);
}

std::unique_ptr<CallStores> Session::openedIn(CallStores* within)
{
    return within != nullptr ? std::make_unique<CallStores>(*within) : std::make_unique<CallStores>(*this);
}

bool Session::endJobIn(CallStores* within, const api::InstanceRef& job)
{
    StackTrack track("endJob()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    api::InstanceRef ended = job;
    std::string reason;
    bool made = false;
    // What the end makes is made first, with no lock of the session held:
    // its change only puts it in place.
    std::unique_ptr<MadeBeforehand> beforehand;
    if (within == nullptr && !jobEnded(job))
        beforehand = makeBeforehand(job);
    // A large one is then put in place in pieces, other changes going on
    // between them, and its change only commits them.
    std::unique_lock<std::mutex> staging(stagingLock, std::defer_lock);
    std::unique_ptr<StagedEnd> staged;
    if (beforehand && StagedEnd::suits(*this, job, *beforehand)) {
        staging.lock();
        staged.reset(new StagedEnd(*this, job, *beforehand));
        // What it could not store is taken back: the end is made whole in
        // its change.
        std::string why;
        if (!staged->stage(why)) {
            staged.reset();
            beforehand.reset();
        }
    }
    try {
        // A change of its own alone holds the session's change lock, and
        // lets it go before its end is announced; readers see the job as
        // it was until then.
        const std::unique_ptr<CallStores> change = openedIn(within);
        if (jobEnded(job))
            return true;
        // What was staged stands as the job is: else it goes, and what
        // the end makes is made in this change.
        if (staged && !staged->stillFits()) {
            staged->takeBack();
            staged.reset();
            beforehand.reset();
        }
        // Made from the job as it was: a write of it since, and it is
        // made again.
        if (beforehand && job->contentVersion() != beforehand->jobVersion)
            beforehand.reset();
        if (beforehand)
            change->drafts()->adopt(*beforehand->drafts);
        completeJob(*change, ended, beforehand.get(), staged.get());
        change->commit();
        if (staged)
            staged->settled();
        made = true;
    } catch (const api::Exception& e) {
        // Nothing of it is kept, nor announced.
        logException("a job's end : ", e);
        reason = e.detail();
    }
    // Whatever of it is still staged goes before anything else is done.
    staged.reset();
    if (staging.owns_lock())
        staging.unlock();
    const auto removal = JobClock::Clock::now() + std::chrono::seconds(std::max<int64_t>(getJobTimeBeforeRemoval(), 0));
    if (made || endJobFailed(within, job, reason, true)) {
        removeLater(within, job, removal);
        return true;
    }
    // The store refused its failure too. Nothing can contradict that end
    // (a start ends the job the store holds running failed too): it is
    // told now, from memory, and only its storing waits for the store.
    if (endJobFailed(within, job, reason, false))
        removeLater(within, job, removal);
    JobClock::Job again;
    again.step = JobClock::Step::FailedEnd;
    again.name = job->instanceName();
    again.instance = job.get();
    again.reason = reason;
    again.attempts = 1;
    retryFailedEnd(again);
    return false;
}

void Session::persistJob(Change& change, const api::InstanceRef& job)
{
    if (!job || !getPersistOperation())
        return;
    // The cache keeps the record it was given: hand it over again, as the
    // job's state changes, so that the file holds it as it is now.
    cacheInstance(change, job, true, 1);
    flushCachedInstances(change);
}

// ---- the clock

int64_t Session::jobDuration(const std::string& notify, const std::string& owner)
{
    static const std::string* const TIMED[] = {&createVolume, &deleteVolume, &createReplica, &deleteSnap};
    const std::string systemClass = owner.substr(0, owner.find(' '));
    for (const std::string* timed : TIMED)
        if (notify == *timed)
            return getDelay(notify, systemClass);
    return 0;
}

std::shared_ptr<JobClock> Session::clockOfJobs()
{
    std::lock_guard<std::mutex> hold(jobClockLock);
    if (!jobClock)
        jobClock = std::make_shared<JobClock>(*this);
    return jobClock;
}

void Session::stopJobs()
{
    std::shared_ptr<JobClock> clock;
    {
        std::lock_guard<std::mutex> hold(jobClockLock);
        clock = jobClock;
    }
    if (clock)
        clock->stop();
}

void Session::startJob(Change& change, const api::InstanceRef& job)
{
    JobClock::Job run;
    run.step = JobClock::Step::End;
    run.name = job->instanceName();
    run.instance = job.get();
    run.started = JobClock::Clock::now();
    run.runs = std::chrono::microseconds(jobDuration(textOf(job, "Notify"), textOf(job, "Owner")));
    onceKept(change, [this, run] {
        if (run.runs.count() <= 0) {
            jobStep(run);
            return;
        }
        const std::shared_ptr<JobClock> clock = clockOfJobs();
        clock->at(run.started + run.runs, run);
        nextProgress(run);
    });
}

void Session::nextProgress(const JobClock::Job& job)
{
    const auto every = std::max<JobClock::Clock::duration>(job.runs / PROGRESS_STEPS, PROGRESS_LEAST);
    const auto next = job.started + (JobClock::Clock::now() - job.started) / every * every + every;
    if (next >= job.started + job.runs)
        return;
    JobClock::Job step = job;
    step.step = JobClock::Step::Progress;
    clockOfJobs()->at(next, step);
}

void Session::removeLater(CallStores* within, const api::InstanceRef& job, JobClock::Clock::time_point at)
{
    JobClock::Job removal;
    removal.step = JobClock::Step::Removal;
    removal.name = job->instanceName();
    const auto set = [this, removal, at] { clockOfJobs()->at(at, removal); };
    if (within != nullptr)
        within->afterwards(set);
    else
        set();
}

void Session::retryFailedEnd(JobClock::Job job)
{
    auto wait = std::chrono::duration_cast<JobClock::Clock::duration>(RETRY_FIRST);
    for (unsigned i = 1; i < job.attempts && wait < RETRY_MOST; ++i)
        wait *= 2;
    wait = std::min<JobClock::Clock::duration>(wait, RETRY_MOST);
    clockOfJobs()->at(JobClock::Clock::now() + wait, job);
}

void Session::jobStep(const JobClock::Job& step)
{
    StackTrack track("jobStep()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (step.step == JobClock::Step::HandOn) {
        outbox.handOnKept();
        return;
    }
    if (step.step == JobClock::Step::Removal) {
        removeJob(step);
        return;
    }
    // A job its method's change took back, or that went, is not moved.
    const api::InstanceRef job = GetInstanceRefFromInstIDMap(step.name);
    if (!job || job.get() != step.instance)
        return;
    if (step.step == JobClock::Step::End) {
        endJob(job);
        return;
    }
    if (step.step == JobClock::Step::Progress) {
        progressJob(step);
        return;
    }
    // Told already, unless memory refused it too: then its removal waits
    // for this end.
    const bool told = jobEnded(job);
    if (endJobFailed(nullptr, job, step.reason, true)) {
        note(blog::Severity_WARNING, __LINE__, "the failed end of " + job->instanceName() + " is stored");
        if (!told)
            removeLater(nullptr, job,
                        JobClock::Clock::now() + std::chrono::seconds(std::max<int64_t>(getJobTimeBeforeRemoval(), 0)));
        return;
    }
    JobClock::Job again = step;
    ++again.attempts;
    retryFailedEnd(again);
}

void Session::progressJob(const JobClock::Job& step)
{
    const api::InstanceRef job = GetInstanceRefFromInstIDMap(step.name);
    if (!job)
        return;
    {
        const auto ran = JobClock::Clock::now() - step.started;
        const int64_t percent = std::min<int64_t>(99, ran * 100 / step.runs);
        try {
            // Memory alone: a restart ends a running job whatever it showed.
            CallStores change(*this);
            if (jobEnded(job))
                return;
            change.set(job, "PercentComplete", uint16Value(static_cast<uint16_t>(std::max<int64_t>(percent, 0))));
            job->assurePopulated();
            change.commit();
        } catch (const api::Exception& e) {
            logException("a job's progress : ", e);
        }
    }
    nextProgress(step);
}

void Session::removeJob(const JobClock::Job& step)
{
    api::InstanceRef job = GetInstanceRefFromInstIDMap(step.name);
    if (!job && getPersistOperation()) {
        try {
            job = searchCache(step.name, nullptr);
        } catch (const api::Exception& e) {
            logException("a job's removal : ", e);
        }
    }
    if (!job)
        return;
    try {
        CallStores change(*this);
        removeJob(change, step.name, job);
        change.commit();
        if (logs(blog::Severity_DEBUG))
            note(blog::Severity_DEBUG, __LINE__, "removed " + step.name);
    } catch (const api::Exception& e) {
        logException("a job's removal : ", e);
        clockOfJobs()->at(JobClock::Clock::now() + REMOVAL_RETRY, step);
    }
}

void Session::removeJob(Change& change, const std::string& name, const api::InstanceRef& job)
{
    RemoveInstanceRefToInstIDMap(change, name);
    // Its entries would bring a placeholder back.
    eraseJobEntries(change, name);
    // The cache file would bring it back to every later read and listing.
    if (getPersistOperation()) {
        uncacheInstance(change, job);
        flushCachedInstances(change);
    }
}

// ---- a start

void Session::endUnfinishedJobs()
{
    if (!getPersistOperation())
        return;
    StackTrack track("endUnfinishedJobs()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::vector<api::InstanceRef> stored;
    try {
        const api::ClassDef* jobClass = findClass("QX_ConcreteJob", true);
        if (jobClass == nullptr)
            return;
        for (InstanceIteratorRef cached = getCachedInstances(*jobClass, api::PropertySet::EMPTY); cached->hasNext();) {
            const api::InstanceRef job = cached->next();
            if (job && job->findProperty("PercentComplete") != nullptr)
                stored.push_back(job);
        }
        std::vector<api::InstanceRef> unfinished;
        for (const api::InstanceRef& job : stored)
            if (!jobEnded(job))
                unfinished.push_back(job);
        if (!unfinished.empty()) {
            // A job is completed only by the run that accepted it: what it
            // was still to do is not done now, by a run whose clients were
            // told nothing of it.
            CallStores change(*this);
            for (const api::InstanceRef& job : unfinished) {
                const api::FoundProperty percent = job->findProperty("PercentComplete");
                if (!!percent->getValue() && percent->getValue().getUint16() == COUNTED_DOWN) {
                    // Kept so by an earlier release: its volumes are made.
                    change.set(job, "PercentComplete", uint16Value(100));
                    settleJobState(change, job);
                    stampChange(change, job, api::DateTime::getCurrentDateTime());
                    job->assurePopulated();
                } else {
                    markFailed(change, job, RESTARTED);
                    note(blog::Severity_WARNING, __LINE__, job->instanceName() + " ended failed: " + RESTARTED);
                }
                cacheInstance(change, job, true, 1);
            }
            flushCachedInstances(change);
            change.commit();
        }
    } catch (const api::Exception& e) {
        // The next start ends them again.
        logException("endUnfinishedJobs : ", e);
    }
    // Each goes its TimeBeforeRemoval after its end, which the store gives.
    const int64_t kept = std::max<int64_t>(getJobTimeBeforeRemoval(), 0) * 1000000;
    const int64_t now = api::DateTime::getCurrentDateTime().getTime();
    for (const api::InstanceRef& job : stored) {
        if (!jobEnded(job))
            continue;
        const api::FoundProperty last = job->findProperty(LAST_CHANGE);
        const int64_t endedAt = last != nullptr && !!last->getValue() ? last->getValue().getDateTime().getTime() : now;
        const int64_t left = std::max<int64_t>(endedAt + kept - now, 0);
        removeLater(nullptr, job,
                    JobClock::Clock::now() + std::chrono::microseconds(std::min<int64_t>(left, kept)));
    }
}

// ---- jobs at work on a volume

std::string Session::runningJobOn(const api::InstanceRef& volume, const std::string& entry,
                                  const std::string* notify) const
{
    if (!volume)
        return std::string();
    for (const auto& named : getJobEntriesNaming(api::XMLDataApi::recordText(volume->instanceName()))) {
        // The job's own entry: its name, the entry, a volume's number.
        const std::size_t at = named.first.rfind(entry);
        if (at == std::string::npos ||
            named.first.find_first_not_of("0123456789", at + entry.size()) != std::string::npos)
            continue;
        const std::string jobName = named.first.substr(0, at);
        const api::InstanceRef job = GetInstanceRefFromInstIDMap(jobName);
        if (job && !jobEnded(job) && (notify == nullptr || textOf(job, "Notify") == *notify))
            return jobName;
    }
    return std::string();
}

std::string Session::deletionPendingFor(const api::InstanceRef& volume) const
{
    return runningJobOn(volume, "dev=", &deleteVolume);
}

std::string Session::copyPendingFor(const api::InstanceRef& volume) const
{
    // Only a replica job names its source so.
    return runningJobOn(volume, "+src", nullptr);
}

// ---- the placeholder a volume is made from

api::InstanceRef Session::makeDummyJob(Change& change, std::string placeholder)
{
    StackTrack track("makeDummyJob()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    resumeUniqueID();
    if (logs(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__, "makeDummyJob " + placeholder);
    const api::ClassDef* jobClass = findClass("QX_ConcreteJob", true);
    const api::PropertyDef* key =
        jobClass == nullptr ? nullptr : jobClass->findProperty("InstanceID", false);
    if (key == nullptr) {
        note(blog::Severity_ERROR, __LINE__,
             "class QX_ConcreteJob or its InstanceID is not defined: no job for " + placeholder);
        return api::InstanceRef();
    }
    const api::InstanceRef job = placeholderJob(change, api::SessionRef(this), *jobClass, *key, placeholder,
                                                "Corv_StorageSystem CORVANTA+11111111", "dummy");
    AddInstanceRefToInstIDMap(change, job->instanceName(), job);
    return job;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
