// File transactions: commit, recovery and clean-up of one file; the
// multi-file transaction over the test context handler's shared store; and
// crash safety: a writer killed at any moment leaves each target either old
// or new, whole, and owner-only.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <memory>
#include <random>
#include <regex>
#include <string>

#include "FileIoUtil.h"
#include "FileTransaction.h"
#include "MultiFileTransaction.h"
#include "TestContextHandler.h"
#include "wxn_test_util.h"

using namespace wxntest;

namespace {

class WxnMultiFileTransaction : public ::testing::Test {
protected:
    void SetUp() override {
        TestContextHandler::install();
        TestContextHandler::reset();
    }
};

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

TEST(WxnFileTransaction, EmptyNamesAreRefused)
{
    EXPECT_EQ(utilityFailure([] { FileTransaction t("", "/x/target"); }),
              "FileTransaction::FileTransaction|Name of the temporary file must not be NULL|27139");
    EXPECT_EQ(utilityFailure([] { FileTransaction t("/x/tmp", ""); }),
              "FileTransaction::FileTransaction|Name of the commit file must not be NULL|27139");
}

TEST(WxnFileTransaction, CommitReplacesTheTargetOwnerOnly)
{
    TempDir dir;
    std::string target = dir / "key.pem", tmp = dir / "key.new";
    writeFile(target, "old", 0644);
    writeFile(tmp, "new", 0644);
    {
        FileTransaction t(tmp.c_str(), target.c_str());
        EXPECT_FALSE(t.isCommitted());
        EXPECT_EQ(str(t.temporaryFileName()), tmp);
        EXPECT_EQ(str(t.commitFileName()), target);
        t.commit();
        EXPECT_TRUE(t.isCommitted());
        EXPECT_EQ(readFile(target), "new");
        EXPECT_EQ(fileMode(target), 0600);
        EXPECT_FALSE(exists(tmp));
        // A committed transaction deletes nothing, even a new file of its
        // temporary name.
        writeFile(tmp, "someone else's");
        t.commit();
    }
    EXPECT_EQ(readFile(tmp), "someone else's");
    EXPECT_EQ(readFile(target), "new");
}

TEST(WxnFileTransaction, UncommittedTransactionLeavesTheTarget)
{
    TempDir dir;
    std::string target = dir / "key.pem", tmp = dir / "key.new";
    writeFile(target, "old", 0644);
    writeFile(tmp, "new");
    { FileTransaction t(tmp.c_str(), target.c_str()); }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(fileMode(target), 0644);
    EXPECT_FALSE(exists(tmp));
}

TEST(WxnFileTransaction, FailedCommitRaisesAndStaysPending)
{
    TempDir dir;
    std::string target = dir / "key.pem", tmp = dir / "gone.tmp";
    writeFile(target, "old");
    FileTransaction t(tmp.c_str(), target.c_str());
    EXPECT_EQ(utilityFailure([&] { t.commit(); }),
              "FileTransaction::commit|Cannot commit " + target + "|27138");
    EXPECT_FALSE(t.isCommitted());
    EXPECT_EQ(readFile(target), "old");
    EXPECT_FALSE(t.recover());
    // Once the temporary file is there, recovery commits it.
    writeFile(tmp, "new");
    EXPECT_TRUE(t.recover());
    EXPECT_TRUE(t.isCommitted());
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(fileMode(target), 0600);
    writeFile(tmp, "later");
    EXPECT_TRUE(t.recover());
    EXPECT_EQ(readFile(target), "new");
}

TEST_F(WxnMultiFileTransaction, TemporaryFilesAreRandomOwnerOnlyAndSharedPerTarget)
{
    TempDir dir;
    MultiFileTransaction m(dir.path().c_str(), false);  // no trailing slash
    std::string a = str(m.addCommitFile("a.xml"));
    EXPECT_EQ(a.substr(0, dir.path().size() + 1), dir.path() + "/");
    EXPECT_TRUE(std::regex_match(baseName(a), std::regex("[a-z0-9]{8}\\.tmp"))) << a;
    EXPECT_TRUE(exists(a));
    EXPECT_EQ(fileMode(a), 0600);
    EXPECT_EQ(readFile(a), "");
    EXPECT_EQ(str(m.addCommitFile("a.xml")), a);
    EXPECT_EQ(str(m.addCommitFile("A.XML")), a);
    std::string b = str(m.addCommitFile("b.xml"));
    EXPECT_NE(b, a);
    EXPECT_EQ(TestContextHandler::transactionsCreated(), 2u);

    std::string scratch = str(m.addTemporaryFile());
    EXPECT_TRUE(std::regex_match(baseName(scratch), std::regex("[a-z0-9]{8}\\.tmp")));
    EXPECT_TRUE(exists(scratch));
}

TEST_F(WxnMultiFileTransaction, InvalidNamesAreRefused)
{
    TempDir dir;
    EXPECT_EQ(utilityFailure([] { MultiFileTransaction m("", true); }),
              "MultiFileTransaction::MultiFileTransaction|Invalid directory name|27139");
    MultiFileTransaction m((dir.path() + "/").c_str(), true);
    for (const char* name : {"sub/a.xml", "a\\b.xml", "/a.xml", ""}) {
        EXPECT_EQ(utilityFailure([&] { m.addCommitFile(name); }),
                  std::string("MultiFileTransaction::addCommitFile|Invalid filename: ") + name + "|27139")
            << name;
        EXPECT_EQ(utilityFailure([&] { m.addNamedTemporaryFile(name); }),
                  std::string("MultiFileTransaction::addCommitFile|Invalid filename: ") + name + "|27139")
            << name;
    }
    EXPECT_TRUE(listDir(dir.path()).empty());
}

TEST_F(WxnMultiFileTransaction, CommitReplacesTargetsAndRemovesScratchFiles)
{
    TempDir dir;
    writeFile(dir / "a.xml", "old a", 0644);
    writeFile(dir / "work.bin", "scratch");
    {
        MultiFileTransaction m(dir.path().c_str(), true);
        writeFile(str(m.addCommitFile("a.xml")), "new a", 0644);
        writeFile(str(m.addCommitFile("b.xml")), "new b", 0644);
        writeFile(str(m.addTemporaryFile()), "scratch");
        m.addNamedTemporaryFile("work.bin");
        m.commit();
        EXPECT_EQ(readFile(dir / "a.xml"), "new a");
        EXPECT_EQ(readFile(dir / "b.xml"), "new b");
        EXPECT_EQ(fileMode(dir / "a.xml"), 0600);
        EXPECT_EQ(fileMode(dir / "b.xml"), 0600);
        EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.xml", "b.xml"}));
        m.commit();  // nothing new
    }
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"a.xml", "b.xml"}));
}

