// Bad input to every masking, path, hardware-identifier, composite, pool,
// setting and tier-policy handler of the shipped array, called through the
// instance's method dispatch as a client calls them: inputs absent, empty
// arrays, references of the wrong class, a text where a number belongs and
// hardware identifiers shorter than 16 characters. Each case checks the
// whole answer and every change to the session's instance map, lists, job
// map, key-property map and to the properties of each instance the call
// was given: a bad call changes only what its row names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "BadInputSupport.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

using namespace methodargs;
using namespace badinput;

// The shipped array in the "+" mode with no simulated waits: a volume in
// a device group, a port group, an initiator group of a registered
// hardware identifier, a view over the three, and a Farlight controller,
// each made by the handlers themselves.
class BadInput : public ::testing::Test {
public:
    BadInput() : sim("76", "MaskingBadInputTest", true, {}, shippedFiles())
    {
        saved[0] = xr::Session::corvExportDelay;
        saved[1] = xr::Session::corvUnExportDelay;
        saved[2] = xr::Session::farlExportDelay;
        saved[3] = xr::Session::farlUnExportDelay;
        xr::Session::corvExportDelay = xr::Session::corvUnExportDelay = 0;
        xr::Session::farlExportDelay = xr::Session::farlUnExportDelay = 0;

        corvCcs = first(":Corv_ControllerConfigurationService%");
        farlCcs = first(":Farl_ControllerConfigurationService%");
        corvHids = first(":Corv_StorageHardwareIDManagementService%");
        farlHids = first(":Farl_StorageHardwareIDManagementService%");
        composition = first(":Corv_ElementCompositionService%");
        scs = first(":Corv_StorageConfigurationService%");
        pool = first(":Corv_VirtualProvisioningPool%InstanceID=CORVANTA+000290017351+TP+TP00001");
        capabilities = first(":Corv_StoragePoolCapabilities%InstanceID=CORVANTA+000290017351+TP+TP00001");
        tierService = first(":Corv_TierPolicyService%");
        rule = first(":Corv_TierPolicyRule%");
        registration = first(":Corv_SystemRegistrationService%");
        replication = first(":Corv_ReplicationService%");
        volume = first(":Corv_StorageVolume%");
        port = first(":Corv_FCSCSIProtocolEndpoint%");
        farlVolume = first(":Farl_StorageVolume%");

        tapi::ParameterSet hid = parameters(corvHids, "CreateStorageHardwareID",
                                            {{"StorageID", text("10000000C9000001")},
                                             {"VantorNodeID", text("20000000C9000001")}});
        expectCode(0, call(corvHids, "CreateStorageHardwareID", hid), "setup hardware id");
        hardwareId = first(":QX_StorageHardwareID%InstanceID=W+20000000C9000001");
        deviceGroup = makeGroup("DG", 4, {volume});
        portGroup = makeGroup("PG", 3, {port});
        initiatorGroup = makeGroup("IG", 2, {hardwareId});
        tapi::ParameterSet mv = parameters(
            corvCcs, "CreateMaskingView",
            {{"ElementName", text("MV")}, {"DeviceMaskingGroup", refs({deviceGroup})},
             {"TargetMaskingGroup", refs({portGroup})},
             {"InitiatorMaskingGroup", refs({initiatorGroup})}});
        expectCode(4096, call(corvCcs, "CreateMaskingView", mv), "setup view");
        view = first(":Corv_LunMaskingView%");
        const std::string lu = property(farlVolume, "DeviceID");
        tapi::ParameterSet pc = parameters(
            farlCcs, "ExposePaths",
            {{"LUNames", strings({lu})}, {"VantorElementName", text("PC")}});
        expectCode(4096, call(farlCcs, "ExposePaths", pc), "setup controller");
        controller = first(":Farl_LunMaskingSCSIProtocolController%");
    }
    ~BadInput() override
    {
        xr::Session::corvExportDelay = saved[0];
        xr::Session::corvUnExportDelay = saved[1];
        xr::Session::farlExportDelay = saved[2];
        xr::Session::farlUnExportDelay = saved[3];
    }

