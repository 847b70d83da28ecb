// CI_FlowPhysical_U and CI_FlowSocket_U: open state, close requests,
// deadman, bounded waits and socket addresses.
#include "CI_FlowPhysical_U.h"

#include <cerrno>
#include <climits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>

#include "CI_Exception.h"
#include "CI_FlowSocket_U.h"
#include "CI_INAddress.h"
#include "CI_Mutex.h"
#include "CI_Time.h"
#include "CI_fmt.h"
#include "NX.h"
#include "NX_Errors.h"
#include "dv_si_net.h"
#include "dv_si_poll.h"
#include "net/CI_FlowTiming.h"

CI_FlowTiming_& CI_flowTiming_()
{
    static CI_FlowTiming_ timing = {30.0, 25.0, 60.0, 45.0, 60.0, 2};
    return timing;
}

CI_FlowPhysical_U::CI_FlowPhysical_U()
    : CI_Flow_U(),
      _sessionVersion(0),
      _negotiationVersion(1),
      _expectKeepAlives(0),
      _deadman(CI_Time::endOfTime().clone()),
      _closeRequest(0),
      _isOpen(0),
      _reason(nullptr)
{
    setBits(PHYSICAL);
}

CI_FlowPhysical_U::CI_FlowPhysical_U(CI_FlowPhysical_U const& other)
    : CI_Flow_U(other),
      _sessionVersion(0),
      _negotiationVersion(1),
      _expectKeepAlives(0),
      _deadman(nullptr),
      _closeRequest(0),
      _isOpen(0),
      _reason(nullptr)
{
    CI_Locked_ g(topologyLock());
    _deadman = other._deadman->clone();
}

CI_FlowPhysical_U::~CI_FlowPhysical_U()
{
    CI_Locked_ g(topologyLock());
    delete _deadman;
    _deadman = nullptr;
    std::lock_guard<std::mutex> r(_reasonLock);
    delete _reason;
    _reason = nullptr;
}

dv_bool_t CI_FlowPhysical_U::forceClose(CI_Exception const& reason)
{
    {
        std::lock_guard<std::mutex> r(_reasonLock);
        if (_reason == nullptr)
            _reason = reason.clone();
    }
    _closeRequest.store(1);
    return 1;
}

dv_bool_t CI_FlowPhysical_U::forceClose()
{
    _closeRequest.store(1);
    return 1;
}

dv_bool_t CI_FlowPhysical_U::isComplete() const
{
    return 1;
}

CI_String CI_FlowPhysical_U::className() const
{
    return CI_String("CI_FlowPhysical_U");
}

void CI_FlowPhysical_U::setDeadman(CI_Time const& deadman)
{
    CI_Time* fresh = deadman.clone();
    CI_Locked_ g(topologyLock());
    delete _deadman;
    _deadman = fresh;
}

CI_Time const* CI_FlowPhysical_U::getDeadman() const
{
    return _deadman;
}

uint8_t CI_FlowPhysical_U::sessionVersion() const
{
    return _sessionVersion;
}

uint8_t CI_FlowPhysical_U::negotiationVersion() const
{
    return _negotiationVersion;
}

void CI_FlowPhysical_U::completeNegotiation() {}

void CI_FlowPhysical_U::storeNegotiation(uint8_t sessionVersion, uint8_t negotiationVersion,
                                         dv_bool_t expectKeepAlives)
{
    _sessionVersion = sessionVersion;
    _negotiationVersion = negotiationVersion;
    _expectKeepAlives = expectKeepAlives;
}

void CI_FlowPhysical_U::open()
{
    if (isOpen())
        raiseNotSupported("open", __LINE__, __FILE__);
    doOpen();
    _isOpen = 1;
}

void CI_FlowPhysical_U::close()
{
    std::lock_guard<std::mutex> g(_closeLock);
    closeHeld();
}

