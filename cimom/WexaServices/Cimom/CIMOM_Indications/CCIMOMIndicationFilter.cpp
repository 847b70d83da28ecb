#include "CCIMOMIndicationFilter.h"

CCIMOMIndicationFilter::~CCIMOMIndicationFilter() {}

bool CCIMOMIndicationFilter::match(const WXNSmrPtr<IWexaIndication>&)
{
    return false;
}

bool CCIMOMIndicationFilter::operator==(const WXNSmrPtr<CCIMOMIndicationFilter>& other)
{
    return _filterType == other->getFilterType();
}

WXNString CCIMOMIndicationFilter::convertFilterTypeToString(FilterType filterType)
{
    switch (filterType) {
    case FilterInvalid:
        return "Invalid";
    case FilterAddAssociation:
        return "Add Assoc";
    case FilterRemoveAssociation:
        return "Remove Assoc";
    case FilterCreate:
        return "Create";
    case FilterDestroy:
        return "Destroy";
    case FilterEnterRelationship:
        return "Enter Rel";
    case FilterLeaveRelationship:
        return "Leave Rel";
    case FilterEnterAssociation:
        return "Enter Assoc";
    case FilterLeaveAssociation:
        return "Leave Assoc";
    default:
        return WXNString();
    }
}