    static void expectCode(int32_t expected, int32_t answered, const std::string& what)
    {
        EXPECT_EQ(expected, answered) << what;
    }
    static std::string property(const tapi::InstanceRef& r, const std::string& name)
    {
        return r->getProperty(name).getValue().toString();
    }
    tapi::InstanceRef first(const std::string& fragment) { return sim.first(fragment); }
    tapi::InstanceRef makeGroup(const std::string& name, uint16_t type, const Refs& members)
    {
        tapi::ParameterSet set = parameters(
            corvCcs, "CreateGroup",
            {{"GroupName", text(name)}, {"Type", u16(type)}, {"Members", refs(members)}});
        expectCode(0, call(corvCcs, "CreateGroup", set), "setup group " + name);
        const tapi::Parameter* out = set.find("MaskingGroup");
        if (out == nullptr)
            throw std::runtime_error("no group " + name);
        return out->getValue().getReference();
    }
    // The arguments bound to the definitions of the method of the
    // instance's class, as the server binds a client's; a value of another
    // type keeps the definition's name and type.
    tapi::ParameterSet parameters(const tapi::InstanceRef& on, const std::string& method,
                                  const Args& args)
    {
        return bound(on->getClass().getMethod(method, false), args);
    }
    int32_t call(const tapi::InstanceRef& on, const std::string& method, tapi::ParameterSet& set)
    {
        return on->invokeMethod(method, set).getSint32();
    }
    // A hardware identifier of a short id, registered as CreateStorageHardwareID leaves one.
    tapi::InstanceRef shortHardwareId()
    {
        return sim.add("QX_StorageHardwareID", {{"InstanceID", "W+ABC"}}, {{"StorageID", "ABC"}});
    }
    AssocSession sim;
    int64_t saved[4] = {};
    tapi::InstanceRef corvCcs, farlCcs, corvHids, farlHids, composition, scs, pool, capabilities,
        tierService, rule, registration, replication, volume, port, farlVolume, hardwareId,
        deviceGroup, portGroup, initiatorGroup, view, controller;
};

struct Case {
    const char* name;
    // The instance called, the method, the arguments, from the fixture.
    std::function<tapi::InstanceRef(BadInput&)> on;
    const char* method;
    std::function<Args(BadInput&)> args;
    const char* answer;
    Names changed;
};

}  // namespace

namespace {

typedef tapi::InstanceRef BadInput::*Target;

// Runs each case on the fixture in turn: the whole answer, then every
// change the call made, against the row.
void runCases(BadInput& t, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tapi::InstanceRef on = c.on(t);
        const Args args = c.args(t);
        tapi::ParameterSet set = t.parameters(on, c.method, args);
        Refs watched{on};
        std::set<std::string> inputs;
        for (const Arg& a : args) {
            inputs.insert(a.name);
            if (a.value.isNull())
                continue;
            const tapi::Type::TypeE type = a.value.getType().getType();
            if (type == tapi::Type::TYPE_REFERENCE)
                watched.push_back(a.value.getReference());
            else if (type == tapi::Type::TYPE_REFERENCE_ARRAY)
                for (const tapi::InstanceRef& r : a.value.getReferenceArray())
                    watched.push_back(r);
        }
        const State before = stateOf(t.sim.session(), watched);
        const std::string answer =
            answerOf([&] { return on->invokeMethod(c.method, set); }, set, inputs);
        const State after = stateOf(t.sim.session(), watched);
        EXPECT_EQ(std::string(c.answer), answer) << c.name;
        EXPECT_EQ(c.changed, changes(before, after)) << c.name;
        // Taken and given back at once: a lock left held would hang here.
        xr::Instance::mutex30->acquire();
        xr::Instance::mutex30->release();
        xr::Instance::mutex50->acquire();
        xr::Instance::mutex50->release();
    }
}

std::function<tapi::InstanceRef(BadInput&)> at(Target target)
{
    return [target](BadInput& t) { return t.*target; };
}

Args none(BadInput&) { return Args(); }

tapi::Value emptyRefs() { return refs({}); }
tapi::Value emptyStrings() { return strings({}); }

}  // namespace

// ---- groups and their members

class GroupInput : public BadInput {};

