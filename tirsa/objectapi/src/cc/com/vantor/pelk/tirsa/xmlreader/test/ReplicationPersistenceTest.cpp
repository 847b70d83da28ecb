// The synchronization list across a restart of the session: with
// persistence on, what was listed at the stop is listed again, found under
// its pair key and its name, and the volumes it relates are paired again;
// what left the list stays gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

#include "Instance/ReplicationSupport.h"
#include "MethodTestSupport.h"
#include "support/CacheFilesWait.h"

namespace {

using namespace methodtest;
namespace rep = xr::replication;

struct Folder : assoctest::TempFolder {
    Folder() : TempFolder("/tmp/xmlsim_replication_XXXXXX") {}
};

// The method tests' array with its cache file in the folder.
class Array : public MethodSession {
public:
    Array(const std::string& dir, bool persist) : MethodSession(ID, dir, persist) {}
    xr::Session* operator->() const { return &session(); }
    // A volume of the fixture's array as a volume creation leaves it:
    // registered and, with persistence on, cached.
    tapi::InstanceRef newVolume(const std::string& device) const
    {
        xr::Load load;
        const tapi::ClassDef& type = cls("Corv_StorageVolume");
        tapi::PropertySet keys(4);
        for (const auto& key : Texts{{"CreationClassName", "Corv_StorageVolume"},
                                     {"SystemCreationClassName", "Corv_StorageSystem"},
                                     {"SystemName", "CORVANTA+0001"},
                                     {"DeviceID", device}})
            keys.add(tapi::Property(type.getProperty(key.first, false),
                                    tapi::Value(key.second, tapi::Type::TYPE_STRING)));
        tapi::InstanceRef volume = type.newInstance(sessionRef(), keys, tapi::PropertySet::EMPTY);
        volume->setProperty("ElementName", tapi::Value("vol " + device, tapi::Type::TYPE_STRING));
        volume->assurePopulated();
        session().AddInstanceRefToInstIDMap(load, volume->instanceName(), volume);
        if (xr::Session::getPersistOperation()) {
            xr::Load load;
            session().cacheInstance(load, volume, true, 1);
            session().flushCachedInstances(load);
        }
        return volume;
    }
    std::vector<std::string> listed() const
    {
        std::vector<std::string> out;
        for (const tapi::InstanceRef& r : session().synchronizationsCopy())
            out.push_back(r->instanceName());
        return out;
    }
    std::vector<std::string> enumerated(const std::string& className) const
    {
        std::vector<std::string> out;
        for (const tapi::InstanceRef& r : instances(className))
            out.push_back(r->instanceName());
        return out;
    }

