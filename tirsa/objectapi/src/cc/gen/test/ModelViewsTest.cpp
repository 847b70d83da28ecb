// The generated qualifier definitions, the name table, the typed iterator
// and the views of the managed, managed-system, logical and enabled logical
// elements, checked against the published facts of each.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "com/vantor/pelk/tirsa/api/ApiStringTable.h"
#include "com/vantor/pelk/tirsa/api/CIM_ConcreteJob.h"
#include "com/vantor/pelk/tirsa/api/CIM_EnabledLogicalElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_LogicalElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_ManagedElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_ManagedSystemElement.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/QualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/TypedIteratorImpl.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"
#include "support/ModelFakes.h"
#include "support/ExpectFailure.h"

using namespace com::vantor::pelk::tirsa::api;
using modeltest::FakeInstance;
using modeltest::ListSession;
using tirsatest::expectFailure;
using tirsatest::Failure;
namespace mem = com::vantor::pelk::bexl::mem;

namespace {

const char* const PLACEHOLDER = "[See documentation for description.]";

// Chains are listed from their last-built element; the facts give the build
// order.
template <class It>
std::vector<std::string> namesOf(It it)
{
    std::vector<std::string> out;
    while (it->hasNext())
        out.insert(out.begin(), it->next().getName());
    return out;
}

std::string text(const Value& v)
{
    std::string out;
    if (v.isArray()) {
        for (const Value& e : v.getArray())
            out += (out.empty() ? "" : "|") + e.getString();
        return "{" + out + "}";
    }
    switch (v.getType().getType()) {
    case Type::TYPE_BOOLEAN:
        return v.getBoolean() ? "true" : "false";
    case Type::TYPE_UINT32:
        return std::to_string(v.getUint32());
    case Type::TYPE_UINT16:
        return std::to_string(v.getUint16());
    default:
        return v.getString();
    }
}

// "Name=value" per qualifier in build order; the placeholder reads "D".
template <class Member>
std::vector<std::string> qualifiersOf(const Member& m)
{
    std::vector<std::string> out;
    CI_AutoPtr_U<ConstQualifierIterator> it = m.getQualifiers();
    while (it->hasNext()) {
        const Qualifier& q = it->next();
        std::string v = text(q.getValue());
        out.insert(out.begin(), q.getName() + (v == PLACEHOLDER ? "" : "=" + v));
    }
    return out;
}

std::vector<std::string> classQualifiers(const ClassDef& cd)
{
    std::vector<std::string> out;
    CI_AutoPtr_U<ConstQualifierIterator> it = cd.getQualifiers(true);
    while (it->hasNext()) {
        const Qualifier& q = it->next();
        std::string v = text(q.getValue());
        out.insert(out.begin(), q.getName() + (v == PLACEHOLDER ? "" : "=" + v));
    }
    return out;
}

const Failure notFound(const std::string& name)
{
    return {false, 0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_NO_SUCH_PROPERTY, 0,
            "Property \"" + name + "\" not found."};
}

const Failure NO_VALUE = {true, 0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                          "Instance does not contain a value."};
const Failure ARRAY_VALUE = {true, 0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0,
                             "Instance contains an array value."};

Failure refusal(const std::string& text)
{
    return {false, 0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, text};
}

class Element : public FakeInstance<CIM_EnabledLogicalElement> {
public:
    uint32 RequestStateChange(const OptionalValue<uint16>& requested,
                              OptionalValue<mem::RcoRef<CIM_ConcreteJob> >& job,
                              const OptionalValue<DateTime>& timeout) override
    {
        seenRequested = requested.getValue();
        seenTimeout = timeout.hasValue();
        job = mem::RcoRef<CIM_ConcreteJob>();
        return kRequestStateChange_Busy;
    }
    uint16 seenRequested = 0;
    bool seenTimeout = false;
};

// A managed system element that is no logical element.
class SystemElement : public FakeInstance<CIM_ManagedSystemElement> {};
class Managed : public FakeInstance<CIM_ManagedElement> {};

}  // namespace

// ---- qualifier definitions

