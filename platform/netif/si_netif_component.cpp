// Start-up of the network-interface statistics component.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_init.h"

extern "C" dv_err_t dv_si_netif_component_init(void)
{
    return 0;
}
