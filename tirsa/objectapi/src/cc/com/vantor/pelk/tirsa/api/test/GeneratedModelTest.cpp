// The generated model classes against the facts of their class tables, seen
// from outside: the class definitions (qualifier, property, method and
// parameter chains in build order), the value-map constants and validators,
// the name table, and the typed accessors and enumeration over a
// map-backed instance and a listing session.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "com/vantor/pelk/tirsa/api/ApiStringTable.h"
#include "com/vantor/pelk/tirsa/api/CIM_ComputerSystem.h"
#include "com/vantor/pelk/tirsa/api/CIM_ConcreteJob.h"
#include "com/vantor/pelk/tirsa/api/CIM_EnabledLogicalElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_Error.h"
#include "com/vantor/pelk/tirsa/api/CIM_Job.h"
#include "com/vantor/pelk/tirsa/api/CIM_LogicalElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_ManagedElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_ManagedSystemElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_Message.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_ComputerSystem.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_Error.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_Log.h"
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "GeneratedModelFacts.h"
#include "GeneratedModelConstants.h"
#include "ModelChecks.h"
#include "support/ExpectFailure.h"
#include "support/ModelFakes.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using api::Type;
using api::Value;
using modelfacts::ClassFact;
using modelfacts::Quals;
template <class T>
using Ref = com::vantor::pelk::bexl::mem::RcoRef<T>;
typedef std::vector<std::string> Strings;
typedef std::vector<uint16_t> UInt16s;

// ---------------------------------------------------------------------------
// The generated classes, by name.

struct Generated {
    const char* name;
    const api::ClassDef& (*def)();
    const char* className;  // CLASS_NAME
};

const std::vector<Generated>& generated()
{
    static const std::vector<Generated> all = {
        {"CIM_ManagedElement", &api::CIM_ManagedElement::classDef,
         api::CIM_ManagedElement::CLASS_NAME},
        {"CIM_ManagedSystemElement", &api::CIM_ManagedSystemElement::classDef,
         api::CIM_ManagedSystemElement::CLASS_NAME},
        {"CIM_LogicalElement", &api::CIM_LogicalElement::classDef,
         api::CIM_LogicalElement::CLASS_NAME},
        {"CIM_EnabledLogicalElement", &api::CIM_EnabledLogicalElement::classDef,
         api::CIM_EnabledLogicalElement::CLASS_NAME},
        {"CIM_System", &api::CIM_System::classDef, api::CIM_System::CLASS_NAME},
        {"CIM_ComputerSystem", &api::CIM_ComputerSystem::classDef,
         api::CIM_ComputerSystem::CLASS_NAME},
        {"VANTOR_ComputerSystem", &api::VANTOR_ComputerSystem::classDef,
         api::VANTOR_ComputerSystem::CLASS_NAME},
        {"CIM_Message", &api::CIM_Message::classDef, api::CIM_Message::CLASS_NAME},
        {"CIM_Error", &api::CIM_Error::classDef, api::CIM_Error::CLASS_NAME},
        {"CIM_Job", &api::CIM_Job::classDef, api::CIM_Job::CLASS_NAME},
        {"CIM_ConcreteJob", &api::CIM_ConcreteJob::classDef, api::CIM_ConcreteJob::CLASS_NAME},
        {"VANTOR_Error", &api::VANTOR_Error::classDef, api::VANTOR_Error::CLASS_NAME},
        {"VANTOR_Log", &api::VANTOR_Log::classDef, api::VANTOR_Log::CLASS_NAME},
    };
    return all;
}

const api::ClassDef* definitionOf(const std::string& name)
{
    if (name == "Instance")
        return &api::Instance::classDef();
    if (name == "Indication")
        return &api::Indication::classDef();
    for (const Generated& g : generated())
        if (name == g.name)
            return &g.def();
    return nullptr;
}

const std::vector<ClassFact>& facts()
{
    static const std::vector<ClassFact> all = modelfacts::classFacts();
    return all;
}

const ClassFact* factOf(const std::string& name)
{
    for (const ClassFact& f : facts())
        if (name == f.name)
            return &f;
    return nullptr;
}

// The views derive, virtually, from their parents.
static_assert(std::is_base_of<api::Instance, api::CIM_ManagedElement>::value, "");
static_assert(std::is_base_of<api::CIM_ManagedElement, api::CIM_ManagedSystemElement>::value, "");
static_assert(std::is_base_of<api::CIM_ManagedSystemElement, api::CIM_LogicalElement>::value, "");
static_assert(std::is_base_of<api::CIM_LogicalElement, api::CIM_EnabledLogicalElement>::value, "");
static_assert(std::is_base_of<api::CIM_EnabledLogicalElement, api::CIM_System>::value, "");
static_assert(std::is_base_of<api::CIM_System, api::CIM_ComputerSystem>::value, "");
static_assert(std::is_base_of<api::CIM_ComputerSystem, api::VANTOR_ComputerSystem>::value, "");
static_assert(std::is_base_of<api::Indication, api::CIM_Message>::value, "");
static_assert(std::is_base_of<api::CIM_Message, api::CIM_Error>::value, "");
static_assert(std::is_base_of<api::CIM_Error, api::VANTOR_Error>::value, "");
static_assert(std::is_base_of<api::CIM_LogicalElement, api::CIM_Job>::value, "");
static_assert(std::is_base_of<api::CIM_Job, api::CIM_ConcreteJob>::value, "");
static_assert(std::is_base_of<api::CIM_ManagedElement, api::VANTOR_Log>::value, "");
static_assert(std::is_abstract<api::CIM_ManagedElement>::value, "");
static_assert(std::is_abstract<api::VANTOR_Log>::value, "");

using modelchecks::buildOrder;
using modelchecks::checkQualifiers;
using modelchecks::flagged;
using modelchecks::text;

// The property names a class offers: its own and those of its superclasses,
// each once.
std::set<std::string> visibleNames(const ClassFact& f)
{
    std::set<std::string> out;
    for (const ClassFact* at = &f; at != nullptr; at = factOf(at->super))
        for (const modelfacts::PropFact& p : at->props)
            out.insert(p.name);
    return out;
}

// The class nearest to f that declares the property.
const ClassFact* declarer(const ClassFact& f, const std::string& name)
{
    for (const ClassFact* at = &f; at != nullptr; at = factOf(at->super))
        for (const modelfacts::PropFact& p : at->props)
            if (name == p.name)
                return at;
    return nullptr;
}

template <class Fact>
Strings factNames(const std::vector<Fact>& facts)
{
    Strings out;
    for (const Fact& f : facts)
        out.push_back(f.name);
    return out;
}

template <class Meta>
Strings defNames(const std::vector<const Meta*>& defs)
{
    Strings out;
    for (const Meta* d : defs)
        out.push_back(d->getName());
    return out;
}

