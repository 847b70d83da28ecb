// The property-name sets of the creatable kinds, the property check and the
// typed readers of request and stored objects.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CWexaInstanceName.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Exception.h"
#include "FrameworkTestSupport.h"
#include "GeneratedTestSupport.h"
#include "IndicationSubscriptionProvider.h"

namespace {

using qumo::isubp::IndicationSubscriptionProvider;
using pftest::str;

class TestProvider : public IndicationSubscriptionProvider {
public:
    TestProvider() {}
    // Class records and their subclasses hold each other: unlink the trees.
    ~TestProvider() override
    {
        for (const char* root : {"CIM_ManagedElement", "CIM_AbstractIndicationSubscription", "CIM_Dependency",
                                 "CIM_ServiceAffectsElement", "CIM_ElementCapabilities", "CIM_MemberOfCollection",
                                 "CIM_OwningCollectionElement", "CIM_ElementSettingData",
                                 "CIM_ElementConformsToProfile"})
            isubgen::Bench::unlink(getInstanceManager().lookupClass(root));
    }
};

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;

WXNSmrPtr<IWexaValue> text(const char* s)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(s)));
}

WXNSmrPtr<IWexaValue> uint16(unsigned short n)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(n, CWexaType::uint16));
}

WXNSmrPtr<IWexaValue> uint32(unsigned int n)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(n, CWexaType::uint32));
}

WXNSmrPtr<IWexaValue> boolean(bool b)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(b, CWexaType::boolean));
}

WXNSmrPtr<IWexaInstanceName> filterPath()
{
    WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
    keys->append(WXNProperty(new CWexaProperty("Name", text("f1"), true)));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName("CIM_IndicationFilter", keys, WXNSmrPtr<IWexaNameSpacePath>()));
}

// An object of the class with the (name, value) properties in this order; a
// null value makes a property without value.
WXNSmrPtr<IWexaObject> object(const char* className,
                              const std::vector<std::pair<const char*, WXNSmrPtr<IWexaValue> > >& values)
{
    WXNSmrPtr<Properties> properties(new Properties());
    for (const auto& v : values)
        properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(WXNString(v.first), v.second, false)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject(WXNString("interop"), WXNString(className), WXNString(),
                                                  properties));
}

struct SetCase {
    const char* name;
    const IndicationSubscriptionProvider::NameSet* set;
    std::vector<const char*> names;
};

TEST(PropertySets, EachSetHoldsExactlyItsNamesWhateverTheirCase)
{
    const SetCase cases[] = {
        {"filter", &IndicationSubscriptionProvider::filterPropertySet,
         {"SystemCreationClassName", "SystemName", "Name", "CreationClassName", "SourceNamespace",
          "SourceNamespaces", "IndividualSubscriptionSupported", "TemplateVariable", "Query", "QueryLanguage",
          "ElementName", "Caption", "Description"}},
        {"destination", &IndicationSubscriptionProvider::destinationPropertySet,
         {"SystemCreationClassName", "SystemName", "Name", "CreationClassName", "PersistenceType",
          "OtherPersistenceType", "Destination", "ElementName", "Caption", "Description", "Protocol",
          "OtherProtocol", "IsSessionBased"}},
        {"subscription", &IndicationSubscriptionProvider::subscriptionPropertySet,
         {"Handler", "Filter", "RepeatNotificationPolicy", "OtherRepeatNotificationPolicy",
          "RepeatNotificationInterval", "RepeatNotificationGap", "RepeatNotificationCount", "OnFatalErrorPolicy",
          "OtherOnFatalErrorPolicy", "FailureTriggerTimeInterval", "SubscriptionState", "OtherSubscriptionState",
          "TimeOfLastStateChange", "SubscriptionDuration", "SubscriptionStartTime", "SubscriptionTimeRemaining",
          "AlertOnStateChange", "LastIndicationIdentifier", "LastIndicationProductionDateTime",
          "SubscriptionInfo"}},
        {"filter collection", &IndicationSubscriptionProvider::filterCollPropertySet,
         {"InstanceID", "CollectionName", "ElementName", "Caption", "Description"}},
        {"membership", &IndicationSubscriptionProvider::memberCollPropertySet, {"Member", "Collection"}},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.set->IsNull());
        EXPECT_EQ((*c.set)->size(), c.names.size());
        for (const char* name : c.names) {
            std::string upper(name);
            for (char& ch : upper)
                ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ((*c.set)->count(WXNString(name)), 1u) << name;
            EXPECT_EQ((*c.set)->count(WXNString(upper.c_str())), 1u) << upper;
        }
    }
    EXPECT_EQ(IndicationSubscriptionProvider::filterPropertySet->count("Foo"), 0u);
}

