// The associations of group masking, from the lists that the groups' and
// views' methods keep: a view and its initiator, target and device groups
// (each group lists its views), a volume and the views whose device groups
// hold it, the group masking service and the groups and views of its
// system, and a job and the view or group it made or changed (the
// job-to-volume map under the job's name). A group or view that has been
// deleted is no end, although a list of the other end may still name it.
#include <map>
#include <string>

#include "Session.h"
#include "XMLDataApi.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

typedef XMLDataApi::Query Query;
typedef XMLDataApi::Link Link;
typedef XMLDataApi::LinkList LinkList;
typedef XMLDataApi::InstanceList InstanceList;

const char VIEW[] = "Corv_LunMaskingView";
const char SERVICE[] = "Corv_GroupMaskingMappingService";

// A view's group lists and the association of each kind of group.
struct GroupKind {
    const char* groupClass;
    const char* viewListSuffix;
    const char* association;
};

const GroupKind GROUP_KINDS[] = {
    {"QX_InitiatorMaskingGroup", "-Igroup", "Corv_AssociatedInitiatorMaskingGroup"},
    {"QX_TargetMaskingGroup", "-Tgroup", "Corv_AssociatedTargetMaskingGroup"},
    {"QX_DeviceMaskingGroup", "-group", "Corv_AssociatedDeviceMaskingGroup"},
};

// The group masking service of the system of that name.
tapi::InstanceRef serviceOf(const Query& q, const std::string& system)
{
    return q.lookup(XMLDataApi::recordText(
        std::string("root/vantor:") + SERVICE + "%CreationClassName=" + SERVICE +
        "%Name=VantorGroupMaskingMappingService%SystemCreationClassName=Corv_StorageSystem"
        "%SystemName=" +
        system));
}

class MaskingLinks {
public:
    MaskingLinks(const Query& q, const tapi::ClassDef& through) : q(q), through(through) {}

    // The association class of that name where the query asks for it.
    const tapi::ClassDef* wanted(const char* name) const
    {
        const tapi::ClassDef* cls = q.findClass(name);
        return cls != nullptr && (XMLDataApi::isGeneric(through) || cls->isA(through)) ? cls : nullptr;
    }

    // Still held by the session, not only named by a list.
    bool held(const tapi::InstanceRef& x) const
    {
        return x && q.lookup(x->instanceName());
    }

    void add(const tapi::ClassDef* cls, const char* role, const tapi::InstanceRef& end,
             const char* endRole)
    {
        if (cls != nullptr && held(end))
            out.push_back(Link{cls, role, end, endRole, nullptr});
    }

    void ofView();
    void ofGroup(const GroupKind& kind);
    void ofService();
    void ofVolume();
    void ofJob();

    const Query& q;
    const tapi::ClassDef& through;
    LinkList out;

private:
    bool viewHolds(const tapi::InstanceRef& view, const std::string& device) const;
};

void MaskingLinks::ofView()
{
    const std::string device = Query::text(q.source, "DeviceID");
    for (const GroupKind& kind : GROUP_KINDS) {
        const tapi::ClassDef* cls = wanted(kind.association);
        const tapi::ClassDef* groupClass = q.findClass(kind.groupClass);
        if (cls == nullptr)
            continue;
        for (const tapi::InstanceRef& group : q.list(device + kind.viewListSuffix))
            if (Query::isA(group, groupClass))
                add(cls, "Dependent", group, "Antecedent");
    }
    if (const tapi::ClassDef* affects = wanted("Corv_ServiceAffectsElement"))
        add(affects, "AffectedElement", serviceOf(q, Query::text(q.source, "SystemName")), "AffectingElement");
}

void MaskingLinks::ofGroup(const GroupKind& kind)
{
    const std::string id = Query::text(q.source, "InstanceID");
    if (const tapi::ClassDef* cls = wanted(kind.association)) {
        const tapi::ClassDef* viewClass = q.findClass(VIEW);
        for (const tapi::InstanceRef& view : q.list(id + "-groupToView"))
            if (Query::isA(view, viewClass))
                add(cls, "Antecedent", view, "Dependent");
    }
    // A group's id begins with its system's name.
    if (const tapi::ClassDef* affects = wanted("Corv_ServiceAffectsElement"))
        add(affects, "AffectedElement", serviceOf(q, q.split(id, 0)), "AffectingElement");
}

void MaskingLinks::ofService()
{
    const tapi::ClassDef* affects = wanted("Corv_ServiceAffectsElement");
    if (affects == nullptr)
        return;
    const std::string system = Query::text(q.source, "SystemName");
    const std::string prefix = system + Session::sharedText(Session::PLUS);
    for (const GroupKind& kind : GROUP_KINDS) {
        // The groups the session holds and, after a restart, those the
        // instance cache kept that nothing has looked up yet.
        std::map<std::string, tapi::InstanceRef> groups;
        for (const auto& entry : q.ses.getInstIDMapEntriesOf(kind.groupClass))
            groups.emplace(entry.second->instanceName(), entry.second);
        const tapi::ClassDef* groupClass = q.findClass(kind.groupClass);
        if (groupClass != nullptr && q.ses.getPersistOperation())
            for (tapi::Session::InstanceIteratorRef kept =
                     q.ses.getCachedInstances(*groupClass, tapi::PropertySet::EMPTY);
                 kept->hasNext();) {
                const tapi::InstanceRef group = kept->next();
                if (group && group->getClass().getName() == kind.groupClass)
                    groups.emplace(group->instanceName(), group);
            }
        for (const auto& group : groups)
            if (Query::text(group.second, "InstanceID").compare(0, prefix.size(), prefix) == 0)
                add(affects, "AffectingElement", group.second, "AffectedElement");
    }
    const tapi::ClassDef* viewClass = q.findClass(VIEW);
    for (const tapi::InstanceRef& view : q.list(system + "-view"))
        if (Query::isA(view, viewClass))
            add(affects, "AffectingElement", view, "AffectedElement");
}

