#include "WXNHTTPServerListener.h"

#include <errno.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "CI_Event.h"
#include "CI_Time.h"
#include "IQumoServer.h"
#include "QumoConfigManager.h"
#include "WXNExternalSecurityPolicy.h"
#include "WXNHTTPException.h"
#include "WXNHTTPIStream.h"
#include "WXNHTTPOStream.h"
#include "WXNHTTPServerListenerJoiner.h"
#include "WXNHTTPServerWorker.h"
#include "WXNHTTPServerLog.h"
#include "WXNNetUtil.h"
#include "WXNSSLSocket.h"
#include "WXNSocket.h"
#include "WXNSocketsHelper.h"
#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_net.h"

std::vector<WXNString>& WXNHTTPServerListener::_listeningURLs = *new std::vector<WXNString>;
int WXNHTTPServerListener::_pendingAnnouncements = 0;
std::mutex& WXNHTTPServerListener::_announceMutex = *new std::mutex;
std::condition_variable& WXNHTTPServerListener::_announced = *new std::condition_variable;
WXNCriticalSection& WXNHTTPServerListener::_socketCritSect = *new WXNCriticalSection;
int32_t WXNHTTPServerListener::_connectionCount = 0;
std::atomic<void (*)()> WXNHTTPServerListener::_idleHandler{nullptr};
std::map<std::string, int64_t>& WXNHTTPServerListener::_hostConnections =
    *new std::map<std::string, int64_t>;
WXNCriticalSection& WXNHTTPServerListener::_hostConnCritSect = *new WXNCriticalSection;

namespace {

const int BACKLOG = 128;
// The readiness wait, so that a stop is noticed within a second.
const int32_t ACCEPT_WAIT_SECONDS = 1;
// The send time-out of a connection without a time-out of its own.
const long SEND_TIMEOUT = 300000;
// Above this many seconds the time-out in milliseconds would not fit.
const uint32_t MAX_TIMEOUT_SECONDS = 4294966;
// The shipped value of HTTPConnectionTimeout.
const uint32_t DEFAULT_TIMEOUT_SECONDS = 30;
// The waits between failed attempts in a row (to accept, or to listen
// again): doubling from the first to the last.
const std::chrono::milliseconds FIRST_RETRY_WAIT(10);
const std::chrono::milliseconds LAST_RETRY_WAIT(1000);

void logLine(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNHTTPServerLog::log(source, text, severity);
}

bool readBool(const char* category, const char* name)
{
    bool value = false;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getBool(category, name, value);
    return value;
}

uint32_t readUint32(const char* category, const char* name)
{
    uint32_t value = 0;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getUint32(category, name, value);
    return value;
}

// Non-overlapping occurrences of what in text, left to right.
int countOccurances(const WXNString& text, const char* what)
{
    int count = 0;
    const size_t step = std::strlen(what);
    for (int at = text.isNull() ? -1 : text.find(what, 0); at >= 0;
         at = text.find(what, at + static_cast<int>(step)))
        ++count;
    return count;
}

std::string key(const WXNString& ip)
{
    return std::string(ip.isNull() ? "" : ip.data(), ip.length());
}

// Whether the failure in a row of this number is logged: the first, then
// ever more rarely (16, 32, 64, ...), so that one that lasts is not
// forgotten and does not fill the log either.
bool logged(uint64_t failures)
{
    return failures == 1 || (failures >= 16 && (failures & (failures - 1)) == 0);
}

std::chrono::milliseconds retryDelay(uint64_t failures)
{
    std::chrono::milliseconds wait = FIRST_RETRY_WAIT;
    for (uint64_t n = 2; n < failures && wait < LAST_RETRY_WAIT; ++n)
        wait *= 2;
    return std::min(wait, LAST_RETRY_WAIT);
}

}  // namespace

WXNHTTPServerListener::WXNHTTPServerListener(qumo::IQumoServer& server, const WXNString& host,
                                             qumo::PortData& portData,
                                             const std::vector<qumo::PortData>& portDataList,
                                             const WXNHTTPRequestProcessorFactory& factory)
    : WXNThread("WXNHTTPServerListener", false),
      _qumoServer(server),
      _host(host),
      _processorFactory(factory),
      _startSemaphore(0),
      _portData(portData),
      _portDataList(portDataList),
      _isLoopBack(host.equalsIgnoreCase(WXNNetUtil::getLoopBackAddressString(AF_INET))),
      _socket(nullptr),
      _socketClosed(false),
      _shutdown(false),
      _startWebServersEvent(new CI_ManualEvent(false))
{
}

