// IWexaActualParameter: one named argument or result of an extrinsic method
// call; its type is its value's type. Lists of parameters travel as
// WXNParameterList. Built by one thread and then only read.
#ifndef IWEXA_ACTUAL_PARAMETER_H
#define IWEXA_ACTUAL_PARAMETER_H

#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaActualParameter {
public:
    virtual ~IWexaActualParameter() = 0;
    virtual const WXNString& getName() const;           // default "N/A"
    virtual WXNSmrPtr<IWexaValue> getValue() const;     // default null
    // Returns const like IWexaValue::getType, so one class can be both.
    virtual const WXNSmrPtr<IWexaType> getType() const; // default null
    // Same object, or equal names (case-sensitive), types and values. A null
    // type or value on either side raises WXNSmrPtr's null-pointer exception.
    virtual bool operator==(const IWexaActualParameter& rhs) const;

protected:
    IWexaActualParameter() {}
};

typedef WXNSmrPtr<IWexaActualParameter> WXNParameter;
typedef WXNSmrPtr<WXNValSlist<WXNParameter> > WXNParameterList;

#endif
