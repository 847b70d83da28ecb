// CWexaIndicationFilterProcessor: one observer's registrations on one
// object. For each of the seven types Change to LeaveRelationship it counts
// the registrations that want every change and keeps the union of the
// property filters of the others. EnterAssociation, LeaveAssociation and
// other bits have no slot and are passed over.
//
// A plain value; no lock: the owner of the subscriptions serialises
// registrations and the reads that decide on delivery.
#ifndef CWEXA_INDICATION_FILTER_PROCESSOR_H
#define CWEXA_INDICATION_FILTER_PROCESSOR_H

#include "IWexaIndication.h"
#include "IWexaSubscriptionFilter.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CWexaIndicationFilterProcessor {
public:
    CWexaIndicationFilterProcessor();
    // Shares the given filters with the caller; all counts start at 0.
    CWexaIndicationFilterProcessor(IWexaIndication::IndicationType indicationMask,
                                   WXNSmrPtr<IWexaSubscriptionFilter> changeFilter,
                                   WXNSmrPtr<IWexaSubscriptionFilter> additionFilter,
                                   WXNSmrPtr<IWexaSubscriptionFilter> removalFilter,
                                   WXNSmrPtr<IWexaSubscriptionFilter> creationFilter,
                                   WXNSmrPtr<IWexaSubscriptionFilter> destroyFilter,
                                   WXNSmrPtr<IWexaSubscriptionFilter> enterRelationshipFilter,
                                   WXNSmrPtr<IWexaSubscriptionFilter> leaveRelationshipFilter);
    ~CWexaIndicationFilterProcessor();

    // For each type bit set: a null filter is one more registration for
    // every change (newRefCount, when given, receives the new count);
    // otherwise each name of the filter gains a reference in the type's
    // filter and the names that became wanted go into filterDifference.
    void subscribe(IWexaIndication::IndicationType indicationType,
                   WXNSmrPtr<IWexaSubscriptionFilter> filter,
                   WXNSmrPtr<IWexaSubscriptionFilter> filterDifference, unsigned int* newRefCount);
    // The reverse; a deregistration that matches nothing is passed over,
    // and filterDifference receives the names no longer wanted.
    void unsubscribe(IWexaIndication::IndicationType indicationType,
                     WXNSmrPtr<IWexaSubscriptionFilter> filter,
                     WXNSmrPtr<IWexaSubscriptionFilter> filterDifference, unsigned int* newRefCount);

    // Whether an indication of one of these types with these changed names
    // must reach the observer.
    bool notificationNeeded(IWexaIndication::IndicationType indicationType,
                            WXNValSlist<WXNString> const& changedItems) const;
    bool notificationNeeded(IWexaIndication::IndicationType indicationType,
                            WXNString const& changedItem) const;

    // Whether any registration is left.
    bool willTriggerNotification() const;
    bool willTriggerChangeNotification() const;
    bool willTriggerAdditionNotification() const;
    bool willTriggerRemovalNotification() const;
    bool willTriggerCreationNotification() const;
    bool willTriggerDestroyNotification() const;
    bool willTriggerEnterRelationshipNotification() const;
    bool willTriggerLeaveRelationshipNotification() const;

    // Same mask and the same name sets per type; counts are ignored. Every
    // filter of this processor must be set.
    bool operator==(CWexaIndicationFilterProcessor& rhs);

    IWexaIndication::IndicationType getIndicationMask() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getChangeFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getAdditionFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getRemovalFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getCreationFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getDestroyFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getEnterRelationshipFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getLeaveRelationshipFilter() const;
    unsigned int getChangeSubscriptionReferenceCount() const;
    unsigned int getAdditionSubscriptionReferenceCount() const;
    unsigned int getRemovalSubscriptionReferenceCount() const;
    unsigned int getCreationSubscriptionReferenceCount() const;
    unsigned int getDestroySubscriptionReferenceCount() const;
    unsigned int getEnterRelationshipReferenceCount() const;
    unsigned int getLeaveRelationshipReferenceCount() const;

private:
    static const int SLOT_COUNT = 7;

    // The filter and count of the type bit 1 << slot.
    WXNSmrPtr<IWexaSubscriptionFilter>& _filterOf(int slot);
    unsigned int& _countOf(int slot);
    bool _willTrigger(int slot) const;
    const WXNSmrPtr<IWexaSubscriptionFilter>& _filterOf(int slot) const;
    unsigned int _countOf(int slot) const;

    IWexaIndication::IndicationType _indicationMask;
    WXNSmrPtr<IWexaSubscriptionFilter> _changeFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _additionFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _removalFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _creationFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _destroyFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _enterRelationshipFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _leaveRelationshipFilter;
    unsigned int _changeSubscriptionRefCount;
    unsigned int _additionSubscriptionRefCount;
    unsigned int _removalSubscriptionRefCount;
    unsigned int _creationSubscriptionRefCount;
    unsigned int _destructionSubscriptionRefCount;
    unsigned int _enterRelationshipRefCount;
    unsigned int _leaveRelationshipRefCount;
};

#endif
