#include <gtest/gtest.h>

#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WxnObjectTestSupport.h"
#include "WexaBaseException.h"

TEST(WxnProperty, WithoutValue)
{
    CWexaProperty property(WXNString("Id"), WXNSmrPtr<IWexaValue>(), true);
    EXPECT_EQ("Id", str(property.getName()));
    EXPECT_TRUE(property.getValue().IsNull());
    EXPECT_FALSE(property.isReferenceString());
    EXPECT_THROW(property.getType(), WexaBaseException);
    EXPECT_TRUE(property.isKey());
    property.setKey(false);
    EXPECT_FALSE(property.isKey());
}

TEST(WxnProperty, SharesValueButCopiesDeeply)
{
    WXNSmrPtr<IWexaValue> value = textValue("one");
    CWexaProperty source(WXNString("Name"), value, true);
    // The stored pointer itself is handed out.
    EXPECT_TRUE(source.getValue() == value);
    EXPECT_EQ("string", str(source.getType()->getName()));

    CWexaProperty copy(static_cast<const IWexaProperty&>(source));
    EXPECT_EQ("Name", str(copy.getName()));
    EXPECT_TRUE(copy.isKey());
    ASSERT_FALSE(copy.getValue().IsNull());
    EXPECT_FALSE(copy.getValue() == value);
    EXPECT_TRUE(copy == source);

    copy.setValue(textValue("two"));
    EXPECT_EQ("one", str(source.getValue()->getAsString()));
    EXPECT_EQ("two", str(copy.getValue()->getAsString()));

    CWexaProperty empty(WXNString("E"), WXNSmrPtr<IWexaValue>(), false);
    CWexaProperty emptyCopy(static_cast<const IWexaProperty&>(empty));
    EXPECT_TRUE(emptyCopy.getValue().IsNull());

    source.setValue(WXNSmrPtr<IWexaValue>());
    EXPECT_TRUE(source.getValue().IsNull());
}

TEST(WxnProperty, ReferenceStringNeedsAnAssignedAtomicString)
{
    const char* path = "//h/root/cimv2:CIM_Disk.Id=\"1\"";
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > items(new WXNValSlist<WXNSmrPtr<IWexaValue> >);
    items->append(textValue(path));

    struct Case {
        const char* what;
        WXNSmrPtr<IWexaValue> value;
        bool expected;
    } cases[] = {
        {"string path", textValue(path), true},
        {"string path without namespace", textValue("CIM_Disk.Id=1"), true},
        {"plain string", textValue("hello"), false},
        {"empty string", textValue(""), false},
        {"unassigned string", WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::string)), false},
        {"string array", WXNSmrPtr<IWexaValue>(new CWexaValue(items, CWexaType::string)), false},
        {"uint32", WXNSmrPtr<IWexaValue>(new CWexaValue(5u, CWexaType::uint32)), false},
        {"reference", WXNSmrPtr<IWexaValue>(new CWexaValue(
                          qumo::CWexaInstanceNameHelper::convert(WXNString(path), true))),
         false},
    };
    for (const Case& c : cases) {
        CWexaProperty property(WXNString("Ref"), c.value, false);
        EXPECT_EQ(c.expected, property.isReferenceString()) << c.what;
    }
}
