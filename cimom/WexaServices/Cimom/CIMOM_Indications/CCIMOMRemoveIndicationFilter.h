// CCIMOMRemoveIndicationFilter: the filter of a legacy removal subscription: it
// sees the destruction of an association whose references fit its two ends.
// Immutable.
#ifndef CCIMOM_REMOVE_INDICATION_FILTER_H
#define CCIMOM_REMOVE_INDICATION_FILTER_H

#include "CCIMOMAssociationIndicationFilter.h"

class CCIMOMRemoveIndicationFilter : public CCIMOMAssociationIndicationFilter {
public:
    // A null or empty key text leaves that end open to any instance.
    CCIMOMRemoveIndicationFilter(WXNSmrPtr<CCIMOMClass> classOne, const WXNString& keyPropertiesOne,
                                 WXNSmrPtr<CCIMOMClass> classTwo,
                                 const WXNString& keyPropertiesTwo);
    ~CCIMOMRemoveIndicationFilter() override;
};

#endif
