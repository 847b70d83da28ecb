// A volume's life as a storage client's capacity sees it, through the
// real qumo on the shipped configuration, in process and out of process
// alike: made in its pool by a job its service owns, grown (the job names
// the volume it changed, the pool gives the difference), refused where it
// would shrink, where the pool cannot give what is asked, and where the
// request names no pool; returned, and the pool's space is where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SimArrayMasking.h"
#include "SimArrayMethods.h"

namespace {

using namespace simarraye2e;
using tirsae2e::param;

// The job's reads as "<PercentComplete> <OperationalStatus> <JobState>".
std::vector<std::string> until(const Methods& m, const std::string& job)
{
    return m.statusReads(job);
}

class SimArrayCapacity : public ::testing::TestWithParam<bool> {
protected:
    // A volume's job runs long enough to be seen running.
    void SetUp() override { start({{"corv_vol_create_delay_sec", "1"}}); }
    // The server with those settings, in process or out of it.
    void start(const std::vector<std::pair<std::string, std::string>>& conf)
    {
        Options o;
        o.outOfProcess = GetParam();
        o.conf = conf;
        run.reset(new SimRun(o));
        ASSERT_TRUE(run->started) << run->diagnostics();
        if (GetParam()) {
            ASSERT_TRUE(cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60)) << run->diagnostics();
        }
    }
    void TearDown() override
    {
        if (run) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
            EXPECT_TRUE(cimomtest::waitUntil([&] { return run->hosts().empty(); }, 30));
        }
    }

    std::unique_ptr<SimRun> run;
};

