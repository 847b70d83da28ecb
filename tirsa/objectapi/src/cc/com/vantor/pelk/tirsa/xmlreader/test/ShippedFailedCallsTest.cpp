// A call told it failed keeps nothing: on the shipped array with persistence
// on, a session whose instance cache refuses one instance (a session of the
// test's own class, the cache being the session's interface) fails a call
// part-way through its work, where a guard of its handler, or of the
// session beneath it, catches and logs the failure. The call answers a
// failure code (not a started job) and no reference it made; the whole
// session (every map, list, index, pool figure, instance value, the cache
// and its file) is what it was before the call. A creation of three volumes
// whose second cannot be stored ends its job failed, saying why, with none
// of the three made: the pool's figures and the volumes as before, in
// memory and after a restart.
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "MethodArgs.h"
#include "WholeSession.h"
#include "com/vantor/pelk/bexl/test/bexl_test_support.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

using namespace methodargs;
using namespace wholesession;
typedef tapi::Type T;

const char ID[] = "ShippedFailedCalls";
const char POOL[] = ":Corv_VirtualProvisioningPool%InstanceID=CORVANTA+000290017351+TP+TP00001";
const char REFUSED[] = "the instance cache cannot take it";

// The session whose cache refuses the next instance of a class, once,
// after passing the given number of others of it.
class RefusingCache : public xr::Session {
public:
    using xr::Session::Session;

    void refuse(const std::string& className, int passing)
    {
        std::lock_guard<std::mutex> hold(lock);
        refused = className;
        left = passing;
        tripped = false;
    }
    bool refusedOne()
    {
        std::lock_guard<std::mutex> hold(lock);
        return tripped;
    }

    void cacheInstance(const tapi::InstanceRef& instance, bool persist, uint32_t references) override
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!refused.empty() && instance && instance->getClass().getName() == refused && left-- == 0) {
                refused.clear();
                tripped = true;
                throw tapi::Exception(0, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_FAILED, 0, 0, REFUSED);
            }
        }
        xr::Session::cacheInstance(instance, persist, references);
    }

private:
    std::mutex lock;
    std::string refused;
    int left = 0;
    bool tripped = false;
};

struct Array {
    explicit Array(const std::string& dir)
        : s("80", ID, true, {{"persist_to_disk", "yes"}, {"db.dir", dir}}, shippedFiles(),
            [](const std::string& id, const com::vantor::pelk::bexl::io::Properties& config) {
                return new RefusingCache(id, config);
            })
    {
    }
    RefusingCache& cache() { return static_cast<RefusingCache&>(s.session()); }

    AssocSession s;
};

tapi::Value u32(uint32_t n)
{
    return tapi::Value(static_cast<tapi::Value::uint32>(n), T::TYPE_UINT32);
}

// What the rows call on, made before them and kept.
struct Made {
    tapi::InstanceRef service, pool, controller, replication;
    Refs volumes, ports, identifiers;
    tapi::InstanceRef deviceGroup, targetGroup, initiatorGroup;
};

void make(AssocSession& s, Made& m)
{
    m.service = one(s, ":Corv_StorageConfigurationService%");
    m.pool = one(s, POOL);
    m.controller = one(s, ":Corv_ControllerConfigurationService%");
    m.replication = one(s, ":Corv_ReplicationService%");
    const tapi::InstanceRef hardware = one(s, ":Corv_StorageHardwareIDManagementService%");
    ASSERT_TRUE(m.service && m.pool && m.controller && m.replication && hardware);
    tapi::ParameterSet set;
    ASSERT_EQ(4096, invoke(s, m.service, "CreateOrModifyElementFromStoragePool",
                           {{"InPool", ref(m.pool)}, {"Size", bytes(1 << 20)}, {"VantorNumberOfDevices", u32(2)}},
                           &set));
    m.volumes = madeBy(s, set);
    ASSERT_EQ(2u, m.volumes.size());
    ASSERT_EQ(0, invoke(s, hardware, "CreateStorageHardwareID",
                        {{"StorageID", text("10000000C9E0000A")}, {"IDType", u16(2)}}, &set));
    m.identifiers = {output(set, "HardwareID")};
    m.ports = s.all(":Corv_FCSCSIProtocolEndpoint%");
    ASSERT_LE(1u, m.ports.size());
    const struct {
        const char* name;
        uint16_t type;
        Refs members;
        tapi::InstanceRef* group;
    } groups[] = {{"FC_SG", 4, {m.volumes[0]}, &m.deviceGroup},
                  {"FC_PG", 3, {m.ports[0]}, &m.targetGroup},
                  {"FC_IG", 2, m.identifiers, &m.initiatorGroup}};
    for (const auto& g : groups) {
        ASSERT_EQ(0, invoke(s, m.controller, "CreateGroup",
                            {{"GroupName", text(g.name)}, {"Type", u16(g.type)}, {"Members", refs(g.members)}}, &set));
        *g.group = output(set, "MaskingGroup");
        ASSERT_TRUE(*g.group) << g.name;
    }
}

