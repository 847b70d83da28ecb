// CI_Filespec: internal form, variable expansion, building the parts, and
// parsing against a temporary tree with the installation variables set per
// test.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Filespec.h"
#include "ci_files_testutil.h"
#include "dv_si_option.h"

namespace {

using zvtest::CwdGuard;
using zvtest::EnvGuard;
using zvtest::TempTree;

// Opens up the protected conversions and switches.
struct FsProbe : CI_Filespec {
    using CI_Filespec::cvt;
    using CI_Filespec::toExternal;
    using CI_Filespec::toInternal;

    static void resetSwitches()
    {
        _debugShowMatch = _debugShowCandidate = _debugShowInput = 0;
        _wcShowMatch.setPattern(CI_String(), CI_Wildcard::WILD);
        _wcShowCandidate.setPattern(CI_String(), CI_Wildcard::WILD);
        _wcShowInput.setPattern(CI_String(), CI_Wildcard::WILD);
    }
    static dv_bool_t showMatch() { return _debugShowMatch; }
    static dv_bool_t showCandidate() { return _debugShowCandidate; }
    static dv_bool_t showInput() { return _debugShowInput; }
    static CI_Wildcard const& wcMatch() { return _wcShowMatch; }
    static CI_Wildcard const& wcInput() { return _wcShowInput; }
};

// The internal form with the separator shown as "#".
std::string shown(CI_String const& s)
{
    std::string out(s.data(), s.length());
    for (char& c : out) {
        if (c == CI_Filespec::FSEP)
            c = '#';
    }
    return out;
}

std::string str(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

class FilespecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (char const* v : {"DV_FIXED", "DV_SITEMOD", "DV_WRITEABLE", "DV_FILESPEC_EXPAND_LIMIT",
                              "DV_SHOW_FS_MATCH", "DV_SHOW_FS_CANDIDATES"})
            env.unset(v);
        ASSERT_FALSE(tree.root().empty());
    }

    EnvGuard env;
    TempTree tree;
};

TEST_F(FilespecTest, InternalForm)
{
    struct {
        char const* in;
        char const* out;
    } const cases[] = {
        {"/opt/a:/opt/b", "/opt/a#/opt/b"},
        {"dir1:dir2", "dir1:dir2"},
        {"dir1;dir2", "dir1#dir2"},
        {"file:/x", "file:/x"},
        {"$A:$B", "$A#$B"},
        {"a\\b\\c", "a/b/c"},
        {"\\a:\\b", "/a#/b"},
        {"/a;b:c", "/a#b:c"},
        {"/a:b:c", "/a#b:c"},
        {"x/y:z;w", "x/y#z#w"},
        {"", ""},
    };
    for (auto const& c : cases) {
        CI_String out;
        FsProbe::toInternal(CI_String(c.in), out);
        EXPECT_EQ(c.out, shown(out)) << "input '" << c.in << "'";
    }
    CI_String internal;
    FsProbe::toInternal(CI_String("/p:/q;r"), internal);
    EXPECT_EQ(CI_String("/p:/q:r"), FsProbe::toExternal(internal));
}

TEST_F(FilespecTest, ConversionExpandsVariables)
{
    env.set("ZV_LIST", "/x:/y");
    env.set("ZV_ONE", "/one");
    env.set("ZV_NESTED", "$ZV_LIST");
    env.set("ZV_SEMI", "v1;v2");
    env.set("ZV_EMPTY", "");
    env.unset("ZV_UNSET");
    struct {
        char const* in;
        bool append;
        char const* out;
        bool list;
    } const cases[] = {
        {"$ZV_LIST/conf", false, "/x/conf#/y/conf", true},
        {"$ZV_ONE/conf", true, "/one/conf/", false},
        {"$ZV_NESTED/z", false, "/x/z#/y/z", true},
        {"pre|$ZV_SEMI|post", false, "pre|v1|post#pre|v2|post", true},
        {"$ZV_UNSET", true, "", false},
        {"$ZV_UNSET;/b", false, "/b", false},
        {"/a;$ZV_UNSET", false, "/a", false},
        {"/a;$ZV_UNSET/c;/d", false, "/a#/d", true},
        {"$ZV_UNSET;$ZV_ONE", true, "/one/", false},
        {"$ZV_EMPTY/conf", false, "/conf", false},
        {"/a", true, "/a/", false},
        {"/a/", true, "/a/", false},
        {"base|", true, "base/|", false},
        {"base/|", true, "base/|", false},
        {"a;b/;c|", true, "a/#b/#c/|", true},
        {"", true, "", false},
        {"$ZV_ONE.txt", false, "", false},  // the token runs to the next break
    };
    for (auto const& c : cases) {
        CI_String out;
        dv_bool_t list = FsProbe::cvt(CI_String(c.in), out, c.append);
        EXPECT_EQ(c.out, shown(out)) << "input '" << c.in << "'";
        EXPECT_EQ(c.list, list != 0) << "input '" << c.in << "'";
    }
}

