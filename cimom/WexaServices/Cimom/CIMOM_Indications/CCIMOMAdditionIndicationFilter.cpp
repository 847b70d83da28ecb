#include "CCIMOMAdditionIndicationFilter.h"

#include "CCIMOMClass.h"

CCIMOMAdditionIndicationFilter::CCIMOMAdditionIndicationFilter(WXNSmrPtr<CCIMOMClass> classOne,
                                                               const WXNString& keyPropertiesOne,
                                                               WXNSmrPtr<CCIMOMClass> classTwo,
                                                               const WXNString& keyPropertiesTwo)
    : CCIMOMAssociationIndicationFilter(classOne, keyPropertiesOne, classTwo, keyPropertiesTwo)
{
    _filterType = FilterAddAssociation;
}

CCIMOMAdditionIndicationFilter::~CCIMOMAdditionIndicationFilter() {}
