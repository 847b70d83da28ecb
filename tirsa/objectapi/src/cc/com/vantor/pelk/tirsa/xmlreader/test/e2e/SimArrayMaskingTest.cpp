// A volume masked to a host on the simulated Corvanta array through the
// real qumo on the shipped configuration ("-+-" separator), the export and
// unexport waits set to nothing: a volume made by its job, the host's
// hardware identifier, a device, a port and an initiator group, and a
// masking view joining them, made with CIM-XML method calls by curl; the
// associators that wbemcli reads and the references read over CIM-XML
// show each step (a second volume added to the device group and taken out
// again), and the view's and the groups' deletion leaves none of it. A
// tier policy rule tied to the device group and untied again; the same
// view made over WS-Management Invoke and as a REST action.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;
using tirsae2e::param;

const char* const PLUS80 = "-+-";

// The shipped configuration with no simulated export waits.
Options quick()
{
    Options o;
    o.conf = {{"corv_export_delay_sec", "0"},
              {"corv_unexport_delay_sec", "0"},
              {"farl_export_delay_sec", "0"},
              {"farl_unexport_delay_sec", "0"}};
    return o;
}

std::vector<std::string> reversed(std::vector<std::string> a)
{
    std::reverse(a.begin(), a.end());
    return a;
}

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "<return value> <outputs>" of a method's answer (the outputs as
// cimxmlOutputs gives them); the error instead when it failed.
std::string answer(const Reply& r)
{
    return error(r) == "0" ? returnValue(r) + " " + cimxmlOutputs(r.body) : error(r);
}
const char* const JOB_STARTED = "4096 Job=QX_ConcreteJob";

// What a References query for the unit associations of a view gives, in
// order: "<Dependent> <Antecedent> <VantorIsMapped>" of each instance, and
// apart their unit numbers and classes.
struct Units {
    std::vector<std::string> rows;
    std::vector<std::string> numbers;
    std::vector<std::string> classes;
};

Units unitsOf(const Masking& m, const std::string& view, std::string& failure)
{
    Units u;
    for (const std::string& i : m.referencing(view, "CIM_ProtocolControllerForUnit", failure)) {
        std::smatch c;
        u.classes.push_back(std::regex_search(i, c, std::regex("<INSTANCE CLASSNAME=\"([^\"]*)\"")) ? c[1].str()
                                                                                                : "<none>");
        u.rows.push_back(named(referenceProperty(i, "Dependent")) + " " + named(referenceProperty(i, "Antecedent")) +
                         " " + property(i, "VantorIsMapped"));
        u.numbers.push_back(property(i, "DeviceNumber"));
    }
    return u;
}

// Unit numbers start anywhere from 0 to 100 and count up by one, written
// with four digits.
std::string numbering(const std::vector<std::string>& numbers)
{
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i].size() != 4 || !isNumber(numbers[i]))
            return "not four digits: " + numbers[i];
        if (i == 0 && std::stoi(numbers[0]) > 100)
            return "first above 100: " + numbers[0];
        if (i > 0 && std::stoi(numbers[i]) != std::stoi(numbers[i - 1]) + 1)
            return "not counting up: " + numbers[i - 1] + " " + numbers[i];
    }
    return std::string();
}

// A host's hardware identifier and its three groups over one volume.
struct Host {
    std::string volume, hardwareId, deviceGroup, targetGroup, initiatorGroup;
    std::vector<std::string> ports;
};

Host host(const Masking& m, const std::string& name, const std::string& storageId, std::string& failure)
{
    Host h;
    const std::string service = m.controllerService();
    h.volume = m.volume(name + "_vol", failure);
    const std::string nodeId = "20000000" + storageId.substr(8);
    // It answers the identifier it made, of the port's node and storage ids.
    const Reply id = m.createHardwareId(m.hardwareIdService(), storageId, nodeId, name);
    h.hardwareId = m.hardwareIdOf(nodeId, storageId);
    if (answer(id) != "0 HardwareID=QX_StorageHardwareID" ||
        key(outReference(id, "HardwareID"), "InstanceID") != key(h.hardwareId, "InstanceID"))
        failure += "CreateStorageHardwareID: " + id.body.substr(0, 3000) + "\n";
    h.ports = m.endpoints(2);
    if (h.ports.size() != 2)
        failure += "fewer than two endpoints\n";
    h.deviceGroup = m.group(service, GroupKind::Device, name + "_SG", {h.volume}, failure);
    h.targetGroup = m.group(service, GroupKind::Target, name + "_PG", h.ports, failure);
    h.initiatorGroup = m.group(service, GroupKind::Initiator, name + "_IG", {h.hardwareId}, failure);
    return h;
}

// One associators read and its answer.
struct Read {
    const char* what;
    std::string source;
    std::string resultClass;  // empty: none named
    std::vector<std::string> expected;
};

// Every instance a view over the host's groups joins, in the order the
// array finds them: ports, volumes, port group, hardware identifiers,
// initiator group, device group.
std::vector<std::string> joinedByView(const Host& h, const std::vector<std::string>& volumes)
{
    return plus(plus(reversed(namedAll(h.ports)), namedAll(volumes)),
                namedAll({h.targetGroup, h.hardwareId, h.initiatorGroup, h.deviceGroup}));
}