TEST_F(FilespecTest, ExpansionLimit)
{
    env.set("ZV_V", "v");
    env.set("ZV_SELF", "$ZV_SELF");
    struct {
        char const* limit;
        int refs;
        bool throws;
    } const cases[] = {
        {"3", 2, false}, {"3", 3, true}, {nullptr, 24, false}, {nullptr, 25, true},
        {"junk", 24, false},
    };
    for (auto const& c : cases) {
        if (c.limit != nullptr)
            env.set("DV_FILESPEC_EXPAND_LIMIT", c.limit);
        else
            env.unset("DV_FILESPEC_EXPAND_LIMIT");
        std::string text;
        for (int i = 0; i < c.refs; ++i)
            text += "/$ZV_V";
        CI_String out;
        try {
            FsProbe::cvt(CI_String(text.c_str()), out, 0);
            EXPECT_FALSE(c.throws) << c.refs << " references, limit " << (c.limit ? c.limit : "-");
        } catch (CI_ExError const& e) {
            EXPECT_TRUE(c.throws) << c.refs << " references, limit " << (c.limit ? c.limit : "-");
            EXPECT_EQ(CI_TMVE, e.getCode());
            EXPECT_EQ(CI_String(text.c_str()), e.getArg(1));
        }
    }

    env.unset("DV_FILESPEC_EXPAND_LIMIT");
    CI_String out;
    try {
        FsProbe::cvt(CI_String("$ZV_SELF/x"), out, 0);
        ADD_FAILURE() << "a self-referencing variable expanded";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(CI_TMVE, e.getCode());
    }
}

TEST_F(FilespecTest, SiteTreeOverridesFixedTree)
{
    std::string site = tree.path("site"), fixed = tree.path("fixed");
    env.set("DV_SITEMOD", site + ":" + fixed);
    std::string siteFile = tree.touch("site/conf/app.xml");
    std::string fixedFile = tree.touch("fixed/conf/app.xml");

    CI_Filespec fs(CI_Filespec::SITEMOD, "conf", "app.xml");
    EXPECT_EQ(site + "/:" + fixed + "/", str(fs.primaryPart()));
    EXPECT_EQ("conf/", str(fs.defaultPart()));
    EXPECT_EQ("app.xml", str(fs.relatedPart()));
    EXPECT_EQ(CI_Filespec::READ, fs.getRights());

    EXPECT_EQ(siteFile, str(fs.filespec()));
    tree.remove("site/conf/app.xml");
    EXPECT_EQ(fixedFile, str(fs.filespec()));
    EXPECT_EQ(fixed + "/conf/", str(fs.directory()));
    tree.remove("fixed/conf/app.xml");

    try {
        fs.filespec();
        ADD_FAILURE() << "missing file found";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(CI_Exception_::WARNING_Level, e.getLevel());
        EXPECT_EQ(ENOENT, e.getCode());
        CI_Exception_ const* ctx = e.getNext();
        ASSERT_NE(nullptr, ctx);
        EXPECT_EQ(CI_ESPEC, ctx->getCode());
        EXPECT_EQ(site + "/:" + fixed + "/", str(ctx->getArg(1)));
        EXPECT_EQ("conf/", str(ctx->getArg(2)));
        EXPECT_EQ("app.xml", str(ctx->getArg(3)));
    }
    // Without an access check a missing file is no error.
    CI_Filespec dontcare(CI_String((site + ";" + fixed).c_str()), "conf", "app.xml",
                         CI_Filespec::DONTCARE, 1);
    EXPECT_TRUE(dontcare.filespec().isNone());
}

