// Object writer of CIMUtil: values, instances, properties, parameters and
// class headers, byte for byte against golden files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CimWriterTestUtil.h"
#include "CIMUtil.h"
#include "CWexaActualParameter.h"
#include "IWexaClass.h"

using namespace cimtest;

namespace {


typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

WXNSmrPtr<ValueList> filter(std::initializer_list<const char*> names)
{
    WXNSmrPtr<ValueList> list(new ValueList());
    for (const char* n : names) {
        list->append(str(n));
    }
    return list;
}

WXNSmrPtr<IWexaValue> u16(unsigned short v)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(v, CWexaType::uint16));
}

WXNSmrPtr<IWexaValue> u8array(std::initializer_list<unsigned char> values)
{
    WXNSmrPtr<ValueList> list(new ValueList());
    for (unsigned char v : values) {
        list->append(WXNSmrPtr<IWexaValue>(new CWexaValue(v, CWexaType::uint8)));
    }
    return WXNSmrPtr<IWexaValue>(new CWexaValue(list, arrayType("uint8")));
}

// A disk with a string and a boolean key and one property of every kind
// the writer distinguishes.
struct Disk {
    Disk()
        : object(new FakeObject("Qumo_Disk",
                                instanceName("Qumo_Disk",
                                             {{"DeviceID", str("disk<0>&\"a\"")},
                                              {"Removable", WXNSmrPtr<IWexaValue>(new CWexaValue(
                                                                false, CWexaType::boolean))}},
                                             "", "root/cimv2")))
    {
        object->add("DeviceID", str("disk<0>&\"a\""));
        object->add("Caption", str("caf\xc3\xa9 \"fast\" <ssd>"));
        object->add("BlockSize", u16(512));
        object->add("Flags", arrayType("uint8"), u8array({1, 2, 3}));
        object->add("Missing", CWexaType::string, WXNSmrPtr<IWexaValue>());
        object->add("Label", WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::string)));
    }
    FakeObject* object;
    WXNSmrPtr<IWexaObject> hold{object};
};

std::string namedInstance(IWexaObject& o, WXNSmrPtr<ValueList> f, bool embedded)
{
    std::ostringstream out;
    CIMUtil::StreamValueNamedInstance(out, o, f, false, embedded);
    return out.str();
}

// A reference value without a target.
class DanglingReference : public IWexaValue {
public:
    const WXNSmrPtr<IWexaType> getType() const override
    {
        return WXNSmrPtr<IWexaType>(new CWexaType("Qumo_Disk", false, true, false, false, false));
    }
    WXNSmrPtr<IWexaInstanceName> getReference() const override { return WXNSmrPtr<IWexaInstanceName>(); }
};

class FakeClass : public IWexaClass {
public:
    FakeClass(const char* name, WXNSmrPtr<IWexaClass> base) : _name(name), _base(base) {}
    WXNString getName() const override { return _name; }
    WXNString getNamespace() const override { return "root/cimv2"; }
    WXNSmrPtr<IWexaClass> getBaseClass() const override { return _base; }
    StringIteratorRef getPropertyDefNames(bool) const override { return StringIteratorRef(); }
    IPropertyDefIteratorRef getPropertyDefs(bool) const override { return IPropertyDefIteratorRef(); }
    const qumo::IPropertyDef* findPropertyDef(const WXNString&, bool) const override { return NULL; }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return IMethodDefIteratorRef(); }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return NULL; }
    bool isA(const IWexaClass&) const override { return false; }
    bool hasFullMetadata() const override { return false; }
    StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return NULL; }

private:
    WXNString _name;
    WXNSmrPtr<IWexaClass> _base;
};

}  // namespace

