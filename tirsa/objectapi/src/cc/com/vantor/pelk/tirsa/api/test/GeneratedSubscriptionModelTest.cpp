// The generated listener destination, indication filter and subscription
// views against the facts of their class tables: definitions, constants,
// validators, accessors, the typed ends of the subscription associations and
// the traversals from either end through a session that records its calls.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "com/vantor/pelk/tirsa/api/CIM_AbstractIndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_ListenerDestination.h"
#include "com/vantor/pelk/tirsa/api/CIM_ManagedElement.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_ListenerDestination.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "GeneratedModelFacts.h"
#include "ModelChecks.h"
#include "support/ExpectFailure.h"
#include "support/ModelFakes.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using api::Type;
using api::Value;
using modelfacts::B;
using modelfacts::ClassFact;
using modelfacts::D;
using modelfacts::L;
using modelfacts::MC;
using modelfacts::ML;
using modelfacts::OV;
using modelfacts::PropFact;
using modelfacts::Q;
using modelfacts::S;
using modelfacts::T;
using modelfacts::U16;
using modelfacts::VM;
using modelfacts::VS;
using modelfacts::W;
template <class T>
using Ref = com::vantor::pelk::bexl::mem::RcoRef<T>;
typedef std::vector<std::string> Strings;

// The views derive, virtually, from their parents, and stay abstract.
static_assert(std::is_base_of<api::CIM_ManagedElement, api::CIM_ListenerDestination>::value, "");
static_assert(std::is_base_of<api::CIM_ListenerDestination, api::VANTOR_ListenerDestination>::value,
              "");
static_assert(std::is_base_of<api::CIM_ManagedElement, api::CIM_IndicationFilter>::value, "");
static_assert(std::is_base_of<api::CIM_IndicationFilter, api::VANTOR_IndicationFilter>::value, "");
static_assert(std::is_base_of<api::Association, api::CIM_AbstractIndicationSubscription>::value,
              "");
static_assert(std::is_base_of<api::CIM_AbstractIndicationSubscription,
                              api::CIM_IndicationSubscription>::value,
              "");
static_assert(std::is_base_of<api::CIM_IndicationSubscription,
                              api::VANTOR_IndicationSubscription>::value,
              "");
static_assert(std::is_abstract<api::VANTOR_IndicationSubscription>::value, "");

// The typed names the signatures use.
typedef api::CIM_AbstractIndicationSubscription Abstract;
typedef api::CIM_IndicationSubscription Subscription;
typedef api::VANTOR_IndicationSubscription VantorSubscription;
static_assert(std::is_same<Abstract::ConstCIM_ManagedElementRef,
                           com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_ManagedElement>>::value,
              "");
static_assert(std::is_same<decltype(std::declval<const Abstract&>().getFilter()),
                           Abstract::ConstCIM_ManagedElementRef>::value,
              "");
static_assert(std::is_same<decltype(std::declval<const Abstract&>().getHandler()),
                           Abstract::ConstCIM_ListenerDestinationRef>::value,
              "");
static_assert(std::is_same<decltype(std::declval<const Subscription&>().getFilter()),
                           Subscription::ConstCIM_IndicationFilterRef>::value,
              "");
static_assert(std::is_same<decltype(std::declval<const VantorSubscription&>().getFilter()),
                           VantorSubscription::ConstCIM_IndicationFilterRef>::value,
              "");
static_assert(std::is_same<decltype(std::declval<const VantorSubscription&>().getHandler()),
                           VantorSubscription::ConstCIM_ListenerDestinationRef>::value,
              "");
static_assert(std::is_same<Abstract::CIM_ManagedElementIteratorRef,
                           api::CIM_ManagedElementIteratorRef>::value,
              "");
static_assert(std::is_same<Subscription::CIM_IndicationFilterIteratorRef,
                           api::CIM_IndicationFilterIteratorRef>::value,
              "");
static_assert(std::is_same<api::CIM_ListenerDestination::CIM_ListenerDestinationIteratorRef,
                           api::CIM_ListenerDestinationIteratorRef>::value,
              "");
static_assert(std::is_same<decltype(Subscription::associators(
                               std::declval<Subscription::CIM_IndicationFilterRef>(),
                               api::Instance::classDef(), api::Instance::classDef(), "", "",
                               api::PropertySet::EMPTY)),
                           api::CIM_ListenerDestinationIteratorRef>::value,
              "");
static_assert(std::is_same<decltype(Abstract::associators(
                               std::declval<Abstract::CIM_ListenerDestinationRef>(),
                               api::Instance::classDef(), api::Instance::classDef(), "", "",
                               api::PropertySet::EMPTY)),
                           api::CIM_ManagedElementIteratorRef>::value,
              "");
// The constants keep the property's integer type.
static_assert(std::is_same<const uint16_t, decltype(Abstract::kSubscriptionState_Disabled)>::value,
              "");
static_assert(std::is_same<const uint16_t, decltype(api::CIM_ListenerDestination::kProtocol_WSDM)>::value,
              "");

// ---------------------------------------------------------------------------
// The class tables.

const char* const EVENT = "CIM::Event";

PropFact key256(const char* name)
{
    return {name, Type::TYPE_STRING, {D(), T("Key"), ML(256)}, Value()};
}

PropFact plain(const char* name, Type::TypeE type, modelfacts::Quals more = {}, Value def = Value())
{
    modelfacts::Quals quals = {D()};
    quals.insert(quals.end(), more.begin(), more.end());
    return {name, type, quals, def};
}

