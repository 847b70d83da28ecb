// Job creation: the record every asynchronous method hands back, made and
// registered under Instance::mutex10 so that no two threads draw one
// identifier; it starts to run once the change that made it is kept.
#include <cstdio>
#include <sstream>
#include <string>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace blog = com::vantor::pelk::bexl::log;
using com::vantor::pelk::bexl::sys::StackTrack;
using api::Type;
typedef com::vantor::pelk::bexl::mt::MutexHolder<com::vantor::pelk::bexl::mt::MutexOps> Hold;

const char Instance::JOB_NAME_PREFIX[] = "root/vantor:QX_ConcreteJob%InstanceID=";

namespace {

std::string zeroFilled(unsigned long long value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%09llu", value);
    return digits;
}

}  // namespace

bool Instance::jobNameTaken(const Session& session, const std::string& name)
{
    if (session.GetInstanceRefFromInstIDMap(name))
        return true;
    // A job of an earlier run may live only in the cache: its name stays
    // taken, or reading the new job would read the old one.
    return Session::getPersistOperation() && session.searchCache(name, nullptr);
}

api::InstanceRef Instance::createJob(CallStores& change, std::string methodName)
{
    StackTrack track("createJob()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef sessionRef = getSession();
    try {
        Session& session = simulatedSession(sessionRef);
        session.resumeUniqueID();
        // Nobody may read a job its method never returned: a job left half
        // made is taken back with its part of the change.
        CallStores made(change);
        api::InstanceRef job;
        std::string jobName;
        {
            Hold hold(mutex10->acquire());
            const api::ClassDef* jobClass = session.findClass("QX_ConcreteJob", true);
            if (jobClass == nullptr)
                throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_CLASS,
                                     0, 0, "Class QX_ConcreteJob is not defined.");

            RandomGenerator random;
            std::string id = zeroFilled(random.getRandomNumber(0, 99999999999ULL, 1));
            while (jobNameTaken(session, JOB_NAME_PREFIX + id)) {
                const int64_t now = api::DateTime::getCurrentDateTime().getTime();
                id = zeroFilled(static_cast<unsigned long long>(now));
            }
            jobName = JOB_NAME_PREFIX + id;

            api::PropertySet keys(1);
            keys.add(api::Property(jobClass->getProperty("InstanceID", false),
                                   api::Value(id, Type::TYPE_STRING)));
            job = NewInstance(sessionRef, *jobClass, keys, keys);

            const std::string systemClass =
                getProperty("SystemCreationClassName").getValue().toString();
            made.set(job, "ErrorDescription", api::Value("", Type::TYPE_STRING));
            made.set(job, "PercentComplete", api::Value(uint16_t(0), Type::TYPE_UINT16));
            Session::settleJobState(made, job);
            made.set(job, "Notify", api::Value(methodName, Type::TYPE_STRING));
            made.set(job, "Name", api::Value("Name", Type::TYPE_STRING));
            made.set(job, "Owner",
                             api::Value(systemClass + " " +
                                            getProperty("SystemName").getValue().toString(),
                                        Type::TYPE_STRING));
            // It runs from now: the time of its operation on its family.
            const api::DateTime now = api::DateTime::getCurrentDateTime();
            made.set(job, "StartTime", api::Value(now, Type::TYPE_DATETIME));
            if (jobClass->findProperty("TimeOfLastStateChange") != nullptr)
                made.set(job, "TimeOfLastStateChange", api::Value(now, Type::TYPE_DATETIME));
            made.set(job, "JobStatus", api::Value("1", Type::TYPE_STRING));
            made.set(job, "ElementName", api::Value("NA", Type::TYPE_STRING));
            job->assurePopulated();
            session.AddInstanceRefToInstIDMap(made, jobName, job);
        }
        // The job's owner: the element whose method made it.
        session.AddInstanceRefToJobVolRefMap(made, jobName + Session::OWNER_ENTRY, instanceName());
        if (Session::getPersistOperation()) {
            session.cacheInstance(made, job, true, 1);
            session.flushCachedInstances(made);
        }
        session.startJob(made, job);
        made.commit();
        return job;
    } catch (const api::Exception& e) {
        std::ostringstream text;
        text << "create Job : " << e.what() << " @\n";
        text << static_cast<const bexl::sys::StackTrace&>(e);
        if (xmlreaderModule().isSeveritySatisfied(blog::Severity_ERROR))
            xmlreaderLog(blog::Severity_ERROR, __FILE__, __LINE__, text.str());
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                             std::string("create Job : ") + e.detail());
    }
}

namespace {

// Raises DeletionPending, naming the job, where the volume has a running
// job that pending gives (anything that is no volume passes).
void refuseWhileWorkedOn(const Session& session, const api::InstanceRef& element,
                         std::string (Session::*pending)(const api::InstanceRef&) const, const char* work)
{
    const api::ClassDef* volumeClass = session.findClass("CIM_StorageVolume", true);
    if (!element || volumeClass == nullptr || !element->getClass().isA(*volumeClass))
        return;
    std::string job;
    try {
        job = (session.*pending)(element);
    } catch (const api::Exception&) {
        // An element without its keys is left to the method, which refuses it.
        return;
    }
    if (job.empty())
        return;
    const api::ConstSessionRef shown(&session);
    throw Instance::DeletionPending("The volume " + api::InstanceName::display(element->instanceName(), shown) +
                                    " is being " + work + " by the job " + api::InstanceName::display(job, shown));
}

}  // namespace

void Instance::refuseWhileBeingDeleted(const Session& session, const api::InstanceRef& element)
{
    refuseWhileWorkedOn(session, element, &Session::deletionPendingFor, "deleted");
}

void Instance::refuseDeletionWhileInUse(const Session& session, const api::InstanceRef& element)
{
    refuseWhileBeingDeleted(session, element);
    // A replica job reads its source until it ends: the replica would be
    // made of a volume that went.
    refuseWhileWorkedOn(session, element, &Session::copyPendingFor, "copied");
}

void Instance::refuseWhileBeingDeleted(const Session& session, const api::ParameterSet& parameters,
                                       const char* name)
{
    const api::Parameter* given = parameters.find(name);
    if (given == nullptr || given->getValue().isNull())
        return;
    const api::Value& value = given->getValue();
    const api::Type::TypeE type = value.getType().getType();
    if (type == api::Type::TYPE_REFERENCE) {
        if (const api::InstanceRef element = value.getReference())
            refuseWhileBeingDeleted(session, element);
    } else if (type == api::Type::TYPE_REFERENCE_ARRAY) {
        for (const api::InstanceRef& element : value.getReferenceArray())
            if (element)
                refuseWhileBeingDeleted(session, element);
    }
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