void checkClass(const ClassFact& f)
{
    const std::string cls = f.name;
    const api::ClassDef* def = definitionOf(cls);
    ASSERT_NE(nullptr, def) << cls;
    EXPECT_EQ(cls, def->getName());
    ASSERT_NE(nullptr, def->findSuperClass()) << cls;
    EXPECT_EQ(f.super, def->findSuperClass()->getName()) << cls;
    EXPECT_EQ(definitionOf(f.super), def->findSuperClass()) << cls << ": the superclass object";
    EXPECT_EQ(0u, def->classFlags()) << cls;

    checkQualifiers(cls, f.quals, def->getQualifiers(true));

    const std::vector<const api::meta::PropertyDef*> props =
        buildOrder<api::meta::PropertyDef, api::PropertyDef>(cls + " properties",
                                                             def->getProperties(true));
    Strings wantNames = factNames(f.props), gotNames = defNames(props);
    EXPECT_EQ(wantNames, gotNames) << cls << ": properties in generator order";
    for (size_t i = 0; i < f.props.size() && i < props.size(); ++i) {
        const modelfacts::PropFact& want = f.props[i];
        const api::meta::PropertyDef& got = *props[i];
        const std::string where = cls + "." + want.name;
        if (wantNames[i] != gotNames[i])
            continue;
        EXPECT_EQ(want.type, got.getType().getType()) << where << ": type code";
        const bool key = flagged(want.quals, "Key");
        EXPECT_EQ(key, got.isKey()) << where << ": key";
        EXPECT_EQ(key || flagged(want.quals, "Required"), got.isRequired()) << where;
        EXPECT_FALSE(got.isDynamicRead()) << where;
        // An embedded object names no class.
        if (want.type == Type::TYPE_REFERENCE) {
            EXPECT_EQ(nullptr, got.getReferenceClassDef()) << where << ": referenced class";
        }
        EXPECT_TRUE(want.def == got.getDefaultValue())
            << where << ": default " << text(got.getDefaultValue()) << ", wanted "
            << text(want.def);
        checkQualifiers(where, want.quals, got.getQualifiers());
    }

    // Inherited properties stay visible, and a property declared again hides
    // the superclass's.
    const std::set<std::string> visible = visibleNames(f);
    size_t listed = 0;
    std::set<std::string> seen;
    for (auto it = def->getProperties(false); it->hasNext(); ++listed)
        seen.insert(it->next().getName());
    EXPECT_EQ(visible, seen) << cls << ": the properties it offers";
    EXPECT_EQ(visible.size(), listed) << cls << ": each property listed once";
    for (const std::string& name : visible) {
        const ClassFact* owner = declarer(f, name);
        const api::ClassDef* ownerDef = definitionOf(owner->name);
        EXPECT_EQ(ownerDef->findProperty(name, true), def->findProperty(name, false))
            << cls << "." << name << " should be " << owner->name << "'s";
    }

    const std::vector<const api::meta::MethodDef*> methods =
        buildOrder<api::meta::MethodDef, api::MethodDef>(cls + " methods", def->getMethods(true));
    wantNames = factNames(f.methods);
    gotNames = defNames(methods);
    EXPECT_EQ(wantNames, gotNames) << cls << ": methods in generator order";
    for (size_t i = 0; i < f.methods.size() && i < methods.size(); ++i) {
        const modelfacts::MethodFact& want = f.methods[i];
        const api::meta::MethodDef& got = *methods[i];
        const std::string where = cls + "." + want.name + "()";
        if (wantNames[i] != gotNames[i])
            continue;
        EXPECT_EQ(want.ret, got.getType().getType()) << where << ": return type";
        checkQualifiers(where, want.quals, got.getQualifiers());
        const std::vector<const api::meta::ParameterDef*> params =
            buildOrder<api::meta::ParameterDef, api::ParameterDef>(where, got.getParameters());
        const Strings wantParams = factNames(want.params), gotParams = defNames(params);
        EXPECT_EQ(wantParams, gotParams) << where << ": parameters in order";
        for (size_t k = 0; k < want.params.size() && k < params.size(); ++k) {
            const modelfacts::ParamFact& wp = want.params[k];
            const api::meta::ParameterDef& gp = *params[k];
            const std::string pwhere = where + " " + wp.name;
            if (wantParams[k] != gotParams[k])
                continue;
            EXPECT_EQ(wp.type, gp.getType().getType()) << pwhere << ": type code";
            EXPECT_EQ(wp.ioMode, static_cast<int>(gp.ioMode())) << pwhere << ": direction";
            EXPECT_FALSE(gp.isRequired()) << pwhere;
            if (wp.refClass != nullptr) {
                EXPECT_EQ(definitionOf(wp.refClass), gp.getReferenceClassDef())
                    << pwhere << ": referenced class";
            }
            checkQualifiers(pwhere, wp.quals, gp.getQualifiers());
        }
    }
}

TEST(GeneratedModelTest, ClassDefinitionsFollowTheirTables)
{
    ASSERT_EQ(generated().size(), facts().size());
    for (const ClassFact& f : facts()) {
        try {
            checkClass(f);
        } catch (const std::exception& e) {
            ADD_FAILURE() << f.name << ": " << e.what();
        }
    }
}

TEST(GeneratedModelTest, EachClassHasOneDefinitionNamedAsItsClass)
{
    for (const Generated& g : generated()) {
        EXPECT_STREQ(g.name, g.className);
        EXPECT_EQ(&g.def(), &g.def()) << g.name;
        EXPECT_EQ(g.name, g.def().getName());
        EXPECT_TRUE(g.def().isAbstract()) << g.name;
    }
}

TEST(GeneratedModelTest, EveryClassIsRegisteredAtLoad)
{
    std::set<api::meta::ClassRegistrar::ClassDefAccessor_f> registered;
    for (const api::core::ApiClassRegistrar* r = api::core::ApiClassRegistrar::listHead();
         r != nullptr; r = static_cast<const api::core::ApiClassRegistrar*>(r->initNext))
        registered.insert(r->getClass);
    for (const Generated& g : generated())
        EXPECT_EQ(1u, registered.count(g.def)) << g.name;
}

// ---------------------------------------------------------------------------
// Constants.

// The constants a class's value maps give: one per entry, two for a Values
// text with parentheses.
size_t mapConstants(const Quals& quals)
{
    const Value* map = nullptr;
    const Value* values = nullptr;
    for (const modelfacts::QualFact& q : quals) {
        if (std::string(q.name) == "Valuemap")
            map = &q.value;
        if (std::string(q.name) == "Values")
            values = &q.value;
    }
    if (map == nullptr)
        return 0;
    size_t n = map->getArray().size();
    if (values != nullptr)
        for (const Value& v : values->getArray())
            if (v.getString().find_first_of("()") != std::string::npos)
                ++n;
    return n;
}

size_t mapConstants(const ClassFact& f)
{
    size_t n = 0;
    for (const modelfacts::PropFact& p : f.props)
        n += mapConstants(p.quals);
    for (const modelfacts::MethodFact& m : f.methods) {
        n += mapConstants(m.quals);
        for (const modelfacts::ParamFact& p : m.params)
            n += mapConstants(p.quals);
    }
    return n;
}

TEST(GeneratedModelTest, ValueMapConstantsHaveTheirTablesValues)
{
    std::map<std::string, size_t> perClass;
    std::set<std::string> names;
    for (const modelfacts::ConstFact& c : modelfacts::constantFacts()) {
        const std::string where = std::string(c.cls) + "::" + c.name;
        EXPECT_TRUE(names.insert(where).second) << where << " listed twice";
        ++perClass[c.cls];
        if (c.text) {
            ASSERT_NE(nullptr, c.textValue) << where;
            EXPECT_STREQ(c.wantText, c.textValue) << where;
        } else {
            EXPECT_EQ(c.want, c.value) << where;
        }
    }
    // Every entry of every map has its constant, and the counts are those
    // the tables state.
    for (const ClassFact& f : facts())
        EXPECT_EQ(mapConstants(f), perClass[f.name]) << f.name;
    EXPECT_EQ(79u, perClass["CIM_ComputerSystem"]);
    EXPECT_EQ(189u, perClass["CIM_Error"]);
    EXPECT_EQ(38u, perClass["VANTOR_ComputerSystem"]);
    EXPECT_EQ(16u, perClass["VANTOR_Log"]);
    EXPECT_EQ(0u, perClass["CIM_System"]);
    EXPECT_EQ(0u, perClass["CIM_Message"]);
    EXPECT_EQ(0u, perClass["VANTOR_Error"]);
}

TEST(GeneratedModelTest, StringMapConstantsPointAtTheirEntries)
{
    // The pointers are the map's own texts, fixed at build time.
    EXPECT_STREQ("E.164", api::CIM_ComputerSystem::kNameFormat_Ex2ex164);
    EXPECT_STREQ("OID/OSI", api::CIM_ComputerSystem::kNameFormat_OID_OSI);
    EXPECT_STREQ("Pred Fail", api::CIM_ManagedSystemElement::kStatus_Pred_Fail);
    EXPECT_STREQ("0", api::VANTOR_Log::kVantorSeverityId_NONE);
    EXPECT_STREQ("7", api::VANTOR_Log::kVantorSeverityMask_FATAL);
    EXPECT_EQ(-7, api::CIM_Job::kRunDayOfWeek__Saturday);
}

// ---------------------------------------------------------------------------
// Validators.

const char* const NOT_PERMISSIBLE = "value not permissible per map qualifier(s) for ";

// Runs body and expects the refusal of a value map: an Exception (not a
// logic error) of reason 0, class software, family invalid parameter,
// flags 0, location 0 and the text.
void expectRefusal(const std::function<void()>& body, const std::string& text,
                   const std::string& where)
{
    try {
        body();
        ADD_FAILURE() << where << ": accepted";
    } catch (const api::Exception& e) {
        EXPECT_EQ(nullptr, dynamic_cast<const api::LogicException*>(&e)) << where;
        EXPECT_EQ(0u, e.reason()) << where;
        EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, e.classification()) << where;
        EXPECT_EQ(api::ERROR_FAMILY_INVALID_PARAMETER, e.family()) << where;
        EXPECT_EQ(0, e.flags()) << where;
        EXPECT_EQ(0u, e.location()) << where;
        EXPECT_EQ(text, e.detail()) << where;
    }
}

struct ValidatorCase {
    std::string name;
    std::vector<std::function<void()>> accepted;
    std::vector<std::pair<std::string, std::function<void()>>> refused;
    std::string text;  // the refusal's text
};

template <class T>
ValidatorCase validator(const std::string& name, void (*fn)(const T&), std::vector<T> accepted,
                        std::vector<T> refused = {}, const std::string& text = "")
{
    ValidatorCase c{name, {}, {}, text};
    for (const T& v : accepted)
        c.accepted.push_back([fn, v] { fn(v); });
    for (const T& v : refused) {
        std::string shown;
        if constexpr (std::is_same<T, std::string>::value)
            shown = "\"" + v + "\"";
        else
            shown = std::to_string(v);
        c.refused.push_back({shown, [fn, v] { fn(v); }});
    }
    return c;
}

