// Fallback until the operating-system queries land: nothing detected, so
// the version code stays 0. The real definition overrides this one.
#include "main/si_init_internal.h"

extern "C" __attribute__((weak)) dv_err_t si_osversion_init(void)
{
    return 0;
}
