// com::vantor::pelk::tirsa::api::Value: a typed CIM value, null or holding a
// scalar or an array of Values. The payload lives inside the value (strings,
// date-times, references and arrays are constructed in place); making,
// copying or destroying a scalar number allocates nothing. Copies are
// independent, except that copies of a reference share the referenced
// instance. A value is used by one thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_API_VALUE_H
#define COM_VANTOR_PELK_TIRSA_API_VALUE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/LifetimeBound.h"
#include "com/vantor/pelk/tirsa/api/Type.h"

namespace com::vantor::pelk::tirsa::api {

class Instance;

class Value {
public:
    typedef std::string String;
    typedef bool Boolean;
    typedef int8_t sint8;
    typedef uint8_t uint8;
    typedef int16_t sint16;
    typedef uint16_t uint16;
    typedef int32_t sint32;
    typedef uint32_t uint32;
    typedef long long sint64;
    typedef unsigned long long uint64;
    typedef float real32;
    typedef double real64;
    typedef bexl::mem::RcoRef<Instance> InstanceRef;
    typedef std::vector<Value> ValueArray;

    typedef std::vector<bool> BoolVector;
    typedef std::vector<sint8> SInt8Vector;
    typedef std::vector<uint8> UInt8Vector;
    typedef std::vector<sint16> SInt16Vector;
    typedef std::vector<uint16> UInt16Vector;
    typedef std::vector<sint32> SInt32Vector;
    typedef std::vector<uint32> UInt32Vector;
    typedef std::vector<sint64> SInt64Vector;
    typedef std::vector<uint64> UInt64Vector;
    typedef std::vector<real32> Real32Vector;
    typedef std::vector<real64> Real64Vector;
    typedef std::vector<char16> Char16Vector;
    typedef std::vector<String> StringVector;
    typedef std::vector<DateTime> DateTimeVector;
    typedef std::vector<InstanceRef> InstanceVector;

    static const char* const STR_TRUE;    // "true"
    static const char* const STR_FALSE;   // "false"
    static const char* const CLASS_NAME;  // "Value"
    // What compare answers for two values that cannot be ordered.
    static const int COMPARE_UNORDERED = INT32_MIN;

    // A null value of type UNKNOWN.
    Value() : valType(Type::TYPE_UNKNOWN), valFlags(0) {}
    // A null value of the type.
    explicit Value(Type::TypeE type) : valType(type), valFlags(0) {}
    // The native value in the given type, which its own type must convert
    // into; into an array type it makes a one-element array.
    Value(Boolean v, Type::TypeE type);
    Value(sint8 v, Type::TypeE type);
    Value(uint8 v, Type::TypeE type);
    Value(sint16 v, Type::TypeE type);
    Value(uint16 v, Type::TypeE type);
    Value(sint32 v, Type::TypeE type);
    Value(uint32 v, Type::TypeE type);
    Value(sint64 v, Type::TypeE type);
    Value(uint64 v, Type::TypeE type);
    Value(real32 v, Type::TypeE type);
    Value(real64 v, Type::TypeE type);
    Value(char16 v, Type::TypeE type);
    Value(const DateTime& v, Type::TypeE type);
    Value(const InstanceRef& v, Type::TypeE type);
    // Parsed from text in the given type (an array type gets one element
    // parsed from the whole text); references are never parsed.
    Value(const String& text, Type::TypeE type);
    Value(const char* text, Type::TypeE type);

    Value(const Value& other) : valType(other.valType), valFlags(other.valFlags)
    {
        if (isAssigned()) {
            if (ownsPayload(valType.getType()))
                copyPayload(other);
            else
                std::memcpy(&payload, &other.payload, sizeof(payload));
        }
    }
    Value(Value&& other) noexcept : valType(other.valType), valFlags(other.valFlags)
    {
        if (isAssigned()) {
            if (ownsPayload(valType.getType()))
                movePayload(other);
            else
                std::memcpy(&payload, &other.payload, sizeof(payload));
        }
    }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value()
    {
        if (isAssigned() && ownsPayload(valType.getType()))
            releasePayload();
    }

    bool isAssigned() const { return (valFlags & ASSIGNED) != 0; }
    bool isNull() const { return !isAssigned(); }
    operator const void*() const { return isAssigned() ? this : nullptr; }
    bool operator!() const { return !isAssigned(); }
    bool isArray() const { return valType.isArray(); }
    Type getType() const { return valType; }

    Boolean getBoolean() const;
    sint8 getSint8() const;
    uint8 getUint8() const;
    sint16 getSint16() const;
    uint16 getUint16() const;
    sint32 getSint32() const;
    uint32 getUint32() const;
    sint64 getSint64() const;
    uint64 getUint64() const;
    real32 getReal32() const;
    real64 getReal64() const;
    char16 getChar16() const;
    const String& getString() const TIRSA_LIFETIMEBOUND;
    const DateTime& getDateTime() const TIRSA_LIFETIMEBOUND;
    InstanceRef getReference() const;

    // The stored array; a null array value reads as an empty array and
    // stays null.
    const ValueArray& getArray() const TIRSA_LIFETIMEBOUND;
    // The stored array; a null array value is first made an empty one.
    ValueArray& getArray() TIRSA_LIFETIMEBOUND;

