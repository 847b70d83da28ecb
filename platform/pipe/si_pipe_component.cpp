// Start-up of the named-pipe component.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_init.h"

extern "C" dv_err_t dv_si_pipe_component_init(void)
{
    // Registration failures are logged where they happen.
    (void)_dv_PIPE_error_table_init();
    return 0;
}
