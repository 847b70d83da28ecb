// Whole-system figures from the proc files: load, swap activity, memory and
// swap sizes, and the processor count.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_stat.h"
#include "stat/si_stat_internal.h"

namespace {

// Lines of the proc stat file are read in chunks of this size at most.
const int kStatLineMax = 2048;

FILE *open_proc(const char *rel)
{
    char path[PATH_MAX];
    if (!si_stat_proc_path(path, sizeof path, rel))
        return nullptr;
    return fopen(path, "re");
}

// The swap line of older kernels: pages swapped in and out since boot.
bool read_swap_line(si_uint64_t *in, si_uint64_t *out)
{
    FILE *f = open_proc("stat");
    if (f == nullptr)
        return false;
    char line[kStatLineMax];
    bool found = false;
    unsigned long long a, b;
    while (!found && fgets(line, sizeof line, f) != nullptr) {
        if (sscanf(line, "swap%llu%llu", &a, &b) == 2) {
            *in = a;
            *out = b;
            found = true;
        }
    }
    fclose(f);
    return found;
}

// Current kernels keep the same counters in vmstat.
bool read_vmstat_swap(si_uint64_t *in, si_uint64_t *out)
{
    FILE *f = open_proc("vmstat");
    if (f == nullptr)
        return false;
    char line[kStatLineMax];
    bool have_in = false, have_out = false;
    unsigned long long v;
    while ((!have_in || !have_out) && fgets(line, sizeof line, f) != nullptr) {
        if (!have_in && sscanf(line, "pswpin %llu", &v) == 1) {
            *in = v;
            have_in = true;
        } else if (!have_out && sscanf(line, "pswpout %llu", &v) == 1) {
            *out = v;
            have_out = true;
        }
    }
    fclose(f);
    return have_in && have_out;
}

} // namespace

size_t si_stat_count_cpus(void)
{
    FILE *f = open_proc("stat");
    if (f == nullptr)
        return 0;
    char line[kStatLineMax];
    size_t count = 0;
    while (fgets(line, sizeof line, f) != nullptr)
        if (strncmp(line, "cpu", 3) == 0 && line[3] >= '0' && line[3] <= '9')
            ++count;
    fclose(f);
    return count;
}

extern "C" {

dv_err_t dv_si_get_load_stats(si_stat_t *, si_load_stat_t *rec, si_uint32_t *mask)
{
    if (rec == nullptr || mask == nullptr)
        return EINVAL;
    *mask = 0;
    FILE *f = open_proc("loadavg");
    if (f == nullptr)
        return STAT_EOS;
    double load = 0;
    unsigned long total = 0;
    int got = fscanf(f, "%lg%*g%*g%*d/%lu", &load, &total);
    fclose(f);
    if (got != 2)
        return STAT_EOS;
    rec->nprocs_total = total;
    // Truncated tenths; clamped so that the conversion stays defined.
    double tenths = load * 10;
    rec->loadavg = tenths > 0 ? (tenths < 4294967295.0 ? static_cast<si_uint32_t>(tenths)
                                                       : 4294967295u)
                              : 0;
    *mask = SI_LOAD_STAT_FILLED;
    return 0;
}

dv_err_t dv_si_get_swap_stats(si_stat_t *, si_swap_stat_t *rec, si_uint32_t *mask)
{
    if (rec == nullptr || mask == nullptr)
        return EINVAL;
    *mask = 0;
    si_uint64_t in = 0, out = 0;
    if (!read_swap_line(&in, &out) && !read_vmstat_swap(&in, &out))
        return STAT_EOS;
    rec->count_swappedin = in;
    rec->count_swappedout = out;
    *mask = SI_SWAP_STAT_FILLED;
    return 0;
}

dv_err_t dv_si_get_misc_stats(si_stat_t *, si_misc_stat_t *rec, si_uint32_t *mask)
{
    if (rec == nullptr || mask == nullptr)
        return EINVAL;
    *mask = 0;

    size_t ncpu = si_stat_count_cpus();
    if (ncpu != 0) {
        rec->ncpu = ncpu;
        *mask |= SI_MISC_NCPU;
    }
    long pagesize = sysconf(_SC_PAGESIZE);
    if (pagesize != -1) {
        rec->pagesize = static_cast<si_uint64_t>(pagesize);
        *mask |= SI_MISC_PAGESIZE;
    }

    FILE *f = open_proc("meminfo");
    bool have_total = false;
    si_uint64_t total = 0;
    if (f != nullptr) {
        struct Pattern {
            const char *format;
            si_uint64_t *field;
            si_uint32_t bit;
        };
        Pattern patterns[] = {
            {"MemFree: %llu kB", &rec->freemem, SI_MISC_FREEMEM},
            {"SwapTotal: %llu kB", &rec->swaptotal, SI_MISC_SWAPTOTAL},
            {"SwapFree: %llu kB", &rec->swapfree, SI_MISC_SWAPFREE},
        };
        char line[kStatLineMax];
        unsigned long long v;
        while (fgets(line, sizeof line, f) != nullptr) {
            if (!have_total && sscanf(line, "MemTotal: %llu kB", &v) == 1) {
                total = v * 1024;
                have_total = true;
                continue;
            }
            for (Pattern &pat : patterns) {
                if ((*mask & pat.bit) != 0)
                    continue;
                if (sscanf(line, pat.format, &v) == 1) {
                    *pat.field = v * 1024;
                    *mask |= pat.bit;
                    break;
                }
            }
        }
        fclose(f);
    }

    if (have_total && (*mask & SI_MISC_PAGESIZE) != 0 && rec->pagesize != 0) {
        rec->physpages = total / rec->pagesize;
        *mask |= SI_MISC_PHYSPAGES;
    }
    if ((*mask & SI_MISC_FREEMEM) != 0) {
        rec->availrmem = rec->freemem;
        *mask |= SI_MISC_AVAILRMEM;
    }
    if ((*mask & SI_MISC_SWAPFREE) != 0) {
        rec->swapavail = rec->swapfree;
        *mask |= SI_MISC_SWAPAVAIL;
    }

    f = open_proc("swaps");
    if (f != nullptr) {
        // One heading line, then one line per swap device.
        si_uint32_t lines = 0;
        int c;
        while ((c = getc(f)) != EOF)
            if (c == '\n')
                ++lines;
        fclose(f);
        rec->nswapdevs = lines > 0 ? lines - 1 : 0;
        *mask |= SI_MISC_NSWAPDEVS;
    }

    return *mask != 0 ? 0 : STAT_EOS;
}

} // extern "C"
