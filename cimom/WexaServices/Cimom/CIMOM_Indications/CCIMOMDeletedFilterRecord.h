// CCIMOMDeletedFilterRecord: a filter-subscriber map that lost its last
// subscriber when a subscriber was removed from the class tree, with the
// instance its filter list belonged to (null for a class-level map), so
// that the indication manager can withdraw it from the providers later.
// Immutable once made.
#ifndef CCIMOM_DELETED_FILTER_RECORD_H
#define CCIMOM_DELETED_FILTER_RECORD_H

#include "CCIMOMFilterSubscriberMap.h"
#include "IWexaInstanceName.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class CCIMOMDeletedFilterRecord {
public:
    typedef WXNValSlist<WXNSmrPtr<CCIMOMDeletedFilterRecord> > List;

    CCIMOMDeletedFilterRecord(WXNSmrPtr<IWexaInstanceName> instanceName,
                              WXNSmrPtr<CCIMOMFilterSubscriberMap> filter);

    WXNSmrPtr<IWexaInstanceName> getInstanceName() const { return _instanceName; }
    WXNSmrPtr<CCIMOMFilterSubscriberMap> getFilter() const { return _filter; }

private:
    CCIMOMDeletedFilterRecord(const CCIMOMDeletedFilterRecord&) = delete;
    CCIMOMDeletedFilterRecord& operator=(const CCIMOMDeletedFilterRecord&) = delete;

    WXNSmrPtr<IWexaInstanceName> _instanceName;
    WXNSmrPtr<CCIMOMFilterSubscriberMap> _filter;
};

#endif
