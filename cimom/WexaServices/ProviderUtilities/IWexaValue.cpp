#include "IWexaValue.h"

#include <type_traits>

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

// The type an operator works in: the wider operand's, the left one's on a tie.
WXNString operationType(const IWexaValue& lhs, const IWexaValue& rhs)
{
    const IWexaValue& wider = rhs.size() > lhs.size() ? rhs : lhs;
    return wider.getType()->getName();
}

enum Comparison { Less, Greater, LessEqual, GreaterEqual };

template <typename T>
bool compareAs(T a, T b, Comparison how)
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

bool compareValues(const IWexaValue& lhs, const IWexaValue& rhs, Comparison how)
{
    WXNString name = operationType(lhs, rhs);
    if (nameIs(name, "sint8"))
        return compareAs<int>(lhs.getAsSInt8(), rhs.getAsSInt8(), how);
    if (nameIs(name, "uint8"))
        return compareAs<unsigned>(lhs.getAsUInt8(), rhs.getAsUInt8(), how);
    if (nameIs(name, "uint16"))
        return compareAs<unsigned>(lhs.getAsUInt16(), rhs.getAsUInt16(), how);
    if (nameIs(name, "sint16"))
        return compareAs<int>(lhs.getAsSInt16(), rhs.getAsSInt16(), how);
    if (nameIs(name, "sint32"))
        return compareAs<int>(lhs.getAsInt(), rhs.getAsInt(), how);
    if (nameIs(name, "sint64"))
        return compareAs<WXNsint64>(lhs.getAsInt64(), rhs.getAsInt64(), how);
    if (nameIs(name, "uint32"))
        return compareAs<unsigned>(lhs.getAsUInt(), rhs.getAsUInt(), how);
    if (nameIs(name, "uint64"))
        return compareAs<WXNuint64>(lhs.getAsUInt64(), rhs.getAsUInt64(), how);
    if (nameIs(name, "real32"))
        return compareAs<float>(lhs.getAsFloat(), rhs.getAsFloat(), how);
    if (nameIs(name, "real64"))
        return compareAs<double>(lhs.getAsDouble(), rhs.getAsDouble(), how);
    if (nameIs(name, "string")) {
        // WXNString orders without regard to case.
        WXNString a = lhs.getAsString();
        WXNString b = rhs.getAsString();
        return compareAs<const WXNString&>(a, b, how);
    }
    throw 0;
}

enum Arithmetic { Add, Subtract, Multiply, Divide };

// Integers wrap in the width they are computed in; unsigned arithmetic keeps
// that defined.
template <typename U>
U integerOp(U a, U b, Arithmetic op)
{
    switch (op) {
    case Add:
        return static_cast<U>(a + b);
    case Subtract:
        return static_cast<U>(a - b);
    case Multiply:
        return static_cast<U>(a * b);
    case Divide:
        return static_cast<U>(a / b);
    }
    return 0;
}

template <typename S>
S signedOp(S a, S b, Arithmetic op)
{
    typedef typename std::make_unsigned<S>::type U;
    if (op == Divide)
        return static_cast<S>(a / b);
    return static_cast<S>(integerOp<U>(static_cast<U>(a), static_cast<U>(b), op));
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

WXNSmrPtr<IWexaValue> combine(const IWexaValue& lhs, const IWexaValue& rhs, Arithmetic op)
{
    WXNString name = operationType(lhs, rhs);
    // The narrow types and sint32 are computed in a signed 32-bit integer.
    if (nameIs(name, "uint8"))
        return WXNValue(new CWexaValue(signedOp<int>(lhs.getAsUInt8(), rhs.getAsUInt8(), op), CWexaType::sint32));
    if (nameIs(name, "sint8"))
        return WXNValue(new CWexaValue(signedOp<int>(static_cast<signed char>(lhs.getAsSInt8()),
                                            static_cast<signed char>(rhs.getAsSInt8()), op),
                              CWexaType::sint32));
    if (nameIs(name, "uint16"))
        return WXNValue(new CWexaValue(signedOp<int>(lhs.getAsUInt16(), rhs.getAsUInt16(), op), CWexaType::sint32));
    if (nameIs(name, "sint16"))
        return WXNValue(new CWexaValue(signedOp<int>(lhs.getAsSInt16(), rhs.getAsSInt16(), op), CWexaType::sint32));
    if (nameIs(name, "sint32"))
        return WXNValue(new CWexaValue(signedOp<int>(lhs.getAsInt(), rhs.getAsInt(), op), CWexaType::sint32));
    if (nameIs(name, "uint32"))
        return WXNValue(new CWexaValue(integerOp<unsigned int>(lhs.getAsUInt(), rhs.getAsUInt(), op),
                              CWexaType::uint32));
    if (nameIs(name, "sint64"))
        return WXNValue(new CWexaValue(signedOp<WXNsint64>(lhs.getAsInt64(), rhs.getAsInt64(), op),
                              CWexaType::sint64));
    if (nameIs(name, "uint64"))
        return WXNValue(new CWexaValue(integerOp<WXNuint64>(lhs.getAsUInt64(), rhs.getAsUInt64(), op),
                              CWexaType::uint64));
    if (nameIs(name, "real32"))
        return WXNValue(new CWexaValue(realOp<float>(lhs.getAsFloat(), rhs.getAsFloat(), op), CWexaType::real32));
    if (nameIs(name, "real64"))
        return WXNValue(new CWexaValue(realOp<double>(lhs.getAsDouble(), rhs.getAsDouble(), op),
                              CWexaType::real64));
    if (op == Add && nameIs(name, "string"))
        return WXNValue(new CWexaValue(lhs.getAsString() + rhs.getAsString(), CWexaType::string));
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
    return toString() == rhs.toString();
}

const WXNSmrPtr<IWexaType> IWexaValue::getType() const { return WXNSmrPtr<IWexaType>(); }

WXNString IWexaValue::getAsString() const { return WXNString(); }

std::ostream& IWexaValue::getAsStream(std::ostream& os) const { return os; }

int IWexaValue::getAsInt() const { return 0; }

WXNsint64 IWexaValue::getAsInt64() const { return 0; }

WXNuint64 IWexaValue::getAsUInt64() const { return 0; }

unsigned int IWexaValue::getAsUInt() const { return 0; }

WXNuint16 IWexaValue::getAsUInt16() const { return 0; }

WXNsint16 IWexaValue::getAsSInt16() const { return 0; }

WXNsint8 IWexaValue::getAsSInt8() const { return 0; }

WXNuint8 IWexaValue::getAsUInt8() const { return 0; }

WXNuint16 IWexaValue::getAsChart16() const { return 0; }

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
