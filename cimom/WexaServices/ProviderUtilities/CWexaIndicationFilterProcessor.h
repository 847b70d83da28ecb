// CWexaIndicationFilterProcessor: per indication type, the number of
// filterless subscriptions and the set of property names that filtered
// subscriptions asked for. Belongs to one subscription; not guarded.
#ifndef CWEXA_INDICATION_FILTER_PROCESSOR_H
#define CWEXA_INDICATION_FILTER_PROCESSOR_H

#include "IWexaSubscriptionFilter.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CWexaIndicationFilterProcessor {
public:
    CWexaIndicationFilterProcessor();
    ~CWexaIndicationFilterProcessor();

    // For every type bit set: a null filter counts one more filterless
    // subscription, a filter adds its names. When given, filterDifference
    // receives the names that were new to a type's filter and newCount the
    // filterless count of the last type touched.
    void subscribe(WXNuint32 types, WXNSmrPtr<IWexaSubscriptionFilter> filter,
                   WXNValSlist<WXNString>* filterDifference, WXNuint32* newCount);
    // The reverse; names leave the filter, and filterDifference receives the
    // names that were removed.
    void unsubscribe(WXNuint32 types, WXNSmrPtr<IWexaSubscriptionFilter> filter,
                     WXNValSlist<WXNString>* filterDifference, WXNuint32* newCount);
    // Some asked type has a filterless subscription or a filter naming one
    // of the changed properties (names compared without regard to case).
    bool notificationNeeded(WXNuint32 types, const WXNValSlist<WXNString>& changedProperties) const;
    bool willTriggerNotification() const;

private:
    static const int TYPE_COUNT = 9;   // Change .. LeaveAssociation

    WXNuint32 _filterless[TYPE_COUNT];
    // Empty while a type has no filter.
    WXNValSlist<WXNString> _filters[TYPE_COUNT];

    CWexaIndicationFilterProcessor(const CWexaIndicationFilterProcessor&);
    CWexaIndicationFilterProcessor& operator=(const CWexaIndicationFilterProcessor&);
};

#endif
