// CCIMOMLeaveAssociationIndicationFilter: the filter of a legacy leave-association subscription: it
// sees the destruction of an association whose references fit its two ends.
// Immutable.
#ifndef CCIMOM_LEAVE_ASSOCIATION_INDICATION_FILTER_H
#define CCIMOM_LEAVE_ASSOCIATION_INDICATION_FILTER_H

#include "CCIMOMAssociationIndicationFilter.h"

class CCIMOMLeaveAssociationIndicationFilter : public CCIMOMAssociationIndicationFilter {
public:
    // A null or empty key text leaves that end open to any instance.
    CCIMOMLeaveAssociationIndicationFilter(WXNSmrPtr<CCIMOMClass> classOne,
                                           const WXNString& keyPropertiesOne,
                                           WXNSmrPtr<CCIMOMClass> classTwo,
                                           const WXNString& keyPropertiesTwo);
    ~CCIMOMLeaveAssociationIndicationFilter() override;
};

#endif
