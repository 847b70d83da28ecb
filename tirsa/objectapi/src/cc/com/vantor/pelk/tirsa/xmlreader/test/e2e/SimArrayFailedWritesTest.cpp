// Calls the array cannot store, through the real qumo on the shipped
// configuration with the instance cache in a small tmpfs of the test's own:
// filled until nothing more fits (a full disk), or mounted read-only (an
// unwritable cache directory). Each call answers no success; the whole
// array (every instance of every class with every property, read over
// CIM-XML, as a start finds it) is then as it was before the call, and so
// it stays once the space is back, after a SIGTERM and a start and after a
// kill -9 and a start, in process and out of process: the array after the
// restart is what the clients were told. A volume's deletion is not made
// at the next start, a hardware ID or a host's initiator is not written by
// the next call that is stored, a creation or deletion job whose end falls
// while nothing can be stored reads failed with the store's reason at once,
// its work not made, and that failure is stored once space is back, which
// its reads answer then and after the restart, and it never completes
// later; a completed job reads as it ended however often it is read. A clone's
// source whose deletion cannot be stored keeps its synchronization too.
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
#include "SimArrayWholeArray.h"

namespace {

using namespace simarraye2e;
using xmlsimtest::SmallDisk;
using tirsae2e::iparam;
using tirsae2e::param;

enum class Fault { FULL, READ_ONLY };
enum class End { STOPPED, KILLED };

struct Case {
    const char* what;
    // Ready before the restart that the comparisons start from (a volume
    // made, a job completed), then after it and before the fault (a job
    // answered, whose unfinished state a restart would end), then the call
    // or read that fails; its answer, the one the fault's text gives.
    std::function<std::string(const Masking&, std::string& failure)> prepare;
    std::function<std::string(const Masking&, const std::string& prepared, std::string& failure)> arm;
    std::function<std::string(const SimRun&, const Masking&, const std::string& prepared)> fail;
    std::function<std::string(const std::string& reason)> told;
    // Once space is back, before the restart: what the array tells then.
    std::function<void(const SimRun&, const Masking&, const std::string& prepared, const std::string& reason)> freed;
    // After the restart, once space is back: what shows the call was not
    // made and the array goes on.
    std::function<void(const Masking&, const std::string& prepared, const std::string& reason, End end)> after;
};

const char* const STORAGE_ID = "2100001b32a1b2c3";
const char* const REGISTERED_PORT = "10000000c9fedcba";
const char* const REGISTERED_NODE = "20000000c9fedcba";

std::string answerOf(const servertest::Reply& r)
{
    return error(r).substr(0, 1) + " " + returnValue(r);
}

// The prepared value, kept.
std::string asPrepared(const Masking&, const std::string& prepared, std::string&)
{
    return prepared;
}

// A refused call: an error and no return value.
std::string refused(const std::string&)
{
    return "1 <none>";
}

// Between two names in one prepared text: no name holds it.
const char APART = '\x1f';

// A job's read: its error, JobState and ErrorDescription.
std::string jobRead(const servertest::Reply& r)
{
    return error(r).substr(0, 1) + " " + property(r.body, "JobState") + " " + property(r.body, "ErrorDescription");
}

// Whether the log says so within a minute.
bool logged(const SimRun& run, const std::string& text)
{
    return cimomtest::waitUntil([&] { return (run.tirsaLog() + run.hostLog()).find(text) != std::string::npos; }, 60);
}

// The job's reads once its end came due while nothing could be stored (the
// log names its failed end that was not stored), as soon as they tell its
// end: failed, while the store still takes nothing.
std::string endRefused(const SimRun& run, const Masking& m, const std::string& job)
{
    if (!logged(run, "InstanceID=" + key(job, "InstanceID") + " is not stored"))
        return "no failed end logged";
    // Told right after that line, on the thread that wrote it.
    cimomtest::waitUntil([&] { return jobRead(m.get(job)) != "0 4 "; }, 10);
    return jobRead(m.get(job)) + "| " + jobRead(m.get(job));
}

// Once space is back, the job's failure is stored (the log says so), and
// it reads as it did.
void failureStored(const SimRun& run, const Masking& m, const std::string& job, const std::string& reason)
{
    EXPECT_TRUE(logged(run, "InstanceID=" + key(job, "InstanceID") + " is stored"));
    EXPECT_EQ("0 10 " + reason, jobRead(m.get(job)));
}

// Two reads of a job told failed with the store's reason.
std::string toldFailed(const std::string& reason)
{
    return "0 10 " + reason + "| 0 10 " + reason;
}

// A job whose work could not be stored reads failed for good, with the
// store's reason, however often it is read.
void endedFailed(const Masking& m, const std::string& job, const std::string& reason)
{
    for (int read = 0; read < 2; ++read)
        EXPECT_EQ("0 10 " + reason, jobRead(m.get(job))) << "read " << read;
}

// The job of a prepared text, and what follows it.
std::string jobOf(const std::string& both)
{
    return both.substr(0, both.find(APART));
}

// The nth name of a prepared text (from 0).
std::string partOf(const std::string& all, std::size_t n)
{
    std::size_t from = 0;
    for (; n > 0 && from != std::string::npos; --n) {
        from = all.find(APART, from);
        from = from == std::string::npos ? from : from + 1;
    }
    return from == std::string::npos ? std::string() : all.substr(from, all.find(APART, from) - from);
}

// A volume, its clone's synchronization and the names of the volume's
// synchronizations: both answer, and the volume's name the one.
void cloneWhole(const Masking& m, const std::string& volume, const std::string& synchronization)
{
    EXPECT_EQ("0", error(m.get(volume)));
    EXPECT_EQ("0", error(m.get(synchronization)));
    std::string failure;
    EXPECT_EQ(std::vector<std::string>{named(synchronization)},
              namedAll(m.referenceNames(volume, "CIM_StorageSynchronized", failure)));
    EXPECT_EQ("", failure);
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"a volume returned to its pool",
         [](const Masking& m, std::string& failure) { return m.volume("kept", failure); }, asPrepared,
         [](const SimRun&, const Masking& m, const std::string& volume) {
             return answerOf(m.invoke(m.service(), "ReturnToStoragePool", reference("TheElement", volume)));
         },
         refused, nullptr,
         [](const Masking& m, const std::string& volume, const std::string&, End) {
             EXPECT_EQ("0", error(m.get(volume)));
             EXPECT_EQ("kept", property(m.get(volume).body, "ElementName"));
         }},
        {"a hardware ID made",
         [](const Masking&, std::string&) { return std::string(); }, asPrepared,
         [](const SimRun&, const Masking& m, const std::string&) {
             return answerOf(m.createHardwareId(m.hardwareIdService(), STORAGE_ID, "failedhost"));
         },
         refused, nullptr,
         [](const Masking& m, const std::string&, const std::string&, End) {
             // A later call that is stored writes only its own change.
             std::string failure;
             EXPECT_NE("", m.volume("later", failure)) << failure;
             for (const std::string& id : m.names("QX_StorageHardwareID"))
                 EXPECT_EQ(std::string::npos, id.find(STORAGE_ID)) << id;
         }},
        {"a host's initiator registered",
         [](const Masking&, std::string&) { return std::string(); }, asPrepared,
         [](const SimRun&, const Masking& m, const std::string&) {
             return answerOf(m.invoke(m.hardwareIdService(),
                                      "VantorManuallyRegisterHostInitiators",
                                      strings("UnRegisteredStorageIDs", {REGISTERED_PORT}) +
                                          strings("UnRegisteredNodeIDs", {REGISTERED_NODE}) +
                                          param("Hostname", "string", "failedhost")));
         },
         refused, nullptr,
         [](const Masking& m, const std::string&, const std::string&, End) {
             for (const char* cls : {"QX_StorageHardwareID", "VANTOR_Privilege"})
                 for (const std::string& n : m.names(cls))
                     EXPECT_EQ(std::string::npos, n.find(REGISTERED_PORT)) << n;
         }},
        {"a creation job whose end comes while nothing can be stored",
         [](const Masking&, std::string&) { return std::string(); },
         [](const Masking& m, const std::string&, std::string& failure) {
             const servertest::Reply made = m.create("unread");
             if (returnValue(made) != "4096")
                 failure = "creation: " + made.body.substr(0, 2000);
             return outReference(made, "Job");
         },
         [](const SimRun& run, const Masking& m, const std::string& job) { return endRefused(run, m, job); },
         toldFailed,
         [](const SimRun& run, const Masking& m, const std::string& job, const std::string& reason) {
             failureStored(run, m, job, reason);
             EXPECT_EQ(std::vector<std::string>{}, m.associators(job, "CIM_StorageVolume"));
         },
         [](const Masking& m, const std::string& job, const std::string& reason, End) {
             endedFailed(m, job, reason);
             EXPECT_EQ(std::vector<std::string>{}, m.associators(job, "CIM_StorageVolume"));
         }},
        {"a deletion job whose end comes while nothing can be stored",
         [](const Masking& m, std::string& failure) { return m.volume("doomed", failure); },
         [](const Masking& m, const std::string& volume, std::string& failure) {
             const servertest::Reply returned = m.invoke(m.service(), "ReturnToStoragePool", reference("TheElement", volume));
             if (returnValue(returned) != "4096")
                 failure = "return: " + returned.body.substr(0, 2000);
             // Listed until its job ends.
             if (property(m.get(volume).body, "ElementName") != "doomed")
                 failure += "the volume went before its job ended";
             return outReference(returned, "Job") + APART + volume;
         },
         [](const SimRun& run, const Masking& m, const std::string& both) { return endRefused(run, m, jobOf(both)); },
         toldFailed,
         [](const SimRun& run, const Masking& m, const std::string& both, const std::string& reason) {
             failureStored(run, m, jobOf(both), reason);
             EXPECT_EQ("doomed", property(m.get(both.substr(both.find(APART) + 1)).body, "ElementName"));
         },
         [](const Masking& m, const std::string& both, const std::string& reason, End) {
             const std::string volume = both.substr(both.find(APART) + 1);
             endedFailed(m, jobOf(both), reason);
             // Back whole.
             EXPECT_EQ("0", error(m.get(volume)));
             EXPECT_EQ("doomed", property(m.get(volume).body, "ElementName"));
         }},
        {"a clone's source whose deletion job ends while nothing can be stored",
         [](const Masking& m, std::string& failure) {
             const std::string volume = m.volume("doomed source", failure);
             return volume + APART + (volume.empty() ? std::string() : m.cloned(volume, failure));
         },
         [](const Masking& m, const std::string& both, std::string& failure) {
             const servertest::Reply returned =
                 m.invoke(m.service(), "ReturnToStoragePool", reference("TheElement", partOf(both, 0)));
             if (returnValue(returned) != "4096")
                 failure = "return: " + returned.body.substr(0, 2000);
             return outReference(returned, "Job") + APART + both;
         },
         [](const SimRun& run, const Masking& m, const std::string& all) { return endRefused(run, m, jobOf(all)); },
         toldFailed,
         [](const SimRun& run, const Masking& m, const std::string& all, const std::string& reason) {
             failureStored(run, m, jobOf(all), reason);
             cloneWhole(m, partOf(all, 1), partOf(all, 2));
         },
         [](const Masking& m, const std::string& all, const std::string& reason, End) {
             // The deletion and what it took along are one change: none of it.
             endedFailed(m, jobOf(all), reason);
             cloneWhole(m, partOf(all, 1), partOf(all, 2));
         }},
        {"a completed job read again and again",
         [](const Masking& m, std::string& failure) {
             const servertest::Reply made = m.create("read often");
             const std::string job = outReference(made, "Job");
             const std::vector<std::string> reads = m.readUntilComplete(job);
             if (reads.empty() || reads.back() != "100")
                 failure = "creation: " + made.body.substr(0, 2000);
             return job;
         },
         asPrepared,
         [](const SimRun&, const Masking& m, const std::string& job) {
             // A read writes nothing: each answers the job as it ended.
             std::string answers;
             for (int read = 0; read < 6; ++read)
                 answers += (read == 0 ? "" : ", ") + jobRead(m.get(job));
             return answers;
         },
         [](const std::string&) { return "0 7 , 0 7 , 0 7 , 0 7 , 0 7 , 0 7 "; }, nullptr,
         [](const Masking& m, const std::string& job, const std::string&, End) {
             EXPECT_EQ("0 7 ", jobRead(m.get(job)));
             EXPECT_EQ(1u, m.associators(job, "CIM_StorageVolume").size());
         }},
    };
    return all;
}

