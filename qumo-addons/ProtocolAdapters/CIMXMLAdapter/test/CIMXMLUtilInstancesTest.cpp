// The writer's instances: INSTANCE with property lists and class origin,
// the path wrappers, query-result objects and the class lookup.
#include <cstring>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CIMOMException.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "WXNdatetime.h"
#include "MetadataTestSupport.h"
#include "WriterTestSupport.h"

namespace {

using namespace cxawriter;
using cimtest::FakeObject;
using cimtest::instanceName;
using cimtest::str;

// Qumo_Item{Id="i1"} in root/cimv2 with the properties Id, Size, Note.
WXNSmrPtr<IWexaObject> item(const char* id = "i1", const char* nameSpace = "root/cimv2")
{
    FakeObject* object =
        new FakeObject("Qumo_Item", instanceName("Qumo_Item", {{"Id", str(id)}}, "", nameSpace));
    object->add("Id", str(id));
    object->add("Size", u32(7));
    object->add("Note", str("a & b"));
    return WXNSmrPtr<IWexaObject>(object);
}

CIMXMLUtil::PropertyList names(std::initializer_list<const char*> items)
{
    CIMXMLUtil::PropertyList list(new WXNValSlist<WXNString>());
    for (const char* name : items)
        list->append(name);
    return list;
}

std::string instanceOf(const WXNSmrPtr<IWexaObject>& object, CIMXMLUtil::PropertyList list,
                       const WXNSmrPtr<IWexaClass>& cls = WXNSmrPtr<IWexaClass>(), bool origin = false)
{
    return written([&](std::ostream& o) {
        CIMXMLUtil::streamInstance(o, *object, list, true, cls, origin, false);
    });
}

// The property names of an INSTANCE text, in order.
std::string propertyOrder(const std::string& text)
{
    std::string order;
    for (size_t at = text.find("NAME=\""); at != std::string::npos; at = text.find("NAME=\"", at + 1)) {
        if (at > 0 && text[at - 1] == 'S')
            continue;  // CLASSNAME
        const size_t start = at + 6;
        order += text.substr(start, text.find('"', start) - start) + " ";
    }
    return order;
}

TEST(CIMXMLUtilInstances, PropertyListsChooseAndOrder)
{
    cimtest::ServerLog log;
    const WXNSmrPtr<IWexaObject> object = item();
    struct Case {
        const char* name;
        CIMXMLUtil::PropertyList list;
        const char* order;
    };
    const Case cases[] = {
        {"all, in the object's order", CIMXMLUtil::PropertyList(), "Id Size Note "},
        {"the list's order", names({"note", "ID"}), "Note Id "},
        {"missing names skipped", names({"Size", "Absent"}), "Size "},
        {"named twice, written once, where first named", names({"Size", "Id", "size"}), "Size Id "},
        {"case ignored", names({"nOTE", "SIZE", "iD"}), "Note Size Id "},
        {"empty list, no property", names({}), ""},
        {"only names the object lacks", names({"Absent", "Other"}), ""},
    };
    for (const Case& c : cases) {
        const std::string out = instanceOf(object, c.list);
        EXPECT_EQ(0u, out.find("<INSTANCE CLASSNAME=\"Qumo_Item\">\n")) << c.name;
        EXPECT_EQ(c.order, propertyOrder(out)) << c.name << "\n" << out;
        EXPECT_EQ(out.size() - 12, out.rfind("</INSTANCE>\n")) << c.name;
    }
}

// One reply writes many instances with one list, or with several lists
// in turn: each instance gets the properties its own list names, and a
// list of tens of thousands of names chooses as a short one does.
TEST(CIMXMLUtilInstances, PropertyListsAcrossOneReply)
{
    cimtest::ServerLog log;
    CIMXMLUtil::PropertyList many(new WXNValSlist<WXNString>());
    for (int i = 0; i < 32768; ++i)
        many->append(WXNString(("Absent" + std::to_string(i)).c_str()));
    many->append("note");
    many->append("SIZE");
    const CIMXMLUtil::PropertyList shortList = names({"Id"});
    const struct {
        const char* name;
        std::vector<CIMXMLUtil::PropertyList> lists;
        std::vector<std::string> orders;
    } cases[] = {
        {"one long list for every instance", {many, many, many}, {"Note Size ", "Note Size ", "Note Size "}},
        {"lists in turn", {many, shortList, many, CIMXMLUtil::PropertyList(), shortList},
         {"Note Size ", "Id ", "Note Size ", "Id Size Note ", "Id "}},
    };
    for (const auto& c : cases) {
        CIMXMLStream out;
        std::vector<size_t> ends;
        for (size_t i = 0; i < c.lists.size(); ++i) {
            CIMXMLUtil::streamInstance(out, *item(std::to_string(i).c_str()), c.lists[i], true,
                                       WXNSmrPtr<IWexaClass>(), false, false);
            ends.push_back(out.str().size());
        }
        const std::string text = out.str();
        for (size_t i = 0; i < ends.size(); ++i) {
            const size_t begin = i == 0 ? 0 : ends[i - 1];
            EXPECT_EQ(c.orders[i], propertyOrder(text.substr(begin, ends[i] - begin))) << c.name << " " << i;
        }
    }
}

TEST(CIMXMLUtilInstances, ClassOriginFromTheClass)
{
    cxameta::Class* base = new cxameta::Class("Qumo_Base");
    WXNSmrPtr<IWexaClass> baseHolder(base);
    base->property("Note", cxameta::type("string"));
    cxameta::Class* cls = new cxameta::Class("Qumo_Item", baseHolder);
    WXNSmrPtr<IWexaClass> clsHolder(cls);
    cls->property("Id", cxameta::type("string"));
    cls->property("Size", cxameta::type("uint32"));
    const WXNSmrPtr<IWexaObject> object = item();

    const std::string out = instanceOf(object, CIMXMLUtil::PropertyList(), clsHolder, true);
    EXPECT_NE(std::string::npos,
              out.find("<PROPERTY NAME=\"Note\" TYPE=\"string\" CLASSORIGIN=\"Qumo_Base\" "
                       "PROPAGATED=\"true\">"))
        << out;
    EXPECT_NE(std::string::npos,
              out.find("<PROPERTY NAME=\"Size\" TYPE=\"uint32\" CLASSORIGIN=\"Qumo_Item\">"))
        << out;
    EXPECT_DTD_VALID(reply(out, "GetInstance"));
    // Asked for, but no class to tell it: no class origin anywhere.
    EXPECT_EQ(std::string::npos,
              instanceOf(object, CIMXMLUtil::PropertyList(), WXNSmrPtr<IWexaClass>(), true)
                  .find("CLASSORIGIN"));
    EXPECT_EQ(std::string::npos,
              instanceOf(object, CIMXMLUtil::PropertyList(), clsHolder, false).find("CLASSORIGIN"));
}

TEST(CIMXMLUtilInstances, WrappersGoldenAndValid)
{
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    const WXNSmrPtr<IWexaObject> first = item("i1");
    const WXNSmrPtr<IWexaObject> second = item("i<2");
    const WXNSmrPtr<IWexaClass> noClass;
    const CIMXMLUtil::PropertyList all;

    const std::string named = written([&](std::ostream& o) {
        CIMXMLUtil::streamValueNamedInstance(o, *first, all, true, noClass, false);
        CIMXMLUtil::streamValueNamedInstance(o, *second, names({"Size"}), true, noClass, false);
    });
    const std::string enumeration = reply(named, "EnumerateInstances");
    expectGolden("named-instances.xml", enumeration);
    EXPECT_DTD_VALID(enumeration);

    const std::string withPath = written([&](std::ostream& o) {
        CIMXMLUtil::streamValueObjectWithPath(o, *first, all, true, noClass, false);
    });
    const std::string associators = reply(withPath, "Associators");
    expectGolden("object-with-path.xml", associators);
    EXPECT_DTD_VALID(associators);

    const std::string instanceWithPath = written([&](std::ostream& o) {
        CIMXMLUtil::streamInstanceWithPath(o, *first, all, true, noClass, false);
    });
    EXPECT_EQ("<VALUE.INSTANCEWITHPATH>\n<INSTANCEPATH>\n",
              instanceWithPath.substr(0, std::string("<VALUE.INSTANCEWITHPATH>\n<INSTANCEPATH>\n").size()));
    EXPECT_EQ(withPath.substr(std::string("<VALUE.OBJECTWITHPATH>\n").size(),
                              withPath.size() - std::string("<VALUE.OBJECTWITHPATH>\n").size() -
                                  std::string("</VALUE.OBJECTWITHPATH>\n").size()),
              instanceWithPath.substr(std::string("<VALUE.INSTANCEWITHPATH>\n").size(),
                                      instanceWithPath.size() -
                                          std::string("<VALUE.INSTANCEWITHPATH>\n").size() -
                                          std::string("</VALUE.INSTANCEWITHPATH>\n").size()));

    // An object without a name cannot be written with its path.
    FakeObject* nameless = new FakeObject("Qumo_Item", WXNSmrPtr<IWexaInstanceName>());
    const WXNSmrPtr<IWexaObject> namelessObject(nameless);
    CIMXMLStream out;
    EXPECT_ANY_THROW(CIMXMLUtil::streamValueNamedInstance(out, *namelessObject, all, true, noClass, false));
}

// Another implementation of an instance name with the model's content.
class OtherName : public CWexaInstanceName {
public:
    using CWexaInstanceName::CWexaInstanceName;
};

// The writer reads the model's own classes in place and everything else
// through the interface: both ways write the same bytes.
TEST(CIMXMLUtilInstances, TheModelsOwnClassesAndOtherImplementationsWriteTheSameBytes)
{
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;
    const WXNSmrPtr<IWexaNameSpacePath> nameSpace(new CWexaNameSpacePath("", "root/cimv2"));
    const std::vector<std::pair<const char*, WXNSmrPtr<IWexaValue> > > values = {
        {"Id", str("i<1")},
        {"Size", u32(7)},
        {"Count", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNuint64(1) << 40, CWexaType::uint64))},
        {"Offset", WXNSmrPtr<IWexaValue>(new CWexaValue(-5, CWexaType::sint32))},
        {"Flag", WXNSmrPtr<IWexaValue>(new CWexaValue(true, CWexaType::boolean))},
        {"Stamp", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNdatetime("20261217091500.000000+000")))},
        {"Note", str("a & \"b\"\n")},
        {"Empty", str("")},
        {"Unset", WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::string))},
    };
    WXNSmrPtr<Properties> own(new Properties());
    FakeObject* fake = new FakeObject("Qumo_Item", WXNSmrPtr<IWexaInstanceName>());
    const WXNSmrPtr<IWexaObject> other(fake);
    WXNSmrPtr<Properties> otherKeys(new Properties());
    for (const auto& v : values) {
        const bool key = std::string(v.first) == "Id";
        own->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(v.first, v.second, key)));
        fake->add(v.first, v.second);
    }
    otherKeys->append(WXNSmrPtr<IWexaProperty>(
        new cimtest::FakeProperty("Id", CWexaType::string, values[0].second)));
    fake->_name = new OtherName("Qumo_Item", otherKeys, nameSpace);
    const WXNSmrPtr<IWexaObject> model(new CWexaObject(nameSpace, "Qumo_Item", "", own));
    const WXNSmrPtr<IWexaClass> noClass;

    struct Case {
        const char* name;
        std::function<void(std::ostream&, IWexaObject&)> write;
    } cases[] = {
        {"named instance",
         [&](std::ostream& o, IWexaObject& x) {
             CIMXMLUtil::streamValueNamedInstance(o, x, CIMXMLUtil::PropertyList(), true, noClass,
                                                  false);
         }},
        {"named instance with a property list",
         [&](std::ostream& o, IWexaObject& x) {
             CIMXMLUtil::streamValueNamedInstance(o, x, names({"note", "id", "missing"}), true,
                                                  noClass, false);
         }},
        {"object with path",
         [&](std::ostream& o, IWexaObject& x) {
             CIMXMLUtil::streamValueObjectWithPath(o, x, CIMXMLUtil::PropertyList(), true,
                                                   noClass, false);
         }},
        {"embedded instance",
         [&](std::ostream& o, IWexaObject& x) {
             CIMXMLUtil::streamInstance(o, x, CIMXMLUtil::PropertyList(), true, noClass, false,
                                        true);
         }},
    };
    for (const Case& c : cases) {
        cimtest::ServerLog log;
        const std::string fromModel = written([&](std::ostream& o) { c.write(o, *model); });
        const std::string fromOther = written([&](std::ostream& o) { c.write(o, *other); });
        EXPECT_EQ(fromModel, fromOther) << c.name;
        for (const auto& line : log.lines)
            EXPECT_EQ(line.severity, qumo::log::ILogDestination::LOGSEV_TRACE)
                << c.name << ": " << line.source << " " << line.text;
        EXPECT_NE(fromModel.find("i&"), std::string::npos) << c.name << "\n" << fromModel;
    }
}

