// The generated halves of the subscription provider's classes: counts,
// property views by index and by name, key flags, value types, initial
// values, identity and methods.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "CIM_AbstractIndicationSubscription.h"
#include "CIM_ElementSettingData.h"
#include "CIM_FilterCollectionSubscription.h"
#include "CIM_HostedDependency.h"
#include "CIM_HostedService.h"
#include "CIM_IndicationService.h"
#include "CIM_IndicationServiceCapabilities.h"
#include "CIM_IndicationServiceSettingData.h"
#include "CIM_ManagedSystemElement.h"
#include "CIM_ServiceAffectsElement.h"
#include "GeneratedTestSupport.h"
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

using namespace qumo::isubp;
using isubgen::str;
using isubgen::text;
using isubgen::typeOf;

namespace {

typedef std::function<qumo::pf::Instance*(qumo::pf::InstanceManager&)> Maker;

template <class T>
Maker make()
{
    return [](qumo::pf::InstanceManager& m) { return new T(m); };
}

class GeneratedView : public ::testing::Test {
protected:
    WXNSmrPtr<qumo::pf::Instance> build(const Maker& maker)
    {
        return WXNSmrPtr<qumo::pf::Instance>(maker(bench.mgr()));
    }
    isubgen::Bench bench;
};

struct CountCase {
    const char* label;
    Maker maker;
    size_t own;
    size_t all;
};

TEST_F(GeneratedView, CountsOwnAndInheritedProperties)
{
    const CountCase cases[] = {
        {"CIM_ManagedElement", make<CIM_ManagedElement>(), 3, 3},
        {"CIM_IndicationFilter", make<CIM_IndicationFilter>(), 10, 13},
        {"CIM_ListenerDestination", make<CIM_ListenerDestination>(), 9, 12},
        {"CIM_AbstractIndicationSubscription", make<CIM_AbstractIndicationSubscription>(), 20, 20},
        {"CIM_IndicationSubscription", make<CIM_IndicationSubscription>(), 0, 20},
        {"CIM_IndicationService", make<CIM_IndicationService>(), 5, 21},
        {"CIM_IndicationServiceSettingData", make<CIM_IndicationServiceSettingData>(), 5, 11},
        {"CIM_FilterCollection", make<CIM_FilterCollection>(), 2, 5},
        {"CIM_IndicationServiceCapabilities", make<CIM_IndicationServiceCapabilities>(), 8, 12},
        {"CIM_MemberOfCollection", make<CIM_MemberOfCollection>(), 2, 2},
        {"CIM_HostedDependency", make<CIM_HostedDependency>(), 0, 2},
        {"CIM_HostedService", make<CIM_HostedService>(), 0, 2},
        {"CIM_ElementSettingData", make<CIM_ElementSettingData>(), 8, 8},
        {"CIM_FilterCollectionSubscription", make<CIM_FilterCollectionSubscription>(), 0, 20},
        {"VANTOR_ServiceAffectsElement", make<VANTOR_ServiceAffectsElement>(), 0, 5},
        {"VANTOR_IndicationFilter", make<VANTOR_IndicationFilter>(), 0, 13},
        {"VANTOR_IndicationSubscription", make<VANTOR_IndicationSubscription>(), 0, 20},
        {"VANTOR_ListenerDestination", make<VANTOR_ListenerDestination>(), 0, 12},
        {"VANTOR_ListenerDestinationCIMXML", make<VANTOR_ListenerDestinationCIMXML>(), 1, 13},
        {"VANTOR_IndicationService", make<VANTOR_IndicationService>(), 0, 21},
        {"VANTOR_ConcreteDependency", make<VANTOR_ConcreteDependency>(), 0, 2},
        {"VANTOR_ElementSettingData", make<VANTOR_ElementSettingData>(), 0, 8},
        {"VANTOR_FilterCollection", make<VANTOR_FilterCollection>(), 0, 5},
        {"VANTOR_FilterCollectionSubscription", make<VANTOR_FilterCollectionSubscription>(), 0, 20},
        {"VANTOR_IndicationServiceSettingData", make<VANTOR_IndicationServiceSettingData>(), 0, 11},
        {"VANTOR_MemberOfCollection", make<VANTOR_MemberOfCollection>(), 0, 2},
        {"VANTOR_OwningCollectionElement", make<VANTOR_OwningCollectionElement>(), 0, 2},
        {"VANTOR_IndicationServiceCapabilities", make<VANTOR_IndicationServiceCapabilities>(), 0, 12},
        {"QUMO_HostedService", make<QUMO_HostedService>(), 0, 2},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.label);
        WXNSmrPtr<qumo::pf::Instance> instance = build(c.maker);
        EXPECT_EQ(c.own, instance->getNumberOfProperties(false));
        EXPECT_EQ(c.all, instance->getNumberOfProperties(true));
        EXPECT_EQ(c.label, str(instance->getClassName()));
        // Its own name, not its base's.
        EXPECT_EQ(c.label, str(instance->getBaseClasses()));
    }
}

