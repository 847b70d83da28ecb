// IExecQueryOperation: the view the operation handler has of an ExecQuery
// request: the query language, the query and a result stream of the
// selected instances. Every base is virtual.
#ifndef IEXEC_QUERY_OPERATION_H
#define IEXEC_QUERY_OPERATION_H

#include "IFilterQuery.h"
#include "IFilterQueryLanguage.h"
#include "IWexaMultiResponseOperation.h"
#include "WXNSmrPtr.h"

class IWexaObject;

class IExecQueryOperation : public virtual IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> >,
                            public virtual IFilterQueryLanguage,
                            public virtual IFilterQuery {
public:
    ~IExecQueryOperation() override {}

    // True when the reader holds the results back until the operation has
    // ended, so that a failure found after some results still replaces them
    // all: the handler may then hand results out while it still works.
    virtual bool holdsResultsUntilEnd() const { return false; }
};

#endif
