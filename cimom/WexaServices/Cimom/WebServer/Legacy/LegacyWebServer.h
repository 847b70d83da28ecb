// qumo::net::LegacyWebServer: the server's set of HTTP listeners, one
// WXNHTTPServer for each configured port entry and interface, each handing
// its connections to the request processor factory. Construction binds and
// starts every listener (choosing a free port of an entry's range) and
// ends the process with exit code 7 when that fails; start() releases the
// listeners for serving; stop() stops them.
//
// Ownership: the server object, the port entries and the factory must
// outlive the set (the listeners hold them by reference); the set owns its
// listeners, which stay in its lists until it is destroyed. Thread-safety:
// no lock; the server object never runs construction, startServer and stop
// at the same time. Each listener runs its own thread.
#ifndef QUMO_NET_LEGACY_WEB_SERVER_H
#define QUMO_NET_LEGACY_WEB_SERVER_H

#include <vector>

#include "IWebServer.h"
#include "PortData.h"
#include "WXNHTTPRequestProcessorFactory.h"
#include "WXNHTTPServer.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

namespace qumo {

class IQumoServer;

namespace net {

// True when the host can bind a stream socket on the IPv6 wildcard address.
bool hasIPv6Support();

class LegacyWebServer : public IWebServer {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNHTTPServer>>> ServerList;

    // Starts every listener of the entries (a port chosen from a range is
    // stored in its entry); a failure ends the process with exit code 7.
    LegacyWebServer(IQumoServer& server, std::vector<PortData>& portDataList,
                    const WXNSmrPtr<WXNHTTPRequestProcessorFactory>& factory);
    // Releases the lists and the factory; stops no listener.
    ~LegacyWebServer() override;

    // Listeners for further entries; false when one could not be started
    // (those already started stay).
    bool startServer(std::vector<PortData>& portDataList) override;
    // True when the listeners could not be released.
    bool start() override;
    void stop() override;

protected:
    bool _startHTTPServers(IQumoServer& server, std::vector<PortData>& portDataList);
    bool _checkAndUpdatePortRange(PortData& portData, const std::vector<WXNString>& interfaces);
    void _signalAll();
    void _stopAll();

    IQumoServer& _server;
    WXNSmrPtr<WXNHTTPRequestProcessorFactory> _factory;
    bool _hasIPv6;
    bool _ipv6Enabled;
    uint32_t _maxAttempts;
    ServerList _httpServerList;
    ServerList _httpSecureServerList;

private:
    LegacyWebServer(const LegacyWebServer&) = delete;
    LegacyWebServer& operator=(const LegacyWebServer&) = delete;
};

}  // namespace net
}  // namespace qumo

#endif