    static constexpr const char* ID = "ReplicationPersistence";
};

std::string nameOf(const tapi::InstanceRef& instance)
{
    return instance ? instance->instanceName() : "<none>";
}

std::string copyState(const tapi::InstanceRef& record)
{
    const tapi::FoundProperty p = record ? record->findProperty("CopyState") : nullptr;
    return p != nullptr && p->getValue().isAssigned() ? p->getValue().toString() : "<unset>";
}

// The cache keeps one record per name, in the order of its names.
std::vector<std::string> inCacheOrder(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

TEST(ReplicationPersistence, TheListComesBackWithItsKeysAndVolumePairs)
{
    xr::Load load;
    Folder dir;
    std::string source, t1, t2, kept12, kept1t;
    std::vector<std::string> before;
    {
        Array a(dir.path, true);
        const tapi::InstanceRef s = a.newVolume("0A01");
        const tapi::InstanceRef v1 = a.newVolume("0B01");
        const tapi::InstanceRef v2 = a.newVolume("0B02");
        source = s->instanceName();
        t1 = v1->instanceName();
        t2 = v2->instanceName();

        const tapi::InstanceRef r1 = rep::makeElementSynchronization(load, a.session(), s, v1);
        rep::registerSynchronization(load, a.session(), r1, s, v1);
        const tapi::InstanceRef r2 = rep::makeElementSynchronization(load, a.session(), s, v2);
        rep::registerSynchronization(load, a.session(), r2, s, v2);
        // Taken off before the stop: stays gone.
        const tapi::InstanceRef r3 = rep::makeElementSynchronization(load, a.session(), v1, v2);
        rep::registerSynchronization(load, a.session(), r3, v1, v2);
        // A second record of r1's pair, then r1 taken off: the second one,
        // still listed, must be what the cache holds under the name.
        const tapi::InstanceRef r1b = rep::makeSynchronization(
            load, a.session(), rep::CLASS_QX_StorageSynchronized, s, v1,
            {{"CopyState", rep::u16(10)}, {"SyncType", rep::u16(6)}});
        rep::registerSynchronization(load, a.session(), r1b, s, v1);
        ASSERT_TRUE(a->removeSynchronization(load, r1));
        ASSERT_TRUE(a->removeSynchronization(load, r3));
        before = a.listed();
        ASSERT_EQ((std::vector<std::string>{r2->instanceName(), r1b->instanceName()}), before);
        kept12 = rep::pairKey(s, v2);
        kept1t = rep::pairKey(s, v1);
    }

    Array b(dir.path, true);
    EXPECT_EQ(inCacheOrder(before), b.listed());
    EXPECT_EQ(inCacheOrder(before), b.enumerated("CIM_StorageSynchronized"));

    // Each under its pair key and its name; r1's pair leads to r1b's
    // state, not r1's.
    const tapi::InstanceRef back12 = b->GetInstanceRefFromInstIDMap(kept12);
    const tapi::InstanceRef back1 = b->GetInstanceRefFromInstIDMap(kept1t);
    ASSERT_TRUE(back12);
    ASSERT_TRUE(back1);
    EXPECT_EQ("3", copyState(back12));
    EXPECT_EQ("10", copyState(back1));
    for (const tapi::InstanceRef& r : b->synchronizationsCopy())
        EXPECT_EQ(r.get(), b->GetInstanceRefFromInstIDMap(r->instanceName()).get())
            << r->instanceName();
    // The record taken off before the stop is nowhere.
    const tapi::InstanceRef v1 = b->GetInstanceRefFromInstIDMap(t1);
    const tapi::InstanceRef v2 = b->GetInstanceRefFromInstIDMap(t2);
    ASSERT_TRUE(v1);
    ASSERT_TRUE(v2);
    EXPECT_FALSE(b->GetInstanceRefFromInstIDMap(rep::pairKey(v1, v2)));

    // The volume pairs, both ways; the source's partner is the one of its
    // last record in the list's order.
    const tapi::InstanceRef s = b->GetInstanceRefFromInstIDMap(source);
    ASSERT_TRUE(s);
    EXPECT_EQ(source, nameOf(b->GetInstanceRefFromVoltoVolRefMap(v1)));
    EXPECT_EQ(source, nameOf(b->GetInstanceRefFromVoltoVolRefMap(v2)));
    const std::string lastTarget =
        b.listed().back().find("0B01") != std::string::npos ? t1 : t2;
    EXPECT_EQ(lastTarget, nameOf(b->GetInstanceRefFromVoltoVolRefMap(s)));

    // A record that leaves the list after the restart leaves the cache too.
    ASSERT_TRUE(b->removeSynchronization(load, back12));
    EXPECT_EQ(std::vector<std::string>{back1->instanceName()}, b.listed());
}

TEST(ReplicationPersistence, ARemovalAfterTheRestartStaysRemoved)
{
    Folder dir;
    std::string kept;
    {
        xr::Load load;
        Array a(dir.path, true);
        const tapi::InstanceRef s = a.newVolume("0C00");
        const tapi::InstanceRef v1 = a.newVolume("0C01");
        const tapi::InstanceRef v2 = a.newVolume("0C02");
        for (const tapi::InstanceRef& t : {v1, v2})
            rep::registerSynchronization(load, a.session(),
                                         rep::makeElementSynchronization(load, a.session(), s, t), s, t);
        ASSERT_EQ(2u, a.listed().size());
    }
    {
        xr::Load load;
        Array b(dir.path, true);
        ASSERT_EQ(2u, b.listed().size());
        kept = b.listed().back();
        ASSERT_TRUE(b->removeSynchronization(load, b->synchronizationsCopy().front()));
    }
    Array c(dir.path, true);
    EXPECT_EQ(std::vector<std::string>{kept}, c.listed());
}

TEST(ReplicationPersistence, WithoutPersistenceNothingIsCachedOrRestored)
{
    Folder dir;
    {
        xr::Load load;
        Array a(dir.path, false);
        const tapi::InstanceRef s = a.newVolume("0D00");
        const tapi::InstanceRef v = a.newVolume("0D01");
        rep::registerSynchronization(load, a.session(),
                                     rep::makeElementSynchronization(load, a.session(), s, v), s, v);
        ASSERT_EQ(1u, a.listed().size());
    }
    Array b(dir.path, true);
    EXPECT_EQ(std::vector<std::string>{}, b.listed());
    EXPECT_EQ(std::vector<std::string>{}, b.enumerated("CIM_StorageSynchronized"));
}

// A volume of the array's data (registered under its record's name) is
// registered from the data at every start, and cached once a list holds
// it: the cache a restart reads holds a copy of it beside the session's
// own. A record that relates it must not hold the session from inside the
// cache: with every instance released, only the fixture's reference is left.
TEST(ReplicationPersistence, RecordsOfALoadedVolumeLetTheRestartedSessionGo)
{
    const std::string loaded =
        "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=0A00%"
        "SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA+0001";
    const struct {
        const char* name;
        bool recordBefore;  // made before the restart, else after it
    } cases[] = {{"a record restored", true}, {"a record made after the restart", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder dir;
        const std::string file = assoctest::cacheFile(dir.path, Array::ID);
        std::string listedBefore;
        {
            xr::Load load;
            Array a(dir.path, true);
            const tapi::InstanceRef s = a.registered(loaded);
            ASSERT_TRUE(s);
            a->AddTostrVecRefMap(load, "leak+list", {s});
            ASSERT_EQ(s.get(), a->searchCache(s->instanceName(), nullptr).get())
                << "a listed volume is cached";
            if (c.recordBefore) {
                const tapi::InstanceRef t = a.newVolume("0E01");
                rep::registerSynchronization(load,
                    a.session(), rep::makeElementSynchronization(load, a.session(), s, t), s, t);
                listedBefore = a.listed().front();
            }
        }
        // The first session's last write of the file whole, if it asked
        // for one, is done.
        ASSERT_TRUE(tirsatest::foldSettled(file));
        const assoctest::Stored before = assoctest::storedState(dir.path, Array::ID);
        {
            Array b(dir.path, true);
            {
                const tapi::InstanceRef s = b.registered(loaded);
                ASSERT_TRUE(s);
                const tapi::InstanceRef copy = b->searchCache(s->instanceName(), nullptr);
                ASSERT_TRUE(copy);
                if (c.recordBefore) {
                    ASSERT_EQ(std::vector<std::string>{listedBefore}, b.listed());
                    const tapi::Value end =
                        b->synchronizationsCopy().front()->getProperty("SystemElement").getValue();
                    EXPECT_EQ(s.get(), end.getReference().get())
                        << "the record relates the session's own volume";
                } else {
                    xr::Load load;
                    EXPECT_NE(s.get(), copy.get()) << "the cache holds a copy read back";
                    const tapi::InstanceRef t = b.newVolume("0E02");
                    rep::registerSynchronization(load,
                        b.session(), rep::makeElementSynchronization(load, b.session(), s, t), s, t);
                    ASSERT_EQ(1u, b.listed().size());
                }
                EXPECT_EQ(s.get(), b->searchCache(s->instanceName(), nullptr).get())
                    << "the session's own volume is what the cache holds";
            }
            b->releaseInstances();
            EXPECT_EQ(1u, b->refCount(true)) << "the session is held from inside its cache";
        }
        if (c.recordBefore) {
            EXPECT_TRUE(before == assoctest::storedState(dir.path, Array::ID))
                << "the restart changed the files";
        }
    }
}

}  // namespace
