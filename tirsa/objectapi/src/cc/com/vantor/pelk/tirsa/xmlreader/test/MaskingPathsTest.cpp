// Masking views, protocol controllers and hardware identifiers on the
// shipped array, called as a client calls them, through the instance's
// method dispatch: the answers, the output parameters, every list and map
// entry a call makes or leaves, bad input, forced failures and the
// simulated waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AssocTestSupport.h"
#include "CallStores.h"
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

const char* const CORV = "CORVANTA+000290017351";
const char* const FARL = "Farlight+7041385209";
const char* const CORV_CCS = "Corv_ControllerConfigurationService";
const char* const FARL_CCS = "Farl_ControllerConfigurationService";
const char* const HIDS = "VANTOR_StorageHardwareIDManagementService";
const char* const TAIL = "430ecfb0d106e411982eb1c3dea5ea5f";


std::string shown(const tapi::InstanceRef& instance, const std::string& name)
{
    const tapi::FoundProperty p = instance->findProperty(name);
    if (p == nullptr || p->getValue().isNull())
        return "<unset>";
    return p->getValue().toString();
}

// How a list shows a member: its InstanceID, else its DeviceID, else its
// Name.
std::string idOf(const tapi::InstanceRef& member)
{
    if (!member)
        return "<null>";
    for (const char* key : {"InstanceID", "DeviceID", "Name"}) {
        if (member->getClass().findProperty(key, false) == nullptr)
            continue;
        const tapi::FoundProperty p = member->findProperty(key);
        if (p != nullptr && !p->getValue().isNull())
            return p->getValue().toString();
    }
    return member->instanceName();
}

typedef std::map<std::string, Names> Lists;

struct Delays {
    int64_t corvExport, corvUnExport, farlExport, farlUnExport;
};

// The shipped array in the "+" mode with its two controller configuration
// services, its hardware-identifier services, masking groups made for the
// test and no simulated waits.
class MaskingPaths : public ::testing::Test {
protected:
    explicit MaskingPaths(const std::string& version = "76")
        : sim(version, "MaskingPathsTest", true, {}, shippedFiles())
    {
        saved = {xr::Session::corvExportDelay, xr::Session::corvUnExportDelay,
                 xr::Session::farlExportDelay, xr::Session::farlUnExportDelay};
        setDelays({0, 0, 0, 0});
        corvCcs = service(CORV_CCS, CORV, "Corv_StorageSystem");
        farlCcs = service(FARL_CCS, FARL, "Farl_StorageSystem");
        corvHids = service("Corv_StorageHardwareIDManagementService", CORV, "Corv_StorageSystem");
        port1 = first(":Corv_FCSCSIProtocolEndpoint%CreationClassName=Corv_FCSCSIProtocolEndpoint"
                      "%Name=5000000001735100");
        port2 = first(":Corv_FCSCSIProtocolEndpoint%CreationClassName=Corv_FCSCSIProtocolEndpoint"
                      "%Name=5000000001735101");
    }
    ~MaskingPaths() override
    {
        for (const std::string& key : failKeys)
            sim.session().setFailOnDemandOperation(key, 0);
        setDelays(saved);
    }
    static void setDelays(const Delays& d)
    {
        xr::Session::corvExportDelay = d.corvExport;
        xr::Session::corvUnExportDelay = d.corvUnExport;
        xr::Session::farlExportDelay = d.farlExport;
        xr::Session::farlUnExportDelay = d.farlUnExport;
    }

    tapi::InstanceRef first(const std::string& fragment) { return sim.first(fragment); }
    // The system's service; made when the mode hides the family's own.
    tapi::InstanceRef service(const std::string& cls, const std::string& system,
                              const std::string& systemClass)
    {
        std::unique_ptr<xr::Session::InstanceVector> found(
            sim.session().FindInstanceRefInInstIDMap(":" + cls + "%"));
        if (found && !found->empty())
            return found->front();
        return sim.make(cls, {{"CreationClassName", cls},
                              {"Name", "VantorService"},
                              {"SystemCreationClassName", systemClass},
                              {"SystemName", system}});
    }
    tapi::InstanceRef group(const std::string& kind, const std::string& id)
    {
        return sim.add("QX_" + kind + "MaskingGroup", {{"InstanceID", id}});
    }
    tapi::InstanceRef hardwareId(const std::string& id)
    {
        return sim.add("QX_StorageHardwareID", {{"InstanceID", id}});
    }
    tapi::InstanceRef farlVolume(const std::string& lu)
    {
        return sim.session().GetInstanceRefFromInstIDMap(
            "root/vantor:Farl_StorageVolume%CreationClassName=Farl_StorageVolume%DeviceID=" + lu +
            "%SystemCreationClassName=Farl_StorageSystem%SystemName=" + FARL);
    }

    Names jobNames() { return methodargs::jobNames(sim); }
    Names members(const std::string& key)
    {
        Names out;
        for (const tapi::InstanceRef& r : sim.session().getStrVecRefMap(key))
            out.push_back(idOf(r));
        return out;
    }
    // Every key of the expectation with its members; a key expected empty
    // must hold nothing.
    void expectLists(const Lists& expected)
    {
        for (const auto& entry : expected)
            EXPECT_EQ(entry.second, members(entry.first)) << "list " << entry.first;
    }

    // The arguments bound to the parameter definitions of the class's
    // method, as the server binds a client's.
    tapi::ParameterSet parameters(const std::string& cls, const std::string& method,
                                  const Args& args)
    {
        return bound(sim.cls(cls).getMethod(method, false), args);
    }
    int32_t call(const tapi::InstanceRef& on, const std::string& method, tapi::ParameterSet& set)
    {
        return on->invokeMethod(method, set).getSint32();
    }
    // The job of the output parameter Job, registered under its name, with
    // the definition of the method given; null without the parameter.
    tapi::InstanceRef jobOf(const tapi::ParameterSet& set, const std::string& cls,
                            const std::string& method)
    {
        return outputJob(sim, set, &sim.cls(cls).getMethod(method, false));
    }
    void failNext(const std::string& key, unsigned short count)
    {
        failKeys.push_back(key);
        sim.session().setFailOnDemandOperation(key, count);
    }
    // The call fails on demand with the text; its count goes down by one.
    void expectForcedFailure(const tapi::InstanceRef& on, const std::string& method,
                             tapi::ParameterSet& set, const std::string& detail)
    {
        expectRaised([&] { on->invokeMethod(method, set); },
                     {6, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_FAILED,
                      "ERROR  Fail on Demand " + detail + "\n"},
                     method);
    }
    static void expectLockFree()
    {
        // Taken and given back at once: a lock left held would hang here.
        xr::Instance::mutex30->acquire();
        xr::Instance::mutex30->release();
    }

    AssocSession sim;
    Delays saved{};
    tapi::InstanceRef corvCcs, farlCcs, corvHids, port1, port2;
    std::vector<std::string> failKeys;
};

std::string viewPath(const std::string& deviceId)
{
    return "root/vantor:Corv_LunMaskingView%CreationClassName=Corv_LunMaskingView%DeviceID=" +
           deviceId + "%SystemCreationClassName=Corv_StorageSystem%SystemName=" + CORV;
}

// ---- CreateMaskingView

struct ViewCase {
    const char* name;
    // Arguments from the groups dg, dg2, tg, ig and a volume.
    Args (*args)(const Refs& g);
    int32_t code;
    bool job;       // a Job in the output and a new job
    bool jobMade;   // a new job in the session (none kept by a call that fails)
    const char* viewId;  // the view made, or null
    Lists lists;
};

