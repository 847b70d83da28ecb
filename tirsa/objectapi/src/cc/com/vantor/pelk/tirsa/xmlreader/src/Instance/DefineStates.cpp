// The replication service's change of a snapshot's define state: a target
// volume attached to the snapshot (8), a synchronization taken off the list
// (4); every accepted call starts a job. Inputs are checked before the job
// is made, so that a refused call leaves nothing behind.
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using masking::referenceAt;
using replication::registeredInstance;
using replication::sint32Value;

namespace {

const char METHOD[] = "ModifySettingsDefineState";
const uint16_t ATTACH_TARGET = 8;
const uint16_t REMOVE_SYNCHRONIZATION = 4;

api::Value refused(const std::string& why)
{
    methodlog::error(__FILE__, __LINE__, std::string(METHOD) + ": " + why);
    return sint32Value(5);
}

// The instance a reference input holds; null when it holds none or no
// reference.
api::InstanceRef referenceIn(const api::Parameter& parameter)
{
    if (parameter.getValue().isNull())
        return api::InstanceRef();
    try {
        return parameter.getValue().getReference();
    } catch (const api::Exception&) {
        return api::InstanceRef();
    }
}

// The session holds the instance: on the synchronization list or in the
// identifier map under its name.
bool held(const Session& session, const api::InstanceRef& instance)
{
    for (const api::InstanceRef& record : session.synchronizationsCopy())
        if (record.get() == instance.get())
            return true;
    return static_cast<bool>(registeredInstance(session, instance->instanceName()));
}

// The property's value on the instance; null when its class has no such
// property or the instance no value.
api::FoundProperty valueOf(const api::InstanceRef& instance, const char* property)
{
    if (instance->getClass().findProperty(property, false) == nullptr)
        return nullptr;
    return instance->findProperty(property);
}

int syncTypeOf(const api::InstanceRef& record)
{
    const api::FoundProperty p = valueOf(record, "SyncType");
    if (p == nullptr || p->getValue().isNull())
        return -1;
    return p->getValue().getUint16();
}

// The given synchronization when it is one, else the first snapshot
// record whose target is the define state's volume.
void removeFor(CallStores& change, Session& session, const api::InstanceRef& state, bool isSynchronization)
{
    const Session::InstanceVector records = session.synchronizationsCopy();
    api::InstanceRef chosen;
    if (isSynchronization) {
        for (const api::InstanceRef& record : records)
            if (record.get() == state.get()) {
                chosen = record;
                break;
            }
    } else {
        const std::string volume = referenceAt(state, "ManagedElement")->instanceName();
        for (const api::InstanceRef& record : records) {
            // The type is found first: finding it after SyncedElement may
            // let go of the state SyncedElement was found in.
            if (syncTypeOf(record) != 7)
                continue;
            const api::FoundProperty synced = valueOf(record, "SyncedElement");
            if (synced == nullptr || synced->getValue().isNull())
                continue;
            const api::InstanceRef target = synced->getValue().getReference();
            if (target && target->instanceName() == volume) {
                chosen = record;
                break;
            }
        }
    }
    if (chosen && session.removeSynchronization(change, chosen))
        replication::debug(__LINE__, std::string(METHOD) + " removed " + chosen->instanceName());
}

}  // namespace

api::Value Instance::invokeMethodModifySettingsDefineState(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodModifySettingsDefineState()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    Session& session = simulatedSession(getSession());
    const api::ClassDef& defineStateClass =
        replication::requireClass(session, "CIM_SettingsDefineState");
    const api::ClassDef& storageSynchronized =
        replication::requireClass(session, CLASS_NAME_CIM_StorageSynchronized);
    const api::ClassDef& element =
        replication::requireClass(session, replication::CLASS_QX_StorageSynchronized);
    const api::ClassDef& logicalElement = replication::requireClass(session, "CIM_LogicalElement");

    // ---- inputs, checked before the job
    const api::Parameter* settingsState = parameters.find("SettingsState");
    if (settingsState == nullptr)
        return refused("no SettingsState");
    const api::InstanceRef state = referenceIn(*settingsState);
    if (!state)
        return refused("SettingsState holds no instance");
    const bool isSynchronization = state->getClass().isA(storageSynchronized);
    if (!isSynchronization && !state->getClass().isA(defineStateClass))
        return refused("SettingsState is no define state or synchronization: " +
                       state->instanceName());
    if (!held(session, state))
        return refused("SettingsState is not held here: " + state->instanceName());
    api::InstanceRef target;
    if (state->getClass().isA(element)) {
        const api::FoundProperty synced = valueOf(state, "SyncedElement");
        if (synced != nullptr && !synced->getValue().isNull())
            target = synced->getValue().getReference();
    }
    if (const api::Parameter* given = parameters.find("TargetElement")) {
        target = referenceIn(*given);
        if (!target || !target->getClass().isA(logicalElement) || !held(session, target))
            return refused("TargetElement denotes no element held here");
    }
    uint16_t op = 0;
    if (const api::Parameter* given = parameters.find(PARAM_NAME_Operation)) {
        try {
            op = given->getValue().getUint16();
        } catch (const api::Exception&) {
            return refused("Operation is no uint16");
        }
    }
    if (op == ATTACH_TARGET && !target)
        return refused("no target to attach");

    try {
        const api::InstanceRef job = createJob(change, "CIM_SettingsDefineState");
        replication::debug(__LINE__, std::string(METHOD) + " started " + job->instanceName());
        replication::requireClass(session, CLASS_NAME_CIM_ReplicationService);
        if (op == ATTACH_TARGET) {
            const api::InstanceRef aspect = referenceAt(state, "SettingData");
            referenceAt(state, "ManagedElement");
            session.AddInstanceRefToJobVolRefMap(change, job->instanceName(), target->instanceName());
            session.InsertTostrVecRefMap(change,
                aspect->getProperty("InstanceID").getValue().getString() + "-safs", target);
        } else if (op == REMOVE_SYNCHRONIZATION) {
            removeFor(change, session, state, isSynchronization);
        }
        replication::addOutput(session, parameters, CLASS_NAME_CIM_ReplicationService, METHOD,
                               PARAM_NAME_Job, api::Value(job, api::Type::TYPE_REFERENCE));
    } catch (const api::Exception& e) {
        replication::logCaught("invokeMethodModifySettingsDefineState", e);
        return sint32Value(4);
    }
    return sint32Value(4096);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
