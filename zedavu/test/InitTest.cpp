// The class library's start: ci_init with its hooks and suite versions, and
// the library's version record. ci_init runs once per process, so each case
// runs in a fresh process of this program (a death test that exits 0 when
// every check held, printing what failed otherwise).
#include <gtest/gtest.h>

#include "zedavu_test_util.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CI_Authority.h"
#include "CI_Init.h"
#include "CI_Library.h"
#include "CI_Module.h"
#include "dv_si_init.h"
#include "dv_si_version.h"

namespace {

std::string buildDir()
{
    const char* d = getenv("QUMO_BUILD_DIR");
    return d != nullptr ? d : ".";
}

bool writeFile(std::string const& path, std::string const& text, mode_t mode = 0644)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok && chmod(path.c_str(), mode) == 0;
}

using zvtest::capturedStderr;

// Checks made in the child process; the parent sees only the exit status and
// the child's standard error.
class ChildChecks {
public:
    void check(bool ok, std::string const& what)
    {
        if (!ok) {
            _failed = true;
            std::string line = "FAILED: " + what + "\n";
            if (write(2, line.data(), line.size()) < 0)
                _exit(9);
        }
    }
    [[noreturn]] void finish()
    {
        const char* verdict = _failed ? "SOME CHECKS FAILED\n" : "ALL CHECKS PASSED\n";
        if (write(2, verdict, strlen(verdict)) < 0)
            _exit(9);
        _exit(_failed ? 1 : 0);
    }

private:
    bool _failed = false;
};

std::vector<std::string> lines(std::string const& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    if (start < text.size())
        out.push_back(text.substr(start) + "<no newline>");
    return out;
}

std::string published()
{
    const char* p = dv_si_get_suite_versions();
    return p != nullptr ? p : "<null>";
}

bool libraryLoaded(std::string const& base)
{
    CI_Module::ModuleListIterator it = CI_Library::enumerate();
    while (CI_Module* m = it())
        if (std::string(m->getName().data()) == base)
            return true;
    return false;
}

[[noreturn]] void childFullStart()
{
    ChildChecks c;
    c.check(dv_si_get_suite_versions() == nullptr, "published before ci_init");
    c.check(capturedStderr([] { si_dumpLocks(); }).empty(), "lock hook before ci_init");

    int rc = dv__invoke_ci_initializer();
    c.check(rc == 0, "ci_init returned " + std::to_string(rc));

    std::vector<std::string> got = lines(published());
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = {"", "Beta 2.0 x", "Gamma 3"};
    std::string shown;
    for (std::string const& l : got)
        shown += "[" + l + "]";
    c.check(got == want, "suite versions " + shown);
    c.check(std::string(CI_suiteVersions().data()) == published(),
            "published text is the collected one");
    c.check(libraryLoaded("ver_zvtest"), "ver_zvtest not loaded");
    c.check(!libraryLoaded("ver_broken"), "ver_broken loaded");

    // Appending publishes again; a null pointer changes nothing.
    std::string before = published();
    CI_addSuiteVersion(nullptr);
    c.check(published() == before, "null appended");
    CI_addSuiteVersion("Delta\t4\n");
    c.check(published() == before + "Delta\t4\n", "append: " + published());

    std::string locks = capturedStderr([] { si_dumpLocks(); });
    c.check(locks.find("Lock Table") != std::string::npos, "lock hook: " + locks);
    std::string exc = capturedStderr([] { si_exception_dump(); });
    c.check(exc.find("Exception log") != std::string::npos, "dump hook: " + exc);

    // The authority hook starts the standard authority.
    int a[2], b[2];
    c.check(pipe(a) == 0 && pipe(b) == 0, "pipes");
    char iprog[] = "identify", aprog[] = "authenticate";
    c.check(dv__invoke_ci_auth_initializer(a[0], b[1], iprog, b[0], a[1], aprog) == 0,
            "authority hook");
    c.check(CI_Authority::std(-1, -1, nullptr, -1, -1, nullptr)->isInitialized() != 0,
            "authority not set up");
    c.finish();
}

[[noreturn]] void childNothingInstalled()
{
    ChildChecks c;
    int rc = dv__invoke_ci_initializer();
    c.check(rc == 0, "ci_init returned " + std::to_string(rc));
    c.check(dv_si_get_suite_versions() != nullptr, "nothing published");
    c.check(published().empty(), "published '" + published() + "'");
    c.finish();
}

[[noreturn]] void childFailedSecureString()
{
    ChildChecks c;
    int rc = dv__invoke_ci_initializer();
    c.check(rc == EINVAL, "ci_init returned " + std::to_string(rc));
    c.check(capturedStderr([] { si_dumpLocks(); }).empty(), "lock hook registered");
    c.check(capturedStderr([] { si_exception_dump(); }).empty(), "dump hook registered");
    c.check(dv_si_get_suite_versions() == nullptr, "suite versions published");
    c.finish();
}

