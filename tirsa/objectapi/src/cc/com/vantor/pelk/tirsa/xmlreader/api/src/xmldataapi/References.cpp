// References of the simulated instances. Many relations of a simulated
// array live in the session's lists and maps rather than in association
// records, so the association instances of masking, tier policies and
// replication are made on demand by a chain of rules, one per family of
// association classes; the associations the array keeps (records, pools
// and systems with their volumes) follow for every query. The instances
// made here are new on every query and registered nowhere.
#include "XMLDataApi.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "KeptAnswers.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/MutexOps.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
namespace bmt = com::vantor::pelk::bexl::mt;
typedef XMLDataApi::Query Query;
typedef XMLDataApi::InstanceList InstanceList;
typedef XMLDataApi::Link Link;
typedef xmlreader::Instance SimInstance;

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A lookup of the empty text would only leave an empty entry behind.
tapi::InstanceRef lookup(const Query& q, const std::string& text)
{
    return text.empty() ? tapi::InstanceRef() : q.lookup(text);
}

bool isA(const Query& q, const tapi::InstanceRef& instance, const char* className)
{
    return Query::isA(instance, q.findClass(className));
}

tapi::Property reference(const tapi::ClassDef& cls, const char* key,
                         const tapi::InstanceRef& target)
{
    const tapi::PropertyDef* def = cls.findProperty(key, false);
    if (def == nullptr)
        throw tapi::Exception(0, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                              0, "Property \"" + std::string(key) + "\" not found in " +
                                     cls.getName());
    return tapi::Property(*def, tapi::Value(target, tapi::Type::TYPE_REFERENCE));
}

// A new association of the class whose two reference keys refer to the
// given instances; null when the class is not defined.
tapi::InstanceRef associate(const Query& q, const char* className, const char* key1,
                            const tapi::InstanceRef& ref1, const char* key2,
                            const tapi::InstanceRef& ref2)
{
    const tapi::ClassDef* cls = q.findClass(className);
    if (cls == nullptr)
        return tapi::InstanceRef();
    tapi::PropertySet keys(2);
    keys.add(reference(*cls, key1, ref1));
    keys.add(reference(*cls, key2, ref2));
    return cls->newInstance(q.session, keys, tapi::PropertySet::EMPTY);
}

void finish(const Query& q, const tapi::InstanceRef& inst)
{
    if (!inst)
        return;
    inst->assurePopulated();
    q.emit(inst);
}

tapi::InstanceRef self(const Query& q)
{
    return tapi::InstanceRef::unconst(q.source);
}

void emitMember(const Query& q, const tapi::InstanceRef& collection,
                const tapi::InstanceRef& member)
{
    finish(q, associate(q, "VANTOR_MemberOfCollection", "Collection", collection, "Member",
                        member));
}

// Unit numbers of a view's volumes: decimal, at least four digits.
std::string unitNumber(uint64_t n)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04llu", static_cast<unsigned long long>(n));
    return text;
}

void emitUnit(const Query& q, const tapi::InstanceRef& volume, uint64_t number)
{
    tapi::InstanceRef inst =
        associate(q, "VANTOR_ProtocolControllerForUnit", "Dependent", volume, "Antecedent", self(q));
    if (inst) {
        inst->setProperty("DeviceNumber", tapi::Value(unitNumber(number), tapi::Type::TYPE_STRING));
        inst->setProperty("VantorIsMapped", tapi::Value(true, tapi::Type::TYPE_BOOLEAN));
    }
    finish(q, inst);
}

// The run-time synchronizations of the source, each first put in mode 3;
// read from a copy of the list so that no lock is held while they change.
void synchronizations(const Query& q)
{
    const std::string device = q.prop("DeviceID");
    const std::string system = q.prop("SystemName");
    const InstanceList records = q.ses.synchronizationsCopy();
    std::size_t count = 0;
    for (const tapi::InstanceRef& record : records) {
        if (!record)
            continue;
        const std::string name = record->instanceName();
        if (!has(name, device) || !has(name, system))
            continue;
        record->setProperty("Mode", tapi::Value(tapi::Value::uint16(3), tapi::Type::TYPE_UINT16));
        q.emit(record);
        ++count;
    }
    xmlreaderLog(blog::Severity_INFO, __FILE__, __LINE__,
                 "getReferences synchronizations of " + q.name() + ": " + std::to_string(count));
}

void groupSynchronizations(const Query& q)
{
    const InstanceList groups = q.list(q.name() + "+RG");
    if (!groups.empty()) {
        q.emitEach(groups);
        return;
    }
    const std::unique_ptr<InstanceList> all(q.ses.FindInstanceRefInInstIDMap("QX_GroupSynchronized_RG_RG"));
    if (all)
        q.emitEach(*all);
}

