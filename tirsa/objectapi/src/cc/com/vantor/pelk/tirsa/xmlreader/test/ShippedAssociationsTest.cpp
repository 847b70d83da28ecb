// The shipped array's associations as a storage client reads them: for its
// systems, pools, volumes and services, the associators through each
// association class are the other ends of the references through it, a
// result class narrows that answer (it never replaces it) and no instance
// is its own associator; and the answers a client's discovery relies on,
// each checked whole.
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "AssocTestSupport.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

using namespace assoctest;
using methodargs::shippedFiles;

const std::string SYSTEM_NAME = "CORVANTA-+-000290017351";

Names sorted(Names n)
{
    std::sort(n.begin(), n.end());
    return n;
}

class ShippedAssociations : public ::testing::Test {
protected:
    ShippedAssociations() : s("80", "ShippedAssoc", true, Texts(), shippedFiles()) {}

    Refs associators(const tapi::InstanceRef& x, const std::string& result,
                     const std::string& assoc, const std::string& role = std::string(),
                     const std::string& resultRole = std::string())
    {
        tapi::meta::InstanceVectorCollector found;
        xr::api::XMLDataApi::getAssociators(s.sessionRef(), found, x, s.assocOrAny(assoc),
                                            s.resultOrAny(result), role, resultRole,
                                            tapi::PropertySet::EMPTY);
        return found.getVector();
    }
    Refs references(const tapi::InstanceRef& x, const std::string& assoc,
                    const std::string& role = std::string())
    {
        tapi::meta::InstanceVectorCollector found;
        xr::api::XMLDataApi::getReferences(s.sessionRef(), found, x, tapi::Instance::classDef(),
                                           s.assocOrAny(assoc), role, tapi::PropertySet::EMPTY);
        return found.getVector();
    }
    // An association's references: role and name text of each end.
    static std::vector<std::pair<std::string, std::string>> endsOf(const tapi::InstanceRef& r)
    {
        std::vector<std::pair<std::string, std::string>> out;
        CI_AutoPtr_U<tapi::ConstPropertyIterator> it = r->getProperties(false);
        while (it.get() != nullptr && it->hasNext()) {
            const tapi::Property& p = it->next();
            if (p.getValue().getType().getType() != tapi::Type::TYPE_REFERENCE)
                continue;
            const tapi::InstanceRef end = p.getValue().getReference();
            if (end)
                out.emplace_back(p.getName(), end->instanceName());
        }
        return out;
    }
    // The instances the references refer to other than x.
    static Names otherEnds(const Refs& refs, const tapi::InstanceRef& x)
    {
        Names out;
        for (const tapi::InstanceRef& r : refs)
            for (const auto& end : endsOf(r))
                if (end.second != x->instanceName())
                    out.push_back(end.second);
        return out;
    }
    Names of(const Refs& refs, const std::string& className)
    {
        Names out;
        const tapi::ClassDef& c = s.cls(className);
        for (const tapi::InstanceRef& r : refs)
            if (r->getClass().isA(c) || c.isA(r->getClass()))
                out.push_back(r->instanceName());
        return out;
    }
    tapi::InstanceRef one(const std::string& fragment)
    {
        const Refs found = s.all(fragment);
        EXPECT_EQ(1u, found.size()) << fragment;
        return found.empty() ? tapi::InstanceRef() : found.front();
    }
    static std::string text(const tapi::InstanceRef& x, const char* property)
    {
        return x->getProperty(property).getValue().getString();
    }

    AssocSession s;
};

