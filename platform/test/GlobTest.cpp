// Directory globbing over a temporary directory tree.
#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dv_si_glob.h"

namespace fs = std::filesystem;

namespace {

class GlobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string base = fs::temp_directory_path().string() + "/globtest.XXXXXX";
        std::vector<char> tmpl(base.begin(), base.end());
        tmpl.push_back('\0');
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << "mkdtemp: " << strerror(errno);
        dir_ = tmpl.data();
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void touch(const std::string &rel)
    {
        std::ofstream(dir_ + "/" + rel).put('x');
    }

    // The directory's own order of the names that pass a filter.
    std::vector<std::string> directoryOrder(const std::string &d,
                                            bool (*keep)(const std::string &))
    {
        std::vector<std::string> names;
        DIR *dp = opendir(d.c_str());
        if (dp == nullptr)
            return names;
        while (struct dirent *e = readdir(dp)) {
            if (keep(e->d_name))
                names.push_back(e->d_name);
        }
        closedir(dp);
        return names;
    }

    static std::vector<std::string> take(char **names, int count)
    {
        std::vector<std::string> out;
        for (int i = 0; i < count; i++) {
            out.push_back(names[i]);
            free(names[i]);
        }
        return out;
    }

    std::string dir_;
};

bool endsInLog(const std::string &n)
{
    return n.size() >= 4 && n.compare(n.size() - 4, 4, ".log") == 0;
}

TEST_F(GlobTest, AllAtOnceInDirectoryOrder)
{
    touch("a.log");
    touch("b.txt");
    touch("c.log");
    touch(".hidden.log");
    ASSERT_TRUE(fs::create_directory(dir_ + "/sub.log"));
    touch("sub.log/inner.log");  // subdirectories are not entered

    char *names[10] = {};
    int count = 10;
    ASSERT_EQ(dv_si_fileio_glob(dir_.c_str(), "*.log", names, &count), 0);
    std::vector<std::string> got = take(names, count);
    EXPECT_EQ(got, directoryOrder(dir_, endsInLog));
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
              (std::set<std::string>{"a.log", "c.log", ".hidden.log", "sub.log"}));
}

TEST_F(GlobTest, CountLimitsTheNamesWithoutLeaking)
{
    touch("a.log");
    touch("b.log");
    touch("c.log");
    char *names[2] = {nullptr, nullptr};
    int count = 1;
    ASSERT_EQ(dv_si_fileio_glob(dir_.c_str(), "*.log", names, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(endsInLog(names[0]));
    EXPECT_EQ(names[1], nullptr) << "nothing is stored beyond the count";
    free(names[0]);
}

TEST_F(GlobTest, StarAlsoReturnsDotEntries)
{
    touch("f");
    char *names[10] = {};
    int count = 10;
    ASSERT_EQ(dv_si_fileio_glob(dir_.c_str(), "*", names, &count), 0);
    std::vector<std::string> got = take(names, count);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{".", "..", "f"}));
}

TEST_F(GlobTest, EmptyAndMissingDirectories)
{
    char *names[4] = {};
    int count = 4;
    EXPECT_EQ(dv_si_fileio_glob(dir_.c_str(), "*.log", names, &count), 0)
        << "no match is not an error";
    EXPECT_EQ(count, 0);

    count = 4;
    std::string missing = dir_ + "/does-not-exist";
    EXPECT_EQ(dv_si_fileio_glob(missing.c_str(), "*", names, &count), EINVAL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names[0], nullptr);
}

