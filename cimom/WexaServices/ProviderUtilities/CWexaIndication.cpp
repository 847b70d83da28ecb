#include "CWexaIndication.h"

CWexaIndication::CWexaIndication(WXNSmrPtr<IWexaObject> object, IndicationType type,
                                 WXNSmrPtr<WXNValSlist<WXNString> > changedProperties,
                                 void* indicationData, IndicationIntent intent,
                                 WXNSmrPtr<WXNValSlist<WXNString> > classList, bool bellwether)
    : _object(object), _type(type), _changedProperties(changedProperties),
      _indicationData(indicationData), _intent(intent), _classList(classList),
      _bellwether(bellwether)
{
}

CWexaIndication::~CWexaIndication() {}

WXNSmrPtr<IWexaObject> CWexaIndication::getObject() const
{
    return _object;
}

IWexaIndication::IndicationType CWexaIndication::getIndicationType() const
{
    return _type;
}

WXNSmrPtr<WXNValSlist<WXNString> > CWexaIndication::getChangedProperties() const
{
    return _changedProperties;
}

void* CWexaIndication::getIndicationData() const
{
    return _indicationData;
}

IWexaIndication::IndicationIntent CWexaIndication::getIntent() const
{
    return _intent;
}

WXNSmrPtr<WXNValSlist<WXNString> > CWexaIndication::getClassList() const
{
    return _classList;
}

bool CWexaIndication::isBellwether() const
{
    return _bellwether;
}
