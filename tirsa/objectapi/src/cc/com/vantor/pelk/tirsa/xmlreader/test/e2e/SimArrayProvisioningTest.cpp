// A storage administrator's main road through the real qumo on the shipped
// configuration (a volume's creation taking two seconds, its deletion one):
// a CIM-XML listener subscribed in "interop" to the creations,
// modifications and deletions of root/vantor; a volume created with
// InvokeMethod on the Corvanta storage configuration service, its job read
// while it runs and until it ends by its clock, the creation and
// modification indications it sends, the new volume among the associators
// of its job and of its system; its return to the pool by a job nobody
// reads, which ends by its clock, and the deletion indication; a failure
// on demand; and which of the methods an account of the role "manager"
// may call.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace {

using namespace simarraye2e;
using tirsae2e::className;
using tirsae2e::iparam;
using tirsae2e::param;

const char* const MANAGER = "storeman";
const char* const MANAGER_PASSWORD = "Manager-Pass-1";

class SimArrayProvisioning : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Options options;
        options.conf = {{"corv_vol_create_delay_sec", "2"}, {"corv_vol_delete_delay_sec", "1"}};
        run = new SimRun(options);
        if (!run->started)
            return;
        // The manager's account is made with the server stopped.
        EXPECT_EQ(4, run->stop()) << run->diagnostics();
        accountStatus = servertest::createAccount(run->conf, run->dir, run->password.c_str(), MANAGER,
                                                  MANAGER_PASSWORD, "manager");
        if (accountStatus != 0 || !run->start())
            return;
        listener = new tirsae2e::Listener();
        subscribed = subscribe();
    }
    static void TearDownTestSuite()
    {
        if (run != nullptr && run->started) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
        }
        delete listener;
        listener = nullptr;
        delete run;
        run = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(run->started) << run->diagnostics();
        ASSERT_EQ(0, accountStatus) << servertest::accountOutput(run->dir);
        ASSERT_TRUE(listener != nullptr && listener->ready);
        ASSERT_EQ("", subscribed) << run->diagnostics();
    }

    static Provisioning client() { return Provisioning(*run); }
    static std::string subscribe() { return client().subscribe(*listener); }
    static std::string only(const std::string& cls, const std::string& containing = std::string())
    {
        return client().only(cls, containing);
    }
    static servertest::Reply invoke(const std::string& target, const std::string& method, const std::string& params,
                                    const std::string& user = std::string())
    {
        return client().invoke(target, method, params, user);
    }
    static servertest::Reply get(const std::string& name) { return client().get(name); }
    static std::vector<std::string> associators(const std::string& name, const std::string& resultClass)
    {
        return client().associators(name, resultClass);
    }
    static std::string service() { return client().service(); }
    static std::string pool() { return client().pool(); }
    static servertest::Reply create(const std::string& elementName, const std::string& user = std::string())
    {
        return client().create(elementName, user);
    }

    // The exports that arrived after the first seen, waiting for count of
    // them (and a moment longer for any that should not come).
    static std::vector<std::string> exportsAfter(size_t seen, size_t count)
    {
        std::vector<std::string> all = listener->received(seen + count, 60, 2);
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
    }

    static SimRun* run;
    static tirsae2e::Listener* listener;
    static int accountStatus;
    static std::string subscribed;
};

SimRun* SimArrayProvisioning::run = nullptr;
tirsae2e::Listener* SimArrayProvisioning::listener = nullptr;
int SimArrayProvisioning::accountStatus = -1;
std::string SimArrayProvisioning::subscribed;

