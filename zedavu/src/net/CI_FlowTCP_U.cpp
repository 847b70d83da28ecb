// CI_FlowTCP_U: TCP connections, write time-out and keep-alives.
#include "CI_FlowTCP_U.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include "CI_Exception.h"
#include "CI_HashSet_U.h"
#include "CI_INAddress.h"
#include "CI_Mutex.h"
#include "CI_Set_U.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "dv_si_error.h"
#include "dv_si_net.h"
#include "dv_si_poll.h"
#include "net/CI_FlowTiming.h"

namespace {

char const KEEPALIVE_BYTE = 0x6B;
int const DEFAULT_WRITE_TIMEOUT = 180;  // seconds
size_t const ADDRESS_BUFFER = 128;

// Takes one pending urgent byte; sets *flag when it got one.
dv_err_t recv_oob(si_sock_t s, std::atomic<dv_bool_t>* flag)
{
    char c;
    size_t n = 0;
    dv_err_t err = dv_si_recv(&n, s, &c, 1, MSG_OOB);
    if (err == 0 && flag != nullptr)
        flag->store(1);
    return err;
}

// Ordinary data (or the end of the stream) waiting, without waiting.
dv_bool_t dataWaiting(si_sock_t s)
{
    struct pollfd p;
    p.fd = s;
    p.events = POLLIN;
    p.revents = 0;
    si_timespec_t zero = {0, 0};
    return dv_si_poll(nullptr, &p, 1, &zero) == 0 && (p.revents & POLLIN) != 0;
}

std::once_flag queueOnce;

}  // namespace

// Sets the queue maker while the library loads.
class CI_FlowTCP_ {
public:
    CI_FlowTCP_() { CI_FlowTCP_U::_maketq = &CI_FlowTCP_U::maketq; }
};
static CI_FlowTCP_ flowTCPLoader;

CI_TimedQueue* CI_FlowTCP_U::CI_FlowTCPTimeoutQueue = nullptr;
void (*CI_FlowTCP_U::_maketq)() = nullptr;
const int CI_FlowTCP_U::minWriteTimeout = CI_FlowTCP_U::calculateMinWriteTimeout();

int CI_FlowTCP_U::calculateMinWriteTimeout()
{
    char const* text = std::getenv("DV_TCPWRITE_TIMEOUT");
    if (text != nullptr) {
        int value = std::atoi(text);
        if (value > 1)
            return value;
    }
    return DEFAULT_WRITE_TIMEOUT;
}

void CI_FlowTCP_U::maketq()
{
    CI_TimedQueue* q = new CI_TimedQueue(CI_String("Flow KeepAlives"));
    q->addThreads(1);
    CI_FlowTCPTimeoutQueue = q;
}

void CI_FlowTCP_U::shutdown()
{
    CI_TimedQueue* q = CI_FlowTCPTimeoutQueue;
    if (q == nullptr)
        return;
    // Flows still alive keep their own references; the queue goes with the last.
    CI_FlowTCPTimeoutQueue = nullptr;
    q->close();
    q->drain();
    q->detach();
}

void CI_FlowTCP_U::attachQueue()
{
    std::call_once(queueOnce, [] {
        if (_maketq != nullptr)
            _maketq();
    });
    _queue = CI_FlowTCPTimeoutQueue;
    if (_queue != nullptr)
        _queue->attach();
}

CI_FlowTCP_U::CI_FlowTCP_U(CI_String const& host, int port, int acceptor,
                           CI_FlowSocket_U::Options options, int backlog)
    : CI_FlowSocket_U(),
      _host(host),
      _port(port),
      _options(options),
      _OSqueue(backlog),
      _pingerJob(nullptr),
      _receiverJob(nullptr),
      _pingerClosure(nullptr),
      _receiverClosure(nullptr),
      _keepaliveSentTime(),
      _keepaliveRecvTime(),
      _dataSeen(0),
      _failureCount(0),
      _queue(nullptr)
{
    if (acceptor)
        setBits(ACCEPTOR);
    attachQueue();
}

