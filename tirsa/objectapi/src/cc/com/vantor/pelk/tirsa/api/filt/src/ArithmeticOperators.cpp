// The arithmetic operators and their type rules: the common numeric type of
// two type codes and the engine that reads both operands in the result
// type's row, computes and wraps.
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/filt/Operators.h"
#include "FiltInternal.h"

namespace filt = com::vantor::pelk::tirsa::api::filt;
using com::vantor::pelk::bexl::sys::StackTrack;
using com::vantor::pelk::tirsa::api::DateTime;
using com::vantor::pelk::tirsa::api::Type;
using com::vantor::pelk::tirsa::api::Value;
typedef Type T;

namespace {

const char* const RAW_TYPES = "Raw types are not currently supported for API Filter arithmetic operations";

[[noreturn]] void fail(const char* text, unsigned int line)
{
    StackTrack mark("operate()", "ArithmeticOperators", filt::NAMESPACE_NAME, line);
    filt::throwInvalid(text);
}

// Bits 0 and 1: 1 signed, 2 unsigned, 3 real, 0 no number. Bits 2 to 4:
// the size class.
unsigned kindOf(T::TypeE t)
{
    return t & 3u;
}
unsigned sizeOf(T::TypeE t)
{
    return t & 28u;
}

// The two's-complement bits of an integer operand, when it is one of the
// operand types the row reads; counts as 0 otherwise.
bool integerBits(const Value& v, uint64_t& bits)
{
    if (!filt::isIntegerType(v.getType().getType()))
        return false;
    int64_t s = 0;
    uint64_t u = 0;
    bits = filt::readInteger(v, s, u) ? static_cast<uint64_t>(s) : u;
    return true;
}

// Which integer operand types a row reads, by their size class.
bool rowReads(T::TypeE row, T::TypeE operand)
{
    if (!filt::isIntegerType(operand))
        return false;
    switch (row) {
    case T::TYPE_SINT8:
        return operand == T::TYPE_SINT8 || operand == T::TYPE_UINT8;
    case T::TYPE_UINT8:
        return operand == T::TYPE_UINT8;
    case T::TYPE_SINT16:
        return sizeOf(operand) <= 8;
    case T::TYPE_UINT16:
        return operand == T::TYPE_UINT8 || operand == T::TYPE_UINT16 || operand == T::TYPE_SINT8;
    case T::TYPE_SINT32:
    case T::TYPE_REAL32:
        return sizeOf(operand) <= 12;
    case T::TYPE_UINT32:
        return sizeOf(operand) <= 8 || operand == T::TYPE_UINT32;
    case T::TYPE_UINT64:
        return sizeOf(operand) <= 12 || operand == T::TYPE_UINT64;
    default:  // SINT64, REAL64
        return true;
    }
}

uint64_t readBits(T::TypeE row, const Value& v)
{
    uint64_t bits = 0;
    if (rowReads(row, v.getType().getType()))
        integerBits(v, bits);
    return bits;
}

template <class N>
Value small(T::TypeE row, const Value& l, const Value& r, FILT_VALUE_OPERATION op)
{
    // Read in the row's own width, computed in 32 (products 64) bits.
    const int64_t a = static_cast<N>(readBits(row, l));
    const int64_t b = static_cast<N>(readBits(row, r));
    switch (op) {
    case FILT_OPERATION_PLUS:
        return Value(static_cast<int32_t>(a + b), T::TYPE_SINT32);
    case FILT_OPERATION_MINUS:
        return Value(static_cast<int32_t>(a - b), T::TYPE_SINT32);
    default:
        return Value(static_cast<N>(static_cast<uint64_t>(a * b)), row);
    }
}

template <class U, class N>
Value wide(T::TypeE row, const Value& l, const Value& r, FILT_VALUE_OPERATION op)
{
    const U a = static_cast<U>(readBits(row, l));
    const U b = static_cast<U>(readBits(row, r));
    U out = op == FILT_OPERATION_PLUS ? U(a + b) : op == FILT_OPERATION_MINUS ? U(a - b) : U(a * b);
    return Value(static_cast<N>(out), row);
}

template <class R>
R readReal(T::TypeE row, const Value& v)
{
    switch (v.getType().getType()) {
    case T::TYPE_REAL32:
        return static_cast<R>(v.getReal32());
    case T::TYPE_REAL64:
        return row == T::TYPE_REAL64 ? static_cast<R>(v.getReal64()) : R(0);
    default: {
        if (!rowReads(row, v.getType().getType()))
            return R(0);
        int64_t s = 0;
        uint64_t u = 0;
        return filt::readInteger(v, s, u) ? static_cast<R>(s) : static_cast<R>(u);
    }
    }
}

template <class R>
Value real(T::TypeE row, const Value& l, const Value& r, FILT_VALUE_OPERATION op)
{
    const R a = readReal<R>(row, l);
    const R b = readReal<R>(row, r);
    switch (op) {
    case FILT_OPERATION_PLUS:
        return Value(R(a + b), row);
    case FILT_OPERATION_MINUS:
        return Value(R(a - b), row);
    case FILT_OPERATION_MULT:
        return Value(R(a * b), row);
    default:
        return Value(R(a / b), row);
    }
}

Value datetime(const Value& l, const Value& r, FILT_VALUE_OPERATION op)
{
    const DateTime& left = l.getDateTime();
    const uint64_t t = static_cast<uint64_t>(left.getTime());
    if (op == FILT_OPERATION_MULT && !left.isInterval())
        fail("Filtering multiplication operation not supported for non-interval DateTime values.",
             __LINE__);
    const T::TypeE rt = r.getType().getType();
    bool number = false;
    uint64_t n = 0;
    if (filt::isIntegerType(rt)) {
        integerBits(r, n);
        number = true;
    } else if (rt == T::TYPE_DATETIME) {
        n = static_cast<uint64_t>(r.getDateTime().getTime());
        number = true;
    }
    int64_t result = 0;
    switch (op) {
    case FILT_OPERATION_PLUS:
        if (!number)
            fail("Filtering addition operation of Left-hand DateTime value not compatible with "
                 "right-hand value type.",
                 __LINE__);
        result = static_cast<int64_t>(t + n);
        break;
    case FILT_OPERATION_MINUS:
        if (!number)
            fail("Filtering subtraction operation of Left-hand DateTime value not compatible "
                 "with right-hand value type.",
                 __LINE__);
        result = static_cast<int64_t>(t - n);
        break;
    default:
        if (number) {
            result = static_cast<int64_t>(t * n);
        } else if (rt == T::TYPE_REAL32 || rt == T::TYPE_REAL64) {
            const double x = static_cast<double>(left.getTime())
                             * (rt == T::TYPE_REAL32 ? r.getReal32() : r.getReal64());
            // Truncated toward zero; out of range saturates rather than
            // leaving the conversion undefined.
            result = x != x ? 0
                     : x >= 9223372036854775807.0 ? INT64_MAX
                     : x <= -9223372036854775808.0 ? INT64_MIN
                                                   : static_cast<int64_t>(x);
        } else {
            fail("Filtering multiplication operation of Left-hand DateTime value not compatible "
                 "with right-hand value type.",
                 __LINE__);
        }
    }
    return Value(DateTime(result, left.isInterval()), T::TYPE_DATETIME);
}

}  // namespace

