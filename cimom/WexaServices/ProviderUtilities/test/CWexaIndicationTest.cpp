// Legacy indications: what they keep, their one-line text for plain
// instances and associations, and the defaults of the two interfaces.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "CWexaDebugTools.h"
#include "CWexaIndication.h"
#include "CWexaInstanceName.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaSubscriber.h"

namespace {

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;
typedef WXNSmrPtr<WXNValSlist<WXNString> > Names;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

Names namesOf(std::initializer_list<const char*> names)
{
    Names l(new WXNValSlist<WXNString>);
    for (const char* n : names)
        l->append(n);
    return l;
}

WXNSmrPtr<IWexaProperty> textProperty(const char* name, const char* value, bool isKey)
{
    return WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(name, WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value))), isKey));
}

WXNSmrPtr<IWexaInstanceName> nameOf(const char* className, const char* keyName, const char* key)
{
    WXNSmrPtr<Properties> keys(new Properties);
    keys->append(textProperty(keyName, key, true));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(className, keys, WXNSmrPtr<IWexaNameSpacePath>()));
}

WXNSmrPtr<IWexaProperty> referenceProperty(const char* name, WXNSmrPtr<IWexaInstanceName> target)
{
    return WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(name, WXNSmrPtr<IWexaValue>(new CWexaValue(target)), true));
}

WXNSmrPtr<IWexaObject> disk()
{
    WXNSmrPtr<Properties> props(new Properties);
    props->append(textProperty("DeviceID", "d1", true));
    props->append(textProperty("Size", "100", false));
    return WXNSmrPtr<IWexaObject>(new CWexaObject("root/cimv2", "CIM_Disk", "", props));
}

WXNSmrPtr<IWexaIndication> indicationOf(WXNSmrPtr<IWexaObject> object, int type, Names changed)
{
    return WXNSmrPtr<IWexaIndication>(new CWexaIndication(
        object, static_cast<IWexaIndication::IndicationType>(type), changed, nullptr,
        IWexaIndication::IndicationInstance, Names(), false));
}

TEST(WxnIndication, KeepsWhatItWasMadeWith)
{
    WXNSmrPtr<IWexaObject> object = disk();
    Names changed = namesOf({"Size"});
    Names classes = namesOf({"CIM_Disk"});
    int data = 0;
    CWexaIndication ind(object, IWexaIndication::IndicationEnterRelationship, changed, &data,
                        IWexaIndication::IndicationBoth, classes, true);
    EXPECT_EQ(IWexaIndication::IndicationEnterRelationship, ind.getIndicationType());
    EXPECT_EQ(object.Get(), ind.getObject().Get());
    EXPECT_EQ(changed.Get(), ind.getChangedProperties().Get());
    EXPECT_EQ(&data, ind.getIndicationData());
    EXPECT_EQ(IWexaIndication::IndicationBoth, ind.getIndicationIntent());
    EXPECT_EQ(classes.Get(), ind.getIndicationClassList().Get());
    EXPECT_TRUE(ind.isBellwether());

    Names other = namesOf({"CIM_Volume"});
    ind.setIndicationClassList(other);
    EXPECT_EQ(other.Get(), ind.getIndicationClassList().Get());
    ind.setIndicationClassList(Names());
    EXPECT_TRUE(ind.getIndicationClassList().IsNull());

    CWexaIndication empty(WXNSmrPtr<IWexaObject>(), IWexaIndication::IndicationInvalid, Names(),
                          nullptr, IWexaIndication::IndicationInvalidIntent, Names(), false);
    EXPECT_TRUE(empty.getObject().IsNull());
    EXPECT_TRUE(empty.getChangedProperties().IsNull());
    EXPECT_EQ(nullptr, empty.getIndicationData());
    EXPECT_FALSE(empty.isBellwether());
}

