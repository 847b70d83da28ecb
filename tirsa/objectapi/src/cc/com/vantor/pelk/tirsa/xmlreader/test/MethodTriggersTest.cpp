// Triggered indications through the dispatcher: TriggerModifyEvent's
// toggle, previous instance and severity, its refusals, and
// TriggerAddOrDeleteEvent in named and random mode with real deletion and
// revival, each answer and indication checked whole.
#include <string>
#include <vector>

#include "MethodTestSupport.h"
#include "support/LogCapture.h"

namespace {

using namespace methodtest;
typedef std::vector<std::string> Strings;

const std::string VOLUME =
    "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=0A00"
    "%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA+0001";
const std::string SYSTEM =
    "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORVANTA+0001";

std::string prop(const tapi::ConstInstanceRef& inst, const char* name)
{
    if (!inst)
        return "<no instance>";
    const tapi::FoundProperty p = inst->findProperty(name);
    return p == nullptr ? "<absent>" : p->getValue().toString();
}

// class, source name, previous name, severity, source ElementName,
// previous ElementName.
Strings describe(const Delivered& d)
{
    return {d.cls, d.source, d.previous, d.severity, prop(d.sourceInstance, "ElementName"),
            d.previousInstance ? prop(d.previousInstance, "ElementName") : ""};
}

tapi::ParameterSet modifyParams(const std::string& cls, const std::string& property,
                                const tapi::Value& v1, const tapi::Value& v2)
{
    tapi::ParameterSet p;
    addParameter(p, "ClassName", str(cls));
    addParameter(p, "PropertyName", str(property));
    addParameter(p, "PropertyValue1", v1);
    addParameter(p, "PropertyValue2", v2);
    return p;
}

class Triggers : public ::testing::Test {
protected:
    Triggers() : recorder(listen(s)), receiver(s.registered(VOLUME))
    {
        if (!receiver)
            throw std::runtime_error("fixture volume not registered");
    }
    std::string call(const std::string& method, tapi::ParameterSet& p)
    {
        return answer(receiver->invokeMethod(method, p));
    }
    MethodSession s;
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> recorder;
    tapi::InstanceRef receiver;
};

TEST_F(Triggers, ModifyAlternatesTheTwoValuesAndAnnouncesEachChange)
{
    const std::string sourceName = s.instances("Corv_StorageVolume").at(0)->instanceName();
    tirsatest::LogCapture log;
    const std::vector<std::pair<std::string, std::string>> rounds = {
        {"vol_b", "vol_a"}, {"vol_a", "vol_b"}, {"vol_b", "vol_a"}};
    for (const auto& r : rounds) {
        tapi::ParameterSet p = modifyParams("Corv_StorageVolume", "ElementName", str("vol_a"),
                                            str("vol_b"));
        EXPECT_EQ("0:SINT32", call("triggerModifyEvent", p));
        const std::vector<Delivered> got = recorder->take();
        ASSERT_EQ(1u, got.size()) << r.first;
        EXPECT_EQ((Strings{"TIRSA_InstModification", sourceName, sourceName, "4", r.first, r.second}),
                  describe(got[0]));
        // The session's own instance holds the new value.
        EXPECT_EQ(r.first, prop(s.instances("Corv_StorageVolume").at(0), "ElementName"));
    }
    const Strings oneRound = {"DEBUG : ClassName: Corv_StorageVolume",
                              "DEBUG : propertyName: ElementName", "DEBUG : Inst is 0A00",
                              "DEBUG : It belongs to root/vantor", "DEBUG : Sending indication..."};
    Strings expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), oneRound.begin(), oneRound.end());
    Strings seen;
    for (const std::string& line : log.lines("DEBUG : ")) {
        if (line.find("InvokeMethod") == std::string::npos
            && line.find("FailOnDemand") == std::string::npos
            && line.find("sending indication") == std::string::npos)
            seen.push_back(line);
    }
    EXPECT_EQ(expected, seen);
}

struct RefusedCase {
    const char* name;
    std::vector<std::pair<const char*, tapi::Value>> params;
    const char* answer;
    Strings debug;
};

