// The poll wait: time-outs, readiness, interruptions and descriptors above
// the size of a select set.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dv_si_poll.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void onSignal(int) {}

}  // namespace

TEST(Poll, TimeOutsAndReadiness)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    struct pollfd p = {sv[0], POLLIN, 0};
    si_timespec_t limit = {0, 150000000};
    int ready = -1;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dv_si_poll(&ready, &p, 1, &limit), ETIME);
    EXPECT_EQ(ready, 0);
    EXPECT_GE(secondsSince(t0), 0.14);
    si_timespec_t zero = {0, 0};
    EXPECT_EQ(dv_si_poll(nullptr, &p, 1, &zero), ETIME);
    ASSERT_EQ(write(sv[1], "x", 1), 1);
    EXPECT_EQ(dv_si_poll(&ready, &p, 1, nullptr), 0);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(p.revents & POLLIN);
    struct pollfd bad = {-1, POLLIN, 0};
    EXPECT_EQ(dv_si_poll(nullptr, &bad, 1, &limit), ETIME);  // a negative descriptor is ignored
    EXPECT_EQ(dv_si_poll(nullptr, nullptr, 1, &limit), EFAULT);
    close(sv[0]);
    close(sv[1]);
}

TEST(Poll, SignalsDoNotCutTheWaitShort)
{
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    struct sigaction old;
    ASSERT_EQ(sigaction(SIGUSR2, &sa, &old), 0);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    pthread_t waiter = pthread_self();
    std::thread poker([waiter] {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            pthread_kill(waiter, SIGUSR2);
        }
    });
    struct pollfd p = {sv[0], POLLIN, 0};
    si_timespec_t limit = {0, 400000000};
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dv_si_poll(nullptr, &p, 1, &limit), ETIME);
    double took = secondsSince(t0);
    poker.join();
    EXPECT_GE(took, 0.39);
    EXPECT_LT(took, 1.0);  // the time left, not the whole limit again
    sigaction(SIGUSR2, &old, nullptr);
    close(sv[0]);
    close(sv[1]);
}

TEST(Poll, DescriptorsAbove1023)
{
    struct rlimit rl;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
    if (rl.rlim_cur < 1300)
        GTEST_SKIP() << "cannot open 1,100 descriptors here";
    std::vector<int> filler;
    for (int i = 0; i < 1100; ++i)
        filler.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_GT(sv[0], 1023);
    ASSERT_EQ(write(sv[1], "y", 1), 1);
    struct pollfd p[2] = {{filler[0], 0, 0}, {sv[0], POLLIN, 0}};
    int ready = 0;
    EXPECT_EQ(dv_si_poll(&ready, p, 2, nullptr), 0);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(p[1].revents & POLLIN);
    close(sv[0]);
    close(sv[1]);
    for (int fd : filler)
        close(fd);
}
