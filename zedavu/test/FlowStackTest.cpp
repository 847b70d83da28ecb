// The flow stack: characteristics, stack editing, descriptions, the
// registry and the flow errors.
#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <sstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FlowLogger_U.h"
#include "CI_Flow_U.h"
#include "CI_Time.h"
#include "dv_si_error.h"
#include "flow_test_support.h"

using flowtest::codes;
using flowtest::str;

namespace {

// A flow with chosen bits that records when it is reconfigured.
class TestFlow : public CI_Flow_U {
public:
    TestFlow(uint32_t bits, char const* cls, std::vector<TestFlow*>* log = nullptr,
             char const* infoText = "")
        : _cls(cls), _log(log), _info(infoText)
    {
        setBits(bits);
    }
    TestFlow(TestFlow const& o) : CI_Flow_U(o), _cls(o._cls), _log(nullptr), _info(o._info) {}
    CI_Flow_U* clone() const override { return new TestFlow(*this); }
    CI_String className() const override { return CI_String(_cls); }
    CI_String info(CI_String const&) const override { return CI_String(_info); }
    void reconfigure() override
    {
        if (_log != nullptr)
            _log->push_back(this);
    }

private:
    char const* _cls;
    std::vector<TestFlow*>* _log;
    char const* _info;
};

std::string addr(void const* p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(p));
    return buf;
}

// Runs f, which must raise CI_ExErrorCI_ENOTSUP with the flow context of
// operation; returns the flow text of the context.
template <class F>
std::string expectNotSupported(F f, char const* operation)
{
    try {
        f();
    } catch (CI_ExErrorCI_ENOTSUP const& e) {
        EXPECT_EQ(codes(e), (std::vector<dv_err_t>{CI_ENOTSUP, CI_EFLOWID, CI_EWHILE}));
        EXPECT_EQ(flowtest::argOf(e, CI_EWHILE), operation);
        return flowtest::argOf(e, CI_EFLOWID);
    }
    ADD_FAILURE() << "no CI_ExErrorCI_ENOTSUP from " << operation;
    return "";
}

CI_Flow_U::Characteristics bits(uint32_t b)
{
    return static_cast<CI_Flow_U::Characteristics>(b);
}

// A head over a logger over a physical flow, named as given, deleted again;
// true when both links were made.
bool makeAndDeleteStack(CI_String const& name)
{
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    TestFlow* phys = CI_Flow_U::create<TestFlow>(CI_Flow_U::PHYSICAL, "TestPhysical");
    CI_FlowLogger_U* logger = CI_Flow_U::create<CI_FlowLogger_U>(CI_FlowLogger_U::READS, std::cout);
    if (!name.isNull())
        head->name(name);
    bool linked = phys->insertBelow(head, CI_Flow_U::NONE) &&
                  logger->insertAbove(head, CI_Flow_U::PHYSICAL);
    delete head;
    return linked;
}

// The first line of a dump that is not a whole flow of makeAndDeleteStack's
// stacks or a free "TestLoose", with the dump; empty when every line is. A flow still in a base constructor, or
// already in one of its destructors, answers with a base class's name or
// without its own bits; a flow inside a stack shows only within its head's
// group.
std::string firstBadLine(std::string const& dump, size_t& described)
{
    static std::map<std::string, std::string> const bitsOf = {{"CI_FlowHead_U", "HEAD"},
                                                              {"CI_FlowLogger_U", "LOGGER"},
                                                              {"TestPhysical", "PHYSICAL"},
                                                              {"TestLoose", "USER1"}};
    static std::regex const line(
        "(->)?([A-Za-z_ ]+?)( \\[maker\\])? ([A-Z_0-9|]+) @0x[0-9a-f]{16}");
    std::istringstream in(dump);
    std::string text;
    bool groupStart = true;
    while (std::getline(in, text)) {
        if (text.empty()) {
            groupStart = true;
            continue;
        }
        std::smatch m;
        if (!std::regex_match(text, m, line) || groupStart == m[1].matched)
            return text + "\nin:\n" + dump;
        auto known = bitsOf.find(m[2].str());
        if (known == bitsOf.end() || m[4].str() != (groupStart ? "" : "IN_FLOW|") + known->second)
            return text + "\nin:\n" + dump;
        ++described;
        groupStart = false;
    }
    return std::string();
}

}  // namespace

