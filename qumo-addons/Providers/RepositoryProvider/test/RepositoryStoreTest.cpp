#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "RepositoryException.h"
#include "RepositoryFileNames.h"
#include "RepositoryStore.h"
#include "RepositoryTestSupport.h"

using namespace repotest;
using qumo::repository::instanceNameToKey;
using qumo::repository::keyToFileName;

namespace {

typedef WXNSmrPtr<IWexaTransaction> Txn;

std::string fileOf(const ScratchBase& base, const WXNSmrPtr<IWexaInstanceName>& name)
{
    return base.reposDir() + "/" + keyToFileName(instanceNameToKey(name));
}

WXNSmrPtr<WXNString> text(const char* s) { return WXNSmrPtr<WXNString>(new WXNString(s)); }

std::vector<std::string> ids(const RepositoryStore::ObjectList& list)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; i < list->entries(); ++i)
        out.push_back(str((*list)[i]->getClassName()) + "/" +
                      str((*list)[i]->getPropertyByName(WXNString("Id"))->getValue()->toString()));
    return out;
}

bool has(RepositoryStore& store, const WXNSmrPtr<IWexaInstanceName>& name)
{
    Txn txn;
    WXNSmrPtr<bool> result;
    EXPECT_EQ(0u, store.hasInstance(txn, name, result));
    return !result.IsNull() && *result;
}

// An instance of CIM_Base keyed id whose string array "Tags" holds tags.
WXNSmrPtr<IWexaObject> tagged(const char* id, const std::vector<const char*>& tags)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > entries(
        new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    for (const char* tag : tags)
        entries->append(serialtest::value(new CWexaValue(WXNString(tag))));
    const WXNSmrPtr<IWexaType> arrayType(
        new CWexaType(WXNString("string"), false, false, true, false, false));
    return serialtest::instance(
        "hostA", "root/test", "CIM_Base",
        {serialtest::prop("Id", serialtest::value(new CWexaValue(WXNString(id))), true),
         serialtest::prop("Tags", serialtest::value(new CWexaValue(entries, arrayType)))});
}

}  // namespace

TEST(RepositoryStore, AddGetHasRemoveReplace)
{
    ScratchBase base;
    TestContext context;
    RepositoryStore store(context);
    Txn txn;
    EXPECT_EQ(base.path + "/QumoDefaultReposDir", str(store.reposDirName()));
    EXPECT_EQ(1000u, store.maxInstanceCount());

    WXNSmrPtr<IWexaObject> first = item("CIM_Base", "a", "one");
    ASSERT_EQ(0u, store.addInstance(txn, first));
    std::string file = fileOf(base, nameOf("CIM_Base", "a"));
    ASSERT_TRUE(exists(file));
    std::string written = readWhole(file);
    EXPECT_NE(std::string::npos, written.find("one"));

    // A second add of the key, even from another host, changes nothing.
    EXPECT_EQ(1u, store.addInstance(txn, item("CIM_Base", "a", "two", "hostB")));
    EXPECT_EQ(written, readWhole(file));
    EXPECT_EQ(1u, store.curInstanceCount());

    WXNSmrPtr<bool> untouched;
    EXPECT_EQ(1u, store.hasInstance(txn, WXNSmrPtr<IWexaInstanceName>(), untouched));
    EXPECT_TRUE(untouched.IsNull());
    EXPECT_TRUE(has(store, nameOf("CIM_Base", "a", "hostB")));
    EXPECT_FALSE(has(store, nameOf("CIM_Base", "b")));

    WXNSmrPtr<IWexaObject> got;
    EXPECT_EQ(2u, store.getInstance(txn, WXNSmrPtr<IWexaInstanceName>(), got));
    EXPECT_EQ(1u, store.getInstance(txn, nameOf("CIM_Base", "b"), got));
    EXPECT_TRUE(got.IsNull());
    EXPECT_EQ(0u, store.getInstance(txn, nameOf("CIM_Base", "a"), got));
    EXPECT_EQ(first.Get(), got.Get());

    EXPECT_EQ(2u, store.addInstance(txn, WXNSmrPtr<IWexaObject>()));
    EXPECT_EQ(2u, store.replaceInstance(txn, WXNSmrPtr<IWexaObject>()));
    EXPECT_EQ(1u, store.replaceInstance(txn, item("CIM_Base", "b")));
    EXPECT_FALSE(exists(fileOf(base, nameOf("CIM_Base", "b"))));

    ASSERT_EQ(0u, store.replaceInstance(txn, item("CIM_Base", "a", "three")));
    EXPECT_EQ(0u, store.getInstance(txn, nameOf("CIM_Base", "a"), got));
    EXPECT_EQ("three", payloadOf(got));
    EXPECT_NE(std::string::npos, readWhole(file).find("three"));
    EXPECT_EQ(1u, store.curInstanceCount());

    EXPECT_EQ(1u, store.removeInstance(txn, nameOf("CIM_Base", "b")));
    EXPECT_EQ(0u, store.removeInstance(txn, nameOf("CIM_Base", "a")));
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(0u, store.curInstanceCount());
    EXPECT_EQ(1u, store.removeInstance(txn, nameOf("CIM_Base", "a")));
}

