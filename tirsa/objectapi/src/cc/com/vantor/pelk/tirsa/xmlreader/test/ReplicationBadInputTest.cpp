// Bad input to every replication method of the shipped array, called
// through the instance's method dispatch as a client calls them: inputs
// absent, empty arrays, references to instances of the wrong class or to
// ones the array does not hold, and values of the wrong type. Each row
// checks the whole answer with its type and every change the call made to
// the synchronization list, the instance map, the lists, the job map, the
// key-property map and the instances it was given; afterwards no lock of
// the handlers is held.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "BadInputSupport.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

namespace {

using namespace methodargs;
using namespace badinput;
using assoctest::AssocSession;
typedef tapi::Type T;

// The shipped array in the "+" mode with no simulated waits; a record of
// a mirror between two of its volumes, a replication group of two volumes
// and a define state, each made by the handlers themselves.
class ReplicationBadInput : public ::testing::Test {
public:
    ReplicationBadInput() : sim("76", "ReplicationBadInputTest", true, {}, shippedFiles())
    {
        saved = xr::Session::corvUnExportDelay;
        xr::Session::corvUnExportDelay = 0;
        service = first(":Corv_ReplicationService%");
        pool = first(":Corv_VirtualProvisioningPool%");
        const std::unique_ptr<xr::Session::InstanceVector> volumes(
            sim.session().FindInstanceRefInInstIDMap(":Corv_StorageVolume%"));
        if (!volumes || volumes->size() < 5)
            throw std::runtime_error("too few volumes in the shipped array");
        vol.assign(volumes->begin(), volumes->begin() + 5);
        // A volume of the array's classes that the array does not hold.
        stranger = sim.make("Corv_StorageVolume",
                            {{"CreationClassName", "Corv_StorageVolume"},
                             {"DeviceID", "NOSUCH"},
                             {"SystemCreationClassName", "Corv_StorageSystem"},
                             {"SystemName", "CORVANTA+000290017351"}});

        tapi::ParameterSet mirror =
            parameters("CreateElementReplica", {{"SourceElement", ref(vol[0])},
                                                {"TargetElement", ref(vol[1])},
                                                {"SyncType", u16(6)}});
        setup("CreateElementReplica", mirror, "4096:SINT32");
        record = sim.session().synchronizationsCopy().front();
        tapi::ParameterSet group = parameters(
            "CreateGroup", {{"GroupName", text("RG")}, {"Members", refs({vol[2], vol[3]})}});
        setup("CreateGroup", group, "0:SINT32");
        replicationGroup = group.find("ReplicationGroup")->getValue().getReference();
        tapi::ParameterSet aspect =
            parameters("CreateSynchronizationAspect", {{"SourceElement", ref(vol[4])}});
        setup("CreateSynchronizationAspect", aspect, "0:SINT32");
        defineState = aspect.find("SettingsState")->getValue().getReference();
    }
    ~ReplicationBadInput() override { xr::Session::corvUnExportDelay = saved; }

    void setup(const std::string& method, tapi::ParameterSet& set, const std::string& expected)
    {
        const std::string answered = typedAnswer(service->invokeMethod(method, set));
        if (answered != expected)
            throw std::runtime_error("setup " + method + " answered " + answered);
    }
    tapi::InstanceRef first(const std::string& fragment) { return sim.first(fragment); }
    // The arguments bound to the definitions of the service's method; a
    // value of another type gets a definition of its own type.
    tapi::ParameterSet parameters(const std::string& method, const Args& args)
    {
        const tapi::MethodDef& m = service->getClass().getMethod(method, false);
        tapi::ParameterSet set;
        for (const Arg& a : args) {
            const tapi::ParameterDef& own = m.getParameter(a.name);
            if (a.value.isNull() || own.getType().getType() == a.value.getType().getType())
                set.add(tapi::Parameter(own, a.value));
            else
                set.add(tapi::Parameter(foreign(a.name, a.value.getType().getType()), a.value));
        }
        return set;
    }
    const tapi::ParameterDef& foreign(const std::string& name, T::TypeE type)
    {
        defs.emplace_back(new tapi::meta::ParameterDef(name, type, nullptr, nullptr));
        return *defs.back();
    }
    static std::string typedAnswer(const tapi::Value& value)
    {
        if (value.isNull())
            return "<none>";
        return value.toString() + ":" + tapi::Type(value.getType().getType()).toString();
    }