TEST(WxnCIMUtilObjects, NamedInstancePlainIsGoldenAndValid)
{
    Disk disk;
    const std::string text = namedInstance(*disk.object, WXNSmrPtr<ValueList>(), false);
    expectGolden("named-instance-plain.xml", text);
    // A property without a value leaves no trace; an unassigned one an empty VALUE.
    EXPECT_EQ(std::string::npos, text.find("Missing"));
    EXPECT_NE(std::string::npos, text.find("<PROPERTY NAME=\"Label\" TYPE=\"string\"><VALUE></VALUE>"));
    EXPECT_DTD_VALID(responseDocument(text));
}

TEST(WxnCIMUtilObjects, EmbeddedStyleWritesNoRawMarkup)
{
    Disk disk;
    const std::string text = namedInstance(*disk.object, WXNSmrPtr<ValueList>(), true);
    expectGolden("named-instance-embedded.xml", text);
    EXPECT_EQ(std::string::npos, text.find_first_of("<>\"")) << text;
    // Values and key values are escaped for the embedded document, then once
    // more for the document that carries it.
    EXPECT_NE(std::string::npos, text.find("disk&amp;lt;0&amp;gt;&amp;amp;&amp;quot;a&amp;quot;"));
    EXPECT_EQ(std::string::npos, text.find("disk&lt;0")) << text;

    // It stands as character data of a string property of another document.
    std::string doc = "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"Qumo_Holder\"/>"
                      "<INSTANCE CLASSNAME=\"Qumo_Holder\"><PROPERTY NAME=\"Disk\" TYPE=\"string\" "
                      "EmbeddedObject=\"instance\"><VALUE>" +
                      text + "</VALUE></PROPERTY></INSTANCE></VALUE.NAMEDINSTANCE>";
    EXPECT_DTD_VALID(responseDocument(doc));
}

TEST(WxnCIMUtilObjects, PropertyFilterOrderDuplicatesAndUnknown)
{
    Disk disk;
    std::ostringstream out;
    CIMUtil::StreamInstance(out, *disk.object, filter({"BlockSize", "Nope", "caption", "BlockSize"}),
                            false, false);
    EXPECT_EQ("<INSTANCE CLASSNAME=\"Qumo_Disk\">\n"
              "<PROPERTY NAME=\"BlockSize\" TYPE=\"uint16\"><VALUE>512</VALUE>\n</PROPERTY>\n"
              "<PROPERTY NAME=\"Caption\" TYPE=\"string\"><VALUE>caf\xc3\xa9 &quot;fast&quot; "
              "&lt;ssd&gt;</VALUE>\n</PROPERTY>\n"
              "<PROPERTY NAME=\"BlockSize\" TYPE=\"uint16\"><VALUE>512</VALUE>\n</PROPERTY>\n"
              "</INSTANCE>\n",
              out.str());

    std::ostringstream empty;
    CIMUtil::StreamInstance(empty, *disk.object, filter({}), false, false);
    EXPECT_EQ("<INSTANCE CLASSNAME=\"Qumo_Disk\">\n</INSTANCE>\n", empty.str());
}

TEST(WxnCIMUtilObjects, PropertyKinds)
{
    WXNSmrPtr<IWexaInstanceName> target = instanceName("Qumo_Disk", {{"DeviceID", str("d1")}});
    FakeObject o("Qumo_Link", instanceName("Qumo_Link", {}));
    // The property's type says uint16, its value is a uint32: the value's type wins.
    o.add("Mixed", CWexaType::uint16,
          WXNSmrPtr<IWexaValue>(new CWexaValue((unsigned int)70000, CWexaType::uint32)));
    o.add("Target", WXNSmrPtr<IWexaValue>(new CWexaValue(target)));
    o.add("Nowhere", WXNSmrPtr<IWexaValue>(new CWexaValue(instanceName("Qumo_Disk", {}))));
    o.add("NoArray", arrayType("uint8"), WXNSmrPtr<IWexaValue>(new CWexaValue(
                                               WXNSmrPtr<ValueList>(), arrayType("uint8"))));
    // Embedded instances, alone and in an array, one of them holding another.
    Disk disk;
    FakeObject* shelf = new FakeObject("Qumo_Shelf", instanceName("Qumo_Shelf", {}));
    WXNSmrPtr<IWexaObject> holdShelf(shelf);
    shelf->add("Disk", WXNSmrPtr<IWexaValue>(new CWexaValue(disk.hold)));
    o.add("Shelf", WXNSmrPtr<IWexaValue>(new CWexaValue(holdShelf)));
    WXNSmrPtr<ValueList> disks(new ValueList());
    disks->append(WXNSmrPtr<IWexaValue>(new CWexaValue(disk.hold)));
    disks->append(WXNSmrPtr<IWexaValue>(new CWexaValue(holdShelf)));
    WXNSmrPtr<IWexaType> objects(new CWexaType("Qumo_Disk", false, false, true, false, true));
    o.add("Disks", objects, WXNSmrPtr<IWexaValue>(new CWexaValue(disks, objects)));
    std::ostringstream out;
    CIMUtil::StreamInstance(out, o, WXNSmrPtr<ValueList>(), false, false);
    expectGolden("property-kinds.xml", out.str());
    EXPECT_DTD_VALID(responseDocument(out.str()));
}