// One reply of many instances: what the writer keeps of a class from one
// instance to the next follows every change of class, property name and
// type, and the bytes stay those of the general way.
TEST(CIMXMLUtilInstances, ManyInstancesInOneReplyWriteTheSameBytesEitherWay)
{
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;
    typedef std::vector<std::pair<const char*, WXNSmrPtr<IWexaValue> > > Values;
    const WXNSmrPtr<IWexaNameSpacePath> nameSpace(new CWexaNameSpacePath("", "root/cimv2"));
    const WXNSmrPtr<IWexaNameSpacePath> otherSpace(new CWexaNameSpacePath("", "root/other"));
    const auto value = [](IWexaValue* v) { return WXNSmrPtr<IWexaValue>(v); };
    struct Instance {
        const char* className;
        const WXNSmrPtr<IWexaNameSpacePath>* nameSpace;
        Values values;  // the first is the key
    };
    const Instance instances[] = {
        {"Qumo_Item", &nameSpace, {{"Id", str("a")}, {"Size", u32(7)}, {"Note", str("x&y")}}},
        {"Qumo_Item", &nameSpace, {{"Id", str("b<")}, {"Size", u32(8)}, {"Note", str("")}}},
        // Another type, then another name, at the same place.
        {"Qumo_Item", &nameSpace,
         {{"Id", str("c")}, {"Size", value(new CWexaValue(-1, CWexaType::sint32))},
          {"Note", value(new CWexaValue(CWexaType::string))}}},
        {"Qumo_Item", &nameSpace, {{"Id", str("d")}, {"Count", u32(9)}, {"Note", str("n")}}},
        // Another class with the same names; kinds written another way.
        {"Qumo_Other", &nameSpace,
         {{"Id", u32(5)},
          {"Size", value(new CWexaValue(false, CWexaType::boolean))},
          {"Note", value(new CWexaValue(1.5f, CWexaType::real32))},
          {"Stamp", value(new CWexaValue(WXNdatetime("20261217091500.000000+000")))},
          {"A&B", value(new CWexaValue(WXNuint64(1) << 63, CWexaType::uint64))}}},
        {"Qumo_Other", &nameSpace,
         {{"Id", value(new CWexaValue(true, CWexaType::boolean))},
          {"Size", value(new CWexaValue(-WXNsint64(4611686018427387903) - 1, CWexaType::sint64))}}},
        // The same class in another namespace, then the first class again.
        {"Qumo_Item", &otherSpace, {{"Id", str("e")}, {"Size", u32(1)}, {"Note", str("\t")}}},
        {"Qumo_Item", &nameSpace, {{"Id", str("f")}, {"Size", u32(2)}, {"Note", str("z")}}},
        // An empty key and an empty property after texts: values, not NULL.
        {"Qumo_Item", &nameSpace, {{"Id", str("")}, {"Size", u32(3)}, {"Note", str("")}}},
        // An empty datetime where a datetime stood: NULL, no VALUE.
        {"Qumo_Other", &nameSpace, {{"Id", u32(6)}, {"Stamp", value(new CWexaValue(WXNdatetime("")))}}},
    };
    std::vector<WXNSmrPtr<IWexaObject> > models;
    std::vector<WXNSmrPtr<IWexaObject> > others;
    for (const Instance& instance : instances) {
        WXNSmrPtr<Properties> own(new Properties());
        WXNSmrPtr<Properties> otherKeys(new Properties());
        FakeObject* fake = new FakeObject(instance.className, WXNSmrPtr<IWexaInstanceName>());
        others.push_back(WXNSmrPtr<IWexaObject>(fake));
        bool key = true;
        for (const auto& v : instance.values) {
            own->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(v.first, v.second, key)));
            fake->add(v.first, v.second);
            if (key)
                otherKeys->append(WXNSmrPtr<IWexaProperty>(
                    new cimtest::FakeProperty(v.first, v.second->getType(), v.second)));
            key = false;
        }
        fake->_name = new OtherName(instance.className, otherKeys, *instance.nameSpace);
        models.push_back(WXNSmrPtr<IWexaObject>(
            new CWexaObject(*instance.nameSpace, instance.className, "", own)));
    }
    const WXNSmrPtr<IWexaClass> noClass;
    const auto all = [&](const std::vector<WXNSmrPtr<IWexaObject> >& objects) {
        return written([&](std::ostream& o) {
            for (const WXNSmrPtr<IWexaObject>& object : objects)
                CIMXMLUtil::streamValueNamedInstance(o, *object, CIMXMLUtil::PropertyList(), true,
                                                     noClass, false);
        });
    };
    cimtest::ServerLog log;
    const std::string fromModel = all(models);
    EXPECT_EQ(all(others), fromModel);
    for (const char* expected :
         {"<PROPERTY NAME=\"Size\" TYPE=\"sint32\"><VALUE>-1</VALUE>",
          "<PROPERTY NAME=\"Note\" TYPE=\"string\"></PROPERTY>",
          "<PROPERTY NAME=\"Count\" TYPE=\"uint32\"><VALUE>9</VALUE>",
          "<KEYVALUE VALUETYPE=\"numeric\" TYPE=\"uint32\">5</KEYVALUE>",
          "<KEYVALUE VALUETYPE=\"boolean\" TYPE=\"boolean\">true</KEYVALUE>",
          "<PROPERTY NAME=\"A&amp;B\" TYPE=\"uint64\"><VALUE>9223372036854775808</VALUE>",
          "<VALUE>-4611686018427387904</VALUE>", "<VALUE>&#9;</VALUE>",
          "<KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">b&lt;</KEYVALUE>",
          "<PROPERTY NAME=\"Note\" TYPE=\"string\"><VALUE></VALUE>\n</PROPERTY>",
          "<KEYVALUE VALUETYPE=\"string\" TYPE=\"string\"></KEYVALUE>",
          "<PROPERTY NAME=\"Stamp\" TYPE=\"datetime\"></PROPERTY>"})
        EXPECT_NE(fromModel.find(expected), std::string::npos) << expected << "\n" << fromModel;
    EXPECT_DTD_VALID(reply(fromModel));
}

