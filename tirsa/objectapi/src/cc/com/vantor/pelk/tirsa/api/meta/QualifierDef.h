// com::vantor::pelk::tirsa::api::meta::QualifierDef: the library's qualifier
// definition: a name, a value type, a flag word of scope, flavour and value
// bits, and the values it was given (default, range or allowed set).
// Immutable after construction; read by any thread without locking.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_QUALIFIERDEF_H
#define COM_VANTOR_PELK_TIRSA_API_META_QUALIFIERDEF_H

#include <cstdint>

#include "com/vantor/pelk/tirsa/api/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api::meta {

class QualifierDef : public api::QualifierDef {
public:
    static const char* const CLASS_NAME;  // "QualifierDef"

    // Bits of the flag word. The scope bits are 0x0001 to 0x0100 (all
    // scopes 0x01FF), the flavour bits 0x0200 to 0x1000.
    enum Flags : uint32_t {
        SCOPE_CLASS = 0x0001,
        SCOPE_ASSOCIATION = 0x0002,
        SCOPE_INDICATION = 0x0004,
        SCOPE_REFERENCE = 0x0008,
        SCOPE_PROPERTY = 0x0010,
        SCOPE_PARAMETER = 0x0020,
        SCOPE_METHOD = 0x0040,
        SCOPE_ANY = 0x01FF,
        FLAVOR_RESTRICTED = 0x0200,
        FLAVOR_DISABLE_OVERRIDE = 0x0400,
        FLAVOR_MASK = 0x1E00,
        TYPE_IS_ARRAY = 0x2000,
        // The first given value is the default.
        VALUE_DEFAULT = 0x4000,
        // The given values describe a range.
        VALUE_RANGE = 0x8000,
        // The given values are the allowed set.
        VALUE_SET = 0x10000
    };

    // instValues points at numValues consecutive values (null when none);
    // they are copied. LogicException (invalid parameter) when both
    // VALUE_RANGE and VALUE_SET are set, or a value flag comes without values.
    QualifierDef(const Type::String& instName, Type::TypeE instType, uint32_t instFlags,
                 const Value* instValues, uint32_t numValues);
    QualifierDef(const QualifierDef&) = delete;
    QualifierDef& operator=(const QualifierDef&) = delete;
    ~QualifierDef() override;

    const Type::String& getName() const override { return defName; }
    const Type& getType() const override { return defType; }
    // Always an Exception: a qualifier has no reference class.
    const api::ClassDef* getReferenceClassDef() const override;
    bool isTypeArray() const override { return defType.isArray(); }
    uint32_t getScope() const override { return defFlags & SCOPE_ANY; }
    uint32_t getFlavor() const override { return defFlags & FLAVOR_MASK; }
    // The first given value, whatever the flags; an empty value of the
    // definition's type when none was given.
    const Value& getDefault() const override { return defVals.front(); }
    bool isLegal(const Value& value) const override;

    uint32_t getFlags() const { return defFlags; }
    // The values that make up the range or the allowed set.
    const ConstValueRange& getRange() const { return defRange; }

private:
    static Type::TypeE storedType(Type::TypeE instType, uint32_t instFlags);
    static uint32_t storedFlags(Type::TypeE instType, uint32_t instFlags);
    static Value::ValueArray storedValues(const Type::String& instName, Type::TypeE type,
                                          uint32_t flags, const Value* instValues,
                                          uint32_t numValues);

    const Type::String defName;
    const Type defType;
    const uint32_t defFlags;
    ConstValueRange defRange;
    Value::ValueArray defVals;
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif
