// Fallback for the identifier component's start-up until that component is
// built into the library; the real definition overrides it.
#include "dv_si_types.h"

extern "C" __attribute__((weak)) dv_err_t dv_si_uuid_component_init(void)
{
    return 0;
}
