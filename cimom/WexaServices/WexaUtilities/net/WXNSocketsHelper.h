// WXNSocketsHelper: the process-wide registry of the server's socket
// descriptors. Every descriptor a WXNSocket creates or accepts is made and
// recorded here and every close goes through here, so that shutdown
// (destroyAllWXNSockets) ends every open connection at once; afterwards
// the registry refuses every creation and accept, and closes only the
// descriptors it still holds.
//
// It also maps each local interface address text to its kind (loopback,
// point-to-point or ordinary) for the sockets' isLoopback and isPPP.
//
// A singleton created on first use and kept for the life of the process.
// The socket map is guarded by its own critical section; interface-map
// builds and lookups are serialised by a process-wide lock. All operations
// may be called from any thread. Failures are WXNNetException, code 0.
#ifndef WXN_SOCKETS_HELPER_H
#define WXN_SOCKETS_HELPER_H

#include <pthread.h>
#include <stdint.h>
#include <sys/socket.h>

#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

class WXNNetInterface;
class WXNSockAddr;

typedef int SOCKET;

class WXNSocketsHelper {
public:
    static constexpr uint32_t P2PBitMask = 1;
    static constexpr uint32_t LoopbackBitMask = 2;

    static WXNSocketsHelper* getInstance();
    // Destroys the singleton; descriptors still registered stay open.
    static void releaseInstance();

    // A new registered stream (or datagram) socket of the family.
    SOCKET getWXNSocket(int family);
    SOCKET getWXNSocket(const WXNSockAddr& address);
    SOCKET getWXNUDPSocket(int family);
    // Accepts one connection, registers it and fills the peer address
    // (addrlen: capacity in, length out).
    SOCKET acceptWXNSocket(SOCKET listening, struct sockaddr* addr, int* addrlen);
    SOCKET acceptWXNSocket(SOCKET listening);
    // Deregisters and closes; the platform's close result. A descriptor the
    // registry does not hold throws "Invalid Socket specified for removal.",
    // or "The network has been deinitialized." after the shutdown.
    int closeWXNSocket(SOCKET sock);
    // Whether the registry holds sock and has not been shut: its number is
    // not another's yet and its connection has not been ended.
    bool isRegistered(SOCKET sock);
    // The ticket of sock's registration, which no other registration gets;
    // 0 when the registry does not hold it.
    uint64_t registration(SOCKET sock);
    // Deregisters sock without closing it, when the registration the ticket
    // names is still the one held: for a descriptor closed under its owner,
    // whose number may be another's by now. Whether it did.
    bool forgetWXNSocket(SOCKET sock, uint64_t ticket);
    // Shuts every registered descriptor down (hard: its close then resets
    // the connection), so that the threads that use one see its end, and
    // shuts the registry for good. Each descriptor stays open until its
    // owner closes it.
    void destroyAllWXNSockets(bool hardShutdown);

    // Kind of a local address text, as the interface list last reported it.
    bool isLoopback(const WXNString& address);
    bool isPPP(const WXNString& address);
    // Refreshes the interface map from the current local interfaces.
    void rebuildInterfaces();

private:
    typedef WXNValSlist<WXNSmrPtr<WXNNetInterface> > InterfaceList;

    WXNSocketsHelper();
    ~WXNSocketsHelper();
    WXNSocketsHelper(const WXNSocketsHelper&) = delete;
    WXNSocketsHelper& operator=(const WXNSocketsHelper&) = delete;

    static void _createInstance();
    SOCKET _newSocket(int family, int type);
    // Records sock under a new ticket, the map's lock held; whether the
    // map held sock still.
    bool _insertHeld(SOCKET sock);
    static void _noteReissued(SOCKET sock);
    void _register(SOCKET sock);
    void _buildInterfacesMap();
    bool _hasKind(const WXNString& address, uint32_t bit);

    WXNSmrPtr<WXNValMap<WXNString, uint32_t> > _interfaceMap;
    // Each descriptor to the ticket of its registration.
    WXNSmrPtr<WXNValMap<int, uint64_t> > _socketMap;
    uint64_t _lastTicket = 0;
    WXNCriticalSection _socketMapCriticalSection;
    WXNSmrPtr<WXNValMap<int, WXNSmrPtr<InterfaceList> > > _interfaceListMap;
    bool _socketsDestroyed;

    static WXNSocketsHelper* _theSingletonHelper;
    static pthread_once_t once;
    static WXNCriticalSection _interfaceListLock;
};

#endif
