// The associations of a simulated instance as the array keeps them: the
// association records that name it (those of the data files and those the
// session adds when it makes a volume's view), and the relations of the
// volumes made at run time, which the session keeps in lists and maps
// only: a pool's views lead to its volumes and a view and its volume name
// each other (the job-to-volume map), a volume's Caption names its pool and
// its SystemName its system, a system's list under its Name holds the
// volumes made on it, and the lists under its Name and "-processors" or
// "-ports" the processors and ports built for it. Associators and
// references both read them, so that the two answers agree.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Instance/Instance.h"
#include "Session.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

typedef XMLDataApi::Query Query;
typedef XMLDataApi::Link Link;
typedef XMLDataApi::LinkList LinkList;
typedef XMLDataApi::InstanceList InstanceList;

// The source's string property, empty when it has none.
std::string textOf(const Query& q, const char* name)
{
    return Query::text(q.source, name);
}

// The class is through or derives from it; every class stands under the
// generic classes.
bool under(const tapi::ClassDef* cls, const tapi::ClassDef& through)
{
    return cls != nullptr && (XMLDataApi::isGeneric(through) || cls->isA(through));
}

// Query::isA for one class, over instances mostly of one class.
class ClassTest {
public:
    explicit ClassTest(const tapi::ClassDef* cls) : cls(cls) {}
    bool operator()(const tapi::InstanceRef& x)
    {
        if (cls == nullptr || !x)
            return false;
        const tapi::ClassDef* of = &x->getClass();
        if (of != last) {
            last = of;
            lastIs = of->isA(*cls);
        }
        return lastIs;
    }

private:
    const tapi::ClassDef* cls;
    const tapi::ClassDef* last = nullptr;
    bool lastIs = false;
};

class Links {
public:
    // The source's name text; Exception when it has none.
    Links(const Query& q, const std::string& role)
        : q(q), role(role), sourceName(q.source->instanceName()),
          sourceRecordName(XMLDataApi::recordText(sourceName))
    {
        // An element of the records is registered under its record's
        // name, one made at run time under its own.
        tapi::InstanceRef registered = q.lookup(sourceRecordName);
        if (!isSource(registered) && sourceRecordName != sourceName)
            registered = q.lookup(sourceName);
        if (isSource(registered))
            sourceRegistered = registered;
    }

    // An instance of another class has another name.
    bool isSource(const tapi::InstanceRef& x) const
    {
        if (!x)
            return false;
        if (x.get() == q.source.get())
            return true;
        const tapi::ClassDef& cls = x->getClass();
        const tapi::ClassDef& own = q.source->getClass();
        return (&cls == &own || cls.getName() == own.getName()) && x->instanceName() == sourceName;
    }

    // The object the association records are mapped to: the one the
    // session registered under the source's name. After a restart the
    // source may be another object of that name, read back from the
    // instance cache.
    const tapi::Instance& mapped() const { return sourceRegistered ? *sourceRegistered : *q.source; }

    // The instance a record's reference value names when the value is the
    // source's registered name (as the records write it, with the "+"
    // separator), found without a lookup; else null.
    tapi::InstanceRef namedSource(const std::string& value) const
    {
        return sourceRegistered && value == sourceRecordName ? sourceRegistered : tapi::InstanceRef();
    }

    // An association is known by its class, the two roles and the other
    // end, which the session holds as one instance under its name.
    void add(const tapi::ClassDef* cls, const std::string& nearRole, const tapi::InstanceRef& end,
             const std::string& endRole, const XMLInstance* record)
    {
        if (cls == nullptr || !end || isSource(end) || (!role.empty() && role != nearRole))
            return;
        // The link holds its end, so that no other instance takes its
        // address while the key names it.
        if (seen.insert(Key{cls, end.get(), roleId(nearRole), roleId(endRole)}))
            out.push_back(Link{cls, nearRole, end, endRole, record});
    }

    // Room for count more links; grows as the list would.
    void expect(std::size_t count)
    {
        const std::size_t needed = out.size() + count;
        if (needed <= out.capacity())
            return;
        out.reserve(std::max(needed, 2 * out.capacity()));
        seen.reserve(out.capacity());
    }