CI_FlowTCP_U::CI_FlowTCP_U(CI_FlowTCP_U const& other)
    : CI_FlowSocket_U(other),
      _host(other._host),
      _port(other._port),
      _options(other._options),
      _OSqueue(other._OSqueue),
      _pingerJob(nullptr),
      _receiverJob(nullptr),
      _pingerClosure(nullptr),
      _receiverClosure(nullptr),
      _keepaliveSentTime(),
      _keepaliveRecvTime(),
      _dataSeen(0),
      _failureCount(0),
      _queue(nullptr)
{
    setBits(NOREAD | NOWRITE);
    attachQueue();
}

CI_FlowTCP_U::~CI_FlowTCP_U()
{
    close();
    if (_queue != nullptr)
        _queue->detach();
}

CI_Flow_U* CI_FlowTCP_U::clone() const
{
    return new CI_FlowTCP_U(*this);
}

CI_String CI_FlowTCP_U::className() const
{
    return CI_String("CI_FlowTCP_U");
}

// ---- Opening ----------------------------------------------------------------

CI_Set_U<NX_IPAddress>* CI_FlowTCP_U::_getAddresses() const
{
    if (_host.length() > 0 && _host[0] == '*') {
        CI_HashSet_U<NX_IPAddress>* set = new CI_HashSet_U<NX_IPAddress>(0);
        try {
            set->add(NX_IPAddress(_host));
        } catch (...) {
            delete set;
            throw;
        }
        return set;
    }
    return NX_IPAddress::nameToAddr(_host, 0, SOCK_STREAM, 0);
}

void CI_FlowTCP_U::doOpen()
{
    CI_Set_U<NX_IPAddress>* addresses = _getAddresses();
    dv_err_t err = CI_EBADIP;
    try {
        CI_SetIterator_U<NX_IPAddress> it(*addresses);
        while (err != 0 && it.next())
            err = _doSocketSetup(it.element());
    } catch (...) {
        delete addresses;
        close();
        throw;
    }
    delete addresses;
    if (err != 0) {
        close();
        CI_String where = _host;
        where += ":";
        where += CI_fmt(_port);
        CI_ExError e(__LINE__, CI_String(__FILE__), err, where);
        raise(e, "doOpen");
    }
    clearBits(NOREAD | NOWRITE);
}

dv_err_t CI_FlowTCP_U::_doSocketSetup(NX_IPAddress const& address)
{
    _openTCP_Socket(address.getAddressFamily());
    dv_err_t err = isAcceptor() ? _doAcceptorSetup(address) : _doConnectorSetup(address);
    if (err != 0) {
        CI_FlowSocket_U::doClose();
        return err;
    }
    struct sockaddr_storage ss;
    int len = static_cast<int>(ADDRESS_BUFFER);
    err = dv_si_getsockname(_socket, reinterpret_cast<struct sockaddr*>(&ss), &len);
    if (err == 0) {
        NX_SockAddr* local = new NX_SockAddr(ss);
        CI_Locked_ g(topologyLock());
        delete _localAddress;
        _localAddress = local;
    }
    return err;
}

void CI_FlowTCP_U::_openTCP_Socket(int family)
{
    checkErr(dv_si_socket(&_socket, family, SOCK_STREAM, 0));
    if (_shouldReuseAddr())
        setOption(_socket, SOL_SOCKET, SO_REUSEADDR, "SO_REUSEADDR");
}

void CI_FlowTCP_U::setOption(si_sock_t s, int level, int option, char const* name) const
{
    int one = 1;
    dv_err_t err = dv_si_setsockopt(s, level, option, reinterpret_cast<char const*>(&one), sizeof one);
    if (err != 0) {
        CI_ExWarning w(err);
        w.chain(CI_ENOSOCKOPT, CI_String(name));
        w.chain(CI_EFLOWID, asString());
        w.log(CI_Exception_::QUIET_Level);
    }
}

