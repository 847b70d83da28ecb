// Group replicas of the replication service. CreateGroupReplica relates a
// source replication group to a target group, made and filled with a
// replica of each source member when the client names none, and pairs the
// members of the two groups; CreateGroupReplicaFromElementSynchronizations
// files given element synchronizations under a new group synchronization.
//
// The classes a call needs are looked up before anything is made, and the
// inputs are checked before the work, so that a bad input leaves no group
// or record behind.
#include <cstdint>
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace replication;

namespace {

const char CORV_SERVICE_CLASS[] = "Corv_ReplicationService";
const char GROUP_CLASS[] = "QX_ReplicationGroup";
const char GROUP_PAIR_CLASS[] = "QX_GroupSynchronized_RG_RG";
const char SYNCHRONIZED_CLASS[] = "CIM_Synchronized";
const char CREATE_GROUP_REPLICA[] = "CreateGroupReplica";
const char FROM_SYNCHRONIZATIONS[] = "CreateGroupReplicaFromElementSynchronizations";
// The key under which a group is found as a replica group of the array.
const char GROUP_OF_SYSTEM[] = "+Corv_StorageSystem-QX_ReplicationGroup";

// The reference in the parameter: an instance of the class that the
// session holds under its name. Null when the call did not give it.
api::InstanceRef knownReference(const Session& session, const api::ParameterSet& parameters,
                                const char* name, const api::ClassDef& type)
{
    const api::Value* value = given(parameters, name);
    if (value == nullptr)
        return api::InstanceRef();
    const api::InstanceRef ref = value->getReference();
    if (!ref)
        refuse(std::string("no instance in ") + name);
    if (!ref->getClass().isA(type))
        refuse(std::string(name) + " is no " + type.getName() + ": " + ref->instanceName());
    if (!registeredInstance(session, ref->instanceName()))
        refuse(std::string(name) + " is not known to the array: " + ref->instanceName());
    return ref;
}

api::InstanceRef keyedPair(const api::SessionRef& sessionRef, const api::ClassDef& type,
                           const char* firstName, const api::InstanceRef& first,
                           const char* secondName, const api::InstanceRef& second)
{
    const api::PropertyDef& a = requireProperty(type, firstName);
    const api::PropertyDef& b = requireProperty(type, secondName);
    api::PropertySet keys(2);
    keys.add(api::Property(a, api::Value(first, a.getType().getType())));
    keys.add(api::Property(b, api::Value(second, b.getType().getType())));
    return type.newInstance(sessionRef, keys, api::PropertySet::EMPTY);
}

bool sameInstance(const api::InstanceRef& a, const api::InstanceRef& b)
{
    return a && b && a->instanceName() == b->instanceName();
}

// One CreateGroupReplica call after its forced-failure test.
class GroupReplica {
public:
    GroupReplica(CallStores& change, Instance& service, Session& session, const api::SessionRef& sessionRef,
                 const std::string& systemName, const api::ClassDef& groupClass,
                 const api::ClassDef& groupPairClass, const api::ClassDef& pairClass)
        : change(change), service(service), session(session), sessionRef(sessionRef), systemName(systemName),
          groupClass(groupClass), groupPairClass(groupPairClass), pairClass(pairClass)
    {
    }

    void readInputs(const api::ParameterSet& parameters)
    {
        source = knownReference(session, parameters, "SourceGroup", groupClass);
        target = knownReference(session, parameters, "TargetGroup", groupClass);
        if (const api::Value* value = given(parameters, "Mode"))
            mode = value->getUint16();
        if (const api::Value* value = given(parameters, "ConnectivityCollection")) {
            collection = value->getReference();
            if (!collection)
                refuse("no instance in ConnectivityCollection");
            collectionId = idOf(collection);
            debug(__LINE__, "CreateGroupReplica collection " + collection->instanceName());
        }
    }

