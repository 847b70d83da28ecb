// Writer output read back by this system's own CIM-XML reader: texts with
// every XML special character in plain and embedded-object style, embedded
// instances nested in embedded instances, and the reader's acceptance of the
// older forms beside the ones now written.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CimWriterTestUtil.h"
#include "CIMUtil.h"
#include "WXNCIMMessage.h"
#include "WXNCIMMethodResponse.h"
#include "WXNCIMNamedInstance.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMReturnValue.h"
#include "WXNCIMSimpleRsp.h"

using namespace cimtest;

namespace {

typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

std::string s(const WXNString& w) { return w.isNull() ? std::string() : std::string(w.data(), w.length()); }

// Texts that need escaping, each kept inside the text: the reader trims the
// blanks and line ends around element text.
const struct Special {
    const char* name;
    const char* text;
} SPECIALS[] = {
    {"ampersand", "A&B"},
    {"less-than", "x<y"},
    {"greater-than", "a>b"},
    {"double quote", "say \"hi\" now"},
    {"apostrophe alone", "it's"},
    {"apostrophe beside markup", "it's <x>"},
    {"tab", "a\tb"},
    {"line feed", "a\nb"},
    {"carriage return", "a\rb"},
    {"CR LF", "a\r\nb"},
    {"text that looks escaped", "&amp; &lt;x&gt; &#10; &quot;"},
    {"everything at once", "<&>\"'\t\r\n end"},
    {"UTF-8 beside markup", "caf\xc3\xa9 & <b>"},
};

WXNSmrPtr<IWexaValue> ref(WXNSmrPtr<IWexaInstanceName> name)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(name));
}

WXNSmrPtr<IWexaValue> object(WXNSmrPtr<IWexaObject> o)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(o));
}

// An instance carrying text as its key, a string, an entry of a string
// array (beside an empty entry) and the key of the instance it refers to.
WXNSmrPtr<IWexaObject> note(const char* text)
{
    FakeObject* o = new FakeObject("Qumo_Note", instanceName("Qumo_Note", {{"Id", str(text)}}));
    WXNSmrPtr<IWexaObject> hold(o);
    o->add("Id", str(text));
    o->add("Text", str(text));
    o->add("Target", ref(instanceName("Qumo_Disk", {{"DeviceID", str(text)}})));
    WXNSmrPtr<ValueList> tags(new ValueList());
    tags->append(str(text));
    tags->append(str(""));
    tags->append(str("plain"));
    o->add("Tags", arrayType("string"), WXNSmrPtr<IWexaValue>(new CWexaValue(tags, arrayType("string"))));
    return hold;
}

// An instance holding another as an embedded instance.
WXNSmrPtr<IWexaObject> holder(WXNSmrPtr<IWexaObject> inner)
{
    FakeObject* o = new FakeObject("Qumo_Holder", instanceName("Qumo_Holder", {{"Id", str("h")}}));
    WXNSmrPtr<IWexaObject> hold(o);
    o->add("Id", str("h"));
    o->add("Payload", object(inner));
    return hold;
}

std::string namedInstance(IWexaObject& o)
{
    std::ostringstream out;
    CIMUtil::StreamValueNamedInstance(out, o, WXNSmrPtr<ValueList>(), false, false);
    return out.str();
}

// The first named instance of an EnumerateInstances answer, read by the
// message; null (with a failure) when the answer is not read. One at a time:
// it sets up the server log for its life.
struct Answer {
    explicit Answer(const std::string& doc)
    {
        std::istringstream in(doc);
        message = new WXNCIMMessage(in, false, false);
        EXPECT_TRUE(message->isWellFormed()) << (log.lines.empty() ? "" : log.lines.back().text);
        if (!message->isWellFormed() || message->getSimpleRsp().IsNull())
            return;
        response = message->getSimpleRsp()->getMethodResponse();
        if (response.IsNull() || response->getReturnValue().IsNull())
            return;
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNCIMNamedInstance> > > all =
            response->getReturnValue()->getNamedInstanceList();
        if (!all.IsNull() && all->entries() > 0)
            first = all->at(0);
    }
    ServerLog log;
    WXNSmrPtr<WXNCIMMessage> message;
    WXNSmrPtr<WXNCIMMethodResponse> response;
    WXNSmrPtr<WXNCIMNamedInstance> first;
};

std::string text(IWexaObject& o, const char* property)
{
    WXNSmrPtr<IWexaProperty> p = o.getPropertyByName(property, true);
    return p.IsNull() ? std::string("<no property ") + property + ">" : s(p->getValue()->getAsString());
}