// What a view over the host's groups joins, by class and all at once, its
// device group holding the volumes. The session puts a new member first
// in its list: the last volume and port given come first.
std::vector<Read> viewReads(const Host& h, const std::string& view, const std::vector<std::string>& volumes)
{
    return {
        {"volumes of the view", view, "CIM_StorageVolume", namedAll(volumes)},
        {"hardware ids of the view", view, "QX_StorageHardwareID", namedAll({h.hardwareId})},
        {"initiator groups of the view", view, "QX_InitiatorMaskingGroup", namedAll({h.initiatorGroup})},
        {"everything of the view", view, "", joinedByView(h, volumes)},
        {"device groups of the first volume", h.volume, "QX_DeviceMaskingGroup", namedAll({h.deviceGroup})},
        {"views of the device group", h.deviceGroup, "Corv_LunMaskingView", namedAll({view})},
        {"volumes of the device group", h.deviceGroup, "CIM_StorageVolume", namedAll(volumes)},
        {"ports of the target group", h.targetGroup, "Corv_FCSCSIProtocolEndpoint", reversed(namedAll(h.ports))},
        {"hardware ids of the initiator group", h.initiatorGroup, "QX_StorageHardwareID", namedAll({h.hardwareId})},
    };
}

// What is left once the host's one view is deleted: the port and
// initiator groups lose their members (the view was their last user), the
// device group only loses the view.
std::vector<Read> afterViewDeletion(const std::string& service, const Host& h, const std::vector<std::string>& views,
                                    const std::vector<std::string>& deviceGroups)
{
    return {
        {"views of the service", service, "Corv_LunMaskingView", views},
        {"device groups of the service", service, "QX_DeviceMaskingGroup", deviceGroups},
        {"views of the device group", h.deviceGroup, "Corv_LunMaskingView", {}},
        {"device groups of the volume", h.volume, "QX_DeviceMaskingGroup", namedAll({h.deviceGroup})},
        {"volumes of the device group", h.deviceGroup, "CIM_StorageVolume", namedAll({h.volume})},
        {"ports of the target group", h.targetGroup, "Corv_FCSCSIProtocolEndpoint", {}},
        {"hardware ids of the initiator group", h.initiatorGroup, "QX_StorageHardwareID", {}},
        {"initiator groups of the hardware id", h.hardwareId, "QX_InitiatorMaskingGroup", {}},
    };
}

class SimArrayMasking : public SharedRunTest<SimArrayMasking> {
public:
    static Options options() { return quick(); }
};

