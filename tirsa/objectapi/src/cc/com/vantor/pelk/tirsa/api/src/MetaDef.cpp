#include "com/vantor/pelk/tirsa/api/MetaDef.h"

#include <string>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/QualifierDef.h"

namespace com::vantor::pelk::tirsa::api {

const char* const MetaDef::CLASS_NAME = "MetaDef";
const char* const PropertyDef::CLASS_NAME = "PropertyDef";
const char* const MethodDef::CLASS_NAME = "MethodDef";
const char* const ParameterDef::CLASS_NAME = "ParameterDef";

MetaDef::~MetaDef() = default;

const ClassDef* MetaDef::getReferenceClassDef() const
{
    const Type::TypeE base = getType().getBase();
    if (base == Type::TYPE_REFERENCE)
        return nullptr;
    bexl::sys::StackTrack marker("getReferenceClassDef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, 0,
                         "Attempt to convert a value to an incompatible type: " +
                             std::to_string(static_cast<unsigned>(base)) + " ==> " +
                             std::to_string(static_cast<unsigned>(Type::TYPE_REFERENCE)) + ".");
}

bool QualifierDef::equals(const QualifierDef& other) const
{
    return this == &other;
}

bool PropertyDef::equals(const PropertyDef& other) const
{
    return this == &other;
}

bool MethodDef::equals(const MethodDef& other) const
{
    return this == &other;
}

bool ParameterDef::equals(const ParameterDef& other) const
{
    return this == &other;
}

}  // namespace com::vantor::pelk::tirsa::api
