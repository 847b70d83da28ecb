// Volume materialisation and the volume view: the volume a job describes,
// its name, counter, properties and map entries, the growth of a
// registered volume, and the view with the pool's charge, the association
// records and the two indications that follow a new volume.
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VolumeTestSupport.h"
#include "XMLInstanceParser.h"
#include "support/LogCapture.h"

namespace volumetest {
namespace {

const Strings VOLUME_PROPERTIES = {
    "CreationClassName", "DeviceID", "SystemCreationClassName", "SystemName", "VantorWWN", "Caption",
    "BlockSize", "ConsumableBlocks", "ElementName", "Name", "VantorSpaceConsumed", "VantorIsComposite",
    "ThinlyProvisioned", "VantorIsMapped", "VantorIsBound", "Usage", "StatusDescriptions", "Access",
    "VantorRewindorEnabled", "VantorRaidLevel", "VantorDataFormat"};

// A job that only describes a volume, as a provisioning method leaves it.
api::InstanceRef describe(Array& array, const std::string& family, const Settings& props)
{
    return array.record(family, "CreateVolume", props);
}

struct Made {
    const char* name;
    const char* family;  // of the service that makes the job
    uint64_t counter;
    Settings job;
    Strings volume;  // every property of the table, in order
};

TEST(VolumeMaterialisationTest, CreationsOfBothFamilies)
{
    const Made cases[] = {
        {"corvanta, counter 26", "Corv", 26,
         {{"Name", CORV_POOL}, {"OtherRecoveryAction", "104857600"}, {"ElementName", "vol-a"}},
         {"CreationClassName=Corv_StorageVolume", "DeviceID=0001A",
          "SystemCreationClassName=Corv_StorageSystem", "SystemName=" + CORV_SYSTEM,
          "VantorWWN=6000000000000000000000000000001A", "Caption=" + CORV_POOL, "BlockSize=512",
          "ConsumableBlocks=204800", "ElementName=vol-a", "Name=0001A", "VantorSpaceConsumed=104857600",
          "VantorIsComposite=false", "ThinlyProvisioned=false", "VantorIsMapped=true",
          "VantorIsBound=true", "Usage=2", "StatusDescriptions=[OK,ONLINE]", "Access=3",
          "VantorRewindorEnabled=false", "VantorRaidLevel=RAID5", "VantorDataFormat=FBA"}},
        // 1000 bytes are held by two whole blocks.
        {"farlight, counter 1, thin pool name, 1000 bytes", "Farl", 1,
         {{"Name", "pool TP0000 x"}, {"OtherRecoveryAction", "1000"}, {"ElementName", "f"}},
         {"CreationClassName=Farl_StorageVolume", "DeviceID=0000001",
          "SystemCreationClassName=Farl_StorageSystem", "SystemName=" + FARL_SYSTEM,
          "VantorWWN=60000000000000000000000000000001", "Caption=pool TP0000 x", "BlockSize=512",
          "ConsumableBlocks=2", "ElementName=f", "Name=0000001", "VantorSpaceConsumed=1024",
          "VantorIsComposite=false", "ThinlyProvisioned=true", "VantorIsMapped=true",
          "VantorIsBound=true", "Usage=2", "StatusDescriptions=[OK,ONLINE]", "Access=3",
          "VantorRewindorEnabled=false", "VantorRaidLevel=RAID5", "VantorDataFormat=FBA"}},
        {"counter past the padding, size with trailing text", "Corv", 0x123456,
         {{"Name", CORV_POOL}, {"OtherRecoveryAction", " 2048 bytes"}, {"ElementName", "big"}},
         {"CreationClassName=Corv_StorageVolume", "DeviceID=123456",
          "SystemCreationClassName=Corv_StorageSystem", "SystemName=" + CORV_SYSTEM,
          "VantorWWN=60000000000000000000000000123456", "Caption=" + CORV_POOL, "BlockSize=512",
          "ConsumableBlocks=4", "ElementName=big", "Name=123456", "VantorSpaceConsumed=2048",
          "VantorIsComposite=false", "ThinlyProvisioned=false", "VantorIsMapped=true",
          "VantorIsBound=true", "Usage=2", "StatusDescriptions=[OK,ONLINE]", "Access=3",
          "VantorRewindorEnabled=false", "VantorRaidLevel=RAID5", "VantorDataFormat=FBA"}},
        {"size without digits", "Farl", 99,
         {{"Name", FARL_POOL}, {"OtherRecoveryAction", "many"}, {"ElementName", "z"}},
         {"CreationClassName=Farl_StorageVolume", "DeviceID=0000099",
          "SystemCreationClassName=Farl_StorageSystem", "SystemName=" + FARL_SYSTEM,
          "VantorWWN=60000000000000000000000000000063", "Caption=" + FARL_POOL, "BlockSize=512",
          "ConsumableBlocks=0", "ElementName=z", "Name=0000099", "VantorSpaceConsumed=0",
          "VantorIsComposite=false", "ThinlyProvisioned=false", "VantorIsMapped=true",
          "VantorIsBound=true", "Usage=2", "StatusDescriptions=[OK,ONLINE]", "Access=3",
          "VantorRewindorEnabled=false", "VantorRaidLevel=RAID5", "VantorDataFormat=FBA"}},
    };
    for (const Made& c : cases) {
        xr::Load load;
        // The array of the other family is left out in the "80" mode.
        Array array(Settings{{"VERSION", std::string(c.family) == "Farl" ? "72" : "80"}});
        api::InstanceRef job = describe(array, c.family, c.job);
        xr::Session::uniqueID = c.counter;
        xr::Session::JobVolMap entries = array->getJobVolRefMapCopy();
        const api::InstanceRef volume = array->makeAVolume(load, job, "1");
        ASSERT_TRUE(volume) << c.name;
        EXPECT_EQ(c.volume, texts(volume, VOLUME_PROPERTIES)) << c.name;
        EXPECT_EQ(c.counter + 1, xr::Session::uniqueID.load()) << c.name;

        const std::string device = text(volume, "DeviceID");
        const std::string system = text(volume, "SystemName");
        const std::string name = volumeName(c.family, device, system);
        EXPECT_EQ(name, volume->instanceName()) << c.name;
        EXPECT_EQ(volume.get(), array.at(name).get()) << c.name;
        const xr::Session::InstanceVector listed = array->getStrVecRefMap(system);
        ASSERT_EQ(1u, listed.size()) << c.name;
        EXPECT_EQ(volume.get(), listed[0].get()) << c.name;
        // The job names its volume, and nothing else is noted: the name the
        // client gave is the volume's alone.
        entries.emplace(job->instanceName() + "dev=1", name);
        EXPECT_EQ(entries, array->getJobVolRefMapCopy()) << c.name;
        // Making the volume announces nothing: that is the view's work.
        EXPECT_EQ(Strings(), array.listener->all()) << c.name;
    }
}

TEST(VolumeMaterialisationTest, SecondVolumeOfAJobGoesFirstInTheSystemsList)
{
    xr::Load load;
    Array array;
    api::InstanceRef job = describe(array, "Corv", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "512"}});
    xr::Session::uniqueID = 40;
    const api::InstanceRef first = array->makeAVolume(load, job, "1");
    const api::InstanceRef second = array->makeAVolume(load, job, "2");
    ASSERT_TRUE(first && second);
    EXPECT_EQ("00028", text(first, "DeviceID"));
    EXPECT_EQ("00029", text(second, "DeviceID"));
    const xr::Session::InstanceVector listed = array->getStrVecRefMap(CORV_SYSTEM);
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ(second.get(), listed[0].get());
    EXPECT_EQ(first.get(), listed[1].get());
    EXPECT_EQ(first->instanceName(), array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
    EXPECT_EQ(second->instanceName(), array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=2"));
}

TEST(VolumeMaterialisationTest, PlaceholderJobAndOwners)
{
    struct Case {
        const char* name;
        const char* owner;  // nullptr: the job keeps its own
        bool noName;
        Strings keys;
        const char* logged;  // the DEBUG line of a one-word owner, or ""
    };
    const Case cases[] = {
        {"job without a name", nullptr, true,
         {"CreationClassName=Farl_StorageVolume", "SystemCreationClassName=ARRAY+11111111",
          "SystemName=ARRAY+11111111", "Caption=pool", "ElementName=dummy", "ConsumableBlocks=204800"},
         "DEBUG : makeAVolume error..cleanup dunmere db and restart ARRAY+11111111"},
        {"owner of three words", "Corv_StorageSystem CORVANTA+9 extra", false,
         {"CreationClassName=Corv_StorageVolume", "SystemCreationClassName=Corv_StorageSystem",
          "SystemName=CORVANTA+9", "Caption=" + CORV_POOL, "ElementName=e", "ConsumableBlocks=2"},
         ""},
        {"owner of one word", "Corv_StorageSystem", false,
         {"CreationClassName=Corv_StorageVolume", "SystemCreationClassName=Corv_StorageSystem",
          "SystemName=ARRAY+11111111", "Caption=" + CORV_POOL, "ElementName=e", "ConsumableBlocks=2"},
         "DEBUG : makeAVolume error..cleanup dunmere db and restart ARRAY+11111111"},
        {"owner of no word", "   ", false,
         {"CreationClassName=Farl_StorageVolume", "SystemCreationClassName=ARRAY+11111111",
          "SystemName=ARRAY+11111111", "Caption=" + CORV_POOL, "ElementName=e", "ConsumableBlocks=2"},
         "DEBUG : makeAVolume error..cleanup dunmere db and restart ARRAY+11111111"},
    };
    for (const Case& c : cases) {
        xr::Load load;
        Array array;
        api::InstanceRef job;
        if (c.noName) {
            // A job record without its description.
            const api::ClassDef& cd = array.cls("QX_ConcreteJob");
            api::PropertySet keys;
            keys.add(api::Property(cd.getProperty("InstanceID"), Value("4242", Type::TYPE_STRING)));
            job = cd.newInstance(array.ref, keys, api::PropertySet::EMPTY);
        } else {
            job = describe(array, "Corv",
                           {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}, {"ElementName", "e"},
                            {"Owner", c.owner}});
        }
        tirsatest::LogCapture log;
        const api::InstanceRef volume = array->makeAVolume(load, job, "1");
        ASSERT_TRUE(volume) << c.name;
        EXPECT_EQ(c.keys, texts(volume, {"CreationClassName", "SystemCreationClassName", "SystemName",
                                         "Caption", "ElementName", "ConsumableBlocks"}))
            << c.name;
        const Strings oneWord = log.lines("DEBUG : makeAVolume error");
        EXPECT_EQ(*c.logged ? Strings{c.logged} : Strings(), oneWord) << c.name;
        if (c.noName) {
            EXPECT_EQ((Strings{"Name=pool", "OtherRecoveryAction=104857600", "ElementName=dummy",
                               "Notify=CreateVolume", "Owner=ARRAY+11111111"}),
                      texts(job, {"Name", "OtherRecoveryAction", "ElementName", "Notify", "Owner"}));
        }
    }
}

TEST(VolumeMaterialisationTest, SnapshotDeletionMakesAnUnregisteredVolume)
{
    xr::Load load;
    Array array;
    api::InstanceRef job = array.record("Corv", "DeleteSnapshot",
                                     {{"Name", CORV_POOL}, {"OtherRecoveryAction", "4096"}, {"ElementName", "s"}});
    xr::Session::uniqueID = 7;
    const api::InstanceRef volume = array->makeAVolume(load, job, "1");
    ASSERT_TRUE(volume);
    EXPECT_EQ((Strings{"DeviceID=00007", "VantorWWN=60000000000000000000000000000007",
                       "Caption=" + CORV_POOL, "ConsumableBlocks=<absent>", "ElementName=<absent>",
                       "Usage=<absent>"}),
              texts(volume, {"DeviceID", "VantorWWN", "Caption", "ConsumableBlocks", "ElementName", "Usage"}));
    EXPECT_EQ(8u, xr::Session::uniqueID.load());
    EXPECT_FALSE(array.at(volume->instanceName()));
    EXPECT_TRUE(array->getStrVecRefMap(CORV_SYSTEM).empty());
    EXPECT_EQ("", array->GetInstanceRefFromJobVolRefMap("s"));
    EXPECT_EQ("", array->GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
}

TEST(VolumeMaterialisationTest, GrowthOfARegisteredVolume)
{
    xr::Load load;
    Array array;
    api::InstanceRef create = describe(array, "Corv",
                                       {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1048576"}, {"ElementName", "old"}});
    const api::InstanceRef volume = array->makeAVolume(load, create, "1");
    ASSERT_TRUE(volume);
    const Strings before = texts(volume, VOLUME_PROPERTIES);
    const uint64_t counter = xr::Session::uniqueID.load();

    api::InstanceRef grow = describe(array, "Corv",
                                     {{"Name", volume->instanceName()}, {"OtherRecoveryAction", "2048"},
                                      {"ElementName", "grown"}});
    tirsatest::LogCapture log;
    const api::InstanceRef grown = array->makeAVolume(load, grow, "1");
    EXPECT_EQ(volume.get(), grown.get());
    Strings expected = before;
    for (std::string& line : expected) {
        if (line.rfind("ConsumableBlocks=", 0) == 0)
            line = "ConsumableBlocks=4";
        if (line.rfind("ElementName=", 0) == 0)
            line = "ElementName=grown";
    }
    EXPECT_EQ(expected, texts(volume, VOLUME_PROPERTIES));
    EXPECT_EQ(counter, xr::Session::uniqueID.load());
    EXPECT_EQ(Strings{"DEBUG : makeAVolume complete for expand " + volume->instanceName()},
              log.lines("DEBUG : makeAVolume"));

    const std::string unknown = volumeName("Corv", "FFFFF", CORV_SYSTEM);
    api::InstanceRef missing = describe(array, "Corv", {{"Name", unknown}, {"OtherRecoveryAction", "1"}});
    EXPECT_FALSE(array->makeAVolume(load, missing, "1"));
    EXPECT_EQ(Strings{"ERROR : vol does not exist to expand " + unknown}, log.lines("ERROR : "));
    EXPECT_EQ(counter, xr::Session::uniqueID.load());
}

TEST(VolumeMaterialisationTest, NamesakeLeavesTheIdentifierMap)
{
    xr::Load load;
    Array array;
    api::InstanceRef job = describe(array, "Corv", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "512"}});
    xr::Session::uniqueID = 300;
    const api::InstanceRef first = array->makeAVolume(load, job, "1");
    ASSERT_TRUE(first);
    xr::Session::uniqueID = 300;
    const api::InstanceRef second = array->makeAVolume(load, job, "2");
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->instanceName(), second->instanceName());
    EXPECT_EQ(second.get(), array.at(second->instanceName()).get());
}

TEST(VolumeMaterialisationTest, ConcurrentCreationsNeverShareANumber)
{
    Array array;
    xr::Session::uniqueID = 1000;
    const int threads = 4, each = 25;
    std::vector<std::vector<api::InstanceRef>> made(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                xr::Load load;
                // Each thread its own job record: records have no lock.
                api::InstanceRef own = describe(array, "Corv",
                                                {{"Name", CORV_POOL}, {"OtherRecoveryAction", "512"}});
                made[t].push_back(array->makeAVolume(load, own, "1"));
            }
        });
    }
    for (std::thread& t : running)
        t.join();
    std::set<std::string> devices, wwns;
    for (const auto& list : made)
        for (const api::InstanceRef& v : list) {
            ASSERT_TRUE(v);
            devices.insert(text(v, "DeviceID"));
            wwns.insert(text(v, "VantorWWN"));
            EXPECT_EQ(text(v, "DeviceID"), text(v, "VantorWWN").substr(27)) << v->instanceName();
        }
    EXPECT_EQ(static_cast<std::size_t>(threads * each), devices.size());
    EXPECT_EQ(static_cast<std::size_t>(threads * each), wwns.size());
}

