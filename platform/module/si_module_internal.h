// Module-loader internals shared by the name translation and the loader.
#ifndef SI_MODULE_INTERNAL_H
#define SI_MODULE_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// base + ".po" into *name (malloc'ed); the same checks as the library names.
dv_err_t si_program_name(const char *base, char **name);
// Turns the loader's text after a failed load into an error number: the
// number after "errno=" when there is a positive one, else SI_ELOADERR with
// the text (its "fatal: " or "ld.so.1: " prefix dropped) copied to *etextp,
// or logged when etextp is null or the copy fails.
dv_err_t si_module_loader_error(const char *text, char **etextp);

DV_EXTERN_C_END

#endif