struct ViewCase {
    const char* label;
    Maker maker;
    size_t index;
    bool withBase;
    const char* name;  // NULL: no property
    bool key;
};

TEST_F(GeneratedView, IndexViewRunsFromOwnPropertiesToTheRoot)
{
    const ViewCase cases[] = {
        {"filter own", make<CIM_IndicationFilter>(), 1, false, "SystemName", true},
        {"filter last own", make<CIM_IndicationFilter>(), 9, false, "TemplateVariable", false},
        {"filter root", make<CIM_IndicationFilter>(), 10, true, "Caption", false},
        {"filter root hidden", make<CIM_IndicationFilter>(), 10, false, NULL, false},
        {"subscription base", make<CIM_IndicationSubscription>(), 0, true, "Filter", true},
        {"subscription own", make<CIM_IndicationSubscription>(), 0, false, NULL, false},
        {"service key of CIM_Service", make<CIM_IndicationService>(), 5, true, "SystemCreationClassName", true},
        // Name, a key of CIM_Service and no key of CIM_ManagedSystemElement,
        // follows CIM_Service's own properties, as the registration lists it.
        {"service name of CIM_Service", make<CIM_IndicationService>(), 11, true, "Name", true},
        {"service after the name", make<CIM_IndicationService>(), 12, true, "EnabledState", false},
        {"service skips empty level", make<CIM_IndicationService>(), 16, true, "OperationalStatus", false},
        {"service no second name", make<CIM_IndicationService>(), 17, true, "StatusDescriptions", false},
        {"service root", make<CIM_IndicationService>(), 18, true, "Caption", false},
        {"service past end", make<CIM_IndicationService>(), 21, true, NULL, false},
        {"service base hidden", make<CIM_IndicationService>(), 5, false, NULL, false},
        {"collection key", make<CIM_FilterCollection>(), 0, false, "InstanceID", true},
        {"collection name", make<CIM_FilterCollection>(), 1, false, "CollectionName", false},
        {"collection root", make<CIM_FilterCollection>(), 2, true, "Caption", false},
        {"collection root hidden", make<CIM_FilterCollection>(), 2, false, NULL, false},
        {"capabilities inherited key", make<CIM_IndicationServiceCapabilities>(), 8, true, "InstanceID", true},
        {"capabilities own", make<CIM_IndicationServiceCapabilities>(), 5, false, "MaxListenerDestinations", false},
        {"membership root ends", make<CIM_MemberOfCollection>(), 2, true, NULL, false},
        {"collection subscription", make<CIM_FilterCollectionSubscription>(), 0, true, "Filter", true},
        {"hosted service", make<CIM_HostedService>(), 1, true, "Dependent", true},
        {"hosted service own", make<CIM_HostedService>(), 0, false, NULL, false},
        {"affects past end", make<CIM_ServiceAffectsElement>(), 5, true, NULL, false},
        {"setting data link past end", make<CIM_ElementSettingData>(), 8, true, NULL, false},
        {"cimxml own", make<VANTOR_ListenerDestinationCIMXML>(), 0, false, "IsSessionBased", false},
        {"cimxml own end", make<VANTOR_ListenerDestinationCIMXML>(), 1, false, NULL, false},
        {"cimxml base key", make<VANTOR_ListenerDestinationCIMXML>(), 1, true, "SystemCreationClassName", true},
        {"vendor filter own", make<VANTOR_IndicationFilter>(), 0, false, NULL, false},
        {"vendor filter base", make<VANTOR_IndicationFilter>(), 0, true, "SystemCreationClassName", true},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.label);
        WXNSmrPtr<IWexaProperty> p = build(c.maker)->getPropertyAt(c.index, c.withBase);
        if (c.name == NULL) {
            EXPECT_TRUE(p.IsNull());
            continue;
        }
        ASSERT_FALSE(p.IsNull());
        EXPECT_EQ(c.name, str(p->getName()));
        EXPECT_EQ(c.key, p->isKey());
    }
}

struct NameCase {
    const char* label;
    Maker maker;
    const char* asked;
    bool withBase;
    const char* found;  // NULL: no property
};

