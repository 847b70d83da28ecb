// CI_FilespecIterator: alternatives crossed in order, directories listed with
// the related part as the pattern, dedup, directory and create modes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FilespecIterator.h"
#include "ci_files_testutil.h"

namespace {

using zvtest::EnvGuard;
using zvtest::TempTree;

std::vector<std::string> collect(CI_FilespecIterator& it, size_t limit = 100)
{
    std::vector<std::string> out;
    CI_String s;
    while (out.size() < limit && it.next(s)) {
        EXPECT_EQ(s, it.filespec());
        out.emplace_back(s.data(), s.length());
    }
    return out;
}

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tree.root().empty());
        for (char const* v : {"DV_FIXED", "DV_SITEMOD", "DV_WRITEABLE", "DV_SHOW_FS_MATCH",
                              "DV_SHOW_FS_CANDIDATES"})
            env.unset(v);
        site = tree.path("site");
        fixed = tree.path("fixed");
        tree.touch("site/conf/a.xml");
        tree.touch("fixed/conf/a.xml");
        tree.touch("fixed/conf/b.xml");
        tree.touch("fixed/conf/c.txt");
    }

    CI_String both() const { return CI_String((site + ";" + fixed).c_str()); }

    EnvGuard env;
    TempTree tree;
    std::string site, fixed;
};

TEST_F(FileSearchTest, DedupHidesLaterNames)
{
    CI_Filespec fs(both(), "conf", "*.xml", CI_Filespec::READ, 1);
    CI_FilespecIterator it(fs, 1);
    std::vector<std::string> expected = {site + "/conf/a.xml", fixed + "/conf/b.xml"};
    EXPECT_EQ(expected, collect(it));
    EXPECT_FALSE(it.next());
}

TEST_F(FileSearchTest, WithoutDedupEveryDirectoryIsListed)
{
    CI_Filespec fs(both(), "conf", "*.xml", CI_Filespec::READ, 1);
    CI_FilespecIterator it(fs);
    std::vector<std::string> got = collect(it);
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(site + "/conf/a.xml", got[0]);
    // Directory order within one directory.
    std::vector<std::string> rest(got.begin() + 1, got.end());
    std::sort(rest.begin(), rest.end());
    std::vector<std::string> expected = {fixed + "/conf/a.xml", fixed + "/conf/b.xml"};
    EXPECT_EQ(expected, rest);
}

TEST_F(FileSearchTest, VariablesAndMissingDirectories)
{
    env.set("DV_SITEMOD", tree.path("missing") + ":" + site);
    env.set("DV_FIXED", fixed);
    env.unset("ZV_NOT_SET");
    CI_Filespec fs(CI_String("$ZV_NOT_SET;$DV_SITEMOD;$DV_FIXED"), "conf", "a.*",
                   CI_Filespec::READ, 1);
    CI_FilespecIterator it(fs, 1);
    std::vector<std::string> expected = {site + "/conf/a.xml"};
    EXPECT_EQ(expected, collect(it));
}

TEST_F(FileSearchTest, DefaultAlternativesAreCrossedWithEachPrimary)
{
    tree.touch("site/extra/a.xml");
    CI_Filespec fs(CI_String(site.c_str()), "conf;extra", "*.xml", CI_Filespec::READ, 1);
    CI_FilespecIterator it(fs);
    std::vector<std::string> expected = {site + "/conf/a.xml", site + "/extra/a.xml"};
    EXPECT_EQ(expected, collect(it));
}

TEST_F(FileSearchTest, BarInAPrimaryAlternativeSkipsTheDefault)
{
    tree.touch("site/top.xml");
    CI_Filespec fs(CI_String((site + "|;" + fixed).c_str()), "conf", "*.xml",
                   CI_Filespec::READ, 1);
    CI_FilespecIterator it(fs, 1);
    std::vector<std::string> got = collect(it);
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(site + "/top.xml", got[0]);
    std::vector<std::string> rest(got.begin() + 1, got.end());
    std::sort(rest.begin(), rest.end());
    std::vector<std::string> expected = {fixed + "/conf/a.xml", fixed + "/conf/b.xml"};
    EXPECT_EQ(expected, rest);
}

