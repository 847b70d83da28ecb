// Jobs in the session: a job changes only when it is read. The first read
// of a running job completes it and does the work its method postponed;
// placeholders stand in for jobs of the model that the session lost.
#include <cstdlib>
#include <sstream>
#include <string>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "Session.h"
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
    const api::Value& value = instance->getProperty(property).getValue();
    return !value ? std::string() : value.toString();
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

}  // namespace

const char Session::JOB_COUNTER[] = "VantorReadCounter";

void Session::settleJobState(const api::InstanceRef& job)
{
    const api::Property* percent = job->findProperty("PercentComplete");
    const bool over = percent != nullptr && !!percent->getValue() &&
                      percent->getValue().getUint16() == 100;
    const api::Property* statusText = job->findProperty("Status");
    const std::string status =
        statusText != nullptr && !!statusText->getValue() ? statusText->getValue().toString() : "";
    const bool failed = over && (status == "Error" || status == "failOnDemand");
    uint16_t state = JOB_RUNNING;
    std::vector<uint16_t> operational = {2};
    if (failed) {
        state = JOB_EXCEPTION;
        operational = {17, 6};
        if (textOf(job, "ErrorDescription").empty())
            job->setProperty("ErrorDescription",
                             text(status == "failOnDemand" ? "The operation failed on demand"
                                                           : "The job failed"));
    } else if (over) {
        state = JOB_COMPLETED;
        operational = {17, 2};
    }
    job->setProperty("JobState", uint16Value(state));
    job->setProperty("OperationalStatus", uint16List(operational));
    job->setProperty("DeleteOnCompletion", api::Value(true, Type::TYPE_BOOLEAN));
    job->setProperty("TimeBeforeRemoval", api::Value(api::DateTime(0, true), Type::TYPE_DATETIME));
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
    {"CreateGroupReplica", nullptr},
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
                const api::Property* wwn = volume ? volume->findProperty("VantorWWN") : nullptr;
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
    {
        std::lock_guard<std::recursive_mutex> retiring(jobLock);
        if (retiredJobs.contains(name))
            return api::InstanceRef();
    }
    api::InstanceRef job = GetInstanceRefFromInstIDMap(name);
    if (logs(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__, "findInstance look in cache " + name);
    if (!job) {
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
        } else {
            if (logs(blog::Severity_ERROR))
                note(blog::Severity_ERROR, __LINE__, "Not found in cache " + name);
            // Only a job whose volumes or replica source the session still
            // holds is of the model; any other name denotes nothing.
            if (GetInstanceRefFromJobVolRefMap(name + "dev=1").empty() &&
                GetInstanceRefFromJobVolRefMap(name + "+src").empty())
                return job;
            const api::ClassDef* jobClass = findClass("QX_ConcreteJob", true);
            const api::PropertyDef* key =
                jobClass == nullptr ? nullptr : jobClass->findProperty("InstanceID", false);
            if (key == nullptr) {
                note(blog::Severity_ERROR, __LINE__,
                     "class QX_ConcreteJob or its InstanceID is not defined: no job " + name);
                return job;
            }
            api::PropertySet keys(1);
            keys.add(api::Property(*key, text(placeholderID(name))));
            job = jobClass->newInstance(self, keys, api::PropertySet::EMPTY);
            job->setProperty("PercentComplete", uint16Value(100));
            job->setProperty(JOB_COUNTER, api::Value(api::Value::sint64(11), Type::TYPE_SINT64));
            job->setProperty("Owner", text("ARRAY+11111111"));
            job->setProperty("StartTime",
                             api::Value(api::DateTime::getCurrentDateTime(), Type::TYPE_DATETIME));
            job->setProperty("Notify", text("CreateVolume"));
            job->setProperty("ElementName", text("NA"));
            job->setProperty("ErrorDescription", text(""));
            job->setProperty("JobStatus", text("1"));
            job->setProperty("Name", text("pool"));
            job->setProperty("OtherRecoveryAction", text("104857600"));
            job->setProperty("Status", text("Success"));
            settleJobState(job);
            job->assurePopulated();
        }
    }
    if (!job)
        return job;

    {
        std::lock_guard<std::recursive_mutex> reading(jobLock);
        if (countDown(job))
            return job;
    }
    // Its work is a change of the array, one at a time; a read that may
    // not wait for the change open (it holds what that change may need)
    // finds the job as it is.
    const ChangeLock change(*this, mayWaitForChange());
    if (!change.held())
        return job;
    std::lock_guard<std::recursive_mutex> completing(jobLock);
    if (countDown(job))
        return job;
    try {
        // What the read changes is stored whole or not at all, at its end.
        CallStores completion(*this);
        completeJob(job);
        completion.commit();
    } catch (const api::Exception& e) {
        // Nothing of it is kept, nor announced: the job ends failed, saying
        // why, and a read answers so from now on.
        logException("getJob : ", e);
        endJobFailed(job, e.detail());
    }
    return job;
}