TEST_F(SimArrayProvisioning, AVolumeIsCreatedByItsJobAnnouncedFoundAndReturned)
{
    const std::string servicePath = service();
    const std::string poolPath = pool();
    const std::string system = only("Corv_StorageSystem");
    ASSERT_FALSE(servicePath.empty() || poolPath.empty() || system.empty()) << run->diagnostics();
    const std::string poolBefore = property(get(poolPath).body, "RemainingManagedSpace");
    const std::vector<std::string> volumesBefore = associators(system, "CIM_StorageVolume");
    const size_t seen = listener->bodies().size();

    const servertest::Reply made = create("road volume");
    ASSERT_EQ("0", error(made)) << made.body;
    EXPECT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    ASSERT_EQ("QX_ConcreteJob", classOf(job)) << made.body;
    EXPECT_TRUE(isNumber(key(job, "InstanceID")) && key(job, "InstanceID").size() >= 9) << job;

    // Listed: running, nothing made yet; then read until it ends.
    const servertest::Reply listed = run->enumerate("QX_ConcreteJob");
    std::string listedJob;
    for (size_t from = 0, end; (end = listed.body.find("</VALUE.NAMEDINSTANCE>", from)) != std::string::npos;
         from = end + 1) {
        const std::string part = listed.body.substr(from, end - from);
        if (part.find("<VALUE>" + key(job, "InstanceID") + "</VALUE>") != std::string::npos)
            listedJob = part;
    }
    ASSERT_FALSE(listedJob.empty()) << listed.body.substr(0, 3000);
    EXPECT_NE("100", property(listedJob, "PercentComplete"));
    EXPECT_EQ("{2}", property(listedJob, "OperationalStatus"));
    EXPECT_EQ("4", property(listedJob, "JobState"));
    EXPECT_EQ("CreateVolume", property(listedJob, "Notify"));
    EXPECT_EQ(volumesBefore, associators(system, "CIM_StorageVolume")) << "made before its end";

    const std::vector<std::string> reads = client().readUntilComplete(job, 100, 30);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ("100", reads.back());
    const servertest::Reply r = get(job);
    EXPECT_EQ("{17,2}", property(r.body, "OperationalStatus")) << r.body;
    EXPECT_EQ("7", property(r.body, "JobState")) << r.body;
    const std::vector<std::string> afterFirst = exportsAfter(seen, 3);

    // Two creations (the new volume and its view) and one modification
    // (the pool, less the size). The session sends them in that order; the
    // server's delivery threads may hand them to the listener in any.
    ASSERT_EQ(3u, afterFirst.size()) << run->diagnostics();
    std::map<std::string, Export> byKind;
    for (const std::string& body : afterFirst) {
        const Export e = exportOf(body);
        byKind[e.indication + " " + e.sourceClass] = e;
    }
    ASSERT_EQ((std::vector<std::string>{"TIRSA_InstCreation Corv_StorageVolume", "TIRSA_InstCreation Corv_VolumeView",
                                        "TIRSA_InstModification Corv_VirtualProvisioningPool"}),
              [&] {
                  std::vector<std::string> kinds;
                  for (const auto& k : byKind)
                      kinds.push_back(k.first);
                  return kinds;
              }())
        << afterFirst[0] << afterFirst[1] << afterFirst[2];
    const Export& volumeMade = byKind["TIRSA_InstCreation Corv_StorageVolume"];
    const Export& creation = byKind["TIRSA_InstCreation Corv_VolumeView"];
    const Export& change = byKind["TIRSA_InstModification Corv_VirtualProvisioningPool"];
    EXPECT_EQ("road volume", property(volumeMade.source, "ElementName"));
    EXPECT_EQ("Corv_VolumeView", creation.sourceClass) << creation.source;
    EXPECT_EQ("road volume", property(creation.source, "SVElementName"));
    EXPECT_EQ("Corv_VirtualProvisioningPool", change.sourceClass) << change.source;
    ASSERT_TRUE(isNumber(poolBefore)) << poolBefore;
    EXPECT_EQ(std::to_string(std::stoull(poolBefore) - std::stoull(GIB)),
              property(change.source, "RemainingManagedSpace"));
    EXPECT_EQ(property(change.source, "RemainingManagedSpace"),
              property(get(poolPath).body, "RemainingManagedSpace"));
    for (size_t i = 0; i < afterFirst.size(); ++i)
        EXPECT_EQ("", indicationtest::dtdVerdict(run->dir + "/export" + std::to_string(i) + ".xml", afterFirst[i]));

    // The new volume: the job's one associator, and one more of the system.
    const std::vector<std::string> ofJob = associators(job, "CIM_StorageVolume");
    ASSERT_EQ(1u, ofJob.size()) << run->diagnostics();
    const std::string volume = ofJob[0];
    EXPECT_EQ("Corv_StorageVolume", classOf(volume));
    EXPECT_EQ("road volume", property(get(volume).body, "ElementName"));
    EXPECT_EQ(key(volume, "DeviceID"), property(volumeMade.source, "DeviceID"));
    unsigned found = 0;
    std::vector<std::string> others;
    for (const std::string& v : associators(system, "CIM_StorageVolume")) {
        if (key(v, "DeviceID") == key(volume, "DeviceID"))
            ++found;
        else
            others.push_back(v);
    }
    EXPECT_EQ(1u, found);
    EXPECT_EQ(volumesBefore, others);

    // Returned by a job that nobody reads: still there until the job ends
    // by its clock, then gone with one deletion indication and one of its
    // view, and its pool has its space back.
    const size_t beforeReturn = listener->bodies().size();
    const servertest::Reply returned =
        invoke(servicePath, "VantorReturnToStoragePool", references("TheElements", {volume}));
    ASSERT_EQ("0", error(returned)) << returned.body;
    EXPECT_EQ("4096", returnValue(returned));
    const std::string deleting = outReference(returned, "Job");
    ASSERT_EQ("QX_ConcreteJob", classOf(deleting)) << returned.body;
    EXPECT_EQ(volumesBefore.size() + 1, associators(system, "CIM_StorageVolume").size());
    std::vector<std::string> deletion = exportsAfter(beforeReturn, 3);
    ASSERT_EQ(3u, deletion.size()) << run->diagnostics();
    const servertest::Reply done = get(deleting);
    EXPECT_EQ("100", property(done.body, "PercentComplete")) << done.body;
    // The volume's deletion, the pool's change, the view's deletion.
    std::stable_sort(deletion.begin(), deletion.end(), [](const std::string& a, const std::string& b) {
        const auto rank = [](const std::string& body) {
            const Export e = exportOf(body);
            return e.indication == "TIRSA_InstModification" ? 1 : e.sourceClass == "Corv_VolumeView" ? 2 : 0;
        };
        return rank(a) < rank(b);
    });
    const Export viewGone = exportOf(deletion[2]);
    EXPECT_EQ("TIRSA_InstDeletion", viewGone.indication) << deletion[2];
    EXPECT_EQ("Corv_VolumeView", viewGone.sourceClass) << deletion[2];
    EXPECT_EQ(key(volume, "DeviceID"), property(viewGone.source, "SVDeviceID"));
    const Export given = exportOf(deletion[1]);
    EXPECT_EQ("TIRSA_InstModification", given.indication) << deletion[1];
    EXPECT_EQ(poolBefore, property(given.source, "RemainingManagedSpace"));
    EXPECT_EQ(poolBefore, property(get(poolPath).body, "RemainingManagedSpace"));
    const Export gone = exportOf(deletion[0]);
    EXPECT_EQ("TIRSA_InstDeletion", gone.indication) << deletion[0];
    EXPECT_EQ("Corv_StorageVolume", gone.sourceClass);
    EXPECT_EQ(key(volume, "DeviceID"), property(gone.source, "DeviceID"));
    EXPECT_EQ("", indicationtest::dtdVerdict(run->dir + "/deletion.xml", deletion[0]));
    EXPECT_EQ(volumesBefore, associators(system, "CIM_StorageVolume"));
    EXPECT_TRUE(associators(deleting, "CIM_StorageVolume").empty());
    // Not found, though the cache of the shipped configuration held it.
    const servertest::Reply deleted = get(volume);
    EXPECT_EQ("6", error(deleted).substr(0, 1)) << deleted.body;
}

