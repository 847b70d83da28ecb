// The associators query and the first rules of its chain: masking and
// mapping (views, device, initiator and target groups, hardware IDs),
// pools with their drives and volumes, jobs, replication groups,
// capabilities, statistics collections and privileges.
#include "XMLDataApi.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#include "KeptAnswers.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
typedef XMLDataApi::Query Query;
typedef XMLDataApi::InstanceList InstanceList;
typedef XMLDataApi::Link Link;

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool isPool(const std::string& cls)
{
    return has(cls, "Corv_VirtualProvisioningPool") || has(cls, "_DeviceStoragePool") ||
           has(cls, "Farl_UnifiedStoragePool");
}

bool isVolume(const std::string& cls)
{
    return cls == "Corv_StorageVolume" || cls == "Farl_StorageVolume";
}

tapi::Value uint16Array(const std::vector<tapi::Value::uint16>& numbers)
{
    tapi::Value array(tapi::Type::TYPE_UINT16_ARRAY);
    tapi::Value::ValueArray& elements = array.getArray();
    for (tapi::Value::uint16 n : numbers)
        elements.push_back(tapi::Value(n, tapi::Type::TYPE_UINT16));
    return array;
}

tapi::Value stringValue(const std::string& text)
{
    return tapi::Value(text, tapi::Type::TYPE_STRING);
}

// Whether the instance's class defines the property and the instance has
// a value of it.
bool holdsText(const tapi::ConstInstanceRef& x, const char* name)
{
    if (x->getClass().findProperty(name, false) == nullptr)
        return false;
    const tapi::FoundProperty p = x->findProperty(name);
    return p != nullptr && p->getValue().isAssigned();
}

// A job's JobStatus text: leading blanks, a sign and digits; anything else
// counts as 0.
long leadingNumber(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE)
        return 0;
    return n;
}

// The volumes a job made: one job-to-volume entry per volume, under the
// job's name, "dev=" and the ordinal.
void jobVolumes(const Query& q)
{
    if (has(q.prop("ErrorDescription"), "No space left in pool"))
        return;
    const std::string name = q.name();
    const long count = leadingNumber(q.prop("JobStatus"));
    for (long i = 1; i <= count; ++i) {
        tapi::InstanceRef volume = q.lookup(q.jobVol(name + "dev=" + std::to_string(i)));
        if (volume)
            q.emit(volume);
        else if (Query::debugOn())
            Query::debug("volume not found for job " + name);
    }
}

// The capabilities instance of the system, made and registered under its
// name on first use; true when there is one.
bool configurationCapabilities(const Query& q, const char* className, bool corvanta)
{
    const std::string system = q.prop("SystemName");
    const tapi::ClassDef* cls = q.findClass(className);
    if (cls == nullptr)
        return false;
    tapi::InstanceRef caps = q.newInstance(*cls, {{"InstanceID", system}});
    if (!caps)
        return false;
    std::vector<tapi::Value::uint16> types = {2, 5, 7, 12};
    if (corvanta && !has(system, "99900000000")) {
        types.push_back(32777);
        types.push_back(32778);
    }
    const tapi::Value array = uint16Array(types);
    caps->setProperty("SupportedStorageElementFeatures", array);
    caps->setProperty("SupportedStorageElementTypes", array);
    caps->assurePopulated();
    const tapi::InstanceRef known = q.lookup(caps->instanceName());
    if (known) {
        q.emit(known);
        return true;
    }
    Load derived;
    q.ses.AddInstanceRefToInstIDMap(derived, caps->instanceName(), caps);
    q.emit(caps);
    return true;
}

// A number that stands for the pool among its system's pools.
uint64_t poolNumber(const std::string& poolId)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : poolId)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

uint16_t uint16Of(const tapi::Instance& x, const char* name)
{
    const tapi::FoundProperty p = x.findProperty(name);
    return p != nullptr && p->getValue().isAssigned() ? p->getValue().getUint16() : 0;
}

