// A deletion on the shipped array leaves nothing that names its volume: a
// clone's synchronization answers from either volume, unfiltered and
// under every class above its own, and goes with whichever of the two is
// returned to its pool, as the view of the volume goes with it; then no
// association instance of any class names an instance the session does
// not hold, also after a restart over the instance cache.
#include <algorithm>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/tirsa/api/FoundProperty.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

using namespace methodargs;
typedef tapi::Type T;

const char* const ID = "ShippedDeletions";
const char POOL[] = ":Corv_VirtualProvisioningPool%InstanceID=CORVANTA+000290017351+TP+TP00001";
// The classes a client may ask a volume's synchronizations through: none
// (the object layer's own association class), the class itself and each
// class above it.
const char* const THROUGH[] = {"", "QX_StorageSynchronized_SV_SV", "CIM_StorageSynchronized", "CIM_Synchronized"};

// The synchronizations among the references of the volume through the
// class, by name.
Names synchronizationsOf(AssocSession& s, const tapi::InstanceRef& volume, const std::string& through)
{
    Names found;
    for (auto it = s.sessionRef()->getReferences(volume, tapi::Instance::classDef(), s.assocOrAny(through),
                                                 std::string(), tapi::PropertySet::EMPTY);
         it->hasNext();) {
        const tapi::InstanceRef r = it->next();
        if (r && r->getClass().isA(s.cls("CIM_Synchronized")))
            found.push_back(r->instanceName());
    }
    return found;
}

// Each end of an association instance of any class that the session does
// not hold, as "<association> <end>"; empty when there is none.
Names danglingEnds(AssocSession& s)
{
    Names dangling;
    tapi::Session::ClassDefVector classes;
    s.session().getClassChildren(classes, tapi::Instance::classDef());
    for (const tapi::ClassDef* cls : classes) {
        if (!cls->isA(tapi::Association::classDef()) || cls == &tapi::Association::classDef())
            continue;
        for (auto it = s.sessionRef()->getInstances(*cls, tapi::PropertySet::EMPTY); it->hasNext();) {
            const tapi::InstanceRef association = it->next();
            if (!association)
                continue;
            for (CI_AutoPtr_U<tapi::ConstPropertyIterator> p = association->getProperties(false); p->hasNext();) {
                const tapi::Value& v = p->next().getValue();
                if (!v.isAssigned() || v.getType().getType() != T::TYPE_REFERENCE || !v.getReference())
                    continue;
                const std::string end = v.getReference()->instanceName();
                if (!s.session().findInstance(end, tapi::PropertySet::EMPTY))
                    dangling.push_back(cls->getName() + " " + association->instanceName() + " " + end);
            }
        }
    }
    std::sort(dangling.begin(), dangling.end());
    dangling.erase(std::unique(dangling.begin(), dangling.end()), dangling.end());
    return dangling;
}

// A new volume of the pool, made by its job.
tapi::InstanceRef made(AssocSession& s, const std::string& name)
{
    tapi::ParameterSet set;
    EXPECT_EQ(4096, invoke(s, one(s, ":Corv_StorageConfigurationService%"), "CreateOrModifyElementFromStoragePool",
                           {{"InPool", ref(one(s, POOL))}, {"Size", tapi::Value(static_cast<tapi::Value::uint64>(1 << 20), T::TYPE_UINT64)},
                            {"ElementName", text(name)}},
                           &set));
    const Refs volumes = madeBy(s, set);
    return volumes.size() == 1 ? volumes[0] : tapi::InstanceRef();
}

// A replica of the volume (a clone, or of the type given), made by its
// job: its synchronization.
tapi::InstanceRef cloned(AssocSession& s, const tapi::InstanceRef& source, uint16_t syncType = 8)
{
    const Refs before = s.session().synchronizationsCopy();
    EXPECT_EQ(4096, invoke(s, one(s, ":Corv_ReplicationService%"), "CreateElementReplica",
                           {{"SourceElement", ref(source)}, {"SyncType", u16(syncType)}}));
    for (const tapi::InstanceRef& record : s.session().synchronizationsCopy())
        if (std::find(before.begin(), before.end(), record) == before.end())
            return record;
    return tapi::InstanceRef();
}

tapi::InstanceRef endOf(const tapi::InstanceRef& record, const char* role)
{
    const tapi::FoundProperty p = record->findProperty(role);
    return p == nullptr || !p->getValue().isAssigned() ? tapi::InstanceRef() : p->getValue().getReference();
}

struct Case {
    const char* deleted;
    bool source;  // the clone's source is deleted, else the clone
};

class ShippedDeletions : public ::testing::TestWithParam<Case> {
};

