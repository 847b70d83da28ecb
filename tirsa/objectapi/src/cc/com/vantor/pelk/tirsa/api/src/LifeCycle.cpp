// Start-up and shutdown handlers: each runs once, under the registry lock
// (a shutdown handler's prepare before, without it); a failing one is
// logged and the rest still run.
#include "ApiLog.h"
#include "RegistryLock.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"

namespace com::vantor::pelk::tirsa::api {

namespace bl = bexl::log;

namespace {

// What the log lines tell of a handler's session.
struct Identity {
    std::string name;
    std::string sessionId;
    std::string sessionName;
    uint32_t count = 0;
};

// The outside count less the reference the caller holds itself.
uint32_t heldElsewhere(const Session& session)
{
    const uint32_t n = session.refCount(true);
    return n == 0 ? 0 : n - 1;
}

Identity identify(const MetaSession::LifeCycle& handler, const SessionRef& session)
{
    Identity id;
    id.name = handler.name();
    id.sessionId = session->getConfigInstanceId();
    id.sessionName = session->instanceName();
    id.count = heldElsewhere(*session);
    return id;
}

void tell(std::ostream& os, const Identity& id, uint32_t count)
{
    os << "name: " << id.name << " sessionId: " << id.sessionId
       << " sessionName: " << id.sessionName << " sessionCount: " << count;
}

}  // namespace

MetaSession::LifeCycle::~LifeCycle() {}

void MetaSession::LifeCycle::prepare() {}

bool MetaSession::Startup::add()
{
    return MetaSessionManager::getMetaSession().getStartupManager().add(this);
}

bool MetaSession::Startup::remove()
{
    return MetaSessionManager::getMetaSession().getStartupManager().remove(this);
}

void MetaSession::Startup::runAll()
{
    MetaSessionManager::getMetaSession().getStartupManager().runAll();
}

bool MetaSession::Shutdown::add()
{
    return MetaSessionManager::getMetaSession().getShutdownManager().add(this);
}

bool MetaSession::Shutdown::remove()
{
    return MetaSessionManager::getMetaSession().getShutdownManager().remove(this);
}

void MetaSession::Shutdown::runAll()
{
    MetaSessionManager::getMetaSession().getShutdownManager().runAll();
}

MetaSessionManager::LifeCycleManager::LifeCycleManager() : objectsRan(false) {}

MetaSessionManager::LifeCycleManager::~LifeCycleManager()
{
    LifeCycleManager::removeAll();
}

MetaSessionManager::StartupManager::~StartupManager()
{
    removeAll();
}

MetaSessionManager::ShutdownManager::~ShutdownManager()
{
    removeAll();
}

void MetaSessionManager::LifeCycleManager::removeAll()
{
    objects.clear();
}

bool MetaSessionManager::LifeCycleManager::add(LifeCycle* handler)
{
    RegistryLock lock;
    if (objectsRan)
        return true;
    logTo(apiModule(), bl::Severity_TRACE, __FILE__, __LINE__, [&](std::ostream& os) {
        os << "Running LifeCycleManager.add(): LifeCycleManager name: " << handler->name()
           << " LifeCycleManager address: " << static_cast<const void*>(handler);
    });
    objects.push_back(handler);
    return false;
}

bool MetaSessionManager::LifeCycleManager::remove(LifeCycle* handler)
{
    RegistryLock lock;
    bool removed = false;
    for (auto it = objects.begin(); it != objects.end();) {
        if (*it != handler) {
            ++it;
            continue;
        }
        logTo(apiModule(), bl::Severity_TRACE, __FILE__, __LINE__, [&](std::ostream& os) {
            os << "Running LifeCycleManager.remove(): ShutdownManager name: " << handler->name();
        });
        it = objects.erase(it);
        removed = true;
    }
    return !removed;
}

void MetaSessionManager::LifeCycleManager::runOne(LifeCycle& handler, const char* kind, void (LifeCycle::*step)())
{
    const SessionRef session = handler.getSession();
    const Identity id = identify(handler, session);
    logTo(apiModule(), bl::Severity_TRACE, __FILE__, __LINE__, [&](std::ostream& os) {
        os << (step == &LifeCycle::run ? "Running " : "Preparing ") << kind << "::runAll handler: ";
        tell(os, id, id.count);
    });
    std::string error;
    try {
        (handler.*step)();
    } catch (const std::exception& e) {
        error = describeFailure(e);
    } catch (...) {
        error = "unknown exception";
    }
    if (error.empty())
        return;
    uint32_t count = id.count;
    try {
        count = heldElsewhere(*session);
    } catch (...) {
    }
    logTo(apiModule(), bl::Severity_ERROR, __FILE__, __LINE__, [&](std::ostream& os) {
        os << "Caught exception thrown by " << kind
           << "::runAll handler. Will continue to process. ";
        tell(os, id, count);
        os << " error: " << error;
    });
}

void MetaSessionManager::StartupManager::runAll()
{
    RegistryLock lock;
    if (objectsRan || objects.empty())
        return;
    objectsRan = true;
    // Handlers are not owned: run from a copy so a handler may remove itself.
    const std::vector<LifeCycle*> run = objects;
    for (LifeCycle* handler : run)
        runOne(*handler, "StartupManager");
    removeAll();
}

void MetaSessionManager::ShutdownManager::runAll()
{
    std::vector<LifeCycle*> run;
    // Every handler's session, and so the handler, stays alive until all
    // of them have run.
    std::vector<SessionRef> kept;
    {
        RegistryLock lock;
        if (objectsRan || objects.empty())
            return;
        objectsRan = true;
        run = objects;
        kept.reserve(run.size());
        for (LifeCycle* handler : run)
            kept.push_back(handler->getSession());
    }
    // Work of other threads that a handler waits for may need the lock.
    for (auto it = run.rbegin(); it != run.rend(); ++it)
        runOne(**it, "ShutdownManager", &LifeCycle::prepare);
    RegistryLock lock;
    for (auto it = run.rbegin(); it != run.rend(); ++it)
        runOne(**it, "ShutdownManager");
    while (!kept.empty()) {
        SessionRef& last = kept.back();
        Identity id;
        try {
            id.sessionId = last->getConfigInstanceId();
            id.sessionName = last->instanceName();
            id.count = last->refCount(true);
        } catch (...) {
        }
        logTo(apiModule(), bl::Severity_TRACE, __FILE__, __LINE__, [&](std::ostream& os) {
            os << "Dereferencing session after running ShutdownManager::runAll handler. Will "
                  "continue to process.  sessionId: "
               << id.sessionId << " sessionName: " << id.sessionName
               << " sessionCount: " << id.count;
        });
        std::string error;
        try {
            last.clear();
        } catch (const std::exception& e) {
            error = describeFailure(e);
        } catch (...) {
            error = "unknown exception";
        }
        if (!error.empty()) {
            logTo(apiModule(), bl::Severity_ERROR, __FILE__, __LINE__, [&](std::ostream& os) {
                os << "Caught exception thrown by deferencing session. Will continue to "
                      "process. sessionId: "
                   << id.sessionId << " sessionName: " << id.sessionName << " error: " << error
                   << " sessionCount: " << id.count;
            });
        }
        kept.pop_back();
    }
    removeAll();
}

}  // namespace com::vantor::pelk::tirsa::api
