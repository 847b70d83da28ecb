/*
 * Operating-system statistics: load, swap activity, memory and swap sizes,
 * processes, processors, mounted file systems and disk counters, read from
 * the proc file system and the mount table.
 *
 * Every reader fills a record and a validity mask; only the fields whose bits
 * are set were written, the others keep what the caller put there. The mask
 * is set to 0 before anything else. Iterations are first/next pairs over a
 * context: ENOENT ends them, ESRCH means "skip this entry and go on".
 *
 * Ownership: a context (si_stat_t) belongs to its creator, who releases it
 * with dv_si_stat_destroy. Texts in returned records point into the
 * context's buffers and stay valid until the next call on that context.
 * Thread-safety: a context is used by one thread at a time; separate
 * contexts are independent. The load, swap and miscellaneous readers keep no
 * state and may run on any thread (they ignore the context).
 */
#ifndef DV_SI_STAT_H
#define DV_SI_STAT_H

#include <stdint.h>

#include "dv_si_types.h"


/* magic of a live context and of a destroyed one. */
#define SI_STAT_MAGIC           0x6C637478u
#define SI_STAT_MAGIC_DESTROYED 0x4C435458u

/* Masks of the records this platform fills. */
#define SI_LOAD_STAT_FILLED 0x30u /* nprocs_total, loadavg */
#define SI_SWAP_STAT_FILLED 0x2cu /* count_swappedin, count_swappedout */
#define SI_PU_STAT_FILLED   0x5u  /* count, cpuid */
#define SI_DISK_STAT_FILLED 0x1030u /* read_ops, write_ops, integral_totalq_len */

/* si_misc_stat_t mask bits. */
#define SI_MISC_NCPU      0x1u
#define SI_MISC_NSWAPDEVS 0x2u
#define SI_MISC_PHYSPAGES 0x4u
#define SI_MISC_PAGESIZE  0x8u
#define SI_MISC_AVAILRMEM 0x10u
#define SI_MISC_FREEMEM   0x20u
#define SI_MISC_SWAPTOTAL 0x40u
#define SI_MISC_SWAPAVAIL 0x80u
#define SI_MISC_SWAPFREE  0x100u
#define SI_MISC_SWAPRESV  0x200u

/* si_process_stat_t mask bits. */
#define SI_PROC_CMD          0x1u
#define SI_PROC_ARGS         0x2u
#define SI_PROC_STATUS       0x4u
#define SI_PROC_PID          0x8u
#define SI_PROC_PPID         0x10u
#define SI_PROC_PGID         0x20u
#define SI_PROC_UID          0x40u
#define SI_PROC_EUID         0x80u
#define SI_PROC_GID          0x100u
#define SI_PROC_EGID         0x200u
#define SI_PROC_VMSIZE       0x400u
#define SI_PROC_RESIDENTSIZE 0x800u
#define SI_PROC_CREATETIME   0x1000u
#define SI_PROC_OWNTIME      0x2000u
#define SI_PROC_GROUPTIME    0x4000u
#define SI_PROC_KERNELTIME   0x8000u
#define SI_PROC_USERTIME     0x10000u
#define SI_PROC_WALLTIME     0x20000u
#define SI_PROC_PCTCPU       0x40000u
#define SI_PROC_PCTMEM       0x80000u

/* si_filesys_stat_t mask bits. */
#define SI_FS_DEVNAME   0x1u
#define SI_FS_MNTPOINT  0x2u
#define SI_FS_DRVREF    0x4u
#define SI_FS_BSIZE     0x8u
#define SI_FS_BLOCKS    0x10u
#define SI_FS_BFREE     0x20u
#define SI_FS_BAVAIL    0x40u
#define SI_FS_FILES     0x80u
#define SI_FS_FFREE     0x100u
#define SI_FS_FAVAIL    0x200u
#define SI_FS_BYTES     0x400u
#define SI_FS_FREE      0x800u
#define SI_FS_AVAIL     0x1000u
#define SI_FS_OPTIONS   0x2000u
#define SI_FS_TYPE      0x4000u

