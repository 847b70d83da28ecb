// CCIMOMAdditionIndicationFilter: the filter of a legacy addition subscription: it
// sees the creation of an association whose references fit its two ends.
// Immutable.
#ifndef CCIMOM_ADDITION_INDICATION_FILTER_H
#define CCIMOM_ADDITION_INDICATION_FILTER_H

#include "CCIMOMAssociationIndicationFilter.h"

class CCIMOMAdditionIndicationFilter : public CCIMOMAssociationIndicationFilter {
public:
    // A null or empty key text leaves that end open to any instance.
    CCIMOMAdditionIndicationFilter(WXNSmrPtr<CCIMOMClass> classOne,
                                   const WXNString& keyPropertiesOne,
                                   WXNSmrPtr<CCIMOMClass> classTwo,
                                   const WXNString& keyPropertiesTwo);
    ~CCIMOMAdditionIndicationFilter() override;
};

#endif
