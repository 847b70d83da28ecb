// What persistence keeps of the job-to-volume entries across a restart:
// every entry a volume job's completion made, each removal, and the
// volumes and views the entries name, found by their names again.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "VolumeTestSupport.h"

namespace {

using namespace volumetest;

const Settings PERSISTENT{{"persist_to_disk", "yes"}, {"corv_vol_create_delay_sec", "0"}};
const char* const ID = "h71f:persisted";

Strings viewsOf(const Array& array)
{
    Strings views;
    for (const api::InstanceRef& member : array->getStrVecRefMap(CORV_POOL))
        views.push_back(member ? member->instanceName() : "null");
    return views;
}

TEST(VolumePersistence, JobToVolumeEntriesAndTheirInstancesComeBackAfterARestart)
{
    bexltest::TempDir dir;
    std::string jobName, kept, keptView, gone;
    std::map<std::string, std::string> before;
    Strings poolViews;
    {
        Array array(PERSISTENT, "volumes_prg.xml", ID, dir.path());
        api::InstanceRef job = array.job("Corv", "CreateVolume",
                                         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"},
                                          {"ElementName", "kept"}, {"JobStatus", "2"}});
        jobName = job->instanceName();
        ASSERT_EQ("100", text(array.read(job), "PercentComplete"));
        kept = array->GetInstanceRefFromJobVolRefMap(jobName + "dev=1");
        gone = array->GetInstanceRefFromJobVolRefMap(jobName + "dev=2");
        ASSERT_FALSE(kept.empty() || gone.empty() || kept == gone);
        keptView = array->GetInstanceRefFromJobVolRefMap(kept);
        ASSERT_FALSE(keptView.empty());
        // The second volume is deleted by a job of its own before the stop.
        api::InstanceRef del = array.job("Corv", "DeleteVolume");
        array->AddInstanceRefToJobVolRefMap(del->instanceName() + "dev=1", gone);
        ASSERT_EQ("100", text(array.read(del), "PercentComplete"));
        poolViews = viewsOf(array);
        ASSERT_EQ(2u, poolViews.size());
        EXPECT_EQ(keptView, poolViews[1]);
        for (const std::string& key : {jobName + "dev=1", jobName + "dev=2", kept, keptView, gone,
                                       std::string("kept")})
            before[key] = array->GetInstanceRefFromJobVolRefMap(key);
    }
    Array again(PERSISTENT, "volumes_prg.xml", ID, dir.path());
    for (const auto& entry : before)
        EXPECT_EQ(entry.second, again->GetInstanceRefFromJobVolRefMap(entry.first)) << entry.first;
    EXPECT_EQ(kept, again->GetInstanceRefFromJobVolRefMap(keptView));
    EXPECT_EQ("", again->GetInstanceRefFromJobVolRefMap(gone)) << "the deleted volume's view entry stays removed";

    // The named volume and view are registered under their names again.
    const api::InstanceRef volume = again.at(kept);
    ASSERT_TRUE(volume);
    EXPECT_EQ("kept", text(volume, "ElementName"));
    const api::InstanceRef view = again.at(keptView);
    ASSERT_TRUE(view);
    EXPECT_EQ(text(volume, "DeviceID"), text(view, "SVDeviceID"));

    // The pool's list of views, whose key is the pool's instance name, as
    // it was.
    EXPECT_EQ(poolViews, viewsOf(again));
}

TEST(VolumePersistence, WithoutPersistenceNothingIsMirrored)
{
    bexltest::TempDir dir;
    std::string jobName;
    {
        Array array(Settings{{"persist_to_disk", "no"}}, "volumes_prg.xml", ID, dir.path());
        api::InstanceRef job = array.job("Corv", "CreateVolume",
                                         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"}});
        jobName = job->instanceName();
        ASSERT_EQ("100", text(array.read(job), "PercentComplete"));
        ASSERT_FALSE(array->GetInstanceRefFromJobVolRefMap(jobName + "dev=1").empty());
    }
    Array again(PERSISTENT, "volumes_prg.xml", ID, dir.path());
    EXPECT_EQ("", again->GetInstanceRefFromJobVolRefMap(jobName + "dev=1"));
}

}  // namespace
