// The server object's life: states, request counting, the two start-up
// steps, indications on and off, the listener set, the shutdown and the
// recognition of internal requests.
#include "CIMOM.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include <string.h>

#include <memory>

#include "CIMApiGlue.h"
#include "CIMOMException.h"
#include "CQumoOperationHandler.h"
#include "CimomStartTimerThread.h"
#include "IIndicationManager.h"
#include "IProvider.h"
#include "IQumoCommunicationThread.h"
#include "IQumoContextUtilities.h"
#include "IWebServer.h"
#include "IWexaOperationHandlerContext.h"
#include "InternalDigest.h"
#include "PortInfo.h"
#include "ProviderContext.h"
#include "QumoConfigManager.h"
#include "QumoPortInfo.h"
#include "QumoStartup.h"
#include "SMISIndicationManager.h"
#include "ServerSettings.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNLog.h"
#include "WXNSocket.h"
#include "WXNSocketsHelper.h"
#include "WexaBaseException.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"

namespace {

void log(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

void info(const WXNString& text)
{
    log("CIMOM", text, WexaTraceLog::WEXA_INFORMATION);
}

void error(const WXNString& text)
{
    log("CIMOM", text, WexaTraceLog::WEXA_ERROR);
}

}  // namespace

void CIMOM::lock()
{
    _cimomLock.enter();
}

void CIMOM::unlock()
{
    _cimomLock.leave();
}

void CIMOM::requestLock()
{
    _cimomRequestLock.enter();
}

void CIMOM::requestUnLock()
{
    _cimomRequestLock.leave();
}

void CIMOM::shutdownLock()
{
    _cimomShutdownLock.enter();
}

void CIMOM::shutdownUnlock()
{
    _cimomShutdownLock.leave();
}

void CIMOM::registerRequest()
{
    requestLock();
    ++requestCount;
    requestUnLock();
}

void CIMOM::deRegisterRequest()
{
    requestLock();
    --requestCount;
    bool wake = requestCount == 0 && currentState == SHUTTING_DOWN;
    requestUnLock();
    if (wake)
        _cimomRequestSemaphore.release(1);
}

qumo::IQumoServer::State CIMOM::getCurrentState() const
{
    return currentState;
}

bool CIMOM::isStarted() const
{
    return currentState == STARTED;
}

void CIMOM::setLogRequests(bool value)
{
    logRequests = value;
}

bool CIMOM::getLogRequests() const
{
    return logRequests;
}

void CIMOM::_initializeProviders()
{
    if (_providerContext.IsNull()) {
        log("CIMOM::_initializeProviders()",
            "Logic error.  _providerContext was not initialized during CIMOM startup",
            WexaTraceLog::WEXA_ERROR);
        return;
    }
    qumo::PortInfo* ports = _qumoPortInfo.Get();
    if (!_operationHandlerContext.IsNull())
        ports = const_cast<qumo::PortInfo*>(&_operationHandlerContext->getPortInfo());
    if (ports != nullptr)
        _providerContext->setAdvertisedHostName(ports->getHostName());
}

bool CIMOM::_enterState(State state)
{
    // A shutdown is never undone: a start-up step that comes after it has
    // begun leaves the state as it is.
    State current = currentState.load();
    while (current != SHUTTING_DOWN) {
        if (currentState.compare_exchange_weak(current, state))
            return true;
    }
    return false;
}

bool CIMOM::_shuttingDown() const
{
    return currentState == SHUTTING_DOWN;
}

void CIMOM::startup()
{
    info("Startup Called.");
    lock();
    if (!_enterState(STARTING)) {
        unlock();
        info("Startup skipped because QUMO is shutting down.");
        return;
    }
    try {
        _initializeProviders();
        if (!_providerPluginManager.IsNull())
            _providerPluginManager->startProviders();
    } catch (...) {
        unlock();
        error("An unknown exception occurred starting providers.");
        throw;
    }
    unlock();
    info("Startup Leaving.");
}

void CIMOM::postStartup()
{
    info("PostStartup Called.");
    lock();
    bool done = false;
    try {
        done = _postStartSteps();
    } catch (...) {
        error("An unknown exception occurred post starting providers.");
        unlock();
        throw;
    }
    info(done ? "PostStartup Leaving." : "PostStartup ended early because QUMO is shutting down.");
    unlock();
}

bool CIMOM::_postStartSteps()
{
    // A shutdown that begins meanwhile waits for the object lock before it
    // stops or frees anything: each part is begun only while none has.
    if (!_enterState(POST_STARTING))
        return false;
    info("PostStarting providers.");
    if (!_providerPluginManager.IsNull())
        _providerPluginManager->postStartProviders();
    info("Providers PostStarted.");
    if (_shuttingDown())
        return false;
    if (cimomContextUtilities != nullptr)
        cimomContextUtilities->postStartupComplete(*this);
    if (_shuttingDown())
        return false;
    if (!_providerPluginManager.IsNull())
        _providerPluginManager->postStartupComplete();
    if (!_enterState(STARTED))
        return false;
    enableIndications();
    if (cimomCommunicationThread != nullptr)
        cimomCommunicationThread->StartListenerThread();
    if (!qumo::settings::getBool("QUMO", "StartWebServersEarly", true) && !_webServer.IsNull())
        _webServer->start();
    return true;
}

void CIMOM::enableIndications()
{
    WXNCriticalSectionGuard guard(_indicationActivationMutex);
    if (!_indicationManager.IsNull())
        _indicationManager->enableIndications();
    WXNSmrPtr<qumo::SMISIndicationManager> smis = getSmisIndicationManager();
    if (!smis.IsNull())
        smis->enableIndications();
    indicationEnabler(true);
}

void CIMOM::disableIndications()
{
    WXNCriticalSectionGuard guard(_indicationActivationMutex);
    indicationEnabler(false);
    if (!_indicationManager.IsNull())
        _indicationManager->disableIndications();
    WXNSmrPtr<qumo::SMISIndicationManager> smis = getSmisIndicationManager();
    if (!smis.IsNull())
        smis->disableIndications();
}

void CIMOM::indicationEnabler(bool enable)
{
    ProviderInfoList providers = getAllProviders();
    if (providers.IsNull())
        return;
    const char* word = enable ? "enable" : "disable";
    for (size_t i = 0; i < providers->entries(); ++i) {
        WXNSmrPtr<WexaProviderInfo> record = providers->at(i);
        qumo::IProvider* provider = record.IsNull() ? nullptr : record->getProvider();
        if (provider == nullptr)
            continue;
        int status = 0;
        try {
            status = enable ? provider->enableIndications() : provider->disableIndications();
        } catch (const WexaBaseException& e) {
            status = e.getCode() != 0 ? e.getCode() : 1;
        } catch (...) {
            status = 1;
            log("CIMOM::indicationEnabler",
                record->getName() + " threw unexpected exception during " + word,
                WexaTraceLog::WEXA_ERROR);
        }
        if (status != 0 && status != 7) {
            log("CIMOM::indicationEnabler",
                WXNString("Failed to ") + word + " indications for provider " + record->getName(),
                WexaTraceLog::WEXA_ERROR);
        }
    }
}

bool CIMOM::startWebServer(std::vector<qumo::PortData>& portDataList)
{
    WXNSocketsHelper::getInstance()->rebuildInterfaces();
    return !_webServer.IsNull() && _webServer->startServer(portDataList);
}

void CIMOM::stopWebServer()
{
    if (!_webServer.IsNull())
        _webServer->stop();
}

void CIMOM::shutdown()
{
    info("Shutdown called - CIMOM is terminating");
    shutdownLock();
    uint32_t seconds = qumo::settings::getUint32("QUMO", "ShutdownTimeout", defaultShutdownTimeout);
    std::unique_ptr<CimomStartTimerThread> watchdog(new CimomStartTimerThread(seconds));
    watchdog->start();
    currentState = SHUTTING_DOWN;
    // A request waiting for a provider's start is told at once.
    if (!_providerPluginManager.IsNull())
        _providerPluginManager->endStartWaits();
    // A start-up step in progress ends at its next provider or part, having
    // seen the state; what the steps below stop and free is then neither
    // started nor called by it again.
    lock();
    unlock();
    try {
        _shutdownSteps(seconds);
    } catch (...) {
        error("An unknown exception occurred shutting down.");
        // A second shutdown must not wait for ever behind this one.
        watchdog->stopTimerThread();
        shutdownUnlock();
        throw;
    }
    watchdog->stopTimerThread();
    shutdownUnlock();
    info("Shutdown complete");
}

void CIMOM::_shutdownSteps(uint32_t seconds)
{
    // The registry gives up on this closure after `seconds`; the wait for
    // hanging requests ends a quarter earlier (at most 5 s), so that the
    // providers are still shut down within that time.
    const long long allowed = 1000LL * seconds;
    const std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(allowed - std::min(allowed / 4, 5000LL));
    WXNSocket::setShuttingDown();
    // Deliveries end with the one on its way, before the connections go;
    // what waits is kept for the next start.
    WXNSmrPtr<qumo::SMISIndicationManager> smis = getSmisIndicationManager();
    if (!smis.IsNull())
        smis->holdDeliveries();
    stopWebServer();
    try {
        WXNSocket::deInitializeWXNSockets(true);
    } catch (const WexaBaseException& e) {
        log("CIMOM", WXNString("Received Exception while de-initializing the sockets : ") + e.getMessage(),
            WexaTraceLog::WEXA_TRACE);
    } catch (...) {
        log("CIMOM", "Received unknown exception while de-initializing the sockets",
            WexaTraceLog::WEXA_TRACE);
    }

    requestLock();
    bool waiting = requestCount > 0;
    requestUnLock();
    bool abandoned = false;
    if (waiting) {
        error("Shutdown waiting for requests to clear.");
        const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   deadline - std::chrono::steady_clock::now())
                                   .count();
        // Their connections were closed with the listeners; a request that
        // does not end within the time-out must not keep the server alive.
        const int32_t wait =
            left <= 0 ? 0 : (left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left));
        if (!_cimomRequestSemaphore.wait(wait)) {
            error("Shutdown timed out waiting for requests to clear; abandoning them.");
            abandoned = true;
        }
    }

    // The sources stop first: no request changes anything now, the
    // providers end their own background work (their timers and jobs are no
    // requests) and hand on what it raised, and the manager matches and
    // keeps all of it before the providers go.
    if (!_providerPluginManager.IsNull()) {
        info("Shutdown stopping the providers' background work.");
        _providerPluginManager->stopBackgroundWork();
        info("The providers' background work has stopped.");
    }
    disableIndications();
    if (!smis.IsNull())
        smis->stop();

    // Its thread logs and reads the settings, which the process's exit
    // destroys; it must have ended before then, and before the providers go.
    if (CQumoOperationHandler* handler = dynamic_cast<CQumoOperationHandler*>(_opHandler.Get()))
        handler->stopPulledEnumerationTimeouts();

    lock();
    try {
        info("Shutdown destroying CIMOM");
        try {
            // An abandoned request may still be inside a provider: the
            // providers are shut down, not deleted under it.
            if (!_providerPluginManager.IsNull())
                _providerPluginManager->shutdownProviders(abandoned);
        } catch (...) {
            error("An unknown exception occurred shutting down providers.");
        }
        // Nothing is handed the context handler after this; an abandoned
        // request keeps the parts it may be using, as it keeps the providers.
        endContextHandler(abandoned);
    } catch (...) {
        unlock();
        throw;
    }
    unlock();
}

bool CIMOM::isMatchForInternalOrSystemDigest(WXNString* credentials) const
{
    (void)credentials;
    return false;
}

bool CIMOM::isMatchForInternalOrSystemDigest(const WXNString* credentials,
                                             const WXNString& peerAddress) const
{
    if (credentials == nullptr || !qumo::InternalDigest::isOwnAddress(peerAddress))
        return false;
    size_t prefixLength = strlen(qumo::InternalDigest::PREFIX);
    if (_internalDigest.length() > prefixLength &&
        qumo::InternalDigest::matches(*credentials,
                                       _internalDigest(prefixLength, _internalDigest.length() - prefixLength)))
        return true;
    return qumo::InternalDigest::matches(*credentials, getSystemDigest());
}
