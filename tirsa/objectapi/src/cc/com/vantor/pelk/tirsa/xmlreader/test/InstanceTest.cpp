// The simulated instance: its factories (directly and as the class's
// factory), population from the session's XML records, the privileged store,
// copies, the shared locks and name tables, and the conversions of XML texts
// into typed values.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "PRGParser.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "support/ExpectFailure.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using api::Type;
using api::Value;
using tirsatest::expectFailure;

typedef std::vector<std::string> Strings;

const std::string FIXTURES = std::string(XMLSIM_TEST_DIR) + "/fixtures/instance/";

// The fixture's classes, loaded once: class definitions live for the
// process.
const api::ClassDef& fixtureClass(const std::string& name)
{
    static const xr::PRGParser::ClassDefList defs = [] {
        std::string ns;
        return xr::PRGParser().processPRGXML(FIXTURES + "classes_prg.xml", &ns);
    }();
    for (const api::ClassDef* def : defs) {
        if (def->getName() == name)
            return *def;
    }
    ADD_FAILURE() << "no class " << name;
    return api::Instance::nullClassDef();
}

// A simulated-array session over a cache folder of its own.
class SimSession {
public:
    SimSession()
    {
        char templ[] = "/tmp/xmlsim_instXXXXXX";
        dir = ::mkdtemp(templ) != nullptr ? templ : "/tmp";
        ref = api::SessionRef(new xr::Session("InstanceTest", config()));
    }
    ~SimSession()
    {
        xr::Load load;
        const std::string cache = xr::Session::session_persist_path("InstanceTest", config());
        for (const std::string& id : ids)
            (**this).RemoveInstanceRefToInstIDMap(load, id);
        ref = api::SessionRef();
        std::remove(cache.c_str());
        ::rmdir(dir.c_str());
    }
    com::vantor::pelk::bexl::io::Properties config() const
    {
        const std::string prefix = "InstanceTest/com.vantor.pelk.tirsa.xmlreader.Session.";
        com::vantor::pelk::bexl::io::Properties settings;
        settings.setProperty("db.dir", dir);
        settings.setProperty(prefix + "xmlfilepath", FIXTURES + "instances.xml");
        settings.setProperty(prefix + "prgxmlfilepath", FIXTURES + "classes_prg.xml");
        return settings;
    }
    xr::Session& operator*() const { return static_cast<xr::Session&>(*ref); }
    xr::Session* operator->() const { return &**this; }
    // Registered instances refer to the session: the map lets go of them
    // when the test ends, so the session can go too.
    void add(const std::string& id, const api::InstanceRef& instance)
    {
        xr::Load load;
        (*this)->AddInstanceRefToInstIDMap(load, id, instance);
        ids.push_back(id);
    }
    Strings ids;

    std::string dir;
    api::SessionRef ref;
};

xr::Instance& sim(const api::InstanceRef& ref)
{
    xr::Instance* inst = dynamic_cast<xr::Instance*>(ref.get());
    if (inst == nullptr)
        throw std::runtime_error("not a simulated instance");
    return *inst;
}

// Every property held now, as "Name=<text form>", in the instance's order.
Strings held(const api::Instance& inst)
{
    Strings out;
    CI_AutoPtr_U<api::ConstPropertyIterator> it = inst.getProperties(false);
    while (it->hasNext()) {
        const api::Property& p = it->next();
        const Value& v = p.getValue();
        out.push_back(p.getName() + "="
                      + (v.getType().getBase() == Type::TYPE_REFERENCE ? std::string("<ref>")
                                                                       : v.toString()));
    }
    return out;
}

api::PropertySet keySet(const api::ClassDef& cls, const std::vector<Strings>& pairs)
{
    api::PropertySet set(pairs.size());
    for (const Strings& p : pairs)
        set.add(api::Property(cls.getProperty(p[0]), Value(p[1], Type::TYPE_STRING)));
    return set;
}

xr::XMLProperty record(const std::string& name, const std::string& type, const std::string& isKey,
                       const std::string& value, const Strings& values = Strings())
{
    xr::XMLProperty p;
    p.SetName(name);
    p.SetType(type);
    p.SetIsKey(isKey);
    p.SetValue(value);
    p.SetValues(values);
    return p;
}

