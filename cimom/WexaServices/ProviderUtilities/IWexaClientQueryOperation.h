// IWexaClientQueryOperation: an operation that runs on behalf of a client's
// query (a query gathering the instances of one of its classes) and carries
// that query's text and language, so that the transaction record built from
// the operation hands them to the providers. Empty texts: no query. No data;
// the values never change after construction, so any thread may read them.
#ifndef IWEXA_CLIENT_QUERY_OPERATION_H
#define IWEXA_CLIENT_QUERY_OPERATION_H

#include "WXNString.h"

class IWexaClientQueryOperation {
public:
    virtual const WXNString& getClientQueryString() const = 0;
    virtual const WXNString& getClientQueryLanguage() const = 0;
    virtual ~IWexaClientQueryOperation() {}
};

#endif
