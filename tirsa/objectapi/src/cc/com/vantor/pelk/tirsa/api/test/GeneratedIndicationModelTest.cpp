// The generated indication views against the facts of their class tables:
// definitions and chains, the alert's constants and validators, the marker
// qualifiers with typed null values, the model path's text form through a
// session, and the vendor views' accessors reached through their parents.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/ApiStringTable.h"
#include "com/vantor/pelk/tirsa/api/CIM_AlertIndication.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstCreation.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstDeletion.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstIndication.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstModification.h"
#include "com/vantor/pelk/tirsa/api/CIM_ListenerDestination.h"
#include "com/vantor/pelk/tirsa/api/CIM_ProcessIndication.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_AlertIndication.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_InstCreation.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_InstDeletion.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_InstModification.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_JobCompletion.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_JobInstCreation.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_JobInstDeletion.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_JobInstModification.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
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
using modelfacts::MC;
using modelfacts::ML;
using modelfacts::MS;
using modelfacts::OV;
using modelfacts::PropFact;
using modelfacts::Q;
using modelfacts::Quals;
using modelfacts::S;
using modelfacts::T;
using modelfacts::Texts;
using modelfacts::U16;
using modelfacts::VM;
using modelfacts::VS;
using modelfacts::W;
using modeltest::make;
using modeltest::storeOf;
template <class T>
using Ref = com::vantor::pelk::bexl::mem::RcoRef<T>;
typedef std::vector<std::string> Strings;
typedef api::Value::InstanceRef InstanceRef;

// The views derive, virtually, from their parents, and stay abstract.
static_assert(std::is_base_of<api::Indication, api::CIM_Indication>::value, "");
static_assert(std::is_base_of<api::CIM_Indication, api::CIM_ProcessIndication>::value, "");
static_assert(std::is_base_of<api::CIM_ProcessIndication, api::CIM_AlertIndication>::value, "");
static_assert(std::is_base_of<api::CIM_Indication, api::CIM_InstIndication>::value, "");
static_assert(std::is_base_of<api::CIM_InstIndication, api::CIM_InstCreation>::value, "");
static_assert(std::is_base_of<api::CIM_InstIndication, api::CIM_InstDeletion>::value, "");
static_assert(std::is_base_of<api::CIM_InstIndication, api::CIM_InstModification>::value, "");
static_assert(std::is_base_of<api::CIM_InstCreation, api::VANTOR_InstCreation>::value, "");
static_assert(std::is_base_of<api::CIM_InstDeletion, api::VANTOR_InstDeletion>::value, "");
static_assert(std::is_base_of<api::CIM_InstModification, api::VANTOR_InstModification>::value,
              "");
static_assert(std::is_base_of<api::CIM_AlertIndication, api::VANTOR_AlertIndication>::value, "");
static_assert(std::is_base_of<api::VANTOR_AlertIndication, api::VANTOR_JobCompletion>::value, "");
static_assert(std::is_base_of<api::VANTOR_InstCreation, api::VANTOR_JobInstCreation>::value, "");
static_assert(std::is_base_of<api::VANTOR_InstDeletion, api::VANTOR_JobInstDeletion>::value, "");
static_assert(std::is_base_of<api::VANTOR_InstModification,
                              api::VANTOR_JobInstModification>::value,
              "");
static_assert(std::is_abstract<api::VANTOR_JobInstModification>::value, "");
// The accessor value types.
static_assert(std::is_same<decltype(std::declval<const api::CIM_Indication&>().getSequenceNumber()),
                           api::Value::sint64>::value,
              "");
static_assert(
    std::is_same<decltype(std::declval<const api::CIM_Indication&>().getCorrelatedIndications()),
                 std::vector<std::string>>::value,
    "");
static_assert(
    std::is_same<decltype(std::declval<const api::CIM_InstIndication&>().getSourceInstanceModelPath()),
                 InstanceRef>::value,
    "");
static_assert(std::is_same<const uint16_t, decltype(api::CIM_AlertIndication::kAlertType_Other)>::value,
              "");
static_assert(std::is_same<api::VANTOR_JobCompletion::VANTOR_JobCompletionIteratorRef,
                           api::VANTOR_JobCompletionIteratorRef>::value,
              "");

// ---------------------------------------------------------------------------
// The facts of the class tables.

const char* const MAPPED_ID = "Recommendation.ITU|X733.Notification identifier";
const char* const SEVERITY_MAP = "Recommendation.ITU|X733.Perceived severity";

Texts severityValues()
{
    return {"Unknown", "Other",    "Information", "Degraded/Warning",
            "Minor",   "Major",    "Critical",    "Fatal/NonRecoverable"};
}

// The alert's ProbableCause texts: those of the error class without its
// ".." row, rows 58 and 64 spelled "MisMatch".
Texts alertCauses()
{
    Texts t = modelfacts::probableCauseValues();
    t.pop_back();
    t[58] = "Version MisMatch";
    t[64] = "Security Credential MisMatch";
    return t;
}

Quals eventClass(bool abstract, const char* version)
{
    Quals q;
    if (abstract)
        q.push_back(T("Abstract"));
    q.push_back(D());
    q.push_back(T("Indication"));
    q.push_back(Q("Umlpackagepath", S("CIM::Event")));
    q.push_back(Q("Version", S(version)));
    return q;
}

Quals vendorClass(bool base, bool compatible, const char* version)
{
    Quals q;
    if (base)
        q.push_back(T("Vantor_base"));
    if (compatible)
        q.push_back(Q("Vantor_compatiblecimversions",
                      modelfacts::L({"2.8.0", "2.9.0", "2.9.1", "2.10.0"})));
    q.push_back(Q("Vantor_version", S(version)));
    q.push_back(T("Indication"));
    return q;
}

PropFact prop(const char* name, Type::TypeE type, Quals quals, Value def = Value())
{
    return {name, type, std::move(quals), std::move(def)};
}

// The null string that marks an instance-valued property.
modelfacts::QualFact marker(const char* name) { return Q(name, Value(Type::TYPE_STRING)); }

PropFact vendorIdentifier()
{
    return prop("IndicationIdentifier", Type::TYPE_STRING,
                {D(), MS({MAPPED_ID}), OV("IndicationIdentifier"), W(false)});
}
PropFact vendorSource()
{
    return prop("SourceInstance", Type::TYPE_REFERENCE,
                {D(), marker("Vantor_objectinstance"), T("Embeddedobject"), OV("SourceInstance"),
                 T("Required")});
}
PropFact vendorModelPath()
{
    return prop("SourceInstanceModelPath", Type::TYPE_REFERENCE,
                {D(), marker("Vantor_objectref"), MC({"CIM_InstIndication.SourceInstance"}),
                 OV("SourceInstanceModelPath")});
}