modelfacts::Quals seconds(bool write = false)
{
    modelfacts::Quals q = {Q("Punit", S("second")), Q("Units", S("Seconds"))};
    if (write)
        q.push_back(W(true));
    return q;
}

const Strings VANTOR_CIM_VERSIONS = {"2.8.0", "2.9.0", "2.9.1", "2.10.0"};

const std::vector<ClassFact>& facts()
{
    static const std::vector<ClassFact> all = {
        {"CIM_ListenerDestination",
         "CIM_ManagedElement",
         {T("Abstract"), D(), Q("Umlpackagepath", S(EVENT)), Q("Version", S("2.22.0"))},
         {key256("SystemCreationClassName"),
          key256("SystemName"),
          key256("CreationClassName"),
          key256("Name"),
          plain("PersistenceType", Type::TYPE_UINT16,
                {MC({"CIM_ListenerDestination.OtherPersistenceType"}), VM({"1", "2", "3"}),
                 VS({"Other", "Permanent", "Transient"})}),
          plain("OtherPersistenceType", Type::TYPE_STRING,
                {MC({"CIM_ListenerDestination.PersistenceType"})}),
          plain("Destination", Type::TYPE_STRING),
          plain("OtherProtocol", Type::TYPE_STRING, {MC({"CIM_ListenerDestination.Protocol"})}),
          plain("Protocol", Type::TYPE_UINT16,
                {MC({"CIM_ListenerDestination.OtherProtocol"}), VM({"1", "2", "3", "4", "5", ".."}),
                 VS({"Other", "CIM-XML", "SM CLP", "WS-Management", "WSDM", "DMTF Reserved"})},
                U16(2))},
         {}},
        {"VANTOR_ListenerDestination",
         "CIM_ListenerDestination",
         {D(), T("Vantor_base"), Q("Vantor_version", S("1.3.0"))},
         {plain("VantorIsSessionBased", Type::TYPE_BOOLEAN,
                {T("Experimental"), MC({"CIM_ListenerDestination.PersistenceType"}),
                 Q("Required", B(false))},
                B(false))},
         {}},
        {"CIM_IndicationFilter",
         "CIM_ManagedElement",
         {D(), Q("Umlpackagepath", S(EVENT)), Q("Version", S("2.31.1"))},
         {key256("SystemCreationClassName"),
          key256("SystemName"),
          key256("CreationClassName"),
          {"Name", Type::TYPE_STRING, {D(), T("Key")}, Value()},
          {"SourceNamespace",
           Type::TYPE_STRING,
           {Q("Deprecated", L({"CIM_IndicationFilter.SourceNamespaces"})), D()},
           Value()},
          {"SourceNamespaces",
           Type::TYPE_STRING_ARRAY,
           {Q("Arraytype", S("Indexed")), D(), MC({"CIM_Namespace.Name"})},
           Value()},
          plain("IndividualSubscriptionSupported", Type::TYPE_BOOLEAN, {}, B(true)),
          plain("Query", Type::TYPE_STRING,
                {MC({"CIM_IndicationFilter.QueryLanguage", "CIM_IndicationFilter.TemplateVariable"}),
                 T("Required")}),
          plain("QueryLanguage", Type::TYPE_STRING,
                {MC({"CIM_IndicationFilter.Query", "CIM_IndicationFilter.TemplateVariable"}),
                 T("Required")}),
          plain("TemplateVariable", Type::TYPE_STRING_ARRAY,
                {MC({"CIM_IndicationFilter.QueryLanguage", "CIM_IndicationFilter.Query"})})},
         {}},
        {"VANTOR_IndicationFilter",
         "CIM_IndicationFilter",
         {D(), T("Vantor_base"), Q("Vantor_compatiblecimversions", L(VANTOR_CIM_VERSIONS)),
          Q("Vantor_version", S("0.1.0"))},
         {},
         {}},
        {"CIM_AbstractIndicationSubscription",
         "Association",
         {T("Abstract"), T("Association"), D(), Q("Umlpackagepath", S(EVENT)),
          Q("Version", S("2.31.0"))},
         {plain("OnFatalErrorPolicy", Type::TYPE_UINT16,
                {VM({"1", "2", "3", "4"}), VS({"Other", "Ignore", "Disable", "Remove"})}),
          plain("OtherOnFatalErrorPolicy", Type::TYPE_STRING),
          plain("FailureTriggerTimeInterval", Type::TYPE_UINT64, seconds()),
          plain("SubscriptionState", Type::TYPE_UINT16,
                {VM({"0", "1", "2", "3", "4"}),
                 VS({"Unknown", "Other", "Enabled", "Enabled Degraded", "Disabled"}), W(true)}),
          plain("OtherSubscriptionState", Type::TYPE_STRING),
          plain("TimeOfLastStateChange", Type::TYPE_DATETIME),
          plain("SubscriptionDuration", Type::TYPE_UINT64, seconds(true)),
          plain("SubscriptionStartTime", Type::TYPE_DATETIME),
          plain("SubscriptionTimeRemaining", Type::TYPE_UINT64, seconds()),
          plain("RepeatNotificationPolicy", Type::TYPE_UINT16,
                {VM({"0", "1", "2", "3", "4"}),
                 VS({"Unknown", "Other", "None", "Suppress", "Delay"})}),
          plain("OtherRepeatNotificationPolicy", Type::TYPE_STRING),
          plain("RepeatNotificationInterval", Type::TYPE_UINT64, seconds()),
          plain("RepeatNotificationGap", Type::TYPE_UINT64, seconds()),
          plain("RepeatNotificationCount", Type::TYPE_UINT16),
          plain("AlertOnStateChange", Type::TYPE_BOOLEAN, {T("Experimental")}, B(false)),
          plain("LastIndicationIdentifier", Type::TYPE_STRING,
                {T("Experimental"), MC({"CIM_Indication.IndicationIdentifier"})}),
          plain("LastIndicationProductionDateTime", Type::TYPE_DATETIME,
                {T("Experimental"), MC({"CIM_Indication.IndicationTime"})}),
          plain("SubscriptionInfo", Type::TYPE_STRING, {W(true)}),
          {"Filter", Type::TYPE_REFERENCE, {D(), T("Key")}, Value(), "CIM_ManagedElement"},
          {"Handler", Type::TYPE_REFERENCE, {D(), T("Key")}, Value(), "CIM_ListenerDestination"}},
         {}},
        {"CIM_IndicationSubscription",
         "CIM_AbstractIndicationSubscription",
         {T("Association"), D(), Q("Umlpackagepath", S(EVENT)), Q("Version", S("2.16.0"))},
         {{"Filter", Type::TYPE_REFERENCE, {D(), T("Key"), OV("Filter")}, Value(),
           "CIM_IndicationFilter"},
          {"Handler", Type::TYPE_REFERENCE, {D(), T("Key"), OV("Handler")}, Value(),
           "CIM_ListenerDestination"}},
         {}},
        {"VANTOR_IndicationSubscription",
         "CIM_IndicationSubscription",
         {T("Association"), T("Vantor_base"),
          Q("Vantor_compatiblecimversions", L(VANTOR_CIM_VERSIONS)),
          Q("Vantor_version", S("0.1.0"))},
         {},
         {}},
    };
    return all;
}

