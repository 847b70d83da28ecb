#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaClass.h"
#include "IWexaObject.h"
#include "WXNdatetime.h"

namespace {

std::string str(const WXNString& s) { return s.isNull() ? std::string() : std::string(s.data(), s.length()); }

WXNValue u8(unsigned char v) { return WXNValue(new CWexaValue(v, CWexaType::uint8)); }
WXNValue s8(signed char v) { return WXNValue(new CWexaValue(static_cast<char>(v), CWexaType::sint8)); }
WXNValue u16(unsigned short v) { return WXNValue(new CWexaValue(v, CWexaType::uint16)); }
WXNValue s16(short v) { return WXNValue(new CWexaValue(v, CWexaType::sint16)); }
WXNValue s32(int v) { return WXNValue(new CWexaValue(v, CWexaType::sint32)); }
WXNValue u32(unsigned int v) { return WXNValue(new CWexaValue(v, CWexaType::uint32)); }
WXNValue s64(WXNsint64 v) { return WXNValue(new CWexaValue(v, CWexaType::sint64)); }
WXNValue u64(WXNuint64 v) { return WXNValue(new CWexaValue(v, CWexaType::uint64)); }
WXNValue r32(float v) { return WXNValue(new CWexaValue(v, CWexaType::real32)); }
WXNValue r64(double v) { return WXNValue(new CWexaValue(v, CWexaType::real64)); }
WXNValue text(const char* v) { return WXNValue(new CWexaValue(WXNString(v))); }
WXNValue boolean(bool v) { return WXNValue(new CWexaValue(v, CWexaType::boolean)); }
WXNValue c16(unsigned short v) { return WXNValue(new CWexaValue(v, CWexaType::char16)); }
WXNValue when()
{
    return WXNValue(new CWexaValue(WXNdatetime(WXNString("20240102030405.000000+000"))));
}

// What an operation gave: "type:text", "int 0" for the operators' own
// refusal, "provider" for a getter's refusal.
std::string outcome(const std::function<WXNValue()>& op)
{
    try {
        WXNValue v = op();
        return str(v->getType()->getName()) + ":" + str(v->toString());
    } catch (int code) {
        return "int " + std::to_string(code);
    } catch (const CWexaProviderException& e) {
        EXPECT_EQ("Accessing value", str(e.getWhere()));
        EXPECT_EQ(0, e.getCode());
        return "provider";
    }
}

std::string comparison(const std::function<bool()>& op)
{
    try {
        return op() ? "true" : "false";
    } catch (int code) {
        return "int " + std::to_string(code);
    } catch (const CWexaProviderException&) {
        return "provider";
    }
}

// A value that reports every getter read into a shared log and can be told
// to refuse reads, to watch the order in which operators read operands.
class ProbeValue : public IWexaValue {
public:
    ProbeValue(const char* label, const char* typeName, std::vector<std::string>* log,
               bool refuse = false)
        : _label(label),
          _type(new CWexaType(WXNString(typeName), true, false, false, false, false)),
          _log(log),
          _refuse(refuse)
    {
    }
    const WXNSmrPtr<IWexaType> getType() const override { return _type; }
    size_t size() const override { return 4; }
    int getAsInt() const override { return static_cast<int>(read()); }
    bool getAsBool() const override { return read() != 0; }

private:
    long read() const
    {
        _log->push_back(_label);
        if (_refuse)
            throw CWexaProviderException(WXNString(_label), WXNString("refused"), 0);
        return 1;
    }