TEST(RepositoryStore, AnUnchangedReplaceLeavesTheFileAsItIs)
{
    ScratchBase base;
    TestContext context;
    RepositoryStore store(context);
    Txn txn;
    ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", "a", "one")));
    const std::string file = fileOf(base, nameOf("CIM_Base", "a"));
    struct stat before {};
    ASSERT_EQ(0, ::stat(file.c_str(), &before));
    // The same document again: not written, the file keeps its inode.
    ASSERT_EQ(0u, store.replaceInstance(txn, item("CIM_Base", "a", "one")));
    struct stat same {};
    ASSERT_EQ(0, ::stat(file.c_str(), &same));
    EXPECT_EQ(before.st_ino, same.st_ino);
    // Another document: written anew through its temporary file.
    ASSERT_EQ(0u, store.replaceInstance(txn, item("CIM_Base", "a", "two")));
    struct stat changed {};
    ASSERT_EQ(0, ::stat(file.c_str(), &changed));
    EXPECT_NE(before.st_ino, changed.st_ino);
    EXPECT_NE(std::string::npos, readWhole(file).find("two"));
}

TEST(RepositoryStore, Capacity)
{
    ScratchBase base(2);
    TestContext context;
    RepositoryStore store(context);
    Txn txn;
    EXPECT_EQ(2u, store.maxInstanceCount());
    ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", "a")));
    ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", "b")));
    EXPECT_EQ(3u, store.addInstance(txn, item("CIM_Base", "c")));
    EXPECT_FALSE(exists(fileOf(base, nameOf("CIM_Base", "c"))));
    EXPECT_EQ(2u, filesIn(base.reposDir()).size());
    ASSERT_EQ(0u, store.removeInstance(txn, nameOf("CIM_Base", "a")));
    EXPECT_EQ(0u, store.addInstance(txn, item("CIM_Base", "c")));
    EXPECT_TRUE(exists(fileOf(base, nameOf("CIM_Base", "c"))));
}

TEST(RepositoryStore, SurvivesRestartPurgeRevertDelete)
{
    ScratchBase base;
    TestContext context;
    Txn txn;
    {
        RepositoryStore store(context);
        ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", "a", "one")));
        ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Sub", "b", "two", "advertised.example")));
        ASSERT_EQ(0u, store.replaceInstance(txn, item("CIM_Sub", "b", "three")));
    }
    RepositoryStore store(context);
    EXPECT_EQ(2u, store.curInstanceCount());
    WXNSmrPtr<IWexaObject> got;
    ASSERT_EQ(0u, store.getInstance(txn, nameOf("CIM_Base", "a"), got));
    EXPECT_EQ("one", payloadOf(got));
    ASSERT_EQ(0u, store.getInstance(txn, nameOf("CIM_Sub", "b"), got));
    EXPECT_EQ("three", payloadOf(got));

    std::set<std::string> files = filesIn(base.reposDir());
    std::string fileA = fileOf(base, nameOf("CIM_Base", "a"));
    std::string contentA = readWhole(fileA);

    EXPECT_EQ(0u, store.dontUseThisPurge(txn));
    EXPECT_FALSE(has(store, nameOf("CIM_Base", "a")));
    EXPECT_FALSE(has(store, nameOf("CIM_Sub", "b")));
    EXPECT_EQ(0u, store.curInstanceCount());
    EXPECT_EQ(files, filesIn(base.reposDir()));

    EXPECT_EQ(0u, store.dontUseThisRevert(txn));
    EXPECT_EQ(2u, store.curInstanceCount());
    EXPECT_TRUE(has(store, nameOf("CIM_Base", "a")));
    EXPECT_EQ(files, filesIn(base.reposDir()));
    EXPECT_EQ(contentA, readWhole(fileA));

    EXPECT_EQ(0u, store.dontUseThisDelete(txn));
    EXPECT_TRUE(filesIn(base.reposDir()).empty());
    EXPECT_EQ(0u, store.getInstance(txn, nameOf("CIM_Sub", "b"), got));
    EXPECT_EQ("three", payloadOf(got));
}

