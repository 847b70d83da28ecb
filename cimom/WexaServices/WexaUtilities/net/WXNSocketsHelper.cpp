#include "WXNSocketsHelper.h"

#include <string.h>

#include <atomic>

#include "WXNCriticalSectionGuard.h"
#include "WXNIPHelper.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNNetInterface.h"
#include "WXNSockAddr.h"
#include "dv_si_net.h"

namespace {

const uint32_t BUCKETS = 150;
const char* const DEINITIALIZED = "The network has been deinitialized.";

std::atomic<WXNSocketsHelper*> g_instance(nullptr);

uint32_t hashKeySocket(const int& sock) { return static_cast<uint32_t>(sock); }

uint32_t hashKeyFamily(const int& family) { return static_cast<uint32_t>(family); }

[[noreturn]] void platformFailure(dv_err_t err)
{
    throw WXNNetException(WexaBaseException::getErrorText(err), 0);
}

}  // namespace

WXNSocketsHelper* WXNSocketsHelper::_theSingletonHelper = nullptr;
pthread_once_t WXNSocketsHelper::once = PTHREAD_ONCE_INIT;
WXNCriticalSection WXNSocketsHelper::_interfaceListLock;

WXNSocketsHelper::WXNSocketsHelper()
    : _interfaceMap(new WXNValMap<WXNString, uint32_t>(hashKeyWXNString, BUCKETS)),
      _socketMap(new WXNValMap<int, uint64_t>(hashKeySocket, BUCKETS)),
      _interfaceListMap(
          new WXNValMap<int, WXNSmrPtr<InterfaceList> >(hashKeyFamily, BUCKETS)),
      _socketsDestroyed(false)
{
    _buildInterfacesMap();
}

WXNSocketsHelper::~WXNSocketsHelper()
{
    _socketMap = WXNSmrPtr<WXNValMap<int, uint64_t> >();
}

void WXNSocketsHelper::_createInstance()
{
    _theSingletonHelper = new WXNSocketsHelper();
    g_instance.store(_theSingletonHelper, std::memory_order_release);
}

WXNSocketsHelper* WXNSocketsHelper::getInstance()
{
    pthread_once(&once, _createInstance);
    WXNSocketsHelper* helper = g_instance.load(std::memory_order_acquire);
    if (helper != nullptr) {
        return helper;
    }
    // Only after releaseInstance: make a new one once.
    WXNCriticalSectionGuard guard(_interfaceListLock);
    helper = g_instance.load(std::memory_order_acquire);
    if (helper == nullptr) {
        helper = new WXNSocketsHelper();
        _theSingletonHelper = helper;
        g_instance.store(helper, std::memory_order_release);
    }
    return helper;
}

void WXNSocketsHelper::releaseInstance()
{
    pthread_once(&once, _createInstance);
    WXNSocketsHelper* helper = nullptr;
    {
        WXNCriticalSectionGuard guard(_interfaceListLock);
        helper = g_instance.exchange(nullptr, std::memory_order_acq_rel);
        _theSingletonHelper = nullptr;
    }
    delete helper;
}

bool WXNSocketsHelper::_insertHeld(SOCKET sock)
{
    const bool held = _socketMap->contains(sock);
    _socketMap->insert(sock, ++_lastTicket);
    return held;
}

