#include "CCIMOMEnterAssociationIndicationFilter.h"

#include "CCIMOMClass.h"

CCIMOMEnterAssociationIndicationFilter::CCIMOMEnterAssociationIndicationFilter(
    WXNSmrPtr<CCIMOMClass> classOne, const WXNString& keyPropertiesOne,
    WXNSmrPtr<CCIMOMClass> classTwo, const WXNString& keyPropertiesTwo)
    : CCIMOMAssociationIndicationFilter(classOne, keyPropertiesOne, classTwo, keyPropertiesTwo)
{
    _filterType = FilterEnterAssociation;
}

CCIMOMEnterAssociationIndicationFilter::~CCIMOMEnterAssociationIndicationFilter() {}
