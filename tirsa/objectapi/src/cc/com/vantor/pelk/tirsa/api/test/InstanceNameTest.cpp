#include <gtest/gtest.h>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using api::InstanceName;
using api::Type;
using api::Value;
using tirsatest::expectFailure;
using tirsatest::FixtureSession;
namespace classes = tirsatest::classes;

class InstanceNameTest : public ::testing::Test {
protected:
    api::SessionRef session = FixtureSession::standard();

    api::InstanceRef disk(uint32_t id, const std::string& system)
    {
        return tirsatest::makeInstance(*session, classes::disk(),
                                       {{"Id", Value(id, Type::TYPE_UINT32)},
                                        {"System", Value(system, Type::TYPE_STRING)}});
    }
    api::InstanceRef link(const api::InstanceRef& target)
    {
        return tirsatest::makeInstance(*session, classes::link(),
                                       {{"Disk", Value(target, Type::TYPE_REFERENCE)}});
    }
    api::InstanceRef chain(const api::InstanceRef& target)
    {
        return tirsatest::makeInstance(*session, classes::chain(),
                                       {{"Link", Value(target, Type::TYPE_REFERENCE)}});
    }
    std::string encode(const api::InstanceRef& i) { return InstanceName::encode(i); }
};

tirsatest::Failure malformed(const std::string& name, uint32_t location)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, location,
            "Invalid instance name encoding in '" + name + "'."};
}

tirsatest::Failure keyFailure(api::ErrorFamily family, const std::string& text)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, family, 0, text};
}

// ---- encoding and decoding from instances

