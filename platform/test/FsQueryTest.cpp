// File-system, path and operating-system queries.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dv_si_error.h"
#include "dv_si_fsquery.h"
#include "main/si_init_internal.h"
#include "misc/si_fsquery_internal.h"

namespace fs = std::filesystem;

namespace {

std::string FixtureDir()
{
    // The build tree links the source tree as source/.
    const char *build = getenv("QUMO_BUILD_DIR");
    return std::string(build != nullptr ? build : ".") + "/source/platform/test/fixtures/fsquery";
}

class TempDir {
public:
    TempDir()
    {
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/fsquery_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr)
            path_ = buf.data();
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

class MountTable {
public:
    explicit MountTable(const std::string &path)
    {
        EXPECT_EQ(si_fsquery_set_mount_table(path.c_str()), 0);
    }
    ~MountTable() { si_fsquery_set_mount_table(nullptr); }
};

// The site entry's variables, removed again when the object goes.
class SiteEntry {
public:
    SiteEntry(const char *sys, const char *ver, const char *rel, const char *code)
    {
        Set("DV_ADDITIONAL_OS_VERSION1", sys);
        Set("DV_ADDITIONAL_OS_VERSION2", ver);
        Set("DV_ADDITIONAL_OS_VERSION3", rel);
        Set("DV_ADDITIONAL_OS_VERSION4", code);
    }
    ~SiteEntry()
    {
        for (const char *v : {"DV_ADDITIONAL_OS_VERSION1", "DV_ADDITIONAL_OS_VERSION2",
                              "DV_ADDITIONAL_OS_VERSION3", "DV_ADDITIONAL_OS_VERSION4"})
            unsetenv(v);
    }

private:
    static void Set(const char *name, const char *value)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

struct utsname Uname(const char *sys, const char *ver, const char *rel)
{
    struct utsname u;
    memset(&u, 0, sizeof u);
    snprintf(u.sysname, sizeof u.sysname, "%s", sys);
    snprintf(u.version, sizeof u.version, "%s", ver);
    snprintf(u.release, sizeof u.release, "%s", rel);
    return u;
}

TEST(FsQuery, IsDir)
{
    TempDir dir;
    fs::path file = dir.path() / "file";
    std::ofstream(file) << "x";
    fs::path below = file / "x";
    struct Case {
        const char *what;
        const char *path;
        dv_err_t result;
    } cases[] = {
        {"root", "/", 0},
        {"temp dir", dir.path().c_str(), 0},
        {"regular file", file.c_str(), ENOTDIR},
        {"missing", "/nonexistent/path/x", ENOENT},
        {"below a file", below.c_str(), ENOTDIR},
        {"null", nullptr, EINVAL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dv_si_isdir(c.path), c.result) << c.what;
}

TEST(FsQuery, FileFactsAndIdentity)
{
    TempDir dir;
    fs::path file = dir.path() / "five";
    std::ofstream(file) << "12345";
    struct timeval times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(utimes(file.c_str(), times), 0);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);

    si_fstat_t facts{};
    ASSERT_EQ(si_fstat(file.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_size, 5u);
    EXPECT_EQ(facts.st_mtim, 1234567890);
    EXPECT_EQ(facts.st_dev, st.st_dev);

    si_cryptodata_t id{};
    ASSERT_EQ(dv_si_getcryptodata_(file.c_str(), &id), 0);
    EXPECT_EQ(id.st_ino, st.st_ino);
    EXPECT_EQ(id.st_dev, st.st_dev);

    EXPECT_EQ(si_fstat((dir.path() / "missing").c_str(), &facts), ENOENT);
    EXPECT_EQ(dv_si_getcryptodata_((dir.path() / "missing").c_str(), &id), ENOENT);
    EXPECT_EQ(si_fstat(nullptr, &facts), EINVAL);
    EXPECT_EQ(si_fstat(file.c_str(), nullptr), EINVAL);
    EXPECT_EQ(dv_si_getcryptodata_(nullptr, &id), EINVAL);
    EXPECT_EQ(dv_si_getcryptodata_(file.c_str(), nullptr), EINVAL);
}

TEST(FsQuery, RealPath)
{
    char out[SI_REALPATH_MAX];
    memset(out, 'z', sizeof out);
    EXPECT_EQ(dv_si_getrealpath("/tmp/../tmp", 4, out), MISC_ETRUNCATED);
    EXPECT_STREQ(out, "/tm");
    EXPECT_EQ(dv_si_getrealpath("/tmp/../tmp", 5, out), 0) << "exactly room for the NUL";
    EXPECT_STREQ(out, "/tmp");

    TempDir dir;
    fs::create_directory(dir.path() / "real");
    fs::create_symlink(dir.path() / "real", dir.path() / "link");
    std::string canonical = fs::canonical(dir.path() / "real").string();
    ASSERT_EQ(dv_si_getrealpath((dir.path() / "link/./../link").c_str(), sizeof out, out), 0);
    EXPECT_EQ(std::string(out), canonical);

    EXPECT_EQ(dv_si_getrealpath((dir.path() / "missing").c_str(), sizeof out, out), ENOENT);
    std::string huge(SI_REALPATH_MAX, 'a');
    std::string just_under(SI_REALPATH_MAX - 1, 'a');
    EXPECT_EQ(dv_si_getrealpath(huge.c_str(), sizeof out, out), EINVAL);
    EXPECT_EQ(dv_si_getrealpath(just_under.c_str(), sizeof out, out), ENAMETOOLONG)
        << "accepted, then refused by the system";
    EXPECT_EQ(dv_si_getrealpath(nullptr, sizeof out, out), EINVAL);
    EXPECT_EQ(dv_si_getrealpath("/", 0, out), EINVAL);
    EXPECT_EQ(dv_si_getrealpath("/", sizeof out, nullptr), EINVAL);
}

TEST(FsQuery, ProcessPath)
{
    char expected[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", expected), nullptr);
    char out[SI_REALPATH_MAX];
    ASSERT_EQ(dv_si_getprocesspath(out, sizeof out), 0);
    EXPECT_STREQ(out, expected);
    // The path names this program's own file, not merely a like path.
    struct stat named, running;
    ASSERT_EQ(stat(out, &named), 0);
    ASSERT_EQ(stat("/proc/self/exe", &running), 0);
    EXPECT_EQ(named.st_dev, running.st_dev);
    EXPECT_EQ(named.st_ino, running.st_ino);

    size_t len = strlen(expected);
    EXPECT_EQ(dv_si_getprocesspath(out, len), MISC_ETRUNCATED);
    EXPECT_EQ(dv_si_getprocesspath(out, len + 1), 0);
    EXPECT_STREQ(out, expected);
    EXPECT_EQ(dv_si_getprocesspath(out, 0), EINVAL);
    EXPECT_EQ(dv_si_getprocesspath(nullptr, sizeof out), EINVAL);
}

TEST(FsQuery, MountPointOfALiveFile)
{
    char out[SI_REALPATH_MAX];
    ASSERT_EQ(dv_si_getfs("/", out, sizeof out), 0);
    EXPECT_STREQ(out, "/");
    ASSERT_EQ(dv_si_getfs("/proc/self/stat", out, sizeof out), 0);
    EXPECT_STREQ(out, "/proc");

    // Whatever is found holds the file.
    TempDir dir;
    ASSERT_EQ(dv_si_getfs(dir.path().c_str(), out, sizeof out), 0);
    struct stat a, b;
    ASSERT_EQ(stat(out, &a), 0);
    ASSERT_EQ(stat(dir.path().c_str(), &b), 0);
    EXPECT_EQ(a.st_dev, b.st_dev);
}

TEST(FsQuery, MountPointFromATable)
{
    char out[16];
    {
        // Entries whose directory cannot be examined are passed over.
        MountTable table(FixtureDir() + "/mounts-proc-first");
        ASSERT_EQ(dv_si_getfs("/proc/self/stat", out, sizeof out), 0);
        EXPECT_STREQ(out, "/proc");
        EXPECT_EQ(dv_si_getfs("/proc/self/stat", out, 3), E2BIG);
        EXPECT_STREQ(out, "/p");
        EXPECT_EQ(dv_si_getfs("/proc/self/stat", out, 1), E2BIG);
        EXPECT_STREQ(out, "");
        ASSERT_EQ(dv_si_getfs("/", out, sizeof out), 0);
        EXPECT_STREQ(out, "/");
        EXPECT_EQ(dv_si_getfs("/nonexistent/file", out, sizeof out), -1);
        EXPECT_EQ(dv_si_getfs(nullptr, out, sizeof out), -1);
        EXPECT_EQ(dv_si_getfs("/", nullptr, sizeof out), EINVAL);
        EXPECT_EQ(dv_si_getfs("/", out, 0), EINVAL);
    }
    {
        MountTable table(FixtureDir() + "/mounts-proc-only");
        EXPECT_EQ(dv_si_getfs("/", out, sizeof out), -1) << "no entry for the device";
    }
    {
        MountTable table(FixtureDir() + "/no-such-table");
        EXPECT_EQ(dv_si_getfs("/proc", out, sizeof out), -1);
    }
}

TEST(FsQuery, OperatingSystemTable)
{
    SiteEntry none(nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const char *sys, *ver, *rel;
        int code;
    } cases[] = {
        {"Linux", "#1 SMP", "2.6.18-164.el5", 206180000},
        {"Linux", "#1 SMP", "2.6.9-42.ELsmp", 206090000},
        {"Linux", "#1", "2.4.21-4.EL", 204210000},
        {"Linux", "#1", "2.6.16.60-0.21-smp", 206160000},
        {"Linux", "#1", "2.6.5-7.244", 206050000},
        {"Linux", "#1", "2.6.29.3-1.fc", 206290000},
        {"Linux", "#1", "2.6.27.19-5", 206270000},
        {"Linux", "#1", "2.6.22.5", 206220000},
        {"Linux", "#1", "2.6.20", 206200000},
        {"SunOS", "Generic", "5.10", 21000},
        {"SunOS", "Generic", "5.8", 20800},
        {"HP-UX", "U", "B.11.11", 1111},
        {"AIX", "5", "3", 50300},
        {"AIX", "6", "1", 60100},
        {"AIX", "7", "1", 0},
        {"VMkernel", "#1", "4.1.0", 401000},
        {"VMkernel", "#1", "99.99.99", 999999},
        {"Linux", "#1 SMP PREEMPT_DYNAMIC", "6.18.44-fc", 0},
        {"Linux", "#1", "5.10.0-28-amd64", 0},
        {"Darwin", "x", "5.10", 0},
    };
    for (const Case &c : cases) {
        struct utsname u = Uname(c.sys, c.ver, c.rel);
        EXPECT_EQ(si_osversion_code_for(&u), c.code) << c.sys << " " << c.rel;
    }
}

TEST(FsQuery, SiteEntryOfTheOperatingSystemTable)
{
    struct utsname five = Uname("Linux", "#1 SMP Debian", "5.10.0-28-amd64");
    struct Case {
        const char *what;
        const char *sys, *ver, *rel, *code;
        int result;
    } cases[] = {
        {"matching, any version", "Linux", "", "5.", "500000", 500000},
        {"matching version prefix", "Linux", "#1 SMP", "5.10", "0x10", 16},
        {"other version", "Linux", "#2", "5.", "500000", 0},
        {"other release", "Linux", "", "4.", "500000", 0},
        {"code not a number", "Linux", "", "5.", "x5", 0},
        {"one variable missing", "Linux", nullptr, "5.", "500000", 0},
    };
    for (const Case &c : cases) {
        SiteEntry site(c.sys, c.ver, c.rel, c.code);
        EXPECT_EQ(si_osversion_code_for(&five), c.result) << c.what;
    }
    // The fixed table is examined first.
    SiteEntry site("Linux", "", "2.", "1");
    struct utsname old = Uname("Linux", "#1", "2.6.18-8.el5");
    EXPECT_EQ(si_osversion_code_for(&old), 206180000);
}

TEST(FsQuery, DetectedAtStartUpFromThisMachine)
{
    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    {
        SiteEntry none(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(dv_si_osversion(), si_osversion_code_for(&u));
    }
    {
        // Detection reads the site entry when it runs.
        SiteEntry site(u.sysname, "", u.release, "424242");
        ASSERT_EQ(si_osversion_init(), 0);
        EXPECT_EQ(dv_si_osversion(), 424242);
    }
    ASSERT_EQ(si_osversion_init(), 0);
    EXPECT_EQ(dv_si_osversion(), si_osversion_code_for(&u));
}

} // namespace