const std::vector<ClassFact>& facts()
{
    using TE = Type;
    const Quals vendorJob = vendorClass(false, true, "0.1.0");
    static const std::vector<ClassFact> all = {
        {"CIM_Indication",
         "Indication",
         eventClass(true, "2.24.0"),
         {prop("IndicationIdentifier", TE::TYPE_STRING, {D(), MS({MAPPED_ID})}),
          prop("CorrelatedIndications", TE::TYPE_STRING_ARRAY,
               {D(), MS({"Recommendation.ITU|X733.Correlated notifications"}),
                MC({"CIM_Indication.IndicationIdentifier"})}),
          prop("IndicationTime", TE::TYPE_DATETIME, {D()}),
          prop("PerceivedSeverity", TE::TYPE_UINT16,
               {D(), MS({SEVERITY_MAP}), VM(modelfacts::cat(modelfacts::nums(0, 7), {".."})),
                VS(modelfacts::cat(severityValues(), {"DMTF Reserved"}))}),
          prop("OtherSeverity", TE::TYPE_STRING,
               {D(), MC({"CIM_AlertIndication.PerceivedSeverity"})}),
          prop("IndicationFilterName", TE::TYPE_STRING, {D(), MC({"CIM_IndicationFilter.Name"})}),
          prop("SequenceContext", TE::TYPE_STRING, {D(), MC({"CIM_Indication.SequenceNumber"})}),
          prop("SequenceNumber", TE::TYPE_SINT64, {D(), MC({"CIM_Indication.SequenceContext"})})},
         {}},
        {"CIM_ProcessIndication", "CIM_Indication", eventClass(true, "2.29.0"), {}, {}},
        {"CIM_AlertIndication",
         "CIM_ProcessIndication",
         eventClass(false, "2.27.0"),
         {prop("Description", TE::TYPE_STRING,
               {D(), MS({"Recommendation.ITU|X733.Additional text"})}),
          prop("AlertingManagedElement", TE::TYPE_STRING,
               {D(), MC({"CIM_AlertIndication.AlertingElementFormat"})}),
          prop("AlertingElementFormat", TE::TYPE_UINT16,
               {D(),
                MC({"CIM_AlertIndication.AlertingManagedElement",
                    "CIM_AlertIndication.OtherAlertingElementFormat"}),
                VM({"0", "1", "2"}), VS({"Unknown", "Other", "CIMObjectPath"})},
               U16(0)),
          prop("OtherAlertingElementFormat", TE::TYPE_STRING,
               {D(), MC({"CIM_AlertIndication.AlertingElementFormat"})}),
          prop("AlertType", TE::TYPE_UINT16,
               {D(), MS({"Recommendation.ITU|X733.Event type"}), T("Required"),
                VM(modelfacts::nums(1, 8)),
                VS({"Other", "Communications Alert", "Quality of Service Alert",
                    "Processing Error", "Device Alert", "Environmental Alert", "Model Change",
                    "Security Alert"})}),
          prop("OtherAlertType", TE::TYPE_STRING, {D(), MC({"CIM_AlertIndication.AlertType"})}),
          prop("PerceivedSeverity", TE::TYPE_UINT16,
               {D(), MS({SEVERITY_MAP}), OV("PerceivedSeverity"), T("Required"),
                VM(modelfacts::nums(0, 7)), VS(severityValues())}),
          prop("ProbableCause", TE::TYPE_UINT16,
               {D(),
                MS({"Recommendation.ITU|X733.Probable cause",
                    "Recommendation.ITU|M3100.probableCause", "ITU-IANA-ALARM-TC"}),
                MC({"CIM_AlertIndication.ProbableCauseDescription", "CIM_AlertIndication.EventID",
                    "CIM_AlertIndication.EventTime"}),
                T("Required"), VM(modelfacts::nums(0, 130)), VS(alertCauses())}),
          prop("ProbableCauseDescription", TE::TYPE_STRING,
               {D(), MC({"CIM_AlertIndication.ProbableCause"})}),
          prop("Trending", TE::TYPE_UINT16,
               {D(), MS({"Recommendation.ITU|X733.TrendIndication"}), VM(modelfacts::nums(0, 4)),
                VS({"Unknown", "Not Applicable", "Trending Up", "Trending Down", "No Change"})}),
          prop("RecommendedActions", TE::TYPE_STRING_ARRAY,
               {D(), MS({"Recommendation.ITU|X733.Proposed repair actions"})}),
          prop("EventID", TE::TYPE_STRING, {D(), MC({"CIM_AlertIndication.ProbableCause"})}),
          prop("EventTime", TE::TYPE_DATETIME, {D(), MC({"CIM_AlertIndication.ProbableCause"})}),
          prop("SystemCreationClassName", TE::TYPE_STRING, {D(), ML(256)}),
          prop("SystemName", TE::TYPE_STRING, {D(), ML(256)}),
          prop("ProviderName", TE::TYPE_STRING, {D(), ML(256)}),
          prop("Message", TE::TYPE_STRING,
               {D(), MC({"CIM_AlertIndication.MessageID", "CIM_AlertIndication.MessageArguments"})}),
          prop("MessageArguments", TE::TYPE_STRING_ARRAY,
               {D(), MC({"CIM_AlertIndication.Message", "CIM_AlertIndication.MessageID"})}),
          prop("MessageID", TE::TYPE_STRING,
               {D(),
                MC({"CIM_AlertIndication.Message", "CIM_AlertIndication.MessageArguments"})}),
          prop("OwningEntity", TE::TYPE_STRING, {D()})},
         {}},
        {"CIM_InstIndication",
         "CIM_Indication",
         eventClass(true, "2.29.0"),
         {prop("SourceInstance", TE::TYPE_REFERENCE, {D(), T("Embeddedobject"), T("Required")}),
          prop("SourceInstanceModelPath", TE::TYPE_REFERENCE,
               {D(), MC({"CIM_InstIndication.SourceInstance"})}),
          prop("SourceInstanceHost", TE::TYPE_STRING,
               {D(), MC({"CIM_InstIndication.SourceInstance"})})},
         {}},
        {"CIM_InstCreation", "CIM_InstIndication", eventClass(false, "2.27.0"), {}, {}},
        {"CIM_InstDeletion", "CIM_InstIndication", eventClass(false, "2.27.0"), {}, {}},
        {"CIM_InstModification",
         "CIM_InstIndication",
         eventClass(false, "2.27.0"),
         {prop("PreviousInstance", TE::TYPE_REFERENCE, {D(), T("Embeddedobject")}),
          prop("ChangedPropertyNames", TE::TYPE_STRING_ARRAY,
               {D(), T("Experimental"),
                MC({"CIM_InstModification.SourceInstance",
                    "CIM_InstModification.PreviousInstance"})})},
         {}},
        {"VANTOR_InstCreation",
         "CIM_InstCreation",
         vendorClass(true, true, "0.1.0"),
         {vendorIdentifier(), vendorSource(), vendorModelPath()},
         {}},
        {"VANTOR_InstDeletion",
         "CIM_InstDeletion",
         vendorClass(true, true, "0.1.0"),
         {vendorIdentifier(), vendorSource(), vendorModelPath()},
         {}},
        {"VANTOR_InstModification",
         "CIM_InstModification",
         vendorClass(true, false, "1.2.3"),
         {vendorIdentifier(),
          prop("PreviousInstance", TE::TYPE_REFERENCE,
               {D(), marker("Vantor_objectinstance"), T("Embeddedobject"),
                OV("PreviousInstance")}),
          vendorSource(), vendorModelPath()},
         {}},
        {"VANTOR_AlertIndication",
         "CIM_AlertIndication",
         vendorClass(true, true, "0.1.0"),
         {vendorIdentifier()},
         {}},
        {"VANTOR_JobCompletion", "VANTOR_AlertIndication", vendorJob, {}, {}},
        {"VANTOR_JobInstCreation", "VANTOR_InstCreation", vendorJob, {}, {}},
        {"VANTOR_JobInstDeletion", "VANTOR_InstDeletion", vendorJob, {}, {}},
        {"VANTOR_JobInstModification", "VANTOR_InstModification", vendorJob, {}, {}},
    };
    return all;
}

struct Generated {
    const char* name;
    const api::ClassDef& (*def)();
    const char* className;
};

const std::vector<Generated>& generated()
{
    static const std::vector<Generated> all = {
        {"CIM_Indication", &api::CIM_Indication::classDef, api::CIM_Indication::CLASS_NAME},
        {"CIM_ProcessIndication", &api::CIM_ProcessIndication::classDef,
         api::CIM_ProcessIndication::CLASS_NAME},
        {"CIM_AlertIndication", &api::CIM_AlertIndication::classDef,
         api::CIM_AlertIndication::CLASS_NAME},
        {"CIM_InstIndication", &api::CIM_InstIndication::classDef,
         api::CIM_InstIndication::CLASS_NAME},
        {"CIM_InstCreation", &api::CIM_InstCreation::classDef, api::CIM_InstCreation::CLASS_NAME},
        {"CIM_InstDeletion", &api::CIM_InstDeletion::classDef, api::CIM_InstDeletion::CLASS_NAME},
        {"CIM_InstModification", &api::CIM_InstModification::classDef,
         api::CIM_InstModification::CLASS_NAME},
        {"VANTOR_InstCreation", &api::VANTOR_InstCreation::classDef,
         api::VANTOR_InstCreation::CLASS_NAME},
        {"VANTOR_InstDeletion", &api::VANTOR_InstDeletion::classDef,
         api::VANTOR_InstDeletion::CLASS_NAME},
        {"VANTOR_InstModification", &api::VANTOR_InstModification::classDef,
         api::VANTOR_InstModification::CLASS_NAME},
        {"VANTOR_AlertIndication", &api::VANTOR_AlertIndication::classDef,
         api::VANTOR_AlertIndication::CLASS_NAME},
        {"VANTOR_JobCompletion", &api::VANTOR_JobCompletion::classDef,
         api::VANTOR_JobCompletion::CLASS_NAME},
        {"VANTOR_JobInstCreation", &api::VANTOR_JobInstCreation::classDef,
         api::VANTOR_JobInstCreation::CLASS_NAME},
        {"VANTOR_JobInstDeletion", &api::VANTOR_JobInstDeletion::classDef,
         api::VANTOR_JobInstDeletion::CLASS_NAME},
        {"VANTOR_JobInstModification", &api::VANTOR_JobInstModification::classDef,
         api::VANTOR_JobInstModification::CLASS_NAME},
    };
    return all;
}

