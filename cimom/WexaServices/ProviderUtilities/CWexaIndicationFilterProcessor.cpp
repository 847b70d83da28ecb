#include "CWexaIndicationFilterProcessor.h"

#include "CWexaSubscriptionFilter.h"

CWexaIndicationFilterProcessor::CWexaIndicationFilterProcessor()
    : _indicationMask(IWexaIndication::IndicationInvalid), _changeSubscriptionRefCount(0),
      _additionSubscriptionRefCount(0), _removalSubscriptionRefCount(0),
      _creationSubscriptionRefCount(0), _destructionSubscriptionRefCount(0),
      _enterRelationshipRefCount(0), _leaveRelationshipRefCount(0)
{
}

CWexaIndicationFilterProcessor::CWexaIndicationFilterProcessor(
    IWexaIndication::IndicationType indicationMask, WXNSmrPtr<IWexaSubscriptionFilter> changeFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> additionFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> removalFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> creationFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> destroyFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> enterRelationshipFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> leaveRelationshipFilter)
    : _indicationMask(indicationMask), _changeFilter(changeFilter), _additionFilter(additionFilter),
      _removalFilter(removalFilter), _creationFilter(creationFilter), _destroyFilter(destroyFilter),
      _enterRelationshipFilter(enterRelationshipFilter),
      _leaveRelationshipFilter(leaveRelationshipFilter), _changeSubscriptionRefCount(0),
      _additionSubscriptionRefCount(0), _removalSubscriptionRefCount(0),
      _creationSubscriptionRefCount(0), _destructionSubscriptionRefCount(0),
      _enterRelationshipRefCount(0), _leaveRelationshipRefCount(0)
{
}

CWexaIndicationFilterProcessor::~CWexaIndicationFilterProcessor() {}

WXNSmrPtr<IWexaSubscriptionFilter>& CWexaIndicationFilterProcessor::_filterOf(int slot)
{
    switch (slot) {
    case 0: return _changeFilter;
    case 1: return _additionFilter;
    case 2: return _removalFilter;
    case 3: return _creationFilter;
    case 4: return _destroyFilter;
    case 5: return _enterRelationshipFilter;
    default: return _leaveRelationshipFilter;
    }
}

const WXNSmrPtr<IWexaSubscriptionFilter>& CWexaIndicationFilterProcessor::_filterOf(int slot) const
{
    return const_cast<CWexaIndicationFilterProcessor*>(this)->_filterOf(slot);
}

unsigned int& CWexaIndicationFilterProcessor::_countOf(int slot)
{
    switch (slot) {
    case 0: return _changeSubscriptionRefCount;
    case 1: return _additionSubscriptionRefCount;
    case 2: return _removalSubscriptionRefCount;
    case 3: return _creationSubscriptionRefCount;
    case 4: return _destructionSubscriptionRefCount;
    case 5: return _enterRelationshipRefCount;
    default: return _leaveRelationshipRefCount;
    }
}

unsigned int CWexaIndicationFilterProcessor::_countOf(int slot) const
{
    return const_cast<CWexaIndicationFilterProcessor*>(this)->_countOf(slot);
}

void CWexaIndicationFilterProcessor::subscribe(IWexaIndication::IndicationType indicationType,
                                               WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                               WXNSmrPtr<IWexaSubscriptionFilter> filterDifference,
                                               unsigned int* newRefCount)
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (!(static_cast<unsigned int>(indicationType) & (1u << slot)))
            continue;
        if (filter.IsNull()) {
            unsigned int& count = _countOf(slot);
            ++count;
            if (newRefCount != nullptr)
                *newRefCount = count;
            continue;
        }
        WXNSmrPtr<IWexaSubscriptionFilter>& own = _filterOf(slot);
        if (own.IsNull())
            own = new CWexaSubscriptionFilter;
        own->addAll(filter, filterDifference);
    }
}

void CWexaIndicationFilterProcessor::unsubscribe(IWexaIndication::IndicationType indicationType,
                                                 WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                                 WXNSmrPtr<IWexaSubscriptionFilter> filterDifference,
                                                 unsigned int* newRefCount)
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (!(static_cast<unsigned int>(indicationType) & (1u << slot)))
            continue;
        if (filter.IsNull()) {
            unsigned int& count = _countOf(slot);
            if (count > 0) {
                --count;
                if (newRefCount != nullptr)
                    *newRefCount = count;
            }
            continue;
        }
        WXNSmrPtr<IWexaSubscriptionFilter>& own = _filterOf(slot);
        if (own.IsNull())
            continue;
        own->removeAll(filter, filterDifference);
        if (own->isEmpty())
            own = WXNSmrPtr<IWexaSubscriptionFilter>();
    }
}