TEST_F(SimArrayMasking, AVolumeIsMaskedToAHostAndTheDeletionsLeaveNoneOfIt)
{
    const Masking m(*run, PLUS80);
    const std::string service = m.controllerService();
    ASSERT_FALSE(service.empty()) << run->diagnostics();
    const std::vector<std::string> viewsBefore = m.related(service, "Corv_LunMaskingView");
    const std::vector<std::string> groupsBefore = m.related(service, "QX_DeviceMaskingGroup");

    std::string failure;
    const Host h = host(m, "hostA", "10000000C9A1B2C3", failure);
    ASSERT_EQ("", failure) << run->diagnostics();
    const std::string second = m.volume("hostA_vol2", failure);
    ASSERT_EQ("", failure) << run->diagnostics();

    // Each group is named by the system and its name.
    const std::string id = m.system() + PLUS80 + "hostA_";
    EXPECT_EQ("QX_DeviceMaskingGroup.InstanceID=" + id + "SG", named(h.deviceGroup));
    EXPECT_EQ("QX_TargetMaskingGroup.InstanceID=" + id + "PG", named(h.targetGroup));
    EXPECT_EQ("QX_InitiatorMaskingGroup.InstanceID=" + id + "IG", named(h.initiatorGroup));
    // The service lists device groups only.
    EXPECT_EQ(plus(namedAll({h.deviceGroup}), groupsBefore), m.related(service, "QX_DeviceMaskingGroup"));
    EXPECT_EQ(namedAll({h.initiatorGroup}), m.related(h.hardwareId, "QX_InitiatorMaskingGroup"));

    const Reply made = m.createView(service, "hostA_MV", h.deviceGroup, h.targetGroup, h.initiatorGroup);
    ASSERT_EQ(JOB_STARTED, answer(made)) << made.body;
    const std::string view = m.viewOf("hostA_MV");
    EXPECT_EQ(namedAll({view}), m.related(outReference(made, "Job"), "Corv_LunMaskingView"));

    // The instances as the array serves them: a device group without a
    // pool has "NULL" settings; the hardware identifier's StorageID is the
    // last 16 characters of its id.
    const std::vector<std::pair<std::string, std::vector<std::string>>> shown = {
        {view,
         {"DeviceID=hostA_MV", "CreationClassName=Corv_LunMaskingView", "SystemName=" + m.system(),
          "SystemCreationClassName=Corv_StorageSystem", "ElementName=hostA_MV", "MaxUnitsControlled=8192",
          "Name=hostA_MV", "VantorAdapterRole=MASK_VIEW"}},
        {h.deviceGroup,
         {"InstanceID=" + id + "SG", "DeleteWhenBecomesUnassociated=true", "ElementName=hostA_SG",
          "VantorAssociatedToView=true", "VantorFastSetting=NULL", "VantorMaximumBandwidth=0", "VantorMaximumIO=0",
          "VantorSLO=NULL", "VantorSRP=NULL", "VantorWorkload=NULL"}},
        {h.targetGroup, {"InstanceID=" + id + "PG", "DeleteWhenBecomesUnassociated=true", "ElementName=hostA_PG"}},
        {h.initiatorGroup, {"InstanceID=" + id + "IG", "DeleteWhenBecomesUnassociated=true", "ElementName=hostA_IG"}},
        {h.hardwareId,
         {"InstanceID=W" + std::string(PLUS80) + "20000000C9A1B2C310000000C9A1B2C3", "IDType=2",
          "StorageID=10000000C9A1B2C3", "VantorHostName=hostA"}},
    };
    for (const auto& s : shown) {
        const Reply r = m.get(s.first);
        EXPECT_EQ("0", error(r)) << s.first;
        const std::vector<std::string> instances = instancesOf(r.body);
        EXPECT_EQ(1u, instances.size()) << r.body;
        EXPECT_EQ(s.second, instances.empty() ? std::vector<std::string>() : valuesOf(instances[0])) << s.first;
    }
    EXPECT_EQ(plus(namedAll({view}), viewsBefore), m.related(service, "Corv_LunMaskingView"));

    const auto check = [&](const char* step, const std::vector<std::string>& volumes) {
        SCOPED_TRACE(step);
        for (const Read& r : viewReads(h, view, volumes))
            EXPECT_EQ(r.expected, m.related(r.source, r.resultClass)) << r.what;
        EXPECT_EQ(volumes.size() == 2 ? namedAll({h.deviceGroup}) : std::vector<std::string>(),
                  m.related(second, "QX_DeviceMaskingGroup"))
            << "device groups of the second volume";
        std::string failure;
        const Units units = unitsOf(m, view, failure);
        EXPECT_EQ("", failure);
        std::vector<std::string> rows;
        for (const std::string& v : volumes)
            rows.push_back(named(v) + " " + named(view) + " true");
        EXPECT_EQ(rows, units.rows);
        EXPECT_EQ(std::vector<std::string>(volumes.size(), "VANTOR_ProtocolControllerForUnit"), units.classes);
        EXPECT_EQ("", numbering(units.numbers));
    };
    check("view made", {h.volume});

    const Reply added = m.addMembers(service, h.deviceGroup, {second});
    ASSERT_EQ(JOB_STARTED, answer(added)) << added.body;
    check("second volume added", {second, h.volume});
    const Reply removed = m.removeMembers(service, h.deviceGroup, {second});
    ASSERT_EQ(JOB_STARTED, answer(removed)) << removed.body;
    check("second volume removed", {h.volume});

    // The view goes, and with it the port and initiator groups' relations
    // (it was their last user); the device group only loses the view.
    const Reply deleted = m.deleteView(service, view);
    ASSERT_EQ(JOB_STARTED, answer(deleted)) << deleted.body;
    for (const Read& r : afterViewDeletion(service, h, viewsBefore, plus(namedAll({h.deviceGroup}), groupsBefore)))
        EXPECT_EQ(r.expected, m.related(r.source, r.resultClass)) << "after the view's deletion: " << r.what;
    EXPECT_EQ(notFound(view), m.relatedError(view));

    for (const std::string& group : {h.deviceGroup, h.targetGroup, h.initiatorGroup}) {
        const Reply r = m.deleteGroup(service, group);
        EXPECT_EQ(JOB_STARTED, answer(r)) << group << r.body;
    }
    const std::vector<Read> afterGroups = {
        {"views of the service", service, "Corv_LunMaskingView", viewsBefore},
        {"device groups of the service", service, "QX_DeviceMaskingGroup", groupsBefore},
        {"device groups of the volume", h.volume, "QX_DeviceMaskingGroup", {}},
        {"initiator groups of the hardware id", h.hardwareId, "QX_InitiatorMaskingGroup", {}},
    };
    for (const Read& r : afterGroups)
        EXPECT_EQ(r.expected, m.related(r.source, r.resultClass)) << "after the groups' deletion: " << r.what;
    for (const std::string& gone : {view, h.deviceGroup, h.targetGroup, h.initiatorGroup})
        EXPECT_EQ(notFound(gone), m.relatedError(gone));
}