bool Session::countDown(const api::InstanceRef& job)
{
    const uint16_t percent = job->getProperty("PercentComplete").getValue().getUint16();
    if (percent == 100)
        return true;
    if (percent != COUNTING_DOWN)
        return false;
    // The volumes are made and stored with the job's end: the reads count
    // the rest down in memory alone.
    int64_t counter = job->getProperty(JOB_COUNTER).getValue().getSint64();
    if (counter > COUNTDOWN_END) {
        counter -= COUNTDOWN_STEP;
        job->setProperty(JOB_COUNTER, api::Value(api::Value::sint64(counter), Type::TYPE_SINT64));
    } else {
        job->setProperty("PercentComplete", uint16Value(100));
    }
    settleJobState(job);
    job->assurePopulated();
    return true;
}

void Session::markFailed(const api::InstanceRef& job, const std::string& description)
{
    job->setProperty("Status", text("Error"));
    job->setProperty("PercentComplete", uint16Value(100));
    job->setProperty("ErrorDescription", text(description));
    settleJobState(job);
    job->assurePopulated();
}

void Session::endJobFailed(const api::InstanceRef& job, const std::string& reason)
{
    // Set outside any change of the job's: it has ended so whatever its
    // write does, and the next start ends it so when the write fails.
    // Names in it as a client names them.
    markFailed(job, api::InstanceName::displayNames(reason, api::SessionRef(this)));
    try {
        CallStores end(*this);
        persistJob(job);
        end.commit();
    } catch (const api::Exception& e) {
        logException("the failed end of a job is not stored : ", e);
    }
}

void Session::endUnfinishedJobs()
{
    if (!getPersistOperation())
        return;
    StackTrack track("endUnfinishedJobs()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        const api::ClassDef* jobClass = findClass("QX_ConcreteJob", true);
        if (jobClass == nullptr)
            return;
        std::vector<api::InstanceRef> unfinished;
        for (InstanceIteratorRef cached = getCachedInstances(*jobClass, api::PropertySet::EMPTY); cached->hasNext();) {
            const api::InstanceRef job = cached->next();
            const api::Property* percent = job ? job->findProperty("PercentComplete") : nullptr;
            if (percent != nullptr && !!percent->getValue() && percent->getValue().getUint16() != 100)
                unfinished.push_back(job);
        }
        if (unfinished.empty())
            return;
        // A job is completed only by the run that accepted it: what it was
        // still to do is not done now, by a run whose clients were told
        // nothing of it.
        for (const api::InstanceRef& job : unfinished) {
            if (job->getProperty("PercentComplete").getValue().getUint16() == COUNTING_DOWN) {
                // Kept so by an earlier release: its volumes are made.
                cacheInstance(storedFormOf(job), true, 1);
                continue;
            }
            markFailed(job, RESTARTED);
            note(blog::Severity_WARNING, __LINE__, job->instanceName() + " ended failed: " + RESTARTED);
            cacheInstance(job, true, 1);
        }
        flushCachedInstances();
    } catch (const api::Exception& e) {
        // They have ended in memory; the next start ends them again.
        logException("endUnfinishedJobs : ", e);
    }
}

