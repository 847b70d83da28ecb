// Jobs of the simulated array: the record a method's job starts with, the
// queue of Corvanta start times, failures of job creation, the reads that
// complete and retire a job, the placeholder jobs, and what persistence
// keeps of jobs and of the volume counter across a restart.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Instance/Instance.h"
#include "Session.h"
#include "JobsTestArray.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using jobstest::JobsArray;
using jobstest::Settings;
using jobstest::Strings;
using jobstest::joined;
using jobstest::props;
using jobstest::show;
using jobstest::sorted;

const std::string PREFIX = "root/vantor:QX_ConcreteJob%InstanceID=";
const std::string CORV_SERVICE =
    "root/vantor:Corv_StorageConfigurationService%CreationClassName=Corv_StorageConfigurationService"
    "%Name=StorageConfigurationService%SystemCreationClassName=Corv_StorageSystem%SystemName=CORV000100";
const std::string FARL_SERVICE =
    "root/vantor:Farl_StorageConfigurationService%CreationClassName=Farl_StorageConfigurationService"
    "%Name=StorageConfigurationService%SystemCreationClassName=Farl_StorageSystem%SystemName=Farlight0200";

const char WWN_PREFIX[] = "60000000000000000000000";

int64_t now()
{
    return api::DateTime::getCurrentDateTime().getTime();
}

TEST(JobCreation, TheRecordOfANewJob)
{
    JobsArray array(Settings{{"corv_vol_create_delay_sec", "30"}});
    api::InstanceRef job = array.createJob(CORV_SERVICE, "CreateVolume");
    const std::string id = show(job, "InstanceID");
    EXPECT_GE(id.size(), 9u) << id;
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        << id;
    EXPECT_EQ(PREFIX + id, job->instanceName());
    EXPECT_EQ(joined(sorted({"InstanceID=" + id, "OperationalStatus=[2]", "ErrorDescription=", "PercentComplete=10",
                      "JobState=4", "VantorReadCounter=30", "Notify=CreateVolume", "Name=Name",
                      "DeleteOnCompletion=true", "TimeBeforeRemoval=00000000000000.000000:000",
                      "Owner=Corv_StorageSystem CORV000100", "StartTime=" + show(job, "StartTime"),
                      "JobStatus=1", "ElementName=NA"})),
              joined(props(job))) << "every property, in name order";
    EXPECT_EQ(job.get(), array->GetInstanceRefFromInstIDMap(job->instanceName()).get());
    // Persistence is off: the cache has no record of it.
    EXPECT_FALSE(array->searchCache(job->instanceName(), nullptr));
}

TEST(JobCreation, CorvantaJobsQueueAndOtherFamiliesStartAtOnce)
{
    const int64_t D = 30;
    JobsArray array(Settings{{"corv_vol_create_delay_sec", std::to_string(D)}});
    // The queue is process-wide: the jobs of earlier tests have passed.
    xr::Instance::volCreatestartTime.load([](api::DateTime& t) { t.setTime(0); });
    const int64_t second = 1000000;
    const int64_t before = now();
    const int64_t first = array.startOf(array.createJob(CORV_SERVICE, "CreateVolume"));
    const int64_t queued = array.startOf(array.createJob(CORV_SERVICE, "DeleteVolume"));
    const int64_t after = now();
    EXPECT_LE(before + D * second, first);
    EXPECT_GE(after + D * second, first);
    EXPECT_EQ(first + D * second, queued) << "the second waits for the first";

    const int64_t farlBefore = now();
    const int64_t farl = array.startOf(array.createJob(FARL_SERVICE, "CreateVolume"));
    const int64_t farlAfter = now();
    EXPECT_LE(farlBefore, farl);
    EXPECT_GE(farlAfter, farl);
    EXPECT_EQ(farl, xr::Instance::volCreatestartTime.copy().getTime()) << "the shared time is reset";
    const int64_t next = array.startOf(array.createJob(CORV_SERVICE, "CreateVolume"));
    EXPECT_LE(farl + D * second, next);
    EXPECT_GE(now() + D * second, next);

    // Once the queued times have passed, a job starts at its own time + D.
    xr::Instance::volCreatestartTime.load([&](api::DateTime& t) { t.setTime(now() - 100 * second); });
    const int64_t late = now();
    const int64_t fresh = array.startOf(array.createJob(CORV_SERVICE, "CreateVolume"));
    EXPECT_LE(late + D * second, fresh);
    EXPECT_GE(now() + D * second, fresh);
}

