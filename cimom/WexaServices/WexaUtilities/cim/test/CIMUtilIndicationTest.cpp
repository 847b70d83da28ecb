// The legacy indication writer: the nine indication classes, what each
// carries, both forms, DTD validity, and what is written (nothing) and
// logged for indications it cannot write.
#include <gtest/gtest.h>

#include <string>

#include "CimWriterTestUtil.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IndicationTestSupport.h"
#include "WexaBaseException.h"

namespace {

using namespace indtest;

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

const char REQUEST_OPEN[] =
    "<SIMPLEEXPREQ><EXPMETHODCALL NAME=\"ExportIndication\"><EXPPARAMVALUE NAME=\"NewIndication\">";
const char MESSAGE_OPEN[] = "<SIMPLEEXPMSG><EXPMESSAGE NAME=\"ExportIndication\">";
const char CONTEXT_OPEN[] =
    "</INSTANCE></EXPPARAMVALUE><EXPPARAMVALUE NAME=\"IndicationContext\">"
    "<INSTANCE CLASSNAME=\"Wexa_IndicationContext\">";

// The request form turned into the message form by hand: other wrappers,
// and no context parameter.
std::string messageFromRequest(std::string request)
{
    request.replace(0, sizeof REQUEST_OPEN - 1, MESSAGE_OPEN);
    const size_t context = request.find(CONTEXT_OPEN);
    if (context == std::string::npos)
        return "";
    return request.substr(0, context) + "</INSTANCE></EXPMESSAGE></SIMPLEEXPMSG>";
}

// A path as class, keys, namespace and host.
std::string pathText(const WXNSmrPtr<IWexaInstanceName>& path)
{
    if (path.IsNull())
        return "<none>";
    std::string text = path->getClassname().data();
    for (size_t i = 0; i < path->getNumberOfKeyProperties(); ++i) {
        WXNSmrPtr<IWexaProperty> key = path->getKeyPropertyAt(i);
        text += std::string(" ") + key->getName().data() + "=" +
                key->getValue()->getAsString().data();
    }
    WXNSmrPtr<IWexaNameSpacePath> ns = path->getNameSpacePath();
    if (!ns.IsNull())
        text += std::string(" in ") + ns->getLocalNameSpacePath().data() + " at " +
                ns->getHost().data();
    return text;
}

std::string arrayText(WXNSmrPtr<IWexaObject> object, const char* property)
{
    WXNSmrPtr<IWexaValue> value = valueOf(object, property);
    if (value.IsNull())
        return "<none>";
    std::string text;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > items = value->getArray();
    for (uint64_t i = 0; !items.IsNull() && i < items->entries(); ++i)
        text += std::string(i == 0 ? "" : "|") + items->at(i)->getAsString().data();
    return text;
}

TEST(CIMUtilIndication, EveryKindWritesItsClassAndProperties)
{
    char created = 1;
    struct Case {
        int type;
        bool association;
        void* data;
        const char* className;
        const char* instanceClass;    // class of the embedded Instance
        const char* associatedClass;  // class of AssociatedInstance, or null
        const char* flag;             // ObjectCreated / ObjectDestroyed, or null
        const char* flagText;
    } cases[] = {
        {1, false, nullptr, "Wexa_ChangeIndication", "CX_Widget", nullptr, nullptr, nullptr},
        {4, true, &created, "Wexa_RemovalIndication", "CX_Widget", "CX_Gadget", "ObjectDestroyed",
         "true"},
        {4, true, nullptr, "Wexa_RemovalIndication", "CX_Widget", "CX_Gadget", "ObjectDestroyed",
         "false"},
        {8, false, nullptr, "Wexa_CreationIndication", "CX_Widget", nullptr, nullptr, nullptr},
        {16, false, nullptr, "Wexa_DestroyIndication", "CX_Widget", nullptr, nullptr, nullptr},
        {64, true, &created, "Wexa_LeaveRelationshipIndication", "CX_Widget", "CX_Gadget", nullptr,
         nullptr},
        // Association indications carry the association itself.
        {128, true, nullptr, "Wexa_EnterAssociationIndication", "CX_WidgetGadget", nullptr, nullptr,
         nullptr},
        {256, false, nullptr, "Wexa_LeaveAssociationIndication", "CX_Widget", nullptr, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " data " + (c.data ? "set" : "null"));
        WXNSmrPtr<IWexaIndication> ind = indication(c.association ? association() : widget(), c.type,
                                                    c.data, IWexaIndication::IndicationBoth,
                                                    names({"Size"}), names({"CX_Widget"}), true);
        const std::string request = body(*ind, false);
        ASSERT_EQ(0u, request.find(REQUEST_OPEN)) << request;
        EXPECT_TRUE(has(request, std::string("<INSTANCE CLASSNAME=\"") + c.className + "\">"));
        EXPECT_DTD_VALID(document(request));

        WXNSmrPtr<IWexaObject> read = readIndicationInstance(request);
        ASSERT_FALSE(read.IsNull());
        WXNSmrPtr<IWexaObject> instance = embeddedObject(read, "Instance");
        ASSERT_FALSE(instance.IsNull());
        EXPECT_STREQ(c.instanceClass, instance->getClassName().data());
        EXPECT_EQ(c.associatedClass != nullptr, !embeddedObject(read, "AssociatedInstance").IsNull());
        if (c.associatedClass != nullptr) {
            WXNSmrPtr<IWexaObject> other = embeddedObject(read, "AssociatedInstance");
            EXPECT_STREQ(c.associatedClass, other->getClassName().data());
            // The ends of removals and left relationships hold the keys only.
            EXPECT_EQ(1u, instance->getNumberOfProperties(true));
            EXPECT_EQ("w1", propertyText(instance, "Id"));
            EXPECT_EQ("g1", propertyText(other, "Id"));
        }
        EXPECT_EQ(c.type == 1, has(request, "NAME=\"ChangedItems\""));
        EXPECT_EQ(c.type == 1, has(request, "NAME=\"ClassList\""));
        EXPECT_EQ(c.type == 2, has(request, "ObjectCreated"));
        EXPECT_EQ(c.type == 4, has(request, "ObjectDestroyed"));
        if (c.flag != nullptr) {
            EXPECT_EQ(c.flagText, propertyText(read, c.flag));
        }
        WXNSmrPtr<IWexaObject> context = exportParameter(request, "IndicationContext");
        ASSERT_FALSE(context.IsNull());
        EXPECT_EQ("Both", propertyText(context, "IndicationIntent"));
        EXPECT_EQ("true", propertyText(context, "IsBellwether"));

        EXPECT_EQ(messageFromRequest(request), body(*ind, true))
            << "the message form is the request form without the parameter wrapper, the intent "
               "and the bellwether flag";
    }
}

TEST(CIMUtilIndication, ChangeIndicationListsByIntent)
{
    struct Case {
        IWexaIndication::IndicationIntent intent;
        const char* intentText;
        bool classList;
    } cases[] = {
        {IWexaIndication::IndicationInstance, "Instance", false},
        {IWexaIndication::IndicationClass, "Class", true},
        {IWexaIndication::IndicationBoth, "Both", true},
        {IWexaIndication::IndicationInvalidIntent, "Invalid", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intentText);
        WXNSmrPtr<IWexaIndication> ind =
            indication(widget(), IWexaIndication::IndicationChange, nullptr, c.intent,
                       names({"Size", "a<b&\"c"}), names({"CX_Widget", "CX_Gadget"}), false);
        const std::string request = body(*ind, false);
        EXPECT_DTD_VALID(document(request));
        EXPECT_TRUE(has(request, "<PROPERTY.ARRAY NAME=\"ChangedItems\" TYPE=\"string\"><VALUE.ARRAY>"
                                 "<VALUE>Size</VALUE><VALUE>a&lt;b&amp;&quot;c</VALUE>"
                                 "</VALUE.ARRAY></PROPERTY.ARRAY>"))
            << "names keep their order and are escaped: " << request;
        EXPECT_EQ(c.classList,
                  has(request, "<PROPERTY.ARRAY NAME=\"ClassList\" TYPE=\"string\"><VALUE.ARRAY>"
                               "<VALUE>CX_Widget</VALUE><VALUE>CX_Gadget</VALUE>"
                               "</VALUE.ARRAY></PROPERTY.ARRAY>"));
        WXNSmrPtr<IWexaObject> read = readIndicationInstance(request);
        ASSERT_FALSE(read.IsNull());
        WXNSmrPtr<IWexaObject> context = exportParameter(request, "IndicationContext");
        ASSERT_FALSE(context.IsNull());
        EXPECT_EQ(c.intentText, propertyText(context, "IndicationIntent"));
        EXPECT_EQ("false", propertyText(context, "IsBellwether"));
        EXPECT_EQ("3", propertyText(embeddedObject(read, "Instance"), "Size"));
    }
}

// What the writer sends, the server's own reader reads back whole: the
// indication, the objects with their paths, the lists, the flags, the
// intent, the bellwether flag and the sender.
TEST(CIMUtilIndication, TheRequestReadsBackWhole)
{
    char created = 1;
    struct Case {
        int type;
        bool association;
        IWexaIndication::IndicationIntent intent;
        bool bellwether;
        const char* className;
        const char* instancePath;
        const char* associatedPath;  // or null
        const char* changed;         // ChangedItems, or null
        const char* classes;         // ClassList, or null
        const char* intentText;
    } cases[] = {
        {1, false, IWexaIndication::IndicationClass, true, "Wexa_ChangeIndication",
         "CX_Widget Id=w1 in root/cxtest at 192.0.2.1:5988", nullptr, "Size|a<b", "CX_Widget",
         "Class"},
        {1, false, IWexaIndication::IndicationInstance, false, "Wexa_ChangeIndication",
         "CX_Widget Id=w1 in root/cxtest at 192.0.2.1:5988", nullptr, "Size|a<b", nullptr,
         "Instance"},
        {4, true, IWexaIndication::IndicationBoth, false, "Wexa_RemovalIndication",
         "CX_Widget Id=w1 in root/cxtest at 192.0.2.1:5988",
         "CX_Gadget Id=g1 in root/cxtest at 192.0.2.1:5988", nullptr, nullptr, "Both"},
        {8, false, IWexaIndication::IndicationInstance, true, "Wexa_CreationIndication",
         "CX_Widget Id=w1 in root/cxtest at 192.0.2.1:5988", nullptr, nullptr, nullptr,
         "Instance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.intentText);
        WXNSmrPtr<IWexaIndication> ind =
            indication(c.association ? association() : widget(), c.type, &created, c.intent,
                       names({"Size", "a<b"}), names({"CX_Widget"}), c.bellwether);
        const std::string request = body(*ind, false);
        EXPECT_DTD_VALID(document(request));

        WXNSmrPtr<IWexaObject> read = readIndicationInstance(request);
        ASSERT_FALSE(read.IsNull()) << request;
        EXPECT_EQ(c.className, std::string(read->getClassName().data()));
        WXNSmrPtr<IWexaObject> instance = embeddedObject(read, "Instance");
        ASSERT_FALSE(instance.IsNull());
        EXPECT_EQ("w1", propertyText(instance, "Id"));
        EXPECT_EQ(c.instancePath, pathText(pathOf(read, "InstancePath")));
        EXPECT_EQ(c.associatedPath ? c.associatedPath : "<none>",
                  pathText(pathOf(read, "AssociatedInstancePath")));
        EXPECT_EQ(c.changed ? c.changed : "<none>", arrayText(read, "ChangedItems"));
        EXPECT_EQ(c.classes ? c.classes : "<none>", arrayText(read, "ClassList"));
        EXPECT_EQ(c.type == 4 ? "true" : "<none>", propertyText(read, "ObjectDestroyed"));

        WXNSmrPtr<IWexaObject> context = exportParameter(request, "IndicationContext");
        ASSERT_FALSE(context.IsNull());
        EXPECT_EQ("Wexa_IndicationContext", std::string(context->getClassName().data()));
        EXPECT_EQ(c.intentText, propertyText(context, "IndicationIntent"));
        EXPECT_EQ(c.bellwether ? "true" : "false", propertyText(context, "IsBellwether"));
        EXPECT_EQ("192.0.2.1", propertyText(context, "SenderHost"));
        EXPECT_EQ("5988", propertyText(context, "SenderPort"));
    }
}

TEST(CIMUtilIndication, EmptyAndMissingLists)
{
    // An empty changed list: an empty array. No class list: an empty one.
    WXNSmrPtr<IWexaIndication> empty = indication(widget(), IWexaIndication::IndicationChange,
                                                  nullptr, IWexaIndication::IndicationClass,
                                                  names({}), Names(), false);
    std::string request = body(*empty, false);
    EXPECT_TRUE(has(request, "NAME=\"ChangedItems\" TYPE=\"string\"><VALUE.ARRAY>"
                             "</VALUE.ARRAY></PROPERTY.ARRAY>"));
    EXPECT_TRUE(has(request, "NAME=\"ClassList\" TYPE=\"string\"><VALUE.ARRAY>"
                             "</VALUE.ARRAY></PROPERTY.ARRAY>"));
    EXPECT_DTD_VALID(document(request));

    // No changed list at all is a failure of its guarded step: an ERROR in
    // the array and the envelope closed; unguarded it reaches the caller.
    cimtest::ServerLog log;
    WXNSmrPtr<IWexaIndication> missing = indication(widget(), IWexaIndication::IndicationChange);
    request = body(*missing, false);
    EXPECT_TRUE(has(request, "NAME=\"ChangedItems\" TYPE=\"string\"><VALUE.ARRAY><ERROR "))
        << request;
    EXPECT_TRUE(has(request, "</EXPPARAMVALUE></EXPMETHODCALL></SIMPLEEXPREQ>"));
    EXPECT_WELL_FORMED(document(request));
    EXPECT_THROW(body(*missing, false, false), WexaBaseException);
}

TEST(CIMUtilIndication, NullObjectLeavesThePropertyEmpty)
{
    cimtest::ServerLog log;
    WXNSmrPtr<IWexaIndication> ind =
        indication(WXNSmrPtr<IWexaObject>(), IWexaIndication::IndicationCreation);
    const std::string request = body(*ind, false);
    EXPECT_TRUE(has(request, "<INSTANCE CLASSNAME=\"Wexa_CreationIndication\"><PROPERTY "
                             "NAME=\"Instance\" TYPE=\"string\" EmbeddedObject=\"instance\">"
                             "</PROPERTY><PROPERTY.REFERENCE NAME=\"InstancePath\">"
                             "</PROPERTY.REFERENCE>"));
    EXPECT_DTD_VALID(document(request));
    bool logged = false;
    for (const auto& line : log.lines)
        logged |= line.text == "The parent or changed instance is NULL.";
    EXPECT_TRUE(logged);
}

TEST(CIMUtilIndication, UnwritableIndicationsWriteNothingAndLog)
{
    const std::string widgetName = widget()->getInstanceName()->toString().data();
    struct Case {
        int type;
        bool withObject;
        std::string logText;
    } cases[] = {
        {2, true, "Got an object that's not association when sending a Additionindication."},
        {4, true, "Got an object that's not association when sending a Removalindication."},
        {32, true,
         "Got an object that's not association when sending a EnterRelationShipindication."},
        {64, true,
         "Got an object that's not association when sending a LeaveRelationShipindication."},
        {0, true,
         "An invalid indication type (0) was passed to StreamIndication for the object: " +
             widgetName},
        {3, true,
         "An invalid indication type (3) was passed to StreamIndication for the object: " +
             widgetName},
        {512, false,
         "An invalid indication type (512) was passed to StreamIndication for the object: A NULL "
         "object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logText);
        cimtest::ServerLog log;
        WXNSmrPtr<IWexaIndication> ind =
            indication(c.withObject ? widget() : WXNSmrPtr<IWexaObject>(), c.type);
        for (bool message : {false, true})
            EXPECT_EQ("", body(*ind, message));
        ASSERT_EQ(2u, log.lines.size());
        EXPECT_EQ(c.logText, log.lines[0].text);
        EXPECT_EQ("CIMUtil::StreamIndication", log.lines[0].source);
        EXPECT_EQ(qumo::log::ILogDestination::LOGSEV_ERROR, log.lines[0].severity);
    }
}

TEST(CIMUtilIndication, AssociationKindWithoutObjectFailsBeforeWriting)
{
    for (int type : {2, 4, 32, 64}) {
        WXNSmrPtr<IWexaIndication> ind = indication(WXNSmrPtr<IWexaObject>(), type);
        std::ostringstream out;
        EXPECT_THROW(CIMUtil::StreamIndication(out, *ind, "", "", true, false), WexaBaseException)
            << type;
        EXPECT_EQ("", out.str()) << type;
    }
}

}  // namespace
