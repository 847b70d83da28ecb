// Changes of existing synchronizations on the replication service: one
// operation on one synchronization (a pair added to a group, failover and
// failback, role reversal, removal, snapshot restore and deletion), and the
// copy state of a list of synchronizations. Nothing is copied; the records
// of the synchronization list change, new records join it, the maps relate
// the instances involved, and a job goes back to the caller.
//
// Inputs are checked before any work: a synchronization must be one the
// session holds, so that a made-up reference can neither reach the list
// nor the maps. Scans run over a copy of the list; every change of the
// list is one step under its lock inside the session.
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using masking::systemNameOf;
using replication::u16;
using replication::u32;
using replication::uint32Value;
using replication::registeredInstance;
using replication::sint32Value;

namespace {

const char MODIFY_REPLICA[] = "ModifyReplicaSynchronization";
const char MODIFY_LIST[] = "ModifyListSynchronization";
const char GROUP_SYNCHRONIZATION[] = "QX_GroupSynchronized_RG_RG";
const char CORVANTA_VOLUME[] = "Corv_StorageVolume";
const char NEWEST_DEFINE_STATE[] = "root/vantor:Farl_SettingsDefineState_SV_SAFS";

enum Operation : uint16_t {
    ADD_SYNC_PAIR = 5,
    DEACTIVATE = 7,
    DETACH = 8,
    FAILOVER = 10,
    FAILBACK = 11,
    REMOVE_SYNC_PAIR = 13,
    REVERSE_ROLES = 20,
};

bool isA(const api::InstanceRef& instance, const api::ClassDef* type)
{
    return instance && type != nullptr && instance->getClass().isA(*type);
}

// The property's value on the instance; null when its class has no such
// property or the instance no value.
api::FoundProperty valueOf(const api::InstanceRef& instance, const char* property)
{
    if (instance->getClass().findProperty(property, false) == nullptr)
        return nullptr;
    return instance->findProperty(property);
}

// The reference an end property holds; null when it holds none.
api::InstanceRef endOf(const api::InstanceRef& record, const char* property)
{
    const api::FoundProperty p = valueOf(record, property);
    if (p == nullptr || p->getValue().isNull())
        return api::InstanceRef();
    return p->getValue().getReference();
}

std::string nameOf(const api::InstanceRef& instance)
{
    return instance ? instance->instanceName() : std::string();
}

// CopyState, or -1 when the record has none.
int copyStateOf(const api::InstanceRef& record)
{
    const api::FoundProperty p = valueOf(record, "CopyState");
    if (p == nullptr || p->getValue().isNull())
        return -1;
    return p->getValue().getUint16();
}

uint16_t toggled(int copyState)
{
    return copyState == 3 ? 10 : 3;
}

// The session's own record for a reference a caller gave: the very
// instance or the first of its name on the synchronization list, else the
// one of its name in the identifier map; null when the session holds none.
api::InstanceRef heldRecord(const Session& session, const api::InstanceRef& given)
{
    const Session::InstanceVector listed = session.synchronizationsCopy();
    for (const api::InstanceRef& record : listed)
        if (record.get() == given.get())
            return record;
    const std::string name = given->instanceName();
    for (const api::InstanceRef& record : listed)
        if (record->instanceName() == name)
            return record;
    return registeredInstance(session, name);
}

typedef bexl::mt::MutexHolder<bexl::mt::MutexOps> Hold;

// A listed record is one instance that every caller naming it shares, and
// the cache reads it when it writes it out: a change of its state and the
// write of the changed record to the cache (so that a restart brings back
// its state as it is now) are one step under the list's lock.
template <class Edit>
void changeShared(CallStores& change, Session& session, const api::InstanceRef& record, Edit edit)
{
    Hold hold(Instance::mutex60->acquire());
    edit(*record);
    if (!Session::getPersistOperation())
        return;
    if (session.listsSynchronization(record)) {
        session.cacheInstance(change, record, true, 1);
        session.flushCachedInstances(change);
    }
}

// The synchronization a reference input denotes, checked: an instance of
// a synchronization class with both ends, held by the session. Null when
// the input is unusable.
api::InstanceRef checkedSynchronization(const Session& session, const api::Value& value,
                                        const api::ClassDef& synchronized)
{
    api::InstanceRef given;
    try {
        given = value.getReference();
    } catch (const api::Exception&) {
        return api::InstanceRef();
    }
    if (!isA(given, &synchronized) || !endOf(given, "SystemElement") ||
        !endOf(given, "SyncedElement"))
        return api::InstanceRef();
    return heldRecord(session, given);
}

api::Value invalid(const std::string& method, const std::string& why)
{
    methodlog::error(__FILE__, __LINE__, method + ": " + why);
    return uint32Value(5);
}

// One call's work after its inputs were checked.
class Modification {
public:
    Modification(CallStores& change, Instance& service, const api::SessionRef& sessionRef, Session& session,
                 api::ParameterSet& parameters)
        : change(change), service(service), sessionRef(sessionRef), session(session), parameters(parameters)
    {
    }
    api::Value addSyncPair(const api::InstanceRef& current, const api::InstanceRef& system,
                           const api::InstanceRef& synced, const api::InstanceRef& pair);
    api::Value failover(uint16_t op, const api::InstanceRef& current,
                        const api::InstanceRef& system, const api::InstanceRef& synced,
                        const api::ClassDef* corvantaVolume);
    api::Value removeSynchronization(const api::InstanceRef& current);
    api::Value snapshot(uint16_t op, const api::InstanceRef& system,
                        const api::InstanceRef& synced);

private:
    // The job of the kind as output "Job", then the forced failure.
    api::Value endModifyReplica(const std::string& kind, bool snapshotPath);

