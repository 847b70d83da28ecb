// The buffered head: bounded reads, lines, push-back, gathered writes and
// its description.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FlowBufferedHead_U.h"
#include "flow_test_support.h"

using flowtest::codes;
using flowtest::str;

namespace {

// The bottom of a test stack: reads hand out scripted bytes, at most
// perRead at a time; writes are recorded.
class ScriptFlow : public CI_Flow_U {
public:
    explicit ScriptFlow(std::string input, size_t perRead = SIZE_MAX, size_t minRead = 1)
        : input(std::move(input)), perRead(perRead), minRead(minRead)
    {
        setBits(PHYSICAL);
    }
    CI_Flow_U* clone() const override { return new ScriptFlow(input, perRead, minRead); }
    CI_String className() const override { return CI_String("ScriptFlow"); }
    size_t read(char* buffer, size_t count) override
    {
        ++reads;
        asked.push_back(count);
        if (closed) {
            CI_ExErrorCI_EFLOWCLOSED e(CI_LOCATION);
            raise(e, "read");
        }
        size_t n = std::min({count, perRead, input.size()});
        input.copy(buffer, n);
        input.erase(0, n);
        return n;
    }
    void write(char const* bytes, size_t count) override
    {
        if (closed) {
            CI_ExErrorCI_EFLOWCLOSED e(CI_LOCATION);
            raise(e, "write");
        }
        writes.emplace_back(bytes, count);
    }
    dv_bool_t isComplete() const override { return 1; }
    size_t minBufsize() const override { return minRead; }

    std::string input;
    size_t perRead;
    size_t minRead;
    bool closed = false;
    int reads = 0;
    std::vector<size_t> asked;
    std::vector<std::string> writes;
};

struct Fixture {
    CI_FlowBufferedHead_U* head;
    ScriptFlow* below;
    Fixture(std::string input, size_t perRead = SIZE_MAX, size_t minRead = 1, size_t readSize = 256,
            size_t unget = 97, size_t writeSize = SIZE_MAX)
        : head(CI_Flow_U::create<CI_FlowBufferedHead_U>(readSize, unget, writeSize)),
          below(CI_Flow_U::create<ScriptFlow>(std::move(input), perRead, minRead))
    {
        below->insertBelow(head, CI_Flow_U::NONE);
    }
    ~Fixture() { delete head; }
};

template <class E, class F>
std::vector<dv_err_t> raisedChain(F f, std::string* operation = nullptr)
{
    try {
        f();
    } catch (E const& e) {
        if (operation != nullptr) {
            std::string last;
            for (CI_Exception_ const* p = &e; p != nullptr; p = p->getNext())
                if (p->getCode() == CI_EWHILE)
                    last = str(p->getArg(1));
            *operation = last;
        }
        return codes(e);
    }
    return {};
}

std::string zeros(int groups)
{
    std::string s;
    for (int i = 0; i < groups; ++i)
        s += "00000000 ";
    return s;
}

}  // namespace

TEST(BufferedHead, SizesAndFreshDescription)
{
    Fixture f("");
    std::string expected = "Read buffer, 0 bytes available of 353\n>" + zeros(4) + "<^|" + zeros(4) +
                           "\n>Write buffer, 0 bytes written of 256\n>[^" + zeros(8);
    EXPECT_EQ(str(f.head->info(CI_String(">"))), expected);
    EXPECT_EQ(f.head->minUnget(), 97u);
    EXPECT_EQ(str(f.head->className()), "CI_FlowBufferedHead_U");
    EXPECT_EQ(f.head->characteristics(), CI_Flow_U::HEAD | CI_Flow_U::BUFFERED);

    CI_FlowBufferedHead_U* copy = static_cast<CI_FlowBufferedHead_U*>(f.head->clone());
    EXPECT_EQ(str(copy->info(CI_String(">"))), expected);
    EXPECT_EQ(copy->find(CI_Flow_U::NONE), nullptr);
    EXPECT_TRUE(copy->connectionProperties().isNull());
    delete copy;

    CI_FlowBufferedHead_U own(16, 4, 8);
    EXPECT_EQ(str(own.info(CI_String())),
              "Read buffer, 0 bytes available of 20\n[00000000 <^|" + zeros(4) + "]" +
                  "\nWrite buffer, 0 bytes written of 8\n[^" + zeros(2) + "]");
}