    LinkList out;

private:
    // A source's links name few roles: each is known by its place here.
    std::uint32_t roleId(const std::string& name)
    {
        for (std::size_t at = 0; at < roles.size(); ++at)
            if (roles[at] == name)
                return static_cast<std::uint32_t>(at);
        roles.push_back(name);
        return static_cast<std::uint32_t>(roles.size() - 1);
    }

    struct Key {
        const tapi::ClassDef* cls;
        const tapi::Instance* end;
        std::uint32_t role;
        std::uint32_t endRole;
        bool operator==(const Key& o) const
        {
            return cls == o.cls && end == o.end && role == o.role && endRole == o.endRole;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            const auto word = [](const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); };
            return mixBits(word(k.end) * 31 + word(k.cls) + (static_cast<std::uint64_t>(k.role) << 32 | k.endRole));
        }
    };

    const Query& q;
    const std::string& role;
    const std::string sourceName;
    const std::string sourceRecordName;
    tapi::InstanceRef sourceRegistered;
    std::vector<std::string> roles;
    OpenSet<Key, KeyHash> seen{Key{nullptr, nullptr, 0, 0}};
};

// Every reference of a record that names the source joins it to each of
// the record's other references.
void recordLinks(const Query& q, const tapi::ClassDef& through, Links& links)
{
    std::vector<std::pair<const XMLProperty*, tapi::InstanceRef>> ends;
    std::vector<bool> near;
    const std::vector<Session::AssociationList> entries = q.ses.getAssociationEntries(links.mapped());
    std::size_t records = 0;
    for (const std::vector<const XMLInstance*>& entry : entries)
        records += entry.size();
    links.expect(records);
    for (const std::vector<const XMLInstance*>& entry : entries) {
        // An entry's records are of one leaf class, mostly.
        const std::string* leafName = nullptr;
        const tapi::ClassDef* cls = nullptr;
        for (const XMLInstance* record : entry) {
            if (record == nullptr)
                continue;
            if (leafName == nullptr || record->GetLeafClass() != *leafName) {
                leafName = &record->GetLeafClass();
                cls = q.findClass(*leafName);
            }
            if (!under(cls, through))
                continue;
            ends.clear();
            near.clear();
            for (const XMLProperty& p : record->GetXMLPropertyVector()) {
                if (p.GetType() != "REFERENCE")
                    continue;
                tapi::InstanceRef end = links.namedSource(p.GetValue());
                const bool named = static_cast<bool>(end);
                if (!named)
                    end = q.lookup(p.GetValue());
                near.push_back(named || links.isSource(end));
                ends.emplace_back(&p, end);
            }
            for (std::size_t at = 0; at < ends.size(); ++at) {
                if (!near[at])
                    continue;
                const XMLProperty* nearProperty = ends[at].first;
                for (const auto& far : ends)
                    if (far.first != nearProperty)
                        links.add(cls, nearProperty->GetName(), far.second, far.first->GetName(),
                                  record);
            }
        }
    }
}

// The class of that name when it is through or under it, else null.
const tapi::ClassDef* wanted(const Query& q, const char* name, const tapi::ClassDef& through)
{
    const tapi::ClassDef* cls = q.findClass(name);
    return under(cls, through) ? cls : nullptr;
}

// The name text of an instance, empty for one without its keys.
std::string nameOf(const tapi::InstanceRef& x)
{
    try {
        return x ? x->instanceName() : std::string();
    } catch (const tapi::Exception&) {
        return std::string();
    }
}

// A volume view joins its pool and its volume through the association
// classes of its family.
const tapi::ClassDef* viewAssociation(const Query& q, const tapi::InstanceRef& view, bool toPool,
                                      const tapi::ClassDef& through)
{
    const bool farlight = view->getClass().getName().rfind("Farl_", 0) == 0;
    return wanted(q,
                  toPool ? Session::viewPoolAssociation(farlight)
                         : Session::viewVolumeAssociation(farlight),
                  through);
}