TEST_F(SimArrayMasking, ATierPolicyRuleIsTiedToTheDeviceGroupOfAViewAndUntied)
{
    const Masking m(*run, PLUS80);
    const std::string service = m.controllerService();
    std::string failure;
    const Host h = host(m, "hostT", "10000000C9A1B2D4", failure);
    ASSERT_EQ("", failure) << run->diagnostics();
    const Reply made = m.createView(service, "hostT_MV", h.deviceGroup, h.targetGroup, h.initiatorGroup);
    ASSERT_EQ(JOB_STARTED, answer(made)) << made.body;
    const std::string rule = m.only("Corv_TierPolicyRule", "GOLD_POLICY");
    const std::string other = m.only("Corv_TierPolicyRule", "SILVER_POLICY");
    ASSERT_FALSE(rule.empty() || other.empty()) << run->diagnostics();

    const auto modify = [&](const std::string& operation) {
        return m.invoke(m.tierPolicyService(), "ModifyStorageTierPolicyRule",
                        reference("PolicyRule", rule) + references("InElements", {h.deviceGroup}) +
                            (operation.empty() ? std::string() : param("Operation", "uint16", operation)));
    };
    const auto tied = [&](const char* step, bool is) {
        SCOPED_TRACE(step);
        EXPECT_EQ(is ? namedAll({rule}) : std::vector<std::string>(), m.related(h.deviceGroup, "CIM_TierPolicyRule"));
        EXPECT_EQ(is ? namedAll({h.deviceGroup}) : std::vector<std::string>(),
                  m.related(rule, "QX_DeviceMaskingGroup"));
        EXPECT_EQ(std::vector<std::string>(), m.related(other, "QX_DeviceMaskingGroup"));
        std::string failure;
        const std::vector<std::string> applies =
            m.referencing(h.deviceGroup, "Corv_TierPolicySetAppliesToElement", failure);
        EXPECT_EQ("", failure);
        std::vector<std::string> rows;
        for (const std::string& a : applies) {
            std::smatch c;
            rows.push_back((std::regex_search(a, c, std::regex("<INSTANCE CLASSNAME=\"([^\"]*)\"")) ? c[1].str()
                                                                                                 : "<none>") +
                           " " + named(referenceProperty(a, "ManagedElement")) + " " +
                           named(referenceProperty(a, "PolicySet")) + " " + property(a, "RulePriority"));
        }
        EXPECT_EQ(is ? std::vector<std::string>{"VANTOR_TierPolicySetAppliesToElement " + named(h.deviceGroup) +
                                                " " + named(rule) + " 2"}
                     : std::vector<std::string>(),
                  rows);
    };
    tied("before", false);
    const Reply tie = modify("");
    ASSERT_EQ("0", error(tie)) << tie.body;
    EXPECT_EQ("0", returnValue(tie));
    tied("tied", true);
    const Reply untie = modify("6");
    ASSERT_EQ("0", error(untie)) << untie.body;
    EXPECT_EQ("0", returnValue(untie));
    tied("untied", false);
}

// The answer to a CreateMaskingView in one form for every protocol.
struct ViewMade {
    std::string returned;
    std::string outputs;                  // as cimxmlOutputs gives them
    std::vector<std::string> ofJob;       // the job's view
    std::vector<std::string> everything;  // what that view joins
};

bool operator==(const ViewMade& a, const ViewMade& b)
{
    return a.returned == b.returned && a.outputs == b.outputs && a.ofJob == b.ofJob && a.everything == b.everything;
}

std::ostream& operator<<(std::ostream& out, const ViewMade& v)
{
    out << "return " << v.returned << ", outputs " << v.outputs << ", view of the job";
    for (const std::string& n : v.ofJob)
        out << " " << n;
    out << ", joined";
    for (const std::string& n : v.everything)
        out << " " << n;
    return out;
}

