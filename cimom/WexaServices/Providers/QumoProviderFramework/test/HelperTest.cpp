#include "Helper.h"

#include <gtest/gtest.h>

#include "CWexaActualParameter.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Exception.h"

using qumo::pf::Helper;

namespace {

WXNParameter param(const char* name, const WXNValue& value)
{
    return WXNParameter(new CWexaActualParameter(name, value));
}

WXNValue text(const char* s)
{
    return WXNValue(new CWexaValue(WXNString(s)));
}

WXNValue uint32(unsigned int n)
{
    return WXNValue(new CWexaValue(n, CWexaType::uint32));
}

WXNParameterList list(std::initializer_list<WXNParameter> items)
{
    WXNParameterList result(new WXNValSlist<WXNParameter>());
    for (const WXNParameter& p : items)
        result->append(p);
    return result;
}

WXNString namesOf(const WXNParameterList& l)
{
    WXNString out;
    WXNValSlistIterator<WXNParameter> it(*l);
    while (it())
        out += it.key()->getName();
    return out;
}

void expectMissing(const char* label, void (*call)(), const char* where, const char* message)
{
    try {
        call();
        ADD_FAILURE() << label << " did not throw";
    } catch (const qumo::pf::Exception& e) {
        EXPECT_EQ(0x4500, e.getCode()) << label;
        EXPECT_EQ(WXNString(where), e.getWhere()) << label;
        EXPECT_EQ(WXNString(message), e.getMessage()) << label;
    }
}

}  // namespace

TEST(HelperTest, RequiredParameterLookup)
{
    WXNParameter early = param("Path", text("first"));
    WXNParameterList params = list({param("Other", text("x")), early, param("PATH", text("second"))});
    EXPECT_EQ(early.Get(), Helper::getParameterByName("PATH", params).Get())
        << "the earlier of two names that differ in case";
    expectMissing(
        "absent",
        [] { Helper::getParameterByName("InstanceName", list({param("Other", text("x"))})); },
        "qumo::pf::Helper::getParameterByName()", "Missing parameter InstanceName");
    expectMissing("null string", [] { Helper::NullStringParameterHandler("ClassName", WXNString()); },
                  "qumo::pf::Helper::NullStringParameterHandler()", "Missing parameter ClassName");
    expectMissing("empty string", [] { Helper::NullStringParameterHandler("ClassName", ""); },
                  "qumo::pf::Helper::NullStringParameterHandler()", "Missing parameter ClassName");
    Helper::NullStringParameterHandler("ClassName", "QUMO_X");
}

TEST(HelperTest, OptionalParametersStoreReadingOrDefault)
{
    WXNParameterList params = list({param("Count", uint32(300)), param("Flag", WXNValue(new CWexaValue(true, CWexaType::boolean))),
                                    param("Name", text("disk")), param("Empty", WXNValue()),
                                    param("Ratio", WXNValue(new CWexaValue(2.5, CWexaType::real64)))});
    WXNuint8 u8 = 0;
    EXPECT_TRUE(Helper::getOptionalParameterByName("count", params, u8, WXNuint8(9)));
    EXPECT_EQ(44, u8) << "low 8 bits of 300";
    WXNuint16 u16 = 0;
    EXPECT_TRUE(Helper::getOptionalParameterByName("COUNT", params, u16, WXNuint16(9)));
    EXPECT_EQ(300, u16);
    unsigned int u32 = 0;
    EXPECT_TRUE(Helper::getOptionalParameterByName("Count", params, u32, 9u));
    EXPECT_EQ(300u, u32);
    WXNuint64 u64 = 0;
    EXPECT_TRUE(Helper::getOptionalParameterByName("Count", params, u64, WXNuint64(9)));
    EXPECT_EQ(300u, u64);
    int s32 = 0;
    EXPECT_TRUE(Helper::getOptionalParameterByName("Count", params, s32, 9));
    EXPECT_EQ(300, s32);
    bool flag = false;
    EXPECT_TRUE(Helper::getOptionalParameterByName("Flag", params, flag, false));
    EXPECT_TRUE(flag);
    double ratio = 0;
    EXPECT_TRUE(Helper::getOptionalParameterByName("Ratio", params, ratio, 1.0));
    EXPECT_EQ(2.5, ratio);
    WXNString name;
    EXPECT_TRUE(Helper::getOptionalParameterByName("name", params, name, WXNString("dflt")));
    EXPECT_EQ(WXNString("disk"), name);

    // Absent or null-valued: the default and false.
    const char* missing[] = {"Absent", "Empty"};
    for (const char* n : missing) {
        u8 = 0;
        EXPECT_FALSE(Helper::getOptionalParameterByName(n, params, u8, WXNuint8(7))) << n;
        EXPECT_EQ(7, u8) << n;
        u32 = 0;
        EXPECT_FALSE(Helper::getOptionalParameterByName(n, params, u32, 8u)) << n;
        EXPECT_EQ(8u, u32) << n;
        name = "old";
        EXPECT_FALSE(Helper::getOptionalParameterByName(n, params, name, WXNString("dflt"))) << n;
        EXPECT_EQ(WXNString("dflt"), name) << n;
        flag = false;
        EXPECT_FALSE(Helper::getOptionalParameterByName(n, params, flag, true)) << n;
        EXPECT_TRUE(flag) << n;
    }

    WXNValue value = text("unchanged");
    EXPECT_TRUE(Helper::getOptionalParameterByName("Empty", params, value));
    EXPECT_TRUE(value.IsNull()) << "the value form stores a null value";
    value = text("unchanged");
    EXPECT_FALSE(Helper::getOptionalParameterByName("Absent", params, value));
    EXPECT_EQ(WXNString("unchanged"), value->getAsString());
    EXPECT_FALSE(Helper::getOptionalParameterByName("Count", WXNParameterList(), u32, 5u))
        << "a null list gives the default";
    EXPECT_EQ(5u, u32);
}

TEST(HelperTest, UpdateParameterMovesReplacementToTheEnd)
{
    WXNParameterList params = list({param("A", text("a")), param("B", text("b")), param("C", text("c"))});
    WXNParameter replacement = param("b", text("new"));
    EXPECT_TRUE(Helper::updateParameter(replacement, "B", params));
    EXPECT_EQ(WXNString("ACb"), namesOf(params));
    EXPECT_EQ(replacement.Get(), params->last().Get());
    EXPECT_FALSE(Helper::updateParameter(param("D", text("d")), "D", params));
    EXPECT_EQ(3u, params->entries());
}
