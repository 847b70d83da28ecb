// The Farlight masking road through the real qumo, in a configuration
// whose VERSION lacks "80" (separator "+", the Farlight array shown):
// host initiators registered on the hardware-ID management service, a
// protocol controller made by ExposePaths and extended by a second call
// with the initiator's port, the controller's hardware IDs (StorageID in
// upper case) and volumes, the hardware ID's privilege, HidePaths of one
// volume (the whole one-second unexport wait) and DeleteProtocolController
// (half of it). Methods are posted as CIM-XML with
// curl, associators read with wbemcli and over CIM-XML.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;
using tirsae2e::iparam;
using tirsae2e::param;

const char* const FARL = "Farlight+7041385209";
const char* const CONTROLLER = "Farl_LunMaskingSCSIProtocolController";
const char* const NODE = "20000000c9abcdef";
const char* const PORT = "10000000c9abcdef";
const char* const TAIL = "430ecfb0d106e411982eb1c3dea5ea5f";

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool hasOutput(const servertest::Reply& r, const std::string& name)
{
    return r.body.find("<PARAMVALUE NAME=\"" + name + "\"") != std::string::npos;
}

class SimArrayFarlightPaths : public SharedRunTest<SimArrayFarlightPaths> {
public:
    static Options options()
    {
        Options o;
        // No export wait; a short unexport wait, which is timed.
        o.conf = {{"VERSION", "46"}, {"farl_export_delay_sec", "0"}, {"farl_unexport_delay_sec", "1"}};
        return o;
    }

protected:
    static Provisioning client() { return Provisioning(*run); }
    // The instance names of the associators of the class, over CIM-XML,
    // and the whole answer.
    static servertest::Reply associators(const std::string& name, const std::string& resultClass)
    {
        return run->intrinsic("Associators", iparam("ObjectName", name) +
                                                 iparam("ResultClass", tirsae2e::className(resultClass)));
    }
};

