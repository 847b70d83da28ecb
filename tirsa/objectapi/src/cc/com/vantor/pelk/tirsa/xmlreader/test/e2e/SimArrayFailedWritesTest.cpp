// Calls the array cannot store, through the real qumo on the shipped
// configuration with the instance cache in a small tmpfs of the test's own:
// filled until nothing more fits (a full disk), or mounted read-only (an
// unwritable cache directory). Each call fails, answering no success; the
// whole array (every instance of every class with every property, read
// over CIM-XML, as a start finds it) is then as it was before the call,
// and so it stays once the space is back, after a SIGTERM and a start and
// after a kill -9 and a start, in process and out of process. A volume's
// deletion is not made at the next start, a hardware ID or a host's
// initiator is not written by the next call that is stored, a creation job
// whose completing read failed is not answered ended and completes once on
// its next read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../SmallDisk.h"
#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;
using xmlsimtest::SmallDisk;
using tirsae2e::iparam;
using tirsae2e::param;

// The class and its superclasses, the nearest first.
std::vector<std::string> lineOf(const SimRun& run, std::string cls)
{
    std::vector<std::string> line;
    while (!cls.empty() && line.size() < 20) {
        line.push_back(cls);
        const servertest::Reply r = run.intrinsic("GetClass", iparam("ClassName", tirsae2e::className(cls)));
        std::string super;
        cls = quotedAfter(r.body, "SUPERCLASS=\"", super) ? super : std::string();
    }
    return line;
}

// Every instance of every class, each under its own class with all its
// properties, sorted. Jobs are left out, with the classes a listing of
// which holds them: a read of a job is a change of it (it counts the reads
// and completes the job).
std::map<std::string, std::vector<std::string>> wholeArray(const SimRun& run, std::string& failure)
{
    std::map<std::string, std::vector<std::string>> all;
    const std::vector<std::string> ofJobs = lineOf(run, "QX_ConcreteJob");
    if (ofJobs.size() < 3) {
        failure = "no superclasses of QX_ConcreteJob";
        return all;
    }
    const servertest::Reply classes =
        run.intrinsic("EnumerateClassNames", iparam("DeepInheritance", "<VALUE>TRUE</VALUE>"));
    if (error(classes) != "0") {
        failure = "EnumerateClassNames: " + classes.body.substr(0, 2000);
        return all;
    }
    std::vector<std::string> names;
    static const Shape name{"<CLASSNAME NAME=\"", false, "", false, "\"", false};
    for (const std::string& element : elementsOf(classes.body, name)) {
        std::string n;
        if (quotedAfter(element, "NAME=\"", n) && n.find("Job") == std::string::npos &&
            std::find(ofJobs.begin(), ofJobs.end(), n) == ofJobs.end())
            names.push_back(n);
    }
    if (names.size() < 50) {
        failure = "only " + std::to_string(names.size()) + " classes";
        return all;
    }
    for (const std::string& cls : names) {
        const servertest::Reply r =
            run.intrinsic("EnumerateInstances", iparam("ClassName", tirsae2e::className(cls)) +
                                                    iparam("DeepInheritance", "<VALUE>FALSE</VALUE>"));
        if (error(r) != "0") {
            failure += "EnumerateInstances " + cls + ": " + r.body.substr(0, 1000) + "\n";
            continue;
        }
        static const Shape named{"<VALUE.NAMEDINSTANCE>", false, "", false, "</VALUE.NAMEDINSTANCE>", false};
        for (const std::string& instance : elementsOf(r.body, named))
            if (classOf(instance) == cls)
                all[cls].push_back(instance);
        std::sort(all[cls].begin(), all[cls].end());
    }
    return all;
}