// For every source and association class: associators are the other ends
// of the references, never the source; each result class and result role
// picks out of that answer, in its order, what it names.
TEST_F(ShippedAssociations, AssociatorsAgreeWithReferencesAndResultClassesNarrow)
{
    const tapi::InstanceRef system = one(":Corv_StorageSystem%");
    Refs sources = {system, one(":Corv_ReplicationService%"),
                    one(":Corv_StorageConfigurationService%"), one(":Corv_PrimordialStoragePool%")};
    for (const char* fragment : {":Corv_VirtualProvisioningPool%", ":Corv_StorageVolume%",
                                 ":Corv_FrontEndFCPort%", ":Corv_StorageProcessorSystem%"}) {
        const Refs all = s.all(fragment);
        ASSERT_GE(all.size(), 2u) << fragment;
        sources.push_back(all.front());
        sources.push_back(all.back());
    }
    const std::vector<std::string> associations = {
        "CIM_SystemDevice", "VANTOR_SystemDevice", "CIM_AllocatedFromStoragePool",
        "VANTOR_ElementCapabilities", "VANTOR_HostedService", "VANTOR_ComponentCS",
        "VANTOR_ConcreteDependency", "VANTOR_ElementStatisticalData",
        "VANTOR_DeviceSAPImplementation", "VANTOR_HostedAccessPoint"};
    const std::vector<std::string> results = {
        "CIM_StorageVolume", "CIM_StoragePool", "CIM_ComputerSystem", "CIM_Service",
        "CIM_LogicalPort", "CIM_Capabilities", "CIM_ManagedElement"};
    size_t associated = 0;
    for (const tapi::InstanceRef& x : sources) {
        for (const std::string& a : associations) {
            SCOPED_TRACE(x->instanceName() + " through " + a);
            const Refs all = associators(x, "", a);
            const Names allNames = names(all);
            associated += all.size();
            EXPECT_EQ(sorted(allNames), sorted(otherEnds(references(x, a), x)));
            EXPECT_EQ(0, std::count(allNames.begin(), allNames.end(), x->instanceName()));
            EXPECT_EQ(std::set<std::string>(allNames.begin(), allNames.end()).size(),
                      allNames.size());
            for (const std::string& r : results)
                EXPECT_EQ(names(associators(x, r, a)), of(all, r)) << r;
            // Each reference's roles: the source's and the far end's.
            for (const tapi::InstanceRef& ref : references(x, a)) {
                std::string nearRole, farRole, far;
                for (const auto& end : endsOf(ref)) {
                    if (end.second == x->instanceName()) {
                        nearRole = end.first;
                    } else {
                        farRole = end.first;
                        far = end.second;
                    }
                }
                const Names byRoles = names(associators(x, "", a, nearRole, farRole));
                EXPECT_EQ(1, std::count(byRoles.begin(), byRoles.end(), far)) << far;
                const Names wrongRole = names(associators(x, "", a, farRole, nearRole));
                EXPECT_EQ(0, std::count(wrongRole.begin(), wrongRole.end(), far)) << far;
            }
        }
    }
    EXPECT_GT(associated, 100u) << "the sources have associations to check";
}

