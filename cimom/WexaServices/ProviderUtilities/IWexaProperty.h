// IWexaProperty: one named CIM value of an instance or an instance name,
// with a key flag. Held through WXNProperty and shared between objects,
// lists and instance names; no locks.
//
// Every operation has a working default, so an implementation overrides only
// what it holds.
#ifndef IWEXA_PROPERTY_H
#define IWEXA_PROPERTY_H

#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaProperty {
public:
    virtual ~IWexaProperty() = 0;
    virtual const WXNString& getName() const;                 // default "N/A"
    virtual const WXNSmrPtr<IWexaType> getType() const;       // default null
    virtual const WXNSmrPtr<IWexaValue> getValue() const;     // default null
    virtual void setValue(const WXNSmrPtr<IWexaValue>& value);
    virtual void setKey(bool isKey);
    virtual bool isKey() const;
    virtual bool isReferenceString() const;

    // Same object; or equal names (case-sensitive), equal values and equal
    // key flags. A side without a value raises WXNSmrPtr's null-pointer
    // exception.
    bool operator==(const IWexaProperty& rhs) const;

protected:
    IWexaProperty() {}
};

typedef WXNSmrPtr<IWexaProperty> WXNProperty;

#endif