void CI_FlowPhysical_U::closeHeld()
{
    try {
        doClose();
    } catch (CI_ExError& e) {
        addContext(e, "close");
        e.log(CI_Exception_::QUIET_Level);
    }
    _isOpen = 0;
    _closeRequest.store(0);
    std::lock_guard<std::mutex> r(_reasonLock);
    delete _reason;
    _reason = nullptr;
}

dv_bool_t CI_FlowPhysical_U::isOpen() const
{
    // Any thread may ask: the first to find the request carries it out,
    // the others wait for it and find it done.
    if (_closeRequest.load()) {
        std::lock_guard<std::mutex> g(_closeLock);
        if (_closeRequest.load())
            const_cast<CI_FlowPhysical_U*>(this)->closeHeld();
    }
    return _isOpen;
}

void CI_FlowPhysical_U::isOpen(char const* routine, unsigned line, char const* file) const
{
    if (_isOpen && !_closeRequest.load())
        return;
    CI_ExErrorCI_EFLOWCLOSED e(line, CI_String(file));
    if (_closeRequest.load()) {
        std::lock_guard<std::mutex> r(_reasonLock);
        if (_reason != nullptr)
            e.chain(*_reason);
    }
    if (!isOpen())
        raise(e, routine);
}

dv_bool_t CI_FlowPhysical_U::isAcceptor() const
{
    return (_characteristics & ACCEPTOR) != 0;
}

dv_bool_t CI_FlowPhysical_U::selectRead(int fd, CI_Time const& limit) const
{
    return doSelect(fd, 1, limit);
}

dv_bool_t CI_FlowPhysical_U::selectWrite(int fd, CI_Time const& limit) const
{
    return doSelect(fd, 0, limit);
}

dv_bool_t CI_FlowPhysical_U::doSelect(int fd, int forRead, CI_Time const& limit) const
{
    isOpen("doSelect", __LINE__, __FILE__);
    CI_AbsTime deadmanTime = _deadman->asAbsTime();
    CI_AbsTime callerLimit = (&limit == _deadman) ? deadmanTime : limit.asAbsTime();
    CI_AbsTime waitLimit = callerLimit < deadmanTime ? callerLimit : deadmanTime;
    CI_RelTime const checkTime(CI_flowTiming_().checkTime);
    for (;;) {
        CI_RelTime slice = waitLimit.asRelTime();
        if (slice > checkTime)
            slice = checkTime;
        si_timespec_t ts = slice;
        struct pollfd p;
        p.fd = fd;
        p.events = forRead ? POLLIN : POLLOUT;
        p.revents = 0;
        dv_err_t err = dv_si_poll(nullptr, &p, 1, &ts);
        isOpen("doSelect", __LINE__, __FILE__);
        if (err == 0)
            return 1;
        if (err != ETIME) {
            CI_ExError e(__LINE__, CI_String(__FILE__), err);
            raise(e, "doSelect");
        }
        CI_AbsTime now;
        if (now >= deadmanTime) {
            CI_ExErrorCI_EDEADMAN e(__LINE__, CI_String(__FILE__));
            raise(e, "doSelect");
        }
        if (now >= callerLimit)
            return 0;
    }
}