// The disk drive of the pool: one of the hard-disk drives its system holds,
// whose media is a disk of the array, so that a client finds its extent as
// it finds any other drive's. Every pool of a system lies on all of the
// system's disks; the pool's number picks one, the same on every query and
// at every start. A system without hard-disk drives gives none.
void poolDiskDrive(const Query& q)
{
    const std::string key = q.name() + "-drive";
    const InstanceList known = q.list(key);
    if (!known.empty()) {
        q.emitEach(known);
        return;
    }
    const std::string system = q.split(q.prop("InstanceID"), 0);
    const tapi::ClassDef* cls = q.findClass(has(system, "Farlight") ? "Farl_DiskDrive" : "Corv_DiskDrive");
    if (cls == nullptr || system.empty())
        return;
    const auto otherDrive = [&system](const tapi::Instance& drive) {
        const tapi::FoundProperty name = drive.findProperty("SystemName");
        return name == nullptr || !name->getValue().isAssigned() || name->getValue().toString() != system ||
               uint16Of(drive, "DiskType") != 2;
    };
    // A drive may be registered under more than one name.
    std::vector<tapi::InstanceRef> drives;
    std::set<const tapi::Instance*> seen;
    for (const auto& entry : q.ses.getInstIDMapEntriesOf(cls->getName(), otherDrive))
        if (seen.insert(entry.second.get()).second)
            drives.push_back(entry.second);
    if (drives.empty())
        return;
    const tapi::InstanceRef drive = drives[poolNumber(q.prop("InstanceID")) % drives.size()];
    Load derived;
    q.ses.InsertTostrVecRefMap(derived, key, drive);
    q.emit(drive);
}

// Gives a device masking group without a name the name its identifier
// holds; a group that has one keeps it whole, whatever separators it holds.
// Groups are shared by every query that lists them: the name is written
// only when there is none, and then while no other query reads the model.
void nameGroup(const Query& q, const tapi::InstanceRef& group)
{
    const std::string name = q.split(Query::prop(group, "InstanceID"), 2);
    q.writeShared(
        [&] {
            return group->findProperty("ElementName") == nullptr || Query::prop(group, "ElementName").empty();
        },
        [&] { group->setProperty("ElementName", stringValue(name)); });
    group->assurePopulated();
}

// The replica source volume paired with the volume, when there is one.
void replicaSourceVolume(const Query& q)
{
    q.emit(q.ses.GetInstanceRefFromVoltoVolRefMap(tapi::InstanceRef::unconst(q.source)));
}

// The device masking groups of the system that hold the volume.
void volumeGroups(const Query& q)
{
    const std::string deviceId = q.prop("DeviceID");
    for (const tapi::InstanceRef& group : q.list(q.prop("SystemName") + "-groups")) {
        if (!group)
            continue;
        for (const tapi::InstanceRef& member : q.list(Query::prop(group, "InstanceID") + "-volume")) {
            if (member && Query::prop(member, "DeviceID") == deviceId) {
                q.emit(group);
                break;
            }
        }
    }
}

// The job-related instances of a volume and its storage system.
void volumeRelated(const Query& q)
{
    const std::string first = q.jobVol(q.name());
    const std::string second = q.jobVol(first);
    q.emit(q.lookup(first));
    q.emit(q.lookup(second));
    replicaSourceVolume(q);
    const std::string system = q.prop("SystemName");
    std::string text = has(system, "Farlight")
                           ? "root/vantor:Farl_StorageSystem%CreationClassName="
                           : "root/vantor:Corv_StorageSystem%CreationClassName=";
    text += q.prop("SystemCreationClassName") + "%Name=" + system;
    // Registered under its record's name, as a rule finds it at once.
    tapi::InstanceRef found = q.lookup(XMLDataApi::recordText(text));
    if (!found)
        found = q.ses.findInstance(text, tapi::PropertySet::EMPTY);
    if (found)
        q.emit(found);
    else if (Query::debugOn())
        Query::debug(" unable to get Storagesystem for name = " + text);
}