const std::vector<ViewCase> VIEW_CASES = {
    {"all three groups and a name",
     [](const Refs& g) {
         return Args{{"ElementName", text("MV1")}, {"DeviceMaskingGroup", refs({g[0]})},
                     {"TargetMaskingGroup", refs({g[2]})}, {"InitiatorMaskingGroup", refs({g[3]})}};
     },
     4096, true, true, "MV1",
     {{"MV1-group", {"DG1"}}, {"MV1-Tgroup", {"TG1"}}, {"MV1-Igroup", {"IG1"}},
      {"MV1-twwn", {"5000000001735101", "5000000001735100"}},
      {"DG1-groupToView", {"MV1"}}, {"TG1-groupToView", {"MV1"}}, {"IG1-groupToView", {"MV1"}},
      {std::string(CORV) + "-view", {"MV1"}}}},
    {"no name: lists under the bare suffixes",
     [](const Refs& g) {
         return Args{{"DeviceMaskingGroup", refs({g[0]})}, {"TargetMaskingGroup", refs({g[2]})},
                     {"InitiatorMaskingGroup", refs({g[3]})}};
     },
     4096, true, true, "",
     {{"-group", {"DG1"}}, {"-Tgroup", {"TG1"}}, {"-Igroup", {"IG1"}},
      {"-twwn", {"5000000001735101", "5000000001735100"}}, {"DG1-groupToView", {""}},
      {std::string(CORV) + "-view", {""}}}},
    {"two device groups: the first is the view's",
     [](const Refs& g) {
         return Args{{"ElementName", text("MV2")}, {"DeviceMaskingGroup", refs({g[1], g[0]})},
                     {"TargetMaskingGroup", refs({g[2]})}, {"InitiatorMaskingGroup", refs({g[3]})}};
     },
     4096, true, true, "MV2",
     {{"MV2-group", {"DG2"}}, {"DG2-groupToView", {"MV2"}}, {"DG1-groupToView", {}}}},
    {"no device group",
     [](const Refs& g) {
         return Args{{"ElementName", text("MV3")}, {"TargetMaskingGroup", refs({g[2]})},
                     {"InitiatorMaskingGroup", refs({g[3]})}};
     },
     5, false, false, nullptr, {{"MV3-Tgroup", {}}, {"TG1-groupToView", {}}}},
    {"an empty target group array",
     [](const Refs& g) {
         return Args{{"ElementName", text("MV3")}, {"DeviceMaskingGroup", refs({g[0]})},
                     {"TargetMaskingGroup", refs({})}, {"InitiatorMaskingGroup", refs({g[3]})}};
     },
     5, false, false, nullptr, {{"MV3-group", {}}, {"DG1-groupToView", {}}}},
    {"no initiator group",
     [](const Refs& g) {
         return Args{{"ElementName", text("MV3")}, {"DeviceMaskingGroup", refs({g[0]})},
                     {"TargetMaskingGroup", refs({g[2]})}};
     },
     5, false, false, nullptr, {{"MV3-group", {}}}},
    {"a number as the name: no view, no job, the lock free, 4",
     [](const Refs& g) {
         return Args{{"ElementName", tapi::Value(static_cast<uint32_t>(7), T::TYPE_UINT32)},
                     {"DeviceMaskingGroup", refs({g[0]})}, {"TargetMaskingGroup", refs({g[2]})},
                     {"InitiatorMaskingGroup", refs({g[3]})}};
     },
     4, false, false, nullptr,
     {{"7-group", {}}, {"-group", {}}, {"DG1-groupToView", {}},
      {std::string(CORV) + "-view", {}}}},
    {"a volume as the device group: 4, nothing listed, no job",
     [](const Refs& g) {
         return Args{{"ElementName", text("MV4")}, {"DeviceMaskingGroup", refs({g[4]})},
                     {"TargetMaskingGroup", refs({g[2]})}, {"InitiatorMaskingGroup", refs({g[3]})}};
     },
     4, false, false, nullptr, {{"MV4-group", {}}, {std::string(CORV) + "-view", {}}}},
};

TEST_F(MaskingPaths, CreateMaskingViewJoinsTheFirstGroupOfEachKind)
{
    for (const ViewCase& c : VIEW_CASES) {
        xr::Load load;
        SCOPED_TRACE(c.name);
        // Each case over the same groups, their lists emptied first.
        const Refs g = {group("Device", "DG1"), group("Device", "DG2"), group("Target", "TG1"),
                        group("Initiator", "IG1"),
                        farlVolume("000100")};
        for (const char* key : {"MV1-group", "MV1-Tgroup", "MV1-Igroup", "MV1-twwn", "MV2-group",
                                "-group", "-Tgroup", "-Igroup", "-twwn", "DG1-groupToView",
                                "DG2-groupToView", "TG1-groupToView", "IG1-groupToView"})
            sim.session().RemovestrVecRefMap(load, key);
        sim.session().RemovestrVecRefMap(load, std::string(CORV) + "-view");
        sim.list("TG1-twwn", {port1});
        sim.session().InsertTostrVecRefMap(load, "TG1-twwn", port2);

        const Names jobsBefore = jobNames();
        tapi::ParameterSet set = parameters(CORV_CCS, "CreateMaskingView", c.args(g));
        EXPECT_EQ(c.code, call(corvCcs, "CreateMaskingView", set));
        expectLockFree();
        const tapi::InstanceRef job = jobOf(set, CORV_CCS, "CreateMaskingView");
        EXPECT_EQ(c.job, static_cast<bool>(job));
        EXPECT_EQ(jobsBefore.size() + (c.jobMade ? 1 : 0), jobNames().size());
        expectLists(c.lists);
        if (c.viewId == nullptr)
            continue;
        const tapi::InstanceRef view = sim.session().GetInstanceRefFromInstIDMap(viewPath(c.viewId));
        ASSERT_TRUE(view);
        const std::map<std::string, std::string> expected = {
            {"CreationClassName", "Corv_LunMaskingView"},
            {"SystemCreationClassName", "Corv_StorageSystem"},
            {"SystemName", CORV},
            {"DeviceID", c.viewId},
            {"ElementName", c.viewId},
            {"Name", c.viewId},
            {"VantorAdapterRole", "MASK_VIEW"},
            {"MaxUnitsControlled", "8192"}};
        for (const auto& p : expected)
            EXPECT_EQ(p.second, shown(view, p.first)) << p.first;
        EXPECT_EQ(T::TYPE_UINT32, view->getProperty("MaxUnitsControlled").getValue().getType().getType());
        ASSERT_TRUE(job);
        EXPECT_EQ(view->instanceName(),
                  sim.session().GetInstanceRefFromJobVolRefMap(job->instanceName()));
        EXPECT_EQ("CreateMaskingView", shown(job, "Notify"));
    }
}

TEST_F(MaskingPaths, ASecondViewOfTheSameNameReplacesTheFirstAndListsBothCallsGroups)
{
    const Refs a = {group("Device", "DGA"), group("Target", "TGA"), group("Initiator", "IGA")};
    const Refs b = {group("Device", "DGB"), group("Target", "TGB"), group("Initiator", "IGB")};
    for (const Refs& g : {a, b}) {
        tapi::ParameterSet set = parameters(
            CORV_CCS, "CreateMaskingView",
            {{"ElementName", text("SAME")}, {"DeviceMaskingGroup", refs({g[0]})},
             {"TargetMaskingGroup", refs({g[1]})}, {"InitiatorMaskingGroup", refs({g[2]})}});
        EXPECT_EQ(4096, call(corvCcs, "CreateMaskingView", set));
    }
    expectLists({{std::string(CORV) + "-view", {"SAME"}},
                 {"SAME-group", {"DGB", "DGA"}},
                 {"SAME-Tgroup", {"TGB", "TGA"}},
                 {"SAME-Igroup", {"IGB", "IGA"}},
                 {"SAME-twwn", {}}});
}

// A view made before the failure is taken back with its call.
TEST_F(MaskingPaths, CreateMaskingViewFailedOnDemandMakesNothing)
{
    const Refs g = {group("Device", "DGF"), group("Target", "TGF"), group("Initiator", "IGF")};
    failNext(std::string(CORV) + "+CreateMaskingView", 2);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        const std::string name = "MVF" + std::to_string(n);
        tapi::ParameterSet set = parameters(
            CORV_CCS, "CreateMaskingView",
            {{"ElementName", text(name)}, {"DeviceMaskingGroup", refs({g[0]})},
             {"TargetMaskingGroup", refs({g[1]})}, {"InitiatorMaskingGroup", refs({g[2]})}});
        if (n < 3) {
            expectForcedFailure(corvCcs, "CreateMaskingView", set, "CreateMaskingView");
            EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(viewPath(name)));
        } else {
            EXPECT_EQ(4096, call(corvCcs, "CreateMaskingView", set));
            EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(viewPath(name)));
            EXPECT_TRUE(jobOf(set, CORV_CCS, "CreateMaskingView"));
        }
        EXPECT_EQ(n < 2 ? 1 : 0,
                  sim.session().getFailOnDemandOperation(std::string(CORV) + "+CreateMaskingView"));
    }
    expectLists({{"DGF-groupToView", {"MVF3"}}});
}

// ---- DeleteMaskingView

