// The provider manager's start-up, post-start-up and shutdown phases, and
// the requests' wait for the start-up of the providers they need.
#include <stdint.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "CI_JoinableThread.h"
#include "CIMOMException.h"
#include "IProvider.h"
#include "IQumoServer.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNLog.h"
#include "WexaProviderPluginManager.h"
#include "WexaProviderPostStartup.h"
#include "WexaProviderShutdown.h"

namespace {

const char* const PluginMgr = "PluginMgr";
const char* const StartProvider = "WexaProviderPluginManager::_startProvider";
const char* const PersistenceProviderName = "PersistenceProvider";
const WXNuint32 NameMapBuckets = 150;

void logLine(const WXNString& source, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// Starts the thread; on failure the object is deleted and false returned.
bool startThread(WXNThread* thread)
{
    if (thread->start() == 0)
        return true;
    delete thread;
    return false;
}

// "60 s", or "250 ms" for a span of no whole seconds.
WXNString spanText(std::chrono::milliseconds span)
{
    const long long ms = span.count();
    return ms % 1000 == 0 ? WXNString::itoa(static_cast<int>(ms / 1000)) + " s"
                          : WXNString::itoa(static_cast<int>(ms)) + " ms";
}

}  // namespace

bool WexaProviderPluginManager::_isServerShuttingDown() const
{
    if (_providerContext.IsNull())
        return false;
    return _providerContext->getQumoServer().getCurrentState() == qumo::IQumoServer::SHUTTING_DOWN;
}

bool WexaProviderPluginManager::_serverStarting() const
{
    if (_providerContext.IsNull())
        return false;
    const qumo::IQumoServer::State state = _providerContext->getQumoServer().getCurrentState();
    return state == qumo::IQumoServer::INITIALIZING || state == qumo::IQumoServer::STARTING;
}

void WexaProviderPluginManager::_startEnded(const WexaProviderInfo* provider)
{
    {
        std::lock_guard<std::mutex> hold(_startLock);
        if (_pendingStarts.erase(provider) == 0)
            return;
    }
    _startWake.notify_all();
}

void WexaProviderPluginManager::_startsEnded(bool shuttingDown)
{
    {
        std::lock_guard<std::mutex> hold(_startLock);
        _pendingStarts.clear();
        _startWaitsEnded = _startWaitsEnded || shuttingDown;
    }
    _startWake.notify_all();
}

void WexaProviderPluginManager::endStartWaits()
{
    _startsEnded(true);
}

const std::chrono::seconds WexaProviderPluginManager::startWaitBound(60);

void WexaProviderPluginManager::awaitStarts(const ProviderList& providers,
                                            std::chrono::milliseconds bound)
{
    if (providers.IsNull() || !_serverStarting())
        return;
    std::unique_lock<std::mutex> hold(_startLock);
    if (_pendingStarts.empty() || std::this_thread::get_id() == _startThread)
        return;
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + bound;
    // The first provider whose start failed while the request waited.
    const WexaProviderInfo* failed = nullptr;
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*providers);
    while (it()) {
        const WexaProviderInfo* provider = it.key().Get();
        auto ended = [&] { return _pendingStarts.count(provider) == 0; };
        if (provider == nullptr || ended())
            continue;
        const WXNString name = provider->getName();
        logLine("WexaProviderPluginManager::awaitStarts",
                name + ": a request waits for the start-up to end", WexaTraceLog::WEXA_INFORMATION);
        const bool over =
            _startWake.wait_until(hold, deadline, [&] { return ended() || _startWaitsEnded; });
        if (_startWaitsEnded || _isServerShuttingDown())
            throw CIMOMException("CIMOM",
                                 "The provider " + name +
                                     " did not start: the server is shutting down.",
                                 1);
        if (!over)
            throw CIMOMException("CIMOM",
                                 "The provider " + name + " has not started within " +
                                     spanText(bound) + "; the server is still starting.",
                                 1);
        // Its start has ended: the start-up thread no longer changes it.
        if (failed == nullptr && provider->getProvider() == nullptr)
            failed = provider;
    }
    if (failed == nullptr)
        return;
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > loaded(*providers);
    while (loaded())
        if (!loaded.key().IsNull() && loaded.key()->getProvider() != nullptr)
            return;
    const WXNString reason = failed->getStartFailure();
    throw CIMOMException("CIMOM",
                         "The provider " + failed->getName() + " did not start" +
                             (reason.isNull() ? WXNString(".") : ": " + reason),
                         1);
}