TEST_F(FilespecTest, UnsetVariablesFallBackToCurrentDirectory)
{
    std::string here = tree.touch("app.xml");
    CwdGuard cwd(tree.root());

    CI_Filespec site(CI_Filespec::SITEMOD, "conf", "app.xml");
    EXPECT_TRUE(site.primaryPart().isNull());
    EXPECT_EQ("conf/", str(site.defaultPart()));
    EXPECT_EQ(here, str(site.filespec()));

    CI_Filespec fixed(CI_Filespec::FIXED, "conf", "x");
    EXPECT_EQ("\"\",\"conf/\",\"x\",CI_Filespec::READ", str(fixed.diagnostic()));

    // Writeable tree: the file must be readable and writable.
    CI_Filespec wr(CI_Filespec::WRITEABLE, "", "app.xml");
    EXPECT_EQ(CI_Filespec::RW, wr.getRights());
    EXPECT_EQ(here, str(wr.filespec()));
    EXPECT_THROW(CI_Filespec(CI_Filespec::WRITEABLE, "", "nothere.xml").filespec(), CI_ExWarning);
}

TEST_F(FilespecTest, SegmentsPickTheirTreeAndAccess)
{
    env.set("DV_FIXED", tree.path("f"));
    env.set("DV_SITEMOD", tree.path("s"));
    env.set("DV_WRITEABLE", tree.path("w"));
    struct {
        CI_Filespec::segment seg;
        char const* root;
        CI_Filespec::access rights;
        char const* access;
    } const cases[] = {
        {CI_Filespec::FIXED, "f", CI_Filespec::READ, "READ"},
        {CI_Filespec::SITEMOD, "s", CI_Filespec::READ, "READ"},
        {CI_Filespec::WRITEABLE, "w", CI_Filespec::RW, "RW"},
        {CI_Filespec::EXECUTABLE, "s", CI_Filespec::READ, "READ"},
        {CI_Filespec::CREATABLE, "w", CI_Filespec::CREATE, "CREATE"},
    };
    for (auto const& c : cases) {
        CI_Filespec fs(c.seg, "d", "n.txt");
        std::string expected = "\"" + tree.path(c.root) + "/\",\"d/\",\"n.txt\",CI_Filespec::" +
                               c.access;
        EXPECT_EQ(expected, str(fs.diagnostic())) << "segment " << c.seg;
        EXPECT_EQ(c.rights, fs.getRights()) << "segment " << c.seg;
    }
    // No search path: the default part moves up to be the primary one.
    CI_Filespec beyond(static_cast<CI_Filespec::segment>(9), "d", "n.txt");
    EXPECT_EQ("\"d/\",\"n.txt\",\"\",CI_Filespec::READ", str(beyond.diagnostic()));
}

TEST_F(FilespecTest, AtMostOneList)
{
    CI_Filespec one(CI_String("/a;/b"), "c", "f", CI_Filespec::READ, 1);
    EXPECT_EQ("/a/:/b/", str(one.primaryPart()));
    try {
        CI_Filespec two(CI_String("/a;/b"), "c;d", "f", CI_Filespec::READ, 1);
        ADD_FAILURE() << "two lists accepted";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(EINVAL, e.getCode());
    }

    // dir1:dir2 is a single alternative, so it is no second list.
    CI_Filespec notList(CI_String("/a;/b"), "dir1:dir2", "f", CI_Filespec::READ, 1);
    EXPECT_EQ("dir1:dir2/", str(notList.defaultPart()));

    CI_Filespec added(CI_String("/a;/b"), CI_Filespec::READ, 0);
    EXPECT_THROW(added.addDefault("x;y"), CI_ExError);
    added.addDefault("conf/");
    EXPECT_EQ("conf/", str(added.defaultPart()));
    EXPECT_THROW(added.addDefault("r1;r2"), CI_ExError);
    EXPECT_TRUE(added.relatedPart().isNull());
}

