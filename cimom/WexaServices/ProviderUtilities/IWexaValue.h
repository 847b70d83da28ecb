// IWexaValue: a CIM value of any type (scalar, text, date-time, reference,
// embedded object, class or array), held through WXNValue.
//
// Every operation has a default body; implementations override what they
// hold. The comparison and arithmetic operators belong to the interface and
// read both operands through their getters: the operand with the larger
// size() decides the type (the left one on a tie). Operators that meet a
// type they cannot handle, or an integer division that has no result (by
// zero, or the most negative value by -1), throw the integer 0: code that
// evaluates value expressions catches every exception.
//
// A value is built by one thread and then read; reading from several threads
// at once is safe.
#ifndef IWEXA_VALUE_H
#define IWEXA_VALUE_H

#include <cstddef>
#include <iosfwd>

#include "IWexaType.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaValue;
class IWexaObject;
class IWexaInstanceName;
class IWexaClass;

typedef WXNSmrPtr<IWexaValue> WXNValue;

class IWexaValue {
public:
    virtual ~IWexaValue();

    // Same object, or equal types and equal text forms (case-sensitive).
    virtual bool operator==(const IWexaValue& rhs) const;

    virtual const WXNSmrPtr<IWexaType> getType() const;
    virtual WXNString getAsString() const;
    // Writes getAsString().
    virtual std::ostream& getAsStream(std::ostream& os) const;

    virtual int getAsInt() const;
    virtual WXNsint64 getAsInt64() const;
    virtual WXNuint64 getAsUInt64() const;
    virtual unsigned int getAsUInt() const;
    virtual WXNuint16 getAsUInt16() const;
    virtual WXNsint16 getAsSInt16() const;
    virtual WXNsint8 getAsSInt8() const;
    virtual WXNuint8 getAsUInt8() const;
    virtual WXNuint8 getAsChart16() const;
    virtual double getAsDouble() const;
    virtual float getAsFloat() const;
    virtual bool getAsBool() const;

    virtual WXNSmrPtr<IWexaObject> getObject() const;
    virtual WXNSmrPtr<IWexaInstanceName> getReference() const;
    virtual const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > getArray() const;
    virtual WXNSmrPtr<IWexaClass> getClass() const;
    virtual WXNString toString() const;

    // A new boolean value: the text forms are equal without regard to case.
    virtual WXNSmrPtr<IWexaValue> equal(const IWexaValue& rhs) const;
    virtual WXNSmrPtr<IWexaValue> operator-() const;
    virtual WXNSmrPtr<IWexaValue> operator!() const;
    // A new boolean value: the text forms differ without regard to case.
    virtual WXNSmrPtr<IWexaValue> operator!=(const IWexaValue& rhs) const;
    virtual bool operator>(const IWexaValue& rhs) const;
    virtual bool operator<(const IWexaValue& rhs) const;
    virtual bool operator>=(const IWexaValue& rhs) const;
    virtual bool operator<=(const IWexaValue& rhs) const;
    virtual WXNSmrPtr<IWexaValue> operator+(const IWexaValue& rhs) const;
    virtual WXNSmrPtr<IWexaValue> operator-(const IWexaValue& rhs) const;
    virtual WXNSmrPtr<IWexaValue> operator/(const IWexaValue& rhs) const;
    virtual WXNSmrPtr<IWexaValue> operator*(const IWexaValue& rhs) const;
    virtual WXNSmrPtr<IWexaValue> operator||(const IWexaValue& rhs) const;
    virtual WXNSmrPtr<IWexaValue> operator&&(const IWexaValue& rhs) const;

    virtual operator WXNuint64() const;
    virtual operator bool() const;
    virtual operator unsigned int() const;
    virtual operator int() const;
    virtual operator double() const;
    virtual operator float() const;
    virtual operator WXNSmrPtr<IWexaInstanceName>() const;
    virtual operator WXNsint16() const;
    virtual operator WXNuint16() const;
    virtual operator WXNuint8() const;
    virtual operator WXNsint8() const;

    virtual bool isNumeric() const;
    virtual size_t size() const;
    virtual bool isAssigned() const;

protected:
    IWexaValue() {}

private:
    IWexaValue(const IWexaValue&);
    IWexaValue& operator=(const IWexaValue&);
};

#endif
