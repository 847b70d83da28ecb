// A client's reads through the session's lookup: a volume job read while
// it runs and once it ended, its volume found and deleted, names that denote nothing
// answered as not found, and a volume of the model that the session lost
// made again from a placeholder job.
#include <string>

#include <gtest/gtest.h>

#include "VolumeTestSupport.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace {

using namespace volumetest;

// "<PercentComplete> <OperationalStatus> <JobState>" of a read.
std::string progressOf(const api::InstanceRef& job)
{
    return text(job, "PercentComplete") + " " + text(job, "OperationalStatus") + " " + text(job, "JobState");
}

api::ErrorFamily failureOf(const Array& array, const std::string& name)
{
    try {
        array->getInstance(name, api::PropertySet::EMPTY);
    } catch (const api::Exception& e) {
        return e.family();
    }
    return api::ERROR_FAMILY_UNKNOWN;
}

TEST(VolumeLookupTest, ReadsOfAVolumeJobAndOfItsVolume)
{
    Array array(Settings{{"corv_vol_create_delay_sec", "1"}});
    api::InstanceRef job = array.job("Corv", "CreateVolume",
                                     {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1073741824"},
                                      {"ElementName", "client"}});
    const std::string jobName = job->instanceName();
    // Running, a copy each time, until it ends by its clock.
    EXPECT_EQ("0 [2] 4", progressOf(array->getInstance(jobName, api::PropertySet::EMPTY)));
    EXPECT_NE(job.get(), array->getInstance(jobName, api::PropertySet::EMPTY).get());
    ASSERT_TRUE(jobends::ends(*array.session, jobName));
    EXPECT_EQ("100 [17,2] 7", progressOf(array->getInstance(jobName, api::PropertySet::EMPTY)));
    ASSERT_TRUE(array.announced(3));

    const std::string volumeId = array->GetInstanceRefFromJobVolRefMap(jobName + "dev=1");
    const api::InstanceRef volume = array.at(volumeId);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume.get(), array->getInstance(volume->instanceName(), api::PropertySet::EMPTY).get());
    EXPECT_EQ("client", text(volume, "ElementName"));

    api::InstanceRef del = array.job("Corv", "DeleteVolume", {},
                                     [&](xr::CallStores& change, const api::InstanceRef& j) {
        array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "dev=1", volume->instanceName());
    });
    EXPECT_EQ("100 [17,2] 7", progressOf(array->getInstance(del->instanceName(), api::PropertySet::EMPTY)));

    // The deleted volume, a device no volume has and a job never issued:
    // not found each time, and nothing is made for them.
    const std::size_t held = array->getInstIDMapCopy().size();
    const std::string names[] = {
        volume->instanceName(),
        volumeName("Corv", "0FFFFF", CORV_SYSTEM),
        "root/vantor:QX_ConcreteJob%InstanceID=000000001",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(array->findInstance(name, api::PropertySet::EMPTY));
        EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, failureOf(array, name));
    }
    EXPECT_EQ(held, array->getInstIDMapCopy().size());
    // The volume and its view made, the pool charged; the volume deleted,
    // the pool given back, the view deleted.
    EXPECT_EQ((Strings{"TIRSA_InstCreation", "TIRSA_InstCreation", "TIRSA_InstModification", "TIRSA_InstDeletion",
                       "TIRSA_InstModification", "TIRSA_InstDeletion"}),
              [&array] {
                  Strings kinds;
                  for (const std::string& line : array.listener->all())
                      kinds.push_back(line.substr(0, line.find(' ')));
                  return kinds;
              }());
}

TEST(VolumeLookupTest, AVolumeTheSessionMadeButLostIsMadeAgain)
{
    xr::Load load;
    Array array;
    const std::string lost = volumeName("Corv", "0ABCDE", CORV_SYSTEM);
    array->AddInstanceRefToJobVolRefMap(load, lost, "root/vantor:Corv_VolumeView%DeviceID=0ABCDE");
    const api::InstanceRef made = array->findInstance(lost, api::PropertySet::EMPTY);
    ASSERT_TRUE(made);
    EXPECT_EQ("dummy", text(made, "ElementName"));
    EXPECT_EQ("204800", text(made, "ConsumableBlocks"));
    EXPECT_EQ("CORVANTA+11111111", text(made, "SystemName"));
    EXPECT_EQ(made.get(), array.at(made->instanceName()).get()) << "registered under its own name";
    // Its placeholder job is registered as well, complete.
    Strings jobs;
    api::InstanceRef job;
    for (const auto& entry : array->getInstIDMapCopy())
        if (entry.first.find("QX_ConcreteJob") != std::string::npos) {
            jobs.push_back(entry.first);
            job = entry.second;
        }
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ("Corv_StorageVolume%DeviceID=0ABCDE", text(job, "InstanceID"));
    EXPECT_EQ("100 [17,2] 7", progressOf(job));
    EXPECT_EQ("dummy", text(job, "ElementName"));
}