    void makeTargetGroup()
    {
        const std::string time = microsText();
        const std::string plus = Session::sharedText(Session::PLUS);
        const std::string id = Session::isSmis80version()
                                   ? Instance::split(systemName, plus, 1) + "+VANTOR_SMI_RG" + time
                                   : time + plus + "1" + plus + systemName;
        api::PropertySet keys(1);
        keys.add(api::Property(requireProperty(groupClass, "InstanceID"), stringValue(id)));
        target = Instance::NewInstance(sessionRef, groupClass, keys, keys);
        change.set(target, "ElementName", stringValue("VANTOR_SMI_RG" + time));
        target->assurePopulated();
        session.AddInstanceRefToInstIDMap(change, target->instanceName(), target);
        persist(change, session, target);
        madeTarget = true;
        debug(__LINE__, "CreateGroupReplica target group " + target->instanceName());
    }

    // A replica of each source member, one at a time, each job ended at
    // once, its target put into the target group's list.
    void replicateMembers(const api::ParameterDef& sourceElement)
    {
        const std::string s = source->instanceName();
        // A group in remote replication is replicated from its remote list,
        // which its later members join too, so that the pairing below finds
        // a target for every one of them.
        Session::InstanceVector members = session.getStrVecRefMap(s + "+lomarvols");
        remote = !members.empty();
        if (!remote)
            members = session.getStrVecRefMap(idOf(source) + "+cg");
        const std::string t = target->instanceName();
        for (const api::InstanceRef& member : members) {
            api::ParameterSet replica;
            replica.add(api::Parameter(sourceElement, referenceValue(member)));
            service.invokeMethodCreateElementReplica(change, replica);
            const api::Parameter* job = replica.find(Instance::PARAM_NAME_Job);
            const api::InstanceRef jobRef = job ? job->getValue().getReference() : api::InstanceRef();
            if (!jobRef) {
                methodlog::error(__FILE__, __LINE__,
                                 "CreateGroupReplica: no replica job for " + member->instanceName());
                continue;
            }
            // Its target is made now, inside this call, to go in the group.
            if (const api::InstanceRef memberJob = session.GetInstanceRefFromInstIDMap(jobRef->instanceName()))
                session.endJob(change, memberJob);
            const api::InstanceRef made = session.GetInstanceRefFromVoltoVolRefMap(member);
            if (!made) {
                methodlog::error(__FILE__, __LINE__,
                                 "CreateGroupReplica: the replica job of " +
                                     member->instanceName() + " made no target yet");
                continue;
            }
            debug(__LINE__, "CreateGroupReplica target " + made->instanceName() + " of " +
                                member->instanceName());
            session.InsertTostrVecRefMap(change, remote ? t + "+lomarvols" : idOf(target) + "+cg", made);
        }
    }

    api::InstanceRef relateGroups()
    {
        api::PropertySet keys(2);
        const api::PropertyDef& system = requireProperty(groupPairClass, "SystemElement");
        const api::PropertyDef& synced = requireProperty(groupPairClass, "SyncedElement");
        keys.add(api::Property(system, api::Value(source, system.getType().getType())));
        keys.add(api::Property(synced, api::Value(target, synced.getType().getType())));
        const api::InstanceRef record = Instance::NewInstance(sessionRef, groupPairClass, keys, keys);
        change.set(record, "CopyState", u16(4));
        change.set(record, "SyncType", u16(7));
        change.set(record, "VantorCopyStateDesc", stringValue("ACTIVE"));
        record->assurePopulated();
        session.AddInstanceRefToInstIDMap(change, target->instanceName() + GROUP_OF_SYSTEM, target);
        session.AddInstanceRefToInstIDMap(change, record->instanceName(), record);
        session.InsertTostrVecRefMap(change, source->instanceName() + "+RG", record);
        persist(change, session, record);
        return record;
    }