TEST_F(GeneratedView, NameLookupIgnoresCaseAndReachesTheNearestClass)
{
    const NameCase cases[] = {
        {"own, capitals", make<CIM_IndicationFilter>(), "SYSTEMNAME", false, "SystemName"},
        {"own, small", make<CIM_IndicationFilter>(), "systemname", false, "SystemName"},
        {"root hidden", make<CIM_IndicationFilter>(), "Caption", false, NULL},
        {"root, spelled by the root", make<CIM_IndicationFilter>(), "cAPTION", true, "Caption"},
        {"root's own", make<CIM_ManagedElement>(), "Caption", false, "Caption"},
        {"unknown", make<CIM_IndicationFilter>(), "Nothing", true, NULL},
        {"subscription role", make<CIM_IndicationSubscription>(), "filter", true, "Filter"},
        {"cimxml own", make<VANTOR_ListenerDestinationCIMXML>(), "ISSESSIONBASED", false, "IsSessionBased"},
        {"collection name", make<CIM_FilterCollection>(), "collectionNAME", false, "CollectionName"},
        {"membership inherited", make<VANTOR_MemberOfCollection>(), "member", true, "Member"},
        {"membership root only", make<CIM_MemberOfCollection>(), "Caption", true, NULL},
        {"dependency role", make<QUMO_HostedService>(), "antecedent", true, "Antecedent"},
        {"dependency hidden", make<CIM_HostedService>(), "Antecedent", false, NULL},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        WXNSmrPtr<IWexaProperty> p = build(c.maker)->getPropertyByName(c.asked, c.withBase);
        if (c.found == NULL) {
            EXPECT_TRUE(p.IsNull());
            continue;
        }
        ASSERT_FALSE(p.IsNull());
        EXPECT_EQ(c.found, str(p->getName()));
    }
}

TEST_F(GeneratedView, OwnNameTableAnswersOnlyOwnProperties)
{
    EXPECT_EQ(1, CIM_IndicationFilter::_getPropertyIndex("SYSTEMNAME"));
    EXPECT_EQ(-1, CIM_IndicationFilter::_getPropertyIndex("Caption"));
    EXPECT_STREQ("TemplateVariable", CIM_IndicationFilter::_getPropertyName(9));
    EXPECT_STREQ("SourceNamespaces", CIM_IndicationFilter::PropertyTable[5]);
    EXPECT_STREQ("SubscriptionInfo", CIM_AbstractIndicationSubscription::PropertyTable[19]);
    EXPECT_EQ(-1, VANTOR_OwningCollectionElement::_getPropertyIndex("OwnedElement"));
    EXPECT_STREQ("", CIM_IndicationSubscription::_getPropertyName(0));
    EXPECT_STREQ("", VANTOR_FilterCollectionSubscription::_getPropertyName(3));
}

struct ValueCase {
    const char* label;
    Maker maker;
    const char* name;
    const char* value;
    const char* type;
};

TEST_F(GeneratedView, InitialValuesAndTypes)
{
    const ValueCase cases[] = {
        {"filter", make<CIM_IndicationFilter>(), "IndividualSubscriptionSupported", "true", "boolean"},
        {"destination", make<CIM_ListenerDestination>(), "Protocol", "2", "uint16"},
        {"destination persistence", make<CIM_ListenerDestination>(), "PersistenceType", "0", "uint16"},
        {"service attempts", make<CIM_IndicationService>(), "DeliveryRetryAttempts", "3", "uint16"},
        {"service interval", make<CIM_IndicationService>(), "DeliveryRetryInterval", "30", "uint64"},
        {"setting interval", make<CIM_IndicationServiceSettingData>(), "DeliveryRetryInterval", "30", "uint32"},
        {"capabilities maximum", make<CIM_IndicationServiceCapabilities>(), "MaxListenerDestinations", "1",
         "uint32"},
        {"capabilities flag", make<CIM_IndicationServiceCapabilities>(), "SubscriptionsPersisted", "false",
         "boolean"},
        {"subscription interval", make<CIM_AbstractIndicationSubscription>(), "FailureTriggerTimeInterval", "0",
         "uint64"},
        {"subscription date-time", make<CIM_AbstractIndicationSubscription>(), "TimeOfLastStateChange", "",
         "datetime"},
        {"affects sequence", make<CIM_ServiceAffectsElement>(), "AssignedSequence", "0", "uint16"},
        {"cimxml session flag", make<VANTOR_ListenerDestinationCIMXML>(), "IsSessionBased", "false", "boolean"},
        {"string never set", make<CIM_FilterCollection>(), "CollectionName", "", "string"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.label);
        WXNSmrPtr<IWexaProperty> p = build(c.maker)->getPropertyByName(c.name, true);
        ASSERT_FALSE(p.IsNull());
        EXPECT_EQ(c.value, text(p));
        EXPECT_EQ(c.type, typeOf(p));
    }
}

