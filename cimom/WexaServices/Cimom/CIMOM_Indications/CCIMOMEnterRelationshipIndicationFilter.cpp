#include "CCIMOMEnterRelationshipIndicationFilter.h"

#include "CCIMOMClass.h"

CCIMOMEnterRelationshipIndicationFilter::CCIMOMEnterRelationshipIndicationFilter(
    WXNSmrPtr<CCIMOMClass> classOne, const WXNString& keyPropertiesOne,
    WXNSmrPtr<CCIMOMClass> classTwo, const WXNString& keyPropertiesTwo)
    : CCIMOMAssociationIndicationFilter(classOne, keyPropertiesOne, classTwo, keyPropertiesTwo)
{
    _filterType = FilterEnterRelationship;
}

CCIMOMEnterRelationshipIndicationFilter::~CCIMOMEnterRelationshipIndicationFilter() {}