// The answers a client's discovery of the array relies on.
TEST_F(ShippedAssociations, TheSystemsVolumesPoolsAndCapabilities)
{
    const tapi::InstanceRef system = one(":Corv_StorageSystem%");
    const Refs volumes = s.all(":Corv_StorageVolume%");
    ASSERT_EQ(40u, volumes.size());
    const Names allVolumes = sorted(names(volumes));

    // The system's volumes, through no or through its device association.
    EXPECT_EQ(allVolumes, sorted(names(associators(system, "CIM_StorageVolume", ""))));
    EXPECT_EQ(allVolumes, sorted(names(associators(system, "VANTOR_StorageVolume",
                                                   "VANTOR_SystemDevice"))));
    // As the statistics collection asks for them, through the session.
    EXPECT_EQ(allVolumes,
              sorted(s.sessionAssociators(system, "VANTOR_StorageVolume", "VANTOR_SystemDevice")));
    const Refs deviceRefs = references(system, "CIM_SystemDevice");
    EXPECT_EQ(allVolumes, sorted(of(associators(system, "", "CIM_SystemDevice"),
                                    "CIM_StorageVolume")));
    for (const tapi::InstanceRef& r : deviceRefs) {
        EXPECT_EQ("VANTOR_SystemDevice", r->getClass().getName());
        EXPECT_EQ(system->instanceName(),
                  r->getProperty("GroupComponent").getValue().getReference()->instanceName());
    }

    // Each volume's one pool, the one its Caption names, and its one
    // reference to it.
    for (const tapi::InstanceRef& volume : {volumes.front(), volumes.back()}) {
        SCOPED_TRACE(volume->instanceName());
        const tapi::InstanceRef pool = s.session().GetInstanceRefFromInstIDMap(text(volume, "Caption"));
        ASSERT_TRUE(pool);
        EXPECT_EQ(Names{pool->instanceName()},
                  names(associators(volume, "CIM_StoragePool", "CIM_AllocatedFromStoragePool")));
        EXPECT_EQ(Names{pool->instanceName()}, names(associators(volume, "CIM_StoragePool", "")));
        const Refs refs = references(volume, "CIM_AllocatedFromStoragePool");
        ASSERT_EQ(1u, refs.size());
        EXPECT_EQ(pool->instanceName(),
                  refs[0]->getProperty("Antecedent").getValue().getReference()->instanceName());
        EXPECT_EQ(volume->instanceName(),
                  refs[0]->getProperty("Dependent").getValue().getReference()->instanceName());
    }

    // A pool's volumes: those whose Caption names it, 14 in TP00001.
    const tapi::InstanceRef tp1 =
        one(":Corv_VirtualProvisioningPool%InstanceID=CORVANTA+000290017351+TP+TP00001");
    Names inPool;
    for (const tapi::InstanceRef& v : volumes)
        if (s.session().GetInstanceRefFromInstIDMap(text(v, "Caption")).get() == tp1.get())
            inPool.push_back(v->instanceName());
    EXPECT_EQ(14u, inPool.size());
    EXPECT_EQ(sorted(inPool), sorted(names(associators(tp1, "CIM_StorageVolume", ""))));
    EXPECT_EQ(sorted(inPool), sorted(names(associators(tp1, "CIM_StorageVolume",
                                                       "CIM_AllocatedFromStoragePool"))));

    // The replication service's capabilities.
    const tapi::InstanceRef service = one(":Corv_ReplicationService%");
    const Refs caps = associators(service, "CIM_ReplicationServiceCapabilities", "");
    ASSERT_EQ(1u, caps.size());
    EXPECT_EQ("root/vantor:Corv_ReplicationServiceCapabilities%InstanceID=" + SYSTEM_NAME,
              caps[0]->instanceName());
    EXPECT_EQ("Replication capabilities of CORVANTA+000290017351", text(caps[0], "ElementName"))
        << "the data's name stays";
    EXPECT_EQ(names(caps), names(associators(service, "CIM_ReplicationServiceCapabilities",
                                             "VANTOR_ElementCapabilities")));
}

