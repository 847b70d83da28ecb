// CI_NetifInterface_U: tables of the host's network interfaces (keyed by
// name) and of its connected sockets (keyed by their two endpoints), for the
// whole host or one process, from the platform's enumerations, retried on
// transient errors.
//
// The masks of the last calls (NetifDataFlags) tell which fields the
// platform supplies. Platform errors are counted and returned, never thrown;
// exceptions come only from the tables and from allocation.
//
// It owns its platform context. One thread at a time per object; the
// platform serialises enumerations across the process.
#ifndef CI_NETIFINTERFACE_U_H
#define CI_NETIFINTERFACE_U_H

#include "CI_NetifStat.h"
#include "dv_si_netif.h"

// Masks by index: 0 interface, 1 input, 2 output of the last interface
// walk; 3 sockets of the last getSockets; 4 of the last getPIDSockets.
struct CI_NetifData {
    si_uint32_t val[5];
};

class CI_NetifInterface_U {
public:
    CI_NetifInterface_U();
    CI_NetifInterface_U(CI_NetifInterface_U const&) = delete;
    CI_NetifInterface_U& operator=(CI_NetifInterface_U const&) = delete;
    virtual ~CI_NetifInterface_U();

    // Fills the table, repeating a walk that met errors up to retries times;
    // the error count of the last walk.
    virtual int getInterfaces(CI_InterfaceTable& table, int retries);
    // The host's connected sockets (both ports non-zero, neither address
    // "*"); the error count, or ENOMEM when no buffer could be had.
    virtual int getSockets(CI_SocketTable& table, int retries);
    // The same for one running process; 1 (table unchanged) when it is not.
    virtual int getPIDSockets(CI_SocketTable& table, si_uint64_t pid, int retries);
    // Counts a polling cycle; 0.
    virtual dv_err_t freshPoll();

    CI_NetifData const& NetifDataFlags() const { return cap; }
    si_uint64_t pollCount() const { return pollnum; }

private:
    int readSockets(CI_SocketTable& table, si_uint64_t pid, bool onePid, int retries);

    CI_NetifData cap;
    si_netif_context_t ctx;
    si_uint64_t pollnum;
};

#endif
