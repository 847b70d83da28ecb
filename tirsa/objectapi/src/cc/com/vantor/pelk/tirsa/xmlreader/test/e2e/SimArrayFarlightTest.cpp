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

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace {

using namespace simarraye2e;
using tirsae2e::iparam;
using tirsae2e::param;

const char* const FARL = "Farlight+7041385209";
const char* const CONTROLLER = "Farl_LunMaskingSCSIProtocolController";
const char* const NODE = "20000000c9abcdef";
const char* const PORT = "10000000c9abcdef";
const char* const TAIL = "430ecfb0d106e411982eb1c3dea5ea5f";

std::string strings(const std::string& name, const std::vector<std::string>& values)
{
    std::string xml = "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"string\"><VALUE.ARRAY>";
    for (const std::string& v : values)
        xml += "<VALUE>" + tirsae2e::xmlEscaped(v) + "</VALUE>";
    return xml + "</VALUE.ARRAY></PARAMVALUE>";
}

// The instance names of an output parameter that holds an array of
// references; empty when the answer has no such parameter.
std::vector<std::string> outReferences(const servertest::Reply& r, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(r.body, m,
                           std::regex("<PARAMVALUE NAME=\"" + name + "\"[^>]*>([\\s\\S]*?)</PARAMVALUE>")))
        return {};
    return instanceNames(m[1].str());
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool hasOutput(const servertest::Reply& r, const std::string& name)
{
    return r.body.find("<PARAMVALUE NAME=\"" + name + "\"") != std::string::npos;
}

// Keys of an instance name, "Class.Key=value,..." in key order.
std::string shown(const std::string& instanceNameXml)
{
    std::string out = classOf(instanceNameXml);
    static const std::regex re("<KEYBINDING NAME=\"([^\"]*)\">\\s*<KEYVALUE[^>]*>([^<]*)</KEYVALUE>");
    std::map<std::string, std::string> keys;
    for (std::sregex_iterator it(instanceNameXml.begin(), instanceNameXml.end(), re), end; it != end; ++it)
        keys[(*it)[1].str()] = unescaped((*it)[2].str());
    char sep = '.';
    for (const auto& k : keys) {
        out += sep + k.first + "=" + k.second;
        sep = ',';
    }
    return out;
}

std::vector<std::string> shownAll(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& n : names)
        out.push_back(shown(n));
    return out;
}

// wbemcli's object path of an instance name: Class.Key="value",...
std::string wbemPath(const SimRun& run, const std::string& instanceNameXml)
{
    std::string keys;
    static const std::regex re("<KEYBINDING NAME=\"([^\"]*)\">\\s*<KEYVALUE[^>]*>([^<]*)</KEYVALUE>");
    for (std::sregex_iterator it(instanceNameXml.begin(), instanceNameXml.end(), re), end; it != end; ++it)
        keys += (keys.empty() ? "" : ",") + (*it)[1].str() + "=\"" + unescaped((*it)[2].str()) + "\"";
    return run.path(classOf(instanceNameXml) + "." + keys);
}

// wbemcli's association names, "Class.Key=value,..." each, sorted; the
// host, namespace and quotes left out.
std::vector<std::string> wbemcliAssociatorNames(const SimRun& run, const std::string& instanceNameXml,
                                                const std::string& resultClass, std::string& failure)
{
    const Answer a = run.wbemcli({"ain", "-arc", resultClass, wbemPath(run, instanceNameXml)});
    if (a.status != 0) {
        failure = "wbemcli ain exit " + std::to_string(a.status) + ": " + (a.out + a.err).substr(0, 3000);
        return {};
    }
    std::vector<std::string> out;
    std::istringstream lines(a.out);
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        const size_t colon = line.find(std::string(NS) + ":");
        if (line.empty() || colon == std::string::npos)
            continue;
        std::string path = line.substr(colon + std::string(NS).size() + 1);
        path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
        out.push_back(path);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class SimArrayFarlightPaths : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Options o;
        // No export wait; a short unexport wait, which is timed.
        o.conf = {{"VERSION", "46"}, {"farl_export_delay_sec", "0"}, {"farl_unexport_delay_sec", "1"}};
        run = new SimRun(o);
    }
    static void TearDownTestSuite()
    {
        if (run != nullptr)
            run->stop();
        delete run;
        run = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(run->started) << run->diagnostics(); }

    static Provisioning client() { return Provisioning(*run); }
    // The instance names of the associators of the class, over CIM-XML,
    // and the whole answer.
    static servertest::Reply associators(const std::string& name, const std::string& resultClass)
    {
        return run->intrinsic("Associators", iparam("ObjectName", name) +
                                                 iparam("ResultClass", tirsae2e::className(resultClass)));
    }

    static SimRun* run;
};