/* Mount-option bits of f_options. */
#define SI_FSOPT_RO           0x1u
#define SI_FSOPT_RW           0x2u
#define SI_FSOPT_RQ           0x4u
#define SI_FSOPT_NOQUOTA      0x8u
#define SI_FSOPT_SUID         0x10u
#define SI_FSOPT_NOSUID       0x20u
#define SI_FSOPT_NOSUB        0x40u
#define SI_FSOPT_NOINTR       0x80u
#define SI_FSOPT_NOLOGGING    0x100u
#define SI_FSOPT_LARGEFILES   0x200u
#define SI_FSOPT_NOLARGEFILES 0x400u
#define SI_FSOPT_NOAUTO       0x800u
#define SI_FSOPT_NODEVS       0x1000u

/* si_disk_stat_t mask bits. */
#define SI_DISK_ACTIVE              0x1u
#define SI_DISK_BYTES_READ          0x2u
#define SI_DISK_BYTES_WRITTEN       0x4u
#define SI_DISK_BYTES_TRANSFERRED   0x8u
#define SI_DISK_READ_OPS            0x10u
#define SI_DISK_WRITE_OPS           0x20u
#define SI_DISK_TOTAL_OPS           0x40u
#define SI_DISK_READQ_LEN           0x80u
#define SI_DISK_WRITEQ_LEN          0x100u
#define SI_DISK_TOTALQ_LEN          0x200u
#define SI_DISK_INTEGRAL_READQ_LEN  0x400u
#define SI_DISK_INTEGRAL_WRITEQ_LEN 0x800u
#define SI_DISK_INTEGRAL_TOTALQ_LEN 0x1000u
#define SI_DISK_READQ_LAST_UPDATED  0x2000u
#define SI_DISK_WRITEQ_LAST_UPDATED 0x4000u
#define SI_DISK_TOTALQ_LAST_UPDATED 0x8000u

DV_EXTERN_C_BEGIN

typedef struct si_stat {
    void *sysdata;
    si_uint32_t magic;
} si_stat_t;

typedef struct si_load_stat_s {
    si_uint64_t nprocs_total;
    si_uint64_t nprocs[10];
    si_uint32_t pct_cpu;
    si_uint32_t pct_mem;
    si_uint32_t pct_vm;
    si_uint32_t pct_swap;
    si_uint32_t loadavg; /* ten times the one-minute load average */
} si_load_stat_t;

typedef struct si_swap_stat_s {
    si_uint64_t rate_swapin;
    si_uint64_t rate_swapout;
    si_uint64_t count_swappedin;  /* pages */
    si_uint64_t count_swappedout; /* pages */
    si_uint64_t swpque;
    si_uint64_t swpocc;
} si_swap_stat_t;

typedef struct si_misc_stat_s {
    si_uint64_t ncpu;
    si_uint32_t nswapdevs;
    si_uint64_t physpages;
    si_uint64_t pagesize;
    si_uint64_t availrmem; /* bytes */
    si_uint64_t freemem;   /* bytes */
    si_uint64_t swaptotal; /* bytes */
    si_uint64_t swapavail; /* bytes */
    si_uint64_t swapfree;  /* bytes */
    si_uint64_t swapresv;
} si_misc_stat_t;

typedef enum si_process_state_e {
    DV_PROC_UNKNOWN = 0,
    DV_PROC_OTHER = 1,
    DV_PROC_READY = 2,
    DV_PROC_RUNNING = 3,
    DV_PROC_BLOCKED = 4,
    DV_PROC_SUSPENDED_BLOCKED = 5,
    DV_PROC_SUSPENDED_READY = 6,
    DV_PROC_TERMINATED = 7,
    DV_PROC_STOPPED = 8,
    DV_PROC_GROWING = 9,
    DV_TOTAL_PROCESS_STATES = 10
} si_process_state_t;