WXNSmrPtr<IWexaObject> embedded(IWexaObject& o, const char* property)
{
    WXNSmrPtr<IWexaProperty> p = o.getPropertyByName(property, true);
    if (p.IsNull() || !p->getValue()->getType()->isObject())
        return WXNSmrPtr<IWexaObject>();
    return p->getValue()->getObject();
}

std::string keyOf(IWexaInstanceName& name)
{
    if (name.getNumberOfKeyProperties() != 1)
        return "<not one key>";
    return s(name.getKeyPropertyAt(0)->getValue()->getAsString());
}

void expectNote(IWexaObject& o, const std::string& want)
{
    EXPECT_EQ("Qumo_Note", s(o.getClassName()));
    EXPECT_EQ(want, text(o, "Id"));
    EXPECT_EQ(want, text(o, "Text"));
    WXNSmrPtr<IWexaProperty> target = o.getPropertyByName("Target", true);
    ASSERT_FALSE(target.IsNull());
    WXNSmrPtr<IWexaInstanceName> disk = target->getValue()->getReference();
    ASSERT_FALSE(disk.IsNull());
    EXPECT_EQ("Qumo_Disk", s(disk->getClassname()));
    EXPECT_EQ(want, keyOf(*disk));
    WXNSmrPtr<IWexaProperty> tags = o.getPropertyByName("Tags", true);
    ASSERT_FALSE(tags.IsNull());
    WXNSmrPtr<ValueList> entries = tags->getValue()->getArray();
    ASSERT_EQ(3u, entries->entries());
    EXPECT_EQ(want, s(entries->at(0)->getAsString()));
    EXPECT_EQ("", s(entries->at(1)->getAsString()));
    EXPECT_TRUE(entries->at(1)->isAssigned());
    EXPECT_EQ("plain", s(entries->at(2)->getAsString()));
}

}  // namespace

TEST(WxnCIMUtilRoundTrip, SpecialCharactersInPlainStyle)
{
    for (const Special& c : SPECIALS) {
        SCOPED_TRACE(c.name);
        const std::string doc = responseDocument(namedInstance(*note(c.text)));
        EXPECT_DTD_VALID(doc);
        Answer answer(doc);
        ASSERT_FALSE(answer.first.IsNull());
        EXPECT_EQ(c.text, keyOf(*answer.first->getInstanceName()));
        expectNote(*answer.first, c.text);
    }
}

TEST(WxnCIMUtilRoundTrip, SpecialCharactersInEmbeddedObjectStyle)
{
    for (const Special& c : SPECIALS) {
        SCOPED_TRACE(c.name);
        // An instance written in embedded-object style stands as the text of
        // an embedded-instance property of another document.
        std::ostringstream inner;
        CIMUtil::StreamInstance(inner, *note(c.text), WXNSmrPtr<ValueList>(), false, true);
        const std::string doc = responseDocument(
            "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"Qumo_Holder\"/>"
            "<INSTANCE CLASSNAME=\"Qumo_Holder\"><PROPERTY NAME=\"Payload\" TYPE=\"string\" "
            "EmbeddedObject=\"instance\"><VALUE>" +
            inner.str() + "</VALUE></PROPERTY></INSTANCE></VALUE.NAMEDINSTANCE>");
        EXPECT_DTD_VALID(doc);
        Answer answer(doc);
        ASSERT_FALSE(answer.first.IsNull());
        WXNSmrPtr<IWexaObject> payload = embedded(*answer.first, "Payload");
        ASSERT_FALSE(payload.IsNull());
        expectNote(*payload, c.text);
    }
}

TEST(WxnCIMUtilRoundTrip, EmbeddedInstancePropertiesNest)
{
    for (const Special& c : SPECIALS) {
        SCOPED_TRACE(c.name);
        // Three documents deep, the innermost escaped three times over.
        const std::string doc = responseDocument(namedInstance(*holder(holder(note(c.text)))));
        EXPECT_DTD_VALID(doc);
        {
            Answer answer(doc);
            ASSERT_FALSE(answer.first.IsNull());
            WXNSmrPtr<IWexaObject> middle = embedded(*answer.first, "Payload");
            ASSERT_FALSE(middle.IsNull());
            EXPECT_EQ("h", text(*middle, "Id"));
            WXNSmrPtr<IWexaObject> inner = embedded(*middle, "Payload");
            ASSERT_FALSE(inner.IsNull());
            expectNote(*inner, c.text);
        }

        // The same, itself written in embedded-object style.
        std::ostringstream outer;
        CIMUtil::StreamInstance(outer, *holder(holder(note(c.text))), WXNSmrPtr<ValueList>(), false, true);
        const std::string wrapped = responseDocument(
            "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"Qumo_Box\"/>"
            "<INSTANCE CLASSNAME=\"Qumo_Box\"><PROPERTY NAME=\"Payload\" TYPE=\"string\" "
            "EmbeddedObject=\"instance\"><VALUE>" +
            outer.str() + "</VALUE></PROPERTY></INSTANCE></VALUE.NAMEDINSTANCE>");
        EXPECT_DTD_VALID(wrapped);
        Answer again(wrapped);
        ASSERT_FALSE(again.first.IsNull());
        WXNSmrPtr<IWexaObject> level = embedded(*again.first, "Payload");
        for (int depth = 0; depth < 2 && !level.IsNull(); ++depth)
            level = embedded(*level, "Payload");
        ASSERT_FALSE(level.IsNull());
        expectNote(*level, c.text);
    }
}