// A temporary installation: fixed and site trees, removed afterwards. The
// child process runs the test again from the start and finds the parent's
// installation through the environment.
class InitTest : public testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const char* inherited = getenv("QUMO_INIT_TEST_ROOT");
        if (inherited != nullptr) {
            root = inherited;
            child = true;
        } else {
            char tmpl[] = "/tmp/qumo_cinit_XXXXXX";
            ASSERT_NE(mkdtemp(tmpl), nullptr);
            root = tmpl;
            setenv("QUMO_INIT_TEST_ROOT", root.c_str(), 1);
        }
        fixed = root + "/fixed";
        site = root + "/site";
        if (child)
            return;
        for (std::string d : {fixed, fixed + "/setup", fixed + "/setup/info", site,
                              site + "/lib", site + "/conf"})
            ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d;
    }
    void TearDown() override
    {
        if (child)
            return;
        unsetenv("QUMO_INIT_TEST_ROOT");
        std::string cmd = "rm -rf '" + root + "'";
        (void)system(cmd.c_str());
    }

    std::string root, fixed, site;
    bool child = false;
};

TEST_F(InitTest, StartsServicesRegistersHooksAndPublishesSuiteVersions)
{
    ASSERT_TRUE(writeFile(fixed + "/setup/info/version_a", ""));
    ASSERT_TRUE(writeFile(fixed + "/setup/info/version_b", "Beta\t2.0\x01x\nnot this line\n"));
    ASSERT_TRUE(writeFile(fixed + "/setup/info/version_c", "Gamma 3"));
    // One real version library and one that cannot be loaded.
    std::string copy = "cp '" + buildDir() + "/lib/libzvtestlib_a.so' '" + site +
                       "/lib/libver_zvtest.so'";
    ASSERT_EQ(system(copy.c_str()), 0);
    ASSERT_TRUE(writeFile(site + "/lib/libver_broken.so", "not a library", 0755));

    // The child inherits these; the loader reads its path at start.
    setenv("DV_FIXED", fixed.c_str(), 1);
    setenv("DV_SITEMOD", site.c_str(), 1);
    unsetenv("DV_KEYFILE");
    std::string oldPath = getenv("LD_LIBRARY_PATH") != nullptr ? getenv("LD_LIBRARY_PATH") : "";
    setenv("LD_LIBRARY_PATH", (site + "/lib:" + oldPath).c_str(), 1);
    EXPECT_EXIT(
        childFullStart(),
        testing::ExitedWithCode(0), "ver_broken(.|\n)*ALL CHECKS PASSED");
    setenv("LD_LIBRARY_PATH", oldPath.c_str(), 1);
    unsetenv("DV_FIXED");
    unsetenv("DV_SITEMOD");
}

TEST_F(InitTest, NothingInstalledPublishesAnEmptyText)
{
    setenv("DV_FIXED", fixed.c_str(), 1);
    setenv("DV_SITEMOD", site.c_str(), 1);
    unsetenv("DV_KEYFILE");
    EXPECT_EXIT(
        childNothingInstalled(),
        testing::ExitedWithCode(0), "ALL CHECKS PASSED");
    unsetenv("DV_FIXED");
    unsetenv("DV_SITEMOD");
}

TEST_F(InitTest, FailedSecureStringStartRegistersNoHook)
{
    // A master key file shorter than its fixed length.
    std::string key = site + "/conf/short.dat";
    ASSERT_TRUE(writeFile(key, "0102", 0600));  // only its owner may read a key file
    setenv("DV_SITEMOD", site.c_str(), 1);
    setenv("DV_KEYFILE", key.c_str(), 1);
    EXPECT_EXIT(
        childFailedSecureString(),
        testing::ExitedWithCode(0), "ALL CHECKS PASSED");
    unsetenv("DV_KEYFILE");
    unsetenv("DV_SITEMOD");
}

// The library's own record in the platform's version list.
TEST(VersionRecord, OneRecordForTheLibrary)
{
    std::vector<dv_version_info_t const*> mine;
    for (dv_version_info_t const* v = dv_platform_version; v != nullptr; v = v->next)
        if (v->component != nullptr && strcmp(v->component, "libdv_zedavu.so") == 0)
            mine.push_back(v);
    ASSERT_EQ(mine.size(), 1u);
    dv_version_info_t const* v = mine[0];
    EXPECT_EQ(v->major_version, -1);
    EXPECT_EQ(v->minor_version, -1);
    EXPECT_EQ(v->patch_version, -1);
    EXPECT_STREQ(v->version, "");
    EXPECT_STREQ(v->BV, "D");
    EXPECT_STREQ(v->comment, "");
    ASSERT_NE(v->builddate, nullptr);
    // "%d-%b-%Y %X" in the C locale.
    std::string date(v->builddate);
    EXPECT_EQ(date.size(), 20u) << date;
    EXPECT_EQ(date[2], '-');
    EXPECT_EQ(date[6], '-');
    EXPECT_EQ(date[11], ' ');
    std::ostringstream sccs;
    sccs << "@(#)+libdv_zedavu.so (" << v->buildnum << ") " << date << " UTC\n";
    EXPECT_STREQ(v->sccs, sccs.str().c_str());

    char line[500];
    ASSERT_NE(dv_si_format_version(const_cast<dv_version_info_t*>(v), 1, line, sizeof line),
              nullptr);
    EXPECT_EQ(std::string(line), sccs.str().substr(5));
}

TEST(VersionRecord, LoggedAtLoadWhenAsked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("DV_LOG_LOADED_VERSIONS", "1", 1);
    EXPECT_EXIT(_exit(0), testing::ExitedWithCode(0),
                "libdv_zedavu.so \\([0-9]+\\) [0-9]{2}-[A-Z][a-z]{2}-[0-9]{4} "
                "[0-9:]{8} UTC\n\n");
    unsetenv("DV_LOG_LOADED_VERSIONS");
}

}  // namespace
