// What a restart of the real qumo keeps of the simulated array with
// persistence on (the shipped configuration): a volume created by its job,
// the job read to completion, then the server stopped by SIGTERM and
// started again on the same run directory. The volume answers as before,
// the job reads complete without making a second volume, the associators of
// the job and of the pool still give the volume, and a volume created after
// the restart takes a new name; a job read until it is retired is not
// found after the restart. In an array that has made 10,000 volumes, a
// creation writes what it changes, not the cache file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SimArrayProvisioningE2E.h"
#include "support/FailingCloseFile.h"

namespace {

using namespace simarraye2e;

// A volume of the shipped array.
std::string shippedVolume()
{
    return tirsae2e::instanceName("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                                         {"DeviceID", "0A0C"},
                                                         {"SystemCreationClassName", "Corv_StorageSystem"},
                                                         {"SystemName", "CORVANTA-+-000290017351"}});
}

// The INSTANCE element of a GetInstance answer.
std::string instanceOf(const servertest::Reply& r)
{
    std::smatch m;
    return std::regex_search(r.body, m, std::regex("<INSTANCE [\\s\\S]*</INSTANCE>")) ? m[0].str() : std::string();
}

std::vector<std::string> devicesOf(const std::vector<std::string>& names)
{
    std::vector<std::string> devices;
    for (const std::string& n : names)
        devices.push_back(key(n, "DeviceID"));
    return devices;
}

struct stat fileStat(const std::string& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        st.st_size = 0;
    return st;
}

unsigned occurrences(const std::vector<std::string>& all, const std::string& one)
{
    unsigned n = 0;
    for (const std::string& a : all)
        n += a == one ? 1 : 0;
    return n;
}