TEST(WxnCIMUtilRoundTrip, ArraysOfEmbeddedInstances)
{
    FakeObject* shelf = new FakeObject("Qumo_Shelf", instanceName("Qumo_Shelf", {{"Id", str("s")}}));
    WXNSmrPtr<IWexaObject> hold(shelf);
    WXNSmrPtr<ValueList> notes(new ValueList());
    notes->append(object(note("A&B")));
    notes->append(object(note("x<y")));
    WXNSmrPtr<IWexaType> objects(new CWexaType("Qumo_Note", false, false, true, false, true));
    shelf->add("Notes", objects, WXNSmrPtr<IWexaValue>(new CWexaValue(notes, objects)));
    const std::string written = namedInstance(*shelf);
    EXPECT_NE(std::string::npos,
              written.find("<PROPERTY.ARRAY NAME=\"Notes\" TYPE=\"string\" EmbeddedObject=\"instance\">"
                           "<VALUE.ARRAY>\n<VALUE>&lt;INSTANCE CLASSNAME=&quot;Qumo_Note&quot;&gt;"))
        << written;
    const std::string doc = responseDocument(written);
    EXPECT_DTD_VALID(doc);
    Answer answer(doc);
    ASSERT_FALSE(answer.first.IsNull());
    WXNSmrPtr<IWexaProperty> p = answer.first->getPropertyByName("Notes", true);
    ASSERT_FALSE(p.IsNull());
    WXNSmrPtr<ValueList> entries = p->getValue()->getArray();
    ASSERT_EQ(2u, entries->entries());
    expectNote(*entries->at(0)->getObject(), "A&B");
    expectNote(*entries->at(1)->getObject(), "x<y");
}

TEST(WxnCIMUtilRoundTrip, ReaderTakesTheOlderFormsAsWell)
{
    // What the writer wrote before: a bare INSTANCENAME with a TYPE in
    // PROPERTY.REFERENCE, a CIM type name in VALUETYPE, and an embedded
    // instance as a VALUE.NAMEDINSTANCE inside PROPERTY.
    const std::string older =
        "<VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"Qumo_Holder\">\n"
        "<KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"uint16\">7</KEYVALUE></KEYBINDING>\n"
        "</INSTANCENAME>\n<INSTANCE CLASSNAME=\"Qumo_Holder\">\n"
        "<PROPERTY NAME=\"Id\" TYPE=\"uint16\"><VALUE>7</VALUE>\n</PROPERTY>\n"
        "<PROPERTY.REFERENCE NAME=\"Target\" TYPE=\"Qumo_Disk\"><INSTANCENAME CLASSNAME=\"Qumo_Disk\">\n"
        "<KEYBINDING NAME=\"DeviceID\"><KEYVALUE VALUETYPE=\"string\">d&amp;1</KEYVALUE></KEYBINDING>\n"
        "</INSTANCENAME>\n</PROPERTY.REFERENCE>\n"
        "<PROPERTY NAME=\"Payload\" TYPE=\"Qumo_Tag\"><VALUE.NAMEDINSTANCE>\n"
        "<INSTANCENAME CLASSNAME=\"Qumo_Tag\">\n</INSTANCENAME>\n<INSTANCE CLASSNAME=\"Qumo_Tag\">\n"
        "<PROPERTY NAME=\"Note\" TYPE=\"string\"><VALUE>A&amp;B</VALUE>\n</PROPERTY>\n"
        "</INSTANCE>\n</VALUE.NAMEDINSTANCE>\n</PROPERTY>\n"
        "</INSTANCE>\n</VALUE.NAMEDINSTANCE>\n";

    FakeObject* tag = new FakeObject("Qumo_Tag", instanceName("Qumo_Tag", {}));
    WXNSmrPtr<IWexaObject> holdTag(tag);
    tag->add("Note", str("A&B"));
    WXNSmrPtr<IWexaValue> seven(new CWexaValue((unsigned short)7, CWexaType::uint16));
    FakeObject holderObject("Qumo_Holder", instanceName("Qumo_Holder", {{"Id", seven}}));
    holderObject.add("Id", seven);
    holderObject.add("Target", ref(instanceName("Qumo_Disk", {{"DeviceID", str("d&1")}})));
    holderObject.add("Payload", object(holdTag));
    const std::string current = namedInstance(holderObject);
    EXPECT_DTD_VALID(responseDocument(current));

    const struct {
        const char* name;
        std::string body;
    } forms[] = {{"older form", older}, {"current form", current}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        Answer answer(responseDocument(form.body));
        ASSERT_FALSE(answer.first.IsNull());
        EXPECT_EQ("Qumo_Holder", s(answer.first->getClassName()));
        EXPECT_EQ("7", keyOf(*answer.first->getInstanceName()));
        EXPECT_EQ("7", text(*answer.first, "Id"));
        WXNSmrPtr<IWexaProperty> target = answer.first->getPropertyByName("Target", true);
        ASSERT_FALSE(target.IsNull());
        EXPECT_TRUE(target->getValue()->getType()->isReference());
        WXNSmrPtr<IWexaInstanceName> disk = target->getValue()->getReference();
        ASSERT_FALSE(disk.IsNull());
        EXPECT_EQ("Qumo_Disk", s(disk->getClassname()));
        EXPECT_EQ("d&1", keyOf(*disk));
        WXNSmrPtr<IWexaObject> payload = embedded(*answer.first, "Payload");
        ASSERT_FALSE(payload.IsNull());
        EXPECT_EQ("Qumo_Tag", s(payload->getClassName()));
        EXPECT_EQ("A&B", text(*payload, "Note"));
    }
}