namespace {
enum Default { NONE, FALSE_, TRUE_, SINT32_ZERO, TEXT };
struct QualifierFact {
    const QualifierDef& (*get)();
    const char* name;
    Type::TypeE type;
    uint32_t flags;
    Default dflt;
    const char* text;
};
const QualifierFact QUALIFIERS[] = {
    {getAbstractQualifierDef, "Abstract", Type::TYPE_BOOLEAN, 0x4007, FALSE_, nullptr},
    {getAggregateQualifierDef, "Aggregate", Type::TYPE_BOOLEAN, 0x4008, FALSE_, nullptr},
    {getAggregationQualifierDef, "Aggregation", Type::TYPE_BOOLEAN, 0x4002, FALSE_, nullptr},
    {getAliasQualifierDef, "Alias", Type::TYPE_STRING, 0x58, NONE, nullptr},
    {getArraytypeQualifierDef, "Arraytype", Type::TYPE_STRING, 0x4030, TEXT, "Bag"},
    {getAssociationQualifierDef, "Association", Type::TYPE_BOOLEAN, 0x4002, FALSE_, nullptr},
    {getBitmapQualifierDef, "Bitmap", Type::TYPE_STRING_ARRAY, 0x2070, NONE, nullptr},
    {getBitvaluesQualifierDef, "Bitvalues", Type::TYPE_STRING_ARRAY, 0x2070, NONE, nullptr},
    {getClassconstraintQualifierDef, "Classconstraint", Type::TYPE_STRING_ARRAY, 0x2007, NONE, nullptr},
    {getCompositionQualifierDef, "Composition", Type::TYPE_BOOLEAN, 0x4002, FALSE_, nullptr},
    {getCorrelatableQualifierDef, "Correlatable", Type::TYPE_STRING_ARRAY, 0x2010, NONE, nullptr},
    {getCounterQualifierDef, "Counter", Type::TYPE_BOOLEAN, 0x4070, FALSE_, nullptr},
    {getDeleteQualifierDef, "Delete", Type::TYPE_BOOLEAN, 0x400A, FALSE_, nullptr},
    {getDeprecatedQualifierDef, "Deprecated", Type::TYPE_STRING_ARRAY, 0x21FF, NONE, nullptr},
    {getDescriptionQualifierDef, "Description", Type::TYPE_STRING, 0x1FF, NONE, nullptr},
    {getDisplaydescriptionQualifierDef, "Displaydescription", Type::TYPE_STRING, 0x1FF, NONE, nullptr},
    {getDisplaynameQualifierDef, "Displayname", Type::TYPE_STRING, 0x1FF, NONE, nullptr},
    {getDnQualifierDef, "Dn", Type::TYPE_BOOLEAN, 0x4070, FALSE_, nullptr},
    {getDynamicQualifierDef, "Dynamic", Type::TYPE_BOOLEAN, 0x4003, FALSE_, nullptr},
    {getEmbeddedinstanceQualifierDef, "Embeddedinstance", Type::TYPE_STRING, 0x70, NONE, nullptr},
    {getEmbeddedobjectQualifierDef, "Embeddedobject", Type::TYPE_BOOLEAN, 0x4070, FALSE_, nullptr},
    {getExceptionQualifierDef, "Exception", Type::TYPE_BOOLEAN, 0x4005, FALSE_, nullptr},
    {getExpensiveQualifierDef, "Expensive", Type::TYPE_BOOLEAN, 0x41FF, FALSE_, nullptr},
    {getExperimentalQualifierDef, "Experimental", Type::TYPE_BOOLEAN, 0x41FF, FALSE_, nullptr},
    {getGaugeQualifierDef, "Gauge", Type::TYPE_BOOLEAN, 0x4070, FALSE_, nullptr},
    {getIfdeletedQualifierDef, "Ifdeleted", Type::TYPE_BOOLEAN, 0x400A, FALSE_, nullptr},
    {getInQualifierDef, "In", Type::TYPE_BOOLEAN, 0x4020, TRUE_, nullptr},
    {getIndicationQualifierDef, "Indication", Type::TYPE_BOOLEAN, 0x4005, FALSE_, nullptr},
    {getInvisibleQualifierDef, "Invisible", Type::TYPE_BOOLEAN, 0x405B, FALSE_, nullptr},
    {getIspunitQualifierDef, "Ispunit", Type::TYPE_BOOLEAN, 0x4070, FALSE_, nullptr},
    {getKeyQualifierDef, "Key", Type::TYPE_BOOLEAN, 0x4018, FALSE_, nullptr},
    {getLargeQualifierDef, "Large", Type::TYPE_BOOLEAN, 0x4011, FALSE_, nullptr},
    {getMappingstringsQualifierDef, "Mappingstrings", Type::TYPE_STRING_ARRAY, 0x21FF, NONE, nullptr},
    {getMaxQualifierDef, "Max", Type::TYPE_UINT32, 0x8, NONE, nullptr},
    {getMaxlenQualifierDef, "Maxlen", Type::TYPE_UINT32, 0x70, NONE, nullptr},
    {getMaxvalueQualifierDef, "Maxvalue", Type::TYPE_SINT64, 0x70, NONE, nullptr},
    {getMethodconstraintQualifierDef, "Methodconstraint", Type::TYPE_STRING_ARRAY, 0x2040, NONE, nullptr},
    {getMinQualifierDef, "Min", Type::TYPE_UINT32, 0x4008, SINT32_ZERO, nullptr},
    {getMinlenQualifierDef, "Minlen", Type::TYPE_UINT32, 0x4070, SINT32_ZERO, nullptr},
    {getMinvalueQualifierDef, "Minvalue", Type::TYPE_SINT64, 0x70, NONE, nullptr},
    {getModelcorrespondenceQualifierDef, "Modelcorrespondence", Type::TYPE_STRING_ARRAY, 0x21FF, NONE, nullptr},
    {getNullvalueQualifierDef, "Nullvalue", Type::TYPE_STRING, 0x10, NONE, nullptr},
    {getOctetstringQualifierDef, "Octetstring", Type::TYPE_BOOLEAN, 0x4070, FALSE_, nullptr},
    {getOutQualifierDef, "Out", Type::TYPE_BOOLEAN, 0x4020, FALSE_, nullptr},
    {getOverrideQualifierDef, "Override", Type::TYPE_STRING, 0x58, NONE, nullptr},
    {getPropagatedQualifierDef, "Propagated", Type::TYPE_STRING, 0x10, NONE, nullptr},
    {getPropertyconstraintQualifierDef, "Propertyconstraint", Type::TYPE_STRING_ARRAY, 0x2018, NONE, nullptr},
    {getPropertyusageQualifierDef, "Propertyusage", Type::TYPE_STRING, 0x4010, TEXT, "CurrentContext"},
    {getProviderQualifierDef, "Provider", Type::TYPE_STRING, 0x1FF, NONE, nullptr},
    {getPunitQualifierDef, "Punit", Type::TYPE_STRING, 0x70, NONE, nullptr},
    {getReadQualifierDef, "Read", Type::TYPE_BOOLEAN, 0x4010, TRUE_, nullptr},
    {getReferenceQualifierDef, "Reference", Type::TYPE_STRING, 0x10, NONE, nullptr},
    {getRequiredQualifierDef, "Required", Type::TYPE_BOOLEAN, 0x4078, FALSE_, nullptr},
    {getRevisionQualifierDef, "Revision", Type::TYPE_STRING, 0x7, NONE, nullptr},
    {getRolesQualifierDef, "Roles", Type::TYPE_STRING, 0x3, NONE, nullptr},
    {getSchemaQualifierDef, "Schema", Type::TYPE_STRING, 0x50, NONE, nullptr},
    {getStaticQualifierDef, "Static", Type::TYPE_BOOLEAN, 0x4050, FALSE_, nullptr},
    {getStructureQualifierDef, "Structure", Type::TYPE_BOOLEAN, 0x4005, FALSE_, nullptr},
    {getSyntaxQualifierDef, "Syntax", Type::TYPE_STRING, 0x78, NONE, nullptr},
    {getSyntaxtypeQualifierDef, "Syntaxtype", Type::TYPE_STRING, 0x78, NONE, nullptr},
    {getTerminalQualifierDef, "Terminal", Type::TYPE_BOOLEAN, 0x4007, FALSE_, nullptr},
    {getTriggertypeQualifierDef, "Triggertype", Type::TYPE_STRING, 0x5F, NONE, nullptr},
    {getUmlpackagepathQualifierDef, "Umlpackagepath", Type::TYPE_STRING, 0x7, NONE, nullptr},
    {getUnitsQualifierDef, "Units", Type::TYPE_STRING, 0x70, NONE, nullptr},
    {getUnknownvaluesQualifierDef, "Unknownvalues", Type::TYPE_STRING_ARRAY, 0x2010, NONE, nullptr},
    {getUnsupportedvaluesQualifierDef, "Unsupportedvalues", Type::TYPE_STRING_ARRAY, 0x2010, NONE, nullptr},
    {getValuemapQualifierDef, "Valuemap", Type::TYPE_STRING_ARRAY, 0x2070, NONE, nullptr},
    {getValuesQualifierDef, "Values", Type::TYPE_STRING_ARRAY, 0x2070, NONE, nullptr},
    {getVersionQualifierDef, "Version", Type::TYPE_STRING, 0x7, NONE, nullptr},
    {getWeakQualifierDef, "Weak", Type::TYPE_BOOLEAN, 0x4008, FALSE_, nullptr},
    {getWriteQualifierDef, "Write", Type::TYPE_BOOLEAN, 0x4010, FALSE_, nullptr},
    {getXmlnamespacenameQualifierDef, "Xmlnamespacename", Type::TYPE_STRING, 0x70, NONE, nullptr},
    {getVantor_baseQualifierDef, "Vantor_base", Type::TYPE_BOOLEAN, 0x7, NONE, nullptr},
    {getVantor_classpairsQualifierDef, "Vantor_classpairs", Type::TYPE_STRING_ARRAY, 0x2002, NONE, nullptr},
    {getVantor_collectasyncQualifierDef, "Vantor_collectasync", Type::TYPE_BOOLEAN, 0x4003, FALSE_, nullptr},
    {getVantor_compatiblecimversionsQualifierDef, "Vantor_compatiblecimversions", Type::TYPE_STRING_ARRAY, 0x2007, NONE, nullptr},
    {getVantor_compatiblevantorversionsQualifierDef, "Vantor_compatiblevantorversions", Type::TYPE_STRING_ARRAY, 0x2007, NONE, nullptr},
    {getVantor_createQualifierDef, "Vantor_create", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_createindicationQualifierDef, "Vantor_createindication", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_ctorargnamesQualifierDef, "Vantor_ctorargnames", Type::TYPE_STRING_ARRAY, 0x2013, NONE, nullptr},
    {getVantor_ctorargtypesQualifierDef, "Vantor_ctorargtypes", Type::TYPE_STRING_ARRAY, 0x2003, NONE, nullptr},
    {getVantor_deleteQualifierDef, "Vantor_delete", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_deleteindicationQualifierDef, "Vantor_deleteindication", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_dynamicreadQualifierDef, "Vantor_dynamicread", Type::TYPE_BOOLEAN, 0x10, NONE, nullptr},
    {getVantor_externalQualifierDef, "Vantor_external", Type::TYPE_BOOLEAN, 0x4008, FALSE_, nullptr},
    {getVantor_generatemethoddispatchQualifierDef, "Vantor_generatemethoddispatch", Type::TYPE_BOOLEAN, 0x4040, FALSE_, nullptr},
    {getVantor_generatesubclassesQualifierDef, "Vantor_generatesubclasses", Type::TYPE_STRING_ARRAY, 0x2001, NONE, nullptr},
    {getVantor_ifassociationsubclassesQualifierDef, "Vantor_ifassociationsubclasses", Type::TYPE_STRING_ARRAY, 0x2052, NONE, nullptr},
    {getVantor_ifcimversionQualifierDef, "Vantor_ifcimversion", Type::TYPE_STRING_ARRAY, 0x2053, NONE, nullptr},
    {getVantor_ifsubclassesQualifierDef, "Vantor_ifsubclasses", Type::TYPE_STRING_ARRAY, 0x2051, NONE, nullptr},
    {getVantor_ifvantorversionQualifierDef, "Vantor_ifvantorversion", Type::TYPE_STRING_ARRAY, 0x2053, NONE, nullptr},
    {getVantor_iscreationclassnameQualifierDef, "Vantor_iscreationclassname", Type::TYPE_BOOLEAN, 0x4003, FALSE_, nullptr},
    {getVantor_isleafQualifierDef, "Vantor_isleaf", Type::TYPE_BOOLEAN, 0x7, NONE, nullptr},
    {getVantor_managedinstanceQualifierDef, "Vantor_managedinstance", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_mergeQualifierDef, "Vantor_merge", Type::TYPE_BOOLEAN, 0x53, NONE, nullptr},
    {getVantor_modifyindicationQualifierDef, "Vantor_modifyindication", Type::TYPE_BOOLEAN, 0x10, NONE, nullptr},
    {getVantor_objectinstanceQualifierDef, "Vantor_objectinstance", Type::TYPE_STRING, 0x10, NONE, nullptr},
    {getVantor_objectrefQualifierDef, "Vantor_objectref", Type::TYPE_STRING, 0x30, NONE, nullptr},
    {getVantor_platformversionQualifierDef, "Vantor_platformversion", Type::TYPE_STRING, 0x7, NONE, nullptr},
    {getVantor_privatesubclassesonlyQualifierDef, "Vantor_privatesubclassesonly", Type::TYPE_BOOLEAN, 0x4003, FALSE_, nullptr},
    {getVantor_referencepropertynamesQualifierDef, "Vantor_referencepropertynames", Type::TYPE_STRING_ARRAY, 0x2002, NONE, nullptr},
    {getVantor_rolesQualifierDef, "Vantor_roles", Type::TYPE_STRING_ARRAY, 0x2071, NONE, nullptr},
    {getVantor_userclasscontentheadersQualifierDef, "Vantor_userclasscontentheaders", Type::TYPE_STRING_ARRAY, 0x2003, NONE, nullptr},
    {getVantor_userheadersQualifierDef, "Vantor_userheaders", Type::TYPE_STRING_ARRAY, 0x2003, NONE, nullptr},
    {getVantor_versionQualifierDef, "Vantor_version", Type::TYPE_STRING, 0x7, NONE, nullptr},
    {getVantor_writeQualifierDef, "Vantor_write", Type::TYPE_BOOLEAN, 0x10, NONE, nullptr},
    {getVantor_tirsa_collectasyncQualifierDef, "Vantor_tirsa_collectasync", Type::TYPE_BOOLEAN, 0x4003, FALSE_, nullptr},
    {getVantor_tirsa_createQualifierDef, "Vantor_tirsa_create", Type::TYPE_BOOLEAN, 0x7, NONE, nullptr},
    {getVantor_tirsa_createindicationQualifierDef, "Vantor_tirsa_createindication", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_tirsa_ctorargnamesQualifierDef, "Vantor_tirsa_ctorargnames", Type::TYPE_STRING_ARRAY, 0x2007, NONE, nullptr},
    {getVantor_tirsa_ctorargtypesQualifierDef, "Vantor_tirsa_ctorargtypes", Type::TYPE_STRING_ARRAY, 0x2007, NONE, nullptr},
    {getVantor_tirsa_deleteQualifierDef, "Vantor_tirsa_delete", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_tirsa_deleteindicationQualifierDef, "Vantor_tirsa_deleteindication", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_tirsa_dynamicreadQualifierDef, "Vantor_tirsa_dynamicread", Type::TYPE_BOOLEAN, 0x10, NONE, nullptr},
    {getVantor_tirsa_externalQualifierDef, "Vantor_tirsa_external", Type::TYPE_BOOLEAN, 0x4008, FALSE_, nullptr},
    {getVantor_tirsa_generatemethoddispatchQualifierDef, "Vantor_tirsa_generatemethoddispatch", Type::TYPE_BOOLEAN, 0x4040, FALSE_, nullptr},
    {getVantor_tirsa_instcollectQualifierDef, "Vantor_tirsa_instcollect", Type::TYPE_BOOLEAN, 0x4002, FALSE_, nullptr},
    {getVantor_tirsa_isleafQualifierDef, "Vantor_tirsa_isleaf", Type::TYPE_BOOLEAN, 0x7, NONE, nullptr},
    {getVantor_tirsa_managedinstanceQualifierDef, "Vantor_tirsa_managedinstance", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_tirsa_modifyindicationQualifierDef, "Vantor_tirsa_modifyindication", Type::TYPE_BOOLEAN, 0x10, NONE, nullptr},
    {getVantor_tirsa_providerfilteredQualifierDef, "Vantor_tirsa_providerfiltered", Type::TYPE_BOOLEAN, 0x3, NONE, nullptr},
    {getVantor_tirsa_rolesQualifierDef, "Vantor_tirsa_roles", Type::TYPE_STRING_ARRAY, 0x2073, NONE, nullptr},
    {getVantor_tirsa_userclasscontentheadersQualifierDef, "Vantor_tirsa_userclasscontentheaders", Type::TYPE_STRING_ARRAY, 0x2003, NONE, nullptr},
    {getVantor_tirsa_userheadersQualifierDef, "Vantor_tirsa_userheaders", Type::TYPE_STRING_ARRAY, 0x2003, NONE, nullptr},
    {getVantor_tirsa_writeQualifierDef, "Vantor_tirsa_write", Type::TYPE_BOOLEAN, 0x10, NONE, nullptr},
};
}  // namespace