// Two views over one initiator group, each with its own port group, and a
// shared device group; the initiator group holds two hardware ids.
class DeleteView : public MaskingPaths {
protected:
    DeleteView()
    {
        dg = group("Device", "DGX");
        tg1 = group("Target", "TGX1");
        tg2 = group("Target", "TGX2");
        ig = group("Initiator", "IGX");
        h1 = hardwareId("W+H1");
        h2 = hardwareId("W+H2");
        sim.list("IGX-iwwn", {h2, h1});
        sim.list("W+H1-wwnToGroup", {ig});
        sim.list("W+H2-wwnToGroup", {ig});
        sim.list("TGX1-twwn", {port1});
        sim.list("TGX2-twwn", {port2});
        sim.list("DGX-volume", {farlVolume("000100")});
        v1 = make("V1", tg1);
        v2 = make("V2", tg2);
    }
    tapi::InstanceRef make(const std::string& name, const tapi::InstanceRef& tg)
    {
        tapi::ParameterSet set = parameters(
            CORV_CCS, "CreateMaskingView",
            {{"ElementName", text(name)}, {"DeviceMaskingGroup", refs({dg})},
             {"TargetMaskingGroup", refs({tg})}, {"InitiatorMaskingGroup", refs({ig})}});
        EXPECT_EQ(4096, call(corvCcs, "CreateMaskingView", set));
        return sim.session().GetInstanceRefFromInstIDMap(viewPath(name));
    }
    int32_t remove(const tapi::InstanceRef& view, tapi::InstanceRef* job = nullptr)
    {
        tapi::ParameterSet set = parameters(CORV_CCS, "DeleteMaskingView",
                                            {{"ProtocolController", ref(view)}});
        const int32_t answer = call(corvCcs, "DeleteMaskingView", set);
        const tapi::InstanceRef made = jobOf(set, CORV_CCS, "DeleteMaskingView");
        if (job != nullptr)
            *job = made;
        return answer;
    }
    tapi::InstanceRef dg, tg1, tg2, ig, h1, h2, v1, v2;
};

TEST_F(DeleteView, TheLastUserTakesTheInitiatorAndPortGroupsRelationsWithIt)
{
    ASSERT_TRUE(v1 && v2);
    tapi::InstanceRef job;
    // The initiator group still serves V2: only V1 leaves its lists. V1's
    // port group served V1 alone and goes.
    EXPECT_EQ(4096, remove(v1, &job));
    ASSERT_TRUE(job);
    EXPECT_EQ("", sim.session().GetInstanceRefFromJobVolRefMap(job->instanceName()));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(viewPath("V1")));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(tg1->instanceName()));
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(tg2->instanceName()));
    expectLists({{std::string(CORV) + "-view", {"V2"}},
                 {"IGX-groupToView", {"V2"}},
                 {"DGX-groupToView", {"V2"}},
                 {"TGX1-groupToView", {}},
                 {"TGX1-twwn", {}},
                 {"TGX2-groupToView", {"V2"}},
                 {"IGX-iwwn", {"W+H2", "W+H1"}},
                 {"W+H1-wwnToGroup", {"IGX"}},
                 {"V1-group", {}},
                 {"V1-Tgroup", {}},
                 {"V1-Igroup", {}},
                 // The view's own list of target ports goes with it.
                 {"V1-twwn", {}},
                 {"DGX-volume", {"000100"}}});

    // Now the initiator group's last user goes: its identifiers lose it.
    EXPECT_EQ(4096, remove(v2));
    expectLists({{std::string(CORV) + "-view", {}},
                 {"IGX-groupToView", {}},
                 {"IGX-iwwn", {}},
                 {"W+H1-wwnToGroup", {}},
                 {"W+H2-wwnToGroup", {}},
                 {"DGX-groupToView", {}},
                 {"TGX2-twwn", {}},
                 {"DGX-volume", {"000100"}}});
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(ig->instanceName()));
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(dg->instanceName()));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(tg2->instanceName()));
}

TEST_F(DeleteView, AnInitiatorGroupWithAParentStaysAndAChildLosesItsParent)
{
    xr::Load load;
    const tapi::InstanceRef parent = group("Initiator", "IGP");
    const tapi::InstanceRef child = group("Initiator", "IGC");
    sim.list("IGX-pgroup", {parent});
    sim.list("IGX-Igroup", {child});
    sim.list("IGC-pgroup", {ig});
    EXPECT_EQ(4096, remove(v1));
    tirsatest::LogCapture log;
    EXPECT_EQ(4096, remove(v2));
    EXPECT_EQ(std::vector<std::string>{"DEBUG : parent exists do not delete IG 1"},
              log.lines("DEBUG : parent"));
    expectLists({{"IGX-iwwn", {"W+H2", "W+H1"}}, {"IGX-pgroup", {"IGP"}},
                 {"IGX-Igroup", {"IGC"}}, {"IGC-pgroup", {"IGX"}}, {"IGX-groupToView", {}}});

    // Without the parent the group's relations go, the child's link too.
    const tapi::InstanceRef v3 = make("V3", tg2);
    sim.session().RemovestrVecRefMap(load, "IGX-pgroup");
    EXPECT_EQ(4096, remove(v3));
    expectLists({{"IGX-iwwn", {}}, {"IGX-Igroup", {}}, {"IGC-pgroup", {}},
                 {"W+H1-wwnToGroup", {}}, {"IGX-groupToView", {}}});
}

TEST_F(DeleteView, BadOrMissingViewsChangeNothing)
{
    const Lists before = {{std::string(CORV) + "-view", {"V2", "V1"}},
                          {"IGX-groupToView", {"V2", "V1"}},
                          {"V1-group", {"DGX"}}};
    // Without a view: a job and 4096, nothing else.
    {
        const Names jobs = jobNames();
        tapi::ParameterSet set = parameters(CORV_CCS, "DeleteMaskingView", {});
        EXPECT_EQ(4096, call(corvCcs, "DeleteMaskingView", set));
        EXPECT_TRUE(jobOf(set, CORV_CCS, "DeleteMaskingView"));
        EXPECT_EQ(jobs.size() + 1, jobNames().size());
        expectLists(before);
    }
    // A volume where the view belongs: 4, no job, the volume stays.
    const tapi::InstanceRef volume = farlVolume("000100");
    ASSERT_TRUE(volume);
    for (const tapi::Value& wrong : {ref(volume), text("V1")}) {
        SCOPED_TRACE(wrong.toString());
        const Names jobs = jobNames();
        tapi::ParameterSet set = parameters(CORV_CCS, "DeleteMaskingView",
                                            {{"ProtocolController", wrong}});
        EXPECT_EQ(4, call(corvCcs, "DeleteMaskingView", set));
        EXPECT_EQ(nullptr, set.find("Job"));
        EXPECT_EQ(jobs, jobNames());
        EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(volume->instanceName()));
        expectLists(before);
    }
}

// A creation's configured wait is its caller's: it comes once the
// creation's change has ended, so that another change made meanwhile runs
// to its end before the creation answers.
TEST_F(DeleteView, AChangeMadeInAnothersWaitIsNotHeldByIt)
{
    // A quarter of 4 s.
    setDelays({4, 1, 0, 0});
    std::atomic<bool> answered(false);
    std::thread creating([&] {
        make("W1", tg1);
        answered = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answered.load() && !sim.session().GetInstanceRefFromInstIDMap(viewPath("W1")) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Another change, while the creation waits.
    {
        xr::CallStores other(sim.session());
        other.commit();
    }
    const bool meanwhile = !answered.load();
    creating.join();
    EXPECT_TRUE(meanwhile) << "the other change waited for the creation's wait";
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(viewPath("W1")));
    // The whole unexport delay.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(4096, remove(v1));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
    expectLockFree();
}

TEST_F(MaskingPaths, GroupsMadeByCreateGroupJoinAViewAndLeaveItWithItsDeletion)
{
    tapi::ParameterSet hidSet =
        parameters(HIDS, "CreateStorageHardwareID", {{"StorageID", text("10000000C9000001")}});
    ASSERT_EQ(0, call(corvHids, "CreateStorageHardwareID", hidSet));
    const tapi::InstanceRef hid = sim.session().GetInstanceRefFromInstIDMap(
        "root/vantor:QX_StorageHardwareID%InstanceID=W+10000000C9000001");
    ASSERT_TRUE(hid);
    const tapi::InstanceRef volume = first(":Corv_StorageVolume%");
    // Type 4 device, 3 target, 2 initiator group.
    auto makeGroup = [&](const std::string& name, uint16_t type, const Refs& members) {
        tapi::ParameterSet set = parameters(
            CORV_CCS, "CreateGroup",
            {{"GroupName", text(name)}, {"Type", tapi::Value(type, T::TYPE_UINT16)},
             {"Members", refs(members)}});
        EXPECT_EQ(0, call(corvCcs, "CreateGroup", set));
        const tapi::Parameter* out = set.find("MaskingGroup");
        return out == nullptr ? tapi::InstanceRef() : out->getValue().getReference();
    };
    const tapi::InstanceRef dg = makeGroup("hostDG", 4, {volume});
    const tapi::InstanceRef tg = makeGroup("hostTG", 3, {port1, port2});
    const tapi::InstanceRef ig = makeGroup("hostIG", 2, {hid});
    ASSERT_TRUE(dg && tg && ig);
    const std::string d = idOf(dg), t = idOf(tg), i = idOf(ig);
    const Names ports = members(t + "-twwn");
    ASSERT_EQ(2u, ports.size());

    tapi::ParameterSet set = parameters(
        CORV_CCS, "CreateMaskingView",
        {{"ElementName", text("hostMV")}, {"DeviceMaskingGroup", refs({dg})},
         {"TargetMaskingGroup", refs({tg})}, {"InitiatorMaskingGroup", refs({ig})}});
    EXPECT_EQ(4096, call(corvCcs, "CreateMaskingView", set));
    const tapi::InstanceRef view = sim.session().GetInstanceRefFromInstIDMap(viewPath("hostMV"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(jobOf(set, CORV_CCS, "CreateMaskingView"));
    expectLists({{"hostMV-group", {d}}, {"hostMV-Tgroup", {t}}, {"hostMV-Igroup", {i}},
                 {"hostMV-twwn", ports}, {d + "-groupToView", {"hostMV"}},
                 {t + "-groupToView", {"hostMV"}}, {i + "-groupToView", {"hostMV"}},
                 {"W+10000000C9000001-wwnToGroup", {i}}});

    tapi::ParameterSet del =
        parameters(CORV_CCS, "DeleteMaskingView", {{"ProtocolController", ref(view)}});
    EXPECT_EQ(4096, call(corvCcs, "DeleteMaskingView", del));
    EXPECT_TRUE(jobOf(del, CORV_CCS, "DeleteMaskingView"));
    expectLists({{std::string(CORV) + "-view", {}}, {"hostMV-group", {}}, {"hostMV-Tgroup", {}},
                 {"hostMV-Igroup", {}}, {"hostMV-twwn", {}}, {d + "-groupToView", {}},
                 {t + "-groupToView", {}}, {i + "-groupToView", {}}, {t + "-twwn", {}},
                 {i + "-iwwn", {}}, {"W+10000000C9000001-wwnToGroup", {}},
                 {d + "-volume", {idOf(volume)}}});
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(view->instanceName()));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(tg->instanceName()));
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(ig->instanceName()));
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(dg->instanceName()));
}

