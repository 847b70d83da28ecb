// CreateGroup of the Corvanta controller configuration service: a device,
// target or initiator group, or a cascade of device or initiator groups,
// kept in the session's maps and lists only. Nothing here is caught: every
// failure, forced ones included, reaches the client, and what was done
// before it stays done, as on an array that fails half way.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace masking;

namespace {

const char DEVICE_GROUP[] = "QX_DeviceMaskingGroup";
const char TARGET_GROUP[] = "QX_TargetMaskingGroup";
const char INITIATOR_GROUP[] = "QX_InitiatorMaskingGroup";
const char HARDWARE_ID[] = "QX_StorageHardwareID";
const char VOLUME[] = "Corv_StorageVolume";
const char NULL_SETTING[] = "NULL";
// The kinds of group by Type (2 initiators, 3 ports, 4 volumes), as a
// group's key names its kind.
const char* const KIND_TAGS[] = {"", "", "IG", "PG", "SG"};
// A name found in more paths than this is refused.
const std::size_t MOST_EXISTING = 10000;

std::mutex& namesLock()
{
    static std::mutex lock;
    return lock;
}

// The groups being made, under namesLock.
std::set<std::string>& namesInCreation()
{
    static std::set<std::string> names;
    return names;
}

// A group's name held from its test to the end of its creation.
class NameInCreation {
public:
    explicit NameInCreation(const std::string& id) : id(id) { namesInCreation().insert(id); }
    ~NameInCreation()
    {
        std::lock_guard<std::mutex> hold(namesLock());
        namesInCreation().erase(id);
    }
    NameInCreation(const NameInCreation&) = delete;
    NameInCreation& operator=(const NameInCreation&) = delete;

private:
    const std::string id;
};

[[noreturn]] void createFailed(const std::string& text)
{
    throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                         "ERROR Create Group failed , " + text + "\n");
}

void debug(int line, const std::string& text)
{
    methodlog::debug(__FILE__, static_cast<unsigned>(line), text);
}

// One CreateGroup call: its inputs, the classes it tests against and the
// group it makes.
class GroupCreation {
public:
    GroupCreation(CallStores& change, Session& session, const api::SessionRef& sessionRef,
                  const std::string& systemName)
        : change(change), session(session), sessionRef(sessionRef), systemName(systemName),
          plus(Session::sharedText(Session::PLUS))
    {
    }

    void failOn(const std::string& suffix, bool named)
    {
        if (failsOnDemand(session, systemName + "+" + suffix))
            createFailed(suffix + (named ? " = " + groupName : std::string(" ")));
    }

    api::InstanceRef newGroup(const api::ClassDef& type, const std::string& id)
    {
        api::PropertySet keys(1);
        keys.add(api::Property(type.getProperty("InstanceID", false), stringValue(id)));
        return Instance::NewInstance(sessionRef, type, keys, keys);
    }

    void storeAndCache(const api::InstanceRef& instance)
    {
        session.AddInstanceRefToInstIDMap(change, instance->instanceName(), instance);
        persist(change, session, instance);
    }

    // The name as the client gave it, whatever it holds.
    std::string elementName() const { return groupName; }

    void output(api::ParameterSet& parameters, const api::InstanceRef& group)
    {
        addOutput(session, parameters, Instance::CLASS_NAME_Corv_ControllerConfigurationService,
                  Instance::METH_NAME_CreateGroup, "MaskingGroup", referenceValue(group));
    }

    void deviceGroup(const api::ClassDef& type, api::ParameterSet& parameters);
    void targetGroup(const api::ClassDef& type, api::ParameterSet& parameters);
    void initiatorGroup(const api::ClassDef& type, api::ParameterSet& parameters);

    CallStores& change;
    Session& session;
    const api::SessionRef& sessionRef;
    const std::string systemName;
    const std::string plus;
    std::string groupName;
    std::string id;  // G
    std::string srp;
    std::string slo;
    std::string workload;
    api::Value deleteWhenUnassociated = api::Value(true, api::Type::TYPE_BOOLEAN);
    api::Value::InstanceVector members;
    const api::ClassDef* volume = nullptr;
    const api::ClassDef* endpoint = nullptr;
    const api::ClassDef* hardwareId = nullptr;
    const api::ClassDef* initiatorGroupClass = nullptr;
};