TEST_P(SimArrayCapacity, AVolumeGrowsWithinItsPoolAndGivesItAllBack)
{
    const Methods m(*run);
    const std::string service = m.service();
    const std::string pool = m.pool();
    ASSERT_FALSE(service.empty() || pool.empty()) << run->diagnostics();
    const auto space = [&] { return property(m.get(pool).body, "RemainingManagedSpace"); };
    const std::string before = space();
    ASSERT_TRUE(isNumber(before)) << before;
    const unsigned long long gib = std::stoull(GIB);

    // Made: a client that polls by a pulled enumeration, or by an
    // enumeration, sees the job run its second and end; the job leads
    // to its volume through the association of affected elements.
    const servertest::Reply made = m.create("grows");
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string creation = outReference(made, "Job");
    const auto listed = [&](const servertest::Reply& r) {
        std::string seen;
        for (const std::string& i : instancesOf(r.body))
            if (property(i, "InstanceID") == key(creation, "InstanceID"))
                seen += (seen.empty() ? "" : "; ") + property(i, "PercentComplete") + " " +
                        property(i, "OperationalStatus") + " " + property(i, "JobState");
        return seen;
    };
    const servertest::Reply pulled =
        run->intrinsic("OpenEnumerateInstances", tirsae2e::iparam("ClassName", tirsae2e::className("CIM_ConcreteJob")) +
                                                     tirsae2e::iparam("MaxObjectCount", "<VALUE>100</VALUE>"));
    // Listed once each way while it runs.
    for (const std::string& shown : {listed(pulled), listed(run->enumerate("CIM_ConcreteJob"))})
        EXPECT_TRUE(std::regex_match(shown, std::regex("[0-9]+ \\{2\\} 4"))) << shown << pulled.body.substr(0, 3000);
    EXPECT_EQ("", runsThenEnds(until(m, creation), "100 {17,2} 7"));
    const std::vector<std::string> ofJob = m.associatorNames(creation, "CIM_StorageVolume", "CIM_AffectedJobElement");
    ASSERT_EQ(1u, ofJob.size()) << run->diagnostics();
    const std::string volume = ofJob[0];
    // The job is owned by the service whose method made it, from either end.
    EXPECT_EQ((std::vector<std::string>{service}), m.associatorNames(creation, "CIM_Service", "CIM_OwningJobElement"));
    EXPECT_EQ((std::vector<std::string>{creation}),
              m.associatorNames(service, "CIM_ConcreteJob", "CIM_OwningJobElement"));
    EXPECT_EQ(std::to_string(std::stoull(before) - gib), space());

    // Grown to twice its size: the first read of the job answers as every
    // later one does, and the pool gives one GiB more.
    const servertest::Reply grown =
        m.invoke(service, CREATE,
                 param("ElementType", "uint16", "2") + reference("TheElement", volume) +
                     param("Size", "uint64", std::to_string(2 * gib)));
    ASSERT_EQ("4096", returnValue(grown)) << grown.body;
    const std::string growth = outReference(grown, "Job");
    const servertest::Reply first = m.get(growth);
    EXPECT_EQ("0", error(first)) << first.body.substr(0, 2000);
    EXPECT_EQ("100 {17,2} 7", until(m, growth).back());
    EXPECT_EQ((std::vector<std::string>{volume}),
              m.associatorNames(growth, "CIM_StorageVolume", "CIM_AffectedJobElement"));
    EXPECT_EQ(std::to_string(2 * gib / 512), property(m.get(volume).body, "ConsumableBlocks"));
    EXPECT_EQ(std::to_string(std::stoull(before) - 2 * gib), space());

    // Smaller than it is: refused, and no job.
    const servertest::Reply shrink = m.invoke(service, CREATE,
                                              reference("TheElement", volume) + param("Size", "uint64", GIB));
    EXPECT_EQ("4097", returnValue(shrink)) << shrink.body;
    EXPECT_EQ("", outReference(shrink, "Job"));

    // More than the pool has left: the job ends failed, nothing changes.
    const servertest::Reply tooMuch =
        m.invoke(service, CREATE, reference("TheElement", volume) + param("Size", "uint64", "9223372036854775807"));
    ASSERT_EQ("4096", returnValue(tooMuch)) << tooMuch.body;
    const std::string failing = outReference(tooMuch, "Job");
    EXPECT_EQ("100 {17,6} 10", until(m, failing).back());
    EXPECT_EQ("No space left in pool Corv_VirtualProvisioningPool.InstanceID="
              "\"CORVANTA-+-000290017351-+-TP-+-TP00001\"",
              property(m.get(failing).body, "ErrorDescription"));
    EXPECT_EQ(std::to_string(2 * gib / 512), property(m.get(volume).body, "ConsumableBlocks"));
    EXPECT_EQ(std::to_string(std::stoull(before) - 2 * gib), space());

    // No pool, or the service where the pool belongs: invalid, no job.
    for (const std::string& params : {param("Size", "uint64", GIB),
                                      reference("InPool", service) + param("Size", "uint64", GIB)}) {
        const servertest::Reply refused = m.invoke(service, CREATE, params);
        EXPECT_EQ("5", returnValue(refused)) << refused.body;
        EXPECT_EQ("", outReference(refused, "Job"));
    }

    // A size between blocks: the volume holds whole blocks, and the pool
    // gives what it holds.
    const servertest::Reply odd = m.invoke(service, CREATE,
                                           reference("InPool", pool) + param("ElementName", "string", "odd") +
                                               param("Size", "uint64", "1000"));
    ASSERT_EQ("4096", returnValue(odd)) << odd.body;
    const std::string oddJob = outReference(odd, "Job");
    EXPECT_EQ("100 {17,2} 7", until(m, oddJob).back());
    const std::vector<std::string> oddVolume = m.associatorNames(oddJob, "CIM_StorageVolume", "CIM_AffectedJobElement");
    ASSERT_EQ(1u, oddVolume.size());
    EXPECT_EQ("2", property(m.get(oddVolume[0]).body, "ConsumableBlocks"));
    EXPECT_EQ(std::to_string(std::stoull(before) - 2 * gib - 1024), space());

    // Both returned, each deleted as its job ends: the pool is where it was.
    for (const std::string& v : {volume, oddVolume[0]}) {
        const servertest::Reply returned = m.invoke(service, "ReturnToStoragePool", reference("TheElement", v));
        EXPECT_EQ("4096", returnValue(returned)) << returned.body;
        EXPECT_EQ("100 {17,2} 7", until(m, outReference(returned, "Job")).back());
        EXPECT_EQ("6", error(m.get(v)).substr(0, 1));
        // What leads from or to it says it is gone, and the lookup brings
        // nothing of it back: the code these four may answer for a source
        // that is not there (CIM_ERR_INVALID_PARAMETER), its words naming
        // the volume not found, once, in process and out of process alike.
        std::smatch device;
        ASSERT_TRUE(std::regex_search(v, device, std::regex("NAME=\"DeviceID\"><KEYVALUE[^>]*>([^<]+)<"))) << v;
        const std::string lead = "4 One or more parameter values passed to the method are not valid. (Not found: ";
        const std::string shown = "Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"" +
                                   device[1].str() +
                                   "\",SystemCreationClassName=\"Corv_StorageSystem\","
                                   "SystemName=\"CORVANTA-+-000290017351\"";
        const std::string gone = lead + shown + ")";
        for (const char* operation : {"AssociatorNames", "Associators", "ReferenceNames", "References"})
            EXPECT_EQ(gone, error(run->intrinsic(operation, tirsae2e::iparam("ObjectName", v)))) << operation;
        EXPECT_EQ("6", error(m.get(v)).substr(0, 1));
    }
    EXPECT_EQ(before, space());
}

