// The pool, composite, pool-setting and tier-policy methods of the simulated
// arrays, called through the instance's dispatch over a small array: the
// size limits and extents of pools, composite-volume jobs and the members
// they record, pool constituents per family, new pool settings and their
// identifiers, tier policy ties, the Rewindor flag and system refresh, each
// with its forced failures and its answers to bad input.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "AssocTestSupport.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/LogCapture.h"

namespace {

using namespace methodargs;
typedef tapi::Type T;

const char* const NS = "root/vantor:";
const std::string C = "CORV0001";
const std::string F = "FARL0002";

std::string device(const std::string& leaf, const std::string& system, const std::string& id)
{
    const std::string systemClass = leaf.compare(0, 4, "Corv") == 0 ? "Corv_StorageSystem"
                                                                     : "Farl_StorageSystem";
    return NS + leaf + "%CreationClassName=" + leaf + "%DeviceID=" + id +
           "%SystemCreationClassName=" + systemClass + "%SystemName=" + system;
}
std::string serviceName(const std::string& leaf, const std::string& system)
{
    const std::string systemClass = leaf.compare(0, 4, "Corv") == 0 ? "Corv_StorageSystem"
                                                                     : "Farl_StorageSystem";
    return NS + leaf + "%CreationClassName=" + leaf + "%Name=Svc%SystemCreationClassName=" +
           systemClass + "%SystemName=" + system;
}
std::string byId(const std::string& leaf, const std::string& id)
{
    return NS + leaf + "%InstanceID=" + id;
}
std::string rule(const std::string& name, const std::string& system = C)
{
    return std::string(NS) +
           "Corv_TierPolicyRule%CreationClassName=Corv_TierPolicyRule%PolicyRuleName=" + name +
           "%SystemCreationClassName=Corv_StorageSystem%SystemName=" + system;
}

const std::string P1 = byId("Corv_VirtualProvisioningPool", C + "+TP+P1");
const std::string P2 = byId("Corv_VirtualProvisioningPool", C + "+TP+P2");
const std::string FP = byId("Farl_UnifiedStoragePool", F + "+U+Pool0");
const std::string FP2 = byId("Farl_UnifiedStoragePool", F + "+U+Pool1");
const std::string SG1 = byId("QX_DeviceMaskingGroup", C + "+SG1");
const std::string SG2 = byId("QX_DeviceMaskingGroup", C + "+SG2");
std::string ext(const char* id) { return device("Corv_DiskExtent", C, id); }
std::string vol(int n) { return device("Corv_StorageVolume", C, "0A0" + std::to_string(n)); }
std::string fvol(const char* id) { return device("Farl_StorageVolume", F, id); }
std::string viewOf(const std::string& volume, const std::string& pool, const std::string& system,
                   const std::string& deviceId)
{
    const std::string family = volume.substr(0, 4);
    return NS + family + "_VolumeView%SPCreationClassName=" + pool + "%SPInstanceID=" + system +
           (family == "Corv" ? "+TP+P1" : "+U+Pool0") + "%SVCreationClassName=" + volume +
           "%SVDeviceID=" + deviceId + "%SVSystemCreationClassName=" + family +
           "_StorageSystem%SVSystemName=" + system;
}

tapi::Value u32(unsigned n) { return tapi::Value(static_cast<tapi::Value::uint32>(n), T::TYPE_UINT32); }
tapi::Value u64(uint64_t n) { return tapi::Value(static_cast<tapi::Value::uint64>(n), T::TYPE_UINT64); }


// "<absent>" when the set lacks the parameter, else the names of its
// references ("<null>" for a null one).
Names outRefs(const tapi::ParameterSet& set, const std::string& name)
{
    const tapi::Parameter* p = set.find(name);
    if (p == nullptr)
        return {"<absent>"};
    EXPECT_EQ(T::TYPE_REFERENCE_ARRAY, p->getValue().getType().getType()) << name;
    Names out;
    for (const tapi::Value& v : p->getValue().getArray()) {
        const tapi::InstanceRef r = v.getReference();
        out.push_back(r ? r->instanceName() : std::string("<null>"));
    }
    return out;
}

std::string shown(const tapi::InstanceRef& instance, const std::string& name)
{
    const tapi::FoundProperty p = instance->findProperty(name);
    if (p == nullptr || p->getValue().isNull())
        return "<unset>";
    return p->getValue().toString();
}

std::string shippedData(const char* file) { return std::string(XMLSIM_DATA_DIR) + "/" + file; }

assoctest::DataFiles fixture(const std::string& classes = shippedData("SimArray_prg.xml"))
{
    return {std::string(XMLSIM_POOL_FIXTURE_DIR) + "/pool_instances.xml", classes,
            shippedData("SimArray_pdc.xml")};
}

// The forced failure a test expects: its detail text.
struct Failure {
    bool raised = false;
    std::string detail;
};

class PoolMethods : public ::testing::Test {
public:
    explicit PoolMethods(const std::string& version = "76",
                         const std::string& classes = shippedData("SimArray_prg.xml"))
        : sim(version, "PoolMethodsTest", true, {}, fixture(classes))
    {
        // A pool lists its views, and a view names its volume in the job
        // map, as volume creation leaves them ("80" mode hides Farlight).
        if (version.find("80") != std::string::npos)
            return;
        Refs corvViews, farlViews;
        for (int n = 1; n <= 4; ++n) {
            xr::Load load;
            const std::string view = viewOf("Corv_StorageVolume", "Corv_VirtualProvisioningPool",
                                            C, "0A0" + std::to_string(n));
            sim.session().AddInstanceRefToJobVolRefMap(load, view, vol(n));
            corvViews.push_back(get(view));
        }
        for (const char* id : {"000101", "000102"}) {
            xr::Load load;
            const std::string view = viewOf("Farl_StorageVolume", "Farl_UnifiedStoragePool", F, id);
            sim.session().AddInstanceRefToJobVolRefMap(load, view, fvol(id));
            farlViews.push_back(get(view));
        }
        sim.list(P1, corvViews);
        sim.list(FP, farlViews);
    }
    ~PoolMethods() override
    {
        for (const std::string& key : keys)
            sim.session().setFailOnDemandOperation(key, 0);
    }