TEST(RepositoryStore, StringArrayEntriesSurviveARestart)
{
    ScratchBase base;
    TestContext context;
    Txn txn;
    const char* const tags[] = {"<&>", "", "x y", ""};
    {
        RepositoryStore store(context);
        ASSERT_EQ(0u, store.addInstance(txn, tagged("a", std::vector<const char*>(
                                                             std::begin(tags), std::end(tags)))));
    }
    RepositoryStore store(context);
    WXNSmrPtr<IWexaObject> got;
    ASSERT_EQ(0u, store.getInstance(txn, nameOf("CIM_Base", "a"), got));
    WXNSmrPtr<IWexaProperty> read = got->getPropertyByName(WXNString("Tags"));
    ASSERT_FALSE(read.IsNull());
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > entries = read->getValue()->getArray();
    ASSERT_FALSE(entries.IsNull());
    ASSERT_EQ(4u, entries->entries());
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(tags[i], str(entries->at(i)->getAsString())) << i;
        EXPECT_TRUE(entries->at(i)->isAssigned()) << i;
    }
}

TEST(RepositoryStore, StringBlanksSurviveARestart)
{
    ScratchBase base;
    TestContext context;
    Txn txn;
    const char* const texts[] = {" x ", "   ", "\tx\n", "a  b", "", "\n", "x\r\n"};
    const size_t count = sizeof texts / sizeof texts[0];
    {
        RepositoryStore store(context);
        for (size_t i = 0; i < count; ++i) {
            const std::string id = "p" + std::to_string(i);
            ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", id.c_str(), texts[i]))) << i;
        }
        ASSERT_EQ(0u, store.addInstance(txn, tagged(" spaced ", std::vector<const char*>(
                                                                    texts, texts + count))));
    }
    RepositoryStore store(context);
    EXPECT_EQ(count + 1, store.curInstanceCount());
    WXNSmrPtr<IWexaObject> got;
    for (size_t i = 0; i < count; ++i) {
        const std::string id = "p" + std::to_string(i);
        ASSERT_EQ(0u, store.getInstance(txn, nameOf("CIM_Base", id.c_str()), got)) << i;
        EXPECT_EQ(texts[i], payloadOf(got)) << i;
    }
    // The key keeps its blanks, so the instance is found under it.
    ASSERT_EQ(0u, store.getInstance(txn, nameOf("CIM_Base", " spaced "), got));
    ASSERT_FALSE(got.IsNull());
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > entries =
        got->getPropertyByName(WXNString("Tags"))->getValue()->getArray();
    ASSERT_FALSE(entries.IsNull());
    ASSERT_EQ(count, entries->entries());
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(texts[i], str(entries->at(i)->getAsString())) << i;
}

TEST(RepositoryStore, GetInstances)
{
    ScratchBase base;
    TestContext context;
    context.classes->add("CIM_Empty", "");
    RepositoryStore store(context);
    Txn txn;
    WXNSmrPtr<IWexaObject> foreign = serialtest::instance(
        "hostA", "root/other", "CIM_Base",
        {serialtest::prop("Id", serialtest::value(new CWexaValue(WXNString("f"))), true)});
    for (const WXNSmrPtr<IWexaObject>& inst :
         {item("CIM_Sub", "b"), item("CIM_Base", "z"), item("CIM_Base", "a"), item("CIM_Other", "c"),
          item("CIM_Unknown", "u"), item("CIM_Throws", "t"), foreign})
        ASSERT_EQ(0u, store.addInstance(txn, inst));
    context.classes->throwing.insert("CIM_Throws");

    struct Case {
        const char* className;
        std::vector<std::string> expected;
    } cases[] = {
        {"CIM_Base", {"CIM_Base/a", "CIM_Base/z", "CIM_Sub/b"}},
        {"CIM_Sub", {"CIM_Sub/b"}},
        {"CIM_Other", {"CIM_Other/c"}},
        {"CIM_Empty", {}},
    };
    for (const Case& c : cases) {
        RepositoryStore::ObjectList results;
        ASSERT_EQ(0u, store.getInstances(txn, text("root/test"), text(c.className), results))
            << c.className;
        ASSERT_FALSE(results.IsNull()) << c.className;
        EXPECT_EQ(c.expected, ids(results)) << c.className;
    }

    RepositoryStore::ObjectList results;
    EXPECT_EQ(2u, store.getInstances(txn, WXNSmrPtr<WXNString>(), text("CIM_Base"), results));
    EXPECT_EQ(2u, store.getInstances(txn, text("root/test"), WXNSmrPtr<WXNString>(), results));
    EXPECT_EQ(1u, store.getInstances(txn, text("root/test"), text("CIM_Nothing"), results));
    EXPECT_TRUE(results.IsNull());
    EXPECT_THROW(store.getInstances(txn, text("root/test"), text("CIM_Throws"), results),
                 WexaBaseException);
}