TEST_F(SimArrayMasking, AViewMadeOverWsManagementOrRestAnswersAsOverCimXml)
{
    const Masking m(*run, PLUS80);
    const Methods methods(*run);
    const std::string service = m.controllerService();
    std::string failure;
    const Host h = host(m, "hostP", "10000000C9A1B2E5", failure);
    ASSERT_EQ("", failure) << run->diagnostics();

    const auto madeBy = [&](const std::string& returned, const std::string& outputs, const std::string& job) {
        ViewMade v;
        v.returned = returned;
        v.outputs = outputs;
        if (job.empty())
            return v;
        const std::vector<std::string> ofJob = m.associators(job, "Corv_LunMaskingView");
        v.ofJob = namedAll(ofJob);
        if (ofJob.size() == 1)
            v.everything = m.related(ofJob[0]);
        return v;
    };
    struct Protocol {
        const char* name;
        const char* viewName;
        std::function<ViewMade(const std::string& viewName, std::string& raw)> create;
    };
    const auto groupElements = [&](const std::string& name) {
        return "<p:ElementName>" + tirsae2e::xmlEscaped(name) + "</p:ElementName><p:DeviceMaskingGroup>" +
               Methods::wsmanReference(h.deviceGroup) + "</p:DeviceMaskingGroup><p:TargetMaskingGroup>" +
               Methods::wsmanReference(h.targetGroup) + "</p:TargetMaskingGroup><p:InitiatorMaskingGroup>" +
               Methods::wsmanReference(h.initiatorGroup) + "</p:InitiatorMaskingGroup>";
    };
    const std::vector<Protocol> protocols = {
        {"CIM-XML", "hostP_cimxml",
         [&](const std::string& viewName, std::string& raw) {
             const Reply r = m.createView(service, viewName, h.deviceGroup, h.targetGroup, h.initiatorGroup);
             raw = r.body;
             return error(r) != "0" ? ViewMade()
                                    : madeBy(returnValue(r), cimxmlOutputs(r.body), outReference(r, "Job"));
         }},
        {"WS-Management", "hostP_wsman",
         [&](const std::string& viewName, std::string& raw) {
             raw = methods.wsmanInvoke(service, "CreateMaskingView", groupElements(viewName));
             if (raw.compare(0, 4, "200\n") != 0)
                 return ViewMade();
             const std::string out = element(raw, "CreateMaskingView_OUTPUT");
             return madeBy(element(out, "ReturnValue"), wsmanOutputs(out), fromEndpoint(element(out, "Job")));
         }},
        {"REST", "hostP_rest",
         [&](const std::string& viewName, std::string& raw) {
             std::string file;
             const Reply r = methods.restInvoke(
                 service, "CreateMaskingView",
                 "\"ElementName\":" + Methods::jsonText(viewName) + ",\"DeviceMaskingGroup\":[" +
                     Methods::jsonReference(h.deviceGroup) + "],\"TargetMaskingGroup\":[" +
                     Methods::jsonReference(h.targetGroup) + "],\"InitiatorMaskingGroup\":[" +
                     Methods::jsonReference(h.initiatorGroup) + "]",
                 file);
             raw = std::to_string(r.status) + "\n" + r.body;
             return r.status != 200 ? ViewMade() : madeBy(restReturnValue(r.body), restOutputs(r.body), restJob(r.body));
         }},
    };
    std::vector<std::string> views;
    for (const Protocol& p : protocols) {
        SCOPED_TRACE(p.name);
        const std::string view = m.viewOf(p.viewName);
        ViewMade expected;
        expected.returned = "4096";
        expected.outputs = "Job=QX_ConcreteJob";
        expected.ofJob = namedAll({view});
        expected.everything = joinedByView(h, {h.volume});
        std::string raw;
        EXPECT_EQ(expected, p.create(p.viewName, raw)) << raw.substr(0, 4000);
        views.insert(views.begin(), named(view));
    }
    // Three views over the same groups, each group now in all three.
    for (const std::string& group : {h.deviceGroup, h.initiatorGroup})
        EXPECT_EQ(views, m.related(group, "Corv_LunMaskingView")) << group;

    // The port and initiator groups keep their members until their last
    // view goes.
    for (const Protocol& p : protocols) {
        SCOPED_TRACE(std::string("view deleted: ") + p.viewName);
        const std::string view = m.viewOf(p.viewName);
        const Reply deleted = m.deleteView(service, view);
        ASSERT_EQ(JOB_STARTED, answer(deleted)) << deleted.body;
        views.pop_back();
        const bool last = views.empty();
        EXPECT_EQ(views, m.related(h.deviceGroup, "Corv_LunMaskingView"));
        EXPECT_EQ(views, m.related(h.initiatorGroup, "Corv_LunMaskingView"));
        EXPECT_EQ(last ? std::vector<std::string>() : reversed(namedAll(h.ports)),
                  m.related(h.targetGroup, "Corv_FCSCSIProtocolEndpoint"));
        EXPECT_EQ(last ? std::vector<std::string>() : namedAll({h.hardwareId}),
                  m.related(h.initiatorGroup, "QX_StorageHardwareID"));
    }
}

// A masked volume's groups and view outlive a restart of the server with
// persistence on (the shipped setting): the same associators answer the
// same instances, rebuilt from the lists the session mirrored to disk, and
// the view's deletion after the restart cleans up as before it; once the
// groups are deleted too, a second restart brings none of them back.
// What a client names is taken whole and only for what it is, in process
// and out of process: a host port by its WWN (pairs joined by colons
// taken, kept as 16 upper-case digits), an iSCSI initiator by its name
// (kept as given), anything else refused with 5 and not kept; groups of any kind and
// name, separators in it or not, each with an id of its own and its name
// as given, a second group of a name and kind refused.
class SimArrayNamesTaken : public ::testing::TestWithParam<bool> {};