TEST(QualifierDefinitions, EveryDefinitionAsPublished)
{
    EXPECT_EQ(125u, sizeof(QUALIFIERS) / sizeof(QUALIFIERS[0]));
    for (const QualifierFact& f : QUALIFIERS) {
        SCOPED_TRACE(f.name);
        const QualifierDef& def = f.get();
        EXPECT_EQ(&def, &f.get());
        EXPECT_TRUE(def.equals(f.get()));
        EXPECT_EQ(f.name, def.getName());
        EXPECT_EQ(f.type, def.getType().getType());
        EXPECT_EQ(f.type == Type::TYPE_STRING_ARRAY, def.isTypeArray());
        EXPECT_EQ(f.flags & 0x1FF, def.getScope());
        EXPECT_EQ(0u, def.getFlavor());
        const meta::QualifierDef* impl = dynamic_cast<const meta::QualifierDef*>(&def);
        ASSERT_NE(nullptr, impl);
        EXPECT_EQ(f.flags, impl->getFlags());
        const Value& d = def.getDefault();
        switch (f.dflt) {
        case NONE:
            EXPECT_FALSE(d.isAssigned());
            EXPECT_EQ(f.type, d.getType().getType());
            break;
        case FALSE_:
        case TRUE_:
            EXPECT_EQ(Type::TYPE_BOOLEAN, d.getType().getType());
            EXPECT_EQ(f.dflt == TRUE_, d.getBoolean());
            break;
        case SINT32_ZERO:
            EXPECT_EQ(Type::TYPE_SINT32, d.getType().getType());
            EXPECT_EQ(0, d.getSint32());
            break;
        case TEXT:
            EXPECT_EQ(Type::TYPE_STRING, d.getType().getType());
            EXPECT_EQ(f.text, d.getString());
            break;
        }
    }
}

TEST(QualifierDefinitions, StandardAccessorsAreTheGeneratedOnes)
{
    // The object layer's own lookups name the same objects.
    EXPECT_EQ("Key", getKeyQualifierDef().getName());
    EXPECT_FALSE(getKeyQualifierDef().getDefault().getBoolean());
    EXPECT_TRUE(getInQualifierDef().getDefault().getBoolean());
    EXPECT_FALSE(getOutQualifierDef().getDefault().getBoolean());
}

TEST(QualifierDefinitions, LookupIgnoresCase)
{
    const PropertyDef& state = CIM_EnabledLogicalElement::classDef().getProperty("EnabledState");
    ASSERT_NE(nullptr, state.findQualifier("ValueMap"));
    EXPECT_EQ("Valuemap", state.findQualifier("ValueMap")->getName());
    EXPECT_NE(nullptr, CIM_ManagedElement::classDef().getProperty("Caption").findQualifier("MAXLEN"));
}

TEST(QualifierDefinitions, ParameterWithoutInIsNoInput)
{
    // The In definition defaults to true, but only present qualifiers count.
    const MethodDef& m = CIM_EnabledLogicalElement::classDef().getMethod("RequestStateChange");
    EXPECT_EQ(ParameterDef::PIOM_OUT, m.getParameter("Job").ioMode());
}

// ---- name table

TEST(NameTable, EntriesOfTheElementClasses)
{
    struct Entry {
        const char* constant;
        const char* text;
    };
    const Entry entries[] = {
        {kStrApi_CIM_ManagedElement, "CIM_ManagedElement"},
        {kStrApi_CIM_ManagedSystemElement, "CIM_ManagedSystemElement"},
        {kStrApi_CIM_LogicalElement, "CIM_LogicalElement"},
        {kStrApi_CIM_EnabledLogicalElement, "CIM_EnabledLogicalElement"},
        {kStrApi_InstanceID, "InstanceID"},
        {kStrApi_Caption, "Caption"},
        {kStrApi_Description, "Description"},
        {kStrApi_ElementName, "ElementName"},
        {kStrApi_Generation, "Generation"},
        {kStrApi_InstallDate, "InstallDate"},
        {kStrApi_Name, "Name"},
        {kStrApi_OperationalStatus, "OperationalStatus"},
        {kStrApi_StatusDescriptions, "StatusDescriptions"},
        {kStrApi_Status, "Status"},
        {kStrApi_HealthState, "HealthState"},
        {kStrApi_CommunicationStatus, "CommunicationStatus"},
        {kStrApi_DetailedStatus, "DetailedStatus"},
        {kStrApi_OperatingStatus, "OperatingStatus"},
        {kStrApi_PrimaryStatus, "PrimaryStatus"},
        {kStrApi_EnabledState, "EnabledState"},
        {kStrApi_OtherEnabledState, "OtherEnabledState"},
        {kStrApi_RequestedState, "RequestedState"},
        {kStrApi_EnabledDefault, "EnabledDefault"},
        {kStrApi_TimeOfLastStateChange, "TimeOfLastStateChange"},
        {kStrApi_AvailableRequestedStates, "AvailableRequestedStates"},
        {kStrApi_TransitioningToState, "TransitioningToState"},
        {kStrApi_RequestStateChange, "RequestStateChange"},
        {kStrApi_Job, "Job"},
        {kStrApi_TimeoutPeriod, "TimeoutPeriod"},
        {kStrApi_classDef_01_02, "classDef()"},
        {kStrApi_getClass_01_02, "getClass()"},
        {kStrApi_getGeneration_01_02, "getGeneration()"},
        {kStrApi_hasGeneration_01_02, "hasGeneration()"},
        {kStrApi_setGeneration_01_02, "setGeneration()"},
        {kStrApi_removeGeneration_01_02, "removeGeneration()"},
        {kStrApi_getOperationalStatus_01_02, "getOperationalStatus()"},
        {kStrApi_removeTransitioningToState_01_02, "removeTransitioningToState()"},
        {kStrApi_setAvailableRequestedStates_01_02, "setAvailableRequestedStates()"},
        {kStrApi_hasInstallDate_01_02, "hasInstallDate()"},
    };
    for (const Entry& e : entries)
        EXPECT_STREQ(e.text, e.constant);
    // One constant names the property and the parameter.
    const MethodDef& m = CIM_EnabledLogicalElement::classDef().getMethod("RequestStateChange");
    EXPECT_EQ(kStrApi_RequestedState, m.getParameter("RequestedState").getName());
}

// ---- CIM_ManagedElement