dv_bool_t CI_FlowTCP_U::_shouldReuseAddr() const
{
    return (_options & REUSE_ADDR) || (isAcceptor() && !(_options & NO_AUTO_REUSE_ADDR));
}

dv_err_t CI_FlowTCP_U::_doAcceptorSetup(NX_IPAddress const& address)
{
    NX_SockAddr sa(address, static_cast<unsigned short>(_port));
    dv_err_t err = dv_si_bind(_socket, sa.get_sockaddr(), static_cast<int>(sa.get_sockaddr_size()));
    if (err == 0)
        err = dv_si_listen(_socket, _OSqueue);
    return err;
}

dv_err_t CI_FlowTCP_U::_doConnectorSetup(NX_IPAddress const& address)
{
    NX_SockAddr sa(address, static_cast<unsigned short>(_port));
    dv_err_t err = dv_si_connect(_socket, sa.get_sockaddr(), sa.get_sockaddr_size());
    if (err != 0)
        return err;
    struct sockaddr_storage ss;
    int len = static_cast<int>(ADDRESS_BUFFER);
    err = dv_si_getpeername(_socket, reinterpret_cast<struct sockaddr*>(&ss), &len);
    if (err != 0)
        return err;
    NX_SockAddr* remote = new NX_SockAddr(ss);
    {
        CI_Locked_ g(topologyLock());
        delete _remoteAddress;
        _remoteAddress = remote;
    }
    if (_options & NO_DELAY)
        setOption(_socket, IPPROTO_TCP, TCP_NODELAY, "TCP_NODELAY");
    return 0;
}