void runTimeLinks(const Query& q, const tapi::ClassDef& through, Links& links)
{
    const tapi::ClassDef* allocated = wanted(q, "VANTOR_AllocatedFromStoragePool", through);
    const tapi::ClassDef* device = wanted(q, "VANTOR_SystemDevice", through);
    const tapi::ClassDef* component = wanted(q, "VANTOR_ComponentCS", through);
    const tapi::ClassDef* viewClass = q.findClass("CIM_VolumeView");
    const tapi::ClassDef* volumeClass = q.findClass("CIM_StorageVolume");
    const tapi::InstanceRef self = tapi::InstanceRef::unconst(q.source);

    if (Query::isA(self, q.findClass("CIM_StoragePool"))) {
        // A volume's view is listed under its pool's name and maps to the
        // volume.
        const std::string name = q.name();
        const InstanceList views = q.lookup(name) ? q.list(name) : InstanceList();
        for (const tapi::InstanceRef& view : views) {
            const std::string viewName = nameOf(view);
            if (viewName.empty())
                continue;
            const std::string volume = q.jobVol(viewName);
            if (allocated != nullptr && !volume.empty())
                links.add(allocated, "Antecedent", q.lookup(volume), "Dependent", nullptr);
            if (Query::isA(view, viewClass))
                links.add(viewAssociation(q, view, true, through), "Antecedent", view, "Dependent",
                          nullptr);
        }
    }
    if (Query::isA(self, viewClass)) {
        const tapi::InstanceRef volume = q.lookup(q.jobVol(q.name()));
        if (Query::isA(volume, volumeClass))
            links.add(viewAssociation(q, self, false, through), "Dependent", volume, "Antecedent",
                      nullptr);
    }
    if (Query::isA(self, volumeClass)) {
        const tapi::InstanceRef view = q.lookup(q.jobVol(q.name()));
        if (Query::isA(view, viewClass))
            links.add(viewAssociation(q, view, false, through), "Antecedent", view, "Dependent",
                      nullptr);
        if (allocated != nullptr) {
            const std::string caption = textOf(q, "Caption");
            const tapi::InstanceRef pool = caption.empty() ? tapi::InstanceRef() : q.lookup(caption);
            if (Query::isA(pool, q.findClass("CIM_StoragePool")))
                links.add(allocated, "Dependent", pool, "Antecedent", nullptr);
        }
        const std::string systemClass = textOf(q, "SystemCreationClassName");
        const std::string systemName = textOf(q, "SystemName");
        if (device != nullptr && !systemClass.empty() && !systemName.empty())
            links.add(device, "PartComponent",
                      q.lookup(XMLDataApi::recordText("root/vantor:" + systemClass +
                                                      "%CreationClassName=" + systemClass +
                                                      "%Name=" + systemName)),
                      "GroupComponent", nullptr);
    }
    if ((device == nullptr && component == nullptr) ||
        !Query::isA(self, q.findClass("CIM_System")))
        return;
    const std::string name = textOf(q, "Name");
    if (name.empty())
        return;
    {
        tapi::meta::InstanceVectorCollector built;
        const Query first(q.session, built, q.source, q.assocClass, q.resultClass, q.role,
                          q.resultRole, q.props);
        XMLDataApi::buildListedElements(first);
    }
    if (device != nullptr) {
        const tapi::ClassDef* systemVolume = q.findClass("VANTOR_StorageVolume");
        const InstanceList volumes = q.list(name);
        links.expect(volumes.size());
        ClassTest isVolume(systemVolume);
        for (const tapi::InstanceRef& volume : volumes)
            if (isVolume(volume))
                links.add(device, "GroupComponent", volume, "PartComponent", nullptr);
        // A processor's front-end ports, built on first use.
        const tapi::ClassDef* portClass = q.findClass("CIM_LogicalPort");
        for (const tapi::InstanceRef& port : q.list(name + "-ports"))
            if (Query::isA(port, portClass))
                links.add(device, "GroupComponent", port, "PartComponent", nullptr);
    }
    // A system's processors that its chassis or its rules list.
    if (component != nullptr) {
        const tapi::ClassDef* processorClass = q.findClass("VANTOR_StorageProcessorSystem");
        for (const tapi::InstanceRef& processor : q.list(name + "-processors"))
            if (Query::isA(processor, processorClass))
                links.add(component, "GroupComponent", processor, "PartComponent", nullptr);
    }
}

