#include "CWexaOperationHandlerContext.h"

#include "CIMOM.h"
#include "CIMOMException.h"
#include "IIndicationManager.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"
#include "WexaProviderPluginManager.h"

CWexaOperationHandlerContext::CWexaOperationHandlerContext(
    IWexaOperationHandler& opHandler, qumo::IQumoServer& qumoServer,
    const WXNSmrPtr<qumo::PortInfo>& portInfo,
    const WXNSmrPtr<IIndicationManager>& legacyIndicationManager)
    : _portInfo(portInfo),
      _opHandler(opHandler),
      _legacyIndicationManager(legacyIndicationManager),
      _qumoServer(qumoServer)
{
}

CWexaOperationHandlerContext::~CWexaOperationHandlerContext() {}

IWexaOperationHandlerContext::State CWexaOperationHandlerContext::getCurrentState()
{
    int state = static_cast<int>(_qumoServer.getCurrentState());
    if (state < INITIALIZING || state > SHUT_DOWN)
        return UNDEFINED;
    return static_cast<State>(state);
}

void CWexaOperationHandlerContext::registerRequest()
{
    _qumoServer.registerRequest();
}

void CWexaOperationHandlerContext::deRegisterRequest()
{
    _qumoServer.deRegisterRequest();
}

bool CWexaOperationHandlerContext::logRequest()
{
    return _qumoServer.getLogRequests();
}

IWexaOperationHandler& CWexaOperationHandlerContext::getOperationHandler()
{
    return _opHandler;
}

qumo::IQumoServer& CWexaOperationHandlerContext::getQumoServer()
{
    return _qumoServer;
}

WXNString CWexaOperationHandlerContext::getLogDirectory()
{
    return WXNString("CommunicationLog") + "/";
}

bool CWexaOperationHandlerContext::isMatchForInternalOrSystemDigest(
    const WXNString* credentials, const WXNString& peerAddress)
{
    return CIMOM::getInstance().isMatchForInternalOrSystemDigest(credentials, peerAddress);
}

const qumo::PortInfo& CWexaOperationHandlerContext::getPortInfo()
{
    return *_portInfo;
}

WXNSmrPtr<IWexaClass> CWexaOperationHandlerContext::getClass(const WXNString& nameSpace,
                                                             const WXNString& className)
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        return WXNSmrPtr<IWexaClass>();
    WXNSmrPtr<IWexaRepository> repository = manager->getRepository();
    if (repository.IsNull())
        return WXNSmrPtr<IWexaClass>();
    try {
        return repository->getClass(nameSpace, className);
    } catch (const CIMOMException&) {
        return WXNSmrPtr<IWexaClass>();
    }
}

WXNSmrPtr<IIndicationManager> CWexaOperationHandlerContext::getIndicationManager()
{
    return _legacyIndicationManager;
}