TEST(WxnCIMUtilObjects, ReferenceAndEmbeddedInstanceProperties)
{
    WXNSmrPtr<IWexaInstanceName> target = instanceName("Qumo_Disk", {{"DeviceID", str("d1")}});
    FakeObject* tag = new FakeObject("Qumo_Tag", instanceName("Qumo_Tag", {}));
    WXNSmrPtr<IWexaObject> holdTag(tag);
    tag->add("Note", str("A&B"));
    struct Case {
        const char* name;
        WXNSmrPtr<IWexaValue> value;
        const char* expected;
    } cases[] = {
        {"reference", WXNSmrPtr<IWexaValue>(new CWexaValue(target)),
         "<PROPERTY.REFERENCE NAME=\"P\"><VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"Qumo_Disk\">\n"
         "<KEYBINDING NAME=\"DeviceID\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">d1</KEYVALUE>"
         "</KEYBINDING>\n</INSTANCENAME>\n</VALUE.REFERENCE>\n</PROPERTY.REFERENCE>\n"},
        {"reference to a name without keys",
         WXNSmrPtr<IWexaValue>(new CWexaValue(instanceName("Qumo_Service", {}))),
         "<PROPERTY.REFERENCE NAME=\"P\"><VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"Qumo_Service\">\n"
         "</INSTANCENAME>\n</VALUE.REFERENCE>\n</PROPERTY.REFERENCE>\n"},
        {"embedded instance", WXNSmrPtr<IWexaValue>(new CWexaValue(holdTag)),
         "<PROPERTY NAME=\"P\" TYPE=\"string\" EmbeddedObject=\"instance\"><VALUE>"
         "&lt;INSTANCE CLASSNAME=&quot;Qumo_Tag&quot;&gt;\n"
         "&lt;PROPERTY NAME=&quot;Note&quot; TYPE=&quot;string&quot;&gt;&lt;VALUE&gt;A&amp;amp;B"
         "&lt;/VALUE&gt;\n&lt;/PROPERTY&gt;\n&lt;/INSTANCE&gt;\n</VALUE>\n</PROPERTY>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProperty p("P", c.value->getType(), c.value);
        std::ostringstream out;
        CIMUtil::StreamProperty(out, p, false, false);
        EXPECT_EQ(c.expected, out.str());
        FakeObject holder("Qumo_Holder", instanceName("Qumo_Holder", {}));
        holder.add("P", c.value->getType(), c.value);
        std::ostringstream doc;
        CIMUtil::StreamInstance(doc, holder, WXNSmrPtr<ValueList>(), false, false);
        EXPECT_DTD_VALID(responseDocument(doc.str()));
    }
}

TEST(WxnCIMUtilObjects, ReferenceArraysAreReferenceArrays)
{
    WXNSmrPtr<ValueList> refs(new ValueList());
    refs->append(WXNSmrPtr<IWexaValue>(new CWexaValue(instanceName("Qumo_Disk", {{"DeviceID", str("d1")}}))));
    refs->append(WXNSmrPtr<IWexaValue>(new CWexaValue(instanceName("Qumo_Disk", {}))));
    WXNSmrPtr<IWexaType> refArray(new CWexaType("Qumo_Disk", false, true, true, false, false));
    CWexaValue value(refs, refArray);
    const char* const expected =
        "<VALUE.REFARRAY>\n"
        "<VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"Qumo_Disk\">\n<KEYBINDING NAME=\"DeviceID\">"
        "<KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">d1</KEYVALUE></KEYBINDING>\n</INSTANCENAME>\n"
        "</VALUE.REFERENCE>\n"
        "<VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"Qumo_Disk\">\n</INSTANCENAME>\n</VALUE.REFERENCE>\n"
        "</VALUE.REFARRAY>\n";
    std::ostringstream byValue;
    CIMUtil::StreamValue(byValue, value, false, false);
    EXPECT_EQ(expected, byValue.str());
    std::ostringstream byList;
    CIMUtil::_streamArray(byList, *refs, false, false);
    EXPECT_EQ(expected, byList.str());

    std::ostringstream doc;
    CIMUtil::StreamMessageHeader(doc, 1);
    doc << "<SIMPLERSP><METHODRESPONSE NAME=\"Find\"><PARAMVALUE NAME=\"Disks\" PARAMTYPE=\"reference\">"
        << byValue.str() << "</PARAMVALUE></METHODRESPONSE></SIMPLERSP>";
    CIMUtil::StreamMessageTrailer(doc);
    EXPECT_DTD_VALID(doc.str());
}

TEST(WxnCIMUtilObjects, VoidValueWritesNothing)
{
    CWexaValue nothing(WXNSmrPtr<IWexaType>(new CWexaType("VOID", false, false, false, false, false)));
    std::ostringstream out;
    CIMUtil::StreamValue(out, nothing, false, false);
    EXPECT_EQ("", out.str());
}

TEST(WxnCIMUtilObjects, ObjectValueIsNamedInstance)
{
    Disk disk;
    CWexaValue value(disk.hold);
    std::ostringstream out;
    CIMUtil::StreamValue(out, value, false, false);
    EXPECT_EQ(namedInstance(*disk.object, WXNSmrPtr<ValueList>(), false), out.str());
}

TEST(WxnCIMUtilObjects, ObjectWithPath)
{
    Disk disk;
    std::ostringstream withPath;
    CIMUtil::StreamValueObjectWithPath(withPath, *disk.object, filter({"BlockSize"}), "127.0.0.1",
                                       "5988", false);
    std::ostringstream defaultPath;
    FakeObject bare("Qumo_Disk", instanceName("Qumo_Disk", {{"DeviceID", str("d1")}}));
    bare.add("BlockSize", u16(4096));
    CIMUtil::StreamValueObjectWithPath(defaultPath, bare, WXNSmrPtr<ValueList>(), "127.0.0.1",
                                       "5988", false);
    expectGolden("object-with-path.xml", withPath.str() + defaultPath.str());
    EXPECT_DTD_VALID(responseDocument(withPath.str() + defaultPath.str()));
}

TEST(WxnCIMUtilObjects, FailedLookupBecomesErrorProperty)
{
    ServerLog log;
    Disk disk;
    disk.object->_failLookup = true;
    std::ostringstream out;
    CIMUtil::StreamInstance(out, *disk.object, filter({"Caption"}), true, false);
    EXPECT_EQ("<INSTANCE CLASSNAME=\"Qumo_Disk\">\n"
              "<PROPERTY NAME=\"Caption\" TYPE=\"\">\n"
              "<ERROR CODE=\"1\" DESCRIPTION=\"Provider Exception thrown in 'test': "
              "lookup failed\" /></PROPERTY>\n"
              "</INSTANCE>\n",
              out.str());
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("CIMOM", log.lines[0].source);
    EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_ERROR, log.lines[0].severity);
    EXPECT_EQ("Provider Exception thrown in 'test': lookup failed", log.lines[0].text);
    EXPECT_DTD_VALID_BUT(responseDocument(out.str()), extension::GUARD_ERROR_IN_PROPERTY,
                         extension::GUARD_EMPTY_TYPE,
                         extension::GUARD_EMPTY_TYPE_SYNTAX);

    std::ostringstream strict;
    EXPECT_THROW(CIMUtil::StreamInstance(strict, *disk.object, filter({"Caption"}), false, false),
                 WexaBaseException);
}