TEST(JobCreation, NoDelayStartsAtCreation)
{
    JobsArray array(Settings{{"corv_vol_create_delay_sec", "0"}});
    xr::Instance::volCreatestartTime.load([](api::DateTime& t) { t.setTime(0); });
    const int64_t before = now();
    api::InstanceRef job = array.createJob(CORV_SERVICE, "CreateReplica");
    EXPECT_LE(before, array.startOf(job));
    EXPECT_GE(now(), array.startOf(job));
    EXPECT_EQ("4", show(job, "JobState")) << "running";
    EXPECT_EQ("0", show(job, "VantorReadCounter"));
}

TEST(JobCreation, AFailureIsRaisedAndLeavesNoJob)
{
    const struct {
        const char* what;
        const char* classes;
        std::string invoker;  // empty: an instance without system keys
        std::string detail;
    } cases[] = {
        {"invoker without SystemCreationClassName", "jobs_prg.xml", "",
         "create Job : Property \"SystemCreationClassName\" not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobsArray array({}, c.classes);
        array->Initialize();
        api::InstanceRef invoker = c.invoker.empty() ? array.make("TST_LooseService", {{"Name", "loose"}})
                                                     : array->findInstance(c.invoker, api::PropertySet());
        ASSERT_TRUE(invoker);
        tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
        try {
            dynamic_cast<xr::Instance&>(*invoker).createJob("CreateVolume");
            ADD_FAILURE() << "no exception";
        } catch (const api::Exception& e) {
            EXPECT_EQ(api::ERROR_FAMILY_FAILED, e.family());
            EXPECT_EQ(c.detail, e.detail());
        }
        const Strings errors = log.lines("ERROR : create Job : ");
        ASSERT_EQ(1u, errors.size());
        EXPECT_NE(std::string::npos, errors[0].find(c.detail.substr(13))) << errors[0];
        EXPECT_EQ(Strings{}, array.registered("QX_ConcreteJob"));
    }
}

TEST(JobCreation, ConcurrentCreatorsGetDistinctRegisteredJobs)
{
    JobsArray array(Settings{{"corv_vol_create_delay_sec", "0"}});
    array->Initialize();
    const api::InstanceRef service = array->findInstance(CORV_SERVICE, api::PropertySet());
    ASSERT_TRUE(service);
    std::vector<Strings> names(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < names.size(); ++t)
        threads.emplace_back([&service, &names, t] {
            for (int i = 0; i < 50; ++i)
                names[t].push_back(dynamic_cast<xr::Instance&>(*service).createJob("CreateVolume")->instanceName());
        });
    for (std::thread& t : threads)
        t.join();
    std::set<std::string> all;
    for (const Strings& list : names)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(400u, all.size());
    const Strings registered = array.registered("QX_ConcreteJob");
    EXPECT_EQ(joined(Strings(all.begin(), all.end())), joined(registered));
}

TEST(JobCreation, PersistedWhenPersistenceIsOn)
{
    jobstest::TempDir dir;
    std::string name;
    {
        JobsArray array(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
        api::InstanceRef job = array.createJob(CORV_SERVICE, "CreateVolume");
        name = job->instanceName();
        EXPECT_EQ(job.get(), array->searchCache(name, nullptr).get());
    }
    // The file holds it: a session of the next run finds it there.
    JobsArray again(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
    const api::InstanceRef back = again->searchCache(name, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ("10", show(back, "PercentComplete"));
    EXPECT_EQ("[2]", show(back, "OperationalStatus"));
    EXPECT_EQ("4", show(back, "JobState"));
    EXPECT_EQ("CreateVolume", show(back, "Notify"));
}

// ------------------------------------------------------------ reading

TEST(JobReads, TheFirstReadCompletesAndLaterReadsCountToRetirement)
{
    const struct {
        const char* notify;
        const char* error;
        const char* status;  // OperationalStatus after the first read
        const char* state;   // and JobState
        const char* statusText;
        const char* errorText;
    } cases[] = {
        {"VantorRefreshSystem", "", "[17,2]", "7", "(unset)", ""},
        {"DeleteGroup", "", "[17,2]", "7", "(unset)", ""},
        {"CreateMaskingView", "failOnDemand", "[17,6]", "10", "failOnDemand", "The operation failed on demand"},
        {"CreateGroupReplica", "xx failOnDemand", "[17,6]", "10", "failOnDemand",
         "The operation failed on demand"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notify);
        JobsArray array(Settings{{"corv_vol_create_delay_sec", "95"}});
        api::InstanceRef job = array.createJob(CORV_SERVICE, c.notify);
        job->setProperty("ErrorDescription", api::Value(c.error, api::Type::TYPE_STRING));
        const std::string name = job->instanceName();
        tirsatest::LogCapture log;
        api::InstanceRef read = array->findInstance(name, api::PropertySet());
        // The answer is a copy of the job as this read left it.
        ASSERT_TRUE(read);
        EXPECT_EQ(name, read->instanceName());
        EXPECT_EQ(c.status, show(read, "OperationalStatus"));
        EXPECT_EQ(c.state, show(read, "JobState"));
        EXPECT_EQ("96", show(read, "VantorReadCounter"));
        EXPECT_EQ(c.status, show(job, "OperationalStatus"));
        EXPECT_EQ("100", show(job, "PercentComplete"));
        EXPECT_EQ(c.errorText, show(job, "ErrorDescription"));
        EXPECT_EQ(c.statusText, show(job, "Status"));
        EXPECT_EQ("96", show(job, "VantorReadCounter")) << "the completing read counts as well";
        EXPECT_EQ(Strings{"DEBUG : getJob " + name + " " + c.notify}, log.lines("DEBUG : getJob "));

        // A second read changes nothing but the counter.
        array->findInstance(name, api::PropertySet());
        EXPECT_EQ(c.status, show(job, "OperationalStatus"));
        EXPECT_EQ(c.statusText, show(job, "Status"));
        EXPECT_EQ(c.state, show(job, "JobState"));
        EXPECT_EQ("97", show(job, "VantorReadCounter"));
        EXPECT_EQ(Strings{}, log.lines("DEBUG : getJob "));
        for (int state = 98; state <= 100; ++state) {
            ASSERT_TRUE(array->findInstance(name, api::PropertySet()));
            EXPECT_EQ(std::to_string(state), show(job, "VantorReadCounter"));
            EXPECT_TRUE(array->GetInstanceRefFromInstIDMap(name));
        }
        // The read that finds 100 hands the job out once more and retires it.
        const api::InstanceRef last = array->findInstance(name, api::PropertySet());
        ASSERT_TRUE(last);
        EXPECT_EQ("100", show(last, "VantorReadCounter"));
        EXPECT_EQ(c.state, show(last, "JobState"));
        EXPECT_EQ("100", show(job, "VantorReadCounter"));
        EXPECT_FALSE(array->GetInstanceRefFromInstIDMap(name));
        EXPECT_FALSE(array->findInstance(name, api::PropertySet()));
        EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, array.getInstanceFailure(name));
    }
}

// A client that polls by listing the jobs sees them run and end as one
// that reads each by name: every listing reads, and so advances, each job.
TEST(JobReads, AListedJobIsReadAsALookedUpOneIs)
{
    JobsArray array(Settings{{"corv_vol_create_delay_sec", "30"}});
    api::InstanceRef job = array.createJob(CORV_SERVICE, "DeleteGroup");
    const std::string name = job->instanceName();
    const api::ClassDef& jobClass = *array->findClass("QX_ConcreteJob", true);
    const api::ClassDef& everything = *array->findClass("CIM_ManagedElement", true);
    // The job of each listing of instances, by the class itself or by a
    // class above it.
    api::PropertySet populated;
    populated.add(api::Property(api::InstanceConstraints::getAssurePopulated(),
                                api::Value(true, api::Type::TYPE_BOOLEAN)));
    const auto listed = [&](const api::ClassDef& type) {
        api::InstanceRef found;
        int jobs = 0;
        for (auto it = array->getInstances(type, populated); it->hasNext();) {
            const api::InstanceRef one = it->next();
            if (one && one->getClass().getName() == "QX_ConcreteJob") {
                found = one;
                ++jobs;
            }
        }
        EXPECT_GE(1, jobs);
        return found;
    };
    ASSERT_EQ("4 [2] 10", show(job, "JobState") + " " + show(job, "OperationalStatus") + " " +
                              show(job, "PercentComplete"));
    // A listing of names reads no job.
    for (auto it = array->getInstances(jobClass, api::PropertySet::EMPTY); it->hasNext();)
        it->next();
    ASSERT_EQ("4 30", show(job, "JobState") + " " + show(job, "VantorReadCounter"));
    const api::InstanceRef first = listed(jobClass);
    ASSERT_TRUE(first);
    EXPECT_EQ(name, first->instanceName());
    EXPECT_EQ("7 [17,2] 100 31", show(first, "JobState") + " " + show(first, "OperationalStatus") + " " +
                                     show(first, "PercentComplete") + " " + show(first, "VantorReadCounter"));
    EXPECT_EQ("31", show(job, "VantorReadCounter")) << "the job itself was read";
    for (int reads = 32; reads <= 100; ++reads) {
        const api::InstanceRef again = listed(reads % 2 == 0 ? everything : jobClass);
        ASSERT_TRUE(again) << reads;
        EXPECT_EQ(std::to_string(reads), show(again, "VantorReadCounter"));
    }
    // The listing that finds 100 hands the job out once more and retires it.
    ASSERT_TRUE(listed(jobClass));
    EXPECT_FALSE(listed(jobClass));
    EXPECT_FALSE(array->GetInstanceRefFromInstIDMap(name));
}

// A job that is over leaves the array on the read that finds 100, as its
// DeleteOnCompletion says: with persistence on the cache file no longer
// holds it, neither later reads nor listings nor the next run find it, and
// no placeholder stands in for it though its volumes remain.
TEST(JobReads, ARetiredJobLeavesTheArray)
{
    for (const char* persist : {"no", "yes"}) {
        SCOPED_TRACE(persist);
        jobstest::TempDir dir;
        const Settings settings{{"persist_to_disk", persist}, {"corv_vol_create_delay_sec", "5"}};
        std::string name;
        {
            JobsArray array(settings, "jobs_prg.xml", &dir);
            api::InstanceRef job = array.createJob(CORV_SERVICE, "VantorRefreshSystem");
            name = job->instanceName();
            array->AddInstanceRefToJobVolRefMap(name + "dev=1", "root/vantor:Corv_StorageVolume%DeviceID=0A");
            EXPECT_EQ("true", show(job, "DeleteOnCompletion"));
            EXPECT_EQ("00000000000000.000000:000", show(job, "TimeBeforeRemoval"));
            int reads = 0;
            api::InstanceRef last;
            for (api::InstanceRef read; reads < 200 && (read = array->findInstance(name, api::PropertySet())); ++reads)
                last = read;
            ASSERT_TRUE(last);
            EXPECT_EQ("100", show(last, "VantorReadCounter"));
            EXPECT_EQ("7", show(last, "JobState"));
            EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, array.getInstanceFailure(name));
            EXPECT_FALSE(array->GetInstanceRefFromInstIDMap(name));
            EXPECT_FALSE(array->searchCache(name, nullptr));
            const api::ClassDef& jobClass = *array->findClass("QX_ConcreteJob", true);
            EXPECT_FALSE(array->getInstances(jobClass, api::PropertySet::EMPTY)->hasNext());
        }
        JobsArray again(settings, "jobs_prg.xml", &dir);
        EXPECT_FALSE(again->searchCache(name, nullptr)) << "the next run";
    }
}

// A retired job takes every entry it wrote under its name with it, so
// that no placeholder stands in for it after a restart; an entry of
// another job whose name begins with its name stays.
TEST(JobReads, ARetiredJobLeavesNoEntryForTheNextRun)
{
    jobstest::TempDir dir;
    const Settings settings{{"persist_to_disk", "yes"}};
    const std::string volume = "root/vantor:Corv_StorageVolume%DeviceID=0A";
    std::string name;
    std::map<std::string, std::string> others;
    {
        JobsArray array(settings, "jobs_prg.xml", &dir);
        api::InstanceRef job = array.createJob(CORV_SERVICE, "VantorRefreshSystem");
        name = job->instanceName();
        others = {{name + "1dev=1", volume}, {name + "dev=x", volume}, {name + "+srcs", volume}};
        for (const char* own : {"dev=1", "dev=2", "dev=12", "+src", ""})
            array->AddInstanceRefToJobVolRefMap(name + own, volume);
        for (const auto& other : others)
            array->AddInstanceRefToJobVolRefMap(other.first, other.second);
        int reads = 0;
        while (reads < 200 && array->findInstance(name, api::PropertySet()))
            ++reads;
        ASSERT_LT(reads, 200) << "the job is retired";
        EXPECT_EQ(others, array->getJobVolRefMapCopy()) << "this run";
    }
    JobsArray again(settings, "jobs_prg.xml", &dir);
    EXPECT_EQ(others, again->getJobVolRefMapCopy()) << "the next run";
    EXPECT_FALSE(again->findInstance(name, api::PropertySet())) << "no placeholder";
    EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, again.getInstanceFailure(name));
}

TEST(JobReads, AJobNeverIssuedIsNotFound)
{
    JobsArray array;
    array->Initialize();
    const std::string name = PREFIX + "000000042";
    tirsatest::LogCapture log;
    EXPECT_FALSE(array->findInstance(name, api::PropertySet()));
    EXPECT_EQ(Strings{"ERROR : Not found in cache " + name}, log.lines("ERROR : "));
    EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, array.getInstanceFailure(name));
    EXPECT_EQ(Strings{}, array.registered("QX_ConcreteJob"));
}

