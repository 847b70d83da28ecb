// IWexaOperation: the base interface of every operation object of the
// protocol adapters. It holds no data; each operation interface takes it as
// a virtual base. The operation object belongs to the adapter that parsed
// the request; provider-call threads read it and report errors into it.
// Objects are shared through WXNSmrPtr, never copied, and re-typed between
// their interfaces with ForceCopySmrPtr.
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
    // The kinds of request, by which the provider-call machinery and the
    // pulled-enumeration sessions tell the operations apart.
    enum method_t {
        GET_INSTANCE = 0,
        ENUMERATE_INSTANCES = 1,
        ENUMERATE_INSTANCENAMES = 2,
        ASSOCIATORS = 3,
        ASSOCIATORNAMES = 4,
        REFERENCES = 5,
        REFERENCENAMES = 6,
        EXEC_QUERY = 7,
        PULLINSTANCESWITHPATH = 8,
        PULLINSTANCEPATHS = 9,
        PULLINSTANCES = 10
    };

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