void deviceGroupMembers(const Query& q)
{
    const tapi::InstanceRef parent = lookup(q, q.name());
    if (!parent)
        return;
    for (const tapi::InstanceRef& child : q.list(Query::prop(parent, "InstanceID") + "-group")) {
        if (isA(q, child, "QX_DeviceMaskingGroup"))
            emitMember(q, parent, child);
    }
}

void initiatorGroupMembers(const Query& q)
{
    const tapi::InstanceRef parent = lookup(q, q.name());
    if (!parent)
        return;
    const std::string id = Query::prop(parent, "InstanceID");
    const InstanceList children = q.list(id + "-Igroup");
    for (const tapi::InstanceRef& child : children) {
        if (isA(q, child, "QX_InitiatorMaskingGroup"))
            emitMember(q, parent, child);
    }
    if (!children.empty())
        return;
    for (const tapi::InstanceRef& owner : q.list(id + "-pgroup")) {
        if (isA(q, owner, "QX_InitiatorMaskingGroup"))
            emitMember(q, owner, parent);
    }
}

void tierPolicy(const Query& q)
{
    tapi::InstanceRef policy = lookup(q, q.jobVol(q.name()));
    if (!policy) {
        const std::string id = q.prop("InstanceID");
        const InstanceList policies = q.list(id + "-policy");
        if (!policies.empty())
            policy = policies.front();
        if (!policy) {
            if (Query::debugOn())
                Query::debug("getReference policy not found for " + id);
            return;
        }
    }
    tapi::InstanceRef inst = associate(q, "VANTOR_TierPolicySetAppliesToElement",
                                       "ManagedElement", self(q), "PolicySet", policy);
    if (inst)
        inst->setProperty("RulePriority",
                          tapi::Value(tapi::Value::uint32(2), tapi::Type::TYPE_UINT32));
    finish(q, inst);
}

// The volumes of a masking view, each with the next unit number from a
// random start; a null entry uses a number up as well.
void viewVolumes(const Query& q)
{
    static RandomGenerator random;
    uint64_t number = random.getRandomNumber(0, 100, 0);
    const std::string device = q.prop("DeviceID");
    const InstanceList direct = q.list(device + "-volume");
    if (!direct.empty()) {
        for (const tapi::InstanceRef& volume : direct) {
            const uint64_t unit = number++;
            if (volume)
                emitUnit(q, volume, unit);
        }
        return;
    }
    for (const tapi::InstanceRef& group : q.list(device + "-group")) {
        if (!group)
            continue;
        const std::string id =
            has(group->instanceName(), "InstanceID") ? Query::prop(group, "InstanceID") : device;
        const InstanceList children = q.list(id + "-group");
        if (children.empty()) {
            for (const tapi::InstanceRef& volume : q.list(id + "-volume")) {
                const uint64_t unit = number++;
                if (volume)
                    emitUnit(q, volume, unit);
            }
            continue;
        }
        // A cascaded group: the volumes of its child groups.
        for (const tapi::InstanceRef& child : children) {
            if (!child)
                continue;
            for (const tapi::InstanceRef& volume :
                 q.list(Query::prop(child, "InstanceID") + "-volume")) {
                const uint64_t unit = number++;
                if (!volume) {
                    xmlreaderLog(blog::Severity_ERROR, __FILE__, __LINE__,
                                 "volumeref not found " + device);
                    return;
                }
                emitUnit(q, volume, unit);
            }
        }
    }
}

// The synchronization whose target is the source.
void replicaSource(const Query& q)
{
    const tapi::InstanceRef paired = q.ses.GetInstanceRefFromVoltoVolRefMap(self(q));
    if (!paired)
        return;
    q.emit(lookup(q, q.prop("DeviceID") + q.prop("SystemName") + Query::prop(paired, "DeviceID") +
                         Query::prop(paired, "SystemName")));
}

// The synchronization between the source and its first replica target,
// the source taken as source first, then as target.
void replicaTarget(const Query& q)
{
    const std::string device = q.prop("DeviceID");
    const std::string system = q.prop("SystemName");
    const InstanceList targets =
        q.list(device + Session::sharedText(Session::PLUS) + system + "-vostrel");
    if (targets.empty() || !targets.front())
        return;
    const tapi::InstanceRef& target = targets.front();
    const std::string other = Query::prop(target, "DeviceID") + Query::prop(target, "SystemName");
    const tapi::InstanceRef found = lookup(q, other + device + system);
    q.emit(found ? found : lookup(q, device + system + other));
}

