// A session lets go of everything it holds when it ends, and so is
// released itself: on the shipped array with persistence on, one that made
// a replication group and its replica, and one started over the cache that
// keeps them, which reads them back; each ends with nothing holding it.
#include <atomic>
#include <string>

#include "AssocTestSupport.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/bexl/test/bexl_test_support.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace {

using namespace methodargs;

const char ID[] = "ShippedRelease";
const char POOL[] = ":Corv_VirtualProvisioningPool%InstanceID=CORVANTA+000290017351+TP+TP00001";

std::atomic<int> released{0};

// The session that counts its own end.
class Counted : public xr::Session {
public:
    using xr::Session::Session;

protected:
    ~Counted() override { released.fetch_add(1); }
};

AssocSession* start(const std::string& dir)
{
    return new AssocSession("80", ID, true, {{"persist_to_disk", "yes"}, {"db.dir", dir}}, shippedFiles(),
                            [](const std::string& id, const com::vantor::pelk::bexl::io::Properties& config) {
                                return new Counted(id, config);
                            });
}

TEST(SessionEnd, ASessionOverAReplicatedGroupIsReleasedAsItEnds)
{
    bexltest::TempDir dir;
    std::string group;
    {
        std::unique_ptr<AssocSession> s(start(dir.path()));
        const tapi::InstanceRef service = one(*s, ":Corv_StorageConfigurationService%");
        const tapi::InstanceRef pool = one(*s, POOL);
        const tapi::InstanceRef replication = one(*s, ":Corv_ReplicationService%");
        ASSERT_TRUE(service && pool && replication);
        tapi::ParameterSet set;
        ASSERT_EQ(4096, invoke(*s, service, "CreateOrModifyElementFromStoragePool",
                               {{"InPool", ref(pool)}, {"Size", bytes(1 << 20)}}, &set));
        const Refs volumes = madeBy(*s, set);
        ASSERT_EQ(1u, volumes.size());
        ASSERT_EQ(0, invoke(*s, replication, "CreateGroup",
                            {{"GroupName", text("RELEASED_RG")}, {"Members", refs(volumes)}}, &set));
        const tapi::InstanceRef made = output(set, "ReplicationGroup");
        ASSERT_TRUE(made);
        group = made->instanceName();
        ASSERT_TRUE(doneOrJob(invoke(*s, replication, "CreateGroupReplica", {{"SourceGroup", ref(made)}})));
    }
    EXPECT_EQ(1, released.load()) << "the session that made them";
    {
        std::unique_ptr<AssocSession> again(start(dir.path()));
        EXPECT_TRUE(again->session().findInstance(group, tapi::PropertySet::EMPTY)) << group;
    }
    EXPECT_EQ(2, released.load()) << "the session started over them";
}

}  // namespace
