// The end of volume jobs: a creation job makes its volumes (or grows its
// volume), a deletion job announces and forgets its volumes.
#include "Session.h"

#include <cctype>
#include <climits>
#include <memory>
#include <sstream>

#include "CallStores.h"
#include "StagedEnd.h"
#include "XMLInstanceParser.h"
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

bool logs(blog::Severity severity)
{
    return xmlreaderModule().isSeveritySatisfied(severity);
}

// The C library's atoi: blanks, a sign, digits; 0 without digits.
int countOf(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

// A property the job may not carry: its text, or empty.
std::string optionalText(const api::InstanceRef& job, const char* name)
{
    const api::FoundProperty property = job->findProperty(name);
    if (property == nullptr || !property->getValue())
        return std::string();
    return property->getValue().getString();
}

std::string pointerText(const void* address)
{
    std::ostringstream out;
    out << address;
    return out.str();
}

// What an end makes before its change opens is written through this: its
// own drafts, so that what it makes is made in place, known to no reader;
// nothing noted and nothing announced. It is given only the instances it
// makes (buildVolume), nothing the session keeps.
class Beforehand final : public Change {
public:
    explicit Beforehand(api::base::ValueDrafts& values) : values(values) {}

    CallStores* stored() override { return nullptr; }
    void enter(const Session&) override {}
    bool noting() const override { return false; }
    void note(std::function<void()>) override {}
    api::base::ValueDrafts* drafts() override { return &values; }

private:
    api::base::ValueDrafts& values;
};

// The element name of a creation's volume i: its entry in ElementNames,
// else the job's ElementName.
std::string elementNameOf(const api::InstanceRef& job, const std::string& first, int i)
{
    const api::FoundProperty names = job->findProperty("ElementNames");
    if (names != nullptr && !!names->getValue()) {
        const api::Value::StringVector list = names->getValue().getStringArray();
        if (static_cast<std::size_t>(i) <= list.size())
            return list[static_cast<std::size_t>(i) - 1];
    }
    return first;
}

}  // namespace

std::unique_ptr<Session::MadeBeforehand> Session::makeBeforehand(const api::InstanceRef& job)
{
    StackTrack track("makeBeforehand()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        if (completionAction(optionalText(job, "Notify")) != &Session::completeVolumeCreation)
            return nullptr;
        VolumeOrder order;
        if (!orderOf(job, order) || order.pool.find("StorageVolume") != std::string::npos)
            return nullptr;
        // Read before anything of the job is: a write since tells.
        const uint64_t version = job->contentVersion();
        const int count = countOf(job->getProperty("JobStatus").getValue().getString());
        // One volume holds the change for no time worth saving, and made
        // within it takes its device id in the order the changes are
        // stored, with none drawn for a making thrown away.
        if (count < 2)
            return nullptr;
        std::unique_ptr<MadeBeforehand> made(new MadeBeforehand);
        made->jobVersion = version;
        made->drafts.reset(new api::base::ValueDrafts);
        Beforehand values(*made->drafts);
        made->count = count;
        const std::string first = order.elementName;
        const std::string jobName = job->instanceName();
        // The pool as registered now; the end takes the views only if its
        // volumes' pool is still this one.
        if (order.pool != "pool" && order.pool != "Name")
            made->pool = GetInstanceRefFromInstIDMap(order.pool);
        for (int i = 1; i <= count; ++i) {
            // One the job made already, or whose entry names anything, is
            // the end's own to look at.
            if (!GetInstanceRefFromJobVolRefMap(jobName + "dev=" + std::to_string(i)).empty())
                continue;
            order.elementName = elementNameOf(job, first, i);
            const api::InstanceRef volume = buildVolume(values, order, 512);
            made->volumes.emplace(i, volume);
            if (made->pool)
                if (const api::InstanceRef view = makeViewBeforehand(
                        values, made->pool, volume, api::Value(order.elementName, Type::TYPE_STRING)))
                    made->views.emplace(i, view);
        }
        return made;
    } catch (const api::Exception& e) {
        // The end makes them itself.
        logException("makeBeforehand : ", e);
        return nullptr;
    }
}

