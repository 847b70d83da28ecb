#include "FilterQueryOperationBase.h"

FilterQueryOperationBase::FilterQueryOperationBase(const WXNString& query) : filterQuery(query) {}

FilterQueryOperationBase::~FilterQueryOperationBase() {}

WXNString FilterQueryOperationBase::getFilterQuery() const
{
    return filterQuery;
}

WXNSmrPtr<WXNValMap<WXNString, WXNString> > FilterQueryOperationBase::getFilterMap() const
{
    return filterMap;
}

void FilterQueryOperationBase::setFilterQuery(const WXNString& filterQuery)
{
    this->filterQuery = filterQuery;
}

void FilterQueryOperationBase::setFilterMap(WXNSmrPtr<WXNValMap<WXNString, WXNString> > filterMap)
{
    this->filterMap = filterMap;
}
