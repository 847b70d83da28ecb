// IWexaIndication: a legacy in-process indication: something happened to a
// CIM object (a change of properties, creation, destruction, a relationship
// entered or left). Consumers receive it as WXNSmrPtr<IWexaIndication>.
// The bodies here are the defaults of an indication about nothing.
//
// Read by many threads once made; only the class list may change later, and
// a caller that changes it while others read serialises that itself.
#ifndef IWEXA_INDICATION_H
#define IWEXA_INDICATION_H

#include <stdint.h>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaObject;

class IWexaIndication {
public:
    // Single bits, so that several types travel as one mask; 32 bits wide
    // so that any mask is a value of the type.
    enum IndicationType : int32_t {
        IndicationInvalid = 0,
        IndicationChange = 1,
        IndicationAddition = 2,
        IndicationRemoval = 4,
        IndicationCreation = 8,
        IndicationDestruction = 16,
        IndicationEnterRelationship = 32,
        IndicationLeaveRelationship = 64,
        IndicationEnterAssociation = 128,
        IndicationLeaveAssociation = 256
    };
    enum IndicationIntent : int32_t {
        IndicationInvalidIntent = 0,
        IndicationInstance = 1,
        IndicationClass = 2,
        IndicationBoth = 3
    };

    virtual ~IWexaIndication() = 0;
    virtual IndicationType getIndicationType() const;
    virtual WXNSmrPtr<IWexaObject> getObject() const;
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getChangedProperties() const;
    // The producer's own data; never read, copied or freed by the model.
    virtual void* getIndicationData() const;
    virtual IndicationIntent getIndicationIntent() const;
    // One line for logs.
    virtual WXNString toString() const;
    virtual const WXNSmrPtr<WXNValSlist<WXNString> > getIndicationClassList() const;
    virtual void setIndicationClassList(WXNSmrPtr<WXNValSlist<WXNString> > classList);
    virtual bool isBellwether() const;

protected:
    IWexaIndication() {}
};

typedef WXNSmrPtr<IWexaIndication> WXNIndication;

#endif