WXNHTTPServerListener::~WXNHTTPServerListener()
{
    closeListeningSocket();
    delete _socket;
    // A waiter may still be inside an event that was never set.
    try {
        if (_startWebServersEvent->timedWait(CI_RelTime(1, 0))) {
            _startWebServersEvent->unset();
            delete _startWebServersEvent;
        }
    } catch (...) {
    }
}

// ---- admission counts ------------------------------------------------------

bool WXNHTTPServerListener::incrementConnectionCount(bool force)
{
    const int32_t count = dv_si_atomic_increment(&_connectionCount);
    if (!force && count > WXNExternalSecurityPolicy::getConnectionLimit()) {
        dv_si_atomic_decrement(&_connectionCount);
        return false;
    }
    return true;
}

void WXNHTTPServerListener::decrementConnectionCount()
{
    if (dv_si_atomic_decrement(&_connectionCount) != 0)
        return;
    void (*handler)() = _idleHandler.load();
    if (handler != nullptr)
        handler();
}

void WXNHTTPServerListener::setIdleHandler(void (*handler)())
{
    _idleHandler.store(handler);
}

bool WXNHTTPServerListener::incrementHostConnectionCount(const WXNString& ip, bool force)
{
    const long limit = WXNExternalSecurityPolicy::getConnectionLimitPerHost();
    WXNCriticalSectionGuard guard(_hostConnCritSect);
    int64_t& count = _hostConnections[key(ip)];
    // A limit is at least 1, so a refused address always has an entry.
    if (!force && count >= limit)
        return false;
    ++count;
    return true;
}

void WXNHTTPServerListener::decrementHostConnectionCount(const WXNString& ip)
{
    WXNCriticalSectionGuard guard(_hostConnCritSect);
    std::map<std::string, int64_t>::iterator entry = _hostConnections.find(key(ip));
    if (entry == _hostConnections.end())
        return;
    if (--entry->second <= 0)
        _hostConnections.erase(entry);
}

int WXNHTTPServerListener::getConnectionCount()
{
    return __atomic_load_n(&_connectionCount, __ATOMIC_SEQ_CST);
}

int64_t WXNHTTPServerListener::getHostConnectionCount(const WXNString& ip)
{
    WXNCriticalSectionGuard guard(_hostConnCritSect);
    std::map<std::string, int64_t>::const_iterator entry = _hostConnections.find(key(ip));
    return entry == _hostConnections.end() ? 0 : entry->second;
}

size_t WXNHTTPServerListener::getHostConnectionEntries()
{
    WXNCriticalSectionGuard guard(_hostConnCritSect);
    return _hostConnections.size();
}

void WXNHTTPServerListener::announcementDone()
{
    {
        std::lock_guard<std::mutex> lock(_announceMutex);
        --_pendingAnnouncements;
    }
    _announced.notify_all();
}

bool WXNHTTPServerListener::waitForAnnouncements(unsigned int milliseconds)
{
    std::unique_lock<std::mutex> lock(_announceMutex);
    return _announced.wait_for(lock, std::chrono::milliseconds(milliseconds),
                               [] { return _pendingAnnouncements <= 0; });
}

void WXNHTTPServerListener::getListeningURLs(std::vector<WXNString>& urls)
{
    WXNCriticalSectionGuard guard(_socketCritSect);
    urls = _listeningURLs;
}

// ---- control ---------------------------------------------------------------

void WXNHTTPServerListener::stop()
{
    {
        WXNCriticalSectionGuard guard(_socketCritSect);
        _shutdown = true;
        // Shut down, not closed: the accepting thread may be waiting on the
        // descriptor or accepting from it, and closes it itself when it
        // leaves its loop (or the destructor does, if it never ran).
        if (_socket != nullptr && !_socketClosed && _socket->getSocket() > 0)
            (void)dv_si_shutdown(_socket->getSocket(), SHUT_RDWR);
        _startWebServersEvent->set();
    }
    {
        // A wait between attempts ends now.
        std::lock_guard<std::mutex> lock(_retryLock);
    }
    _retryWake.notify_all();
    // A listener stopped before the server was ready may be waiting for
    // that; it then sees its own shutdown and ends.
    WXNHTTPServerListenerJoiner::release();
}

void WXNHTTPServerListener::closeListeningSocket()
{
    WXNCriticalSectionGuard guard(_socketCritSect);
    if (_socket != nullptr && !_socketClosed) {
        _socketClosed = true;
        _socket->closesocket();
    }
}

