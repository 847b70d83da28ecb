// AddMembers, RemoveMembers and VantorMoveMembers of masking and replication
// groups. The classes of the group and of each member decide what a member
// does; a member that fits no case is passed over. Every call makes a job
// and answers 4096, the change being complete when it returns; work that a
// failure cut short stays done and the answer is 4.
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace masking;

namespace {

const char REPLICATION_SERVICE[] = "VANTOR_ReplicationService";
const char MOVE_MEMBERS[] = "VantorMoveMembers";
const char GROUP_MASKING_SERVICE[] = "Corv_GroupMaskingMappingService";

void debug(int line, const std::string& text)
{
    methodlog::debug(__FILE__, static_cast<unsigned>(line), text);
}

// The classes the member cases test against.
struct MemberClasses {
    explicit MemberClasses(const Session& session)
        : volume(requireClass(session, "Corv_StorageVolume")),
          deviceGroup(requireClass(session, "QX_DeviceMaskingGroup")),
          initiatorGroup(requireClass(session, "QX_InitiatorMaskingGroup")),
          hardwareId(requireClass(session, "QX_StorageHardwareID")),
          targetGroup(requireClass(session, "QX_TargetMaskingGroup")),
          endpoint(requireClass(session, TARGET_PORT_CLASS))
    {
    }
    const api::ClassDef& volume;
    const api::ClassDef& deviceGroup;
    const api::ClassDef& initiatorGroup;
    const api::ClassDef& hardwareId;
    const api::ClassDef& targetGroup;
    const api::ClassDef& endpoint;
};

// Drops the list once nothing is left in it.
void dropWhenEmpty(CallStores& change, Session& session, const std::string& key)
{
    if (session.getStrVecRefMap(key).empty())
        session.RemovestrVecRefMap(change, key);
}

void addMasking(CallStores& change, Session& session, const MemberClasses& classes,
                const std::string& systemName,
                const api::InstanceRef& group, const api::Value::InstanceVector& members)
{
    const std::string g = idOf(group);
    const Session::InstanceVector views = session.getStrVecRefMap(g + "-groupToView");
    if (methodlog::debugging())
        debug(__LINE__, "associate views to group " + g + " " + std::to_string(views.size()));
    const std::string plus = Session::sharedText(Session::PLUS);
    for (const api::InstanceRef& member : members) {
        if (isA(group, classes.initiatorGroup) && isA(member, classes.hardwareId)) {
            const std::string s = idOf(member);
            Instance::identifyMember(change, *member);
            session.InsertTostrVecRefMap(change, g + "-iwwn", member);
            session.InsertTostrVecRefMap(change, systemName + "-iwwn", member);
            session.InsertTostrVecRefMap(change, s + "-wwnToGroup", group);
            if (methodlog::debugging())
                debug(__LINE__, "save hid to group " + s + " " + g);
        } else if (isA(group, classes.targetGroup) && isA(member, classes.endpoint)) {
            session.InsertTostrVecRefMap(change, g + "-twwn", member);
            for (const api::InstanceRef& view : views)
                session.InsertTostrVecRefMap(change, text(view, "DeviceID") + "-twwn", member);
        } else if (isA(group, classes.initiatorGroup) && isA(member, classes.initiatorGroup)) {
            session.InsertTostrVecRefMap(change, g + "-Igroup", member);
            const std::string c = idOf(member);
            if (methodlog::debugging())
                debug(__LINE__, "add child IG name " + c);
            session.InsertTostrVecRefMap(change, c + "-pgroup", group);
            if (methodlog::debugging())
                for (const api::InstanceRef& view : views)
                    debug(__LINE__, "group associated to view name " + text(view, "DeviceID"));
        } else if (isA(group, classes.deviceGroup)) {
            if (isA(member, classes.volume)) {
                if (methodlog::debugging())
                    debug(__LINE__, "volume name " +
                                        member->getProperty("ElementName").getValue().toString());
                session.InsertTostrVecRefMap(change, g + "-volume", member);
            } else if (isA(member, classes.deviceGroup)) {
                session.InsertTostrVecRefMap(change, g + "-group", member);
                const std::string c = idOf(member);
                const std::string elementName = c.find(systemName) != std::string::npos
                                                    ? Instance::split(c, plus, 2)
                                                    : systemName + plus + c;
                // A child keeps the name it was made with; its id may hold
                // more separators than a name's last part.
                if (textOrEmpty(member, "ElementName").empty()) {
                    change.set(member, "ElementName", stringValue(elementName));
                    member->assurePopulated();
                }
                session.InsertTostrVecRefMap(change, c + "-pgroup", group);
            }
        }
    }
}

void removeMasking(CallStores& change, Session& session, const MemberClasses& classes,
                   const std::string& systemName,
                   const api::InstanceRef& group, const api::Value::InstanceVector& members)
{
    const std::string k = groupKey(idOf(group), systemName);
    for (const api::InstanceRef& member : members) {
        if (isA(member, classes.volume)) {
            session.RemoveItemstrVecRefMap(change, k + "-volume", "DeviceID", text(member, "DeviceID"));
            dropWhenEmpty(change, session, k + "-volume");
        } else if (isA(group, classes.initiatorGroup) && isA(member, classes.hardwareId)) {
            const std::string s = idOf(member);
            session.RemoveItemstrVecRefMap(change, k + "-iwwn", "InstanceID", s);
            session.RemoveItemstrVecRefMap(change, s + "-wwnToGroup", "InstanceID", k);
        } else if (isA(group, classes.targetGroup) && isA(member, classes.endpoint)) {
            const std::string n = text(member, "Name");
            session.RemoveItemstrVecRefMap(change, k + "-twwn", "Name", n);
            for (const api::InstanceRef& view : session.getStrVecRefMap(k + "-groupToView")) {
                const std::string d = text(view, "DeviceID");
                if (methodlog::debugging())
                    debug(__LINE__, "remove view to twwn " + d + " " + n);
                session.RemoveItemstrVecRefMap(change, d + "-twwn", "Name", n);
            }
        } else if (isA(group, classes.initiatorGroup) && isA(member, classes.initiatorGroup)) {
            const std::string c = idOf(member);
            session.RemoveItemstrVecRefMap(change, k + "-Igroup", "InstanceID", c);
            if (methodlog::debugging())
                debug(__LINE__, "remove child IG refs " + c);
            // The parent's own identifiers go with the child.
            session.RemovestrVecRefMap(change, k + "-iwwn");
            session.RemoveItemstrVecRefMap(change, c + "-pgroup", "InstanceID", k);
        } else {
            const std::string c = idOf(member);
            if (methodlog::debugging())
                debug(__LINE__, "remove member " + c);
            session.RemoveItemstrVecRefMap(change, k + "-group", "InstanceID", c);
            session.RemoveItemstrVecRefMap(change, c + "-pgroup", "InstanceID", k);
        }
    }
}

// A group that remote-replication group creation gave members keeps them
// in its "-volume" and "+lomarvols" lists, and its replica replicates that
// remote list: a member added later goes there too, or the group's lists
// would disagree on who its members are.
bool inRemoteReplication(Session& session, const api::InstanceRef& group)
{
    return !session.getStrVecRefMap(group->instanceName() + "+lomarvols").empty();
}

void addReplication(CallStores& change, Session& session, const api::ClassDef& volume,
                    const api::InstanceRef& group, const api::Value::InstanceVector& members)
{
    const std::string r = idOf(group);
    const bool remote = inRemoteReplication(session, group);
    for (const api::InstanceRef& member : members) {
        if (!isA(member, volume))
            continue;
        session.InsertTostrVecRefMap(change, r + "+cg", member);
        session.InsertTostrVecRefMap(change, member->instanceName() + "+RG", group);
        if (remote) {
            session.InsertTostrVecRefMap(change, group->instanceName() + "-volume", member);
            session.InsertTostrVecRefMap(change, group->instanceName() + "+lomarvols", member);
        }
    }
}

void removeReplication(CallStores& change, Session& session, const api::ClassDef& volume,
                       const api::InstanceRef& group, const api::Value::InstanceVector& members)
{
    const std::string r = idOf(group);
    for (const api::InstanceRef& member : members) {
        if (!isA(member, volume))
            continue;
        session.RemoveItemstrVecRefMap(change, r + "+cg", "DeviceID", text(member, "DeviceID"));
        session.RemoveItemstrVecRefMap(change, member->instanceName() + "+RG", "InstanceID", r);
        session.RemoveItemstrVecRefMap(change, group->instanceName() + "-volume", "DeviceID",
                                       text(member, "DeviceID"));
        session.RemoveItemstrVecRefMap(change, group->instanceName() + "+lomarvols", "DeviceID",
                                       text(member, "DeviceID"));
    }
}

// The standard's group masking service names the group a job changed
// (through the job's affected element); the controller configuration
// service's jobs lead to nothing.
void leadToGroup(CallStores& change, Session& session, const api::Instance& service,
                 const api::InstanceRef& job,
                 const api::InstanceRef& group)
{
    const api::ClassDef* standard = session.findClass(GROUP_MASKING_SERVICE, true);
    if (standard != nullptr && service.getClass().isA(*standard))
        session.AddInstanceRefToJobVolRefMap(change, job->instanceName(), group->instanceName());
}

}  // namespace

