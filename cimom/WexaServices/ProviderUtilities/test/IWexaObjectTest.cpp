#include <gtest/gtest.h>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IWexaObject.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"

namespace {

// Implementations that override little or nothing, to meet the defaults.
class BareObject : public IWexaObject {
};

class NameValueProperty : public IWexaProperty {
public:
    NameValueProperty(const char* name, WXNValue value) : _name(name), _value(value) {}
    const WXNString& getName() const override { return _name; }
    const WXNSmrPtr<IWexaValue> getValue() const override { return _value; }

private:
    WXNString _name;
    WXNValue _value;
};

class NamedObject : public IWexaObject {
public:
    explicit NamedObject(WXNSmrPtr<IWexaInstanceName> name) : _name(name) {}
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override { return _name; }

private:
    WXNSmrPtr<IWexaInstanceName> _name;
};

WXNValue text(const char* s) { return WXNValue(new CWexaValue(WXNString(s))); }

WXNInstanceName instanceName(const char* className, const char* key, const char* value,
                             const char* nameSpace = "root/cimv2")
{
    WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>);
    if (key != nullptr)
        keys->append(WXNProperty(new CWexaProperty(WXNString(key), text(value), true)));
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(WXNString(), WXNString(nameSpace)));
    return WXNInstanceName(new CWexaInstanceName(WXNString(className), keys, path));
}

}  // namespace

TEST(WxnIWexaObject, DefaultsOfAnImplementationThatOverridesNothing)
{
    BareObject object;
    EXPECT_TRUE(object.getClassName() == "N/A");
    EXPECT_TRUE(object.getBaseClasses().isNull());
    EXPECT_TRUE(object.getInstanceName().IsNull());
    EXPECT_EQ(0u, object.getNumberOfProperties(true));
    EXPECT_TRUE(object.getPropertyAt(0, false).IsNull());
    EXPECT_TRUE(object.getPropertyByName(WXNString("Name"), false).IsNull());
    WXNParameterList in(new WXNValSlist<WXNParameter>);
    WXNParameterList out(new WXNValSlist<WXNParameter>);
    EXPECT_TRUE(object.executeMethod(WXNString("Reset"), in, out).IsNull());
    EXPECT_EQ(0u, out->entries());
    EXPECT_FALSE(object.registerObserver(WXNSmrPtr<IWexaSubscriber>(), IWexaIndication::IndicationChange,
                                         WXNSmrPtr<IWexaSubscriptionFilter>()));
    EXPECT_FALSE(object.deregisterObserver(WXNSmrPtr<IWexaSubscriber>(), IWexaIndication::IndicationChange,
                                           WXNSmrPtr<IWexaSubscriptionFilter>()));
}

TEST(WxnIWexaObject, PropertyDefaultsAndEquality)
{
    NameValueProperty property("Name", text("v"));
    EXPECT_FALSE(property.isKey());
    EXPECT_FALSE(property.isReferenceString());
    EXPECT_TRUE(property.getType().IsNull());
    property.setKey(true);
    property.setValue(text("other"));
    EXPECT_FALSE(property.isKey());
    EXPECT_TRUE(property.getValue()->toString() == "v");

    NameValueProperty same("Name", text("v"));
    NameValueProperty otherCase("name", text("v"));
    NameValueProperty otherValue("Name", text("w"));
    CWexaProperty keyed(WXNString("Name"), text("v"), true);
    EXPECT_TRUE(property == same);
    EXPECT_FALSE(property == otherCase) << "names compare case-sensitively";
    EXPECT_FALSE(property == otherValue);
    EXPECT_FALSE(property == keyed) << "key flags differ";

    NameValueProperty valueless("Name", WXNValue());
    EXPECT_TRUE(valueless == valueless) << "identity comes first";
    EXPECT_THROW(static_cast<void>(valueless == property), WexaBaseException);
}

TEST(WxnIWexaObject, EqualityByInstanceNameOnly)
{
    NamedObject disk(instanceName("CIM_Disk", "Id", "A1"));
    NamedObject volume(instanceName("CIM_Volume", "id", "a1", "other/ns"));
    NamedObject otherKey(instanceName("CIM_Disk", "Id", "B2"));
    NamedObject keyless(instanceName("CIM_Disk", nullptr, nullptr));
    NamedObject nameless{WXNInstanceName()};

    EXPECT_TRUE(disk == volume) << "class names and namespaces are not compared";
    EXPECT_FALSE(disk == otherKey);
    EXPECT_FALSE(keyless == keyless) << "no key properties, never equal";
    EXPECT_FALSE(nameless == nameless) << "no instance name, equal to nothing";
    EXPECT_FALSE(disk == nameless);
}

TEST(WxnIWexaObject, LocalNameSpace)
{
    EXPECT_TRUE(IWexaObject::getLocalNameSpace(WXNObject()).isNull());
    EXPECT_TRUE(IWexaObject::getLocalNameSpace(WXNObject(new BareObject)).isNull());
    WXNObject disk(new NamedObject(instanceName("CIM_Disk", "Id", "1", "root/vantor/qumo")));
    EXPECT_TRUE(IWexaObject::getLocalNameSpace(disk) == "root/vantor/qumo");
}