// An object its maker shares is written once as a named instance with all
// its properties: later replies copy that text while the object does not
// change. Other forms, unshared objects and a text with a failure in it
// are written each time.
TEST(CIMXMLUtilInstances, ASharedObjectIsWrittenOnceAsANamedInstance)
{
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;
    const WXNSmrPtr<IWexaNameSpacePath> nameSpace(new CWexaNameSpacePath("", "root/cimv2"));
    const WXNSmrPtr<IWexaClass> noClass;
    cimtest::FakeProperty* failing = new cimtest::FakeProperty("Note", CWexaType::string, str("x&y"));
    const WXNSmrPtr<IWexaProperty> note(failing);
    const auto made = [&](const char* size, bool withFake) {
        WXNSmrPtr<Properties> own(new Properties());
        own->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Id", str("a"), true)));
        own->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Size", str(size), false)));
        own->append(withFake ? note
                             : WXNSmrPtr<IWexaProperty>(new CWexaProperty("Note", str("x&y"), false)));
        return WXNSmrPtr<CWexaObject>(new CWexaObject(nameSpace, "Qumo_Item", "", own));
    };
    const auto named = [&](IWexaObject& object, const CIMXMLUtil::PropertyList& list) {
        return written([&](std::ostream& o) {
            CIMXMLUtil::streamValueNamedInstance(o, object, list, true, noClass, false);
        });
    };
    cimtest::ServerLog log;
    const std::string seven = named(*made("7", false), CIMXMLUtil::PropertyList());
    const std::string eight = named(*made("8", false), CIMXMLUtil::PropertyList());
    const CIMXMLUtil::PropertyList two = names({"Id", "Size"});
    const std::string eightOfTwo = named(*made("8", false), two);
    ASSERT_NE(seven, eight);

    WXNSmrPtr<CWexaObject> object = made("7", true);
    object->markShared();
    // The first write fails in a property: its text is not kept.
    failing->_failValue = cimtest::FakeProperty::PROVIDER;
    const std::string failed = named(*object, CIMXMLUtil::PropertyList());
    std::string withError = seven;
    const std::string noteText = "<PROPERTY NAME=\"Note\" TYPE=\"string\"><VALUE>x&amp;y</VALUE>\n</PROPERTY>\n";
    ASSERT_NE(std::string::npos, withError.find(noteText)) << seven;
    withError.replace(withError.find(noteText), noteText.size(),
                      "<ERROR CODE=\"1\" DESCRIPTION=\"A general error occurred that is not covered "
                      "by a more specific error code.\" />\n");
    EXPECT_EQ(withError, failed);
    failing->_failValue = cimtest::FakeProperty::NONE;
    EXPECT_EQ(seven, named(*object, CIMXMLUtil::PropertyList()));
    // A value changed behind the object's back, which a maker that shares
    // it never does, shows what is copied: the text kept, in this form only.
    object->getPropertyByName("Size")->setValue(str("8"));
    EXPECT_EQ(seven, named(*object, CIMXMLUtil::PropertyList()));
    EXPECT_EQ(eightOfTwo, named(*object, two));
    // A change the object sees ends the sharing.
    object->setNameSpace(WXNString("root/cimv2"));
    EXPECT_EQ(eight, named(*object, CIMXMLUtil::PropertyList()));
    EXPECT_EQ(seven, named(*made("7", false), CIMXMLUtil::PropertyList())) << "unshared";
}