std::string propertyRefusal(const char* prop, const char* cls)
{
    return std::string(NOT_PERMISSIBLE) + prop + " in class " + cls + ".";
}

std::string parameterRefusal(const char* param, const char* method, const char* cls)
{
    return std::string(NOT_PERMISSIBLE) + param + " in method " + method + " in class " + cls +
           ".";
}

const uint16_t U16MAX = 65535;
const uint32_t U32MAX = 4294967295u;

std::vector<ValidatorCase> validatorCases()
{
    using namespace api;
    typedef std::string S;
    const std::vector<uint16_t> all16 = {0, 1, 7, 32768, U16MAX};
    const std::vector<uint32_t> all32 = {0, 7, 65536, U32MAX};
    const std::vector<S> severities = {"0", "1", "2", "3", "4", "5", "6", "7", S("3\0x", 3)};
    const std::vector<S> notSeverities = {"INFO", "", "8", "03", " 3", "-1", "0 "};
    return {
        // Maps that hold ".." (or whose ranges cover the type) admit every value.
        validator<uint16_t>("CIM_ManagedSystemElement::validateOperationalStatus",
                            &CIM_ManagedSystemElement::validateOperationalStatus, all16),
        validator<uint16_t>("CIM_ManagedSystemElement::validateHealthState",
                            &CIM_ManagedSystemElement::validateHealthState, all16),
        validator<uint16_t>("CIM_ManagedSystemElement::validateCommunicationStatus",
                            &CIM_ManagedSystemElement::validateCommunicationStatus, all16),
        validator<uint16_t>("CIM_ManagedSystemElement::validateDetailedStatus",
                            &CIM_ManagedSystemElement::validateDetailedStatus, all16),
        validator<uint16_t>("CIM_ManagedSystemElement::validateOperatingStatus",
                            &CIM_ManagedSystemElement::validateOperatingStatus, all16),
        validator<uint16_t>("CIM_ManagedSystemElement::validatePrimaryStatus",
                            &CIM_ManagedSystemElement::validatePrimaryStatus, all16),
        validator<S>("CIM_ManagedSystemElement::validateStatus",
                     &CIM_ManagedSystemElement::validateStatus,
                     // The text counts up to its first NUL.
                     {"OK", "Pred Fail", "NonRecover", "Lost Comm", "Stopped", S("OK\0x", 4)},
                     {"ok", "", "OK ", " OK", "Stopped\n"},
                     propertyRefusal("Status", "CIM_ManagedSystemElement")),
        validator<uint16_t>("CIM_EnabledLogicalElement::validateEnabledState",
                            &CIM_EnabledLogicalElement::validateEnabledState,
                            {0, 10, 11, 32767, 32768, U16MAX}),
        validator<uint16_t>("CIM_EnabledLogicalElement::validateRequestedState",
                            &CIM_EnabledLogicalElement::validateRequestedState, {0, 1, 13, U16MAX}),
        validator<uint16_t>("CIM_EnabledLogicalElement::validateEnabledDefault",
                            &CIM_EnabledLogicalElement::validateEnabledDefault, all16),
        validator<uint16_t>("CIM_EnabledLogicalElement::validateAvailableRequestedStates",
                            &CIM_EnabledLogicalElement::validateAvailableRequestedStates, all16),
        validator<uint16_t>("CIM_EnabledLogicalElement::validateTransitioningToState",
                            &CIM_EnabledLogicalElement::validateTransitioningToState,
                            {0, 100, U16MAX}),
        validator<uint32_t>("CIM_EnabledLogicalElement::validateRequestStateChange",
                            &CIM_EnabledLogicalElement::validateRequestStateChange, all32),
        validator<uint16_t>("CIM_EnabledLogicalElement::validateRequestStateChange_RequestedState",
                            &CIM_EnabledLogicalElement::validateRequestStateChange_RequestedState,
                            all16),
        // CIM_ComputerSystem.
        validator<S>("CIM_ComputerSystem::validateNameFormat",
                     &CIM_ComputerSystem::validateNameFormat,
                     {"Other", "IP", "E.164", "OID/OSI", "UUID"},
                     {"ip", "E164", " IP", "IP ", "", "uuid", "Other2"},
                     propertyRefusal("NameFormat", "CIM_ComputerSystem")),
        validator<uint16_t>("CIM_ComputerSystem::validateDedicated",
                            &CIM_ComputerSystem::validateDedicated,
                            {0, 38, 39, 100, 32567, 32568, U16MAX}),
        validator<uint16_t>("CIM_ComputerSystem::validateResetCapability",
                            &CIM_ComputerSystem::validateResetCapability, {1, 5}, {0, 6, U16MAX},
                            propertyRefusal("ResetCapability", "CIM_ComputerSystem")),
        validator<uint16_t>("CIM_ComputerSystem::validatePowerManagementCapabilities",
                            &CIM_ComputerSystem::validatePowerManagementCapabilities, {0, 7},
                            {8, U16MAX},
                            propertyRefusal("PowerManagementCapabilities", "CIM_ComputerSystem")),
        validator<uint32_t>("CIM_ComputerSystem::validateSetPowerState_PowerState",
                            &CIM_ComputerSystem::validateSetPowerState_PowerState, {1, 8},
                            {0, 9, U32MAX},
                            parameterRefusal("PowerState", "SetPowerState", "CIM_ComputerSystem")),
        validator<uint16_t>("VANTOR_ComputerSystem::validateEnabledDefault",
                            &VANTOR_ComputerSystem::validateEnabledDefault, {0, 4, 8, 100, U16MAX}),
        validator<uint16_t>("VANTOR_ComputerSystem::validateOperationalStatus",
                            &VANTOR_ComputerSystem::validateOperationalStatus,
                            {0, 19, 0x8009, U16MAX}),
        // CIM_Error: every map ends in "..".
        validator<uint16_t>("CIM_Error::validateErrorType", &CIM_Error::validateErrorType,
                            {0, 5, 11, 200, U16MAX}),
        validator<uint16_t>("CIM_Error::validatePerceivedSeverity",
                            &CIM_Error::validatePerceivedSeverity, {0, 5, 200, U16MAX}),
        validator<uint16_t>("CIM_Error::validateProbableCause", &CIM_Error::validateProbableCause,
                            {0, 130, 131, 200, U16MAX}),
        validator<uint16_t>("CIM_Error::validateErrorSourceFormat",
                            &CIM_Error::validateErrorSourceFormat, {0, 2, 3, U16MAX}),
        validator<uint32_t>("CIM_Error::validateCIMStatusCode", &CIM_Error::validateCIMStatusCode,
                            {0, 5, 30, 200, U32MAX}),
        // CIM_Job.
        validator<uint8_t>("CIM_Job::validateRunMonth", &CIM_Job::validateRunMonth, {0, 11},
                           {12, 255}, propertyRefusal("RunMonth", "CIM_Job")),
        validator<int8_t>("CIM_Job::validateRunDayOfWeek", &CIM_Job::validateRunDayOfWeek,
                          {-7, 0, 7}, {-128, -8, 8, 127},
                          propertyRefusal("RunDayOfWeek", "CIM_Job")),
        validator<uint16_t>("CIM_Job::validateLocalOrUtcTime", &CIM_Job::validateLocalOrUtcTime,
                            {1, 2}, {0, 3, U16MAX}, propertyRefusal("LocalOrUtcTime", "CIM_Job")),
        validator<uint16_t>("CIM_Job::validateRecoveryAction", &CIM_Job::validateRecoveryAction,
                            {0, 5}, {6, U16MAX}, propertyRefusal("RecoveryAction", "CIM_Job")),
        validator<uint32_t>("CIM_Job::validateKillJob", &CIM_Job::validateKillJob,
                            {0, 5, 8, 40000, U32MAX}),
        // CIM_ConcreteJob.
        validator<uint16_t>("CIM_ConcreteJob::validateJobState", &CIM_ConcreteJob::validateJobState,
                            {2, 12, 13, 32767, 32768, U16MAX}, {0, 1},
                            propertyRefusal("JobState", "CIM_ConcreteJob")),
        validator<uint16_t>(
            "CIM_ConcreteJob::validateRequestStateChange_RequestedState",
            &CIM_ConcreteJob::validateRequestStateChange_RequestedState,
            {2, 6, 7, 32767, 32768, U16MAX}, {0, 1},
            parameterRefusal("RequestedState", "RequestStateChange", "CIM_ConcreteJob")),
        validator<uint32_t>("CIM_ConcreteJob::validateGetError", &CIM_ConcreteJob::validateGetError,
                            {0, 7, 4095, 32768, 65536, U32MAX}),
        validator<uint32_t>("CIM_ConcreteJob::validateGetErrors",
                            &CIM_ConcreteJob::validateGetErrors, all32),
        validator<uint32_t>("CIM_ConcreteJob::validateRequestStateChange",
                            &CIM_ConcreteJob::validateRequestStateChange, all32),
        validator<uint32_t>("CIM_ConcreteJob::validateResumeWithAction",
                            &CIM_ConcreteJob::validateResumeWithAction, {0, 1, 5, U32MAX}),
        validator<uint32_t>("CIM_ConcreteJob::validateResumeWithInput",
                            &CIM_ConcreteJob::validateResumeWithInput, {0, 1, 5, U32MAX}),
        // VANTOR_Log.
        validator<S>("VANTOR_Log::validateVantorSeverityId", &VANTOR_Log::validateVantorSeverityId,
                     severities, notSeverities, propertyRefusal("VantorSeverityId", "VANTOR_Log")),
        validator<S>("VANTOR_Log::validateVantorSeverityMask",
                     &VANTOR_Log::validateVantorSeverityMask, severities, notSeverities,
                     propertyRefusal("VantorSeverityMask", "VANTOR_Log")),
    };
}

