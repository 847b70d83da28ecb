// A clone's synchronization through the real qumo, instances kept on
// disk, in process and out of process: both volumes answer it among their
// references, unfiltered and under every class above its own; a deletion
// of either volume takes it along, so that nothing names the deleted
// volume, after a restart too.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;
using tirsae2e::param;

class SimArraySynchronizationEnds : public RunOfItsOwnTest {
protected:
    void SetUp() override
    {
        Options o;
        o.conf = {{"persist_to_disk", "yes"}};
        startRun(o);
        if (HasFatalFailure())
            return;
        client.reset(new Masking(*run));
    }

    // The synchronizations among the reference names of the instance
    // through the class (none: unfiltered), in one form, sorted.
    std::vector<std::string> synchronizationsOf(const std::string& instance, const std::string& resultClass) const
    {
        std::string failure;
        std::vector<std::string> out;
        for (const std::string& n : namedAll(client->referenceNames(instance, resultClass, failure)))
            if (n.find("StorageSynchronized") != std::string::npos)
                out.push_back(n);
        EXPECT_EQ("", failure) << resultClass;
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> synchronizationsListed() const
    {
        std::vector<std::string> out = namedAll(outerNames(
            run->intrinsic("EnumerateInstanceNames",
                           tirsae2e::iparam("ClassName", tirsae2e::className("CIM_StorageSynchronized")))
                .body));
        std::sort(out.begin(), out.end());
        return out;
    }

    // A volume of the client's own, made by its job.
    std::string made(const std::string& name)
    {
        std::string failure;
        const std::string v = client->volume(name, failure);
        EXPECT_EQ("", failure);
        return v;
    }
    // The volume returned to its pool, by its job.
    void returned(const std::string& volume)
    {
        const servertest::Reply r = client->invoke(client->service(), "ReturnToStoragePool",
                                                   reference("TheElement", volume));
        EXPECT_EQ("", jobAnswered(r));
        EXPECT_EQ((std::vector<std::string>{"100"}), client->readUntilComplete(outReference(r, "Job")));
    }

    std::unique_ptr<Masking> client;
};

// The classes a client may ask a volume's synchronizations through: none,
// the class itself and each class above it.
const char* const THROUGH[] = {"", "QX_StorageSynchronized_SV_SV", "CIM_StorageSynchronized",
                               "CIM_Synchronized"};

TEST_P(SimArraySynchronizationEnds, EitherVolumeAnswersItsCloneAndADeletionOfEitherTakesItAlong)
{
    struct Case {
        const char* deleted;  // "source" or "clone"
    };
    for (const Case& c : {Case{"source"}, Case{"clone"}}) {
        SCOPED_TRACE(c.deleted);
        const std::string source = made(std::string("ends source of ") + c.deleted);
        ASSERT_FALSE(source.empty()) << run->diagnostics();
        std::string failure;
        const std::string synchronization = client->cloned(source, failure);
        ASSERT_EQ("", failure) << run->diagnostics();
        const std::string clone = referenceProperty(client->get(synchronization).body, "SyncedElement");
        ASSERT_FALSE(clone.empty()) << client->get(synchronization).body;
        EXPECT_EQ(named(source), named(referenceProperty(client->get(synchronization).body, "SystemElement")));
        for (const std::string& end : {source, clone})
            for (const char* through : THROUGH)
                EXPECT_EQ((std::vector<std::string>{named(synchronization)}), synchronizationsOf(end, through))
                    << named(end) << " through " << (*through ? through : "no class");
        EXPECT_EQ("", danglingEnds(*run));

        const std::string& gone = std::string(c.deleted) == "source" ? source : clone;
        const std::string& left = std::string(c.deleted) == "source" ? clone : source;
        returned(gone);
        const auto nothingNamesIt = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ("6", error(client->get(gone)).substr(0, 1));
            EXPECT_EQ("6", error(client->get(synchronization)).substr(0, 1));
            const std::vector<std::string> listed = synchronizationsListed();
            EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), named(synchronization)));
            EXPECT_EQ("0", error(client->get(left))) << named(left);
            for (const char* through : THROUGH)
                EXPECT_EQ(std::vector<std::string>{}, synchronizationsOf(left, through))
                    << named(left) << " through " << (*through ? through : "no class");
            const std::vector<std::string> volumes = namedAll(client->associatorNames(left, "CIM_StorageVolume"));
            EXPECT_EQ(volumes.end(), std::find(volumes.begin(), volumes.end(), named(gone)));
            EXPECT_EQ("", danglingEnds(*run));
        };
        nothingNamesIt("after the deletion");
        ASSERT_EQ(4, run->stop()) << run->diagnostics();
        ASSERT_TRUE(run->start()) << run->diagnostics();
        ASSERT_TRUE(hostUp()) << run->diagnostics();
        nothingNamesIt("after a restart");
        returned(left);
    }
}

INSTANTIATE_TEST_SUITE_P(Processes, SimArraySynchronizationEnds, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OutOfProcess" : "InProcess");
                         });

}  // namespace
