/*
 * File-name parsing and path search.
 *
 * A file specification has six fields:
 *   scheme     up to and including the first ":"           "mnt:"
 *   host       "//" and a name, when another "/" follows   "//box"
 *   directory  up to and including the last "/"            "/a/"
 *   file name  what the other fields leave                 "b"
 *   type       the last "." of the name and what follows   ".c"
 *   subtype    ".bak", "." and digits, or ".~" digits "~"  ".bak"
 * dv_si_fparse completes a primary specification field by field from a
 * default, a related specification and the current directory, and resolves
 * "../" and "./" in the text. dv_si_pathparse searches a ":"-separated list
 * of directories for a file with the requested access.
 *
 * All functions are reentrant; results go to the caller's buffer.
 */
#ifndef DV_SI_FPARSE_H
#define DV_SI_FPARSE_H

#include <stddef.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

/* Longest specification text. */
#define DV_FP_MAXLEN 4096

/* The field dv_si_fparse returns. */
typedef enum dv_fparse_fld {
    DV_FP_SCHEME = 1,
    DV_FP_HOST = 2,
    DV_FP_DIRECTORY = 3,
    DV_FP_FILENAME = 4,
    DV_FP_TYPE = 5,
    DV_FP_SUBTYPE = 6,
    DV_FP_ALL = 7,
    DV_FP_FILESPEC = 8,     /* from the directory on */
    DV_FP_FILETYPESUB = 9   /* from the file name on */
} dv_fparse_fld_t;

/* Option bits of dv_si_fparse (the first three also of dv_si_pathparse):
 * refuse "../" in the primary, default or related specification, and leave
 * the current directory out. */
#define DV_FP_NOESCAPE_PRIMARY 0x10
#define DV_FP_NOESCAPE_DEFAULT 0x20
#define DV_FP_NOESCAPE_RELATED 0x40
#define DV_FP_NOCWD            0x80

/* Rights of dv_si_pathparse and dv_si_can_access. */
#define DV_PP_READ    0x01
#define DV_PP_WRITE   0x02
#define DV_PP_CREATE  0x04
#define DV_PP_EXECUTE 0x08

/* Compiles the subtype pattern; EINVAL when it does not compile. Run by the
 * layer's start-up; later calls do nothing. */
dv_err_t dv_si_pathparse_init(void);

/* Completes primary from deflt, related and the current directory and copies
 * the requested field into buffer (cleared first). Null or empty
 * specifications are skipped. slashcvt has no effect on this platform.
 * E2BIG when a specification or the result (with its terminator) does not
 * fit; EINVAL when a refused "../" is present. */
dv_err_t dv_si_fparse(const char *primary, const char *deflt, const char *related,
                      int option, dv_fparse_fld_t field,
                      char *buffer, size_t bufsize, dv_bool_t slashcvt);

/* Finds filename in the directories of dirlist (":"-separated; "$NAME" takes
 * the list from the environment variable NAME), each completed with related,
 * and returns in buffer the first one accessible with the rights in options
 * (DV_PP_*, plus the DV_FP_NOESCAPE_* bits). Without a list the file name
 * alone is completed. ENOENT (buffer cleared) when none qualifies; EINVAL
 * for bufsize 0, options from 128 up or an unset variable. */
dv_err_t dv_si_pathparse(const char *filename, const char *dirlist,
                         const char *related, int options,
                         char *buffer, size_t bufsize);

/* With create: a missing file whose directory is writable, or an existing
 * one when rights hold DV_PP_WRITE. Otherwise whether the file allows the
 * requested rights, or exists when there are none. */
dv_bool_t dv_si_can_access(const char *path, int rights, dv_bool_t create);

DV_EXTERN_C_END

#endif /* DV_SI_FPARSE_H */