// A job joins the volumes it made or changed, which the job-to-volume map
// lists under its name and its volume's position.
void jobLinks(const Query& q, const tapi::ClassDef& through, Links& links)
{
    const tapi::ClassDef* affected = wanted(q, "VANTOR_AffectedJobElement", through);
    if (affected == nullptr)
        return;
    const tapi::InstanceRef self = tapi::InstanceRef::unconst(q.source);
    const tapi::ClassDef* jobClass = q.findClass("CIM_ConcreteJob");
    const std::string name = q.name();
    // A volume's jobs: looked for only where the query names the
    // association.
    if (!XMLDataApi::isGeneric(through) && Query::isA(self, q.findClass("CIM_StorageVolume"))) {
        static const std::string prefix = Instance::JOB_NAME_PREFIX;
        for (const auto& entry : q.ses.getJobEntriesNaming(XMLDataApi::recordText(name))) {
            const std::size_t dev = entry.first.find("dev=");
            if (entry.second != name || dev == std::string::npos || entry.first.compare(0, prefix.size(), prefix) != 0)
                continue;
            const tapi::InstanceRef job = q.lookup(entry.first.substr(0, dev));
            if (Query::isA(job, jobClass))
                links.add(affected, "AffectedElement", job, "AffectingElement", nullptr);
        }
        return;
    }
    if (!Query::isA(self, jobClass))
        return;
    const std::string count = textOf(q, "JobStatus");
    const long volumes = std::strtol(count.c_str(), nullptr, 10);
    const tapi::ClassDef* volumeClass = q.findClass("CIM_StorageVolume");
    for (long i = 1; i <= volumes; ++i) {
        // A shipped volume is registered under its record's name.
        const tapi::InstanceRef volume =
            q.lookup(q.ses.registeredIdOf(q.jobVol(name + "dev=" + std::to_string(i))));
        if (Query::isA(volume, volumeClass))
            links.add(affected, "AffectingElement", volume, "AffectedElement", nullptr);
    }
}

// A job joins the element whose method made it, which the job-to-volume
// map names under the job's name and its owner suffix.
void ownerLinks(const Query& q, const tapi::ClassDef& through, Links& links)
{
    const tapi::ClassDef* owning = wanted(q, "VANTOR_OwningJobElement", through);
    if (owning == nullptr)
        return;
    const tapi::InstanceRef self = tapi::InstanceRef::unconst(q.source);
    const tapi::ClassDef* jobClass = q.findClass("CIM_ConcreteJob");
    const std::string name = q.name();
    if (Query::isA(self, jobClass)) {
        const std::string owner = q.jobVol(name + Session::OWNER_ENTRY);
        if (!owner.empty())
            links.add(owning, "OwnedElement", q.lookup(XMLDataApi::recordText(owner)),
                      "OwningElement", nullptr);
        return;
    }
    // An element's jobs: looked for only where the query names the
    // association.
    if (XMLDataApi::isGeneric(through))
        return;
    const std::string own = XMLDataApi::recordText(name);
    const std::string suffix = Session::OWNER_ENTRY;
    for (const auto& entry : q.ses.getJobEntriesNaming(own)) {
        const std::string& key = entry.first;
        if (key.size() <= suffix.size() ||
            key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0 ||
            XMLDataApi::recordText(entry.second) != own)
            continue;
        const tapi::InstanceRef job = q.lookup(key.substr(0, key.size() - suffix.size()));
        if (Query::isA(job, jobClass))
            links.add(owning, "OwningElement", job, "OwnedElement", nullptr);
    }
}