TEST_F(MaskingPaths, ViewsMadeAtOnceAllReachTheSharedLists)
{
    // Eight hosts' views over one shared device group, made at once: the
    // lists that several calls change hold every view once.
    const tapi::InstanceRef shared = group("Device", "DGS");
    std::vector<Refs> own;
    for (int n = 0; n < 8; ++n) {
        const std::string host = "H" + std::to_string(n);
        own.push_back({group("Target", host + "TG"), group("Initiator", host + "IG")});
    }
    std::vector<tapi::ParameterSet> sets;
    for (int n = 0; n < 8; ++n)
        sets.push_back(parameters(
            CORV_CCS, "CreateMaskingView",
            {{"ElementName", text("H" + std::to_string(n) + "MV")},
             {"DeviceMaskingGroup", refs({shared})}, {"TargetMaskingGroup", refs({own[n][0]})},
             {"InitiatorMaskingGroup", refs({own[n][1]})}}));
    std::vector<int32_t> codes(8, 0);
    std::vector<std::thread> clients;
    for (int n = 0; n < 8; ++n)
        clients.emplace_back([&, n] { codes[n] = call(corvCcs, "CreateMaskingView", sets[n]); });
    for (std::thread& t : clients)
        t.join();
    EXPECT_EQ(std::vector<int32_t>(8, 4096), codes);
    expectLockFree();
    Names views = members("DGS-groupToView");
    std::sort(views.begin(), views.end());
    Names all;
    for (int n = 0; n < 8; ++n)
        all.push_back("H" + std::to_string(n) + "MV");
    EXPECT_EQ(all, views);
    Names listed = members(std::string(CORV) + "-view");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(all, listed);
    for (int n = 0; n < 8; ++n) {
        const std::string host = "H" + std::to_string(n);
        expectLists({{host + "MV-group", {"DGS"}}, {host + "MV-Tgroup", {host + "TG"}},
                     {host + "MV-Igroup", {host + "IG"}}, {host + "TG-groupToView", {host + "MV"}},
                     {host + "IG-groupToView", {host + "MV"}}});
        EXPECT_TRUE(jobOf(sets[n], CORV_CCS, "CreateMaskingView"));
    }
}

// ---- hardware identifiers

struct HidCase {
    const char* name;
    Args args;
    const char* id;
    const char* host;
    const char* storageId;
    const char* idType;
};

