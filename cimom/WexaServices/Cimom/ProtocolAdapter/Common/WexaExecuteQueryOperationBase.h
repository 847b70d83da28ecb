// WexaExecuteQueryOperationBase: the abstract base of the classic query
// operation: a query text in a named language in, a table of column names
// and rows out. The table and the operation's status live in a query
// response collection; whoever produces the rows takes a writer from
// getResponse. The handler has no operation for this interface, so
// callHandler does nothing and a derived operation produces its rows
// itself.
//
// Shared through WXNSmrPtr and never copied; writers share the collection
// and keep it alive after the operation. The collection locks the status
// and the rows; query, language and column names are set before rows are
// produced or read.
#ifndef WEXA_EXECUTE_QUERY_OPERATION_BASE_H
#define WEXA_EXECUTE_QUERY_OPERATION_BASE_H

#include "IWexaExecuteQueryOperation.h"
#include "QueryResponseCollection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaOperationBase.h"

class WexaExecuteQueryOperationBase : public IWexaExecuteQueryOperation, public WexaOperationBase {
public:
    explicit WexaExecuteQueryOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaExecuteQueryOperationBase() override;

    WXNString getQuery() const override;
    WXNString getQueryLanguage() const override;
    // Replaces the collection's list; the list is shared, not copied.
    void setColumnNames(WXNSmrPtr<WXNValSlist<WXNString> > columnNames) override;
    // A new writer, counted in as a writer of the collection, on every call.
    WXNSmrPtr<qumo::IQueryResponse> getResponse() override;

    virtual void setQuery(WXNString value);
    virtual void setQueryLanguage(const WXNString& value);
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getColumnNames() const;
    // The collection's status: the first non-zero code, 0 while none.
    int getErrorCode() const override;

    // The status goes to the collection, which ignores 0.
    void setErrorCode(int code) override;
    // Keeps a copy; a code of 0 is recorded as 1.
    void setErrorContext(const WexaBaseException& e) override;

protected:
    // Reaches no handler: there is no handler operation for this interface.
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNString query;
    WXNString queryLanguage;
    WXNSmrPtr<qumo::QueryResponseCollection> response;

private:
    WexaExecuteQueryOperationBase(const WexaExecuteQueryOperationBase&) = delete;
    WexaExecuteQueryOperationBase& operator=(const WexaExecuteQueryOperationBase&) = delete;
};

#endif
