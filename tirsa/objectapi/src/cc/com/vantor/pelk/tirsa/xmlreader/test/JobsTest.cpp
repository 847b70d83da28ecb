// Jobs of the simulated array: the record a method's job starts with, the
// time each runs, failures of job creation, the end of a job by its clock
// whoever reads it, reads that change nothing, the removal of an ended job
// its TimeBeforeRemoval after its end, the placeholder jobs, and what
// persistence keeps of jobs and of the volume counter across a restart.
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
#include "JobEnds.h"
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

// A job's TimeBeforeRemoval as the tests' arrays keep it: five minutes.
const char KEPT_FIVE_MINUTES[] = "00000000000500.000000:000";

TEST(JobCreation, TheRecordOfANewJob)
{
    JobsArray array(Settings{{"corv_vol_create_delay_sec", "30"}});
    const int64_t before = now();
    api::InstanceRef job = array.createJob(CORV_SERVICE, "CreateVolume");
    const int64_t after = now();
    const std::string id = show(job, "InstanceID");
    EXPECT_GE(id.size(), 9u) << id;
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        << id;
    EXPECT_EQ(PREFIX + id, job->instanceName());
    EXPECT_EQ(joined(sorted({"InstanceID=" + id, "OperationalStatus=[2]", "ErrorDescription=", "PercentComplete=0",
                             "JobState=4", "Notify=CreateVolume", "Name=Name", "DeleteOnCompletion=true",
                             std::string("TimeBeforeRemoval=") + KEPT_FIVE_MINUTES,
                             "Owner=Corv_StorageSystem CORV000100", "StartTime=" + show(job, "StartTime"),
                             "TimeOfLastStateChange=" + show(job, "StartTime"), "JobStatus=1",
                             "ElementName=NA"})),
              joined(props(job))) << "every property, in name order";
    // It starts as it is made.
    EXPECT_LE(before, array.startOf(job));
    EXPECT_GE(after, array.startOf(job));
    EXPECT_EQ(job.get(), array->GetInstanceRefFromInstIDMap(job->instanceName()).get());
    // Persistence is off: the cache has no record of it.
    EXPECT_FALSE(array->searchCache(job->instanceName(), nullptr));
}

