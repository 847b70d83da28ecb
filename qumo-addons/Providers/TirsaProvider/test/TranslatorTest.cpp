// The translator between the server's CIM model and the object layer's:
// type codes, values, namespaces and instance names, instances, properties,
// parameters and embedded instances, over the test session of
// TranslatorSession.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "CWexaActualParameter.h"
#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaTransaction.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "TranslatorSession.h"
#include "WXNCIMMessage.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMSimpleRq.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaTransactionInfo.h"
#include "com/vantor/pelk/bexl/sys/internal/ThreadState.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"
#include "translator/EmbeddedInstance.h"
#include "translator/Instance.h"
#include "translator/InstanceName.h"
#include "translator/Namespace.h"
#include "translator/Parameter.h"
#include "translator/Property.h"
#include "translator/String.h"
#include "translator/Type.h"
#include "translator/Value.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace C = qumo::provider::tirsa::translator::C;
using api::Value;
typedef api::Type T;
typedef WXNSmrPtr<IWexaValue> NValue;
typedef WXNSmrPtr<IWexaInstanceName> NName;
typedef WXNSmrPtr<IWexaObject> NObject;
typedef WXNValSlist<NValue> NValueList;

const char* const HOST = "trhost";

// What a conversion raised: the family (server status for a server
// exception), the text, and whether it was the plug-in's own fault.
struct Raised {
    int family;
    std::string text;
    bool internal;
    bool server;
    bool operator==(const Raised& o) const
    {
        return family == o.family && text == o.text && internal == o.internal && server == o.server;
    }
};
std::ostream& operator<<(std::ostream& os, const Raised& r)
{
    return os << "{" << r.family << ", \"" << r.text << "\", " << (r.internal ? "internal" : "external")
              << (r.server ? ", server" : "") << "}";
}
Raised inner(int family, const std::string& text) { return {family, text, true, false}; }
Raised outer(int family, const std::string& text) { return {family, text, false, false}; }

template <class F>
Raised raised(F f)
{
    try {
        f();
    } catch (const api::Exception& e) {
        return {e.family(), e.detail(), (e.flags() & api::ERROR_FLAG_LOGICAL) != 0, false};
    } catch (const WexaBaseException& e) {
        return {e.getCode(), C::String::n2f(e.getMessage()), false, true};
    } catch (const std::exception& e) {
        return {-1, e.what(), false, false};
    }
    return {0, "nothing raised", false, false};
}

std::string text(const WXNString& s) { return C::String::n2f(s); }

// "<type name>[flags] <text>" of a server value, flags a (atomic) r
// (reference) [] (array) o (object); "unassigned" in place of the text.
std::string describe(const NValue& v)
{
    if (v.IsNull())
        return "null";
    const WXNSmrPtr<IWexaType> t = v->getType();
    std::string out = t.IsNull() ? "untyped" : text(t->getName());
    if (!t.IsNull()) {
        out += t->isAtomic() ? "a" : "";
        out += t->isReference() ? "r" : "";
        out += t->isObject() ? "o" : "";
        out += t->isArray() ? "[]" : "";
    }
    if (!v->isAssigned())
        return out + " unassigned";
    if (!t.IsNull() && t->isArray()) {
        out += " {";
        const WXNSmrPtr<NValueList> list = v->getArray();
        bool first = true;
        for (WXNValSlistIterator<NValue> it(*list); it(); first = false)
            out += (first ? "" : ", ") + describe(it.key());
        return out + "}";
    }
    if (!t.IsNull() && t->isReference())
        return out + " " + text(v->getReference()->toFullPathString());
    if (!t.IsNull() && t->isObject()) {
        const NObject o = v->getObject();
        out += " " + text(o->getClassName()) + "{";
        for (size_t i = 0; i < o->getNumberOfProperties(true); ++i) {
            const WXNSmrPtr<IWexaProperty> p = o->getPropertyAt(i, true);
            out += (i ? ", " : "") + text(p->getName()) + "=" + describe(p->getValue());
        }
        return out + "}";
    }
    return out + " " + text(v->getAsString());
}

// "<code> <text>" of an object-layer value; references by instance name.
std::string describe(const Value& v)
{
    std::string out = std::to_string(v.getType().getType());
    if (!v.isAssigned())
        return out + " unassigned";
    if (v.isArray()) {
        out += " {";
        bool first = true;
        for (const Value& e : v.getArray()) {
            out += (first ? "" : ", ") + describe(e);
            first = false;
        }
        return out + "}";
    }
    if (v.getType() == T::TYPE_REFERENCE) {
        const api::InstanceRef r = v.getReference();
        return out + " " + (r ? r->instanceName() : std::string("empty"));
    }
    if (v.getType() == T::TYPE_DATETIME)
        return out + " " + v.getDateTime().toString(v.getDateTime().getUtcOffset());
    return out + " " + v.toString();
}

NValue uint32v(unsigned n) { return NValue(new CWexaValue(n, CWexaType::uint32)); }
NValue stringv(const char* s) { return NValue(new CWexaValue(WXNString(s))); }
NValue listv(std::vector<NValue> items, const WXNSmrPtr<IWexaType>& type)
{
    WXNSmrPtr<NValueList> list(new NValueList);
    for (const NValue& i : items)
        list->append(i);
    return NValue(new CWexaValue(list, type));
}
WXNSmrPtr<IWexaType> arrayOf(const char* name)
{
    return WXNSmrPtr<IWexaType>(new CWexaType(name, true, false, true, false, false));
}

api::InstanceRef part(const char* name, unsigned size)
{
    return trtest::make("TR_Part", {{"Name", Value(name, T::TYPE_STRING)},
                                    {"Size", Value(static_cast<uint32_t>(size), T::TYPE_UINT32)}});
}
std::string partName(const char* name) { return std::string(trtest::NS) + ":TR_Part%Name=" + name; }
// The same name as a client reads it in an error.
std::string partShown(const char* name) { return std::string("TR_Part.Name=\"") + name + "\""; }

// The server log, kept as "<source>|<severity>|<text>" lines.
class CapturedLog : public qumo::log::ILogDestination {
public:
    void log(const char* source, Severity severity, uint32_t, const char* message) override
    {
        lines.push_back(std::string(source) + "|" + std::to_string(severity) + "|" + message);
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

    static std::vector<std::string> lines;
};
std::vector<std::string> CapturedLog::lines;

std::vector<std::string> rows(const NObject& o);

class Translator : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        C::Namespace::setDefaultHost(HOST);
        static const bool logging = [] {
            WXNLog::Initialize(WXNLog::CIMOMLOG, new CapturedLog, "translator");
            return true;
        }();
        (void)logging;
    }
    void SetUp() override { CapturedLog::lines.clear(); }
    void TearDown() override { trtest::Session::get().clear(); }
    api::SessionRef session = trtest::Session::ref();
};

// ---- types

TEST(TranslatorTypes, EveryCodeOfTheMapBothWays)
{
    struct Row {
        T::TypeE code;
        const char* name;
        const char* scalar;  // name and flags of the scalar descriptor
    };
    const Row rows[] = {
        {T::TYPE_VOID, "void", "void a"},           {T::TYPE_BOOLEAN, "boolean", "boolean a"},
        {T::TYPE_UINT8, "uint8", "uint8 a"},        {T::TYPE_SINT8, "sint8", "sint8 a"},
        {T::TYPE_UINT16, "uint16", "uint16 a"},     {T::TYPE_SINT16, "sint16", "sint16 a"},
        {T::TYPE_UINT32, "uint32", "uint32 a"},     {T::TYPE_SINT32, "sint32", "sint32 a"},
        {T::TYPE_UINT64, "uint64", "uint64 a"},     {T::TYPE_SINT64, "sint64", "sint64 a"},
        {T::TYPE_REAL32, "real32", "real32 a"},     {T::TYPE_REAL64, "real64", "real64 a"},
        {T::TYPE_STRING, "string", "string a"},     {T::TYPE_CHAR16, "char16", "char16 a"},
        {T::TYPE_REFERENCE, "reference", "reference r"}, {C::Type::OBJECT, "object", "instance o"},
        {T::TYPE_DATETIME, "datetime", "datetime a"},
    };
    EXPECT_EQ(17u, C::Type::map.byName.size());
    EXPECT_EQ(17u, C::Type::map.byCode.size());
    const auto flags = [](const WXNSmrPtr<IWexaType>& t) {
        return text(t->getName()) + " " + (t->isAtomic() ? "a" : "") + (t->isReference() ? "r" : "") +
               (t->isObject() ? "o" : "") + (t->isArray() ? "[]" : "") + (t->isClass() ? "c" : "");
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.name, text(C::Type::find(r.code)));
        EXPECT_EQ(r.name, text(C::Type::find(T::arrayType(r.code))));
        EXPECT_EQ(r.code, C::Type::find(std::string(r.name)));
        EXPECT_EQ(r.scalar, flags(C::Type::f2n(r.code)));
        EXPECT_EQ(std::string(r.scalar) + "[]", flags(C::Type::f2n(T::arrayType(r.code))));
        EXPECT_EQ(r.code, C::Type::n2f(C::Type::f2n(r.code)));
        EXPECT_EQ(T::arrayType(r.code), C::Type::n2f(C::Type::f2n(T::arrayType(r.code))));
    }
    // The server's own descriptors and the embedded-object kinds.
    EXPECT_EQ(T::TYPE_UINT16, C::Type::n2f(CWexaType::uint16));
    EXPECT_EQ(T::TYPE_DATETIME, C::Type::n2f(CWexaType::datetime));
    EXPECT_EQ(C::Type::OBJECT, C::Type::n2f(WXNSmrPtr<IWexaType>(new CWexaType("object", false, false, false, false, true))));
    EXPECT_EQ(C::Type::OBJECT_ARRAY, C::Type::n2f(WXNSmrPtr<IWexaType>(new CWexaType("object", false, false, true, false, true))));
    EXPECT_EQ(T::TYPE_REFERENCE_ARRAY, C::Type::n2f(WXNSmrPtr<IWexaType>(new CWexaType("x", false, true, true, false, false))));
    EXPECT_EQ(T::TYPE_STRING, C::Type::n2f(WXNSmrPtr<IWexaType>()));
    EXPECT_EQ(T::TYPE_STRING, C::Type::n2f(WXNSmrPtr<IWexaType>(new CWexaType("", true, false, false, false, false))));
}