// The volume a request names is the one that grows, its own pool named
// beside it or not; a pool that is not the volume's is refused, and
// nothing is made or charged.
TEST_P(SimArrayCapacity, TheNamedVolumeGrowsAndAnotherPoolIsRefused)
{
    const Methods m(*run);
    const std::string service = m.service();
    const std::string pool = m.pool();
    ASSERT_FALSE(service.empty() || pool.empty()) << run->diagnostics();
    const auto space = [&] { return property(m.get(pool).body, "RemainingManagedSpace"); };
    const unsigned long long gib = std::stoull(GIB);
    const servertest::Reply made = m.create("grows in its pool");
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string creation = outReference(made, "Job");
    EXPECT_EQ("100 {17,2} 7", until(m, creation).back());
    const std::vector<std::string> ofJob = m.associatorNames(creation, "CIM_StorageVolume", "CIM_AffectedJobElement");
    ASSERT_EQ(1u, ofJob.size()) << run->diagnostics();
    const std::string volume = ofJob[0];
    const std::vector<std::string> volumes = m.names("CIM_StorageVolume");
    const std::string before = space();
    ASSERT_TRUE(isNumber(before)) << before;

    const servertest::Reply grown = m.invoke(
        service, CREATE,
        reference("InPool", pool) + reference("TheElement", volume) + param("Size", "uint64", std::to_string(3 * gib)));
    ASSERT_EQ("4096", returnValue(grown)) << grown.body;
    const std::string growth = outReference(grown, "Job");
    EXPECT_EQ("100 {17,2} 7", until(m, growth).back());
    EXPECT_EQ((std::vector<std::string>{volume}),
              m.associatorNames(growth, "CIM_StorageVolume", "CIM_AffectedJobElement"));
    EXPECT_EQ(std::to_string(3 * gib / 512), property(m.get(volume).body, "ConsumableBlocks"));
    EXPECT_EQ(volumes, m.names("CIM_StorageVolume"));
    EXPECT_EQ(std::to_string(std::stoull(before) - 2 * gib), space());

    std::string other;
    for (const std::string& p : m.names("CIM_StoragePool"))
        if (other.empty() && p != pool)
            other = p;
    ASSERT_FALSE(other.empty());
    const std::vector<std::string> jobs = m.names("CIM_ConcreteJob");
    const servertest::Reply refused = m.invoke(
        service, CREATE,
        reference("InPool", other) + reference("TheElement", volume) + param("Size", "uint64", std::to_string(4 * gib)));
    EXPECT_EQ("0", error(refused)) << refused.body;
    EXPECT_EQ("5", returnValue(refused)) << refused.body;
    EXPECT_EQ("", outReference(refused, "Job"));
    EXPECT_EQ(jobs, m.names("CIM_ConcreteJob"));
    EXPECT_EQ(std::to_string(3 * gib / 512), property(m.get(volume).body, "ConsumableBlocks"));
    EXPECT_EQ(volumes, m.names("CIM_StorageVolume"));
    EXPECT_EQ(std::to_string(std::stoull(before) - 2 * gib), space());
}