// The classes whose instances differ, with a few of the differences.
std::string differences(const std::map<std::string, std::vector<std::string>>& before,
                        const std::map<std::string, std::vector<std::string>>& after)
{
    std::string out;
    std::map<std::string, std::vector<std::string>> both = before;
    for (const auto& entry : after)
        both[entry.first];
    for (const auto& entry : both) {
        const auto b = before.find(entry.first);
        const auto a = after.find(entry.first);
        const std::vector<std::string> none;
        const std::vector<std::string>& was = b == before.end() ? none : b->second;
        const std::vector<std::string>& now = a == after.end() ? none : a->second;
        if (was == now)
            continue;
        out += entry.first + ": " + std::to_string(was.size()) + " before, " + std::to_string(now.size()) +
               " after\n";
        for (const std::string& w : was)
            if (std::find(now.begin(), now.end(), w) == now.end()) {
                out += "  gone: " + w.substr(0, 600) + "\n";
                break;
            }
        for (const std::string& n : now)
            if (std::find(was.begin(), was.end(), n) == was.end()) {
                out += "  new:  " + n.substr(0, 600) + "\n";
                break;
            }
    }
    return out;
}

enum class Fault { FULL, READ_ONLY };
enum class End { STOPPED, KILLED };

struct Case {
    const char* what;
    // Ready before the fault (a volume made, a job answered), then the call
    // that fails; its answer's error and return value, "error return".
    std::function<std::string(const Masking&, std::string& failure)> prepare;
    std::function<std::string(const Masking&, const std::string& prepared)> fail;
    // After the restart, once space is back: what shows the call was not
    // made and the array goes on.
    std::function<void(const Masking&, const std::string& prepared)> after;
};

const char* const STORAGE_ID = "2100001b32a1b2c3";
const char* const REGISTERED_PORT = "10000000c9fedcba";
const char* const REGISTERED_NODE = "20000000c9fedcba";

std::string answerOf(const servertest::Reply& r)
{
    return error(r).substr(0, 1) + " " + returnValue(r);
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"a volume returned to its pool",
         [](const Masking& m, std::string& failure) { return m.volume("kept", failure); },
         [](const Masking& m, const std::string& volume) {
             return answerOf(m.invoke(m.service(), "ReturnToStoragePool", reference("TheElement", volume)));
         },
         [](const Masking& m, const std::string& volume) {
             EXPECT_EQ("0", error(m.get(volume)));
             EXPECT_EQ("kept", property(m.get(volume).body, "ElementName"));
         }},
        {"a hardware ID made",
         [](const Masking&, std::string&) { return std::string(); },
         [](const Masking& m, const std::string&) {
             return answerOf(m.createHardwareId(m.hardwareIdService(), STORAGE_ID, "failedhost"));
         },
         [](const Masking& m, const std::string&) {
             // A later call that is stored writes only its own change.
             std::string failure;
             EXPECT_NE("", m.volume("later", failure)) << failure;
             for (const std::string& id : m.names("QX_StorageHardwareID"))
                 EXPECT_EQ(std::string::npos, id.find(STORAGE_ID)) << id;
         }},
        {"a host's initiator registered",
         [](const Masking&, std::string&) { return std::string(); },
         [](const Masking& m, const std::string&) {
             return answerOf(m.invoke(m.hardwareIdService(),
                                      "VantorManuallyRegisterHostInitiators",
                                      strings("UnRegisteredStorageIDs", {REGISTERED_PORT}) +
                                          strings("UnRegisteredNodeIDs", {REGISTERED_NODE}) +
                                          param("Hostname", "string", "failedhost")));
         },
         [](const Masking& m, const std::string&) {
             for (const char* cls : {"QX_StorageHardwareID", "VANTOR_Privilege"})
                 for (const std::string& n : m.names(cls))
                     EXPECT_EQ(std::string::npos, n.find(REGISTERED_PORT)) << n;
         }},
        {"a creation job read to its end",
         [](const Masking& m, std::string& failure) {
             const servertest::Reply made = m.create("unread");
             if (returnValue(made) != "4096")
                 failure = "creation: " + made.body.substr(0, 2000);
             return outReference(made, "Job");
         },
         [](const Masking& m, const std::string& job) {
             // Read until it fails: the reads that count down store too.
             for (int read = 0; read < 10; ++read) {
                 const servertest::Reply r = m.get(job);
                 if (error(r) != "0")
                     return error(r).substr(0, 1) + " " + property(r.body, "PercentComplete");
                 if (property(r.body, "PercentComplete") == "100")
                     return "0 " + property(r.body, "JobState");
             }
             return std::string("no failure");
         },
         [](const Masking& m, const std::string& job) {
             const std::vector<std::string> reads = m.readUntilComplete(job);
             ASSERT_FALSE(reads.empty());
             EXPECT_EQ("100", reads.back());
             EXPECT_EQ("7", property(m.get(job).body, "JobState"));
             EXPECT_EQ(1u, m.associators(job, "CIM_StorageVolume").size());
         }},
    };
    return all;
}