SimRun* SimArrayFarlightPaths::run = nullptr;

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
    EXPECT_EQ(std::vector<std::string>{}, shownAll(c.names(CONTROLLER)));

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
    EXPECT_EQ(pcShown, shown(pc));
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
        EXPECT_EQ(shownAll({lu1}), shownAll(instanceNames(volumes.body)));
        const servertest::Reply ids = associators(pc, "QX_StorageHardwareID");
        ASSERT_EQ("0", error(ids)) << ids.body;
        EXPECT_EQ(std::vector<std::string>{}, shownAll(instanceNames(ids.body)));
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
        EXPECT_EQ(std::vector<std::string>{hidShown}, shownAll(names)) << ids.body;
        EXPECT_EQ("20000000C9ABCDEF10000000C9ABCDEF", property(ids.body, "StorageID")) << ids.body;
        EXPECT_EQ(1u, count(ids.body, "<VALUE.OBJECTWITHPATH>")) << ids.body;
        std::string failure;
        EXPECT_EQ(std::vector<std::string>{hidShown},
                  wbemcliAssociatorNames(*run, pc, "QX_StorageHardwareID", failure));
        EXPECT_EQ("", failure);
    }
    // Both volumes, the later first; the targets of the initiator's ports.
    {
        const servertest::Reply volumes = associators(pc, "CIM_StorageVolume");
        ASSERT_EQ("0", error(volumes)) << volumes.body;
        EXPECT_EQ(shownAll({lu2, lu1}), shownAll(instanceNames(volumes.body)));
        const servertest::Reply ports = associators(pc, "CIM_ProtocolEndpoint");
        ASSERT_EQ("0", error(ports)) << ports.body;
        EXPECT_EQ(shownAll({port1, port2}), shownAll(instanceNames(ports.body)));
    }
    // The hardware ID's privilege, as registration made it.
    {
        const std::vector<std::string> ids = instanceNames(associators(pc, "QX_StorageHardwareID").body);
        ASSERT_EQ(1u, ids.size());
        const servertest::Reply privileges = associators(ids[0], "Farl_Privilege");
        ASSERT_EQ("0", error(privileges)) << privileges.body;
        EXPECT_EQ(std::vector<std::string>{privilegeShown}, shownAll(instanceNames(privileges.body)))
            << privileges.body;
        const std::map<std::string, std::string> expected = {{"VantorInitiatorType", "3"},
                                                             {"VantorFailoverMode", "4"},
                                                             {"VantorHostName", "farlhost"}};
        for (const auto& p : expected)
            EXPECT_EQ(p.second, property(privileges.body, p.first)) << p.first << "\n" << privileges.body;
        std::string failure;
        EXPECT_EQ(std::vector<std::string>{privilegeShown},
                  wbemcliAssociatorNames(*run, ids[0], "Farl_Privilege", failure));
        EXPECT_EQ("", failure);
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
        EXPECT_EQ(shownAll({lu1}), shownAll(instanceNames(volumes.body)));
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
        EXPECT_EQ(std::vector<std::string>{}, shownAll(instanceNames(volumes.body))) << volumes.body;
        const servertest::Reply ids = associators(pc, "QX_StorageHardwareID");
        ASSERT_EQ("0", error(ids)) << ids.body;
        EXPECT_EQ(std::vector<std::string>{hidShown}, shownAll(instanceNames(ids.body))) << ids.body;
    }
    EXPECT_EQ(std::vector<std::string>{pcShown}, shownAll(c.names(CONTROLLER)));
}

}  // namespace
