// QueryResultClassOperationBase: holds the query result class, null until
// set; the class is shared, never copied. No locking (one request thread).
#ifndef QUERY_RESULT_CLASS_OPERATION_BASE_H
#define QUERY_RESULT_CLASS_OPERATION_BASE_H

#include "IQueryResultClass.h"
#include "IWexaClass.h"
#include "WXNSmrPtr.h"

class QueryResultClassOperationBase : public virtual IQueryResultClass {
public:
    QueryResultClassOperationBase();
    ~QueryResultClassOperationBase() override;

    WXNSmrPtr<IWexaClass> getQueryResultClass() const override;
    virtual void setQueryResultClass(const WXNSmrPtr<IWexaClass>& queryResultClass);

private:
    WXNSmrPtr<IWexaClass> queryResultClass;
};

#endif