// The reference-typed outputs of a call.
Names referencesOut(const tapi::ParameterSet& set)
{
    Names out;
    for (CI_AutoPtr_U<tapi::ConstParameterIterator> all = set.getAll(); all->hasNext();) {
        const tapi::Parameter& p = all->next();
        if (p.getValue().isAssigned() && p.getValue().getType().getBase() == T::TYPE_REFERENCE)
            out.push_back(p.getName());
    }
    return out;
}

struct Row {
    const char* what;
    const char* refusedClass;  // the class of the instance the cache refuses
    int passing;               // after so many others of it
    const char* method;
    tapi::InstanceRef Made::*on;
    std::function<Args(const Made&)> args;
    int32_t code;   // the answer
    Names inputs;   // the references given, which stay
};

const Row ROWS[] = {
    {"a masking view: its job made, the view not stored", "Corv_LunMaskingView", 0, "CreateMaskingView",
     &Made::controller,
     [](const Made& m) {
         return Args{{"ElementName", text("FC_MV")},
                     {"DeviceMaskingGroup", ref(m.deviceGroup)},
                     {"TargetMaskingGroup", ref(m.targetGroup)},
                     {"InitiatorMaskingGroup", ref(m.initiatorGroup)}};
     },
     4,
     {"DeviceMaskingGroup", "TargetMaskingGroup", "InitiatorMaskingGroup"}},
    {"a volume creation: its job made, its entry not stored", "VANTOR_Location", 0,
     "CreateOrModifyElementFromStoragePool",
     &Made::service, [](const Made& m) { return Args{{"InPool", ref(m.pool)}, {"Size", bytes(1 << 20)}}; }, 4,
     {"InPool"}},
    {"a replication group of two volumes: registered and listed, its pair's record not stored",
     "QX_StorageSynchronized_SV_SV", 0, "CreateGroup", &Made::replication,
     [](const Made& m) { return Args{{"GroupName", text("FC_RG")}, {"Members", refs(m.volumes)}}; }, 4,
     {"Members"}},
};

TEST(FailedCalls, AHandlerThatCatchesAFailurePartWayKeepsNothingOfItsWork)
{
    bexltest::TempDir dir;
    Array a(dir.path());
    AssocSession& s = a.s;
    Made m;
    make(s, m);
    if (HasFatalFailure())
        return;
    Values values;
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.what);
        const std::string before = whole(s, values, dir.path());
        a.cache().refuse(row.refusedClass, row.passing);
        tapi::ParameterSet set;
        EXPECT_EQ(row.code, invoke(s, m.*row.on, row.method, row.args(m), &set, false));
        EXPECT_TRUE(a.cache().refusedOne()) << "the call stored no " << row.refusedClass;
        a.cache().refuse("", 0);
        EXPECT_EQ(row.inputs, referencesOut(set));
        const std::string after = whole(s, values, dir.path());
        EXPECT_TRUE(before == after) << difference(before, after);
    }
}

std::string shown(const tapi::InstanceRef& x, const std::string& name)
{
    const tapi::FoundProperty p = x ? x->findProperty(name) : nullptr;
    return p == nullptr || !p->getValue().isAssigned() ? "<none>" : p->getValue().toString();
}

// The volumes the session holds and the pool's values and charges.
std::string volumesAndPool(AssocSession& s)
{
    std::string out;
    for (const tapi::InstanceRef& v : s.all(":Corv_StorageVolume%"))
        out += "volume " + v->instanceName() + "\n";
    const tapi::InstanceRef pool = one(s, POOL);
    if (pool)
        out += "pool " + pool->marshal(true) + "\n";
    for (const auto& holders : s.session().getPoolHoldersCopy())
        for (const auto& holder : holders.second)
            out += "holds " + holders.first + " " + holder.first + " " + std::to_string(holder.second) + "\n";
    return out;
}

TEST(FailedCalls, ACreationOfThreeVolumesWhoseSecondCannotBeStoredEndsFailedWithNoneMade)
{
    bexltest::TempDir dir;
    std::string before;
    {
        Array a(dir.path());
        AssocSession& s = a.s;
        const tapi::InstanceRef service = one(s, ":Corv_StorageConfigurationService%");
        const tapi::InstanceRef pool = one(s, POOL);
        ASSERT_TRUE(service && pool);
        before = volumesAndPool(s);
        a.cache().refuse("Corv_StorageVolume", 1);
        tapi::ParameterSet set;
        ASSERT_EQ(4096, invoke(s, service, "CreateOrModifyElementFromStoragePool",
                               {{"InPool", ref(pool)}, {"Size", bytes(1 << 20)}, {"VantorNumberOfDevices", u32(3)}},
                               &set));
        EXPECT_TRUE(a.cache().refusedOne());
        ASSERT_TRUE(output(set, "Job"));
        const tapi::InstanceRef job = s.session().getJob(output(set, "Job")->instanceName(), tapi::PropertySet::EMPTY);
        EXPECT_EQ(std::string("Error ") + REFUSED, shown(job, "Status") + " " + shown(job, "ErrorDescription"));
        EXPECT_EQ(Refs(), madeBy(s, set));
        const std::string after = volumesAndPool(s);
        EXPECT_TRUE(before == after) << difference(before, after);
    }
    Array again(dir.path());
    const std::string restarted = volumesAndPool(again.s);
    EXPECT_TRUE(before == restarted) << difference(before, restarted);
}

}  // namespace
