// IWexaOperation: the base interface of every operation object of the
// protocol adapters. It holds no data; each operation interface takes it as
// a virtual base. The operation object belongs to the adapter that parsed
// the request; provider-call threads read it and report errors into it.
#ifndef IWEXA_OPERATION_H
#define IWEXA_OPERATION_H

#include "WXNSmrPtr.h"
#include "WXNString.h"

class WexaBaseException;
class IWexaOperationContext;
class IQumoClientInfo;

namespace qumo {
namespace security {
class ISecurityToken;
}
}  // namespace qumo

class IWexaOperation {
public:
    virtual WXNString getNameSpace() const = 0;
    // The target class of the operation.
    virtual WXNString getClassName() const = 0;
    virtual void setErrorCode(int code) = 0;
    // Keeps a copy of the exception as the operation's error.
    virtual void setErrorContext(const WexaBaseException& error) = 0;
    // The authenticated caller; may be null.
    virtual WXNSmrPtr<qumo::security::ISecurityToken> getAuthorization() const = 0;
    virtual WXNSmrPtr<IWexaOperationContext> getContext() const = 0;
    virtual void setContext(WXNSmrPtr<IWexaOperationContext> context) = 0;
    virtual WXNString getOperationName() const = 0;
    // The client of the request; may be null.
    virtual WXNSmrPtr<IQumoClientInfo> getClientInfo() const = 0;
    virtual void signalProcessCompletion() = 0;
    // Whether completion was signalled within the given seconds.
    virtual bool waitForProcessCompletion(unsigned int seconds) = 0;
    virtual ~IWexaOperation() {}
    virtual int getProviderTimeout() const = 0;
};

#endif
