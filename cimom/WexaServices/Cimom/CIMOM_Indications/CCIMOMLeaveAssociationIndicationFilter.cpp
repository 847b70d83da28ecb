#include "CCIMOMLeaveAssociationIndicationFilter.h"

#include "CCIMOMClass.h"

CCIMOMLeaveAssociationIndicationFilter::CCIMOMLeaveAssociationIndicationFilter(
    WXNSmrPtr<CCIMOMClass> classOne, const WXNString& keyPropertiesOne,
    WXNSmrPtr<CCIMOMClass> classTwo, const WXNString& keyPropertiesTwo)
    : CCIMOMAssociationIndicationFilter(classOne, keyPropertiesOne, classTwo, keyPropertiesTwo)
{
    _filterType = FilterLeaveAssociation;
}

CCIMOMLeaveAssociationIndicationFilter::~CCIMOMLeaveAssociationIndicationFilter() {}