// Every pool of the array, those of the data and those its service levels
// make (the SRP pools and their DG1 virtual pools), has capabilities
// through the element-capabilities association, from either end.
TEST_F(ShippedAssociations, EveryPoolHasCapabilities)
{
    const tapi::InstanceRef system = one(":Corv_StorageSystem%");
    Refs pools = associators(system, "CIM_StoragePool", "");
    for (const tapi::InstanceRef& pool : Refs(pools))
        if (pool->getClass().getName() == "Corv_SRPStoragePool")
            for (const tapi::InstanceRef& virtualPool : associators(pool, "Corv_VirtualProvisioningPool", ""))
                pools.push_back(virtualPool);
    Names ids;
    for (const tapi::InstanceRef& pool : pools)
        ids.push_back(text(pool, "InstanceID"));
    for (const char* made : {"SRP_1", "SRP_2", "DG1_FBA10K_SRP_1", "DG1_FBA10K_SRP_2"})
        EXPECT_EQ(1, std::count_if(ids.begin(), ids.end(),
                                   [made](const std::string& id) {
                                       const std::string tail = std::string("-+-") + made;
                                       return id.size() > tail.size() &&
                                              id.compare(id.size() - tail.size(), std::string::npos, tail) == 0;
                                   }))
            << made << " in " << ::testing::PrintToString(ids);
    for (const tapi::InstanceRef& pool : pools) {
        SCOPED_TRACE(pool->instanceName());
        const Refs caps = associators(pool, "CIM_Capabilities", "CIM_ElementCapabilities");
        EXPECT_FALSE(caps.empty());
        EXPECT_EQ(sorted(names(caps)), sorted(otherEnds(references(pool, "CIM_ElementCapabilities"), pool)));
        EXPECT_EQ(sorted(names(caps)), sorted(names(associators(pool, "", "CIM_ElementCapabilities"))));
        EXPECT_FALSE(associators(pool, "CIM_StorageConfigurationCapabilities", "CIM_ElementCapabilities").empty());
        for (const tapi::InstanceRef& cap : caps) {
            const Names back = names(associators(cap, "CIM_StoragePool", "CIM_ElementCapabilities"));
            EXPECT_EQ(1, std::count(back.begin(), back.end(), pool->instanceName())) << cap->instanceName();
        }
    }
}

// The disk drives as a storage client reads them: every drive the array
// lists, pools' drives among them, has one primordial extent by its media,
// and the drive each pool answers with is one of the system's drives of
// the data, a hard disk, the same on every query.
TEST_F(ShippedAssociations, EveryDiskDriveHasItsDisk)
{
    const Refs drives = s.all(":Corv_DiskDrive%");
    ASSERT_EQ(16u, sorted(names(drives)).size());
    Names listed;
    for (auto it = s.sessionRef()->getInstances(s.cls("CIM_DiskDrive"), tapi::PropertySet::EMPTY);
         it->hasNext();) {
        const tapi::InstanceRef d = it->next();
        listed.push_back(d->instanceName());
        Names primordial;
        for (const tapi::InstanceRef& e : associators(d, "CIM_StorageExtent", "CIM_MediaPresent"))
            if (e->getProperty("Primordial").getValue().getBoolean())
                primordial.push_back(e->instanceName());
        EXPECT_EQ(1u, primordial.size()) << d->instanceName();
    }
    EXPECT_EQ(sorted(names(drives)), sorted(listed));
    const Refs pools = s.all(":Corv_VirtualProvisioningPool%");
    ASSERT_EQ(5u, pools.size());
    for (const tapi::InstanceRef& pool : pools) {
        SCOPED_TRACE(pool->instanceName());
        const Refs first = associators(pool, "CIM_DiskDrive", "");
        ASSERT_EQ(1u, first.size());
        EXPECT_EQ(names(first), names(associators(pool, "Corv_DiskDrive", "")));
        EXPECT_EQ(SYSTEM_NAME, text(first[0], "SystemName"));
        EXPECT_EQ(2, first[0]->getProperty("DiskType").getValue().getUint16());
        EXPECT_EQ(1, std::count(listed.begin(), listed.end(), first[0]->instanceName()));
    }
}