TEST(WxnCIMUtilObjects, FailureInsidePropertyStillClosesIt)
{
    ServerLog log;
    FakeObject o("Qumo_Link", instanceName("Qumo_Link", {}));
    // A reference value whose target is missing fails inside the property.
    o.add("Broken", WXNSmrPtr<IWexaValue>(new DanglingReference()));
    // char16 has no text form: the failure lands inside VALUE.
    o.add("Letter", WXNSmrPtr<IWexaValue>(new CWexaValue((unsigned short)65, CWexaType::char16)));
    o.add("After", u16(1));
    std::ostringstream out;
    CIMUtil::StreamInstance(out, o, WXNSmrPtr<ValueList>(), true, false);
    expectGolden("failed-properties.xml", out.str());
    EXPECT_NE(std::string::npos, out.str().find("</PROPERTY.REFERENCE>"));
    EXPECT_NE(std::string::npos, out.str().find("\"After\""));
    EXPECT_EQ(2u, log.lines.size());
    EXPECT_DTD_VALID_BUT(responseDocument(out.str()), extension::GUARD_ERROR_IN_PROPERTY_REFERENCE,
                         extension::GUARD_ERROR_IN_VALUE);

    std::ostringstream strict;
    EXPECT_ANY_THROW(CIMUtil::StreamInstance(strict, o, WXNSmrPtr<ValueList>(), false, false));
}

