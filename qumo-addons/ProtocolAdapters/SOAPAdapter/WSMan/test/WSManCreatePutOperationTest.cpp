// Create and Put against the real operation handler and provider manager:
// bodies typed by the class metadata, their faults, the ResourceCreated
// reply and the property list a Put hands the provider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CreateInstanceOperation.h"
#include "CreateModifyUtils.h"
#include "ModifyInstanceOperation.h"
#include "WSManBodyTestSupport.h"

using namespace wsmbody;

namespace {

const std::string CREATE = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Create";
const std::string PUT = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Put";
const std::string INNER_URI = CLASS_URI + "Wsm_Inner";
const std::string DETAIL = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/";
const std::string XSI = "http://www.w3.org/2001/XMLSchema-instance";

Outcome create(const std::string& xml, WXNSmrPtr<CreateInstanceOperation>* keep = nullptr)
{
    return run<CreateInstanceOperation>(
        xml,
        [](WXNSmrPtr<SOAPMessage>& m) { return new CreateInstanceOperation(&context(), m, ohtest::token()); },
        keep);
}

Outcome put(const std::string& xml, WXNSmrPtr<ModifyInstanceOperation>* keep = nullptr)
{
    return run<ModifyInstanceOperation>(
        xml,
        [](WXNSmrPtr<SOAPMessage>& m) { return new ModifyInstanceOperation(&context(), m, ohtest::token()); },
        keep);
}

std::string bodyOf(const std::string& properties)
{
    return "<p:Wsm_Body>" + properties + "</p:Wsm_Body>";
}

const char* const STAMP = "20260101000000.000000+000";

// The stored instance t1, whose read-only properties a Put may only repeat.
WXNSmrPtr<IWexaObject> storedBody()
{
    return ohtest::instance("Wsm_Body", "t1",
                            {textProperty("Name", "old", false), textProperty("Stamp", STAMP, false),
                             textProperty("Fixed", "f", false)});
}

std::string names(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    if (list.IsNull())
        return "null";
    std::string s;
    WXNValSlistIterator<WXNString> it(*list);
    while (it())
        s += ohtest::text(it.key()) + ";";
    return s;
}

class WSManCreatePutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ohtest::world().failure, "");
        registerClasses();
        resetAll();
        _log.reset(new ohtest::ServerLog());
    }
    void TearDown() override { EXPECT_TRUE(bodyProviderSettled()); }

    ohtest::TestProvider& p = bodyProvider();
    std::unique_ptr<ohtest::ServerLog> _log;
};

}  // namespace