api::InstanceRef Session::knownVolume(Change& change, const std::string& id)
{
    if (id.empty())
        return api::InstanceRef();
    // A loaded volume of the "-+-" mode is registered under its record's name.
    api::InstanceRef volume = GetInstanceRefFromInstIDMap(registeredIdOf(id));
    if (volume || !getPersistOperation())
        return volume;
    // Made before a restart: the cache file holds it, the map not yet.
    try {
        volume = searchCache(id, nullptr);
    } catch (const api::Exception& e) {
        logException("knownVolume : ", e);
        return api::InstanceRef();
    }
    if (volume)
        AddInstanceRefToInstIDMap(change, volume->instanceName(), volume);
    return volume;
}

Session::ReservationRelease::~ReservationRelease()
{
    try {
        if (const api::InstanceRef pool = session.poolNamed(change, optionalText(job, "Name")))
            session.takeSpace(change, api::SessionRef(&session), pool, job->instanceName(), 0, std::string(),
                              false);
    } catch (const api::Exception& e) {
        session.logException("leftover space : ", e);
    }
}

bool Session::fitsInPool(Change& change, api::InstanceRef& job, uint64_t bytes)
{
    const std::string poolName = optionalText(job, "Name");
    const api::InstanceRef pool = poolNamed(change, poolName);
    const api::ClassDef* poolClass = findClass("CIM_StoragePool", true);
    if (!pool || (poolClass != nullptr && !pool->getClass().isA(*poolClass)))
        return true;
    // Taken as it is checked: the volumes still to make hold it by the job.
    if (heldFor(pool, job->instanceName()) != 0 ||
        takeSpace(change, api::SessionRef(this), pool, job->instanceName(), bytes, std::string(), false))
        return true;
    if (logs(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__,
             "No space left in pool rms " + std::to_string(spaceLeft(pool) / 1024) + " size " +
                 std::to_string(bytes));
    change.set(job, "Status", Value("Error", Type::TYPE_STRING));
    change.set(job, "PercentComplete", Value(uint16_t(100), Type::TYPE_UINT16));
    change.set(job, "ErrorDescription",
                     Value("No space left in pool " + api::InstanceName::display(poolName, api::ConstSessionRef(this)),
                           Type::TYPE_STRING));
    job->assurePopulated();
    return false;
}

void Session::completeVolumeCreation(Change& change, api::InstanceRef& job, const JobCompletion& done)
{
    StackTrack track("completeVolumeCreation()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const int count = countOf(job->getProperty("JobStatus").getValue().getString());
    const std::string firstName = optionalText(job, "ElementName");
    const std::string group = optionalText(job, "MethodName");
    const std::string jobName = job->instanceName();
    const api::SessionRef self(this);

    // The volume made for entry i, if it is still there.
    const auto made = [&](int i) {
        return !!knownVolume(change, GetInstanceRefFromJobVolRefMap(jobName + "dev=" + std::to_string(i)));
    };

    if (optionalText(job, "Name").find("StorageVolume") != std::string::npos) {
        completeResize(change, job, done);
        return;
    }
    // Put in place in pieces before: committed.
    if (done.staged != nullptr) {
        CallStores* open = change.stored();
        if (open == nullptr)
            throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                                      "An end stored in pieces is committed by a change.");
        done.staged->commit(*open, job);
        return;
    }

    // The volumes still to make all fit in the pool, or none is made.
    uint64_t toMake = 0;
    for (int i = 1; i <= count; ++i)
        toMake += made(i) ? 0 : 1;
    if (toMake > 0) {
        const uint64_t blocks = blocksFor(leadingBytes(optionalText(job, "OtherRecoveryAction")));
        if (!fitsInPool(change, job, blocks > UINT64_MAX / 512 / toMake ? UINT64_MAX : blocks * 512 * toMake))
            return;
    }
    const ReservationRelease leftover{*this, change, job};

    // What was made before the change opened is put in place as made.
    VolumeOrder order;
    const bool ordered = done.beforehand != nullptr && orderOf(job, order);
    for (int i = 1; i <= count; ++i) {
        if (made(i))
            continue;
        Hold hold(mutex5->acquire());

        const std::string elementName = elementNameOf(job, firstName, i);
        change.set(job, "ElementName", Value(elementName, Type::TYPE_STRING));
        job->assurePopulated();
        note(blog::Severity_DEBUG, __LINE__, "volInstStr for job " + firstName);

        api::InstanceRef volume;
        if (ordered) {
            const auto beforehand = done.beforehand->volumes.find(i);
            if (beforehand != done.beforehand->volumes.end())
                volume = beforehand->second;
        }
        if (volume)
            linkVolume(change, job, std::to_string(i), order, volume);
        else
            volume = makeAVolume(change, job, std::to_string(i));
        if (!volume) {
            change.set(job, "Status", Value("Error", Type::TYPE_STRING));
            change.set(job, "ErrorDescription",
                             Value("Volume " + std::to_string(i) + " could not be made",
                                   Type::TYPE_STRING));
            change.set(job, "PercentComplete", Value(uint16_t(100), Type::TYPE_UINT16));
            job->assurePopulated();
            note(blog::Severity_ERROR, __LINE__, "getJob vol null " + jobName);
            return;
        }

        if (group.size() >= 2) {
            const std::string system = volume->getProperty("SystemName").getValue().getString();
            const api::InstanceRef groupInstance = GetInstanceRefFromInstIDMap(group);
            const std::unique_ptr<InstanceVector> named(FindInstanceRefInInstIDMap(group));
            if (logs(blog::Severity_DEBUG))
                note(blog::Severity_DEBUG, __LINE__,
                     "V3 volume to Group " + system + " " + group + " " +
                         pointerText(groupInstance.get()));
            if (groupInstance) {
                InsertTostrVecRefMap(change, system + "-groups", groupInstance);
                InsertTostrVecRefMap(change, group + "-volume", volume);
            }
            for (const api::InstanceRef& member : *named) {
                note(blog::Severity_DEBUG, __LINE__, "add v3 volume to group " + member->instanceName());
                InsertTostrVecRefMap(change, system + "-groups", member);
                InsertTostrVecRefMap(change, group + "-volume", volume);
            }
        }

        api::InstanceRef view;
        if (ordered) {
            const auto beforehand = done.beforehand->views.find(i);
            if (beforehand != done.beforehand->views.end())
                view = beforehand->second;
        }
        sendVolumeViewIndication(change, self, job, volume, view, ordered ? done.beforehand->pool.get() : nullptr);
    }
}

void Session::completeResize(Change& change, api::InstanceRef& job, const JobCompletion&)
{
    StackTrack track("completeResize()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef self(this);
    const std::string target = optionalText(job, "Name");
    const auto fail = [&job, &change](const std::string& why) {
        change.set(job, "Status", Value("Error", Type::TYPE_STRING));
        change.set(job, "ErrorDescription", Value(why, Type::TYPE_STRING));
        note(blog::Severity_ERROR, __LINE__, "resize " + job->instanceName() + " : " + why);
    };
    Hold hold(mutex5->acquire());
    const api::InstanceRef volume = knownVolume(change, registeredIdOf(target));
    if (!volume) {
        fail("No volume " + api::InstanceName::display(target, self) + " to resize");
        return;
    }
    AddInstanceRefToJobVolRefMap(change, job->instanceName() + "dev=1", volume->instanceName());
    const uint64_t blocks = blocksFor(leadingBytes(optionalText(job, "OtherRecoveryAction")));
    const uint64_t bytes = blocks > UINT64_MAX / 512 ? UINT64_MAX : blocks * 512;
    const uint64_t held = volumeBytes(volume);
    // A shrink was refused when it was asked for.
    if (bytes <= held)
        return;
    const api::InstanceRef pool = poolOfVolume(change, volume);
    // Taken as it is checked, before the volume changes.
    if (pool && !takeSpace(change, self, pool, volume->instanceName(), bytes)) {
        fail("No space left in pool " + api::InstanceName::display(pool->instanceName(), self));
        return;
    }
    const api::InstanceRef before = snapshotOf(volume);
    change.set(volume, "BlockSize", Value(static_cast<Value::uint64>(512), Type::TYPE_UINT64));
    change.set(volume, "ConsumableBlocks", Value(static_cast<Value::uint64>(blocks), Type::TYPE_UINT64));
    if (volume->findProperty("NumberOfBlocks") != nullptr)
        change.set(volume, "NumberOfBlocks", Value(static_cast<Value::uint64>(blocks), Type::TYPE_UINT64));
    if (volume->findProperty("VantorSpaceConsumed") != nullptr)
        change.set(volume, "VantorSpaceConsumed", Value(static_cast<Value::uint64>(bytes), Type::TYPE_UINT64));
    volume->assurePopulated();
    sendIndication(change, LifeCycle::Modification, self, volume, before);
    if (getPersistOperation()) {
        cacheInstance(change, volume, true, 1);
        flushCachedInstances(change);
    }
    note(blog::Severity_DEBUG, __LINE__, "resized " + volume->instanceName() + " to " + std::to_string(blocks));
}

void Session::removeVolume(Change& change, const api::InstanceRef& volume)
{
    StackTrack track("removeVolume()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef self(this);
    const std::string volumeName = volume->instanceName();

    sendIndication(change, LifeCycle::Deletion, self, volume);
    if (const api::InstanceRef pool = poolOfVolume(change, volume))
        takeSpace(change, self, pool, volumeName, 0);
    // Its view was announced with it when made, and goes with it.
    if (const api::InstanceRef view = forgetVolume(change, volume))
        sendIndication(change, LifeCycle::Deletion, self, view);
}

const char Session::DELETED_RECORD[] = "deleted record ";
const char Session::DELETED_MARK[] = "deleted";
const char Session::ELEMENT_NAME_ENTRY[] = "element name ";

api::InstanceRef Session::forgetVolume(Change& change, const api::InstanceRef& volume)
{
    const std::string volumeName = volume->instanceName();
    const std::string registered = registeredIdOf(volumeName);
    const std::string system = volume->getProperty("SystemName").getValue().getString();
    const std::string device = volume->getProperty("DeviceID").getValue().getString();
    // Nothing that names it stays: neither its synchronizations nor its
    // view (whose entry is the one below).
    forgetSynchronizationsOf(change, volume);
    const api::InstanceRef view = forgetViewOf(change, volume);
    AddInstanceRefToJobVolRefMap(change, volumeName, std::string());
    for (const api::InstanceRef& groupInstance : getStrVecRefMap(system + "-groups")) {
        if (!groupInstance)
            continue;
        const std::string key = groupInstance->getProperty("InstanceID").getValue().toString();
        RemoveItemstrVecRefMap(change, key + "-volume", "DeviceID", device);
        note(blog::Severity_DEBUG, __LINE__, "remove V3 volume from group " + key + " " + device);
    }
    RemoveItemstrVecRefMap(change, system, "DeviceID", device);
    RemoveInstanceRefToInstIDMap(change, volumeName);
    // Its identifier too, when it was registered under another one.
    if (registered != volumeName)
        RemoveInstanceRefToInstIDMap(change, registered);
    forgetRecordForGood(change, registered);
    forgetCachedInstance(change, volume);
    return view;
}

void Session::forgetRecordForGood(Change& change, const std::string& recordName)
{
    // A volume of the data stays deleted after a restart: the next start
    // loads its record again, and takes it out once more.
    if (forgetRecord(change, recordName) && getPersistOperation())
        AddInstanceRefToJobVolRefMap(change, DELETED_RECORD + recordName, DELETED_MARK);
}

void Session::dropDeletedRecords(Change& change)
{
    if (!getPersistOperation())
        return;
    StackTrack track("dropDeletedRecords()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string prefix = DELETED_RECORD;
    for (const auto& entry : getJobVolRefMapCopy()) {
        if (entry.first.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string record = entry.first.substr(prefix.size());
        XMLInstance shipped;
        std::string shippedClass;
        if (entry.second != DELETED_MARK || !recordNamed(record, shipped, shippedClass)) {
            note(blog::Severity_WARNING, __LINE__, "no deleted record: " + entry.first.substr(0, 512));
            continue;
        }
        try {
            const api::InstanceRef volume = GetInstanceRefFromInstIDMap(record);
            const api::ClassDef* volumeClass = findClass("CIM_StorageVolume", true);
            if (volume && volumeClass != nullptr && volume->getClass().isA(*volumeClass)) {
                forgetVolume(change, volume);
            } else {
                // Another element of the data (a host's port) only leaves.
                if (volume) {
                    RemoveInstanceRefToInstIDMap(change, record);
                    RemoveInstanceRefFromKeyPropsMap(change, volume->instanceName());
                }
                forgetRecord(change, record);
            }
        } catch (const api::Exception& e) {
            logException("dropDeletedRecords : ", e);
        }
    }
}

void Session::completeVolumeDeletion(Change& change, api::InstanceRef& job, const JobCompletion&)
{
    StackTrack track("completeVolumeDeletion()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const int count = countOf(job->getProperty("JobStatus").getValue().getString());
    const std::string jobName = job->instanceName();
    for (int i = 1; i <= count; ++i) {
        const std::string id = GetInstanceRefFromJobVolRefMap(jobName + "dev=" + std::to_string(i));
        if (id.empty())
            continue;
        Hold hold(mutex5->acquire());
        const api::InstanceRef volume = knownVolume(change, registeredIdOf(id));
        if (!volume)
            continue;
        removeVolume(change, volume);
    }
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