TEST(SimArrayPersistence, AVolumeAndItsJobOutliveARestart)
{
    Options options;
    options.conf = {{"persist_to_disk", "yes"}};
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Provisioning client(run);
    const std::string poolPath = client.pool();
    const std::string system = client.only("Corv_StorageSystem");
    ASSERT_FALSE(poolPath.empty() || system.empty()) << run.diagnostics();

    const servertest::Reply made = client.create("kept volume");
    ASSERT_EQ("0", error(made)) << made.body;
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    ASSERT_EQ("QX_ConcreteJob", classOf(job)) << made.body;
    ASSERT_EQ((std::vector<std::string>{"100"}), client.readUntilComplete(job)) << run.diagnostics();
    const std::vector<std::string> ofJob = client.associators(job, "CIM_StorageVolume");
    ASSERT_EQ(1u, ofJob.size()) << run.diagnostics();
    const std::string volume = ofJob[0];
    const servertest::Reply before = client.get(volume);
    const std::string volumeBefore = instanceOf(before);
    ASSERT_EQ("kept volume", property(volumeBefore, "ElementName")) << before.body;
    const std::string device = property(volumeBefore, "DeviceID");
    const std::string wwn = property(volumeBefore, "VantorWWN");
    EXPECT_EQ(key(volume, "DeviceID"), device);
    const std::vector<std::string> systemVolumes = devicesOf(client.associators(system, "CIM_StorageVolume"));
    EXPECT_EQ(1u, occurrences(systemVolumes, device));
    EXPECT_EQ(1u, occurrences(devicesOf(client.associators(poolPath, "CIM_StorageVolume")), device))
        << run.diagnostics();

    const auto viewReferences = [&](const std::string& name) {
        return instanceNames(run.intrinsic("ReferenceNames", tirsae2e::iparam("ObjectName", name) +
                                                                 tirsae2e::iparam("ResultClass",
                                                                                  tirsae2e::className(
                                                                                      "CIM_AllocatedFromStoragePoolView")))
                                 .body);
    };
    const std::vector<std::string> poolViews = viewReferences(poolPath);

    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();

    // The volume as it was: the same instance, DeviceID and VantorWWN.
    const servertest::Reply after = client.get(volume);
    ASSERT_EQ("0", error(after)) << after.body;
    EXPECT_EQ(volumeBefore, instanceOf(after));
    EXPECT_EQ(device, property(instanceOf(after), "DeviceID"));
    EXPECT_EQ(wwn, property(instanceOf(after), "VantorWWN"));

    // The job reads complete, and its work is not done again.
    const servertest::Reply jobAfter = client.get(job);
    ASSERT_EQ("0", error(jobAfter)) << jobAfter.body;
    EXPECT_EQ("100", property(jobAfter.body, "PercentComplete"));
    EXPECT_EQ("{17,2}", property(jobAfter.body, "OperationalStatus"));
    EXPECT_EQ(devicesOf({volume}), devicesOf(client.associators(job, "CIM_StorageVolume"))) << run.diagnostics();
    EXPECT_EQ(1u, occurrences(devicesOf(client.associators(poolPath, "CIM_StorageVolume")), device))
        << run.diagnostics();
    EXPECT_EQ(systemVolumes, devicesOf(client.associators(system, "CIM_StorageVolume")));
    EXPECT_EQ(poolViews, viewReferences(poolPath));

    // A volume made after the restart takes a name no persisted one has.
    const servertest::Reply next = client.create("new volume");
    ASSERT_EQ("4096", returnValue(next)) << next.body;
    const std::string nextJob = outReference(next, "Job");
    EXPECT_NE(key(job, "InstanceID"), key(nextJob, "InstanceID"));
    ASSERT_EQ((std::vector<std::string>{"100"}), client.readUntilComplete(nextJob)) << run.diagnostics();
    const std::vector<std::string> ofNext = client.associators(nextJob, "CIM_StorageVolume");
    ASSERT_EQ(1u, ofNext.size()) << run.diagnostics();
    const std::string fresh = instanceOf(client.get(ofNext[0]));
    EXPECT_EQ("new volume", property(fresh, "ElementName"));
    EXPECT_EQ(0u, occurrences(systemVolumes, property(fresh, "DeviceID"))) << property(fresh, "DeviceID");
    EXPECT_NE(wwn, property(fresh, "VantorWWN"));
    std::vector<std::string> expected = systemVolumes;
    expected.push_back(property(fresh, "DeviceID"));
    std::vector<std::string> now = devicesOf(client.associators(system, "CIM_StorageVolume"));
    std::sort(expected.begin(), expected.end());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(expected, now);
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop());
}

// No name a client gives a volume reads as a record of another kind: a
// volume named after the deletion mark of a volume made before, or of a
// shipped one (its name as the data writes it and as clients read it),
// deletes none of them at the next start, in process and out of process.
class SimArrayVolumeNames : public ::testing::TestWithParam<bool> {};

