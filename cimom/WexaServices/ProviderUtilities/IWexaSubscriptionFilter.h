// IWexaSubscriptionFilter: a set of property names that narrows a change
// subscription to changes of those properties. CWexaSubscriptionFilter is
// the plain implementation. Not changed once handed to a subscription.
#ifndef IWEXA_SUBSCRIPTION_FILTER_H
#define IWEXA_SUBSCRIPTION_FILTER_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaSubscriptionFilter {
public:
    virtual ~IWexaSubscriptionFilter() {}
    // The names of the filter; default: none.
    virtual WXNValSlist<WXNString> getPropertyNames() const { return WXNValSlist<WXNString>(); }

protected:
    IWexaSubscriptionFilter() {}
};

class CWexaSubscriptionFilter : public IWexaSubscriptionFilter {
public:
    CWexaSubscriptionFilter() {}
    explicit CWexaSubscriptionFilter(const WXNValSlist<WXNString>& names) : _names(names) {}

    void addPropertyName(const WXNString& name) { _names.append(name); }
    WXNValSlist<WXNString> getPropertyNames() const override { return _names; }

private:
    WXNValSlist<WXNString> _names;
};

#endif
