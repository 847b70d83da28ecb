// Start-up of the random-data component.
#include "dv_si_random.h"

extern "C" dv_err_t dv_si_random_component_init(void)
{
    return dv_si_random_sys_component_init();
}
