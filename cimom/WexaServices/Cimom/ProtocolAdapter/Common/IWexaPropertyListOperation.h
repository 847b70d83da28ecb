// IWexaPropertyListOperation: the PropertyList parameter of an operation; a
// null list means that the request gave none. No data; the mix-in base
// holding the value implements it.
#ifndef IWEXA_PROPERTY_LIST_OPERATION_H
#define IWEXA_PROPERTY_LIST_OPERATION_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaPropertyListOperation {
public:
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getPropertyList() const = 0;
    virtual ~IWexaPropertyListOperation() {}
};

#endif
