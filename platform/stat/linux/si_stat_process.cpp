// The process walk: one process per call from the proc directory, its stat,
// cmdline and status files.
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/times.h>
#include <unistd.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_stat.h"
#include "stat/si_stat_internal.h"

namespace {

const size_t kStatTextMax = 8191;
const size_t kCmdlineInitial = 1024;
const int kStatusLineMax = 2048;
// Resident sizes are counted in pages of this size.
const si_uint64_t kResidentPage = 4096;

// Fields filled from the stat file, and the wall-clock tick count.
const si_uint32_t kStatFileMask = SI_PROC_STATUS | SI_PROC_PID | SI_PROC_PPID | SI_PROC_PGID |
                                  SI_PROC_VMSIZE | SI_PROC_RESIDENTSIZE | SI_PROC_CREATETIME |
                                  SI_PROC_KERNELTIME | SI_PROC_USERTIME;
static_assert(kStatFileMask == 0x19C3C, "stat-file mask");

si_process_state_t state_of(char letter)
{
    switch (letter) {
    case 'R': return DV_PROC_RUNNING;
    case 'S':
    case 'D': return DV_PROC_BLOCKED;
    case 'T': return DV_PROC_STOPPED;
    case 'W': return DV_PROC_SUSPENDED_READY;
    case 'Z': return DV_PROC_TERMINATED;
    default: return DV_PROC_UNKNOWN;
    }
}

bool process_path(char *buf, size_t size, const char *name, const char *file)
{
    char rel[NAME_MAX + 32];
    snprintf(rel, sizeof rel, "%s/%s", name, file);
    return si_stat_proc_path(buf, size, rel);
}

int open_process_file(const char *name, const char *file)
{
    char path[PATH_MAX];
    if (!process_path(path, sizeof path, name, file)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads until size bytes or the end of the file; the count, or -1.
ssize_t read_full(int fd, char *buf, size_t size)
{
    size_t have = 0;
    while (have < size) {
        ssize_t n = read(fd, buf + have, size - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        have += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(have);
}

// The whole command line: the buffer doubles from 1024 bytes until a read
// leaves room to spare. A process that ends between the reads loses its file
// or its command line: it is skipped like one gone before, so that the walk
// goes on past it.
dv_err_t read_cmdline(si_stat_private *p, const char *name, size_t *length)
{
    size_t size = kCmdlineInitial;
    for (;;) {
        if (!si_stat_text_reserve(&p->cmdline, size))
            return ENOMEM;
        int fd = open_process_file(name, "cmdline");
        if (fd < 0)
            return ESRCH;
        ssize_t n = read_full(fd, p->cmdline.data, size);
        close(fd);
        if (n <= 0)
            return ESRCH;
        if (static_cast<size_t>(n) < size) {
            *length = static_cast<size_t>(n);
            return 0;
        }
        size *= 2;
    }
}

dv_err_t fill_command(si_stat_private *p, const char *name, const char *stattext,
                      const char *lastparen, si_process_stat_t *rec)
{
    int fd = open_process_file(name, "cmdline");
    if (fd < 0)
        return ESRCH;
    char probe;
    ssize_t got = read_full(fd, &probe, 1);
    close(fd);

    if (got <= 0) {
        // Kernel threads and zombies have no command line: use the name.
        const char *open = strchr(stattext, '(');
        if (open == nullptr || open > lastparen)
            return STAT_EOS;
        if (!si_stat_text_set(&p->command, open + 1, static_cast<size_t>(lastparen - open - 1)))
            return ENOMEM;
        rec->cmd = p->command.data;
        rec->args = p->command.data;
        return 0;
    }

    size_t n = 0;
    dv_err_t err = read_cmdline(p, name, &n);
    if (err != 0)
        return err;
    char *args = p->cmdline.data;
    if (!si_stat_text_set(&p->command, args, strnlen(args, n)))
        return ENOMEM;
    for (size_t i = 0; i + 1 < n; ++i)
        if (args[i] == '\0')
            args[i] = ' ';
    args[n - 1] = '\0';
    rec->cmd = p->command.data;
    rec->args = args;
    return 0;
}

dv_err_t fill_ids(const char *name, si_process_stat_t *rec, si_uint32_t *mask)
{
    int fd = open_process_file(name, "status");
    if (fd < 0)
        return ESRCH;
    FILE *f = fdopen(fd, "r");
    if (f == nullptr) {
        close(fd);
        return ESRCH;
    }
    char line[kStatusLineMax];
    bool have_uid = false;
    unsigned long long real, effective;
    while (fgets(line, sizeof line, f) != nullptr) {
        if (!have_uid) {
            if (sscanf(line, "Uid:%llu%llu%*d%*d", &real, &effective) == 2) {
                rec->uid = real;
                rec->euid = effective;
                *mask |= SI_PROC_UID | SI_PROC_EUID;
                have_uid = true;
            }
        } else if (sscanf(line, "Gid:%llu%llu%*d%*d", &real, &effective) == 2) {
            rec->gid = real;
            rec->egid = effective;
            *mask |= SI_PROC_GID | SI_PROC_EGID;
            break;
        }
    }
    fclose(f);
    return 0;
}

dv_err_t fill_process(si_stat_private *p, const char *name, si_process_stat_t *rec,
                      si_uint32_t *mask)
{
    char text[kStatTextMax + 1];
    int fd = open_process_file(name, "stat");
    if (fd < 0)
        return ESRCH;
    ssize_t n = read_full(fd, text, kStatTextMax);
    close(fd);
    if (n <= 0)
        return ESRCH;
    text[n] = '\0';

    // The name may itself hold ")" and blanks: split at the last ")".
    char *lastparen = strrchr(text, ')');
    if (lastparen == nullptr)
        return ESRCH;
    char state;
    unsigned long long ppid, pgid, utime, stime, cutime, cstime, start, vsize, rss;
    int got = sscanf(lastparen + 1,
                     " %c %llu%llu%*d%*d%*d%*u%*u%*u%*u%*u%llu%llu%llu%llu%*d%*d%*d%*d%llu%llu%llu"
                     "%*u%*u%*u%*u%*u%*u%*u%*u%*u%*u%*u%*u%*u%*d%*d",
                     &state, &ppid, &pgid, &utime, &stime, &cutime, &cstime, &start, &vsize, &rss);
    if (got != 10)
        return ESRCH;

    rec->pid = static_cast<si_uint64_t>(atol(text));
    rec->status = state_of(state);
    rec->ppid = ppid;
    rec->pgid = pgid;
    rec->usertime = utime;
    rec->kerneltime = stime;
    rec->owntime = utime + stime;
    rec->grouptime = cutime + cstime;
    rec->createtime = start;
    rec->vmsize = vsize;
    rec->residentsize = rss * kResidentPage;
    *mask = kStatFileMask;
    struct tms ignored;
    rec->walltime = static_cast<si_uint64_t>(times(&ignored));
    *mask |= SI_PROC_WALLTIME;

    dv_err_t err = fill_command(p, name, text, lastparen, rec);
    if (err != 0)
        return err;
    *mask |= SI_PROC_CMD | SI_PROC_ARGS;

    return fill_ids(name, rec, mask);
}

dv_err_t next_process(si_stat_private *p, si_process_stat_t *rec, si_uint32_t *mask)
{
    for (;;) {
        errno = 0;
        struct dirent *entry = readdir(p->procdir);
        if (entry == nullptr)
            return ENOENT;
        if (isdigit(static_cast<unsigned char>(entry->d_name[0])))
            return fill_process(p, entry->d_name, rec, mask);
    }
}

} // namespace

extern "C" {

dv_err_t dv_si_get_process_stats_first(si_stat_t *ctx, si_process_stat_t *rec, si_uint32_t *mask)
{
    if (mask != nullptr)
        *mask = 0;
    si_stat_private *p = si_stat_priv(ctx);
    if (p == nullptr || rec == nullptr || mask == nullptr)
        return EINVAL;
    if (p->procdir == nullptr) {
        char root[PATH_MAX];
        if (!si_stat_proc_path(root, sizeof root, ""))
            return STAT_EOS;
        p->procdir = opendir(root);
        if (p->procdir == nullptr)
            return STAT_EOS;
    }
    rewinddir(p->procdir);
    return next_process(p, rec, mask);
}

dv_err_t dv_si_get_process_stats_next(si_stat_t *ctx, si_process_stat_t *rec, si_uint32_t *mask)
{
    if (mask != nullptr)
        *mask = 0;
    si_stat_private *p = si_stat_priv(ctx);
    if (p == nullptr || rec == nullptr || mask == nullptr)
        return EINVAL;
    if (p->procdir == nullptr)
        return ENOENT;
    return next_process(p, rec, mask);
}

} // extern "C"
