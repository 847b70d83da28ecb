// The class registration of the subscription provider: every class with its
// base, association flag and factories, and the association lists that the
// removal of an instance walks.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeneratedTestSupport.h"

namespace {

using isubgen::str;

struct Row {
    const char* name;
    const char* base;
    bool isAssociation;
};

// Expected, in the order of registration.
const Row rows[] = {
    {"CIM_ManagedElement", NULL, false},
    {"CIM_ListenerDestination", "CIM_ManagedElement", false},
    {"CIM_ListenerDestinationCIMXML", "CIM_ListenerDestination", false},
    {"CIM_IndicationFilter", "CIM_ManagedElement", false},
    {"CIM_AbstractIndicationSubscription", NULL, true},
    {"CIM_IndicationSubscription", "CIM_AbstractIndicationSubscription", true},
    {"VANTOR_IndicationSubscription", "CIM_IndicationSubscription", true},
    {"VANTOR_ListenerDestination", "CIM_ListenerDestination", false},
    {"VANTOR_ListenerDestinationCIMXML", "CIM_ListenerDestinationCIMXML", false},
    {"VANTOR_IndicationFilter", "CIM_IndicationFilter", false},
    {"CIM_ManagedSystemElement", "CIM_ManagedElement", false},
    {"CIM_LogicalElement", "CIM_ManagedSystemElement", false},
    {"CIM_EnabledLogicalElement", "CIM_LogicalElement", false},
    {"CIM_Service", "CIM_EnabledLogicalElement", false},
    {"CIM_IndicationService", "CIM_Service", false},
    {"VANTOR_IndicationService", "CIM_IndicationService", false},
    {"CIM_Dependency", NULL, true},
    {"CIM_HostedDependency", "CIM_Dependency", true},
    {"CIM_HostedService", "CIM_HostedDependency", true},
    {"QUMO_HostedService", "CIM_HostedService", true},
    {"CIM_ServiceAffectsElement", NULL, true},
    {"VANTOR_ServiceAffectsElement", "CIM_ServiceAffectsElement", true},
    {"CIM_Collection", "CIM_ManagedElement", false},
    {"CIM_FilterCollection", "CIM_Collection", false},
    {"VANTOR_FilterCollection", "CIM_FilterCollection", false},
    {"CIM_FilterCollectionSubscription", "CIM_AbstractIndicationSubscription", true},
    {"VANTOR_FilterCollectionSubscription", "CIM_FilterCollectionSubscription", true},
    {"CIM_SettingData", "CIM_ManagedElement", false},
    {"CIM_IndicationServiceSettingData", "CIM_SettingData", false},
    {"VANTOR_IndicationServiceSettingData", "CIM_IndicationServiceSettingData", false},
    {"CIM_Capabilities", "CIM_ManagedElement", false},
    {"CIM_IndicationServiceCapabilities", "CIM_Capabilities", false},
    {"VANTOR_IndicationServiceCapabilities", "CIM_IndicationServiceCapabilities", false},
    {"CIM_ElementCapabilities", NULL, true},
    {"QUMO_ElementCapabilities", "CIM_ElementCapabilities", true},
    {"CIM_MemberOfCollection", NULL, true},
    {"VANTOR_MemberOfCollection", "CIM_MemberOfCollection", true},
    {"CIM_OwningCollectionElement", NULL, true},
    {"VANTOR_OwningCollectionElement", "CIM_OwningCollectionElement", true},
    {"CIM_ElementSettingData", NULL, true},
    {"VANTOR_ElementSettingData", "CIM_ElementSettingData", true},
    {"CIM_ConcreteDependency", "CIM_Dependency", true},
    {"VANTOR_ConcreteDependency", "CIM_ConcreteDependency", true},
    {"CIM_ElementConformsToProfile", NULL, true},
    {"QUMO_ElementConformsToProfile", "CIM_ElementConformsToProfile", true},
};

class Registration : public ::testing::Test {
protected:
    std::vector<std::string> children(const char* name)
    {
        std::vector<std::string> out;
        qumo::pf::Class::ClassList list = bench.mgr().lookupClass(name)->getChildClasses();
        if (!list.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<qumo::pf::Class> > it(*list);
            while (it())
                out.push_back(str(it.key()->getClassName()));
        }
        return out;
    }

    isubgen::Bench bench;
};

TEST_F(Registration, EveryClassHasItsBaseAndAssociationFlag)
{
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), 45u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WXNSmrPtr<qumo::pf::Class> cls = bench.mgr().lookupClass(row.name);
        ASSERT_FALSE(cls.IsNull());
        EXPECT_EQ(str(cls->getClassName()), row.name);
        EXPECT_EQ(cls->isAssociation(), row.isAssociation);
        if (row.base == NULL)
            EXPECT_TRUE(cls->getBaseClass().IsNull());
        else
            EXPECT_EQ(str(cls->getBaseClass()->getClassName()), row.base);
    }
    EXPECT_FALSE(bench.mgr().lookupClass("cim_indicationfilter").IsNull());
    for (const char* stranger : {"CIM_System", "QUMO_System", "CIM_RegisteredProfile", "QUMO_RegisteredProfile"})
        EXPECT_TRUE(bench.mgr().lookupClass(stranger).IsNull()) << stranger;
}