TEST(RepositoryStore, BadFilesAreSkippedAtStart)
{
    ScratchBase base;
    TestContext context;
    Txn txn;
    {
        RepositoryStore store(context);
        for (const char* id : {"a", "b", "c"})
            ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", id)));
        ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Gone", "g")));
    }
    writeWhole(base.reposDir() + "/garbage.xml", "<?xml version=\"1.0\"?><Instance");
    // Well-formed, with a value of a type nobody knows.
    writeWhole(base.reposDir() + "/untyped.xml",
               "<?xml version=\"1.0\"?>\n<Instance hostName=\"hostA\" nameSpace=\"root/test\" "
               "class=\"CIM_Base\">\n<Property name=\"Id\" isKey=\"true\">\n<Value type=\"strinG\">\n"
               "u\n</Value>\n</Property>\n</Instance>\n");
    writeWhole(base.reposDir() + "/leftover.xml.tmp", "partial");
    context.classes->throwing.insert("CIM_Gone");
    QumoConfigManager::getInstance()->setUint32("Repository", "MaxInstanceCount", 2);

    serialtest::ServerLogRecorder log;
    RepositoryStore store(context);
    EXPECT_EQ(2u, store.curInstanceCount());
    EXPECT_FALSE(has(store, nameOf("CIM_Gone", "g")));
    EXPECT_FALSE(exists(base.reposDir() + "/leftover.xml.tmp"));
    EXPECT_TRUE(exists(base.reposDir() + "/garbage.xml"));
    EXPECT_TRUE(exists(fileOf(base, nameOf("CIM_Gone", "g"))));

    int skipped = 0, full = 0;
    for (const serialtest::LoggedLine& line : log.lines) {
        if (line.text.find("Skipping persistence file") != std::string::npos)
            ++skipped;
        if (line.text.find("MaxInstanceCount 2") != std::string::npos)
            ++full;
    }
    EXPECT_EQ(3, skipped);
    EXPECT_EQ(1, full);
}

