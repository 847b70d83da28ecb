#include <gtest/gtest.h>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "SMISIndicationFactory.h"

using qumo::SMISIndicationFactory;

namespace {

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Keys;

WXNSmrPtr<IWexaNameSpacePath> nsPath(const char* host, const char* ns = "root/vantor/qumo")
{
    return WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(host, ns));
}

WXNSmrPtr<IWexaProperty> key(const char* name, IWexaValue* value)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, WXNSmrPtr<IWexaValue>(value), true));
}

WXNSmrPtr<IWexaProperty> key(const char* name, const char* text)
{
    return key(name, new CWexaValue(WXNString(text)));
}

WXNSmrPtr<IWexaInstanceName> name(const char* cls, const WXNSmrPtr<IWexaNameSpacePath>& path,
                                  std::initializer_list<WXNSmrPtr<IWexaProperty> > keys)
{
    WXNSmrPtr<Keys> list(new Keys());
    for (const auto& k : keys)
        list->append(k);
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(cls, list, path));
}

WXNSmrPtr<IWexaProperty> ref(const char* keyName, const WXNSmrPtr<IWexaInstanceName>& target)
{
    return key(keyName, new CWexaValue(target));
}

WXNSmrPtr<IWexaObject> instance(const char* host, const char* nameValue)
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList());
    props->append(key("Name", nameValue));
    props->append(key("Id", "7"));
    props->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Size", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("10"))), false)));
    return CWexaObject::iPtr(WXNSmrPtr<CWexaObject>(new CWexaObject(nsPath(host), "C", "", props)));
}

std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : (const char*)s);
}

}  // namespace

TEST(SMISIndicationFactoryTest, ModelPaths)
{
    WXNSmrPtr<IWexaInstanceName> h1 = name("C", nsPath("h1"), {key("Name", "a"), key("Id", "7")});
    WXNSmrPtr<IWexaInstanceName> local = name("C", nsPath("LOCALHOST"), {key("Name", "a")});
    WXNSmrPtr<IWexaInstanceName> noHost = name("C", nsPath(""), {key("Name", "a")});
    WXNSmrPtr<IWexaInstanceName> lvl3 = name("D", nsPath(""), {key("K", "z")});
    WXNSmrPtr<IWexaInstanceName> lvl2 = name("D", nsPath(""), {ref("R", lvl3)});
    WXNSmrPtr<IWexaInstanceName> lvl1 = name("D", nsPath(""), {ref("R", lvl2)});
    WXNSmrPtr<IWexaInstanceName> lvl0 = name("D", nsPath(""), {ref("R", lvl1)});
    WXNSmrPtr<IWexaInstanceName> refToH1 = name("E", nsPath(""), {ref("Ref", h1)});
    struct Case {
        const char* what;
        WXNString actual;
        const char* expected;
    } cases[] = {
        {"own host wins", SMISIndicationFactory::createModelPath(h1, "srv", 0),
         "//h1/root/vantor/qumo:C.Id=\"7\",Name=\"a\""},
        {"localhost in capitals is local", SMISIndicationFactory::createModelPath(local, "srv", 0),
         "//srv/root/vantor/qumo:C.Name=\"a\""},
        {"no host anywhere", SMISIndicationFactory::createModelPath(noHost, "", 0),
         "///root/vantor/qumo:C.Name=\"a\""},
        {"case-insensitive key order",
         SMISIndicationFactory::createLocalModelPath(
             name("C", nsPath("h"), {key("b", "2"), key("C", "3"), key("a", "1")}), 0),
         "root/vantor/qumo:C.a=\"1\",b=\"2\",C=\"3\""},
        {"no keys", SMISIndicationFactory::createLocalModelPath(name("C", nsPath("h"), {}), 0),
         "root/vantor/qumo:C."},
        {"null key value skipped",
         SMISIndicationFactory::createLocalModelPath(
             name("C", nsPath("h"), {key("a", "1"), key("b", (IWexaValue*)nullptr), key("c", "3")}), 0),
         "root/vantor/qumo:C.a=\"1\",c=\"3\""},
        {"first key null",
         SMISIndicationFactory::createLocalModelPath(
             name("C", nsPath("h"), {key("a", (IWexaValue*)nullptr), key("b", "2")}), 0),
         "root/vantor/qumo:C.b=\"2\""},
        {"quote left unescaped",
         SMISIndicationFactory::createLocalModelPath(name("C", nsPath("h"), {key("a", "x\"y\\")}), 0),
         "root/vantor/qumo:C.a=\"x\"y\\\""},
        {"reference written with host", SMISIndicationFactory::createModelPath(refToH1, "srv", 0),
         "//srv/root/vantor/qumo:E.Ref=\"//h1/root/vantor/qumo:C.Id=\\\"7\\\",Name=\\\"a\\\"\""},
        {"reference written local", SMISIndicationFactory::createLocalModelPath(refToH1, 0),
         "root/vantor/qumo:E.Ref=\"root/vantor/qumo:C.Id=\\\"7\\\",Name=\\\"a\\\"\""},
        {"empty host keeps nested local", SMISIndicationFactory::createModelPath(refToH1, "", 0),
         "///root/vantor/qumo:E.Ref=\"root/vantor/qumo:C.Id=\\\"7\\\",Name=\\\"a\\\"\""},
        {"escapes 1, 3, 5", SMISIndicationFactory::createLocalModelPath(lvl0, 0),
         "root/vantor/qumo:D.R=\"root/vantor/qumo:D.R=\\\"root/vantor/qumo:D.R=\\\\\\\"root/vantor/qumo:D."
         "K=\\\\\\\\\\\"z\\\\\\\\\\\"\\\\\\\"\\\"\""},
        {"null name", SMISIndicationFactory::createModelPath(WXNSmrPtr<IWexaInstanceName>(), "h", 0), ""},
        {"null name local", SMISIndicationFactory::createLocalModelPath(WXNSmrPtr<IWexaInstanceName>(), 0), ""},
        {"null namespace path",
         SMISIndicationFactory::createModelPath(name("C", WXNSmrPtr<IWexaNameSpacePath>(), {key("a", "1")}),
                                                "h", 0),
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.actual), c.expected) << c.what;
}