TEST_F(WSManCreatePutTest, CreateTypesTheBodyAndAnswersResourceCreated)
{
    p.createdName = ohtest::path("Wsm_Body", "n1");
    const std::string body = bodyOf(
        "<p:Id>n1</p:Id><p:Name>a&lt;b</p:Name><p:Count>7</p:Count>"
        "<p:Flags>true</p:Flags><p:Flags>false</p:Flags><p:Tags>solo</p:Tags>"
        "<p:Link>" + thingEpr("t1") + "</p:Link>"
        "<p:Links><a:EndpointReference>" + thingEpr("t2") + "</a:EndpointReference></p:Links>"
        "<p:Links><a:EndpointReference>" + thingEpr("t3") + "</a:EndpointReference></p:Links>"
        "<p:Inner><i:Label xmlns:i=\"" + INNER_URI + "\">L</i:Label><i:Size xmlns:i=\"" + INNER_URI +
        "\">3</i:Size></p:Inner>");
    WXNSmrPtr<CreateInstanceOperation> op;
    const Outcome r = create(request(CREATE, BODY_URI, nsSelector() + sel("Ignored", "x"), body), &op);
    ASSERT_FALSE(r.faulted) << r.fault.printed;
    ASSERT_NE("", r.out) << _log->all();
    expectReplyTo(r.out, CREATE);

    EXPECT_EQ(ohtest::NS, ohtest::text(op->getNameSpace()));
    EXPECT_EQ("Wsm_Body", ohtest::text(op->getClassName()));
    WXNSmrPtr<IWexaObject> instance = op->getInstance();
    ASSERT_FALSE(instance.IsNull());
    EXPECT_EQ("Wsm_Body", ohtest::text(instance->getClassName()));
    // Each reference element keeps the reference written inside it.
    EXPECT_EQ("Id=n1;Name=a<b;Count=7;Flags=[true,false];Tags=[solo];Link=ref(Oh_Thing.Id=t1);"
              "Links=[ref(Oh_Thing.Id=t2),ref(Oh_Thing.Id=t3)];Inner=obj(Wsm_Inner{Label=L;Size=3;});",
              describe(instance));
    // A one-element array right after another keeps its own element type.
    WXNSmrPtr<IWexaProperty> tags = instance->getPropertyAt(4);
    ASSERT_FALSE(tags->getValue()->getType().IsNull());
    EXPECT_EQ("string", ohtest::text(tags->getValue()->getType()->getName()));
    EXPECT_EQ(std::vector<std::string>{"createInstance "}, p.callLog());

    const std::string created = "<s:Body><wxf:ResourceCreated><a:Address>";
    EXPECT_NE(std::string::npos, r.out.find(created)) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(" xmlns:wxf=\"http://schemas.xmlsoap.org/ws/2004/09/transfer\""))
        << r.out;
    EXPECT_NE(std::string::npos,
              r.out.find("<m:ResourceURI>http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/Wsm_Body</m:ResourceURI>"
                         "<m:SelectorSet><m:Selector Name=\"__cimnamespace\">root/oh</m:Selector>"
                         "<m:Selector Name=\"Id\">n1</m:Selector></m:SelectorSet></a:ReferenceParameters>"
                         "</wxf:ResourceCreated></s:Body>"))
        << r.out;
}

TEST_F(WSManCreatePutTest, BodyToPropertyList)
{
    // The list the operations hand on, in body order: an array stands where
    // its run ends, and a run broken by another element makes two.
    struct Case {
        const char* what;
        std::string properties;
        const char* expected;
    } cases[] = {
        {"runs", "<p:Flags>true</p:Flags><p:Name>x</p:Name><p:Flags>false</p:Flags><p:Name>y</p:Name>",
         "Flags=[true];Name=x;Flags=[false];Name=y;"},
        {"array after array", "<p:Flags>true</p:Flags><p:Flags>true</p:Flags><p:Sizes>4</p:Sizes><p:Tags>t</p:Tags>",
         "Flags=[true,true];Sizes=[4];Tags=[t];"},
        {"empty text", "<p:Name/><p:Tags/>", "Name=;Tags=[];"},
        // xsi:nil is a NULL, in its place in an array; an empty text is an
        // empty string.
        {"other namespace and nil", "<q:Name xmlns:q=\"urn:other\">n</q:Name><p:Fixed xsi:nil=\"true\""
         " xmlns:xsi=\"" + XSI + "\"/>", "Name=n;Fixed=NULL;"},
        {"NULL elements keep their place",
         "<p:Tags>a</p:Tags><p:Tags xsi:nil=\"true\" xmlns:xsi=\"" + XSI + "\"/><p:Tags></p:Tags>"
         "<p:Tags x:nil=\"1\" xmlns:x=\"" + XSI + "\">ignored</p:Tags>"
         "<p:Sizes xsi:nil=\"true\" xmlns:xsi=\"" + XSI + "\"/><p:Sizes>4</p:Sizes>"
         "<p:Sizes xsi:nil=\" false \" xmlns:xsi=\"" + XSI + "\">5</p:Sizes>"
         "<p:Flags xsi:nil=\"0\" xmlns:xsi=\"" + XSI + "\">1</p:Flags><p:Flags xsi:nil=\"true\" xmlns:xsi=\"" + XSI +
             "\"/>",
         "Tags=[a,NULL,,NULL];Sizes=[NULL,4,5];Flags=[true,NULL];"},
        // Only the XML Schema instance namespace's nil makes a NULL.
        {"nil of another namespace", "<p:Tags q:nil=\"true\" xmlns:q=\"urn:other\">t</p:Tags>", "Tags=[t];"},
        {"a NULL embedded instance", "<p:Inner xsi:nil=\"true\" xmlns:xsi=\"" + XSI + "\"/>", "Inner=NULL;"},
        {"a NULL reference", "<p:Links xsi:nil=\"true\" xmlns:xsi=\"" + XSI + "\"/><p:Links><a:EndpointReference>" +
             thingEpr("t2") + "</a:EndpointReference></p:Links>",
         "Links=[NULL,ref(Oh_Thing.Id=t2)];"},
    };
    for (const Case& c : cases) {
        Parsed parsed = wsmantest::parse(request(CREATE, BODY_URI, nsSelector(), bodyOf(c.properties)));
        CreateModifyUtils utils;
        WSManUtil::PropertyListPtr list = utils.bodyInstanceSetToPropertyList(
            ohtest::NS, "Wsm_Body", parsed.message, parsed.context->getWsManInfo());
        EXPECT_EQ(c.expected, describe(list)) << c.what;
        // Every array keeps the element type of its own definition.
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*list);
        while (it()) {
            WXNSmrPtr<IWexaType> type = it.key()->getValue()->getType();
            ASSERT_FALSE(type.IsNull()) << c.what;
            if (type->isArray()) {
                EXPECT_FALSE(type->getName().isNull()) << c.what << " " << ohtest::text(it.key()->getName());
            }
        }
    }
}

