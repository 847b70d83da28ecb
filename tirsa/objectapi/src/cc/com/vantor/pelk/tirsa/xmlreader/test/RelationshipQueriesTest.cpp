// GetReplicationRelationships and GetReplicationRelationshipInstances on
// the replication service, called through the instance's method dispatch.
// Each case checks the answer with its type and the whole Synchronizations
// output (its definition and every record in order), or its absence, or
// the failure the call raises.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SynchronizationFixture.h"

namespace {

using namespace syncfixture;
namespace rep = xr::replication;

const char RELATIONSHIPS[] = "GetReplicationRelationships";
const char INSTANCES[] = "GetReplicationRelationshipInstances";
const char NO_OUTPUT[] = "<no output>";

struct QueryCase {
    const char* name;
    // Makes the records and names the service to ask ("on") in the fixture.
    std::function<Args(Replicas&)> setup;
    std::string code;
    // The records of the output, or NO_OUTPUT.
    Names answer;
};

// Volumes of three more arrays, serials 1234, 5678 and 912345, one of them
// written in lower case, and services of two of them.
void arrays(Replicas& t)
{
    t.volume("x0", "Corv_StorageVolume", "X0", "CORVANTA+1234");
    t.volume("x1", "Corv_StorageVolume", "X1", "CORVANTA+5678");
    t.volume("x2", "Corv_StorageVolume", "X2", "CORVANTA+912345");
    t.volume("x3", "Corv_StorageVolume", "X3", "corvanta+1234");
    t.named("on", t.service("s1234", "Corv_ReplicationService", "CORVANTA+1234"));
}

tapi::InstanceRef v(Replicas& t, const char* token) { return t.byToken(token); }

// The output's records, or NO_OUTPUT; the definition is the method's own.
Names output(Replicas& t, const tapi::ParameterSet& set, const std::string& className,
             const std::string& method, const std::string& context)
{
    const tapi::Parameter* out = set.find("Synchronizations");
    if (out == nullptr)
        return {NO_OUTPUT};
    EXPECT_EQ(&t.sim.cls(className).getMethod(method, false).getParameter("Synchronizations"),
              &out->getDefinition())
        << context;
    EXPECT_EQ(T::TYPE_REFERENCE_ARRAY, out->getValue().getType().getType()) << context;
    return t.describeAll(out->getValue().getReferenceArray());
}

const std::vector<QueryCase> RELATIONSHIP_CASES = {
    {"an empty list gives an empty array",
     [](Replicas& t) {
         arrays(t);
         return Args{};
     },
     "0:SINT32", {}},
    {"a record whose source is of the array",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x0"), v(t, "x1"));
         return Args{};
     },
     "0:SINT32", {"QX x0>x1 6/3/3/2/6/100"}},
    {"with another locality the source does not count",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x0"), v(t, "x1"));
         return Args{{"Locality", u16(2)}};
     },
     "0:SINT32", {}},
    {"with another locality a target of the array counts",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x1"), v(t, "x0"));
         t.replica(v(t, "x0"), v(t, "x1"));
         return Args{{"Locality", u16(2)}};
     },
     "0:SINT32", {"QX x1>x0 6/3/3/2/6/100"}},
    {"by default sources and targets count, in list order",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x1"), v(t, "x0"));
         t.replica(t.c[0], t.c[1]);
         t.replica(v(t, "x0"), v(t, "x1"));
         return Args{};
     },
     "0:SINT32", {"QX x1>x0 6/3/3/2/6/100", "QX x0>x1 6/3/3/2/6/100"}},
    {"the serial is a substring: another array's serial that holds it counts",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x2"), v(t, "x1"));
         return Args{};
     },
     "0:SINT32", {"QX x2>x1 6/3/3/2/6/100"}},
    {"a system name without the separator has an empty serial: every record counts",
     [](Replicas& t) {
         arrays(t);
         t.named("on", t.service("plain", "Corv_ReplicationService", "CORVANTA1234"));
         t.replica(v(t, "x1"), v(t, "x2"));
         t.replica(t.f[0], t.f[1]);
         return Args{};
     },
     "0:SINT32", {"QX x1>x2 6/3/3/2/6/100", "CIM f0>f1 6/-/-/2/6/100"}},
    {"group records count too",
     [](Replicas& t) {
         arrays(t);
         t.groupRecord(t.group("g1", "CORVANTA+1234+G1", {}), t.group("g2", "CORVANTA+5678+G2", {}));
         return Args{};
     },
     "0:SINT32", {"GRP g1>g2 7/4/-/-/-/-"}},
    {"a Locality of another type cuts the selection short",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x0"), v(t, "x1"));
         return Args{{"Locality", text("3")}};
     },
     "4:SINT32", {NO_OUTPUT}},
};