// With persistence on the session's cache file holds every volume it
// makes: a volume its deletion job deleted is not found there either, and
// a restart does not bring it back.
TEST(VolumeLookupTest, WithPersistenceADeletedVolumeIsNotFoundBeforeOrAfterARestart)
{
    bexltest::TempDir dir;
    const Settings persisted = {{"persist_to_disk", "yes"}};
    std::string volumeId;
    {
        Array array(persisted, "volumes_prg.xml", "h71i:deleted", dir.path());
        api::InstanceRef job = array.job("Corv", "CreateVolume",
                                         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"}});
        array->getInstance(job->instanceName(), api::PropertySet::EMPTY);
        volumeId = array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1");
        ASSERT_FALSE(volumeId.empty());
        ASSERT_TRUE(array->searchCache(volumeId, nullptr)) << "made volumes are cached";

        api::InstanceRef del = array.job("Corv", "DeleteVolume", {},
                                         [&](xr::CallStores& change, const api::InstanceRef& j) {
            array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "dev=1", volumeId);
        });
        EXPECT_EQ("100", text(array->getInstance(del->instanceName(), api::PropertySet::EMPTY), "PercentComplete"));
        ASSERT_TRUE(array.announced(6));
        const Strings announced = array.listener->all();
        ASSERT_EQ(6u, announced.size());
        EXPECT_EQ("TIRSA_InstCreation " + volumeId, announced[0]);
        EXPECT_EQ("TIRSA_InstDeletion " + volumeId, announced[3]);
        EXPECT_EQ("TIRSA_InstModification " + CORV_POOL, announced[4]);
        // The view announced at the creation, as the second.
        EXPECT_EQ("TIRSA_InstDeletion " + announced[1].substr(announced[1].find(' ') + 1), announced[5]);
        EXPECT_FALSE(array->searchCache(volumeId, nullptr));
        EXPECT_FALSE(array->findInstance(volumeId, api::PropertySet::EMPTY));
        EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, failureOf(array, volumeId));
    }
    Array again(persisted, "volumes_prg.xml", "h71i:deleted", dir.path());
    EXPECT_FALSE(again->findInstance(volumeId, api::PropertySet::EMPTY));
    EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, failureOf(again, volumeId));
    EXPECT_EQ(Strings{}, again.listener->all());
}

// With persistence on, a volume job completed before a restart reads as
// complete after it: no second volume, nothing announced again, and the
// volume is found by its name.
TEST(VolumeLookupTest, ACompletedJobStaysCompleteAcrossARestart)
{
    bexltest::TempDir dir;
    std::string jobName;
    std::string volumeId;
    {
        Array array(Settings{{"persist_to_disk", "yes"}}, "volumes_prg.xml", "h71a:restart", dir.path());
        api::InstanceRef job = array.job("Corv", "CreateVolume",
                                         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"},
                                          {"ElementName", "kept"}});
        jobName = job->instanceName();
        EXPECT_EQ("100 [17,2] 7", progressOf(array->getInstance(jobName, api::PropertySet::EMPTY)));
        volumeId = array->GetInstanceRefFromJobVolRefMap(jobName + "dev=1");
        ASSERT_FALSE(volumeId.empty());
    }
    Array again(Settings{{"persist_to_disk", "yes"}}, "volumes_prg.xml", "h71a:restart", dir.path());
    const uint64_t counter = xr::Session::uniqueID.load();
    // Stored as it ended.
    EXPECT_EQ("100 [17,2] 7", progressOf(again->getInstance(jobName, api::PropertySet::EMPTY)));
    EXPECT_EQ(Strings{}, again.listener->all());
    EXPECT_EQ(counter, xr::Session::uniqueID.load()) << "no volume made";
    const api::InstanceRef volume = again->getInstance(volumeId, api::PropertySet::EMPTY);
    ASSERT_TRUE(volume);
    EXPECT_EQ("kept", text(volume, "ElementName"));
}

}  // namespace