api::InstanceRef newVolume(const SimSession& s, const std::string& device)
{
    const api::ClassDef& vol = fixtureClass("TST_Volume");
    const api::PropertySet keys = keySet(vol, {{"SystemName", "SYS+1"}, {"DeviceID", device}});
    return vol.newInstance(s.ref, keys, api::PropertySet::EMPTY);
}

// ---------------------------------------------------------------- type names

TEST(InstanceTypes, TypeTextsGiveTheirCodes)
{
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"boolean", 80},      {"char16", 72},       {"datetime", 74},     {"real32", 15},
        {"real64", 19},       {"reference", 75},    {"REF", 75},          {"sint16", 9},
        {"sint32", 13},       {"sint64", 17},       {"sint8", 5},         {"string", 65},
        {"uint16", 10},       {"uint32", 14},       {"uint64", 18},       {"uint8", 6},
        {"void", 0},          {"boolean[]", 208},   {"char16[]", 200},    {"datetime[]", 202},
        {"real32[]", 143},    {"real64[]", 147},    {"reference[]", 203}, {"sint16[]", 137},
        {"sint32[]", 141},    {"sint64[]", 145},    {"sint8[]", 133},     {"string[]", 193},
        {"uint16[]", 138},    {"uint32[]", 142},    {"uint64[]", 146},    {"uint8[]", 134},
        {"void[]", 0},        {"UINT16", 10},       {"String", 65},       {"DateTime[]", 202},
        {"REF CIM_StorageVolume", 75},              {"ref CIM_StorageVolume[]", 203},
        {"Ref VANTOR_Pool", 75},                    {"REFERENCE", 75},
        {"bogus", 81},        {"bogus[]", 81},      {"uint16 []", 81},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, int(xr::Instance::getPropertyDataType(c.text))) << c.text;

    EXPECT_EQ(65, int(xr::Instance::getDefDataType("string", "TRUE")));
    EXPECT_EQ(193, int(xr::Instance::getDefDataType("string", "true")));
    EXPECT_EQ(65, int(xr::Instance::getDefDataType("string", "false")));
    EXPECT_EQ(0, int(xr::Instance::getDefDataType("void", "true")));
    EXPECT_EQ(81, int(xr::Instance::getDefDataType("nothing", "true")));
}

TEST(InstanceTypes, AnUnknownNameIsOneDebugLine)
{
    tirsatest::LogCapture log;
    EXPECT_EQ(81, int(xr::Instance::getPropertyDataType("")));
    EXPECT_EQ(81, int(xr::Instance::getPropertyDataType("Thing[]")));
    EXPECT_EQ(10, int(xr::Instance::getPropertyDataType("uint16")));
    EXPECT_EQ((Strings{"DEBUG : ERROR: Type not found -", "DEBUG : ERROR: Type not found - Thing"}),
              log.lines("DEBUG"))
        << "the name is the text without its brackets";
}

// ---------------------------------------------------------------- Convert