// A masking group's members, in the lists its creation and its member
// changes keep: volumes (in order) of a device group, hardware
// identifiers of an initiator group, ports of a target group; and a
// member's groups where the lists say which.
void memberLinks(const Query& q, const tapi::ClassDef& through, Links& links)
{
    const tapi::ClassDef* member = wanted(q, "VANTOR_MemberOfCollection", through);
    const tapi::ClassDef* ordered = wanted(q, "VANTOR_OrderedMemberOfCollection", through);
    if (member == nullptr && ordered == nullptr)
        return;
    const tapi::InstanceRef self = tapi::InstanceRef::unconst(q.source);
    const tapi::ClassDef* volumeClass = q.findClass("CIM_StorageVolume");
    const tapi::ClassDef* hardwareClass = q.findClass("CIM_StorageHardwareID");
    const std::string id = textOf(q, "InstanceID");
    if (Query::isA(self, q.findClass("CIM_MaskingGroup")) && !id.empty()) {
        if (ordered != nullptr)
            for (const tapi::InstanceRef& volume : q.list(id + "-volume"))
                if (Query::isA(volume, volumeClass))
                    links.add(ordered, "Collection", volume, "Member", nullptr);
        if (member != nullptr) {
            for (const tapi::InstanceRef& hardware : q.list(id + "-iwwn"))
                if (Query::isA(hardware, hardwareClass))
                    links.add(member, "Collection", hardware, "Member", nullptr);
            for (const tapi::InstanceRef& port : q.list(id + "-twwn"))
                if (Query::isA(port, q.findClass("CIM_ProtocolEndpoint")))
                    links.add(member, "Collection", port, "Member", nullptr);
        }
        return;
    }
    if (member != nullptr && Query::isA(self, hardwareClass) && !id.empty()) {
        for (const tapi::InstanceRef& group : q.list(id + "-wwnToGroup"))
            if (Query::isA(group, q.findClass("CIM_MaskingGroup")))
                links.add(member, "Member", group, "Collection", nullptr);
        return;
    }
    // A volume's groups are those of its system that list it: looked for
    // only where the query names the association.
    if (ordered == nullptr || XMLDataApi::isGeneric(through) || !Query::isA(self, volumeClass))
        return;
    const std::string device = textOf(q, "DeviceID");
    for (const tapi::InstanceRef& group : q.list(textOf(q, "SystemName") + "-groups")) {
        if (!group)
            continue;
        for (const tapi::InstanceRef& volume : q.list(Query::prop(group, "InstanceID") + "-volume"))
            if (volume && Query::prop(volume, "DeviceID") == device) {
                links.add(ordered, "Member", group, "Collection", nullptr);
                break;
            }
    }
}

// The name of the job whose entry is under the key: the job prefix and
// the job's number.
std::string jobNamed(const std::string& key)
{
    static const std::string prefix = Instance::JOB_NAME_PREFIX;
    const std::size_t number = key.find_first_not_of("0123456789", prefix.size());
    return key.substr(0, number);
}

}  // namespace

void XMLDataApi::listedVolumes(const Query& q, const std::string& groupsKey, Ends& ends)
{
    for (const tapi::InstanceRef& group : q.list(groupsKey)) {
        const std::string id = Query::text(group, "InstanceID");
        if (id.empty())
            continue;
        for (const tapi::InstanceRef& volume : q.list(id + "-volume"))
            ends.name(volume);
        for (const tapi::InstanceRef& child : q.list(id + "-group")) {
            const std::string childId = Query::text(child, "InstanceID");
            if (!childId.empty())
                for (const tapi::InstanceRef& volume : q.list(childId + "-volume"))
                    ends.name(volume);
        }
    }
}