struct Param {
    bool outOfProcess;
    Fault fault;
    End end;
};

class SimArrayFailedWrites : public ::testing::TestWithParam<Param> {
};

TEST_P(SimArrayFailedWrites, ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo)
{
    const Param p = GetParam();
    wxn_test::ScratchDir scratch;
    SmallDisk disk(scratch.path());
    if (!disk.mounted)
        GTEST_SKIP() << "the cache needs a disk of its own that can be filled: " << disk.why;
    Options options;
    options.outOfProcess = p.outOfProcess;
    options.conf = {{"persist_to_disk", "yes"}, {"db.dir", scratch.path()}, {"corv_vol_create_delay_sec", "0"}};
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const auto hostUp = [&] {
        return !p.outOfProcess || cimomtest::waitUntil([&] { return run.hosts().size() == 1; }, 60);
    };
    ASSERT_TRUE(hostUp()) << run.diagnostics();
    const Masking m(run);
    std::string failure;
    std::vector<std::string> prepared;
    for (const Case& c : cases()) {
        prepared.push_back(c.prepare(m, failure));
        ASSERT_EQ("", failure) << c.what;
    }
    // The array as a start finds it, so that the comparisons below see the
    // failed calls alone and not what a restart itself changes.
    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    ASSERT_TRUE(hostUp()) << run.diagnostics();
    const auto before = wholeArray(run, failure);
    ASSERT_EQ("", failure);

    const std::string journal = scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db.journal";
    ASSERT_TRUE(p.fault == Fault::FULL ? disk.fill(journal) : disk.readOnly(true)) << std::strerror(errno);
    for (std::size_t i = 0; i < cases().size(); ++i) {
        SCOPED_TRACE(cases()[i].what);
        const std::string answer = cases()[i].fail(m, prepared[i]);
        EXPECT_EQ('1', answer.empty() ? ' ' : answer[0]) << answer;
        EXPECT_EQ("", differences(before, wholeArray(run, failure))) << "right after the failed call";
        ASSERT_EQ("", failure);
    }

    ASSERT_TRUE(disk.free()) << std::strerror(errno);
    if (p.end == End::STOPPED) {
        ASSERT_EQ(4, run.stop()) << run.diagnostics();
    } else {
        ASSERT_EQ(0, ::kill(run.server().pid(), SIGKILL));
        ASSERT_EQ(-1, run.server().ended());
        ASSERT_TRUE(cimomtest::waitUntil([&] { return run.hosts().empty(); }, 30));
    }
    ASSERT_TRUE(run.start()) << run.diagnostics();
    ASSERT_TRUE(hostUp()) << run.diagnostics();
    EXPECT_EQ("", differences(before, wholeArray(run, failure))) << "after the restart";
    ASSERT_EQ("", failure);
    for (std::size_t i = 0; i < cases().size(); ++i) {
        SCOPED_TRACE(cases()[i].what);
        cases()[i].after(m, prepared[i]);
    }
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

std::string nameOf(const ::testing::TestParamInfo<Param>& info)
{
    return std::string(info.param.outOfProcess ? "OutOfProcess" : "InProcess") +
           (info.param.fault == Fault::FULL ? "FullDisk" : "ReadOnlyCache") +
           (info.param.end == End::STOPPED ? "Stopped" : "Killed");
}

INSTANTIATE_TEST_SUITE_P(Ways, SimArrayFailedWrites,
                         ::testing::Values(Param{false, Fault::FULL, End::STOPPED}, Param{false, Fault::FULL, End::KILLED},
                                           Param{false, Fault::READ_ONLY, End::STOPPED},
                                           Param{false, Fault::READ_ONLY, End::KILLED},
                                           Param{true, Fault::FULL, End::KILLED}),
                         nameOf);

}  // namespace