CI_FlowPhysical_U* CI_FlowTCP_U::awaitConnection() const
{
    CI_AbsTime deadmanTime = _deadman->asAbsTime();
    isOpen("awaitConnection", __LINE__, __FILE__);
    if (!isAcceptor())
        raiseNotSupported("awaitConnection", __LINE__, __FILE__);
    si_sock_t ns = -1;
    struct sockaddr_storage peer;
    dv_err_t err;
    for (;;) {
        if (!selectRead(_socket, deadmanTime)) {
            CI_ExErrorCI_EDEADMAN e(__LINE__, CI_String(__FILE__));
            raise(e, "awaitConnection");
        }
        int len = static_cast<int>(sizeof peer);
        err = dv_si_accept(&ns, _socket, reinterpret_cast<struct sockaddr*>(&peer), &len);
        if (err == SI_ADDRUNACCEPTABLE && (_options & IGNORE_UNACCEPTABLE)) {
            CI_String who;
            if (peer.ss_family == AF_INET)
                who = CI_INAddress(*reinterpret_cast<struct sockaddr_in*>(&peer)).asString(1);
            else
                who = NX_SockAddr(peer).asString();
            CI_ExNotice n(CI_EUNACCEPTABLE, who);
            n.log(CI_Exception_::FATAL_Level);
            continue;
        }
        break;
    }
    if (err != 0) {
        CI_ExError e(__LINE__, CI_String(__FILE__), err);
        raise(e, "awaitConnection");
    }
    if (_options & NO_DELAY)
        setOption(ns, IPPROTO_TCP, TCP_NODELAY, "TCP_NODELAY");
    CI_FlowTCP_U* result = static_cast<CI_FlowTCP_U*>(clone());
    result->_socket = ns;
    result->clearBits(ACCEPTOR | NOREAD | NOWRITE);
    result->_isOpen = 1;
    try {
        result->_remoteAddress = new NX_SockAddr(peer);
        struct sockaddr_storage local;
        int len = static_cast<int>(ADDRESS_BUFFER);
        result->checkErr(dv_si_getsockname(ns, reinterpret_cast<struct sockaddr*>(&local), &len));
        result->_localAddress = new NX_SockAddr(local);
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

// ---- Reading and writing ----------------------------------------------------

void CI_FlowTCP_U::raiseOnClosedPeer(dv_err_t cause)
{
    close();
    CI_ExErrorCI_EFLOWCLOSED e(__LINE__, CI_String(__FILE__));
    if (cause != 0)
        e.chain(cause);
    raise(e, "read");
}

size_t CI_FlowTCP_U::read(char* buffer, size_t count)
{
    isOpen("read", __LINE__, __FILE__);
    if ((_characteristics & NOREAD) || count == 0)
        raiseNotSupported("read", __LINE__, __FILE__);
    dv_bool_t ready = 0;
    try {
        ready = selectRead(_socket, *_deadman);
    } catch (CI_ExError& e) {
        addContext(e, "read");
        e.throwThis();
    }
    if (!ready) {
        CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
        raise(e, "read");
    }
    size_t got = 0;
    dv_err_t err = dv_si_recv(&got, _socket, buffer, count > static_cast<size_t>(INT_MAX) ? INT_MAX : count, 0);
    // A peer that vanished with data unread resets the connection: that is
    // the end of the stream too.
    if (err == ECONNRESET)
        raiseOnClosedPeer(err);
    if (err != 0) {
        CI_ExError e(__LINE__, CI_String(__FILE__), err);
        raise(e, "read");
    }
    if (got == 0) {
        if (_receiverClosure != nullptr && recv_oob(_socket, &_dataSeen) == 0)
            return 0;
        raiseOnClosedPeer(0);
    }
    _dataSeen.store(1);
    return got;
}

void CI_FlowTCP_U::write(char const* bytes, size_t count)
{
    CI_AbsTime limit = _deadman->asAbsTime();
    CI_AbsTime writeLimit = CI_AbsTime() + CI_RelTime(minWriteTimeout, 0);
    dv_bool_t timeoutInForce = 0;
    if (writeLimit < limit) {
        limit = writeLimit;
        timeoutInForce = 1;
    }
    isOpen("write", __LINE__, __FILE__);
    if (_characteristics & NOWRITE)
        raiseNotSupported("write", __LINE__, __FILE__);
    while (count > 0) {
        dv_bool_t ready = 0;
        try {
            ready = selectWrite(_socket, limit);
        } catch (CI_ExError& e) {
            addContext(e, "write");
            e.throwThis();
        }
        if (!ready) {
            if (timeoutInForce) {
                CI_ExError e(__LINE__, CI_String(__FILE__), CI_EGENERIC,
                             CI_String("TCP Write timeout exceeded"));
                e.log(CI_Exception_::QUIET_Level);
                raise(e, "write");
            }
            if (limit < CI_AbsTime()) {
                CI_ExErrorCI_EDEADMAN e(__LINE__, CI_String(__FILE__));
                raise(e, "write");
            }
            continue;
        }
        size_t sent = sendNow(_socket, bytes, count, "write");
        bytes += sent;
        count -= sent;
    }
}

dv_bool_t CI_FlowTCP_U::readableNow(CI_Time const& limit) const
{
    isOpen("readableNow", __LINE__, __FILE__);
    if (_characteristics & NOREAD)
        raiseNotSupported("readableNow", __LINE__, __FILE__);
    if (_receiverClosure != nullptr)
        (void)recv_oob(_socket, &_dataSeen);
    CI_AbsTime until = limit.asAbsTime();
    CI_AbsTime start;
    do {
        try {
            if (!selectRead(_socket, until))
                return 0;
            if (_receiverClosure == nullptr)
                return 1;
            if (recv_oob(_socket, &_dataSeen) != 0)
                return selectRead(_socket, CI_RelTime(0, 0));
        } catch (CI_ExErrorCI_EDEADMAN& e) {
            CI_AbsTime life;
            {
                std::lock_guard<std::mutex> g(_timesLock);
                life = _keepaliveRecvTime;
            }
            // Only fresh signs of life from the peer keep the wait going.
            if (_receiverClosure == nullptr || !(life > start)) {
                e.chain(CI_EWHILE, CI_String("readableNow"));
                e.throwThis();
            }
            start = life;
        } catch (CI_ExError& e) {
            e.chain(CI_EWHILE, CI_String("readableNow"));
            e.throwThis();
        }
    } while (CI_AbsTime() < until);
    return 0;
}

// ---- Keep-alives ------------------------------------------------------------

CI_FlowTCP_U::FlowTCPClosure::FlowTCPClosure(CI_FlowTCP_U* flow, KeepAliveOp op, CI_TimedQueue* queue)
    : CI_ClosureM2<CI_FlowTCP_U, FlowTCPClosure*, CI_TimedQueue*>(flow, op, this, queue),
      objectExists(1),
      reportedFailure(0),
      myJob(nullptr),
      retire(0)
{
}

CI_FlowTCP_U::FlowTCPClosure::~FlowTCPClosure() noexcept(false) {}

void CI_FlowTCP_U::FlowTCPClosure::apply()
{
    dv_bool_t retireNow = 0;
    try {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        if (objectExists && !retire)
            CI_ClosureM2<CI_FlowTCP_U, FlowTCPClosure*, CI_TimedQueue*>::apply();
        retireNow = !objectExists || retire;
    } catch (CI_Exception const& e) {
        e.log(CI_Exception_::QUIET_Level);
    }
    // Outside the closure's lock: the queue's lock comes first everywhere.
    if (retireNow && myJob != nullptr) {
        try {
            _a2->remove(&myJob);
        } catch (CI_Exception const& e) {
            e.log(CI_Exception_::QUIET_Level);
        }
    }
}

CI_FlowTCP_U::FlowTCPClosure* CI_FlowTCP_U::schedule(KeepAliveOp op, double first, double period,
                                                     CI_TimedQueue::CI_TimedQJob*& job)
{
    if (_queue == nullptr)
        CI_ExWarningCI_EQUECLOSED(__LINE__, CI_String(__FILE__)).throwThis();
    FlowTCPClosure* c = new FlowTCPClosure(this, op, _queue);
    c->attach();  // the flow's own reference, given back in doClose
    CI_TimedQueue::CI_TimedQJob* j = nullptr;
    try {
        CI_Closure* pushed = c;
        j = _queue->pushSticky(pushed, CI_RelTime(first), CI_RelTime(period), 0);
    } catch (...) {
        c->detach();
        c->detach();
        throw;
    }
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*c));
        c->myJob = j;
    }
    job = j;
    return c;
}

