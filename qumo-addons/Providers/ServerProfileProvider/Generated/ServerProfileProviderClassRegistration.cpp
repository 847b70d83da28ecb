#include "ServerProfileProviderClassRegistration.h"

#include "Class.h"
#include "InstanceManager.h"
#include "CIM_CIMXMLCommunicationMechanism.h"
#include "CIM_Capabilities.h"
#include "CIM_CommMechanismForManager.h"
#include "CIM_Component.h"
#include "CIM_Dependency.h"
#include "CIM_ElementCapabilities.h"
#include "CIM_ElementConformsToProfile.h"
#include "CIM_ElementSoftwareIdentity.h"
#include "CIM_EnabledLogicalElement.h"
#include "CIM_HostedAccessPoint.h"
#include "CIM_HostedDependency.h"
#include "CIM_HostedService.h"
#include "CIM_LogicalElement.h"
#include "CIM_ManagedElement.h"
#include "CIM_ManagedSystemElement.h"
#include "CIM_Namespace.h"
#include "CIM_NamespaceInManager.h"
#include "CIM_ObjectManager.h"
#include "CIM_ObjectManagerCommunicationMechanism.h"
#include "CIM_Product.h"
#include "CIM_ProductSoftwareComponent.h"
#include "CIM_QueryCapabilities.h"
#include "CIM_ReferencedProfile.h"
#include "CIM_RegisteredProfile.h"
#include "CIM_RegisteredSubProfile.h"
#include "CIM_Service.h"
#include "CIM_ServiceAccessBySAP.h"
#include "CIM_ServiceAccessPoint.h"
#include "CIM_SoftwareIdentity.h"
#include "CIM_SubProfileRequiresProfile.h"
#include "CIM_System.h"
#include "CIM_WBEMService.h"
#include "QUMO_CIMXMLCommunicationMechanism.h"
#include "QUMO_CommMechanismForManager.h"
#include "QUMO_ElementCapabilities.h"
#include "QUMO_ElementConformsToProfile.h"
#include "QUMO_ElementSoftwareIdentity.h"
#include "QUMO_HostedAccessPoint.h"
#include "QUMO_HostedService.h"
#include "QUMO_Namespace.h"
#include "QUMO_NamespaceInManager.h"
#include "QUMO_ObjectManager.h"
#include "QUMO_OtherCommunicationMechanism.h"
#include "QUMO_Product.h"
#include "QUMO_ProductSoftwareComponent.h"
#include "QUMO_QueryCapabilities.h"
#include "QUMO_ReferencedProfile.h"
#include "QUMO_RegisteredProfile.h"
#include "QUMO_RegisteredSubProfile.h"
#include "QUMO_SoftwareIdentity.h"
#include "QUMO_SubProfileRequiresProfile.h"
#include "QUMO_System.h"

