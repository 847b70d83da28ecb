// com::vantor::pelk::tirsa::api::QualifierDef: the definition of one
// qualifier: its value type, scope and flavour bits, default value and the
// test of a value. Immutable and shared by every thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_QUALIFIERDEF_H
#define COM_VANTOR_PELK_TIRSA_API_QUALIFIERDEF_H

#include <cstdint>

#include "com/vantor/pelk/tirsa/api/MetaDef.h"

namespace com::vantor::pelk::tirsa::api {

class Value;

class QualifierDef : public MetaDef {
public:
    QualifierDef() = default;

    virtual bool isTypeArray() const = 0;
    virtual uint32_t getScope() const = 0;
    virtual uint32_t getFlavor() const = 0;
    // The value a qualifier of this definition takes when given none.
    virtual const Value& getDefault() const = 0;
    virtual bool isLegal(const Value& value) const = 0;
    // The same definition object.
    virtual bool equals(const QualifierDef& other) const;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
