// IWexaExecuteQueryOperation: the classic query operation: a query text in
// a named language in, a table of column names and rows out, written
// through the writers that getResponse hands out. No data.
#ifndef IWEXA_EXECUTE_QUERY_OPERATION_H
#define IWEXA_EXECUTE_QUERY_OPERATION_H

#include "IWexaOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
class IQueryResponse;
}

class IWexaExecuteQueryOperation : public virtual IWexaOperation {
public:
    virtual WXNString getQuery() const = 0;
    virtual WXNString getQueryLanguage() const = 0;
    virtual void setColumnNames(WXNSmrPtr<WXNValSlist<WXNString> > columnNames) = 0;
    virtual WXNSmrPtr<qumo::IQueryResponse> getResponse() = 0;
    ~IWexaExecuteQueryOperation() override {}
};

#endif
