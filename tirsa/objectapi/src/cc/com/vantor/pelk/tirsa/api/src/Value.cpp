#include "com/vantor/pelk/tirsa/api/Value.h"

#include <array>
#include <new>
#include <utility>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrack;

const char* const Value::STR_TRUE = "true";
const char* const Value::STR_FALSE = "false";
const char* const Value::CLASS_NAME = "Value";

static_assert(sizeof(Value::ValueArray) <= sizeof(std::string), "a value is one payload wide");

namespace {

typedef Type T;

// Which base types each base type accepts besides itself.
struct ConversionRow {
    Type::TypeE dest;
    Type::TypeE sources[12];
};

const ConversionRow CONVERSIONS[] = {
    {T::TYPE_SINT8, {T::TYPE_BOOLEAN}},
    {T::TYPE_UINT8, {T::TYPE_BOOLEAN}},
    {T::TYPE_SINT16, {T::TYPE_SINT8, T::TYPE_UINT8, T::TYPE_BOOLEAN}},
    {T::TYPE_UINT16, {T::TYPE_UINT8, T::TYPE_BOOLEAN}},
    {T::TYPE_SINT32, {T::TYPE_SINT8, T::TYPE_UINT8, T::TYPE_SINT16, T::TYPE_UINT16, T::TYPE_BOOLEAN}},
    {T::TYPE_UINT32, {T::TYPE_UINT8, T::TYPE_UINT16, T::TYPE_BOOLEAN}},
    {T::TYPE_SINT64,
     {T::TYPE_SINT8, T::TYPE_UINT8, T::TYPE_SINT16, T::TYPE_UINT16, T::TYPE_SINT32, T::TYPE_UINT32,
      T::TYPE_BOOLEAN}},
    {T::TYPE_UINT64, {T::TYPE_UINT8, T::TYPE_UINT16, T::TYPE_UINT32, T::TYPE_BOOLEAN}},
    {T::TYPE_REAL64, {T::TYPE_REAL32}},
    {T::TYPE_CHAR16, {T::TYPE_UINT8}},
    {T::TYPE_STRING,
     {T::TYPE_SINT8, T::TYPE_UINT8, T::TYPE_SINT16, T::TYPE_UINT16, T::TYPE_SINT32, T::TYPE_UINT32,
      T::TYPE_SINT64, T::TYPE_UINT64, T::TYPE_REAL32, T::TYPE_REAL64, T::TYPE_DATETIME,
      T::TYPE_BOOLEAN}},
};

// One bit per (destination, source) pair of base codes; VOID (0) rows are
// never set, so the zero padding of each row changes nothing.
class ConversionTable {
public:
    ConversionTable()
    {
        for (const ConversionRow& row : CONVERSIONS)
            for (Type::TypeE src : row.sources)
                if (src != T::TYPE_VOID)
                    bits[row.dest][src / 8] |= static_cast<uint8_t>(1u << (src % 8));
    }
    bool accepts(unsigned int dest, unsigned int src) const
    {
        return dest == src || (bits[dest][src / 8] & (1u << (src % 8))) != 0;
    }

private:
    uint8_t bits[128][16] = {};
};

const ConversionTable& conversions()
{
    static const ConversionTable table;
    return table;
}

// The stored payload read as D, sources widening as C++ does; only the
// pairs that the conversion table accepts reach here.
template <class D, class P>
D widen(const P& p, Type::TypeE src)
{
    switch (src) {
    case T::TYPE_BOOLEAN:
        return static_cast<D>(p.boolVal ? 1 : 0);
    case T::TYPE_SINT8:
        return static_cast<D>(p.s8Val);
    case T::TYPE_UINT8:
        return static_cast<D>(p.u8Val);
    case T::TYPE_SINT16:
        return static_cast<D>(p.s16Val);
    case T::TYPE_UINT16:
        return static_cast<D>(p.u16Val);
    case T::TYPE_SINT32:
        return static_cast<D>(p.s32Val);
    case T::TYPE_UINT32:
        return static_cast<D>(p.u32Val);
    case T::TYPE_SINT64:
        return static_cast<D>(p.s64Val);
    case T::TYPE_UINT64:
        return static_cast<D>(p.u64Val);
    case T::TYPE_REAL32:
        return static_cast<D>(p.r32Val);
    case T::TYPE_REAL64:
        return static_cast<D>(p.r64Val);
    case T::TYPE_CHAR16:
        return static_cast<D>(p.c16Val);
    default:
        return D();
    }
}

template <class P>
void setNative(P& p, bool v) { p.boolVal = v; }
template <class P>
void setNative(P& p, int8_t v) { p.s8Val = v; }
template <class P>
void setNative(P& p, uint8_t v) { p.u8Val = v; }
template <class P>
void setNative(P& p, int16_t v) { p.s16Val = v; }
template <class P>
void setNative(P& p, uint16_t v) { p.u16Val = v; }
template <class P>
void setNative(P& p, int32_t v) { p.s32Val = v; }
template <class P>
void setNative(P& p, uint32_t v) { p.u32Val = v; }
template <class P>
void setNative(P& p, long long v) { p.s64Val = v; }
template <class P>
void setNative(P& p, unsigned long long v) { p.u64Val = v; }
template <class P>
void setNative(P& p, float v) { p.r32Val = v; }
template <class P>
void setNative(P& p, double v) { p.r64Val = v; }
template <class P>
void setNative(P& p, char16 v) { p.c16Val = v.val; }

const Value::ValueArray EMPTY_ARRAY;

}  // namespace

