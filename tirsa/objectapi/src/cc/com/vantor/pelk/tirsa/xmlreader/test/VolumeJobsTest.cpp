// The end of volume and replica jobs: a creation's volumes made at its end
// and only then, deletion with its indications, the replica's target, view
// and synchronization record, readers of a job while it ends, and ends
// whose writes the store refuses.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <regex>
#include <set>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/ind/Raised.h"

#include "CallStores.h"
#include "Outbox.h"
#include "SmallDisk.h"
#include "StagedEnd.h"
#include "support/CacheFilesWait.h"
#include "VolumeTestSupport.h"
#include "support/LogCapture.h"

namespace volumetest {
namespace {

// A one-volume creation by a job that ends at once announces this many:
// the volume's and its view's creation and the pool's modification.
const std::size_t EXPECTED_CREATION_INDICATIONS = 3;

// What a client sees of a job's state.
std::string progress(const api::InstanceRef& job)
{
    return text(job, "PercentComplete") + " " + text(job, "OperationalStatus") + " " + text(job, "JobState");
}

// The listener's first indication, held in its sender's thread until
// released.
class FirstHeld {
public:
    explicit FirstHeld(Listener& listener) : listener(listener)
    {
        listener.onReceive = [this](const api::InstanceRef&) {
            if (!this->armed.exchange(false))
                return;
            announcing.set_value();
            released.wait();
        };
    }
    FirstHeld(const FirstHeld&) = delete;
    FirstHeld& operator=(const FirstHeld&) = delete;
    ~FirstHeld()
    {
        release();
        listener.onReceive = nullptr;
    }
    // Whether it is held within half a minute.
    bool held() { return heard.wait_for(std::chrono::seconds(30)) == std::future_status::ready; }
    void release()
    {
        if (!freed.exchange(true))
            releasing.set_value();
    }

private:
    Listener& listener;
    std::atomic<bool> armed{true};
    std::atomic<bool> freed{false};
    std::promise<void> announcing;
    std::future<void> heard = announcing.get_future();
    std::promise<void> releasing;
    const std::shared_future<void> released = releasing.get_future().share();
};

// A creation runs its time: until its end it has made nothing; at its end
// its volume is made, once, and announced.
TEST(VolumeJobTest, ACreationMakesItsVolumeAtItsEndAndOnlyThen)
{
    for (const char* delay : {"0", "1"}) {
        SCOPED_TRACE(delay);
        Array array(Settings{{"corv_vol_create_delay_sec", delay}});
        const std::string space = text(array.at(CORV_POOL), "RemainingManagedSpace");
        api::InstanceRef job = array.job("Corv", "CreateVolume",
                                         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"},
                                          {"ElementName", "count"}});
        if (std::string(delay) != "0") {
            EXPECT_EQ("0 [2] 4", progress(job));
            EXPECT_EQ("", array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
            EXPECT_EQ(Strings{}, array.listener->all());
            EXPECT_EQ(space, text(array.at(CORV_POOL), "RemainingManagedSpace"));
        }
        const api::InstanceRef read = array.read(job);
        ASSERT_EQ(job.get(), read.get());
        EXPECT_EQ("100 [17,2] 7", progress(read));
        ASSERT_TRUE(array.announced(3));
        const api::InstanceRef volume =
            array.at(array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
        ASSERT_TRUE(volume);
        // Its size in blocks, as the data's volumes carry it.
        EXPECT_EQ((Strings{"ElementName=count", "BlockSize=512", "NumberOfBlocks=2048", "ConsumableBlocks=2048"}),
                  texts(volume, {"ElementName", "BlockSize", "NumberOfBlocks", "ConsumableBlocks"}));
        const Strings announced = array.listener->all();
        ASSERT_EQ(3u, announced.size());
        EXPECT_EQ("TIRSA_InstCreation " + volume->instanceName(), announced[0]);
        EXPECT_EQ(0u, announced[1].rfind("TIRSA_InstCreation root/vantor:Corv_VolumeView%", 0));
        EXPECT_EQ("TIRSA_InstModification " + CORV_POOL, announced[2]);
        EXPECT_EQ("1072693248", text(array.at(CORV_POOL), "RemainingManagedSpace"));
        // Read again: nothing more.
        array.read(job);
        EXPECT_EQ(announced, array.listener->all());
        EXPECT_EQ(1u, array->getStrVecRefMap(CORV_SYSTEM).size());
    }
}

TEST(VolumeJobTest, SeveralVolumesTakeTheirNamesAndJoinTheGroup)
{
    struct Case {
        const char* name;
        Settings job;
        Strings elementNames;  // of the volumes, in order
        const char* jobElementName;  // afterwards
        std::size_t inGroup;
    };
    const Case cases[] = {
        {"three names, a group", {{"JobStatus", "3"}, {"ElementNames", "a|b|c"},
                                  {"MethodName", "CORVANTA000123_SG1"}},
         {"a", "b", "c"}, "c", 3},
        {"two names for three, no group", {{"JobStatus", "3"}, {"ElementNames", "a|b"}},
         {"a", "b", "first"}, "first", 0},
        {"no names, a one-letter group", {{"JobStatus", "2"}, {"MethodName", "C"}},
         {"first", "first"}, "first", 0},
        {"count not decimal", {{"JobStatus", "2 volumes"}, {"ElementNames", "x|y"}}, {"x", "y"}, "y", 0},
    };
    for (const Case& c : cases) {
        Array array;
        Settings props = {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"ElementName", "first"}};
        props.insert(props.end(), c.job.begin(), c.job.end());
        api::InstanceRef job = array.job("Corv", "CreateVolume", props);
        array.read(job);
        Strings names;
        std::vector<api::InstanceRef> made;
        for (std::size_t i = 1; i <= c.elementNames.size() + 1; ++i) {
            const std::string id =
                array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=" + std::to_string(i));
            if (id.empty())
                continue;
            made.push_back(array.at(id));
            names.push_back(text(made.back(), "ElementName"));
        }
        EXPECT_EQ(c.elementNames, names) << c.name;
        EXPECT_EQ(c.jobElementName, text(job, "ElementName")) << c.name;
        // Each volume's creation, its view's, and its pool's change.
        EXPECT_EQ(3 * c.elementNames.size(), array.listener->all().size()) << c.name;
        const xr::Session::InstanceVector members = array->getStrVecRefMap("CORVANTA000123_SG1-volume");
        EXPECT_EQ(c.inGroup, members.size()) << c.name;
        const xr::Session::InstanceVector groups = array->getStrVecRefMap(CORV_SYSTEM + "-groups");
        EXPECT_EQ(c.inGroup == 0 ? 0u : 1u, groups.size()) << c.name;
        if (c.inGroup != 0) {
            EXPECT_EQ(GROUP, groups[0]->instanceName()) << c.name;
            // The newest first.
            EXPECT_EQ(made.back().get(), members.front().get()) << c.name;
        }
    }
}

TEST(VolumeJobTest, AVolumeThatCannotBeMadeEndsTheJobInError)
{
    Array array;
    // A growth of a volume the session does not hold changes nothing.
    const std::string missing = volumeName("Corv", "0FFFF", CORV_SYSTEM);
    tirsatest::LogCapture log;
    api::InstanceRef job = array.job("Corv", "CreateVolume",
                                     {{"Name", missing}, {"OtherRecoveryAction", "1024"}, {"JobStatus", "2"}});
    array.read(job);
    // The volume as a client names it, never its record's encoding.
    const std::string shown = "Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"0FFFF\","
                              "SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"CORVANTA000123\"";
    EXPECT_EQ((Strings{"OperationalStatus=[17,6]", "JobState=10", "Status=Error", "PercentComplete=100",
                       "ErrorDescription=No volume " + shown + " to resize"}),
              texts(job, {"OperationalStatus", "JobState", "Status", "PercentComplete", "ErrorDescription"}));
    EXPECT_EQ((Strings{"ERROR : resize " + job->instanceName() + " : No volume " + shown + " to resize"}),
              log.lines("ERROR : "));
    EXPECT_EQ(Strings(), array.listener->all());
    // The job lock is free again: another job completes.
    api::InstanceRef next = array.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1"}});
    EXPECT_EQ("100 [17,2] 7", progress(array.read(next)));
}

// A creation job that names a volume grows it: its blocks and its pool's
// figures change together, or where the pool cannot give the difference
// the job ends failed and nothing changes.
TEST(VolumeJobTest, AGrowthChargesThePoolOrFailsWithNothingChanged)
{
    struct Case {
        const char* name;
        const char* pool;       // made from, with 1 GiB (C0001) or 50 MiB (TP0002) left
        const char* size;       // asked for
        const char* job;        // "<JobState> <OperationalStatus> <ErrorDescription>"
        const char* blocks;     // of the volume afterwards
        uint64_t taken;         // from the pool by the growth
    };
    const Case cases[] = {
        {"twice the size", "C0001", "2097152", "7 [17,2] ", "4096", 1048576},
        {"a size between blocks", "C0001", "1048577", "7 [17,2] ", "2049", 512},
        {"the same size", "C0001", "1048576", "7 [17,2] ", "2048", 0},
        {"more than the pool has", "TP0002", "104857600", "10 [17,6] No space left in pool ", "2048", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array array;
        const std::string poolName = std::string(c.pool) == "C0001" ? CORV_POOL : THIN_POOL;
        api::InstanceRef create = array.job("Corv", "CreateVolume",
                                            {{"Name", poolName}, {"OtherRecoveryAction", "1048576"},
                                             {"ElementName", "grows"}});
        array.read(create);
        const api::InstanceRef volume =
            array.at(array->GetInstanceRefFromJobVolRefMap(create->instanceName() + "dev=1"));
        ASSERT_TRUE(volume);
        const api::InstanceRef pool = array.at(poolName);
        const uint64_t left = std::stoull(text(pool, "RemainingManagedSpace"));
        array.listener->clear();

        api::InstanceRef grow = array.job("Corv", "CreateVolume",
                                          {{"Name", volume->instanceName()}, {"OtherRecoveryAction", c.size},
                                           {"ElementName", "0000000001"}});
        const api::InstanceRef read = array.read(grow);
        const std::string failed = std::string(c.job).find("No space") != std::string::npos
                                       ? THIN_POOL_SHOWN
                                       : std::string();
        EXPECT_EQ(c.job + failed, text(read, "JobState") + " " + text(read, "OperationalStatus") + " " +
                                      text(read, "ErrorDescription"));
        EXPECT_EQ(c.blocks, text(volume, "ConsumableBlocks"));
        EXPECT_EQ(c.blocks, text(volume, "NumberOfBlocks"));
        EXPECT_EQ("grows", text(volume, "ElementName")) << "a growth keeps the name";
        EXPECT_EQ(std::to_string(left - c.taken), text(pool, "RemainingManagedSpace"));
        const Strings announced = c.taken == 0 ? Strings{}
                                               : Strings{"TIRSA_InstModification " + poolName,
                                                         "TIRSA_InstModification " + volume->instanceName()};
        EXPECT_EQ(announced, array.listener->all());
        // The volume is the job's, as a client asks the job for it.
        EXPECT_EQ(volume->instanceName(), array->GetInstanceRefFromJobVolRefMap(grow->instanceName() + "dev=1"));
        EXPECT_EQ(1u, array->getStrVecRefMap(CORV_SYSTEM).size()) << "no volume made";
    }
}

TEST(VolumeJobTest, FailOnDemandMarkerShowsInTheStatusOfTheFailedVolume)
{
    Array array;
    const std::string missing = volumeName("Corv", "0FFFE", CORV_SYSTEM);
    api::InstanceRef job = array.job("Corv", "CreateVolume",
                                     {{"Name", missing}, {"OtherRecoveryAction", "1"},
                                      {"ErrorDescription", "failOnDemand"}});
    array.read(job);
    EXPECT_EQ((Strings{"OperationalStatus=[17,6]", "JobState=10", "Status=Error"}),
              texts(job, {"OperationalStatus", "JobState", "Status"}));
}

TEST(VolumeJobTest, DeletionAnnouncesEachVolumeOnceAndForgetsIt)
{
    Array array;
    const std::string before = text(array.at(CORV_POOL), "RemainingManagedSpace");
    api::InstanceRef create = array.job("Corv", "CreateVolume",
                                        {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"JobStatus", "2"},
                                         {"ElementNames", "d1|d2"}, {"MethodName", "CORVANTA000123_SG1"}});
    array.read(create);
    const api::InstanceRef first =
        array.at(array->GetInstanceRefFromJobVolRefMap(create->instanceName() + "dev=1"));
    const api::InstanceRef second =
        array.at(array->GetInstanceRefFromJobVolRefMap(create->instanceName() + "dev=2"));
    ASSERT_TRUE(first && second);
    const std::string view = array->GetInstanceRefFromJobVolRefMap(first->instanceName());
    ASSERT_FALSE(view.empty());
    array.listener->clear();

    // Two volumes asked for, only the first named: one is deleted.
    tirsatest::LogCapture log;
    api::InstanceRef del = array.job("Corv", "DeleteVolume", {{"JobStatus", "2"}},
                                     [&](xr::CallStores& change, const api::InstanceRef& j) {
        array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "dev=1", first->instanceName());
    });
    EXPECT_EQ("100 [17,2] 7", progress(array.read(del)));
    // The view that was announced with the volume goes with it, announced.
    const Strings announced = {"TIRSA_InstDeletion " + first->instanceName(), "TIRSA_InstModification " + CORV_POOL,
                               "TIRSA_InstDeletion " + view};
    EXPECT_EQ(announced, array.listener->all());
    EXPECT_FALSE(array.at(first->instanceName()));
    EXPECT_EQ("", array->GetInstanceRefFromJobVolRefMap(first->instanceName()));
    EXPECT_EQ(Strings{"DEBUG : remove V3 volume from group CORVANTA000123_SG1 " + text(first, "DeviceID")},
              log.lines("DEBUG : remove"));
    const xr::Session::InstanceVector members = array->getStrVecRefMap("CORVANTA000123_SG1-volume");
    ASSERT_EQ(1u, members.size());
    EXPECT_EQ(second.get(), members[0].get());
    const xr::Session::InstanceVector system = array->getStrVecRefMap(CORV_SYSTEM);
    ASSERT_EQ(1u, system.size());
    EXPECT_EQ(second.get(), system[0].get());
    // Its view went with it, out of its pool's list too; the pool has the
    // deleted volume's two blocks back.
    EXPECT_FALSE(array.at(view));
    EXPECT_EQ("", array->GetInstanceRefFromJobVolRefMap(view));
    for (const api::InstanceRef& listed : array->getStrVecRefMap(CORV_POOL))
        EXPECT_NE(view, listed->instanceName());
    EXPECT_EQ(std::to_string(std::stoull(before) - 1024), text(array.at(CORV_POOL), "RemainingManagedSpace"));