// The run-time synchronizations that name the source at either end, for a
// question of their class, of any class above it or of none: the rules
// answer only for the names of the classes they know, and find a pair by
// its key from one of its ends. Read from a copy of the list.
void synchronizationsOf(const Query& q, const tapi::ClassDef& through)
{
    const bool any = XMLDataApi::isGeneric(through);
    const InstanceList records = q.ses.synchronizationsCopy();
    const std::string name = q.name();
    for (const tapi::InstanceRef& record : records) {
        if (!record || (!any && !record->getClass().isA(through)))
            continue;
        for (const char* end : {"SystemElement", "SyncedElement"}) {
            const tapi::FoundProperty p = record->findProperty(end);
            if (p != nullptr && p->getValue().isAssigned() && p->getValue().getReference() &&
                p->getValue().getReference()->instanceName() == name) {
                q.emit(record);
                break;
            }
        }
    }
}

// The ends of the synchronizations: those of the run-time list and those
// the session holds (under their names or pair keys) and keeps.
void synchronizedEnds(const Query& q, XMLDataApi::Ends& ends)
{
    for (const tapi::InstanceRef& record : q.ses.synchronizationsCopy())
        ends.referredBy(record);
    if (const tapi::ClassDef* synchronized = q.findClass("CIM_Synchronized"))
        for (const tapi::InstanceRef& record : q.ses.getElementsOf(*synchronized))
            ends.referredBy(record);
}

// The sources each rule below answers for, as the methods make the lists
// and maps it reads.

// The groups, whose lists hold their group synchronizations, and the ends
// of those the session holds.
void groupSynchronizationEnds(const Query& q, XMLDataApi::Ends& ends)
{
    ends.every(q.findClass("CIM_ReplicationGroup"));
    synchronizedEnds(q, ends);
}

// A group's member groups are in the lists of its InstanceID.
void groupMemberEnds(const Query& q, XMLDataApi::Ends& ends)
{
    ends.every(q.findClass("CIM_MaskingGroup"));
}

// The element a policy is tied to has an entry of the job map under its
// name, as have the volumes and views (each names the other) and the jobs.
void tierPolicyEnds(const Query& q, XMLDataApi::Ends& ends)
{
    for (const auto& entry : q.ses.getJobVolRefMapCopy())
        ends.named.insert(entry.first);
}

struct Rule {
    const char* resultPart;
    const char* label;
    void (*run)(const Query& q);
    void (*ends)(const Query& q, XMLDataApi::Ends& ends);
};

// The rules that answer for any source by the result class alone, in
// their order; each ends the query, also when it fails.
const Rule RULES[] = {
    {"QX_StorageSynchronized_SV_SV", "QX_GroupSynchronized_RG_RG : ", synchronizations, synchronizedEnds},
    {"_GroupSynchronized", "QX_GroupSynchronized_RG_RG : ", groupSynchronizations, groupSynchronizationEnds},
    {"QX_MemberOfCollection_DMG_DMG", "QX_MemberOfCollection_DMG_DMG : ", deviceGroupMembers, groupMemberEnds},
    {"QX_MemberOfCollection_IMG_IMG", "QX_MemberOfCollection_IMG_IMG : ", initiatorGroupMembers, groupMemberEnds},
    {"Corv_TierPolicySetAppliesToElement", "Corv_TierPolicySetAppliesToElement : ", tierPolicy, tierPolicyEnds},
};

// The classes of the masking views whose names the rule of a view's
// volumes tests.
const char* const VIEW_CLASSES[] = {"Corv_LunMaskingView", "Farl_LunMaskingSCSIProtocolController"};

// Runs the rule under its handler; false when it failed.
bool guarded(const Query& q, const char* label, void (*run)(const Query& q))
{
    try {
        run(q);
        return true;
    } catch (const tapi::Exception& e) {
        Query::logError(label, e);
        return false;
    }
}

}  // namespace

bool XMLDataApi::referenceRules(const Query& q, const tapi::ClassDef& through)
{
    const std::string& result = through.getFqName();
    for (const Rule& rule : RULES) {
        if (has(result, rule.resultPart)) {
            guarded(q, rule.label, rule.run);
            return true;
        }
    }
    const std::string name = q.name();
    if ((has(name, VIEW_CLASSES[0]) || has(name, VIEW_CLASSES[1])) && has(result, "ProtocolControllerForUnit")) {
        guarded(q, "MaskingView ref : ", viewVolumes);
        return true;
    }
    // A failure of the first goes on with the second; of the second, with
    // the associations the array keeps.
    if (has(result, "CIM_StorageSynchronized") &&
        guarded(q, "CIM_StorageSynchronized ref : ", replicaSource))
        return true;
    return (has(result, "StorageSynchronized_SV_SV") || has(result, "CIM_SettingsDefineState")) &&
           guarded(q, "getJob : ", replicaTarget);
}