TEST_P(SimArrayVolumeNames, ANameSpellingADeletionMarkDeletesNothingAtTheNextStart)
{
    Options options;
    options.conf = {{"persist_to_disk", "yes"}};
    options.outOfProcess = GetParam();
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Provisioning client(run);
    const std::string service = client.service();
    const std::string pool = client.pool();
    ASSERT_FALSE(service.empty() || pool.empty()) << run.diagnostics();
    const auto made = [&](const std::string& elementName) {
        const servertest::Reply r = client.create(service, pool, elementName);
        EXPECT_EQ("4096", returnValue(r)) << r.body;
        const std::string job = outReference(r, "Job");
        EXPECT_EQ((std::vector<std::string>{"100"}), client.readUntilComplete(job)) << run.diagnostics();
        const std::vector<std::string> ofJob = client.associators(job, "CIM_StorageVolume");
        EXPECT_EQ(1u, ofJob.size()) << run.diagnostics();
        return ofJob.empty() ? std::string() : ofJob[0];
    };
    // A volume's name as the array writes it; SystemName as given.
    const auto path = [](const std::string& volume, const std::string& systemName) {
        return "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=" +
               key(volume, "DeviceID") + "%SystemCreationClassName=Corv_StorageSystem%SystemName=" + systemName;
    };
    const std::string first = made("first");
    ASSERT_FALSE(first.empty());
    std::vector<std::string> shipped;
    for (const std::string& v : client.names("Corv_StorageVolume"))
        if (key(v, "DeviceID") != key(first, "DeviceID"))
            shipped.push_back(v);
    ASSERT_FALSE(shipped.empty());
    const std::string systemName = key(first, "SystemName");
    std::string dataName = systemName;
    for (std::string::size_type at = dataName.find("-+-"); at != std::string::npos; at = dataName.find("-+-", at))
        dataName.replace(at, 3, "+");
    for (const std::string& mark : {path(first, systemName), path(shipped[0], systemName), path(shipped[0], dataName)})
        ASSERT_FALSE(made("deleted record " + mark).empty()) << mark;
    const auto sorted = [&] {
        std::vector<std::string> all = client.names("Corv_StorageVolume");
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> before = sorted();
    ASSERT_EQ(shipped.size() + 4, before.size());

    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    EXPECT_EQ(before, sorted()) << run.diagnostics();
    for (const std::string& v : {first, shipped[0]})
        EXPECT_EQ("0", error(client.get(v))) << v;
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayVolumeNames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "OutOfProcess" : "InProcess");
                         });

// What the array keeps, in process and out of process.
class SimArrayKept : public ::testing::TestWithParam<bool> {
protected:
    bool hostUp(const SimRun& run) const
    {
        return !GetParam() || cimomtest::waitUntil([&] { return run.hosts().size() == 1; }, 60);
    }
};

// A job goes its TimeBeforeRemoval after its end, whoever reads it (names
// alone here, which read no job), and for good: after a restart it is not
// found, no placeholder stands in for it, and the volume it made stays as
// it was.
TEST_P(SimArrayKept, AnEndedJobGoesItsTimeBeforeRemovalAfterItsEndAndForGood)
{
    Options options;
    options.outOfProcess = GetParam();
    options.conf = {{"persist_to_disk", "yes"}, {"job_time_before_removal_sec", "2"}};
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    ASSERT_TRUE(hostUp(run)) << run.diagnostics();
    const Provisioning client(run);
    const servertest::Reply made = client.create("outlives its job");
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    const servertest::Reply ended = client.get(job);
    ASSERT_EQ("100", property(ended.body, "PercentComplete")) << ended.body;
    EXPECT_EQ("true", property(ended.body, "DeleteOnCompletion"));
    EXPECT_EQ("00000000000002.000000:000", property(ended.body, "TimeBeforeRemoval"));
    const std::vector<std::string> ofJob = client.associators(job, "CIM_StorageVolume");
    ASSERT_EQ(1u, ofJob.size()) << run.diagnostics();
    const std::string volume = instanceOf(client.get(ofJob[0]));
    ASSERT_EQ("outlives its job", property(volume, "ElementName"));
    const std::string id = key(job, "InstanceID");
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] {
            for (const std::string& listed : client.names("QX_ConcreteJob"))
                if (key(listed, "InstanceID") == id)
                    return false;
            return true;
        },
        60))
        << "the job is not removed";
    // Not found, said once, naming the job alone on either side of the host.
    const std::string name = "QX_ConcreteJob.InstanceID=\"" + id + "\"";
    const std::string notFound = "6 The requested object cannot be found. (Not found: " + name + ")";
    ASSERT_EQ(notFound, error(client.get(job)));

    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    ASSERT_TRUE(hostUp(run)) << run.diagnostics();

    EXPECT_EQ(notFound, error(client.get(job))) << run.diagnostics();
    EXPECT_EQ(std::vector<std::string>{}, client.names("CIM_ConcreteJob"));
    EXPECT_EQ(volume, instanceOf(client.get(ofJob[0])));
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop());
}