TEST(ManagedElement, ClassDefinition)
{
    const ClassDef& cd = CIM_ManagedElement::classDef();
    EXPECT_EQ(&cd, &CIM_ManagedElement::classDef());
    EXPECT_EQ("CIM_ManagedElement", cd.getName());
    EXPECT_STREQ("CIM_ManagedElement", CIM_ManagedElement::CLASS_NAME);
    ASSERT_NE(nullptr, cd.findSuperClass());
    EXPECT_EQ(&Instance::classDef(), cd.findSuperClass());
    EXPECT_EQ("Instance", cd.findSuperClass()->getName());
    EXPECT_TRUE(cd.isAbstract());
    EXPECT_EQ((std::vector<std::string>{"Abstract=true", "Description",
                                        "Umlpackagepath=CIM::Core::CoreElements",
                                        "Version=2.19.0"}),
              classQualifiers(cd));
    EXPECT_EQ((std::vector<std::string>{"InstanceID", "Caption", "Description", "ElementName",
                                        "Generation"}),
              namesOf(cd.getProperties(true)));
    struct Prop {
        const char* name;
        Type::TypeE type;
        std::vector<std::string> quals;
    };
    const Prop props[] = {
        {"InstanceID", Type::TYPE_STRING, {"Description"}},
        {"Caption", Type::TYPE_STRING, {"Description", "Maxlen=64"}},
        {"Description", Type::TYPE_STRING, {"Description"}},
        {"ElementName", Type::TYPE_STRING, {"Description"}},
        {"Generation", Type::TYPE_UINT64, {"Description", "Experimental=true"}},
    };
    for (const Prop& p : props) {
        SCOPED_TRACE(p.name);
        const PropertyDef& def = cd.getProperty(p.name, true);
        EXPECT_EQ(p.type, def.getType().getType());
        EXPECT_EQ(p.quals, qualifiersOf(def));
        EXPECT_FALSE(def.isKey());
        EXPECT_FALSE(def.isDynamicRead());
        EXPECT_FALSE(def.getDefaultValue().isAssigned());
    }
    mem::RcoRef<Managed> m(new Managed);
    EXPECT_EQ(&cd, &m->getClass());
}

TEST(ManagedElement, AccessorsReadAndWriteThroughTheInstance)
{
    mem::RcoRef<Managed> m(new Managed);
    EXPECT_FALSE(m->hasCaption());
    expectFailure([&] { m->getCaption(); }, notFound("Caption"));
    expectFailure([&] { m->removeCaption(); }, notFound("Caption"));

    m->setGeneration(7);
    EXPECT_EQ(7u, m->getGeneration());
    EXPECT_EQ(Type::TYPE_UINT64, m->stored("Generation").getType().getType());
    Value::uint64 g = 0;
    m->getGeneration(g);
    EXPECT_EQ(7u, g);

    // MaxLen is metadata only.
    const std::string longCaption(100, 'c');
    m->setCaption(longCaption);
    EXPECT_EQ(longCaption, m->getCaption());
    EXPECT_TRUE(m->hasCaption());
    m->removeCaption();
    EXPECT_FALSE(m->hasCaption());
    EXPECT_EQ(2, m->sets);
    EXPECT_EQ(1, m->removes);
}

TEST(ManagedElement, FailedReadLeavesTheResult)
{
    mem::RcoRef<Managed> m(new Managed);
    m->put("Caption", Value(Type::TYPE_STRING));
    std::string result = "kept";
    expectFailure([&] { m->getCaption(result); }, NO_VALUE);
    EXPECT_EQ("kept", result);
    Value arr(Type::TYPE_STRING_ARRAY);
    arr.getArray().push_back(Value("a", Type::TYPE_STRING));
    m->put("Caption", arr);
    expectFailure([&] { m->getCaption(result); }, ARRAY_VALUE);
    EXPECT_EQ("kept", result);
}

// ---- CIM_ManagedSystemElement