size_t valueMaps(const Quals& quals)
{
    for (const modelfacts::QualFact& q : quals)
        if (std::string(q.name) == "Valuemap")
            return 1;
    return 0;
}

TEST(GeneratedModelTest, ValidatorsAcceptTheirMapsAndRefuseTheRest)
{
    // One validator per value map, each with its case.
    size_t maps = 0;
    for (const ClassFact& f : facts()) {
        for (const modelfacts::PropFact& p : f.props)
            maps += valueMaps(p.quals);
        for (const modelfacts::MethodFact& m : f.methods) {
            maps += valueMaps(m.quals);
            for (const modelfacts::ParamFact& p : m.params)
                maps += valueMaps(p.quals);
        }
    }
    EXPECT_EQ(maps, validatorCases().size());
    for (const ValidatorCase& c : validatorCases()) {
        for (size_t i = 0; i < c.accepted.size(); ++i) {
            try {
                c.accepted[i]();
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.name << " refused accepted value #" << i << ": " << e.what();
            }
        }
        for (const auto& r : c.refused)
            expectRefusal(r.second, c.text, c.name + "(" + r.first + ")");
    }
}

// ---------------------------------------------------------------------------
// The name table.

struct NameEntry {
    std::string want;
    const char* got;
};

#define NAME(N) NameEntry{#N, api::kStrApi_##N}
#define MARK(N) NameEntry{#N "()", api::kStrApi_##N##_01_02}
#define PROP(N) NAME(N), MARK(get##N), MARK(has##N), MARK(set##N), MARK(remove##N)

std::vector<NameEntry> nameEntries()
{
    return {
        MARK(classDef), MARK(getClass),
        // Classes.
        NAME(CIM_ManagedElement), NAME(CIM_ManagedSystemElement), NAME(CIM_LogicalElement),
        NAME(CIM_EnabledLogicalElement), NAME(CIM_System), NAME(CIM_ComputerSystem),
        NAME(VANTOR_ComputerSystem), NAME(CIM_Message), NAME(CIM_Error), NAME(CIM_Job),
        NAME(CIM_ConcreteJob), NAME(VANTOR_Error), NAME(VANTOR_Log),
        // Properties, each with its four markers.
        PROP(InstanceID), PROP(Caption), PROP(Description), PROP(ElementName), PROP(Generation),
        PROP(InstallDate), PROP(Name), PROP(OperationalStatus), PROP(StatusDescriptions),
        PROP(Status), PROP(HealthState), PROP(CommunicationStatus), PROP(DetailedStatus),
        PROP(OperatingStatus), PROP(PrimaryStatus), PROP(EnabledState), PROP(OtherEnabledState),
        PROP(RequestedState), PROP(EnabledDefault), PROP(TimeOfLastStateChange),
        PROP(AvailableRequestedStates), PROP(TransitioningToState), PROP(CreationClassName),
        PROP(NameFormat), PROP(PrimaryOwnerName), PROP(PrimaryOwnerContact), PROP(Roles),
        PROP(OtherIdentifyingInfo), PROP(IdentifyingDescriptions), PROP(Dedicated),
        PROP(OtherDedicatedDescriptions), PROP(ResetCapability),
        PROP(PowerManagementCapabilities), PROP(OwningEntity), PROP(MessageID),
        PROP(ContinuedInNextMessage), PROP(Message), PROP(MessageArguments), PROP(ErrorType),
        PROP(OtherErrorType), PROP(PerceivedSeverity), PROP(ProbableCause),
        PROP(ProbableCauseDescription), PROP(RecommendedActions), PROP(ErrorSource),
        PROP(ErrorSourceFormat), PROP(OtherErrorSourceFormat), PROP(CIMStatusCode),
        PROP(CIMStatusCodeDescription), PROP(JobStatus), PROP(TimeSubmitted),
        PROP(ScheduledStartTime), PROP(StartTime), PROP(ElapsedTime), PROP(JobRunTimes),
        PROP(RunMonth), PROP(RunDay), PROP(RunDayOfWeek), PROP(RunStartInterval),
        PROP(LocalOrUtcTime), PROP(UntilTime), PROP(Notify), PROP(Owner), PROP(Priority),
        PROP(PercentComplete), PROP(DeleteOnCompletion), PROP(ErrorCode), PROP(ErrorDescription),
        PROP(RecoveryAction), PROP(OtherRecoveryAction), PROP(JobState),
        PROP(TimeBeforeRemoval), PROP(JobInParameters), PROP(JobOutParameters),
        PROP(MethodName), PROP(VantorSeverityId), PROP(VantorSeverityMask),
        PROP(VantorModulesRequested), PROP(VantorModulesAvailable),
        // Methods and the names used only as parameters.
        NAME(RequestStateChange), NAME(SetPowerState), NAME(KillJob), NAME(GetError),
        NAME(GetErrors), NAME(ResumeWithAction), NAME(ResumeWithInput), NAME(Job),
        NAME(TimeoutPeriod), NAME(PowerState), NAME(Time), NAME(DeleteOnKill), NAME(Error),
        NAME(Errors), NAME(Inputs),
    };
}

#undef NAME
#undef MARK
#undef PROP

TEST(GeneratedModelTest, NameTableEntriesHoldTheirNames)
{
    std::set<std::string> seen;
    for (const NameEntry& e : nameEntries()) {
        EXPECT_TRUE(seen.insert(e.want).second) << e.want << " listed twice";
        ASSERT_NE(nullptr, e.got) << e.want;
        EXPECT_EQ(e.want, e.got);
    }
    // 13 class names, 79 properties with their markers, 7 methods, 8
    // parameter names and the two shared markers.
    EXPECT_EQ(2u + 13u + 79u * 5u + 7u + 8u, seen.size());
}

TEST(GeneratedModelTest, DefinitionsTakeTheirNamesFromTheTable)
{
    // The definitions carry the table's texts; the one "RequestedState"
    // serves the property and the parameter alike.
    EXPECT_EQ(std::string(api::kStrApi_CIM_System), api::CIM_System::classDef().getName());
    EXPECT_EQ(std::string(api::kStrApi_RequestedState),
              api::CIM_ConcreteJob::classDef()
                  .getMethod("RequestStateChange", true)
                  .getParameter("RequestedState")
                  .getName());
}

typedef api::OptionalValue<uint16_t> OptU16;
typedef api::OptionalValue<uint32_t> OptU32;
typedef api::OptionalValue<api::DateTime> OptTime;
using modeltest::Foreign;
using modeltest::ListSession;
using modeltest::make;
using modeltest::MapInstance;

template <class V>
MapInstance& store(const Ref<V>& view)
{
    return modeltest::storeOf(view);
}

// ---------------------------------------------------------------------------
// The five accessors of every property, through one table.

Value toValue(const std::string& v, Type::TypeE) { return Value(v, Type::TYPE_STRING); }
Value toValue(bool v, Type::TypeE) { return Value(v, Type::TYPE_BOOLEAN); }
Value toValue(uint8_t v, Type::TypeE t) { return Value(v, t); }
Value toValue(int8_t v, Type::TypeE t) { return Value(v, t); }
Value toValue(uint16_t v, Type::TypeE t) { return Value(v, t); }
Value toValue(uint32_t v, Type::TypeE t) { return Value(v, t); }
Value toValue(Value::uint64 v, Type::TypeE t) { return Value(v, t); }
Value toValue(const api::DateTime& v, Type::TypeE t) { return Value(v, t); }
Value toValue(const Value::InstanceRef& v, Type::TypeE t) { return Value(v, t); }
template <class E>
Value toValue(const std::vector<E>& v, Type::TypeE t)
{
    Value out(t);
    Value::ValueArray& a = out.getArray();
    for (const E& e : v)
        a.push_back(toValue(e, static_cast<Type::TypeE>(t & ~Type::TYPE_ARRAY)));
    return out;
}

template <class T>
bool same(const T& a, const T& b)
{
    return a == b;
}
bool same(const Value::InstanceRef& a, const Value::InstanceRef& b) { return a.get() == b.get(); }

template <class T>
struct IsList : std::false_type {
};
template <class E>
struct IsList<std::vector<E>> : std::true_type {
};