// A read of a hardware identifier the array does not hold, by a port name
// of its form, answers it and keeps nothing: the identifiers listed are
// those before, and so after a restart.
TEST_P(SimArrayKept, AReadOfAPortNameTheArrayDoesNotHoldKeepsNothing)
{
    Options options;
    options.outOfProcess = GetParam();
    options.conf = {{"persist_to_disk", "yes"}};
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    ASSERT_TRUE(hostUp(run)) << run.diagnostics();
    const Provisioning client(run);
    const std::vector<std::string> before = client.names("QX_StorageHardwareID");
    const std::string port = tirsae2e::instanceName("QX_StorageHardwareID", {{"InstanceID", "W-+-5000AB"}});
    const servertest::Reply read = client.get(port);
    EXPECT_EQ("0", error(read)) << read.body.substr(0, 2000);
    EXPECT_EQ("W-+-5000AB", property(read.body, "InstanceID"));
    EXPECT_EQ(before, client.names("QX_StorageHardwareID"));
    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    ASSERT_TRUE(hostUp(run)) << run.diagnostics();
    EXPECT_EQ(before, client.names("QX_StorageHardwareID"));
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop());
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayKept, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "OutOfProcess" : "InProcess");
                         });

// A client's change that the array cannot store (the journal beside its
// cache file on a full disk) fails the call with CIM_ERR_FAILED and the
// reason; the volume keeps its value, in this run and after a restart,
// and tirsa.log tells the failed write with the file and the reason.
TEST(SimArrayPersistence, AChangeThatCannotBeStoredFailsTheCallAndIsNotMade)
{
    wxn_test::ScratchDir scratch;
    Options options;
    options.conf = {{"persist_to_disk", "yes"}, {"db.dir", scratch.path()}};
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Provisioning client(run);
    const std::string volume = shippedVolume();
    const std::string before = property(instanceOf(client.get(volume)), "ElementName");
    ASSERT_FALSE(before.empty()) << run.diagnostics();
    const std::string journal = scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db.journal";
    ::unlink(journal.c_str());
    ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
    const servertest::Reply changed = run.intrinsic(
        "ModifyInstance",
        tirsae2e::iparam("ModifiedInstance",
                         "<VALUE.NAMEDINSTANCE>" + volume +
                             "<INSTANCE CLASSNAME=\"Corv_StorageVolume\"><PROPERTY NAME=\"ElementName\" "
                             "TYPE=\"string\"><VALUE>not stored</VALUE></PROPERTY></INSTANCE>"
                             "</VALUE.NAMEDINSTANCE>") +
            tirsae2e::propertyList({"ElementName"}));
    EXPECT_EQ("1 A general error occurred that is not covered by a more specific error code. "
              "(Error writing \"xmlReaderSession.TirsaProvider.InstCache.db.journal\": No space left on device)",
              error(changed))
        << changed.body;
    EXPECT_EQ(before, property(instanceOf(client.get(volume)), "ElementName"));
    ASSERT_EQ(0, ::unlink(journal.c_str()));
    std::size_t logged = 0;
    std::istringstream log(run.tirsaLog());
    for (std::string line; std::getline(log, line);)
        logged += line.find(" ERROR ") != std::string::npos
                      && line.find("Error writing \"" + journal + "\": 28 : No space left on device")
                             != std::string::npos;
    EXPECT_GE(logged, 1u) << run.tirsaLog().substr(0, 6000);

    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    EXPECT_EQ(before, property(instanceOf(client.get(volume)), "ElementName")) << run.diagnostics();
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop());
}

// A client's change whose journal record is synced but whose close fails
// (the journal on a file system of the test's own that fails every close
// meanwhile, as a network file system may report a late error) is stored:
// the call answers success and the volume reads the new value, in this
// run and after a restart, in process and out of process.
class SimArrayUnclosedJournal : public ::testing::TestWithParam<bool> {};

