// The masking-view and pool-setting locks under threads over one session
// of the shipped array: views made, refused, failed on demand and deleted,
// settings made and refused, all at once. Every call answers as it would
// alone, the lists hold each view once (a call failed on demand none), and
// both locks are free after.
// Then a view's and a group's deletion with the instances kept on disk: the
// deletion is stored as one change, and only then does its caller wait the
// array's configured delay, holding nothing of the session: another
// client's change runs meanwhile, and a provider stopped in the wait finds
// the view or the group gone, as one stopped after it does.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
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

namespace {

using namespace methodargs;
using assoctest::Stored;
using assoctest::storedState;
using assoctest::writeStored;
typedef tapi::Type T;

const char* const CORV = "CORVANTA+000290017351";
const char* const FAILING = "CORVANTA+LOCKS";
const char* const CCS = "Corv_ControllerConfigurationService";
const unsigned THREADS = 8;
const unsigned ROUNDS = 12;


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
        ccs = sim.first(":" + std::string(CCS) + "%");
        failing = sim.make(CCS, {{"CreationClassName", CCS},
                                 {"Name", "VantorService"},
                                 {"SystemCreationClassName", "Corv_StorageSystem"},
                                 {"SystemName", FAILING}});
        volume = sim.first(":Corv_StorageVolume%");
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
        return bound(on->getClass().getMethod(method, false), args);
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

    // Every view deleted; those failed on demand were taken back with the
    // rest of their call.
    EXPECT_EQ(std::vector<std::string>{}, viewsOf(CORV));
    EXPECT_EQ(std::vector<std::string>{}, viewsOf(FAILING));
}

struct Folder : assoctest::TempFolder {
    Folder() : TempFolder("/tmp/xmlsim_deletion_XXXXXX") {}
};

const char* const DISK_ID = "DeletionOnDisk";

// The shipped array with its instances kept in the folder.
std::unique_ptr<AssocSession> persistent(const std::string& id, const std::string& folder)
{
    return std::unique_ptr<AssocSession>(
        new AssocSession("76", id, true, {{"persist_to_disk", "yes"}, {"db.dir", folder}}, shippedFiles()));
}

class ViewDeletionOnDisk : public ::testing::Test {
protected:
    ViewDeletionOnDisk()
    {
        saved[0] = xr::Session::corvExportDelay;
        saved[1] = xr::Session::corvUnExportDelay;
        savedPersistence = xr::Session::persist_operation;
        xr::Session::corvExportDelay = 0;
        xr::Session::corvUnExportDelay = 1;
    }
    ~ViewDeletionOnDisk() override
    {
        xr::Session::corvExportDelay = saved[0];
        xr::Session::corvUnExportDelay = saved[1];
        xr::Session::persist_operation = savedPersistence;
    }

    // The view's DeviceIDs in the lists that name it, and whether the
    // cache holds it, in the session.
    static std::vector<std::string> traces(AssocSession& s, const std::string& view)
    {
        std::vector<std::string> out;
        for (const std::string& key : {std::string(CORV) + "-view", std::string("DDG-groupToView"),
                                       std::string("DTG-groupToView"), std::string("DIG-groupToView")})
            for (const tapi::InstanceRef& v : s.session().getStrVecRefMap(key))
                out.push_back(key + " " + (v ? v->getProperty("DeviceID").getValue().toString() : "<null>"));
        for (const char* suffix : {"-group", "-Tgroup", "-Igroup"})
            for (const tapi::InstanceRef& g : s.session().getStrVecRefMap("DV1" + std::string(suffix)))
                out.push_back("DV1" + std::string(suffix) + " " +
                              (g ? g->getProperty("InstanceID").getValue().toString() : "<null>"));
        if (s.session().searchCache(view, nullptr))
            out.push_back("cached");
        return out;
    }

    Folder disk, stopped, ended;
    int64_t saved[2] = {0, 0};
    std::string savedPersistence;
};

// The call's deletion, stored: the journal holds its removal of the name.
bool storedGone(const std::string& folder, const std::string& name)
{
    return storedState(folder, DISK_ID).journal.find("D I " + name) != std::string::npos;
}