bool WXNHTTPServerListener::waitForNetworkToStart(unsigned int milliseconds)
{
    const int32_t limit =
        milliseconds > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(milliseconds);
    const bool signalled = _startSemaphore.wait(limit);
    return signalled && getStartError().isNull();
}

WXNString WXNHTTPServerListener::getStartError()
{
    WXNCriticalSectionGuard guard(_socketCritSect);
    return _startError;
}

void WXNHTTPServerListener::setWebServerEvent() { _startWebServersEvent->set(); }

int WXNHTTPServerListener::getSocketPort()
{
    WXNCriticalSectionGuard guard(_socketCritSect);
    return _socket != nullptr ? _socket->getSockPort() : -1;
}

long WXNHTTPServerListener::connectionTimeout()
{
    // A missing or unreadable value must not leave the server to idle
    // connections without end, one thread each: only a written 0 means none.
    uint32_t seconds = DEFAULT_TIMEOUT_SECONDS;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr && !settings->getUint32("QUMO", "HTTPConnectionTimeout", seconds))
        seconds = DEFAULT_TIMEOUT_SECONDS;
    if (seconds == 0 || seconds > MAX_TIMEOUT_SECONDS)
        return -1;
    return static_cast<long>(seconds) * 1000;
}

// ---- the thread ------------------------------------------------------------

void WXNHTTPServerListener::run()
{
    bool permitRequestPreProcessing = false;
    try {
        listen(permitRequestPreProcessing);
    } catch (const WexaBaseException& e) {
        // The waiting start-up learns at once, and why.
        WXNString reason = e.getMessage();
        {
            WXNCriticalSectionGuard guard(_socketCritSect);
            const int bindError = _socket != nullptr ? _socket->getBindError() : 0;
            if (bindError != 0)
                reason = WexaBaseException::getErrorText(bindError);
            _startError = "Could not listen on address " + _host + ", port " +
                          WXNString::i64toa(_portData.getPort(), 10) + ": " + reason;
            // The one case a user meets at every second start.
            if (bindError == EADDRINUSE)
                _startError += " (another program, or another qumo, listens there: stop it, or give this "
                               "server another port)";
        }
        _startSemaphore.release(1);
        throw;
    }
    if (_shutdown)
        return;
    {
        std::lock_guard<std::mutex> lock(_announceMutex);
        ++_pendingAnnouncements;
    }
    // Counted down however this thread leaves the start-up.
    struct Pending {
        bool done = false;
        void end()
        {
            if (!done)
                announcementDone();
            done = true;
        }
        ~Pending() { end(); }
    } pending;
    _startSemaphore.release(1);
    _startWebServersEvent->wait();
    const bool giveUp = WXNHTTPServerListenerJoiner::process(_shutdown);
    {
        WXNCriticalSectionGuard guard(_socketCritSect);
        if (!_shutdown)
            _shutdown = giveUp;
    }
    if (!_shutdown) {
        announce();
        pending.end();
        acceptLoop(connectionTimeout(), permitRequestPreProcessing);
    }
}

