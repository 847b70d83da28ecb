// What the simulated array lists is what it holds, through the real qumo
// on the shipped configuration, in process and out of process: every
// association instance an enumeration lists after a host's volume is
// masked reads back by its name, before and after a restart, whose start
// logs no error; a host's initiator group deleted takes its view and the
// groups that only the view used; a deleted hardware identifier is gone
// from every listing and read and stays gone after a restart, one a group
// holds is refused naming the group, and one of no port answers not found.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;
using tirsae2e::param;

const char* const PLUS80 = "-+-";

Options quick(bool outOfProcess)
{
    Options o;
    o.outOfProcess = outOfProcess;
    o.conf = {{"corv_export_delay_sec", "0"},
              {"corv_unexport_delay_sec", "0"},
              {"farl_export_delay_sec", "0"},
              {"farl_unexport_delay_sec", "0"}};
    return o;
}

// The errors ("-E-") the server logged after the first size characters.
std::vector<std::string> serverErrorsAfter(const SimRun& run, std::size_t size)
{
    std::vector<std::string> out;
    const std::string log = run.serverLog();
    for (const std::string& line : tirsae2e::lines(log.substr(std::min(size, log.size()))))
        if (line.find("-E- ") != std::string::npos)
            out.push_back(line.substr(line.find("-E- ")));
    return out;
}

// The error a request about an instance the array does not hold answers:
// as an object it names, not valid (4), or as the instance a read asks for
// or a method's input, not found (6); in process and out of process alike.
std::string notHeld(int code, const std::string& name)
{
    const std::string what = shownName(name);
    return code == 4 ? "4 One or more parameter values passed to the method are not valid. (Not found: " + what + ")"
                     : "6 The requested object cannot be found. (Not found: " + what + ")";
}

std::string answer(const Reply& r)
{
    return error(r) == "0" ? returnValue(r) + " " + cimxmlOutputs(r.body) : error(r);
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class SimArrayRecords : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        run.reset(new SimRun(quick(GetParam())));
        ASSERT_TRUE(run->started) << run->diagnostics();
        m.reset(new Masking(*run, PLUS80));
    }
    void TearDown() override
    {
        if (run && run->started) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
            EXPECT_EQ(std::string::npos, run->output().find("ERROR: AddressSanitizer")) << run->output();
            EXPECT_EQ(std::string::npos, run->output().find("runtime error:")) << run->output();
        }
    }
    // SIGTERM and a start, out of process with its host running again.
    void restart()
    {
        ASSERT_EQ(4, run->stop()) << run->diagnostics();
        ASSERT_TRUE(run->start()) << run->diagnostics();
        if (GetParam()) {
            ASSERT_TRUE(cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60)) << run->diagnostics();
        }
    }
    std::vector<std::string> masking() const { return maskingNames(*m); }
    // A host of one port with its three groups over the volumes, joined in
    // a view of the host's name, as a storage client masks a volume.
    struct Host {
        std::string hardwareId, initiators, ports, devices, view;
    };
    Host host(const std::string& name, const std::string& port, const std::vector<std::string>& volumes,
              std::string& failure, const std::string& devices = std::string()) const
    {
        Host h;
        const std::string service = m->controllerService();
        const Reply id = m->createHardwareId(m->hardwareIdService(), port, name);
        h.hardwareId = outReference(id, "HardwareID");
        if (answer(id) != "0 HardwareID=QX_StorageHardwareID")
            failure += "CreateStorageHardwareID " + port + ": " + id.body.substr(0, 2000) + "\n";
        h.initiators = m->group(service, GroupKind::Initiator, name, {h.hardwareId}, failure);
        h.ports = m->group(service, GroupKind::Target, name, m->endpoints(2), failure);
        h.devices = devices.empty() ? m->group(service, GroupKind::Device, name, volumes, failure) : devices;
        const Reply view = m->createView(service, name, h.devices, h.ports, h.initiators);
        if (!jobAnswered(view).empty())
            failure += "CreateMaskingView " + name + ": " + jobAnswered(view) + "\n";
        h.view = m->viewOf(name);
        return h;
    }

    std::unique_ptr<SimRun> run;
    std::unique_ptr<Masking> m;
};

// A volume made by a job and masked to a new host: every association
// instance listed reads back by its name (the memberships of the groups
// too), and after a restart too, whose start logs no error.
TEST_P(SimArrayRecords, EveryInstanceListedReadsBackByItsName)
{
    std::string failure;
    const std::string volume = m->volume("records_vol", failure);
    ASSERT_EQ("", failure) << run->diagnostics();
    host("records_host", "2100002400FF0011", {volume}, failure);
    ASSERT_EQ("", failure) << run->diagnostics();
    const std::string before = readBack(*run, ASSOCIATIONS);
    EXPECT_EQ(std::vector<std::string>{}, unread(before));
    // The groups' members are among them.
    EXPECT_NE(std::string::npos, before.find("CIM_MemberOfCollection: ")) << before;
    EXPECT_EQ(std::string::npos, before.find("CIM_MemberOfCollection: 0 ")) << before;

    const std::size_t logged = run->serverLog().size();
    restart();
    EXPECT_EQ(before, readBack(*run, ASSOCIATIONS));
    EXPECT_EQ(std::vector<std::string>{}, serverErrorsAfter(*run, logged));
}