    // Read again: complete, nothing more sent.
    array.read(del);
    EXPECT_EQ(announced, array.listener->all());
}

// Readers of a job while it ends by its clock: each answer is the job
// wholly before its end or wholly after it; its volumes are made and
// announced once.
TEST(VolumeJobTest, ReadsOfAJobWhileItEndsAnswerItWhollyBeforeOrAfter)
{
    Array array(Settings{{"corv_vol_create_delay_sec", "1"}});
    const uint64_t before = xr::Session::uniqueID.load();
    api::InstanceRef job = array.job("Corv", "CreateVolume",
                                     {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"JobStatus", "6"},
                                      {"ElementNames", "first1|first2|first3|first4|first5|first6"}});
    const std::string name = job->instanceName();
    std::vector<std::thread> threads;
    // A running job's state, or an ended one's: nothing between.
    const auto whole = [](const api::InstanceRef& answer) {
        const std::string state = text(answer, "JobState");
        if (state == "4")
            return text(answer, "OperationalStatus") == "[2]" && text(answer, "PercentComplete") != "100";
        return state == "7" && progress(answer) == "100 [17,2] 7" && text(answer, "ElementName") == "first6";
    };
    std::vector<Strings> broken(4);
    std::vector<int> ended(4, 0);
    for (std::size_t r = 0; r < broken.size(); ++r)
        threads.emplace_back([&, r] {
            for (;;) {
                const api::InstanceRef answer = array->findInstance(name, api::PropertySet::EMPTY);
                if (!answer || !whole(answer))
                    broken[r].push_back(answer ? progress(answer) + " " + text(answer, "ElementName") : "null");
                if (!answer || text(answer, "JobState") != "4") {
                    ended[r] = answer ? 1 : 0;
                    return;
                }
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(std::vector<Strings>(4), broken);
    EXPECT_EQ(std::vector<int>(4, 1), ended);
    EXPECT_EQ(before + 6, xr::Session::uniqueID.load());
    // Announced once the end is stored, with no reader held back meanwhile.
    EXPECT_TRUE(array.announced(18));
    EXPECT_EQ(18u, array.listener->all().size());
    EXPECT_EQ(6u, array->getStrVecRefMap(CORV_SYSTEM).size());
    EXPECT_EQ("100 [17,2] 7", progress(job));
}

// A job's end lets go of the session's locks before it announces what it
// made: while a large end is being announced, to a listener that holds its
// first announcement, another client's creation of one volume and a read
// of another job, ended before, go at once. Each runs on a thread of its
// own, bounded, so that one held back fails the test instead of hanging it.
TEST(VolumeJobTest, NothingWaitsForAnEndsAnnouncements)
{
    Array array;
    const api::InstanceRef ended = array.job("Corv", "CreateVolume",
                                             {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"ElementName", "before"}});
    ASSERT_EQ("100 [17,2] 7", progress(array.read(ended)));
    FirstHeld end(*array.listener);
    std::thread large([&] {
        array.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"JobStatus", "40"}});
    });
    if (!end.held()) {
        end.release();
        large.join();
        FAIL() << "the end announced nothing";
    }
    std::future<std::string> other = std::async(std::launch::async, [&] {
        const api::InstanceRef one = array.job("Corv", "CreateVolume",
                                               {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"ElementName", "meanwhile"}});
        return progress(one) + " " + text(array.at(array->GetInstanceRefFromJobVolRefMap(one->instanceName() + "dev=1")), "ElementName");
    });
    std::future<std::string> read = std::async(std::launch::async, [&] {
        return progress(array->getInstance(ended->instanceName(), api::PropertySet::EMPTY));
    });
    const bool created = other.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    const bool answered = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    end.release();
    large.join();
    EXPECT_TRUE(created) << "another client's creation waited for the end's announcements";
    EXPECT_TRUE(answered) << "a read of an ended job waited for them";
    EXPECT_EQ("100 [17,2] 7 meanwhile", other.get());
    EXPECT_EQ("100 [17,2] 7", read.get());
}

// With persistence on, what a job made before a restart is found after it:
// the job's entries, the volume and its view, and the job ended; a new
// volume takes a new number.
TEST(VolumeJobTest, AfterARestartTheJobsVolumesAreKnownAndNotMadeAgain)
{
    bexltest::TempDir files;
    const Settings persisted = {{"persist_to_disk", "yes"}};
    std::string jobName, volume, view, device, wwn;
    Strings entries;
    const auto entriesOf = [&](Array& array) {
        return Strings{array->GetInstanceRefFromJobVolRefMap(jobName + "dev=1"),
                       array->GetInstanceRefFromJobVolRefMap(volume),
                       array->GetInstanceRefFromJobVolRefMap(view),
                       array->GetInstanceRefFromJobVolRefMap("dropped")};
    };
    {
        xr::Load load;
        Array before(persisted, "volumes_prg.xml", "h71b:restart", files.path());
        api::InstanceRef job = before.job("Corv", "CreateVolume",
                                          {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"},
                                           {"ElementName", "kept"}});
        jobName = job->instanceName();
        EXPECT_EQ("100 [17,2] 7", progress(before.read(job)));
        volume = before->GetInstanceRefFromJobVolRefMap(jobName + "dev=1");
        ASSERT_FALSE(volume.empty());
        view = before->GetInstanceRefFromJobVolRefMap(volume);
        ASSERT_FALSE(view.empty());
        device = text(before.at(volume), "DeviceID");
        wwn = text(before.at(volume), "VantorWWN");
        before->AddInstanceRefToJobVolRefMap(load, "dropped", "soon gone");
        before->AddInstanceRefToJobVolRefMap(load, "dropped", "");
        entries = entriesOf(before);
        EXPECT_EQ((Strings{volume, view, volume, ""}), entries);
    }
    // A new process: the counter starts again.
    xr::Session::uniqueID = 1;
    Array after(persisted, "volumes_prg.xml", "h71b:restart", files.path());
    EXPECT_EQ(entries, entriesOf(after));

    // The pool's views, kept under the pool's name.
    const xr::Session::InstanceVector views = after->getStrVecRefMap(CORV_POOL);
    ASSERT_EQ(1u, views.size());
    EXPECT_EQ(view, views[0]->instanceName());

    // Stored as it ended.
    const api::InstanceRef job = after->getJob(jobName, api::PropertySet::EMPTY);
    ASSERT_TRUE(job);
    EXPECT_EQ("100 [17,2] 7", progress(job));
    EXPECT_EQ(Strings(), after.listener->all());
    const api::InstanceRef known = after.at(volume);
    ASSERT_TRUE(known);
    EXPECT_EQ((Strings{"DeviceID=" + device, "VantorWWN=" + wwn, "ElementName=kept"}),
              texts(known, {"DeviceID", "VantorWWN", "ElementName"}));

    api::InstanceRef next = after.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}});
    after.read(next);
    const api::InstanceRef fresh = after.at(after->GetInstanceRefFromJobVolRefMap(next->instanceName() + "dev=1"));
    ASSERT_TRUE(fresh);
    EXPECT_NE(device, text(fresh, "DeviceID"));
    EXPECT_NE(wwn, text(fresh, "VantorWWN"));
}