namespace {
struct ConstantFact {
    const char* name;
    unsigned long long value;
    unsigned long long expected;
};
const ConstantFact CONSTANTS[] = {
    {"kOperationalStatus_Unknown", CIM_ManagedSystemElement::kOperationalStatus_Unknown, 0},
    {"kOperationalStatus_Other", CIM_ManagedSystemElement::kOperationalStatus_Other, 1},
    {"kOperationalStatus_OK", CIM_ManagedSystemElement::kOperationalStatus_OK, 2},
    {"kOperationalStatus_Degraded", CIM_ManagedSystemElement::kOperationalStatus_Degraded, 3},
    {"kOperationalStatus_Stressed", CIM_ManagedSystemElement::kOperationalStatus_Stressed, 4},
    {"kOperationalStatus_Predictive_Failure", CIM_ManagedSystemElement::kOperationalStatus_Predictive_Failure, 5},
    {"kOperationalStatus_Error", CIM_ManagedSystemElement::kOperationalStatus_Error, 6},
    {"kOperationalStatus_Non_Recoverable_Error", CIM_ManagedSystemElement::kOperationalStatus_Non_Recoverable_Error, 7},
    {"kOperationalStatus_Starting", CIM_ManagedSystemElement::kOperationalStatus_Starting, 8},
    {"kOperationalStatus_Stopping", CIM_ManagedSystemElement::kOperationalStatus_Stopping, 9},
    {"kOperationalStatus_Stopped", CIM_ManagedSystemElement::kOperationalStatus_Stopped, 10},
    {"kOperationalStatus_In_Service", CIM_ManagedSystemElement::kOperationalStatus_In_Service, 11},
    {"kOperationalStatus_No_Contact", CIM_ManagedSystemElement::kOperationalStatus_No_Contact, 12},
    {"kOperationalStatus_Lost_Communication", CIM_ManagedSystemElement::kOperationalStatus_Lost_Communication, 13},
    {"kOperationalStatus_Aborted", CIM_ManagedSystemElement::kOperationalStatus_Aborted, 14},
    {"kOperationalStatus_Dormant", CIM_ManagedSystemElement::kOperationalStatus_Dormant, 15},
    {"kOperationalStatus_Supporting_Entity_in_Error", CIM_ManagedSystemElement::kOperationalStatus_Supporting_Entity_in_Error, 16},
    {"kOperationalStatus_Completed", CIM_ManagedSystemElement::kOperationalStatus_Completed, 17},
    {"kOperationalStatus_Power_Mode", CIM_ManagedSystemElement::kOperationalStatus_Power_Mode, 18},
    {"kOperationalStatus_Relocating", CIM_ManagedSystemElement::kOperationalStatus_Relocating, 19},
    {"kOperationalStatus_DMTF_Reserved", CIM_ManagedSystemElement::kOperationalStatus_DMTF_Reserved, 20},
    {"kOperationalStatus_Vendor_Reserved", CIM_ManagedSystemElement::kOperationalStatus_Vendor_Reserved, 32768},
    {"kHealthState_Unknown", CIM_ManagedSystemElement::kHealthState_Unknown, 0},
    {"kHealthState_OK", CIM_ManagedSystemElement::kHealthState_OK, 5},
    {"kHealthState_Degraded_Warning", CIM_ManagedSystemElement::kHealthState_Degraded_Warning, 10},
    {"kHealthState_Minor_failure", CIM_ManagedSystemElement::kHealthState_Minor_failure, 15},
    {"kHealthState_Major_failure", CIM_ManagedSystemElement::kHealthState_Major_failure, 20},
    {"kHealthState_Critical_failure", CIM_ManagedSystemElement::kHealthState_Critical_failure, 25},
    {"kHealthState_Non_recoverable_error", CIM_ManagedSystemElement::kHealthState_Non_recoverable_error, 30},
    {"kHealthState_DMTF_Reserved", CIM_ManagedSystemElement::kHealthState_DMTF_Reserved, 31},
    {"kHealthState_Vendor_Specific", CIM_ManagedSystemElement::kHealthState_Vendor_Specific, 32768},
    {"kCommunicationStatus_Unknown", CIM_ManagedSystemElement::kCommunicationStatus_Unknown, 0},
    {"kCommunicationStatus_Not_Available", CIM_ManagedSystemElement::kCommunicationStatus_Not_Available, 1},
    {"kCommunicationStatus_Communication_OK", CIM_ManagedSystemElement::kCommunicationStatus_Communication_OK, 2},
    {"kCommunicationStatus_Lost_Communication", CIM_ManagedSystemElement::kCommunicationStatus_Lost_Communication, 3},
    {"kCommunicationStatus_No_Contact", CIM_ManagedSystemElement::kCommunicationStatus_No_Contact, 4},
    {"kCommunicationStatus_DMTF_Reserved", CIM_ManagedSystemElement::kCommunicationStatus_DMTF_Reserved, 5},
    {"kCommunicationStatus_Vendor_Reserved", CIM_ManagedSystemElement::kCommunicationStatus_Vendor_Reserved, 32768},
    {"kDetailedStatus_Not_Available", CIM_ManagedSystemElement::kDetailedStatus_Not_Available, 0},
    {"kDetailedStatus_No_Additional_Information", CIM_ManagedSystemElement::kDetailedStatus_No_Additional_Information, 1},
    {"kDetailedStatus_Stressed", CIM_ManagedSystemElement::kDetailedStatus_Stressed, 2},
    {"kDetailedStatus_Predictive_Failure", CIM_ManagedSystemElement::kDetailedStatus_Predictive_Failure, 3},
    {"kDetailedStatus_Non_Recoverable_Error", CIM_ManagedSystemElement::kDetailedStatus_Non_Recoverable_Error, 4},
    {"kDetailedStatus_Supporting_Entity_in_Error", CIM_ManagedSystemElement::kDetailedStatus_Supporting_Entity_in_Error, 5},
    {"kDetailedStatus_DMTF_Reserved", CIM_ManagedSystemElement::kDetailedStatus_DMTF_Reserved, 6},
    {"kDetailedStatus_Vendor_Reserved", CIM_ManagedSystemElement::kDetailedStatus_Vendor_Reserved, 32768},
    {"kOperatingStatus_Unknown", CIM_ManagedSystemElement::kOperatingStatus_Unknown, 0},
    {"kOperatingStatus_Not_Available", CIM_ManagedSystemElement::kOperatingStatus_Not_Available, 1},
    {"kOperatingStatus_Servicing", CIM_ManagedSystemElement::kOperatingStatus_Servicing, 2},
    {"kOperatingStatus_Starting", CIM_ManagedSystemElement::kOperatingStatus_Starting, 3},
    {"kOperatingStatus_Stopping", CIM_ManagedSystemElement::kOperatingStatus_Stopping, 4},
    {"kOperatingStatus_Stopped", CIM_ManagedSystemElement::kOperatingStatus_Stopped, 5},
    {"kOperatingStatus_Aborted", CIM_ManagedSystemElement::kOperatingStatus_Aborted, 6},
    {"kOperatingStatus_Dormant", CIM_ManagedSystemElement::kOperatingStatus_Dormant, 7},
    {"kOperatingStatus_Completed", CIM_ManagedSystemElement::kOperatingStatus_Completed, 8},
    {"kOperatingStatus_Migrating", CIM_ManagedSystemElement::kOperatingStatus_Migrating, 9},
    {"kOperatingStatus_Emigrating", CIM_ManagedSystemElement::kOperatingStatus_Emigrating, 10},
    {"kOperatingStatus_Immigrating", CIM_ManagedSystemElement::kOperatingStatus_Immigrating, 11},
    {"kOperatingStatus_Snapshotting", CIM_ManagedSystemElement::kOperatingStatus_Snapshotting, 12},
    {"kOperatingStatus_Shutting_Down", CIM_ManagedSystemElement::kOperatingStatus_Shutting_Down, 13},
    {"kOperatingStatus_In_Test", CIM_ManagedSystemElement::kOperatingStatus_In_Test, 14},
    {"kOperatingStatus_Transitioning", CIM_ManagedSystemElement::kOperatingStatus_Transitioning, 15},
    {"kOperatingStatus_In_Service", CIM_ManagedSystemElement::kOperatingStatus_In_Service, 16},
    {"kOperatingStatus_DMTF_Reserved", CIM_ManagedSystemElement::kOperatingStatus_DMTF_Reserved, 17},
    {"kOperatingStatus_Vendor_Reserved", CIM_ManagedSystemElement::kOperatingStatus_Vendor_Reserved, 32768},
    {"kPrimaryStatus_Unknown", CIM_ManagedSystemElement::kPrimaryStatus_Unknown, 0},
    {"kPrimaryStatus_OK", CIM_ManagedSystemElement::kPrimaryStatus_OK, 1},
    {"kPrimaryStatus_Degraded", CIM_ManagedSystemElement::kPrimaryStatus_Degraded, 2},
    {"kPrimaryStatus_Error", CIM_ManagedSystemElement::kPrimaryStatus_Error, 3},
    {"kPrimaryStatus_DMTF_Reserved", CIM_ManagedSystemElement::kPrimaryStatus_DMTF_Reserved, 4},
    {"kPrimaryStatus_Vendor_Reserved", CIM_ManagedSystemElement::kPrimaryStatus_Vendor_Reserved, 32768},
    {"kEnabledState_Unknown", CIM_EnabledLogicalElement::kEnabledState_Unknown, 0},
    {"kEnabledState_Other", CIM_EnabledLogicalElement::kEnabledState_Other, 1},
    {"kEnabledState_Enabled", CIM_EnabledLogicalElement::kEnabledState_Enabled, 2},
    {"kEnabledState_Disabled", CIM_EnabledLogicalElement::kEnabledState_Disabled, 3},
    {"kEnabledState_Shutting_Down", CIM_EnabledLogicalElement::kEnabledState_Shutting_Down, 4},
    {"kEnabledState_Not_Applicable", CIM_EnabledLogicalElement::kEnabledState_Not_Applicable, 5},
    {"kEnabledState_Enabled_but_Offline", CIM_EnabledLogicalElement::kEnabledState_Enabled_but_Offline, 6},
    {"kEnabledState_In_Test", CIM_EnabledLogicalElement::kEnabledState_In_Test, 7},
    {"kEnabledState_Deferred", CIM_EnabledLogicalElement::kEnabledState_Deferred, 8},
    {"kEnabledState_Quiesce", CIM_EnabledLogicalElement::kEnabledState_Quiesce, 9},
    {"kEnabledState_Starting", CIM_EnabledLogicalElement::kEnabledState_Starting, 10},
    {"kEnabledState_DMTF_Reserved", CIM_EnabledLogicalElement::kEnabledState_DMTF_Reserved, 11},
    {"kEnabledState_Vendor_Reserved", CIM_EnabledLogicalElement::kEnabledState_Vendor_Reserved, 32768},
    {"kRequestedState_Unknown", CIM_EnabledLogicalElement::kRequestedState_Unknown, 0},
    {"kRequestedState_Enabled", CIM_EnabledLogicalElement::kRequestedState_Enabled, 2},
    {"kRequestedState_Disabled", CIM_EnabledLogicalElement::kRequestedState_Disabled, 3},
    {"kRequestedState_Shut_Down", CIM_EnabledLogicalElement::kRequestedState_Shut_Down, 4},
    {"kRequestedState_No_Change", CIM_EnabledLogicalElement::kRequestedState_No_Change, 5},
    {"kRequestedState_Offline", CIM_EnabledLogicalElement::kRequestedState_Offline, 6},
    {"kRequestedState_Test", CIM_EnabledLogicalElement::kRequestedState_Test, 7},
    {"kRequestedState_Deferred", CIM_EnabledLogicalElement::kRequestedState_Deferred, 8},
    {"kRequestedState_Quiesce", CIM_EnabledLogicalElement::kRequestedState_Quiesce, 9},
    {"kRequestedState_Reboot", CIM_EnabledLogicalElement::kRequestedState_Reboot, 10},
    {"kRequestedState_Reset", CIM_EnabledLogicalElement::kRequestedState_Reset, 11},
    {"kRequestedState_Not_Applicable", CIM_EnabledLogicalElement::kRequestedState_Not_Applicable, 12},
    {"kRequestedState_DMTF_Reserved", CIM_EnabledLogicalElement::kRequestedState_DMTF_Reserved, 13},
    {"kRequestedState_Vendor_Reserved", CIM_EnabledLogicalElement::kRequestedState_Vendor_Reserved, 32768},
    {"kEnabledDefault_Enabled", CIM_EnabledLogicalElement::kEnabledDefault_Enabled, 2},
    {"kEnabledDefault_Disabled", CIM_EnabledLogicalElement::kEnabledDefault_Disabled, 3},
    {"kEnabledDefault_Not_Applicable", CIM_EnabledLogicalElement::kEnabledDefault_Not_Applicable, 5},
    {"kEnabledDefault_Enabled_but_Offline", CIM_EnabledLogicalElement::kEnabledDefault_Enabled_but_Offline, 6},
    {"kEnabledDefault_No_Default", CIM_EnabledLogicalElement::kEnabledDefault_No_Default, 7},
    {"kEnabledDefault_Quiesce", CIM_EnabledLogicalElement::kEnabledDefault_Quiesce, 9},
    {"kEnabledDefault_DMTF_Reserved", CIM_EnabledLogicalElement::kEnabledDefault_DMTF_Reserved, 10},
    {"kEnabledDefault_Vendor_Reserved", CIM_EnabledLogicalElement::kEnabledDefault_Vendor_Reserved, 32768},
    {"kAvailableRequestedStates_Enabled", CIM_EnabledLogicalElement::kAvailableRequestedStates_Enabled, 2},
    {"kAvailableRequestedStates_Disabled", CIM_EnabledLogicalElement::kAvailableRequestedStates_Disabled, 3},
    {"kAvailableRequestedStates_Shut_Down", CIM_EnabledLogicalElement::kAvailableRequestedStates_Shut_Down, 4},
    {"kAvailableRequestedStates_Offline", CIM_EnabledLogicalElement::kAvailableRequestedStates_Offline, 6},
    {"kAvailableRequestedStates_Test", CIM_EnabledLogicalElement::kAvailableRequestedStates_Test, 7},
    {"kAvailableRequestedStates_Defer", CIM_EnabledLogicalElement::kAvailableRequestedStates_Defer, 8},
    {"kAvailableRequestedStates_Quiesce", CIM_EnabledLogicalElement::kAvailableRequestedStates_Quiesce, 9},
    {"kAvailableRequestedStates_Reboot", CIM_EnabledLogicalElement::kAvailableRequestedStates_Reboot, 10},
    {"kAvailableRequestedStates_Reset", CIM_EnabledLogicalElement::kAvailableRequestedStates_Reset, 11},
    {"kAvailableRequestedStates_DMTF_Reserved", CIM_EnabledLogicalElement::kAvailableRequestedStates_DMTF_Reserved, 12},
    {"kTransitioningToState_Unknown", CIM_EnabledLogicalElement::kTransitioningToState_Unknown, 0},
    {"kTransitioningToState_Enabled", CIM_EnabledLogicalElement::kTransitioningToState_Enabled, 2},
    {"kTransitioningToState_Disabled", CIM_EnabledLogicalElement::kTransitioningToState_Disabled, 3},
    {"kTransitioningToState_Shut_Down", CIM_EnabledLogicalElement::kTransitioningToState_Shut_Down, 4},
    {"kTransitioningToState_No_Change", CIM_EnabledLogicalElement::kTransitioningToState_No_Change, 5},
    {"kTransitioningToState_Offline", CIM_EnabledLogicalElement::kTransitioningToState_Offline, 6},
    {"kTransitioningToState_Test", CIM_EnabledLogicalElement::kTransitioningToState_Test, 7},
    {"kTransitioningToState_Defer", CIM_EnabledLogicalElement::kTransitioningToState_Defer, 8},
    {"kTransitioningToState_Quiesce", CIM_EnabledLogicalElement::kTransitioningToState_Quiesce, 9},
    {"kTransitioningToState_Reboot", CIM_EnabledLogicalElement::kTransitioningToState_Reboot, 10},
    {"kTransitioningToState_Reset", CIM_EnabledLogicalElement::kTransitioningToState_Reset, 11},
    {"kTransitioningToState_Not_Applicable", CIM_EnabledLogicalElement::kTransitioningToState_Not_Applicable, 12},
    {"kTransitioningToState_DMTF_Reserved", CIM_EnabledLogicalElement::kTransitioningToState_DMTF_Reserved, 13},
    {"kRequestStateChange_Completed_with_No_Error", CIM_EnabledLogicalElement::kRequestStateChange_Completed_with_No_Error, 0},
    {"kRequestStateChange_Not_Supported", CIM_EnabledLogicalElement::kRequestStateChange_Not_Supported, 1},
    {"kRequestStateChange_Unknown_or_Unspecified_Error", CIM_EnabledLogicalElement::kRequestStateChange_Unknown_or_Unspecified_Error, 2},
    {"kRequestStateChange_Cannot_complete_within_Timeout_Period", CIM_EnabledLogicalElement::kRequestStateChange_Cannot_complete_within_Timeout_Period, 3},
    {"kRequestStateChange_Failed", CIM_EnabledLogicalElement::kRequestStateChange_Failed, 4},
    {"kRequestStateChange_Invalid_Parameter", CIM_EnabledLogicalElement::kRequestStateChange_Invalid_Parameter, 5},
    {"kRequestStateChange_In_Use", CIM_EnabledLogicalElement::kRequestStateChange_In_Use, 6},
    {"kRequestStateChange_DMTF_Reserved", CIM_EnabledLogicalElement::kRequestStateChange_DMTF_Reserved, 7},
    {"kRequestStateChange_Method_Parameters_Checked___Job_Started", CIM_EnabledLogicalElement::kRequestStateChange_Method_Parameters_Checked___Job_Started, 4096},
    {"kRequestStateChange_Invalid_State_Transition", CIM_EnabledLogicalElement::kRequestStateChange_Invalid_State_Transition, 4097},
    {"kRequestStateChange_Use_of_Timeout_Parameter_Not_Supported", CIM_EnabledLogicalElement::kRequestStateChange_Use_of_Timeout_Parameter_Not_Supported, 4098},
    {"kRequestStateChange_Busy", CIM_EnabledLogicalElement::kRequestStateChange_Busy, 4099},
    {"kRequestStateChange_Method_Reserved", CIM_EnabledLogicalElement::kRequestStateChange_Method_Reserved, 4100},
    {"kRequestStateChange_Vendor_Specific", CIM_EnabledLogicalElement::kRequestStateChange_Vendor_Specific, 32768},
    {"kRequestStateChange_RequestedState_Enabled", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Enabled, 2},
    {"kRequestStateChange_RequestedState_Disabled", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Disabled, 3},
    {"kRequestStateChange_RequestedState_Shut_Down", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Shut_Down, 4},
    {"kRequestStateChange_RequestedState_Offline", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Offline, 6},
    {"kRequestStateChange_RequestedState_Test", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Test, 7},
    {"kRequestStateChange_RequestedState_Defer", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Defer, 8},
    {"kRequestStateChange_RequestedState_Quiesce", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Quiesce, 9},
    {"kRequestStateChange_RequestedState_Reboot", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Reboot, 10},
    {"kRequestStateChange_RequestedState_Reset", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Reset, 11},
    {"kRequestStateChange_RequestedState_DMTF_Reserved", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_DMTF_Reserved, 12},
    {"kRequestStateChange_RequestedState_Vendor_Reserved", CIM_EnabledLogicalElement::kRequestStateChange_RequestedState_Vendor_Reserved, 32768},
};
}  // namespace