// ---- the view

const Strings VIEW_PROPERTIES = {
    "SPInstanceID", "SVDeviceID", "SVSystemName", "SVCreationClassName", "SVSystemCreationClassName",
    "SPCreationClassName", "SPPoolID", "VantorSpaceConsumed", "AFSPSpaceConsumed", "SVConsumableBlocks",
    "SVBlockSize", "VantorSPRemainingManagedSpace", "VantorSPRemainingRawCapacity",
    "VantorSVMetaDataSubscribedCapacity", "VantorDiskDriveType", "VantorSPTotalManagedSpace",
    "VantorSPTotalRawCapacity", "VantorSVRewindorEnabled", "VantorSVIsComposite", "VantorSVIsMapped",
    "VantorSVIsBound", "VantorSVThinlyProvisioned", "VantorSVDataFormat", "SSElementName", "SVName",
    "SVElementName", "VantorRaidLevel", "VantorSVWWN", "SVUsage", "StatusDescriptions"};
const Strings POOL_PROPERTIES = {"PoolID", "RemainingManagedSpace", "VantorRemainingRawCapacity",
                                 "VantorSubscribedCapacity", "TotalManagedSpace"};

// The records recorded under an instance: "<leaf> <name> <antecedent> <dependent>".
Strings records(Array& array, const api::InstanceRef& instance)
{
    Strings out;
    for (const xr::Session::AssociationList& list : array->getAssociationEntries(*instance))
        for (const xr::XMLInstance* record : list) {
            std::string line = record->GetLeafClass() + " " + record->GetInstanceName();
            for (const xr::XMLProperty& p : record->GetXMLPropertyVector())
                line += " " + p.GetName() + "=" + p.GetValue();
            out.push_back(line);
        }
    return out;
}

