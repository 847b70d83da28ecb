#include "IWexaClass.h"

IWexaClass::~IWexaClass() {}

WXNString IWexaClass::getName() const
{
    return WXNString();
}

WXNSmrPtr<IWexaClass> IWexaClass::getBaseClass() const
{
    return WXNSmrPtr<IWexaClass>();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > IWexaClass::getClassHierarchy()
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > >();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > IWexaClass::getChildClasses()
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > >();
}
