// CCIMOMEnterRelationshipIndicationFilter: the filter of a legacy enter-relationship subscription:
// it sees the creation of an association whose references fit its two ends. Immutable.
#ifndef CCIMOM_ENTER_RELATIONSHIP_INDICATION_FILTER_H
#define CCIMOM_ENTER_RELATIONSHIP_INDICATION_FILTER_H

#include "CCIMOMAssociationIndicationFilter.h"

class CCIMOMEnterRelationshipIndicationFilter : public CCIMOMAssociationIndicationFilter {
public:
    // A null or empty key text leaves that end open to any instance.
    CCIMOMEnterRelationshipIndicationFilter(WXNSmrPtr<CCIMOMClass> classOne,
                                            const WXNString& keyPropertiesOne,
                                            WXNSmrPtr<CCIMOMClass> classTwo,
                                            const WXNString& keyPropertiesTwo);
    ~CCIMOMEnterRelationshipIndicationFilter() override;
};

#endif