TEST_P(ShippedDeletions, AVolumeTakesItsSynchronizationsAndItsViewAlongAndNothingNamesIt)
{
    const Case c = GetParam();
    assoctest::TempFolder cache("/tmp/xmlsim_deletions_XXXXXX");
    const assoctest::Texts settings = {{"persist_to_disk", "yes"},
                                       {"db.dir", cache.path},
                                       {"corv_vol_create_delay_sec", "0"},
                                       {"corv_vol_delete_delay_sec", "0"},
                                       {"corv_snap_create_delay_sec", "0"}};
    std::string gone, left, synchronization, view;
    // Nothing names the deleted volume, its view or its synchronization.
    const auto expectNothingNames = [&](AssocSession& s, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Names{}, danglingEnds(s));
        EXPECT_FALSE(s.session().findInstance(gone, tapi::PropertySet::EMPTY));
        EXPECT_FALSE(s.session().findInstance(view, tapi::PropertySet::EMPTY));
        EXPECT_FALSE(s.session().findInstance(synchronization, tapi::PropertySet::EMPTY));
        EXPECT_EQ(Refs{}, s.session().synchronizationsCopy());
        const tapi::InstanceRef kept = s.session().findInstance(left, tapi::PropertySet::EMPTY);
        ASSERT_TRUE(kept);
        for (const char* through : THROUGH)
            EXPECT_EQ(Names{}, synchronizationsOf(s, kept, through)) << (*through ? through : "no class");
        EXPECT_FALSE(s.session().GetInstanceRefFromVoltoVolRefMap(kept));
        for (const std::string& x : s.associators(kept, "CIM_StorageVolume"))
            EXPECT_NE(gone, x);
        EXPECT_EQ("", s.session().GetInstanceRefFromJobVolRefMap(view));
        for (const tapi::InstanceRef& listed : s.session().getStrVecRefMap(one(s, POOL)->instanceName()))
            EXPECT_NE(view, listed->instanceName());
    };
    {
        AssocSession s("80", ID, true, settings, shippedFiles());
        const tapi::InstanceRef source = made(s, "deleted source");
        ASSERT_TRUE(source);
        const tapi::InstanceRef record = cloned(s, source);
        ASSERT_TRUE(record);
        synchronization = record->instanceName();
        const tapi::InstanceRef clone = endOf(record, "SyncedElement");
        ASSERT_TRUE(clone);
        EXPECT_EQ(source->instanceName(), endOf(record, "SystemElement")->instanceName());
        for (const tapi::InstanceRef& end : {source, clone})
            for (const char* through : THROUGH)
                EXPECT_EQ(Names{synchronization}, synchronizationsOf(s, end, through))
                    << end->instanceName() << " through " << (*through ? through : "no class");
        EXPECT_EQ(Names{}, danglingEnds(s)) << "before the deletion";

        const tapi::InstanceRef deleted = c.source ? source : clone;
        const tapi::InstanceRef kept = c.source ? clone : source;
        gone = deleted->instanceName();
        left = kept->instanceName();
        view = s.session().GetInstanceRefFromJobVolRefMap(gone);
        ASSERT_NE(std::string::npos, view.find("Corv_VolumeView%")) << view;
        ASSERT_TRUE(s.session().findInstance(view, tapi::PropertySet::EMPTY));
        EXPECT_EQ(4096, invoke(s, one(s, ":Corv_StorageConfigurationService%"), "ReturnToStoragePool",
                               {{"TheElement", ref(deleted)}}));
        expectNothingNames(s, "after the deletion");
    }
    // As a start finds it.
    for (const bool initialise : {true, false}) {
        AssocSession s("80", ID, initialise, settings, shippedFiles());
        expectNothingNames(s, initialise ? "after a restart, looked up at once" : "after a restart, listed first");
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, ShippedDeletions, ::testing::Values(Case{"Source", true}, Case{"Clone", false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.deleted); });

// The synchronizations the session holds registered, under any name.
Names registeredSynchronizations(AssocSession& s)
{
    Names found;
    for (const auto& entry : s.session().getInstIDMapCopy())
        if (entry.second && entry.second->getClass().isA(s.cls("CIM_Synchronized")))
            found.push_back(entry.first);
    return found;
}

// A pair whose roles were reversed and which is then detached: its record
// is found under no name or key, answered from neither volume, and a
// deletion of both volumes leaves nothing that names either.
TEST(ShippedDeletionsDetached, AReversedPairDetachedIsFoundNoMore)
{
    assoctest::TempFolder cache("/tmp/xmlsim_detached_XXXXXX");
    AssocSession s("80", ID, true,
                   {{"persist_to_disk", "yes"}, {"db.dir", cache.path}, {"corv_vol_create_delay_sec", "0"},
                    {"corv_vol_delete_delay_sec", "0"}, {"corv_snap_create_delay_sec", "0"}},
                   shippedFiles());
    const tapi::InstanceRef replication = one(s, ":Corv_ReplicationService%");
    const tapi::InstanceRef source = made(s, "reversed source");
    ASSERT_TRUE(source);
    const tapi::InstanceRef record = cloned(s, source, 6);
    ASSERT_TRUE(record);
    const tapi::InstanceRef target = endOf(record, "SyncedElement");
    ASSERT_TRUE(target);
    for (const uint16_t operation : {20, 8}) {
        const Refs listed = s.session().synchronizationsCopy();
        ASSERT_EQ(1u, listed.size()) << operation;
        EXPECT_EQ(0, invoke(s, replication, "ModifyReplicaSynchronization",
                            {{"Operation", u16(operation)}, {"Synchronization", ref(listed[0])},
                             {"SyncPair", refs({listed[0]})}}))
            << operation;
    }
    EXPECT_EQ(Refs{}, s.session().synchronizationsCopy());
    EXPECT_EQ(Names{}, registeredSynchronizations(s));
    for (const tapi::InstanceRef& end : {source, target})
        for (const char* through : THROUGH)
            EXPECT_EQ(Names{}, synchronizationsOf(s, end, through))
                << end->instanceName() << " through " << (*through ? through : "no class");
    for (const tapi::InstanceRef& volume : {source, target})
        EXPECT_EQ(4096, invoke(s, one(s, ":Corv_StorageConfigurationService%"), "ReturnToStoragePool",
                               {{"TheElement", ref(volume)}}));
    EXPECT_EQ(Names{}, danglingEnds(s));
}

}  // namespace
