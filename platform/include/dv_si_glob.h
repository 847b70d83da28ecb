/*
 * Directory globbing: the names in one directory that match a wildcard
 * pattern (dv_si_wildcard.h), in the directory's own order, unsorted;
 * subdirectories are not entered and names beginning with "." (including
 * "." and "..") take part like any other.
 *
 * The iterator belongs to the caller and is used by one thread. Every name
 * handed out is a copy allocated with malloc that the caller frees. After a
 * failure inside open or next the iterator has been released and must be
 * constructed again before it is used.
 */
#ifndef DV_SI_GLOB_H
#define DV_SI_GLOB_H

#include <dirent.h>

#include "dv_si_types.h"
#include "dv_si_wildcard.h"

DV_EXTERN_C_BEGIN

typedef struct dv_glob {
    DIR *dirp;               /* open directory stream, or null */
    dv_wildcard_t *w;        /* compiled pattern, owned by the iterator */
    struct dirent *RD_d;     /* entry last read */
    struct dirent *RD_dbuf;  /* entry buffer, owned by the iterator */
} dv_glob_t;

/* Clears the iterator and compiles the pattern into it; EINVAL for a null
 * iterator or a pattern that is null or does not compile. */
dv_err_t dv_si_fileio_glob_construct(dv_glob_t *g, const char *pattern);
/* Opens the directory and delivers the first matching name (null and ENOENT
 * when there is none). A directory that cannot be opened releases the
 * iterator and gives EINVAL. */
dv_err_t dv_si_fileio_glob_open(dv_glob_t *g, const char *directory, char **name);
/* Delivers the next matching name; ENOENT at the end of the directory. */
dv_err_t dv_si_fileio_glob_next(dv_glob_t *g, char **name);
/* Frees the pattern and the buffer and closes the directory; EINVAL for null. */
dv_err_t dv_si_fileio_glob_destruct(dv_glob_t *g);

/* Stores up to *count matching names of the directory in names and sets
 * *count to the number stored (0 and success when none matched). On an error
 * other than the end of the directory nothing is stored and *count is 0.
 * EINVAL for null arguments, *count <= 0 or a directory that cannot be
 * opened. */
dv_err_t dv_si_fileio_glob(const char *directory, const char *pattern,
                           char **names, int *count);

/* Start-up of the file component; nothing to set up on this platform. */
dv_err_t dv_si_fileio_component_init(void);

DV_EXTERN_C_END

#endif /* DV_SI_GLOB_H */
