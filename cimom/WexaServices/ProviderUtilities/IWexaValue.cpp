#include "IWexaValue.h"

#include "CIMValueText.h"

#include <limits>
#include <type_traits>

#include "CIMValueText.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"

namespace {

bool nameIs(const WXNString& name, const char* cimName)
{
    return name.compareTo(cimName, 0) == 0;
}

// The types an operator works in.
enum TypeCode {
    T_SINT8, T_UINT8, T_UINT16, T_SINT16, T_SINT32, T_SINT64, T_UINT32, T_UINT64,
    T_REAL32, T_REAL64, T_STRING, T_OTHER
};

TypeCode codeOfName(const WXNString& name)
{
    static const struct {
        const char* name;
        TypeCode code;
    } names[] = {{"sint8", T_SINT8},   {"uint8", T_UINT8},   {"uint16", T_UINT16},
                 {"sint16", T_SINT16}, {"sint32", T_SINT32}, {"sint64", T_SINT64},
                 {"uint32", T_UINT32}, {"uint64", T_UINT64}, {"real32", T_REAL32},
                 {"real64", T_REAL64}, {"string", T_STRING}};
    for (const auto& entry : names) {
        if (nameIs(name, entry.name))
            return entry.code;
    }
    return T_OTHER;
}

// The type an operator works in: the wider operand's, the left one's on a tie.
// The shared descriptors are known by identity, without a copy of the name
// for every pair of operands.
TypeCode operationType(const IWexaValue& lhs, const IWexaValue& rhs)
{
    const IWexaValue& wider = rhs.size() > lhs.size() ? rhs : lhs;
    const WXNSmrPtr<IWexaType> type = wider.getType();
    const IWexaType* const shared = type.Get();
    if (shared != nullptr) {
        static const struct {
            const WXNSmrPtr<IWexaType>* type;
            TypeCode code;
        } known[] = {{&CWexaType::uint64, T_UINT64}, {&CWexaType::uint32, T_UINT32},
                     {&CWexaType::sint64, T_SINT64}, {&CWexaType::sint32, T_SINT32},
                     {&CWexaType::string, T_STRING}, {&CWexaType::real64, T_REAL64},
                     {&CWexaType::real32, T_REAL32}, {&CWexaType::uint16, T_UINT16},
                     {&CWexaType::sint16, T_SINT16}, {&CWexaType::uint8, T_UINT8},
                     {&CWexaType::sint8, T_SINT8},   {&CWexaType::boolean, T_OTHER},
                     {&CWexaType::datetime, T_OTHER}, {&CWexaType::char16, T_OTHER}};
        for (const auto& entry : known) {
            if (entry.type->Get() == shared)
                return entry.code;
        }
    }
    return codeOfName(type->getName());
}

enum Comparison { Less, Greater, LessEqual, GreaterEqual };

template <typename T>
bool compareAs(const T& a, const T& b, Comparison how)
{
    switch (how) {
    case Less:
        return a < b;
    case Greater:
        return a > b;
    case LessEqual:
        return a <= b;
    case GreaterEqual:
        return a >= b;
    }
    return false;
}

// Left operand read first, as for the arithmetic operators.
template <typename T, typename Get>
bool compareWith(const IWexaValue& lhs, const IWexaValue& rhs, Get get, Comparison how)
{
    T a = get(lhs);
    T b = get(rhs);
    return compareAs<T>(a, b, how);
}

bool compareValues(const IWexaValue& lhs, const IWexaValue& rhs, Comparison how)
{
    switch (operationType(lhs, rhs)) {
    case T_SINT8:
        return compareWith<int>(
            lhs, rhs, [](const IWexaValue& v) { return static_cast<signed char>(v.getAsSInt8()); }, how);
    case T_UINT8:
        return compareWith<unsigned>(lhs, rhs, [](const IWexaValue& v) { return v.getAsUInt8(); }, how);
    case T_UINT16:
        return compareWith<unsigned>(lhs, rhs, [](const IWexaValue& v) { return v.getAsUInt16(); }, how);
    case T_SINT16:
        return compareWith<int>(lhs, rhs, [](const IWexaValue& v) { return v.getAsSInt16(); }, how);
    case T_SINT32:
        return compareWith<int>(lhs, rhs, [](const IWexaValue& v) { return v.getAsInt(); }, how);
    case T_SINT64:
        return compareWith<WXNsint64>(lhs, rhs, [](const IWexaValue& v) { return v.getAsInt64(); }, how);
    case T_UINT32:
        return compareWith<unsigned>(lhs, rhs, [](const IWexaValue& v) { return v.getAsUInt(); }, how);
    case T_UINT64:
        return compareWith<WXNuint64>(lhs, rhs, [](const IWexaValue& v) { return v.getAsUInt64(); }, how);
    case T_REAL32:
        return compareWith<float>(lhs, rhs, [](const IWexaValue& v) { return v.getAsFloat(); }, how);
    case T_REAL64:
        return compareWith<double>(lhs, rhs, [](const IWexaValue& v) { return v.getAsDouble(); }, how);
    // WXNString orders without regard to case.
    case T_STRING:
        return compareWith<WXNString>(lhs, rhs, [](const IWexaValue& v) { return v.getAsString(); }, how);
    case T_OTHER:
        break;
    }
    throw 0;
}

enum Arithmetic { Add, Subtract, Multiply, Divide };

// Integers wrap in the width they are computed in; unsigned arithmetic keeps
// that defined. A division without a result is refused rather than left to
// trap, which would take the whole server down from a query.
template <typename U>
U unsignedOp(U a, U b, Arithmetic op)
{
    switch (op) {
    case Add:
        return static_cast<U>(a + b);
    case Subtract:
        return static_cast<U>(a - b);
    case Multiply:
        return static_cast<U>(a * b);
    case Divide:
        if (b == 0)
            throw 0;
        return static_cast<U>(a / b);
    }
    return 0;
}

template <typename S>
S signedOp(S a, S b, Arithmetic op)
{
    typedef typename std::make_unsigned<S>::type U;
    if (op == Divide) {
        if (b == 0 || (b == -1 && a == std::numeric_limits<S>::min()))
            throw 0;
        return static_cast<S>(a / b);
    }
    return static_cast<S>(unsignedOp<U>(static_cast<U>(a), static_cast<U>(b), op));
}

template <typename R>
R realOp(R a, R b, Arithmetic op)
{
    switch (op) {
    case Add:
        return a + b;
    case Subtract:
        return a - b;
    case Multiply:
        return a * b;
    case Divide:
        return a / b;
    }
    return 0;
}

// Both operands are read with the getter of the working type, left first, so
// that the left operand's failure is the one reported.
template <typename Get, typename Compute>
WXNValue compute(const IWexaValue& lhs, const IWexaValue& rhs, Get get, Compute fn,
                 const WXNSmrPtr<IWexaType>& resultType)
{
    auto a = get(lhs);
    auto b = get(rhs);
    return WXNValue(new CWexaValue(fn(a, b), resultType));
}

WXNSmrPtr<IWexaValue> combine(const IWexaValue& lhs, const IWexaValue& rhs, Arithmetic op)
{
    const TypeCode code = operationType(lhs, rhs);
    // The narrow types and sint32 are computed in a signed 32-bit integer.
    auto asInt = [op](int a, int b) { return signedOp<int>(a, b, op); };
    if (code == T_UINT8)
        return compute(lhs, rhs, [](const IWexaValue& v) { return static_cast<int>(v.getAsUInt8()); },
                       asInt, CWexaType::sint32);
    if (code == T_SINT8)
        return compute(lhs, rhs,
                       [](const IWexaValue& v) {
                           return static_cast<int>(static_cast<signed char>(v.getAsSInt8()));
                       },
                       asInt, CWexaType::sint32);
    if (code == T_UINT16)
        return compute(lhs, rhs, [](const IWexaValue& v) { return static_cast<int>(v.getAsUInt16()); },
                       asInt, CWexaType::sint32);
    if (code == T_SINT16)
        return compute(lhs, rhs, [](const IWexaValue& v) { return static_cast<int>(v.getAsSInt16()); },
                       asInt, CWexaType::sint32);
    if (code == T_SINT32)
        return compute(lhs, rhs, [](const IWexaValue& v) { return v.getAsInt(); }, asInt,
                       CWexaType::sint32);
    if (code == T_UINT32)
        return compute(lhs, rhs, [](const IWexaValue& v) { return v.getAsUInt(); },
                       [op](unsigned int a, unsigned int b) { return unsignedOp<unsigned int>(a, b, op); },
                       CWexaType::uint32);
    if (code == T_SINT64)
        return compute(lhs, rhs, [](const IWexaValue& v) { return v.getAsInt64(); },
                       [op](WXNsint64 a, WXNsint64 b) { return signedOp<WXNsint64>(a, b, op); },
                       CWexaType::sint64);
    if (code == T_UINT64)
        return compute(lhs, rhs, [](const IWexaValue& v) { return v.getAsUInt64(); },
                       [op](WXNuint64 a, WXNuint64 b) { return unsignedOp<WXNuint64>(a, b, op); },
                       CWexaType::uint64);
    if (code == T_REAL32)
        return compute(lhs, rhs, [](const IWexaValue& v) { return v.getAsFloat(); },
                       [op](float a, float b) { return realOp<float>(a, b, op); }, CWexaType::real32);
    if (code == T_REAL64)
        return compute(lhs, rhs, [](const IWexaValue& v) { return v.getAsDouble(); },
                       [op](double a, double b) { return realOp<double>(a, b, op); },
                       CWexaType::real64);
    if (op == Add && code == T_STRING)
        return compute(lhs, rhs, [](const IWexaValue& v) { return v.getAsString(); },
                       [](const WXNString& a, const WXNString& b) { return a + b; }, CWexaType::string);
    throw 0;
}

bool isBooleanTyped(const IWexaValue& value) { return nameIs(value.getType()->getName(), "boolean"); }

}  // namespace

