// CClientSubscriberTableEntry: one in-process subscription of the client
// indication manager: the watched instance path (or a path holding only the
// class name), the bit set of indication kinds, the subscriber and one
// filter per kind. A null filter lets every indication of its kind pass; a
// present but empty one lets none pass. The change filter holds property
// names, the six others class names of associated objects.
//
// Never changed after construction; shared through WXNSmrPtr by the
// subscriber list, result lists and delivery workers. No lock of its own:
// notify may run on any thread, the rest under the manager's table lock.
#ifndef CCLIENT_SUBSCRIBER_TABLE_ENTRY_H
#define CCLIENT_SUBSCRIBER_TABLE_ENTRY_H

#include "CWexaIndication.h"
#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CClientSubscriberTableEntry {
public:
    CClientSubscriberTableEntry(WXNSmrPtr<IWexaInstanceName> instanceName,
                                IWexaIndication::IndicationType indicationType,
                                WXNSmrPtr<IWexaSubscriber> callbackInterface,
                                WXNSmrPtr<IWexaSubscriptionFilter> propertyFilter,
                                WXNSmrPtr<IWexaSubscriptionFilter> additionFilter,
                                WXNSmrPtr<IWexaSubscriptionFilter> removalFilter,
                                WXNSmrPtr<IWexaSubscriptionFilter> creationFilter,
                                WXNSmrPtr<IWexaSubscriptionFilter> destroyFilter,
                                WXNSmrPtr<IWexaSubscriptionFilter> enterRelationshipFilter,
                                WXNSmrPtr<IWexaSubscriptionFilter> leaveRelationshipFilter);
    ~CClientSubscriberTableEntry();

    WXNSmrPtr<IWexaInstanceName> getInstanceName() const;
    IWexaIndication::IndicationType getIndicationType() const;
    WXNSmrPtr<IWexaSubscriber> getCallbackInterface() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getChangeFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getAdditionFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getRemovalFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getCreationFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getDestroyFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getEnterRelationshipFilter() const;
    WXNSmrPtr<IWexaSubscriptionFilter> getLeaveRelationshipFilter() const;

    // True when the kind is subscribed to and its filter is null.
    bool isChangeFilterOff() const;
    bool isAdditionFilterOff() const;
    bool isRemovalFilterOff() const;
    bool isCreationFilterOff() const;
    bool isDestroyFilterOff() const;
    bool isEnterRelationshipFilterOff() const;
    bool isLeaveRelationshipFilterOff() const;

    // True when no subscribed kind has a filter with names in it.
    bool isEmpty() const;

    // Same kinds, the same subscriber object and, kind by kind, both filters
    // null or both holding the same names. Instance paths are not compared.
    bool operator==(const CClientSubscriberTableEntry& other) const;

    // What rhs asks for beyond what this entry already has: rhs itself when
    // the two share no kind, else a new entry with rhs's path, kinds and
    // subscriber and, per kind, the filter names this entry lacks.
    WXNSmrPtr<CClientSubscriberTableEntry> difference(
        const WXNSmrPtr<CClientSubscriberTableEntry>& rhs) const;

    // Whether the filter of one of the indication's own kinds passes it.
    // Errors of the indication's object model (an association kind without
    // a "right" object, for instance) are raised to the caller.
    bool isNotificationNeeded(const WXNSmrPtr<CWexaIndication>& indication) const;

    // Hands the indication to the subscriber; false when there is none, it
    // refuses, or it throws.
    bool notify(const WXNSmrPtr<CWexaIndication>& indication) const;

    // The name of the lowest kind subscribed to ("change", "addition", ...),
    // empty when none of the seven kinds is set.
    WXNString getIndicationTypeAsString() const;
    // The subscriber's address as "%p" prints it; empty if that fails.
    WXNString getCallbackPointerAsString() const;

private:
    CClientSubscriberTableEntry(const CClientSubscriberTableEntry&);
    CClientSubscriberTableEntry& operator=(const CClientSubscriberTableEntry&);

    // The seven kinds in kind order: bit, name and the entry's filter.
    struct _Kind {
        IWexaIndication::IndicationType bit;
        const char* name;
        WXNSmrPtr<IWexaSubscriptionFilter> CClientSubscriberTableEntry::*filter;
    };
    static const int _kindCount = 7;
    static const _Kind _kinds[_kindCount];

    bool _has(IWexaIndication::IndicationType bit) const;
    bool _isFilterOff(const _Kind& kind) const;

    WXNSmrPtr<IWexaInstanceName> _instanceName;
    IWexaIndication::IndicationType _indicationType;
    WXNSmrPtr<IWexaSubscriber> _callbackInterface;
    WXNSmrPtr<IWexaSubscriptionFilter> _propertyFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _additionFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _removalFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _creationFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _destroyFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _enterRelationshipFilter;
    WXNSmrPtr<IWexaSubscriptionFilter> _leaveRelationshipFilter;
};

#endif
