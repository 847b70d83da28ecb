#include "CClientSubscriberList.h"

#include "WXNLog.h"

namespace {

void logInformation(const char* source, const char* message)
{
    WXNLog::log(source, message, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

}  // namespace

const CClientSubscriberList::_Kind CClientSubscriberList::_kinds[_kindCount] = {
    {&CClientSubscriberTableEntry::isChangeFilterOff,
     &CClientSubscriberList::_nullChangeFilterSubscriberCount},
    {&CClientSubscriberTableEntry::isAdditionFilterOff,
     &CClientSubscriberList::_nullAdditionFilterSubscriberCount},
    {&CClientSubscriberTableEntry::isRemovalFilterOff,
     &CClientSubscriberList::_nullRemovalFilterSubscriberCount},
    {&CClientSubscriberTableEntry::isCreationFilterOff,
     &CClientSubscriberList::_nullCreationFilterSubscriberCount},
    {&CClientSubscriberTableEntry::isDestroyFilterOff,
     &CClientSubscriberList::_nullDestroyFilterSubscriberCount},
    {&CClientSubscriberTableEntry::isEnterRelationshipFilterOff,
     &CClientSubscriberList::_nullEnterRelationshipFilterCount},
    {&CClientSubscriberTableEntry::isLeaveRelationshipFilterOff,
     &CClientSubscriberList::_nullLeaveRelationshipFilterCount},
};

CClientSubscriberList::CClientSubscriberList()
    : _nullChangeFilterSubscriberCount(0),
      _nullAdditionFilterSubscriberCount(0),
      _nullRemovalFilterSubscriberCount(0),
      _nullCreationFilterSubscriberCount(0),
      _nullDestroyFilterSubscriberCount(0),
      _nullEnterRelationshipFilterCount(0),
      _nullLeaveRelationshipFilterCount(0)
{
}

CClientSubscriberList::~CClientSubscriberList() {}

CClientSubscriberList::EntryList& CClientSubscriberList::getList()
{
    return _subscriberList;
}

bool CClientSubscriberList::addSubscriber(const WXNSmrPtr<CClientSubscriberTableEntry>& entry,
                                          WXNSmrPtr<CClientSubscriberTableEntry>& subscriberDiff)
{
    if (entry.IsNull()) {
        logInformation("CClientSubscriberList::addSubscriber", "NULL subscriber passed.");
        return false;
    }
    // Decided before the entry joins, so against the earlier entries only.
    bool registerNeeded = _isRegisterNeeded(entry, subscriberDiff);
    _subscriberList.append(entry);
    return registerNeeded;
}

bool CClientSubscriberList::removeSubscriber(const WXNSmrPtr<CClientSubscriberTableEntry>& entry,
                                             WXNSmrPtr<CClientSubscriberTableEntry>& subscriberDiff)
{
    if (entry.IsNull()) {
        logInformation("CClientSubscriberList::removeSubscriber", "NULL subscriber passed.");
        return false;
    }
    // The most recently added of the equal entries goes.
    bool found = false;
    uint64_t index = 0;
    uint64_t position = 0;
    WXNValSlistIterator<WXNSmrPtr<CClientSubscriberTableEntry> > it(_subscriberList);
    while (it()) {
        if (*it.key() == *entry) {
            found = true;
            index = position;
        }
        ++position;
    }
    if (!found) {
        logInformation("CClientSubscriberList::removeSubscriber", "Subscriber not found.");
        return false;
    }
    _subscriberList.removeAt(index);
    // Decided after the removal, so against the entries that remain.
    return _isDeregisterNeeded(entry, subscriberDiff);
}

WXNSmrPtr<CClientSubscriberList::EntryList> CClientSubscriberList::getSubscribersToNotify(
    const WXNSmrPtr<CWexaIndication>& indication) const
{
    WXNSmrPtr<EntryList> wanted(new EntryList());
    WXNValSlistIterator<WXNSmrPtr<CClientSubscriberTableEntry> > it(_subscriberList);
    while (it())
        if (it.key()->isNotificationNeeded(indication))
            wanted->append(it.key());
    return wanted;
}

WXNSmrPtr<CClientSubscriberTableEntry> CClientSubscriberList::_uncovered(
    const WXNSmrPtr<CClientSubscriberTableEntry>& entry) const
{
    WXNSmrPtr<CClientSubscriberTableEntry> diff = entry;
    WXNValSlistIterator<WXNSmrPtr<CClientSubscriberTableEntry> > it(_subscriberList);
    while (it())
        diff = it.key()->difference(diff);
    return diff;
}

bool CClientSubscriberList::_isRegisterNeeded(
    const WXNSmrPtr<CClientSubscriberTableEntry>& entry,
    WXNSmrPtr<CClientSubscriberTableEntry>& subscriberDiff)
{
    WXNSmrPtr<CClientSubscriberTableEntry> diff = _uncovered(entry);
    bool turnedOn = false;
    for (const _Kind& kind : _kinds) {
        if (!((*diff).*kind.isFilterOff)())
            continue;
        if (++(this->*kind.counter) == 1)
            turnedOn = true;
    }
    subscriberDiff = diff;
    return turnedOn || !diff->isEmpty();
}

bool CClientSubscriberList::_isDeregisterNeeded(
    const WXNSmrPtr<CClientSubscriberTableEntry>& entry,
    WXNSmrPtr<CClientSubscriberTableEntry>& subscriberDiff)
{
    WXNSmrPtr<CClientSubscriberTableEntry> diff = _uncovered(entry);
    bool turnedOff = false;
    for (const _Kind& kind : _kinds) {
        WXNuint32& counter = this->*kind.counter;
        if (!((*diff).*kind.isFilterOff)() || counter == 0)
            continue;
        if (--counter == 0)
            turnedOff = true;
    }
    subscriberDiff = diff;
    return turnedOff || !diff->isEmpty();
}
