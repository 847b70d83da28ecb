// System statistics: records and masks from canned proc trees of an old and
// a current kernel, the iterations' edges, and the live machine.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dv_si_error.h"
#include "dv_si_stat.h"
#include "stat/si_stat_internal.h"

namespace fs = std::filesystem;

namespace {

std::string FixtureDir()
{
    // The build tree links the source tree as source/.
    const char *build = getenv("QUMO_BUILD_DIR");
    return std::string(build != nullptr ? build : ".") + "/source/platform/test/fixtures/stat";
}

std::string ReadFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path &p, const std::string &text)
{
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A private copy of a canned proc tree that the readers are pointed at. The
// disk tables name the device that holds the copy, so a disk query for the
// copy's own path finds the canned line.
class ProcTree {
public:
    explicit ProcTree(const std::string &fixture, const std::string &mtab = "")
    {
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/sysstat_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        dir_ = buf.data();
        root_ = dir_ / "proc";
        fs::create_directories(root_);
        if (!fixture.empty())
            fs::copy(FixtureDir() + "/" + fixture, root_, fs::copy_options::recursive);

        struct stat st;
        stat(dir_.c_str(), &st);
        major_ = major(st.st_dev);
        minor_ = minor(st.st_dev);
        for (const char *table : {"partitions", "diskstats"}) {
            fs::path p = root_ / table;
            if (!fs::exists(p))
                continue;
            std::string text = ReadFile(p);
            Replace(&text, "@MAJOR@", std::to_string(major_));
            Replace(&text, "@MINOR@", std::to_string(minor_));
            WriteFile(p, text);
        }
        std::string table = mtab.empty() ? (dir_ / "no-mtab").string() : FixtureDir() + "/" + mtab;
        EXPECT_EQ(si_stat_set_sources(root_.c_str(), table.c_str()), 0);
    }
    ~ProcTree()
    {
        si_stat_set_sources(nullptr, nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path &root() const { return root_; }
    const fs::path &dir() const { return dir_; }

private:
    static void Replace(std::string *text, const std::string &from, const std::string &to)
    {
        for (size_t at; (at = text->find(from)) != std::string::npos;)
            text->replace(at, from.size(), to);
    }
    fs::path dir_;
    fs::path root_;
    unsigned major_ = 0, minor_ = 0;
};

class Context {
public:
    Context() { EXPECT_EQ(dv_si_stat_init(&ctx_), 0); }
    ~Context()
    {
        if (ctx_.magic == SI_STAT_MAGIC)
            dv_si_stat_destroy(&ctx_);
    }
    si_stat_t *get() { return &ctx_; }

private:
    si_stat_t ctx_{};
};

struct Proc {
    si_process_stat_t rec;
    si_uint32_t mask;
    std::string cmd, args;
};

// Walks every process: records by pid, and how many entries were skipped.
std::map<si_uint64_t, Proc> WalkProcesses(si_stat_t *ctx, int *skipped, dv_err_t *end)
{
    std::map<si_uint64_t, Proc> out;
    *skipped = 0;
    si_process_stat_t rec;
    si_uint32_t mask = 0;
    memset(&rec, 0, sizeof rec);
    dv_err_t err = dv_si_get_process_stats_first(ctx, &rec, &mask);
    for (int guard = 0; (err == 0 || err == ESRCH) && guard < 100000; ++guard) {
        if (err == ESRCH) {
            ++*skipped;
        } else {
            Proc &p = out[rec.pid];
            p.rec = rec;
            p.mask = mask;
            p.cmd = (mask & SI_PROC_CMD) != 0 ? rec.cmd : "";
            p.args = (mask & SI_PROC_ARGS) != 0 ? rec.args : "";
        }
        memset(&rec, 0, sizeof rec);
        err = dv_si_get_process_stats_next(ctx, &rec, &mask);
    }
    *end = err;
    return out;
}

// Bits the process reader sets for a complete entry: everything but the
// derived times (filled, never flagged) and the percentages (never filled).
const si_uint32_t kFullProcessMask = 0x3FFFF & ~(SI_PROC_OWNTIME | SI_PROC_GROUPTIME);

TEST(SysStat, ContextLifecycleAndBadMagic)
{
    si_stat_t ctx{};
    ASSERT_EQ(dv_si_stat_init(&ctx), 0);
    EXPECT_EQ(ctx.magic, SI_STAT_MAGIC);
    EXPECT_NE(ctx.sysdata, nullptr);
    ASSERT_EQ(dv_si_stat_destroy(&ctx), 0);
    EXPECT_EQ(ctx.magic, SI_STAT_MAGIC_DESTROYED);
    EXPECT_EQ(dv_si_stat_destroy(&ctx), EINVAL);
    EXPECT_EQ(dv_si_stat_init(nullptr), EINVAL);

    si_stat_t zero{};
    for (si_stat_t *bad : {&ctx, &zero, static_cast<si_stat_t *>(nullptr)}) {
        si_uint32_t mask = 77;
        si_process_stat_t p;
        EXPECT_EQ(dv_si_get_process_stats_first(bad, &p, &mask), EINVAL);
        EXPECT_EQ(mask, 0u);
        EXPECT_EQ(dv_si_get_process_stats_next(bad, &p, &mask), EINVAL);
        si_pu_stat_t pu;
        EXPECT_EQ(dv_si_get_pu_stats_first(bad, &pu, &mask), EINVAL);
        EXPECT_EQ(dv_si_get_pu_stats_next(bad, &pu, &mask), EINVAL);
        si_filesys_stat_t f;
        EXPECT_EQ(dv_si_get_filesys_stats_first(bad, &f, &mask), EINVAL);
        EXPECT_EQ(dv_si_get_filesys_stats_next(bad, &f, &mask), EINVAL);
        si_disk_stat_t d;
        EXPECT_EQ(dv_si_get_disk_stats(bad, "/", &d, &mask), EINVAL);
    }
    EXPECT_EQ(si_stat_cycle(nullptr), 0);
}

TEST(SysStat, LoadRecordFromOldAndCurrentFiles)
{
    struct Case {
        const char *tree;
        si_uint64_t total;
        si_uint32_t tenths;
    } cases[] = {{"proc-old", 312, 5}, {"proc-new", 232, 218}};
    for (const Case &c : cases) {
        ProcTree tree(c.tree);
        si_load_stat_t rec;
        memset(&rec, 0xAB, sizeof rec);
        si_uint32_t mask = 0;
        ASSERT_EQ(dv_si_get_load_stats(nullptr, &rec, &mask), 0) << c.tree;
        EXPECT_EQ(mask, 0x30u) << c.tree;
        EXPECT_EQ(rec.nprocs_total, c.total) << c.tree;
        EXPECT_EQ(rec.loadavg, c.tenths) << c.tree;
        EXPECT_EQ(rec.pct_cpu, 0xABABABABu) << c.tree << ": unfilled field changed";
    }
}

TEST(SysStat, LoadFailsWithoutFileOrBothValues)
{
    ProcTree tree("");
    si_load_stat_t rec{};
    si_uint32_t mask = 9;
    EXPECT_EQ(dv_si_get_load_stats(nullptr, &rec, &mask), STAT_EOS);
    EXPECT_EQ(mask, 0u);
    WriteFile(tree.root() / "loadavg", "0.57 0.41 0.30\n");
    EXPECT_EQ(dv_si_get_load_stats(nullptr, &rec, &mask), STAT_EOS);
    EXPECT_EQ(mask, 0u);
}

TEST(SysStat, SwapFromStatLineOrVmstat)
{
    struct Case {
        const char *tree;
        si_uint64_t in, out;
    } cases[] = {{"proc-old", 12, 34}, {"proc-new", 77, 88}};
    for (const Case &c : cases) {
        ProcTree tree(c.tree);
        si_swap_stat_t rec;
        memset(&rec, 0xCD, sizeof rec);
        si_uint32_t mask = 0;
        ASSERT_EQ(dv_si_get_swap_stats(nullptr, &rec, &mask), 0) << c.tree;
        EXPECT_EQ(mask, 0x2cu) << c.tree;
        EXPECT_EQ(rec.count_swappedin, c.in) << c.tree;
        EXPECT_EQ(rec.count_swappedout, c.out) << c.tree;
        EXPECT_EQ(rec.rate_swapin, 0xCDCDCDCDCDCDCDCDull) << c.tree;
    }
}

TEST(SysStat, SwapFailsWhenNeitherPlaceHasIt)
{
    ProcTree tree("proc-new");
    fs::remove(tree.root() / "vmstat");
    si_swap_stat_t rec{};
    si_uint32_t mask = 5;
    EXPECT_EQ(dv_si_get_swap_stats(nullptr, &rec, &mask), STAT_EOS);
    EXPECT_EQ(mask, 0u);
    // Only one of the two counters is not enough either.
    WriteFile(tree.root() / "vmstat", "pswpin 3\n");
    EXPECT_EQ(dv_si_get_swap_stats(nullptr, &rec, &mask), STAT_EOS);
}

TEST(SysStat, MiscRecordFromOldAndCurrentFiles)
{
    const si_uint64_t page = static_cast<si_uint64_t>(sysconf(_SC_PAGESIZE));
    {
        ProcTree tree("proc-old");
        si_misc_stat_t rec;
        memset(&rec, 0xEE, sizeof rec);
        si_uint32_t mask = 0;
        ASSERT_EQ(dv_si_get_misc_stats(nullptr, &rec, &mask), 0);
        EXPECT_EQ(mask, 0x1FFu);
        EXPECT_EQ(rec.ncpu, 2u);
        EXPECT_EQ(rec.nswapdevs, 2u);
        EXPECT_EQ(rec.pagesize, page);
        EXPECT_EQ(rec.physpages, 1030036ull * 1024 / page);
        EXPECT_EQ(rec.freemem, 32688ull * 1024) << "only the first MemFree line counts";
        EXPECT_EQ(rec.availrmem, rec.freemem);
        EXPECT_EQ(rec.swaptotal, 2096472ull * 1024);
        EXPECT_EQ(rec.swapfree, 2087836ull * 1024);
        EXPECT_EQ(rec.swapavail, rec.swapfree);
        EXPECT_EQ(rec.swapresv, 0xEEEEEEEEEEEEEEEEull);
    }
    {
        // A current stat file with an interrupt line far longer than a read.
        ProcTree tree("proc-new");
        si_misc_stat_t rec{};
        si_uint32_t mask = 0;
        ASSERT_EQ(dv_si_get_misc_stats(nullptr, &rec, &mask), 0);
        EXPECT_EQ(mask, 0x1FFu);
        EXPECT_EQ(rec.ncpu, 3u);
        EXPECT_EQ(rec.nswapdevs, 0u);
        EXPECT_EQ(rec.swaptotal, 0u);
        EXPECT_EQ(rec.freemem, 11892440ull * 1024);
    }
    {
        // Nothing readable: only the page size is known.
        ProcTree tree("");
        si_misc_stat_t rec{};
        si_uint32_t mask = 0;
        EXPECT_EQ(dv_si_get_misc_stats(nullptr, &rec, &mask), 0);
        EXPECT_EQ(mask, SI_MISC_PAGESIZE);
    }
}

TEST(SysStat, ProcessesOfAnOldTree)
{
    ProcTree tree("proc-old");
    Context ctx;
    int skipped = 0;
    dv_err_t end = 0;
    auto procs = WalkProcesses(ctx.get(), &skipped, &end);
    EXPECT_EQ(end, ENOENT);
    EXPECT_EQ(skipped, 2) << "the vanished process and the one with a cut stat file";
    ASSERT_EQ(procs.size(), 4u);
    for (si_uint64_t pid : {1, 7, 42, 99})
        ASSERT_EQ(procs.count(pid), 1u) << pid;

    // A name with ")" and blanks; arguments joined by blanks.
    const Proc &p = procs[42];
    EXPECT_EQ(p.mask, kFullProcessMask);
    EXPECT_EQ(p.cmd, "/usr/bin/weird");
    EXPECT_EQ(p.args, "/usr/bin/weird --flag x y");
    EXPECT_EQ(p.rec.status, DV_PROC_RUNNING);
    EXPECT_EQ(p.rec.ppid, 1u);
    EXPECT_EQ(p.rec.pgid, 40u);
    EXPECT_EQ(p.rec.usertime, 250u);
    EXPECT_EQ(p.rec.kerneltime, 50u);
    EXPECT_EQ(p.rec.owntime, 300u);
    EXPECT_EQ(p.rec.grouptime, 10u);
    EXPECT_EQ(p.rec.createtime, 5000u);
    EXPECT_EQ(p.rec.vmsize, 10485760u);
    EXPECT_EQ(p.rec.residentsize, 300u * 4096);
    EXPECT_EQ(p.rec.uid, 1000u);
    EXPECT_EQ(p.rec.euid, 1001u);
    EXPECT_EQ(p.rec.gid, 100u);
    EXPECT_EQ(p.rec.egid, 101u);
    EXPECT_GT(p.rec.walltime, 0u);

    // Kernel thread and zombie: no command line, the stat name stands in.
    EXPECT_EQ(procs[7].cmd, "kswapd");
    EXPECT_EQ(procs[7].args, "kswapd");
    EXPECT_EQ(procs[7].rec.status, DV_PROC_BLOCKED);
    EXPECT_EQ(procs[7].mask, kFullProcessMask);
    EXPECT_EQ(procs[99].cmd, "defunct thing");
    EXPECT_EQ(procs[99].rec.status, DV_PROC_TERMINATED);
    EXPECT_EQ(procs[1].cmd, "init");
    EXPECT_EQ(procs[1].rec.grouptime, 1234u + 567u);
}

// Opens the writing end of a FIFO once a reader has it open; -1 after a while.
int OpenFifoWriter(const fs::path &fifo)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > deadline)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(SysStat, AProcessEndingBetweenItsCommandLineReadsIsSkipped)
{
    // The command line is a FIFO, so the test decides what the second read
    // finds after the first has seen a byte.
    enum class Then { FileGone, Empty };
    for (Then then : {Then::FileGone, Then::Empty}) {
        SCOPED_TRACE(then == Then::FileGone ? "the file is gone" : "the command line is empty");
        ProcTree tree("proc-old");
        fs::path fifo = tree.root() / "42" / "cmdline";
        fs::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::atomic<bool> walked{false};
        std::thread writer([&] {
            int fd = OpenFifoWriter(fifo);
            if (fd < 0)
                return;
            if (then == Then::FileGone) {
                fs::remove(fifo);
                EXPECT_EQ(write(fd, "x", 1), 1);
                close(fd);
                return;
            }
            EXPECT_EQ(write(fd, "x", 1), 1);
            close(fd);
            // Every later reader finds the end at once: a writer comes and
            // goes without writing until the walk is over.
            while (!walked) {
                fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        Context ctx;
        int skipped = 0;
        dv_err_t end = 0;
        auto procs = WalkProcesses(ctx.get(), &skipped, &end);
        walked = true;
        writer.join();
        EXPECT_EQ(end, ENOENT);
        EXPECT_EQ(skipped, 3) << "the two of the tree and the one that ended";
        EXPECT_EQ(procs.size(), 3u);
        for (si_uint64_t pid : {1, 7, 99})
            EXPECT_EQ(procs.count(pid), 1u) << pid;
    }
}

TEST(SysStat, ProcessStatesAndFieldsOfACurrentTree)
{
    ProcTree tree("proc-new");
    Context ctx;
    int skipped = 0;
    dv_err_t end = 0;
    auto procs = WalkProcesses(ctx.get(), &skipped, &end);
    EXPECT_EQ(end, ENOENT);
    EXPECT_EQ(skipped, 0);
    struct Case {
        si_uint64_t pid;
        si_process_state_t state;
        const char *cmd;
        const char *args;
    } cases[] = {
        {1, DV_PROC_BLOCKED, "/sbin/init", "/sbin/init splash"},
        {2, DV_PROC_BLOCKED, "kthreadd", "kthreadd"},
        {4242, DV_PROC_BLOCKED, "/opt/cim/bin/cimserver", "/opt/cim/bin/cimserver --daemon"},
        {4300, DV_PROC_STOPPED, "stopped", "stopped"},
        {4301, DV_PROC_UNKNOWN, "idle", "idle"},
        {4302, DV_PROC_SUSPENDED_READY, "paging", "paging"},
    };
    ASSERT_EQ(procs.size(), sizeof cases / sizeof cases[0]);
    for (const Case &c : cases) {
        ASSERT_EQ(procs.count(c.pid), 1u) << c.pid;
        const Proc &p = procs[c.pid];
        EXPECT_EQ(p.mask, kFullProcessMask) << c.pid;
        EXPECT_EQ(p.rec.status, c.state) << c.pid;
        EXPECT_EQ(p.cmd, c.cmd) << c.pid;
        EXPECT_EQ(p.args, c.args) << c.pid;
    }
    EXPECT_EQ(procs[4242].rec.uid, 100u);
    EXPECT_EQ(procs[4242].rec.euid, 101u);
    EXPECT_EQ(procs[4242].rec.gid, 200u);
    EXPECT_EQ(procs[4242].rec.egid, 201u);
    EXPECT_EQ(procs[4242].rec.residentsize, 10u * 4096);
    EXPECT_EQ(procs[1].rec.vmsize, 171622400u);
}

TEST(SysStat, CommandLinesOfAnyLengthAreReadWhole)
{
    ProcTree tree("proc-new");
    const std::string stat = "%d (long) S 1 1 1 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 9 4096 1 "
                             "0 0 0 0 0 0 0 0 0 0 0 0 17 0\n";
    // Lengths around the first buffer size and several doublings beyond it.
    std::map<int, std::string> expected;
    int pid = 500;
    for (size_t len : {1023u, 1024u, 1025u, 2048u, 5000u, 70000u}) {
        std::string raw;
        for (size_t i = 0; raw.size() < len; ++i)
            raw += "arg" + std::to_string(i) + '\0';
        raw.resize(len - 1);
        raw += '\0';
        std::string joined = raw.substr(0, len - 1);
        for (char &ch : joined)
            if (ch == '\0')
                ch = ' ';
        ASSERT_EQ(raw.size(), len);
        std::string s = stat;
        s.replace(s.find("%d"), 2, std::to_string(pid));
        WriteFile(tree.root() / std::to_string(pid) / "stat", s);
        WriteFile(tree.root() / std::to_string(pid) / "cmdline", raw);
        WriteFile(tree.root() / std::to_string(pid) / "status", "Uid:\t1\t1\t1\t1\nGid:\t2\t2\t2\t2\n");
        expected[pid++] = joined;
    }
    Context ctx;
    int skipped = 0;
    dv_err_t end = 0;
    auto procs = WalkProcesses(ctx.get(), &skipped, &end);
    for (const auto &e : expected) {
        ASSERT_EQ(procs.count(e.first), 1u) << e.first;
        EXPECT_EQ(procs[e.first].args, e.second) << "length " << e.second.size() + 1;
        EXPECT_EQ(procs[e.first].cmd, "arg0") << e.first;
    }
}

TEST(SysStat, ProcessWalkRestartsAndNextWithoutFirstEnds)
{
    ProcTree tree("proc-old");
    Context ctx;
    si_process_stat_t rec{};
    si_uint32_t mask = 0;
    EXPECT_EQ(dv_si_get_process_stats_next(ctx.get(), &rec, &mask), ENOENT);

    std::vector<si_uint64_t> first_two;
    for (int pass = 0; pass < 2; ++pass) {
        dv_err_t err = dv_si_get_process_stats_first(ctx.get(), &rec, &mask);
        while (err == ESRCH)
            err = dv_si_get_process_stats_next(ctx.get(), &rec, &mask);
        ASSERT_EQ(err, 0);
        first_two.push_back(rec.pid);
    }
    EXPECT_EQ(first_two[0], first_two[1]);
}

TEST(SysStat, ProcessWalkWithoutProcDirectory)
{
    ProcTree tree("");
    si_stat_set_sources((tree.dir() / "missing").c_str(), nullptr);
    Context ctx;
    si_process_stat_t rec{};
    si_uint32_t mask = 0;
    EXPECT_EQ(dv_si_get_process_stats_first(ctx.get(), &rec, &mask), STAT_EOS);
}

TEST(SysStat, ProcessorsOneAtATime)
{
    ProcTree tree("proc-old");
    Context ctx;
    si_pu_stat_t rec;
    memset(&rec, 0x11, sizeof rec);
    si_uint32_t mask = 0;
    ASSERT_EQ(dv_si_get_pu_stats_first(ctx.get(), &rec, &mask), 0);
    EXPECT_EQ(mask, 0x5u);
    EXPECT_EQ(rec.cpuid, 0u);
    EXPECT_EQ(rec.count[0], 2000u);
    EXPECT_EQ(rec.count[1], 610u);
    EXPECT_EQ(rec.count[2], 200u);
    EXPECT_EQ(rec.count[3], 0u);
    EXPECT_EQ(rec.count[4], 0u);
    EXPECT_EQ(rec.time_pct[0], 0x11111111u) << "time_pct is not filled";
    ASSERT_EQ(dv_si_get_pu_stats_next(ctx.get(), &rec, &mask), 0);
    EXPECT_EQ(rec.cpuid, 1u);
    EXPECT_EQ(rec.count[1], 410u);
    EXPECT_EQ(dv_si_get_pu_stats_next(ctx.get(), &rec, &mask), ENOENT);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(dv_si_get_pu_stats_next(ctx.get(), &rec, &mask), ENOENT);
    // _first starts over.
    ASSERT_EQ(dv_si_get_pu_stats_first(ctx.get(), &rec, &mask), 0);
    EXPECT_EQ(rec.cpuid, 0u);
}

TEST(SysStat, ProcessorsFailWithoutCpuLinesOrWithShortOnes)
{
    ProcTree tree("");
    Context ctx;
    si_pu_stat_t rec{};
    si_uint32_t mask = 0;
    EXPECT_EQ(dv_si_get_pu_stats_first(ctx.get(), &rec, &mask), STAT_EOS);
    WriteFile(tree.root() / "stat", "cpu  1 2 3 4\nintr 5\n");
    EXPECT_EQ(dv_si_get_pu_stats_first(ctx.get(), &rec, &mask), STAT_EOS);
    WriteFile(tree.root() / "stat", "cpu0 1 2 3\n");
    EXPECT_EQ(dv_si_get_pu_stats_first(ctx.get(), &rec, &mask), STAT_EOS);
    EXPECT_EQ(dv_si_get_pu_stats_next(ctx.get(), &rec, &mask), ENOENT);
}

TEST(SysStat, FileSystemsOfAMountTable)
{
    ProcTree tree("", "mtab");
    Context ctx;
    si_filesys_stat_t rec;
    si_uint32_t mask = 0;

    struct Step {
        dv_err_t result;
        const char *mntpoint;
        const char *devname;
        si_uint32_t options;
        si_filesys_type_t type;
        bool sizes; // the mount point exists, so statvfs fills the sizes
    } steps[] = {
        {0, "/", "/dev/hda1", SI_FSOPT_RW, DV_FILESYS_TYPE_EXT3, true},
        {0, "/proc", "proc", SI_FSOPT_RW | SI_FSOPT_NOSUID, DV_FILESYS_TYPE_PROC, true},
        {ESRCH, nullptr, nullptr, 0, DV_FILESYS_TYPE_UNKNOWN, false},
        {0, "/nonexistent/export", "server:/export", SI_FSOPT_RO | SI_FSOPT_NOSUID | SI_FSOPT_NOAUTO,
         DV_FILESYS_TYPE_NFS, false},
        {0, "/also-missing", "swapfs", SI_FSOPT_SUID, DV_FILESYS_TYPE_SWAP, false},
        {ENOENT, nullptr, nullptr, 0, DV_FILESYS_TYPE_UNKNOWN, false},
    };
    int i = 0;
    for (const Step &s : steps) {
        memset(&rec, 0, sizeof rec);
        dv_err_t err = i == 0 ? dv_si_get_filesys_stats_first(ctx.get(), &rec, &mask)
                              : dv_si_get_filesys_stats_next(ctx.get(), &rec, &mask);
        ASSERT_EQ(err, s.result) << "entry " << i;
        if (s.result != 0) {
            EXPECT_EQ(mask, 0u) << "entry " << i;
            ++i;
            continue;
        }
        EXPECT_STREQ(rec.mntpoint, s.mntpoint) << "entry " << i;
        EXPECT_STREQ(rec.devname, s.devname) << "entry " << i;
        EXPECT_EQ(rec.f_options, s.options) << "entry " << i;
        EXPECT_EQ(rec.f_type, s.type) << "entry " << i;
        EXPECT_EQ(mask, s.sizes ? 0x7FFBu : 0x6003u) << "entry " << i;
        if (s.sizes) {
            struct statvfs vfs;
            ASSERT_EQ(statvfs(s.mntpoint, &vfs), 0);
            EXPECT_EQ(rec.f_bsize, vfs.f_bsize);
            EXPECT_EQ(rec.f_bytes, rec.f_blocks * vfs.f_frsize);
            EXPECT_EQ(rec.f_avail, rec.f_bavail * vfs.f_frsize);
        }
        ++i;
    }
}

TEST(SysStat, FileSystemFirstAlwaysStartsAtTheTop)
{
    ProcTree tree("", "mtab");
    Context ctx;
    si_filesys_stat_t rec{};
    si_uint32_t mask = 0;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(dv_si_get_filesys_stats_first(ctx.get(), &rec, &mask), 0);
        EXPECT_STREQ(rec.mntpoint, "/") << "pass " << pass;
        ASSERT_EQ(dv_si_get_filesys_stats_next(ctx.get(), &rec, &mask), 0);
        EXPECT_STREQ(rec.mntpoint, "/proc") << "pass " << pass;
    }
    si_stat_set_sources(tree.root().c_str(), (tree.dir() / "no-such-mtab").c_str());
    EXPECT_EQ(dv_si_get_filesys_stats_first(ctx.get(), &rec, &mask), ENOENT);
    EXPECT_EQ(dv_si_get_filesys_stats_next(ctx.get(), &rec, &mask), ENOENT);
}

TEST(SysStat, DiskFromExtendedPartitionsOrDiskstats)
{
    struct Case {
        const char *tree;
        si_uint64_t reads, writes, queue;
    } cases[] = {{"proc-old", 111, 555, 4242}, {"proc-new", 75854, 88172, 217153}};
    for (const Case &c : cases) {
        ProcTree tree(c.tree);
        Context ctx;
        si_disk_stat_t rec;
        memset(&rec, 0x22, sizeof rec);
        si_uint32_t mask = 0;
        ASSERT_EQ(dv_si_get_disk_stats(ctx.get(), tree.dir().c_str(), &rec, &mask), 0) << c.tree;
        EXPECT_EQ(mask, 0x1030u) << c.tree;
        EXPECT_EQ(rec.read_ops, c.reads) << c.tree;
        EXPECT_EQ(rec.write_ops, c.writes) << c.tree;
        EXPECT_EQ(rec.integral_totalq_len, c.queue) << c.tree;
        EXPECT_EQ(rec.bytes_read, 0x2222222222222222ull) << c.tree;
    }
}

TEST(SysStat, DiskErrors)
{
    ProcTree tree("proc-new");
    Context ctx;
    si_disk_stat_t rec{};
    si_uint32_t mask = 0;
    EXPECT_EQ(dv_si_get_disk_stats(ctx.get(), (tree.dir() / "missing").c_str(), &rec, &mask), ENOENT);
    EXPECT_EQ(dv_si_get_disk_stats(ctx.get(), nullptr, &rec, &mask), ENOENT);
    fs::remove(tree.root() / "diskstats");
    EXPECT_EQ(dv_si_get_disk_stats(ctx.get(), tree.dir().c_str(), &rec, &mask), STAT_EOS);
    EXPECT_EQ(mask, 0u);
}

TEST(SysStat, NoServicesOnThisPlatform)
{
    Context ctx;
    si_service_stat_t rec;
    memset(&rec, 0x33, sizeof rec);
    si_service_stat_t before = rec;
    si_uint32_t mask = 7;
    EXPECT_EQ(dv_si_get_service_stats_first(ctx.get(), &rec, &mask), ENOENT);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(dv_si_get_service_stats_next(ctx.get(), &rec, &mask), ENOENT);
    EXPECT_EQ(memcmp(&rec, &before, sizeof rec), 0);
}

// ---- the live machine ----

TEST(SysStatLive, LoadSwapAndMemory)
{
    si_load_stat_t load{};
    si_uint32_t mask = 0;
    ASSERT_EQ(dv_si_get_load_stats(nullptr, &load, &mask), 0);
    EXPECT_EQ(mask, 0x30u);
    EXPECT_GT(load.nprocs_total, 0u);

    si_swap_stat_t swap{};
    ASSERT_EQ(dv_si_get_swap_stats(nullptr, &swap, &mask), 0);
    EXPECT_EQ(mask, 0x2cu);

    si_misc_stat_t misc{};
    ASSERT_EQ(dv_si_get_misc_stats(nullptr, &misc, &mask), 0);
    EXPECT_EQ(mask, 0x1FFu);
    EXPECT_EQ(misc.ncpu, static_cast<si_uint64_t>(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_EQ(misc.pagesize, static_cast<si_uint64_t>(getpagesize()));
    struct sysinfo si;
    ASSERT_EQ(sysinfo(&si), 0);
    si_uint64_t total = static_cast<si_uint64_t>(si.totalram) * si.mem_unit;
    EXPECT_NEAR(static_cast<double>(misc.physpages * misc.pagesize), static_cast<double>(total),
                2.0 * misc.pagesize);
    EXPECT_GT(misc.freemem, 0u);
    EXPECT_LE(misc.freemem, total);
    EXPECT_EQ(misc.swaptotal, static_cast<si_uint64_t>(si.totalswap) * si.mem_unit);
}

TEST(SysStatLive, ProcessorsMatchTheProcessorCount)
{
    Context ctx;
    si_pu_stat_t rec{};
    si_uint32_t mask = 0;
    std::vector<si_uint64_t> ids;
    for (dv_err_t err = dv_si_get_pu_stats_first(ctx.get(), &rec, &mask); err == 0;
         err = dv_si_get_pu_stats_next(ctx.get(), &rec, &mask)) {
        EXPECT_EQ(mask, 0x5u);
        EXPECT_GT(rec.count[0] + rec.count[1] + rec.count[2], 0u);
        ids.push_back(rec.cpuid);
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST(SysStatLive, ProcessesIncludeThisOneAndALongCommandLine)
{
    // A child whose command line needs several buffer doublings; it waits
    // on a builtin read (no further program) until its input closes.
    std::string longarg(3000, 'x');
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        close(fds[1]);
        execl("/bin/sh", "sh", "-c", "read line", longarg.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[0]);

    Context ctx;
    std::map<si_uint64_t, Proc> procs;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string want = "sh -c read line " + longarg;
    do {
        int skipped = 0;
        dv_err_t end = 0;
        procs = WalkProcesses(ctx.get(), &skipped, &end);
        EXPECT_EQ(end, ENOENT);
        if (procs.count(child) != 0 && procs[child].args == want)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    close(fds[1]);
    waitpid(child, nullptr, 0);

    ASSERT_EQ(procs.count(child), 1u);
    EXPECT_EQ(procs[child].args, want);
    EXPECT_EQ(procs[child].cmd, "sh");
    EXPECT_EQ(procs[child].rec.ppid, static_cast<si_uint64_t>(getpid()));

    ASSERT_EQ(procs.count(getpid()), 1u);
    const Proc &me = procs[getpid()];
    EXPECT_EQ(me.mask, kFullProcessMask);
    EXPECT_EQ(me.rec.status, DV_PROC_RUNNING);
    EXPECT_EQ(me.rec.ppid, static_cast<si_uint64_t>(getppid()));
    EXPECT_EQ(me.rec.pgid, static_cast<si_uint64_t>(getpgrp()));
    EXPECT_EQ(me.rec.uid, getuid());
    EXPECT_EQ(me.rec.euid, geteuid());
    EXPECT_EQ(me.rec.gid, getgid());
    EXPECT_EQ(me.rec.egid, getegid());
    EXPECT_GT(me.rec.vmsize, 0u);
    EXPECT_GT(me.rec.residentsize, 0u);
    std::string self = ReadFile("/proc/self/cmdline");
    EXPECT_EQ(me.cmd, std::string(self.c_str()));

    // Kernel threads, where the machine shows them, are named from stat.
    std::string kthread = ReadFile("/proc/2/stat");
    if (kthread.find("(kthreadd)") != std::string::npos && procs.count(2) != 0) {
        EXPECT_EQ(procs[2].cmd, "kthreadd");
        EXPECT_EQ(procs[2].args, "kthreadd");
    }
}

TEST(SysStatLive, FileSystemsAndTheRootDisk)
{
    Context ctx;
    si_filesys_stat_t rec{};
    si_uint32_t mask = 0;
    bool root = false, proc = false;
    for (dv_err_t err = dv_si_get_filesys_stats_first(ctx.get(), &rec, &mask);
         err == 0 || err == ESRCH; err = dv_si_get_filesys_stats_next(ctx.get(), &rec, &mask)) {
        if (err != 0)
            continue;
        if (strcmp(rec.mntpoint, "/") == 0 && !root) {
            root = true;
            EXPECT_EQ(mask & 0x7FFBu, 0x7FFBu);
            struct statvfs vfs;
            ASSERT_EQ(statvfs("/", &vfs), 0);
            EXPECT_EQ(rec.f_blocks, vfs.f_blocks);
            EXPECT_EQ(rec.f_bytes, static_cast<si_uint64_t>(vfs.f_blocks) * vfs.f_frsize);
        }
        if (strcmp(rec.mntpoint, "/proc") == 0) {
            proc = true;
            EXPECT_EQ(rec.f_type, DV_FILESYS_TYPE_PROC);
        }
    }
    EXPECT_TRUE(root);
    EXPECT_TRUE(proc);

    // The root disk has counters when the kernel lists its device.
    struct stat st;
    ASSERT_EQ(stat("/", &st), 0);
    std::istringstream disks(ReadFile("/proc/diskstats"));
    bool listed = false;
    for (std::string line; std::getline(disks, line);) {
        unsigned ma = 0, mi = 0;
        if (sscanf(line.c_str(), "%u%u", &ma, &mi) == 2 && ma == major(st.st_dev) &&
            mi == minor(st.st_dev))
            listed = true;
    }
    si_disk_stat_t disk{};
    dv_err_t err = dv_si_get_disk_stats(ctx.get(), "/", &disk, &mask);
    if (listed) {
        ASSERT_EQ(err, 0);
        EXPECT_EQ(mask, 0x1030u);
        EXPECT_GT(disk.read_ops + disk.write_ops, 0u);
    } else {
        EXPECT_EQ(err, STAT_EOS);
    }
}

} // namespace
