// IQueryStatement: a parsed query (of a subscription's filter). Providers
// receive it through the subscription operations and only read it.
#ifndef IQUERY_STATEMENT_H
#define IQUERY_STATEMENT_H

#include "WXNString.h"

class IQueryStatement {
public:
    virtual ~IQueryStatement() {}
    // The query text as the client gave it.
    virtual WXNString getQueryText() const = 0;
    virtual WXNString getQueryLanguage() const = 0;

protected:
    IQueryStatement() {}

private:
    IQueryStatement(const IQueryStatement&);
    IQueryStatement& operator=(const IQueryStatement&);
};

#endif
