// com::vantor::pelk::tirsa::xmlreader::Instance: every instance the
// simulated array hands to the object layer. A property-map instance that
// also knows its class definition and namespace and fills its non-key
// properties on demand from the session's XML property records. The static
// members are the conversions from the XML texts to typed values, the name
// tables the method handlers compare against, and the process-wide locks
// those handlers share.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "CallStores.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::bexl::mt {
class SysMutex;
}
namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class ParameterSet;
class Property;
class PropertySet;
class Value;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::xmlreader {

class Session;
class XMLProperty;

class Instance : public api::base::InstanceOps {
public:
    static const char CLASS_NAME[];  // "Instance"

    // Process-wide, made when the library is loaded; they point to objects
    // the library owns, so that unloading it frees them.
    static com::vantor::pelk::bexl::mt::SysMutex* mutex10;  // job creation
    static com::vantor::pelk::bexl::mt::SysMutex* mutex20;  // replication groups and replicas
    static com::vantor::pelk::bexl::mt::SysMutex* mutex30;  // masking views
    static com::vantor::pelk::bexl::mt::SysMutex* mutex40;  // statistics methods
    static com::vantor::pelk::bexl::mt::SysMutex* mutex50;  // pool settings
    static com::vantor::pelk::bexl::mt::SysMutex* mutex60;  // the synchronization list
    static const std::string MINUS;  // "-"

    // Main constructor: sparse, in that class and namespace. The class
    // definition belongs to the session's class registry and must outlive
    // the instance.
    Instance(const api::SessionRef& session, const api::ClassDef& classDef,
             const std::string& nameSpace);
    // No class definition (getClass answers the object layer's null class),
    // an empty namespace and a false sparse flag.
    explicit Instance(const api::SessionRef& session);
    // Copies carry the class definition, the namespace and the sparse flag.
    Instance(const Instance& other);
    Instance& operator=(const Instance& other);

    // A new instance without properties.
    static api::InstanceRef NewInstance(const api::SessionRef& session,
                                        const api::ClassDef& classDef,
                                        const std::string& nameSpace);
    // The class's instance factory: a new instance in the namespace of the
    // class's qualified name, with the keys of the first set (a key it lacks
    // stays unset; a property the class lacks is refused). The second set is
    // not applied; callers set further properties afterwards.
    static api::InstanceRef NewInstance(const api::SessionRef& session,
                                        const api::ClassDef& classDef,
                                        const api::PropertySet& keyProps,
                                        const api::PropertySet& properties);
    // Registers the instance under the identifier in the session's
    // InstanceID map; the session must be a simulated-array session.
    static void AddInstRefToMaps(Change& change, const api::SessionRef& session,
                                 const api::InstanceRef& instance, const std::string& instanceId);

