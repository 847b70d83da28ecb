// An associators answer asked again after a change of anything it is read
// from is the answer of the state after the change, for each kind of
// change: the job-to-volume map, the related-instance lists, the
// identifier map, the association records and an instance's values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "KeptAnswers.h"
#include "XMLInstanceParser.h"

namespace {

using namespace assoctest;

const std::string CORV = "CORV000100";

Texts elementKeys(const std::string& cls, const std::string& key, const std::string& value)
{
    return {{"CreationClassName", cls},
            {key, value},
            {"SystemCreationClassName", "Corv_StorageSystem"},
            {"SystemName", CORV}};
}

TEST(AssocKeptAnswer, EachChangeIsInTheNextAnswer)
{
    xr::Load load;
    AssocSession s;
    xr::Session& ses = s.session();
    const auto volume = [&](const std::string& device, bool registered) {
        const Texts keys = elementKeys("Corv_StorageVolume", "DeviceID", device);
        return registered ? s.add("Corv_StorageVolume", keys) : s.make("Corv_StorageVolume", keys);
    };
    const auto view = [&](const std::string& device) {
        return s.add("Corv_VolumeView", elementKeys("Corv_VolumeView", "DeviceID", device));
    };
    const tapi::InstanceRef pool = s.add("Corv_VirtualProvisioningPool", {{"InstanceID", CORV + "-+-TP-+-K1"}});
    const tapi::InstanceRef otherPool = s.add("Corv_VirtualProvisioningPool", {{"InstanceID", CORV + "-+-TP-+-K2"}});
    const tapi::InstanceRef vol1 = volume("0K01", true);
    const tapi::InstanceRef vol2 = volume("0K02", true);
    const tapi::InstanceRef vol3 = volume("0K03", true);
    const tapi::InstanceRef vol4 = volume("0K04", false);
    const tapi::InstanceRef vol5 = volume("0K05", true);
    const tapi::InstanceRef vv1 = view("VK01");
    const tapi::InstanceRef vv2 = view("VK02");
    const tapi::InstanceRef vv3 = view("VK03");
    s.set(vol1, {{"Caption", pool->instanceName()}});
    // vv1 has no volume yet; vv2 is not listed yet; vv3's volume is not
    // registered yet.
    s.list(pool->instanceName(), {vv1, vv3});
    ses.AddInstanceRefToJobVolRefMap(load, vv2->instanceName(), vol3->instanceName());
    ses.AddInstanceRefToJobVolRefMap(load, vv3->instanceName(), vol4->instanceName());
    xr::XMLInstance record;
    record.SetLeafClass("CIM_AllocatedFromStoragePool");
    record.SetInstanceName("record-k");
    record.AddProperty("Antecedent", "REFERENCE", "TRUE", pool->instanceName());
    record.AddProperty("Dependent", "REFERENCE", "TRUE", vol5->instanceName());

    const auto poolVolumes = [&] { return s.associators(pool, "VANTOR_StorageVolume"); };
    const auto volumePools = [&] { return s.associators(vol1, "CIM_StoragePool"); };
    const struct Step {
        const char* name;
        std::function<void()> change;
        std::function<Names()> ask;
        Names want;
    } steps[] = {
        {"before any change", [] {}, poolVolumes, Names{}},
        {"a job-to-volume entry", [&] { ses.AddInstanceRefToJobVolRefMap(load, vv1->instanceName(), vol1->instanceName()); },
         poolVolumes, names({vol1})},
        {"the entry changed", [&] { ses.AddInstanceRefToJobVolRefMap(load, vv1->instanceName(), vol2->instanceName()); },
         poolVolumes, names({vol2})},
        {"a member put first in a list", [&] { ses.InsertTostrVecRefMap(load, pool->instanceName(), vv2); }, poolVolumes,
         names({vol3, vol2})},
        {"an instance registered", [&] { ses.AddInstanceRefToInstIDMap(load, vol4->instanceName(), vol4); }, poolVolumes,
         names({vol3, vol2, vol4})},
        {"an association record", [&] { ses.pushToAssociationMap(load, pool.get(), record); }, poolVolumes,
         names({vol5, vol3, vol2, vol4})},
        {"a member taken from a list", [&] { ses.RemoveItemstrVecRefMap(load, pool->instanceName(), "DeviceID", "VK02"); },
         poolVolumes, names({vol5, vol2, vol4})},
        {"an instance taken from the identifier map", [&] { ses.RemoveInstanceRefToInstIDMap(load, vol4->instanceName()); },
         poolVolumes, names({vol5, vol2})},
        {"the records of an instance dropped", [&] { ses.deleteFromAssociationMaps(load, pool); }, poolVolumes,
         names({vol2})},
        {"a list replaced", [&] { s.list(pool->instanceName(), {vv2}); }, poolVolumes, names({vol3})},
        {"a list removed", [&] { ses.RemovestrVecRefMap(load, pool->instanceName()); }, poolVolumes, Names{}},
        {"before a change of values", [] {}, volumePools, names({pool})},
        {"a value the answer is read from", [&] { s.set(vol1, {{"Caption", otherPool->instanceName()}}); },
         volumePools, names({otherPool})},
        {"a client's write of it", [&] {
             tapi::PropertySet change(1);
             change.add(tapi::Property(*vol1->getClass().findProperty("Caption", false),
                                       tapi::Value(pool->instanceName(), tapi::Type::TYPE_STRING)));
             vol1->setProperties(change);
         },
         volumePools, names({pool})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Asked twice before, so that the answer before the change is kept.
        const Names before = step.ask();
        EXPECT_EQ(before, step.ask());
        step.change();
        EXPECT_EQ(step.want, step.ask());
        EXPECT_EQ(step.want, step.ask());
    }
}

// The answers kept are all of one state, and within the bounds; the
// oldest go first.
TEST(AssocKeptAnswer, OnlyAnswersOfThePresentStateAreKeptWithinTheBounds)
{
    using xr::api::KeptAnswers;
    const auto keyed = [](std::size_t n) {
        xr::api::AnswerKey key;
        key.role = std::to_string(n);
        return key;
    };
    const auto answer = [](uint64_t state, std::size_t members) {
        auto made = std::make_shared<KeptAnswers::Kept>();
        made->stamp.values = state;
        made->members.resize(members);
        return made;
    };
    const auto held = [&](const KeptAnswers& kept, std::size_t count) {
        std::vector<std::size_t> out;
        for (std::size_t n = 0; n < count; ++n)
            if (kept.find(keyed(n)))
                out.push_back(n);
        return out;
    };
    KeptAnswers kept;
    kept.keep(keyed(0), answer(1, 3));
    kept.keep(keyed(1), answer(1, 3));
    EXPECT_EQ((std::vector<std::size_t>{0, 1}), held(kept, 4));
    // Another state: the answers of the one before go.
    kept.keep(keyed(2), answer(2, 3));
    EXPECT_EQ((std::vector<std::size_t>{2}), held(kept, 4));
    ASSERT_TRUE(kept.find(keyed(2)));
    EXPECT_EQ(2u, kept.find(keyed(2))->stamp.values);
    // By members: the oldest go until the new one fits; one past the bound
    // is not kept.
    const std::size_t half = KeptAnswers::MAX_KEPT_MEMBERS / 2;
    kept.keep(keyed(0), answer(2, half));
    kept.keep(keyed(1), answer(2, half));
    EXPECT_EQ((std::vector<std::size_t>{0, 1}), held(kept, 4));
    kept.keep(keyed(3), answer(2, half));
    EXPECT_EQ((std::vector<std::size_t>{1, 3}), held(kept, 4));
    kept.keep(keyed(0), answer(2, KeptAnswers::MAX_KEPT_MEMBERS + 1));
    EXPECT_EQ((std::vector<std::size_t>{1, 3}), held(kept, 4));
    // By count: the first goes when one more than the bound is kept.
    KeptAnswers many;
    for (std::size_t n = 0; n <= KeptAnswers::MAX_KEPT_ANSWERS; ++n)
        many.keep(keyed(n), answer(1, 1));
    const std::vector<std::size_t> left = held(many, KeptAnswers::MAX_KEPT_ANSWERS + 1);
    ASSERT_EQ(KeptAnswers::MAX_KEPT_ANSWERS, left.size());
    EXPECT_EQ(1u, left.front());
    EXPECT_EQ(KeptAnswers::MAX_KEPT_ANSWERS, left.back());
}

}  // namespace
