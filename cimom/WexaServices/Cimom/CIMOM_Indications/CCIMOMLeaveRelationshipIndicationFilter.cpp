#include "CCIMOMLeaveRelationshipIndicationFilter.h"

#include "CCIMOMClass.h"

CCIMOMLeaveRelationshipIndicationFilter::CCIMOMLeaveRelationshipIndicationFilter(
    WXNSmrPtr<CCIMOMClass> classOne, const WXNString& keyPropertiesOne,
    WXNSmrPtr<CCIMOMClass> classTwo, const WXNString& keyPropertiesTwo)
    : CCIMOMAssociationIndicationFilter(classOne, keyPropertiesOne, classTwo, keyPropertiesTwo)
{
    _filterType = FilterLeaveRelationship;
}

CCIMOMLeaveRelationshipIndicationFilter::~CCIMOMLeaveRelationshipIndicationFilter() {}
