// com::vantor::pelk::tirsa::api::Qualifier: one use of a qualifier
// definition with a value, checked against the definition when it is made.
// Immutable; the definition is borrowed and must outlive the qualifier.
#ifndef COM_VANTOR_PELK_TIRSA_API_QUALIFIER_H
#define COM_VANTOR_PELK_TIRSA_API_QUALIFIER_H

#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {

class QualifierDef;

class Qualifier {
public:
    static const char* const CLASS_NAME;  // "Qualifier"

    // No definition: getName throws the foundation's null-reference error.
    Qualifier() : def(nullptr) {}
    Qualifier(const Qualifier& other) = default;
    // An assigned value must have the definition's type and pass its
    // isLegal (LogicException, type mismatch). Without a value a scalar
    // boolean qualifier holds true, any other the definition's default.
    Qualifier(const QualifierDef& qualDef, const Value& value);

    const Type::String& getName() const;
    const Value& getValue() const { return val; }

private:
    static const Value& checkedValue(const QualifierDef& qualDef, const Value& value);

    const QualifierDef* def;
    Value val;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