    AssocSession sim;
    int64_t saved = 0;
    tapi::InstanceRef service, pool, stranger, record, replicationGroup, defineState;
    Refs vol;
    std::vector<std::unique_ptr<tapi::meta::ParameterDef>> defs;
};

// The answer with its type, or the raised failure's family and text; then
// the names of the outputs added.
std::string answerOf(ReplicationBadInput& t, const std::string& method, tapi::ParameterSet& set,
                     const std::set<std::string>& inputs)
{
    std::ostringstream out;
    try {
        out << ReplicationBadInput::typedAnswer(t.service->invokeMethod(method, set));
    } catch (const tapi::Exception& e) {
        out << "raised family " << static_cast<int>(e.family()) << " reason " << e.reason() << ": "
            << e.detail();
    }
    CI_AutoPtr_U<tapi::ConstParameterIterator> all =
        static_cast<const tapi::ParameterSet&>(set).getAll();
    while (all.get() != nullptr && all->hasNext()) {
        const std::string name = all->next().getName();
        if (inputs.count(name) == 0)
            out << " +" << name;
    }
    return out.str();
}

struct Case {
    const char* name;
    const char* method;
    std::function<Args(ReplicationBadInput&)> args;
    const char* answer;
    Names changed;
};

Args none(ReplicationBadInput&) { return Args(); }

tapi::Value nullRef() { return tapi::Value(tapi::InstanceRef(), T::TYPE_REFERENCE); }

const std::string CORV = "Corv_StorageVolume%CreationClassName=Corv_StorageVolume,DeviceID=";

TEST_F(ReplicationBadInput, EveryReplicationMethodAnswersBadInputWithItsCodeAndMakesNothingHalf)
{
    const std::vector<Case> cases = {
        // ---- element replicas
        {"CreateElementReplica without inputs", "CreateElementReplica", none, "5:SINT32", {}},
        {"CreateElementReplica of a pool", "CreateElementReplica",
         [](ReplicationBadInput& t) { return Args{{"SourceElement", ref(t.pool)}}; }, "5:SINT32", {}},
        {"CreateElementReplica of a null reference", "CreateElementReplica",
         [](ReplicationBadInput&) { return Args{{"SourceElement", nullRef()}}; }, "5:SINT32", {}},
        {"CreateElementReplica of a volume the array does not hold", "CreateElementReplica",
         [](ReplicationBadInput& t) { return Args{{"SourceElement", ref(t.stranger)}}; },
         "5:SINT32", {}},
        {"CreateElementReplica of an unknown volume onto a target", "CreateElementReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SourceElement", ref(t.stranger)}, {"TargetElement", ref(t.vol[1])},
                         {"SyncType", u16(6)}};
         },
         "5:SINT32", {}},
        {"CreateElementReplica of an unknown volume with a collection", "CreateElementReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SourceElement", ref(t.stranger)},
                         {"ConnectivityCollection", ref(t.replicationGroup)}};
         },
         "5:SINT32", {}},
        {"CreateElementReplica with a text SyncType", "CreateElementReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SourceElement", ref(t.vol[0])}, {"SyncType", text("6")}};
         },
         "5:SINT32", {}},
        {"CreateElementReplica onto a pool", "CreateElementReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SourceElement", ref(t.vol[0])}, {"TargetElement", ref(t.pool)}};
         },
         "5:SINT32", {}},
        // ---- list replicas
        {"CreateListReplica without inputs", "CreateListReplica", none, "5:SINT32", {}},
        {"CreateListReplica without SyncType", "CreateListReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SourceElements", refs({t.vol[0]})}, {"TargetElements", refs({t.vol[1]})}};
         },
         "5:SINT32", {}},
        {"CreateListReplica with fewer targets than sources", "CreateListReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SyncType", u16(6)}, {"SourceElements", refs({t.vol[0], t.vol[2]})},
                         {"TargetElements", refs({t.vol[1]})}};
         },
         "5:SINT32", {}},
        {"CreateListReplica with a pool among its targets", "CreateListReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SyncType", u16(6)}, {"SourceElements", refs({t.vol[0]})},
                         {"TargetElements", refs({t.pool})}};
         },
         "5:SINT32", {}},
        {"CreateListReplica whose second source the array does not hold", "CreateListReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SyncType", u16(6)}, {"SourceElements", refs({t.vol[2], t.stranger})},
                         {"TargetElements", refs({t.vol[3], t.vol[4]})},
                         {"ConnectivityCollection", ref(t.replicationGroup)}};
         },
         "5:SINT32", {}},
        {"CreateListReplica with a text SyncType", "CreateListReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SyncType", text("6")}, {"SourceElements", refs({t.vol[0]})},
                         {"TargetElements", refs({t.vol[1]})}};
         },
         "5:SINT32", {}},
        // ---- remote-replication groups
        {"CreateGroup without inputs", "CreateGroup", none, "5:SINT32", {}},
        {"CreateGroup with empty Members and no name", "CreateGroup",
         [](ReplicationBadInput&) { return Args{{"Members", refs({})}}; }, "5:SINT32", {}},
        {"CreateGroup of a pool", "CreateGroup",
         [](ReplicationBadInput& t) {
             return Args{{"GroupName", text("X1")}, {"Members", refs({t.pool})}};
         },
         "4:SINT32", {}},
        {"CreateGroup of a volume the array does not hold", "CreateGroup",
         [](ReplicationBadInput& t) {
             return Args{{"GroupName", text("X2")}, {"Members", refs({t.vol[0], t.stranger})}};
         },
         "4:SINT32", {}},
        {"CreateGroup with a number as its name", "CreateGroup",
         [](ReplicationBadInput& t) {
             return Args{{"GroupName", u16(7)}, {"Members", refs({t.vol[0]})}};
         },
         "4:SINT32", {}},
        {"DeleteGroup of a volume", "DeleteGroup",
         [](ReplicationBadInput& t) { return Args{{"ReplicationGroup", ref(t.vol[0])}}; },
         "4:SINT32", {}},
        {"DeleteGroup of a null reference", "DeleteGroup",
         [](ReplicationBadInput&) { return Args{{"ReplicationGroup", nullRef()}}; }, "4:SINT32",
         {}},
        // ---- group replicas
        {"CreateGroupReplica without inputs", "CreateGroupReplica", none, "5:SINT32", {}},
        {"CreateGroupReplica of a volume: nothing, not even its job", "CreateGroupReplica",
         [](ReplicationBadInput& t) { return Args{{"SourceGroup", ref(t.vol[0])}}; }, "4:SINT32",
         {}},
        {"CreateGroupReplica with a text Mode: nothing, not even its job", "CreateGroupReplica",
         [](ReplicationBadInput& t) {
             return Args{{"SourceGroup", ref(t.replicationGroup)}, {"Mode", text("3")}};
         },
         "4:SINT32", {}},
        {"CreateGroupReplicaFromElementSynchronizations of a volume",
         "CreateGroupReplicaFromElementSynchronizations",
         [](ReplicationBadInput& t) { return Args{{"SourceGroup", ref(t.vol[0])}}; }, "5:SINT32",
         {}},
        {"CreateGroupReplicaFromElementSynchronizations of volumes as records",
         "CreateGroupReplicaFromElementSynchronizations",
         [](ReplicationBadInput& t) {
             return Args{{"SourceGroup", ref(t.replicationGroup)},
                         {"ElementSynchronizations", refs({t.vol[0]})}};
         },
         "5:SINT32", {}},
        // ---- synchronization aspects
        {"CreateSynchronizationAspect without inputs", "CreateSynchronizationAspect", none,
         "5:SINT32", {}},
        {"CreateSynchronizationAspect of a pool", "CreateSynchronizationAspect",
         [](ReplicationBadInput& t) { return Args{{"SourceElement", ref(t.pool)}}; }, "5:SINT32",
         {}},
        {"CreateSynchronizationAspect of a volume the array does not hold",
         "CreateSynchronizationAspect",
         [](ReplicationBadInput& t) { return Args{{"SourceElement", ref(t.stranger)}}; },
         "5:SINT32", {}},
        {"CreateSynchronizationAspect with a number as its name", "CreateSynchronizationAspect",
         [](ReplicationBadInput& t) {
             return Args{{"SourceElement", ref(t.vol[0])}, {"Name", u16(3)}};
         },
         "5:SINT32", {}},
        // ---- synchronization changes
        {"ModifyReplicaSynchronization without inputs", "ModifyReplicaSynchronization", none,
         "5:UINT32", {}},
        {"ModifyReplicaSynchronization of a volume", "ModifyReplicaSynchronization",
         [](ReplicationBadInput& t) {
             return Args{{"Operation", u16(10)}, {"Synchronization", ref(t.vol[0])}};
         },
         "5:UINT32", {}},
        {"ModifyReplicaSynchronization with a text Operation", "ModifyReplicaSynchronization",
         [](ReplicationBadInput& t) {
             return Args{{"Operation", text("10")}, {"Synchronization", ref(t.record)}};
         },
         "5:UINT32", {}},
        {"ModifyReplicaSynchronization with an empty SyncPair", "ModifyReplicaSynchronization",
         [](ReplicationBadInput& t) {
             return Args{{"Operation", u16(10)}, {"Synchronization", ref(t.record)},
                         {"SyncPair", refs({})}};
         },
         "5:UINT32", {}},
        {"ModifyListSynchronization without inputs", "ModifyListSynchronization", none,
         "5:SINT32", {}},
        {"ModifyListSynchronization of a record and a volume", "ModifyListSynchronization",
         [](ReplicationBadInput& t) {
             return Args{{"Operation", u16(10)}, {"Synchronization", refs({t.record, t.vol[0]})}};
         },
         "5:SINT32", {}},
        // ---- define states
        {"ModifySettingsDefineState without inputs", "ModifySettingsDefineState", none,
         "5:SINT32", {}},
        {"ModifySettingsDefineState of a volume", "ModifySettingsDefineState",
         [](ReplicationBadInput& t) {
             return Args{{"Operation", u16(4)}, {"SettingsState", ref(t.vol[0])}};
         },
         "5:SINT32", {}},
        {"ModifySettingsDefineState with a text Operation", "ModifySettingsDefineState",
         [](ReplicationBadInput& t) {
             return Args{{"Operation", text("8")}, {"SettingsState", ref(t.defineState)},
                         {"TargetElement", ref(t.vol[1])}};
         },
         "5:SINT32", {}},
        {"ModifySettingsDefineState attaching without a target", "ModifySettingsDefineState",
         [](ReplicationBadInput& t) {
             return Args{{"Operation", u16(8)}, {"SettingsState", ref(t.defineState)}};
         },
         "5:SINT32", {}},
        {"ModifySettingsDefineState attaching a replication group", "ModifySettingsDefineState",
         [](ReplicationBadInput& t) {
             return Args{{"Operation", u16(8)}, {"SettingsState", ref(t.defineState)},
                         {"TargetElement", ref(t.replicationGroup)}};
         },
         "5:SINT32", {}},
        {"ModifySettingsDefineState attaching a volume the array does not hold",
         "ModifySettingsDefineState",
         [](ReplicationBadInput& t) {
             return Args{{"Operation", u16(8)}, {"SettingsState", ref(t.defineState)},
                         {"TargetElement", ref(t.stranger)}};
         },
         "5:SINT32", {}},
        // ---- relationship queries
        {"GetReplicationRelationships with a text Locality", "GetReplicationRelationships",
         [](ReplicationBadInput&) { return Args{{"Locality", text("3")}}; }, "4:SINT32", {}},
        {"GetReplicationRelationshipInstances with a text SyncType",
         "GetReplicationRelationshipInstances",
         [](ReplicationBadInput&) { return Args{{"SyncType", text("6")}}; },
         "raised family 13 reason 0: Attempt to convert a value to an incompatible type: STRING "
         "==> UINT16.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Args args = c.args(*this);
        tapi::ParameterSet set = parameters(c.method, args);
        Refs watched{service};
        std::set<std::string> inputs;
        for (const Arg& a : args) {
            inputs.insert(a.name);
            if (a.value.isNull())
                continue;
            const T::TypeE type = a.value.getType().getType();
            if (type == T::TYPE_REFERENCE)
                watched.push_back(a.value.getReference());
            else if (type == T::TYPE_REFERENCE_ARRAY)
                for (const tapi::InstanceRef& r : a.value.getReferenceArray())
                    watched.push_back(r);
        }
        const State before = stateOf(sim.session(), watched);
        const std::string answer = answerOf(*this, c.method, set, inputs);
        const State after = stateOf(sim.session(), watched);
        EXPECT_EQ(std::string(c.answer), answer) << c.name;
        EXPECT_EQ(c.changed, changes(before, after)) << c.name;
        expectLocksFree();
    }
}

}  // namespace
