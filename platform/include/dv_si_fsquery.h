/*
 * File-system, path and operating-system queries: thin wrappers that return
 * error numbers (is a path a directory, a file's device, size and time, a
 * file's inode and device, the canonical path, the program's own path, the
 * mount point holding a file) and the operating system's release as one
 * number, detected once at start-up.
 *
 * Ownership: every buffer is the caller's. Thread-safety: no shared state
 * except the detected version code, written at start-up and only read after.
 */
#ifndef DV_SI_FSQUERY_H
#define DV_SI_FSQUERY_H

#include <stddef.h>
#include <sys/types.h>
#include <time.h>

#include "dv_si_types.h"

/* Longest canonical path handled. */
#define SI_REALPATH_MAX 4096

DV_EXTERN_C_BEGIN

typedef struct si_fstat_s {
    dev_t st_dev;
    time_t st_mtim; /* last modification, seconds */
    size_t st_size;
} si_fstat_t;

/* Identifies a file uniquely on this machine. */
typedef struct si_cryptodata_s {
    ino_t st_ino;
    dev_t st_dev;
} si_cryptodata_t;

/* 0 for a directory, ENOTDIR for another file, the errno of stat, 22 for null. */
dv_err_t dv_si_isdir(const char *path);
/* 0, the errno of stat, 22 for a null argument. */
dv_err_t si_fstat(const char *path, si_fstat_t *filestat);
dv_err_t dv_si_getcryptodata_(const char *path, si_cryptodata_t *filestat);

/* Canonical form of path into realPath (realPathLen bytes with the NUL).
 * 0; MISC_ETRUNCATED when cut; the errno of realpath; 22 for null
 * arguments, a zero length or a path of SI_REALPATH_MAX characters or more. */
dv_err_t dv_si_getrealpath(const char *path, size_t realPathLen, char *realPath);
/* Canonical path of the running program: 0, MISC_ETRUNCATED, an errno, 22. */
dv_err_t dv_si_getprocesspath(char *pathBuf, size_t len);
/* Mount point of the file system holding filespec: 0; 7 (E2BIG) when it
 * was cut to buflen - 1 characters; -1 when none is found; 22 for a null
 * buffer or a zero length. */
dv_err_t dv_si_getfs(const char *filespec, char *buffer, size_t buflen);

/* Operating system and release detected at start-up, as a code of the
 * layer's table (e.g. 206180000 for Linux 2.6.18); 0 when nothing matched. */
int dv_si_osversion(void);

DV_EXTERN_C_END

#endif /* DV_SI_FSQUERY_H */
