// C values to CIM values: the type each overload picks, the value it
// carries, and the sharing of references, objects and lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CWexaInstanceName.h"
#include "CWexaObject.h"
#include "CWexaType.h"
#include "WXNConversions.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data() ? s.data() : "", s.length());
}

TEST(WxnConversions, ScalarsGetTheirSharedCimType)
{
    struct Case {
        const char* what;
        WXNSmrPtr<IWexaValue> value;
        WXNSmrPtr<IWexaType> type;
        const char* text;
    } cases[] = {
        {"WXNString", WXNConversions::convertToWexaValue(WXNString("hello")), CWexaType::string,
         "hello"},
        {"C text", WXNConversions::convertToWexaValue("c text"), CWexaType::string, "c text"},
        {"int", WXNConversions::convertToWexaValue(-42), CWexaType::sint32, "-42"},
        {"int64", WXNConversions::convertToWexaValue(int64_t(-5000000000LL)), CWexaType::sint64,
         "-5000000000"},
        {"uint64", WXNConversions::convertToWexaValue(uint64_t(18446744073709551615ULL)),
         CWexaType::uint64, "18446744073709551615"},
        {"uint32", WXNConversions::convertToWexaValue(uint32_t(4000000000u)), CWexaType::uint32,
         "4000000000"},
        {"int16", WXNConversions::convertToWexaValue(int16_t(-7)), CWexaType::sint16, "-7"},
        {"uint16", WXNConversions::convertToWexaValue(uint16_t(7)), CWexaType::uint16, "7"},
        {"bool", WXNConversions::convertToWexaValue(true), CWexaType::boolean, nullptr},
        {"float", WXNConversions::convertToWexaValue(1.5f), CWexaType::real32, nullptr},
        {"double", WXNConversions::convertToWexaValue(2.25), CWexaType::real64, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.value.IsNull()) << c.what;
        EXPECT_TRUE(c.value->isAssigned()) << c.what;
        EXPECT_TRUE(c.value->getType() == c.type) << c.what << " got type "
                                                  << str(c.value->getType()->getName());
        if (c.text != nullptr) {
            EXPECT_EQ(str(c.value->getAsString()), c.text) << c.what;
        }
    }
    EXPECT_TRUE(WXNConversions::convertToWexaValue(true)->getAsBool());
    EXPECT_FALSE(WXNConversions::convertToWexaValue(false)->getAsBool());
    EXPECT_FLOAT_EQ(WXNConversions::convertToWexaValue(1.5f)->getAsFloat(), 1.5f);
    EXPECT_DOUBLE_EQ(WXNConversions::convertToWexaValue(2.25)->getAsDouble(), 2.25);
}

TEST(WxnConversions, ReferenceAndObjectShareWhatTheyAreGiven)
{
    WXNSmrPtr<CWexaObject> made(
        new CWexaObject("root/test", "Test_Class", "", WXNSmrPtr<CWexaObject::PropertyList>()));
    WXNSmrPtr<IWexaObject> object;
    CopySmrPtr(object, made);
    WXNSmrPtr<IWexaValue> embedded = WXNConversions::convertToWexaValue(object);
    EXPECT_TRUE(embedded->getType()->isObject());
    EXPECT_EQ(embedded->getObject().Get(), object.Get());

    WXNSmrPtr<CWexaInstanceName> madeName(
        new CWexaInstanceName(object, WXNSmrPtr<IWexaNameSpacePath>()));
    WXNSmrPtr<IWexaInstanceName> name;
    CopySmrPtr(name, madeName);
    WXNSmrPtr<IWexaValue> reference = WXNConversions::convertToWexaValue(name);
    EXPECT_TRUE(reference->getType()->isReference());
    EXPECT_EQ(reference->getReference().Get(), name.Get());
}

TEST(WxnConversions, ListBecomesArrayOfANewNamedType)
{
    typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;
    WXNSmrPtr<ValueList> list(new ValueList());
    list->append(WXNConversions::convertToWexaValue(WXNString("a")));
    list->append(WXNConversions::convertToWexaValue(WXNString("b")));

    struct Case {
        const char* name;
        bool atomic;
    } cases[] = {{"string", true}, {"Test_Class", false}};
    for (const Case& c : cases) {
        WXNSmrPtr<IWexaValue> array = WXNConversions::convertToWexaValue(list, c.name, c.atomic);
        WXNSmrPtr<IWexaType> type = array->getType();
        EXPECT_EQ(str(type->getName()), c.name);
        EXPECT_TRUE(type->isArray()) << c.name;
        EXPECT_EQ(type->isAtomic(), c.atomic) << c.name;
        EXPECT_FALSE(type->isReference()) << c.name;
        EXPECT_FALSE(type->isClass()) << c.name;
        EXPECT_FALSE(type->isObject()) << c.name;
        EXPECT_FALSE(type == CWexaType::string) << "a new type, not the shared one";
        EXPECT_EQ(array->getArray().Get(), list.Get()) << "the list is shared";
        EXPECT_EQ(array->getArray()->entries(), 2u);
    }
}

}  // namespace