// The initiator masking groups that hold the hardware ID: those it is
// listed under, then the other initiator groups of the views of that
// group's system that list it.
void hardwareIdGroups(const Query& q)
{
    const std::string hwId = q.prop("InstanceID");
    std::string prefix;
    // A group the identifier's own list gave, or one that several views
    // share, is still one group of the answer.
    std::set<std::string> emitted;
    const auto emitOnce = [&](const tapi::InstanceRef& group) {
        if (emitted.insert(group->instanceName()).second)
            q.emit(group);
    };
    for (const tapi::InstanceRef& group : q.list(hwId + "-wwnToGroup")) {
        if (!group)
            continue;
        prefix = q.split(Query::prop(group, "InstanceID"), 0);
        emitOnce(group);
    }
    if (prefix.empty())
        return;
    for (const tapi::InstanceRef& view : q.list(prefix + "-view")) {
        if (!view)
            continue;
        for (const tapi::InstanceRef& igroup : q.list(Query::prop(view, "DeviceID") + "-Igroup")) {
            if (!igroup)
                continue;
            const std::string igroupId = Query::prop(igroup, "InstanceID");
            for (const tapi::InstanceRef& hw : q.list(igroupId + "-iwwn"))
                if (hw && Query::prop(hw, "InstanceID") == hwId) {
                    emitOnce(igroup);
                    break;
                }
        }
    }
}

void errorLine(const std::string& text)
{
    if (xmlreaderModule().isSeveritySatisfied(blog::Severity_ERROR))
        xmlreaderLog(blog::Severity_ERROR, __FILE__, __LINE__, text);
}

// The device masking groups of the system's views bound to the policy
// rule, or their child groups that are.
void policyGroups(const Query& q)
{
    const std::string system = q.prop("SystemName");
    const std::string ruleName = q.prop("PolicyRuleName");
    const InstanceList views = q.list(system + "-view");
    errorLine("views " + std::to_string(views.size()));
    for (const tapi::InstanceRef& view : views) {
        if (!view)
            continue;
        const InstanceList groups = q.list(Query::prop(view, "DeviceID") + "-group");
        errorLine("groups " + std::to_string(groups.size()));
        for (const tapi::InstanceRef& group : groups) {
            if (!group)
                continue;
            const std::string groupId = Query::prop(group, "InstanceID");
            if (!has(groupId, system.c_str()))
                continue;
            const InstanceList policies = q.list(groupId + "-policy");
            errorLine("policies " + std::to_string(policies.size()));
            if (!policies.empty()) {
                for (const tapi::InstanceRef& policy : policies)
                    if (policy && has(ruleName, Query::prop(policy, "PolicyRuleName").c_str()))
                        q.emit(group);
                continue;
            }
            for (const tapi::InstanceRef& child : q.list(groupId + "-group")) {
                if (!child)
                    continue;
                for (const tapi::InstanceRef& policy :
                     q.list(Query::prop(child, "InstanceID") + "-policy"))
                    if (policy && has(ruleName, Query::prop(policy, "PolicyRuleName").c_str()))
                        q.emit(child);
            }
        }
    }
}

// The volumes of a view or device masking group and of its child groups;
// true when the query ends (a Farlight source).
bool maskingVolumes(const Query& q)
{
    const bool view = has(q.sourceClass, "Corv_LunMaskingView") ||
                      has(q.sourceClass, "Farl_LunMaskingSCSIProtocolController");
    std::string key = q.prop(view ? "DeviceID" : "InstanceID");
    q.emitEach(q.list(key + "-volume"));
    if (has(q.sourceClass, "Farl"))
        return true;
    const InstanceList groups = q.list(key + "-group");
    if (groups.empty())
        return false;
    const tapi::ClassDef* deviceGroup = q.findClass("QX_DeviceMaskingGroup");
    // key carries over from one entry to the next.
    for (const tapi::InstanceRef& group : groups) {
        const bool isGroup = Query::isA(group, deviceGroup);
        if (isGroup)
            key = Query::prop(group, "InstanceID");
        const InstanceList children = q.list(key + "-group");
        if (!children.empty()) {
            for (const tapi::InstanceRef& child : children) {
                if (!Query::isA(child, deviceGroup))
                    continue;
                key = Query::prop(child, "InstanceID");
                q.emitEach(q.list(key + "-volume"));
            }
        } else if (isGroup) {
            key = Query::prop(group, "InstanceID");
            q.emitEach(q.list(key + "-volume"));
        }
    }
    return false;
}