TEST_P(SimArrayUnclosedJournal, AChangeWhoseRecordIsSyncedIsStoredThoughItsCloseFails)
{
    wxn_test::ScratchDir scratch;
    const std::string mount = scratch.path() + "/journal disk";
    ASSERT_EQ(0, ::mkdir(mount.c_str(), 0700));
    tirsatest::FailingCloseFile disk(mount);
    if (!disk.mounted)
        GTEST_SKIP() << "the journal needs a file system of its own whose closes fail: " << disk.why;
    Options options;
    options.conf = {{"persist_to_disk", "yes"}, {"db.dir", scratch.path()}};
    options.outOfProcess = GetParam();
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    // The first start writes the cache file whole; then the journal moves
    // to the disk whose closes fail, with what it holds.
    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    const std::string journal = scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db.journal";
    {
        std::ifstream in(journal, std::ios::binary);
        std::ofstream(disk.path(), std::ios::binary) << in.rdbuf();
    }
    ASSERT_EQ(0, ::unlink(journal.c_str()));
    ASSERT_EQ(0, ::symlink(disk.path().c_str(), journal.c_str()));
    ASSERT_TRUE(run.start()) << run.diagnostics();
    const Provisioning client(run);
    const std::string volume = shippedVolume();
    const auto name = [&] { return property(instanceOf(client.get(volume)), "ElementName"); };
    ASSERT_NE("written", name()) << run.diagnostics();
    disk.failCloses(true);
    const servertest::Reply changed = run.intrinsic(
        "ModifyInstance",
        tirsae2e::iparam("ModifiedInstance",
                         "<VALUE.NAMEDINSTANCE>" + volume +
                             "<INSTANCE CLASSNAME=\"Corv_StorageVolume\"><PROPERTY NAME=\"ElementName\" "
                             "TYPE=\"string\"><VALUE>written</VALUE></PROPERTY></INSTANCE>"
                             "</VALUE.NAMEDINSTANCE>") +
            tirsae2e::propertyList({"ElementName"}));
    disk.failCloses(false);
    EXPECT_EQ("0", error(changed)) << changed.body;
    EXPECT_GE(disk.failedCloses(), 1u);
    EXPECT_EQ("written", name());

    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    EXPECT_EQ("written", name()) << run.diagnostics();
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop());
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayUnclosedJournal, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "OutOfProcess" : "InProcess");
                         });

