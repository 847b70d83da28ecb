// CWexaIndication: the legacy indication as its producer made it. Shares
// the object and the two name lists with the producer; owns nothing else.
// Only the class list changes after construction.
#ifndef CWEXA_INDICATION_H
#define CWEXA_INDICATION_H

#include "IWexaIndication.h"
#include "IWexaObject.h"

class CWexaIndication : public IWexaIndication {
public:
    // Stored as given; null pointers stay null.
    CWexaIndication(WXNSmrPtr<IWexaObject> object, IWexaIndication::IndicationType indicationType,
                    WXNSmrPtr<WXNValSlist<WXNString> > changedProperties, void* indicationData,
                    IWexaIndication::IndicationIntent indicationIntent,
                    WXNSmrPtr<WXNValSlist<WXNString> > classList, bool isBellwether);
    ~CWexaIndication() override;

    IndicationType getIndicationType() const override;
    WXNSmrPtr<IWexaObject> getObject() const override;
    WXNSmrPtr<WXNValSlist<WXNString> > getChangedProperties() const override;
    void* getIndicationData() const override;
    IndicationIntent getIndicationIntent() const override;
    // The type word, the object's instance name (both ends and the
    // association's own name for an association) and the changed names;
    // empty for a type that has no word.
    WXNString toString() const override;
    const WXNSmrPtr<WXNValSlist<WXNString> > getIndicationClassList() const override;
    void setIndicationClassList(WXNSmrPtr<WXNValSlist<WXNString> > classList) override;
    bool isBellwether() const override;

private:
    CWexaIndication(const CWexaIndication&);
    CWexaIndication& operator=(const CWexaIndication&);

    WXNSmrPtr<IWexaObject> _object;
    IndicationType _indicationType;
    IndicationIntent _indicationIntent;
    WXNSmrPtr<WXNValSlist<WXNString> > _changedProperties;
    void* _indicationData;
    WXNSmrPtr<WXNValSlist<WXNString> > _classList;
    bool _isBellwether;
};

#endif
