#include "LegacyWebServer.h"

#include <sys/socket.h>

#include <cstring>
#include <iostream>

#include "IQumoServer.h"
#include "QumoConfigManager.h"
#include "SparseIntegerList.h"
#include "WXNHTTPServerListenerJoiner.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"
#include "dv_si_shutdown.h"
#include "dv_si_net.h"

namespace qumo {
namespace net {

namespace {

const uint32_t DEFAULT_LISTENER_START_TIMEOUT = 10;

void logLine(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

// An error that start-up also reports on standard output.
void logStartupError(const char* source, const WXNString& text)
{
    logLine(source, text, WexaTraceLog::WEXA_ERROR);
    std::cout << "-E- " << text << std::endl;
}

QumoConfigManager* settings()
{
    return QumoConfigManager::getInstance();
}

uint32_t listenerStartTimeout()
{
    uint32_t seconds = 0;
    if (settings() == nullptr || !settings()->getUint32("QUMO", "ListenerStartTimeout", seconds) ||
        seconds == 0)
        seconds = DEFAULT_LISTENER_START_TIMEOUT;
    return seconds;
}

WXNSmrPtr<WXNSockAddr> addressOf(const WXNString& interface, uint32_t port)
{
    return WXNSmrPtr<WXNSockAddr>(
        new WXNSockAddr(interface, static_cast<int>(port), 0, SOCK_STREAM, 0, false));
}

// Binds a throw-away socket to prove that the address is free.
void testBind(const WXNSmrPtr<WXNSockAddr>& address)
{
    WXNSocket socket(address, 0, 1);
    const int on = 1;
    const dv_err_t err = dv_si_setsockopt(socket.getSocket(), SOL_SOCKET, SO_REUSEADDR,
                                          reinterpret_cast<const char*>(&on), sizeof(on));
    if (err != 0)
        logLine("_checkAndUpdatePortRange",
                WXNString("Error setting SOCKET_REUSE_OPTION option : ") + std::strerror(err),
                WexaTraceLog::WEXA_INFORMATION);
    try {
        socket.bind();
    } catch (...) {
        socket.closesocket();
        throw;
    }
    socket.closesocket();
}

void appendAll(const LegacyWebServer::ServerList& from, std::vector<WXNHTTPServer*>& to)
{
    WXNValSlistIterator<WXNSmrPtr<WXNHTTPServer>> it(*from);
    while (it())
        to.push_back(it.key().Get());
}

}  // namespace

bool hasIPv6Support()
{
    try {
        WXNSmrPtr<WXNSockAddr> address(new WXNSockAddr("::", 0, 0, SOCK_STREAM, 0, true));
        if (!address->isValid())
            return false;
        WXNSocket socket(address, 0, 1);
        try {
            socket.bind();
        } catch (...) {
            socket.closesocket();
            throw;
        }
        socket.closesocket();
        return true;
    } catch (...) {
        return false;
    }
}

LegacyWebServer::LegacyWebServer(IQumoServer& server, std::vector<PortData>& portDataList,
                                 const WXNSmrPtr<WXNHTTPRequestProcessorFactory>& factory)
    : _server(server),
      _factory(factory),
      _hasIPv6(hasIPv6Support()),
      _ipv6Enabled(false),
      _maxAttempts(1),
      _httpServerList(new WXNValSlist<WXNSmrPtr<WXNHTTPServer>>()),
      _httpSecureServerList(new WXNValSlist<WXNSmrPtr<WXNHTTPServer>>())
{
    if (settings() != nullptr) {
        // Without the setting IPv6 follows what the host supports.
        if (!settings()->getBool("QUMO", "IPv6Enabled", _ipv6Enabled))
            _ipv6Enabled = _hasIPv6;
        uint32_t attempts = 1;
        if (settings()->getUint32("Port", "SOCKET_MAX_RETRIES", attempts) && attempts != 0)
            _maxAttempts = attempts;
    }
    WXNHTTPServerListenerJoiner::init();
    const bool started = _startHTTPServers(_server, portDataList);
    WXNHTTPServerListenerJoiner::setTotal(
        started ? static_cast<size_t>(_httpServerList->entries() + _httpSecureServerList->entries())
                : WXNHTTPServerListenerJoiner::unset);
    if (!started) {
        logLine("CIMOM", "Shutting down QUMO...", WexaTraceLog::WEXA_ERROR);
        std::cout << "Shutting down QUMO..." << std::endl;
        _stopAll();
        dv_si_server_shutdown(7);
    }
    _signalAll();
}

LegacyWebServer::~LegacyWebServer() {}

bool LegacyWebServer::startServer(std::vector<PortData>& portDataList)
{
    if (!_startHTTPServers(_server, portDataList))
        return false;
    std::vector<WXNHTTPServer*> all;
    appendAll(_httpSecureServerList, all);
    appendAll(_httpServerList, all);
    for (WXNHTTPServer* listener : all)
        listener->setWebServerEvent();
    return true;
}

bool LegacyWebServer::start()
{
    logLine("CIMOM", WXNString("start") + "Starting Webserver", WexaTraceLog::WEXA_INFORMATION);
    if (WXNHTTPServerListenerJoiner::setEvent()) {
        logLine("WebServer", "Webserver failed to start", WexaTraceLog::WEXA_ERROR);
        return true;
    }
    logLine("WebServer", "Webserver started successfully", WexaTraceLog::WEXA_INFORMATION);
    return false;
}

void LegacyWebServer::stop()
{
    _stopAll();
}

void LegacyWebServer::_signalAll()
{
    std::vector<WXNHTTPServer*> all;
    appendAll(_httpServerList, all);
    appendAll(_httpSecureServerList, all);
    for (WXNHTTPServer* listener : all)
        listener->setWebServerEvent();
}

void LegacyWebServer::_stopAll()
{
    std::vector<WXNHTTPServer*> all;
    appendAll(_httpServerList, all);
    appendAll(_httpSecureServerList, all);
    for (WXNHTTPServer* listener : all)
        listener->stop();
}

bool LegacyWebServer::_startHTTPServers(IQumoServer& server, std::vector<PortData>& portDataList)
{
    if (_hasIPv6 && _ipv6Enabled)
        logLine("CIMOM", WXNString("IPv6 is available ") + "and is enabled",
                WexaTraceLog::WEXA_INFORMATION);
    else if (_hasIPv6)
        logLine("CIMOM",
                WXNString("IPv6 is available ") + "but is disabled via a configuration entry",
                WexaTraceLog::WEXA_INFORMATION);
    else
        logLine("CIMOM", "No IPv6 support on this system", WexaTraceLog::WEXA_INFORMATION);

    for (PortData& portData : portDataList) {
        std::vector<WXNString> interfaces;
        for (const WXNSmrPtr<PortData::Interface>& entry : portData.getInterfaceList())
            interfaces.push_back(entry->getInterfaceName());
        if (interfaces.empty())
            interfaces.push_back(_hasIPv6 && _ipv6Enabled ? "::" : "0.0.0.0");

        if (portData.getPort() == 0 && !portData.getPortRange().isNull() &&
            !portData.isSLPAdvertised()) {
            logLine("_startHTTPServers",
                    "<PortRange> may not be specified without <slp> set to true",
                    WexaTraceLog::WEXA_ERROR);
            return false;
        }
        if (!_checkAndUpdatePortRange(portData, interfaces))
            return false;

        for (const WXNString& interface : interfaces) {
            for (uint32_t attempt = 0; attempt < _maxAttempts; ++attempt) {
                try {
                    WXNSmrPtr<WXNSockAddr> address = addressOf(interface, portData.getPort());
                    if (!_ipv6Enabled && address->isValid() && address->isIPv6()) {
                        logLine(
                            "_startHTTPServers",
                            "Not starting webserver on " + interface + " because IPv6 is disabled",
                            WexaTraceLog::WEXA_INFORMATION);
                        break;
                    }
                    WXNSmrPtr<WXNHTTPServer> listener(
                        new WXNHTTPServer(server, interface, portData, portDataList, *_factory));
                    const bool up = listener->start() == 0 &&
                                    listener->waitForNetworkToStart(listenerStartTimeout() * 1000);
                    if (!up) {
                        // The listener's own reason names the address, the
                        // port and the cause; the general line only stands
                        // in for it when there is none.
                        const WXNString why = listener->getStartError();
                        if (!why.isNull())
                            logStartupError("CIMOM", why);
                        else
                            logStartupError("CIMOM", "Failure to start listener on port - " +
                                                         WXNString::ultoa(portData.getPort()) +
                                                         ", interface - " + interface + ".");
                        listener->stop();
                        return false;
                    }
                    (portData.isSecure() ? _httpSecureServerList : _httpServerList)
                        ->append(listener);
                    break;
                } catch (const WXNNetException& e) {
                    logLine("_startHTTPServers", e.getMessage(), WexaTraceLog::WEXA_ERROR);
                } catch (...) {
                    logLine("CIMOM", "startHTTPServer() encountered unexpected exception",
                            WexaTraceLog::WEXA_INFORMATION);
                }
            }
        }
    }
    return true;
}

bool LegacyWebServer::_checkAndUpdatePortRange(PortData& portData,
                                               const std::vector<WXNString>& interfaces)
{
    if (portData.getPort() != 0 || portData.getPortRange().isNull())
        return true;
    SparseIntegerList ports;
    try {
        ports.add(portData.getPortRange().data());
    } catch (const SparseIntegerList::SparseIntegerListException& e) {
        logStartupError("_checkAndUpdatePortRange", "Error parsing portRange for Port ID " +
                                                        portData.getPortID() + " (" +
                                                        e.getMessage() + ")");
        return false;
    }
    for (SparseIntegerList::ConstIterator it = ports.begin(); it != ports.end(); it++) {
        const uint32_t port = *it;
        try {
            for (const WXNString& interface : interfaces) {
                WXNSmrPtr<WXNSockAddr> address = addressOf(interface, port);
                if (!_ipv6Enabled && address->isValid() && address->isIPv6())
                    continue;
                testBind(address);
            }
            portData.setPort(port);
            return true;
        } catch (const WXNNetException& e) {
            logLine("_checkAndUpdatePortRange",
                    "Cannot bind to port " + WXNString::ultoa(port) + ": " + e.getMessage(),
                    WexaTraceLog::WEXA_WARNING);
        } catch (...) {
        }
    }
    logStartupError("_checkAndUpdatePortRange", "Could not bind to any port in the list");
    return false;
}

}  // namespace net
}  // namespace qumo