void WexaProviderPluginManager::startProviders()
{
    {
        std::lock_guard<std::mutex> hold(_startLock);
        _startThread = std::this_thread::get_id();
    }
    // However the start ends, no request waits for it any longer.
    struct EndWaits {
        WexaProviderPluginManager& m;
        ~EndWaits() { m._startsEnded(false); }
    } endWaits{*this};
    NameMap dependentMap(hashKeyWXNString, NameMapBuckets);
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*_providerList);
    while (it()) {
        if (_isServerShuttingDown()) {
            logLine("WexaProviderPluginManager::startProviders",
                    "Aborting start of providers because QUMO is Shutting Down.",
                    WexaTraceLog::WEXA_WARNING);
            return;
        }
        const WXNSmrPtr<WexaProviderInfo>& provider = it.key();
        if (provider->getProvider() == nullptr)
            logLine(PluginMgr, "Skipping the start of Provider " + provider->getName(),
                    WexaTraceLog::WEXA_WARNING);
        else
            _startProvider(provider, dependentMap);
        _startEnded(provider.Get());
    }
}

bool WexaProviderPluginManager::_startProvider(const WXNSmrPtr<WexaProviderInfo>& provider,
                                               const NameMap& dependentMap)
{
    if (provider->isStarted())
        return true;
    if (provider->getProvider() == nullptr)
        return false;
    const WXNString name = provider->getName();
    WXNString seen;
    if (dependentMap.find(name, seen)) {
        logLine("CIMOM",
                "Could not start provider dependency " + name + " due to a circular dependency.",
                WexaTraceLog::WEXA_ERROR);
        return false;
    }
    bool dependencyStarted = true;
    WXNSmrPtr<NameMap> chain(nullptr);
    WXNValSlistIterator<WXNString> deps(*provider->getDependencies());
    while (dependencyStarted && !_isServerShuttingDown() && deps()) {
        const WXNString& dependency = deps.key();
        if (chain.IsNull())
            chain = new NameMap(dependentMap);
        dependencyStarted = false;
        WXNSmrPtr<WexaProviderInfo> found = getProviderInfo(dependency);
        if (found.IsNull()) {
            logLine(StartProvider,
                    "Dependency " + dependency + " for provider " + name +
                        " is not in the provider list.",
                    WexaTraceLog::WEXA_ERROR);
            continue;
        }
        chain->insert(name, name);
        dependencyStarted = _startProvider(found, *chain);
        if (!dependencyStarted)
            logLine(StartProvider,
                    "Dependency " + dependency + " for provider " + name + " Could not be started.",
                    WexaTraceLog::WEXA_ERROR);
    }
    if (_isServerShuttingDown()) {
        logLine(StartProvider,
                "Did not start provider " + name + " because QUMO is Shutting Down.",
                WexaTraceLog::WEXA_WARNING);
        provider->removeProviderFromConsideration();
        _startEnded(provider.Get());
        return false;
    }
    if (!dependencyStarted) {
        logLine(StartProvider,
                "Could not start provider " + name +
                    " because one of its dependencies could not be found or started.",
                WexaTraceLog::WEXA_ERROR);
        provider->removeProviderFromConsideration();
        _startEnded(provider.Get());
        return false;
    }
    logLine(StartProvider, "Starting provider " + name, WexaTraceLog::WEXA_INFORMATION);
    bool started = provider->startup();
    _startEnded(provider.Get());
    logLine(StartProvider,
            "Provider " + name + " startup method returned with status=" +
                (started ? "true" : "false"),
            WexaTraceLog::WEXA_INFORMATION);
    return started;
}