TEST(WxnCIMUtilRoundTrip, ReferenceArraysInBothForms)
{
    WXNSmrPtr<ValueList> refs(new ValueList());
    refs->append(ref(instanceName("Qumo_Disk", {{"DeviceID", str("d<1")}})));
    refs->append(ref(instanceName("Qumo_Disk", {{"DeviceID", str("d2")}})));
    WXNSmrPtr<IWexaType> refArray(new CWexaType("Qumo_Disk", false, true, true, false, false));
    CWexaValue value(refs, refArray);
    std::ostringstream current;
    CIMUtil::StreamValue(current, value, false, false);
    const std::string older =
        "<VALUE.ARRAY>\n<INSTANCENAME CLASSNAME=\"Qumo_Disk\">\n<KEYBINDING NAME=\"DeviceID\">"
        "<KEYVALUE VALUETYPE=\"string\">d&lt;1</KEYVALUE></KEYBINDING>\n</INSTANCENAME>\n"
        "<INSTANCENAME CLASSNAME=\"Qumo_Disk\">\n<KEYBINDING NAME=\"DeviceID\">"
        "<KEYVALUE VALUETYPE=\"string\">d2</KEYVALUE></KEYBINDING>\n</INSTANCENAME>\n</VALUE.ARRAY>\n";

    const struct {
        const char* name;
        std::string body;
    } forms[] = {{"older form", older}, {"current form", current.str()}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        std::ostringstream doc;
        CIMUtil::StreamMessageHeader(doc, 1);
        doc << "<SIMPLERSP><METHODRESPONSE NAME=\"Find\"><PARAMVALUE NAME=\"Disks\">" << form.body
            << "</PARAMVALUE></METHODRESPONSE></SIMPLERSP>";
        CIMUtil::StreamMessageTrailer(doc);
        Answer answer(doc.str());
        ASSERT_FALSE(answer.response.IsNull());
        ASSERT_FALSE(answer.response->getOutParameters().IsNull());
        ASSERT_EQ(1u, answer.response->getOutParameters()->entries());
        WXNSmrPtr<ValueList> entries = answer.response->getOutParameters()->at(0)->getValue()->getArray();
        ASSERT_EQ(2u, entries->entries());
        EXPECT_EQ("d<1", keyOf(*entries->at(0)->getReference()));
        EXPECT_EQ("d2", keyOf(*entries->at(1)->getReference()));
    }
}

