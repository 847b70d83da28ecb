#include "CWexaClientObject.h"

#include "IWexaClientIndicationManager.h"

CWexaClientObject::CWexaClientObject(const WXNString& nameSpace, const WXNString& className,
                                     const WXNString& key, WXNSmrPtr<PropertyList> properties)
    : CWexaBaseObject(nameSpace, className, key, properties)
{
}

CWexaClientObject::CWexaClientObject(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath,
                                     const WXNString& className, const WXNString& key,
                                     WXNSmrPtr<PropertyList> properties)
    : CWexaBaseObject(nameSpacePath, className, key, properties)
{
}

CWexaClientObject::CWexaClientObject(const IWexaObject& source, bool copyProperties)
    : CWexaBaseObject(source, copyProperties)
{
}

CWexaClientObject::CWexaClientObject(const IWexaObject& source,
                                     WXNSmrPtr<WXNValSlist<WXNString> > propertyFilter,
                                     bool filterOutKeyProperties)
    : CWexaBaseObject(source, propertyFilter, filterOutKeyProperties)
{
}

CWexaClientObject::~CWexaClientObject() {}

bool CWexaClientObject::registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                         IWexaIndication::IndicationType type,
                                         WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    return getClientIndicationManager()->subscribe(getInstanceName(), subscriber, type, filter,
                                                   false);
}

bool CWexaClientObject::deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                           IWexaIndication::IndicationType type,
                                           WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    return getClientIndicationManager()->unsubscribe(getInstanceName(), subscriber, type, filter,
                                                     false);
}
