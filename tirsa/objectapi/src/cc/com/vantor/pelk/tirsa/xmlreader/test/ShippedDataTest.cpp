// The simulated array's shipped data files, read by the provider's own
// loaders: every class built once with its base and referenced classes
// resolved, every instance read with its keys and references resolved,
// every statistics rule accepted, and the run directory's copies that
// scripts/make-run-config makes and keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include "PDCConfigDataParser.h"
#include "PRGParser.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/log/Write.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
namespace xc = XERCES_CPP_NAMESPACE;
namespace blog = com::vantor::pelk::bexl::log;

const std::string DATA_DIR = XMLSIM_DATA_DIR;
const std::string SOURCE_ROOT = XMLSIM_SOURCE_ROOT;
const std::string PRG = DATA_DIR + "/SimArray_prg.xml";
const std::string INSTANCES = DATA_DIR + "/SimArray_instances.xml";
const std::string PDC = DATA_DIR + "/SimArray_pdc.xml";
const std::string NS = "root/vantor";

// Every class of the class-definition file, in listing order, with its base
// and whether it is an association or an indication.
enum Kind { PLAIN, ASSOC, INDICATION };
struct ClassRow {
    const char* name;
    const char* base;
    Kind kind;
};
const std::vector<ClassRow> CLASSES = {
    {"CIM_ManagedElement", "", PLAIN},
    {"CIM_ManagedSystemElement", "CIM_ManagedElement", PLAIN},
    {"CIM_LogicalElement", "CIM_ManagedSystemElement", PLAIN},
    {"CIM_EnabledLogicalElement", "CIM_LogicalElement", PLAIN},
    {"CIM_System", "CIM_EnabledLogicalElement", PLAIN},
    {"CIM_ComputerSystem", "CIM_System", PLAIN},
    {"VANTOR_ComputerSystem", "CIM_ComputerSystem", PLAIN},
    {"VANTOR_StorageSystem", "VANTOR_ComputerSystem", PLAIN},
    {"VANTOR_StorageProcessorSystem", "VANTOR_ComputerSystem", PLAIN},
    {"CIM_Service", "CIM_EnabledLogicalElement", PLAIN},
    {"CIM_StorageConfigurationService", "CIM_Service", PLAIN},
    {"VANTOR_StorageConfigurationService", "CIM_StorageConfigurationService", PLAIN},
    {"CIM_LogicalDevice", "CIM_EnabledLogicalElement", PLAIN},
    {"CIM_StorageExtent", "CIM_LogicalDevice", PLAIN},
    {"CIM_StorageVolume", "CIM_StorageExtent", PLAIN},
    {"VANTOR_StorageVolume", "CIM_StorageVolume", PLAIN},
    {"VANTOR_DiskExtent", "CIM_StorageExtent", PLAIN},
    {"CIM_LogicalPort", "CIM_LogicalDevice", PLAIN},
    {"CIM_NetworkPort", "CIM_LogicalPort", PLAIN},
    {"CIM_FCPort", "CIM_NetworkPort", PLAIN},
    {"VANTOR_FrontEndFCPort", "CIM_FCPort", PLAIN},
    {"CIM_StoragePool", "CIM_LogicalElement", PLAIN},
    {"VANTOR_StoragePool", "CIM_StoragePool", PLAIN},
    {"CIM_StatisticalData", "CIM_ManagedElement", PLAIN},
    {"CIM_BlockStorageStatisticalData", "CIM_StatisticalData", PLAIN},
    {"VANTOR_BlockStorageStatisticalData", "CIM_BlockStorageStatisticalData", PLAIN},
    {"CIM_Dependency", "", ASSOC},
    {"CIM_Component", "", ASSOC},
    {"CIM_SystemComponent", "CIM_Component", ASSOC},
    {"CIM_SystemDevice", "CIM_SystemComponent", ASSOC},
    {"CIM_ComponentCS", "CIM_SystemComponent", ASSOC},
    {"CIM_ConcreteDependency", "CIM_Dependency", ASSOC},
    {"CIM_AllocatedFromStoragePool", "CIM_Dependency", ASSOC},
    {"CIM_ElementStatisticalData", "", ASSOC},
    {"VANTOR_ComponentCS", "CIM_ComponentCS", ASSOC},
    {"VANTOR_SystemDevice", "CIM_SystemDevice", ASSOC},
    {"VANTOR_AllocatedFromStoragePool", "CIM_AllocatedFromStoragePool", ASSOC},
    {"VANTOR_ConcreteDependency", "CIM_ConcreteDependency", ASSOC},
    {"VANTOR_ElementStatisticalData", "CIM_ElementStatisticalData", ASSOC},
    {"CIM_Indication", "", INDICATION},
    {"CIM_InstIndication", "CIM_Indication", INDICATION},
    {"CIM_InstCreation", "CIM_InstIndication", INDICATION},
    {"CIM_InstDeletion", "CIM_InstIndication", INDICATION},
    {"CIM_InstModification", "CIM_InstIndication", INDICATION},
    {"VANTOR_InstCreation", "CIM_InstCreation", INDICATION},
    {"VANTOR_InstDeletion", "CIM_InstDeletion", INDICATION},
    {"VANTOR_InstModification", "CIM_InstModification", INDICATION},
    {"TIRSA_InstCreation", "CIM_InstCreation", INDICATION},
    {"TIRSA_InstDeletion", "CIM_InstDeletion", INDICATION},
    {"TIRSA_InstModification", "CIM_InstModification", INDICATION},
    {"CIM_Job", "CIM_LogicalElement", PLAIN},
    {"CIM_ConcreteJob", "CIM_Job", PLAIN},
    {"QX_ConcreteJob", "CIM_ConcreteJob", PLAIN},
    {"CIM_Capabilities", "CIM_ManagedElement", PLAIN},
    {"CIM_StorageConfigurationCapabilities", "CIM_Capabilities", PLAIN},
    {"VANTOR_StorageConfigurationCapabilities", "CIM_StorageConfigurationCapabilities", PLAIN},
    {"CIM_StorageCapabilities", "CIM_Capabilities", PLAIN},
    {"VANTOR_StoragePoolCapabilities", "CIM_StorageCapabilities", PLAIN},
    {"CIM_ReplicationServiceCapabilities", "CIM_Capabilities", PLAIN},
    {"VANTOR_ReplicationServiceCapabilities", "CIM_ReplicationServiceCapabilities", PLAIN},
    {"CIM_GroupMaskingMappingCapabilities", "CIM_Capabilities", PLAIN},
    {"VANTOR_GroupMaskingMappingCapabilities", "CIM_GroupMaskingMappingCapabilities", PLAIN},
    {"VANTOR_StorageTierCapabilities", "CIM_Capabilities", PLAIN},
    {"CIM_SettingData", "CIM_ManagedElement", PLAIN},
    {"CIM_StorageSetting", "CIM_SettingData", PLAIN},
    {"VANTOR_StoragePoolSetting", "CIM_StorageSetting", PLAIN},
    {"QX_ReplicationSettingData", "CIM_SettingData", PLAIN},
    {"VANTOR_SynchronizationAspect", "CIM_SettingData", PLAIN},
    {"VANTOR_TierSettingData", "CIM_SettingData", PLAIN},
    {"CIM_TierPolicyRule", "CIM_ManagedElement", PLAIN},
    {"VANTOR_TierPolicyRule", "CIM_TierPolicyRule", PLAIN},
    {"CIM_ControllerConfigurationService", "CIM_Service", PLAIN},
    {"VANTOR_ControllerConfigurationService", "CIM_ControllerConfigurationService", PLAIN},
    {"CIM_GroupMaskingMappingService", "CIM_Service", PLAIN},
    {"VANTOR_GroupMaskingMappingService", "CIM_GroupMaskingMappingService", PLAIN},
    {"CIM_ElementCompositionService", "CIM_Service", PLAIN},
    {"VANTOR_ElementCompositionService", "CIM_ElementCompositionService", PLAIN},
    {"CIM_ReplicationService", "CIM_Service", PLAIN},
    {"VANTOR_ReplicationService", "CIM_ReplicationService", PLAIN},
    {"CIM_StorageHardwareIDManagementService", "CIM_Service", PLAIN},
    {"VANTOR_StorageHardwareIDManagementService", "CIM_StorageHardwareIDManagementService", PLAIN},
    {"CIM_BlockStatisticsService", "CIM_Service", PLAIN},
    {"VANTOR_BlockStatisticsService", "CIM_BlockStatisticsService", PLAIN},
    {"VANTOR_TierPolicyService", "CIM_Service", PLAIN},
    {"VANTOR_SystemRegistrationService", "CIM_Service", PLAIN},
    {"CIM_PrivilegeManagementService", "CIM_Service", PLAIN},
    {"VANTOR_PrivilegeManagementService", "CIM_PrivilegeManagementService", PLAIN},
    {"CIM_StorageHardwareID", "CIM_ManagedElement", PLAIN},
    {"QX_StorageHardwareID", "CIM_StorageHardwareID", PLAIN},
    {"CIM_Privilege", "CIM_ManagedElement", PLAIN},
    {"VANTOR_Privilege", "CIM_Privilege", PLAIN},
    {"CIM_Collection", "CIM_ManagedElement", PLAIN},
    {"CIM_SystemSpecificCollection", "CIM_Collection", PLAIN},
    {"CIM_MaskingGroup", "CIM_SystemSpecificCollection", PLAIN},
    {"CIM_DeviceMaskingGroup", "CIM_MaskingGroup", PLAIN},
    {"QX_DeviceMaskingGroup", "CIM_DeviceMaskingGroup", PLAIN},
    {"CIM_TargetMaskingGroup", "CIM_MaskingGroup", PLAIN},
    {"QX_TargetMaskingGroup", "CIM_TargetMaskingGroup", PLAIN},
    {"CIM_InitiatorMaskingGroup", "CIM_MaskingGroup", PLAIN},
    {"QX_InitiatorMaskingGroup", "CIM_InitiatorMaskingGroup", PLAIN},
    {"CIM_ReplicationGroup", "CIM_SystemSpecificCollection", PLAIN},
    {"QX_ReplicationGroup", "CIM_ReplicationGroup", PLAIN},
    {"CIM_ConnectivityCollection", "CIM_SystemSpecificCollection", PLAIN},
    {"VANTOR_RemoteReplicationCollection", "CIM_ConnectivityCollection", PLAIN},
    {"CIM_StatisticsCollection", "CIM_SystemSpecificCollection", PLAIN},
    {"CIM_QueryStatisticsCollection", "CIM_StatisticsCollection", PLAIN},
    {"VANTOR_QueryStatisticsCollection", "CIM_QueryStatisticsCollection", PLAIN},
    {"CIM_BlockStatisticsManifestCollection", "CIM_SystemSpecificCollection", PLAIN},
    {"VANTOR_ManifestCollection", "CIM_BlockStatisticsManifestCollection", PLAIN},
    {"CIM_BlockStatisticsManifest", "CIM_ManagedElement", PLAIN},
    {"VANTOR_BlockManifest", "CIM_BlockStatisticsManifest", PLAIN},
    {"CIM_ServiceAccessPoint", "CIM_EnabledLogicalElement", PLAIN},
    {"CIM_ProtocolEndpoint", "CIM_ServiceAccessPoint", PLAIN},
    {"CIM_SCSIProtocolEndpoint", "CIM_ProtocolEndpoint", PLAIN},
    {"VANTOR_FCSCSIProtocolEndpoint", "CIM_SCSIProtocolEndpoint", PLAIN},
    {"CIM_iSCSIProtocolEndpoint", "CIM_SCSIProtocolEndpoint", PLAIN},
    {"VANTOR_iSCSIProtocolEndpoint", "CIM_iSCSIProtocolEndpoint", PLAIN},
    {"CIM_TCPProtocolEndpoint", "CIM_ProtocolEndpoint", PLAIN},
    {"VANTOR_TCPProtocolEndpoint", "CIM_TCPProtocolEndpoint", PLAIN},
    {"CIM_IPProtocolEndpoint", "CIM_ProtocolEndpoint", PLAIN},
    {"VANTOR_IPProtocolEndpoint", "CIM_IPProtocolEndpoint", PLAIN},
    {"CIM_EthernetPort", "CIM_NetworkPort", PLAIN},
    {"VANTOR_FrontEndEthernetPort", "CIM_EthernetPort", PLAIN},
    {"VANTOR_BackEndFCPort", "CIM_LogicalPort", PLAIN},
    {"CIM_MediaAccessDevice", "CIM_LogicalDevice", PLAIN},
    {"CIM_DiskDrive", "CIM_MediaAccessDevice", PLAIN},
    {"VANTOR_DiskDrive", "CIM_DiskDrive", PLAIN},
    {"CIM_PhysicalElement", "CIM_ManagedSystemElement", PLAIN},
    {"CIM_PhysicalPackage", "CIM_PhysicalElement", PLAIN},
    {"CIM_Chassis", "CIM_PhysicalPackage", PLAIN},
    {"VANTOR_ArrayChassis", "CIM_Chassis", PLAIN},
    {"Brocade_SwitchFCPort", "CIM_LogicalPort", PLAIN},
    {"Brocade_SwitchFCPortStats", "CIM_StatisticalData", PLAIN},
    {"VANTOR_ConcreteStoragePool", "VANTOR_StoragePool", PLAIN},
    {"VANTOR_VirtualProvisioningPool", "VANTOR_ConcreteStoragePool", PLAIN},
    {"CIM_ProtocolController", "CIM_LogicalDevice", PLAIN},
    {"CIM_SCSIProtocolController", "CIM_ProtocolController", PLAIN},
    {"VANTOR_SCSIProtocolController", "CIM_SCSIProtocolController", PLAIN},
    {"VANTOR_iSCSINode", "CIM_SCSIProtocolController", PLAIN},
    {"CIM_VolumeView", "CIM_LogicalElement", PLAIN},
    {"VANTOR_VolumeView", "CIM_VolumeView", PLAIN},
    {"VANTOR_Location", "CIM_ManagedElement", PLAIN},
    {"CIM_RegisteredProfile", "CIM_ManagedElement", PLAIN},
    {"QX_RegisteredProfile", "CIM_RegisteredProfile", PLAIN},
    {"CIM_RegisteredSubProfile", "CIM_RegisteredProfile", PLAIN},
    {"QX_RegisteredSubProfile", "CIM_RegisteredSubProfile", PLAIN},
    {"CIM_SoftwareIdentity", "CIM_LogicalElement", PLAIN},
    {"QX_SoftwareIdentity", "CIM_SoftwareIdentity", PLAIN},
    {"CIM_Synchronized", "", ASSOC},
    {"CIM_StorageSynchronized", "CIM_Synchronized", ASSOC},
    {"QX_StorageSynchronized_SV_SV", "CIM_StorageSynchronized", ASSOC},
    {"CIM_GroupSynchronized", "CIM_Synchronized", ASSOC},
    {"QX_GroupSynchronized_RG_RG", "CIM_GroupSynchronized", ASSOC},
    {"CIM_SettingsDefineState", "", ASSOC},
    {"CIM_MemberOfCollection", "", ASSOC},
    {"CIM_HostedDependency", "CIM_Dependency", ASSOC},
    {"CIM_HostedService", "CIM_HostedDependency", ASSOC},
    {"CIM_HostedStoragePool", "CIM_SystemComponent", ASSOC},
    {"CIM_MediaPresent", "CIM_Dependency", ASSOC},
    {"CIM_ReferencedProfile", "CIM_Dependency", ASSOC},
    {"CIM_SubProfileRequiresProfile", "CIM_ReferencedProfile", ASSOC},
    {"CIM_HostedAccessPoint", "CIM_HostedDependency", ASSOC},
    {"CIM_DeviceSAPImplementation", "CIM_Dependency", ASSOC},
    {"CIM_SystemPackaging", "CIM_Dependency", ASSOC},
    {"CIM_ElementCapabilities", "", ASSOC},
    {"CIM_ElementConformsToProfile", "", ASSOC},
    {"CIM_ElementSoftwareIdentity", "CIM_Dependency", ASSOC},
    {"CIM_AllocatedFromStoragePoolView", "CIM_Dependency", ASSOC},
    {"CIM_BaseInstance", "CIM_Dependency", ASSOC},
    {"CIM_ProtocolControllerForUnit", "CIM_Dependency", ASSOC},
    {"CIM_ServiceAffectsElement", "", ASSOC},
    {"CIM_AssociatedInitiatorMaskingGroup", "CIM_Dependency", ASSOC},
    {"CIM_AssociatedTargetMaskingGroup", "CIM_Dependency", ASSOC},
    {"CIM_AssociatedDeviceMaskingGroup", "CIM_Dependency", ASSOC},
    {"CIM_PolicySetAppliesToElement", "", ASSOC},
    {"CIM_AssociatedTierPolicy", "CIM_Dependency", ASSOC},
    {"CIM_ConcreteComponent", "CIM_Component", ASSOC},
    {"CIM_AssociatedComponentExtent", "CIM_Component", ASSOC},
    {"CIM_AssociatedRemainingExtent", "CIM_Component", ASSOC},
    {"VANTOR_MemberOfCollection", "CIM_MemberOfCollection", ASSOC},
    {"CIM_OrderedMemberOfCollection", "CIM_MemberOfCollection", ASSOC},
    {"VANTOR_OrderedMemberOfCollection", "CIM_OrderedMemberOfCollection", ASSOC},
    {"CIM_AffectedJobElement", "", ASSOC},
    {"VANTOR_AffectedJobElement", "CIM_AffectedJobElement", ASSOC},
    {"CIM_OwningJobElement", "", ASSOC},
    {"VANTOR_OwningJobElement", "CIM_OwningJobElement", ASSOC},
    {"VANTOR_SettingsDefineState", "CIM_SettingsDefineState", ASSOC},
    {"VANTOR_HostedService", "CIM_HostedService", ASSOC},
    {"VANTOR_HostedStoragePool", "CIM_HostedStoragePool", ASSOC},
    {"VANTOR_MediaPresent", "CIM_MediaPresent", ASSOC},
    {"VANTOR_SubProfileRequiresProfile", "CIM_SubProfileRequiresProfile", ASSOC},
    {"VANTOR_HostedAccessPoint", "CIM_HostedAccessPoint", ASSOC},
    {"CIM_SAPSAPDependency", "CIM_Dependency", ASSOC},
    {"CIM_BindsTo", "CIM_SAPSAPDependency", ASSOC},
    {"VANTOR_BindsTo", "CIM_BindsTo", ASSOC},
    {"CIM_SAPAvailableForElement", "", ASSOC},
    {"VANTOR_SAPAvailableForElement", "CIM_SAPAvailableForElement", ASSOC},
    {"VANTOR_DeviceSAPImplementation", "CIM_DeviceSAPImplementation", ASSOC},
    {"VANTOR_SystemPackaging", "CIM_SystemPackaging", ASSOC},
    {"VANTOR_ElementCapabilities", "CIM_ElementCapabilities", ASSOC},
    {"VANTOR_ElementConformsToProfile", "CIM_ElementConformsToProfile", ASSOC},
    {"VANTOR_ElementSoftwareIdentity", "CIM_ElementSoftwareIdentity", ASSOC},
    {"VANTOR_AllocatedFromStoragePoolView", "CIM_AllocatedFromStoragePoolView", ASSOC},
    {"VANTOR_BaseInstance", "CIM_BaseInstance", ASSOC},
    {"VANTOR_ProtocolControllerForUnit", "CIM_ProtocolControllerForUnit", ASSOC},
    {"VANTOR_ServiceAffectsElement", "CIM_ServiceAffectsElement", ASSOC},
    {"VANTOR_AssociatedInitiatorMaskingGroup", "CIM_AssociatedInitiatorMaskingGroup", ASSOC},
    {"VANTOR_AssociatedTargetMaskingGroup", "CIM_AssociatedTargetMaskingGroup", ASSOC},
    {"VANTOR_AssociatedDeviceMaskingGroup", "CIM_AssociatedDeviceMaskingGroup", ASSOC},
    {"VANTOR_TierPolicySetAppliesToElement", "CIM_PolicySetAppliesToElement", ASSOC},
    {"VANTOR_AssociatedTierPolicy", "CIM_AssociatedTierPolicy", ASSOC},
    {"Corv_StorageSystem", "VANTOR_StorageSystem", PLAIN},
    {"Corv_StorageProcessorSystem", "VANTOR_StorageProcessorSystem", PLAIN},
    {"Corv_StorageConfigurationService", "VANTOR_StorageConfigurationService", PLAIN},
    {"Corv_StorageVolume", "VANTOR_StorageVolume", PLAIN},
    {"Corv_DiskExtent", "VANTOR_DiskExtent", PLAIN},
    {"Corv_FrontEndFCPort", "VANTOR_FrontEndFCPort", PLAIN},
    {"Corv_BlockStorageStatisticalData", "VANTOR_BlockStorageStatisticalData", PLAIN},
    {"Farl_StorageSystem", "VANTOR_StorageSystem", PLAIN},
    {"Farl_StorageProcessorSystem", "VANTOR_StorageProcessorSystem", PLAIN},
    {"Farl_StorageConfigurationService", "VANTOR_StorageConfigurationService", PLAIN},
    {"Farl_StorageVolume", "VANTOR_StorageVolume", PLAIN},
    {"Farl_DiskExtent", "VANTOR_DiskExtent", PLAIN},
    {"Farl_FrontEndFCPort", "VANTOR_FrontEndFCPort", PLAIN},
    {"Farl_BlockStorageStatisticalData", "VANTOR_BlockStorageStatisticalData", PLAIN},
    {"Corv_PrimordialStoragePool", "VANTOR_StoragePool", PLAIN},
    {"Corv_VirtualProvisioningPool", "VANTOR_VirtualProvisioningPool", PLAIN},
    {"Farl_PrimordialStoragePool", "VANTOR_StoragePool", PLAIN},
    {"Farl_UnifiedStoragePool", "VANTOR_ConcreteStoragePool", PLAIN},
    {"Corv_ControllerConfigurationService", "VANTOR_ControllerConfigurationService", PLAIN},
    {"Farl_ControllerConfigurationService", "VANTOR_ControllerConfigurationService", PLAIN},
    {"Corv_GroupMaskingMappingService", "VANTOR_GroupMaskingMappingService", PLAIN},
    {"CIM_Card", "CIM_PhysicalPackage", PLAIN},
    {"VANTOR_Card", "CIM_Card", PLAIN},
    {"Corv_ElementCompositionService", "VANTOR_ElementCompositionService", PLAIN},
    {"Corv_ReplicationService", "VANTOR_ReplicationService", PLAIN},
    {"Farl_ReplicationService", "VANTOR_ReplicationService", PLAIN},
    {"Corv_StorageHardwareIDManagementService", "VANTOR_StorageHardwareIDManagementService", PLAIN},
    {"Farl_StorageHardwareIDManagementService", "VANTOR_StorageHardwareIDManagementService", PLAIN},
    {"Corv_BlockStatisticsService", "VANTOR_BlockStatisticsService", PLAIN},
    {"Farl_BlockStatisticsService", "VANTOR_BlockStatisticsService", PLAIN},
    {"Corv_TierPolicyService", "VANTOR_TierPolicyService", PLAIN},
    {"Corv_SystemRegistrationService", "VANTOR_SystemRegistrationService", PLAIN},
    {"Farl_PrivilegeManagementService", "VANTOR_PrivilegeManagementService", PLAIN},
    {"Farl_Privilege", "VANTOR_Privilege", PLAIN},
    {"Corv_StorageConfigurationCapabilities", "VANTOR_StorageConfigurationCapabilities", PLAIN},
    {"Farl_StorageConfigurationCapabilities", "VANTOR_StorageConfigurationCapabilities", PLAIN},
    {"Corv_PoolStorageConfigurationCapabilities", "VANTOR_StorageConfigurationCapabilities", PLAIN},
    {"Corv_StorageConfigurationServiceCapabilities", "VANTOR_StorageConfigurationCapabilities", PLAIN},
    {"Corv_StoragePoolCapabilities", "VANTOR_StoragePoolCapabilities", PLAIN},
    {"Farl_StoragePoolCapabilities", "VANTOR_StoragePoolCapabilities", PLAIN},
    {"Corv_ReplicationServiceCapabilities", "VANTOR_ReplicationServiceCapabilities", PLAIN},
    {"Corv_StorageTierCapabilities", "VANTOR_StorageTierCapabilities", PLAIN},
    {"Corv_GroupMaskingMappingCapabilities", "VANTOR_GroupMaskingMappingCapabilities", PLAIN},
    {"Corv_StoragePoolSetting", "VANTOR_StoragePoolSetting", PLAIN},
    {"Farl_StoragePoolSetting", "VANTOR_StoragePoolSetting", PLAIN},
    {"Corv_SynchronizationAspectForSource", "VANTOR_SynchronizationAspect", PLAIN},
    {"Farl_SynchronizationAspectForSource", "VANTOR_SynchronizationAspect", PLAIN},
    {"Corv_TierSettingData", "VANTOR_TierSettingData", PLAIN},
    {"Corv_TierPolicyRule", "VANTOR_TierPolicyRule", PLAIN},
    {"Corv_RemoteReplicationCollection", "VANTOR_RemoteReplicationCollection", PLAIN},
    {"Corv_QueryStatisticsCollection", "VANTOR_QueryStatisticsCollection", PLAIN},
    {"Farl_QueryStatisticsCollection", "VANTOR_QueryStatisticsCollection", PLAIN},
    {"Corv_ManifestCollection", "VANTOR_ManifestCollection", PLAIN},
    {"Farl_ManifestCollection", "VANTOR_ManifestCollection", PLAIN},
    {"Corv_BlockManifest", "VANTOR_BlockManifest", PLAIN},
    {"Farl_BlockManifest", "VANTOR_BlockManifest", PLAIN},
    {"Corv_FCSCSIProtocolEndpoint", "VANTOR_FCSCSIProtocolEndpoint", PLAIN},
    {"Corv_BackEndSCSIProtocolEndpoint", "VANTOR_FCSCSIProtocolEndpoint", PLAIN},
    {"Corv_iSCSIProtocolEndpoint", "VANTOR_iSCSIProtocolEndpoint", PLAIN},
    {"Farl_iSCSIProtocolEndpoint", "VANTOR_iSCSIProtocolEndpoint", PLAIN},
    {"Corv_iSCSINode", "VANTOR_iSCSINode", PLAIN},
    {"Corv_TCPProtocolEndpoint", "VANTOR_TCPProtocolEndpoint", PLAIN},
    {"Farl_TCPProtocolEndpoint", "VANTOR_TCPProtocolEndpoint", PLAIN},
    {"Corv_IPProtocolEndPoint", "VANTOR_IPProtocolEndpoint", PLAIN},
    {"Farl_IPProtocolEndPoint", "VANTOR_IPProtocolEndpoint", PLAIN},
    {"Corv_FrontEndEthernetPort", "VANTOR_FrontEndEthernetPort", PLAIN},
    {"Farl_FrontEndEthernetPort", "VANTOR_FrontEndEthernetPort", PLAIN},
    {"Corv_BackEndFCPort", "VANTOR_BackEndFCPort", PLAIN},
    {"Corv_DiskDrive", "VANTOR_DiskDrive", PLAIN},
    {"Farl_DiskDrive", "VANTOR_DiskDrive", PLAIN},
    {"Corv_ArrayChassis", "VANTOR_ArrayChassis", PLAIN},
    {"Farl_ArrayChassis", "VANTOR_ArrayChassis", PLAIN},
    {"Corv_SpCard", "VANTOR_Card", PLAIN},
    {"Corv_LunMaskingView", "VANTOR_SCSIProtocolController", PLAIN},
    {"Farl_LunMaskingSCSIProtocolController", "VANTOR_SCSIProtocolController", PLAIN},
    {"Corv_VolumeView", "VANTOR_VolumeView", PLAIN},
    {"Farl_VolumeView", "VANTOR_VolumeView", PLAIN},
    {"Corv_SRPStoragePool", "VANTOR_ConcreteStoragePool", PLAIN},
    {"Farl_DeviceStoragePool", "VANTOR_ConcreteStoragePool", PLAIN},
    {"Corv_xReplicationService", "VANTOR_ReplicationService", PLAIN},
    {"Corv_AllocatedFromStoragePoolView_VPP_VV", "VANTOR_AllocatedFromStoragePoolView", ASSOC},
    {"Farl_AllocatedFromStoragePoolView_USP_VV", "VANTOR_AllocatedFromStoragePoolView", ASSOC},
    {"Corv_BaseInstance_SV_VV", "VANTOR_BaseInstance", ASSOC},
    {"Farl_BaseInstance_SV_VV", "VANTOR_BaseInstance", ASSOC},
    {"Corv_AllocatedFromStoragePool_VPP_SV", "VANTOR_AllocatedFromStoragePool", ASSOC},
    {"Corv_AssociatedTierPolicy", "VANTOR_AssociatedTierPolicy", ASSOC},
    {"Corv_TierPolicySetAppliesToElement", "VANTOR_TierPolicySetAppliesToElement", ASSOC},
    {"Corv_HostedStoragePool", "VANTOR_HostedStoragePool", ASSOC},
    {"Farl_HostedStoragePool", "VANTOR_HostedStoragePool", ASSOC},
    {"Corv_MemberOfCollection_MC_BM", "VANTOR_MemberOfCollection", ASSOC},
    {"Farl_MemberOfCollection_MC_BM", "VANTOR_MemberOfCollection", ASSOC},
    {"Corv_MemberOfCollection_RRC_BESPE", "VANTOR_MemberOfCollection", ASSOC},
    {"QX_MemberOfCollection_DMG_DMG", "VANTOR_MemberOfCollection", ASSOC},
    {"QX_MemberOfCollection_IMG_IMG", "VANTOR_MemberOfCollection", ASSOC},
    {"Corv_SettingsDefineState_SV_SAFS", "VANTOR_SettingsDefineState", ASSOC},
    {"Farl_SettingsDefineState_SV_SAFS", "VANTOR_SettingsDefineState", ASSOC},
    {"Corv_ServiceAffectsElement", "VANTOR_ServiceAffectsElement", ASSOC},
    {"Corv_AssociatedInitiatorMaskingGroup", "VANTOR_AssociatedInitiatorMaskingGroup", ASSOC},
    {"Corv_AssociatedTargetMaskingGroup", "VANTOR_AssociatedTargetMaskingGroup", ASSOC},
    {"Corv_AssociatedDeviceMaskingGroup", "VANTOR_AssociatedDeviceMaskingGroup", ASSOC},
};

