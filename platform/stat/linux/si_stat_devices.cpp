// Processors, mounted file systems and disk counters.
#include <errno.h>
#include <limits.h>
#include <mntent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_option.h"
#include "dv_si_stat.h"
#include "stat/si_stat_internal.h"

namespace {

const int kStatLineMax = 2048;
// Mount entries are read into the context's line buffer of this size.
const size_t kMountLineMax = 8192;

const si_uint32_t kStatvfsMask = SI_FS_BSIZE | SI_FS_BLOCKS | SI_FS_BFREE | SI_FS_BAVAIL |
                                 SI_FS_FILES | SI_FS_FFREE | SI_FS_FAVAIL | SI_FS_BYTES |
                                 SI_FS_FREE | SI_FS_AVAIL;
static_assert(kStatvfsMask == 0x1FF8, "statvfs mask");

void fill_cpu(const si_stat_cpu &cpu, si_pu_stat_t *rec, si_uint32_t *mask)
{
    rec->count[0] = cpu.idle;
    rec->count[1] = cpu.user + cpu.nice;
    rec->count[2] = cpu.system;
    rec->count[3] = 0;
    rec->count[4] = 0;
    rec->cpuid = cpu.number;
    *mask = SI_PU_STAT_FILLED;
}

// Reads the processor lines into the context; at most p->ncpu of them.
dv_err_t read_cpus(si_stat_private *p)
{
    char path[PATH_MAX];
    if (!si_stat_proc_path(path, sizeof path, "stat"))
        return ENAMETOOLONG;
    FILE *f = fopen(path, "re");
    if (f == nullptr)
        return errno;
    char line[kStatLineMax];
    size_t n = 0;
    dv_err_t err = 0;
    while (n < p->ncpu && fgets(line, sizeof line, f) != nullptr) {
        if (strncmp(line, "cpu", 3) != 0 || line[3] < '0' || line[3] > '9')
            continue;
        unsigned long long num, user, nice, system, idle;
        if (sscanf(line, "cpu%llu%llu%llu%llu%llu", &num, &user, &nice, &system, &idle) < 5) {
            err = STAT_EOS;
            break;
        }
        p->cpus[n++] = si_stat_cpu{num, user, nice, system, idle};
    }
    fclose(f);
    // Processors that went away between counting and reading are not shown.
    p->ncpu = n;
    return err;
}

si_filesys_type_t type_of(const char *type)
{
    static const struct {
        const char *name;
        si_filesys_type_t type;
    } types[] = {
        {"nfs", DV_FILESYS_TYPE_NFS},     {"proc", DV_FILESYS_TYPE_PROC},
        {"fd", DV_FILESYS_TYPE_FD},       {"mntfs", DV_FILESYS_TYPE_MNTFS},
        {"ext3", DV_FILESYS_TYPE_EXT3},   {"tmpfs", DV_FILESYS_TYPE_TMPFS},
        {"autofs", DV_FILESYS_TYPE_AUTOFS}, {"swap", DV_FILESYS_TYPE_SWAP},
    };
    for (const auto &t : types)
        if (strcmp(type, t.name) == 0)
            return t.type;
    return DV_FILESYS_TYPE_UNKNOWN;
}

// The recognised options as bits; false for an entry marked "ignore".
bool options_of(const char *opts, si_uint32_t *bits)
{
    static const struct {
        const char *name;
        si_uint32_t bit;
    } known[] = {
        {"ro", SI_FSOPT_RO},         {"rw", SI_FSOPT_RW},       {"suid", SI_FSOPT_SUID},
        {"nosuid", SI_FSOPT_NOSUID}, {"noauto", SI_FSOPT_NOAUTO},
    };
    *bits = 0;
    const char *p = opts;
    while (*p != '\0') {
        size_t len = strcspn(p, ",");
        if (len == 6 && strncmp(p, "ignore", 6) == 0)
            return false;
        for (const auto &k : known)
            if (strlen(k.name) == len && strncmp(p, k.name, len) == 0)
                *bits |= k.bit;
        p += len;
        if (*p == ',')
            ++p;
    }
    return true;
}

dv_err_t next_filesys(si_stat_private *p, si_filesys_stat_t *rec, si_uint32_t *mask)
{
    if (p->mounts == nullptr)
        return ENOENT;
    if (!si_stat_text_reserve(&p->line, kMountLineMax))
        return ENOMEM;
    struct mntent entry;
    if (getmntent_r(p->mounts, &entry, p->line.data, static_cast<int>(p->line.size)) == nullptr)
        return ENOENT;

    si_uint32_t options;
    if (!options_of(entry.mnt_opts, &options))
        return ESRCH;
    rec->f_options = options;
    *mask |= SI_FS_OPTIONS;

    if (!si_stat_text_set(&p->mntpoint, entry.mnt_dir, strlen(entry.mnt_dir)) ||
        !si_stat_text_set(&p->devname, entry.mnt_fsname, strlen(entry.mnt_fsname)))
        return ENOMEM;
    rec->mntpoint = p->mntpoint.data;
    rec->devname = p->devname.data;
    *mask |= SI_FS_MNTPOINT | SI_FS_DEVNAME;

    rec->f_type = type_of(entry.mnt_type);
    *mask |= SI_FS_TYPE;

    struct statvfs vfs;
    if (statvfs(p->mntpoint.data, &vfs) == 0) {
        rec->f_bsize = vfs.f_bsize;
        rec->f_blocks = vfs.f_blocks;
        rec->f_bfree = vfs.f_bfree;
        rec->f_bavail = vfs.f_bavail;
        rec->f_files = vfs.f_files;
        rec->f_ffree = vfs.f_ffree;
        rec->f_favail = vfs.f_favail;
        rec->f_bytes = static_cast<si_uint64_t>(vfs.f_blocks) * vfs.f_frsize;
        rec->f_free = static_cast<si_uint64_t>(vfs.f_bfree) * vfs.f_frsize;
        rec->f_avail = static_cast<si_uint64_t>(vfs.f_bavail) * vfs.f_frsize;
        *mask |= kStatvfsMask;
    }
    return 0;
}

struct DiskCounters {
    unsigned long long reads, writes, queue;
};

// Searches one disk table for the device; format must yield major, minor,
// reads, read sectors, writes, written sectors and the weighted queue time.
bool find_disk(si_stat_private *p, const char *rel, const char *format, unsigned major,
               unsigned minor, DiskCounters *out)
{
    char path[PATH_MAX];
    if (!si_stat_proc_path(path, sizeof path, rel))
        return false;
    FILE *f = fopen(path, "re");
    if (f == nullptr)
        return false;
    bool found = false;
    size_t len;
    while (!found && dv_si_fgetln(f, &len, &p->line.data, &p->line.size) == 0) {
        int ma, mi;
        unsigned long long rio, rsect, wio, wsect, aveq;
        if (sscanf(p->line.data, format, &ma, &mi, &rio, &rsect, &wio, &wsect, &aveq) < 7)
            continue;
        if (static_cast<unsigned>(ma) == major && static_cast<unsigned>(mi) == minor) {
            *out = DiskCounters{rio, wio, aveq};
            found = true;
        }
    }
    fclose(f);
    return found;
}

} // namespace

