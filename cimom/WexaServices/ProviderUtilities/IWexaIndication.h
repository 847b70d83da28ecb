// IWexaIndication: a legacy in-process indication (an instance that changed,
// was created, destroyed or entered a relationship), handed to
// IWexaSubscriber sinks through WXNSmrPtr. Read-only once built.
#ifndef IWEXA_INDICATION_H
#define IWEXA_INDICATION_H

#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaObject;

class IWexaIndication {
public:
    // Bit set: a registration may name several types at once.
    enum IndicationType {
        Invalid = 0,
        Change = 1,
        Addition = 2,
        Removal = 4,
        Creation = 8,
        Destruction = 16,
        EnterRelationship = 32,
        LeaveRelationship = 64,
        EnterAssociation = 128,
        LeaveAssociation = 256
    };
    enum IndicationIntent { InvalidIntent = 0, Instance = 1, Class = 2, Both = 3 };

    virtual ~IWexaIndication() = 0;
    virtual WXNSmrPtr<IWexaObject> getObject() const;              // default null
    virtual IndicationType getIndicationType() const;              // default Invalid
    // Names of the changed properties; may be null.
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getChangedProperties() const;
    // Passed through untouched; may be null.
    virtual void* getIndicationData() const;
    virtual IndicationIntent getIntent() const;                    // default InvalidIntent
    // Class names the indication also concerns; may be null.
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getClassList() const;
    virtual bool isBellwether() const;                             // default false

protected:
    IWexaIndication() {}
};

typedef WXNSmrPtr<IWexaIndication> WXNIndication;

#endif