typedef struct si_process_stat_s {
    const char *cmd;
    const char *args;
    si_process_state_t status;
    si_uint64_t pid;
    si_uint64_t ppid;
    si_uint64_t pgid;
    si_uint64_t uid;
    si_uint64_t euid;
    si_uint64_t gid;
    si_uint64_t egid;
    si_uint64_t vmsize;       /* bytes */
    si_uint64_t residentsize; /* bytes */
    si_uint64_t createtime;   /* clock ticks after boot */
    si_uint64_t owntime;      /* clock ticks */
    si_uint64_t grouptime;
    si_uint64_t kerneltime;
    si_uint64_t usertime;
    si_uint64_t walltime;     /* times() at the read */
    si_uint32_t pctcpu;
    si_uint32_t pctmem;
} si_process_stat_t;

typedef struct si_pu_stat_s {
    si_uint64_t count[5]; /* idle, user + nice, system, 0, 0 (ticks) */
    si_uint32_t time_pct[5];
    si_uint64_t cpuid;
} si_pu_stat_t;

typedef enum si_filesys_type_e {
    DV_FILESYS_TYPE_UFS = 0,
    DV_FILESYS_TYPE_NFS = 1,
    DV_FILESYS_TYPE_NFS3 = 2,
    DV_FILESYS_TYPE_PROC = 3,
    DV_FILESYS_TYPE_MNTFS = 4,
    DV_FILESYS_TYPE_FD = 5,
    DV_FILESYS_TYPE_EXT3 = 6,
    DV_FILESYS_TYPE_CACHEFS = 7,
    DV_FILESYS_TYPE_PCFS = 8,
    DV_FILESYS_TYPE_LOFS = 9,
    DV_FILESYS_TYPE_HSFS = 10,
    DV_FILESYS_TYPE_SWAP = 11,
    DV_FILESYS_TYPE_TMPFS = 12,
    DV_FILESYS_TYPE_AUTOFS = 13,
    DV_FILESYS_TYPE_CDFS = 14,
    DV_FILESYS_TYPE_VXFS = 15,
    DV_FILESYS_TYPE_DUMP = 16,
    DV_FILESYS_TYPE_DFS = 17,
    DV_FILESYS_TYPE_HFS = 18,
    DV_FILESYS_TYPE_RAM = 19,
    DV_FILESYS_TYPE_REMOTE = 20,
    DV_FILESYS_TYPE_REMOVABLE = 21,
    DV_FILESYS_TYPE_FIXED = 22,
    DV_FILESYS_TYPE_UNKNOWN = 23
} si_filesys_type_t;

typedef struct si_filesys_stat_s {
    const char *devname;
    const char *mntpoint;
    const char *drvref;
    si_uint64_t f_bsize;
    si_uint64_t f_blocks;
    si_uint64_t f_bfree;
    si_uint64_t f_bavail;
    si_uint64_t f_files;
    si_uint64_t f_ffree;
    si_uint64_t f_favail;
    si_uint64_t f_bytes;
    si_uint64_t f_free;
    si_uint64_t f_avail;
    si_uint32_t f_options;
    si_filesys_type_t f_type;
} si_filesys_stat_t;

typedef struct si_disk_stat_s {
    dv_bool_t active;
    si_uint64_t bytes_read;
    si_uint64_t bytes_written;
    si_uint64_t bytes_transferred;
    si_uint64_t read_ops;
    si_uint64_t write_ops;
    si_uint64_t total_ops;
    si_uint64_t readq_len;
    si_uint64_t writeq_len;
    si_uint64_t totalq_len;
    si_uint64_t integral_readq_len;
    si_uint64_t integral_writeq_len;
    si_uint64_t integral_totalq_len;
    si_uint64_t readq_last_updated;
    si_uint64_t writeq_last_updated;
    si_uint64_t totalq_last_updated;
} si_disk_stat_t;