TEST_F(GeneratedView, UnsetListsAndReferencesReadAsNull)
{
    WXNSmrPtr<IWexaProperty> status = CIM_ManagedSystemElement(bench.mgr()).getPropertyAt(0, false);
    EXPECT_EQ("OperationalStatus", str(status->getName()));
    EXPECT_TRUE(status->getValue()->getArray().IsNull());
    EXPECT_TRUE(status->getValue()->getType()->isArray());
    EXPECT_EQ("uint16", typeOf(status));

    CIM_ServiceAffectsElement affects(bench.mgr());
    EXPECT_TRUE(affects.getPropertyByName("OtherElementEffectsDescriptions", false)->getValue()->getArray().IsNull());
    EXPECT_TRUE(affects.getPropertyByName("AffectedElement", false)->getValue().IsNull());
}

TEST_F(GeneratedView, ValueConstructorStoresOwnPropertiesInIndexOrder)
{
    WXNSmrPtr<IWexaValue> managed = isubgen::ref("CIM_System", "a");
    WXNSmrPtr<IWexaValue> setting = isubgen::ref("CIM_SettingData", "b");
    CIM_ElementSettingData link(bench.mgr(), managed, setting, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ("1", text(link.getPropertyByName("IsDefault", false)));
    EXPECT_EQ("0", text(link.getPropertyByName("IsPending", false)));
    EXPECT_FALSE(link.getPropertyByName("IsDefault", false)->isKey());
    EXPECT_EQ("uint16", typeOf(link.getPropertyByName("IsCurrent", false)));
    EXPECT_TRUE(link.getPropertyAt(8, true).IsNull());

    // The manager last for the classes that only hold properties.
    CIM_ManagedSystemElement element(ClassBinding::ValueList(), ClassBinding::ValueList(), "n", bench.mgr());
    EXPECT_EQ("n", text(element.getPropertyByName("Name", false)));
    // The base property the setting data takes is dropped.
    CIM_SettingData data(bench.mgr(), "id", "dropped", "config", 7);
    EXPECT_EQ("id", text(data.getPropertyByName("InstanceID", false)));
    EXPECT_EQ("", text(data.getPropertyByName("ElementName", true)));
    EXPECT_EQ("7", text(data.getPropertyByName("ChangeableType", false)));
}

TEST_F(GeneratedView, ScalarsAreCopiedAndListsAndReferencesShared)
{
    VANTOR_MemberOfCollection link(bench.mgr());
    WXNSmrPtr<IWexaValue> collection = isubgen::ref("VANTOR_FilterCollection", "c");
    WXNSmrPtr<IWexaValue> filter = isubgen::ref("VANTOR_IndicationFilter", "f");
    link.setRefs(collection, filter);
    EXPECT_EQ(collection.Get(), link.getPropertyAt(0, true)->getValue().Get());
    EXPECT_EQ(filter.Get(), link.getPropertyByName("Member", true)->getValue().Get());

    CIM_IndicationFilter f(bench.mgr());
    EXPECT_NE(f.getPropertyAt(7, false)->getValue().Get(), f.getPropertyAt(7, false)->getValue().Get());
    EXPECT_NE(f.getPropertyAt(7, false).Get(), f.getPropertyAt(7, false).Get());
}

TEST_F(GeneratedView, IdentityAndMethods)
{
    VANTOR_IndicationFilter filter(bench.mgr());
    EXPECT_FALSE(filter == filter);
    EXPECT_EQ(&filter.getClassName(), &filter.getKey());
    WXNParameterList out;
    EXPECT_TRUE(filter.executeMethod("anything", WXNParameterList(), out, WXNTransaction()).IsNull());
    EXPECT_TRUE(out.IsNull());
    QUMO_ElementConformsToProfile link(bench.mgr());
    EXPECT_TRUE(link.executeMethod("anything", WXNParameterList(), out, WXNTransaction()).IsNull());
    EXPECT_TRUE(VANTOR_IndicationFilter::createInstance().IsNull());
    EXPECT_TRUE(VANTOR_IndicationFilter::createAllInstances().IsNull());
    EXPECT_TRUE(QUMO_ElementCapabilities::createAllInstances().IsNull());
    EXPECT_TRUE(CIM_ManagedElement::createInstance().IsNull());
}

}  // namespace
