// An associators answer asked again after a change of anything it is read
// from is the answer of the state after the change, for each kind of
// change: the job-to-volume map, the related-instance lists, the
// identifier map, the association records and an instance's values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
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
    ses.AddInstanceRefToJobVolRefMap(vv2->instanceName(), vol3->instanceName());
    ses.AddInstanceRefToJobVolRefMap(vv3->instanceName(), vol4->instanceName());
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
        {"a job-to-volume entry", [&] { ses.AddInstanceRefToJobVolRefMap(vv1->instanceName(), vol1->instanceName()); },
         poolVolumes, names({vol1})},
        {"the entry changed", [&] { ses.AddInstanceRefToJobVolRefMap(vv1->instanceName(), vol2->instanceName()); },
         poolVolumes, names({vol2})},
        {"a member put first in a list", [&] { ses.InsertTostrVecRefMap(pool->instanceName(), vv2); }, poolVolumes,
         names({vol3, vol2})},
        {"an instance registered", [&] { ses.AddInstanceRefToInstIDMap(vol4->instanceName(), vol4); }, poolVolumes,
         names({vol3, vol2, vol4})},
        {"an association record", [&] { ses.pushToAssociationMap(pool.get(), record); }, poolVolumes,
         names({vol5, vol3, vol2, vol4})},
        {"a member taken from a list", [&] { ses.RemoveItemstrVecRefMap(pool->instanceName(), "DeviceID", "VK02"); },
         poolVolumes, names({vol5, vol2, vol4})},
        {"an instance taken from the identifier map", [&] { ses.RemoveInstanceRefToInstIDMap(vol4->instanceName()); },
         poolVolumes, names({vol5, vol2})},
        {"the records of an instance dropped", [&] { ses.deleteFromAssociationMaps(pool); }, poolVolumes,
         names({vol2})},
        {"a list replaced", [&] { s.list(pool->instanceName(), {vv2}); }, poolVolumes, names({vol3})},
        {"a list removed", [&] { ses.RemovestrVecRefMap(pool->instanceName()); }, poolVolumes, Names{}},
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

}  // namespace