const api::ClassDef* definitionOf(const std::string& name)
{
    if (name == "Indication")
        return &api::Indication::classDef();
    for (const Generated& g : generated())
        if (name == g.name)
            return &g.def();
    return nullptr;
}

const api::meta::PropertyDef& ownProperty(const api::ClassDef& def, const char* name)
{
    const api::PropertyDef* p = def.findProperty(name, true);
    EXPECT_NE(nullptr, p) << def.getName() << "." << name;
    return dynamic_cast<const api::meta::PropertyDef&>(*p);
}

// ---------------------------------------------------------------------------
// First use: a suite of its own, so CTest runs it in a fresh process, and
// declared first, so a run of the whole program meets the chain unbuilt.

TEST(GeneratedIndicationFirstUse, SixteenThreadsBuildTheChainOnce)
{
    const int n = 16;
    std::atomic<int> ready{0};
    std::vector<const api::ClassDef*> got(n, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < n) {
            }
            got[i] = &api::VANTOR_JobInstModification::classDef();
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(got[0], got[i]) << i;
    // Its chain: the vendor modification, the CIM modification, the
    // life-cycle root, the indication root and the object layer's root.
    const Strings chain = {"VANTOR_JobInstModification", "VANTOR_InstModification",
                           "CIM_InstModification", "CIM_InstIndication", "CIM_Indication",
                           "Indication", "Instance"};
    Strings seen;
    for (const api::ClassDef* at = got[0]; at != nullptr; at = at->findSuperClass())
        seen.push_back(at->getName());
    EXPECT_EQ(chain, seen);
    EXPECT_EQ(&api::VANTOR_InstModification::classDef(), got[0]->findSuperClass());
    EXPECT_EQ(&api::CIM_Indication::classDef(),
              api::CIM_InstIndication::classDef().findSuperClass());
}

// ---------------------------------------------------------------------------
// Definitions.

TEST(GeneratedIndicationModelTest, ClassDefinitionsFollowTheirTables)
{
    ASSERT_EQ(generated().size(), facts().size());
    for (const ClassFact& f : facts()) {
        SCOPED_TRACE(f.name);
        modelchecks::checkClass(f, facts(), &definitionOf);
    }
}

TEST(GeneratedIndicationModelTest, EachViewNamesItsClassAndIsRegisteredAtLoad)
{
    const std::set<api::meta::ClassRegistrar::ClassDefAccessor_f> registered =
        modelchecks::registeredAtLoad();
    for (const Generated& g : generated()) {
        EXPECT_STREQ(g.name, g.className);
        EXPECT_EQ(&g.def(), &g.def()) << g.name;
        EXPECT_EQ(1u, registered.count(g.def)) << g.name;
        // The definitions have no namespace of their own.
        EXPECT_EQ(std::string(":") + g.name, g.def().getFqName());
    }
    // The shared names the views use.
    using namespace api;
    const std::vector<std::pair<const char*, std::string>> names = {
        {kStrApi_CIM_Indication, "CIM_Indication"},
        {kStrApi_CIM_ProcessIndication, "CIM_ProcessIndication"},
        {kStrApi_CIM_AlertIndication, "CIM_AlertIndication"},
        {kStrApi_CIM_InstIndication, "CIM_InstIndication"},
        {kStrApi_CIM_InstCreation, "CIM_InstCreation"},
        {kStrApi_CIM_InstDeletion, "CIM_InstDeletion"},
        {kStrApi_CIM_InstModification, "CIM_InstModification"},
        {kStrApi_VANTOR_InstCreation, "VANTOR_InstCreation"},
        {kStrApi_VANTOR_InstDeletion, "VANTOR_InstDeletion"},
        {kStrApi_VANTOR_InstModification, "VANTOR_InstModification"},
        {kStrApi_VANTOR_AlertIndication, "VANTOR_AlertIndication"},
        {kStrApi_VANTOR_JobCompletion, "VANTOR_JobCompletion"},
        {kStrApi_VANTOR_JobInstCreation, "VANTOR_JobInstCreation"},
        {kStrApi_VANTOR_JobInstDeletion, "VANTOR_JobInstDeletion"},
        {kStrApi_VANTOR_JobInstModification, "VANTOR_JobInstModification"},
        {kStrApi_IndicationIdentifier, "IndicationIdentifier"},
        {kStrApi_SourceInstanceModelPath, "SourceInstanceModelPath"},
        {kStrApi_ChangedPropertyNames, "ChangedPropertyNames"},
        {kStrApi_getSequenceNumber_01_02, "getSequenceNumber()"},
        {kStrApi_setSourceInstanceModelPath_01_02, "setSourceInstanceModelPath()"},
        {kStrApi_removePreviousInstance_01_02, "removePreviousInstance()"},
        {kStrApi_hasAlertingElementFormat_01_02, "hasAlertingElementFormat()"},
    };
    for (const auto& n : names)
        EXPECT_EQ(n.second, n.first);
}

TEST(GeneratedIndicationModelTest, AlertDefinitionHasItsObjects)
{
    const api::ClassDef& def = api::CIM_AlertIndication::classDef();
    size_t quals = 0, props = 0, propQuals = 0;
    for (auto it = def.getQualifiers(true); it->hasNext(); it->next())
        ++quals;
    for (auto it = def.getProperties(true); it->hasNext(); ++props)
        for (auto q = it->next().getQualifiers(); q->hasNext(); q->next())
            ++propQuals;
    EXPECT_EQ(4u, quals);
    EXPECT_EQ(20u, props);
    EXPECT_EQ(54u, propQuals);
    EXPECT_EQ(79u, quals + props + propQuals + 1);

    // The ten texts the alert's table writes out, against the merged list.
    const Value& map = def.findProperty("ProbableCause", true)->findQualifier("Valuemap")->getValue();
    const Value& texts = def.findProperty("ProbableCause", true)->findQualifier("Values")->getValue();
    ASSERT_EQ(131u, map.getArray().size());
    ASSERT_EQ(131u, texts.getArray().size());
    EXPECT_EQ("130", map.getArray().back().getString());
    const std::vector<std::pair<size_t, std::string>> rows = {
        {0, "Unknown"},
        {1, "Other"},
        {2, "Adapter/Card Error"},
        {38, "Processor Problem (Internal Machine Error)"},
        {49, "Software Program Error (Incorrect Results)"},
        {58, "Version MisMatch"},
        {64, "Security Credential MisMatch"},
        {128, "Out of Service"},
        {129, "Procedural Error"},
        {130, "Unexpected Information"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.second, texts.getArray()[r.first].getString()) << r.first;
        EXPECT_EQ(alertCauses()[r.first], r.second) << r.first;
    }
}

TEST(GeneratedIndicationModelTest, MarkersHoldTypedNullValues)
{
    struct Case {
        const api::ClassDef& (*def)();
        const char* prop;
        const char* marker;
    };
    const std::vector<Case> cases = {
        {&api::VANTOR_InstCreation::classDef, "SourceInstance", "Vantor_objectinstance"},
        {&api::VANTOR_InstCreation::classDef, "SourceInstanceModelPath", "Vantor_objectref"},
        {&api::VANTOR_InstDeletion::classDef, "SourceInstance", "Vantor_objectinstance"},
        {&api::VANTOR_InstDeletion::classDef, "SourceInstanceModelPath", "Vantor_objectref"},
        {&api::VANTOR_InstModification::classDef, "SourceInstance", "Vantor_objectinstance"},
        {&api::VANTOR_InstModification::classDef, "SourceInstanceModelPath", "Vantor_objectref"},
        {&api::VANTOR_InstModification::classDef, "PreviousInstance", "Vantor_objectinstance"},
    };
    for (const Case& c : cases) {
        const api::ClassDef& def = c.def();
        const std::string where = def.getName() + "." + c.prop;
        const api::Qualifier* q = ownProperty(def, c.prop).findQualifier(c.marker);
        ASSERT_NE(nullptr, q) << where;
        // Null, of the definition's type: not the true an untyped null
        // would become, and not an empty text.
        EXPECT_TRUE(q->getValue().isNull()) << where;
        EXPECT_EQ(Type::TYPE_STRING, q->getValue().getType().getType()) << where;
        // The job views inherit the definition unchanged.
    }
    EXPECT_EQ(&ownProperty(api::VANTOR_InstCreation::classDef(), "SourceInstanceModelPath"),
              api::VANTOR_JobInstCreation::classDef().findProperty("SourceInstanceModelPath", false));
    EXPECT_EQ(nullptr, api::CIM_InstCreation::classDef()
                           .findProperty("SourceInstance", false)
                           ->findQualifier("Vantor_objectinstance"));
}