TEST_F(WSManCreatePutTest, CreateWithoutNameIsRefusedByTheHandler)
{
    // The handler refuses a provider answer without a name; its fault is
    // the reply.
    const Outcome r = create(request(CREATE, BODY_URI, nsSelector(), bodyOf("<p:Id>n1</p:Id>")));
    ASSERT_TRUE(r.faulted) << r.out;
    EXPECT_TRUE(r.constructed);
    EXPECT_EQ("s:Sender", r.fault.code);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(std::vector<std::string>{"createInstance "}, p.callLog());
}

// Faults of the body and of the call, for Create and Put alike.
TEST_F(WSManCreatePutTest, BodyAndCallFaults)
{
    const std::string keys = nsSelector() + sel("Id", "t1");
    struct Case {
        const char* what;
        std::string uri;
        std::string selectors;
        std::string body;
        int providerCode;  // the provider throws with it; 0 answers
        const char* subcode;
        std::string reason;  // a prefix of the reason text
        std::string detail;
    } cases[] = {
        {"unknown namespace", BODY_URI, sel("__cimnamespace", "no/such") + sel("Id", "t1"), bodyOf(""), 0,
         "a:DestinationUnreachable", "", DETAIL + "InvalidNamespace"},
        {"unknown class", CLASS_URI + "Wsm_Nope", keys, "<p:Wsm_Nope/>", 0, "a:DestinationUnreachable", "",
         DETAIL + "InvalidValues"},
        {"empty body", BODY_URI, keys, "", 0, "wxf:InvalidRepresentation",
         "Body must have only the class instance's attributes to be modified", DETAIL + "MissingValues"},
        {"two instances", BODY_URI, keys, bodyOf("") + bodyOf(""), 0, "wxf:InvalidRepresentation",
         "Body must have only the class instance's attributes to be modified", DETAIL + "MissingValues"},
        {"no namespace", BODY_URI, keys, "<Wsm_Body/>", 0, "wxf:InvalidRepresentation", "Invalid instance QName",
         DETAIL + "InvalidValue"},
        {"other namespace", BODY_URI, keys, "<q:Wsm_Body xmlns:q=\"" + BODY_URI + "/\"/>", 0,
         "wxf:InvalidRepresentation", "Instance namespace must match ResourceURI", DETAIL + "InvalidValue"},
        {"letter case", BODY_URI, keys, bodyOf("<p:name>x</p:name>"), 0, "wxf:InvalidRepresentation",
         "No property named 'name'", DETAIL + "MissingValues"},
        {"unreadable number", BODY_URI, keys, bodyOf("<p:Count>12x</p:Count>"), 0, "wxf:InvalidRepresentation",
         "Property 'Count' cannot take \"12x\": it takes a whole number from 0 to 4294967295 (uint32).", DETAIL + "InvalidValue"},
        {"empty number", BODY_URI, keys, bodyOf("<p:Count/>"), 0, "wxf:InvalidRepresentation",
         "Property 'Count' cannot take \"\": it takes a whole number from 0 to 4294967295 (uint32).", DETAIL + "InvalidValue"},
        // An element of an array is named by its place in its run.
        {"empty element of numbers", BODY_URI, keys,
         bodyOf("<p:Sizes>1</p:Sizes><p:Name>n</p:Name><p:Sizes>2</p:Sizes><p:Sizes>3</p:Sizes><p:Sizes/>"), 0,
         "wxf:InvalidRepresentation",
         "Property 'Sizes' cannot take \"\" at index 2: it takes an array, each element a whole number from 0 to "
         "65535 (uint16).",
         DETAIL + "InvalidValue"},
        {"an xsi:nil that is no boolean", BODY_URI, keys,
         bodyOf("<p:Tags>a</p:Tags><p:Tags xsi:nil=\"yes\" xmlns:xsi=\"" + XSI + "\"/>"), 0,
         "wxf:InvalidRepresentation",
         "Property 'Tags' cannot take xsi:nil=\"yes\": it takes an xsi:nil of true, false, 1 or 0.",
         DETAIL + "InvalidValue"},
        {"provider refuses", BODY_URI, keys, bodyOf("<p:Name>n</p:Name>"), 7, "a:ActionNotSupported",
         "provider failed", ""},
    };
    for (int kind = 0; kind < 2; ++kind) {
        for (const Case& c : cases) {
            resetAll();
            if (c.providerCode != 0) {
                p.mode = ohtest::TestProvider::THROW_WEXA;
                p.failCode = c.providerCode;
            }
            const std::string what = std::string(kind == 0 ? "Create " : "Put ") + c.what;
            const Outcome r = kind == 0 ? create(request(CREATE, c.uri, c.selectors, c.body))
                                        : put(request(PUT, c.uri, c.selectors, c.body));
            ASSERT_TRUE(r.faulted) << what << ": " << r.out;
            EXPECT_EQ(c.providerCode != 0, r.constructed) << what;
            EXPECT_EQ("s:Sender", r.fault.code) << what;
            EXPECT_EQ(c.subcode, r.fault.subcode) << what;
            EXPECT_EQ(c.reason, r.fault.reason.substr(0, c.reason.size())) << what << ": " << r.fault.reason;
            EXPECT_EQ(wsmantest::shownDetail(c.detail), r.fault.detail) << what;
            EXPECT_EQ(c.providerCode != 0, !p.callLog().empty()) << what;
            EXPECT_EQ("", r.out) << what;
        }
    }
}