TEST(BufferedHead, WindowMarksAfterReading)
{
    Fixture f("ABCDEFGH", SIZE_MAX, 1, 16, 4, 8);
    char b[3];
    ASSERT_EQ(f.head->read(b, 3), 3u);
    f.head->write("xy", 2);
    EXPECT_EQ(str(f.head->info(CI_String())),
              "Read buffer, 5 bytes available of 20\n[00000000 <414243^44 45464748 |00000000 00000000 ]"
              "\nWrite buffer, 2 bytes written of 8\n[7879^0000 00000000 ]");
    f.head->clearOutputBuffer();
}

TEST(BufferedHead, ReadsAndBounds)
{
    {
        Fixture f("abc");
        char b[10];
        ASSERT_EQ(f.head->read(b, 1), 1u);
        EXPECT_EQ(f.below->reads, 1);
        EXPECT_EQ(f.below->asked, (std::vector<size_t>{256}));  // the free room of the buffer
        f.below->input = "more";
        ASSERT_EQ(f.head->read(b, 10), 2u);  // only what is buffered
        EXPECT_EQ(std::string(b, 2), "bc");
        EXPECT_EQ(f.below->reads, 1);
    }
    {
        Fixture f("12345678", 1);
        char b[8];
        ASSERT_EQ(f.head->fillRead(b, 8, 5, 5), 5u);
        EXPECT_EQ(std::string(b, 5), "12345");
        EXPECT_EQ(f.below->reads, 5);
        EXPECT_EQ(f.below->input, "678");
    }
    {
        // Reads of at least 16 below and a bound of 1: nothing is read.
        Fixture f("0123456789abcdef", SIZE_MAX, 16);
        char b[4];
        EXPECT_EQ(f.head->fillRead(b, 4, 0, 1), 0u);
        EXPECT_EQ(f.below->reads, 0);
    }
    {
        Fixture f("xyz");
        char b[4];
        struct Case {
            size_t n, minimum, bound;
        } const refused[] = {{0, 0, 0}, {2, 3, 0}, {4, 3, 2}};
        for (auto const& c : refused) {
            std::string op;
            EXPECT_EQ(raisedChain<CI_ExErrorCI_ENOTSUP>([&] { f.head->fillRead(b, c.n, c.minimum, c.bound); }, &op),
                      (std::vector<dv_err_t>{CI_ENOTSUP, CI_EFLOWID, CI_EWHILE}));
            EXPECT_EQ(op, "fillRead");
        }
        EXPECT_EQ(f.below->reads, 0);
    }
    {
        // A bound below the reads of the flow below could never deliver.
        Fixture f("0123456789abcdef", SIZE_MAX, 16);
        std::string op;
        EXPECT_EQ(raisedChain<CI_ExErrorCI_ENOTSUP>([&] { f.head->getChar(1); }, &op).front(), CI_ENOTSUP);
        EXPECT_EQ(op, "getChar");
        EXPECT_EQ(f.head->getChar(16), '0');
        EXPECT_EQ(f.below->asked, (std::vector<size_t>{16}));
    }
    {
        // A failure below keeps its type and gains the head's context.
        Fixture f("");
        f.below->closed = true;
        char b[4];
        std::string op;
        EXPECT_EQ(raisedChain<CI_ExErrorCI_EFLOWCLOSED>([&] { f.head->read(b, 4); }, &op),
                  (std::vector<dv_err_t>{CI_EFLOWCLOSED, CI_EFLOWID, CI_EWHILE, CI_EFLOWID, CI_EWHILE}));
        EXPECT_EQ(op, "fillRead");
        f.below->closed = false;
    }
}