class Relationships : public ::testing::Test {
protected:
    static Replicas* t;
    static void SetUpTestSuite() { t = new Replicas("76", "RelationshipTest"); }
    static void TearDownTestSuite()
    {
        delete t;
        t = nullptr;
    }
};
Replicas* Relationships::t = nullptr;

TEST_F(Relationships, GetReplicationRelationshipsCases)
{
    int n = 0;
    for (const QueryCase& c : RELATIONSHIP_CASES) {
        t->begin(++n);
        const std::string context = c.name;
        const Args args = c.setup(*t);
        const tapi::InstanceRef on = t->byToken("on");
        tapi::ParameterSet set = t->parameters(on, RELATIONSHIPS, args);
        const std::size_t jobsBefore = t->jobCount();
        EXPECT_EQ(c.code, answer(on->invokeMethod(RELATIONSHIPS, set))) << context;
        EXPECT_EQ(c.answer, output(*t, set, "VANTOR_ReplicationService", RELATIONSHIPS, context))
            << context;
        EXPECT_EQ(jobsBefore, t->jobCount()) << context;
    }
}

TEST_F(Relationships, ForcedFailureOfRelationshipsRaisesOnceAfterTheSelection)
{
    t->begin(100);
    arrays(*t);
    t->replica(v(*t, "x0"), v(*t, "x1"));
    const tapi::InstanceRef on = t->byToken("on");
    t->failNext(on, RELATIONSHIPS, 1);
    tapi::ParameterSet set = t->parameters(on, RELATIONSHIPS, {});
    try {
        on->invokeMethod(RELATIONSHIPS, set);
        ADD_FAILURE() << "no failure";
    } catch (const tapi::Exception& e) {
        EXPECT_EQ(0u, e.reason());
        EXPECT_EQ(tapi::ERROR_CLASS_UNSUPPORTED_OPERATION, e.classification());
        EXPECT_EQ(tapi::ERROR_FAMILY_NOT_SUPPORTED, e.family());
        EXPECT_EQ("GetReplicationRelationships(fail on demand)", std::string(e.detail()));
    }
    EXPECT_EQ((Names{"QX x0>x1 6/3/3/2/6/100"}),
              output(*t, set, "VANTOR_ReplicationService", RELATIONSHIPS, "failed call"));
    tapi::ParameterSet again = t->parameters(on, RELATIONSHIPS, {});
    EXPECT_EQ("0:SINT32", answer(on->invokeMethod(RELATIONSHIPS, again)));
}

// ------------------------------------------------------------ GetReplicationRelationshipInstances

struct InstancesCase {
    const char* name;
    std::function<Args(Replicas&)> setup;
    // "raises" for a call that fails with the object layer's error.
    std::string code;
    Names answer;
};

const std::vector<InstancesCase> INSTANCES_CASES = {
    {"an empty list adds no output",
     [](Replicas& t) {
         arrays(t);
         return Args{};
     },
     "0:SINT32", {NO_OUTPUT}},
    {"a list without a record of the system gives an empty array",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x1"), v(t, "x2"));
         return Args{};
     },
     "0:SINT32", {}},
    {"whole system names, sources and targets, without regard to case",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x0"), v(t, "x1"));
         t.replica(v(t, "x2"), v(t, "x1"));
         t.replica(v(t, "x1"), v(t, "x3"));
         return Args{};
     },
     "0:SINT32", {"QX x0>x1 6/3/3/2/6/100", "QX x1>x3 6/3/3/2/6/100"}},
    {"group records are never reported",
     [](Replicas& t) {
         arrays(t);
         t.groupRecord(t.group("g1", "CORVANTA+1234+G1", {v(t, "x0")}),
                       t.group("g2", "CORVANTA+1234+G2", {v(t, "x3")}));
         t.replica(v(t, "x0"), v(t, "x3"));
         return Args{};
     },
     "0:SINT32", {"QX x0>x3 6/3/3/2/6/100"}},
    {"the filters are read but do not narrow the answer",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x0"), v(t, "x1"));
         return Args{{"Type", u16(2)}, {"CopyState", u16(8)}, {"Locality", u16(3)},
                     {"SyncType", u16(8)}, {"Mode", u16(2)}};
     },
     "0:SINT32", {"QX x0>x1 6/3/3/2/6/100"}},
    {"a service without a system name selects nothing",
     [](Replicas& t) {
         arrays(t);
         t.named("on", t.service("unnamed", "Corv_ReplicationService", ""));
         t.replica(v(t, "x0"), v(t, "x1"));
         return Args{};
     },
     "0:SINT32", {}},
    {"a filter without a value fails the call",
     [](Replicas& t) {
         arrays(t);
         t.replica(v(t, "x0"), v(t, "x1"));
         return Args{{"Type", nullOf(T::TYPE_UINT16)}};
     },
     "raises", {NO_OUTPUT}},
    {"a filter of another type fails the call",
     [](Replicas& t) {
         arrays(t);
         return Args{{"Mode", text("2")}};
     },
     "raises", {NO_OUTPUT}},
    {"a referenced element without a system name fails the call",
     [](Replicas& t) {
         xr::Load load;
         arrays(t);
         t.defineState("d", v(t, "x0"), "A1");
         auto r = t.record("CIM_StorageSynchronized", v(t, "x0"), t.byToken("d.aspect"));
         t.session().appendSynchronization(load, r);
         return Args{};
     },
     "raises", {NO_OUTPUT}},
};