// Instances per leaf class: per array one system, two processors, its
// services, 16 disks with their drives, one primordial and three concrete
// pools, 40 volumes, 8 ports and the statistics of the system, processors,
// disks, volumes and ports; the Corvanta array's chassis, capabilities, tier
// policies, port endpoints, profile with its six subprofiles and the
// provider's software identity; the Farlight array's chassis; and the
// associations of both.
const std::map<std::string, size_t> INSTANCE_COUNTS = {
    {"Corv_ArrayChassis", 1},
    {"Corv_AssociatedTierPolicy", 2},
    {"Corv_BlockStatisticsService", 1},
    {"Corv_BlockStorageStatisticalData", 67},
    {"Corv_ControllerConfigurationService", 1},
    {"Corv_DiskDrive", 16},
    {"Corv_DiskExtent", 16},
    {"Corv_ElementCompositionService", 1},
    {"Corv_FCSCSIProtocolEndpoint", 8},
    {"Corv_FrontEndFCPort", 8},
    {"Corv_GroupMaskingMappingCapabilities", 1},
    {"Corv_GroupMaskingMappingService", 1},
    {"Corv_HostedStoragePool", 4},
    {"Corv_PoolStorageConfigurationCapabilities", 4},
    {"Corv_PrimordialStoragePool", 1},
    {"Corv_ReplicationService", 1},
    {"Corv_ReplicationServiceCapabilities", 1},
    {"Corv_StorageConfigurationService", 1},
    {"Corv_StorageConfigurationServiceCapabilities", 1},
    {"Corv_StorageHardwareIDManagementService", 1},
    {"Corv_StoragePoolCapabilities", 4},
    {"Corv_StorageProcessorSystem", 2},
    {"Corv_StorageSystem", 1},
    {"Corv_StorageTierCapabilities", 1},
    {"Corv_StorageVolume", 40},
    {"Corv_SystemRegistrationService", 1},
    {"Corv_TierPolicyRule", 2},
    {"Corv_TierPolicyService", 1},
    {"Corv_TierSettingData", 1},
    {"Corv_VirtualProvisioningPool", 3},
    {"Farl_ArrayChassis", 1},
    {"Farl_BlockStatisticsService", 1},
    {"Farl_BlockStorageStatisticalData", 67},
    {"Farl_ControllerConfigurationService", 1},
    {"Farl_DiskDrive", 16},
    {"Farl_DiskExtent", 16},
    {"Farl_FrontEndFCPort", 8},
    {"Farl_HostedStoragePool", 4},
    {"Farl_PrimordialStoragePool", 1},
    {"Farl_PrivilegeManagementService", 1},
    {"Farl_ReplicationService", 1},
    {"Farl_StorageConfigurationService", 1},
    {"Farl_StorageHardwareIDManagementService", 1},
    {"Farl_StorageProcessorSystem", 2},
    {"Farl_StorageSystem", 1},
    {"Farl_StorageVolume", 40},
    {"Farl_UnifiedStoragePool", 3},
    {"QX_RegisteredProfile", 1},
    {"QX_RegisteredSubProfile", 8},
    {"QX_SoftwareIdentity", 1},
    {"QX_StorageHardwareID", 2},
    {"VANTOR_AllocatedFromStoragePool", 86},
    {"VANTOR_ComponentCS", 4},
    {"VANTOR_ConcreteDependency", 32},
    {"VANTOR_DeviceSAPImplementation", 8},
    {"VANTOR_ElementCapabilities", 13},
    {"VANTOR_ElementConformsToProfile", 33},
    {"VANTOR_ElementSoftwareIdentity", 1},
    {"VANTOR_ElementStatisticalData", 134},
    {"VANTOR_HostedAccessPoint", 8},
    {"VANTOR_HostedService", 15},
    {"VANTOR_MediaPresent", 32},
    {"VANTOR_SubProfileRequiresProfile", 8},
    {"VANTOR_SystemDevice", 160},
    {"VANTOR_SystemPackaging", 2},
};

