// What persistence keeps of the job-to-volume entries across a restart:
// every entry a volume job's completion made, each removal, and the
// volumes and views the entries name, found by their names again.
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include "CallStores.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "VolumeTestSupport.h"
#include "support/CacheFilesWait.h"
#include "support/RequestedBytes.h"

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
        api::InstanceRef del = array.job("Corv", "DeleteVolume", {},
                                         [&](xr::CallStores& change, const api::InstanceRef& j) {
            array->AddInstanceRefToJobVolRefMap(change, j->instanceName() + "dev=1", gone);
        });
        ASSERT_EQ("100", text(array.read(del), "PercentComplete"));
        // The deleted volume's view went with it.
        poolViews = viewsOf(array);
        EXPECT_EQ(Strings{keptView}, poolViews);
        for (const std::string& key : {jobName + "dev=1", jobName + "dev=2", kept, keptView, gone})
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

// The location in the cache that mirrors the job map's entry, read anew
// from the files: the session keeps no instance of it, before a restart
// or after one.
api::InstanceRef mirrorOf(const Array& array, const std::string& key)
{
    const std::string name = api::InstanceName::encode("root/vantor:VANTOR_Location",
                                                       {{"PhysicalPosition", "JobVolRefMap " + key}},
                                                       array.ref);
    return array->searchCache(name, nullptr);
}

TEST(VolumePersistence, TheJobMapsLocationsAreKeptOnDiskNotInMemory)
{
    bexltest::TempDir dir;
    std::map<std::string, std::string> entries;
    {
        Array array(PERSISTENT, "volumes_prg.xml", ID, dir.path());
        api::InstanceRef job = array.job("Corv", "CreateVolume",
                                         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"},
                                          {"ElementName", "mirrored"}, {"JobStatus", "2"}});
        ASSERT_EQ("100", text(array.read(job), "PercentComplete"));
        for (const auto& entry : array->getJobVolRefMapCopy())
            entries.insert(entry);
        ASSERT_LE(6u, entries.size()) << "two volumes, each with a view";
        for (const auto& entry : entries) {
            SCOPED_TRACE(entry.first);
            const api::InstanceRef first = mirrorOf(array, entry.first);
            const api::InstanceRef second = mirrorOf(array, entry.first);
            ASSERT_TRUE(first && second);
            EXPECT_EQ(entry.second, text(first, "Name"));
            EXPECT_NE(first.get(), second.get()) << "made from the files each time";
        }
    }
    Array again(PERSISTENT, "volumes_prg.xml", ID, dir.path());
    std::map<std::string, std::string> read;
    for (const auto& entry : again->getJobVolRefMapCopy())
        read.insert(entry);
    EXPECT_EQ(entries, read);
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.first);
        const api::InstanceRef first = mirrorOf(again, entry.first);
        ASSERT_TRUE(first);
        EXPECT_EQ(entry.second, text(first, "Name"));
        EXPECT_NE(first.get(), mirrorOf(again, entry.first).get()) << "after the start's read too";
    }
}

// The job map's entries that the cache file holds, as a session started
// from it reads them before its set-up: "key value" of each location.
Strings storedEntries(const std::string& dir)
{
    const std::string prefix = std::string(ID) + "/com.vantor.pelk.tirsa.xmlreader.Session.";
    com::vantor::pelk::bexl::io::Properties p;
    p.setProperty(prefix + "xmlfilepath", fixture("volumes_instances.xml"));
    p.setProperty(prefix + "prgxmlfilepath", fixture("volumes_prg.xml"));
    p.setProperty("PDCConfigData", std::string(XMLSIM_TEST_DIR) + "/fixtures/session/array_pdc.xml");
    p.setProperty("VERSION", "80");
    p.setProperty("db.dir", dir);
    for (const auto& kv : PERSISTENT)
        p.setProperty(kv.first, kv.second);
    testing::internal::CaptureStdout();
    api::SessionRef ref(new xr::Session(ID, p));
    testing::internal::GetCapturedStdout();
    xr::Session& session = static_cast<xr::Session&>(*ref);
    session.findClass("CIM_ManagedElement", true);
    Strings out;
    const api::ClassDef* location = session.findClass("VANTOR_Location", true);
    if (location == nullptr)
        return {"no location class"};
    for (api::Session::InstanceIteratorRef it = session.getCachedInstances(*location, api::PropertySet::EMPTY);
         it->hasNext();) {
        const api::InstanceRef entry = it->next();
        const std::string key = text(entry, "PhysicalPosition");
        if (key.rfind("JobVolRefMap ", 0) == 0)
            out.push_back(key.substr(13) + " " + text(entry, "Name"));
    }
    std::sort(out.begin(), out.end());
    session.releaseInstances();
    return out;
}