bool Value::checkConversion(Type::TypeE dest, Type::TypeE src, const char* op, unsigned int line)
{
    if (dest == src)
        return true;
    if (!Type::isArray(dest) && Type::isArray(src))
        return false;
    if (conversions().accepts(Type::baseType(dest), Type::baseType(src)))
        return true;
    if (op != nullptr)
        throwBadConversion(src, dest, op, line);
    return false;
}

void Value::throwLogicException(ErrorFamily family, const char* text, const char* op,
                                unsigned int line)
{
    StackTrack marker(op, CLASS_NAME, NAMESPACE_NAME, line);
    throw LogicException(0, ERROR_CLASS_SOFTWARE, family, 0, 0, text);
}

void Value::throwBadConversion(Type::TypeE src, Type::TypeE dest, const char* op,
                               unsigned int line)
{
    const String text = "Attempt to convert a value to an incompatible type: " +
                        Type(src).toString() + " ==> " + Type(dest).toString() + ".";
    throwLogicException(ERROR_FAMILY_TYPE_MISMATCH, text.c_str(), op, line);
}

void Value::throwImplementationError(const String& text, const char* op, unsigned int line)
{
    const String full = "Implementation error: " + text;
    throwLogicException(ERROR_FAMILY_OTHER, full.c_str(), op, line);
}

void Value::throwMissingTypeCase(Type::TypeE type, const char* op, unsigned int line)
{
    throwImplementationError("Missing case for type " + Type(type).toString() + ".", op, line);
}

void Value::throwNoValue(const char* op, unsigned int line)
{
    throwLogicException(ERROR_FAMILY_NOT_FOUND, "Instance does not contain a value.", op, line);
}

void Value::throwArrayValue(const char* op, unsigned int line)
{
    throwLogicException(ERROR_FAMILY_TYPE_MISMATCH, "Instance contains an array value.", op, line);
}

void Value::throwNotArrayValue(const char* op, unsigned int line)
{
    throwLogicException(ERROR_FAMILY_TYPE_MISMATCH, "Instance does not contain an array value.", op,
                        line);
}