TEST(WxnCIMUtilObjects, Parameters)
{
    CWexaActualParameter level("Level", u16(3));
    CWexaActualParameter none("None", WXNSmrPtr<IWexaValue>());
    std::ostringstream out;
    CIMUtil::StreamParameter(out, level, true, false, false);
    CIMUtil::StreamParameter(out, none, true, false, false);
    CIMUtil::StreamParameter(out, level, false, false, true);
    EXPECT_EQ("<IPARAMVALUE NAME=\"Level\" TYPE=\"uint16\"><VALUE>3</VALUE>\n</IPARAMVALUE>\n"
              "&lt;PARAMVALUE NAME=&quot;Level&quot; TYPE=&quot;uint16&quot;&gt;"
              "&lt;VALUE&gt;3&lt;/VALUE&gt;\n&lt;/PARAMVALUE&gt;\n",
              out.str());

    std::ostringstream doc;
    CIMUtil::streamSimpleRequestHeader(doc, "Check", true, "root/cimv2", true, true);
    CIMUtil::StreamParameter(doc, level, true, false, false);
    CIMUtil::streamSimpleRequestTrailer(doc, true, true);
    EXPECT_DTD_VALID_BUT(doc.str(), extension::TYPE_ON_IPARAMVALUE);
}

TEST(WxnCIMUtilObjects, ClassHeader)
{
    WXNSmrPtr<IWexaClass> a(new FakeClass("A", WXNSmrPtr<IWexaClass>()));
    WXNSmrPtr<IWexaClass> b(new FakeClass("B", a));
    FakeClass c("C", b);
    struct Case {
        const char* name;
        IWexaClass* cls;
        bool hierarchy;
        bool embedded;
        const char* expected;
    } cases[] = {
        {"root, plain", a.Get(), false, false, "<CLASS NAME=\"A\">\n</CLASS>\n"},
        {"root with hierarchy", a.Get(), true, false, "<CLASS NAME=\"A\" ClassHierarchy=\"A\">\n</CLASS>\n"},
        {"derived", &c, false, false, "<CLASS NAME=\"C\" SuperClass=\"B\">\n</CLASS>\n"},
        {"derived with hierarchy", &c, true, false,
         "<CLASS NAME=\"C\" SuperClass=\"B\" ClassHierarchy=\"C,B,A\">\n</CLASS>\n"},
        {"embedded", &c, true, true,
         "&lt;CLASS NAME=&quot;C&quot; SuperClass=&quot;B&quot; ClassHierarchy=&quot;C,B,A&quot;&gt;\n"
         "&lt;/CLASS&gt;\n"},
    };
    for (const Case& k : cases) {
        std::ostringstream out;
        CIMUtil::StreamClass(out, *k.cls, k.hierarchy, k.embedded);
        EXPECT_EQ(k.expected, out.str()) << k.name;
    }
    std::ostringstream valid;
    CIMUtil::StreamClass(valid, c, true, false);
    std::string doc;
    {
        std::ostringstream d;
        CIMUtil::StreamMessageHeader(d, 1);
        d << "<SIMPLERSP><IMETHODRESPONSE NAME=\"GetClass\"><IRETURNVALUE>" << valid.str()
          << "</IRETURNVALUE></IMETHODRESPONSE></SIMPLERSP>";
        CIMUtil::StreamMessageTrailer(d);
        doc = d.str();
    }
    EXPECT_DTD_VALID_BUT(doc, extension::CLASS_SUPERCLASS, extension::CLASS_HIERARCHY);
}