    const char* _label;
    WXNSmrPtr<IWexaType> _type;
    std::vector<std::string>* _log;
    bool _refuse;
};

// Only the interface's own bodies, apart from a fixed text.
class BareValue : public IWexaValue {
public:
    WXNString getAsString() const override { return WXNString("as text"); }
};

// Each getter answers a distinct number, to see where a conversion goes.
class DistinctGetters : public IWexaValue {
public:
    explicit DistinctGetters(WXNSmrPtr<IWexaInstanceName> ref) : _ref(ref) {}
    int getAsInt() const override { return 4; }
    WXNuint64 getAsUInt64() const override { return 1; }
    unsigned int getAsUInt() const override { return 3; }
    WXNuint16 getAsUInt16() const override { return 8; }
    WXNsint16 getAsSInt16() const override { return 7; }
    WXNsint8 getAsSInt8() const override { return 10; }
    WXNuint8 getAsUInt8() const override { return 9; }
    double getAsDouble() const override { return 5.5; }
    float getAsFloat() const override { return 6.5f; }
    bool getAsBool() const override { return true; }
    WXNSmrPtr<IWexaInstanceName> getReference() const override { return _ref; }

private:
    WXNSmrPtr<IWexaInstanceName> _ref;
};

}  // namespace

TEST(WxnValueOperators, ArithmeticByWorkingType)
{
    struct Case {
        const char* what;
        std::function<WXNValue()> op;
        const char* expected;
    };
    const Case cases[] = {
        {"u8 200 + u8 100", [] { return *u8(200) + *u8(100); }, "sint32:300"},
        {"u8 3 - u8 5", [] { return *u8(3) - *u8(5); }, "sint32:-2"},
        {"u32 3 - u32 5", [] { return *u32(3) - *u32(5); }, "uint32:4294967294"},
        {"u8 7 + s32 1 (right wider)", [] { return *u8(7) + *s32(1); }, "sint32:8"},
        // Equal widths: the left type wins and reads the uint32 as a sint32.
        {"s32 7 + u32 max", [] { return *s32(7) + *u32(4294967295u); }, "sint32:6"},
        {"u32 max + s32 7", [] { return *u32(4294967295u) + *s32(7); }, "uint32:6"},
        {"s8 -100 + s8 -100", [] { return *s8(-100) + *s8(-100); }, "sint32:-200"},
        {"s16 -30000 - u16 30000", [] { return *s16(-30000) - *u16(30000); }, "sint32:-60000"},
        {"u16 300 * u16 300", [] { return *u16(300) * *u16(300); }, "sint32:90000"},
        {"u16 max * u16 max wraps", [] { return *u16(65535) * *u16(65535); }, "sint32:-131071"},
        {"s32 max + s32 1 wraps", [] { return *s32(INT_MAX) + *s32(1); }, "sint32:-2147483648"},
        {"s64 max + s64 1 wraps", [] { return *s64(INT64_MAX) + *s64(1); }, "sint64:-9223372036854775808"},
        {"u64 0 - u64 1 wraps", [] { return *u64(0) - *u64(1); }, "uint64:18446744073709551615"},
        {"s32 -1 + u64 1 (sign-extended)", [] { return *s32(-1) + *u64(1); }, "uint64:0"},
        {"s32 -7 / s32 2 truncates", [] { return *s32(-7) / *s32(2); }, "sint32:-3"},
        {"s64 7 / s64 -2", [] { return *s64(7) / *s64(-2); }, "sint64:-3"},
        {"u8 200 / u8 7", [] { return *u8(200) / *u8(7); }, "sint32:28"},
        {"string 5 + s32 3", [] { return *text("5") + *s32(3); }, "sint32:8"},
        {"s32 3 + string 5", [] { return *s32(3) + *text("5"); }, "sint32:8"},
        {"string ab + string cd", [] { return *text("ab") + *text("cd"); }, "string:abcd"},
        {"r32 1.5 * r32 2", [] { return *r32(1.5f) * *r32(2.0f); }, "real32:3.000000E+00"},
        {"r64 1.5 + s32 1", [] { return *r64(1.5) + *s32(1); }, "provider"},
        {"s32 1 + r64 1.5", [] { return *s32(1) + *r64(1.5); }, "provider"},
        {"s64 1 + u64 1", [] { return *s64(1) + *u64(1); }, "provider"},
        {"string x + s32 1", [] { return *text("x") + *s32(1); }, "provider"},
        {"bool + bool", [] { return *boolean(true) + *boolean(false); }, "int 0"},
        {"datetime + datetime", [] { return *when() + *when(); }, "int 0"},
        {"char16 + u8", [] { return *c16(65) + *u8(1); }, "int 0"},
        {"string - string", [] { return *text("b") - *text("a"); }, "int 0"},
        {"string * string", [] { return *text("2") * *text("3"); }, "int 0"},
        {"string / string", [] { return *text("6") / *text("3"); }, "int 0"},
        // Divisions without an integer result are refused, never trapped.
        {"s32 5 / 0", [] { return *s32(5) / *s32(0); }, "int 0"},
        {"s32 min / -1", [] { return *s32(INT_MIN) / *s32(-1); }, "int 0"},
        {"s64 5 / 0", [] { return *s64(5) / *s64(0); }, "int 0"},
        {"s64 min / -1", [] { return *s64(INT64_MIN) / *s64(-1); }, "int 0"},
        {"u32 5 / 0", [] { return *u32(5) / *u32(0); }, "int 0"},
        {"u64 5 / 0", [] { return *u64(5) / *u64(0); }, "int 0"},
        {"u8 5 / 0", [] { return *u8(5) / *u8(0); }, "int 0"},
        {"s16 5 / string 0", [] { return *s16(5) / *text("0"); }, "int 0"},
        {"s32 min / -2 still divides", [] { return *s32(INT_MIN) / *s32(-2); }, "sint32:1073741824"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, outcome(c.op)) << c.what;
}

TEST(WxnValueOperators, RealDivisionFollowsIeee)
{
    WXNValue inf = *r64(1.0) / *r64(0.0);
    EXPECT_TRUE(std::isinf(inf->getAsDouble()));
    EXPECT_GT(inf->getAsDouble(), 0.0);
    WXNValue nan = *r32(0.0f) / *r32(0.0f);
    EXPECT_TRUE(std::isnan(nan->getAsFloat()));
    EXPECT_EQ("real32", str(nan->getType()->getName()));
}

TEST(WxnValueOperators, UnaryMinusByOwnType)
{
    struct Case {
        const char* what;
        std::function<WXNValue()> op;
        const char* expected;
    };
    const Case cases[] = {
        {"u8 5", [] { return -*u8(5); }, "sint32:-5"},
        {"s8 -5", [] { return -*s8(-5); }, "sint32:5"},
        {"u16 65535", [] { return -*u16(65535); }, "sint32:-65535"},
        {"s16 -32768", [] { return -*s16(-32768); }, "sint32:32768"},
        {"s32 7", [] { return -*s32(7); }, "sint32:-7"},
        {"s32 min wraps", [] { return -*s32(INT_MIN); }, "sint32:-2147483648"},
        {"u32 5", [] { return -*u32(5); }, "sint32:-5"},
        {"u32 max", [] { return -*u32(4294967295u); }, "sint32:1"},
        {"s64 min wraps", [] { return -*s64(INT64_MIN); }, "sint64:-9223372036854775808"},
        {"s64 9", [] { return -*s64(9); }, "sint64:-9"},
        {"u64", [] { return -*u64(1); }, "int 0"},
        {"bool", [] { return -*boolean(true); }, "int 0"},
        {"string", [] { return -*text("1"); }, "int 0"},
        {"datetime", [] { return -*when(); }, "int 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, outcome(c.op)) << c.what;

    WXNValue zero = -*r64(0.0);
    EXPECT_EQ("real64", str(zero->getType()->getName()));
    EXPECT_TRUE(std::signbit(zero->getAsDouble()));
    WXNValue half = -*r32(0.5f);
    EXPECT_EQ("real32", str(half->getType()->getName()));
    EXPECT_EQ(-0.5f, half->getAsFloat());
}

TEST(WxnValueOperators, OrderingByWorkingType)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<bool()> op;
        const char* expected;
    };
    const Case cases[] = {
        {"u32 max > u32 1 unsigned", [] { return *u32(4294967295u) > *u32(1); }, "true"},
        {"s32 -1 < s32 1", [] { return *s32(-1) < *s32(1); }, "true"},
        // Equal widths: the left operand's type decides the comparison.
        {"s32 -1 < u32 1", [] { return *s32(-1) < *u32(1); }, "true"},
        {"u32 1 < s32 -1", [] { return *u32(1) < *s32(-1); }, "true"},
        {"u8 200 > s8 -1", [] { return *u8(200) > *s8(-1); }, "false"},
        {"s8 -1 < s8 1", [] { return *s8(-1) < *s8(1); }, "true"},
        {"u16 1 < s32 -1 (wider right)", [] { return *u16(1) < *s32(-1); }, "false"},
        {"u64 max >= u64 max", [] { return *u64(UINT64_MAX) >= *u64(UINT64_MAX); }, "true"},
        {"s64 -5 <= s64 -6", [] { return *s64(-5) <= *s64(-6); }, "false"},
        {"r64 1.5 < r64 2.5", [] { return *r64(1.5) < *r64(2.5); }, "true"},
        {"r64 NaN < 1", [nan] { return *r64(nan) < *r64(1.0); }, "false"},
        {"r64 NaN >= 1", [nan] { return *r64(nan) >= *r64(1.0); }, "false"},
        {"r64 1 <= NaN", [nan] { return *r64(1.0) <= *r64(nan); }, "false"},
        {"string abc < ABD", [] { return *text("abc") < *text("ABD"); }, "true"},
        {"string abc <= ABC", [] { return *text("abc") <= *text("ABC"); }, "true"},
        {"string abc > ABC", [] { return *text("abc") > *text("ABC"); }, "false"},
        {"string 10 < s32 9 (read as numbers)", [] { return *text("10") < *s32(9); }, "false"},
        {"r64 1 < s32 2", [] { return *r64(1.0) < *s32(2); }, "provider"},
        {"bool < bool", [] { return *boolean(false) < *boolean(true); }, "int 0"},
        {"datetime < datetime", [] { return *when() < *when(); }, "int 0"},
        {"char16 > char16", [] { return *c16(1) > *c16(2); }, "int 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, comparison(c.op)) << c.what;
}

TEST(WxnValueOperators, LogicalOperatorsLookAtTheLeftTypeOnly)
{
    struct Case {
        const char* what;
        std::function<WXNValue()> op;
        const char* expected;
    };
    const Case cases[] = {
        {"!true", [] { return !*boolean(true); }, "boolean:false"},
        {"!s32", [] { return !*s32(1); }, "int 0"},
        {"!string true", [] { return !*text("true"); }, "int 0"},
        {"true && false", [] { return *boolean(true) && *boolean(false); }, "boolean:false"},
        {"true && string TRUE", [] { return *boolean(true) && *text("TRUE"); }, "boolean:true"},
        {"true && string maybe", [] { return *boolean(true) && *text("maybe"); }, "provider"},
        {"true && s32", [] { return *boolean(true) && *s32(1); }, "provider"},
        {"false || string False", [] { return *boolean(false) || *text("False"); }, "boolean:false"},
        {"false || true", [] { return *boolean(false) || *boolean(true); }, "boolean:true"},
        {"string true && true", [] { return *text("true") && *boolean(true); }, "int 0"},
        {"s32 || true", [] { return *s32(1) || *boolean(true); }, "int 0"},
        // The left operand settles it: the right one is never read.
        {"false && s32", [] { return *boolean(false) && *s32(1); }, "boolean:false"},
        {"true || string maybe", [] { return *boolean(true) || *text("maybe"); }, "boolean:true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, outcome(c.op)) << c.what;

    std::vector<std::string> reads;
    ProbeValue right("right", "boolean", &reads, true);
    EXPECT_FALSE((*boolean(false) && right)->getAsBool());
    EXPECT_TRUE((*boolean(true) || right)->getAsBool());
    EXPECT_TRUE(reads.empty());
}

TEST(WxnValueOperators, OperandsAreReadLeftFirst)
{
    std::vector<std::string> reads;
    ProbeValue left("left", "sint32", &reads);
    ProbeValue right("right", "sint32", &reads);
    EXPECT_EQ(2, (left + right)->getAsInt());
    EXPECT_FALSE(left < right);
    EXPECT_EQ((std::vector<std::string>{"left", "right", "left", "right"}), reads);

    // When both operands refuse, the left operand's failure is reported.
    ProbeValue badLeft("bad left", "sint32", &reads, true);
    ProbeValue badRight("bad right", "sint32", &reads, true);
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                (void)(badLeft * badRight);
            else
                (void)(badLeft >= badRight);
            ADD_FAILURE() << "no exception, case " << i;
        } catch (const CWexaProviderException& e) {
            EXPECT_EQ("bad left", str(e.getWhere())) << "case " << i;
        }
    }
}

TEST(WxnValueOperators, EqualityForms)
{
    WXNValue five = s32(5);
    EXPECT_TRUE(*five == *five);
    EXPECT_TRUE(*s32(5) == *s32(5));
    EXPECT_FALSE(*s32(5) == *s32(6));
    EXPECT_FALSE(*s32(5) == *text("5")) << "types differ";
    EXPECT_FALSE(*s32(5) == *u32(5)) << "types differ";
    EXPECT_FALSE(*text("abc") == *text("ABC")) << "texts compare with case";
    // Datetimes are equal as instants, whatever offset each is written at.
    auto when = [](const char* t) { return WXNValue(new CWexaValue(WXNdatetime(t))); };
    EXPECT_TRUE(*when("20260301101500.000000+060") == *when("20260301091500.000000-000"));
    EXPECT_TRUE(*when("20260301091500.000000+000") == *when("20260301091500.000000-000"));
    EXPECT_FALSE(*when("20260301101500.000000+060") == *when("20260301101500.000000+000"));
    EXPECT_FALSE(*when("20260301******.******+000") == *when("20260301000000.000000+000")) << "precision differs";

    EXPECT_EQ("boolean:true", outcome([] { return text("abc")->equal(*text("ABC")); }));
    EXPECT_EQ("boolean:true", outcome([] { return s32(5)->equal(*text("5")); }));
    EXPECT_EQ("boolean:false", outcome([] { return s32(5)->equal(*text("6")); }));
    EXPECT_EQ("boolean:false", outcome([] { return *text("abc") != *text("ABC"); }));
    EXPECT_EQ("boolean:true", outcome([] { return *s32(5) != *text("6"); }));
}

TEST(WxnValueOperators, ConversionsForwardToTheGetters)
{
    WXNSmrPtr<IWexaInstanceName> ref(new CWexaInstanceName(
        WXNString("CIM_X"), WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
        WXNSmrPtr<IWexaNameSpacePath>()));
    const DistinctGetters v(ref);
    EXPECT_EQ(1u, static_cast<WXNuint64>(v));
    EXPECT_TRUE(static_cast<bool>(v));
    EXPECT_EQ(3u, static_cast<unsigned int>(v));
    EXPECT_EQ(4, static_cast<int>(v));
    EXPECT_EQ(5.5, static_cast<double>(v));
    EXPECT_EQ(6.5f, static_cast<float>(v));
    EXPECT_EQ(ref.Get(), static_cast<WXNSmrPtr<IWexaInstanceName> >(v).Get());
    EXPECT_EQ(7, static_cast<short>(v));
    EXPECT_EQ(8, static_cast<unsigned short>(v));
    EXPECT_EQ(9, static_cast<unsigned char>(v));
    EXPECT_EQ(10, static_cast<char>(v));

    // What fails is the getter's business: CWexaValue refuses a real as int.
    EXPECT_THROW((void)static_cast<int>(*r64(1.0)), CWexaProviderException);
}

TEST(WxnValueOperators, DefaultBodies)
{
    const BareValue v;
    EXPECT_TRUE(v.getType().IsNull());
    std::ostringstream os;
    EXPECT_EQ(&os, &v.getAsStream(os));
    EXPECT_EQ("as text", os.str());
    EXPECT_EQ(0, v.getAsInt());
    EXPECT_EQ(0, v.getAsInt64());
    EXPECT_EQ(0u, v.getAsUInt64());
    EXPECT_EQ(0u, v.getAsUInt());
    EXPECT_EQ(0, v.getAsUInt16());
    EXPECT_EQ(0, v.getAsSInt16());
    EXPECT_EQ(0, v.getAsSInt8());
    EXPECT_EQ(0, v.getAsUInt8());
    EXPECT_EQ(0, v.getAsChart16());
    EXPECT_EQ(0.0, v.getAsDouble());
    EXPECT_EQ(0.0f, v.getAsFloat());
    EXPECT_FALSE(v.getAsBool());
    EXPECT_TRUE(v.getObject().IsNull());
    EXPECT_TRUE(v.getReference().IsNull());
    EXPECT_TRUE(v.getArray().IsNull());
    EXPECT_TRUE(v.getClass().IsNull());
    EXPECT_TRUE(v.toString().isNull());
    EXPECT_FALSE(v.isNumeric());
    EXPECT_EQ(0u, v.size());
    EXPECT_TRUE(v.isAssigned());

    // CWexaValue writes its own text through the same operation.
    std::ostringstream number;
    s32(-12)->getAsStream(number);
    EXPECT_EQ("-12", number.str());
}

// Values typed by descriptors of their own, whose names are spelled in
// other cases, work in the same types as values typed by the shared
// descriptors, whichever side they stand on.
TEST(WxnValueOperators, OwnDescriptorsWorkLikeTheSharedOnes)
{
    auto own = [](const char* name) {
        return WXNSmrPtr<IWexaType>(
            new CWexaType(WXNString(name), true, false, false, false, false));
    };
    struct Pair {
        const char* what;
        WXNValue shared;
        WXNValue mine;
    };
    const Pair pairs[] = {
        {"uint64", u64(7), WXNValue(new CWexaValue(WXNuint64(7), own("UInt64")))},
        {"sint64", s64(-9), WXNValue(new CWexaValue(WXNsint64(-9), own("SINT64")))},
        {"uint32", u32(4000000000u), WXNValue(new CWexaValue(4000000000u, own("Uint32")))},
        {"sint32", s32(-3), WXNValue(new CWexaValue(-3, own("SINT32")))},
        {"uint16", u16(300), WXNValue(new CWexaValue((unsigned short)300, own("UINT16")))},
        {"sint8", s8(-5), WXNValue(new CWexaValue(char(-5), own("Sint8")))},
        {"uint8", u8(200), WXNValue(new CWexaValue((unsigned char)200, own("UINT8")))},
        {"real64", r64(2.5), WXNValue(new CWexaValue(2.5, own("REAL64")))},
        {"real32", r32(1.5f), WXNValue(new CWexaValue(1.5f, own("Real32")))},
        {"string", text("12"), WXNValue(new CWexaValue("12", own("String")))},
        {"boolean", boolean(true), WXNValue(new CWexaValue(true, own("BOOLEAN")))},
        {"char16", c16(65), WXNValue(new CWexaValue((unsigned short)65, own("Char16")))},
    };
    for (const Pair& l : pairs) {
        for (const Pair& r : pairs) {
            const std::string label = std::string(l.what) + " with " + r.what;
            EXPECT_EQ(comparison([&] { return *l.shared < *r.shared; }),
                      comparison([&] { return *l.mine < *r.mine; }))
                << label;
            EXPECT_EQ(comparison([&] { return *l.shared >= *r.shared; }),
                      comparison([&] { return *l.mine >= *r.mine; }))
                << label;
            EXPECT_EQ(outcome([&] { return *l.shared + *r.shared; }),
                      outcome([&] { return *l.mine + *r.mine; }))
                << label;
            EXPECT_EQ(outcome([&] { return *l.shared * *r.shared; }),
                      outcome([&] { return *l.mine * *r.mine; }))
                << label;
        }
    }
}
