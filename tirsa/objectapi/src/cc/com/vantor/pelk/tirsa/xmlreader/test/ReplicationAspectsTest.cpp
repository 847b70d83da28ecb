// CreateSynchronizationAspect through the replication service's dispatch:
// the classes of each family, the identifier in its short and generated
// forms in both separator modes, every session entry the call writes, the
// forced failure keyed by the source's system, and bad input that makes
// nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "ReplicationTestSupport.h"

namespace {

using namespace replicationtest;
using methodargs::ref;
using methodargs::text;
using methodargs::u16;

bool allDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A CIM datetime text: 14 digits, ".", 6 digits, a sign and 3 digits.
bool isDateTime(const std::string& s)
{
    return s.size() == 25 && allDigits(s.substr(0, 14)) && s[14] == '.' &&
           allDigits(s.substr(15, 6)) && (s[21] == '+' || s[21] == '-') && allDigits(s.substr(22));
}

struct Made {
    std::string answer;
    std::vector<std::string> outputs;
    tapi::InstanceRef state;
    tapi::InstanceRef aspect;
    tapi::InstanceRef job;
};

Made aspectOf(ReplicationArray& s, const tapi::InstanceRef& service, const tapi::InstanceRef& source,
              const tapi::Value* name)
{
    tapi::ParameterSet parameters;
    addParameter(parameters, "SourceElement", ref(source));
    if (name != nullptr)
        addParameter(parameters, "Name", *name);
    Made made;
    made.answer = answer(call(service, "CreateSynchronizationAspect", parameters));
    made.outputs = parameterNames(parameters);
    made.state = outputRef(parameters, "SettingsState");
    made.job = outputRef(parameters, "Job");
    if (made.state)
        made.aspect = made.state->getProperty("SettingData").getValue().getReference();
    (void)s;
    return made;
}

// Checks everything a completed call leaves; the identifier is returned.
std::string checkMade(ReplicationArray& s, const Made& m, const tapi::InstanceRef& source,
                      bool farlight, const std::string& label)
{
    xr::Session& array = s.session();
    EXPECT_EQ("0:SINT32", m.answer) << label;
    const std::vector<std::string> withName = {"SourceElement", "Name", "SettingsState", "Job"};
    const std::vector<std::string> withoutName = {"SourceElement", "SettingsState", "Job"};
    EXPECT_TRUE(m.outputs == withName || m.outputs == withoutName) << label;
    if (!m.state || !m.aspect || !m.job) {
        ADD_FAILURE() << label << ": outputs missing";
        return "";
    }
    EXPECT_EQ(farlight ? "Farl_SettingsDefineState_SV_SAFS" : "Corv_SettingsDefineState_SV_SAFS",
              m.state->getClass().getName())
        << label;
    EXPECT_EQ(farlight ? "Farl_SynchronizationAspectForSource" : "Corv_SynchronizationAspectForSource",
              m.aspect->getClass().getName())
        << label;
    EXPECT_EQ(source->instanceName(),
              nameOf(m.state->getProperty("ManagedElement").getValue().getReference()))
        << label;
    EXPECT_EQ("QX_ConcreteJob", m.job->getClass().getName()) << label;
    EXPECT_EQ("CIM_SettingsDefineState", shown(m.job, "Notify")) << label;
    // Registered under their names, the source first in the "-safs" list,
    // the job leading to the define state.
    EXPECT_EQ(m.state.get(), array.GetInstanceRefFromInstIDMap(m.state->instanceName()).get()) << label;
    EXPECT_EQ(m.aspect.get(), array.GetInstanceRefFromInstIDMap(m.aspect->instanceName()).get())
        << label;
    const std::string id = shown(m.aspect, "InstanceID");
    const xr::Session::InstanceVector safs = array.getStrVecRefMap(id + "-safs");
    EXPECT_EQ(std::vector<std::string>{source->instanceName()}, assoctest::names(safs)) << label;
    EXPECT_EQ(m.state->instanceName(), array.GetInstanceRefFromJobVolRefMap(m.job->instanceName()))
        << label;
    return id;
}

struct Source {
    const char* system;
    bool farlight;
    const char* prefix80;  // SystemPrefix with "-+-"
    const char* prefix;    // SystemPrefix with "+"
};

const Source SOURCES[] = {
    {"Farlight+FL0042", true, "", "Farlight+FL0042"},
    {"CORVANTA+000198700111", false, "", "CORVANTA+000198700111"},
    {"CORVANTA-+-000198700111-+-X", false, "CORVANTA-+-000198700111", "CORVANTA-+-000198700111-"},
    {"ARRAY+0002+EXTRA", false, "", "ARRAY+0002"},
    {"SOLO", false, "", ""},
    {"Farlight-+-FL7", true, "Farlight-+-FL7", "Farlight-+-FL7"},
};

void identifiersInMode(const std::string& version)
{
    ReplicationArray s(version);
    const bool mode80 = version.find("80") != std::string::npos;
    const std::string sep = mode80 ? "-+-" : "+";
    ASSERT_EQ(sep, s.sep());
    const tapi::InstanceRef service = s.service("CORVANTA+000198700111");
    int n = 0;
    for (const Source& c : SOURCES) {
        const std::string device = "0A" + std::to_string(++n);
        const tapi::InstanceRef source = s.volume(c.system, device);
        const std::string label = version + " " + c.system;

        // Short form: system, device, name, microseconds.
        const tapi::Value snap = text("snap1");
        const std::string shortId = checkMade(s, aspectOf(s, service, source, &snap), source,
                                              c.farlight, label + " short");
        const std::string lead = std::string(c.system) + sep + device + sep + "snap1" + sep;
        ASSERT_EQ(lead, shortId.substr(0, lead.size())) << label;
        const std::string micros = shortId.substr(lead.size());
        EXPECT_TRUE(allDigits(micros) && micros.size() >= 4) << label << " " << shortId;

        // Generated form, for an empty Name and for none.
        const tapi::Value empty = text("");
        for (const tapi::Value* name : {&empty, static_cast<const tapi::Value*>(nullptr)}) {
            const std::string how = name ? " empty" : " absent";
            const std::string id = checkMade(s, aspectOf(s, service, source, name), source,
                                             c.farlight, label + how);
            const std::string head = std::string(c.system) + sep;
            const std::string tail = sep + "1" + sep + "1" + sep + "N" + sep + device + "+C+" +
                                     (mode80 ? c.prefix80 : c.prefix) + sep + "0" + sep + "0" +
                                     sep + "0" + sep + "0";
            ASSERT_GT(id.size(), head.size() + tail.size()) << label << how << " " << id;
            EXPECT_EQ(head, id.substr(0, head.size())) << label << how;
            EXPECT_EQ(tail, id.substr(id.size() - tail.size())) << label << how << " " << id;
            EXPECT_TRUE(isDateTime(id.substr(head.size(), id.size() - head.size() - tail.size())))
                << label << how << " " << id;
        }
    }
}

TEST(ReplicationAspects, IdentifiersAndRecordsWithTheSeparatorOfEightyMode)
{
    identifiersInMode("80");
}

TEST(ReplicationAspects, IdentifiersAndRecordsWithThePlainSeparator)
{
    identifiersInMode("46");
}

TEST(ReplicationAspects, TwoCallsMakeTwoAspects)
{
    ReplicationArray s;
    const tapi::InstanceRef service = s.service("CORVANTA+0001");
    const tapi::InstanceRef source = s.volume("CORVANTA+0001", "0A00");
    const tapi::Value name = text("snap1");
    const Made first = aspectOf(s, service, source, &name);
    const Made second = aspectOf(s, service, source, &name);
    ASSERT_TRUE(first.aspect && second.aspect);
    EXPECT_NE(first.aspect.get(), second.aspect.get());
    EXPECT_NE(first.job->instanceName(), second.job->instanceName());
    EXPECT_NE(first.state.get(), second.state.get());
}

TEST(ReplicationAspects, ForcedFailuresAreKeyedByTheSourcesSystemAndKeepNothing)
{
    ReplicationArray s;
    xr::Session& array = s.session();
    const tapi::InstanceRef service = s.service("CORVANTA+SERVICE");
    const tapi::InstanceRef source = s.volume("Farlight+FL0042", "0A00");
    const std::string key = "Farlight+FL0042+CreateSynchronizationAspect";
    // The service's own system is not the key.
    array.setFailOnDemandOperation("CORVANTA+SERVICE+CreateSynchronizationAspect", 1);
    array.setFailOnDemandOperation(key, 2);
    const tapi::Value name = text("s");
    struct Step {
        const char* answer;
        unsigned left;
    } steps[] = {{"4:SINT32", 1}, {"4:SINT32", 0}, {"0:SINT32", 0}};
    int n = 0;
    for (const Step& step : steps) {
        const xr::Session::InstIDMap before = array.getInstIDMapCopy();
        const Made m = aspectOf(s, service, source, &name);
        const std::string label = "call " + std::to_string(++n);
        EXPECT_EQ(step.answer, m.answer) << label;
        EXPECT_EQ(step.left, array.getFailOnDemandOperation(key)) << label;
        if (step.answer == std::string("0:SINT32")) {
            checkMade(s, m, source, true, label);
            continue;
        }
        // A call told it failed keeps nothing and hands nothing out.
        EXPECT_EQ((std::vector<std::string>{"SourceElement", "Name"}), m.outputs) << label;
        EXPECT_EQ(before, array.getInstIDMapCopy()) << label;
    }
    EXPECT_EQ(1, array.getFailOnDemandOperation("CORVANTA+SERVICE+CreateSynchronizationAspect"));
}

TEST(ReplicationAspects, AFailureCutsTheWorkShortAnswersFourAfterTheForcedFailureTestAndKeepsNothing)
{
    ReplicationArray s;
    xr::Session& array = s.session();
    // Without SystemCreationClassName the service's job cannot be made:
    // the aspect and the define state made by then are taken back.
    const tapi::InstanceRef service = s.make(
        "Corv_ReplicationService",
        {{"CreationClassName", "Corv_ReplicationService"}, {"Name", "RS"}, {"SystemName", "CORVANTA+0001"}});
    const tapi::InstanceRef source = s.volume("CORVANTA+0001", "0A00");
    const std::string key = "CORVANTA+0001+CreateSynchronizationAspect";
    for (unsigned armed : {0u, 1u}) {
        const std::string label = "armed " + std::to_string(armed);
        array.setFailOnDemandOperation(key, static_cast<unsigned short>(armed));
        const std::size_t registered = array.getInstIDMapCopy().size();
        tapi::ParameterSet parameters;
        addParameter(parameters, "SourceElement", ref(source));
        addParameter(parameters, "Name", text("cut"));
        EXPECT_EQ("4:SINT32", answer(call(service, "CreateSynchronizationAspect", parameters))) << label;
        EXPECT_EQ((std::vector<std::string>{"SourceElement", "Name"}), parameterNames(parameters))
            << label;
        EXPECT_EQ(registered, array.getInstIDMapCopy().size()) << label;
        // The forced-failure test ran all the same.
        EXPECT_EQ(0, array.getFailOnDemandOperation(key)) << label;
    }
}

TEST(ReplicationAspects, BadInputAnswersFiveAndMakesNothing)
{
    ReplicationArray s;
    xr::Session& array = s.session();
    const tapi::InstanceRef service = s.service("CORVANTA+0001");
    const tapi::InstanceRef volume = s.volume("CORVANTA+0001", "0A00");
    // Not registered: the session does not know it.
    const tapi::InstanceRef stranger =
        s.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                      {"SystemCreationClassName", "Corv_StorageSystem"},
                                      {"SystemName", "CORVANTA+0001"},
                                      {"DeviceID", "0FFF"}});
    array.setFailOnDemandOperation("CORVANTA+0001+CreateSynchronizationAspect", 1);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, tapi::Value>> inputs;
    } cases[] = {
        {"no inputs", {}},
        {"only a Name", {{"Name", text("snap")}}},
        {"a text for the source", {{"SourceElement", text(volume->instanceName())}}},
        {"a number for the source", {{"SourceElement", u16(7)}}},
        {"a service for the source", {{"SourceElement", ref(service)}}},
        {"an unknown volume", {{"SourceElement", ref(stranger)}}},
        {"a number for the Name", {{"SourceElement", ref(volume)}, {"Name", u16(3)}}},
    };
    const std::size_t registered = array.getInstIDMapCopy().size();
    for (const Case& c : cases) {
        tapi::ParameterSet parameters;
        std::vector<std::string> given;
        for (const auto& in : c.inputs) {
            addParameter(parameters, in.first, in.second);
            given.push_back(in.first);
        }
        EXPECT_EQ("5:SINT32", answer(call(service, "CreateSynchronizationAspect", parameters)))
            << c.name;
        EXPECT_EQ(given, parameterNames(parameters)) << c.name;
        EXPECT_EQ(registered, array.getInstIDMapCopy().size()) << c.name;
    }
    // No call reached the forced-failure test.
    EXPECT_EQ(1, array.getFailOnDemandOperation("CORVANTA+0001+CreateSynchronizationAspect"));
}

}  // namespace