struct ViewCase {
    const char* name;
    const char* version;
    const char* family;
    std::string pool;
    const char* size;
    Strings view;  // every view property, in order
    Strings pool_after;
    const char* blockSize;  // the volume's, after
    const char* charged;    // what the pool gave: the volume's blocks
};

// A volume its pool cannot hold is refused its view: the pool, its
// records and the listener are as they were (no charge past empty).
TEST(VolumeViewTest, AVolumeThePoolCannotHoldGetsNoView)
{
    struct Case {
        const char* name;
        const char* version;
        const char* family;
        std::string pool;
        const char* size;
        const char* remaining;
    };
    const Case cases[] = {
        // Blocks of 4096 bytes: 16 GiB, more than the pool's 10 GiB.
        {"farlight", "72", "Farl", FARL_POOL, "2147483648", "10737418240"},
        // 100 MiB, the pool's whole size, of which it has 50 left.
        {"thin corvanta pool", "80", "Corv", THIN_POOL, "104857600", "52428800"},
    };
    for (const Case& c : cases) {
        xr::Load load;
        Array array(Settings{{"VERSION", c.version}});
        api::InstanceRef job =
            describe(array, c.family, {{"Name", c.pool}, {"OtherRecoveryAction", c.size}, {"ElementName", "v-1"}});
        const api::InstanceRef volume = array->makeAVolume(load, job, "1");
        ASSERT_TRUE(volume) << c.name;
        volume->setProperty("BlockSize", Value(Value::uint64(4096), Type::TYPE_UINT64));
        const api::InstanceRef pool = array.at(c.pool);
        ASSERT_TRUE(pool) << c.name;
        const Strings before = texts(pool, POOL_PROPERTIES);
        EXPECT_FALSE(xr::Session::sendVolumeViewIndication(load, array.ref, job, volume)) << c.name;
        EXPECT_EQ(before, texts(pool, POOL_PROPERTIES)) << c.name;
        EXPECT_EQ(Strings{}, records(array, pool)) << c.name;
        EXPECT_EQ(Strings{}, array.listener->all()) << c.name;
        EXPECT_EQ(c.remaining, text(pool, "RemainingManagedSpace")) << c.name;
    }
}

