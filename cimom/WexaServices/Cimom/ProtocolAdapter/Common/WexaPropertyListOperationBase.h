// WexaPropertyListOperationBase: holds the PropertyList parameter: null until
// set, which means that the request gave none. The list is shared, not
// copied. Not copyable; no locking: set on the request thread before the
// operation runs, only read afterwards.
#ifndef WEXA_PROPERTY_LIST_OPERATION_BASE_H
#define WEXA_PROPERTY_LIST_OPERATION_BASE_H

#include "IWexaPropertyListOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WexaPropertyListOperationBase : public virtual IWexaPropertyListOperation {
public:
    WexaPropertyListOperationBase();
    ~WexaPropertyListOperationBase() override;

    WXNSmrPtr<WXNValSlist<WXNString> > getPropertyList() const override;
    virtual void setPropertyList(WXNSmrPtr<WXNValSlist<WXNString> > value);

protected:
    WXNSmrPtr<WXNValSlist<WXNString> > propertyList;

private:
    WexaPropertyListOperationBase(const WexaPropertyListOperationBase&) = delete;
    WexaPropertyListOperationBase& operator=(const WexaPropertyListOperationBase&) = delete;
};

#endif
