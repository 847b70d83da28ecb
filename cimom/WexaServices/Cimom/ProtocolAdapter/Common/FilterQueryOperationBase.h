// FilterQueryOperationBase: holds the query text and the filter map (null
// until set). The map is shared, never copied. Not copyable; no locking
// (one request thread).
#ifndef FILTER_QUERY_OPERATION_BASE_H
#define FILTER_QUERY_OPERATION_BASE_H

#include "IFilterQuery.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"

class FilterQueryOperationBase : public virtual IFilterQuery {
public:
    explicit FilterQueryOperationBase(const WXNString& query = WXNString(""));
    ~FilterQueryOperationBase() override;

    WXNString getFilterQuery() const override;
    WXNSmrPtr<WXNValMap<WXNString, WXNString> > getFilterMap() const override;
    virtual void setFilterQuery(const WXNString& filterQuery);
    virtual void setFilterMap(WXNSmrPtr<WXNValMap<WXNString, WXNString> > filterMap);

protected:
    WXNString filterQuery;
    WXNSmrPtr<WXNValMap<WXNString, WXNString> > filterMap;

private:
    FilterQueryOperationBase(const FilterQueryOperationBase&) = delete;
    FilterQueryOperationBase& operator=(const FilterQueryOperationBase&) = delete;
};

#endif
