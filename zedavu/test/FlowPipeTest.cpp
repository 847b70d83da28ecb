// Pipe flows: an acceptor and connectors on one name, stale rendezvous
// files, peers of other users, closing ends and deadmans.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FlowPipe_U.h"
#include "CI_Time.h"
#include "dv_si_pipe.h"
#include "flow_test_support.h"

using flowtest::codes;
using flowtest::lastWhile;
using flowtest::raised;
using flowtest::str;

namespace {

std::string uniqueName(char const* what)
{
    return std::string("zvflow_") + what + "_" + std::to_string(getpid());
}

std::string pathOf(std::string const& name)
{
    si_pipe_conn_t p;
    if (dv_si_pipe_init(&p, name.c_str(), 0) != 0)
        return "";
    return p.address.pipeAddr.sun_path;
}

bool exists(std::string const& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

struct PipeStack {
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    CI_FlowPipe_U* pipe;
    PipeStack(std::string const& name, int acceptor)
        : pipe(CI_Flow_U::create<CI_FlowPipe_U>(CI_String(name.c_str()), acceptor))
    {
        pipe->insertBelow(head, CI_Flow_U::NONE);
    }
    explicit PipeStack(CI_FlowPipe_U* accepted) : pipe(accepted) { pipe->insertBelow(head, CI_Flow_U::NONE); }
    ~PipeStack() { delete head; }
};


}  // namespace

TEST(FlowPipe, AcceptConnectAndExchange)
{
    std::string name = uniqueName("demo");
    std::string path = pathOf(name);
    PipeStack server(name, 1);
    server.pipe->open();
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(str(server.pipe->info(CI_String())), name + "*");
    EXPECT_EQ(server.pipe->characteristics(), CI_Flow_U::IN_FLOW | CI_Flow_U::PHYSICAL | CI_Flow_U::ACCEPTOR);

    PipeStack client(name, 0);
    client.pipe->open();
    PipeStack conn(static_cast<CI_FlowPipe_U*>(server.pipe->awaitConnection()));
    EXPECT_EQ(str(conn.pipe->info(CI_String())), name);
    EXPECT_EQ(conn.pipe->characteristics(), CI_Flow_U::IN_FLOW | CI_Flow_U::PHYSICAL);
    client.head->write("ping", 4);
    char buf[8];
    ASSERT_EQ(conn.head->read(buf, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "ping");
    conn.head->write("pong!", 5);
    EXPECT_TRUE(client.head->readableNow(CI_RelTime(2.0)));
    ASSERT_EQ(client.head->read(buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "pong!");
    EXPECT_FALSE(client.head->readableNow(CI_Time::startOfTime()));

    EXPECT_EQ(raised<CI_ExErrorCI_ENOTSUP>([&] { client.pipe->awaitConnection(); }).getCode(), CI_ENOTSUP);
    EXPECT_EQ(raised<CI_ExErrorCI_ENOTSUP>([&] { client.pipe->read(buf, 0); }).getCode(), CI_ENOTSUP);

    // The client goes: the accepted end reads the end and is closed; a
    // write to a gone peer is an error, not a signal.
    client.pipe->close();
    auto e = raised<CI_ExErrorCI_EFLOWCLOSED>([&] { conn.head->read(buf, sizeof buf); });
    EXPECT_EQ(codes(e), (std::vector<dv_err_t>{CI_EFLOWCLOSED, CI_EFLOWID, CI_EWHILE}));
    EXPECT_FALSE(conn.pipe->isOpen());
    PipeStack second(name, 0);
    second.pipe->open();
    PipeStack conn2(static_cast<CI_FlowPipe_U*>(server.pipe->awaitConnection()));
    second.pipe->close();
    std::string big(1 << 20, 'x');
    auto w = raised<CI_ExError>([&] { conn2.head->write(big.data(), big.size()); });
    EXPECT_TRUE(w.getCode() == EPIPE || w.getCode() == ECONNRESET) << w.getCode();

    // Accepted ends never remove the file; closing the acceptor does, once.
    conn2.pipe->close();
    EXPECT_TRUE(exists(path));
    server.pipe->close();
    EXPECT_FALSE(exists(path));
    server.pipe->close();
}

TEST(FlowPipe, StaleRendezvousFiles)
{
    std::string name = uniqueName("stale");
    std::string path = pathOf(name);
    // A socket of ours left behind is replaced.
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(s);
    {
        PipeStack server(name, 1);
        server.pipe->open();
        PipeStack client(name, 0);
        client.pipe->open();
        PipeStack conn(static_cast<CI_FlowPipe_U*>(server.pipe->awaitConnection()));
        client.head->write("ok", 2);
        char buf[4];
        EXPECT_EQ(conn.head->read(buf, sizeof buf), 2u);
    }
    EXPECT_FALSE(exists(path));

    // Anything else is left alone, and opening fails naming it.
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("keep", f);
    std::fclose(f);
    PipeStack server(name, 1);
    auto e = raised<CI_ExError>([&] { server.pipe->open(); });
    EXPECT_EQ(codes(e), (std::vector<dv_err_t>{EEXIST, CI_EGENERIC, CI_EFLOWID, CI_EWHILE}));
    EXPECT_EQ(flowtest::argOf(e, CI_EGENERIC), path);
    EXPECT_EQ(flowtest::argOf(e, CI_EWHILE), "doOpen");
    EXPECT_FALSE(server.pipe->isOpen());
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    unlink(path.c_str());
}

TEST(FlowPipe, DeadmanBoundsTheWaitForClients)
{
    flowtest::ScopedTiming timing;
    (*timing).checkTime = 0.2;
    std::string name = uniqueName("deadman");
    PipeStack server(name, 1);
    server.pipe->open();
    server.pipe->setDeadman(CI_RelTime(0.5));
    auto t0 = std::chrono::steady_clock::now();
    auto e = raised<CI_ExErrorCI_EDEADMAN>([&] { server.pipe->awaitConnection(); });
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(flowtest::argOf(e, CI_EWHILE), "awaitConnection");
    EXPECT_GE(took, 0.45);
    EXPECT_LT(took, 1.5);
    // A close request ends the wait within a slice.
    server.pipe->setDeadman(CI_Time::endOfTime());
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.head->forceClose();
    });
    EXPECT_EQ(raised<CI_ExErrorCI_EFLOWCLOSED>([&] { server.pipe->awaitConnection(); }).getCode(),
              CI_EFLOWCLOSED);
    closer.join();
}

TEST(FlowPipe, PeersOfOtherUsersAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    std::string name = uniqueName("user");
    std::string path = pathOf(name);
    PipeStack server(name, 1);
    server.pipe->open();
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);  // let the stranger reach it
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            _exit(4);
        char c;
        // Served would mean a byte; refused means the end at once.
        _exit(read(s, &c, 1) == 0 ? 0 : 5);
    }
    int st = 0;
    flowtest::loggedSinceLastCall();
    std::thread own([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        PipeStack client(name, 0);
        client.pipe->open();
        client.head->write("me", 2);
        char b[2];
        try {
            client.head->read(b, 2);
        } catch (CI_Exception const&) {
        }
    });
    PipeStack conn(static_cast<CI_FlowPipe_U*>(server.pipe->awaitConnection()));
    char buf[4];
    ASSERT_EQ(conn.head->read(buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf, 2), "me");
    conn.pipe->close();
    own.join();
    ASSERT_EQ(waitpid(child, &st, 0), child);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    std::string logged = flowtest::unfolded(flowtest::loggedSinceLastCall());
    EXPECT_NE(logged.find("from a process of user 65534 refused"), std::string::npos) << logged;
}