// The time of the four timed operations is their family's setting; any
// other job takes none of its own (its method waits out its delay).
TEST(JobCreation, AJobRunsTheTimeItsOperationTakesOnItsFamily)
{
    JobsArray array(Settings{{"corv_vol_create_delay_sec", "31"}, {"farl_vol_create_delay_sec", "5"},
                             {"corv_vol_delete_delay_sec", "2"}, {"farl_vol_delete_delay_sec", "3"},
                             {"corv_snap_create_delay_sec", "7"}, {"farl_snap_create_delay_sec", "11"},
                             {"corv_snap_delete_delay_sec", "13"}, {"farl_snap_delete_delay_sec", "17"}});
    const struct {
        const char* notify;
        const char* owner;
        int64_t seconds;
    } cases[] = {
        {"CreateVolume", "Corv_StorageSystem CORV000100", 31}, {"CreateVolume", "Farl_StorageSystem F1", 5},
        {"DeleteVolume", "Corv_StorageSystem CORV000100", 2},  {"DeleteVolume", "Farl_StorageSystem F1", 3},
        {"CreateReplica", "Corv_StorageSystem CORV000100", 7}, {"CreateReplica", "Farl_StorageSystem F1", 11},
        {"DeleteSnapshot", "Corv_StorageSystem C", 13},        {"DeleteSnapshot", "Farl_StorageSystem F1", 17},
        // A system of no family the settings know: a second.
        {"CreateVolume", "Other_StorageSystem O1", 1},
        {"CreateMaskingView", "Corv_StorageSystem CORV000100", 0}, {"DeleteGroup", "Farl_StorageSystem F1", 0},
        {"VantorRefreshSystem", "Corv_StorageSystem C", 0},     {"createvolume", "Corv_StorageSystem C", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.seconds * 1000000, xr::Session::jobDuration(c.notify, c.owner)) << c.notify << " " << c.owner;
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
            xr::CallStores change(*array);
            dynamic_cast<xr::Instance&>(*invoker).createJob(change, "CreateVolume");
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
    JobsArray array(Settings{{"corv_vol_create_delay_sec", "30"}});
    array->Initialize();
    const api::InstanceRef service = array->findInstance(CORV_SERVICE, api::PropertySet());
    ASSERT_TRUE(service);
    std::vector<Strings> names(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < names.size(); ++t)
        threads.emplace_back([&array, &service, &names, t] {
            for (int i = 0; i < 50; ++i) {
                xr::CallStores change(*array);
                names[t].push_back(dynamic_cast<xr::Instance&>(*service).createJob(change, "CreateVolume")->instanceName());
            }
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
        JobsArray array(Settings{{"persist_to_disk", "yes"}, {"corv_vol_create_delay_sec", "30"}}, "jobs_prg.xml",
                        &dir);
        api::InstanceRef job = array.createJob(CORV_SERVICE, "CreateVolume");
        name = job->instanceName();
        EXPECT_EQ(job.get(), array->searchCache(name, nullptr).get());
    }
    // The file holds it: a session of the next run finds it there.
    JobsArray again(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
    const api::InstanceRef back = again->searchCache(name, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ("0", show(back, "PercentComplete"));
    EXPECT_EQ("[2]", show(back, "OperationalStatus"));
    EXPECT_EQ("4", show(back, "JobState"));
    EXPECT_EQ("CreateVolume", show(back, "Notify"));
}

// ------------------------------------------------------------ running

// A job runs its time and then ends, read or not, as a change of the
// session's own; a read answers the job as it is and changes nothing of it.
TEST(JobRuns, AJobEndsByItsClockWhetherOrNotItIsRead)
{
    for (bool read : {false, true}) {
        SCOPED_TRACE(read ? "read meanwhile" : "never read");
        JobsArray array(Settings{{"corv_vol_delete_delay_sec", "1"}});
        tirsatest::LogCapture log;
        const api::InstanceRef job = array.runJob(CORV_SERVICE, "DeleteVolume");
        const std::string name = job->instanceName();
        const Strings made = props(job);
        ASSERT_EQ("4 [2] 0", show(job, "JobState") + " " + show(job, "OperationalStatus") + " " +
                                 show(job, "PercentComplete"));
        if (read) {
            for (int i = 0; i < 3; ++i) {
                const api::InstanceRef answer = array->findInstance(name, api::PropertySet());
                ASSERT_TRUE(answer);
                EXPECT_EQ("4 [2]", show(answer, "JobState") + " " + show(answer, "OperationalStatus")) << i;
                EXPECT_NE(answer.get(), job.get()) << "a copy";
            }
            EXPECT_EQ(joined(made), joined(props(job))) << "the reads changed the job";
        }
        ASSERT_TRUE(jobends::ends(*array, name));
        EXPECT_EQ("7 [17,2] 100 (unset)", show(job, "JobState") + " " + show(job, "OperationalStatus") + " " +
                                              show(job, "PercentComplete") + " " + show(job, "Status"));
        // It ran its time from its start.
        const int64_t ran = job->getProperty("TimeOfLastStateChange").getValue().getDateTime().getTime() -
                            array.startOf(job);
        EXPECT_LE(1000000, ran);
        EXPECT_EQ(Strings{"DEBUG : getJob " + name + " DeleteVolume"}, log.lines("DEBUG : getJob "));
        const api::InstanceRef answer = array->findInstance(name, api::PropertySet());
        ASSERT_TRUE(answer);
        EXPECT_EQ(joined(props(job)), joined(props(answer)));
    }
}

// What the end of a job that takes no time makes of it, by its Notify and
// what its method left in ErrorDescription; it has ended once the change
// that made it is kept, and reads after change nothing.
TEST(JobRuns, TheEndOfAJobByItsMethod)
{
    const struct {
        const char* notify;
        const char* error;
        const char* status;  // OperationalStatus at the end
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
        JobsArray array;
        tirsatest::LogCapture log;
        api::InstanceRef job = array.runJob(CORV_SERVICE, c.notify, {{"ErrorDescription", c.error}});
        const std::string name = job->instanceName();
        EXPECT_EQ(c.status, show(job, "OperationalStatus"));
        EXPECT_EQ(c.state, show(job, "JobState"));
        EXPECT_EQ("100", show(job, "PercentComplete"));
        EXPECT_EQ(c.errorText, show(job, "ErrorDescription"));
        EXPECT_EQ(c.statusText, show(job, "Status"));
        EXPECT_EQ(Strings{"DEBUG : getJob " + name + " " + c.notify}, log.lines("DEBUG : getJob "));
        const Strings ended = props(job);
        for (int read = 0; read < 3; ++read) {
            const api::InstanceRef answer = array->findInstance(name, api::PropertySet());
            ASSERT_TRUE(answer);
            EXPECT_EQ(joined(ended), joined(props(answer))) << read;
        }
        EXPECT_EQ(joined(ended), joined(props(job)));
        EXPECT_EQ(Strings{}, log.lines("DEBUG : getJob "));
        EXPECT_TRUE(array->GetInstanceRefFromInstIDMap(name));
    }
}

// An ended job leaves the array its TimeBeforeRemoval after its end, as
// its DeleteOnCompletion says, read or not: with persistence on the cache
// file no longer holds it, neither reads nor listings nor the next run
// find it, and no placeholder stands in for it though its volumes remain.
TEST(JobRuns, AJobGoesItsTimeBeforeRemovalAfterItsEnd)
{
    for (const char* persist : {"no", "yes"}) {
        SCOPED_TRACE(persist);
        jobstest::TempDir dir;
        const Settings settings{{"persist_to_disk", persist}, {"job_time_before_removal_sec", "1"}};
        std::string name;
        {
            xr::Load load;
            JobsArray array(settings, "jobs_prg.xml", &dir);
            api::InstanceRef job = array.runJob(CORV_SERVICE, "VantorRefreshSystem");
            name = job->instanceName();
            array->AddInstanceRefToJobVolRefMap(load, name + "dev=1",
                                                "root/vantor:Corv_StorageVolume%DeviceID=0A");
            ASSERT_EQ("7", show(job, "JobState"));
            EXPECT_EQ("true", show(job, "DeleteOnCompletion"));
            EXPECT_EQ("00000000000001.000000:000", show(job, "TimeBeforeRemoval"));
            const int64_t ended = job->getProperty("TimeOfLastStateChange").getValue().getDateTime().getTime();
            int64_t gone = 0;
            ASSERT_TRUE(jobends::within(std::chrono::seconds(30), [&] {
                if (array.getInstanceFailure(name) != api::ERROR_FAMILY_NOT_FOUND)
                    return false;
                gone = now();
                return true;
            }));
            EXPECT_LE(ended + 1000000, gone) << "kept its TimeBeforeRemoval";
            EXPECT_FALSE(array->GetInstanceRefFromInstIDMap(name));
            EXPECT_FALSE(array->searchCache(name, nullptr));
            EXPECT_FALSE(array->findInstance(name, api::PropertySet())) << "no placeholder";
            const api::ClassDef& jobClass = *array->findClass("QX_ConcreteJob", true);
            EXPECT_FALSE(array->getInstances(jobClass, api::PropertySet::EMPTY)->hasNext());
        }
        JobsArray again(settings, "jobs_prg.xml", &dir);
        EXPECT_FALSE(again->searchCache(name, nullptr)) << "the next run";
        EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, again.getInstanceFailure(name));
    }
}

// A removed job takes every entry it wrote under its name with it, so
// that no placeholder stands in for it after a restart; an entry of
// another job whose name begins with its name stays.
TEST(JobRuns, ARemovedJobLeavesNoEntryForTheNextRun)
{
    jobstest::TempDir dir;
    const Settings settings{{"persist_to_disk", "yes"}, {"job_time_before_removal_sec", "0"}};
    const std::string volume = "root/vantor:Corv_StorageVolume%DeviceID=0A";
    std::string name;
    std::map<std::string, std::string> others;
    {
        JobsArray array(settings, "jobs_prg.xml", &dir);
        array->Initialize();
        const api::InstanceRef on = array->findInstance(CORV_SERVICE, api::PropertySet());
        ASSERT_TRUE(on);
        {
            // Written by the method that made it, before it ran.
            xr::CallStores change(*array);
            api::InstanceRef job = dynamic_cast<xr::Instance&>(*on).createJob(change, "VantorRefreshSystem");
            name = job->instanceName();
            others = {{name + "1dev=1", volume}, {name + "dev=x", volume}, {name + "+srcs", volume}};
            for (const char* own : {"dev=1", "dev=2", "dev=12", "+src", ""})
                array->AddInstanceRefToJobVolRefMap(change, name + own, volume);
            for (const auto& other : others)
                array->AddInstanceRefToJobVolRefMap(change, other.first, other.second);
            change.commit();
        }
        ASSERT_TRUE(jobends::within(std::chrono::seconds(30),
                                    [&] { return array.getInstanceFailure(name) == api::ERROR_FAMILY_NOT_FOUND; }));
        EXPECT_EQ(others, array->getJobVolRefMapCopy()) << "this run";
    }
    JobsArray again(settings, "jobs_prg.xml", &dir);
    EXPECT_EQ(others, again->getJobVolRefMapCopy()) << "the next run";
    EXPECT_FALSE(again->findInstance(name, api::PropertySet())) << "no placeholder";
    EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, again.getInstanceFailure(name));
}

TEST(JobRuns, AJobNeverIssuedIsNotFound)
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

TEST(JobRuns, APlaceholderStandsInForALostJobWhoseVolumesRemain)
{
    xr::Load load;
    JobsArray array;
    array->Initialize();
    const std::string name = PREFIX + "000000077";
    array->AddInstanceRefToJobVolRefMap(load, name + "dev=1", "root/vantor:Corv_StorageVolume%DeviceID=0A");
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
    api::InstanceRef job = array->findInstance(name, api::PropertySet());
    ASSERT_TRUE(job);
    EXPECT_EQ(Strings{"ERROR : Not found in cache " + name}, log.lines("ERROR : "));
    EXPECT_EQ(name, job->instanceName());
    EXPECT_EQ(joined(sorted({"InstanceID=000000077", "PercentComplete=100", "JobState=7",
                      "Owner=ARRAY+11111111", "StartTime=" + show(job, "StartTime"), "Notify=CreateVolume",
                      "ElementName=NA", "ErrorDescription=", "JobStatus=1", "Name=pool",
                      "OtherRecoveryAction=104857600", "OperationalStatus=[17,2]", "Status=Success",
                      "DeleteOnCompletion=true", std::string("TimeBeforeRemoval=") + KEPT_FIVE_MINUTES})),
              joined(props(job))) << "every property, in name order";
    EXPECT_EQ(Strings{}, array.registered("QX_ConcreteJob")) << "the placeholder is not registered";
}

TEST(JobRuns, TheVolumePlaceholderJob)
{
    xr::Load load;
    JobsArray array;
    const std::string text = "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=0F";
    api::InstanceRef job = array->makeDummyJob(load, text);
    ASSERT_TRUE(job);
    EXPECT_EQ(joined(sorted({"InstanceID=Corv_StorageVolume%DeviceID=0F", "OperationalStatus=[17,2]", "Status=Success",
                      "JobState=7",
                      "Owner=Corv_StorageSystem CORVANTA+11111111", "PercentComplete=100",
                      "StartTime=" + show(job, "StartTime"), "Notify=CreateVolume", "ErrorDescription=",
                      "JobStatus=1", "Name=pool", "OtherRecoveryAction=104857600",
                      "ElementName=dummy", "DeleteOnCompletion=true",
                      std::string("TimeBeforeRemoval=") + KEPT_FIVE_MINUTES})),
              joined(props(job))) << "every property, in name order";
    EXPECT_EQ(job.get(), array->GetInstanceRefFromInstIDMap(job->instanceName()).get());
}

// Every volume creation checks its pool: one that does not fit, in all its
// volumes, ends failed with nothing made or taken.
TEST(JobRuns, AVolumeCreationThatDoesNotFitInItsPoolMakesNothing)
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
        xr::Load load;
        SCOPED_TRACE(std::string(c.size) + " x " + c.count);
        JobsArray array;
        array->Initialize();
        // The pool as a creation registers it, with 1 MiB left.
        const api::InstanceRef made = array.make("Corv_DeviceStoragePool", {{"InstanceID", "CORV000100+POOL1"}});
        made->setProperty("RemainingManagedSpace", api::Value(api::Value::uint64(1048576), api::Type::TYPE_UINT64));
        array->AddInstanceRefToInstIDMap(load, pool, made);
        const Strings volumes = array.registered("_StorageVolume%");
        tirsatest::LogCapture log;
        api::InstanceRef job = array.runJob(
            CORV_SERVICE, "CreateVolume",
            {{"Name", pool}, {"OtherRecoveryAction", c.size}, {"JobStatus", c.count}, {"ElementName", "v"}});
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
        // Later reads find it ended and do nothing more.
        const api::InstanceRef again = array->getJob(job->instanceName(), api::PropertySet());
        ASSERT_TRUE(again);
        EXPECT_EQ("[17,6]", show(again, "OperationalStatus"));
        EXPECT_EQ("10", show(again, "JobState"));
        EXPECT_EQ(volumes, array.registered("_StorageVolume%"));
    }
}