class PropertyCheck : public ::testing::Test {
protected:
    TestProvider provider;
};

TEST_F(PropertyCheck, AcceptsKnownNamesInAnyCase)
{
    WXNSmrPtr<IWexaObject> filter = object("CIM_IndicationFilter",
                                           {{"QUERY", text("SELECT * FROM CIM_AlertIndication")},
                                            {"querylanguage", text("DMTF:CQL")},
                                            {"Name", text("f1")},
                                            {"caption", WXNSmrPtr<IWexaValue>()}});
    EXPECT_NO_THROW(provider.checkInstanceProperties(filter, IndicationSubscriptionProvider::filterPropertySet));
    WXNSmrPtr<IWexaObject> any = object("CIM_IndicationFilter", {{"Foo", text("x")}});
    EXPECT_NO_THROW(provider.checkInstanceProperties(any, IndicationSubscriptionProvider::NameSet()));
}

TEST_F(PropertyCheck, NamesTheFirstUnknownPropertyAndItsClass)
{
    WXNSmrPtr<IWexaObject> filter = object("VANTOR_IndicationFilter",
                                           {{"Query", text("q")}, {"Foo", text("x")}, {"Bar", text("y")}});
    try {
        provider.checkInstanceProperties(filter, IndicationSubscriptionProvider::filterPropertySet);
        FAIL() << "no refusal";
    } catch (const qumo::pf::Exception& e) {
        EXPECT_EQ(str(e.getMessage()), "Unknown instance property name: Foo for class VANTOR_IndicationFilter");
        EXPECT_EQ(str(e.getWhere()), "IndicationSubscriptionProvider");
        EXPECT_EQ(e.getCode(), 4);
    }
    // A destination property is not a subscription property.
    WXNSmrPtr<IWexaObject> subscription = object("CIM_IndicationSubscription", {{"Destination", text("x")}});
    EXPECT_THROW(provider.checkInstanceProperties(subscription, IndicationSubscriptionProvider::subscriptionPropertySet),
                 qumo::pf::Exception);
}

TEST_F(PropertyCheck, ReferenceTextOnlyForReferenceValues)
{
    const std::pair<const char*, WXNSmrPtr<IWexaProperty> > empties[] = {
        {"null property", WXNSmrPtr<IWexaProperty>()},
        {"no value", WXNSmrPtr<IWexaProperty>(new CWexaProperty("Filter", WXNSmrPtr<IWexaValue>(), false))},
        {"string value", WXNSmrPtr<IWexaProperty>(new CWexaProperty("Filter", text("CIM_X.Name=\"a\""), false))},
    };
    for (const auto& c : empties)
        EXPECT_EQ(str(provider.getInstanceNameFromProp(c.second)), "") << c.first;

    WXNSmrPtr<IWexaInstanceName> path = filterPath();
    WXNSmrPtr<IWexaProperty> reference(
        new CWexaProperty("Filter", WXNSmrPtr<IWexaValue>(new CWexaValue(path)), true));
    std::string expected = str(path->toString());
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(str(provider.getInstanceNameFromProp(reference)), expected);
}

TEST_F(PropertyCheck, PropertyListToSetCollapsesCase)
{
    EXPECT_TRUE(provider.propertyListToSet(qumo::IProvider::PropertyList()).IsNull());

    qumo::IProvider::PropertyList empty(new WXNValSlist<WXNString>());
    IndicationSubscriptionProvider::NameSet none = provider.propertyListToSet(empty);
    ASSERT_FALSE(none.IsNull());
    EXPECT_TRUE(none->empty());

    qumo::IProvider::PropertyList names(new WXNValSlist<WXNString>());
    names->append("Destination");
    names->append("destination");
    names->append("PersistenceType");
    IndicationSubscriptionProvider::NameSet set = provider.propertyListToSet(names);
    ASSERT_EQ(set->size(), 2u);
    EXPECT_EQ(str(*set->find("DESTINATION")), "Destination");
}

