#include "com/vantor/pelk/tirsa/serial/Element.h"

#include <gtest/gtest.h>

#include <ios>
#include <sstream>
#include <limits>
#include <stdexcept>
#include <string>

#include "ValueCases.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "com/vantor/pelk/bexl/io/Encoding.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

using namespace com::vantor::pelk::tirsa;
using api::Type;
using api::Value;
using serial::Element;
using tirsatest::expectFailure;
using tirsatest::Failure;
using tirsatest::makeInstance;
namespace classes = tirsatest::classes;
using valuecases::arrayOf;

namespace {

const com::vantor::pelk::bexl::io::Base64 BASE64;

std::string u32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A string of the body: encoding tag 0, length, bytes.
std::string str(const std::string& s) { return std::string(2, '\0') + u32(uint32_t(s.size())) + s; }

std::string record(const std::string& name, uint8_t flags, uint8_t code, const std::string& value)
{
    return str(name) + char(flags) + char(code) + value;
}

// The body inside a marshalled string, unscrambled.
std::string bodyOf(const std::string& marshalled)
{
    EXPECT_EQ("VTRS", marshalled.substr(0, 4));
    std::string payload = BASE64.decode(marshalled.substr(4), 0);
    EXPECT_FALSE(payload.empty());
    EXPECT_EQ(2, payload[0]);
    std::string body = payload.substr(1);
    return serial::Encoding::encode(body);
}

std::string marshalledOf(std::string body)
{
    return "VTRS" + BASE64.encode(std::string(1, '\2') + serial::Encoding::encode(body), 0);
}

const Failure LOGIC_FAILED(const std::string& detail)
{
    return Failure{true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, detail};
}

const Failure LOGIC(api::ErrorFamily family, const std::string& detail)
{
    return Failure{true, 0, api::ERROR_CLASS_SOFTWARE, family, 0, detail};
}

class ElementTest : public ::testing::Test {
protected:
    ElementTest() : session(tirsatest::FixtureSession::standard()) {}

    api::InstanceRef disk(uint32_t id, const char* system)
    {
        return makeInstance(*session, classes::disk(), {{"Id", Value(id, Type::TYPE_UINT32)},
                                                        {"System", Value(system, Type::TYPE_STRING)}});
    }

    api::SessionRef session;
};

}  // namespace

TEST_F(ElementTest, KeyOnlyBodyByteForByte)
{
    const api::InstanceRef d = makeInstance(
        *session, classes::disk(),
        {{"Id", Value(uint32_t(1), Type::TYPE_UINT32)},
         {"System", Value("a", Type::TYPE_STRING)},
         {"Label", Value("not captured", Type::TYPE_STRING)}});
    const Element element(*d, false);
    const std::string expected = std::string(1, '\0') + str("ns:Disk") + str("") + u32(2) +
                                 record("Id", 0x03, 14, u32(1)) +
                                 record("System", 0x03, 65, str("a"));
    const std::string& text = element.marshal();
    EXPECT_EQ(expected, bodyOf(text));
    EXPECT_EQ(&text, &element.marshal());
    EXPECT_EQ(std::string::npos, text.find_first_of("\r\n"));
    EXPECT_EQ("ns:Disk", element.classname());
    EXPECT_EQ("", element.version());
    EXPECT_FALSE(element.association());
    EXPECT_FALSE(element.indication());
}

TEST_F(ElementTest, FullBodyByteForByte)
{
    const api::InstanceRef d = makeInstance(
        *session, classes::disk(),
        {{"Id", Value(uint32_t(7), Type::TYPE_UINT32)},
         {"System", Value("", Type::TYPE_STRING)},
         {"Size", Value(Type::TYPE_UINT64)},
         {"Label", Value("L", Type::TYPE_STRING)}});
    const std::string expected = std::string(1, '\x02') + str("ns:Disk") + str("") + u32(4) +
                                 record("Id", 0x03, 14, u32(7)) +
                                 record("Label", 0x01, 65, str("L")) +
                                 record("Size", 0x00, 18, "") +
                                 record("System", 0x03, 65, std::string(6, '\0'));
    EXPECT_EQ(expected, bodyOf(Element(*d, true).marshal()));
    // Marshalling the same element twice gives one string.
    const Element element(*d, true);
    EXPECT_EQ(element.marshal(), Element(*d, true).marshal());
}

