// The block framing flow and the logger flow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FlowBlock_U.h"
#include "CI_FlowLogger_U.h"
#include "CI_Time.h"
#include "flow_test_support.h"

using flowtest::codes;
using flowtest::str;

namespace {

// The flow below: hands out scripted input (perRead bytes at most) and
// records every write.
class MemFlow : public CI_Flow_U {
public:
    explicit MemFlow(size_t minRead = 1) : minRead(minRead) { setBits(PHYSICAL); }
    CI_Flow_U* clone() const override { return new MemFlow(minRead); }
    CI_String className() const override { return CI_String("MemFlow"); }
    size_t read(char* buffer, size_t count) override
    {
        size_t n = std::min({count, perRead, input.size()});
        input.copy(buffer, n);
        input.erase(0, n);
        return n;
    }
    void write(char const* bytes, size_t count) override { writes.emplace_back(bytes, count); }
    dv_bool_t readableNow(CI_Time const&) const override { return !input.empty(); }
    dv_bool_t isComplete() const override { return 1; }
    size_t minBufsize() const override { return minRead; }
    size_t bufsize() const override { return 1024; }

    std::string input;
    size_t perRead = SIZE_MAX;
    size_t minRead;
    std::vector<std::string> writes;
};

struct BlockStack {
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    MemFlow* mem = CI_Flow_U::create<MemFlow>();
    CI_FlowBlock_U* block = CI_Flow_U::create<CI_FlowBlock_U>();
    BlockStack()
    {
        mem->insertBelow(head, CI_Flow_U::NONE);
        block->insertAbove(head, CI_Flow_U::PHYSICAL);
    }
    ~BlockStack() { delete head; }
};

std::string block(std::string const& s)
{
    std::string b = s;
    b.resize(16, '\0');
    return b;
}

template <class E, class F>
std::string raisedIn(F f)
{
    return flowtest::lastWhile(flowtest::raised<E>(f));
}

}  // namespace

TEST(FlowBlock, WireForm)
{
    std::string a16 = "ABCDEFGHIJKLMNOP";
    std::string f5 = "\xF5" "bcdefghijklmnop";
    std::string ff = "\xFF" "bcdefghijklmnop";
    std::string ef17 = "\xEF" "bcdefghijklmnopq";
    struct Case {
        std::string in;
        std::string wire;
    } const cases[] = {
        {"", ""},
        {a16, a16},
        {f5, "\xF0" + f5.substr(0, 15) + block("\xFE" "p")},
        {"hello", block("\xFA" "hello")},
        {ff, ff},
        {ef17, "\xF0" + ef17.substr(0, 15) + block("\xFD" "pq")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.in.size());
        BlockStack s;
        s.head->write(c.in.data(), c.in.size());
        ASSERT_EQ(s.mem->writes.size(), 1u);
        EXPECT_EQ(s.mem->writes[0], c.wire);
        // And back again.
        s.mem->input = c.wire;
        char buf[64];
        if (!c.wire.empty()) {
            size_t n = s.head->read(buf, sizeof buf);
            EXPECT_EQ(std::string(buf, n), c.in);
        }
    }
    struct Code {
        int byte;
        dv_bool_t reserved, oob;
        int length;
    } const codesTable[] = {{0x00, 0, 0, 255}, {0xEE, 0, 0, 17}, {0xEF, 1, 1, 0},
                            {0xF0, 1, 0, 15},  {0xFE, 1, 0, 1},  {0xFF, 0, 0, 0}};
    for (auto const& c : codesTable) {
        char b = static_cast<char>(c.byte);
        EXPECT_EQ(CI_FlowBlock_U::isReserved(b), c.reserved) << c.byte;
        EXPECT_EQ(CI_FlowBlock_U::isOOB(b), c.oob) << c.byte;
        EXPECT_EQ(CI_FlowBlock_U::decodeLength(b), c.length) << c.byte;
    }
    EXPECT_EQ(CI_FlowBlock_U::encodeLength(5), '\xFA');
}

TEST(FlowBlock, StagingArea)
{
    BlockStack s;
    // 1024 below: 64 blocks, plus 4 for the growth and 4 spare.
    std::string big(2000, 'A');
    s.head->write(big.data(), big.size());
    std::vector<size_t> sizes;
    std::string all;
    for (auto const& w : s.mem->writes) {
        sizes.push_back(w.size());
        all += w;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{1152, 848}));
    s.mem->input = all;
    std::string back;
    char buf[4096];
    while (!s.mem->input.empty())
        back.append(buf, s.head->read(buf, sizeof buf));
    EXPECT_EQ(back, big);
}