const api::ClassDef* definitionOf(const std::string& name)
{
    static const std::vector<std::pair<std::string, const api::ClassDef& (*)()>> defs = {
        {"Association", &api::Association::classDef},
        {"CIM_ManagedElement", &api::CIM_ManagedElement::classDef},
        {"CIM_ListenerDestination", &api::CIM_ListenerDestination::classDef},
        {"VANTOR_ListenerDestination", &api::VANTOR_ListenerDestination::classDef},
        {"CIM_IndicationFilter", &api::CIM_IndicationFilter::classDef},
        {"VANTOR_IndicationFilter", &api::VANTOR_IndicationFilter::classDef},
        {"CIM_AbstractIndicationSubscription", &Abstract::classDef},
        {"CIM_IndicationSubscription", &Subscription::classDef},
        {"VANTOR_IndicationSubscription", &VantorSubscription::classDef},
    };
    for (const auto& d : defs)
        if (d.first == name)
            return &d.second();
    return nullptr;
}

// The names the managed element gives every class below it.
const Strings MANAGED_ELEMENT = {"InstanceID", "Caption", "Description", "ElementName",
                                 "Generation"};

void checkClass(const ClassFact& f)
{
    const ClassFact* root = &f;
    while (const ClassFact* up = modelchecks::findFact(facts(), root->super))
        root = up;
    modelchecks::checkClass(f, facts(), &definitionOf,
                            std::string(root->super) == "CIM_ManagedElement" ? MANAGED_ELEMENT
                                                                             : Strings());
}

TEST(GeneratedSubscriptionModelTest, ClassDefinitionsFollowTheirTables)
{
    for (const ClassFact& f : facts()) {
        try {
            checkClass(f);
        } catch (const std::exception& e) {
            ADD_FAILURE() << f.name << ": " << e.what();
        }
    }
}

TEST(GeneratedSubscriptionModelTest, SubclassEndsHideTheirParentsEnds)
{
    const api::ClassDef& sub = Subscription::classDef();
    const api::ClassDef& abstract = Abstract::classDef();
    const api::PropertyDef* filter = sub.findProperty("filter", false);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(sub.findProperty("Filter", true), filter);
    EXPECT_NE(abstract.findProperty("Filter", true), filter);
    EXPECT_EQ(&api::CIM_IndicationFilter::classDef(), filter->getReferenceClassDef());
    EXPECT_EQ(&api::CIM_ManagedElement::classDef(),
              abstract.findProperty("Filter", true)->getReferenceClassDef());
    EXPECT_EQ(abstract.findProperty("SubscriptionState", true),
              sub.findProperty("SubscriptionState", false));
    // The vendor view's lookup of its ends goes to the narrower class.
    EXPECT_EQ(filter, VantorSubscription::classDef().findProperty("Filter", false));
    EXPECT_EQ(nullptr, VantorSubscription::classDef().findProperty("Filter", true));
    // Own-only lookups of the vendor destination see its one property.
    const api::ClassDef& vd = api::VANTOR_ListenerDestination::classDef();
    EXPECT_NE(nullptr, vd.findProperty("VantorIsSessionBased", true));
    EXPECT_EQ(nullptr, vd.findProperty("Protocol", true));
    EXPECT_NE(nullptr, vd.findProperty("Caption", false));
    // Keys of the association are its two ends.
    std::set<std::string> keys;
    for (auto it = sub.getKeyProperties(); it->hasNext();)
        keys.insert(it->next().getName());
    EXPECT_EQ((std::set<std::string>{"Filter", "Handler"}), keys);
    EXPECT_EQ(&Subscription::classDef(), &Subscription::classDef());
}

// ---------------------------------------------------------------------------
// Constants and validators.