    CallStores& change;
    Instance& service;
    const api::SessionRef& sessionRef;
    Session& session;
    api::ParameterSet& parameters;
};

api::Value Modification::endModifyReplica(const std::string& kind,
                                      bool snapshotPath)
{
    const api::InstanceRef job = replication::handOverToJob(change,
        service, session, kind, replication::JobTexts(), replication::JobEntries(), parameters,
        replication::SERVICE_CLASS, MODIFY_REPLICA);
    const std::string key = replication::failOnDemandKey(
        systemNameOf(service), MODIFY_REPLICA);
    if (!replication::failsOnDemand(session, key))
        return uint32Value(0);
    change.set(job, "ErrorDescription", replication::stringValue("failOnDemand"));
    job->assurePopulated();
    return snapshotPath ? sint32Value(4) : uint32Value(4);
}

api::Value Modification::addSyncPair(const api::InstanceRef& current,
                                 const api::InstanceRef& system, const api::InstanceRef& synced,
                                 const api::InstanceRef& pair)
{
    session.appendSynchronizationOnce(change, current);
    session.AddInstanceRefToInstIDMap(change, current->instanceName(), current);
    const api::InstanceRef pairSystem = endOf(pair, "SystemElement");
    const api::InstanceRef pairSynced = endOf(pair, "SyncedElement");
    session.InsertTostrVecRefMap(change, system->instanceName() + "+lomarvols", pairSystem);
    session.InsertTostrVecRefMap(change, synced->instanceName() + "+lomarvols", pairSynced);
    session.InsertTostrVecRefMap(change, pairSystem->instanceName() + "+RG", system);
    session.InsertTostrVecRefMap(change, pairSynced->instanceName() + "+RG", synced);
    session.InsertTostrVecRefMap(change, pairSystem->instanceName() + "+sys", pairSynced);
    return endModifyReplica(replication::TAG_CreateGroupReplica, false);
}

api::Value Modification::failover(uint16_t op,
                              const api::InstanceRef& current, const api::InstanceRef& system,
                              const api::InstanceRef& synced,
                              const api::ClassDef* corvantaVolume)
{
    if (isA(system, corvantaVolume)) {
        const uint16_t next = toggled(copyStateOf(current));
        if (op == REVERSE_ROLES) {
            const std::string key = replication::pairKey(system, synced);
            session.RemoveInstanceRefToInstIDMap(change, key);
            const api::InstanceRef reversed = replication::makeSynchronization(
                change, session, replication::CLASS_QX_StorageSynchronized, synced, system,
                {{"ReplicaType", u16(2)},
                 {"SyncState", u16(6)},
                 {"PercentSynced", u16(100)},
                 {"CopyState", u16(next)},
                 {"VantorCopyState", u32(next)},
                 {"SyncType", u16(6)}});
            session.AddInstanceRefToInstIDMap(change, key, reversed);
            session.AddInstanceRefToInstIDMap(change, reversed->instanceName(), reversed);
            session.InsertTostrVecRefMap(change,
                system->getProperty("DeviceID").getValue().getString() +
                    Session::sharedText(Session::PLUS) +
                    systemNameOf(*system) + "-vostrel",
                synced);
            session.appendSynchronization(change, reversed);
            if (current->instanceName() != reversed->instanceName())
                session.RemoveInstanceRefToInstIDMap(change, current->instanceName());
            // The reversed record stands for the pair now.
            session.removeSynchronization(change, current);
        } else {
            changeShared(change, session, current, [this, next](api::Instance& record) {
                change.set(record, "CopyState", u16(next));
                change.set(record, "VantorCopyState", u32(next));
            });
        }
    } else {
        // Only the records of this pair fail over, in either direction.
        const std::string a = system->instanceName();
        const std::string b = synced->instanceName();
        const api::ClassDef& storage =
            replication::requireClass(session, Instance::CLASS_NAME_CIM_StorageSynchronized);
        for (const api::InstanceRef& record : session.synchronizationsCopy()) {
            if (!isA(record, &storage))
                continue;
            const std::string from = nameOf(endOf(record, "SystemElement"));
            const std::string to = nameOf(endOf(record, "SyncedElement"));
            if (!((from == a && to == b) || (from == b && to == a)))
                continue;
            changeShared(change, session, record, [this, &record](api::Instance& shared) {
                change.set(shared, "CopyState", u16(toggled(copyStateOf(record))));
                shared.assurePopulated();
            });
        }
    }
    return endModifyReplica(replication::TAG_CreateGroupReplica, false);
}

api::Value Modification::removeSynchronization(const api::InstanceRef& current)
{
    const std::string name = current->instanceName();
    api::InstanceRef chosen;
    const Session::InstanceVector records = session.synchronizationsCopy();
    for (const api::InstanceRef& record : records)
        if (record.get() == current.get()) {
            chosen = record;
            break;
        }
    if (!chosen)
        for (const api::InstanceRef& record : records)
            if (record->instanceName() == name) {
                chosen = record;
                break;
            }
    if (chosen && session.removeSynchronization(change, chosen)) {
        session.unregisterSynchronization(change, chosen);
        replication::debug(__LINE__, "ModifyReplicaSynchronization removed " + name);
    }
    return endModifyReplica(replication::TAG_CreateGroupReplica, false);
}

api::Value Modification::snapshot(uint16_t op,
                              const api::InstanceRef& system, const api::InstanceRef& synced)
{
    // A snapshot relates a source to its target; a group whose source
    // side lists no volume has none.
    if (!system)
        return invalid(MODIFY_REPLICA, "no source volume for the snapshot");
    const api::ClassDef& aspectClass =
        replication::requireClass(session, "VANTOR_SynchronizationAspect");
    const api::ClassDef& defineStateClass =
        replication::requireClass(session, "VANTOR_SettingsDefineState");
    const std::string sep = Session::sharedText(Session::PLUS);
    const std::string systemName = systemNameOf(*synced);
    const std::string deviceId = synced->getProperty("DeviceID").getValue().getString();
    const std::string aspectId =
        systemName + sep + api::DateTime::getCurrentDateTime().toString(0) + sep + "1" + sep +
        "1" + sep + "N" + sep + deviceId + sep + "C" + sep + Instance::split(systemName, sep, 0) + sep +
        "0" + sep + "0" + sep + "0" + sep + "0";

    api::PropertySet aspectKeys(1);
    aspectKeys.add(api::Property(aspectClass.getProperty("InstanceID", false),
                                 replication::stringValue(aspectId)));
    const api::InstanceRef aspect =
        aspectClass.newInstance(sessionRef, aspectKeys, api::PropertySet::EMPTY);

    const api::PropertyDef& managed = defineStateClass.getProperty("ManagedElement", false);
    const api::PropertyDef& settingData = defineStateClass.getProperty("SettingData", false);
    api::PropertySet stateKeys(2);
    stateKeys.add(api::Property(managed, api::Value(synced, managed.getType().getType())));
    stateKeys.add(api::Property(settingData, api::Value(aspect, settingData.getType().getType())));
    const api::InstanceRef defineState =
        defineStateClass.newInstance(sessionRef, stateKeys, api::PropertySet::EMPTY);
    replication::addOutput(session, parameters, replication::SERVICE_CLASS, MODIFY_REPLICA,
                           "SettingsState",
                           api::Value(defineState, api::Type::TYPE_REFERENCE));
    session.AddInstanceRefToInstIDMap(change, defineState->instanceName(), defineState);
    if (Session::getPersistOperation()) {
        session.cacheInstance(change, defineState, true, 1);
        session.flushCachedInstances(change);
    }
    session.AddInstanceRefToInstIDMap(change, NEWEST_DEFINE_STATE, defineState);

    const api::InstanceRef snapshotRecord = replication::makeSynchronization(
        change, session, replication::CLASS_QX_StorageSynchronized, system, synced,
        {{"SyncType", u16(7)}});
    session.appendSynchronization(change, snapshotRecord);
    return endModifyReplica(op == DEACTIVATE ? "DeleteSnapshot" : "RestoreSnapshot",
                            true);
}

}  // namespace