    // The pairs of the two groups' remote member lists: a target the call
    // made goes with the source it was made for, the members of a target
    // group made elsewhere position by position.
    std::vector<std::pair<api::InstanceRef, api::InstanceRef>> pairs()
    {
        const Session::InstanceVector targets =
            session.getStrVecRefMap(target->instanceName() + "+lomarvols");
        const Session::InstanceVector sources =
            session.getStrVecRefMap(source->instanceName() + "+lomarvols");
        debug(__LINE__, "CreateGroupReplica remote members " + std::to_string(sources.size()) +
                            " to " + std::to_string(targets.size()));
        std::vector<std::pair<api::InstanceRef, api::InstanceRef>> out;
        if (sources.size() != targets.size())
            return out;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (!madeTarget) {
                out.emplace_back(sources[i], targets[i]);
                continue;
            }
            const api::InstanceRef made = session.GetInstanceRefFromVoltoVolRefMap(sources[i]);
            bool listed = false;
            for (const api::InstanceRef& t : targets)
                listed = listed || sameInstance(t, made);
            if (listed)
                out.emplace_back(sources[i], made);
            else
                methodlog::error(__FILE__, __LINE__,
                                 "CreateGroupReplica: no target of " + sources[i]->instanceName() +
                                     " in the target group");
        }
        return out;
    }

    void pair(const api::InstanceRef& record, const api::InstanceRef& src,
              const api::InstanceRef& tgt)
    {
        if (collection) {
            session.InsertTostrVecRefMap(change, collectionId + "+cg", src);
            session.InsertTostrVecRefMap(change, src->instanceName() + "+RG", collection);
            const api::InstanceRef tg = record->getProperty("SyncedElement").getValue().getReference();
            const api::InstanceRef sg = record->getProperty("SystemElement").getValue().getReference();
            session.InsertTostrVecRefMap(change, idOf(tg) + "+cg", tgt);
            session.InsertTostrVecRefMap(change, idOf(sg) + "+cg", src);
        }
        const api::InstanceRef e = makeSynchronization(change,
            session, pairClass.getName(), src, tgt,
            {{"ReplicaType", u16(2)}, {"SyncState", u16(6)}, {"CopyType", u16(3)},
             {"PercentSynced", u16(100)}, {"CopyState", u16(3)}, {"VantorCopyState", u32(3)},
             {"SyncType", u16(6)}, {"VantorCopyStateDesc", stringValue("ACTIVE")},
             {"Mode", u16(mode)}});
        registerSynchronization(change, session, e, src, tgt);
    }

    CallStores& change;
    Instance& service;
    Session& session;
    const api::SessionRef& sessionRef;
    const std::string systemName;
    const api::ClassDef& groupClass;
    const api::ClassDef& groupPairClass;
    const api::ClassDef& pairClass;
    api::InstanceRef source;
    api::InstanceRef target;
    api::InstanceRef collection;
    std::string collectionId;
    uint16_t mode = 3;
    bool madeTarget = false;
    bool remote = false;
};

}  // namespace