void WXNHTTPServerListener::execute()
{
    try {
        run();
    } catch (const WXNNetException& e) {
        logLine("WebServer",
                "Http Server Listener unable to listen on address and port: " +
                    (_address.IsNull() ? WXNString() : _address->toString()),
                WexaTraceLog::WEXA_ERROR);
        logLine("WebServer", e.getMessage(), WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        logLine("WebServer",
                "Http Server Listener unable to listen on address and port: " +
                    (_address.IsNull() ? WXNString() : _address->toString()) + ":" +
                    WXNString::i64toa(_portData.getPort(), 10),
                WexaTraceLog::WEXA_ERROR);
        logLine("WebServer", "Unknown exception occurred in Http server.",
                WexaTraceLog::WEXA_ERROR);
    }
    // A listener that no longer accepts gives its port back.
    closeListeningSocket();
}

void WXNHTTPServerListener::listen(bool& permitRequestPreProcessing)
{
    _address = WXNSmrPtr<WXNSockAddr>(
        new WXNSockAddr(_host, static_cast<int>(_portData.getPort()), 0, 1, 0, false));
    logLine("execute", "Starting listener on " + _address->toString(),
            WexaTraceLog::WEXA_INFORMATION);
    {
        WXNCriticalSectionGuard guard(_socketCritSect);
        if (_shutdown) {
            logLine("WebServer", "The webserver has been told to shutdown.",
                    WexaTraceLog::WEXA_INFORMATION);
            return;
        }
        _socket = newSocket();
        bindSocket(*_socket);
    }
    _socket->listen(BACKLOG);
    noteListening();
    permitRequestPreProcessing = readBool("QUMO", "PermitRequestPreProcessing");
}

WXNSocket* WXNHTTPServerListener::newSocket() const
{
    if (_portData.isSecure())
        return new WXNSSLSocket(_address, -1, false, true);
    return new WXNSocket(_address, -1, 1);
}

void WXNHTTPServerListener::bindSocket(WXNSocket& socket)
{
    socket.setNonBlockingMode(true);
    const int reuse = 1;
    const dv_err_t rc = dv_si_setsockopt(socket.getSocket(), SOL_SOCKET, SO_REUSEADDR,
                                         reinterpret_cast<const char*>(&reuse), sizeof(reuse));
    if (rc != 0)
        logLine("execute",
                WXNString("Error setting SOCKET_REUSE_OPTION option : ") + dv_si_strerror(rc),
                WexaTraceLog::WEXA_INFORMATION);
    socket.bind();
}

void WXNHTTPServerListener::noteListening()
{
    const SOCKET fd = _socket->getSocket();
    _registration = WXNSocketsHelper::getInstance()->registration(fd);
    struct stat st;
    _listening = fstat(fd, &st) == 0 ? Identity{st.st_dev, st.st_ino} : Identity{};
}

dv_err_t WXNHTTPServerListener::lostBecause(bool& own) const
{
    own = false;
    const SOCKET fd = _socket != nullptr ? _socket->getSocket() : -1;
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return EBADF;
    if (!S_ISSOCK(st.st_mode))
        return ENOTSOCK;
    own = st.st_dev == _listening.device && st.st_ino == _listening.inode;
    int accepting = 0;
    socklen_t length = sizeof accepting;
    if (!own || getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &length) != 0 || accepting == 0)
        return EINVAL;
    return 0;
}

void WXNHTTPServerListener::dropLostSocket(bool own)
{
    WXNCriticalSectionGuard guard(_socketCritSect);
    if (_socket == nullptr)
        return;
    if (own) {
        _socket->closesocket();
    } else {
        // Deregistered only if no socket made since has the number; closed
        // never, since that would reach whoever has it now.
        (void)WXNSocketsHelper::getInstance()->forgetWXNSocket(_socket->getSocket(), _registration);
        _socket->dropDescriptor();
    }
    delete _socket;
    _socket = nullptr;
    _registration = 0;
}

bool WXNHTTPServerListener::retryWait(uint64_t failures)
{
    std::unique_lock<std::mutex> lock(_retryLock);
    return !_retryWake.wait_for(lock, retryDelay(failures), [this] { return _shutdown.load(); });
}

bool WXNHTTPServerListener::recoverIfLost()
{
    bool own = false;
    const dv_err_t why = lostBecause(own);
    if (why == 0)
        return false;
    const WXNString port = WXNString::i64toa(_portData.getPort(), 10);
    logLine("WebServer",
            own ? "The listening socket of port " + port +
                      " no longer listens: it is closed and the port listened on again"
                : "The listening socket of port " + port + " was closed under the server (" +
                      dv_si_strerror(why) +
                      "): its descriptor is let go unclosed, since its number may be another's "
                      "now, and the port is listened on again",
            WexaTraceLog::WEXA_ERROR);
    dropLostSocket(own);
    for (uint64_t failures = 1; !_shutdown; ++failures) {
        try {
            if (listenAgain())
                logLine("WebServer", "Listening again on port " + port + ".",
                        WexaTraceLog::WEXA_INFORMATION);
            return true;
        } catch (const WexaBaseException& e) {
            if (logged(failures))
                logLine("WebServer",
                        "Could not listen again on port " + port + " (attempt " +
                            WXNString::i64toa(static_cast<int64_t>(failures), 10) +
                            "): " + e.getMessage(),
                        WexaTraceLog::WEXA_ERROR);
        }
        if (!retryWait(failures))
            break;
    }
    return true;
}

bool WXNHTTPServerListener::listenAgain()
{
    std::unique_ptr<WXNSocket> fresh(newSocket());
    try {
        bindSocket(*fresh);
        fresh->listen(BACKLOG);
    } catch (...) {
        fresh->closesocket();
        throw;
    }
    WXNCriticalSectionGuard guard(_socketCritSect);
    if (_shutdown) {
        fresh->closesocket();
        return false;
    }
    _socket = fresh.release();
    noteListening();
    return true;
}

