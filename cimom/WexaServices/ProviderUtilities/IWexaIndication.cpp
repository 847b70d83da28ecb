#include "IWexaIndication.h"

#include "IWexaObject.h"

IWexaIndication::~IWexaIndication() {}

WXNSmrPtr<IWexaObject> IWexaIndication::getObject() const
{
    return WXNSmrPtr<IWexaObject>();
}

IWexaIndication::IndicationType IWexaIndication::getIndicationType() const
{
    return Invalid;
}

WXNSmrPtr<WXNValSlist<WXNString> > IWexaIndication::getChangedProperties() const
{
    return WXNSmrPtr<WXNValSlist<WXNString> >();
}

void* IWexaIndication::getIndicationData() const
{
    return nullptr;
}

IWexaIndication::IndicationIntent IWexaIndication::getIntent() const
{
    return InvalidIntent;
}

WXNSmrPtr<WXNValSlist<WXNString> > IWexaIndication::getClassList() const
{
    return WXNSmrPtr<WXNValSlist<WXNString> >();
}

bool IWexaIndication::isBellwether() const
{
    return false;
}