// Totals of the files: references to classes in property and parameter
// types, the array classes, records, reference values and other values.
const size_t REFERENCE_TYPES = 321;
const size_t ARRAY_CLASSES = 174;
const size_t INSTANCES_TOTAL = 906;
const size_t REFERENCES_TOTAL = 1092;
const size_t VALUES_TOTAL = 7426;
const std::map<std::string, size_t> FAMILY_COUNTS = {{"Corvanta", 507}, {"Farlight", 396}, {"host", 2}, {"provider", 1}};

// What the session, the simulated instances and their method handlers name
// of the class definitions, per group of the code that uses it: the class,
// its key properties, the properties it sets (none a key, with the type it
// writes where that is fixed: "name:type"), and further properties it reads.
struct ClassNeed {
    const char* user;
    const char* cls;
    const char* keys;
    const char* set;
    const char* present;
};

const char* const VOLUME_KEYS = "CreationClassName DeviceID SystemCreationClassName SystemName";
const char* const VOLUME_MADE =
    "VantorWWN:string Caption:string BlockSize:uint64 ConsumableBlocks:uint64 ElementName:string "
    "Name:string VantorSpaceConsumed:uint64 VantorIsComposite:boolean ThinlyProvisioned:boolean "
    "VantorIsMapped:boolean VantorIsBound:boolean Usage:uint16 StatusDescriptions:string[] "
    "Access:uint16 VantorRewindorEnabled:boolean VantorRaidLevel:string VantorDataFormat:string";
const char* const VIEW_KEYS =
    "SPInstanceID SVDeviceID SVSystemName SVCreationClassName SVSystemCreationClassName SPCreationClassName";
const char* const VIEW_MADE =
    "SPPoolID:string VantorSpaceConsumed:uint64 AFSPSpaceConsumed:uint64 SVConsumableBlocks:uint64 "
    "SVBlockSize:uint64 VantorSPRemainingManagedSpace:uint64 VantorSPRemainingRawCapacity:uint64 "
    "VantorSVMetaDataSubscribedCapacity:uint64 VantorDiskDriveType:string VantorSPTotalManagedSpace:uint64 "
    "VantorSPTotalRawCapacity:uint64 VantorSVRewindorEnabled:boolean VantorSVIsComposite:boolean "
    "VantorSVIsMapped:boolean VantorSVIsBound:boolean VantorSVThinlyProvisioned:boolean "
    "VantorSVDataFormat:string SSElementName:string SVName:string SVElementName:string VantorRaidLevel:string "
    "VantorSVWWN:string SVUsage:uint16 StatusDescriptions:string[]";
const char* const JOB_MADE =
    "OperationalStatus:uint16[] ErrorDescription:string PercentComplete:uint16 JobState:uint16 "
    "VantorReadCounter:sint64 DeleteOnCompletion:boolean TimeBeforeRemoval:datetime "
    "Notify:string Name:string Owner:string StartTime:datetime JobStatus:string ElementName:string "
    "Status:string OtherRecoveryAction:string ElementNames:string[] MethodName:string";
const char* const SYNC_MADE =
    "ReplicaType:uint16 SyncState:uint16 CopyType:uint16 PercentSynced:uint16 VantorCopyStateDesc:string "
    "SyncType:uint16 CopyState:uint16 VantorCopyState:uint32 Mode:uint16";
const char* const GROUP_MADE =
    "ElementName:string DeleteWhenBecomesUnassociated:boolean VantorMaximumBandwidth:uint32 "
    "VantorMaximumIO:uint32 VantorAssociatedToView:boolean VantorSLO:string VantorSRP:string "
    "VantorWorkload:string VantorFastSetting:string";
const char* const PORT_KEYS = "CreationClassName SystemCreationClassName DeviceID SystemName";
const char* const PORT_MADE =
    "PermanentAddress:string VantorPortName:string Speed:uint64 LinkTechnology:uint16 "
    "UsageRestriction:uint16 OperationalStatus:uint16[] VantorPortAttributes:uint16[]";
const char* const ENDPOINT_KEYS = "CreationClassName SystemCreationClassName Name SystemName";
const char* const PROCESSOR_MADE =
    "VantorProtocol:uint32 VantorSlotNumber:uint32 VantorNumPorts:uint32 Roles:string[] "
    "VantorAdapterName:string ElementName:string";
const char* const SRP_POOL_MADE =
    "VantorIsBound:boolean TotalManagedSpace:uint64 RemainingManagedSpace:uint64 "
    "VantorSubscribedCapacity:uint64 PoolID:string ElementName:string VantorDiskDriveType:string "
    "VantorTotalRawCapacity:uint64 VantorRemainingRawCapacity:uint64 VantorMaxSubscriptionPercent:uint16 "
    "VantorPoolID:string OperationalStatus:uint16[]";
const char* const SERVICE_KEYS = "CreationClassName Name SystemCreationClassName SystemName";
const char* const VIEW_CONTROLLER_MADE =
    "ElementName:string Name:string VantorAdapterRole:string MaxUnitsControlled:uint32";
const char* const SETTING_MADE =
    "ThinProvisionedPoolType:uint16 VantorUniqueID:string VantorRaidLevel:string "
    "VantorStorageSettingType:uint16 VantorPottedSetting:boolean VantorRaidGroupLUN:boolean "
    "InitialStorageTierMethodology:uint16 ExtentStripeLength:uint16 VantorApproxAverageResponseTime:real32 "
    "VantorFastSetting:string VantorSLO:string VantorWorkload:string";

const std::vector<ClassNeed> CLASS_NEEDS = {
    // The session: store, enumeration, lookup, jobs, volumes, views,
    // replicas, indications.
    {"session", "CIM_ManagedElement", "", "ElementName Caption", "InstanceID"},
    {"session", "CIM_ComputerSystem", "CreationClassName Name", "", ""},
    {"session", "VANTOR_ComputerSystem", "CreationClassName Name", "", ""},
    {"session", "VANTOR_Location", "PhysicalPosition", "Name:string", ""},
    {"session", "QX_ConcreteJob", "InstanceID", JOB_MADE, ""},
    {"session", "QX_StorageSynchronized_SV_SV", "SystemElement SyncedElement", SYNC_MADE, ""},
    {"session", "Corv_StorageVolume", VOLUME_KEYS, VOLUME_MADE, ""},
    {"session", "Farl_StorageVolume", VOLUME_KEYS, VOLUME_MADE, ""},
    {"session", "Corv_VolumeView", VIEW_KEYS, VIEW_MADE, ""},
    {"session", "Farl_VolumeView", VIEW_KEYS, VIEW_MADE, ""},
    {"session", "Corv_VirtualProvisioningPool", "InstanceID",
     "PoolID:string RemainingManagedSpace:uint64 VantorRemainingRawCapacity:uint64",
     "ElementName TotalManagedSpace VantorSubscribedCapacity"},
    {"session", "Farl_UnifiedStoragePool", "InstanceID",
     "PoolID:string RemainingManagedSpace:uint64 VantorRemainingRawCapacity:uint64",
     "ElementName TotalManagedSpace VantorSubscribedCapacity"},
    {"session", "Corv_AllocatedFromStoragePoolView_VPP_VV", "Antecedent Dependent", "", ""},
    {"session", "Farl_AllocatedFromStoragePoolView_USP_VV", "Antecedent Dependent", "", ""},
    {"session", "Corv_BaseInstance_SV_VV", "Antecedent Dependent", "", ""},
    {"session", "Farl_BaseInstance_SV_VV", "Antecedent Dependent", "", ""},
    {"session", "Corv_StorageSystem", "CreationClassName Name", "", "Model ElementName Description"},
    {"session", "Farl_StorageSystem", "CreationClassName Name", "", "Model ElementName Description"},
    {"session", "VANTOR_StorageSystem", "CreationClassName Name", "", "Model"},
    {"session", "Corv_StorageProcessorSystem", "CreationClassName Name", "", ""},
    {"session", "Corv_ReplicationService", SERVICE_KEYS, "", ""},
    {"session", "Corv_xReplicationService", SERVICE_KEYS, "", ""},
    {"session", "Corv_ReplicationServiceCapabilities", "InstanceID", "", ""},
    {"session", "Corv_StorageConfigurationServiceCapabilities", "InstanceID", "", ""},
    {"session", "Corv_PoolStorageConfigurationCapabilities", "InstanceID",
     "SupportedCopyTypes:uint16[] SupportedStorageElementTypes:uint16[]", ""},
    {"session", "Corv_BlockStatisticsService", SERVICE_KEYS, "", ""},
    {"session", "Corv_SpCard", "CreationClassName Tag", "", ""},
    {"session", "Corv_TierPolicyService", SERVICE_KEYS, "", ""},
    {"session", "Corv_TierPolicyRule", "SystemCreationClassName SystemName CreationClassName PolicyRuleName",
     "", ""},
    {"session", "Corv_TierSettingData", "InstanceID", "", ""},
    {"session", "Corv_StorageTierCapabilities", "InstanceID", "", ""},
    {"session", "Corv_QueryStatisticsCollection", "InstanceID", "", ""},
    {"session", "QX_RegisteredProfile", "InstanceID", "", ""},
    {"session", "QX_StorageHardwareID", "InstanceID", "", ""},
    {"session", "Farl_StoragePoolSetting", "InstanceID", "", ""},
    {"session", "Farl_DeviceStoragePool", "InstanceID", "", ""},
    {"session", "Farl_SettingsDefineState_SV_SAFS", "ManagedElement SettingData", "", ""},
    {"session", "Corv_BlockStorageStatisticalData", "InstanceID", "", "StatisticTime SampleInterval"},
    {"session", "VANTOR_InstCreation", "", "", "IndicationIdentifier IndicationTime SourceInstance"},
    {"session", "VANTOR_InstDeletion", "", "", "IndicationIdentifier IndicationTime SourceInstance"},
    {"session", "VANTOR_InstModification", "", "",
     "IndicationIdentifier IndicationTime SourceInstance PreviousInstance PerceivedSeverity"},
    {"session", "TIRSA_InstCreation", "", "", "IndicationIdentifier IndicationTime SourceInstance"},
    {"session", "TIRSA_InstDeletion", "", "", "IndicationIdentifier IndicationTime SourceInstance"},
    {"session", "TIRSA_InstModification", "", "",
     "IndicationIdentifier IndicationTime SourceInstance PreviousInstance PerceivedSeverity"},
    // The simulated instance: statistics manifests and collection, jobs,
    // triggered indications.
    {"instance", "Corv_ManifestCollection", "InstanceID CreationClassName",
     "ElementName:string IsDefault:boolean TimeLastSampled:datetime", ""},
    {"instance", "Farl_ManifestCollection", "InstanceID CreationClassName",
     "ElementName:string IsDefault:boolean TimeLastSampled:datetime", ""},
    {"instance", "Corv_BlockManifest", "InstanceID",
     "ElementName:string ElementType:uint16 CSVSequence:string[] VantorArrayID:string "
     "VantorCollectionId:string IncludeIOTimeCounter:boolean IncludeIdleTimeCounter:boolean "
     "IncludeStartStatisticTime:boolean IncludeStatisticTime:boolean",
     ""},
    {"instance", "Farl_BlockManifest", "InstanceID",
     "ElementName:string ElementType:uint16 CSVSequence:string[] VantorArrayID:string "
     "VantorCollectionId:string IncludeIOTimeCounter:boolean",
     ""},
    {"instance", "Corv_MemberOfCollection_MC_BM", "Collection Member", "", ""},
    {"instance", "Farl_MemberOfCollection_MC_BM", "Collection Member", "", ""},
    {"instance", "CIM_MemberOfCollection", "Collection Member", "", ""},
    {"instance", "CIM_SystemSpecificCollection", "InstanceID", "", ""},
    {"instance", "Corv_BackEndFCPort", PORT_KEYS, "", "VantorPortName"},
    {"instance", "CIM_LogicalPort", PORT_KEYS, "", ""},
    {"instance", "Corv_FrontEndFCPort", PORT_KEYS, "", "VantorPortName"},
    {"instance", "VANTOR_StorageProcessorSystem", "CreationClassName Name", "", ""},
    {"instance", "VANTOR_DiskExtent", VOLUME_KEYS, "", ""},
    {"instance", "VANTOR_StorageVolume", VOLUME_KEYS, "", ""},
    {"instance", "VANTOR_ComponentCS", "GroupComponent PartComponent", "", ""},
    {"instance", "VANTOR_SystemDevice", "GroupComponent PartComponent", "", ""},
    {"instance", "Corv_BlockStatisticsService", SERVICE_KEYS, "", ""},
    {"instance", "Farl_BlockStatisticsService", SERVICE_KEYS, "", ""},
    {"instance", "Farl_StorageSystem", "CreationClassName Name", "", ""},
    {"instance", "CIM_SettingsDefineState", "ManagedElement SettingData", "", ""},
    // Associators, references and the instance lists.
    {"associations", "Corv_StorageConfigurationCapabilities", "InstanceID",
     "SupportedStorageElementFeatures:uint16[] SupportedStorageElementTypes:uint16[]", ""},
    {"associations", "Farl_StorageConfigurationCapabilities", "InstanceID",
     "SupportedStorageElementFeatures:uint16[] SupportedStorageElementTypes:uint16[]", ""},
    {"associations", "Corv_DiskDrive", "CreationClassName DeviceID SystemName SystemCreationClassName",
     "DiskType:uint16 InterConnectType:uint16", ""},
    {"associations", "Farl_DiskDrive", "CreationClassName DeviceID SystemName SystemCreationClassName",
     "DiskType:uint16 InterConnectType:uint16", ""},
    {"associations", "Corv_ReplicationServiceCapabilities", "InstanceID", "ElementName:string", ""},
    {"associations", "QX_DeviceMaskingGroup", "InstanceID", "ElementName:string", ""},
    {"associations", "QX_InitiatorMaskingGroup", "InstanceID", "", ""},
    {"associations", "QX_TargetMaskingGroup", "InstanceID", "", ""},
    {"associations", "QX_StorageHardwareID", "InstanceID", "StorageID:string", ""},
    {"associations", "Corv_TierPolicyRule", "SystemName PolicyRuleName", "", ""},
    {"associations", "Corv_LunMaskingView", PORT_KEYS, "", ""},
    {"associations", "Farl_LunMaskingSCSIProtocolController", PORT_KEYS, "", ""},
    {"associations", "QX_SoftwareIdentity", "InstanceID",
     "MajorVersion:uint16 MinorVersion:uint16 RevisionNumber:uint16 VersionString:string", ""},
    {"associations", "QX_ReplicationGroup", "InstanceID", "", ""},
    {"associations", "Corv_SynchronizationAspectForSource", "InstanceID", "", ""},
    {"associations", "Corv_RemoteReplicationCollection", "InstanceID",
     "ConnectivityStatus:uint16 Active:boolean ElementName:string", ""},
    {"associations", "Farl_Privilege", "InstanceID", "", ""},
    {"associations", "Farl_PrivilegeManagementService", SERVICE_KEYS, "", ""},
    {"associations", "Corv_StorageConfigurationService", SERVICE_KEYS, "", ""},
    {"associations", "Farl_StorageConfigurationService", SERVICE_KEYS, "", ""},
    // Built as "...EndPoint" (class names compare without regard to case),
    // asked for as "...Endpoint" (a case-sensitive test of the name).
    {"associations", "VANTOR_TCPProtocolEndpoint", ENDPOINT_KEYS, "PortNumber:uint32 ElementName:string", ""},
    {"associations", "Corv_TCPProtocolEndpoint", ENDPOINT_KEYS, "", ""},
    {"associations", "Farl_TCPProtocolEndpoint", ENDPOINT_KEYS, "", ""},
    {"associations", "VANTOR_IPProtocolEndpoint", ENDPOINT_KEYS, "IPv4Address:string", ""},
    {"associations", "Corv_IPProtocolEndPoint", ENDPOINT_KEYS, "", ""},
    {"associations", "Farl_IPProtocolEndPoint", ENDPOINT_KEYS, "", ""},
    {"associations", "Corv_iSCSIProtocolEndpoint", ENDPOINT_KEYS, "ConnectionType:uint16", ""},
    {"associations", "Farl_iSCSIProtocolEndpoint", ENDPOINT_KEYS, "ConnectionType:uint16", ""},
    {"associations", "CIM_iSCSIProtocolEndpoint", ENDPOINT_KEYS, "", ""},
    {"associations", "Corv_FrontEndFCPort", PORT_KEYS, PORT_MADE, ""},
    {"associations", "Corv_FrontEndEthernetPort", PORT_KEYS, PORT_MADE, ""},
    {"associations", "Farl_FrontEndFCPort", PORT_KEYS, PORT_MADE, ""},
    {"associations", "Farl_FrontEndEthernetPort", PORT_KEYS, PORT_MADE, ""},
    {"associations", "Corv_FCSCSIProtocolEndpoint", ENDPOINT_KEYS, "", ""},
    {"associations", "Corv_BackEndSCSIProtocolEndpoint", ENDPOINT_KEYS, "", ""},
    {"associations", "Corv_StoragePoolSetting", "InstanceID", SETTING_MADE, ""},
    {"associations", "VANTOR_StoragePoolSetting", "InstanceID", SETTING_MADE, ""},
    {"associations", "VANTOR_VirtualProvisioningPool", "InstanceID", SRP_POOL_MADE, ""},
    {"associations", "Corv_VirtualProvisioningPool", "InstanceID", SRP_POOL_MADE, ""},
    {"associations", "Corv_SRPStoragePool", "InstanceID", SRP_POOL_MADE, ""},
    {"associations", "VANTOR_ConcreteStoragePool", "InstanceID", "", ""},
    {"associations", "Corv_PoolStorageConfigurationCapabilities", "InstanceID",
     "ElementName:string ThinProvisionedClientSettableReserve:boolean SupportedCopyTypes:uint16[]", ""},
    {"associations", "Corv_StoragePoolCapabilities", "InstanceID", "ElementName:string", ""},
    {"associations", "VANTOR_StoragePoolCapabilities", "InstanceID", "", ""},
    {"associations", "Corv_StorageProcessorSystem", "CreationClassName Name", PROCESSOR_MADE, ""},
    {"associations", "Farl_StorageProcessorSystem", "CreationClassName Name", PROCESSOR_MADE, ""},
    {"associations", "Corv_ArrayChassis", "CreationClassName Tag", "", "ElementName"},
    {"associations", "Farl_ArrayChassis", "CreationClassName Tag", "", "ElementName"},
    {"associations", "Corv_MemberOfCollection_RRC_BESPE", "Collection Member", "", ""},
    {"associations", "VANTOR_AllocatedFromStoragePool", "Dependent Antecedent",
     "VantorBoundToThinStoragePool:boolean", ""},
    {"associations", "Corv_AllocatedFromStoragePool_VPP_SV", "Dependent Antecedent", "", ""},
    {"associations", "CIM_AllocatedFromStoragePool", "Dependent Antecedent", "", ""},
    {"associations", "CIM_AllocatedFromStoragePoolView", "Dependent Antecedent", "", ""},
    {"associations", "CIM_VolumeView", VIEW_KEYS, "", ""},
    {"associations", "VANTOR_MemberOfCollection", "Collection Member", "", ""},
    {"associations", "VANTOR_OrderedMemberOfCollection", "Collection Member", "", ""},
    {"associations", "VANTOR_AffectedJobElement", "AffectingElement AffectedElement", "", ""},
    {"associations", "VANTOR_OwningJobElement", "OwnedElement OwningElement", "", ""},
    {"associations", "QX_MemberOfCollection_DMG_DMG", "Collection Member", "", ""},
    {"associations", "QX_MemberOfCollection_IMG_IMG", "Collection Member", "", ""},
    {"associations", "VANTOR_TierPolicySetAppliesToElement", "ManagedElement PolicySet",
     "RulePriority:uint32", ""},
    {"associations", "Corv_TierPolicySetAppliesToElement", "ManagedElement PolicySet", "", ""},
    {"associations", "VANTOR_ProtocolControllerForUnit", "Dependent Antecedent",
     "DeviceNumber:string VantorIsMapped:boolean", ""},
    {"associations", "VANTOR_AssociatedTierPolicy", "Antecedent Dependent", "MaxPercentAllocated:uint16", ""},
    {"associations", "Corv_AssociatedTierPolicy", "Antecedent Dependent", "", ""},
    {"associations", "QX_StorageSynchronized_SV_SV", "SystemElement SyncedElement", "Mode:uint16", ""},
    {"associations", "QX_GroupSynchronized_RG_RG", "SystemElement SyncedElement", "", ""},
    {"associations", "CIM_StorageSynchronized", "SystemElement SyncedElement", "", ""},
    {"associations", "CIM_BlockStatisticsManifestCollection", "InstanceID", "", ""},
    {"associations", "CIM_BlockStatisticsManifest", "InstanceID", "", ""},
    {"associations", "CIM_QueryStatisticsCollection", "InstanceID", "", ""},
    {"associations", "CIM_StatisticsCollection", "InstanceID", "", "TimeLastSampled"},
    {"associations", "CIM_TierPolicyRule", "PolicyRuleName", "", ""},
    {"associations", "CIM_SoftwareIdentity", "InstanceID", "", ""},
    {"associations", "CIM_ReplicationServiceCapabilities", "InstanceID", "", ""},
    {"associations", "CIM_StorageConfigurationCapabilities", "InstanceID", "", ""},
    {"associations", "CIM_ConnectivityCollection", "InstanceID", "", ""},
    {"associations", "CIM_ProtocolEndpoint", ENDPOINT_KEYS, "", ""},
    {"associations", "CIM_StoragePool", "InstanceID", "", ""},
    {"associations", "CIM_StorageVolume", VOLUME_KEYS, "", ""},
    {"associations", "CIM_StatisticalData", "InstanceID", "", ""},
    {"associations", "Brocade_SwitchFCPortStats", "InstanceID", "", "StatisticTime SampleInterval"},
    {"associations", "Brocade_SwitchFCPort", PORT_KEYS, "", "Name"},
    // Replication methods.
    {"replication", "QX_ReplicationSettingData", "InstanceID",
     "VantorConsistencyExempt:boolean ConsistencyExempt:boolean", ""},
    {"replication", "CIM_StorageSynchronized", "SystemElement SyncedElement", SYNC_MADE, ""},
    {"replication", "QX_StorageSynchronized_SV_SV", "SystemElement SyncedElement", SYNC_MADE, ""},
    {"replication", "CIM_Synchronized", "SystemElement SyncedElement", "", ""},
    {"replication", "QX_GroupSynchronized_RG_RG", "SystemElement SyncedElement",
     "CopyState:uint16 SyncType:uint16 VantorCopyStateDesc:string", ""},
    {"replication", "QX_ReplicationGroup", "InstanceID", "ElementName:string", ""},
    {"replication", "VANTOR_SynchronizationAspect", "InstanceID", "", ""},
    {"replication", "Corv_SynchronizationAspectForSource", "InstanceID", "", ""},
    {"replication", "Farl_SynchronizationAspectForSource", "InstanceID", "", ""},
    {"replication", "VANTOR_SettingsDefineState", "ManagedElement SettingData", "", ""},
    {"replication", "Corv_SettingsDefineState_SV_SAFS", "ManagedElement SettingData", "", ""},
    {"replication", "Farl_SettingsDefineState_SV_SAFS", "ManagedElement SettingData", "", ""},
    {"replication", "QX_ConcreteJob", "InstanceID", "ErrorDescription:string ElementName:string Name:string",
     "Notify"},
    {"replication", "Corv_StorageVolume", VOLUME_KEYS, "", "Caption"},
    {"replication", "Corv_ReplicationService", SERVICE_KEYS, "", ""},
    {"replication", "VANTOR_ReplicationService", SERVICE_KEYS, "", ""},
    {"replication", "Corv_ReplicationServiceCapabilities", "InstanceID", "", ""},
    // Provisioning and masking methods.
    {"provisioning", "QX_DeviceMaskingGroup", "InstanceID", GROUP_MADE, ""},
    {"provisioning", "QX_TargetMaskingGroup", "InstanceID", GROUP_MADE, ""},
    {"provisioning", "QX_InitiatorMaskingGroup", "InstanceID", GROUP_MADE, ""},
    {"provisioning", "QX_StorageHardwareID", "InstanceID", "StorageID:string VantorHostName:string", ""},
    {"provisioning", "VANTOR_Privilege", "InstanceID",
     "VantorInitiatorType:uint16 VantorFailoverMode:uint16 VantorHostName:string", ""},
    {"provisioning", "Corv_LunMaskingView", PORT_KEYS, VIEW_CONTROLLER_MADE, ""},
    {"provisioning", "Farl_LunMaskingSCSIProtocolController", PORT_KEYS, VIEW_CONTROLLER_MADE, ""},
    {"provisioning", "Corv_StoragePoolSetting", "InstanceID", SETTING_MADE, ""},
    {"provisioning", "Farl_StoragePoolSetting", "InstanceID", SETTING_MADE, ""},
    {"provisioning", "QX_ConcreteJob", "InstanceID",
     "JobStatus:string Name:string OtherRecoveryAction:string ElementName:string ElementNames:string[] "
     "MethodName:string",
     ""},
    {"provisioning", "Corv_StorageVolume", VOLUME_KEYS, "VantorRewindorEnabled:boolean", ""},
    {"provisioning", "Corv_FCSCSIProtocolEndpoint", ENDPOINT_KEYS, "", ""},
    {"provisioning", "VANTOR_ConcreteDependency", "Antecedent Dependent", "", ""},
    {"provisioning", "CIM_DiskDrive", "CreationClassName DeviceID SystemName SystemCreationClassName", "", ""},
    {"provisioning", "CIM_ConcreteComponent", "GroupComponent PartComponent", "", ""},
    {"provisioning", "CIM_AssociatedComponentExtent", "GroupComponent PartComponent", "", ""},
    {"provisioning", "CIM_AssociatedRemainingExtent", "GroupComponent PartComponent", "", ""},
    {"provisioning", "CIM_StorageExtent", VOLUME_KEYS, "", ""},
    {"provisioning", "Farl_StoragePoolCapabilities", "InstanceID", "", ""},
};

