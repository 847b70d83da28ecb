// The method table of the dispatcher. Names from the instance's name tables
// where it has them, literal texts otherwise. Rows whose handler is null
// wait for their handler; give it as &Instance::<handlerName>.
#include "Instance/MethodTable.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {
typedef Instance I;
}  // namespace

#define XMLSIM_ROW(method, handler) \
    MethodRow { method, #handler, nullptr }
#define XMLSIM_HANDLED(method, handler) \
    MethodRow { method, #handler, &I::handler }

const std::vector<ClassGroup>& methodClassGroups()
{
    static const std::vector<ClassGroup> groups = {
        {I::CLASS_NAME_CIM_BlockStatisticsService,
         {XMLSIM_HANDLED(I::METH_NAME_GetStatisticsCollection, invokeMethodGetStatisticsCollection),
          XMLSIM_HANDLED(I::METH_NAME_CreateManifestCollection, invokeMethodCreateManifestCollection),
          XMLSIM_HANDLED(I::METH_NAME_AddOrModifyManifest, invokeMethodAddOrModifyManifest),
          XMLSIM_HANDLED(I::METH_NAME_RemoveManifests, invokeMethodRemoveManifests)},
         true,
         false},
        {I::CLASS_NAME_CIM_StoragePool,
         {XMLSIM_HANDLED(I::METH_NAME_GetAvailableExtents, invokeMethodGetAvailableExtents),
          XMLSIM_HANDLED(I::METH_NAME_GetSupportedSizeRange, invokeMethodGetSupportedSizeRange)},
         false,
         false},
        {"CIM_ReplicationServiceCapabilities",
         {XMLSIM_HANDLED("GetDefaultReplicationSettingData",
                         invokeMethodGetDefaultReplicationSettingData),
          XMLSIM_HANDLED("GetSupportedOperations", invokeMethodGetSupportedOperations)},
         false,
         true},
        {"Corv_ReplicationServiceCapabilities",
         {XMLSIM_HANDLED("GetSupportedOperations", invokeMethodGetSupportedOperations)},
         false,
         false},
        {I::CLASS_NAME_CIM_ReplicationService,
         {XMLSIM_HANDLED(I::METH_NAME_GetReplicationRelationshipInstances,
                         invokeMethodGetReplicationRelationshipInstances),
          XMLSIM_HANDLED("CreateGroupReplicaFromElementSynchronizations",
                         invokeMethodCreateGroupReplicaFromElementSynchronizations),
          XMLSIM_HANDLED(I::METH_NAME_CreateElementReplica, invokeMethodCreateElementReplica),
          XMLSIM_HANDLED("CreateListReplica", invokeMethodCreateListReplica),
          XMLSIM_HANDLED("GetReplicationRelationships", invokeMethodGetReplicationRelationships),
          XMLSIM_HANDLED(I::METH_NAME_CreateGroup, invokeMethodCreateLomarGroup),
          XMLSIM_HANDLED(I::METH_NAME_DeleteGroup, invokeMethodDeleteLomarGroup),
          XMLSIM_HANDLED("CreateGroupReplica", invokeMethodCreateGroupReplica),
          XMLSIM_HANDLED(I::METH_NAME_AddMembers, invokeMethodAddMembers),
          XMLSIM_HANDLED(I::METH_NAME_RemoveMembers, invokeMethodLomarRemoveMembers),
          XMLSIM_HANDLED(I::METH_NAME_ModifyReplicaSynchronization,
                         invokeMethodModifyReplicaSynchronization),
          XMLSIM_HANDLED("ModifyListSynchronization", invokeMethodModifyListSynchronization),
          XMLSIM_HANDLED(I::METH_NAME_ModifySettingsDefineState,
                         invokeMethodModifySettingsDefineState),
          XMLSIM_HANDLED("CreateSynchronizationAspect", invokeMethodCreateSynchronizationAspect)},
         false,
         false},
        {I::CLASS_NAME_Farl_ControllerConfigurationService,
         {XMLSIM_HANDLED(I::METH_NAME_AddMembers, invokeMethodAddMembers),
          XMLSIM_HANDLED(I::METH_NAME_RemoveMembers, invokeMethodRemoveMembers),
          XMLSIM_HANDLED(I::METH_NAME_ExposePaths, invokeMethodExposePaths),
          XMLSIM_HANDLED(I::METH_NAME_HidePaths, invokeMethodHidePaths),
          XMLSIM_HANDLED(I::METH_NAME_DeleteProtocolController,
                         invokeMethodDeleteProtocolController)},
         false,
         false},
        {"Corv_ElementCompositionService",
         {XMLSIM_HANDLED("CreateOrModifyCompositeElement", invokeMethodCreateOrModifyCompositeElement),
          XMLSIM_HANDLED("GetCompositeElements", invokeMethodGetCompositeElements)},
         false,
         false},
        {I::CLASS_NAME_Corv_ControllerConfigurationService,
         {XMLSIM_HANDLED(I::METH_NAME_AddMembers, invokeMethodAddMembers),
          XMLSIM_HANDLED(I::METH_NAME_CreateGroup, invokeMethodCreateGroup),
          XMLSIM_HANDLED(I::METH_NAME_DeleteGroup, invokeMethodDeleteGroup),
          XMLSIM_HANDLED(I::METH_NAME_CreateMaskingView, invokeMethodCreateMaskingView),
          XMLSIM_HANDLED(I::METH_NAME_DeleteMaskingView, invokeMethodDeleteMaskingView),
          XMLSIM_HANDLED("VantorMoveMembers", invokeMethodVantorMoveMembers),
          XMLSIM_HANDLED(I::METH_NAME_RemoveMembers, invokeMethodRemoveMembers)},
         false,
         false},
        {I::CLASS_NAME_VANTOR_StorageConfigurationService,
         {XMLSIM_HANDLED(I::METH_NAME_VantorGetStoragePoolConstituentElements,
                     invokeMethodVantorGetStoragePoolConstituentElements),
          XMLSIM_HANDLED("VantorSetUnsetRewindor", invokeMethodVantorSetUnsetRewindor),
          XMLSIM_HANDLED("VantorCreateMultipleTypeElementsFromStoragePool",
                     invokeMethodVantorCreateMultipleTypeElementsFromStoragePool),
          XMLSIM_HANDLED(I::METH_NAME_CreateOrModifyElementFromStoragePool,
                     invokeMethodCreateOrModifyElementFromStoragePool),
          XMLSIM_HANDLED(I::METH_NAME_VantorReturnToStoragePool,
                     invokeMethodVantorReturnToStoragePool),
          XMLSIM_HANDLED("ReturnToStoragePool", invokeMethodReturnToStoragePool),
          XMLSIM_HANDLED("ReturnElementsToStoragePool", invokeMethodReturnToStoragePool),
          XMLSIM_HANDLED("VantorBindElement", invokeMethodVantorBindElement)},
         false,
         false},
        {I::CLASS_NAME_VANTOR_TierPolicyService,
         {XMLSIM_HANDLED(I::METH_NAME_ModifyStorageTierPolicyRule,
                     invokeMethodModifyStorageTierPolicyRule)},
         false,
         false},
        {I::CLASS_NAME_VANTOR_SystemRegistrationService,
         {XMLSIM_HANDLED(I::METH_NAME_VantorRefreshSystem, invokeMethodVantorRefreshSystem)},
         false,
         false},
        {"VANTOR_StoragePoolCapabilities",
         {XMLSIM_HANDLED("CreateSetting", invokeMethodCreateSetting)},
         false,
         false},
        {I::CLASS_NAME_VANTOR_StorageHardwareIDManagementService,
         {XMLSIM_HANDLED(I::METH_NAME_CreateStorageHardwareID,
                         invokeMethodCreateStorageHardwareID),
          XMLSIM_HANDLED("DeleteStorageHardwareID", invokeMethodDeleteStorageHardwareID),
          XMLSIM_HANDLED("VantorManuallyRegisterHostInitiators",
                         invokeMethodVantorManuallyRegisterHostInitiators)},
         false,
         false},
        // The same groups and views by the standard's service.
        {"Corv_GroupMaskingMappingService",
         {XMLSIM_HANDLED(I::METH_NAME_CreateGroup, invokeMethodCreateGroup),
          XMLSIM_HANDLED(I::METH_NAME_DeleteGroup, invokeMethodDeleteGroup),
          XMLSIM_HANDLED(I::METH_NAME_AddMembers, invokeMethodAddMembers),
          XMLSIM_HANDLED(I::METH_NAME_RemoveMembers, invokeMethodRemoveMembers),
          XMLSIM_HANDLED(I::METH_NAME_CreateMaskingView, invokeMethodCreateMaskingView),
          XMLSIM_HANDLED(I::METH_NAME_DeleteMaskingView, invokeMethodDeleteMaskingView)},
         false,
         false},
    };
    return groups;
}

const std::vector<MethodRow>& methodsOfEveryClass()
{
    static const std::vector<MethodRow> rows = {
        XMLSIM_HANDLED(I::METH_NAME_TriggerModifyEvent, invokeMethodTriggerModifyEvent),
        XMLSIM_HANDLED(I::METH_NAME_TriggerAddOrDeleteEvent, invokeMethodTriggerAddOrDeleteEvent),
        XMLSIM_HANDLED("SetFailOnDemand", invokeMethodSetFailOnDemand),
        XMLSIM_HANDLED("GetErrors", invokeMethodGetErrors),
    };
    return rows;
}

#undef XMLSIM_ROW
#undef XMLSIM_HANDLED

}  // namespace com::vantor::pelk::tirsa::xmlreader
