// Records of the operating-system statistics, built from the platform's
// records and validity masks.
#include "CI_SystemStat.h"

namespace {

CI_String text(char const* s)
{
    return s != nullptr ? CI_String(s) : CI_String();
}

// Mask bits of the platform's service record.
constexpr si_uint32_t srvName = 0x1u;
constexpr si_uint32_t srvOwner = 0x2u;
constexpr si_uint32_t srvDescr = 0x4u;
constexpr si_uint32_t srvCmdline = 0x8u;
constexpr si_uint32_t srvPid = 0x10u;
constexpr si_uint32_t srvStatus = 0x20u;
constexpr si_uint32_t srvStartType = 0x40u;

}  // namespace

CI_DiskStat::CI_DiskStat() : si_disk_stat_s(), flags(0) {}

CI_DiskStat::CI_DiskStat(si_disk_stat_t const& rec, si_uint32_t mask)
    : si_disk_stat_s(rec), flags(mask)
{
}

CI_ProcessorStat::CI_ProcessorStat() : si_pu_stat_s(), flags(0) {}

CI_ProcessorStat::CI_ProcessorStat(si_pu_stat_t const& rec, si_uint32_t mask)
    : si_pu_stat_s(rec), flags(mask)
{
}

CI_ProcessStat::CI_ProcessStat()
{
    reset();
}

CI_ProcessStat::CI_ProcessStat(si_process_stat_t const& rec, si_uint32_t mask)
{
    reset();
    addfields(rec, mask);
}

void CI_ProcessStat::reset()
{
    cmd = CI_String();
    args = CI_String();
    flags = 0;
    // A record without the pid bit has pid 0, which no process has.
    data.pid = 0;
    data.status = DV_PROC_UNKNOWN;
    data.pctcpu = data.pctmem = -1;
    data.ppid = data.pgid = data.uid = data.gid = data.euid = data.egid = -1;
    data.vmsize = data.residentsize = -1;
    data.owntime = data.grouptime = data.kerneltime = data.usertime = -1;
    data.createtime = data.walltime = -1;
}

void CI_ProcessStat::addfields(si_process_stat_t const& rec, si_uint32_t mask)
{
    flags |= mask;
    if (mask & SI_PROC_CMD)
        cmd = text(rec.cmd);
    if (mask & SI_PROC_ARGS)
        args = text(rec.args);
    if (mask & SI_PROC_STATUS)
        data.status = rec.status;
    if (mask & SI_PROC_PID)
        data.pid = rec.pid;
    if (mask & SI_PROC_PPID)
        data.ppid = static_cast<si_int64_t>(rec.ppid);
    if (mask & SI_PROC_PGID)
        data.pgid = static_cast<si_int64_t>(rec.pgid);
    if (mask & SI_PROC_UID)
        data.uid = static_cast<si_int64_t>(rec.uid);
    if (mask & SI_PROC_EUID)
        data.euid = static_cast<si_int64_t>(rec.euid);
    if (mask & SI_PROC_GID)
        data.gid = static_cast<si_int64_t>(rec.gid);
    if (mask & SI_PROC_EGID)
        data.egid = static_cast<si_int64_t>(rec.egid);
    if (mask & SI_PROC_VMSIZE)
        data.vmsize = static_cast<si_int64_t>(rec.vmsize);
    if (mask & SI_PROC_RESIDENTSIZE)
        data.residentsize = static_cast<si_int64_t>(rec.residentsize);
    if (mask & SI_PROC_CREATETIME)
        data.createtime = static_cast<si_int64_t>(rec.createtime);
    if (mask & SI_PROC_OWNTIME)
        data.owntime = static_cast<si_int64_t>(rec.owntime);
    if (mask & SI_PROC_GROUPTIME)
        data.grouptime = static_cast<si_int64_t>(rec.grouptime);
    if (mask & SI_PROC_KERNELTIME)
        data.kerneltime = static_cast<si_int64_t>(rec.kerneltime);
    if (mask & SI_PROC_USERTIME)
        data.usertime = static_cast<si_int64_t>(rec.usertime);
    if (mask & SI_PROC_WALLTIME)
        data.walltime = static_cast<si_int64_t>(rec.walltime);
    if (mask & SI_PROC_PCTCPU)
        data.pctcpu = static_cast<si_int32_t>(rec.pctcpu);
    if (mask & SI_PROC_PCTMEM)
        data.pctmem = static_cast<si_int32_t>(rec.pctmem);
}

