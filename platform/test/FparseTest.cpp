// File-name parsing, completion and path search.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dv_si_fparse.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    dv_err_t rc;
    std::string text;
};

Result complete(const char *primary, const char *deflt, const char *related, int option,
                dv_fparse_fld_t field, size_t size = DV_FP_MAXLEN + 1)
{
    std::vector<char> buf(size + 1, 'Z');  // one guard byte beyond the buffer
    dv_err_t rc = dv_si_fparse(primary, deflt, related, option, field, buf.data(), size, 0);
    EXPECT_EQ(buf[size], 'Z') << "wrote beyond the buffer";
    std::string text = size > 0 ? std::string(buf.data(), strnlen(buf.data(), size)) : "";
    return {rc, text};
}

std::string cwd()
{
    char b[DV_FP_MAXLEN + 1];
    EXPECT_NE(getcwd(b, sizeof b), nullptr);
    return b;
}

// "@CWD" and "@PARENT" stand for the current directory and its parent.
std::string expand(std::string s)
{
    std::string here = cwd();
    std::string parent = here.substr(0, here.rfind('/'));
    for (auto [key, value] : {std::pair<std::string, std::string>{"@CWD", here},
                              {"@PARENT", parent}}) {
        size_t at = s.find(key);
        if (at != std::string::npos)
            s.replace(at, key.size(), value);
    }
    return s;
}

class Fparse : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(dv_si_pathparse_init(), 0); }
};

struct SplitCase {
    const char *spec;
    const char *fields[6];  // scheme, host, directory, file name, type, subtype
};

const SplitCase kSplits[] = {
    {"/opt/app/conf/server.xml.bak", {"", "", "/opt/app/conf/", "server", ".xml", ".bak"}},
    {"notes.12", {"", "", "", "notes", "", ".12"}},
    {"archive.tar.~2~", {"", "", "", "archive", ".tar", ".~2~"}},
    {"mnt://box/a/b.c", {"mnt:", "//box", "/a/", "b", ".c", ""}},
    {".log", {"", "", "", "", ".log", ""}},
    {".bak", {"", "", "", "", "", ".bak"}},
    {"a.bak.txt", {"", "", "", "a.bak", ".txt", ""}},
    {"x.~3", {"", "", "", "x", ".~3", ""}},
    {"//box", {"", "", "//", "box", "", ""}},
    {"c:/x/y", {"c:", "", "/x/", "y", "", ""}},
    {"/a/b.c:d/e", {"/a/b.c:", "", "d/", "e", "", ""}},
    {"dir/", {"", "", "dir/", "", "", ""}},
};

TEST_F(Fparse, SplitsIntoSixFields)
{
    for (const SplitCase &c : kSplits) {
        std::string joined;
        for (int f = DV_FP_SCHEME; f <= DV_FP_SUBTYPE; f++) {
            Result r = complete(c.spec, nullptr, nullptr, DV_FP_NOCWD,
                                static_cast<dv_fparse_fld_t>(f));
            EXPECT_EQ(r.rc, 0) << c.spec;
            EXPECT_EQ(r.text, c.fields[f - 1]) << "field " << f << " of '" << c.spec << "'";
            joined += r.text;
        }
        EXPECT_EQ(joined, c.spec) << "fields of '" << c.spec << "' do not add up";
        EXPECT_EQ(complete(c.spec, nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL).text, c.spec);
    }
}

TEST_F(Fparse, CompositeFields)
{
    struct {
        const char *spec;
        dv_fparse_fld_t field;
        const char *expected;
    } cases[] = {
        {"mnt://box/a/b.c", DV_FP_FILESPEC, "/a/b.c"},
        {"mnt://box/a/b.c", DV_FP_FILETYPESUB, "b.c"},
        {"mnt:b.c.1", DV_FP_FILESPEC, "b.c.1"},
        {"mnt://box/a/.c", DV_FP_FILETYPESUB, ".c"},
        {"x:/a/.1", DV_FP_FILETYPESUB, ".1"},
        {"mnt:", DV_FP_FILESPEC, ""},
        {"/a/", DV_FP_FILETYPESUB, ""},
        {"mnt://box/a/b.c", static_cast<dv_fparse_fld_t>(0), "mnt://box/a/b.c"},
        {"mnt://box/a/b.c", static_cast<dv_fparse_fld_t>(15), "mnt://box/a/b.c"},
    };
    for (const auto &c : cases) {
        Result r = complete(c.spec, nullptr, nullptr, DV_FP_NOCWD, c.field);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.text, c.expected) << "field " << c.field << " of '" << c.spec << "'";
    }
}