TEST_F(Triggers, ModifyWithoutParametersKeysOrInstancesChangesNothing)
{
    const std::vector<RefusedCase> cases = {
        {"no parameters", {}, "0:SINT32", {"DEBUG : ClassName is null"}},
        {"no property name", {{"ClassName", str("Corv_StorageVolume")}}, "0:SINT32",
         {"DEBUG : PropertyName is null"}},
        {"no first value",
         {{"ClassName", str("Corv_StorageVolume")}, {"PropertyName", str("ElementName")}},
         "0:SINT32",
         {"DEBUG : ClassName: Corv_StorageVolume", "DEBUG : propertyName: ElementName",
          "DEBUG : prop value 1 is null"}},
        {"no second value",
         {{"ClassName", str("Corv_StorageVolume")}, {"PropertyName", str("ElementName")},
          {"PropertyValue1", str("x")}},
         "0:SINT32",
         {"DEBUG : ClassName: Corv_StorageVolume", "DEBUG : propertyName: ElementName",
          "DEBUG : prop value 2 is null"}},
        {"unknown class",
         {{"ClassName", str("Nope_Class")}, {"PropertyName", str("ElementName")},
          {"PropertyValue1", str("x")}, {"PropertyValue2", str("y")}},
         "0:SINT32",
         {"DEBUG : ClassName: Nope_Class", "DEBUG : propertyName: ElementName",
          "DEBUG : classDef is null"}},
        {"class without instances",
         {{"ClassName", str("Corv_ElementCompositionService")}, {"PropertyName", str("ElementName")},
          {"PropertyValue1", str("x")}, {"PropertyValue2", str("y")}},
         "0:SINT32",
         {"DEBUG : ClassName: Corv_ElementCompositionService", "DEBUG : propertyName: ElementName",
          "DEBUG : No instance of the class Corv_ElementCompositionService"}},
        {"key property",
         {{"ClassName", str("Corv_StorageVolume")}, {"PropertyName", str("DeviceID")},
          {"PropertyValue1", str("0A00")}, {"PropertyValue2", str("0B00")}},
         "5:SINT32",
         {"DEBUG : ClassName: Corv_StorageVolume", "DEBUG : propertyName: DeviceID",
          "DEBUG : Key property cannot be changed: DeviceID"}},
    };
    for (const RefusedCase& c : cases) {
        tirsatest::LogCapture log;
        tapi::ParameterSet p;
        for (const auto& param : c.params)
            addParameter(p, param.first, param.second);
        EXPECT_EQ(c.answer, call("TriggerModifyEvent", p)) << c.name;
        Strings seen;
        for (const std::string& line : log.lines("DEBUG : ")) {
            if (line.find("InvokeMethod") == std::string::npos)
                seen.push_back(line);
        }
        EXPECT_EQ(c.debug, seen) << c.name;
        EXPECT_TRUE(recorder->take().empty()) << c.name;
        EXPECT_EQ("vol_a", prop(s.instances("Corv_StorageVolume").at(0), "ElementName")) << c.name;
        EXPECT_EQ("0A00", prop(s.instances("Corv_StorageVolume").at(0), "DeviceID")) << c.name;
    }
}

TEST_F(Triggers, TheSwitchToggleSendsNothing)
{
    const tapi::InstanceRef volume = s.instances("Corv_StorageVolume").at(0);
    xr::Instance& me = dynamic_cast<xr::Instance&>(*receiver);
    for (const char* expected : {"vol_b", "vol_a", "vol_b"}) {
        {
            xr::CallStores change(dynamic_cast<xr::Session&>(*me.getSession()));
            me.sendSwitchModificationEvent(change, volume, "ElementName", str("vol_a"), str("vol_b"));
        }
        EXPECT_EQ(expected, prop(volume, "ElementName"));
    }
    EXPECT_TRUE(recorder->take().empty());
}

tapi::ParameterSet addOrDelete(const std::string& cls, const tapi::Value* flag,
                               const std::string* element)
{
    tapi::ParameterSet p;
    addParameter(p, "ClassName", str(cls));
    if (flag != nullptr)
        addParameter(p, "AddOrDelete", *flag);
    if (element != nullptr)
        addParameter(p, "ElementID", str(*element));
    return p;
}

