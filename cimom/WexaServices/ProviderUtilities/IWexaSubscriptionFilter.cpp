#include "IWexaSubscriptionFilter.h"

IWexaSubscriptionFilter::~IWexaSubscriptionFilter() {}

int IWexaSubscriptionFilter::addFilter(WXNString const&)
{
    return -1;
}

int IWexaSubscriptionFilter::removeFilter(WXNString const&)
{
    return -1;
}

bool IWexaSubscriptionFilter::contains(WXNString const&) const
{
    return false;
}

bool IWexaSubscriptionFilter::isEmpty()
{
    return true;
}

bool IWexaSubscriptionFilter::anyMatch(WXNSmrPtr<IWexaSubscriptionFilter>) const
{
    return false;
}

bool IWexaSubscriptionFilter::anyMatch(WXNValSlist<WXNString> const&) const
{
    return false;
}

bool IWexaSubscriptionFilter::anyMismatch(WXNSmrPtr<IWexaSubscriptionFilter>) const
{
    return false;
}

WXNSmrPtr<IWexaSubscriptionFilter> IWexaSubscriptionFilter::difference(
    WXNSmrPtr<IWexaSubscriptionFilter> rhs) const
{
    return rhs;
}

void IWexaSubscriptionFilter::addAll(WXNSmrPtr<IWexaSubscriptionFilter>,
                                     WXNSmrPtr<IWexaSubscriptionFilter>)
{
}

void IWexaSubscriptionFilter::removeAll(WXNSmrPtr<IWexaSubscriptionFilter>,
                                        WXNSmrPtr<IWexaSubscriptionFilter>)
{
}

WXNSmrPtr<WXNValSlist<WXNString> > IWexaSubscriptionFilter::getFilterList()
{
    return WXNSmrPtr<WXNValSlist<WXNString> >();
}

WXNString IWexaSubscriptionFilter::toString() const
{
    return WXNString();
}
