#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/meta/MetaNames.h"

namespace com::vantor::pelk::tirsa::api::meta {

const char* const QualifierDef::CLASS_NAME = "QualifierDef";

QualifierDef::QualifierDef(const Type::String& instName, Type::TypeE instType,
                           uint32_t instFlags, const Value* instValues, uint32_t numValues)
    : defName(instName),
      defType(storedType(instType, instFlags)),
      defFlags(storedFlags(instType, instFlags)),
      defVals(storedValues(instName, defType.getType(), defFlags, instValues, numValues))
{
    // The range starts past a default unless the default opens the range.
    auto first = defVals.cbegin();
    if ((defFlags & VALUE_DEFAULT) != 0 && (defFlags & VALUE_RANGE) == 0)
        ++first;
    auto last = (defFlags & (VALUE_RANGE | VALUE_SET)) != 0 ? defVals.cend() : first;
    defRange = ConstValueRange(first, last);
}

QualifierDef::~QualifierDef() = default;

Type::TypeE QualifierDef::storedType(Type::TypeE instType, uint32_t instFlags)
{
    return (instFlags & TYPE_IS_ARRAY) != 0 ? Type::arrayType(instType) : instType;
}

uint32_t QualifierDef::storedFlags(Type::TypeE instType, uint32_t instFlags)
{
    return Type::isArray(instType) ? instFlags | TYPE_IS_ARRAY : instFlags;
}

Value::ValueArray QualifierDef::storedValues(const Type::String& instName, Type::TypeE type,
                                             uint32_t flags, const Value* instValues,
                                             uint32_t numValues)
{
    bexl::sys::StackTrack marker("QualifierDef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const char* fault = nullptr;
    if ((flags & VALUE_RANGE) != 0 && (flags & VALUE_SET) != 0)
        fault = "Cannot set both VALUE_RANGE and VALUE_SET flags.";
    else if ((flags & (VALUE_DEFAULT | VALUE_RANGE | VALUE_SET)) != 0 &&
             (numValues == 0 || instValues == nullptr))
        fault = "Insufficient specified values to satisfy the set VALUE_DEFAULT, VALUE_RANGE "
                "and VALUE_SET flags.";
    if (fault != nullptr) {
        Type::String text("Error initializing ");
        text.append(CLASS_NAME).append(" '").append(instName).append("' of type ");
        text.append(Type(type).toString()).append(": ").append(fault);
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0, text);
    }
    if (numValues == 0)
        return Value::ValueArray(1, Value(type));
    return Value::ValueArray(instValues, instValues + numValues);
}

const api::ClassDef* QualifierDef::getReferenceClassDef() const
{
    bexl::sys::StackTrack marker("getReferenceClassDef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throw Exception(0, ERROR_CLASS_UNSUPPORTED_OPERATION, ERROR_FAMILY_NOT_SUPPORTED,
                    ERROR_FLAG_FATAL, 0,
                    "Illegal attempt to call getReferenceClassDef() for QualifierDef.");
}

bool QualifierDef::isLegal(const Value&) const
{
    bexl::sys::StackTrack marker("isLegal()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return true;
}

}  // namespace com::vantor::pelk::tirsa::api::meta