// The extrinsic methods the dispatcher reaches, on the class it tests (or a
// class whose definition a handler takes an output parameter from), with
// the parameters the handler reads and adds: "name" an input, "name>" an
// output, "name<>" both (a parameter may serve both ways where the
// table names one).
struct MethodNeed {
    const char* user;
    const char* cls;
    const char* method;
    const char* params;
};

const char* const MEMBER_PARAMS = "MaskingGroup Members ReplicationGroup Job>";
const char* const TRIGGER_MODIFY = "ClassName PropertyName PropertyValue1 PropertyValue2";
const char* const TRIGGER_ADD = "ClassName AddOrDelete ElementID";

const std::vector<MethodNeed> METHOD_NEEDS = {
    {"instance", "CIM_BlockStatisticsService", "GetStatisticsCollection",
     "ElementTypes ManifestCollection StatisticsFormat Statistics>"},
    {"instance", "CIM_BlockStatisticsService", "CreateManifestCollection", "ElementName ManifestCollection>"},
    {"instance", "CIM_BlockStatisticsService", "AddOrModifyManifest",
     "ManifestCollection ElementType ElementName StatisticsList Manifest>"},
    {"instance", "CIM_BlockStatisticsService", "RemoveManifests", "ManifestCollection Manifests"},
    {"instance", "Corv_BlockStatisticsService", "GetStatisticsCollection", "ManifestCollection Statistics>"},
    {"instance", "Farl_BlockStatisticsService", "AddOrModifyManifest", "ManifestCollection Manifest>"},
    {"instance", "CIM_ManagedElement", "TriggerModifyEvent", TRIGGER_MODIFY},
    {"instance", "CIM_ManagedElement", "TriggerAddOrDeleteEvent", TRIGGER_ADD},
    {"instance", "CIM_ManagedElement", "SetFailOnDemand", "MethodName Count"},
    {"instance", "CIM_ManagedElement", "GetErrors", ""},
    {"instance", "Corv_StorageVolume", "TriggerModifyEvent", TRIGGER_MODIFY},
    {"instance", "Corv_StorageSystem", "TriggerAddOrDeleteEvent", TRIGGER_ADD},
    {"instance", "Farl_StorageConfigurationService", "SetFailOnDemand", "MethodName Count"},
    {"instance", "VANTOR_StorageConfigurationService", "SetFailOnDemand", "MethodName Count"},
    {"instance", "Corv_ReplicationService", "GetErrors", ""},
    {"replication", "CIM_ReplicationServiceCapabilities", "GetDefaultReplicationSettingData",
     "DefaultInstance>"},
    {"replication", "CIM_ReplicationServiceCapabilities", "GetSupportedOperations", "SupportedOperations>"},
    {"replication", "Corv_ReplicationServiceCapabilities", "GetSupportedOperations", "SupportedOperations>"},
    {"replication", "Corv_ReplicationServiceCapabilities", "GetDefaultReplicationSettingData",
     "DefaultInstance>"},
    {"replication", "CIM_ReplicationService", "GetReplicationRelationshipInstances",
     "CopyState Locality SyncType Mode Type Synchronizations>"},
    {"replication", "CIM_ReplicationService", "GetReplicationRelationships", "Locality Synchronizations>"},
    {"replication", "CIM_ReplicationService", "CreateGroupReplicaFromElementSynchronizations",
     "SourceGroup TargetGroup ElementSynchronizations GroupSynchronization>"},
    {"replication", "CIM_ReplicationService", "CreateElementReplica",
     "ElementName SyncType Mode ConnectivityCollection SourceElement TargetElement<> TargetPool Job>"},
    {"replication", "CIM_ReplicationService", "CreateListReplica",
     "SyncType ConnectivityCollection SourceElements TargetElements<> Job>"},
    {"replication", "CIM_ReplicationService", "CreateGroup", "GroupName Members ReplicationGroup>"},
    {"replication", "CIM_ReplicationService", "DeleteGroup", "ReplicationGroup Job>"},
    {"replication", "CIM_ReplicationService", "CreateGroupReplica",
     "Mode ConnectivityCollection TargetGroup<> SourceGroup Job> Synchronization>"},
    {"replication", "CIM_ReplicationService", "RemoveMembers", ""},
    {"replication", "CIM_ReplicationService", "ModifyReplicaSynchronization",
     "Operation Synchronization SyncPair Job> SettingsState>"},
    {"replication", "CIM_ReplicationService", "ModifyListSynchronization", "Synchronization Job>"},
    {"replication", "CIM_ReplicationService", "ModifySettingsDefineState",
     "SettingsState TargetElement Operation Job>"},
    {"replication", "CIM_ReplicationService", "CreateSynchronizationAspect",
     "SourceElement Name SettingsState> Job>"},
    {"replication", "VANTOR_ReplicationService", "CreateGroup", "ReplicationGroup>"},
    {"replication", "VANTOR_ReplicationService", "CreateElementReplica", "Job>"},
    {"replication", "VANTOR_ReplicationService", "CreateListReplica", "SourceElements TargetElements<> Job>"},
    {"replication", "VANTOR_ReplicationService", "CreateSynchronizationAspect", "SettingsState> Job>"},
    {"replication", "VANTOR_ReplicationService", "ModifyReplicaSynchronization", "Job> SettingsState>"},
    {"replication", "VANTOR_ReplicationService", "GetReplicationRelationships", "Synchronizations>"},
    {"replication", "Corv_ReplicationService", "CreateGroupReplica", "Job> Synchronization>"},
    {"replication", "Farl_ReplicationService", "CreateElementReplica", "SourceElement Job>"},
    {"replication", "Corv_ControllerConfigurationService", "DeleteGroup", "Job>"},
    {"provisioning", "CIM_StoragePool", "GetAvailableExtents", "Goal AvailableExtents>"},
    {"provisioning", "CIM_StoragePool", "GetSupportedSizeRange",
     "MinimumVolumeSize> MaximumVolumeSize> VolumeSizeDivisor>"},
    {"provisioning", "Corv_VirtualProvisioningPool", "GetSupportedSizeRange", "VolumeSizeDivisor>"},
    {"provisioning", "Farl_UnifiedStoragePool", "GetAvailableExtents", "AvailableExtents>"},
    {"provisioning", "CIM_ReplicationService", "AddMembers", MEMBER_PARAMS},
    {"provisioning", "VANTOR_ReplicationService", "AddMembers", MEMBER_PARAMS},
    {"provisioning", "Farl_ControllerConfigurationService", "AddMembers", MEMBER_PARAMS},
    {"provisioning", "Farl_ControllerConfigurationService", "RemoveMembers", MEMBER_PARAMS},
    {"provisioning", "Farl_ControllerConfigurationService", "ExposePaths",
     "VantorElementName LUNames ProtocolControllers<> InitiatorPortIDs"},
    {"provisioning", "Farl_ControllerConfigurationService", "HidePaths", "ProtocolControllers LUNames Job>"},
    {"provisioning", "Farl_ControllerConfigurationService", "DeleteProtocolController",
     "ProtocolController Job>"},
    {"provisioning", "Corv_ElementCompositionService", "CreateOrModifyCompositeElement",
     "Size InElements VantorInPools VantorNumberOfDevices Job>"},
    {"provisioning", "Corv_ElementCompositionService", "GetCompositeElements", "TheElement OutElements>"},
    {"provisioning", "VANTOR_ElementCompositionService", "CreateOrModifyCompositeElement", "Job>"},
    {"provisioning", "Corv_ControllerConfigurationService", "AddMembers", MEMBER_PARAMS},
    {"provisioning", "Corv_ControllerConfigurationService", "RemoveMembers", MEMBER_PARAMS},
    {"provisioning", "Corv_ControllerConfigurationService", "VantorMoveMembers",
     "SourceMaskingGroup TargetMaskingGroup Members Job>"},
    {"provisioning", "Corv_ControllerConfigurationService", "CreateGroup",
     "GroupName Type Members VantorSRP VantorSLO VantorWorkload DeleteWhenBecomesUnassociated MaskingGroup>"},
    {"provisioning", "Corv_ControllerConfigurationService", "DeleteGroup", "MaskingGroup Job>"},
    {"provisioning", "Corv_ControllerConfigurationService", "CreateMaskingView",
     "DeviceMaskingGroup TargetMaskingGroup InitiatorMaskingGroup ElementName Job>"},
    {"provisioning", "Corv_ControllerConfigurationService", "DeleteMaskingView", "ProtocolController Job>"},
    {"provisioning", "VANTOR_StorageConfigurationService", "VantorGetStoragePoolConstituentElements",
     "Pool ElementType OutElements>"},
    {"provisioning", "VANTOR_StorageConfigurationService", "VantorSetUnsetRewindor",
     "Operation TheElements InElements Job>"},
    {"provisioning", "VANTOR_StorageConfigurationService", "VantorCreateMultipleTypeElementsFromStoragePool",
     "InPool ElementNames Size VantorNumberOfDeviceForEachConfig VantorCollections TheElement Job>"},
    {"provisioning", "VANTOR_StorageConfigurationService", "CreateOrModifyElementFromStoragePool",
     "InPool ElementName VantorCollections ElementType Size VantorNumberOfDevices TheElement Job>"},
    {"provisioning", "VANTOR_StorageConfigurationService", "VantorReturnToStoragePool", "TheElements Job>"},
    {"provisioning", "VANTOR_StorageConfigurationService", "ReturnToStoragePool", "TheElement TheElements Job>"},
    {"provisioning", "VANTOR_StorageConfigurationService", "ReturnElementsToStoragePool", "TheElements Job>"},
    {"provisioning", "VANTOR_StorageConfigurationService", "VantorBindElement", "Job>"},
    {"provisioning", "Corv_StorageConfigurationService", "CreateOrModifyElementFromStoragePool",
     "InPool Size Job>"},
    {"provisioning", "Farl_StorageConfigurationService", "VantorReturnToStoragePool", "TheElements Job>"},
    {"provisioning", "VANTOR_TierPolicyService", "ModifyStorageTierPolicyRule", "InElements Operation PolicyRule"},
    {"provisioning", "Corv_TierPolicyService", "ModifyStorageTierPolicyRule", "PolicyRule"},
    {"provisioning", "VANTOR_SystemRegistrationService", "VantorRefreshSystem", "Job>"},
    {"provisioning", "Corv_SystemRegistrationService", "VantorRefreshSystem", "Job>"},
    {"provisioning", "VANTOR_StoragePoolCapabilities", "CreateSetting", "NewSetting>"},
    {"provisioning", "Farl_StoragePoolCapabilities", "CreateSetting", "NewSetting>"},
    {"provisioning", "Corv_StoragePoolCapabilities", "CreateSetting", "NewSetting>"},
    {"provisioning", "VANTOR_StorageHardwareIDManagementService", "CreateStorageHardwareID",
     "StorageID VantorNodeID VantorHostName"},
    {"provisioning", "VANTOR_StorageHardwareIDManagementService", "DeleteStorageHardwareID", "HardwareID"},
    {"provisioning", "VANTOR_StorageHardwareIDManagementService", "VantorManuallyRegisterHostInitiators",
     "Hostname TargetEndpoints UnRegisteredStorageIDs UnRegisteredNodeIDs"},
    {"provisioning", "Corv_StorageHardwareIDManagementService", "CreateStorageHardwareID", "StorageID"},
    {"provisioning", "Farl_StorageHardwareIDManagementService", "VantorManuallyRegisterHostInitiators",
     "Hostname"},
};