// Every answer of a method carries the type its class declares for it,
// whatever the answer: a job started, a refusal, a size range.
TEST_P(SimArrayCapacity, MethodAnswersCarryTheDeclaredType)
{
    const Methods m(*run);
    const std::string service = m.service();
    const std::string pool = m.pool();
    ASSERT_FALSE(service.empty() || pool.empty()) << run->diagnostics();
    // "<TYPE> <PARAMTYPE> <value>" of an answer, against the type its
    // class's definition gives the method.
    const auto typed = [&](const std::string& target, const std::string& method, const std::string& params) {
        const servertest::Reply cls = run->intrinsic(
            "GetClass", tirsae2e::iparam("ClassName", tirsae2e::className(classOf(target))) +
                            tirsae2e::iparam("LocalOnly", "<VALUE>FALSE</VALUE>"));
        std::smatch declared;
        const std::regex method_re("<METHOD NAME=\"" + method + "\"[^>]*TYPE=\"([a-z0-9]+)\"");
        const std::string declaredType =
            std::regex_search(cls.body, declared, method_re) ? declared[1].str() : std::string("<undeclared>");
        const servertest::Reply r = m.invoke(target, method, params);
        std::smatch answered;
        const std::regex answer_re("<RETURNVALUE PARAMTYPE=\"([a-z0-9]+)\"");
        const std::string answerType =
            std::regex_search(r.body, answered, answer_re) ? answered[1].str() : std::string("<untyped>");
        return declaredType + " " + answerType + " " + returnValue(r);
    };
    EXPECT_EQ("uint32 uint32 4096", typed(service, CREATE,
                                          reference("InPool", pool) + param("ElementName", "string", "typed") +
                                              param("Size", "uint64", GIB)));
    EXPECT_EQ("uint32 uint32 5", typed(service, CREATE, param("Size", "uint64", GIB)));
    EXPECT_EQ("uint32 uint32 0", typed(pool, "GetSupportedSizeRange", param("ElementType", "uint16", "2")));
}

// A client that polls its job only through an association, from the
// service that owns it and then from the volume it made, sees it run and
// end by its clock, as a client that reads it by name does.
TEST_P(SimArrayCapacity, AJobPolledThroughItsAssociationsEnds)
{
    const Methods m(*run);
    const std::string service = m.service();
    ASSERT_FALSE(service.empty()) << run->diagnostics();
    const servertest::Reply made = m.create("polled");
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    // The job as each answer gives it, "<PercentComplete> <OperationalStatus>
    // <JobState>"; an answer without it gives nothing.
    const auto polled = [&](const std::string& from, const char* through) {
        const servertest::Reply r =
            run->intrinsic("Associators", tirsae2e::iparam("ObjectName", from) +
                                              tirsae2e::iparam("AssocClass", tirsae2e::className(through)) +
                                              tirsae2e::iparam("ResultClass", tirsae2e::className("CIM_ConcreteJob")));
        std::vector<std::string> seen;
        for (const std::string& i : instancesOf(r.body))
            seen.push_back(property(i, "PercentComplete") + " " + property(i, "OperationalStatus") + " " +
                           property(i, "JobState"));
        return seen;
    };
    const std::vector<std::string> reads = jobReads(12, false, [&] {
        EXPECT_EQ((std::vector<std::string>{job}), m.associatorNames(service, "CIM_ConcreteJob", "CIM_OwningJobElement"));
        const std::vector<std::string> seen = polled(service, "CIM_OwningJobElement");
        EXPECT_EQ(1u, seen.size()) << run->diagnostics();
        const std::string shown = seen.size() == 1 ? seen[0] : std::to_string(seen.size()) + " jobs";
        return JobRead{"0", shown.substr(0, shown.find(' ')), shown};
    });
    EXPECT_EQ("", runsThenEnds(reads, "100 {17,2} 7"));
    EXPECT_LT(1u, reads.size()) << "seen running";
    const std::vector<std::string> volumes = m.associatorNames(job, "CIM_StorageVolume", "CIM_AffectedJobElement");
    ASSERT_EQ(1u, volumes.size()) << run->diagnostics();
    EXPECT_EQ((std::vector<std::string>{"100 {17,2} 7"}), polled(volumes[0], "CIM_AffectedJobElement"));
}