TEST(GeneratedSubscriptionModelTest, ValueMapConstantsHaveTheirTablesValues)
{
    typedef api::CIM_ListenerDestination LD;
    const std::vector<std::pair<const char*, std::pair<uint16_t, uint16_t>>> cases = {
        {"kPersistenceType_Other", {LD::kPersistenceType_Other, 1}},
        {"kPersistenceType_Permanent", {LD::kPersistenceType_Permanent, 2}},
        {"kPersistenceType_Transient", {LD::kPersistenceType_Transient, 3}},
        {"kProtocol_Other", {LD::kProtocol_Other, 1}},
        {"kProtocol_CIM_XML", {LD::kProtocol_CIM_XML, 2}},
        {"kProtocol_SM_CLP", {LD::kProtocol_SM_CLP, 3}},
        {"kProtocol_WS_Management", {LD::kProtocol_WS_Management, 4}},
        {"kProtocol_WSDM", {LD::kProtocol_WSDM, 5}},
        {"kProtocol_DMTF_Reserved", {LD::kProtocol_DMTF_Reserved, 6}},
        {"kOnFatalErrorPolicy_Other", {Abstract::kOnFatalErrorPolicy_Other, 1}},
        {"kOnFatalErrorPolicy_Ignore", {Abstract::kOnFatalErrorPolicy_Ignore, 2}},
        {"kOnFatalErrorPolicy_Disable", {Abstract::kOnFatalErrorPolicy_Disable, 3}},
        {"kOnFatalErrorPolicy_Remove", {Abstract::kOnFatalErrorPolicy_Remove, 4}},
        {"kSubscriptionState_Unknown", {Abstract::kSubscriptionState_Unknown, 0}},
        {"kSubscriptionState_Other", {Abstract::kSubscriptionState_Other, 1}},
        {"kSubscriptionState_Enabled", {Abstract::kSubscriptionState_Enabled, 2}},
        {"kSubscriptionState_Enabled_Degraded", {Abstract::kSubscriptionState_Enabled_Degraded, 3}},
        {"kSubscriptionState_Disabled", {Subscription::kSubscriptionState_Disabled, 4}},
        {"kRepeatNotificationPolicy_Unknown", {Abstract::kRepeatNotificationPolicy_Unknown, 0}},
        {"kRepeatNotificationPolicy_Other", {Abstract::kRepeatNotificationPolicy_Other, 1}},
        {"kRepeatNotificationPolicy_None", {Abstract::kRepeatNotificationPolicy_None, 2}},
        {"kRepeatNotificationPolicy_Suppress", {Abstract::kRepeatNotificationPolicy_Suppress, 3}},
        {"kRepeatNotificationPolicy_Delay", {Abstract::kRepeatNotificationPolicy_Delay, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second.second, c.second.first) << c.first;
    // The default of Protocol is the CIM-XML entry.
    EXPECT_TRUE(U16(LD::kProtocol_CIM_XML) ==
                LD::classDef().findProperty("Protocol", true)->getDefaultValue());
}

const tirsatest::Failure refusal(const char* prop, const char* cls)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
            std::string("value not permissible per map qualifier(s) for ") + prop + " in class " +
                cls + "."};
}

TEST(GeneratedSubscriptionModelTest, ValidatorsAcceptTheirMapsAndRefuseTheRest)
{
    struct Case {
        const char* prop;
        const char* cls;
        void (*fn)(const uint16_t&);
        std::vector<uint16_t> accepted;
        std::vector<uint16_t> refused;
    };
    const std::vector<Case> cases = {
        {"PersistenceType", "CIM_ListenerDestination",
         &api::CIM_ListenerDestination::validatePersistenceType, {1, 2, 3}, {0, 4, 65535}},
        {"Protocol", "CIM_ListenerDestination", &api::CIM_ListenerDestination::validateProtocol,
         {0, 1, 5, 6, 7, 65535}, {}},
        {"OnFatalErrorPolicy", "CIM_AbstractIndicationSubscription",
         &Abstract::validateOnFatalErrorPolicy, {1, 2, 3, 4}, {0, 5, 65535}},
        {"SubscriptionState", "CIM_AbstractIndicationSubscription",
         &Abstract::validateSubscriptionState, {0, 1, 2, 3, 4}, {5, 65535}},
        {"RepeatNotificationPolicy", "CIM_AbstractIndicationSubscription",
         &Abstract::validateRepeatNotificationPolicy, {0, 1, 2, 3, 4}, {5, 65535}},
    };
    for (const Case& c : cases) {
        for (uint16_t v : c.accepted)
            EXPECT_NO_THROW(c.fn(v)) << c.prop << " " << v;
        for (uint16_t v : c.refused)
            tirsatest::expectFailure([&] { c.fn(v); }, refusal(c.prop, c.cls),
                                     std::string(c.prop) + " " + std::to_string(v));
    }
}

// ---------------------------------------------------------------------------
// Accessors over the map-backed fake.

using modeltest::make;
using modeltest::storeOf;

TEST(GeneratedSubscriptionModelTest, RefusedValuesLeaveThePropertyAsItWas)
{
    Ref<api::CIM_ListenerDestination> d = make<api::VANTOR_ListenerDestination>();
    tirsatest::expectFailure([&] { d->setPersistenceType(4); },
                             refusal("PersistenceType", "CIM_ListenerDestination"));
    EXPECT_FALSE(d->hasPersistenceType());
    EXPECT_EQ(0, storeOf(d).sets);
    d->setPersistenceType(api::CIM_ListenerDestination::kPersistenceType_Transient);
    tirsatest::expectFailure([&] { d->setPersistenceType(0); },
                             refusal("PersistenceType", "CIM_ListenerDestination"));
    EXPECT_EQ(3, d->getPersistenceType());

    Ref<Abstract> s = make<VantorSubscription>();
    tirsatest::expectFailure([&] { s->setRepeatNotificationPolicy(5); },
                             refusal("RepeatNotificationPolicy", "CIM_AbstractIndicationSubscription"));
    tirsatest::expectFailure([&] { s->getRepeatNotificationPolicy(); },
                             {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                              api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                              "Property \"RepeatNotificationPolicy\" not found."});
    tirsatest::expectFailure([&] { s->setOnFatalErrorPolicy(0); },
                             refusal("OnFatalErrorPolicy", "CIM_AbstractIndicationSubscription"));
    EXPECT_EQ(0, storeOf(s).sets);
}