    // ---- block statistics: the methods of a block statistics service.
    // Every one answers sint32 0; missing required parameters end it
    // quietly with a DEBUG line. The caller holds mutex40.
    api::Value invokeMethodCreateManifestCollection(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodAddOrModifyManifest(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodRemoveManifests(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodGetStatisticsCollection(CallStores& change, api::ParameterSet& parameters);
    // The result-role ends of the source's statistics associations of that
    // class (or a class related to it either way) whose role end is the
    // source itself.
    std::vector<api::InstanceRef> getAssociatorsPDC(const api::InstanceRef& source,
                                                    const std::string& assocClassName,
                                                    const std::string& role,
                                                    const std::string& resultRole);
    // The elements of one statistics element type of this service's
    // system; type 2 of a system that does not exist gives one null.
    std::vector<api::InstanceRef> getElements(unsigned short elementType);
    // One record per element of the manifest, "+" written as the session's
    // separator; empty without elements. Counters advance in the session's
    // history.
    std::string processAManifest(Change& change, const api::InstanceRef& manifest,
                                 const std::vector<api::InstanceRef>& elements);
    // The class's instance of that Name (any case), else a copy of its
    // first instance, else null.
    api::InstanceRef getElement(const api::ClassDef* classDef, const std::string& name);

    const api::ClassDef& getClass() const override;
    std::string getNamespace() const override;
    // The instance's own flag, separate from the object layer's populate
    // state: true for every instance a factory makes.
    bool isSparse() const override;
    // Stores without the write check and without interception, at once:
    // the fill of an instance, an instance being made before anyone can
    // read it, a query's own values. The array's writes take their change
    // (Change::set), which comes here.
    void privilegedSetProperty(const std::string& name, const api::Value& value) override;
    void changeProperty(api::base::ValueDrafts* drafts, const std::string& name, const api::Value& value);
    void removeProperty(const std::string& name) override;
    bool invalidate() override;
    // Counts the changes of the properties of every simulated instance in
    // the process, raised after each change (also of a failed one): equal
    // counts, no value of any of them changed in between.
    static uint64_t valueChanges() { return valueChangeCount.load(std::memory_order_acquire); }
    // Any non-key property, whatever the class lets a client change, at
    // once (keys are refused): for what privilegedSetProperty serves.
    void setProperty(const std::string& name, const api::Value& value) override;
    // A client's write (ModifyInstance, SetProperty): only the properties
    // the class marks writable. The change is copied onto the instance the
    // session holds under this name and is in the instance cache when the
    // call returns.
    void setProperties(const api::PropertySet& properties) override;
    // The same as a part of the change given.
    void setProperties(CallStores& change, const api::PropertySet& properties);

    // Every record whose key text is not "TRUE" (any case), typed by its type
    // text; a record that cannot be stored is left out.
    void setNonKeyProperties(const std::vector<XMLProperty>& properties);

    // XML type names to type codes; the array flag only for the exact text
    // "true", never for "void" or an unknown name.
    static api::Type::TypeE getDefDataType(const std::string& typeName,
                                           const std::string& arrayText);
    // A record's type text: "[]" at the end for arrays, "REF <class>" for
    // references.
    static api::Type::TypeE getPropertyDataType(const std::string& typeText);
    // One text as a value of the type; references are looked up in the
    // session's InstanceID map. An array type gives one element made of the
    // whole text. Texts without a readable number give 0 or false.
    static api::Value Convert(const std::string& text, api::Type::TypeE type,
                              const api::SessionRef& session);
    // Each text as an element of the array type; the type must be an array.
    static api::Value Convert(const std::vector<std::string>& texts, api::Type::TypeE type,
                              const api::SessionRef& session);
    // Cuts text at every separator and picks by mode: 0 the first two parts
    // joined again, 1 the second, 2 the fourth (else the third), 3 the third,
    // 4 the third to the last joined again; the empty text when there are too
    // few parts or for any other mode.
    static std::string split(const std::string& text, const std::string& separator, int mode);
    static bool vectorContainsElementType(const std::vector<uint16_t>& elementTypes,
                                          uint16_t elementType);
    // A host port's identifier read by clients as its StorageID and IDType
    // (2, a port's WWN, for the "W" form; 5, an iSCSI name, for "I"):
    // those it lacks are taken from its InstanceID. True when it changed.
    static bool identifyHardwareId(Change& change, api::Instance& hid);
    // A group member that is a host port's identifier keeps the StorageID it
    // was made with; one without (kept by an earlier version) takes the last
    // 16 characters of its id. Then as identifyHardwareId.
    static void identifyMember(Change& change, api::Instance& hid);
    // The identifiers kept in the persistent cache, each given what it
    // lacks of the above and kept so.
    static void identifyKeptHardwareIds(Change& change, Session& session);

    // The storage configuration service's volume methods (Provisioning.cpp):
    // each answers a sint32 code and adds its output parameters to the set.
    api::Value invokeMethodCreateOrModifyElementFromStoragePool(CallStores& change,
                                                                api::ParameterSet& parameters);
    api::Value invokeMethodVantorCreateMultipleTypeElementsFromStoragePool(
        CallStores& change, api::ParameterSet& parameters);
    // Both ReturnToStoragePool and ReturnElementsToStoragePool.
    api::Value invokeMethodReturnToStoragePool(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodVantorReturnToStoragePool(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodVantorBindElement(CallStores& change, api::ParameterSet& parameters);

    // The controller configuration service's masking groups
    // (MaskingGroups.cpp, Membership.cpp, GroupDeletion.cpp): CreateGroup
    // answers 0, the others 4096 with a job (4 when their work was cut
    // short); forced failures raise.
    api::Value invokeMethodCreateGroup(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodAddMembers(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodRemoveMembers(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodVantorMoveMembers(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodDeleteGroup(CallStores& change, api::ParameterSet& parameters);
    // Masking views of the Corvanta controller configuration service
    // (MaskingViews.cpp): each answers sint32 4096 with a Job, 4 when its
    // work was cut short, 5 for a call without a group it needs.
    api::Value invokeMethodCreateMaskingView(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodDeleteMaskingView(CallStores& change, api::ParameterSet& parameters);
    // The view of ElementName on the system, recorded and listed; null when
    // an object-layer failure stopped it (logged).
    api::InstanceRef createView(CallStores& change, api::ParameterSet& parameters, std::string systemName);
    // Protocol controllers of the Farlight controller configuration
    // service (ProtocolControllers.cpp): sint32 4096, 4 when cut short, 5
    // for an empty ProtocolControllers.
    api::Value invokeMethodExposePaths(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodHidePaths(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodDeleteProtocolController(CallStores& change, api::ParameterSet& parameters);
    // Hardware identifiers and host-initiator registration (HardwareIDs.cpp):
    // sint32 0, 4 when cut short, 5 for a registration without its arrays.
    api::Value invokeMethodCreateStorageHardwareID(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodDeleteStorageHardwareID(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodVantorManuallyRegisterHostInitiators(CallStores& change,
                                                                api::ParameterSet& parameters);

    // Pool size limits and extents (PoolQueries.cpp), composite elements
    // and pool constituents (CompositeElements.cpp), pool settings
    // (StorageSettings.cpp), tier policy rules, the Rewindor flag and system
    // refresh (TierPolicy.cpp). A class they need that the schema lacks is
    // raised as NOT_FOUND.
    api::Value invokeMethodGetSupportedSizeRange(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodGetAvailableExtents(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodCreateOrModifyCompositeElement(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodGetCompositeElements(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodVantorGetStoragePoolConstituentElements(CallStores& change,
                                                                   api::ParameterSet& parameters);
    api::Value invokeMethodCreateSetting(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodModifyStorageTierPolicyRule(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodVantorSetUnsetRewindor(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodVantorRefreshSystem(CallStores& change, api::ParameterSet& parameters);

    // The replication capabilities' queries (ReplicationQueries.cpp): sint32
    // 0, 4 when a failure cut them short.
    api::Value invokeMethodGetDefaultReplicationSettingData(CallStores& change,
                                                            api::ParameterSet& parameters);
    api::Value invokeMethodGetSupportedOperations(CallStores& change, api::ParameterSet& parameters);
    // The replication service's aspects (SynchronizationAspects.cpp): sint32
    // 0, 4 when failed on demand or cut short, 5 without a known source
    // volume.
    api::Value invokeMethodCreateSynchronizationAspect(CallStores& change, api::ParameterSet& parameters);
    // Remote-replication groups of the replication service
    // (ReplicationGroups.cpp): CreateGroup answers sint32 0, 4 when forced
    // to fail or cut short, 5 without GroupName and Members; DeleteGroup
    // answers sint32 0 with a Job after the unexport wait, 4 for a group it
    // cannot delete, and raises a forced failure.
    api::Value invokeMethodCreateLomarGroup(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodDeleteLomarGroup(CallStores& change, api::ParameterSet& parameters);
    // Element and list replicas of the replication service
    // (ElementReplicas.cpp, ListReplicas.cpp): sint32 0 and 4096 with a
    // Job, 5 for inputs they cannot use, 4 when their work was cut short;
    // forced failures raise.
    api::Value invokeMethodCreateElementReplica(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodCreateListReplica(CallStores& change, api::ParameterSet& parameters);
    // Group replicas (GroupReplicas.cpp): CreateGroupReplica answers
    // sint32 0 with a Job and the group Synchronization, 5 without
    // SourceGroup, 4 when its work was cut short, and raises a forced
    // failure before its work; CreateGroupReplicaFromElementSynchronizations
    // answers sint32 0 with the GroupSynchronization, 5 for inputs it
    // cannot use, and raises a forced failure after its work.
    api::Value invokeMethodCreateGroupReplica(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodCreateGroupReplicaFromElementSynchronizations(
        CallStores& change, api::ParameterSet& parameters);

    // ---- extrinsic methods
    // Runs the handler of every class group the instance's class belongs
    // to, then the methods every class accepts; the last handler's value is
    // the answer, the default Value when no handler ran.
    // A change of its own: it waits what its handlers gathered to wait
    // (CallStores::waitAfterwards) once it has ended.
    api::Value invokeMethod(const std::string& name, api::ParameterSet& parameters) override;
    // The same as a part of the change given, which its opener ends.
    api::Value invokeMethod(CallStores& change, const std::string& name, api::ParameterSet& parameters);

    // Test methods every simulated instance accepts.
    api::Value invokeMethodTriggerModifyEvent(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodTriggerAddOrDeleteEvent(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodSetFailOnDemand(CallStores& change, api::ParameterSet& parameters);
    [[noreturn]] api::Value invokeMethodGetErrors(CallStores& change, api::ParameterSet& parameters);
    // The replication service's RemoveMembers: answers 0, does nothing.
    api::Value invokeMethodLomarRemoveMembers(CallStores& change, api::ParameterSet& parameters);

    // Changes of synchronizations (ReplicaSynchronization.cpp): one
    // operation on one synchronization answers uint32 0 with a Job (sint32
    // 4 on a failed snapshot, uint32 4 otherwise), a list's copy state
    // sint32 0 (uint32 4); both answer 5 for inputs they cannot use.
    api::Value invokeMethodModifyReplicaSynchronization(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodModifyListSynchronization(CallStores& change, api::ParameterSet& parameters);
    // A snapshot's define state (DefineStates.cpp): sint32 4096 with a Job,
    // 4 when its work was cut short, 5 for inputs it cannot use.
    api::Value invokeMethodModifySettingsDefineState(CallStores& change, api::ParameterSet& parameters);
    // The relationships of the array's replicas (ReplicationRelationships.cpp):
    // sint32 0 with Synchronizations; forced failures raise.
    api::Value invokeMethodGetReplicationRelationships(CallStores& change, api::ParameterSet& parameters);
    api::Value invokeMethodGetReplicationRelationshipInstances(CallStores& change,
                                                               api::ParameterSet& parameters);

    // Toggles the property between the two values and announces it with a
    // modification indication carrying the instance as it was.
    void sendArrayModificationEvent(CallStores& change, const api::InstanceRef& instance,
                                    const std::string& name, const api::Value& value1,
                                    const api::Value& value2);
    // The same toggle without an indication.
    void sendSwitchModificationEvent(CallStores& change, const api::InstanceRef& instance,
                                     const std::string& name, const api::Value& value1,
                                     const api::Value& value2) const;
    // Announce the named element; the session's instances stay as they are.
    void creationEvent(CallStores& change, const api::ClassDef& type, const std::string& elementName);
    void deletionEvent(CallStores& change, const api::ClassDef& type, const std::string& elementName);
    // Revive or delete one instance of the class, then announce it.
    void creationEvent(CallStores& change, const api::ClassDef& type);
    void deletionEvent(CallStores& change, const api::ClassDef& type);

    // The fail-on-demand key of a method on this instance's system:
    // SystemName + "+" + the method (or the variant suffix a handler uses).
    std::string failOnDemandKey(const std::string& method) const;
    // Uses one forced failure of the key up and answers the count there was
    // (0: not told to fail), as one step under the table's lock.
    unsigned short takeFailOnDemand(const std::string& key) const;

    // Copies client changes of a volume or masking group onto the instance
    // the session holds under the same name; only changes made through
    // setProperties arrive here, with the change of the client's write.
    // The object layer's hook asked alone is a change of its own.
    void interceptSetProperties(std::vector<api::Property>& properties) override;
    void interceptSetProperties(CallStores& change, std::vector<api::Property>& properties);
    void interceptSetProperty(CallStores& change, const std::string& name, const api::Value& value);

    // ---- jobs
    // "root/vantor:QX_ConcreteJob%InstanceID=": a job's name is this and its
    // identifier.
    static const char JOB_NAME_PREFIX[];
    // A running job of the method, made for this instance's system (it must
    // have SystemCreationClassName and SystemName) and registered in the
    // session's identifier map, and cached with persistence on. A failure is
    // logged and raised as an Exception of family FAILED; the job made so
    // far is then withdrawn.
    api::InstanceRef createJob(CallStores& change, std::string methodName);
    // Raised by a method asked to delete again, resize, mask or copy a
    // volume whose deletion job is still running, or to delete one that a
    // replica job still copies, in words naming the job; the handlers'
    // guards let it through to the client.
    class DeletionPending : public api::Exception {
    public:
        explicit DeletionPending(const std::string& text)
            : api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0, text)
        {
        }
    };
    // Raises DeletionPending for such a volume (anything else passes).
    static void refuseWhileBeingDeleted(const Session& session, const api::InstanceRef& element);
    // The same for a volume to delete, which a replica job's copy holds
    // too.
    static void refuseDeletionWhileInUse(const Session& session, const api::InstanceRef& element);
    // The same for each reference the parameter gives, one or an array;
    // a parameter of another type is left to the handler.
    static void refuseWhileBeingDeleted(const Session& session, const api::ParameterSet& parameters,
                                        const char* name);

    // Name tables: each text is the constant's name after its prefix.
    static const char CLASS_NAME_Brocade_BlockManifest[];
    static const char CLASS_NAME_Brocade_ManifestCollection[];
    static const char CLASS_NAME_Brocade_QueryStatisticsCollection[];
    static const char CLASS_NAME_CIM_BlockStatisticsManifest[];
    static const char CLASS_NAME_CIM_BlockStatisticsManifestCollection[];
    static const char CLASS_NAME_CIM_BlockStatisticsService[];
    static const char CLASS_NAME_CIM_DiskDrive[];
    static const char CLASS_NAME_CIM_GroupSynchronized[];
    static const char CLASS_NAME_CIM_ReplicationService[];
    static const char CLASS_NAME_CIM_StorageExtent[];
    static const char CLASS_NAME_CIM_StoragePool[];
    static const char CLASS_NAME_CIM_StorageSynchronized[];
    static const char CLASS_NAME_CIM_Synchronized[];
    static const char CLASS_NAME_Corv_BackEndFCPort[];
    static const char CLASS_NAME_Corv_BlockManifest[];
    static const char CLASS_NAME_Corv_BlockStatisticsService[];
    static const char CLASS_NAME_Corv_ControllerConfigurationService[];
    static const char CLASS_NAME_Corv_FrontEndFCPort[];
    static const char CLASS_NAME_Corv_ManifestCollection[];
    static const char CLASS_NAME_Corv_QueryStatisticsCollection[];
    static const char CLASS_NAME_Corv_StorageConfigurationService[];
    static const char CLASS_NAME_Farl_BlockManifest[];
    static const char CLASS_NAME_Farl_BlockStatisticsService[];
    static const char CLASS_NAME_Farl_ControllerConfigurationService[];
    static const char CLASS_NAME_Farl_ManifestCollection[];
    static const char CLASS_NAME_Farl_QueryStatisticsCollection[];
    static const char CLASS_NAME_VANTOR_DiskExtent[];
    static const char CLASS_NAME_VANTOR_ReplicationService[];
    static const char CLASS_NAME_VANTOR_StorageConfigurationService[];
    static const char CLASS_NAME_VANTOR_StorageHardwareIDManagementService[];
    static const char CLASS_NAME_VANTOR_StoragePool[];
    static const char CLASS_NAME_VANTOR_StorageProcessorSystem[];
    static const char CLASS_NAME_VANTOR_StorageVolume[];
    static const char CLASS_NAME_VANTOR_SystemRegistrationService[];
    static const char CLASS_NAME_VANTOR_TierPolicyService[];

    static const char METH_NAME_AddMembers[];
    static const char METH_NAME_AddOrModifyManifest[];
    static const char METH_NAME_CreateElementReplica[];
    static const char METH_NAME_CreateGroup[];
    static const char METH_NAME_CreateManifestCollection[];
    static const char METH_NAME_CreateMaskingView[];
    static const char METH_NAME_CreateOrModifyElementFromStoragePool[];
    static const char METH_NAME_CreateStorageHardwareID[];
    static const char METH_NAME_DeleteGroup[];
    static const char METH_NAME_DeleteMaskingView[];
    static const char METH_NAME_DeleteProtocolController[];
    static const char METH_NAME_ExposePaths[];
    static const char METH_NAME_GetAvailableExtents[];
    static const char METH_NAME_GetReplicationRelationshipInstances[];
    static const char METH_NAME_GetStatisticsCollection[];
    static const char METH_NAME_GetSupportedSizeRange[];
    static const char METH_NAME_HidePaths[];
    static const char METH_NAME_ModifyReplicaSynchronization[];
    static const char METH_NAME_ModifySettingsDefineState[];
    static const char METH_NAME_ModifyStorageTierPolicyRule[];
    static const char METH_NAME_RemoveManifests[];
    static const char METH_NAME_RemoveMembers[];
    static const char METH_NAME_TriggerAddOrDeleteEvent[];
    static const char METH_NAME_TriggerModifyEvent[];
    static const char METH_NAME_VantorGetStoragePoolConstituentElements[];
    static const char METH_NAME_VantorRefreshSystem[];
    static const char METH_NAME_VantorReturnToStoragePool[];

    static const char PARAM_NAME_AddOrDelete[];
    static const char PARAM_NAME_AvailableExtents[];
    static const char PARAM_NAME_ClassName[];
    static const char PARAM_NAME_CopyState[];
    static const char PARAM_NAME_ElementID[];
    static const char PARAM_NAME_ElementName[];
    static const char PARAM_NAME_ElementType[];
    static const char PARAM_NAME_ElementTypes[];
    static const char PARAM_NAME_Goal[];
    static const char PARAM_NAME_GroupName[];
    static const char PARAM_NAME_InPool[];
    static const char PARAM_NAME_Job[];
    static const char PARAM_NAME_Locality[];
    static const char PARAM_NAME_LUNames[];
    static const char PARAM_NAME_Manifest[];
    static const char PARAM_NAME_ManifestCollection[];
    static const char PARAM_NAME_Manifests[];
    static const char PARAM_NAME_MaximumVolumeSize[];
    static const char PARAM_NAME_Members[];
    static const char PARAM_NAME_MinimumVolumeSize[];
    static const char PARAM_NAME_Mode[];
    static const char PARAM_NAME_Operation[];
    static const char PARAM_NAME_OutElements[];
    static const char PARAM_NAME_Pool[];
    static const char PARAM_NAME_PropertyName[];
    static const char PARAM_NAME_PropertyValue1[];
    static const char PARAM_NAME_PropertyValue2[];
    static const char PARAM_NAME_ProtocolControllers[];
    static const char PARAM_NAME_Size[];
    static const char PARAM_NAME_SourceElement[];
    static const char PARAM_NAME_Statistics[];
    static const char PARAM_NAME_statisticsFormat[];  // "StatisticsFormat"
    static const char PARAM_NAME_StatisticsList[];
    static const char PARAM_NAME_StorageID[];
    static const char PARAM_NAME_Synchronizations[];
    static const char PARAM_NAME_SyncType[];
    static const char PARAM_NAME_SystemName[];
    static const char PARAM_NAME_Type[];
    static const char PARAM_NAME_VantorNodeID[];
    static const char PARAM_NAME_VolumeSizeDivisor[];

    static const char ASSOC_NAME_Brocade_MemberOfCollection_MC_BM[];
    static const char ASSOC_NAME_CIM_AssociatedComponentExtent[];
    static const char ASSOC_NAME_CIM_AssociatedRemainingExtent[];
    static const char ASSOC_NAME_CIM_ConcreteComponent[];
    static const char ASSOC_NAME_CIM_MemberOfCollection[];
    static const char ASSOC_NAME_Corv_MemberOfCollection_MC_BM[];
    static const char ASSOC_NAME_Farl_MemberOfCollection_MC_BM[];
    static const char ASSOC_NAME_VANTOR_AllocatedFromStoragePool[];
    static const char ASSOC_NAME_VANTOR_ComponentCS[];
    static const char ASSOC_NAME_VANTOR_ConcreteDependency[];
    static const char ASSOC_NAME_VANTOR_SystemDevice[];

protected:
    // The object layer's own per-property hook stays as it is.
    using api::base::InstanceOps::interceptSetProperty;

    ~Instance() override;
    // Fills the non-key properties from the session's temporary XML
    // property list.
    void privilegedPopulate() override;

private:
    static std::atomic<uint64_t> valueChangeCount;
    static void noteValueChange() { valueChangeCount.fetch_add(1, std::memory_order_acq_rel); }
    // Raises the count when it goes, however the change ended.
    struct NotedChange {
        ~NotedChange() { noteValueChange(); }
    };
    // The session as the simulated array's own; raises for any other.
    static Session& simulatedSession(const api::SessionRef& session);
    // The map holds that job name, or the cache does with persistence on.
    static bool jobNameTaken(const Session& session, const std::string& name);

    bool sparse;
    std::string nameSpace;
    const api::ClassDef* classDef;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