TEST_F(SimArrayFarlightPaths, RegisteredInitiatorsAreExposedThroughAControllerThenHiddenAndDeleted)
{
    const Provisioning c = client();
    const std::string hids = c.only("Farl_StorageHardwareIDManagementService");
    const std::string ccs = c.only("Farl_ControllerConfigurationService");
    const std::string port1 = c.only("Corv_FCSCSIProtocolEndpoint", "5000000001735100");
    const std::string port2 = c.only("Corv_FCSCSIProtocolEndpoint", "5000000001735101");
    const std::string lu1 = c.only("Farl_StorageVolume", "000100");
    const std::string lu2 = c.only("Farl_StorageVolume", "000101");
    ASSERT_FALSE(hids.empty() || ccs.empty() || port1.empty() || port2.empty() || lu1.empty() || lu2.empty())
        << run->diagnostics();
    EXPECT_EQ(std::vector<std::string>{}, namedAll(c.names(CONTROLLER)));

    // ---- the host's initiator, with the two ports as its targets
    const servertest::Reply registered = c.invoke(
        hids, "VantorManuallyRegisterHostInitiators",
        strings("UnRegisteredStorageIDs", {PORT}) + strings("UnRegisteredNodeIDs", {NODE}) +
            references("TargetEndpoints", {port1, port2}) + param("Hostname", "string", "farlhost"));
    ASSERT_EQ("0", error(registered)) << registered.body;
    EXPECT_EQ("0", returnValue(registered)) << registered.body;
    const std::string hidId = std::string("W+") + NODE + PORT;
    const std::string hidShown = "QX_StorageHardwareID.InstanceID=" + hidId;
    const std::string privilegeShown = "VANTOR_Privilege.InstanceID=C+" + std::string(FARL) + "+" + hidId + "+" + TAIL;

    // ---- a new controller for one volume
    const servertest::Reply made = c.invoke(
        ccs, "ExposePaths", strings("LUNames", {"000100"}) + param("VantorElementName", "string", "PCF"));
    ASSERT_EQ("0", error(made)) << made.body;
    EXPECT_EQ("4096", returnValue(made)) << made.body;
    EXPECT_FALSE(hasOutput(made, "Job")) << made.body;
    const std::vector<std::string> controllers = outReferences(made, "ProtocolControllers");
    ASSERT_EQ(1u, controllers.size()) << made.body;
    const std::string pc = controllers[0];
    const std::string pcShown = std::string(CONTROLLER) + ".CreationClassName=" + CONTROLLER +
                                ",DeviceID=PCF,SystemCreationClassName=Farl_StorageSystem,SystemName=" + FARL;
    EXPECT_EQ(pcShown, named(pc));
    {
        const servertest::Reply got = c.get(pc);
        ASSERT_EQ("0", error(got)) << got.body;
        const std::map<std::string, std::string> expected = {{"DeviceID", "PCF"},
                                                             {"ElementName", "PCF"},
                                                             {"Name", "PCF"},
                                                             {"VantorAdapterRole", "MASK_VIEW"},
                                                             {"MaxUnitsControlled", "8192"}};
        for (const auto& p : expected)
            EXPECT_EQ(p.second, property(got.body, p.first)) << p.first << "\n" << got.body;
    }
    // A new controller holds its volume and no initiator yet.
    {
        const servertest::Reply volumes = associators(pc, "CIM_StorageVolume");
        ASSERT_EQ("0", error(volumes)) << volumes.body;
        EXPECT_EQ(namedAll({lu1}), namedAll(instanceNames(volumes.body)));
        const servertest::Reply ids = associators(pc, "QX_StorageHardwareID");
        ASSERT_EQ("0", error(ids)) << ids.body;
        EXPECT_EQ(std::vector<std::string>{}, namedAll(instanceNames(ids.body)));
    }

    // ---- extended: a second volume and the initiator's port, its colon dropped
    const servertest::Reply extended =
        c.invoke(ccs, "ExposePaths",
                 strings("LUNames", {"000101"}) + param("VantorElementName", "string", "PCF") +
                     references("ProtocolControllers", {pc}) +
                     strings("InitiatorPortIDs", {std::string(NODE) + ":" + PORT}));
    ASSERT_EQ("0", error(extended)) << extended.body;
    EXPECT_EQ("4096", returnValue(extended)) << extended.body;
    EXPECT_FALSE(hasOutput(extended, "Job")) << extended.body;

    // The controller's hardware IDs, their StorageID in upper case.
    {
        const servertest::Reply ids = associators(pc, "QX_StorageHardwareID");
        ASSERT_EQ("0", error(ids)) << ids.body;
        const std::vector<std::string> names = instanceNames(ids.body);
        EXPECT_EQ(std::vector<std::string>{hidShown}, namedAll(names)) << ids.body;
        EXPECT_EQ("20000000C9ABCDEF10000000C9ABCDEF", property(ids.body, "StorageID")) << ids.body;
        EXPECT_EQ(1u, count(ids.body, "<VALUE.OBJECTWITHPATH>")) << ids.body;
        // wbemcli's names, or its failure.
        EXPECT_EQ(std::vector<std::string>{hidShown}, Masking(*run).related(pc, "QX_StorageHardwareID"));
    }
    // Both volumes, the later first; the targets of the initiator's ports.
    {
        const servertest::Reply volumes = associators(pc, "CIM_StorageVolume");
        ASSERT_EQ("0", error(volumes)) << volumes.body;
        EXPECT_EQ(namedAll({lu2, lu1}), namedAll(instanceNames(volumes.body)));
        const servertest::Reply ports = associators(pc, "CIM_ProtocolEndpoint");
        ASSERT_EQ("0", error(ports)) << ports.body;
        EXPECT_EQ(namedAll({port1, port2}), namedAll(instanceNames(ports.body)));
    }
    // The hardware ID's privilege, as registration made it (of the base
    // class of the family's, so a query for the family's class has none).
    {
        const std::vector<std::string> ids = instanceNames(associators(pc, "QX_StorageHardwareID").body);
        ASSERT_EQ(1u, ids.size());
        EXPECT_EQ(std::vector<std::string>{}, instanceNames(associators(ids[0], "Farl_Privilege").body));
        const servertest::Reply privileges = associators(ids[0], "CIM_Privilege");
        ASSERT_EQ("0", error(privileges)) << privileges.body;
        EXPECT_EQ(std::vector<std::string>{privilegeShown}, namedAll(instanceNames(privileges.body)))
            << privileges.body;
        const std::map<std::string, std::string> expected = {{"VantorInitiatorType", "3"},
                                                             {"VantorFailoverMode", "4"},
                                                             {"VantorHostName", "farlhost"}};
        for (const auto& p : expected)
            EXPECT_EQ(p.second, property(privileges.body, p.first)) << p.first << "\n" << privileges.body;
        // wbemcli's names, or its failure.
        EXPECT_EQ(std::vector<std::string>{privilegeShown}, Masking(*run).related(ids[0], "CIM_Privilege"));
    }

    // ---- one volume hidden: a job of RemoveMembers' kind, the whole wait
    const auto hideStart = std::chrono::steady_clock::now();
    const servertest::Reply hidden = c.invoke(
        ccs, "HidePaths", strings("LUNames", {"000101"}) + references("ProtocolControllers", {pc}));
    const double hideSeconds = secondsSince(hideStart);
    ASSERT_EQ("0", error(hidden)) << hidden.body;
    EXPECT_EQ("4096", returnValue(hidden)) << hidden.body;
    EXPECT_EQ("QX_ConcreteJob", classOf(outReference(hidden, "Job"))) << hidden.body;
    EXPECT_GE(hideSeconds, 0.95);
    {
        const servertest::Reply volumes = associators(pc, "CIM_StorageVolume");
        ASSERT_EQ("0", error(volumes)) << volumes.body;
        EXPECT_EQ(namedAll({lu1}), namedAll(instanceNames(volumes.body)));
    }

    // ---- the controller deleted, after half the wait: its volumes go, the
    // instance and its initiators stay
    const auto deleteStart = std::chrono::steady_clock::now();
    const servertest::Reply deleted =
        c.invoke(ccs, "DeleteProtocolController", reference("ProtocolController", pc));
    const double deleteSeconds = secondsSince(deleteStart);
    ASSERT_EQ("0", error(deleted)) << deleted.body;
    EXPECT_EQ("4096", returnValue(deleted)) << deleted.body;
    EXPECT_EQ("QX_ConcreteJob", classOf(outReference(deleted, "Job"))) << deleted.body;
    EXPECT_GE(deleteSeconds, 0.45);
    EXPECT_LT(deleteSeconds, hideSeconds);
    {
        const servertest::Reply volumes = associators(pc, "CIM_StorageVolume");
        ASSERT_EQ("0", error(volumes)) << volumes.body;
        EXPECT_EQ(std::vector<std::string>{}, namedAll(instanceNames(volumes.body))) << volumes.body;
        const servertest::Reply ids = associators(pc, "QX_StorageHardwareID");
        ASSERT_EQ("0", error(ids)) << ids.body;
        EXPECT_EQ(std::vector<std::string>{hidShown}, namedAll(instanceNames(ids.body))) << ids.body;
    }
    EXPECT_EQ(std::vector<std::string>{pcShown}, namedAll(c.names(CONTROLLER)));
}

}  // namespace
