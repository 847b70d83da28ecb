#include "ISubscriberManager.h"

ISubscriberManager::~ISubscriberManager() {}

void ISubscriberManager::removeSubscriber(CSubscriberID const&, bool, bool) {}

void ISubscriberManager::checkSubscriberStatus() {}

WXNSmrPtr<ISubscriberManager::SubscriberList> ISubscriberManager::getCurrentSubscribers()
{
    return WXNSmrPtr<SubscriberList>();
}