void XMLDataApi::linkEnds(const Query& q, const tapi::ClassDef& through, Ends& ends)
{
    // recordLinks: the instances the records of the class are filed under.
    for (const tapi::InstanceRef& end : q.ses.getAssociationEndsOf(through))
        ends.name(end);

    // runTimeLinks: pools, views, volumes and systems by their classes.
    const tapi::ClassDef* allocated = wanted(q, "VANTOR_AllocatedFromStoragePool", through);
    const tapi::ClassDef* device = wanted(q, "VANTOR_SystemDevice", through);
    const tapi::ClassDef* component = wanted(q, "VANTOR_ComponentCS", through);
    bool viewPool = false;
    bool viewVolume = false;
    for (const bool farlight : {false, true}) {
        viewPool = viewPool || wanted(q, Session::viewPoolAssociation(farlight), through) != nullptr;
        viewVolume = viewVolume || wanted(q, Session::viewVolumeAssociation(farlight), through) != nullptr;
    }
    if (allocated != nullptr || viewPool)
        ends.every(q.findClass("CIM_StoragePool"));
    if (viewVolume)
        ends.every(q.findClass("CIM_VolumeView"));
    if (allocated != nullptr || device != nullptr || viewVolume)
        ends.every(q.findClass("CIM_StorageVolume"));
    if (device != nullptr || component != nullptr)
        ends.every(q.findClass("CIM_System"));

    // jobLinks and ownerLinks: the jobs with entries of their volumes,
    // their own (which name what a masking job made, maskingLinks) or their
    // owner, and the volumes and owners those name.
    if (wanted(q, "VANTOR_AffectedJobElement", through) != nullptr) {
        static const std::string dev = "dev=";
        for (const auto& entry : q.ses.getJobEntries(false)) {
            ends.named.insert(jobNamed(entry.first));
            if (entry.first.find(dev) != std::string::npos)
                ends.named.insert(entry.second);
        }
    }
    if (wanted(q, "VANTOR_OwningJobElement", through) != nullptr) {
        for (const auto& entry : q.ses.getJobEntries(true)) {
            ends.named.insert(entry.first.substr(0, entry.first.size() - std::string(Session::OWNER_ENTRY).size()));
            // An owner is the element whose name its record's form shares.
            const std::string record = recordText(entry.second);
            ends.named.insert(entry.second);
            ends.named.insert(record);
            ends.name(q.lookup(record));
            ends.name(q.lookup(entry.second));
        }
    }

    // memberLinks: the groups, the hardware identifiers, and the volumes
    // the groups of a system list.
    const tapi::ClassDef* member = wanted(q, "VANTOR_MemberOfCollection", through);
    const tapi::ClassDef* ordered = wanted(q, "VANTOR_OrderedMemberOfCollection", through);
    if (member != nullptr || ordered != nullptr)
        ends.every(q.findClass("CIM_MaskingGroup"));
    if (member != nullptr)
        ends.every(q.findClass("CIM_StorageHardwareID"));
    if (ordered == nullptr || isGeneric(through))
        return;
    const tapi::ClassDef* systemClass = q.findClass("CIM_System");
    if (systemClass == nullptr)
        return;
    // The systems come from the data files: all are registered at the start.
    for (const tapi::InstanceRef& system : q.ses.getElementsOf(*systemClass, false))
        listedVolumes(q, Query::text(system, "Name") + "-groups", ends);
}

XMLDataApi::LinkList XMLDataApi::getLinks(const Query& q, const tapi::ClassDef& through,
                                          const std::string& role)
{
    std::unique_ptr<Links> links;
    try {
        links.reset(new Links(q, role));
    } catch (const tapi::Exception&) {
        // Without its keys the source is named by no association.
        return LinkList();
    }
    recordLinks(q, through, *links);
    runTimeLinks(q, through, *links);
    jobLinks(q, through, *links);
    ownerLinks(q, through, *links);
    memberLinks(q, through, *links);
    for (const Link& link : maskingLinks(q, through))
        links->add(link.assocClass, link.role, link.end, link.endRole, nullptr);
    return std::move(links->out);
}