// Every pool and every volume as a client lists them: the whole instance
// under its class and its identifying key.
std::map<std::string, std::string> listed(const SimRun& run, const char* cls, const char* id)
{
    std::map<std::string, std::string> all;
    for (const std::string& instance : instancesOf(run.enumerate(cls).body))
        all[instance.substr(0, instance.find('>')) + " " + property(instance, id)] = instance;
    return all;
}

// A volume's entry in them.
std::string named(const std::string& volume)
{
    return "<INSTANCE CLASSNAME=\"" + classOf(volume) + "\" " + key(volume, "DeviceID");
}

std::string shippedVolume(const char* device)
{
    return tirsae2e::instanceName("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                                         {"DeviceID", device},
                                                         {"SystemCreationClassName", "Corv_StorageSystem"},
                                                         {"SystemName", "CORVANTA-+-000290017351"}});
}

// What clients change of the array's volumes, shipped or their own, is what
// a restart (SIGTERM, then a start on the same files) finds: grown volumes
// keep their size, deleted ones stay gone, and every pool has the space it
// had before.
TEST(SimArrayCapacityRestart, GrowthAndDeletionOfEveryVolumeOutliveARestart)
{
    Options o;
    o.conf = {{"persist_to_disk", "yes"}};
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Methods m(run);
    const std::string service = m.service();
    const std::string pool = m.pool();
    ASSERT_FALSE(service.empty() || pool.empty()) << run.diagnostics();
    const unsigned long long gib = std::stoull(GIB);
    const auto space = [&] { return std::stoull(property(m.get(pool).body, "RemainingManagedSpace")); };
    const auto done = [&](const servertest::Reply& r) {
        EXPECT_EQ("4096", returnValue(r)) << r.body;
        return until(m, outReference(r, "Job")).back();
    };
    const unsigned long long start = space();

    // A shipped volume of 8 GiB grown to 16, another of 20 GiB returned,
    // both of the pool TP00001.
    const std::string grown = shippedVolume("0A00");
    const std::string returned = shippedVolume("0A03");
    ASSERT_EQ(std::to_string(8 * gib / 512), property(m.get(grown).body, "ConsumableBlocks")) << run.diagnostics();
    ASSERT_EQ(std::to_string(20 * gib / 512), property(m.get(returned).body, "ConsumableBlocks"));
    EXPECT_EQ("100 {17,2} 7", done(m.invoke(service, CREATE, reference("TheElement", grown) +
                                                               param("Size", "uint64", std::to_string(16 * gib)))));
    EXPECT_EQ(std::to_string(16 * gib / 512), property(m.get(grown).body, "ConsumableBlocks"));
    EXPECT_EQ(start - 8 * gib, space());
    EXPECT_EQ("100 {17,2} 7", done(m.invoke(service, "ReturnToStoragePool", reference("TheElement", returned))));
    EXPECT_EQ("6", error(m.get(returned)).substr(0, 1));
    EXPECT_EQ(start - 8 * gib + 20 * gib, space());

    // Volumes of the client's own: one made and grown, one made and returned.
    std::vector<std::string> made;
    for (const char* name : {"grown here", "returned here"}) {
        const servertest::Reply r = m.create(name);
        const std::string job = outReference(r, "Job");
        EXPECT_EQ("100 {17,2} 7", done(r));
        const std::vector<std::string> ofJob = m.associatorNames(job, "CIM_StorageVolume", "CIM_AffectedJobElement");
        ASSERT_EQ(1u, ofJob.size()) << run.diagnostics();
        made.push_back(ofJob[0]);
    }
    EXPECT_EQ("100 {17,2} 7", done(m.invoke(service, CREATE, reference("TheElement", made[0]) +
                                                               param("Size", "uint64", std::to_string(3 * gib)))));
    EXPECT_EQ("100 {17,2} 7", done(m.invoke(service, "ReturnToStoragePool", reference("TheElement", made[1]))));
    EXPECT_EQ(start - 8 * gib + 20 * gib - 3 * gib, space());

    const std::map<std::string, std::string> pools = listed(run, "CIM_StoragePool", "InstanceID");
    const std::map<std::string, std::string> volumes = listed(run, "CIM_StorageVolume", "DeviceID");
    ASSERT_FALSE(pools.empty() || volumes.empty()) << run.diagnostics();
    EXPECT_EQ(1u, volumes.count(named(grown)));
    EXPECT_EQ(0u, volumes.count(named(returned)));
    EXPECT_EQ(1u, volumes.count(named(made[0])));
    EXPECT_EQ(0u, volumes.count(named(made[1])));

    ASSERT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();

    EXPECT_EQ(pools, listed(run, "CIM_StoragePool", "InstanceID"));
    EXPECT_EQ(volumes, listed(run, "CIM_StorageVolume", "DeviceID"));
    EXPECT_EQ(start - 8 * gib + 20 * gib - 3 * gib, space());
    EXPECT_EQ("6", error(m.get(returned)).substr(0, 1));
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop());
}