template <class N>
void Value::initNative(N v, Type::TypeE src, Type::TypeE type)
{
    checkConversion(type, src, "Value()", __LINE__);
    if (Type::isArray(type)) {
        new (arr()) ValueArray(1, Value(v, Type::baseType(type)));
        valFlags = ASSIGNED;
        return;
    }
    Payload from;
    setNative(from, v);
    switch (type) {
    case T::TYPE_BOOLEAN:
        payload.boolVal = from.boolVal;
        break;
    case T::TYPE_SINT8:
        payload.s8Val = widen<sint8>(from, src);
        break;
    case T::TYPE_UINT8:
        payload.u8Val = widen<uint8>(from, src);
        break;
    case T::TYPE_SINT16:
        payload.s16Val = widen<sint16>(from, src);
        break;
    case T::TYPE_UINT16:
        payload.u16Val = widen<uint16>(from, src);
        break;
    case T::TYPE_SINT32:
        payload.s32Val = widen<sint32>(from, src);
        break;
    case T::TYPE_UINT32:
        payload.u32Val = widen<uint32>(from, src);
        break;
    case T::TYPE_SINT64:
        payload.s64Val = widen<sint64>(from, src);
        break;
    case T::TYPE_UINT64:
        payload.u64Val = widen<uint64>(from, src);
        break;
    case T::TYPE_REAL32:
        payload.r32Val = from.r32Val;
        break;
    case T::TYPE_REAL64:
        payload.r64Val = widen<real64>(from, src);
        break;
    case T::TYPE_CHAR16:
        payload.c16Val = widen<uint16>(from, src);
        break;
    case T::TYPE_STRING: {
        String text;
        convertToString(text, from, src);
        new (str()) String(std::move(text));
        break;
    }
    default:
        throwMissingTypeCase(type, "Value()", __LINE__);
    }
    valFlags = ASSIGNED;
}

Value::Value(Boolean v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_BOOLEAN, type);
}
Value::Value(sint8 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_SINT8, type);
}
Value::Value(uint8 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_UINT8, type);
}
Value::Value(sint16 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_SINT16, type);
}
Value::Value(uint16 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_UINT16, type);
}
Value::Value(sint32 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_SINT32, type);
}
Value::Value(uint32 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_UINT32, type);
}
Value::Value(sint64 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_SINT64, type);
}
Value::Value(uint64 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_UINT64, type);
}
Value::Value(real32 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_REAL32, type);
}
Value::Value(real64 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_REAL64, type);
}
Value::Value(char16 v, Type::TypeE type) : valType(type), valFlags(0)
{
    initNative(v, T::TYPE_CHAR16, type);
}

Value::Value(const DateTime& v, Type::TypeE type) : valType(type), valFlags(0)
{
    checkConversion(type, T::TYPE_DATETIME, "Value()", __LINE__);
    if (Type::isArray(type))
        new (arr()) ValueArray(1, Value(v, Type::baseType(type)));
    else if (type == T::TYPE_DATETIME)
        new (dt()) DateTime(v);
    else
        new (str()) String(v.toString(0));
    valFlags = ASSIGNED;
}

Value::Value(const InstanceRef& v, Type::TypeE type) : valType(type), valFlags(0)
{
    checkConversion(type, T::TYPE_REFERENCE, "Value()", __LINE__);
    if (Type::isArray(type))
        new (arr()) ValueArray(1, Value(v, Type::baseType(type)));
    else
        new (obj()) InstanceRef(v);
    valFlags = ASSIGNED;
}

Value::Value(const String& text, Type::TypeE type) : valType(type), valFlags(0)
{
    init(text.data(), text.size(), type);
}

Value::Value(const char* text, Type::TypeE type) : valType(type), valFlags(0)
{
    const char* t = text != nullptr ? text : "";
    init(t, std::char_traits<char>::length(t), type);
}

void Value::copyPayload(const Value& other)
{
    const Type::TypeE type = valType.getType();
    if (Type::isArray(type))
        new (arr()) ValueArray(*other.arr());
    else if (type == T::TYPE_STRING)
        new (str()) String(*other.str());
    else
        new (obj()) InstanceRef(*other.obj());
}

void Value::movePayload(Value& other) noexcept
{
    const Type::TypeE type = valType.getType();
    if (Type::isArray(type))
        new (arr()) ValueArray(std::move(*other.arr()));
    else if (type == T::TYPE_STRING)
        new (str()) String(std::move(*other.str()));
    else
        new (obj()) InstanceRef(*other.obj());
}