TEST_F(FilespecTest, AddDefaultFillsDefaultThenRelated)
{
    std::string file = tree.touch("conf/x.txt");
    CI_Filespec fs(CI_String((tree.root() + "/").c_str()), CI_Filespec::READ, 0);
    fs.addDefault("conf/");
    fs.addDefault("x.txt", 4);
    EXPECT_EQ("conf/", str(fs.defaultPart()));
    EXPECT_EQ("x.txt", str(fs.relatedPart()));
    EXPECT_EQ(4u, fs.getOptions());
    EXPECT_EQ(file, str(fs.filespec()));

    // A third one leaves the parts as they are; a list there is refused.
    fs.addDefault("other/y.dat");
    EXPECT_EQ("conf/", str(fs.defaultPart()));
    EXPECT_EQ("x.txt", str(fs.relatedPart()));
    EXPECT_THROW(fs.addDefault("a;b"), CI_ExError);
    EXPECT_EQ(file, str(fs.filespec()));
}

TEST_F(FilespecTest, BarSuppressesDefaultPart)
{
    std::string file = tree.touch("base/f.txt");
    tree.touch("base/conf/f.txt");
    CI_Filespec fs(CI_String((tree.path("base") + "|").c_str()), "conf", "f.txt",
                   CI_Filespec::READ, 1);
    EXPECT_EQ(tree.path("base") + "/|", str(fs.primaryPart()));
    EXPECT_EQ(file, str(fs.filespec()));

    CI_Filespec plain(CI_String(tree.path("base").c_str()), "conf", "f.txt", CI_Filespec::READ, 1);
    EXPECT_EQ(tree.path("base/conf/f.txt"), str(plain.filespec()));
}

TEST_F(FilespecTest, ComponentsAndUncheckedFields)
{
    std::string file = tree.touch("d/name.tar.bak");
    CI_Filespec fs(CI_String(file.c_str()), CI_Filespec::READ, 0);
    EXPECT_EQ(file, str(fs.filespec()));
    EXPECT_EQ(file, str(fs.all()));
    EXPECT_EQ(tree.path("d/"), str(fs.directory()));
    EXPECT_EQ("name", str(fs.filename()));
    EXPECT_EQ(".tar", str(fs.type()));
    EXPECT_EQ(".bak", str(fs.subtype()));
    EXPECT_EQ("name.tar.bak", str(fs.basename()));

    // Only whole paths are checked for access.
    CI_Filespec missing(CI_String(tree.path("d/none.cfg").c_str()), CI_Filespec::READ, 0);
    EXPECT_EQ("none", str(missing.filename()));
    EXPECT_EQ(".cfg", str(missing.type()));
    EXPECT_THROW(missing.filespec(), CI_ExWarning);
}

TEST_F(FilespecTest, EscapesAreRefusedUnlessAllowed)
{
    std::string file = tree.touch("b.txt");
    std::string text = tree.path("a/../b.txt");
    tree.mkdirs("a");
    CI_Filespec refused(CI_String(text.c_str()), CI_Filespec::READ, 0);
    EXPECT_TRUE(refused.filespec().isNone());
    CI_Filespec allowed(CI_String(text.c_str()), CI_Filespec::READ, CI_Filespec::OPT_CANESCAPE);
    EXPECT_EQ(file, str(allowed.filespec()));

    CI_Filespec viaDefault(CI_String((tree.path("a") + "/").c_str()), CI_Filespec::READ, 0);
    viaDefault.addDefault("../b.txt");
    EXPECT_TRUE(viaDefault.filespec().isNone());
    CI_Filespec viaDefaultOk(CI_String((tree.path("a") + "/").c_str()), CI_Filespec::READ, 0);
    viaDefaultOk.addDefault("../b.txt", CI_Filespec::OPT_CANESCAPE);
    EXPECT_EQ(file, str(viaDefaultOk.filespec()));
}

