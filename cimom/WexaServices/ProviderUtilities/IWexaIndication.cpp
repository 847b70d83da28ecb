#include "IWexaIndication.h"

#include "IWexaObject.h"

IWexaIndication::~IWexaIndication() {}

IWexaIndication::IndicationType IWexaIndication::getIndicationType() const
{
    return IndicationInvalid;
}

WXNSmrPtr<IWexaObject> IWexaIndication::getObject() const
{
    return WXNSmrPtr<IWexaObject>();
}

WXNSmrPtr<WXNValSlist<WXNString> > IWexaIndication::getChangedProperties() const
{
    return WXNSmrPtr<WXNValSlist<WXNString> >();
}

void* IWexaIndication::getIndicationData() const
{
    return nullptr;
}

IWexaIndication::IndicationIntent IWexaIndication::getIndicationIntent() const
{
    return IndicationInvalidIntent;
}

WXNString IWexaIndication::toString() const
{
    return WXNString();
}

const WXNSmrPtr<WXNValSlist<WXNString> > IWexaIndication::getIndicationClassList() const
{
    return WXNSmrPtr<WXNValSlist<WXNString> >();
}

void IWexaIndication::setIndicationClassList(WXNSmrPtr<WXNValSlist<WXNString> >) {}

bool IWexaIndication::isBellwether() const
{
    return false;
}
