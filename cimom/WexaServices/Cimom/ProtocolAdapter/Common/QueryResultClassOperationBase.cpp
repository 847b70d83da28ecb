#include "QueryResultClassOperationBase.h"

QueryResultClassOperationBase::QueryResultClassOperationBase() {}

QueryResultClassOperationBase::~QueryResultClassOperationBase() {}

WXNSmrPtr<IWexaClass> QueryResultClassOperationBase::getQueryResultClass() const
{
    return queryResultClass;
}

void QueryResultClassOperationBase::setQueryResultClass(
    const WXNSmrPtr<IWexaClass>& queryResultClass)
{
    this->queryResultClass = queryResultClass;
}
