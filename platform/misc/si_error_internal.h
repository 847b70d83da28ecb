// Error-registry internals shared between the registry and its tables.
#ifndef SI_ERROR_INTERNAL_H
#define SI_ERROR_INTERNAL_H

#include "dv_si_error.h"

DV_EXTERN_C_BEGIN

// One name of the name map: a system name, or a named entry of a table.
typedef struct si_error_pair {
    const char *name;
    dv_err_t number;
    dv_err_flags_t flags;
} si_error_pair;

// Names of the system's own numbers (texts come from strerror). Their flags
// are filled in when the error component starts.
extern si_error_pair si_error_system_names[];
extern const unsigned si_error_system_name_count;

DV_EXTERN_C_END

#endif
