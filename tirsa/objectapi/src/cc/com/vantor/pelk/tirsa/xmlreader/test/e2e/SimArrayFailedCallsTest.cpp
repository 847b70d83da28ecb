// A call the array answers with a failure code keeps nothing of what its
// handler did before the failure, through the real qumo on the shipped
// configuration, in process and out of process: a masking view of a volume
// named as its device group (the job is made before the group is read), a
// replica of a volume named as the source group (the job again), and a
// replication group of two volumes whose forced failure comes after all
// its work (the group, its lists and its pair's record). Each answers 4
// and no reference, the list of jobs is as before the call, and the whole
// array after the three (every instance of every class with every
// property, read over CIM-XML) is as before them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SimArrayMasking.h"
#include "SimArrayWholeArray.h"

namespace {

using namespace simarraye2e;
using tirsae2e::param;

struct Made {
    std::string controller, replication;
    std::string volumes[2];
    std::string targets, initiators;
};

struct Case {
    const char* what;
    const char* forced;  // the method SetFailOnDemand names on the service, or null
    std::function<servertest::Reply(const Masking&, const Made&)> call;
    std::vector<std::string> outputs;  // the reference outputs not given
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"a masking view of a volume named as its device group", nullptr,
         [](const Masking& m, const Made& x) {
             return m.invoke(x.controller, "CreateMaskingView",
                             param("ElementName", "string", "FC_MV") +
                                 references("DeviceMaskingGroup", {x.volumes[0]}) +
                                 references("TargetMaskingGroup", {x.targets}) +
                                 references("InitiatorMaskingGroup", {x.initiators}));
         },
         {"Job"}},
        {"a group replica of a volume", nullptr,
         [](const Masking& m, const Made& x) {
             return m.invoke(x.replication, "CreateGroupReplica", reference("SourceGroup", x.volumes[0]));
         },
         {"Job"}},
        {"a replication group of two volumes failing on demand after its work", "CreateGroup",
         [](const Masking& m, const Made& x) {
             return m.invoke(x.replication, "CreateGroup", references("Members", {x.volumes[0], x.volumes[1]}));
         },
         {"ReplicationGroup"}},
    };
    return all;
}

class SimArrayFailedCalls : public ::testing::TestWithParam<bool> {};

TEST_P(SimArrayFailedCalls, ACallAnsweredWithAFailureKeepsNothingOfItsWork)
{
    Options o;
    o.outOfProcess = GetParam();
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Masking m(run);
    Made x;
    x.controller = m.controllerService();
    x.replication = m.only("Corv_ReplicationService");
    ASSERT_FALSE(x.controller.empty() || x.replication.empty()) << run.diagnostics();
    std::string failure;
    for (int i = 0; i < 2; ++i)
        x.volumes[i] = m.volume("failed_calls_" + std::to_string(i), failure);
    x.targets = m.group(x.controller, GroupKind::Target, "FC_PG", {}, failure);
    x.initiators = m.group(x.controller, GroupKind::Initiator, "FC_IG", {}, failure);
    ASSERT_EQ("", failure) << run.diagnostics();

    const std::map<std::string, std::vector<std::string>> before = wholeArray(run, failure);
    ASSERT_EQ("", failure);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> jobs = m.names("CIM_ConcreteJob");
        if (c.forced != nullptr) {
            const servertest::Reply set = m.invoke(x.replication, "SetFailOnDemand",
                                                   param("MethodName", "string", c.forced) + param("Count", "uint16", "1"));
            ASSERT_EQ("0 0", error(set) + " " + returnValue(set)) << set.body;
        }
        const servertest::Reply r = c.call(m, x);
        EXPECT_EQ("0 4", error(r) + " " + returnValue(r)) << r.body.substr(0, 3000);
        for (const std::string& output : c.outputs)
            EXPECT_EQ("", outReference(r, output)) << output;
        EXPECT_EQ(jobs, m.names("CIM_ConcreteJob"));
    }
    // None of the three kept anything.
    const std::map<std::string, std::vector<std::string>> after = wholeArray(run, failure);
    ASSERT_EQ("", failure);
    EXPECT_TRUE(before == after) << differences(before, after);
    EXPECT_EQ("", danglingEnds(run));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArrayFailedCalls, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "OutOfProcess" : "InProcess");
                         });

}  // namespace