// Two hosts, a view each; the second view shares the first's device group,
// and its port group was made to stay when no view uses it. The first
// host's initiator group deleted takes its view and its port group; the
// shared device group stays for the second view. The second's deleted
// then takes its view and the device group, which no view uses now; its
// port group stays, as it was made to. Every answer checked whole, after a
// restart too.
TEST_P(SimArrayRecords, AnInitiatorGroupDeletedTakesItsViewAndWhatOnlyTheViewUsed)
{
    const std::vector<std::string> before = masking();
    const std::string service = m->controllerService();
    std::string failure;
    const std::string volume = m->names("Corv_StorageVolume")[0];
    const Host first = host("records_a", "2100002400FF0021", {volume}, failure);
    ASSERT_EQ("", failure) << run->diagnostics();
    // The second host's port group is made by hand, to stay.
    const Reply id = m->createHardwareId(m->hardwareIdService(), "2100002400FF0022", "records_b");
    const std::string hardwareId = outReference(id, "HardwareID");
    const std::string initiators = m->group(service, GroupKind::Initiator, "records_b", {hardwareId}, failure);
    const Reply made = m->invoke(service, "CreateGroup",
                                 param("GroupName", "string", "records_b") + param("Type", "uint16", "3") +
                                     param("DeleteWhenBecomesUnassociated", "boolean", "false") +
                                     references("Members", m->endpoints(2)));
    std::string ports;
    ASSERT_EQ("", groupMade(made, "QX_TargetMaskingGroup", ports));
    ASSERT_EQ("", jobAnswered(m->createView(service, "records_b", first.devices, ports, initiators)));
    ASSERT_EQ("", failure) << run->diagnostics();
    const std::string second = m->viewOf("records_b");
    std::vector<std::string> all = before;
    for (const std::string& n :
         {first.initiators, first.ports, first.devices, first.view, initiators, ports, second})
        all.push_back(named(n));
    ASSERT_EQ(sorted(all), masking());

    const auto gone = [&](std::vector<std::string> names, const std::vector<std::string>& less) {
        for (const std::string& n : less)
            names.erase(std::remove(names.begin(), names.end(), named(n)), names.end());
        return sorted(names);
    };
    EXPECT_EQ("", jobAnswered(m->deleteGroup(service, first.initiators)));
    all = gone(all, {first.initiators, first.ports, first.view});
    EXPECT_EQ(all, masking());
    EXPECT_EQ(namedAll({second}), m->related(first.devices, "Corv_LunMaskingView"));
    EXPECT_EQ(namedAll({volume}), m->related(first.devices, "CIM_StorageVolume"));
    for (const std::string& left : {first.initiators, first.ports, first.view})
        EXPECT_EQ(notHeld(4, left), m->relatedError(left));

    EXPECT_EQ("", jobAnswered(m->deleteGroup(service, initiators)));
    all = gone(all, {initiators, second, first.devices});
    EXPECT_EQ(all, masking());
    EXPECT_EQ(namedAll({}), m->related(ports, "Corv_LunMaskingView"));
    EXPECT_EQ(2u, m->related(ports, "Corv_FCSCSIProtocolEndpoint").size());
    EXPECT_EQ(std::vector<std::string>{}, unread(readBack(*run, ASSOCIATIONS)));

    restart();
    EXPECT_EQ(all, masking());
    for (const std::string& left : {first.initiators, first.ports, first.view, first.devices, initiators, second})
        EXPECT_EQ(notHeld(4, left), m->relatedError(left)) << "after the restart";
}

