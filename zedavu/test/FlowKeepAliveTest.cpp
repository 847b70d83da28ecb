// Keep-alives of TCP flows over loopback, with shortened periods: urgent
// bytes, the receiver's checks, closing a silent peer, and flows deleted
// while their jobs are due.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FlowTCP_U.h"
#include "CI_Time.h"
#include "CI_TimedQueue.h"
#include "flow_test_support.h"

using flowtest::codes;
using flowtest::str;

namespace {

using Clock = std::chrono::steady_clock;

void shorten(CI_FlowTiming_& t, double period)
{
    t.checkTime = period / 2;
    t.pingerFirst = period / 2;
    t.pingerPeriod = period;
    t.receiverFirst = period * 3 / 4;
    t.receiverPeriod = period;
    t.missLimit = 2;
}

void negotiate(CI_FlowTCP_U* tcp, uint8_t session, dv_bool_t expect)
{
    tcp->storeNegotiation(session, 1, expect);
    tcp->completeNegotiation();
}

int fdOf(CI_FlowTCP_U const* tcp)
{
    std::string info = str(tcp->info(CI_String()));
    size_t at = info.find("Open fd=");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 8);
}

// "KS ..., KR ..." of the flow's first description line.
std::string keepAliveLine(CI_FlowTCP_U const* tcp)
{
    std::string info = str(tcp->info(CI_String()));
    info = info.substr(0, info.find('\n'));
    return info.substr(info.find(' ') + 1);
}

}  // namespace

TEST(FlowKeepAlive, QuietPairStaysOpenAcrossTenPeriods)
{
    flowtest::ScopedTiming timing;
    shorten(*timing, 0.1);
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "127.0.0.1", pair);
    negotiate(pair.end[0].tcp, 2, 1);
    negotiate(pair.end[1].tcp, 2, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    for (auto& end : pair.end) {
        EXPECT_TRUE(end.tcp->isOpen());
        std::string line = keepAliveLine(end.tcp);
        EXPECT_EQ(line.find("KS N/A"), std::string::npos) << line;
        EXPECT_NE(line.find(" F:0"), std::string::npos) << line;
        EXPECT_FALSE(end.head->readableNow(CI_Time::startOfTime()));
    }
    pair.end[0].head->write("still here", 10);
    char buf[16];
    ASSERT_EQ(pair.end[1].head->read(buf, sizeof buf), 10u);
    EXPECT_EQ(std::string(buf, 10), "still here");
    acceptor.reset();
}

TEST(FlowKeepAlive, SilentPeerIsClosedAfterTwoChecks)
{
    flowtest::ScopedTiming timing;
    shorten(*timing, 0.1);
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "127.0.0.1", pair);
    negotiate(pair.end[1].tcp, 2, 1);  // the other end never pings
    flowtest::loggedSinceLastCall();
    auto t0 = Clock::now();
    char buf[8];
    try {
        pair.end[1].head->read(buf, sizeof buf);
        ADD_FAILURE() << "read returned";
    } catch (CI_ExErrorCI_EFLOWCLOSED const& e) {
        std::vector<dv_err_t> c = codes(e);
        ASSERT_GE(c.size(), 4u);
        EXPECT_EQ(c[0], CI_EFLOWCLOSED);
        EXPECT_EQ(c[1], CI_EFLOWKEEPALIVERECV);
        EXPECT_EQ(c[c.size() - 1], CI_EWHILE);
    }
    double took = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_GE(took, 0.15);
    EXPECT_LT(took, 1.0);
    EXPECT_FALSE(pair.end[1].tcp->isOpen());
    std::string logged = flowtest::unfolded(flowtest::loggedSinceLastCall());
    EXPECT_NE(logged.find("Flow closing due to missed keepalive"), std::string::npos) << logged;

    // The silent end did get the pinger's urgent bytes: 0x6B each.
    char k = 0;
    ASSERT_EQ(recv(fdOf(pair.end[0].tcp), &k, 1, MSG_OOB), 1);
    EXPECT_EQ(k, 0x6B);
    acceptor.reset();
}

TEST(FlowKeepAlive, WhoRunsWhat)
{
    flowtest::ScopedTiming timing;
    shorten(*timing, 0.1);
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    struct Case {
        uint8_t session;
        dv_bool_t expect;
        bool pinger;
        bool receiver;
    } const cases[] = {
        {0, 0, false, false},
        {1, 0, false, false},
        {1, 1, false, true},
        {2, 0, true, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.session) + "/" + std::to_string(c.expect));
        flowtest::Pair pair;
        flowtest::connectPair(acceptor, "127.0.0.1", pair);
        negotiate(pair.end[1].tcp, c.session, c.expect);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        std::string line = keepAliveLine(pair.end[1].tcp);
        EXPECT_EQ(line.rfind("KS N/A", 0) == 0, !c.pinger) << line;
        EXPECT_EQ(line.find(", KR N/A") != std::string::npos, !c.receiver) << line;
        // Only a pinger puts urgent bytes on the wire.
        char k = 0;
        ssize_t got = recv(fdOf(pair.end[0].tcp), &k, 1, MSG_OOB | MSG_DONTWAIT);
        EXPECT_EQ(got == 1, c.pinger);
    }
    acceptor.reset();
}

TEST(FlowKeepAlive, ReadableNowTakesUrgentBytes)
{
    flowtest::ScopedTiming timing;
    shorten(*timing, 10.0);
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "127.0.0.1", pair);
    negotiate(pair.end[1].tcp, 1, 1);  // a receiver only
    int peer = fdOf(pair.end[0].tcp);
    ASSERT_EQ(send(peer, "k", 1, MSG_OOB), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(pair.end[1].head->readableNow(CI_Time::startOfTime()));
    char k;
    EXPECT_EQ(recv(fdOf(pair.end[1].tcp), &k, 1, MSG_OOB | MSG_DONTWAIT), -1);  // taken
    pair.end[0].head->write("data", 4);
    EXPECT_TRUE(pair.end[1].head->readableNow(CI_RelTime(2.0)));
    char buf[8];
    ASSERT_EQ(pair.end[1].head->read(buf, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "data");
    acceptor.reset();
}

TEST(FlowKeepAlive, FlowsDeletedWhileTheirJobsAreDue)
{
    flowtest::ScopedTiming timing;
    shorten(*timing, 0.002);
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    CI_TimedQueue* q = CI_FlowTCP_U::CI_FlowTCPTimeoutQueue;
    ASSERT_NE(q, nullptr);
    size_t before = q->size();
    {
        flowtest::Pair warm;  // the first connection sets up what stays
        flowtest::connectPair(acceptor, "127.0.0.1", warm);
    }
    int fds = flowtest::countFds();
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<flowtest::Pair>> pairs;
        for (int i = 0; i < 250; ++i) {
            pairs.emplace_back(new flowtest::Pair);
            flowtest::connectPair(acceptor, "127.0.0.1", *pairs.back());
            negotiate(pairs.back()->end[0].tcp, 2, 1);
            negotiate(pairs.back()->end[1].tcp, 2, 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Half closed first and deleted later, half deleted at once.
        for (size_t i = 0; i < pairs.size(); i += 2)
            pairs[i]->end[0].tcp->close();
        pairs.clear();
    }
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // Every job of the deleted flows retires at its next due time.
    while (q->size() > before && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(q->size(), before);
    EXPECT_EQ(flowtest::countFds(), fds);
    acceptor.reset();
}