TEST_P(SimArrayNamesTaken, IdentifiersAndGroupNamesAreTakenWholeAndForWhatTheyAre)
{
    Options o;
    o.outOfProcess = GetParam();
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Masking m(run);
    const std::string hids = m.hardwareIdService();
    const std::string ccs = m.controllerService();
    ASSERT_FALSE(hids.empty() || ccs.empty()) << run.diagnostics();

    const std::vector<std::string> before = m.names("QX_StorageHardwareID");
    const struct {
        std::string storageId;
        const char* code;
    } refused[] = {
        {"ZZZZ-not-hex!", "5"},
        {"10000000C9ABCD7", "5"},
        {std::string(1 << 20, 'A'), "5"},
        {"iqn.1994-05.com.redhat:abc 124", "5"},
    };
    for (const auto& r : refused) {
        const servertest::Reply answer = m.createHardwareId(hids, r.storageId, "host");
        EXPECT_EQ("0", error(answer)) << r.storageId.substr(0, 40);
        EXPECT_EQ(r.code, returnValue(answer)) << r.storageId.substr(0, 40);
        EXPECT_EQ("", outReference(answer, "HardwareID")) << r.storageId.substr(0, 40);
    }
    EXPECT_EQ(before, m.names("QX_StorageHardwareID"));
    const servertest::Reply port = m.createHardwareId(hids, "10:00:00:00:c9:ab:cd:77", "host");
    ASSERT_EQ("0", returnValue(port)) << port.body;
    const std::string made = outReference(port, "HardwareID");
    EXPECT_EQ("W-+-10000000C9ABCD77", key(made, "InstanceID"));
    EXPECT_EQ("10000000C9ABCD77 2", property(m.get(made).body, "StorageID") + " " + property(m.get(made).body, "IDType"));
    const servertest::Reply initiator = m.createHardwareId(hids, "iqn.1994-05.com.redhat:abc124", "host");
    ASSERT_EQ("0", returnValue(initiator)) << initiator.body;
    const std::string named = outReference(initiator, "HardwareID");
    EXPECT_EQ("I-+-IQN.1994-05.COM.REDHAT:ABC124", key(named, "InstanceID"));
    EXPECT_EQ("iqn.1994-05.com.redhat:abc124 5",
              property(m.get(named).body, "StorageID") + " " + property(m.get(named).body, "IDType"));

    const struct {
        GroupKind kind;
        const char* name;
        const char* code;
        const char* id;
    } groups[] = {
        {GroupKind::Device, "IG-+-foo", "0", "CORVANTA-+-000290017351-+-SG-+-IG-+-foo"},
        {GroupKind::Target, "foo", "0", "CORVANTA-+-000290017351-+-foo"},
        {GroupKind::Initiator, "foo", "0", "CORVANTA-+-000290017351-+-IG-+-foo"},
        {GroupKind::Target, "p-+-q", "0", "CORVANTA-+-000290017351-+-PG-+-p-+-q"},
        {GroupKind::Initiator, "q", "0", "CORVANTA-+-000290017351-+-q"},
        {GroupKind::Initiator, "foo", "5", ""},
        {GroupKind::Device, "IG-+-foo", "5", ""},
        // A name that holds the system's name is a name like any other.
        {GroupKind::Initiator, "hostsCORVANTA-+-000290017351", "0",
         "CORVANTA-+-000290017351-+-IG-+-hostsCORVANTA-+-000290017351"},
        {GroupKind::Target, "CORVANTA-+-000290017351", "0", "CORVANTA-+-000290017351-+-PG-+-CORVANTA-+-000290017351"},
        {GroupKind::Device, "CORVANTA-+-000290017351-+-foo", "0",
         "CORVANTA-+-000290017351-+-SG-+-CORVANTA-+-000290017351-+-foo"},
        {GroupKind::Initiator, "hostsCORVANTA-+-000290017351", "5", ""},
    };
    const auto groupIds = [&] {
        std::vector<std::string> all;
        for (const char* cls : {"QX_DeviceMaskingGroup", "QX_TargetMaskingGroup", "QX_InitiatorMaskingGroup"})
            for (const std::string& n : m.names(cls))
                all.push_back(key(n, "InstanceID"));
        std::sort(all.begin(), all.end());
        return all;
    };
    std::vector<std::string> ids = groupIds();
    for (const auto& g : groups) {
        const servertest::Reply r = m.createGroup(ccs, g.kind, g.name, {});
        EXPECT_EQ("0", error(r)) << g.name;
        EXPECT_EQ(g.code, returnValue(r)) << g.name;
        const std::string group = outReference(r, "MaskingGroup");
        if (std::string(g.code) != "0") {
            EXPECT_EQ("", group) << g.name;
            continue;
        }
        EXPECT_EQ(g.id, key(group, "InstanceID")) << g.name;
        EXPECT_EQ(g.name, property(m.get(group).body, "ElementName")) << g.name;
        ids.push_back(key(group, "InstanceID"));
    }
    // Every group listed once, under its own id.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, groupIds());
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayNamesTaken, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "OutOfProcess" : "InProcess");
                         });