// The indications the array's files hold not handed on.
std::size_t pending(Array& array)
{
    std::size_t count = 0;
    for (const auto& group : array->pendingAnnouncements())
        count += group.second.size();
    return count;
}

// What a change announced and no one took (a stop, a crash, a server that
// took none) is kept with the change: the next start raises it again, each
// indication under the identifier it was first raised with, and once
// taken it is not raised again.
TEST(VolumeJobTest, WhatNoOneTookIsRaisedAgainAtTheNextStartUnderItsIdentifiers)
{
    bexltest::TempDir files;
    const Settings persisted = {{"persist_to_disk", "yes"}};
    Strings raised;
    {
        Array before(persisted, "volumes_prg.xml", "h71b:outbox", files.path());
        before.listener->refusing = true;
        const api::InstanceRef job =
            before.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}});
        before.read(job);
        ASSERT_TRUE(before.announced(EXPECTED_CREATION_INDICATIONS));
        ASSERT_TRUE(jobends::within(std::chrono::seconds(30),
                                    [&] { return pending(before) == EXPECTED_CREATION_INDICATIONS; }));
        raised = before.listener->identified();
    }
    ASSERT_EQ(EXPECTED_CREATION_INDICATIONS, raised.size());
    {
        Array after(persisted, "volumes_prg.xml", "h71b:outbox", files.path());
        after->resumeIndications();
        ASSERT_TRUE(after.announced(raised.size()));
        EXPECT_EQ(raised, after.listener->identified());
        EXPECT_TRUE(jobends::within(std::chrono::seconds(30), [&] { return pending(after) == 0; }));
    }
    Array again(persisted, "volumes_prg.xml", "h71b:outbox", files.path());
    EXPECT_EQ(0u, pending(again));
    again->resumeIndications();
    const api::InstanceRef next =
        again.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}});
    again.read(next);
    // Nothing of the first run comes again, and a new one takes new identifiers.
    ASSERT_TRUE(again.announced(EXPECTED_CREATION_INDICATIONS));
    const Strings heard = again.listener->identified();
    for (const std::string& one : heard)
        EXPECT_EQ(raised.end(), std::find(raised.begin(), raised.end(), one)) << one << " raised twice";
}

// What the outbox still holds as the session's instances go (a host's
// stop after its server was killed) is not marked handed on: it reaches
// no one then, and the next start raises it, what was on its way as a
// repeat under its first identifiers. The release ends the outbox's
// thread: it returns once the hand-on under way is over, and begins none
// of what waits behind it.
TEST(VolumeJobTest, WhatIsLeftToHandOnAsTheInstancesGoIsRaisedAtTheNextStart)
{
    bexltest::TempDir files;
    const Settings persisted = {{"persist_to_disk", "yes"}};
    const Settings pool = {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}};
    Strings heard;
    {
        Array before(persisted, "volumes_prg.xml", "h71b:left", files.path());
        FirstHeld end(*before.listener);
        before.read(before.job("Corv", "CreateVolume", pool));
        ASSERT_TRUE(end.held());
        before.read(before.job("Corv", "CreateVolume", pool));
        std::future<void> released = std::async(std::launch::async, [&] { before->releaseInstances(); });
        EXPECT_EQ(std::future_status::timeout, released.wait_for(std::chrono::milliseconds(200)))
            << "the release left the outbox's thread handing on";
        end.release();
        released.get();
        ASSERT_TRUE(before.announced(EXPECTED_CREATION_INDICATIONS));
        // Until the outbox has done with all it would hand on.
        before->stopBackgroundWork();
        heard = before.listener->identified();
    }
    ASSERT_EQ(EXPECTED_CREATION_INDICATIONS, heard.size());
    Array after(persisted, "volumes_prg.xml", "h71b:left", files.path());
    EXPECT_EQ(2 * EXPECTED_CREATION_INDICATIONS, pending(after));
    after->resumeIndications();
    ASSERT_TRUE(after.announced(2 * EXPECTED_CREATION_INDICATIONS));
    const Strings again = after.listener->identified();
    ASSERT_EQ(2 * EXPECTED_CREATION_INDICATIONS, again.size());
    EXPECT_EQ(heard, Strings(again.begin(), again.begin() + EXPECTED_CREATION_INDICATIONS));
    EXPECT_TRUE(jobends::within(std::chrono::seconds(30), [&] { return pending(after) == 0; }));
}

// A stop of the background work returns once the job's step that runs has
// ended, what it announces handed on; the release of the instances waits
// for the change open on another thread. Each is asked while the other
// side is held, and must still wait after a while.
TEST(VolumeJobTest, AStopWaitsForTheStepRunningAndAReleaseForTheChangeOpen)
{
    const auto stillWaits = [](std::future<void>& done) {
        return done.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
    };
    {
        Array array(Settings{{"corv_vol_create_delay_sec", "1"}});
        FirstHeld end(*array.listener);
        array.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}});
        ASSERT_TRUE(end.held());
        std::future<void> stopped = std::async(std::launch::async, [&] { array->stopBackgroundWork(); });
        EXPECT_TRUE(stillWaits(stopped)) << "the stop returned while the job's end was announced";
        end.release();
        stopped.get();
        EXPECT_EQ(EXPECTED_CREATION_INDICATIONS, array.listener->all().size());
    }
    Array array;
    std::promise<void> entered;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::future<void> changed = std::async(std::launch::async, [&] {
        array.record("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}},
                     [&](xr::CallStores&, const api::InstanceRef&) {
                         entered.set_value();
                         released.wait();
                     });
    });
    entered.get_future().wait();
    std::future<void> emptied = std::async(std::launch::async, [&] { array->releaseInstances(); });
    EXPECT_TRUE(stillWaits(emptied)) << "the instances went while a change was open";
    release.set_value();
    changed.get();
    emptied.get();
    EXPECT_TRUE(array->getInstIDMapCopy().empty());
}

// What the one-volume creations of the jobs announce, in the order of the
// jobs: per job its volume's and its view's creation and the pool's change.
Strings creationsOf(Array& array, const std::vector<api::InstanceRef>& jobs)
{
    Strings out;
    for (const api::InstanceRef& job : jobs) {
        const std::string volume = array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1");
        const api::InstanceRef view = array.at(array->GetInstanceRefFromJobVolRefMap(volume));
        EXPECT_TRUE(view) << volume;
        if (!view)
            continue;
        out.insert(out.end(), {"TIRSA_InstCreation " + array.at(volume)->instanceName(),
                               "TIRSA_InstCreation " + view->instanceName(), "TIRSA_InstModification " + CORV_POOL});
    }
    return out;
}

