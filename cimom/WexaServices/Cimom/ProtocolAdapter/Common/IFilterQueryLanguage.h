// IFilterQueryLanguage: the query language named by a request
// (FilterQueryLanguage of a pulled Open, the language of ExecQuery). No data;
// no locking (one request thread).
#ifndef IFILTER_QUERY_LANGUAGE_H
#define IFILTER_QUERY_LANGUAGE_H

#include "WXNString.h"

class IFilterQueryLanguage {
public:
    virtual WXNString getFilterQueryLanguage() const = 0;
    virtual ~IFilterQueryLanguage() {}
};

#endif