extern "C" {

dv_err_t dv_si_get_pu_stats_first(si_stat_t *ctx, si_pu_stat_t *rec, si_uint32_t *mask)
{
    if (mask != nullptr)
        *mask = 0;
    si_stat_private *p = si_stat_priv(ctx);
    if (p == nullptr || rec == nullptr || mask == nullptr)
        return EINVAL;
    p->ncpu = 0;
    p->cpuindex = 0;
    size_t count = si_stat_count_cpus();
    if (count == 0)
        return STAT_EOS;
    si_stat_cpu *cpus = static_cast<si_stat_cpu *>(realloc(p->cpus, count * sizeof *cpus));
    if (cpus == nullptr)
        return ENOMEM;
    p->cpus = cpus;
    p->ncpu = count;
    dv_err_t err = read_cpus(p);
    if (err != 0) {
        p->ncpu = 0;
        return err;
    }
    if (p->ncpu == 0)
        return ENOENT;
    fill_cpu(p->cpus[0], rec, mask);
    return 0;
}

dv_err_t dv_si_get_pu_stats_next(si_stat_t *ctx, si_pu_stat_t *rec, si_uint32_t *mask)
{
    if (mask != nullptr)
        *mask = 0;
    si_stat_private *p = si_stat_priv(ctx);
    if (p == nullptr || rec == nullptr || mask == nullptr)
        return EINVAL;
    if (p->cpuindex < p->ncpu)
        ++p->cpuindex;
    if (p->cpuindex >= p->ncpu)
        return ENOENT;
    fill_cpu(p->cpus[p->cpuindex], rec, mask);
    return 0;
}

dv_err_t dv_si_get_filesys_stats_first(si_stat_t *ctx, si_filesys_stat_t *rec, si_uint32_t *mask)
{
    if (mask != nullptr)
        *mask = 0;
    si_stat_private *p = si_stat_priv(ctx);
    if (p == nullptr || rec == nullptr || mask == nullptr)
        return EINVAL;
    if (p->mounts != nullptr) {
        endmntent(p->mounts);
        p->mounts = nullptr;
    }
    char path[PATH_MAX];
    if (!si_stat_mount_table(path, sizeof path))
        return ENAMETOOLONG;
    p->mounts = setmntent(path, "r");
    if (p->mounts == nullptr)
        return errno;
    return next_filesys(p, rec, mask);
}

dv_err_t dv_si_get_filesys_stats_next(si_stat_t *ctx, si_filesys_stat_t *rec, si_uint32_t *mask)
{
    if (mask != nullptr)
        *mask = 0;
    si_stat_private *p = si_stat_priv(ctx);
    if (p == nullptr || rec == nullptr || mask == nullptr)
        return EINVAL;
    return next_filesys(p, rec, mask);
}

dv_err_t dv_si_get_disk_stats(si_stat_t *ctx, const char *path, si_disk_stat_t *rec,
                              si_uint32_t *mask)
{
    if (mask != nullptr)
        *mask = 0;
    si_stat_private *p = si_stat_priv(ctx);
    if (p == nullptr || rec == nullptr || mask == nullptr)
        return EINVAL;
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0)
        return ENOENT;
    unsigned ma = major(st.st_dev), mi = minor(st.st_dev);

    // Kernels before 2.6 carried the counters in the partition table; later
    // ones keep them in diskstats, which lacks the block-count column.
    DiskCounters c;
    if (!find_disk(p, "partitions", "%d%d%*d%*s%llu%*d%llu%*d%llu%*d%llu%*d%*d%*d%llu", ma, mi, &c) &&
        !find_disk(p, "diskstats", "%d%d%*s%llu%*u%llu%*u%llu%*u%llu%*u%*u%*u%llu", ma, mi, &c))
        return STAT_EOS;
    rec->read_ops = c.reads;
    rec->write_ops = c.writes;
    rec->integral_totalq_len = c.queue;
    *mask = SI_DISK_STAT_FILLED;
    return 0;
}

} // extern "C"
