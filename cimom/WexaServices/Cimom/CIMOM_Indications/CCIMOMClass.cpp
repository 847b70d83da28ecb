#include "CCIMOMClass.h"

#include "CCIMOMClassManager.h"
#include "CWexaHelper.h"
#include "IWexaObject.h"

CCIMOMClass::CCIMOMClass(const WXNString& className, WXNSmrPtr<CCIMOMClass> baseClass,
                         WXNSmrPtr<CCIMOMSubscription> classSubscription)
    : _className(className), _baseClass(baseClass), _classSubscription(classSubscription)
{}

void CCIMOMClass::addChildClass(WXNSmrPtr<CCIMOMClass> childClass)
{
    if (_childClassList.IsNull())
        _childClassList = new ClassList();
    if (!_childClassList->contains(childClass))
        _childClassList->append(childClass);
}

bool CCIMOMClass::isA(const WXNString& className) const
{
    if (_className == className)
        return true;
    if (_childClassList.IsNull())
        return false;
    WXNValSlistIterator<WXNSmrPtr<CCIMOMClass> > it(*_childClassList);
    while (it()) {
        if (it.key()->isA(className))
            return true;
    }
    return false;
}

bool CCIMOMClass::isA(WXNSmrPtr<CCIMOMClass> other) const
{
    return isA(other->getClassName());
}

void CCIMOMClass::subscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter,
                            WXNSmrPtr<CSubscriber> subscriber, WXNSmrPtr<IWexaValue> instance)
{
    _classSubscription->subscribe(filter, subscriber, instance);
}

bool CCIMOMClass::unsubscribe(WXNSmrPtr<CCIMOMIndicationFilter> filter,
                              WXNSmrPtr<CSubscriber> subscriber, WXNSmrPtr<IWexaValue> instance)
{
    return _classSubscription->unsubscribe(filter, subscriber, instance);
}

void CCIMOMClass::notify(const WXNSmrPtr<IWexaIndication>& indication)
{
    // Only the catch-all class looks up both ends of an association, so an
    // association reaches the subscribers of each referenced instance once.
    bool isAssociation = _className.equalsIgnoreCase(CCIMOMClassManager::CATCH_ALL_CLASS) &&
                         CWexaHelper::isAssociation(indication->getObject());
    _classSubscription->notify(indication, isAssociation);
    if (!_baseClass.IsNull())
        _baseClass->notify(indication);
}

void CCIMOMClass::removeSubscriber(const CSubscriberID& subscriberID,
                                   WXNSmrPtr<CCIMOMDeletedFilterRecord::List>& deletedFilters)
{
    _classSubscription->removeSubscriber(subscriberID, deletedFilters);
    if (_childClassList.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<CCIMOMClass> > it(*_childClassList);
    while (it())
        it.key()->removeSubscriber(subscriberID, deletedFilters);
}