void CI_FlowTCP_U::_setupPingerClosure()
{
    CI_FlowTiming_ const& t = CI_flowTiming_();
    _pingerClosure = schedule(&CI_FlowTCP_U::_pinger, t.pingerFirst, t.pingerPeriod, _pingerJob);
}

void CI_FlowTCP_U::_setupReceiverClosure()
{
    CI_FlowTiming_ const& t = CI_flowTiming_();
    _receiverClosure = schedule(&CI_FlowTCP_U::_receiver, t.receiverFirst, t.receiverPeriod, _receiverJob);
}

void CI_FlowTCP_U::completeNegotiation()
{
    if (sessionVersion() > 1 && _pingerClosure == nullptr)
        _setupPingerClosure();
    if ((sessionVersion() > 1 || _expectKeepAlives) && _receiverClosure == nullptr) {
        _dataSeen.store(0);
        _failureCount.store(0);
        _setupReceiverClosure();
    }
}

void CI_FlowTCP_U::recordLife(CI_AbsTime const& when)
{
    std::lock_guard<std::mutex> g(_timesLock);
    _keepaliveRecvTime = when;
}

void CI_FlowTCP_U::_pinger(FlowTCPClosure* closure, CI_TimedQueue*)
{
    if (closure->reportedFailure)
        return;
    if (closeRequested()) {
        closure->retire = 1;
        return;
    }
    if (_characteristics & NOWRITE)
        return;
    CI_AbsTime before;
    size_t sent = 0;
    dv_err_t err = dv_si_send(&sent, _socket, &KEEPALIVE_BYTE, 1, MSG_OOB | MSG_NOSIGNAL | MSG_DONTWAIT);
    if (err == EAGAIN || err == EWOULDBLOCK)
        return;  // the peer is slow to read, not gone: try at the next period
    if (err == 0) {
        std::lock_guard<std::mutex> g(_timesLock);
        _keepaliveSentTime = before;
    } else if (err == EPIPE || err == ECONNRESET) {
        // The peer has gone: its owner sees that at the next operation.
        forceClose(CI_ExError(err));
    } else {
        CI_ExError e(err);
        e.chain(CI_EFLOWKEEPALIVESEND);
        e.chain(CI_EFLOWID, asString());
        e.log(CI_Exception_::QUIET_Level);
        closure->reportedFailure = 1;
        forceClose(e);
    }
}