// A volume creation whose end cannot be stored (the journal beside the
// cache file on a full disk, where the job's failure cannot be stored
// either) makes nothing, and fails at once with the reason its end met,
// which nothing on the disk contradicts (a start ends a job the disk holds
// running failed too): no volume of the job, none more of the system, the
// pool's space as it was. Once the disk takes writes the failure is
// stored, and every read answers it, in this run and after a restart.
TEST(SimArrayPersistence, AVolumeCreationThatCannotBeStoredFailsItsJobAtOnceAndMakesNothing)
{
    wxn_test::ScratchDir scratch;
    Options options;
    options.conf = {{"persist_to_disk", "yes"}, {"db.dir", scratch.path()}, {"corv_vol_create_delay_sec", "4"}};
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Provisioning client(run);
    const std::string pool = client.pool();
    const std::string system = client.only("Corv_StorageSystem");
    ASSERT_FALSE(pool.empty() || system.empty()) << run.diagnostics();
    const auto space = [&] { return property(client.get(pool).body, "RemainingManagedSpace"); };
    const std::string before = space();
    const std::vector<std::string> volumes = devicesOf(client.associators(system, "CIM_StorageVolume"));
    const servertest::Reply made = client.create("not stored");
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    const std::string cache = scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db";
    const std::string journal = cache + ".journal";
    // No whole file of the cache is due, which would take the journal's place.
    ASSERT_TRUE(cimomtest::waitUntil([&] { return fileStat(journal).st_size <= fileStat(cache).st_size; }, 30));
    const std::string kept = journal + ".kept";
    ASSERT_EQ(0, ::rename(journal.c_str(), kept.c_str()));
    ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
    const auto state = [&] {
        const servertest::Reply read = client.get(job);
        return error(read) + " " + property(read.body, "JobState") + " " + property(read.body, "ErrorDescription");
    };
    ASSERT_EQ("0 4 ", state()) << "the job ended before the disk was full";
    // Its end comes due and is not stored, nor its failure, which is told
    // right after on the thread that logged it.
    const auto logged = [&](const std::string& what) {
        return cimomtest::waitUntil(
            [&] { return run.tirsaLog().find("InstanceID=" + key(job, "InstanceID") + what) != std::string::npos; }, 60);
    };
    ASSERT_TRUE(logged(" is not stored")) << run.diagnostics();
    cimomtest::waitUntil([&] { return state() != "0 4 "; }, 10);
    const std::string reason = "Error writing \"xmlReaderSession.TirsaProvider.InstCache.db.journal\": No space left on device";
    for (int read = 0; read < 2; ++read)
        EXPECT_EQ("0 10 " + reason, state()) << "read " << read;
    EXPECT_EQ(volumes, devicesOf(client.associators(system, "CIM_StorageVolume")));
    EXPECT_TRUE(client.associators(job, "CIM_StorageVolume").empty());
    EXPECT_EQ(before, space());
    // The space back, with what the disk held: the failure is stored, and
    // reads as it did.
    ASSERT_EQ(0, ::unlink(journal.c_str()));
    ASSERT_EQ(0, ::rename(kept.c_str(), journal.c_str()));
    ASSERT_TRUE(logged(" is stored")) << run.diagnostics();
    EXPECT_EQ("0 10 " + reason, state());

    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    EXPECT_EQ(volumes, devicesOf(client.associators(system, "CIM_StorageVolume"))) << run.diagnostics();
    EXPECT_EQ(before, space());
    EXPECT_EQ("0 10 " + reason, state()) << "after the restart";
    EXPECT_TRUE(client.associators(job, "CIM_StorageVolume").empty());
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop());
}

// One creation of count volumes named name in the array's pool, by one
// job: 100 MiB each, so that the pool holds them all.
servertest::Reply createMany(const Provisioning& client, const std::string& name, unsigned count)
{
    return client.invoke(client.service(), CREATE,
                         reference("InPool", client.pool()) + tirsae2e::param("ElementName", "string", name) +
                             tirsae2e::param("Size", "uint64", "104857600") +
                             tirsae2e::param("VantorNumberOfDevices", "uint32", std::to_string(count)));
}

