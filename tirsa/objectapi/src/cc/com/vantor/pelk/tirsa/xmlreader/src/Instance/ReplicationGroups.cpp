// Remote-replication groups of the replication service. CreateGroup makes
// a named group of volumes, lists it with its members both ways and relates
// its first two members; DeleteGroup forgets a group and its lists and
// answers with a job after the array's unexport wait.
//
// Inputs are read and checked before anything is made, so that a call
// with an input it cannot use answers its failure code and leaves nothing
// behind; the classes a call needs are looked up before that and a missing
// one is raised.
#include <cstdint>
#include <set>
#include <string>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace replication;

namespace {

typedef com::vantor::pelk::bexl::mt::MutexHolder<com::vantor::pelk::bexl::mt::MutexOps> Hold;

const char GROUP_CLASS[] = "QX_ReplicationGroup";
const char VOLUME_CLASS[] = "CIM_StorageVolume";
// DeleteGroup's Job is defined by the controller configuration service.
const char JOB_DEFINER[] = "Corv_ControllerConfigurationService";
const char REPLICATION_GROUP[] = "ReplicationGroup";
const char DEFAULT_NAME[] = "VANTOR_SMI_RG";

struct GroupIdentity {
    std::string instanceId;
    std::string elementName;
};

GroupIdentity identify(const std::string& groupName, const std::string& systemName,
                       const std::string& time)
{
    const std::string plus = Session::sharedText(Session::PLUS);
    const std::string serial = Instance::split(systemName, plus, 1);
    const std::string generated = DEFAULT_NAME + time;
    if (groupName.find("VOSTREL") != std::string::npos)
        return {serial + "+" + generated, groupName};
    if (!groupName.empty())
        return {serial + "+" + groupName, groupName};
    if (Session::isSmis80version())
        return {serial + "+" + generated, generated};
    return {time + plus + "1" + plus + systemName, generated};
}

// The volumes of Members in order; every one a volume the session holds.
api::Value::InstanceVector volumesOf(const Session& session, const api::Value& value,
                                     const api::ClassDef& volume)
{
    api::Value::InstanceVector members;
    if (value.isNull())
        return members;
    members = value.getReferenceArray();
    for (const api::InstanceRef& member : members) {
        if (!member)
            refuse("null element of Members");
        if (!member->getClass().isA(volume))
            refuse("Members holds no volume: " + member->instanceName());
        if (!session.findInstance(member->instanceName(), api::PropertySet::EMPTY))
            refuse("Members holds an unknown volume: " + member->instanceName());
    }
    return members;
}

// The values of the record that relates a group's first member to its
// second, in their order.
Settings firstPairSettings()
{
    return {{"ReplicaType", u16(2)},   {"SyncState", u16(6)}, {"CopyType", u16(3)},
            {"PercentSynced", u16(100)}, {"CopyState", u16(3)}, {"VantorCopyState", u32(3)},
            {"SyncType", u16(6)},      {"VantorCopyStateDesc", stringValue("ACTIVE")}};
}

// Every volume a list of the group names as its member.
std::vector<api::InstanceRef> membersOfGroup(Session& session, const std::string& name,
                                             const std::string& id)
{
    std::vector<api::InstanceRef> members;
    std::set<std::string> seen;
    for (const std::string& key : {name + "-volume", name + "+lomarvols", id + "+cg"})
        for (const api::InstanceRef& member : session.getStrVecRefMap(key))
            if (member && seen.insert(member->instanceName()).second)
                members.push_back(member);
    return members;
}

// The group leaves the map, its lists and its members' lists; the volumes
// and the record of its first pair stay.
void forgetGroup(CallStores& change, Session& session, const api::ClassDef& groupClass,
                 const api::Value& value)
{
    const api::InstanceRef group = value.getReference();
    if (!group)
        refuse("no instance in ReplicationGroup");
    if (!group->getClass().isA(groupClass))
        refuse("ReplicationGroup is no QX_ReplicationGroup: " + group->instanceName());
    const std::string name = group->instanceName();
    const api::InstanceRef known = registeredInstance(session, name);
    if (!known)
        refuse("ReplicationGroup is no group of the array: " + name);
    const std::string id = idOf(known);
    const std::vector<api::InstanceRef> members = membersOfGroup(session, name, id);

    session.RemoveInstanceRefToInstIDMap(change, name);
    for (const api::InstanceRef& member : members)
        session.RemoveItemstrVecRefMap(change, member->instanceName() + "+RG", "InstanceID", id);
    session.RemovestrVecRefMap(change, name + "-volume");
    session.RemovestrVecRefMap(change, name + "+lomarvols");
    session.RemovestrVecRefMap(change, id + "+cg");
    debug(__LINE__, "deleted group " + name + " of " + std::to_string(members.size()) +
                        " members");
    if (Session::getPersistOperation()) {
        session.uncacheInstance(change, known);
        session.flushCachedInstances(change);
    }
}

}  // namespace