// A volume made at run time in TP00001 is among the pool's volumes and its
// system's, through its allocation and its system device, and the
// references agree; from the volume, its pool and system.
TEST_F(ShippedAssociations, AVolumeMadeAtRunTimeJoinsItsPoolAndSystem)
{
    const tapi::InstanceRef service = one(":Corv_StorageConfigurationService%");
    const tapi::InstanceRef pool =
        one(":Corv_VirtualProvisioningPool%InstanceID=CORVANTA+000290017351+TP+TP00001");
    const tapi::InstanceRef system = one(":Corv_StorageSystem%");
    const Names poolBefore = names(associators(pool, "CIM_StorageVolume", "CIM_AllocatedFromStoragePool"));
    ASSERT_EQ(14u, poolBefore.size());

    const char* const method = "CreateOrModifyElementFromStoragePool";
    tapi::ParameterSet set = methodargs::bound(
        s.cls("VANTOR_StorageConfigurationService").getMethod(method, false),
        {{"InPool", tapi::Value(pool, tapi::Type::TYPE_REFERENCE)},
         {"Size", tapi::Value(static_cast<tapi::Value::uint64>(1073741824), tapi::Type::TYPE_UINT64)},
         {"ElementName", tapi::Value("made at run time", tapi::Type::TYPE_STRING)}});
    EXPECT_EQ(4096, service->invokeMethod(method, set).getSint32());
    tapi::InstanceRef job = methodargs::outputJob(s, set, nullptr);
    ASSERT_TRUE(job);
    const auto percent = [](const tapi::InstanceRef& j) {
        return j->getProperty("PercentComplete").getValue().toString();
    };
    job = s.ended(job);
    ASSERT_EQ("100", percent(job));
    const std::string made = s.session().GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1");
    const tapi::InstanceRef volume = s.session().GetInstanceRefFromInstIDMap(made);
    ASSERT_TRUE(volume) << made;

    // The pool's volumes: the recorded ones, then the made one.
    Names poolAfter = poolBefore;
    poolAfter.push_back(made);
    EXPECT_EQ(poolAfter, names(associators(pool, "CIM_StorageVolume", "CIM_AllocatedFromStoragePool")));
    EXPECT_EQ(sorted(poolAfter), sorted(names(associators(pool, "CIM_StorageVolume", ""))));
    const Names poolRefEnds = otherEnds(references(pool, "CIM_AllocatedFromStoragePool"), pool);
    EXPECT_EQ(1, std::count(poolRefEnds.begin(), poolRefEnds.end(), made));
    const Refs madeRefs = references(volume, "CIM_AllocatedFromStoragePool");
    ASSERT_EQ(1u, madeRefs.size());
    EXPECT_EQ("VANTOR_AllocatedFromStoragePool", madeRefs[0]->getClass().getName());
    EXPECT_EQ(pool->instanceName(),
              madeRefs[0]->getProperty("Antecedent").getValue().getReference()->instanceName());
    EXPECT_EQ(made, madeRefs[0]->getProperty("Dependent").getValue().getReference()->instanceName());
    EXPECT_EQ(Names{pool->instanceName()},
              names(associators(volume, "CIM_StoragePool", "CIM_AllocatedFromStoragePool")));

    // The system's volumes: the 40 recorded and the made one.
    const Names systemVolumes = names(associators(system, "CIM_StorageVolume", "CIM_SystemDevice"));
    EXPECT_EQ(41u, systemVolumes.size());
    EXPECT_EQ(1, std::count(systemVolumes.begin(), systemVolumes.end(), made));
    EXPECT_EQ(sorted(systemVolumes), sorted(names(associators(system, "CIM_StorageVolume", ""))));
    EXPECT_EQ(Names{system->instanceName()},
              names(associators(volume, "CIM_ComputerSystem", "CIM_SystemDevice")));
    EXPECT_EQ(Names{system->instanceName()}, otherEnds(references(volume, "CIM_SystemDevice"), volume));
}

// The instance names of an enumeration of the class, as a client lists
// them.
std::set<std::string> enumerated(AssocSession& sim, const std::string& className)
{
    std::set<std::string> out;
    for (auto it = sim.sessionRef()->getInstances(sim.cls(className), tapi::PropertySet::EMPTY);
         it->hasNext();) {
        const tapi::InstanceRef x = it->next();
        EXPECT_TRUE(out.insert(x->instanceName()).second) << "twice: " << x->instanceName();
    }
    return out;
}