// The hardware IDs of a view's initiator groups, through their child
// groups where they have some.
void viewHardwareIds(const Query& q)
{
    const tapi::ClassDef* initiatorGroup = q.findClass("QX_InitiatorMaskingGroup");
    for (const tapi::InstanceRef& group : q.list(q.prop("DeviceID") + "-Igroup")) {
        if (!group)
            continue;
        const std::string groupId = Query::prop(group, "InstanceID");
        const InstanceList children = q.list(groupId + "-Igroup");
        if (children.empty()) {
            q.emitEach(q.list(groupId + "-iwwn"));
            continue;
        }
        for (const tapi::InstanceRef& child : children)
            if (Query::isA(child, initiatorGroup))
                q.emitEach(q.list(Query::prop(child, "InstanceID") + "-iwwn"));
    }
}

void emitOfClass(const Query& q, const InstanceList& list, const char* className)
{
    const tapi::ClassDef* cls = q.findClass(className);
    for (const tapi::InstanceRef& x : list)
        if (Query::isA(x, cls))
            q.emit(x);
}

// The remote-replication groups registered for the system.
void systemReplicationGroups(const Query& q)
{
    const std::string system = q.split(q.prop("Name"), 1);
    // Registered under the job's text and this tail; none is no failure.
    for (const auto& entry : q.ses.getInstIDMapEntriesOf("QX_ReplicationGroup")) {
        const tapi::InstanceRef& group = entry.second;
        if (group && has(entry.first, "+Corv_StorageSystem-QX_ReplicationGroup") &&
            has(entry.first, "root/vantor") && has(group->instanceName(), system.c_str()))
            q.emit(group);
    }
}

// The other ends of the associations that the reference rules make for
// the association class, in the result role when one is named.
void ruledEnds(const Query& q, XMLDataApi::Answer& answer)
{
    tapi::meta::InstanceVectorCollector made;
    static const std::string noRole;
    const Query rq(q.session, made, q.source, q.assocClass, q.assocClass, q.role, noRole, q.props);
    if (!XMLDataApi::referenceRules(rq, q.assocClass))
        return;
    // Answer drops the source itself.
    for (const tapi::InstanceRef& association : made.getVector()) {
        if (!association)
            continue;
        CI_AutoPtr_U<tapi::ConstPropertyIterator> it = association->getProperties(false);
        while (it.get() != nullptr && it->hasNext()) {
            const tapi::Property& p = it->next();
            if (p.getValue().getType().getType() != tapi::Type::TYPE_REFERENCE ||
                (!q.resultRole.empty() && p.getName() != q.resultRole))
                continue;
            answer.add(p.getValue().getReference());
        }
    }
}

}  // namespace