const size_t NEEDS_CHECKED = 1309;
// What the check reports when QX_ReplicationGroup is missing and some
// classes are replaced by others (see ChecksOfTheNeedsNameWhatIsMissing).
const std::vector<std::string> MISSING_WHEN_REPLACED = {
    "session: VANTOR_Location: no key PhysicalPosition",
    "session: VANTOR_Location: no property Name",
    "session: Corv_StorageVolume: no property VantorWWN",
    "session: Corv_StorageVolume: no property VantorSpaceConsumed",
    "session: Corv_StorageVolume: no property VantorIsComposite",
    "session: Corv_StorageVolume: no property ThinlyProvisioned",
    "session: Corv_StorageVolume: no property VantorIsMapped",
    "session: Corv_StorageVolume: no property VantorIsBound",
    "session: Corv_StorageVolume: no property Usage",
    "session: Corv_StorageVolume: no property Access",
    "session: Corv_StorageVolume: no property VantorRewindorEnabled",
    "session: Corv_StorageVolume: no property VantorRaidLevel",
    "session: Corv_StorageVolume: no property VantorDataFormat",
    "associations: QX_ReplicationGroup: no class",
    "replication: QX_ReplicationGroup: no class",
    "provisioning: QX_StorageHardwareID: no property VantorHostName",
    "provisioning: Corv_StorageVolume: no property VantorRewindorEnabled",
    "provisioning: VANTOR_SystemRegistrationService.VantorRefreshSystem: no method",
};

struct Rule {
    int elementType;
    const char* property;
    uint64_t from, to;
    int latency;
};
// Every rule of the statistics file: system (2), volume (8), port (6),
// front-end adapter (3), disk (10).
const std::vector<Rule> RULES = {
    {2, "TotalIOs", 500, 5000, 2},
    {2, "KBytesTransferred", 4000, 40000, 2},
    {2, "ReadIOs", 300, 3000, 2},
    {2, "ReadHitIOs", 100, 1500, 1},
    {2, "WriteIOs", 200, 2000, 3},
    {2, "WriteHitIOs", 50, 1000, 1},
    {2, "KBytesRead", 2400, 24000, 2},
    {2, "KBytesWritten", 1600, 16000, 3},
    {2, "IOTimeCounter", 100, 1200, 5},
    {2, "ReadIOTimeCounter", 50, 600, 4},
    {2, "WriteIOTimeCounter", 50, 800, 6},
    {2, "IdleTimeCounter", 1000, 10000, 1},
    {8, "TotalIOs", 50, 500, 2},
    {8, "KBytesTransferred", 400, 4000, 2},
    {8, "ReadIOs", 30, 300, 2},
    {8, "ReadHitIOs", 10, 150, 1},
    {8, "WriteIOs", 20, 200, 3},
    {8, "WriteHitIOs", 5, 100, 1},
    {8, "KBytesRead", 240, 2400, 2},
    {8, "KBytesWritten", 160, 1600, 3},
    {8, "IOTimeCounter", 10, 120, 5},
    {8, "ReadIOTimeCounter", 5, 60, 4},
    {8, "WriteIOTimeCounter", 5, 80, 6},
    {8, "IdleTimeCounter", 100, 1000, 1},
    {6, "TotalIOs", 200, 2000, 2},
    {6, "KBytesTransferred", 1600, 16000, 2},
    {6, "ReadIOs", 120, 1200, 2},
    {6, "WriteIOs", 80, 800, 3},
    {6, "KBytesRead", 960, 9600, 2},
    {6, "KBytesWritten", 640, 6400, 3},
    {6, "IOTimeCounter", 40, 480, 5},
    {6, "IdleTimeCounter", 400, 4000, 1},
    {3, "TotalIOs", 300, 3000, 2},
    {3, "KBytesTransferred", 2400, 24000, 2},
    {3, "ReadIOs", 180, 1800, 2},
    {3, "WriteIOs", 120, 1200, 3},
    {3, "IOTimeCounter", 60, 720, 5},
    {3, "IdleTimeCounter", 600, 6000, 1},
    {10, "TotalIOs", 100, 1000, 2},
    {10, "KBytesTransferred", 800, 8000, 2},
    {10, "ReadIOs", 60, 600, 2},
    {10, "WriteIOs", 40, 400, 3},
    {10, "KBytesRead", 480, 4800, 2},
    {10, "KBytesWritten", 320, 3200, 3},
    {10, "IOTimeCounter", 20, 240, 5},
    {10, "ReadIOTimeCounter", 10, 120, 4},
    {10, "WriteIOTimeCounter", 10, 160, 6},
    {10, "IdleTimeCounter", 200, 2000, 1},
};
const uint64_t RULE_MAX = 9223372036854775807ULL;

// The loaders' log records (module name and severity, then the text)
// while it lives: the lines a stand-alone reader would print.
class Records {
public:
    Records()
        : log(blog::default_write_instance()), mask(log.getOutputMask()), level(log.getSeverity())
    {
        log.setStream(text);
        log.setOutputMask(blog::Mask_MODULENAME | blog::Mask_SEVERITY);
        log.setSeverity(blog::Severity_INFO);
    }
    ~Records()
    {
        log.setSeverity(level);
        log.setOutputMask(mask);
        log.setStream("STDERR");
    }
    // The xmlreader module's records, each "SEVERITY : text", a record's
    // further lines joined to it, trailing blanks dropped.
    std::vector<std::string> str() const
    {
        static const std::string ours = "com.vantor.pelk.tirsa.xmlreader ";
        std::vector<std::string> found;
        std::istringstream in(text.str());
        std::string line;
        bool inOurs = false;
        while (std::getline(in, line)) {
            if (line.compare(0, ours.size(), ours) == 0) {
                found.push_back(line.substr(ours.size()));
                inOurs = true;
            } else if (line.compare(0, 12, "com.vantor.p") == 0) {
                inOurs = false;
            } else if (inOurs) {
                found.back() += "\n" + line;
            }
        }
        for (std::string& r : found)
            r.erase(r.find_last_not_of(' ') + 1);
        return found;
    }

private:
    blog::Write& log;
    std::stringstream text;
    unsigned int mask;
    blog::Severity level;
};

std::string narrow(const XMLCh* text)
{
    char* c = xc::XMLString::transcode(text);
    std::string s(c);
    xc::XMLString::release(&c);
    return s;
}

std::string attr(const xc::DOMElement* e, const char* name)
{
    XMLCh* n = xc::XMLString::transcode(name);
    std::string v = narrow(e->getAttribute(n));
    xc::XMLString::release(&n);
    return v;
}

std::vector<const xc::DOMElement*> children(const xc::DOMElement* e, const std::string& name = "")
{
    std::vector<const xc::DOMElement*> out;
    for (const xc::DOMElement* c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
        if (name.empty() || narrow(c->getTagName()) == name)
            out.push_back(c);
    return out;
}

std::vector<const xc::DOMElement*> descendants(const xc::DOMElement* e, const std::string& name)
{
    std::vector<const xc::DOMElement*> out;
    for (const xc::DOMElement* c : children(e)) {
        if (narrow(c->getTagName()) == name)
            out.push_back(c);
        for (const xc::DOMElement* d : descendants(c, name))
            out.push_back(d);
    }
    return out;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// The class named after "REF " in a type text, or empty.
std::string refClass(std::string type)
{
    if (lower(type).compare(0, 4, "ref ") != 0)
        return "";
    type = type.substr(4);
    if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
        type.resize(type.size() - 2);
    return type;
}

// The type code a record's type text names.
int typeCode(std::string text)
{
    static const std::map<std::string, int> codes = {
        {"boolean", 80}, {"datetime", 74}, {"string", 65}, {"uint16", 10}, {"uint32", 14},
        {"uint64", 18},  {"reference", 75}, {"sint64", 17}, {"real32", 15}};
    int array = 0;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "[]") == 0) {
        array = 128;
        text.resize(text.size() - 2);
    }
    auto it = codes.find(lower(text));
    return it == codes.end() ? -1 : it->second + array;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output and status of a shell command.
std::string run(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The loaders' results, read once for the whole program: the class
// definitions are the process's for its life.
class ShippedData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xc::XMLPlatformUtils::Initialize();
        prgParser = new xc::XercesDOMParser();
        prgParser->setLoadExternalDTD(false);
        prgParser->parse(PRG.c_str());
        const xc::DOMDocument* doc = prgParser->getDocument();
        prgRoot = doc ? doc->getDocumentElement() : nullptr;

        {
            Records records;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            xr::PRGParser parser;
            defs = new xr::PRGParser::ClassDefList(parser.processPRGXML(PRG, &ns));
            prgOut = new std::string(testing::internal::GetCapturedStdout());
            prgErr = new std::string(testing::internal::GetCapturedStderr());
            prgLog = new std::vector<std::string>(records.str());
        }

        classes = new std::vector<xr::XMLClass>();
        {
            Records records;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            instanceCode = xr::XMLInstanceParser(INSTANCES.c_str()).ParseXMLInstanceFile(classes);
            instanceOut = new std::string(testing::internal::GetCapturedStdout());
            instanceErr = new std::string(testing::internal::GetCapturedStderr());
            instanceLog = new std::vector<std::string>(records.str());
        }
    }
    static void TearDownTestSuite()
    {
        delete prgParser;
        prgParser = nullptr;
        xc::XMLPlatformUtils::Terminate();
    }

    static const api::ClassDef* def(const std::string& name)
    {
        for (const api::ClassDef* d : *defs)
            if (d->getName() == name)
                return d;
        return nullptr;
    }

    static xc::XercesDOMParser* prgParser;
    static const xc::DOMElement* prgRoot;
    static std::string ns;
    static xr::PRGParser::ClassDefList* defs;
    static std::vector<std::string>* prgLog;
    static std::string* prgOut;
    static std::string* prgErr;
    static std::vector<xr::XMLClass>* classes;
    static int instanceCode;
    static std::vector<std::string>* instanceLog;
    static std::string* instanceOut;
    static std::string* instanceErr;
};
xc::XercesDOMParser* ShippedData::prgParser = nullptr;
const xc::DOMElement* ShippedData::prgRoot = nullptr;
std::string ShippedData::ns;
xr::PRGParser::ClassDefList* ShippedData::defs = nullptr;
std::vector<std::string>* ShippedData::prgLog = nullptr;
std::string* ShippedData::prgOut = nullptr;
std::string* ShippedData::prgErr = nullptr;
std::vector<xr::XMLClass>* ShippedData::classes = nullptr;
int ShippedData::instanceCode = -1;
std::vector<std::string>* ShippedData::instanceLog = nullptr;
std::string* ShippedData::instanceOut = nullptr;
std::string* ShippedData::instanceErr = nullptr;

TEST(ShippedDataFiles, XmllintAcceptsEach)
{
    for (const std::string& f : {PRG, INSTANCES, PDC}) {
        int status = -1;
        std::string out = run("xmllint --noout " + quoted(f) + " 2>&1", &status);
        EXPECT_EQ(0, status) << f;
        EXPECT_EQ("", out) << f;
    }
}

// The checked-in files are what make_sample.py writes, so an edit of the
// one without the other shows.
TEST(ShippedDataFiles, AreWhatTheirScriptWrites)
{
    char dir[] = "/tmp/xmlsim-sample-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    int status = -1;
    const std::string script = DATA_DIR + "/make_sample.py";
    EXPECT_EQ("", run("python3 " + quoted(script) + " " + quoted(dir) + " 2>&1", &status));
    EXPECT_EQ(0, status);
    for (const char* n : {"SimArray_prg.xml", "SimArray_instances.xml", "SimArray_pdc.xml"}) {
        const std::string shipped = slurp(DATA_DIR + "/" + n);
        EXPECT_FALSE(shipped.empty()) << n;
        EXPECT_TRUE(shipped == slurp(std::string(dir) + "/" + n)) << n;
    }
    run("rm -rf " + quoted(dir), &status);
}

TEST_F(ShippedData, EveryClassIsBuiltOnceWithNothingReported)
{
    EXPECT_EQ(NS, ns);
    const std::vector<std::string> reading = {"INFO : PRG XML Parsing Started",
                                              "INFO :  Namespace => root/vantor",
                                              "INFO :   PRG XML Parsing Completed"};
    EXPECT_EQ(reading, *prgLog);
    EXPECT_EQ("", *prgOut);
    EXPECT_EQ("", *prgErr);
    ASSERT_EQ(CLASSES.size(), defs->size());
    for (size_t i = 0; i < CLASSES.size(); ++i) {
        const api::ClassDef& d = *(*defs)[i];
        const std::string base = CLASSES[i].base;
        const bool association = CLASSES[i].kind == ASSOC;
        EXPECT_EQ(CLASSES[i].name, d.getName());
        EXPECT_EQ(NS, d.getNamespace());
        EXPECT_EQ(NS + ":" + CLASSES[i].name, d.getFqName());
        ASSERT_TRUE(d.hasSuperClass()) << d.getName();
        const api::ClassDef& parent = d.getSuperClass();
        if (base.empty()) {
            const api::ClassDef& root =
                association ? api::Association::classDef() : api::Instance::classDef();
            EXPECT_EQ(&root, &parent) << d.getName();
        } else {
            EXPECT_EQ(def(base), &parent) << d.getName();
        }
        EXPECT_EQ(association, d.isA(api::Association::classDef())) << d.getName();
        const api::Qualifier* indication = d.findQualifier("Indication", false);
        EXPECT_EQ(CLASSES[i].kind == INDICATION, indication != nullptr) << d.getName();
    }
    // A second reading hands back the same definitions, none built again.
    std::string again;
    std::vector<std::string> log;
    xr::PRGParser::ClassDefList second;
    {
        Records records;
        xr::PRGParser parser;
        second = parser.processPRGXML(PRG, &again);
        log = records.str();
    }
    EXPECT_EQ(*prgLog, log);
    EXPECT_EQ(NS, again);
    EXPECT_EQ(*defs, second);
}