TEST(SMISIndicationFactoryTest, LifeCycleIndications)
{
    WXNSmrPtr<IWexaObject> source = instance("", "a");
    WXNSmrPtr<IWexaObject> previous = instance("", "old");
    WXNSmrPtr<CWexaObject> created = SMISIndicationFactory::createInstCreation("id-1", source);
    WXNSmrPtr<CWexaObject> deleted = SMISIndicationFactory::createInstDeletion("id-2", source);
    WXNSmrPtr<CWexaObject> modified = SMISIndicationFactory::createInstModification("id-3", source, previous);
    WXNSmrPtr<CWexaObject> modifiedNoPrev =
        SMISIndicationFactory::createInstModification("id-4", source, WXNSmrPtr<IWexaObject>());
    struct Case {
        const char* what;
        WXNSmrPtr<CWexaObject> indication;
        const char* className;
        const char* id;
        size_t count;
    } cases[] = {
        {"creation", created, "CIM_InstCreation", "id-1", 4},
        {"deletion", deleted, "CIM_InstDeletion", "id-2", 4},
        {"modification", modified, "CIM_InstModification", "id-3", 5},
        {"modification without previous", modifiedNoPrev, "CIM_InstModification", "id-4", 4},
    };
    const char* order[] = {"IndicationIdentifier", "IndicationTime", "SourceInstanceModelPath", "SourceInstance",
                           "PreviousInstance"};
    for (const Case& c : cases) {
        ASSERT_FALSE(c.indication.IsNull()) << c.what;
        EXPECT_EQ(str(c.indication->getClassName()), c.className) << c.what;
        EXPECT_EQ(str(c.indication->getNameSpace()), "root/vantor/qumo") << c.what;
        ASSERT_EQ(c.indication->getNumberOfProperties(), c.count) << c.what;
        for (size_t i = 0; i < c.count; ++i) {
            WXNSmrPtr<IWexaProperty> p = c.indication->getPropertyAt(i);
            EXPECT_EQ(str(p->getName()), order[i]) << c.what << " " << i;
            EXPECT_FALSE(p->isKey()) << c.what << " " << i;
        }
        EXPECT_EQ(str(c.indication->getPropertyAt(0)->getValue()->getAsString()), c.id) << c.what;
        EXPECT_EQ(str(c.indication->getPropertyAt(1)->getType()->getName()),
                  str(CWexaType::datetime->getName()))
            << c.what;
        EXPECT_FALSE(c.indication->getPropertyAt(1)->getValue()->getAsString().isNull()) << c.what;
        EXPECT_EQ(str(c.indication->getPropertyAt(2)->getValue()->getAsString()),
                  "//localhost/root/vantor/qumo:C.Id=\"7\",Name=\"a\"")
            << c.what;
        WXNSmrPtr<IWexaValue> embedded = c.indication->getPropertyAt(3)->getValue();
        EXPECT_EQ(embedded->getObject().Get(), source.Get()) << c.what;
        EXPECT_EQ(str(embedded->getType()->getName()), "C") << c.what;
    }

    // The source is shared, the previous instance copied.
    WXNSmrPtr<IWexaObject> prevCopy = modified->getPropertyAt(4)->getValue()->getObject();
    ASSERT_FALSE(prevCopy.IsNull());
    EXPECT_NE(prevCopy.Get(), previous.Get());
    EXPECT_EQ(prevCopy->getNumberOfProperties(), previous->getNumberOfProperties());
    previous->getPropertyByName("Size")->setValue(WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("99"))));
    source->getPropertyByName("Size")->setValue(WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("42"))));
    EXPECT_EQ(str(prevCopy->getPropertyByName("Size")->getValue()->getAsString()), "10");
    EXPECT_EQ(str(modified->getPropertyAt(3)->getValue()->getObject()->getPropertyByName("Size")->getValue()
                      ->getAsString()),
              "42");
}