    // Each element (a scalar: the value itself) read by the scalar getter.
    BoolVector getBooleanArray() const;
    SInt8Vector getSint8Array() const;
    UInt8Vector getUint8Array() const;
    SInt16Vector getSint16Array() const;
    UInt16Vector getUint16Array() const;
    SInt32Vector getSint32Array() const;
    UInt32Vector getUint32Array() const;
    SInt64Vector getSint64Array() const;
    UInt64Vector getUint64Array() const;
    Real32Vector getReal32Array() const;
    Real64Vector getReal64Array() const;
    Char16Vector getChar16Array() const;
    StringVector getStringArray() const;
    DateTimeVector getDateTimeArray() const;
    InstanceVector getReferenceArray() const;

    // The text form: numbers as printf writes them, arrays as
    // "{[a],[b]}", a reference as the instance's marshalled string.
    String toString() const;
    // Negative, 0 or positive; COMPARE_UNORDERED when the other value's
    // type does not convert into this one's.
    int compare(const Value& other) const;
    // Same type, same flags, same content; never converts.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !operator==(other); }
    bool operator<(const Value& other) const { return compare(other) < 0; }
    bool operator<=(const Value& other) const { return compare(other) < 1; }
    bool operator>(const Value& other) const { return compare(other) > 0; }
    bool operator>=(const Value& other) const { return compare(other) >= 0; }

private:
    enum : uint8_t { ASSIGNED = 1 };

    union Payload {
        Boolean boolVal;
        uint8 u8Val;
        sint8 s8Val;
        uint16 u16Val;
        sint16 s16Val;
        uint32 u32Val;
        sint32 s32Val;
        uint64 u64Val;
        sint64 s64Val;
        real32 r32Val;
        real64 r64Val;
        uint16 c16Val;
        alignas(String) unsigned char strVal[sizeof(String)];
        alignas(DateTime) unsigned char dtVal[sizeof(DateTime)];
        alignas(InstanceRef) unsigned char objVal[sizeof(InstanceRef)];
        alignas(ValueArray) unsigned char arrVal[sizeof(ValueArray)];
    };

    // Strings, references and arrays own memory; the rest copy as bytes.
    static bool ownsPayload(Type::TypeE type)
    {
        return type == Type::TYPE_STRING || type == Type::TYPE_REFERENCE || Type::isArray(type);
    }

    String* str() { return reinterpret_cast<String*>(payload.strVal); }
    const String* str() const { return reinterpret_cast<const String*>(payload.strVal); }
    DateTime* dt() { return reinterpret_cast<DateTime*>(payload.dtVal); }
    const DateTime* dt() const { return reinterpret_cast<const DateTime*>(payload.dtVal); }
    InstanceRef* obj() { return reinterpret_cast<InstanceRef*>(payload.objVal); }
    const InstanceRef* obj() const { return reinterpret_cast<const InstanceRef*>(payload.objVal); }
    ValueArray* arr() { return reinterpret_cast<ValueArray*>(payload.arrVal); }
    const ValueArray* arr() const { return reinterpret_cast<const ValueArray*>(payload.arrVal); }

    void copyPayload(const Value& other);
    // Takes other's payload; other keeps a valid moved-from payload.
    void movePayload(Value& other) noexcept;
    void releasePayload();
    template <class T>
    void initNative(T v, Type::TypeE src, Type::TypeE type);
    void init(const char* text, size_t length, Type::TypeE type);
    template <class T>
    T getNumber(Type::TypeE type, const char* op, unsigned int line) const;
    template <class V, class Getter>
    V getVector(const char* op, unsigned int line, Getter get) const;
    void checkScalar(const char* op, unsigned int line) const;
    int compareScalar(const Value& other) const;
    void appendString(String& out) const;

    static bool checkConversion(Type::TypeE dest, Type::TypeE src, const char* op,
                                unsigned int line);
    [[noreturn]] static void throwBadConversion(Type::TypeE src, Type::TypeE dest, const char* op,
                                                unsigned int line);
    [[noreturn]] static void throwImplementationError(const String& text, const char* op,
                                                      unsigned int line);
    [[noreturn]] static void throwMissingTypeCase(Type::TypeE type, const char* op,
                                                  unsigned int line);
    [[noreturn]] static void throwNoValue(const char* op, unsigned int line);
    [[noreturn]] static void throwArrayValue(const char* op, unsigned int line);
    [[noreturn]] static void throwNotArrayValue(const char* op, unsigned int line);
    [[noreturn]] static void throwLogicException(ErrorFamily family, const char* text,
                                                 const char* op, unsigned int line);
    // Appends the text of one scalar payload.
    static void convertToString(String& out, const Payload& payload, Type::TypeE type);

    Payload payload;
    Type valType;
    uint8_t valFlags;
};

// A stretch [beg, end) of a value array, borrowed: valid while the array is
// neither destroyed nor resized.
class ConstValueRange {
public:
    ConstValueRange() : beg(), end() {}
    ConstValueRange(Value::ValueArray::const_iterator first, Value::ValueArray::const_iterator last)
        : beg(first), end(last)
    {
    }
    ConstValueRange(const ConstValueRange& other) = default;
    ConstValueRange& operator=(const ConstValueRange& other) = default;

    Value::ValueArray::const_iterator beg;
    Value::ValueArray::const_iterator end;
};

class ValueRange {
public:
    ValueRange() : beg(), end() {}
    ValueRange(Value::ValueArray::iterator first, Value::ValueArray::iterator last)
        : beg(first), end(last)
    {
    }
    ValueRange(const ValueRange& other) = default;
    ValueRange& operator=(const ValueRange& other) = default;

    Value::ValueArray::iterator beg;
    Value::ValueArray::iterator end;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
