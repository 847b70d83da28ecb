#include "CCIMOMRemoveIndicationFilter.h"

#include "CCIMOMClass.h"

CCIMOMRemoveIndicationFilter::CCIMOMRemoveIndicationFilter(WXNSmrPtr<CCIMOMClass> classOne,
                                                           const WXNString& keyPropertiesOne,
                                                           WXNSmrPtr<CCIMOMClass> classTwo,
                                                           const WXNString& keyPropertiesTwo)
    : CCIMOMAssociationIndicationFilter(classOne, keyPropertiesOne, classTwo, keyPropertiesTwo)
{
    _filterType = FilterRemoveAssociation;
}

CCIMOMRemoveIndicationFilter::~CCIMOMRemoveIndicationFilter() {}
