#include "IndicationSubscriptionClassRegistration.h"

#include "Class.h"
#include "InstanceManager.h"
#include "CIM_AbstractIndicationSubscription.h"
#include "CIM_Capabilities.h"
#include "CIM_Collection.h"
#include "CIM_ConcreteDependency.h"
#include "CIM_Dependency.h"
#include "CIM_ElementCapabilities.h"
#include "CIM_ElementConformsToProfile.h"
#include "CIM_ElementSettingData.h"
#include "CIM_EnabledLogicalElement.h"
#include "CIM_FilterCollection.h"
#include "CIM_FilterCollectionSubscription.h"
#include "CIM_HostedDependency.h"
#include "CIM_HostedService.h"
#include "CIM_IndicationFilter.h"
#include "CIM_IndicationService.h"
#include "CIM_IndicationServiceCapabilities.h"
#include "CIM_IndicationServiceSettingData.h"
#include "CIM_IndicationSubscription.h"
#include "CIM_ListenerDestination.h"
#include "CIM_ListenerDestinationCIMXML.h"
#include "CIM_LogicalElement.h"
#include "CIM_ManagedElement.h"
#include "CIM_ManagedSystemElement.h"
#include "CIM_MemberOfCollection.h"
#include "CIM_OwningCollectionElement.h"
#include "CIM_Service.h"
#include "CIM_ServiceAffectsElement.h"
#include "CIM_SettingData.h"
#include "QUMO_ElementCapabilities.h"
#include "QUMO_ElementConformsToProfile.h"
#include "QUMO_HostedService.h"
#include "VANTOR_ConcreteDependency.h"
#include "VANTOR_ElementSettingData.h"
#include "VANTOR_FilterCollection.h"
#include "VANTOR_FilterCollectionSubscription.h"
#include "VANTOR_IndicationFilter.h"
#include "VANTOR_IndicationService.h"
#include "VANTOR_IndicationServiceCapabilities.h"
#include "VANTOR_IndicationServiceSettingData.h"
#include "VANTOR_IndicationSubscription.h"
#include "VANTOR_ListenerDestination.h"
#include "VANTOR_ListenerDestinationCIMXML.h"
#include "VANTOR_MemberOfCollection.h"
#include "VANTOR_OwningCollectionElement.h"
#include "VANTOR_ServiceAffectsElement.h"

