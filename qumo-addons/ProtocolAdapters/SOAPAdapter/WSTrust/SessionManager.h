// qumo::ws::trust::SessionManager: the store of interactive WS-Trust
// sessions between the requests of one authentication, keyed by the
// ContextData RefId. Each session is bound to the principal that opened it
// and carries a countdown in seconds ("WSTrustSessionTimeout" of category
// "Security", default 600, read at each add). A thread, running only while
// sessions exist, counts them down once a second and erases those at 0;
// removeItem marks a session 0, and a marked session is no longer found.
// Every operation takes the store's lock for itself alone.
#ifndef QUMO_WS_TRUST_SESSIONMANAGER_H
#define QUMO_WS_TRUST_SESSIONMANAGER_H

#include <cstdint>
#include <map>

#include "IContext.h"
#include "WXNCriticalSection.h"
#include "WXNString.h"
#include "WXNThread.h"

namespace qumo {
namespace ws {
namespace trust {

class SessionManager {
public:
    struct TimeoutS {
        WXNSmrPtr<qumo::security::IContext> m_context;
        uint32_t m_secondsLeft;
        // The user name of the HTTP authentication that opened the session;
        // empty when authentication is off.
        WXNString m_principal;
    };

    static const char* const WHO;  // "SessionManager"

    // Created on the first call, which the adapter makes while it loads.
    static SessionManager* getInstance();
    static void destroy();

    virtual ~SessionManager();

    void add(const WXNString& key, WXNSmrPtr<qumo::security::IContext>& context,
             const WXNString& principal = WXNString());
    // The context of a live session opened by principal; null when the key
    // is unknown, the session is marked for removal or another principal
    // opened it.
    WXNSmrPtr<qumo::security::IContext> getItem(const WXNString& key,
                                                const WXNString& principal = WXNString()) const;
    // Whether a session, live or marked, is stored under key.
    bool contains(const WXNString& key) const;
    void removeItem(const WXNString& key);

    // For tests: whether the time-out thread runs, and the entries stored.
    bool isTimeoutThreadRunning() const;
    size_t size() const;

private:
    class SessionManagerTimeoutThread : public WXNThread {
    public:
        explicit SessionManagerTimeoutThread(SessionManager& mgr);
        void execute() override;

    private:
        SessionManager& m_mgr;
    };

    SessionManager();
    // One pass of the thread; false when the thread is to stop.
    bool countDown();

    static WXNCriticalSection& sessionMapLock();

    std::map<WXNString, TimeoutS> m_sessionMap;
    bool m_timeoutThreadRunning;
    int m_entriesNeedingTimeout;

    static SessionManager* instance;
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
