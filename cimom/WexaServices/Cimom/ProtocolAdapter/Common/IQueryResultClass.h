// IQueryResultClass: the class that describes the results of a query (null
// when none is known). No data; no locking (one request thread).
#ifndef IQUERY_RESULT_CLASS_H
#define IQUERY_RESULT_CLASS_H

#include "WXNSmrPtr.h"

class IWexaClass;

class IQueryResultClass {
public:
    virtual WXNSmrPtr<IWexaClass> getQueryResultClass() const = 0;
    virtual ~IQueryResultClass() {}
};

#endif
