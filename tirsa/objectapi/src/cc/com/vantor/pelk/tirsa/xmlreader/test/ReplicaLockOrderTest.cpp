// The replica methods and CreateGroup on eight threads at once over one
// session of the shipped array: CreateElementReplica with a target,
// CreateListReplica, CreateGroupReplica (which calls CreateElementReplica
// and reads each member's job) and CreateGroup, two threads each. They
// take the replication lock, the job lock, the synchronization list's lock
// and the session's map locks in one order; a call that took them in
// another would deadlock here, and the ThreadSanitizer build reports the
// inversion itself. Every call must answer as it does alone, and every
// record it makes must be in the synchronization list once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ReplicationGroupSupport.h"

namespace {

using namespace rgtest;

enum Kind { ElementReplica, ListReplica, GroupReplica, Group, KINDS };
const char* const METHODS[KINDS] = {"CreateElementReplica", "CreateListReplica",
                                    "CreateGroupReplica", "CreateGroup"};
const int THREADS = 8;
const int ROUNDS = 5;

class LockOrder : public Array {
public:
    LockOrder() : Array("46", Texts(), "ReplicaLockOrderTest")
    {
        begin(1);
        shared = volumes(24);
        own = volumes(16);
    }

    // The arguments of one call of the kind; n picks the volumes, and a
    // group replica gets a source group of one volume of its own.
    Args args(Kind kind, int n)
    {
        const auto at = [&](int i) { return shared[static_cast<std::size_t>(i) % shared.size()]; };
        switch (kind) {
        case ElementReplica:
            return {{"SourceElement", ref(at(2 * n))}, {"TargetElement", ref(at(2 * n + 1))},
                    {"SyncType", u16(6)}};
        case ListReplica:
            return {{"SyncType", u16(7)},
                    {"SourceElements", refs({at(4 * n), at(4 * n + 1)})},
                    {"TargetElements", refs({at(4 * n + 2), at(4 * n + 3)})}};
        case GroupReplica:
            return {{"SourceGroup", ref(sourceGroups.at(n))}};
        case Group:
            return {{"GroupName", text("lock" + std::to_string(n))},
                    {"Members", refs({at(3 * n), at(3 * n + 1)})}};
        default:
            return {};
        }
    }
    // Made before the threads start, one per group replica call.
    void makeSourceGroups(int count)
    {
        for (int n = 0; n < count; ++n)
            sourceGroups.push_back(
                createGroup("source" + std::to_string(n), {own.at(static_cast<std::size_t>(n))},
                            "S" + std::to_string(n)));
    }
    std::string run(Kind kind, int n)
    {
        tapi::ParameterSet set = parameters(METHODS[kind], args(kind, n));
        return code(call(METHODS[kind], set));
    }

    Refs shared;
    Refs own;
    Refs sourceGroups;
};

TEST(ReplicaLockOrder, EightThreadsAtOnce)
{
    LockOrder t;
    const int calls = THREADS / KINDS * ROUNDS;
    // Index 0 of each kind's calls is the lone call that tells what one
    // call answers and how many records it adds.
    t.makeSourceGroups(calls + 1);

    std::string alone[KINDS];
    std::size_t made[KINDS];
    for (int k = 0; k < KINDS; ++k) {
        const std::size_t before = t.synchronizations().size();
        alone[k] = t.run(static_cast<Kind>(k), 0);
        made[k] = t.synchronizations().size() - before;
    }
    EXPECT_EQ(sint32(4096), alone[ElementReplica]);
    EXPECT_EQ(sint32(0), alone[GroupReplica]);
    EXPECT_EQ(sint32(0), alone[Group]);
    EXPECT_EQ("4096:", alone[ListReplica].substr(0, 5));
    EXPECT_EQ(1u, made[ElementReplica]);
    EXPECT_EQ(2u, made[ListReplica]);
    EXPECT_EQ(2u, made[GroupReplica]) << "the member's replica and the pair";
    EXPECT_EQ(1u, made[Group]);

    const std::size_t before = t.synchronizations().size();
    std::vector<std::future<std::vector<std::string>>> threads;
    for (int i = 0; i < THREADS; ++i) {
        const Kind kind = static_cast<Kind>(i % KINDS);
        const int first = 1 + (i / KINDS) * ROUNDS;
        threads.push_back(std::async(std::launch::async, [&t, kind, first] {
            std::vector<std::string> answers;
            for (int r = 0; r < ROUNDS; ++r)
                answers.push_back(t.run(kind, first + r));
            return answers;
        }));
    }
    for (int i = 0; i < THREADS; ++i) {
        if (threads[i].wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
            // The threads cannot be joined: leave before the fixture waits
            // on their locks.
            std::fprintf(stderr, "ReplicaLockOrder: thread %d of %s is stuck: deadlock\n", i,
                         METHODS[i % KINDS]);
            std::_Exit(1);
        }
        const std::vector<std::string> answers = threads[i].get();
        for (const std::string& answer : answers)
            EXPECT_EQ(alone[i % KINDS], answer) << METHODS[i % KINDS] << " on thread " << i;
    }

    std::size_t expected = 0;
    for (int k = 0; k < KINDS; ++k)
        expected += made[k] * static_cast<std::size_t>(THREADS / KINDS * ROUNDS);
    const Refs records = t.synchronizations();
    EXPECT_EQ(before + expected, records.size());
    std::set<const tapi::Instance*> distinct;
    for (const tapi::InstanceRef& r : records) {
        EXPECT_TRUE(distinct.insert(r.get()).second) << "listed twice: " << r->instanceName();
        EXPECT_TRUE(t.sim.session().GetInstanceRefFromInstIDMap(r->instanceName()))
            << "not registered: " << r->instanceName();
    }
    // Every group replica's member got its own target, and every group of
    // CreateGroup its members.
    for (int n = 1; n <= calls; ++n) {
        EXPECT_TRUE(t.sim.session().GetInstanceRefFromVoltoVolRefMap(t.own.at(n)))
            << "no replica of the member of source group " << n;
        const std::string g = std::string(GROUP_PREFIX) + t.tag + "+lock" + std::to_string(n);
        EXPECT_EQ(2u, t.sim.session().getStrVecRefMap(g + "-volume").size()) << g;
    }
}

}  // namespace