    tapi::InstanceRef get(const std::string& name)
    {
        tapi::InstanceRef found = sim.session().GetInstanceRefFromInstIDMap(name);
        if (!found)
            throw std::runtime_error("no " + name + " in the fixture");
        return found;
    }
    tapi::ParameterSet parameters(const tapi::InstanceRef& on, const std::string& method,
                                  const Args& args)
    {
        return bound(on->getClass().getMethod(method, false), args);
    }
    // The call as the dispatcher runs it; a raised exception is recorded.
    int32_t call(const tapi::InstanceRef& on, const std::string& method, tapi::ParameterSet& set,
                 Failure* failure = nullptr)
    {
        try {
            return on->invokeMethod(method, set).getSint32();
        } catch (const tapi::Exception& e) {
            if (failure == nullptr)
                throw;
            failure->raised = true;
            failure->detail = e.detail();
            EXPECT_EQ(6u, e.reason());
            EXPECT_EQ(tapi::ERROR_CLASS_SOFTWARE, e.classification());
            EXPECT_EQ(tapi::ERROR_FAMILY_FAILED, e.family());
            return -1;
        }
    }
    void failNext(const std::string& key, unsigned short count)
    {
        keys.push_back(key);
        sim.session().setFailOnDemandOperation(key, count);
    }
    Names jobNames()
    {
        Names out;
        for (const auto& entry : sim.session().getInstIDMapCopy())
            if (entry.first.find("root/vantor:QX_ConcreteJob%InstanceID=") == 0)
                out.push_back(entry.first);
        return out;
    }
    // The job of the output Job, registered under its name.
    tapi::InstanceRef jobOf(const tapi::ParameterSet& set)
    {
        return outputJob(sim, set, nullptr);
    }
    Names list(const std::string& key) { return assoctest::names(sim.session().getStrVecRefMap(key)); }
    std::string jobMap(const std::string& key)
    {
        return sim.session().GetInstanceRefFromJobVolRefMap(key);
    }

    AssocSession sim;
    std::vector<std::string> keys;
};

// ---- size limits and extents

TEST_F(PoolMethods, SizeRangeIsTheSameForEveryPoolAndFailsOnDemandPerSystem)
{
    struct Case {
        const char* name;
        std::string pool;
        Args args;
        unsigned short pending;  // set through SetFailOnDemand of the array
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"Corvanta pool, no inputs", P1, {}, 0, 0},
        {"inputs change nothing", P2, {{"ElementType", u16(3)}, {"Goal", ref(get(P1))}}, 0, 0},
        {"Farlight pool", FP, {}, 0, 0},
        {"count pending for the array", P1, {}, 2, 4},
    };
    const tapi::InstanceRef service = get(serviceName("Corv_StorageConfigurationService", C));
    // The method's bare name is no key of any array.
    failNext("GetSupportedSizeRange", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = C + "+GetSupportedSizeRange";
        if (c.pending != 0) {
            keys.push_back(key);
            tapi::ParameterSet fod = parameters(service, "SetFailOnDemand",
                                                {{"MethodName", text("GetSupportedSizeRange")},
                                                 {"Count", u16(c.pending)}});
            ASSERT_EQ(0, call(service, "SetFailOnDemand", fod));
        }
        tapi::ParameterSet set = parameters(get(c.pool), "GetSupportedSizeRange", c.args);
        EXPECT_EQ(c.code, call(get(c.pool), "GetSupportedSizeRange", set));
        const std::map<std::string, uint64_t> expected = {{"MinimumVolumeSize", 1966080},
                                                          {"MaximumVolumeSize", 17592186961920ull},
                                                          {"VolumeSizeDivisor", 1966080}};
        for (const auto& e : expected) {
            const tapi::Parameter* p = set.find(e.first);
            ASSERT_NE(nullptr, p) << e.first;
            EXPECT_EQ(T::TYPE_UINT64, p->getValue().getType().getType()) << e.first;
            EXPECT_EQ(e.second, p->getValue().getUint64()) << e.first;
        }
        EXPECT_EQ(c.args.size() + 3, set.size());
        EXPECT_EQ(c.pending == 0 ? 0 : c.pending - 1, sim.session().getFailOnDemandOperation(key));
    }
    EXPECT_EQ(1, sim.session().getFailOnDemandOperation("GetSupportedSizeRange"));
}

