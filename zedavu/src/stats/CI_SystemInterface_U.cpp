// CI_SystemInterface_U: statistics records and tables over the platform's
// readers and first/next enumerations.
#include "CI_SystemInterface_U.h"

#include <cerrno>
#include <cstring>

namespace {

enum { loadMask, swapMask, miscMask, serviceMask, processMask, processorMask, fsMask, diskMask };

// Runs the enumeration first/next, calling onRecord (record, mask) for every
// entry read; ESRCH (an entry that vanished) and EAGAIN count as errors and
// the walk goes on; any end other than ENOENT counts one more. A pass that
// met errors is run again while retries remain. The kind's mask gathers the
// masks of the last pass.
template <class Rec, class OnRecord>
int enumerate(si_stat_t* ctx, int retries, si_uint32_t& kindMask,
              dv_err_t (*first)(si_stat_t*, Rec*, si_uint32_t*),
              dv_err_t (*next)(si_stat_t*, Rec*, si_uint32_t*), OnRecord onRecord)
{
    for (;;) {
        int errors = 0;
        Rec rec;
        std::memset(&rec, 0, sizeof rec);
        si_uint32_t mask = 0;
        dv_err_t r = first(ctx, &rec, &mask);
        kindMask = mask;
        while (r == 0 || r == ESRCH || r == EAGAIN) {
            if (r != 0)
                ++errors;
            else
                onRecord(rec, mask);
            std::memset(&rec, 0, sizeof rec);
            mask = 0;
            r = next(ctx, &rec, &mask);
            kindMask |= mask;
        }
        if (r != ENOENT)
            ++errors;
        if (errors == 0 || retries <= 0)
            return errors;
        --retries;
    }
}

}  // namespace

CI_SystemInterface_U::CI_SystemInterface_U() : cap(), ctx(), pollnum(0)
{
    dv_si_stat_init(&ctx);
}

CI_SystemInterface_U::~CI_SystemInterface_U()
{
    dv_si_stat_destroy(&ctx);
}

dv_err_t CI_SystemInterface_U::freshPoll()
{
    ++pollnum;
    return si_stat_cycle(&ctx);
}

dv_err_t CI_SystemInterface_U::getLoadStats(si_load_stat_t& rec)
{
    std::memset(&rec, 0, sizeof rec);
    return dv_si_get_load_stats(&ctx, &rec, &cap.val[loadMask]);
}

dv_err_t CI_SystemInterface_U::getSwapStats(si_swap_stat_t& rec)
{
    std::memset(&rec, 0, sizeof rec);
    return dv_si_get_swap_stats(&ctx, &rec, &cap.val[swapMask]);
}

dv_err_t CI_SystemInterface_U::getSysMisc(si_misc_stat_t& rec)
{
    std::memset(&rec, 0, sizeof rec);
    return dv_si_get_misc_stats(&ctx, &rec, &cap.val[miscMask]);
}

dv_err_t CI_SystemInterface_U::getDiskStat(CI_String const& device, CI_DiskStat& rec)
{
    rec = CI_DiskStat();
    dv_err_t r = dv_si_get_disk_stats(&ctx, device.data(), &rec, &rec.flags);
    cap.val[diskMask] |= rec.flags;
    return r;
}

int CI_SystemInterface_U::getProcessors(CI_ProcessorTable& table, int retries)
{
    return enumerate<si_pu_stat_t>(
        &ctx, retries, cap.val[processorMask], dv_si_get_pu_stats_first,
        dv_si_get_pu_stats_next, [&table](si_pu_stat_t const& rec, si_uint32_t mask) {
            table.store(static_cast<unsigned int>(rec.cpuid), new CI_ProcessorStat(rec, mask));
        });
}

int CI_SystemInterface_U::getFileSystems(CI_FilesystemTable& table, int retries)
{
    cap.val[fsMask] = 0;
    return enumerate<si_filesys_stat_t>(
        &ctx, retries, cap.val[fsMask], dv_si_get_filesys_stats_first,
        dv_si_get_filesys_stats_next, [&table](si_filesys_stat_t const& rec, si_uint32_t mask) {
            // Without a mount point there is no key to list it under.
            if ((mask & SI_FS_MNTPOINT) == 0)
                return;
            CI_FilesystemStat* fs = new CI_FilesystemStat(rec, mask);
            CI_String key = fs->mountpt;
            table.store(key, fs);
        });
}

int CI_SystemInterface_U::getProcesses(CI_ProcessTable& table, int retries)
{
    return enumerate<si_process_stat_t>(
        &ctx, retries, cap.val[processMask], dv_si_get_process_stats_first,
        dv_si_get_process_stats_next, [&table](si_process_stat_t const& rec, si_uint32_t mask) {
            CI_ProcessStat* p = new CI_ProcessStat(rec, mask);
            table.store(static_cast<unsigned long long>(p->data.pid), p);
        });
}

int CI_SystemInterface_U::getServices(CI_ServiceTable& table, int retries)
{
    return enumerate<si_service_stat_t>(
        &ctx, retries, cap.val[serviceMask], dv_si_get_service_stats_first,
        dv_si_get_service_stats_next, [&table](si_service_stat_t const& rec, si_uint32_t mask) {
            CI_ServiceStat* s = new CI_ServiceStat(rec, mask);
            CI_String key = s->name;
            table.store(key, s);
        });
}
