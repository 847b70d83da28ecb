#include "CClientSubscriberTableEntry.h"

#include <stdio.h>

#include "CWexaSubscriptionFilter.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNLog.h"

namespace {

void logInformation(const char* source, const char* message)
{
    WXNLog::log(source, message, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

}  // namespace

const CClientSubscriberTableEntry::_Kind CClientSubscriberTableEntry::_kinds[_kindCount] = {
    {IWexaIndication::IndicationChange, "change", &CClientSubscriberTableEntry::_propertyFilter},
    {IWexaIndication::IndicationAddition, "addition",
     &CClientSubscriberTableEntry::_additionFilter},
    {IWexaIndication::IndicationRemoval, "removal", &CClientSubscriberTableEntry::_removalFilter},
    {IWexaIndication::IndicationCreation, "creation",
     &CClientSubscriberTableEntry::_creationFilter},
    {IWexaIndication::IndicationDestruction, "destruction",
     &CClientSubscriberTableEntry::_destroyFilter},
    {IWexaIndication::IndicationEnterRelationship, "enterRelationship",
     &CClientSubscriberTableEntry::_enterRelationshipFilter},
    {IWexaIndication::IndicationLeaveRelationship, "leaveRelationship",
     &CClientSubscriberTableEntry::_leaveRelationshipFilter},
};

CClientSubscriberTableEntry::CClientSubscriberTableEntry(
    WXNSmrPtr<IWexaInstanceName> instanceName, IWexaIndication::IndicationType indicationType,
    WXNSmrPtr<IWexaSubscriber> callbackInterface, WXNSmrPtr<IWexaSubscriptionFilter> propertyFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> additionFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> removalFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> creationFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> destroyFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> enterRelationshipFilter,
    WXNSmrPtr<IWexaSubscriptionFilter> leaveRelationshipFilter)
    : _instanceName(instanceName),
      _indicationType(indicationType),
      _callbackInterface(callbackInterface),
      _propertyFilter(propertyFilter),
      _additionFilter(additionFilter),
      _removalFilter(removalFilter),
      _creationFilter(creationFilter),
      _destroyFilter(destroyFilter),
      _enterRelationshipFilter(enterRelationshipFilter),
      _leaveRelationshipFilter(leaveRelationshipFilter)
{
}

CClientSubscriberTableEntry::~CClientSubscriberTableEntry() {}

WXNSmrPtr<IWexaInstanceName> CClientSubscriberTableEntry::getInstanceName() const
{
    return _instanceName;
}

IWexaIndication::IndicationType CClientSubscriberTableEntry::getIndicationType() const
{
    return _indicationType;
}

WXNSmrPtr<IWexaSubscriber> CClientSubscriberTableEntry::getCallbackInterface() const
{
    return _callbackInterface;
}

WXNSmrPtr<IWexaSubscriptionFilter> CClientSubscriberTableEntry::getChangeFilter() const
{
    return _propertyFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CClientSubscriberTableEntry::getAdditionFilter() const
{
    return _additionFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CClientSubscriberTableEntry::getRemovalFilter() const
{
    return _removalFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CClientSubscriberTableEntry::getCreationFilter() const
{
    return _creationFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CClientSubscriberTableEntry::getDestroyFilter() const
{
    return _destroyFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CClientSubscriberTableEntry::getEnterRelationshipFilter() const
{
    return _enterRelationshipFilter;
}

WXNSmrPtr<IWexaSubscriptionFilter> CClientSubscriberTableEntry::getLeaveRelationshipFilter() const
{
    return _leaveRelationshipFilter;
}

bool CClientSubscriberTableEntry::_has(IWexaIndication::IndicationType bit) const
{
    return (static_cast<int32_t>(_indicationType) & static_cast<int32_t>(bit)) != 0;
}

bool CClientSubscriberTableEntry::_isFilterOff(const _Kind& kind) const
{
    return _has(kind.bit) && (this->*kind.filter).IsNull();
}

bool CClientSubscriberTableEntry::isChangeFilterOff() const
{
    return _isFilterOff(_kinds[0]);
}

bool CClientSubscriberTableEntry::isAdditionFilterOff() const
{
    return _isFilterOff(_kinds[1]);
}

bool CClientSubscriberTableEntry::isRemovalFilterOff() const
{
    return _isFilterOff(_kinds[2]);
}

bool CClientSubscriberTableEntry::isCreationFilterOff() const
{
    return _isFilterOff(_kinds[3]);
}

bool CClientSubscriberTableEntry::isDestroyFilterOff() const
{
    return _isFilterOff(_kinds[4]);
}

bool CClientSubscriberTableEntry::isEnterRelationshipFilterOff() const
{
    return _isFilterOff(_kinds[5]);
}

bool CClientSubscriberTableEntry::isLeaveRelationshipFilterOff() const
{
    return _isFilterOff(_kinds[6]);
}

bool CClientSubscriberTableEntry::isEmpty() const
{
    for (const _Kind& kind : _kinds) {
        const WXNSmrPtr<IWexaSubscriptionFilter>& filter = this->*kind.filter;
        if (_has(kind.bit) && !filter.IsNull() && !filter->isEmpty())
            return false;
    }
    return true;
}

bool CClientSubscriberTableEntry::operator==(const CClientSubscriberTableEntry& other) const
{
    if (_indicationType != other._indicationType)
        return false;
    if (_callbackInterface.Get() != other._callbackInterface.Get())
        return false;
    for (const _Kind& kind : _kinds) {
        const WXNSmrPtr<IWexaSubscriptionFilter>& mine = this->*kind.filter;
        const WXNSmrPtr<IWexaSubscriptionFilter>& theirs = other.*kind.filter;
        if (mine.IsNull() != theirs.IsNull())
            return false;
        if (!mine.IsNull() && mine->anyMismatch(theirs))
            return false;
    }
    return true;
}

WXNSmrPtr<CClientSubscriberTableEntry> CClientSubscriberTableEntry::difference(
    const WXNSmrPtr<CClientSubscriberTableEntry>& rhs) const
{
    const CClientSubscriberTableEntry& other = *rhs;
    if ((static_cast<int32_t>(_indicationType) & static_cast<int32_t>(other._indicationType)) == 0)
        return rhs;

    WXNSmrPtr<IWexaSubscriptionFilter> filters[_kindCount];
    for (int i = 0; i < _kindCount; ++i) {
        const _Kind& kind = _kinds[i];
        const WXNSmrPtr<IWexaSubscriptionFilter>& mine = this->*kind.filter;
        const WXNSmrPtr<IWexaSubscriptionFilter>& theirs = other.*kind.filter;
        // A null filter of rhs stays null: what is unfiltered is never
        // covered by names.
        if (_has(kind.bit) && other._has(kind.bit) && !mine.IsNull())
            filters[i] = mine->difference(theirs);
        else
            filters[i] = theirs;
    }
    return WXNSmrPtr<CClientSubscriberTableEntry>(new CClientSubscriberTableEntry(
        other._instanceName, other._indicationType, other._callbackInterface, filters[0],
        filters[1], filters[2], filters[3], filters[4], filters[5], filters[6]));
}

bool CClientSubscriberTableEntry::isNotificationNeeded(
    const WXNSmrPtr<CWexaIndication>& indication) const
{
    IWexaIndication::IndicationType type = indication->getIndicationType();
    if ((static_cast<int32_t>(_indicationType) & static_cast<int32_t>(type)) == 0)
        return false;

    // Each kind is tested only when both the indication and this entry have
    // it, so that the filter of a kind not subscribed to passes nothing.
    const int32_t shared = static_cast<int32_t>(_indicationType) & static_cast<int32_t>(type);
    if ((shared & IWexaIndication::IndicationChange) != 0) {
        if (_propertyFilter.IsNull())
            return true;
        WXNSmrPtr<WXNValSlist<WXNString> > changed = indication->getChangedProperties();
        if (changed.IsNull())
            logInformation("ClientIndicationManager::isNotificationNeeded",
                           "changed property in the indication is NULL.");
        else if (_propertyFilter->anyMatch(*changed))
            return true;
    }

    WXNSmrPtr<IWexaSubscriptionFilter> associated;
    for (int i = 1; i < _kindCount; ++i) {
        const _Kind& kind = _kinds[i];
        if ((shared & kind.bit) == 0)
            continue;
        const WXNSmrPtr<IWexaSubscriptionFilter>& filter = this->*kind.filter;
        if (filter.IsNull())
            return true;
        if (associated.IsNull()) {
            // The relationship object holds the associated object, embedded,
            // in its property "right"; a missing piece raises the null-pointer
            // error to the caller.
            WXNSmrPtr<IWexaObject> relationship = indication->getObject();
            WXNSmrPtr<IWexaProperty> right = relationship->getPropertyByName("right", true);
            WXNSmrPtr<IWexaValue> value = right->getValue();
            WXNSmrPtr<IWexaObject> object = value->getObject();
            WXNSmrPtr<IWexaInstanceName> path = object->getInstanceName();
            associated = new CWexaSubscriptionFilter();
            associated->addFilter(path->getClassname());
        }
        if (filter->anyMatch(associated))
            return true;
    }
    return false;
}

bool CClientSubscriberTableEntry::notify(const WXNSmrPtr<CWexaIndication>& indication) const
{
    if (_callbackInterface.IsNull()) {
        logInformation("ClientIndicationManager", "the callback interface is NULL.");
        return false;
    }
    try {
        WXNSmrPtr<IWexaIndication> shared;
        CopySmrPtr(shared, indication);
        return _callbackInterface->notify(shared);
    } catch (...) {
        logInformation("ClientIndicationManager", "exception occurred when calling notify.");
        return false;
    }
}

WXNString CClientSubscriberTableEntry::getIndicationTypeAsString() const
{
    for (const _Kind& kind : _kinds)
        if (_has(kind.bit))
            return WXNString(kind.name);
    return WXNString();
}

WXNString CClientSubscriberTableEntry::getCallbackPointerAsString() const
{
    char buffer[20];
    int written = snprintf(buffer, sizeof(buffer), "%p",
                           static_cast<void*>(_callbackInterface.Get()));
    if (written < 0 || written >= static_cast<int>(sizeof(buffer)))
        return WXNString();
    return WXNString(buffer);
}