CI_ServiceStat::CI_ServiceStat()
    : start(DV_SRVST_UNKNOWN), pid(-1), status(DV_SRV_UNKNOWN), flags(0)
{
}

CI_ServiceStat::CI_ServiceStat(si_service_stat_t const& rec, si_uint32_t mask)
    : start(DV_SRVST_UNKNOWN), pid(-1), status(DV_SRV_UNKNOWN), flags(mask)
{
    if (mask & srvName)
        name = text(rec.name);
    if (mask & srvOwner)
        runas = text(rec.owner);
    if (mask & srvDescr)
        display = text(rec.descr);
    if (mask & srvCmdline)
        cmdline = text(rec.cmdline);
    if (mask & srvPid)
        pid = static_cast<si_int64_t>(rec.pid);
    if (mask & srvStatus)
        status = rec.status;
    if (mask & srvStartType)
        start = rec.starttype;
}

CI_FilesystemStat::CI_FilesystemStat()
    : ro(0),
      rw(0),
      rq(0),
      noquota(0),
      suid(0),
      nosuid(0),
      nosub(0),
      nointr(0),
      nologging(0),
      largefiles(0),
      nolargefiles(0),
      noauto(0),
      nodevs(0),
      type(DV_FILESYS_TYPE_UNKNOWN),
      data{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
      flags(0)
{
}

CI_FilesystemStat::CI_FilesystemStat(si_filesys_stat_t const& rec, si_uint32_t mask)
    : CI_FilesystemStat()
{
    flags = mask;
    if (mask & SI_FS_DEVNAME)
        devname = text(rec.devname);
    if (mask & SI_FS_MNTPOINT)
        mountpt = text(rec.mntpoint);
    if (mask & SI_FS_DRVREF)
        drvref = text(rec.drvref);
    // Without the type bit the type stays unknown.
    if (mask & SI_FS_TYPE)
        type = rec.f_type;
    if (mask & SI_FS_OPTIONS) {
        si_uint32_t o = rec.f_options;
        ro = (o & SI_FSOPT_RO) != 0;
        rw = (o & SI_FSOPT_RW) != 0;
        rq = (o & SI_FSOPT_RQ) != 0;
        noquota = (o & SI_FSOPT_NOQUOTA) != 0;
        suid = (o & SI_FSOPT_SUID) != 0;
        nosuid = (o & SI_FSOPT_NOSUID) != 0;
        nosub = (o & SI_FSOPT_NOSUB) != 0;
        nointr = (o & SI_FSOPT_NOINTR) != 0;
        nologging = (o & SI_FSOPT_NOLOGGING) != 0;
        largefiles = (o & SI_FSOPT_LARGEFILES) != 0;
        nolargefiles = (o & SI_FSOPT_NOLARGEFILES) != 0;
        noauto = (o & SI_FSOPT_NOAUTO) != 0;
        nodevs = (o & SI_FSOPT_NODEVS) != 0;
    }
    struct {
        si_uint32_t bit;
        si_uint64_t value;
        si_int64_t* field;
    } const sizes[] = {
        {SI_FS_BSIZE, rec.f_bsize, &data.bsize},   {SI_FS_BLOCKS, rec.f_blocks, &data.blocks},
        {SI_FS_BFREE, rec.f_bfree, &data.bfree},   {SI_FS_BAVAIL, rec.f_bavail, &data.bavail},
        {SI_FS_FILES, rec.f_files, &data.files},   {SI_FS_FFREE, rec.f_ffree, &data.ffree},
        {SI_FS_FAVAIL, rec.f_favail, &data.favail}, {SI_FS_BYTES, rec.f_bytes, &data.bytes},
        {SI_FS_FREE, rec.f_free, &data.free},      {SI_FS_AVAIL, rec.f_avail, &data.avail},
    };
    for (auto const& s : sizes) {
        if (mask & s.bit)
            *s.field = static_cast<si_int64_t>(s.value);
    }
}