// What a change stores to announce goes on without it: a job's end held
// by its listener holds back neither its method's caller nor the next
// job's end, and a stop returns once everything stored is handed on, in
// the order stored.
TEST(VolumeJobTest, AnEndGoesOnBeforeItsListenerTakesItsAnnouncementsAndAStopHandsThemAllOn)
{
    bexltest::TempDir files;
    Array array({{"persist_to_disk", "yes"}}, "volumes_prg.xml", "h71b:handon", files.path());
    FirstHeld end(*array.listener);
    std::vector<api::InstanceRef> jobs;
    std::future<void> made = std::async(std::launch::async, [&] {
        for (const char* name : {"first", "second"})
            jobs.push_back(array.read(array.job(
                "Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"ElementName", name}})));
    });
    if (!end.held()) {
        end.release();
        made.wait();
        FAIL() << "the first end announced nothing";
    }
    const bool answered = made.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    end.release();
    made.get();
    EXPECT_TRUE(answered) << "the second job waited for the first end's listener";
    array->stopBackgroundWork();
    EXPECT_EQ(creationsOf(array, jobs), array.listener->all());
}

// The process's log at DEBUG, kept in memory, with a wait for a line that
// holds a text: the moment a thread writes it.
class LogWatch {
public:
    LogWatch() : out(&lines)
    {
        namespace bl = com::vantor::pelk::bexl::log;
        bl::default_write_instance().setStream(out);
        bl::default_write_instance().setOutputMask(bl::Mask_SEVERITY);
        bl::default_write_instance().setSeverity(bl::Severity_DEBUG);
    }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;
    ~LogWatch()
    {
        namespace bl = com::vantor::pelk::bexl::log;
        bl::default_write_instance().setSeverity(bl::Severity_NOTICE);
        bl::default_write_instance().setStream("STDERR");
    }
    // The lines written up to the first that holds the text, once one is
    // written (within half a minute); empty if none is.
    std::vector<std::string> upTo(const std::string& text) { return lines.upTo(text); }

private:
    class Lines : public std::streambuf {
    public:
        std::vector<std::string> upTo(const std::string& text)
        {
            std::unique_lock<std::mutex> hold(lock);
            watched = text;
            const auto found = [&] {
                for (std::size_t i = 0; i < done.size(); ++i)
                    if (done[i].find(text) != std::string::npos)
                        return i + 1;
                return std::size_t(0);
            };
            std::size_t at = 0;
            wrote.wait_for(hold, std::chrono::seconds(30), [&] { return (at = found()) != 0; });
            return at == 0 ? std::vector<std::string>() : std::vector<std::string>(done.begin(), done.begin() + at);
        }

    protected:
        int_type overflow(int_type c) override
        {
            if (c != traits_type::eof()) {
                const char one = traits_type::to_char_type(c);
                xsputn(&one, 1);
            }
            return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            bool ended = false;
            {
                const std::lock_guard<std::mutex> hold(lock);
                for (std::streamsize i = 0; i < n; ++i) {
                    if (s[i] != '\n') {
                        partial += s[i];
                        continue;
                    }
                    done.push_back(std::move(partial));
                    partial.clear();
                    ended = true;
                }
            }
            if (ended)
                wrote.notify_all();
            return n;
        }

    private:
        std::mutex lock;
        std::condition_variable wrote;
        std::string watched;
        std::string partial;
        std::vector<std::string> done;
    };
    Lines lines;
    std::ostream out;
};

// A creation's end makes its volumes before its change opens: with the
// session's change lock held by another change, the end has made all of
// them by the time it waits for the lock, and puts them in place once it
// has it. A write of the job meanwhile has it make them again, from the
// job as it reads then.
TEST(VolumeJobTest, AnEndMakesItsVolumesBeforeItsChangeOpensAndAgainAfterAWriteOfItsJob)
{
    Array array;
    const int count = 20;
    const api::InstanceRef job =
        array.record("Corv", "CreateVolume",
                     {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"ElementName", "early"},
                      {"JobStatus", std::to_string(count)}});
    LogWatch log;
    std::unique_ptr<xr::CallStores> other(new xr::CallStores(*array.session));
    std::future<bool> ended = std::async(std::launch::async, [&] { return array->endJob(job); });
    const std::vector<std::string> before = log.upTo(" waits for the one open");
    std::size_t made = 0;
    for (const std::string& line : before)
        made += line.find("makeAVolume  ") != std::string::npos ? 1 : 0;
    EXPECT_FALSE(before.empty()) << "the end did not wait for the other change";
    EXPECT_EQ(std::size_t(count), made) << "volumes made before the end's change opened";
    Array::set(*other, job, "ElementName", "renamed");
    other->commit();
    other.reset();
    ASSERT_TRUE(ended.get());
    Strings names, expected;
    std::set<std::string> volumes;
    for (int i = 1; i <= count; ++i) {
        const std::string volume =
            array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=" + std::to_string(i));
        const api::InstanceRef made = array.at(volume);
        ASSERT_TRUE(made) << i;
        volumes.insert(volume);
        names.push_back(text(made, "ElementName"));
        const api::InstanceRef view = array.at(array->GetInstanceRefFromJobVolRefMap(volume));
        ASSERT_TRUE(view) << i;
        EXPECT_EQ("renamed", text(view, "SVElementName")) << i;
        expected.insert(expected.end(), {"TIRSA_InstCreation " + made->instanceName(),
                                         "TIRSA_InstCreation " + view->instanceName(),
                                         "TIRSA_InstModification " + CORV_POOL});
    }
    EXPECT_EQ(Strings(count, "renamed"), names);
    EXPECT_EQ(std::size_t(count), volumes.size());
    EXPECT_EQ("100 [17,2] 7", progress(array.read(job)));
    ASSERT_TRUE(array.announced(expected.size()));
    EXPECT_EQ(expected, array.listener->all());
}

// The names of the volumes of the job's entries, and of their views.
struct JobVolumes {
    Strings volumes;
    Strings views;
};
JobVolumes volumesOf(xr::Session& session, const std::string& job, int count)
{
    JobVolumes of;
    for (int i = 1; i <= count; ++i) {
        of.volumes.push_back(session.GetInstanceRefFromJobVolRefMap(job + "dev=" + std::to_string(i)));
        of.views.push_back(of.volumes.back().empty() ? std::string()
                                                     : session.GetInstanceRefFromJobVolRefMap(of.volumes.back()));
    }
    return of;
}

// What the lists, maps and cache of the array name, in order.
Strings namesIn(xr::Session& session, const std::string& list)
{
    Strings names;
    for (const api::InstanceRef& member : session.getStrVecRefMap(list))
        names.push_back(member->instanceName());
    return names;
}

// The array's state (Array::state) but for the jobs' registrations, which a
// later start makes as the jobs are read.
std::string withoutJobs(const std::string& state)
{
    std::istringstream lines(state);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, 3, "id ") != 0 || line.find(":QX_ConcreteJob%") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// A creation's end of more volumes than a piece holds is put in place a
// piece at a time, each under a hold of the change lock of its own: another
// caller's creation runs and ends between two pieces, and what every reader
// meets then (the maps, lists, job entries and cache records, what the
// listener heard) holds none of the large end's volumes and views, nor
// after the last piece; the end's change then makes all of them seen at
// once, announced in order (each volume, its view and the pool as the end
// leaves it), the other creation's work beside them, and a restart reads
// the same. Files copied before the commit, as a kill leaves them, read
// without any of it, and the job ends failed there.
TEST(VolumeJobTest, ALargeEndPutInPlaceInPiecesIsSeenByNoReaderUntilItsCommitThenWhole)
{
    bexltest::TempDir files;
    bexltest::TempDir killed;
    const Settings persisted = {{"persist_to_disk", "yes"}};
    const int count = 2 * static_cast<int>(xr::StagedEnd::PIECE) + 7;
    std::string jobName;
    JobVolumes made;
    Strings systemList;
    Strings poolList;
    std::string state;
    {
        Array array(persisted, "volumes_prg.xml", "h71b:staged", files.path());
        const api::InstanceRef job =
            array.record("Corv", "CreateVolume",
                         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"ElementName", "many"},
                          {"JobStatus", std::to_string(count)}});
        jobName = job->instanceName();
        const api::InstanceRef pool = array.at(CORV_POOL);
        ASSERT_TRUE(pool);
        const std::unique_ptr<xr::Session::MadeBeforehand> beforehand = array->makeBeforehand(job);
        ASSERT_TRUE(beforehand);
        ASSERT_TRUE(xr::StagedEnd::suits(*array.session, job, *beforehand));
        Strings ours;
        for (const auto& volume : beforehand->volumes)
            ours.push_back(volume.second->instanceName());
        for (const auto& view : beforehand->views)
            ours.push_back(view.second->instanceName());
        // None of the end's instances named anywhere a reader looks.
        const auto nothingOfOurs = [&](const char* when) {
            const std::string now = array.state() + "\n" + [&] {
                std::string lists;
                for (const std::string& member : namesIn(*array.session, CORV_SYSTEM))
                    lists += member + "\n";
                for (const std::string& member : namesIn(*array.session, CORV_POOL))
                    lists += member + "\n";
                return lists;
            }();
            for (const std::string& name : ours)
                ASSERT_EQ(std::string::npos, now.find(name)) << when << ": " << name;
            for (int i = 1; i <= count; ++i)
                ASSERT_EQ("", array->GetInstanceRefFromJobVolRefMap(jobName + "dev=" + std::to_string(i))) << when;
        };
        xr::StagedEnd end(*array.session, job, *beforehand);
        std::string why;
        ASSERT_TRUE(end.stagePiece(why)) << why;
        ASSERT_FALSE(end.staged());
        // Another caller's creation, whole, between two pieces.
        const api::InstanceRef other = array.read(array.job(
            "Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"ElementName", "other"}}));
        EXPECT_EQ("100 [17,2] 7", progress(other));
        const std::string otherVolume = array->GetInstanceRefFromJobVolRefMap(other->instanceName() + "dev=1");
        ASSERT_TRUE(array.at(otherVolume));
        ASSERT_TRUE(array.announced(EXPECTED_CREATION_INDICATIONS));
        EXPECT_EQ(EXPECTED_CREATION_INDICATIONS, array.listener->all().size());
        nothingOfOurs("between the pieces");
        while (!end.staged())
            ASSERT_TRUE(end.stagePiece(why)) << why;
        nothingOfOurs("after the last piece");
        Strings expected = array.listener->all();
        ASSERT_EQ(EXPECTED_CREATION_INDICATIONS, expected.size()) << "heard before the commit";
        EXPECT_EQ("4", text(array->getJob(jobName, api::PropertySet::EMPTY), "JobState")) << "still running";
        // As a kill before the commit leaves them.
        {
            const api::base::AnyClassDefSession::StateLock held(array.session);
            for (const auto& entry : std::filesystem::directory_iterator(files.path()))
                std::filesystem::copy_file(entry.path(), killed.path() + "/" + entry.path().filename().string());
        }
        {
            xr::CallStores change(*array.session);
            ASSERT_TRUE(end.stillFits());
            change.drafts()->adopt(*beforehand->drafts);
            api::InstanceRef ending = job;
            array->completeJob(change, ending, beforehand.get(), &end);
            change.commit();
            end.settled();
        }
        EXPECT_EQ("100 [17,2] 7", progress(array.read(job)));
        made = volumesOf(*array.session, jobName, count);
        const std::string poolLeft = text(array.at(CORV_POOL), "RemainingManagedSpace");
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(array.at(made.volumes[static_cast<size_t>(i)])) << i;
            ASSERT_TRUE(array.at(made.views[static_cast<size_t>(i)])) << i;
            expected.insert(expected.end(), {"TIRSA_InstCreation " + made.volumes[static_cast<size_t>(i)],
                                             "TIRSA_InstCreation " + made.views[static_cast<size_t>(i)],
                                             "TIRSA_InstModification " + CORV_POOL});
        }
        ASSERT_TRUE(array.announced(expected.size()));
        EXPECT_EQ(expected, array.listener->all());
        // The pool as the end left it, in each of its modifications.
        const std::vector<api::InstanceRef> heard = array.listener->sources;
        for (std::size_t i = EXPECTED_CREATION_INDICATIONS + 2; i < heard.size(); i += 3)
            ASSERT_EQ(poolLeft, text(heard[i], "RemainingManagedSpace")) << i;
        systemList = namesIn(*array.session, CORV_SYSTEM);
        poolList = namesIn(*array.session, CORV_POOL);
        for (int i = 0; i < count; ++i) {
            EXPECT_NE(systemList.end(), std::find(systemList.begin(), systemList.end(), made.volumes[static_cast<size_t>(i)]));
            EXPECT_NE(poolList.end(), std::find(poolList.begin(), poolList.end(), made.views[static_cast<size_t>(i)]));
        }
        EXPECT_NE(systemList.end(), std::find(systemList.begin(), systemList.end(), otherVolume));
        state = withoutJobs(array.state());
    }
    xr::Session::uniqueID = 1;
    jobends::noJobTime();
    {
        Array after(persisted, "volumes_prg.xml", "h71b:staged", files.path());
        EXPECT_EQ(systemList, namesIn(*after.session, CORV_SYSTEM)) << "after a restart";
        EXPECT_EQ(poolList, namesIn(*after.session, CORV_POOL)) << "after a restart";
        const JobVolumes again = volumesOf(*after.session, jobName, count);
        EXPECT_EQ(made.volumes, again.volumes);
        EXPECT_EQ(made.views, again.views);
        EXPECT_EQ(state, withoutJobs(after.state())) << "after a restart";
        EXPECT_EQ("100 [17,2] 7", progress(after->getJob(jobName, api::PropertySet::EMPTY)));
    }
    xr::Session::uniqueID = 1;
    jobends::noJobTime();
    Array after(persisted, "volumes_prg.xml", "h71b:staged", killed.path());
    after->endUnfinishedJobs();
    const api::InstanceRef job = after->getJob(jobName, api::PropertySet::EMPTY);
    ASSERT_TRUE(job);
    EXPECT_EQ("100 [17,6] 10", progress(job));
    const JobVolumes none = volumesOf(*after.session, jobName, count);
    EXPECT_EQ(Strings(static_cast<std::size_t>(count)), none.volumes);
    const Strings listed = namesIn(*after.session, CORV_SYSTEM);
    for (const std::string& volume : made.volumes)
        ASSERT_EQ(listed.end(), std::find(listed.begin(), listed.end(), volume)) << volume;
}

// Only the source that outruns its listeners is held back: while the
// listener holds a job's end of more indications than may wait, another
// caller's job ends and answers, and a stop hands on every one, in the
// order stored.
TEST(VolumeJobTest, AnEndTooLargeForItsListenerHoldsBackNoOtherCaller)
{
    bexltest::TempDir files;
    Array array({{"persist_to_disk", "yes"}}, "volumes_prg.xml", "h71b:others", files.path());
    FirstHeld end(*array.listener);
    const std::size_t many = xr::Outbox::QUEUED_MOST / 3 + 40;
    api::InstanceRef large;
    std::future<void> made = std::async(std::launch::async, [&] {
        large = array.read(array.job("Corv", "CreateVolume",
                                     {{"Name", CORV_POOL},
                                      {"OtherRecoveryAction", "1024"},
                                      {"ElementName", "many"},
                                      {"JobStatus", std::to_string(many)}}));
    });
    if (!end.held()) {
        end.release();
        made.wait();
        FAIL() << "the large end announced nothing";
    }
    api::InstanceRef other;
    std::future<void> another = std::async(std::launch::async, [&] {
        other = array.read(array.job("Corv", "CreateVolume",
                                     {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"ElementName", "one"}}));
    });
    const bool answered = another.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    end.release();
    made.get();
    another.get();
    EXPECT_TRUE(answered) << "another caller's job waited for the large end's listener";
    array->stopBackgroundWork();
    Strings expected;
    for (const auto& [job, count] : {std::make_pair(large, many), std::make_pair(other, std::size_t(1))}) {
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string volume =
                array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=" + std::to_string(i));
            const api::InstanceRef view = array.at(array->GetInstanceRefFromJobVolRefMap(volume));
            ASSERT_TRUE(view) << i;
            expected.insert(expected.end(), {"TIRSA_InstCreation " + array.at(volume)->instanceName(),
                                             "TIRSA_InstCreation " + view->instanceName(),
                                             "TIRSA_InstModification " + CORV_POOL});
        }
    }
    EXPECT_EQ(expected, array.listener->all());
}