IWexaValue::~IWexaValue() {}

bool IWexaValue::operator==(const IWexaValue& rhs) const
{
    if (this == &rhs)
        return true;
    WXNSmrPtr<IWexaType> type = getType();
    WXNSmrPtr<IWexaType> otherType = rhs.getType();
    if (!(*type == *otherType))
        return false;
    // Two datetimes are equal as instants, whatever offset each is written at.
    if (!type.IsNull() && !type->isArray() && nameIs(type->getName(), "datetime") && isAssigned() &&
        rhs.isAssigned())
        return CIMValueText::sameDatetime(toString(), rhs.toString());
    return toString() == rhs.toString();
}

const WXNSmrPtr<IWexaType> IWexaValue::getType() const { return WXNSmrPtr<IWexaType>(); }

WXNString IWexaValue::getAsString() const { return WXNString(); }

std::ostream& IWexaValue::getAsStream(std::ostream& os) const
{
    os << getAsString();
    return os;
}

int IWexaValue::getAsInt() const { return 0; }

WXNsint64 IWexaValue::getAsInt64() const { return 0; }

WXNuint64 IWexaValue::getAsUInt64() const { return 0; }

unsigned int IWexaValue::getAsUInt() const { return 0; }

WXNuint16 IWexaValue::getAsUInt16() const { return 0; }