TEST_F(WxnMultiFileTransaction, DestroyedUncommittedLeavesTargetsAndCleansUp)
{
    TempDir dir;
    writeFile(dir / "a.xml", "old a");
    writeFile(dir / "work.bin", "scratch");
    {
        MultiFileTransaction m(dir.path().c_str(), false);
        writeFile(str(m.addCommitFile("a.xml")), "new a");
        writeFile(str(m.addCommitFile("b.xml")), "new b");
        m.addTemporaryFile();
        m.addNamedTemporaryFile("work.bin");
        EXPECT_EQ(listDir(dir.path()).size(), 5u);
    }
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"a.xml"});
    EXPECT_EQ(readFile(dir / "a.xml"), "old a");
}

TEST_F(WxnMultiFileTransaction, FailureStopsTheCommitWithoutUndo)
{
    TempDir dir;
    writeFile(dir / "a.xml", "old a");
    writeFile(dir / "b.xml", "old b");
    MultiFileTransaction m(dir.path().c_str(), false);
    writeFile(str(m.addCommitFile("a.xml")), "new a");
    std::string tb = str(m.addCommitFile("b.xml"));
    std::string scratch = str(m.addTemporaryFile());
    ::unlink(tb.c_str());
    EXPECT_EQ(utilityFailure([&] { m.commit(); }),
              "FileTransaction::commit|Cannot commit " + (dir / "b.xml") + "|27138");
    EXPECT_EQ(readFile(dir / "a.xml"), "new a");
    EXPECT_EQ(readFile(dir / "b.xml"), "old b");
    EXPECT_TRUE(exists(scratch));
}

namespace {

const size_t VERSION_SIZE = 1024 * 1024;

// Version v of a file: its number, then bytes that depend on it.
std::string version(unsigned v)
{
    std::string s = "v" + std::to_string(v) + "\n";
    s.resize(VERSION_SIZE);
    for (size_t i = s.find('\n') + 1; i < VERSION_SIZE; ++i)
        s[i] = static_cast<char>((i * 31 + v * 17) & 0xff);
    return s;
}

// "" when content is one whole version, else what is wrong.
std::string wholeVersion(const std::string& content)
{
    if (content.size() != VERSION_SIZE || content[0] != 'v')
        return "torn or empty (" + std::to_string(content.size()) + " bytes)";
    unsigned v = static_cast<unsigned>(std::stoul(content.substr(1, content.find('\n'))));
    return content == version(v) ? "" : "mixed content of version " + std::to_string(v);
}

// Rewrites the files for ever; says "ready" on fd once every file has been
// written once, so that the kills fall into the steady state.
[[noreturn]] void writeForever(const std::string& dir, int fd)
{
    FileIoUtil io;
    for (unsigned v = 1;; ++v) {
        std::string data = version(v);
        const uint32_t n = static_cast<uint32_t>(data.size());
        // The whole-file writes come more often: each is over quickly.
        if (v % 4 == 1) {
            MultiFileTransaction m(dir.c_str(), true);
            std::string a = str(m.addCommitFile("key.pem"));
            std::string b = str(m.addCommitFile("cert.pem"));
            io.writeSecureData(a.c_str(), WXNSecureBuffer(data.data(), n));
            io.writeData(b.c_str(), WXNBuffer(data.data(), n));
            m.commit();
        }
        io.writeSecureData((dir + "/secret.bin").c_str(), WXNSecureBuffer(data.data(), n));
        io.writeData((dir + "/plain.bin").c_str(), WXNBuffer(data.data(), n));
        if (v == 1 && (write(fd, "r", 1) != 1 || close(fd) != 0))
            _exit(3);
    }
}

}  // namespace

TEST_F(WxnMultiFileTransaction, WriterKilledAtAnyMomentLeavesWholeFiles)
{
    TempDir dir;
    const char* const names[] = {"key.pem", "cert.pem", "secret.bin", "plain.bin"};
    for (const char* name : names)
        writeFile(dir / name, version(0), 0600);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<long> delayUs(0, 30000);
    for (int round = 0; round < 60; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            writeForever(dir.path(), ready[1]);
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "round " << round;
        close(ready[0]);
        struct timespec ts = {0, delayUs(rng) * 1000};
        nanosleep(&ts, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        for (const char* name : names) {
            EXPECT_EQ(wholeVersion(readFile(dir / name)), "") << name << ", round " << round;
            EXPECT_EQ(fileMode(dir / name), 0600) << name << ", round " << round;
        }
    }
}
