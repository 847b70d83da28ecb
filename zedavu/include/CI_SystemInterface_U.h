// CI_SystemInterface_U: the class library's view of the operating-system
// statistics: load, swap and memory figures as the platform's records, one
// disk's counters, and tables of processors, file systems, processes and
// services built from the platform's enumerations, retried on transient
// errors.
//
// The interface keeps the validity masks of its last calls
// (PlatformDataFlags), so a caller can tell which figures this platform
// supplies. Platform errors are returned, never thrown; the table
// operations return the error count of their last pass.
//
// It owns its platform context. One thread at a time per object.
#ifndef CI_SYSTEMINTERFACE_U_H
#define CI_SYSTEMINTERFACE_U_H

#include "CI_SystemStat.h"
#include "dv_si_stat.h"

// Validity masks by index: 0 load, 1 swap, 2 miscellaneous, 3 services,
// 4 processes, 5 processors, 6 file systems, 7 disks (accumulated).
struct CI_PlatformData {
    si_uint32_t val[8];
};

class CI_SystemInterface_U {
public:
    CI_SystemInterface_U();
    CI_SystemInterface_U(CI_SystemInterface_U const&) = delete;
    CI_SystemInterface_U& operator=(CI_SystemInterface_U const&) = delete;
    virtual ~CI_SystemInterface_U();

    // Starts a new polling cycle; the platform's result.
    virtual dv_err_t freshPoll();
    // Each clears the record and returns the platform's result.
    virtual dv_err_t getLoadStats(si_load_stat_t& rec);
    virtual dv_err_t getSwapStats(si_swap_stat_t& rec);
    virtual dv_err_t getSysMisc(si_misc_stat_t& rec);
    // The disk that holds the path device.
    virtual dv_err_t getDiskStat(CI_String const& device, CI_DiskStat& rec);
    // Fill the table, repeating a pass that met errors up to retries times;
    // the error count of the last pass. Records of earlier calls stay unless
    // replaced under the same key.
    virtual int getProcessors(CI_ProcessorTable& table, int retries);
    virtual int getFileSystems(CI_FilesystemTable& table, int retries);
    virtual int getProcesses(CI_ProcessTable& table, int retries);
    virtual int getServices(CI_ServiceTable& table, int retries);

    CI_PlatformData const& PlatformDataFlags() const { return cap; }
    si_uint64_t pollCount() const { return pollnum; }

private:
    CI_PlatformData cap;
    si_stat_t ctx;
    si_uint64_t pollnum;
};

#endif