TEST(JobReads, APlaceholderStandsInForALostJobWhoseVolumesRemain)
{
    JobsArray array;
    array->Initialize();
    const std::string name = PREFIX + "000000077";
    array->AddInstanceRefToJobVolRefMap(name + "dev=1", "root/vantor:Corv_StorageVolume%DeviceID=0A");
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
    api::InstanceRef job = array->findInstance(name, api::PropertySet());
    ASSERT_TRUE(job);
    EXPECT_EQ(Strings{"ERROR : Not found in cache " + name}, log.lines("ERROR : "));
    EXPECT_EQ(name, job->instanceName());
    EXPECT_EQ(joined(sorted({"InstanceID=000000077", "PercentComplete=100", "JobState=7", "VantorReadCounter=12",
                      "Owner=ARRAY+11111111", "StartTime=" + show(job, "StartTime"), "Notify=CreateVolume",
                      "ElementName=NA", "ErrorDescription=", "JobStatus=1", "Name=pool",
                      "OtherRecoveryAction=104857600", "OperationalStatus=[17,2]", "Status=Success",
                      "DeleteOnCompletion=true", "TimeBeforeRemoval=00000000000000.000000:000"})),
              joined(props(job))) << "every property, in name order";
    EXPECT_EQ(Strings{}, array.registered("QX_ConcreteJob")) << "the placeholder is not registered";
}