api::Value Instance::invokeMethodCreateLomarGroup(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateLomarGroup()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    debug(__LINE__, "CreateGroup parameters " + std::to_string(parameters.size()));
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);

    const api::Value* nameValue = given(parameters, PARAM_NAME_GroupName);
    const api::Value* membersValue = given(parameters, PARAM_NAME_Members);
    const bool named = nameValue != nullptr;
    const bool withMembers = membersValue != nullptr && !membersValue->isNull() &&
                             !(membersValue->isArray() && membersValue->getArray().empty());
    // Such a group would be entered nowhere and be lost at once.
    if (!named && !withMembers) {
        methodlog::error(__FILE__, __LINE__, "CreateGroup: neither GroupName nor Members");
        return sint32Value(5);
    }

    const std::string systemName = systemNameOf(*this);
    const std::string failKey = systemName + "+" + METH_NAME_CreateGroup;
    // Looked up first, so that a schema without it leaves no group behind.
    const api::ParameterDef& outputDef = requireClass(session, SERVICE_CLASS)
                                             .getMethod(METH_NAME_CreateGroup, false)
                                             .getParameter(REPLICATION_GROUP);
    const api::ClassDef& groupClass = requireClass(session, GROUP_CLASS);
    const api::ClassDef& pairClass = requireClass(session, CLASS_QX_StorageSynchronized);
    const api::ClassDef& volumeClass = requireClass(session, VOLUME_CLASS);

    bool completed = true;
    try {
        // The output could not be added after the group was made.
        if (parameters.contains(REPLICATION_GROUP))
            refuse("ReplicationGroup given to CreateGroup");
        std::string groupName;
        if (named && !nameValue->isNull())
            groupName = nameValue->getString();
        const api::Value::InstanceVector members =
            withMembers ? volumesOf(session, *membersValue, volumeClass)
                        : api::Value::InstanceVector();

        const GroupIdentity identity = identify(groupName, systemName, microsText());
        debug(__LINE__, "CreateGroup InstanceID " + identity.instanceId);
        api::PropertySet keys(1);
        keys.add(api::Property(requireProperty(groupClass, "InstanceID"),
                               api::Value(identity.instanceId, api::Type::TYPE_STRING)));
        const api::InstanceRef group = NewInstance(sessionRef, groupClass, keys, keys);
        change.set(group, "ElementName", api::Value(identity.elementName, api::Type::TYPE_STRING));
        group->assurePopulated();
        const std::string g = group->instanceName();

        const api::Value output = referenceValue(group);
        if (named) {
            session.AddInstanceRefToInstIDMap(change, g, group);
            persist(change, session, group);
            // The group stays registered; its members are not taken in.
            if (failsOnDemand(session, failKey))
                return sint32Value(4);
            parameters.add(api::Parameter(outputDef, output));
        }
        for (const api::InstanceRef& member : members) {
            Hold hold(mutex20->acquire());
            session.InsertTostrVecRefMap(change, g + "-volume", member);
            session.AddInstanceRefToInstIDMap(change, g, group);
            session.InsertTostrVecRefMap(change, member->instanceName() + "+RG", group);
            if (!parameters.contains(REPLICATION_GROUP))
                parameters.add(api::Parameter(outputDef, output));
            session.InsertTostrVecRefMap(change, g + "+lomarvols", member);
        }
        debug(__LINE__, "CreateGroup members " + std::to_string(members.size()));

        if (members.size() > 1) {
            // Entered under its name only: the pair key stays the replicas'.
            const api::InstanceRef record = makeSynchronization(change,
                session, pairClass.getName(), members[0], members[1], firstPairSettings());
            session.AddInstanceRefToInstIDMap(change, record->instanceName(), record);
            session.appendSynchronization(change, record);
        }
    } catch (const api::Exception& e) {
        logCaught("invokeMethodCreateLomarGroup", e);
        completed = false;
    }
    if (failsOnDemand(session, failKey))
        return sint32Value(4);
    return sint32Value(completed ? 0 : 4);
}

api::Value Instance::invokeMethodDeleteLomarGroup(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodDeleteLomarGroup()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    debug(__LINE__, "DeleteGroup parameters " + std::to_string(parameters.size()));
    const std::string systemName = systemNameOf(*this);
    Session& session = simulatedSession(getSession());
    const api::ClassDef& groupClass = requireClass(session, GROUP_CLASS);
    // Looked up first, so that a schema without it leaves no job behind.
    const api::ParameterDef& jobDef = requireClass(session, JOB_DEFINER)
                                          .getMethod(METH_NAME_DeleteGroup, false)
                                          .getParameter(PARAM_NAME_Job);

    bool completed = true;
    // The deletion reaches the disk once, when the call's change ends: a
    // provider that dies in the wait leaves the group whole there, to be
    // deleted again.
    try {
        if (const api::Value* group = given(parameters, REPLICATION_GROUP))
            forgetGroup(change, session, groupClass, *group);
    } catch (const api::Exception& e) {
        logCaught("invokeMethodDeleteLomarGroup", e);
        completed = false;
    }

    // A call that deleted nothing it was given gets no job to wait for.
    api::InstanceRef job;
    if (completed) {
        job = createJob(change, METH_NAME_DeleteGroup);
        parameters.add(api::Parameter(jobDef, referenceValue(job)));
        // A quarter of the unexport delay, once the call's change has ended.
        change.waitAfterwards(Session::getCorvUnExportDelay() * 1000000 / 4000);
    }

    const std::string failKey = systemName + "+" + METH_NAME_DeleteGroup;
    if (failsOnDemand(session, failKey)) {
        if (job) {
            change.set(job, "ErrorDescription",
                             api::Value(systemName + "failOnDemand " + METH_NAME_DeleteGroup,
                                        api::Type::TYPE_STRING));
            job->assurePopulated();
            persist(change, session, job);
        }
        failedOnDemand(METH_NAME_DeleteGroup);
    }
    return sint32Value(completed ? 0 : 4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