// What a job's end makes (its volumes, their views, the job map's mirror
// records) no reader knows before the end is stored: the end writes their
// values as it makes them, and holds no second copy of each beside them
// until it is stored. Each volume comes whole, with its view.
TEST(VolumePersistence, AnEndHoldsOneCopyOfWhatItMakes)
{
    if (!tirsatest::PeakBytes::counted())
        GTEST_SKIP() << "no sanitizer counts the bytes requested";
    const int VOLUMES = 200;
    bexltest::TempDir dir;
    Array array(PERSISTENT, "volumes_prg.xml", ID, dir.path());
    api::InstanceRef job;
    long long peak = 0;
    long long held = 0;
    {
        const long long before = tirsatest::requestedBytes();
        const tirsatest::PeakBytes watch;
        job = array.job("Corv", "CreateVolume",
                        {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"}, {"ElementName", "made"},
                         {"JobStatus", std::to_string(VOLUMES)}});
        ASSERT_EQ("100", text(array.read(job), "PercentComplete"));
        peak = watch.peak();
        held = tirsatest::requestedBytes() - before;
    }
    Strings made;
    for (int i = 1; i <= VOLUMES + 1; ++i) {
        const std::string id = array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=" + std::to_string(i));
        if (id.empty())
            continue;
        const api::InstanceRef volume = array.at(id);
        const api::InstanceRef view = array.at(array->GetInstanceRefFromJobVolRefMap(id));
        const bool its = view && text(view, "SVDeviceID") == text(volume, "DeviceID") &&
                         text(view, "SVConsumableBlocks") == text(volume, "ConsumableBlocks");
        made.push_back(text(volume, "ElementName") + " " + text(volume, "ConsumableBlocks") + " " +
                       text(volume, "VantorIsMapped") + " " + (its ? "viewed" : view ? "another view" : "no view"));
    }
    EXPECT_EQ(Strings(VOLUMES, "made 2048 true viewed"), made);
    // Beside what stays (the volumes, their views, what the listener
    // heard), what lives only while the end is open: its notes, its
    // records, its announcements; no copy of what it makes, nor of the
    // names the cache keys its records by.
    EXPECT_LT((peak - held) / VOLUMES, 15 * 1024 + 512)
        << "bytes a volume while the end was open, beside " << held / VOLUMES << " that stay";
    // The write whole that the end asked for is over before the files go.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() != ".journal") {
            EXPECT_TRUE(tirsatest::foldSettled(entry.path().string()));
        }
}

// Earlier runs kept each volume's ElementName in an entry of the job map
// that nothing reads. A volume made now writes none; entries of an earlier
// run are read by no one after a start, and the start takes them out of
// the cache file, so that the next one finds the file without them.
TEST(VolumePersistence, ElementNameEntriesAreWrittenNoMoreAndDroppedAtAStart)
{
    bexltest::TempDir dir;
    const std::string unread = xr::Session::ELEMENT_NAME_ENTRY;
    Strings kept;
    {
        Array array(PERSISTENT, "volumes_prg.xml", ID, dir.path());
        api::InstanceRef job = array.job("Corv", "CreateVolume",
                                         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"},
                                          {"ElementName", "named"}, {"JobStatus", "1"}});
        ASSERT_EQ("100", text(array.read(job), "PercentComplete"));
        for (const auto& entry : array->getJobVolRefMapCopy())
            kept.push_back(entry.first + " " + entry.second);
        std::sort(kept.begin(), kept.end());
        ASSERT_FALSE(kept.empty());
    }
    EXPECT_EQ(kept, storedEntries(dir.path()));
    // As an earlier run left them.
    {
        xr::Load load;
        Array earlier(PERSISTENT, "volumes_prg.xml", ID, dir.path());
        earlier->AddInstanceRefToJobVolRefMap(load, unread + "named", "0001");
        earlier->AddInstanceRefToJobVolRefMap(load, unread + "other", "0002");
    }
    Strings left = kept;
    left.push_back(unread + "named 0001");
    left.push_back(unread + "other 0002");
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left, storedEntries(dir.path()));
    {
        Array started(PERSISTENT, "volumes_prg.xml", ID, dir.path());
        Strings read;
        for (const auto& entry : started->getJobVolRefMapCopy())
            read.push_back(entry.first + " " + entry.second);
        std::sort(read.begin(), read.end());
        EXPECT_EQ(kept, read);
    }
    EXPECT_EQ(kept, storedEntries(dir.path()));
}

