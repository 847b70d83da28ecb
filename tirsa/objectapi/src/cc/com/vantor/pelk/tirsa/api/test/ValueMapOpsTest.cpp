// Reading the ValueMap and Values qualifiers of member definitions.
#include "com/vantor/pelk/tirsa/cim/qualifier/ValueMapOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MetaTestSupport.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

using namespace com::vantor::pelk::tirsa::api;
using metatest::strings;
using com::vantor::pelk::tirsa::cim::qualifier::ValueMapOps;
using metatest::expectFailure;
using metatest::LOGIC;

namespace com::vantor::pelk::tirsa::cim::qualifier {
// Reaches the private lookup of a mapped entry.
struct ValueMapOpsAccess {
    static std::string mapped(const api::MetaDef& def, const std::string& name)
    {
        return ValueMapOps::getMappedValueString(def, name);
    }
};
}  // namespace com::vantor::pelk::tirsa::cim::qualifier

using com::vantor::pelk::tirsa::cim::qualifier::ValueMapOpsAccess;

namespace {

const meta::QualifierDef valuesDef("Values", Type::TYPE_STRING_ARRAY, 0, nullptr, 0);
const meta::QualifierDef valueMapDef("ValueMap", Type::TYPE_STRING_ARRAY, 0, nullptr, 0);

// A property, a method and a parameter carrying the same two qualifiers.
struct Annotated {
    Annotated(std::vector<std::string> names, std::vector<std::string> map)
        : valueMap(valueMapDef, strings(map)),
          values(valuesDef, strings(names), &valueMap),
          property("P", Type::TYPE_UINT16, &this->values, nullptr, nullptr, Value()),
          method("M", Type::TYPE_UINT16, &this->values, nullptr, nullptr),
          parameter("A", Type::TYPE_UINT16, &this->values, nullptr)
    {
    }
    std::vector<const MetaDef*> all() const { return {&property, &method, &parameter}; }

    meta::Qualifier valueMap;
    meta::Qualifier values;
    meta::PropertyDef property;
    meta::MethodDef method;
    meta::ParameterDef parameter;
};

metatest::Failure notFound(const std::string& name)
{
    return {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
            "Entry name " + name + " not found in Values array."};
}

}  // namespace

TEST(ValueMapOpsTest, NamesAndMappedEntries)
{
    const Annotated status({"Unknown", "OK", "OK"}, {"0", "2", "5"});
    for (const MetaDef* def : status.all()) {
        SCOPED_TRACE(def->getName());
        EXPECT_EQ((Value::StringVector{"Unknown", "OK", "OK"}), ValueMapOps::getValuesNames(*def));
        EXPECT_EQ("0", ValueMapOpsAccess::mapped(*def, "Unknown"));
        // The first of two equal names.
        EXPECT_EQ("2", ValueMapOpsAccess::mapped(*def, "OK"));
        expectFailure([&] { ValueMapOpsAccess::mapped(*def, "ok"); }, notFound("ok"));
    }
}

TEST(ValueMapOpsTest, EmptyAndUnequalArrays)
{
    const Annotated empty({}, {});
    EXPECT_TRUE(ValueMapOps::getValuesNames(empty.property).empty());
    expectFailure([&] { ValueMapOpsAccess::mapped(empty.property, "OK"); }, notFound("OK"));

    const Annotated unequal({"Unknown", "OK"}, {"0"});
    EXPECT_EQ(2u, ValueMapOps::getValuesNames(unequal.parameter).size());
    expectFailure([&] { ValueMapOpsAccess::mapped(unequal.parameter, "OK"); },
                  {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Values has 2 entries but ValueMap has 1 entries."});
}

TEST(ValueMapOpsTest, MissingQualifiersAndOtherDefinitions)
{
    const meta::Qualifier values(valuesDef, strings({"OK"}));
    const meta::PropertyDef valuesOnly("V", Type::TYPE_UINT16, &values, nullptr, nullptr, Value());
    EXPECT_EQ((Value::StringVector{"OK"}), ValueMapOps::getValuesNames(valuesOnly));
    expectFailure([&] { ValueMapOpsAccess::mapped(valuesOnly, "OK"); },
                  {metatest::PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                   "Qualifier \"ValueMap\" not found."});

    // A qualifier definition is none of the three kinds.
    expectFailure([&] { ValueMapOps::getValuesNames(valuesDef); },
                  {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                   "MetaDef is not one of PropertyDef, MethodDef, or ParameterDef."});

    const meta::QualifierDef scalarDef("Values", Type::TYPE_STRING, 0, nullptr, 0);
    const meta::Qualifier scalar(scalarDef, Value("OK", Type::TYPE_STRING));
    const meta::PropertyDef notArray("S", Type::TYPE_UINT16, &scalar, nullptr, nullptr, Value());
    expectFailure([&] { ValueMapOps::getValuesNames(notArray); },
                  {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0,
                   "Instance does not contain an array value."});
}