TEST_F(WSManCreatePutTest, FaultTextsNameTheCause)
{
    // A value that does not read: the property, the text refused and the
    // type, whole, for Create and for Put; a long text shortened at a
    // character's start.
    const std::string longText = std::string(63, '7') + "\xC3\xA9" + std::string(100, '8');
    const std::string expected = "\": it takes a whole number from 0 to 4294967295 (uint32).";
    const struct {
        const char* what;
        std::string text;
        std::string reason;
    } values[] = {
        {"letters", "abc", "Property 'Count' cannot take \"abc" + expected},
        {"past the range", "99999999999", "Property 'Count' cannot take \"99999999999" + expected},
        {"negative", "-1", "Property 'Count' cannot take \"-1" + expected},
        {"long", longText, "Property 'Count' cannot take \"" + std::string(63, '7') + "..." + expected},
    };
    for (const auto& v : values) {
        const std::string body = bodyOf("<p:Count>" + v.text + "</p:Count>");
        const Outcome created = create(request(CREATE, BODY_URI, nsSelector(), body));
        ASSERT_TRUE(created.faulted) << v.what;
        EXPECT_EQ(v.reason, created.fault.reason) << v.what;
        const Outcome modified = put(request(PUT, BODY_URI, nsSelector() + sel("Id", "t1"), body));
        ASSERT_TRUE(modified.faulted) << v.what;
        EXPECT_EQ(v.reason, modified.fault.reason) << v.what;
    }
    const Outcome space =
        create(request(CREATE, BODY_URI, sel("__cimnamespace", "no/such"), bodyOf("<p:Id>1</p:Id>")));
    ASSERT_TRUE(space.faulted);
    EXPECT_NE(std::string::npos, space.fault.reason.find("no/such")) << space.fault.reason;
    EXPECT_EQ('\n', space.fault.reason.back());
}

