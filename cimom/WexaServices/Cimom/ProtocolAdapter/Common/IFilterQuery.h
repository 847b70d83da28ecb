// IFilterQuery: the query text of a request, and the filter map of property
// names to the values an instance must have (null or empty: no filter). No
// data; no locking (one request thread).
#ifndef IFILTER_QUERY_H
#define IFILTER_QUERY_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"

class IFilterQuery {
public:
    virtual WXNString getFilterQuery() const = 0;
    // Shares the map with the operation; null when none was given.
    virtual WXNSmrPtr<WXNValMap<WXNString, WXNString> > getFilterMap() const = 0;
    virtual ~IFilterQuery() {}
};

#endif