// The full disk's first step: whatever the journal's size, it ends at a
// page's end after its padding record, which a reader takes as a record.
TEST(SmallDiskPadding, AJournalOfAnySizeEndsAtAPage)
{
    wxn_test::ScratchDir scratch;
    const std::string journal = scratch.path() + "/journal";
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<std::size_t> notPadded;
    for (std::size_t size = 0; size < page; ++size) {
        const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_LE(0, fd) << std::strerror(errno);
        const std::string text(size, 'j');
        ASSERT_EQ(static_cast<ssize_t>(size), ::write(fd, text.data(), size));
        ::close(fd);
        struct stat st;
        if (!xmlsimtest::padToPage(journal) || ::stat(journal.c_str(), &st) != 0 || st.st_size % page != 0)
            notPadded.push_back(size);
    }
    EXPECT_EQ(std::vector<std::size_t>(), notPadded);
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
    // The jobs made first are read at the end: on a loaded machine the run
    // outlasts the shipped 300 s a job is kept for.
    options.conf = {{"persist_to_disk", "yes"},
                    {"db.dir", scratch.path()},
                    {"corv_vol_create_delay_sec", "0"},
                    {"job_time_before_removal_sec", "3600"}};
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
    // failed calls alone and not what a restart itself changes; from then
    // on a volume's creation and deletion take fifteen seconds, so that the
    // ends of the jobs armed come when nothing can be stored, however long a
    // busy machine takes over the other cases' calls and the filling.
    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.changeSetting("corv_vol_create_delay_sec", "15"));
    ASSERT_TRUE(run.changeSetting("corv_vol_delete_delay_sec", "15"));
    ASSERT_TRUE(run.start()) << run.diagnostics();
    ASSERT_TRUE(hostUp()) << run.diagnostics();
    const auto before = wholeArray(run, failure);
    ASSERT_EQ("", failure);
    for (std::size_t i = 0; i < cases().size(); ++i) {
        prepared[i] = cases()[i].arm(m, prepared[i], failure);
        ASSERT_EQ("", failure) << cases()[i].what;
    }

    const std::string journal = scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db.journal";
    const std::string name = "\"xmlReaderSession.TirsaProvider.InstCache.db.journal\"";
    const std::string reason = p.fault == Fault::FULL ? "Error writing " + name + ": No space left on device"
                                                     : "Unable to open " + name + " for writing: Read-only file system";
    // A remount is refused (busy) while a file there is open for writing,
    // as the cache file is while the folder thread writes it again.
    ASSERT_TRUE(p.fault == Fault::FULL ? disk.fill(journal)
                                       : cimomtest::waitUntil([&] { return disk.readOnly(true); }, 60))
        << std::strerror(errno) << "; open for writing there:\n" << disk.writers();
    // Reads store nothing: the array reads alike with nothing stored.
    EXPECT_EQ("", differences(before, wholeArray(run, failure))) << "ready";
    for (std::size_t i = 0; i < cases().size(); ++i) {
        SCOPED_TRACE(cases()[i].what);
        EXPECT_EQ(cases()[i].told(reason), cases()[i].fail(run, m, prepared[i]));
        EXPECT_EQ("", differences(before, wholeArray(run, failure))) << "right after the failed call";
        ASSERT_EQ("", failure);
    }

    ASSERT_TRUE(disk.free()) << std::strerror(errno);
    for (std::size_t i = 0; i < cases().size(); ++i) {
        SCOPED_TRACE(cases()[i].what);
        if (cases()[i].freed)
            cases()[i].freed(run, m, prepared[i], reason);
    }
    if (p.end == End::STOPPED) {
        ASSERT_EQ(4, run.stop()) << run.diagnostics();
    } else {
        ASSERT_EQ(0, ::kill(run.server().pid(), SIGKILL));
        ASSERT_EQ(-1, run.server().ended());
        ASSERT_TRUE(cimomtest::waitUntil([&] { return run.hosts().empty(); }, 30));
    }
    // The calls after the restart make their volumes at once again.
    ASSERT_TRUE(run.changeSetting("corv_vol_create_delay_sec", "0"));
    ASSERT_TRUE(run.changeSetting("corv_vol_delete_delay_sec", "0"));
    ASSERT_TRUE(run.start()) << run.diagnostics();
    ASSERT_TRUE(hostUp()) << run.diagnostics();
    EXPECT_EQ("", differences(before, wholeArray(run, failure))) << "after the restart";
    ASSERT_EQ("", failure);
    for (std::size_t i = 0; i < cases().size(); ++i) {
        SCOPED_TRACE(cases()[i].what);
        cases()[i].after(m, prepared[i], reason, p.end);
    }
    EXPECT_EQ("", danglingEnds(run));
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
