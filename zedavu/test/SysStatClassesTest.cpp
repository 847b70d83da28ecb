// CI_SystemInterface_U and its records and tables: canned proc trees and
// mount tables of an old and a current kernel, retries over entries that
// vanish, and the live machine.
#include <cstdio>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CI_SystemInterface_U.h"
#include "stat/si_stat_internal.h"

namespace fs = std::filesystem;

// Stand-ins for two platform enumerations: they count the passes and can
// inject what a live system does now and then (a process that vanishes
// mid-walk, a mount entry without a mount point); otherwise they hand over
// to the platform's own functions.
namespace {
int processFirstCalls = 0;
int vanishingProcesses = 0;
int pointlessMounts = 0;

template <class F>
F real(char const* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" dv_err_t dv_si_get_process_stats_first(si_stat_t* ctx, si_process_stat_t* rec,
                                                  si_uint32_t* mask)
{
    ++processFirstCalls;
    static auto next = real<decltype(&dv_si_get_process_stats_first)>(
        "dv_si_get_process_stats_first");
    return next(ctx, rec, mask);
}

extern "C" dv_err_t dv_si_get_process_stats_next(si_stat_t* ctx, si_process_stat_t* rec,
                                                 si_uint32_t* mask)
{
    if (vanishingProcesses > 0) {
        --vanishingProcesses;
        *mask = 0;
        return ESRCH;
    }
    static auto next = real<decltype(&dv_si_get_process_stats_next)>(
        "dv_si_get_process_stats_next");
    return next(ctx, rec, mask);
}

extern "C" dv_err_t dv_si_get_filesys_stats_next(si_stat_t* ctx, si_filesys_stat_t* rec,
                                                 si_uint32_t* mask)
{
    if (pointlessMounts > 0) {
        --pointlessMounts;
        rec->devname = "ghost";
        *mask = SI_FS_DEVNAME | SI_FS_TYPE;
        return 0;
    }
    static auto next = real<decltype(&dv_si_get_filesys_stats_next)>(
        "dv_si_get_filesys_stats_next");
    return next(ctx, rec, mask);
}

namespace {

std::string str(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

std::string fixtureDir()
{
    char const* build = getenv("QUMO_BUILD_DIR");
    return std::string(build != nullptr ? build : ".") + "/source/platform/test/fixtures/stat";
}

std::string readFile(fs::path const& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A private copy of a canned proc tree that the platform reads instead of
// /proc, with the canned mount table. Its disk table names the device that
// holds the copy, so a disk query for the copy's path finds the canned line.
class ProcTree {
public:
    explicit ProcTree(std::string const& fixture)
    {
        char const* tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/ci_stat_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        dir_ = buf.data();
        fs::path root = dir_ / "proc";
        fs::copy(fixtureDir() + "/" + fixture, root, fs::copy_options::recursive);

        struct stat st;
        stat(dir_.c_str(), &st);
        fs::path parts = root / "partitions";
        std::string text = readFile(parts);
        replace(text, "@MAJOR@", std::to_string(major(st.st_dev)));
        replace(text, "@MINOR@", std::to_string(minor(st.st_dev)));
        std::ofstream(parts, std::ios::binary | std::ios::trunc) << text;

        std::string mtab = fixtureDir() + "/mtab";
        EXPECT_EQ(si_stat_set_sources(root.c_str(), mtab.c_str()), 0);
    }
    ~ProcTree()
    {
        si_stat_set_sources(nullptr, nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path const& dir() const { return dir_; }

private:
    static void replace(std::string& text, std::string const& from, std::string const& to)
    {
        for (size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    }
    fs::path dir_;
};

template <class K, class R>
std::map<K, R const*> contents(CI_StatTable_<K, R> const& t)
{
    std::map<K, R const*> out;
    CI_TableIterator_U<K, R const*> it(t);
    while (it.next())
        out[it.key()] = it.value();
    return out;
}

TEST(SysStatRecords, BuiltFromMasks)
{
    si_process_stat_t p{};
    p.cmd = "cmd";
    p.args = "cmd -x";
    p.pid = 77;
    p.ppid = 1;
    p.uid = 1000;
    p.status = DV_PROC_RUNNING;
    p.owntime = 9;  // filled, but its bit is not given
    CI_ProcessStat ps(p, SI_PROC_CMD | SI_PROC_PID | SI_PROC_PPID | SI_PROC_STATUS);
    EXPECT_EQ(str(ps.cmd), "cmd");
    EXPECT_EQ(ps.args.length(), 0u);
    EXPECT_EQ(ps.data.pid, 77u);
    EXPECT_EQ(ps.data.ppid, 1);
    EXPECT_EQ(ps.data.uid, -1);
    EXPECT_EQ(ps.data.owntime, -1);
    EXPECT_EQ(ps.data.pctcpu, -1);
    EXPECT_EQ(ps.data.status, DV_PROC_RUNNING);
    ps.addfields(p, SI_PROC_UID | SI_PROC_ARGS);
    EXPECT_EQ(ps.flags, SI_PROC_CMD | SI_PROC_PID | SI_PROC_PPID | SI_PROC_STATUS | SI_PROC_UID |
                            SI_PROC_ARGS);
    EXPECT_EQ(ps.data.uid, 1000);
    EXPECT_EQ(str(ps.args), "cmd -x");

    si_filesys_stat_t f{};
    f.mntpoint = "/m";
    f.f_options = SI_FSOPT_RO | SI_FSOPT_NOAUTO;
    f.f_bsize = 4096;
    f.f_type = DV_FILESYS_TYPE_NFS;
    CI_FilesystemStat noOptions(f, SI_FS_MNTPOINT | SI_FS_BSIZE);
    EXPECT_FALSE(noOptions.ro);
    EXPECT_EQ(noOptions.type, DV_FILESYS_TYPE_UNKNOWN);
    EXPECT_EQ(noOptions.data.bsize, 4096);
    EXPECT_EQ(noOptions.data.blocks, -1);
    CI_FilesystemStat withOptions(f, SI_FS_MNTPOINT | SI_FS_OPTIONS | SI_FS_TYPE);
    EXPECT_TRUE(withOptions.ro && withOptions.noauto);
    EXPECT_FALSE(withOptions.rw || withOptions.nosuid || withOptions.nodevs);
    EXPECT_EQ(withOptions.type, DV_FILESYS_TYPE_NFS);
    EXPECT_EQ(withOptions.data.bsize, -1);

    si_service_stat_t s{};
    s.name = "svc";
    s.owner = "root";
    s.pid = 5;
    CI_ServiceStat ss(s, 0x1 | 0x2);
    EXPECT_EQ(str(ss.name), "svc");
    EXPECT_EQ(str(ss.runas), "root");
    EXPECT_EQ(ss.pid, -1);
    EXPECT_EQ(ss.status, DV_SRV_UNKNOWN);
}

TEST(SysStatClasses, LoadSwapMiscAndDiskOfAnOldKernel)
{
    ProcTree tree("proc-old");
    CI_SystemInterface_U si;

    si_load_stat_t load;
    EXPECT_EQ(si.getLoadStats(load), 0);
    EXPECT_EQ(load.nprocs_total, 312u);
    EXPECT_EQ(load.loadavg, 5u);
    EXPECT_EQ(si.PlatformDataFlags().val[0], 0x30u);

    si_swap_stat_t swap;
    EXPECT_EQ(si.getSwapStats(swap), 0);
    EXPECT_EQ(swap.count_swappedin, 12u);
    EXPECT_EQ(swap.count_swappedout, 34u);
    EXPECT_EQ(si.PlatformDataFlags().val[1], 0x2cu);

    si_misc_stat_t misc;
    EXPECT_EQ(si.getSysMisc(misc), 0);
    EXPECT_EQ(misc.freemem, 32688u * 1024);
    EXPECT_EQ(misc.ncpu, 2u);
    EXPECT_NE(si.PlatformDataFlags().val[2] & (SI_MISC_FREEMEM | SI_MISC_NCPU), 0u);

    CI_DiskStat disk;
    EXPECT_EQ(si.getDiskStat(tree.dir().c_str(), disk), 0);
    EXPECT_EQ(disk.flags, SI_DISK_STAT_FILLED);
    EXPECT_EQ(disk.read_ops, 111u);
    EXPECT_EQ(disk.write_ops, 555u);
    EXPECT_EQ(disk.integral_totalq_len, 4242u);
    // A failing call clears the record; the disk mask keeps what it gathered.
    EXPECT_EQ(si.getDiskStat("/no/such/path", disk), ENOENT);
    EXPECT_EQ(disk.flags, 0u);
    EXPECT_EQ(disk.read_ops, 0u);
    EXPECT_EQ(si.PlatformDataFlags().val[7], SI_DISK_STAT_FILLED);

    EXPECT_EQ(si.pollCount(), 0u);
    EXPECT_EQ(si.freshPoll(), 0);
    EXPECT_EQ(si.freshPoll(), 0);
    EXPECT_EQ(si.pollCount(), 2u);
}

TEST(SysStatClasses, SwapOfACurrentKernel)
{
    // The platform reads the swap counters from vmstat where stat has none.
    ProcTree tree("proc-new");
    CI_SystemInterface_U si;
    si_swap_stat_t swap;
    swap.count_swappedin = 999;
    EXPECT_EQ(si.getSwapStats(swap), 0);
    EXPECT_EQ(swap.count_swappedin, 77u);
    EXPECT_EQ(swap.count_swappedout, 88u);
    EXPECT_EQ(swap.rate_swapin, 0u);
    EXPECT_EQ(si.PlatformDataFlags().val[1], 0x2cu);
}

TEST(SysStatClasses, Processors)
{
    ProcTree tree("proc-old");
    CI_SystemInterface_U si;
    CI_ProcessorTable t;
    EXPECT_EQ(si.getProcessors(t, 0), 0);
    auto cpus = contents(t);
    ASSERT_EQ(cpus.size(), 2u);
    CI_ProcessorStat const* c0 = cpus[0u];
    EXPECT_EQ(c0->flags, SI_PU_STAT_FILLED);
    EXPECT_EQ(c0->count[0], 2000u);      // idle
    EXPECT_EQ(c0->count[1], 600u + 10);  // user and nice
    EXPECT_EQ(c0->count[2], 200u);       // system
    EXPECT_EQ(cpus[1u]->cpuid, 1u);
    EXPECT_EQ(si.PlatformDataFlags().val[5], SI_PU_STAT_FILLED);
}

TEST(SysStatClasses, ProcessesOfACurrentKernel)
{
    ProcTree tree("proc-new");
    CI_SystemInterface_U si;
    CI_ProcessTable t;
    processFirstCalls = 0;
    EXPECT_EQ(si.getProcesses(t, 2), 0);
    EXPECT_EQ(processFirstCalls, 1);
    auto procs = contents(t);
    ASSERT_EQ(procs.size(), 6u);
    CI_ProcessStat const* p = procs[4242ull];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(str(p->cmd), "/opt/cim/bin/cimserver");
    EXPECT_EQ(str(p->args), "/opt/cim/bin/cimserver --daemon");
    EXPECT_EQ(p->data.pid, 4242u);
    EXPECT_EQ(p->data.ppid, 1);
    EXPECT_EQ(p->data.uid, 100);
    EXPECT_EQ(p->data.euid, 101);
    EXPECT_EQ(p->data.gid, 200);
    EXPECT_EQ(p->data.egid, 201);
    EXPECT_EQ(p->data.status, DV_PROC_BLOCKED);
    EXPECT_EQ(p->data.vmsize, 2048000);
    EXPECT_EQ(p->data.residentsize, 10 * 4096);
    // Filled by the platform without their bits, or never filled.
    EXPECT_EQ(p->data.owntime, -1);
    EXPECT_EQ(p->data.pctcpu, -1);
    EXPECT_EQ(procs[4300ull]->data.status, DV_PROC_STOPPED);
    EXPECT_NE(si.PlatformDataFlags().val[4] & SI_PROC_PID, 0u);

    // A second walk replaces every record (the old ones are released).
    CI_ProcessStat const* before = procs[1ull];
    EXPECT_EQ(si.getProcesses(t, 0), 0);
    auto again = contents(t);
    EXPECT_EQ(again.size(), 6u);
    EXPECT_NE(again[1ull], before);
    EXPECT_EQ(again[1ull]->data.pid, 1u);
}

TEST(SysStatClasses, ProcessWalkRetries)
{
    {
        // A process vanishes during the first pass only: one repeat.
        ProcTree tree("proc-new");
        CI_SystemInterface_U si;
        CI_ProcessTable t;
        processFirstCalls = 0;
        vanishingProcesses = 1;
        EXPECT_EQ(si.getProcesses(t, 2), 0);
        EXPECT_EQ(processFirstCalls, 2);
        EXPECT_EQ(contents(t).size(), 6u);
    }
    {
        // Two entries that cannot be read on every pass: two repeats, and
        // the errors of the last pass.
        ProcTree tree("proc-old");
        CI_SystemInterface_U si;
        CI_ProcessTable t;
        processFirstCalls = 0;
        vanishingProcesses = 0;
        EXPECT_EQ(si.getProcesses(t, 2), 2);
        EXPECT_EQ(processFirstCalls, 3);
        auto procs = contents(t);
        EXPECT_EQ(procs.size(), 4u);
        ASSERT_NE(procs[42ull], nullptr);
        EXPECT_EQ(str(procs[42ull]->cmd), "/usr/bin/weird");
        EXPECT_EQ(procs[42ull]->data.pgid, 40);

        processFirstCalls = 0;
        EXPECT_EQ(si.getProcesses(t, 0), 2);
        EXPECT_EQ(processFirstCalls, 1);
    }
}

TEST(SysStatClasses, FileSystems)
{
    ProcTree tree("proc-old");
    CI_SystemInterface_U si;
    CI_FilesystemTable t;
    pointlessMounts = 1;
    // The "ignore" entry is skipped as an error of the pass.
    EXPECT_EQ(si.getFileSystems(t, 0), 1);
    EXPECT_EQ(pointlessMounts, 0);
    auto mounts = contents(t);
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts.count(CI_String("/ignored")), 0u);

    CI_FilesystemStat const* root = mounts[CI_String("/")];
    EXPECT_EQ(str(root->devname), "/dev/hda1");
    EXPECT_EQ(root->type, DV_FILESYS_TYPE_EXT3);
    EXPECT_TRUE(root->rw);
    EXPECT_FALSE(root->ro);
    EXPECT_GT(root->data.bsize, 0);  // statvfs of the real root
    EXPECT_GT(root->data.bytes, 0);

    CI_FilesystemStat const* nfs = mounts[CI_String("/nonexistent/export")];
    EXPECT_EQ(nfs->type, DV_FILESYS_TYPE_NFS);
    EXPECT_TRUE(nfs->ro && nfs->nosuid && nfs->noauto);
    EXPECT_FALSE(nfs->suid);  // "suidx" is no option
    EXPECT_EQ(nfs->data.bsize, -1);
    EXPECT_EQ(nfs->flags & SI_FS_BSIZE, 0u);
    EXPECT_EQ(mounts[CI_String("/also-missing")]->type, DV_FILESYS_TYPE_SWAP);
    EXPECT_TRUE(mounts[CI_String("/proc")]->nosuid);
    EXPECT_NE(si.PlatformDataFlags().val[6] & SI_FS_MNTPOINT, 0u);

    t.clearAll();
    EXPECT_TRUE(t.isEmpty());
}

TEST(SysStatClasses, NoServicesOnThisPlatform)
{
    CI_SystemInterface_U si;
    CI_ServiceTable t;
    EXPECT_EQ(si.getServices(t, 3), 0);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(si.PlatformDataFlags().val[3], 0u);
}

TEST(SysStatClasses, LiveMachine)
{
    CI_SystemInterface_U si;
    si_load_stat_t load;
    ASSERT_EQ(si.getLoadStats(load), 0);
    EXPECT_EQ(si.PlatformDataFlags().val[0], 0x30u);
    EXPECT_GT(load.nprocs_total, 0u);

    si_misc_stat_t misc;
    ASSERT_EQ(si.getSysMisc(misc), 0);
    EXPECT_GT(misc.freemem, 0u);

    CI_ProcessorTable cpus;
    EXPECT_EQ(si.getProcessors(cpus, 1), 0);
    EXPECT_EQ(cpus.size(), misc.ncpu);

    CI_ProcessTable procs;
    si.getProcesses(procs, 3);
    CI_ProcessStat const* me = nullptr;
    ASSERT_TRUE(procs.get(static_cast<unsigned long long>(getpid()), me));
    EXPECT_EQ(me->data.ppid, static_cast<si_int64_t>(getppid()));
    EXPECT_EQ(me->data.uid, static_cast<si_int64_t>(getuid()));
    // The command is this program's name, as the system keeps it.
    char comm[64] = {};
    FILE* f = fopen("/proc/self/comm", "r");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(fgets(comm, sizeof comm, f), nullptr);
    fclose(f);
    std::string name(comm);
    name.erase(name.find_last_not_of('\n') + 1);
    EXPECT_NE(str(me->cmd).find(name), std::string::npos) << str(me->cmd) << " / " << name;
    EXPECT_EQ(me->data.status, DV_PROC_RUNNING);
    EXPECT_GT(me->data.vmsize, 0);

    CI_FilesystemTable mounts;
    si.getFileSystems(mounts, 1);
    CI_FilesystemStat const* root = nullptr;
    ASSERT_TRUE(mounts.get(CI_String("/"), root));
    EXPECT_GT(root->data.blocks, 0);
}

}  // namespace