TEST(RepositoryStore, FailedWritesLeaveTheStoreAsItWas)
{
    ScratchBase base;
    TestContext context;
    RepositoryStore store(context);
    Txn txn;
    ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", "a", "one")));
    std::string fileA = fileOf(base, nameOf("CIM_Base", "a"));
    std::string fileB = fileOf(base, nameOf("CIM_Base", "b"));
    std::string contentA = readWhole(fileA);
    // A directory where the temporary file would go makes the write fail.
    ASSERT_EQ(0, ::mkdir((fileA + ".tmp").c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((fileB + ".tmp").c_str(), 0755));

    struct Case {
        const char* what;
        bool replace;
        const char* id;
        std::string path;
    } cases[] = {{"replace", true, "a", fileA}, {"add", false, "b", fileB}};
    for (const Case& c : cases) {
        try {
            WXNSmrPtr<IWexaObject> inst = item("CIM_Base", c.id, "two");
            c.replace ? store.replaceInstance(txn, inst) : store.addInstance(txn, inst);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const RepositoryException& e) {
            EXPECT_EQ("Unable to open persistence file \"" + c.path + "\" for writing.",
                      str(e.getMessage()))
                << c.what;
            EXPECT_EQ("Repository Provider", str(e.getWhere())) << c.what;
        }
    }
    WXNSmrPtr<IWexaObject> got;
    ASSERT_EQ(0u, store.getInstance(txn, nameOf("CIM_Base", "a"), got));
    EXPECT_EQ("one", payloadOf(got));
    EXPECT_EQ(contentA, readWhole(fileA));
    EXPECT_FALSE(has(store, nameOf("CIM_Base", "b")));
    EXPECT_FALSE(exists(fileB));
    EXPECT_EQ(1u, store.curInstanceCount());

    // A plain file where the directory belongs.
    ScratchBase other;
    writeWhole(other.reposDir(), "not a directory");
    RepositoryStore blocked(context);
    EXPECT_THROW(blocked.addInstance(txn, item("CIM_Base", "a")), RepositoryException);
    EXPECT_EQ(0u, blocked.curInstanceCount());
}

TEST(RepositoryStore, ControlCharactersAreRefusedNotStoredUnreadable)
{
    ScratchBase base;
    TestContext context;
    Txn txn;
    {
        RepositoryStore store(context);
        ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", "a", "one")));
        const std::string fileA = fileOf(base, nameOf("CIM_Base", "a"));
        const std::string contentA = readWhole(fileA);
        struct Case {
            const char* what;
            bool replace;
            const char* id;
            const char* payload;
        } cases[] = {{"add, payload", false, "b", "x\x01y"},
                     {"add, key", false, "c\x1f", "two"},
                     {"replace", true, "a", "\x7f is fine, \x1b is not"}};
        for (const Case& c : cases) {
            try {
                WXNSmrPtr<IWexaObject> inst = item("CIM_Base", c.id, c.payload);
                c.replace ? store.replaceInstance(txn, inst) : store.addInstance(txn, inst);
                ADD_FAILURE() << c.what << ": no exception";
            } catch (const RepositoryException& e) {
                EXPECT_NE(std::string::npos, str(e.getMessage()).find("control character 0x"))
                    << c.what << ": " << str(e.getMessage());
            }
        }
        EXPECT_EQ(1u, store.curInstanceCount());
        EXPECT_EQ(contentA, readWhole(fileA));
        EXPECT_FALSE(has(store, nameOf("CIM_Base", "b")));
    }
    // Nothing unreadable was left behind: the next start finds the one.
    RepositoryStore store(context);
    EXPECT_EQ(1u, store.curInstanceCount());
    WXNSmrPtr<IWexaObject> got;
    ASSERT_EQ(0u, store.getInstance(txn, nameOf("CIM_Base", "a"), got));
    EXPECT_EQ("one", payloadOf(got));
}

TEST(RepositoryStore, DirectoryFromSettings)
{
    ScratchBase base;
    TestContext context;
    char cwd[4096];
    ASSERT_NE(nullptr, ::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, ::chdir(base.path.c_str()));
    ::unsetenv("PELK_QUMO_DIR_BASE");
    {
        RepositoryStore store(context);
        EXPECT_EQ("./QumoDefaultReposDir", str(store.reposDirName()));
        Txn txn;
        EXPECT_FALSE(exists(base.reposDir()));
        ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", "a")));
        EXPECT_TRUE(exists(fileOf(base, nameOf("CIM_Base", "a"))));
    }
    ::setenv("PELK_QUMO_DIR_BASE", "", 1);
    QumoConfigManager::getInstance()->setString("Repository", "RepositoryDirPath", "/abs/dir");
    {
        RepositoryStore store(context);
        EXPECT_EQ(".//abs/dir", str(store.reposDirName()));
    }
    QumoConfigManager::getInstance()->setString("Repository", "RepositoryDirPath",
                                                "QumoDefaultReposDir");
    ASSERT_EQ(0, ::chdir(cwd));
}

// Under the usual umask as well: what the store writes is the owner's only,
// the directory it makes (with its missing parents), the first file of an
// instance and the file that replaces it.
TEST(RepositoryStore, FilesAreTheOwnersOnly)
{
    ScratchBase base;
    const std::string dir = base.path + "/nested/store";
    QumoConfigManager::getInstance()->setString("Repository", "RepositoryDirPath",
                                                "nested/store");
    const mode_t umaskBefore = ::umask(022);
    TestContext context;
    Txn txn;
    std::string file;
    {
        RepositoryStore store(context);
        ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Base", "a", "one")));
        file = dir + "/" + keyToFileName(instanceNameToKey(nameOf("CIM_Base", "a")));
        struct Case {
            const char* what;
            std::string path;
            mode_t mode;
        } added[] = {{"parent made on the way", base.path + "/nested", 0700},
                     {"directory", dir, 0700},
                     {"added file", file, 0600}};
        for (const Case& c : added) {
            struct stat st;
            ASSERT_EQ(0, ::stat(c.path.c_str(), &st)) << c.what;
            EXPECT_EQ(c.mode, st.st_mode & 0777) << c.what;
        }
        ASSERT_EQ(0, ::chmod(file.c_str(), 0644));
        ASSERT_EQ(0u, store.replaceInstance(txn, item("CIM_Base", "a", "two")));
    }
    struct stat st;
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777) << "the replacing file";
    ::umask(umaskBefore);
    QumoConfigManager::getInstance()->setString("Repository", "RepositoryDirPath",
                                                "QumoDefaultReposDir");
}
