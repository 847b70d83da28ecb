// Construction, configuration and accessors of the server object; its life
// cycle is in CIMOMLifeCycle.cpp.
#include "CIMOM.h"

#include <stdlib.h>
#include <time.h>

#include <iostream>

#include "CCIMOMClassManager.h"
#include "CClientIndicationManager.h"
#include "CIMApi.h"
#include "CIMApiGlue.h"
#include "CIMOMException.h"
#include "CIndicationManager.h"
#include "CQumoOperationHandler.h"
#include "CWexaOperationHandlerContext.h"
#include "FrontEndPluginManager.h"
#include "IAuthenticator.h"
#include "IIndicationManager.h"
#include "ISecurityManager.h"
#include "IWebServer.h"
#include "IWexaClientIndicationManager.h"
#include "IWexaOperationHandler.h"
#include "IWexaRepository.h"
#include "InternalDigest.h"
#include "LegacyWebServer.h"
#include "LibrariesAhead.h"
#include "Manager.h"
#include "ProviderContext.h"
#include "QumoConfigManager.h"
#include "QumoPortInfo.h"
#include "QumoSecurityHelper.h"
#include "QumoSecurityManager.h"
#include "QumoStartup.h"
#include "RequestHandlerFactory.h"
#include "SMISIndicationManager.h"
#include "SSLManager.h"
#include "ServerSettings.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"
#include "dv_si_shutdown.h"

CIMOM* CIMOM::_cimom = nullptr;
WXNCriticalSection CIMOM::_cimomShutdownLock;

