#include <gtest/gtest.h>

#include <string>

#include "CWexaActualParameter.h"
#include "CWexaValue.h"
#include "WexaBaseException.h"

namespace {

WXNValue stringValue(const char* text) { return WXNValue(new CWexaValue(WXNString(text))); }

WXNValue uint32Value(unsigned int n) { return WXNValue(new CWexaValue(n, CWexaType::uint32)); }

// An implementation that overrides nothing.
class BareParameter : public IWexaActualParameter {
};

bool startsWith(const WXNString& text, const char* prefix)
{
    return std::string(text.data()).rfind(prefix, 0) == 0;
}

}  // namespace

TEST(WxnCWexaActualParameter, DefaultParameterHasNoValue)
{
    CWexaActualParameter parameter;
    EXPECT_TRUE(parameter.getName().isNull());
    EXPECT_TRUE(parameter.getValue().IsNull());
    try {
        parameter.getType();
        FAIL() << "getType without a value must raise";
    } catch (const WexaBaseException& e) {
        EXPECT_TRUE(startsWith(e.getMessage(), "operator->()")) << e.getMessage();
    }
}

TEST(WxnCWexaActualParameter, SharesTheValueAndReportsItsType)
{
    WXNValue value = uint32Value(7);
    CWexaActualParameter parameter(WXNString("Count"), value);
    EXPECT_TRUE(parameter.getName() == "Count");
    EXPECT_TRUE(parameter.getValue().Get() == value.Get());
    EXPECT_TRUE(parameter.getType().Get() == CWexaType::uint32.Get());
}

TEST(WxnCWexaActualParameter, CompatibilityFlagDecidesTrimming)
{
    const struct {
        const char* name;
        bool cmode;
        const char* stored;
    } rows[] = {
        {" \tName:\n", false, "Name"},
        {"::Name: ", false, "Name"},
        {": Name :", false, " Name "},
        {" \tName:\n", true, " \tName:\n"},
    };
    for (const auto& row : rows) {
        bool cmode = row.cmode;
        CWexaActualParameter parameter(WXNString(row.name), stringValue("x"), cmode);
        EXPECT_TRUE(parameter.getName() == row.stored)
            << "[" << row.name << "] cmode " << row.cmode << " gave [" << parameter.getName() << "]";
    }
}

TEST(WxnCWexaActualParameter, Equality)
{
    CWexaActualParameter a(WXNString("Name"), stringValue("v"));
    CWexaActualParameter sameAsA(WXNString("Name"), stringValue("v"));
    CWexaActualParameter otherCase(WXNString("name"), stringValue("v"));
    CWexaActualParameter otherValue(WXNString("Name"), stringValue("V"));
    CWexaActualParameter otherType(WXNString("Name"), uint32Value(7));
    CWexaActualParameter textSeven(WXNString("Name"), stringValue("7"));

    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a == sameAsA);
    EXPECT_FALSE(a == otherCase) << "names compare case-sensitively";
    EXPECT_FALSE(a == otherValue) << "values compare case-sensitively";
    EXPECT_FALSE(textSeven == otherType) << "the types differ";

    CWexaActualParameter empty;
    EXPECT_TRUE(empty == empty) << "identity comes first";
    CWexaActualParameter emptyToo;
    EXPECT_THROW(static_cast<void>(empty == emptyToo), WexaBaseException);
}

TEST(WxnCWexaActualParameter, InterfaceDefaults)
{
    BareParameter bare;
    EXPECT_TRUE(bare.getName() == "N/A");
    EXPECT_TRUE(bare.getValue().IsNull());
    EXPECT_TRUE(bare.getType().IsNull());
}