TEST(GeneratedIndicationModelTest, VendorQualifierLookupsFindTheNearestClass)
{
    const api::ClassDef& job = api::VANTOR_JobCompletion::classDef();
    EXPECT_EQ(nullptr, job.findQualifier("Vantor_base", true));
    const api::Qualifier* base = job.findQualifier("Vantor_base", false);
    ASSERT_NE(nullptr, base);
    EXPECT_TRUE(B(true) == base->getValue());
    EXPECT_EQ(base, api::VANTOR_AlertIndication::classDef().findQualifier("Vantor_base", true));
    EXPECT_EQ(job.findQualifier("Vantor_version", true), job.findQualifier("Vantor_version", false));
    // IndicationIdentifier: the vendor's definition below the vendor views,
    // the root's above them.
    const api::PropertyDef* vendor = job.findProperty("IndicationIdentifier", false);
    EXPECT_EQ(api::VANTOR_AlertIndication::classDef().findProperty("IndicationIdentifier", true),
              vendor);
    ASSERT_NE(nullptr, vendor);
    EXPECT_TRUE(B(false) == vendor->findQualifier("Write")->getValue());
    const api::PropertyDef* root =
        api::CIM_AlertIndication::classDef().findProperty("IndicationIdentifier", false);
    EXPECT_EQ(api::CIM_Indication::classDef().findProperty("IndicationIdentifier", true), root);
    EXPECT_EQ(nullptr, root->findQualifier("Write"));
    EXPECT_EQ(nullptr, root->findQualifier("Override"));
}

// ---------------------------------------------------------------------------
// Constants and validators.

TEST(GeneratedIndicationModelTest, ValueMapConstantsHaveTheirTablesValues)
{
    typedef api::CIM_Indication I;
    typedef api::CIM_AlertIndication A;
    const std::vector<std::pair<uint16_t, uint16_t>> cases = {
        {I::kPerceivedSeverity_Unknown, 0},
        {I::kPerceivedSeverity_Other, 1},
        {I::kPerceivedSeverity_Information, 2},
        {I::kPerceivedSeverity_Degraded_Warning, 3},
        {I::kPerceivedSeverity_Minor, 4},
        {I::kPerceivedSeverity_Major, 5},
        {I::kPerceivedSeverity_Critical, 6},
        {I::kPerceivedSeverity_Fatal_NonRecoverable, 7},
        {I::kPerceivedSeverity_DMTF_Reserved, 8},
        {A::kAlertingElementFormat_Unknown, 0},
        {A::kAlertingElementFormat_Other, 1},
        {A::kAlertingElementFormat_CIMObjectPath, 2},
        {A::kAlertType_Other, 1},
        {A::kAlertType_Communications_Alert, 2},
        {A::kAlertType_Quality_of_Service_Alert, 3},
        {A::kAlertType_Processing_Error, 4},
        {A::kAlertType_Device_Alert, 5},
        {A::kAlertType_Environmental_Alert, 6},
        {A::kAlertType_Model_Change, 7},
        {A::kAlertType_Security_Alert, 8},
        {A::kPerceivedSeverity_Unknown, 0},
        {A::kPerceivedSeverity_Other, 1},
        {A::kPerceivedSeverity_Information, 2},
        {A::kPerceivedSeverity_Degraded_Warning, 3},
        {A::kPerceivedSeverity_Minor, 4},
        {A::kPerceivedSeverity_Major, 5},
        {A::kPerceivedSeverity_Critical, 6},
        {A::kPerceivedSeverity_Fatal_NonRecoverable, 7},
        {A::kTrending_Unknown, 0},
        {A::kTrending_Not_Applicable, 1},
        {A::kTrending_Trending_Up, 2},
        {A::kTrending_Trending_Down, 3},
        {A::kTrending_No_Change, 4},
        // Every row of ProbableCause, then its two aliases.
        {A::kProbableCause_Unknown, 0},
        {A::kProbableCause_Other, 1},
        {A::kProbableCause_Adapter_Card_Error, 2},
        {A::kProbableCause_Application_Subsystem_Failure, 3},
        {A::kProbableCause_Bandwidth_Reduced, 4},
        {A::kProbableCause_Connection_Establishment_Error, 5},
        {A::kProbableCause_Communications_Protocol_Error, 6},
        {A::kProbableCause_Communications_Subsystem_Failure, 7},
        {A::kProbableCause_Configuration_Customization_Error, 8},
        {A::kProbableCause_Congestion, 9},
        {A::kProbableCause_Corrupt_Data, 10},
        {A::kProbableCause_CPU_Cycles_Limit_Exceeded, 11},
        {A::kProbableCause_Dataset_Modem_Error, 12},
        {A::kProbableCause_Degraded_Signal, 13},
        {A::kProbableCause_DTE_DCE_Interface_Error, 14},
        {A::kProbableCause_Enclosure_Door_Open, 15},
        {A::kProbableCause_Equipment_Malfunction, 16},
        {A::kProbableCause_Excessive_Vibration, 17},
        {A::kProbableCause_File_Format_Error, 18},
        {A::kProbableCause_Fire_Detected, 19},
        {A::kProbableCause_Flood_Detected, 20},
        {A::kProbableCause_Framing_Error, 21},
        {A::kProbableCause_HVAC_Problem, 22},
        {A::kProbableCause_Humidity_Unacceptable, 23},
        {A::kProbableCause_I_O_Device_Error, 24},
        {A::kProbableCause_Input_Device_Error, 25},
        {A::kProbableCause_LAN_Error, 26},
        {A::kProbableCause_Non_Toxic_Leak_Detected, 27},
        {A::kProbableCause_Local_Node_Transmission_Error, 28},
        {A::kProbableCause_Loss_of_Frame, 29},
        {A::kProbableCause_Loss_of_Signal, 30},
        {A::kProbableCause_Material_Supply_Exhausted, 31},
        {A::kProbableCause_Multiplexer_Problem, 32},
        {A::kProbableCause_Out_of_Memory, 33},
        {A::kProbableCause_Output_Device_Error, 34},
        {A::kProbableCause_Performance_Degraded, 35},
        {A::kProbableCause_Power_Problem, 36},
        {A::kProbableCause_Pressure_Unacceptable, 37},
        {A::kProbableCause_Processor_Problem_x28xInternal_Machine_Errorx29x, 38},
        {A::kProbableCause_Pump_Failure, 39},
        {A::kProbableCause_Queue_Size_Exceeded, 40},
        {A::kProbableCause_Receive_Failure, 41},
        {A::kProbableCause_Receiver_Failure, 42},
        {A::kProbableCause_Remote_Node_Transmission_Error, 43},
        {A::kProbableCause_Resource_at_or_Nearing_Capacity, 44},
        {A::kProbableCause_Response_Time_Excessive, 45},
        {A::kProbableCause_Retransmission_Rate_Excessive, 46},
        {A::kProbableCause_Software_Error, 47},
        {A::kProbableCause_Software_Program_Abnormally_Terminated, 48},
        {A::kProbableCause_Software_Program_Error_x28xIncorrect_Resultsx29x, 49},
        {A::kProbableCause_Storage_Capacity_Problem, 50},
        {A::kProbableCause_Temperature_Unacceptable, 51},
        {A::kProbableCause_Threshold_Crossed, 52},
        {A::kProbableCause_Timing_Problem, 53},
        {A::kProbableCause_Toxic_Leak_Detected, 54},
        {A::kProbableCause_Transmit_Failure, 55},
        {A::kProbableCause_Transmitter_Failure, 56},
        {A::kProbableCause_Underlying_Resource_Unavailable, 57},
        {A::kProbableCause_Version_MisMatch, 58},
        {A::kProbableCause_Previous_Alert_Cleared, 59},
        {A::kProbableCause_Login_Attempts_Failed, 60},
        {A::kProbableCause_Software_Virus_Detected, 61},
        {A::kProbableCause_Hardware_Security_Breached, 62},
        {A::kProbableCause_Denial_of_Service_Detected, 63},
        {A::kProbableCause_Security_Credential_MisMatch, 64},
        {A::kProbableCause_Unauthorized_Access, 65},
        {A::kProbableCause_Alarm_Received, 66},
        {A::kProbableCause_Loss_of_Pointer, 67},
        {A::kProbableCause_Payload_Mismatch, 68},
        {A::kProbableCause_Transmission_Error, 69},
        {A::kProbableCause_Excessive_Error_Rate, 70},
        {A::kProbableCause_Trace_Problem, 71},
        {A::kProbableCause_Element_Unavailable, 72},
        {A::kProbableCause_Element_Missing, 73},
        {A::kProbableCause_Loss_of_Multi_Frame, 74},
        {A::kProbableCause_Broadcast_Channel_Failure, 75},
        {A::kProbableCause_Invalid_Message_Received, 76},
        {A::kProbableCause_Routing_Failure, 77},
        {A::kProbableCause_Backplane_Failure, 78},
        {A::kProbableCause_Identifier_Duplication, 79},
        {A::kProbableCause_Protection_Path_Failure, 80},
        {A::kProbableCause_Sync_Loss_or_Mismatch, 81},
        {A::kProbableCause_Terminal_Problem, 82},
        {A::kProbableCause_Real_Time_Clock_Failure, 83},
        {A::kProbableCause_Antenna_Failure, 84},
        {A::kProbableCause_Battery_Charging_Failure, 85},
        {A::kProbableCause_Disk_Failure, 86},
        {A::kProbableCause_Frequency_Hopping_Failure, 87},
        {A::kProbableCause_Loss_of_Redundancy, 88},
        {A::kProbableCause_Power_Supply_Failure, 89},
        {A::kProbableCause_Signal_Quality_Problem, 90},
        {A::kProbableCause_Battery_Discharging, 91},
        {A::kProbableCause_Battery_Failure, 92},
        {A::kProbableCause_Commercial_Power_Problem, 93},
        {A::kProbableCause_Fan_Failure, 94},
        {A::kProbableCause_Engine_Failure, 95},
        {A::kProbableCause_Sensor_Failure, 96},
        {A::kProbableCause_Fuse_Failure, 97},
        {A::kProbableCause_Generator_Failure, 98},
        {A::kProbableCause_Low_Battery, 99},
        {A::kProbableCause_Low_Fuel, 100},
        {A::kProbableCause_Low_Water, 101},
        {A::kProbableCause_Explosive_Gas, 102},
        {A::kProbableCause_High_Winds, 103},
        {A::kProbableCause_Ice_Buildup, 104},
        {A::kProbableCause_Smoke, 105},
        {A::kProbableCause_Memory_Mismatch, 106},
        {A::kProbableCause_Out_of_CPU_Cycles, 107},
        {A::kProbableCause_Software_Environment_Problem, 108},
        {A::kProbableCause_Software_Download_Failure, 109},
        {A::kProbableCause_Element_Reinitialized, 110},
        {A::kProbableCause_Timeout, 111},
        {A::kProbableCause_Logging_Problems, 112},
        {A::kProbableCause_Leak_Detected, 113},
        {A::kProbableCause_Protection_Mechanism_Failure, 114},
        {A::kProbableCause_Protecting_Resource_Failure, 115},
        {A::kProbableCause_Database_Inconsistency, 116},
        {A::kProbableCause_Authentication_Failure, 117},
        {A::kProbableCause_Breach_of_Confidentiality, 118},
        {A::kProbableCause_Cable_Tamper, 119},
        {A::kProbableCause_Delayed_Information, 120},
        {A::kProbableCause_Duplicate_Information, 121},
        {A::kProbableCause_Information_Missing, 122},
        {A::kProbableCause_Information_Modification, 123},
        {A::kProbableCause_Information_Out_of_Sequence, 124},
        {A::kProbableCause_Key_Expired, 125},
        {A::kProbableCause_Non_Repudiation_Failure, 126},
        {A::kProbableCause_Out_of_Hours_Activity, 127},
        {A::kProbableCause_Out_of_Service, 128},
        {A::kProbableCause_Procedural_Error, 129},
        {A::kProbableCause_Unexpected_Information, 130},
        {A::kProbableCause_Processor_Problem__Internal_Machine_Error_, 38},
        {A::kProbableCause_Software_Program_Error__Incorrect_Results_, 49},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].second, cases[i].first) << "row " << i;
    // The root's nine, then the alert's 155 and 2.
    EXPECT_EQ(9u + 155u + 2u, cases.size());
    // One per entry of the five maps (the map sizes are checked with the
    // definition), and the two parenthesis aliases: 155 and 2.
    size_t entries = 0;
    for (const char* p : {"AlertingElementFormat", "AlertType", "PerceivedSeverity", "ProbableCause",
                          "Trending"})
        entries += A::classDef().findProperty(p, true)->findQualifier("Valuemap")->getValue()
                       .getArray()
                       .size();
    EXPECT_EQ(155u, entries);
}