// The shipped array's pools: the same limits, and a count set through the
// array's storage configuration service reaches them.
TEST(ShippedPools, AnswerTheLimitsAndFailOnDemandOfTheirArray)
{
    const std::string dir = XMLSIM_DATA_DIR;
    AssocSession sim("76", "PoolMethodsShipped", true, {},
                     {dir + "/SimArray_instances.xml", dir + "/SimArray_prg.xml",
                      dir + "/SimArray_pdc.xml"});
    // The shipped thin pools, not the service-level pools' virtual pools.
    const std::unique_ptr<xr::Session::InstanceVector> pools(sim.session().FindInstanceRefInInstIDMap(
        ":Corv_VirtualProvisioningPool%InstanceID=CORVANTA+000290017351+TP+TP"));
    const std::unique_ptr<xr::Session::InstanceVector> services(
        sim.session().FindInstanceRefInInstIDMap(":Corv_StorageConfigurationService%"));
    ASSERT_TRUE(pools && services);
    ASSERT_EQ(3u, pools->size());
    ASSERT_EQ(1u, services->size());
    const tapi::InstanceRef service = services->front();
    const std::string key = shown(service, "SystemName") + "+GetSupportedSizeRange";
    tapi::ParameterSet fod;
    const tapi::MethodDef& setFod = service->getClass().getMethod("SetFailOnDemand", false);
    fod.add(tapi::Parameter(setFod.getParameter("MethodName"), text("GetSupportedSizeRange")));
    fod.add(tapi::Parameter(setFod.getParameter("Count"), u16(1)));
    ASSERT_EQ(0, service->invokeMethod("SetFailOnDemand", fod).getSint32());
    std::vector<int32_t> codes;
    for (const tapi::InstanceRef& pool : *pools) {
        SCOPED_TRACE(pool->instanceName());
        tapi::ParameterSet set;
        codes.push_back(pool->invokeMethod("GetSupportedSizeRange", set).getSint32());
        ASSERT_EQ(3u, set.size());
        EXPECT_EQ(1966080u, set.get("MinimumVolumeSize").getValue().getUint64());
        EXPECT_EQ(17592186961920ull, set.get("MaximumVolumeSize").getValue().getUint64());
        EXPECT_EQ(1966080u, set.get("VolumeSizeDivisor").getValue().getUint64());
    }
    EXPECT_EQ((std::vector<int32_t>{4, 0, 0}), codes);
    EXPECT_EQ(0, sim.session().getFailOnDemandOperation(key));
}

