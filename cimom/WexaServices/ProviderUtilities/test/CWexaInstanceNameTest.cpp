#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "WxnObjectTestSupport.h"
#include "WexaBaseException.h"

using qumo::CWexaInstanceNameHelper;

namespace {

struct Key {
    const char* name;
    const char* value;
};

struct PathCase {
    const char* text;
    bool parses;
    const char* host;
    const char* nameSpace;
    const char* className;
    std::vector<Key> keys;
};

WXNSmrPtr<IWexaInstanceName> makeName(const char* className, std::vector<Key> keys,
                                      WXNSmrPtr<IWexaNameSpacePath> path)
{
    WXNSmrPtr<TestPropertyList> list(new TestPropertyList);
    for (const Key& key : keys)
        list->append(textProperty(key.name, key.value, true));
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(WXNString(className), list, path));
}

std::string convertFailure(const char* text)
{
    try {
        CWexaInstanceNameHelper::convert(WXNString(text), true);
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("_parseReferenceString", str(e.getWhere())) << text;
        EXPECT_EQ(0, e.getCode()) << text;
        return str(e.getMessage());
    }
    return "no exception";
}

}  // namespace

TEST(WxnInstanceNameParser, TableOfPaths)
{
    const std::vector<PathCase> cases = {
        {"//host1/root/cimv2:CIM_Disk.Id=\"1\",Name=\"a b\"", true, "host1", "root/cimv2",
         "CIM_Disk", {{"Id", "1"}, {"Name", "a b"}}},
        {"CIM_Disk.Id=\"a:b\"", true, "", "", "CIM_Disk", {{"Id", "a:b"}}},
        {"root/cimv2:CIM_Disk.Id=\"a:b\"", true, "", "root/cimv2", "CIM_Disk", {{"Id", "a:b"}}},
        {"/root/cimv2:CIM_Disk.Id=\"x\"", true, "", "root/cimv2", "CIM_Disk", {{"Id", "x"}}},
        {"C.Flag=true", true, "", "", "C", {{"Flag", "true"}}},
        {"C.Flag=TRUE,Other=False", true, "", "", "C", {{"Flag", "TRUE"}, {"Other", "False"}}},
        {"C.Flag=tru", false, "", "", "", {}},
        {"C.Flag=truex", false, "", "", "", {}},
        {"C.N=12", true, "", "", "C", {{"N", "12"}}},
        {"C.N=12,", true, "", "", "C", {{"N", "12"}}},
        {"C.N=,M=\"2\"", true, "", "", "C", {{"N", ""}, {"M", "2"}}},
        {"C.", true, "", "", "C", {}},
        {"C.=\"v\"", true, "", "", "C", {{"", "v"}}},
        {"C.Q=\"say \\\"hi\\\" \\\\ ok\"", true, "", "", "C", {{"Q", "say \"hi\" \\ ok"}}},
        {"C.Q=\"bad \\n\"", false, "", "", "", {}},
        {"C.Q=\"open", false, "", "", "", {}},
        {"C.Q=\"a\"x", false, "", "", "", {}},
        {"C.Q", false, "", "", "", {}},
        {"root/cimv2:CIM_Disk", false, "", "", "", {}},
        {"//host", false, "", "", "", {}},
        {"//host/CIM_Disk.Id=\"1\"", false, "", "", "", {}},
        {"", false, "", "", "", {}},
        // A namespace with a full stop is read as a class name.
        {"root/v1.2:CIM_Disk=\"1\"", true, "", "", "root/v1", {{"2:CIM_Disk", "1"}}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.parses, CWexaInstanceNameHelper::isReferenceString(WXNString(c.text)));

        WXNString host, nameSpace, className;
        TestPropertyList keys;
        bool parsed = CWexaInstanceNameHelper::_parseReferenceString(
            WXNString(c.text), &host, &nameSpace, &className, &keys, false);
        ASSERT_EQ(c.parses, parsed);
        WXNSmrPtr<IWexaInstanceName> name = CWexaInstanceNameHelper::convert(WXNString(c.text), false);
        if (!c.parses) {
            EXPECT_TRUE(name.IsNull());
            continue;
        }
        EXPECT_EQ(c.host, str(host));
        EXPECT_EQ(c.nameSpace, str(nameSpace));
        EXPECT_EQ(c.className, str(className));
        ASSERT_EQ(c.keys.size(), keys.entries());
        ASSERT_FALSE(name.IsNull());
        EXPECT_EQ(c.className, str(name->getClassname()));
        EXPECT_EQ(c.host, str(name->getNameSpacePath()->getHost()));
        ASSERT_EQ(c.keys.size(), name->getNumberOfKeyProperties());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
            EXPECT_EQ(c.keys[i].name, str(key->getName())) << "key " << i;
            EXPECT_EQ(c.keys[i].value, str(key->getValue()->getAsString())) << "key " << i;
            EXPECT_EQ("string", str(key->getValue()->getType()->getName()));
            EXPECT_FALSE(key->isKey());
        }
    }
}