void WXNHTTPServerListener::announce()
{
    const bool secure = _portData.isSecure();
    const WXNString name = _socket->getSocketName();
    const WXNString ip = _socket->getSocketIP();
    const WXNString port = WXNString::itoa(_socket->getSockPort(), 10);
    logLine("execute",
            WXNString("The ") + (secure ? "secure" : "non-secure") + " webserver " + name + "[" +
                ip + "]" + ":" + port + " has been started.",
            WexaTraceLog::WEXA_INFORMATION);
    WXNString url(_portData.isSLPAdvertised() ? "slp:" : "");
    url += secure ? "https" : "http";
    url += "://";
    if (countOccurances(name, ":") > 1)
        url += "[" + name + "]";
    else
        url += name;
    url += ":" + port;
    // The client indication manager's loop-back port is internal, never a
    // management access point.
    if (_portData.getPortID() == "WexaIndicationServerPort")
        return;
    WXNCriticalSectionGuard guard(_socketCritSect);
    _listeningURLs.push_back(url);
}

void WXNHTTPServerListener::acceptLoop(long timeout, bool permitRequestPreProcessing)
{
    // Failed accepts in a row: past the first, each waits before the next,
    // so that a lasting fault (no descriptors left) does not spin.
    uint64_t failures = 0;
    const auto failed = [&](const WXNString& text) {
        ++failures;
        if (logged(failures))
            logLine("WebServer",
                    failures == 1 ? text
                                  : text + " (" + WXNString::i64toa(static_cast<int64_t>(failures), 10) +
                                        " failures in a row)",
                    WexaTraceLog::WEXA_ERROR);
        if (failures > 1)
            retryWait(failures);
    };
    while (!_shutdown && _socket != nullptr) {
        // Read afresh each time: a lost socket is replaced.
        const SOCKET listening = _socket->getSocket();
        WXNSSLSocket* secureSocket =
            _portData.isSecure() ? dynamic_cast<WXNSSLSocket*>(_socket) : nullptr;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listening, &readable);
        si_timespec_t wait;
        wait.seconds = ACCEPT_WAIT_SECONDS;
        wait.nanoseconds = 0;
        int ready = 0;
        const dv_err_t rc = dv_si_select(&ready, listening + 1, &readable, nullptr, nullptr, &wait);
        if (_shutdown)
            break;
        // A number taken over by a quiet descriptor never wakes the wait:
        // whether it is still the listener's is asked at each end of it.
        if (rc == ETIME) {
            if (recoverIfLost())
                failures = 0;
            continue;
        }
        if (rc != 0) {
            if (recoverIfLost())
                failures = 0;
            else
                failed(WXNString("Error in si_select() while accepting new socket. Error: ") +
                       dv_si_strerror(rc));
            continue;
        }
        if (ready <= 0 || !FD_ISSET(listening, &readable))
            continue;

        WXNSocket* connection = nullptr;
        WXNString error;
        try {
            connection = secureSocket != nullptr ? secureSocket->ptr_acceptssl(timeout)
                                                 : _socket->ptr_accept(timeout);
            connection->setNonBlockingMode(false);
        } catch (const WexaBaseException& e) {
            error = "Error accepting new socket. Error: " + e.getMessage();
        } catch (...) {
            error = "Error accepting new socket.";
        }
        if (!error.isNull()) {
            discard(connection);
            if (_shutdown)
                break;
            if (recoverIfLost())
                failures = 0;
            else
                failed(error);
            continue;
        }
        if (failures > 1)
            logLine("WebServer",
                    "Accepting again on port " + WXNString::i64toa(_portData.getPort(), 10) +
                        " after " + WXNString::i64toa(static_cast<int64_t>(failures), 10) +
                        " failures in a row.",
                    WexaTraceLog::WEXA_INFORMATION);
        failures = 0;
        if (_shutdown) {
            discard(connection);
            break;
        }
        serve(connection, timeout, permitRequestPreProcessing);
    }
    // A number lost under a stopping server is not closed either; the
    // stop's own shut-down socket is closed as it ends.
    bool own = false;
    if (lostBecause(own) != 0 && !own)
        dropLostSocket(false);
}

void WXNHTTPServerListener::discard(WXNSocket* connection)
{
    if (connection == nullptr)
        return;
    try {
        connection->closesocket();
    } catch (...) {
    }
    delete connection;
}