T::TypeE getResultType(T::TypeE lhsType, T::TypeE rhsType)
{
    if (lhsType == T::TYPE_DATETIME)
        return T::TYPE_DATETIME;
    if (rhsType == T::TYPE_DATETIME) {
        StackTrack mark("getResultType()", "ArithmeticOperators", filt::NAMESPACE_NAME, __LINE__);
        filt::throwInvalid("Datetime values can only be applied to other Datetime values in "
                           "Filtering arithmetic operations.");
    }
    const unsigned lk = kindOf(lhsType), rk = kindOf(rhsType);
    if (lk == 0 || rk == 0) {
        StackTrack mark("getResultType()", "ArithmeticOperators", filt::NAMESPACE_NAME, __LINE__);
        filt::throwInvalid(RAW_TYPES);
    }
    const unsigned size = sizeOf(lhsType) > sizeOf(rhsType) ? sizeOf(lhsType) : sizeOf(rhsType);
    const unsigned kind = lk == 3 || rk == 3 ? 3 : lk == 1 || rk == 1 ? 1 : 2;
    return static_cast<T::TypeE>(size + kind);
}

Value operate(const Value& lhs, const Value& rhs, FILT_VALUE_OPERATION operation)
{
    const T::TypeE row = operation == FILT_OPERATION_DIV
                             ? T::TYPE_REAL64
                             : getResultType(lhs.getType().getType(), rhs.getType().getType());
    if (lhs.isArray() || rhs.isArray())
        fail("Array types are not currently supported for API Filter arithmetic operations",
             __LINE__);
    switch (row) {
    case T::TYPE_SINT8:
        return small<int8_t>(row, lhs, rhs, operation);
    case T::TYPE_UINT8:
        return small<uint8_t>(row, lhs, rhs, operation);
    case T::TYPE_SINT16:
        return small<int16_t>(row, lhs, rhs, operation);
    case T::TYPE_UINT16:
        return small<uint16_t>(row, lhs, rhs, operation);
    case T::TYPE_SINT32:
        return wide<uint32_t, int32_t>(row, lhs, rhs, operation);
    case T::TYPE_UINT32:
        return wide<uint32_t, uint32_t>(row, lhs, rhs, operation);
    case T::TYPE_SINT64:
        return wide<uint64_t, Value::sint64>(row, lhs, rhs, operation);
    case T::TYPE_UINT64:
        return wide<uint64_t, Value::uint64>(row, lhs, rhs, operation);
    case T::TYPE_REAL32:
        return real<float>(row, lhs, rhs, operation);
    case T::TYPE_REAL64:
        return real<double>(row, lhs, rhs, operation);
    case T::TYPE_DATETIME:
        return datetime(lhs, rhs, operation);
    default:
        // Two strings, a reference: no row of the table.
        fail(RAW_TYPES, __LINE__);
    }
}

