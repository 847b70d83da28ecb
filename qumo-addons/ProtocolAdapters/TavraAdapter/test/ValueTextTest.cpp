// A value's text made without a string stream equals its toString text for
// every kind, and the quick XML Schema form of a CIM timestamp equals the
// library's conversion (or its refusal).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AtomVisitorSupport.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "ValueText.h"
#include "WXNdatetime.h"
#include "WexaBaseException.h"

namespace {

using tavra::visitors::AtomVisitorSupport;
using tavra::visitors::ValueText;

typedef WXNSmrPtr<IWexaValue> Value;

std::string text(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

Value v(IWexaValue* value)
{
    return Value(value);
}

TEST(ValueText, EqualsToStringForEveryKind)
{
    WXNSmrPtr<WXNValSlist<Value> > list(new WXNValSlist<Value>());
    list->append(v(new CWexaValue(7u, CWexaType::uint32)));
    list->append(v(new CWexaValue(8u, CWexaType::uint32)));
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Id", v(new CWexaValue(WXNString("k\"1"))), true)));
    WXNSmrPtr<IWexaInstanceName> path(
        new CWexaInstanceName("CX_Item", keys, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", "root/x"))));
    const std::string withNul("ab\0cd", 5);
    const Value values[] = {
        v(new CWexaValue(WXNString("plain <text> & more"))),
        v(new CWexaValue(WXNString(""))),
        v(new CWexaValue(WXNString(withNul.data(), withNul.size()), CWexaType::string)),
        v(new CWexaValue(CWexaType::string)),
        v(new CWexaValue(CWexaType::uint64)),
        v(new CWexaValue(WXNdatetime("20260102030405.000000+000"))),
        v(new CWexaValue(true, CWexaType::boolean)),
        v(new CWexaValue(false, CWexaType::boolean)),
        v(new CWexaValue(static_cast<unsigned short>(65535), CWexaType::uint16)),
        v(new CWexaValue(static_cast<short>(-32768), CWexaType::sint16)),
        v(new CWexaValue(4294967295u, CWexaType::uint32)),
        v(new CWexaValue(static_cast<int>(INT32_MIN), CWexaType::sint32)),
        v(new CWexaValue(static_cast<WXNuint64>(UINT64_MAX), CWexaType::uint64)),
        v(new CWexaValue(static_cast<WXNsint64>(INT64_MIN), CWexaType::sint64)),
        v(new CWexaValue(static_cast<unsigned char>(255), CWexaType::uint8)),
        v(new CWexaValue(static_cast<char>(-5), CWexaType::sint8)),
        v(new CWexaValue(2.5, CWexaType::real64)),
        v(new CWexaValue(0.1f, CWexaType::real32)),
        v(new CWexaValue(list, CWexaType::uint32)),
        v(new CWexaValue(path)),
    };
    for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i) {
        const std::string expected = text(values[i]->toString());
        EXPECT_EQ(expected, ValueText::of(*values[i])) << "value " << i;
        std::string appended = "x";
        ValueText::append(*values[i], appended);
        EXPECT_EQ("x" + expected, appended) << "value " << i;
        // The quick text, where it can be told, is the same; a string
        // value's text in place too, and only a string value's.
        std::string quick = "y";
        if (ValueText::quick(*values[i], quick)) {
            EXPECT_EQ("y" + expected, quick) << "value " << i;
        }
        const char* data = nullptr;
        size_t length = 0;
        const bool inPlace = ValueText::stringView(*values[i], data, length);
        EXPECT_EQ(i <= 2, inPlace) << "value " << i;
        if (inPlace) {
            EXPECT_EQ(expected, std::string(data, length)) << "value " << i;
        }
    }
}

TEST(ValueText, StoredStringIsWholeAndCutAtItsFirstNul)
{
    // The stored text holds every byte, a NUL and what follows it too;
    // cut at the NUL it is the text in place. Other values have none.
    const struct {
        const char* name;
        std::string stored;
        std::string cut;
    } cases[] = {
        {"plain", "abc", "abc"},
        {"empty", "", ""},
        {"NUL inside", std::string("ab\0cd", 5), "ab"},
        {"NUL first", std::string("\0cd", 3), ""},
        {"NUL last", std::string("abc\0", 4), "abc"},
        {"two NULs", std::string("a\0b\0", 4), "a"},
    };
    for (const auto& c : cases) {
        const CWexaValue value(WXNString(c.stored.data(), c.stored.size()), CWexaType::string);
        const char* data = nullptr;
        size_t length = 0;
        ASSERT_TRUE(ValueText::storedStringView(value, data, length)) << c.name;
        EXPECT_EQ(c.stored, std::string(data, length)) << c.name;
        EXPECT_EQ(c.cut, std::string(data, ValueText::cutAtNul(data, length))) << c.name;
        const char* inPlace = nullptr;
        size_t inPlaceLength = 0;
        ASSERT_TRUE(ValueText::stringView(value, inPlace, inPlaceLength)) << c.name;
        EXPECT_EQ(c.cut, std::string(inPlace, inPlaceLength)) << c.name;
    }
    const char* data = nullptr;
    size_t length = 0;
    EXPECT_FALSE(ValueText::storedStringView(CWexaValue(7u, CWexaType::uint32), data, length));
    EXPECT_FALSE(ValueText::storedStringView(CWexaValue(CWexaType::string), data, length));
}

// The library's answer: the text, or "!" and the refusal.
std::string library(const char* cim)
{
    try {
        return text(WXNdatetime(cim).toXSDatetimeString());
    } catch (const WexaBaseException& e) {
        return "!" + text(e.getMessage());
    }
}

std::string quick(const char* cim)
{
    try {
        return AtomVisitorSupport::atomicText(CWexaValue(WXNdatetime(cim)));
    } catch (const WexaBaseException& e) {
        return "!" + text(e.getMessage());
    }
}

TEST(ValueText, TimestampsConvertAsTheLibraryDoes)
{
    const char* const timestamps[] = {
        "20260102030405.000000+000", "20260102030405.000001+000", "20261231235959.999999-300",
        "19991231240000.500000+090", "00010101000000.000000+999", "20240229120000.000000+060",
        "20230229120000.000000+000", "20231301000000.000000+000", "20230100000000.000000+000",
        "20230101250000.000000+000", "20230101006000.000000+000", "20230101000060.000000+000",
        "20230431000000.000000-001", "21000229000000.000000+000", "20000229000000.000000+000",
        "00000001020304.000005:000", "2023010100000.000000+000",  "20230101000000-000000+000",
        "2023010100000a.000000+000", "20230101000000.000000*000", "",
    };
    for (const char* t : timestamps)
        EXPECT_EQ(library(t), quick(t)) << t;
}

}  // namespace
