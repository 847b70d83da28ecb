// The server object's life: states, request counting, the two start-up
// steps, indications on and off, the listener set, the shutdown and the
// recognition of internal requests.
#include "CIMOM.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include <string.h>

#include <memory>
#include <vector>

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
#include "dv_si_shutdown.h"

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
    // From its first line on, a stop takes no new request: each is answered
    // 503 with the time to come back after.
    currentState = SHUTTING_DOWN;
    info("Shutdown called - CIMOM is terminating");
    shutdownLock();
    uint32_t seconds = qumo::settings::getUint32("QUMO", "ShutdownTimeout", defaultShutdownTimeout);
    std::unique_ptr<CimomStartTimerThread> watchdog(new CimomStartTimerThread(seconds));
    watchdog->start();
    // A request waiting for a provider's start is told at once.
    if (!_providerPluginManager.IsNull())
        _providerPluginManager->endStartWaits();
    // A start-up step in progress ends at its next provider or part, having
    // seen the state; what the steps below stop and free is then neither
    // started nor called by it again.
    lock();
    unlock();
    bool whole = true;
    try {
        whole = _shutdownSteps(seconds);
    } catch (...) {
        error("An unknown exception occurred shutting down.");
        // A second shutdown must not wait for ever behind this one.
        watchdog->stopTimerThread();
        shutdownUnlock();
        throw;
    }
    watchdog->stopTimerThread();
    shutdownUnlock();
    if (whole)
        info("Shutdown complete");
}

namespace {

typedef std::chrono::steady_clock Clock;

// Milliseconds from now until then, 0 once it has passed.
int32_t msUntil(Clock::time_point then)
{
    const long long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(then - Clock::now()).count();
    return left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left);
}

// The stop's one deadline, and what the steps left of their work when
// they ran out of it.
class StopDeadline {
public:
    explicit StopDeadline(uint32_t seconds)
    {
        // From the stop's beginning (the signal) when the platform knows
        // it, else from now.
        const long long total = 1000LL * seconds;
        const long long platform = dv_si_stop_time_left();
        const Clock::time_point now = Clock::now();
        _end = now + std::chrono::milliseconds(platform >= 0 ? std::min(platform, total) : total);
        // The last lines and the process's end come after the steps.
        _steps = _end - std::chrono::milliseconds(std::min(total / 10, 1000LL));
        // Requests still running a third of it before its end (6 s at
        // most) are abandoned, so that the providers are still shut down in
        // time.
        _requests = _end - std::chrono::milliseconds(std::min(total / 3, 6000LL));
        _seconds = seconds;
    }

    Clock::time_point requests() const { return _requests; }
    Clock::time_point steps() const { return _steps; }
    bool over() const { return Clock::now() >= _steps; }

    void leave(const WXNString& what) { _left.push_back(what); }
    void leaveWorkOf(const std::vector<WXNString>& providers, const char* work)
    {
        for (const WXNString& provider : providers)
            leave(WXNString(work) + " of the provider " + provider);
    }
    bool whole() const { return _left.empty(); }

    // One line of what was left, and the process's end then destroys
    // nothing under it.
    void report() const
    {
        if (_left.empty())
            return;
        WXNString text = "Shutdown left unfinished within its time-out of " +
                         WXNString::ultoa(_seconds) + " s: ";
        for (size_t i = 0; i < _left.size(); ++i)
            text += (i == 0 ? "" : "; ") + _left[i];
        text += ". What it had not stored is taken up at the next start.";
        error(text);
        dv_si_stop_left(text.data());
    }

private:
    Clock::time_point _end;
    Clock::time_point _steps;
    Clock::time_point _requests;
    uint32_t _seconds = 0;
    std::vector<WXNString> _left;
};

}  // namespace

bool CIMOM::_shutdownSteps(uint32_t seconds)
{
    // Every step has what is left of one deadline: ShutdownTimeout from the
    // stop's beginning. Past it nothing more begins, what is under way is
    // left running, and the process ends without exit handlers.
    StopDeadline stop(seconds);
    WXNSocket::setShuttingDown();
    // Deliveries end with the one on its way, before the connections go;
    // what waits is kept for the next start.
    WXNSmrPtr<qumo::SMISIndicationManager> smis = getSmisIndicationManager();
    if (!smis.IsNull())
        smis->holdDeliveries();

    // The listeners go on taking connections meanwhile: the request
    // handler answers each request 503 with the time to come back after,
    // and the requests under way finish and write their answers.
    requestLock();
    bool waiting = requestCount > 0;
    requestUnLock();
    bool abandoned = false;
    if (waiting) {
        info("Shutdown waiting for requests to clear.");
        if (!_cimomRequestSemaphore.wait(msUntil(stop.requests()))) {
            error("Shutdown timed out waiting for requests to clear; abandoning them.");
            abandoned = true;
            stop.leave("the requests still running");
        }
    }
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

    // The sources stop first: no request changes anything now, the
    // providers end their own background work (their timers and jobs are no
    // requests) and hand on what it raised, and the manager matches and
    // keeps all of it before the providers go.
    if (!_providerPluginManager.IsNull()) {
        info("Shutdown stopping the providers' background work.");
        const std::vector<WXNString> atWork = _providerPluginManager->stopBackgroundWork(stop.steps());
        if (!atWork.empty()) {
            // Nothing may stop or go under it: the rest is left too.
            stop.leaveWorkOf(atWork, "the background work");
            stop.leave("the providers' shutdown");
            stop.report();
            return false;
        }
        info("The providers' background work has stopped.");
    }
    disableIndications();
    if (!smis.IsNull())
        smis->stop(stop.steps());

    // Its thread logs and reads the settings, which the process's exit
    // destroys; it must have ended before then, and before the providers go.
    if (CQumoOperationHandler* handler = dynamic_cast<CQumoOperationHandler*>(_opHandler.Get()))
        handler->stopPulledEnumerationTimeouts();

    if (stop.over()) {
        stop.leave("the providers' shutdown");
        stop.report();
        return false;
    }
    lock();
    try {
        info("Shutdown destroying CIMOM");
        try {
            // An abandoned request may still be inside a provider: the
            // providers are shut down, not deleted under it.
            if (!_providerPluginManager.IsNull())
                stop.leaveWorkOf(_providerPluginManager->shutdownProviders(abandoned, stop.steps()),
                                      "the shutdown");
        } catch (...) {
            error("An unknown exception occurred shutting down providers.");
        }
        // Nothing is handed the context handler after this; an abandoned
        // request, or a provider still shutting down, keeps the parts it may
        // be using, as it keeps the providers.
        endContextHandler(!stop.whole());
    } catch (...) {
        unlock();
        throw;
    }
    unlock();
    stop.report();
    return stop.whole();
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