void Session::completeJob(api::InstanceRef& job)
{
    const std::string notify = textOf(job, "Notify");
    JobCompletion done;
    done.errorDescription = textOf(job, "ErrorDescription");
    done.status.push_back(17);
    if (done.errorDescription.find("failOnDemand") != std::string::npos) {
        done.status.push_back(6);
        job->setProperty("Status", text("failOnDemand"));
    } else {
        done.status.push_back(2);
    }
    job->setProperty("PercentComplete", uint16Value(100));
    // What the method left there was data for this step; a failure writes
    // its own text.
    job->setProperty("ErrorDescription", text(""));
    job->assurePopulated();
    if (logs(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__, "getJob " + job->instanceName() + " " + notify);

    if (const CompletionAction action = completionAction(notify))
        (this->*action)(job, done);
    settleJobState(job);
    job->assurePopulated();
    persistJob(job);
}

void Session::retireJob(const std::string& name, const api::InstanceRef& job)
{
    // The array's own: made when no change is open, and written with the
    // session's next write, so that no read waits or writes for it; a
    // later read retires a job this one could not.
    const ChangeLock change(*this, false);
    if (!change.held())
        return;
    CallStores retiring(*this);
    std::lock_guard<std::recursive_mutex> hold(jobLock);
    if (!retiredJobs.contains(name))
        retiredJobs.set(name, true);
    RemoveInstanceRefToInstIDMap(name);
    // Its entries would bring a placeholder back after a restart.
    eraseJobEntries(name);
    // The cache file would bring it back to every later read and listing.
    if (getPersistOperation())
        uncacheInstance(job);
    retiring.commitUnwritten();
}

api::InstanceRef Session::storedFormOf(const api::InstanceRef& job)
{
    if (job->getProperty("PercentComplete").getValue().getUint16() != COUNTING_DOWN)
        return job;
    const api::InstanceRef ended = snapshotOf(job);
    int64_t counter = ended->getProperty(JOB_COUNTER).getValue().getSint64();
    while (counter > COUNTDOWN_END)
        counter -= COUNTDOWN_STEP;
    ended->setProperty(JOB_COUNTER, api::Value(api::Value::sint64(counter), Type::TYPE_SINT64));
    ended->setProperty("PercentComplete", uint16Value(100));
    settleJobState(ended);
    ended->assurePopulated();
    return ended;
}

void Session::persistJob(const api::InstanceRef& job)
{
    if (!job || !getPersistOperation())
        return;
    // The cache keeps the record it was given: hand it over again, as the
    // job ends, so that the file holds the state this read leaves it in
    // once its reads have run.
    cacheInstance(storedFormOf(job), true, 1);
    flushCachedInstances();
}

// ---- the placeholder a volume is made from

api::InstanceRef Session::makeDummyJob(std::string placeholder)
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
    api::PropertySet keys(1);
    keys.add(api::Property(*key, text(placeholderID(placeholder))));
    api::InstanceRef job = jobClass->newInstance(api::SessionRef(this), keys, api::PropertySet::EMPTY);
    job->setProperty("Status", text("Success"));
    job->setProperty("Owner", text("Corv_StorageSystem CORVANTA+11111111"));
    job->setProperty("PercentComplete", uint16Value(100));
    job->setProperty("StartTime", api::Value(api::DateTime::getCurrentDateTime(), Type::TYPE_DATETIME));
    job->setProperty("Notify", text("CreateVolume"));
    job->setProperty("ErrorDescription", text(""));
    job->setProperty("JobStatus", text("1"));
    job->setProperty("Name", text("pool"));
    job->setProperty("OtherRecoveryAction", text("104857600"));
    job->setProperty(JOB_COUNTER, api::Value(api::Value::sint64(2), Type::TYPE_SINT64));
    job->setProperty("ElementName", text("dummy"));
    settleJobState(job);
    job->assurePopulated();
    AddInstanceRefToInstIDMap(job->instanceName(), job);
    return job;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