// A NULL element is written as VALUE.NULL in its place and read back as a
// NULL there, in arrays of numbers, strings (beside an empty one), embedded
// instances and references.
TEST(WxnCIMUtilRoundTrip, NullElementsKeepTheirPlace)
{
    auto array = [](std::vector<WXNSmrPtr<IWexaValue> > items, WXNSmrPtr<IWexaType> type) {
        WXNSmrPtr<ValueList> list(new ValueList());
        for (const WXNSmrPtr<IWexaValue>& item : items)
            list->append(item);
        return WXNSmrPtr<IWexaValue>(new CWexaValue(list, type));
    };
    const WXNSmrPtr<IWexaValue> none;
    auto u32 = [](unsigned int v) { return WXNSmrPtr<IWexaValue>(new CWexaValue(v, CWexaType::uint32)); };
    FakeObject* shelf = new FakeObject("Qumo_Shelf", instanceName("Qumo_Shelf", {{"Id", str("s")}}));
    WXNSmrPtr<IWexaObject> hold(shelf);
    shelf->add("Id", str("s"));
    shelf->add("Sizes", arrayType("uint32"),
               array({u32(1), WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::uint32)), none, u32(4)},
                     arrayType("uint32")));
    shelf->add("Tags", arrayType("string"),
               array({WXNSmrPtr<IWexaValue>(new CWexaValue(CWexaType::string)), str(""), str("a")},
                     arrayType("string")));
    WXNSmrPtr<IWexaType> objects(new CWexaType("Qumo_Note", false, false, true, false, true));
    shelf->add("Notes", objects, array({none, object(note("n"))}, objects));
    const std::string written = namedInstance(*shelf);
    const std::string doc = responseDocument(written);
    EXPECT_DTD_VALID(doc);
    {
        // One reader at a time: each holds the server log for its life.
        Answer answer(doc);
        ASSERT_FALSE(answer.first.IsNull()) << written;
        const struct {
            const char* property;
            const char* shape;  // V a value, N a NULL
            std::vector<std::string> texts;
        } expected[] = {
            {"Sizes", "VNNV", {"1", "", "", "4"}},
            {"Tags", "NVV", {"", "", "a"}},
            {"Notes", "NV", {}},
        };
        for (const auto& e : expected) {
            WXNSmrPtr<IWexaProperty> p = answer.first->getPropertyByName(e.property, true);
            ASSERT_FALSE(p.IsNull()) << e.property;
            WXNSmrPtr<ValueList> entries = p->getValue()->getArray();
            ASSERT_EQ(std::string(e.shape).size(), entries->entries()) << e.property << "\n" << written;
            for (size_t i = 0; i < entries->entries(); ++i) {
                EXPECT_EQ(e.shape[i] == 'V', entries->at(i)->isAssigned()) << e.property << " " << i;
                if (!e.texts.empty() && e.shape[i] == 'V') {
                    EXPECT_EQ(e.texts[i], s(entries->at(i)->getAsString())) << e.property << " " << i;
                }
            }
        }
        WXNSmrPtr<IWexaProperty> notes = answer.first->getPropertyByName("Notes", true);
        ASSERT_FALSE(notes.IsNull());
        expectNote(*notes->getValue()->getArray()->at(1)->getObject(), "n");
    }

    // A reference array, as a method's output.
    const WXNSmrPtr<IWexaType> refArray(new CWexaType("Qumo_Disk", false, true, true, false, false));
    const WXNSmrPtr<IWexaType> nullReference(new CWexaType("Qumo_Disk", false, true, false, false, false));
    const WXNSmrPtr<IWexaValue> refs =
        array({ref(instanceName("Qumo_Disk", {{"DeviceID", str("d1")}})),
               WXNSmrPtr<IWexaValue>(new CWexaValue(nullReference))},
              refArray);
    std::ostringstream response;
    CIMUtil::StreamMessageHeader(response, 1);
    response << "<SIMPLERSP><METHODRESPONSE NAME=\"Find\"><PARAMVALUE NAME=\"Disks\" PARAMTYPE=\"reference\">";
    CIMUtil::StreamValue(response, *refs, false, false);
    response << "</PARAMVALUE></METHODRESPONSE></SIMPLERSP>";
    CIMUtil::StreamMessageTrailer(response);
    EXPECT_DTD_VALID(response.str());
    Answer found(response.str());
    ASSERT_FALSE(found.response.IsNull());
    ASSERT_FALSE(found.response->getOutParameters().IsNull());
    WXNSmrPtr<ValueList> disks = found.response->getOutParameters()->at(0)->getValue()->getArray();
    ASSERT_EQ(2u, disks->entries()) << response.str();
    EXPECT_EQ("d1", keyOf(*disks->at(0)->getReference()));
    EXPECT_FALSE(disks->at(1)->isAssigned());
    EXPECT_TRUE(disks->at(1)->getType()->isReference());
}
