#include "SessionManager.h"

#include "QumoConfigManager.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNLog.h"
#include "WXNSleep.h"

namespace qumo {
namespace ws {
namespace trust {

const char* const SessionManager::WHO = "SessionManager";
SessionManager* SessionManager::instance = nullptr;

namespace {

const uint32_t DEFAULT_TIMEOUT = 600;

void trace(const char* text)
{
    try {
        WXNLog::log(SessionManager::WHO, text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

}  // namespace

WXNCriticalSection& SessionManager::sessionMapLock()
{
    // Never destroyed: the time-out thread may still run while the process
    // exits.
    static WXNCriticalSection* lock = new WXNCriticalSection();
    return *lock;
}

SessionManager* SessionManager::getInstance()
{
    if (instance == nullptr) {
        (void)sessionMapLock();
        instance = new SessionManager();
    }
    return instance;
}

void SessionManager::destroy()
{
    delete instance;
    instance = nullptr;
}

SessionManager::SessionManager() : m_timeoutThreadRunning(false), m_entriesNeedingTimeout(0) {}

SessionManager::~SessionManager() {}

void SessionManager::add(const WXNString& key, WXNSmrPtr<qumo::security::IContext>& context,
                         const WXNString& principal)
{
    WXNCriticalSectionGuard guard(sessionMapLock(), true);
    uint32_t seconds = DEFAULT_TIMEOUT;
    try {
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        if (settings != nullptr && !settings->getUint32("Security", "WSTrustSessionTimeout", seconds))
            seconds = DEFAULT_TIMEOUT;
    } catch (...) {
        seconds = DEFAULT_TIMEOUT;
    }
    TimeoutS entry;
    entry.m_context = context;
    entry.m_secondsLeft = seconds;
    entry.m_principal = principal;
    const bool replaced = m_sessionMap.count(key) != 0;
    m_sessionMap[key] = entry;
    if (!replaced)
        ++m_entriesNeedingTimeout;
    if (!m_timeoutThreadRunning) {
        SessionManagerTimeoutThread* thread = new SessionManagerTimeoutThread(*this);
        if (thread->start() == 0) {
            m_timeoutThreadRunning = true;
        } else {
            delete thread;
        }
    }
}

WXNSmrPtr<qumo::security::IContext> SessionManager::getItem(const WXNString& key, const WXNString& principal) const
{
    WXNCriticalSectionGuard guard(sessionMapLock(), true);
    std::map<WXNString, TimeoutS>::const_iterator it = m_sessionMap.find(key);
    // The map orders keys ignoring case; a session key matches exactly.
    if (it == m_sessionMap.end() || !it->first.equals(key) || it->second.m_secondsLeft == 0 ||
        !it->second.m_principal.equals(principal))
        return WXNSmrPtr<qumo::security::IContext>();
    return it->second.m_context;
}

bool SessionManager::contains(const WXNString& key) const
{
    WXNCriticalSectionGuard guard(sessionMapLock(), true);
    return m_sessionMap.count(key) != 0;
}

void SessionManager::removeItem(const WXNString& key)
{
    WXNCriticalSectionGuard guard(sessionMapLock(), true);
    std::map<WXNString, TimeoutS>::iterator it = m_sessionMap.find(key);
    if (it != m_sessionMap.end() && it->first.equals(key))
        it->second.m_secondsLeft = 0;
}

bool SessionManager::isTimeoutThreadRunning() const
{
    WXNCriticalSectionGuard guard(sessionMapLock(), true);
    return m_timeoutThreadRunning;
}

size_t SessionManager::size() const
{
    WXNCriticalSectionGuard guard(sessionMapLock(), true);
    return m_sessionMap.size();
}

bool SessionManager::countDown()
{
    WXNCriticalSectionGuard guard(sessionMapLock(), true);
    for (std::map<WXNString, TimeoutS>::iterator it = m_sessionMap.begin(); it != m_sessionMap.end();) {
        if (it->second.m_secondsLeft != 0) {
            --it->second.m_secondsLeft;
            ++it;
        } else {
            it = m_sessionMap.erase(it);
            --m_entriesNeedingTimeout;
        }
    }
    if (m_entriesNeedingTimeout == 0) {
        m_timeoutThreadRunning = false;
        return false;
    }
    return true;
}

SessionManager::SessionManagerTimeoutThread::SessionManagerTimeoutThread(SessionManager& mgr)
    : WXNThread("SessionManagerTimeoutThread", true), m_mgr(mgr)
{
}

void SessionManager::SessionManagerTimeoutThread::execute()
{
    trace("Started SessionManager::SessionManagerTimeoutThread::execute");
    while (m_mgr.countDown())
        WXNSleep(1000);
    trace("Terminating SessionManager Timeout thread");
    delete this;
}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