WXNsint16 IWexaValue::getAsSInt16() const { return 0; }

WXNsint8 IWexaValue::getAsSInt8() const { return 0; }

WXNuint8 IWexaValue::getAsUInt8() const { return 0; }

WXNuint8 IWexaValue::getAsChart16() const { return 0; }

double IWexaValue::getAsDouble() const { return 0; }

float IWexaValue::getAsFloat() const { return 0; }

bool IWexaValue::getAsBool() const { return false; }

WXNSmrPtr<IWexaObject> IWexaValue::getObject() const { return WXNSmrPtr<IWexaObject>(); }

WXNSmrPtr<IWexaInstanceName> IWexaValue::getReference() const
{
    return WXNSmrPtr<IWexaInstanceName>();
}

const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > IWexaValue::getArray() const
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >();
}

WXNSmrPtr<IWexaClass> IWexaValue::getClass() const { return WXNSmrPtr<IWexaClass>(); }

WXNString IWexaValue::toString() const { return WXNString(); }

WXNSmrPtr<IWexaValue> IWexaValue::equal(const IWexaValue& rhs) const
{
    bool same = toString().compareTo(rhs.toString(), 0) == 0;
    return WXNValue(new CWexaValue(same, CWexaType::boolean));
}

WXNSmrPtr<IWexaValue> IWexaValue::operator-() const
{
    WXNString name = getType()->getName();
    if (nameIs(name, "uint8") || nameIs(name, "sint8") || nameIs(name, "uint16") ||
        nameIs(name, "sint16") || nameIs(name, "sint32") || nameIs(name, "uint32")) {
        unsigned int bits;
        if (nameIs(name, "uint8"))
            bits = getAsUInt8();
        else if (nameIs(name, "sint8"))
            bits = static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(getAsSInt8())));
        else if (nameIs(name, "uint16"))
            bits = getAsUInt16();
        else if (nameIs(name, "sint16"))
            bits = static_cast<unsigned int>(static_cast<int>(getAsSInt16()));
        else if (nameIs(name, "sint32"))
            bits = static_cast<unsigned int>(getAsInt());
        else
            bits = getAsUInt();
        return WXNValue(new CWexaValue(static_cast<int>(0u - bits), CWexaType::sint32));
    }
    if (nameIs(name, "sint64")) {
        WXNuint64 bits = static_cast<WXNuint64>(getAsInt64());
        return WXNValue(new CWexaValue(static_cast<WXNsint64>(0u - bits), CWexaType::sint64));
    }
    if (nameIs(name, "real32"))
        return WXNValue(new CWexaValue(-getAsFloat(), CWexaType::real32));
    if (nameIs(name, "real64"))
        return WXNValue(new CWexaValue(-getAsDouble(), CWexaType::real64));
    throw 0;
}