bool CWexaIndicationFilterProcessor::notificationNeeded(
    IWexaIndication::IndicationType indicationType, WXNValSlist<WXNString> const& changedItems) const
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (!(static_cast<unsigned int>(indicationType) & (1u << slot)))
            continue;
        if (_countOf(slot) != 0)
            return true;
        const WXNSmrPtr<IWexaSubscriptionFilter>& own = _filterOf(slot);
        if (!own.IsNull() && own->anyMatch(changedItems))
            return true;
    }
    return false;
}

bool CWexaIndicationFilterProcessor::notificationNeeded(
    IWexaIndication::IndicationType indicationType, WXNString const& changedItem) const
{
    WXNValSlist<WXNString> changedItems;
    changedItems.append(changedItem);
    return notificationNeeded(indicationType, changedItems);
}

bool CWexaIndicationFilterProcessor::_willTrigger(int slot) const
{
    if (_countOf(slot) != 0)
        return true;
    const WXNSmrPtr<IWexaSubscriptionFilter>& own = _filterOf(slot);
    return !own.IsNull() && !own->isEmpty();
}

bool CWexaIndicationFilterProcessor::willTriggerNotification() const
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (_willTrigger(slot))
            return true;
    }
    return false;
}

bool CWexaIndicationFilterProcessor::willTriggerChangeNotification() const
{
    return _willTrigger(0);
}

bool CWexaIndicationFilterProcessor::willTriggerAdditionNotification() const
{
    return _willTrigger(1);
}

bool CWexaIndicationFilterProcessor::willTriggerRemovalNotification() const
{
    return _willTrigger(2);
}

bool CWexaIndicationFilterProcessor::willTriggerCreationNotification() const
{
    return _willTrigger(3);
}

bool CWexaIndicationFilterProcessor::willTriggerDestroyNotification() const
{
    return _willTrigger(4);
}

bool CWexaIndicationFilterProcessor::willTriggerEnterRelationshipNotification() const
{
    return _willTrigger(5);
}

bool CWexaIndicationFilterProcessor::willTriggerLeaveRelationshipNotification() const
{
    return _willTrigger(6);
}

bool CWexaIndicationFilterProcessor::operator==(CWexaIndicationFilterProcessor& rhs)
{
    if (_indicationMask != rhs._indicationMask)
        return false;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        // A null filter here raises the null-pointer error, as documented.
        if (_filterOf(slot)->anyMismatch(rhs._filterOf(slot)))
            return false;
    }
    return true;
}

IWexaIndication::IndicationType CWexaIndicationFilterProcessor::getIndicationMask() const
{
    return _indicationMask;
}

WXNSmrPtr<IWexaSubscriptionFilter> CWexaIndicationFilterProcessor::getChangeFilter() const
{
    return _changeFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CWexaIndicationFilterProcessor::getAdditionFilter() const
{
    return _additionFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CWexaIndicationFilterProcessor::getRemovalFilter() const
{
    return _removalFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CWexaIndicationFilterProcessor::getCreationFilter() const
{
    return _creationFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CWexaIndicationFilterProcessor::getDestroyFilter() const
{
    return _destroyFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CWexaIndicationFilterProcessor::getEnterRelationshipFilter() const
{
    return _enterRelationshipFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CWexaIndicationFilterProcessor::getLeaveRelationshipFilter() const
{
    return _leaveRelationshipFilter;
}

unsigned int CWexaIndicationFilterProcessor::getChangeSubscriptionReferenceCount() const
{
    return _changeSubscriptionRefCount;
}

unsigned int CWexaIndicationFilterProcessor::getAdditionSubscriptionReferenceCount() const
{
    return _additionSubscriptionRefCount;
}

unsigned int CWexaIndicationFilterProcessor::getRemovalSubscriptionReferenceCount() const
{
    return _removalSubscriptionRefCount;
}

unsigned int CWexaIndicationFilterProcessor::getCreationSubscriptionReferenceCount() const
{
    return _creationSubscriptionRefCount;
}

unsigned int CWexaIndicationFilterProcessor::getDestroySubscriptionReferenceCount() const
{
    return _destructionSubscriptionRefCount;
}

unsigned int CWexaIndicationFilterProcessor::getEnterRelationshipReferenceCount() const
{
    return _enterRelationshipRefCount;
}

unsigned int CWexaIndicationFilterProcessor::getLeaveRelationshipReferenceCount() const
{
    return _leaveRelationshipRefCount;
}
