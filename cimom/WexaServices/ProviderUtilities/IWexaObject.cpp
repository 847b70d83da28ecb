#include "IWexaObject.h"

#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"

namespace {
const WXNString& notAvailable()
{
    static const WXNString text("N/A");
    return text;
}
}  // namespace

IWexaObject::~IWexaObject() {}

const WXNString& IWexaObject::getClassName() const { return notAvailable(); }

WXNString IWexaObject::getBaseClasses() const { return WXNString(); }

const WXNSmrPtr<IWexaInstanceName> IWexaObject::getInstanceName() const
{
    return WXNSmrPtr<IWexaInstanceName>();
}

size_t IWexaObject::getNumberOfProperties(bool) const { return 0; }

WXNSmrPtr<IWexaProperty> IWexaObject::getPropertyAt(size_t, bool)
{
    return WXNSmrPtr<IWexaProperty>();
}

WXNSmrPtr<IWexaProperty> IWexaObject::getPropertyByName(const WXNString&, bool)
{
    return WXNSmrPtr<IWexaProperty>();
}

WXNSmrPtr<IWexaValue> IWexaObject::executeMethod(
    const WXNString&, WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >,
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >)
{
    return WXNSmrPtr<IWexaValue>();
}

bool IWexaObject::registerObserver(WXNSmrPtr<IWexaSubscriber>, IWexaIndication::IndicationType,
                                   WXNSmrPtr<IWexaSubscriptionFilter>)
{
    return false;
}

bool IWexaObject::deregisterObserver(WXNSmrPtr<IWexaSubscriber>,
                                     IWexaIndication::IndicationType,
                                     WXNSmrPtr<IWexaSubscriptionFilter>)
{
    return false;
}

bool IWexaObject::operator==(const IWexaObject& rhs) const
{
    WXNSmrPtr<IWexaInstanceName> name = getInstanceName();
    WXNSmrPtr<IWexaInstanceName> otherName = rhs.getInstanceName();
    if (name.IsNull() || otherName.IsNull())
        return false;
    return *name == *otherName;
}

WXNString IWexaObject::getLocalNameSpace(WXNSmrPtr<IWexaObject> object)
{
    if (object.IsNull())
        return WXNString();
    WXNSmrPtr<IWexaInstanceName> name = object->getInstanceName();
    if (name.IsNull())
        return WXNString();
    WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
    if (path.IsNull())
        return WXNString();
    return path->getLocalNameSpacePath();
}
