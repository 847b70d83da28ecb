#include "com/vantor/pelk/tirsa/api/Qualifier.h"

#include "com/vantor/pelk/bexl/mem/MemErrors.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/QualifierDef.h"

namespace com::vantor::pelk::tirsa::api {

const char* const Qualifier::CLASS_NAME = "Qualifier";

namespace {

Type::String typeText(Type::TypeE type, bool array)
{
    Type::String text(Type::typeName(type));
    if (array)
        text.append("[]");
    return text;
}

// "Attempt to initialize Qualifier 'N' of type T"
Type::String messageHead(const QualifierDef& def)
{
    Type::String text("Attempt to initialize Qualifier '");
    text.append(def.getName()).append("' of type ");
    text.append(typeText(def.getType().getType(), def.isTypeArray()));
    return text;
}

}  // namespace

Qualifier::Qualifier(const QualifierDef& qualDef, const Value& value)
    : def(&qualDef), val(checkedValue(qualDef, value))
{
}

const Value& Qualifier::checkedValue(const QualifierDef& qualDef, const Value& value)
{
    bexl::sys::StackTrack marker("Qualifier()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const Type::TypeE defType = qualDef.getType().getType();
    const bool defArray = qualDef.isTypeArray();
    if (value.isAssigned()) {
        if (value.getType() != defType || value.isArray() != defArray) {
            Type::String text = messageHead(qualDef);
            text.append(" with a value of type ");
            text.append(typeText(value.getType().getType(), value.isArray())).append(".");
            throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, 0, text);
        }
        if (!qualDef.isLegal(value)) {
            Type::String text = messageHead(qualDef);
            text.append(" with illegal value '").append(value.toString()).append("'.");
            throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, 0, text);
        }
        return value;
    }
    if (defType == Type::TYPE_BOOLEAN && !defArray) {
        // A boolean qualifier named without a value means true.
        static const Value shared_true(true, Type::TYPE_BOOLEAN);
        return shared_true;
    }
    return qualDef.getDefault();
}

const Type::String& Qualifier::getName() const
{
    if (def == nullptr)
        bexl::mem::throwNullDerefException();
    return def->getName();
}

}  // namespace com::vantor::pelk::tirsa::api
