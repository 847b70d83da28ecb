#include "CWexaSubscriptionFilter.h"

CWexaSubscriptionFilter::CWexaSubscriptionFilter() : _filterList(new WXNValSlist<_CFilterEntry>) {}

CWexaSubscriptionFilter::~CWexaSubscriptionFilter() {}

CWexaSubscriptionFilter::_CFilterEntry* CWexaSubscriptionFilter::_find(
    WXNString const& filterName) const
{
    if (_filterList.IsNull())
        return nullptr;
    return _filterList->findItem(_CFilterEntry(filterName, 0));
}

int CWexaSubscriptionFilter::addFilter(WXNString const& filterName)
{
    _CFilterEntry* entry = _find(filterName);
    if (entry != nullptr)
        return static_cast<int>(++entry->Count);
    _filterList->append(_CFilterEntry(filterName, 1));
    return 1;
}

int CWexaSubscriptionFilter::removeFilter(WXNString const& filterName)
{
    _CFilterEntry* entry = _find(filterName);
    if (entry == nullptr)
        return -1;
    if (--entry->Count > 0)
        return static_cast<int>(entry->Count);
    // The entry dies with its item: compare against a copy.
    _CFilterEntry gone(*entry);
    _filterList->removeObject(gone);
    return 0;
}

bool CWexaSubscriptionFilter::contains(WXNString const& filterName) const
{
    return _find(filterName) != nullptr;
}

bool CWexaSubscriptionFilter::isEmpty()
{
    return _filterList.IsNull() || _filterList->isEmpty();
}

bool CWexaSubscriptionFilter::anyMatch(WXNSmrPtr<IWexaSubscriptionFilter> rhs) const
{
    WXNSmrPtr<WXNValSlist<WXNString> > names = rhs->getFilterList();
    if (names.IsNull())
        return false;
    return anyMatch(*names);
}

bool CWexaSubscriptionFilter::anyMatch(WXNValSlist<WXNString> const& rhs) const
{
    WXNValSlistIterator<WXNString> it(rhs);
    while (it()) {
        if (contains(it.key()))
            return true;
    }
    return false;
}

bool CWexaSubscriptionFilter::anyMismatch(WXNSmrPtr<IWexaSubscriptionFilter> rhs) const
{
    if (rhs.IsNull())
        return true;
    WXNSmrPtr<WXNValSlist<WXNString> > names = rhs->getFilterList();
    uint64_t theirs = names.IsNull() ? 0 : names->entries();
    uint64_t ours = _filterList.IsNull() ? 0 : _filterList->entries();
    if (theirs != ours)
        return true;
    if (names.IsNull())
        return false;
    WXNValSlistIterator<WXNString> it(*names);
    while (it()) {
        if (!contains(it.key()))
            return true;
    }
    return false;
}

WXNSmrPtr<IWexaSubscriptionFilter> CWexaSubscriptionFilter::difference(
    WXNSmrPtr<IWexaSubscriptionFilter> rhs) const
{
    if (rhs.IsNull())
        return WXNSmrPtr<IWexaSubscriptionFilter>();
    WXNSmrPtr<IWexaSubscriptionFilter> result(new CWexaSubscriptionFilter);
    WXNSmrPtr<WXNValSlist<WXNString> > names = rhs->getFilterList();
    if (names.IsNull())
        return result;
    WXNValSlistIterator<WXNString> it(*names);
    while (it()) {
        if (!contains(it.key()))
            result->addFilter(it.key());
    }
    return result;
}

void CWexaSubscriptionFilter::addAll(WXNSmrPtr<IWexaSubscriptionFilter> rhs,
                                     WXNSmrPtr<IWexaSubscriptionFilter> addedItems)
{
    WXNSmrPtr<WXNValSlist<WXNString> > names = rhs->getFilterList();
    if (names.IsNull())
        return;
    WXNValSlistIterator<WXNString> it(*names);
    while (it()) {
        if (addFilter(it.key()) == 1 && !addedItems.IsNull())
            addedItems->addFilter(it.key());
    }
}

void CWexaSubscriptionFilter::removeAll(WXNSmrPtr<IWexaSubscriptionFilter> rhs,
                                        WXNSmrPtr<IWexaSubscriptionFilter> removedItems)
{
    WXNSmrPtr<WXNValSlist<WXNString> > names = rhs->getFilterList();
    if (names.IsNull())
        return;
    WXNValSlistIterator<WXNString> it(*names);
    while (it()) {
        if (contains(it.key()) && removeFilter(it.key()) == 0 && !removedItems.IsNull())
            removedItems->addFilter(it.key());
    }
}

WXNSmrPtr<WXNValSlist<WXNString> > CWexaSubscriptionFilter::getFilterList()
{
    WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>);
    if (_filterList.IsNull())
        return names;
    WXNValSlistIterator<_CFilterEntry> it(*_filterList);
    while (it())
        names->append(it.key().ItemName);
    return names;
}

WXNString CWexaSubscriptionFilter::toString() const
{
    if (_filterList.IsNull())
        return WXNString("Item list is NULL");
    WXNString text;
    WXNValSlistIterator<_CFilterEntry> it(*_filterList);
    while (it()) {
        text += it.key().ItemName;
        text += " (";
        text += WXNString::itoa(static_cast<long>(it.key().Count), 10);
        text += ") ";
    }
    return text;
}