TEST_F(ElementTest, ValueLayouts)
{
    struct Case {
        const char* name;
        Value value;
        uint8_t code;
        std::string bytes;
    };
    const std::string zero6(6, '\0');
    const Case cases[] = {
        {"Real64", Value(1.0, Type::TYPE_REAL64), 19, std::string("\0\0\0\0\0\0\xF0\x3F", 8)},
        {"Real32", Value(1.0f, Type::TYPE_REAL32), 15, std::string("\0\0\x80\x3F", 4)},
        {"Uint32", Value(uint32_t(1), Type::TYPE_UINT32), 14, u32(1)},
        {"Sint8", Value(int8_t(-2), Type::TYPE_SINT8), 5, "\xFE"},
        {"Uint8", Value(uint8_t(200), Type::TYPE_UINT8), 6, "\xC8"},
        {"Sint16", Value(int16_t(-2), Type::TYPE_SINT16), 9, "\xFF\xFE"},
        {"Uint16", Value(uint16_t(0x1234), Type::TYPE_UINT16), 10, "\x12\x34"},
        {"Sint32", Value(int32_t(-2), Type::TYPE_SINT32), 13, "\xFF\xFF\xFF\xFE"},
        {"Sint64", Value(-2LL, Type::TYPE_SINT64), 17, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE"},
        {"Uint64", Value(0x0102030405060708ULL, Type::TYPE_UINT64), 18,
         "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {"Char16", Value(api::char16(0x20AC), Type::TYPE_CHAR16), 72, "\x20\xAC"},
        {"Boolean", Value(true, Type::TYPE_BOOLEAN), 80, "\x01"},
        {"String", Value("", Type::TYPE_STRING), 65, zero6},
        {"DateTime", Value(api::DateTime("20240131120000.000000+060"), Type::TYPE_DATETIME), 74,
         str("20240131110000.000000+000")},
        // Before 1970 too: the time itself, never the zero form.
        {"DateTime", Value(api::DateTime(int64_t(-1000000), false), Type::TYPE_DATETIME), 74,
         str("19691231235959.000000+000")},
        {"Uint32Array", Value(uint32_t(5), Type::TYPE_UINT32_ARRAY), 142,
         u32(1) + "\x0E" + u32(5)},
        {"StringArray", Value("x", Type::TYPE_STRING_ARRAY), 193, u32(1) + "\x41" + str("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const api::InstanceRef every =
            makeInstance(*session, classes::every(),
                         {{"Id", Value("e", Type::TYPE_STRING)}, {c.name, c.value}});
        const std::string body = bodyOf(Element(*every, true).marshal());
        const uint8_t flags = Type::isArray(static_cast<Type::TypeE>(c.code)) ? 0x09 : 0x01;
        EXPECT_NE(std::string::npos, body.find(record(c.name, flags, c.code, c.bytes)));
    }
}

TEST_F(ElementTest, ScrambleIsItsOwnInverseAndRestartsPerBody)
{
    std::string zeros(25, '\0');
    const std::string scrambled = serial::Encoding::encode(zeros);
    EXPECT_EQ(scrambled.substr(0, 5), scrambled.substr(20, 5));
    EXPECT_NE(std::string(25, '\0'), scrambled);
    std::string back = scrambled;
    EXPECT_EQ(std::string(25, '\0'), serial::Encoding::encode(back));
    // Two bodies that begin alike begin alike once scrambled.
    const std::string a = BASE64.decode(Element(*disk(1, "a"), false).marshal().substr(4), 0);
    const std::string b = BASE64.decode(Element(*disk(2, "b"), false).marshal().substr(4), 0);
    EXPECT_EQ(a.substr(0, 20), b.substr(0, 20));
}

TEST_F(ElementTest, ReadFailures)
{
    struct Case {
        std::string text;
        Failure failure;
    };
    const std::string head = std::string(1, '\0') + str("ns:Disk") + str("");
    const Case cases[] = {
        {"XTRS" + Element(*disk(1, "a"), false).marshal().substr(4),
         LOGIC(api::ERROR_FAMILY_INVALID_PARAMETER, "Illegal object encoding format")},
        {"VTRS" + BASE64.encode(std::string("\x01\x00", 2), 0),
         LOGIC(api::ERROR_FAMILY_INVALID_PARAMETER, "Unrecognized object encoding version")},
        {"VTRS", LOGIC(api::ERROR_FAMILY_INVALID_PARAMETER, "Unrecognized object encoding version")},
        {marshalledOf(std::string(1, '\0') + std::string("\0\1", 2) + u32(0)),
         LOGIC(api::ERROR_FAMILY_INVALID_PARAMETER, "Invalid string encoding")},
        {marshalledOf(head + u32(1) + record("Id", 0x01, 3, "")),
         LOGIC(api::ERROR_FAMILY_TYPE_MISMATCH, "Unrecognized data encoding type")},
        {marshalledOf(head + u32(1) + record("Id", 0x01, 0, "")),
         LOGIC(api::ERROR_FAMILY_TYPE_MISMATCH, "Unrecognized data encoding type")},
        {marshalledOf(head + u32(1) + record("Id", 0x01, 81, "")),
         LOGIC(api::ERROR_FAMILY_TYPE_MISMATCH, "Unrecognized data encoding type")},
        {marshalledOf(head + u32(1) + record("Id", 0x09, 131, u32(0))),
         LOGIC_FAILED("Unrecognized Encoding data type")},
        {marshalledOf(head + u32(1) + record("Id", 0x09, 128, u32(0))),
         LOGIC_FAILED("Unrecognized Encoding data type")},
        {marshalledOf(head + u32(1) + record("Id", 0x09, 142, u32(1) + "\x03")),
         LOGIC(api::ERROR_FAMILY_TYPE_MISMATCH, "Unrecognized data encoding type")},
        // Type byte and array kind disagree, both ways round.
        {marshalledOf(head + u32(1) + record("Id", 0x01, 142, u32(0))),
         LOGIC(api::ERROR_FAMILY_TYPE_MISMATCH, "Unrecognized data encoding type")},
        {marshalledOf(head + u32(1) + record("Id", 0x11, 14, u32(0))),
         LOGIC(api::ERROR_FAMILY_TYPE_MISMATCH, "Unrecognized data encoding type")},
        {marshalledOf(head + u32(1) + record("When", 0x01, 74, str("2024"))),
         LOGIC(api::ERROR_FAMILY_INVALID_PARAMETER, "Malformed DateTime Format: incorrect length")},
    };
    for (const Case& c : cases)
        expectFailure([&] { Element e(c.text); }, c.failure, c.text);

    // Malformed Base64 and bodies that end early are the standard failures.
    EXPECT_THROW(Element("VTRS!!!!"), std::invalid_argument);
    try {
        Element e("VTRS*");
        FAIL() << "read";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Illegal Base64 format", e.what());
    }
    EXPECT_THROW(Element("VTR"), std::ios_base::failure);
    EXPECT_THROW(Element(marshalledOf(head)), std::ios_base::failure);
    EXPECT_THROW(Element(marshalledOf(head + u32(1) + record("Id", 0x03, 14, "\0\0"))),
                 std::ios_base::failure);
    // Base64 with white space in it reads.
    std::string spaced = Element(*disk(3, "c"), false).marshal();
    spaced.insert(8, " \n\t");
    EXPECT_EQ("ns:Disk", Element(spaced).classname());
}

TEST_F(ElementTest, HostileLengthsFailBeforeAllocating)
{
    const std::string head = std::string(1, '\0') + str("ns:Disk") + str("");
    const std::string cases[] = {
        std::string(1, '\0') + std::string(2, '\0') + u32(0xFFFFFFFF),
        head + u32(0xFFFFFFFF),
        head + u32(1) + record("Id", 0x09, 142, u32(0xFFFFFFFF)),
        head + u32(1) + record("Id", 0x09, 193, u32(1) + "\x41" + std::string(2, '\0') +
                                                    u32(0x7FFFFFFF)),
    };
    for (const std::string& body : cases)
        EXPECT_THROW(Element e(marshalledOf(body)), std::ios_base::failure);
}

TEST_F(ElementTest, EmbeddedBodiesNestAtMost32Deep)
{
    // A chain of references, each record holding the next body.
    auto nested = [](int depth) {
        std::string body = std::string(1, '\0') + str("ns:Disk") + str("") + u32(0);
        for (int i = 0; i < depth; ++i)
            body = std::string(1, '\0') + str("ns:Chain") + str("") + u32(1) +
                   record("Link", 0x01, 75, body);
        return marshalledOf(body);
    };
    EXPECT_EQ("ns:Chain", Element(nested(32)).classname());
    expectFailure([&] { Element e(nested(33)); },
                  LOGIC(api::ERROR_FAMILY_INVALID_PARAMETER, "Illegal object encoding format"));
    expectFailure([&] { Element e(nested(200)); },
                  LOGIC(api::ERROR_FAMILY_INVALID_PARAMETER, "Illegal object encoding format"));
}

TEST_F(ElementTest, UninitialisedElements)
{
    const Element empty;
    const Failure f = LOGIC_FAILED(
        "NS_PELK_TIRSA_API::Instance does not contain an object representation");
    expectFailure([&] { empty.classname(); }, f);
    expectFailure([&] { empty.version(); }, f);
    expectFailure([&] { empty.association(); }, f);
    expectFailure([&] { empty.indication(); }, f);
    expectFailure([&] { empty.marshal(); }, f);
    expectFailure([&] { empty.reconstitute(*session, true); }, f);
    Element cleared(*disk(1, "a"), true);
    cleared.clear();
    expectFailure([&] { cleared.marshal(); }, f);
    // A failed read leaves the element uninitialised.
    Element failed(*disk(1, "a"), true);
    EXPECT_THROW(failed.assign(std::string("VTRS*")), std::invalid_argument);
    expectFailure([&] { failed.classname(); }, f);
}

TEST_F(ElementTest, WritingUnwritableTypes)
{
    const api::InstanceRef bad = makeInstance(
        *session, classes::every(),
        {{"Id", Value("e", Type::TYPE_STRING)}, {"Sint8", Value(Type::TYPE_ARRAY)}});
    expectFailure([&] { Element(*bad, true).marshal(); }, LOGIC_FAILED("Unrecognized CIM data type"));
}


class ElementRoundTripTest : public ElementTest {
protected:
    ElementRoundTripTest()
    {
        diskA = disk(1, "sys");
        diskB = disk(2, "sys\\%=\"");
        linkA = makeInstance(*session, classes::link(),
                             {{"Disk", Value(diskA, Type::TYPE_REFERENCE)},
                              {"Weight", Value(uint32_t(9), Type::TYPE_UINT32)}});
        linkB = makeInstance(*session, classes::link(), {{"Disk", Value(diskB, Type::TYPE_REFERENCE)}});
        const api::DateTime when("20240131120000.123456-060");
        values = {
            {"Id", Value("every-1", Type::TYPE_STRING)},
            {"Boolean", Value(true, Type::TYPE_BOOLEAN)},
            {"Sint8", Value(int8_t(-128), Type::TYPE_SINT8)},
            {"Uint8", Value(uint8_t(255), Type::TYPE_UINT8)},
            {"Sint16", Value(int16_t(-32768), Type::TYPE_SINT16)},
            {"Uint16", Value(uint16_t(65535), Type::TYPE_UINT16)},
            {"Sint32", Value(int32_t(-2147483647 - 1), Type::TYPE_SINT32)},
            {"Uint32", Value(uint32_t(4294967295u), Type::TYPE_UINT32)},
            {"Sint64", Value(-9223372036854775807LL - 1, Type::TYPE_SINT64)},
            {"Uint64", Value(18446744073709551615ULL, Type::TYPE_UINT64)},
            {"Real32", Value(-1.5e-30f, Type::TYPE_REAL32)},
            {"Real64", Value(6.02214076e23, Type::TYPE_REAL64)},
            {"Char16", Value(api::char16(0xFFFF), Type::TYPE_CHAR16)},
            {"String", Value(std::string("with\0zero and \xC3\xA9", 16), Type::TYPE_STRING)},
            {"DateTime", Value(when, Type::TYPE_DATETIME)},
            {"Reference", Value(linkA, Type::TYPE_REFERENCE)},
            {"BooleanArray", arrayOf(Type::TYPE_BOOLEAN_ARRAY,
                                     {Value(false, Type::TYPE_BOOLEAN), Value(Type::TYPE_BOOLEAN)})},
            {"Sint8Array", arrayOf(Type::TYPE_SINT8_ARRAY, {Value(int8_t(-1), Type::TYPE_SINT8)})},
            {"Uint8Array", arrayOf(Type::TYPE_UINT8_ARRAY, {})},
            {"Sint16Array", arrayOf(Type::TYPE_SINT16_ARRAY,
                                    {Value(Type::TYPE_SINT16), Value(int16_t(3), Type::TYPE_SINT16)})},
            {"Uint16Array", arrayOf(Type::TYPE_UINT16_ARRAY, {Value(uint16_t(2), Type::TYPE_UINT16),
                                                              Value(uint16_t(32768), Type::TYPE_UINT16)})},
            {"Sint32Array", arrayOf(Type::TYPE_SINT32_ARRAY, {Value(int32_t(-5), Type::TYPE_SINT32)})},
            {"Uint32Array", arrayOf(Type::TYPE_UINT32_ARRAY, {Value(uint32_t(5), Type::TYPE_UINT32)})},
            {"Sint64Array", arrayOf(Type::TYPE_SINT64_ARRAY, {Value(-7LL, Type::TYPE_SINT64)})},
            {"Uint64Array", arrayOf(Type::TYPE_UINT64_ARRAY, {Value(7ULL, Type::TYPE_UINT64)})},
            {"Real32Array", arrayOf(Type::TYPE_REAL32_ARRAY, {Value(0.25f, Type::TYPE_REAL32)})},
            {"Real64Array", arrayOf(Type::TYPE_REAL64_ARRAY, {Value(-0.125, Type::TYPE_REAL64)})},
            {"Char16Array", arrayOf(Type::TYPE_CHAR16_ARRAY, {Value(api::char16('x'), Type::TYPE_CHAR16)})},
            {"StringArray", arrayOf(Type::TYPE_STRING_ARRAY,
                                    {Value("a,b", Type::TYPE_STRING), Value(Type::TYPE_STRING),
                                     Value("", Type::TYPE_STRING)})},
            {"DateTimeArray", arrayOf(Type::TYPE_DATETIME_ARRAY,
                                      {Value(api::DateTime(int64_t(5), true), Type::TYPE_DATETIME),
                                       Value(api::DateTime(int64_t(-1), false), Type::TYPE_DATETIME),
                                       Value(api::DateTime(int64_t(-62135596800000000LL), false),
                                             Type::TYPE_DATETIME)})},
            {"ReferenceArray", arrayOf(Type::TYPE_REFERENCE_ARRAY,
                                       {Value(linkA, Type::TYPE_REFERENCE), Value(Type::TYPE_REFERENCE),
                                        Value(linkB, Type::TYPE_REFERENCE)})},
        };
        every = makeInstance(*session, classes::every(), values);
    }

    const api::Instance& made(const api::InstanceRef& ref)
    {
        EXPECT_TRUE(ref);
        return *ref;
    }

    api::InstanceRef diskA, diskB, linkA, linkB, every;
    std::vector<std::pair<std::string, Value>> values;
};

TEST_F(ElementRoundTripTest, FullInstanceComesBackWhole)
{
    const std::string text = Element(*every, true).marshal();
    const Element read(text);
    EXPECT_EQ("ns:Every", read.classname());
    // Written again, a read element marks each reference as read from a
    // body (flag 0x04, nested ones too) and is otherwise the same; that
    // string reads back to itself.
    std::string rewritten = bodyOf(read.marshal());
    for (const auto& mark : {std::make_pair(std::string("\x05\x4B"), std::string("\x01\x4B")),
                             std::make_pair(std::string("\x07\x4B"), std::string("\x03\x4B")),
                             std::make_pair(std::string("\x0D\xCB"), std::string("\x09\xCB"))}) {
        for (size_t at = rewritten.find(mark.first); at != std::string::npos;
             at = rewritten.find(mark.first, at + 2))
            rewritten.replace(at, 2, mark.second);
    }
    EXPECT_EQ(bodyOf(text), rewritten);
    EXPECT_EQ(read.marshal(), Element(read.marshal()).marshal());
    const api::InstanceRef back = read.reconstitute(*session, true);
    EXPECT_EQ(back.get(), read.reconstitute(*session, true).get());
    const auto& fixture = dynamic_cast<const tirsatest::FixtureInstance&>(made(back));
    EXPECT_EQ(values.size() - 1, fixture.privilegedWrites().size());
    for (const auto& v : values) {
        SCOPED_TRACE(v.first);
        ASSERT_TRUE(back->hasProperty(v.first));
        EXPECT_EQ(v.second, back->getProperty(v.first).getValue());
    }
    EXPECT_EQ(values[14].second.getDateTime().getTime(),
              back->getProperty("DateTime").getValue().getDateTime().getTime());
    // The null elements stay where they were.
    const api::FoundProperty stringsFound = back->getProperty("StringArray");
    const Value& strings = stringsFound.getValue();
    EXPECT_TRUE(strings.getArray()[1].isNull());
    const api::FoundProperty refsFound = back->getProperty("ReferenceArray");
    const Value& refs = refsFound.getValue();
    ASSERT_EQ(3u, refs.getArray().size());
    EXPECT_TRUE(refs.getArray()[1].isNull());
    // Nested references: the link's key refers to a disk with both keys.
    const api::InstanceRef link = back->getProperty("Reference").getValue().getReference();
    const api::InstanceRef inner = link->getProperty("Disk").getValue().getReference();
    EXPECT_EQ("sys", inner->getProperty("System").getValue().getString());
    EXPECT_TRUE(*inner == *diskA);
    // Without the full-reference flag a reference carries the keys only.
    EXPECT_FALSE(link->hasProperty("Weight"));
    EXPECT_EQ(text, every->marshal(true));
}

TEST_F(ElementRoundTripTest, FullReferencesCarryEveryProperty)
{
    Element element(*every, true);
    element.setFullRef(true);
    Element read(element.marshal());
    read.setFullRef(true);
    const api::InstanceRef back = read.reconstitute(*session, true);
    const api::InstanceRef link = back->getProperty("Reference").getValue().getReference();
    ASSERT_TRUE(link->hasProperty("Weight"));
    EXPECT_EQ(9u, link->getProperty("Weight").getValue().getUint32());
    EXPECT_NE(element.marshal(), Element(*every, true).marshal());
}

TEST_F(ElementRoundTripTest, KeyOnly)
{
    const Element element(*every, false);
    const std::string body = bodyOf(element.marshal());
    EXPECT_EQ(0, body[0]);
    const Element read(element.marshal());
    const api::InstanceRef keyed = read.reconstitute(*session, true);
    const auto& fixture = dynamic_cast<const tirsatest::FixtureInstance&>(made(keyed));
    EXPECT_TRUE(fixture.privilegedWrites().empty());
    EXPECT_EQ("every-1", keyed->getProperty("Id").getValue().getString());
    EXPECT_FALSE(keyed->hasProperty("Boolean"));

    // A full element made key-only first gets its other properties later.
    const Element full(Element(*every, true).marshal());
    const api::InstanceRef first = full.reconstitute(*session, false);
    EXPECT_FALSE(first->hasProperty("Uint8"));
    const api::InstanceRef second = full.reconstitute(*session, true);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(values[3].second, second->getProperty("Uint8").getValue());

    // A reference key nested two levels comes back through its bodies.
    const api::InstanceRef chain =
        makeInstance(*session, classes::chain(), {{"Link", Value(linkA, Type::TYPE_REFERENCE)}});
    const api::InstanceRef chainBack = Element(Element(*chain, false).marshal()).reconstitute(*session, false);
    EXPECT_TRUE(*chainBack == *chain);
    EXPECT_EQ(chain->instanceName(), chainBack->instanceName());
    EXPECT_FALSE(chainBack->getProperty("Link").getValue().getReference()->hasProperty("Weight"));
    // With the full-reference flag the referenced key instance comes whole.
    Element fullRef(*chain, false);
    fullRef.setFullRef(true);
    Element readFull(fullRef.marshal());
    readFull.setFullRef(true);
    const api::InstanceRef link =
        readFull.reconstitute(*session, false)->getProperty("Link").getValue().getReference();
    ASSERT_TRUE(link->hasProperty("Weight"));
    EXPECT_EQ(9u, link->getProperty("Weight").getValue().getUint32());
}

TEST_F(ElementRoundTripTest, CopiesAndNullReferences)
{
    Element element(*every, true);
    element.reconstitute(*session, true);
    const Element copy(element);
    EXPECT_EQ(element.marshal(), copy.marshal());
    // The copy makes an instance of its own.
    EXPECT_NE(element.reconstitute(*session, true).get(), copy.reconstitute(*session, true).get());
    Element assigned;
    assigned = copy;
    EXPECT_EQ(element.marshal(), assigned.marshal());
    assigned = *diskA;
    EXPECT_EQ(Element(*diskA, true).marshal(), assigned.marshal());
    assigned = element.marshal();
    EXPECT_EQ("ns:Every", assigned.classname());

    // A reference to nothing is written without a value.
    const api::InstanceRef lonely = makeInstance(
        *session, classes::every(),
        {{"Id", Value("x", Type::TYPE_STRING)}, {"Reference", Value(api::InstanceRef(), Type::TYPE_REFERENCE)}});
    const std::string body = bodyOf(Element(*lonely, true).marshal());
    const std::string last = record("Reference", 0x00, 75, "");
    EXPECT_EQ(last, body.substr(body.size() - last.size()));
    const api::InstanceRef back = Element(Element(*lonely, true).marshal()).reconstitute(*session, true);
    EXPECT_TRUE(back->getProperty("Reference").getValue().isNull());
}

namespace {

namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace blog = com::vantor::pelk::bexl::log;

const uint32_t ANY = meta::QualifierDef::SCOPE_ANY;

// A class carrying the qualifiers the format reads: Version, Association,
// Indication on the class and ArrayType on its array properties.
struct QualifiedClass {
    QualifiedClass(const char* name, const Value& indication)
        : arrayType("ArrayType", Type::TYPE_STRING, ANY, nullptr, 0),
          versionDef("Version", Type::TYPE_STRING, ANY, nullptr, 0),
          associationDef("Association", Type::TYPE_BOOLEAN, ANY, nullptr, 0),
          indicationDef("Indication", Type::TYPE_BOOLEAN, ANY, nullptr, 0),
          indicationQ(indicationDef, indication, nullptr),
          associationQ(associationDef, Value(true, Type::TYPE_BOOLEAN), &indicationQ),
          versionQ(versionDef, Value("2.1", Type::TYPE_STRING), &associationQ),
          keyQ(api::getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN), nullptr),
          weirdQ(arrayType, Value("Weird", Type::TYPE_STRING), nullptr),
          orderedQ(arrayType, Value("Ordered", Type::TYPE_STRING), nullptr),
          indexedQ(arrayType, Value("Indexed", Type::TYPE_STRING), nullptr),
          odd("Odd", Type::TYPE_STRING_ARRAY, &weirdQ, nullptr, nullptr, Value(Type::TYPE_STRING_ARRAY)),
          ordered("Ordered", Type::TYPE_STRING_ARRAY, &orderedQ, &odd, nullptr,
                  Value(Type::TYPE_STRING_ARRAY)),
          indexed("Indexed", Type::TYPE_UINT8_ARRAY, &indexedQ, &ordered, nullptr,
                  Value(Type::TYPE_UINT8_ARRAY)),
          bagged("Bagged", Type::TYPE_STRING_ARRAY, nullptr, &indexed, nullptr,
                 Value(Type::TYPE_STRING_ARRAY)),
          id("Id", Type::TYPE_STRING, &keyQ, &bagged, nullptr, Value(Type::TYPE_STRING)),
          cls(nullptr, name, &versionQ, &id, nullptr, nullptr, nullptr,
              &tirsatest::FixtureInstance::make, nullptr, 0)
    {
    }

    meta::QualifierDef arrayType, versionDef, associationDef, indicationDef;
    meta::Qualifier indicationQ, associationQ, versionQ, keyQ, weirdQ, orderedQ, indexedQ;
    meta::PropertyDef odd, ordered, indexed, bagged, id;
    meta::ClassDef cls;
};

}  // namespace

TEST(ElementQualifierTest, ClassAndArrayTypeQualifiers)
{
    static QualifiedClass qualified("ns:Qualified", Value(false, Type::TYPE_BOOLEAN));
    const api::SessionRef session(
        new tirsatest::FixtureSession(std::vector<const api::ClassDef*>{&qualified.cls}));
    const api::InstanceRef instance = makeInstance(
        *session, qualified.cls,
        {{"Id", Value("q", Type::TYPE_STRING)},
         {"Bagged", Value("b", Type::TYPE_STRING_ARRAY)},
         {"Indexed", Value(uint8_t(1), Type::TYPE_UINT8_ARRAY)},
         {"Ordered", Value("o", Type::TYPE_STRING_ARRAY)},
         {"Odd", Value("w", Type::TYPE_STRING_ARRAY)}});

    blog::Log& logger = blog::GET_BEXL_LOG_LOGGER_VAR();
    std::ios* previous = logger.getStream();
    const unsigned int mask = logger.getOutputMask();
    std::stringstream lines;
    logger.setStream(lines);
    logger.setOutputMask(blog::Mask_MODULENAME | blog::Mask_SEVERITY);
    const Element element(*instance, true);
    logger.setOutputMask(mask);
    if (previous != nullptr)
        logger.setStream(*previous);
    // Only the unknown kind is logged; a property without the qualifier is
    // a bag silently.
    const std::string text = lines.str();
    const size_t warning = text.find("com.vantor.pelk.tirsa.serial WARNING : Unrecognized Array "
                                     "type \"Weird\", defaulting to \"Bag\"\n");
    EXPECT_NE(std::string::npos, warning) << text;
    EXPECT_EQ(std::string::npos, text.find("Unrecognized Array type", text.find('\n', warning)))
        << text;

    const std::string expected = std::string(1, '\x22') + str("ns:Qualified") + str("2.1") +
                                 u32(5) +
                                 record("Bagged", 0x09, 193, u32(1) + "\x41" + str("b")) +
                                 record("Id", 0x03, 65, str("q")) +
                                 record("Indexed", 0x21, 134, u32(1) + "\x06\x01") +
                                 record("Odd", 0x09, 193, u32(1) + "\x41" + str("w")) +
                                 record("Ordered", 0x11, 193, u32(1) + "\x41" + str("o"));
    EXPECT_EQ(expected, bodyOf(element.marshal()));
    EXPECT_EQ("2.1", element.version());
    EXPECT_TRUE(element.association());
    EXPECT_FALSE(element.indication());

    const Element keys(*instance, false);
    EXPECT_EQ(0x20, bodyOf(keys.marshal())[0]);
    const Element read(element.marshal());
    EXPECT_EQ("2.1", read.version());
    EXPECT_TRUE(read.association());
    const api::InstanceRef back = read.reconstitute(*session, true);
    for (const char* name : {"Id", "Bagged", "Indexed", "Ordered", "Odd"})
        EXPECT_EQ(instance->getProperty(name).getValue(), back->getProperty(name).getValue()) << name;
}

TEST(ElementQualifierTest, AQualifierWithoutAValueMarksTheClass)
{
    static QualifiedClass qualified("ns:Notice", Value(Type::TYPE_BOOLEAN));
    const api::SessionRef session(
        new tirsatest::FixtureSession(std::vector<const api::ClassDef*>{&qualified.cls}));
    const api::InstanceRef instance =
        makeInstance(*session, qualified.cls, {{"Id", Value("n", Type::TYPE_STRING)}});
    const Element element(*instance, false);
    EXPECT_TRUE(element.indication());
    EXPECT_TRUE(element.association());
    EXPECT_EQ(0x60, bodyOf(element.marshal())[0]);
    EXPECT_TRUE(Element(element.marshal()).indication());
}

TEST(ElementQualifierTest, AClassDefinedWhereAnotherWasIsReadAsItself)
{
    // The second definition takes the first's place in memory.
    alignas(QualifiedClass) unsigned char room[sizeof(QualifiedClass)];
    const Value indication[] = {Value(false, Type::TYPE_BOOLEAN), Value(true, Type::TYPE_BOOLEAN)};
    std::string bodies[2];
    for (int i = 0; i < 2; ++i) {
        QualifiedClass* qualified = new (room) QualifiedClass("ns:Qualified", indication[i]);
        {
            const api::SessionRef session(
                new tirsatest::FixtureSession(std::vector<const api::ClassDef*>{&qualified->cls}));
            const api::InstanceRef instance =
                makeInstance(*session, qualified->cls, {{"Id", Value("q", Type::TYPE_STRING)}});
            bodies[i] = bodyOf(instance->marshal(false));
        }
        qualified->~QualifiedClass();
    }
    const std::string rest = str("ns:Qualified") + str("2.1") + u32(1) + record("Id", 0x03, 65, str("q"));
    EXPECT_EQ(std::string(1, '\x20') + rest, bodies[0]);
    EXPECT_EQ(std::string(1, '\x60') + rest, bodies[1]);
}
