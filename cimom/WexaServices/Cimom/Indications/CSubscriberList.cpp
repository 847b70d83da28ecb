#include "CSubscriberList.h"

#include <exception>

#include "IndicationsLog.h"
#include "WexaBaseException.h"

namespace {

const char NotifySource[] = "CSubscriberList::notify";

}  // namespace

CSubscriberList::CSubscriberList(WXNSmrPtr<IWexaInstanceName> instanceName)
    : _instanceName(instanceName)
{
}

CSubscriberList::~CSubscriberList() {}

void CSubscriberList::addEntry(WXNSmrPtr<CSubscriberTableEntry> entry)
{
    _subscriberList.append(entry);
}

void CSubscriberList::removeEntry(const CSubscriber& subscriber)
{
    WXNSmrPtr<CSubscriberTableEntry> entry = lookup(*subscriber.getSubscriberID());
    if (!entry.IsNull())
        _subscriberList.removeObject(entry);
}

WXNSmrPtr<CSubscriberTableEntry> CSubscriberList::lookup(const CSubscriberID& subscriberID) const
{
    WXNValSlistIterator<WXNSmrPtr<CSubscriberTableEntry> > it(_subscriberList);
    while (it()) {
        const WXNSmrPtr<CSubscriberTableEntry>& entry = it.key();
        if (entry.IsNull() || entry->getSubscriber().IsNull())
            continue;
        if (*entry->getSubscriber()->getSubscriberID() == subscriberID)
            return entry;
    }
    return WXNSmrPtr<CSubscriberTableEntry>();
}

bool CSubscriberList::notify(WXNSmrPtr<IWexaIndication> indication)
{
    bool allTaken = true;
    WXNValSlistIterator<WXNSmrPtr<CSubscriberTableEntry> > it(_subscriberList);
    while (it()) {
        // One entry that cannot take the indication must not keep it from
        // the entries after it.
        try {
            if (!it.key()->notify(indication))
                allTaken = false;
        } catch (const WexaBaseException& e) {
            indications::serverLog(NotifySource,
                                   "Could not notify a subscriber: " + e.getMessage(),
                                   WexaTraceLog::WEXA_ERROR);
            allTaken = false;
        } catch (const std::exception& e) {
            indications::serverLog(NotifySource,
                                   WXNString("Could not notify a subscriber: ") + e.what(),
                                   WexaTraceLog::WEXA_ERROR);
            allTaken = false;
        }
    }
    return allTaken;
}