// Another client's change, made while the call waits: whether it ran to
// its end before the call answered.
bool changedMeanwhile(xr::Session& session, const std::atomic<bool>& answered)
{
    xr::CallStores other(session);
    other.commit();
    return !answered.load();
}

TEST_F(ViewDeletionOnDisk, TheDeletionIsStoredBeforeTheCallersWaitWhichHoldsNoOtherChangeBack)
{
    const std::string view = "root/vantor:Corv_LunMaskingView%CreationClassName=Corv_LunMaskingView%DeviceID=DV1"
                             "%SystemCreationClassName=Corv_StorageSystem%SystemName=" +
                             std::string(CORV);
    const std::vector<std::string> whole = {std::string(CORV) + "-view DV1", "DDG-groupToView DV1",
                                            "DTG-groupToView DV1", "DIG-groupToView DV1",
                                            "DV1-group DDG", "DV1-Tgroup DTG", "DV1-Igroup DIG", "cached"};
    // A second of the unexport delay to be seen in.
    xr::Session::corvUnExportDelay = 1;
    Stored during, after;
    {
        std::unique_ptr<AssocSession> sim = persistent(DISK_ID, disk.path);
        std::unique_ptr<xr::Session::InstanceVector> found(
            sim->session().FindInstanceRefInInstIDMap(":" + std::string(CCS) + "%"));
        ASSERT_TRUE(found && !found->empty());
        const tapi::InstanceRef ccs = found->front();
        const Refs groups = {sim->add("QX_DeviceMaskingGroup", {{"InstanceID", "DDG"}}),
                             sim->add("QX_TargetMaskingGroup", {{"InstanceID", "DTG"}}),
                             sim->add("QX_InitiatorMaskingGroup", {{"InstanceID", "DIG"}})};
        const auto call = [&](const std::string& method, const Args& args) {
            const tapi::MethodDef& m = ccs->getClass().getMethod(method, false);
            tapi::ParameterSet set;
            for (const Arg& a : args)
                set.add(tapi::Parameter(m.getParameter(a.name), a.value));
            return ccs->invokeMethod(method, set).getSint32();
        };
        ASSERT_EQ(4096, call("CreateMaskingView", {{"ElementName", text("DV1")},
                                                   {"DeviceMaskingGroup", refs({groups[0]})},
                                                   {"TargetMaskingGroup", refs({groups[1]})},
                                                   {"InitiatorMaskingGroup", refs({groups[2]})}}));
        ASSERT_EQ(whole, traces(*sim, view));
        const tapi::InstanceRef made = sim->session().GetInstanceRefFromInstIDMap(view);
        ASSERT_TRUE(made);

        int32_t code = 0;
        std::atomic<bool> answered(false);
        std::thread deleting([&] {
            code = call("DeleteMaskingView", {{"ProtocolController", ref(made)}});
            answered = true;
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!answered.load() && !storedGone(disk.path, view) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        during = storedState(disk.path, DISK_ID);
        const bool inWait = !answered.load();
        const bool notHeld = inWait && changedMeanwhile(sim->session(), answered);
        deleting.join();
        EXPECT_TRUE(inWait) << "the deletion was stored only as its call answered";
        EXPECT_TRUE(notHeld) << "another change waited for the call's wait";
        EXPECT_EQ(4096, code);
        EXPECT_EQ(std::vector<std::string>{}, traces(*sim, view));
        after = storedState(disk.path, DISK_ID);
    }
    // A start from the files as the wait left them, and as the call's end
    // left them.
    writeStored(stopped.path, "StoppedInTheWait", during);
    writeStored(ended.path, "StoppedAfter", after);
    {
        std::unique_ptr<AssocSession> again = persistent("StoppedInTheWait", stopped.path);
        EXPECT_EQ(std::vector<std::string>{}, traces(*again, view));
    }
    std::unique_ptr<AssocSession> again = persistent("StoppedAfter", ended.path);
    EXPECT_EQ(std::vector<std::string>{}, traces(*again, view));
}

// A device group's deletion the same way.
class GroupDeletionOnDisk : public ViewDeletionOnDisk {
protected:
    // The group's traces in the lists of its view, its own list and the
    // cache.
    static std::vector<std::string> traces(AssocSession& s, const std::string& group)
    {
        std::vector<std::string> out;
        for (const tapi::InstanceRef& v : s.session().getStrVecRefMap("GDG-groupToView"))
            out.push_back("GDG-groupToView " + (v ? v->getProperty("DeviceID").getValue().toString() : "<null>"));
        for (const tapi::InstanceRef& g : s.session().getStrVecRefMap("GV1-group"))
            out.push_back("GV1-group " + (g ? g->getProperty("InstanceID").getValue().toString() : "<null>"));
        if (s.session().searchCache(group, nullptr))
            out.push_back("cached");
        return out;
    }
};

TEST_F(GroupDeletionOnDisk, TheDeletionIsStoredBeforeTheCallersWaitWhichHoldsNoOtherChangeBack)
{
    // A quarter of four seconds to be seen in.
    xr::Session::corvUnExportDelay = 4;
    std::string group;
    Stored during, after;
    {
        std::unique_ptr<AssocSession> sim = persistent(DISK_ID, disk.path);
        std::unique_ptr<xr::Session::InstanceVector> found(
            sim->session().FindInstanceRefInInstIDMap(":" + std::string(CCS) + "%"));
        ASSERT_TRUE(found && !found->empty());
        const tapi::InstanceRef ccs = found->front();
        const Refs groups = {sim->add("QX_DeviceMaskingGroup", {{"InstanceID", "GDG"}}),
                             sim->add("QX_TargetMaskingGroup", {{"InstanceID", "GTG"}}),
                             sim->add("QX_InitiatorMaskingGroup", {{"InstanceID", "GIG"}})};
        group = groups[0]->instanceName();
        const auto call = [&](const std::string& method, const Args& args) {
            const tapi::MethodDef& m = ccs->getClass().getMethod(method, false);
            tapi::ParameterSet set;
            for (const Arg& a : args)
                set.add(tapi::Parameter(m.getParameter(a.name), a.value));
            return ccs->invokeMethod(method, set).getSint32();
        };
        ASSERT_EQ(4096, call("CreateMaskingView", {{"ElementName", text("GV1")},
                                                   {"DeviceMaskingGroup", refs({groups[0]})},
                                                   {"TargetMaskingGroup", refs({groups[1]})},
                                                   {"InitiatorMaskingGroup", refs({groups[2]})}}));
        const std::vector<std::string> whole = {"GDG-groupToView GV1", "GV1-group GDG", "cached"};
        ASSERT_EQ(whole, traces(*sim, group));

        int32_t code = 0;
        std::atomic<bool> answered(false);
        std::thread deleting([&] {
            code = call("DeleteGroup", {{"MaskingGroup", ref(groups[0])}});
            answered = true;
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!answered.load() && !storedGone(disk.path, group) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        during = storedState(disk.path, DISK_ID);
        const bool inWait = !answered.load();
        const bool notHeld = inWait && changedMeanwhile(sim->session(), answered);
        deleting.join();
        EXPECT_TRUE(inWait) << "the deletion was stored only as its call answered";
        EXPECT_TRUE(notHeld) << "another change waited for the call's wait";
        EXPECT_EQ(4096, code);
        EXPECT_EQ(std::vector<std::string>{}, traces(*sim, group));
        after = storedState(disk.path, DISK_ID);
    }
    writeStored(stopped.path, "StoppedInTheWait", during);
    writeStored(ended.path, "StoppedAfter", after);
    {
        std::unique_ptr<AssocSession> again = persistent("StoppedInTheWait", stopped.path);
        EXPECT_EQ(std::vector<std::string>{}, traces(*again, group));
    }
    std::unique_ptr<AssocSession> again = persistent("StoppedAfter", ended.path);
    EXPECT_EQ(std::vector<std::string>{}, traces(*again, group));
}

}  // namespace