TEST(GeneratedSubscriptionModelTest, AccessorsStoreTheirTypesAndReadThemBack)
{
    Ref<api::CIM_ListenerDestination> d = make<api::VANTOR_ListenerDestination>();
    modeltest::MapInstance& ds = storeOf(d);
    // Open map: any value, as a uint16 value.
    for (uint16_t v : {6, 7, 65535}) {
        d->setProtocol(v);
        EXPECT_TRUE(Value(v, Type::TYPE_UINT16) == ds.stored("Protocol")) << v;
        EXPECT_EQ(v, d->getProtocol());
    }
    d->setDestination("http://127.0.0.1:5988");
    EXPECT_TRUE(S("http://127.0.0.1:5988") == ds.stored("Destination"));
    Ref<api::VANTOR_ListenerDestination> vd = Ref<api::VANTOR_ListenerDestination>::cast(d);
    vd->setVantorIsSessionBased(false);
    EXPECT_TRUE(B(false) == ds.stored("VantorIsSessionBased"));
    EXPECT_FALSE(vd->getVantorIsSessionBased());
    ds.put("VantorIsSessionBased", Value(Type::TYPE_BOOLEAN));
    EXPECT_TRUE(vd->hasVantorIsSessionBased());
    tirsatest::expectFailure([&] { vd->getVantorIsSessionBased(); },
                             {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                              "Instance does not contain a value."});

    Ref<api::CIM_IndicationFilter> f = make<api::VANTOR_IndicationFilter>();
    modeltest::MapInstance& fs = storeOf(f);
    f->setSourceNamespaces({});
    EXPECT_TRUE(L({}) == fs.stored("SourceNamespaces"));
    EXPECT_TRUE(f->hasSourceNamespaces());
    f->setTemplateVariable({"a", "b"});
    EXPECT_TRUE(L({"a", "b"}) == fs.stored("TemplateVariable"));
    Strings out = {"left"};
    f->getTemplateVariable(out);
    EXPECT_EQ((Strings{"a", "b"}), out);
    fs.put("SourceNamespaces", Value(Type::TYPE_STRING_ARRAY));
    f->getSourceNamespaces(out);
    EXPECT_TRUE(out.empty());
    // The views enforce neither Required nor MaxLen, nor apply defaults.
    f->setQuery("");
    EXPECT_TRUE(S("") == fs.stored("Query"));
    const std::string longName(300, 'n');
    f->setSystemName(longName);
    EXPECT_EQ(longName, f->getSystemName());
    tirsatest::expectFailure([&] { f->getIndividualSubscriptionSupported(); },
                             {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                              api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                              "Property \"IndividualSubscriptionSupported\" not found."});

    Ref<Abstract> s = make<VantorSubscription>();
    modeltest::MapInstance& ss = storeOf(s);
    s->setSubscriptionState(Abstract::kSubscriptionState_Disabled);
    EXPECT_TRUE(s->hasSubscriptionState());
    EXPECT_EQ(4, s->getSubscriptionState());
    s->setSubscriptionDuration(18446744073709551615ull);
    EXPECT_TRUE(Value(static_cast<Value::uint64>(18446744073709551615ull), Type::TYPE_UINT64) ==
                ss.stored("SubscriptionDuration"));
    s->setRepeatNotificationCount(0);
    EXPECT_EQ(0, s->getRepeatNotificationCount());
    const api::DateTime when(int64_t(1234567890), int16_t(60));
    s->setLastIndicationProductionDateTime(when);
    api::DateTime copy = s->getLastIndicationProductionDateTime();
    EXPECT_TRUE(Value(when, Type::TYPE_DATETIME) == ss.stored("LastIndicationProductionDateTime"));
    copy = api::DateTime(int64_t(1), true);
    EXPECT_TRUE(Value(when, Type::TYPE_DATETIME) == ss.stored("LastIndicationProductionDateTime"));
    tirsatest::expectFailure([&] { s->getAlertOnStateChange(); },
                             {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                              api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                              "Property \"AlertOnStateChange\" not found."});
}

using modelchecks::openMarkers;

TEST(GeneratedSubscriptionModelTest, AccessorsOpenTheirCallMarker)
{
    const std::string ns = "com.vantor.pelk.tirsa.api.";
    Ref<Abstract> s = make<Subscription>();
    storeOf(s).poisoned = true;
    // The store's own write opens none, so the setter's is innermost.
    EXPECT_EQ(Strings{ns + "CIM_AbstractIndicationSubscription.setSubscriptionState()"},
              openMarkers([&] { s->setSubscriptionState(2); }));
    Ref<api::CIM_ListenerDestination> d = make<api::CIM_ListenerDestination>();
    storeOf(d).poisoned = true;
    EXPECT_EQ((Strings{ns + "Instance.getProperty()", ns + "CIM_ListenerDestination.getDestination()"}),
              openMarkers([&] { d->getDestination(); }));
    Ref<api::VANTOR_IndicationFilter> f = make<api::VANTOR_IndicationFilter>();
    storeOf(f).poisoned = true;
    EXPECT_EQ(Strings{ns + "CIM_IndicationFilter.setQuery()"},
              openMarkers([&] { f->setQuery("SELECT * FROM CIM_Indication"); }));
    // The end getters open none of their own.
    Ref<Subscription> e = make<Subscription>();
    storeOf(e).poisoned = true;
    EXPECT_EQ(Strings{ns + "Instance.getProperty()"}, openMarkers([&] { e->getFilter(); }));
}