TEST(FlowStack, CharacteristicTexts)
{
    struct Case {
        uint32_t set;
        char const* text;
    } const cases[] = {
        {CI_Flow_U::NONE, "NONE"},
        {CI_Flow_U::HEAD | CI_Flow_U::BUFFERED, "HEAD|BUFFERED"},
        {CI_Flow_U::PHYSICAL | CI_Flow_U::ACCEPTOR | 262144u, "PHYSICAL|ACCEPTOR|40000"},
        {CI_Flow_U::HEAD | CI_Flow_U::IN_FLOW | CI_Flow_U::USER8, "HEAD|IN_FLOW|USER8"},
        {CI_Flow_U::NOREAD | CI_Flow_U::NOWRITE | CI_Flow_U::ENCRYPTOR | CI_Flow_U::BLOCK |
             CI_Flow_U::LOGGER | CI_Flow_U::USER1,
         "NOREAD|NOWRITE|ENCRYPTOR|BLOCK|LOGGER|USER1"},
        {0x80000000u, "80000000"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(str(CI_Flow_U::toString(bits(c.set))), c.text) << c.set;
    CI_Flow_U::Characteristics s = CI_Flow_U::HEAD;
    EXPECT_EQ(s |= CI_Flow_U::USER2, CI_Flow_U::HEAD | CI_Flow_U::USER2);
    EXPECT_EQ(s &= CI_Flow_U::USER2, CI_Flow_U::USER2);
}

TEST(FlowStack, UserCharacteristics)
{
    CI_FlowHead_U head;
    for (uint32_t expected = 1024; expected <= 131072; expected <<= 1)
        EXPECT_EQ(static_cast<uint32_t>(head.allocCharacteristic()), expected);
    expectNotSupported([&] { head.allocCharacteristic(); }, "allocCharacteristic");
    CI_Flow_U* copy = head.clone();
    EXPECT_EQ(static_cast<CI_FlowHead_U*>(copy)->allocCharacteristic(), CI_Flow_U::USER1);
    delete copy;

    // Only the user bits change.
    TestFlow plain(CI_Flow_U::BLOCK, "TestFlow");
    EXPECT_EQ(plain.characteristics(bits(CI_Flow_U::HEAD | CI_Flow_U::USER3)), CI_Flow_U::BLOCK);
    EXPECT_EQ(plain.characteristics(), CI_Flow_U::BLOCK | CI_Flow_U::USER3);
}

TEST(FlowStack, InsertRemoveAndFind)
{
    std::vector<TestFlow*> order;
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    TestFlow* phys = CI_Flow_U::create<TestFlow>(CI_Flow_U::PHYSICAL, "Phys", &order);
    ASSERT_TRUE(phys->insertBelow(head, CI_Flow_U::NONE));
    EXPECT_EQ(head->find(CI_Flow_U::NONE), phys);

    // Directly between head and the physical flow.
    TestFlow* logger = CI_Flow_U::create<TestFlow>(CI_Flow_U::LOGGER, "Logger", &order);
    order.clear();
    ASSERT_TRUE(logger->insertAbove(head, CI_Flow_U::NONE));
    EXPECT_EQ(order, (std::vector<TestFlow*>{phys, logger}));  // bottom-up
    EXPECT_EQ(head->find(CI_Flow_U::NONE), logger);
    EXPECT_EQ(logger->find(CI_Flow_U::NONE), phys);
    EXPECT_TRUE(logger->characteristics() & CI_Flow_U::IN_FLOW);

    // No block flow: nothing changes.
    TestFlow* stray = CI_Flow_U::create<TestFlow>(CI_Flow_U::NONE, "Stray");
    std::string before = str(head->asString());
    EXPECT_FALSE(stray->insertAbove(head, CI_Flow_U::BLOCK));
    EXPECT_EQ(str(head->asString()), before);

    // HEAD twice: the second lands right below the head.
    TestFlow* first = CI_Flow_U::create<TestFlow>(CI_Flow_U::NONE, "First");
    TestFlow* second = CI_Flow_U::create<TestFlow>(CI_Flow_U::NONE, "Second");
    ASSERT_TRUE(first->insertBelow(head, CI_Flow_U::HEAD));
    ASSERT_TRUE(second->insertBelow(head, CI_Flow_U::HEAD));
    std::vector<CI_Flow_U*> chain;
    for (CI_Flow_U* f = head->find(CI_Flow_U::NONE); f != nullptr; f = f->find(CI_Flow_U::NONE))
        chain.push_back(f);
    EXPECT_EQ(chain, (std::vector<CI_Flow_U*>{second, first, logger, phys}));

    EXPECT_EQ(head->find(CI_Flow_U::PHYSICAL), phys);
    EXPECT_EQ(phys->find(CI_Flow_U::PHYSICAL), nullptr);
    EXPECT_EQ(head->find(CI_Flow_U::BLOCK), nullptr);

    // A linked flow is not deleted on its own.
    before = str(head->asString());
    expectNotSupported([&] { logger->deleteThis(); }, "deleteThis");
    EXPECT_EQ(str(head->asString()), before);

    // Removing the logger joins its neighbours.
    ASSERT_EQ(CI_Flow_U::remove(head, CI_Flow_U::LOGGER), logger);
    EXPECT_FALSE(logger->characteristics() & CI_Flow_U::IN_FLOW);
    EXPECT_EQ(first->find(CI_Flow_U::NONE), phys);
    EXPECT_EQ(logger->find(CI_Flow_U::NONE), nullptr);
    EXPECT_EQ(CI_Flow_U::remove(head, CI_Flow_U::BLOCK), nullptr);
    logger->deleteThis();
    stray->deleteThis();
    delete head;
}

TEST(FlowStack, RefusedEditsChangeNothing)
{
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    TestFlow* phys = CI_Flow_U::create<TestFlow>(CI_Flow_U::PHYSICAL, "Phys");
    ASSERT_TRUE(phys->insertBelow(head, CI_Flow_U::NONE));
    CI_FlowHead_U* otherHead = CI_Flow_U::create<CI_FlowHead_U>();
    TestFlow notHead(CI_Flow_U::NONE, "NotHead");
    TestFlow physFree(CI_Flow_U::PHYSICAL, "PhysFree");
    TestFlow plain(CI_Flow_U::NONE, "Plain");

    struct Case {
        char const* what;
        char const* op;
        CI_Flow_U const* contextOf;
        std::function<void()> f;
    } const cases[] = {
        {"above: head without HEAD", "insertAbove", &plain, [&] { plain.insertAbove(&notHead, CI_Flow_U::NONE); }},
        {"above: flow is a head", "insertAbove", otherHead, [&] { otherHead->insertAbove(head, CI_Flow_U::NONE); }},
        {"above: flow already linked", "insertAbove", phys, [&] { phys->insertAbove(head, CI_Flow_U::NONE); }},
        {"above: flow is physical", "insertAbove", &physFree, [&] { physFree.insertAbove(head, CI_Flow_U::NONE); }},
        {"above: key has HEAD", "insertAbove", &plain, [&] { plain.insertAbove(head, CI_Flow_U::HEAD); }},
        {"below: head without HEAD", "insertBelow", &plain, [&] { plain.insertBelow(&notHead, CI_Flow_U::NONE); }},
        {"below: flow is a head", "insertBelow", otherHead, [&] { otherHead->insertBelow(head, CI_Flow_U::NONE); }},
        {"below: flow already linked", "insertBelow", phys, [&] { phys->insertBelow(head, CI_Flow_U::NONE); }},
        {"below: key has PHYSICAL", "insertBelow", &plain, [&] { plain.insertBelow(head, CI_Flow_U::PHYSICAL); }},
        {"remove: head without HEAD", "remove", &notHead, [&] { CI_Flow_U::remove(&notHead, CI_Flow_U::NONE); }},
        {"remove: key has HEAD", "remove", head, [&] { CI_Flow_U::remove(head, CI_Flow_U::HEAD); }},
        {"setDeadman with nothing below", "setDeadman", otherHead, [&] { otherHead->setDeadman(CI_RelTime(1, 0)); }},
        {"forceClose with nothing below", "forceClose", otherHead, [&] { otherHead->forceClose(); }},
        {"forceClose(reason) with nothing below", "forceClose", otherHead,
         [&] { otherHead->forceClose(CI_ExError(CI_EGENERIC)); }},
        {"read with nothing below", "read", otherHead, [&] { char b[4]; otherHead->read(b, 4); }},
        {"write with nothing below", "write", otherHead, [&] { otherHead->write("abcd", 4); }},
        {"readableNow with nothing below", "readableNow", otherHead,
         [&] { otherHead->readableNow(CI_Time::startOfTime()); }},
    };
    std::string before = str(head->asString());
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string context = c.contextOf->asString().data();
        EXPECT_EQ(expectNotSupported(c.f, c.op), context);
        EXPECT_EQ(str(head->asString()), before);
    }
    EXPECT_FALSE(plain.characteristics() & CI_Flow_U::IN_FLOW);
    EXPECT_FALSE(physFree.characteristics() & CI_Flow_U::IN_FLOW);
    EXPECT_EQ(otherHead->getDeadman(), &CI_Time::endOfTime());
    delete otherHead;
    delete head;
}

TEST(FlowStack, ForceCloseOverAStackWithoutBottom)
{
    // The head holds the stack lock while the flow below fails: the failure
    // still gets its context, and nothing waits for the lock again.
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    TestFlow* middle = CI_Flow_U::create<TestFlow>(CI_Flow_U::LOGGER, "Middle");
    ASSERT_TRUE(middle->insertBelow(head, CI_Flow_U::NONE));
    std::string context = str(middle->asString());
    EXPECT_EQ(expectNotSupported([&] { head->forceClose(); }, "forceClose"), context);
    EXPECT_EQ(expectNotSupported([&] { head->forceClose(CI_ExError(CI_EGENERIC)); }, "forceClose"), context);
    // And the lock is free afterwards.
    EXPECT_EQ(str(head->name(CI_String("after"))), "");
    delete head;
}

TEST(FlowStack, DescriptionAndDump)
{
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    head->name(CI_String("Client Buffered Head"));
    std::ostringstream trace;
    CI_FlowLogger_U* logger = CI_Flow_U::create<CI_FlowLogger_U>(
        static_cast<CI_FlowLogger_U::Which>(CI_FlowLogger_U::READS | CI_FlowLogger_U::WRITES |
                                            CI_FlowLogger_U::WAITS),
        trace);
    TestFlow* phys =
        CI_Flow_U::create<TestFlow>(CI_Flow_U::PHYSICAL, "TestPhysical", nullptr, "state line");
    ASSERT_TRUE(phys->insertBelow(head, CI_Flow_U::NONE));
    ASSERT_TRUE(logger->insertAbove(head, CI_Flow_U::PHYSICAL));
    std::string expected = "CI_FlowHead_U [Client Buffered Head] HEAD @" + addr(head) + "\n  ->" +
                           "CI_FlowLogger_U IN_FLOW|LOGGER @" + addr(logger) + "\n  ->" +
                           "TestPhysical IN_FLOW|PHYSICAL @" + addr(phys) + "\n  state line";
    EXPECT_EQ(str(head->asString(CI_String("  "))), expected);
    EXPECT_EQ(str(head->name(CI_String("renamed"))), "Client Buffered Head");
    EXPECT_EQ(str(head->name()), "renamed");

    // Two stacks and one free flow: three descriptions, the linked flows
    // only inside their stacks; a copy is not registered.
    CI_FlowHead_U* head2 = CI_Flow_U::create<CI_FlowHead_U>();
    TestFlow* phys2 = CI_Flow_U::create<TestFlow>(CI_Flow_U::PHYSICAL, "TestPhysical");
    ASSERT_TRUE(phys2->insertBelow(head2, CI_Flow_U::NONE));
    TestFlow* loose = CI_Flow_U::create<TestFlow>(CI_Flow_U::NONE, "Unattached");
    CI_Flow_U* copy = loose->clone();
    std::ostringstream out;
    CI_Flow_U::dumpAllFlows(out);
    std::set<std::string> got;
    std::string all = out.str();
    size_t pos = 0;
    for (size_t sep; (sep = all.find("\n\n", pos)) != std::string::npos; pos = sep + 2)
        got.insert(all.substr(pos, sep - pos + 1));
    got.insert(all.substr(pos));
    std::set<std::string> want = {str(head->asString()) + "\n", str(head2->asString()) + "\n",
                                  str(loose->asString()) + "\n"};
    EXPECT_EQ(got, want);
    delete copy;
    delete loose;
    delete head2;
    delete head;
}

// Stacks made and deleted in several threads at once: the registry keeps
// each thread's flows apart and holds none of them afterwards.
TEST(FlowStack, StacksMadeAndDeletedInSeveralThreadsAtOnce)
{
    std::ostringstream before;
    CI_Flow_U::dumpAllFlows(before);
    std::vector<std::thread> threads;
    std::atomic<int> linked{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&linked] {
            for (int i = 0; i < 200; ++i)
                if (makeAndDeleteStack(CI_String()))
                    ++linked;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(800, linked.load());
    std::ostringstream after;
    CI_Flow_U::dumpAllFlows(after);
    EXPECT_EQ(before.str(), after.str());
}

// One thread dumps the registry without pause while four others make,
// link, name and delete stacks and free flows: every flow it describes is
// whole.
TEST(FlowStack, DumpsDescribeOnlyWholeFlowsWhileOthersMakeAndDelete)
{
    std::ostringstream before;
    CI_Flow_U::dumpAllFlows(before);
    // Listed throughout, so that every dump describes at least one flow.
    TestFlow* kept = CI_Flow_U::create<TestFlow>(CI_Flow_U::USER1, "TestLoose");
    std::atomic<int> running{4};
    std::string bad;
    size_t dumps = 0;
    size_t described = 0;
    std::thread dumper([&] {
        do {
            std::ostringstream out;
            CI_Flow_U::dumpAllFlows(out);
            ++dumps;
            bad = firstBadLine(out.str(), described);
        } while (bad.empty() && running.load() > 0);
    });
    std::vector<std::thread> makers;
    for (int t = 0; t < 4; ++t)
        makers.emplace_back([&running] {
            for (int i = 0; i < 300; ++i) {
                makeAndDeleteStack(CI_String("maker"));
                delete CI_Flow_U::create<TestFlow>(CI_Flow_U::USER1, "TestLoose");
            }
            --running;
        });
    for (std::thread& t : makers)
        t.join();
    dumper.join();
    delete kept;
    EXPECT_EQ(bad, "");
    EXPECT_GE(described, dumps);
    std::ostringstream after;
    CI_Flow_U::dumpAllFlows(after);
    EXPECT_EQ(before.str(), after.str());
}

TEST(FlowStack, Defaults)
{
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    EXPECT_EQ(head->getDeadman(), &CI_Time::endOfTime());
    EXPECT_EQ(head->bufsize(), 1024u);
    EXPECT_EQ(head->minBufsize(), 1u);
    EXPECT_EQ(head->sessionVersion(), 0);
    EXPECT_EQ(head->negotiationVersion(), 0);
    EXPECT_FALSE(head->isComplete());
    EXPECT_FALSE(head->canRead());
    EXPECT_EQ(head->hash(), reinterpret_cast<uintptr_t>(head) / 32);
    EXPECT_TRUE(*head == *head);
    TestFlow other(CI_Flow_U::NONE, "Other");
    EXPECT_TRUE(*head != other);
    EXPECT_EQ(str(other.asString()).find("Other NONE @"), 0u);
    TestFlow nameless(CI_Flow_U::NONE, "");
    EXPECT_EQ(str(nameless.asString()), "Unspecified flow module NONE @" + addr(&nameless));

    TestFlow* phys = CI_Flow_U::create<TestFlow>(CI_Flow_U::PHYSICAL | CI_Flow_U::NOREAD, "Phys");
    ASSERT_TRUE(phys->insertBelow(head, CI_Flow_U::NONE));
    EXPECT_FALSE(head->canRead());
    EXPECT_TRUE(head->canWrite());
    TestFlow freePhys(CI_Flow_U::PHYSICAL, "Phys");
    EXPECT_TRUE(freePhys.canRead());
    delete head;
}

TEST(FlowErrors, NumbersMessagesAndTypes)
{
    struct Case {
        std::function<void()> raise;
        dv_err_t code;
        char const* message;
    } const cases[] = {
        {[] { CI_ExErrorCI_EDEADMAN(CI_LOCATION).throwThis(); }, 51515, "Deadman timer expired"},
        {[] { CI_ExErrorCI_EFLOWCLOSED(CI_LOCATION).throwThis(); }, 51516, "Flow has been closed"},
        {[] { CI_ExErrorCI_EPROTO(CI_LOCATION).throwThis(); }, 51519, "Protocol error"},
        {[] { CI_ExErrorCI_ENOTSUP(CI_LOCATION).throwThis(); }, 51520, "Operation not supported"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(std::string(dv_si_strerror(c.code)), c.message);
        int typed = 0;
        try {
            c.raise();
        } catch (CI_ExErrorCI_EDEADMAN const& e) {
            typed = e.getCode() == CI_EDEADMAN ? 1 : -1;
        } catch (CI_ExErrorCI_EFLOWCLOSED const& e) {
            typed = e.getCode() == CI_EFLOWCLOSED ? 2 : -1;
        } catch (CI_ExErrorCI_EPROTO const& e) {
            typed = e.getCode() == CI_EPROTO ? 3 : -1;
        } catch (CI_ExErrorCI_ENOTSUP const& e) {
            typed = e.getCode() == CI_ENOTSUP ? 4 : -1;
        }
        EXPECT_EQ(typed, static_cast<int>(&c - cases) + 1);
    }
    EXPECT_EQ(std::string(dv_si_strerror(CI_EFLOWKEEPALIVERECV)), "Flow closing due to missed keepalive");
    EXPECT_EQ(std::string(dv_si_strerror(CI_EFLOWKEEPALIVESEND)),
              "Flow closing due to inability to send keepalive");
}
