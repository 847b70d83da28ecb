// The replication capabilities' queries through the instance's dispatch:
// the default setting data, made for the call only, and the supported
// operations, each answer checked whole for both families and for an
// instance that passes both capability class tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReplicationTestSupport.h"

namespace {

using namespace replicationtest;

std::vector<std::string> codes(const tapi::Value& value)
{
    std::vector<std::string> out;
    for (const tapi::Value& v : value.getArray())
        out.push_back(v.toString() + ":" + tapi::Type(v.getType().getType()).toString());
    return out;
}

std::vector<std::string> expectedOperations()
{
    std::vector<std::string> out;
    for (int code = 2; code <= 23; ++code)
        out.push_back(std::to_string(code) + ":UINT16");
    return out;
}

struct Capabilities {
    const char* name;
    const char* cls;
    const char* id;
};

const Capabilities CAPABILITIES[] = {
    // Passes the tests of both capability groups.
    {"Corvanta", "Corv_ReplicationServiceCapabilities", "CORVANTA+000198700111+RSC"},
    {"Farlight", "VANTOR_ReplicationServiceCapabilities", "Farlight+FL0042+RSC"},
};

TEST(ReplicationQueries, DefaultSettingDataIsMadeForTheCallOnly)
{
    ReplicationArray s;
    for (const Capabilities& c : CAPABILITIES) {
        const tapi::InstanceRef caps = s.add(c.cls, {{"InstanceID", c.id}});
        const std::size_t registered = s.session().getInstIDMapCopy().size();
        std::vector<tapi::InstanceRef> made;
        for (const char* method : {"GetDefaultReplicationSettingData", "getdefaultreplicationsettingdata"}) {
            tapi::ParameterSet parameters;
            input(parameters, "ReplicationType", methodargs::u16(2));
            EXPECT_EQ("0:SINT32", answer(call(caps, method, parameters))) << c.name << " " << method;
            EXPECT_EQ((std::vector<std::string>{"ReplicationType", "DefaultInstance"}),
                      parameterNames(parameters))
                << c.name;
            const tapi::Parameter* out = parameters.find("DefaultInstance");
            ASSERT_NE(nullptr, out) << c.name;
            // The definition is the Corvanta capabilities' one whatever the family.
            EXPECT_EQ(&s.cls("Corv_ReplicationServiceCapabilities")
                           .getMethod("GetDefaultReplicationSettingData", false)
                           .getParameter("DefaultInstance"),
                      &out->getDefinition())
                << c.name;
            const tapi::InstanceRef setting = out->getValue().getReference();
            ASSERT_TRUE(setting) << c.name;
            EXPECT_EQ("QX_ReplicationSettingData", setting->getClass().getName()) << c.name;
            EXPECT_EQ(std::string(c.id) + "+SSL", shown(setting, "InstanceID")) << c.name;
            EXPECT_EQ("false", shown(setting, "VantorConsistencyExempt")) << c.name;
            EXPECT_EQ("false", shown(setting, "ConsistencyExempt")) << c.name;
            made.push_back(setting);
        }
        ASSERT_EQ(2u, made.size());
        EXPECT_NE(made[0].get(), made[1].get()) << c.name;
        EXPECT_EQ(made[0]->instanceName(), made[1]->instanceName()) << c.name;
        // Kept nowhere: no map entry, no list entry.
        EXPECT_EQ(registered, s.session().getInstIDMapCopy().size()) << c.name;
        EXPECT_FALSE(s.session().GetInstanceRefFromInstIDMap(made[0]->instanceName())) << c.name;
        EXPECT_TRUE(s.session().synchronizationsCopy().empty()) << c.name;
    }
}

TEST(ReplicationQueries, SupportedOperationsAreTwoToTwentyThreeOnce)
{
    ReplicationArray s;
    for (const Capabilities& c : CAPABILITIES) {
        const tapi::InstanceRef caps = s.add(c.cls, {{"InstanceID", c.id}});
        for (const char* method : {"GetSupportedOperations", "GETSUPPORTEDOPERATIONS"}) {
            tapi::ParameterSet parameters;
            EXPECT_EQ("0:SINT32", answer(call(caps, method, parameters))) << c.name << " " << method;
            EXPECT_EQ(std::vector<std::string>{"SupportedOperations"}, parameterNames(parameters))
                << c.name;
            const tapi::Parameter* out = parameters.find("SupportedOperations");
            ASSERT_NE(nullptr, out) << c.name;
            EXPECT_EQ(tapi::Type::TYPE_UINT16_ARRAY, out->getValue().getType().getType()) << c.name;
            EXPECT_EQ(expectedOperations(), codes(out->getValue())) << c.name;
        }
    }
}

TEST(ReplicationQueries, AnInstanceWithoutTheCapabilitiesClassesGetsNoAnswer)
{
    ReplicationArray s;
    // A replication service is no capabilities instance.
    const tapi::InstanceRef service = s.service("CORVANTA+0001");
    for (const char* method : {"GetSupportedOperations", "GetDefaultReplicationSettingData"}) {
        tapi::ParameterSet parameters;
        EXPECT_EQ("<none>", answer(call(service, method, parameters))) << method;
        EXPECT_EQ(std::vector<std::string>{}, parameterNames(parameters)) << method;
    }
}

}  // namespace
