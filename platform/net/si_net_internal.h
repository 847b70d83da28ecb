// Internal to the network component: start-up of the socket state.
#ifndef SI_NET_INTERNAL_H
#define SI_NET_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// The socket tree's mutex (tracked).
dv_err_t si_socket_tree_init(void);
// The mutex that serialises dv_si_socket_to_me.
dv_err_t si_socket_pair_init(void);

DV_EXTERN_C_END

#endif
