// Start-up of the bignum component; the component itself comes later.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_init.h"

extern "C" dv_err_t dv_si_bignum_component_init(void)
{
    (void)_dv_BNUM_error_table_init();
    return 0;
}
