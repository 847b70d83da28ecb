// The masking-view and pool-setting locks under threads over one session
// of the shipped array: views made, refused, failed on demand and deleted,
// settings made and refused, all at once. Every call answers as it would
// alone, the lists hold each view once, and both locks are free after.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

namespace {

using namespace methodargs;

using assoctest::AssocSession;
using assoctest::Refs;
namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
typedef tapi::Type T;

const char* const CORV = "CORVANTA+000290017351";
const char* const FAILING = "CORVANTA+LOCKS";
const char* const CCS = "Corv_ControllerConfigurationService";
const unsigned THREADS = 8;
const unsigned ROUNDS = 12;

struct Arg {
    std::string name;
    tapi::Value value;
};
typedef std::vector<Arg> Args;

// What a call gave: its code and whether each output came, or the text
// of the failure it raised.
struct Outcome {
    int32_t code = -1;
    bool job = false;
    bool setting = false;
    std::string raised;
    bool operator==(const Outcome& o) const
    {
        return code == o.code && job == o.job && setting == o.setting && raised == o.raised;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "code " << o.code << (o.job ? ", Job" : "") << (o.setting ? ", NewSetting" : "")
               << (o.raised.empty() ? "" : ", raised " + o.raised);
}

class MaskingLocks : public ::testing::Test {
protected:
    MaskingLocks() : sim("76", "MaskingLocksTest", true, {}, shippedFiles())
    {
        saved[0] = xr::Session::corvExportDelay;
        saved[1] = xr::Session::corvUnExportDelay;
        xr::Session::corvExportDelay = 0;
        xr::Session::corvUnExportDelay = 0;
        std::unique_ptr<xr::Session::InstanceVector> found(sim.session().FindInstanceRefInInstIDMap(":" + std::string(CCS) + "%"));
        if (!found || found->empty())
            throw std::runtime_error("no controller configuration service in the shipped array");
        ccs = found->front();
        failing = sim.make(CCS, {{"CreationClassName", CCS},
                                 {"Name", "VantorService"},
                                 {"SystemCreationClassName", "Corv_StorageSystem"},
                                 {"SystemName", FAILING}});
        std::unique_ptr<xr::Session::InstanceVector> volumes(
            sim.session().FindInstanceRefInInstIDMap(":Corv_StorageVolume%"));
        if (!volumes || volumes->empty())
            throw std::runtime_error("no volume in the shipped array");
        volume = volumes->front();
        sim.session().setFailOnDemandOperation(std::string(FAILING) + "+CreateMaskingView",
                                               static_cast<unsigned short>(THREADS * ROUNDS));
    }
    ~MaskingLocks() override
    {
        sim.session().setFailOnDemandOperation(std::string(FAILING) + "+CreateMaskingView", 0);
        xr::Session::corvExportDelay = saved[0];
        xr::Session::corvUnExportDelay = saved[1];
    }

    tapi::ParameterSet parameters(const tapi::InstanceRef& on, const std::string& method, const Args& args)
    {
        const tapi::MethodDef& m = on->getClass().getMethod(method, false);
        tapi::ParameterSet set;
        for (const Arg& a : args)
            set.add(tapi::Parameter(m.getParameter(a.name), a.value));
        return set;
    }
    Outcome call(const tapi::InstanceRef& on, const std::string& method, const Args& args)
    {
        tapi::ParameterSet set = parameters(on, method, args);
        Outcome o;
        try {
            o.code = on->invokeMethod(method, set).getSint32();
        } catch (const tapi::Exception& e) {
            o.raised = e.detail();
        }
        o.job = set.find("Job") != nullptr;
        o.setting = set.find("NewSetting") != nullptr;
        return o;
    }
    std::vector<std::string> viewsOf(const std::string& system)
    {
        std::vector<std::string> out;
        for (const tapi::InstanceRef& v : sim.session().getStrVecRefMap(system + "-view"))
            out.push_back(v ? v->getProperty("DeviceID").getValue().toString() : "<null>");
        std::sort(out.begin(), out.end());
        return out;
    }