api::Value Instance::invokeMethodAddMembers(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodAddMembers()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string systemName = getProperty(PARAM_NAME_SystemName).getValue().getString();
    Session& session = simulatedSession(getSession());
    const MemberClasses classes(session);
    refuseWhileBeingDeleted(session, parameters, PARAM_NAME_Members);
    bool completed = true;
    try {
        const api::InstanceRef job = createJob(change, METH_NAME_AddMembers);
        const api::Value::InstanceVector members = membersOf(parameters, PARAM_NAME_Members);
        if (const api::Parameter* masking = parameters.find("MaskingGroup")) {
            addMasking(change, session, classes, systemName, referenceOf(*masking), members);
            leadToGroup(change, session, *this, job, referenceOf(*masking));
            addOutput(session, parameters, CLASS_NAME_Corv_ControllerConfigurationService,
                      METH_NAME_AddMembers, PARAM_NAME_Job, referenceValue(job));
        } else if (const api::Parameter* replication = parameters.find("ReplicationGroup")) {
            addReplication(change, session, classes.volume, referenceOf(*replication), members);
            addOutput(session, parameters, REPLICATION_SERVICE, METH_NAME_AddMembers,
                      PARAM_NAME_Job, referenceValue(job));
        }
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "invokeMethodAddMembers: ", e);
        completed = false;
    }
    failOnDemand(session, systemName + "+" + METH_NAME_AddMembers, METH_NAME_AddMembers);
    return sint32Value(completed ? 4096 : 4);
}

