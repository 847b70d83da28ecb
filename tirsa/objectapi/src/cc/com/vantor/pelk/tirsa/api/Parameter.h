// com::vantor::pelk::tirsa::api::Parameter: one method argument bound to its
// parameter definition, held like a Property: the definition is borrowed,
// the value copied and not compared with the definition's type.
#ifndef COM_VANTOR_PELK_TIRSA_API_PARAMETER_H
#define COM_VANTOR_PELK_TIRSA_API_PARAMETER_H

#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {

class ParameterDef;

class Parameter {
public:
    Parameter() : def(nullptr) {}
    Parameter(const Parameter& other) = default;
    Parameter(const ParameterDef& definition, const Value& value) : def(&definition), val(value) {}
    Parameter& operator=(const Parameter& other) = default;
    Parameter& operator=(const Value& value)
    {
        val = value;
        return *this;
    }

    // The null-reference error for a default-constructed parameter.
    const ParameterDef& getDefinition() const;
    const Type::String& getName() const;
    const Value& getValue() const { return val; }
    Value& getValue() { return val; }
    Type::String toString() const;

private:
    const ParameterDef* def;
    Value val;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