// From the first request on, an enumeration lists every instance the array
// holds: walking every association of every element (the systems through
// their devices first, as a client finds ports) reaches nothing an
// enumeration did not list, and the enumerations stay as they were.
TEST(ShippedEnumeration, TheFirstEnumerationListsWhatAssociationsReach)
{
    AssocSession sim("80", "ShippedEnum", false, Texts(), shippedFiles());
    const std::vector<std::string> classes = {"CIM_ManagedElement", "CIM_LogicalPort",
                                              "CIM_ProtocolEndpoint", "CIM_System",
                                              "CIM_StoragePool", "CIM_Capabilities",
                                              "CIM_SettingData", "CIM_DiskDrive"};
    std::vector<std::set<std::string>> first;
    for (const std::string& c : classes)
        first.push_back(enumerated(sim, c));
    ASSERT_GT(first[1].size(), 8u) << "every processor's front-end ports";
    ASSERT_GT(first[2].size(), 8u) << "the ports' endpoints";

    const tapi::ClassDef& any = tapi::Instance::classDef();
    auto walk = [&](const tapi::InstanceRef& x, const std::string& assoc) {
        tapi::meta::InstanceVectorCollector found;
        xr::api::XMLDataApi::getAssociators(sim.sessionRef(), found, x, sim.assocOrAny(assoc), any,
                                            std::string(), std::string(),
                                            tapi::PropertySet::EMPTY);
        for (const std::string& name : names(found.getVector()))
            EXPECT_EQ(1u, first[0].count(name)) << name << " from " << x->instanceName();
    };
    for (auto it = sim.sessionRef()->getInstances(sim.cls("CIM_System"), tapi::PropertySet::EMPTY);
         it->hasNext();)
        walk(it->next(), "CIM_SystemDevice");
    for (auto it = sim.sessionRef()->getInstances(sim.cls("CIM_ManagedElement"),
                                                  tapi::PropertySet::EMPTY);
         it->hasNext();) {
        const tapi::InstanceRef x = it->next();
        walk(x, "");
        walk(x, "CIM_SystemDevice");
    }
    for (std::size_t i = 0; i < classes.size(); ++i)
        EXPECT_EQ(first[i], enumerated(sim, classes[i])) << classes[i];
}

// One answer for every associators query: for every kind of source and
// every class of the array, the answer with that result class is exactly
// the answer without one, kept to the instances of that class or its
// subclasses, in its order.
TEST_F(ShippedAssociations, AResultClassKeepsItsInstancesOfTheWholeAnswer)
{
    const tapi::ClassDef& top = s.session().getClass("root/vantor:CIM_ManagedElement");
    tapi::Session::ClassDefVector results(1, &top);
    std::set<const tapi::ClassDef*> listed(results.begin(), results.end());
    for (std::size_t at = 0; at < results.size(); ++at) {
        tapi::Session::ClassDefVector children;
        s.session().getClassChildren(children, *results[at]);
        for (const tapi::ClassDef* child : children)
            if (listed.insert(child).second)
                results.push_back(child);
    }
    ASSERT_GT(results.size(), 100u);
    // One source of each class the array holds, and every system and pool.
    Refs sources;
    std::set<std::string> kinds;
    for (auto it = s.sessionRef()->getInstances(top, tapi::PropertySet::EMPTY); it->hasNext();) {
        const tapi::InstanceRef x = it->next();
        if (kinds.insert(x->getClass().getName()).second ||
            x->getClass().isA(s.cls("CIM_System")) || x->getClass().isA(s.cls("CIM_StoragePool")))
            sources.push_back(x);
    }
    ASSERT_GT(sources.size(), 30u);
    size_t kept = 0;
    for (const tapi::InstanceRef& x : sources) {
        const Refs whole = associators(x, "", "");
        for (const tapi::ClassDef* r : results) {
            SCOPED_TRACE(x->instanceName() + " result " + r->getName());
            Names expected;
            for (const tapi::InstanceRef& y : whole)
                if (y->getClass().isA(*r))
                    expected.push_back(y->instanceName());
            kept += expected.size();
            EXPECT_EQ(expected, names(associators(x, r->getName(), "")));
        }
    }
    EXPECT_GT(kept, 1000u) << "the sources have associators of many classes";

    // The system's service-level pools are among its associators, and the
    // virtual pool of such a pool is of the family's own class.
    const tapi::InstanceRef system = one(":Corv_StorageSystem%");
    const Names systemWhole = names(associators(system, "", ""));
    const Refs srp = s.all(":Corv_SRPStoragePool%");
    ASSERT_EQ(2u, srp.size());
    for (const tapi::InstanceRef& pool : srp) {
        EXPECT_EQ(1, std::count(systemWhole.begin(), systemWhole.end(), pool->instanceName()));
        const Refs virtualPools = associators(pool, "Corv_VirtualProvisioningPool", "");
        ASSERT_EQ(1u, virtualPools.size()) << pool->instanceName();
        EXPECT_EQ("Corv_VirtualProvisioningPool", virtualPools[0]->getClass().getName());
    }
}

}  // namespace