typedef enum si_service_state_e {
    DV_SRV_UNKNOWN = 0,
    DV_SRV_STOPPED = 1,
    DV_SRV_START_PENDING = 2,
    DV_SRV_STOP_PENDING = 3,
    DV_SRV_RUNNING = 4,
    DV_SRV_CONTINUE_PENDING = 5,
    DV_SRV_PAUSE_PENDING = 6,
    DV_SRV_PAUSED = 7,
    DV_TOTAL_SERVICE_STATES = 8
} si_service_state_t;

typedef enum si_start_type_e {
    DV_SRVST_UNKNOWN = 0,
    DV_SRVST_SYSTEM = 1,
    DV_SRVST_AUTO = 2,
    DV_SRVST_MANUAL = 3,
    DV_SRVST_DISABLED = 4,
    DV_TOTAL_START_TYPES = 5
} si_start_type_t;

typedef struct si_service_stat_s {
    const char *name;
    const char *owner;
    const char *descr;
    const char *cmdline;
    si_uint64_t pid;
    si_service_state_t status;
    si_start_type_t starttype;
} si_service_stat_t;

/* Nothing to set up; 0. */
dv_err_t dv_si_stat_component_init(void);

/* 0, ENOMEM, or EINVAL for a null context. */
dv_err_t dv_si_stat_init(si_stat_t *ctx);
/* Closes the context's streams and frees it; EINVAL for a bad magic. */
dv_err_t dv_si_stat_destroy(si_stat_t *ctx);
/* Marks a new polling cycle; nothing to do on Linux. 0. */
dv_err_t si_stat_cycle(si_stat_t *ctx);

/* Readers that ignore the context. STAT_EOS when nothing could be read. */
dv_err_t dv_si_get_load_stats(si_stat_t *ctx, si_load_stat_t *rec, si_uint32_t *mask);
dv_err_t dv_si_get_swap_stats(si_stat_t *ctx, si_swap_stat_t *rec, si_uint32_t *mask);
dv_err_t dv_si_get_misc_stats(si_stat_t *ctx, si_misc_stat_t *rec, si_uint32_t *mask);

/* One process per call: 0, ESRCH (skip it), ENOENT after the last. */
dv_err_t dv_si_get_process_stats_first(si_stat_t *ctx, si_process_stat_t *rec, si_uint32_t *mask);
dv_err_t dv_si_get_process_stats_next(si_stat_t *ctx, si_process_stat_t *rec, si_uint32_t *mask);

/* One processor per call; ENOENT after the last. */
dv_err_t dv_si_get_pu_stats_first(si_stat_t *ctx, si_pu_stat_t *rec, si_uint32_t *mask);
dv_err_t dv_si_get_pu_stats_next(si_stat_t *ctx, si_pu_stat_t *rec, si_uint32_t *mask);

/* One mounted file system per call: 0, ESRCH (an "ignore" entry), ENOENT
 * after the last. _first always starts at the top of the mount table. */
dv_err_t dv_si_get_filesys_stats_first(si_stat_t *ctx, si_filesys_stat_t *rec, si_uint32_t *mask);
dv_err_t dv_si_get_filesys_stats_next(si_stat_t *ctx, si_filesys_stat_t *rec, si_uint32_t *mask);

/* Counters of the disk that holds path: 0, ENOENT for a path that cannot be
 * examined, STAT_EOS when no disk entry matches. */
dv_err_t dv_si_get_disk_stats(si_stat_t *ctx, const char *path, si_disk_stat_t *rec,
                              si_uint32_t *mask);

/* No services on this platform: always ENOENT, the record untouched. */
dv_err_t dv_si_get_service_stats_first(si_stat_t *ctx, si_service_stat_t *rec, si_uint32_t *mask);
dv_err_t dv_si_get_service_stats_next(si_stat_t *ctx, si_service_stat_t *rec, si_uint32_t *mask);

DV_EXTERN_C_END

#endif /* DV_SI_STAT_H */
