// File-system and OS queries: the seams the tests use.
#ifndef SI_FSQUERY_INTERNAL_H
#define SI_FSQUERY_INTERNAL_H

#include <sys/utsname.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Mount table read by dv_si_getfs; null restores "/proc/mounts". 0 or ENOMEM.
dv_err_t si_fsquery_set_mount_table(const char *path);

// Code of the first table entry (the site entry from DV_ADDITIONAL_OS_VERSION1
// to 4 last) that matches u; 0 when none does. Reads the environment now.
int si_osversion_code_for(const struct utsname *u);

DV_EXTERN_C_END

#endif