// A shared object written with its path, as an associators answer writes
// it, keeps its named instance: later replies copy its name and its
// instance from that text around the namespace path, and an enumeration
// copies it whole, whichever form came first.
TEST(CIMXMLUtilInstances, ASharedObjectWithAPathKeepsItsNamedInstance)
{
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;
    const WXNSmrPtr<IWexaNameSpacePath> nameSpace(new CWexaNameSpacePath("", "root/cimv2"));
    const WXNSmrPtr<IWexaClass> noClass;
    const auto made = [&](const char* size) {
        WXNSmrPtr<Properties> own(new Properties());
        own->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Id", str("a"), true)));
        own->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Size", str(size), false)));
        return WXNSmrPtr<CWexaObject>(new CWexaObject(nameSpace, "Qumo_Item", "", own));
    };
    const auto withPath = [&](IWexaObject& object, bool objectForm) {
        return written([&](std::ostream& o) {
            if (objectForm)
                CIMXMLUtil::streamValueObjectWithPath(o, object, CIMXMLUtil::PropertyList(), true,
                                                      noClass, false);
            else
                CIMXMLUtil::streamInstanceWithPath(o, object, CIMXMLUtil::PropertyList(), true,
                                                   noClass, false);
        });
    };
    const auto named = [&](IWexaObject& object) {
        return written([&](std::ostream& o) {
            CIMXMLUtil::streamValueNamedInstance(o, object, CIMXMLUtil::PropertyList(), true,
                                                 noClass, false);
        });
    };
    cimtest::ServerLog log;
    const std::string namedSeven = named(*made("7"));
    for (const bool objectForm : {true, false}) {
        SCOPED_TRACE(objectForm ? "VALUE.OBJECTWITHPATH" : "VALUE.INSTANCEWITHPATH");
        CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
        const std::string seven = withPath(*made("7"), objectForm);
        ASSERT_NE(std::string::npos, seven.find("<HOST>qumo.example</HOST>")) << seven;
        WXNSmrPtr<CWexaObject> object = made("7");
        object->markShared();
        EXPECT_EQ(seven, withPath(*object, objectForm));
        // Changed behind its back, which a maker that shares it never
        // does: the instance's text is the one kept, in every form.
        object->getPropertyByName("Size")->setValue(str("8"));
        EXPECT_EQ(seven, withPath(*object, objectForm));
        EXPECT_EQ(namedSeven, named(*object));
        EXPECT_NE(seven, withPath(*made("8"), objectForm)) << "unshared";
        // Kept by an enumeration first.
        object = made("7");
        object->markShared();
        EXPECT_EQ(namedSeven, named(*object));
        object->getPropertyByName("Size")->setValue(str("8"));
        EXPECT_EQ(seven, withPath(*object, objectForm));
    }
}