void XMLDataApi::getAssociators(const tapi::SessionRef& session,
                                tapi::InstanceCollector& collector,
                                const tapi::ConstInstanceRef& source,
                                const tapi::ClassDef& assocClass,
                                const tapi::ClassDef& resultClass, const std::string& role,
                                const std::string& resultRole, const tapi::PropertySet& props)
{
    bexl::sys::StackTrack track("getAssociators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!source)
        return;
    Session& ses = dynamic_cast<Session&>(*session);
    const AnswerKey key = answerKey(false, source, assocClass, resultClass, role, resultRole, props);
    if (serveKept(ses, key, collector))
        return;
    const AnswerStamp before = stampOf(ses);
    const RulesReading reading(ses);
    Keeping keeping(collector);
    // One answer for every query: the rules' findings where no association
    // class or role tells them apart, then the associations; the result
    // class and role only keep what that answer holds of them.
    Answer answer(keeping, source.get(), &resultClass);
    const Query q(session, answer, source, assocClass, resultClass, role, resultRole, props);
    if (!has(q.sourceClass, "Profile") && Query::debugOn())
        Query::debug("associators of " + q.sourceClass + " result " + q.resultClassName);
    const bool generic = isGeneric(assocClass);
    if (generic && role.empty() && resultRole.empty())
        runRules(q);
    try {
        const LinkList links = getLinks(q, assocClass, role);
        answer.expect(links.size());
        for (const Link& link : links)
            if (resultRole.empty() || link.endRole == resultRole)
                answer.addFresh(link.end, session);
        if (!generic)
            ruledEnds(q, answer);
    } catch (const tapi::Exception& e) {
        Query::logError(q.label("associations ") + " ", e);
        return;
    }
    if (!answer.refreshed())
        keepAnswer(ses, key, before, source, keeping);
}

bool XMLDataApi::associatorRulesA(const Query& q)
{
    const std::string& s = q.sourceClass;
    const std::string& r = q.resultClassName;
    const bool resultAny = has(r, "Instance");

    if (has(s, "_ControllerConfigurationService")) {
        if (has(r, "_LunMasking")) {  // A1
            q.emitEach(q.list(q.prop("SystemName") + "-view"));
            return true;
        }
        if (has(r, "_DeviceMaskingGroup")) {  // A2
            q.emitEach(q.list(q.prop("SystemName") + "-groups"));
            return true;
        }
    }
    if (has(s, "QUMO_RegisteredProfile") && has(r, "CIM_SoftwareIdentity")) {  // A3
        q.emit(q.lookup("root/vantor:QX_SoftwareIdentity%InstanceID=Simulator+Provider"));
        return true;
    }
    if (has(s, "QX_ConcreteJob")) {
        if (has(r, "Corv_SynchronizationAspectForSource") || has(r, "Corv_LunMaskingView")) {
            q.emit(q.lookup(q.jobVol(q.name())));  // A4, A5
            return true;
        }
        if (has(r, "CIM_StorageVolume")) {  // A6
            jobVolumes(q);
            return true;
        }
    }
    if (has(r, "StorageConfigurationCapabilities") && !has(s, "Capabilities")) {
        if (has(s, "Corv_StorageConfigurationService") &&
            configurationCapabilities(q, "Corv_StorageConfigurationCapabilities", true))
            return true;  // A7
        if (has(s, "Farl_StorageConfigurationService") &&
            configurationCapabilities(q, "Farl_StorageConfigurationCapabilities", false))
            return true;  // A8
    }
    if (isPool(s)) {
        if (has(r, "_DiskDrive"))  // A9, and the chain goes on
            poolDiskDrive(q);
        // A10: the pool's volumes are among its associations (getLinks).
        if (has(r, "StorageVolume"))
            return true;
        if (has(r, "_VolumeView")) {  // A11
            try {
                if (q.lookup(q.name()))
                    q.emitEach(q.list(q.name()));
            } catch (const tapi::Exception& e) {
                Query::logError(q.label() + " ", e);
            }
            return true;
        }
    }
    if (has(s, "QX_ConcreteJob") && has(r, "QX_ReplicationGroup")) {  // A12
        try {
            q.emit(q.lookup(q.jobVol(q.name()) + "+Corv_StorageSystem-QX_ReplicationGroup"));
            q.emit(q.lookup(q.name()));
        } catch (const tapi::Exception& e) {
            Query::logError(q.label("associators QX_ReplicationGroup ") + " ", e);
        }
        return true;
    }
    if (has(s, "StorageVolume") && has(r, "QX_ReplicationGroup")) {  // A13
        q.emitEach(q.list(q.name() + "+RG"));
        return true;
    }
    if (isVolume(s)) {
        if (has(r, "QX_DeviceMaskingGroup")) {  // A14
            volumeGroups(q);
            return true;
        }
        if (r != "CIM_VolumeView" && r != "VANTOR_ConcreteStoragePool" && r != "Instance" &&
            r != "QX_ReplicationGroup") {  // A15; its pool is among its associations
            replicaSourceVolume(q);
            return true;
        }
        if (resultAny) {  // A16
            volumeRelated(q);
            return true;
        }
    }
    // A17: the system's volumes, of the records and made at run time, are
    // among its associations (getLinks).
    if (has(s, "StorageSystem") && has(r, "Volume"))
        return true;
    // The collections are listed under a source's Name; without one it has
    // none.
    if (((has(s, "StorageSystem") && has(r, "CIM_BlockStatisticsManifestCollection")) ||
         has(r, "CIM_QueryStatisticsCollection")) &&
        holdsText(q.source, "Name")) {  // A18
        q.emitEach(q.list(q.prop("Name") + "+Collection"));
        return true;
    }
    if (has(s, "ManifestCollection") && has(r, "CIM_BlockStatisticsManifest")) {  // A19
        q.emitEach(q.list(q.prop("InstanceID") + "+Manifest"));
        return true;
    }
    if (has(s, "Corv_ReplicationService") && !has(s, "Capabilities") &&
        has(r, "CIM_ReplicationServiceCapabilities")) {  // A20
        const std::string system = q.prop("SystemName");
        // Registered under the record's name, which writes the separator
        // as "+".
        const std::string id = "root/vantor:Corv_ReplicationServiceCapabilities%InstanceID=" +
                               XMLDataApi::recordText(system);
        tapi::InstanceRef caps = q.lookup(id);
        if (caps) {
            // A name the data gives stays.
            q.writeShared([&] { return !holdsText(caps, "ElementName"); },
                          [&] {
                              caps->setProperty("ElementName", stringValue(system));
                              caps->assurePopulated();
                          });
            q.emit(caps);
        } else if (Query::debugOn()) {
            Query::debug("not found id " + id);
        }
        return true;
    }
    if (has(s, "InitiatorMaskingGroup") && has(r, "InitiatorMaskingGroup")) {  // A21
        const std::string id = q.prop("InstanceID");
        InstanceList groups = q.list(id + "-Igroup");
        if (groups.empty())
            groups = q.list(id + "-pgroup");
        emitOfClass(q, groups, "QX_InitiatorMaskingGroup");
        return true;
    }
    if (has(s, "_InitiatorMaskingGroup") && has(r, "_StorageHardwareID")) {  // A22
        q.emitEach(q.list(q.prop("InstanceID") + "-iwwn"));
        return true;
    }
    if (has(s, "QX_StorageHardwareID") && has(r, "QX_InitiatorMaskingGroup")) {  // A23
        hardwareIdGroups(q);
        return true;
    }
    if (has(s, "_TargetMaskingGroup") && has(r, "_FCSCSIProtocolEndpoint")) {  // A24
        q.emitEach(q.list(q.prop("InstanceID") + "-twwn"));
        return true;
    }
    if (has(s, "DeviceMaskingGroup") && has(r, "DeviceMaskingGroup")) {  // A25
        const std::string id = q.prop("InstanceID");
        InstanceList groups = q.list(id + "-group");
        if (groups.empty())
            groups = q.list(id + "-pgroup");
        q.emitEach(groups);
        return true;
    }
    if (has(s, "_TierPolicyRule") && has(r, "DeviceMaskingGroup")) {  // A26
        policyGroups(q);
        return true;
    }
    if (has(s, "DeviceMaskingGroup") && has(r, "CIM_TierPolicyRule")) {  // A27
        q.emitEach(q.list(q.prop("InstanceID") + "-policy"));
        return true;
    }
    const bool corvView = has(s, "Corv_LunMaskingView");
    const bool farlView = has(s, "Farl_LunMaskingSCSIProtocolController");
    if ((farlView || corvView) && (has(r, "_ProtocolEndpoint") || resultAny))  // A28
        q.emitEach(q.list(q.prop("DeviceID") + "-twwn"));
    if (farlView && has(r, "QX_StorageHardwareID")) {  // A29
        for (const tapi::InstanceRef& hw : q.list(q.prop("DeviceID") + "-initiators")) {
            if (!hw)
                continue;
            std::string storageId = Query::prop(hw, "StorageID");
            bexl::type::StringOps::toUpper(storageId);
            q.writeShared([&] { return Query::prop(hw, "StorageID") != storageId; },
                          [&] { hw->setProperty("StorageID", stringValue(storageId)); });
            q.emit(hw);
        }
    }
    if ((corvView || farlView || has(s, "DeviceMaskingGroup")) &&
        (has(r, "_StorageVolume") || resultAny) && maskingVolumes(q))  // A30
        return true;
    if (corvView && (has(r, "QX_TargetMaskingGroup") || resultAny))  // A31
        q.emitEach(q.list(q.prop("DeviceID") + "-Tgroup"));
    if (has(s, "StorageHardwareIDManagementService") && has(r, "QX_StorageHardwareID")) {  // A32
        q.emitEach(q.list(q.prop("SystemName") + "-iwwn"));
        return true;
    }
    if (corvView && (has(r, "QX_StorageHardwareID") || resultAny))  // A33
        viewHardwareIds(q);
    if (has(s, "InitiatorMaskingGroup") && has(r, "Corv_LunMaskingView"))  // A34
        q.emitEach(q.list(q.prop("InstanceID") + "-groupToView"));
    if (corvView && (has(r, "QX_InitiatorMaskingGroup") || resultAny))  // A35
        emitOfClass(q, q.list(q.prop("DeviceID") + "-Igroup"), "QX_InitiatorMaskingGroup");
    if (corvView && (has(r, "QX_DeviceMaskingGroup") || resultAny)) {  // A36
        const tapi::ClassDef* deviceGroup = q.findClass("QX_DeviceMaskingGroup");
        for (const tapi::InstanceRef& group : q.list(q.prop("DeviceID") + "-group")) {
            if (!group)
                continue;
            nameGroup(q, group);
            if (Query::isA(group, deviceGroup))
                q.emit(group);
        }
        return true;
    }
    if (has(s, "DeviceMaskingGroup") && has(r, "Corv_LunMaskingView")) {  // A37
        q.emitEach(q.list(q.prop("InstanceID") + "-groupToView"));
        return true;
    }
    if (has(s, "Corv_RemoteReplicationCollection") ||
        (has(s, "QX_ReplicationGroup") && (has(r, "CIM_StorageVolume") || resultAny))) {  // A38
        q.emitEach(q.list(q.name() + "+lomarvols"));
        q.emitEach(q.list(q.prop("InstanceID") + "+cg"));
        return true;
    }
    if (has(s, "Corv_StorageSystem") && has(r, "QX_ReplicationGroup")) {  // A39
        systemReplicationGroups(q);
        return true;
    }
    if (has(s, "StorageHardwareID") && has(r, "Farl_Privilege")) {  // A40
        try {
            q.emit(q.lookup(q.jobVol(q.name())));
            return true;
        } catch (const tapi::Exception& e) {
            Query::logError(q.label() + " ", e);
        }
    }
    if (has(s, "Farl_PrivilegeManagementService") && has(r, "Farl_Privilege")) {  // A41
        try {
            q.emitEach(q.list(q.prop("SystemName") + "-farlPrivs"));
            return true;
        } catch (const tapi::Exception& e) {
            Query::logError(q.label() + " ", e);
        }
    }
    return false;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