void GroupCreation::deviceGroup(const api::ClassDef& type, api::ParameterSet& parameters)
{
    failOn("CreateGroup_SG", true);
    api::InstanceRef group = newGroup(type, id);
    change.set(group, "ElementName", stringValue(elementName()));
    change.set(group, "DeleteWhenBecomesUnassociated", deleteWhenUnassociated);
    change.set(group, "VantorMaximumBandwidth",
                       api::Value(static_cast<api::Value::uint32>(0), api::Type::TYPE_UINT32));
    change.set(group, "VantorMaximumIO",
                       api::Value(static_cast<api::Value::uint32>(0), api::Type::TYPE_UINT32));
    change.set(group, "VantorFastSetting", stringValue(NULL_SETTING));
    const api::Value associated(true, api::Type::TYPE_BOOLEAN);
    if (srp.size() >= 2) {
        failOn("CreateGroup_T3_SG", true);
        const std::string fastSetting = slo + plus + workload + plus + srp;
        change.set(group, "VantorAssociatedToView", associated);
        change.set(group, "VantorFastSetting", stringValue(fastSetting));
        change.set(group, "VantorSLO", stringValue(slo));
        change.set(group, "VantorSRP", stringValue(srp));
        change.set(group, "VantorWorkload", stringValue(workload));
        group->assurePopulated();
        if (methodlog::debugging())
            debug(__LINE__, "create telvo t3 group name " + systemName + " " + id +
                                " fastsetting " + fastSetting);
    } else {
        change.set(group, "VantorAssociatedToView", associated);
        for (const char* name : {"VantorSLO", "VantorSRP", "VantorWorkload", "VantorFastSetting"})
            change.set(group, name, stringValue(NULL_SETTING));
        group->assurePopulated();
        for (const api::InstanceRef& member : members) {
            if (!isA(member, type))
                continue;
            failOn("CreateGroup_CSG", true);
            const std::string child = idOf(member);
            session.InsertTostrVecRefMap(change, id + "-group", member);
            // The parent shows the volumes of its last child.
            session.AddTostrVecRefMap(change, id + "-volume", session.getStrVecRefMap(child + "-volume"));
            session.InsertTostrVecRefMap(change, child + "-pgroup", group);
        }
    }
    if (!members.empty() && isA(members.front(), *volume)) {
        for (const api::InstanceRef& member : members) {
            if (methodlog::debugging())
                debug(__LINE__, "volume name " + member->getProperty("ElementName")
                                                     .getValue()
                                                     .toString());
            session.InsertTostrVecRefMap(change, id + "-volume", member);
        }
    }
    if (methodlog::debugging())
        debug(__LINE__, "createGroup SG " + group->instanceName());
    session.AddInstanceRefToInstIDMap(change, group->instanceName(), group);
    session.InsertTostrVecRefMap(change, systemName + "-groups", group);
    output(parameters, group);
    persist(change, session, group);
}

void GroupCreation::targetGroup(const api::ClassDef& type, api::ParameterSet& parameters)
{
    api::InstanceRef group = newGroup(type, id);
    change.set(group, "ElementName", stringValue(elementName()));
    change.set(group, "DeleteWhenBecomesUnassociated", deleteWhenUnassociated);
    group->assurePopulated();
    persist(change, session, group);
    session.AddInstanceRefToInstIDMap(change, group->instanceName(), group);
    // A forced failure here leaves the group stored, its ports unlinked.
    failOn("CreateGroup_PG", true);
    output(parameters, group);
    for (const api::InstanceRef& member : members) {
        if (!isA(member, *endpoint))
            continue;
        session.InsertTostrVecRefMap(change, id + "-twwn", member);
        persist(change, session, member);
    }
}