// An instance of the object layer's own store under a view, whose key and
// Write rules decide the view's writes.
template <class View>
class Stored : public api::base::InstanceOps, public View {
public:
    Stored() : InstanceOps(tirsatest::FixtureSession::empty()) {}
    void put(const std::string& name, const Value& value) { privilegedSetProperty(name, value); }

protected:
    ~Stored() override = default;
    void privilegedPopulate() override {}
};

tirsatest::Failure notChangeable(const std::string& name, const char* why)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_SUPPORTED, 0,
            "Property " + name + why};
}

TEST(GeneratedSubscriptionModelTest, StoredInstancesDecideTheWrites)
{
    Ref<Stored<api::CIM_IndicationFilter>> f(new Stored<api::CIM_IndicationFilter>);
    f->put("Name", S("f1"));
    tirsatest::expectFailure([&] { f->setName("f2"); },
                             notChangeable("Name", " is a key and cannot be changed."));
    tirsatest::expectFailure([&] { f->setQuery("SELECT * FROM CIM_AlertIndication"); },
                             notChangeable("Query", " is immutable and cannot be changed."));
    EXPECT_EQ("f1", f->getName());
    EXPECT_FALSE(f->hasQuery());

    Ref<Stored<VantorSubscription>> s(new Stored<VantorSubscription>);
    s->setSubscriptionState(Abstract::kSubscriptionState_Enabled);
    EXPECT_EQ(2, s->getSubscriptionState());
    tirsatest::expectFailure([&] { s->setRepeatNotificationCount(3); },
                             notChangeable("RepeatNotificationCount",
                                           " is immutable and cannot be changed."));
}

// ---------------------------------------------------------------------------
// The ends.

class OtherElement : public modeltest::FakeInstance<api::CIM_ManagedElement> {
};

TEST(GeneratedSubscriptionModelTest, EndGettersGiveTheirTypedViews)
{
    Ref<api::CIM_IndicationFilter> filter = make<api::VANTOR_IndicationFilter>();
    Ref<api::CIM_ListenerDestination> handler = make<api::VANTOR_ListenerDestination>();
    Ref<VantorSubscription> s = make<VantorSubscription>();
    storeOf(s).put("Filter", Value(api::InstanceRef(filter.get()), Type::TYPE_REFERENCE));
    storeOf(s).put("Handler", Value(api::InstanceRef(handler.get()), Type::TYPE_REFERENCE));
    const Subscription& asSub = *s;
    const Abstract& asAbstract = *s;
    EXPECT_EQ(filter.get(), s->getFilter().get());
    EXPECT_EQ(filter.get(), asSub.getFilter().get());
    EXPECT_EQ(static_cast<api::CIM_ManagedElement*>(filter.get()), asAbstract.getFilter().get());
    EXPECT_EQ(handler.get(), s->getHandler().get());
    EXPECT_EQ(handler.get(), asAbstract.getHandler().get());
    EXPECT_EQ(0, storeOf(s).writes());

    // A managed element that is no filter: only the abstract end takes it.
    Ref<api::CIM_ManagedElement> other(new OtherElement);
    storeOf(s).put("Filter", Value(api::InstanceRef(other.get()), Type::TYPE_REFERENCE));
    EXPECT_EQ(other.get(), asAbstract.getFilter().get());
    EXPECT_THROW(asSub.getFilter(), std::bad_cast);
    EXPECT_THROW(s->getFilter(), std::bad_cast);
    storeOf(s).put("Handler", Value(api::InstanceRef(other.get()), Type::TYPE_REFERENCE));
    EXPECT_THROW(asAbstract.getHandler(), std::bad_cast);

    // A null reference reads null; a missing or empty end fails.
    storeOf(s).put("Filter", Value(api::InstanceRef(), Type::TYPE_REFERENCE));
    EXPECT_TRUE(!asSub.getFilter());
    storeOf(s).put("Handler", Value(Type::TYPE_REFERENCE));
    tirsatest::expectFailure([&] { s->getHandler(); },
                             {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                              "Instance does not contain a value."});
    Ref<Subscription> bare = make<Subscription>();
    tirsatest::expectFailure([&] { bare->getFilter(); },
                             {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                              api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                              "Property \"Filter\" not found."});
}

// A session that records its association calls and hands out a list.
class TraversalSession : public tirsatest::FixtureSession {
public:
    struct Call {
        std::string op;
        const api::Instance* instance = nullptr;
        const api::ClassDef* first = nullptr;
        const api::ClassDef* second = nullptr;
        std::string role;
        std::string resultRole;
        const api::PropertySet* constraints = nullptr;
    };

    TraversalSession() : tirsatest::FixtureSession({}) {}

    InstanceIteratorRef getReferences(const api::ConstInstanceRef& instance,
                                      const api::ClassDef& remoteClass,
                                      const api::ClassDef& resultClass, const std::string& roleName,
                                      const api::PropertySet& constraints) const override
    {
        calls.push_back({"getReferences", instance.get(), &remoteClass, &resultClass, roleName, "",
                         &constraints});
        return list();
    }
    InstanceIteratorRef getAssociators(const api::ConstInstanceRef& instance,
                                       const api::ClassDef& assocClass,
                                       const api::ClassDef& resultClass,
                                       const std::string& roleName,
                                       const std::string& resultRoleName,
                                       const api::PropertySet& constraints) const override
    {
        calls.push_back({"getAssociators", instance.get(), &assocClass, &resultClass, roleName,
                         resultRoleName, &constraints});
        return list();
    }
    InstanceIteratorRef getCachedInstances(const api::ClassDef& type,
                                           const api::PropertySet& constraints) const override
    {
        calls.push_back({"getCachedInstances", nullptr, &type, nullptr, "", "", &constraints});
        return list();
    }