TEST(InstanceConvert, ScalarTextsByTypeCode)
{
    SimSession s;
    struct Case {
        const char* text;
        Type::TypeE type;
        std::string expected;  // the value's text form
    };
    const Case cases[] = {
        {"abc", Type::TYPE_STRING, "abc"},
        {"", Type::TYPE_STRING, ""},
        {" a b ", Type::TYPE_STRING, " a b "},
        {"12", Type::TYPE_UINT8, "12"},
        {"-5", Type::TYPE_SINT8, "-5"},
        {"300", Type::TYPE_UINT8, "255"},
        {"-200", Type::TYPE_SINT8, "-128"},
        {"-5", Type::TYPE_UINT8, "0"},
        {"x", Type::TYPE_SINT8, "0"},
        {"-123", Type::TYPE_SINT16, "-123"},
        {"  42abc", Type::TYPE_UINT16, "42"},
        {"70000", Type::TYPE_UINT16, "65535"},
        {"-40000", Type::TYPE_SINT16, "-32768"},
        {"-2147483648", Type::TYPE_SINT32, "-2147483648"},
        {"4294967295", Type::TYPE_UINT32, "4294967295"},
        {"-9223372036854775808", Type::TYPE_SINT64, "-9223372036854775808"},
        {"18446744073709551615", Type::TYPE_UINT64, "18446744073709551615"},
        {"109123668541440", Type::TYPE_UINT64, "109123668541440"},
        {"0x1F", Type::TYPE_UINT32, "0"},
        {"012", Type::TYPE_UINT32, "12"},
        {"abc", Type::TYPE_UINT32, "0"},
        {"", Type::TYPE_UINT64, "0"},
        {"", Type::TYPE_SINT32, "0"},
        {"1.5", Type::TYPE_REAL32, Value(1.5f, Type::TYPE_REAL32).toString()},
        {"2.25e3x", Type::TYPE_REAL64, Value(2250.0, Type::TYPE_REAL64).toString()},
        {"abc", Type::TYPE_REAL64, Value(0.0, Type::TYPE_REAL64).toString()},
        {"0", Type::TYPE_BOOLEAN, "false"},
        {"1", Type::TYPE_BOOLEAN, "true"},
        {"2", Type::TYPE_BOOLEAN, "true"},
        {"true", Type::TYPE_BOOLEAN, "false"},
        {"false", Type::TYPE_BOOLEAN, "false"},
        {"", Type::TYPE_BOOLEAN, "false"},
        {"20241231235959.123456+000", Type::TYPE_DATETIME, "20241231235959.123456+000"},
        {"00000001020304.000000:000", Type::TYPE_DATETIME, "00000001020304.000000:000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + Type(c.type).toString());
        const Value v = xr::Instance::Convert(c.text, c.type, s.ref);
        EXPECT_EQ(c.type, v.getType().getType());
        EXPECT_TRUE(v.isAssigned());
        EXPECT_EQ(c.expected, v.toString());
    }
    // The exact numbers, not only their text.
    EXPECT_EQ(12u, xr::Instance::Convert("12", Type::TYPE_UINT8, s.ref).getUint8());
    EXPECT_EQ(-5, xr::Instance::Convert("-5", Type::TYPE_SINT8, s.ref).getSint8());
    EXPECT_EQ(1.5f, xr::Instance::Convert("1.5", Type::TYPE_REAL32, s.ref).getReal32());
    EXPECT_EQ(api::DateTime("20241231235959.123456+060").getTime(),
              xr::Instance::Convert("20241231235959.123456+060", Type::TYPE_DATETIME, s.ref)
                  .getDateTime()
                  .getTime());
}

TEST(InstanceConvert, UnknownCodesAndMalformedDateTimesRaise)
{
    SimSession s;
    struct Case {
        int code;
        const char* detail;
    };
    const Case cases[] = {
        {72, "Type 72, 0x48 not known!"}, {0, "Type 0, 0x0 not known!"},
        {81, "Type 81, 0x51 not known!"}, {99, "Type 99, 0x63 not known!"},
        {200, "Type 72, 0x48 not known!"},  // an array: its base type is converted
    };
    for (const Case& c : cases) {
        expectFailure([&] { xr::Instance::Convert("x", Type::TypeE(c.code), s.ref); },
                      {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, c.detail});
    }
    expectFailure([&] { xr::Instance::Convert("2024-12-31", Type::TYPE_DATETIME, s.ref); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Malformed DateTime Format: incorrect length"});
}

TEST(InstanceConvert, ReferencesAreLookedUpInTheInstanceIdMap)
{
    SimSession s;
    const api::InstanceRef vol = newVolume(s, "00001");
    const std::string name = vol->instanceName();
    s.add(name, vol);

    const Value found = xr::Instance::Convert(name, Type::TYPE_REFERENCE, s.ref);
    EXPECT_EQ(Type::TYPE_REFERENCE, found.getType().getType());
    EXPECT_EQ(vol.get(), found.getReference().get());

    const Value missing =
        xr::Instance::Convert("root/vantor:TST_Volume%DeviceID=none", Type::TYPE_REFERENCE, s.ref);
    EXPECT_EQ(Type::TYPE_REFERENCE, missing.getType().getType());
    EXPECT_FALSE(missing.getReference()) << "a text without an entry refers to nothing";

    const Value one = xr::Instance::Convert(name, Type::TYPE_REFERENCE_ARRAY, s.ref);
    ASSERT_EQ(1u, one.getArray().size());
    EXPECT_EQ(vol.get(), one.getArray()[0].getReference().get());

    const Value list = xr::Instance::Convert(
        Strings{name, "root/vantor:TST_Volume%DeviceID=none", name}, Type::TYPE_REFERENCE_ARRAY,
        s.ref);
    const Value::InstanceVector refs = list.getReferenceArray();
    ASSERT_EQ(3u, refs.size());
    EXPECT_EQ(vol.get(), refs[0].get());
    EXPECT_FALSE(refs[1]);
    EXPECT_EQ(vol.get(), refs[2].get());
}

TEST(InstanceConvert, ArrayTypes)
{
    SimSession s;
    struct Case {
        Strings texts;
        Type::TypeE type;
        const char* expected;
    };
    const Case cases[] = {
        {{"1", "2", "x", "70000"}, Type::TYPE_UINT16_ARRAY, "{[1],[2],[0],[65535]}"},
        {{"a,b", ""}, Type::TYPE_STRING_ARRAY, "{[a,b],[]}"},
        {{"1", "0", "true"}, Type::TYPE_BOOLEAN_ARRAY, "{[true],[false],[false]}"},
        {{}, Type::TYPE_STRING_ARRAY, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const Value v = xr::Instance::Convert(c.texts, c.type, s.ref);
        EXPECT_EQ(c.type, v.getType().getType());
        EXPECT_TRUE(v.isAssigned()) << "an empty list is an empty array, not a null value";
        EXPECT_EQ(c.expected, v.toString());
    }
    // The one-text form makes one element of the whole text.
    const Value seven = xr::Instance::Convert("7", Type::TYPE_UINT32_ARRAY, s.ref);
    EXPECT_EQ(Type::TYPE_UINT32_ARRAY, seven.getType().getType());
    EXPECT_EQ((Value::UInt32Vector{7}), seven.getUint32Array());
    EXPECT_EQ((Value::StringVector{"a,b"}),
              xr::Instance::Convert("a,b", Type::TYPE_STRING_ARRAY, s.ref).getStringArray());

    // A scalar type in the list form: the array check comes before any text
    // (a malformed date-time would raise otherwise).
    expectFailure(
        [&] { xr::Instance::Convert(Strings{"2024-bad"}, Type::TYPE_DATETIME, s.ref); },
        {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_TYPE_MISMATCH, 0,
         "Instance does not contain an array value."});
    expectFailure(
        [&] { xr::Instance::Convert(Strings{"1"}, Type::TYPE_CHAR16_ARRAY, s.ref); },
        {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0,
         "Type 72, 0x48 not known!"});
}

// ---------------------------------------------------------------- split

TEST(InstanceSplit, PartsByMode)
{
    struct Case {
        const char* text;
        const char* sep;
        int mode;
        const char* expected;
    };
    const Case cases[] = {
        {"A-+-B-+-C-+-D", "-+-", 0, "A-+-B"},
        {"A-+-B-+-C-+-D", "-+-", 1, "B"},
        {"A-+-B-+-C-+-D", "-+-", 2, "D"},
        {"A-+-B-+-C-+-D", "-+-", 3, "C"},
        {"A-+-B-+-C-+-D", "-+-", 4, "C-+-D"},
        {"A-+-B-+-C-+-D", "-+-", 5, ""},
        {"A-+-B-+-C-+-D", "-+-", -1, ""},
        {"A-+-B-+-C", "-+-", 2, "C"},
        {"A-+-B-+-C", "-+-", 4, "C"},
        {"A-+-B", "-+-", 0, "A-+-B"},
        {"A-+-B", "-+-", 2, ""},
        {"A-+-B", "-+-", 3, ""},
        {"A-+-B", "-+-", 4, ""},
        {"A", "-+-", 0, ""},
        {"A", "-+-", 1, ""},
        {"", "-+-", 1, ""},
        {"A-+-", "-+-", 0, "A-+-"},
        {"A-+-", "-+-", 1, ""},
        {"-+--+-X", "-+-", 3, "X"},
        {"-+--+-X", "-+-", 0, "-+-"},
        {"CORVANTA+000290017351+FA-1D", "+", 1, "000290017351"},
        {"CORVANTA+000290017351+FA-1D", "+", 0, "CORVANTA+000290017351"},
        {"A+B+C+D+E", "+", 4, "C+D+E"},
        {"A+B+C+D+E", "+", 2, "D"},
        {"A-+-B", "", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, xr::Instance::split(c.text, c.sep, c.mode))
            << c.text << " mode " << c.mode;
}

TEST(InstanceSplit, TheRestIsLogged)
{
    tirsatest::LogCapture log;
    EXPECT_EQ("C-+-D", xr::Instance::split("A-+-B-+-C-+-D", "-+-", 4));
    EXPECT_EQ("", xr::Instance::split("A-+-B", "-+-", 4));
    EXPECT_EQ((Strings{"DEBUG : REST 2 C-+-D"}), log.lines("DEBUG"));
}

TEST(InstanceSplit, ElementTypes)
{
    EXPECT_TRUE(xr::Instance::vectorContainsElementType({2, 8, 10}, 8));
    EXPECT_FALSE(xr::Instance::vectorContainsElementType({2, 8, 10}, 9));
    EXPECT_FALSE(xr::Instance::vectorContainsElementType({}, 0));
}

// ---------------------------------------------------------------- factories

TEST(InstanceFactory, TheClassFactoryMakesASparseInstanceWithItsKeysOnly)
{
    SimSession s;
    const api::ClassDef& vol = fixtureClass("TST_Volume");
    ASSERT_EQ("root/vantor:TST_Volume", vol.getFqName());
    api::PropertySet further(1);
    further.add(api::Property(vol.getProperty("ElementName"), Value("never", Type::TYPE_STRING)));
    const api::InstanceRef made = vol.newInstance(
        s.ref, keySet(vol, {{"SystemName", "SYS+1"}, {"DeviceID", "00001"}}), further);
    ASSERT_TRUE(made);
    xr::Instance& inst = sim(made);
    EXPECT_EQ(&vol, &inst.getClass());
    EXPECT_EQ("root/vantor", inst.getNamespace());
    EXPECT_TRUE(inst.isSparse());
    EXPECT_EQ(s.ref.get(), inst.getSession().get());
    EXPECT_EQ((Strings{"DeviceID=00001", "SystemName=SYS+1"}), held(inst))
        << "the second set is never applied";
    EXPECT_EQ("root/vantor:TST_Volume%DeviceID=00001%SystemName=SYS+1", inst.instanceName());
    EXPECT_FALSE(s->GetInstanceRefFromInstIDMap(inst.instanceName()))
        << "the factory registers nothing";

    const api::InstanceRef bare = vol.newInstance(s.ref, api::PropertySet::EMPTY, further);
    EXPECT_EQ(Strings{}, held(*bare));
    EXPECT_TRUE(sim(bare).isSparse());

    // Only the keys given; a non-key property in the key set is no key.
    api::PropertySet some(2);
    some.add(api::Property(vol.getProperty("DeviceID"), Value("00009", Type::TYPE_STRING)));
    some.add(api::Property(vol.getProperty("ElementName"), Value("not a key", Type::TYPE_STRING)));
    const api::InstanceRef partial = vol.newInstance(s.ref, some, api::PropertySet::EMPTY);
    EXPECT_EQ((Strings{"DeviceID=00009"}), held(*partial));
}

TEST(InstanceFactory, NamespaceFromTheQualifiedNameAndTheThreeArgumentForm)
{
    SimSession s;
    // A class named without a namespace.
    const api::meta::ClassDef plain(nullptr, "Plain");
    const api::InstanceRef a =
        xr::Instance::NewInstance(s.ref, plain, api::PropertySet::EMPTY, api::PropertySet::EMPTY);
    EXPECT_EQ("", sim(a).getNamespace());
    EXPECT_EQ(&plain, &sim(a).getClass());

    const api::ClassDef& pool = fixtureClass("TST_Pool");
    const api::InstanceRef b = xr::Instance::NewInstance(s.ref, pool, "elsewhere/ns");
    EXPECT_EQ("elsewhere/ns", sim(b).getNamespace());
    EXPECT_EQ(&pool, &sim(b).getClass());
    EXPECT_TRUE(sim(b).isSparse());
    EXPECT_EQ(Strings{}, held(*b));
}

TEST(InstanceFactory, ARefusedKeyReleasesTheInstance)
{
    SimSession s;
    const api::ClassDef& vol = fixtureClass("TST_Volume");
    const api::ClassDef& pool = fixtureClass("TST_Pool");
    // A key of another class, which the volume does not define.
    const api::PropertySet foreign = keySet(pool, {{"InstanceID", "P1"}});
    expectFailure([&] { xr::Instance::NewInstance(s.ref, vol, foreign, foreign); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                   "Property \"InstanceID\" not found."});
    // A key value of the wrong type.
    api::PropertySet wrong(1);
    wrong.add(api::Property(vol.getProperty("DeviceID"), Value(uint16_t(1), Type::TYPE_UINT16)));
    EXPECT_THROW(xr::Instance::NewInstance(s.ref, vol, wrong, wrong), api::Exception);
    EXPECT_THROW(xr::Instance::NewInstance(api::SessionRef(), vol, api::PropertySet::EMPTY,
                                           api::PropertySet::EMPTY),
                 api::Exception);
}

// ---------------------------------------------------------------- population

TEST(InstancePopulate, FillsNonKeyPropertiesFromTheSessionsRecords)
{
    SimSession s;
    const api::ClassDef& pool = fixtureClass("TST_Pool");
    const api::InstanceRef p = pool.newInstance(s.ref, keySet(pool, {{"InstanceID", "P1"}}),
                                                api::PropertySet::EMPTY);
    s.add(p->instanceName(), p);

    s->SetTempXMLProps({
        record("SystemName", "string", "TRUE", "OTHER"),      // a key: never from here
        record("Unknown", "string", "", "x"),                 // the class lacks it
        record("Caption", "string", "", ""),                  // empty text
        record("OperationalStatus", "uint16[]", "", "", {"2", "32768"}),  // empty text too
        record("Names", "string[]", "", "first", {"n1", "n2"}),
        record("BlockSize", "string", "", "512"),  // typed by the class, not the record
        record("Usage", "uint16", "", "2"),
        record("Primordial", "boolean", "", "1"),
        record("Born", "datetime", "", "20240101000000.000000+000"),
        record("Ratio", "real64", "", "0.5"),
        record("Pool", "REF TST_Pool", "", p->instanceName()),
        record("ElementName", "string", "", "vol 1"),
    });
    const api::InstanceRef v = newVolume(s, "00001");
    v->assurePopulated();
    EXPECT_EQ((Strings{"BlockSize=512", "Born=20240101000000.000000+000", "DeviceID=00001",
                       "ElementName=vol 1", "Names={[n1],[n2]}", "Pool=<ref>",
                       "Primordial=true", "Ratio=" + Value(0.5, Type::TYPE_REAL64).toString(),
                       "SystemName=SYS+1", "Usage=2"}),
              held(*v));
    EXPECT_EQ(p.get(), v->getProperty("Pool").getValue().getReference().get());
    EXPECT_TRUE(sim(v).isSparse()) << "the instance's own flag stays";

    // Populated once: later records do not reach it until it is invalidated.
    s->SetTempXMLProps({record("Usage", "uint16", "", "7")});
    v->assurePopulated();
    EXPECT_EQ(2u, v->getProperty("Usage").getValue().getUint16());
    EXPECT_TRUE(v->invalidate());
    v->assurePopulated();
    EXPECT_EQ((Strings{"DeviceID=00001", "SystemName=SYS+1", "Usage=7"}), held(*v));

    // An empty list sets nothing.
    s->SetTempXMLProps({});
    const api::InstanceRef w = newVolume(s, "00002");
    w->assurePopulated();
    EXPECT_EQ((Strings{"DeviceID=00002", "SystemName=SYS+1"}), held(*w));
}

TEST(InstancePopulate, AFailedConversionStopsAndKeepsWhatWasSet)
{
    SimSession s;
    s->SetTempXMLProps({
        record("Usage", "uint16", "", "3"),
        record("Born", "datetime", "", "yesterday"),
        record("Ratio", "real64", "", "1.0"),
    });
    const api::InstanceRef v = newVolume(s, "00003");
    expectFailure([&] { v->assurePopulated(); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Malformed DateTime Format: incorrect length"});
    EXPECT_EQ((Strings{"DeviceID=00003", "SystemName=SYS+1", "Usage=3"}), held(*v));
}

// ---------------------------------------------------------------- non-key records

TEST(InstanceRecords, SetNonKeyPropertiesSkipsKeysEmptyAndUnreadableRecords)
{
    SimSession s;
    tirsatest::LogCapture log;
    const api::InstanceRef v = newVolume(s, "00004");
    sim(v).setNonKeyProperties({
        record("SystemName", "string", "true", "OTHER"),    // key, lower case
        record("DeviceID", "string", "True", "OTHER"),      // key, mixed case
        record("ElementName", "string", "TRUE", "keyed"),   // marked a key: left out
        record("Caption", "string", "", ""),                // empty scalar
        record("Usage", "uint16", "", "two"),               // unreadable
        record("BlockSize", "uint64", "", "1048576"),       // read after the failure
        record("Ratio", "string", "", "0.5"),               // the class's type differs
        record("Unknown", "string", "", "x"),               // the class lacks it
        record("Pool", "REF TST_Pool", "", "root/vantor:TST_Pool%InstanceID=P1"),  // not text
        record("OperationalStatus", "uint16[]", "", "", {"2", "32768"}),
        record("Names", "string[]", "", "", {}),            // an empty array
        record("Primordial", "boolean", "FALSE", "true"),
        record("Born", "datetime", "", "20240101000000.000000+000"),
    });
    EXPECT_EQ((Strings{"BlockSize=1048576", "Born=20240101000000.000000+000", "DeviceID=00004",
                       "Names=", "OperationalStatus={[2],[32768]}", "Primordial=true",
                       "SystemName=SYS+1"}),
              held(*v));
    EXPECT_TRUE(v->getProperty("Names").getValue().isAssigned());
    EXPECT_TRUE(v->getProperty("Names").getValue().getArray().empty());
    EXPECT_EQ(4u, log.lines("DEBUG : setNonKeyProperties: ").size())
        << "one line for each record left out";

    // Set from records, so never populated over them.
    s->SetTempXMLProps({record("BlockSize", "uint64", "", "1")});
    v->assurePopulated();
    EXPECT_EQ(1048576u, v->getProperty("BlockSize").getValue().getUint64());
}

// The array's own write (setProperty) stores any non-key property; a
// client's (setProperties, as ModifyInstance and SetProperty arrive) only
// what the class marks writable; a key neither.
TEST(InstanceRecords, OnlyAClientsWritesAreCheckedAgainstTheClass)
{
    SimSession s;
    const api::InstanceRef v = newVolume(s, "00005");
    v->setProperty("Caption", Value("provider", Type::TYPE_STRING));
    EXPECT_EQ("provider", v->getProperty("Caption").getValue().getString());
    sim(v).privilegedSetProperty("Caption", Value("again", Type::TYPE_STRING));
    EXPECT_EQ("again", v->getProperty("Caption").getValue().getString());

    const api::ClassDef& vol = v->getClass();
    auto client = [&](const char* name, const Value& value) {
        api::PropertySet change(1);
        change.add(api::Property(vol.getProperty(name, false), value));
        v->setProperties(change);
    };
    expectFailure([&] { client("Caption", Value("client", Type::TYPE_STRING)); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_SUPPORTED, 0,
                   "Property Caption is immutable and cannot be changed."});
    EXPECT_EQ("again", v->getProperty("Caption").getValue().getString());
    client("ElementName", Value("client", Type::TYPE_STRING));
    EXPECT_EQ("client", v->getProperty("ElementName").getValue().getString());
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "the array's write" : "a client's write");
        expectFailure(
            [&] {
                if (own)
                    v->setProperty("DeviceID", Value("00006", Type::TYPE_STRING));
                else
                    client("DeviceID", Value("00006", Type::TYPE_STRING));
            },
            {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_SUPPORTED, 0,
             "Property DeviceID is a key and cannot be changed."});
    }
    EXPECT_EQ("00005", v->getProperty("DeviceID").getValue().getString());
    // The value must still have the property's type.
    EXPECT_THROW(v->setProperty("Usage", Value("2", Type::TYPE_STRING)), api::Exception);
    EXPECT_THROW(sim(v).privilegedSetProperty("Usage", Value("2", Type::TYPE_STRING)),
                 api::Exception);
}

// ---------------------------------------------------------------- the rest of the class

TEST(InstanceClass, SessionOnlyConstructorAndCopies)
{
    SimSession s;
    const api::InstanceRef lone(new xr::Instance(s.ref));
    EXPECT_EQ(&api::Instance::nullClassDef(), &sim(lone).getClass());
    EXPECT_EQ("", sim(lone).getNamespace());
    EXPECT_FALSE(sim(lone).isSparse());

    const api::InstanceRef v = newVolume(s, "00006");
    sim(v).privilegedSetProperty("Usage", Value(uint16_t(3), Type::TYPE_UINT16));
    const api::InstanceRef copy(new xr::Instance(sim(v)));
    EXPECT_EQ(&sim(v).getClass(), &sim(copy).getClass());
    EXPECT_EQ("root/vantor", sim(copy).getNamespace());
    EXPECT_TRUE(sim(copy).isSparse());
    EXPECT_EQ(held(*v), held(*copy));
    EXPECT_EQ(v->instanceName(), copy->instanceName());

    sim(lone) = sim(v);
    EXPECT_EQ(&sim(v).getClass(), &sim(lone).getClass());
    EXPECT_EQ("root/vantor", sim(lone).getNamespace());
    EXPECT_TRUE(sim(lone).isSparse());
    EXPECT_EQ(held(*v), held(*lone));
    sim(lone) = sim(lone);
    EXPECT_EQ(held(*v), held(*lone));
}

TEST(InstanceClass, RegistrationUnderAnInstanceId)
{
    xr::Load load;
    SimSession s;
    const api::InstanceRef v = newVolume(s, "00007");
    xr::Instance::AddInstRefToMaps(load, s.ref, v, "SYS+1+00007");
    s.ids.push_back("SYS+1+00007");
    EXPECT_EQ(v.get(), s->GetInstanceRefFromInstIDMap("SYS+1+00007").get());
    EXPECT_EQ(v.get(), xr::Instance::Convert("SYS+1+00007", Type::TYPE_REFERENCE, s.ref)
                           .getReference()
                           .get());
    expectFailure([&] { xr::Instance::AddInstRefToMaps(load, api::SessionRef(), v, "x"); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Unable to operate on nil Session reference."});
    // Another provider's session has no InstanceID map to look in.
    const api::SessionRef other = tirsatest::FixtureSession::standard();
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { xr::Instance::AddInstRefToMaps(load, other, v, "x"); },
             [&] { xr::Instance::Convert("x", Type::TYPE_REFERENCE, other); }}) {
        expectFailure(call, {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0,
                             "Not a simulated-array session."});
    }
    // Texts of the other types need no session of ours.
    EXPECT_EQ(7u, xr::Instance::Convert("7", Type::TYPE_UINT32, other).getUint32());
}

TEST(InstanceClass, StaticLocksAndNames)
{
    com::vantor::pelk::bexl::mt::SysMutex* const locks[] = {
        xr::Instance::mutex10, xr::Instance::mutex20, xr::Instance::mutex30,
        xr::Instance::mutex40, xr::Instance::mutex50, xr::Instance::mutex60};
    for (std::size_t i = 0; i < 6; ++i) {
        ASSERT_NE(nullptr, locks[i]);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(locks[i], locks[j]);
        locks[i]->acquire();
        locks[i]->release();
    }
    EXPECT_EQ("-", xr::Instance::MINUS);
    EXPECT_STREQ("Instance", xr::Instance::CLASS_NAME);

    EXPECT_STREQ("StatisticsFormat", xr::Instance::PARAM_NAME_statisticsFormat);
    EXPECT_STREQ("Corv_BlockManifest", xr::Instance::CLASS_NAME_Corv_BlockManifest);
    EXPECT_STREQ("VANTOR_StorageHardwareIDManagementService",
                 xr::Instance::CLASS_NAME_VANTOR_StorageHardwareIDManagementService);
    EXPECT_STREQ("VantorGetStoragePoolConstituentElements",
                 xr::Instance::METH_NAME_VantorGetStoragePoolConstituentElements);
    EXPECT_STREQ("LUNames", xr::Instance::PARAM_NAME_LUNames);
    EXPECT_STREQ("Brocade_MemberOfCollection_MC_BM",
                 xr::Instance::ASSOC_NAME_Brocade_MemberOfCollection_MC_BM);
}

}  // namespace