void Value::releasePayload()
{
    const Type::TypeE type = valType.getType();
    if (Type::isArray(type))
        arr()->~ValueArray();
    else if (type == T::TYPE_STRING)
        str()->~String();
    else
        obj()->~InstanceRef();
}

Value& Value::operator=(const Value& other)
{
    if (this == &other)
        return *this;
    if (!ownsPayload(other.valType.getType()) || !other.isAssigned()) {
        // Taken before releasing: other may be an element of this array.
        const Type type = other.valType;
        const uint8_t flags = other.valFlags;
        Payload bytes;
        std::memcpy(&bytes, &other.payload, sizeof(payload));
        if (isAssigned() && ownsPayload(valType.getType()))
            releasePayload();
        valType = type;
        valFlags = flags;
        std::memcpy(&payload, &bytes, sizeof(payload));
        return *this;
    }
    // other may live inside this value's array: copy before releasing.
    Value copy(other);
    return *this = std::move(copy);
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;
    if (isAssigned() && ownsPayload(valType.getType())) {
        // other may live inside this value's array: take it out first.
        Value taken(std::move(other));
        releasePayload();
        valType = taken.valType;
        valFlags = taken.valFlags;
        if (isAssigned()) {
            if (ownsPayload(valType.getType()))
                movePayload(taken);
            else
                std::memcpy(&payload, &taken.payload, sizeof(payload));
        }
        return *this;
    }
    valType = other.valType;
    valFlags = other.valFlags;
    if (isAssigned()) {
        if (ownsPayload(valType.getType()))
            movePayload(other);
        else
            std::memcpy(&payload, &other.payload, sizeof(payload));
    }
    return *this;
}

void Value::checkScalar(const char* op, unsigned int line) const
{
    if (!isAssigned())
        throwNoValue(op, line);
    if (isArray())
        throwArrayValue(op, line);
}

template <class N>
N Value::getNumber(Type::TypeE type, const char* op, unsigned int line) const
{
    checkScalar(op, line);
    checkConversion(type, valType.getType(), op, line);
    return widen<N>(payload, valType.getType());
}

Value::Boolean Value::getBoolean() const
{
    if (valType == T::TYPE_BOOLEAN && isAssigned())
        return payload.boolVal;
    checkScalar("getBoolean()", __LINE__);
    checkConversion(T::TYPE_BOOLEAN, valType.getType(), "getBoolean()", __LINE__);
    return payload.boolVal;
}

