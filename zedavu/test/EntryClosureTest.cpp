// Program entry closures, run against the test module zedavu_entrytest.
#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>

#include "CI_Entry.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Program.h"
#include "CI_Sequence_U.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "concurrency_test_support.h"

using conctest::finishThread;
using conctest::waitForEnd;

namespace {

char const kModule[] = "zedavu_entrytest";

bool chainHas(CI_Exception_ const& e, dv_err_t code)
{
    for (CI_Exception_ const* p = &e; p != nullptr; p = p->getNext())
        if (p->getCode() == code)
            return true;
    return false;
}

} // namespace

TEST(CIEntry, EmptyVectorPassesOnlyTheTerminator)
{
    CI_Program* prog = CI_Program::load(CI_String(kModule));
    char* empty[] = {nullptr};
    CI_Entry* e = new CI_Entry(prog, empty);
    e->apply();
    char** got = static_cast<char**>(e->result());
    ASSERT_NE(nullptr, got);
    EXPECT_NE(empty, got) << "the program must get the closure's own copy";
    EXPECT_EQ(nullptr, got[0]);
    e->detach();
}

TEST(CIEntry, ArgumentCopyIsIndependentOfTheCaller)
{
    char a0[] = "echo";
    char a1[] = "hello";
    char a2[] = "";
    char* argv[] = {a0, a1, a2, nullptr};
    CI_Entry* e = new CI_Entry(CI_String(kModule), argv);
    a1[0] = 'J';
    argv[2] = nullptr;
    e->apply();
    char** got = static_cast<char**>(e->result());
    ASSERT_NE(nullptr, got);
    EXPECT_STREQ("echo", got[0]);
    EXPECT_STREQ("hello", got[1]);
    ASSERT_NE(nullptr, got[2]);
    EXPECT_STREQ("", got[2]);
    EXPECT_EQ(nullptr, got[3]);
    e->detach();
}

TEST(CIEntry, SequenceFormsCopyEveryString)
{
    CI_Sequence_U<CI_String> args;
    args.addhi(CI_String("count"));
    args.addhi(CI_String("x"));
    args.addhi(CI_String("y"));
    CI_Entry* byName = new CI_Entry(CI_String(kModule), args);
    byName->apply();
    EXPECT_EQ(reinterpret_cast<void*>(3), byName->result());
    byName->detach();

    CI_Sequence_U<CI_String> echo;
    echo.addhi(CI_String("echo"));
    echo.addhi(CI_String("two words"));
    CI_Entry* byProgram = new CI_Entry(CI_Program::load(CI_String(kModule)), echo);
    echo[1] = CI_String("changed");
    byProgram->apply();
    char** got = static_cast<char**>(byProgram->result(CI_RelTime(0, 0)));
    EXPECT_STREQ("two words", got[1]);
    EXPECT_EQ(nullptr, got[2]);
    byProgram->detach();
}

TEST(CIEntry, ProgramOnAThreadGivesItsExitValue)
{
    const char* argv[] = {"exit", "9", nullptr};
    CI_Entry* e = new CI_Entry(CI_String(kModule), argv);
    e->attach();
    CI_Thread* t = new CI_Thread(e);
    t->start();
    EXPECT_EQ(reinterpret_cast<void*>(9), e->result(CI_RelTime(30, 0)));
    ASSERT_TRUE(waitForEnd(t));
    EXPECT_EQ(CI_String("ENDED"), CI_Thread::stateToString(t->getState()));
    finishThread(t);
    e->detach();
}

namespace {
CI_Entry* applied = nullptr;
void const* exitSeen = nullptr;
void applyAndWatch()
{
    try {
        applied->apply();
    } catch (CI_Thread::ExExit const& x) {
        exitSeen = x._ret;
        throw;
    }
}
} // namespace

TEST(CIEntry, ApplyPassesExitOnAfterStoringTheResult)
{
    const char* argv[] = {"exit", "11", nullptr};
    CI_Entry* e = new CI_Entry(CI_String(kModule), argv);
    applied = e;
    CI_Thread* t = new CI_Thread(new CI_Closure0(applyAndWatch));
    t->start();
    EXPECT_EQ(reinterpret_cast<void*>(11), e->result(CI_RelTime(30, 0)));
    ASSERT_TRUE(waitForEnd(t));
    EXPECT_EQ(THREAD_ENDED, t->getState());
    EXPECT_EQ(reinterpret_cast<void*>(11), exitSeen) << "apply must raise exit again";
    finishThread(t);
    e->detach();
}

TEST(CIEntry, ProgramExceptionIsCapturedForResult)
{
    const char* argv[] = {"throw", "why", nullptr};
    CI_Entry* e = new CI_Entry(CI_String(kModule), argv);
    e->attach();
    CI_Thread* t = new CI_Thread(e);
    t->start();
    for (int round = 0; round < 2; round++) {
        try {
            e->result();
            FAIL() << "no exception";
        } catch (CI_ExError const& ex) {
            EXPECT_EQ(CI_ENOTSUP, ex.getCode());
            EXPECT_EQ(CI_String("why"), ex.getArg(1));
        }
    }
    ASSERT_TRUE(waitForEnd(t));
    EXPECT_EQ(THREAD_ENDED, t->getState());
    finishThread(t);
    e->detach();
}

TEST(CIEntry, RefusedConstructions)
{
    const char* argv[] = {"echo", nullptr};
    struct {
        const char* what;
        bool byName;
        const char* name;
    } cases[] = {
        {"empty name", true, ""},
        {"null program", false, nullptr},
    };
    for (const auto& c : cases) {
        try {
            if (c.byName)
                new CI_Entry(CI_String(c.name), argv);
            else
                new CI_Entry(static_cast<CI_Program*>(nullptr), argv);
            ADD_FAILURE() << c.what << " accepted";
        } catch (CI_ExError const&) {
            ADD_FAILURE() << c.what << ": not fatal (a load was tried?)";
        } catch (CI_ExFatal const& e) {
            EXPECT_EQ(EFAULT, e.getCode()) << c.what;
            EXPECT_EQ(CI_String("zedavu/ci_closure"), e.getFile()) << c.what;
        }
    }

    try {
        new CI_Entry(CI_String("zedavu_no_such_program"), argv);
        FAIL() << "missing module accepted";
    } catch (CI_ExError const& e) {
        EXPECT_TRUE(chainHas(e, CI_EPRGNOTLOAD)) << e.asString().data();
    }
}
