// CSubscriberList: the legacy subscribers of one watched instance path, as
// table entries in the order they were added. The legacy manager walks and
// edits the entry list directly.
//
// No lock of its own: the manager notifies under its read lock (several
// threads may walk one list at once) and adds and removes under its write
// lock.
#ifndef CSUBSCRIBER_LIST_H
#define CSUBSCRIBER_LIST_H

#include "CSubscriber.h"
#include "CSubscriberID.h"
#include "CSubscriberTableEntry.h"
#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class CSubscriberList {
public:
    typedef WXNValSlist<WXNSmrPtr<CSubscriberTableEntry> > EntryList;

    explicit CSubscriberList(WXNSmrPtr<IWexaInstanceName> instanceName);
    ~CSubscriberList();

    // Appends, whether or not the subscriber has an entry already.
    void addEntry(WXNSmrPtr<CSubscriberTableEntry> entry);
    // Removes the entry that lookup finds for the subscriber's identity;
    // nothing when there is none.
    void removeEntry(const CSubscriber& subscriber);
    // The first entry whose subscriber has this identity, session included;
    // null when none has.
    WXNSmrPtr<CSubscriberTableEntry> lookup(const CSubscriberID& subscriberID) const;
    // Offers the indication to every entry in order; false when any entry
    // failed to take it (the others are still offered it).
    bool notify(WXNSmrPtr<IWexaIndication> indication);
    bool isEmpty() const { return _subscriberList.isEmpty(); }
    EntryList& getList() { return _subscriberList; }
    WXNSmrPtr<IWexaInstanceName> getInstanceName() const { return _instanceName; }

private:
    CSubscriberList(const CSubscriberList&) = delete;
    CSubscriberList& operator=(const CSubscriberList&) = delete;

    EntryList _subscriberList;
    WXNSmrPtr<IWexaInstanceName> _instanceName;
};

#endif