TEST(SMISIndicationFactoryTest, NoIndicationWithoutSource)
{
    WXNSmrPtr<IWexaObject> none;
    WXNSmrPtr<IWexaObject> previous = instance("h", "p");
    EXPECT_TRUE(SMISIndicationFactory::createInstCreation("x", none).IsNull());
    EXPECT_TRUE(SMISIndicationFactory::createInstDeletion("x", none).IsNull());
    EXPECT_TRUE(SMISIndicationFactory::createInstModification("x", none, previous).IsNull());
}

TEST(SMISIndicationFactoryTest, AlertIndication)
{
    WXNSmrPtr<CWexaObject> alert = SMISIndicationFactory::createAlertIndication(
        "al-1", "elem", 2, 3, 4, 5, "CIM_ComputerSystem", "sys", "prov");
    ASSERT_FALSE(alert.IsNull());
    EXPECT_EQ(str(alert->getClassName()), "CIM_AlertIndication");
    struct Case {
        const char* name;
        const char* type;
        const char* value;
    } cases[] = {
        {"IndicationIdentifier", "string", "al-1"},
        {"IndicationTime", "datetime", nullptr},
        {"AlertingManagedElement", "string", "elem"},
        {"AlertingElementFormat", "uint16", "2"},
        {"AlertType", "uint16", "3"},
        {"PerceivedSeverity", "uint16", "4"},
        {"ProbableCause", "uint16", "5"},
        {"SystemCreationClassName", "string", "CIM_ComputerSystem"},
        {"SystemName", "string", "sys"},
        {"ProviderName", "string", "prov"},
    };
    ASSERT_EQ(alert->getNumberOfProperties(), sizeof(cases) / sizeof(cases[0]));
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        WXNSmrPtr<IWexaProperty> p = alert->getPropertyAt(i);
        EXPECT_EQ(str(p->getName()), cases[i].name) << i;
        EXPECT_EQ(str(p->getType()->getName()), cases[i].type) << cases[i].name;
        EXPECT_FALSE(p->isKey()) << cases[i].name;
        if (cases[i].value) {
            EXPECT_EQ(str(p->getValue()->getAsString()), cases[i].value) << cases[i].name;
        }
    }
}
