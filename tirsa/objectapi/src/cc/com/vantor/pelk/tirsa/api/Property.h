// com::vantor::pelk::tirsa::api::Property: one value bound to its property
// definition. The definition is borrowed and must outlive the property; the
// value is held by copy and is not compared with the definition's type.
// A default-constructed property has no definition: asking for its name,
// key flag or definition throws the foundation's null-reference error.
#ifndef COM_VANTOR_PELK_TIRSA_API_PROPERTY_H
#define COM_VANTOR_PELK_TIRSA_API_PROPERTY_H

#include "com/vantor/pelk/tirsa/api/LifetimeBound.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {

class PropertyDef;

class Property {
public:
    Property() : def(nullptr) {}
    Property(const Property& other) = default;
    Property(const PropertyDef& definition, const Value& value) : def(&definition), val(value) {}
    Property& operator=(const Property& other) = default;
    // Replaces the value; the definition stays.
    Property& operator=(const Value& value)
    {
        val = value;
        return *this;
    }

    const PropertyDef& getDefinition() const;
    const Type::String& getName() const;
    const Value& getValue() const TIRSA_LIFETIMEBOUND { return val; }
    Value& getValue() TIRSA_LIFETIMEBOUND { return val; }
    bool isKey() const;
    // name, the value's type and the value's text, joined by single blanks.
    Type::String toString() const;

private:
    const PropertyDef* def;
    Value val;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