// A pool's space after a restart: its record's figure less what the
// volumes made on it before hold, so that it never gives the same space
// twice.
TEST(VolumePersistence, APoolsUsedSpaceIsTakenAgainAtARestart)
{
    bexltest::TempDir dir;
    std::string shipped, left;
    {
        Array array(PERSISTENT, "volumes_prg.xml", ID, dir.path());
        shipped = text(array.at(THIN_POOL), "RemainingManagedSpace");
        // 20 MiB and a size between blocks: 20 MiB and one block more.
        for (const char* size : {"20971520", "20971521"}) {
            api::InstanceRef job = array.job("Corv", "CreateVolume",
                                             {{"Name", THIN_POOL}, {"OtherRecoveryAction", size},
                                              {"ElementName", "used"}});
            ASSERT_EQ("7", text(array.read(job), "JobState"));
        }
        left = text(array.at(THIN_POOL), "RemainingManagedSpace");
        ASSERT_EQ(std::to_string(std::stoull(shipped) - 41943040 - 512), left);
    }
    Array again(PERSISTENT, "volumes_prg.xml", ID, dir.path());
    EXPECT_EQ(left, text(again.at(THIN_POOL), "RemainingManagedSpace"));
    // What is left is all it gives: a volume of the whole shipped space fails.
    api::InstanceRef tooBig = again.job("Corv", "CreateVolume",
                                        {{"Name", THIN_POOL}, {"OtherRecoveryAction", shipped}, {"ElementName", "big"}});
    // The read runs the job: it comes before the job's description is read.
    const std::string state = text(again.read(tooBig), "JobState");
    EXPECT_EQ("10 No space left in pool " + THIN_POOL_SHOWN, state + " " + text(tooBig, "ErrorDescription"));
    EXPECT_EQ(left, text(again.at(THIN_POOL), "RemainingManagedSpace"));
}