// A group of the group masking service made of a host port the array holds,
// found by the name a client gives (the session's separator where the
// data writes "+"): the group lists the port with what the array holds of
// it, the service lists the group, and a view
// of the group, its target and device groups shows the device group's
// volumes to the view's groups and the volume's views.
TEST_F(ShippedAssociations, GroupMaskingListsTheArraysElementsThroughItsAssociations)
{
    const tapi::InstanceRef service = one(":Corv_GroupMaskingMappingService%");
    ASSERT_TRUE(service);
    const tapi::InstanceRef named = s.session().findInstance(
        "root/vantor:QX_StorageHardwareID%InstanceID=W-+-10000000C9A1B2C3", tapi::PropertySet::EMPTY);
    ASSERT_TRUE(named);
    EXPECT_EQ("2", named->getProperty("IDType").getValue().toString());
    const tapi::ClassDef& serviceClass = s.cls("Corv_GroupMaskingMappingService");
    const auto create = [&](const char* name, uint16_t type, const Refs& members) {
        tapi::ParameterSet set = methodargs::bound(
            serviceClass.getMethod("CreateGroup", false),
            {{"GroupName", methodargs::text(name)}, {"Type", methodargs::u16(type)},
             {"Members", methodargs::refs(members)}});
        EXPECT_EQ(0, service->invokeMethod("CreateGroup", set).getSint32()) << name;
        const tapi::Parameter* out = set.find("MaskingGroup");
        return out == nullptr ? tapi::InstanceRef() : out->getValue().getReference();
    };
    const tapi::InstanceRef initiators = create("IG1", 2, {named});
    ASSERT_TRUE(initiators);
    const Refs ports = associators(initiators, "CIM_StorageHardwareID", "CIM_MemberOfCollection");
    ASSERT_EQ(1u, ports.size());
    EXPECT_EQ(named->instanceName(), ports[0]->instanceName());
    EXPECT_EQ("10000000C9A1B2C3", text(ports[0], "StorageID"));
    EXPECT_EQ("2", ports[0]->getProperty("IDType").getValue().toString());
    EXPECT_EQ("Host port 10000000C9A1B2C3", text(ports[0], "ElementName"));
    EXPECT_EQ(Names{initiators->instanceName()},
              names(associators(service, "CIM_InitiatorMaskingGroup", "CIM_ServiceAffectsElement")));

    const Refs volumes = s.all(":Corv_StorageVolume%");
    ASSERT_LE(2u, volumes.size());
    const tapi::InstanceRef devices = create("SG1", 4, {volumes[0]});
    const tapi::InstanceRef targets = create("PG1", 3, s.all(":Corv_FCSCSIProtocolEndpoint%"));
    ASSERT_TRUE(devices && targets);
    tapi::ParameterSet set = methodargs::bound(
        serviceClass.getMethod("CreateMaskingView", false),
        {{"ElementName", methodargs::text("MV1")}, {"InitiatorMaskingGroup", methodargs::ref(initiators)},
         {"TargetMaskingGroup", methodargs::ref(targets)}, {"DeviceMaskingGroup", methodargs::ref(devices)}});
    EXPECT_EQ(4096, service->invokeMethod("CreateMaskingView", set).getSint32());
    const tapi::InstanceRef job = methodargs::outputJob(s, set, nullptr);
    ASSERT_TRUE(job);
    const Refs views = associators(job, "CIM_SCSIProtocolController", "CIM_AffectedJobElement");
    ASSERT_EQ(1u, views.size());
    const tapi::InstanceRef view = views[0];
    EXPECT_EQ("MV1", text(view, "DeviceID"));
    for (const auto& kind : std::vector<std::pair<const char*, tapi::InstanceRef>>{
             {"Initiator", initiators}, {"Target", targets}, {"Device", devices}}) {
        const std::string through = std::string("CIM_Associated") + kind.first + "MaskingGroup";
        const std::string groupClass = std::string("CIM_") + kind.first + "MaskingGroup";
        EXPECT_EQ(Names{kind.second->instanceName()}, names(associators(view, groupClass, through)))
            << through;
        EXPECT_EQ(Names{view->instanceName()},
                  names(associators(kind.second, "CIM_SCSIProtocolController", through)))
            << through;
    }
    EXPECT_EQ(Names{view->instanceName()},
              names(associators(volumes[0], "CIM_SCSIProtocolController", "CIM_ProtocolControllerForUnit")));
    EXPECT_EQ(Names{},
              names(associators(volumes[1], "CIM_SCSIProtocolController", "CIM_ProtocolControllerForUnit")));
    EXPECT_EQ(Names{volumes[0]->instanceName()},
              names(associators(view, "CIM_StorageVolume", "CIM_ProtocolControllerForUnit")));
}