// A client that listens to the creations of volumes alone hears a new
// volume once, as the volume it is, and nothing of its view or pool.
TEST(SimArrayVolumeIndications, ASubscriberToVolumeCreationsHearsTheNewVolume)
{
    Options o;
    o.conf = {{"persist_to_disk", "no"}};
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    tirsae2e::Listener listener;
    ASSERT_TRUE(listener.ready);
    const Methods m(run);
    ASSERT_EQ("", m.subscribe(listener, {{"volumes", "SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA "
                                                     "CIM_StorageVolume"}}))
        << run.diagnostics();
    const servertest::Reply made = m.create("heard");
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    EXPECT_EQ("100 {17,2} 7", until(m, job).back());
    const std::vector<std::string> ofJob = m.associatorNames(job, "CIM_StorageVolume", "CIM_AffectedJobElement");
    ASSERT_EQ(1u, ofJob.size()) << run.diagnostics();
    // The one export, and none more in the settling time after it.
    const std::vector<std::string> heard = listener.received(1, 60, 2);
    ASSERT_EQ(1u, heard.size()) << run.diagnostics();
    const Export e = exportOf(heard[0]);
    EXPECT_EQ("TIRSA_InstCreation", e.indication);
    EXPECT_EQ("Corv_StorageVolume", e.sourceClass);
    EXPECT_EQ("heard", property(e.source, "ElementName"));
    EXPECT_EQ(key(ofJob[0], "DeviceID"), property(e.source, "DeviceID"));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

// A listener that holds its answers holds back no job: with one worker to
// match and one to deliver, a job's end that makes its volumes is read
// ended while their indications wait in the listener's line (just long
// enough for them all, so that none is given up), and once the listener
// answers again it hears each of them once, in the order raised: per
// volume its creation, its view's and the pool's change.
TEST(SimArrayVolumeIndications, AJobsEndDoesNotWaitForAListenerThatHoldsItsAnswers)
{
    Options o;
    o.conf = {{"persist_to_disk", "no"}, {"corv_vol_create_delay_sec", "1"}};
    o.indicationSettings = cimomtest::setting("DeliveryThreadCount", "uint32", "2") +
                           cimomtest::setting("DeliveryQueueSize", "uint32", "12") +
                           cimomtest::setting("DeliveryAttemptTimeout", "uint32", "600");
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    tirsae2e::Listener listener("hold");
    ASSERT_TRUE(listener.ready);
    const Methods m(run);
    ASSERT_EQ("", m.subscribe(listener, {{"made", "SELECT * FROM CIM_InstCreation"},
                                         {"changed", "SELECT * FROM CIM_InstModification"}}))
        << run.diagnostics();
    const size_t volumes = 4;
    const servertest::Reply made =
        m.createWith("held", tirsae2e::param("VantorNumberOfDevices", "uint32", std::to_string(volumes)));
    ASSERT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");

    std::mutex lock;
    std::condition_variable answered;
    bool read = false;
    servertest::Reply first;
    std::thread reader([&] {
        const std::vector<std::string> reads = m.readUntilComplete(job, 100, 60);
        servertest::Reply r = m.get(job);
        std::lock_guard<std::mutex> guard(lock);
        first = r;
        read = !reads.empty() && reads.back() == "100";
        answered.notify_all();
    });
    bool inTime;
    {
        std::unique_lock<std::mutex> guard(lock);
        inTime = answered.wait_for(guard, std::chrono::seconds(60), [&] { return read; });
    }
    const size_t keptMeanwhile = listener.count();
    cimomtest::writeFile(listener.dir() + "/release", "");
    reader.join();
    EXPECT_TRUE(inTime) << "the job's end waited for the listener";
    EXPECT_EQ("100", property(first.body, "PercentComplete")) << first.body.substr(0, 2000);
    EXPECT_LT(keptMeanwhile, 3 * volumes);

    const std::vector<std::string> ofJob = m.associatorNames(job, "CIM_StorageVolume", "CIM_AffectedJobElement");
    ASSERT_EQ(volumes, ofJob.size()) << run.diagnostics();
    std::set<std::string> devices;
    for (const std::string& v : ofJob)
        devices.insert(key(v, "DeviceID"));
    const std::vector<std::string> heard = listener.received(3 * volumes, 120, 2);
    ASSERT_EQ(3 * volumes, heard.size()) << run.diagnostics();
    std::set<std::string> identifiers;
    std::vector<std::string> announced;
    for (size_t i = 0; i < heard.size(); ++i) {
        const Export e = exportOf(heard[i]);
        identifiers.insert(tirsae2e::exported(heard[i], "IndicationIdentifier"));
        const std::string volume = announced.empty() ? std::string() : announced.back();
        switch (i % 3) {
        case 0:
            EXPECT_EQ("TIRSA_InstCreation Corv_StorageVolume", e.indication + " " + e.sourceClass) << i;
            announced.push_back(property(e.source, "DeviceID"));
            EXPECT_EQ(1u, devices.count(announced.back())) << i;
            break;
        case 1:
            EXPECT_EQ("TIRSA_InstCreation Corv_VolumeView", e.indication + " " + e.sourceClass) << i;
            EXPECT_EQ(volume, property(e.source, "SVDeviceID")) << i;
            break;
        default:
            EXPECT_EQ("TIRSA_InstModification Corv_VirtualProvisioningPool", e.indication + " " + e.sourceClass)
                << i;
        }
    }
    EXPECT_EQ(3 * volumes, identifiers.size());
    EXPECT_EQ(devices, std::set<std::string>(announced.begin(), announced.end()));
    EXPECT_TRUE(std::is_sorted(announced.begin(), announced.end()));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayCapacity, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OutOfProcess" : "InProcess");
                         });

