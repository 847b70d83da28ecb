/*
 * Loading shared libraries and program modules by base name.
 *
 * Callers never give a path or an extension: the library x is the file
 * "libx.so", the program module x is the file "x.po" exporting si_main; both
 * are found through the dynamic loader's search path. Loader failures become
 * RTLD error numbers (dv_si_error.h); the loader's text is handed back or
 * logged.
 *
 * Ownership: translated names and loader texts are malloc'ed and belong to
 * the caller (free them). Handles stay valid until dv_si_library_unload.
 * Thread-safety: no state of its own; the system loader serialises loads.
 */
#ifndef DV_SI_MODULE_H
#define DV_SI_MODULE_H

#include "dv_si_types.h"

#define DV_SI_LIBRARY_PREFIX "lib"
#define DV_SI_LIBRARY_SUFFIX ".so"
#define DV_SI_PROGRAM_SUFFIX ".po"
#define DV_SI_PROGRAM_ENTRY  "si_main"

DV_EXTERN_C_BEGIN

/* The system loader's handle of a loaded library. */
typedef void *dv_lhandle_t;
/* A list of loaded modules; this platform keeps none. */
typedef struct dv_module_list *dv_module_list_t;
/* A program module's si_main: takes a null-terminated argument vector, its
 * meaning agreed between caller and module. */
typedef void *(*si_program_entrypoint_t)(char **argv);

/* Registers the RTLD error table; 0. */
dv_err_t dv_si_module_component_init(void);

/* "lib" + base + ".so" into *name. EFAULT for null arguments, SI_EBADPATH for
 * a base with "/", SI_ENOEXTENSION for one containing ".so", ENOMEM. */
dv_err_t dv_si_base_to_library_name(const char *base, char **name);
/* The reverse: strips directories, requires the prefix "lib", drops the last
 * three characters. ENOSYS without the prefix, EINVAL when nothing would be
 * left, EFAULT for null arguments, ENOMEM. */
dv_err_t si_library_name_to_base(const char *filename, char **base);

/* Loads "lib" + base + ".so" (immediate binding, global symbols). *etextp
 * (when etextp is given) is set to null, or to the loader's text on
 * SI_ELOADERR; without etextp that text is logged at level 4. */
dv_err_t dv_si_library_nload(const char *base, char **etextp, dv_lhandle_t *handle);
/* As dv_si_library_nload; the library stays loaded for the process's life. */
dv_err_t dv_si_library_load(const char *base, char **etextp);
/* Loads base + ".po" and returns its si_main; SI_ENOTPROG (module unloaded
 * again) when it has none. */
dv_err_t dv_si_program_load(const char *base, char **etextp,
                            si_program_entrypoint_t *entry);

/* Address of a symbol of the library, or null. */
void *dv_si_lib_entry(dv_lhandle_t handle, const char *symbol);
/* The same; the module list is ignored. */
void *dv_si_lib_find_symbol(dv_lhandle_t handle, dv_module_list_t list,
                            const char *symbol);
/* 0 (also for a null handle), or SI_EUNLOADERR when the loader refuses. */
dv_err_t dv_si_library_unload(dv_lhandle_t handle);

/* EINVAL for a null pointer; otherwise 0 and *list set to null. */
dv_err_t dv_si_module_create_list(dv_module_list_t *list);
/* Nothing to free on this platform; 0. */
dv_err_t dv_si_module_destroy_list(dv_module_list_t list);

DV_EXTERN_C_END

#endif /* DV_SI_MODULE_H */