TEST(SimArrayMaskingPersistence, GroupsAndAViewOutliveARestart)
{
    SimRun run(quick());
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Masking m(run, PLUS80);
    const std::string service = m.controllerService();
    std::string failure;
    const Host h = host(m, "hostR", "10000000C9A1B2F6", failure);
    ASSERT_EQ("", failure) << run.diagnostics();
    const Reply made = m.createView(service, "hostR_MV", h.deviceGroup, h.targetGroup, h.initiatorGroup);
    ASSERT_EQ(JOB_STARTED, answer(made)) << made.body;
    const std::string view = m.viewOf("hostR_MV");
    std::vector<Read> reads = viewReads(h, view, {h.volume});
    reads.push_back({"views of the service", service, "Corv_LunMaskingView", namedAll({view})});
    reads.push_back({"device groups of the service", service, "QX_DeviceMaskingGroup", namedAll({h.deviceGroup})});
    const auto units = [&] {
        std::string failure;
        const Units u = unitsOf(m, view, failure);
        return failure.empty() ? u.rows : std::vector<std::string>{failure};
    };
    // The whole instances: the view, its groups and identifier, and every
    // instance the view joins.
    const auto instances = [&] {
        std::vector<std::string> all;
        const auto add = [&](const std::string& what, const Reply& r) {
            if (error(r) != "0")
                all.push_back(what + ": " + error(r));
            for (const std::string& i : instancesOf(r.body)) {
                std::string text = what + ":";
                for (const std::string& v : valuesOf(i))
                    text += " " + v;
                all.push_back(text);
            }
        };
        for (const std::string& one : {view, h.deviceGroup, h.targetGroup, h.initiatorGroup, h.hardwareId})
            add(named(one), m.get(one));
        add("joined by the view", run.intrinsic("Associators", tirsae2e::iparam("ObjectName", view)));
        return all;
    };
    const std::vector<std::string> instancesBefore = instances();
    EXPECT_EQ(12u, instancesBefore.size());
    const std::vector<std::string> unitsBefore = units();
    EXPECT_EQ(std::vector<std::string>{named(h.volume) + " " + named(view) + " true"}, unitsBefore);
    for (const Read& r : reads)
        ASSERT_EQ(r.expected, m.related(r.source, r.resultClass)) << "before the restart: " << r.what;

    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    for (const Read& r : reads)
        EXPECT_EQ(r.expected, m.related(r.source, r.resultClass)) << "after the restart: " << r.what;
    EXPECT_EQ(unitsBefore, units());
    EXPECT_EQ(instancesBefore, instances());

    const Reply deleted = m.deleteView(service, view);
    ASSERT_EQ(JOB_STARTED, answer(deleted)) << deleted.body;
    for (const Read& r : afterViewDeletion(service, h, {}, namedAll({h.deviceGroup})))
        EXPECT_EQ(r.expected, m.related(r.source, r.resultClass)) << "after the view's deletion: " << r.what;
    EXPECT_EQ(notFound(view), m.relatedError(view));

    // The deletions are kept too: nothing comes back with the next start.
    for (const std::string& group : {h.deviceGroup, h.targetGroup, h.initiatorGroup}) {
        const Reply r = m.deleteGroup(service, group);
        EXPECT_EQ(JOB_STARTED, answer(r)) << group << r.body;
    }
    const std::vector<Read> gone = {
        {"views of the service", service, "Corv_LunMaskingView", {}},
        {"device groups of the service", service, "QX_DeviceMaskingGroup", {}},
        {"device groups of the volume", h.volume, "QX_DeviceMaskingGroup", {}},
        {"initiator groups of the hardware id", h.hardwareId, "QX_InitiatorMaskingGroup", {}},
    };
    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    for (const Read& r : gone)
        EXPECT_EQ(r.expected, m.related(r.source, r.resultClass)) << "after the second restart: " << r.what;
    for (const std::string& one : {view, h.deviceGroup, h.targetGroup, h.initiatorGroup})
        EXPECT_EQ(notFound(one), m.relatedError(one)) << "after the second restart";
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop());
}

