// Named pipes: choosing the pipe directory (and what is logged about it),
// name lengths, listen/connect/accept with transfers, time-outs, the
// socket file's permissions and replacement, and argument checks.
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core_test_util.h"

#include "dv_si_error.h"
#include "dv_si_pipe.h"
#include "dv_si_syslog.h"

namespace {

// Mode of the last Unix-domain socket file, read right after its bind.
std::atomic<int> modeAfterBind{-1};

}  // namespace

// Sees every bind of the process; records the file's mode before the layer
// could change it.
extern "C" int bind(int fd, const struct sockaddr *addr, socklen_t len)
{
    int rc = static_cast<int>(syscall(SYS_bind, fd, addr, len));
    if (rc == 0 && addr != nullptr && addr->sa_family == AF_UNIX) {
        const struct sockaddr_un *un = reinterpret_cast<const struct sockaddr_un *>(addr);
        struct stat st;
        if (lstat(un->sun_path, &st) == 0)
            modeAfterBind = static_cast<int>(st.st_mode & 07777);
    }
    return rc;
}

namespace {

using core_test::TempDir;
using core_test::EnvVar;

std::string path_of(const si_pipe_conn_t &p)
{
    return p.address.pipeAddr.sun_path;
}

std::string unset_line()
{
    return "PIPE-E-Environment variable DV_PIPEDIR not set or invalid; using /tmp\n\n";
}

// Chooses the pipe directory again under the given settings and returns
// what was logged to standard error at the informational level.
std::string choose_dir(const char *pipedir, const char *need, dv_err_t *result)
{
    EnvVar dir("DV_PIPEDIR", pipedir);
    EnvVar needVar("DV_NEED_PIPEDIR", need);
    int savedMask = dv_si_errmask;
    dv_si_errmask = SI_LOGMASK_INFORMATIONAL;
    testing::internal::CaptureStderr();
    *result = dv_si_pipe_component_init();
    std::string err = testing::internal::GetCapturedStderr();
    dv_si_errmask = savedMask;
    return err;
}

std::string prefix_now()
{
    si_pipe_conn_t p;
    EXPECT_EQ(dv_si_pipe_init(&p, "x", 0), 0);
    std::string path = path_of(p);
    return path.substr(0, path.size() - 1);
}

TEST(PipeDirectory, ChoiceAndMessages)
{
    TempDir tmp;
    ASSERT_FALSE(tmp.path().empty());
    std::string plainFile = tmp.path() + "/plain";
    FILE *f = fopen(plainFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    std::string missing = tmp.path() + "/missing";
    std::string notDirLines = "PIPE-E-Couldn't access named pipe base directory (" +
                              plainFile + "/)\n <SYS>-" + dv_si_strerror(ENOTDIR) + "\n\n";
    std::string withSlash = tmp.path() + "/";
    std::string missingLines = "PIPE-E-Couldn't access named pipe base directory (" +
                               missing + "/)\n <SYS>-" + dv_si_strerror(ENOENT) + "\n\n";
    struct {
        const char *label;
        const char *value;
        std::string prefix;
        std::string logged;
    } cases[] = {
        {"unset", nullptr, "/tmp/", unset_line()},
        {"empty", "", "/tmp/", unset_line()},
        {"without slash", tmp.path().c_str(), tmp.path() + "/", ""},
        {"with slash", withSlash.c_str(), withSlash, ""},
        {"plain file", plainFile.c_str(), "/tmp/", notDirLines + unset_line()},
        {"missing", missing.c_str(), "/tmp/", missingLines + unset_line()},
        {"root", "/", "/", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        dv_err_t rc = -1;
        std::string logged = choose_dir(c.value, nullptr, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(logged, c.logged);
        EXPECT_EQ(prefix_now(), c.prefix);
    }
}

TEST(PipeDirectory, NeedPipedirRaisesTheLevel)
{
    TempDir tmp;
    std::string missing = tmp.path() + "/missing";
    int savedMask = dv_si_errmask;
    dv_si_errmask = SI_DEFAULT_ERRMASK;  // errors, not informational lines
    for (const char *need : {"yes", "0"}) {
        SCOPED_TRACE(need);
        EnvVar dir("DV_PIPEDIR", missing.c_str());
        EnvVar needVar("DV_NEED_PIPEDIR", need);
        testing::internal::CaptureStderr();
        EXPECT_EQ(dv_si_pipe_component_init(), 0);  // "/tmp/" is usable
        std::string logged = testing::internal::GetCapturedStderr();
        if (strcmp(need, "yes") == 0) {
            EXPECT_NE(logged.find("(" + missing + "/)"), std::string::npos) << logged;
            EXPECT_NE(logged.find(unset_line()), std::string::npos) << logged;
        } else {
            EXPECT_EQ(logged, "");
        }
    }
    dv_si_errmask = savedMask;
}

TEST(PipeNames, LengthLimitAndArguments)
{
    TempDir tmp;
    dv_err_t rc;
    for (const char *dir : {static_cast<const char *>(nullptr), tmp.path().c_str()}) {
        choose_dir(dir, nullptr, &rc);
        std::string prefix = prefix_now();
        SCOPED_TRACE(prefix);
        size_t room = DV_SI_PIPE_PATH_MAX - prefix.size();
        si_pipe_conn_t p;
        memset(&p, 0x55, sizeof p);
        std::string fits(room, 'n');
        ASSERT_EQ(dv_si_pipe_init(&p, fits.c_str(), 0), 0);
        EXPECT_EQ(path_of(p), prefix + fits);
        EXPECT_EQ(p.address.pipeAddr.sun_family, AF_UNIX);
        EXPECT_EQ(p.socket, -1);
        EXPECT_EQ(p.readHandle, -1);
        EXPECT_EQ(p.writeHandle, -1);
        EXPECT_EQ(p.initializedToAccept, 0);
        std::string tooLong(room + 1, 'n');
        EXPECT_EQ(dv_si_pipe_init(&p, tooLong.c_str(), 0), PIPE_EPIPETOOLONG);
    }
    // "/tmp/" leaves 102 characters for the name.
    choose_dir(nullptr, nullptr, &rc);
    si_pipe_conn_t p;
    EXPECT_EQ(dv_si_pipe_init(&p, std::string(102, 'a').c_str(), 0), 0);
    EXPECT_EQ(dv_si_pipe_init(&p, std::string(103, 'a').c_str(), 0), PIPE_EPIPETOOLONG);

    EXPECT_EQ(dv_si_pipe_init(nullptr, "a", 0), EINVAL);
    EXPECT_EQ(dv_si_pipe_init(&p, nullptr, 0), EINVAL);
    EXPECT_EQ(dv_si_pipe_init(&p, "a", 1), EINVAL);
}

// Each test gets its own pipe directory.
class PipeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.path().empty());
        dv_err_t rc;
        choose_dir(dir_.path().c_str(), nullptr, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(prefix_now(), dir_.path() + "/");
    }
    void TearDown() override
    {
        dv_err_t rc;
        choose_dir(nullptr, nullptr, &rc);
    }

    static bool exists(const std::string &path)
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

    TempDir dir_;
};

const si_timespec_t kFiveSeconds = {5, 0};

TEST_F(PipeTest, ListenConnectAcceptAndTransfer)
{
    si_pipe_conn_t server, client, conn;
    ASSERT_EQ(dv_si_pipe_init(&server, "svc", 0), 0);
    ASSERT_EQ(dv_si_pipe_listen(&server, 5), 0);
    EXPECT_TRUE(server.initializedToAccept);
    EXPECT_GE(server.socket, 0);
    struct stat st;
    ASSERT_EQ(lstat(path_of(server).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fcntl(server.socket, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

    ASSERT_EQ(dv_si_pipe_init(&client, "svc", 0), 0);
    ASSERT_EQ(dv_si_pipe_connect(&client, nullptr), 0);
    EXPECT_GE(client.socket, 0);
    EXPECT_EQ(client.readHandle, client.socket);
    EXPECT_EQ(client.writeHandle, client.socket);

    ASSERT_EQ(dv_si_pipe_accept(&conn, &server, &kFiveSeconds), 0);
    EXPECT_EQ(path_of(conn), path_of(server));
    EXPECT_GE(conn.socket, 0);
    EXPECT_EQ(conn.readHandle, conn.socket);
    EXPECT_EQ(conn.writeHandle, conn.socket);
    EXPECT_FALSE(conn.initializedToAccept);

    size_t n = 99;
    ASSERT_EQ(dv_si_pipe_send(&n, &client, "hello", 5, 0), 0);
    EXPECT_EQ(n, 5u);
    char buf[16] = {};
    ASSERT_EQ(dv_si_pipe_peek(&n, &conn, buf, sizeof buf, 0), 0);
    EXPECT_EQ(std::string(buf, n), "hello");
    memset(buf, 0, sizeof buf);
    ASSERT_EQ(dv_si_pipe_recv(&n, &conn, buf, sizeof buf, 0), 0);
    EXPECT_EQ(std::string(buf, n), "hello") << "peek consumed the data";

    ASSERT_EQ(dv_si_pipe_send(&n, &conn, "back", 4, 0), 0);
    ASSERT_EQ(dv_si_pipe_recv(&n, &client, buf, sizeof buf, 0), 0);
    EXPECT_EQ(std::string(buf, n), "back");

    // The client goes; the server reads the end of the stream.
    EXPECT_EQ(dv_si_pipe_destroy(&client), 0);
    EXPECT_EQ(client.socket, -1);
    EXPECT_EQ(client.readHandle, -1);
    EXPECT_EQ(client.writeHandle, -1);
    n = 99;
    ASSERT_EQ(dv_si_pipe_recv(&n, &conn, buf, sizeof buf, 0), 0);
    EXPECT_EQ(n, 0u);

    // Only the listening pipe owns the file.
    EXPECT_EQ(dv_si_pipe_destroy(&conn), 0);
    EXPECT_TRUE(exists(path_of(server)));
    EXPECT_EQ(dv_si_pipe_destroy(&server), 0);
    EXPECT_FALSE(exists(path_of(server)));
    EXPECT_EQ(server.socket, -1);
}

TEST_F(PipeTest, SocketFileNeverHasWiderPermissions)
{
    mode_t old = umask(0);
    modeAfterBind = -1;
    si_pipe_conn_t server;
    ASSERT_EQ(dv_si_pipe_init(&server, "private", 0), 0);
    ASSERT_EQ(dv_si_pipe_listen(&server, 1), 0);
    mode_t after = umask(old);
    EXPECT_EQ(after, 0u) << "the caller's umask was not restored";
    ASSERT_NE(modeAfterBind.load(), -1);
    EXPECT_EQ(modeAfterBind & 077, 0) << std::oct << modeAfterBind.load();
    struct stat st;
    ASSERT_EQ(lstat(path_of(server).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    dv_si_pipe_destroy(&server);
}

TEST_F(PipeTest, AcceptTimesOut)
{
    si_pipe_conn_t server, conn;
    ASSERT_EQ(dv_si_pipe_init(&server, "quiet", 0), 0);
    ASSERT_EQ(dv_si_pipe_listen(&server, 1), 0);
    struct {
        const char *label;
        si_timespec_t limit;
        bool absolute;  // limit.seconds counts from now
        double atLeast;
    } cases[] = {
        {"zero", {0, 0}, false, 0.0},
        {"one second", {1, 0}, false, 0.9},
        {"absolute, one to two seconds ahead", {2, 0}, true, 0.9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        memset(&conn, 0x55, sizeof conn);
        si_timespec_t limit = c.limit;
        if (c.absolute)
            limit.seconds += static_cast<int32_t>(time(nullptr));
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(dv_si_pipe_accept(&conn, &server, &limit), ETIME);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, 10.0);
        EXPECT_EQ(conn.socket, -1);
        EXPECT_EQ(conn.readHandle, -1);
        EXPECT_EQ(conn.writeHandle, -1);
    }
    dv_si_pipe_destroy(&server);
}

TEST_F(PipeTest, TwoAcceptingThreadsOneClient)
{
    si_pipe_conn_t server;
    ASSERT_EQ(dv_si_pipe_init(&server, "shared", 0), 0);
    ASSERT_EQ(dv_si_pipe_listen(&server, 4), 0);
    const si_timespec_t limit = {2, 0};
    dv_err_t results[2] = {-1, -1};
    si_pipe_conn_t conns[2];
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] { results[i] = dv_si_pipe_accept(&conns[i], &server, &limit); });
    si_pipe_conn_t client;
    ASSERT_EQ(dv_si_pipe_init(&client, "shared", 0), 0);
    ASSERT_EQ(dv_si_pipe_connect(&client, nullptr), 0);
    for (auto &t : threads)
        t.join();
    // One thread gets the client; the other keeps to its time-out instead
    // of blocking in accept.
    int accepted = (results[0] == 0) + (results[1] == 0);
    int timedOut = (results[0] == ETIME) + (results[1] == ETIME);
    EXPECT_EQ(accepted, 1) << results[0] << " " << results[1];
    EXPECT_EQ(timedOut, 1) << results[0] << " " << results[1];
    for (auto &c : conns)
        dv_si_pipe_destroy(&c);
    dv_si_pipe_destroy(&client);
    dv_si_pipe_destroy(&server);
}

TEST_F(PipeTest, SecondListenerTakesOverTheName)
{
    si_pipe_conn_t first, second, client, conn;
    ASSERT_EQ(dv_si_pipe_init(&first, "name", 0), 0);
    ASSERT_EQ(dv_si_pipe_listen(&first, 1), 0);
    struct stat before;
    ASSERT_EQ(lstat(path_of(first).c_str(), &before), 0);
    ASSERT_EQ(dv_si_pipe_init(&second, "name", 0), 0);
    ASSERT_EQ(dv_si_pipe_listen(&second, 1), 0);
    struct stat after;
    ASSERT_EQ(lstat(path_of(second).c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "the first file was not replaced";

    ASSERT_EQ(dv_si_pipe_init(&client, "name", 0), 0);
    ASSERT_EQ(dv_si_pipe_connect(&client, nullptr), 0);
    const si_timespec_t none = {0, 0};
    EXPECT_EQ(dv_si_pipe_accept(&conn, &first, &none), ETIME);
    EXPECT_EQ(dv_si_pipe_accept(&conn, &second, &kFiveSeconds), 0);
    dv_si_pipe_destroy(&conn);
    dv_si_pipe_destroy(&client);
    dv_si_pipe_destroy(&second);
    dv_si_pipe_destroy(&first);
}

TEST_F(PipeTest, ListenReplacesAPlainFile)
{
    si_pipe_conn_t server;
    ASSERT_EQ(dv_si_pipe_init(&server, "stale", 0), 0);
    FILE *f = fopen(path_of(server).c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    ASSERT_EQ(dv_si_pipe_listen(&server, 1), 0);
    struct stat st;
    ASSERT_EQ(lstat(path_of(server).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    dv_si_pipe_destroy(&server);
}

TEST_F(PipeTest, ConnectFailuresLeaveNothingOpen)
{
    si_pipe_conn_t client;
    ASSERT_EQ(dv_si_pipe_init(&client, "nobody", 0), 0);
    int probe = dup(0);
    close(probe);
    EXPECT_EQ(dv_si_pipe_connect(&client, nullptr), ENOENT);
    EXPECT_EQ(client.socket, -1);
    EXPECT_EQ(client.readHandle, -1);

    // A file left behind by a listener that went away without destroy.
    si_pipe_conn_t gone;
    ASSERT_EQ(dv_si_pipe_init(&gone, "nobody", 0), 0);
    ASSERT_EQ(dv_si_pipe_listen(&gone, 1), 0);
    ASSERT_EQ(dv_si_pipe_close(&gone), 0);
    EXPECT_EQ(dv_si_pipe_connect(&client, nullptr), ECONNREFUSED);
    EXPECT_EQ(client.socket, -1);

    // The lowest free descriptor is the same as before: nothing leaked.
    int again = dup(0);
    EXPECT_EQ(again, probe);
    close(again);
    dv_si_pipe_destroy(&gone);  // was listening: its file goes
    EXPECT_FALSE(exists(path_of(gone)));
}

TEST_F(PipeTest, ArgumentChecks)
{
    si_pipe_conn_t p;
    ASSERT_EQ(dv_si_pipe_init(&p, "args", 0), 0);
    char buf[4];
    size_t n;
    struct {
        const char *label;
        dv_err_t rc;
    } cases[] = {
        {"recv null count", dv_si_pipe_recv(nullptr, &p, buf, sizeof buf, 0)},
        {"recv null pipe", dv_si_pipe_recv(&n, nullptr, buf, sizeof buf, 0)},
        {"recv null buffer", dv_si_pipe_recv(&n, &p, nullptr, sizeof buf, 0)},
        {"recv flags", dv_si_pipe_recv(&n, &p, buf, sizeof buf, MSG_DONTWAIT)},
        {"peek null count", dv_si_pipe_peek(nullptr, &p, buf, sizeof buf, 0)},
        {"peek flags", dv_si_pipe_peek(&n, &p, buf, sizeof buf, 1)},
        {"send null buffer", dv_si_pipe_send(&n, &p, nullptr, 1, 0)},
        {"send flags", dv_si_pipe_send(&n, &p, "x", 1, MSG_NOSIGNAL)},
        {"listen", dv_si_pipe_listen(nullptr, 1)},
        {"accept new", dv_si_pipe_accept(nullptr, &p, nullptr)},
        {"accept listening", dv_si_pipe_accept(&p, nullptr, nullptr)},
        {"connect", dv_si_pipe_connect(nullptr, nullptr)},
        {"close", dv_si_pipe_close(nullptr)},
        {"destroy", dv_si_pipe_destroy(nullptr)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.rc, EINVAL) << c.label;
    EXPECT_EQ(dv_si_pipe_close(&p), 0) << "closing a pipe without a socket";
}

}  // namespace
