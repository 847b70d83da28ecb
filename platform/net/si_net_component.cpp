// Start-up of the network component: the DNS table, the socket state and
// the identifier component.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_net.h"
#include "net/si_net_internal.h"

extern "C" dv_err_t dv_si_uuid_component_init(void);

extern "C" {

dv_bool_t ipv6_supported = 0;

dv_err_t dv_si_net_sys_component_init(void)
{
    dv_err_t err = si_socket_tree_init();
    if (err != 0)
        return err;
    ipv6_supported = 1;
    return 0;
}

dv_err_t dv_si_net_component_init(void)
{
    (void)_dv_DNS_error_table_init();
    dv_err_t err = si_socket_pair_init();
    if (err != 0)
        return err;
    dv_err_t sys = dv_si_net_sys_component_init();
    dv_err_t uuid = dv_si_uuid_component_init();
    return (sys != 0 || uuid != 0) ? 1 : 0;
}

}  // extern "C"
