#include "com/vantor/pelk/tirsa/api/Property.h"

#include "com/vantor/pelk/bexl/mem/MemErrors.h"
#include "com/vantor/pelk/tirsa/api/FoundProperty.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"

namespace com::vantor::pelk::tirsa::api {

namespace {

// "name TYPE text"
Type::String memberText(const Type::String& name, const Value& value)
{
    Type::String text(name);
    text.append(1, ' ').append(value.getType().toString()).append(1, ' ');
    text.append(value.toString());
    return text;
}

template <class Def>
const Def& boundDefinition(const Def* def)
{
    if (def == nullptr)
        bexl::mem::throwNullDerefException();
    return *def;
}

}  // namespace

const Property& FoundProperty::bound() const
{
    if (property == nullptr)
        bexl::mem::throwNullDerefException();
    return *property;
}

const PropertyDef& Property::getDefinition() const
{
    return boundDefinition(def);
}

const Type::String& Property::getName() const
{
    return boundDefinition(def).getName();
}

bool Property::isKey() const
{
    return boundDefinition(def).isKey();
}

Type::String Property::toString() const
{
    return memberText(getName(), val);
}

const ParameterDef& Parameter::getDefinition() const
{
    return boundDefinition(def);
}

const Type::String& Parameter::getName() const
{
    return boundDefinition(def).getName();
}

Type::String Parameter::toString() const
{
    return memberText(getName(), val);
}

}  // namespace com::vantor::pelk::tirsa::api