TEST_F(WSManCreatePutTest, PutHandsOnlyWritableNonKeyProperties)
{
    struct Case {
        const char* what;
        std::string body;
        const char* instance;
        const char* list;
        std::vector<const char*> ignored;
    } cases[] = {
        {"mixed",
         bodyOf("<p:Id>t1</p:Id><p:Name>n</p:Name><p:Stamp>20260101000000.000000+000</p:Stamp>"
                "<p:Sizes>1</p:Sizes><p:Sizes>2</p:Sizes><p:Fixed>f</p:Fixed>"),
         "Id=t1;Id=t1;Name=n;Stamp=20260101000000.000000+000;Sizes=[1,2];Fixed=f;", "Name;Sizes;",
         {"Id", "Stamp", "Fixed"}},
        // References as this service writes them (the element is the
        // endpoint reference) and wrapped in an EndpointReference.
        {"references, each form",
         bodyOf("<p:Id>t1</p:Id><p:Link>" + thingEpr("t2") + "</p:Link><p:Links>" + thingEpr("t3") +
                "</p:Links><p:Links><a:EndpointReference>" + thingEpr("t1") + "</a:EndpointReference></p:Links>"),
         "Id=t1;Id=t1;Link=ref(Oh_Thing.Id=t2);Links=[ref(Oh_Thing.Id=t3),ref(Oh_Thing.Id=t1)];", "Link;Links;",
         {"Id"}},
        {"a reference wrapped",
         bodyOf("<p:Id>t1</p:Id><p:Link><a:EndpointReference>" + thingEpr("t2") + "</a:EndpointReference></p:Link>"),
         "Id=t1;Id=t1;Link=ref(Oh_Thing.Id=t2);", "Link;", {"Id"}},
    };
    for (const Case& c : cases) {
        resetAll();
        p.instances.push_back(storedBody());
        WXNSmrPtr<ModifyInstanceOperation> op;
        const Outcome r = put(request(PUT, BODY_URI, nsSelector() + sel("Id", "t1"), c.body), &op);
        ASSERT_FALSE(r.faulted) << c.what << ": " << r.fault.printed;
        expectReplyTo(r.out, PUT);
        EXPECT_NE(std::string::npos, r.out.find("<s:Body/>")) << r.out;
        // The instance holds the keys of the name, then every body property.
        EXPECT_EQ(c.instance, describe(op->getInstance())) << c.what;
        EXPECT_EQ(c.list, names(op->getPropertyList())) << c.what;
        EXPECT_EQ("Wsm_Body.Id=t1", describe(op->getInstanceName())) << c.what;
        EXPECT_TRUE(op->getInstanceName()->getKeyPropertyAt(0)->isKey());
        // The stored instance is read first: the key and read-only values
        // sent are the stored ones.
        EXPECT_EQ((std::vector<std::string>{"getInstance t1", "modifyInstance t1"}), p.callLog()) << c.what;
        ASSERT_EQ(1u, p.propertyLists.size());
        EXPECT_EQ(c.list, names(p.propertyLists[0])) << c.what;
        for (const char* name : c.ignored)
            EXPECT_TRUE(_log->has(std::string("ModifyInstanceOperation::initialize Ignoring property '") + name +
                                  "' because it is non-writable"))
                << name << ": " << _log->all();
    }
}