// An identifier is made with the port's name and kind as given, answered
// as HardwareID; one the array holds is answered as it is, the first host
// name kept.
TEST_F(MaskingPaths, CreateStorageHardwareIDNamesThePortAndKeepsTheFirst)
{
    const std::vector<HidCase> cases = {
        {"storage ID alone", {{"StorageID", text("10000000C9ABCDEF")}}, "W+10000000C9ABCDEF", "",
         "10000000C9ABCDEF", "2"},
        {"a port's WWN of IDType 2, as clients give it",
         {{"StorageID", text("2100002400FF0001")}, {"IDType", u16(2)}}, "W+2100002400FF0001", "",
         "2100002400FF0001", "2"},
        {"node and storage ID",
         {{"VantorNodeID", text("20000000C9ABCDEF")}, {"StorageID", text("10000000C9ABCDEF")},
          {"VantorHostName", text("hostA")}},
         "W+20000000C9ABCDEF10000000C9ABCDEF", "hostA", "10000000C9ABCDEF", "2"},
        {"a WWN in pairs joined by colons, in lower case",
         {{"StorageID", text("10:00:00:00:c9:ab:cd:01")}, {"IDType", u16(2)}}, "W+10000000C9ABCD01", "",
         "10000000C9ABCD01", "2"},
        {"a WWN in pairs joined by dashes", {{"StorageID", text("10-00-00-00-C9-AB-CD-02")}},
         "W+10000000C9ABCD02", "", "10000000C9ABCD02", "2"},
        {"node and storage ID in pairs",
         {{"VantorNodeID", text("20:00:00:00:c9:ab:cd:03")}, {"StorageID", text("10:00:00:00:c9:ab:cd:03")}},
         "W+20000000C9ABCD0310000000C9ABCD03", "", "10000000C9ABCD03", "2"},
        {"the same identifier again keeps the first host",
         {{"StorageID", text("10000000C9ABCDEF")}, {"VantorHostName", text("later")}, {"IDType", u16(2)}},
         "W+10000000C9ABCDEF", "", "10000000C9ABCDEF", "2"},
        // The array has iSCSI target ports: an initiator's name is kept as
        // given, its id holds it in upper case.
        {"an iSCSI name of IDType 5",
         {{"StorageID", text("iqn.1994-05.com.redhat:abc124")}, {"IDType", u16(5)}},
         "I+IQN.1994-05.COM.REDHAT:ABC124", "", "iqn.1994-05.com.redhat:abc124", "5"},
        {"an iSCSI name without IDType", {{"StorageID", text("iqn.1994-05.com.host:c")}},
         "I+IQN.1994-05.COM.HOST:C", "", "iqn.1994-05.com.host:c", "5"},
        {"an EUI name of IDType 5", {{"StorageID", text("eui.02004567A425678D")}, {"IDType", u16(5)}},
         "I+EUI.02004567A425678D", "", "eui.02004567A425678D", "5"},
    };
    for (const HidCase& c : cases) {
        SCOPED_TRACE(c.name);
        tapi::ParameterSet set = parameters(HIDS, "CreateStorageHardwareID", c.args);
        EXPECT_EQ(0, call(corvHids, "CreateStorageHardwareID", set));
        EXPECT_EQ(c.args.size() + 1, set.size());
        const std::string path = std::string("root/vantor:QX_StorageHardwareID%InstanceID=") + c.id;
        const tapi::InstanceRef hid = sim.session().GetInstanceRefFromInstIDMap(path);
        ASSERT_TRUE(hid);
        EXPECT_EQ(c.host, shown(hid, "VantorHostName"));
        EXPECT_EQ(c.storageId, shown(hid, "StorageID"));
        EXPECT_EQ(c.idType, shown(hid, "IDType"));
        const tapi::Parameter* out = set.find("HardwareID");
        ASSERT_NE(nullptr, out);
        ASSERT_TRUE(out->getValue().getReference());
        EXPECT_EQ(path, out->getValue().getReference()->instanceName());
    }

    // An identifier the array holds without the port's name and kind (one
    // stored by an earlier version) is given them when it is asked for.
    const tapi::InstanceRef old = hardwareId("W+10000000C9000010");
    ASSERT_EQ("<unset>", shown(old, "StorageID"));
    tapi::ParameterSet again =
        parameters(HIDS, "CreateStorageHardwareID", {{"StorageID", text("10000000C9000010")}, {"IDType", u16(2)}});
    EXPECT_EQ(0, call(corvHids, "CreateStorageHardwareID", again));
    EXPECT_EQ("10000000C9000010", shown(old, "StorageID"));
    EXPECT_EQ("2", shown(old, "IDType"));

    // A call that names no port, a port by anything but its WWN, an iSCSI
    // initiator by anything but an iSCSI name, or a number where the
    // storage ID's text belongs: nothing made, no output.
    struct Refused {
        const char* name;
        Args args;
        int32_t code;
    };
    const std::vector<Refused> refused = {
        {"nothing given", {}, 5},
        {"an empty storage ID", {{"StorageID", text("")}, {"IDType", u16(2)}}, 5},
        {"a WWN as an iSCSI name", {{"StorageID", text("10000000C9000011")}, {"IDType", u16(5)}}, 5},
        {"an iSCSI name as a WWN", {{"StorageID", text("iqn.1994-05.com.host:b")}, {"IDType", u16(2)}}, 5},
        {"an iSCSI node ID beside a WWN", {{"VantorNodeID", text("iqn.x")}, {"StorageID", text("10000000C9000013")}},
         5},
        {"an iSCSI name of no kind", {{"StorageID", text("iscsi:host.d")}, {"IDType", u16(5)}}, 5},
        {"an iSCSI name with a blank", {{"StorageID", text("iqn.1994-05.com.host:e f")}, {"IDType", u16(5)}}, 5},
        {"an iSCSI name of 224 characters",
         {{"StorageID", text("iqn.1994-05.com.host:" + std::string(203, 'g'))}, {"IDType", u16(5)}}, 5},
        {"no hexadecimal digits", {{"StorageID", text("ZZZZ-not-hex!")}, {"IDType", u16(2)}}, 5},
        {"sixteen characters, not all digits", {{"StorageID", text("10000000C900001G")}}, 5},
        {"fifteen digits", {{"StorageID", text("10000000C900001")}}, 5},
        {"seventeen digits", {{"StorageID", text("10000000C90000011")}}, 5},
        {"a short id", {{"StorageID", text("ABC")}, {"VantorNodeID", text("N")}}, 5},
        {"pairs joined by two separators", {{"StorageID", text("10:00:00:00-c9:00:00:14")}}, 5},
        {"pairs joined by dots", {{"StorageID", text("10.00.00.00.c9.00.00.15")}}, 5},
        {"a node ID that is no WWN", {{"VantorNodeID", text("node")}, {"StorageID", text("10000000C9000016")}}, 5},
        {"a megabyte", {{"StorageID", text(std::string(1 << 20, 'A'))}, {"IDType", u16(2)}}, 5},
        {"another kind of identifier", {{"StorageID", text("10000000C9000017")}, {"IDType", u16(3)}}, 5},
        {"a number for the storage ID", {{"StorageID", u16(5)}}, 4},
        {"a text for IDType", {{"StorageID", text("10000000C9000012")}, {"IDType", text("2")}}, 4},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        const auto before = sim.session().getInstIDMapCopy();
        tapi::ParameterSet set = parameters(HIDS, "CreateStorageHardwareID", r.args);
        EXPECT_EQ(r.code, call(corvHids, "CreateStorageHardwareID", set));
        EXPECT_EQ(before, sim.session().getInstIDMapCopy());
        EXPECT_EQ(r.args.size(), set.size());
    }

    failNext(std::string(CORV) + "+CreateStorageHardwareID", 2);
    for (int n = 1; n <= 3; ++n) {
        const std::string storage = "10000000C90000F" + std::to_string(n);
        tapi::ParameterSet again =
            parameters(HIDS, "CreateStorageHardwareID", {{"StorageID", text(storage)}});
        if (n < 3)
            expectForcedFailure(corvHids, "CreateStorageHardwareID", again,
                                "CreateStorageHardwareID");
        else
            EXPECT_EQ(0, call(corvHids, "CreateStorageHardwareID", again));
        // A call failed on demand is taken back whole.
        EXPECT_EQ(n == 3, !!sim.session().GetInstanceRefFromInstIDMap(
                              "root/vantor:QX_StorageHardwareID%InstanceID=W+" + storage));
    }

    // The whole Farlight export delay, once the identifier is there.
    setDelays({0, 0, 1, 0});
    tapi::ParameterSet slow = parameters(HIDS, "CreateStorageHardwareID", {{"StorageID", text("10000000C90000D1")}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, call(corvHids, "CreateStorageHardwareID", slow));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(
        "root/vantor:QX_StorageHardwareID%InstanceID=W+10000000C90000D1"));
    setDelays({0, 0, 0, 0});
}

// Everything the session holds, each entry as text: the identifier map's
// names, the key-property map's, every list with its members and the job
// map.
Names sessionState(xr::Session& s)
{
    Names out;
    for (const auto& e : s.getInstIDMapCopy())
        out.push_back("id " + e.first);
    for (const auto& e : s.getKeyPropsMapCopy())
        out.push_back("key " + e.first);
    for (const auto& e : s.getStrVecRefMapCopy()) {
        std::string line = "list " + e.first + ":";
        for (const tapi::InstanceRef& member : e.second)
            line += " " + idOf(member);
        if (!e.second.empty())
            out.push_back(line);
    }
    for (const auto& e : s.getJobVolRefMapCopy())
        out.push_back("job " + e.first + " " + e.second);
    return out;
}

// A hardware identifier registered with its privilege and target ports,
// one made by CreateStorageHardwareID and one of the data go whole: the
// session holds what it held before them but a note of each deletion, no
// lookup finds them, and a port made again is new. One that an initiator group holds is refused
// naming the group, one gone or never held answers not found, and a call
// without one or with another kind of element changes nothing.
TEST_F(MaskingPaths, DeleteStorageHardwareIDForgetsTheIdentifierEverywhere)
{
    const std::string S = CORV;
    const auto deleted = [&](const tapi::InstanceRef& hid) {
        tapi::ParameterSet set = parameters(HIDS, "DeleteStorageHardwareID", {{"HardwareID", ref(hid)}});
        return call(corvHids, "DeleteStorageHardwareID", set);
    };
    const auto refused = [&](const tapi::InstanceRef& hid, tapi::ErrorFamily family, const std::string& text) {
        SCOPED_TRACE(text);
        const Names before = sessionState(sim.session());
        expectRaised([&] { deleted(hid); }, {0, tapi::ERROR_CLASS_SOFTWARE, family, text}, "DeleteStorageHardwareID");
        EXPECT_EQ(before, sessionState(sim.session()));
    };
    const std::string hidClass = "root/vantor:QX_StorageHardwareID%InstanceID=";
    const Names before = sessionState(sim.session());
    // What the session holds then, and the note of each port deleted.
    const auto deletedTo = [&](const Names& ids) {
        Names state = before;
        for (const std::string& id : ids)
            state.push_back("job " + std::string(xr::Session::DELETED_HARDWARE_ID) + id + " deleted");
        std::sort(state.begin(), state.end());
        return state;
    };
    const auto now = [&] {
        Names state = sessionState(sim.session());
        std::sort(state.begin(), state.end());
        return state;
    };

    // Registered: the identifier, its privilege, its targets, the system's lists.
    tapi::ParameterSet registration = parameters(
        HIDS, "VantorManuallyRegisterHostInitiators",
        {{"UnRegisteredStorageIDs", strings({"10000000C90000E1"})},
         {"UnRegisteredNodeIDs", strings({"20000000C90000E1"})},
         {"TargetEndpoints", refs({port1})}});
    ASSERT_EQ(0, call(corvHids, "VantorManuallyRegisterHostInitiators", registration));
    const std::string registeredId = "W+20000000C90000E110000000C90000E1";
    const tapi::InstanceRef registered = sim.session().GetInstanceRefFromInstIDMap(hidClass + registeredId);
    ASSERT_TRUE(registered);
    ASSERT_NE(before, sessionState(sim.session()));
    EXPECT_EQ(0, deleted(registered));
    EXPECT_EQ(deletedTo({registeredId}), now());
    EXPECT_FALSE(sim.session().findInstance(hidClass + registeredId, tapi::PropertySet::EMPTY));
    refused(registered, tapi::ERROR_FAMILY_NOT_FOUND, "no hardware ID " + hidClass + registeredId);

    // Made by the service: a second port of the same name is a new one.
    const auto made = [&](const std::string& host) {
        tapi::ParameterSet set = parameters(
            HIDS, "CreateStorageHardwareID", {{"StorageID", text("10000000C90000E2")}, {"VantorHostName", text(host)}});
        EXPECT_EQ(0, call(corvHids, "CreateStorageHardwareID", set));
        return set.find("HardwareID")->getValue().getReference();
    };
    const tapi::InstanceRef first = made("first");
    EXPECT_EQ(0, deleted(first));
    EXPECT_EQ(deletedTo({registeredId, "W+10000000C90000E2"}), now());
    const tapi::InstanceRef second = made("second");
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ("second", shown(second, "VantorHostName"));
    EXPECT_EQ(0, deleted(second));

    // Held by an initiator group: refused, naming it; free once it goes.
    const tapi::InstanceRef held = hardwareId("W+10000000C90000E3");
    const tapi::InstanceRef group = this->group("Initiator", S + "+IG9");
    sim.list(S + "+IG9-iwwn", {held});
    sim.list("W+10000000C90000E3-wwnToGroup", {group});
    refused(held, tapi::ERROR_FAMILY_FAILED, "the hardware ID W+10000000C90000E3 is held by the masking group " + S + "+IG9");
    tapi::ParameterSet gone = parameters(CORV_CCS, "DeleteGroup", {{"MaskingGroup", ref(group)}});
    ASSERT_EQ(4096, call(corvCcs, "DeleteGroup", gone));
    EXPECT_EQ(0, deleted(held));
    EXPECT_FALSE(sim.session().findInstance(held->instanceName(), tapi::PropertySet::EMPTY));

    // A port of the data leaves it too.
    const tapi::InstanceRef shipped = sim.session().findInstance(hidClass + "W+10000000C9A1B2C3", tapi::PropertySet::EMPTY);
    ASSERT_TRUE(shipped);
    EXPECT_EQ(0, deleted(shipped));
    EXPECT_FALSE(sim.session().findInstance(hidClass + "W+10000000C9A1B2C3", tapi::PropertySet::EMPTY));
    tapi::meta::InstanceVectorCollector listed;
    sim.cls("QX_StorageHardwareID").getInstances(listed, sim.sessionRef(), tapi::PropertySet::EMPTY);
    Names ids;
    for (const tapi::InstanceRef& hid : listed.getVector())
        ids.push_back(idOf(hid));
    EXPECT_EQ(Names{"W+10000000C9A1B2C4"}, ids);

    // Never held; no identifier; another kind of element.
    refused(sim.make("QX_StorageHardwareID", {{"InstanceID", "W+10000000C90000E4"}}), tapi::ERROR_FAMILY_NOT_FOUND,
            "no hardware ID " + hidClass + "W+10000000C90000E4");
    const Names after = sessionState(sim.session());
    tapi::ParameterSet none = parameters(HIDS, "DeleteStorageHardwareID", {});
    EXPECT_EQ(5, call(corvHids, "DeleteStorageHardwareID", none));
    tapi::ParameterSet volume = parameters(HIDS, "DeleteStorageHardwareID", {{"HardwareID", ref(farlVolume("000101"))}});
    EXPECT_EQ(4, call(corvHids, "DeleteStorageHardwareID", volume));
    EXPECT_EQ(after, sessionState(sim.session()));
}