void CI_FlowTCP_U::_receiver(FlowTCPClosure* closure, CI_TimedQueue*)
{
    if (closeRequested()) {
        closure->retire = 1;
        return;
    }
    if (closure->reportedFailure || (_characteristics & NOREAD))
        return;
    dv_err_t err = recv_oob(_socket, &_dataSeen);
    if (_dataSeen.exchange(0)) {
        _failureCount.store(0);
        recordLife(CI_AbsTime());
        return;
    }
    dv_bool_t alive = (err != 0 && err != EINVAL) || (err == EINVAL && dataWaiting(_socket));
    if (alive) {
        _failureCount.store(0);
        recordLife(CI_AbsTime());
        return;
    }
    if (_failureCount.fetch_add(1) + 1 >= CI_flowTiming_().missLimit) {
        CI_ExError e(CI_EFLOWKEEPALIVERECV);
        e.chain(CI_EFLOWID, asString());
        e.log(CI_Exception_::QUIET_Level);
        closure->reportedFailure = 1;
        forceClose(e);
    }
}

void CI_FlowTCP_U::doClose()
{
    FlowTCPClosure* closures[2] = {_pingerClosure, _receiverClosure};
    if (closures[0] != nullptr || closures[1] != nullptr) {
        CI_Locked_ q(static_cast<CI_Mutex const&>(*_queue));
        for (FlowTCPClosure* c : closures)
            if (c != nullptr) {
                CI_Locked_ g(static_cast<CI_Mutex const&>(*c));
                c->objectExists = 0;
            }
        _pingerJob = nullptr;
        _receiverJob = nullptr;
    }
    _pingerClosure = nullptr;
    _receiverClosure = nullptr;
    for (FlowTCPClosure* c : closures)
        if (c != nullptr)
            c->detach();
    CI_FlowSocket_U::doClose();
    setBits(NOREAD | NOWRITE);
}

CI_String CI_FlowTCP_U::info(CI_String const& indent) const
{
    CI_String out = _host;
    out += ":";
    out += CI_fmt(_port);
    if (isAcceptor())
        out += "*";
    CI_AbsTime sent, recv;
    {
        std::lock_guard<std::mutex> g(_timesLock);
        sent = _keepaliveSentTime;
        recv = _keepaliveRecvTime;
    }
    out += " KS ";
    out += _pingerClosure != nullptr ? sent.asString(0, nullptr) : CI_String("N/A");
    out += ", KR ";
    if (_receiverClosure != nullptr) {
        out += recv.asString(0, nullptr);
        out += " F:";
        out += CI_fmt(_failureCount.load());
    } else {
        out += "N/A";
    }
    out += "\n";
    out += indent;
    out += CI_FlowSocket_U::info(indent);
    return out;
}
