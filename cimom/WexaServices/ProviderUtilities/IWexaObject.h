// IWexaObject: a CIM instance as the server side handles it: class name,
// instance name, properties by position and by name, a method call and
// observer registration. Held through WXNObject.
//
// Every operation has a working default ("N/A", empty, null, 0, false), so
// an implementation overrides only what it holds. includeBaseclass is for
// implementations that know their class hierarchy.
#ifndef IWEXA_OBJECT_H
#define IWEXA_OBJECT_H

#include <cstddef>

#include "IWexaActualParameter.h"
#include "IWexaIndication.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaInstanceName;
class IWexaSubscriber;
class IWexaSubscriptionFilter;

class IWexaObject {
public:
    virtual ~IWexaObject() = 0;
    virtual const WXNString& getClassName() const;
    virtual WXNString getBaseClasses() const;
    virtual const WXNSmrPtr<IWexaInstanceName> getInstanceName() const;
    virtual size_t getNumberOfProperties(bool includeBaseclass = false) const;
    virtual WXNSmrPtr<IWexaProperty> getPropertyAt(size_t position,
                                                   bool includeBaseclass = false);
    virtual WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name,
                                                       bool includeBaseclass = false);
    virtual WXNSmrPtr<IWexaValue> executeMethod(
        const WXNString& methodName,
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > inParameters,
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > outParameters);
    virtual bool registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                  IWexaIndication::IndicationType type,
                                  WXNSmrPtr<IWexaSubscriptionFilter> filter);
    virtual bool deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                    IWexaIndication::IndicationType type,
                                    WXNSmrPtr<IWexaSubscriptionFilter> filter);

    // Both have instance names and those are equal; an object without an
    // instance name equals nothing, itself included.
    bool operator==(const IWexaObject& rhs) const;

    // The local namespace text of the object's instance name's path; empty
    // when any of them is missing.
    static WXNString getLocalNameSpace(WXNSmrPtr<IWexaObject> object);

protected:
    IWexaObject() {}
};

typedef WXNSmrPtr<IWexaObject> WXNObject;
typedef WXNSmrPtr<WXNValSlist<WXNObject> > WXNObjectList;

#endif