// The creations of the volumes heard, as "<device id>" in the order heard,
// and whether a deletion of the volume came after its creation.
Strings devicesHeard(const Strings& heard, const std::set<std::string>& volumes)
{
    Strings out;
    for (const std::string& line : heard) {
        const std::string lead = "TIRSA_InstCreation ";
        if (line.compare(0, lead.size(), lead) != 0 || volumes.count(line.substr(lead.size())) == 0)
            continue;
        const std::size_t at = line.find("%DeviceID=");
        out.push_back(line.substr(at + 10, line.find('%', at + 1) - at - 10));
    }
    return out;
}

// Changes that wait for room behind a large end (what waits before them is
// more than may wait) are announced in the order they were stored, however
// their callers are woken: volumes made by several callers at once are
// heard in the order of their device ids, which they take as they are
// stored, and a deletion stored after them after its volume's creation.
// Each round holds the listener on a small end, queues a large one behind
// it, and lets the callers wait behind both.
TEST(VolumeJobTest, ChangesWaitingForRoomAreAnnouncedInTheOrderStored)
{
    bexltest::TempDir files;
    Array array({{"persist_to_disk", "yes"}}, "volumes_prg.xml", "h71b:order", files.path());
    const Settings pool = {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}};
    const std::size_t many = xr::Outbox::QUEUED_MOST / 3 + 40;
    const int callers = 6;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        array.listener->clear();
        FirstHeld end(*array.listener);
        std::future<void> first = std::async(std::launch::async, [&] { array.read(array.job("Corv", "CreateVolume", pool)); });
        if (!end.held()) {
            end.release();
            first.wait();
            FAIL() << "the first end announced nothing";
        }
        Settings large = pool;
        large.emplace_back("JobStatus", std::to_string(many));
        array.read(array.job("Corv", "CreateVolume", large));
        std::vector<std::promise<std::string>> named(callers);
        std::vector<std::future<void>> creations;
        for (int c = 0; c < callers; ++c)
            creations.push_back(std::async(std::launch::async, [&, c] {
                array.job("Corv", "CreateVolume", pool,
                          [&, c](xr::CallStores&, const api::InstanceRef& job) { named[c].set_value(job->instanceName()); });
            }));
        std::set<std::string> volumes;
        std::map<std::string, std::string> byDevice;
        for (int c = 0; c < callers; ++c) {
            const std::string job = named[c].get_future().get();
            std::string volume;
            ASSERT_TRUE(jobends::within(std::chrono::seconds(30), [&] {
                volume = array->GetInstanceRefFromJobVolRefMap(job + "dev=1");
                return !volume.empty();
            }));
            volumes.insert(volume);
            byDevice[text(array.at(volume), "DeviceID")] = volume;
        }
        // The volume stored first deleted while the others still wait.
        const std::string gone = byDevice.begin()->second;
        std::future<void> deletion = std::async(std::launch::async, [&] {
            array.job("Corv", "DeleteVolume", {{"JobStatus", "1"}},
                      [&](xr::CallStores& change, const api::InstanceRef& j) {
                          array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "dev=1", gone);
                      });
        });
        EXPECT_TRUE(jobends::within(std::chrono::seconds(30), [&] { return !array.at(gone); }));
        end.release();
        first.get();
        for (std::future<void>& c : creations)
            c.get();
        deletion.get();
        array->stopBackgroundWork();
        const Strings heard = array.listener->all();
        Strings stored;
        for (const auto& d : byDevice)
            stored.push_back(d.first);
        EXPECT_EQ(stored, devicesHeard(heard, volumes));
        const auto at = [&](const std::string& what) {
            return std::find(heard.begin(), heard.end(), what + " " + gone) - heard.begin();
        };
        EXPECT_LT(at("TIRSA_InstCreation"), at("TIRSA_InstDeletion")) << "the deletion of " << gone
                                                                      << " was heard before its creation";
        EXPECT_NE(static_cast<std::ptrdiff_t>(heard.size()), at("TIRSA_InstDeletion"));
    }
}

// A group a destination cannot take now is handed on again after a short
// backoff, at run time, under its identifiers, and what was stored after
// it waits behind it: the listener hears the first end, then the second,
// each once, and nothing stays pending.
TEST(VolumeJobTest, ARefusedEndGoesAgainSoonWithWhatWasStoredAfterItBehindIt)
{
    bexltest::TempDir files;
    Array array({{"persist_to_disk", "yes"}}, "volumes_prg.xml", "h71b:retry", files.path());
    const Settings pool = {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}};
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_INFO);
    array.listener->failing = 1;
    std::vector<api::InstanceRef> jobs;
    for (const char* name : {"first", "second"}) {
        Settings props = pool;
        props.emplace_back("ElementName", name);
        jobs.push_back(array.read(array.job("Corv", "CreateVolume", props)));
    }
    ASSERT_TRUE(array.announced(2 * EXPECTED_CREATION_INDICATIONS)) << ::testing::PrintToString(array.listener->all());
    array->stopBackgroundWork();
    EXPECT_EQ(creationsOf(array, jobs), array.listener->all());
    EXPECT_TRUE(jobends::within(std::chrono::seconds(30), [&] { return pending(array) == 0; }));
    const std::string lines = log.fresh();
    const std::regex refused("WARNING : Group ([0-9]+) of h71b:retry \\(3 indications\\) was not taken on its way on "
                             "\\(a destination failed: the listener cannot take them now\\); kept, handed on again "
                             "in 0\\.5 s, what was stored after it waiting behind it");
    std::smatch group;
    const Strings warned = tirsatest::LogCapture::select(lines, "WARNING : Group ");
    ASSERT_EQ(1u, warned.size()) << lines;
    ASSERT_TRUE(std::regex_match(warned[0], group, refused)) << warned[0];
    EXPECT_EQ(Strings{"INFO : Group " + group[1].str() + " of h71b:retry was handed on again, after 1 refusal"},
              tirsatest::LogCapture::select(lines, "INFO : Group "));
}

// The listener's deliveries, each held in its sender's thread until it is
// let pass or the gate opens.
class Gate {
public:
    explicit Gate(Listener& listener) : listener(listener)
    {
        listener.onReceive = [this](const api::InstanceRef&) {
            std::unique_lock<std::mutex> hold(lock);
            const std::size_t mine = arrived++;
            changed.notify_all();
            changed.wait(hold, [&] { return opened || mine < passing; });
        };
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate()
    {
        open();
        listener.onReceive = nullptr;
    }
    // Whether that many deliveries have come within half a minute.
    bool arrivedAt(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30), [&] { return arrived >= count; });
    }
    // The next one held goes on.
    void passOne()
    {
        std::lock_guard<std::mutex> hold(lock);
        ++passing;
        changed.notify_all();
    }
    void open()
    {
        std::lock_guard<std::mutex> hold(lock);
        opened = true;
        changed.notify_all();
    }

private:
    Listener& listener;
    std::mutex lock;
    std::condition_variable changed;
    std::size_t arrived = 0;
    std::size_t passing = 0;
    bool opened = false;
};

// The pool's modification announced by a change of its own, opened where
// the request is entered, on a thread of the test's.
std::future<void> modifyWithin(Array& array, const api::ind::RaisedRef& request, const std::string& pool)
{
    return std::async(std::launch::async, [&array, request, pool] {
        const api::ind::Raised::Entered within(request);
        xr::CallStores change(*array.session);
        xr::Session::sendIndication(change, xr::Session::LifeCycle::Modification, array.ref, array.at(pool));
        change.commit();
    });
}

// What a change announces is the request's whose call opened it until its
// listener has it, whether the outbox's thread hands it on (stored) or the
// change's caller does (nothing stores it): while the listener holds it,
// the request has a part on its way; let go, none.
TEST(VolumeJobTest, WhatAChangeAnnouncesIsItsRequestsUntilTheListenerHasIt)
{
    for (const char* persist : {"yes", "no"}) {
        SCOPED_TRACE(std::string("persist_to_disk ") + persist);
        bexltest::TempDir files;
        Array array({{"persist_to_disk", persist}}, "volumes_prg.xml", "h71b:raised", files.path());
        const api::ind::RaisedRef request(new api::ind::Raised);
        // Ended after the gate opens.
        std::future<void> changed;
        Gate gate(*array.listener);
        changed = modifyWithin(array, request, CORV_POOL);
        ASSERT_TRUE(gate.arrivedAt(1));
        const bool onItsWay = !request->settled();
        gate.open();
        changed.get();
        EXPECT_TRUE(onItsWay) << "the request had nothing on its way while the listener held it";
        EXPECT_TRUE(request->awaitSettled(std::chrono::seconds(30)));
        array->stopBackgroundWork();
        EXPECT_EQ(Strings{"TIRSA_InstModification " + CORV_POOL}, array.listener->all());
    }
}