TEST(VolumeViewTest, ViewPoolChargeRecordsAndIndications)
{
    xr::Session::uniqueID = 0x50;
    const ViewCase cases[] = {
        {"corvanta, 80 mode, size of 100 MiB from one GiB", "80", "Corv", CORV_POOL, "104857600",
         {"SPInstanceID=CORVANTA000123_C0001", "SVDeviceID=00050", "SVSystemName=" + CORV_SYSTEM,
          "SVCreationClassName=Corv_StorageVolume", "SVSystemCreationClassName=Corv_StorageSystem",
          "SPCreationClassName=Corv_VirtualProvisioningPool", "SPPoolID=Pool C1",
          "VantorSpaceConsumed=786432", "AFSPSpaceConsumed=786432", "SVConsumableBlocks=204800",
          "SVBlockSize=512", "VantorSPRemainingManagedSpace=0", "VantorSPRemainingRawCapacity=0",
          "VantorSVMetaDataSubscribedCapacity=104858600", "VantorDiskDriveType=SAS NL_SAS MIXED",
          "VantorSPTotalManagedSpace=4294967296", "VantorSPTotalRawCapacity=4294967296",
          "VantorSVRewindorEnabled=false", "VantorSVIsComposite=false", "VantorSVIsMapped=true",
          "VantorSVIsBound=true", "VantorSVThinlyProvisioned=false", "VantorSVDataFormat=FBA",
          "SSElementName=RAID5", "SVName=v-1", "SVElementName=v-1", "VantorRaidLevel=RAID5",
          "VantorSVWWN=60000000000000000000000000000050", "SVUsage=2", "StatusDescriptions=[OK,ONLINE]"},
         {"PoolID=Pool C1", "RemainingManagedSpace=968884224", "VantorRemainingRawCapacity=968884224",
          "VantorSubscribedCapacity=104858600", "TotalManagedSpace=4294967296"},
         "512", "104857600"},
        {"farlight, other mode", "72", "Farl", FARL_POOL, "1073741824",
         {"SPInstanceID=Farlight_APM0001_P1", "SVDeviceID=0000081", "SVSystemName=" + FARL_SYSTEM,
          "SVCreationClassName=Farl_StorageVolume", "SVSystemCreationClassName=Farl_StorageSystem",
          "SPCreationClassName=Farl_UnifiedStoragePool", "SPPoolID=Farlight pool",
          "VantorSpaceConsumed=<absent>", "AFSPSpaceConsumed=3221225472", "SVConsumableBlocks=2097152",
          "SVBlockSize=512", "VantorSPRemainingManagedSpace=9663676416",
          "VantorSPRemainingRawCapacity=9663676416", "VantorSVMetaDataSubscribedCapacity=8589934597",
          "VantorDiskDriveType=SAS NL_SAS MIXED", "VantorSPTotalManagedSpace=21474836480",
          "VantorSPTotalRawCapacity=21474836480", "VantorSVRewindorEnabled=false",
          "VantorSVIsComposite=false", "VantorSVIsMapped=true", "VantorSVIsBound=true",
          "VantorSVThinlyProvisioned=false", "VantorSVDataFormat=FBA", "SSElementName=RAID5",
          "SVName=v-1", "SVElementName=v-1", "VantorRaidLevel=RAID5",
          "VantorSVWWN=60000000000000000000000000000051", "SVUsage=2", "StatusDescriptions=[OK,ONLINE]"},
         // Its blocks of 4096 bytes hold 8 GiB: the pool gives them all.
         {"PoolID=Farlight pool", "RemainingManagedSpace=2147483648", "VantorRemainingRawCapacity=2147483648",
          "VantorSubscribedCapacity=8589934597", "TotalManagedSpace=21474836480"},
         "4096", "8589934592"},
    };
    for (const ViewCase& c : cases) {
        xr::Load load;
        Array array(Settings{{"VERSION", c.version}});
        api::InstanceRef job = describe(array, c.family,
                                        {{"Name", c.pool}, {"OtherRecoveryAction", c.size}, {"ElementName", "v-1"}});
        const api::InstanceRef volume = array->makeAVolume(load, job, "1");
        ASSERT_TRUE(volume) << c.name;
        volume->setProperty("BlockSize", Value(Value::uint64(4096), Type::TYPE_UINT64));
        const api::InstanceRef pool = array.at(c.pool);
        ASSERT_TRUE(pool) << c.name;
        const int64_t ids = array->getMaxClassID();
        const std::string remaining = text(pool, "RemainingManagedSpace");

        tirsatest::LogCapture log;
        const api::InstanceRef view = xr::Session::sendVolumeViewIndication(load, array.ref, job, volume);
        ASSERT_TRUE(view) << c.name;
        EXPECT_EQ(std::string(c.family) + "_VolumeView", view->getClass().getName()) << c.name;
        EXPECT_EQ(c.view, texts(view, VIEW_PROPERTIES)) << c.name;
        EXPECT_EQ(c.pool_after, texts(pool, POOL_PROPERTIES)) << c.name;
        EXPECT_EQ(c.blockSize, text(volume, "BlockSize")) << c.name;
        EXPECT_EQ((Strings{"TIRSA_InstCreation " + volume->instanceName(),
                           "TIRSA_InstCreation " + view->instanceName(),
                           "TIRSA_InstModification " + pool->instanceName()}),
                  array.listener->all())
            << c.name;
        EXPECT_EQ(Strings{"DEBUG : poolRef indication tms " + remaining + " - " + c.charged},
                  log.lines("DEBUG : poolRef"))
            << c.name;

        // Five numbers drawn; the second and fourth name the records.
        EXPECT_EQ(ids + 5, array->getMaxClassID()) << c.name;
        const std::string family = c.family;
        const std::string poolAssoc = family == "Farl" ? "Farl_AllocatedFromStoragePoolView_USP_VV"
                                                       : "Corv_AllocatedFromStoragePoolView_VPP_VV";
        EXPECT_EQ((Strings{poolAssoc + " " + std::to_string(ids + 2 + 200000) + " Antecedent=" +
                           pool->instanceName() + " Dependent=" + view->instanceName()}),
                  records(array, pool))
            << c.name;
        EXPECT_EQ((Strings{family + "_BaseInstance_SV_VV " + std::to_string(ids + 4 + 200000) +
                           " Antecedent=" + volume->instanceName() + " Dependent=" + view->instanceName()}),
                  records(array, view))
            << c.name;

        EXPECT_EQ(view->instanceName(), array->GetInstanceRefFromJobVolRefMap(volume->instanceName())) << c.name;
        EXPECT_EQ(volume->instanceName(), array->GetInstanceRefFromJobVolRefMap(view->instanceName())) << c.name;
        EXPECT_EQ(view.get(), array.at(view->instanceName()).get()) << c.name;
        const xr::Session::InstanceVector views = array->getStrVecRefMap(pool->instanceName());
        ASSERT_FALSE(views.empty()) << c.name;
        EXPECT_EQ(view.get(), views.front().get()) << c.name;
    }
}