TEST_F(GroupInput, EveryGroupHandlerAnswersBadInputWithItsCodeAndChangesOnlyItsRow)
{
    const std::vector<Case> cases = {
        {"CreateGroup without inputs", at(&BadInput::corvCcs), "CreateGroup", none, "5",
         {}},
        {"CreateGroup with a text Type", at(&BadInput::corvCcs), "CreateGroup",
         [](BadInput&) { return Args{{"GroupName", text("X1")}, {"Type", text("4")}}; }, "5",
         {}},
        {"CreateGroup of an unknown kind", at(&BadInput::corvCcs), "CreateGroup",
         [](BadInput&) { return Args{{"GroupName", text("X2")}, {"Type", u16(9)}}; }, "5",
         {}},
        {"CreateGroup with empty Members", at(&BadInput::corvCcs), "CreateGroup",
         [](BadInput&) {
             return Args{{"GroupName", text("X3")}, {"Type", u16(4)}, {"Members", emptyRefs()}};
         },
         "0 +MaskingGroup",
         {"+instance QX_DeviceMaskingGroup%InstanceID=$CORV+X3",
          "list $CORV-groups [QX_DeviceMaskingGroup%InstanceID=$CORV+X3, QX_DeviceMaskingGroup%InstanceID=$CORV+DG]"}},
        {"CreateGroup of a device group with a port", at(&BadInput::corvCcs), "CreateGroup",
         [](BadInput& t) {
             return Args{{"GroupName", text("X4")}, {"Type", u16(4)}, {"Members", refs({t.port})}};
         },
         "0 +MaskingGroup",
         {"+instance QX_DeviceMaskingGroup%InstanceID=$CORV+X4",
          "list $CORV-groups [QX_DeviceMaskingGroup%InstanceID=$CORV+X4, QX_DeviceMaskingGroup%InstanceID=$CORV+X3, QX_DeviceMaskingGroup%InstanceID=$CORV+DG]"}},
        {"CreateGroup of an initiator group with a short hardware id", at(&BadInput::corvCcs),
         "CreateGroup",
         [](BadInput& t) {
             return Args{{"GroupName", text("X5")},
                         {"Type", u16(2)},
                         {"Members", refs({t.shortHardwareId()})}};
         },
         "0 +MaskingGroup",
         {"+instance QX_InitiatorMaskingGroup%InstanceID=$CORV+X5",
          "changed QX_StorageHardwareID%InstanceID=W+ABC IDType=2",
          "keyprops QX_StorageHardwareID%InstanceID=W+ABC",
          "list $CORV+X5-iwwn [QX_StorageHardwareID%InstanceID=W+ABC]",
          "list $CORV-iwwn [QX_StorageHardwareID%InstanceID=W+ABC, QX_StorageHardwareID%InstanceID=W+20000000C900000110000000C9000001]",
          "list W+ABC-wwnToGroup [QX_InitiatorMaskingGroup%InstanceID=$CORV+X5]"}},
        {"CreateGroup with a number for GroupName", at(&BadInput::corvCcs), "CreateGroup",
         [](BadInput&) { return Args{{"GroupName", u16(7)}, {"Type", u16(4)}}; },
         "raised FAILED 0: Implementation error: Missing case for type UINT16.",
         {}},
        {"AddMembers without inputs", at(&BadInput::corvCcs), "AddMembers", none, "4096",
         {"+instance job"}},
        {"AddMembers with empty Members", at(&BadInput::corvCcs), "AddMembers",
         [](BadInput& t) {
             return Args{{"MaskingGroup", ref(t.deviceGroup)}, {"Members", emptyRefs()}};
         },
         "4096 +Job",
         {"+instance job"}},
        {"AddMembers to a volume", at(&BadInput::corvCcs), "AddMembers",
         [](BadInput& t) {
             return Args{{"MaskingGroup", ref(t.volume)}, {"Members", refs({t.port})}};
         },
         "4",
         {}},
        {"AddMembers of a port to a device group", at(&BadInput::corvCcs), "AddMembers",
         [](BadInput& t) {
             return Args{{"MaskingGroup", ref(t.deviceGroup)}, {"Members", refs({t.port})}};
         },
         "4096 +Job",
         {"+instance job"}},
        {"AddMembers of a short hardware id", at(&BadInput::corvCcs), "AddMembers",
         [](BadInput& t) {
             return Args{{"MaskingGroup", ref(t.initiatorGroup)},
                         {"Members", refs({t.shortHardwareId()})}};
         },
         "4096 +Job",
         {"+instance job",
          "changed QX_StorageHardwareID%InstanceID=W+ABC IDType=2",
          "list $CORV+IG-iwwn [QX_StorageHardwareID%InstanceID=W+ABC, QX_StorageHardwareID%InstanceID=W+20000000C900000110000000C9000001]",
          "list W+ABC-wwnToGroup [QX_InitiatorMaskingGroup%InstanceID=$CORV+IG, QX_InitiatorMaskingGroup%InstanceID=$CORV+X5]"}},
        {"RemoveMembers without inputs", at(&BadInput::corvCcs), "RemoveMembers", none, "4096",
         {"+instance job"}},
        {"RemoveMembers with empty Members", at(&BadInput::corvCcs), "RemoveMembers",
         [](BadInput& t) {
             return Args{{"MaskingGroup", ref(t.deviceGroup)}, {"Members", emptyRefs()}};
         },
         "4096 +Job",
         {"+instance job"}},
        {"RemoveMembers from a view", at(&BadInput::corvCcs), "RemoveMembers",
         [](BadInput& t) {
             return Args{{"MaskingGroup", ref(t.view)}, {"Members", refs({t.volume})}};
         },
         "4",
         {}},
        {"VantorMoveMembers without inputs", at(&BadInput::corvCcs), "VantorMoveMembers", none,
         "4096",
         {"+instance job"}},
        {"VantorMoveMembers between a volume and a port", at(&BadInput::corvCcs),
         "VantorMoveMembers",
         [](BadInput& t) {
             return Args{{"SourceMaskingGroup", ref(t.volume)},
                         {"TargetMaskingGroup", ref(t.port)},
                         {"Members", refs({t.volume})}};
         },
         "4",
         {}},
        {"VantorMoveMembers with empty Members", at(&BadInput::corvCcs), "VantorMoveMembers",
         [](BadInput& t) {
             return Args{{"SourceMaskingGroup", ref(t.deviceGroup)},
                         {"TargetMaskingGroup", ref(t.deviceGroup)},
                         {"Members", emptyRefs()}};
         },
         "4096 +Job",
         {"+instance job"}},
        {"DeleteGroup without inputs", at(&BadInput::corvCcs), "DeleteGroup", none, "4096 +Job",
         {"+instance job"}},
        {"DeleteGroup of a volume", at(&BadInput::corvCcs), "DeleteGroup",
         [](BadInput& t) { return Args{{"MaskingGroup", ref(t.volume)}}; }, "4",
         {}},
        {"DeleteGroup of a view", at(&BadInput::corvCcs), "DeleteGroup",
         [](BadInput& t) { return Args{{"MaskingGroup", ref(t.view)}}; }, "4",
         {}},
        {"replication AddMembers without inputs", at(&BadInput::replication), "AddMembers", none,
         "4096",
         {"+instance job"}},
        {"replication AddMembers to a volume", at(&BadInput::replication), "AddMembers",
         [](BadInput& t) {
             return Args{{"ReplicationGroup", ref(t.volume)}, {"Members", refs({t.volume})}};
         },
         "4",
         {}},
    };
    runCases(*this, cases);
}