TEST_F(ShippedData, FileListsEveryBaseReferenceAndQualifierItUses)
{
    ASSERT_NE(nullptr, prgRoot);
    std::set<std::string> names;
    auto lists = children(prgRoot, "ClassList");
    ASSERT_EQ(1u, lists.size());
    std::vector<std::pair<std::string, std::string>> listed;
    for (const xc::DOMElement* c : children(lists[0])) {
        listed.emplace_back(attr(c, "Name"), attr(c, "BaseClass"));
        names.insert(attr(c, "Name"));
    }
    std::vector<std::pair<std::string, std::string>> rows;
    for (const ClassRow& c : CLASSES)
        rows.emplace_back(c.name, c.base);
    EXPECT_EQ(rows, listed);
    // Bases come before their classes, so nothing is built twice.
    std::set<std::string> seen;
    for (const auto& c : listed) {
        if (!c.second.empty()) {
            EXPECT_EQ(1u, seen.count(c.second)) << c.first;
        }
        seen.insert(c.first);
    }
    size_t refs = 0;
    for (const char* tag : {"Property", "Parameter"})
        for (const xc::DOMElement* m : descendants(lists[0], tag)) {
            std::string r = refClass(attr(m, "Type"));
            if (r.empty())
                continue;
            ++refs;
            EXPECT_EQ(1u, names.count(r)) << attr(m, "Name") << " " << r;
        }
    EXPECT_EQ(REFERENCE_TYPES, refs);

    std::set<std::string> defined, used;
    auto qdefs = children(prgRoot, "QualifierDefList");
    ASSERT_EQ(1u, qdefs.size());
    for (const xc::DOMElement* q : children(qdefs[0]))
        EXPECT_TRUE(defined.insert(lower(attr(q, "Name"))).second) << attr(q, "Name");
    for (const xc::DOMElement* q : descendants(lists[0], "Qualifier"))
        used.insert(lower(attr(q, "name")));
    EXPECT_EQ(19u, defined.size());
    EXPECT_EQ(defined, used);
}

// Each class of the arrays, with what it inherits, has an array, a
// datetime, a reference and a uint64 property.
TEST_F(ShippedData, ArrayClassesCarryEveryKindOfProperty)
{
    size_t checked = 0;
    for (const api::ClassDef* d : *defs) {
        const std::string& n = d->getName();
        if (n.rfind("VANTOR_", 0) != 0 && n.rfind("Corv_", 0) != 0 && n.rfind("Farl_", 0) != 0)
            continue;
        // Indications are no elements of the arrays.
        if (d->findQualifier("Indication", false) != nullptr)
            continue;
        ++checked;
        bool array = false, datetime = false, reference = false, uint64 = false;
        auto it = d->getProperties(false);
        while (it->hasNext()) {
            const api::Type& t = it->next().getType();
            array |= t.isArray();
            datetime |= t.getBase() == api::Type::TYPE_DATETIME;
            reference |= t.getBase() == api::Type::TYPE_REFERENCE;
            uint64 |= t.getBase() == api::Type::TYPE_UINT64;
        }
        EXPECT_TRUE(array && datetime && reference && uint64) << n;
    }
    EXPECT_EQ(ARRAY_CLASSES, checked);
    // The configuration service's methods, inherited, with their parameters.
    const api::ClassDef* svc = def("Corv_StorageConfigurationService");
    ASSERT_NE(nullptr, svc);
    std::map<std::string, std::map<std::string, int>> methods;
    auto mit = svc->getMethods(false);
    while (mit->hasNext()) {
        const api::MethodDef& m = mit->next();
        EXPECT_EQ(api::Type::TYPE_UINT32, m.getType().getType()) << m.getName();
        std::map<std::string, int>& params = methods[m.getName()];
        auto pit = m.getParameters();
        while (pit->hasNext()) {
            const api::ParameterDef& p = pit->next();
            params[p.getName()] = p.getType().getType();
        }
    }
    const std::map<std::string, std::map<std::string, int>> expected = {
        {"CreateOrModifyElementFromStoragePool",
         {{"ElementName", 65}, {"ElementType", 10}, {"Job", 75}, {"Goal", 75}, {"InPool", 75},
          {"TheElement", 75}, {"Size", 18}, {"VantorCollections", 203}, {"VantorNumberOfDevices", 14}}},
        {"ReturnToStoragePool", {{"TheElement", 75}, {"TheElements", 203}, {"Job", 75}}},
        {"ReturnElementsToStoragePool", {{"TheElements", 203}, {"Job", 75}}},
        {"VantorGetStoragePoolConstituentElements", {{"Pool", 75}, {"ElementType", 10}, {"OutElements", 203}}},
        {"VantorSetUnsetRewindor", {{"Operation", 10}, {"TheElements", 203}, {"InElements", 203}, {"Job", 75}}},
        {"VantorCreateMultipleTypeElementsFromStoragePool",
         {{"InPool", 203}, {"ElementNames", 193}, {"Size", 146}, {"VantorNumberOfDeviceForEachConfig", 142},
          {"VantorCollections", 203}, {"TheElement", 75}, {"Job", 75}}},
        {"VantorReturnToStoragePool", {{"TheElements", 203}, {"Job", 75}}},
        {"VantorBindElement", {{"Job", 75}}},
        {"TriggerModifyEvent",
         {{"ClassName", 65}, {"PropertyName", 65}, {"PropertyValue1", 65}, {"PropertyValue2", 65}}},
        {"TriggerAddOrDeleteEvent", {{"ClassName", 65}, {"AddOrDelete", 10}, {"ElementID", 65}}},
        {"SetFailOnDemand", {{"MethodName", 65}, {"Count", 10}}},
        {"GetErrors", {}}};
    EXPECT_EQ(expected, methods);
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool qualified(const api::Qualifier* q)
{
    return q != nullptr && q->getValue().isAssigned() && q->getValue().getBoolean();
}

// What the class definitions lack of the needs above, one text per item;
// checked counts the items looked at.
template <typename Lookup>
std::vector<std::string> lacking(Lookup def, size_t* checked)
{
    std::vector<std::string> out;
    *checked = 0;
    for (const ClassNeed& n : CLASS_NEEDS) {
        const std::string where = std::string(n.user) + ": " + n.cls;
        const api::ClassDef* c = def(n.cls);
        ++*checked;
        if (c == nullptr) {
            out.push_back(where + ": no class");
            continue;
        }
        for (const std::string& k : words(n.keys)) {
            const api::PropertyDef* p = c->findProperty(k, false);
            ++*checked;
            if (p == nullptr || !p->isKey())
                out.push_back(where + ": no key " + k);
        }
        for (const std::string& entry : words(n.set)) {
            const size_t colon = entry.find(':');
            const std::string name = entry.substr(0, colon);
            const api::PropertyDef* p = c->findProperty(name, false);
            ++*checked;
            if (p == nullptr) {
                out.push_back(where + ": no property " + name);
                continue;
            }
            if (p->isKey())
                out.push_back(where + ": " + name + " is a key");
            if (colon != std::string::npos &&
                typeCode(entry.substr(colon + 1)) != static_cast<int>(p->getType().getType()))
                out.push_back(where + ": " + name + " of type " +
                              std::to_string(static_cast<int>(p->getType().getType())));
        }
        for (const std::string& name : words(n.present)) {
            ++*checked;
            if (c->findProperty(name, false) == nullptr)
                out.push_back(where + ": no property " + name);
        }
    }
    for (const MethodNeed& n : METHOD_NEEDS) {
        const std::string where = std::string(n.user) + ": " + n.cls + "." + n.method;
        const api::ClassDef* c = def(n.cls);
        const api::MethodDef* m = c != nullptr ? c->findMethod(n.method, false) : nullptr;
        ++*checked;
        if (m == nullptr) {
            out.push_back(where + ": no method");
            continue;
        }
        if (m->getType().getType() != api::Type::TYPE_UINT32)
            out.push_back(where + ": returns no uint32");
        for (std::string name : words(n.params)) {
            bool in = true, outward = false;
            if (name.size() > 2 && name.compare(name.size() - 2, 2, "<>") == 0) {
                name.resize(name.size() - 2);
                outward = true;
            } else if (name.back() == '>') {
                name.pop_back();
                in = false;
                outward = true;
            }
            const api::ParameterDef* p = m->findParameter(name);
            ++*checked;
            if (p == nullptr) {
                out.push_back(where + ": no parameter " + name);
                continue;
            }
            if ((in && !qualified(p->findQualifier("In"))) || (outward && !qualified(p->findQualifier("Out"))))
                out.push_back(where + ": " + name + " has the wrong direction");
        }
    }
    return out;
}

// Every class, key, writable property, property, method and parameter that
// the session, the simulated instances and their method handlers name: a
// definition that lacks one makes the code that needs it fail at run time.
TEST_F(ShippedData, DefinesWhatTheSessionAndTheMethodsUse)
{
    size_t checked = 0;
    EXPECT_EQ(std::vector<std::string>(), lacking([](const std::string& n) { return def(n); }, &checked));
    EXPECT_EQ(NEEDS_CHECKED, checked);
}

// A client may change names, descriptions and labels and nothing else (no
// key, no size, no state); the array's own code writes the rest.
TEST_F(ShippedData, OnlyWhatAClientMayChangeIsWritable)
{
    std::set<std::string> writable;
    std::vector<std::string> keys;
    size_t classesWithElementName = 0;
    for (const api::ClassDef* d : *defs) {
        auto it = d->getProperties(false);
        while (it->hasNext()) {
            const api::PropertyDef& p = it->next();
            if (!qualified(p.findQualifier("Write")))
                continue;
            writable.insert(p.getName());
            if (p.isKey())
                keys.push_back(d->getName() + "." + p.getName());
            classesWithElementName += p.getName() == "ElementName";
        }
    }
    EXPECT_EQ((std::set<std::string>{"Description", "ElementName", "PrimaryOwnerName", "VantorTags"}),
              writable);
    EXPECT_EQ(std::vector<std::string>(), keys);
    // Every element's name, inherited from the root class.
    const api::ClassDef* volume = def("Corv_StorageVolume");
    ASSERT_NE(nullptr, volume);
    for (const char* name : {"ElementName", "Description"})
        EXPECT_TRUE(qualified(volume->getProperty(name, false).findQualifier("Write"))) << name;
    for (const char* name : {"BlockSize", "NumberOfBlocks", "ConsumableBlocks", "Caption", "Usage"})
        EXPECT_FALSE(qualified(volume->getProperty(name, false).findQualifier("Write"))) << name;
    EXPECT_LT(0u, classesWithElementName);
}

// The same check on definitions with some classes taken away or replaced
// by their bases names each missing item.
TEST_F(ShippedData, ChecksOfTheNeedsNameWhatIsMissing)
{
    const std::map<std::string, std::string> replaced = {
        {"QX_ReplicationGroup", ""},
        {"VANTOR_Location", "CIM_ManagedElement"},
        {"VANTOR_SystemRegistrationService", "CIM_Service"},
        {"QX_StorageHardwareID", "CIM_StorageHardwareID"},
        {"Corv_StorageVolume", "Corv_DiskExtent"}};
    size_t checked = 0;
    const std::vector<std::string> missing = lacking(
        [&](const std::string& n) {
            auto it = replaced.find(n);
            return it == replaced.end() ? def(n) : it->second.empty() ? nullptr : def(it->second);
        },
        &checked);
    EXPECT_EQ(MISSING_WHEN_REPLACED, missing);
}

// The Corvanta array: a 12-digit serial, an ElementName that marks a
// third-generation array, a thin pool named "TP0000..", front-end ports
// each with its Fibre Channel endpoint, chassis, capabilities of its pools
// and configuration, its services, replication with its capabilities, tier
// policies, a registered profile and the provider's software identity, all
// joined to it by association records; the Farlight array with its
// services.
TEST_F(ShippedData, ArraysHaveTheirServicesCapabilitiesAndProfile)
{
    std::map<std::string, const xr::XMLInstance*> byName;
    std::map<std::string, std::vector<const xr::XMLInstance*>> byLeaf;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            byName[i.GetInstanceName()] = &i;
            byLeaf[i.GetLeafClass()].push_back(&i);
        }
    auto prop = [&](const std::string& inst, const std::string& name) {
        for (const xr::XMLProperty& p : byName.at(inst)->GetXMLPropertyVector())
            if (p.GetName() == name) {
                // An array's values, joined by blanks.
                std::string joined = p.GetValue();
                for (const std::string& v : p.GetValues())
                    joined += (joined.empty() ? "" : " ") + v;
                return joined;
            }
        return std::string("(none)");
    };
    auto leafOf = [&](const std::string& inst) { return byName.at(inst)->GetLeafClass(); };
    // Far ends of an association class's records from one element: the
    // leaf classes of the far ends, with their counts.
    auto farEnds = [&](const std::string& assoc, const std::string& near, const std::string& from) {
        std::map<std::string, int> out;
        for (const xr::XMLInstance* a : byLeaf[assoc]) {
            std::string nearValue, farValue;
            for (const xr::XMLProperty& p : a->GetXMLPropertyVector()) {
                if (p.GetType() != "REFERENCE")
                    continue;
                (p.GetName() == near ? nearValue : farValue) = p.GetValue();
            }
            if (nearValue == from)
                ++out[leafOf(farValue)];
        }
        return out;
    };

    ASSERT_EQ(1u, byLeaf["Corv_StorageSystem"].size());
    const std::string corv = byLeaf["Corv_StorageSystem"][0]->GetInstanceName();
    const std::string serial = "000290017351";
    EXPECT_EQ("CORVANTA+" + serial, prop(corv, "Name"));
    EXPECT_EQ(serial, prop(corv, "OtherIdentifyingInfo"));
    EXPECT_EQ(12u, serial.size());
    EXPECT_EQ("Corvanta V3 array " + serial, prop(corv, "ElementName"));
    // The partner's serial, from which the remote-replication collections
    // are named.
    EXPECT_EQ("000290017388", prop(corv, "Description"));

    const std::map<std::string, int> corvServices = {
        {"Corv_StorageConfigurationService", 1},  {"Corv_ControllerConfigurationService", 1},
        {"Corv_ElementCompositionService", 1},    {"Corv_ReplicationService", 1},
        {"Corv_StorageHardwareIDManagementService", 1}, {"Corv_BlockStatisticsService", 1},
        {"Corv_TierPolicyService", 1},            {"Corv_SystemRegistrationService", 1},
        {"Corv_GroupMaskingMappingService", 1}};
    EXPECT_EQ(corvServices, farEnds("VANTOR_HostedService", "Antecedent", corv));
    for (const auto& s : corvServices) {
        const std::string name = byLeaf[s.first].at(0)->GetInstanceName();
        EXPECT_EQ(prop(corv, "Name"), prop(name, "SystemName")) << name;
        EXPECT_EQ("Corv_StorageSystem", prop(name, "SystemCreationClassName")) << name;
    }
    // The statistics service of a Corvanta array is one the session never
    // replaces.
    EXPECT_EQ("VantorBlockStatisticsService", prop(byLeaf["Corv_BlockStatisticsService"][0]->GetInstanceName(),
                                                   "Name"));

    // Chassis, profile and software.
    const std::map<std::string, int> corvPackaging = {{"Corv_ArrayChassis", 1}};
    EXPECT_EQ(corvPackaging, farEnds("VANTOR_SystemPackaging", "Dependent", corv));
    const std::string chassis = byLeaf["Corv_ArrayChassis"].at(0)->GetInstanceName();
    EXPECT_EQ(prop(corv, "Name"), prop(chassis, "Tag"));
    EXPECT_EQ(std::string::npos, prop(chassis, "ElementName").find("V3"));
    // The system implements the Array profile and, with its processors,
    // the Multiple Computer System subprofile.
    const std::map<std::string, int> profiles = {{"QX_RegisteredProfile", 1}, {"QX_RegisteredSubProfile", 1}};
    EXPECT_EQ(profiles, farEnds("VANTOR_ElementConformsToProfile", "ManagedElement", corv));
    // Each subprofile of the Array profile, joined to it, with the elements
    // that implement it.
    const std::string arrayProfile = byLeaf["QX_RegisteredProfile"].at(0)->GetInstanceName();
    const std::map<std::string, int> subprofiles = {{"QX_RegisteredSubProfile", 8}};
    EXPECT_EQ(subprofiles, farEnds("VANTOR_SubProfileRequiresProfile", "Antecedent", arrayProfile));
    const std::map<std::string, std::map<std::string, int>> implementers = {
        {"Block Services", {{"Corv_StorageConfigurationService", 1}}},
        {"Job Control", {{"Corv_StorageConfigurationService", 1}, {"Corv_ReplicationService", 1}}},
        {"Replication Services", {{"Corv_ReplicationService", 1}}},
        {"Disk Drive Lite", {{"Corv_DiskDrive", 16}}},
        {"Multiple Computer System", {{"Corv_StorageSystem", 1}, {"Corv_StorageProcessorSystem", 2}}},
        {"FC Target Ports", {{"Corv_FrontEndFCPort", 8}}},
        // The iSCSI endpoints that implement it are the session's, which
        // it links to it as it makes them (no record of the data names them).
        {"iSCSI Target Ports", {}},
        {"Group Masking and Mapping", {{"Corv_GroupMaskingMappingService", 1}}}};
    std::map<std::string, std::map<std::string, int>> implemented;
    for (const xr::XMLInstance* sub : byLeaf["QX_RegisteredSubProfile"]) {
        const std::string name = sub->GetInstanceName();
        EXPECT_EQ("11", prop(name, "RegisteredOrganization")) << name;
        EXPECT_EQ(prop(arrayProfile, "RegisteredVersion"), prop(name, "RegisteredVersion")) << name;
        implemented[prop(name, "RegisteredName")] = farEnds("VANTOR_ElementConformsToProfile", "ConformantStandard", name);
    }
    EXPECT_EQ(implementers, implemented);
    const std::map<std::string, int> software = {{"QX_SoftwareIdentity", 1}};
    EXPECT_EQ(software, farEnds("VANTOR_ElementSoftwareIdentity", "Dependent", corv));
    EXPECT_EQ(1u, byName.count("root/vantor:QX_SoftwareIdentity%InstanceID=Simulator+Provider"));

    // Capabilities: of the configuration service, the replication service,
    // the tier policy service and of each thin pool, whose names hold
    // "TP0000".
    auto capsOf = [&](const std::string& leaf) {
        return farEnds("VANTOR_ElementCapabilities", "ManagedElement", byLeaf[leaf].at(0)->GetInstanceName());
    };
    EXPECT_EQ((std::map<std::string, int>{{"Corv_StorageConfigurationServiceCapabilities", 1}}),
              capsOf("Corv_StorageConfigurationService"));
    EXPECT_EQ((std::map<std::string, int>{{"Corv_ReplicationServiceCapabilities", 1}}),
              capsOf("Corv_ReplicationService"));
    EXPECT_EQ((std::map<std::string, int>{{"Corv_StorageTierCapabilities", 1}}), capsOf("Corv_TierPolicyService"));
    // The group masking capabilities, of the service and of the system,
    // where a client looks for them.
    EXPECT_EQ((std::map<std::string, int>{{"Corv_GroupMaskingMappingCapabilities", 1}}),
              capsOf("Corv_GroupMaskingMappingService"));
    EXPECT_EQ((std::map<std::string, int>{{"Corv_GroupMaskingMappingCapabilities", 1}}), capsOf("Corv_StorageSystem"));
    EXPECT_EQ(prop(corv, "Name"),
              prop(byLeaf["Corv_ReplicationServiceCapabilities"].at(0)->GetInstanceName(), "InstanceID"));
    ASSERT_EQ(3u, byLeaf["Corv_VirtualProvisioningPool"].size());
    for (const xr::XMLInstance* pool : byLeaf["Corv_VirtualProvisioningPool"]) {
        const std::string name = pool->GetInstanceName();
        EXPECT_EQ(0u, prop(name, "PoolID").rfind("TP0000", 0)) << name;
        EXPECT_NE(std::string::npos, name.find("TP0000")) << name;
        EXPECT_EQ((std::map<std::string, int>{{"Corv_PoolStorageConfigurationCapabilities", 1},
                                              {"Corv_StoragePoolCapabilities", 1}}),
                  farEnds("VANTOR_ElementCapabilities", "ManagedElement", name))
            << name;
    }
    // What the capabilities say the methods do: volumes made in one pool,
    // changed and grown, never shrunk; creation, deletion and growth by
    // jobs, pools neither made nor removed; a replica made by a job, its
    // state changed in the call.
    for (const xr::XMLInstance* caps : byLeaf["Corv_PoolStorageConfigurationCapabilities"])
        EXPECT_EQ("3 5 6 12", prop(caps->GetInstanceName(), "SupportedStorageElementFeatures"))
            << caps->GetInstanceName();
    const std::string scsCaps = byLeaf["Corv_StorageConfigurationServiceCapabilities"].at(0)->GetInstanceName();
    EXPECT_EQ("5 6 7", prop(scsCaps, "SupportedAsynchronousActions"));
    EXPECT_EQ("", prop(scsCaps, "SupportedSynchronousActions"));
    const std::string rsCaps = byLeaf["Corv_ReplicationServiceCapabilities"].at(0)->GetInstanceName();
    EXPECT_EQ("2", prop(rsCaps, "SupportedAsynchronousActions"));
    EXPECT_EQ("4", prop(rsCaps, "SupportedSynchronousActions"));
    // Every pool hosted by its system, and every disk's drive on the system
    // with the disk's extent as its storage.
    for (const char* family : {"Corv", "Farl"}) {
        const std::string system = byLeaf[std::string(family) + "_StorageSystem"].at(0)->GetInstanceName();
        const std::string prim = std::string(family) + "_PrimordialStoragePool";
        const std::string conc = std::string(family) + (family == std::string("Corv") ? "_VirtualProvisioningPool"
                                                                                       : "_UnifiedStoragePool");
        EXPECT_EQ((std::map<std::string, int>{{prim, 1}, {conc, 3}}),
                  farEnds(std::string(family) + "_HostedStoragePool", "GroupComponent", system))
            << family;
        ASSERT_EQ(16u, byLeaf[std::string(family) + "_DiskDrive"].size()) << family;
        for (const xr::XMLInstance* drive : byLeaf[std::string(family) + "_DiskDrive"]) {
            const std::string name = drive->GetInstanceName();
            EXPECT_EQ(prop(system, "Name"), prop(name, "SystemName")) << name;
            const std::map<std::string, int> extent = {{std::string(family) + "_DiskExtent", 1}};
            EXPECT_EQ(extent, farEnds("VANTOR_MediaPresent", "Antecedent", name)) << name;
        }
    }
    // Tier policies, each placing one pool.
    ASSERT_EQ(2u, byLeaf["Corv_TierPolicyRule"].size());
    for (const xr::XMLInstance* rule : byLeaf["Corv_TierPolicyRule"])
        EXPECT_EQ((std::map<std::string, int>{{"Corv_VirtualProvisioningPool", 1}}),
                  farEnds("Corv_AssociatedTierPolicy", "Antecedent", rule->GetInstanceName()))
            << rule->GetInstanceName();

    // Each front-end port with its endpoint, named by the port's WWN, on
    // the port's processor.
    ASSERT_EQ(8u, byLeaf["Corv_FrontEndFCPort"].size());
    for (const xr::XMLInstance* port : byLeaf["Corv_FrontEndFCPort"]) {
        const std::string name = port->GetInstanceName();
        std::string endpoint;
        for (const xr::XMLInstance* a : byLeaf["VANTOR_DeviceSAPImplementation"])
            if (prop(a->GetInstanceName(), "Antecedent") == name)
                endpoint = prop(a->GetInstanceName(), "Dependent");
        ASSERT_EQ(1u, byName.count(endpoint)) << name;
        EXPECT_EQ("Corv_FCSCSIProtocolEndpoint", leafOf(endpoint));
        EXPECT_EQ(prop(name, "PermanentAddress"), prop(endpoint, "Name"));
        EXPECT_EQ(prop(name, "SystemName"), prop(endpoint, "SystemName"));
        size_t hosted = 0;
        for (const xr::XMLInstance* a : byLeaf["VANTOR_HostedAccessPoint"])
            if (prop(a->GetInstanceName(), "Dependent") == endpoint) {
                ++hosted;
                EXPECT_EQ(prop(name, "SystemName"), prop(prop(a->GetInstanceName(), "Antecedent"), "Name"));
            }
        EXPECT_EQ(1u, hosted) << endpoint;
    }

    // The Farlight array's services and chassis.
    ASSERT_EQ(1u, byLeaf["Farl_StorageSystem"].size());
    const std::string farl = byLeaf["Farl_StorageSystem"][0]->GetInstanceName();
    const std::map<std::string, int> farlServices = {
        {"Farl_StorageConfigurationService", 1},  {"Farl_ControllerConfigurationService", 1},
        {"Farl_ReplicationService", 1},           {"Farl_StorageHardwareIDManagementService", 1},
        {"Farl_BlockStatisticsService", 1},       {"Farl_PrivilegeManagementService", 1}};
    EXPECT_EQ(farlServices, farEnds("VANTOR_HostedService", "Antecedent", farl));
    EXPECT_EQ((std::map<std::string, int>{{"Farl_ArrayChassis", 1}}),
              farEnds("VANTOR_SystemPackaging", "Dependent", farl));
    EXPECT_EQ(0u, prop(byLeaf["Farl_ArrayChassis"].at(0)->GetInstanceName(), "Tag").rfind("Farlight", 0));
}