// A Put that would change a key or read-only property is refused, naming
// each, and nothing is changed; one with no property but its keys asks for
// nothing and is refused before the provider is asked.
TEST_F(WSManCreatePutTest, PutThatWouldChangeWhatTheClientMayNotWriteIsRefused)
{
    const std::string invalidValues = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValues";
    struct Case {
        const char* what;
        std::string body;
        std::string reason;
        std::vector<std::string> calls;
    } cases[] = {
        {"read-only properties changed",
         bodyOf("<p:Name>n</p:Name><p:Fixed>g</p:Fixed><p:Stamp>20270101000000.000000+000</p:Stamp>"),
         "Property 'Fixed' is read-only and cannot be changed; property 'Stamp' is read-only and cannot be changed",
         {"getInstance t1"}},
        {"a read-only property emptied",
         bodyOf("<p:Name>n</p:Name><p:Fixed xsi:nil=\"true\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>"),
         "Property 'Fixed' is read-only and cannot be changed", {"getInstance t1"}},
        {"the key changed", bodyOf("<p:Id>t2</p:Id><p:Name>n</p:Name>"),
         "Property 'Id' is a key and cannot be changed", {"getInstance t1"}},
        {"only the key", bodyOf("<p:Id>t1</p:Id>"), "The representation has no property to change", {}},
        {"no property", bodyOf(""), "The representation has no property to change", {}},
    };
    for (const Case& c : cases) {
        resetAll();
        p.instances.push_back(storedBody());
        const Outcome r = put(request(PUT, BODY_URI, nsSelector() + sel("Id", "t1"), c.body));
        ASSERT_TRUE(r.faulted) << c.what << ": " << r.out;
        EXPECT_EQ("s:Sender", r.fault.code) << c.what;
        EXPECT_EQ("wxf:InvalidRepresentation", r.fault.subcode) << c.what;
        EXPECT_EQ(c.reason, r.fault.reason) << c.what;
        EXPECT_EQ(invalidValues, r.fault.detail) << c.what;
        EXPECT_EQ(c.calls, p.callLog()) << c.what;
        EXPECT_EQ("", r.out) << c.what;
    }
}

// A key or read-only property sent with its stored value (a Get, then a
// Put of what it gave) is no change: the writable ones are handed on, and
// a representation that repeats only what is stored changes nothing.
TEST_F(WSManCreatePutTest, PutRepeatingStoredValuesPasses)
{
    struct Case {
        const char* what;
        std::string body;
        const char* list;
    } cases[] = {
        {"a writable one changed",
         bodyOf("<p:Id>t1</p:Id><p:Name>n</p:Name><p:Stamp>" + std::string(STAMP) + "</p:Stamp><p:Fixed>f</p:Fixed>"),
         "Name;"},
        {"nothing changed", bodyOf("<p:Id>t1</p:Id><p:Stamp>" + std::string(STAMP) + "</p:Stamp><p:Fixed>f</p:Fixed>"),
         ""},
    };
    for (const Case& c : cases) {
        resetAll();
        p.instances.push_back(storedBody());
        WXNSmrPtr<ModifyInstanceOperation> op;
        const Outcome r = put(request(PUT, BODY_URI, nsSelector() + sel("Id", "t1"), c.body), &op);
        ASSERT_FALSE(r.faulted) << c.what << ": " << r.fault.printed;
        EXPECT_NE(std::string::npos, r.out.find("<s:Body/>")) << r.out;
        EXPECT_EQ((std::vector<std::string>{"getInstance t1", "modifyInstance t1"}), p.callLog()) << c.what;
        ASSERT_EQ(1u, p.propertyLists.size()) << c.what;
        EXPECT_EQ(c.list, names(p.propertyLists[0])) << c.what;
    }
}