// ---- masking views

class ViewInput : public BadInput {};

TEST_F(ViewInput, ViewHandlersAnswerBadInputWithTheirCodeAndChangeOnlyTheirRow)
{
    const std::vector<Case> cases = {
        {"CreateMaskingView without inputs", at(&BadInput::corvCcs), "CreateMaskingView", none,
         "5",
         {}},
        {"CreateMaskingView with empty arrays", at(&BadInput::corvCcs), "CreateMaskingView",
         [](BadInput&) {
             return Args{{"ElementName", text("V1")}, {"DeviceMaskingGroup", emptyRefs()},
                         {"TargetMaskingGroup", emptyRefs()},
                         {"InitiatorMaskingGroup", emptyRefs()}};
         },
         "5",
         {}},
        {"CreateMaskingView with a volume for the device group", at(&BadInput::corvCcs),
         "CreateMaskingView",
         [](BadInput& t) {
             return Args{{"ElementName", text("V2")}, {"DeviceMaskingGroup", refs({t.volume})},
                         {"TargetMaskingGroup", refs({t.portGroup})},
                         {"InitiatorMaskingGroup", refs({t.initiatorGroup})}};
         },
         "4",
         {}},
        {"CreateMaskingView with a number for ElementName", at(&BadInput::corvCcs),
         "CreateMaskingView",
         [](BadInput& t) {
             return Args{{"ElementName", u16(3)}, {"DeviceMaskingGroup", refs({t.deviceGroup})},
                         {"TargetMaskingGroup", refs({t.portGroup})},
                         {"InitiatorMaskingGroup", refs({t.initiatorGroup})}};
         },
         "4",
         {}},
        {"DeleteMaskingView without inputs", at(&BadInput::corvCcs), "DeleteMaskingView", none,
         "4096 +Job",
         {"+instance job"}},
        {"DeleteMaskingView of a device group", at(&BadInput::corvCcs), "DeleteMaskingView",
         [](BadInput& t) { return Args{{"ProtocolController", ref(t.deviceGroup)}}; }, "4",
         {}},
        {"DeleteMaskingView of a Farlight controller", at(&BadInput::corvCcs),
         "DeleteMaskingView",
         [](BadInput& t) { return Args{{"ProtocolController", ref(t.controller)}}; }, "4",
         {}},
    };
    runCases(*this, cases);
}

