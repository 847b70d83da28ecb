// WXNSocket: the system's socket object, a stream (TCP) or datagram (UDP)
// socket over the platform socket calls, with receive, send and connect
// time-outs in milliseconds (-1: none), name look-ups under a process-wide
// policy, a cached loopback / point-to-point classification of its local
// end and an optional capture of its traffic into the HTTP trace log.
//
// Every descriptor is created, accepted and closed through the socket
// registry (WXNSocketsHelper), so that shutdown can end them all. Every
// failure is a WXNNetException. Destroying a socket does not close its
// descriptor: call closesocket first. Copies share one descriptor; the first
// closesocket closes it for all. accept returns a socket by value,
// ptr_accept a new one the caller owns.
//
// put sends every byte (a short send is continued) or throws. A socket is
// used by one thread at a time; the registry locks its own maps. The
// statics are set during start-up (policy, bind retries) and shutdown.
#ifndef WXN_SOCKET_H
#define WXN_SOCKET_H

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <sys/socket.h>
#include <sys/uio.h>

#include "QumoCertFormat.h"
#include "WXNHTTPTraceMask.h"
#include "WXNNetException.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"
#include "WXNSockAddr.h"
#include "WXNString.h"

typedef int SOCKET;

class WXNSocket {
public:
    // Stream socket for type 1, datagram socket otherwise, of the address's
    // family; a tunnel address gets no descriptor (0) and no options.
    WXNSocket(const WXNSmrPtr<WXNSockAddr>& address, long timeout, uint8_t type);
    // Adopts an accepted descriptor; the address object is its local end.
    WXNSocket(SOCKET sock, long timeout);
    // Adopts a descriptor with a known address object.
    WXNSocket(SOCKET sock, const WXNSmrPtr<WXNSockAddr>& address, long timeout);
    // Shares the descriptor; applies the source's receive and send time-outs.
    WXNSocket(const WXNSocket& other);
    WXNSocket& operator=(const WXNSocket& rhs);
    // Writes pending trace segments; does not close the descriptor.
    virtual ~WXNSocket();

    virtual void connect();
    // The new socket gets timeout as its receive time-out; the caller waits
    // for readability of the listening descriptor beforehand.
    virtual WXNSocket accept(long timeout);
    virtual WXNSocket* ptr_accept(long timeout);
    // Deregisters and closes the descriptor; never throws.
    virtual void closesocket();
    // Lets the descriptor go unclosed and still registered: for one closed
    // under this socket, whose number may be another's by now
    // (WXNSocketsHelper::forgetWXNSocket deregisters it if it is not).
    void dropDescriptor();
    // Waits within the receive time-out, then receives once; 0 means the
    // peer closed the connection.
    virtual int get(char* buffer, size_t size);
    // 0 when data is ready within timeout ms (-1: no limit, 0: poll);
    // otherwise WXNNetException "select: The recv timed out." code 5. The
    // time counts from the last moment the peer took bytes that this end
    // sent and that were still on their way: a peer slowly reading a long
    // answer is not idle.
    virtual int wait(int timeout);
    // Sends all size bytes; a failure throws with the platform error number
    // as the code.
    virtual int put(const char* buffer, size_t size);
    // Sends every byte of the count pieces in order, as one run (a plain
    // socket in as few system calls as it takes); a failure throws as put's.
    virtual void putv(const struct iovec* pieces, int count);
    // Sends count bytes of the open file fd from offset, every one or a
    // throw as put's; a file that ends first is a failure too. A plain
    // socket hands the file to the kernel (no copy through this process)
    // unless its output is traced.
    virtual void putFile(int fd, int64_t offset, int64_t count);
    virtual int putto(const char* buffer, size_t size, const WXNSockAddr& to);
    virtual void setTimeout(long timeout);
    virtual void setConnectTimeout(long timeout);
    virtual void setSndTimeout(long timeout);
    virtual bool isConnectionPPP();
    virtual bool isLoopback();
    virtual bool isSecure() const;
    virtual void flush();
    virtual bool getOutputTrace() const;
    virtual void setOutputTrace(bool on, int64_t maxBuffer);
    virtual bool getInputTrace() const;
    virtual void setInputTrace(bool on, int64_t maxBuffer);
    virtual void setIndicationTrace(bool on, int64_t maxBuffer);
    virtual WXNString getPeerPort();
    virtual void writeInputTrace();
    virtual void writeOutputTrace();
    virtual void resetInputTrace();
    virtual void resetOutputTrace();
    // Empty for a plain socket.
    virtual WXNSecureBuffer getCertificate(const QUMO_CERT_FORMAT& format);
    virtual WXNSecureBuffer getPeerCertificate(const QUMO_CERT_FORMAT& format);
    virtual void setNonBlockingMode(bool on);