TEST(ElementConstants, EveryValueMapEntry)
{
    for (const ConstantFact& c : CONSTANTS)
        EXPECT_EQ(c.expected, c.value) << c.name;
}

TEST(ManagedSystemElement, ClassDefinition)
{
    const ClassDef& cd = CIM_ManagedSystemElement::classDef();
    EXPECT_EQ("CIM_ManagedSystemElement", cd.getName());
    EXPECT_EQ(&CIM_ManagedElement::classDef(), cd.findSuperClass());
    EXPECT_EQ((std::vector<std::string>{"Abstract=true", "Description",
                                        "Umlpackagepath=CIM::Core::CoreElements",
                                        "Version=2.28.0"}),
              classQualifiers(cd));
    struct Prop {
        const char* name;
        Type::TypeE type;
        std::vector<std::string> quals;
    };
    const Prop props[] = {
        {"InstallDate", Type::TYPE_DATETIME,
         {"Description", "Mappingstrings={MIF.DMTF|ComponentID|001.5}"}},
        {"Name", Type::TYPE_STRING, {"Description", "Maxlen=1024"}},
        {"OperationalStatus", Type::TYPE_UINT16_ARRAY,
         {"Arraytype=Indexed", "Description",
          "Modelcorrespondence={CIM_ManagedSystemElement.StatusDescriptions}",
          "Valuemap={0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|..|0x8000..}",
          "Values={Unknown|Other|OK|Degraded|Stressed|Predictive Failure|Error|"
          "Non-Recoverable Error|Starting|Stopping|Stopped|In Service|No Contact|"
          "Lost Communication|Aborted|Dormant|Supporting Entity in Error|Completed|"
          "Power Mode|Relocating|DMTF Reserved|Vendor Reserved}"}},
        {"StatusDescriptions", Type::TYPE_STRING_ARRAY,
         {"Arraytype=Indexed", "Description",
          "Modelcorrespondence={CIM_ManagedSystemElement.OperationalStatus}"}},
        {"Status", Type::TYPE_STRING,
         {"Deprecated={CIM_ManagedSystemElement.OperationalStatus}", "Description", "Maxlen=10",
          "Valuemap={OK|Error|Degraded|Unknown|Pred Fail|Starting|Stopping|Service|Stressed|"
          "NonRecover|No Contact|Lost Comm|Stopped}"}},
        {"HealthState", Type::TYPE_UINT16,
         {"Description", "Valuemap={0|5|10|15|20|25|30|..|32768..65535}",
          "Values={Unknown|OK|Degraded/Warning|Minor failure|Major failure|Critical failure|"
          "Non-recoverable error|DMTF Reserved|Vendor Specific}"}},
        {"CommunicationStatus", Type::TYPE_UINT16,
         {"Description", "Valuemap={0|1|2|3|4|..|0x8000..}",
          "Values={Unknown|Not Available|Communication OK|Lost Communication|No Contact|"
          "DMTF Reserved|Vendor Reserved}"}},
        {"DetailedStatus", Type::TYPE_UINT16,
         {"Description",
          "Modelcorrespondence={CIM_EnabledLogicalElement.PrimaryStatus|"
          "CIM_ManagedSystemElement.HealthState}",
          "Valuemap={0|1|2|3|4|5|..|0x8000..}",
          "Values={Not Available|No Additional Information|Stressed|Predictive Failure|"
          "Non-Recoverable Error|Supporting Entity in Error|DMTF Reserved|Vendor Reserved}"}},
        {"OperatingStatus", Type::TYPE_UINT16,
         {"Description", "Modelcorrespondence={CIM_EnabledLogicalElement.EnabledState}",
          "Valuemap={0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|..|0x8000..}",
          "Values={Unknown|Not Available|Servicing|Starting|Stopping|Stopped|Aborted|Dormant|"
          "Completed|Migrating|Emigrating|Immigrating|Snapshotting|Shutting Down|In Test|"
          "Transitioning|In Service|DMTF Reserved|Vendor Reserved}"}},
        {"PrimaryStatus", Type::TYPE_UINT16,
         {"Description",
          "Modelcorrespondence={CIM_ManagedSystemElement.DetailedStatus|"
          "CIM_ManagedSystemElement.HealthState}",
          "Valuemap={0|1|2|3|..|0x8000..}",
          "Values={Unknown|OK|Degraded|Error|DMTF Reserved|Vendor Reserved}"}},
    };
    std::vector<std::string> names;
    for (const Prop& p : props) {
        SCOPED_TRACE(p.name);
        names.push_back(p.name);
        const PropertyDef& def = cd.getProperty(p.name, true);
        EXPECT_EQ(p.type, def.getType().getType());
        EXPECT_EQ(p.quals, qualifiersOf(def));
        EXPECT_FALSE(def.isKey());
        EXPECT_FALSE(def.isRequired());
        EXPECT_FALSE(def.getDefaultValue().isAssigned());
    }
    EXPECT_EQ(names, namesOf(cd.getProperties(true)));
    EXPECT_EQ(15u, [&] {
        unsigned n = 0;
        for (auto it = cd.getProperties(); it->hasNext(); it->next())
            ++n;
        return n;
    }());
}

TEST(ManagedSystemElement, StatusTakesOnlyItsMapStrings)
{
    mem::RcoRef<SystemElement> e(new SystemElement);
    const char* const accepted[] = {"OK",       "Error",    "Degraded",   "Unknown", "Pred Fail",
                                    "Starting", "Stopping", "Service",    "Stressed",
                                    "NonRecover", "No Contact", "Lost Comm", "Stopped"};
    for (const char* s : accepted) {
        e->setStatus(s);
        EXPECT_EQ(s, e->getStatus());
        EXPECT_EQ(Type::TYPE_STRING, e->stored("Status").getType().getType());
    }
    EXPECT_STREQ("Pred Fail", CIM_ManagedSystemElement::kStatus_Pred_Fail);
    e->setStatus("OK");
    const int sets = e->sets;
    for (const char* s : {"ok", "", "OK ", "Lost"}) {
        expectFailure([&] { e->setStatus(s); },
                      refusal("value not permissible per map qualifier(s) for Status in class "
                              "CIM_ManagedSystemElement."),
                      s);
        EXPECT_EQ("OK", e->getStatus());
    }
    EXPECT_EQ(sets, e->sets);
}