TEST_F(GlobTest, AllAtOnceRefusesBadArguments)
{
    char *names[2] = {};
    int count = 2;
    EXPECT_EQ(dv_si_fileio_glob(dir_.c_str(), "*", nullptr, &count), EINVAL);
    EXPECT_EQ(dv_si_fileio_glob(dir_.c_str(), "*", names, nullptr), EINVAL);
    count = 0;
    EXPECT_EQ(dv_si_fileio_glob(dir_.c_str(), "*", names, &count), EINVAL);
    count = -3;
    EXPECT_EQ(dv_si_fileio_glob(dir_.c_str(), "*", names, &count), EINVAL);
    count = 2;
    EXPECT_EQ(dv_si_fileio_glob(dir_.c_str(), "[", names, &count), EINVAL);
    EXPECT_EQ(dv_si_fileio_glob(dir_.c_str(), nullptr, names, &count), EINVAL);
    EXPECT_EQ(dv_si_fileio_glob(nullptr, "*", names, &count), EINVAL);
}

TEST_F(GlobTest, IteratorWalksTheDirectory)
{
    const char *files[] = {"srv.log.001", "srv.log.002", "srv.log.1", "srv.log.bak",
                           "srv.log.0003"};
    for (const char *f : files)
        touch(f);

    dv_glob_t g;
    ASSERT_EQ(dv_si_fileio_glob_construct(&g, "srv.log.[0-9][0-9][0-9]"), 0);
    char *name = reinterpret_cast<char *>(1);
    std::vector<std::string> got;
    dv_err_t rc = dv_si_fileio_glob_open(&g, dir_.c_str(), &name);
    while (rc == 0) {
        ASSERT_NE(name, nullptr);
        got.push_back(name);
        free(name);
        rc = dv_si_fileio_glob_next(&g, &name);
    }
    EXPECT_EQ(rc, ENOENT);
    EXPECT_EQ(name, nullptr);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"srv.log.001", "srv.log.002"}));
    EXPECT_EQ(dv_si_fileio_glob_next(&g, &name), ENOENT) << "stays at the end";

    // Reopening closes the first directory and starts over in the second.
    std::string other = dir_ + "/other";
    ASSERT_TRUE(fs::create_directory(other));
    std::ofstream(other + "/srv.log.123").put('x');
    ASSERT_EQ(dv_si_fileio_glob_open(&g, other.c_str(), &name), 0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "srv.log.123");
    free(name);
    EXPECT_EQ(dv_si_fileio_glob_next(&g, &name), ENOENT);
    EXPECT_EQ(dv_si_fileio_glob_destruct(&g), 0);
}

TEST_F(GlobTest, IteratorFailuresReleaseIt)
{
    dv_glob_t g;
    EXPECT_EQ(dv_si_fileio_glob_construct(nullptr, "*"), EINVAL);
    EXPECT_EQ(dv_si_fileio_glob_construct(&g, nullptr), EINVAL);
    EXPECT_EQ(g.w, nullptr);
    EXPECT_EQ(dv_si_fileio_glob_construct(&g, "a(b"), EINVAL);
    EXPECT_EQ(g.w, nullptr);
    EXPECT_EQ(dv_si_fileio_glob_destruct(nullptr), EINVAL);

    ASSERT_EQ(dv_si_fileio_glob_construct(&g, "*"), 0);
    char *name = nullptr;
    EXPECT_EQ(dv_si_fileio_glob_open(&g, nullptr, &name), EINVAL);
    EXPECT_EQ(dv_si_fileio_glob_open(&g, dir_.c_str(), nullptr), EINVAL);
    EXPECT_EQ(dv_si_fileio_glob_next(&g, nullptr), EINVAL);
    EXPECT_EQ(dv_si_fileio_glob_next(nullptr, &name), EINVAL);

    std::string missing = dir_ + "/missing";
    EXPECT_EQ(dv_si_fileio_glob_open(&g, missing.c_str(), &name), EINVAL);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(g.w, nullptr) << "a failed open releases the iterator";
    EXPECT_EQ(g.dirp, nullptr);
    EXPECT_EQ(g.RD_dbuf, nullptr);
    EXPECT_EQ(dv_si_fileio_glob_next(&g, &name), EINVAL);
    EXPECT_EQ(dv_si_fileio_glob_destruct(&g), 0) << "releasing twice is harmless";
}

} // namespace