namespace {

const char* const QUMO_CATEGORY = "QUMO";
// The security managers this server ships, which PluginName of Security may name.
const char* const SECURITY_MANAGERS = "legacy_security or kesto_security";

// Why no security manager was loaded, naming the setting that chooses it.
std::string noSecurityManager()
{
    const WXNString name = QumoConfigManager::getProperty("PluginName", "Security");
    WXNString file = QumoConfigManager::getInstance()->getSourceName("Security");
    if (file.isNull())
        file = "Security_settings.xml";
    std::string text = "-E- No security manager: the setting PluginName of category Security (";
    text += std::string(file.data(), file.length()) + ") ";
    if (name.isNull())
        text += "is missing";
    else
        text += "names \"" + std::string(name.data(), name.length()) +
                "\", which could not be loaded or set up (see above)";
    return text + "; it takes " + SECURITY_MANAGERS + ". Aborting..";
}

void info(const WXNString& text)
{
    WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

// The same object under a base type, sharing its count.
template <class Base, class Derived>
WXNSmrPtr<Base> shared(const WXNSmrPtr<Derived>& p)
{
    WXNSmrPtr<Base> result;
    CopySmrPtr(result, p);
    return result;
}

}  // namespace

void CIMOM::initialize(const WXNString& switchUser)
{
    info("Initialize Called.");
    CIMOM* server = new CIMOM(switchUser);
    setInstance(server);
    // Released only once every adapter is in and the server object is
    // reachable: a request accepted earlier found no adapter for it (405),
    // or one whose check of the server's digest met no server and was
    // closed unanswered. Connections made meanwhile wait to be accepted.
    if (qumo::settings::getBool(QUMO_CATEGORY, "StartWebServersEarly", true))
        server->_webServer->start();
    info("Initialize Leaving.");
}

CIMOM& CIMOM::getInstance()
{
    CIMOM* server = __atomic_load_n(&_cimom, __ATOMIC_ACQUIRE);
    if (server == nullptr)
        throw CIMOMException("CIMOM::getInstance", "The CIMOM is shutting down.", 0);
    return *server;
}

void CIMOM::setInstance(CIMOM* server)
{
    __atomic_store_n(&_cimom, server, __ATOMIC_RELEASE);
}

CIMOM::CIMOM(const WXNString& switchUser)
    : logRequests(false),
      _cimomRequestSemaphore(0),
      requestCount(0),
      currentState(INITIALIZING)
{
    _construct(switchUser);
}

CIMOM::Parts::Parts() {}

CIMOM::Parts::Parts(const Parts& other) = default;

CIMOM::Parts::~Parts() {}

CIMOM::CIMOM(const Parts& parts)
    : logRequests(false),
      _cimomRequestSemaphore(0),
      _providerContext(parts.providerContext),
      _providerPluginManager(parts.providerPluginManager),
      _opHandler(parts.opHandler),
      _qumoPortInfo(parts.portInfo),
      requestCount(0),
      currentState(INITIALIZING),
      _operationHandlerContext(parts.operationHandlerContext),
      _internalDigest(parts.internalDigest),
      m_pSecurityManager(parts.securityManager),
      _indicationManager(parts.indicationManager),
      _webServer(parts.webServer)
{
}

CIMOM::~CIMOM()
{
    // The fields go in the reverse of their order, which is the order the
    // server's parts depend on one another.
    if (!_indicationManager.IsNull()) {
        // The process's client indication manager outlives the server.
        if (CClientIndicationManager* client =
                dynamic_cast<CClientIndicationManager*>(getClientIndicationManager()))
            client->setLegacyIndicationManager(WXNSmrPtr<IIndicationManager>());
    }
}

void CIMOM::_construct(const WXNString& switchUser)
{
    if (cimomContextUtilities != nullptr)
        cimomContextUtilities->InitServer(this);

    _qumoPortInfo = new qumo::QumoPortInfo();
    const std::vector<WXNString>& badPorts = _qumoPortInfo->getInvalidEntries();
    if (!badPorts.empty()) {
        // A port the file does not say plainly is never guessed at.
        for (const WXNString& line : badPorts) {
            WXNLog::log("CIMOM", line, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                        WXNLog::CIMOMLOG);
            std::cout << "-E- " << line.data() << std::endl;
        }
        _endStartup("QUMO terminating ...");
    }
    if (_qumoPortInfo->getNumPortDataLoaded() == 0)
        _endStartup("-E- QUMO cannot read any port data entry from Port_settings.xml. Please check "
                     "for any errors in this file. Aborting...");

    WXNSmrPtr<RequestHandlerFactory> factory(new RequestHandlerFactory(*this));
    if (cimomContextUtilities != nullptr) {
        qumo::PortInfo::PortDataVectorPtr ports(new std::vector<qumo::PortData>(
            cimomContextUtilities->finalizePortData(*_qumoPortInfo->getPortData())));
        _qumoPortInfo->setPortData(ports);
    }
    _webServer = new qumo::net::LegacyWebServer(*this, *_qumoPortInfo->getPortData(),
                                                shared<WXNHTTPRequestProcessorFactory>(factory));
    // The listeners run from here on and must not outlive a failed start.
    try {
        _constructServices(switchUser);
    } catch (...) {
        stopWebServer();
        throw;
    }
}

void CIMOM::_constructServices(const WXNString& switchUser)
{
    if (!switchUser.isNull())
        downgradeQumoPrivileges(switchUser);
    // The libraries of the TLS layer and of the adapters load while the
    // providers and the security plug-in start; they are used where they
    // were before.
    _tlsAhead.reset(new LibrariesAhead());
    _tlsAhead->start({SSLManager::LIBRARY_BASE});
    FrontEndPluginManager::getInstance()->loadAhead();

    // In-process clients find this server's CIM port through the client API.
    CIMApi::setPortInfo(shared<qumo::PortInfo>(_qumoPortInfo));
    getCimApiInstance();

    bool legacyIndications = qumo::settings::getBool(QUMO_CATEGORY, "EnableLegacyIndicationManager", false);
    if (legacyIndications) {
        CIndicationManager* legacy = new CIndicationManager(*this);
        _indicationManager = legacy;
        legacy->start();
    }
    // The provider context, in libWexaUtilities, reaches the manager
    // through its interface only.
    WXNSmrPtr<qumo::ISMISIndicationManager> smis(
        new qumo::SMISIndicationManager(qumo::settings::getUint32("Indication", "DeliveryThreadCount", 5),
                                        qumo::settings::getUint32("Indication", "DeliveryQueueSize", 10000)));
    WXNSmrPtr<qumo::profile::Manager> profiles(new qumo::profile::Manager());
    _providerContext = new qumo::ProviderContext(_indicationManager, smis, profiles, *this);
    _providerPluginManager = WexaProviderPluginManager::createWexaProviderPluginManager(
        shared<qumo::IProviderContext>(_providerContext));
    if (legacyIndications) {
        // This process's own registrations reach the legacy manager in
        // process; no adapter takes them over the network.
        if (CClientIndicationManager* client =
                dynamic_cast<CClientIndicationManager*>(getClientIndicationManager()))
            client->setLegacyIndicationManager(_indicationManager);
        getClientIndicationManager()->initialize(*this);
    }
    _providerPluginManager->initialize();

    QumoSecurityHelper::getInstance()->initializeResourceAuthorizationLists();
    m_pSecurityManager = qumo::security::QumoSecurityManager::getSecurityManager();
    if (m_pSecurityManager.IsNull()) {
        QumoSecurityHelper::log("QUMO", "Security manager initialization failed.",
                                WexaTraceLog::WEXA_CRITICAL, WexaTraceLog::WEXA_DEBUG_HIGH);
        _endStartup(noSecurityManager().c_str());
    }
    _tlsAhead->waitFor(SSLManager::LIBRARY_BASE);
    _initializeTls();
    _tlsAhead.reset();

    CCIMOMClassManager::initialize(_providerPluginManager->getRepository());

    int32_t timeout = configuredTransactionTimeout();
    _opHandler = new CQumoOperationHandler(*this, timeout);
    setOperationHandlerContext(new CWexaOperationHandlerContext(
        *_opHandler, *this, shared<qumo::PortInfo>(_qumoPortInfo), _indicationManager));
    FrontEndPluginManager::getInstance()->loadPlugins(*_operationHandlerContext);
    info("The CIMOM has fully initialized.");

    _internalDigest = qumo::InternalDigest::credentialPrefix();
    srand(static_cast<unsigned int>(time(nullptr)));
}

void CIMOM::_initializeTls()
{
    try {
        SSLManager::initialize(QumoSecurityHelper::getInstance()->isFIPSModeConfiguration());
    } catch (const WexaBaseException& e) {
        WXNLog::log("main", WXNString("Error initializing SSL library: ") + e.getMessage(),
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        _endStartup(nullptr);
    } catch (...) {
        WXNLog::log("main", "Unknown error initializing SSL library.", WexaTraceLog::WEXA_ERROR,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        _endStartup(nullptr);
    }
}

void CIMOM::_endStartup(const char* text)
{
    if (text != nullptr)
        std::cout << text << std::endl;
    // The process ends from here: the loads ahead end first, their threads
    // joined.
    _tlsAhead.reset();
    FrontEndPluginManager::getInstance()->finishAhead();
    // Running listeners would reach a server object that is going away.
    try {
        stopWebServer();
    } catch (...) {
    }
    dv_si_server_shutdown(1);
}

int32_t CIMOM::configuredTransactionTimeout()
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    int32_t timeout = _defaultCimTransactionTimeout;
    if (settings->getSint32(QUMO_CATEGORY, "CimTransactionTimeout", timeout))
        return timeout;
    uint32_t legacy = 0;
    if (!settings->getUint32(QUMO_CATEGORY, "TransactionTimeout", legacy))
        return _defaultCimTransactionTimeout;
    timeout = legacy > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(legacy);
    // Later readers of the setting see the value in use.
    settings->setSint32(QUMO_CATEGORY, "CimTransactionTimeout", timeout);
    return timeout;
}

WXNSmrPtr<IWexaOperationHandler> CIMOM::getOperationHandler() const
{
    return _opHandler;
}

WXNSmrPtr<IWexaOperationHandlerContext> CIMOM::getOperationHandlerContext() const
{
    return _operationHandlerContext;
}

void CIMOM::setOperationHandlerContext(const WXNSmrPtr<IWexaOperationHandlerContext>& context)
{
    _operationHandlerContext = context;
}

WXNSmrPtr<IIndicationManager> CIMOM::getLegacyIndicationManager() const
{
    return _indicationManager;
}

WXNSmrPtr<IIndicationManager> CIMOM::getIndicationManager() const
{
    if (_providerContext.IsNull())
        return WXNSmrPtr<IIndicationManager>();
    return _providerContext->getLegacyIndicationManager();
}

WXNSmrPtr<qumo::SMISIndicationManager> CIMOM::getSmisIndicationManager() const
{
    WXNSmrPtr<qumo::SMISIndicationManager> smis;
    if (!_providerContext.IsNull())
        ForceCopySmrPtr(smis, _providerContext->getSmisIndicationManager());
    return smis;
}

WXNSmrPtr<qumo::security::ISecurityManager> CIMOM::getSecurityManager() const
{
    return m_pSecurityManager;
}

WXNSmrPtr<qumo::security::IAuthenticator> CIMOM::getAuthenticator() const
{
    if (m_pSecurityManager.IsNull())
        return WXNSmrPtr<qumo::security::IAuthenticator>();
    return m_pSecurityManager->getAuthenticator();
}

WXNSmrPtr<IWexaRepository> CIMOM::getRepository() const
{
    if (_providerPluginManager.IsNull())
        return WXNSmrPtr<IWexaRepository>();
    return _providerPluginManager->getRepository();
}

CIMOM::ProviderInfoList CIMOM::getAllProviders() const
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        return ProviderInfoList();
    return manager->getAllProviders();
}

WXNSmrPtr<qumo::QumoPortInfo> CIMOM::getPortInfo() const
{
    return _qumoPortInfo;
}

WXNSmrPtr<qumo::net::IWebServer> CIMOM::getWebServer() const
{
    return _webServer;
}
