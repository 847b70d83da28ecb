// Start-up internals: the component sequence, open to tests.
#ifndef SI_INIT_INTERNAL_H
#define SI_INIT_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

typedef struct si_init_step {
    const char *name;
    dv_err_t (*init)(void);
} si_init_step_t;

// The components in start-up order.
extern const si_init_step_t si_init_steps[];
extern const unsigned si_init_step_count;

// Runs steps in order; 0, or 1 at the first that returns non-zero (the rest
// do not run).
dv_err_t si_init_run_steps(const si_init_step_t *steps, unsigned count);

// Start-up work before the components: core-file limit, preload variables.
void si_init_raise_core_limit(void);
void si_init_clear_preload(void);

// Detects the operating-system version for dv_si_osversion; run by the misc
// system component, which ignores the result.
dv_err_t si_osversion_init(void);

DV_EXTERN_C_END

#endif
