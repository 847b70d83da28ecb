// The foundation tests' support: a temporary directory lies in the
// temporary directory the run was given, so that it goes with the run's
// folder whatever becomes of the process that made it, and goes with its
// contents when it is destroyed.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bexl_test_support.h"

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

TEST(BexlTestSupport, ATempDirLiesInTheRunsTemporaryDirectory)
{
    const char* given = std::getenv("TMPDIR");
    const std::string before = given != nullptr ? given : "";
    bexltest::TempDir base;
    ASSERT_FALSE(base.path().empty());
    ::setenv("TMPDIR", base.path().c_str(), 1);
    std::string made;
    {
        bexltest::TempDir dir;
        made = dir.path();
        dir.write("a", "text");
        EXPECT_EQ(base.path() + "/bexltest", made.substr(0, made.size() - 6));
        EXPECT_TRUE(exists(made + "/a"));
    }
    if (given != nullptr)
        ::setenv("TMPDIR", before.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_FALSE(exists(made));
}

}  // namespace