WXNSmrPtr<IWexaValue> IWexaValue::operator!() const
{
    if (!isBooleanTyped(*this))
        throw 0;
    return WXNValue(new CWexaValue(!getAsBool(), CWexaType::boolean));
}

WXNSmrPtr<IWexaValue> IWexaValue::operator!=(const IWexaValue& rhs) const
{
    bool differ = toString().compareTo(rhs.toString(), 0) != 0;
    return WXNValue(new CWexaValue(differ, CWexaType::boolean));
}

bool IWexaValue::operator>(const IWexaValue& rhs) const { return compareValues(*this, rhs, Greater); }

bool IWexaValue::operator<(const IWexaValue& rhs) const { return compareValues(*this, rhs, Less); }

bool IWexaValue::operator>=(const IWexaValue& rhs) const
{
    return compareValues(*this, rhs, GreaterEqual);
}

bool IWexaValue::operator<=(const IWexaValue& rhs) const
{
    return compareValues(*this, rhs, LessEqual);
}

WXNSmrPtr<IWexaValue> IWexaValue::operator+(const IWexaValue& rhs) const
{
    return combine(*this, rhs, Add);
}

WXNSmrPtr<IWexaValue> IWexaValue::operator-(const IWexaValue& rhs) const
{
    return combine(*this, rhs, Subtract);
}

WXNSmrPtr<IWexaValue> IWexaValue::operator/(const IWexaValue& rhs) const
{
    return combine(*this, rhs, Divide);
}

WXNSmrPtr<IWexaValue> IWexaValue::operator*(const IWexaValue& rhs) const
{
    return combine(*this, rhs, Multiply);
}

WXNSmrPtr<IWexaValue> IWexaValue::operator||(const IWexaValue& rhs) const
{
    if (!isBooleanTyped(*this))
        throw 0;
    bool result = getAsBool() ? true : rhs.getAsBool();
    return WXNValue(new CWexaValue(result, CWexaType::boolean));
}

WXNSmrPtr<IWexaValue> IWexaValue::operator&&(const IWexaValue& rhs) const
{
    if (!isBooleanTyped(*this))
        throw 0;
    bool result = getAsBool() ? rhs.getAsBool() : false;
    return WXNValue(new CWexaValue(result, CWexaType::boolean));
}

IWexaValue::operator WXNuint64() const { return getAsUInt64(); }

IWexaValue::operator bool() const { return getAsBool(); }

IWexaValue::operator unsigned int() const { return getAsUInt(); }

IWexaValue::operator int() const { return getAsInt(); }

IWexaValue::operator double() const { return getAsDouble(); }

IWexaValue::operator float() const { return getAsFloat(); }

IWexaValue::operator WXNSmrPtr<IWexaInstanceName>() const { return getReference(); }

IWexaValue::operator WXNsint16() const { return getAsSInt16(); }

IWexaValue::operator WXNuint16() const { return getAsUInt16(); }

IWexaValue::operator WXNuint8() const { return getAsUInt8(); }

IWexaValue::operator WXNsint8() const { return getAsSInt8(); }

bool IWexaValue::isNumeric() const { return false; }

size_t IWexaValue::size() const { return 0; }

bool IWexaValue::isAssigned() const { return true; }
