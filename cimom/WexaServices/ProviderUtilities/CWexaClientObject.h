// CWexaClientObject: a stand-alone instance, usually a copy of another,
// whose observer registrations go to the process-wide client indication
// manager under the object's instance name instead of staying with the
// object. Everything else is CWexaBaseObject's.
#ifndef CWEXA_CLIENT_OBJECT_H
#define CWEXA_CLIENT_OBJECT_H

#include "CWexaBaseObject.h"
#include "IWexaIndication.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"

class CWexaClientObject : public CWexaBaseObject {
public:
    CWexaClientObject(const WXNString& nameSpace, const WXNString& className, const WXNString& key,
                      WXNSmrPtr<PropertyList> properties);
    CWexaClientObject(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath, const WXNString& className,
                      const WXNString& key, WXNSmrPtr<PropertyList> properties);
    CWexaClientObject(const IWexaObject& source, bool copyProperties);
    CWexaClientObject(const IWexaObject& source, WXNSmrPtr<WXNValSlist<WXNString> > propertyFilter,
                      bool filterOutKeyProperties);
    ~CWexaClientObject() override;

    // Answer the client indication manager's subscribe / unsubscribe for
    // this instance (never class-based).
    bool registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                          IWexaIndication::IndicationType type,
                          WXNSmrPtr<IWexaSubscriptionFilter> filter) override;
    bool deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                            IWexaIndication::IndicationType type,
                            WXNSmrPtr<IWexaSubscriptionFilter> filter) override;

private:
    CWexaClientObject();
    CWexaClientObject(const CWexaClientObject&);
    CWexaClientObject& operator=(const CWexaClientObject&);
};

#endif
