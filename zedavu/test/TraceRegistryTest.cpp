// CI_TraceRegistry (registration, levels by name, listing and table dump)
// and ci_trace's line composition on standard error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CI_Exception.h"
#include "CI_Thread.h"
#include "CI_TraceRegistry.h"

namespace {

std::string str(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

int levelA = 0;
int levelB = 0;
void setA(int l) { levelA = l; }
int getA() { return levelA; }
void setB(int l) { levelB = l; }
int getB() { return levelB; }
void setThrows(int) { throw std::runtime_error("refused"); }

// Removes the named facilities however the test ends.
class Registered {
public:
    explicit Registered(std::vector<std::string> names) : names_(std::move(names)) {}
    ~Registered()
    {
        for (auto const& n : names_)
            CI_TraceRegistry::remove(n.c_str());
    }

private:
    std::vector<std::string> names_;
};

// The CI_ExError a call throws.
template <class F>
void expectError(F f, dv_err_t code, char const* what)
{
    try {
        f();
        ADD_FAILURE() << what << ": nothing thrown";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(e.getCode(), code) << what;
        EXPECT_FALSE(e.isArgSet(1)) << what;
        EXPECT_EQ(e.getLine(), 0u) << what;
    }
}

TEST(TraceRegistry, DumpOfEmptyRegistry)
{
    std::ostringstream os;
    CI_TraceRegistry::dump(os);
    EXPECT_EQ(os.str(),
              "Facility  Level     Description\n"
              "--------  -----     -----------\n");
    EXPECT_EQ(CI_TraceRegistry::enumerate().size(), 0u);
}

TEST(TraceRegistry, DumpWidensTheNameColumn)
{
    Registered r({"twelve_chars", "io"});
    levelA = 3;
    CI_TraceRegistry::add("twelve_chars", "long named", setA, getA);
    CI_TraceRegistry::add("io", "no getter", setB, nullptr);

    std::ostringstream os;
    CI_TraceRegistry::dump(os);
    std::string out = os.str();
    EXPECT_EQ(out.substr(0, 76),
              "Facility        Level     Description\n"
              "--------        -----     -----------\n");
    // Table order is the hash table's; each line stands on its own.
    EXPECT_NE(out.find("\ntwelve_chars        3     long named\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nio                 -1     no getter\n"), std::string::npos) << out;
    EXPECT_EQ(out.size(), 76u + 37u + 36u) << out;
}

TEST(TraceRegistry, SetGetAndTheFirstRegistrationStays)
{
    Registered r({"net", "bare"});
    CI_TraceRegistry::add("net", "network", setA, getA);
    CI_TraceRegistry::add("net", "second", setB, getB);
    CI_TraceRegistry::add("bare", "nothing", nullptr, nullptr);

    CI_TraceRegistry::set("net", 5);
    EXPECT_EQ(levelA, 5);
    EXPECT_EQ(CI_TraceRegistry::get("net"), 5);
    levelA = 2;
    EXPECT_EQ(CI_TraceRegistry::get("net"), 2);

    CI_Vector_U<CI_TraceRegistry::facility_t> list = CI_TraceRegistry::enumerate();
    ASSERT_EQ(list.size(), 2u);
    for (size_t i = 0; i < list.size(); ++i) {
        if (str(list[i].name) == "net") {
            EXPECT_EQ(str(list[i].description), "network");
            EXPECT_EQ(list[i].level, 2);
        } else {
            EXPECT_EQ(str(list[i].name), "bare");
            EXPECT_EQ(list[i].level, -1);
        }
    }

    expectError([] { CI_TraceRegistry::set("missing", 1); }, 22, "set of an unknown name");
    expectError([] { CI_TraceRegistry::get("missing"); }, 22, "get of an unknown name");
    expectError([] { CI_TraceRegistry::set("bare", 1); }, 11, "set without setf");
    expectError([] { CI_TraceRegistry::get("bare"); }, 11, "get without getf");

    CI_TraceRegistry::remove("net");
    expectError([] { CI_TraceRegistry::get("net"); }, 22, "get after remove");
    CI_TraceRegistry::remove("net");  // absent: nothing happens
}

TEST(TraceRegistry, CallbackExceptionReleasesTheLock)
{
    Registered r({"throws"});
    CI_TraceRegistry::add("throws", "d", setThrows, nullptr);
    EXPECT_THROW(CI_TraceRegistry::set("throws", 1), std::runtime_error);
    // A lock left held would hang or fail here.
    EXPECT_EQ(CI_TraceRegistry::enumerate().size(), 1u);
}

TEST(TraceRegistry, ConcurrentUse)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                std::string name = "f" + std::to_string(t) + "_" + std::to_string(i % 5);
                CI_TraceRegistry::add(name.c_str(), "d", setA, getA);
                CI_TraceRegistry::enumerate();
                CI_TraceRegistry::remove(name.c_str());
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(CI_TraceRegistry::enumerate().size(), 0u);
}

// Collects what ci_trace writes to descriptor 2.
std::string traced(void (*call)())
{
    FILE* f = tmpfile();
    if (f == nullptr)
        return "tmpfile failed";
    fflush(stderr);
    int saved = dup(2);
    dup2(fileno(f), 2);
    call();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string out;
    char buf[512];
    rewind(f);
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

TEST(CiTrace, LineComposition)
{
    EXPECT_EQ(traced([] { ci_trace(nullptr, 0, 0, "plain %d", 42); }), "plain 42\n");
    EXPECT_EQ(traced([] { ci_trace("fac", 0, 0, "%s", "x"); }), "fac: x\n");

    std::string timed = traced([] { ci_trace("fac", 1, 0, "t"); });
    ASSERT_GT(timed.size(), 4u);
    EXPECT_EQ(timed[0], '[');
    EXPECT_NE(timed.find("] fac: t\n"), std::string::npos) << timed;

    CI_Thread* self = CI_Thread::getSelf();
    std::string expected = "[t@" + std::to_string(static_cast<int>(self->getThreadId())) + " (" +
                           str(self->getName()) + ")] m\n";
    EXPECT_EQ(traced([] { ci_trace(nullptr, 0, 1, "m"); }), expected);
}

TEST(CiTrace, LongTextIsCutAndEndsTheLine)
{
    std::string out = traced([] {
        std::string big(300, 'a');
        ci_trace("fac", 0, 0, "%s", big.c_str());
    });
    ASSERT_EQ(out.size(), 127u);
    EXPECT_EQ(out, "fac: " + std::string(121, 'a') + "\n");

    // A prefix that alone fills the line leaves no room for the text.
    out = traced([] {
        std::string name(200, 'n');
        ci_trace(name.c_str(), 0, 0, "text");
    });
    EXPECT_EQ(out, std::string(126, 'n') + "\n");
}

}  // namespace