TEST_F(PoolMethods, AvailableExtentsListEachAssociationInTurnWithDuplicates)
{
    struct Case {
        const char* name;
        std::string pool;
        bool goal;
        unsigned short pending;
        Names extents;
        bool raises;
    };
    const Names p1 = {ext("R1"), ext("R2"), ext("C1"), ext("R1")};
    const std::vector<Case> cases = {
        {"without goal", P1, false, 0, p1, false},
        {"with goal", P1, true, 0, p1, false},
        {"no extents: no output, count untouched", P2, false, 3, {"<absent>"}, false},
        {"count pending: raises with the output in place", P1, false, 3, p1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = C + "+GetAvailableExtents";
        failNext(key, c.pending);
        tirsatest::LogCapture log;
        Args args;
        if (c.goal)
            args.push_back({"Goal", ref(get(P2))});
        tapi::ParameterSet set = parameters(get(c.pool), "GetAvailableExtents", args);
        Failure failure;
        const int32_t code = call(get(c.pool), "GetAvailableExtents", set, &failure);
        EXPECT_EQ(c.raises, failure.raised);
        if (c.raises) {
            EXPECT_EQ("ERROR  Fail on Demand GetAvailableExtents\n", failure.detail);
        } else {
            EXPECT_EQ(0, code);
        }
        EXPECT_EQ(c.extents, outRefs(set, "AvailableExtents"));
        EXPECT_EQ(c.raises ? c.pending - 1 : c.pending, sim.session().getFailOnDemandOperation(key));
        const std::vector<std::string> goalLines = log.lines("DEBUG : Goal is null");
        EXPECT_EQ(c.goal ? 0u : 1u, goalLines.size());
    }
}

TEST_F(PoolMethods, AvailableExtentsRefuseAGoalThatIsNoReference)
{
    tapi::ParameterSet set = parameters(get(P1), "GetAvailableExtents", {{"Goal", text("P2")}});
    EXPECT_THROW(call(get(P1), "GetAvailableExtents", set), tapi::Exception);
    EXPECT_EQ(Names{"<absent>"}, outRefs(set, "AvailableExtents"));
}

// ---- composite elements

TEST_F(PoolMethods, CompositeElementRequestsAVolumeJobWithItsMembers)
{
    struct Case {
        const char* name;
        std::function<Args(PoolMethods&)> args;
        int32_t code;
        // Name, JobStatus, OtherRecoveryAction, ElementName; empty: no job.
        std::vector<std::string> job;
        Names links;  // dev=1, dev=2, ...
        bool newJob;  // a job is made; a call cut short keeps none
    };
    const std::vector<Case> cases = {
        {"members only",
         [](PoolMethods& t) { return Args{{"InElements", refs({t.get(vol(1)), t.get(vol(2))})}}; },
         4096, {"Name", "1", "0", "meta-0"}, {vol(1), vol(2)}, true},
        {"pool, size and count",
         [](PoolMethods& t) {
             return Args{{"VantorInPools", refs({t.get(P1)})}, {"Size", u64(104857600)},
                         {"VantorNumberOfDevices", u32(3)}};
         },
         4096, {P1, "3", "104857600", "meta-104857600"}, {}, true},
        {"two pools: the first",
         [](PoolMethods& t) { return Args{{"VantorInPools", refs({t.get(P2), t.get(P1)})}}; },
         4096, {P2, "1", "0", "meta-0"}, {}, true},
        {"empty pool array", [](PoolMethods&) { return Args{{"VantorInPools", refs({})}}; },
         4096, {"Name", "1", "0", "meta-0"}, {}, true},
        {"size as a text", [](PoolMethods&) { return Args{{"Size", text("big")}}; }, 4, {}, {},
         false},
        {"null member",
         [](PoolMethods& t) {
             return Args{{"InElements", refs({t.get(vol(1)), tapi::InstanceRef()})}};
         },
         4, {}, {}, false},
    };
    const tapi::InstanceRef service = get(serviceName("Corv_ElementCompositionService", C));
    // The jobs as the method leaves them: they run five minutes.
    xr::Session::corvVolCreateDelay = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Names before = jobNames();
        tapi::ParameterSet set = parameters(service, "CreateOrModifyCompositeElement", c.args(*this));
        EXPECT_EQ(c.code, call(service, "CreateOrModifyCompositeElement", set));
        EXPECT_EQ(before.size() + (c.newJob ? 1 : 0), jobNames().size());
        const tapi::InstanceRef job = jobOf(set);
        ASSERT_EQ(!c.job.empty(), static_cast<bool>(job));
        if (!job)
            continue;
        EXPECT_EQ("CreateVolume", shown(job, "Notify"));
        EXPECT_EQ(c.job, (std::vector<std::string>{shown(job, "Name"), shown(job, "JobStatus"),
                                                    shown(job, "OtherRecoveryAction"),
                                                    shown(job, "ElementName")}));
        Names links;
        for (int n = 1; n <= 3; ++n) {
            const std::string linked = jobMap(job->instanceName() + "dev=" + std::to_string(n));
            if (!linked.empty())
                links.push_back(linked);
        }
        EXPECT_EQ(c.links, links);
        if (c.job[0] != "Name") {
            EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(c.job[0]));
        }
    }
    xr::Session::corvVolCreateDelay = 0;
}

// The job made before the failure is taken back with its call.
TEST_F(PoolMethods, CompositeElementFailedOnDemandLeavesNoJob)
{
    const tapi::InstanceRef service = get(serviceName("Corv_ElementCompositionService", C));
    failNext(C + "+CreateOrModifyCompositeElement", 1);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const Names before = jobNames();
        tapi::ParameterSet set = parameters(service, "CreateOrModifyCompositeElement",
                                            {{"Size", u64(5)}});
        Failure failure;
        const int32_t code = call(service, "CreateOrModifyCompositeElement", set, &failure);
        EXPECT_EQ(round == 1, failure.raised);
        if (round == 1) {
            EXPECT_EQ("ERROR  Fail on Demand CreateOrModifyCompositeElement\n", failure.detail);
            EXPECT_EQ(before, jobNames());
            continue;
        }
        EXPECT_EQ(4096, code);
        EXPECT_EQ(before.size() + 1, jobNames().size());
        ASSERT_TRUE(jobOf(set));
        EXPECT_EQ("meta-5", shown(jobOf(set), "ElementName"));
    }
}