void GroupCreation::initiatorGroup(const api::ClassDef& type, api::ParameterSet& parameters)
{
    failOn("CreateGroup_IG", true);
    failOn("CreateGroup_CIG", true);
    if (methodlog::debugging())
        debug(__LINE__, "create QX_StorageHardwareID ");
    api::InstanceRef group = newGroup(type, id);
    change.set(group, "ElementName", stringValue(elementName()));
    change.set(group, "DeleteWhenBecomesUnassociated", deleteWhenUnassociated);
    group->assurePopulated();
    if (!members.empty() && isA(members.front(), *hardwareId)) {
        api::InstanceRef fresh = newGroup(*hardwareId, idOf(members.front()));
        session.AddInstanceRefToKeyPropsMap(change, fresh->instanceName(), fresh);
        storeAndCache(fresh);
        // Every member counts as a hardware identifier once the first is one.
        for (const api::InstanceRef& member : members) {
            const std::string s = idOf(member);
            Instance::identifyMember(change, *member);
            session.AddInstanceRefToInstIDMap(change, member->instanceName(), member);
            session.InsertTostrVecRefMap(change, id + "-iwwn", member);
            session.InsertTostrVecRefMap(change, systemName + "-iwwn", member);
            session.InsertTostrVecRefMap(change, s + "-wwnToGroup", group);
            if (methodlog::debugging())
                debug(__LINE__, "save hid to group " + s + " " + id);
            persist(change, session, member);
        }
    } else if (!members.empty() && isA(members.front(), *initiatorGroupClass)) {
        for (const api::InstanceRef& child : members) {
            const std::string c = idOf(child);
            // A child keeps the name it was made with; its id may hold more
            // separators than a name's last part.
            if (textOrEmpty(child, "ElementName").empty())
                change.set(child, "ElementName", stringValue(Instance::split(c, plus, 2)));
            change.set(child, "DeleteWhenBecomesUnassociated", deleteWhenUnassociated);
            child->assurePopulated();
            storeAndCache(child);
            if (methodlog::debugging())
                debug(__LINE__, "parent IG name pg=" + id + " cg=" + c);
            session.InsertTostrVecRefMap(change, id + "-Igroup", child);
            session.InsertTostrVecRefMap(change, c + "-pgroup", group);
        }
    }
    output(parameters, group);
    storeAndCache(group);
}

}  // namespace

