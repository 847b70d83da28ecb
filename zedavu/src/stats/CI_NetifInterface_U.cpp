// CI_NetifInterface_U: interface and socket tables over the platform's
// enumerations.
#include "CI_NetifInterface_U.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dv_si_stat.h"

namespace {

enum { ifMask, inMask, outMask, socketMask, pidSocketMask };

// Room per socket-table attempt: attempt k offers k times this.
constexpr si_uint64_t hostSocketRoom = 8192;
constexpr si_uint64_t pidSocketRoom = 128;

struct FreeDeleter {
    void operator()(si_socket_t* p) const { free(p); }
};
typedef std::unique_ptr<si_socket_t, FreeDeleter> SocketBuffer;

// A statistics context for one call, released on every return.
class TempStat {
public:
    TempStat() : _ctx(), _ok(dv_si_stat_init(&_ctx) == 0) {}
    TempStat(TempStat const&) = delete;
    TempStat& operator=(TempStat const&) = delete;
    ~TempStat()
    {
        if (_ok)
            dv_si_stat_destroy(&_ctx);
    }
    bool ok() const { return _ok; }
    si_stat_t* get() { return &_ctx; }

private:
    si_stat_t _ctx;
    bool _ok;
};

// Whether the process exists and is neither stopped nor terminated.
bool processRunning(si_uint64_t pid)
{
    TempStat st;
    if (!st.ok())
        return false;
    si_stat_cycle(st.get());
    si_process_stat_t rec;
    std::memset(&rec, 0, sizeof rec);
    si_uint32_t mask = 0;
    dv_err_t r = dv_si_get_process_stats_first(st.get(), &rec, &mask);
    while (r == 0 || r == ESRCH) {
        if (r == 0 && (mask & SI_PROC_PID) != 0 && rec.pid == pid)
            return (mask & SI_PROC_STATUS) != 0 && rec.status != DV_PROC_STOPPED &&
                   rec.status != DV_PROC_TERMINATED;
        std::memset(&rec, 0, sizeof rec);
        mask = 0;
        r = dv_si_get_process_stats_next(st.get(), &rec, &mask);
    }
    return false;
}

}  // namespace

CI_NetifInterface_U::CI_NetifInterface_U() : cap(), ctx(), pollnum(0)
{
    dv_si_netif_init(&ctx);
}

CI_NetifInterface_U::~CI_NetifInterface_U()
{
    dv_si_netif_destroy(&ctx);
}

dv_err_t CI_NetifInterface_U::freshPoll()
{
    ++pollnum;
    return 0;
}

int CI_NetifInterface_U::getInterfaces(CI_InterfaceTable& table, int retries)
{
    for (;;) {
        int errors = 0;
        si_netif_t rec;
        std::memset(&rec, 0, sizeof rec);
        si_uint32_t im = 0, inm = 0, outm = 0;
        dv_err_t r = dv_si_get_ifstats_first(&ctx, &rec, &im, &inm, &outm);
        cap.val[ifMask] = im;
        cap.val[inMask] = inm;
        cap.val[outMask] = outm;
        while (r == 0 || r == ESRCH || r == EAGAIN) {
            if (r != 0) {
                ++errors;
            } else {
                CI_InterfaceStat* s = new CI_InterfaceStat(rec, im, inm, outm);
                CI_String key = s->name;
                table.store(key, s);
            }
            std::memset(&rec, 0, sizeof rec);
            im = inm = outm = 0;
            r = dv_si_get_ifstats_next(&ctx, &rec, &im, &inm, &outm);
            cap.val[ifMask] |= im;
            cap.val[inMask] |= inm;
            cap.val[outMask] |= outm;
        }
        if (r != ENOENT)
            ++errors;
        if (errors == 0 || retries <= 0)
            return errors;
        --retries;
    }
}

int CI_NetifInterface_U::getSockets(CI_SocketTable& table, int retries)
{
    return readSockets(table, 0, false, retries);
}

int CI_NetifInterface_U::getPIDSockets(CI_SocketTable& table, si_uint64_t pid, int retries)
{
    if (!processRunning(pid))
        return 1;
    return readSockets(table, pid, true, retries);
}

int CI_NetifInterface_U::readSockets(CI_SocketTable& table, si_uint64_t pid, bool onePid,
                                     int retries)
{
    si_uint64_t const step = onePid ? pidSocketRoom : hostSocketRoom;
    SocketBuffer buf;
    si_uint64_t count = 0;
    int errors = 0;
    for (si_uint64_t k = 1;; ++k) {
        si_uint64_t room = k * step;
        buf.reset();
        // One record more than offered, so a full table shows.
        buf.reset(static_cast<si_socket_t*>(calloc(room + 1, sizeof(si_socket_t))));
        if (!buf)
            return ENOMEM;
        count = room;
        dv_err_t r = onePid ? dv_si_get_pid_sockets(&ctx, pid, &count, buf.get())
                            : dv_si_get_sockets(&ctx, &count, buf.get());
        if (r == 0) {
            errors = 0;
            // The table may have been cut: read it again with more room.
            if (count == room)
                continue;
            break;
        }
        errors = 1;
        if (retries <= 0)
            return errors;
        --retries;
    }

    si_uint32_t& mask = cap.val[onePid ? pidSocketMask : socketMask];
    mask = 0;
    si_socket_t const* s = count != 0 ? buf.get() : nullptr;
    for (si_uint64_t i = 0; s != nullptr && i < count; ++i, s = s->next) {
        std::unique_ptr<CI_SocketStat> st(new CI_SocketStat(*s));
        // Listeners and unconnected sockets are not listed.
        if (st->local_port == 0 || st->remote_port == 0 || st->local_address == "*" ||
            st->remote_address == "*")
            continue;
        CI_String key = st->key();
        mask |= s->socket_flags;
        table.store(key, st.release());
    }
    return errors;
}
