// CWexaIndication: the plain legacy indication; holds what it was built
// with for the getters. Read-only once built.
#ifndef CWEXA_INDICATION_H
#define CWEXA_INDICATION_H

#include "IWexaIndication.h"
#include "IWexaObject.h"

class CWexaIndication : public IWexaIndication {
public:
    CWexaIndication(WXNSmrPtr<IWexaObject> object, IndicationType type,
                    WXNSmrPtr<WXNValSlist<WXNString> > changedProperties, void* indicationData,
                    IndicationIntent intent, WXNSmrPtr<WXNValSlist<WXNString> > classList,
                    bool bellwether);
    ~CWexaIndication() override;

    WXNSmrPtr<IWexaObject> getObject() const override;
    IndicationType getIndicationType() const override;
    WXNSmrPtr<WXNValSlist<WXNString> > getChangedProperties() const override;
    void* getIndicationData() const override;
    IndicationIntent getIntent() const override;
    WXNSmrPtr<WXNValSlist<WXNString> > getClassList() const override;
    bool isBellwether() const override;

private:
    CWexaIndication(const CWexaIndication&);
    CWexaIndication& operator=(const CWexaIndication&);

    WXNSmrPtr<IWexaObject> _object;
    IndicationType _type;
    WXNSmrPtr<WXNValSlist<WXNString> > _changedProperties;
    void* _indicationData;
    IndicationIntent _intent;
    WXNSmrPtr<WXNValSlist<WXNString> > _classList;
    bool _bellwether;
};

#endif
