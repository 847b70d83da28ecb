// IWexaOperationHandlerContext: the context that every protocol adapter
// receives when it is loaded and hands to each operation object it builds.
// Through it adapters and operations reach the operation handler, the
// server's state and request counting, the port configuration, the class
// repository, the legacy indication manager and the internal-request
// check, without seeing the server object itself.
//
// Owned by the server and outliving every adapter and operation; operation
// objects keep a plain pointer to it. Called from many worker threads at
// once; implementations forward to thread-safe parts of the server.
#ifndef IWEXA_OPERATION_HANDLER_CONTEXT_H
#define IWEXA_OPERATION_HANDLER_CONTEXT_H

#include "WXNSmrPtr.h"
#include "WXNString.h"

class IIndicationManager;
class IWexaClass;
class IWexaOperationHandler;

namespace qumo {
class IQumoServer;
class PortInfo;
}  // namespace qumo

class IWexaOperationHandlerContext {
public:
    // The server's states, plus UNDEFINED for any other value.
    enum State {
        INITIALIZING = 0,
        STARTING = 1,
        POST_STARTING = 2,
        STARTED = 3,
        SHUTTING_DOWN = 4,
        SHUT_DOWN = 5,
        UNDEFINED = 9999
    };

    virtual State getCurrentState() = 0;
    // Count one request in and out of the server's requests in progress.
    virtual void registerRequest() = 0;
    virtual void deRegisterRequest() = 0;
    virtual bool logRequest() = 0;
    // The server's one operation handler; never null, throws nothing.
    virtual IWexaOperationHandler& getOperationHandler() = 0;
    virtual qumo::IQumoServer& getQumoServer() = 0;
    virtual WXNString getLogDirectory() = 0;
    // True when the credentials carry the internal or the system digest and
    // peerAddress, the sender's, is one of this machine's own addresses.
    virtual bool isMatchForInternalOrSystemDigest(const WXNString* credentials,
                                                  const WXNString& peerAddress) = 0;
    virtual const qumo::PortInfo& getPortInfo() = 0;
    // The class definition, or null when the repository does not know it.
    virtual WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace,
                                           const WXNString& className) = 0;
    // The legacy indication manager; null unless the server made one.
    virtual WXNSmrPtr<IIndicationManager> getIndicationManager() = 0;
    virtual ~IWexaOperationHandlerContext() {}
};

#endif