// ---- hardware identifiers

class HardwareIdInput : public BadInput {};

TEST_F(HardwareIdInput, IdentifierHandlersAnswerBadInputWithTheirCodeAndChangeOnlyTheirRow)
{
    const std::vector<Case> cases = {
        {"CreateStorageHardwareID without inputs", at(&BadInput::corvHids),
         "CreateStorageHardwareID", none, "5",
         {}},
        {"CreateStorageHardwareID with a number for StorageID", at(&BadInput::corvHids),
         "CreateStorageHardwareID", [](BadInput&) { return Args{{"StorageID", u16(12)}}; }, "4",
         {}},
        {"CreateStorageHardwareID with a text IDType", at(&BadInput::corvHids),
         "CreateStorageHardwareID",
         [](BadInput&) {
             return Args{{"StorageID", text("10000000C9000009")}, {"IDType", text("2")}};
         },
         "4",
         {}},
        {"CreateStorageHardwareID of a short id", at(&BadInput::corvHids),
         "CreateStorageHardwareID",
         [](BadInput&) { return Args{{"StorageID", text("ABC")}, {"VantorNodeID", text("N")}}; },
         "5",
         {}},
        {"DeleteStorageHardwareID without inputs", at(&BadInput::corvHids),
         "DeleteStorageHardwareID", none, "5",
         {}},
        {"DeleteStorageHardwareID of a volume", at(&BadInput::corvHids), "DeleteStorageHardwareID",
         [](BadInput& t) { return Args{{"HardwareID", ref(t.volume)}}; }, "4",
         {}},
        {"VantorManuallyRegisterHostInitiators without inputs", at(&BadInput::farlHids),
         "VantorManuallyRegisterHostInitiators", none, "5",
         {}},
        {"VantorManuallyRegisterHostInitiators without node ids", at(&BadInput::farlHids),
         "VantorManuallyRegisterHostInitiators",
         [](BadInput&) { return Args{{"UnRegisteredStorageIDs", strings({"10000000C9000002"})}}; },
         "5",
         {}},
        {"VantorManuallyRegisterHostInitiators with empty arrays", at(&BadInput::farlHids),
         "VantorManuallyRegisterHostInitiators",
         [](BadInput&) {
             return Args{{"UnRegisteredStorageIDs", emptyStrings()},
                         {"UnRegisteredNodeIDs", emptyStrings()}};
         },
         "0",
         {}},
        {"VantorManuallyRegisterHostInitiators with a short id", at(&BadInput::farlHids),
         "VantorManuallyRegisterHostInitiators",
         [](BadInput&) {
             return Args{{"UnRegisteredStorageIDs", strings({"ABC"})},
                         {"UnRegisteredNodeIDs", strings({"M"})}};
         },
         "0",
         {"+instance QX_StorageHardwareID%InstanceID=W+MABC",
          "+instance VANTOR_Privilege%InstanceID=C+$FARL+W+MABC+430ecfb0d106e411982eb1c3dea5ea5f",
          "jobmap QX_StorageHardwareID%InstanceID=W+MABC = VANTOR_Privilege%InstanceID=C+$FARL+W+MABC+430ecfb0d106e411982eb1c3dea5ea5f",
          "keyprops QX_StorageHardwareID%InstanceID=W+MABC",
          "keyprops VANTOR_Privilege%InstanceID=C+$FARL+W+MABC+430ecfb0d106e411982eb1c3dea5ea5f",
          "list $FARL-farlPrivs [VANTOR_Privilege%InstanceID=C+$FARL+W+MABC+430ecfb0d106e411982eb1c3dea5ea5f]",
          "list $FARL-hids [QX_StorageHardwareID%InstanceID=W+MABC]"}},
        {"VantorManuallyRegisterHostInitiators with a volume for an endpoint",
         at(&BadInput::farlHids), "VantorManuallyRegisterHostInitiators",
         [](BadInput& t) {
             return Args{{"UnRegisteredStorageIDs", strings({"10000000C9000003"})},
                         {"UnRegisteredNodeIDs", strings({"20000000C9000003"})},
                         {"TargetEndpoints", refs({t.volume})}};
         },
         "4",
         {}},
        {"VantorManuallyRegisterHostInitiators with a number for Hostname",
         at(&BadInput::farlHids), "VantorManuallyRegisterHostInitiators",
         [](BadInput&) {
             return Args{{"UnRegisteredStorageIDs", strings({"10000000C9000004"})},
                         {"UnRegisteredNodeIDs", strings({"20000000C9000004"})},
                         {"Hostname", u16(1)}};
         },
         "4",
         {}},
    };
    runCases(*this, cases);
}