// A volume's deletion that runs two minutes (the server stops before its
// end).
class SimArrayPendingDeletion : public SimArrayCapacity {
protected:
    void SetUp() override { start({{"corv_vol_delete_delay_sec", "120"}}); }
};

// Two clients return one volume at the same instant: one is told of the
// job that deletes it, the other that the volume is being deleted by that
// job. While the job runs, the volume's growth, its masking and its copy
// are refused in the same words, and none of them makes a job or changes
// the volume.
TEST_P(SimArrayPendingDeletion, AVolumeBeingDeletedIsRefusedToEveryOtherChangeInWordsNamingTheJob)
{
    const Masking m(*run);
    std::string failure;
    const std::string volume = m.volume("doomed", failure);
    ASSERT_EQ("", failure);
    const std::string service = m.service();
    std::vector<servertest::Reply> returned(2);
    std::atomic<unsigned> waiting(2);
    std::vector<std::thread> clients;
    for (unsigned c = 0; c < 2; ++c)
        clients.emplace_back([&, c] {
            --waiting;
            while (waiting.load() != 0)
                std::this_thread::yield();
            returned[c] = m.invoke(service, "ReturnToStoragePool", reference("TheElement", volume));
        });
    for (std::thread& t : clients)
        t.join();
    const unsigned told = returnValue(returned[0]) == "4096" ? 0 : 1;
    ASSERT_EQ("4096", returnValue(returned[told])) << returned[0].body << returned[1].body;
    const std::string job = outReference(returned[told], "Job");
    ASSERT_FALSE(job.empty());
    const std::string refusal =
        "1 A general error occurred that is not covered by a more specific error code. (The volume "
        "Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"" + key(volume, "DeviceID") +
        "\",SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"CORVANTA-+-000290017351\" is being "
        "deleted by the job QX_ConcreteJob.InstanceID=\"" + key(job, "InstanceID") + "\")";
    EXPECT_EQ(refusal, error(returned[1 - told]));
    const std::vector<std::string> jobs = m.names("CIM_ConcreteJob");
    const std::string shown = m.get(volume).body;
    const struct {
        const char* what;
        std::string target, method, params;
    } refused[] = {
        {"a second deletion", service, "ReturnToStoragePool", reference("TheElement", volume)},
        {"a growth", service, "CreateOrModifyElementFromStoragePool",
         reference("TheElement", volume) + tirsae2e::param("Size", "uint64", "2147483648")},
        {"a masking", m.controllerService(), "CreateGroup",
         tirsae2e::param("GroupName", "string", "doomed_SG") + tirsae2e::param("Type", "uint16", "4") +
             references("Members", {volume})},
        {"a copy", m.only("Corv_ReplicationService"), "CreateElementReplica",
         reference("SourceElement", volume) + tirsae2e::param("SyncType", "uint16", "8")},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(refusal, error(m.invoke(r.target, r.method, r.params))) << r.what;
        EXPECT_EQ(jobs, m.names("CIM_ConcreteJob")) << r.what;
        EXPECT_EQ(shown, m.get(volume).body) << r.what;
    }
    // The refused masking made no group.
    for (const std::string& g : m.names("CIM_MaskingGroup"))
        EXPECT_EQ(std::string::npos, g.find("doomed_SG")) << g;
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayPendingDeletion, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OutOfProcess" : "InProcess");
                         });

