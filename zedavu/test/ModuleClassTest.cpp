// CI_Library and CI_Program: load once per name, lists walked in load order,
// loader failures as chained exceptions.
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Library.h"
#include "CI_Program.h"

namespace {

// How often a module of that name is in the list.
template <class Iter>
int countNamed(Iter it, char const* name)
{
    int n = 0;
    while (CI_Module* m = it()) {
        if (m->getName() == name)
            ++n;
    }
    return n;
}

// The chain element with that code, or null.
CI_Exception_ const* chained(CI_Exception_ const& e, dv_err_t code)
{
    for (CI_Exception_ const* c = e.getNext(); c != nullptr; c = c->getNext()) {
        if (c->getCode() == code)
            return c;
    }
    return nullptr;
}

TEST(ModuleClass, LibraryLoadsOncePerName)
{
    CI_Library* first = CI_Library::load("zvtestlib_a");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(CI_String("zvtestlib_a"), first->getName());
    EXPECT_EQ(first, CI_Library::load("zvtestlib_a"));
    EXPECT_EQ(1, countNamed(CI_Library::enumerate(), "zvtestlib_a"));

    // Names are compared exactly: another spelling is another module.
    EXPECT_THROW(CI_Library::load("ZVTESTLIB_A"), CI_ExError);
    EXPECT_EQ(0, countNamed(CI_Library::enumerate(), "ZVTESTLIB_A"));
}

TEST(ModuleClass, EnumerateInLoadOrder)
{
    CI_Library* a = CI_Library::load("zvtestlib_a");
    CI_Library* b = CI_Library::load("zvtestlib_b");
    ASSERT_NE(a, b);
    EXPECT_TRUE(*a != *b);
    CI_Module::ModuleListIterator it = CI_Library::enumerate();
    EXPECT_EQ(nullptr, it.key());
    std::vector<CI_Module*> seen;
    while (CI_Module* m = it()) {
        EXPECT_EQ(m, it.key());
        seen.push_back(m);
    }
    EXPECT_EQ(nullptr, it());
    EXPECT_EQ(nullptr, it.key());
    ASSERT_GE(seen.size(), 2u);
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == a)
            ia = i + 1;
        if (seen[i] == b)
            ib = i + 1;
    }
    EXPECT_NE(0u, ia);
    EXPECT_EQ(ia + 1, ib) << "b follows a directly";
    // Library and program lists are separate.
    EXPECT_EQ(0, countNamed(CI_Program::enumerate(), "zvtestlib_a"));
}

TEST(ModuleClass, MissingLibraryThrowsWithContext)
{
    try {
        CI_Library::load("zv_no_such_library");
        ADD_FAILURE() << "a missing library loaded";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(CI_Exception_::ERROR_Level, e.getLevel());
        EXPECT_NE(0, e.getCode());
        CI_Exception_ const* sys = chained(e, CI_ESYSINFO);
        ASSERT_NE(nullptr, sys) << "the loader's text is chained";
        EXPECT_NE(nullptr, strstr(sys->getArg(1).data(), "zv_no_such_library"));
        CI_Exception_ const* notLoaded = chained(e, CI_ELIBNOTLOAD);
        ASSERT_NE(nullptr, notLoaded);
        EXPECT_EQ(CI_String("zv_no_such_library"), notLoaded->getArg(1));
        EXPECT_EQ(nullptr, notLoaded->getNext()) << "the not-loaded entry comes last";
    }
    EXPECT_EQ(0, countNamed(CI_Library::enumerate(), "zv_no_such_library"));
    // A later call tries again (and fails again).
    EXPECT_THROW(CI_Library::load("zv_no_such_library"), CI_ExError);
}

TEST(ModuleClass, ProgramKeepsItsEntry)
{
    CI_Program* p = CI_Program::load("zvtestprog");
    ASSERT_NE(nullptr, p);
    ASSERT_NE(nullptr, p->getEntry());
    char arg0[] = "first";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(static_cast<void*>(arg0), p->getEntry()(argv));
    EXPECT_EQ(p, CI_Program::load("zvtestprog"));
    EXPECT_EQ(1, countNamed(CI_Program::enumerate(), "zvtestprog"));
    EXPECT_EQ(0, countNamed(CI_Library::enumerate(), "zvtestprog"));
}

TEST(ModuleClass, ProgramWithoutEntryIsRefused)
{
    for (char const* name : {"zvtestnomain", "zv_no_such_program"}) {
        try {
            CI_Program::load(name);
            ADD_FAILURE() << name << " loaded";
        } catch (CI_ExError const& e) {
            CI_Exception_ const* notLoaded = chained(e, CI_EPRGNOTLOAD);
            ASSERT_NE(nullptr, notLoaded) << name;
            EXPECT_EQ(CI_String(name), notLoaded->getArg(1));
            EXPECT_EQ(nullptr, chained(e, CI_ELIBNOTLOAD)) << name;
        }
        EXPECT_EQ(0, countNamed(CI_Program::enumerate(), name)) << name;
    }
}

TEST(ModuleClass, ConcurrentLoadsShareOneObject)
{
    const int kThreads = 8;
    std::vector<CI_Program*> got(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&got, i] { got[i] = CI_Program::load("zvtestprog"); });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(got[0], got[i]) << "thread " << i;
    EXPECT_EQ(1, countNamed(CI_Program::enumerate(), "zvtestprog"));
}

} // namespace
