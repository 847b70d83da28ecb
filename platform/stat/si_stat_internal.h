// System statistics: the private state behind a context and the seam that
// lets tests read canned proc trees and mount tables.
#ifndef SI_STAT_INTERNAL_H
#define SI_STAT_INTERNAL_H

#include <dirent.h>
#include <stddef.h>
#include <stdio.h>

#include "dv_si_stat.h"

DV_EXTERN_C_BEGIN

// Where the readers look: procRoot replaces "/proc", mountTable replaces
// "/etc/mtab"; null restores the default. 0, or ENAMETOOLONG.
dv_err_t si_stat_set_sources(const char *procRoot, const char *mountTable);

DV_EXTERN_C_END

#ifdef __cplusplus

struct si_stat_cpu {
    si_uint64_t number;
    si_uint64_t user;
    si_uint64_t nice;
    si_uint64_t system;
    si_uint64_t idle;
};

// A growable text buffer; returned records point into these.
struct si_stat_text {
    char *data;
    size_t size;
};

// calloc'ed by dv_si_stat_init: every member starts zero/null.
struct si_stat_private {
    FILE *mounts;          // mount-table stream of the file-system walk
    DIR *procdir;          // proc directory of the process walk
    si_stat_cpu *cpus;     // processors read by the last _first
    size_t ncpu;
    size_t cpuindex;
    si_stat_text cmdline;  // whole command line of the current process
    si_stat_text command;  // its command
    si_stat_text line;     // line reader and mount-entry buffer
    si_stat_text mntpoint;
    si_stat_text devname;
};

// Path of rel under the proc root into buf; false when it does not fit.
bool si_stat_proc_path(char *buf, size_t size, const char *rel);
// The mount table's path into buf; false when it does not fit.
bool si_stat_mount_table(char *buf, size_t size);
// Copies n bytes of src and a NUL into t, growing it; false when out of memory.
bool si_stat_text_set(si_stat_text *t, const char *src, size_t n);
// Makes room for at least size bytes; false when out of memory.
bool si_stat_text_reserve(si_stat_text *t, size_t size);
// The private state of a live context, or null for a bad magic.
si_stat_private *si_stat_priv(si_stat_t *ctx);
// Number of "cpu<digit>" lines of the proc stat file; 0 when unreadable.
size_t si_stat_count_cpus(void);

#endif

#endif