    AssocSession sim;
    int64_t saved[2] = {0, 0};
    tapi::InstanceRef ccs, failing, volume;
};

Outcome answered(int32_t code, bool job = false, bool setting = false)
{
    Outcome o;
    o.code = code;
    o.job = job;
    o.setting = setting;
    return o;
}

// Raised after the outputs were added.
Outcome raised(const std::string& text, bool job)
{
    Outcome o;
    o.raised = text;
    o.job = job;
    return o;
}

TEST_F(MaskingLocks, CallsAtOnceAnswerAsAloneAndLeaveTheViewAndSettingLocksFree)
{
    // Each host's groups; a group without its InstanceID fails inside the
    // view lock.
    std::vector<Refs> groups;
    for (unsigned t = 0; t < THREADS; ++t) {
        const std::string h = "L" + std::to_string(t);
        groups.push_back({sim.add("QX_DeviceMaskingGroup", {{"InstanceID", h + "SG"}}),
                          sim.add("QX_TargetMaskingGroup", {{"InstanceID", h + "PG"}}),
                          sim.add("QX_InitiatorMaskingGroup", {{"InstanceID", h + "IG"}})});
    }
    const tapi::InstanceRef nameless = sim.make("QX_DeviceMaskingGroup", {});
    const tapi::InstanceRef capabilities =
        sim.add("Corv_StoragePoolCapabilities", {{"InstanceID", "LK+C+P+S"}});
    // Without an InstanceID the setting's work fails inside the setting lock.
    const tapi::InstanceRef bare = sim.make("Corv_StoragePoolCapabilities", {});

    const std::string failText = "ERROR  Fail on Demand CreateMaskingView\n";
    // What went wrong on each thread, each call named.
    std::vector<std::vector<std::string>> wrong(THREADS);
    std::atomic<unsigned> waiting(THREADS);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            --waiting;
            while (waiting.load() != 0)
                std::this_thread::yield();
            const Refs& g = groups[t];
            for (unsigned r = 0; r < ROUNDS; ++r) {
                const std::string v = "L" + std::to_string(t) + "R" + std::to_string(r);
                const auto view = [&](const tapi::InstanceRef& devices, const tapi::Value& name) {
                    return Args{{"ElementName", name}, {"DeviceMaskingGroup", refs({devices})},
                                {"TargetMaskingGroup", refs({g[1]})}, {"InitiatorMaskingGroup", refs({g[2]})}};
                };
                const std::vector<std::pair<std::string, std::pair<Outcome, Outcome>>> done = {
                    {"a view made", {call(ccs, "CreateMaskingView", view(g[0], text(v))), answered(4096, true)}},
                    {"a number as the view's name",
                     {call(ccs, "CreateMaskingView", view(g[0], tapi::Value(static_cast<uint32_t>(7), T::TYPE_UINT32))),
                      answered(4)}},
                    {"a volume as the device group",
                     {call(ccs, "CreateMaskingView", view(volume, text(v + "-vol"))), answered(4)}},
                    {"a device group without its identifier",
                     {call(ccs, "CreateMaskingView", view(nameless, text(v + "-bare"))), answered(4)}},
                    {"a view failed on demand after its work",
                     {call(failing, "CreateMaskingView", view(g[0], text(v + "-fod"))), raised(failText, true)}},
                    {"the view deleted",
                     {call(ccs, "DeleteMaskingView",
                           {{"ProtocolController",
                             ref(sim.session().GetInstanceRefFromInstIDMap(
                                 "root/vantor:Corv_LunMaskingView%CreationClassName=Corv_LunMaskingView%DeviceID=" + v +
                                 "%SystemCreationClassName=Corv_StorageSystem%SystemName=" + CORV))}}),
                      answered(4096, true)}},
                    {"a setting made", {call(capabilities, "CreateSetting", {{"SettingType", u16(3)}}),
                                        answered(0, false, true)}},
                    {"a setting of capabilities without an identifier",
                     {call(bare, "CreateSetting", {{"SettingType", u16(3)}}), answered(4)}},
                };
                for (const auto& d : done)
                    if (!(d.second.first == d.second.second))
                        wrong[t].push_back(v + " " + d.first + ": " + ::testing::PrintToString(d.second.first) +
                                           " instead of " + ::testing::PrintToString(d.second.second));
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (unsigned t = 0; t < THREADS; ++t)
        EXPECT_EQ(std::vector<std::string>{}, wrong[t]) << "thread " << t;

    // Both locks free, for this thread and for another.
    for (com::vantor::pelk::bexl::mt::SysMutex* lock : {xr::Instance::mutex30, xr::Instance::mutex50}) {
        ASSERT_TRUE(lock->request());
        lock->release();
        bool taken = false;
        std::thread other([&] {
            taken = lock->request();
            if (taken)
                lock->release();
        });
        other.join();
        EXPECT_TRUE(taken);
    }

    // Every view deleted; those failed on demand stay, each listed once.
    EXPECT_EQ(std::vector<std::string>{}, viewsOf(CORV));
    std::vector<std::string> kept;
    for (unsigned t = 0; t < THREADS; ++t)
        for (unsigned r = 0; r < ROUNDS; ++r)
            kept.push_back("L" + std::to_string(t) + "R" + std::to_string(r) + "-fod");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, viewsOf(FAILING));
}

}  // namespace