// ---- Farlight paths

class PathInput : public BadInput {};

TEST_F(PathInput, PathHandlersAnswerBadInputWithTheirCodeAndChangeOnlyTheirRow)
{
    const std::vector<Case> cases = {
        {"ExposePaths without inputs", at(&BadInput::farlCcs), "ExposePaths", none, "4096 +ProtocolControllers",
         {"+instance Farl_LunMaskingSCSIProtocolController%CreationClassName=Farl_LunMaskingSCSIProtocolController%DeviceID=%SystemCreationClassName=Farl_StorageSystem%SystemName=$FARL",
          "list $FARL-view [Farl_LunMaskingSCSIProtocolController%CreationClassName=Farl_LunMaskingSCSIProtocolController%DeviceID=%SystemCreationClassName=Farl_StorageSystem%SystemName=$FARL, Farl_LunMaskingSCSIProtocolController%CreationClassName=Farl_LunMaskingSCSIProtocolController%DeviceID=PC%SystemCreationClassName=Farl_StorageSystem%SystemName=$FARL]",
          "list -group [Farl_LunMaskingSCSIProtocolController%CreationClassName=Farl_LunMaskingSCSIProtocolController%DeviceID=%SystemCreationClassName=Farl_StorageSystem%SystemName=$FARL]"}},
        {"ExposePaths with empty ProtocolControllers", at(&BadInput::farlCcs), "ExposePaths",
         [](BadInput&) {
             return Args{{"LUNames", strings({"000100"})}, {"ProtocolControllers", emptyRefs()}};
         },
         "5",
         {}},
        {"ExposePaths to a volume", at(&BadInput::farlCcs), "ExposePaths",
         [](BadInput& t) {
             return Args{{"LUNames", strings({"000100"})},
                         {"ProtocolControllers", refs({t.farlVolume})}};
         },
         "raised INVALID_PARAMETER 0: ProtocolControllers is no Farl_LunMaskingSCSIProtocolController: root/vantor:Farl_StorageVolume%CreationClassName=Farl_StorageVolume%DeviceID=000100%SystemCreationClassName=Farl_StorageSystem%SystemName=Farlight+7041385209",
         {}},
        {"ExposePaths of a short initiator id", at(&BadInput::farlCcs), "ExposePaths",
         [](BadInput& t) {
             return Args{{"InitiatorPortIDs", strings({"ABC"})},
                         {"ProtocolControllers", refs({t.controller})}};
         },
         "4096",
         {}},
        {"ExposePaths with a number for VantorElementName", at(&BadInput::farlCcs),
         "ExposePaths",
         [](BadInput&) {
             return Args{{"LUNames", strings({"000100"})}, {"VantorElementName", u16(5)}};
         },
         "raised FAILED 0: Implementation error: Missing case for type UINT16.",
         {}},
        {"HidePaths without inputs", at(&BadInput::farlCcs), "HidePaths", none, "5",
         {}},
        {"HidePaths with empty ProtocolControllers", at(&BadInput::farlCcs), "HidePaths",
         [](BadInput&) {
             return Args{{"LUNames", strings({"000100"})}, {"ProtocolControllers", emptyRefs()}};
         },
         "5",
         {}},
        {"HidePaths of a view", at(&BadInput::farlCcs), "HidePaths",
         [](BadInput& t) {
             return Args{{"LUNames", strings({"000100"})}, {"ProtocolControllers", refs({t.view})}};
         },
         "4",
         {}},
        {"HidePaths with empty LUNames", at(&BadInput::farlCcs), "HidePaths",
         [](BadInput& t) {
             return Args{{"LUNames", emptyStrings()}, {"ProtocolControllers", refs({t.controller})}};
         },
         "4096 +Job",
         {"+instance job"}},
        {"DeleteProtocolController without inputs", at(&BadInput::farlCcs),
         "DeleteProtocolController", none, "4096 +Job",
         {"+instance job"}},
        {"DeleteProtocolController of a view: no job", at(&BadInput::farlCcs), "DeleteProtocolController",
         [](BadInput& t) { return Args{{"ProtocolController", ref(t.view)}}; }, "4",
         {}},
    };
    runCases(*this, cases);
}