// Texts that every protocol must carry unchanged: markup characters,
// quotes and non-ASCII UTF-8.
TEST_F(ShippedData, SomeNamesHoldMarkupQuotesAndUtf8)
{
    std::map<std::string, std::string> found;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector())
            for (const xr::XMLProperty& p : i.GetXMLPropertyVector())
                if (const std::string v = p.GetValue(); std::any_of(v.begin(), v.end(), [](char ch) {
                        return ch == '&' || ch == '<' || ch == '"' || static_cast<unsigned char>(ch) >= 0x80;
                    }))
                    found[i.GetLeafClass() + "." + p.GetName()] = p.GetValue();
    const std::map<std::string, std::string> expected = {
        {"Corv_StorageVolume.ElementName", "corv_vol_07 \"Ops & Dev\" <QA> Gr\xc3\xbc\xc3\x9f" "e"},
        {"QX_RegisteredProfile.Caption", "Array profile \xe2\x80\x9cSMI-S\xe2\x80\x9d & <8.0>"}};
    EXPECT_EQ(expected, found);
}

// Decodes a record name: class and key texts in ascending key order.
bool parseName(const std::string& name, std::string* cls,
               std::vector<std::pair<std::string, std::string>>* keys)
{
    size_t colon = name.find(':');
    size_t pct = name.find('%');
    if (colon == std::string::npos || pct == std::string::npos || colon > pct)
        return false;
    *cls = name.substr(0, pct);
    std::string key, value;
    bool inValue = false;
    for (size_t i = pct + 1; i <= name.size(); ++i) {
        char c = i < name.size() ? name[i] : '%';
        if (c == '\\' && i + 1 < name.size()) {
            (inValue ? value : key) += name[++i];
        } else if (c == '%') {
            if (!inValue)
                return false;
            keys->emplace_back(key, value);
            key.clear();
            value.clear();
            inValue = false;
        } else if (c == '=' && !inValue) {
            inValue = true;
        } else {
            (inValue ? value : key) += c;
        }
    }
    return true;
}

TEST_F(ShippedData, EveryInstanceIsReadWithItsKeysAndReferencesResolved)
{
    EXPECT_EQ(0, instanceCode);
    EXPECT_EQ(std::vector<std::string>(), *instanceLog);
    EXPECT_EQ("", *instanceOut);
    EXPECT_EQ("", *instanceErr);
    std::map<std::string, size_t> counts;
    std::map<std::string, const xr::XMLInstance*> byName;
    size_t total = 0;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            EXPECT_EQ(c.GetClassName(), i.GetLeafClass());
            ++counts[i.GetLeafClass()];
            ++total;
            EXPECT_TRUE(byName.emplace(i.GetInstanceName(), &i).second) << i.GetInstanceName();
        }
    EXPECT_EQ(INSTANCE_COUNTS, counts);
    EXPECT_EQ(INSTANCES_TOTAL, total);
    EXPECT_EQ(INSTANCE_COUNTS.size(), classes->size());

    size_t references = 0, values = 0;
    for (const auto& [name, inst] : byName) {
        const api::ClassDef* d = def(inst->GetLeafClass());
        ASSERT_NE(nullptr, d) << inst->GetLeafClass();
        std::set<std::string> classKeys;
        auto it = d->getKeyProperties();
        while (it->hasNext())
            classKeys.insert(it->next().getName());

        std::vector<std::pair<std::string, std::string>> recordKeys;
        for (const xr::XMLProperty& p : inst->GetXMLPropertyVector()) {
            const api::PropertyDef* pd = d->findProperty(p.GetName(), false);
            ASSERT_NE(nullptr, pd) << name << " " << p.GetName();
            EXPECT_EQ(static_cast<int>(pd->getType().getType()), typeCode(p.GetType()))
                << name << " " << p.GetName();
            EXPECT_EQ(pd->isKey(), p.GetIsKey() == "TRUE") << name << " " << p.GetName();
            if (p.GetIsKey() == "TRUE")
                recordKeys.emplace_back(p.GetName(), p.GetValue());
            if (p.GetType() == "REFERENCE") {
                ++references;
                EXPECT_EQ(1u, byName.count(p.GetValue())) << name << " " << p.GetName();
            } else {
                // Every value reads back as the text it was written in.
                const api::Type::TypeE base = pd->getType().getBase();
                const std::vector<std::string> texts =
                    pd->getType().isArray() ? p.GetValues()
                                            : std::vector<std::string>{p.GetValue()};
                for (const std::string& t : texts) {
                    try {
                        EXPECT_EQ(t, api::Value(t, base).toString()) << name << " " << p.GetName();
                    } catch (const std::exception& e) {
                        ADD_FAILURE() << name << " " << p.GetName() << " " << t << ": " << e.what();
                    }
                }
                ++values;
            }
        }
        std::set<std::string> keyNames;
        for (const auto& k : recordKeys)
            keyNames.insert(k.first);
        EXPECT_EQ(classKeys, keyNames) << name;
        // The record's name is the instance name of its class and keys.
        std::sort(recordKeys.begin(), recordKeys.end());
        std::string cls;
        std::vector<std::pair<std::string, std::string>> nameKeys;
        ASSERT_TRUE(parseName(name, &cls, &nameKeys)) << name;
        EXPECT_EQ(NS + ":" + inst->GetLeafClass(), cls);
        EXPECT_EQ(recordKeys, nameKeys) << name;
    }
    EXPECT_EQ(REFERENCES_TOTAL, references);
    EXPECT_EQ(VALUES_TOTAL, values);
}

// Values that tie the instances together: capacities add up, each element
// has one statistics instance of its element type, devices sit on their
// array or processor.
TEST_F(ShippedData, CapacitiesAndStatisticsAgreeAcrossAssociations)
{
    std::map<std::string, std::map<std::string, std::string>> props;
    std::map<std::string, std::string> leaf;
    std::map<std::string, std::vector<const xr::XMLInstance*>> byAssoc;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            leaf[i.GetInstanceName()] = i.GetLeafClass();
            for (const xr::XMLProperty& p : i.GetXMLPropertyVector())
                props[i.GetInstanceName()][p.GetName()] = p.GetValue();
            byAssoc[i.GetLeafClass()].push_back(&i);
        }
    auto u64 = [&](const std::string& inst, const std::string& p) {
        return std::stoull(props.at(inst).at(p));
    };

    // Pools: what is allocated from each, and what is left.
    std::map<std::string, uint64_t> allocated;
    std::map<std::string, size_t> dependents;
    for (const xr::XMLInstance* a : byAssoc["VANTOR_AllocatedFromStoragePool"]) {
        const std::string& pool = props[a->GetInstanceName()]["Antecedent"];
        const std::string& dep = props[a->GetInstanceName()]["Dependent"];
        uint64_t space = u64(a->GetInstanceName(), "SpaceConsumed");
        allocated[pool] += space;
        ++dependents[dep];
        if (leaf[dep].find("StorageVolume") != std::string::npos) {
            EXPECT_EQ(space, u64(dep, "VantorSpaceConsumed"));
            EXPECT_EQ(space, u64(dep, "NumberOfBlocks") * u64(dep, "BlockSize"));
        } else {
            EXPECT_EQ(space, u64(dep, "TotalManagedSpace"));
        }
    }
    const std::set<std::string> poolClasses = {
        "Corv_PrimordialStoragePool", "Corv_VirtualProvisioningPool",
        "Farl_PrimordialStoragePool", "Farl_UnifiedStoragePool"};
    size_t pools = 0;
    for (const auto& [name, cls] : leaf) {
        if (!poolClasses.count(cls))
            continue;
        ++pools;
        EXPECT_EQ(u64(name, "TotalManagedSpace"),
                  u64(name, "RemainingManagedSpace") + allocated[name])
            << name;
        EXPECT_EQ(props[name]["Primordial"] == "true", dependents.count(name) == 0) << name;
    }
    EXPECT_EQ(8u, pools);
    // Every volume and concrete pool is allocated from exactly one pool.
    for (const auto& [dep, n] : dependents)
        EXPECT_EQ(1u, n) << dep;
    EXPECT_EQ(86u, dependents.size());

    // The primordial pool's disks hold its whole capacity.
    std::map<std::string, uint64_t> diskBytes;
    for (const xr::XMLInstance* a : byAssoc["VANTOR_ConcreteDependency"]) {
        const std::string& disk = props[a->GetInstanceName()]["Antecedent"];
        diskBytes[props[a->GetInstanceName()]["Dependent"]] +=
            u64(disk, "NumberOfBlocks") * u64(disk, "BlockSize");
    }
    EXPECT_EQ(2u, diskBytes.size());
    for (const auto& [pool, bytes] : diskBytes)
        EXPECT_EQ(u64(pool, "TotalManagedSpace"), bytes) << pool;

    // One statistics instance per system, volume and port, of its type.
    std::map<std::string, int> statsOf;
    for (const xr::XMLInstance* a : byAssoc["VANTOR_ElementStatisticalData"]) {
        const std::string& element = props[a->GetInstanceName()]["ManagedElement"];
        const std::string& stats = props[a->GetInstanceName()]["Stats"];
        const std::string& cls = leaf[element];
        int expected = cls.find("StorageSystem") != std::string::npos            ? 2
                       : cls.find("StorageVolume") != std::string::npos          ? 8
                       : cls.find("FrontEndFCPort") != std::string::npos         ? 6
                       : cls.find("StorageProcessorSystem") != std::string::npos ? 3
                       : cls.find("DiskExtent") != std::string::npos             ? 10
                                                                                 : -1;
        EXPECT_EQ(expected, std::stoi(props[stats]["ElementType"])) << element;
        EXPECT_TRUE(statsOf.emplace(element, expected).second) << element;
    }
    EXPECT_EQ(134u, statsOf.size());

    // Volumes and disks on their array, ports on their processor, which is
    // on that array.
    std::map<std::string, std::string> system;
    for (const xr::XMLInstance* a : byAssoc["VANTOR_SystemDevice"]) {
        const std::string& group = props[a->GetInstanceName()]["GroupComponent"];
        const std::string& part = props[a->GetInstanceName()]["PartComponent"];
        EXPECT_EQ(props[group]["Name"], props[part]["SystemName"]) << part;
        EXPECT_TRUE(system.emplace(part, group).second) << part;
    }
    EXPECT_EQ(160u, system.size());
    for (const xr::XMLInstance* a : byAssoc["VANTOR_ComponentCS"]) {
        const std::string& group = props[a->GetInstanceName()]["GroupComponent"];
        const std::string& part = props[a->GetInstanceName()]["PartComponent"];
        EXPECT_EQ(0u, props[part]["Name"].rfind(props[group]["Name"] + "+", 0)) << part;
    }
}