    // Binds to address, or to the socket's own address when it is null,
    // retrying bindRetryCount times bindRetryDelay ms apart.
    void bind(const WXNSmrPtr<WXNSockAddr>& address = WXNSmrPtr<WXNSockAddr>());
    // The operating system's error number of the last failed bind; 0 when
    // the last bind succeeded or none was tried.
    int getBindError() const { return _bindError; }
    void listen(int backlog);
    // Receives one datagram; from is replaced by the sender's address.
    int getfrom(char* buffer, size_t size, WXNSockAddr& from);
    // fromlen: the capacity of from in, its filled length out.
    int getfrom(char* buffer, size_t size, struct sockaddr* from, int* fromlen);

    void setShutdownAbortive();
    // At closesocket, unless the close was made abortive: sends the end of
    // the output, then reads and drops what the peer still sends, for at
    // most milliseconds or maxBytes, so that data the server did not read
    // cannot make the kernel reset the connection under its last answer.
    void setLingeringClose(int milliseconds, size_t maxBytes);
    // Linger seconds for a stream socket; always 0.
    int setCloseSocketOption(int seconds);
    void setBroadcastOption();
    void addMembership(const WXNSockAddr& group, uint32_t interfaceIndex);
    void multicastHops(uint32_t hops);

    // Why a connection ends: a wait for input ran out of time; the peer
    // took nothing of what this end had sent it for the time-out of a wait
    // or of a send (it reads no more).
    bool inputTimedOut() const { return _inputTimedOut; }
    bool peerStalled() const { return _peerStalled; }
    // Bytes sent and not yet taken by the peer; 0 where not known.
    size_t unsentBytes() const;
    long getSndTimeout() const { return _sendTimeout; }

    SOCKET getSocket() const { return _socket; }
    // A number that no other socket object of the process has had, also
    // after this one is gone (a copy or an assignment gets a new one): what
    // is kept about a connection is kept by it, never by the object's
    // address, which a later connection's object may take over.
    uint64_t serial() const { return _serial; }
    const WXNSmrPtr<WXNSockAddr>& getSocketAddress() const { return _sockAddr; }
    // "Unknown IP Address" when the local address cannot be read.
    WXNString getSocketIP();
    WXNString getSocketName();
    // -1 when the local address cannot be read.
    int getSockPort();
    int getBindPort();
    // "Unknown Peer IP" when the peer address cannot be read.
    WXNString getPeerIP();
    // The argument has no effect.
    WXNString getPeerName(bool unused = false);
    int getSockType() const { return m_sock_type; }
    int getProtocol() const { return _protocol; }

    // Shuts every registered descriptor down (its close then resets the
    // connection when hard) and makes the registry refuse new sockets; each
    // is closed by its owner's closesocket.
    static void deInitializeWXNSockets(bool hardShutdown);
    // From now on accept failures are thrown without being logged.
    static void setShuttingDown();

    class NameResolutionPolicy {
    public:
        // Sets both switches and hands the previous values back.
        static void setPolicy(bool& resolveLocal, bool& resolvePeer);
        static bool resolveLocalName() { return _resolveLocalName; }
        static bool resolvePeerName() { return _resolvePeerName; }

