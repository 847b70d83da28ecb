// The CIM client singleton: its parameter builders and readers, the
// instance's life (the first initialize wins), the defaults that empty
// arguments stand for, and the digest a transaction supplies, against
// peers on loop-back ports.
#include <gtest/gtest.h>

#include <string>

#include "../../WexaUtilities/cim/test/FakeCimPeer.h"
#include "CH.h"
#include "CIMOMException.h"
#include "CWexaInstanceName.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"

namespace {

std::string text(const WXNString& s)
{
    return s.isNull() ? "" : s.data();
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

WXNObject widget()
{
    WXNSmrPtr<WXNValSlist<WXNProperty> > props(new WXNValSlist<WXNProperty>());
    props->append(WXNProperty(new CWexaProperty("Id", WXNValue(new CWexaValue(WXNString("w1"))), true)));
    props->append(WXNProperty(new CWexaProperty("Empty", WXNValue(), false)));
    return WXNObject(new CWexaObject("root/cxtest", "CX_Widget", "", props));
}

class DigestTransaction : public IWexaTransaction {
public:
    WXNString getDigest() override { return "transaction-digest"; }
};

// Runs first, before any initialize of this process.
TEST(CH, InstanceBeforeInitializeIsAnError)
{
    EXPECT_THROW(CH::getInstance(), CIMOMException);
}

TEST(CH, ParameterBuildersTypeTheirValues)
{
    WXNObject object = widget();
    WXNInstanceName name = object->getInstanceName();
    struct Case {
        WXNParameter parameter;
        const char* typeName;
        std::string value;
    } cases[] = {
        {CH::parameter("S", WXNString("text")), "string", "text"},
        {CH::parameter("L", "literal"), "string", "literal"},
        {CH::parameter("U8", (WXNuint8)200), "uint8", "200"},
        {CH::parameter("U16", (WXNuint16)65000), "uint16", "65000"},
        {CH::parameter("U32", (WXNuint32)4000000000u), "uint32", "4000000000"},
        {CH::parameter("S32", (WXNsint32)-7), "sint32", "-7"},
        {CH::parameter("U64", (WXNuint64)18000000000000000000ull), "uint64", "18000000000000000000"},
        {CH::parameter("B", (WXNboolean) false), "boolean", ""},
        {CH::parameter("R", (WXNreal64)2.5), "real64", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        ASSERT_FALSE(c.parameter->getValue().IsNull());
        EXPECT_EQ(c.typeName, text(c.parameter->getValue()->getType()->getName()));
        if (!c.value.empty()) {
            EXPECT_EQ(c.value, text(c.parameter->getValue()->getAsString()));
        }
    }
    EXPECT_EQ("S", text(cases[0].parameter->getName()));
    EXPECT_FALSE(cases[7].parameter->getValue()->getAsBool());

    WXNParameter reference = CH::parameter("Ref", name);
    EXPECT_TRUE(reference->getValue()->getType()->isReference());
    EXPECT_TRUE(reference->getValue()->getReference() == name);
    WXNParameter embedded = CH::parameter("Obj", object);
    EXPECT_TRUE(embedded->getValue()->getObject() == object);

    CH::ValueList list(new WXNValSlist<WXNValue>());
    list->append(WXNValue(new CWexaValue(WXNString("a"))));
    list->append(WXNValue(new CWexaValue(WXNString("b"))));
    WXNParameter array = CH::parameter("Arr", list, CWexaType::string);
    EXPECT_TRUE(array->getValue()->getType()->isArray());
    EXPECT_EQ(2u, array->getValue()->getArray()->entries());

    WXNValue shared(new CWexaValue(WXNString("same")));
    EXPECT_TRUE(CH::parameter("V", shared)->getValue() == shared);
}

TEST(CH, ReadersOfParametersAndProperties)
{
    WXNParameterList params = CH::parameterList();
    EXPECT_EQ(0u, params->entries());
    params->append(CH::parameter("Other", (WXNuint32)1));
    params->append(CH::parameter("ReturnValue", (WXNuint32)2));
    params->append(CH::parameter("RETURNVALUE", (WXNuint32)3));
    ASSERT_FALSE(CH::getByName(params, "returnvalue").IsNull());
    EXPECT_EQ("2", text(CH::getByName(params, "returnvalue")->getAsString())) << "the first one";
    EXPECT_TRUE(CH::getByName(params, "Missing").IsNull());

    WXNObject object = widget();
    EXPECT_EQ("w1", text(CH::getPaS(object, "id")));
    EXPECT_EQ("", text(CH::getPaS(object, "Empty"))) << "a property without a value";
    EXPECT_EQ("", text(CH::getPaS(object, "Missing")));
    EXPECT_EQ("", text(CH::toString(WXNProperty())));
}

TEST(CH, CallsGoToTheDefaultsOrTheirOwnTarget)
{
    cimtest::FakeCimPeer first;
    cimtest::FakeCimPeer second;
    ASSERT_NE(0, first.port());
    ASSERT_NE(0, second.port());
    // Without a port the client talks plain HTTP to this machine's CIM port,
    // here the first peer's; with a port it would insist on TLS.
    CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(new cimtest::PeerPortInfo(first.port())));
    CH::initialize("127.0.0.1", "", "first-digest");
    CH::initialize("127.0.0.1", second.portText().c_str(), "second-digest");
    CH& ch = CH::getInstance();
    EXPECT_EQ(&ch, &CH::getInstance());

    // Empty address, port and digest: the first initialize's.
    WXNObject got = ch.getInstance("root/cxtest", widget()->getInstanceName(),
                                   CH::StringList(), "", "", "");
    ASSERT_FALSE(got.IsNull());
    EXPECT_EQ("yes", text(CH::getPaS(got, "Fetched")));
    ASSERT_EQ(1u, first.requests().size());
    EXPECT_TRUE(has(first.requests()[0], "response=\"first-digest\"")) << first.requests()[0];
    EXPECT_TRUE(has(first.requests()[0], "<NAMESPACE NAME=\"cxtest\""));
    EXPECT_EQ(0u, second.requests().size());

    // Its own port and digest.
    got = ch.getInstance(widget()->getInstanceName(), CH::StringList(), "127.0.0.1",
                         second.portText().c_str(), "own-digest");
    ASSERT_FALSE(got.IsNull());
    ASSERT_EQ(1u, second.requests().size());
    EXPECT_TRUE(has(second.requests()[0], "response=\"own-digest\"")) << second.requests()[0];
    EXPECT_TRUE(has(second.requests()[0], "<NAMESPACE NAME=\"qumo\""))
        << "the default namespace: " << second.requests()[0];

    WXNObjectList all = ch.enumerateInstances("root/cxtest", "VQ_SPSubsystem", "", "", "",
                                              CH::StringList());
    ASSERT_FALSE(all.IsNull());
    EXPECT_EQ(2u, all->entries());
    WXNObjectList none = ch.associators(widget(), "CX_WidgetGadget", CH::StringList(), "", "", "");
    ASSERT_FALSE(none.IsNull());
    EXPECT_EQ(0u, none->entries());
    EXPECT_TRUE(ch.embedded("root/cxtest", widget(), "CX_WidgetGadget", "", "", "").IsNull());
    EXPECT_EQ(4u, first.requests().size());

    WXNSmrPtr<CIMApi> separate =
        ch.createNewCIMAPIRequest("127.0.0.1", second.portText().c_str(), "", false);
    ASSERT_FALSE(separate.IsNull());
}

TEST(CH, TransactionDigestWinsOverTheExplicitOne)
{
    cimtest::FakeCimPeer peer;
    ASSERT_NE(0, peer.port());
    // The instance may exist already; this peer is named in every call.
    CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(new cimtest::PeerPortInfo(peer.port())));
    CH::initialize("127.0.0.1", "", "stored-digest");
    CH& ch = CH::getInstance();

    struct Case {
        const char* name;
        WXNTransaction transaction;
        const char* sent;
        const char* notSent;
    } cases[] = {
        {"with transaction", WXNTransaction(new DigestTransaction()), "transaction-digest",
         "explicit-digest"},
        {"without transaction", WXNTransaction(), "explicit-digest", "transaction-digest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WXNParameterList in = CH::parameterList();
        in->append(CH::parameter("Size", (WXNuint32)4));
        WXNParameterList out = CH::parameterList();
        const size_t before = peer.requests().size();
        WXNValue result =
            ch.executeMethod("root/cxtest", widget(), "Resize", in, out, "127.0.0.1",
                             peer.portText().c_str(), "explicit-digest", c.transaction);
        ASSERT_FALSE(result.IsNull());
        EXPECT_EQ("7", text(result->getAsString()));
        ASSERT_EQ(1u, out->entries());
        EXPECT_EQ("Echo", text(out->at(0)->getName()));
        ASSERT_EQ(before + 1, peer.requests().size());
        const std::string sent = peer.requests().back();
        EXPECT_TRUE(has(sent, std::string("response=\"") + c.sent + "\"")) << sent;
        EXPECT_FALSE(has(sent, c.notSent)) << sent;
        EXPECT_TRUE(has(sent, "<METHODCALL NAME=\"Resize\"")) << sent;
    }
}

}  // namespace