api::Value Instance::invokeMethodCreateGroup(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateGroup()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string systemName = systemNameOf(*this);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    requireClass(session, CLASS_NAME_Corv_ControllerConfigurationService);

    // Without a number in Type the call names no kind of group.
    uint16_t type = 0;
    bool typed = false;
    if (const api::Parameter* given = parameters.find(PARAM_NAME_Type)) {
        const api::Value& value = given->getValue();
        if (!value.isNull() && !value.isArray() &&
            value.getType().getType() != api::Type::TYPE_STRING) {
            try {
                type = value.getUint16();
                typed = true;
            } catch (const api::Exception&) {
            }
        }
    }
    if (!typed) {
        methodlog::error(__FILE__, __LINE__, "CreateGroup: Type is null..");
        return sint32Value(5);
    }
    const char* kind = type == 4 ? DEVICE_GROUP
                       : type == 3 ? TARGET_GROUP
                       : type == 2 ? INITIATOR_GROUP
                                   : nullptr;
    if (kind == nullptr) {
        methodlog::error(__FILE__, __LINE__,
                         "CreateGroup: no kind of group of Type " + std::to_string(type));
        return sint32Value(5);
    }

    refuseWhileBeingDeleted(session, parameters, PARAM_NAME_Members);
    GroupCreation creation(change, session, sessionRef, systemName);
    if (const api::Parameter* name = parameters.find(PARAM_NAME_GroupName)) {
        creation.groupName = name->getValue().getString();
        std::unique_ptr<Session::InstanceVector> existing(
            session.FindInstanceRefInInstIDMap(creation.groupName));
        if (existing) {
            if (methodlog::debugging())
                for (const api::InstanceRef& found : *existing)
                    debug(__LINE__, "found existing group " + found->instanceName());
            if (existing->size() > MOST_EXISTING)
                createFailed("existing group found = " + creation.groupName);
        }
    }

    if (const api::Parameter* p = parameters.find("VantorSRP"))
        creation.srp = p->getValue().getString();
    if (const api::Parameter* p = parameters.find("VantorSLO"))
        creation.slo = p->getValue().getString();
    if (const api::Parameter* p = parameters.find("VantorWorkload"))
        creation.workload = p->getValue().getString();
    if (const api::Parameter* p = parameters.find("DeleteWhenBecomesUnassociated"))
        creation.deleteWhenUnassociated =
            api::Value(p->getValue().getBoolean(), api::Type::TYPE_BOOLEAN);
    const api::ClassDef* groupClass = &requireClass(session, kind);
    creation.volume = &requireClass(session, VOLUME);
    creation.endpoint = &requireClass(session, TARGET_PORT_CLASS);
    creation.hardwareId = &requireClass(session, HARDWARE_ID);
    creation.initiatorGroupClass = &requireClass(session, INITIATOR_GROUP);

    // A name names one group of each kind of the system, and a group's id
    // is one no group of any kind has. The id is the system's name and the
    // whole name, whatever the name holds (the system's name too); where the
    // name holds the separator, or a group of another kind has that id, the
    // group's kind stands between them. Ids of either form differ for
    // different names and kinds. The id is taken under the same lock as it
    // is tested, for the whole creation, so that of two calls for one name
    // and kind the second finds it taken.
    const std::string plainKey = systemName + creation.plus + creation.groupName;
    const std::string kindKey =
        systemName + creation.plus + KIND_TAGS[type] + creation.plus + creation.groupName;
    const std::string nameKey = creation.groupName.find(creation.plus) != std::string::npos ? kindKey : plainKey;
    const auto holds = [&](const char* className, const std::string& id) {
        const api::ClassDef* cls = session.findClass(className, true);
        return cls != nullptr &&
               static_cast<bool>(session.GetInstanceRefFromInstIDMap(creation.newGroup(*cls, id)->instanceName()));
    };
    const auto unused = [&](const std::string& id) {
        if (namesInCreation().count(id) != 0)
            return false;
        for (const char* any : {DEVICE_GROUP, TARGET_GROUP, INITIATOR_GROUP})
            if (holds(any, id))
                return false;
        return true;
    };
    std::unique_lock<std::mutex> naming(namesLock());
    const std::string sameKind = std::string(kind) + " " + nameKey;
    if (namesInCreation().count(sameKind) != 0) {
        methodlog::error(__FILE__, __LINE__, "CreateGroup: group being made " + sameKind);
        return sint32Value(5);
    }
    // The ids a group of this name and kind has, made now or before.
    for (const std::string& id : {nameKey, kindKey, plainKey})
        if (holds(kind, id)) {
            methodlog::error(__FILE__, __LINE__, "CreateGroup: group exists " + std::string(kind) + " " + id);
            return sint32Value(5);
        }
    if (unused(nameKey)) {
        creation.id = nameKey;
    } else if (unused(kindKey)) {
        creation.id = kindKey;
    } else {
        methodlog::error(__FILE__, __LINE__, "CreateGroup: the ids of " + sameKind + " are taken");
        return sint32Value(5);
    }
    const NameInCreation reserved(creation.id);
    const NameInCreation reservedKind(sameKind);
    naming.unlock();

    creation.members = membersOf(parameters, PARAM_NAME_Members);
    // A host port, or an iSCSI initiator, is in one initiator group of the
    // system at a time.
    if (type == 2)
        for (const api::InstanceRef& member : creation.members) {
            if (!isA(member, *creation.hardwareId))
                continue;
            for (const api::InstanceRef& holder : session.getStrVecRefMap(idOf(member) + "-wwnToGroup"))
                if (holder && idOf(holder).find(systemName) != std::string::npos) {
                    methodlog::error(__FILE__, __LINE__,
                                     "CreateGroup: " + idOf(member) + " is in " + idOf(holder));
                    return sint32Value(5);
                }
        }
    for (const api::InstanceRef& member : creation.members)
        session.AddInstanceRefToKeyPropsMap(change, member->instanceName(), member);

    change.waitAfterwards(Session::getCorvExportDelay() * 1000000 / 4000);

    if (type == 4)
        creation.deviceGroup(*groupClass, parameters);
    else if (type == 3)
        creation.targetGroup(*groupClass, parameters);
    else if (type == 2)
        creation.initiatorGroup(*groupClass, parameters);

    creation.failOn("CreateGroup", false);
    return sint32Value(0);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