TEST_F(Registration, BasesListTheirSubclassesInRegistrationOrder)
{
    const std::pair<const char*, std::vector<std::string> > cases[] = {
        {"CIM_ManagedElement",
         {"CIM_ListenerDestination", "CIM_IndicationFilter", "CIM_ManagedSystemElement", "CIM_Collection",
          "CIM_SettingData", "CIM_Capabilities"}},
        {"CIM_AbstractIndicationSubscription", {"CIM_IndicationSubscription", "CIM_FilterCollectionSubscription"}},
        {"CIM_IndicationSubscription", {"VANTOR_IndicationSubscription"}},
        {"CIM_ListenerDestination", {"CIM_ListenerDestinationCIMXML", "VANTOR_ListenerDestination"}},
        {"CIM_Dependency", {"CIM_HostedDependency", "CIM_ConcreteDependency"}},
        {"VANTOR_IndicationService", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(children(c.first), c.second) << c.first;
}

TEST_F(Registration, NoFactoryBuildsAnInstance)
{
    for (const Row& row : rows) {
        WXNSmrPtr<qumo::pf::Class> cls = bench.mgr().lookupClass(row.name);
        EXPECT_TRUE(cls->createInstance().IsNull()) << row.name;
        EXPECT_TRUE(cls->createAllInstances().IsNull()) << row.name;
        WXNObjectList all = bench.mgr().enumerateInstances(WXNString(row.name));
        EXPECT_TRUE(all.IsNull() || all->entries() == 0) << row.name;
    }
}

// One probe association of every association class points at an element of
// the class under test; removing the element destroys, in walk order, the
// probes whose class is on the lists of the element's class and its bases.
// CIM_Dependency, CIM_HostedDependency, CIM_AbstractIndicationSubscription and
// QUMO_ElementCapabilities are on no list, so their probes always stay.
TEST_F(Registration, RemovalWalksTheAssociationListsOfTheClassAndItsBases)
{
    const std::vector<std::string> managedElement = {
        "CIM_ServiceAffectsElement", "VANTOR_ServiceAffectsElement", "CIM_ElementCapabilities",
        "CIM_MemberOfCollection",    "CIM_OwningCollectionElement",  "CIM_ElementSettingData",
        "CIM_ConcreteDependency",    "CIM_ElementConformsToProfile"};
    // A probe met again further up the walk is already gone.
    auto then = [&](std::vector<std::string> first) {
        for (const std::string& name : managedElement)
            if (std::find(first.begin(), first.end(), name) == first.end())
                first.push_back(name);
        return first;
    };
    const std::pair<const char*, std::vector<std::string> > cases[] = {
        {"CIM_ManagedElement", managedElement},
        {"VANTOR_IndicationFilter",
         then({"VANTOR_MemberOfCollection", "CIM_IndicationSubscription", "VANTOR_IndicationSubscription"})},
        {"VANTOR_ListenerDestinationCIMXML",
         then({"CIM_IndicationSubscription", "VANTOR_IndicationSubscription", "CIM_FilterCollectionSubscription",
               "VANTOR_FilterCollectionSubscription"})},
        {"VANTOR_IndicationService",
         then({"QUMO_HostedService", "VANTOR_ServiceAffectsElement", "VANTOR_OwningCollectionElement",
               "VANTOR_ElementSettingData", "QUMO_ElementConformsToProfile", "CIM_HostedService",
               "CIM_ServiceAffectsElement"})},
        {"VANTOR_FilterCollection",
         then({"VANTOR_MemberOfCollection", "VANTOR_OwningCollectionElement", "VANTOR_ConcreteDependency",
               "CIM_FilterCollectionSubscription", "VANTOR_FilterCollectionSubscription", "CIM_MemberOfCollection",
               "CIM_OwningCollectionElement"})},
        {"VANTOR_IndicationServiceSettingData", then({"VANTOR_ElementSettingData", "CIM_ElementSettingData"})},
        {"VANTOR_IndicationServiceCapabilities", then({"CIM_ElementCapabilities"})},
        {"VANTOR_IndicationSubscription", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        isubgen::Bench local;
        std::vector<std::string> log;
        WXNSmrPtr<qumo::pf::Instance> element(new pftest::Widget(local.mgr(), c.first, "element"));
        local.mgr().registerInstance(element);
        std::vector<WXNSmrPtr<pftest::Link> > probes;
        for (const Row& row : rows) {
            if (!row.isAssociation)
                continue;
            probes.push_back(pftest::Link::make(local.mgr(), row.name, row.name, element->getInstanceName(),
                                                pftest::path("Other", row.name), false, &log));
            WXNSmrPtr<qumo::pf::Instance> probe;
            CopySmrPtr(probe, probes.back());
            local.mgr().registerInstance(probe);
        }
        local.mgr().deregisterInstance(element);
        std::vector<std::string> expected;
        for (const std::string& name : c.second)
            expected.push_back("destroy " + name);
        EXPECT_EQ(log, expected);
    }
}

}  // namespace