// A group that waits behind a refusal holds no request's answer: the
// request's group, stored behind one its listener refuses, is no longer
// its part on its way once the refusal is told, while the refused group's
// retry is still held; all goes on once let go, each once more.
TEST(VolumeJobTest, AGroupWaitingBehindARefusalHoldsNoRequest)
{
    bexltest::TempDir files;
    Array array({{"persist_to_disk", "yes"}}, "volumes_prg.xml", "h71b:behind", files.path());
    array.listener->refusing = true;
    Gate gate(*array.listener);
    modifyWithin(array, api::ind::RaisedRef(), CORV_POOL).get();
    ASSERT_TRUE(gate.arrivedAt(1));
    const api::ind::RaisedRef request(new api::ind::Raised);
    modifyWithin(array, request, THIN_POOL).get();
    const bool queued = !request->settled();
    // The first goes on, refused; its retry is held.
    gate.passOne();
    ASSERT_TRUE(gate.arrivedAt(2));
    EXPECT_TRUE(queued) << "the request's group held nothing while queued";
    EXPECT_TRUE(request->awaitSettled(std::chrono::seconds(30))) << "the group behind a refusal held it";
    array.listener->refusing = false;
    gate.open();
    array->stopBackgroundWork();
    EXPECT_EQ((Strings{"TIRSA_InstModification " + CORV_POOL, "TIRSA_InstModification " + CORV_POOL,
                       "TIRSA_InstModification " + THIN_POOL}),
              array.listener->all());
}

// A destination that drops an indication for good settles its group: the
// group is marked handed on, and its line in the log counts what was
// dropped.
TEST(VolumeJobTest, WhatADestinationDropsIsCountedInItsGroupsLine)
{
    bexltest::TempDir files;
    Array array({{"persist_to_disk", "yes"}}, "volumes_prg.xml", "h71b:drop", files.path());
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_INFO);
    array.listener->dropping = 1;
    array.read(array.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}}));
    ASSERT_TRUE(array.announced(EXPECTED_CREATION_INDICATIONS - 1));
    array->stopBackgroundWork();
    EXPECT_EQ(EXPECTED_CREATION_INDICATIONS - 1, array.listener->all().size());
    EXPECT_TRUE(jobends::within(std::chrono::seconds(30), [&] { return pending(array) == 0; }));
    const Strings lines = log.lines("WARNING : Group ");
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("WARNING : Group [0-9]+ of h71b:drop: 1 of 3 indications were "
                                                      "dropped on their way on \\(the listener drops it\\), the rest "
                                                      "handed on")))
        << lines[0];
}

// The cache file's text: every file the session keeps in its folder.
// Journals first: the session's folder installs a cache file before it
// shortens its journal, so a read in this order during a fold never sees
// the old file beside the shortened journal.
std::string storedText(const std::string& dir)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
        const bool aJournal = a.extension() == ".journal";
        const bool bJournal = b.extension() == ".journal";
        return aJournal != bJournal ? aJournal : a < b;
    });
    std::string all;
    for (const std::filesystem::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        all += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

// A job's end whose writes cannot be stored (the journal beside the cache
// file on a full disk, where the job's failure cannot be stored either)
// makes nothing: a creation's volumes and views are taken back, a growth
// leaves its volume as it was, a deletion its volume whole, the pool has
// its space, nothing is announced, and the job reads failed with the
// reason its end met at once, which nothing the disk holds contradicts (a
// start ends the job it holds running failed too). Once the disk takes
// writes again that end is stored, and so a later start finds it.
TEST(VolumeJobTest, AJobWhoseEndCannotBeStoredMakesNothingAndIsToldItsFailureAtOnce)
{
    enum Kind { CREATION, GROWTH, DELETION, REPLICA };
    struct Case {
        const char* name;
        Kind kind;
    };
    for (const Case& c : {Case{"creation", CREATION}, Case{"growth", GROWTH}, Case{"deletion", DELETION},
                          Case{"replica", REPLICA}}) {
        bexltest::TempDir files;
        // Ended here by the test, never by the clock meanwhile.
        const Settings persisted = {{"persist_to_disk", "yes"}, {"corv_vol_create_delay_sec", "0"}};
        const std::string id = std::string("h111:") + c.name;
        const std::string journal =
            files.path() + "/xmlReaderSession.h111_" + c.name + ".InstCache.db.journal";
        const std::string reason = "Error writing \"xmlReaderSession.h111_" + std::string(c.name) +
                                   ".InstCache.db.journal\": " +
                                   com::vantor::pelk::bexl::sys::sys_err_string(ENOSPC);
        std::string made, pool, jobName, onDisk;
        Strings volumesBefore;
        {
            xr::Load load;
            Array array(persisted, "volumes_prg.xml", id, files.path());
            if (c.kind != CREATION) {
                api::InstanceRef first = array.job("Corv", "CreateVolume",
                                                   {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"}});
                array.read(first);
                made = array->GetInstanceRefFromJobVolRefMap(first->instanceName() + "dev=1");
                ASSERT_FALSE(made.empty()) << c.name;
                ASSERT_TRUE(array.announced(EXPECTED_CREATION_INDICATIONS)) << c.name;
                array.listener->clear();
            }
            pool = text(array.at(CORV_POOL), "RemainingManagedSpace");
            for (const api::InstanceRef& v : array->getStrVecRefMap(CORV_SYSTEM))
                volumesBefore.push_back(v->instanceName());
            for (std::atomic<int64_t>* delay : {&xr::Session::corvVolCreateDelay, &xr::Session::corvVolDeleteDelay,
                                                &xr::Session::corvSnapCreateDelay})
                delay->store(300);
            api::InstanceRef job;
            if (c.kind == CREATION) {
                job = array.job("Corv", "CreateVolume",
                                {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"}, {"JobStatus", "2"}});
            } else if (c.kind == GROWTH) {
                job = array.job("Corv", "CreateVolume", {{"Name", made}, {"OtherRecoveryAction", "2097152"}});
            } else if (c.kind == DELETION) {
                job = array.job("Corv", "DeleteVolume", {},
                                [&](xr::CallStores& change, const api::InstanceRef& j) {
                    array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "dev=1", made);
                });
            } else {
                job = array.job("Corv", "CreateReplica", {{"Name", CORV_POOL}, {"ElementName", "replica"}},
                                [&](xr::CallStores& change, const api::InstanceRef& j) {
                                    array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "+src",
                                                                        made);
                                });
            }
            jobends::noJobTime();
            // The job as its method would have stored it.
            array->cacheInstance(load, job, true, 1);
            array->flushCachedInstances(load);
            const std::size_t synchronizations = array->synchronizationsCopy().size();
            jobName = job->instanceName();
            // A whole file the folder is writing would take the journal's place.
            for (const auto& entry : std::filesystem::directory_iterator(files.path()))
                if (entry.path().extension() != ".journal") {
                    ASSERT_TRUE(tirsatest::foldSettled(entry.path().string())) << c.name;
                }
            // The disk holds what it held; no more fits.
            {
                std::ifstream in(journal, std::ios::binary);
                onDisk.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            ::unlink(journal.c_str());
            ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str())) << c.name;
            tirsatest::LogCapture log;
            EXPECT_FALSE(array->endJob(job)) << c.name;
            // Told, with nothing stored.
            const api::InstanceRef answer = array->findInstance(jobName, api::PropertySet::EMPTY);
            ASSERT_TRUE(answer) << c.name;
            EXPECT_EQ((Strings{"PercentComplete=100", "OperationalStatus=[17,6]", "JobState=10",
                               "ErrorDescription=" + reason}),
                      texts(answer, {"PercentComplete", "OperationalStatus", "JobState", "ErrorDescription"}))
                << c.name;
            EXPECT_EQ(Strings{}, array.listener->all()) << c.name;
            EXPECT_EQ(pool, text(array.at(CORV_POOL), "RemainingManagedSpace")) << c.name;
            Strings volumesNow;
            for (const api::InstanceRef& v : array->getStrVecRefMap(CORV_SYSTEM))
                volumesNow.push_back(v->instanceName());
            EXPECT_EQ(volumesBefore, volumesNow) << c.name;
            EXPECT_EQ(synchronizations, array->synchronizationsCopy().size()) << c.name;
            if (c.kind == CREATION || c.kind == REPLICA) {
                for (int i = 1; i <= 2; ++i)
                    EXPECT_EQ("", array->GetInstanceRefFromJobVolRefMap(jobName + "dev=" + std::to_string(i)))
                        << c.name << " " << i;
            } else {
                ASSERT_TRUE(array.at(made)) << c.name;
                EXPECT_EQ("2048", text(array.at(made), "ConsumableBlocks")) << c.name;
            }
            // The space comes back with what the disk held: the failed end
            // is stored, and reads as it did.
            ASSERT_EQ(0, ::unlink(journal.c_str())) << c.name;
            std::ofstream(journal, std::ios::binary) << onDisk;
            bool stored = false;
            EXPECT_TRUE(jobends::within(std::chrono::seconds(30), [&] {
                return stored = stored || !log.lines("WARNING : the failed end of " + jobName + " is stored").empty();
            })) << c.name;
            const api::InstanceRef told = array->findInstance(jobName, api::PropertySet::EMPTY);
            ASSERT_TRUE(told) << c.name;
            EXPECT_EQ("100 [17,6] 10", progress(told)) << c.name;
            EXPECT_EQ(reason, text(told, "ErrorDescription")) << c.name;
            EXPECT_EQ(Strings{}, array.listener->all()) << c.name;
        }
        xr::Session::uniqueID = 1;
        Array after(persisted, "volumes_prg.xml", id, files.path());
        EXPECT_EQ(pool, text(after.at(CORV_POOL), "RemainingManagedSpace")) << c.name;
        Strings volumesAfter;
        for (const api::InstanceRef& v : after->getStrVecRefMap(CORV_SYSTEM))
            volumesAfter.push_back(v->instanceName());
        EXPECT_EQ(volumesBefore, volumesAfter) << c.name;
        if (c.kind != CREATION) {
            ASSERT_TRUE(after.at(made)) << c.name;
            EXPECT_EQ("2048", text(after.at(made), "ConsumableBlocks")) << c.name;
        }
        const api::InstanceRef job = after->getJob(jobName, api::PropertySet::EMPTY);
        ASSERT_TRUE(job) << c.name;
        EXPECT_EQ("100 [17,6] 10", progress(job)) << c.name;
        EXPECT_EQ(reason, text(job, "ErrorDescription")) << c.name;
        EXPECT_EQ(Strings{}, after.listener->all()) << c.name;
        if (c.kind == CREATION || c.kind == REPLICA) {
            EXPECT_EQ("", after->GetInstanceRefFromJobVolRefMap(jobName + "dev=1")) << c.name;
        }
    }
}

// The names of the Corv array's volumes, in its list's order.
Strings volumesOf(Array& array)
{
    Strings names;
    for (const api::InstanceRef& v : array->getStrVecRefMap(CORV_SYSTEM))
        names.push_back(v->instanceName());
    return names;
}

// A job is completed only by the run that accepted it: one the cache holds
// unfinished at the next start ends failed, saying so, whatever ended the
// run before; its work is not made then, nor by any later read: a creation
// makes no volume, a deletion leaves its volume whole, the pool keeps its
// space, nothing is announced.
TEST(VolumeJobTest, AJobOfAnEarlierRunEndsFailedAndMakesNothing)
{
    bexltest::TempDir files;
    const Settings persisted = {{"persist_to_disk", "yes"}};
    std::string creation, deletion, volume, pool;
    Strings volumes;
    {
        xr::Load load;
        Array before(persisted, "volumes_prg.xml", "h128:earlier", files.path());
        api::InstanceRef first = before.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"}});
        before.read(first);
        ASSERT_EQ("100", text(first, "PercentComplete"));
        volume = before->GetInstanceRefFromJobVolRefMap(first->instanceName() + "dev=1");
        ASSERT_TRUE(before.at(volume));
        // As their methods leave them: stored, still running at the stop.
        xr::Session::corvVolCreateDelay = 300;
        xr::Session::corvVolDeleteDelay = 300;
        api::InstanceRef made = before.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"}});
        api::InstanceRef gone = before.job("Corv", "DeleteVolume", {},
                                           [&](xr::CallStores& change, const api::InstanceRef& j) {
            before->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "dev=1", volume);
        });
        jobends::noJobTime();
        for (const api::InstanceRef& job : {made, gone})
            before->cacheInstance(load, job, true, 1);
        before->flushCachedInstances(load);
        creation = made->instanceName();
        deletion = gone->instanceName();
        pool = text(before.at(CORV_POOL), "RemainingManagedSpace");
        volumes = volumesOf(before);
    }
    xr::Session::uniqueID = 1;
    Array after(persisted, "volumes_prg.xml", "h128:earlier", files.path());
    for (const std::string& name : {creation, deletion}) {
        for (int read = 0; read < 2; ++read) {
            const api::InstanceRef job = after->getJob(name, api::PropertySet::EMPTY);
            ASSERT_TRUE(job) << name;
            EXPECT_EQ("100 [17,6] 10", progress(job)) << name;
            EXPECT_EQ("the array restarted before the job ended", text(job, "ErrorDescription")) << name;
        }
    }
    EXPECT_EQ("", after->GetInstanceRefFromJobVolRefMap(creation + "dev=1"));
    EXPECT_TRUE(after.at(volume));
    EXPECT_EQ(volumes, volumesOf(after));
    EXPECT_EQ(pool, text(after.at(CORV_POOL), "RemainingManagedSpace"));
    EXPECT_EQ(Strings{}, after.listener->all());
}

// A job whose work cannot be stored while its end can (a disk of the test's
// own with two pages left: the end's changes do not fit, the job's failure
// does) ends failed, answered and stored: the next start finds it failed
// with the reason, nothing made, the pool's space as it was.
TEST(VolumeJobTest, AJobWhoseWorkCannotBeStoredEndsFailedAndStaysSoAfterARestart)
{
    bexltest::TempDir files;
    xmlsimtest::SmallDisk disk(files.path());
    if (!disk.mounted)
        GTEST_SKIP() << "the cache needs a disk of its own that can be filled: " << disk.why;
    const Settings persisted = {{"persist_to_disk", "yes"}, {"corv_vol_create_delay_sec", "0"}};
    const std::string id = "h111:ended";
    const std::string journal = files.path() + "/xmlReaderSession.h111_ended.InstCache.db.journal";
    const std::string full = com::vantor::pelk::bexl::sys::sys_err_string(ENOSPC);
    std::string jobName, pool;
    Strings volumes;
    // The job ended failed with the reason; no volume of it, none more of
    // the system, the pool's space as it was.
    const auto failedWithNothingMade = [&](Array& array, const api::InstanceRef& job) {
        ASSERT_TRUE(job);
        EXPECT_EQ("100 [17,6] 10", progress(job));
        EXPECT_NE(std::string::npos, text(job, "ErrorDescription").find(full)) << text(job, "ErrorDescription");
        EXPECT_EQ(pool, text(array.at(CORV_POOL), "RemainingManagedSpace"));
        EXPECT_EQ(volumes, volumesOf(array));
        EXPECT_EQ("", array->GetInstanceRefFromJobVolRefMap(jobName + "dev=1"));
    };
    {
        xr::Load load;
        Array array(persisted, "volumes_prg.xml", id, files.path());
        // Ended here by the test, never by the clock meanwhile.
        xr::Session::corvVolCreateDelay = 300;
        api::InstanceRef job = array.job("Corv", "CreateVolume",
                                         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"}, {"JobStatus", "40"}});
        jobends::noJobTime();
        array->cacheInstance(load, job, true, 1);
        array->flushCachedInstances(load);
        jobName = job->instanceName();
        pool = text(array.at(CORV_POOL), "RemainingManagedSpace");
        volumes = volumesOf(array);
        for (const auto& entry : std::filesystem::directory_iterator(files.path()))
            if (entry.path().extension() != ".journal") {
                ASSERT_TRUE(tirsatest::foldSettled(entry.path().string()));
            }
        ASSERT_TRUE(disk.fill(journal));
        ASSERT_TRUE(disk.spare(2 * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))));
        EXPECT_TRUE(array->endJob(job));
        failedWithNothingMade(array, array.read(job));
        ASSERT_TRUE(disk.free());
    }
    xr::Session::uniqueID = 1;
    Array after(persisted, "volumes_prg.xml", id, files.path());
    failedWithNothingMade(after, after->getJob(jobName, api::PropertySet::EMPTY));
}

