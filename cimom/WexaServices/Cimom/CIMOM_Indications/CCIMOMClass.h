// CCIMOMClass: one node of the legacy class tree: a class of the legacy
// management namespace, its parent (the catch-all class for a root class;
// none for the catch-all class itself), its children and its subscription
// table. Notifying a node notifies it and every ancestor up to the
// catch-all class; removing a subscriber from a node removes it from the
// whole subtree.
//
// Nodes are built once by the class manager and never removed; parents
// and children hold counted pointers to each other for the life of the
// process. No lock of its own: callers hold the class manager's write lock
// around subscribe, unsubscribe, notify and removeSubscriber.
#ifndef CCIMOM_CLASS_H
#define CCIMOM_CLASS_H

#include "CCIMOMDeletedFilterRecord.h"
#include "CCIMOMIndicationFilter.h"
#include "CCIMOMSubscription.h"
#include "CSubscriber.h"
#include "CSubscriberID.h"
#include "IWexaIndication.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CCIMOMClass {
public:
    typedef WXNValSlist<WXNSmrPtr<CCIMOMClass> > ClassList;

    CCIMOMClass(const WXNString& className, WXNSmrPtr<CCIMOMClass> baseClass,
                WXNSmrPtr<CCIMOMSubscription> classSubscription);

    const WXNString& getClassName() const { return _className; }
    WXNSmrPtr<CCIMOMClass> getBaseClass() const { return _baseClass; }
    // Null until the first child is added.
    WXNSmrPtr<ClassList> getChildClasses() const { return _childClassList; }
    WXNSmrPtr<CCIMOMSubscription> getSubscription() const { return _classSubscription; }

    // Appends the child unless this same node is already a child.
    void addChildClass(WXNSmrPtr<CCIMOMClass> childClass);
    // Whether the name (compared exactly) is this class or a descendant.
    bool isA(const WXNString& className) const;
    bool isA(WXNSmrPtr<CCIMOMClass> other) const;

    // instance: a reference value naming an instance, or anything else
    // (null included) for the whole class.
    void subscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter, WXNSmrPtr<CSubscriber> subscriber,
                   WXNSmrPtr<IWexaValue> instance);
    bool unsubscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter, WXNSmrPtr<CSubscriber> subscriber,
                     WXNSmrPtr<IWexaValue> instance);
    // This node's table, then each ancestor's, up to the catch-all class.
    void notify(const WXNSmrPtr<IWexaIndication>& indication);
    // This node's table, then every descendant depth first; the maps left
    // without subscribers are appended to deletedFilters (not null).
    void removeSubscriber(const CSubscriberID& subscriberID,
                          WXNSmrPtr<CCIMOMDeletedFilterRecord::List>& deletedFilters);

private:
    CCIMOMClass(const CCIMOMClass&) = delete;
    CCIMOMClass& operator=(const CCIMOMClass&) = delete;

    WXNString _className;
    WXNSmrPtr<CCIMOMClass> _baseClass;
    WXNSmrPtr<ClassList> _childClassList;
    WXNSmrPtr<CCIMOMSubscription> _classSubscription;
};

#endif