#define VALUE_NUMBER_GETTER(NAME, NATIVE, CODE, FIELD)                       \
    Value::NATIVE Value::NAME() const                                       \
    {                                                                       \
        if (valType == T::CODE && isAssigned())                             \
            return payload.FIELD;                                           \
        return getNumber<NATIVE>(T::CODE, #NAME "()", __LINE__);            \
    }

VALUE_NUMBER_GETTER(getSint8, sint8, TYPE_SINT8, s8Val)
VALUE_NUMBER_GETTER(getUint8, uint8, TYPE_UINT8, u8Val)
VALUE_NUMBER_GETTER(getSint16, sint16, TYPE_SINT16, s16Val)
VALUE_NUMBER_GETTER(getUint16, uint16, TYPE_UINT16, u16Val)
VALUE_NUMBER_GETTER(getSint32, sint32, TYPE_SINT32, s32Val)
VALUE_NUMBER_GETTER(getUint32, uint32, TYPE_UINT32, u32Val)
VALUE_NUMBER_GETTER(getSint64, sint64, TYPE_SINT64, s64Val)
VALUE_NUMBER_GETTER(getUint64, uint64, TYPE_UINT64, u64Val)
VALUE_NUMBER_GETTER(getReal32, real32, TYPE_REAL32, r32Val)
VALUE_NUMBER_GETTER(getReal64, real64, TYPE_REAL64, r64Val)

#undef VALUE_NUMBER_GETTER

char16 Value::getChar16() const
{
    if (valType == T::TYPE_CHAR16 && isAssigned())
        return char16(payload.c16Val);
    return char16(getNumber<uint16>(T::TYPE_CHAR16, "getChar16()", __LINE__));
}

const Value::String& Value::getString() const
{
    if (valType == T::TYPE_STRING && isAssigned())
        return *str();
    checkScalar("getString()", __LINE__);
    checkConversion(T::TYPE_STRING, valType.getType(), "getString()", __LINE__);
    throwMissingTypeCase(valType.getType(), "getString()", __LINE__);
}

const DateTime& Value::getDateTime() const
{
    if (valType == T::TYPE_DATETIME && isAssigned())
        return *dt();
    checkScalar("getDateTime()", __LINE__);
    checkConversion(T::TYPE_DATETIME, valType.getType(), "getDateTime()", __LINE__);
    throwMissingTypeCase(valType.getType(), "getDateTime()", __LINE__);
}

Value::InstanceRef Value::getReference() const
{
    if (valType == T::TYPE_REFERENCE && isAssigned())
        return *obj();
    checkScalar("getReference()", __LINE__);
    checkConversion(T::TYPE_REFERENCE, valType.getType(), "getReference()", __LINE__);
    throwMissingTypeCase(valType.getType(), "getReference()", __LINE__);
}

const Value::ValueArray& Value::getArray() const
{
    if (!isArray())
        throwNotArrayValue("getArray()", __LINE__);
    return isAssigned() ? *arr() : EMPTY_ARRAY;
}

Value::ValueArray& Value::getArray()
{
    if (!isArray())
        throwNotArrayValue("getArray()", __LINE__);
    if (!isAssigned()) {
        new (arr()) ValueArray();
        valFlags |= ASSIGNED;
    }
    return *arr();
}

template <class V, class Getter>
V Value::getVector(const char* op, unsigned int line, Getter get) const
{
    if (!isAssigned())
        throwNoValue(op, line);
    V out;
    if (!isArray()) {
        out.push_back(get(*this));
        return out;
    }
    out.reserve(arr()->size());
    for (const Value& element : *arr())
        out.push_back(get(element));
    return out;
}

#define VALUE_ARRAY_GETTER(NAME, VECTOR, GETTER)                                         \
    Value::VECTOR Value::NAME() const                                                   \
    {                                                                                   \
        return getVector<VECTOR>(#NAME "()", __LINE__,                                  \
                                 [](const Value& v) { return v.GETTER(); });            \
    }

VALUE_ARRAY_GETTER(getBooleanArray, BoolVector, getBoolean)
VALUE_ARRAY_GETTER(getSint8Array, SInt8Vector, getSint8)
VALUE_ARRAY_GETTER(getUint8Array, UInt8Vector, getUint8)
VALUE_ARRAY_GETTER(getSint16Array, SInt16Vector, getSint16)
VALUE_ARRAY_GETTER(getUint16Array, UInt16Vector, getUint16)
VALUE_ARRAY_GETTER(getSint32Array, SInt32Vector, getSint32)
VALUE_ARRAY_GETTER(getUint32Array, UInt32Vector, getUint32)
VALUE_ARRAY_GETTER(getSint64Array, SInt64Vector, getSint64)
VALUE_ARRAY_GETTER(getUint64Array, UInt64Vector, getUint64)
VALUE_ARRAY_GETTER(getReal32Array, Real32Vector, getReal32)
VALUE_ARRAY_GETTER(getReal64Array, Real64Vector, getReal64)
VALUE_ARRAY_GETTER(getChar16Array, Char16Vector, getChar16)
VALUE_ARRAY_GETTER(getStringArray, StringVector, getString)
VALUE_ARRAY_GETTER(getDateTimeArray, DateTimeVector, getDateTime)
VALUE_ARRAY_GETTER(getReferenceArray, InstanceVector, getReference)

#undef VALUE_ARRAY_GETTER

}  // namespace com::vantor::pelk::tirsa::api