TEST(FlowBlock, ReadingBlocks)
{
    BlockStack s;
    char oob[16];
    s.block->fillOOB(oob, "xy", 2);
    EXPECT_EQ(std::string(oob, 16), block("\xEF" "xy"));
    EXPECT_EQ(raisedIn<CI_ExErrorCI_EPROTO>([&] { s.block->fillOOB(oob, "0123456789abcdef", 16); }), "fillOOB");

    s.mem->input = std::string(oob, 16) + "0123456789abcdef";
    char buf[64];
    ASSERT_EQ(s.head->read(buf, sizeof buf), 16u);
    EXPECT_EQ(std::string(buf, 16), "0123456789abcdef");

    // 20 bytes below: one block now, 4 kept for the next read.
    s.mem->input = "ABCDEFGHIJKLMNOP" + block("\xFB" "qrst").substr(0, 4);
    ASSERT_EQ(s.head->read(buf, sizeof buf), 16u);
    EXPECT_EQ(s.mem->input, "");
    s.mem->input = block("\xFB" "qrst").substr(4);
    ASSERT_EQ(s.head->read(buf, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "qrst");

    EXPECT_EQ(raisedIn<CI_ExErrorCI_ENOTSUP>([&] { s.head->read(buf, 15); }), "read");

    // 15 bytes waiting: taken in, and a block needs one more.
    s.mem->input = std::string("0123456789abcde");
    EXPECT_FALSE(s.head->readableNow(CI_Time::startOfTime()));
    EXPECT_EQ(s.mem->input, "");
    s.mem->input = "f";
    EXPECT_TRUE(s.head->readableNow(CI_Time::startOfTime()));
    ASSERT_EQ(s.head->read(buf, sizeof buf), 16u);
    EXPECT_EQ(std::string(buf, 16), "0123456789abcdef");

    EXPECT_EQ(s.block->minBufsize(), 16u);
    EXPECT_EQ(s.head->minBufsize(), 16u);
}

TEST(FlowBlock, RefusedPlaces)
{
    CI_FlowBlock_U lone;
    EXPECT_EQ(raisedIn<CI_ExErrorCI_ENOTSUP>([&] { lone.setDeadman(CI_RelTime(1, 0)); }), "setDeadman");
    EXPECT_EQ(raisedIn<CI_ExErrorCI_ENOTSUP>([&] { lone.write("x", 1); }), "write");

    // Over a flow that reads in pieces of 16: refused as the stack is built.
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    MemFlow* mem = CI_Flow_U::create<MemFlow>(16);
    mem->insertBelow(head, CI_Flow_U::NONE);
    CI_FlowBlock_U* b = CI_Flow_U::create<CI_FlowBlock_U>();
    try {
        b->insertAbove(head, CI_Flow_U::PHYSICAL);
        ADD_FAILURE() << "accepted";
    } catch (CI_ExFatal const& e) {
        EXPECT_EQ(codes(e), (std::vector<dv_err_t>{CI_ENOTSUP, CI_EFLOWID, CI_EWHILE}));
        EXPECT_EQ(flowtest::argOf(e, CI_EWHILE), "reconfigure");
    }
    CI_Flow_U::remove(head, CI_Flow_U::BLOCK);
    delete b;
    delete head;
}

TEST(FlowBlock, ReadTimeoutSetting)
{
    struct Case {
        char const* value;
        double seconds;  // -1: none
    } const cases[] = {{nullptr, -1}, {"0", 1}, {"-5", 1}, {"3", 3}, {"abc", -1}, {"2x", -1}};
    char const* old = std::getenv("DV_BLOCK_READ_TIMEOUT");
    std::string saved = old != nullptr ? old : "";
    for (auto const& c : cases) {
        if (c.value != nullptr)
            setenv("DV_BLOCK_READ_TIMEOUT", c.value, 1);
        else
            unsetenv("DV_BLOCK_READ_TIMEOUT");
        CI_Time* t = CI_FlowBlock_U::calculateBlockReadTimeout();
        if (c.seconds < 0) {
            EXPECT_EQ(t->getClass(), CI_Time::absTime);
            EXPECT_EQ(t->seconds(), CI_Time::endOfTime().seconds());
        } else {
            EXPECT_EQ(t->getClass(), CI_Time::relTime);
            EXPECT_EQ(t->seconds(), static_cast<int32_t>(c.seconds));
        }
        delete t;
    }
    if (old != nullptr)
        setenv("DV_BLOCK_READ_TIMEOUT", saved.c_str(), 1);
    else
        unsetenv("DV_BLOCK_READ_TIMEOUT");
}

// Run by ReadTimeOutOverTcp in a child with DV_BLOCK_READ_TIMEOUT=0.
TEST(FlowBlock, TimedOutReadChild)
{
    if (std::getenv("FLOW_BLOCK_CHILD") == nullptr)
        GTEST_SKIP() << "runs as the child of ReadTimeOutOverTcp";
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "127.0.0.1", pair);
    CI_FlowBlock_U* b = CI_Flow_U::create<CI_FlowBlock_U>();
    b->insertAbove(pair.end[1].head, CI_Flow_U::PHYSICAL);
    flowtest::loggedSinceLastCall();
    auto t0 = std::chrono::steady_clock::now();
    char buf[64];
    EXPECT_EQ(pair.end[1].head->read(buf, sizeof buf), 0u);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 3.0);
    std::string logged = flowtest::loggedSinceLastCall();
    EXPECT_NE(logged.find("Timeout exceeded for block read"), std::string::npos) << logged;
    // Part of a block arrives: still nothing, and it is kept.
    std::string wire = block("\xFA" "hello");
    pair.end[0].head->write(wire.data(), 7);
    EXPECT_EQ(pair.end[1].head->read(buf, sizeof buf), 0u);
    pair.end[0].head->write(wire.data() + 7, 9);
    ASSERT_EQ(pair.end[1].head->read(buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
    acceptor.reset();
}

TEST(FlowBlock, ReadTimeOutOverTcp)
{
    flowtest::Child child;
    ASSERT_TRUE(flowtest::spawn(child, "/proc/self/exe", {"--gtest_filter=FlowBlock.TimedOutReadChild"},
                                {"DV_BLOCK_READ_TIMEOUT=0", "FLOW_BLOCK_CHILD=1"}));
    std::string out = child.readAll();
    EXPECT_EQ(child.wait(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
}

TEST(FlowBlock, RoundTripOverTcp)
{
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "127.0.0.1", pair);
    for (auto& end : pair.end)
        ASSERT_TRUE(
            (CI_Flow_U::create<CI_FlowBlock_U>())->insertAbove(end.head, CI_Flow_U::PHYSICAL));
    std::mt19937 gen(11);
    std::string sent, got;
    for (int i = 0; i < 200; ++i) {
        std::string piece(gen() % 300, '\0');
        for (auto& c : piece)
            c = static_cast<char>(gen());
        pair.end[0].head->write(piece.data(), piece.size());
        sent += piece;
    }
    char buf[512];
    while (got.size() < sent.size())
        got.append(buf, pair.end[1].head->read(buf, sizeof buf));
    EXPECT_TRUE(got == sent);
    acceptor.reset();
}

TEST(FlowLogger, TraceLines)
{
    std::ostringstream out;
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    MemFlow* mem = CI_Flow_U::create<MemFlow>();
    mem->insertBelow(head, CI_Flow_U::NONE);
    CI_FlowLogger_U* logger = CI_Flow_U::create<CI_FlowLogger_U>(
        static_cast<CI_FlowLogger_U::Which>(CI_FlowLogger_U::READS | CI_FlowLogger_U::WRITES |
                                            CI_FlowLogger_U::WAITS),
        out);
    logger->insertAbove(head, CI_Flow_U::NONE);
    logger->name(CI_String("conn"));
    head->write("hello", 5);
    EXPECT_EQ(mem->writes, (std::vector<std::string>{"hello"}));
    std::string t = "[^\n]+";
    EXPECT_TRUE(std::regex_match(out.str(), std::regex("Flow \"conn\" write 5 bytes at " + t + ":\nhello\n")))
        << out.str();
    out.str("");
    mem->input = "a\nb";
    char buf[8];
    ASSERT_EQ(head->read(buf, 8), 3u);
    EXPECT_TRUE(std::regex_match(out.str(),
                                 std::regex("Flow \"conn\" read up to 8 bytes; returns 3 bytes at " + t + ":\na<0A>b\n")))
        << out.str();
    out.str("");
    EXPECT_FALSE(head->readableNow(CI_Time::startOfTime()));
    EXPECT_TRUE(std::regex_match(out.str(), std::regex("readableNow\\(" + t + "\\) => FALSE after " + t + " at " + t + "\n")))
        << out.str();
    out.str("");
    logger->dump("\x01 ok\x7f", 5, &out);
    EXPECT_EQ(out.str(), "<01> ok<7F>\n");
    delete head;
}