class Readers : public ::testing::Test {
protected:
    TestProvider provider;
    IndicationSubscriptionProvider::ValueList list{new WXNValSlist<WXNSmrPtr<IWexaValue> >()};
    WXNSmrPtr<IWexaObject> request = object(
        "CIM_IndicationSubscription",
        {{"Text", text("abc")},
         {"Three", text("3")},
         {"Letter", text("x")},
         {"Small", uint16(7)},
         {"Wide", uint32(70000)},
         {"Flag", boolean(true)},
         {"Shout", text("TRUE")},
         {"Null", WXNSmrPtr<IWexaValue>()},
         {"When", text("20260101120000.000000+000")},
         {"List", WXNSmrPtr<IWexaValue>(new CWexaValue(list, CWexaType::string))}});
};

TEST_F(Readers, ValuesAndDefaults)
{
    EXPECT_EQ(str(provider.getPropertyAsString(request, "text", "d")), "abc");
    EXPECT_EQ(str(provider.getPropertyAsString(request, "Small", "d")), "7");
    EXPECT_EQ(str(provider.getPropertyAsString(request, "Missing", "d")), "d");
    EXPECT_EQ(str(provider.getPropertyAsString(request, "Null", "d")), "d");

    EXPECT_EQ(provider.getPropertyAsUint16(request, "Three", 9), 3);
    EXPECT_EQ(provider.getPropertyAsUint16(request, "Small", 9), 7);
    EXPECT_EQ(provider.getPropertyAsUint16(request, "Missing", 9), 9);
    EXPECT_EQ(provider.getPropertyAsUint16(request, "Null", 9), 9);

    EXPECT_EQ(provider.getPropertyAsUint64(request, "Wide", 1), 70000u);
    EXPECT_EQ(provider.getPropertyAsUint64(request, "Small", 1), 7u);
    EXPECT_EQ(provider.getPropertyAsUint64(request, "Three", 1), 3u);
    EXPECT_EQ(provider.getPropertyAsUint64(request, "Null", 1), 1u);

    EXPECT_TRUE(provider.getPropertyAsBoolean(request, "Flag", false));
    EXPECT_TRUE(provider.getPropertyAsBoolean(request, "Shout", false));
    EXPECT_TRUE(provider.getPropertyAsBoolean(request, "Missing", true));
    EXPECT_FALSE(provider.getPropertyAsBoolean(request, "Null", false));

    EXPECT_EQ(str(provider.getPropertyAsDatetime(request, "When", WXNdatetime())), "20260101120000.000000+000");
    EXPECT_EQ(str(provider.getPropertyAsDatetime(request, "Missing", WXNdatetime("d"))), "d");

    IndicationSubscriptionProvider::ValueList fallback(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    EXPECT_EQ(provider.getPropertyAsArray(request, "List", fallback).Get(), list.Get());
    EXPECT_EQ(provider.getPropertyAsArray(request, "Missing", fallback).Get(), fallback.Get());
    EXPECT_EQ(provider.getPropertyAsArray(request, "Null", fallback).Get(), fallback.Get());
}

TEST_F(Readers, UnsuitableValuesRaiseTheAccessorsError)
{
    struct Case {
        const char* name;
        std::function<void()> read;
        const char* message;
    };
    const Case cases[] = {
        {"uint16 of letters", [&] { provider.getPropertyAsUint16(request, "Letter", 0); },
         "Access to non-uint16 value as uint16"},
        {"uint16 of boolean", [&] { provider.getPropertyAsUint16(request, "Flag", 0); },
         "Access to non-uint16 value as uint16"},
        {"uint64 of boolean", [&] { provider.getPropertyAsUint64(request, "Flag", 0); },
         "Access to non-uint64 value as uint64"},
        {"bool of number", [&] { provider.getPropertyAsBoolean(request, "Small", false); },
         "Access to non-bool value as bool"},
        {"array of text", [&] { provider.getPropertyAsArray(request, "Text", list); },
         "Access to non-array value as array"},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(str(e.getMessage()), c.message) << c.name;
        }
    }
}

}  // namespace