void XMLDataApi::ruleEnds(const Query& q, const tapi::ClassDef& through, Ends& ends)
{
    const std::string& result = through.getFqName();
    for (const Rule& rule : RULES) {
        if (has(result, rule.resultPart)) {
            rule.ends(q, ends);
            return;
        }
    }
    // The views, whose names hold their classes' names.
    if (has(result, "ProtocolControllerForUnit"))
        for (const char* view : VIEW_CLASSES)
            ends.every(q.findClass(view));
    // A replica's source and target, which the synchronizations join.
    if (has(result, "CIM_StorageSynchronized") || has(result, "StorageSynchronized_SV_SV") ||
        has(result, "CIM_SettingsDefineState"))
        synchronizedEnds(q, ends);
}

void XMLDataApi::Ends::every(const tapi::ClassDef* cls)
{
    if (cls != nullptr && std::find(everyOf.begin(), everyOf.end(), cls) == everyOf.end())
        everyOf.push_back(cls);
}

void XMLDataApi::Ends::name(const tapi::ConstInstanceRef& element)
{
    if (!element)
        return;
    try {
        named.insert(element->instanceName());
    } catch (const tapi::Exception&) {
        // Without its keys it is nobody's end.
    }
}

void XMLDataApi::Ends::referredBy(const tapi::ConstInstanceRef& association)
{
    if (!association)
        return;
    try {
        for (CI_AutoPtr_U<tapi::ConstPropertyIterator> p = association->getProperties(false); p->hasNext();) {
            const tapi::Value& value = p->next().getValue();
            if (value.isAssigned() && value.getType().getType() == tapi::Type::TYPE_REFERENCE)
                name(value.getReference());
        }
    } catch (const tapi::Exception&) {
        // A reference that cannot be read names no end.
    }
}

XMLDataApi::Ends XMLDataApi::referenceEnds(const tapi::SessionRef& session, const tapi::ClassDef& through)
{
    static const std::string noRole;
    const tapi::ConstInstanceRef noSource;
    tapi::meta::InstanceVectorCollector unused;
    const Query q(session, unused, noSource, tapi::Association::classDef(), through, noRole, noRole,
                  tapi::PropertySet::EMPTY);
    // The ends' properties are read as a query reads them.
    const RulesReading reading(q.ses);
    Ends ends;
    // Every association is of the generic class: every element may be an
    // end of one.
    if (isGeneric(through)) {
        ends.every(&tapi::Instance::classDef());
        return ends;
    }
    ruleEnds(q, through, ends);
    // synchronizationsOf: the ends of the run-time synchronizations of the
    // class.
    for (const tapi::InstanceRef& record : q.ses.synchronizationsCopy())
        if (record && record->getClass().isA(through))
            ends.referredBy(record);
    linkEnds(q, through, ends);
    maskingEnds(q, through, ends);
    return ends;
}

tapi::InstanceRef XMLDataApi::linkInstance(const Query& q, const Link& link)
{
    if (link.record != nullptr)
        return recordInstance(q.session, *link.assocClass, *link.record);
    tapi::PropertySet keys(2);
    keys.add(reference(*link.assocClass, link.role.c_str(), self(q)));
    keys.add(reference(*link.assocClass, link.endRole.c_str(), link.end));
    tapi::InstanceRef inst = link.assocClass->newInstance(q.session, keys, tapi::PropertySet::EMPTY);
    if (!inst)
        return inst;
    if (link.assocClass->getName() == "VANTOR_AllocatedFromStoragePool")
        inst->setProperty("VantorBoundToThinStoragePool",
                          tapi::Value(true, tapi::Type::TYPE_BOOLEAN));
    inst->assurePopulated();
    return inst;
}

void XMLDataApi::getReferences(const tapi::SessionRef& session, tapi::InstanceCollector& collector,
                               const tapi::ConstInstanceRef& source,
                               const tapi::ClassDef& remoteClass, const tapi::ClassDef& resultClass,
                               const std::string& role, const tapi::PropertySet& props)
{
    bexl::sys::StackTrack track("getReferences()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    static const std::string noResultRole;
    if (!source)
        return;
    Session& ses = dynamic_cast<Session&>(*session);
    const AnswerKey key = answerKey(true, source, remoteClass, resultClass, role, noResultRole, props);
    if (serveKept(ses, key, collector))
        return;
    const AnswerStamp before = stampOf(ses);
    const RulesReading reading(ses);
    Keeping keeping(collector);
    Answer answer(keeping, nullptr, nullptr);
    const Query q(session, answer, source, remoteClass, resultClass, role, noResultRole, props);
    referenceRules(q, resultClass);
    try {
        synchronizationsOf(q, resultClass);
    } catch (const tapi::Exception& e) {
        Query::logError("synchronizations : ", e);
    }
    bool failed = false;
    for (const Link& link : getLinks(q, resultClass, role)) {
        try {
            q.emit(linkInstance(q, link));
        } catch (const tapi::Exception& e) {
            Query::logError("references " + link.assocClass->getName() + " : ", e);
            failed = true;
        }
    }
    if (!failed)
        keepAnswer(ses, key, before, source, keeping);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
