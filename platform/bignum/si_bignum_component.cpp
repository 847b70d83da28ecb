// Start-up of the big-number component.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_bignum.h"
#include "dv_si_error.h"
#include "dv_si_init.h"

extern "C" dv_err_t dv_si_bignum_component_init(void)
{
    (void)_dv_BNUM_error_table_init();
    // Big numbers keep no process state: nothing more to set up.
    return 0;
}