// Shared objects written with their paths in one reply (as associators,
// pulled enumerations and queries write them), in two namespaces
// (one on a host that needs escaping), with keys of every type a key's
// text is made of (a char16 has none), a reference among them, and each form before and after the others: every
// element is what the same object unshared writes.
TEST(CIMXMLUtilInstances, SharedObjectsWithPathsWriteWhatUnsharedOnesWrite)
{
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;
    const WXNSmrPtr<IWexaClass> noClass;
    cimtest::ServerLog log;
    const WXNSmrPtr<IWexaInstanceName> target =
        instanceName("Qumo_Target", {{"Id", str("t\"1")}}, "far<host>", "root/other");
    const auto keyed = [&](const char* host, const char* nameSpace, const char* id) {
        const std::vector<std::pair<const char*, WXNSmrPtr<IWexaValue> > > keys = {
            {"Id", str(id)},
            {"U8", new CWexaValue(static_cast<unsigned char>(200), CWexaType::uint8)},
            {"S8", new CWexaValue(static_cast<char>(-7), CWexaType::sint8)},
            {"U16", new CWexaValue(static_cast<unsigned short>(65535), CWexaType::uint16)},
            {"S16", new CWexaValue(static_cast<short>(-300), CWexaType::sint16)},
            {"U32", u32(4000000000u)},
            {"S32", new CWexaValue(-70000, CWexaType::sint32)},
            {"U64", new CWexaValue(static_cast<WXNuint64>(18446744073709551615ull), CWexaType::uint64)},
            {"S64", new CWexaValue(static_cast<WXNsint64>(-9000000000LL), CWexaType::sint64)},
            {"Flag", new CWexaValue(false, CWexaType::boolean)},
            {"When", new CWexaValue(WXNString("20261231235959.000000+000"), CWexaType::datetime)},
            {"R32", new CWexaValue(1.5f, CWexaType::real32)},
            {"R64", new CWexaValue(-0.25, CWexaType::real64)},
            {"Ref", WXNSmrPtr<IWexaValue>(new CWexaValue(target))},
        };
        WXNSmrPtr<Properties> own(new Properties());
        for (const auto& key : keys)
            own->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(key.first, key.second, true)));
        own->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Note", str("x</INSTANCENAME>"), false)));
        own->append(
            WXNSmrPtr<IWexaProperty>(new CWexaProperty("Link", WXNSmrPtr<IWexaValue>(new CWexaValue(target)), false)));
        return WXNSmrPtr<CWexaObject>(
            new CWexaObject(path(host, nameSpace), "Qumo_Keyed", "", own));
    };
    typedef CIMXMLUtil::PropertyList List;
    const auto writeOne = [&](std::ostream& o, IWexaObject& object, int form) {
        switch (form) {
        case 0:
            CIMXMLUtil::streamValueNamedInstance(o, object, List(), true, noClass, false);
            break;
        case 1:
            CIMXMLUtil::streamValueObjectWithPath(o, object, List(), true, noClass, false);
            break;
        case 2:
            // A query's result object.
            CIMXMLUtil::streamObject(o, object, List(), true, noClass, false, false);
            break;
        default:
            CIMXMLUtil::streamInstanceWithPath(o, object, List(), true, noClass, false);
            break;
        }
    };
    // Each object's forms in turn, from each form on, fresh objects for each
    // start; the objects alternate between the namespaces.
    const auto reply = [&](bool shared) {
        return written([&](std::ostream& o) {
            for (int first = 0; first < 4; ++first) {
                const WXNSmrPtr<CWexaObject> objects[] = {keyed("h<o&st", "root/cimv2", "a"),
                                                          keyed("", "interop", "b"),
                                                          keyed("h<o&st", "root/cimv2", "c")};
                for (const WXNSmrPtr<CWexaObject>& object : objects) {
                    if (shared)
                        object->markShared();
                }
                for (int step = 0; step < 5; ++step) {
                    for (const WXNSmrPtr<CWexaObject>& object : objects)
                        writeOne(o, *object, (first + step) % 4);
                }
            }
        });
    };
    const std::string unshared = reply(false);
    EXPECT_EQ(unshared, reply(true));
    EXPECT_NE(std::string::npos, unshared.find("<HOST>h&lt;o&amp;st</HOST>\n")) << unshared;
    EXPECT_NE(std::string::npos, unshared.find("<HOST>qumo.example</HOST>\n")) << unshared;
    EXPECT_EQ(std::string::npos, unshared.find("<ERROR")) << unshared;

    // One of them whole.
    const WXNSmrPtr<CWexaObject> one = keyed("h<o&st", "root/cimv2", "a");
    one->markShared();
    // The keys in the order of their names.
    const std::string keys =
        "<INSTANCENAME CLASSNAME=\"Qumo_Keyed\">\n"
        "<KEYBINDING NAME=\"Flag\"><KEYVALUE VALUETYPE=\"boolean\" TYPE=\"boolean\">false</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">a</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"R32\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"real32\">1.500000E+00</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"R64\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"real64\">-2.500000000000000E-01</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"Ref\"><VALUE.REFERENCE><INSTANCEPATH>\n"
        "<NAMESPACEPATH>\n<HOST>far&lt;host&gt;</HOST>\n<LOCALNAMESPACEPATH>\n"
        "<NAMESPACE NAME=\"root\"/>\n<NAMESPACE NAME=\"other\"/>\n</LOCALNAMESPACEPATH>\n</NAMESPACEPATH>\n"
        "<INSTANCENAME CLASSNAME=\"Qumo_Target\">\n"
        "<KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">t&quot;1</KEYVALUE></KEYBINDING>\n"
        "</INSTANCENAME>\n</INSTANCEPATH>\n</VALUE.REFERENCE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"S16\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"sint16\">-300</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"S32\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"sint32\">-70000</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"S64\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"sint64\">-9000000000</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"S8\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"sint8\">-7</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"U16\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"uint16\">65535</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"U32\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"uint32\">4000000000</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"U64\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"uint64\">18446744073709551615</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"U8\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"uint8\">200</KEYVALUE></KEYBINDING>\n"
        "<KEYBINDING NAME=\"When\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"datetime\">20261231235959.000000+000</KEYVALUE></KEYBINDING>\n"
        "</INSTANCENAME>\n";
    const std::string nameSpacePath =
        "<NAMESPACEPATH>\n<HOST>h&lt;o&amp;st</HOST>\n<LOCALNAMESPACEPATH>\n"
        "<NAMESPACE NAME=\"root\"/>\n<NAMESPACE NAME=\"cimv2\"/>\n</LOCALNAMESPACEPATH>\n</NAMESPACEPATH>\n";
    const std::string withPath = written([&](std::ostream& o) { writeOne(o, *one, 1); });
    ASSERT_EQ(0u, withPath.find("<VALUE.OBJECTWITHPATH>\n<INSTANCEPATH>\n" + nameSpacePath + keys +
                                "</INSTANCEPATH>\n<INSTANCE CLASSNAME=\"Qumo_Keyed\">\n"))
        << withPath;
    const std::string instance = withPath.substr(
        withPath.find("<INSTANCE CLASSNAME="),
        withPath.size() - withPath.find("<INSTANCE CLASSNAME=") - sizeof("</VALUE.OBJECTWITHPATH>\n") + 1);
    EXPECT_NE(std::string::npos,
              instance.find("<PROPERTY NAME=\"Note\" TYPE=\"string\"><VALUE>x&lt;/INSTANCENAME&gt;</VALUE>\n"))
        << instance;
    EXPECT_EQ("<VALUE.OBJECTWITHPATH>\n<INSTANCEPATH>\n" + nameSpacePath + keys + "</INSTANCEPATH>\n" +
                  instance + "</VALUE.OBJECTWITHPATH>\n",
              withPath);
    EXPECT_DTD_VALID(cxawriter::reply(withPath, "Associators"));
    EXPECT_EQ("<VALUE.NAMEDINSTANCE>\n" + keys + instance + "</VALUE.NAMEDINSTANCE>\n",
              written([&](std::ostream& o) { writeOne(o, *one, 0); }));
    EXPECT_EQ("<VALUE.INSTANCEWITHPATH>\n<INSTANCEPATH>\n" + nameSpacePath + keys +
                  "</INSTANCEPATH>\n" + instance + "</VALUE.INSTANCEWITHPATH>\n",
              written([&](std::ostream& o) { writeOne(o, *one, 3); }));
    EXPECT_EQ(withPath, written([&](std::ostream& o) { writeOne(o, *one, 2); }));

    // Without keys a query's result is taken for a class and written as an
    // empty object, its text kept or not.
    const auto keyless = [&] {
        WXNSmrPtr<Properties> own(new Properties());
        own->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Note", str("n"), false)));
        return WXNSmrPtr<CWexaObject>(new CWexaObject(path("h", "root/cimv2"), "Qumo_Keyed", "", own));
    };
    const std::string noPath = written([&](std::ostream& o) { writeOne(o, *keyless(), 2); });
    EXPECT_EQ("<VALUE.OBJECT>\n</VALUE.OBJECT>\n", noPath);
    const WXNSmrPtr<CWexaObject> sharedKeyless = keyless();
    sharedKeyless->markShared();
    const std::string keptFirst = written([&](std::ostream& o) {
        writeOne(o, *sharedKeyless, 0);
        writeOne(o, *sharedKeyless, 2);
    });
    EXPECT_EQ(written([&](std::ostream& o) { writeOne(o, *keyless(), 0); }) + noPath, keptFirst);
}