TEST_F(MaskingPaths, RegisteringHostInitiatorsMakesIdentifiersAndPrivileges)
{
    const std::string S = CORV;
    tapi::ParameterSet set = parameters(
        HIDS, "VantorManuallyRegisterHostInitiators",
        {{"UnRegisteredStorageIDs", strings({"A1", "B2481", "C3"})},
         {"UnRegisteredNodeIDs", strings({"N1", "N2"})},
         {"TargetEndpoints", refs({port1, port2})}});
    EXPECT_EQ(0, call(corvHids, "VantorManuallyRegisterHostInitiators", set));
    EXPECT_EQ(3u, set.size());
    const std::string p1 = "C+" + S + "+W+N1A1+" + TAIL;
    const std::string p2 = "C+" + S + "+W+N2B2481+" + TAIL;
    const std::string p3 = "C+" + S + "+W+C3+" + TAIL;
    expectLists({{S + "-hids", {"W+C3", "W+N2B2481", "W+N1A1"}},
                 {S + "-farlPrivs", {p3, p2, p1}},
                 {"N1A1-twwn", {"5000000001735101", "5000000001735100"}},
                 {"C3-twwn", {"5000000001735101", "5000000001735100"}}});
    struct Made {
        const char* hid;
        const char* storage;
        std::string privilege;
        const char* type;
    };
    for (const Made& m : {Made{"W+N1A1", "A1", p1, "3"}, Made{"W+N2B2481", "B2481", p2, "31"},
                          Made{"W+C3", "C3", p3, "3"}}) {
        SCOPED_TRACE(m.hid);
        const std::string hidPath = std::string("root/vantor:QX_StorageHardwareID%InstanceID=") + m.hid;
        const tapi::InstanceRef hid = sim.session().GetInstanceRefFromInstIDMap(hidPath);
        ASSERT_TRUE(hid);
        EXPECT_EQ(hid.get(), sim.session().GetInstanceRefFromKeyPropsMap(hidPath).get());
        EXPECT_EQ(m.storage, shown(hid, "StorageID"));
        EXPECT_EQ("2", shown(hid, "IDType"));
        const std::string privPath = sim.session().GetInstanceRefFromJobVolRefMap(hidPath);
        const tapi::InstanceRef priv = sim.session().GetInstanceRefFromInstIDMap(privPath);
        ASSERT_TRUE(priv);
        EXPECT_EQ(m.privilege, shown(priv, "InstanceID"));
        EXPECT_EQ("VANTOR_Privilege", priv->getClass().getName());
        EXPECT_EQ(m.type, shown(priv, "VantorInitiatorType"));
        EXPECT_EQ("4", shown(priv, "VantorFailoverMode"));
        EXPECT_EQ("foo", shown(priv, "VantorHostName"));
    }

    // Without either array, or with a text where an array belongs.
    struct Row {
        const char* name;
        Args args;
        int32_t code;
    };
    const std::vector<Row> rows = {
        {"no storage IDs", {{"UnRegisteredNodeIDs", strings({"X"})}}, 5},
        {"no node IDs", {{"UnRegisteredStorageIDs", strings({"X"})}}, 5},
        {"empty arrays", {{"UnRegisteredStorageIDs", strings({})}, {"UnRegisteredNodeIDs", strings({})}}, 0},
        {"a number array for the storage IDs",
         {{"UnRegisteredStorageIDs", tapi::Value(T::TYPE_UINT16_ARRAY)},
          {"UnRegisteredNodeIDs", strings({"X"})}},
         4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::size_t count = sim.session().getInstIDMapCopy().size();
        tapi::ParameterSet bad = parameters(HIDS, "VantorManuallyRegisterHostInitiators", r.args);
        EXPECT_EQ(r.code, call(corvHids, "VantorManuallyRegisterHostInitiators", bad));
        EXPECT_EQ(count, sim.session().getInstIDMapCopy().size());
        expectLists({{S + "-hids", {"W+C3", "W+N2B2481", "W+N1A1"}}});
    }

    failNext(S + "+VantorManuallyRegisterHostInitiators", 1);
    tapi::ParameterSet forced = parameters(
        HIDS, "VantorManuallyRegisterHostInitiators",
        {{"UnRegisteredStorageIDs", strings({"D4"})}, {"UnRegisteredNodeIDs", strings({""})},
         {"Hostname", text("hostB")}});
    expectForcedFailure(corvHids, "VantorManuallyRegisterHostInitiators", forced,
                        "VantorManuallyRegisterHostInitiators");
    // Taken back whole: no identifier, no privilege.
    EXPECT_EQ("", sim.session().GetInstanceRefFromJobVolRefMap("root/vantor:QX_StorageHardwareID%InstanceID=W+D4"));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap("root/vantor:QX_StorageHardwareID%InstanceID=W+D4"));
    expectLists({{S + "-hids", {"W+C3", "W+N2B2481", "W+N1A1"}}});
}

// ---- protocol controllers

std::string controllerPath(const std::string& deviceId)
{
    return "root/vantor:Farl_LunMaskingSCSIProtocolController%CreationClassName="
           "Farl_LunMaskingSCSIProtocolController%DeviceID=" +
           deviceId + "%SystemCreationClassName=Farl_StorageSystem%SystemName=" + FARL;
}

