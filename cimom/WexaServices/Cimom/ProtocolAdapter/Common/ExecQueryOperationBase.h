// ExecQueryOperationBase: the base of every ExecQuery operation object: a
// query language and a query in, the selected instances streamed out. It
// names the operation and hands it to the handler's handleExecQuery. The
// adapter's class (or the handler's own local operation) supplies isValid
// and writeResponse.
//
// Shared through WXNSmrPtr like every operation; never copied. No locking
// of its own: parameters are set before the run and only read afterwards,
// and the result collection locks itself.
#ifndef EXEC_QUERY_OPERATION_BASE_H
#define EXEC_QUERY_OPERATION_BASE_H

#include "FilterQueryLanguageOperationBase.h"
#include "FilterQueryOperationBase.h"
#include "IExecQueryOperation.h"
#include "IWexaObject.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WexaMultiResponseOperationBase.h"

class IWexaOperationHandlerContext;

class ExecQueryOperationBase : public IExecQueryOperation,
                               public FilterQueryLanguageOperationBase,
                               public FilterQueryOperationBase,
                               public WexaMultiResponseOperationBase<WXNSmrPtr<IWexaObject> > {
public:
    // bounds: how many instances may wait unread before the handler's
    // writer waits (0: no bound). A null context is accepted: process then
    // never calls the handler.
    ExecQueryOperationBase(IWexaOperationHandlerContext* opHandlerContext, WXNuint32 bounds);
    ~ExecQueryOperationBase() override;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    ExecQueryOperationBase(const ExecQueryOperationBase&) = delete;
    ExecQueryOperationBase& operator=(const ExecQueryOperationBase&) = delete;
};

#endif