void WexaProviderPluginManager::postStartProviders()
{
    if (_isPluginManagerShuttingDown)
        return;
    {
        WXNCriticalSectionGuard guard(_postStartupCriticalSection, true);
        WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*_providerList);
        while (it()) {
            const WXNSmrPtr<WexaProviderInfo>& provider = it.key();
            if (!provider->isStarted()) {
                logLine(PluginMgr, "Skipping the Post Start of Provider " + provider->getName(),
                        WexaTraceLog::WEXA_WARNING);
                continue;
            }
            logLine(PluginMgr, "Post Starting Provider " + provider->getName(),
                    WexaTraceLog::WEXA_INFORMATION);
            if (_postStartProvider(provider))
                ++_providerPostStartupCount;
        }
        if (_providerPostStartupCount == 0)
            return;
    }
    _postStartupSemaphore.wait(-1);
    // The last reporter releases the semaphore inside the section: passing
    // through it once means that thread has left it before the manager may go.
    WXNCriticalSectionGuard passed(_postStartupCriticalSection, true);
}

bool WexaProviderPluginManager::_postStartProvider(const WXNSmrPtr<WexaProviderInfo>& provider)
{
    if (!provider->isStarted() || provider->getProvider() == nullptr)
        return false;
    return startThread(new WexaProviderPostStartup(provider, this));
}

void WexaProviderPluginManager::reportProviderPostStartup()
{
    WXNCriticalSectionGuard guard(_postStartupCriticalSection, true);
    if (_providerPostStartupCount > 0 && --_providerPostStartupCount == 0)
        _postStartupSemaphore.release(1);
}

void WexaProviderPluginManager::postStartupComplete()
{
    // Once shut down, the provider objects may be gone.
    if (_isPluginManagerShuttingDown)
        return;
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*_providerList);
    while (it()) {
        qumo::IProvider* object = it.key()->getProvider();
        if (object == nullptr)
            continue;
        try {
            object->postStartupIsComplete();
        } catch (...) {
            logLine(PluginMgr,
                    "postStartupIsComplete phase failed for provider " + it.key()->getName() +
                        ". Attempting to continue. ",
                    WexaTraceLog::WEXA_ERROR);
        }
    }
}

std::vector<WXNString> WexaProviderPluginManager::stopBackgroundWork(Clock::time_point until)
{
    if (_isPluginManagerShuttingDown)
        return {};
    const auto stopOne = [](const WXNSmrPtr<WexaProviderInfo>& provider, qumo::IProvider* object) {
        try {
            object->stopBackgroundWork();
        } catch (...) {
            logLine(PluginMgr,
                    "stopBackgroundWork failed for provider " + provider->getName() + ". Attempting to continue. ",
                    WexaTraceLog::WEXA_ERROR);
        }
    };
    // Shared with the threads: one still at work when the time is up
    // outlives this call.
    struct Stopping {
        std::mutex lock;
        std::condition_variable ended;
        std::map<size_t, WXNString> atWork;
    };
    const std::shared_ptr<Stopping> stopping = std::make_shared<Stopping>();
    std::vector<std::pair<size_t, CI_JoinableThread> > threads;
    size_t next = 0;
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*_providerList);
    while (it()) {
        const WXNSmrPtr<WexaProviderInfo> provider = it.key();
        qumo::IProvider* object = provider->getProvider();
        if (!provider->isStarted() || object == nullptr)
            continue;
        const size_t i = next++;
        {
            std::lock_guard<std::mutex> hold(stopping->lock);
            stopping->atWork.emplace(i, provider->getName());
        }
        const auto stop = [stopOne, stopping, provider, object, i] {
            stopOne(provider, object);
            std::lock_guard<std::mutex> hold(stopping->lock);
            stopping->atWork.erase(i);
            stopping->ended.notify_all();
        };
        try {
            threads.emplace_back(i, CI_JoinableThread(stop));
        } catch (const std::system_error&) {
            // No thread to be had: this one in turn.
            stop();
        }
    }
    std::vector<WXNString> left;
    {
        std::unique_lock<std::mutex> hold(stopping->lock);
        const auto done = [&] { return stopping->atWork.empty(); };
        if (until == Clock::time_point::max())
            stopping->ended.wait(hold, done);
        else
            stopping->ended.wait_until(hold, until, done);
        for (const auto& atWork : stopping->atWork)
            left.push_back(atWork.second);
    }
    // The ended threads are joined; the others run on for the process's
    // end, which the caller makes one that destroys nothing under them.
    for (auto& t : threads) {
        bool ended = false;
        {
            std::lock_guard<std::mutex> hold(stopping->lock);
            ended = stopping->atWork.count(t.first) == 0;
        }
        if (ended)
            t.second.join();
        else
            t.second.detach();
    }
    return left;
}