TEST_F(PoolMethods, CompositeElementsAreTheElementTwice)
{
    const tapi::InstanceRef service = get(serviceName("Corv_ElementCompositionService", C));
    struct Case {
        const char* name;
        Args args;
        Names out;
        unsigned short pending;
    };
    const std::vector<Case> cases = {
        {"an element", {{"TheElement", ref(get(vol(3)))}}, {vol(3), vol(3)}, 0},
        {"no element", {}, {"<null>", "<null>"}, 0},
        {"count pending", {{"TheElement", ref(get(vol(3)))}}, {vol(3), vol(3)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failNext(C + "+GetCompositeElements", c.pending);
        tapi::ParameterSet set = parameters(service, "GetCompositeElements", c.args);
        Failure failure;
        const int32_t code = call(service, "GetCompositeElements", set, &failure);
        EXPECT_EQ(c.pending != 0, failure.raised);
        if (failure.raised) {
            EXPECT_EQ("ERROR  Fail on Demand GetCompositeElements\n", failure.detail);
        } else {
            EXPECT_EQ(0, code);
        }
        EXPECT_EQ(c.out, outRefs(set, "OutElements"));
        EXPECT_EQ(0, sim.session().getFailOnDemandOperation(C + "+GetCompositeElements"));
    }
}

TEST_F(PoolMethods, PoolConstituentsComeFromThePoolOrItsDiskDrives)
{
    struct Case {
        const char* name;
        std::string service;
        Args (*args)(PoolMethods&);
        int32_t code;
        Names out;
        bool defaultLine;
    };
    const std::string corv = serviceName("Corv_StorageConfigurationService", C);
    const std::string farl = serviceName("Farl_StorageConfigurationService", F);
    const std::vector<Case> cases = {
        {"Corvanta pool with four volumes", corv,
         [](PoolMethods& t) { return Args{{"Pool", ref(t.get(P1))}, {"ElementType", u16(2)}}; }, 0,
         {vol(1), vol(2), vol(3), vol(4)}, false},
        {"no element type counts as 2", corv,
         [](PoolMethods& t) { return Args{{"Pool", ref(t.get(P1))}}; }, 0,
         {vol(1), vol(2), vol(3), vol(4)}, true},
        {"Corvanta pool without volumes", corv,
         [](PoolMethods& t) { return Args{{"Pool", ref(t.get(P2))}}; }, 0, {"<absent>"}, true},
        {"element type 3", corv,
         [](PoolMethods& t) { return Args{{"Pool", ref(t.get(P1))}, {"ElementType", u16(3)}}; },
         6448, {"<absent>"}, false},
        {"no pool", corv, [](PoolMethods&) { return Args{{"ElementType", u16(2)}}; }, 0,
         {"<absent>"}, false},
        {"Farlight: its disk drives hold no volumes, the pool's own are not theirs", farl,
         [](PoolMethods& t) { return Args{{"Pool", ref(t.get(FP))}}; }, 0, {"<absent>"}, true},
        {"Farlight pool without views", farl,
         [](PoolMethods& t) { return Args{{"Pool", ref(t.get(FP2))}}; }, 0, {"<absent>"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tirsatest::LogCapture log;
        const tapi::InstanceRef on = get(c.service);
        tapi::ParameterSet set =
            parameters(on, "VantorGetStoragePoolConstituentElements", c.args(*this));
        EXPECT_EQ(c.code, call(on, "VantorGetStoragePoolConstituentElements", set));
        EXPECT_EQ(c.out, outRefs(set, "OutElements"));
        EXPECT_EQ(c.defaultLine ? 1u : 0u,
                  log.lines("DEBUG : ElementType is null.. setting it to 2..").size());
    }
}

TEST_F(PoolMethods, PoolConstituentsRefuseATextForTheElementType)
{
    const tapi::InstanceRef on = get(serviceName("Corv_StorageConfigurationService", C));
    tapi::ParameterSet set = parameters(on, "VantorGetStoragePoolConstituentElements",
                                        {{"Pool", ref(get(P1))}, {"ElementType", text("two")}});
    EXPECT_THROW(call(on, "VantorGetStoragePoolConstituentElements", set), tapi::Exception);
    EXPECT_EQ(Names{"<absent>"}, outRefs(set, "OutElements"));
}

// ---- pool settings

struct SettingCase {
    const char* name;
    std::string capabilities;  // InstanceID
    std::string settingClass;
    std::string pattern;  // of the setting's InstanceID; (\d{9,}) is the time stamp
    std::string raidLevel;
};

class PoolSettings : public PoolMethods {
protected:
    explicit PoolSettings(const std::string& version = "76") : PoolMethods(version) {}

    // Each case once; the new setting checked whole and found in the map.
    void check(const std::vector<SettingCase>& cases, const std::string& capabilitiesClass)
    {
        for (const SettingCase& c : cases) {
            SCOPED_TRACE(c.name);
            tapi::InstanceRef on = sim.session().GetInstanceRefFromInstIDMap(
                byId(capabilitiesClass, c.capabilities));
            if (!on)
                on = sim.add(capabilitiesClass, {{"InstanceID", c.capabilities}});
            tapi::ParameterSet set = parameters(on, "CreateSetting", {{"SettingType", u16(3)}});
            EXPECT_EQ(0, call(on, "CreateSetting", set));
            const tapi::Parameter* out = set.find("NewSetting");
            ASSERT_NE(nullptr, out);
            EXPECT_EQ(T::TYPE_REFERENCE, out->getDefinition().getType().getType());
            const tapi::InstanceRef setting = out->getValue().getReference();
            ASSERT_TRUE(setting);
            EXPECT_EQ(c.settingClass, setting->getClass().getName());
            const std::string id = shown(setting, "InstanceID");
            std::smatch m;
            ASSERT_TRUE(std::regex_match(id, m, std::regex(c.pattern))) << id;
            const std::map<std::string, std::string> expected = {
                {"ThinProvisionedPoolType", "7"},
                {"VantorUniqueID", m[1].str()},
                {"VantorRaidLevel", c.raidLevel},
                {"VantorStorageSettingType", "1"},
                {"VantorPottedSetting", "false"},
                {"VantorRaidGroupLUN", "false"},
                {"InitialStorageTierMethodology", "6"},
            };
            for (const auto& e : expected)
                EXPECT_EQ(e.second, shown(setting, e.first)) << e.first;
            EXPECT_EQ(setting.get(),
                      sim.session().GetInstanceRefFromInstIDMap(setting->instanceName()).get());
            // The lock is free again.
            ASSERT_TRUE(xr::Instance::mutex50->request());
            xr::Instance::mutex50->release();
        }
    }
};

TEST_F(PoolSettings, SettingsTakeTheFamilyAndTheCapabilitiesIdentifier)
{
    check({{"four fields", "A+B+C+D", "Corv_StoragePoolSetting", R"(A\+B\+D\+T\+(\d{9,})\+C\+D)",
            "Setting for storage pool on A+B"},
           {"one field", "ONE", "Corv_StoragePoolSetting", R"(\+D\+T\+(\d{9,})\+)",
            "Setting for storage pool on "},
           {"lower-case farl is no Farlight", "farl+x+y", "Corv_StoragePoolSetting",
            R"(farl\+x\+D\+T\+(\d{9,})\+y)", "Setting for storage pool on farl+x"}},
          "Corv_StoragePoolCapabilities");
    check({{"Farlight", F + "+U+Pool0", "Farl_StoragePoolSetting",
            R"(FARL0002\+U\+D\+T\+(\d{9,})\+Pool0)", "Setting for storage pool on FARL0002+U"}},
          "Farl_StoragePoolCapabilities");
}

class PoolSettings80 : public PoolSettings {
protected:
    PoolSettings80() : PoolSettings("80") {}
};

TEST_F(PoolSettings80, TheSeparatorOfTheModeJoinsEveryField)
{
    check({{"four fields", "A-+-B-+-C-+-D", "Corv_StoragePoolSetting",
            R"(A-\+-B-\+-D-\+-T-\+-(\d{9,})-\+-C-\+-D)", "Setting for storage pool on A-+-B"}},
          "Corv_StoragePoolCapabilities");
}

// A call told it failed keeps nothing: no setting, none handed out.
TEST_F(PoolSettings, OnlyTheBareKeyFailsTheCallWhichKeepsNoSetting)
{
    const tapi::InstanceRef on = get(byId("Corv_StoragePoolCapabilities", "A+B+C+D"));
    failNext("CreateSetting", 1);
    failNext(C + "+CreateSetting", 2);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const xr::Session::InstIDMap before = sim.session().getInstIDMapCopy();
        tapi::ParameterSet set = parameters(on, "CreateSetting", {});
        EXPECT_EQ(round == 1 ? 4 : 0, call(on, "CreateSetting", set));
        if (round == 1) {
            EXPECT_EQ(nullptr, set.find("NewSetting"));
            EXPECT_EQ(before, sim.session().getInstIDMapCopy());
            continue;
        }
        ASSERT_NE(nullptr, set.find("NewSetting"));
        const tapi::InstanceRef setting = set.find("NewSetting")->getValue().getReference();
        EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(setting->instanceName()));
    }
    EXPECT_EQ(0, sim.session().getFailOnDemandOperation("CreateSetting"));
    EXPECT_EQ(2, sim.session().getFailOnDemandOperation(C + "+CreateSetting"));
}

// The shipped class definitions without one class.
std::string classesWithout(const std::string& name, const std::string& dir)
{
    std::ifstream in(shippedData("SimArray_prg.xml"));
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    const std::string head = "<Class Name=\"" + name + "\"";
    const std::size_t from = text.find(head);
    const std::size_t to = text.find("</Class>", from);
    if (from == std::string::npos || to == std::string::npos)
        throw std::runtime_error("no class " + name + " in the shipped definitions");
    text.erase(from, to + 8 - from);
    const std::string path = dir + "/without_" + name + ".xml";
    std::ofstream(path) << text;
    return path;
}

TEST(PoolSettingsSchema, AMissingSettingClassIsRaisedAsNotFoundWithTheLockFree)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("xmlsim_poolsettings_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const char* missing : {"Corv_StoragePoolSetting"}) {
        SCOPED_TRACE(missing);
        AssocSession sim("76", "PoolMethodsTest", true, {},
                         fixture(classesWithout(missing, dir.string())));
        const tapi::InstanceRef on =
            sim.session().GetInstanceRefFromInstIDMap(byId("Corv_StoragePoolCapabilities", "ONE"));
        ASSERT_TRUE(on);
        tapi::ParameterSet set;
        try {
            on->invokeMethod("CreateSetting", set);
            ADD_FAILURE() << "no exception";
        } catch (const tapi::Exception& e) {
            EXPECT_EQ(tapi::ERROR_FAMILY_NOT_FOUND, e.family());
            EXPECT_EQ("class " + std::string(missing) + " not found\n", std::string(e.detail()));
        }
        EXPECT_EQ(nullptr, set.find("NewSetting"));
        ASSERT_TRUE(xr::Instance::mutex50->request());
        xr::Instance::mutex50->release();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// ---- tier policy rules

TEST_F(PoolMethods, TierPolicyTiesAndUntiesTheFirstElement)
{
    const tapi::InstanceRef service = get(serviceName("Corv_TierPolicyService", C));
    struct Step {
        const char* name;
        Args (*args)(PoolMethods&);
        int32_t code;
        Names sg1;  // the group's "-policy" list after the call
        std::string sg1Rule;  // the job map under the group's path
    };
    const std::string sg1Key = C + "+SG1-policy";
    const std::vector<Step> steps = {
        {"operation 2 ties the first element only",
         [](PoolMethods& t) {
             return Args{{"InElements", refs({t.get(SG1), t.get(SG2)})}, {"Operation", u16(2)},
                         {"PolicyRule", ref(t.get(rule("GOLD")))}};
         },
         0, {rule("GOLD")}, rule("GOLD")},
        {"tied twice, listed once",
         [](PoolMethods& t) {
             return Args{{"InElements", refs({t.get(SG1)})}, {"PolicyRule", ref(t.get(rule("GOLD")))}};
         },
         0, {rule("GOLD")}, rule("GOLD")},
        {"without operation: ties, newest first",
         [](PoolMethods& t) {
             return Args{{"InElements", refs({t.get(SG1)})},
                         {"PolicyRule", ref(t.get(rule("SILVER")))}};
         },
         0, {rule("SILVER"), rule("GOLD")}, rule("SILVER")},
        {"without rule: nothing",
         [](PoolMethods& t) { return Args{{"InElements", refs({t.get(SG1)})}, {"Operation", u16(6)}}; },
         0, {rule("SILVER"), rule("GOLD")}, rule("SILVER")},
        {"empty elements: nothing",
         [](PoolMethods& t) {
             return Args{{"InElements", refs({})}, {"Operation", u16(6)},
                         {"PolicyRule", ref(t.get(rule("SILVER")))}};
         },
         0, {rule("SILVER"), rule("GOLD")}, rule("SILVER")},
        {"a volume first: cut short",
         [](PoolMethods& t) {
             return Args{{"InElements", refs({t.get(vol(1)), t.get(SG1)})},
                         {"Operation", u16(6)}, {"PolicyRule", ref(t.get(rule("SILVER")))}};
         },
         4, {rule("SILVER"), rule("GOLD")}, rule("SILVER")},
        {"operation as a text: cut short",
         [](PoolMethods& t) {
             return Args{{"InElements", refs({t.get(SG1)})}, {"Operation", text("6")},
                         {"PolicyRule", ref(t.get(rule("SILVER")))}};
         },
         4, {rule("SILVER"), rule("GOLD")}, rule("SILVER")},
        {"untie by name: another system's GOLD, the map entry named SILVER",
         [](PoolMethods& t) {
             return Args{{"InElements", refs({t.get(SG1)})}, {"Operation", u16(6)},
                         {"PolicyRule", ref(t.get(rule("GOLD", "CORV0003")))}};
         },
         0, {rule("SILVER")}, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        tapi::ParameterSet set = parameters(service, "ModifyStorageTierPolicyRule", s.args(*this));
        EXPECT_EQ(s.code, call(service, "ModifyStorageTierPolicyRule", set));
        EXPECT_EQ(s.sg1, list(sg1Key));
        EXPECT_EQ(s.sg1Rule, jobMap(SG1));
        EXPECT_EQ(Names{}, list(C + "+SG2-policy"));
        EXPECT_EQ("", jobMap(SG2));
        EXPECT_EQ(Names{}, list(C + "+0A01-policy"));
    }
}

// The tie made before the failure is taken back with its call.
TEST_F(PoolMethods, TierPolicyFailedOnDemandTiesNothing)
{
    const tapi::InstanceRef service = get(serviceName("Corv_TierPolicyService", C));
    failNext(C + "+ModifyStorageTierPolicyRule", 1);
    tapi::ParameterSet set = parameters(service, "ModifyStorageTierPolicyRule",
                                        {{"InElements", refs({get(SG2)})},
                                         {"PolicyRule", ref(get(rule("GOLD")))}});
    Failure failure;
    call(service, "ModifyStorageTierPolicyRule", set, &failure);
    EXPECT_TRUE(failure.raised);
    EXPECT_EQ("ERROR  Fail on Demand ModifyStorageTierPolicyRule\n", failure.detail);
    EXPECT_EQ(Names{}, list(C + "+SG2-policy"));
    EXPECT_EQ("", jobMap(SG2));
    tapi::ParameterSet again = parameters(service, "ModifyStorageTierPolicyRule",
                                          {{"InElements", refs({get(SG2)})},
                                           {"PolicyRule", ref(get(rule("GOLD")))}});
    EXPECT_EQ(0, call(service, "ModifyStorageTierPolicyRule", again));
    EXPECT_EQ(Names{rule("GOLD")}, list(C + "+SG2-policy"));
    EXPECT_EQ(rule("GOLD"), jobMap(SG2));
}

// ---- Rewindor flag and refresh

TEST_F(PoolMethods, RewindorFlagsFollowTheOperationAndItsFailures)
{
    const tapi::InstanceRef service = get(serviceName("Corv_StorageConfigurationService", C));
    const std::string key = C + "+VantorSetUnsetRewindor";
    struct Step {
        const char* name;
        unsigned short operation;  // 0: none given
        bool elements;  // vol 1 and 2
        unsigned short pending;
        std::vector<std::string> flags;  // of vol 1 and 2 after the call
        const char* failure;  // "" when the call answers 0
        bool job;
        std::string errorDescription;
    };
    const std::vector<Step> steps = {
        {"set", 1, true, 0, {"true", "true"}, "", true, ""},
        {"other operation: no change", 3, true, 0, {"true", "true"}, "", true, ""},
        {"no operation: no change", 0, true, 0, {"true", "true"}, "", true, ""},
        // A call failed on demand is taken back whole: no flag it changed,
        // no job.
        {"unset failing at the first element", 2, true, 1, {"true", "true"},
         "ERROR  Fail on Demand VantorRewindorEnabled UNSET \n", false, ""},
        {"unset", 2, true, 0, {"false", "false"}, "", true, ""},
        {"set failing after the work", 1, true, 1, {"false", "false"},
         "ERROR  Fail on Demand VantorSetUnsetRewindor\n", false, ""},
        {"no elements", 2, false, 0, {"false", "false"}, "", true, ""},
        {"unset of nothing failing", 2, false, 1, {"false", "false"},
         "ERROR  Fail on Demand VantorSetUnsetRewindor\n", false, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        failNext(key, s.pending);
        Args args;
        if (s.operation != 0)
            args.push_back({"Operation", u16(s.operation)});
        if (s.elements)
            args.push_back({"TheElements", refs({get(vol(1)), get(vol(2))})});
        const Names before = jobNames();
        tapi::ParameterSet set = parameters(service, "VantorSetUnsetRewindor", args);
        Failure failure;
        const int32_t code = call(service, "VantorSetUnsetRewindor", set, &failure);
        EXPECT_EQ(s.failure, failure.detail);
        if (!failure.raised) {
            EXPECT_EQ(0, code);
        }
        EXPECT_EQ(s.flags, (std::vector<std::string>{shown(get(vol(1)), "VantorRewindorEnabled"),
                                                      shown(get(vol(2)), "VantorRewindorEnabled")}));
        EXPECT_EQ(before.size() + (s.job ? 1 : 0), jobNames().size());
        const tapi::InstanceRef job = failure.raised ? tapi::InstanceRef() : jobOf(set);
        ASSERT_EQ(s.job, static_cast<bool>(job));
        if (job) {
            EXPECT_EQ("VantorRefreshSystem", shown(job, "Notify"));
            EXPECT_EQ(s.errorDescription, shown(job, "ErrorDescription"));
        }
        EXPECT_EQ(0, sim.session().getFailOnDemandOperation(key));
        EXPECT_EQ("false", shown(get(vol(3)), "VantorRewindorEnabled"));
    }
}

TEST_F(PoolMethods, RewindorPassesBadInputOnBeforeAnyChange)
{
    const tapi::InstanceRef service = get(serviceName("Corv_StorageConfigurationService", C));
    struct Case {
        const char* name;
        Args (*args)(PoolMethods&);
    };
    const std::vector<Case> cases = {
        {"operation as a text",
         [](PoolMethods& t) {
             return Args{{"Operation", text("1")}, {"TheElements", refs({t.get(vol(1))})}};
         }},
        {"a null element first",
         [](PoolMethods& t) {
             return Args{{"Operation", u16(1)},
                         {"TheElements", refs({tapi::InstanceRef(), t.get(vol(1))})}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Names before = jobNames();
        tapi::ParameterSet set = parameters(service, "VantorSetUnsetRewindor", c.args(*this));
        EXPECT_THROW(call(service, "VantorSetUnsetRewindor", set), tapi::Exception);
        EXPECT_EQ("false", shown(get(vol(1)), "VantorRewindorEnabled"));
        EXPECT_EQ(before, jobNames());
        EXPECT_EQ(nullptr, set.find("Job"));
    }
}

TEST_F(PoolMethods, RefreshAnswersAJobWhateverCountsAreSet)
{
    const tapi::InstanceRef service = get(serviceName("Corv_SystemRegistrationService", C));
    failNext(C + "+VantorRefreshSystem", 2);
    failNext("VantorRefreshSystem", 2);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const Names before = jobNames();
        tapi::ParameterSet set = parameters(service, "VantorRefreshSystem", {});
        EXPECT_EQ(4096, call(service, "VantorRefreshSystem", set));
        const tapi::InstanceRef job = jobOf(set);
        ASSERT_TRUE(job);
        EXPECT_EQ("VantorRefreshSystem", shown(job, "Notify"));
        EXPECT_EQ(before.size() + 1, jobNames().size());
    }
    EXPECT_EQ(2, sim.session().getFailOnDemandOperation(C + "+VantorRefreshSystem"));
}

}  // namespace