// One creation with the reads of its job, in an array that has made
// 10,000 volumes (their records on disk, the cache file tens of
// megabytes), writes what it changes beside the cache file: less than 1%
// of the file reaches the disk, and the file is not written again.
TEST(SimArrayCacheWrites, ACreationAmongTenThousandMadeVolumesWritesLessThanOnePercentOfTheCache)
{
    const unsigned MADE = 10000;
    // The job's end makes the volumes while the job is read: up to the
    // reads' own bound on a busy machine.
    const double JOB_SECONDS = 1200;
    wxn_test::ScratchDir scratch;
    Options options;
    // Ended by the clock, read meanwhile.
    options.conf = {{"persist_to_disk", "yes"}, {"db.dir", scratch.path()}, {"corv_vol_create_delay_sec", "1"}};
    options.qumoSettings =
        cimomtest::setting("CimTransactionTimeout", "sint32", std::to_string(static_cast<int>(JOB_SECONDS)));
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Provisioning client(run);
    const std::string system = client.only("Corv_StorageSystem");
    const std::string service = client.service();
    const std::string pool = client.pool();
    ASSERT_FALSE(system.empty() || service.empty() || pool.empty()) << run.diagnostics();
    const std::size_t volumes = client.associatorNames(system, "CIM_StorageVolume").size();

    const servertest::Reply many = createMany(client, "many", MADE);
    ASSERT_EQ("4096", returnValue(many)) << many.body.substr(0, 3000);
    const std::string manyJob = outReference(many, "Job");
    const std::vector<std::string> manyReads = client.readUntilComplete(manyJob, 1000, JOB_SECONDS);
    ASSERT_FALSE(manyReads.empty());
    ASSERT_EQ("100", manyReads.back()) << run.diagnostics();
    // A stop writes the cache file whole, if the session's folder has not
    // yet: afterwards the journal holds the restarted server's writes.
    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    ASSERT_EQ(volumes + MADE, client.associatorNames(system, "CIM_StorageVolume").size()) << run.diagnostics();

    const std::string cache = scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db";
    const std::string journal = cache + ".journal";
    const struct stat file = fileStat(cache);
    const std::size_t size = static_cast<std::size_t>(file.st_size);
    ASSERT_GT(size, MADE * 1000u) << "a record per made volume and more";
    const std::size_t before = static_cast<std::size_t>(fileStat(journal).st_size);
    const servertest::Reply one = client.create(service, pool, "one more");
    ASSERT_EQ("4096", returnValue(one)) << one.body.substr(0, 3000);
    const std::string job = outReference(one, "Job");
    ASSERT_EQ("100", client.readUntilComplete(job).back()) << run.diagnostics();
    const struct stat after = fileStat(cache);
    EXPECT_EQ(file.st_ino, after.st_ino) << "the cache file was written again";
    EXPECT_EQ(file.st_size, after.st_size);
    const std::size_t written = static_cast<std::size_t>(fileStat(journal).st_size) - before;
    EXPECT_GT(written, 0u);
    EXPECT_LT(written * 100, size) << written << " bytes written beside a cache file of " << size;
    ASSERT_EQ(1u, client.associatorNames(job, "CIM_StorageVolume").size()) << run.diagnostics();
    EXPECT_EQ(volumes + MADE + 1, client.associatorNames(system, "CIM_StorageVolume").size());
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

// Out of process every change keeps what it announces with it (the host's
// drain listens to the array), until the server has it. A creation of many
// volumes leaves none of its announcements beside the cache file once they
// are handed on: not after the stop, nor after the next start and stop,
// which read every volume back.
TEST(SimArrayCacheWrites, OutOfProcessAnnouncementsHandedOnLeaveNothingBesideTheCacheFile)
{
    const unsigned MADE = 200;
    wxn_test::ScratchDir scratch;
    Options options;
    options.outOfProcess = true;
    options.conf = {{"persist_to_disk", "yes"}, {"db.dir", scratch.path()}};
    SimRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Provisioning client(run);
    const std::string system = client.only("Corv_StorageSystem");
    ASSERT_FALSE(system.empty()) << run.diagnostics();
    const std::size_t volumes = client.associatorNames(system, "CIM_StorageVolume").size();
    const std::string journal = scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db.journal";
    // The announcements the journal holds: a record each.
    const auto announcements = [&] { return count(wxn_test::readFile(journal), "\nO1 "); };

    const servertest::Reply many = createMany(client, "told", MADE);
    ASSERT_EQ("4096", returnValue(many)) << many.body.substr(0, 3000);
    ASSERT_EQ("100", client.readUntilComplete(outReference(many, "Job")).back()) << run.diagnostics();
    // Each volume's creation, its view's and the pool's modification, handed
    // on after the job's end was stored.
    EXPECT_TRUE(cimomtest::waitUntil([&] { return announcements() == 0; }, 120))
        << announcements() << " announcements beside the cache file";
    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    EXPECT_EQ(0u, announcements()) << "after the stop";
    ASSERT_TRUE(run.start()) << run.diagnostics();
    ASSERT_TRUE(cimomtest::waitUntil([&] { return run.hosts().size() == 1; }, 60)) << run.diagnostics();
    EXPECT_EQ(volumes + MADE, client.associatorNames(system, "CIM_StorageVolume").size()) << run.diagnostics();
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
    EXPECT_EQ(0u, announcements()) << "after the next start and stop";
}

}  // namespace
