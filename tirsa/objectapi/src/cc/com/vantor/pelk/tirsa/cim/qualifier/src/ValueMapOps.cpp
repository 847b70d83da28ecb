#include "com/vantor/pelk/tirsa/cim/qualifier/ValueMapOps.h"

#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"

namespace com::vantor::pelk::tirsa::cim::qualifier {

using api::Type;
using api::Value;

const char* const ValueMapOps::CLASS_NAME = "ValueMapOps";

namespace {

const char* const VALUES = "Values";
const char* const VALUE_MAP = "ValueMap";

[[noreturn]] void throwFailure(api::ErrorFamily family, const std::string& text)
{
    throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, family, 0, 0, text);
}

}  // namespace

Value::StringVector ValueMapOps::getValuesNames(const api::MetaDef& def)
{
    const Value::ValueArray& names = getValuesQualifier(def).getValue().getArray();
    Value::StringVector result;
    result.reserve(names.size());
    for (const Value& name : names)
        result.push_back(name.getString());
    return result;
}

Type::String ValueMapOps::getMappedValueString(const api::MetaDef& def,
                                               const Type::String& valuesName)
{
    const Value::ValueArray& names = getValuesQualifier(def).getValue().getArray();
    const Value::ValueArray& mapped = getValueMapQualifier(def).getValue().getArray();
    if (names.size() != mapped.size())
        throwFailure(api::ERROR_FAMILY_INVALID_PARAMETER,
                     "Values has " + std::to_string(names.size()) + " entries but ValueMap has " +
                         std::to_string(mapped.size()) + " entries.");
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].getString() == valuesName)
            return mapped[i].getString();
    }
    throwFailure(api::ERROR_FAMILY_NOT_FOUND,
                 "Entry name " + valuesName + " not found in Values array.");
}

const api::Qualifier& ValueMapOps::getQualifier(const api::MetaDef& def,
                                                const Type::String& qualName)
{
    if (const auto* property = dynamic_cast<const api::PropertyDef*>(&def))
        return property->getQualifier(qualName);
    if (const auto* method = dynamic_cast<const api::MethodDef*>(&def))
        return method->getQualifier(qualName);
    if (const auto* parameter = dynamic_cast<const api::ParameterDef*>(&def))
        return parameter->getQualifier(qualName);
    throwFailure(api::ERROR_FAMILY_NOT_FOUND,
                 "MetaDef is not one of PropertyDef, MethodDef, or ParameterDef.");
}

const api::Qualifier& ValueMapOps::getValueMapQualifier(const api::MetaDef& def)
{
    return getQualifier(def, VALUE_MAP);
}

const api::Qualifier& ValueMapOps::getValuesQualifier(const api::MetaDef& def)
{
    return getQualifier(def, VALUES);
}

}  // namespace com::vantor::pelk::tirsa::cim::qualifier