TEST(TranslatorTypes, UnknownNamesAndCodesFailWithTheirName)
{
    const struct {
        const char* name;
        std::function<void()> call;
        Raised expected;
    } cases[] = {
        {"upper-case name", [] { C::Type::find(std::string("UINT16")); }, inner(6, "UINT16")},
        {"server type of another case", [] { C::Type::n2f(WXNSmrPtr<IWexaType>(new CWexaType("Uint16", true, false, false, false, false))); }, inner(6, "Uint16")},
        {"code 81", [] { C::Type::find(T::TYPE_UNKNOWN); }, inner(6, "UNKNOWN")},
        {"descriptor of code 81", [] { C::Type::f2n(T::TYPE_UNKNOWN); }, inner(6, "UNKNOWN")},
        {"descriptor of code 3", [] { C::Type::f2n(static_cast<T::TypeE>(3)); }, inner(6, "UNKNOWN")},
        {"value of code 3", [] { C::Value::f2n(Value(true, T::TYPE_BOOLEAN), static_cast<T::TypeE>(3)); }, inner(6, "UNKNOWN")},
        {"assigned value as void", [] { C::Value::f2n(Value(true, T::TYPE_BOOLEAN), T::TYPE_VOID); }, inner(6, "Missing Type case")},
        {"assigned array as void", [] { C::Value::f2n(Value(true, T::TYPE_BOOLEAN_ARRAY), static_cast<T::TypeE>(128)); }, inner(6, "Missing Type case")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, raised(c.call)) << c.name;
}

// ---- values

TEST_F(Translator, ObjectLayerValuesToTheServer)
{
    const api::DateTime when("20261220061500.123456+060");
    Value chars(T::TYPE_CHAR16_ARRAY);
    chars.getArray().emplace_back(api::char16('A'), T::TYPE_CHAR16);
    chars.getArray().emplace_back(api::char16('z'), T::TYPE_CHAR16);
    Value strings(T::TYPE_STRING_ARRAY);
    strings.getArray().emplace_back("a b", T::TYPE_STRING);
    strings.getArray().emplace_back("", T::TYPE_STRING);
    Value withNull(T::TYPE_STRING_ARRAY);
    withNull.getArray().emplace_back("a", T::TYPE_STRING);
    withNull.getArray().emplace_back(T::TYPE_STRING);
    withNull.getArray().emplace_back("c", T::TYPE_STRING);
    Value dates(T::TYPE_DATETIME_ARRAY);
    dates.getArray().emplace_back(when, T::TYPE_DATETIME);
    Value refs(T::TYPE_REFERENCE_ARRAY);
    refs.getArray().emplace_back(api::InstanceRef(), T::TYPE_REFERENCE);
    refs.getArray().emplace_back(part("p1", 1), T::TYPE_REFERENCE);
    Value emptyList(T::TYPE_UINT32_ARRAY);
    emptyList.getArray();
    Value objects(T::TYPE_REFERENCE_ARRAY);
    objects.getArray().emplace_back(part("p2", 2), T::TYPE_REFERENCE);
    objects.getArray().emplace_back(part("p3", 3), T::TYPE_REFERENCE);
    const std::string p1 = std::string("//") + HOST + "/root/trtest:tr_part.Name=\"p1\"";
    const struct {
        const char* name;
        Value value;
        T::TypeE code;
        std::string expected;
    } cases[] = {
        {"boolean", Value(true, T::TYPE_BOOLEAN), T::TYPE_UNKNOWN, "booleana true"},
        {"uint8", Value(static_cast<uint8_t>(200), T::TYPE_UINT8), T::TYPE_UNKNOWN, "uint8a 200"},
        {"sint8", Value(static_cast<int8_t>(-5), T::TYPE_SINT8), T::TYPE_UNKNOWN, "sint8a -5"},
        {"uint16", Value(static_cast<uint16_t>(65535), T::TYPE_UINT16), T::TYPE_UNKNOWN, "uint16a 65535"},
        {"sint16", Value(static_cast<int16_t>(-300), T::TYPE_SINT16), T::TYPE_UNKNOWN, "sint16a -300"},
        {"uint32", Value(static_cast<uint32_t>(4000000000u), T::TYPE_UINT32), T::TYPE_UNKNOWN, "uint32a 4000000000"},
        {"sint32", Value(static_cast<int32_t>(-7), T::TYPE_SINT32), T::TYPE_UNKNOWN, "sint32a -7"},
        {"uint64", Value(18446744073709551615ull, T::TYPE_UINT64), T::TYPE_UNKNOWN, "uint64a 18446744073709551615"},
        {"sint64", Value(-9000000000ll, T::TYPE_SINT64), T::TYPE_UNKNOWN, "sint64a -9000000000"},
        {"real64", Value(2.5, T::TYPE_REAL64), T::TYPE_UNKNOWN, "real64a 2.500000000000000E+00"},
        {"string", Value("x \"y\"", T::TYPE_STRING), T::TYPE_UNKNOWN, "stringa x \"y\""},
        {"char16 as its code", Value(api::char16('A'), T::TYPE_CHAR16), T::TYPE_UNKNOWN, "uint16a 65"},
        {"datetime at its own offset", Value(when, T::TYPE_DATETIME), T::TYPE_UNKNOWN, "datetimea 20261220061500.123456+060"},
        {"unassigned, own type", Value(T::TYPE_UINT32), T::TYPE_UNKNOWN, "uint32a unassigned"},
        {"unassigned, given type", Value(T::TYPE_STRING), T::TYPE_UINT8, "uint8a unassigned"},
        {"unassigned embedded object", Value(T::TYPE_REFERENCE), C::Type::OBJECT, "instanceo unassigned"},
        {"unassigned array", Value(T::TYPE_STRING_ARRAY), T::TYPE_UNKNOWN, "stringa[] unassigned"},
        {"empty array", emptyList, T::TYPE_UNKNOWN, "uint32a[] {}"},
        {"char16 array of uint16 elements", chars, T::TYPE_UNKNOWN, "char16a[] {uint16a 65, uint16a 122}"},
        {"string array, not atomic", strings, T::TYPE_UNKNOWN, "string[] {stringa a b, stringa }"},
        {"string array, a NULL in its place", withNull, T::TYPE_UNKNOWN,
         "string[] {stringa a, stringa unassigned, stringa c}"},
        {"datetime array, not atomic", dates, T::TYPE_UNKNOWN, "datetime[] {datetimea 20261220061500.123456+060}"},
        {"reference", Value(part("p1", 1), T::TYPE_REFERENCE), T::TYPE_UNKNOWN, "TR_Partr " + p1},
        // Every element keeps its place: one that names nothing is a NULL.
        {"reference array, the empty reference a NULL in its place", refs, T::TYPE_UNKNOWN,
         "referencer[] {referencer unassigned, TR_Partr " + p1 + "}"},
        {"embedded object", Value(part("p1", 1), T::TYPE_REFERENCE), C::Type::OBJECT,
         "TR_Parto TR_Part{Name=stringa p1, Size=uint32a 1}"},
        {"embedded objects", objects, C::Type::OBJECT_ARRAY,
         "objecto[] {TR_Parto TR_Part{Name=stringa p2, Size=uint32a 2}, TR_Parto TR_Part{Name=stringa p3, Size=uint32a 3}}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, describe(C::Value::f2n(c.value, c.code))) << c.name;
    // An empty reference names nothing: no class, no keys, no path.
    const NValue empty = C::Value::f2n(Value(api::InstanceRef(), T::TYPE_REFERENCE), T::TYPE_UNKNOWN);
    EXPECT_TRUE(empty->getReference()->getClassname().isNull());
    EXPECT_TRUE(empty->getReference()->getNameSpacePath().IsNull());
    EXPECT_EQ(0u, empty->getReference()->getNumberOfKeyProperties());
    EXPECT_EQ("TR_Parto TR_Part{Name=stringa p9, Size=uint32a 9}", describe(C::Value::f2n(part("p9", 9))));
}

TEST_F(Translator, ServerValuesToTheObjectLayer)
{
    trtest::Session::get().put(part("p1", 1));
    const NName p1 = C::InstanceName::n2n(WXNString("root/trtest:TR_Part.Name=\"p1\""));
    const NValue embedded(new CWexaValue(C::Instance::f2n(part("p2", 2))));
    const WXNSmrPtr<IWexaType> objectArray(new CWexaType("object", false, false, true, false, true));
    const struct {
        const char* name;
        NValue value;
        std::string expected;
    } cases[] = {
        {"null", NValue(), "65 unassigned"},
        {"unassigned uint32", NValue(new CWexaValue(CWexaType::uint32)), "14 unassigned"},
        {"uint32", uint32v(42), "14 42"},
        {"string", stringv("a b"), "65 a b"},
        {"boolean", NValue(new CWexaValue(true, CWexaType::boolean)), "80 true"},
        {"datetime", NValue(new CWexaValue(WXNString("20261220061500.000000+000"), CWexaType::datetime)),
         "74 20261220061500.000000+000"},
        {"empty array", listv({}, arrayOf("uint32")), "142 {}"},
        {"null and unassigned elements kept in their places",
         listv({NValue(), NValue(new CWexaValue(CWexaType::uint32)), uint32v(7)}, arrayOf("uint32")),
         "142 {14 unassigned, 14 unassigned, 14 7}"},
        {"reference to a stored instance", NValue(new CWexaValue(p1)), "75 " + partName("p1")},
        {"embedded object", embedded, "75 " + partName("p2")},
        {"embedded objects", listv({embedded, NValue()}, objectArray),
         "203 {75 " + partName("p2") + ", 75 unassigned}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, describe(C::Value::n2f(c.value, session, WXNString(trtest::NS)))) << c.name;
    EXPECT_EQ((Raised{0, "attempted string conversion of unsupported type: char16", false, true}),
              raised([&] { C::Value::n2f(NValue(new CWexaValue(static_cast<unsigned short>(65), CWexaType::char16)), session, WXNString()); }));
    EXPECT_EQ(outer(6, partShown("p5")),
              raised([&] { C::Value::n2f(NValue(new CWexaValue(C::InstanceName::n2n(WXNString("root/trtest:TR_Part.Name=\"p5\"")))), session, WXNString()); }));
}

TEST_F(Translator, ServerValuesToOtherServerTypes)
{
    const NValue same = uint32v(3);
    EXPECT_EQ(same.Get(), C::Value::n2n(same, CWexaType::uint32, session).Get());
    const NValue none;
    EXPECT_TRUE(C::Value::n2n(none, CWexaType::uint32, session).IsNull());
    trtest::Session::get().put(part("p1", 1));
    const struct {
        const char* name;
        NValue value;
        WXNSmrPtr<IWexaType> target;
        std::string expected;
    } cases[] = {
        {"text to number", stringv("42"), CWexaType::uint32, "uint32a 42"},
        {"number to text", uint32v(42), CWexaType::string, "stringa 42"},
        {"text to boolean", stringv("TRUE"), CWexaType::boolean, "booleana true"},
        {"texts to numbers, a NULL in its place", listv({stringv("1"), NValue(), stringv("2")}, arrayOf("string")),
         arrayOf("uint16"), "uint16a[] {uint16a 1, uint16a unassigned, uint16a 2}"},
        {"text to reference", stringv("root/trtest:TR_Part.Name=\"p1\""), C::Type::f2n(T::TYPE_REFERENCE),
         std::string("TR_Partr //") + HOST + "/root/trtest:tr_part.Name=\"p1\""},
        {"reference to text", NValue(new CWexaValue(C::InstanceName::n2n(WXNString("//h/root/trtest:TR_Part.Name=\"p1\"")))),
         CWexaType::string, "stringa //h/root/trtest:tr_part.Name=\"p1\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, describe(C::Value::n2n(c.value, c.target, session))) << c.name;
    EXPECT_EQ((Raised{0, "Access to non-array value as array", false, true}),
              raised([&] { C::Value::n2n(stringv("1"), arrayOf("uint16"), session); }));
    EXPECT_EQ(inner(4, "Invalid boolean encoding."),
              raised([&] { C::Value::n2n(stringv("maybe"), CWexaType::boolean, session); }));
    // The plain wrappers.
    EXPECT_EQ("stringa x", describe(C::Value::n2n(WXNString("x"))));
    EXPECT_EQ("uint8a[] {}", describe(C::Value::n2n(WXNSmrPtr<NValueList>(new NValueList), arrayOf("uint8"))));
}

TEST(TranslatorStrings, TextsNumbersAndLists)
{
    const struct {
        const char* text;
        uint32_t number;
    } numbers[] = {{"", 0}, {"abc", 0}, {"42x", 42}, {"  17", 17}, {"-1", 4294967295u}, {"+5", 5}};
    for (const auto& n : numbers)
        EXPECT_EQ(n.number, C::String::n2n(WXNString(n.text))) << n.text;
    EXPECT_EQ("18446744073709551615", C::String::f2f(18446744073709551615ull));
    EXPECT_EQ("0", text(C::String::n2n(static_cast<uint64_t>(0))));
    WXNSmrPtr<WXNValSlist<WXNString> > list(new WXNValSlist<WXNString>);
    EXPECT_EQ("193 unassigned", describe(C::Value::n2f(list)));
    EXPECT_EQ("193 unassigned", describe(C::Value::n2f(WXNSmrPtr<WXNValSlist<WXNString> >())));
    list->append("c");
    list->append("a");
    list->append("b");
    EXPECT_EQ("193 {65 c, 65 a, 65 b}", describe(C::Value::n2f(list)));
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), C::String::n2f(list));
}

// ---- namespaces and instance names

TEST_F(Translator, NamespacesClassPathsAndTheDefaultHost)
{
    EXPECT_EQ(":CIM_Foo", C::Namespace::f2f("CIM_Foo", ""));
    EXPECT_EQ("root/cimv2:CIM_Foo", C::Namespace::f2f("CIM_Foo", "root/cimv2"));
    EXPECT_EQ("", text(C::Namespace::n2n(WXNSmrPtr<IWexaNameSpacePath>())));
    EXPECT_EQ("", text(C::Namespace::n2n(NName())));
    EXPECT_EQ("", text(C::Namespace::n2n(NObject())));
    EXPECT_EQ("", C::Namespace::n2f(WXNSmrPtr<IWexaNameSpacePath>()));
    EXPECT_EQ("root/x", text(C::Namespace::n2n(C::InstanceName::n2n(WXNString("//h/root/x:A.k=1")))));
    EXPECT_EQ(HOST, text(C::Namespace::setDefaultHost(WXNString())));
    EXPECT_EQ(HOST, text(C::Namespace::defaultHost(WXNString())));
    const auto path = [](const WXNSmrPtr<IWexaNameSpacePath>& p) {
        return text(p->getHost()) + "|" + text(p->getLocalNameSpacePath());
    };
    const WXNSmrPtr<IWexaNameSpacePath> given(new CWexaNameSpacePath("far", "root/a"));
    EXPECT_EQ(std::string(HOST) + "|root/b", path(C::Namespace::n2n(WXNString("root/b"))));
    EXPECT_EQ("far|root/c", path(C::Namespace::n2n(given, WXNString("root/c"))));
    EXPECT_EQ("far|root/a", path(C::Namespace::n2n(given, WXNString())));
    EXPECT_EQ("|root/c", path(C::Namespace::n2n(WXNSmrPtr<IWexaNameSpacePath>(), WXNString("root/c"))));
    EXPECT_EQ("h2|root/d", path(C::Namespace::n2n(WXNString("h2"), WXNString("root/d"))));
}

TEST_F(Translator, ServerNameTextsWithANamespace)
{
    const struct {
        const char* text;
        const char* ns;
        std::string expected;  // namespace and full path
    } cases[] = {
        {"CIM_Foo.Id=1", "root/x", "root/x //" + std::string() + "/root/x:cim_foo.Id=\"1\""},
        {"root/y:CIM_Foo.Id=1", "root/x", "root/y //" + std::string() + "/root/y:cim_foo.Id=\"1\""},
        {"//h/root/y:CIM_Foo.Id=\"a\",B=2", "root/x", "root/y //h/root/y:cim_foo.B=\"2\",Id=\"a\""},
    };
    for (const auto& c : cases) {
        const NName name = C::InstanceName::n2n(WXNString(c.text), WXNString(c.ns));
        EXPECT_EQ(c.expected, text(C::Namespace::n2n(name)) + " " + text(name->toFullPathString())) << c.text;
    }
    EXPECT_EQ((Raised{0, "Error parsing ClassName \"\"", false, true}),
              raised([] { C::InstanceName::n2n(WXNString("CIM_Foo"), WXNString("root/x")); }));
    const NName name = C::InstanceName::n2n(WXNString("root/x:CIM_Foo.NAME=\"n\",Id=1"));
    EXPECT_EQ("NAME", text(C::InstanceName::n2n(name, WXNString("Name"))->getName()));
    EXPECT_EQ("Id", text(C::InstanceName::n2n(name, WXNString("id"))->getName()));
    EXPECT_TRUE(C::InstanceName::n2n(name, WXNString("Other")).IsNull());
    EXPECT_TRUE(C::InstanceName::n2n(NName(), WXNString("Id")).IsNull());
}

TEST_F(Translator, InstanceNameTextsAsReferenceValues)
{
    const struct {
        const char* name;
        NValue value;
        bool qualified;
        std::string expected;
    } cases[] = {
        {"text", stringv("TR_Part.Name=\"p1\""), false, "TR_Partr ///root/trtest:tr_part.Name=\"p1\""},
        // A qualified name is read again from its full path, which writes
        // the class name in lower case.
        {"text of another namespace", stringv("root/x:TR_Part.Name=\"p1\""), true, "tr_partr ///root/x:tr_part.Name=\"p1\""},
        {"full path, qualified", stringv("//h/root/trtest:TR_Part.Name=\"p1\""), true, "tr_partr //h/root/trtest:tr_part.Name=\"p1\""},
        {"texts", listv({stringv("TR_Part.Name=\"a\""), stringv("TR_Part.Name=\"b\"")}, arrayOf("string")), false,
         "referencer[] {TR_Partr ///root/trtest:tr_part.Name=\"a\", TR_Partr ///root/trtest:tr_part.Name=\"b\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, describe(C::InstanceNameQualified::n2n(c.value, WXNString(trtest::NS), c.qualified)))
            << c.name;
    EXPECT_EQ((Raised{0, "operator->() : Attempt to dereference a NULL pointer", false, true}),
              raised([] { C::InstanceNameQualified::n2n(NValue(), WXNString(trtest::NS), false); }));
}

TEST_F(Translator, InstanceNamesInBothDirections)
{
    const api::InstanceRef thing = trtest::make("TR_Thing", {{"Id", Value("t1", T::TYPE_STRING)}});
    const api::InstanceRef link = trtest::make(
        "TR_Link", {{"Left", Value(thing, T::TYPE_REFERENCE)}, {"Tag", Value("a b", T::TYPE_STRING)}});
    const std::string linkName = link->instanceName();
    // A reference key is written without its own host and namespace.
    const std::string full = std::string("//") + HOST +
                             "/root/trtest:tr_link.Left=\"tr_thing.Id=\\\"t1\\\"\",Tag=\"a b\"";

    // Object-layer text to a server name, and back to the same text.
    const NName server = C::InstanceName::f2n(linkName, session, WXNSmrPtr<IWexaNameSpacePath>());
    EXPECT_EQ(full, text(server->toFullPathString()));
    EXPECT_EQ("TR_Link", text(server->getClassname()));
    EXPECT_EQ(linkName, C::InstanceName::n2f(server, session, WXNString(trtest::NS)));
    // A given path with components is kept.
    const NName far = C::InstanceName::f2n(thing->instanceName(), session,
                                           WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("far", "root/z")));
    EXPECT_EQ("//far/root/z:tr_thing.Id=\"t1\"", text(far->toFullPathString()));
    // A class path alone names the class: no keys.
    const NName classOnly = C::InstanceName::f2n(std::string(trtest::NS) + ":TR_Thing", session,
                                                 WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("h", "")));
    EXPECT_EQ(0u, classOnly->getNumberOfKeyProperties());
    EXPECT_EQ(std::string(HOST) + " root/trtest", text(classOnly->getNameSpacePath()->getHost()) + " " +
                                                     text(classOnly->getNameSpacePath()->getLocalNameSpacePath()));

    // A reference key the client sent as a string is encoded as a nested
    // name, because the class types it as a reference.
    const struct {
        const char* name;
        std::string serverText;
    } forms[] = {
        {"reference typed", text(server->toFullPathString())},
        {"string holding the name", "root/trtest:TR_Link.Left=\"root/trtest:TR_Thing.Id=\\\"t1\\\"\",Tag=\"a b\""},
        {"namespace from the caller", "TR_Link.Left=\"TR_Thing.Id=\\\"t1\\\"\",Tag=\"a b\""},
    };
    for (const auto& f : forms) {
        const NName parsed = C::InstanceName::n2n(WXNString(f.serverText.c_str()));
        EXPECT_EQ(linkName, C::InstanceName::n2f(parsed, session, WXNString(trtest::NS))) << f.name;
    }
    EXPECT_EQ("", C::InstanceName::n2f(NName(), session, WXNString()));

    // Failures.
    const struct {
        const char* name;
        std::function<void()> call;
        Raised expected;
    } failures[] = {
        {"unknown class", [&] { C::InstanceName::n2f(C::InstanceName::n2n(WXNString("root/trtest:TR_Nope.Id=1")), session, WXNString(trtest::NS)); },
         outer(5, "root/trtest:TR_Nope")},
        {"unknown key", [&] { C::InstanceName::n2f(C::InstanceName::n2n(WXNString("root/trtest:TR_Thing.Nope=1")), session, WXNString(trtest::NS)); },
         inner(6, "property TR_Thing::Nope")},
        {"missing key", [&] { C::InstanceName::n2f(C::InstanceName::n2n(WXNString("root/trtest:TR_Link.Tag=1")), session, WXNString(trtest::NS)); },
         outer(6, "Required key 'Left' not found.")},
        {"no session serves the class", [&] { C::InstanceName::f2f("root/none:X%Id=1", session); },
         outer(6, "X.Id=\"1\"")},
    };
    for (const auto& f : failures)
        EXPECT_EQ(f.expected, raised(f.call)) << f.name;
    EXPECT_EQ(session.get(), C::InstanceName::f2f(linkName, session).get());
}

// ---- instances and properties

// "name=<describe>" of every property of a server object, in order.
std::vector<std::string> rows(const NObject& o)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < o->getNumberOfProperties(true); ++i) {
        const WXNSmrPtr<IWexaProperty> p = o->getPropertyAt(i, true);
        out.push_back(text(p->getName()) + (p->isKey() ? "*" : "") + "=" + describe(p->getValue()));
    }
    return out;
}

TEST_F(Translator, InstancesToTheServerAndBack)
{
    const api::DateTime when("20261220061500.000000-120");
    Value flags(T::TYPE_BOOLEAN_ARRAY);
    flags.getArray().emplace_back(true, T::TYPE_BOOLEAN);
    flags.getArray().emplace_back(false, T::TYPE_BOOLEAN);
    Value parts(T::TYPE_REFERENCE_ARRAY);
    parts.getArray().emplace_back(part("q1", 1), T::TYPE_REFERENCE);
    const api::InstanceRef owner = trtest::make("TR_Thing", {{"Id", Value("o", T::TYPE_STRING)}});
    trtest::Session::get().put(owner);
    const api::InstanceRef thing = trtest::make(
        "TR_Thing", {{"Id", Value("t1", T::TYPE_STRING)},
                     {"Count", Value(static_cast<uint32_t>(9), T::TYPE_UINT32)},
                     {"Small", Value(static_cast<int8_t>(-1), T::TYPE_SINT8)},
                     {"Flags", flags},
                     {"Letter", Value(api::char16('x'), T::TYPE_CHAR16)},
                     {"When", Value(when, T::TYPE_DATETIME)},
                     {"Label", Value(T::TYPE_STRING)},
                     {"Owner", Value(owner, T::TYPE_REFERENCE)},
                     {"Inner", Value(part("q0", 0), T::TYPE_REFERENCE)},
                     {"Parts", parts}});
    const NObject server = C::Instance::f2n(thing);
    const std::string ownerPath = std::string("//") + HOST + "/root/trtest:tr_thing.Id=\"o\"";
    EXPECT_EQ((std::vector<std::string>{
                  "Id*=stringa t1",
                  "Count=uint32a 9",
                  "Small=sint8a -1",
                  "Flags=booleana[] {booleana true, booleana false}",
                  "Letter=uint16a 120",
                  "When=datetimea 20261220061500.000000-120",
                  "Label=stringa unassigned",
                  "Owner=TR_Thingr " + ownerPath,
                  "Inner=TR_Parto TR_Part{Name=stringa q0, Size=uint32a 0}",
                  "Parts=objecto[] {TR_Parto TR_Part{Name=stringa q1, Size=uint32a 1}}",
              }),
              rows(server));
    EXPECT_EQ(std::string("//") + HOST + "/root/trtest:tr_thing.Id=\"t1\"",
              text(server->getInstanceName()->toFullPathString()));

    // Back, without the char16 (the server model cannot print it).
    const NObject sent(new CWexaBaseObject(*server->getInstanceName(), WXNSmrPtr<CWexaBaseObject::PropertyList>()));
    for (size_t i = 0; i < server->getNumberOfProperties(true); ++i) {
        const WXNSmrPtr<IWexaProperty> p = server->getPropertyAt(i, true);
        if (!p->isKey() && text(p->getName()) != "Letter")
            static_cast<CWexaBaseObject&>(*sent).addProperty(p);
    }
    const api::InstanceRef back = C::Instance::n2f(sent, session, WXNString(), false);
    ASSERT_TRUE(back);
    std::vector<std::string> got;
    for (CI_AutoPtr_U<api::ConstPropertyIterator> it = back->getProperties(true); it->hasNext();) {
        const api::Property& p = it->next();
        got.push_back(p.getName() + "=" + describe(p.getValue()));
    }
    EXPECT_EQ((std::vector<std::string>{
                  "Id=65 t1", "Count=14 9", "Small=5 -1", "Flags=208 {80 true, 80 false}",
                  "When=74 20261220061500.000000-120", "Label=65 unassigned",
                  "Owner=75 " + owner->instanceName(), "Inner=75 " + partName("q0"),
                  "Parts=203 {75 " + partName("q1") + "}"}),
              got);
    EXPECT_EQ(0u, trtest::Session::get().created());
    EXPECT_FALSE(C::Instance::n2f(NObject(), NName(), session, WXNString(), false, false));
    EXPECT_EQ(1u, C::Instance::f2n(std::vector<api::InstanceRef>{thing})->entries());
    const NObject none = C::Instance::f2n(api::InstanceRef());
    EXPECT_EQ(0u, none->getNumberOfProperties(true));
    EXPECT_TRUE(none->getInstanceName()->getClassname().isNull());
}

// Instances are sent without encoding and decoding their names where the
// result is the same: the object equals the one built from the name text.
TEST_F(Translator, InstancesGoOutAsTheirNamesSay)
{
    const api::InstanceRef thing = trtest::make("TR_Thing", {{"Id", Value("t \"1\"", T::TYPE_STRING)},
                                                             {"Count", Value(static_cast<uint32_t>(3), T::TYPE_UINT32)}});
    const api::InstanceRef keyless = trtest::make("TR_Thing", {{"Count", Value(static_cast<uint32_t>(3), T::TYPE_UINT32)}});
    const api::InstanceRef link = trtest::make(
        "TR_Link", {{"Left", Value(thing, T::TYPE_REFERENCE)}, {"Tag", Value("a", T::TYPE_STRING)}});
    const api::InstanceRef mistyped = trtest::make("TR_Part", {{"Name", Value("m", T::TYPE_STRING)}});
    mistyped->setProperty("Size", Value(static_cast<uint16_t>(2), T::TYPE_UINT16));
    const struct {
        const char* name;
        api::InstanceRef instance;
    } cases[] = {{"plain keys", thing},
                 {"a reference key", link},
                 {"a non-key of another type", mistyped},
                 {"a key of another type", trtest::make("TR_Part", {{"Name", Value(static_cast<uint32_t>(5), T::TYPE_UINT32)}})}};
    for (const auto& c : cases) {
        const std::string name = c.instance->instanceName();
        const api::SessionRef owner = C::InstanceName::f2f(name, c.instance->getSession());
        const NName serverName = C::InstanceName::f2n(name, owner, WXNSmrPtr<IWexaNameSpacePath>());
        const NObject expected(new CWexaBaseObject(*serverName, C::Property::f2n(*c.instance->getProperties(true), owner)));
        const NObject got = C::Instance::f2n(c.instance);
        EXPECT_EQ(rows(expected), rows(got)) << c.name;
        EXPECT_EQ(text(expected->getInstanceName()->toFullPathString()), text(got->getInstanceName()->toFullPathString()))
            << c.name;
        EXPECT_EQ(text(expected->getClassName()), text(got->getClassName())) << c.name;
    }
    // Without its key the instance has no name to give.
    EXPECT_EQ((Raised{12, "Property \"Id\" not found.", false, false}), raised([&] { C::Instance::f2n(keyless); }));
}

// Answers hand out one object per unchanged instance instead of converting
// it again; a change, or a value that other instances make, gives a new one.
TEST_F(Translator, AnswersShareTheObjectOfAnUnchangedInstance)
{
    const api::InstanceRef thing = trtest::makeTracked(
        "TR_Thing", {{"Id", Value("s1", T::TYPE_STRING)},
                     {"Count", Value(static_cast<uint32_t>(9), T::TYPE_UINT32)},
                     {"When", Value(api::DateTime("20261220061500.000000-120"), T::TYPE_DATETIME)},
                     {"Label", Value("first", T::TYPE_STRING)}});
    const std::vector<std::string> first = {"Id*=stringa s1", "Count=uint32a 9", "Label=stringa first",
                                            "When=datetimea 20261220061500.000000-120"};
    const NObject a = C::Instance::shared(thing);
    const NObject b = C::Instance::shared(thing);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(first, rows(a));
    const NObject own = C::Instance::f2n(thing);
    EXPECT_NE(a.Get(), own.Get()) << "a plain conversion is the caller's own";
    EXPECT_EQ(first, rows(own));
    EXPECT_EQ(text(own->getInstanceName()->toFullPathString()), text(a->getInstanceName()->toFullPathString()));

    trtest::writeTracked(thing, "Label", Value("second", T::TYPE_STRING));
    const NObject changed = C::Instance::shared(thing);
    EXPECT_NE(a.Get(), changed.Get());
    EXPECT_EQ((std::vector<std::string>{"Id*=stringa s1", "Count=uint32a 9", "Label=stringa second",
                                        "When=datetimea 20261220061500.000000-120"}),
              rows(changed));
    EXPECT_EQ(first, rows(a)) << "an object handed out before stays as it was";
    EXPECT_EQ(changed.Get(), C::Instance::shared(thing).Get());

    // Values that name or hold other instances are converted every time.
    const api::InstanceRef owner = trtest::make("TR_Thing", {{"Id", Value("o", T::TYPE_STRING)}});
    trtest::Session::get().put(owner);
    const struct {
        const char* property;
        Value value;
    } dependent[] = {
        {"Owner", Value(owner, T::TYPE_REFERENCE)},
        {"Inner", Value(part("e", 1), T::TYPE_REFERENCE)},
        {"Path", Value(owner->instanceName(), T::TYPE_STRING)},
    };
    for (const auto& c : dependent) {
        const api::InstanceRef holder =
            trtest::makeTracked("TR_Thing", {{"Id", Value("d", T::TYPE_STRING)}, {c.property, c.value}});
        const NObject one = C::Instance::shared(holder);
        const NObject two = C::Instance::shared(holder);
        EXPECT_NE(one.Get(), two.Get()) << c.property;
        EXPECT_EQ(rows(C::Instance::f2n(holder)), rows(one)) << c.property;
        EXPECT_EQ(rows(one), rows(two)) << c.property;
    }
    // An instance that cannot tell its changes is converted every time.
    const api::InstanceRef plain = trtest::make("TR_Thing", {{"Id", Value("p", T::TYPE_STRING)}});
    EXPECT_NE(C::Instance::shared(plain).Get(), C::Instance::shared(plain).Get());
    const NObject none = C::Instance::shared(api::InstanceRef());
    EXPECT_EQ(0u, none->getNumberOfProperties(true));
}

TEST_F(Translator, KeysComeFromTheNameWhenItHasAny)
{
    const auto object = [](const char* keyValue) {
        WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList);
        props->append(C::Property::n2n("Name", stringv(keyValue), true));
        props->append(C::Property::n2n("Size", uint32v(5), false));
        return NObject(new CWexaBaseObject("root/trtest", "TR_Part", "", props));
    };
    const NName withKeys = C::InstanceName::n2n(WXNString("root/trtest:TR_Part.Name=\"fromName\""));
    const NName withoutKeys(new CWexaInstanceName("TR_Part", WXNSmrPtr<CWexaBaseObject::PropertyList>(),
                                                  WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", trtest::NS))));
    const struct {
        const char* name;
        NName instanceName;
        std::string expected;
    } cases[] = {
        {"name with keys", withKeys, partName("fromName")},
        {"name without keys", withoutKeys, partName("fromObject")},
        {"the object's own name", NName(), partName("fromObject")},
    };
    for (const auto& c : cases) {
        const api::InstanceRef made =
            C::Instance::n2f(object("fromObject"), c.instanceName, session, WXNString(), false, false);
        EXPECT_EQ(c.expected, made->instanceName()) << c.name;
        EXPECT_EQ("14 5", describe(made->getProperty("Size").getValue())) << c.name;
    }
}

// Clients commonly send references without a namespace (INSTANCENAME):
// they name an instance of the incoming instance's own namespace.
TEST_F(Translator, ReferencesWithoutANamespaceTakeTheInstancesOwn)
{
    const api::InstanceRef owner = trtest::make("TR_Thing", {{"Id", Value("o", T::TYPE_STRING)}});
    trtest::Session::get().put(owner);
    const auto ownerName = [](const WXNSmrPtr<IWexaNameSpacePath>& path) {
        WXNSmrPtr<CWexaBaseObject::PropertyList> keys(new CWexaBaseObject::PropertyList);
        keys->append(C::Property::n2n("Id", stringv("o"), true));
        return NName(new CWexaInstanceName("TR_Thing", keys, path));
    };
    const struct {
        const char* name;
        NName owner;
    } cases[] = {
        {"no namespace path", ownerName(WXNSmrPtr<IWexaNameSpacePath>())},
        {"a path of its own", ownerName(WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", trtest::NS)))},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList);
        props->append(C::Property::n2n("Id", stringv("t2"), true));
        props->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Owner", NValue(new CWexaValue(c.owner)), false)));
        const NObject object(new CWexaBaseObject("root/trtest", "TR_Thing", "", props));
        const api::InstanceRef made = C::Instance::n2f(object, NName(), session, WXNString(), false, false);
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ("75 " + owner->instanceName(), describe(made->getProperty("Owner").getValue())) << c.name;
    }
}

TEST_F(Translator, ClassesOfIncomingInstances)
{
    const auto shape = [](const char* cls) {
        WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList);
        props->append(C::Property::n2n("Kind", stringv("round"), true));
        return NObject(new CWexaBaseObject("root/trtest", cls, "", props));
    };
    // Known only without a namespace: built on the first concrete child
    // that needs no more than the class itself.
    const api::InstanceRef circle = C::Instance::n2f(shape("TR_Shape"), session, WXNString(), false);
    EXPECT_EQ(std::string(trtest::NS) + ":TR_Circle%Kind=round", circle->instanceName());
    EXPECT_EQ(std::vector<std::string>{"TirsaProvider|4|Replacing given class class TR_Shape with derived "
                                       "implementation class root/trtest:TR_Circle while processing EmbeddedInstance"},
              CapturedLog::lines);
    EXPECT_EQ(outer(6, "root/trtest:TR_Shape"),
              raised([&] { C::Instance::n2f(shape("TR_Shape"), session, WXNString(), true); }));
    EXPECT_EQ(outer(6, "root/trtest:TR_Nope"),
              raised([&] { C::Instance::n2f(shape("TR_Nope"), session, WXNString(), false); }));
    EXPECT_EQ(0u, trtest::Session::get().created());
    // A user creation goes through the session.
    const api::InstanceRef created = C::Instance::n2f(shape("TR_Circle"), session, WXNString(), true);
    EXPECT_EQ(1u, trtest::Session::get().created());
    EXPECT_EQ(created.get(), C::Instance::f2f(created->instanceName(), session, api::PropertySet::EMPTY).get());
    EXPECT_EQ(created.get(), C::Instance::n2f(C::InstanceName::n2n(WXNString("root/trtest:TR_Circle.Kind=round")),
                                              session, WXNString()).get());
    EXPECT_EQ(outer(6, "TR_Circle.Kind=\"square\""),
              raised([&] { C::Instance::f2f(std::string(trtest::NS) + ":TR_Circle%Kind=square", session, api::PropertySet::EMPTY); }));
    // The whole name, blanks and all.
    EXPECT_EQ(outer(6, "TR_Circle.Kind=\"oval \\\"egg\\\"\""),
              raised([&] { C::Instance::f2f(std::string(trtest::NS) + ":TR_Circle%Kind=oval \\\"egg\\\"", session, api::PropertySet::EMPTY); }));

    // The choice itself.
    const struct {
        const char* cls;
        const char* chosen;  // null: none
        Raised failure;
    } choices[] = {
        {"TR_Shape", "TR_Circle", {0, "nothing raised", false, false}},
        {"TR_Solid", nullptr, {0, "nothing raised", false, false}},
        {"TR_Part", "TR_BigPart", {0, "nothing raised", false, false}},
        {"TR_Circle", nullptr, {0, "nothing raised", false, false}},
        {"TR_Heavy", nullptr, inner(7, "TR_Heavy does not have any derived implementation classes that can be used")},
    };
    for (const auto& c : choices) {
        const api::ClassDef* got = nullptr;
        EXPECT_EQ(c.failure, raised([&] { got = C::EmbeddedInstance::f2f(session, trtest::cls(c.cls)); })) << c.cls;
        EXPECT_EQ(c.chosen != nullptr ? std::string(c.chosen) : "none", got != nullptr ? got->getName() : "none") << c.cls;
    }
}

TEST_F(Translator, QualifiersSteerPropertiesToTheServer)
{
    const api::InstanceRef owner = trtest::make("TR_Thing", {{"Id", Value("o", T::TYPE_STRING)}});
    const std::string ownerText = owner->instanceName();
    const std::string ownerPath = std::string("//") + HOST + "/root/trtest:tr_thing.Id=\"o\"";
    const api::ClassDef& thing = trtest::cls("TR_Thing");
    const struct {
        const char* property;
        Value value;
        std::string expected;
    } cases[] = {
        {"Owner", Value(owner, T::TYPE_REFERENCE), "TR_Thingr " + ownerPath},
        {"Inner", Value(part("e", 1), T::TYPE_REFERENCE), "TR_Parto TR_Part{Name=stringa e, Size=uint32a 1}"},
        {"Any", Value(owner, T::TYPE_REFERENCE), "TR_Thingo TR_Thing{Id=stringa o}"},
        {"Path", Value(ownerText, T::TYPE_STRING), "stringa " + ownerPath},
        {"Path", Value(T::TYPE_STRING), "stringa unassigned"},
        {"PathRef", Value(owner, T::TYPE_REFERENCE), "stringa " + ownerPath},
        {"Plain", Value(owner, T::TYPE_REFERENCE), "TR_Thingr " + ownerPath},
    };
    for (const auto& c : cases) {
        const NValue got = C::Property::f2n(api::Property(thing.getProperty(c.property), c.value), session)->getValue();
        EXPECT_EQ(c.expected, describe(got)) << c.property;
    }
    EXPECT_EQ("stringa unassigned",
              describe(C::Property::f2n(api::Property(thing.getProperty("PathRef"), Value(owner, T::TYPE_REFERENCE)),
                                        api::SessionRef())->getValue()));
    EXPECT_TRUE(C::Property::f2n(api::Property(thing.getProperty("Id"), Value("k", T::TYPE_STRING)), session)->isKey());

    EXPECT_EQ(inner(6, "property TR_Thing::Nope"), raised([&] { C::Property::f2f("Nope", thing); }));
    EXPECT_EQ("Size", C::Property::f2f("size", trtest::cls("TR_BigPart")).getName());
    EXPECT_EQ("14 unassigned", describe(C::Property::n2f(WXNString("Count"), thing, session).getValue()));
}

TEST_F(Translator, EmbeddedInstancesAreCheckedOnTheWayIn)
{
    const api::ClassDef& thing = trtest::cls("TR_Thing");
    const auto embedded = [](const char* cls) {
        WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList);
        props->append(C::Property::n2n(std::string(cls) == "TR_Other" ? "Id" : "Name", stringv("e"), true));
        return NValue(new CWexaValue(NObject(new CWexaBaseObject("root/trtest", cls, "", props))));
    };
    const WXNSmrPtr<IWexaType> objects(new CWexaType("object", false, false, true, false, true));
    const std::string none = "nothing raised";
    const struct {
        const char* name;
        const char* property;
        NValue value;
        Raised expected;
    } cases[] = {
        {"the modeled class", "Inner", embedded("TR_Part"), {0, none, false, false}},
        {"a subclass", "Inner", embedded("TR_BigPart"), {0, none, false, false}},
        {"an unrelated class", "Inner", embedded("TR_Other"),
         inner(4, "Given embeddedInstance classname TR_Other in TR_Thing.Inner is not a TR_Part as defined from the qualifier")},
        {"an unknown class", "Inner", embedded("TR_Gone"),
         inner(4, "Given embeddedInstance classname TR_Gone in TR_Thing.Inner does not exist in namespace root/trtest")},
        {"an unknown modeled class", "Missing", embedded("TR_Part"),
         inner(1, "Modeled embeddedInstance classname TR_Missing in TR_Thing.Missing does not exist in namespace root/trtest")},
        {"an empty modeled class", "Loose", embedded("TR_Other"), {0, none, false, false}},
        {"no modeled class", "Unset", embedded("TR_Other"), {0, none, false, false}},
        {"an empty array", "Parts", listv({}, objects), {0, none, false, false}},
        {"the first failing element", "Parts", listv({embedded("TR_Part"), embedded("TR_Other"), embedded("TR_Gone")}, objects),
         inner(4, "Given embeddedInstance classname TR_Other in TR_Thing.Parts is not a TR_Part as defined from the qualifier")},
        {"no object", "Inner", NValue(new CWexaValue(CWexaType::uint32)), {0, none, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, raised([&] {
                      C::Property::n2f(C::Property::n2n(c.property, c.value, false), thing, session);
                  })) << c.name;
    // Classes without a namespace are found whatever the namespace; the
    // others only in it.
    const com::vantor::pelk::tirsa::api::meta::QualifierDef def("EmbeddedInstance", T::TYPE_STRING, 0, nullptr, 0);
    const api::Qualifier shape(def, Value("TR_Shape", T::TYPE_STRING));
    EXPECT_EQ((Raised{0, none, false, false}),
              raised([&] { C::EmbeddedInstance::verifyQualifier(session, shape, embedded("TR_Draft"), "root/none", "id"); }));
    EXPECT_EQ((Raised{0, none, false, false}),
              raised([&] { C::EmbeddedInstance::verifyQualifier(session, shape, embedded("TR_Circle"), trtest::NS, "id"); }));
    EXPECT_EQ(inner(4, "Given embeddedInstance classname TR_Circle in id does not exist in namespace root/none"),
              raised([&] { C::EmbeddedInstance::verifyQualifier(session, shape, embedded("TR_Circle"), "root/none", "id"); }));
}

class Transaction : public IWexaTransaction {
public:
    Transaction(const char* query, const char* language)
        : info(new WexaTransactionInfo(WXNSmrPtr<WexaProviderAuthorization>(), "", "", -1, "", "", "", query,
                                       language))
    {
    }
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return info; }

private:
    WXNSmrPtr<WexaTransactionInfo> info;
};

TEST_F(Translator, PropertyListsAndClientQueriesBecomeConstraints)
{
    const auto listOf = [](std::vector<const char*> names, bool null) {
        WXNSmrPtr<WXNValSlist<WXNString> > list;
        if (!null) {
            list = new WXNValSlist<WXNString>;
            for (const char* n : names)
                list->append(n);
        }
        return list;
    };
    const auto rowsOf = [](const api::PropertySet& set) {
        std::vector<std::string> out;
        for (CI_AutoPtr_U<api::ConstPropertyIterator> it = set.getAll(); it->hasNext();) {
            const api::Property& p = it->next();
            out.push_back(p.getName() + "=" + describe(p.getValue()));
        }
        return out;
    };
    const std::string listName = api::InstanceConstraints::getPropertyList().getName();
    EXPECT_EQ(std::vector<std::string>{}, rowsOf(C::Property::n2f(listOf({}, true))));
    EXPECT_EQ(std::vector<std::string>{}, rowsOf(C::Property::n2f(listOf({}, false))));
    EXPECT_EQ(std::vector<std::string>{listName + "=193 {65 Size, 65 Name}"},
              rowsOf(C::Property::n2f(listOf({"Size", "Name"}, false))));

    const std::string queryName = api::InstanceConstraints::ClientQueryInfo::getConstraintDef().getName();
    const struct {
        const char* query;
        const char* language;
        std::vector<std::string> expected;
    } queries[] = {
        {"SELECT * FROM TR_Part", "DMTF:CQL",
         {queryName + "=193 {65 TIRSA Query Language and String, 65 DMTF:CQL, 65 SELECT * FROM TR_Part}"}},
        {"SELECT * FROM TR_Part", "", {}},
        {"", "DMTF:CQL", {}},
    };
    for (const auto& q : queries) {
        api::PropertySet set;
        C::Property::n2f(WXNSmrPtr<IWexaTransaction>(new Transaction(q.query, q.language)), set);
        EXPECT_EQ(q.expected, rowsOf(set)) << q.query << "|" << q.language;
    }
    api::PropertySet set;
    C::Property::n2f(WXNSmrPtr<IWexaTransaction>(), set);
    EXPECT_TRUE(set.empty());
}

// ---- parameters

// The first parameter of a method call holding the given PARAMVALUE, as
// the CIM-XML reader makes it.
WXNSmrPtr<IWexaActualParameter> parsed(const std::string& paramValue)
{
    std::istringstream in(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
        "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><METHODCALL NAME=\"Act\"><LOCALINSTANCEPATH>"
        "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"trtest\"/></LOCALNAMESPACEPATH>"
        "<INSTANCENAME CLASSNAME=\"TR_Thing\"><KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"string\">t1"
        "</KEYVALUE></KEYBINDING></INSTANCENAME></LOCALINSTANCEPATH>" +
        paramValue + "</METHODCALL></SIMPLEREQ></MESSAGE></CIM>");
    WXNCIMMessage message(in, false, false);
    WXNSmrPtr<WXNCIMMethodCall> call = message.getSimpleRequestList()->first()->getMethodCall();
    WXNSmrPtr<IWexaActualParameter> first;
    CopySmrPtr(first, call->getParameterList().first());
    return first;
}

TEST_F(Translator, OutputParametersToTheServer)
{
    const api::MethodDef& act = trtest::cls("TR_Thing").getMethod("Act");
    const api::InstanceRef target = trtest::make("TR_Thing", {{"Id", Value("t1", T::TYPE_STRING)}});
    const std::string targetPath = std::string("//") + HOST + "/root/trtest:tr_thing.Id=\"t1\"";
    Value emptyList(T::TYPE_UINT32_ARRAY);
    emptyList.getArray();
    Value refs(T::TYPE_REFERENCE_ARRAY);
    refs.getArray().emplace_back(target, T::TYPE_REFERENCE);
    refs.getArray().emplace_back(target, T::TYPE_REFERENCE);
    Value objs(T::TYPE_REFERENCE_ARRAY);
    objs.getArray().emplace_back(part("o1", 1), T::TYPE_REFERENCE);
    const std::string none = "nothing raised";
    const struct {
        const char* param;
        Value value;
        std::string expected;  // describe() of the value, or the failure
    } cases[] = {
        {"In1", Value(static_cast<uint32_t>(5), T::TYPE_UINT32), "uint32a 5"},
        {"In1", Value(T::TYPE_UINT32), "uint32a unassigned"},
        {"Req", Value(T::TYPE_UINT32), "Parameter Req is required but empty"},
        {"Req", Value(static_cast<uint32_t>(0), T::TYPE_UINT32), "uint32a 0"},
        {"ReqList", emptyList, "uint32a[] {}"},
        {"ReqList", Value(T::TYPE_UINT32_ARRAY), "Parameter ReqList is required but empty"},
        {"ReqRef", Value(api::InstanceRef(), T::TYPE_REFERENCE), "Parameter ReqRef is required but empty"},
        {"ReqRef", Value(target, T::TYPE_REFERENCE), "TR_Thingr " + targetPath},
        {"ReqObj", Value(part("o0", 0), T::TYPE_REFERENCE), "TR_Parto TR_Part{Name=stringa o0, Size=uint32a 0}"},
        {"ReqObj", Value(T::TYPE_REFERENCE), "Parameter ReqObj is required but empty"},
        {"Objs", objs, "objecto[] {TR_Parto TR_Part{Name=stringa o1, Size=uint32a 1}}"},
        {"Named", Value(target, T::TYPE_REFERENCE), "stringa " + targetPath},
        {"Named", Value(api::InstanceRef(), T::TYPE_REFERENCE), "stringa unassigned"},
        {"OutRefs", refs, "string[] {stringa " + targetPath + ", stringa " + targetPath + "}"},
        {"Target", Value(target, T::TYPE_REFERENCE), "TR_Thingr " + targetPath},
    };
    for (const auto& c : cases) {
        std::string got;
        const Raised r = raised([&] {
            const api::Parameter p(act.getParameter(c.param), c.value);
            const WXNSmrPtr<IWexaActualParameter> out = C::Parameter::f2n(p, session);
            got = text(out->getName()) + " " + describe(out->getValue());
        });
        if (r.family == 0)
            EXPECT_EQ(std::string(c.param) + " " + c.expected, got) << c.param;
        else
            EXPECT_EQ(inner(4, c.expected), r) << c.param;
    }
}

TEST_F(Translator, InputParametersFromTheServer)
{
    const api::MethodDef& act = trtest::cls("TR_Thing").getMethod("Act");
    const api::InstanceRef target = trtest::make("TR_Thing", {{"Id", Value("t1", T::TYPE_STRING)}});
    trtest::Session::get().put(part("p1", 1));
    const std::string embeddedOther =
        "&lt;INSTANCE CLASSNAME=\"TR_Other\"&gt;&lt;PROPERTY NAME=\"Id\" TYPE=\"string\"&gt;&lt;VALUE&gt;x"
        "&lt;/VALUE&gt;&lt;/PROPERTY&gt;&lt;/INSTANCE&gt;";
    const std::string embeddedPart =
        "&lt;INSTANCE CLASSNAME=\"TR_BigPart\"&gt;&lt;PROPERTY NAME=\"Name\" TYPE=\"string\"&gt;&lt;VALUE&gt;b"
        "&lt;/VALUE&gt;&lt;/PROPERTY&gt;&lt;/INSTANCE&gt;";
    const struct {
        const char* name;
        std::string xml;
        std::string expected;  // "<param> <describe>" or the failure's text
        int family;
    } cases[] = {
        {"untyped number", "<PARAMVALUE NAME=\"In1\"><VALUE>42</VALUE></PARAMVALUE>", "In1 14 42", 0},
        {"typed number", "<PARAMVALUE NAME=\"In1\" PARAMTYPE=\"uint32\"><VALUE>42</VALUE></PARAMVALUE>", "In1 14 42", 0},
        {"explicitly another type", "<PARAMVALUE NAME=\"Txt\" PARAMTYPE=\"uint32\"><VALUE>42</VALUE></PARAMVALUE>",
         "Parameter type mismatch for parameter Txt", 13},
        {"untyped name text for a reference",
         "<PARAMVALUE NAME=\"Target\"><VALUE>root/trtest:TR_Part.Name=\"p1\"</VALUE></PARAMVALUE>",
         "Target 75 " + partName("p1"), 0},
        {"name text without a namespace", "<PARAMVALUE NAME=\"Target\"><VALUE>TR_Part.Name=\"p1\"</VALUE></PARAMVALUE>",
         "Target 75 " + partName("p1"), 0},
        {"typed reference",
         "<PARAMVALUE NAME=\"Target\" PARAMTYPE=\"reference\"><VALUE.REFERENCE><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST>"
         "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"trtest\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
         "<INSTANCENAME CLASSNAME=\"TR_Part\"><KEYBINDING NAME=\"Name\"><KEYVALUE VALUETYPE=\"string\">p1</KEYVALUE>"
         "</KEYBINDING></INSTANCENAME></INSTANCEPATH></VALUE.REFERENCE></PARAMVALUE>",
         "Target 75 " + partName("p1"), 0},
        {"unknown instance", "<PARAMVALUE NAME=\"Target\"><VALUE>root/trtest:TR_Part.Name=\"p7\"</VALUE></PARAMVALUE>",
         partShown("p7"), 6},
        {"embedded instance of the modeled kind",
         "<PARAMVALUE NAME=\"Emb\" PARAMTYPE=\"string\" EmbeddedObject=\"instance\"><VALUE>" + embeddedPart +
             "</VALUE></PARAMVALUE>",
         "Emb 75 " + std::string(trtest::NS) + ":TR_BigPart%Name=b", 0},
        {"embedded instance of another kind",
         "<PARAMVALUE NAME=\"Emb\" PARAMTYPE=\"string\" EmbeddedObject=\"instance\"><VALUE>" + embeddedOther +
             "</VALUE></PARAMVALUE>",
         "Given embeddedInstance classname TR_Other in TR_ThingAct.Emb is not a TR_Part as defined from the qualifier", 4},
        {"no value", "<PARAMVALUE NAME=\"In1\"></PARAMVALUE>", "In1 14 unassigned", 0},
    };
    for (const auto& c : cases) {
        std::string got;
        const Raised r = raised([&] {
            const api::Parameter p = C::Parameter::n2f(parsed(c.xml), act, target);
            got = p.getName() + " " + describe(p.getValue());
        });
        if (c.family == 0)
            EXPECT_EQ(c.expected, got) << c.name << ": " << r;
        else
            EXPECT_EQ(c.family == 6 ? outer(6, c.expected) : inner(c.family, c.expected), r) << c.name;
    }
    // Not read from CIM-XML: no way to tell an untyped value.
    EXPECT_EQ(inner(1, "Expected the concrete type of IWexaActualParameter to be WXNCIMParamValue"), raised([&] {
                  C::Parameter::n2f(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("In1", stringv("42"))), act, target);
              }));
    EXPECT_EQ("In1 14 unassigned", [&] {
        const api::Parameter p =
            C::Parameter::n2f(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("In1", NValue())), act, target);
        return p.getName() + " " + describe(p.getValue());
    }());
}

// ---- nesting of embedded instances

TEST_F(Translator, OneInstanceNestsAtMostFiveDeep)
{
    // A chain of nodes whose Self embeds the next; the ids may differ only
    // in case, which makes them one instance for the bound.
    const auto chain = [](const std::vector<const char*>& ids) {
        api::InstanceRef next;
        for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
            std::vector<std::pair<std::string, Value> > values{{"Id", Value(*id, T::TYPE_STRING)}};
            if (next)
                values.emplace_back("Self", Value(next, T::TYPE_REFERENCE));
            next = trtest::make("TR_Node", values);
        }
        return next;
    };
    const std::string none = "nothing raised";
    const std::string limit = "EmbeddedInstance circularity limit reached. limit: 5 , instanceName: //" +
                              std::string(HOST) + "/root/trtest:tr_node.Id=\"NOde\"";
    const struct {
        const char* name;
        std::vector<const char*> ids;
        bool fails;
    } cases[] = {
        {"five of one instance", {"node", "Node", "nOde", "noDe", "nodE"}, false},
        {"six of one instance", {"node", "Node", "nOde", "noDe", "nodE", "NOde"}, true},
        {"six different instances", {"a", "b", "c", "d", "e", "f"}, false},
        {"five again after a failure", {"node", "Node", "nOde", "noDe", "nodE"}, false},
    };
    for (const auto& c : cases) {
        const Raised r = raised([&] { C::EmbeddedInstance::f2n(chain(c.ids)); });
        if (c.fails) {
            const std::string message = limit;
            EXPECT_EQ((Raised{1, message, false, true}), r) << c.name;
            EXPECT_EQ(std::vector<std::string>{"TirsaProvider|1|" + message}, CapturedLog::lines);
        } else {
            EXPECT_EQ((Raised{0, none, false, false}), r) << c.name;
        }
    }
    // Siblings holding one instance do not add up.
    const api::InstanceRef kid = trtest::make("TR_Node", {{"Id", Value("kid", T::TYPE_STRING)}});
    Value kids(T::TYPE_REFERENCE_ARRAY);
    for (int i = 0; i < 6; ++i)
        kids.getArray().emplace_back(kid, T::TYPE_REFERENCE);
    const api::InstanceRef parent =
        trtest::make("TR_Node", {{"Id", Value("parent", T::TYPE_STRING)}, {"Kids", kids}});
    EXPECT_EQ(6u, C::EmbeddedInstance::f2n(parent)->getPropertyByName("Kids")->getValue()->getArray()->entries());

    // An instance that embeds itself.
    const api::InstanceRef self = trtest::make("TR_Node", {{"Id", Value("self", T::TYPE_STRING)}});
    self->setProperty("Self", Value(self, T::TYPE_REFERENCE));
    const Raised r = raised([&] { C::Instance::f2n(self); });
    self->removeProperty("Self");
    EXPECT_EQ((Raised{1,
                      "EmbeddedInstance circularity "
                      "limit reached. limit: 5 , instanceName: //" + std::string(HOST) + "/root/trtest:tr_node.Id=\"self\"",
                      false, true}),
              r);
}

TEST_F(Translator, EmbeddedConversionNeedsAContainerContext)
{
    namespace internal = com::vantor::pelk::bexl::sys::internal;
    internal::ThreadState* state = internal::ThreadState::current();
    const com::vantor::pelk::bexl::mem::RcoRef<internal::CurrentContext> saved = state->contextRef;
    state->contextRef = nullptr;
    const Raised r = raised([] { C::EmbeddedInstance::f2n(part("c", 1)); });
    state->contextRef = saved;
    EXPECT_EQ(inner(1, "no container context for embedded-instance conversion"), r);
    EXPECT_EQ("TR_Part", text(C::EmbeddedInstance::f2n(part("c", 1))->getClassName()));
}

// ---- a client's CreateInstance, and sessions found through the registry

TEST_F(Translator, AClientsNewInstanceAsTheReaderGivesIt)
{
    std::ifstream file(std::string(TRANSLATOR_SEEDS) + "/create_thing.xml");
    ASSERT_TRUE(file.good());
    WXNCIMMessage message(file, false, false);
    WXNSmrPtr<WXNCIMMethodCall> call = message.getSimpleRequestList()->first()->getMethodCall();
    const NObject object = call->getParameterByName("NewInstance")->getValue()->getObject();
    ASSERT_FALSE(object.IsNull());
    const api::InstanceRef owner = trtest::make("TR_Thing", {{"Id", Value("o", T::TYPE_STRING)}});
    trtest::Session::get().put(owner);
    const api::InstanceRef made = C::Instance::n2f(object, session, WXNString(trtest::NS), false);
    std::vector<std::string> got;
    for (CI_AutoPtr_U<api::ConstPropertyIterator> it = made->getProperties(true); it->hasNext();) {
        const api::Property& p = it->next();
        got.push_back(p.getName() + "=" + describe(p.getValue()));
    }
    // The reader keeps no particular order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ((std::vector<std::string>{
                  "Any=75 root/trtest:TR_Circle%Kind=round", "Count=14 7", "Flags=208 {80 true, 80 false}", "Id=65 t1",
                  "Inner=75 root/trtest:TR_BigPart%Name=b", "Owner=75 root/trtest:TR_Thing%Id=o",
                  "Parts=203 {75 root/trtest:TR_Part%Name=p}", "Ratio=19 2.500000",
                  "Sizes=146 {18 1, 18 18446744073709551615}", "Small=5 -3", "When=74 20261220061500.000000+060"}),
              got);
    EXPECT_EQ(0u, trtest::Session::get().created());
}