const tirsatest::Failure refusal(const char* prop, const char* cls)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
            std::string("value not permissible per map qualifier(s) for ") + prop + " in class " +
                cls + "."};
}

TEST(GeneratedIndicationModelTest, AlertValidatorsAcceptTheirMapsAndRefuseTheNextValue)
{
    typedef api::CIM_AlertIndication A;
    struct Case {
        const char* prop;
        void (*fn)(const uint16_t&);
        uint16_t first, last;
        std::vector<uint16_t> refused;
    };
    const std::vector<Case> cases = {
        {"AlertingElementFormat", &A::validateAlertingElementFormat, 0, 2, {3, 65535}},
        {"AlertType", &A::validateAlertType, 1, 8, {0, 9, 65535}},
        {"PerceivedSeverity", &A::validatePerceivedSeverity, 0, 7, {8, 65535}},
        {"ProbableCause", &A::validateProbableCause, 0, 130, {131, 65535}},
        {"Trending", &A::validateTrending, 0, 4, {5, 65535}},
    };
    for (const Case& c : cases) {
        for (uint32_t v = c.first; v <= c.last; ++v)
            EXPECT_NO_THROW(c.fn(static_cast<uint16_t>(v))) << c.prop << " " << v;
        for (uint16_t v : c.refused)
            tirsatest::expectFailure([&] { c.fn(v); }, refusal(c.prop, "CIM_AlertIndication"),
                                     std::string(c.prop) + " " + std::to_string(v));
    }
    // The root's map is open: every code passes.
    for (uint32_t v = 0; v <= 65535; ++v)
        api::CIM_Indication::validatePerceivedSeverity(static_cast<uint16_t>(v));
}

using modelchecks::openMarkers;

const std::string NS = "com.vantor.pelk.tirsa.api.";

TEST(GeneratedIndicationModelTest, AlertSeverityIsRefusedThroughTheRootView)
{
    const Ref<api::VANTOR_AlertIndication> alert = make<api::VANTOR_AlertIndication>();
    api::CIM_Indication& root = *alert.get();
    root.setPerceivedSeverity(7);
    tirsatest::expectFailure([&] { root.setPerceivedSeverity(8); },
                             refusal("PerceivedSeverity", "CIM_AlertIndication"));
    EXPECT_EQ(7, root.getPerceivedSeverity());
    EXPECT_EQ(1, storeOf(alert).sets);
    // The validator opens no marker: the setter's is the only one.
    EXPECT_EQ(Strings{NS + "CIM_AlertIndication.setPerceivedSeverity()"},
              openMarkers([&] { root.setPerceivedSeverity(8); }));
    tirsatest::expectFailure([&] { alert->setProbableCause(131); },
                             refusal("ProbableCause", "CIM_AlertIndication"));
    EXPECT_FALSE(alert->hasProbableCause());
    alert->setProbableCause(130);
    EXPECT_EQ(130, alert->getProbableCause());

    // Where no view below narrows the map, every code is stored.
    const Ref<api::CIM_InstCreation> plain = make<api::CIM_InstCreation>();
    for (uint16_t v : {8, 9, 65535}) {
        plain->setPerceivedSeverity(v);
        EXPECT_EQ(v, plain->getPerceivedSeverity());
    }
    EXPECT_EQ(Type::TYPE_UINT16, storeOf(plain).stored("PerceivedSeverity").getType().getType());
}

