// Port utilities: file operations, the module handle, MuxHolder and
// blockForever.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "CI_Mutex.h"
#include "WXNPort.h"

namespace {

class WxnPortFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                           "/wxnport.XXXXXX";
        char* made = mkdtemp(&tmpl[0]);
        ASSERT_NE(made, nullptr);
        _dir = made;
    }
    void TearDown() override
    {
        if (!_dir.empty())
            system(("chmod -R u+rwx '" + _dir + "' && rm -rf '" + _dir + "'").c_str());
    }
    std::string path(const char* name) const { return _dir + "/" + name; }
    static void write(const std::string& p, const char* text) { std::ofstream(p) << text; }
    static std::string read(const std::string& p)
    {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static bool exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

    std::string _dir;
};

}  // namespace

TEST_F(WxnPortFiles, RenameReplacesTargetAndReportsErrors)
{
    write(path("a"), "new");
    write(path("b"), "old");
    EXPECT_EQ(WXNPort::renameFile(path("a").c_str(), path("b").c_str()), 0);
    EXPECT_FALSE(exists(path("a")));
    EXPECT_EQ(read(path("b")), "new");
    EXPECT_EQ(WXNPort::renameFile(path("missing").c_str(), path("c").c_str()), ENOENT);
}

TEST_F(WxnPortFiles, DeleteAndMkdirResults)
{
    write(path("f"), "x");
    struct Case {
        const char* what;
        int got;
        int want;
    };
    const Case cases[] = {
        {"delete existing", WXNPort::deleteFile(path("f").c_str()), 0},
        {"delete missing", WXNPort::deleteFile(path("f").c_str()), ENOENT},
        {"delete null", WXNPort::deleteFile(nullptr), EINVAL},
        {"mkdir new", WXNPort::mkdir(path("d").c_str()), 0},
        {"mkdir existing", WXNPort::mkdir(path("d").c_str()), EEXIST},
        {"mkdir null", WXNPort::mkdir(nullptr), EINVAL},
        {"mkdir missing parent", WXNPort::mkdir(path("no/such").c_str()), ENOENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_FALSE(exists(path("f")));

    struct stat st;
    ASSERT_EQ(stat(path("d").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0755u & ~mask);
}

// Unlink refused for lack of permission: the file is made owner-writable,
// the retry fails as well and its error is returned.
TEST_F(WxnPortFiles, DeleteRetriesAfterChmodAndReportsSecondFailure)
{
    std::string sub = path("ro");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    std::string file = sub + "/victim";
    write(file, "x");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);

    if (geteuid() != 0) {
        ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
        EXPECT_EQ(WXNPort::deleteFile(file.c_str()), EACCES);
    } else {
        // Root may unlink anything: run the call as an unprivileged owner of
        // the file in a directory it may not write.
        const uid_t nobody = 65534;
        ASSERT_EQ(chmod(_dir.c_str(), 0755), 0);
        ASSERT_EQ(chown(file.c_str(), nobody, nobody), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(100);
            _exit(WXNPort::deleteFile(file.c_str()));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), EACCES);
    }
    EXPECT_TRUE(exists(file));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0200u) << "the file should keep the changed mode";
}

TEST_F(WxnPortFiles, FsyncAndChangeOwner)
{
    std::string f = path("sync");
    int fd = open(f.c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    EXPECT_EQ(WXNPort::fsync(fd), 0);
    close(fd);
    EXPECT_EQ(WXNPort::fsync(fd), EBADF);

    EXPECT_EQ(WXNPort::changeFileOwner(f.c_str(), getuid(), getgid()), 0);
    errno = 0;
    EXPECT_EQ(WXNPort::changeFileOwner(path("missing").c_str(), getuid(), getgid()), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(WxnPort, ConstantsAndModuleHandle)
{
    EXPECT_EQ(WXNPort::SI_RUSR, S_IRUSR);
    EXPECT_EQ(WXNPort::SI_WUSR, S_IWUSR);
    EXPECT_EQ(WXNPort::SI_RGRP, S_IRGRP);
    EXPECT_EQ(WXNPort::SI_ROTH, S_IROTH);
    EXPECT_EQ(WXNPort::SI_O_RDONLY, O_RDONLY);
    EXPECT_EQ(WXNPort::SI_O_RDWR, O_RDWR);
    EXPECT_EQ(WXNPort::SI_O_CREAT, O_CREAT);
    EXPECT_EQ(WXNPort::SI_O_TRUNC, O_TRUNC);
    EXPECT_TRUE(WXNPort::providerLibraryExt == "so");

    void* self = WXNPort::getModuleHandle();
    ASSERT_NE(self, nullptr);
    // The program's handle sees the libraries it was linked with.
    EXPECT_NE(dlsym(self, "dv_si_nanosleep"), nullptr);
    dlclose(self);
}

TEST(WxnPort, MuxHolderHoldsForItsScope)
{
    CI_Mutex mu;
    auto otherCanLock = [&] {
        return std::async(std::launch::async, [&] {
                   bool got = mu.tryLock() != 0;
                   if (got)
                       mu.unlock();
                   return got;
               })
            .get();
    };
    {
        WXNPort::MuxHolder holder(&mu);
        EXPECT_FALSE(otherCanLock());
    }
    EXPECT_TRUE(otherCanLock());
}

static void ignoreSignal(int) {}

TEST(WxnPort, BlockForeverSurvivesInterruptions)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct sigaction sa = {};
        sa.sa_handler = ignoreSignal;
        sigaction(SIGUSR1, &sa, nullptr);
        WXNPort::blockForever();
        _exit(3);   // never reached
    }
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, SIGUSR1);   // interrupts the sleep; the loop must resume
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "blockForever returned";
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}
