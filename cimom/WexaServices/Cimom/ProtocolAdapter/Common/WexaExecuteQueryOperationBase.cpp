#include "WexaExecuteQueryOperationBase.h"

#include "QueryResponseWriter.h"
#include "WXNCIMStrings.h"

WexaExecuteQueryOperationBase::WexaExecuteQueryOperationBase(
    IWexaOperationHandlerContext* opHandlerContext)
    : WexaOperationBase(opHandlerContext), query(""), queryLanguage(""),
      response(qumo::QueryResponseCollection::newCollection(-1))
{
    setOperationName(WXNCIMStrings::EXECUTEQUERY);
}

WexaExecuteQueryOperationBase::~WexaExecuteQueryOperationBase() {}

WXNString WexaExecuteQueryOperationBase::getQuery() const
{
    return query;
}
WXNString WexaExecuteQueryOperationBase::getQueryLanguage() const
{
    return queryLanguage;
}
void WexaExecuteQueryOperationBase::setQuery(WXNString value)
{
    query = value;
}

void WexaExecuteQueryOperationBase::setQueryLanguage(const WXNString& value)
{
    queryLanguage = value;
}

void WexaExecuteQueryOperationBase::setColumnNames(WXNSmrPtr<WXNValSlist<WXNString> > columnNames)
{
    response->setColumnNames(columnNames);
}

WXNSmrPtr<WXNValSlist<WXNString> > WexaExecuteQueryOperationBase::getColumnNames() const
{
    return response->getColumnNames();
}

WXNSmrPtr<qumo::IQueryResponse> WexaExecuteQueryOperationBase::getResponse()
{
    return WXNSmrPtr<qumo::IQueryResponse>(new qumo::QueryResponseWriter(response));
}

int WexaExecuteQueryOperationBase::getErrorCode() const
{
    return response->getErrorCode();
}

void WexaExecuteQueryOperationBase::setErrorCode(int code)
{
    response->setErrorCode(code);
}

void WexaExecuteQueryOperationBase::setErrorContext(const WexaBaseException& e)
{
    storeErrorContext(e);
    const int code = e.getCode();
    setErrorCode(code != 0 ? code : 1);
}

void WexaExecuteQueryOperationBase::callHandler(const WXNSmrPtr<WexaOperationBase>&) {}