// A replica job's record: listed, under its pair key, with the volumes
// paired, after the restart as before it.
TEST(VolumePersistence, AReplicasSynchronizationComesBackAfterARestart)
{
    bexltest::TempDir dir;
    std::string sourceId, targetId, recordName, pairKey;
    {
        Array array(PERSISTENT, "volumes_prg.xml", ID, dir.path());
        api::InstanceRef create = array.job("Corv", "CreateVolume",
                                            {{"Name", CORV_POOL}, {"OtherRecoveryAction", "2048"}});
        array.read(create);
        sourceId = array->GetInstanceRefFromJobVolRefMap(create->instanceName() + "dev=1");
        ASSERT_TRUE(array.at(sourceId));
        api::InstanceRef job = array.job("Corv", "CreateReplica",
                                         {{"Name", CORV_POOL}, {"ErrorDescription", "7"},
                                          {"ElementName", "replica"}},
                                         [&](xr::CallStores& change, const api::InstanceRef& j) {
                                             array->AddInstanceRefToJobVolRefMap(change,
                                                                                 j->instanceName() + "+src", sourceId);
                                         });
        array.read(job);
        targetId = array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1");
        const api::InstanceRef target = array.at(targetId);
        ASSERT_TRUE(target);
        const xr::Session::InstanceVector listed = array->synchronizationsCopy();
        ASSERT_EQ(1u, listed.size());
        recordName = listed[0]->instanceName();
        pairKey = text(target, "DeviceID") + CORV_SYSTEM + text(array.at(sourceId), "DeviceID") +
                  CORV_SYSTEM;
        ASSERT_EQ(listed[0].get(), array.at(pairKey).get());
    }
    Array again(PERSISTENT, "volumes_prg.xml", ID, dir.path());
    const xr::Session::InstanceVector listed = again->synchronizationsCopy();
    ASSERT_EQ(1u, listed.size());
    const api::InstanceRef record = listed[0];
    EXPECT_EQ(recordName, record->instanceName());
    EXPECT_EQ((Strings{"SyncType=7", "CopyState=0", "PercentSynced=100"}),
              texts(record, {"SyncType", "CopyState", "PercentSynced"}));
    EXPECT_EQ(record.get(), again.at(pairKey).get());
    EXPECT_EQ(record.get(), again.at(recordName).get());
    const api::InstanceRef source = again.at(sourceId);
    const api::InstanceRef target = again.at(targetId);
    ASSERT_TRUE(source);
    ASSERT_TRUE(target);
    EXPECT_EQ(target.get(), again->GetInstanceRefFromVoltoVolRefMap(source).get());
    EXPECT_EQ(source.get(), again->GetInstanceRefFromVoltoVolRefMap(target).get());
    EXPECT_EQ(source.get(), record->getProperty("SystemElement").getValue().getReference().get());
    EXPECT_EQ(target.get(), record->getProperty("SyncedElement").getValue().getReference().get());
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

// A change whose write fails, or that its code leaves by an exception, is
// taken back whole by the one log its steps filled as they went, the site
// listing nothing: the session's maps and lists, the pool's charge and
// figures, the instance changed in place and the cache are as before it; a
// change that is stored keeps all of it.
TEST(VolumePersistence, AChangeThatCannotBeStoredIsTakenBackWhole)
{
    bexltest::TempDir dir;
    Array array(PERSISTENT, "volumes_prg.xml", "h71g:taken", dir.path());
    const std::string journal = dir.path() + "/xmlReaderSession.h71g_taken.InstCache.db.journal";
    const api::InstanceRef pool = array.at(CORV_POOL);
    const api::InstanceRef group = array.at(GROUP);
    ASSERT_TRUE(pool && group);
    const auto nameOf = [](const api::InstanceRef& i) { return i ? i->instanceName() : std::string("null"); };
    const auto state = [&] {
        std::ostringstream all;
        all << array.state();
        all << "pair " << nameOf(array->GetInstanceRefFromVoltoVolRefMap(pool)) << "\n";
        all << "space " << array->spaceLeft(pool) << " " << text(pool, "RemainingManagedSpace") << "\n";
        all << "group " << text(group, "ElementName") << "\n";
        return all.str();
    };
    const auto change = [&](xr::Change& load) {
        array->AddInstanceRefToInstIDMap(load, "taken id", group);
        array->RemoveInstanceRefToInstIDMap(load, CORV_POOL);
        array->AddInstanceRefToKeyPropsMap(load, "taken key", group);
        array->AddInstanceRefToJobVolRefMap(load, "taken job", "taken volume");
        array->AddTostrVecRefMap(load, "taken list", {pool, group});
        array->InsertTostrVecRefMap(load, CORV_POOL, group);
        array->AddInstanceRefToVoltoVolRefMap(load, pool, group);
        ASSERT_TRUE(array->takeSpace(load, array.ref, pool, "taken holder", 1048576));
        Array::set(load, group, "ElementName", "taken");
        array->cacheInstance(load, group, true, 1);
        array->flushCachedInstances(load);
    };
    const std::string before = state();
    // Left by an exception: not stored, taken back.
    try {
        xr::CallStores call(*array.operator->());
        change(call);
        throw std::runtime_error("left half made");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(before, state());
    {
        ::unlink(journal.c_str());
        ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
        xr::CallStores call(*array.operator->());
        change(call);
        EXPECT_THROW(call.commit(), api::Exception);
    }
    EXPECT_EQ(before, state());
    ASSERT_EQ(0, ::unlink(journal.c_str()));
    {
        xr::CallStores call(*array.operator->());
        change(call);
        call.commit();
    }
    const std::string after = state();
    EXPECT_NE(before, after);
    for (const char* made : {"id taken id", "key taken key", "job taken job taken volume", "list taken list",
                             "group taken"})
        EXPECT_NE(std::string::npos, after.find(made)) << made;
}

}  // namespace