    private:
        NameResolutionPolicy() = delete;
        static bool _resolveLocalName;
        static bool _resolvePeerName;
    };

    static uint32_t bindRetryCount;
    static int32_t bindRetryDelay;

protected:
    // The lingering close, once; a no-op unless asked for.
    void _drainBeforeClose();
    // Small records (the last of a reply, a handshake's) must not wait for
    // the peer's delayed acknowledgement. A socket that is not TCP refuses
    // the option, which changes nothing.
    static void _sendWithoutDelay(SOCKET sock);
    // putFile through put: the file read in large blocks into one buffer
    // of the calling thread.
    void _putFileByReading(int fd, int64_t offset, int64_t count);
    virtual void captureInputTrace(const char* bytes, size_t count);
    virtual void captureOutputTrace(const char* bytes, size_t count);
    // Sets the kernel receive time-out only (whole seconds; -1 none).
    void _setRcvTimeout(long timeout);
    // For a descriptor just accepted: the local and peer addresses of a
    // connection cannot change while it is open, so their texts are read
    // once here and given out by getSocketIP, getPeerIP and getPeerPort
    // instead of a system call per ask (every request asks). An address
    // that cannot be read is not kept: it is asked for again each time.
    void _fixAddresses();

    SOCKET _socket;
    WXNSmrPtr<WXNSockAddr> _sockAddr;
    long _timeout;
    long _connectTimeout;
    long _sendTimeout;
    std::string _inputTraceBuf;
    // Hides credentials in the input trace (kept across receives).
    WXNHTTPTraceMask _inputTraceMask;
    WXNHTTPTraceMask _outputTraceMask{true};
    std::string _outputTraceBuf;
    bool _outputTrace;
    bool _inputTrace;
    bool _indicationTrace;
    WXNString _peerName;
    WXNString _peerPort;
    // Set by _fixAddresses; null when not known.
    WXNString _fixedLocalIP;
    WXNString _fixedPeerIP;
    WXNString _fixedPeerPort;
    size_t _maxInputTraceBuf;
    size_t _maxOutputTraceBuf;
    int _inputSegment;
    int _outputSegment;
    bool _isConnectionPPP;
    bool _isPPPBoolCached;
    bool _isLoopBack;
    bool _isLoopBackBoolCached;
    int _bindPort;
    int _bindError = 0;
    int m_sock_type;
    int _protocol;
    // A send ran out of its time-out with nothing taken.
    void _notePeerStalled() { _peerStalled = true; }

    // Not shared by copies: each closes as its owner asked.
    bool _abortive;
    int _lingerMillis;
    size_t _lingerBytes;

private:
    static uint64_t _nextSerial();

    bool _inputTimedOut = false;
    bool _peerStalled = false;

    uint64_t _serial = _nextSerial();

    virtual int _waitconnect(int timeout);
    virtual void _setnonblock(bool on);

    void _startValues();
    // A socket for the tunnel transport holds no descriptor.
    bool _isTunnel() const;
    void _detectSockType();
    void _setTimeout(long timeout, int option);
    WXNSocket* _acceptNew(long timeout, const char* operation);
    size_t _segmentSize(int64_t maxBuffer) const;
    void _recordPeer();
    void _capture(std::string& pending, size_t segment, const char* bytes, size_t count,
                  bool input);
    void _writeTrace(bool input);
    static void _initializeIPFormatOnly();

    // The peer's name as last resolved and the address it was resolved
    // for: a connected socket's peer does not change, so its name is looked
    // up once.
    std::mutex _resolvedPeerLock;
    bool _peerResolved = false;
    struct sockaddr_storage _resolvedPeer;
    WXNString _resolvedPeerName;

    static std::atomic<bool> _shuttingDown;
    static bool _isIPOnly;
    static pthread_once_t _once;
    static const char* const trace_dashes;
};

#endif