namespace {

// Every front-end Fibre Channel port of the array, those of the data
// files and those its processors' rules build, has one SCSI endpoint: the
// enumeration of endpoints lists it, the port's CIM_DeviceSAPImplementation
// leads to it and from it back to the port, and the references agree.
TEST_F(ShippedAssociations, EveryFrontEndPortHasItsEndpoint)
{
    Names listed;
    for (auto it = s.sessionRef()->getInstances(s.cls("CIM_SCSIProtocolEndpoint"), tapi::PropertySet::EMPTY);
         it->hasNext();)
        listed.push_back(it->next()->instanceName());
    std::size_t ports = 0;
    std::set<std::string> reached;
    for (auto it = s.sessionRef()->getInstances(s.cls("CIM_FCPort"), tapi::PropertySet::EMPTY); it->hasNext();) {
        const tapi::InstanceRef port = it->next();
        if (port->getProperty("UsageRestriction").getValue().getUint16() != 2)
            continue;
        ++ports;
        SCOPED_TRACE(port->instanceName());
        const Refs endpoints = associators(port, "CIM_SCSIProtocolEndpoint", "CIM_DeviceSAPImplementation");
        ASSERT_EQ(1u, endpoints.size());
        const tapi::InstanceRef endpoint = endpoints[0];
        EXPECT_EQ(text(port, "PermanentAddress"), text(endpoint, "Name"));
        EXPECT_EQ(1, std::count(listed.begin(), listed.end(), endpoint->instanceName()));
        EXPECT_TRUE(reached.insert(endpoint->instanceName()).second) << "one endpoint a port";
        EXPECT_EQ(Names{port->instanceName()},
                  names(associators(endpoint, "CIM_FCPort", "CIM_DeviceSAPImplementation")));
        EXPECT_EQ(Names{endpoint->instanceName()},
                  otherEnds(references(port, "CIM_DeviceSAPImplementation"), port));
        EXPECT_EQ(Names{port->instanceName()},
                  otherEnds(references(endpoint, "CIM_DeviceSAPImplementation"), endpoint));
    }
    EXPECT_EQ(26u, ports);
}

}  // namespace