// The failed call is taken back whole: it leaves no job.
TEST_F(SimArrayProvisioning, AFailureOnDemandFailsTheNextCreationOnceAndLeavesNothing)
{
    const servertest::Reply set =
        invoke(service(), "SetFailOnDemand", param("MethodName", "string", CREATE) + param("Count", "uint16", "1"));
    ASSERT_EQ("0", error(set)) << set.body;
    EXPECT_EQ("0", returnValue(set));

    const size_t jobsBefore = instanceNames(run->intrinsic("EnumerateInstanceNames",
                                                           iparam("ClassName", className("QX_ConcreteJob")))
                                                .body)
                                  .size();
    const servertest::Reply failed = create("failing volume");
    EXPECT_EQ(failedBy(std::string("ERROR  Fail on Demand ") + CREATE), error(failed));
    const std::vector<std::string> jobs =
        instanceNames(run->intrinsic("EnumerateInstanceNames", iparam("ClassName", className("QX_ConcreteJob"))).body);
    EXPECT_EQ(jobsBefore, jobs.size());

    const servertest::Reply next = create("next volume");
    EXPECT_EQ("0", error(next)) << next.body;
    EXPECT_EQ("4096", returnValue(next));
    EXPECT_EQ("QX_ConcreteJob", classOf(outReference(next, "Job")));
}

TEST_F(SimArrayProvisioning, AManagerCreatesVolumesButOnlyTheAdministratorCallsTheTestMethods)
{
    const std::string user = std::string(MANAGER) + ":" + MANAGER_PASSWORD;
    const servertest::Reply made = create("manager volume", user);
    ASSERT_EQ("0", error(made)) << made.body;
    EXPECT_EQ("4096", returnValue(made));

    struct TestMethod {
        const char* name;
        std::string params;
        std::string administrators;  // the administrator's answer: error, or "0 <return value>"
    };
    const std::vector<TestMethod> methods = {
        {"TriggerModifyEvent", "", "0 0"},
        {"TriggerAddOrDeleteEvent", "", "0 0"},
        {"SetFailOnDemand", param("MethodName", "string", "NoSuchMethod"), "0 0"},
        {"GetErrors", "", "<GetErrors>"},
    };
    for (const TestMethod& m : methods) {
        SCOPED_TRACE(m.name);
        const servertest::Reply refused = invoke(service(), m.name, m.params, user);
        EXPECT_EQ("2", error(refused).substr(0, 1)) << refused.body;
        const servertest::Reply allowed = invoke(service(), m.name, m.params);
        const std::string answer = error(allowed) == "0" ? "0 " + returnValue(allowed) : error(allowed);
        if (m.administrators == "<GetErrors>") {
            EXPECT_EQ(failedBy("GetErrors"), answer);
        } else {
            EXPECT_EQ(m.administrators, answer) << allowed.body;
        }
    }
}

}  // namespace
