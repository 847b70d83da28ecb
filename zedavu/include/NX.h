// NX: printable names of address families and socket types, and the
// interface address chosen by the standard server options.
#ifndef NX_H
#define NX_H

#include "CI_String.h"
#include "NX_SockAddr.h"
#include "dv_si_net.h"

struct NX {
    static CI_String getSockTypeName(int type);
    static CI_String getFamilyName(int family);
    // The chosen interface (0.0.0.0 when none) with port, in host order.
    static NX_SockAddr getIfAddr(si_port_t port);
};

#endif