namespace qumo {
namespace srvprof {

namespace {

struct ClassRow {
    const char* name;
    const char* base;
    qumo::pf::Class::CreateAllInstancesFunc createAllInstances;
    qumo::pf::Class::CreateInstanceFunc createInstance;
    bool isAssociation;
};

// Every base before its subclasses.
const ClassRow classRows[] = {
    {"CIM_ManagedElement", NULL, &CIM_ManagedElement::createAllInstances, &CIM_ManagedElement::createInstance, false},
    {"CIM_ManagedSystemElement", "CIM_ManagedElement", &CIM_ManagedSystemElement::createAllInstances, &CIM_ManagedSystemElement::createInstance, false},
    {"CIM_LogicalElement", "CIM_ManagedSystemElement", &CIM_LogicalElement::createAllInstances, &CIM_LogicalElement::createInstance, false},
    {"CIM_EnabledLogicalElement", "CIM_LogicalElement", &CIM_EnabledLogicalElement::createAllInstances, &CIM_EnabledLogicalElement::createInstance, false},
    {"CIM_Service", "CIM_EnabledLogicalElement", &CIM_Service::createAllInstances, &CIM_Service::createInstance, false},
    {"CIM_WBEMService", "CIM_Service", &CIM_WBEMService::createAllInstances, &CIM_WBEMService::createInstance, false},
    {"CIM_ServiceAccessPoint", "CIM_EnabledLogicalElement", &CIM_ServiceAccessPoint::createAllInstances, &CIM_ServiceAccessPoint::createInstance, false},
    {"CIM_System", "CIM_EnabledLogicalElement", &CIM_System::createAllInstances, &CIM_System::createInstance, false},
    {"CIM_ObjectManager", "CIM_WBEMService", &CIM_ObjectManager::createAllInstances, &CIM_ObjectManager::createInstance, false},
    {"CIM_Namespace", "CIM_ManagedElement", &CIM_Namespace::createAllInstances, &CIM_Namespace::createInstance, false},
    {"CIM_ObjectManagerCommunicationMechanism", "CIM_ServiceAccessPoint", &CIM_ObjectManagerCommunicationMechanism::createAllInstances, &CIM_ObjectManagerCommunicationMechanism::createInstance, false},
    {"CIM_CIMXMLCommunicationMechanism", "CIM_ObjectManagerCommunicationMechanism", &CIM_CIMXMLCommunicationMechanism::createAllInstances, &CIM_CIMXMLCommunicationMechanism::createInstance, false},
    {"CIM_RegisteredProfile", "CIM_ManagedElement", &CIM_RegisteredProfile::createAllInstances, &CIM_RegisteredProfile::createInstance, false},
    {"CIM_RegisteredSubProfile", "CIM_RegisteredProfile", &CIM_RegisteredSubProfile::createAllInstances, &CIM_RegisteredSubProfile::createInstance, false},
    {"CIM_SoftwareIdentity", "CIM_LogicalElement", &CIM_SoftwareIdentity::createAllInstances, &CIM_SoftwareIdentity::createInstance, false},
    {"CIM_Product", "CIM_ManagedElement", &CIM_Product::createAllInstances, &CIM_Product::createInstance, false},
    {"QUMO_SoftwareIdentity", "CIM_SoftwareIdentity", &QUMO_SoftwareIdentity::createAllInstances, &QUMO_SoftwareIdentity::createInstance, false},
    {"QUMO_RegisteredProfile", "CIM_RegisteredProfile", &QUMO_RegisteredProfile::createAllInstances, &QUMO_RegisteredProfile::createInstance, false},
    {"QUMO_CIMXMLCommunicationMechanism", "CIM_CIMXMLCommunicationMechanism", &QUMO_CIMXMLCommunicationMechanism::createAllInstances, &QUMO_CIMXMLCommunicationMechanism::createInstance, false},
    {"QUMO_OtherCommunicationMechanism", "CIM_ObjectManagerCommunicationMechanism", &QUMO_OtherCommunicationMechanism::createAllInstances, &QUMO_OtherCommunicationMechanism::createInstance, false},
    {"QUMO_Namespace", "CIM_Namespace", &QUMO_Namespace::createAllInstances, &QUMO_Namespace::createInstance, false},
    {"QUMO_System", "CIM_System", &QUMO_System::createAllInstances, &QUMO_System::createInstance, false},
    {"QUMO_ObjectManager", "CIM_ObjectManager", &QUMO_ObjectManager::createAllInstances, &QUMO_ObjectManager::createInstance, false},
    {"QUMO_Product", "CIM_Product", &QUMO_Product::createAllInstances, &QUMO_Product::createInstance, false},
    {"CIM_Component", NULL, &CIM_Component::createAllInstances, &CIM_Component::createInstance, true},
    {"CIM_Dependency", NULL, &CIM_Dependency::createAllInstances, &CIM_Dependency::createInstance, true},
    {"CIM_ProductSoftwareComponent", "CIM_Component", &CIM_ProductSoftwareComponent::createAllInstances, &CIM_ProductSoftwareComponent::createInstance, true},
    {"CIM_HostedDependency", "CIM_Dependency", &CIM_HostedDependency::createAllInstances, &CIM_HostedDependency::createInstance, true},
    {"CIM_ServiceAccessBySAP", "CIM_Dependency", &CIM_ServiceAccessBySAP::createAllInstances, &CIM_ServiceAccessBySAP::createInstance, true},
    {"CIM_HostedService", "CIM_HostedDependency", &CIM_HostedService::createAllInstances, &CIM_HostedService::createInstance, true},
    {"CIM_HostedAccessPoint", "CIM_HostedDependency", &CIM_HostedAccessPoint::createAllInstances, &CIM_HostedAccessPoint::createInstance, true},
    {"CIM_NamespaceInManager", "CIM_HostedDependency", &CIM_NamespaceInManager::createAllInstances, &CIM_NamespaceInManager::createInstance, true},
    {"CIM_CommMechanismForManager", "CIM_ServiceAccessBySAP", &CIM_CommMechanismForManager::createAllInstances, &CIM_CommMechanismForManager::createInstance, true},
    {"CIM_ElementConformsToProfile", NULL, &CIM_ElementConformsToProfile::createAllInstances, &CIM_ElementConformsToProfile::createInstance, true},
    {"CIM_ReferencedProfile", "CIM_Dependency", &CIM_ReferencedProfile::createAllInstances, &CIM_ReferencedProfile::createInstance, true},
    {"CIM_ElementSoftwareIdentity", "CIM_Dependency", &CIM_ElementSoftwareIdentity::createAllInstances, &CIM_ElementSoftwareIdentity::createInstance, true},
    {"QUMO_HostedService", "CIM_HostedService", &QUMO_HostedService::createAllInstances, &QUMO_HostedService::createInstance, true},
    {"QUMO_HostedAccessPoint", "CIM_HostedAccessPoint", &QUMO_HostedAccessPoint::createAllInstances, &QUMO_HostedAccessPoint::createInstance, true},
    {"QUMO_NamespaceInManager", "CIM_NamespaceInManager", &QUMO_NamespaceInManager::createAllInstances, &QUMO_NamespaceInManager::createInstance, true},
    {"QUMO_CommMechanismForManager", "CIM_CommMechanismForManager", &QUMO_CommMechanismForManager::createAllInstances, &QUMO_CommMechanismForManager::createInstance, true},
    {"QUMO_ReferencedProfile", "CIM_ReferencedProfile", &QUMO_ReferencedProfile::createAllInstances, &QUMO_ReferencedProfile::createInstance, true},
    {"QUMO_ElementSoftwareIdentity", "CIM_ElementSoftwareIdentity", &QUMO_ElementSoftwareIdentity::createAllInstances, &QUMO_ElementSoftwareIdentity::createInstance, true},
    {"QUMO_RegisteredSubProfile", "CIM_RegisteredSubProfile", &QUMO_RegisteredSubProfile::createAllInstances, &QUMO_RegisteredSubProfile::createInstance, false},
    {"QUMO_ProductSoftwareComponent", "CIM_ProductSoftwareComponent", &QUMO_ProductSoftwareComponent::createAllInstances, &QUMO_ProductSoftwareComponent::createInstance, true},
    {"QUMO_ElementConformsToProfile", "CIM_ElementConformsToProfile", &QUMO_ElementConformsToProfile::createAllInstances, &QUMO_ElementConformsToProfile::createInstance, true},
    {"CIM_Capabilities", "CIM_ManagedElement", &CIM_Capabilities::createAllInstances, &CIM_Capabilities::createInstance, false},
    {"CIM_QueryCapabilities", "CIM_Capabilities", &CIM_QueryCapabilities::createAllInstances, &CIM_QueryCapabilities::createInstance, false},
    {"CIM_ElementCapabilities", NULL, &CIM_ElementCapabilities::createAllInstances, &CIM_ElementCapabilities::createInstance, true},
    {"QUMO_QueryCapabilities", "CIM_QueryCapabilities", &QUMO_QueryCapabilities::createAllInstances, &QUMO_QueryCapabilities::createInstance, false},
    {"QUMO_ElementCapabilities", "CIM_ElementCapabilities", &QUMO_ElementCapabilities::createAllInstances, &QUMO_ElementCapabilities::createInstance, true},
    {"CIM_SubProfileRequiresProfile", "CIM_ReferencedProfile", &CIM_SubProfileRequiresProfile::createAllInstances, &CIM_SubProfileRequiresProfile::createInstance, true},
    {"QUMO_SubProfileRequiresProfile", "CIM_SubProfileRequiresProfile", &QUMO_SubProfileRequiresProfile::createAllInstances, &QUMO_SubProfileRequiresProfile::createInstance, true},
};

// (association class, end class); an end class that was never registered
// leaves the lists as they are.
const char* const associationEnds[][2] = {
    {"CIM_Component", "CIM_ManagedElement"},
    {"CIM_Component", "CIM_ManagedElement"},
    {"CIM_Dependency", "CIM_ManagedElement"},
    {"CIM_Dependency", "CIM_ManagedElement"},
    {"CIM_ProductSoftwareComponent", "CIM_Product"},
    {"CIM_ProductSoftwareComponent", "CIM_SoftwareIdentity"},
    {"CIM_HostedDependency", "CIM_ManagedElement"},
    {"CIM_HostedDependency", "CIM_ManagedElement"},
    {"CIM_ServiceAccessBySAP", "CIM_Service"},
    {"CIM_ServiceAccessBySAP", "CIM_ServiceAccessPoint"},
    {"CIM_HostedService", "CIM_System"},
    {"CIM_HostedService", "CIM_Service"},
    {"CIM_HostedAccessPoint", "CIM_System"},
    {"CIM_HostedAccessPoint", "CIM_ServiceAccessPoint"},
    {"CIM_NamespaceInManager", "CIM_ObjectManager"},
    {"CIM_NamespaceInManager", "CIM_Namespace"},
    {"CIM_CommMechanismForManager", "CIM_ObjectManager"},
    {"CIM_CommMechanismForManager", "CIM_ObjectManagerCommunicationMechanism"},
    {"CIM_ElementConformsToProfile", "CIM_RegisteredProfile"},
    {"CIM_ElementConformsToProfile", "CIM_ManagedElement"},
    {"CIM_ReferencedProfile", "CIM_RegisteredProfile"},
    {"CIM_ReferencedProfile", "CIM_RegisteredProfile"},
    {"CIM_ElementSoftwareIdentity", "CIM_SoftwareIdentity"},
    {"CIM_ElementSoftwareIdentity", "CIM_ManagedElement"},
    {"QUMO_HostedService", "QUMO_System"},
    {"QUMO_HostedService", "QUMO_Service"},
    {"QUMO_HostedAccessPoint", "QUMO_System"},
    {"QUMO_HostedAccessPoint", "CIM_ServiceAccessPoint"},
    {"QUMO_NamespaceInManager", "QUMO_ObjectManager"},
    {"QUMO_NamespaceInManager", "QUMO_Namespace"},
    {"QUMO_CommMechanismForManager", "QUMO_ObjectManager"},
    {"QUMO_CommMechanismForManager", "QUMO_ObjectManagerCommunicationMechanism"},
    {"QUMO_ReferencedProfile", "QUMO_RegisteredProfile"},
    {"QUMO_ReferencedProfile", "QUMO_RegisteredProfile"},
    {"QUMO_ElementSoftwareIdentity", "QUMO_SoftwareIdentity"},
    {"QUMO_ElementSoftwareIdentity", "QUMO_ManagedElement"},
    {"QUMO_ProductSoftwareComponent", "QUMO_Product"},
    {"QUMO_ProductSoftwareComponent", "QUMO_SoftwareIdentity"},
    {"QUMO_ProductSoftwareComponent", "CIM_Product"},
    {"QUMO_ProductSoftwareComponent", "CIM_SoftwareIdentity"},
    {"QUMO_ElementConformsToProfile", "QUMO_RegisteredProfile"},
    {"QUMO_ElementConformsToProfile", "QUMO_ManagedElement"},
    {"QUMO_ElementConformsToProfile", "CIM_RegisteredProfile"},
    {"QUMO_ElementConformsToProfile", "CIM_ManagedElement"},
    {"QUMO_ReferencedProfile", "QUMO_RegisteredProfile"},
    {"QUMO_ReferencedProfile", "QUMO_RegisteredProfile"},
    {"QUMO_ElementCapabilities", "QUMO_ManagedElement"},
    {"QUMO_ElementCapabilities", "QUMO_Capabilities"},
    {"CIM_ElementCapabilities", "CIM_ManagedElement"},
    {"CIM_ElementCapabilities", "CIM_Capabilities"},
    {"CIM_SubProfileRequiresProfile", "CIM_RegisteredProfile"},
    {"CIM_SubProfileRequiresProfile", "CIM_RegisteredSubProfile"},
    {"QUMO_SubProfileRequiresProfile", "QUMO_RegisteredProfile"},
    {"QUMO_SubProfileRequiresProfile", "QUMO_RegisteredSubProfile"},
};

}  // namespace

void ServerProfileProviderClassRegistration::initialize(qumo::pf::InstanceManager& instanceManager)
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
        instanceManager.addAssociation(WXNString(end[1]), WXNString(end[0]));
}

}  // namespace srvprof
}  // namespace qumo
