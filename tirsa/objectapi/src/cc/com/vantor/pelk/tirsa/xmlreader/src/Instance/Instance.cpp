#include "Instance/Instance.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CallStores.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "XmlReaderClassDef.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::mt::SysMutex;
using com::vantor::pelk::bexl::sys::StackTrack;

const char Instance::CLASS_NAME[] = "Instance";

namespace {
// Owned by the library, so that unloading it frees them.
SysMutex methodLocks[6];
}  // namespace
SysMutex* Instance::mutex10 = &methodLocks[0];
SysMutex* Instance::mutex20 = &methodLocks[1];
SysMutex* Instance::mutex30 = &methodLocks[2];
SysMutex* Instance::mutex40 = &methodLocks[3];
SysMutex* Instance::mutex50 = &methodLocks[4];
SysMutex* Instance::mutex60 = &methodLocks[5];
const std::string Instance::MINUS("-");

// Each table text is the constant's name after its prefix.
#define XMLSIM_NAME(prefix, name) const char Instance::prefix##name[] = #name;

XMLSIM_NAME(CLASS_NAME_, Brocade_BlockManifest)
XMLSIM_NAME(CLASS_NAME_, Brocade_ManifestCollection)
XMLSIM_NAME(CLASS_NAME_, Brocade_QueryStatisticsCollection)
XMLSIM_NAME(CLASS_NAME_, CIM_BlockStatisticsManifest)
XMLSIM_NAME(CLASS_NAME_, CIM_BlockStatisticsManifestCollection)
XMLSIM_NAME(CLASS_NAME_, CIM_BlockStatisticsService)
XMLSIM_NAME(CLASS_NAME_, CIM_DiskDrive)
XMLSIM_NAME(CLASS_NAME_, CIM_GroupSynchronized)
XMLSIM_NAME(CLASS_NAME_, CIM_ReplicationService)
XMLSIM_NAME(CLASS_NAME_, CIM_StorageExtent)
XMLSIM_NAME(CLASS_NAME_, CIM_StoragePool)
XMLSIM_NAME(CLASS_NAME_, CIM_StorageSynchronized)
XMLSIM_NAME(CLASS_NAME_, CIM_Synchronized)
XMLSIM_NAME(CLASS_NAME_, Corv_BackEndFCPort)
XMLSIM_NAME(CLASS_NAME_, Corv_BlockManifest)
XMLSIM_NAME(CLASS_NAME_, Corv_BlockStatisticsService)
XMLSIM_NAME(CLASS_NAME_, Corv_ControllerConfigurationService)
XMLSIM_NAME(CLASS_NAME_, Corv_FrontEndFCPort)
XMLSIM_NAME(CLASS_NAME_, Corv_ManifestCollection)
XMLSIM_NAME(CLASS_NAME_, Corv_QueryStatisticsCollection)
XMLSIM_NAME(CLASS_NAME_, Corv_StorageConfigurationService)
XMLSIM_NAME(CLASS_NAME_, Farl_BlockManifest)
XMLSIM_NAME(CLASS_NAME_, Farl_BlockStatisticsService)
XMLSIM_NAME(CLASS_NAME_, Farl_ControllerConfigurationService)
XMLSIM_NAME(CLASS_NAME_, Farl_ManifestCollection)
XMLSIM_NAME(CLASS_NAME_, Farl_QueryStatisticsCollection)
XMLSIM_NAME(CLASS_NAME_, VANTOR_DiskExtent)
XMLSIM_NAME(CLASS_NAME_, VANTOR_ReplicationService)
XMLSIM_NAME(CLASS_NAME_, VANTOR_StorageConfigurationService)
XMLSIM_NAME(CLASS_NAME_, VANTOR_StorageHardwareIDManagementService)
XMLSIM_NAME(CLASS_NAME_, VANTOR_StoragePool)
XMLSIM_NAME(CLASS_NAME_, VANTOR_StorageProcessorSystem)
XMLSIM_NAME(CLASS_NAME_, VANTOR_StorageVolume)
XMLSIM_NAME(CLASS_NAME_, VANTOR_SystemRegistrationService)
XMLSIM_NAME(CLASS_NAME_, VANTOR_TierPolicyService)