// The representation this service wrote names the class in its own reply
// namespace; a Put of it is taken whatever prefix the ResourceURI has.
TEST_F(WSManCreatePutTest, PutOfTheServersOwnRepresentation)
{
    const std::string own = "<q:Wsm_Body xmlns:q=\"" + WSManUtil::getResourceUri("", "Wsm_Body") +
                            "\"><q:Id>t1</q:Id><q:Name>n</q:Name><q:Fixed>f</q:Fixed></q:Wsm_Body>";
    for (const std::string& uri : {BODY_URI, std::string("http://vendor.example/wscim/1/Wsm_Body")}) {
        resetAll();
        p.instances.push_back(storedBody());
        WXNSmrPtr<ModifyInstanceOperation> op;
        const Outcome r = put(request(PUT, uri, nsSelector() + sel("Id", "t1"), own), &op);
        ASSERT_FALSE(r.faulted) << uri << ": " << r.fault.printed;
        EXPECT_EQ("Name;", names(op->getPropertyList())) << uri;
        EXPECT_EQ((std::vector<std::string>{"getInstance t1", "modifyInstance t1"}), p.callLog()) << uri;
    }
    // Another namespace is still no representation of this resource.
    const std::string foreign = "<q:Wsm_Body xmlns:q=\"urn:other/Wsm_Body\"><q:Name>n</q:Name></q:Wsm_Body>";
    resetAll();
    const Outcome r = put(request(PUT, BODY_URI, nsSelector() + sel("Id", "t1"), foreign));
    ASSERT_TRUE(r.faulted) << r.out;
    EXPECT_EQ("Instance namespace must match ResourceURI", r.fault.reason);
    EXPECT_TRUE(p.callLog().empty());
}

TEST_F(WSManCreatePutTest, PutWithoutKeysFailsBeforeTheBody)
{
    // The body would be refused, but the missing keys come first.
    WXNSmrPtr<ModifyInstanceOperation> op;
    const Outcome r = put(request(PUT, BODY_URI, nsSelector(), ""), &op);
    ASSERT_TRUE(r.faulted) << r.out;
    EXPECT_FALSE(r.constructed);
    EXPECT_EQ("s:Sender", r.fault.code);
    EXPECT_EQ("wsman:InvalidSelectors", r.fault.subcode);
    EXPECT_EQ("The request names no key selector of the class Wsm_Body", r.fault.reason);
    EXPECT_TRUE(op.IsNull() || op->getInstance().IsNull());
    EXPECT_TRUE(p.callLog().empty());
}

TEST_F(WSManCreatePutTest, PutOfAFragmentIsRefused)
{
    // A fragment body is no instance of the resource: the request is
    // refused before any operation is built, and nothing is changed.
    const std::string header = "<m:FragmentTransfer s:mustUnderstand=\"true\">Name</m:FragmentTransfer>";
    const FaultView f = wsmantest::faultOf(request(PUT, BODY_URI, nsSelector() + sel("Id", "t1"),
                                                   "<m:XmlFragment><p:Name>n</p:Name></m:XmlFragment>", header));
    EXPECT_EQ("s:Sender", f.code);
    EXPECT_TRUE(p.callLog().empty());
}

TEST_F(WSManCreatePutTest, RequestsThatCannotBeReadAreInvalidParameters)
{
    const std::string noHeaders =
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"><s:Header><a:Action>" +
        CREATE + "</a:Action><a:MessageID>uuid:7</a:MessageID></s:Header><s:Body/></s:Envelope>";
    for (int kind = 0; kind < 2; ++kind) {
        const Outcome r = kind == 0 ? create(noHeaders) : put(noHeaders);
        ASSERT_TRUE(r.faulted);
        EXPECT_FALSE(r.constructed);
        EXPECT_EQ("s:Sender", r.fault.code);
        EXPECT_EQ("wsman:InvalidParameter", r.fault.subcode);
    }
    EXPECT_TRUE(p.callLog().empty());
}