namespace qumo {
namespace isubp {

namespace {

struct ClassRow {
    const char* name;
    const char* base;
    qumo::pf::Class::CreateAllInstancesFunc createAllInstances;
    qumo::pf::Class::CreateInstanceFunc createInstance;
    bool isAssociation;
};

// Every base before its subclasses: a subclass finds its base by name.
const ClassRow classRows[] = {
    {"CIM_ManagedElement", NULL, &CIM_ManagedElement::createAllInstances, &CIM_ManagedElement::createInstance, false},
    {"CIM_ListenerDestination", "CIM_ManagedElement", &CIM_ListenerDestination::createAllInstances, &CIM_ListenerDestination::createInstance, false},
    {"CIM_ListenerDestinationCIMXML", "CIM_ListenerDestination", &CIM_ListenerDestinationCIMXML::createAllInstances, &CIM_ListenerDestinationCIMXML::createInstance, false},
    {"CIM_IndicationFilter", "CIM_ManagedElement", &CIM_IndicationFilter::createAllInstances, &CIM_IndicationFilter::createInstance, false},
    {"CIM_AbstractIndicationSubscription", NULL, &CIM_AbstractIndicationSubscription::createAllInstances, &CIM_AbstractIndicationSubscription::createInstance, true},
    {"CIM_IndicationSubscription", "CIM_AbstractIndicationSubscription", &CIM_IndicationSubscription::createAllInstances, &CIM_IndicationSubscription::createInstance, true},
    {"VANTOR_IndicationSubscription", "CIM_IndicationSubscription", &VANTOR_IndicationSubscription::createAllInstances, &VANTOR_IndicationSubscription::createInstance, true},
    {"VANTOR_ListenerDestination", "CIM_ListenerDestination", &VANTOR_ListenerDestination::createAllInstances, &VANTOR_ListenerDestination::createInstance, false},
    {"VANTOR_ListenerDestinationCIMXML", "CIM_ListenerDestinationCIMXML", &VANTOR_ListenerDestinationCIMXML::createAllInstances, &VANTOR_ListenerDestinationCIMXML::createInstance, false},
    {"VANTOR_IndicationFilter", "CIM_IndicationFilter", &VANTOR_IndicationFilter::createAllInstances, &VANTOR_IndicationFilter::createInstance, false},
    {"CIM_ManagedSystemElement", "CIM_ManagedElement", &CIM_ManagedSystemElement::createAllInstances, &CIM_ManagedSystemElement::createInstance, false},
    {"CIM_LogicalElement", "CIM_ManagedSystemElement", &CIM_LogicalElement::createAllInstances, &CIM_LogicalElement::createInstance, false},
    {"CIM_EnabledLogicalElement", "CIM_LogicalElement", &CIM_EnabledLogicalElement::createAllInstances, &CIM_EnabledLogicalElement::createInstance, false},
    {"CIM_Service", "CIM_EnabledLogicalElement", &CIM_Service::createAllInstances, &CIM_Service::createInstance, false},
    {"CIM_IndicationService", "CIM_Service", &CIM_IndicationService::createAllInstances, &CIM_IndicationService::createInstance, false},
    {"VANTOR_IndicationService", "CIM_IndicationService", &VANTOR_IndicationService::createAllInstances, &VANTOR_IndicationService::createInstance, false},
    {"CIM_Dependency", NULL, &CIM_Dependency::createAllInstances, &CIM_Dependency::createInstance, true},
    {"CIM_HostedDependency", "CIM_Dependency", &CIM_HostedDependency::createAllInstances, &CIM_HostedDependency::createInstance, true},
    {"CIM_HostedService", "CIM_HostedDependency", &CIM_HostedService::createAllInstances, &CIM_HostedService::createInstance, true},
    {"QUMO_HostedService", "CIM_HostedService", &QUMO_HostedService::createAllInstances, &QUMO_HostedService::createInstance, true},
    {"CIM_ServiceAffectsElement", NULL, &CIM_ServiceAffectsElement::createAllInstances, &CIM_ServiceAffectsElement::createInstance, true},
    {"VANTOR_ServiceAffectsElement", "CIM_ServiceAffectsElement", &VANTOR_ServiceAffectsElement::createAllInstances, &VANTOR_ServiceAffectsElement::createInstance, true},
    {"CIM_Collection", "CIM_ManagedElement", &CIM_Collection::createAllInstances, &CIM_Collection::createInstance, false},
    {"CIM_FilterCollection", "CIM_Collection", &CIM_FilterCollection::createAllInstances, &CIM_FilterCollection::createInstance, false},
    {"VANTOR_FilterCollection", "CIM_FilterCollection", &VANTOR_FilterCollection::createAllInstances, &VANTOR_FilterCollection::createInstance, false},
    {"CIM_FilterCollectionSubscription", "CIM_AbstractIndicationSubscription", &CIM_FilterCollectionSubscription::createAllInstances, &CIM_FilterCollectionSubscription::createInstance, true},
    {"VANTOR_FilterCollectionSubscription", "CIM_FilterCollectionSubscription", &VANTOR_FilterCollectionSubscription::createAllInstances, &VANTOR_FilterCollectionSubscription::createInstance, true},
    {"CIM_SettingData", "CIM_ManagedElement", &CIM_SettingData::createAllInstances, &CIM_SettingData::createInstance, false},
    {"CIM_IndicationServiceSettingData", "CIM_SettingData", &CIM_IndicationServiceSettingData::createAllInstances, &CIM_IndicationServiceSettingData::createInstance, false},
    {"VANTOR_IndicationServiceSettingData", "CIM_IndicationServiceSettingData", &VANTOR_IndicationServiceSettingData::createAllInstances, &VANTOR_IndicationServiceSettingData::createInstance, false},
    {"CIM_Capabilities", "CIM_ManagedElement", &CIM_Capabilities::createAllInstances, &CIM_Capabilities::createInstance, false},
    {"CIM_IndicationServiceCapabilities", "CIM_Capabilities", &CIM_IndicationServiceCapabilities::createAllInstances, &CIM_IndicationServiceCapabilities::createInstance, false},
    {"VANTOR_IndicationServiceCapabilities", "CIM_IndicationServiceCapabilities", &VANTOR_IndicationServiceCapabilities::createAllInstances, &VANTOR_IndicationServiceCapabilities::createInstance, false},
    {"CIM_ElementCapabilities", NULL, &CIM_ElementCapabilities::createAllInstances, &CIM_ElementCapabilities::createInstance, true},
    {"QUMO_ElementCapabilities", "CIM_ElementCapabilities", &QUMO_ElementCapabilities::createAllInstances, &QUMO_ElementCapabilities::createInstance, true},
    {"CIM_MemberOfCollection", NULL, &CIM_MemberOfCollection::createAllInstances, &CIM_MemberOfCollection::createInstance, true},
    {"VANTOR_MemberOfCollection", "CIM_MemberOfCollection", &VANTOR_MemberOfCollection::createAllInstances, &VANTOR_MemberOfCollection::createInstance, true},
    {"CIM_OwningCollectionElement", NULL, &CIM_OwningCollectionElement::createAllInstances, &CIM_OwningCollectionElement::createInstance, true},
    {"VANTOR_OwningCollectionElement", "CIM_OwningCollectionElement", &VANTOR_OwningCollectionElement::createAllInstances, &VANTOR_OwningCollectionElement::createInstance, true},
    {"CIM_ElementSettingData", NULL, &CIM_ElementSettingData::createAllInstances, &CIM_ElementSettingData::createInstance, true},
    {"VANTOR_ElementSettingData", "CIM_ElementSettingData", &VANTOR_ElementSettingData::createAllInstances, &VANTOR_ElementSettingData::createInstance, true},
    {"CIM_ConcreteDependency", "CIM_Dependency", &CIM_ConcreteDependency::createAllInstances, &CIM_ConcreteDependency::createInstance, true},
    {"VANTOR_ConcreteDependency", "CIM_ConcreteDependency", &VANTOR_ConcreteDependency::createAllInstances, &VANTOR_ConcreteDependency::createInstance, true},
    {"CIM_ElementConformsToProfile", NULL, &CIM_ElementConformsToProfile::createAllInstances, &CIM_ElementConformsToProfile::createInstance, true},
    {"QUMO_ElementConformsToProfile", "CIM_ElementConformsToProfile", &QUMO_ElementConformsToProfile::createAllInstances, &QUMO_ElementConformsToProfile::createInstance, true},
};

// (class, association class), in the order the deletion walk follows them. The
// system and the registered profiles belong to the server profile provider:
// their pairs name classes unknown here and record nothing.
const char* const associationEnds[][2] = {
    {"CIM_IndicationFilter", "CIM_IndicationSubscription"},
    {"CIM_ListenerDestination", "CIM_IndicationSubscription"},
    {"CIM_IndicationFilter", "VANTOR_IndicationSubscription"},
    {"CIM_ListenerDestination", "VANTOR_IndicationSubscription"},
    {"CIM_System", "CIM_HostedService"},
    {"CIM_Service", "CIM_HostedService"},
    {"QUMO_System", "QUMO_HostedService"},
    {"VANTOR_IndicationService", "QUMO_HostedService"},
    {"CIM_ManagedElement", "CIM_ServiceAffectsElement"},
    {"CIM_Service", "CIM_ServiceAffectsElement"},
    {"CIM_ManagedElement", "VANTOR_ServiceAffectsElement"},
    {"VANTOR_IndicationService", "VANTOR_ServiceAffectsElement"},
    {"CIM_FilterCollection", "CIM_FilterCollectionSubscription"},
    {"CIM_ListenerDestination", "CIM_FilterCollectionSubscription"},
    {"CIM_FilterCollection", "VANTOR_FilterCollectionSubscription"},
    {"CIM_ListenerDestination", "VANTOR_FilterCollectionSubscription"},
    {"CIM_ManagedElement", "CIM_ElementCapabilities"},
    {"CIM_Capabilities", "CIM_ElementCapabilities"},
    {"CIM_Collection", "CIM_MemberOfCollection"},
    {"CIM_ManagedElement", "CIM_MemberOfCollection"},
    {"VANTOR_FilterCollection", "VANTOR_MemberOfCollection"},
    {"VANTOR_IndicationFilter", "VANTOR_MemberOfCollection"},
    {"CIM_ManagedElement", "CIM_OwningCollectionElement"},
    {"CIM_Collection", "CIM_OwningCollectionElement"},
    {"VANTOR_FilterCollection", "VANTOR_OwningCollectionElement"},
    {"VANTOR_IndicationService", "VANTOR_OwningCollectionElement"},
    {"CIM_ManagedElement", "CIM_ElementSettingData"},
    {"CIM_SettingData", "CIM_ElementSettingData"},
    {"VANTOR_IndicationServiceSettingData", "VANTOR_ElementSettingData"},
    {"VANTOR_IndicationService", "VANTOR_ElementSettingData"},
    {"CIM_ManagedElement", "CIM_ConcreteDependency"},
    {"CIM_ManagedElement", "CIM_ConcreteDependency"},
    {"QUMO_RegisteredProfile", "VANTOR_ConcreteDependency"},
    {"VANTOR_FilterCollection", "VANTOR_ConcreteDependency"},
    {"CIM_RegisteredProfile", "CIM_ElementConformsToProfile"},
    {"CIM_ManagedElement", "CIM_ElementConformsToProfile"},
    {"QUMO_RegisteredProfile", "QUMO_ElementConformsToProfile"},
    {"VANTOR_IndicationService", "QUMO_ElementConformsToProfile"},
};

}  // namespace

void IndicationSubscriptionClassRegistration::initialize(qumo::pf::InstanceManager& instanceManager)
{
    for (const ClassRow& row : classRows) {
        WXNSmrPtr<qumo::pf::Class> cls(new qumo::pf::Class(WXNString(row.name), row.createAllInstances,
                                                           row.createInstance, row.isAssociation, NULL));
        if (row.base != NULL) {
            WXNSmrPtr<qumo::pf::Class> base = instanceManager.lookupClass(WXNString(row.base));
            cls->setBaseClass(base);
            base->setChildClass(cls);
        }
        instanceManager.registerClass(cls);
    }
    for (const auto& end : associationEnds)
        instanceManager.addAssociation(WXNString(end[0]), WXNString(end[1]));
}

}  // namespace isubp
}  // namespace qumo