// A clone's job that runs two minutes (the server stops before its end).
class SimArrayPendingCopy : public SimArrayCapacity {
protected:
    void SetUp() override { start({{"corv_snap_create_delay_sec", "120"}}); }
};

// A client asks for a clone of a shipped volume and returns the volume at
// once: the return, and every other way to delete the volume, is refused
// in words naming the clone's job, which reads running still; none of
// them makes a job or changes either volume of the request.
TEST_P(SimArrayPendingCopy, AVolumeBeingCopiedIsRefusedToEveryDeletionInWordsNamingTheJob)
{
    const Masking m(*run);
    const std::string service = m.service();
    std::string volume, other;
    for (const std::string& v : m.names("Corv_StorageVolume")) {
        if (key(v, "DeviceID") == "0A01")
            volume = v;
        else if (other.empty())
            other = v;
    }
    ASSERT_EQ("0A01", key(volume, "DeviceID")) << run->diagnostics();
    ASSERT_NE("", other);
    const servertest::Reply cloned =
        m.invoke(m.only("Corv_ReplicationService"), "CreateElementReplica",
                 reference("SourceElement", volume) + tirsae2e::param("SyncType", "uint16", "8"));
    ASSERT_EQ("", jobAnswered(cloned));
    const std::string job = outReference(cloned, "Job");
    const std::string refusal =
        "1 A general error occurred that is not covered by a more specific error code. (The volume "
        "Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"0A01\","
        "SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"CORVANTA-+-000290017351\" is being "
        "copied by the job QX_ConcreteJob.InstanceID=\"" + key(job, "InstanceID") + "\")";
    const std::vector<std::string> jobs = m.names("CIM_ConcreteJob");
    const std::string shown = m.get(volume).body;
    const std::string otherShown = m.get(other).body;
    const struct {
        const char* method;
        std::string params;
    } refused[] = {
        {"ReturnToStoragePool", reference("TheElement", volume)},
        {"ReturnElementsToStoragePool", references("TheElements", {other, volume})},
        {"VantorReturnToStoragePool", references("TheElements", {volume})},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(refusal, error(m.invoke(service, r.method, r.params))) << r.method;
        EXPECT_EQ(jobs, m.names("CIM_ConcreteJob")) << r.method;
        EXPECT_EQ(shown, m.get(volume).body) << r.method;
        EXPECT_EQ(otherShown, m.get(other).body) << r.method;
    }
    EXPECT_EQ("4", property(m.get(job).body, "JobState"));
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayPendingCopy, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OutOfProcess" : "InProcess");
                         });

}  // namespace