TEST(ManagedSystemElement, NumericMapsAcceptEveryValue)
{
    mem::RcoRef<SystemElement> e(new SystemElement);
    for (unsigned v = 0; v <= 65535; ++v) {
        const Value::uint16 u = static_cast<Value::uint16>(v);
        CIM_ManagedSystemElement::validateOperationalStatus(u);
        CIM_ManagedSystemElement::validateHealthState(u);
        CIM_ManagedSystemElement::validateCommunicationStatus(u);
        CIM_ManagedSystemElement::validateDetailedStatus(u);
        CIM_ManagedSystemElement::validateOperatingStatus(u);
        CIM_ManagedSystemElement::validatePrimaryStatus(u);
    }
    e->setHealthState(7);
    EXPECT_EQ(7, e->getHealthState());
    e->setHealthState(65535);
    EXPECT_EQ(65535, e->getHealthState());
    EXPECT_EQ(Type::TYPE_UINT16, e->stored("HealthState").getType().getType());
}

TEST(ManagedSystemElement, ArrayProperties)
{
    mem::RcoRef<SystemElement> e(new SystemElement);
    e->setOperationalStatus({});
    EXPECT_TRUE(e->stored("OperationalStatus").isAssigned());
    EXPECT_EQ(Type::TYPE_UINT16_ARRAY, e->stored("OperationalStatus").getType().getType());
    EXPECT_TRUE(e->getOperationalStatus().empty());

    e->setOperationalStatus({2, 40000});
    EXPECT_EQ((std::vector<Value::uint16>{2, 40000}), e->getOperationalStatus());
    std::vector<Value::uint16> into{9, 9, 9};
    e->getOperationalStatus(into);
    EXPECT_EQ((std::vector<Value::uint16>{2, 40000}), into);
    for (const Value& v : e->stored("OperationalStatus").getArray())
        EXPECT_EQ(Type::TYPE_UINT16, v.getType().getType());

    e->setStatusDescriptions({"a", "b"});
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), e->getStatusDescriptions());
    EXPECT_EQ(Type::TYPE_STRING_ARRAY, e->stored("StatusDescriptions").getType().getType());

    // A null array reads as empty and stays null.
    e->put("StatusDescriptions", Value(Type::TYPE_STRING_ARRAY));
    std::vector<std::string> list{"x"};
    e->getStatusDescriptions(list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(e->stored("StatusDescriptions").isAssigned());

}

TEST(ManagedSystemElement, NameLengthIsNotChecked)
{
    mem::RcoRef<SystemElement> e(new SystemElement);
    const std::string name(2000, 'n');
    e->setName(name);
    EXPECT_EQ(name, e->getName());
    const DateTime when(1234567, false);
    e->setInstallDate(when);
    EXPECT_EQ(when, e->getInstallDate());
    EXPECT_EQ(Type::TYPE_DATETIME, e->stored("InstallDate").getType().getType());
}

// ---- CIM_LogicalElement

TEST(LogicalElement, ClassDefinition)
{
    const ClassDef& cd = CIM_LogicalElement::classDef();
    EXPECT_EQ("CIM_LogicalElement", cd.getName());
    EXPECT_EQ(&CIM_ManagedSystemElement::classDef(), cd.findSuperClass());
    EXPECT_EQ((std::vector<std::string>{"Abstract=true", "Description",
                                        "Umlpackagepath=CIM::Core::CoreElements",
                                        "Version=2.6.0"}),
              classQualifiers(cd));
    EXPECT_FALSE(cd.getProperties(true)->hasNext());
    EXPECT_FALSE(cd.getMethods(true)->hasNext());
    EXPECT_TRUE(cd.hasProperty("OperationalStatus"));
    EXPECT_TRUE(cd.hasProperty("Caption"));
}

// ---- CIM_EnabledLogicalElement

TEST(EnabledLogicalElement, ClassDefinition)
{
    const ClassDef& cd = CIM_EnabledLogicalElement::classDef();
    EXPECT_EQ(&cd, &CIM_EnabledLogicalElement::classDef());
    EXPECT_EQ("CIM_EnabledLogicalElement", cd.getName());
    EXPECT_EQ(&CIM_LogicalElement::classDef(), cd.findSuperClass());
    EXPECT_EQ((std::vector<std::string>{"Abstract=true", "Description",
                                        "Umlpackagepath=CIM::Core::CoreElements",
                                        "Version=2.22.0"}),
              classQualifiers(cd));
    struct Prop {
        const char* name;
        Type::TypeE type;
        int dflt;  // -1: none
        std::vector<std::string> quals;
    };
    const std::string requested =
        "Valuemap={0|2|3|4|5|6|7|8|9|10|11|12|..|32768..65535}";
    const Prop props[] = {
        {"EnabledState", Type::TYPE_UINT16, 5,
         {"Description", "Modelcorrespondence={CIM_EnabledLogicalElement.OtherEnabledState}",
          "Valuemap={0|1|2|3|4|5|6|7|8|9|10|11..32767|32768..65535}",
          "Values={Unknown|Other|Enabled|Disabled|Shutting Down|Not Applicable|"
          "Enabled but Offline|In Test|Deferred|Quiesce|Starting|DMTF Reserved|"
          "Vendor Reserved}"}},
        {"OtherEnabledState", Type::TYPE_STRING, -1,
         {"Description", "Modelcorrespondence={CIM_EnabledLogicalElement.EnabledState}"}},
        {"RequestedState", Type::TYPE_UINT16, 12,
         {"Description", "Modelcorrespondence={CIM_EnabledLogicalElement.EnabledState}",
          requested,
          "Values={Unknown|Enabled|Disabled|Shut Down|No Change|Offline|Test|Deferred|Quiesce|"
          "Reboot|Reset|Not Applicable|DMTF Reserved|Vendor Reserved}"}},
        {"EnabledDefault", Type::TYPE_UINT16, 2,
         {"Description", "Valuemap={2|3|5|6|7|9|..|32768..65535}",
          "Values={Enabled|Disabled|Not Applicable|Enabled but Offline|No Default|Quiesce|"
          "DMTF Reserved|Vendor Reserved}",
          "Write=true"}},
        {"TimeOfLastStateChange", Type::TYPE_DATETIME, -1, {"Description"}},
        {"AvailableRequestedStates", Type::TYPE_UINT16_ARRAY, -1,
         {"Description",
          "Modelcorrespondence={CIM_EnabledLogicalElement.RequestStateChange|"
          "CIM_EnabledLogicalElementCapabilities.RequestedStatesSupported}",
          "Valuemap={2|3|4|6|7|8|9|10|11|..}",
          "Values={Enabled|Disabled|Shut Down|Offline|Test|Defer|Quiesce|Reboot|Reset|"
          "DMTF Reserved}"}},
        {"TransitioningToState", Type::TYPE_UINT16, 12,
         {"Description",
          "Modelcorrespondence={CIM_EnabledLogicalElement.RequestStateChange|"
          "CIM_EnabledLogicalElement.RequestedState|CIM_EnabledLogicalElement.EnabledState}",
          "Valuemap={0|2|3|4|5|6|7|8|9|10|11|12|..}",
          "Values={Unknown|Enabled|Disabled|Shut Down|No Change|Offline|Test|Defer|Quiesce|"
          "Reboot|Reset|Not Applicable|DMTF Reserved}"}},
    };
    std::vector<std::string> names;
    for (const Prop& p : props) {
        SCOPED_TRACE(p.name);
        names.push_back(p.name);
        const PropertyDef& def = cd.getProperty(p.name, true);
        EXPECT_EQ(p.type, def.getType().getType());
        EXPECT_EQ(p.quals, qualifiersOf(def));
        if (p.dflt < 0) {
            EXPECT_FALSE(def.getDefaultValue().isAssigned());
        } else {
            EXPECT_EQ(Type::TYPE_UINT16, def.getDefaultValue().getType().getType());
            EXPECT_EQ(p.dflt, def.getDefaultValue().getUint16());
        }
    }
    EXPECT_EQ(names, namesOf(cd.getProperties(true)));

    const MethodDef& m = cd.getMethod("RequestStateChange", true);
    EXPECT_EQ(Type::TYPE_UINT32, m.getType().getType());
    EXPECT_EQ((std::vector<std::string>{
                  "Description", "Modelcorrespondence={CIM_EnabledLogicalElement.RequestedState}",
                  "Valuemap={0|1|2|3|4|5|6|..|4096|4097|4098|4099|4100..32767|32768..65535}",
                  "Values={Completed with No Error|Not Supported|Unknown or Unspecified Error|"
                  "Cannot complete within Timeout Period|Failed|Invalid Parameter|In Use|"
                  "DMTF Reserved|Method Parameters Checked - Job Started|"
                  "Invalid State Transition|Use of Timeout Parameter Not Supported|Busy|"
                  "Method Reserved|Vendor Specific}"}),
              qualifiersOf(m));
    // Listed from the last built.
    std::vector<std::string> listed;
    for (auto it = m.getParameters(); it->hasNext();)
        listed.push_back(it->next().getName());
    EXPECT_EQ((std::vector<std::string>{"TimeoutPeriod", "Job", "RequestedState"}), listed);
    const ParameterDef& state = m.getParameter("RequestedState");
    EXPECT_EQ(Type::TYPE_UINT16, state.getType().getType());
    EXPECT_EQ(ParameterDef::PIOM_IN, state.ioMode());
    EXPECT_EQ((std::vector<std::string>{
                  "Description", "In=true",
                  "Modelcorrespondence={CIM_EnabledLogicalElement.RequestedState}",
                  "Valuemap={2|3|4|6|7|8|9|10|11|..|32768..65535}",
                  "Values={Enabled|Disabled|Shut Down|Offline|Test|Defer|Quiesce|Reboot|Reset|"
                  "DMTF Reserved|Vendor Reserved}"}),
              qualifiersOf(state));
    const ParameterDef& job = m.getParameter("Job");
    EXPECT_EQ(Type::TYPE_REFERENCE, job.getType().getType());
    EXPECT_EQ(&CIM_ConcreteJob::classDef(), job.getReferenceClassDef());
    EXPECT_EQ((std::vector<std::string>{"Description", "In=false", "Out=true"}),
              qualifiersOf(job));
    const ParameterDef& timeout = m.getParameter("TimeoutPeriod");
    EXPECT_EQ(Type::TYPE_DATETIME, timeout.getType().getType());
    EXPECT_EQ(ParameterDef::PIOM_IN, timeout.ioMode());
    EXPECT_FALSE(job.isRequired() || state.isRequired() || timeout.isRequired());
}