size_t CI_FlowPhysical_U::sendNow(int fd, char const* bytes, size_t count, char const* operation) const
{
    size_t sent = 0;
    int piece = count > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
    dv_err_t err = dv_si_send(&sent, fd, bytes, piece, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (err == EAGAIN || err == EWOULDBLOCK)
        return 0;
    if (err != 0) {
        CI_ExError e(__LINE__, CI_String(__FILE__), err);
        raise(e, operation);
    }
    return sent;
}

void CI_FlowPhysical_U::checkErr(dv_err_t err, dv_err_t chained, CI_String const& p1,
                                 CI_String const& p2, CI_String const& p3, CI_String const& p4,
                                 CI_String const& p5, CI_String const& p6) const
{
    if (err != 0)
        checkThrow(err, chained, p1, p2, p3, p4, p5, p6);
}

void CI_FlowPhysical_U::checkThrow(dv_err_t err, dv_err_t chained, CI_String const& p1,
                                   CI_String const& p2, CI_String const& p3, CI_String const& p4,
                                   CI_String const& p5, CI_String const& p6) const
{
    CI_ExError e(err);
    if (chained != 0)
        e.chain(chained, p1, p2, p3, p4, p5, p6);
    e.throwThis();
}

// ---- CI_FlowSocket_U --------------------------------------------------------

CI_FlowSocket_U::CI_FlowSocket_U()
    : CI_FlowPhysical_U(), _socket(-1), _localAddress(nullptr), _remoteAddress(nullptr)
{
}

CI_FlowSocket_U::CI_FlowSocket_U(CI_FlowSocket_U const& other)
    : CI_FlowPhysical_U(other), _socket(-1), _localAddress(nullptr), _remoteAddress(nullptr)
{
}

CI_FlowSocket_U::~CI_FlowSocket_U()
{
    close();
    CI_Locked_ g(topologyLock());
    delete _localAddress;
    _localAddress = nullptr;
    delete _remoteAddress;
    _remoteAddress = nullptr;
}

CI_String CI_FlowSocket_U::className() const
{
    return CI_String("CI_FlowSocket_U");
}

void CI_FlowSocket_U::doClose()
{
    if (_socket == -1)
        return;
    // The number is free once close returns, whatever close says: a second
    // close (the destructor's) would reach whoever was given it next.
    const si_sock_t s = _socket;
    _socket = -1;
    checkErr(dv_si_closesocket(s));
}

CI_String CI_FlowSocket_U::info(CI_String const&) const
{
    CI_String out;
    if (_isOpen) {
        out = "Open fd=";
        out += CI_fmt(static_cast<int>(_socket));
    } else {
        out = "Closed";
    }
    if (_closeRequest.load())
        out += ", close requested";
    out += ", ";
    if (_localAddress == nullptr) {
        out += "{Unconnected}";
    } else if (_isOpen) {
        out += _localAddress->asString();
    } else {
        out += "{Unconnected} ";
        out += _localAddress->asString();
    }
    out += " -> ";
    out += _remoteAddress != nullptr ? _remoteAddress->asString() : CI_String("{Unconnected}");
    out += ", tmo ";
    out += _deadman->asString(0, nullptr);
    out += " N/S ";
    out += CI_fmt(static_cast<unsigned int>(_negotiationVersion));
    out += "/";
    out += CI_fmt(static_cast<unsigned int>(_sessionVersion));
    return out;
}

namespace {

CI_Address* asLegacy(NX_SockAddr const& a, char const* routine)
{
    if (a.getAddressFamily() != AF_INET) {
        CI_ExError e(NX_WRONG_ADDRESS_FAMILY, NX::getFamilyName(a.getAddressFamily()),
                     CI_String("AF_INET"));
        e.chain(__LINE__, CI_String(__FILE__), CI_EWHILE, CI_String(routine));
        e.throwThis();
    }
    return new CI_INAddress(*reinterpret_cast<struct sockaddr_in const*>(a.get_sockaddr()));
}

}  // namespace

NX_SockAddr CI_FlowSocket_U::getLocalAddress() const
{
    if (_localAddress == nullptr)
        CI_ExError(EBADF).throwThis();
    return *_localAddress;
}

void CI_FlowSocket_U::getLocalAddress(CI_Address*& addr) const
{
    addr = nullptr;
    addr = asLegacy(getLocalAddress(), "getLocalAddress");
}

NX_SockAddr CI_FlowSocket_U::getRemoteAddress() const
{
    if (!_isOpen) {
        CI_ExErrorCI_EFLOWCLOSED e(__LINE__, CI_String(__FILE__));
        raise(e, "getRemoteAddress");
    }
    if (_remoteAddress == nullptr)
        CI_ExError(ENOTCONN).throwThis();
    return *_remoteAddress;
}

void CI_FlowSocket_U::getRemoteAddress(CI_Address*& addr) const
{
    addr = nullptr;
    addr = asLegacy(getRemoteAddress(), "getRemoteAddress");
}
