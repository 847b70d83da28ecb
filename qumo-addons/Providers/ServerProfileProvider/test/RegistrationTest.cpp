// The class registration: every served class with its base, association
// flag and factories.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"

namespace {

struct Row {
    const char* name;
    const char* base;
    bool isAssociation;
};

// Expected, in the order of registration.
const Row rows[] = {
        {"CIM_ManagedElement", NULL, false},
        {"CIM_ManagedSystemElement", "CIM_ManagedElement", false},
        {"CIM_LogicalElement", "CIM_ManagedSystemElement", false},
        {"CIM_EnabledLogicalElement", "CIM_LogicalElement", false},
        {"CIM_Service", "CIM_EnabledLogicalElement", false},
        {"CIM_WBEMService", "CIM_Service", false},
        {"CIM_ServiceAccessPoint", "CIM_EnabledLogicalElement", false},
        {"CIM_System", "CIM_EnabledLogicalElement", false},
        {"CIM_ObjectManager", "CIM_WBEMService", false},
        {"CIM_Namespace", "CIM_ManagedElement", false},
        {"CIM_ObjectManagerCommunicationMechanism", "CIM_ServiceAccessPoint", false},
        {"CIM_CIMXMLCommunicationMechanism", "CIM_ObjectManagerCommunicationMechanism", false},
        {"CIM_RegisteredProfile", "CIM_ManagedElement", false},
        {"CIM_RegisteredSubProfile", "CIM_RegisteredProfile", false},
        {"CIM_SoftwareIdentity", "CIM_LogicalElement", false},
        {"CIM_Product", "CIM_ManagedElement", false},
        {"QUMO_SoftwareIdentity", "CIM_SoftwareIdentity", false},
        {"QUMO_RegisteredProfile", "CIM_RegisteredProfile", false},
        {"QUMO_CIMXMLCommunicationMechanism", "CIM_CIMXMLCommunicationMechanism", false},
        {"QUMO_OtherCommunicationMechanism", "CIM_ObjectManagerCommunicationMechanism", false},
        {"QUMO_Namespace", "CIM_Namespace", false},
        {"QUMO_System", "CIM_System", false},
        {"QUMO_ObjectManager", "CIM_ObjectManager", false},
        {"QUMO_Product", "CIM_Product", false},
        {"CIM_Component", NULL, true},
        {"CIM_Dependency", NULL, true},
        {"CIM_ProductSoftwareComponent", "CIM_Component", true},
        {"CIM_HostedDependency", "CIM_Dependency", true},
        {"CIM_ServiceAccessBySAP", "CIM_Dependency", true},
        {"CIM_HostedService", "CIM_HostedDependency", true},
        {"CIM_HostedAccessPoint", "CIM_HostedDependency", true},
        {"CIM_NamespaceInManager", "CIM_HostedDependency", true},
        {"CIM_CommMechanismForManager", "CIM_ServiceAccessBySAP", true},
        {"CIM_ElementConformsToProfile", NULL, true},
        {"CIM_ReferencedProfile", "CIM_Dependency", true},
        {"CIM_ElementSoftwareIdentity", "CIM_Dependency", true},
        {"QUMO_HostedService", "CIM_HostedService", true},
        {"QUMO_HostedAccessPoint", "CIM_HostedAccessPoint", true},
        {"QUMO_NamespaceInManager", "CIM_NamespaceInManager", true},
        {"QUMO_CommMechanismForManager", "CIM_CommMechanismForManager", true},
        {"QUMO_ReferencedProfile", "CIM_ReferencedProfile", true},
        {"QUMO_ElementSoftwareIdentity", "CIM_ElementSoftwareIdentity", true},
        {"QUMO_RegisteredSubProfile", "CIM_RegisteredSubProfile", false},
        {"QUMO_ProductSoftwareComponent", "CIM_ProductSoftwareComponent", true},
        {"QUMO_ElementConformsToProfile", "CIM_ElementConformsToProfile", true},
        {"CIM_Capabilities", "CIM_ManagedElement", false},
        {"CIM_QueryCapabilities", "CIM_Capabilities", false},
        {"CIM_ElementCapabilities", NULL, true},
        {"QUMO_QueryCapabilities", "CIM_QueryCapabilities", false},
        {"QUMO_ElementCapabilities", "CIM_ElementCapabilities", true},
        {"CIM_SubProfileRequiresProfile", "CIM_ReferencedProfile", true},
        {"QUMO_SubProfileRequiresProfile", "CIM_SubProfileRequiresProfile", true},
};

class Registration : public ::testing::Test {
protected:
    sptest::Bench bench;  // registers the classes
};

TEST_F(Registration, EveryClassHasItsBaseAndAssociationFlag)
{
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), 52u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WXNSmrPtr<qumo::pf::Class> cls = bench.mgr().lookupClass(row.name);
        ASSERT_FALSE(cls.IsNull());
        EXPECT_EQ(pftest::str(cls->getClassName()), row.name);
        EXPECT_EQ(cls->isAssociation(), row.isAssociation);
        if (row.base == NULL)
            EXPECT_TRUE(cls->getBaseClass().IsNull());
        else
            EXPECT_EQ(pftest::str(cls->getBaseClass()->getClassName()), row.base);
    }
    EXPECT_FALSE(bench.mgr().lookupClass("qumo_system").IsNull());
    EXPECT_TRUE(bench.mgr().lookupClass("QUMO_Service").IsNull());
}

TEST_F(Registration, BasesListTheirSubclassesInRegistrationOrder)
{
    const std::pair<const char*, std::vector<std::string> > cases[] = {
        {"CIM_EnabledLogicalElement", {"CIM_Service", "CIM_ServiceAccessPoint", "CIM_System"}},
        {"CIM_ReferencedProfile", {"QUMO_ReferencedProfile", "CIM_SubProfileRequiresProfile"}},
        {"CIM_ObjectManagerCommunicationMechanism",
         {"CIM_CIMXMLCommunicationMechanism", "QUMO_OtherCommunicationMechanism"}},
        {"QUMO_System", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> children;
        qumo::pf::Class::ClassList list = bench.mgr().lookupClass(c.first)->getChildClasses();
        if (!list.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<qumo::pf::Class> > it(*list);
            while (it())
                children.push_back(pftest::str(it.key()->getClassName()));
        }
        EXPECT_EQ(children, c.second) << c.first;
    }
}

TEST_F(Registration, FactoriesBuildNothingButThoseOfThePasses)
{
    for (const Row& row : rows) {
        std::string name = row.name;
        WXNSmrPtr<qumo::pf::Class> cls = bench.mgr().lookupClass(row.name);
        EXPECT_TRUE(cls->createInstance().IsNull()) << name;
        if (name == "QUMO_ObjectManager" || name == "QUMO_ReferencedProfile" || name == "QUMO_SoftwareIdentity")
            continue;  // the provider's passes
        EXPECT_TRUE(cls->createAllInstances().IsNull()) << name;
    }
}

}  // namespace
