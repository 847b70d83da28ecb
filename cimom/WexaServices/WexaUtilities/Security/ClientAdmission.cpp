#include "ClientAdmission.h"

#include <sys/socket.h>

#include <iostream>

#include "IPFiltering.h"
#include "LocalIPFiltering.h"
#include "QumoConfigManager.h"
#include "WXNLog.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"
#include "WexaBaseException.h"

WXNString ClientAdmission::endpointOf(WXNSocket& connection)
{
    const WXNSmrPtr<WXNSockAddr>& own = connection.getSocketAddress();
    if (own.IsNull())
        return WXNString();
    const WXNString address = connection.getSocketIP();
    return (own->getSockAddrFamily() == AF_INET6 ? "[" + address + "]" : address) + ":" +
           WXNString::itoa(own->getPort(), 10);
}

bool ClientAdmission::InForce::clientFiltering() const
{
    bool on = false;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    return settings != nullptr &&
           settings->getBool(IPFiltering::SETTINGS_IPFILTER_CATEGORY, IPFiltering::SETTINGS_IPFILTER_ENABLE_PROPERTY,
                             on) &&
           on;
}

bool ClientAdmission::InForce::localFiltering() const
{
    return LocalIPFiltering::getInstance()->isEnabledLocalIPFiltering();
}

bool ClientAdmission::InForce::trusts(const WXNString& peer) const
{
    return IPFiltering::getInstance()->canClientAccess(peer);
}

bool ClientAdmission::InForce::quarantines(const WXNString& localEndpoint) const
{
    return !LocalIPFiltering::getInstance()->shouldAcceptRequest(localEndpoint);
}

ClientAdmission::Proposed::Proposed(bool clientFiltering, const WXNValSlist<WXNString>& trusted, bool localFiltering,
                                    const WXNValSlist<WXNString>& quarantined)
    : _clientFiltering(clientFiltering), _trusted(trusted), _localFiltering(localFiltering), _quarantined(quarantined)
{
}

ClientAdmission::Proposed ClientAdmission::Proposed::inForce()
{
    const InForce now;
    return Proposed(now.clientFiltering(), *IPFiltering::getInstance()->getTrustedClients(), now.localFiltering(),
                    *LocalIPFiltering::getInstance()->getQuarantinedIPList());
}

bool ClientAdmission::Proposed::trusts(const WXNString& peer) const
{
    return IPFiltering::listsClient(_trusted, peer);
}

bool ClientAdmission::Proposed::quarantines(const WXNString& localEndpoint) const
{
    return LocalIPFiltering::quarantines(_quarantined, localEndpoint);
}

void ClientAdmission::Proposed::trust(const WXNString& address)
{
    IPFiltering::addTo(_trusted, address);
}

void ClientAdmission::Proposed::distrust(const WXNString& address)
{
    uint64_t index = 0;
    WXNString removed;
    bool valid = false;
    IPFiltering::removeFrom(_trusted, address, index, removed, valid);
}

void ClientAdmission::Proposed::quarantine(const WXNString& endpoint)
{
    LocalIPFiltering::addTo(_quarantined, endpoint);
}

void ClientAdmission::Proposed::release(const WXNString& endpoint)
{
    uint64_t index = 0;
    WXNString entry;
    bool valid = false;
    LocalIPFiltering::removeFrom(_quarantined, endpoint, index, entry, valid);
}

ClientAdmission::Reason ClientAdmission::decide(const Rules& rules, const Filters& filters,
                                                const Connection& connection)
{
    if (rules.pointToPoint && connection.pointToPoint)
        return Reason::PointToPoint;
    const bool local = filters.localFiltering();
    const bool loopbackExempt = connection.loopback && !local;
    const bool client = filters.clientFiltering();
    if (!loopbackExempt) {
        if (client && rules.trustedClients && !filters.trusts(connection.peer))
            return Reason::NotTrusted;
        if (local && filters.quarantines(connection.localEndpoint))
            return Reason::Quarantined;
    }
    // Let in: why, as the client filter sees it first.
    if (client && !rules.trustedClients)
        return Reason::TrustedClientsUnapplied;
    if (loopbackExempt)
        return Reason::LoopbackUnfiltered;
    return client ? Reason::Trusted : Reason::Unfiltered;
}

WXNString ClientAdmission::undoText()
{
    WXNString file = QumoConfigManager::getInstance()->getSourceName(IPFiltering::SETTINGS_IPFILTER_CATEGORY);
    if (file.isNull())
        file = "QUMO_settings.xml";
    return WXNString("set ") + IPFiltering::SETTINGS_IPFILTER_ENABLE_PROPERTY + " and " +
           LocalIPFiltering::SETTINGS_LOCALIPFILTER_ENABLE_PROPERTY + " to false in " + file +
           " and start the server again";
}

WXNString ClientAdmission::startWarning(const Rules& rules)
{
    if (!rules.trustedClients)
        return WXNString();
    try {
        const InForce now;
        if (!now.clientFiltering() || !now.localFiltering() || IPFiltering::getInstance()->getTrustedClients()->entries() > 0)
            return WXNString();
    } catch (const WexaBaseException&) {
        // A filter whose database cannot be read says so at the first
        // connection, which it refuses.
        return WXNString();
    }
    return WXNString("IP filtering lets no client in: ") + IPFiltering::SETTINGS_IPFILTER_ENABLE_PROPERTY + " and " +
           LocalIPFiltering::SETTINGS_LOCALIPFILTER_ENABLE_PROPERTY + " are on and " + IPFiltering::IPFILTER_DATABASE +
           " lists no trusted client, so every connection" +
           (rules.pointToPoint ? " but one over a point-to-point link" : "") +
           " is refused, over the loop-back interface too. To let clients in again, " + undoText() + ".";
}

void ClientAdmission::announceAtStart(const Rules& rules)
{
    const WXNString warning = startWarning(rules);
    if (warning.isNull())
        return;
    WXNLog::log("IPFiltering", warning, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
    std::cout << "-W- " << warning.data() << std::endl;
}