// A controller made by ExposePaths with the volume 000100 and registered
// initiators.
class Controllers : public MaskingPaths {
protected:
    Controllers()
    {
        farlHids = service("Farl_StorageHardwareIDManagementService", FARL, "Farl_StorageSystem");
        tapi::ParameterSet reg = parameters(
            HIDS, "VantorManuallyRegisterHostInitiators",
            {{"UnRegisteredStorageIDs", strings({"10000000C9ABCDEF"})},
             {"UnRegisteredNodeIDs", strings({"20000000C9ABCDEF"})},
             {"TargetEndpoints", refs({port1, port2})}});
        EXPECT_EQ(0, call(farlHids, "VantorManuallyRegisterHostInitiators", reg));
        tapi::ParameterSet iscsi = parameters(HIDS, "CreateStorageHardwareID",
                                              {{"StorageID", text("iqn.2001-04.com.h:x")}});
        EXPECT_EQ(0, call(farlHids, "CreateStorageHardwareID", iscsi));
    }
    tapi::InstanceRef expose(const Args& args, int32_t code = 4096)
    {
        tapi::ParameterSet set = parameters(FARL_CCS, "ExposePaths", args);
        EXPECT_EQ(code, call(farlCcs, "ExposePaths", set));
        EXPECT_EQ(nullptr, set.find("Job"));
        for (const Arg& a : args)
            if (a.name == "ProtocolControllers")
                return tapi::InstanceRef();
        const tapi::Parameter* out = set.find("ProtocolControllers");
        if (out == nullptr) {
            ADD_FAILURE() << "no ProtocolControllers";
            return tapi::InstanceRef();
        }
        EXPECT_EQ(&sim.cls(FARL_CCS).getMethod("ExposePaths", false).getParameter(
                      "ProtocolControllers"),
                  &out->getDefinition());
        const tapi::Value::InstanceVector made = out->getValue().getReferenceArray();
        EXPECT_EQ(1u, made.size());
        return made.empty() ? tapi::InstanceRef() : made.front();
    }
    tapi::InstanceRef farlHids;
};

TEST_F(Controllers, ExposePathsCreatesThenExtendsAController)
{
    const std::string sys = FARL;
    const tapi::InstanceRef pc =
        expose({{"LUNames", strings({"000100", "NOSUCH"})}, {"VantorElementName", text("PC1")},
                {"InitiatorPortIDs", strings({"20000000C9ABCDEF:10000000C9ABCDEF"})}});
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc.get(), sim.session().GetInstanceRefFromInstIDMap(controllerPath("PC1")).get());
    const std::map<std::string, std::string> expected = {
        {"CreationClassName", "Farl_LunMaskingSCSIProtocolController"},
        {"SystemCreationClassName", "Farl_StorageSystem"},
        {"SystemName", FARL},
        {"DeviceID", "PC1"},
        {"ElementName", "PC1"},
        {"Name", "PC1"},
        {"VantorAdapterRole", "MASK_VIEW"},
        {"MaxUnitsControlled", "8192"}};
    for (const auto& p : expected)
        EXPECT_EQ(p.second, shown(pc, p.first)) << p.first;
    // A new controller takes no initiators.
    expectLists({{"PC1-volume", {"000100"}}, {"PC1", {"000100"}}, {sys + "-view", {"PC1"}},
                 {"PC1-group", {"PC1"}}, {"PC1-initiators", {}}, {"PC1-twwn", {}}});

    // Extending: the colon of the port ID goes, the iSCSI name is found in
    // upper case, an unknown port is skipped; the target ports come from
    // the initiator's list.
    sim.list("PC1-twwn", {});
    tapi::ParameterSet set = parameters(
        FARL_CCS, "ExposePaths",
        {{"LUNames", strings({"000101"})}, {"VantorElementName", text("PC1")},
         {"ProtocolControllers", refs({pc})},
         {"InitiatorPortIDs",
          strings({"20000000C9ABCDEF:10000000C9ABCDEF", "iqn.2001-04.com.h:x", "99:99"})}});
    EXPECT_EQ(4096, call(farlCcs, "ExposePaths", set));
    EXPECT_EQ(nullptr, set.find("Job"));
    expectLists({{"PC1-volume", {"000101", "000100"}},
                 {"PC1", {"000101", "000100"}},
                 {sys + "-view", {"PC1"}},
                 {"PC1-initiators", {"I+IQN.2001-04.COM.H:X", "W+20000000C9ABCDEF10000000C9ABCDEF"}},
                 {sys + "-iwwn", {"I+IQN.2001-04.COM.H:X", "W+20000000C9ABCDEF10000000C9ABCDEF"}},
                 {"PC1-twwn", {"5000000001735100", "5000000001735101"}}});
    const tapi::InstanceRef fc = sim.session().GetInstanceRefFromInstIDMap(
        "root/vantor:QX_StorageHardwareID%InstanceID=W+20000000C9ABCDEF10000000C9ABCDEF");
    const tapi::InstanceRef is = sim.session().GetInstanceRefFromInstIDMap(
        "root/vantor:QX_StorageHardwareID%InstanceID=I+IQN.2001-04.COM.H:X");
    ASSERT_TRUE(fc && is);
    EXPECT_EQ("20000000C9ABCDEF10000000C9ABCDEF", shown(fc, "StorageID"));
    EXPECT_EQ("IQN.2001-04.COM.H:X", shown(is, "StorageID"));
}

TEST_F(Controllers, ExposePathsRefusesBadControllersBeforeAnyWork)
{
    const std::string sys = FARL;
    const tapi::InstanceRef volume = farlVolume("000100");
    ASSERT_TRUE(volume);
    const Lists none = {{"PCX-volume", {}}, {"PCX", {}}, {sys + "-view", {}}};
    {
        tapi::ParameterSet set = parameters(
            FARL_CCS, "ExposePaths",
            {{"LUNames", strings({"000100"})}, {"VantorElementName", text("PCX")},
             {"ProtocolControllers", refs({})}});
        EXPECT_EQ(5, call(farlCcs, "ExposePaths", set));
        expectLists(none);
    }
    {
        tapi::ParameterSet set = parameters(
            FARL_CCS, "ExposePaths",
            {{"LUNames", strings({"000100"})}, {"VantorElementName", text("PCX")},
             {"ProtocolControllers", refs({volume})}});
        try {
            call(farlCcs, "ExposePaths", set);
            ADD_FAILURE() << "a volume was taken for a controller";
        } catch (const tapi::Exception& e) {
            EXPECT_EQ(tapi::ERROR_FAMILY_INVALID_PARAMETER, e.family());
        }
        expectLists(none);
    }
}

TEST_F(Controllers, ATargetPortContainedInAListedOneIsNotAddedAgain)
{
    const tapi::InstanceRef pc = expose({{"VantorElementName", text("PC2")}});
    ASSERT_TRUE(pc);
    const tapi::InstanceRef longer = sim.make(
        "Corv_FCSCSIProtocolEndpoint", {{"CreationClassName", "Corv_FCSCSIProtocolEndpoint"},
                                        {"Name", "X5000000001735100Y"},
                                        {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                                        {"SystemName", "S"}});
    sim.list("PC2-twwn", {longer});
    tapi::ParameterSet set = parameters(
        FARL_CCS, "ExposePaths",
        {{"ProtocolControllers", refs({pc})},
         {"InitiatorPortIDs", strings({"20000000C9ABCDEF:10000000C9ABCDEF"})}});
    EXPECT_EQ(4096, call(farlCcs, "ExposePaths", set));
    expectLists({{"PC2-twwn", {"5000000001735101", "X5000000001735100Y"}}});
}

// The controller made before the failure is taken back with its call.
TEST_F(Controllers, ExposePathsFailedOnDemandMakesNothing)
{
    failNext(std::string(FARL) + "+ExposePaths", 1);
    tapi::ParameterSet set = parameters(FARL_CCS, "ExposePaths", {{"VantorElementName", text("PCF")}});
    expectForcedFailure(farlCcs, "ExposePaths", set, "ExposePaths");
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(controllerPath("PCF")));
    EXPECT_TRUE(expose({{"VantorElementName", text("PCG")}}));
}