bool WexaProviderPluginManager::_awaitShutdowns(Clock::time_point until)
{
    int32_t wait = -1;
    if (until != Clock::time_point::max()) {
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        wait = ms <= 0 ? 0 : ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
    }
    if (!_shutdownSemaphore.wait(wait))
        return false;
    // The last reporter releases the semaphore inside the section: passing
    // through it once means that thread has left it.
    WXNCriticalSectionGuard passed(_shutdownCriticalSection, true);
    return true;
}

std::vector<WXNString> WexaProviderPluginManager::_stillShuttingDown(const WXNString& notBegun)
{
    std::vector<WXNString> left;
    {
        WXNCriticalSectionGuard guard(_shutdownCriticalSection, true);
        for (const auto& provider : _shuttingDown)
            left.push_back(provider.second);
    }
    if (!notBegun.isNull())
        left.push_back(notBegun);
    return left;
}

std::vector<WXNString> WexaProviderPluginManager::shutdownProviders(bool keepObjects,
                                                                    Clock::time_point until)
{
    _keepProviderObjects = keepObjects;
    _isPluginManagerShuttingDown = true;
    WXNSmrPtr<WexaProviderInfo> persistence(nullptr);
    bool wait = false;
    {
        WXNCriticalSectionGuard guard(_shutdownCriticalSection, true);
        WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*_providerList);
        while (it()) {
            const WXNSmrPtr<WexaProviderInfo>& provider = it.key();
            if (provider->getName().equalsIgnoreCase(PersistenceProviderName)) {
                persistence = provider;
                continue;
            }
            logLine(PluginMgr, "Shutting down Provider " + provider->getName(),
                    WexaTraceLog::WEXA_INFORMATION);
            if (_shutdownProvider(provider)) {
                ++_providerShutdownCount;
                _shuttingDown.emplace(provider.Get(), provider->getName());
            }
        }
        wait = _providerShutdownCount > 0;
    }
    const WXNString persistenceName = persistence.IsNull() ? WXNString() : persistence->getName();
    if (wait && !_awaitShutdowns(until))
        return _stillShuttingDown(persistence.IsNull() || !persistence->isStarted() ? WXNString()
                                                                                  : persistenceName);
    if (persistence.IsNull())
        return {};
    logLine(PluginMgr, "Shutting down Provider " + persistenceName, WexaTraceLog::WEXA_INFORMATION);
    {
        WXNCriticalSectionGuard guard(_shutdownCriticalSection, true);
        ++_providerShutdownCount;
        _shuttingDown.emplace(persistence.Get(), persistenceName);
    }
    if (_shutdownProvider(persistence))
        return _awaitShutdowns(until) ? std::vector<WXNString>() : _stillShuttingDown(WXNString());
    WXNCriticalSectionGuard guard(_shutdownCriticalSection, true);
    --_providerShutdownCount;
    _shuttingDown.erase(persistence.Get());
    return {};
}

bool WexaProviderPluginManager::_shutdownProvider(const WXNSmrPtr<WexaProviderInfo>& provider)
{
    if (!provider->isStarted() || provider->getProvider() == nullptr)
        return false;
    return startThread(new WexaProviderShutdown(provider, this));
}

void WexaProviderPluginManager::reportProviderShutdown(const WexaProviderInfo* provider)
{
    WXNCriticalSectionGuard guard(_shutdownCriticalSection, true);
    _shuttingDown.erase(provider);
    if (_providerShutdownCount > 0 && --_providerShutdownCount == 0)
        _shutdownSemaphore.release(1);
}