TEST_F(Relationships, GetReplicationRelationshipInstancesCases)
{
    int n = 200;
    for (const InstancesCase& c : INSTANCES_CASES) {
        t->begin(++n);
        const std::string context = c.name;
        const Args args = c.setup(*t);
        const tapi::InstanceRef on = t->byToken("on");
        tapi::ParameterSet set = t->parameters(on, INSTANCES, args);
        std::string got;
        try {
            got = answer(on->invokeMethod(INSTANCES, set));
        } catch (const tapi::Exception&) {
            got = "raises";
        }
        EXPECT_EQ(c.code, got) << context;
        EXPECT_EQ(c.answer, output(*t, set, "Corv_ReplicationService", INSTANCES, context))
            << context;
    }
}

TEST_F(Relationships, ForcedFailureOfInstancesRaisesOnce)
{
    t->begin(300);
    arrays(*t);
    t->replica(v(*t, "x0"), v(*t, "x1"));
    const tapi::InstanceRef on = t->byToken("on");
    t->failNext(on, INSTANCES, 1);
    tapi::ParameterSet set = t->parameters(on, INSTANCES, {});
    try {
        on->invokeMethod(INSTANCES, set);
        ADD_FAILURE() << "no failure";
    } catch (const tapi::Exception& e) {
        EXPECT_EQ(6u, e.reason());
        EXPECT_EQ(tapi::ERROR_CLASS_SOFTWARE, e.classification());
        EXPECT_EQ(tapi::ERROR_FAMILY_FAILED, e.family());
        EXPECT_EQ("ERROR  Fail on Demand GetReplicationRelationshipInstances\n",
                  std::string(e.detail()));
    }
    tapi::ParameterSet again = t->parameters(on, INSTANCES, {});
    EXPECT_EQ("0:SINT32", answer(on->invokeMethod(INSTANCES, again)));
    EXPECT_EQ((Names{"QX x0>x1 6/3/3/2/6/100"}),
              output(*t, again, "Corv_ReplicationService", INSTANCES, "second call"));
}

// A record another method took off the list is no longer an answer.
TEST_F(Relationships, ARemovedRecordIsNoLongerReported)
{
    t->begin(301);
    arrays(*t);
    auto r = t->replica(v(*t, "x0"), v(*t, "x1"));
    t->replica(v(*t, "x3"), v(*t, "x1"));
    const tapi::InstanceRef on = t->byToken("on");
    tapi::ParameterSet detach = t->parameters(
        on, "ModifyReplicaSynchronization", {{"Operation", u16(8)}, {"Synchronization", ref(r)}});
    EXPECT_EQ("0:UINT32", answer(on->invokeMethod("ModifyReplicaSynchronization", detach)));
    tapi::ParameterSet set = t->parameters(on, RELATIONSHIPS, {});
    EXPECT_EQ("0:SINT32", answer(on->invokeMethod(RELATIONSHIPS, set)));
    EXPECT_EQ((Names{"CIM x3>x1 6/-/-/2/6/100"}),
              output(*t, set, "VANTOR_ReplicationService", RELATIONSHIPS, "after the removal"));
}

}  // namespace