TEST_F(FilespecTest, AccessRights)
{
    std::string plain = tree.touch("plain.txt", 0644);
    std::string script = tree.touch("run.sh", 0755);
    tree.mkdirs("out");
    struct {
        std::string path;
        CI_Filespec::access rights;
        bool ok;
    } const cases[] = {
        {plain, CI_Filespec::READ, true},
        {plain, CI_Filespec::DONTCARE, true},
        {plain, CI_Filespec::WRITE, true},
        {plain, CI_Filespec::RW, true},
        {plain, CI_Filespec::EXECUTE, false},
        {script, CI_Filespec::EXECUTE, true},
        {plain, CI_Filespec::CREATE, true},
        {tree.path("out/new.dat"), CI_Filespec::CREATE, true},
        {tree.path("nodir/new.dat"), CI_Filespec::CREATE, false},
        {tree.path("out/new.dat"), CI_Filespec::READ, false},
        {tree.path("out/new.dat"), CI_Filespec::WRITE, false},
    };
    for (auto const& c : cases) {
        CI_Filespec fs(CI_String(c.path.c_str()), c.rights, 0);
        try {
            EXPECT_EQ(c.path, str(fs.filespec())) << c.path << " rights " << c.rights;
            EXPECT_TRUE(c.ok) << c.path << " rights " << c.rights << " passed";
        } catch (CI_ExWarning const& e) {
            EXPECT_FALSE(c.ok) << c.path << " rights " << c.rights << " failed";
            EXPECT_EQ(ENOENT, e.getCode());
            ASSERT_NE(nullptr, e.getNext());
            EXPECT_EQ(CI_ESPECP, e.getNext()->getCode());
            EXPECT_EQ(c.path, str(e.getNext()->getArg(1)));
        }
    }
}

TEST_F(FilespecTest, ChainedContextNamesThePartsPresent)
{
    std::string p = tree.path("p") + "/";
    struct {
        char const* def;
        char const* rel;
        dv_err_t entry;
        int args;
    } const cases[] = {
        {"", "", CI_ESPECP, 1},
        {"", "r.txt", CI_ESPECPR, 2},
        {"d", "", CI_ESPECPD, 2},
        {"d", "r.txt", CI_ESPEC, 3},
    };
    for (auto const& c : cases) {
        CI_Filespec fs(CI_String(p.c_str()), c.def, c.rel, CI_Filespec::READ, 1);
        try {
            fs.filespec();
            ADD_FAILURE() << "found " << c.def << "," << c.rel;
        } catch (CI_ExWarning const& e) {
            ASSERT_NE(nullptr, e.getNext());
            EXPECT_EQ(c.entry, e.getNext()->getCode()) << c.def << "," << c.rel;
            EXPECT_EQ(p, str(e.getNext()->getArg(1)));
            EXPECT_TRUE(e.getNext()->isArgSet(c.args)) << c.def << "," << c.rel;
            EXPECT_FALSE(e.getNext()->isArgSet(c.args + 1)) << c.def << "," << c.rel;
        }
    }
}

TEST_F(FilespecTest, ListPartsParseThroughTheSearch)
{
    std::string a = tree.path("a"), b = tree.path("b");
    tree.mkdirs("b/conf");
    std::string bFile = tree.touch("b/conf/app.xml");
    CI_Filespec fs(CI_String((a + ";" + b).c_str()), "conf", "app.xml", CI_Filespec::READ, 1);
    EXPECT_EQ(bFile, str(fs.filespec()));
    EXPECT_EQ(b + "/conf/", str(fs.directory()));

    std::string aFile = tree.touch("a/conf/app.xml");
    EXPECT_EQ(aFile, str(fs.filespec()));

    CI_Filespec none(CI_String((a + ";" + b).c_str()), "conf", "zz.xml", CI_Filespec::READ, 1);
    try {
        none.filespec();
        ADD_FAILURE() << "zz.xml found";
    } catch (CI_ExWarning const& e) {
        EXPECT_EQ(ENOENT, e.getCode());
        ASSERT_NE(nullptr, e.getNext());
        EXPECT_EQ(CI_ESPEC, e.getNext()->getCode());
        EXPECT_EQ(a + "/:" + b + "/", str(e.getNext()->getArg(1)));
    }
    // Not strict: nothing found is no error.
    EXPECT_TRUE(none.filename().isNone());

    // A new file in the first writable directory.
    CI_Filespec create(CI_String((tree.path("nodir") + ";" + b).c_str()), "conf", "new.dat",
                       CI_Filespec::CREATE, 1);
    EXPECT_EQ(b + "/conf/new.dat", str(create.filespec()));
}