// An instance name whose key text is empty.
class NoKeyText : public CWexaInstanceName {
public:
    using CWexaInstanceName::CWexaInstanceName;
    WXNString toKeyString() const override { return WXNString(); }
};

TEST(CIMXMLUtilInstances, QueryResultObjects)
{
    CIMXMLUtil::initializeAdvertisedHostName("qumo.example");
    WXNSmrPtr<cimtest::PropList> keys(new cimtest::PropList());
    keys->append(new CWexaProperty("Id", str("r"), true));
    FakeObject* keyless = new FakeObject(
        "Qumo_Row", WXNSmrPtr<IWexaInstanceName>(new NoKeyText("Qumo_Row", keys, path("", "root"))));
    const WXNSmrPtr<IWexaObject> keylessObject(keyless);
    keyless->add("Size", u32(3));
    FakeObject* cls = new FakeObject("Qumo_Row", WXNSmrPtr<IWexaInstanceName>());
    const WXNSmrPtr<IWexaObject> classObject(cls);
    const WXNSmrPtr<IWexaObject> keyed = item();
    auto object = [](const WXNSmrPtr<IWexaObject>& o, bool embedded) {
        return written([&](std::ostream& s) {
            // The property list is not used: all properties are written.
            CIMXMLUtil::streamObject(s, *o, names({}), true, WXNSmrPtr<IWexaClass>(), false, embedded);
        });
    };
    const std::string withPath = object(keyed, false);
    EXPECT_EQ(0u, withPath.find("<VALUE.OBJECTWITHPATH>\n<INSTANCEPATH>\n"));
    EXPECT_EQ("Id Size Note ", propertyOrder(withPath.substr(withPath.find("<INSTANCE "))));
    EXPECT_EQ("<VALUE.OBJECT>\n<INSTANCE CLASSNAME=\"Qumo_Row\">\n"
              "<PROPERTY NAME=\"Size\" TYPE=\"uint32\"><VALUE>3</VALUE>\n</PROPERTY>\n"
              "</INSTANCE>\n</VALUE.OBJECT>\n",
              object(keylessObject, false));
    EXPECT_EQ("<VALUE.OBJECT>\n</VALUE.OBJECT>\n", object(classObject, false));
    EXPECT_EQ("&lt;VALUE.OBJECT&gt;\n&lt;/VALUE.OBJECT&gt;\n", object(classObject, true));
    EXPECT_DTD_VALID(reply(withPath, "ExecQuery"));
    EXPECT_DTD_VALID(reply(object(keylessObject, false), "ExecQuery"));
}