TEST(WxnIndication, TextOfAPlainInstance)
{
    WXNSmrPtr<IWexaObject> object = disk();
    std::string name = str(object->getInstanceName()->toString());
    ASSERT_FALSE(name.empty());

    EXPECT_EQ("Change " + name + " (Size Name ) ",
              str(indicationOf(object, 1, namesOf({"Size", "Name"}))->toString()));
    EXPECT_EQ("Addition " + name + " () ", str(indicationOf(object, 2, namesOf({}))->toString()));
    EXPECT_EQ("Removal " + name, str(indicationOf(object, 4, Names())->toString()));
    EXPECT_EQ("Destruction", str(indicationOf(WXNSmrPtr<IWexaObject>(), 16, Names())->toString()));
    EXPECT_EQ("Creation (A ) ",
              str(indicationOf(WXNSmrPtr<IWexaObject>(), 8, namesOf({"A"}))->toString()));
    WXNSmrPtr<IWexaIndication> change = indicationOf(object, 1, namesOf({"Size"}));
    EXPECT_EQ(str(change->toString()), str(CWexaDebugTools::indicationToString(change)));
}

TEST(WxnIndication, TypesWithoutAWordGiveNoText)
{
    WXNSmrPtr<IWexaObject> object = disk();
    const int types[] = {0, 128, 256, 3, 1 | 64, 512};
    for (int type : types)
        EXPECT_EQ("", str(indicationOf(object, type, namesOf({"Size"}))->toString())) << type;
    const struct {
        int type;
        const char* word;
    } words[] = {{32, "EnterRelationship"}, {64, "LeaveRelationship"}};
    for (const auto& w : words)
        EXPECT_EQ(w.word, str(indicationOf(WXNSmrPtr<IWexaObject>(), w.type, Names())->toString()));
}

TEST(WxnIndication, TextOfAnAssociationNamesBothEnds)
{
    WXNSmrPtr<IWexaInstanceName> left = nameOf("CIM_Disk", "DeviceID", "d1");
    WXNSmrPtr<IWexaInstanceName> right = nameOf("CIM_Volume", "VolumeID", "v1");
    WXNSmrPtr<Properties> props(new Properties);
    props->append(referenceProperty("Antecedent", left));
    props->append(referenceProperty("Dependent", right));
    WXNSmrPtr<IWexaObject> assoc(new CWexaObject("root/cimv2", "CIM_BasedOn", "", props));
    std::string own = str(assoc->getInstanceName()->toString());

    EXPECT_EQ("EnterRelationship {" + str(left->toString()) + "} {" + own + "} {" +
                  str(right->toString()) + "}",
              str(indicationOf(assoc, 32, Names())->toString()));

    // A reference property without a target contributes nothing.
    WXNSmrPtr<Properties> half(new Properties);
    half->append(referenceProperty("Antecedent", left));
    WXNSmrPtr<IWexaType> volumeRef(new CWexaType("CIM_Volume", false, true, false, false, false));
    half->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Dependent", WXNSmrPtr<IWexaValue>(new CWexaValue(volumeRef)), true)));
    WXNSmrPtr<IWexaObject> halfAssoc(new CWexaObject("root/cimv2", "CIM_BasedOn", "", half));
    std::string halfOwn = str(halfAssoc->getInstanceName()->toString());
    EXPECT_EQ("LeaveRelationship {" + str(left->toString()) + "} {" + halfOwn + "} (x ) ",
              str(indicationOf(halfAssoc, 64, namesOf({"x"}))->toString()));
}

class BareIndication : public IWexaIndication {
};

class BareSubscriber : public IWexaSubscriber {
};

TEST(WxnIndication, InterfaceDefaults)
{
    BareIndication bare;
    EXPECT_EQ(IWexaIndication::IndicationInvalid, bare.getIndicationType());
    EXPECT_TRUE(bare.getObject().IsNull());
    EXPECT_TRUE(bare.getChangedProperties().IsNull());
    EXPECT_EQ(nullptr, bare.getIndicationData());
    EXPECT_EQ(IWexaIndication::IndicationInvalidIntent, bare.getIndicationIntent());
    EXPECT_EQ("", str(bare.toString()));
    bare.setIndicationClassList(namesOf({"A"}));
    EXPECT_TRUE(bare.getIndicationClassList().IsNull());
    EXPECT_FALSE(bare.isBellwether());

    BareSubscriber subscriber;
    EXPECT_FALSE(subscriber.notify(indicationOf(disk(), 1, Names())));
}

}  // namespace