TEST_F(Controllers, HidePathsAndDeleteProtocolController)
{
    const std::string sys = FARL;
    const tapi::InstanceRef pc =
        expose({{"LUNames", strings({"000100", "000101"})}, {"VantorElementName", text("PC3")}});
    ASSERT_TRUE(pc);
    tapi::ParameterSet extend = parameters(
        FARL_CCS, "ExposePaths",
        {{"ProtocolControllers", refs({pc})},
         {"InitiatorPortIDs", strings({"20000000C9ABCDEF:10000000C9ABCDEF"})}});
    EXPECT_EQ(4096, call(farlCcs, "ExposePaths", extend));

    struct Row {
        const char* name;
        Args args;
        int32_t code;
        bool job;
        Names volumes;
    };
    const std::vector<Row> rows = {
        {"no controllers", {{"LUNames", strings({"000100"})}}, 5, false, {"000101", "000100"}},
        {"an empty array", {{"ProtocolControllers", refs({})}}, 5, false, {"000101", "000100"}},
        {"a volume nobody has",
         {{"ProtocolControllers", refs({pc})}, {"LUNames", strings({"NOSUCH"})}},
         4096, true, {"000101", "000100"}},
        {"a volume where the controller belongs",
         {{"ProtocolControllers", refs({farlVolume("000101")})}, {"LUNames", strings({"000100"})}},
         4, false, {"000101", "000100"}},
        {"one volume hidden",
         {{"ProtocolControllers", refs({pc})}, {"LUNames", strings({"000100"})}},
         4096, true, {"000101"}},
    };
    setDelays({0, 0, 0, 1});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::size_t jobs = jobNames().size();
        tirsatest::LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        tapi::ParameterSet set = parameters(FARL_CCS, "HidePaths", r.args);
        EXPECT_EQ(r.code, call(farlCcs, "HidePaths", set));
        EXPECT_EQ(r.job, static_cast<bool>(jobOf(set, FARL_CCS, "RemoveMembers")));
        expectLists({{"PC3-volume", r.volumes}, {"PC3", {"000101", "000100"}}});
        if (r.code == 5) {
            EXPECT_EQ(jobs, jobNames().size());
            continue;
        }
        if (r.job) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
            EXPECT_EQ(std::vector<std::string>{"DEBUG : sleeping to simulate FarlUnExportDelay 1000"},
                      log.lines("DEBUG : sleeping"));
        }
    }

    // Half the unexport delay; the controller stays with its initiators.
    tapi::ParameterSet del =
        parameters(FARL_CCS, "DeleteProtocolController", {{"ProtocolController", ref(pc)}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(4096, call(farlCcs, "DeleteProtocolController", del));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(500));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_TRUE(jobOf(del, FARL_CCS, "RemoveMembers"));
    expectLists({{sys + "-view", {}}, {"PC3-group", {}}, {"PC3-volume", {}},
                 {"PC3-initiators", {"W+20000000C9ABCDEF10000000C9ABCDEF"}},
                 {"PC3-twwn", {"5000000001735100", "5000000001735101"}},
                 {"PC3", {"000101", "000100"}}});
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(controllerPath("PC3")));

    setDelays({0, 0, 0, 0});
    tapi::ParameterSet bare = parameters(FARL_CCS, "DeleteProtocolController", {});
    EXPECT_EQ(4096, call(farlCcs, "DeleteProtocolController", bare));
    EXPECT_TRUE(jobOf(bare, FARL_CCS, "RemoveMembers"));

    failNext(sys + "+DeleteProtocolController", 1);
    const std::size_t jobs = jobNames().size();
    tapi::ParameterSet forced = parameters(FARL_CCS, "DeleteProtocolController", {});
    expectForcedFailure(farlCcs, "DeleteProtocolController", forced, "DeleteProtocolController");
    EXPECT_EQ(jobs, jobNames().size()) << "taken back with its call";
}

// In the "80" mode the separator is "-+-" on every side: the identifiers
// the registration makes are the ones the controllers find.
class Mode80 : public MaskingPaths {
protected:
    Mode80() : MaskingPaths("80") {}
};

TEST_F(Mode80, IdentifiersAndLookupsShareTheSeparator)
{
    const tapi::InstanceRef hids =
        service("Farl_StorageHardwareIDManagementService", FARL, "Farl_StorageSystem");
    tapi::ParameterSet reg = parameters(HIDS, "VantorManuallyRegisterHostInitiators",
                                        {{"UnRegisteredStorageIDs", strings({"P1"})},
                                         {"UnRegisteredNodeIDs", strings({"N1"})}});
    EXPECT_EQ(0, call(hids, "VantorManuallyRegisterHostInitiators", reg));
    tapi::ParameterSet one = parameters(HIDS, "CreateStorageHardwareID",
                                        {{"StorageID", text("iqn.a:b")}});
    EXPECT_EQ(0, call(hids, "CreateStorageHardwareID", one));
    const std::string sys = shown(hids, "SystemName");
    expectLists({{sys + "-farlPrivs", {"C-+-" + sys + "-+-W-+-N1P1-+-" + TAIL}}});

    tapi::ParameterSet create = parameters(FARL_CCS, "ExposePaths", {{"VantorElementName", text("PC8")}});
    EXPECT_EQ(4096, call(farlCcs, "ExposePaths", create));
    const tapi::InstanceRef pc =
        create.find("ProtocolControllers")->getValue().getReferenceArray().front();
    tapi::ParameterSet extend = parameters(
        FARL_CCS, "ExposePaths",
        {{"ProtocolControllers", refs({pc})}, {"InitiatorPortIDs", strings({"N1:P1", "iqn.a:b"})}});
    EXPECT_EQ(4096, call(farlCcs, "ExposePaths", extend));
    expectLists({{"PC8-initiators", {"I-+-IQN.A:B", "W-+-N1P1"}}});
}

}  // namespace

namespace {

// An identifier that an earlier version kept in the cache file without
// its port's name and kind, beside one kept whole: after a restart every
// identifier the array lists carries both, so that a client reading them
// all reads each.
TEST(HardwareIdRestart, AnIdentifierKeptWithoutItsPortIsListedWithItAfterARestart)
{
    assoctest::TempFolder db("/tmp/xmlsim_hid_XXXXXX");
    const assoctest::Texts persisted{{"persist_to_disk", "yes"}, {"db.dir", db.path}};
    const std::string bare = "W-+-2100002400FF0009";
    {
        xr::Load load;
        AssocSession before("80", "HidRestart", true, persisted, shippedFiles());
        const tapi::InstanceRef old = before.make("QX_StorageHardwareID", {{"InstanceID", bare}});
        old->assurePopulated();
        before.session().AddInstanceRefToInstIDMap(load, old->instanceName(), old);
        before.session().cacheInstance(load, old, true, 1);
        before.session().flushCachedInstances(load);
    }
    AssocSession after("80", "HidRestart", true, persisted, shippedFiles());
    tapi::meta::InstanceVectorCollector listed;
    after.cls("QX_StorageHardwareID").getInstances(listed, after.sessionRef(), tapi::PropertySet::EMPTY);
    std::map<std::string, std::string> ports;
    for (const tapi::InstanceRef& hid : listed.getVector())
        ports[shown(hid, "InstanceID")] = shown(hid, "StorageID") + " " + shown(hid, "IDType");
    EXPECT_EQ((std::map<std::string, std::string>{{"W-+-10000000C9A1B2C3", "10000000C9A1B2C3 2"},
                                                  {"W-+-10000000C9A1B2C4", "10000000C9A1B2C4 2"},
                                                  {bare, "2100002400FF0009 2"}}),
              ports);
}

}  // namespace

namespace {

// A port of the data deleted in the "-+-" mode, whose record keeps "+":
// it stays gone after a restart, from the listing and from a read.
TEST(HardwareIdRestart, ADeletedPortOfTheDataStaysGone)
{
    assoctest::TempFolder db("/tmp/xmlsim_hid_XXXXXX");
    const assoctest::Texts persisted{{"persist_to_disk", "yes"}, {"db.dir", db.path}};
    const std::string name = "root/vantor:QX_StorageHardwareID%InstanceID=W-+-10000000C9A1B2C4";
    const auto listed = [](AssocSession& s) {
        tapi::meta::InstanceVectorCollector found;
        s.cls("QX_StorageHardwareID").getInstances(found, s.sessionRef(), tapi::PropertySet::EMPTY);
        Names ids;
        for (const tapi::InstanceRef& hid : found.getVector())
            ids.push_back(shown(hid, "InstanceID"));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    {
        AssocSession before("80", "HidDeleted", true, persisted, shippedFiles());
        const tapi::InstanceRef hid = before.session().findInstance(name, tapi::PropertySet::EMPTY);
        ASSERT_TRUE(hid);
        std::unique_ptr<xr::Session::InstanceVector> found(
            before.session().FindInstanceRefInInstIDMap(":Corv_StorageHardwareIDManagementService%"));
        ASSERT_TRUE(found && !found->empty());
        tapi::ParameterSet set = bound(before.cls("VANTOR_StorageHardwareIDManagementService")
                                           .getMethod("DeleteStorageHardwareID", false),
                                       {{"HardwareID", ref(hid)}});
        ASSERT_EQ(0, found->front()->invokeMethod("DeleteStorageHardwareID", set).getSint32());
        EXPECT_FALSE(before.session().findInstance(name, tapi::PropertySet::EMPTY));
        EXPECT_EQ(Names{"W-+-10000000C9A1B2C3"}, listed(before));
    }
    AssocSession after("80", "HidDeleted", true, persisted, shippedFiles());
    EXPECT_FALSE(after.session().findInstance(name, tapi::PropertySet::EMPTY));
    EXPECT_EQ(Names{"W-+-10000000C9A1B2C3"}, listed(after));
}

}  // namespace
