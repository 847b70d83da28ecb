// CWexaOperationHandlerContext: the server's one operation handler context,
// handed to every protocol adapter when it is loaded and by the adapters to
// every operation object. It forwards to the server object, the operation
// handler and the provider manager's repository.
//
// Ownership: the server object creates it and outlives it; it keeps
// references to the server and the operation handler and shares the port
// configuration and the legacy indication manager. Called from many worker
// threads at once; it takes no lock and keeps no state of its own.
#ifndef CWEXA_OPERATION_HANDLER_CONTEXT_H
#define CWEXA_OPERATION_HANDLER_CONTEXT_H

#include "IWexaOperationHandlerContext.h"
#include "PortInfo.h"

class CWexaOperationHandlerContext : public IWexaOperationHandlerContext {
public:
    CWexaOperationHandlerContext(IWexaOperationHandler& opHandler, qumo::IQumoServer& qumoServer,
                                 const WXNSmrPtr<qumo::PortInfo>& portInfo,
                                 const WXNSmrPtr<IIndicationManager>& legacyIndicationManager);
    ~CWexaOperationHandlerContext() override;

    // The server's state; a value outside the known ones gives UNDEFINED.
    State getCurrentState() override;
    void registerRequest() override;
    void deRegisterRequest() override;
    bool logRequest() override;
    IWexaOperationHandler& getOperationHandler() override;
    qumo::IQumoServer& getQumoServer() override;
    // Always "CommunicationLog/"; reads no setting.
    WXNString getLogDirectory() override;
    // The server object's check (CIMOM::getInstance()).
    bool isMatchForInternalOrSystemDigest(const WXNString* credentials,
                                          const WXNString& peerAddress) override;
    const qumo::PortInfo& getPortInfo() override;
    // Null when the repository reports the class with a CIMOMException.
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace, const WXNString& className) override;
    WXNSmrPtr<IIndicationManager> getIndicationManager() override;

private:
    CWexaOperationHandlerContext(const CWexaOperationHandlerContext&) = delete;
    CWexaOperationHandlerContext& operator=(const CWexaOperationHandlerContext&) = delete;

    WXNSmrPtr<qumo::PortInfo> _portInfo;
    IWexaOperationHandler& _opHandler;
    WXNSmrPtr<IIndicationManager> _legacyIndicationManager;
    qumo::IQumoServer& _qumoServer;
};

#endif