TEST(WxnInstanceNameParser, ThrowingMessages)
{
    EXPECT_EQ("Error parsing ClassName \"\"", convertFailure("//host"));
    EXPECT_EQ("Parsed Host but not the namespace", convertFailure("//host/CIM_Disk.Id=\"1\""));
    EXPECT_EQ("Error parsing key bindings", convertFailure("C.Flag=tru"));
    EXPECT_EQ("Error parsing ClassName \"\"", convertFailure("root/cimv2:CIM_Disk"));
    // An empty text fails quietly even when asked to throw.
    EXPECT_TRUE(CWexaInstanceNameHelper::convert(WXNString(), true).IsNull());

    WXNString className = "kept";
    try {
        CWexaInstanceNameHelper::_parseReferenceString(WXNString("NoDot"), nullptr, nullptr,
                                                       &className, nullptr, true);
        FAIL() << "no exception";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("Error parsing ClassName \"kept\"", str(e.getMessage()));
    }
}

TEST(WxnInstanceName, TextFormSortsKeysWithoutCase)
{
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath("srv", "root/cimv2"));
    WXNSmrPtr<IWexaInstanceName> name = makeName("CIM_Disk", {{"B", "2"}, {"a", "1"}}, path);
    EXPECT_EQ("cim_disk.a=\"1\",B=\"2\"", str(name->toString()));
    EXPECT_EQ("//srv/root/cimv2:cim_disk.a=\"1\",B=\"2\"", str(name->toFullPathString()));
    EXPECT_FALSE(name->isClass());
    EXPECT_TRUE(makeName("CIM_Disk", {}, path)->isClass());
    EXPECT_THROW(name->getKeyPropertyAt(2), WXNBoundsException);

    // A reference text between quotes gets its quotes escaped.
    WXNSmrPtr<IWexaInstanceName> holder =
        makeName("Holder", {{"Ref", "CIM_Disk.Id=\"1\""}}, path);
    EXPECT_EQ("holder.Ref=\"CIM_Disk.Id=\\\"1\\\"\"", str(holder->toString()));
    // The escaped text parses back to the original reference.
    WXNSmrPtr<IWexaInstanceName> back = CWexaInstanceNameHelper::convert(holder->toString(), true);
    EXPECT_EQ("CIM_Disk.Id=\"1\"", str(back->getKeyPropertyAt(0)->getValue()->getAsString()));
}

TEST(WxnInstanceName, CachedTextAndCopies)
{
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath("", "root/cimv2"));
    WXNSmrPtr<IWexaInstanceName> name = makeName("C", {{"Id", "1"}}, path);
    WXNSmrPtr<IWexaInstanceName> copy(new CWexaInstanceName(*name));

    // The shared key changes, the cached text does not.
    name->getKeyPropertyAt(0)->setValue(textValue("2"));
    EXPECT_EQ("c.Id=\"1\"", str(name->toString()));
    EXPECT_EQ("2", str(name->getKeyPropertyAt(0)->getValue()->getAsString()));
    // The copy holds its own properties and shares the path.
    EXPECT_EQ("1", str(copy->getKeyPropertyAt(0)->getValue()->getAsString()));
    EXPECT_TRUE(copy->getNameSpacePath() == name->getNameSpacePath());

    name->setNameSpacePath(WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("h", "x")));
    EXPECT_EQ("c.Id=\"2\"", str(name->toString()));
    EXPECT_EQ("x", str(name->getNameSpacePath()->getLocalNameSpacePath()));
}

TEST(WxnInstanceName, Equality)
{
    WXNSmrPtr<IWexaNameSpacePath> p1(new CWexaNameSpacePath("a", "root/one"));
    WXNSmrPtr<IWexaNameSpacePath> p2(new CWexaNameSpacePath("b", "root/two"));
    WXNSmrPtr<IWexaInstanceName> a = makeName("X", {{"Id", "Abc"}, {"n", "1"}}, p1);
    WXNSmrPtr<IWexaInstanceName> b = makeName("Y", {{"N", "1"}, {"ID", "aBC"}}, p2);
    WXNSmrPtr<IWexaInstanceName> c = makeName("X", {{"Id", "Abd"}, {"n", "1"}}, p1);
    WXNSmrPtr<IWexaInstanceName> d = makeName("X", {{"Id", "Abc"}}, p1);
    WXNSmrPtr<IWexaInstanceName> none = makeName("X", {}, p1);
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *c);
    EXPECT_FALSE(*a == *d);
    EXPECT_FALSE(*none == *none);
}

TEST(WxnInstanceName, FromObject)
{
    WXNSmrPtr<TestPropertyList> props(new TestPropertyList);
    props->append(textProperty("Id", "7", true));
    props->append(textProperty("Size", "10", false));
    WXNSmrPtr<IWexaObject> object(
        new CWexaBaseObject(WXNString("root/x"), WXNString("CIM_Disk"), WXNString(), props));

    CWexaInstanceName name(object, WXNSmrPtr<IWexaNameSpacePath>());
    EXPECT_EQ("CIM_Disk", str(name.getClassname()));
    EXPECT_EQ("", str(name.getNameSpacePath()->getHost()));
    EXPECT_EQ("root/vantor/qumo", str(name.getNameSpacePath()->getLocalNameSpacePath()));
    ASSERT_EQ(1u, name.getNumberOfKeyProperties());
    // Shared, not copied.
    EXPECT_TRUE(name.getKeyPropertyAt(0) == object->getPropertyByName("id"));
    EXPECT_THROW(CWexaInstanceName(WXNSmrPtr<IWexaObject>(), WXNSmrPtr<IWexaNameSpacePath>()),
                 WexaBaseException);
}