TEST_F(FilespecTest, IsAbsolutePath)
{
    struct {
        char const* text;
        bool abs;
    } const cases[] = {
        {"/etc", true}, {"\\share", true}, {"", false}, {"rel/x", false}, {"c:/x", false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.abs, CI_Filespec::isAbsolutePath(CI_String(c.text)) != 0) << c.text;
        EXPECT_EQ(c.abs, CI_Filespec::isAbsolutePath(c.text) != 0) << c.text;
        EXPECT_EQ(c.abs, CI_Filespec::isAbsolutePath(c.text, 0) != 0) << c.text;
    }
    EXPECT_FALSE(CI_Filespec::isAbsolutePath(static_cast<char const*>(nullptr)));
}

TEST_F(FilespecTest, CleanEnvironment)
{
    char const* src[] = {"A=1", "DV_SHOW_FS_MATCH=*", "B=2", "DV_SHOW_FS_CANDIDATES=1", nullptr};
    char** envp = nullptr;
    ASSERT_EQ(0, dv_si_env_clone(&envp, src));
    CI_Filespec::cleanEnvironment(&envp);
    ASSERT_NE(nullptr, envp);
    EXPECT_STREQ("A=1", envp[0]);
    EXPECT_STREQ("B=2", envp[1]);
    EXPECT_EQ(nullptr, envp[2]);
    dv_si_env_delete(envp);

    try {
        CI_Filespec::cleanEnvironment(nullptr);
        ADD_FAILURE() << "null environment accepted";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(CI_Exception_::FATAL_Level, e.getLevel());
        EXPECT_EQ(EINVAL, e.getCode());
    }
}

// Whether the exception log has an entry containing text since pos.
bool logged(unsigned int& pos, std::string const& text)
{
    CI_String item;
    unsigned int missed = 0;
    bool found = false;
    while (CI_Exception_::getExceptionLogItem(pos, item, missed)) {
        if (strstr(item.data(), text.c_str()) != nullptr)
            found = true;
    }
    return found;
}

TEST_F(FilespecTest, DebugSwitches)
{
    std::string file = tree.touch("app.xml");
    unsigned int pos = 0;
    logged(pos, "");

    env.set("DV_SHOW_FS_MATCH", "*app.xml");
    FsProbe::resetSwitches();
    CI_Filespec::init();
    EXPECT_TRUE(FsProbe::showMatch());
    EXPECT_FALSE(FsProbe::showCandidate());
    EXPECT_TRUE(FsProbe::showInput());
    EXPECT_EQ(CI_String("*app.xml"), FsProbe::wcInput().getPattern());

    CI_Filespec(CI_String(file.c_str()), CI_Filespec::READ, 0).filespec();
    EXPECT_TRUE(logged(pos, "File search file is \"" + file + "\""));
    CI_Filespec(CI_String(tree.path("other.txt").c_str()), CI_Filespec::DONTCARE, 0).filespec();
    EXPECT_FALSE(logged(pos, "File search file is"));

    // "1" stands for everything; a bad pattern keeps the switch on with the
    // match-all pattern and does not turn the input switch on.
    env.unset("DV_SHOW_FS_MATCH");
    env.set("DV_SHOW_FS_CANDIDATES", "1");
    FsProbe::resetSwitches();
    CI_Filespec::init();
    EXPECT_TRUE(FsProbe::showCandidate());
    EXPECT_TRUE(FsProbe::showInput());
    EXPECT_EQ(CI_String("*"), FsProbe::wcInput().getPattern());

    env.unset("DV_SHOW_FS_CANDIDATES");
    env.set("DV_SHOW_FS_MATCH", "[");
    FsProbe::resetSwitches();
    CI_Filespec::init();
    EXPECT_TRUE(FsProbe::showMatch());
    EXPECT_TRUE(FsProbe::wcMatch().getPattern().isNull());
    EXPECT_FALSE(FsProbe::showInput());
    EXPECT_TRUE(logged(pos, "File search DV_SHOW_FS_MATCH bad pattern"));

    FsProbe::resetSwitches();
}

} // namespace
