// CWexaSubscriptionFilter: a counted set of property names. Names compare
// without regard to letter case; each is kept once, spelled as first added,
// with the number of times it was added and not yet removed. Entries keep
// the order in which their names were first added.
//
// Shared through WXNSmrPtr; not copyable; no lock.
#ifndef CWEXA_SUBSCRIPTION_FILTER_H
#define CWEXA_SUBSCRIPTION_FILTER_H

#include <stdint.h>

#include "IWexaSubscriptionFilter.h"

class CWexaSubscriptionFilter : public IWexaSubscriptionFilter {
public:
    CWexaSubscriptionFilter();
    ~CWexaSubscriptionFilter() override;

    int addFilter(WXNString const& filterName) override;
    int removeFilter(WXNString const& filterName) override;
    bool contains(WXNString const& filterName) const override;
    bool isEmpty() override;
    // A null rhs raises the null-pointer error of WXNSmrPtr.
    bool anyMatch(WXNSmrPtr<IWexaSubscriptionFilter> rhs) const override;
    bool anyMatch(WXNValSlist<WXNString> const& rhs) const override;
    // Whether the two name sets differ (counts and order do not count); a
    // null rhs differs.
    bool anyMismatch(WXNSmrPtr<IWexaSubscriptionFilter> rhs) const override;
    // A new filter; null for a null rhs.
    WXNSmrPtr<IWexaSubscriptionFilter> difference(WXNSmrPtr<IWexaSubscriptionFilter> rhs) const override;
    // Each name of rhs gains one reference here; names that became present
    // go into addedItems when it is not null. rhs must not be null.
    void addAll(WXNSmrPtr<IWexaSubscriptionFilter> rhs,
                WXNSmrPtr<IWexaSubscriptionFilter> addedItems) override;
    // Each name of rhs present here loses one reference; names that went
    // away go into removedItems when it is not null. rhs must not be null.
    void removeAll(WXNSmrPtr<IWexaSubscriptionFilter> rhs,
                   WXNSmrPtr<IWexaSubscriptionFilter> removedItems) override;
    // The names in order, without counts; never null.
    WXNSmrPtr<WXNValSlist<WXNString> > getFilterList() override;
    // "<name> (<count>) " per entry.
    WXNString toString() const override;

private:
    struct _CFilterEntry {
        _CFilterEntry() : Count(0) {}
        _CFilterEntry(const WXNString& name, uint32_t count) : ItemName(name), Count(count) {}
        // By name, without regard to case; the count is ignored.
        bool operator==(const _CFilterEntry& other) const
        {
            return ItemName.compareTo(other.ItemName, 0) == 0;
        }

        WXNString ItemName;
        uint32_t Count;
    };

    CWexaSubscriptionFilter(const CWexaSubscriptionFilter&);
    CWexaSubscriptionFilter& operator=(const CWexaSubscriptionFilter&);

    _CFilterEntry* _find(WXNString const& filterName) const;

    WXNSmrPtr<WXNValSlist<_CFilterEntry> > _filterList;
};

#endif