TEST_F(FileSearchTest, CreateReturnsTheFirstWritableCandidate)
{
    CI_Filespec fs(CI_String((tree.path("nodir") + ";" + site + ";" + fixed).c_str()), "conf",
                   "new.dat", CI_Filespec::CREATE, 1);
    CI_FilespecIterator it(fs);
    CI_String s;
    ASSERT_TRUE(it.next(s));
    EXPECT_EQ(CI_String((site + "/conf/new.dat").c_str()), s);
    ASSERT_TRUE(it.next(s));
    EXPECT_EQ(CI_String((fixed + "/conf/new.dat").c_str()), s);
    EXPECT_FALSE(it.next());

    // Without CREATE a missing file yields nothing.
    CI_Filespec rd(both(), "conf", "new.dat", CI_Filespec::READ, 1);
    CI_FilespecIterator none(rd);
    EXPECT_FALSE(none.next());
}

TEST_F(FileSearchTest, DirectoryMode)
{
    CI_Filespec fs(CI_String((tree.path("missing") + ";" + fixed).c_str()), "conf", "",
                   CI_Filespec::READ, 1);
    CI_FilespecIterator it(fs, CI_String("dir"));
    CI_String s;
    ASSERT_TRUE(it.next(s));
    EXPECT_EQ(CI_String((fixed + "/conf/").c_str()), s);
    // Every entry of the directory (".", "..", three files) yields it again.
    std::vector<std::string> rest = collect(it);
    EXPECT_EQ(4u, rest.size());
    for (std::string const& r : rest)
        EXPECT_EQ(fixed + "/conf/", r);

    CI_Filespec mk(CI_String((tree.path("nodir/sub") + ";" + site).c_str()), "newdir", "",
                   CI_Filespec::CREATE, 1);
    CI_FilespecIterator create(mk, CI_String("dir"));
    ASSERT_TRUE(create.next(s));
    EXPECT_EQ(CI_String((site + "/newdir/").c_str()), s);
    EXPECT_FALSE(create.next());
}

TEST_F(FileSearchTest, NoWildcardSearchChecksEachCombination)
{
    CI_Filespec fs(both(), "conf", "a.xml", CI_Filespec::READ, 0);
    EXPECT_EQ(static_cast<si_uint32_t>(CI_Filespec::OPT_NOWILD), fs.getOptions());
    CI_FilespecIterator it(fs, 1);
    std::vector<std::string> expected = {site + "/conf/a.xml", fixed + "/conf/a.xml"};
    EXPECT_EQ(expected, collect(it));

    // Patterns are not expanded.
    CI_Filespec pat(both(), "conf", "*.xml", CI_Filespec::READ, 0);
    CI_FilespecIterator none(pat);
    EXPECT_FALSE(none.next());
}

TEST_F(FileSearchTest, UnboundIterator)
{
    CI_Filespec fs(both(), "conf", "zz*", CI_Filespec::READ, 1);
    CI_FilespecIterator it(fs);
    try {
        it.filespec();
        ADD_FAILURE() << "unbound iterator gave a result";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(CI_EUNBOUNDITER, e.getCode());
    }
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.next());
    EXPECT_THROW(it.filespec(), CI_ExError);
}

TEST_F(FileSearchTest, SingleAlternativeSpecification)
{
    CI_Filespec fs(CI_String((fixed + "/conf/*.txt").c_str()), CI_Filespec::READ, 0);
    CI_FilespecIterator it(fs);
    std::vector<std::string> expected = {fixed + "/conf/c.txt"};
    EXPECT_EQ(expected, collect(it));
}

} // namespace