// A job is stored as it ends; the reads after write nothing, so that a
// restart finds it as it ended.
TEST(JobRuns, PersistedJobsReadAsTheyEndedAfterARestart)
{
    jobstest::TempDir dir;
    std::string name;
    Strings ended;
    {
        JobsArray array(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
        api::InstanceRef job = array.runJob(CORV_SERVICE, "VantorRefreshSystem");
        name = job->instanceName();
        for (int read = 0; read < 3; ++read)
            ASSERT_TRUE(array->findInstance(name, api::PropertySet()));
        ASSERT_EQ("7", show(job, "JobState"));
        ended = props(job);
    }
    JobsArray again(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
    tirsatest::LogCapture log;
    api::InstanceRef job = again->findInstance(name, api::PropertySet());
    ASSERT_TRUE(job);
    EXPECT_EQ(joined(ended), joined(props(job)));
    EXPECT_EQ(Strings{}, log.lines("DEBUG : getJob ")) << "its work is not done twice";
}

// A read of a job answers from memory and writes nothing: a completed
// job's reads leave the files as they were, and on a disk that refuses
// every write they answer all the same. The job is read in a run of its
// own, which writes the cache file whole at its end, so that no fold of
// the session's folder changes the files while they are compared.
TEST(JobRuns, AReadOfAnEndedJobWritesNothing)
{
    jobstest::TempDir dir;
    std::string name;
    {
        JobsArray ended(Settings{{"persist_to_disk", "yes"}}, "jobs_prg.xml", &dir);
        name = ended.runJob(CORV_SERVICE, "VantorRefreshSystem")->instanceName();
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

TEST(JobRuns, TheVolumeCounterResumesAfterThePersistedVolumes)
{
    xr::Load load;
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
        array->cacheInstance(load, made, true, 1);
        array->flushCachedInstances(load);
    }
    xr::Session::uniqueID = 7;
    // A job that makes no volume while the counter is read.
    JobsArray again(Settings{{"persist_to_disk", "yes"}, {"corv_vol_create_delay_sec", "30"}}, "jobs_prg.xml", &dir);
    again.createJob(CORV_SERVICE, "CreateVolume");
    EXPECT_EQ(0xABCEu, xr::Session::uniqueID.load());
    EXPECT_EQ(std::string(WWN_PREFIX) + "00000ABCE", xr::Session::getRandWwn());
    EXPECT_TRUE(again->findInstance(volume, api::PropertySet()));
}

}  // namespace
