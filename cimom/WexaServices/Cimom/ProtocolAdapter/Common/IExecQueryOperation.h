// IExecQueryOperation: the view the operation handler has of an ExecQuery
// request: the query language, the query and a result stream of the
// selected instances. Only a virtual destructor of its own; every base is
// virtual.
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
};

#endif