api::Value Instance::invokeMethodModifyReplicaSynchronization(CallStores& change,
                                                              api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodModifyReplicaSynchronization()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    const std::string systemName = systemNameOf(*this);

    const api::ClassDef* corvantaVolume = session.findClass(CORVANTA_VOLUME, true);
    replication::requireClass(session, replication::SERVICE_CLASS);
    const api::ClassDef& element =
        replication::requireClass(session, replication::CLASS_QX_StorageSynchronized);
    const api::ClassDef& group = replication::requireClass(session, GROUP_SYNCHRONIZATION);
    const api::ClassDef& synchronized =
        replication::requireClass(session, CLASS_NAME_CIM_Synchronized);

    // ---- inputs, all checked before anything changes
    uint16_t op = 0;
    if (const api::Parameter* given = parameters.find(PARAM_NAME_Operation)) {
        try {
            op = given->getValue().getUint16();
        } catch (const api::Exception&) {
            return invalid(MODIFY_REPLICA, "Operation is no uint16");
        }
    }
    const api::Parameter* synchronization = parameters.find("Synchronization");
    if (synchronization == nullptr || synchronization->getValue().isNull())
        return invalid(MODIFY_REPLICA, "no Synchronization");
    api::InstanceRef current =
        checkedSynchronization(session, synchronization->getValue(), synchronized);
    if (!current)
        return invalid(MODIFY_REPLICA, "Synchronization denotes no synchronization held here");
    api::InstanceRef pair;
    if (const api::Parameter* syncPair = parameters.find("SyncPair")) {
        api::Value::InstanceVector pairs;
        try {
            if (!syncPair->getValue().isNull())
                pairs = syncPair->getValue().getReferenceArray();
        } catch (const api::Exception&) {
            return invalid(MODIFY_REPLICA, "SyncPair is no reference array");
        }
        if (pairs.empty() || !pairs.front())
            return invalid(MODIFY_REPLICA, "SyncPair has no first element");
        pair = checkedSynchronization(session, api::Value(pairs.front(), api::Type::TYPE_REFERENCE),
                                      synchronized);
        if (!pair)
            return invalid(MODIFY_REPLICA, "SyncPair denotes no synchronization held here");
    }
    if (methodlog::debugging())
        replication::debug(__LINE__, "ModifyReplicaSynchronization operation " + std::to_string(op) + " on " +
                               current->instanceName());

    Modification modification(change, *this, sessionRef, session, parameters);

    // ---- the ends
    api::InstanceRef system;
    api::InstanceRef synced;
    const bool groupLevel = isA(current, &group);
    if (isA(current, &element)) {
        synced = endOf(current, "SyncedElement");
        system = endOf(current, "SystemElement");
    } else if (groupLevel) {
        try {
            for (auto end : {std::make_pair("SystemElement", &system),
                             std::make_pair("SyncedElement", &synced)}) {
                const api::InstanceRef replicationGroup = endOf(current, end.first);
                const Session::InstanceVector volumes = session.getStrVecRefMap(
                    replicationGroup->getProperty("InstanceID").getValue().getString() + "+cg");
                if (!volumes.empty())
                    *end.second = volumes.front();
            }
        } catch (const api::Exception& e) {
            replication::logCaught("invokeMethodModifyReplicaSynchronization",
                                    e);
        }
    }

    // ---- the pair's own record, and the operations on pairs
    if (!groupLevel && pair) {
        // A record's name holds its ends' names only in escaped form, so
        // the record of the pair's source is found by its ends.
        const std::string pairSource = nameOf(endOf(pair, "SystemElement"));
        api::InstanceRef found;
        for (const api::InstanceRef& record : session.synchronizationsCopy())
            if (nameOf(endOf(record, "SystemElement")) == pairSource ||
                nameOf(endOf(record, "SyncedElement")) == pairSource) {
                found = record;
                break;
            }
        // Without a record of the pair the given synchronization is the
        // current one.
        if (found)
            current = found;
        system = endOf(current, "SystemElement");
        synced = endOf(current, "SyncedElement");
        if (!system || !synced)
            return invalid(MODIFY_REPLICA, "the pair's record has no ends");
        if (op == ADD_SYNC_PAIR)
            return modification.addSyncPair(current, system, synced, pair);
        if (op == FAILOVER || op == FAILBACK || op == REVERSE_ROLES)
            return modification.failover(op, current, system, synced, corvantaVolume);
    }

    if ((synced && !isA(synced, corvantaVolume)) || op == DETACH || op == REMOVE_SYNC_PAIR)
        return modification.removeSynchronization(current);
    if (synced)
        return modification.snapshot(op, system, synced);
    return uint32Value(0);
}