tirsatest::Failure notFound(const std::string& name)
{
    return {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE, api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
            "Property \"" + name + "\" not found."};
}

// A value getter's failure: a logic error of its family and text (its
// location is the getter's own).
void expectGetterFailure(const std::function<void()>& body, api::ErrorFamily family,
                         const std::string& text, const std::string& where)
{
    try {
        body();
        ADD_FAILURE() << where << ": no failure";
    } catch (const api::LogicException& e) {
        EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, e.classification()) << where;
        EXPECT_EQ(family, e.family()) << where;
        EXPECT_EQ(text, e.detail()) << where;
    }
}

// Runs body, which must fail, and expects the call marker of the accessor
// among the markers open when the failure was made: the namespace, the
// class and the accessor's marker text, then the line.
void expectMarker(const std::function<void()>& body, const std::string& cls,
                  const std::string& marker, const std::string& where)
{
    const std::string label = std::string("com.vantor.pelk.tirsa.api.") + cls + "." + marker + ":";
    try {
        body();
        ADD_FAILURE() << where << ": no failure";
    } catch (const api::Exception& e) {
        bool found = false;
        for (const std::string& open : e.trace())
            found = found || open.compare(0, label.size(), label) == 0;
        EXPECT_TRUE(found) << where << ": no marker " << label << " in "
                           << static_cast<const com::vantor::pelk::bexl::sys::StackTrace&>(e);
    }
}

struct AccessorCase {
    std::string where;
    std::function<void()> run;
};

template <class V, class T>
AccessorCase accessors(const char* cls, const char* prop, Type::TypeE code,
                       bool (V::*has)() const, void (V::*get)(T&) const, void (V::*remove)(),
                       void (V::*set)(const T&), T (V::*value)() const, T sample)
{
    const std::string where = std::string(cls) + "." + prop;
    return {where, [=] {
                Ref<V> view = make<V>();
                V& v = *const_cast<V*>(view.get());
                MapInstance& m = store(view);
                // Absent: has is false, the getters and remove fail with the
                // instance's not-found error, and a scalar target keeps its
                // value while a list target is emptied first.
                EXPECT_FALSE((v.*has)()) << where;
                T target = sample;
                tirsatest::expectFailure([&] { (v.*get)(target); }, notFound(prop), where);
                if constexpr (IsList<T>::value)
                    EXPECT_TRUE(target.empty()) << where << ": list target emptied";
                else
                    EXPECT_TRUE(same(sample, target)) << where << ": target kept";
                tirsatest::expectFailure([&] { (v.*value)(); }, notFound(prop), where);
                tirsatest::expectFailure([&] { (v.*remove)(); }, notFound(prop), where);

                // Each accessor runs under its own marker.
                expectMarker([&] { (v.*get)(target); }, cls, std::string("get") + prop + "()",
                             where);
                expectMarker([&] { (v.*value)(); }, cls, std::string("get") + prop + "()", where);
                expectMarker([&] { (v.*remove)(); }, cls, std::string("remove") + prop + "()",
                             where);
                m.poisoned = true;
                expectMarker([&] { (v.*has)(); }, cls, std::string("has") + prop + "()", where);
                expectMarker([&] { (v.*set)(sample); }, cls, std::string("set") + prop + "()",
                             where);
                m.poisoned = false;

                // set hands the instance one value of the property's type.
                (v.*set)(sample);
                EXPECT_EQ(1, m.writes()) << where;
                ASSERT_NE(nullptr, m.find(prop)) << where << ": stored under its name";
                EXPECT_EQ(code, m.find(prop)->getType().getType()) << where << ": type code";
                EXPECT_TRUE(toValue(sample, code) == *m.find(prop)) << where << ": stored "
                                                                        << text(*m.find(prop));
                EXPECT_TRUE((v.*has)()) << where;
                T got{};
                (v.*get)(got);
                EXPECT_TRUE(same(sample, got)) << where;
                EXPECT_TRUE(same(sample, (v.*value)())) << where;
                (v.*remove)();
                EXPECT_FALSE((v.*has)()) << where;

                if constexpr (IsList<T>::value) {
                    // A null array reads as an empty list and stays null.
                    m.put(prop, Value(code));
                    T filled = sample;
                    (v.*get)(filled);
                    EXPECT_TRUE(filled.empty()) << where;
                    EXPECT_TRUE((v.*value)().empty()) << where;
                    EXPECT_TRUE(Value(code) == *m.find(prop)) << where << ": null kept";
                    // An empty list is stored as an empty array, not as null.
                    (v.*set)(T());
                    Value empty(code);
                    empty.getArray();
                    EXPECT_TRUE(empty == *m.find(prop)) << where << ": " << text(*m.find(prop));
                    // A scalar where an array belongs.
                    m.put(prop, Value(std::string("x"), Type::TYPE_STRING));
                    expectGetterFailure([&] { (v.*value)(); }, api::ERROR_FAMILY_TYPE_MISMATCH,
                                        "Instance does not contain an array value.", where);
                } else {
                    m.put(prop, Value(code));
                    T kept = sample;
                    expectGetterFailure([&] { (v.*get)(kept); }, api::ERROR_FAMILY_NOT_FOUND,
                                        "Instance does not contain a value.", where);
                    EXPECT_TRUE(same(sample, kept)) << where << ": target kept";
                    expectGetterFailure([&] { (v.*value)(); }, api::ERROR_FAMILY_NOT_FOUND,
                                        "Instance does not contain a value.", where);
                    Value array(Type::arrayType(code));
                    array.getArray().push_back(toValue(sample, code));
                    m.put(prop, array);
                    expectGetterFailure([&] { (v.*get)(kept); }, api::ERROR_FAMILY_TYPE_MISMATCH,
                                        "Instance contains an array value.", where);
                    EXPECT_TRUE(same(sample, kept)) << where << ": target kept";
                }
            }};
}