    std::vector<api::InstanceRef> results;
    mutable std::vector<Call> calls;

private:
    InstanceIteratorRef list() const
    {
        auto* it = new api::meta::InstanceVectorIterator;
        it->getVector() = results;
        return InstanceIteratorRef(it);
    }
};

// A fake that belongs to a session.
template <class View>
class SessionFake : public modeltest::FakeInstance<View> {
public:
    explicit SessionFake(api::SessionRef s) : session(std::move(s)) {}
    api::SessionRef getSession() const override { return session; }

private:
    api::SessionRef session;
};

template <class View>
Ref<View> inSession(const api::SessionRef& s)
{
    return Ref<View>(new SessionFake<View>(s));
}

template <class R, class It>
std::vector<const void*> drain(It it)
{
    std::vector<const void*> out;
    while (it->hasNext())
        out.push_back(it->next().get());
    return out;
}

TEST(GeneratedSubscriptionModelTest, TraversalsHandTheirArgumentsOnAndTypeTheResults)
{
    TraversalSession* raw = new TraversalSession;
    const api::SessionRef session(raw);
    const Ref<api::VANTOR_IndicationFilter> filter = inSession<api::VANTOR_IndicationFilter>(session);
    const Ref<api::VANTOR_ListenerDestination> handler =
        inSession<api::VANTOR_ListenerDestination>(session);
    const Ref<VantorSubscription> sub = inSession<VantorSubscription>(session);
    const api::ClassDef& a = api::CIM_ListenerDestination::classDef();
    const api::ClassDef& b = Subscription::classDef();
    api::PropertySet constraints;

    struct Case {
        std::string name;
        std::function<std::vector<const void*>()> run;
        std::string op;
        const api::Instance* end;
        std::string resultRole;
        std::vector<api::InstanceRef> results;
        std::vector<const void*> want;
    };
    const Ref<Subscription> subAsCim = sub;
    const Ref<Abstract> subAsAbstract = sub;
    const Ref<api::CIM_IndicationFilter> filterView = filter;
    const Ref<api::CIM_ManagedElement> filterElement = filter;
    const Ref<api::CIM_ListenerDestination> handlerView = handler;
    const std::vector<api::InstanceRef> subs = {api::InstanceRef(sub.get())};
    const std::vector<Case> cases = {
        {"CIM_IndicationSubscription::references from the filter",
         [&] {
             return drain<Ref<Subscription>>(
                 Subscription::references(filterView, a, b, "Filter", constraints));
         },
         "getReferences", filter.get(), "", subs, {subAsCim.get()}},
        {"CIM_IndicationSubscription::references from the handler",
         [&] {
             return drain<Ref<Subscription>>(
                 Subscription::references(handlerView, a, b, "Handler", constraints));
         },
         "getReferences", handler.get(), "", subs, {subAsCim.get()}},
        {"CIM_IndicationSubscription::associators from the filter",
         [&] {
             return drain<Ref<api::CIM_ListenerDestination>>(
                 Subscription::associators(filterView, a, b, "Filter", "Handler", constraints));
         },
         "getAssociators", filter.get(), "Handler", {api::InstanceRef(handler.get())},
         {handlerView.get()}},
        {"CIM_IndicationSubscription::associators from the handler",
         [&] {
             return drain<Ref<api::CIM_IndicationFilter>>(
                 Subscription::associators(handlerView, a, b, "Handler", "Filter", constraints));
         },
         "getAssociators", handler.get(), "Filter", {api::InstanceRef(filter.get())},
         {filterView.get()}},
        {"CIM_AbstractIndicationSubscription::references from the filter",
         [&] {
             return drain<Ref<Abstract>>(
                 Abstract::references(filterElement, a, b, "Filter", constraints));
         },
         "getReferences", filter.get(), "", subs, {subAsAbstract.get()}},
        {"CIM_AbstractIndicationSubscription::references from the handler",
         [&] {
             return drain<Ref<Abstract>>(
                 Abstract::references(handlerView, a, b, "Handler", constraints));
         },
         "getReferences", handler.get(), "", subs, {subAsAbstract.get()}},
        {"CIM_AbstractIndicationSubscription::associators from the filter",
         [&] {
             return drain<Ref<api::CIM_ListenerDestination>>(
                 Abstract::associators(filterElement, a, b, "Filter", "Handler", constraints));
         },
         "getAssociators", filter.get(), "Handler", {api::InstanceRef(handler.get())},
         {handlerView.get()}},
        {"CIM_AbstractIndicationSubscription::associators from the handler",
         [&] {
             return drain<Ref<api::CIM_ManagedElement>>(
                 Abstract::associators(handlerView, a, b, "Handler", "Filter", constraints));
         },
         "getAssociators", handler.get(), "Filter", {api::InstanceRef(filter.get())},
         {filterElement.get()}},
    };
    for (const Case& c : cases) {
        raw->calls.clear();
        raw->results = c.results;
        EXPECT_EQ(c.want, c.run()) << c.name;
        ASSERT_EQ(1u, raw->calls.size()) << c.name;
        const TraversalSession::Call& got = raw->calls[0];
        EXPECT_EQ(c.op, got.op) << c.name;
        EXPECT_EQ(c.end, got.instance) << c.name << ": the end as an Instance";
        EXPECT_EQ(&a, got.first) << c.name;
        EXPECT_EQ(&b, got.second) << c.name;
        EXPECT_EQ(c.name.find("filter") != std::string::npos ? "Filter" : "Handler", got.role)
            << c.name;
        EXPECT_EQ(c.resultRole, got.resultRole) << c.name;
        EXPECT_EQ(&constraints, got.constraints) << c.name;
    }
    // The session's results are cast to the iterator's view.
    raw->results = {api::InstanceRef(handler.get()), api::InstanceRef(filter.get())};
    auto it = Subscription::associators(handlerView, a, b, "", "", constraints);
    EXPECT_THROW(it->next(), std::bad_cast);
    EXPECT_EQ(filterView.get(), it->next().get());
    EXPECT_FALSE(it->hasNext());
    EXPECT_EQ(0, storeOf(filter).writes());
    raw->results.clear();  // the fakes hold the session
}