Value add(const Value& lhs, const Value& rhs)
{
    return operate(lhs, rhs, FILT_OPERATION_PLUS);
}
Value subtract(const Value& lhs, const Value& rhs)
{
    return operate(lhs, rhs, FILT_OPERATION_MINUS);
}
Value multiply(const Value& lhs, const Value& rhs)
{
    return operate(lhs, rhs, FILT_OPERATION_MULT);
}
Value divide(const Value& lhs, const Value& rhs)
{
    return operate(lhs, rhs, FILT_OPERATION_DIV);
}

namespace com::vantor::pelk::tirsa::api::filt {

bool isIntegerType(Type::TypeE type)
{
    switch (type) {
    case T::TYPE_SINT8:
    case T::TYPE_UINT8:
    case T::TYPE_SINT16:
    case T::TYPE_UINT16:
    case T::TYPE_SINT32:
    case T::TYPE_UINT32:
    case T::TYPE_SINT64:
    case T::TYPE_UINT64:
        return true;
    default:
        return false;
    }
}

bool readInteger(const Value& v, int64_t& s, uint64_t& u)
{
    switch (v.getType().getType()) {
    case T::TYPE_SINT8:
        s = v.getSint8();
        return true;
    case T::TYPE_SINT16:
        s = v.getSint16();
        return true;
    case T::TYPE_SINT32:
        s = v.getSint32();
        return true;
    case T::TYPE_SINT64:
        s = v.getSint64();
        return true;
    case T::TYPE_UINT8:
        u = v.getUint8();
        return false;
    case T::TYPE_UINT16:
        u = v.getUint16();
        return false;
    case T::TYPE_UINT32:
        u = v.getUint32();
        return false;
    default:
        u = v.getUint64();
        return false;
    }
}

#define FILT_ARITHMETIC(Name, function)                                                     \
    Name::Name(const ConstValueExpressionRef& lhs, const ConstValueExpressionRef& rhs)     \
        : ArithmeticExpression(lhs, rhs, &::function)                                      \
    {                                                                                       \
    }
FILT_ARITHMETIC(AdditionOperation, add)
FILT_ARITHMETIC(SubtractionOperation, subtract)
FILT_ARITHMETIC(MultiplicationOperation, multiply)
FILT_ARITHMETIC(DivisionOperation, divide)
#undef FILT_ARITHMETIC

}  // namespace com::vantor::pelk::tirsa::api::filt