// ---- composite elements, pools and settings

class PoolInput : public BadInput {};

TEST_F(PoolInput, PoolHandlersAnswerBadInputWithTheirCodeAndChangeOnlyTheirRow)
{
    const std::vector<Case> cases = {
        {"CreateOrModifyCompositeElement without inputs", at(&BadInput::composition),
         "CreateOrModifyCompositeElement", none, "4096 +Job",
         {"+instance job"}},
        {"CreateOrModifyCompositeElement with a text Size", at(&BadInput::composition),
         "CreateOrModifyCompositeElement", [](BadInput&) { return Args{{"Size", text("10")}}; },
         "4",
         {}},
        {"CreateOrModifyCompositeElement with empty arrays", at(&BadInput::composition),
         "CreateOrModifyCompositeElement",
         [](BadInput&) {
             return Args{{"InElements", emptyRefs()}, {"VantorInPools", emptyRefs()}};
         },
         "4096 +Job",
         {"+instance job"}},
        {"CreateOrModifyCompositeElement with a port for a pool", at(&BadInput::composition),
         "CreateOrModifyCompositeElement",
         [](BadInput& t) { return Args{{"VantorInPools", refs({t.port})}}; }, "4096 +Job",
         {"+instance job"}},
        {"GetCompositeElements without inputs", at(&BadInput::composition),
         "GetCompositeElements", none, "0 +OutElements",
         {}},
        {"GetCompositeElements of a pool", at(&BadInput::composition), "GetCompositeElements",
         [](BadInput& t) { return Args{{"TheElement", ref(t.pool)}}; }, "0 +OutElements",
         {}},
        {"VantorGetStoragePoolConstituentElements without inputs", at(&BadInput::scs),
         "VantorGetStoragePoolConstituentElements", none, "0",
         {}},
        {"VantorGetStoragePoolConstituentElements of a volume", at(&BadInput::scs),
         "VantorGetStoragePoolConstituentElements",
         // No volume is allocated from a volume.
         [](BadInput& t) { return Args{{"Pool", ref(t.volume)}, {"ElementType", u16(2)}}; }, "0",
         {}},
        {"VantorGetStoragePoolConstituentElements with a text ElementType", at(&BadInput::scs),
         "VantorGetStoragePoolConstituentElements",
         [](BadInput& t) { return Args{{"Pool", ref(t.pool)}, {"ElementType", text("2")}}; },
         "raised 13 0: Attempt to convert a value to an incompatible type: STRING ==> UINT16.",
         {}},
        {"GetSupportedSizeRange without inputs", at(&BadInput::pool), "GetSupportedSizeRange",
         none, "0 +MinimumVolumeSize +MaximumVolumeSize +VolumeSizeDivisor",
         {}},
        {"GetSupportedSizeRange with a text ElementType", at(&BadInput::pool),
         "GetSupportedSizeRange", [](BadInput&) { return Args{{"ElementType", text("2")}}; },
         "0 +MinimumVolumeSize +MaximumVolumeSize +VolumeSizeDivisor",
         {}},
        {"GetAvailableExtents without inputs", at(&BadInput::pool), "GetAvailableExtents", none,
         "0",
         {}},
        {"GetAvailableExtents with a text Goal", at(&BadInput::pool), "GetAvailableExtents",
         [](BadInput&) { return Args{{"Goal", text("x")}}; }, "raised 13 0: Attempt to convert a value to an incompatible type: STRING ==> REFERENCE.",
         {}},
        {"GetAvailableExtents for a volume", at(&BadInput::pool), "GetAvailableExtents",
         [](BadInput& t) { return Args{{"Goal", ref(t.volume)}}; }, "0",
         {}},
        {"CreateSetting without inputs", at(&BadInput::capabilities), "CreateSetting", none, "0 +NewSetting",
         {"+instance Corv_StoragePoolSetting%InstanceID=$CORV+D+T+<time>+TP+TP00001"}},
        {"CreateSetting with a text SettingType", at(&BadInput::capabilities), "CreateSetting",
         [](BadInput&) { return Args{{"SettingType", text("2")}}; }, "0 +NewSetting",
         {"+instance Corv_StoragePoolSetting%InstanceID=$CORV+D+T+<time>+TP+TP00001"}},
    };
    runCases(*this, cases);
}

