// CClientSubscriberList: the subscriptions of one key (an instance path or
// a class) of the client indication manager's table, in the order added.
// Besides answering which subscriptions want an indication, it tells when a
// subscription adds something that the key's other subscriptions do not
// already cover (so it must be registered with the server), and when a
// removed one leaves something no other subscription wants (so it must be
// deregistered). Per kind it counts the unfiltered subscriptions, whose
// registration is made by the first and withdrawn by the last.
//
// No lock of its own: the manager holds its table lock for writing around
// addSubscriber and removeSubscriber and for reading around
// getSubscribersToNotify.
#ifndef CCLIENT_SUBSCRIBER_LIST_H
#define CCLIENT_SUBSCRIBER_LIST_H

#include "CClientSubscriberTableEntry.h"
#include "CWexaIndication.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class CClientSubscriberList {
public:
    typedef WXNValSlist<WXNSmrPtr<CClientSubscriberTableEntry> > EntryList;

    CClientSubscriberList();
    ~CClientSubscriberList();

    EntryList& getList();

    // Appends the entry. True when it must be registered; subscriberDiff
    // then holds the part of it that the earlier entries do not cover. A
    // null entry is refused: false, nothing added.
    bool addSubscriber(const WXNSmrPtr<CClientSubscriberTableEntry>& entry,
                       WXNSmrPtr<CClientSubscriberTableEntry>& subscriberDiff);
    // Removes the most recently added entry equal to the given one. True
    // when something must be deregistered; subscriberDiff then holds the
    // part that the remaining entries do not cover. False when none is
    // equal.
    bool removeSubscriber(const WXNSmrPtr<CClientSubscriberTableEntry>& entry,
                          WXNSmrPtr<CClientSubscriberTableEntry>& subscriberDiff);

    // The entries that want the indication, in list order; never null.
    // Errors of the indication's object model are raised to the caller.
    WXNSmrPtr<EntryList> getSubscribersToNotify(const WXNSmrPtr<CWexaIndication>& indication) const;

private:
    CClientSubscriberList(const CClientSubscriberList&);
    CClientSubscriberList& operator=(const CClientSubscriberList&);

    // Per kind in kind order: the entry's filter-off test and its counter.
    struct _Kind {
        bool (CClientSubscriberTableEntry::*isFilterOff)() const;
        WXNuint32 CClientSubscriberList::*counter;
    };
    static const int _kindCount = 7;
    static const _Kind _kinds[_kindCount];

    // The part of entry that no entry of the list covers.
    WXNSmrPtr<CClientSubscriberTableEntry> _uncovered(
        const WXNSmrPtr<CClientSubscriberTableEntry>& entry) const;
    bool _isRegisterNeeded(const WXNSmrPtr<CClientSubscriberTableEntry>& entry,
                           WXNSmrPtr<CClientSubscriberTableEntry>& subscriberDiff);
    bool _isDeregisterNeeded(const WXNSmrPtr<CClientSubscriberTableEntry>& entry,
                             WXNSmrPtr<CClientSubscriberTableEntry>& subscriberDiff);

    EntryList _subscriberList;
    WXNuint32 _nullChangeFilterSubscriberCount;
    WXNuint32 _nullAdditionFilterSubscriberCount;
    WXNuint32 _nullRemovalFilterSubscriberCount;
    WXNuint32 _nullCreationFilterSubscriberCount;
    WXNuint32 _nullDestroyFilterSubscriberCount;
    WXNuint32 _nullEnterRelationshipFilterCount;
    WXNuint32 _nullLeaveRelationshipFilterCount;
};

#endif
