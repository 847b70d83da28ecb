// Start-up of the crypto component.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_crypto.h"
#include "dv_si_error.h"
#include "dv_si_init.h"

extern "C" dv_err_t dv_si_crypto_component_init(void)
{
    (void)_dv_CRPT_error_table_init();
    // The algorithms are fetched on first use: nothing more to set up.
    return 0;
}
