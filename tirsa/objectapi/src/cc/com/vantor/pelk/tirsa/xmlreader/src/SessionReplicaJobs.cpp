// The completion of replica and snapshot jobs at their end:
// the target volume and its view, the pairing with the source volume the
// replica method recorded, and the synchronization record between them.
#include "Session.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::sys::StackTrack;
using api::Type;
using api::Value;
typedef bexl::mt::MutexHolder<bexl::mt::MutexOps> Hold;

void note(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

Value small(unsigned value)
{
    return Value(static_cast<uint16_t>(value), Type::TYPE_UINT16);
}

// The requested synchronization type: the decimal number the text begins
// with (after white space), or 6 (a snapshot) when it holds none.
uint16_t syncTypeOf(const std::string& requested)
{
    std::size_t i = 0;
    while (i < requested.size() && std::isspace(static_cast<unsigned char>(requested[i])))
        ++i;
    if (i == requested.size() || !std::isdigit(static_cast<unsigned char>(requested[i])))
        return 6;
    unsigned long value = 0;
    for (; i < requested.size() && std::isdigit(static_cast<unsigned char>(requested[i])); ++i) {
        value = value * 10 + static_cast<unsigned long>(requested[i] - '0');
        if (value > 65535)
            return 6;
    }
    return static_cast<uint16_t>(value);
}

// A volume's size figure, or the fallback where it has none (or 0).
uint64_t numberOf(const api::InstanceRef& volume, const char* property, uint64_t fallback)
{
    const api::FoundProperty found = volume->findProperty(property);
    if (found == nullptr || !found->getValue())
        return fallback;
    const uint64_t value = found->getValue().getUint64();
    return value == 0 ? fallback : value;
}

std::string textOf(const api::InstanceRef& instance, const char* property)
{
    return instance->getProperty(property).getValue().getString();
}

}  // namespace

bool Session::replicaVolumesGone(Change& change, api::InstanceRef& job)
{
    static const struct {
        const char* entry;
        const char* role;
    } ENDS[] = {{"+src", "source"}, {"dev=1", "target"}};
    for (const auto& end : ENDS) {
        const std::string id = GetInstanceRefFromJobVolRefMap(job->instanceName() + end.entry);
        if (id.empty() || knownVolume(change, id))
            continue;
        // A replica of a volume that went, or into one, is none: nothing
        // is made, and the client learns it from the job.
        const std::string why = std::string("The ") + end.role + " volume " +
                                api::InstanceName::display(id, api::ConstSessionRef(this)) +
                                " went before the replica was made";
        change.set(job, "Status", Value("Error", Type::TYPE_STRING));
        change.set(job, "ErrorDescription", Value(why, Type::TYPE_STRING));
        job->assurePopulated();
        note(blog::Severity_ERROR, __LINE__, job->instanceName() + " : " + why);
        return true;
    }
    return false;
}