// ---- tier policies, the Rewindor flag and system refresh

class PolicyInput : public BadInput {};

TEST_F(PolicyInput, PolicyHandlersAnswerBadInputWithTheirCodeAndChangeOnlyTheirRow)
{
    const std::vector<Case> cases = {
        {"ModifyStorageTierPolicyRule without inputs", at(&BadInput::tierService),
         "ModifyStorageTierPolicyRule", none, "0",
         {}},
        {"ModifyStorageTierPolicyRule with empty InElements", at(&BadInput::tierService),
         "ModifyStorageTierPolicyRule",
         [](BadInput& t) {
             return Args{{"PolicyRule", ref(t.rule)}, {"Operation", u16(2)},
                         {"InElements", emptyRefs()}};
         },
         "0",
         {}},
        {"ModifyStorageTierPolicyRule with a volume for the rule", at(&BadInput::tierService),
         "ModifyStorageTierPolicyRule",
         [](BadInput& t) {
             return Args{{"PolicyRule", ref(t.volume)}, {"Operation", u16(2)},
                         {"InElements", refs({t.deviceGroup})}};
         },
         "4",
         {}},
        {"ModifyStorageTierPolicyRule with a text Operation", at(&BadInput::tierService),
         "ModifyStorageTierPolicyRule",
         [](BadInput& t) {
             return Args{{"PolicyRule", ref(t.rule)}, {"Operation", text("2")},
                         {"InElements", refs({t.deviceGroup})}};
         },
         "4",
         {}},
        {"VantorSetUnsetRewindor without inputs", at(&BadInput::scs), "VantorSetUnsetRewindor",
         none, "0 +Job",
         {"+instance job"}},
        {"VantorSetUnsetRewindor with a text Operation", at(&BadInput::scs),
         "VantorSetUnsetRewindor",
         [](BadInput& t) {
             return Args{{"Operation", text("1")}, {"TheElements", refs({t.volume})}};
         },
         "raised 13 0: Attempt to convert a value to an incompatible type: STRING ==> UINT16.",
         {}},
        {"VantorSetUnsetRewindor with empty TheElements", at(&BadInput::scs),
         "VantorSetUnsetRewindor",
         [](BadInput&) { return Args{{"Operation", u16(1)}, {"TheElements", emptyRefs()}}; },
         "0 +Job",
         {"+instance job"}},
        {"VantorSetUnsetRewindor of a pool", at(&BadInput::scs), "VantorSetUnsetRewindor",
         [](BadInput& t) { return Args{{"Operation", u16(1)}, {"TheElements", refs({t.pool})}}; },
         "raised NOT_FOUND 0: Property \"DeviceID\" not found.",
         {}},
        {"VantorRefreshSystem without inputs", at(&BadInput::registration),
         "VantorRefreshSystem", none, "4096 +Job",
         {"+instance job"}},
    };
    runCases(*this, cases);
}
