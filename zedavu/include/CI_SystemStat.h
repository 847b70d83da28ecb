// The records and tables of the operating-system statistics (see
// CI_SystemInterface_U.h): one disk's counters, processors, processes,
// services and file systems. Each record keeps the platform's validity mask
// in `flags`: only fields whose bits are set hold figures; the others keep
// the values their reset gives.
//
// Records are plain values; tables own their records (CI_StatTable_.h).
#ifndef CI_SYSTEMSTAT_H
#define CI_SYSTEMSTAT_H

#include "CI_StatTable_.h"
#include "CI_String.h"
#include "dv_si_stat.h"

class CI_DiskStat : public si_disk_stat_s {
public:
    // Every figure and the mask 0.
    CI_DiskStat();
    CI_DiskStat(si_disk_stat_t const& rec, si_uint32_t mask);

    si_uint32_t flags;
};

class CI_ProcessorStat : public si_pu_stat_s {
public:
    CI_ProcessorStat();
    CI_ProcessorStat(si_pu_stat_t const& rec, si_uint32_t mask);

    si_uint32_t flags;
};

class CI_ProcessStat {
public:
    struct data_t {
        si_uint64_t pid;
        si_int64_t ppid, pgid, uid, gid, euid, egid;
        si_process_state_t status;
        si_int32_t pctcpu, pctmem;
        si_int64_t vmsize, residentsize, owntime, grouptime, kerneltime, usertime, createtime,
            walltime;
    };

    // Reset: mask, pid and status 0, every other figure -1.
    CI_ProcessStat();
    CI_ProcessStat(si_process_stat_t const& rec, si_uint32_t mask);

    void reset();
    // ORs mask into flags and copies the fields whose bits it has.
    void addfields(si_process_stat_t const& rec, si_uint32_t mask);

    CI_String cmd;
    CI_String args;
    data_t data;
    si_uint32_t flags;
};

class CI_ServiceStat {
public:
    // Mask, status and start type 0, pid -1.
    CI_ServiceStat();
    CI_ServiceStat(si_service_stat_t const& rec, si_uint32_t mask);

    CI_String name;
    CI_String display;
    CI_String runas;
    CI_String cmdline;
    si_start_type_t start;
    si_int64_t pid;
    si_service_state_t status;
    si_uint32_t flags;
};

class CI_FilesystemStat {
public:
    struct data_t {
        si_int64_t bsize, blocks, bfree, bavail, files, ffree, favail, bytes, free, avail;
    };

    // Mask 0, options false, type unknown, sizes -1.
    CI_FilesystemStat();
    CI_FilesystemStat(si_filesys_stat_t const& rec, si_uint32_t mask);

    CI_String mountpt;
    CI_String devname;
    CI_String drvref;
    dv_bool_t ro, rw, rq, noquota, suid, nosuid, nosub, nointr, nologging, largefiles,
        nolargefiles, noauto, nodevs;
    si_filesys_type_t type;
    data_t data;
    si_uint32_t flags;
};

class CI_DiskTable : public CI_StatTable_<CI_String, CI_DiskStat> {};
class CI_ProcessorTable : public CI_StatTable_<unsigned int, CI_ProcessorStat> {};
class CI_FilesystemTable : public CI_StatTable_<CI_String, CI_FilesystemStat> {};
class CI_ProcessTable : public CI_StatTable_<unsigned long long, CI_ProcessStat> {};
class CI_ServiceTable : public CI_StatTable_<CI_String, CI_ServiceStat> {};

#endif
