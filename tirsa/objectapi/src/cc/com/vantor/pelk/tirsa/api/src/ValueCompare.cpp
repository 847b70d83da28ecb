// Ordering and equality of values. Ordering reads the right operand in the
// left operand's type; equality never converts.
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {

namespace {

typedef Type T;

template <class N>
int order(N l, N r)
{
    return l < r ? -1 : (r < l ? 1 : 0);
}

int orderReal(double l, double r)
{
    if (l == r)
        return 0;
    return r > l ? -1 : 1;
}

}  // namespace

int Value::compare(const Value& other) const
{
    if (!isAssigned())
        return other.isAssigned() ? -1 : 0;
    if (!other.isAssigned())
        return 1;
    if (!checkConversion(valType.getBase(), other.valType.getBase(), nullptr, 0))
        return COMPARE_UNORDERED;
    if (isArray() && other.isArray()) {
        const ValueArray& mine = *arr();
        const ValueArray& theirs = *other.arr();
        const size_t common = mine.size() < theirs.size() ? mine.size() : theirs.size();
        for (size_t i = 0; i < common; ++i) {
            const int result = mine[i].compare(theirs[i]);
            if (result != 0)
                return result;
        }
        return static_cast<int>(static_cast<long long>(mine.size()) -
                                static_cast<long long>(theirs.size()));
    }
    if (isArray()) {
        Value wrapper(Type::arrayType(other.valType.getType()));
        wrapper.getArray().push_back(other);
        return compare(wrapper);
    }
    if (other.isArray()) {
        Value wrapper(Type::arrayType(valType.getType()));
        wrapper.getArray().push_back(*this);
        return wrapper.compare(other);
    }
    return compareScalar(other);
}

int Value::compareScalar(const Value& other) const
{
    switch (valType.getType()) {
    case T::TYPE_VOID:
    case T::TYPE_UNKNOWN:
        return 0;
    case T::TYPE_SINT8:
        return order(payload.s8Val, other.getSint8());
    case T::TYPE_UINT8:
        return order(payload.u8Val, other.getUint8());
    case T::TYPE_SINT16:
        return order(payload.s16Val, other.getSint16());
    case T::TYPE_UINT16:
        return order(payload.u16Val, other.getUint16());
    case T::TYPE_SINT32:
        return order(payload.s32Val, other.getSint32());
    case T::TYPE_UINT32:
        return order(payload.u32Val, other.getUint32());
    case T::TYPE_SINT64:
        return order(payload.s64Val, other.getSint64());
    case T::TYPE_UINT64:
        return order(payload.u64Val, other.getUint64());
    case T::TYPE_REAL32:
        return orderReal(payload.r32Val, other.getReal32());
    case T::TYPE_REAL64:
        return orderReal(payload.r64Val, other.getReal64());
    case T::TYPE_BOOLEAN: {
        const bool theirs = other.getBoolean();
        if (payload.boolVal == theirs)
            return 0;
        return !payload.boolVal ? -1 : 1;
    }
    case T::TYPE_CHAR16: {
        const uint16_t theirs = other.getChar16().val;
        if (payload.c16Val == theirs)
            return 0;
        return theirs < payload.c16Val ? 1 : -1;
    }
    case T::TYPE_STRING:
        return str()->compare(other.getString());
    case T::TYPE_DATETIME:
        return dt()->compareTo(other.getDateTime());
    case T::TYPE_REFERENCE: {
        const InstanceRef theirs = other.getReference();
        const Instance* l = obj()->get();
        const Instance* r = theirs.get();
        if (l == r)
            return 0;
        if (l == nullptr)
            return -1;
        if (r == nullptr)
            return 1;
        return l->equals(*r, Instance::COMPARE_KEYS) ? 0 : COMPARE_UNORDERED;
    }
    default:
        throwMissingTypeCase(valType.getType(), "compare()", __LINE__);
    }
}

bool Value::operator==(const Value& other) const
{
    if (valFlags != other.valFlags || valType != other.valType)
        return false;
    if (!isAssigned())
        return true;
    if (isArray()) {
        const ValueArray& mine = *arr();
        const ValueArray& theirs = *other.arr();
        if (mine.size() != theirs.size())
            return false;
        for (size_t i = 0; i < mine.size(); ++i)
            if (!(mine[i] == theirs[i]))
                return false;
        return true;
    }
    const Payload& p = other.payload;
    switch (valType.getType()) {
    case T::TYPE_VOID:
    case T::TYPE_UNKNOWN:
        return true;
    case T::TYPE_BOOLEAN:
        return payload.boolVal == p.boolVal;
    case T::TYPE_SINT8:
        return payload.s8Val == p.s8Val;
    case T::TYPE_UINT8:
        return payload.u8Val == p.u8Val;
    case T::TYPE_SINT16:
        return payload.s16Val == p.s16Val;
    case T::TYPE_UINT16:
        return payload.u16Val == p.u16Val;
    case T::TYPE_SINT32:
        return payload.s32Val == p.s32Val;
    case T::TYPE_UINT32:
        return payload.u32Val == p.u32Val;
    case T::TYPE_SINT64:
        return payload.s64Val == p.s64Val;
    case T::TYPE_UINT64:
        return payload.u64Val == p.u64Val;
    case T::TYPE_REAL32:
        return payload.r32Val == p.r32Val;
    case T::TYPE_REAL64:
        return payload.r64Val == p.r64Val;
    case T::TYPE_CHAR16:
        return payload.c16Val == p.c16Val;
    case T::TYPE_STRING:
        return *str() == *other.str();
    case T::TYPE_DATETIME:
        return *dt() == *other.dt();
    case T::TYPE_REFERENCE: {
        const Instance* l = obj()->get();
        const Instance* r = other.obj()->get();
        if (l == r)
            return true;
        return l != nullptr && r != nullptr && l->equals(*r, Instance::COMPARE_KEYS);
    }
    default:
        throwMissingTypeCase(valType.getType(), "operator==()", __LINE__);
    }
}

}  // namespace com::vantor::pelk::tirsa::api