TEST(EnabledLogicalElement, ParameterSetsAgainstTheMethod)
{
    const MethodDef& m = CIM_EnabledLogicalElement::classDef().getMethod("RequestStateChange");
    ParameterSet input;
    input.add(Parameter(m.getParameter("RequestedState"), Value(Value::uint16(2),
                                                                Type::TYPE_UINT16)));
    input.add(Parameter(m.getParameter("TimeoutPeriod"),
                        Value(DateTime(5000000, true), Type::TYPE_DATETIME)));
    EXPECT_TRUE(m.isLegal(input, false, false));
    EXPECT_TRUE(m.isLegal(ParameterSet(), false, false));
    EXPECT_TRUE(m.isLegal(ParameterSet(), true, false));
    ParameterSet output;
    output.add(Parameter(m.getParameter("Job"), Value(Type::TYPE_REFERENCE)));
    EXPECT_TRUE(m.isLegal(output, true, false));
    const meta::ParameterDef extra("Extra", Type::TYPE_UINT16, nullptr, nullptr, nullptr);
    input.add(Parameter(extra, Value(Value::uint16(1), Type::TYPE_UINT16)));
    EXPECT_FALSE(m.isLegal(input, false, false));
}

TEST(EnabledLogicalElement, EveryValueIsStored)
{
    mem::RcoRef<Element> e(new Element);
    for (Value::uint16 v : {11, 32767, 32768, 65535}) {
        e->setEnabledState(v);
        EXPECT_EQ(v, e->getEnabledState());
    }
    e->setRequestedState(1);
    EXPECT_EQ(1, e->getRequestedState());
    e->setRequestedState(13);
    EXPECT_EQ(13, e->getRequestedState());
    e->setTransitioningToState(100);
    EXPECT_EQ(100, e->getTransitioningToState());
    for (unsigned v = 0; v <= 65535; ++v) {
        const Value::uint16 u = static_cast<Value::uint16>(v);
        CIM_EnabledLogicalElement::validateEnabledState(u);
        CIM_EnabledLogicalElement::validateRequestedState(u);
        CIM_EnabledLogicalElement::validateEnabledDefault(u);
        CIM_EnabledLogicalElement::validateAvailableRequestedStates(u);
        CIM_EnabledLogicalElement::validateTransitioningToState(u);
        CIM_EnabledLogicalElement::validateRequestStateChange_RequestedState(u);
        CIM_EnabledLogicalElement::validateRequestStateChange(v * 65537u);
    }
    CIM_EnabledLogicalElement::validateRequestStateChange(0xFFFFFFFFu);

    e->setAvailableRequestedStates({});
    EXPECT_TRUE(e->stored("AvailableRequestedStates").isAssigned());
    EXPECT_EQ(Type::TYPE_UINT16_ARRAY, e->stored("AvailableRequestedStates").getType().getType());
    e->setAvailableRequestedStates({11, 2, 3});
    std::vector<Value::uint16> into{1, 1, 1, 1};
    e->getAvailableRequestedStates(into);
    EXPECT_EQ((std::vector<Value::uint16>{11, 2, 3}), into);

    const DateTime when(99, false);
    e->setTimeOfLastStateChange(when);
    EXPECT_EQ(when, e->getTimeOfLastStateChange());
    e->setOtherEnabledState("resting");
    EXPECT_EQ("resting", e->getOtherEnabledState());
    e->setEnabledDefault(CIM_EnabledLogicalElement::kEnabledDefault_Quiesce);
    EXPECT_EQ(9, e->getEnabledDefault());
}

TEST(EnabledLogicalElement, TypedMethodTakesOptionalValues)
{
    mem::RcoRef<Element> e(new Element);
    OptionalValue<mem::RcoRef<CIM_ConcreteJob> > job;
    EXPECT_EQ(CIM_EnabledLogicalElement::kRequestStateChange_Busy,
              e->RequestStateChange(Value::uint16(3), job, OptionalValue<DateTime>()));
    EXPECT_EQ(3, e->seenRequested);
    EXPECT_FALSE(e->seenTimeout);
    EXPECT_TRUE(job.hasValue());
    expectFailure(
        [&] {
            e->RequestStateChange(OptionalValue<Value::uint16>(), job, OptionalValue<DateTime>());
        },
        {true, 0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0,
         "Attempt to access non-existent optional value."});
    // By name the default instance refuses.
    ParameterSet params;
    expectFailure([&] { e->invokeMethod("RequestStateChange", params); },
                  {false, 0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_OPERATION_NOT_FOUND, 0,
                   "Method \"RequestStateChange\" not found."});
}

// ---- typed iterator and casts

namespace {

// Counts its own destruction, so tests see who deleted it.
class WatchedIterator : public meta::InstanceVectorIterator {
public:
    explicit WatchedIterator(bool& gone) : gone(gone) {}
    ~WatchedIterator() override { gone = true; }

private:
    bool& gone;
};

}  // namespace

TEST(TypedIterator, EmptyEnumeration)
{
    SessionRef session(new ListSession({}));
    const PropertySet constraints;
    CIM_LogicalElementIteratorRef it = CIM_LogicalElement::getInstances(session, constraints);
    const ListSession& s = static_cast<const ListSession&>(*session);
    EXPECT_EQ(&CIM_LogicalElement::classDef(), s.askedClass);
    EXPECT_EQ(&constraints, s.askedConstraints);
    EXPECT_FALSE(it->hasNext());
    expectFailure([&] { it->next(); },
                  {true, 0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0,
                   "Attempt to iterate beyond end of collection."});
}

TEST(TypedIterator, ForeignInstanceRaisesAndTheNextGoesOn)
{
    mem::RcoRef<Element> first(new Element);
    mem::RcoRef<SystemElement> foreign(new SystemElement);
    mem::RcoRef<Element> last(new Element);
    SessionRef session(new ListSession({first, foreign, InstanceRef(), last}));
    CIM_LogicalElementIteratorRef it = CIM_LogicalElement::getInstances(session, PropertySet());
    ASSERT_TRUE(it->hasNext());
    mem::RcoRef<CIM_LogicalElement> got = it->next();
    EXPECT_EQ(static_cast<CIM_LogicalElement*>(first.get()), got.get());
    const uint32_t foreignCount = foreign->refCount(false);
    EXPECT_THROW(it->next(), std::bad_cast);
    EXPECT_EQ(foreignCount, foreign->refCount(false));
    EXPECT_FALSE(it->next());  // an empty reference passes as one
    got = it->next();
    EXPECT_EQ(static_cast<CIM_LogicalElement*>(last.get()), got.get());
    EXPECT_FALSE(it->hasNext());
}

TEST(TypedIterator, BaseViewOverDerivedObject)
{
    mem::RcoRef<Element> e(new Element);
    SessionRef session(new ListSession({e}));
    CIM_ManagedElementIteratorRef it = CIM_ManagedElement::getInstances(session, PropertySet());
    mem::RcoRef<CIM_ManagedElement> got = it->next();
    EXPECT_EQ(static_cast<CIM_ManagedElement*>(e.get()), got.get());
    EXPECT_EQ(&CIM_EnabledLogicalElement::classDef(), &got->getClass());
}

TEST(TypedIterator, DroppingTheOwnerReleasesTheWrappedIterator)
{
    bool gone = false;
    mem::RcoRef<Element> e(new Element);
    {
        auto* inner = new WatchedIterator(gone);
        inner->getVector().push_back(e);
        inner->getVector().push_back(e);
        CIM_LogicalElementIteratorRef it(new TypedIteratorImpl<mem::RcoRef<CIM_LogicalElement> >(
            CI_AutoPtr_U<InstanceIterator>(inner)));
        it->next();
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(1u, e->refCount(false));
}

TEST(TypedReferenceCast, AssignAndCast)
{
    mem::RcoRef<Element> e(new Element);
    const InstanceRef asInstance(e);
    mem::RcoRef<CIM_LogicalElement> target = mem::RcoRef<CIM_LogicalElement>::cast(asInstance);
    EXPECT_EQ(static_cast<CIM_LogicalElement*>(e.get()), target.get());
    const uint32_t count = e->refCount(false);
    target.assign(asInstance);
    EXPECT_EQ(count, e->refCount(false));

    mem::RcoRef<SystemElement> other(new SystemElement);
    const InstanceRef foreign(other);
    EXPECT_THROW(target.assign(foreign), std::bad_cast);
    EXPECT_EQ(static_cast<CIM_LogicalElement*>(e.get()), target.get());
    EXPECT_THROW(mem::RcoRef<CIM_LogicalElement>::cast(foreign), std::bad_cast);
    EXPECT_EQ(1u, other->refCount(false) - 1u);

    target.assign(InstanceRef());
    EXPECT_FALSE(target);
    EXPECT_EQ(count - 1, e->refCount(false));
    EXPECT_FALSE(mem::RcoRef<CIM_LogicalElement>::cast(InstanceRef()));
}