TEST(BufferedHead, Lines)
{
    struct Case {
        std::string input;
        dv_bool_t strip;
        size_t limit;
        dv_bool_t buffered;
        std::string line;  // "!" for the too-large error
        std::string left;  // bytes the flow below still holds
    } const cases[] = {
        {"abc\r\nx", 1, 100, 1, "abc", ""},
        {"abc\r\nx", 0, 100, 1, "abc\r", ""},
        {"abc\r\nx", 1, 100, 0, "abc", "x"},
        {"\nrest", 0, 100, 0, "", "rest"},
        {"abcd", 0, 3, 1, "!", ""},
        {"abc\n", 0, 3, 0, "!", "\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input + " limit " + std::to_string(c.limit));
        Fixture f(c.input);
        if (c.line == "!") {
            std::string op;
            EXPECT_EQ(raisedChain<CI_ExError>([&] { f.head->readLine(c.strip, c.limit, c.buffered); }, &op),
                      (std::vector<dv_err_t>{CI_ERSLTTOOBIG, CI_EFLOWID, CI_EWHILE}));
            EXPECT_EQ(op, "readLine");
        } else {
            EXPECT_EQ(str(f.head->readLine(c.strip, c.limit, c.buffered)), c.line);
        }
        EXPECT_EQ(f.below->input, c.left);
    }
    // What the buffered read took beyond the line stays readable.
    Fixture f("abc\r\nx");
    EXPECT_EQ(str(f.head->readLine(1, 100, 1)), "abc");
    char b[4];
    ASSERT_EQ(f.head->read(b, 4), 1u);
    EXPECT_EQ(b[0], 'x');
}

TEST(BufferedHead, PushBack)
{
    Fixture f("wxyz", SIZE_MAX, 1, 8, 4, 8);
    char b[8];
    ASSERT_EQ(f.head->read(b, 8), 4u);
    f.head->unget("ABCD", 4);
    f.head->unget("12", 2);  // room freed by what was read
    ASSERT_EQ(f.head->read(b, 8), 6u);
    EXPECT_EQ(std::string(b, 6), "12ABCD");
    f.below->input = "q";
    ASSERT_EQ(f.head->read(b, 8), 1u);  // a refill: room of 4 again
    f.head->ungetChar('p');
    std::string op;
    EXPECT_EQ(raisedChain<CI_ExErrorCI_EPROTO>([&] { f.head->unget("12345", 5); }, &op),
              (std::vector<dv_err_t>{CI_EPROTO, CI_EFLOWID, CI_EWHILE}));
    EXPECT_EQ(op, "unget");
    EXPECT_TRUE(f.head->readableNow(CI_Time::startOfTime()));
    f.head->clearInputBuffer();
    f.below->input = "rs";
    ASSERT_EQ(f.head->readBypass(b, 8), 2u);
    EXPECT_EQ(std::string(b, 2), "rs");
}

TEST(BufferedHead, GatheredWrites)
{
    std::string bytes(600, 'w');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    struct Case {
        size_t n;
        bool hard;
        std::vector<size_t> sent;
        size_t pending;
    } const cases[] = {
        {10, false, {}, 10},
        {256, false, {256}, 0},
        {600, false, {512}, 88},
        {600, true, {256, 256}, 88},
        {300, false, {256}, 44},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.hard ? " hard" : ""));
        Fixture f("");
        if (c.hard)
            f.head->writeHard(bytes.data(), c.n);
        else
            f.head->write(bytes.data(), c.n);
        std::vector<size_t> sizes;
        std::string all;
        for (auto const& w : f.below->writes) {
            sizes.push_back(w.size());
            all += w;
        }
        EXPECT_EQ(sizes, c.sent);
        f.head->flush();
        ASSERT_EQ(f.below->writes.size(), c.sent.size() + (c.pending > 0 ? 1 : 0));
        if (c.pending > 0) {
            EXPECT_EQ(f.below->writes.back().size(), c.pending);
        }
        all.clear();
        for (auto const& w : f.below->writes)
            all += w;
        EXPECT_EQ(all, bytes.substr(0, c.n));
    }
    // Bypassed bytes overtake pending ones; a failed flush keeps them.
    Fixture f("");
    f.head->write("late", 4);
    f.head->writeBypass("early", 5);
    f.below->closed = true;
    EXPECT_FALSE(raisedChain<CI_ExErrorCI_EFLOWCLOSED>([&] { f.head->flush(); }).empty());
    f.below->closed = false;
    f.head->flush();
    EXPECT_EQ(f.below->writes, (std::vector<std::string>{"early", "late"}));
}

TEST(BufferedHead, DestructorOverClosedTcpFlow)
{
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    CI_FlowTCP_U* tcp = CI_Flow_U::create<CI_FlowTCP_U>(CI_String("127.0.0.1"),
                                                        acceptor.tcp->getLocalAddress().getPort(),
                                                        0, CI_FlowSocket_U::REUSE_ADDR, 0);
    CI_FlowBufferedHead_U* head = CI_Flow_U::create<CI_FlowBufferedHead_U>(256, 97, SIZE_MAX);
    tcp->insertBelow(head, CI_Flow_U::NONE);
    tcp->open();
    flowtest::Stack server = flowtest::accept(acceptor);
    head->write("12345", 5);
    tcp->close();
    flowtest::loggedSinceLastCall();
    EXPECT_NO_THROW(delete head);
    std::string logged = flowtest::loggedSinceLastCall();
    EXPECT_NE(logged.find("Flow has been closed"), std::string::npos) << logged;
    EXPECT_NE(logged.find("~CI_FlowBufferedHead_U"), std::string::npos) << logged;
    EXPECT_NE(logged.find("CI-D-EWHILE"), std::string::npos) << logged;
    server.reset();
    acceptor.reset();
}