// ---------------------------------------------------------------------------
// Accessors.

TEST(GeneratedIndicationModelTest, ListsReadNullAsEmptyAndLeaveItNull)
{
    const Ref<api::CIM_InstModification> m = make<api::VANTOR_InstModification>();
    modeltest::MapInstance& store = storeOf(m);
    store.put("CorrelatedIndications", Value(Type::TYPE_STRING_ARRAY));
    store.put("ChangedPropertyNames", Value(Type::TYPE_STRING_ARRAY));
    Strings out = {"left over"};
    m->getChangedPropertyNames(out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(m->getCorrelatedIndications().empty());
    EXPECT_TRUE(m->getChangedPropertyNames().empty());
    EXPECT_TRUE(store.stored("ChangedPropertyNames").isNull());
    EXPECT_TRUE(store.stored("CorrelatedIndications").isNull());

    m->setChangedPropertyNames({});
    EXPECT_TRUE(m->hasChangedPropertyNames());
    EXPECT_FALSE(store.stored("ChangedPropertyNames").isNull());
    EXPECT_TRUE(m->getChangedPropertyNames().empty());
    m->setChangedPropertyNames({"b", "a"});
    out = {"x", "y", "z"};
    m->getChangedPropertyNames(out);
    EXPECT_EQ((Strings{"b", "a"}), out);
    EXPECT_EQ(Type::TYPE_STRING_ARRAY,
              store.stored("ChangedPropertyNames").getType().getType());

    // Missing: the list out-parameter is emptied before the read fails.
    const Ref<api::CIM_Indication> bare = make<api::CIM_ProcessIndication>();
    out = {"x"};
    tirsatest::expectFailure([&] { bare->getCorrelatedIndications(out); },
                             {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                              api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                              "Property \"CorrelatedIndications\" not found."});
    EXPECT_TRUE(out.empty());
}

TEST(GeneratedIndicationModelTest, ScalarGettersWidenAndFailOnNull)
{
    const Ref<api::CIM_Indication> i = make<api::CIM_ProcessIndication>();
    modeltest::MapInstance& store = storeOf(i);
    store.put("PerceivedSeverity", Value(static_cast<uint8_t>(5), Type::TYPE_UINT8));
    EXPECT_EQ(5, i->getPerceivedSeverity());
    store.put("SequenceNumber", Value(static_cast<uint32_t>(70000), Type::TYPE_UINT32));
    EXPECT_EQ(70000, i->getSequenceNumber());
    i->setSequenceNumber(-3);
    EXPECT_EQ(Type::TYPE_SINT64, store.stored("SequenceNumber").getType().getType());
    EXPECT_EQ(-3, i->getSequenceNumber());
    store.put("IndicationIdentifier", Value(Type::TYPE_STRING));
    EXPECT_TRUE(i->hasIndicationIdentifier());
    std::string kept = "kept";
    tirsatest::expectFailure([&] { i->getIndicationIdentifier(kept); },
                             {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                              "Instance does not contain a value."});
    EXPECT_EQ("kept", kept);
}

TEST(GeneratedIndicationModelTest, InstanceValuedPropertiesShareTheInstance)
{
    const Ref<api::CIM_InstModification> m = make<api::CIM_InstModification>();
    const Ref<api::CIM_ListenerDestination> target = make<api::CIM_ListenerDestination>();
    const InstanceRef ref(target.get());
    m->setSourceInstance(ref);
    m->setPreviousInstance(ref);
    EXPECT_EQ(ref.get(), m->getSourceInstance().get());
    EXPECT_EQ(ref.get(), m->getPreviousInstance().get());
    EXPECT_EQ(Type::TYPE_REFERENCE, storeOf(m).stored("SourceInstance").getType().getType());
    target->setName("changed later");
    EXPECT_EQ("changed later", Ref<api::CIM_ListenerDestination>::cast(m->getSourceInstance())->getName());
    // A null reference reaches the instance as an assigned reference value.
    m->setSourceInstanceModelPath(InstanceRef());
    const Value& stored = storeOf(m).stored("SourceInstanceModelPath");
    EXPECT_TRUE(stored.isAssigned());
    EXPECT_EQ(Type::TYPE_REFERENCE, stored.getType().getType());
    EXPECT_EQ(nullptr, m->getSourceInstanceModelPath().get());
    // Absent: has is false and the getters fail.
    const Ref<api::CIM_InstModification> bare = make<api::CIM_InstModification>();
    EXPECT_FALSE(bare->hasPreviousInstance());
    InstanceRef out = ref;
    tirsatest::expectFailure([&] { bare->getPreviousInstance(out); },
                             {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                              api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                              "Property \"PreviousInstance\" not found."});
    EXPECT_EQ(ref.get(), out.get());
}

// The five accessors of every property a view declares, over a fake of
// that view: absent, stored with its type code and read back both ways,
// removed, and each under its own call marker.

template <class T>
bool same(const T& a, const T& b)
{
    return a == b;
}
bool same(const InstanceRef& a, const InstanceRef& b) { return a.get() == b.get(); }

struct AccessorCase {
    std::string where;
    std::function<void()> run;
};

template <class V, class T>
AccessorCase accessors(const char* prop, Type::TypeE code, bool (V::*has)() const,
                       void (V::*get)(T&) const, void (V::*remove)(), void (V::*set)(const T&),
                       T (V::*value)() const, T sample, T other)
{
    const std::string where = std::string(V::CLASS_NAME) + "." + prop;
    return {where, [=] {
                const Ref<V> view = make<V>();
                V& v = *view.get();
                modeltest::MapInstance& store = storeOf(view);
                EXPECT_FALSE((v.*has)());
                const tirsatest::Failure missing{false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                                                 api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                                                 std::string("Property \"") + prop + "\" not found."};
                tirsatest::expectFailure([&] { (v.*value)(); }, missing);
                T out = other;
                tirsatest::expectFailure([&] { (v.*get)(out); }, missing);
                if (!std::is_same<T, Strings>::value) {
                    EXPECT_TRUE(same(other, out)) << "a scalar result is kept";
                }
                (v.*set)(sample);
                EXPECT_EQ(1, store.sets);
                EXPECT_EQ(static_cast<int>(code),
                          static_cast<int>(store.stored(prop).getType().getType()));
                EXPECT_TRUE((v.*has)());
                EXPECT_TRUE(same(sample, (v.*value)()));
                out = other;
                (v.*get)(out);
                EXPECT_TRUE(same(sample, out));
                (v.*remove)();
                EXPECT_FALSE((v.*has)());
                // Each accessor opens its own marker, outermost where the
                // store fails.
                store.poisoned = true;
                const std::string at = NS + V::CLASS_NAME + ".";
                const std::string name = prop;
                EXPECT_EQ(at + "has" + name + "()", openMarkers([&] { (v.*has)(); }).back());
                EXPECT_EQ(at + "get" + name + "()", openMarkers([&] { (v.*value)(); }).back());
                EXPECT_EQ(at + "get" + name + "()", openMarkers([&] { (v.*get)(out); }).back());
                EXPECT_EQ(at + "set" + name + "()",
                          openMarkers([&] { (v.*set)(sample); }).back());
                store.poisoned = false;
                EXPECT_EQ(at + "remove" + name + "()", openMarkers([&] { (v.*remove)(); }).back());
            }};
}

#define ACCESSORS(V, P, CODE, T, SAMPLE, OTHER)                                                   \
    accessors<api::V, T>(#P, Type::CODE, &api::V::has##P, &api::V::get##P, &api::V::remove##P,   \
                         &api::V::set##P, &api::V::get##P, SAMPLE, OTHER)

TEST(GeneratedIndicationModelTest, AccessorsReadAndWriteTheInstance)
{
    typedef std::string S_;
    typedef api::Value::sint64 I64;
    const api::DateTime when(1234567, static_cast<int16_t>(60));
    const api::DateTime before(7, false);
    const InstanceRef inst(make<api::CIM_ListenerDestination>().get());
    const InstanceRef none;
    const Strings two = {"a", "b"};
    const Strings left = {"left"};
    const std::string longText(300, 'n');
    const std::vector<AccessorCase> cases = {
        ACCESSORS(CIM_Indication, IndicationIdentifier, TYPE_STRING, S_, "id", "old"),
        ACCESSORS(CIM_Indication, CorrelatedIndications, TYPE_STRING_ARRAY, Strings, two, left),
        ACCESSORS(CIM_Indication, IndicationTime, TYPE_DATETIME, api::DateTime, when, before),
        ACCESSORS(CIM_Indication, PerceivedSeverity, TYPE_UINT16, uint16_t, 65535, 1),
        ACCESSORS(CIM_Indication, OtherSeverity, TYPE_STRING, S_, "s", "old"),
        ACCESSORS(CIM_Indication, IndicationFilterName, TYPE_STRING, S_, "f", "old"),
        ACCESSORS(CIM_Indication, SequenceContext, TYPE_STRING, S_, "c", "old"),
        ACCESSORS(CIM_Indication, SequenceNumber, TYPE_SINT64, I64, -9000000000LL, 1),
        ACCESSORS(CIM_AlertIndication, Description, TYPE_STRING, S_, "text", "old"),
        ACCESSORS(CIM_AlertIndication, AlertingManagedElement, TYPE_STRING, S_, "e", "old"),
        ACCESSORS(CIM_AlertIndication, AlertingElementFormat, TYPE_UINT16, uint16_t, 2, 0),
        ACCESSORS(CIM_AlertIndication, OtherAlertingElementFormat, TYPE_STRING, S_, "o", "old"),
        ACCESSORS(CIM_AlertIndication, AlertType, TYPE_UINT16, uint16_t, 8, 1),
        ACCESSORS(CIM_AlertIndication, OtherAlertType, TYPE_STRING, S_, "o", "old"),
        ACCESSORS(CIM_AlertIndication, PerceivedSeverity, TYPE_UINT16, uint16_t, 7, 0),
        ACCESSORS(CIM_AlertIndication, ProbableCause, TYPE_UINT16, uint16_t, 130, 0),
        ACCESSORS(CIM_AlertIndication, ProbableCauseDescription, TYPE_STRING, S_, "p", "old"),
        ACCESSORS(CIM_AlertIndication, Trending, TYPE_UINT16, uint16_t, 4, 0),
        ACCESSORS(CIM_AlertIndication, RecommendedActions, TYPE_STRING_ARRAY, Strings, Strings{},
                  left),
        ACCESSORS(CIM_AlertIndication, EventID, TYPE_STRING, S_, "ev", "old"),
        ACCESSORS(CIM_AlertIndication, EventTime, TYPE_DATETIME, api::DateTime, when, before),
        ACCESSORS(CIM_AlertIndication, SystemCreationClassName, TYPE_STRING, S_, longText, "old"),
        // Maxlen is metadata: 300 characters pass.
        ACCESSORS(CIM_AlertIndication, SystemName, TYPE_STRING, S_, longText, "old"),
        ACCESSORS(CIM_AlertIndication, ProviderName, TYPE_STRING, S_, longText, "old"),
        ACCESSORS(CIM_AlertIndication, Message, TYPE_STRING, S_, "m", "old"),
        ACCESSORS(CIM_AlertIndication, MessageArguments, TYPE_STRING_ARRAY, Strings, two, left),
        ACCESSORS(CIM_AlertIndication, MessageID, TYPE_STRING, S_, "mid", "old"),
        ACCESSORS(CIM_AlertIndication, OwningEntity, TYPE_STRING, S_, "owner", "old"),
        ACCESSORS(CIM_InstIndication, SourceInstance, TYPE_REFERENCE, InstanceRef, inst, none),
        ACCESSORS(CIM_InstIndication, SourceInstanceModelPath, TYPE_REFERENCE, InstanceRef, inst,
                  none),
        ACCESSORS(CIM_InstIndication, SourceInstanceHost, TYPE_STRING, S_, "host", "old"),
        ACCESSORS(CIM_InstModification, PreviousInstance, TYPE_REFERENCE, InstanceRef, inst,
                  none),
        ACCESSORS(CIM_InstModification, ChangedPropertyNames, TYPE_STRING_ARRAY, Strings, two,
                  left),
        ACCESSORS(VANTOR_InstCreation, IndicationIdentifier, TYPE_STRING, S_, "id", "old"),
        ACCESSORS(VANTOR_InstCreation, SourceInstance, TYPE_REFERENCE, InstanceRef, inst, none),
        ACCESSORS(VANTOR_InstCreation, SourceInstanceModelPath, TYPE_REFERENCE, InstanceRef, inst,
                  none),
        ACCESSORS(VANTOR_InstDeletion, IndicationIdentifier, TYPE_STRING, S_, "id", "old"),
        ACCESSORS(VANTOR_InstDeletion, SourceInstance, TYPE_REFERENCE, InstanceRef, none, inst),
        ACCESSORS(VANTOR_InstDeletion, SourceInstanceModelPath, TYPE_REFERENCE, InstanceRef, inst,
                  none),
        ACCESSORS(VANTOR_InstModification, IndicationIdentifier, TYPE_STRING, S_, "id", "old"),
        ACCESSORS(VANTOR_InstModification, PreviousInstance, TYPE_REFERENCE, InstanceRef, inst,
                  none),
        ACCESSORS(VANTOR_InstModification, SourceInstance, TYPE_REFERENCE, InstanceRef, inst,
                  none),
        ACCESSORS(VANTOR_InstModification, SourceInstanceModelPath, TYPE_REFERENCE, InstanceRef,
                  inst, none),
        ACCESSORS(VANTOR_AlertIndication, IndicationIdentifier, TYPE_STRING, S_, "id", "old"),
    };
    EXPECT_EQ(44u, cases.size());
    for (const AccessorCase& c : cases) {
        SCOPED_TRACE(c.where);
        c.run();
    }
}

#undef ACCESSORS

// ---------------------------------------------------------------------------
// The model path's text form.

// getInstance answers one given instance, or fails, and keeps what it was
// asked.
class LookupSession : public tirsatest::FixtureSession {
public:
    LookupSession() : tirsatest::FixtureSession({}) {}
    api::InstanceRef getInstance(const std::string& name,
                                 const api::PropertySet& constraints) const override
    {
        ++calls;
        askedName = name;
        askedConstraints = &constraints;
        if (!answer)
            throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                                 "no such instance");
        return answer;
    }

    api::InstanceRef answer;
    mutable int calls = 0;
    mutable std::string askedName;
    mutable const api::PropertySet* askedConstraints = nullptr;
};

// A destination whose four keys are set, one with every escaped character.
Ref<api::CIM_ListenerDestination> keyed()
{
    const Ref<api::CIM_ListenerDestination> d = make<api::CIM_ListenerDestination>();
    d->setSystemCreationClassName("CIM_ComputerSystem");
    d->setSystemName("host1");
    d->setCreationClassName("CIM_ListenerDestination");
    d->setName("a\\b%c=d\"e\a\b\f\n\r\t\vf");
    return d;
}

TEST(GeneratedIndicationModelTest, ModelPathTextGoesThroughTheSession)
{
    LookupSession* raw = new LookupSession;
    const api::SessionRef session(raw);
    const Ref<api::CIM_ListenerDestination> target = keyed();
    raw->answer = InstanceRef(target.get());
    const Ref<api::VANTOR_InstCreation> c(new modeltest::SessionFake<api::VANTOR_InstCreation>(session));
    api::CIM_InstIndication& base = *c.get();

    base.setSourceInstanceModelPath(std::string("root/x:CIM_ListenerDestination.Name=\"n\""));
    EXPECT_EQ(1, raw->calls);
    EXPECT_EQ("root/x:CIM_ListenerDestination.Name=\"n\"", raw->askedName);
    EXPECT_EQ(&api::PropertySet::EMPTY, raw->askedConstraints);
    // The reference is stored, never the text.
    EXPECT_EQ(Type::TYPE_REFERENCE,
              storeOf(c).stored("SourceInstanceModelPath").getType().getType());
    EXPECT_EQ(target.get(), c->getSourceInstanceModelPath().get());

    // The text read back is the instance-name text of what the session gave:
    // the class, then the keys in case-insensitive order, escaped.
    const std::string expected =
        ":CIM_ListenerDestination%CreationClassName=CIM_ListenerDestination"
        "%Name=a\\\\b\\%c\\=d\\\"e\\a\\b\\f\\n\\r\\t\\vf"
        "%SystemCreationClassName=CIM_ComputerSystem%SystemName=host1";
    std::string text;
    base.getSourceInstanceModelPath(text);
    EXPECT_EQ(expected, text);
    EXPECT_EQ(api::InstanceName::encode(api::ConstInstanceRef(target.get())), text);

    // Both forms of the vendor view run, seen through the root's view.
    storeOf(c).poisoned = true;
    EXPECT_EQ((Strings{NS + "VANTOR_InstCreation.setSourceInstanceModelPath()",
                       NS + "VANTOR_InstCreation.setSourceInstanceModelPath()"}),
              openMarkers([&] { base.setSourceInstanceModelPath(std::string("any")); }));
    storeOf(c).poisoned = false;

    // A failed lookup writes nothing.
    raw->answer = InstanceRef();
    const int sets = storeOf(c).sets;
    tirsatest::expectFailure([&] { base.setSourceInstanceModelPath(std::string("gone")); },
                             {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                              "no such instance"});
    EXPECT_EQ(sets, storeOf(c).sets);
    EXPECT_EQ(target.get(), c->getSourceInstanceModelPath().get());
}

TEST(GeneratedIndicationModelTest, ModelPathTextFailsWithoutASessionOrAnInstance)
{
    const Ref<api::CIM_InstDeletion> d = make<api::VANTOR_JobInstDeletion>();
    tirsatest::expectFailure([&] { d->setSourceInstanceModelPath(std::string("x")); },
                             {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0,
                              "Attempt to dereference nil Session reference."});
    EXPECT_EQ(0, storeOf(d).writes());
    d->setSourceInstanceModelPath(InstanceRef());
    EXPECT_EQ(nullptr, d->getSourceInstanceModelPath().get());
    std::string text = "kept";
    try {
        d->getSourceInstanceModelPath(text);
        ADD_FAILURE() << "no failure";
    } catch (const com::vantor::pelk::bexl::sys::system_error& e) {
        EXPECT_EQ(22, e.error());
        EXPECT_STREQ("Attempt to dereference null reference.", e.what());
    }
    EXPECT_EQ("kept", text);
    // A referenced instance that lacks a key fails in the encoding.
    const Ref<api::CIM_ListenerDestination> partial = keyed();
    partial->removeName();
    d->setSourceInstanceModelPath(InstanceRef(partial.get()));
    tirsatest::expectFailure([&] { d->getSourceInstanceModelPath(text); },
                             {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                              api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
                              "Property \"Name\" not found."});
    EXPECT_EQ("kept", text);
}

// ---------------------------------------------------------------------------
// Vendor views: the accessors they declare again run through the parents.

template <class V, class Base>
std::function<void()> poisonedCall(const std::function<void(Base&)>& call)
{
    return [call] {
        const Ref<V> v = make<V>();
        storeOf(v).poisoned = true;
        call(*v.get());
    };
}

TEST(GeneratedIndicationModelTest, RedeclaredAccessorsAreReachedThroughTheParents)
{
    typedef api::CIM_Indication I;
    typedef api::CIM_InstIndication II;
    const std::function<void(I&)> setId = [](I& i) { i.setIndicationIdentifier("id"); };
    const std::function<void(I&)> getId = [](I& i) { i.getIndicationIdentifier(); };
    const std::function<void(II&)> setSource = [](II& i) { i.setSourceInstance(InstanceRef()); };
    const std::function<void(II&)> hasPath = [](II& i) { i.hasSourceInstanceModelPath(); };
    const std::function<void(api::CIM_InstModification&)> getPrevious =
        [](api::CIM_InstModification& i) { i.getPreviousInstance(); };
    struct Case {
        std::string where;
        std::function<void()> run;
        std::string marker;
    };
    const std::vector<Case> cases = {
        {"VANTOR_InstCreation id", poisonedCall<api::VANTOR_InstCreation>(setId),
         "VANTOR_InstCreation.setIndicationIdentifier()"},
        {"VANTOR_InstDeletion id", poisonedCall<api::VANTOR_InstDeletion>(setId),
         "VANTOR_InstDeletion.setIndicationIdentifier()"},
        {"VANTOR_InstModification id", poisonedCall<api::VANTOR_InstModification>(getId),
         "VANTOR_InstModification.getIndicationIdentifier()"},
        {"VANTOR_AlertIndication id", poisonedCall<api::VANTOR_AlertIndication>(setId),
         "VANTOR_AlertIndication.setIndicationIdentifier()"},
        {"VANTOR_JobCompletion id", poisonedCall<api::VANTOR_JobCompletion>(setId),
         "VANTOR_AlertIndication.setIndicationIdentifier()"},
        {"VANTOR_JobInstCreation source", poisonedCall<api::VANTOR_JobInstCreation>(setSource),
         "VANTOR_InstCreation.setSourceInstance()"},
        {"VANTOR_JobInstDeletion path", poisonedCall<api::VANTOR_JobInstDeletion>(hasPath),
         "VANTOR_InstDeletion.hasSourceInstanceModelPath()"},
        {"VANTOR_JobInstModification previous",
         poisonedCall<api::VANTOR_JobInstModification>(getPrevious),
         "VANTOR_InstModification.getPreviousInstance()"},
        {"CIM_AlertIndication severity",
         poisonedCall<api::CIM_AlertIndication, I>([](I& i) { i.setPerceivedSeverity(1); }),
         "CIM_AlertIndication.setPerceivedSeverity()"},
        {"CIM_InstCreation id", poisonedCall<api::CIM_InstCreation>(setId),
         "CIM_Indication.setIndicationIdentifier()"},
    };
    for (const Case& c : cases) {
        const Strings open = openMarkers(c.run);
        ASSERT_FALSE(open.empty()) << c.where;
        EXPECT_EQ(NS + c.marker, open.back()) << c.where;
    }
}

TEST(GeneratedIndicationModelTest, ViewsReportTheMostDerivedClass)
{
    const Ref<api::VANTOR_JobInstDeletion> d = make<api::VANTOR_JobInstDeletion>();
    const api::ClassDef* want = &api::VANTOR_JobInstDeletion::classDef();
    EXPECT_EQ(want, &d->getClass());
    EXPECT_EQ(want, &static_cast<const api::VANTOR_InstDeletion&>(*d).getClass());
    EXPECT_EQ(want, &static_cast<const api::CIM_InstDeletion&>(*d).getClass());
    EXPECT_EQ(want, &static_cast<const api::CIM_Indication&>(*d).getClass());
    EXPECT_EQ(want, &static_cast<const api::Instance&>(*d).getClass());
    const Ref<api::VANTOR_JobCompletion> j = make<api::VANTOR_JobCompletion>();
    EXPECT_EQ(&api::VANTOR_JobCompletion::classDef(),
              &static_cast<const api::VANTOR_AlertIndication&>(*j).getClass());
    EXPECT_TRUE(j->isIndication());
}

TEST(GeneratedIndicationModelTest, GetInstancesYieldsTheSessionsInstancesOfTheView)
{
    const Ref<api::VANTOR_JobInstCreation> job = make<api::VANTOR_JobInstCreation>();
    const Ref<api::CIM_AlertIndication> alert = make<api::CIM_AlertIndication>();
    modeltest::ListSession* raw =
        new modeltest::ListSession({InstanceRef(job.get()), InstanceRef(alert.get())});
    const api::SessionRef session(raw);
    api::PropertySet constraints;
    auto it = api::CIM_InstCreation::getInstances(session, constraints);
    EXPECT_EQ(&api::CIM_InstCreation::classDef(), raw->askedClass);
    EXPECT_EQ(&constraints, raw->askedConstraints);
    EXPECT_EQ(static_cast<api::CIM_InstCreation*>(job.get()), it->next().get());
    EXPECT_THROW(it->next(), std::bad_cast);
    EXPECT_FALSE(it->hasNext());
    auto all = api::CIM_Indication::getInstances(session, api::PropertySet::EMPTY);
    EXPECT_EQ(&api::CIM_Indication::classDef(), raw->askedClass);
    EXPECT_EQ(static_cast<api::CIM_Indication*>(job.get()), all->next().get());
    EXPECT_EQ(static_cast<api::CIM_Indication*>(alert.get()), all->next().get());
    EXPECT_FALSE(all->hasNext());
}

}  // namespace