struct MergeCase {
    const char *primary;
    const char *deflt;
    const char *related;
    int option;
    dv_fparse_fld_t field;
    const char *expected;
};

const MergeCase kMerges[] = {
    {"report", "/var/log/x.txt", nullptr, DV_FP_NOCWD, DV_FP_ALL, "/var/log/report.txt"},
    {"../y/z.c", "/a/b/", nullptr, DV_FP_NOCWD, DV_FP_ALL, "/a/y/z.c"},
    {"../../f", "/a/b/c/", nullptr, DV_FP_NOCWD, DV_FP_ALL, "/a/f"},
    {"../../../f", "/a/", nullptr, DV_FP_NOCWD, DV_FP_ALL, "/f"},
    {"sub/f", "/base/", nullptr, DV_FP_NOCWD, DV_FP_ALL, "/base/sub/f"},
    {"/abs/f", "rel/", nullptr, DV_FP_NOCWD, DV_FP_ALL, "/abs/rel/f"},
    {"f", "a/", "b/", DV_FP_NOCWD, DV_FP_ALL, "a/f"},
    {"a.c", "x.h", "/r/", DV_FP_NOCWD, DV_FP_ALL, "/r/a.c"},
    {"f.12", "/d/g.txt.bak", nullptr, DV_FP_NOCWD, DV_FP_ALL, "/d/f.txt.12"},
    {".log", "/old/srv.txt.bak", nullptr, DV_FP_NOCWD, DV_FP_ALL, "/old/srv.log.bak"},
    {"/d/f", "mnt://box/x/", nullptr, DV_FP_NOCWD, DV_FP_ALL, "mnt://box/d/f"},
    {"", "", "/r/f.t", DV_FP_NOCWD, DV_FP_ALL, "/r/f.t"},
    {nullptr, nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, ""},
    {"./x/f", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, "./x/f"},
    {"./x/f", nullptr, nullptr, 0, DV_FP_ALL, "@CWD/x/f"},
    {"./x/f", "/base/", nullptr, DV_FP_NOCWD, DV_FP_ALL, "@CWD/x/f"},
    {"a/../b", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, "a/../b"},
    {"a/../b", nullptr, nullptr, 0, DV_FP_ALL, "@CWD/b"},
    {"../f", nullptr, nullptr, 0, DV_FP_ALL, "@PARENT/f"},
    {"f", "a/", nullptr, 0, DV_FP_ALL, "@CWD/a/f"},
    {"/a./b", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, "/ab"},
    {"/a/b/../c", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, "/a/c"},
    {"/a/./b/./c", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, "/a/b/c"},
    {"/a/b/../../../c", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, "/../c"},
    {".log", "srv", nullptr, 0, DV_FP_FILETYPESUB, "srv.log"},
    {"srv.log", "/w/", "logs/", 0, DV_FP_FILESPEC, "/w/logs/srv.log"},
    {"index.html", "/fixed/conf/contact.txt", "../doc/html/usage/", 0, DV_FP_ALL,
     "/fixed/doc/html/usage/index.html"},
    {"a/../b", nullptr, nullptr, DV_FP_NOESCAPE_DEFAULT | DV_FP_NOESCAPE_RELATED, DV_FP_FILESPEC,
     "@CWD/b"},
};

TEST_F(Fparse, MergesAndResolves)
{
    for (const MergeCase &c : kMerges) {
        Result r = complete(c.primary, c.deflt, c.related, c.option, c.field);
        std::string name = std::string("primary '") + (c.primary ? c.primary : "(null)")
            + "', default '" + (c.deflt ? c.deflt : "(null)") + "', related '"
            + (c.related ? c.related : "(null)") + "', option " + std::to_string(c.option);
        EXPECT_EQ(r.rc, 0) << name;
        EXPECT_EQ(r.text, expand(c.expected)) << name;
    }
}