// A host port's identifier made, then deleted: no listing holds it, a read
// finds nothing and a second deletion answers not found; made again it is
// new. The data's own port goes the same way. One an initiator group holds
// is refused naming the group. After a restart the deleted stay gone.
TEST_P(SimArrayRecords, ADeletedHardwareIdIsGoneForGood)
{
    const std::string service = m->hardwareIdService();
    const std::string hidClass = "QX_StorageHardwareID";
    const std::vector<std::string> before = sorted(namedAll(m->names(hidClass)));
    const auto deletion = [&](const std::string& hid) {
        return m->invoke(service, "DeleteStorageHardwareID", reference("HardwareID", hid));
    };
    const Reply made = m->createHardwareId(service, "2100002400FF0031", "first");
    ASSERT_EQ("0 HardwareID=QX_StorageHardwareID", answer(made)) << made.body;
    const std::string hid = outReference(made, "HardwareID");
    EXPECT_EQ("0 ", answer(deletion(hid)));
    EXPECT_EQ(before, sorted(namedAll(m->names(hidClass))));
    EXPECT_EQ(notHeld(4, hid), m->relatedError(hid));
    EXPECT_EQ(notHeld(6, hid), error(m->get(hid)));
    EXPECT_EQ(notHeld(6, hid), error(deletion(hid)));

    // Made again, it is a port of its own.
    const Reply again = m->createHardwareId(service, "2100002400FF0031", "second");
    ASSERT_EQ("0 HardwareID=QX_StorageHardwareID", answer(again)) << again.body;
    EXPECT_EQ("second", property(m->get(hid).body, "VantorHostName"));
    EXPECT_EQ("0 ", answer(deletion(hid)));

    // The data's port, and one an initiator group holds.
    const std::string shipped = Masking::hardwareId("10000000C9A1B2C4");
    ASSERT_NE(before.end(), std::find(before.begin(), before.end(), named(shipped)));
    EXPECT_EQ("0 ", answer(deletion(shipped)));
    EXPECT_EQ(notHeld(6, shipped), error(m->get(shipped))) << "before the restart";
    std::string failure;
    const Reply kept = m->createHardwareId(service, "2100002400FF0032", "kept");
    const std::string held = outReference(kept, "HardwareID");
    const std::string group =
        m->group(m->controllerService(), GroupKind::Initiator, "records_held", {held}, failure);
    ASSERT_EQ("", failure) << run->diagnostics();
    EXPECT_EQ("1 A general error occurred that is not covered by a more specific error code. (the hardware ID " +
                  key(held, "InstanceID") + " is held by the masking group " + key(group, "InstanceID") + ")",
              error(deletion(held)));
    std::vector<std::string> left = before;
    left.erase(std::remove(left.begin(), left.end(), named(shipped)), left.end());
    left.push_back(named(held));
    EXPECT_EQ(sorted(left), sorted(namedAll(m->names(hidClass))));

    restart();
    EXPECT_EQ(sorted(left), sorted(namedAll(m->names(hidClass))));
    for (const std::string& deleted : {hid, shipped})
        EXPECT_EQ(notHeld(6, deleted), error(m->get(deleted)));
    EXPECT_EQ(namedAll({group}), m->related(held, "QX_InitiatorMaskingGroup"));
}

// The journal's records that name the text (removals name their
// instance), as the store of the run holds them.
std::vector<std::string> journalLinesNaming(const SimRun& run, const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& file : wxntest::listDir(run.dir + "/work/simarray"))
        for (const std::string& line : tirsae2e::lines(wxn_test::readFile(run.dir + "/work/simarray/" + file)))
            if (line.find(text) != std::string::npos)
                out.push_back(line.substr(0, 300));
    return out;
}

// The volumes of those names, each with its ElementName, as listed.
std::vector<std::string> volumesNamed(const Masking& m, const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& v : m.names("Corv_StorageVolume")) {
        const std::string name = property(m.get(v).body, "ElementName");
        if (std::find(names.begin(), names.end(), name) != names.end())
            out.push_back(name + " " + key(v, "DeviceID"));
    }
    return sorted(out);
}

// A store an earlier run left, which kept each volume's ElementName in an
// entry nothing reads: it loads whole, its volumes listed and read, and the
// start takes those entries out of it (the store records their removal).
// A volume made now writes no such entry: the next start removes none.
TEST_P(SimArrayRecords, AStoreOfAnEarlierRunLoadsAndLosesItsElementNameEntries)
{
    ASSERT_EQ(4, run->stop()) << run->diagnostics();
    const std::string store = run->dir + "/work/simarray";
    ASSERT_EQ("", servertest::run("rm -f " + servertest::quoted(store) + "/* && cp " +
                                  servertest::quoted(fixtureDir() + "/earlier_store") + "/* " +
                                  servertest::quoted(store) + "/ 2>&1"));
    ASSERT_TRUE(run->start()) << run->diagnostics();
    if (GetParam()) {
        ASSERT_TRUE(cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60)) << run->diagnostics();
    }
    const std::vector<std::string> earlier = volumesNamed(*m, {"earlier_vol1", "earlier_vol2"});
    ASSERT_EQ(2u, earlier.size()) << run->diagnostics();
    EXPECT_EQ(std::vector<std::string>{}, unread(readBack(*run, "CIM_StorageVolume " + std::string(ASSOCIATIONS))));
    for (const char* name : {"earlier_vol1", "earlier_vol2"}) {
        const std::vector<std::string> removed = journalLinesNaming(*run, "JobVolRefMap element name " + std::string(name));
        EXPECT_EQ(1u, removed.size()) << name;
        EXPECT_EQ(0u, removed.empty() ? 1u : removed[0].rfind("D I ", 0)) << name;
    }

    std::string failure;
    m->volume("records_new", failure);
    ASSERT_EQ("", failure) << run->diagnostics();
    restart();
    std::vector<std::string> all = earlier;
    all.push_back(volumesNamed(*m, {"records_new"}).at(0));
    EXPECT_EQ(sorted(all), volumesNamed(*m, {"earlier_vol1", "earlier_vol2", "records_new"}));
    EXPECT_EQ(std::vector<std::string>{}, journalLinesNaming(*run, "element name records_new"));
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayRecords, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "OutOfProcess" : "InProcess");
                         });

}  // namespace
