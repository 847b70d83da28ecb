// WXNHTTPServerListener: the accepting thread of one HTTP listening address
// (a WXNHTTPServer). It creates the listening socket (TLS on a secure
// port), waits for its go signal and the start barrier
// (WXNHTTPServerListenerJoiner), then accepts connections: each one is
// admitted against the process-wide connection counts, checked against the
// server object's IP filter, given its HTTP streams and handed to a new
// detached WXNHTTPServerWorker, which owns it from then on.
//
// The admission counts are class-wide: _connectionCount over all
// listeners (atomic), and the count per client address (under
// _hostConnCritSect; an address's entry goes when its count drops to 0).
// Listeners increment, the worker that closes a connection decrements.
//
// A listening descriptor closed under the listener (its number free, or
// another's by now) is said once, let go unclosed and replaced by a new
// listening socket of the port; failed attempts in a row, to listen again
// or to accept, wait ever longer before the next.
//
// Ownership: the server object, port entries and factory are held by
// reference and must outlive the listener. stop() may be called from any
// thread; the rest belongs to the owning WXNHTTPServer.
#ifndef WXN_HTTP_SERVER_LISTENER_H
#define WXN_HTTP_SERVER_LISTENER_H

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include "PortData.h"
#include "WXNCriticalSection.h"
#include "WXNSemaphore.h"
#include "WXNSmrPtr.h"
#include "WXNSockAddr.h"
#include "WXNString.h"
#include "WXNThread.h"
#include "dv_si_types.h"

class CI_ManualEvent;
class WXNSocket;
class WXNHTTPRequestProcessorFactory;

namespace qumo {
class IQumoServer;
}

class WXNHTTPServerListener : public WXNThread {
public:
    WXNHTTPServerListener(qumo::IQumoServer& server, const WXNString& host,
                          qumo::PortData& portData, const std::vector<qumo::PortData>& portDataList,
                          const WXNHTTPRequestProcessorFactory& factory);
    ~WXNHTTPServerListener() override;

    void execute() override;

    // Sets the shutdown flag, shuts the listening socket down (the
    // listener's thread closes it as it ends) and sets the go signal;
    // returns at once.
    void stop();
    // True when the socket listened within the time (consumes the signal);
    // a socket that cannot listen ends the wait at once with false.
    bool waitForNetworkToStart(unsigned int milliseconds);
    // Why the socket could not listen, naming address, port and reason;
    // empty otherwise.
    WXNString getStartError();
    void setWebServerEvent();
    // The listening socket's local port; valid once the network started.
    int getSocketPort();

    // Admission: false when the connection would pass the limit (never
    // with force, which the loop-back listener passes).
    static bool incrementConnectionCount(bool force);
    static void decrementConnectionCount();
    static bool incrementHostConnectionCount(const WXNString& ip, bool force);
    static void decrementHostConnectionCount(const WXNString& ip);
    // Called (on the worker whose connection ended) each time the last
    // open connection ends; null for none. Set once at start, before the
    // listeners run.
    static void setIdleHandler(void (*handler)());
    // The counts as they stand, for monitoring.
    static int getConnectionCount();
    static int64_t getHostConnectionCount(const WXNString& ip);
    static size_t getHostConnectionEntries();

    // A copy of the URLs of every listener that got past the barrier.
    static void getListeningURLs(std::vector<WXNString>& urls);
    // Waits until every listener whose socket listens has announced its URL
    // or given up, at most milliseconds; false on time-out. The listener
    // threads announce after the start barrier opens, so a caller that
    // reads the URLs right after opening it could miss some.
    static bool waitForAnnouncements(unsigned int milliseconds);

    // The time-out of a connection that sends nothing, in milliseconds
    // (HTTPConnectionTimeout, 30 s when missing or unreadable); -1 for none.
    static long connectionTimeout();

private:
    WXNHTTPServerListener(const WXNHTTPServerListener&) = delete;
    WXNHTTPServerListener& operator=(const WXNHTTPServerListener&) = delete;

    // Listens, waits for the start and accepts until the shutdown.
    void run();
    void listen(bool& permitRequestPreProcessing);
    void announce();
    void acceptLoop(long connectionTimeout, bool permitRequestPreProcessing);
    void serve(WXNSocket* connection, long connectionTimeout, bool permitRequestPreProcessing);
    void closeListeningSocket();
    static void discard(WXNSocket* connection);

    // A new socket for the port (TLS on a secure one), and its binding.
    WXNSocket* newSocket() const;
    static void bindSocket(WXNSocket& socket);
    // Records which socket listens, once it does.
    void noteListening();
    // 0 while the descriptor is the socket that noteListening recorded and
    // it listens; else EBADF (no descriptor), ENOTSOCK (a file has the
    // number) or EINVAL (another socket has it: own false; or it no longer
    // listens: own true).
    dv_err_t lostBecause(bool& own) const;
    // Lets the socket go: closed when it is still its own, else unclosed.
    void dropLostSocket(bool own);
    // When the socket is lost: says so, lets it go and listens again, with
    // waits between failed attempts, until it listens or the stop; whether
    // it was lost.
    bool recoverIfLost();
    // A new listening socket in place of none; false at the stop.
    bool listenAgain();
    // The wait after this many failures in a row; false when the stop
    // ended it.
    bool retryWait(uint64_t failures);

    WXNSmrPtr<WXNSockAddr> _address;
    qumo::IQumoServer& _qumoServer;
    const WXNString _host;
    const WXNHTTPRequestProcessorFactory& _processorFactory;
    WXNSemaphore _startSemaphore;
    qumo::PortData& _portData;
    const std::vector<qumo::PortData>& _portDataList;
    bool _isLoopBack;
    WXNSocket* _socket;
    // The listening socket's registration ticket and identity.
    uint64_t _registration = 0;
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
    } _listening;
    bool _socketClosed;
    std::atomic<bool> _shutdown;
    // Set once, before the start signal, under _socketCritSect.
    WXNString _startError;
    CI_ManualEvent* _startWebServersEvent;
    // stop() ends a wait between attempts.
    std::mutex _retryLock;
    std::condition_variable _retryWake;

    // Detached workers may still give back their places while the process
    // exits, so the class-wide state is never destroyed.
    static std::vector<WXNString>& _listeningURLs;
    // Listeners that listen and have not yet announced or given up.
    static int _pendingAnnouncements;
    static std::mutex& _announceMutex;
    static std::condition_variable& _announced;
    static void announcementDone();
    static WXNCriticalSection& _socketCritSect;
    static int32_t _connectionCount;
    static std::atomic<void (*)()> _idleHandler;
    static std::map<std::string, int64_t>& _hostConnections;
    static WXNCriticalSection& _hostConnCritSect;
};

#endif
