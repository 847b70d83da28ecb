// CI_FlowPipe_U: flows over the platform's named pipes.
#include "CI_FlowPipe_U.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CI_Exception.h"
#include "CI_Time.h"
#include "CI_fmt.h"
#include "net/CI_FlowTiming.h"

namespace {

int const PIPE_BACKLOG = 5;

void resetPipe(si_pipe_conn_t& p)
{
    std::memset(&p, 0, sizeof p);
    p.socket = -1;
    p.readHandle = -1;
    p.writeHandle = -1;
    p.initializedToAccept = 0;
}

// A file left at the pipe's path may be replaced only when it is a socket
// of this process's user.
dv_err_t checkStale(char const* path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISSOCK(st.st_mode))
        return EEXIST;
    if (st.st_uid != geteuid())
        return EPERM;
    return 0;
}

}  // namespace

CI_FlowPipe_U::CI_FlowPipe_U(CI_String const& pipeName, int acceptor)
    : CI_FlowPhysical_U(), _pipeName(pipeName), _pipe(), _pipeInitialized(0)
{
    resetPipe(_pipe);
    if (acceptor)
        setBits(ACCEPTOR);
}

CI_FlowPipe_U::CI_FlowPipe_U(CI_FlowPipe_U const& other)
    : CI_FlowPhysical_U(other), _pipeName(other._pipeName), _pipe(), _pipeInitialized(0)
{
    resetPipe(_pipe);
    setBits(NOREAD | NOWRITE);
}

CI_FlowPipe_U::~CI_FlowPipe_U()
{
    close();
}

CI_Flow_U* CI_FlowPipe_U::clone() const
{
    return new CI_FlowPipe_U(*this);
}

CI_String CI_FlowPipe_U::className() const
{
    return CI_String("CI_FlowPipe_U");
}

CI_String CI_FlowPipe_U::info(CI_String const&) const
{
    CI_String out = _pipeName;
    if (isAcceptor())
        out += "*";
    return out;
}

void CI_FlowPipe_U::doOpen()
{
    CI_String name(_pipeName.data(), _pipeName.length());
    dv_err_t err = dv_si_pipe_init(&_pipe, name.data(), 0);
    CI_String path;
    if (err == 0) {
        _pipeInitialized = 1;
        if (isAcceptor()) {
            err = checkStale(_pipe.address.pipeAddr.sun_path);
            if (err != 0)
                path = _pipe.address.pipeAddr.sun_path;
            else
                err = dv_si_pipe_listen(&_pipe, PIPE_BACKLOG);
        } else {
            err = dv_si_pipe_connect(&_pipe, nullptr);
        }
    }
    if (err != 0) {
        CI_ExError e(__LINE__, CI_String(__FILE__), err);
        if (!path.isNull())
            e.chain(CI_EGENERIC, path);
        raise(e, "doOpen");
    }
    clearBits(NOREAD | NOWRITE);
}

void CI_FlowPipe_U::doClose()
{
    if (_pipeInitialized) {
        checkErr(dv_si_pipe_destroy(&_pipe));
        _pipeInitialized = 0;
    }
}

CI_FlowPhysical_U* CI_FlowPipe_U::awaitConnection() const
{
    CI_AbsTime deadmanTime = _deadman->asAbsTime();
    isOpen("awaitConnection", __LINE__, __FILE__);
    if (!isAcceptor())
        raiseNotSupported("awaitConnection", __LINE__, __FILE__);
    CI_RelTime const checkTime(CI_flowTiming_().checkTime);
    si_pipe_conn_t conn;
    for (;;) {
        resetPipe(conn);
        // Waits in slices, so that a close request is seen.
        CI_RelTime left = deadmanTime.asRelTime();
        if (left > checkTime)
            left = checkTime;
        si_timespec_t slice = left;
        dv_err_t err = dv_si_pipe_accept(&conn, const_cast<si_pipe_conn_t*>(&_pipe), &slice);
        isOpen("awaitConnection", __LINE__, __FILE__);
        if (err == ETIME) {
            if (CI_AbsTime() >= deadmanTime) {
                CI_ExErrorCI_EDEADMAN e(__LINE__, CI_String(__FILE__));
                raise(e, "awaitConnection");
            }
            continue;
        }
        if (err != 0) {
            CI_ExError e(__LINE__, CI_String(__FILE__), err);
            raise(e, "awaitConnection");
        }
        struct ucred cred;
        socklen_t len = sizeof cred;
        if (getsockopt(conn.socket, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid())
            break;
        CI_String text("Connection on pipe ");
        text += _pipeName;
        text += " from a process of user ";
        text += CI_fmt(static_cast<unsigned long>(cred.uid));
        text += " refused";
        CI_ExWarning w(__LINE__, CI_String(__FILE__), EACCES);
        w.chain(CI_EGENERIC, text);
        w.log(CI_Exception_::QUIET_Level);
        (void)dv_si_pipe_destroy(&conn);
    }
    CI_FlowPipe_U* result = static_cast<CI_FlowPipe_U*>(clone());
    result->_pipe = conn;
    result->clearBits(ACCEPTOR | NOREAD | NOWRITE);
    result->_isOpen = 1;
    result->_pipeInitialized = 1;
    return result;
}

size_t CI_FlowPipe_U::read(char* buffer, size_t count)
{
    isOpen("read", __LINE__, __FILE__);
    if ((_characteristics & NOREAD) || count == 0)
        raiseNotSupported("read", __LINE__, __FILE__);
    if (!selectRead(_pipe.readHandle, *_deadman)) {
        CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
        raise(e, "read");
    }
    size_t got = 0;
    dv_err_t err = dv_si_pipe_recv(&got, &_pipe, buffer, count, 0);
    if (err == ECONNRESET)
        got = 0;
    else if (err != 0) {
        CI_ExError e(__LINE__, CI_String(__FILE__), err);
        raise(e, "read");
    }
    if (got == 0) {
        close();
        CI_ExErrorCI_EFLOWCLOSED e(__LINE__, CI_String(__FILE__));
        raise(e, "read");
    }
    return got;
}

void CI_FlowPipe_U::write(char const* bytes, size_t count)
{
    CI_AbsTime deadmanTime = _deadman->asAbsTime();
    isOpen("write", __LINE__, __FILE__);
    if (_characteristics & NOWRITE)
        raiseNotSupported("write", __LINE__, __FILE__);
    while (count > 0) {
        if (!selectWrite(_pipe.writeHandle, deadmanTime)) {
            CI_ExErrorCI_EDEADMAN e(__LINE__, CI_String(__FILE__));
            raise(e, "write");
        }
        // On the pipe's socket itself: the wait above bounds the send.
        size_t sent = sendNow(_pipe.writeHandle, bytes, count, "write");
        bytes += sent;
        count -= sent;
    }
}

dv_bool_t CI_FlowPipe_U::readableNow(CI_Time const& limit) const
{
    if (_characteristics & NOREAD)
        raiseNotSupported("readableNow", __LINE__, __FILE__);
    return selectRead(_pipe.readHandle, limit);
}