void WXNHTTPServerListener::serve(WXNSocket* connection, long timeout,
                                  bool permitRequestPreProcessing)
{
    // A client that reads no more is let go as one that sends nothing is.
    connection->setSndTimeout(timeout > 0 ? timeout : SEND_TIMEOUT);
    const WXNString peerIP = connection->getPeerIP();
    if (!incrementConnectionCount(_isLoopBack)) {
        discard(connection);
        logLine("WebServer", "The webserver hit its connection limit, closing connection.",
                WexaTraceLog::WEXA_ERROR);
        return;
    }
    if (!incrementHostConnectionCount(peerIP, _isLoopBack)) {
        decrementConnectionCount();
        discard(connection);
        logLine("WebServer",
                "The webserver hit its connection limit for IP " + peerIP + ", closing connection.",
                WexaTraceLog::WEXA_ERROR);
        return;
    }
    // The line costs name look-ups; it is built only when it is kept.
    if (WXNHTTPServerLog::traceKept())
        logLine("WXNHTTPServerListener",
                "Received connection from " + connection->getPeerName(false) + "[" + peerIP + "]" +
                    ":" + connection->getPeerPort() + " (on " + _socket->getSocketName() + "[" +
                    _socket->getSocketIP() + "]" + ":" +
                    WXNString::itoa(_socket->getBindPort(), 10) + ")",
                WexaTraceLog::WEXA_TRACE);

    const WXNSmrPtr<WXNSockAddr>& own = connection->getSocketAddress();
    WXNString local = !own.IsNull() && own->getSockAddrFamily() == AF_INET6
                          ? "[" + connection->getSocketIP() + "]"
                          : connection->getSocketIP();
    local += ":" + WXNString::i64toa(_portData.getPort(), 10);

    WXNHTTPIStream* istr = nullptr;
    WXNHTTPOStream* ostr = nullptr;
    try {
        if (!_qumoServer.checkRequestorFilterAccess(peerIP, local, connection->isConnectionPPP(),
                                                    connection->isLoopback())) {
            WXNHTTPException refused("WXNHTTPServerListener",
                                     "Security Plugin has denied access to the client " + peerIP +
                                         " based on IP filter restriction",
                                     WXN_HTTP_ERROR_TERMINATE_CONNECTION);
            logLine("WXNHTTPServerListener", refused.getMessage(), WexaTraceLog::WEXA_WARNING);
            discard(connection);
            decrementConnectionCount();
            decrementHostConnectionCount(peerIP);
            return;
        }
        connection->setInputTrace(readBool("Log", "HTTPTraceInput"),
                                  readUint32("Log", "HTTPTraceInputBufSize"));
        connection->setOutputTrace(readBool("Log", "HTTPTraceOutput"),
                                   readUint32("Log", "HTTPTraceOutputBufSize"));
        istr = new WXNHTTPIStream(connection, false);
        istr->setHeadTimeout(timeout);
        ostr = new WXNHTTPOStream(connection, true);
        WXNHTTPServerWorker* worker =
            new WXNHTTPServerWorker(connection, _portData, _portDataList, istr, ostr,
                                    _processorFactory, true, permitRequestPreProcessing, peerIP);
        istr = nullptr;
        ostr = nullptr;
        if (worker->start() != 0) {
            // Never ran: its streams go with it and the places come back.
            delete worker;
            decrementConnectionCount();
            decrementHostConnectionCount(peerIP);
        }
    } catch (...) {
        logLine("WebServer",
                "The webserver got an unknown exception allocating its connection streams.",
                WexaTraceLog::WEXA_ERROR);
        try {
            delete istr;
        } catch (...) {
            logLine("WebServer", "Caught an unknown exception deleting an HTTP istream.",
                    WexaTraceLog::WEXA_ERROR);
        }
        if (ostr != nullptr) {
            try {
                delete ostr;
            } catch (const WXNNetException&) {
            } catch (...) {
                logLine("WebServer", "Caught an unknown exception deleting an HTTP ostream.",
                        WexaTraceLog::WEXA_ERROR);
            }
        } else {
            try {
                connection->closesocket();
                delete connection;
            } catch (const WXNNetException&) {
            } catch (...) {
                logLine("WebServer", "Caught an unknown exception deleting an WXN Socket.",
                        WexaTraceLog::WEXA_ERROR);
            }
        }
        decrementConnectionCount();
        decrementHostConnectionCount(peerIP);
    }
}
