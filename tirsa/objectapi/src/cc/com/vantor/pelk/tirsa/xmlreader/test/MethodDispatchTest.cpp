// The extrinsic-method dispatcher over the shipped class definitions: the
// table against the methods the arrays answer, group matching by class
// kind, names in any case, every group tested with the last value kept,
// the statistics lock, and the real dispatch on simulated instances.
#include <future>
#include <map>
#include <string>
#include <vector>

#include "Instance/MethodTable.h"
#include "MethodTestSupport.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "support/ExpectFailure.h"
#include "support/LogCapture.h"

namespace {

using namespace methodtest;
typedef std::vector<std::string> Strings;

MethodSession& shared()
{
    static MethodSession* s = new MethodSession("MethodDispatchTest");
    return *s;
}

// group class, then "method=handler" in order.
typedef std::vector<std::pair<std::string, Strings>> TableText;

TEST(MethodTable, GroupsAndRowsInTestOrder)
{
    const TableText expected = {
        {"CIM_BlockStatisticsService",
         {"GetStatisticsCollection=invokeMethodGetStatisticsCollection",
          "CreateManifestCollection=invokeMethodCreateManifestCollection",
          "AddOrModifyManifest=invokeMethodAddOrModifyManifest",
          "RemoveManifests=invokeMethodRemoveManifests"}},
        {"CIM_StoragePool",
         {"GetAvailableExtents=invokeMethodGetAvailableExtents",
          "GetSupportedSizeRange=invokeMethodGetSupportedSizeRange"}},
        {"CIM_ReplicationServiceCapabilities",
         {"GetDefaultReplicationSettingData=invokeMethodGetDefaultReplicationSettingData",
          "GetSupportedOperations=invokeMethodGetSupportedOperations"}},
        {"Corv_ReplicationServiceCapabilities",
         {"GetSupportedOperations=invokeMethodGetSupportedOperations"}},
        {"CIM_ReplicationService",
         {"GetReplicationRelationshipInstances=invokeMethodGetReplicationRelationshipInstances",
          "CreateGroupReplicaFromElementSynchronizations="
          "invokeMethodCreateGroupReplicaFromElementSynchronizations",
          "CreateElementReplica=invokeMethodCreateElementReplica",
          "CreateListReplica=invokeMethodCreateListReplica",
          "GetReplicationRelationships=invokeMethodGetReplicationRelationships",
          "CreateGroup=invokeMethodCreateLomarGroup", "DeleteGroup=invokeMethodDeleteLomarGroup",
          "CreateGroupReplica=invokeMethodCreateGroupReplica",
          "AddMembers=invokeMethodAddMembers", "RemoveMembers=invokeMethodLomarRemoveMembers",
          "ModifyReplicaSynchronization=invokeMethodModifyReplicaSynchronization",
          "ModifyListSynchronization=invokeMethodModifyListSynchronization",
          "ModifySettingsDefineState=invokeMethodModifySettingsDefineState",
          "CreateSynchronizationAspect=invokeMethodCreateSynchronizationAspect"}},
        {"Farl_ControllerConfigurationService",
         {"AddMembers=invokeMethodAddMembers", "RemoveMembers=invokeMethodRemoveMembers",
          "ExposePaths=invokeMethodExposePaths", "HidePaths=invokeMethodHidePaths",
          "DeleteProtocolController=invokeMethodDeleteProtocolController"}},
        {"Corv_ElementCompositionService",
         {"CreateOrModifyCompositeElement=invokeMethodCreateOrModifyCompositeElement",
          "GetCompositeElements=invokeMethodGetCompositeElements"}},
        {"Corv_ControllerConfigurationService",
         {"AddMembers=invokeMethodAddMembers", "CreateGroup=invokeMethodCreateGroup",
          "DeleteGroup=invokeMethodDeleteGroup", "CreateMaskingView=invokeMethodCreateMaskingView",
          "DeleteMaskingView=invokeMethodDeleteMaskingView",
          "VantorMoveMembers=invokeMethodVantorMoveMembers",
          "RemoveMembers=invokeMethodRemoveMembers"}},
        {"VANTOR_StorageConfigurationService",
         {"VantorGetStoragePoolConstituentElements="
          "invokeMethodVantorGetStoragePoolConstituentElements",
          "VantorSetUnsetRewindor=invokeMethodVantorSetUnsetRewindor",
          "VantorCreateMultipleTypeElementsFromStoragePool="
          "invokeMethodVantorCreateMultipleTypeElementsFromStoragePool",
          "CreateOrModifyElementFromStoragePool=invokeMethodCreateOrModifyElementFromStoragePool",
          "VantorReturnToStoragePool=invokeMethodVantorReturnToStoragePool",
          "ReturnToStoragePool=invokeMethodReturnToStoragePool",
          "ReturnElementsToStoragePool=invokeMethodReturnToStoragePool",
          "VantorBindElement=invokeMethodVantorBindElement"}},
        {"VANTOR_TierPolicyService",
         {"ModifyStorageTierPolicyRule=invokeMethodModifyStorageTierPolicyRule"}},
        {"VANTOR_SystemRegistrationService", {"VantorRefreshSystem=invokeMethodVantorRefreshSystem"}},
        {"VANTOR_StoragePoolCapabilities", {"CreateSetting=invokeMethodCreateSetting"}},
        {"VANTOR_StorageHardwareIDManagementService",
         {"CreateStorageHardwareID=invokeMethodCreateStorageHardwareID",
          "DeleteStorageHardwareID=invokeMethodDeleteStorageHardwareID",
          "VantorManuallyRegisterHostInitiators=invokeMethodVantorManuallyRegisterHostInitiators"}},
        {"Corv_GroupMaskingMappingService",
         {"CreateGroup=invokeMethodCreateGroup", "DeleteGroup=invokeMethodDeleteGroup",
          "AddMembers=invokeMethodAddMembers", "RemoveMembers=invokeMethodRemoveMembers",
          "CreateMaskingView=invokeMethodCreateMaskingView",
          "DeleteMaskingView=invokeMethodDeleteMaskingView"}},
    };
    TableText actual;
    std::vector<bool> locks, logs;
    for (const xr::ClassGroup& g : xr::methodClassGroups()) {
        Strings rows;
        for (const xr::MethodRow& r : g.methods)
            rows.push_back(std::string(r.method) + "=" + r.handlerName);
        actual.emplace_back(g.className, rows);
        locks.push_back(g.underStatisticsLock);
        logs.push_back(g.logsSupportedOperations);
    }
    EXPECT_EQ(expected, actual);
    std::vector<bool> onlyFirst(14, false), onlyThird(14, false);
    onlyFirst[0] = true;
    onlyThird[2] = true;
    EXPECT_EQ(onlyFirst, locks);
    EXPECT_EQ(onlyThird, logs);

    Strings every;
    for (const xr::MethodRow& r : xr::methodsOfEveryClass())
        every.push_back(std::string(r.method) + "=" + r.handlerName);
    EXPECT_EQ((Strings{"TriggerModifyEvent=invokeMethodTriggerModifyEvent",
                       "TriggerAddOrDeleteEvent=invokeMethodTriggerAddOrDeleteEvent",
                       "SetFailOnDemand=invokeMethodSetFailOnDemand",
                       "GetErrors=invokeMethodGetErrors"}),
              every);
    // Every group's class is one the shipped arrays define.
    for (const xr::ClassGroup& g : xr::methodClassGroups())
        EXPECT_NE(nullptr, shared().session().findClass(g.className, true)) << g.className;
}

// What the walk ran for a class and a method name: each row's handler name
// with "(locked)" when the statistics lock was held, and the answer.
struct Walk {
    Strings ran;
    std::string answer;
};

bool statisticsLockHeld()
{
    // Asked from another thread: the lock is not recursive.
    return !std::async(std::launch::async, [] {
                const bool got = xr::Instance::mutex40->request();
                if (got)
                    xr::Instance::mutex40->release();
                return got;
            }).get();
}

Walk walk(const std::string& className, const std::string& method)
{
    Walk w;
    const tapi::Value result = xr::dispatchMethod(
        shared().session(), shared().cls(className), method, xr::methodClassGroups(),
        xr::methodsOfEveryClass(), [&](const xr::MethodRow& row, tapi::Value& out) {
            w.ran.push_back(std::string(row.handlerName)
                            + (statisticsLockHeld() ? "(locked)" : ""));
            out = str(row.handlerName + std::string("#") + std::to_string(w.ran.size()));
            return true;
        });
    w.answer = answer(result);
    return w;
}

struct WalkCase {
    const char* className;
    const char* method;
    Strings ran;
    const char* answer;
};

TEST(MethodDispatch, GroupsByClassKindAndNamesInAnyCase)
{
    const std::vector<WalkCase> cases = {
        // The statistics group under its lock, on the service's subclasses.
        {"Corv_BlockStatisticsService", "GetStatisticsCollection",
         {"invokeMethodGetStatisticsCollection(locked)"},
         "invokeMethodGetStatisticsCollection#1:STRING"},
        {"CIM_BlockStatisticsService", "removemanifests", {"invokeMethodRemoveManifests(locked)"},
         "invokeMethodRemoveManifests#1:STRING"},
        {"Corv_StorageConfigurationService", "CreateManifestCollection", {}, "<none>"},
        {"Corv_PrimordialStoragePool", "GETSUPPORTEDSIZERANGE",
         {"invokeMethodGetSupportedSizeRange"}, "invokeMethodGetSupportedSizeRange#1:STRING"},
        {"VANTOR_ReplicationServiceCapabilities", "GetDefaultReplicationSettingData",
         {"invokeMethodGetDefaultReplicationSettingData"},
         "invokeMethodGetDefaultReplicationSettingData#1:STRING"},
        // Two groups, one handler each: the second answer stands.
        {"Corv_ReplicationServiceCapabilities", "GetSupportedOperations",
         {"invokeMethodGetSupportedOperations", "invokeMethodGetSupportedOperations"},
         "invokeMethodGetSupportedOperations#2:STRING"},
        {"CIM_ReplicationServiceCapabilities", "getsupportedoperations",
         {"invokeMethodGetSupportedOperations"}, "invokeMethodGetSupportedOperations#1:STRING"},
        // One name, two handlers by group.
        {"Corv_ReplicationService", "RemoveMembers", {"invokeMethodLomarRemoveMembers"},
         "invokeMethodLomarRemoveMembers#1:STRING"},
        {"Corv_ControllerConfigurationService", "RemoveMembers", {"invokeMethodRemoveMembers"},
         "invokeMethodRemoveMembers#1:STRING"},
        {"Farl_ControllerConfigurationService", "addmembers", {"invokeMethodAddMembers"},
         "invokeMethodAddMembers#1:STRING"},
        {"Corv_ReplicationService", "CreateGroup", {"invokeMethodCreateLomarGroup"},
         "invokeMethodCreateLomarGroup#1:STRING"},
        {"Corv_ControllerConfigurationService", "CreateGroup", {"invokeMethodCreateGroup"},
         "invokeMethodCreateGroup#1:STRING"},
        {"Farl_ControllerConfigurationService", "CreateGroup", {}, "<none>"},
        {"Corv_ElementCompositionService", "GetCompositeElements",
         {"invokeMethodGetCompositeElements"}, "invokeMethodGetCompositeElements#1:STRING"},
        {"Corv_StorageConfigurationService", "ReturnElementsToStoragePool",
         {"invokeMethodReturnToStoragePool"}, "invokeMethodReturnToStoragePool#1:STRING"},
        {"Farl_StorageConfigurationService", "returntostoragepool",
         {"invokeMethodReturnToStoragePool"}, "invokeMethodReturnToStoragePool#1:STRING"},
        {"Corv_StorageConfigurationService", "CreateOrModifyElementFromStoragePool",
         {"invokeMethodCreateOrModifyElementFromStoragePool"},
         "invokeMethodCreateOrModifyElementFromStoragePool#1:STRING"},
        {"VANTOR_TierPolicyService", "ModifyStorageTierPolicyRule",
         {"invokeMethodModifyStorageTierPolicyRule"},
         "invokeMethodModifyStorageTierPolicyRule#1:STRING"},
        {"VANTOR_SystemRegistrationService", "VantorRefreshSystem",
         {"invokeMethodVantorRefreshSystem"}, "invokeMethodVantorRefreshSystem#1:STRING"},
        {"VANTOR_StoragePoolCapabilities", "CreateSetting", {"invokeMethodCreateSetting"},
         "invokeMethodCreateSetting#1:STRING"},
        {"VANTOR_StorageHardwareIDManagementService", "VantorManuallyRegisterHostInitiators",
         {"invokeMethodVantorManuallyRegisterHostInitiators"},
         "invokeMethodVantorManuallyRegisterHostInitiators#1:STRING"},
        // The methods of every class, on any class, also after a group.
        {"Corv_StorageVolume", "triggermodifyevent", {"invokeMethodTriggerModifyEvent"},
         "invokeMethodTriggerModifyEvent#1:STRING"},
        {"Corv_StorageSystem", "TriggerAddOrDeleteEvent", {"invokeMethodTriggerAddOrDeleteEvent"},
         "invokeMethodTriggerAddOrDeleteEvent#1:STRING"},
        {"Corv_BlockStatisticsService", "SetFailOnDemand", {"invokeMethodSetFailOnDemand"},
         "invokeMethodSetFailOnDemand#1:STRING"},
        {"CIM_ManagedElement", "GETERRORS", {"invokeMethodGetErrors"},
         "invokeMethodGetErrors#1:STRING"},
        // Nothing matches: the default value.
        {"Corv_StorageVolume", "NoSuchMethod", {}, "<none>"},
        {"Corv_StorageVolume", "CreateOrModifyElementFromStoragePool", {}, "<none>"},
        {"Corv_StorageConfigurationService", "CreateOrModifyElementFromStoragePoolX", {},
         "<none>"},
        {"Corv_StorageConfigurationService", "", {}, "<none>"},
    };
    for (const WalkCase& c : cases) {
        const Walk w = walk(c.className, c.method);
        EXPECT_EQ(c.ran, w.ran) << c.className << "." << c.method;
        EXPECT_EQ(c.answer, w.answer) << c.className << "." << c.method;
    }
    EXPECT_FALSE(statisticsLockHeld());
}

TEST(MethodDispatch, RowsWithoutHandlerKeepTheAnswer)
{
    // The second group's row has nothing to run: the first answer stays.
    std::vector<xr::ClassGroup> groups = xr::methodClassGroups();
    Strings ran;
    int calls = 0;
    const tapi::Value result = xr::dispatchMethod(
        shared().session(), shared().cls("Corv_ReplicationServiceCapabilities"),
        "GetSupportedOperations", groups, {}, [&](const xr::MethodRow& row, tapi::Value& out) {
            ran.push_back(row.handlerName);
            if (++calls == 2)
                return false;
            out = str("first");
            return true;
        });
    EXPECT_EQ((Strings{"invokeMethodGetSupportedOperations", "invokeMethodGetSupportedOperations"}),
              ran);
    EXPECT_EQ("first:STRING", answer(result));
}

TEST(MethodDispatch, AFailingStatisticsHandlerReleasesTheLock)
{
    EXPECT_THROW(xr::dispatchMethod(shared().session(), shared().cls("Farl_BlockStatisticsService"),
                                    "AddOrModifyManifest", xr::methodClassGroups(),
                                    xr::methodsOfEveryClass(),
                                    [&](const xr::MethodRow&, tapi::Value&) -> bool {
                                        EXPECT_TRUE(statisticsLockHeld());
                                        throw tapi::Exception(
                                            1, tapi::ERROR_CLASS_SOFTWARE,
                                            tapi::ERROR_FAMILY_FAILED, 0, 0, "handler down");
                                    }),
                 tapi::Exception);
    EXPECT_FALSE(statisticsLockHeld());
}

TEST(MethodDispatch, TheReplicationCapabilitiesGroupLogsAfterItsFirstTest)
{
    tirsatest::LogCapture log;
    const std::string supported = "DEBUG : GetSupportedOperations called 1 !!";
    for (const char* method : {"Unknown", "GetDefaultReplicationSettingData"})
        walk("VANTOR_ReplicationServiceCapabilities", method);
    EXPECT_EQ((Strings{supported, supported}), log.lines("DEBUG : GetSupported"));
    walk("Corv_ReplicationServiceCapabilities", "GetSupportedOperations");
    EXPECT_EQ(Strings{supported}, log.lines("DEBUG : GetSupported"));
    walk("Corv_StorageConfigurationService", "GetSupportedOperations");
    EXPECT_EQ(Strings{}, log.lines("DEBUG : GetSupported"));
}

const std::string SCS1 =
    "root/vantor:Corv_StorageConfigurationService%CreationClassName=Corv_StorageConfigurationService"
    "%Name=SCS1%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA+0001";

TEST(MethodDispatch, TheInstancesInvokeMethodRunsTheHandlers)
{
    MethodSession& s = shared();
    tapi::InstanceRef service = s.registered(SCS1);
    ASSERT_TRUE(service);
    tapi::InstanceRef replication =
        s.make("Corv_ReplicationService", {{"SystemCreationClassName", "Corv_StorageSystem"},
                                           {"SystemName", "CORVANTA+0001"},
                                           {"CreationClassName", "Corv_ReplicationService"},
                                           {"Name", "RS"}});
    tirsatest::LogCapture log;
    tapi::ParameterSet none;
    EXPECT_EQ("0:SINT32", answer(replication->invokeMethod("removeMembers", none)));
    EXPECT_EQ(0u, none.size());
    // A known name without its handler here, an unknown name, a name of
    // another group: the default value, the parameters as they were.
    tapi::ParameterSet given;
    addParameter(given, "InPool", str("pool"));
    for (const char* method : {"CreateElementReplica", "Frobnicate", "RemoveMembers"}) {
        EXPECT_EQ("<none>", answer(service->invokeMethod(method, given))) << method;
        ASSERT_EQ(1u, given.size());
        EXPECT_EQ("pool", given.get("InPool").getValue().getString());
    }
    tirsatest::expectFailure([&] { service->invokeMethod("GetErrors", given); },
                             {false, 6, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_FAILED, 0,
                              "GetErrors \n"});
    const std::string lead = "DEBUG : InvokeMethod - ";
    const std::string scs = service->instanceName();
    EXPECT_EQ((Strings{lead + "removeMembers for " + replication->instanceName()
                           + " Corv_ReplicationService",
                       lead + "CreateElementReplica for " + scs
                           + " Corv_StorageConfigurationService",
                       lead + "Frobnicate for " + scs + " Corv_StorageConfigurationService",
                       lead + "RemoveMembers for " + scs + " Corv_StorageConfigurationService",
                       lead + "GetErrors for " + scs + " Corv_StorageConfigurationService"}),
              log.lines(lead));
}

}  // namespace