// The volumes of a view are those of its device groups, or of their child
// groups where they have some.
bool MaskingLinks::viewHolds(const tapi::InstanceRef& view, const std::string& device) const
{
    const auto listed = [&](const std::string& key) {
        for (const tapi::InstanceRef& volume : q.list(key))
            if (volume && Query::text(volume, "DeviceID") == device)
                return true;
        return false;
    };
    const std::string viewId = Query::text(view, "DeviceID");
    if (listed(viewId + "-volume"))
        return true;
    for (const tapi::InstanceRef& group : q.list(viewId + "-group")) {
        const std::string id = Query::text(group, "InstanceID");
        if (id.empty())
            continue;
        const InstanceList children = q.list(id + "-group");
        if (children.empty() && listed(id + "-volume"))
            return true;
        for (const tapi::InstanceRef& child : children)
            if (listed(Query::text(child, "InstanceID") + "-volume"))
                return true;
    }
    return false;
}

void MaskingLinks::ofVolume()
{
    // Looked for only where the query names the association: every view of
    // the system is read.
    if (XMLDataApi::isGeneric(through))
        return;
    const tapi::ClassDef* unit = wanted("VANTOR_ProtocolControllerForUnit");
    if (unit == nullptr)
        return;
    const std::string device = Query::text(q.source, "DeviceID");
    const tapi::ClassDef* viewClass = q.findClass(VIEW);
    for (const tapi::InstanceRef& view : q.list(Query::text(q.source, "SystemName") + "-view"))
        if (Query::isA(view, viewClass) && viewHolds(view, device))
            add(unit, "Dependent", view, "Antecedent");
}

void MaskingLinks::ofJob()
{
    const tapi::ClassDef* affected = wanted("VANTOR_AffectedJobElement");
    if (affected == nullptr)
        return;
    const tapi::InstanceRef made = q.lookup(q.jobVol(q.name()));
    if (Query::isA(made, q.findClass("CIM_ProtocolController")) ||
        Query::isA(made, q.findClass("CIM_MaskingGroup")))
        add(affected, "AffectingElement", made, "AffectedElement");
}

}  // namespace

void XMLDataApi::maskingEnds(const Query& q, const tapi::ClassDef& through, Ends& ends)
{
    const MaskingLinks links(q, through);
    const bool affects = links.wanted("Corv_ServiceAffectsElement") != nullptr;
    bool grouped = false;
    for (const GroupKind& kind : GROUP_KINDS) {
        const bool associated = links.wanted(kind.association) != nullptr;
        grouped = grouped || associated;
        if (associated || affects)
            ends.every(q.findClass(kind.groupClass));
    }
    if (grouped || affects)
        ends.every(q.findClass(VIEW));
    if (affects)
        ends.every(q.findClass(SERVICE));
    // ofJob: the jobs, which linkEnds names by their entries.
    // A volume's views are those of its system that hold it: the volumes
    // the views of every system hold.
    if (isGeneric(through) || links.wanted("VANTOR_ProtocolControllerForUnit") == nullptr)
        return;
    const tapi::ClassDef* systemClass = q.findClass("CIM_System");
    const tapi::ClassDef* viewClass = q.findClass(VIEW);
    if (systemClass == nullptr || viewClass == nullptr)
        return;
    // The systems come from the data files: all are registered at the start.
    for (const tapi::InstanceRef& system : q.ses.getElementsOf(*systemClass, false)) {
        for (const tapi::InstanceRef& view : q.list(Query::text(system, "Name") + "-view")) {
            if (!Query::isA(view, viewClass))
                continue;
            const std::string viewId = Query::text(view, "DeviceID");
            for (const tapi::InstanceRef& volume : q.list(viewId + "-volume"))
                ends.name(volume);
            listedVolumes(q, viewId + "-group", ends);
        }
    }
}

XMLDataApi::LinkList XMLDataApi::maskingLinks(const Query& q, const tapi::ClassDef& through)
{
    MaskingLinks links(q, through);
    if (Query::isA(q.source, q.findClass(VIEW))) {
        links.ofView();
        return std::move(links.out);
    }
    for (const GroupKind& kind : GROUP_KINDS) {
        if (Query::isA(q.source, q.findClass(kind.groupClass))) {
            links.ofGroup(kind);
            return std::move(links.out);
        }
    }
    if (Query::isA(q.source, q.findClass(SERVICE)))
        links.ofService();
    else if (Query::isA(q.source, q.findClass("Corv_StorageVolume")))
        links.ofVolume();
    else if (Query::isA(q.source, q.findClass("QX_ConcreteJob")))
        links.ofJob();
    return std::move(links.out);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
