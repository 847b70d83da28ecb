// Start-up of the system-statistics component.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_init.h"

extern "C" dv_err_t dv_si_stat_component_init(void)
{
    return 0;
}
