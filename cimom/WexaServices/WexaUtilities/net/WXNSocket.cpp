#include "WXNSocket.h"

#include <errno.h>
#include <limits.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <memory>

#include "CI_Exception.h"
#include "NX_IPAddress.h"
#include "QumoConfigManager.h"
#include "WXNLog.h"
#include "WXNSleep.h"
#include "WXNSocketsHelper.h"
#include "dv_si_net.h"

uint32_t WXNSocket::bindRetryCount = 3;
int32_t WXNSocket::bindRetryDelay = 1000;
std::atomic<bool> WXNSocket::_shuttingDown(false);
bool WXNSocket::_isIPOnly = false;
pthread_once_t WXNSocket::_once = PTHREAD_ONCE_INIT;
const char* const WXNSocket::trace_dashes = "------------------------------";
bool WXNSocket::NameResolutionPolicy::_resolveLocalName = true;
bool WXNSocket::NameResolutionPolicy::_resolvePeerName = true;

namespace {

const long MAX_TRACE_SEGMENT = 1024000;
// The largest part of a file one call hands over, and the block a file
// read through this process is taken in.
const size_t FILE_SEND = 1 << 30;
const size_t FILE_BLOCK = 256 * 1024;

// sendfile has no MSG_NOSIGNAL: SIGPIPE is held for the calling thread while
// it runs, and one it raised is taken back before the mask returns.
class SigpipeHeld {
public:
    SigpipeHeld()
    {
        sigemptyset(&_pipe);
        sigaddset(&_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        _wasPending = sigismember(&pending, SIGPIPE) == 1;
        _held = pthread_sigmask(SIG_BLOCK, &_pipe, &_before) == 0;
    }
    ~SigpipeHeld()
    {
        if (!_held)
            return;
        sigset_t pending;
        sigpending(&pending);
        if (!_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const struct timespec none = {0, 0};
            while (sigtimedwait(&_pipe, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &_before, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t _pipe;
    sigset_t _before;
    bool _wasPending = false;
    bool _held = false;
};
const long MIN_TRACE_SEGMENT = 1024;

WXNString errorText(int err) { return WexaBaseException::getErrorText(err); }

[[noreturn]] void fail(const char* prefix, int err, int code = 0)
{
    WXNString text(prefix);
    text += errorText(err);
    throw WXNNetException(text, code);
}

void logLine(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

long msSince(const struct timespec& start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Waits until fd reports one of events within timeout ms (-1: no limit);
// false when the time ran out or the wait failed. poll, unlike select, has
// no limit on the descriptor number; an interrupted wait goes on with the
// time that is left.
bool waitReady(int fd, short events, long timeout)
{
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        int slice = -1;
        if (timeout >= 0) {
            long left = timeout - msSince(start);
            slice = left <= 0 ? 0 : (left > INT_MAX ? INT_MAX : static_cast<int>(left));
        }
        struct pollfd p;
        p.fd = fd;
        p.events = events;
        p.revents = 0;
        int n = poll(&p, 1, slice);
        if (n > 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n == 0 && timeout >= 0 && msSince(start) >= timeout) {
            return false;
        }
    }
}

// While bytes wait for the peer, how often a wait for input looks whether
// it took some.
const long PROGRESS_LOOK_MS = 250;

size_t queuedBytes(int fd)
{
    int queued = 0;
    return ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0 ? static_cast<size_t>(queued) : 0;
}

enum class InputWait { Ready, TimedOut, Stalled, Failed };

// Waits until fd is readable within timeout ms (-1: no limit), the time
// counted afresh whenever the peer took some of the bytes still queued for
// it; Stalled when it ran out with such bytes never taken.
InputWait waitForInput(int fd, long timeout)
{
    size_t queued = timeout > 0 ? queuedBytes(fd) : 0;
    struct timespec since;
    clock_gettime(CLOCK_MONOTONIC, &since);
    for (;;) {
        long slice = -1;
        if (timeout >= 0) {
            const long left = timeout - msSince(since);
            slice = left <= 0 ? 0 : queued > 0 && left > PROGRESS_LOOK_MS ? PROGRESS_LOOK_MS : left;
        }
        struct pollfd p = {fd, POLLIN, 0};
        const int n = poll(&p, 1, slice > INT_MAX ? INT_MAX : static_cast<int>(slice));
        if (n > 0)
            return InputWait::Ready;
        if (n < 0 && errno != EINTR)
            return InputWait::Failed;
        if (n < 0)
            continue;
        if (queued > 0) {
            const size_t now = queuedBytes(fd);
            if (now < queued)
                clock_gettime(CLOCK_MONOTONIC, &since);
            queued = now;
        }
        if (timeout >= 0 && msSince(since) >= timeout)
            return queued > 0 ? InputWait::Stalled : InputWait::TimedOut;
    }
}

// A blocking send that failed this way ran out of its time-out with
// nothing taken.
bool sendTimedOut(int err)
{
    return err == EAGAIN || err == EWOULDBLOCK;
}

WXNString addressText(const struct sockaddr* sa)
{
    NX_IPAddress address(sa);
    CI_String text = address.asString();
    return WXNString(text.data(), text.length());
}

int portOf(const struct sockaddr_storage& ss)
{
    if (ss.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const struct sockaddr_in*>(&ss)->sin_port);
    }
    if (ss.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const struct sockaddr_in6*>(&ss)->sin6_port);
    }
    return -1;
}

typedef dv_err_t (*NameCall)(si_sock_t, struct sockaddr*, int*);

bool readName(NameCall call, SOCKET sock, struct sockaddr_storage& ss)
{
    memset(&ss, 0, sizeof(ss));
    int length = sizeof(ss);
    return call(sock, reinterpret_cast<struct sockaddr*>(&ss), &length) == 0 &&
           (ss.ss_family == AF_INET || ss.ss_family == AF_INET6);
}

WXNString textOrUnknown(NameCall call, SOCKET sock, const char* unknown)
{
    struct sockaddr_storage ss;
    if (!readName(call, sock, ss)) {
        return WXNString(unknown);
    }
    try {
        return addressText(reinterpret_cast<const struct sockaddr*>(&ss));
    } catch (const CI_Exception&) {
        return WXNString(unknown);
    }
}

// False when the resolver gives the address no name.
bool nameOf(const struct sockaddr_storage& ss, WXNString& name)
{
    try {
        NX_IPAddress address(reinterpret_cast<const struct sockaddr*>(&ss));
        CI_String text = address.getName(1);
        name = WXNString(text.data(), text.length());
        return true;
    } catch (const CI_Exception&) {
        return false;
    }
}

WXNString nameOrUnknown(NameCall call, SOCKET sock, const char* unknown)
{
    struct sockaddr_storage ss;
    WXNString name;
    if (!readName(call, sock, ss) || !nameOf(ss, name)) {
        return WXNString(unknown);
    }
    return name;
}

}  // namespace

void WXNSocket::_startValues()
{
    _socket = 0;
    _timeout = -1;
    _connectTimeout = -1;
    _sendTimeout = 0;
    _outputTrace = false;
    _inputTrace = false;
    _indicationTrace = false;
    _maxInputTraceBuf = 0;
    _maxOutputTraceBuf = 0;
    _inputSegment = 1;
    _outputSegment = 1;
    _isConnectionPPP = false;
    _isPPPBoolCached = false;
    _isLoopBack = false;
    _isLoopBackBoolCached = false;
    _bindPort = -1;
    m_sock_type = SOCK_STREAM;
    _protocol = 0;
    _abortive = false;
    _lingerMillis = 0;
    _lingerBytes = 0;
}

WXNSocket::WXNSocket(const WXNSmrPtr<WXNSockAddr>& address, long timeout, uint8_t type)
{
    _startValues();
    _sockAddr = address;
    m_sock_type = type == 1 ? SOCK_STREAM : SOCK_DGRAM;
    if (_sockAddr->isKVT()) {
        return;
    }
    WXNSocketsHelper* registry = WXNSocketsHelper::getInstance();
    const int family = _sockAddr->getSockAddrFamily();
    _socket = m_sock_type == SOCK_STREAM ? registry->getWXNSocket(family)
                                         : registry->getWXNUDPSocket(family);
    if (m_sock_type != SOCK_DGRAM) {
        struct linger lg;
        lg.l_onoff = 1;
        lg.l_linger = 30;
        dv_err_t err = dv_si_setsockopt(_socket, SOL_SOCKET, SO_LINGER,
                                        reinterpret_cast<const char*>(&lg), sizeof(lg));
        if (err != 0) {
            // Do not leave a descriptor that no object holds any more.
            try {
                registry->closeWXNSocket(_socket);
            } catch (const WXNNetException&) {
            }
            fail("setsockopt : ", err);
        }
    }
    setTimeout(timeout);
}

WXNSocket::WXNSocket(SOCKET sock, long timeout)
{
    _startValues();
    _socket = sock;
    _detectSockType();
    _sockAddr = new WXNSockAddr(getSocketIP(), getSockPort(), 0, SOCK_STREAM, 0, false);
    setTimeout(timeout);
    setSndTimeout(0);
}

WXNSocket::WXNSocket(SOCKET sock, const WXNSmrPtr<WXNSockAddr>& address, long timeout)
{
    _startValues();
    _socket = sock;
    _detectSockType();
    _sockAddr = address;
    setTimeout(timeout);
    setSndTimeout(0);
}

WXNSocket::WXNSocket(const WXNSocket& other)
    : _socket(other._socket),
      _sockAddr(other._sockAddr),
      _timeout(other._timeout),
      _connectTimeout(-1),
      _sendTimeout(other._sendTimeout),
      _inputTraceBuf(other._inputTraceBuf),
      _inputTraceMask(other._inputTraceMask),
      _outputTraceMask(other._outputTraceMask),
      _outputTraceBuf(other._outputTraceBuf),
      _outputTrace(other._outputTrace),
      _inputTrace(other._inputTrace),
      _indicationTrace(other._indicationTrace),
      _peerName(other._peerName),
      _peerPort(other._peerPort),
      _fixedLocalIP(other._fixedLocalIP),
      _fixedPeerIP(other._fixedPeerIP),
      _fixedPeerPort(other._fixedPeerPort),
      _maxInputTraceBuf(other._maxInputTraceBuf),
      _maxOutputTraceBuf(other._maxOutputTraceBuf),
      _inputSegment(other._inputSegment),
      _outputSegment(other._outputSegment),
      _isConnectionPPP(other._isConnectionPPP),
      _isPPPBoolCached(other._isPPPBoolCached),
      _isLoopBack(other._isLoopBack),
      _isLoopBackBoolCached(other._isLoopBackBoolCached),
      _bindPort(-1),
      m_sock_type(other.m_sock_type),
      _protocol(other._protocol),
      _abortive(false),
      _lingerMillis(0),
      _lingerBytes(0)
{
    setTimeout(other._timeout);
    setSndTimeout(other._sendTimeout);
}

uint64_t WXNSocket::_nextSerial()
{
    static std::atomic<uint64_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

WXNSocket& WXNSocket::operator=(const WXNSocket& rhs)
{
    if (this == &rhs) {
        return *this;
    }
    _serial = _nextSerial();
    _socket = rhs._socket;
    _timeout = rhs._timeout;
    _sendTimeout = rhs._sendTimeout;
    _isConnectionPPP = rhs._isConnectionPPP;
    _isPPPBoolCached = rhs._isPPPBoolCached;
    _isLoopBack = rhs._isLoopBack;
    _isLoopBackBoolCached = rhs._isLoopBackBoolCached;
    m_sock_type = rhs.m_sock_type;
    _sockAddr = rhs._sockAddr;
    _outputTrace = rhs._outputTrace;
    _inputTrace = rhs._inputTrace;
    _indicationTrace = rhs._indicationTrace;
    _inputTraceBuf = rhs._inputTraceBuf;
    _inputTraceMask = rhs._inputTraceMask;
    _outputTraceMask = rhs._outputTraceMask;
    _outputTraceBuf = rhs._outputTraceBuf;
    _peerName = rhs._peerName;
    _peerPort = rhs._peerPort;
    _fixedLocalIP = rhs._fixedLocalIP;
    _fixedPeerIP = rhs._fixedPeerIP;
    _fixedPeerPort = rhs._fixedPeerPort;
    _maxInputTraceBuf = rhs._maxInputTraceBuf;
    _maxOutputTraceBuf = rhs._maxOutputTraceBuf;
    _inputSegment = rhs._inputSegment;
    _outputSegment = rhs._outputSegment;
    _protocol = rhs._protocol;
    return *this;
}

WXNSocket::~WXNSocket()
{
    try {
        WXNSocket::writeInputTrace();
        WXNSocket::writeOutputTrace();
    } catch (...) {
        // A trace that cannot be written must not take the process down.
    }
}

bool WXNSocket::_isTunnel() const { return !_sockAddr.IsNull() && _sockAddr->isKVT(); }

void WXNSocket::_detectSockType()
{
    int type = 0;
    int length = sizeof(type);
    dv_err_t err =
        dv_si_getsockopt(_socket, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length);
    if (err != 0) {
        char text[512];
        snprintf(text, sizeof(text), "WXNSocket detectSockType error \"%s\"",
                 errorText(err).data());
        throw WXNNetException(text, 0);
    }
    m_sock_type = type;
}

void WXNSocket::_setTimeout(long timeout, int option)
{
    if (_isTunnel()) {
        return;
    }
    struct timeval tv;
    tv.tv_sec = timeout < 0 ? 0 : timeout / 1000;
    tv.tv_usec = 0;
    if (dv_si_setsockopt(_socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&tv),
                         sizeof(tv)) != 0) {
        logLine("WXNSocket::_setTimeout", "Error calling \"si_setsockopt\"",
                WexaTraceLog::WEXA_ERROR);
    }
}

void WXNSocket::_setRcvTimeout(long timeout) { _setTimeout(timeout, SO_RCVTIMEO); }

void WXNSocket::setTimeout(long timeout)
{
    _setTimeout(timeout, SO_RCVTIMEO);
    _timeout = timeout;
}

void WXNSocket::setSndTimeout(long timeout)
{
    _setTimeout(timeout, SO_SNDTIMEO);
    _sendTimeout = timeout;
}

void WXNSocket::setConnectTimeout(long timeout) { _connectTimeout = timeout; }

void WXNSocket::setNonBlockingMode(bool on) { _setnonblock(on); }

void WXNSocket::_setnonblock(bool on)
{
    unsigned long arg = on ? 1 : 0;
    dv_err_t err = dv_si_ioctlsocket(_socket, FIONBIO, &arg);
    if (err != 0) {
        fail("ioctlsocket : ", err);
    }
}

void WXNSocket::bind(const WXNSmrPtr<WXNSockAddr>& address)
{
    const WXNSmrPtr<WXNSockAddr>& target = address.IsNull() ? _sockAddr : address;
    const struct sockaddr* sa = target->GetSockAddr();
    const int length = target->getSockAddrSize();
    dv_err_t err = dv_si_bind(_socket, sa, length);
    for (uint32_t retry = 0; err != 0 && retry < bindRetryCount; ++retry) {
        WXNSleep(bindRetryDelay);
        err = dv_si_bind(_socket, sa, length);
    }
    _bindError = err;
    if (err != 0) {
        WXNString text("WXNSocket::bind() returned error ");
        text += errorText(err);
        text += " (on ";
        text += target->toString();
        text += ") : ";
        throw WXNNetException(text, 0);
    }
}

void WXNSocket::listen(int backlog)
{
    dv_err_t err = dv_si_listen(_socket, backlog);
    if (err != 0) {
        throw WXNNetException(errorText(err), 0);
    }
}

void WXNSocket::_sendWithoutDelay(SOCKET sock)
{
    int one = 1;
    (void)setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

WXNSocket* WXNSocket::_acceptNew(long timeout, const char* operation)
{
    try {
        struct sockaddr_storage peer;
        int length = sizeof(peer);
        WXNSocketsHelper* registry = WXNSocketsHelper::getInstance();
        SOCKET sock =
            registry->acceptWXNSocket(_socket, reinterpret_cast<struct sockaddr*>(&peer), &length);
        _sendWithoutDelay(sock);
        try {
            std::unique_ptr<WXNSocket> accepted(new WXNSocket(sock, timeout));
            accepted->_fixAddresses();
            return accepted.release();
        } catch (const WXNNetException&) {
            try {
                registry->closeWXNSocket(sock);
            } catch (const WXNNetException&) {
            }
            throw;
        }
    } catch (const WXNNetException& e) {
        WXNString text(operation);
        text += " failed with error: ";
        text += e.getMessage();
        text += " on ";
        text += _sockAddr->toString();
        if (!_shuttingDown.load(std::memory_order_relaxed)) {
            logLine("CIMOM", text, WexaTraceLog::WEXA_ERROR);
        }
        throw WXNNetException(text, 0);
    }
}

WXNSocket WXNSocket::accept(long timeout)
{
    std::unique_ptr<WXNSocket> accepted(_acceptNew(timeout, "accept"));
    return WXNSocket(*accepted);
}

WXNSocket* WXNSocket::ptr_accept(long timeout) { return _acceptNew(timeout, "ptr_accept"); }

void WXNSocket::connect()
{
    const bool timed = _connectTimeout >= 0;
    if (timed) {
        _setnonblock(true);
    }
    dv_err_t err = dv_si_connect(_socket, _sockAddr->GetSockAddr(),
                                 static_cast<size_t>(_sockAddr->getSockAddrSize()));
    if (err == EINPROGRESS && timed) {
        err = 0;
        try {
            _waitconnect(static_cast<int>(_connectTimeout > INT_MAX ? INT_MAX : _connectTimeout));
        } catch (...) {
            _setnonblock(false);
            throw;
        }
    }
    if (timed) {
        _setnonblock(false);
    }
    if (err != 0) {
        fail("connect : ", err);
    }
    if ((_inputTrace || _outputTrace || _indicationTrace) &&
        (_peerPort.isNull() || _peerPort.find("Unknown") >= 0)) {
        _recordPeer();
    }
}

int WXNSocket::_waitconnect(int timeout)
{
    if (!waitReady(_socket, POLLOUT, timeout)) {
        throw WXNNetException("select: The connect timed out.", 4);
    }
    // A refused or unreachable connect shows as writable: read its outcome.
    int pending = 0;
    int length = sizeof(pending);
    dv_err_t err = dv_si_getsockopt(_socket, SOL_SOCKET, SO_ERROR,
                                    reinterpret_cast<char*>(&pending), &length);
    if (err != 0 || pending != 0) {
        fail("select: An error occurred during the connect.", err != 0 ? err : pending);
    }
    return 0;
}

int WXNSocket::wait(int timeout)
{
    const InputWait result = waitForInput(_socket, timeout);
    if (result == InputWait::Ready)
        return 0;
    _inputTimedOut = result != InputWait::Failed;
    if (result == InputWait::Stalled)
        _peerStalled = true;
    throw WXNNetException("select: The recv timed out.", 5);
}

size_t WXNSocket::unsentBytes() const
{
    return _socket > 0 ? queuedBytes(_socket) : 0;
}

int WXNSocket::get(char* buffer, size_t size)
{
    if (_timeout != -1) {
        wait(static_cast<int>(_timeout > INT_MAX ? INT_MAX : _timeout));
    }
    if (size > INT_MAX) {
        size = INT_MAX;
    }
    size_t received = 0;
    dv_err_t err = dv_si_recv(&received, _socket, buffer, size, 0);
    if (err != 0) {
        fail("recv : ", err);
    }
    if (_inputTrace && received > 0) {
        captureInputTrace(buffer, received);
    }
    return static_cast<int>(received);
}

int WXNSocket::put(const char* buffer, size_t size)
{
    size_t total = 0;
    while (total < size) {
        size_t chunk = size - total;
        if (chunk > INT_MAX) {
            chunk = INT_MAX;
        }
        size_t sent = 0;
        // MSG_NOSIGNAL: a closed peer is an EPIPE failure, not a signal.
        dv_err_t err =
            dv_si_send(&sent, _socket, buffer + total, static_cast<int>(chunk), MSG_NOSIGNAL);
        if (err == 0 && sent == 0) {
            err = EPIPE;
        }
        if (err != 0) {
            if (sendTimedOut(err))
                _notePeerStalled();
            fail("send :", err, err);
        }
        if (_outputTrace) {
            captureOutputTrace(buffer + total, sent);
        }
        total += sent;
    }
    return static_cast<int>(total > INT_MAX ? INT_MAX : total);
}

void WXNSocket::putv(const struct iovec* pieces, int count)
{
    // A window of the pieces not yet sent, the first one advanced past what
    // a short send took, goes to each call.
    const int WINDOW = 64;
    struct iovec window[WINDOW];
    int first = 0;
    size_t taken = 0;
    while (first < count) {
        if (pieces[first].iov_len == taken) {
            ++first;
            taken = 0;
            continue;
        }
        int used = 0;
        for (int i = first; i < count && used < WINDOW; ++i, ++used) {
            const size_t skip = i == first ? taken : 0;
            window[used].iov_base = static_cast<char*>(pieces[i].iov_base) + skip;
            window[used].iov_len = pieces[i].iov_len - skip;
        }
        struct msghdr message;
        memset(&message, 0, sizeof message);
        message.msg_iov = window;
        message.msg_iovlen = static_cast<size_t>(used);
        // No platform call gathers pieces; sendmsg is that of send.
        const ssize_t result = ::sendmsg(_socket, &message, MSG_NOSIGNAL);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0) {
            const int err = result == 0 ? EPIPE : errno;
            if (sendTimedOut(err))
                _notePeerStalled();
            fail("send :", err, err);
        }
        size_t sent = static_cast<size_t>(result);
        for (int i = 0; sent > 0; ++i) {
            const size_t step = sent < window[i].iov_len ? sent : window[i].iov_len;
            if (_outputTrace)
                captureOutputTrace(static_cast<const char*>(window[i].iov_base), step);
            sent -= step;
            taken += step;
            if (taken == pieces[first].iov_len && sent > 0) {
                ++first;
                taken = 0;
            }
        }
    }
}

void WXNSocket::putFile(int fd, int64_t offset, int64_t count)
{
    if (_outputTrace) {
        _putFileByReading(fd, offset, count);
        return;
    }
    SigpipeHeld held;
    off_t at = static_cast<off_t>(offset);
    while (count > 0) {
        const size_t part = static_cast<uint64_t>(count) < FILE_SEND ? static_cast<size_t>(count)
                                                                       : FILE_SEND;
        const ssize_t sent = ::sendfile(_socket, fd, &at, part);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0) {
            const int err = errno;
            if (sendTimedOut(err))
                _notePeerStalled();
            fail("send :", err, err);
        }
        if (sent == 0)
            throw WXNNetException("send : the file ended before its length", 0);
        count -= sent;
    }
}

void WXNSocket::_putFileByReading(int fd, int64_t offset, int64_t count)
{
    thread_local std::unique_ptr<char[]> block;
    if (!block)
        block.reset(new char[FILE_BLOCK]);
    while (count > 0) {
        const size_t want = static_cast<uint64_t>(count) < FILE_BLOCK ? static_cast<size_t>(count)
                                                                        : FILE_BLOCK;
        const ssize_t got = ::pread(fd, block.get(), want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("read :", errno, errno);
        if (got == 0)
            throw WXNNetException("send : the file ended before its length", 0);
        size_t done = 0;
        while (done < static_cast<size_t>(got)) {
            const int sent = put(block.get() + done, static_cast<size_t>(got) - done);
            if (sent <= 0)
                throw WXNNetException("send : the connection took no bytes", 0);
            done += static_cast<size_t>(sent);
        }
        offset += got;
        count -= got;
    }
}

int WXNSocket::putto(const char* buffer, size_t size, const WXNSockAddr& to)
{
    size_t sent = 0;
    dv_err_t err = dv_si_sendto(&sent, _socket, buffer,
                                static_cast<int>(size > INT_MAX ? INT_MAX : size), MSG_NOSIGNAL,
                                to.GetSockAddr(), to.getSockAddrSize());
    if (err != 0) {
        fail("sendto : ", err);
    }
    if (_outputTrace) {
        captureOutputTrace(buffer, sent);
    }
    return static_cast<int>(sent);
}

int WXNSocket::getfrom(char* buffer, size_t size, WXNSockAddr& from)
{
    struct sockaddr_storage peer;
    memset(&peer, 0, sizeof(peer));
    int length = sizeof(peer);
    size_t received = 0;
    dv_err_t err = dv_si_recvfrom(&received, _socket, buffer,
                                  static_cast<int>(size > INT_MAX ? INT_MAX : size), 0,
                                  reinterpret_cast<struct sockaddr*>(&peer), &length);
    if (err != 0) {
        fail("getfrom : ", err);
    }
    if (_inputTrace && received > 0) {
        captureInputTrace(buffer, received);
    }
    char host[1025];
    char service[32];
    err = dv_si_getnameinfo(reinterpret_cast<const struct sockaddr*>(&peer),
                            static_cast<socklen_t>(length), host, sizeof(host), service,
                            sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV);
    if (err != 0) {
        fail("getfrom : ", err);
    }
    from = WXNSockAddr(WXNString(host), WXNString(service).atoi(), 0, SOCK_STREAM, 0, false);
    return static_cast<int>(received);
}

int WXNSocket::getfrom(char* buffer, size_t size, struct sockaddr* from, int* fromlen)
{
    size_t received = 0;
    dv_err_t err = dv_si_recvfrom(&received, _socket, buffer,
                                  static_cast<int>(size > INT_MAX ? INT_MAX : size), 0, from,
                                  fromlen);
    if (err != 0) {
        fail("recvfrom : ", err);
    }
    if (_inputTrace && received > 0) {
        captureInputTrace(buffer, received);
    }
    return static_cast<int>(received);
}

void WXNSocket::setShutdownAbortive()
{
    struct linger lg;
    lg.l_onoff = 1;
    lg.l_linger = 0;
    dv_err_t err = dv_si_setsockopt(_socket, SOL_SOCKET, SO_LINGER,
                                    reinterpret_cast<const char*>(&lg), sizeof(lg));
    if (err != 0) {
        fail("setsockopt : ", err);
    }
    _abortive = true;
}

void WXNSocket::setLingeringClose(int milliseconds, size_t maxBytes)
{
    _lingerMillis = milliseconds;
    _lingerBytes = maxBytes;
}

void WXNSocket::_drainBeforeClose()
{
    const long budget = _lingerMillis;
    size_t left = _lingerBytes;
    _lingerMillis = 0;
    // A descriptor the shutdown has already closed may carry another's
    // number by now.
    if (budget <= 0 || _abortive || _socket <= 0 || m_sock_type != SOCK_STREAM ||
        !WXNSocketsHelper::getInstance()->isRegistered(_socket))
        return;
    if (dv_si_shutdown(_socket, SHUT_WR) != 0)
        return;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    char discard[16384];
    while (left > 0) {
        const long remaining = budget - msSince(start);
        if (remaining <= 0 || !waitReady(_socket, POLLIN, remaining))
            return;
        size_t received = 0;
        const size_t want = left < sizeof discard ? left : sizeof discard;
        if (dv_si_recv(&received, _socket, discard, want, MSG_DONTWAIT) != 0 || received == 0)
            return;
        left -= received;
    }
}

int WXNSocket::setCloseSocketOption(int seconds)
{
    if (m_sock_type == SOCK_DGRAM) {
        return 0;
    }
    struct linger lg;
    lg.l_onoff = 1;
    lg.l_linger = seconds;
    dv_err_t err = dv_si_setsockopt(_socket, SOL_SOCKET, SO_LINGER,
                                    reinterpret_cast<const char*>(&lg), sizeof(lg));
    if (err != 0) {
        fail("setsockopt : ", err);
    }
    return 0;
}

void WXNSocket::setBroadcastOption()
{
    int on = 1;
    dv_err_t err = dv_si_setsockopt(_socket, SOL_SOCKET, SO_BROADCAST,
                                    reinterpret_cast<const char*>(&on), sizeof(on));
    if (err != 0) {
        fail("setsockopt : ", err);
    }
}

void WXNSocket::addMembership(const WXNSockAddr& group, uint32_t interfaceIndex)
{
    struct ipv6_mreq request;
    memset(&request, 0, sizeof(request));
    const struct sockaddr* sa = group.GetSockAddr();
    if (sa->sa_family == AF_INET6) {
        request.ipv6mr_multiaddr = reinterpret_cast<const struct sockaddr_in6*>(sa)->sin6_addr;
    }
    request.ipv6mr_interface = interfaceIndex;
    dv_err_t err = dv_si_setsockopt(_socket, IPPROTO_IPV6, IPV6_JOIN_GROUP,
                                    reinterpret_cast<const char*>(&request), sizeof(request));
    if (err != 0) {
        fail("addMembership : ", err);
    }
}

void WXNSocket::multicastHops(uint32_t hops)
{
    int value = static_cast<int>(hops);
    dv_err_t err = dv_si_setsockopt(_socket, IPPROTO_IPV6, IPV6_MULTICAST_HOPS,
                                    reinterpret_cast<const char*>(&value), sizeof(value));
    if (err != 0) {
        fail("multicastHops : ", err);
    }
}

void WXNSocket::closesocket()
{
    if (_isTunnel()) {
        return;
    }
    _drainBeforeClose();
    try {
        WXNSocketsHelper::getInstance()->closeWXNSocket(_socket);
    } catch (const WexaBaseException& e) {
        // Already closed through a copy, or closed by the shutdown.
        try {
            WXNLog::log("WXNSocket::closesocket", e.getMessage(), WexaTraceLog::WEXA_TRACE,
                        WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        } catch (const WXNLog::LogException&) {
        }
    }
    // The number may be handed to another connection at once: a second close
    // through this object must not reach it, nor its addresses be this one's.
    dropDescriptor();
}

void WXNSocket::dropDescriptor()
{
    _socket = -1;
    _fixedLocalIP = WXNString();
    _fixedPeerIP = WXNString();
    _fixedPeerPort = WXNString();
}

void WXNSocket::deInitializeWXNSockets(bool hardShutdown)
{
    WXNSocketsHelper::getInstance()->destroyAllWXNSockets(hardShutdown);
}

void WXNSocket::setShuttingDown() { _shuttingDown.store(true, std::memory_order_relaxed); }

void WXNSocket::_fixAddresses()
{
    struct sockaddr_storage ss;
    try {
        if (readName(dv_si_getsockname, _socket, ss))
            _fixedLocalIP = addressText(reinterpret_cast<const struct sockaddr*>(&ss));
        if (readName(dv_si_getpeername, _socket, ss)) {
            _fixedPeerIP = addressText(reinterpret_cast<const struct sockaddr*>(&ss));
            _fixedPeerPort = WXNString::itoa(portOf(ss), 10);
        }
    } catch (const CI_Exception&) {
        // Not kept: the getters ask the system, as for any socket.
    }
}

WXNString WXNSocket::getSocketIP()
{
    if (!_fixedLocalIP.isNull())
        return _fixedLocalIP;
    return textOrUnknown(dv_si_getsockname, _socket, "Unknown IP Address");
}

int WXNSocket::getSockPort()
{
    struct sockaddr_storage ss;
    if (!readName(dv_si_getsockname, _socket, ss)) {
        return -1;
    }
    return portOf(ss);
}

int WXNSocket::getBindPort() { return _sockAddr->getPort(); }

WXNString WXNSocket::getPeerIP()
{
    if (!_fixedPeerIP.isNull())
        return _fixedPeerIP;
    return textOrUnknown(dv_si_getpeername, _socket, "Unknown Peer IP");
}

WXNString WXNSocket::getPeerPort()
{
    if (!_fixedPeerPort.isNull())
        return _fixedPeerPort;
    struct sockaddr_storage ss;
    if (!readName(dv_si_getpeername, _socket, ss)) {
        return WXNString("Unknown Port");
    }
    return WXNString::itoa(portOf(ss), 10);
}

void WXNSocket::_initializeIPFormatOnly()
{
    QumoConfigManager* config = QumoConfigManager::getInstance();
    WXNString format;
    if (config != NULL) {
        config->getString("QUMO", "HostNameFormat", format);
    }
    if (format.equalsIgnoreCase("IP")) {
        _isIPOnly = true;
    }
}

WXNString WXNSocket::getSocketName()
{
    pthread_once(&_once, _initializeIPFormatOnly);
    if (!NameResolutionPolicy::resolveLocalName() || _isIPOnly) {
        return getSocketIP();
    }
    return nameOrUnknown(dv_si_getsockname, _socket, "Unknown socket name");
}

WXNString WXNSocket::getPeerName(bool)
{
    pthread_once(&_once, _initializeIPFormatOnly);
    if (!NameResolutionPolicy::resolvePeerName() || _isIPOnly) {
        return getPeerIP();
    }
    struct sockaddr_storage peer;
    if (!readName(dv_si_getpeername, _socket, peer)) {
        return WXNString("Unknown Peer Name");
    }
    std::lock_guard<std::mutex> guard(_resolvedPeerLock);
    if (!_peerResolved || memcmp(&peer, &_resolvedPeer, sizeof(peer)) != 0) {
        // A failure is tried again next time.
        if (!nameOf(peer, _resolvedPeerName)) {
            _peerResolved = false;
            return WXNString("Unknown Peer Name");
        }
        _resolvedPeer = peer;
        _peerResolved = true;
    }
    return _resolvedPeerName;
}

bool WXNSocket::isLoopback()
{
    if (!_isLoopBackBoolCached) {
        _isLoopBack = WXNSocketsHelper::getInstance()->isLoopback(getSocketIP());
        _isLoopBackBoolCached = true;
        if (_isLoopBack) {
            _isConnectionPPP = false;
            _isPPPBoolCached = true;
        }
    }
    return _isLoopBack;
}

bool WXNSocket::isConnectionPPP()
{
    if (!_isPPPBoolCached) {
        _isConnectionPPP = WXNSocketsHelper::getInstance()->isPPP(getSocketIP());
        _isPPPBoolCached = true;
    }
    return _isConnectionPPP;
}

bool WXNSocket::isSecure() const { return false; }

void WXNSocket::flush() {}

WXNSecureBuffer WXNSocket::getCertificate(const QUMO_CERT_FORMAT&) { return WXNSecureBuffer(); }

WXNSecureBuffer WXNSocket::getPeerCertificate(const QUMO_CERT_FORMAT&)
{
    return WXNSecureBuffer();
}

void WXNSocket::NameResolutionPolicy::setPolicy(bool& resolveLocal, bool& resolvePeer)
{
    WXNString text("Setting dns name resolution policy : local (");
    text += resolveLocal ? "true" : "false";
    text += ") peer (";
    text += resolvePeer ? "true" : "false";
    text += ")";
    WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
    bool oldLocal = _resolveLocalName;
    bool oldPeer = _resolvePeerName;
    _resolveLocalName = resolveLocal;
    _resolvePeerName = resolvePeer;
    resolveLocal = oldLocal;
    resolvePeer = oldPeer;
}

// ---- Traffic trace ----------------------------------------------------------

size_t WXNSocket::_segmentSize(int64_t maxBuffer) const
{
    int64_t size = maxBuffer;
    if (size < 1 || size > MAX_TRACE_SEGMENT) {
        size = MAX_TRACE_SEGMENT;
        uint64_t quarter = WXNLog::getHTTPTraceMaxFileSize() / 4;
        if (quarter < static_cast<uint64_t>(size)) {
            size = static_cast<int64_t>(quarter);
        }
    }
    if (size < MIN_TRACE_SEGMENT) {
        size = MIN_TRACE_SEGMENT;
    }
    return static_cast<size_t>(size);
}

void WXNSocket::_recordPeer()
{
    _peerName = getPeerName();
    _peerPort = getPeerPort();
}

bool WXNSocket::getOutputTrace() const { return _outputTrace; }

bool WXNSocket::getInputTrace() const { return _inputTrace; }

void WXNSocket::setInputTrace(bool on, int64_t maxBuffer)
{
    _inputTrace = on;
    if (on) {
        _maxInputTraceBuf = _segmentSize(maxBuffer);
        _recordPeer();
    }
}

void WXNSocket::setOutputTrace(bool on, int64_t maxBuffer)
{
    _outputTrace = on;
    if (on) {
        _maxOutputTraceBuf = _segmentSize(maxBuffer);
        _recordPeer();
    }
}

void WXNSocket::setIndicationTrace(bool on, int64_t maxBuffer)
{
    _indicationTrace = on;
    _inputTrace = on;
    _outputTrace = on;
    if (on) {
        _maxInputTraceBuf = _segmentSize(maxBuffer);
        _maxOutputTraceBuf = _maxInputTraceBuf;
        _recordPeer();
    }
}

void WXNSocket::_capture(std::string& pending, size_t segment, const char* bytes, size_t count,
                         bool input)
{
    if (segment == 0) {
        segment = MAX_TRACE_SEGMENT;
    }
    while (count > 0) {
        if (pending.size() + count < segment) {
            pending.append(bytes, count);
            return;
        }
        size_t part = segment - pending.size();
        pending.append(bytes, part);
        bytes += part;
        count -= part;
        if (input) {
            writeInputTrace();
        } else {
            writeOutputTrace();
        }
    }
}

void WXNSocket::captureInputTrace(const char* bytes, size_t count)
{
    // Every protocol's requests pass here: Authorization and Cookie values
    // are masked once, before anything is buffered or logged.
    std::string masked;
    _inputTraceMask.apply(bytes, count, masked);
    _capture(_inputTraceBuf, _maxInputTraceBuf, masked.data(), masked.size(), true);
}

void WXNSocket::captureOutputTrace(const char* bytes, size_t count)
{
    // Session cookies set, and secret fields of forms and links, are masked
    // like the input's.
    std::string masked;
    _outputTraceMask.apply(bytes, count, masked);
    _capture(_outputTraceBuf, _maxOutputTraceBuf, masked.data(), masked.size(), false);
}

void WXNSocket::_writeTrace(bool input)
{
    std::string& pending = input ? _inputTraceBuf : _outputTraceBuf;
    if (!(input ? _inputTrace : _outputTrace) || pending.empty()) {
        return;
    }
    int& segment = input ? _inputSegment : _outputSegment;
    std::string text;
    text.reserve(pending.size() + 160);
    text += "\n";
    text += trace_dashes;
    if (_indicationTrace) {
        text += " Indication";
    }
    text += input ? " Input trace from " : " Output trace to ";
    text.append(_peerName.data(), _peerName.length());
    text += ":";
    text.append(_peerPort.data(), _peerPort.length());
    text += " Segment ";
    text += std::to_string(segment++);
    text += " ";
    text += trace_dashes;
    text += "\n";
    text += pending;
    text += "\n ";
    const char* source = input ? (_indicationTrace ? "WXNSocket: Indication input"
                                                   : "WXNSocket: HTTP input")
                               : (_indicationTrace ? "WXNSocket: Indication output"
                                                   : "WXNSocket: HTTP output");
    pending.clear();
    WXNLog::log(source, WXNString(text.data(), text.size()), WexaTraceLog::WEXA_TRACE,
                WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::getHTTPTraceDest());
}

void WXNSocket::writeInputTrace() { _writeTrace(true); }

void WXNSocket::writeOutputTrace() { _writeTrace(false); }

void WXNSocket::resetInputTrace()
{
    writeInputTrace();
    _inputSegment = 1;
}

void WXNSocket::resetOutputTrace()
{
    writeOutputTrace();
    _outputSegment = 1;
}