#define ACC(C, P, T, CODE, SAMPLE)                                                              \
    accessors<api::C, T>(#C, #P, Type::CODE, &api::C::has##P,                                   \
                         static_cast<void (api::C::*)(T&) const>(&api::C::get##P),              \
                         &api::C::remove##P, &api::C::set##P,                                   \
                         static_cast<T (api::C::*)() const>(&api::C::get##P), SAMPLE)

std::vector<AccessorCase> accessorCases()
{
    typedef std::string S;
    typedef Value::uint64 U64;
    const api::DateTime when(1234567890000000LL, static_cast<int16_t>(60));
    const api::DateTime interval(300000000LL, true);
    const Strings texts = {"b", "a", "", "a"};
    const Value::InstanceRef embedded = make<api::CIM_Error>();
    return {
        ACC(CIM_ManagedElement, InstanceID, S, TYPE_STRING, "id:1"),
        ACC(CIM_ManagedElement, Caption, S, TYPE_STRING, "caption"),
        ACC(CIM_ManagedElement, Description, S, TYPE_STRING, "d"),
        ACC(CIM_ManagedElement, ElementName, S, TYPE_STRING, "e"),
        ACC(CIM_ManagedElement, Generation, U64, TYPE_UINT64, 7),
        ACC(CIM_ManagedSystemElement, InstallDate, api::DateTime, TYPE_DATETIME, when),
        ACC(CIM_ManagedSystemElement, Name, S, TYPE_STRING, std::string(2000, 'n')),
        ACC(CIM_ManagedSystemElement, OperationalStatus, UInt16s, TYPE_UINT16_ARRAY,
            UInt16s({2, 40000})),
        ACC(CIM_ManagedSystemElement, StatusDescriptions, Strings, TYPE_STRING_ARRAY, texts),
        ACC(CIM_ManagedSystemElement, Status, S, TYPE_STRING, "Pred Fail"),
        ACC(CIM_ManagedSystemElement, HealthState, uint16_t, TYPE_UINT16, 7),
        ACC(CIM_ManagedSystemElement, CommunicationStatus, uint16_t, TYPE_UINT16, U16MAX),
        ACC(CIM_ManagedSystemElement, DetailedStatus, uint16_t, TYPE_UINT16, 6),
        ACC(CIM_ManagedSystemElement, OperatingStatus, uint16_t, TYPE_UINT16, 17),
        ACC(CIM_ManagedSystemElement, PrimaryStatus, uint16_t, TYPE_UINT16, 4),
        ACC(CIM_EnabledLogicalElement, EnabledState, uint16_t, TYPE_UINT16, 32767),
        ACC(CIM_EnabledLogicalElement, OtherEnabledState, S, TYPE_STRING, "other"),
        ACC(CIM_EnabledLogicalElement, RequestedState, uint16_t, TYPE_UINT16, 13),
        ACC(CIM_EnabledLogicalElement, EnabledDefault, uint16_t, TYPE_UINT16, 2),
        ACC(CIM_EnabledLogicalElement, TimeOfLastStateChange, api::DateTime, TYPE_DATETIME, when),
        ACC(CIM_EnabledLogicalElement, AvailableRequestedStates, UInt16s, TYPE_UINT16_ARRAY,
            UInt16s({11, 2, 2})),
        ACC(CIM_EnabledLogicalElement, TransitioningToState, uint16_t, TYPE_UINT16, 100),
        ACC(CIM_System, CreationClassName, S, TYPE_STRING, "CIM_System"),
        ACC(CIM_System, Name, S, TYPE_STRING, "sys"),
        ACC(CIM_System, NameFormat, S, TYPE_STRING, "anything"),
        ACC(CIM_System, PrimaryOwnerName, S, TYPE_STRING, std::string(100, 'o')),
        ACC(CIM_System, PrimaryOwnerContact, S, TYPE_STRING, "contact"),
        ACC(CIM_System, Roles, Strings, TYPE_STRING_ARRAY, Strings({"a", "b"})),
        ACC(CIM_System, OtherIdentifyingInfo, Strings, TYPE_STRING_ARRAY, texts),
        ACC(CIM_System, IdentifyingDescriptions, Strings, TYPE_STRING_ARRAY, texts),
        ACC(CIM_ComputerSystem, NameFormat, S, TYPE_STRING, "OID/OSI"),
        ACC(CIM_ComputerSystem, Dedicated, UInt16s, TYPE_UINT16_ARRAY, UInt16s({38, 39, 65535})),
        ACC(CIM_ComputerSystem, OtherDedicatedDescriptions, Strings, TYPE_STRING_ARRAY, texts),
        ACC(CIM_ComputerSystem, ResetCapability, uint16_t, TYPE_UINT16, 5),
        ACC(CIM_ComputerSystem, PowerManagementCapabilities, UInt16s, TYPE_UINT16_ARRAY,
            UInt16s({0, 7, 3})),
        ACC(VANTOR_ComputerSystem, EnabledDefault, uint16_t, TYPE_UINT16, 100),
        ACC(VANTOR_ComputerSystem, PrimaryOwnerContact, S, TYPE_STRING, "c"),
        ACC(VANTOR_ComputerSystem, PrimaryOwnerName, S, TYPE_STRING, "n"),
        ACC(VANTOR_ComputerSystem, Roles, Strings, TYPE_STRING_ARRAY, texts),
        ACC(VANTOR_ComputerSystem, OperationalStatus, UInt16s, TYPE_UINT16_ARRAY,
            UInt16s({19, 0x8009, 0xFFFF})),
        ACC(CIM_Message, OwningEntity, S, TYPE_STRING, "owner"),
        ACC(CIM_Message, MessageID, S, TYPE_STRING, "M1"),
        ACC(CIM_Message, ContinuedInNextMessage, bool, TYPE_BOOLEAN, true),
        ACC(CIM_Message, Message, S, TYPE_STRING, "text"),
        ACC(CIM_Message, MessageArguments, Strings, TYPE_STRING_ARRAY, Strings({"3", "1", "2"})),
        ACC(CIM_Error, ErrorType, uint16_t, TYPE_UINT16, 65535),
        ACC(CIM_Error, OtherErrorType, S, TYPE_STRING, "x"),
        ACC(CIM_Error, PerceivedSeverity, uint16_t, TYPE_UINT16, 8),
        ACC(CIM_Error, ProbableCause, uint16_t, TYPE_UINT16, 131),
        ACC(CIM_Error, ProbableCauseDescription, S, TYPE_STRING, "why"),
        ACC(CIM_Error, RecommendedActions, Strings, TYPE_STRING_ARRAY, texts),
        ACC(CIM_Error, ErrorSource, S, TYPE_STRING, "here"),
        ACC(CIM_Error, ErrorSourceFormat, uint16_t, TYPE_UINT16, 3),
        ACC(CIM_Error, OtherErrorSourceFormat, S, TYPE_STRING, "f"),
        ACC(CIM_Error, CIMStatusCode, uint32_t, TYPE_UINT32, 1),
        ACC(CIM_Error, CIMStatusCodeDescription, S, TYPE_STRING, "failed"),
        ACC(CIM_Job, JobStatus, S, TYPE_STRING, "running"),
        ACC(CIM_Job, TimeSubmitted, api::DateTime, TYPE_DATETIME, when),
        ACC(CIM_Job, ScheduledStartTime, api::DateTime, TYPE_DATETIME, when),
        ACC(CIM_Job, StartTime, api::DateTime, TYPE_DATETIME, when),
        ACC(CIM_Job, ElapsedTime, api::DateTime, TYPE_DATETIME, interval),
        ACC(CIM_Job, JobRunTimes, uint32_t, TYPE_UINT32, 4),
        ACC(CIM_Job, RunMonth, uint8_t, TYPE_UINT8, 11),
        ACC(CIM_Job, RunDay, int8_t, TYPE_SINT8, -100),
        ACC(CIM_Job, RunDayOfWeek, int8_t, TYPE_SINT8, -7),
        ACC(CIM_Job, RunStartInterval, api::DateTime, TYPE_DATETIME, interval),
        ACC(CIM_Job, LocalOrUtcTime, uint16_t, TYPE_UINT16, 2),
        ACC(CIM_Job, UntilTime, api::DateTime, TYPE_DATETIME, when),
        ACC(CIM_Job, Notify, S, TYPE_STRING, "me"),
        ACC(CIM_Job, Owner, S, TYPE_STRING, "you"),
        ACC(CIM_Job, Priority, uint32_t, TYPE_UINT32, U32MAX),
        ACC(CIM_Job, PercentComplete, uint16_t, TYPE_UINT16, 1000),
        ACC(CIM_Job, DeleteOnCompletion, bool, TYPE_BOOLEAN, false),
        ACC(CIM_Job, ErrorCode, uint16_t, TYPE_UINT16, 9),
        ACC(CIM_Job, ErrorDescription, S, TYPE_STRING, "bad"),
        ACC(CIM_Job, RecoveryAction, uint16_t, TYPE_UINT16, 5),
        ACC(CIM_Job, OtherRecoveryAction, S, TYPE_STRING, "retry"),
        ACC(CIM_ConcreteJob, InstanceID, S, TYPE_STRING, "job:1"),
        ACC(CIM_ConcreteJob, Name, S, TYPE_STRING, "job"),
        ACC(CIM_ConcreteJob, JobState, uint16_t, TYPE_UINT16, 65535),
        ACC(CIM_ConcreteJob, TimeOfLastStateChange, api::DateTime, TYPE_DATETIME, when),
        ACC(CIM_ConcreteJob, TimeBeforeRemoval, api::DateTime, TYPE_DATETIME, interval),
        ACC(CIM_ConcreteJob, JobInParameters, Value::InstanceRef, TYPE_REFERENCE, embedded),
        ACC(CIM_ConcreteJob, JobOutParameters, Value::InstanceRef, TYPE_REFERENCE, embedded),
        ACC(CIM_ConcreteJob, MethodName, S, TYPE_STRING, "RequestStateChange"),
        ACC(CIM_ConcreteJob, DeleteOnCompletion, bool, TYPE_BOOLEAN, true),
        ACC(VANTOR_Log, ElementName, S, TYPE_STRING, "log"),
        ACC(VANTOR_Log, VantorSeverityId, S, TYPE_STRING, "3"),
        ACC(VANTOR_Log, VantorSeverityMask, Strings, TYPE_STRING_ARRAY, Strings({"1", "3", "3"})),
        ACC(VANTOR_Log, VantorModulesRequested, Strings, TYPE_STRING_ARRAY, texts),
        ACC(VANTOR_Log, VantorModulesAvailable, Strings, TYPE_STRING_ARRAY, texts),
    };
}

#undef ACC

TEST(GeneratedModelTest, AccessorsReadAndWriteTheInstance)
{
    const std::vector<AccessorCase> cases = accessorCases();
    // Every property that a class declares has its row.
    size_t declared = 0;
    for (const ClassFact& f : facts())
        declared += f.props.size();
    EXPECT_EQ(declared, cases.size());
    for (const AccessorCase& c : cases) {
        SCOPED_TRACE(c.where);
        c.run();
    }
}

// Setters validate first: a refused value, or one refused element of a
// list, leaves the instance untouched.
TEST(GeneratedModelTest, RefusedValuesAreNeverStored)
{
    struct Case {
        std::string where;
        std::function<void()> set;
        std::string text;
        std::string prop;
        std::string cls;  // whose setter runs
    };
    Ref<api::CIM_ComputerSystem> cs = make<api::CIM_ComputerSystem>();
    Ref<api::CIM_ConcreteJob> job = make<api::CIM_ConcreteJob>();
    Ref<api::CIM_Job> plain = make<api::CIM_Job>();
    Ref<api::VANTOR_Log> log = make<api::VANTOR_Log>();
    Ref<api::CIM_ManagedSystemElement> mse = make<api::CIM_ManagedSystemElement>();
    api::CIM_ComputerSystem& c = *const_cast<api::CIM_ComputerSystem*>(cs.get());
    api::CIM_System& asSystem = c;
    api::CIM_ConcreteJob& j = *const_cast<api::CIM_ConcreteJob*>(job.get());
    api::CIM_Job& p = *const_cast<api::CIM_Job*>(plain.get());
    api::VANTOR_Log& l = *const_cast<api::VANTOR_Log*>(log.get());
    api::CIM_ManagedSystemElement& e = *const_cast<api::CIM_ManagedSystemElement*>(mse.get());
    const std::vector<Case> cases = {
        {"setNameFormat", [&] { c.setNameFormat("ip"); },
         propertyRefusal("NameFormat", "CIM_ComputerSystem"), "NameFormat", "CIM_ComputerSystem"},
        // Through the parent's view the class's own setter runs.
        {"CIM_System::setNameFormat", [&] { asSystem.setNameFormat("E164"); },
         propertyRefusal("NameFormat", "CIM_ComputerSystem"), "NameFormat", "CIM_ComputerSystem"},
        {"setResetCapability", [&] { c.setResetCapability(0); },
         propertyRefusal("ResetCapability", "CIM_ComputerSystem"), "ResetCapability", "CIM_ComputerSystem"},
        {"setPowerManagementCapabilities",
         [&] { c.setPowerManagementCapabilities({3, 8}); },
         propertyRefusal("PowerManagementCapabilities", "CIM_ComputerSystem"),
         "PowerManagementCapabilities", "CIM_ComputerSystem"},
        {"setJobState", [&] { j.setJobState(1); },
         propertyRefusal("JobState", "CIM_ConcreteJob"), "JobState", "CIM_ConcreteJob"},
        {"setRunMonth", [&] { p.setRunMonth(12); }, propertyRefusal("RunMonth", "CIM_Job"),
         "RunMonth", "CIM_Job"},
        {"setRunDayOfWeek", [&] { p.setRunDayOfWeek(8); },
         propertyRefusal("RunDayOfWeek", "CIM_Job"), "RunDayOfWeek", "CIM_Job"},
        {"setLocalOrUtcTime", [&] { p.setLocalOrUtcTime(3); },
         propertyRefusal("LocalOrUtcTime", "CIM_Job"), "LocalOrUtcTime", "CIM_Job"},
        {"setRecoveryAction", [&] { p.setRecoveryAction(6); },
         propertyRefusal("RecoveryAction", "CIM_Job"), "RecoveryAction", "CIM_Job"},
        {"setVantorSeverityId", [&] { l.setVantorSeverityId("INFO"); },
         propertyRefusal("VantorSeverityId", "VANTOR_Log"), "VantorSeverityId", "VANTOR_Log"},
        {"setVantorSeverityMask", [&] { l.setVantorSeverityMask({"2", "9", "4"}); },
         propertyRefusal("VantorSeverityMask", "VANTOR_Log"), "VantorSeverityMask", "VANTOR_Log"},
        {"setStatus", [&] { e.setStatus("OK "); },
         propertyRefusal("Status", "CIM_ManagedSystemElement"), "Status", "CIM_ManagedSystemElement"},
    };
    const std::vector<MapInstance*> all = {&store(cs), &store(job), &store(plain), &store(log),
                                           &store(mse)};
    for (const Case& k : cases) {
        for (MapInstance* m : all)
            m->sets = m->removes = 0;
        expectRefusal(k.set, k.text, k.where);
        // Validators open no marker: the innermost is the setter's.
        const std::string label = "com.vantor.pelk.tirsa.api." + k.cls + ".set" + k.prop + "():";
        try {
            k.set();
        } catch (const api::Exception& e) {
            EXPECT_EQ(label, std::string(e.where()).substr(0, label.size())) << k.where;
        }
        for (MapInstance* m : all) {
            EXPECT_EQ(0, m->writes()) << k.where;
            EXPECT_EQ(nullptr, m->find(k.prop)) << k.where;
        }
    }
    // An earlier value stays.
    c.setResetCapability(4);
    expectRefusal([&] { c.setResetCapability(6); },
                  propertyRefusal("ResetCapability", "CIM_ComputerSystem"), "kept");
    EXPECT_EQ(4, c.getResetCapability());
    l.setVantorSeverityMask({"1", "3", "3"});
    expectRefusal([&] { l.setVantorSeverityMask({"2", "9", "4"}); },
                  propertyRefusal("VantorSeverityMask", "VANTOR_Log"), "kept");
    EXPECT_EQ(Strings({"1", "3", "3"}), l.getVantorSeverityMask());
}

// ---------------------------------------------------------------------------
// Objects, classes and enumeration.

TEST(GeneratedModelTest, EachViewReportsItsOwnClass)
{
    struct Case {
        const char* name;
        Value::InstanceRef object;
        bool indication;
    };
    const std::vector<Case> cases = {
        {"CIM_ManagedElement", make<api::CIM_ManagedElement>(), false},
        {"CIM_ManagedSystemElement", make<api::CIM_ManagedSystemElement>(), false},
        {"CIM_LogicalElement", make<api::CIM_LogicalElement>(), false},
        {"CIM_EnabledLogicalElement", make<api::CIM_EnabledLogicalElement>(), false},
        {"CIM_System", make<api::CIM_System>(), false},
        {"CIM_ComputerSystem", make<api::CIM_ComputerSystem>(), false},
        {"VANTOR_ComputerSystem", make<api::VANTOR_ComputerSystem>(), false},
        {"CIM_Message", make<api::CIM_Message>(), true},
        {"CIM_Error", make<api::CIM_Error>(), true},
        {"CIM_Job", make<api::CIM_Job>(), false},
        {"CIM_ConcreteJob", make<api::CIM_ConcreteJob>(), false},
        {"VANTOR_Error", make<api::VANTOR_Error>(), true},
        {"VANTOR_Log", make<api::VANTOR_Log>(), false},
    };
    for (const Case& c : cases) {
        // Through Instance, the most derived view answers.
        const api::Instance& i = *c.object;
        EXPECT_EQ(definitionOf(c.name), &i.getClass()) << c.name;
        EXPECT_EQ(c.indication, i.isIndication()) << c.name;
    }
}

TEST(GeneratedModelTest, MethodsAreLeftToTheConcreteClass)
{
    Ref<api::VANTOR_ComputerSystem> vcs = make<api::VANTOR_ComputerSystem>();
    api::VANTOR_ComputerSystem& v = *const_cast<api::VANTOR_ComputerSystem*>(vcs.get());
    api::OptionalValue<Ref<api::CIM_ConcreteJob>> job;
    EXPECT_EQ(1u, v.RequestStateChange(OptU16(2), job, OptTime()));
    EXPECT_EQ(2u, v.SetPowerState(OptU32(1), OptTime()));
    Ref<api::CIM_ConcreteJob> cj = make<api::CIM_ConcreteJob>();
    api::CIM_ConcreteJob& j = *const_cast<api::CIM_ConcreteJob*>(cj.get());
    api::CIM_Job& asJob = j;
    EXPECT_EQ(3u, asJob.KillJob(api::OptionalValue<bool>(true)));
    api::OptionalValue<Ref<api::CIM_Error>> error;
    api::OptionalValue<std::vector<Ref<api::CIM_Error>>> errors;
    EXPECT_EQ(4u, j.GetError(error));
    EXPECT_EQ(5u, j.GetErrors(errors));
    EXPECT_EQ(6u, j.RequestStateChange(OptU16(), OptTime()));
    EXPECT_EQ(7u, j.ResumeWithAction());
    EXPECT_EQ(8u, j.ResumeWithInput(api::OptionalValue<Strings>(Strings{"a"})));
}

template <class V, class IterRef>
void enumerate(const char* cls, IterRef (*getInstances)(const api::SessionRef&,
                                                        const api::PropertySet&))
{
    SCOPED_TRACE(cls);
    const api::InstanceRef mine = make<V>();
    const api::InstanceRef foreign(new Foreign);
    ListSession* session = new ListSession({mine, foreign, mine});
    const api::SessionRef ref(session);
    const api::PropertySet constraints;
    IterRef it = getInstances(ref, constraints);
    EXPECT_EQ(&V::classDef(), session->askedClass);
    EXPECT_EQ(&constraints, session->askedConstraints);
    ASSERT_TRUE(it->hasNext());
    EXPECT_EQ(mine.get(), it->next().get());
    EXPECT_THROW(it->next(), std::bad_cast);
    ASSERT_TRUE(it->hasNext());
    EXPECT_EQ(mine.get(), it->next().get());
    EXPECT_FALSE(it->hasNext());
    tirsatest::expectFailure([&] { it->next(); },
                             {true, 0, api::ERROR_CLASS_SOFTWARE, static_cast<api::ErrorFamily>(1),
                              0, "Attempt to iterate beyond end of collection."});
    tirsatest::expectFailure([&] { getInstances(api::SessionRef(), constraints); },
                             {true, 0, api::ERROR_CLASS_SOFTWARE, static_cast<api::ErrorFamily>(1),
                              0, "Attempt to dereference nil Session reference."});
}

TEST(GeneratedModelTest, GetInstancesYieldsTheSessionsInstancesOfTheView)
{
    enumerate<api::CIM_ManagedElement>("CIM_ManagedElement",
                                       &api::CIM_ManagedElement::getInstances);
    enumerate<api::CIM_ManagedSystemElement>("CIM_ManagedSystemElement",
                                             &api::CIM_ManagedSystemElement::getInstances);
    enumerate<api::CIM_LogicalElement>("CIM_LogicalElement",
                                       &api::CIM_LogicalElement::getInstances);
    enumerate<api::CIM_EnabledLogicalElement>("CIM_EnabledLogicalElement",
                                              &api::CIM_EnabledLogicalElement::getInstances);
    enumerate<api::CIM_System>("CIM_System", &api::CIM_System::getInstances);
    enumerate<api::CIM_ComputerSystem>("CIM_ComputerSystem",
                                       &api::CIM_ComputerSystem::getInstances);
    enumerate<api::VANTOR_ComputerSystem>("VANTOR_ComputerSystem",
                                          &api::VANTOR_ComputerSystem::getInstances);
    enumerate<api::CIM_Message>("CIM_Message", &api::CIM_Message::getInstances);
    enumerate<api::CIM_Error>("CIM_Error", &api::CIM_Error::getInstances);
    enumerate<api::CIM_Job>("CIM_Job", &api::CIM_Job::getInstances);
    enumerate<api::CIM_ConcreteJob>("CIM_ConcreteJob", &api::CIM_ConcreteJob::getInstances);
    enumerate<api::VANTOR_Error>("VANTOR_Error", &api::VANTOR_Error::getInstances);
    enumerate<api::VANTOR_Log>("VANTOR_Log", &api::VANTOR_Log::getInstances);
}

// A subclass's object met while listing the parent comes as the parent's
// view of the same object.
TEST(GeneratedModelTest, SubclassObjectsComeAsTheParentsView)
{
    const api::InstanceRef error = make<api::VANTOR_Error>();
    const api::SessionRef ref(new ListSession({error}));
    api::CIM_MessageIteratorRef it = api::CIM_Message::getInstances(ref, api::PropertySet());
    Ref<api::CIM_Message> message = it->next();
    EXPECT_EQ(error.get(), message.get());
    const_cast<api::CIM_Message*>(message.get())->setMessageID("X1");
    const api::CIM_Error& asError = dynamic_cast<const api::CIM_Error&>(*error);
    EXPECT_EQ("X1", asError.getMessageID());

    // A parent's object is no subclass's.
    const api::InstanceRef enabled = make<api::CIM_EnabledLogicalElement>();
    const api::InstanceRef managed = make<api::CIM_ManagedSystemElement>();
    const api::SessionRef both(new ListSession({enabled, managed}));
    api::CIM_LogicalElementIteratorRef logical =
        api::CIM_LogicalElement::getInstances(both, api::PropertySet());
    EXPECT_EQ(enabled.get(), logical->next().get());
    EXPECT_THROW(logical->next(), std::bad_cast);
    EXPECT_FALSE(logical->hasNext());
}

TEST(GeneratedModelTest, VendorErrorRepeatsOnlySomeOfItsParentsQualifiers)
{
    const api::ClassDef& def = api::VANTOR_Error::classDef();
    for (const char* name : {"Description", "Vantor_base", "Exception", "Experimental",
                             "Indication"})
        EXPECT_NE(nullptr, def.findQualifier(name, true)) << name;
    EXPECT_EQ(nullptr, def.findQualifier("Version", true));
    EXPECT_EQ(nullptr, def.findQualifier("Umlpackagepath", true));
    // Lookups ignore case and reach the superclasses when asked to.
    ASSERT_NE(nullptr, def.findQualifier("VERSION", false));
    EXPECT_TRUE(modelfacts::S("2.30.0") == def.findQualifier("VERSION", false)->getValue());
    ASSERT_NE(nullptr, def.findQualifier("UMLPackagePath", false));
    EXPECT_TRUE(modelfacts::S("CIM::Interop") ==
                def.findQualifier("UMLPackagePath", false)->getValue());
    EXPECT_FALSE(def.getProperties(true)->hasNext());
    size_t inherited = 0;
    for (auto it = def.getProperties(false); it->hasNext(); it->next())
        ++inherited;
    EXPECT_EQ(16u, inherited);
    EXPECT_EQ(":VANTOR_Error", def.getFqName());
}

TEST(GeneratedModelTest, SeverityRefusalReadsAsTheLoggerExpects)
{
    Ref<api::VANTOR_Log> log = make<api::VANTOR_Log>();
    api::VANTOR_Log& l = *const_cast<api::VANTOR_Log*>(log.get());
    try {
        l.setVantorSeverityId("9");
        ADD_FAILURE() << "accepted";
    } catch (const api::Exception& e) {
        EXPECT_STREQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER value not permissible "
                     "per map qualifier(s) for VantorSeverityId in class VANTOR_Log.",
                     e.what());
    }
    // A value written past the view is not checked, and reads back as stored.
    store(log).put("VantorSeverityId", Value("INFO", Type::TYPE_STRING));
    EXPECT_EQ("INFO", l.getVantorSeverityId());
}

// A property declared again replaces the parent's accessors: called through
// the parent's view, the class's own accessor runs (its marker shows).
TEST(GeneratedModelTest, RedeclaredPropertiesOverrideTheParentsAccessors)
{
    struct Case {
        const char* cls;
        const char* marker;
        MapInstance* store;
        std::function<void()> call;
    };
    Ref<api::CIM_System> sys = make<api::CIM_System>();
    Ref<api::CIM_ComputerSystem> cs = make<api::CIM_ComputerSystem>();
    Ref<api::VANTOR_ComputerSystem> vcs = make<api::VANTOR_ComputerSystem>();
    Ref<api::CIM_ConcreteJob> job = make<api::CIM_ConcreteJob>();
    Ref<api::VANTOR_Log> log = make<api::VANTOR_Log>();
    api::CIM_ManagedSystemElement& sysAsElement = const_cast<api::CIM_System&>(*sys);
    api::CIM_System& csAsSystem = const_cast<api::CIM_ComputerSystem&>(*cs);
    api::CIM_EnabledLogicalElement& vcsAsEnabled = const_cast<api::VANTOR_ComputerSystem&>(*vcs);
    api::CIM_System& vcsAsSystem = const_cast<api::VANTOR_ComputerSystem&>(*vcs);
    api::CIM_ManagedSystemElement& vcsAsElement = const_cast<api::VANTOR_ComputerSystem&>(*vcs);
    api::CIM_ManagedElement& jobAsManaged = const_cast<api::CIM_ConcreteJob&>(*job);
    api::CIM_ManagedSystemElement& jobAsElement = const_cast<api::CIM_ConcreteJob&>(*job);
    api::CIM_Job& jobAsJob = const_cast<api::CIM_ConcreteJob&>(*job);
    api::CIM_ManagedElement& logAsManaged = const_cast<api::VANTOR_Log&>(*log);
    const std::vector<Case> cases = {
        {"CIM_System", "setName()", &store(sys), [&] { sysAsElement.setName("n"); }},
        {"CIM_System", "hasName()", &store(sys), [&] { sysAsElement.hasName(); }},
        {"CIM_ComputerSystem", "getNameFormat()", &store(cs),
         [&] { csAsSystem.getNameFormat(); }},
        {"VANTOR_ComputerSystem", "setEnabledDefault()", &store(vcs),
         [&] { vcsAsEnabled.setEnabledDefault(100); }},
        {"VANTOR_ComputerSystem", "getPrimaryOwnerContact()", &store(vcs),
         [&] { vcsAsSystem.getPrimaryOwnerContact(); }},
        {"VANTOR_ComputerSystem", "hasPrimaryOwnerName()", &store(vcs),
         [&] { vcsAsSystem.hasPrimaryOwnerName(); }},
        {"VANTOR_ComputerSystem", "setRoles()", &store(vcs), [&] { vcsAsSystem.setRoles({}); }},
        {"VANTOR_ComputerSystem", "setOperationalStatus()", &store(vcs),
         [&] { vcsAsElement.setOperationalStatus({19}); }},
        {"CIM_ConcreteJob", "getInstanceID()", &store(job),
         [&] { jobAsManaged.getInstanceID(); }},
        {"CIM_ConcreteJob", "setName()", &store(job), [&] { jobAsElement.setName("j"); }},
        {"CIM_ConcreteJob", "hasDeleteOnCompletion()", &store(job),
         [&] { jobAsJob.hasDeleteOnCompletion(); }},
        {"VANTOR_Log", "setElementName()", &store(log),
         [&] { logAsManaged.setElementName("l"); }},
    };
    for (const Case& c : cases) {
        c.store->poisoned = true;
        expectMarker(c.call, c.cls, c.marker, std::string(c.cls) + " " + c.marker);
        c.store->poisoned = false;
    }
}

}  // namespace