TEST(VolumeViewTest, NoViewForPlaceholderOrUnknownPools)
{
    struct Case {
        const char* name;
        std::string pool;
        Strings errors;
    };
    const Case cases[] = {
        {"placeholder pool", "pool", {}},
        {"placeholder name", "Name", {}},
        {"unknown pool", "root/vantor:Corv_VirtualProvisioningPool%InstanceID=nope",
         {"ERROR : send view indication : no pool registered under "
          "root/vantor:Corv_VirtualProvisioningPool%InstanceID=nope"}},
    };
    for (const Case& c : cases) {
        xr::Load load;
        Array array;
        api::InstanceRef job = describe(array, "Corv",
                                        {{"Name", c.pool}, {"OtherRecoveryAction", "1024"}, {"ElementName", "n"}});
        const api::InstanceRef volume = array->makeAVolume(load, job, "1");
        ASSERT_TRUE(volume) << c.name;
        const api::InstanceRef pool = array.at(CORV_POOL);
        const Strings poolBefore = texts(pool, POOL_PROPERTIES);
        const int64_t ids = array->getMaxClassID();
        tirsatest::LogCapture log;
        EXPECT_FALSE(xr::Session::sendVolumeViewIndication(load, array.ref, job, volume)) << c.name;
        EXPECT_EQ(c.errors, log.lines("ERROR : ")) << c.name;
        EXPECT_EQ(poolBefore, texts(pool, POOL_PROPERTIES)) << c.name;
        EXPECT_EQ(Strings(), array.listener->all()) << c.name;
        EXPECT_EQ(ids, array->getMaxClassID()) << c.name;
        EXPECT_EQ("", array->GetInstanceRefFromJobVolRefMap(volume->instanceName())) << c.name;
    }
}

TEST(VolumeViewTest, NothingIsSentWhenTheSessionHasIndicationsOff)
{
    xr::Load load;
    Array array(Settings{{"com.vantor.pelk.tirsa.api.Session.indications.enable", "false"}}, "volumes_prg.xml",
                "h71b:quiet");
    api::InstanceRef job = describe(array, "Corv", {{"Name", CORV_POOL}, {"OtherRecoveryAction", "1024"}});
    const api::InstanceRef volume = array->makeAVolume(load, job, "1");
    ASSERT_TRUE(volume);
    const api::InstanceRef view = xr::Session::sendVolumeViewIndication(load, array.ref, job, volume);
    ASSERT_TRUE(view);
    EXPECT_EQ(Strings(), array.listener->all());
    EXPECT_EQ("1073740800", text(array.at(CORV_POOL), "RemainingManagedSpace"));
}

}  // namespace
}  // namespace volumetest