TEST_F(InstanceNameTest, EveryEscapedCharacterComesBackFromDecode)
{
    const struct {
        std::string value;
        std::string written;
    } cases[] = {
        {"%", R"(\%)"},      {"=", R"(\=)"},  {"\\", R"(\\)"},   {"\"", R"(\")"},
        {"\a", R"(\a)"},     {"\b", R"(\b)"}, {"\f", R"(\f)"},   {"\n", R"(\n)"},
        {"\r", R"(\r)"},     {"\t", R"(\t)"}, {"\v", R"(\v)"},   {"", ""},
        {"plain text", "plain text"},
        {"a%b=c\\d\"e\x07" "f", R"(a\%b\=c\\d\"e\af)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string name = encode(disk(7, c.value));
        EXPECT_EQ("ns:Disk%Id=7%System=" + c.written, name);
        api::PropertySet keys;
        EXPECT_EQ(&classes::disk(), &InstanceName::decode(keys, name, session));
        ASSERT_EQ(2u, keys.size());
        EXPECT_EQ(Value(7u, Type::TYPE_UINT32), keys.get("Id").getValue());
        EXPECT_EQ(Value(c.value, Type::TYPE_STRING), keys.get("System").getValue());
    }
}

TEST_F(InstanceNameTest, ReferenceKeysEscapeOnceMorePerLevel)
{
    const api::InstanceRef d = disk(7, "a%b");
    EXPECT_EQ(R"(ns:Disk%Id=7%System=a\%b)", encode(d));
    EXPECT_EQ(R"(ns:Link%Disk=ns:Disk\%Id\=7\%System\=a\\\%b)", encode(link(d)));
    const std::string two_levels =
        R"(ns:Chain%Link=ns:Link\%Disk\=ns:Disk\\\%Id\\\=7\\\%System\\\=a\\\\\\\%b)";
    EXPECT_EQ(two_levels, encode(chain(link(d))));

    // Decoding makes the referenced instances through their classes.
    api::PropertySet keys;
    EXPECT_EQ(&classes::chain(), &InstanceName::decode(keys, two_levels, session));
    ASSERT_EQ(1u, keys.size());
    const api::InstanceRef l = keys.get("Link").getValue().getReference();
    ASSERT_TRUE(l);
    EXPECT_EQ(&classes::link(), &l->getClass());
    const api::InstanceRef inner = l->getProperty("Disk").getValue().getReference();
    ASSERT_TRUE(inner);
    EXPECT_EQ(Value(7u, Type::TYPE_UINT32), inner->getProperty("Id").getValue());
    EXPECT_EQ(Value("a%b", Type::TYPE_STRING), inner->getProperty("System").getValue());
    EXPECT_EQ(two_levels, encode(chain(l)));
}

TEST_F(InstanceNameTest, KeysComeOutOrderedIgnoringCase)
{
    const api::InstanceRef o = tirsatest::makeInstance(
        *session, classes::order(),
        {{"beta", Value("1", Type::TYPE_STRING)},
         {"Alpha", Value("2", Type::TYPE_STRING)},
         {"alp", Value("3", Type::TYPE_STRING)},
         {"_x", Value("4", Type::TYPE_STRING)}});
    EXPECT_EQ("ns:Order%_x=4%alp=3%Alpha=2%beta=1", encode(o));
    EXPECT_EQ("ns:Order%_x=4%alp=3%Alpha=2%beta=1",
              InstanceName::encode("NS:ORDER",
                                   {{"BETA", "1"}, {"_X", "4"}, {"ALPHA", "2"}, {"ALP", "3"}},
                                   session));
}

TEST_F(InstanceNameTest, ClassPartWithPercentOrBackslashComesBack)
{
    // Readers unescape the class part; writers escape "%" and "\" in it.
    EXPECT_EQ("ns:Disk", InstanceName::getClassName(R"(n\s:Disk%Id=7)"));
    EXPECT_EQ("a%b\\c", InstanceName::getClassName(R"(a\%b\\c)"));
    EXPECT_EQ("a%b\\c", InstanceName::getClassName(R"(a\%b\\c%K=1)"));
    EXPECT_EQ("", InstanceName::getClassName("%K=1"));

    static const tirsatest::FixtureClass odd(
        "n%s:C\\d", nullptr, {{"Id", Type::TYPE_UINT32, true, false, nullptr}});
    const api::SessionRef own(new FixtureSession({&odd.def()}));
    const api::InstanceRef i =
        tirsatest::makeInstance(*own, odd.def(), {{"Id", Value(1u, Type::TYPE_UINT32)}});
    const std::string name = InstanceName::encode(i);
    EXPECT_EQ(R"(n\%s:C\\d%Id=1)", name);
    EXPECT_EQ("n%s:C\\d", InstanceName::getClassName(name));
    api::PropertySet keys;
    EXPECT_EQ(&odd.def(), &InstanceName::decode(keys, name, own));
    EXPECT_EQ(Value(1u, Type::TYPE_UINT32), keys.get("Id").getValue());
    EXPECT_TRUE(InstanceName::equal(name, R"(N\%S:c\\D%ID=1)", own));
}

TEST_F(InstanceNameTest, EncodeFromInstanceRefusesNilArrayAndMissingKeys)
{
    const api::InstanceRef nil = tirsatest::makeInstance(
        *session, classes::disk(),
        {{"Id", Value(7u, Type::TYPE_UINT32)}, {"System", Value(Type::TYPE_STRING)}});
    expectFailure([&] { encode(nil); },
                  keyFailure(api::ERROR_FAMILY_TYPE_MISMATCH, "Required key 'System' is nil."));

    Value tags(Type::TYPE_STRING_ARRAY);
    tags.getArray().push_back(Value("t", Type::TYPE_STRING));
    const api::InstanceRef arr = tirsatest::makeInstance(
        *session, classes::tagged(), {{"Id", Value("i", Type::TYPE_STRING)}, {"Tags", tags}});
    expectFailure([&] { encode(arr); },
                  keyFailure(api::ERROR_FAMILY_TYPE_MISMATCH,
                             "Required key 'Tags' is an array type."));

    const api::InstanceRef missing = tirsatest::makeInstance(
        *session, classes::disk(), {{"Id", Value(7u, Type::TYPE_UINT32)}});
    expectFailure([&] { encode(missing); },
                  {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE,
                   api::ERROR_FAMILY_NO_SUCH_PROPERTY, 0, "Property \"System\" not found."});
}

TEST_F(InstanceNameTest, EncodeWithExplicitKeyList)
{
    const api::InstanceRef d = disk(7, "s");
    EXPECT_EQ("ns:Disk%Id=7%System=s",
              InstanceName::encode(d, classes::disk().getKeyProperties()));
    auto* only = new api::meta::PropertyDefVectorIterator;
    only->getVector().push_back(&classes::disk().getProperty("System"));
    only->setBegin();
    EXPECT_EQ("ns:Disk%System=s",
              InstanceName::encode(d, CI_AutoPtr_U<api::ConstPropertyDefIterator>(only)));
    EXPECT_EQ("ns:Disk", InstanceName::encode(d, CI_AutoPtr_U<api::ConstPropertyDefIterator>(
                                                     new api::meta::PropertyDefVectorIterator)));
}

// ---- canonical encoding from key texts

TEST_F(InstanceNameTest, CanonicalEncodingParsesEveryKeyInItsType)
{
    const struct {
        std::string cls;
        InstanceName::KeyTexts pairs;
        std::string name;
    } cases[] = {
        {"ns:Disk", {{"Id", "0x1F"}, {"System", "s"}}, "ns:Disk%Id=31%System=s"},
        {"ns:Disk", {{"Id", "010"}, {"System", "s"}}, "ns:Disk%Id=8%System=s"},
        {"ns:Disk", {{"Id", "7"}, {"System", ""}}, "ns:Disk%Id=7%System="},
        {"ns:Disk", {{"id", "1"}, {"System", "a%b"}, {"ID", "2"}}, R"(ns:Disk%Id=2%System=a\%b)"},
        {"ns:Disk", {{"Label", "ignored"}, {"Id", "7"}, {"System", "s"}}, "ns:Disk%Id=7%System=s"},
        {"ns:BigDisk", {{"Id", "7"}, {"System", "s"}}, "ns:BigDisk%Id=7%System=s"},
        {"ns:Link",
         {{"Disk", R"(NS:DISK%System=a\%b%ID=010)"}},
         R"(ns:Link%Disk=ns:Disk\%Id\=8\%System\=a\\\%b)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.name, InstanceName::encode(c.cls, c.pairs, session));
    }
}

TEST_F(InstanceNameTest, CanonicalEncodingFailures)
{
    expectFailure([&] { InstanceName::encode("ns:Disk", {{"Id", ""}, {"System", "s"}}, session); },
                  keyFailure(api::ERROR_FAMILY_TYPE_MISMATCH, "Required key 'Id' is nil."));
    expectFailure([&] { InstanceName::encode("ns:Disk", {{"Id", "7"}}, session); },
                  keyFailure(api::ERROR_FAMILY_NOT_FOUND, "Required key 'System' not found."));
    expectFailure(
        [&] { InstanceName::encode("ns:Tagged", {{"Id", "i"}, {"Tags", "t"}}, session); },
        keyFailure(api::ERROR_FAMILY_TYPE_MISMATCH, "Required key 'Tags' is an array type."));
    expectFailure([&] { InstanceName::encode("ns:Nope", {}, session); },
                  {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE, api::ERROR_FAMILY_INVALID_CLASS,
                   0, "Class \"ns:Nope\" not found."});
    // The number parser's own failure passes unchanged.
    EXPECT_THROW(InstanceName::encode("ns:Disk", {{"Id", "x7"}, {"System", "s"}}, session),
                 std::invalid_argument);
}

// ---- decoding

TEST_F(InstanceNameTest, MalformedNamesNameTheirLocation)
{
    const struct {
        std::string name;
        std::string reported;
        uint32_t location;
    } cases[] = {
        {R"(ns:Disk\)", R"(ns:Disk\)", 264},
        {R"(ns:Disk%Id=7\)", R"(ns:Disk%Id=7\)", 500},
        {"ns:Disk%Id=7=8", "ns:Disk%Id=7=8", 550},
        {"ns:Disk%Id=7%System", "ns:Disk%Id=7%System", 517},
        {"ns:Disk%Id=7%System=s%", "ns:Disk%Id=7%System=s%", 517},
        {"ns:Disk%Id", "ns:Disk%Id", 517},
        // An embedded name is reported by itself.
        {R"(ns:Link%Disk=ns:Disk\\)", R"(ns:Disk\)", 264},
        {R"(ns:Link%Disk=ns:Disk\%Id\=7\=8)", "ns:Disk%Id=7=8", 550},
    };
    for (const auto& c : cases) {
        api::PropertySet keys;
        expectFailure([&] { InstanceName::decode(keys, c.name, session); },
                      malformed(c.reported, c.location), c.name);
    }
    expectFailure([&] { InstanceName::getClassName(R"(ns:Disk\)"); },
                  malformed(R"(ns:Disk\)", 264));
    expectFailure([&] { InstanceName::getClass(R"(ns:Disk\)", session); },
                  malformed(R"(ns:Disk\)", 264));
}

TEST_F(InstanceNameTest, NamesWithoutKeysDecodeToTheClassAlone)
{
    for (const char* name : {"ns:Disk", "ns:Disk%", "NS:disk"}) {
        SCOPED_TRACE(name);
        api::PropertySet keys;
        EXPECT_EQ(&classes::disk(), &InstanceName::decode(keys, name, session));
        EXPECT_EQ(0u, keys.size());
        EXPECT_EQ(&classes::disk(), &InstanceName::getClass(name, session));
    }
}

TEST_F(InstanceNameTest, DecodeReadsEscapesInheritedKeysAndReplacesRepeats)
{
    api::PropertySet keys;
    InstanceName::decode(keys, R"(ns:BigDisk%ID=0x10%system=\x\y%Id=9)", session);
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ(Value(9u, Type::TYPE_UINT32), keys.get("Id").getValue());
    EXPECT_EQ(Value("xy", Type::TYPE_STRING), keys.get("System").getValue());
}

TEST_F(InstanceNameTest, DecodeFailuresFromTheKeys)
{
    api::PropertySet keys;
    expectFailure([&] { InstanceName::decode(keys, "ns:Tagged%Tags=a", session); },
                  keyFailure(api::ERROR_FAMILY_INVALID_PARAMETER,
                             "Embedded key 'ns:Tagged::Tags' is an array type."));
    expectFailure([&] { InstanceName::decode(keys, "ns:Disk%Nope=1", session); },
                  keyFailure(api::ERROR_FAMILY_NOT_FOUND, "Property \"Nope\" not found."));
    EXPECT_THROW(InstanceName::decode(keys, "ns:Disk%Id=seven", session), std::invalid_argument);
    // An embedded name of a class the session lacks goes to the registry,
    // which knows no instance.
    expectFailure([&] { InstanceName::decode(keys, R"(ns:Link%Disk=other:Disk\%Id\=1)", session); },
                  keyFailure(api::ERROR_FAMILY_NOT_FOUND, "other:Disk%Id=1"));
}

// ---- equal

TEST_F(InstanceNameTest, EqualComparesKeyValuesAsText)
{
    const struct {
        std::string a;
        std::string b;
        bool equal;
    } cases[] = {
        {"ns:Disk%Id=7", "NS:DISK%ID=7", true},
        {"ns:Disk%Id=7", "ns:Disk%Id=07", false},
        {"ns:Disk%System=A", "ns:Disk%System=a", false},
        {"ns:Disk%System=a%Id=7", "ns:Disk%Id=7%System=a", true},
        {"ns:Disk%Id=7", "ns:Disk%Id=7%System=a", false},
        {"ns:Disk%Id=1%Id=7", "ns:Disk%Id=7", true},
        {"ns:Disk", "ns:Disk%", true},
        {"ns:Disk", "ns:Link", false},
        {R"(ns:Disk%System=a\%b)", R"(ns:Disk%System=a\%b)", true},
        {R"(ns:Disk%System=a\%b)", R"(ns:Disk%System=a\%B)", false},
        {R"(ns:Disk%System=\x)", "ns:Disk%System=x", true},
        // Only an escaped "%" in a value asks for the key's type.
        {R"(ns:Disk%Sys\%tem=a)", R"(ns:Disk%SYS\%TEM=a)", true},
        {R"(ns:Link%Disk=NS:DISK\%ID\=7)", R"(ns:Link%Disk=ns:Disk\%Id\=7)", true},
        {R"(ns:Link%Disk=ns:Disk\%Id\=7)", R"(ns:Link%Disk=ns:Disk\%Id\=8)", false},
        {R"(ns:Link%Disk=ns:Disk\%Id\=7\%System\=a)", R"(ns:Link%Disk=ns:Disk\%System\=a\%Id\=7)",
         true},
        {R"(ns:Chain%Link=ns:Link\%Disk\=ns:Disk\\\%Id\\\=7)",
         R"(ns:Chain%Link=NS:LINK\%DISK\=ns:disk\\\%ID\\\=7)", true},
        {R"(ns:Chain%Link=ns:Link\%Disk\=ns:Disk\\\%Id\\\=7)",
         R"(ns:Chain%Link=ns:Link\%Disk\=ns:Disk\\\%Id\\\=07)", false},
        // Malformed names are never equal, to anything.
        {"ns:Disk%Id=7=8", "ns:Disk%Id=7=8", false},
        {R"(ns:Disk\)", R"(ns:Disk\)", false},
        {"ns:Disk%Id", "ns:Disk%Id", false},
        {"ns:Disk%Id=7%", "ns:Disk%Id=7", false},
        {R"(ns:Disk%Id=7\)", "ns:Disk%Id=7", false},
        {R"(ns:Link%Disk=ns:Disk\%Id\=7\=8)", R"(ns:Link%Disk=ns:Disk\%Id\=7\=8)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        bool answer = !c.equal;
        EXPECT_NO_THROW(answer = InstanceName::equal(c.a, c.b, session));
        EXPECT_EQ(c.equal, answer);
        EXPECT_NO_THROW(answer = InstanceName::equal(c.b, c.a, session));
        EXPECT_EQ(c.equal, answer);
    }
}

TEST_F(InstanceNameTest, EqualOfEncodedNamesAfterRoundTrip)
{
    const api::InstanceRef l = link(disk(7, "a%b=\\\"\t"));
    const std::string name = encode(l);
    api::PropertySet keys;
    InstanceName::decode(keys, name, session);
    const api::InstanceRef again = link(keys.get("Disk").getValue().getReference());
    EXPECT_TRUE(InstanceName::equal(name, encode(again), session));
}

}  // namespace

// ---- names as a client reads them

TEST_F(InstanceNameTest, DisplayShowsTheClassAndItsKeysAsClientsWriteThem)
{
    const api::InstanceRef d = disk(7, "a%b");
    const api::InstanceRef quoted = disk(8, "say \"hi\" \\ bye");
    const std::string shownDisk = R"(Disk.Id="7",System="a%b")";
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {encode(d), shownDisk},
        {encode(quoted), R"(Disk.Id="8",System="say \"hi\" \\ bye")"},
        // A reference holds the referenced name with its namespace.
        {encode(link(d)), R"(Link.Disk="ns:Disk.Id=\"7\",System=\"a%b\"")"},
        {encode(chain(link(d))),
         R"(Chain.Link="ns:Link.Disk=\"ns:Disk.Id=\\\"7\\\",System=\\\"a%b\\\"\"")"},
        {"ns:Disk", "Disk"},
        {"Disk%Id=1", R"(Disk.Id="1")"},
        // Texts that are no names come back as they are.
        {"plain text", "plain text"},
        {"ns:Disk%Id", "ns:Disk%Id"},
        {"ns:Disk%Id=1%=2", "ns:Disk%Id=1%=2"},
        {"ns:Disk\\", "ns:Disk\\"},
        {"", ""},
    };
    const api::ConstSessionRef none;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, InstanceName::display(c.name, session));
        // Without the class a reference is known by its form.
        EXPECT_EQ(c.shown, InstanceName::display(c.name, none));
    }
    // A string key whose text reads as a name is one only where the class
    // does not say otherwise.
    const std::string looksLikeName = encode(disk(9, "ns:Disk%Id=1"));
    EXPECT_EQ(R"(Disk.Id="9",System="ns:Disk%Id=1")", InstanceName::display(looksLikeName, session));
    EXPECT_EQ(R"(Disk.Id="9",System="ns:Disk.Id=\"1\"")", InstanceName::display(looksLikeName, none));
}