TEST(WxnCIMUtilObjects, AssociationTest)
{
    WXNSmrPtr<IWexaValue> ref(new CWexaValue(instanceName("Qumo_Disk", {{"DeviceID", str("d")}})));
    struct Case {
        const char* name;
        std::vector<WXNSmrPtr<IWexaValue> > values;
        bool expected;
    } cases[] = {
        {"two references", {ref, ref}, true},
        {"two references and a third property", {ref, ref, u16(1)}, false},
        {"only the second is a reference", {u16(1), ref}, false},
        {"only the first is a reference", {ref, u16(1)}, false},
        {"one reference", {ref}, false},
    };
    for (const Case& c : cases) {
        FakeObject* o = new FakeObject("Qumo_Assoc", instanceName("Qumo_Assoc", {}));
        WXNSmrPtr<IWexaObject> hold(o);
        for (size_t i = 0; i < c.values.size(); ++i) {
            o->add(i == 0 ? "A" : i == 1 ? "B" : "C", c.values[i]);
        }
        EXPECT_EQ(c.expected, CIMUtil::isAssociation(hold)) << c.name;
    }
}

TEST(WxnCIMUtilObjects, GuardReactionsByKindOfFailure)
{
    ServerLog log;
    FakeObject o("Qumo_Disk", instanceName("Qumo_Disk", {}));
    FakeProperty* p = o.add("Size", u16(1));

    // The stream is broken: nothing is written in its place, whatever the flag.
    p->_failValue = FakeProperty::NETWORK;
    std::ostringstream network;
    EXPECT_THROW(CIMUtil::StreamProperty(network, *p, true, false), WXNNetException);
    EXPECT_EQ("", network.str());

    // A failure of no known kind gets code -1 and its own line end.
    p->_failValue = FakeProperty::OTHER;
    std::ostringstream other;
    CIMUtil::StreamProperty(other, *p, true, true);
    EXPECT_EQ("<ERROR CODE=\"-1\" DESCRIPTION=\"Unknown Exception thrown.\" />\n", other.str());
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("Unknown Exception thrown.", log.lines[0].text);
    std::ostringstream strict;
    EXPECT_THROW(CIMUtil::StreamProperty(strict, *p, false, false), int);

    p->_failValue = FakeProperty::PROVIDER;
    std::ostringstream provider;
    CIMUtil::StreamProperty(provider, *p, true, false);
    EXPECT_EQ("<ERROR CODE=\"6\" DESCRIPTION=\"Provider Exception thrown in 'test': value "
              "unavailable\" />",
              provider.str());
}