class FailingRepository : public IWexaRepository {
public:
    WXNSmrPtr<IWexaClass> getClass(WXNString, WXNString) override
    {
        throw CIMOMException("Looking up class", "repository down", 1);
    }
};

TEST(CIMXMLUtilInstances, ClassLookup)
{
    cimtest::ServerLog log;
    // No provider manager: no class, quietly.
    EXPECT_TRUE(CIMXMLUtil::getWexaClass(*item("x", "root/cimv2")).IsNull());
    {
        WexaProviderPluginManager manager{WXNSmrPtr<IWexaRepository>(new HolderRepository())};
        FakeObject* holder =
            new FakeObject("Qumo_Holder", instanceName("Qumo_Holder", {}, "", "root/cimv2"));
        const WXNSmrPtr<IWexaObject> holderObject(holder);
        const WXNSmrPtr<IWexaClass> found = CIMXMLUtil::getWexaClass(*holderObject);
        ASSERT_FALSE(found.IsNull());
        EXPECT_EQ(std::string("Qumo_Holder"), found->getName().data());
        EXPECT_TRUE(CIMXMLUtil::getWexaClass(*item("x", "root/other")).IsNull());
        FakeObject* pathless = new FakeObject("Qumo_Holder", instanceName("Qumo_Holder", {}));
        const WXNSmrPtr<IWexaObject> pathlessObject(pathless);
        EXPECT_TRUE(CIMXMLUtil::getWexaClass(*pathlessObject).IsNull());
    }
    EXPECT_TRUE(log.lines.empty());
    WexaProviderPluginManager manager{WXNSmrPtr<IWexaRepository>(new FailingRepository())};
    EXPECT_TRUE(CIMXMLUtil::getWexaClass(*item("x", "root/gone")).IsNull());
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("cimxmlpa::CIMXMLUtil::getWexaClass", log.lines[0].source);
    EXPECT_NE(std::string::npos, log.lines[0].text.find("repository down, classNamespace=root/gone, "
                                                        "className=Qumo_Item"))
        << log.lines[0].text;
}

}  // namespace