XMLSIM_NAME(METH_NAME_, AddMembers)
XMLSIM_NAME(METH_NAME_, AddOrModifyManifest)
XMLSIM_NAME(METH_NAME_, CreateElementReplica)
XMLSIM_NAME(METH_NAME_, CreateGroup)
XMLSIM_NAME(METH_NAME_, CreateManifestCollection)
XMLSIM_NAME(METH_NAME_, CreateMaskingView)
XMLSIM_NAME(METH_NAME_, CreateOrModifyElementFromStoragePool)
XMLSIM_NAME(METH_NAME_, CreateStorageHardwareID)
XMLSIM_NAME(METH_NAME_, DeleteGroup)
XMLSIM_NAME(METH_NAME_, DeleteMaskingView)
XMLSIM_NAME(METH_NAME_, DeleteProtocolController)
XMLSIM_NAME(METH_NAME_, ExposePaths)
XMLSIM_NAME(METH_NAME_, GetAvailableExtents)
XMLSIM_NAME(METH_NAME_, GetReplicationRelationshipInstances)
XMLSIM_NAME(METH_NAME_, GetStatisticsCollection)
XMLSIM_NAME(METH_NAME_, GetSupportedSizeRange)
XMLSIM_NAME(METH_NAME_, HidePaths)
XMLSIM_NAME(METH_NAME_, ModifyReplicaSynchronization)
XMLSIM_NAME(METH_NAME_, ModifySettingsDefineState)
XMLSIM_NAME(METH_NAME_, ModifyStorageTierPolicyRule)
XMLSIM_NAME(METH_NAME_, RemoveManifests)
XMLSIM_NAME(METH_NAME_, RemoveMembers)
XMLSIM_NAME(METH_NAME_, TriggerAddOrDeleteEvent)
XMLSIM_NAME(METH_NAME_, TriggerModifyEvent)
XMLSIM_NAME(METH_NAME_, VantorGetStoragePoolConstituentElements)
XMLSIM_NAME(METH_NAME_, VantorRefreshSystem)
XMLSIM_NAME(METH_NAME_, VantorReturnToStoragePool)

XMLSIM_NAME(PARAM_NAME_, AddOrDelete)
XMLSIM_NAME(PARAM_NAME_, AvailableExtents)
XMLSIM_NAME(PARAM_NAME_, ClassName)
XMLSIM_NAME(PARAM_NAME_, CopyState)
XMLSIM_NAME(PARAM_NAME_, ElementID)
XMLSIM_NAME(PARAM_NAME_, ElementName)
XMLSIM_NAME(PARAM_NAME_, ElementType)
XMLSIM_NAME(PARAM_NAME_, ElementTypes)
XMLSIM_NAME(PARAM_NAME_, Goal)
XMLSIM_NAME(PARAM_NAME_, GroupName)
XMLSIM_NAME(PARAM_NAME_, InPool)
XMLSIM_NAME(PARAM_NAME_, Job)
XMLSIM_NAME(PARAM_NAME_, Locality)
XMLSIM_NAME(PARAM_NAME_, LUNames)
XMLSIM_NAME(PARAM_NAME_, Manifest)
XMLSIM_NAME(PARAM_NAME_, ManifestCollection)
XMLSIM_NAME(PARAM_NAME_, Manifests)
XMLSIM_NAME(PARAM_NAME_, MaximumVolumeSize)
XMLSIM_NAME(PARAM_NAME_, Members)
XMLSIM_NAME(PARAM_NAME_, MinimumVolumeSize)
XMLSIM_NAME(PARAM_NAME_, Mode)
XMLSIM_NAME(PARAM_NAME_, Operation)
XMLSIM_NAME(PARAM_NAME_, OutElements)
XMLSIM_NAME(PARAM_NAME_, Pool)
XMLSIM_NAME(PARAM_NAME_, PropertyName)
XMLSIM_NAME(PARAM_NAME_, PropertyValue1)
XMLSIM_NAME(PARAM_NAME_, PropertyValue2)
XMLSIM_NAME(PARAM_NAME_, ProtocolControllers)
XMLSIM_NAME(PARAM_NAME_, Size)
XMLSIM_NAME(PARAM_NAME_, SourceElement)
XMLSIM_NAME(PARAM_NAME_, Statistics)
// The parameter's name is capitalised; the constant's is not.
const char Instance::PARAM_NAME_statisticsFormat[] = "StatisticsFormat";
XMLSIM_NAME(PARAM_NAME_, StatisticsList)
XMLSIM_NAME(PARAM_NAME_, StorageID)
XMLSIM_NAME(PARAM_NAME_, Synchronizations)
XMLSIM_NAME(PARAM_NAME_, SyncType)
XMLSIM_NAME(PARAM_NAME_, SystemName)
XMLSIM_NAME(PARAM_NAME_, Type)
XMLSIM_NAME(PARAM_NAME_, VantorNodeID)
XMLSIM_NAME(PARAM_NAME_, VolumeSizeDivisor)

XMLSIM_NAME(ASSOC_NAME_, Brocade_MemberOfCollection_MC_BM)
XMLSIM_NAME(ASSOC_NAME_, CIM_AssociatedComponentExtent)
XMLSIM_NAME(ASSOC_NAME_, CIM_AssociatedRemainingExtent)
XMLSIM_NAME(ASSOC_NAME_, CIM_ConcreteComponent)
XMLSIM_NAME(ASSOC_NAME_, CIM_MemberOfCollection)
XMLSIM_NAME(ASSOC_NAME_, Corv_MemberOfCollection_MC_BM)
XMLSIM_NAME(ASSOC_NAME_, Farl_MemberOfCollection_MC_BM)
XMLSIM_NAME(ASSOC_NAME_, VANTOR_AllocatedFromStoragePool)
XMLSIM_NAME(ASSOC_NAME_, VANTOR_ComponentCS)
XMLSIM_NAME(ASSOC_NAME_, VANTOR_ConcreteDependency)
XMLSIM_NAME(ASSOC_NAME_, VANTOR_SystemDevice)