// A change's writes reach the cache file at its end, each list once:
// inside a deferral nothing is written; at its end the file holds the
// list's last state; after a restart a job of several volumes has them
// all, and reads of it make none again.
TEST(VolumeJobTest, AJobsEndWritesTheCacheOnceAndAllOfItSurvivesARestart)
{
    bexltest::TempDir files;
    const Settings persisted = {{"persist_to_disk", "yes"}, {"corv_vol_create_delay_sec", "300"}};
    Strings volumes;
    std::string jobName;
    {
        Array before(persisted, "volumes_prg.xml", "h71h:batch", files.path());
        api::InstanceRef job = before.job("Corv", "CreateVolume",
                                          {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"},
                                           {"ElementName", "batch"}, {"JobStatus", "3"}});
        jobName = job->instanceName();
        const api::InstanceRef pool = before.at(CORV_POOL);
        ASSERT_TRUE(pool);
        {
            // The creation's flush may have asked the folder for a whole
            // file; what is compared is what the deferral writes.
            for (const auto& entry : std::filesystem::directory_iterator(files.path())) {
                if (entry.path().extension() != ".journal") {
                    ASSERT_TRUE(tirsatest::foldSettled(entry.path().string()));
                }
            }
            xr::CallStores deferral(*before.operator->());
            const std::string untouched = storedText(files.path());
            before->AddTostrVecRefMap(deferral, "deferred list", {pool});
            before->flushCachedInstances(deferral);
            {
                // A nested one ends with the outer one.
                xr::CallStores inner(deferral);
                before->AddTostrVecRefMap(inner, "deferred list", {});
                before->AddTostrVecRefMap(inner, "deferred list", {pool, pool});
                inner.commit();
            }
            EXPECT_EQ(untouched, storedText(files.path()));
            deferral.commit();
            EXPECT_NE(untouched, storedText(files.path()));
        }
        EXPECT_TRUE(before->endJob(job));
        EXPECT_EQ("100 [17,2] 7", progress(before.read(job)));
        for (int i = 1; i <= 3; ++i)
            volumes.push_back(before->GetInstanceRefFromJobVolRefMap(jobName + "dev=" + std::to_string(i)));
        EXPECT_EQ(3u, std::set<std::string>(volumes.begin(), volumes.end()).size());
        EXPECT_TRUE(before.announced(9));
        EXPECT_EQ(9u, before.listener->all().size());
    }
    xr::Session::uniqueID = 1;
    jobends::noJobTime();
    Array after({{"persist_to_disk", "yes"}}, "volumes_prg.xml", "h71h:batch", files.path());
    const xr::Session::InstanceVector kept = after->getStrVecRefMap("deferred list");
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(CORV_POOL, kept[0]->instanceName());
    Strings views;
    for (const api::InstanceRef& view : after->getStrVecRefMap(CORV_POOL))
        views.push_back(after->GetInstanceRefFromJobVolRefMap(view->instanceName()));
    std::sort(views.begin(), views.end());
    Strings expected = volumes;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, views);
    // The job was stored as it ended; reads of it make nothing.
    const api::InstanceRef job = after->getJob(jobName, api::PropertySet::EMPTY);
    ASSERT_TRUE(job);
    EXPECT_EQ("100 [17,2] 7", progress(job));
    EXPECT_EQ(Strings(), after.listener->all());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(volumes[static_cast<size_t>(i - 1)],
                  after->GetInstanceRefFromJobVolRefMap(jobName + "dev=" + std::to_string(i)));
        EXPECT_TRUE(after.at(volumes[static_cast<size_t>(i - 1)])) << volumes[static_cast<size_t>(i - 1)];
    }
}

