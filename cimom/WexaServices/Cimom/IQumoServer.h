// qumo::IQumoServer: the interface of the server object. The provider
// context keeps a reference to it and hands it out to providers, and every
// HTTP listener asks it whether a new connection passes the IP filter; the
// server object outlives every provider and listener. Callable from any
// thread.
#ifndef QUMO_IQUMOSERVER_H
#define QUMO_IQUMOSERVER_H

#include "IAuthenticator.h"
#include "ISecurityManager.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "QumoSecurityManager.h"
#include "SecurityException.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class IQumoServer {
public:
    enum State {
        INITIALIZING = 0,
        STARTING = 1,
        POST_STARTING = 2,
        STARTED = 3,
        SHUTTING_DOWN = 4,
        SHUT_DOWN = 5
    };

    virtual ~IQumoServer() {}

    // The server's life-cycle state. A server object that does not track
    // its state counts as started.
    virtual State getCurrentState() const { return STARTED; }

    // The IP-filter decision for a new connection. True at once unless
    // EnableIPFiltering or EnableLocalIPFiltering (category "QUMO") is on;
    // otherwise the security plug-in's authenticator decides, and without
    // one the answer is false. A security exception of the authenticator
    // is logged and answers false; other exceptions go to the caller.
    virtual bool checkRequestorFilterAccess(const WXNString& peerIP, const WXNString& localAddress,
                                            bool isPPP, bool isLoopback) const
    {
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        bool ipFiltering = false;
        bool localIPFiltering = false;
        if (settings != nullptr) {
            settings->getBool("QUMO", "EnableIPFiltering", ipFiltering);
            settings->getBool("QUMO", "EnableLocalIPFiltering", localIPFiltering);
        }
        if (!ipFiltering && !localIPFiltering)
            return true;
        WXNSmrPtr<security::ISecurityManager> manager =
            security::QumoSecurityManager::getSecurityManager();
        if (manager.IsNull())
            return false;
        WXNSmrPtr<security::IAuthenticator> authenticator = manager->getAuthenticator();
        if (authenticator.IsNull())
            return false;
        try {
            return authenticator->authorizeClient(peerIP, localAddress, isPPP, isLoopback);
        } catch (const security::SecurityException& e) {
            try {
                QumoSecurityHelper::log("IQumoServer::checkRequestorFilterAccess", e.getMessage(),
                                        WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH);
            } catch (...) {
            }
            return false;
        }
    }
};

}  // namespace qumo

#endif