void WXNSocketsHelper::_noteReissued(SOCKET sock)
{
    // The system gives out only free numbers: one the registry still held
    // was closed behind it, and its owner may close it again.
    WXNLog::log("WXNSocketsHelper",
                "Socket " + WXNString::itoa(sock, 10) +
                    " was given out again while the registry still held it: it was closed "
                    "without the registry",
                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

void WXNSocketsHelper::_register(SOCKET sock)
{
    bool reissued = false;
    {
        WXNCriticalSectionGuard guard(_socketMapCriticalSection);
        if (_socketsDestroyed) {
            // Shut down while the descriptor was being made.
            dv_si_closesocket(sock);
            throw WXNNetException(DEINITIALIZED, 0);
        }
        reissued = _insertHeld(sock);
    }
    if (reissued)
        _noteReissued(sock);
}

SOCKET WXNSocketsHelper::_newSocket(int family, int type)
{
    {
        WXNCriticalSectionGuard guard(_socketMapCriticalSection);
        if (_socketsDestroyed) {
            throw WXNNetException(DEINITIALIZED, 0);
        }
    }
    si_sock_t sock = -1;
    dv_err_t err = dv_si_socket(&sock, family, type, 0);
    if (err != 0) {
        platformFailure(err);
    }
    _register(sock);
    return sock;
}

SOCKET WXNSocketsHelper::getWXNSocket(int family) { return _newSocket(family, SOCK_STREAM); }

SOCKET WXNSocketsHelper::getWXNSocket(const WXNSockAddr& address)
{
    return _newSocket(address.getSockAddrFamily(), SOCK_STREAM);
}

SOCKET WXNSocketsHelper::getWXNUDPSocket(int family) { return _newSocket(family, SOCK_DGRAM); }

SOCKET WXNSocketsHelper::acceptWXNSocket(SOCKET listening, struct sockaddr* addr, int* addrlen)
{
    si_sock_t sock = -1;
    dv_err_t err = dv_si_accept(&sock, listening, addr, addrlen);
    if (err != 0) {
        platformFailure(err);
    }
    bool reissued = false;
    {
        WXNCriticalSectionGuard guard(_socketMapCriticalSection);
        if (_socketsDestroyed) {
            dv_si_closesocket(sock);
            throw WXNNetException("The network has been deinitialized : ", 0);
        }
        reissued = _insertHeld(sock);
    }
    if (reissued)
        _noteReissued(sock);
    return sock;
}

SOCKET WXNSocketsHelper::acceptWXNSocket(SOCKET listening)
{
    si_sock_t sock = -1;
    dv_err_t err = dv_si_accept(&sock, listening, NULL, NULL);
    bool reissued = false;
    {
        WXNCriticalSectionGuard guard(_socketMapCriticalSection);
        if (_socketsDestroyed) {
            if (sock >= 0) {
                dv_si_closesocket(sock);
            }
            throw WXNNetException(DEINITIALIZED, 0);
        }
        if (err != 0) {
            platformFailure(err);
        }
        reissued = _insertHeld(sock);
    }
    if (reissued)
        _noteReissued(sock);
    return sock;
}

int WXNSocketsHelper::closeWXNSocket(SOCKET sock)
{
    bool registered = false;
    bool destroyed = false;
    {
        WXNCriticalSectionGuard guard(_socketMapCriticalSection);
        destroyed = _socketsDestroyed;
        registered = _socketMap->remove(sock);
    }
    if (!registered) {
        throw WXNNetException(destroyed ? DEINITIALIZED : "Invalid Socket specified for removal.",
                              0);
    }
    // The number stays in use until this close, so no other thread can be
    // handed it in between.
    return dv_si_closesocket(sock);
}

bool WXNSocketsHelper::isRegistered(SOCKET sock)
{
    WXNCriticalSectionGuard guard(_socketMapCriticalSection);
    return !_socketsDestroyed && _socketMap->contains(sock);
}

uint64_t WXNSocketsHelper::registration(SOCKET sock)
{
    WXNCriticalSectionGuard guard(_socketMapCriticalSection);
    uint64_t ticket = 0;
    return _socketMap->find(sock, ticket) ? ticket : 0;
}

bool WXNSocketsHelper::forgetWXNSocket(SOCKET sock, uint64_t ticket)
{
    WXNCriticalSectionGuard guard(_socketMapCriticalSection);
    uint64_t held = 0;
    if (ticket == 0 || !_socketMap->find(sock, held) || held != ticket)
        return false;
    return _socketMap->remove(sock);
}

void WXNSocketsHelper::destroyAllWXNSockets(bool hardShutdown)
{
    // Shut down, not closed: other threads may still be reading or writing
    // a descriptor (a worker inside a TLS read); they see its end at once,
    // and its owner closes it once none uses it, so that its number cannot
    // pass to a new descriptor under them.
    WXNCriticalSectionGuard guard(_socketMapCriticalSection);
    WXNValMapIterator<int, uint64_t> it(*_socketMap);
    while (it()) {
        const int sock = it.key();
        if (hardShutdown) {
            struct linger lg;
            lg.l_onoff = 1;
            lg.l_linger = 0;
            dv_err_t err = dv_si_setsockopt(sock, SOL_SOCKET, SO_LINGER,
                                            reinterpret_cast<const char*>(&lg), sizeof(lg));
            if (err != 0) {
                WXNLog::log("WXNSocketsHelper::destroyAllWXNSockets",
                            WexaBaseException::getErrorText(err), WexaTraceLog::WEXA_ERROR,
                            WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
            }
        }
        (void)dv_si_shutdown(sock, SHUT_RDWR);
    }
    _socketsDestroyed = true;
}

bool WXNSocketsHelper::_hasKind(const WXNString& address, uint32_t bit)
{
    WXNCriticalSectionGuard guard(_interfaceListLock);
    uint32_t kind = 0;
    return _interfaceMap->find(address, kind) && (kind & bit) != 0;
}

bool WXNSocketsHelper::isLoopback(const WXNString& address)
{
    return _hasKind(address, LoopbackBitMask);
}

bool WXNSocketsHelper::isPPP(const WXNString& address) { return _hasKind(address, P2PBitMask); }

void WXNSocketsHelper::rebuildInterfaces() { _buildInterfacesMap(); }

void WXNSocketsHelper::_buildInterfacesMap()
{
    WXNCriticalSectionGuard guard(_interfaceListLock);
    si_netif_t* list = NULL;
    int count = WXNIPHelper::getIFList(&list);
    if (count <= 0 || list == NULL) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const si_netif_t& entry = list[i];
        if (entry.addr == NULL) {
            continue;
        }
        WXNString address(entry.addr);
        if (entry.type != NULL && strcmp(entry.type, "POINTTOPOINT") == 0) {
            _interfaceMap->insert(address, P2PBitMask);
        } else if (address == "127.0.0.1" || address == "::1") {
            _interfaceMap->insert(address, LoopbackBitMask);
            if (address == "127.0.0.1") {
                // The texts under which a socket reports the IPv6 loopback and
                // the IPv4-mapped loopback.
                _interfaceMap->insert(WXNString("0:0:0:0:0:0:0:1"), LoopbackBitMask);
                _interfaceMap->insert(WXNString("0:0:0:0:0:FFFF:7F00:1"), LoopbackBitMask);
            }
        } else {
            _interfaceMap->insert(address, 0);
        }
    }
    WXNIPHelper::freeIFList(list, count);
}