// The session tells the families apart by substrings of a record's name:
// "FARL" or "Farl_" (hidden in the SMI-S 8.0 mode) and "CORV" or "Corv_".
// Each name names one family but the provider's own software identity, no
// element is one that the session leaves out of statistics ("+DF-"), and
// only the Corvanta system is marked as a third-generation array ("V3"),
// whose service-level pools and settings the session builds itself.
TEST_F(ShippedData, EveryNameTellsItsArrayFamily)
{
    auto has = [](const std::string& s, const char* part) {
        return s.find(part) != std::string::npos;
    };
    std::map<std::string, size_t> perFamily;
    std::vector<std::string> marked;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            const std::string& n = i.GetInstanceName();
            const bool farl = has(n, "FARL") || has(n, "Farl_");
            const bool corv = has(n, "CORV") || has(n, "Corv_");
            if (n == "root/vantor:QX_SoftwareIdentity%InstanceID=Simulator+Provider") {
                EXPECT_FALSE(farl || corv) << n;
                ++perFamily["provider"];
            } else if (has(n, ":QX_StorageHardwareID%")) {
                // A host's port, logged in to the front end.
                EXPECT_FALSE(farl || corv) << n;
                ++perFamily["host"];
            } else {
                EXPECT_NE(farl, corv) << n;
                ++perFamily[farl ? "Farlight" : "Corvanta"];
            }
            EXPECT_FALSE(has(n, "+DF-")) << n;
            for (const xr::XMLProperty& p : i.GetXMLPropertyVector()) {
                if (p.GetName() == "ElementName" && has(p.GetValue(), "V3")) {
                    marked.push_back(n);
                }
            }
        }
    EXPECT_EQ(std::vector<std::string>{"root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem"
                                       "%Name=CORVANTA+000290017351"},
              marked);
    EXPECT_EQ(FAMILY_COUNTS, perFamily);
}

TEST_F(ShippedData, EveryStatisticsRuleIsAccepted)
{
    char dir[] = "/tmp/xmlsim-data-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    com::vantor::pelk::bexl::io::Properties settings;
    settings.setProperty("db.dir", dir);
    {
    xr::Session* session = new xr::Session("ShippedDataTest", settings);
    api::SessionRef ref(session);
    std::vector<std::string> log;
    std::string out, err;
    {
        Records records;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        xr::PDCConfigDataParser().parsePDCConfigData(ref, PDC);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        log = records.str();
    }
    EXPECT_EQ("", out);
    EXPECT_EQ("", err);
    const std::vector<std::string> reading = {
        "INFO :   PDC Config Data XML Parsing Started " + PDC,
        "INFO :   PDC Config Data XML Parsing Completed"};
    EXPECT_EQ(reading, log);

    const xr::Session::ConfigDataMap rules = session->getPerformanceDataConfiguraionsMap();
    EXPECT_EQ(RULES.size(), rules.size());
    for (const Rule& r : RULES) {
        std::string key = std::to_string(r.elementType) + ":" + r.property;
        auto it = rules.find(key);
        ASSERT_NE(rules.end(), it) << key;
        const xr::PerformanceDataConfiguration& c = *it->second;
        EXPECT_EQ(r.property, c.getPropertyName()) << key;
        EXPECT_EQ(r.elementType, c.getElementType()) << key;
        EXPECT_EQ(r.from, c.getRangeFrom()) << key;
        EXPECT_EQ(r.to, c.getRangeTo()) << key;
        EXPECT_EQ(r.latency, c.getLatency()) << key;
        EXPECT_TRUE(c.isCounter()) << key;
        EXPECT_EQ(100u, c.getInitialValue()) << key;
        EXPECT_EQ(RULE_MAX, c.getMaxValue()) << key;
    }

    // The rules of each element type are the counters its statistics
    // instances carry, and each names a property of the statistics class.
    std::map<int, std::set<std::string>> ruled, carried;
    for (const Rule& r : RULES)
        ruled[r.elementType].insert(r.property);
    const api::ClassDef* statsClass = def("VANTOR_BlockStorageStatisticalData");
    ASSERT_NE(nullptr, statsClass);
    for (const Rule& r : RULES)
        EXPECT_NE(nullptr, statsClass->findProperty(r.property, false)) << r.property;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            if (i.GetLeafClass().find("BlockStorageStatisticalData") == std::string::npos)
                continue;
            int type = -1;
            std::set<std::string> counters;
            for (const xr::XMLProperty& p : i.GetXMLPropertyVector()) {
                if (p.GetName() == "ElementType")
                    type = std::stoi(p.GetValue());
                else if (p.GetType() == "uint64" && p.GetName() != "VantorSequence")
                    counters.insert(p.GetName());
            }
            if (carried.count(type)) {
                EXPECT_EQ(carried[type], counters) << i.GetInstanceName();
            } else {
                carried[type] = counters;
            }
        }
    EXPECT_EQ(ruled, carried);
    }
    std::remove(xr::Session::session_persist_path("ShippedDataTest", settings).c_str());
    rmdir(dir);
}

// scripts/make-run-config puts the data files into the run directory when
// they are missing and leaves the administrator's edited copy alone.
TEST(ShippedDataRunConfig, CopiesMissingFilesAndKeepsEditedOnes)
{
    char dir[] = "/tmp/xmlsim-run-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string runDir = std::string(dir) + "/run";
    const std::string target = runDir + "/providers/simarray/";
    const std::string command = "QUMO_BUILD_DIR=" + quoted(dir) + " bash " +
                                quoted(SOURCE_ROOT + "/scripts/make-run-config") + " " +
                                quoted(runDir) + " 2>" + quoted(std::string(dir) + "/err");
    const std::vector<std::string> names = {"SimArray_instances.xml", "SimArray_pdc.xml",
                                            "SimArray_prg.xml"};
    int status = -1;
    EXPECT_EQ(runDir + "/config\n", run(command, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ("", slurp(std::string(dir) + "/err"));
    for (const std::string& n : names)
        EXPECT_EQ(slurp(DATA_DIR + "/" + n), slurp(target + n)) << n;
    // Beside them the registration the bridge's out-of-process proxy reads.
    EXPECT_EQ("SimArray_instances.xml\nSimArray_pdc.xml\nSimArray_prg.xml\nTirsaProvider_SimArray_prg.xml\n",
              run("ls " + quoted(target), &status));

    // An edited rules file stays; a removed class file comes back.
    const std::string edited = slurp(PDC) + "<!-- administrator's note -->\n";
    std::ofstream(target + "SimArray_pdc.xml", std::ios::binary) << edited;
    std::remove((target + "SimArray_prg.xml").c_str());
    EXPECT_EQ(runDir + "/config\n", run(command, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(edited, slurp(target + "SimArray_pdc.xml"));
    EXPECT_EQ(slurp(PRG), slurp(target + "SimArray_prg.xml"));
    EXPECT_EQ(slurp(INSTANCES), slurp(target + "SimArray_instances.xml"));
    EXPECT_EQ("make-run-config: kept as they are in " + runDir +
                  " (they differ from what would be made now): providers/simarray/SimArray_pdc.xml\n",
              slurp(std::string(dir) + "/err"));
    // Said once.
    EXPECT_EQ(runDir + "/config\n", run(command, &status));
    EXPECT_EQ("", slurp(std::string(dir) + "/err"));
    run("rm -rf " + quoted(dir), &status);
}

// scripts/make-run-config also puts the bridge that serves the sample array
// into the run directory: TirsaProvider.conf with the run directory filled
// in, the owner-only folder of the session's instance cache, and the
// registration and roles made from the class list, so that every class of
// the class-definition file is served and may be used by administrators
// and managers, with every method but the test methods, which are for
// administrators only.
TEST_F(ShippedData, RunConfigServesTheArrayThroughTheBridge)
{
    char dir[] = "/tmp/xmlsim-bridge-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string runDir = std::string(dir) + "/run";
    const std::string providers = runDir + "/providers/";
    const std::string command = "QUMO_BUILD_DIR=" + quoted(dir) + " bash " +
                                quoted(SOURCE_ROOT + "/scripts/make-run-config") + " " + quoted(runDir) +
                                " 2>" + quoted(std::string(dir) + "/err");
    int status = -1;
    EXPECT_EQ(runDir + "/config\n", run(command, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ("", slurp(std::string(dir) + "/err"));

    const std::string registration = SOURCE_ROOT + "/qumo-addons/Providers/TirsaProvider/registration/";
    // Its paths are relative, from its own directory, so that a copy of
    // the run directory serves its own files.
    const std::string conf = slurp(registration + "TirsaProvider.conf");
    EXPECT_EQ(conf, slurp(providers + "TirsaProvider.conf"));
    EXPECT_EQ(std::string::npos, conf.find(runDir));
    for (const char* line :
         {"\nTirsaProvider/com.vantor.pelk.tirsa.api.Session.providers=SimArray\n",
          "\nTirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.SimArray.entry="
          "com.vantor.pelk.tirsa.xmlreader.Session\n",
          "\nVERSION=80\n", "\npersist_to_disk=yes\n", "\ncorv_vol_create_delay_sec=30\n"})
        EXPECT_NE(std::string::npos, conf.find(line)) << line;
    for (const char* key : {"xmlfilepath", "prgxmlfilepath"}) {
        const std::string file = std::string(key) == "xmlfilepath" ? "SimArray_instances.xml" : "SimArray_prg.xml";
        EXPECT_NE(std::string::npos, conf.find("\nTirsaProvider/com.vantor.pelk.tirsa.xmlreader.Session." +
                                               std::string(key) + "=./simarray/" + file + "\n"))
            << key;
    }
    EXPECT_NE(std::string::npos, conf.find("\nPDCConfigData=./simarray/SimArray_pdc.xml\n"));
    EXPECT_NE(std::string::npos, conf.find("\ndb.dir=../work/simarray\n"));
    EXPECT_NE(std::string::npos, conf.find("\n/com.vantor.pelk.bexl.log.Control.directory=../logs\n"));
    // Out of process the proxy reads its registration where make-run-config
    // put it.
    EXPECT_NE(std::string::npos,
              conf.find("\nTirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.SimArray.oopp.config.prg_dir="
                        "./simarray\n"));
    EXPECT_NE("", slurp(providers + "simarray/TirsaProvider_SimArray_prg.xml"));
    // The export and unexport delays stay short.
    for (const char* key : {"corv_export_delay_sec", "farl_export_delay_sec", "corv_unexport_delay_sec",
                            "farl_unexport_delay_sec"}) {
        const size_t at = conf.find(std::string("\n") + key + "=");
        ASSERT_NE(std::string::npos, at) << key;
        EXPECT_GE(5, atoi(conf.c_str() + at + strlen(key) + 2)) << key;
    }
    struct stat cache;
    ASSERT_EQ(0, stat((runDir + "/work/simarray").c_str(), &cache));
    EXPECT_TRUE(S_ISDIR(cache.st_mode));
    EXPECT_EQ(0700u, cache.st_mode & 0777u);

    // The classes of the class-definition file, with their methods.
    std::vector<std::string> classNames;
    std::vector<std::string> methodNames;
    const xc::DOMElement* list = children(prgRoot, "ClassList").at(0);
    for (const xc::DOMElement* c : children(list, "Class")) {
        classNames.push_back(attr(c, "Name"));
        for (const xc::DOMElement* m : children(c, "Method"))
            if (std::find(methodNames.begin(), methodNames.end(), attr(m, "Name")) == methodNames.end())
                methodNames.push_back(attr(m, "Name"));
    }
    ASSERT_EQ(CLASSES.size(), classNames.size());

    xc::XercesDOMParser regParser;
    regParser.parse((providers + "TirsaSimArray_prg.xml").c_str());
    ASSERT_NE(nullptr, regParser.getDocument());
    const xc::DOMElement* reg = regParser.getDocument()->getDocumentElement();
    const std::vector<std::pair<std::string, std::string>> header = {
        {"Name", "TirsaProvider:SimArray"}, {"NAMESPACE", "root/vantor"}, {"Vendor", "Vantor"},
        {"PROTOCOLINTERFACE", "CIM"}, {"APIMAPPING", "Tirsa"}, {"Type", "Instance"},
        {"Location", "TirsaProvider"}};
    for (const auto& h : header) {
        const auto found = children(reg, h.first);
        ASSERT_EQ(1u, found.size()) << h.first;
        EXPECT_EQ(h.second, attr(found[0], "Value")) << h.first;
    }
    std::vector<std::string> registered;
    for (const xc::DOMElement* c : children(children(reg, "ClassList").at(0), "Class"))
        registered.push_back(attr(c, "Name"));
    EXPECT_EQ(classNames, registered);
    // The server names a qualifier by its Name attribute. Every parameter
    // of the registration says both whether it is an input and whether it
    // is an output; the data's other qualifiers are carried over as they
    // are.
    const auto isDirection = [](const std::string& name) { return name == "In" || name == "Out"; };
    size_t qualifiers = 0;
    for (const xc::DOMElement* q : descendants(reg, "Qualifier")) {
        EXPECT_NE("", attr(q, "Name"));
        const auto* parent = static_cast<const xc::DOMElement*>(q->getParentNode());
        if (!(isDirection(attr(q, "Name")) && narrow(parent->getTagName()) == "Parameter"))
            ++qualifiers;
    }
    for (const xc::DOMElement* parameter : descendants(reg, "Parameter")) {
        std::vector<std::string> directions;
        for (const xc::DOMElement* q : children(parameter, "Qualifier"))
            if (isDirection(attr(q, "Name")))
                directions.push_back(attr(q, "Name"));
        EXPECT_EQ((std::vector<std::string>{"In", "Out"}), directions) << attr(parameter, "Name");
    }
    size_t dataQualifiers = 0;
    for (const xc::DOMElement* q : descendants(list, "Qualifier")) {
        const auto* parent = static_cast<const xc::DOMElement*>(q->getParentNode());
        if (!(isDirection(attr(q, "name")) && narrow(parent->getTagName()) == "Parameter"))
            ++dataQualifiers;
    }
    EXPECT_EQ(dataQualifiers, qualifiers);
    EXPECT_EQ(descendants(list, "Property").size(), descendants(reg, "Property").size());
    EXPECT_EQ(descendants(list, "Parameter").size(), descendants(reg, "Parameter").size());

    xc::XercesDOMParser rolesParser;
    rolesParser.parse((providers + "TirsaProvider_SimArray_Roles.xml").c_str());
    ASSERT_NE(nullptr, rolesParser.getDocument());
    const auto auths = children(rolesParser.getDocument()->getDocumentElement(), "Authorization");
    ASSERT_EQ(1u, auths.size());
    EXPECT_EQ("root/vantor", attr(auths[0], "nameSpace"));
    // The test methods every simulated instance accepts are for
    // administrators only, on each class; the rest for both roles.
    const std::vector<std::string> testMethods = {"TriggerModifyEvent", "TriggerAddOrDeleteEvent",
                                                  "SetFailOnDemand", "GetErrors"};
    std::vector<std::string> objects, methods, adminOnly;
    for (const xc::DOMElement* e : children(auths[0])) {
        std::vector<std::string> roles;
        for (const xc::DOMElement* r : children(e, "Role"))
            roles.push_back(attr(r, "Name"));
        const std::string name = attr(e, "Name");
        if (name.find('.') != std::string::npos) {
            EXPECT_EQ("Method", narrow(e->getTagName())) << name;
            EXPECT_EQ((std::vector<std::string>{"administrator"}), roles) << name;
            adminOnly.push_back(name);
            continue;
        }
        EXPECT_EQ((std::vector<std::string>{"administrator", "manager"}), roles) << name;
        (narrow(e->getTagName()) == "Object" ? objects : methods).push_back(name);
    }
    EXPECT_EQ(classNames, objects);
    std::vector<std::string> otherMethods, perClass;
    for (const std::string& m : methodNames)
        if (std::find(testMethods.begin(), testMethods.end(), m) == testMethods.end())
            otherMethods.push_back(m);
    for (const std::string& c : classNames)
        for (const std::string& m : testMethods)
            perClass.push_back(c + "." + m);
    EXPECT_EQ(otherMethods, methods);
    EXPECT_EQ(44u, methods.size());
    EXPECT_EQ(perClass, adminOnly);

    // Made once: a second run keeps the administrator's edits.
    const std::string edited = slurp(providers + "TirsaProvider.conf") + "VERSION=46\n";
    std::ofstream(providers + "TirsaProvider.conf", std::ios::binary) << edited;
    EXPECT_EQ(runDir + "/config\n", run(command, &status));
    EXPECT_EQ(edited, slurp(providers + "TirsaProvider.conf"));
    EXPECT_EQ("make-run-config: kept as they are in " + runDir +
                  " (they differ from what would be made now): providers/TirsaProvider.conf\n",
              slurp(std::string(dir) + "/err"));
    run("rm -rf " + quoted(dir), &status);
}

}  // namespace