TEST(GeneratedSubscriptionModelTest, TraversalsWithoutASessionAreEmpty)
{
    TraversalSession* raw = new TraversalSession;
    const api::SessionRef session(raw);
    raw->results = {api::InstanceRef(make<Subscription>().get())};
    const api::ClassDef& a = api::Instance::classDef();
    const Ref<api::CIM_ListenerDestination> lonely = make<api::CIM_ListenerDestination>();
    const Ref<api::CIM_IndicationFilter> noFilter;
    auto r1 = Subscription::references(noFilter, a, a, "", api::PropertySet::EMPTY);
    auto r2 = Subscription::associators(lonely, a, a, "", "", api::PropertySet::EMPTY);
    auto r3 = Abstract::references(Ref<api::CIM_ManagedElement>(), a, a, "",
                                   api::PropertySet::EMPTY);
    auto r4 = Abstract::associators(lonely, a, a, "", "", api::PropertySet::EMPTY);
    EXPECT_FALSE(r1->hasNext());
    EXPECT_FALSE(r2->hasNext());
    EXPECT_FALSE(r3->hasNext());
    EXPECT_FALSE(r4->hasNext());
    tirsatest::expectFailure([&] { r1->next(); },
                             {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL, 0,
                              "Attempt to iterate beyond end of collection."});
    EXPECT_TRUE(raw->calls.empty());
    raw->results.clear();
}

// A concrete subscription that keeps its own state setter.
class ConcreteSubscription : public SessionFake<VantorSubscription> {
public:
    explicit ConcreteSubscription(api::SessionRef s) : SessionFake<VantorSubscription>(s) {}
    void setSubscriptionState(const uint16_t& val) override
    {
        states.push_back(val);
        VantorSubscription::setSubscriptionState(val);
    }
    std::vector<uint16_t> states;
};

TEST(GeneratedSubscriptionModelTest, CachedSubscriptionsAreSwitchedOffThroughTheView)
{
    TraversalSession* raw = new TraversalSession;
    const api::SessionRef session(raw);
    ConcreteSubscription* concrete = new ConcreteSubscription(session);
    const api::InstanceRef held(concrete);
    raw->results = {held};
    // What a session does with its cached subscriptions when it is released.
    auto it = session->getCachedInstances(Subscription::classDef(), api::PropertySet::EMPTY);
    while (it->hasNext()) {
        const Ref<Subscription> s = Ref<Subscription>::cast(it->next());
        s->setSubscriptionState(Subscription::kSubscriptionState_Disabled);
    }
    ASSERT_EQ(1u, raw->calls.size());
    EXPECT_EQ("getCachedInstances", raw->calls[0].op);
    EXPECT_EQ(&Subscription::classDef(), raw->calls[0].first);
    EXPECT_EQ(&api::PropertySet::EMPTY, raw->calls[0].constraints);
    EXPECT_EQ((std::vector<uint16_t>{4}), concrete->states);
    EXPECT_TRUE(U16(4) == storeOf(Ref<Subscription>::cast(held)).stored("SubscriptionState"));
    raw->results.clear();
}

TEST(GeneratedSubscriptionModelTest, EnumerationYieldsTheViews)
{
    const Ref<VantorSubscription> s = make<VantorSubscription>();
    const Ref<api::CIM_ListenerDestination> d = make<api::CIM_ListenerDestination>();
    modeltest::ListSession* raw =
        new modeltest::ListSession({api::InstanceRef(s.get()), api::InstanceRef(d.get())});
    const api::SessionRef session(raw);
    api::PropertySet constraints;
    auto it = Subscription::getInstances(session, constraints);
    EXPECT_EQ(&Subscription::classDef(), raw->askedClass);
    EXPECT_EQ(&constraints, raw->askedConstraints);
    EXPECT_EQ(static_cast<Subscription*>(s.get()), it->next().get());
    EXPECT_THROW(it->next(), std::bad_cast);
    EXPECT_FALSE(it->hasNext());
    auto vit = api::VANTOR_ListenerDestination::getInstances(session, constraints);
    EXPECT_EQ(&api::VANTOR_ListenerDestination::classDef(), raw->askedClass);
    EXPECT_THROW(vit->next(), std::bad_cast);
    EXPECT_THROW(vit->next(), std::bad_cast);
    EXPECT_EQ(&VantorSubscription::classDef(), &s->getClass());
    EXPECT_EQ(&VantorSubscription::classDef(), &static_cast<const api::Instance&>(*s).getClass());
    EXPECT_TRUE(s->isAssociation());
}

}  // namespace
