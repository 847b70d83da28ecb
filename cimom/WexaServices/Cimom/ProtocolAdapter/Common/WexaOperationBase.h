// WexaOperationBase: the common base of every operation object that a
// protocol adapter builds for a CIM request. It holds the target names, the
// caller (security token and client information), an opaque operation
// context, the provider time-out and the error state, and fixes the order
// in which an operation runs (process): call the handler, turn its
// failures into a CIM status, write the response, signal completion.
//
// An operation base per CIM operation derives from it and supplies
// callHandler; the adapter's concrete class supplies isValid and
// writeResponse. Objects are shared through WXNSmrPtr<WexaOperationBase>
// among the adapter, the handler and the provider threads, and never
// copied. The handler context is not owned and outlives the object.
//
// Thread-safety: names, caller and context are set before process and only
// read afterwards. The error context may be recorded by several provider
// threads at once while the reader reads it; a lock guards it.
#ifndef WEXA_OPERATION_BASE_H
#define WEXA_OPERATION_BASE_H

#include <mutex>

#include "CI_Event.h"
#include "IQumoClientInfo.h"
#include "ISecurityToken.h"
#include "IWexaOperation.h"
#include "IWexaOperationContext.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaBaseException.h"

class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;

class WexaOperationBase : public virtual IWexaOperation {
public:
    // The context may be null: such an operation never calls the handler.
    explicit WexaOperationBase(IWexaOperationHandlerContext* opHandlerContext);

    WXNString getNameSpace() const override;
    WXNString getClassName() const override;
    // A bare code becomes an error context: with a stored context and a
    // non-zero code its texts are kept; otherwise the texts are empty.
    void setErrorCode(int code) override;
    // Stores a copy; an exception whose code is 0 is kept with code 1.
    void setErrorContext(const WexaBaseException& e) override;
    WXNSmrPtr<qumo::security::ISecurityToken> getAuthorization() const override;
    WXNSmrPtr<IWexaOperationContext> getContext() const override;
    void setContext(WXNSmrPtr<IWexaOperationContext> context) override;
    WXNString getOperationName() const override;
    WXNSmrPtr<IQumoClientInfo> getClientInfo() const override;
    // Nothing here; the streaming bases release their collection.
    void signalProcessCompletion() override;
    // Nothing in the base sets the event, so it waits the full time.
    bool waitForProcessCompletion(unsigned int seconds) override;
    ~WexaOperationBase() noexcept override;
    int getProviderTimeout() const override;

    // Runs the request on the caller's thread. self must be the counted
    // pointer that holds this very object. Failures of the handler never
    // leave; a failure of writeResponse does, after completion has been
    // signalled.
    virtual void process(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<WexaOperationBase>& self);
    // Whether the request carried everything the operation needs; when
    // false the handler is not called.
    virtual bool isValid() const = 0;
    virtual void writeResponse(WXNGenericHTTPOStream& ostr) = 0;
    virtual void setNameSpace(const WXNString& nameSpace);
    virtual void setClassName(const WXNString& className);
    // 0 while no error is stored, otherwise the stored code.
    virtual int getErrorCode() const;
    // Null until an error is recorded; never cleared afterwards.
    virtual WXNSmrPtr<WexaBaseException> getErrorContext() const;
    virtual void setAuthorization(WXNSmrPtr<qumo::security::ISecurityToken> token);
    virtual void setOperationName(const WXNString& name);
    virtual void setClientInfo(const WXNSmrPtr<IQumoClientInfo>& clientInfo);
    virtual void setProviderTimeout(int timeout);

protected:
    // Hands the operation, re-typed to the base's interface, to the
    // matching operation of the handler.
    virtual void callHandler(const WXNSmrPtr<WexaOperationBase>& self) = 0;

    IWexaOperationHandlerContext* getOperationHandlerContext() const
    {
        return operationHandlerContext;
    }

    // Replaces the stored error context with a copy of e, as it is; for
    // the bases that keep their status elsewhere.
    void storeErrorContext(const WexaBaseException& e);

private:
    WexaOperationBase(const WexaOperationBase&) = delete;
    WexaOperationBase& operator=(const WexaOperationBase&) = delete;

    // Steps before the response: the handler call and its failures.
    void runHandler(const WXNSmrPtr<WexaOperationBase>& self, const WXNString& name);
    // Completion on a path that is already failing; its own failure is
    // logged, not thrown over the first one.
    void signalCompletionQuietly(const WXNString& name);

    WXNString operationName;
    WXNString className;
    WXNString nameSpace;
    WXNSmrPtr<qumo::security::ISecurityToken> authorization;
    WXNSmrPtr<IWexaOperationContext> operationContext;
    int32_t _providerTimeout;
    IWexaOperationHandlerContext* const operationHandlerContext;
    WXNSmrPtr<WexaBaseException> exceptionPtr;
    WXNSmrPtr<IQumoClientInfo> _clientInfo;
    CI_ManualEvent _processingComplete;
    mutable std::mutex _errorLock;
};

#endif