#undef XMLSIM_NAME

Session& Instance::simulatedSession(const api::SessionRef& session)
{
    if (!session)
        api::throwNullSessionRefException();
    Session* simulated = dynamic_cast<Session*>(session.get());
    if (simulated == nullptr)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                             "Not a simulated-array session.");
    return *simulated;
}

// ---------------------------------------------------------------- construction

Instance::Instance(const api::SessionRef& session, const api::ClassDef& classDef,
                   const std::string& nameSpace)
    : api::base::InstanceOps(session), sparse(true), nameSpace(nameSpace), classDef(&classDef)
{
    StackTrack track("Instance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

Instance::Instance(const api::SessionRef& session)
    : api::base::InstanceOps(session), sparse(false), classDef(nullptr)
{
    StackTrack track("Instance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

Instance::Instance(const Instance& other)
    : bexl::mem::RefCntObject(other), api::Instance(other), api::base::InstanceOps(other),
      sparse(other.sparse), nameSpace(other.nameSpace), classDef(other.classDef)
{
    StackTrack track("Instance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

Instance& Instance::operator=(const Instance& other)
{
    if (this == &other)
        return *this;
    const NotedChange noted;
    api::base::InstanceOps::operator=(other);
    sparse = other.sparse;
    nameSpace = other.nameSpace;
    classDef = other.classDef;
    return *this;
}

Instance::~Instance()
{
    StackTrack track("~Instance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

api::InstanceRef Instance::NewInstance(const api::SessionRef& session,
                                       const api::ClassDef& classDef,
                                       const std::string& nameSpace)
{
    StackTrack track("NewInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return api::InstanceRef(new Instance(session, classDef, nameSpace));
}

api::InstanceRef Instance::NewInstance(const api::SessionRef& session,
                                       const api::ClassDef& classDef,
                                       const api::PropertySet& keyProps,
                                       const api::PropertySet& /*properties*/)
{
    StackTrack track("NewInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::string className;
    std::string nameSpace;
    api::ClassDef::parseFqName(classDef.getFqName(), className, nameSpace);
    Instance* made = new Instance(session, classDef, nameSpace);
    // Held before the keys are set, so a refused key releases the instance.
    api::InstanceRef ref(made);
    // The keys the set holds, each checked against the class; a key it
    // lacks stays unset (the object layer's own key store would refuse the
    // whole set), so an empty set gives an instance without properties.
    CI_AutoPtr_U<api::ConstPropertyIterator> keys = keyProps.getAll();
    while (keys->hasNext()) {
        const api::Property& key = keys->next();
        const api::PropertyDef& def = classDef.getProperty(key.getName(), false);
        if (def.isKey())
            made->api::base::InstanceOps::privilegedSetProperty(def.getName(), key.getValue());
    }
    return ref;
}

void Instance::AddInstRefToMaps(Change& change, const api::SessionRef& session,
                                const api::InstanceRef& instance, const std::string& instanceId)
{
    StackTrack track("AddInstRefToMaps()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    simulatedSession(session).AddInstanceRefToInstIDMap(change, instanceId, instance);
}

// ---------------------------------------------------------------- accessors

const api::ClassDef& Instance::getClass() const
{
    return classDef != nullptr ? *classDef : api::Instance::nullClassDef();
}

std::string Instance::getNamespace() const
{
    return nameSpace;
}

bool Instance::isSparse() const
{
    return sparse;
}

std::atomic<uint64_t> Instance::valueChangeCount{0};

void Instance::privilegedSetProperty(const std::string& name, const api::Value& value)
{
    const NotedChange noted;
    api::base::InstanceOps::privilegedSetProperty(name, value);
}

void Instance::changeProperty(api::base::ValueDrafts* drafts, const std::string& name, const api::Value& value)
{
    const NotedChange noted;
    api::base::InstanceOps::changeProperty(drafts, name, value);
}

void Instance::removeProperty(const std::string& name)
{
    const NotedChange noted;
    api::base::InstanceOps::removeProperty(name);
}

bool Instance::invalidate()
{
    const NotedChange noted;
    return api::base::InstanceOps::invalidate();
}

// ---------------------------------------------------------------- population

void Instance::privilegedPopulate()
{
    StackTrack track("privilegedPopulate()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef session = getSession();
    // A copy: the session's list has no lock of its own.
    const std::vector<XMLProperty> records = simulatedSession(session).getTempXMLProps();
    const api::ClassDef& type = getClass();
    for (const XMLProperty& record : records) {
        const api::PropertyDef* def = type.findProperty(record.GetName(), false);
        if (def == nullptr || def->isKey())
            continue;
        if (record.GetValue().empty())
            continue;
        const api::Type::TypeE code = def->getType().getType();
        const api::Value value = api::Type::isArray(code)
                                     ? Convert(record.GetValues(), code, session)
                                     : Convert(record.GetValue(), code, session);
        privilegedSetProperty(def->getName(), value);
    }
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