TEST_F(Fparse, RefusedEscapes)
{
    struct {
        const char *primary, *deflt, *related;
        int option;
        dv_err_t expected;
    } cases[] = {
        {"../f", nullptr, nullptr, DV_FP_NOESCAPE_PRIMARY, EINVAL},
        {"a/../f", nullptr, nullptr, DV_FP_NOESCAPE_PRIMARY, EINVAL},
        {"f", "../d/", nullptr, DV_FP_NOESCAPE_DEFAULT, EINVAL},
        {"f", "/d/", "x/../", DV_FP_NOESCAPE_RELATED, EINVAL},
        {"f", "../d/", nullptr, DV_FP_NOESCAPE_PRIMARY | DV_FP_NOESCAPE_RELATED, 0},
        {"../f", "/d/e/", nullptr, DV_FP_NOESCAPE_DEFAULT, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(complete(c.primary, c.deflt, c.related, c.option | DV_FP_NOCWD, DV_FP_ALL).rc,
                  c.expected)
            << "primary '" << c.primary << "' default '" << (c.deflt ? c.deflt : "(null)")
            << "' related '" << (c.related ? c.related : "(null)") << "' option " << c.option;
    }
}

TEST_F(Fparse, SizesAndBuffer)
{
    std::string big(DV_FP_MAXLEN + 1, 'a');
    EXPECT_EQ(complete(big.c_str(), nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL).rc, E2BIG);
    EXPECT_EQ(complete("f", big.c_str(), nullptr, DV_FP_NOCWD, DV_FP_ALL).rc, E2BIG);

    std::string longest(DV_FP_MAXLEN, 'a');
    Result r = complete(longest.c_str(), nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, longest);

    // The result keeps room for its terminator.
    EXPECT_EQ(complete("abcde", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, 6).text, "abcde");
    EXPECT_EQ(complete("abcdef", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, 6).rc, E2BIG);
    EXPECT_EQ(complete("", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, 0).rc, 0);
    EXPECT_EQ(complete("a", nullptr, nullptr, DV_FP_NOCWD, DV_FP_ALL, 0).rc, E2BIG);

    // A larger buffer does not lift the text limit.
    std::string name(3000, 'n');
    std::string dir = "/" + std::string(2000, 'd') + "/";
    EXPECT_EQ(complete(name.c_str(), dir.c_str(), nullptr, DV_FP_NOCWD, DV_FP_ALL, 10000).rc,
              E2BIG);

    // The whole buffer is cleared, so a short field leaves zeros behind it.
    char buf[32];
    memset(buf, 'Z', sizeof buf);
    ASSERT_EQ(dv_si_fparse("a.c", nullptr, nullptr, DV_FP_NOCWD, DV_FP_TYPE, buf, sizeof buf, 0),
              0);
    EXPECT_STREQ(buf, ".c");
    for (size_t i = 2; i < sizeof buf; i++)
        EXPECT_EQ(buf[i], '\0') << "byte " << i;

    EXPECT_EQ(dv_si_fparse("a", nullptr, nullptr, 0, DV_FP_ALL, nullptr, 10, 0), EINVAL);
}

TEST_F(Fparse, InitIsRepeatable)
{
    EXPECT_EQ(dv_si_pathparse_init(), 0);
    EXPECT_EQ(complete("n.bak", nullptr, nullptr, DV_FP_NOCWD, DV_FP_SUBTYPE).text, ".bak");
}

class PathSearch : public Fparse {
protected:
    void SetUp() override
    {
        Fparse::SetUp();
        std::string base = fs::temp_directory_path().string() + "/fparsetest.XXXXXX";
        std::vector<char> tmpl(base.begin(), base.end());
        tmpl.push_back('\0');
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << strerror(errno);
        root_ = tmpl.data();
        a_ = root_ + "/A";
        b_ = root_ + "/B";
        fs::create_directories(a_);
        fs::create_directories(b_ + "/conf");
        touch(a_ + "/f.txt");
        touch(b_ + "/f.txt");
        touch(b_ + "/g.txt");
        touch(b_ + "/conf/contact.txt");
        snprintf(var_, sizeof var_, "QUMO_FPARSE_LIST_%d", static_cast<int>(getpid()));
    }

    void TearDown() override
    {
        unsetenv(var_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static void touch(const std::string &path) { std::ofstream(path).put('x'); }

    Result search(const char *file, const std::string &list, const char *related, int options)
    {
        char buf[DV_FP_MAXLEN + 1];
        memset(buf, 'Z', sizeof buf);
        dv_err_t rc = dv_si_pathparse(file, list.c_str(), related, options, buf, sizeof buf);
        return {rc, std::string(buf, strnlen(buf, sizeof buf))};
    }

    std::string root_, a_, b_;
    char var_[64];
};

TEST_F(PathSearch, FirstAccessibleDirectoryWins)
{
    Result r = search("f.txt", a_ + ":" + b_, nullptr, DV_PP_READ);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, a_ + "/f.txt");

    r = search("g.txt", "::" + a_ + "::" + b_ + ":", nullptr, DV_PP_READ);
    EXPECT_EQ(r.rc, 0) << "empty elements are skipped";
    EXPECT_EQ(r.text, b_ + "/g.txt");

    r = search("contact.txt", a_ + ":" + b_, "conf/", DV_PP_READ);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, b_ + "/conf/contact.txt");

    r = search("missing.txt", a_ + ":" + b_, nullptr, DV_PP_READ);
    EXPECT_EQ(r.rc, ENOENT);
    EXPECT_EQ(r.text, "") << "the buffer is cleared";
}

TEST_F(PathSearch, ListFromEnvironment)
{
    ASSERT_EQ(setenv(var_, (a_ + ":" + b_).c_str(), 1), 0);
    Result r = search("g.txt", std::string("$") + var_, nullptr, DV_PP_READ);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, b_ + "/g.txt");

    unsetenv(var_);
    EXPECT_EQ(search("g.txt", std::string("$") + var_, nullptr, DV_PP_READ).rc, EINVAL);
}