api::Value Instance::invokeMethodRemoveMembers(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodRemoveMembers()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string systemName = getProperty(PARAM_NAME_SystemName).getValue().getString();
    Session& session = simulatedSession(getSession());
    const MemberClasses classes(session);
    bool completed = true;
    try {
        const api::InstanceRef job = createJob(change, METH_NAME_RemoveMembers);
        const api::Value::InstanceVector members = membersOf(parameters, PARAM_NAME_Members);
        if (const api::Parameter* masking = parameters.find("MaskingGroup")) {
            removeMasking(change, session, classes, systemName, referenceOf(*masking), members);
            leadToGroup(change, session, *this, job, referenceOf(*masking));
            addOutput(session, parameters, CLASS_NAME_Corv_ControllerConfigurationService,
                      METH_NAME_RemoveMembers, PARAM_NAME_Job, referenceValue(job));
        } else if (const api::Parameter* replication = parameters.find("ReplicationGroup")) {
            removeReplication(change, session, classes.volume, referenceOf(*replication), members);
            // The replication service defines the output of AddMembers only.
            addOutput(session, parameters, REPLICATION_SERVICE, METH_NAME_AddMembers,
                      PARAM_NAME_Job, referenceValue(job));
        }
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "invokeMethodRemoveMembers: ", e);
        completed = false;
    }
    failOnDemand(session, systemName + "+" + METH_NAME_RemoveMembers, METH_NAME_RemoveMembers);
    return sint32Value(completed ? 4096 : 4);
}

api::Value Instance::invokeMethodVantorMoveMembers(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodVantorMoveMembers()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string systemName = getProperty(PARAM_NAME_SystemName).getValue().getString();
    Session& session = simulatedSession(getSession());
    const api::ClassDef& volume = requireClass(session, "Corv_StorageVolume");
    bool completed = true;
    try {
        const api::InstanceRef job = createJob(change, MOVE_MEMBERS);
        const api::Parameter* source = parameters.find("SourceMaskingGroup");
        const api::Parameter* target = parameters.find("TargetMaskingGroup");
        if (source != nullptr && target != nullptr) {
            const std::string k = groupKey(idOf(referenceOf(*source)), systemName);
            const std::string t = idOf(referenceOf(*target));
            for (const api::InstanceRef& member : membersOf(parameters, PARAM_NAME_Members)) {
                if (!isA(member, volume))
                    continue;
                session.RemoveItemstrVecRefMap(change, k + "-volume", "DeviceID",
                                               text(member, "DeviceID"));
                dropWhenEmpty(change, session, k + "-volume");
                session.InsertTostrVecRefMap(change, t + "-volume", member);
            }
            addOutput(session, parameters, CLASS_NAME_Corv_ControllerConfigurationService,
                      MOVE_MEMBERS, PARAM_NAME_Job, referenceValue(job));
        }
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "invokeMethodVantorMoveMembers: ", e);
        completed = false;
    }
    failOnDemand(session, systemName + "+" + MOVE_MEMBERS, MOVE_MEMBERS);
    return sint32Value(completed ? 4096 : 4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