TEST(JobReads, TheVolumePlaceholderJob)
{
    JobsArray array;
    const std::string text = "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=0F";
    api::InstanceRef job = array->makeDummyJob(text);
    ASSERT_TRUE(job);
    EXPECT_EQ(joined(sorted({"InstanceID=Corv_StorageVolume%DeviceID=0F", "OperationalStatus=[17,2]", "Status=Success",
                      "JobState=7",
                      "Owner=Corv_StorageSystem CORVANTA+11111111", "PercentComplete=100",
                      "StartTime=" + show(job, "StartTime"), "Notify=CreateVolume", "ErrorDescription=",
                      "JobStatus=1", "Name=pool", "OtherRecoveryAction=104857600", "VantorReadCounter=2",
                      "ElementName=dummy", "DeleteOnCompletion=true", "TimeBeforeRemoval=00000000000000.000000:000"})),
              joined(props(job))) << "every property, in name order";
    EXPECT_EQ(job.get(), array->GetInstanceRefFromInstIDMap(job->instanceName()).get());
}

// Every volume creation checks its pool: one that does not fit, in all its
// volumes, ends failed on its first read with nothing made or taken.
TEST(JobReads, AVolumeCreationThatDoesNotFitInItsPoolMakesNothing)
{
    const std::string pool = "root/vantor:Corv_DeviceStoragePool%InstanceID=CORV000100+POOL1";
    const struct {
        const char* size;
        const char* count;
        const char* logged;
    } cases[] = {
        // Whole blocks of 512 bytes: what the volumes would hold.
        {"1048577", "1", "DEBUG : No space left in pool rms 1024 size 1049088"},
        {"18446744073709551615", "1", "DEBUG : No space left in pool rms 1024 size 18446744073709551615"},
        {"524289", "2", "DEBUG : No space left in pool rms 1024 size 1049600"},
        {"9223372036854775808", "2", "DEBUG : No space left in pool rms 1024 size 18446744073709551615"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " x " + c.count);
        JobsArray array;
        array->Initialize();
        // The pool as a creation registers it, with 1 MiB left.
        const api::InstanceRef made = array.make("Corv_DeviceStoragePool", {{"InstanceID", "CORV000100+POOL1"}});
        made->setProperty("RemainingManagedSpace", api::Value(api::Value::uint64(1048576), api::Type::TYPE_UINT64));
        array->AddInstanceRefToInstIDMap(pool, made);
        api::InstanceRef job = array.createJob(CORV_SERVICE, "CreateVolume");
        job->setProperty("Name", api::Value(pool, api::Type::TYPE_STRING));
        job->setProperty("OtherRecoveryAction", api::Value(c.size, api::Type::TYPE_STRING));
        job->setProperty("JobStatus", api::Value(c.count, api::Type::TYPE_STRING));
        job->setProperty("ElementName", api::Value("v", api::Type::TYPE_STRING));
        const Strings volumes = array.registered("_StorageVolume%");
        tirsatest::LogCapture log;
        const api::InstanceRef read = array->getJob(job->instanceName(), api::PropertySet());
        ASSERT_TRUE(read);
        // The pool as a client names it, never its record's encoding.
        EXPECT_EQ("[17,6] 10 Error 100 No space left in pool Corv_DeviceStoragePool.InstanceID=\"CORV000100+POOL1\"",
                  show(read, "OperationalStatus") + " " + show(read, "JobState") + " " + show(read, "Status") +
                      " " + show(read, "PercentComplete") + " " + show(read, "ErrorDescription"));
        EXPECT_EQ("1048576", show(made, "RemainingManagedSpace"));
        EXPECT_EQ(volumes, array.registered("_StorageVolume%"));
        EXPECT_EQ("", array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
        EXPECT_EQ(Strings{c.logged}, log.lines("DEBUG : No space"));
        // Later reads find it complete and do nothing more.
        const api::InstanceRef again = array->getJob(job->instanceName(), api::PropertySet());
        ASSERT_TRUE(again);
        EXPECT_EQ("[17,6]", show(again, "OperationalStatus"));
        EXPECT_EQ("10", show(again, "JobState"));
        EXPECT_EQ(volumes, array.registered("_StorageVolume%"));
    }
}

// A job is stored as it ends; the reads after write nothing, so that a
// restart finds it as it ended.
TEST(JobReads, PersistedJobsReadAsTheyEndedAfterARestart)
{
    jobstest::TempDir dir;
    std::string name;
    {
        JobsArray array(Settings{{"persist_to_disk", "yes"}, {"corv_vol_create_delay_sec", "5"}}, "jobs_prg.xml", &dir);
        api::InstanceRef job = array.createJob(CORV_SERVICE, "VantorRefreshSystem");
        name = job->instanceName();
        for (int read = 0; read < 3; ++read)
            ASSERT_TRUE(array->findInstance(name, api::PropertySet()));
        ASSERT_EQ("8", show(job, "VantorReadCounter"));
    }
    JobsArray again(Settings{{"persist_to_disk", "yes"}, {"corv_vol_create_delay_sec", "5"}}, "jobs_prg.xml", &dir);
    tirsatest::LogCapture log;
    api::InstanceRef job = again->findInstance(name, api::PropertySet());
    ASSERT_TRUE(job);
    EXPECT_EQ("[17,2]", show(job, "OperationalStatus"));
    EXPECT_EQ("100", show(job, "PercentComplete"));
    EXPECT_EQ("7", show(job, "JobState"));
    EXPECT_EQ("6", show(job, "VantorReadCounter")) << "the count goes on from the stored end";
    EXPECT_EQ(Strings{}, log.lines("DEBUG : getJob ")) << "its work is not done twice";
}

// A read of a job answers from memory and writes nothing: a completed
// job's reads leave the files as they were, and on a disk that refuses
// every write they answer all the same. The job is read in a run of its
// own, which writes the cache file whole at its end, so that no fold of
// the session's folder changes the files while they are compared.
TEST(JobReads, AReadOfAnEndedJobWritesNothing)
{
    jobstest::TempDir dir;
    std::string name;
    {
        JobsArray ended(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
        name = ended.createJob(CORV_SERVICE, "VantorRefreshSystem")->instanceName();
        const api::InstanceRef job = ended->findInstance(name, api::PropertySet());
        ASSERT_TRUE(job);
        ASSERT_EQ("7", show(job, "JobState"));
    }
    JobsArray array(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
    const std::string journal = dir.path + "/xmlReaderSession.h71a_jobs.InstCache.db.journal";
    const auto files = [&] {
        std::string all;
        for (const std::string& file : {journal, dir.path + "/xmlReaderSession.h71a_jobs.InstCache.db"}) {
            std::ifstream in(file, std::ios::binary);
            all += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) + "\n--\n";
        }
        return all;
    };
    const std::string before = files();
    for (int read = 0; read < 5; ++read)
        ASSERT_TRUE(array->findInstance(name, api::PropertySet())) << read;
    EXPECT_EQ(before, files());
    // No write fits any more.
    const std::string kept = journal + ".kept";
    ASSERT_EQ(0, ::rename(journal.c_str(), kept.c_str()));
    ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
    for (int read = 0; read < 5; ++read) {
        api::InstanceRef again;
        EXPECT_NO_THROW(again = array->findInstance(name, api::PropertySet())) << read;
        ASSERT_TRUE(again) << read;
        EXPECT_EQ("7", show(again, "JobState")) << read;
    }
    ASSERT_EQ(0, ::unlink(journal.c_str()));
    ASSERT_EQ(0, ::rename(kept.c_str(), journal.c_str()));
}

TEST(JobReads, TheVolumeCounterResumesAfterThePersistedVolumes)
{
    jobstest::TempDir dir;
    const std::string volume = "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume"
                               "%DeviceID=0ABCD%SystemCreationClassName=Corv_StorageSystem%SystemName=CORV000100";
    {
        JobsArray array(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
        api::InstanceRef made = array.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                                                  {"DeviceID", "0ABCD"},
                                                                  {"SystemCreationClassName", "Corv_StorageSystem"},
                                                                  {"SystemName", "CORV000100"}});
        made->setProperty("VantorWWN", api::Value(std::string(WWN_PREFIX) + "00000ABCD", api::Type::TYPE_STRING));
        array->cacheInstance(made, true, 1);
        array->flushCachedInstances();
    }
    xr::Session::uniqueID = 7;
    JobsArray again(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
    again.createJob(CORV_SERVICE, "CreateVolume");
    EXPECT_EQ(0xABCEu, xr::Session::uniqueID.load());
    EXPECT_EQ(std::string(WWN_PREFIX) + "00000ABCE", xr::Session::getRandWwn());
    EXPECT_TRUE(again->findInstance(volume, api::PropertySet()));
}

}  // namespace