void Session::completeReplicaPair(Change& change, api::InstanceRef& job, const JobCompletion&)
{
    StackTrack track("completeReplicaPair()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    replicaVolumesGone(change, job);
}

void Session::completeReplica(Change& change, api::InstanceRef& job, const JobCompletion& done)
{
    StackTrack track("completeReplica()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef self(this);
    const std::string pool = job->getProperty("Name").getValue().getString();
    const std::string sourceId = GetInstanceRefFromJobVolRefMap(job->instanceName() + "+src");
    note(blog::Severity_DEBUG, __LINE__, "getJob srcvolInstStr " + sourceId);
    if (replicaVolumesGone(change, job))
        return;
    const api::InstanceRef source = knownVolume(change, sourceId);
    api::InstanceRef target;
    api::InstanceRef view;
    uint64_t blockSize = 512;
    const ReservationRelease leftover{*this, change, job};
    {
        Hold hold(mutex5->acquire());
        // The target is its source's size, in the source's blocks; a job
        // without a source (a snapshot's deletion) keeps the array's size.
        uint64_t size = pool.find("CORV") != std::string::npos ? 786432 : 3221225472ULL;
        if (source) {
            blockSize = numberOf(source, "BlockSize", 512);
            const uint64_t blocks =
                numberOf(source, "NumberOfBlocks", numberOf(source, "ConsumableBlocks", 0));
            size = blocks > UINT64_MAX / blockSize ? UINT64_MAX : blocks * blockSize;
        }
        change.set(job, "OtherRecoveryAction", Value(std::to_string(size), Type::TYPE_STRING));
        job->assurePopulated();
        if (!fitsInPool(change, job, size))
            return;
        target = makeAVolume(change, job, "1", blockSize);
        if (!target) {
            note(blog::Severity_ERROR, __LINE__, "getJob no target volume for " + job->instanceName());
            return;
        }
        change.set(target, "Usage", small(12));
        change.set(target, "Caption", Value(pool, Type::TYPE_STRING));
        target->assurePopulated();
        view = sendVolumeViewIndication(change, self, job, target);
    }
    // The view step gives a volume the family's block size; a replica has
    // its source's.
    change.set(target, "BlockSize", Value(static_cast<Value::uint64>(blockSize), Type::TYPE_UINT64));
    target->assurePopulated();
    if (view) {
        change.set(view, "SVUsage", small(12));
        change.set(view, "SVBlockSize", Value(static_cast<Value::uint64>(blockSize), Type::TYPE_UINT64));
        view->assurePopulated();
    }

    if (!source) {
        // A snapshot deletion names no source: there is nothing to pair.
        note(blog::Severity_DEBUG, __LINE__, "getJob no source volume for " + job->instanceName());
        return;
    }
    note(blog::Severity_DEBUG, __LINE__, "getJob volume target " + target->instanceName());
    note(blog::Severity_DEBUG, __LINE__, "getJob volume source " + source->instanceName());
    AddInstanceRefToVoltoVolRefMap(change, target, source);
    AddInstanceRefToVoltoVolRefMap(change, source, target);
    AddInstanceRefToInstIDMap(change, target->instanceName(), target);

    const api::ClassDef* cd = findClass("QX_StorageSynchronized_SV_SV", true);
    const api::PropertyDef* synced = cd ? cd->findProperty("SyncedElement", false) : nullptr;
    const api::PropertyDef* system = cd ? cd->findProperty("SystemElement", false) : nullptr;
    if (synced == nullptr || system == nullptr) {
        note(blog::Severity_ERROR, __LINE__,
             "getJob : class QX_StorageSynchronized_SV_SV or its references not found");
        return;
    }
    api::PropertySet keys(2);
    keys.add(api::Property(*synced, Value(target, synced->getType().getType())));
    keys.add(api::Property(*system, Value(source, system->getType().getType())));
    const api::InstanceRef sync = change.make(*cd, self, keys);
    change.set(sync, "SyncType", small(syncTypeOf(done.errorDescription)));
    change.set(sync, "ReplicaType", small(2));
    change.set(sync, "SyncState", small(6));
    change.set(sync, "CopyType", small(3));
    change.set(sync, "PercentSynced", small(100));
    change.set(sync, "CopyState", small(0));
    change.set(sync, "VantorCopyStateDesc", Value("ACTIVE", Type::TYPE_STRING));
    sync->assurePopulated();

    appendSynchronization(change, sync);
    const std::string pairKey = textOf(target, "DeviceID") + textOf(target, "SystemName") +
                                textOf(source, "DeviceID") + textOf(source, "SystemName");
    AddInstanceRefToInstIDMap(change, pairKey, sync);
    AddInstanceRefToInstIDMap(change, sync->instanceName(), sync);
    if (job->getProperty("Notify").getValue().getString() == "CreateReplica" &&
        target->instanceName().find("Farlight") != std::string::npos)
        note(blog::Severity_DEBUG, __LINE__, "sleeping to simulate farlSnapCreateDelay 0");
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