TEST_F(InstanceNameTest, DisplayNamesShowsEveryNameInAText)
{
    const std::string d = encode(disk(7, "a b"));
    const std::string shown = R"(Disk.Id="7",System="a b")";
    const std::string e = encode(disk(8, "x"));
    const std::string shownE = R"(Disk.Id="8",System="x")";
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Not found: " + e, "Not found: " + shownE},
        {e, shownE},
        // Quoted names run to their closing mark, blanks and all.
        {"Object not found '" + d + "'.", "Object not found '" + shown + "'."},
        {"\"" + d + "\" is gone", "\"" + shown + "\" is gone"},
        {"from " + e + " to " + encode(link(disk(7, "a%b"))) + " now",
         "from " + shownE + " to " + R"(Link.Disk="ns:Disk.Id=\"7\",System=\"a%b\"")" + " now"},
        {"No space left in pool ns:Pool%InstanceID=P-+-1", R"(No space left in pool Pool.InstanceID="P-+-1")"},
        // Nothing that begins a name: a namespace, ":", a class, "%", a key
        // and "=".
        {"50% done", "50% done"},
        {"rate:%x=1", "rate:%x=1"},
        {"ns:Disk% =1", "ns:Disk% =1"},
        {"ns:Disk%Id", "ns:Disk%Id"},
        {"no names here", "no names here"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, InstanceName::displayNames(c.text, session)) << c.text;
}