std::string XMLDataApi::recordText(const std::string& text)
{
    const std::string plus = Session::sharedText(Session::PLUS);
    if (plus == "+")
        return text;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(plus); at != std::string::npos; at = text.find(plus, from)) {
        out.append(text, from, at - from);
        out += '+';
        from = at + plus.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

XMLDataApi::Answer::Answer(tapi::InstanceCollector& out, const tapi::Instance* source,
                           const tapi::ClassDef* cls)
    : out(out), cls(cls != nullptr && !isGeneric(*cls) ? cls : nullptr)
{
    try {
        if (source != nullptr)
            sourceName = source->instanceName();
    } catch (const tapi::Exception&) {
        // Without its keys the source is the name of nothing handed over.
    }
    sourceHash = std::hash<std::string>()(sourceName);
}

std::size_t XMLDataApi::Answer::PointerHash::operator()(const tapi::Instance* p) const
{
    return mixBits(reinterpret_cast<std::uintptr_t>(p));
}

bool XMLDataApi::Answer::takes(const tapi::InstanceRef& instance, std::string& name,
                               std::size_t& hash)
{
    // Only instances of the class asked for or of its subclasses.
    if (!instance)
        return false;
    if (cls != nullptr) {
        const tapi::ClassDef* of = &instance->getClass();
        if (of != lastClass) {
            lastClass = of;
            lastOfClass = of->isA(*cls);
        }
        if (!lastOfClass)
            return false;
    }
    if (objects.contains(instance.get()))
        return false;
    try {
        name = instance->instanceName();
    } catch (const tapi::Exception&) {
        // Without all its keys it has no name to compare; it goes on once.
        name.clear();
        return true;
    }
    hash = std::hash<std::string>()(name);
    return (sourceName.empty() || hash != sourceHash || name != sourceName) && !named(name, hash);
}

bool XMLDataApi::Answer::named(const std::string& name, std::size_t hash) const
{
    if (names.empty())
        return false;
    const std::size_t mask = names.size() - 1;
    for (std::size_t at = mixBits(hash) & mask; names[at].instance != nullptr; at = (at + 1) & mask) {
        if (names[at].hash != hash)
            continue;
        try {
            if (names[at].instance->instanceName() == name)
                return true;
        } catch (const tapi::Exception&) {
            // A name it no longer has is no match.
        }
    }
    return false;
}

bool XMLDataApi::Answer::add(const tapi::InstanceRef& instance)
{
    std::string name;
    std::size_t hash = 0;
    if (!takes(instance, name, hash))
        return true;
    note(instance, name, hash);
    return out.add(instance);
}

void XMLDataApi::Answer::note(const tapi::InstanceRef& instance, const std::string& name,
                              std::size_t hash)
{
    if (objects.insert(instance.get()))
        held.push_back(instance);
    if (name.empty())
        return;
    if ((namesUsed + 1) * 2 > names.size())
        growNames(names.empty() ? 16 : names.size() * 2);
    place(Named{hash, instance.get()});
}

void XMLDataApi::Answer::growNames(std::size_t size)
{
    std::vector<Named> old(size, Named{0, nullptr});
    old.swap(names);
    namesUsed = 0;
    for (const Named& entry : old)
        if (entry.instance != nullptr)
            place(entry);
}

void XMLDataApi::Answer::expect(std::size_t count)
{
    const std::size_t needed = held.size() + count;
    objects.reserve(needed);
    if (needed > held.capacity())
        held.reserve(std::max(needed, 2 * held.capacity()));
    std::size_t size = names.empty() ? 16 : names.size();
    while (needed * 2 > size)
        size *= 2;
    if (size > names.size())
        growNames(size);
}

void XMLDataApi::Answer::place(const Named& entry)
{
    const std::size_t mask = names.size() - 1;
    std::size_t at = mixBits(entry.hash) & mask;
    while (names[at].instance != nullptr)
        at = (at + 1) & mask;
    names[at] = entry;
    ++namesUsed;
}

bool XMLDataApi::Answer::addFresh(const tapi::InstanceRef& instance,
                                  const tapi::SessionRef& session)
{
    std::string name;
    std::size_t hash = 0;
    if (!takes(instance, name, hash))
        return true;
    note(instance, name, hash);
    const tapi::ClassDef& of = instance->getClass();
    if (&of != lastFreshClass) {
        lastFreshClass = &of;
        lastFresh = freshened(of, session);
    }
    if (!lastFresh)
        return out.add(instance);
    freshGiven = true;
    return out.add(randomizeProperties(instance, session));
}

bool XMLDataApi::Answer::freshened(const tapi::ClassDef& of, const tapi::SessionRef& session)
{
    const auto known = freshByClass.find(&of);
    if (known != freshByClass.end())
        return known->second;
    if (!statisticsLooked) {
        Session& ses = dynamic_cast<Session&>(*session);
        for (const char* name :
             {"Brocade_SwitchFCPortStats", "Brocade_SwitchFCPort", "CIM_StatisticsCollection"})
            if (const tapi::ClassDef* c = ses.findClass(name, true))
                statistics.push_back(c);
        statisticsLooked = true;
    }
    bool related = false;
    for (const tapi::ClassDef* c : statistics)
        related = related || of.isA(*c) || c->isA(of);
    freshByClass.emplace(&of, related);
    return related;
}

bool XMLDataApi::isGeneric(const tapi::ClassDef& cls)
{
    return &cls == &tapi::Instance::classDef() || &cls == &tapi::Association::classDef() ||
           cls.getName().empty() || cls.getName() == "Instance" || cls.getName() == "Association";
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