TEST_F(Translator, ClassesAndInstancesOfAnotherSession)
{
    char dir[] = "/tmp/tirsa-translator-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(dir));
    const std::string S = "com.vantor.pelk.tirsa.api.Session.";
    com::vantor::pelk::bexl::io::Properties settings;
    settings.setProperty("*/" + S + "provider.items.resource", "TirsaOoppTestProvider");
    settings.setProperty("*/" + S + "provider.items.entry", "com.vantor.pelk.tirsa.oopptest.Session");
    settings.setProperty("*/" + S + "count", "2");
    settings.setProperty("*/" + S + "cachefile", std::string(dir) + "/items.cache");
    api::SessionRef items = api::Session::getSession("trx:items", settings);
    ASSERT_TRUE(items);
    const std::string item0 = "root/oopptest:TEST_OoppItem%Id=item0";

    EXPECT_EQ(items.get(), C::InstanceName::f2f(item0, session).get());
    // The registry does not know the test session.
    EXPECT_EQ(outer(6, partShown("x")), raised([&] { C::InstanceName::f2f(partName("x"), items); }));
    {
    const api::InstanceRef found = C::Instance::f2f(item0, session, api::PropertySet::EMPTY);
    EXPECT_EQ(item0, found->instanceName());
    EXPECT_EQ(items.get(), found->getSession().get());
    // A reference names the instance in its own session's namespace.
    EXPECT_EQ(std::string("TEST_OoppItemr //") + HOST + "/root/oopptest:test_ooppitem.Id=\"item0\"",
              describe(C::Value::f2n(Value(found, T::TYPE_REFERENCE), T::TYPE_UNKNOWN)));
    // An instance of a class this session does not know is built in the
    // session that does.
    WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList);
    props->append(C::Property::n2n("Id", stringv("new1"), true));
    props->append(C::Property::n2n("Pattern", stringv("p"), false));
    const api::InstanceRef made = C::Instance::n2f(NObject(new CWexaBaseObject("root/oopptest", "TEST_OoppItem", "", props)),
                                                   session, WXNString(), false);
    EXPECT_EQ("root/oopptest:TEST_OoppItem%Id=new1", made->instanceName());
    EXPECT_EQ(items.get(), made->getSession().get());
    EXPECT_EQ("65 p", describe(made->getProperty("Pattern").getValue()));
    EXPECT_EQ(outer(6, "TEST_OoppItem.Id=\"item9\""),
              raised([&] { C::Instance::f2f("root/oopptest:TEST_OoppItem%Id=item9", session, api::PropertySet::EMPTY); }));
    }
    items.clear();
    // Its own cached instances hold it: only a shut-down lets it go.
    api::Session::releaseSessions(true);
    std::remove((std::string(dir) + "/items.cache").c_str());
    ::rmdir(dir);
}

}  // namespace