api::Value Instance::invokeMethodCreateGroupReplica(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateGroupReplica()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    // Every list and record of the call hangs on the source group.
    if (given(parameters, "SourceGroup") == nullptr) {
        methodlog::error(__FILE__, __LINE__, "CreateGroupReplica: no SourceGroup");
        return sint32Value(5);
    }
    const api::ClassDef& serviceClass = requireClass(session, SERVICE_CLASS);
    GroupReplica call(change, *this, session, sessionRef,
                      getProperty(PARAM_NAME_SystemName).getValue().getString(),
                      requireClass(session, GROUP_CLASS), requireClass(session, GROUP_PAIR_CLASS),
                      requireClass(session, CLASS_QX_StorageSynchronized));

    // Looked up first, so that a schema without them leaves no job behind.
    const api::MethodDef& outputs = serviceClass.getMethod(CREATE_GROUP_REPLICA, false);
    const api::ParameterDef& jobDef = outputs.getParameter(PARAM_NAME_Job);
    const api::ParameterDef& synchronizationDef = outputs.getParameter("Synchronization");
    const api::ParameterDef& sourceElement =
        serviceClass.getMethod(METH_NAME_CreateElementReplica, false)
            .getParameter(PARAM_NAME_SourceElement);

    const api::InstanceRef job = createJob(change, CREATE_GROUP_REPLICA);
    const std::string failKey = call.systemName + "+" + CREATE_GROUP_REPLICA;
    if (failsOnDemand(session, failKey)) {
        change.set(job, "ErrorDescription", stringValue("failOnDemand"));
        job->assurePopulated();
        persist(change, session, job);
        throw api::Exception(0, api::ERROR_CLASS_UNSUPPORTED_OPERATION,
                             api::ERROR_FAMILY_NOT_SUPPORTED, 0, 0,
                             std::string(CREATE_GROUP_REPLICA) + "(fail on demand)");
    }

    try {
        call.readInputs(parameters);
        const std::string j = job->instanceName();
        if (!call.target)
            call.makeTargetGroup();
        session.AddInstanceRefToJobVolRefMap(change, j, call.source->instanceName());
        session.AddInstanceRefToInstIDMap(change, call.source->instanceName() + GROUP_OF_SYSTEM,
                                          call.source);
        if (call.madeTarget)
            call.replicateMembers(sourceElement);
        session.AddInstanceRefToJobVolRefMap(change, j, call.target->instanceName());

        const api::InstanceRef record = call.relateGroups();
        for (const auto& members : call.pairs())
            call.pair(record, members.first, members.second);

        parameters.add(api::Parameter(jobDef, referenceValue(job)));
        parameters.add(api::Parameter(synchronizationDef, referenceValue(record)));
    } catch (const api::Exception& e) {
        logCaught("invokeMethodCreateGroupReplica", e);
        return sint32Value(4);
    }
    return sint32Value(0);
}

api::Value Instance::invokeMethodCreateGroupReplicaFromElementSynchronizations(
    CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateGroupReplicaFromElementSynchronizations()", CLASS_NAME,
                     NAMESPACE_NAME, __LINE__);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    const std::string systemName = getProperty(PARAM_NAME_SystemName).getValue().getString();
    const api::ClassDef& groupClass = requireClass(session, GROUP_CLASS);
    const api::ClassDef& groupPairClass = requireClass(session, GROUP_PAIR_CLASS);
    const api::ClassDef& synchronized = requireClass(session, SYNCHRONIZED_CLASS);
    const api::ParameterDef& outputDef = requireClass(session, CORV_SERVICE_CLASS)
                                             .getMethod(FROM_SYNCHRONIZATIONS, false)
                                             .getParameter("GroupSynchronization");

    api::InstanceRef source;
    api::InstanceRef target;
    api::Value::InstanceVector synchronizations;
    try {
        source = knownReference(session, parameters, "SourceGroup", groupClass);
        target = knownReference(session, parameters, "TargetGroup", groupClass);
        synchronizations = membersOf(parameters, "ElementSynchronizations");
        for (const api::InstanceRef& s : synchronizations) {
            if (!s->getClass().isA(synchronized))
                refuse("ElementSynchronizations holds no synchronization: " + s->instanceName());
            if (!registeredInstance(session, s->instanceName()))
                refuse("ElementSynchronizations holds an unknown synchronization: " +
                       s->instanceName());
        }
    } catch (const api::Exception& e) {
        logCaught("invokeMethodCreateGroupReplicaFromElementSynchronizations", e);
        return sint32Value(5);
    }

    const api::InstanceRef record =
        keyedPair(sessionRef, groupPairClass, "SystemElement", source, "SyncedElement", target);
    const std::string key = record->instanceName() + "+RG";
    for (const api::InstanceRef& s : synchronizations)
        session.InsertTostrVecRefMap(change, key, s);
    parameters.add(api::Parameter(outputDef, referenceValue(record)));
    failOnDemand(session, systemName + "+" + FROM_SYNCHRONIZATIONS, FROM_SYNCHRONIZATIONS);
    return sint32Value(0);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
