// IWexaSubscriptionFilter: a set of property names that narrows a
// subscription to changes of those properties. In a subscription a null
// filter pointer stands for every property, an empty filter for none.
// CWexaSubscriptionFilter is the implementation; the bodies here are the
// defaults of a filter that holds nothing.
//
// No lock: a filter shared between threads is serialised by its owner.
#ifndef IWEXA_SUBSCRIPTION_FILTER_H
#define IWEXA_SUBSCRIPTION_FILTER_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaSubscriptionFilter {
public:
    virtual ~IWexaSubscriptionFilter() = 0;
    // The name's count after adding, or -1.
    virtual int addFilter(WXNString const& filterName);
    // The name's count after removing (0: gone), or -1 when it was absent.
    virtual int removeFilter(WXNString const& filterName);
    virtual bool contains(WXNString const& filterName) const;
    virtual bool isEmpty();
    virtual bool anyMatch(WXNSmrPtr<IWexaSubscriptionFilter> rhs) const;
    virtual bool anyMatch(WXNValSlist<WXNString> const& rhs) const;
    virtual bool anyMismatch(WXNSmrPtr<IWexaSubscriptionFilter> rhs) const;
    // The names of rhs that this filter lacks.
    virtual WXNSmrPtr<IWexaSubscriptionFilter> difference(WXNSmrPtr<IWexaSubscriptionFilter> rhs) const;
    virtual void addAll(WXNSmrPtr<IWexaSubscriptionFilter> rhs,
                        WXNSmrPtr<IWexaSubscriptionFilter> addedItems);
    virtual void removeAll(WXNSmrPtr<IWexaSubscriptionFilter> rhs,
                           WXNSmrPtr<IWexaSubscriptionFilter> removedItems);
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getFilterList();
    virtual WXNString toString() const;

protected:
    IWexaSubscriptionFilter() {}
};

// Callers that make filters have always found the implementation here.
#include "CWexaSubscriptionFilter.h"

#endif