TEST_F(PathSearch, WithoutListTheFileAloneIsTried)
{
    std::string path = a_ + "/f.txt";
    Result r = search(path.c_str(), "", nullptr, DV_PP_READ);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, path);

    r = search("f.txt", "", (b_ + "/").c_str(), DV_PP_READ);
    EXPECT_EQ(r.rc, 0) << "the related specification supplies the directory";
    EXPECT_EQ(r.text, b_ + "/f.txt");

    char buf[64];
    EXPECT_EQ(dv_si_pathparse((a_ + "/none").c_str(), nullptr, nullptr, 0, buf, sizeof buf),
              ENOENT);
}

TEST_F(PathSearch, CreateNeedsAWritableDirectory)
{
    std::string missing = root_ + "/missing";
    Result r = search("new.log", missing + ":" + b_, nullptr, DV_PP_WRITE | DV_PP_CREATE);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, b_ + "/new.log");
}

TEST_F(PathSearch, Refusals)
{
    char buf[16];
    EXPECT_EQ(dv_si_pathparse("f.txt", a_.c_str(), nullptr, DV_PP_READ, buf, 0), EINVAL);
    EXPECT_EQ(dv_si_pathparse("f.txt", a_.c_str(), nullptr, 128, buf, sizeof buf), EINVAL);
    EXPECT_EQ(dv_si_pathparse("f.txt", a_.c_str(), nullptr, -1, buf, sizeof buf), EINVAL);
    EXPECT_EQ(search("../f.txt", a_, nullptr, DV_PP_READ | DV_FP_NOESCAPE_PRIMARY).rc, EINVAL);
    EXPECT_EQ(search("../B/f.txt", a_, nullptr, DV_PP_READ).rc, 0);

    std::string tooLong = "/" + std::string(DV_FP_MAXLEN - 3, 'x');  // 4094 characters
    EXPECT_EQ(search("f", tooLong, nullptr, DV_PP_READ).rc, E2BIG);
    tooLong.pop_back();
    EXPECT_EQ(search("f", tooLong, nullptr, DV_PP_READ).rc, ENOENT);
}

TEST_F(PathSearch, AccessTest)
{
    std::string file = a_ + "/f.txt";
    std::string none = a_ + "/none";
    EXPECT_TRUE(dv_si_can_access(file.c_str(), 0, 0));
    EXPECT_FALSE(dv_si_can_access(none.c_str(), 0, 0));
    EXPECT_FALSE(dv_si_can_access(nullptr, 0, 0));

    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_TRUE(dv_si_can_access(file.c_str(), DV_PP_READ | DV_PP_WRITE, 0));
    EXPECT_FALSE(dv_si_can_access(file.c_str(), DV_PP_EXECUTE, 0));
    ASSERT_EQ(chmod(file.c_str(), 0755), 0);
    EXPECT_TRUE(dv_si_can_access(file.c_str(), DV_PP_EXECUTE, 0));

    EXPECT_TRUE(dv_si_can_access(none.c_str(), DV_PP_WRITE, 1));
    EXPECT_FALSE(dv_si_can_access((root_ + "/missing/none").c_str(), DV_PP_WRITE, 1));
    EXPECT_TRUE(dv_si_can_access(file.c_str(), DV_PP_WRITE, 1));
    EXPECT_FALSE(dv_si_can_access(file.c_str(), DV_PP_READ, 1))
        << "an existing file passes the create test only when write is asked for";
}

} // namespace