TEST_F(Triggers, NamedElementsAreAnnouncedAndStayAsTheyAre)
{
    const std::string element = "corvanta+0001";
    const std::string system = s.instances("Corv_StorageSystem").at(0)->instanceName();
    const tapi::Value add = u16(1), remove = u16(0);
    tapi::ParameterSet p = addOrDelete("Corv_StorageSystem", &add, &element);
    EXPECT_EQ("0:SINT32", call("TriggerAddOrDeleteEvent", p));
    std::vector<Delivered> got = recorder->take();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ((Strings{"TIRSA_InstCreation", system, "", "", "test array", ""}), describe(got[0]));
    p = addOrDelete("Corv_StorageSystem", &remove, &element);
    EXPECT_EQ("0:SINT32", call("TriggerAddOrDeleteEvent", p));
    got = recorder->take();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ((Strings{"TIRSA_InstDeletion", system, "", "", "test array", ""}), describe(got[0]));
    EXPECT_EQ(1u, s.instances("Corv_StorageSystem").size());
    EXPECT_EQ(0u, s.session().getNoOfDeletedInstances(s.cls("Corv_StorageSystem")));

    // A class without instances has no element to announce.
    tirsatest::LogCapture log;
    p = addOrDelete("Corv_ElementCompositionService", &add, &element);
    EXPECT_EQ("0:SINT32", call("TriggerAddOrDeleteEvent", p));
    EXPECT_TRUE(recorder->take().empty());
    Strings notFound;
    for (const std::string& line : log.lines("DEBUG : In")) {
        if (line.find("InvokeMethod") == std::string::npos)
            notFound.push_back(line);
    }
    EXPECT_EQ((Strings{"DEBUG : In creationEvent - specific",
                       "DEBUG : Instance not found!! Cannot generate the event!!"}),
              notFound);
}

TEST_F(Triggers, RandomModeDeletesWhatLivesAndRevivesWhatWasDeleted)
{
    const std::string system = s.instances("Corv_StorageSystem").at(0)->instanceName();
    const tapi::Value add = u16(1);
    // Only live instances: a deletion, even when a creation is asked for
    // without an element.
    tapi::ParameterSet p = addOrDelete("Corv_StorageSystem", &add, nullptr);
    EXPECT_EQ("0:SINT32", call("TriggerAddOrDeleteEvent", p));
    std::vector<Delivered> got = recorder->take();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("TIRSA_InstDeletion", got[0].cls);
    EXPECT_EQ(system, got[0].source);
    EXPECT_EQ(0u, s.instances("Corv_StorageSystem").size());
    EXPECT_EQ(1u, s.session().getNoOfDeletedInstances(s.cls("Corv_StorageSystem")));
    EXPECT_FALSE(s.registered(SYSTEM));
    // Only deleted instances: the revival, announced with the revived one.
    p = addOrDelete("Corv_StorageSystem", nullptr, nullptr);
    EXPECT_EQ("0:SINT32", call("TriggerAddOrDeleteEvent", p));
    got = recorder->take();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("TIRSA_InstCreation", got[0].cls);
    EXPECT_EQ(system, got[0].source);
    EXPECT_EQ(1u, s.instances("Corv_StorageSystem").size());
    EXPECT_EQ(0u, s.session().getNoOfDeletedInstances(s.cls("Corv_StorageSystem")));
    EXPECT_TRUE(s.registered(SYSTEM));

    tirsatest::LogCapture log;
    p = addOrDelete("Corv_ElementCompositionService", nullptr, nullptr);
    EXPECT_EQ("0:SINT32", call("TriggerAddOrDeleteEvent", p));
    EXPECT_EQ(Strings{"DEBUG : Cannot do the event on the class Corv_ElementCompositionService"},
              log.lines("DEBUG : Cannot"));
    tapi::ParameterSet none;
    EXPECT_EQ("0:SINT32", call("TriggerAddOrDeleteEvent", none));
    EXPECT_EQ(Strings{"ERROR : ClassName is null"}, log.lines("ERROR : "));
    p = addOrDelete("Nope_Class", nullptr, nullptr);
    EXPECT_EQ("0:SINT32", call("TriggerAddOrDeleteEvent", p));
    EXPECT_TRUE(recorder->take().empty());
}

}  // namespace
