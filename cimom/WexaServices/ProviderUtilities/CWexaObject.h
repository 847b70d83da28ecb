// CWexaObject: the instance that providers build and keep. On top of
// CWexaBaseObject it records which properties changed since the last
// notification, keeps change observers with property filters, and sends
// legacy indications for changes, for its own creation and destruction and
// for the association instances of relationships it enters and leaves.
//
// Only the reference count is changed atomically; the changed list and the
// subscriptions are not guarded.
#ifndef CWEXA_OBJECT_H
#define CWEXA_OBJECT_H

#include "CNotificationSubscription.h"
#include "CWexaBaseObject.h"
#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "dv_si_mutex.h"

// Namespace of association instances when the object has none.
#define QUMO_NAMESPACE "/root/vantor/qumo"

class CWexaObject : public CWexaBaseObject {
public:
    typedef WXNValSlist<WXNSmrPtr<CNotificationSubscription> > SubscriptionList;

    CWexaObject(const WXNString& nameSpace, const WXNString& className, const WXNString& key,
                WXNSmrPtr<PropertyList> properties);
    CWexaObject(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath, const WXNString& className,
                const WXNString& key, WXNSmrPtr<PropertyList> properties);
    CWexaObject(const IWexaObject& source, bool copyProperties);
    CWexaObject(const IWexaObject& source, WXNSmrPtr<WXNValSlist<WXNString> > propertyFilter);
    ~CWexaObject() override;

    // Only the type Change is kept; any other answers true and does nothing.
    bool registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                          IWexaIndication::IndicationType type,
                          WXNSmrPtr<IWexaSubscriptionFilter> filter) override;
    // False for a subscriber that never registered.
    bool deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                            IWexaIndication::IndicationType type,
                            WXNSmrPtr<IWexaSubscriptionFilter> filter) override;

    // Records the name (as spelt) when the value differs; a property
    // without a current value raises WXNSmrPtr's null-pointer exception.
    virtual void setProperty(const WXNString& name, WXNSmrPtr<IWexaValue> value,
                             bool notifyObservers);
    // Flips the flag only: the property stays in its set.
    virtual void setPropertyKey(const WXNString& name, bool isKey);
    // Sends one snapshot to every subscription and clears the changed list.
    virtual void notifyObservers();
    virtual void finalConstruct();
    virtual void finalDestroy();
    virtual void enterRelationship(const WXNString& associationClassName, const WXNString& role,
                                   const WXNString& associatedRole,
                                   WXNSmrPtr<IWexaInstanceName> associatedInstanceName,
                                   void* indicationData);
    virtual void leaveRelationship(const WXNString& associationClassName, const WXNString& role,
                                   const WXNString& associatedRole,
                                   WXNSmrPtr<IWexaInstanceName> associatedInstanceName,
                                   void* indicationData);
    virtual WXNsint32 getReferenceCount();
    virtual WXNsint32 incrementReferenceCount();
    // Never below 0.
    virtual WXNsint32 decrementReferenceCount();

    SubscriptionList& getNotificationSubscriptions();

    static WXNSmrPtr<IWexaObject> iPtr(const WXNSmrPtr<CWexaObject>& object);
    // Null when the object is not a CWexaObject.
    static WXNSmrPtr<CWexaObject> cPtr(const WXNSmrPtr<IWexaObject>& object);

protected:
    CWexaObject();

    WXNValSlist<WXNString> _changedProperties;

private:
    CWexaObject(const CWexaObject&);
    CWexaObject& operator=(const CWexaObject&);

    bool _sendIndication(WXNSmrPtr<CNotificationSubscription> subscription,
                         WXNSmrPtr<IWexaObject> object, IWexaIndication::IndicationType type,
                         const WXNValSlist<WXNString>& changedProperties, void* indicationData);
    WXNSmrPtr<CNotificationSubscription> _findSubscription(const WXNSmrPtr<IWexaSubscriber>& subscriber);
    void _relationship(const WXNString& associationClassName, const WXNString& role,
                       const WXNString& associatedRole,
                       WXNSmrPtr<IWexaInstanceName> associatedInstanceName,
                       void* indicationData, IWexaIndication::IndicationType type);
    void _announce(IWexaIndication::IndicationType type);

    SubscriptionList _notificationSubscriptions;
    si_atomic_t _referenceCount;
};

#endif