// A job's end announces after its writes: a listener that hears of a
// volume finds the end's changes in the files already, so that a host
// killed during the end never announces a volume its restart makes again.
TEST(VolumeJobTest, AJobsEndAnnouncesItsVolumesOnlyOnceItsWritesAreDone)
{
    xr::Load load;
    bexltest::TempDir files;
    Array array({{"persist_to_disk", "yes"}, {"corv_vol_create_delay_sec", "300"}}, "volumes_prg.xml",
                "h71i:durable", files.path());
    const api::InstanceRef job = array.job("Corv", "CreateVolume",
                                           {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"},
                                            {"ElementName", "told"}, {"JobStatus", "3"}});
    for (const auto& entry : std::filesystem::directory_iterator(files.path())) {
        if (entry.path().extension() != ".journal") {
            ASSERT_TRUE(tirsatest::foldSettled(entry.path().string()));
        }
    }
    const std::string before = storedText(files.path());
    std::vector<std::string> heardUnwritten;
    array.listener->onReceive = [&](const api::InstanceRef& source) {
        if (storedText(files.path()) == before)
            heardUnwritten.push_back(source ? source->instanceName() : std::string("<no source>"));
    };
    EXPECT_TRUE(array->endJob(job));
    EXPECT_TRUE(array.announced(9));
    array.listener->onReceive = nullptr;
    jobends::noJobTime();
    EXPECT_EQ(9u, array.listener->all().size()) << ::testing::PrintToString(array.listener->all());
    EXPECT_EQ(std::vector<std::string>{}, heardUnwritten);
    // Outside a job read a change is announced once it is stored.
    array.listener->clear();
    const api::InstanceRef volume = array.at(array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
    ASSERT_TRUE(volume);
    xr::Session::sendIndication(load, xr::Session::LifeCycle::Modification, array.ref, volume);
    EXPECT_TRUE(array.announced(1));
    EXPECT_EQ(Strings{"TIRSA_InstModification " + volume->instanceName()}, array.listener->all());
}

// ---- replicas and snapshots

TEST(ReplicaJobTest, ReplicaMakesTargetViewAndSynchronization)
{
    struct Case {
        const char* name;
        const char* requested;  // ErrorDescription as the replica method leaves it
        const char* syncType;
        const char* size;  // of the target
    };
    const Case cases[] = {
        {"requested 8", "8", "8", "20480"},
        {"no number", "", "6", "20480"},
        {"a time stamp, past 16 bits", "000123456789", "6", "20480"},
    };
    for (const Case& c : cases) {
        Array array;
        api::InstanceRef create = array.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "2048"}});
        array.read(create);
        const std::string sourceId = array->GetInstanceRefFromJobVolRefMap(create->instanceName() + "dev=1");
        const api::InstanceRef source = array.at(sourceId);
        ASSERT_TRUE(source) << c.name;
        // A source of 5 blocks of 4 KiB: the target is as big, in blocks
        // as big.
        source->setProperty("BlockSize", api::Value(api::Value::uint64(4096), api::Type::TYPE_UINT64));
        source->setProperty("NumberOfBlocks", api::Value(api::Value::uint64(5), api::Type::TYPE_UINT64));
        array.listener->clear();

        const std::size_t synchronizations = array->synchronizationsCopy().size();
        tirsatest::LogCapture log;
        api::InstanceRef job = array.job("Corv", "CreateReplica",
                                         {{"Name", CORV_POOL}, {"ErrorDescription", c.requested},
                                          {"ElementName", "replica"}},
                                         [&](xr::CallStores& change, const api::InstanceRef& j) {
                                             array->AddInstanceRefToJobVolRefMap(change,
                                                                                 j->instanceName() + "+src", sourceId);
                                         });
        array.read(job);

        EXPECT_EQ(c.size, text(job, "OtherRecoveryAction")) << c.name;
        const api::InstanceRef target =
            array.at(array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
        ASSERT_TRUE(target) << c.name;
        EXPECT_EQ((Strings{"Usage=12", "Caption=" + CORV_POOL, "BlockSize=4096", "NumberOfBlocks=5",
                           "ConsumableBlocks=5"}),
                  texts(target, {"Usage", "Caption", "BlockSize", "NumberOfBlocks", "ConsumableBlocks"}))
            << c.name;
        const api::InstanceRef view = array.at(array->GetInstanceRefFromJobVolRefMap(target->instanceName()));
        ASSERT_TRUE(view) << c.name;
        EXPECT_EQ((Strings{"SVUsage=12", "SVBlockSize=4096", "SVConsumableBlocks=5"}),
                  texts(view, {"SVUsage", "SVBlockSize", "SVConsumableBlocks"}))
            << c.name;
        EXPECT_EQ(target.get(), array->GetInstanceRefFromVoltoVolRefMap(source).get()) << c.name;
        EXPECT_EQ(source.get(), array->GetInstanceRefFromVoltoVolRefMap(target).get()) << c.name;

        ASSERT_EQ(synchronizations + 1, array->synchronizationsCopy().size()) << c.name;
        const api::InstanceRef sync = array->synchronizationsCopy().back();
        EXPECT_EQ("QX_StorageSynchronized_SV_SV", sync->getClass().getName()) << c.name;
        EXPECT_EQ((Strings{"SyncType=" + std::string(c.syncType), "ReplicaType=2", "SyncState=6", "CopyType=3",
                           "PercentSynced=100", "CopyState=0", "VantorCopyStateDesc=ACTIVE"}),
                  texts(sync, {"SyncType", "ReplicaType", "SyncState", "CopyType", "PercentSynced", "CopyState",
                               "VantorCopyStateDesc"}))
            << c.name;
        EXPECT_EQ(target.get(), sync->getProperty("SyncedElement").getValue().getReference().get()) << c.name;
        EXPECT_EQ(source.get(), sync->getProperty("SystemElement").getValue().getReference().get()) << c.name;
        const std::string pairKey = text(target, "DeviceID") + CORV_SYSTEM + text(source, "DeviceID") + CORV_SYSTEM;
        EXPECT_EQ(sync.get(), array.at(pairKey).get()) << c.name;
        EXPECT_EQ(sync.get(), array.at(sync->instanceName()).get()) << c.name;
        const std::string logged = log.fresh();
        EXPECT_EQ(Strings{"DEBUG : getJob srcvolInstStr " + sourceId},
                  tirsatest::LogCapture::select(logged, "DEBUG : getJob srcvolInstStr"))
            << c.name;
        EXPECT_EQ((Strings{"DEBUG : getJob volume target " + target->instanceName(),
                           "DEBUG : getJob volume source " + sourceId}),
                  tirsatest::LogCapture::select(logged, "DEBUG : getJob volume"))
            << c.name;
        EXPECT_EQ((Strings{"TIRSA_InstCreation " + target->instanceName(), "TIRSA_InstCreation " + view->instanceName(),
                   "TIRSA_InstModification " + CORV_POOL}),
                  array.listener->all())
            << c.name;
    }
}

// A snapshot's deletion names no source and gets its volume; a replica
// whose source went makes nothing and fails, saying so; one whose target
// cannot be made makes no synchronization.
TEST(ReplicaJobTest, NoSynchronizationWithoutSourceOrTarget)
{
    struct Case {
        const char* name;
        const char* notify;
        bool source;
        std::string pool;
        bool target;
        const char* size;
        // JobState and ErrorDescription of the ended job.
        std::string ended;
    };
    const std::string gone = "Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"0FFFC\","
                             "SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"" + CORV_SYSTEM + "\"";
    const Case cases[] = {
        {"snapshot deletion without source", "DeleteSnapshot", false, "pool", true, "3221225472", "7 "},
        {"replica whose source is gone", "CreateReplica", true, "pool", false, "<absent>",
         "10 The source volume " + gone + " went before the replica was made"},
        {"replica into a volume to grow that is not there", "CreateReplica", false,
         volumeName("Corv", "0FFFD", CORV_SYSTEM), false, "786432", "7 "},
    };
    for (const Case& c : cases) {
        Array array;
        const std::size_t synchronizations = array->synchronizationsCopy().size();
        const uint64_t counter = xr::Session::uniqueID.load();
        api::InstanceRef job = array.job("Corv", c.notify, {{"Name", c.pool}},
                                         [&](xr::CallStores& change, const api::InstanceRef& j) {
            if (c.source)
                array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "+src",
                                                    volumeName("Corv", "0FFFC", CORV_SYSTEM));
        });
        array.read(job);
        EXPECT_EQ("100", text(job, "PercentComplete")) << c.name;
        EXPECT_EQ(c.ended, text(job, "JobState") + " " + text(job, "ErrorDescription")) << c.name;
        EXPECT_EQ(c.size, text(job, "OtherRecoveryAction")) << c.name;
        EXPECT_EQ(synchronizations, array->synchronizationsCopy().size()) << c.name;
        EXPECT_EQ(counter + (c.target ? 1 : 0), xr::Session::uniqueID.load()) << c.name;
        // "pool" names no pool: no view and nothing announced.
        EXPECT_EQ(Strings(), array.listener->all()) << c.name;
    }
}

// The job of a replica into a target given ends well while both volumes
// are there; one whose target went before its end fails, saying so, and
// makes nothing.
TEST(ReplicaJobTest, AReplicaIntoATargetThatWentFailsMakingNothing)
{
    Array array;
    api::InstanceRef create = array.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "2048"}});
    array.read(create);
    const std::string sourceId = array->GetInstanceRefFromJobVolRefMap(create->instanceName() + "dev=1");
    ASSERT_TRUE(array.at(sourceId));
    create = array.job("Corv", "CreateVolume", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "2048"}});
    array.read(create);
    const std::string targetId = array->GetInstanceRefFromJobVolRefMap(create->instanceName() + "dev=1");
    ASSERT_TRUE(array.at(targetId));
    const std::string gone = volumeName("Corv", "0FFFD", CORV_SYSTEM);
    const struct {
        const char* name;
        std::string target;
        // JobState and ErrorDescription of the ended job.
        std::string ended;
    } cases[] = {
        {"target there", targetId, "7 "},
        {"target gone", gone,
         "10 The target volume Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"0FFFD\","
         "SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"" + CORV_SYSTEM +
             "\" went before the replica was made"},
    };
    for (const auto& c : cases) {
        const std::size_t synchronizations = array->synchronizationsCopy().size();
        const uint64_t counter = xr::Session::uniqueID.load();
        array.listener->clear();
        api::InstanceRef job = array.job("Corv", "CreateGroupReplica", {{"ErrorDescription", "8"}},
                                         [&](xr::CallStores& change, const api::InstanceRef& j) {
                                             array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "+src",
                                                                                 sourceId);
                                             array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "dev=1",
                                                                                 c.target);
                                         });
        array.read(job);
        EXPECT_EQ("100", text(job, "PercentComplete")) << c.name;
        EXPECT_EQ(c.ended, text(job, "JobState") + " " + text(job, "ErrorDescription")) << c.name;
        EXPECT_EQ(synchronizations, array->synchronizationsCopy().size()) << c.name;
        EXPECT_EQ(counter, xr::Session::uniqueID.load()) << c.name;
        EXPECT_EQ(Strings(), array.listener->all()) << c.name;
        EXPECT_TRUE(array.at(sourceId)) << c.name;
    }
}

TEST(ReplicaJobTest, FarlightReplicaNotesTheSnapshotDelay)
{
    Array array(Settings{{"VERSION", "72"}});
    api::InstanceRef create = array.job("Farl", "CreateVolume", {{"Name", FARL_POOL}, {"OtherRecoveryAction", "2048"}});
    array.read(create);
    const std::string sourceId = array->GetInstanceRefFromJobVolRefMap(create->instanceName() + "dev=1");
    ASSERT_TRUE(array.at(sourceId));
    const struct {
        const char* notify;
        const char* owner;
        Strings noted;
    } cases[] = {
        {"CreateReplica", "Farl_StorageSystem Farlight_APM0002",
         {"DEBUG : sleeping to simulate farlSnapCreateDelay 0"}},
        {"DeleteSnapshot", "Farl_StorageSystem Farlight_APM0002", {}},
        {"CreateReplica", "Farl_StorageSystem FARLIGHT_APM0001", {}},
    };
    for (const auto& c : cases) {
        tirsatest::LogCapture log;
        api::InstanceRef job = array.job("Farl", c.notify,
                                         {{"Name", FARL_POOL}, {"ErrorDescription", "7"}, {"Owner", c.owner}},
                                         [&](xr::CallStores& change, const api::InstanceRef& j) {
                                             array->AddInstanceRefToJobVolRefMap(change,
                                                                                 j->instanceName() + "+src", sourceId);
                                         });
        array.read(job);
        // The source's size, not a family's.
        EXPECT_EQ("2048", text(job, "OtherRecoveryAction")) << c.notify << " " << c.owner;
        EXPECT_EQ(c.noted, log.lines("DEBUG : sleeping")) << c.notify << " " << c.owner;
        EXPECT_EQ("7", text(array->synchronizationsCopy().back(), "SyncType")) << c.notify << " " << c.owner;
    }
}

}  // namespace
}  // namespace volumetest