// A forced failure through SetFailOnDemand, in a mode that shows both
// families ("+" separator): each of the two counted calls answers the
// error the method raises and leaves nothing of its work, and the next
// call succeeds.
TEST(SimArrayMaskingFailOnDemand, EachCountedCallFailsAndLeavesNothing)
{
    Options options = quick();
    options.conf.push_back({"VERSION", "76"});
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Masking m(run, "+");
    const std::string corvanta = m.controllerService();
    const std::string farlight = m.only("Farl_ControllerConfigurationService");
    ASSERT_FALSE(corvanta.empty() || farlight.empty()) << run.diagnostics();
    std::string failure;
    const Host h = host(m, "hostF", "10000000C9A1B207", failure);
    ASSERT_EQ("", failure) << run.diagnostics();
    // Groups for the deletions.
    std::vector<std::string> doomed;
    for (const char* name : {"gone1", "gone2", "gone3"})
        doomed.push_back(m.group(corvanta, GroupKind::Device, name, {h.volume}, failure));
    ASSERT_EQ("", failure) << run.diagnostics();

    const auto deviceGroups = [&] { return m.related(corvanta, "QX_DeviceMaskingGroup"); };
    // Of the three calls, the third's work alone.
    const auto names = [&](const std::string& prefix) { return std::vector<std::string>{prefix + "3"}; };
    struct Case {
        const char* method;
        std::string service;
        std::string failed;  // the error's status and text before its detail
        std::string family;
        std::string detail;              // "<i>" stands for the call's number
        std::function<Reply(int)> call;  // the i-th call (1 to 3)
        std::string succeeded;           // the third call's answer()
        std::function<std::vector<std::string>()> listing;
        // The listing after the three calls, from the one before.
        std::function<std::vector<std::string>(const std::vector<std::string>&)> expected;
    };
    const std::string general = "1 A general error occurred that is not covered by a more specific error code.";
    const std::vector<Case> cases = {
        {"CreateGroup", corvanta, "6 The requested object cannot be found.",
         "NOT_FOUND", "ERROR Create Group failed , CreateGroup \n",
         [&](int i) { return m.createGroup(corvanta, GroupKind::Device, "made" + std::to_string(i), {h.volume}); },
         "0 MaskingGroup=QX_DeviceMaskingGroup",
         deviceGroups,
         [&](const std::vector<std::string>& before) {
             std::vector<std::string> expected;
             for (const std::string& n : names("made"))
                 expected.push_back("QX_DeviceMaskingGroup.InstanceID=" + m.system() + "+" + n);
             return plus(expected, before);
         }},
        // A port group's forced failure comes once it is stored, before its
        // ports are joined to it: it is taken back all the same.
        {"CreateGroup_PG", corvanta, "6 The requested object cannot be found.",
         "NOT_FOUND", "ERROR Create Group failed , CreateGroup_PG = ports<i>\n",
         [&](int i) { return m.createGroup(corvanta, GroupKind::Target, "ports" + std::to_string(i), h.ports); },
         "0 MaskingGroup=QX_TargetMaskingGroup",
         [&] {
             std::vector<std::string> out;
             for (const char* n : {"ports3", "ports2", "ports1"}) {
                 const std::string group = tirsae2e::instanceName("QX_TargetMaskingGroup",
                                                                  {{"InstanceID", m.system() + "+" + n}});
                 const std::string found = m.relatedError(group);
                 out.push_back(std::string(n) + ": " + (found == "0" ? std::to_string(m.related(group, "Corv_FCSCSIProtocolEndpoint").size()) + " ports"
                                                        : found == notFound(group) ? "not found" : found));
             }
             return out;
         },
         [&](const std::vector<std::string>&) {
             return std::vector<std::string>{"ports3: 2 ports", "ports2: not found", "ports1: not found"};
         }},
        {"CreateMaskingView", corvanta, general, "FAILED",
         "ERROR  Fail on Demand CreateMaskingView\n",
         [&](int i) { return m.createView(corvanta, "view" + std::to_string(i), h.deviceGroup, h.targetGroup, h.initiatorGroup); },
         JOB_STARTED, [&] { return m.related(corvanta, "Corv_LunMaskingView"); },
         [&](const std::vector<std::string>& before) {
             std::vector<std::string> expected;
             for (const std::string& n : names("view"))
                 expected.push_back(named(m.viewOf(n)));
             return plus(expected, before);
         }},
        {"ExposePaths", farlight, general, "FAILED", "ERROR  Fail on Demand ExposePaths\n",
         [&](int i) {
             return m.invoke(farlight, "ExposePaths", param("VantorElementName", "string", "paths" + std::to_string(i)));
         },
         "4096 ProtocolControllers=[Farl_LunMaskingSCSIProtocolController]",
         [&] { return m.related(farlight, "Farl_LunMaskingSCSIProtocolController"); },
         [&](const std::vector<std::string>& before) {
             std::vector<std::string> expected;
             for (const std::string& n : names("paths"))
                 expected.push_back("Farl_LunMaskingSCSIProtocolController.CreationClassName="
                                    "Farl_LunMaskingSCSIProtocolController,DeviceID=" +
                                    n + ",SystemCreationClassName=Farl_StorageSystem,SystemName=" +
                                    key(farlight, "SystemName"));
             return plus(expected, before);
         }},
        {"DeleteGroup", corvanta, general, "FAILED", "ERROR  Fail on Demand DeleteGroup\n",
         [&](int i) { return m.deleteGroup(corvanta, doomed[static_cast<size_t>(i - 1)]); }, JOB_STARTED, deviceGroups,
         [&](const std::vector<std::string>& before) {
             std::vector<std::string> left = before;
             left.erase(std::remove(left.begin(), left.end(), named(doomed[2])), left.end());
             return left;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const std::vector<std::string> expected = c.expected(c.listing());
        const Reply set = m.invoke(c.service, "SetFailOnDemand",
                                   param("MethodName", "string", c.method) + param("Count", "uint16", "2"));
        ASSERT_EQ("0 0", error(set) + " " + returnValue(set)) << set.body;
        for (int i = 1; i <= 2; ++i) {
            const Reply r = c.call(i);
            // The detail without the line end the array's text ends in.
            std::string detail = tirsae2e::replaceAll(c.detail, "<i>", std::to_string(i));
            while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' '))
                detail.pop_back();
            const std::string wanted =
                c.failed + " (" + (c.family == std::string("NOT_FOUND") ? "Not found: " : "") + detail + ")";
            EXPECT_EQ(wanted, error(r)) << "call " << i;
        }
        const Reply next = c.call(3);
        EXPECT_EQ(c.succeeded, answer(next)) << next.body;
        EXPECT_EQ(expected, c.listing());
    }
    EXPECT_EQ("", danglingEnds(run));
}

}  // namespace
