// CSubscriberTableEntry: one subscription of a legacy subscriber on one
// watched object: the subscriber (which may have entries on many objects),
// the per-type counts and property filters of the subscription, and whether
// it is on a class rather than on one instance.
//
// No lock of its own: the legacy manager walks entries under its read lock
// and changes them under its write lock.
#ifndef CSUBSCRIBER_TABLE_ENTRY_H
#define CSUBSCRIBER_TABLE_ENTRY_H

#include "CSubscriber.h"
#include "CWexaIndicationFilterProcessor.h"
#include "IWexaIndication.h"
#include "WXNSmrPtr.h"

class CSubscriberTableEntry {
public:
    CSubscriberTableEntry(WXNSmrPtr<CSubscriber> subscriber, bool classBased);
    ~CSubscriberTableEntry();

    WXNSmrPtr<CSubscriber> getSubscriber() const { return _subscriber; }
    // The manager records and removes subscriptions through it.
    CWexaIndicationFilterProcessor& getIndicationFilterProcessor()
    {
        return _indicationFilterProcessor;
    }
    bool isClassBased() const { return _classBased; }

    // Queues the indication on the subscriber when the subscription wants
    // it: the changed properties of a change, or the classes at both ends
    // of an association that was added, removed, created, destroyed,
    // entered or left, go through the property filters. True when the
    // indication was not wanted or was queued.
    bool notify(WXNSmrPtr<IWexaIndication> indication);

private:
    CSubscriberTableEntry(const CSubscriberTableEntry&) = delete;
    CSubscriberTableEntry& operator=(const CSubscriberTableEntry&) = delete;

    WXNSmrPtr<CSubscriber> _subscriber;
    CWexaIndicationFilterProcessor _indicationFilterProcessor;
    bool _classBased;
};

#endif