api::Value Instance::invokeMethodModifyListSynchronization(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodModifyListSynchronization()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    Session& session = simulatedSession(getSession());
    const std::string systemName = systemNameOf(*this);
    const api::ClassDef& synchronized =
        replication::requireClass(session, CLASS_NAME_CIM_Synchronized);

    // Every element is checked before the first changes, so that a bad one
    // leaves the list as it was.
    const api::Parameter* given = parameters.find("Synchronization");
    if (given == nullptr || given->getValue().isNull()) {
        methodlog::error(__FILE__, __LINE__, std::string(MODIFY_LIST) + ": no Synchronization");
        return sint32Value(5);
    }
    std::vector<api::InstanceRef> records;
    try {
        for (const api::InstanceRef& ref : given->getValue().getReferenceArray()) {
            api::InstanceRef record =
                ref ? checkedSynchronization(session, api::Value(ref, api::Type::TYPE_REFERENCE),
                                             synchronized)
                    : api::InstanceRef();
            if (!record || record->getClass().findProperty("CopyState", false) == nullptr) {
                methodlog::error(__FILE__, __LINE__,
                                      std::string(MODIFY_LIST) +
                                          ": an element denotes no synchronization held here");
                return sint32Value(5);
            }
            records.push_back(record);
        }
    } catch (const api::Exception&) {
        methodlog::error(__FILE__, __LINE__,
                              std::string(MODIFY_LIST) + ": Synchronization is no reference array");
        return sint32Value(5);
    }

    bool completed = false;
    try {
        replication::requireClass(session, replication::SERVICE_CLASS);
        for (const api::InstanceRef& record : records) {
            replication::debug(__LINE__, "ModifyListSynchronization " +
                                                       record->instanceName());
            changeShared(change, session, record, [&change](api::Instance& shared) {
                change.set(shared, "CopyState", u16(7));
            });
        }
        replication::handOverToJob(change, *this, session, replication::TAG_CreateGroupReplica,
                                   replication::JobTexts(), replication::JobEntries(), parameters,
                                   replication::SERVICE_CLASS, MODIFY_LIST);
        completed = true;
    } catch (const api::Exception& e) {
        replication::logCaught("invokeMethodModifyListSynchronization", e);
    }
    if (replication::failsOnDemand(session,
                                      replication::failOnDemandKey(systemName, MODIFY_LIST)))
        return uint32Value(4);
    return completed ? sint32Value(0) : uint32Value(4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
