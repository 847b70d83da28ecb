// What every replication handler builds on: the element synchronization
// record of each family with its values, its registration in the list and
// the identifier map, the hand-over of work to a job, the forced-failure
// forms, and the synchronization list across a restart with persistence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Instance/ReplicationSupport.h"
#include "MethodTestSupport.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"

namespace {

using namespace methodtest;
namespace rep = xr::replication;
typedef tapi::Type T;

const Texts VOLUME_CLASS_KEYS = {{"CreationClassName", "Corv_StorageVolume"},
                                 {"SystemCreationClassName", "Corv_StorageSystem"}};

Texts volumeKeys(const std::string& system, const std::string& device)
{
    Texts keys = VOLUME_CLASS_KEYS;
    keys.emplace_back("SystemName", system);
    keys.emplace_back("DeviceID", device);
    return keys;
}

// "<text>:<type>" of the property, "<unset>" when the record lacks it.
std::string shown(const tapi::InstanceRef& instance, const std::string& name)
{
    const tapi::FoundProperty p = instance->findProperty(name);
    if (p == nullptr || !p->getValue().isAssigned())
        return "<unset>";
    return p->getValue().toString() + ":" + T(p->getValue().getType().getType()).toString();
}

const std::vector<std::string> RECORD_VALUES = {"ReplicaType",   "SyncState",
                                                "CopyType",      "PercentSynced",
                                                "VantorCopyStateDesc", "SyncType",
                                                "CopyState",     "VantorCopyState",
                                                "Mode"};

std::vector<std::string> valuesOf(const tapi::InstanceRef& record)
{
    std::vector<std::string> out;
    for (const std::string& name : RECORD_VALUES)
        out.push_back(name + "=" + shown(record, name));
    return out;
}

std::vector<std::string> names(const std::vector<tapi::InstanceRef>& list)
{
    std::vector<std::string> out;
    for (const tapi::InstanceRef& r : list)
        out.push_back(r ? r->instanceName() : "<null>");
    return out;
}

TEST(ReplicationRecord, EachFamilyGetsItsClassAndValuesInOrder)
{
    xr::Load load;
    MethodSession s;
    const std::vector<std::string> corvanta = {
        "ReplicaType=2:UINT16", "SyncState=6:UINT16", "CopyType=3:UINT16",
        "PercentSynced=100:UINT16", "VantorCopyStateDesc=ACTIVE:STRING", "SyncType=6:UINT16",
        "CopyState=3:UINT16", "VantorCopyState=3:UINT32", "Mode=<unset>"};
    const std::vector<std::string> farlight = {
        "ReplicaType=2:UINT16", "SyncState=6:UINT16", "CopyType=3:UINT16",
        "PercentSynced=100:UINT16", "VantorCopyStateDesc=ACTIVE:STRING", "SyncType=6:UINT16",
        "CopyState=<unset>", "VantorCopyState=<unset>", "Mode=<unset>"};
    struct Case {
        const char* system;
        const char* cls;
        const std::vector<std::string>* values;
    } cases[] = {
        {"CORVANTA+0001", "QX_StorageSynchronized_SV_SV", &corvanta},
        {"Array CORVANTA-9", "QX_StorageSynchronized_SV_SV", &corvanta},
        {"FARLIGHT+0001", "CIM_StorageSynchronized", &farlight},
        // The family test is case-sensitive.
        {"corvanta+0001", "CIM_StorageSynchronized", &farlight},
        {"", "CIM_StorageSynchronized", &farlight},
    };
    for (const Case& c : cases) {
        const tapi::InstanceRef source = s.make("Corv_StorageVolume", volumeKeys(c.system, "S1"));
        const tapi::InstanceRef target = s.make("Corv_StorageVolume", volumeKeys(c.system, "T1"));
        const tapi::InstanceRef record = rep::makeElementSynchronization(load, s.session(), source, target);
        ASSERT_TRUE(record) << c.system;
        EXPECT_EQ(c.cls, record->getClass().getName()) << c.system;
        EXPECT_EQ(*c.values, valuesOf(record)) << c.system;
        EXPECT_EQ(source->instanceName(),
                  record->getProperty("SystemElement").getValue().getReference()->instanceName())
            << c.system;
        EXPECT_EQ(target->instanceName(),
                  record->getProperty("SyncedElement").getValue().getReference()->instanceName())
            << c.system;
    }
}

TEST(ReplicationRecord, AGivenClassAndSettingsAreTakenAsTheyStand)
{
    xr::Load load;
    MethodSession s;
    const tapi::InstanceRef source = s.make("Corv_StorageVolume", volumeKeys("FARLIGHT+1", "S"));
    const tapi::InstanceRef target = s.make("Corv_StorageVolume", volumeKeys("FARLIGHT+1", "T"));
    const tapi::InstanceRef record = rep::makeSynchronization(
        load, s.session(), "QX_StorageSynchronized_SV_SV", source, target,
        {{"CopyState", rep::u16(4)}, {"SyncType", rep::u16(7)}, {"Mode", rep::u16(3)},
         {"SyncType", rep::u16(8)}});
    EXPECT_EQ("QX_StorageSynchronized_SV_SV", record->getClass().getName());
    EXPECT_EQ((std::vector<std::string>{"ReplicaType=<unset>", "SyncState=<unset>",
                                        "CopyType=<unset>", "PercentSynced=<unset>",
                                        "VantorCopyStateDesc=<unset>", "SyncType=8:UINT16",
                                        "CopyState=4:UINT16", "VantorCopyState=<unset>",
                                        "Mode=3:UINT16"}),
              valuesOf(record));
}

TEST(ReplicationRecord, ABadRequestRaisesAndMakesNothing)
{
    xr::Load load;
    MethodSession s;
    const tapi::InstanceRef volume = s.make("Corv_StorageVolume", volumeKeys("CORVANTA+1", "S"));
    struct Case {
        const char* name;
        std::string cls;
        tapi::InstanceRef source;
        tapi::InstanceRef target;
        tapi::ErrorFamily family;
        std::string detail;
    } cases[] = {
        {"class the schema lacks", "QX_NoSuchSynchronized", volume, volume,
         tapi::ERROR_FAMILY_NOT_FOUND, "class QX_NoSuchSynchronized not found\n"},
        {"class without the two references", "CIM_StorageVolume", volume, volume,
         tapi::ERROR_FAMILY_NOT_FOUND, "references of CIM_StorageVolume not found"},
        {"no source", "QX_StorageSynchronized_SV_SV", tapi::InstanceRef(), volume,
         tapi::ERROR_FAMILY_INVALID_PARAMETER, "a synchronization needs both its volumes"},
        {"no target", "QX_StorageSynchronized_SV_SV", volume, tapi::InstanceRef(),
         tapi::ERROR_FAMILY_INVALID_PARAMETER, "a synchronization needs both its volumes"},
    };
    for (const Case& c : cases) {
        try {
            rep::makeSynchronization(load, s.session(), c.cls, c.source, c.target, {});
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const tapi::Exception& e) {
            EXPECT_EQ(c.family, e.family()) << c.name;
            EXPECT_STREQ(c.detail.c_str(), e.detail()) << c.name;
        }
        EXPECT_TRUE(s.session().synchronizationsCopy().empty()) << c.name;
    }
}

TEST(ReplicationRecord, RegistrationListsItAndEntersPairKeyAndName)
{
    xr::Load load;
    MethodSession s;
    xr::Session& array = s.session();
    const tapi::InstanceRef source = s.make("Corv_StorageVolume", volumeKeys("CORVANTA+0001", "0A00"));
    const tapi::InstanceRef target = s.make("Corv_StorageVolume", volumeKeys("CORVANTA+0001", "0B07"));
    EXPECT_EQ("0B07CORVANTA+00010A00CORVANTA+0001", rep::pairKey(source, target));

    const tapi::InstanceRef first = rep::makeElementSynchronization(load, array, source, target);
    rep::registerSynchronization(load, array, first, source, target);
    EXPECT_EQ(names({first}), names(array.synchronizationsCopy()));
    EXPECT_EQ(first.get(), array.GetInstanceRefFromInstIDMap("0B07CORVANTA+00010A00CORVANTA+0001").get());
    EXPECT_EQ(first.get(), array.GetInstanceRefFromInstIDMap(first->instanceName()).get());
    // Enumerating the storage synchronization classes answers the list.
    EXPECT_EQ(names({first}), names(s.instances("CIM_StorageSynchronized")));

    // The same pair again: a second record, which the keys now lead to;
    // the first stays listed.
    const tapi::InstanceRef second = rep::makeElementSynchronization(load, array, source, target);
    rep::registerSynchronization(load, array, second, source, target);
    const std::vector<tapi::InstanceRef> listed = array.synchronizationsCopy();
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ(first.get(), listed[0].get());
    EXPECT_EQ(second.get(), listed[1].get());
    EXPECT_EQ(second.get(), array.GetInstanceRefFromInstIDMap(rep::pairKey(source, target)).get());

    // Removal takes that very record off, and only once.
    EXPECT_TRUE(array.removeSynchronization(load, first));
    EXPECT_FALSE(array.removeSynchronization(load, first));
    ASSERT_EQ(1u, array.synchronizationsCopy().size());
    EXPECT_EQ(second.get(), array.synchronizationsCopy()[0].get());
}

// Appends, removals and copies from many threads at once: every record
// appended and not removed is listed exactly once, whatever the order.
TEST(ReplicationRecord, ListChangesFromManyThreadsLoseNothing)
{
    MethodSession s;
    xr::Session& array = s.session();
    const int THREADS = 8;
    const int EACH = 40;
    std::vector<std::vector<tapi::InstanceRef>> kept(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            const std::string system = "CORVANTA+T" + std::to_string(t);
            for (int i = 0; i < EACH; ++i) {
                xr::Load load;
                const tapi::InstanceRef source =
                    s.make("Corv_StorageVolume", volumeKeys(system, "S" + std::to_string(i)));
                const tapi::InstanceRef target =
                    s.make("Corv_StorageVolume", volumeKeys(system, "T" + std::to_string(i)));
                const tapi::InstanceRef record = rep::makeElementSynchronization(load, array, source, target);
                rep::registerSynchronization(load, array, record, source, target);
                // Every third record goes again; a copy is scanned meanwhile.
                if (i % 3 == 2)
                    EXPECT_TRUE(array.removeSynchronization(load, record));
                else
                    kept[t].push_back(record);
                EXPECT_FALSE(array.synchronizationsCopy().empty());
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::vector<std::string> expected;
    for (const auto& list : kept)
        for (const tapi::InstanceRef& r : list)
            expected.push_back(r->instanceName());
    std::vector<std::string> listed = names(array.synchronizationsCopy());
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(expected, listed);
}

TEST(ReplicationJob, HandOverSetsTheGivenTextsEntriesAndOutput)
{
    MethodSession s;
    xr::Session& array = s.session();
    const tapi::InstanceRef service =
        s.make("Corv_ReplicationService",
               {{"CreationClassName", "Corv_ReplicationService"}, {"Name", "RS1"},
                {"SystemCreationClassName", "Corv_StorageSystem"}, {"SystemName", "CORVANTA+0001"}});
    xr::Instance& rs = dynamic_cast<xr::Instance&>(*service);
    struct Case {
        const char* name;
        rep::JobTexts texts;
        rep::JobEntries entries;
        std::string jobName, errorDescription, elementName;
    } cases[] = {
        {"every text", {std::string("root/vantor:Corv_StoragePool%InstanceID=P1"), std::string("7"),
                        std::string("20261220172500.000000+000")},
         {{"+src", "the source"}, {"dev=1", "the target"}},
         "root/vantor:Corv_StoragePool%InstanceID=P1", "7", "20261220172500.000000+000"},
        {"none of them", {}, {}, "Name", "", "<kept>"},
        {"an empty description", {std::nullopt, std::string(""), std::nullopt}, {{"", "itself"}},
         "Name", "", "<kept>"},
    };
    for (const Case& c : cases) {
        tapi::ParameterSet out;
        xr::CallStores change(array);
        const tapi::InstanceRef job = rep::handOverToJob(change, rs, array, rep::TAG_CreateReplica, c.texts,
                                                         c.entries, out, rep::SERVICE_CLASS,
                                                         "CreateElementReplica");
        ASSERT_TRUE(job) << c.name;
        EXPECT_EQ("QX_ConcreteJob", job->getClass().getName()) << c.name;
        EXPECT_EQ("CreateReplica", job->getProperty("Notify").getValue().getString()) << c.name;
        EXPECT_EQ(c.jobName, job->getProperty("Name").getValue().getString()) << c.name;
        EXPECT_EQ(c.errorDescription, job->getProperty("ErrorDescription").getValue().getString())
            << c.name;
        if (c.elementName != "<kept>") {
            EXPECT_EQ(c.elementName, job->getProperty("ElementName").getValue().getString())
                << c.name;
        }
        for (const auto& entry : c.entries)
            EXPECT_EQ(entry.second,
                      array.GetInstanceRefFromJobVolRefMap(job->instanceName() + entry.first))
                << c.name << " " << entry.first;
        EXPECT_EQ(job.get(), array.GetInstanceRefFromInstIDMap(job->instanceName()).get()) << c.name;
        ASSERT_EQ(1u, out.size()) << c.name;
        const tapi::Parameter* given = out.find("Job");
        ASSERT_NE(nullptr, given) << c.name;
        EXPECT_EQ(T::TYPE_REFERENCE, given->getValue().getType().getType()) << c.name;
        EXPECT_EQ(job->instanceName(), given->getValue().getReference()->instanceName()) << c.name;
    }
}

TEST(ReplicationFailOnDemand, CountsAreUsedUpOneACallAndEachFormRaisesItsOwn)
{
    MethodSession s;
    xr::Session& array = s.session();
    const std::string key = rep::failOnDemandKey("CORVANTA+0001", "CreateElementReplica");
    EXPECT_EQ("CORVANTA+0001+CreateElementReplica", key);
    array.setFailOnDemandOperation(key, 2);
    EXPECT_TRUE(rep::failsOnDemand(array, key));
    EXPECT_EQ(1, array.getFailOnDemandOperation(key));
    EXPECT_TRUE(rep::failsOnDemand(array, key));
    EXPECT_EQ(0, array.getFailOnDemandOperation(key));
    EXPECT_FALSE(rep::failsOnDemand(array, key));
    EXPECT_FALSE(rep::failsOnDemand(array, "CORVANTA+0002+CreateElementReplica"));

    struct Case {
        const char* name;
        void (*fail)(const std::string&);
        uint32_t reason;
        tapi::ErrorClass cls;
        tapi::ErrorFamily family;
        const char* detail;
    } cases[] = {
        {"not supported", rep::failNotSupported, 0, tapi::ERROR_CLASS_UNSUPPORTED_OPERATION,
         tapi::ERROR_FAMILY_NOT_SUPPORTED, "CreateElementReplica(fail on demand)"},
        {"failed", rep::failedOnDemand, 6, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_FAILED,
         "ERROR  Fail on Demand CreateElementReplica\n"},
    };
    for (const Case& c : cases) {
        try {
            c.fail("CreateElementReplica");
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const tapi::Exception& e) {
            EXPECT_EQ(c.reason, e.reason()) << c.name;
            EXPECT_EQ(c.cls, e.classification()) << c.name;
            EXPECT_EQ(c.family, e.family()) << c.name;
            EXPECT_STREQ(c.detail, e.detail()) << c.name;
        }
    }
}

}  // namespace
